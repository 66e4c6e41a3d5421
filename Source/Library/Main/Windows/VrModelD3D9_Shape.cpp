// The Direct3D 9 half of the shape refresh: a list with its own vertex
// buffer is written whole into it where the device may draw it, and every
// list gets the positions of the instance's copy of its source vertices
// rewritten, which the fixed form draws from (also a list with a buffer,
// when its shader set-up fails).
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/VrModel_Skinning.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/Windows/VrModelD3D9.h"

namespace ViRer {

namespace {

bool DeviceUpdateAllowed(const MDL_TRIANGLE_LIST_BASE_RECORD& list) {
  return list.VertexType == 0 ? MDL_D3D9_DeviceHasShaderModel2() : g_GraphicsSystem.ShadersUsable != 0;
}

void WriteBuffer(const MDL_BASE_RECORD* base, const MDL_MESH_RECORD& mesh, const MDL_TRIANGLE_LIST_BASE_RECORD& list,
                 IDirect3DVertexBuffer9* buffer) {
  if (list.VertexType > 2) return;
  void* data = nullptr;
  if (D3D9Buf_Lock_ASync(buffer, 0, 0, &data, D3DLOCK_DISCARD, 0) != 0 || !data) return;
  MDL_D3D9_WriteShapeVertices(base, mesh, list, static_cast<BYTE*>(data));
  D3D9Buf_Unlock_ASync(buffer, 0);
}

// The positions of the instance's copy of the list's source vertices, in
// the list's own layout.
void WriteSourceCopy(const MDL_MESH_RECORD& mesh, const MDL_TRIANGLE_LIST_BASE_RECORD& list, void* copy) {
  const MDL_SKIN_LAYOUT layout = MDL_SkinLayout(&list);
  if (!copy || layout.Stride == 0) return;
  BYTE* first = const_cast<BYTE*>(MDL_AlignVertexStart(copy));
  for (int v = 0; v < list.VertexCount; ++v) {
    float position[3];
    MDL_ShapePositionOf(mesh, list, v, position);
    std::memcpy(first + ptrdiff_t(v) * layout.Stride + layout.Position, position, sizeof position);
  }
}

void WriteList(const MDL_BASE_RECORD* base, const MDL_MESH_RECORD& mesh, const MDL_TRIANGLE_LIST_BASE_RECORD& list,
               MDL_TRIANGLE_LIST_RECORD& own) {
  auto* buffer = static_cast<IDirect3DVertexBuffer9*>(own.ShapeBuffer);
  if (buffer && DeviceUpdateAllowed(list)) WriteBuffer(base, mesh, list, buffer);
  WriteSourceCopy(mesh, list, own.ShapePositions);
}

}  // namespace

int MDL_D3D9_RefreshShapeVertex(int modelHandle) { return MDL_RefreshShapeVertexWith(modelHandle, WriteList); }

}  // namespace ViRer

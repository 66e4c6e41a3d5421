// The Direct3D 11 half of the shape refresh: type-3 lists take their
// shape-applied positions into memory (the processor blending reads them),
// the others are written whole into the instance's own vertex buffer
// through the model common buffer.
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrModelD3D11.h"

namespace ViRer {

namespace {

void WriteList(const MDL_BASE_RECORD* base, const MDL_MESH_RECORD& mesh, const MDL_TRIANGLE_LIST_BASE_RECORD& list,
               MDL_TRIANGLE_LIST_RECORD& own) {
  if (list.VertexType == 3) {
    auto* positions = static_cast<float*>(own.ShapePositions);
    if (!positions) return;
    for (int v = 0; v < list.VertexCount; ++v) MDL_ShapePositionOf(mesh, list, v, positions + 3 * size_t(v));
    return;
  }
  if (list.VertexType > 2 || !own.ShapeBuffer || !list.SharedBuffer) return;
  const unsigned long long bytes =
      static_cast<unsigned long long>(list.VertexCount) * static_cast<unsigned long long>(list.SharedBuffer->VertexStride);
  if (bytes > 0xFFFFFFFFull || MDL_D3D11_GrowCommonBuffer(unsigned(bytes)) != 0) return;
  auto* block = static_cast<BYTE*>(MDL_D3D11_CommonBuffer());
  MDL_D3D11_WriteShapeVertices(base, mesh, list, block);
  const D3D11_BOX box{0, 0, 0, UINT(bytes), 1, 1};
  D3D11Ctx_UpdateSubresource(static_cast<ID3D11Buffer*>(own.ShapeBuffer), 0, &box, block, 0, 0);
}

}  // namespace

int MDL_D3D11_RefreshShapeVertex(int modelHandle) { return MDL_RefreshShapeVertexWith(modelHandle, WriteList); }

}  // namespace ViRer

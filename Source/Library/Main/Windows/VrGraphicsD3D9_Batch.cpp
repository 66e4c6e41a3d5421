// The Direct3D 9 2D vertex batch: consecutive draws of one vertex kind and
// primitive type share a system-memory buffer, sent with one
// DrawPrimitiveUP.
#include <cstring>

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_DrawPrep.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

GRAPHICS_D3D9_VERTEX_BATCH& B() { return GD3D9.Batch; }

void Restart() {
  B().VertexCount = 0;
  B().WritePos = B().Buffers[B().Kind];
}

// The vertex format of each batch kind (format indexes 1, 2 and 3).
constexpr int kKindFormat[3] = {1, 2, 3};

// Draws what is waiting but does not empty the batch; the callers follow with Restart, or the same
// vertices would go out again.
void Send() {
  Graphics_D3D9_SetVertexFormat(kKindFormat[B().Kind]);
  int primitives = Graphics_D3D9_PrimitiveCount(B().PrimitiveType, B().VertexCount);
  D3D9Dev_DrawPrimitiveUP(D3DPRIMITIVETYPE(B().PrimitiveType), UINT(primitives), B().Buffers[B().Kind],
                          D3D9_BATCH_STRIDE[B().Kind]);
  ++g_GraphicsScreen.DrawCallCount;
}

}  // namespace

// Lists drop an incomplete remainder, while strips and fans share vertices: 6 vertices make 2
// triangles as a list, 4 as a strip.
int Graphics_D3D9_PrimitiveCount(int primitiveType, int vertexCount) {
  switch (primitiveType) {
    case D3DPT_POINTLIST: return vertexCount;
    case D3DPT_LINELIST: return vertexCount / 2;
    case D3DPT_LINESTRIP: return vertexCount - 1;
    case D3DPT_TRIANGLELIST: return vertexCount / 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return vertexCount - 2;
  }
  return 0;
}

// Fills in the values that stay the same, such as the 1.0 at byte 12. Restart moves the position
// without clearing memory, so they last from batch to batch.
void Graphics_D3D9_InitializeVertexBatch() {
  const float rhw = 1.0f;
  for (int kind = 0; kind < 3; ++kind) {
    int stride = D3D9_BATCH_STRIDE[kind];
    for (int i = 0; i < D3D9_BATCH_CAPACITY[kind]; ++i) {
      BYTE* vertex = B().Buffers[kind] + i * stride;
      std::memset(vertex + 8, 0, 4);
      std::memcpy(vertex + 12, &rhw, 4);
      if (kind == D3D9_VERTEX_BLENDTEX) std::memset(vertex + 20, 0xFF, 4);
    }
  }
  Restart();
}

// Hands out room the caller must fill before the next reserve or flush, as the vertices are
// already counted. Null means the count is not positive or cannot fit.
BYTE* Graphics_D3D9_ReserveVertices(int count, int primitiveType) {
  if (count <= 0 || count >= D3D9_BATCH_CAPACITY[B().Kind]) return nullptr;
  if (!B().WritePos) Restart();
  MDL_FlushDrawBatch();
  // A new primitive type or a full buffer sends the waiting vertices first. The >= leaves the last
  // vertex unused.
  if (B().PrimitiveType != primitiveType || B().VertexCount + count >= D3D9_BATCH_CAPACITY[B().Kind]) {
    if (B().VertexCount > 0) Send();
    Restart();
    B().PrimitiveType = primitiveType;
  }
  BYTE* at = B().WritePos;
  B().WritePos += count * D3D9_BATCH_STRIDE[B().Kind];
  B().VertexCount += count;
  return at;
}

int Graphics_D3D9_FlushVertex(int onMainThread) {
  if (onMainThread) {
    MainThreadRequest request{};
    request.Function = [](MainThreadRequest*) { return Graphics_D3D9_FlushVertex(0); };
    return ASyncLoad_RequestMainThreadCall(&request);
  }
  if (!GD3D9.Device) return -1;
  // On a quit request the waiting vertices are dropped undrawn by the Restart below.
  if (B().VertexCount > 0 && !GetQuitRequestFlag()) {
    Graphics_D3D9_BeginScene();
    if (!B().SuppressDraw) Send();
  }
  Restart();
  return 0;
}

}  // namespace ViRer

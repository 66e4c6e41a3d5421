// Vertex batching: one write-discard mapping and one draw call per batch,
// and the common-buffer draws of vertex arrays that bypass the batch.
#include <cstring>

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

// Collects 2D vertices straight in mapped buffer memory and draws them with one call when they are
// flushed. Callers get a write pointer from Graphics_D3D11_Batch_Reserve, which flushes when the
// topology, dimension or room demands it; a flush unmaps, draws and maps again. Ready-made vertex
// arrays are instead copied into common buffers and drawn at once, and grids take that path as
// indexed strips. Both paths set device state through the same cache and commit it before the
// draw. The common-buffer functions do not flush the batch, so their caller keeps the order
// between the two.
D3D11_BATCH_STATE g_D3D11Batch;

namespace {

constexpr int kKindSize[D3D11_VERTEX_KIND_COUNT] = {20, 28, 40, 16, 24, 48, 88};
constexpr int kGridIndexCapacity = 1000;
constexpr int kTriangleStrip = 5;

D3D11_STATE_CACHE& S() { return GD3D11.State; }

int FlushOnMainThread(MainThreadRequest* request) { return Graphics_D3D11_FlushVertex(int(request->Data[0]), 0); }

void MapBatch() {
  D3D11_BATCH_STATE& batch = g_D3D11Batch;
  // A mapping left over from a skipped draw is used again, and the cursor just returns to its
  // start. If mapping fails the cursor becomes null, which Graphics_D3D11_Batch_Reserve tests
  // before handing out room.
  if (GD3D11.BatchBuffer && !batch.Mapped) {
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (D3D11Ctx_Map(GD3D11.BatchBuffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped) == S_OK) batch.Mapped = mapped.pData;
  }
  batch.Cursor = static_cast<BYTE*>(batch.Mapped);
}

void DrawBatch() {
  D3D11_BATCH_STATE& batch = g_D3D11Batch;
  // The kind follows the dimension the vertices were written with, so this has to run before the
  // flush stores the next dimension.
  const int kind = Graphics_D3D11_BatchKind(batch.Dimension, batch.VertexType);
  if (batch.Mapped) {
    // Direct3D 11 does not allow a draw from a buffer that is still mapped.
    D3D11Ctx_Unmap_ASync(GD3D11.BatchBuffer, 0, 0);
    batch.Mapped = nullptr;
  }
  Graphics_D3D11_State_SetPrimitiveTopology(batch.Topology);
  Graphics_D3D11_State_SetInputLayout(GD3D11.BaseInputLayout[kind]);
  Graphics_D3D11_State_SetVertexShader(GD3D11.BaseVertexShader[kind], 0);
  Graphics_D3D11_State_ResetGeometryShader();
  Graphics_D3D11_State_SetVertexBuffer(GD3D11.BatchBuffer, UINT(kKindSize[kind]));
  Graphics_D3D11_State_Commit();
  D3D11Ctx_Draw(UINT(batch.Count), 0);
  ++g_GraphicsScreen.DrawCallCount;
}

// Copies bytes into a dynamic buffer with a write-discard mapping.
int FillBuffer(ID3D11Buffer* buffer, const void* data, size_t bytes) {
  // Discarding gives the buffer fresh storage, so draws already queued keep the data they were
  // issued with.
  D3D11_MAPPED_SUBRESOURCE mapped{};
  if (D3D11Ctx_Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped) != S_OK) return -1;
  std::memcpy(mapped.pData, data, bytes);
  D3D11Ctx_Unmap_ASync(buffer, 0, 0);
  return 0;
}

// Topology, layout and vertex shader of a common-buffer draw; -1 when the
// 3D shader set-up fails.
int SetCommonDrawState(int kind, int topology, int setShader) {
  Graphics_D3D11_State_SetPrimitiveTopology(topology);
  Graphics_D3D11_State_SetInputLayout(GD3D11.BaseInputLayout[kind]);
  // With setShader 0 the vertex shader the caller has bound stays in use.
  if (!setShader) return 0;
  if (kind == 5) return Graphics_D3D11_Shader_Normal3DDraw_Setup() < 0 ? -1 : 0;
  Graphics_D3D11_State_SetVertexShader(GD3D11.BaseVertexShader[kind], 0);
  return 0;
}

// Fills the common vertex buffer with the vertices and sets the draw state:
// the vertex stride, or -1 when the draw is abandoned.
int PrepareCommonDraw(int kind, int topology, const void* vertices, int count, int setShader) {
  if (kind < 0 || kind >= D3D11_VERTEX_KIND_COUNT || count <= 0 || !vertices || !GD3D11.Device) return -1;
  MDL_FlushDrawBatchIfPending();
  // Taken in 64 bits, since a count times a stride of up to 88 bytes can exceed an int.
  const long long bytes = (long long)count * kKindSize[kind];
  if (bytes > 0x7FFF0000LL || Graphics_D3D11_CommonVertexBuffer_Setup(int(bytes)) != 0) return -1;
  if (FillBuffer(GD3D11.CommonVertexBuffer, vertices, size_t(bytes)) != 0) return -1;
  if (SetCommonDrawState(kind, topology, setShader) != 0) return -1;
  Graphics_D3D11_State_SetVertexBuffer(GD3D11.CommonVertexBuffer, UINT(kKindSize[kind]));
  return 0;
}

struct GridDraw {
  const void* Vertices;
  int VertexCount;
};

// Uploads the whole vertex array again for each run, so the indices can stay relative to the first
// vertex of the grid.
int DrawGridRun(const WORD* indices, int count, void* context) {
  const GridDraw& grid = *static_cast<const GridDraw*>(context);
  return Graphics_D3D11_DrawIndexedViaCommonBuffer(1, kTriangleStrip, grid.Vertices, grid.VertexCount, indices, count,
                                                   D3D11_INDEX_FORMAT_16, 1);
}

}  // namespace

int Graphics_D3D11_VertexKindSize(int kind) {
  return kind >= 0 && kind < D3D11_VERTEX_KIND_COUNT ? kKindSize[kind] : 0;
}

// Rounds down: kind 1 has 28 bytes, so 65536 / 28 gives 2340.
int Graphics_D3D11_VertexKindLimit(int kind) {
  const int size = Graphics_D3D11_VertexKindSize(kind);
  return size ? D3D11_BATCH_BUFFER_BYTES / size : 0;
}

// A vertex type out of range counts as untextured, and a dimension other than 0 takes the 3D row:
// (0, 2) gives kind 2, (1, 1) gives kind 4.
int Graphics_D3D11_BatchKind(int dimension, int vertexType) {
  static constexpr int kKinds[2][3] = {{0, 1, 2}, {3, 4, 0}};
  if (vertexType < 0 || vertexType > 2) vertexType = 0;
  return kKinds[dimension == 0 ? 0 : 1][vertexType];
}

int Graphics_D3D11_FlushVertex(int nextDimension, int post) {
  if (post) {
    MainThreadRequest request{};
    request.Function = &FlushOnMainThread;
    request.Data[0] = nextDimension;
    return ASyncLoad_RequestMainThreadCall(&request);
  }
  if (!GD3D11.Device) return -1;
  D3D11_BATCH_STATE& batch = g_D3D11Batch;
  // A flush reached from inside the draw below returns here, so the same vertices are not drawn
  // twice.
  if (batch.Flushing) return 0;
  batch.Flushing = 1;
  // On a quit request or with BorderSkip set the vertices are dropped: the count is still zeroed
  // and the cursor rewound.
  if (batch.Count > 0 && !GetQuitRequestFlag() && batch.BorderSkip == 0) DrawBatch();
  batch.Count = 0;
  // A negative value keeps the current dimension.
  if (nextDimension >= 0) batch.Dimension = nextDimension;
  MapBatch();
  batch.Flushing = 0;
  return 0;
}

// Needs the vertex type to be settled beforehand, because it fixes the stride and a change of type
// is not detected here. The vertices count as written on return, so the caller must fill all of
// them before the next flush.
BYTE* Graphics_D3D11_Batch_Reserve(int count, int topology) {
  D3D11_BATCH_STATE& batch = g_D3D11Batch;
  const int kind = Graphics_D3D11_BatchKind(0, batch.VertexType);
  const int limit = Graphics_D3D11_VertexKindLimit(kind);
  if (count <= 0 || count >= limit) return nullptr;
  MDL_FlushDrawBatchIfPending();
  // The comparison is strict: with 2334 textured vertices waiting, six more make 2340, which
  // reaches the limit and flushes first. A null cursor also flushes, which tries the mapping
  // again.
  if (batch.Dimension != 0 || batch.Topology != topology || batch.Count + count >= limit || !batch.Cursor) {
    Graphics_D3D11_FlushVertex(0, 0);
    batch.Topology = topology;
  }
  if (!batch.Cursor) return nullptr;
  BYTE* at = batch.Cursor;
  batch.Cursor += count * kKindSize[kind];
  batch.Count += count;
  return at;
}

int Graphics_D3D11_DrawPrimitiveViaCommonBuffer(int kind, int topology, const void* vertices, int count,
                                                int setShader) {
  if (PrepareCommonDraw(kind, topology, vertices, count, setShader) != 0) return -1;
  Graphics_D3D11_State_Commit();
  D3D11Ctx_Draw(UINT(count), 0);
  ++g_GraphicsScreen.DrawCallCount;
  return 0;
}

int Graphics_D3D11_DrawIndexedViaCommonBuffer(int kind, int topology, const void* vertices, int count,
                                              const void* indices, int indexCount, int indexFormat, int setShader) {
  const int indexSize = indexFormat == D3D11_INDEX_FORMAT_32 ? 4 : indexFormat == D3D11_INDEX_FORMAT_16 ? 2 : 0;
  // Bad index arguments are turned away before the vertex buffer is touched.
  if (indexSize == 0 || indexCount <= 0 || !indices) return -1;
  const long long indexBytes = (long long)indexCount * indexSize;
  // Leaves headroom for the rounding in Graphics_D3D11_CommonIndexBuffer_Setup: 0x7FFF0000 + 16399
  // still fits an int.
  if (indexBytes > 0x7FFF0000LL) return -1;
  if (PrepareCommonDraw(kind, topology, vertices, count, setShader) != 0) return -1;
  if (Graphics_D3D11_CommonIndexBuffer_Setup(int(indexBytes)) != 0) return -1;
  if (FillBuffer(g_D3D11Batch.CommonIndexBuffer, indices, size_t(indexBytes)) != 0) return -1;
  ID3D11Buffer* buffer = g_D3D11Batch.CommonIndexBuffer;
  // Binds again only when the buffer or format differs from the cached ones or a refresh is
  // forced. The set-up above may have replaced the buffer, so the pointer is read after it.
  if (S().IndexBuffer != buffer || S().IndexFormat != DXGI_FORMAT(indexFormat) || S().ForceRefresh) {
    D3D11Ctx_IASetIndexBuffer(buffer, DXGI_FORMAT(indexFormat), 0);
    S().IndexBuffer = buffer;
    S().IndexFormat = DXGI_FORMAT(indexFormat);
  }
  Graphics_D3D11_State_ResetGeometryShader();
  Graphics_D3D11_State_Commit();
  D3D11Ctx_DrawIndexed(UINT(indexCount), 0, 0);
  ++g_GraphicsScreen.DrawCallCount;
  return 0;
}

// Turns each pair of neighbouring rows into one strip and joins the strips with repeated indices,
// whose triangles have no area. A 3 x 3 grid gives 3 0 4 1 5 2, then the joint 2 6, then 6 3 7 4 8
// 5. The two joint indices keep the number even, so the winding does not flip from band to band.
int Graphics_D3D11_GridStripIndices(int columns, int rows, int capacity,
                                    int (*draw)(const WORD* indices, int count, void* context), void* context) {
  // One band with both joint indices must fit into an empty run; a capacity of 1000 therefore
  // allows up to 499 columns.
  if (columns < 2 || rows < 2 || capacity > kGridIndexCapacity || 2 * columns + 2 > capacity) return -1;
  WORD indices[kGridIndexCapacity];
  int count = 0;
  for (int band = 0; band + 1 < rows; ++band) {
    const int first = band * columns;
    // When the next band with its joints might not fit, the run is handed out and the band starts
    // a new one without a leading joint.
    if (count > 0 && count + 2 * columns + 2 > capacity) {
      draw(indices, count, context);
      count = 0;
    } else if (count > 0) {
      indices[count++] = WORD(first + columns);
    }
    for (int i = 0; i < columns; ++i) {
      indices[count++] = WORD(first + columns + i);
      indices[count++] = WORD(first + i);
    }
    if (band + 2 < rows) {
      indices[count] = indices[count - 1];
      ++count;
    }
  }
  if (count > 0) draw(indices, count, context);
  return 0;
}

int Graphics_D3D11_DrawGridStrip(const void* vertices, int columns, int rows) {
  if (columns < 2 || rows < 2) return -1;
  if (!GD3D11.Device) return 0;
  // With 65536 vertices the highest index is 65535, the largest a WORD holds.
  if ((long long)columns * rows > 65536) return -1;  // 16-bit indices
  // Batched vertices go out first so that the grid is drawn over them.
  Graphics_Dispatch_FlushVertices(0);
  GridDraw grid{vertices, columns * rows};
  return Graphics_D3D11_GridStripIndices(columns, rows, kGridIndexCapacity, &DrawGridRun, &grid);
}

int Graphics_D3D11_CommonIndexBuffer_Setup(int bytes) {
  D3D11_BATCH_STATE& batch = g_D3D11Batch;
  if (batch.CommonIndexBuffer && batch.CommonIndexBufferSize >= bytes) return 0;
  Graphics_D3D11_CommonIndexBuffer_Release();
  // Rounds up to 16 bytes and adds 16384 spare, so slightly larger draws do not recreate the
  // buffer: 1000 bytes become 17392.
  const int size = int(((long long)bytes + 16399) / 16 * 16);
  D3D11_BUFFER_DESC desc{UINT(size), D3D11_USAGE_DYNAMIC, D3D11_BIND_INDEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
  if (D3D11Dev_CreateBuffer(&desc, nullptr, &batch.CommonIndexBuffer) != S_OK) {
    batch.CommonIndexBuffer = nullptr;
    WriteLogFmtW(u"汎用描画用のインデックスバッファの作成に失敗しました( サイズ %d byte )\n", size);
    return -1;
  }
  batch.CommonIndexBufferSize = size;
  return 0;
}

int Graphics_D3D11_CommonIndexBuffer_Release() {
  D3D11_BATCH_STATE& batch = g_D3D11Batch;
  // The cache must forget the buffer before it goes; a new one at the same address would otherwise
  // pass for already bound.
  if (batch.CommonIndexBuffer && S().IndexBuffer == batch.CommonIndexBuffer) {
    S().IndexBuffer = nullptr;
    S().IndexFormat = DXGI_FORMAT(D3D11_INDEX_FORMAT_16);
  }
  if (batch.CommonIndexBuffer) D3D11Buffer_Release(batch.CommonIndexBuffer);
  batch.CommonIndexBuffer = nullptr;
  batch.CommonIndexBufferSize = 0;
  return 0;
}

// Without blending the alpha is 255. With Bright 0x10, 0x20, 0x30 the result is 0xFF302010 in BGRA
// order and 0xFF102030 otherwise. The brightness values are not masked, so they must lie in 0 to
// 255.
DWORD Graphics_D3D11_ComputeVertexColor() {
  const DWORD alpha = g_DrawState.BlendMode != 0 ? DWORD(g_DrawState.BlendParam & 0xFF) : 255u;
  const DWORD blue = g_DrawState.Bright[0], green = g_DrawState.Bright[1], red = g_DrawState.Bright[2];
  if (g_GraphicsSystem.BGRAVertexColor) return alpha << 24 | red << 16 | green << 8 | blue;
  return alpha << 24 | blue << 16 | green << 8 | red;
}

// Needs no flush, because the colour is stored in each vertex and those already written keep
// theirs.
int Graphics_D3D11_UpdateDrawColor() {
  g_D3D11Batch.Color = Graphics_D3D11_ComputeVertexColor();
  return 0;
}

int Graphics_D3D11_FlushVertices(int post) { return GD3D11.Device ? Graphics_D3D11_FlushVertex(-1, post) : 0; }

}  // namespace ViRer

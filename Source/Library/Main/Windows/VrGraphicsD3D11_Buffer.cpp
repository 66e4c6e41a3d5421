// The batch vertex buffer, the seven constant buffers, the depth buffer and
// the clear of the current draw targets.
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"

namespace ViRer {

namespace {

// Creates, fills and releases the device's buffers and clears the current targets. Constant
// buffers are records in a linked list, with a system-memory copy that is sent to the device when
// marked as changed. Buffers behind vertex and index handles are refilled from their own system
// copies, which is how they come back after a device restore. Where a buffer is released here, the
// cached bindings that name it are cleared first. The depth buffer is replaced as a whole, with
// texture and view made together and then bound through the state cache.
constexpr const char* kSourceFile = "..\\..\\..\\..\\..\\Source\\Library\\Main\\Windows\\VrGraphicsD3D11";
// In the order of GD3D11.ConstantBuffers; each size must be a multiple of 16, or
// Graphics_D3D11_ConstantBuffer_Create refuses it.
constexpr int kConstantBufferSizes[7] = {768, 256, 288, 2592, 80, 96, 1280};

// Loader threads may create constant buffers: the list is kept under a lock.
LibCriticalSection& ConstantBufferLock() {
  static LibCriticalSection lock;
  // The initialiser of this static creates the lock on the first call. C++ runs it once even when
  // several threads arrive together, and after the declaration of the lock itself.
  static const int made = LibCriticalSection_Create(&lock);
  (void)made;
  return lock;
}

// Holds the lock for a scope, so the early returns of the functions below leave it too. Copying is
// disabled because a copy would leave the lock a second time.
struct ConstantBufferGuard {
  ConstantBufferGuard() { LibCriticalSection_Enter(&ConstantBufferLock(), kSourceFile, __LINE__); }
  ~ConstantBufferGuard() { LibCriticalSection_Leave(&ConstantBufferLock()); }
  ConstantBufferGuard(const ConstantBufferGuard&) = delete;
  ConstantBufferGuard& operator=(const ConstantBufferGuard&) = delete;
};

// The depth format slot (0 16-bit, 1 24-bit, 2 32-bit) of the chosen depth;
// an unset choice becomes 16 bits.
int DepthFormatSlot() {
  // A reference, so the default of 16 is written back to the screen settings and later readers see
  // it.
  int& bits = g_GraphicsScreen.DepthBits;
  if (bits == 0) bits = 16;
  return bits == 24 ? 1 : bits == 32 ? 2 : 0;
}

// Walks the used slots of a handle type, lowest first.
template <class Visit>
void ForEachHandleRecord(int type, Visit visit) {
  // A handle type that was not initialised has no slots to walk. EndIndex is exclusive, and empty
  // slots within the range are passed over.
  HandleTypeManager& manager = HandleTypeManagerTable[type];
  if (!manager.InitializeFlag || !manager.Handle) return;
  for (int slot = manager.LowestUsedIndex; slot < manager.EndIndex && slot < manager.MaxNum; ++slot)
    if (HandleHeader* record = manager.Handle[slot]) visit(record);
}

// The cast relies on the record beginning with its HandleHeader.
void RecreateVertexBuffer(HandleHeader* header) {
  Graphics_D3D11_BufferHandle_Create(reinterpret_cast<BUFFER_HANDLE_RECORD*>(header), 0);
}
void RecreateIndexBuffer(HandleHeader* header) {
  Graphics_D3D11_BufferHandle_Create(reinterpret_cast<BUFFER_HANDLE_RECORD*>(header), 1);
}

}  // namespace

D3D11_HANDLE_RECREATE_HOOKS g_D3D11HandleRecreateHooks;

// A device buffer of capacity x element size bytes, default usage, no CPU
// access, refilled from the system copy; a failure is logged and the
// handle goes on without one.
int Graphics_D3D11_BufferHandle_Create(BUFFER_HANDLE_RECORD* buffer, int isIndex) {
  // A handle that still has its device buffer is left alone, so walking over the handles again
  // does no harm. Without a device this counts as success as well.
  if (!buffer || buffer->Buffer || !GD3D11.Device) return 0;
  const unsigned long long bytes = (unsigned long long)buffer->Capacity * (unsigned long long)buffer->ElementSize;
  D3D11_BUFFER_DESC desc{UINT(bytes), D3D11_USAGE_DEFAULT,
                         isIndex ? D3D11_BIND_INDEX_BUFFER : D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
  ID3D11Buffer* made = nullptr;
  // The size tests stand before the creation call and cut it off, so a zero, negative or oversized
  // product does not reach the device.
  if (buffer->Capacity <= 0 || buffer->ElementSize <= 0 || bytes > 0x7FFFFFFFull ||
      D3D11Dev_CreateBuffer(&desc, nullptr, &made) != S_OK) {
    WriteLogUTF16LE(isIndex ? u"インデックスバッファハンドル用のインデックスバッファの作成に失敗しました\n"
                            : u"頂点バッファハンドル用の頂点バッファの作成に失敗しました\n");
    return -1;
  }
  // Stored before the refill, because Graphics_D3D11_BufferHandle_SetData writes nothing while the
  // record has no device buffer.
  buffer->Buffer = made;
  // Without a system copy the count is 0 and there is nothing to restore.
  const int count = buffer->SystemCopy ? buffer->Capacity : 0;
  return isIndex ? SetIndexBufferData(0, buffer->SystemCopy, count, buffer->Header.Handle)
                 : SetVertexBufferData(0, buffer->SystemCopy, count, buffer->Header.Handle);
}

// The front end has checked first and count against the capacity.
int Graphics_D3D11_BufferHandle_SetData(BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count) {
  auto* device = buffer ? static_cast<ID3D11Buffer*>(buffer->Buffer) : nullptr;
  if (!device || count <= 0) return 0;
  // For a buffer the box is measured in bytes along x, with the other extents 0 to 1. Starting at
  // element 10 with 4 elements of 28 bytes it runs from 280 to 392. The 64-bit products keep large
  // offsets from overflowing before the cast.
  const D3D11_BOX box{UINT((unsigned long long)first * buffer->ElementSize), 0, 0,
                      UINT(((unsigned long long)first + count) * buffer->ElementSize), 1, 1};
  return D3D11Ctx_UpdateSubresource(device, 0, &box, data, 0, 0) == S_OK ? 0 : -1;
}

int Graphics_D3D11_BufferHandle_Release(BUFFER_HANDLE_RECORD* buffer) {
  if (!buffer || !buffer->Buffer) return 0;
  auto* device = static_cast<ID3D11Buffer*>(buffer->Buffer);
  // The cache compares addresses, so a stale entry could make a new buffer at the same address
  // look bound.
  if (GD3D11.State.VertexBuffer == device) GD3D11.State.VertexBuffer = nullptr;
  if (GD3D11.State.IndexBuffer == device) GD3D11.State.IndexBuffer = nullptr;
  D3D11Buffer_Release(device);
  buffer->Buffer = nullptr;
  return 0;
}

int Graphics_D3D11_BatchBuffer_Create() {
  WriteLogUTF16LE(u"標準描画用の頂点バッファの作成.... ");
  // The size must stay equal to D3D11_BATCH_BUFFER_BYTES, from which the batch derives its vertex
  // limits. Dynamic usage with CPU write access is what the write-discard mapping requires. The
  // buffer is not mapped here; that happens in the next flush.
  D3D11_BUFFER_DESC desc{65536, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
  bool made = D3D11Dev_CreateBuffer(&desc, nullptr, &GD3D11.BatchBuffer) == S_OK;
  if (!made) GD3D11.BatchBuffer = nullptr;
  WriteLogUTF16LE(made ? u"成功\n" : u"失敗\n");
  return made ? 0 : -1;
}

D3D11_CONSTANT_BUFFER* Graphics_D3D11_ConstantBuffer_Create(int size, int async) {
  ConstantBufferGuard guard;
  // Direct3D 11 requires constant buffer sizes in multiples of 16 bytes.
  if (size <= 0 || size % 16 != 0) {
    WriteLogUTF16LE(u"定数バッファのサイズは１６の倍数である必要があります\n");
    return nullptr;
  }
  // One zeroed block holds the record and, right behind it, the system copy of the contents. One
  // free therefore releases both, and Prev, Next and Changed start out as 0.
  auto* record = static_cast<D3D11_CONSTANT_BUFFER*>(
      AllocTrackedMemoryZero(sizeof(D3D11_CONSTANT_BUFFER) + size_t(size), kSourceFile, __LINE__));
  if (!record) {
    WriteLogUTF16LE(u"定数バッファ情報を格納するメモリ領域の確保に失敗しました\n");
    return nullptr;
  }
  D3D11_BUFFER_DESC desc{UINT(size), D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
  if (D3D11Dev_CreateBuffer_ASync(&desc, nullptr, &record->Buffer, async) != S_OK) {
    WriteLogUTF16LE(u"定数バッファ用の ID3D11Buffer の作成に失敗しました\n");
    if (record->Buffer) record->Buffer->Release();
    FreeTrackedMemory(record);
    return nullptr;
  }
  record->Size = size;
  record->Data = record + 1;
  // New records go to the head of the list, so Prev stays null.
  record->Next = GD3D11.ConstantBufferList;
  if (record->Next) record->Next->Prev = record;
  GD3D11.ConstantBufferList = record;
  ++GD3D11.ConstantBufferCount;
  return record;
}

// Takes the buffer out of the cached slots of both shader stages, releases it and unlinks the
// record. The record's memory is freed as well, so the caller must drop its pointer, as
// Graphics_D3D11_ConstantBuffer_TerminateAll does.
int Graphics_D3D11_ConstantBuffer_Release(D3D11_CONSTANT_BUFFER* record) {
  if (!record) return 0;
  ConstantBufferGuard guard;
  for (int i = 0; i < 14; ++i) {
    if (GD3D11.State.VSConstantBuffers[i] == record->Buffer) GD3D11.State.VSConstantBuffers[i] = nullptr;
    if (GD3D11.State.PSConstantBuffers[i] == record->Buffer) GD3D11.State.PSConstantBuffers[i] = nullptr;
  }
  D3D11Buffer_Release(record->Buffer);
  if (record->Prev) record->Prev->Next = record->Next;
  if (record->Next) record->Next->Prev = record->Prev;
  // The head has no Prev to repair, so the list start is moved on instead.
  if (GD3D11.ConstantBufferList == record) GD3D11.ConstantBufferList = record->Next;
  --GD3D11.ConstantBufferCount;
  FreeTrackedMemory(record);
  return 0;
}

// Whoever writes to Data must set Changed, or the new values stay in system memory. The null box
// sends the whole buffer, not just the altered part.
int Graphics_D3D11_ConstantBuffer_Update(D3D11_CONSTANT_BUFFER* record) {
  if (!record || !record->Changed) return 0;
  D3D11Ctx_UpdateSubresource(record->Buffer, 0, nullptr, record->Data, 0, 0);
  record->Changed = 0;
  return 0;
}

int Graphics_D3D11_ConstantBuffer_SetPS(int first, int count, D3D11_CONSTANT_BUFFER* const* records) {
  // A shader stage has 14 constant buffer slots, so first 10 with count 4 is the last range of
  // four that passes.
  if (first < 0 || count < 0 || first + count > 14 || !records) return -1;
  ID3D11Buffer* buffers[14] = {};
  // A null record becomes a null buffer, which empties that slot.
  for (int i = 0; i < count; ++i) buffers[i] = records[i] ? records[i]->Buffer : nullptr;
  return Graphics_D3D11_State_SetPSConstantBuffers(first, count, buffers) < 0 ? -1 : 0;
}

int Graphics_D3D11_ConstantBuffer_SetupAll() {
  WriteLogUTF16LE(u"各種シェーダー用定数バッファの作成.... ");
  for (int i = 0; i < 7; ++i) {
    GD3D11.ConstantBuffers[i] = Graphics_D3D11_ConstantBuffer_Create(kConstantBufferSizes[i], 0);
    if (!GD3D11.ConstantBuffers[i]) {
      WriteLogUTF16LE(u"失敗\n");
      // Releases the buffers made before the failure; the entries still null are accepted by the
      // release.
      Graphics_D3D11_ConstantBuffer_TerminateAll();
      return -1;
    }
  }
  WriteLogUTF16LE(u"成功\n");
  return 0;
}

int Graphics_D3D11_ConstantBuffer_TerminateAll() {
  for (D3D11_CONSTANT_BUFFER*& buffer : GD3D11.ConstantBuffers) {
    Graphics_D3D11_ConstantBuffer_Release(buffer);
    buffer = nullptr;
  }
  return 0;
}

// A depth buffer of the screen size in the chosen depth format, made the
// current depth target and cleared.
int Graphics_D3D11_CreateDepthBuffer() {
  if (!GD3D11.Device) return -1;
  // The old buffer goes first, so after a failure below there is no depth view left in GD3D11.
  Graphics_D3D11_ReleaseDepthBuffer();
  WriteLogUTF16LE(u"深度バッファを作成します.... ");
  int width = 0, height = 0;
  GetEffectiveScreenSize(&width, &height);
  const int slot = DepthFormatSlot();
  // A count of 0 or 1 both mean no multisampling, but the description needs at least 1.
  UINT samples = UINT(g_GraphicsScreen.SampleCount > 1 ? g_GraphicsScreen.SampleCount : 1);
  D3D11_TEXTURE2D_DESC desc{UINT(width),
                            UINT(height),
                            1,
                            1,
                            GD3D11.DepthTextureFormat[slot],
                            {samples, UINT(g_GraphicsScreen.SampleQuality)},
                            D3D11_USAGE_DEFAULT,
                            D3D11_BIND_DEPTH_STENCIL,
                            0,
                            0};
  if (D3D11Dev_CreateTexture2D(&desc, nullptr, &GD3D11.DepthBufferTexture) != S_OK) {
    GD3D11.DepthBufferTexture = nullptr;
    WriteLogUTF16LE(u"深度バッファ用 Texture2D の作成に失敗しました\n");
    return -1;
  }
  // The view dimension has to match the texture: 4 samples need the multisampled form, 1 sample
  // the plain one.
  D3D11_DEPTH_STENCIL_VIEW_DESC view{GD3D11.DepthStencilFormat[slot],
                                     samples > 1 ? D3D11_DSV_DIMENSION_TEXTURE2DMS : D3D11_DSV_DIMENSION_TEXTURE2D,
                                     0,
                                     0,
                                     0,
                                     0};
  if (D3D11Dev_CreateDepthStencilView(GD3D11.DepthBufferTexture, &view, &GD3D11.DepthBufferDSV) != S_OK) {
    GD3D11.DepthBufferDSV = nullptr;
    WriteLogUTF16LE(u"深度バッファ用 DepthStencilView の作成に失敗しました\n");
    return -1;
  }
  Graphics_D3D11_State_SetDepthStencil(GD3D11.DepthBufferTexture, GD3D11.DepthBufferDSV);
  // 1.0 is the far end of the depth range, so the first draw at a nearer depth passes a less-than
  // test.
  D3D11Ctx_ClearDepthStencilView(GD3D11.DepthBufferDSV, D3D11_CLEAR_DEPTH, 1.0f, 0);
  WriteLogUTF16LE(u"成功\n");
  return 0;
}

// After the device was restored: the textures of graphs and shadow maps,
// the device buffers of vertex and index buffers and the shader objects.
int Graphics_D3D11_BufferHandle_Recreate() {
  ForEachHandleRecord(GRAPH_HANDLE_TYPE, [](HandleHeader* header) {
    GRAPH_IMAGE_SOURCE* source = reinterpret_cast<GRAPH_HANDLE_RECORD*>(header)->Source;
    // Graphs cut from one image share its source: its textures are made once.
    if (source && source->TextureCount > 0 && !source->Textures[0].BackEnd)
      Graphics_Dispatch_CreateImageTextures(source, 0);
  });
  const D3D11_HANDLE_RECREATE_HOOKS& hooks = g_D3D11HandleRecreateHooks;
  const struct {
    int type;
    void (*recreate)(HandleHeader*);
  } walks[4] = {{18, hooks.ShadowMap},
                {15, hooks.VertexBuffer ? hooks.VertexBuffer : &RecreateVertexBuffer},
                {16, hooks.IndexBuffer ? hooks.IndexBuffer : &RecreateIndexBuffer},
                {12, hooks.Shader}};
  for (const auto& walk : walks)
    if (walk.recreate) ForEachHandleRecord(walk.type, walk.recreate);
  return 0;
}

int Graphics_D3D11_ReleaseDepthBuffer() {
  // The pointers are nulled afterwards, so calling this twice or before a depth buffer exists does
  // nothing.
  if (GD3D11.DepthBufferDSV) D3D11DSV_Release(GD3D11.DepthBufferDSV);
  if (GD3D11.DepthBufferTexture) D3D11Tex2D_Release(GD3D11.DepthBufferTexture);
  GD3D11.DepthBufferDSV = nullptr;
  GD3D11.DepthBufferTexture = nullptr;
  return 0;
}

int Graphics_D3D11_ClearDrawTargets() {
  if (!GD3D11.Device) return 0;
  // Pending vertices must be drawn before the clear; flushed later, they would appear on top of
  // the cleared picture.
  Graphics_Dispatch_FlushVertices(0);
  const int* c = g_GraphicsScreen.BackgroundColor;
  // Maps 0 to 255 onto 0.0 to 1.0, so 128 becomes about 0.502.
  const FLOAT color[4] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
  // Clearing a view covers the whole target, regardless of the draw area.
  for (ID3D11RenderTargetView* view : GD3D11.State.TargetView)
    if (view) D3D11Ctx_ClearRenderTargetView(view, color);
  if (GD3D11.State.DepthView) D3D11Ctx_ClearDepthStencilView(GD3D11.State.DepthView, D3D11_CLEAR_DEPTH, 1.0f, 0);
  return 0;
}

}  // namespace ViRer

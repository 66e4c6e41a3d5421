// The device buffers of vertex- and index-buffer handles on Direct3D 9:
// their making (after a restore), the data written by locking, and their
// release with the handle.
#include <cstring>

#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"

namespace ViRer {

namespace {

// Locks first x size .. (first + count) x size, copies, unlocks. The front
// end has checked the range against the capacity the buffer was made with.
template <class Buffer>
int WriteBufferRange(BUFFER_HANDLE_RECORD* record, int first, const void* data, int count, const char16_t* failure) {
  auto* buffer = record ? static_cast<Buffer*>(record->Buffer) : nullptr;
  if (!buffer) return 0;
  if (count <= 0) return 0;
  const UINT offset = UINT((unsigned long long)first * record->ElementSize);
  const UINT bytes = UINT((unsigned long long)count * record->ElementSize);
  void* locked = nullptr;
  if (D3D9Buf_Lock(buffer, offset, bytes, &locked, 0) != D3D_OK || !locked) {
    WriteLogUTF16LE(failure);
    return -1;
  }
  std::memcpy(locked, data, bytes);
  D3D9Buf_Unlock(buffer);
  return 0;
}

}  // namespace

int Graphics_D3D9_SetVertexBufferData(VERTEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count) {
  return WriteBufferRange<IDirect3DVertexBuffer9>(buffer, first, data, count, u"頂点バッファのロックに失敗しました\n");
}

int Graphics_D3D9_SetIndexBufferData(INDEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count) {
  return WriteBufferRange<IDirect3DIndexBuffer9>(buffer, first, data, count,
                                                  u"インデックスバッファのロックに失敗しました\n");
}

int Graphics_D3D9_ReleaseBufferObject(BUFFER_HANDLE_RECORD* buffer) {
  if (!buffer || !buffer->Buffer) return 0;
  static_cast<IUnknown*>(buffer->Buffer)->Release();
  buffer->Buffer = nullptr;
  return 0;
}

// Both buffer types are released alike.
int Graphics_D3D9_ReleaseIndexBuffer(INDEX_BUFFER_HANDLE_RECORD* buffer) { return Graphics_D3D9_ReleaseBufferObject(buffer); }

// Buffers are made only where the device processes vertices itself: mixed
// vertex processing or vertex shader 2.0. The record keeps no vertex type,
// so a vertex buffer is made with FVF 0 (its layout comes from a
// declaration); indices are 16 bits for 2-byte elements, else 32.
int Graphics_D3D9_CreateBufferObject(BUFFER_HANDLE_RECORD* buffer, int isIndex) {
  if (!buffer || buffer->Buffer || !GD3D9.Device) return 0;
  if (!GD3D9.MixedVertexProcessing && (GD3D9.VertexShaderVersion & 0xFFFF) < 0x200) return 0;
  const unsigned long long bytes = (unsigned long long)buffer->Capacity * (unsigned long long)buffer->ElementSize;
  if (buffer->Capacity <= 0 || buffer->ElementSize <= 0 || bytes > 0x7FFFFFFFull) return -1;
  if (isIndex) {
    IDirect3DIndexBuffer9* made = nullptr;
    const D3DFORMAT format = buffer->ElementSize == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32;
    if (D3D9Dev_CreateIndexBuffer_ASync(UINT(bytes), D3DUSAGE_WRITEONLY, format, D3DPOOL_DEFAULT, &made, 0) != 0) {
      WriteLogUTF16LE(u"インデックスバッファの作成に失敗しました\n");
      return -1;
    }
    buffer->Buffer = made;
    return SetIndexBufferData(0, buffer->SystemCopy, buffer->SystemCopy ? buffer->Capacity : 0, buffer->Header.Handle);
  }
  IDirect3DVertexBuffer9* made = nullptr;
  if (D3D9Dev_CreateVertexBuffer_ASync(UINT(bytes), D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &made, 0) != 0) {
    WriteLogUTF16LE(u"頂点バッファの作成に失敗しました\n");
    return -1;
  }
  buffer->Buffer = made;
  return SetVertexBufferData(0, buffer->SystemCopy, buffer->SystemCopy ? buffer->Capacity : 0, buffer->Header.Handle);
}

}  // namespace ViRer

// The device's draw calls.  Each accepted call is counted and recorded with
// a copy of the user vertices it covers; the rasterising of these draws
// belongs with the Direct3D 9 drawing.
#include <cstring>

#include "platform/d3d9/D3D9_Internal.h"

UINT D3D9_PrimitiveVertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount) {
  switch (type) {
    case D3DPT_POINTLIST: return primitiveCount;
    case D3DPT_LINELIST: return primitiveCount * 2;
    case D3DPT_LINESTRIP: return primitiveCount ? primitiveCount + 1 : 0;
    case D3DPT_TRIANGLELIST: return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitiveCount ? primitiveCount + 2 : 0;
  }
  return 0;
}

namespace {

// Direct3D 9 refuses more primitives than its caps allow.
constexpr UINT kMaxPrimitives = 0xFFFFF;

bool Drawable(D3DPRIMITIVETYPE type, UINT primitiveCount) {
  return primitiveCount > 0 && primitiveCount <= kMaxPrimitives && D3D9_PrimitiveVertexCount(type, 1) > 0;
}

void Record(D3D9Device* device, D3D9DrawRecord::Kind kind, D3DPRIMITIVETYPE type, UINT primitiveCount, UINT stride,
            const void* vertices, std::size_t bytes) {
  D3D9DrawRecord& record = device->lastDraw;
  record.kind = kind;
  record.type = type;
  record.primitiveCount = primitiveCount;
  record.stride = stride;
  const BYTE* from = static_cast<const BYTE*>(vertices);
  if (from) {
    record.vertices.assign(from, from + bytes);
  } else {
    record.vertices.clear();
  }
  ++device->drawCalls;
  if (device->drawLog) device->drawLog->push_back(record);
}

}  // namespace

HRESULT D3D9Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  if (!vertices || stride == 0 || !Drawable(type, primitiveCount)) return D3DERR_INVALIDCALL;
  std::size_t bytes = std::size_t(D3D9_PrimitiveVertexCount(type, primitiveCount)) * stride;
  Record(this, D3D9DrawRecord::USER, type, primitiveCount, stride, vertices, bytes);
  return D3D_OK;
}

HRESULT D3D9Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                           const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                           UINT stride) {
  if (!indices || !vertices || stride == 0 || vertexCount == 0 || !Drawable(type, primitiveCount)) {
    return D3DERR_INVALIDCALL;
  }
  if (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  std::size_t bytes = (std::size_t(minIndex) + vertexCount) * stride;
  Record(this, D3D9DrawRecord::INDEXED_USER, type, primitiveCount, stride, vertices, bytes);
  return D3D_OK;
}

HRESULT D3D9Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT, UINT, UINT vertexCount, UINT,
                                         UINT primitiveCount) {
  if (!state.indices || !state.streams[0].buffer || vertexCount == 0 || !Drawable(type, primitiveCount)) {
    return D3DERR_INVALIDCALL;
  }
  Record(this, D3D9DrawRecord::INDEXED, type, primitiveCount, state.streams[0].stride, nullptr, 0);
  return D3D_OK;
}

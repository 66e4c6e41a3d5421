// The dispatchers of the graphics module's handles: shaders, shader
// constant buffers, shadow maps, and vertex and index buffers.
#include "VrGraphics_BackEnd.h"
#include "VrGraphics_DispatchKind.h"

namespace ViRer {

int Graphics_Dispatch_CreateShader(int handle, int kind, void* code, int size, int option, int async) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_Shader_Create(handle, kind, code, size, option, async);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_CreateShader(handle, kind, code, size, option, async);
    default: return 0;
  }
}

int Graphics_Dispatch_ReleaseShader(SHADER_HANDLE_RECORD* shader) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_Shader_Release(shader);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ReleaseShader(shader);
    default: return 0;
  }
}

// Direct3D 9 has no constant-buffer objects.
int Graphics_Dispatch_ReleaseConstantBuffer(SHADER_CONSTANT_BUFFER_HANDLE_RECORD* buffer) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ShaderConstantBuffer_Release(buffer);
    case GRAPHICS_DEVICE_D3D9: return 0;
    default: return 0;
  }
}

int Graphics_Dispatch_ReleaseShadowMap(SHADOWMAP_HANDLE_RECORD* shadowMap) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ShadowMap_Release(shadowMap);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ReleaseShadowMap(shadowMap);
    default: return 0;
  }
}

// Vertex and index buffer records hold only their system-memory copy on
// Direct3D 11: it makes no device buffers for them, so there is nothing to
// send.
int Graphics_Dispatch_SetVertexBufferData(VERTEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return 0;
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_SetVertexBufferData(buffer, first, data, count);
    default: return 0;
  }
}

int Graphics_Dispatch_SetIndexBufferData(INDEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return 0;
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_SetIndexBufferData(buffer, first, data, count);
    default: return 0;
  }
}

int Graphics_Dispatch_ReleaseIndexBuffer(INDEX_BUFFER_HANDLE_RECORD* buffer) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return 0;
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ReleaseIndexBuffer(buffer);
    default: return 0;
  }
}

}  // namespace ViRer

// The dispatchers of the graphics module's handles: shaders, shader
// constant buffers, shadow maps, and vertex and index buffers.
#include "VrGraphicsD3D11_UserShader.h"
#include "VrGraphics_DispatchKind.h"

namespace ViRer {

int Graphics_Dispatch_CreateShader(int handle, int kind, void* code, int size, int option, int async) {
  return OnDevice([&] { return Graphics_D3D11_Shader_Create(handle, kind, code, size, option, async); });
}

int Graphics_Dispatch_ReleaseShader(SHADER_HANDLE_RECORD* shader) {
  return OnDevice([&] { return Graphics_D3D11_Shader_Release(shader); });
}

// Direct3D 9 has no constant-buffer objects.
int Graphics_Dispatch_ReleaseConstantBuffer(SHADER_CONSTANT_BUFFER_HANDLE_RECORD* buffer) {
  return DispatchDeviceKind() == GRAPHICS_DEVICE_D3D11 ? Graphics_D3D11_ShaderConstantBuffer_Release(buffer) : 0;
}

int Graphics_Dispatch_ReleaseShadowMap(SHADOWMAP_HANDLE_RECORD* shadowMap) {
  return OnDevice([&] { return Graphics_D3D11_ShadowMap_Release(shadowMap); });
}

// Vertex and index buffer records hold only their system-memory copy here:
// no back end makes device buffers for them, so there is nothing to send.
int Graphics_Dispatch_SetVertexBufferData(VERTEX_BUFFER_HANDLE_RECORD*, int, const void*, int) {
  return OnDevice([] { return 0; });
}
int Graphics_Dispatch_SetIndexBufferData(INDEX_BUFFER_HANDLE_RECORD*, int, const void*, int) {
  return OnDevice([] { return 0; });
}
int Graphics_Dispatch_ReleaseIndexBuffer(INDEX_BUFFER_HANDLE_RECORD*) { return OnDevice([] { return 0; }); }

}  // namespace ViRer

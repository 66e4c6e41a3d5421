// The dispatchers of the graphics module's handles: shaders, shader
// constant buffers, shadow maps, and vertex and index buffers.
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_DispatchKind.h"

namespace ViRer {

// Routes work on shader, constant buffer, shadow map, vertex buffer, index buffer and movie
// records to one of three back ends. Each function reads the current device kind at the call,
// passes its arguments on unchanged and returns the back end's result as it is. Nothing is checked
// or remembered here, so null records, bad ranges and failures are matters between the caller and
// the back end. Since the kind is not taken from the record, a record should be released under the
// same device kind that it was created under.
int Graphics_Dispatch_CreateShader(int handle, int kind, void* code, int size, int option, int async) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_Shader_Create(handle, kind, code, size, option, async);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_CreateShaderObject(handle, kind, code, size, option, async);
    // Reached for every kind other than the two Direct3D ones, so an unset or unknown kind also
    // ends in the software renderer.
    default: return Graphics_Soft_Shader_Create(handle, kind, code, size, option, async);
  }
}

// Goes by the kind at the time of release, unlike the image source dispatchers, which follow the
// back end stored in the source.
int Graphics_Dispatch_ReleaseShader(SHADER_HANDLE_RECORD* shader) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_Shader_Release(shader);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_Shader_Release(shader);
    default: return Graphics_Soft_Shader_Release(shader);
  }
}

int Graphics_Dispatch_ReleaseConstantBuffer(SHADER_CONSTANT_BUFFER_HANDLE_RECORD* buffer) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ShaderConstantBuffer_Release(buffer);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ShaderConstantBuffer_Release(buffer);
    default: return Graphics_Soft_ShaderConstantBuffer_Release(buffer);
  }
}

int Graphics_Dispatch_ReleaseShadowMap(SHADOWMAP_HANDLE_RECORD* shadowMap) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ShadowMap_Release(shadowMap);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ShadowMap_Release(shadowMap);
    default: return Graphics_Soft_ShadowMap_Release(shadowMap);
  }
}

// first, data and count go through without a range check or a unit conversion, so the three back
// ends have to read them alike.
int Graphics_Dispatch_SetVertexBufferData(VERTEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_SetVertexBufferData(buffer, first, data, count);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_SetVertexBufferData(buffer, first, data, count);
    default: return Graphics_Soft_SetVertexBufferData(buffer, first, data, count);
  }
}

int Graphics_Dispatch_SetIndexBufferData(INDEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_SetIndexBufferData(buffer, first, data, count);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_SetIndexBufferData(buffer, first, data, count);
    default: return Graphics_Soft_SetIndexBufferData(buffer, first, data, count);
  }
}

int Graphics_Dispatch_ReleaseIndexBuffer(INDEX_BUFFER_HANDLE_RECORD* buffer) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ReleaseIndexBuffer(buffer);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ReleaseIndexBuffer(buffer);
    default: return Graphics_Soft_ReleaseIndexBuffer(buffer);
  }
}

// The one call here with two records; both go to the same back end, chosen by the device kind and
// not by the graph's source.
int Graphics_Dispatch_UpdateMovieGraph(MOVIE_HANDLE_DATA* movie, GRAPH_HANDLE_RECORD* graph) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_UpdateMovieGraph(movie, graph);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_UpdateMovieGraph(movie, graph);
    default: return Graphics_Soft_UpdateMovieGraph(movie, graph);
  }
}

}  // namespace ViRer

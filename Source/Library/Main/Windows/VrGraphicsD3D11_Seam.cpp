// The operations of the seam that Direct3D 11 answers without work of its
// own, and the seam's forms of its cached setters.
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"

namespace ViRer {

// The state operations over the cached setters; the setters' results of the
// transform and projection are not passed on.
int Graphics_D3D11_SetDrawMode(int mode) { return Graphics_D3D11_State_SetDrawMode(mode); }
// Every sampler's W address mode stays clamp (3).
int Graphics_D3D11_SetTextureAddressMode(int modeU, int modeV, int stage) {
  return Graphics_D3D11_State_SetTextureAddressUVW(modeU, modeV, 3, stage);
}
int Graphics_D3D11_SetTextureTransform(int enable, const MATRIX* matrix, int) {
  Graphics_D3D11_State_SetTextureTransform(enable, matrix);
  return 0;
}
int Graphics_D3D11_SetProjectionMatrix(const MATRIX* matrix) {
  Graphics_D3D11_State_SetProjectionMatrix(matrix);
  return 0;
}

// Samplers take their anisotropy from the draw mode.
int Graphics_D3D11_SetMaxAnisotropy(int) { return 0; }
// The shaders are chosen by the draw preparation; no streams stay bound.
int Graphics_D3D11_RefreshShaderSelection() { return 0; }
int Graphics_D3D11_UnbindStreams() { return 0; }
// Shader render targets and their surfaces are Direct3D 9 matters.
int Graphics_D3D11_CheckShaderRenderTarget(int, GRAPH_HANDLE_RECORD*) { return 0; }
int Graphics_D3D11_CreateShaderRenderSurface(SHADER_HANDLE_RECORD*, GRAPH_HANDLE_RECORD*) { return 0; }
// Every drawable graph has a render-target texture.
int Graphics_D3D11_CheckDrawTarget(int) { return 0; }
// No system-memory pools and no dialog-box mode.
int Graphics_D3D11_TrimSystemMemoryPools() { return 0; }
int Graphics_D3D11_ReleaseSysMemPools() { return 0; }
// Its own present makes the sub back buffer when the screen needs one.
int Graphics_D3D11_EnsureSubBackBuffer() { return 0; }
// Its present clears the bands around the picture every frame.
int Graphics_D3D11_NoteWindowChange() { return 0; }
int Graphics_D3D11_SetGDIDialogMode(int) { return 0; }
// Vertex and index buffer handles share one set of buffer routines.
int Graphics_D3D11_SetVertexBufferData(VERTEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count) {
  return Graphics_D3D11_BufferHandle_SetData(buffer, first, data, count);
}
int Graphics_D3D11_SetIndexBufferData(INDEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count) {
  return Graphics_D3D11_BufferHandle_SetData(buffer, first, data, count);
}
int Graphics_D3D11_ReleaseIndexBuffer(INDEX_BUFFER_HANDLE_RECORD* buffer) {
  return Graphics_D3D11_BufferHandle_Release(buffer);
}
// Movie frames reach the graph through the movie module's own images.
int Graphics_D3D11_UpdateMovieGraph(MOVIE_HANDLE_DATA*, GRAPH_HANDLE_RECORD*) { return -1; }

// Texel centres need no half-pixel offset, the swap chain switches full
// screen, a screen-mode change resizes the device in place, and plain
// colours compose through an alpha target.
int Graphics_D3D11_NeedsNoHalfPixelOffset() { return 1; }
int Graphics_D3D11_OwnsFullscreenState() { return 1; }
int Graphics_D3D11_ChangesScreenModeInPlace() { return 1; }
int Graphics_D3D11_CanComposeThroughAlphaTarget() { return 1; }
// Graphs are this device's textures once its set-up succeeded; before that
// (and after its release) they are memory images.
int Graphics_D3D11_DrawsWithTextures() { return g_GraphicsSystem.HardwareActive ? 1 : 0; }
// The device draws into its own targets: no memory screen images.
int Graphics_D3D11_CreateScreenImages() { return 0; }

}  // namespace ViRer

// The Direct3D 9 back end's small entries: the second-stage start, the
// vertex-list draw and stream unbinding, and the answers that set it apart
// for the front end.
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"

namespace ViRer {

int Graphics_D3D9_InitializeSecondStage() { return Graphics_D3D9_CalibrateDrawOffset(); }
int Graphics_D3D9_SetFullscreenState(int) { return 0; }
int Graphics_D3D9_RenderPrimitiveList(VERTEX2D* vertices, int count, int primitiveType, GRAPH_HANDLE_RECORD* image,
                                      int trans, int depthAndFog, int ignored1, int ignored2, int tileIndex) {
  return Graphics_D3D9_DrawUserVertices(vertices, count, primitiveType, image, trans, depthAndFog, ignored1, ignored2,
                                        tileIndex);
}

// Lets go of the index buffer and the buffer of stream 0.
int Graphics_D3D9_UnbindStreams() {
  if (!GD3D9.Device) return -1;
  D3D9Dev_SetIndices(nullptr);
  D3D9Dev_SetStreamSource(0, nullptr, 0, 0);
  GD3D9.State.IndexBuffer = nullptr;
  GD3D9.State.VertexBuffer = nullptr;
  GD3D9.State.VertexStride = 0;
  return 0;
}
int Graphics_D3D9_ShaderConstantBuffer_Release(SHADER_CONSTANT_BUFFER_HANDLE_RECORD*) {
  return 0;
}  // none on Direct3D 9

// The forms of the seam over the routines of this back end's own shape.
int Graphics_D3D9_FlushVertices(int post) { return Graphics_D3D9_FlushVertex(post); }
int Graphics_D3D9_RestoreOrChangeScreen(int change, int width, int height, int colorBits, int refreshRate) {
  return Graphics_D3D9_RestoreOrChangeSetup(change, width, height, colorBits, refreshRate);
}

// What sets Direct3D 9 apart from Direct3D 11 for the front end: texel
// centres as the device's capabilities say, full screen by the window code,
// a screen-mode change that makes the device again, and no composing through
// an alpha target.
int Graphics_D3D9_NeedsNoHalfPixelOffset() { return g_GraphicsSystem.NoHalfPixelOffset ? 1 : 0; }
int Graphics_D3D9_OwnsFullscreenState() { return 0; }
int Graphics_D3D9_ChangesScreenModeInPlace() { return 0; }
int Graphics_D3D9_CanComposeThroughAlphaTarget() { return 0; }
// Graphs are this device's textures while it is set up (a rebuild that is
// still to be tried counts as set up); else memory images.
int Graphics_D3D9_DrawsWithTextures() { return g_GraphicsSystem.HardwareActive ? 1 : 0; }
// The device draws into its own targets: no memory screen images.
int Graphics_D3D9_CreateScreenImages() { return 0; }

}  // namespace ViRer

// The image-draw operations and device queries handed to the back end of
// the device kind.
#include "VrGraphics_DispatchImage.h"

#include "VrGraphicsD3D11_Draw.h"
#include "VrGraphicsD3D11_Images.h"
#include "VrGraphics_DispatchKind.h"

namespace ViRer {


int Graphics_Dispatch_RenderImageRotated(int x, int y, float xf, float yf, double scale, double angle,
                                         GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                         int turnX, int turnY, int integerCoords) {
  return OnDevice([&] {
    return Graphics_D3D11_RenderImageRotated(x, y, xf, yf, scale, angle, image, blendImage, trans, turnX, turnY,
                                             integerCoords);
  });
}

int Graphics_Dispatch_RenderImageRotatedFast(int, int, float xf, float yf, float scale, float angle,
                                             GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                             int turnX, int turnY, int) {
  return OnDevice(
      [&] { return Graphics_D3D11_RenderImageRotatedFast(xf, yf, scale, angle, image, blendImage, trans, turnX, turnY); });
}

int Graphics_Dispatch_RenderImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                      GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans, int) {
  return OnDevice([&] { return Graphics_D3D11_RenderImageQuad(x1, y1, x2, y2, x3, y3, x4, y4, image, blendImage, trans); });
}

int Graphics_Dispatch_RenderImageVertices(const GRAPH_QUAD_LIST* list, GRAPH_HANDLE_RECORD* image,
                                          GRAPH_HANDLE_RECORD* blendImage) {
  return OnDevice([&] { return Graphics_D3D11_RenderImageVertices(list, image, blendImage); });
}

int Graphics_Dispatch_GetCompressedTextureFormat(const GRAPH_IMAGE_SOURCE* source, int kind, int* out, int alphaKind,
                                                 int* alphaOut) {
  return OnDevice([&] { return Graphics_D3D11_GetCompressedTextureFormat(source, kind, out, alphaKind, alphaOut); });
}

int Graphics_Dispatch_LockDrawTarget(const RECT* rect, BASEIMAGE* image, const GRAPH_HANDLE_RECORD* graph, int slice,
                                     int mip, int tile) {
  return OnDevice([&] { return Graphics_D3D11_LockDrawTarget(rect, image, graph, slice, mip, tile); });
}

int Graphics_Dispatch_UnlockDrawTarget() {
  return OnDevice([] { return Graphics_D3D11_UnlockDrawTarget(); });
}

int Graphics_Dispatch_MarkShadowMapsDirty() {
  if (DispatchDeviceKind() != GRAPHICS_DEVICE_D3D11) return 0;
  GD3D11.State.PrepareNeeded = 1;
  g_DrawState.Changed = 1;
  return 0;
}

}  // namespace ViRer

// The image-draw operations and device queries handed to the back end of
// the device kind.
#include "Source/Library/Main/VrGraphics_DispatchImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_DispatchKind.h"
#include "Source/Library/Main/VrGraphics_Draw.h"

namespace ViRer {

// Hands image draws, the draw target's pixel lock and two small device queries to the back end of
// the current device kind. Each call reads the kind afresh, forwards its arguments in the same
// order and returns the back end's answer. Positions travel in integer and float form side by
// side, with integerCoords passed along, and nothing here derives one form from the other. Lock
// and unlock are a pair that relies on the kind staying the same between them.
int Graphics_Dispatch_RenderImage(int x, int y, float xf, float yf, GRAPH_HANDLE_RECORD* image,
                                  GRAPH_HANDLE_RECORD* blendImage, int trans, int integerCoords) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11:
      return Graphics_D3D11_RenderImage(x, y, xf, yf, image, blendImage, trans, integerCoords);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_RenderImage(x, y, xf, yf, image, blendImage, trans, integerCoords);
    default: return Graphics_Soft_RenderImage(x, y, xf, yf, image, blendImage, trans, integerCoords);
  }
}

// Both corners come twice, as integers and as floats. The caller has to keep the two sets in
// agreement, because a back end receives both and the dispatcher does not compare them.
int Graphics_Dispatch_RenderImageScaled(int x1, int y1, int x2, int y2, float x1f, float y1f, float x2f, float y2f,
                                        GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                        int integerCoords) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11:
      return Graphics_D3D11_RenderImageScaled(x1, y1, x2, y2, x1f, y1f, x2f, y2f, image, blendImage, trans,
                                              integerCoords);
    case GRAPHICS_DEVICE_D3D9:
      return Graphics_D3D9_RenderImageScaled(x1, y1, x2, y2, x1f, y1f, x2f, y2f, image, blendImage, trans,
                                             integerCoords);
    default:
      return Graphics_Soft_RenderImageScaled(x1, y1, x2, y2, x1f, y1f, x2f, y2f, image, blendImage, trans,
                                             integerCoords);
  }
}

// The integer position is expected to be the truncated float one: xf 10.7 goes with x 10. No scale
// test is made here, so the -1 for scale 0 comes out of the back end. Scale and angle stay double
// on this path.
int Graphics_Dispatch_RenderImageRotated(int x, int y, float xf, float yf, double scale, double angle,
                                         GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                         int turnX, int turnY, int integerCoords) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11:
      return Graphics_D3D11_RenderImageRotated(x, y, xf, yf, scale, angle, image, blendImage, trans, turnX, turnY,
                                               integerCoords);
    case GRAPHICS_DEVICE_D3D9:
      return Graphics_D3D9_RenderImageRotated(x, y, xf, yf, scale, angle, image, blendImage, trans, turnX, turnY,
                                              integerCoords);
    default:
      return Graphics_Soft_RenderImageRotated(x, y, xf, yf, scale, angle, image, blendImage, trans, turnX, turnY,
                                              integerCoords);
  }
}

// Takes scale and angle as float where the plain rotated draw takes double, so a caller that
// switches between the two loses precision in them. The rest of the parameter list is the same, in
// the same order.
int Graphics_Dispatch_RenderImageRotatedFast(int x, int y, float xf, float yf, float scale, float angle,
                                             GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                             int turnX, int turnY, int integerCoords) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11:
      return Graphics_D3D11_RenderImageRotatedFast(x, y, xf, yf, scale, angle, image, blendImage, trans, turnX, turnY,
                                                   integerCoords);
    case GRAPHICS_DEVICE_D3D9:
      return Graphics_D3D9_RenderImageRotatedFast(x, y, xf, yf, scale, angle, image, blendImage, trans, turnX, turnY,
                                                  integerCoords);
    default:
      return Graphics_Soft_RenderImageRotatedFast(x, y, xf, yf, scale, angle, image, blendImage, trans, turnX, turnY,
                                                  integerCoords);
  }
}

// The corners run row by row, not round the edge. An upright box 100 wide and 50 high at the
// origin is (0,0), (100,0), (0,50), (100,50); swapping the last two would cross the shape over.
// There is no integer form of the corners, though integerCoords is still passed on.
int Graphics_Dispatch_RenderImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                      GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                      int integerCoords) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11:
      return Graphics_D3D11_RenderImageQuad(x1, y1, x2, y2, x3, y3, x4, y4, image, blendImage, trans, integerCoords);
    case GRAPHICS_DEVICE_D3D9:
      return Graphics_D3D9_RenderImageQuad(x1, y1, x2, y2, x3, y3, x4, y4, image, blendImage, trans, integerCoords);
    default:
      return Graphics_Soft_RenderImageQuad(x1, y1, x2, y2, x3, y3, x4, y4, image, blendImage, trans, integerCoords);
  }
}

// Has no trans parameter because that choice travels inside the list, as bit 0x1 of PrepFlags. The
// list and its vertices are passed as const pointers and stay the caller's; for QuadCount 3 the
// caller provides 12 vertices.
int Graphics_Dispatch_RenderImageVertices(const GRAPH_QUAD_LIST* list, GRAPH_HANDLE_RECORD* image,
                                          GRAPH_HANDLE_RECORD* blendImage) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_RenderImageVertices(list, image, blendImage);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_RenderImageVertices(list, image, blendImage);
    default: return Graphics_Soft_RenderImageVertices(list, image, blendImage);
  }
}

// The answers come back through out and alphaOut, while the return value is the back end's own
// result. The back end is chosen by the current device kind, even though the source carries a
// BackEnd field of its own.
int Graphics_Dispatch_GetCompressedTextureFormat(const GRAPH_IMAGE_SOURCE* source, int kind, int* out, int alphaKind,
                                                 int* alphaOut) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11:
      return Graphics_D3D11_GetCompressedTextureFormat(source, kind, out, alphaKind, alphaOut);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_GetCompressedTextureFormat(source, kind, out, alphaKind, alphaOut);
    default: return Graphics_Soft_GetCompressedTextureFormat(source, kind, out, alphaKind, alphaOut);
  }
}

// The view written to image is open until the unlock below, so each successful lock needs its
// unlock before the device kind changes. A null graph means the screen.
int Graphics_Dispatch_LockDrawTarget(const RECT* rect, BASEIMAGE* image, const GRAPH_HANDLE_RECORD* graph, int slice,
                                     int mip, int tile) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_LockDrawTarget(rect, image, graph, slice, mip, tile);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_LockDrawTarget(rect, image, graph, slice, mip, tile);
    default: return Graphics_Soft_LockDrawTarget(rect, image, graph, slice, mip, tile);
  }
}

// Takes no argument, so it cannot tell which lock it ends; it goes to the back end current now,
// which has to be the one that made the lock.
int Graphics_Dispatch_UnlockDrawTarget() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_UnlockDrawTarget();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_UnlockDrawTarget();
    default: return Graphics_Soft_UnlockDrawTarget();
  }
}

// Tells only the current back end; the other two hear nothing of the change.
int Graphics_Dispatch_MarkShadowMapsDirty() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_MarkShadowMapsDirty();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_MarkShadowMapsDirty();
    default: return Graphics_Soft_MarkShadowMapsDirty();
  }
}

}  // namespace ViRer

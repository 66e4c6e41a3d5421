// The back-end operations behind the rotated, quadrangle and quad-list graph
// draws, and the small device queries of the image paths.
#pragma once

#include "Source/Library/Main/VrGraphics_Internal.h"

namespace ViRer {

// One corner of a listed quad: screen position and texture coordinates.
struct GRAPH_QUAD_VERTEX {
  float x, y, u, v;
};
// A list of textured quads of one graph: four corners each in the order
// top-left, top-right, bottom-left, bottom-right.
struct GRAPH_QUAD_LIST {
  int QuadCount;
  const GRAPH_QUAD_VERTEX* Vertices;  // 4 x QuadCount
  unsigned PrepFlags;                 // the draw's preparation flags (trans as 0x1)
};

// The graph rotated by `angle` radians and scaled about its centre, placed
// with its centre at the position; turnX / turnY mirror it.  The integer
// position is the truncated float one.  -1 for scale 0 or without device.
int Graphics_Dispatch_RenderImageRotated(int x, int y, float xf, float yf, double scale, double angle,
                                         GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                         int turnX, int turnY, int integerCoords);
// The same with the sine table and without the whole-pixel rules.
int Graphics_Dispatch_RenderImageRotatedFast(int x, int y, float xf, float yf, float scale, float angle,
                                             GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                             int turnX, int turnY, int integerCoords);
// The graph mapped onto a free quadrangle: corners of its top-left,
// top-right, bottom-left and bottom-right.
int Graphics_Dispatch_RenderImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                      GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                      int integerCoords);
// The listed quads of a graph held in one texture.
int Graphics_Dispatch_RenderImageVertices(const GRAPH_QUAD_LIST* list, GRAPH_HANDLE_RECORD* image,
                                          GRAPH_HANDLE_RECORD* blendImage);
// Whether block-compressed images of the kinds (and of the alpha image's
// kind, -1 for none) must be decoded before they go into the source's
// textures: *out and *alphaOut become 1 or 0.
int Graphics_Dispatch_GetCompressedTextureFormat(const GRAPH_IMAGE_SOURCE* source, int kind, int* out, int alphaKind,
                                                 int* alphaOut);
// Ends a lock of the draw target.
// A pixel view of a rectangle of a graph (the screen for none) at a slice,
// mip level and tile; open until Graphics_Dispatch_UnlockDrawTarget.
int Graphics_Dispatch_LockDrawTarget(const RECT* rect, BASEIMAGE* image, const GRAPH_HANDLE_RECORD* graph, int slice,
                                     int mip, int tile);
int Graphics_Dispatch_UnlockDrawTarget();
// The shadow maps changed: bind them again before the next 3D draw.
int Graphics_Dispatch_MarkShadowMapsDirty();

}  // namespace ViRer

// The shared graph draw cores (in software the graph's memory image is
// drawn where a graph has no textures): a list of textured
// quads, one free quadrangle, and a rotated graph tiled over a rectangle.
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

#include <algorithm>
#include <cmath>

#include "Source/Library/Main/VrGraphics_DispatchImage.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// The integer bounding box of points given as (x, y) pairs `stride` floats
// apart, truncated toward zero and widened by `widen` on every side.
RECT PointBounds(const float* points, int count, int stride, int widen) {
  float left = points[0], top = points[1], right = points[0], bottom = points[1];
  for (int i = 1; i < count; ++i) {
    const float* p = points + size_t(i) * stride;
    left = std::min(left, p[0]), right = std::max(right, p[0]);
    top = std::min(top, p[1]), bottom = std::max(bottom, p[1]);
  }
  return RECT{int(left) - widen, int(top) - widen, int(right) + widen, int(bottom) + widen};
}

int RenderQuad(const float c[4][2], GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
               int integerCoords) {
  return Graphics_Dispatch_RenderImageQuad(c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1], c[3][0], c[3][1],
                                           image, blendImage, trans, integerCoords);
}

}  // namespace

int DrawGraphQuadListCore(const GRAPH_QUAD_LIST* list, int handle) {
  if (!g_GraphicsSystem.Started) return -1;
  if (!list || list->QuadCount < 0 || (list->QuadCount > 0 && !list->Vertices)) return -1;
  GRAPH_DRAW_RECORDS g{};
  int result = 0;
  if (!BeginGraphDraw(handle, &g, &result)) return result;
  if (list->QuadCount == 0) return 0;
  const int hasTextures = GraphHasTextures(g.Image);
  const RECT touched = PointBounds(&list->Vertices[0].x, list->QuadCount * 4, 4, 1);
  return RunDrawPath(touched, hasTextures,
                     [&] { return hasTextures ? Graphics_Dispatch_RenderImageVertices(list, g.Image, g.Blend) : 0; });
}

int DrawGraphQuadCore(const float corners[4][2], int handle, int trans, int integerCoords) {
  GRAPH_DRAW_RECORDS g{};
  int result = 0;
  if (!BeginGraphDraw(handle, &g, &result)) return result;
  const int hasTextures = GraphHasTextures(g.Image);
  // In software the graph's memory image is drawn.
  const bool drawn = hasTextures || !Graphics_Dispatch_DrawsWithTextures();
  return RunDrawPath(PointBounds(&corners[0][0], 4, 2, 0), hasTextures,
                     [&] { return drawn ? RenderQuad(corners, g.Image, g.Blend, trans, integerCoords) : 0; });
}

// ---- Tiled rotated draw ----------------------------------------------------

ROTATED_TILE_FIELD ComputeRotatedTileField(int x1, int y1, int x2, int y2, int offsetX, int offsetY, double scale,
                                           int graphWidth, int graphHeight) {
  ROTATED_TILE_FIELD field{};
  if (graphWidth <= 0 || graphHeight <= 0) return field;
  if (scale <= 0) scale = 0.0001;
  // A tile is never drawn smaller than one pixel: the count stays bounded by
  // the rectangle's size, however small the scale.
  const int side = std::min(graphWidth, graphHeight);
  if (side * scale < 1.0) scale = 1.0 / side;
  field.Scale = scale;
  field.OffsetX = (offsetX % graphWidth + graphWidth) % graphWidth;
  field.OffsetY = (offsetY % graphHeight + graphHeight) % graphHeight;
  const double w = double(x2) - x1, h = double(y2) - y1;
  const double count = std::sqrt(w * w + h * h) / (side * scale) + 2;
  field.Count = count < double(1 << 30) ? int(count) | 1 : (1 << 30) - 1;
  field.CenterX = (double(x1) + x2) * 0.5, field.CenterY = (double(y1) + y2) * 0.5;
  field.TileWidth = graphWidth * scale, field.TileHeight = graphHeight * scale;
  // The field's top-left corner before rotation, relative to the centre.
  field.OriginX = -field.Count * field.TileWidth * 0.5 - field.OffsetX * scale;
  field.OriginY = -field.Count * field.TileHeight * 0.5 - field.OffsetY * scale;
  return field;
}

namespace {

// Screen position of a point of the unrotated field.
struct FIELD_MAP {
  const ROTATED_TILE_FIELD& Field;
  double Sine, Cosine;
  void Place(double u, double v, float out[2]) const {
    out[0] = float(Field.CenterX + u * Cosine - v * Sine);
    out[1] = float(Field.CenterY + u * Sine + v * Cosine);
  }
  // Field position (in tiles) of a screen point.
  void Tile(double x, double y, double* i, double* j) const {
    const double dx = x - Field.CenterX, dy = y - Field.CenterY;
    *i = (dx * Cosine + dy * Sine - Field.OriginX) / Field.TileWidth;
    *j = (-dx * Sine + dy * Cosine - Field.OriginY) / Field.TileHeight;
  }
};

// The tile rows and columns that can reach the area: the field positions of
// its four corners, widened to whole tiles and kept inside the field.
void VisibleTiles(const FIELD_MAP& map, const RECT& area, int range[4]) {
  double low[2] = {1e300, 1e300}, high[2] = {-1e300, -1e300};
  const double xs[2] = {double(area.left), double(area.right)}, ys[2] = {double(area.top), double(area.bottom)};
  for (double x : xs)
    for (double y : ys) {
      double t[2];
      map.Tile(x, y, &t[0], &t[1]);
      for (int k = 0; k < 2; ++k) low[k] = std::min(low[k], t[k]), high[k] = std::max(high[k], t[k]);
    }
  const double last = map.Field.Count - 1;
  for (int k = 0; k < 2; ++k) {
    range[k] = int(std::clamp(std::floor(low[k]), 0.0, last));
    range[k + 2] = int(std::clamp(std::floor(high[k]), 0.0, last));
  }
}

}  // namespace

int DrawGraphTiledRotatedCore(int x1, int y1, int x2, int y2, int offsetX, int offsetY, double scale, double angle,
                              GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans) {
  const bool software = !Graphics_Dispatch_DrawsWithTextures();
  if (!image || (!software && !GraphHasTextures(image))) return 0;
  const ROTATED_TILE_FIELD field =
      ComputeRotatedTileField(x1, y1, x2, y2, offsetX, offsetY, scale, image->Width, image->Height);
  if (field.Count == 0) return 0;
  const RECT savedRequest = g_DrawState.RequestedDrawArea;
  RECT area{x1, y1, x2, y2};
  ClipRectToRect(&area, &g_DrawState.DrawArea);
  if (area.right == area.left || area.bottom == area.top) return 0;
  ApplyDrawArea(int(area.left), int(area.top), int(area.right), int(area.bottom));
  Ensure2DProjection();
  const FIELD_MAP map{field, std::sin(angle), std::cos(angle)};
  // The tiles are quads on whole-pixel corners: a device that needs it gets
  // the half-pixel adjustment, as every other quad the front end places
  // (the blend-graph quadrangle takes whole pixels and places them itself).
  const float half =
      !software && !blendImage && !Graphics_Dispatch_NeedsNoHalfPixelOffset() ? -0.5f : 0.0f;
  int range[4];
  VisibleTiles(map, area, range);
  for (int j = range[1]; j <= range[3]; ++j)
    for (int i = range[0]; i <= range[2]; ++i) {
      const double u = field.OriginX + i * field.TileWidth, v = field.OriginY + j * field.TileHeight;
      const double u2 = field.OriginX + (i + 1) * field.TileWidth, v2 = field.OriginY + (j + 1) * field.TileHeight;
      float corners[4][2];
      map.Place(u, v, corners[0]);
      map.Place(u2, v, corners[1]);
      map.Place(u, v2, corners[2]);
      map.Place(u2, v2, corners[3]);
      if (software && angle == 0) {
        // Unrotated, the software renderer stretches each tile into its
        // rectangle; neighbouring tiles share their edges.
        const int left = int(std::floor(corners[0][0])), top = int(std::floor(corners[0][1]));
        const int right = int(std::floor(corners[3][0])), bottom = int(std::floor(corners[3][1]));
        Graphics_Dispatch_RenderImageScaled(left, top, right, bottom, float(left), float(top), float(right),
                                            float(bottom), image, blendImage, trans, 1);
      } else {
        for (float* corner : corners) corner[0] += half, corner[1] += half;
        RenderQuad(corners, image, blendImage, trans, 0);
      }
    }
  ApplyDrawArea(int(savedRequest.left), int(savedRequest.top), int(savedRequest.right), int(savedRequest.bottom));
  Ensure2DProjection();
  return 0;
}

}  // namespace ViRer

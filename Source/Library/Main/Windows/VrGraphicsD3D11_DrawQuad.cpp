// Graphs mapped onto free quadrangles: parallelograms as two batched
// triangles, other shapes as a vertex grid, and the whole-pixel form that
// a blend graph draws with.
#include <cmath>
#include <utility>

#include "Source/Library/Main/Windows/VrGraphicsD3D11_DrawTiles.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

namespace ViRer {

namespace {

// Must stay at 2 or more, because DrawGrid divides by kGridSide - 1. With 8 a quadrangle becomes
// 64 vertices in 7 by 7 cells.
constexpr int kGridSide = 8;  // vertices per grid row and column
constexpr float kInsetTexels = 0.0625f;

struct Point2 {
  double x, y;
};

// Worked in double, so positions are rounded to float once, when a vertex is stored.
Point2 Lerp(Point2 a, Point2 b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The sign tells which way the second vector turns from the first: (10,0) and (0,10) give 100,
// (-10,0) and (0,10) give -100. Collinear vectors give 0.
float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// Compares the top edge with the bottom one and the left with the right, axis by axis, with less
// than one pixel of slack: edges 100 and 100.5 wide still match. On such a shape the texture
// mapping is affine, so two triangles show it without a bend along the diagonal.
bool IsParallelogram(const float p[4][2]) {
  auto close = [](float a, float b) { return std::fabs(a - b) < 1.0f; };
  return close(p[1][0] - p[0][0], p[3][0] - p[2][0]) && close(p[1][1] - p[0][1], p[3][1] - p[2][1]) &&
         close(p[2][0] - p[0][0], p[3][0] - p[1][0]) && close(p[2][1] - p[0][1], p[3][1] - p[1][1]);
}

// Two triangles over the diagonal TR-BL, texture pulled in by a sixteenth
// of a texel on each side.
void AddParallelogram(const float p[4][2], const GRAPH_TEXTURE_DRAW_ENTRY& tile, const D3D11_TILE_DRAW& draw) {
  // Each row of Corners holds x, y, u, v, and the rows run TL, TR, BL, BR.
  const float(*c)[4] = tile.Corners;
  const float du = tile.Texture ? kInsetTexels / float(tile.Texture->TextureWidth) : 0.0f;
  const float dv = tile.Texture ? kInsetTexels / float(tile.Texture->TextureHeight) : 0.0f;
  // Takes u from the top edge and v from the left one, so the tile must be an upright rectangle in
  // its texture. On a 256 texel wide texture the inset is 0.0625 / 256, about 0.000244, and a full
  // tile runs from u 0.000244 to 0.999756.
  const float u0 = c[0][2] + du, u1 = c[1][2] - du, v0 = c[0][3] + dv, v1 = c[2][3] - dv;
  D3D11_TILE_POINT corners[4] = {{p[0][0], p[0][1], u0, v0, 0, 0},
                                 {p[1][0], p[1][1], u1, v0, 0, 0},
                                 {p[2][0], p[2][1], u0, v1, 0, 0},
                                 {p[3][0], p[3][1], u1, v1, 0, 0}};
  // Tests the triangle at TL and the one at BR; both must be zero or negative. A mirrored square
  // TL (10,0), TR (0,0), BL (10,10), BR (0,10) gives -100 twice.
  const bool clockwise = Cross(p[1][0] - p[0][0], p[1][1] - p[0][1], p[2][0] - p[0][0], p[2][1] - p[0][1]) <= 0.0f &&
                         Cross(p[2][0] - p[3][0], p[2][1] - p[3][1], p[1][0] - p[3][0], p[1][1] - p[3][1]) <= 0.0f;
  // Exchanging TR and BL reverses the winding of both triangles. Each point keeps its own texture
  // coordinates, so the picture does not change.
  if (clockwise) std::swap(corners[1], corners[2]);
  Graphics_D3D11_AddTileVertices(draw, 0, corners);
}

// The texture insets of one axis at the grid's two ends.
void GridInsets(float t0, float t1, float p0, float p3, float* first, float* last) {
  // A thousandth of the texture step per graph pixel: 0 to 1 over 200 pixels gives 0.000005. An
  // end that lies on the texture's own border, 0 or 1, gets no inset, and an axis of no length
  // gets none at either end, which avoids a division by zero.
  const float perPixel = p3 != p0 ? (t1 - t0) / (p3 - p0) * 0.001f : 0.0f;
  *first = t0 >= 0.000001f ? perPixel : 0.0f;
  *last = t1 > 0.99999f ? 0.0f : -perPixel;
}

void DrawGrid(const float p[4][2], const GRAPH_TEXTURE_DRAW_ENTRY& tile) {
  const float(*c)[4] = tile.Corners;
  float left, right, top, bottom;
  GridInsets(c[0][2], c[3][2], c[0][0], c[3][0], &left, &right);
  GridInsets(c[0][3], c[3][3], c[0][1], c[3][1], &top, &bottom);
  const float u0 = c[0][2] + left, u1 = c[3][2] + right, v0 = c[0][3] + top, v1 = c[3][3] + bottom;
  const Point2 p1{p[0][0], p[0][1]}, p2{p[1][0], p[1][1]}, p3{p[2][0], p[2][1]}, p4{p[3][0], p[3][1]};
  D3D11_VERTEX2D grid[kGridSide * kGridSide];
  // A double, so that r / kSteps below is a fraction; in integers it would be 0 for each row but
  // the last.
  constexpr double kSteps = kGridSide - 1;
  for (int r = 0; r < kGridSide; ++r) {
    // The ends of this row on the left and right edges; the inner loop walks between them, which
    // makes the mapping bilinear.
    const Point2 from = Lerp(p1, p3, r / kSteps), to = Lerp(p2, p4, r / kSteps);
    for (int k = 0; k < kGridSide; ++k) {
      const Point2 at = Lerp(from, to, k / kSteps);
      // Row-major, as the strip call expects its rows and columns: r 2, k 3 is vertex 19. Depth
      // and colour come from the shared draw state and are the same for the whole grid.
      grid[r * kGridSide + k] = {float(at.x),
                                 float(at.y),
                                 g_DrawState.Depth2DZ,
                                 1.0f,
                                 g_D3D11Batch.Color,
                                 u0 + (u1 - u0) * float(k / kSteps),
                                 v0 + (v1 - v0) * float(r / kSteps)};
    }
  }
  Graphics_D3D11_DrawGridStrip(grid, kGridSide, kGridSide);
}

// The place of a graph pixel position on the quadrangle, by bilinear
// interpolation of its corners.
Point2 OnQuad(const float p[4][2], double fx, double fy) {
  // fx and fy are fractions of the graph's width and height; 0.5 and 0.5 give the mean of the four
  // corners.
  const Point2 top = Lerp({p[0][0], p[0][1]}, {p[1][0], p[1][1]}, fx);
  const Point2 bottom = Lerp({p[2][0], p[2][1]}, {p[3][0], p[3][1]}, fx);
  return Lerp(top, bottom, fy);
}

// The place of a tile corner by the affine map of the quadrangle's half
// that the corner lies in.
void OnHalf(const int q[4][2], const GRAPH_HANDLE_RECORD* image, bool upperLeft, D3D11_TILE_POINT* p) {
  const float w = float(image->Width), h = float(image->Height);
  // Copied first, because the pass for axis 0 overwrites p->x while the pass for axis 1 still
  // needs the old value.
  const float cx = p->x, cy = p->y;
  for (int axis = 0; axis < 2; ++axis) {
    // The upper left half is anchored at TL, the other at BR. Both send (w, 0) to TR and (0, h) to
    // BL, so they agree along the diagonal and the halves meet without a gap.
    const float value = upperLeft ? cx * float(q[1][axis] - q[0][axis]) / w + cy * float(q[2][axis] - q[0][axis]) / h +
                                        float(q[0][axis])
                                  : (cx - w) * float(q[3][axis] - q[2][axis]) / w +
                                        (cy - h) * float(q[3][axis] - q[1][axis]) / h + float(q[3][axis]);
    (axis == 0 ? p->x : p->y) = value;
  }
}

}  // namespace

void Graphics_D3D11_RenderTileQuad(const float corners[4][2], const GRAPH_TEXTURE_DRAW_ENTRY& tile, int twoTriangles) {
  Graphics_D3D11_SetTileTexture(tile);
  // Comes after the texture is set, since a changed texture is one of the two reasons to apply the
  // settings again.
  if (g_D3D11DrawSettings.ShaderDirty || g_D3D11DrawSettings.TextureChanged) Graphics_D3D11_ApplyDrawSettings();
  if (g_D3D11Batch.VertexType != 1) return;
  if (twoTriangles != 0 || IsParallelogram(corners))
    AddParallelogram(corners, tile, D3D11_TILE_DRAW{nullptr, nullptr, 0});
  else
    DrawGrid(corners, tile);
}

int Graphics_D3D11_RenderImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                   GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans, int) {
  if (!GD3D11.Device) return -1;
  if (!Graphics_D3D11_ImageDrawable(image)) return -1;
  // The blend route works on whole pixels; the casts cut toward zero, so 10.9 becomes 10 and -0.5
  // becomes 0.
  if (blendImage)
    return Graphics_D3D11_RenderImageQuadBlend(int(x1), int(y1), int(x2), int(y2), int(x3), int(y3), int(x4), int(y4),
                                               image, blendImage, trans);
  const float quad[4][2] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
  const D3D11_TILE_DRAW draw{image, nullptr, Graphics_D3D11_ImageFlags(image, trans)};
  for (int t = 0; t < image->DrawEntryCount; ++t) {
    // Nothing to draw is not an error: the remaining tiles are skipped and the result is 0, while
    // -1 is kept for a missing device or an undrawable graph.
    if (!Graphics_D3D11_BindImageTile(draw, t)) return 0;
    const GRAPH_TEXTURE_DRAW_ENTRY& tile = image->DrawEntries[t];
    // A single tile takes the given corners as they are, without a trip through the interpolation.
    if (image->DrawEntryCount == 1) {
      Graphics_D3D11_RenderTileQuad(quad, tile, 0);
      continue;
    }
    D3D11_TILE_POINT c[4];
    Graphics_D3D11_TileCorners(tile, c);
    float placed[4][2];
    for (int i = 0; i < 4; ++i) {
      // A tile edge at x 256 of a 512 wide graph lands at fx 0.5. Neighbouring tiles compute the
      // same point for a shared corner, so their seams meet.
      const Point2 at = OnQuad(quad, double(c[i].x) / image->WidthF, double(c[i].y) / image->HeightF);
      placed[i][0] = float(at.x);
      placed[i][1] = float(at.y);
    }
    Graphics_D3D11_RenderTileQuad(placed, tile, 0);
  }
  return 0;
}

int Graphics_D3D11_RenderImageQuadBlend(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                                        GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans) {
  if (!GD3D11.Device) return -1;
  if (!Graphics_D3D11_ImageDrawable(image)) return -1;
  // An upright rectangle needs just TL and BR. The order of the coordinates is not tested, so
  // mirrored rectangles go this way too.
  if (x1 == x3 && x2 == x4 && y1 == y2 && y3 == y4)
    return Graphics_D3D11_RenderImageScaled(x1, y1, x4, y4, float(x1), float(y1), float(x4), float(y4), image,
                                            blendImage, trans, 1);
  const int quad[4][2] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
  const D3D11_TILE_DRAW draw{image, blendImage, Graphics_D3D11_ImageFlags(image, trans) | D3D11_PREP_INTEGER_COORDS};
  for (int t = 0; t < image->DrawEntryCount; ++t) {
    if (!Graphics_D3D11_BindImageTile(draw, t)) return 0;
    const GRAPH_TEXTURE_DRAW_ENTRY& tile = image->DrawEntries[t];
    D3D11_TILE_POINT c[4];
    Graphics_D3D11_TileCorners(tile, c);
    // The choice of half is made per corner, by the tile's own flags, so one tile can have corners
    // in both halves.
    for (int i = 0; i < 4; ++i) OnHalf(quad, image, tile.CornerFlags[i] != 0, &c[i]);
    // Done after placing, as the winding depends on the screen positions. The whole point is
    // exchanged, so its imageX and imageY, which the blend graph follows, move with it.
    if (Cross(c[1].x - c[0].x, c[1].y - c[0].y, c[2].x - c[0].x, c[2].y - c[0].y) <= 0.0f) std::swap(c[1], c[2]);
    Graphics_D3D11_AddTileVertices(draw, t, c);
  }
  return 0;
}

}  // namespace ViRer

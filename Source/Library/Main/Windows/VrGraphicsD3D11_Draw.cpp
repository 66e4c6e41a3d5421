// Image draws: each texture tile of a graph becomes two triangles of the
// vertex batch.
#include <algorithm>

#include "VrGraphics.h"
#include "VrGraphicsD3D11_Draw.h"
#include "VrGraphicsD3D11_Images.h"

namespace ViRer {

namespace {

constexpr int kTriangleList = 4;
constexpr unsigned kImageDraw = 0x8000, kTransFlag = 0x1, kIntegerCoords = 0x2, kAlphaChannel = 0x10000,
                   kTransColor = 0x20000;

struct Vertex2D {
  float x, y, z, rhw;
  DWORD color;
  float u, v;
};
static_assert(sizeof(Vertex2D) == 28);

struct Point {
  float x, y, u, v;
};

unsigned ImageFlags(const GRAPH_HANDLE_RECORD* image, int trans) {
  unsigned flags = kImageDraw | (trans ? kTransFlag : 0u);
  if (image->Source->Format.AlphaChannel) flags |= kAlphaChannel;
  if (image->Source->Format.UseTransColor) flags |= kTransColor;
  return flags;
}

void SetTileTexture(const GRAPH_TEXTURE_DRAW_ENTRY& tile) {
  const auto* texture = tile.Texture ? static_cast<const D3D11_IMAGE_TEXTURE*>(tile.Texture->BackEnd) : nullptr;
  Graphics_D3D11_SetDrawTexture(texture ? texture->Texture : nullptr, texture ? texture->View : nullptr);
}

// Moves a point into the draw area, shifting its texture coordinates by the
// distance in texels.
Point Clamp(Point p, const float area[4], float texelU, float texelV) {
  if (p.x < area[0]) p.u += (area[0] - p.x) * texelU, p.x = area[0];
  if (p.x > area[2]) p.u -= (p.x - area[2]) * texelU, p.x = area[2];
  if (p.y < area[1]) p.v += (area[1] - p.y) * texelV, p.y = area[1];
  if (p.y > area[3]) p.v -= (p.y - area[3]) * texelV, p.y = area[3];
  return p;
}

void AddTile(const Point corners[4]) {
  BYTE* at = Graphics_D3D11_Batch_Reserve(6, kTriangleList);
  if (!at) return;
  static constexpr int kOrder[6] = {0, 1, 2, 3, 2, 1};
  auto* out = reinterpret_cast<Vertex2D*>(at);
  for (int i = 0; i < 6; ++i) {
    const Point& p = corners[kOrder[i]];
    out[i] = {p.x, p.y, g_DrawState.Depth2DZ, 1.0f, g_D3D11Batch.Color, p.u, p.v};
  }
}

// Where the image's pixel positions land: screen = corner * scale + offset.
struct Placement {
  float scaleX, scaleY, offsetX, offsetY;
};

// Walks the tiles: texture, draw settings, and two triangles each, cut to
// the draw area unless the image lies wholly inside.
int DrawTiles(GRAPH_HANDLE_RECORD* image, unsigned flags, bool inside, const Placement& at) {
  for (int t = 0; t < image->DrawEntryCount; ++t) {
    const GRAPH_TEXTURE_DRAW_ENTRY& tile = image->DrawEntries[t];
    SetTileTexture(tile);
    if (t == 0)
      Graphics_D3D11_PrepareDraw2D(flags);
    else
      Graphics_D3D11_ApplyDrawSettings();
    if (g_D3D11Batch.VertexType != 1) return 0;
    const float(*c)[4] = tile.Corners;
    const float left = c[0][0] * at.scaleX + at.offsetX, right = c[1][0] * at.scaleX + at.offsetX;
    const float top = c[0][1] * at.scaleY + at.offsetY, bottom = c[2][1] * at.scaleY + at.offsetY;
    Point corners[4] = {{left, top, c[0][2], c[0][3]},
                        {right, top, c[1][2], c[0][3]},
                        {left, bottom, c[0][2], c[2][3]},
                        {right, bottom, c[1][2], c[2][3]}};
    if (!inside && tile.Texture) {
      const float texelU = 1.0f / (float(tile.Texture->TextureWidth) * at.scaleX);
      const float texelV = 1.0f / (float(tile.Texture->TextureHeight) * at.scaleY);
      for (Point& p : corners) p = Clamp(p, g_DrawState.DrawAreaF, texelU, texelV);
    }
    AddTile(corners);
  }
  return 0;
}

bool Drawable(const GRAPH_HANDLE_RECORD* image, const GRAPH_HANDLE_RECORD* blendImage) {
  return image && image->Source && image->DrawEntryCount > 0 && !blendImage;
}

// -1 wholly outside the integer draw area, 1 wholly inside, 0 across it.
int AreaTest(int left, int top, int right, int bottom) {
  const RECT& area = g_DrawState.DrawArea;
  if (right <= area.left || bottom <= area.top || top >= area.bottom || left >= area.right) return -1;
  return left >= area.left && top >= area.top && right <= area.right && bottom <= area.bottom ? 1 : 0;
}

}  // namespace

int Graphics_D3D11_RenderImage(int x, int y, float xf, float yf, GRAPH_HANDLE_RECORD* image,
                               GRAPH_HANDLE_RECORD* blendImage, int trans, int integerCoords) {
  if (!GD3D11.Device) return -1;
  if (!Drawable(image, blendImage)) return -1;
  const int where = AreaTest(x, y, x + image->Width, y + image->Height);
  if (where < 0) return 0;
  const unsigned flags = ImageFlags(image, trans) | (integerCoords == 1 ? kIntegerCoords : 0u);
  return DrawTiles(image, flags, where > 0, Placement{1.0f, 1.0f, xf, yf});
}

int Graphics_D3D11_RenderImageScaled(int x1, int y1, int x2, int y2, float x1f, float y1f, float x2f, float y2f,
                                     GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                     int integerCoords) {
  if (!GD3D11.Device) return -1;
  if (x1 == x2 || y1 == y2 || !Drawable(image, blendImage)) return -1;
  const int where = AreaTest(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  if (where < 0) return 0;
  unsigned flags = ImageFlags(image, trans);
  if (integerCoords == 1 && g_DrawState.SamplingMode != 1) flags |= kIntegerCoords;
  const Placement at{(x2f - x1f) / image->WidthF, (y2f - y1f) / image->HeightF, x1f, y1f};
  return DrawTiles(image, flags, where > 0, at);
}

}  // namespace ViRer

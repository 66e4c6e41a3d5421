// Image draws: each texture tile of a graph becomes two triangles of the
// vertex batch; with a blend graph the vertices carry the blend texture's
// coordinates too.
#include <algorithm>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_DrawTiles.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"

namespace ViRer {

namespace {

// Turns image draws into batched triangles. A draw is tested against the draw area, then for each
// tile the textures are bound, the corners placed on the screen and cut where needed, and six
// vertices added to the batch. Binding comes before adding because it settles the vertex type, and
// with it the layout written into the batch. The batch is left open at the end, so consecutive
// draws with equal settings can share one draw call.
constexpr int kTriangleList = 4;

// The layout of vertex kind 2. The blend coordinates stand before the image's own, and the size
// must match the 40 bytes the batch advances by.
struct VertexBlend2D {
  float x, y, z, rhw;
  DWORD color, specular;
  float blendU, blendV;
  float u, v;
};
static_assert(sizeof(VertexBlend2D) == 40);

// Corners run top left, top right, bottom left, bottom right. The triangles 0 1 2 and 3 2 1 share
// the diagonal and have the same winding.
constexpr int kTileOrder[6] = {0, 1, 2, 3, 2, 1};

const D3D11_IMAGE_TEXTURE* BackEndOf(const GRAPH_TEXTURE_DRAW_ENTRY& tile) {
  return tile.Texture ? static_cast<const D3D11_IMAGE_TEXTURE*>(tile.Texture->BackEnd) : nullptr;
}

// The blend graph's tile that goes with tile t: the same one when both have
// as many tiles, else its first.
const GRAPH_TEXTURE_DRAW_ENTRY& BlendTileOf(const D3D11_TILE_DRAW& draw, int t) {
  return draw.Blend->DrawEntries[draw.Blend->DrawEntryCount == draw.Image->DrawEntryCount ? t : 0];
}

void SetBlendTile(const GRAPH_TEXTURE_DRAW_ENTRY& tile) {
  const D3D11_IMAGE_TEXTURE* texture = BackEndOf(tile);
  if (!texture) {
    Graphics_D3D11_SetDrawBlendTexture(nullptr, nullptr, 0, 0);
    return;
  }
  Graphics_D3D11_SetDrawBlendTexture(texture->Texture, texture->View, tile.Texture->TextureWidth,
                                     tile.Texture->TextureHeight);
}

void AddPlainTile(const D3D11_TILE_POINT corners[4]) {
  auto* out = reinterpret_cast<D3D11_VERTEX2D*>(Graphics_D3D11_Batch_Reserve(6, kTriangleList));
  // Without room in the batch the tile is left out.
  if (!out) return;
  for (int i = 0; i < 6; ++i) {
    const D3D11_TILE_POINT& p = corners[kTileOrder[i]];
    out[i] = {p.x, p.y, g_DrawState.Depth2DZ, 1.0f, g_D3D11Batch.Color, p.u, p.v};
  }
}

// Blend coordinates: the blend graph placed on the screen (position mode 1)
// or following the drawn graph, moved by the blend offset.
void AddBlendTile(const D3D11_TILE_POINT corners[4], const GRAPH_TEXTURE_DRAW_ENTRY& blendTile) {
  auto* out = reinterpret_cast<VertexBlend2D*>(Graphics_D3D11_Batch_Reserve(6, kTriangleList));
  if (!out) return;
  const D3D11_DRAW_SETTINGS_STATE& d = g_D3D11DrawSettings;
  // On the screen, a point at x 100 with BlendGraphX 40 and a 256 texel wide texture gets (100 -
  // 40) / 256 = 0.234. Following the graph, the offset is added instead: image position 100 gives
  // 140 / 256 = 0.547. Both assume a blend tile whose left edge is 0; another edge is subtracted
  // first.
  const bool onScreen = g_DrawState.BlendGraphPosMode == 1;
  const float offsetX = float(onScreen ? -g_DrawState.BlendGraphX : g_DrawState.BlendGraphX) - blendTile.Corners[0][0];
  const float offsetY = float(onScreen ? -g_DrawState.BlendGraphY : g_DrawState.BlendGraphY) - blendTile.Corners[0][1];
  for (int i = 0; i < 6; ++i) {
    const D3D11_TILE_POINT& p = corners[kTileOrder[i]];
    const float bx = onScreen ? p.x : p.imageX, by = onScreen ? p.y : p.imageY;
    out[i] = {p.x,
              p.y,
              g_DrawState.Depth2DZ,
              1.0f,
              g_D3D11Batch.Color,
              0u,
              (bx + offsetX) * d.BlendTexInvWidth,
              (by + offsetY) * d.BlendTexInvHeight,
              p.u,
              p.v};
  }
}

// Moves a point into the draw area, shifting its texture coordinates by the
// distance in texels and its place in the graph by the distance in pixels.
D3D11_TILE_POINT Clamp(D3D11_TILE_POINT p, const float area[4], float texelU, float texelV, float pixelX,
                       float pixelY) {
  // With a 256 texel wide texture at scale 2, a corner at x -10 and an edge at 0 move by 10: u
  // grows by 10 / 512 and the image position by 5. A tile wholly beyond an edge collapses onto it
  // and has no area.
  auto pull = [](float& at, float edge, float& u, float texel, float& image, float pixel) {
    const float distance = edge - at;
    at = edge;
    u += distance * texel;
    image += distance * pixel;
  };
  if (p.x < area[0]) pull(p.x, area[0], p.u, texelU, p.imageX, pixelX);
  if (p.x > area[2]) pull(p.x, area[2], p.u, texelU, p.imageX, pixelX);
  if (p.y < area[1]) pull(p.y, area[1], p.v, texelV, p.imageY, pixelY);
  if (p.y > area[3]) pull(p.y, area[3], p.v, texelV, p.imageY, pixelY);
  return p;
}

// Where the image's pixel positions land: screen = corner * scale + offset.
struct Placement {
  float scaleX, scaleY, offsetX, offsetY;
};

// Walks the tiles, cut to the draw area unless the image lies wholly inside.
int DrawTiles(const D3D11_TILE_DRAW& draw, bool inside, const Placement& at) {
  for (int t = 0; t < draw.Image->DrawEntryCount; ++t) {
    // False means that the chosen settings draw untextured vertices, and the remaining tiles are
    // given up as well.
    if (!Graphics_D3D11_BindImageTile(draw, t)) return 0;
    const GRAPH_TEXTURE_DRAW_ENTRY& tile = draw.Image->DrawEntries[t];
    D3D11_TILE_POINT corners[4];
    Graphics_D3D11_TileCorners(tile, corners);
    // Only x and y are moved to the screen; imageX and imageY stay in image pixels for the blend
    // coordinates.
    for (D3D11_TILE_POINT& p : corners) {
      p.x = p.x * at.scaleX + at.offsetX;
      p.y = p.y * at.scaleY + at.offsetY;
    }
    if (!inside && tile.Texture) {
      // Texture coordinate per screen pixel. A mirrored draw has a negative scale, which turns the
      // sign here and keeps the cut correct.
      const float texelU = 1.0f / (float(tile.Texture->TextureWidth) * at.scaleX);
      const float texelV = 1.0f / (float(tile.Texture->TextureHeight) * at.scaleY);
      for (D3D11_TILE_POINT& p : corners)
        p = Clamp(p, g_DrawState.DrawAreaF, texelU, texelV, 1.0f / at.scaleX, 1.0f / at.scaleY);
    }
    Graphics_D3D11_AddTileVertices(draw, t, corners);
  }
  return 0;
}

// -1 wholly outside the integer draw area, 1 wholly inside, 0 across it;
// always inside while the caller has cut the tiles itself.
int AreaTest(int left, int top, int right, int bottom) {
  if (g_DrawState.NoClip) return 1;
  const RECT& area = g_DrawState.DrawArea;
  if (right <= area.left || bottom <= area.top || top >= area.bottom || left >= area.right) return -1;
  return left >= area.left && top >= area.top && right <= area.right && bottom <= area.bottom ? 1 : 0;
}

}  // namespace

bool Graphics_D3D11_ImageDrawable(const GRAPH_HANDLE_RECORD* image) {
  return image && image->Source && image->DrawEntryCount > 0;
}

// Reads the source without a test, so Graphics_D3D11_ImageDrawable must have accepted the image
// first.
unsigned Graphics_D3D11_ImageFlags(const GRAPH_HANDLE_RECORD* image, int trans) {
  unsigned flags = D3D11_PREP_IMAGE | (trans ? D3D11_PREP_TRANS : 0u);
  if (image->Source->Format.AlphaChannel) flags |= D3D11_PREP_ALPHA_CHANNEL;
  if (image->Source->Format.UseTransColor) flags |= D3D11_PREP_TRANS_COLOR;
  return flags;
}

void Graphics_D3D11_SetTileTexture(const GRAPH_TEXTURE_DRAW_ENTRY& tile) {
  const D3D11_IMAGE_TEXTURE* texture = BackEndOf(tile);
  Graphics_D3D11_SetDrawTexture(texture ? texture->Texture : nullptr, texture ? texture->View : nullptr);
}

// Sets the textures before the settings are worked out, since the choice depends on which textures
// are present. The first tile runs the preparation; later tiles apply the settings again only if a
// texture or the shader changed, so tiles of one texture stay in the same batch.
bool Graphics_D3D11_BindImageTile(const D3D11_TILE_DRAW& draw, int t) {
  Graphics_D3D11_SetTileTexture(draw.Image->DrawEntries[t]);
  if (draw.Blend && draw.Blend->DrawEntryCount > 0)
    SetBlendTile(BlendTileOf(draw, t));
  else if (t == 0 && g_D3D11DrawSettings.BlendTexture)
    Graphics_D3D11_SetDrawBlendTexture(nullptr, nullptr, 0, 0);
  if (t == 0)
    Graphics_D3D11_PrepareDrawIfNeeded(draw.Flags);
  else if (g_D3D11DrawSettings.ShaderDirty || g_D3D11DrawSettings.TextureChanged)
    Graphics_D3D11_ApplyDrawSettings();
  return g_D3D11Batch.VertexType != 0;
}

// The layout follows the vertex type the batch was set to, because the batch advances by the
// stride of that type.
void Graphics_D3D11_AddTileVertices(const D3D11_TILE_DRAW& draw, int t, const D3D11_TILE_POINT corners[4]) {
  if (g_D3D11Batch.VertexType == 2 && draw.Blend)
    AddBlendTile(corners, BlendTileOf(draw, t));
  else if (g_D3D11Batch.VertexType == 1)
    AddPlainTile(corners);
}

// Three stored corners describe the tile. The fourth takes x and u from corner 1 and y and v from
// corner 2.
void Graphics_D3D11_TileCorners(const GRAPH_TEXTURE_DRAW_ENTRY& tile, D3D11_TILE_POINT corners[4]) {
  const float(*c)[4] = tile.Corners;
  corners[0] = {c[0][0], c[0][1], c[0][2], c[0][3], c[0][0], c[0][1]};
  corners[1] = {c[1][0], c[0][1], c[1][2], c[0][3], c[1][0], c[0][1]};
  corners[2] = {c[0][0], c[2][1], c[0][2], c[2][3], c[0][0], c[2][1]};
  corners[3] = {c[1][0], c[2][1], c[1][2], c[2][3], c[1][0], c[2][1]};
}

int Graphics_D3D11_RenderImage(int x, int y, float xf, float yf, GRAPH_HANDLE_RECORD* image,
                               GRAPH_HANDLE_RECORD* blendImage, int trans, int integerCoords) {
  if (!GD3D11.Device) return -1;
  if (!Graphics_D3D11_ImageDrawable(image)) return -1;
  // The test uses the whole-pixel position, while the vertices are placed with the float one. A
  // draw wholly outside returns 0, not an error.
  const int where = AreaTest(x, y, x + image->Width, y + image->Height);
  if (where < 0) return 0;
  const unsigned flags =
      Graphics_D3D11_ImageFlags(image, trans) | (integerCoords == 1 ? D3D11_PREP_INTEGER_COORDS : 0u);
  return DrawTiles({image, blendImage, flags}, where > 0, Placement{1.0f, 1.0f, xf, yf});
}

int Graphics_D3D11_RenderImageScaled(int x1, int y1, int x2, int y2, float x1f, float y1f, float x2f, float y2f,
                                     GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                     int integerCoords) {
  if (!GD3D11.Device) return -1;
  // An extent of zero is refused, as DrawTiles divides by the scale.
  if (x1 == x2 || y1 == y2 || !Graphics_D3D11_ImageDrawable(image)) return -1;
  // Mirrored draws pass their ends in reverse order, so they are sorted for the test.
  const int where = AreaTest(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  if (where < 0) return 0;
  unsigned flags = Graphics_D3D11_ImageFlags(image, trans);
  if (integerCoords == 1 && g_DrawState.SamplingMode != 1) flags |= D3D11_PREP_INTEGER_COORDS;
  // A 64 pixel wide image drawn from 100 to 228 has scale 2; from 228 to 100 it has scale -2 and
  // comes out mirrored.
  const Placement at{(x2f - x1f) / image->WidthF, (y2f - y1f) / image->HeightF, x1f, y1f};
  return DrawTiles({image, blendImage, flags}, where > 0, at);
}

// The vertices come in screen coordinates, four to a quad in the corner order above, and are not
// cut to the draw area. Just one tile is allowed because their u and v refer to a single texture.
int Graphics_D3D11_RenderImageVertices(const GRAPH_QUAD_LIST* list, GRAPH_HANDLE_RECORD* image,
                                       GRAPH_HANDLE_RECORD* blendImage) {
  if (!GD3D11.Device || !list || list->QuadCount < 0) return -1;
  if (!Graphics_D3D11_ImageDrawable(image) || image->DrawEntryCount != 1) return -1;
  const D3D11_TILE_DRAW draw{image, blendImage, list->PrepFlags | Graphics_D3D11_ImageFlags(image, 0)};
  if (!Graphics_D3D11_BindImageTile(draw, 0) || !list->Vertices) return 0;
  for (int q = 0; q < list->QuadCount; ++q) {
    D3D11_TILE_POINT corners[4];
    for (int i = 0; i < 4; ++i) {
      const GRAPH_QUAD_VERTEX& v = list->Vertices[q * 4 + i];
      // The screen position also serves as the image position, so a blend graph that follows the
      // image is laid out by screen coordinates here.
      corners[i] = {v.x, v.y, v.u, v.v, v.x, v.y};
    }
    Graphics_D3D11_AddTileVertices(draw, 0, corners);
  }
  return 0;
}

}  // namespace ViRer

// The image draws of the Direct3D 9 back end: each tile of an image becomes
// one quad of six vertices in the 2D vertex batch (1:1, stretched, rotated,
// on a free quadrangle, a list of quads); a quadrangle that is no
// parallelogram is drawn as an 8 x 8 grid of indexed strips.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Source/Library/Main/VrGraphics_DispatchImage.h"
#include "Source/Library/Main/VrGraphics_DispatchShape.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMath.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Blend.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"

namespace ViRer {

namespace {

// A quad corner on the screen with its texture coordinates, and where it
// lies in the image's own pixels (for the blend texture).
struct CORNER {
  // Screen position in pixels and texture coordinates. Arrays of four run top-left, top-right,
  // bottom-left, bottom-right for an unturned image.
  float x, y, u, v;
  float px, py;
};

// The blend tile of the current image tile: its top-left in the image's
// pixels and its texture size.
struct BLEND_TILE {
  bool On = false;
  // The sizes start at 1 because PutQuad divides by them.
  float X = 0, Y = 0, Width = 1, Height = 1;
};

// State shared between the tile loops and PutQuad: SetBlendTile fills it, and PutQuad reads it
// while the batch holds blend-texture vertices. It must therefore describe the current tile before
// that tile's quad is put.
BLEND_TILE g_BlendTile;

// No range check: i has to lie in [0, DrawEntryCount).
GRAPH_TEXTURE_DRAW_ENTRY& Tile(GRAPH_HANDLE_RECORD* image, int i) { return image->DrawEntries[i]; }
// A tile without a texture counts as 1 texel wide, which keeps the divisions by this value
// defined.
float TexWidth(const GRAPH_TEXTURE_DRAW_ENTRY& tile) { return float(tile.Texture ? tile.Texture->TextureWidth : 1); }
float TexHeight(const GRAPH_TEXTURE_DRAW_ENTRY& tile) {
  return float(tile.Texture ? tile.Texture->TextureHeight : 1);
}

// Sets the blend texture of image tile i (the first blend tile when the
// tile counts differ).
void SetBlendTile(GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blend, int i) {
  // Without a blend graph the position and size keep their former values and no blend texture is
  // set from here.
  g_BlendTile.On = blend != nullptr && blend->DrawEntryCount > 0;
  if (!g_BlendTile.On) return;
  // With equal counts tile 2 of the image pairs with blend tile 2. With 4 image tiles against 1
  // blend tile, each image tile takes blend tile 0, and PutQuad measures from that tile's
  // top-left.
  const int index = blend->DrawEntryCount == image->DrawEntryCount ? i : 0;
  GRAPH_TEXTURE_DRAW_ENTRY& tile = Tile(blend, index);
  g_BlendTile.X = tile.Corners[0][0];
  g_BlendTile.Y = tile.Corners[0][1];
  g_BlendTile.Width = TexWidth(tile);
  g_BlendTile.Height = TexHeight(tile);
  Graphics_D3D9_SetDrawBlendTexture(Graphics_D3D9_GraphTileTexture(blend, index), int(g_BlendTile.Width),
                                    int(g_BlendTile.Height));
}

// The common start: scene, the first tile's textures, the preparation;
// false without a device or tiles.
bool BeginImage(GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blend, unsigned flags) {
  // The tile count is tested before tile 0 is touched. Callers compute the flags from the image
  // earlier, so they test for a null image themselves.
  if (!GD3D9.Device || !image || image->DrawEntryCount <= 0) return false;
  Graphics_D3D9_BeginScene();
  Graphics_D3D9_SetDrawTexture(Graphics_D3D9_GraphTileTexture(image, 0));
  SetBlendTile(image, blend, 0);
  // Both textures of tile 0 are already set when the need for a preparation is judged, so the
  // order of these steps matters.
  if (Graphics_D3D9_NeedsPrepare(flags)) Graphics_D3D9_PrepareDraw(flags);
  return true;
}

// Tile i's textures, applied at once (tile 0 is set by the start).
void SelectTile(GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blend, int i) {
  // This holds as long as a loop starts at tile 0 right after BeginImage; going back to tile 0
  // later would leave another tile's texture set.
  if (i == 0) return;
  Graphics_D3D9_SetDrawTexture(Graphics_D3D9_GraphTileTexture(image, i));
  SetBlendTile(image, blend, i);
  if (GD3D9.Draw.TextureDirty) Graphics_D3D9_State_ApplyBlendInfo(nullptr, 0, 1, 1);
}

// Appends a quad as six vertices C0, C1, C2, C3, C2, C1 (or the order
// given); the draw colour in vertices 0 and 3, or in all six.
void PutQuad(const CORNER c[4], bool allColored, const int order[6] = nullptr) {
  // Two triangles, 0-1-2 and 3-2-1, with the same winding. Their first vertices are entries 0 and
  // 3, the ones from which Direct3D 9 flat shading takes its colour, so colouring these two is
  // enough there.
  static constexpr int kOrder[6] = {0, 1, 2, 3, 2, 1};
  if (!order) order = kOrder;
  // The kind fixes both the stride and the offsets written below, so the batch must already be set
  // up for this draw.
  const int kind = GD3D9.Batch.Kind;
  BYTE* at = Graphics_D3D9_ReserveVertices(6, D3DPT_TRIANGLELIST);
  // When no room can be reserved the quad is dropped without a report; the calling draw still
  // returns 0.
  if (!at) return;
  const int stride = D3D9_BATCH_STRIDE[kind];
  const float z = g_DrawState.Depth2DZ;
  const DWORD color = GD3D9.Batch.DrawColor;
  for (int i = 0; i < 6; ++i) {
    const CORNER& k = c[order[i]];
    BYTE* v = at + i * stride;
    std::memcpy(v, &k.x, 4);
    std::memcpy(v + 4, &k.y, 4);
    std::memcpy(v + 8, &z, 4);
    if (allColored || i == 0 || i == 3) std::memcpy(v + 16, &color, 4);
    if (kind == D3D9_VERTEX_BLENDTEX) {
      // The image position becomes a coordinate within the blend tile: with X = 256 and Width =
      // 256, px = 384 gives 0.5. The blend pair goes in first at offset 24, the image's own pair
      // after it at 32.
      const float bu = (k.px - g_BlendTile.X) / g_BlendTile.Width, bv = (k.py - g_BlendTile.Y) / g_BlendTile.Height;
      std::memcpy(v + 24, &bu, 4);
      std::memcpy(v + 28, &bv, 4);
      std::memcpy(v + 32, &k.u, 4);
      std::memcpy(v + 36, &k.v, 4);
    } else if (kind == D3D9_VERTEX_TEX) {
      std::memcpy(v + 20, &k.u, 4);
      std::memcpy(v + 24, &k.v, 4);
    }
  }
}

// Corner i of a tile placed by place(px, py) -> (x, y).
template <class Place>
CORNER PlacedCorner(const GRAPH_TEXTURE_DRAW_ENTRY& tile, int i, Place&& place) {
  // A tile corner holds its pixel position in k[0] and k[1] and its texture coordinates in k[2]
  // and k[3]; place turns the former into the screen position.
  const float* k = tile.Corners[i];
  CORNER c{0, 0, k[2], k[3], k[0], k[1]};
  place(k[0], k[1], &c.x, &c.y);
  return c;
}

// Moves the corners inside [left, right] x [top, bottom]: a moved corner's
// texture coordinate moves by the screen distance / (texture size x scale),
// its image position by the distance / scale.
void ClipCorners(CORNER c[4], const float edges[4], float texWidth, float texHeight, float scaleX, float scaleY) {
  // Works for unrotated quads, where x depends on u alone and y on v alone. Example: left edge 0,
  // corner x = -10, scale 2, texture width 256: dx = 10, so u grows by 10 / 512 and px by 5. A
  // negative scale carries its sign through the divisions, so mirrored images clip too. A quad
  // wholly to one side collapses to zero width or height.
  for (int i = 0; i < 4; ++i) {
    float dx = 0, dy = 0;
    if (c[i].x < edges[0]) dx = edges[0] - c[i].x;
    if (c[i].x > edges[2]) dx = edges[2] - c[i].x;
    if (c[i].y < edges[1]) dy = edges[1] - c[i].y;
    if (c[i].y > edges[3]) dy = edges[3] - c[i].y;
    c[i].x += dx;
    c[i].u += dx / (texWidth * scaleX);
    c[i].px += dx / scaleX;
    c[i].y += dy;
    c[i].v += dy / (texHeight * scaleY);
    c[i].py += dy / scaleY;
  }
}

// Touching the border counts as inside, since the right and bottom values are edges and not the
// last pixel.
bool Inside(const RECT& box) {
  const RECT& a = g_DrawState.DrawArea;
  return box.left >= a.left && box.top >= a.top && box.right <= a.right && box.bottom <= a.bottom;
}

// The 1:1 and stretched draws: each tile corner at (originX + px x sx,
// originY + py x sy), clipped to `edges` unless the box lies inside.
int DrawPlacedTiles(GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blend, unsigned flags, float originX,
                    float originY, float sx, float sy, const RECT& box, const float edges[4]) {
  if (!BeginImage(image, blend, flags)) return -1;
  // The whole-pixel box only decides whether to clip; the cutting itself uses the float edges,
  // which must be in the same shifted coordinates as the origin.
  const bool clip = !Inside(box);
  for (int t = 0; t < image->DrawEntryCount; ++t) {
    SelectTile(image, blend, t);
    const GRAPH_TEXTURE_DRAW_ENTRY& tile = Tile(image, t);
    CORNER c[4];
    for (int i = 0; i < 4; ++i)
      c[i] = PlacedCorner(tile, i, [&](float px, float py, float* x, float* y) {
        *x = originX + px * sx;
        *y = originY + py * sy;
      });
    if (clip) ClipCorners(c, edges, TexWidth(tile), TexHeight(tile), sx, sy);
    PutQuad(c, false);
  }
  return 0;
}

bool Finite(double v) { return std::isfinite(v); }

// The rotation of a tile corner about (cx, cy) with half sizes (hw, hh).
struct ROTATION {
  // Cx and Cy are the centre on the screen, Hw and Hh the point of the image, in its own pixels,
  // that falls on it. A negative Sx or Sy mirrors that axis.
  float Cx, Cy, Hw, Hh, Sx, Sy, Sin, Cos;
  bool Turned;
  void Place(float px, float py, float* x, float* y) const {
    // Mirror and scale come before the turn, so a mirrored image still turns in the same direction
    // on the screen.
    const float lx = (px - Hw) * Sx, ly = (py - Hh) * Sy;
    // At angle 0 the sine and cosine terms are skipped. Otherwise a point right of the centre (lx
    // = 10, ly = 0) goes to (Cx, Cy + 10) at a quarter turn, which is clockwise as y runs down.
    if (!Turned) {
      *x = Cx + lx;
      *y = Cy + ly;
      return;
    }
    *x = Cx + lx * Cos - ly * Sin;
    *y = Cy + ly * Cos + lx * Sin;
  }
};

// One tile drawn symmetric about the centre: the bottom corners mirror the
// top ones.
void SymmetricQuad(const GRAPH_TEXTURE_DRAW_ENTRY& tile, const ROTATION& r, CORNER c[4]) {
  // Valid for a tile that covers the whole image with its middle on the centre; a tile of a larger
  // image has no mirrored partner corner and needs AllCorners.
  auto place = [&](float px, float py, float* x, float* y) { r.Place(px, py, x, y); };
  c[0] = PlacedCorner(tile, 0, place);
  c[1] = PlacedCorner(tile, 1, place);
  // Corners 2 and 3 are placed too because their texture coordinates and image positions are
  // needed; their screen positions are then replaced.
  c[2] = PlacedCorner(tile, 2, place);
  c[3] = PlacedCorner(tile, 3, place);
  // With Cx = 100 and a top-left x of 84, the bottom-right x becomes exactly 116, free of a
  // separate rounding in the rotation.
  c[3].x = 2 * r.Cx - c[0].x;
  c[3].y = 2 * r.Cy - c[0].y;
  c[2].x = 2 * r.Cx - c[1].x;
  c[2].y = 2 * r.Cy - c[1].y;
}

// Places every corner on its own, so it also suits tiles away from the centre and a centre that is
// not the image's middle.
void AllCorners(const GRAPH_TEXTURE_DRAW_ENTRY& tile, const ROTATION& r, CORNER c[4]) {
  for (int i = 0; i < 4; ++i)
    c[i] = PlacedCorner(tile, i, [&](float px, float py, float* x, float* y) { r.Place(px, py, x, y); });
}

// The distance of a value from the whole number towards zero.
float Fraction(float v) { return std::fabs(v - std::trunc(v)); }

// The edge rule: when the top-left corner shares an edge position with the
// bottom-left or top-right one (within 0.01) on an axis, and (for the edge
// test) that position lies on a whole pixel, the axis moves by -0.5.
void ShiftAxis(CORNER c[4], bool xAxis, bool needWhole) {
  auto at = [&](int i) { return xAxis ? c[i].x : c[i].y; };
  // On the x axis corner 0 lines up with corner 2 at 0 or 180 degrees and with corner 1 at 90 or
  // 270, so both pairs are tried. Any clearly slanted quad is left as it is.
  const bool shared = std::fabs(at(0) - at(2)) < 0.01f || std::fabs(at(0) - at(1)) < 0.01f;
  if (!shared) return;
  if (needWhole) {
    const float f = Fraction(at(0));
    // Both sides of a whole number pass because Fraction cuts towards zero: 13.0004 gives about
    // 0.0004 and 12.9996 about 0.9996, while 12.5 is refused.
    if (!(f < 0.001f || f > 0.999f)) return;
  }
  // All four corners move together, so the size and shape stay the same.
  for (int i = 0; i < 4; ++i) (xAxis ? c[i].x : c[i].y) -= 0.5f;
}

// Within 4 degrees of a right angle (or beyond -4 and 364 degrees).
bool NearRightAngle(double a) {
  // The angle, in radians, is not folded into one turn; values outside the range of the table are
  // answered here.
  if (a < -0.06981317007977318 || a > 6.3529984772593595) return true;
  // In degrees: -4 to 4, 86 to 94, 176 to 184, 266 to 274 and 356 to 364, with the limits
  // themselves excluded.
  const double bounds[][2] = {{-0.06981317007977318, 0.06981317007977318},
                              {1.5009831567151235, 1.6406094968746698},
                              {3.07177948351002, 3.2114058236695664},
                              {4.642575810304916, 4.782202150464463},
                              {6.213372137099813, 6.3529984772593595}};
  for (const auto& b : bounds)
    if (a > b[0] && a < b[1]) return true;
  return false;
}

}  // namespace

int Graphics_D3D9_RenderImage(int x, int y, float xf, float yf, GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blend,
                              int trans, int integerCoords) {
  if (!image) return -1;
  // integerCoords is shifted into bit 1 and trans is merged as it stands, so both have to be 0 or
  // 1 to leave the other flags alone.
  const unsigned flags = Graphics_D3D9_ImageFlags(image) | unsigned(trans) | (unsigned(integerCoords) << 1);
  const RECT box{x, y, x + image->Width, y + image->Height};
  // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift makes texels and
  // pixels coincide in a 1:1 draw.
  return DrawPlacedTiles(image, blend, flags, xf - 0.5f, yf - 0.5f, 1.0f, 1.0f, box, g_DrawState.DrawAreaF);
}

int Graphics_D3D9_RenderImageScaled(int x1, int y1, int x2, int y2, float x1f, float y1f, float x2f, float y2f,
                                    GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blend, int trans,
                                    int integerCoords) {
  // Either a whole-pixel or a float extent of zero refuses the draw; the scales found below are
  // thus non-zero, as the divisions in ClipCorners need.
  if (!GD3D9.Device || !image || x1 == x2 || y1 == y2 || x1f == x2f || y1f == y2f) return -1;
  // Written as a negated test so that a size that is not a number is refused as well.
  if (!(image->WidthF > 0 && image->HeightF > 0)) return -1;
  unsigned flags = Graphics_D3D9_ImageFlags(image) | unsigned(trans);
  if (integerCoords && g_DrawState.SamplingMode != 1) flags |= D3D9_PREPARE_WHOLE_PIXELS;
  // Signed on purpose: a 64 pixel wide image from x 100 to 228 gets 2, from 228 to 100 it gets -2
  // and appears mirrored.
  const float sx = (x2f - x1f) / image->WidthF, sy = (y2f - y1f) / image->HeightF;
  // Swapped corners are put in order here, since Inside expects left <= right and top <= bottom.
  const RECT box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  const float* a = g_DrawState.DrawAreaF;
  // The clip edges take the same half-pixel shift as the origin passed below.
  const float edges[4] = {a[0] - 0.5f, a[1] - 0.5f, a[2] - 0.5f, a[3] - 0.5f};
  return DrawPlacedTiles(image, blend, flags, x1f - 0.5f, y1f - 0.5f, sx, sy, box, edges);
}

int Graphics_D3D9_RenderImageRotated(int x, int y, float xf, float yf, double scale, double angle,
                                     GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blend, int trans, int turnX,
                                     int turnY, int integerCoords) {
  // Scale 0 would give an empty quad, and a scale or angle that is not finite would spread into
  // every corner.
  if (!GD3D9.Device || !image || scale == 0 || !Finite(scale) || !Finite(angle)) return -1;
  const unsigned flags = Graphics_D3D9_ImageFlags(image) | unsigned(trans);
  ROTATION r{};
  r.Turned = angle != 0;
  r.Sin = 0;
  r.Cos = 1;
  if (r.Turned) SinCosF(float(angle), &r.Sin, &r.Cos);
  r.Sx = float(turnX == 1 ? -scale : scale);
  r.Sy = float(turnY == 1 ? -scale : scale);
  const int w = image->Width, h = image->Height;
  // True when the float centre is the whole-pixel centre, within 0.00001; it selects the rounding
  // rules below.
  const bool wholeCentre = std::fabs(xf - float(x)) < 1e-5f && std::fabs(yf - float(y)) < 1e-5f;
  // simple allows the mirrored quad for a single tile; edgeTest asks for the whole-pixel edge rule
  // afterwards.
  bool simple = true, edgeTest = false;
  r.Hw = image->WidthF / 2;
  r.Hh = image->HeightF / 2;
  if (integerCoords == 0 && g_DrawState.SamplingMode != 0) {
    r.Cx = xf - 0.5f;
    r.Cy = yf - 0.5f;
  } else if (wholeCentre) {
    const bool oddW = w % 2 != 0, oddH = h % 2 != 0;
    r.Cx = float(x);
    r.Cy = float(y);
    // With both sides odd at scale 1 the centre stays whole, because the half comes from the size:
    // width 5 at x = 100 runs from 97.5 to 102.5. With both even the centre moves instead: width 4
    // runs from 97.5 to 101.5.
    if (scale != 1 || (!oddW && !oddH)) {
      r.Cx -= 0.5f;
      r.Cy -= 0.5f;
      if (scale == 1) {
        r.Hw = float(w / 2);
        r.Hh = float(h / 2);
        simple = false;
      }
    } else if (oddW != oddH) {
      // With one odd side the centre is shared, so the even side gets its half pixel through Hw:
      // width 4 at x = 100 has Hw = 1.5 and runs from 98.5 to 102.5. The centre is then no longer
      // the image's middle, and mirroring would put the right edge at 101.5; hence simple is
      // cleared.
      if (!oddW) r.Hw -= 0.5f;
      if (!oddH) r.Hh -= 0.5f;
      simple = false;
    }
  } else {
    // The whole-pixel centre is used here although the float one differs from it.
    r.Cx = float(x);
    r.Cy = float(y);
    simple = false;
    edgeTest = true;
  }
  // The angle range is only a first filter; ShiftAxis still demands edges that line up within
  // 0.01.
  const bool nearRight = integerCoords == 1 && wholeCentre && angle != 0 && (w % 2 != 0 || h % 2 != 0) &&
                         NearRightAngle(angle);
  if (!BeginImage(image, blend, flags)) return -1;
  for (int t = 0; t < image->DrawEntryCount; ++t) {
    SelectTile(image, blend, t);
    const GRAPH_TEXTURE_DRAW_ENTRY& tile = Tile(image, t);
    CORNER c[4];
    // With a blend graph the corners get no edge correction.
    if (blend) {
      AllCorners(tile, r, c);
    } else if (image->DrawEntryCount == 1 && simple) {
      SymmetricQuad(tile, r, c);
      if (nearRight && w % 2 != 0) ShiftAxis(c, true, false);
      if (nearRight && h % 2 != 0) ShiftAxis(c, false, false);
    } else {
      AllCorners(tile, r, c);
      if (edgeTest || nearRight) {
        // nearRight needs a whole centre and edgeTest the opposite, so they never hold together:
        // under edgeTest both axes are tested, under nearRight just those whose side is odd.
        if (!nearRight || w % 2 != 0) ShiftAxis(c, true, true);
        if (!nearRight || h % 2 != 0) ShiftAxis(c, false, true);
      }
    }
    PutQuad(c, false);
  }
  return 0;
}

int Graphics_D3D9_RenderImageRotatedFast(int, int, float xf, float yf, float scale, float angle,
                                         GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blend, int trans, int turnX,
                                         int turnY, int) {
  if (!GD3D9.Device || !image || scale == 0 || !Finite(scale) || !Finite(angle)) return -1;
  const unsigned flags = Graphics_D3D9_ImageFlags(image) | unsigned(trans);
  // The sine and cosine given here are placeholders that the lookup below overwrites; Turned stays
  // true, so angle 0 runs through the same formula. The whole-pixel centre and integerCoords are
  // ignored.
  ROTATION r{xf - 0.5f, yf - 0.5f, image->WidthF / 2, image->HeightF / 2, turnX == 1 ? -scale : scale,
             turnY == 1 ? -scale : scale, 0, 1, true};
  LookupSinCos(angle, &r.Sin, &r.Cos);
  if (!BeginImage(image, blend, flags)) return -1;
  for (int t = 0; t < image->DrawEntryCount; ++t) {
    SelectTile(image, blend, t);
    CORNER c[4];
    if (image->DrawEntryCount == 1) {
      SymmetricQuad(Tile(image, t), r, c);
    } else {
      AllCorners(Tile(image, t), r, c);
    }
    PutQuad(c, false);
  }
  return 0;
}

// The corners are taken as given: the front end has made the half-pixel
// adjustment its quads need on this device.
int Graphics_D3D9_RenderImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                  GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blend, int trans, int) {
  if (blend) {
    const float p[4][2] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    // The blend-graph draw takes whole pixels: corners that have none (not
    // finite, or beyond the integer range) draw nothing.
    int whole[4][2];
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 2; ++k) {
        const float v = p[i][k];
        // The upper limit is 2147483648 because a float cannot hold 2147483647; converting a value
        // outside the range to int is undefined.
        if (!std::isfinite(v) || v <= -2147483648.0f || v >= 2147483648.0f) return -1;
        // Cuts towards zero: 10.9 becomes 10 and -10.9 becomes -10.
        whole[i][k] = int(v);
      }
    return Graphics_D3D9_RenderImageQuadBlend(whole, image, blend, trans);
  }
  const float p[4][2] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
  if (!image) return -1;
  const unsigned flags = Graphics_D3D9_ImageFlags(image) | unsigned(trans);
  if (!BeginImage(image, nullptr, flags)) return -1;
  // A single tile takes the given corners directly, without interpolation.
  if (image->DrawEntryCount == 1) return Graphics_D3D9_RenderImageTileQuad(p, &Tile(image, 0), 0);
  const float w = image->WidthF, h = image->HeightF;
  for (int t = 0; t < image->DrawEntryCount; ++t) {
    const GRAPH_TEXTURE_DRAW_ENTRY& tile = Tile(image, t);
    float placed[4][2];
    for (int i = 0; i < 4; ++i) {
      // The tile corner as fractions of the image: tv walks down the left and right edges, s then
      // across between them. At px = 256 of 512, s is 0.5, halfway. Neighbouring tiles with equal
      // corner pixels get equal screen points, so they join without gaps.
      const float tv = tile.Corners[i][1] / h, s = tile.Corners[i][0] / w;
      const float lx = x1 + tv * (x3 - x1), ly = y1 + tv * (y3 - y1);
      const float rx = x2 + tv * (x4 - x2), ry = y2 + tv * (y4 - y2);
      placed[i][0] = lx + s * (rx - lx);
      placed[i][1] = ly + s * (ry - ly);
    }
    Graphics_D3D9_RenderImageTileQuad(placed, &Tile(image, t), 0);
  }
  return 0;
}

int Graphics_D3D9_RenderImageTileQuad(const float p[4][2], GRAPH_TEXTURE_DRAW_ENTRY* tile, int) {
  // Only the tile's texture is set here; scene and preparation must come from the caller, as
  // RenderImageQuad does through BeginImage.
  if (!GD3D9.Device || !tile) return -1;
  IDirect3DTexture9* texture =
      tile->Texture && tile->Texture->BackEnd ? static_cast<GRAPHICS_D3D9_TEXTURE*>(tile->Texture->BackEnd)->Texture
                                              : nullptr;
  Graphics_D3D9_SetDrawTexture(texture);
  if (GD3D9.Draw.TextureDirty) Graphics_D3D9_State_ApplyBlendInfo(nullptr, 0, 1, 1);
  auto close = [](float a, float b) { return std::fabs(a - b) < 1.0f; };
  // Opposite sides must agree within one pixel on both axes. Two triangles map a texture evenly
  // over such a shape, while on other shapes the mapping would break visibly along the diagonal.
  const bool parallelogram = close(p[1][0] - p[0][0], p[3][0] - p[2][0]) && close(p[1][1] - p[0][1], p[3][1] - p[2][1]) &&
                             close(p[2][0] - p[0][0], p[3][0] - p[1][0]) && close(p[2][1] - p[0][1], p[3][1] - p[1][1]);
  const float* tl = tile->Corners[0];
  const float* br = tile->Corners[3];
  if (!parallelogram) {
    // Static, so every call overwrites it; the grid is drawn before the function returns and
    // nothing queued refers to it.
    static VERTEX2D grid[64];
    // A thousandth of an image pixel in texture units. It insets the tile's inner edges, while
    // edges at 0 or 1 of the texture keep their value.
    const float mu = 0.001f * (br[2] - tl[2]) / (br[0] - tl[0]), mv = 0.001f * (br[3] - tl[3]) / (br[1] - tl[1]);
    const float u0 = tl[2] < 0.000001f ? tl[2] : tl[2] + mu, u1 = br[2] > 0.99999f ? br[2] : br[2] - mu;
    const float v0 = tl[3] < 0.000001f ? tl[3] : tl[3] + mv, v1 = br[3] > 0.99999f ? br[3] : br[3] - mv;
    const DWORD color = GD3D9.Batch.DrawColor;
    for (int r = 0; r < 8; ++r) {
      // Eight rows make seven steps, so row 0 lies on the top edge and row 7 on the bottom one;
      // columns work alike.
      const float lx = p[0][0] + r * (p[2][0] - p[0][0]) / 7, ly = p[0][1] + r * (p[2][1] - p[0][1]) / 7;
      const float rx = p[1][0] + r * (p[3][0] - p[1][0]) / 7, ry = p[1][1] + r * (p[3][1] - p[1][1]) / 7;
      for (int c = 0; c < 8; ++c) {
        VERTEX2D& v = grid[r * 8 + c];
        v.x = lx + c * (rx - lx) / 7;
        v.y = ly + c * (ry - ly) / 7;
        v.z = g_DrawState.Depth2DZ;
        v.rhw = 1.0f;
        std::memcpy(&v.dif, &color, 4);
        v.u = u0 + c * (u1 - u0) / 7;
        v.v = v0 + r * (v1 - v0) / 7;
      }
    }
    Graphics_D3D9_DrawVertexGrid(grid, 8, 8);
    return 0;
  }
  // A sixteenth of a texel, about 0.00024 for a 256 wide texture, taken off each side so that
  // sampling stays off the tile's border.
  const float du = 0.0625f / TexWidth(*tile), dv = 0.0625f / TexHeight(*tile);
  const float ul = tl[2] + du, ur = tile->Corners[1][2] - du;
  const float vt = tl[3] + dv, vb = tile->Corners[2][3] - dv;
  CORNER c[4] = {{p[0][0], p[0][1], ul, vt, 0, 0},
                 {p[1][0], p[1][1], ur, vt, 0, 0},
                 {p[2][0], p[2][1], ul, vb, 0, 0},
                 {p[3][0], p[3][1], ur, vb, 0, 0}};
  auto cross = [](float ax, float ay, float bx, float by) { return ax * by - ay * bx; };
  // The turning direction is measured at corner 0 and at corner 3. If neither is positive, as in a
  // mirrored quad, the other order keeps the triangles' winding on the screen; entries 0 and 3
  // remain corners 0 and 3, so the colouring still fits.
  const float c1 = cross(p[1][0] - p[0][0], p[1][1] - p[0][1], p[2][0] - p[0][0], p[2][1] - p[0][1]);
  const float c2 = cross(p[2][0] - p[3][0], p[2][1] - p[3][1], p[1][0] - p[3][0], p[1][1] - p[3][1]);
  static constexpr int kTurned[6] = {0, 2, 1, 3, 1, 2};
  PutQuad(c, false, c1 <= 0 && c2 <= 0 ? kTurned : nullptr);
  return 0;
}

void Graphics_D3D9_DrawVertexGrid(VERTEX2D* vertices, int w, int h) {
  if (!GD3D9.Device || w <= 1 || h <= 1) return;
  // Queued 2D vertices and model batches go out first; they were issued earlier and need the state
  // as it was before the format change.
  Graphics_D3D9_FlushVertex(0);
  MDL_FlushDrawBatch();
  Graphics_D3D9_SetVertexFormat(2);
  // Indices have 16 bits, so w * h may not exceed 65536. An 8 x 8 grid takes 16 + 6 * 18 = 124
  // entries and goes out in one draw.
  std::uint16_t indices[1001];
  int count = 0;
  auto draw = [&] {
    if (count < 3) return;
    D3D9Dev_DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, UINT(w * h), UINT(count - 2), indices, D3DFMT_INDEX16,
                                   vertices, sizeof(VERTEX2D));
    ++g_GraphicsScreen.DrawCallCount;
  };
  for (int r = 0; r + 1 < h; ++r) {
    // Room is needed for the two joining indices plus 2 * w for the row pair; otherwise the strip
    // so far is drawn and a new one started.
    if (count > 0 && count + 2 * (w + 1) >= 1001) {
      draw();
      count = 0;
    }
    // Width 499 needs 1000 and passes, 500 needs 1002 and draws nothing at all, as the test
    // already fails at the first row.
    if (2 * w + 2 >= 1001) return;  // a row pair that can never fit
    if (count > 0) {
      // Repeating the last index and the next row's first one joins the rows through triangles
      // without area. Two extra indices, an even number, keep the strip's alternating winding in
      // step.
      indices[count] = indices[count - 1];
      indices[count + 1] = std::uint16_t((r + 1) * w);
      count += 2;
    }
    for (int c = 0; c < w; ++c) {
      indices[count++] = std::uint16_t((r + 1) * w + c);
      indices[count++] = std::uint16_t(r * w + c);
    }
  }
  draw();
}

int Graphics_D3D9_RenderImageQuadBlend(const int p[4][2], GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blend,
                                       int trans) {
  if (!GD3D9.Device || !image) return -1;
  // An upright rectangle goes to the stretched draw, which also clips it; one without width or
  // height is refused there.
  if (p[0][0] == p[2][0] && p[1][0] == p[3][0] && p[0][1] == p[1][1] && p[2][1] == p[3][1]) {
    return Graphics_D3D9_RenderImageScaled(p[0][0], p[0][1], p[3][0], p[3][1], float(p[0][0]), float(p[0][1]),
                                           float(p[3][0]), float(p[3][1]), image, blend, trans, 1);
  }
  Graphics_D3D9_FlushVertex(0);
  const unsigned flags = Graphics_D3D9_ImageFlags(image) | unsigned(trans) | D3D9_PREPARE_WHOLE_PIXELS;
  if (!BeginImage(image, blend, flags)) return -1;
  const float W = image->WidthF, H = image->HeightF;
  float q[4][2];
  for (int i = 0; i < 4; ++i) {
    q[i][0] = float(p[i][0]);
    q[i][1] = float(p[i][1]);
  }
  for (int t = 0; t < image->DrawEntryCount; ++t) {
    SelectTile(image, blend, t);
    const GRAPH_TEXTURE_DRAW_ENTRY& tile = Tile(image, t);
    CORNER c[4];
    for (int i = 0; i < 4; ++i) {
      const float px = tile.Corners[i][0], py = tile.Corners[i][1];
      c[i] = {0, 0, tile.Corners[i][2], tile.Corners[i][3], px, py};
      for (int k = 0; k < 2; ++k) {
        // Flagged corners are measured from corner 0 along the top and left sides, the others from
        // corner 3 along the bottom and right sides, as the two triangles of the quad need. Both
        // agree on the diagonal: px = W, py = 0 gives corner 1 less half a pixel either way.
        const float value = tile.CornerFlags[i]
                                ? (q[0][k] - 0.5f) + px * (q[1][k] - q[0][k]) / W + py * (q[2][k] - q[0][k]) / H
                                : (q[3][k] - 0.5f) + (px - W) * (q[3][k] - q[2][k]) / W +
                                      (py - H) * (q[3][k] - q[1][k]) / H;
        (k == 0 ? c[i].x : c[i].y) = value;
      }
    }
    const float cross = (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[1].y - c[0].y) * (c[2].x - c[0].x);
    static constexpr int kTurned[6] = {0, 2, 1, 3, 1, 2};
    // The sign of the first triangle alone selects the order here, and zero counts as turned.
    PutQuad(c, true, cross > 0 ? nullptr : kTurned);
  }
  return 0;
}

int Graphics_D3D9_RenderImageVertices(const GRAPH_QUAD_LIST* list, GRAPH_HANDLE_RECORD* image,
                                      GRAPH_HANDLE_RECORD* blend) {
  // Limited to images of one tile, since the list's texture coordinates refer to a single texture.
  if (!GD3D9.Device || !list || !image || image->DrawEntryCount != 1) return -1;
  // Of the list's flags only the transparency bit is taken over; the rest come from the image.
  const unsigned flags = Graphics_D3D9_ImageFlags(image) | (list->PrepFlags & D3D9_PREPARE_TRANS);
  if (!BeginImage(image, blend, flags)) return -1;
  // The blend graph lies over the image's first tile, measured from the
  // blend tile's top-left as in the other draws.
  const GRAPH_TEXTURE_DRAW_ENTRY& tile = Tile(image, 0);
  for (int q = 0; q < list->QuadCount; ++q) {
    const GRAPH_QUAD_VERTEX* v = list->Vertices + 4 * q;
    CORNER c[4];
    // Positions are used as given, without a half-pixel shift. Each quad gets the same four image
    // positions, so the blend graph is laid afresh over every quad.
    for (int i = 0; i < 4; ++i) c[i] = {v[i].x, v[i].y, v[i].u, v[i].v, tile.Corners[i][0], tile.Corners[i][1]};
    PutQuad(c, true);
  }
  return 0;
}

}  // namespace ViRer

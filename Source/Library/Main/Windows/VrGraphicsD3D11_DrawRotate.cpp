// Rotated image draws: every tile corner turned and scaled about the
// graph's centre, with the whole-pixel rules of integer positions.
#include <cmath>

#include "Source/Library/Main/Windows/VrGraphicsD3D11_DrawTiles.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMath.h"

namespace ViRer {

namespace {

// How a corner of the graph lands on the screen.
struct RotationFrame {
  float posX, posY;        // where the centre lands
  float centreX, centreY;  // the centre in the graph
  float scaleX, scaleY;    // signed by the turn flags
  float sine, cosine;
  bool rotate;
  bool symmetric;  // a single tile may be mirrored through the position
};

// Which half-pixel corrections follow the rotation.
enum class Correction { None, SingleTile, PerTile };
struct CorrectionRule {
  Correction kind;
  bool x, y;       // which axes may move
  bool wholeTest;  // per tile: only when TL lies on a whole number
};

D3D11_TILE_POINT Place(const RotationFrame& f, D3D11_TILE_POINT p) {
  const float dx = (p.x - f.centreX) * f.scaleX, dy = (p.y - f.centreY) * f.scaleY;
  if (f.rotate) {
    p.x = dx * f.cosine - dy * f.sine + f.posX;
    p.y = dx * f.sine + dy * f.cosine + f.posY;
  } else {
    p.x = dx + f.posX;
    p.y = dy + f.posY;
  }
  return p;
}

bool Near(float a, float b) { return a == b || std::fabs(a - b) < 0.01f; }

bool OnWholeNumber(float v) {
  const float off = std::fabs(v - std::trunc(v));
  return off < 0.001f || off > 0.999f;
}

// Moves the four corners by -0.5 on an axis where TL lines up with BL or TR.
void Correct(const CorrectionRule& rule, D3D11_TILE_POINT c[4]) {
  const bool lineX = Near(c[0].x, c[2].x) || Near(c[0].x, c[1].x);
  const bool lineY = Near(c[0].y, c[1].y) || Near(c[0].y, c[2].y);
  const bool moveX = rule.x && lineX && (!rule.wholeTest || OnWholeNumber(c[0].x));
  const bool moveY = rule.y && lineY && (!rule.wholeTest || OnWholeNumber(c[0].y));
  for (int i = 0; i < 4; ++i) {
    if (moveX) c[i].x -= 0.5f;
    if (moveY) c[i].y -= 0.5f;
  }
}

int DrawRotatedTiles(const D3D11_TILE_DRAW& draw, const RotationFrame& f, const CorrectionRule& rule) {
  const bool mirror = f.symmetric && draw.Image->DrawEntryCount == 1;
  for (int t = 0; t < draw.Image->DrawEntryCount; ++t) {
    if (!Graphics_D3D11_BindImageTile(draw, t)) return 0;
    D3D11_TILE_POINT c[4];
    Graphics_D3D11_TileCorners(draw.Image->DrawEntries[t], c);
    if (mirror) {
      // BR and BL lie opposite TL and TR through the position.
      const D3D11_TILE_POINT tl = Place(f, c[0]), tr = Place(f, c[1]);
      c[2].x = 2.0f * f.posX - tr.x, c[2].y = 2.0f * f.posY - tr.y;
      c[3].x = 2.0f * f.posX - tl.x, c[3].y = 2.0f * f.posY - tl.y;
      c[0].x = tl.x, c[0].y = tl.y, c[1].x = tr.x, c[1].y = tr.y;
    } else {
      for (D3D11_TILE_POINT& p : c) p = Place(f, p);
    }
    if (f.rotate && rule.kind != Correction::None) Correct(rule, c);
    Graphics_D3D11_AddTileVertices(draw, t, c);
  }
  return 0;
}

// Within 4 degrees of a quarter turn (0 to 360 degrees), or outside one
// turn altogether.
bool NearQuarterTurn(double angle) {
  static constexpr double kBands[5][2] = {{-0.06981317007977318, 0.06981317007977318},
                                          {1.5009831567151235, 1.6406094968746698},
                                          {3.07177948351002, 3.2114058236695664},
                                          {4.642575810304916, 4.782202150464463},
                                          {6.213372137099813, 6.3529984772593595}};
  if (angle < kBands[0][0] || angle > kBands[4][1]) return true;
  for (const auto& band : kBands)
    if (angle > band[0] && angle < band[1]) return true;
  return false;
}

// Position, centre and corrections of a draw on whole pixels.
void WholePixelFrame(int x, int y, float xf, float yf, double scale, double angle, const GRAPH_HANDLE_RECORD* image,
                     int integerCoords, RotationFrame* f, CorrectionRule* rule) {
  const int w = image->Width, h = image->Height;
  const bool wOdd = w % 2 != 0, hOdd = h % 2 != 0;
  const bool fractional = std::fabs(xf - float(x)) >= 1e-5f || std::fabs(yf - float(y)) >= 1e-5f;
  f->centreX = float(w) * 0.5f;
  f->centreY = float(h) * 0.5f;
  f->posX = float(x);
  f->posY = float(y);
  f->symmetric = false;
  if (fractional) {
    // The float position, pushed half a pixel so its rounding is decided.
    f->posX = xf + 0.5f;
    f->posY = yf + 0.5f;
  } else if (scale != 1.0) {
    f->symmetric = true;
  } else if (wOdd && hOdd) {
    f->posX -= 0.5f;
    f->posY -= 0.5f;
    f->symmetric = true;
  } else if (!wOdd && !hOdd) {
    f->centreX = float(w / 2);
    f->centreY = float(h / 2);
  } else {
    if (wOdd) f->centreX -= 0.5f;
    if (hOdd) f->centreY -= 0.5f;
  }
  const bool snap = integerCoords == 1 && !fractional && angle != 0.0 && (wOdd || hOdd) && NearQuarterTurn(angle);
  *rule = {Correction::None, false, false, false};
  if (f->symmetric && image->DrawEntryCount == 1) {
    if (snap) *rule = {Correction::SingleTile, wOdd, hOdd, false};
  } else if (fractional) {
    *rule = {Correction::PerTile, true, true, true};
  } else if (snap) {
    *rule = {Correction::PerTile, wOdd, hOdd, true};
  }
}

}  // namespace

int Graphics_D3D11_RenderImageRotated(int x, int y, float xf, float yf, double scale, double angle,
                                      GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans, int turnX,
                                      int turnY, int integerCoords) {
  if (!GD3D11.Device) return -1;
  if (scale == 0.0 || !Graphics_D3D11_ImageDrawable(image)) return -1;
  RotationFrame f{};
  f.rotate = angle != 0.0;
  f.sine = 0.0f;
  f.cosine = 1.0f;
  if (f.rotate) SinCosF(float(angle), &f.sine, &f.cosine);
  CorrectionRule rule{Correction::None, false, false, false};
  if (integerCoords == 1 || g_DrawState.SamplingMode == 0) {
    WholePixelFrame(x, y, xf, yf, scale, angle, image, integerCoords, &f, &rule);
  } else {
    f.posX = xf;
    f.posY = yf;
    f.centreX = image->WidthF * 0.5f;
    f.centreY = image->HeightF * 0.5f;
    f.symmetric = true;
  }
  f.scaleX = float(turnX == 1 ? -scale : scale);
  f.scaleY = float(turnY == 1 ? -scale : scale);
  return DrawRotatedTiles({image, blendImage, Graphics_D3D11_ImageFlags(image, trans)}, f, rule);
}

// Only the float position counts.
int Graphics_D3D11_RenderImageRotatedFast(int, int, float x, float y, float scale, float angle,
                                          GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                          int turnX, int turnY, int) {
  if (!GD3D11.Device) return -1;
  if (scale == 0.0f || !Graphics_D3D11_ImageDrawable(image)) return -1;
  RotationFrame f{};
  LookupSinCos(angle, &f.sine, &f.cosine);
  f.rotate = true;
  f.posX = x;
  f.posY = y;
  f.centreX = image->WidthF * 0.5f;
  f.centreY = image->HeightF * 0.5f;
  f.scaleX = turnX == 1 ? -scale : scale;
  f.scaleY = turnY == 1 ? -scale : scale;
  f.symmetric = true;
  return DrawRotatedTiles({image, blendImage, Graphics_D3D11_ImageFlags(image, trans)}, f,
                          {Correction::None, false, false, false});
}

}  // namespace ViRer

// Drawing the pictures: the current values of the transition and the
// effects, the placement by anchor, zoom, angle or corners, the map scroll,
// the draw state, and the draw call of each kind of picture.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/data/GameSettings.h"
#include "engine/map/MapStateServices.h"
#include "engine/presentation/MaskScreen.h"
#include "engine/base/LibraryCalls.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/ScreenStateRecord.h"

namespace {

// Picture angles are whole tenths of a degree: 900 times this factor is a quarter turn.
constexpr double kRadiansPerTenth = 3.1415926535 / 1800;
// Front-end blend modes of the picture blend codes 0..12; codes past the
// table draw as alpha.
constexpr int kBlendModes[13] = {1, 2, 3, 11, 10, 0, 0, 0, 0, 0, 0, 0, 0};

// Code 3 gives mode 11; a negative code gives 1, like one past the table.
int BlendModeOf(int32_t code) { return code >= 0 && code < 13 ? kBlendModes[code] : 1; }

// The share of the box that lies left of and above the anchor point. A box 200 wide with fx 0.5 at
// x 300 begins at 300 - 0.5 * 200 = 200.
struct AnchorFactors {
  double fx, fy;
};
// Anchor 0 and unknown values mean the top left corner.
AnchorFactors AnchorFactorsOf(int anchor) {
  switch (anchor) {
    case 1: return {0.5, 0.5};
    case 2: return {0, 1};
    case 3: return {1, 0};
    case 4: return {1, 1};
    case 5: return {0.5, 0};
    case 6: return {0.5, 1};
    default: return {0, 0};
  }
}

// Unpacks red, green and blue for i of 0, 1 and 2. 0x646464 gives 100 three times, the neutral
// value of the effect colours.
int32_t Channel(int32_t color, int i) { return i == 0 ? color / 65536 : i == 1 ? (color % 65536) / 256 : color % 256; }

// The frame count runs down: left equal to total gives the start, left 0 gives the target. Target
// 100, start 0 with 3 of 10 frames left gives 100 - 100 * 3 / 10 = 70. The product is taken in 64
// bits against overflow, and a total of 0 divides by 1.
int32_t Interpolate(int32_t target, int32_t start, int32_t left, int32_t total) {
  return static_cast<int32_t>(target + (int64_t{start} - target) * left / std::max(total, 1));
}

// The current values of one drawing: both ends of each pair with the
// effects added, and the effect terms that apply after placement.
struct DrawValues {
  // r is the frames left and T the total of the main move. T must stay at least 1 because Lerp
  // divides by it.
  int32_t r = 0, T = 1;
  int32_t angleT = 0, angleS = 0;
  double zoomXT = 100, zoomXS = 100, zoomYT = 100, zoomYS = 100;
  int32_t opacityT = 0, opacityS = 0;
  int64_t xT = 0, xS = 0, yT = 0, yS = 0;
  int64_t cornerXT[4] = {}, cornerXS[4] = {}, cornerYT[4] = {}, cornerYS[4] = {};
  int32_t e[3] = {0, 0, 0};
  // Shift and shake are kept apart from the position because ApplyFocus adds them last, unscaled
  // by the focus zoom.
  double dX = 0, dY = 0;
  int32_t focusX = 0, focusY = 0, focusZoom = 100;

  // Integer arguments pick this overload, which cuts to whole units, while the double one keeps
  // fractions. From 0 to 10 with 1 of 3 frames left, this gives 7 and the other about 6.67.
  int64_t Lerp(int64_t t, int64_t s) const { return t + (s - t) * r / T; }
  double Lerp(double t, double s) const { return t + (s - t) * r / T; }
  double Theta() const { return Lerp(int64_t{angleT}, int64_t{angleS}) * kRadiansPerTenth; }
};

// The colour terms of the effects; 2.55 per step is taken as 255 / 100 so
// that full strength is exact (a flash of 200 adds 510).
void AddColorEffects(const Picture& p, DrawValues& v) {
  // Effect channels run around 100 as neutral. The terms are summed per channel into e, which
  // DrawPicture adds to the picture's own colour offset; negative sums darken, positive ones
  // brighten.
  for (int i = 0; i < 3; ++i) {
    int32_t& e = v.e[i];
    if (p.flashFramesLeft > 0)
      e += static_cast<int32_t>(int64_t{510} * (Channel(p.flashColor, i) - 100) * p.flashFramesLeft /
                                (int64_t{100} * std::max(p.flashFramesTotal, 1)));
    // The swell rises and falls once: with a total of 20, k is 0 at 20 frames left, 1 at 10 and
    // 0.5 at 5. A total below 2 gives a half of 0 and is skipped, as it would divide by zero.
    const int32_t half = p.swellFramesTotal / 2;
    if (p.swellFramesLeft > 0 && half > 0) {
      const double k = static_cast<double>(half - std::abs(p.swellFramesLeft - half)) / half;
      e = static_cast<int32_t>(255.0 * (Channel(p.swellColor, i) - 100) * k / 100 + e);
    }
    // Unlike flash and swell, a finished tint stays: with no frames left the target itself
    // applies.
    const int32_t tint = p.tintFramesLeft < 1 ? Channel(p.tintTarget, i)
                                              : Interpolate(Channel(p.tintTarget, i), Channel(p.tintStart, i),
                                                            p.tintFramesLeft, p.tintFramesTotal);
    // A tint of 100 adds nothing, 0 adds -510 and 200 adds 510.
    e += (tint - 100) * 510 / 100;
    const int32_t period = p.blinkPeriod;
    if (period > 0 && (p.blinkMode == 0 || p.blinkMode == 1)) {
      // Both modes start at full strength at phase 0 and reach 0 when the phase equals the period.
      // Mode 0 then climbs back, reaching full strength at twice the period. For a period of 10,
      // phase 5 and a channel of 200, k is 0.5 and 255 is added.
      const double k = p.blinkMode == 0 ? std::abs(p.blinkPhase - period) / static_cast<double>(period)
                                        : (period - p.blinkPhase) / static_cast<double>(period);
      e = static_cast<int32_t>(510.0 * (Channel(p.blinkColor, i) - 100) * k / 100 + e);
    }
  }
}

// One swing goes out for h frames and back for h frames, and the side flips with the parity of the
// swings left. With h 4 and amplitude 8, phases 2, 4 and 6 give 4, 8 and 4, and phase 8 gives 0;
// an even count of swings negates them.
int32_t ShakeOffset(const Picture& p, int32_t amplitude) {
  const int32_t sign = p.shakeSwingsLeft % 2 == 1 ? 1 : -1;
  const int32_t h = std::max(p.shakeHalfPeriod, 1), phase = p.shakePhase;
  const int64_t offset = phase < h ? int64_t{phase} * amplitude / h : amplitude - int64_t{phase - h} * amplitude / h;
  return static_cast<int32_t>(offset * sign);
}

// The order matters: the extra zoom multiplies first, the breath then adds plain percent points,
// and the pivot comes last because it needs the final angle and zoom.
void AddPlacementEffects(const Picture& p, DrawValues& v) {
  v.dX = Interpolate(p.shiftXTarget, p.shiftXStart, p.shiftFramesLeft, p.shiftFramesTotal);
  v.dY = Interpolate(p.shiftYTarget, p.shiftYStart, p.shiftFramesLeft, p.shiftFramesTotal);
  if (p.shakeSwingsLeft > 0) {
    v.dX += ShakeOffset(p, p.shakeAmplitudeX);
    v.dY += ShakeOffset(p, p.shakeAmplitudeY);
  }
  // With both ends at 100 the defaults stay, and ApplyFocus then adds just the shift and shake.
  if (p.focusZoomTarget != 100 || p.focusZoomStart != 100) {
    v.focusX = Interpolate(p.focusXTarget, p.focusXStart, p.focusFramesLeft, p.focusFramesTotal);
    v.focusY = Interpolate(p.focusYTarget, p.focusYStart, p.focusFramesLeft, p.focusFramesTotal);
    v.focusZoom = Interpolate(p.focusZoomTarget, p.focusZoomStart, p.focusFramesLeft, p.focusFramesTotal);
  }
  if (p.extraZoomActive) {
    const double zx = Interpolate(p.extraZoomXTarget, p.extraZoomXStart, p.extraZoomFramesLeft, p.extraZoomFramesTotal);
    const double zy = Interpolate(p.extraZoomYTarget, p.extraZoomYStart, p.extraZoomFramesLeft, p.extraZoomFramesTotal);
    // Both ends take the same factor, so the transition between them goes on undisturbed: a zoom
    // of 150 with an extra zoom of 200 becomes 300.
    v.zoomXT *= zx / 100;
    v.zoomXS *= zx / 100;
    v.zoomYT *= zy / 100;
    v.zoomYS *= zy / 100;
  }
  const int32_t h = p.breathHalfPeriod;
  if (h != 0 && p.breathPhase >= 0) {
    // k climbs from 0 at phase 0 to h at phase h and is back at 0 at phase 2h. With h 30, phase 15
    // and a breath zoom of 20, 10 points are added. A negative phase means no breath.
    const int64_t k = h - std::llabs(int64_t{p.breathPhase} - h);
    v.zoomXT += static_cast<double>(p.breathZoomX * k / h);
    v.zoomXS += static_cast<double>(p.breathZoomX * k / h);
    v.zoomYT += static_cast<double>(p.breathZoomY * k / h);
    v.zoomYS += static_cast<double>(p.breathZoomY * k / h);
  }
  if (p.extraAngleActive) {
    // The one flag covers both terms: the extra opacity counts only while extraAngleActive is set.
    const int32_t angle =
        Interpolate(p.extraAngleTarget, p.extraAngleStart, p.extraAngleFramesLeft, p.extraAngleFramesTotal);
    const int32_t opacity =
        Interpolate(p.extraOpacityTarget, p.extraOpacityStart, p.extraOpacityFramesLeft, p.extraOpacityFramesTotal);
    v.angleT += angle;
    v.angleS += angle;
    v.opacityT += opacity;
    v.opacityS += opacity;
  }
  if (p.pivotActive) {
    // The pivot is an offset in the picture's own unzoomed pixels, so it is zoomed and turned with
    // the picture before it moves it. At angle 0 and zoom 50, a pivot of 40, 0 moves the picture
    // 20 to the right.
    const double theta = v.Theta();
    const double zx = v.Lerp(v.zoomXT, v.zoomXS), zy = v.Lerp(v.zoomYT, v.zoomYS);
    const double px = Interpolate(p.pivotXTarget, p.pivotXStart, p.pivotFramesLeft, p.pivotFramesTotal);
    const double py = Interpolate(p.pivotYTarget, p.pivotYStart, p.pivotFramesLeft, p.pivotFramesTotal);
    const int64_t dx = static_cast<int64_t>((std::cos(theta) * px * zx - std::sin(theta) * py * zy) / 100);
    const int64_t dy = static_cast<int64_t>((std::cos(theta) * py * zy + std::sin(theta) * px * zx) / 100);
    // Both ends and the corners get the same offset, so whichever placement Place chooses carries
    // the pivot.
    v.xT += dx, v.xS += dx, v.yT += dy, v.yS += dy;
    for (int k = 0; k < 4; ++k) {
      v.cornerXT[k] += dx, v.cornerXS[k] += dx;
      v.cornerYT[k] += dy, v.cornerYS[k] += dy;
    }
  }
}

// Collects the values of this frame. It also writes to the picture: the move total is raised to at
// least 1, and a picture fading out has its start pose overwritten.
DrawValues CurrentValues(Picture& p) {
  if (p.moveFramesTotal < 1) p.moveFramesTotal = 1;
  // With start equal to target the position, zoom, angle and corners stand still during a
  // fade-out, leaving the frame count to drive the opacity in DrawPicture.
  if (p.fadingOut) {
    std::copy(std::begin(p.targetCornerX), std::end(p.targetCornerX), p.startCornerX);
    std::copy(std::begin(p.targetCornerY), std::end(p.targetCornerY), p.startCornerY);
    p.startX = p.targetX;
    p.startY = p.targetY;
    p.startZoomX = p.targetZoomX;
    p.startZoomY = p.targetZoomY;
    p.startAngle = p.targetAngle;
  }
  DrawValues v;
  v.T = p.moveFramesTotal;
  v.r = std::max(p.moveFramesLeft, 0);
  v.angleT = p.targetAngle, v.angleS = p.startAngle;
  v.zoomXT = p.targetZoomX, v.zoomXS = p.startZoomX, v.zoomYT = p.targetZoomY, v.zoomYS = p.startZoomY;
  v.opacityT = p.targetOpacity, v.opacityS = p.startOpacity;
  // Positions are cut to whole pixels before the transition, so the movement is worked out in
  // integers.
  v.xT = static_cast<int64_t>(p.targetX), v.xS = static_cast<int64_t>(p.startX);
  v.yT = static_cast<int64_t>(p.targetY), v.yS = static_cast<int64_t>(p.startY);
  for (int k = 0; k < 4; ++k) {
    v.cornerXT[k] = static_cast<int64_t>(p.targetCornerX[k]), v.cornerXS[k] = static_cast<int64_t>(p.startCornerX[k]);
    v.cornerYT[k] = static_cast<int64_t>(p.targetCornerY[k]), v.cornerYS[k] = static_cast<int64_t>(p.startCornerY[k]);
  }
  // The placement effects change the zoom, angle, opacity and positions loaded above, so they have
  // to run after those assignments.
  AddColorEffects(p, v);
  AddPlacementEffects(p, v);
  return v;
}

// How the picture is drawn, chosen once in Place. An Image is an unturned rectangle, Rotated a
// centre with an angle, Corners a free quad; String and Window have drawing paths of their own in
// DrawOnce.
enum class Shape { Image, Rotated, Corners, String, Window };

// Where the picture stands on the screen, in game pixels.
struct Placement {
  // Steps after Place change all coordinate sets together, whatever the shape, so the set that
  // gets drawn is right without a case for each.
  Shape shape = Shape::Image;
  int64_t left = 0, top = 0, right = 0, bottom = 0;  // the unrotated rectangle
  double cx = 0, cy = 0;                             // rotated: the point it turns about
  double cornerX[4] = {}, cornerY[4] = {};
  double textX = 0, textY = 0;  // string: the text's draw position

  // The rectangle moves by whole pixels, with any fraction of the step cut, while the points keep
  // theirs.
  void Move(double dx, double dy) {
    left += static_cast<int64_t>(dx), right += static_cast<int64_t>(dx);
    top += static_cast<int64_t>(dy), bottom += static_cast<int64_t>(dy);
    cx += dx, cy += dy;
    for (int k = 0; k < 4; ++k) cornerX[k] += dx, cornerY[k] += dy;
    textX += dx, textY += dy;
  }
  // The one point that decides whether the picture wraps on a looping map: the turning point, the
  // mean of the corners, the text position or the left edge.
  double ReferenceX() const {
    switch (shape) {
      case Shape::Rotated: return cx;
      case Shape::Corners: return (cornerX[0] + cornerX[1] + cornerX[2] + cornerX[3]) / 4;
      case Shape::String: return textX;
      default: return static_cast<double>(left);
    }
  }
  double ReferenceY() const {
    switch (shape) {
      case Shape::Rotated: return cy;
      case Shape::Corners: return (cornerY[0] + cornerY[1] + cornerY[2] + cornerY[3]) / 4;
      case Shape::String: return textY;
      default: return static_cast<double>(top);
    }
  }
};

// The axis-aligned rectangle of a w x h box (start end sw x sh) by anchor.
void PlaceBox(const Picture& p, const DrawValues& v, double w, double h, double sw, double sh, Placement& at) {
  // Each end is placed with its own anchor, size and zoom, and the results are then blended, so a
  // change of anchor or image size glides instead of jumping. A box 200 wide at zoom 50, centred
  // on x 300, gets left 300 - 50 = 250 and right 350.
  const AnchorFactors t = AnchorFactorsOf(p.targetAnchor), s = AnchorFactorsOf(p.startAnchor);
  at.left = static_cast<int64_t>(v.Lerp(v.xT - t.fx * w * v.zoomXT / 100, v.xS - s.fx * sw * v.zoomXS / 100));
  at.top = static_cast<int64_t>(v.Lerp(v.yT - t.fy * h * v.zoomYT / 100, v.yS - s.fy * sh * v.zoomYS / 100));
  const float zx = static_cast<float>(v.Lerp(v.zoomXT, v.zoomXS)), zy = static_cast<float>(v.Lerp(v.zoomYT, v.zoomYS));
  // The far edges are measured from the already cut near edges, using the target size and the
  // current zoom, in single precision.
  at.right = static_cast<int64_t>(at.left + static_cast<float>(w) * zx / 100.0f);
  at.bottom = static_cast<int64_t>(at.top + static_cast<float>(h) * zy / 100.0f);
}

// Chooses the shape and fills its coordinates, still without map scroll and focus zoom. The tests
// run in priority order: window, string, corners, rotation, plain image.
Placement Place(const Picture& p, const DrawValues& v) {
  Placement at;
  const double w = p.width, h = p.height;
  if (p.isWindow) {
    at.shape = Shape::Window;
    // The extent of a window comes from the division fields; its width and height are the size of
    // one skin cell, as DrawWindowSkin uses them.
    PlaceBox(p, v, p.divisionsX, p.divisionsY, p.divisionsX, p.divisionsY, at);
    // A skin needs its edges in ascending order to lay out the cells. Shapes keep theirs, so a
    // line with a negative extent still runs along the other diagonal.
    if (p.shapeKind < 0) {
      if (at.left > at.right) std::swap(at.left, at.right);
      if (at.top > at.bottom) std::swap(at.top, at.bottom);
    }
    return at;
  }
  // The box is computed for the turned and cornered kinds too, because DrawPicture records it as
  // the drawn rectangle.
  PlaceBox(p, v, w, h, p.startWidth, p.startHeight, at);
  const double theta = v.Theta();
  if (p.isString) {
    at.shape = Shape::String;
    const double bw = static_cast<double>(at.right - at.left), bh = static_cast<double>(at.bottom - at.top);
    const double cx = at.left + bw / 2, cy = at.top + bh / 2;
    // The text is drawn from its top left corner, so that corner is turned about the centre of the
    // box. A 100 x 20 box at 0, 0 turned a quarter has its centre at 50, 10 and its text corner at
    // 60, -40. At angle 0 the result is the box's own left and top.
    at.textX = cx - (bw / 2 * std::cos(theta) - bh / 2 * std::sin(theta));
    at.textY = cy - (bw / 2 * std::sin(theta) + bh / 2 * std::cos(theta));
    return at;
  }
  if (p.useCorners) {
    at.shape = Shape::Corners;
    int64_t x[4], y[4];
    for (int k = 0; k < 4; ++k)
      x[k] = v.Lerp(v.cornerXT[k], v.cornerXS[k]), y[k] = v.Lerp(v.cornerYT[k], v.cornerYS[k]);
    // Zoom and angle work about the mean of the four corners. Corner x values 0, 100, 100, 0 at
    // zoom 200 spread around 50 to -50 and 150.
    const int64_t cx = (x[0] + x[1] + x[2] + x[3]) / 4, cy = (y[0] + y[1] + y[2] + y[3]) / 4;
    const double zx = v.Lerp(v.zoomXT, v.zoomXS) / 100, zy = v.Lerp(v.zoomYT, v.zoomYS) / 100;
    for (int k = 0; k < 4; ++k) {
      const double dx = static_cast<double>(x[k] - cx), dy = static_cast<double>(y[k] - cy);
      const double rx = std::cos(theta) * dx - std::sin(theta) * dy, ry = std::sin(theta) * dx + std::cos(theta) * dy;
      at.cornerX[k] = std::trunc(rx * zx + cx);
      at.cornerY[k] = std::trunc(ry * zy + cy);
    }
    return at;
  }
  // Whole turns need no rotation, but only when both ends agree. A move from 0 to 3600 stays
  // Rotated, because the angles in between are not upright.
  if (v.angleT == v.angleS && v.angleT % 3600 == 0) return at;
  at.shape = Shape::Rotated;
  // For these two anchors the point stored is half the target width right of the anchor and on the
  // top edge. DrawImageCell takes half the width off and adds half the height in its branch for
  // EditorVersion 230 and later, so the two places must change together.
  if (p.targetAnchor == 5 || p.targetAnchor == 6) {
    at.cx = static_cast<double>(v.Lerp(v.xT, v.xS)) + w * v.zoomXT / 200;
    at.cy = static_cast<double>(v.Lerp(v.yT, v.yS)) - (p.targetAnchor == 6 ? h * v.zoomYT / 100 : 0);
    return at;
  }
  const AnchorFactors t = AnchorFactorsOf(p.targetAnchor), s = AnchorFactorsOf(p.startAnchor);
  // Other anchors turn about the centre of the box: a top left anchor at x 300 with width 200
  // gives 400, a centre anchor stays at 300.
  at.cx = v.Lerp(v.xT + (0.5 - t.fx) * w * v.zoomXT / 100, v.xS + (0.5 - s.fx) * p.startWidth * v.zoomXS / 100);
  at.cy = v.Lerp(v.yT + (0.5 - t.fy) * h * v.zoomYT / 100, v.yS + (0.5 - s.fy) * p.startHeight * v.zoomYS / 100);
  return at;
}

// The map scroll and the wrap of a looping map.
void FollowScroll(Picture& p, Placement& at) {
  // The offsets are cleared before the test, so a picture that is no longer scroll linked does not
  // keep an old wrap.
  p.loopOffsetX = p.loopOffsetY = 0;
  if (!p.scrollLinked) return;
  // The scroll is counted in quarter pixels: a ScrollX of 40 moves the picture 10 to the left.
  at.Move(-(CurrentMap.ScrollX / 4), -(CurrentMap.ScrollY / 4));
  const int scale = std::max(DisplayScale, 1);
  const auto wrap = [&](bool loops, int64_t mapSize, int64_t screen, bool horizontal, int32_t& offset) {
    if (!loops || mapSize <= 0) return;
    const int64_t half = (screen - mapSize) / 2;
    // A map narrower than the screen is taken as centred, so its start lies left of 0. With a map
    // of 200 on a screen of 320, half is 60 and lo is -60: a reference of -70 becomes 130, and one
    // of 330 also becomes 130.
    const double lo = half >= 0 ? -static_cast<double>(half) : 0;
    // First a placement left of the map's start moves right, then one past
    // the screen's far edge moves left.
    const auto shift = [&](double move) {
      horizontal ? at.Move(move, 0) : at.Move(0, move);
      offset += static_cast<int32_t>(move);
    };
    // The second test reads the reference again after the first shift. On a map of 640 and a
    // screen of 320, -400 becomes 240 and stays, while -10 becomes 630 and is sent back to -10, so
    // a picture just past the left edge is not thrown across.
    if ((horizontal ? at.ReferenceX() : at.ReferenceY()) < lo) shift(static_cast<double>(mapSize));
    if ((horizontal ? at.ReferenceX() : at.ReferenceY()) > screen) shift(-static_cast<double>(mapSize));
  };
  // Map and screen are both in game pixels here, hence the screen size divided by the display
  // scale.
  wrap(CurrentMap.LoopX, int64_t{CurrentMap.GetWidth()} * ChipSize, ScreenWidth / scale, true, p.loopOffsetX);
  wrap(CurrentMap.LoopY, int64_t{CurrentMap.GetHeight()} * ChipSize, ScreenHeight / scale, false, p.loopOffsetY);
}

// Zooms about the focus point on the screen, so it has to follow the scroll. With focus 160 and
// zoom 200, x 200 moves to 200 + 40 = 240 and x 160 stays. Images and quads grow because their
// edges spread; turned images and strings move by one point, and their size gets the zoom at the
// draw call.
void ApplyFocus(const DrawValues& v, Placement& at) {
  const auto fx = [&](double x) { return x + static_cast<int64_t>((x - v.focusX) * (v.focusZoom - 100) / 100) + v.dX; };
  const auto fy = [&](double y) { return y + static_cast<int64_t>((y - v.focusY) * (v.focusZoom - 100) / 100) + v.dY; };
  at.left = static_cast<int64_t>(fx(static_cast<double>(at.left)));
  at.right = static_cast<int64_t>(fx(static_cast<double>(at.right)));
  at.top = static_cast<int64_t>(fy(static_cast<double>(at.top)));
  at.bottom = static_cast<int64_t>(fy(static_cast<double>(at.bottom)));
  at.cx = fx(at.cx), at.cy = fy(at.cy);
  at.textX = fx(at.textX), at.textY = fy(at.textY);
  for (int k = 0; k < 4; ++k) at.cornerX[k] = fx(at.cornerX[k]), at.cornerY[k] = fy(at.cornerY[k]);
}

// A negative zoom can swap the edges, so the smaller and larger of each pair are compared. An edge
// lying exactly on the border still counts as on screen, and the upper side has 10 pixels of
// slack.
bool OffScreen(const Placement& at) {
  const int scale = std::max(DisplayScale, 1);
  return std::min(at.left, at.right) > ScreenWidth / scale || std::min(at.top, at.bottom) > ScreenHeight / scale ||
         std::max(at.left, at.right) < 0 || std::max(at.top, at.bottom) < -10;
}

void DrawImageCell(const Picture& p, const DrawValues& v, const Placement& at, int cell) {
  const int s = std::max(DisplayScale, 1);
  // Placement stays in game pixels up to this point; the display scale comes in with the draw
  // call.
  const auto f = [s](double value) { return static_cast<float>(value * s); };
  const double zoomScale = v.focusZoom / 100.0;
  switch (at.shape) {
    case Shape::Image:
      LibraryCalls.DrawGraphStretched(static_cast<int>(at.left * s), static_cast<int>(at.top * s),
                                      static_cast<int>(at.right * s), static_cast<int>(at.bottom * s), cell, 1);
      break;
    case Shape::Corners:
      // Corner 3 is passed before corner 2, so the stored numbering differs from the point order
      // of the call.
      LibraryCalls.DrawGraphToQuadF(f(at.cornerX[0]), f(at.cornerY[0]), f(at.cornerX[1]), f(at.cornerY[1]),
                                    f(at.cornerX[3]), f(at.cornerY[3]), f(at.cornerX[2]), f(at.cornerY[2]), cell, 1);
      break;
    case Shape::Rotated:
      if (CurrentGameSettings.EditorVersion < 230) {
        // Before EditorVersion 230 a turned picture has a single scale: the horizontal zoom, or
        // the vertical one when the horizontal is exactly 100. Zooms 100 and 50 give 50; 150 and
        // 50 give 150. The choice is made for each end before blending.
        const auto end = [&](double zx, double zy) { return v.focusZoom * (zx == 100 ? zy : zx) / 100; };
        const double scale = v.Lerp(end(v.zoomXT, v.zoomYT), end(v.zoomXS, v.zoomYS)) * 0.01 * s;
        LibraryCalls.DrawGraphRotatedF(f(at.cx), f(at.cy), scale, v.Theta(), cell, 1, 0, 0);
      } else {
        const double sx = v.Lerp(v.zoomXT, v.zoomXS) * 0.01 * s * zoomScale;
        const double sy = v.Lerp(v.zoomYT, v.zoomYS) * 0.01 * s * zoomScale;
        const bool top = p.targetAnchor == 5 || p.targetAnchor == 6;
        // Turns the stored point of anchors 5 and 6 into the image centre, in screen pixels. With
        // width 200, anchor x 300 and scale 1, Place stored 400 and this offset of -100 returns to
        // 300.
        const double ox = top ? static_cast<int>(-p.width * sx * 0.5) : 0;
        const double oy = top ? static_cast<int>(p.height * sy * 0.5) : 0;
        LibraryCalls.DrawGraphRotatedFastAroundPoint(
            static_cast<float>(at.cx * s + ox), static_cast<float>(at.cy * s + oy), p.width / 2.0f, p.height / 2.0f,
            static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(v.Theta()), cell, 1, 0, 0);
      }
      break;
    default: break;
  }
}

// The remainder is never negative: -3 by 8 gives 5, where the plain operator gives -3. A divisor
// of 0 or less gives 0 instead of dividing.
int32_t Modulo(int64_t a, int64_t b) { return b <= 0 ? 0 : static_cast<int32_t>(((a % b) + b) % b); }

// A window skin's nine cells over the rectangle, edges stretched or tiled.
void DrawWindowSkin(const Picture& p, const Placement& at, double theta) {
  // The cells are numbered row by row, 0 to 8, and all nine are indexed below, so a skin with
  // fewer draws nothing.
  if (p.divisionHandles.size() < 9) return;
  const int s = std::max(DisplayScale, 1);
  const int64_t L = at.left, T = at.top, R = at.right, B = at.bottom, w = p.width, h = p.height;
  const auto cell = [&](int i) { return p.divisionHandles[static_cast<size_t>(i)]; };
  const auto stretched = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2, int i) {
    LibraryCalls.DrawGraphStretchedF(static_cast<float>(x1 * s), static_cast<float>(y1 * s), static_cast<float>(x2 * s),
                                     static_cast<float>(y2 * s), cell(i), 1);
  };
  // The corners keep the size of a cell whatever the window measures; the edges and the middle
  // take up the rest.
  stretched(L, T, L + w, T + h, 0);
  stretched(R - w, T, R, T + h, 2);
  stretched(L, B - h, L + w, B, 6);
  stretched(R - w, B - h, R, B, 8);
  if (!p.tileWindowEdges) {
    stretched(L + w, T, R - w, T + h, 1);
    stretched(L + w, B - h, R - w, B, 7);
    stretched(L, T + h, L + w, B - h, 3);
    stretched(R - w, T + h, R, B - h, 5);
    stretched(L + w, T + h, R - w, B - h, 4);
    return;
  }
  // A skin under 3 pixels has cells of 0: its tiles start at offset 0.
  const int32_t offsetY = Modulo(B - h - T, 2 * h) / 2, offsetX = Modulo(R - w - L, 2 * w) / 2;
  const auto tiled = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t ox, int32_t oy, double angle, int i) {
    LibraryCalls.DrawGraphPartRotated(static_cast<int>(x1 * s), static_cast<int>(y1 * s), static_cast<int>(x2 * s),
                                      static_cast<int>(y2 * s), ox, oy, s, angle, cell(i), 1);
  };
  // Edges get a tile offset just along the direction they run, the middle in both, and the
  // picture's angle turns the middle alone. With L 0, R 100 and w 16, offsetX is (84 mod 32) / 2 =
  // 10.
  tiled(L + w, T, R - w, T + h, offsetX, 0, 0, 1);
  tiled(L + w, B - h, R - w, B, offsetX, 0, 0, 7);
  tiled(L, T + h, L + w, B - h, 0, offsetY, 0, 3);
  tiled(R - w, T + h, R, B - h, 0, offsetY, 0, 5);
  tiled(L + w, T + h, R - w, B - h, offsetX, offsetY, theta, 4);
}

// Strips of a gradient, one game pixel each, only those on the screen.
void DrawGradient(const Picture& p, const Placement& at) {
  const int s = std::max(DisplayScale, 1);
  // Six decimal digits hold the two colours, the first three for the start and the last three for
  // the end. A digit is worth 29 and 9 is capped from 261 to 255, so 900009 runs from pure red to
  // pure blue. A negative value counts as 0, black to black.
  const int32_t digits = std::max(p.shapeParam, 0);
  int32_t a[3], b[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = std::clamp((digits / static_cast<int32_t>(std::pow(10, 5 - i))) % 10 * 29, 0, 255);
    b[i] = std::clamp((digits / static_cast<int32_t>(std::pow(10, 2 - i))) % 10 * 29, 0, 255);
  }
  const bool horizontal = p.shapeKind == 4;
  const int64_t from = (horizontal ? at.left : at.top) * s, to = (horizontal ? at.right : at.bottom) * s;
  const int64_t n = std::llabs(to - from) / s;
  const int64_t screen = horizontal ? ScreenWidth : ScreenHeight;
  // Strip numbers are limited to the visible part plus one spare strip, so a huge gradient costs
  // no more than a screenful. From -100 at scale 1 on a screen of 320, strips 99 to 420 are drawn
  // if there are that many.
  const int64_t firstOnScreen = std::clamp<int64_t>(-from / s - 1, 0, n);
  const int64_t lastOnScreen = std::clamp<int64_t>((screen - from) / s + 1, 0, n);
  const auto rect = [&](int64_t p1, int64_t p2, const int32_t* c) {
    const unsigned color = LibraryCalls.MakeScreenColor(c[0], c[1], c[2]);
    if (horizontal)
      LibraryCalls.DrawRectangle(static_cast<int>(p1), static_cast<int>(at.top * s), static_cast<int>(p2),
                                 static_cast<int>(at.bottom * s), color, 1);
    else
      LibraryCalls.DrawRectangle(static_cast<int>(at.left * s), static_cast<int>(p1), static_cast<int>(at.right * s),
                                 static_cast<int>(p2), color, 1);
  };
  for (int64_t i = firstOnScreen; i < lastOnScreen; ++i) {
    int32_t c[3];
    // Division by n is sound because with n 0 both limits are 0 and the loop does not run.
    for (int k = 0; k < 3; ++k) c[k] = static_cast<int32_t>(a[k] - i * (a[k] - b[k]) / n);
    rect(from + i * s, from + i * s + s, c);
  }
  rect(from + n * s, to, b);
}

void DrawShape(const Picture& p, const Placement& at) {
  const int s = std::max(DisplayScale, 1);
  const int L = static_cast<int>(at.left * s), T = static_cast<int>(at.top * s);
  const int R = static_cast<int>(at.right * s), B = static_cast<int>(at.bottom * s);
  // Shapes are drawn in white or as a gradient; the picture's own colour is not read here, since
  // DrawPicture sets it as draw brightness beforehand.
  const unsigned white = LibraryCalls.MakeScreenColor(255, 255, 255);
  switch (p.shapeKind) {
    case 0: LibraryCalls.DrawRectangle(L, T, R, B, white, p.shapeFilled); break;
    case 1: LibraryCalls.DrawLineSegment(L, T, R, B, white, p.shapeFilled); break;
    case 2:
      // Absolute half sizes let a shape with swapped edges work: edges 300 and 100 give centre 200
      // and radius 100.
      LibraryCalls.DrawEllipse((L + R) / 2, (T + B) / 2, std::abs(R - L) / 2, std::abs(B - T) / 2, white, p.shapeFilled,
                               1);
      break;
    case 3:
      // The value gives the side the tip points to: 1 down, 2 left, 3 right, 4 up. Others draw
      // nothing.
      switch (p.shapeParam) {
        case 1: LibraryCalls.DrawTriangle2D(L, T, R, T, (L + R) / 2, B, white, p.shapeFilled); break;
        case 2: LibraryCalls.DrawTriangle2D(R, T, R, B, L, (T + B) / 2, white, p.shapeFilled); break;
        case 3: LibraryCalls.DrawTriangle2D(L, T, L, B, R, (T + B) / 2, white, p.shapeFilled); break;
        case 4: LibraryCalls.DrawTriangle2D(L, B, R, B, (L + R) / 2, T, white, p.shapeFilled); break;
        default: break;
      }
      break;
    case 4:
    case 5: DrawGradient(p, at); break;
    default: break;
  }
}

// Draws the picture with the blend and brightness already set; DrawPicture calls it twice when
// colour has to be added. The cell matters to images alone.
void DrawOnce(Picture& p, const DrawValues& v, const Placement& at, int cell) {
  if (at.shape == Shape::String) {
    const int s = std::max(DisplayScale, 1);
    const double zoomScale = v.focusZoom / 100.0;
    // A string fading out uses its bare target zoom and angle, without the extra zoom, breath and
    // extra angle; the focus zoom still applies.
    const double sx = (p.fadingOut ? p.targetZoomX : v.Lerp(v.zoomXT, v.zoomXS)) * 0.01 * zoomScale;
    const double sy = (p.fadingOut ? p.targetZoomY : v.Lerp(v.zoomYT, v.zoomYS)) * 0.01 * zoomScale;
    const double theta = p.fadingOut ? p.targetAngle * kRadiansPerTenth : v.Theta();
    RenderPictureString(p, static_cast<float>(at.textX * s), static_cast<float>(at.textY * s), sx, sy, theta);
    return;
  }
  if (at.shape == Shape::Window) {
    if (p.shapeKind < 0)
      DrawWindowSkin(p, at, v.Theta());
    else
      DrawShape(p, at);
    return;
  }
  if (!p.cutEnabled) return DrawImageCell(p, v, at, cell);
  // The cut piece is a handle made for this one draw and released right after it. Without the
  // release, handles would pile up with each frame.
  const int cut = LibraryCalls.CreateSubGraphFromGraph(p.cutX, p.cutY, p.cutWidth, p.cutHeight, cell);
  DrawImageCell(p, v, at, cut);
  if (cut != -1) LibraryCalls.ReleaseGraphHandle(cut);
}

}  // namespace

// The bands cover the whole number range without overlap, so a picture belongs to exactly one:
// 99999 is in band 0, 100000 in band 1.
bool PictureInBand(int32_t number, int band) {
  switch (band) {
    case 0: return number >= 0 && number <= 99999;
    case 1: return number >= 100000;
    case -1: return number >= -99999 && number <= -1;
    case -2: return number <= -100000;
    default: return false;
  }
}

// With draw false the picture is still evaluated: wrap offsets, the drawn rectangle and the
// settled fade-out pose are stored, and nothing is sent to the screen. The steps build on each
// other: values, placement, scroll, then focus.
void DrawPicture(Picture& p, bool draw) {
  if (p.erased || p.vacant) return;
  DrawValues v = CurrentValues(p);
  Placement at = Place(p, v);
  FollowScroll(p, at);
  ApplyFocus(v, at);
  // Recorded in game pixels before the tests below, so pictures that end up undrawn have current
  // bounds too. For a turned picture this is the unturned box.
  p.drawnLeft = static_cast<double>(at.left), p.drawnRight = static_cast<double>(at.right);
  p.drawnTop = static_cast<double>(at.top), p.drawnBottom = static_cast<double>(at.bottom);
  if (at.shape == Shape::Corners)
    for (int k = 0; k < 4; ++k) p.drawnCornerX[k] = at.cornerX[k], p.drawnCornerY[k] = at.cornerY[k];
  const bool image = !p.isString && !p.isWindow;
  int32_t pattern = p.targetPattern;
  const int32_t cells = static_cast<int32_t>(std::min<size_t>(p.divisionHandles.size(), INT32_MAX));
  // A running pattern animation replaces the chosen pattern. Patterns count from 1, so the cell
  // index further down is one less.
  if (image && p.animInterval > 0) pattern = std::min(p.animPattern, cells);
  // A pattern beyond the cells (left by a failed show or move) draws nothing.
  if (image && (pattern < 1 || pattern > cells)) return;
  const double o = v.Lerp(static_cast<double>(v.opacityT), static_cast<double>(v.opacityS));
  if (o <= 0) return;
  // Other shapes are not tested, since a turned picture or a quad can reach the screen while its
  // box lies outside.
  if (at.shape == Shape::Image && OffScreen(at)) return;
  if (!draw) return;

  if (MaskScreen.layerCreated == 1) {
    // Masking is left as set for the next picture; DrawPictureLayer turns it off at the end. Other
    // mask modes keep the current state.
    if (p.maskMode == 1) LibraryCalls.SetMaskLayerActive(1);
    if (p.maskMode == 0 || p.maskMode == -1) LibraryCalls.SetMaskLayerActive(0);
  }
  if (p.nearestSampling == 1) LibraryCalls.SetDrawSamplingMode(0);
  // A fade-out scales the target opacity by the frames left: 200 with 5 of 10 frames left gives
  // 100.
  const int opacity = p.fadingOut ? static_cast<int>(int64_t{v.opacityT} * v.r / v.T) : static_cast<int>(o);
  LibraryCalls.SetDrawBlending(BlendModeOf(p.targetBlendMode), opacity);
  int32_t tone[3] = {255, 255, 255};
  // The screen tone reaches negative picture numbers from EditorVersion 306 on, and here it can
  // only darken: a tone of -55 gives 200, a positive tone leaves 255.
  if (p.number < 0 && CurrentGameSettings.EditorVersion >= 306)
    for (int i = 0; i < 3; ++i)
      if (ScreenState.Tone[i] < 1) tone[i] = 255 + ScreenState.Tone[i];
  const int32_t colorT[3] = {p.targetRed, p.targetGreen, p.targetBlue};
  const int32_t colorS[3] = {p.startRed, p.startGreen, p.startBlue};
  int32_t bright[3], added[3];
  bool additive = false;
  // Brightness cannot exceed 255, so the colour is split in two. An offset of -100 draws once at
  // 155; an offset of 100 draws at 255 and then adds a second pass at 100. The flag looks at both
  // ends of the move, not the current value, so the second pass can run with nothing to add.
  for (int i = 0; i < 3; ++i) {
    const int32_t current = Interpolate(colorT[i], colorS[i], v.r, v.T);
    bright[i] = std::min(255 + current + v.e[i], 255) * tone[i] / 255;
    added[i] = std::max(current + v.e[i], 0);
    additive = additive || colorT[i] + v.e[i] > 0 || colorS[i] + v.e[i] > 0;
  }
  LibraryCalls.SetDrawBrightnessRGB(bright[0], bright[1], bright[2]);
  const int cell = image ? p.divisionHandles[static_cast<size_t>(pattern - 1)] : 0;
  DrawOnce(p, v, at, cell);
  if (additive) {
    LibraryCalls.SetDrawBrightnessRGB(added[0], added[1], added[2]);
    // The second pass uses mode 2 whatever the picture's own blend mode is.
    LibraryCalls.SetDrawBlending(2, opacity);
    DrawOnce(p, v, at, cell);
  }
  // Blend, brightness and sampling are state of the drawing library and would carry over to
  // whatever is drawn next.
  LibraryCalls.SetDrawBlending(0, 255);
  LibraryCalls.SetDrawBrightnessRGB(255, 255, 255);
  if (p.nearestSampling == 1) LibraryCalls.SetDrawSamplingMode(CurrentGameSettings.SettingBytes[18]);
}

// Draws in list order. CopyPictureToRange keeps the list ascending by number, so higher numbers
// land on top.
void DrawPictureLayer(int band) {
  for (size_t i = 0; i < GamePictures.pictures.size(); ++i)
    if (PictureInBand(GamePictures.pictures[i].number, band)) DrawPicture(GamePictures.pictures[i], true);
  if (MaskScreen.layerCreated == 1) LibraryCalls.SetMaskLayerActive(0);
}

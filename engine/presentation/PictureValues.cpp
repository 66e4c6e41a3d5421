// The values events read from a picture: what it shows in the middle of its
// transition, whether the mouse is over it, and its movie's time.
#include <algorithm>
#include <cmath>

#include "engine/data/GameSettings.h"
#include "engine/map/MapStateServices.h"
#include "engine/base/LibraryCalls.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "engine/presentation/TextRenderer.h"

namespace {

// 1 once the typing has reached the end of the laid-out text.
int32_t TextRevealed(const TextRenderer& t) {
  const double reached = std::trunc(t.Progress) + t.CodeBytes - FrameDivisor * t.Speed / 30 + 1;
  return reached >= static_cast<double>(t.LayoutText.size()) ? 1 : 0;
}

// Lies 0.05 below two pi, so an angle sum that rounding leaves slightly short still counts as a
// full turn. Points very close outside an edge can pass as well.
constexpr double kFullTurn = 6.233185307;

struct Point {
  double x, y;
};

// The sum of the angles the polygon's edges span seen from (mx, my): a full
// turn inside.  The lengths are taken exactly; cut to whole pixels they make
// points well inside a thin polygon miss it.
double AngleSum(const Point* points, int count, double mx, double my) {
  // From the centre of a square each edge spans a quarter turn, which adds up to two pi; from
  // outside a convex polygon the sum stays smaller.
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    const Point& p = points[i];
    const Point& q = points[(i + 1) % count];
    const double ux = p.x - mx, uy = p.y - my, vx = q.x - mx, vy = q.y - my;
    const double lengths = std::hypot(ux, uy) * std::hypot(vx, vy);
    // A point lying on a corner has a zero length and adds no angle for that edge. The clamp keeps
    // rounding from pushing the cosine out of the range acos accepts.
    const double c = lengths == 0 ? 1.0 : std::clamp((ux * vx + uy * vy) / lengths, -1.0, 1.0);
    sum += std::acos(c);
  }
  return sum;
}

// Gives the start when L equals T and the target when L is 0; T must not be 0. The integer form
// cuts the change toward zero: 0 to 255 with 5 of 20 frames left is 255 - 63 = 192.
int32_t Lerp(int32_t target, int32_t start, int32_t L, int32_t T) {
  return static_cast<int32_t>(target + (int64_t{start} - target) * L / T);
}
double Lerp(double target, double start, int32_t L, int32_t T) { return target + (start - target) * L / T; }

int32_t MouseOver(Picture& p, int32_t L, int32_t T) {
  if (p.erased) return 0;
  // The tests below read the drawn edges and corners, so this call has to come before them.
  DrawPicture(p, false);
  const double mx = InputState.MouseX, my = InputState.MouseY;
  const int32_t extra =
      p.extraAngleTarget - static_cast<int32_t>((int64_t{p.extraAngleTarget} - p.extraAngleStart) *
                                                p.extraAngleFramesLeft / std::max(p.extraAngleFramesTotal, 1));
  // Angles are in tenths of a degree: 900 becomes a quarter turn in radians. The extra angle runs
  // on its own frame counters and is added on top.
  const double a = (Lerp(p.targetAngle, p.startAngle, L, T) + extra) * 3.1415926535 / 1800;
  // The exact outline is tested only for these versions and for pictures with free corners or a
  // rotation; everything else falls through to the upright box at the end.
  if (CurrentGameSettings.EditorVersion >= 230 && !p.isWindow && (p.useCorners || a != 0)) {
    if (p.useCorners) {
      // Corners 0 to 3 are top-left, top-right, bottom-right, bottom-left.
      const Point c[4] = {{p.drawnCornerX[0], p.drawnCornerY[0]},
                          {p.drawnCornerX[1], p.drawnCornerY[1]},
                          {p.drawnCornerX[3], p.drawnCornerY[3]},
                          {p.drawnCornerX[2], p.drawnCornerY[2]}};
      // The first two triangles split the shape along one diagonal, the last two along the other.
      // A hit in any one is enough, so a dented or folded shape is covered by both splits
      // together.
      const int triangles[4][3] = {{0, 2, 3}, {0, 1, 2}, {1, 2, 3}, {3, 0, 1}};
      for (const auto& t : triangles) {
        const Point triangle[3] = {c[t[0]], c[t[1]], c[t[2]]};
        if (AngleSum(triangle, 3, mx, my) > kFullTurn) return 1;
      }
      return 0;
    }
    // The drawn edges are turned about the middle of the box, cut to whole pixels. Around (50,
    // 50), a quarter turn takes (60, 50) to (50, 60).
    const double cx = std::trunc((p.drawnLeft + p.drawnRight) * 0.5),
                 cy = std::trunc((p.drawnTop + p.drawnBottom) * 0.5);
    const auto turn = [&](double x, double y) {
      return Point{cx + (x - cx) * std::cos(a) - (y - cy) * std::sin(a),
                   cy + (x - cx) * std::sin(a) + (y - cy) * std::cos(a)};
    };
    const Point quad[4] = {turn(p.drawnLeft, p.drawnTop), turn(p.drawnRight, p.drawnTop),
                           turn(p.drawnRight, p.drawnBottom), turn(p.drawnLeft, p.drawnBottom)};
    return AngleSum(quad, 4, mx, my) > kFullTurn ? 1 : 0;
  }
  double left, right, top, bottom;
  if (p.useCorners) {
    left = std::trunc(*std::min_element(p.drawnCornerX, p.drawnCornerX + 4));
    right = std::trunc(*std::max_element(p.drawnCornerX, p.drawnCornerX + 4));
    top = std::trunc(*std::min_element(p.drawnCornerY, p.drawnCornerY + 4));
    bottom = std::trunc(*std::max_element(p.drawnCornerY, p.drawnCornerY + 4));
  } else {
    // The edges are sorted because left may lie beyond right, or top beyond bottom; unsorted, the
    // test would then never match.
    left = std::min(p.drawnLeft, p.drawnRight), right = std::max(p.drawnLeft, p.drawnRight);
    top = std::min(p.drawnTop, p.drawnBottom), bottom = std::max(p.drawnTop, p.drawnBottom);
  }
  return mx >= left && mx <= right && my >= top && my <= bottom ? 1 : 0;
}

int32_t MovieLength(const Picture& p) {
  // A frame time of 0 or a negative result is raised to 1. The product is formed in 64 bits and
  // then divided: 300 frames of 33333 give 9999.
  const int64_t frameTime = std::max<int64_t>(LibraryCalls.GetGraphMovieFrameTime(p.graphHandle), 1);
  return static_cast<int32_t>(int64_t{LibraryCalls.GetGraphMovieTotalFrames(p.graphHandle)} * frameTime / 1000);
}

}  // namespace

int32_t GetPictureValue(Picture& p, int32_t property) {
  // The counter rests at -1 after a transition and the total may be 0, so both are clamped here
  // for all the interpolations below.
  const int32_t L = std::max(p.moveFramesLeft, 0), T = std::max(p.moveFramesTotal, 1);
  // Linked pictures store their position with the scroll included; subtracting it gives events the
  // coordinates without it.
  const int32_t sx = p.scrollLinked ? CurrentMap.ScrollX / 4 : 0, sy = p.scrollLinked ? CurrentMap.ScrollY / 4 : 0;
  const auto corner = [&](const double* target, const double* start, int k) {
    return static_cast<int64_t>(Lerp(target[k], start[k], L, T));
  };
  const auto position = [&](double target, double start, const double* cornersT, const double* cornersS, int32_t loop,
                            int32_t scroll) -> int32_t {
    if (!p.useCorners) return static_cast<int32_t>(std::trunc(Lerp(target, start, L, T) - scroll + loop));
    int64_t sum = 0;
    // A picture with free corners has no single position, so the mean of its four corners stands
    // for it. The running sum is cut to a whole number after each corner.
    for (int k = 0; k < 4; ++k) sum = static_cast<int64_t>(Lerp(cornersT[k], cornersS[k], L, T) + sum);
    return static_cast<int32_t>(sum / 4 + loop - scroll);
  };
  switch (property) {
    case 0: return position(p.targetX, p.startX, p.targetCornerX, p.startCornerX, p.loopOffsetX, sx);
    case 1: return position(p.targetY, p.startY, p.targetCornerY, p.startCornerY, p.loopOffsetY, sy);
    // A window's size is its divisions scaled by the target zoom, 200 at 150 percent giving 300;
    // other pictures report their unscaled size.
    case 2: return p.isWindow ? static_cast<int32_t>(p.divisionsX * p.targetZoomX / 100) : p.width;
    case 3: return p.isWindow ? static_cast<int32_t>(p.divisionsY * p.targetZoomY / 100) : p.height;
    case 4: return p.targetPattern;
    case 5: return Lerp(p.targetOpacity, p.startOpacity, L, T);
    case 6: return Lerp(p.targetAngle, p.startAngle, L, T);
    case 7: {
      const double zoomX = Lerp(p.targetZoomX, p.startZoomX, L, T);
      // One number has to stand for both zooms: the horizontal one, unless it is exactly 100, in
      // which case the vertical one is returned.
      return static_cast<int32_t>(zoomX == 100 ? Lerp(p.targetZoomY, p.startZoomY, L, T) : zoomX);
    }
    case 8: return MouseOver(p, L, T);
    // A picture fading out still counts as shown until its frames run out.
    case 9: return !p.erased && (!p.fadingOut || p.moveFramesLeft > 0) ? 1 : 0;
    case 10: return p.isString ? TextRevealed(p.textRenderer) : -1;
    case 11: return static_cast<int32_t>(Lerp(p.targetZoomX, p.startZoomX, L, T));
    case 12: return static_cast<int32_t>(Lerp(p.targetZoomY, p.startZoomY, L, T));
    case 13:
    case 15:
    case 17:
    case 19:
      // Odd properties 13 to 19 map to corners 0 to 3, so 17 gives (17 - 13) / 2 = 2; the even
      // ones below do the same for y.
      return p.useCorners ? static_cast<int32_t>(corner(p.targetCornerX, p.startCornerX, (property - 13) / 2) - sx)
                          : -1;
    case 14:
    case 16:
    case 18:
    case 20:
      return p.useCorners ? static_cast<int32_t>(corner(p.targetCornerY, p.startCornerY, (property - 14) / 2) - sy)
                          : -1;
    case 21: {
      const int32_t at = LibraryCalls.TellGraphMovie(p.graphHandle);
      const int32_t length = MovieLength(p);
      // A movie that stopped at most 24 short of its end reports the full length, so an event
      // comparing this with property 22 sees it finish: 9980 of 9999 reads as 9999.
      return p.movieState == 0 && length > 0 && length - at <= 24 ? length : at;
    }
    case 22: return MovieLength(p);
    default: return -1;
  }
}

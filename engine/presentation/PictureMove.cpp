// Moving and erasing pictures: new targets over frames from what the picture
// shows now, the delayed form of each, and the end of an erase.
#include <algorithm>
#include <cmath>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/TextUtil.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"

namespace {

// Moves pictures already on show and takes them off again. A move first folds the interpolation
// still running into the start fields, then writes new targets, and restarts the frame counters
// last, so motion carries on from where the picture stands. A delay of 1 or more puts the command
// in the picture's queue and changes nothing else. An erase uses the same counters and ends either
// at once or in FinishPictureErase.
int32_t Current(int32_t target, int32_t start, int32_t left, int32_t total) {
  // The start weighs left/total, so 0 frames left gives exactly the target. Multiplying comes
  // before the truncating division: target 100, start 0 and 3 of 4 frames left give 100 - 300 / 4
  // = 25. A total of 0 divides by 1.
  const int64_t value = target + (int64_t{start} - target) * left / std::max(total, 1);
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

double Current(double target, double start, int32_t left, int32_t total) {
  return target + (start - target) * left / std::max(total, 1);
}

}  // namespace

// Must run before new targets are written, since it reads the old ones. With n at 0 or below the
// move is over and the targets become the starts. useCorners decides whether the position or the
// corners are folded, so a caller that needs the corners raises it first.
void TakePictureCurrentAsStart(Picture& p, int32_t n) {
  const int32_t T = p.moveFramesTotal;
  if (n > 0) {
    if (!p.useCorners) {
      // Positions drop to whole units while zoom keeps its fraction: target 10, start 3 and 1 of 3
      // frames left give 7.67, stored as 7.
      p.startX = std::trunc(Current(p.targetX, p.startX, n, T));
      p.startY = std::trunc(Current(p.targetY, p.startY, n, T));
    }
    p.startAngle = Current(p.targetAngle, p.startAngle, n, T);
    p.startOpacity = Current(p.targetOpacity, p.startOpacity, n, T);
    p.startRed = Current(p.targetRed, p.startRed, n, T);
    p.startGreen = Current(p.targetGreen, p.startGreen, n, T);
    p.startBlue = Current(p.targetBlue, p.startBlue, n, T);
    p.startZoomX = Current(p.targetZoomX, p.startZoomX, n, T);
    p.startZoomY = Current(p.targetZoomY, p.startZoomY, n, T);
    if (p.useCorners)
      for (int k = 0; k < 4; ++k) {
        p.startCornerX[k] = std::trunc(Current(p.targetCornerX[k], p.startCornerX[k], n, T));
        p.startCornerY[k] = std::trunc(Current(p.targetCornerY[k], p.startCornerY[k], n, T));
      }
  } else {
    p.startPattern = p.targetPattern;
    p.startOpacity = p.targetOpacity;
    p.startBlendMode = p.targetBlendMode;
    p.startZoomX = p.targetZoomX;
    p.startZoomY = p.targetZoomY;
    p.startAngle = p.targetAngle;
    p.startRed = p.targetRed;
    p.startGreen = p.targetGreen;
    p.startBlue = p.targetBlue;
    if (p.useCorners) {
      std::copy(std::begin(p.targetCornerX), std::end(p.targetCornerX), p.startCornerX);
      std::copy(std::begin(p.targetCornerY), std::end(p.targetCornerY), p.startCornerY);
    } else {
      p.startX = p.targetX;
      p.startY = p.targetY;
    }
  }
  p.startAnchor = p.targetAnchor;
}

namespace {

void PlaceMoveTarget(Picture& p, const PictureCommandValues& v) {
  if (!p.useCorners) {
    p.targetX = v.relative ? p.startX + v.x : v.x;
    p.targetY = v.relative ? p.startY + v.y : v.y;
    return;
  }
  double sumX = 0, sumY = 0;
  for (int k = 0; k < 4; ++k) {
    sumX += p.startCornerX[k];
    sumY += p.startCornerY[k];
  }
  // An absolute position addresses the mean of the corners, and one offset for the four keeps
  // their shape. Corners at X 0, 100, 0, 100 have mean 50, so x = 80 moves them by 30.
  const double dx = v.relative ? v.x : v.x - std::trunc(sumX * 0.25);
  const double dy = v.relative ? v.y : v.y - std::trunc(sumY * 0.25);
  for (int k = 0; k < 4; ++k) {
    p.targetCornerX[k] = p.startCornerX[k] + dx;
    p.targetCornerY[k] = p.startCornerY[k] + dy;
  }
}

void SetMoveTargets(Picture& p, const PictureCommandValues& v) {
  if (v.pattern != PICTURE_KEEP) p.targetPattern = v.pattern;
  if (v.opacity != PICTURE_KEEP) p.targetOpacity = v.opacity;
  const int32_t blend = v.flags & 15;
  if (blend != 15) p.targetBlendMode = blend;
  // One axis left at PICTURE_KEEP keeps both zooms, unlike a show, which tests the axes
  // separately.
  if (v.zoomX != PICTURE_KEEP && v.zoomY != PICTURE_KEEP) {
    p.targetZoomX = v.zoomX;
    p.targetZoomY = v.zoomY;
  }
  if (v.angle != PICTURE_KEEP) p.targetAngle = v.angle;
  // Bit 24 means the colour stays, so this return has to follow the other fields. Otherwise the
  // channels are bytes, red highest: 0x6464C8 is 100, 100, 200 and gives offsets 0, 0, 255.
  if (v.color & 0x1000000) return;
  p.targetRed = PictureColorOffset(v.color / 65536);
  p.targetGreen = PictureColorOffset((v.color % 65536) / 256);
  p.targetBlue = PictureColorOffset(v.color % 256);
}

}  // namespace

// (c - 100) x 2.55 taken exactly: 0 gives -255 and 200 gives 255 (a double
// 2.55 lands one short on every multiple of 20).
int32_t PictureColorOffset(int32_t channel) { return static_cast<int32_t>((int64_t{channel} - 100) * 255 / 100); }

void MovePicture(Picture& p, const PictureCommandValues& v) {
  if (v.delay >= 1) return QueuePictureCommand(p, 2, v);
  const int32_t n = std::max(p.moveFramesLeft - FrameDivisor, -1);
  p.moveFramesLeft = n;
  TakePictureCurrentAsStart(p, n);
  PlaceMoveTarget(p, v);
  SetMoveTargets(p, v);
  if (p.isString) MeasurePictureString(p);
  // With 4 cells pattern 4 passes and 5 is refused. A refusal returns before the frame counters
  // restart.
  const int64_t cells = static_cast<int64_t>(p.divisionHandles.size());
  if (!p.isString && !p.isWindow && cells > 0 && cells < p.targetPattern) {
    ReportPatternTooLarge(p, cells);
    return;
  }
  p.moveFramesLeft = p.moveFramesTotal = v.frames;
}

namespace {

// The unrotated rectangle the picture shows now, as its four corners: the
// targets and the starts both, so that a plain move still running does not
// make the corners jump from corners it never had.
void CornersFromRectangle(Picture& p) {
  // The stored count can be -1, which would overshoot: target 100, start 0 and a total of 10 would
  // give 110.
  const int32_t L = std::max(p.moveFramesLeft, 0), T = p.moveFramesTotal;
  const double zx = Current(p.targetZoomX, p.startZoomX, L, T), zy = Current(p.targetZoomY, p.startZoomY, L, T);
  // Fractions of the size from the top left to the anchor point, by anchor number. Anchor 4 is the
  // bottom right: a width of 200 at zoom 50 with X 300 puts the left edge at 200.
  const double fx[7] = {0, 0.5, 0, 1, 1, 0.5, 0.5}, fy[7] = {0, 0.5, 1, 0, 1, 0, 1};
  const int anchor = p.targetAnchor >= 0 && p.targetAnchor < 7 ? p.targetAnchor : 0;
  const double left = std::trunc(Current(p.targetX, p.startX, L, T) - fx[anchor] * p.width * zx / 100);
  const double top = std::trunc(Current(p.targetY, p.startY, L, T) - fy[anchor] * p.height * zy / 100);
  const double round = DisplayScale == 1 ? 0.5 : 0;
  const double right = std::trunc(left + p.width * zx / 100 + round);
  const double bottom = std::trunc(top + p.height * zy / 100 + round);
  p.targetCornerX[0] = p.targetCornerX[2] = p.drawnLeft = left;
  p.targetCornerX[1] = p.targetCornerX[3] = p.drawnRight = right;
  p.targetCornerY[0] = p.targetCornerY[1] = p.drawnTop = top;
  p.targetCornerY[2] = p.targetCornerY[3] = p.drawnBottom = bottom;
  std::copy(std::begin(p.targetCornerX), std::end(p.targetCornerX), p.startCornerX);
  std::copy(std::begin(p.targetCornerY), std::end(p.targetCornerY), p.startCornerY);
}

}  // namespace

void MovePictureCorners(Picture& p, const PictureCommandValues& v) {
  if (v.delay >= 1) return QueuePictureCommand(p, 6, v);
  if (p.isString || p.isWindow) {
    PictureCommandValues plain = v;
    plain.x = v.cornerX[0];
    plain.y = v.cornerY[0];
    return MovePicture(p, plain);
  }
  // Reads the frame count before the step below, so the corners match the rectangle as it stands
  // now.
  if (!p.useCorners) CornersFromRectangle(p);
  const int32_t n = p.moveFramesLeft - FrameDivisor;
  p.moveFramesLeft = std::max(n, -1);
  // The flag is raised just so that the fold takes the corners. It is put back because a refused
  // pattern must leave the picture in its former mode; the last line sets it for good.
  const bool corners = p.useCorners;
  p.useCorners = true;
  TakePictureCurrentAsStart(p, n);
  p.useCorners = corners;
  for (int k = 0; k < 4; ++k) {
    p.targetCornerX[k] = v.cornerX[k] + (v.relative ? p.startCornerX[k] : 0);
    p.targetCornerY[k] = v.cornerY[k] + (v.relative ? p.startCornerY[k] : 0);
  }
  SetMoveTargets(p, v);
  if (p.isString) MeasurePictureString(p);
  const int64_t cells = static_cast<int64_t>(p.divisionHandles.size());
  if (cells > 0 && cells < p.targetPattern) {
    ReportPatternTooLarge(p, cells);
    return;
  }
  p.moveFramesLeft = p.moveFramesTotal = v.frames;
  p.useCorners = true;
}

void ErasePicture(Picture& p, int32_t frames, int32_t delay, int32_t color) {
  if (delay >= 1) {
    p.queuedCommands.push_back({delay, 3, frames, color});
    p.queuedCommandTexts.push_back(QueuedPictureTexts(p, 2, ""));
    return;
  }
  if (p.fadingOut) return;
  p.moveFramesLeft = p.moveFramesTotal = frames;
  // With bit 24 set, start and target colours are now equal, so the colour holds still during the
  // fade.
  p.startRed = p.targetRed;
  p.startGreen = p.targetGreen;
  p.startBlue = p.targetBlue;
  if (!(color & 0x1000000)) {
    p.targetRed = PictureColorOffset(color / 65536);
    p.targetGreen = PictureColorOffset((color % 65536) / 256);
    p.targetBlue = PictureColorOffset(color % 256);
  }
  p.fadingOut = true;
  if (frames > 0) return;
  // An erase at once hands the name back like the end of a fade, so that
  // the cache entry is freed when no other picture shows it.
  if (!p.fileName.empty()) ReleasePictureImageName(p.fileName, p.number);
  ReleasePictureFilters(p);
  p.erased = true;
  // A handle of 0 makes the next show treat the picture as new and start it from opacity 0.
  p.graphHandle = 0;
  p.previousGraphHandle = 0;
}

void FinishPictureErase(Picture& p) {
  if (!p.fileName.empty()) ReleasePictureImageName(p.fileName, p.number);
  ReleasePictureFilters(p);
  p.erased = true;
  p.vacant = true;
  p.graphHandle = 0;
  p.previousGraphHandle = 0;
}

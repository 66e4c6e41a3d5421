// String pictures: the show of a text on one picture, its reveal frame by
// frame and its drawing through the picture's own text renderer.
#include <algorithm>
#include <cmath>

#include "engine/map/MapStateServices.h"
#include "engine/presentation/MessageWindow.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/ScreenStateRecord.h"

namespace {

int32_t SystemValue(int k) { return ScreenState.SystemValues.Values[k]; }

// The colour reached with r frames of T left, per channel in integers.
int32_t ChannelReached(int32_t target, int32_t start, int32_t r, int32_t total) {
  // Works in 64 bits so the product cannot overflow, and the division cuts toward zero: target
  // 100, start 0 with 5 of 20 frames left gives 100 + (-100 * 5 / 20) = 75. With no frames left
  // the target itself is returned, and a total of 0 is raised to 1 before dividing.
  return r > 0 ? static_cast<int32_t>(target + int64_t{start - target} * r / std::max(total, 1)) : target;
}

double PositionReached(double target, double start, int32_t r, int32_t total) {
  return r > 0 ? std::trunc(target + (start - target) * r / std::max(total, 1)) : target;
}

}  // namespace

void ShowStringOnPicture(Picture& p, const PictureCommandValues& v) {
  // A delayed show changes nothing but the queue: RunQueuedCommands calls this function again once
  // the delay has run out, with the values rebuilt from the entry.
  if (v.delay >= 1) return QueuePictureCommand(p, 1, v);
  p.erased = p.vacant = p.fadingOut = false;
  p.isString = true;
  p.isWindow = false;
  p.shapeKind = -1;
  p.shapeFilled = 1;
  ReleasePictureFilters(p);
  p.screenshotKind = -1;
  p.cutEnabled = 0;
  p.nearestSampling = SystemValue(123) != 0 ? 1 : 0;

  int64_t x = v.x, y = v.y;
  const int64_t sx = CurrentMap.ScrollX / 4, sy = CurrentMap.ScrollY / 4;
  if (v.flags & 0x100) {
    // A scroll-linked position is kept with a quarter of the map scroll added, so scroll 400 turns
    // x 50 into 150. A relative move on a picture that is already linked skips this, because the
    // position it builds on contains the scroll.
    if (!(v.relative && p.scrollLinked)) x += sx, y += sy;
    p.scrollLinked = true;
  } else if (p.scrollLinked) {
    p.scrollLinked = false;
    // Unlinking takes the scroll out again, but only for a relative position; an absolute one
    // never had it.
    if (v.relative) x -= sx, y -= sy;
  }

  TextRenderer& t = p.textRenderer;
  t.ShowAtOnce = 0;
  t.Text = v.source;
  t.PreviousText.clear();
  t.NearestSampling = p.nearestSampling;

  // The key has to reach the released names before it is cleared below, or the cache would not
  // learn which image this picture gave up.
  if (!p.loadedFileKey.empty()) PictureImageCache.releasedImageNames.insert(p.loadedFileKey);
  p.loadedFileKey.clear();
  p.fileName.clear();
  p.previousGraphHandle = p.graphHandle = 0;

  // Works out how far the interrupted transition has come, one frame step ahead and no lower than
  // -1. This must happen before the targets are overwritten, since relative placement and a kept
  // colour both build on the values reached.
  const int32_t r = std::max(p.moveFramesLeft - FrameDivisor, -1);
  const int32_t total = p.moveFramesTotal;
  p.moveFramesLeft = r;
  p.startX = PositionReached(p.targetX, p.startX, r, total);
  p.startY = PositionReached(p.targetY, p.startY, r, total);
  // With this bit set the colour target stays and only the start moves to the colour reached, so a
  // running tint carries on over the new frame count.
  const bool keepColour = (v.color & 0x1000000) != 0;
  if (keepColour) {
    p.startRed = ChannelReached(p.targetRed, p.startRed, r, total);
    p.startGreen = ChannelReached(p.targetGreen, p.startGreen, r, total);
    p.startBlue = ChannelReached(p.targetBlue, p.startBlue, r, total);
  }

  p.targetX = static_cast<double>(x) + (v.relative ? p.startX : 0.0);
  p.targetY = static_cast<double>(y) + (v.relative ? p.startY : 0.0);
  // The low four bits hold the blend mode; 15 leaves the target mode as it was.
  const int32_t blend = v.flags & 15;
  if (v.pattern != PICTURE_KEEP) p.targetPattern = v.pattern;
  if (v.opacity != PICTURE_KEEP) p.targetOpacity = v.opacity;
  if (blend != 15) p.targetBlendMode = blend;
  if (v.zoomX != PICTURE_KEEP) p.targetZoomX = v.zoomX;
  if (v.zoomY != PICTURE_KEEP) p.targetZoomY = v.zoomY;
  if (v.angle != PICTURE_KEEP) p.targetAngle = v.angle;
  p.targetAnchor = static_cast<int16_t>(v.anchor);
  if (!keepColour) {
    // The colour is packed with red highest: 0x806040 splits into 128, 96 and 64 before each part
    // goes through PictureColorOffset.
    p.targetRed = PictureColorOffset(v.color / 65536);
    p.targetGreen = PictureColorOffset((v.color % 65536) / 256);
    p.targetBlue = PictureColorOffset(v.color % 256);
  }

  // A string picture always starts afresh, fading in from where it is put.
  p.startX = static_cast<double>(x);
  p.startY = static_cast<double>(y);
  p.startPattern = v.pattern;
  p.startOpacity = 0;
  p.startBlendMode = blend;
  p.startZoomX = p.targetZoomX;
  p.startZoomY = p.targetZoomY;
  p.startAngle = p.targetAngle;
  p.startAnchor = static_cast<int16_t>(v.anchor);
  if (!keepColour) p.startRed = p.targetRed, p.startGreen = p.targetGreen, p.startBlue = p.targetBlue;

  p.moveFramesLeft = p.moveFramesTotal = v.frames;
  t.OriginX = static_cast<float>(p.startX);
  t.OriginY = static_cast<float>(p.startY);
  t.Speed = SystemValue(11);
  // Needs the new text in the renderer, so it comes after t.Text is set.
  MeasurePictureString(p);
  p.loopOffsetX = p.loopOffsetY = 0;
}

void MeasurePictureString(Picture& p) {
  int32_t w = 0, h = 0;
  MeasureText(p.textRenderer, &w, &h);
  p.width = p.startWidth = w;
  p.height = p.startHeight = h;
}

void RevealPictureString(Picture& p) {
  // Runs once per UpdatePicture call for string pictures, after the queued commands, so a string
  // shown by a due command begins typing in the same update.
  AdvanceTextTyping(p.textRenderer);
  // A key wait in the text holds the typing until the player skips it.
  if (p.textRenderer.KeyWait && TextSkipInput()) p.textRenderer.KeyWait = 0;
}

void RenderPictureString(Picture& p, float x, float y, double scaleX, double scaleY, double theta) {
  TextRenderer& t = p.textRenderer;
  t.OriginX = x, t.OriginY = y;
  // Text without a layout first gets a pass with the flag false, unrotated and at scale 1, before
  // the real pass with the picture's angle and scale. The origin is set ahead of both.
  if (t.LayoutText.empty()) RenderText(t, false, 0.0, 1.0, 1.0);
  RenderText(t, true, theta, scaleX, scaleY);
}

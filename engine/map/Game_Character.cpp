/*
 * Advances a map character frame by frame and turns its position into screen coordinates. TargetX
 * and TargetY express the cell and pixel offset in quarter pixels, Update and UpdateMove bring the
 * precise position toward them, and the screen methods take off the scroll, wrap on looping maps
 * and add the shake offset. Update jumps, moves or rests, then steps the effects, lets the
 * animation timer change the pattern, runs a forced route and last shifts the movement history.
 * The table of animation waits is shared by all characters.
 */
#include "engine/map/Game_Character.h"

#include <algorithm>
#include <cstdlib>

#include "engine/data/GameSettings.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/map/MapState.h"
#include "engine/map/MapUnits.h"
#include "engine/map/MoveRouteRun.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/EngineGlobals.h"

namespace {

// Frames of animation time per pattern, by animation speed.
int32_t AnimationWait[7] = {0, 6, 10, 16, 24, 60, 84};
bool AnimationWaitAdjusted = false;

// With five patterns a sheet animates twice as often (once per process).
void AdjustAnimationWait() {
  if (AnimationWaitAdjusted) return;
  // Set before the count is tested, so the first call decides for the whole process. Five patterns
  // give waits of 3, 5, 8, 12, 40 and 63.
  AnimationWaitAdjusted = true;
  if (PatternCount() != 5) return;
  for (int i = 1; i <= 4; ++i) AnimationWait[i] /= 2;
  AnimationWait[5] = 2 * 60 / 3;
  AnimationWait[6] = 3 * 84 / 4;
}

int32_t Divisor() { return std::max(FrameDivisor, 1); }

// (a / 4) rounded up, for either sign.
int64_t QuarterUp(int64_t a) { return a >= 0 ? (a + 3) / 4 : -((-a) / 4); }

// animStep is the place in the cycle, and pattern is derived from it. With setting byte 34 nonzero
// the patterns wrap around (from base 1, three run 2, 0, 1). Otherwise they swing to and fro:
// steps 0 to 3 give 1, 2, 1, 0 for three patterns from base 1, and steps 0 to 7 give 2, 3, 4, 3,
// 2, 1, 0, 1 for five from base 2.
void AdvancePattern(Game_Character& c) {
  const int n = PatternCount();
  if (CurrentGameSettings.SettingBytes[34] != 0 && n > 0) {
    c.animStep = static_cast<int16_t>((c.animStep + 1) % n);
    c.pattern = static_cast<int16_t>((c.animBasePattern + c.animStep) % n);
  } else if (n == 3) {
    c.animStep = static_cast<int16_t>((c.animStep + 1) % 4);
    c.pattern =
        static_cast<int16_t>(c.animStep < 2 ? c.animBasePattern + c.animStep : c.animBasePattern - c.animStep + 2);
  } else if (n == 5) {
    c.animStep = static_cast<int16_t>((c.animStep + 1) % 8);
    c.pattern = static_cast<int16_t>(c.animStep < 5 ? c.animBasePattern - std::abs(2 - c.animStep) + 2
                                                    : c.animBasePattern + std::abs(6 - c.animStep) - 2);
  }
}

void UpdateShakeEffect(Game_Character& c) {
  if (c.shakeCount <= 0) {
    c.drawOffsetX = c.drawOffsetY = 0;
    return;
  }
  // The phase falls from 2g to 0 while the offset rises to the full amplitude at g and returns:
  // amplitude 8 with g at 4 gives 0, 2, 4, 6, 8, 6, 4, 2. The parity of shakeCount picks the side.
  const int64_t g = std::max(c.shakeHalfPeriod, 1), m = c.shakePhase;
  int64_t ox, oy;
  if (m < g) {
    ox = c.shakeAmplitudeX * m / g;
    oy = c.shakeAmplitudeY * m / g;
  } else {
    const int64_t k = m - g;
    ox = c.shakeAmplitudeX - c.shakeAmplitudeX * k / g;
    oy = c.shakeAmplitudeY - k * c.shakeAmplitudeY / g;
  }
  const int sign = c.shakeCount % 2 == 1 ? 1 : -1;
  c.drawOffsetX = ClampToInt32(ox * sign);
  c.drawOffsetY = ClampToInt32(oy * sign);
  if (--c.shakePhase <= 0) {
    // An endless shake does not run out: 100000 goes to 100001 and back, so the parity still flips
    // and the side changes.
    if (c.shakeCount >= CHARACTER_ENDLESS_SHAKE && c.shakeCount % 2 == 0)
      ++c.shakeCount;
    else
      --c.shakeCount;
    c.shakePhase = ClampToInt32(2 * g);
  }
}

}  // namespace

int PatternCount() { return CurrentGameSettings.SettingBytes[7]; }

int32_t MoveSpeedOf(const Game_Character& c) {
  const int k = std::clamp<int>(c.moveSpeed, 0, 6);
  const bool party = c.isPlayer || c.isPartyMember;
  return CurrentGameSettings.Short(party ? 1 + 2 * k : 2 + 2 * k);
}

Game_Character::Game_Character() {
  pattern = PatternCount() == 5 ? 2 : 1;
  eightDirGraphic = CurrentGameSettings.SettingBytes[1] == 8 ? 1 : 0;
  SetGraphicName("");
  ApplyBasicSettings();
}

void Game_Character::ApplyBasicSettings() {
  const uint8_t* bytes = CurrentGameSettings.SettingBytes;
  tallCollision = bytes[9] == 1 ? 1 : 0;
  stepSize = bytes[8] == 1 ? 2 : 1;
  const int n = PatternCount();
  animBasePattern = standingPattern = static_cast<int16_t>(n == 3 ? 1 : n == 5 ? 2 : 0);
}

int32_t Game_Character::TargetX() const {
  // With 32-pixel tiles, cell 3 and offset 5 give (96 + 10) x 2 = 212 quarter pixels. The sum is
  // 64-bit and clamped only at the end.
  return ClampToInt32((int64_t{cellX} * ChipSize + int64_t{pixelOffsetX} * 2) * 2);
}
int32_t Game_Character::TargetY() const {
  return ClampToInt32((int64_t{cellY} * ChipSize + int64_t{pixelOffsetY} * 2) * 2);
}

bool Game_Character::UpdateMovingFlag() {
  moving = preciseX != TargetX() || preciseY != TargetY();
  return moving != 0;
}

void Game_Character::Update() {
  const int32_t t = Divisor();
  AdjustAnimationWait();
  if (jumpCounter > 0) {
    jumpCounter = std::max(jumpCounter - t, 0);
    // Covers 1 / (n + 1) of the distance left, so the last frame, with n at 0, lands exactly:
    // going from 0 to 90 with n at 2, 1 and 0 gives 30, 60, 90.
    const int64_t n = jumpCounter;
    preciseX = ClampToInt32((int64_t{preciseX} * n + TargetX()) / (n + 1));
    preciseY = ClampToInt32((int64_t{preciseY} * n + TargetY()) / (n + 1));
  } else if (UpdateMovingFlag() || pixelMoveActive != 0) {
    UpdateMove();
  } else {
    if (stepAnimation)
      animTimer += t * 0.75;
    else if (pattern != standingPattern)
      animTimer += t;
    stopCounter = ClampToInt32(int64_t{stopCounter} + t);
  }
  if (flashCounter > 0) --flashCounter;
  if (pulsePeriod > 0) {
    if (pulseMode == 0) pulsePhase = ClampToInt32((int64_t{pulsePhase} + 1) % (2 * int64_t{pulsePeriod}));
    if (pulseMode == 1) pulsePhase = ClampToInt32((int64_t{pulsePhase} + 1) % pulsePeriod);
  }
  UpdateShakeEffect(*this);
  if (opacityFadeCounter > 0) --opacityFadeCounter;
  if (animTimer > AnimationWait[std::clamp<int>(animSpeed, 0, 6)]) {
    // A single frame's worth of rest does not count as standing yet, so a walk that goes straight
    // on can keep its cycle instead of snapping to the standing pattern.
    if (!stepAnimation && stopCounter > t) {
      pattern = standingPattern;
      animStep = 0;
    } else {
      AdvancePattern(*this);
    }
    animTimer = 0.0;
  }
  if (routeWait > 0)
    routeWait -= t;
  else if (!isPlayer && routeActive)
    ExecuteForcedMoveRoute(*this);
  movingTwoBefore = movingBefore;
  movingBefore = moving;
  pixelDeltaXTwoBefore = pixelDeltaXBefore;
  pixelDeltaYTwoBefore = pixelDeltaYBefore;
  pixelDeltaXBefore = pixelDeltaX;
  pixelDeltaYBefore = pixelDeltaY;
}

void Game_Character::UpdateMove() {
  const int32_t t = Divisor();
  const int64_t v = int64_t{MoveSpeedOf(*this)} * t;
  const int64_t tx = TargetX(), ty = TargetY();
  const auto diagonal = [v](int percentValue) { return std::max<int64_t>(v * GetSystemValue(percentValue) / 100, 1); };
  constexpr int kHorizontalPercent = 129, kVerticalPercent = 130;
  // The axes move in turn on updated values: once a downward move reaches ty, the sideways move
  // below already goes at full speed in the same frame. The min and max stop each axis at its
  // target.
  if (ty > preciseY)
    preciseY = ClampToInt32(std::min<int64_t>(preciseY + (tx == preciseX ? v : diagonal(kVerticalPercent)), ty));
  if (tx < preciseX)
    preciseX = ClampToInt32(std::max<int64_t>(preciseX - (ty == preciseY ? v : diagonal(kHorizontalPercent)), tx));
  if (tx > preciseX)
    preciseX = ClampToInt32(std::min<int64_t>(preciseX + (ty == preciseY ? v : diagonal(kHorizontalPercent)), tx));
  if (ty < preciseY)
    preciseY = ClampToInt32(std::max<int64_t>(preciseY - (tx == preciseX ? v : diagonal(kVerticalPercent)), ty));
  if (int64_t{cellX} * ChipSize * 2 < int64_t{preciseX} - int64_t{pixelOffsetX} * 4 && ty == preciseY) pathSlide = 0;
  if (tx == preciseX && ty == preciseY) stopCounter = ClampToInt32(int64_t{stopCounter} + t);
  if (walkAnimation)
    animTimer += t;
  else if (stepAnimation)
    animTimer += t * 0.75;
}

int32_t Game_Character::ScreenX(bool wrap) const {
  const int64_t tile = ChipSize;
  int64_t x = QuarterUp(int64_t{preciseX} - CurrentMap.ScrollX) + tile / 2;
  if (CurrentMap.LoopX) {
    const int64_t span = int64_t{CurrentMap.GetWidth()} * tile;
    const int64_t screen = ScreenWidth / std::max(DisplayScale, 1);
    if (wrap && span > 0 && x < 0) x += ((-x + span - 1) / span) * span;
    // Past half of the map's unseen width, the copy on the left is nearer to the screen: with a
    // span of 640 and a screen of 320, x 500 becomes -140.
    const int64_t h = (span - screen) / 2;
    if (x > std::max<int64_t>(h, 0) + screen) x -= span;
  }
  return ClampToInt32(x + drawOffsetX);
}

namespace {
// The lower bound of the drawn rows on a looping map: 0, or in the map-view
// mode the row above the renderer's first drawn row when that lies above the
// map.
int64_t RowBound() {
  if (ScreenState.ScrollMode < 1) return 0;
  const int64_t bound = (int64_t{CurrentMap.ViewFirstRow} + 1) * ChipSize * 4;
  return bound <= 0 ? bound : 0;
}

int64_t WrapRowsBelow(int64_t y, int64_t span, int64_t bound) {
  if (span > 0 && y < bound) y += ((bound - y + span - 1) / span) * span;
  return y;
}
}  // namespace

int32_t Game_Character::ScreenY(bool wrap) const {
  const int64_t tile = ChipSize;
  // The arc is 0 at counter 0 and at twice jumpHalf, and highest midway: jumpHalf 10 with 32-pixel
  // tiles lifts the character by 3 x 100 / 5 = 60 pixels.
  const int64_t half = jumpHalf, d = std::llabs(int64_t{jumpCounter} - half);
  const int64_t arc = 3 * (d * d - half * half) / std::max<int64_t>(160 / std::max<int64_t>(tile, 1), 1);
  int64_t y = arc + QuarterUp(int64_t{preciseY} - CurrentMap.ScrollY) - altitude + tile;
  if (CurrentMap.LoopY) {
    const int64_t span = int64_t{CurrentMap.GetHeight()} * tile;
    const int64_t bound = RowBound();
    if (wrap) y = WrapRowsBelow(y, span, bound);
    if (y > span) y -= span;
    // y is a foot line, so one exactly at the bound belongs to the row above it and moves down by
    // a whole map height.
    if (y <= bound) y += span;
  }
  return ClampToInt32(y + drawOffsetY);
}

int32_t Game_Character::ScreenZ() const {
  const int64_t tile = ChipSize;
  int64_t y = QuarterUp(int64_t{preciseY} - CurrentMap.ScrollY) + tile;
  if (CurrentMap.LoopY) {
    const int64_t span = int64_t{CurrentMap.GetHeight()} * tile;
    const int64_t bound = RowBound();
    y = WrapRowsBelow(y, span, bound);
    int64_t t = y > span - CurrentMap.ScrollY / 4 ? y - span : y;
    if (t <= bound) t += span;
    if (t > span) t -= span;
    y = t;
  }
  return ClampToInt32(y + drawOffsetY);
}

// The endings are matched anywhere in the name, and a later test overrides an earlier one.
// tileGraphic is left alone, and RefreshSheet prefers it while it is 0 or more.
void Game_Character::SetGraphicName(const std::string& name) {
  graphicName = name;
  graphicLayout = 0;
  const auto has = [&name](const char* a, const char* b) {
    return name.find(a) != std::string::npos || name.find(b) != std::string::npos;
  };
  if (has("T.png", "T.PNG")) graphicLayout = 1;
  if (has("TX.png", "TX.PNG")) graphicLayout = 2;
  if (has("$.png", "$.PNG")) graphicLayout = -1;
}

// A layer out of range goes to the nearest valid one. Empty layers at the end are dropped:
// clearing layer 3 when layer 2 is empty leaves one entry, and the changed size makes
// RefreshOverlays rebuild its lists.
void Game_Character::SetOverlayChip(const std::string& file, int32_t layer) {
  layer = std::clamp<int32_t>(layer, 1, CHARACTER_OVERLAY_LAYERS);
  if (overlayChips.size() < static_cast<size_t>(layer)) overlayChips.resize(static_cast<size_t>(layer));
  overlayChips[static_cast<size_t>(layer - 1)] = file;
  overlayChanged = 1;
  while (!overlayChips.empty() && overlayChips.back().empty()) overlayChips.pop_back();
}

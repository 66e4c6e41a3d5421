// Command 290: timed effects on a range of pictures or one map character,
// the zoom of the map view, and the mask screen: which pictures, characters
// and tiles it covers and what it holds.
#include <algorithm>
#include <climits>

#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/map/MapEventNeighbours.h"
#include "engine/map/Game_Event.h"
#include "engine/map/MapCommands.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/map/MapUnits.h"
#include "engine/presentation/MaskScreen.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/presentation/TextCodes.h"

namespace {

// An effect command is decoded into a kind, the low four bits of argument 1, and a code, the eight
// bits above them, and carried to a picture range, a character, the map zoom or the mask.
// CommandEffect gathers the shared operands in Parameters and calls the helper for the kind. The
// helpers mostly store starting values, such as counters, targets and flags, in the character, the
// map's view array or the screen state, and do not advance them frame by frame. A character, zoom
// or mask code without a case changes nothing, while picture codes are passed on unchecked. The
// command is done at once, however long the effect runs.
constexpr int kPictureKind = 0, kCharacterKind = 1, kZoomKind = 2, kMaskKind = 3;

// Each channel is clamped to -100..100 and moved up to 0..200, so it fits in one byte of the
// packed colour and cannot spill into its neighbour. For example (0, 100, -250) becomes the bytes
// 100, 200 and 0.
uint32_t PackedTint(int64_t r, int64_t g, int64_t b) {
  const auto part = [](int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, -100, 100) + 100); };
  return part(r) * 65536u + part(g) * 256u + part(b);
}

// The frame count comes from argument 2 and p1 to p3 from arguments 5 to 7. Their meaning depends
// on the kind and code: p3 is a blue part, a shake count or a target zoom.
struct Parameters {
  int32_t frames, p1, p2, p3;
};

void CharacterEffect(EventInterpreter& interp, Game_Character& c, int code, const Parameters& p) {
  const EventCommand& command = (*interp.commands)[static_cast<size_t>(interp.pc)];
  // The text is expanded only when a code calls this, so the purely numeric effects do not touch
  // it.
  const auto text = [&] {
    const std::string raw = command.Texts.empty() ? std::string() : command.Texts[0];
    return ExpandTextForEvent(interp, raw);
  };
  switch (code) {
    case 0:
      c.flashColour = PackedTint(p.p1, p.p2, p.p3);
      c.flashDuration = c.flashCounter = p.frames;
      return;
    case 1: {
      // The half period is kept at 1 or more, and its double is worked out in 64 bits because a
      // large frame count would overflow 32.
      const int32_t d = std::max(p.frames, 1);
      c.shakeAmplitudeX = p.p1;
      c.shakeAmplitudeY = p.p2;
      c.shakeCount = p.p3;
      c.shakeHalfPeriod = d;
      c.shakePhase = ClampToInt32(2 * int64_t{d});
      return;
    }
    case 2:
    case 3:
      c.pulseColour = PackedTint(p.p1, p.p2, p.p3);
      c.pulsePeriod = p.frames;
      c.pulsePhase = 0;
      c.pulseMode = code == 3 ? 1 : 0;
      return;
    case 4: {
      // The offset reached so far becomes the start of the new fade, so this must run before the
      // old target and counters are overwritten. With start 0, target 100, duration 10 and counter
      // 4 it gives 100 - 100 * 4 / 10 = 60. The divisor is at least 1 because a fade may have a
      // duration of 0.
      const int64_t total = std::max(c.opacityFadeDuration, 1);
      c.opacityOffsetStart = ClampToInt32(c.opacityOffset - (int64_t{c.opacityOffset} - c.opacityOffsetStart) *
                                                                c.opacityFadeCounter / total);
      c.opacityOffset = p.p1;
      c.opacityFadeCounter = c.opacityFadeDuration = p.frames;
      return;
    }
    case 5: c.forcedPattern = p.p1; return;
    case 6: c.altitude = p.p1; return;
    case 7: c.MoveByPixels(p.p1, p.p2); return;
    case 50: c.SetGraphicName(text()); return;
    case 51: c.SetOverlayChip(text(), p.p1); return;
    default: return;
  }
}

void StartZoom(const Parameters& p) {
  int32_t* view = CurrentMap.ViewEffect;
  // A new zoom starts from the zoom in force now, so one begun during another carries on from
  // there instead of jumping.
  view[VIEW_START_ZOOM] = view[VIEW_CURRENT_ZOOM];
  if (view[VIEW_START_ZOOM] == 100) {
    view[VIEW_START_X] = p.p1;  // a zoom from none does not slide its centre
    view[VIEW_START_Y] = p.p2;
  } else {
    view[VIEW_START_X] = view[VIEW_CURRENT_X];
    view[VIEW_START_Y] = view[VIEW_CURRENT_Y];
  }
  // The target zoom is never below 1; a p3 of 0 or less becomes 1.
  view[VIEW_TARGET_ZOOM] = p.p3 >= 1 ? p.p3 : 1;
  view[VIEW_TARGET_X] = p.p1;
  view[VIEW_TARGET_Y] = p.p2;
  view[VIEW_DURATION] = view[VIEW_FRAMES_LEFT] = p.frames;
}

// The mask flag of the characters numbered low .. high: map events by
// number, -1 the running event, -2 the player, -3 to -7 the followers.
void MaskCharacters(EventInterpreter& interp, int64_t low, int64_t high, uint8_t flag) {
  for (Game_Event& event : CurrentMap.Events)
    if (event.mapEvent.Id >= low && event.mapEvent.Id <= high) event.maskLayer = flag;
  // The running event is flagged only if it belongs to the current map, as its number would
  // otherwise pick an event of a different map.
  if (low <= -1 && high >= -1 && interp.mapEvent >= 0 && interp.ownerMap == CurrentMap.MapNumber)
    if (Game_Character* running = MapEventCharacter(interp.mapEvent)) running->maskLayer = flag;
  if (low <= -2 && high >= -2) Player.maskLayer = flag;
  for (int i = 0; i < PLAYER_FOLLOWER_COUNT; ++i) {
    // Follower numbers run downwards, so a range of -4 to -2 takes in the player and the first two
    // followers.
    const int64_t number = CHARACTER_FIRST_MEMBER - i;
    if (number >= low && number <= high) Player.party[i].maskLayer = flag;
  }
}

constexpr int32_t kFirstPicture = -2147483647, kLastPicture = 2147483646;
// Both numbers lie above 255, the highest code the command word can hold, so the picture kind of
// this command cannot select them.
constexpr int kThroughMask = 1001, kNotThroughMask = 1002;

void MaskEffect(EventInterpreter& interp, const EventCommand& command, int code, int64_t low, int64_t high,
                const Parameters& p) {
  const auto pictures = [&](int32_t first, int32_t last, int effect) {
    ApplyPictureEffect(first, last, effect, p.p1, p.p2, p.p3, p.frames);
  };
  const auto clampToInt = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  switch (code) {
    case 0:
      pictures(kFirstPicture, kLastPicture, kNotThroughMask);
      ResetMaskScreen();
      return;
    case 1: pictures(clampToInt(low), clampToInt(high), kThroughMask); return;
    case 2: pictures(clampToInt(low), clampToInt(high), kNotThroughMask); return;
    case 3: FillMaskScreen(0); return;
    case 4: FillMaskScreen(1); return;
    case 5:
    case 6: {
      const std::string name = command.Texts.empty()
                                   ? std::string()
                                   : ExpandTextForEvent(interp, command.Texts[0]);
      // Codes 5 and 6 are passed as 0 and 1. Argument 7 goes on as written here, not as the
      // evaluated p3.
      SetMaskImage(p.p1, p.p2, code - 5, command.Argument(7), name);
      return;
    }
    case 7:
    case 8: MaskCharacters(interp, low, high, code == 7 ? 1 : 0); return;
    case 9:
    case 10: ScreenState.MapMask = code == 9 ? 1 : 0; return;
    default: return;
  }
}

}  // namespace

CommandResult CommandEffect(EventInterpreter& interp) {
  const EventCommand& command = (*interp.commands)[static_cast<size_t>(interp.pc)];
  const int32_t word = command.Argument(1);
  // A word of 0x321 gives kind 1 and code 0x32 = 50, which changes a character's graphic name.
  const int kind = word & 0xF, code = (word >> 4) & 0xFF;
  const auto value = [&](size_t k) { return EventInterpreterGetValue(interp, command.Argument(k)); };
  // These four operands are evaluated for every kind, used or not; arguments 3 and 4 are read
  // further down because their meaning differs by kind.
  const Parameters p{value(2), value(5), value(6), value(7)};
  if (kind == kPictureKind) {
    // The bounds may be given in either order: 9 and 4 mean 4 to 9.
    const int64_t a = value(3), b = value(4);
    ApplyPictureEffect(static_cast<int32_t>(std::min(a, b)), static_cast<int32_t>(std::max(a, b)), code, p.p1, p.p2,
                       p.p3, p.frames);
  } else if (kind == kCharacterKind) {
    // The character number is passed unevaluated, and a number that yields no character makes the
    // command do nothing.
    if (Game_Character* c = EventInterpreterGetCharacter(interp, command.Argument(3)))
      CharacterEffect(interp, *c, code, p);
  } else if (kind == kZoomKind && code == 0) {
    StartZoom(p);
  } else if (kind == kMaskKind) {
    const int64_t a = value(3), b = value(4);
    MaskEffect(interp, command, code, std::min(a, b), std::max(a, b), p);
  }
  return COMMAND_DONE;
}

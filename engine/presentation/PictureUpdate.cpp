// The per-frame update of the pictures: delayed commands, effect counters,
// the pattern animation, movie playback and the transition count-down, then
// the removal of erased pictures.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/interpreter/InterpreterServices.h"
#include "engine/base/LibraryCalls.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/ScreenStateRecord.h"

namespace {

// Reading past the end gives 0, so an entry shorter than its kind expects still replays, with
// zeros for the rest.
int32_t Value(const std::vector<int32_t>& entry, size_t i) { return i < entry.size() ? entry[i] : 0; }

// Visits the values a queue entry of the kind keeps, in their order.
template <typename Values, typename Visit>
void VisitQueuedValues(int32_t kind, Values& v, Visit visit) {
  // The moves, kinds 2 and 6, carry no anchor, so their colour sits one place earlier.
  const bool show = kind != 2 && kind != 6;
  if (kind == 0 || kind == 4 || kind == 5) {
    visit(v.divisionsX);
    visit(v.divisionsY);
  }
  if (kind == 5 || kind == 6) {
    for (int k = 0; k < 4; ++k) {
      visit(v.cornerX[k]);
      visit(v.cornerY[k]);
    }
  } else {
    visit(v.x);
    visit(v.y);
  }
  for (auto* value : {&v.pattern, &v.opacity, &v.flags, &v.frames, &v.zoomX, &v.zoomY, &v.angle}) visit(*value);
  if (show) visit(v.anchor);
  visit(v.color);
}

void ReplayQueuedCommand(Picture& picture, const std::vector<int32_t>& entry, const std::vector<std::string>& texts) {
  const int32_t kind = Value(entry, 1);
  // An erase has its own short layout, with its values directly at 2 and 3, and must not go
  // through QueuedPictureValues.
  if (kind == 3) return ErasePicture(picture, Value(entry, 2), 0, Value(entry, 3));
  const PictureCommandValues v = QueuedPictureValues(entry, texts.empty() ? std::string() : texts[0]);
  switch (kind) {
    case 0:
    case 4: ShowFileOnPicture(picture, v); break;
    case 1: ShowStringOnPicture(picture, v); break;
    case 2: MovePicture(picture, v); break;
    case 5: ShowCornersOnPicture(picture, v); break;
    case 6: MovePictureCorners(picture, v); break;
    default: break;
  }
}

void RunQueuedCommands(Picture& picture) {
  // The index advances only past entries that are still waiting. After an erase the next entry has
  // slid into place i, and the size is read anew each round, so commands queued by a replay are
  // visited in this same pass.
  for (size_t i = 0; i < picture.queuedCommands.size();) {
    if (picture.queuedCommands[i].empty()) {
      // An empty entry becomes one that is due now with a kind no case matches, so it is dropped
      // together with its texts and the two lists stay in step.
      picture.queuedCommands[i] = {0, -1};
    }
    // With a divisor of 1, a delay of 3 is counted to 0 by three updates and the command runs in
    // the fourth.
    if (picture.queuedCommands[i][0] > 0) {
      picture.queuedCommands[i][0] -= FrameDivisor;
      ++i;
      continue;
    }
    // The replay may queue again on this picture: work on copies.
    const std::vector<int32_t> entry = picture.queuedCommands[i];
    const std::vector<std::string> texts =
        i < picture.queuedCommandTexts.size() ? picture.queuedCommandTexts[i] : std::vector<std::string>{};
    // The entry leaves the queue before it is replayed, so it cannot run twice.
    picture.queuedCommands.erase(picture.queuedCommands.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < picture.queuedCommandTexts.size())
      picture.queuedCommandTexts.erase(picture.queuedCommandTexts.begin() + static_cast<std::ptrdiff_t>(i));
    ReplayQueuedCommand(picture, entry, texts);
    if (TestPlay && !PictureWatchList.empty() && texts.size() > 1 && !texts[1].empty())
      AppendPictureWatchLine(texts[1]);
  }
}

void StepEffects(Picture& p) {
  for (int32_t* left : {&p.flashFramesLeft, &p.swellFramesLeft, &p.tintFramesLeft, &p.shiftFramesLeft})
    if (*left > 0) --*left;
  if (p.shakeSwingsLeft > 0 && --p.shakePhase <= 0) {
    // Counts from 100000 up mean an endless shake: the number flips between 100000 and 100001,
    // which changes its parity with each swing without ever running down.
    if (p.shakeSwingsLeft >= 100000)
      p.shakeSwingsLeft += p.shakeSwingsLeft % 2 == 0 ? 1 : -1;
    else
      --p.shakeSwingsLeft;
    p.shakePhase = 2 * p.shakeHalfPeriod;
  }
  if (p.focusFramesLeft > 0 && --p.focusFramesLeft <= 0) p.focusZoomStart = p.focusZoomTarget;
  if (p.blinkPeriod > 0) {
    // Mode 0 wraps at twice the period and mode 1 at the period itself: a period of 10 gives
    // phases 0 to 19 or 0 to 9. Other modes leave the phase alone.
    const int64_t period = p.blinkMode == 0 ? 2 * int64_t{p.blinkPeriod} : p.blinkPeriod;
    if (p.blinkMode == 0 || p.blinkMode == 1) p.blinkPhase = static_cast<int32_t>((int64_t{p.blinkPhase} + 1) % period);
  }
  // The phase falls from twice the half period to just above -breathCount and restarts. A half
  // period of 30 and a count of 10 run from 60 down to -9, a cycle of 70 updates.
  if (p.breathHalfPeriod > 0 && --p.breathPhase <= -p.breathCount) p.breathPhase = 2 * p.breathHalfPeriod;
}

void StepAnimation(Picture& p) {
  // Acts only when the countdown lands exactly on 0, so each mode that goes on must refill it from
  // the interval.
  if (p.animInterval <= 0 || --p.animCountdown != 0) return;
  const int32_t first = p.animFromPattern, last = p.animToPattern;
  const int64_t span = int64_t{last} - first;
  // The sign of the span: 2 to 5 steps by 1, 5 to 2 by -1, and equal ends by 0, where the max
  // avoids dividing by zero.
  const int32_t step = static_cast<int32_t>(span / std::max<int64_t>(std::llabs(span), 1));
  int32_t& current = p.animPattern;
  switch (p.animMode) {
    // Plays once. The pattern is also written to the target, so the picture keeps the last one
    // after the interval is zeroed.
    case 0:
      if (current == last) {
        p.animInterval = 0;
        return;
      }
      p.animCountdown = p.animInterval;
      current += step;
      p.targetPattern = current;
      break;
    case 1:
      p.animCountdown = p.animInterval;
      current = current == last ? first : current + step;
      break;
    // Modes 2 and -2 swing back and forth, with the sign of the mode storing the direction.
    // Turning steps away at once, so an end is not held twice: patterns 0 to 2 run 0, 1, 2, 1, 0,
    // 1.
    case 2:
      p.animCountdown = p.animInterval;
      if (current == last) {
        p.animMode = -2;
        current -= step;
      } else {
        current += step;
      }
      break;
    case -2:
      p.animCountdown = p.animInterval;
      if (current == first) {
        p.animMode = 2;
        current += step;
      } else {
        current -= step;
      }
      break;
    default: break;
  }
}

// Counts a pair's frames down; the start takes the target when they run out.
void StepPair(int32_t& left, int32_t& start, int32_t target) {
  if (left > 0 && --left <= 0) start = target;
}

void StepExtraStates(Picture& p) {
  p.pivotActive = true;
  // Remembered before the count-down, so the update that uses up the last frame still counts as
  // active. The flag drops one update later, and only if both targets are 0.
  const bool pivotRan = p.pivotFramesLeft > 0;
  if (pivotRan && --p.pivotFramesLeft <= 0) {
    p.pivotXStart = p.pivotXTarget;
    p.pivotYStart = p.pivotYTarget;
  }
  if (!pivotRan && p.pivotXTarget == 0) p.pivotActive = p.pivotYTarget != 0;
  p.extraZoomActive = true;
  const bool zoomRan = p.extraZoomFramesLeft > 0;
  if (zoomRan && --p.extraZoomFramesLeft <= 0) {
    p.extraZoomXStart = p.extraZoomXTarget;
    p.extraZoomYStart = p.extraZoomYTarget;
  }
  // The same scheme as for the pivot, but the neutral zoom is 100 rather than 0.
  if (!zoomRan && p.extraZoomXTarget == 100) p.extraZoomActive = p.extraZoomYTarget != 100;
  p.extraAngleActive = true;
  StepPair(p.extraAngleFramesLeft, p.extraAngleStart, p.extraAngleTarget);
  StepPair(p.extraOpacityFramesLeft, p.extraOpacityStart, p.extraOpacityTarget);
  // Angle and opacity share one flag, and it is tested after counting: it drops in the very update
  // where the last counter ends, provided both targets are 0.
  if (p.extraAngleFramesLeft <= 0 && p.extraOpacityFramesLeft <= 0 && p.extraAngleTarget == 0 &&
      p.extraOpacityTarget == 0)
    p.extraAngleActive = false;
}

void StepMovie(Picture& p) {
  // A one-time restore of the stored time, speed and volume. It has to precede the reads below,
  // which overwrite movieTime and movieState with what the movie reports.
  if (p.movieRestorePending == 1) {
    p.movieRestorePending = 0;
    LibraryCalls.SeekGraphMovie(p.graphHandle, p.movieTime);
    LibraryCalls.SetGraphMoviePlaySpeed(p.graphHandle, p.movieSpeed * 0.01);
    LibraryCalls.SetGraphMovieVolume(PictureMovieVolume(p.movieVolume), p.graphHandle);
    if (p.movieState == 1)
      LibraryCalls.PlayGraphMovie(p.graphHandle, 1, 0);
    else
      LibraryCalls.PauseGraphMovie(p.graphHandle, 0);
  }
  if (!p.isMovie) return;
  p.movieTime = LibraryCalls.TellGraphMovie(p.graphHandle);
  const int32_t before = p.movieState;
  p.movieState = LibraryCalls.GetGraphMovieState(p.graphHandle);
  // Only the change from playing to stopped restarts a looping movie; one that was not playing
  // before is left as it is.
  if (p.movieLoop == 1 && before == 1 && p.movieState == 0) {
    LibraryCalls.SeekGraphMovie(p.graphHandle, 0);
    p.movieTime = 0;
    LibraryCalls.PlayGraphMovie(p.graphHandle, 1, 0);
    p.movieState = 1;
  }
}

// An erased picture with commands still waiting is kept, because a delayed show may bring it back.
bool Removable(const Picture& p) { return p.erased && p.queuedCommands.empty(); }

}  // namespace

void QueuePictureCommand(Picture& picture, int32_t kind, const PictureCommandValues& values) {
  std::vector<int32_t> entry = {values.delay, kind};
  VisitQueuedValues(kind, values, [&entry](int32_t value) { entry.push_back(value); });
  entry.push_back(values.relative ? 1 : 0);
  picture.queuedCommands.push_back(std::move(entry));
  const bool move = kind == 2 || kind == 6;
  // Pushed together with the entry so that both lists share an index. Moves store an empty text,
  // as they do not change what is shown.
  picture.queuedCommandTexts.push_back(QueuedPictureTexts(picture, move ? 1 : 0, move ? "" : values.source));
}

PictureCommandValues QueuedPictureValues(const std::vector<int32_t>& entry, const std::string& text) {
  PictureCommandValues v;
  v.kind = Value(entry, 1);
  size_t at = 2;
  VisitQueuedValues(v.kind, v, [&](int32_t& value) { value = Value(entry, at++); });
  v.relative = Value(entry, at) != 0;
  v.source = text;
  return v;
}

int PictureMovieVolume(int32_t percent) {
  const int32_t master = std::clamp(ScreenState.SystemValues.Values[100], 0, 100);
  const int32_t volume = std::clamp(percent, 0, 100);
  // A cubic curve from 0 to 10000: with the master at 100, 50 percent gives 10000 - 50^3 / 100 =
  // 8750, while 0 percent gives 0 and 100 percent gives 10000.
  const int cube = static_cast<int>(std::pow(100.0 - volume * master / 100, 3.0));
  return 10000 - cube / 100;
}

void UpdatePicture(Picture& p) {
  // Due commands run first, so what they set up is already stepped and counted in this update.
  RunQueuedCommands(p);
  if (p.isString) RevealPictureString(p);
  StepEffects(p);
  StepAnimation(p);
  StepExtraStates(p);
  StepMovie(p);
  const int32_t n = p.moveFramesLeft - FrameDivisor;
  if (p.fadingOut) {
    p.moveFramesLeft = n;
    if (n <= 0) FinishPictureErase(p);
  } else {
    // Resting at -1 keeps a finished picture from counting down without end.
    p.moveFramesLeft = std::max(n, -1);
  }
}

void UpdatePictures() {
  std::vector<Picture>& pictures = GamePictures.pictures;
  // Nothing called from here may add or remove elements of this vector, as that would invalidate
  // the running loop. Removal therefore waits until all pictures are updated, and the index is
  // rebuilt afterwards because positions have shifted.
  for (Picture& picture : pictures) UpdatePicture(picture);
  pictures.erase(std::remove_if(pictures.begin(), pictures.end(), Removable), pictures.end());
  RebuildPictureIndex(GamePictures);
  FreeReleasedPictureImages();
}

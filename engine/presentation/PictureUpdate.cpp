// The per-frame update of the pictures: delayed commands, effect counters,
// the pattern animation, movie playback and the transition count-down, then
// the removal of erased pictures.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/interpreter/InterpreterServices.h"
#include "engine/presentation/PictureGraphics.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/ScreenStateRecord.h"

namespace {

int32_t Value(const std::vector<int32_t>& entry, size_t i) { return i < entry.size() ? entry[i] : 0; }

// The eleven values a queued file and string show share, from index `at`
// on, then the relative flag.
template <typename Values>
void ReadQueuedShowValues(const std::vector<int32_t>& e, size_t at, Values& v) {
  v.x = Value(e, at);
  v.y = Value(e, at + 1);
  v.pattern = Value(e, at + 2);
  v.opacity = Value(e, at + 3);
  v.flags = Value(e, at + 4);
  v.frames = Value(e, at + 5);
  v.zoomX = Value(e, at + 6);
  v.zoomY = Value(e, at + 7);
  v.angle = Value(e, at + 8);
  v.anchor = Value(e, at + 9);
  v.color = Value(e, at + 10);
  v.relative = Value(e, at + 11) != 0;
}

// A queued file or window show: delay, kind, 13 parameters, relative flag.
PictureShowValues QueuedShow(const std::vector<int32_t>& e, const std::vector<std::string>& texts) {
  PictureShowValues v;
  v.kind = Value(e, 1);
  v.divisionsX = Value(e, 2);
  v.divisionsY = Value(e, 3);
  ReadQueuedShowValues(e, 4, v);
  v.source = texts.empty() ? std::string() : texts[0];
  return v;
}

// A queued free-transform show: delay, kind, 19 values, relative flag.
PictureCornerShowValues QueuedCornerShow(const std::vector<int32_t>& e, const std::vector<std::string>& texts) {
  PictureCornerShowValues v;
  v.divisionsX = Value(e, 2);
  v.divisionsY = Value(e, 3);
  for (int k = 0; k < 4; ++k) v.cornerX[k] = Value(e, 4 + 2 * k), v.cornerY[k] = Value(e, 5 + 2 * k);
  v.pattern = Value(e, 12);
  v.opacity = Value(e, 13);
  v.flags = Value(e, 14);
  v.frames = Value(e, 15);
  v.zoomX = Value(e, 16);
  v.zoomY = Value(e, 17);
  v.angle = Value(e, 18);
  v.anchor = Value(e, 19);
  v.color = Value(e, 20);
  v.relative = Value(e, 21) != 0;
  v.source = texts.empty() ? std::string() : texts[0];
  return v;
}

PictureMoveValues QueuedMove(const std::vector<int32_t>& e) {
  PictureMoveValues v;
  v.x = Value(e, 2);
  v.y = Value(e, 3);
  v.pattern = Value(e, 4);
  v.opacity = Value(e, 5);
  v.blend = Value(e, 6);
  v.frames = Value(e, 7);
  v.zoomX = Value(e, 8);
  v.zoomY = Value(e, 9);
  v.angle = Value(e, 10);
  v.color = Value(e, 11);
  v.relative = Value(e, 12) != 0;
  return v;
}

// A queued string show: delay, kind, 11 values, relative flag.
PictureStringShowValues QueuedStringShow(const std::vector<int32_t>& e, const std::vector<std::string>& texts) {
  PictureStringShowValues v;
  ReadQueuedShowValues(e, 2, v);
  if (!texts.empty()) v.text = texts[0];
  return v;
}

void ReplayQueuedCommand(Picture& picture, const std::vector<int32_t>& entry, const std::vector<std::string>& texts) {
  switch (Value(entry, 1)) {
    case 0:
    case 4: ShowFileOnPicture(picture, QueuedShow(entry, texts)); break;
    case 1: ShowStringOnPicture(picture, QueuedStringShow(entry, texts)); break;
    case 2: MovePicture(picture, QueuedMove(entry)); break;
    case 3: ErasePicture(picture, Value(entry, 2), 0, Value(entry, 3)); break;
    case 5: ShowCornersOnPicture(picture, QueuedCornerShow(entry, texts)); break;
    case 6: {
      PictureCornerMoveValues v;
      for (int k = 0; k < 4; ++k) v.cornerX[k] = Value(entry, 2 + 2 * k), v.cornerY[k] = Value(entry, 3 + 2 * k);
      v.pattern = Value(entry, 10);
      v.opacity = Value(entry, 11);
      v.blend = Value(entry, 12);
      v.frames = Value(entry, 13);
      v.zoomX = Value(entry, 14);
      v.zoomY = Value(entry, 15);
      v.angle = Value(entry, 16);
      v.color = Value(entry, 17);
      v.relative = Value(entry, 18) != 0;
      MovePictureCorners(picture, v);
      break;
    }
    default: break;
  }
}

void RunQueuedCommands(Picture& picture) {
  for (size_t i = 0; i < picture.queuedCommands.size();) {
    if (picture.queuedCommands[i].empty()) {
      picture.queuedCommands[i] = {0, -1};
    }
    if (picture.queuedCommands[i][0] > 0) {
      picture.queuedCommands[i][0] -= FrameDivisor;
      ++i;
      continue;
    }
    // The replay may queue again on this picture: work on copies.
    const std::vector<int32_t> entry = picture.queuedCommands[i];
    const std::vector<std::string> texts =
        i < picture.queuedCommandTexts.size() ? picture.queuedCommandTexts[i] : std::vector<std::string>{};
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
    if (p.shakeSwingsLeft >= 100000)
      p.shakeSwingsLeft += p.shakeSwingsLeft % 2 == 0 ? 1 : -1;
    else
      --p.shakeSwingsLeft;
    p.shakePhase = 2 * p.shakeHalfPeriod;
  }
  if (p.focusFramesLeft > 0 && --p.focusFramesLeft <= 0) p.focusZoomStart = p.focusZoomTarget;
  if (p.blinkPeriod > 0) {
    const int64_t period = p.blinkMode == 0 ? 2 * int64_t{p.blinkPeriod} : p.blinkPeriod;
    if (p.blinkMode == 0 || p.blinkMode == 1) p.blinkPhase = static_cast<int32_t>((int64_t{p.blinkPhase} + 1) % period);
  }
  if (p.breathHalfPeriod > 0 && --p.breathPhase <= -p.breathCount) p.breathPhase = 2 * p.breathHalfPeriod;
}

void StepAnimation(Picture& p) {
  if (p.animInterval <= 0 || --p.animCountdown != 0) return;
  const int32_t first = p.animFromPattern, last = p.animToPattern;
  const int64_t span = int64_t{last} - first;
  const int32_t step = static_cast<int32_t>(span / std::max<int64_t>(std::llabs(span), 1));
  int32_t& current = p.animPattern;
  switch (p.animMode) {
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
  if (!zoomRan && p.extraZoomXTarget == 100) p.extraZoomActive = p.extraZoomYTarget != 100;
  p.extraAngleActive = true;
  StepPair(p.extraAngleFramesLeft, p.extraAngleStart, p.extraAngleTarget);
  StepPair(p.extraOpacityFramesLeft, p.extraOpacityStart, p.extraOpacityTarget);
  if (p.extraAngleFramesLeft <= 0 && p.extraOpacityFramesLeft <= 0 && p.extraAngleTarget == 0 &&
      p.extraOpacityTarget == 0)
    p.extraAngleActive = false;
}

void StepMovie(Picture& p) {
  if (p.movieRestorePending == 1) {
    p.movieRestorePending = 0;
    PictureGraphics.SeekGraphMovie(p.graphHandle, p.movieTime);
    PictureGraphics.SetGraphMoviePlaySpeed(p.graphHandle, p.movieSpeed * 0.01);
    PictureGraphics.SetGraphMovieVolume(PictureMovieVolume(p.movieVolume), p.graphHandle);
    if (p.movieState == 1)
      PictureGraphics.PlayGraphMovie(p.graphHandle, 1, 0);
    else
      PictureGraphics.PauseGraphMovie(p.graphHandle, 0);
  }
  if (!p.isMovie) return;
  p.movieTime = PictureGraphics.TellGraphMovie(p.graphHandle);
  const int32_t before = p.movieState;
  p.movieState = PictureGraphics.GetGraphMovieState(p.graphHandle);
  if (p.movieLoop == 1 && before == 1 && p.movieState == 0) {
    PictureGraphics.SeekGraphMovie(p.graphHandle, 0);
    p.movieTime = 0;
    PictureGraphics.PlayGraphMovie(p.graphHandle, 1, 0);
    p.movieState = 1;
  }
}

bool Removable(const Picture& p) { return p.erased && p.queuedCommands.empty(); }

}  // namespace

int PictureMovieVolume(int32_t percent) {
  const int32_t master = std::clamp(ScreenState.SystemValues.Values[100], 0, 100);
  const int32_t volume = std::clamp(percent, 0, 100);
  const int cube = static_cast<int>(std::pow(100.0 - volume * master / 100, 3.0));
  return 10000 - cube / 100;
}

void UpdatePicture(Picture& p) {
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
    p.moveFramesLeft = std::max(n, -1);
  }
}

void UpdatePictures() {
  std::vector<Picture>& pictures = GamePictures.pictures;
  for (Picture& picture : pictures) UpdatePicture(picture);
  pictures.erase(std::remove_if(pictures.begin(), pictures.end(), Removable), pictures.end());
  RebuildPictureIndex(GamePictures);
  FreeReleasedPictureImages();
}

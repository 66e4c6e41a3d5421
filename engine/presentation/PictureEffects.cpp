// Picture effects: the per-picture effect states, filters, movie controls,
// masked drawing, and copying a picture into a range of numbers.
#include <algorithm>
#include <cstdlib>

#include "engine/base/LibraryCalls.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"

namespace {

// Maps the command's -200..200 to 0..200 with 100 as neutral: 0 gives 100, -200 gives 0, and 300
// is held at 200.
int32_t EffectChannel(int32_t x) { return std::clamp(x / 2 + 100, 0, 200); }
// Channels of at most 200 fit a byte, so they cannot spill into each other, and Channel in
// PictureDraw.cpp can split them again.
int32_t EffectColor(int32_t a, int32_t b, int32_t c) {
  return EffectChannel(a) * 65536 + EffectChannel(b) * 256 + EffectChannel(c);
}

// Target 200, start 100 with 5 of 10 frames left gives 150. A total of 0 divides by 1.
int32_t Current(int32_t target, int32_t start, int32_t left, int32_t total) {
  return static_cast<int32_t>(target - (int64_t{target} - start) * left / std::max(total, 1));
}

// Channels are blended one by one, because blending the packed number would carry from one colour
// into the next. The clamp keeps the result in its byte.
int32_t CurrentTint(const Picture& p) {
  int32_t packed = 0;
  for (int shift : {16, 8, 0}) {
    const int32_t target = (p.tintTarget >> shift) & 0xFF, start = (p.tintStart >> shift) & 0xFF;
    packed |= std::clamp(Current(target, start, std::max(p.tintFramesLeft, 0), p.tintFramesTotal), 0, 200) << shift;
  }
  return packed;
}

// The group's current value becomes its start; the new target runs over frames.
void Retarget(int32_t& target, int32_t& start, int32_t& total, int32_t& left, int32_t value, int32_t frames) {
  // The start must be worked out first, from the old target and counters. A move from 0 to 100
  // that is redirected halfway goes on from 50 without a jump; with 0 frames the new target holds
  // at once.
  start = Current(target, start, std::max(left, 0), total);
  target = value;
  total = left = frames;
}

void Retarget2(int32_t& targetX, int32_t& startX, int32_t& targetY, int32_t& startY, int32_t& total, int32_t& left,
               int32_t x, int32_t y, int32_t frames) {
  // Both axes share one pair of counters, so both starts are read before the counters are
  // replaced.
  startX = Current(targetX, startX, std::max(left, 0), total);
  startY = Current(targetY, startY, std::max(left, 0), total);
  targetX = x, targetY = y;
  total = left = frames;
}

// Neutral is not 0 everywhere: a tint is neutral at 100 per channel (0x646464) and a zoom at 100.
// Filters, masking and movie state are left alone.
void ResetEffects(Picture& p) {
  p.flashColor = p.flashFramesTotal = p.flashFramesLeft = 0;
  p.swellColor = 0, p.swellFramesTotal = 0, p.swellFramesLeft = 0;
  p.tintTarget = p.tintStart = 0x646464, p.tintFramesTotal = p.tintFramesLeft = 0;
  p.shiftXTarget = p.shiftXStart = p.shiftYTarget = p.shiftYStart = p.shiftFramesTotal = p.shiftFramesLeft = 0;
  p.shakeAmplitudeX = p.shakeAmplitudeY = p.shakeSwingsLeft = p.shakeHalfPeriod = p.shakePhase = 0;
  p.focusXTarget = p.focusXStart = p.focusYTarget = p.focusYStart = 0;
  p.focusZoomTarget = p.focusZoomStart = 100, p.focusFramesTotal = p.focusFramesLeft = 0;
  p.blinkColor = p.blinkPeriod = p.blinkPhase = p.blinkMode = 0;
  p.breathZoomX = p.breathZoomY = p.breathPhase = p.breathHalfPeriod = p.breathCount = 0;
  p.animFromPattern = p.animToPattern = p.animCountdown = p.animInterval = p.animMode = p.animPattern = 0;
  p.pivotXTarget = p.pivotXStart = p.pivotYTarget = p.pivotYStart = p.pivotFramesTotal = p.pivotFramesLeft = 0;
  p.extraZoomXTarget = p.extraZoomXStart = p.extraZoomYTarget = p.extraZoomYStart = 100;
  p.extraZoomFramesTotal = p.extraZoomFramesLeft = 0;
  p.extraAngleTarget = p.extraAngleStart = p.extraAngleFramesTotal = p.extraAngleFramesLeft = 0;
  p.extraOpacityTarget = p.extraOpacityStart = p.extraOpacityFramesTotal = p.extraOpacityFramesLeft = 0;
  p.pivotActive = p.extraZoomActive = p.extraAngleActive = false;
}

// Code 27: back to the unfiltered image, its cells cut again when it has none.
void RemoveFilters(Picture& p) {
  if (p.filterGraphHandle != -1) ReleasePictureFilters(p);
  // Strings, windows and shapes are not cut from an image into cells, and cells that are still
  // there are kept.
  if (!p.divisionHandles.empty() || p.isString || p.isWindow || p.shapeKind >= 0) return;
  p.divisionHandles = CutPictureCells(p, p.graphHandle);
}

void ApplyMovieEffect(Picture& p, int32_t code, int32_t a) {
  switch (code) {
    case 18:
      if (a <= 0) {
        LibraryCalls.PauseGraphMovie(p.graphHandle, 0);
        p.movieSpeed = p.movieState = 0;
      } else {
        // The speed is a percentage: 150 plays at 1.5. Zero or less pauses instead.
        LibraryCalls.SetGraphMoviePlaySpeed(p.graphHandle, a * 0.01);
        LibraryCalls.PlayGraphMovie(p.graphHandle, 1, 0);
        p.movieSpeed = a, p.movieState = 1;
      }
      break;
    case 19:
      LibraryCalls.SeekGraphMovie(p.graphHandle, a);
      p.movieTime = a;
      break;
    case 20:
      // The converted volume goes to the library, while the picture keeps the value as given.
      LibraryCalls.SetGraphMovieVolume(PictureMovieVolume(a), p.graphHandle);
      p.movieVolume = a;
      break;
    default: break;
  }
}

}  // namespace

void ApplyEffectToPicture(Picture& p, int32_t code, int32_t a, int32_t b, int32_t c, int32_t given) {
  // Lengths of 2 and more are shortened by the divisor, so 60 with a divisor of 2 becomes 30. 0
  // and 1 pass unchanged.
  const int32_t frames = given >= 2 ? given / std::max(FrameDivisor, 1) : given;
  switch (code) {
    case 0: p.flashColor = EffectColor(a, b, c), p.flashFramesLeft = p.flashFramesTotal = frames; break;
    case 1:
      // Reads the running tint, so it has to come before the target and the counters change.
      p.tintStart = CurrentTint(p);
      p.tintTarget = EffectColor(a, b, c);
      p.tintFramesLeft = p.tintFramesTotal = frames;
      break;
    case 2:
      Retarget2(p.shiftXTarget, p.shiftXStart, p.shiftYTarget, p.shiftYStart, p.shiftFramesTotal, p.shiftFramesLeft, a,
                b, frames);
      break;
    case 3:
      p.shakeAmplitudeX = a, p.shakeAmplitudeY = b, p.shakeSwingsLeft = c;
      // A phase of two half periods is the end of a swing, where the offset is 0, so the shake
      // starts from rest. The half period is at least 1.
      p.shakeHalfPeriod = std::max(frames, 1), p.shakePhase = 2 * p.shakeHalfPeriod;
      break;
    case 4: {
      const int32_t zoom =
          Current(p.focusZoomTarget, p.focusZoomStart, std::max(p.focusFramesLeft, 0), p.focusFramesTotal);
      // At zoom 100 the old focus point has no visible effect, so the new one applies at once.
      // While zoomed, the point glides on from where it stands, which avoids a jump. The zoom is
      // read before any of its fields change.
      if (zoom == 100) {
        p.focusXStart = a, p.focusYStart = b;
      } else {
        p.focusXStart = Current(p.focusXTarget, p.focusXStart, std::max(p.focusFramesLeft, 0), p.focusFramesTotal);
        p.focusYStart = Current(p.focusYTarget, p.focusYStart, std::max(p.focusFramesLeft, 0), p.focusFramesTotal);
      }
      p.focusZoomStart = zoom;
      p.focusXTarget = a, p.focusYTarget = b, p.focusZoomTarget = c;
      p.focusFramesLeft = p.focusFramesTotal = frames;
      break;
    }
    case 5:
    case 6:
      p.blinkColor = EffectColor(a, b, c), p.blinkPeriod = frames, p.blinkPhase = 0, p.blinkMode = code - 5;
      break;
    case 7:
      // The phase starts at two half periods, where the added zoom is 0.
      p.breathZoomX = a, p.breathZoomY = b, p.breathCount = c, p.breathHalfPeriod = frames, p.breathPhase = 2 * frames;
      break;
    case 8:
    case 9:
    case 10:
      p.animFromPattern = a, p.animToPattern = b, p.animPattern = a;
      // Codes 8 to 10 become modes 0 to 2. An interval of 0 leaves the picture's own pattern
      // showing.
      p.animInterval = p.animCountdown = frames, p.animMode = code - 8;
      break;
    case 11:
      Retarget2(p.pivotXTarget, p.pivotXStart, p.pivotYTarget, p.pivotYStart, p.pivotFramesTotal, p.pivotFramesLeft, a,
                b, frames);
      break;
    case 12:
      Retarget2(p.extraZoomXTarget, p.extraZoomXStart, p.extraZoomYTarget, p.extraZoomYStart, p.extraZoomFramesTotal,
                p.extraZoomFramesLeft, a, b, frames);
      break;
    case 13:
      Retarget(p.extraAngleTarget, p.extraAngleStart, p.extraAngleFramesTotal, p.extraAngleFramesLeft, a, frames);
      break;
    case 14:
      Retarget(p.extraOpacityTarget, p.extraOpacityStart, p.extraOpacityFramesTotal, p.extraOpacityFramesLeft, a,
               frames);
      break;
    case 17: p.swellColor = EffectColor(a, b, c), p.swellFramesLeft = p.swellFramesTotal = frames; break;
    case 18:
    case 19:
    case 20: ApplyMovieEffect(p, code, a); break;
    case 21:
    case 22:
    case 23:
    case 24:
    case 26: {
      // Strings, shapes and movies take no filters.
      if (p.isString || p.shapeKind >= 0 || p.isMovie == 1) break;
      // The filter is recorded before it is applied, so that CopyPictureToRange can replay the
      // list on a copy. Code 26 keeps its last value undivided.
      p.filters.push_back({code - 21, a, b, c, code == 26 ? given : frames});
      ApplyPictureFilter(p, p.filters.back());
      break;
    }
    case 25: ResetEffects(p); break;
    case 27: RemoveFilters(p); break;
    default: break;
  }
}

void CopyPictureToRange(int32_t first, int32_t last, int32_t source, bool eraseSource) {
  std::vector<Picture>& pictures = GamePictures.pictures;
  Picture* original = FindPicture(source);
  if (original == nullptr) return;
  Picture copy;
  // The copy is taken before anything is erased or inserted: the source may lie in the range
  // itself, and inserting into the vector can move the pictures, leaving the pointer to the
  // original stale.
  CopyPicture(copy, *original);
  if (eraseSource) ErasePicture(*original, 0, 0, 0);
  // The difference is taken in 64 bits, since the full number range overflows 32. Numbers 5 to 8
  // give 4 copies, and the limit caps a huge range.
  const int64_t count = std::min<int64_t>(std::llabs(int64_t{last} - first) + 1, PICTURE_RANGE_LIMIT);
  const PictureOrigin origin = CurrentPictureOrigin();
  for (int64_t i = 0; i < count && first + i <= INT32_MAX; ++i) {
    const int32_t k = static_cast<int32_t>(first + i);
    // The first picture not below k; a picture of number k is erased and the
    // copy goes before it (the update removes the erased one).
    auto at =
        std::lower_bound(pictures.begin(), pictures.end(), k, [](const Picture& p, int32_t n) { return p.number < n; });
    while (at != pictures.end() && at->number == k && at->erased) ++at;
    if (at != pictures.end() && at->number == k) ErasePicture(*at, 0, 0, 0);
    // Inserting at this place keeps the list ascending by number, which the binary search relies
    // on. The position is searched anew in each round because an insert invalidates iterators.
    Picture& inserted = *pictures.insert(at, copy);
    inserted.number = k;
    if (inserted.filterGraphHandle != -1) {
      // The handle came over from the source, so it is dropped here without being released, and
      // the recorded filters are run again in order for this copy.
      inserted.filterGraphHandle = -1;
      for (const std::vector<int32_t>& entry : inserted.filters) ApplyPictureFilter(inserted, entry);
    }
    inserted.shownMapId = origin.mapId, inserted.shownMapEvent = origin.mapEvent;
    inserted.shownCommonEvent = origin.commonEvent, inserted.shownLine = origin.line;
  }
  // Inserting shifts the positions of later pictures, so the index is rebuilt once after the loop.
  RebuildPictureIndex(GamePictures);
}

void ApplyPictureEffect(int32_t first, int32_t last, int32_t code, int32_t a, int32_t b, int32_t c, int32_t frames) {
  // Copying inserts into the picture list, so it must not happen inside the loop below, which
  // walks that list. Here a is the number of the source, and code 16 erases it.
  if (code == 15 || code == 16) return CopyPictureToRange(first, last, a, code == 16);
  for (Picture& picture : GamePictures.pictures) {
    // Both ends of the range are included; with first above last no picture matches.
    if (picture.number < first || picture.number > last) continue;
    if (code == 1001 || code == 1002)
      picture.maskMode = code == 1001 ? 1 : 0;
    else
      ApplyEffectToPicture(picture, code, a, b, c, frames);
  }
}

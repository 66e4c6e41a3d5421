// The pictures' part of a save: the list count and one record per picture,
// the groups that older formats lack, and the look made again on a load.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/SaveParts.h"
#include "engine/data/SaveStream.h"
#include "engine/base/TextUtil.h"
#include "engine/base/LibraryCalls.h"
#include "engine/presentation/Pictures.h"
#include "engine/data/GameSettings.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/presentation/TextCodes.h"

namespace {

// Writes pictures as flat records and reads them back. WritePictureToSave and ReadPictureFromSave
// share one field order, so a change in one needs the same change in the other; the writer emits
// the newest layout in full, while the reader skips groups by the format number. A live read goes
// into the running game and loads graphics on the way. A read for a snapshot fills a scratch list
// that is encoded again. InstallPictureSaveHooks connects this part to the save system and keeps
// the hooks it replaces.
constexpr size_t kTextLimit = 32766;  // bytes, so that length + 1 fits in 16 bits

// Clamping comes before the cast because converting an out-of-range double to int32_t is
// undefined, as it is for NaN, which becomes 0. Fractions are cut toward zero and do not survive a
// save: -2.7 is stored as -2.
int32_t StoredDouble(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

void WriteInts(SaveStream& s, std::initializer_list<int32_t> values) {
  for (int32_t value : values) s.WriteInt32(value);
}

// Stops at the first failed read; the fields after it keep the values they had.
bool ReadInts(SaveStream& s, std::initializer_list<int32_t*> fields) {
  for (int32_t* field : fields)
    if (!s.ReadInt32(*field)) return false;
  return true;
}

bool ReadBool(SaveStream& s, bool& field) {
  int8_t value = 0;
  if (!s.ReadInt8(value)) return false;
  field = value != 0;
  return true;
}

bool ReadDouble(SaveStream& s, double& field) {
  int32_t value = 0;
  if (!s.ReadInt32(value)) return false;
  field = value;
  return true;
}

// One text slot in the record serves both kinds, which is why the reader must know isString before
// it stores the text.
const std::string& SavedText(const Picture& p) { return p.isString ? p.textRenderer.Text : p.fileName; }

// Runs in the middle of a record, once the name and divisions are known. A picture that ends up
// with nothing to draw does not get its vacant flag cleared here.
void ReloadLook(Picture& p) {
  if (p.isString) {
    p.vacant = false;
    p.textRenderer.Speed = ScreenState.SystemValues.Values[11];
    MeasurePictureString(p);
    return;
  }
  if (p.fileName.empty()) return;
  if (p.isWindow) {
    if (p.fileName[0] == '<') {
      p.vacant = false;
      return;
    }
    // For a window picture these two fields hold its size, while the skin is cut 3 by 3. The saved
    // size is put back after the load so that the cut cannot replace it.
    const int32_t width = p.divisionsX, height = p.divisionsY;
    LoadPictureGraphic(p, 3, 3, p.fileName);
    p.divisionsX = width, p.divisionsY = height;
    if (p.graphHandle != 0) p.vacant = false;
    return;
  }
  // The checks of a show: a saved division it would refuse is not loaded.
  p.divisionsX = std::max(p.divisionsX, 1);
  p.divisionsY = std::max(p.divisionsY, 1);
  // The product is taken in 64 bits, as two large saved values would overflow 32. 100 by 100 is
  // refused and 99 by 101 passes. The erased flag makes the list reader drop the picture.
  if (int64_t{p.divisionsX} * p.divisionsY >= 10000) {
    p.erased = true;
    return;
  }
  LoadPictureGraphic(p, p.divisionsX, p.divisionsY, p.fileName);
  if (p.graphHandle == 0) return;
  p.vacant = false;
  int w = 0, h = 0;
  // The size comes from the loaded graph, since the record does not hold it.
  LibraryCalls.GetGraphHandleSize(p.graphHandle, &w, &h);
  p.startWidth = w, p.startHeight = h;
}

// Layout: the number of filters, then for each its value count and values. A snapshot read keeps
// the numbers without applying them, which is enough to encode them again.
bool ReadFilters(Picture& p, SaveStream& s, bool live) {
  int32_t count = 0;
  if (!s.ReadCount(count, 4)) return false;
  p.filters.assign(static_cast<size_t>(count), {});
  for (std::vector<int32_t>& entry : p.filters) {
    int32_t values = 0;
    if (!s.ReadCount(values, 4)) return false;
    entry.resize(static_cast<size_t>(values));
    for (int32_t& value : entry)
      if (!s.ReadInt32(value)) return false;
    if (live) ApplyPictureFilter(p, entry);
  }
  return true;
}

}  // namespace

bool WritePictureToSave(const Picture& p, SaveStream& s) {
  const std::string& text = SavedText(p);
  // Tested before the first write, so a refused picture leaves no partial record in the stream.
  if (text.size() > kTextLimit) {
    ReportRuntimeError("Picture " + std::to_string(p.number) + ": its text is too long to be saved",
                       std::to_string(text.size()) + " bytes", "");
    return false;
  }
  s.WriteInt32(p.number);
  s.WriteInt8(p.fadingOut);
  s.WriteInt8(p.erased);
  s.WriteInt16(p.targetAnchor);
  s.WriteInt8(p.isString);
  s.WriteInt8(p.isWindow);
  s.WriteText16(text);
  // Of the starts in this group just the three colours are stored; those of position, opacity,
  // zoom and angle are not.
  WriteInts(s, {StoredDouble(p.targetX), StoredDouble(p.targetY), p.divisionsX, p.divisionsY, p.targetPattern,
                p.targetOpacity, p.targetBlendMode, p.moveFramesLeft, p.moveFramesTotal, StoredDouble(p.targetZoomX),
                StoredDouble(p.targetZoomY), p.targetAngle, p.targetRed, p.targetGreen, p.targetBlue, p.startRed,
                p.startGreen, p.startBlue});
  WriteInts(
      s, {p.tintTarget, p.tintStart, p.tintFramesLeft, p.tintFramesTotal, p.shiftXTarget, p.shiftYTarget, p.shiftXStart,
          p.shiftYStart, p.shiftFramesLeft, p.shiftFramesTotal, p.focusXTarget, p.focusXStart, p.focusYTarget,
          p.focusYStart, p.focusFramesLeft, p.focusFramesTotal, p.focusZoomTarget, p.focusZoomStart});
  s.WriteInt8(p.scrollLinked);
  s.WriteInt8(p.tileWindowEdges);
  s.WriteInt8(p.useCorners);
  for (double x : p.targetCornerX) s.WriteInt32(StoredDouble(x));
  for (double y : p.targetCornerY) s.WriteInt32(StoredDouble(y));
  WriteInts(s, {p.blinkColor, p.blinkPeriod, p.blinkPhase, p.blinkMode});
  WriteInts(s, {p.breathZoomX, p.breathZoomY, p.breathPhase, p.breathHalfPeriod, p.breathCount});
  WriteInts(s, {p.animFromPattern, p.animToPattern, p.animCountdown, p.animInterval, p.animMode, p.animPattern});
  WriteInts(s, {p.shownMapEvent, p.shownCommonEvent, p.shownLine, p.movedMapEvent, p.movedCommonEvent, p.movedLine});
  WriteInts(s, {p.shapeKind, p.shapeParam, p.shapeFilled});
  WriteInts(s, {p.pivotXTarget, p.pivotXStart, p.pivotYTarget, p.pivotYStart, p.pivotFramesTotal, p.pivotFramesLeft});
  WriteInts(s, {p.extraZoomXTarget, p.extraZoomXStart, p.extraZoomYTarget, p.extraZoomYStart, p.extraZoomFramesTotal,
                p.extraZoomFramesLeft, p.extraAngleTarget, p.extraAngleStart, p.extraAngleFramesTotal,
                p.extraAngleFramesLeft});
  s.WriteInt32(p.nearestSampling);
  WriteInts(s, {p.extraOpacityTarget, p.extraOpacityStart, p.extraOpacityFramesTotal, p.extraOpacityFramesLeft});
  WriteInts(s, {p.movieTime, p.movieState, p.movieLoop, p.movieVolume, p.movieSpeed});
  s.WriteInt32(static_cast<int32_t>(p.filters.size()));
  for (const std::vector<int32_t>& entry : p.filters) {
    s.WriteInt32(static_cast<int32_t>(entry.size()));
    for (int32_t value : entry) s.WriteInt32(value);
  }
  WriteInts(s, {p.maskMode, p.screenshotKind});
  WriteInts(s, {p.cutEnabled, p.cutX, p.cutWidth, p.cutY, p.cutHeight});
  s.lastItemSize = 4;
  return true;
}

bool ReadPictureFromSave(Picture& p, SaveStream& s, bool live) {
  // Groups newer than this number are skipped, and their fields keep what the picture held, which
  // for the list reader is the construction defaults.
  const int16_t format = s.formatNumber;
  int16_t anchor = 0;
  if (!s.ReadInt32(p.number) || !ReadBool(s, p.fadingOut) || !ReadBool(s, p.erased) || !s.ReadInt16(anchor) ||
      !ReadBool(s, p.isString) || !ReadBool(s, p.isWindow))
    return false;
  p.targetAnchor = anchor;
  std::string text;
  if (!s.ReadText16(text)) return false;
  // Conversion comes before the name is stored, because ReloadLook looks the file up by it.
  if (!s.utf8) text = CodePageToUtf8KeepBlocks(text);
  if (p.isString)
    p.textRenderer.Text = format < 125 ? UpgradeEncodedTextCodes(text) : text;
  else
    p.fileName = text;
  if (!ReadDouble(s, p.targetX) || !ReadDouble(s, p.targetY) || !ReadInts(s, {&p.divisionsX, &p.divisionsY}))
    return false;
  // Needs the text and divisions read above.
  if (live) ReloadLook(p);
  if (!ReadInts(s, {&p.targetPattern, &p.targetOpacity, &p.targetBlendMode, &p.moveFramesLeft, &p.moveFramesTotal}) ||
      !ReadDouble(s, p.targetZoomX) || !ReadDouble(s, p.targetZoomY) ||
      !ReadInts(
          s, {&p.targetAngle, &p.targetRed, &p.targetGreen, &p.targetBlue, &p.startRed, &p.startGreen, &p.startBlue}))
    return false;
  if (format >= 105 &&
      !ReadInts(s, {&p.tintTarget, &p.tintStart, &p.tintFramesLeft, &p.tintFramesTotal, &p.shiftXTarget,
                    &p.shiftYTarget, &p.shiftXStart, &p.shiftYStart, &p.shiftFramesLeft, &p.shiftFramesTotal,
                    &p.focusXTarget, &p.focusXStart, &p.focusYTarget, &p.focusYStart, &p.focusFramesLeft,
                    &p.focusFramesTotal, &p.focusZoomTarget, &p.focusZoomStart}))
    return false;
  if (format >= 107 && !ReadBool(s, p.scrollLinked)) return false;
  if (format >= 114) {
    if (!ReadBool(s, p.tileWindowEdges) || !ReadBool(s, p.useCorners)) return false;
    for (double& x : p.targetCornerX)
      if (!ReadDouble(s, x)) return false;
    for (double& y : p.targetCornerY)
      if (!ReadDouble(s, y)) return false;
  }
  if (format >= 115 && !ReadInts(s, {&p.blinkColor, &p.blinkPeriod, &p.blinkPhase, &p.blinkMode})) return false;
  if (format >= 116 &&
      !ReadInts(s, {&p.breathZoomX, &p.breathZoomY, &p.breathPhase, &p.breathHalfPeriod, &p.breathCount}))
    return false;
  if (format >= 117 && !ReadInts(s, {&p.animFromPattern, &p.animToPattern, &p.animCountdown, &p.animInterval,
                                     &p.animMode, &p.animPattern}))
    return false;
  // The groups stand in stream order, not in order of format number. A format 115 record has the
  // blink group and this one but neither of the two between them, so sorting the tests would
  // misread it.
  if (format >= 115 && !ReadInts(s, {&p.shownMapEvent, &p.shownCommonEvent, &p.shownLine, &p.movedMapEvent,
                                     &p.movedCommonEvent, &p.movedLine}))
    return false;
  if (format >= 118 && !ReadInts(s, {&p.shapeKind, &p.shapeParam, &p.shapeFilled})) return false;
  if (format >= 129 && (!ReadInts(s, {&p.pivotXTarget, &p.pivotXStart, &p.pivotYTarget, &p.pivotYStart,
                                      &p.pivotFramesTotal, &p.pivotFramesLeft}) ||
                        !ReadInts(s, {&p.extraZoomXTarget, &p.extraZoomXStart, &p.extraZoomYTarget, &p.extraZoomYStart,
                                      &p.extraZoomFramesTotal, &p.extraZoomFramesLeft, &p.extraAngleTarget,
                                      &p.extraAngleStart, &p.extraAngleFramesTotal, &p.extraAngleFramesLeft}) ||
                        !s.ReadInt32(p.nearestSampling) ||
                        !ReadInts(s, {&p.extraOpacityTarget, &p.extraOpacityStart, &p.extraOpacityFramesTotal,
                                      &p.extraOpacityFramesLeft})))
    return false;
  if (format >= 135) {
    if (!ReadInts(s, {&p.movieTime, &p.movieState, &p.movieLoop, &p.movieVolume, &p.movieSpeed})) return false;
    p.movieRestorePending = 1;
  }
  if (format >= 137) {
    if (!ReadFilters(p, s, live) || !ReadInts(s, {&p.maskMode, &p.screenshotKind}) ||
        !ReadInts(s, {&p.cutEnabled, &p.cutX, &p.cutWidth, &p.cutY, &p.cutHeight}))
      return false;
    // Has to wait for the cut fields, which are the last of the record.
    ShrinkPictureToCut(p);
  }
  // Screen captures are not restored from a save.
  if ((!p.isString && p.fileName.empty()) || p.screenshotKind >= 1) {
    // In the running game the picture may already hold a graph and a cache entry, so it goes
    // through the full release. A scratch picture has loaded nothing and needs just the flags.
    if (live)
      FinishPictureErase(p);
    else
      p.erased = p.vacant = true;
  }
  return true;
}

bool WritePictureListToSave(const PictureList& list, SaveStream& s) {
  // The count is stored in 16 bits: 32767 pictures fit and 32768 are refused before anything is
  // written.
  if (list.pictures.size() > static_cast<size_t>(std::numeric_limits<int16_t>::max())) {
    ReportRuntimeError("Too many pictures to save: " + std::to_string(list.pictures.size()), "at most 32767", "");
    return false;
  }
  s.WriteInt16(static_cast<int16_t>(list.pictures.size()));
  for (const Picture& picture : list.pictures)
    if (!WritePictureToSave(picture, s)) return false;
  return true;
}

bool ReadPictureListFromSave(PictureList& list, SaveStream& s, bool live) {
  int16_t count = 0;
  if (!s.ReadInt16(count)) return false;
  // The smallest record is one of a format before 105 whose text is stored
  // empty, without its zero: the number (4), four flag bytes and the anchor
  // (4 + 2), the text length (2) and 18 int32 fields.
  constexpr size_t kSmallestRecord = 4 + 4 + 2 + 2 + 18 * 4;
  // Keeps a damaged count from causing a huge allocation. The smallest record is 84 bytes, so 840
  // bytes left admit a count of at most 10. A count that is too large sets overrun; a negative one
  // fails without it.
  if (count < 0 || static_cast<size_t>(count) > s.Remaining() / kSmallestRecord) {
    s.overrun = count >= 0;
    return false;
  }
  list.pictures.clear();
  list.pictures.resize(static_cast<size_t>(count));
  for (Picture& picture : list.pictures) ReadPictureFromSave(picture, s, live);
  // Drops pictures saved as erased along with those flagged while reading, such as captures and
  // refused divisions.
  list.pictures.erase(
      std::remove_if(list.pictures.begin(), list.pictures.end(), [](const Picture& p) { return p.erased; }),
      list.pictures.end());
  // Removing entries shifts the positions of those behind them, so the index is built after it.
  RebuildPictureIndex(list);
  // Success rests on the stream's overrun flag, not on the results of the single records.
  return !s.overrun;
}

namespace {

std::vector<uint8_t> EncodePictures(const PictureList& list) {
  return EncodeSavePart([&list](SaveStream& s) { return WritePictureListToSave(list, s); });
}

bool SavePicturesPart(SaveStream& stream, const GameSnapshot& snapshot) {
  // Even a list without pictures writes its count, so no bytes at all means that no list was
  // encoded.
  if (snapshot.pictures.bytes.empty()) return false;
  stream.WriteBytes(snapshot.pictures.bytes.data(), snapshot.pictures.bytes.size());
  return true;
}

// Into a snapshot the part is read into a scratch list, whose pictures hold
// their construction defaults where an older format lacks a field (as after
// a load into the running game), and kept in the current form; only a load
// into the running game changes the game.
bool LoadPicturesPart(SaveStream& stream, GameSnapshot* snapshot) {
  if (stream.Remaining() == 0) {
    if (snapshot) snapshot->pictures.bytes = EncodePictures(PictureList{});
    return true;
  }
  if (snapshot) {
    PictureList scratch;
    if (!ReadPictureListFromSave(scratch, stream, false)) return false;
    // Reached after a complete read, so a failed one leaves the snapshot's bytes as they were.
    snapshot->pictures.bytes = EncodePictures(scratch);
    return true;
  }
  // The old pictures go before the read starts; a read that then fails does not bring them back.
  ClearPictureList(GamePictures, true);
  return ReadPictureListFromSave(GamePictures, stream, true);
}

// The hooks that stood before this part was installed. Both are called without a null test, so
// they must be set by the time InstallPictureSaveHooks runs.
void (*ChainedCapture)(GameSnapshot&) = nullptr;
void (*ChainedEmpty)(GameSnapshot&) = nullptr;

void CapturePicturesPart(GameSnapshot& snapshot) {
  // The earlier hook runs first, so the picture bytes written next are not overwritten by it.
  ChainedCapture(snapshot);
  snapshot.pictures.bytes = EncodePictures(GamePictures);
}

void EmptyPicturesPart(GameSnapshot& snapshot) {
  ChainedEmpty(snapshot);
  snapshot.pictures.bytes = EncodePictures(PictureList{});
}

}  // namespace

void InstallPictureSaveHooks() {
  SaveHooks& hooks = GetSaveHooks();
  // A second install would store CapturePicturesPart as its own predecessor, and the next capture
  // would call itself without end.
  if (hooks.parts[SAVE_PART_PICTURES].load == &LoadPicturesPart) return;
  ChainedCapture = hooks.captureRunningGame;
  ChainedEmpty = hooks.makeEmptySnapshot;
  hooks.parts[SAVE_PART_PICTURES] = {&SavePicturesPart, &LoadPicturesPart};
  hooks.captureRunningGame = &CapturePicturesPart;
  hooks.makeEmptySnapshot = &EmptyPicturesPart;
}

// The picture record and the game's picture list: reset, copy, clearing, the
// number index, the search and the test-play watch lines of pictures.
#include "engine/presentation/Pictures.h"

#include <algorithm>
#include <utility>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/GameSettings.h"
#include "engine/base/TextUtil.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/base/EngineGlobals.h"

// The pictures must stay in ascending order of number, as the search below relies on it. The index
// holds 31 sampled numbers that shorten the search.
PictureList GamePictures;

void ResetPicture(Picture& picture) {
  // A fresh record carries every reset value; the members that a reset keeps
  // are moved back into place.
  Picture fresh;
  // Moving is enough because the whole old record is overwritten at the end. Members not carried
  // over take their default values, and no graph is released here.
  fresh.textRenderer = std::move(picture.textRenderer);
  fresh.divisionHandles = std::move(picture.divisionHandles);
  fresh.previousDivisionHandles = std::move(picture.previousDivisionHandles);
  fresh.loadedFileKey = std::move(picture.loadedFileKey);
  fresh.fileName = std::move(picture.fileName);
  std::copy(std::begin(picture.startCornerX), std::end(picture.startCornerX), fresh.startCornerX);
  std::copy(std::begin(picture.startCornerY), std::end(picture.startCornerY), fresh.startCornerY);
  std::copy(std::begin(picture.drawnCornerX), std::end(picture.drawnCornerX), fresh.drawnCornerX);
  std::copy(std::begin(picture.drawnCornerY), std::end(picture.drawnCornerY), fresh.drawnCornerY);
  fresh.queuedCommandTexts = std::move(picture.queuedCommandTexts);
  fresh.movieVolume = picture.movieVolume;
  fresh.movieSpeed = picture.movieSpeed;
  fresh.filters = std::move(picture.filters);
  fresh.unfilteredDivisionHandles = std::move(picture.unfilteredDivisionHandles);
  // The number is the list's sort key: a reset leaves it to the list.
  fresh.number = picture.number;
  picture = std::move(fresh);
}

void CopyPicture(Picture& destination, const Picture& source) { destination = source; }

void ShrinkPictureToCut(Picture& picture) {
  if (!picture.cutEnabled) return;
  // The cut can only make the picture smaller: width 100 with cut width 64 becomes 64, while width
  // 40 stays 40.
  picture.width = std::min(picture.width, picture.cutWidth);
  picture.height = std::min(picture.height, picture.cutHeight);
}

void ClearPictureList(PictureList& list, bool releaseImages) {
  list.pictures.clear();
  list.pictures.shrink_to_fit();
  list.indexedCount = 0;
  // The samples are cleared here because RebuildPictureIndex leaves them alone when the list is
  // empty.
  std::fill(std::begin(list.numberIndex), std::end(list.numberIndex), 0);
  if (!releaseImages) return;
  PictureImageCacheRecord& cache = PictureImageCache;
  // Each pass has to remove the front name for the loop to end, so no picture in GamePictures may
  // still show a cached image at this point. Owner -1 means that no picture numbered 0 or above is
  // left out of the in-use check.
  while (!cache.cachedNames.empty()) {
    ReleasePictureImageName(cache.cachedNames.front(), -1);
    FreeReleasedPictureImages();
  }
  cache.releasedImageNames.clear();
  cache.releasedImageOwners.clear();
}

void RebuildPictureIndex(PictureList& list) {
  list.indexedCount = static_cast<int32_t>(list.pictures.size());
  if (list.indexedCount == 0) return;
  for (int i = 1; i <= 31; ++i) {
    // The samples sit at 1/32 to 31/32 of the list: with 64 pictures they are positions 2, 4 and
    // so on up to 62. With i at most 31 the position stays below the count.
    const int64_t position = int64_t{list.indexedCount} * i / 32;
    list.numberIndex[i - 1] = list.pictures[static_cast<size_t>(position)].number;
  }
}

void FindPictureByNumber(int32_t number, int32_t& position) {
  const PictureList& list = GamePictures;
  // The result is the first position whose number is not below the one sought, or the list's size
  // when there is none. With pictures 1 to 64 and number 6, samples 3 and 5 move the start to
  // position 4, sample 7 stops the loop, and one step forward reaches position 5, which holds
  // number 6.
  position = 0;
  for (int j = 0; j <= 30; ++j) {
    // A sample equal to the number also stops the loop, so the start never jumps past a match.
    if (list.numberIndex[j] >= number) break;
    position = static_cast<int32_t>(int64_t{list.indexedCount} * (j + 1) / 32);
  }
  // The samples come from the last rebuild; never start past the real list.
  position = std::min(position, static_cast<int32_t>(list.pictures.size()));
  while (position < static_cast<int32_t>(list.pictures.size()) && list.pictures[position].number < number) ++position;
}

Picture* FindPicture(int32_t number) {
  int32_t position = 0;
  FindPictureByNumber(number, position);
  if (position >= static_cast<int32_t>(GamePictures.pictures.size())) return nullptr;
  Picture& picture = GamePictures.pictures[position];
  // The search also stops at the next higher number, so equality is checked here. The pointer
  // leads into the vector and becomes invalid when the list grows or pictures are erased before
  // it.
  return picture.number == number ? &picture : nullptr;
}

bool IsPictureWatched(int32_t number) {
  return DebugWindowShown >= 1 &&
         std::find(PictureWatchList.begin(), PictureWatchList.end(), number) != PictureWatchList.end();
}

std::string PictureWatchLine(int32_t number, const std::string& operation) {
  return FormatText(GetMessageTextUtf8(u"# PictureWatch=> %d <%s>"), number, operation.c_str()) + "\r\n     " +
         DebugLocationSuffix();
}

void AppendPictureWatchLine(const std::string& line) {
  // The line arrives as UTF-8 and is converted to the game's text encoding before it joins
  // DebugText.
  DebugText += Utf8ToCodePage(line, CurrentGameSettings.TextEncodingLocale);
  DebugText += "\r\n";
  DebugTextChanged = 1;
}

std::string FormatPictureWatchText(const Picture& picture, int32_t kind) {
  if (!IsPictureWatched(picture.number)) return "";
  static const char16_t* const kKinds[] = {u"New", u"Move", u"Delete"};
  // The range check guards the table; another kind gives an empty name, but the line is still
  // written.
  const std::string name = kind >= 0 && kind < 3 ? GetMessageTextUtf8(kKinds[kind]) : "";
  return PictureWatchLine(picture.number, name + "/" + GetMessageTextUtf8(u"D"));
}

std::vector<std::string> QueuedPictureTexts(const Picture& picture, int32_t kind, const std::string& text) {
  // A show keeps one while the debug window is open, a move or an erase
  // while any picture is watched.
  const bool kept = kind == 0 ? DebugWindowShown >= 1 : !PictureWatchList.empty();
  if (!TestPlay || !kept) return {text};
  // The second text is empty when this picture is not watched, so the two-entry form alone does
  // not mean there is a watch line.
  return {text, FormatPictureWatchText(picture, kind)};
}

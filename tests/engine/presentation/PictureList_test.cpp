// The picture list's number index and search against a plain lower bound,
// the record's reset, and the watch text of delayed commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"

namespace {

// Fills the list directly, in the order given and without sorting, so callers must pass ascending
// numbers for the search to work. The index is rebuilt last because pushing into the vector does
// not update it.
void FillList(const std::vector<int32_t>& numbers) {
  ClearPictureList(GamePictures, false);
  for (int32_t n : numbers) {
    Picture picture;
    picture.number = n;
    GamePictures.pictures.push_back(picture);
  }
  RebuildPictureIndex(GamePictures);
}

// The reference result: the position of the first number not less than n, or the size of the list
// when there is none. For a missing number this is where it would have to be inserted.
int32_t LowerBound(const std::vector<int32_t>& numbers, int32_t n) {
  return static_cast<int32_t>(std::lower_bound(numbers.begin(), numbers.end(), n) - numbers.begin());
}

// Numbers lie three apart, so two of three searches look for a missing one. With count 2 the list
// is -40, -37: searching -38 gives position 1 and -36 gives 2. The range starts 5 below the first
// number and ends 8 above the last, covering both ends.
TEST(PictureList, SearchMatchesLowerBoundForEverySize) {
  for (int count = 0; count <= 70; ++count) {
    std::vector<int32_t> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(i * 3 - 40);  // negatives first
    FillList(numbers);
    EXPECT_EQ(GamePictures.indexedCount, count);
    for (int32_t n = -45; n <= count * 3 - 35; ++n) {
      // A position of -7 cannot be a result, so a search that leaves its output untouched is
      // noticed.
      int32_t position = -7;
      FindPictureByNumber(n, position);
      ASSERT_EQ(position, LowerBound(numbers, n)) << "count " << count << " number " << n;
    }
  }
}

TEST(PictureList, EmptyListKeepsOldSamplesAndFindsPositionZero) {
  FillList({5, 6, 7});
  const int32_t sample = GamePictures.numberIndex[10];
  // Emptied directly and not through ClearPictureList, which would zero the samples. Rebuilding an
  // empty list just sets indexedCount to 0, so the search must go by that count and not trust
  // numberIndex, where values from the old list remain.
  GamePictures.pictures.clear();
  RebuildPictureIndex(GamePictures);
  EXPECT_EQ(GamePictures.indexedCount, 0);
  EXPECT_EQ(GamePictures.numberIndex[10], sample);
  int32_t position = -1;
  FindPictureByNumber(6, position);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(FindPicture(6), nullptr);
}

TEST(PictureList, ClearZeroesTheIndex) {
  FillList({1, 2, 3, 4});
  ClearPictureList(GamePictures, false);
  EXPECT_TRUE(GamePictures.pictures.empty());
  EXPECT_EQ(GamePictures.indexedCount, 0);
  for (int32_t entry : GamePictures.numberIndex) EXPECT_EQ(entry, 0);
}

// The reset is partial, and code reusing a record has to know which parts survive. Even the number
// stays at 12 instead of returning to -1, and queuedCommandTexts stays although queuedCommands is
// emptied. Zoom returns to 100, not 0.
TEST(PictureRecord, ResetKeepsTextsFiltersNamesAndHandleLists) {
  Picture picture;
  EXPECT_EQ(picture.number, -1);
  EXPECT_TRUE(picture.vacant);
  EXPECT_EQ(picture.tintTarget, 0x646464);
  EXPECT_EQ(picture.filterGraphHandle, -1);
  picture.number = 12;
  picture.fileName = "a.png";
  picture.divisionHandles = {4, 5};
  picture.filters = {{2, 3, 0, 0, 0}};
  picture.queuedCommandTexts = {{"x"}};
  picture.queuedCommands = {{1, 0}};
  picture.targetX = 30;
  picture.vacant = false;
  picture.graphHandle = 9;
  picture.targetZoomX = 250;
  ResetPicture(picture);
  EXPECT_EQ(picture.fileName, "a.png");
  EXPECT_EQ(picture.divisionHandles, (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(picture.filters.size(), 1u);
  EXPECT_EQ(picture.queuedCommandTexts.size(), 1u);
  EXPECT_TRUE(picture.queuedCommands.empty());
  EXPECT_EQ(picture.targetX, 0);
  EXPECT_EQ(picture.targetZoomX, 100.0);
  EXPECT_EQ(picture.graphHandle, 0);
  EXPECT_TRUE(picture.vacant);
  EXPECT_EQ(picture.number, 12);
}

TEST(PictureWatch, DelayedCommandTextsNameTheKindAndThePlace) {
  struct Case {
    int32_t window, number, kind, language;
    EventLocation at;
    std::string text;
  };
  // A place part of -1 is left out of the text: {-1, -1, 4} gives the line alone, {3, 7, 12} gives
  // map event, common event and line. Language 1 changes the wording of the place, but not the
  // heading.
  const Case cases[] = {
      {1, 5, 0, 0, {-1, -1, 4}, "# PictureWatch=> 5 <New/D>\r\n     -->[4行]"},
      {1, 5, 1, 0, {3, -1, 0}, "# PictureWatch=> 5 <Move/D>\r\n     -->[MapEv3/0行]"},
      {2, 5, 2, 0, {3, 7, 12}, "# PictureWatch=> 5 <Delete/D>\r\n     -->[MapEv3/ｺﾓﾝ7/12行]"},
      {1, 5, 2, 1, {-1, 7, 12}, "# PictureWatch=> 5 <Delete/D>\r\n     -->[Cmn7/Line12]"},
      {1, 6, 0, 0, {-1, -1, 4}, ""},  // not watched
      {0, 5, 0, 0, {-1, -1, 4}, ""},  // the debug window is closed
  };
  const int32_t language = UiLanguage;
  PictureWatchList = {2, 5};
  Picture picture;
  for (const Case& c : cases) {
    DebugWindowShown = c.window;
    UiLanguage = c.language;
    CurrentEventLocation = c.at;
    picture.number = c.number;
    EXPECT_EQ(FormatPictureWatchText(picture, c.kind), c.text) << c.number << " " << c.kind;
  }
  // Only a test play keeps the text with the command: a show's while the
  // window is open, a move's or an erase's while the watch is on.
  UiLanguage = language;
  const struct {
    int test, window;
    std::vector<int32_t> watched;
    size_t show, move;
  } kept[] = {{0, 1, {5}, 1, 1}, {1, 1, {5}, 2, 2}, {1, 0, {5}, 1, 2}, {1, 1, {}, 2, 1}};
  // The picture still carries number 5 from the last case above, so a watch list of {5} matches
  // it. One text means the file name alone; two mean that the watch text was added behind it.
  for (const auto& k : kept) {
    TestPlay = k.test;
    DebugWindowShown = k.window;
    PictureWatchList = k.watched;
    EXPECT_EQ(QueuedPictureTexts(picture, 0, "a.png").size(), k.show) << k.test << k.window;
    EXPECT_EQ(QueuedPictureTexts(picture, 1, "").size(), k.move) << k.test << k.window;
    // The file name has to stay at index 0 whether or not a watch text follows.
    EXPECT_EQ(QueuedPictureTexts(picture, 0, "a.png")[0], "a.png");
  }
  TestPlay = 0;
  DebugWindowShown = 0;
  PictureWatchList.clear();
  CurrentEventLocation = EventLocation{};
}

}  // namespace

// Showing file, window and shape pictures over ranges: the list that the
// range leaves, the size and pattern checks, the source grammar (shapes and
// the cut prefix), delays, and the start values of the transition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/ErrorReportHook.h"
#include "engine/map/MapStateServices.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"
#include "tests/fixtures/PictureWorld.h"

namespace {

// Shows pictures by file, by shape text and by four corners, and compares the resulting list
// entries with worked values. A fixture registers image sizes under paths, a helper builds the
// command values, and the show leaves its result in the shared globals GamePictures,
// PictureImageCache and LastRuntimeError, which the tests then read. Reports add up there, so they
// are cleared where a test starts counting afresh. A show with a delay stays in the picture's
// queue, which lets the range tests exercise the list without loading an image.
class PictureShowTest : public PictureWorldTest {
 protected:
  void SetUp() override {
    PictureWorldTest::SetUp();
    world.files["/game/Data/a.png"] = {64, 32};
    world.files["/game/Data/big.png"] = {200, 200};
    CurrentMap.ScrollX = CurrentMap.ScrollY = 0;
  }
  static PictureCommandValues File(const std::string& source, int32_t across = 1, int32_t down = 1) {
    PictureCommandValues v;
    v.source = source;
    v.divisionsX = across;
    v.divisionsY = down;
    return v;
  }
  // The 120 and 80 travel in the division fields, and kind 4 makes the source be read as a shape.
  static PictureCommandValues Window(const std::string& source) {
    PictureCommandValues v = File(source, 120, 80);
    v.kind = 4;
    return v;
  }
  // Numbers come in list order, so comparing them with a literal list catches wrong order and
  // duplicates as well as gaps.
  std::vector<int32_t> Numbers() const {
    std::vector<int32_t> numbers;
    for (const Picture& p : GamePictures.pictures) numbers.push_back(p.number);
    return numbers;
  }
};

TEST_F(PictureShowTest, RangesInsertInOrderAndReuse) {
  PictureCommandValues delayed = File("a.png");
  delayed.delay = 3;
  ShowFilePicture(4, 4, delayed);
  ShowFilePicture(6, 6, delayed);
  // The list is {4, 6} here, so index 1 is picture 6. The value 77 marks the entry: it survives
  // only if the overlapping range 5 to 7 reuses the picture instead of replacing it.
  GamePictures.pictures[1].targetX = 77;  // picture 6
  ShowFilePicture(5, 7, delayed);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{4, 5, 6, 7}));
  EXPECT_EQ(FindPicture(6)->targetX, 77);
  // One command comes from the range 6 to 6 and one from 5 to 7; reuse appends to the queue.
  EXPECT_EQ(FindPicture(6)->queuedCommands.size(), 2u);
  EXPECT_TRUE(FindPicture(5)->vacant);
  ShowFilePicture(9, 8, delayed);  // nothing
  EXPECT_EQ(Numbers().size(), 4u);
  EXPECT_EQ(LastRuntimeError.Count, 0);
}

// The warning depends on the distance between the two ends: 10000 - 1 = 9999 passes, 10001 - 1 =
// 10000 warns. A warning does not refuse the range, so all 10001 pictures are still made.
TEST_F(PictureShowTest, LargeRangesWarnAndAreCut) {
  PictureCommandValues delayed = File("a.png");
  delayed.delay = 1;
  ShowFilePicture(1, 10000, delayed);
  EXPECT_EQ(LastRuntimeError.Count, 0);
  ShowFilePicture(1, 10001, delayed);
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_EQ(LastRuntimeError.Text2, "1 - 10001");
  EXPECT_EQ(GamePictures.pictures.size(), 10001u);
  ShowFilePicture(20001, 10001, delayed);  // backwards: warns, shows nothing
  EXPECT_EQ(LastRuntimeError.Count, 2);
  EXPECT_EQ(GamePictures.pictures.size(), 10001u);
  ClearPictureList(GamePictures, false);
  // The distance between these ends is 2^32 - 1, which does not fit in 32 bits, so the range
  // arithmetic has to be wider than the picture numbers.
  ShowFilePicture(INT32_MIN, INT32_MAX, delayed);
  EXPECT_EQ(static_cast<int64_t>(GamePictures.pictures.size()), PICTURE_RANGE_LIMIT);
  // The cut keeps the low end of the range: the last number is the start plus the limit less one.
  EXPECT_EQ(GamePictures.pictures.back().number, INT32_MIN + PICTURE_RANGE_LIMIT - 1);
}

// The cell count must stay below 10000: 99 x 101 = 9999 is shown, 100 x 100 is refused. 65536 x
// 65536 is 2^32, which would wrap to 0 in 32 bits and slip under the limit. A division of 0 counts
// as 1, so 0 x 5 gives 5 cells.
TEST_F(PictureShowTest, DivisionLimits) {
  const struct {
    int32_t across, down;
    bool shown;
    int reports;
    int32_t cells;
  } cases[] = {{100, 100, false, 1, 0}, {99, 101, true, 0, 9999}, {0, 5, true, 0, 5}, {65536, 65536, false, 1, 0}};
  for (const auto& c : cases) {
    ClearDataReports();
    ClearPictureList(GamePictures, false);
    ShowFilePicture(1, 1, File("big.png", c.across, c.down));
    // A refused show still leaves an entry in the list, marked erased and without cells, so index
    // 0 exists in each case.
    const Picture& p = GamePictures.pictures[0];
    EXPECT_EQ(!p.erased, c.shown) << c.across << "x" << c.down;
    EXPECT_EQ(LastRuntimeError.Count, c.reports) << c.across << "x" << c.down;
    EXPECT_EQ(static_cast<int32_t>(p.divisionHandles.size()), c.cells);
  }
  TestPlay = 1;
  ClearDataReports();
  ShowFilePicture(2, 2, File("big.png", 0, 5));
  EXPECT_EQ(LastRuntimeError.Count, 1);  // test play reports, the show goes on
  EXPECT_EQ(FindPicture(2)->divisionsX, 1);
}

// FRAME turns the fill off, except for the line, which keeps 1. The two gradient numbers are
// joined as first x 1000 + second, so 012 and 345 give 12345. Each needs three digits: with 99 the
// text matches no shape, and the picture ends erased with kind and parameter at -1.
TEST_F(PictureShowTest, ShapeSources) {
  const struct {
    const char* source;
    int32_t kind, param, filled;
    bool erased;
  } cases[] = {
      {"<SQUARE>", 0, -1, 1, false},
      {"<SQUARE>FRAME", 0, -1, 0, false},
      {"<LINE>FRAME", 1, -1, 1, false},
      {"<CIRCLE> FRAME", 2, -1, 0, false},
      {"<TRI-UP>", 3, 4, 1, false},
      {"<TRI-DOWN>FRAME", 3, 1, 0, false},
      {"<TRI-LEFT>", 3, 2, 1, false},
      {"<TRI-RIGHT>", 3, 3, 1, false},
      {"<GRADX-999-000>", 4, 999000, 1, false},
      {"<GRADY-012-345>", 5, 12345, 1, false},
      {"<GRADX-99-000>", -1, -1, 1, true},
      {"<HEART>", -1, -1, 1, true},
  };
  for (const auto& c : cases) {
    ClearPictureList(GamePictures, false);
    ShowFilePicture(1, 1, Window(c.source));
    const Picture& p = GamePictures.pictures[0];
    EXPECT_EQ(p.erased, c.erased) << c.source;
    EXPECT_EQ(p.shapeKind, c.kind) << c.source;
    EXPECT_EQ(p.shapeParam, c.param) << c.source;
    EXPECT_EQ(p.shapeFilled, c.filled) << c.source;
    if (!c.erased) {
      EXPECT_EQ(p.divisionsX, 120);
      EXPECT_EQ(p.divisionsY, 80);
    }
  }
  ClearDataReports();
  // An unknown triangle direction is reported, yet the picture is shown, unlike the unknown shape
  // names above.
  ShowFilePicture(2, 2, Window("<TRI-SIDE>"));
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_FALSE(FindPicture(2)->erased);
}

// The prefix gives a start and an end, not a size: X10-50 is 40 wide. An end beyond the 64 x 32
// image is pulled back to its edge, so X40-500 leaves 64 - 40 = 24 and Y30-90 leaves 32 - 30 = 2.
// The stored file name has the prefix removed.
TEST_F(PictureShowTest, CutPrefix) {
  ShowFilePicture(1, 1, File("<CUT/X10-50/Y0-20>a.png"));
  Picture& p = GamePictures.pictures[0];
  EXPECT_EQ(p.fileName, "a.png");
  EXPECT_EQ(p.cutEnabled, 1);
  EXPECT_EQ(p.cutX, 10);
  EXPECT_EQ(p.cutWidth, 40);
  EXPECT_EQ(p.cutY, 0);
  EXPECT_EQ(p.cutHeight, 20);
  EXPECT_EQ(p.width, 40);
  EXPECT_EQ(p.height, 20);
  ShowFilePicture(2, 2, File("<CUT/X40-500/Y30-90>a.png"));
  Picture& wide = *FindPicture(2);
  EXPECT_EQ(wide.cutX, 40);
  EXPECT_EQ(wide.cutWidth, 24);
  EXPECT_EQ(wide.cutY, 30);
  EXPECT_EQ(wide.cutHeight, 2);
  EXPECT_EQ(wide.width, 24);
}

TEST_F(PictureShowTest, FirstShowFadesInAndALaterShowStartsFromTheCurrentLook) {
  PictureCommandValues v = File("a.png");
  v.x = 100;
  v.y = 50;
  v.frames = 30;
  v.opacity = 255;
  v.zoomX = 200;
  ShowFilePicture(1, 1, v);
  Picture& p = GamePictures.pictures[0];
  // With nothing shown before, only the opacity has a different start; position and zoom begin at
  // their targets, so the picture fades in without sliding or growing.
  EXPECT_EQ(p.startOpacity, 0);
  EXPECT_EQ(p.targetOpacity, 255);
  EXPECT_EQ(p.startX, 100);
  EXPECT_EQ(p.startZoomX, 200);
  EXPECT_EQ(p.moveFramesLeft, 30);
  EXPECT_EQ(p.moveFramesTotal, 30);
  EXPECT_EQ(PictureImageCache.cachedNames.size(), 1u);
  // Halfway through a move from 0 to 100 another show begins.
  p.startX = 0;
  // The show counts the current frame first, so 11 frames left are used as 10 of 20.
  p.moveFramesLeft = 11;
  p.moveFramesTotal = 20;
  v.x = 300;
  v.frames = 10;
  ShowFilePicture(1, 1, v);
  EXPECT_EQ(p.startX, 50);  // 100 + (0 - 100) x 10 / 20
  EXPECT_EQ(p.targetX, 300);
  EXPECT_EQ(p.moveFramesLeft, 10);
  // Relative, one frame on: added to the current position 300 + (50 - 300) x 9 / 10.
  v.relative = true;
  v.x = 5;
  v.frames = 0;
  ShowFilePicture(1, 1, v);
  EXPECT_EQ(p.startX, 75);
  // The offset 5 is added to the position reached, 75, and not to the former target 300.
  EXPECT_EQ(p.targetX, 80);
}

// The top left corner stood at (0, 0). Measured from the centre, the same place is half the size
// further on, (32, 16), so the start is rewritten for the new anchor and the picture does not
// jump.
TEST_F(PictureShowTest, AnchorChangeKeepsTheStartInPlace) {
  PictureCommandValues v = File("a.png");
  ShowFilePicture(1, 1, v);
  v.anchor = 1;  // centre of a 64 x 32 picture at zoom 100
  v.frames = 10;
  ShowFilePicture(1, 1, v);
  const Picture& p = GamePictures.pictures[0];
  EXPECT_EQ(p.startX, 32);
  EXPECT_EQ(p.startY, 16);
  EXPECT_EQ(p.targetAnchor, 1);
}

// Two cells allow patterns 1 and 2. Pattern 3 is reported, the earlier target 1 stays, and the 9
// frames are not taken over either.
TEST_F(PictureShowTest, PatternBeyondTheCellsKeepsTheOldOne) {
  ShowFilePicture(1, 1, File("a.png", 2, 1));
  PictureCommandValues v = File("a.png", 2, 1);
  v.pattern = 3;
  v.frames = 9;
  ShowFilePicture(1, 1, v);
  const Picture& p = GamePictures.pictures[0];
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_EQ(p.targetPattern, 1);
  EXPECT_NE(p.moveFramesTotal, 9);
}

TEST_F(PictureShowTest, DelayQueuesTheShowOnly) {
  PictureCommandValues v = File("a.png", 2, 3);
  v.delay = 5;
  v.relative = true;
  v.color = 0x1000000;
  ShowFilePicture(1, 1, v);
  const Picture& p = GamePictures.pictures[0];
  ASSERT_EQ(p.queuedCommands.size(), 1u);
  // In order: delay, kind, divisions, x and y, pattern, opacity, flags, frames, both zooms, angle,
  // anchor, colour and the relative flag. Replay reads by position, so a new value needs the
  // writer and the reader changed together.
  EXPECT_EQ(p.queuedCommands[0], (std::vector<int32_t>{5, 0, 2, 3, 0, 0, 1, 255, 0, 0, 100, 100, 0, 0, 0x1000000, 1}));
  EXPECT_EQ(p.queuedCommandTexts[0], (std::vector<std::string>{"a.png"}));
  EXPECT_EQ(p.graphHandle, 0);
  EXPECT_TRUE(p.vacant);
  EXPECT_TRUE(world.loads.empty());
}

TEST_F(PictureShowTest, ChangingTheSourceReleasesTheOldName) {
  world.files["/game/Data/b.png"] = {8, 8};
  ShowFilePicture(1, 1, File("a.png"));
  ShowFilePicture(1, 1, File("b.png"));
  EXPECT_EQ(PictureImageCache.releasedImageNames.count("a.png"), 1u);
  EXPECT_EQ(PictureImageCache.releasedImageOwners.at("a.png"), 1);
  // Changing the source merely marks the old name as released; this call is what drops it from the
  // cache.
  FreeReleasedPictureImages();
  EXPECT_EQ(PictureImageCache.cachedNames, (std::vector<std::string>{"b.png"}));
}

}  // namespace

namespace {

// Fixture for shows by four corners, given in the order top left, top right, bottom left, bottom
// right. Zoom and angle are sent as keep values, since the corners alone fix the outline.
class PictureCornerShowTest : public PictureWorldTest {
 protected:
  void SetUp() override {
    PictureWorldTest::SetUp();
    world.files["/game/Data/a.png"] = {64, 32};
  }
  static PictureCommandValues Corners(int32_t dx = 0) {
    PictureCommandValues v;
    v.source = "a.png";
    v.zoomX = v.zoomY = v.angle = PICTURE_KEEP;
    const int32_t x[4] = {10, 90, 20, 80}, y[4] = {10, 12, 60, 70};
    for (int k = 0; k < 4; ++k) v.cornerX[k] = x[k] + dx, v.cornerY[k] = y[k];
    return v;
  }
};

TEST_F(PictureCornerShowTest, FirstShowPlacesTheCornersAndFadesIn) {
  PictureCommandValues v = Corners();
  v.frames = 20;
  ShowPictureCorners(1, 1, v);
  const Picture& p = GamePictures.pictures[0];
  EXPECT_TRUE(p.useCorners);
  EXPECT_EQ(p.startCornerX[3], 80);
  EXPECT_EQ(p.targetCornerY[3], 70);
  EXPECT_EQ(p.startOpacity, 0);
  // The kept angle resolves to the new picture's 0; the keep marker itself must not end up in the
  // transition.
  EXPECT_EQ(p.startAngle, 0);
  EXPECT_EQ(p.moveFramesLeft, 20);
}

TEST_F(PictureCornerShowTest, RelativeShowAddsToTheCurrentCornersAndDelaysReplay) {
  ShowPictureCorners(1, 1, Corners());
  PictureCommandValues v = Corners(-10);
  // For a relative show these are offsets: corner 0 goes from 10 to 15 and corner 3 from 80 to 85.
  for (int k = 0; k < 4; ++k) v.cornerX[k] = 5, v.cornerY[k] = 0;
  v.relative = true;
  v.delay = 1;
  ShowPictureCorners(1, 1, v);
  Picture& p = GamePictures.pictures[0];
  ASSERT_EQ(p.queuedCommands.size(), 1u);
  // Delay, kind, 2 divisions, 8 corner values, 7 look values, anchor, colour and relative flag
  // make 22.
  EXPECT_EQ(p.queuedCommands[0].size(), 22u);
  // A delay of 1 falls due in the second update, so one call would leave the corners unchanged.
  UpdatePictures();
  UpdatePictures();
  EXPECT_EQ(p.targetCornerX[0], 15);
  EXPECT_EQ(p.targetCornerX[3], 85);
}

// A plain show has a single position, so the corners are reduced to their mean, (10 + 90 + 20 +
// 80) / 4 = 50, as the start of the new transition.
TEST_F(PictureCornerShowTest, AFileShowOfAnotherSourceEndsTheFreeTransform) {
  world.files["/game/Data/b.png"] = {8, 8};
  ShowPictureCorners(1, 1, Corners());
  PictureCommandValues v;
  v.source = "b.png";
  ShowFilePicture(1, 1, v);
  const Picture& p = GamePictures.pictures[0];
  EXPECT_FALSE(p.useCorners);
  EXPECT_EQ(p.startX, 50);  // from the corners' mean, 200 / 4
  EXPECT_EQ(p.targetX, 0);
}

}  // namespace

// Restoring the pictures' graphs: mode 0 keeps every handle, mode 1 gives
// new cells, filters again and the captures anew without leaking the old.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/presentation/MaskScreen.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/ScreenStateRecord.h"
#include "tests/fixtures/PictureWorld.h"

namespace {

// Adds an 80 x 40 file to the picture world, so a 4 x 2 division gives cells of 20 x 20.
class PictureRestoreTest : public PictureWorldTest {
 protected:
  void SetUp() override {
    PictureWorldTest::SetUp();
    world.files["/game/Data/a.png"] = {80, 40};
  }
  // Shows a.png under one number, passed as both ends of the range, and looks the picture up
  // afterwards because showing may create it. The reference points into the list, so adding
  // further pictures can invalidate it.
  Picture& Shown(int32_t number, int32_t across, int32_t down, int32_t pattern) {
    PictureCommandValues v;
    v.source = "a.png";
    v.divisionsX = across;
    v.divisionsY = down;
    v.pattern = pattern;
    ShowFilePicture(number, number, v);
    return *FindPicture(number);
  }
};

TEST_F(PictureRestoreTest, ModeZeroKeepsHandles) {
  Picture& p = Shown(1, 4, 2, 6);
  const int graph = p.graphHandle;
  const std::vector<int32_t> cells = p.divisionHandles;
  p.movieTime = 100;
  RestorePictureGraphics(0);
  EXPECT_EQ(p.graphHandle, graph);
  EXPECT_EQ(p.divisionHandles, cells);
  EXPECT_EQ(p.movieRestorePending, 1);
  EXPECT_EQ(world.loads.back(), "reload /game/Data/a.png");
}

TEST_F(PictureRestoreTest, ModeOneGivesNewCellsAndFiltersAgain) {
  Picture& p = Shown(1, 4, 2, 6);
  const std::vector<int32_t> cells = p.divisionHandles;
  ApplyPictureFilter(p, {3});
  // The restore runs the filters named in this list, in list order: {3} arrives as mode 6 and {2,
  // 4, ...} as mode 1.
  p.filters = {{3}, {2, 4, 0, 0, 0}};
  const int oldWork = p.filterGraphHandle;
  // Drops the record of the filter applied during the setup, leaving just the restore's own calls
  // to count.
  world.filters.clear();
  RestorePictureGraphics(1);
  // A filtered picture has the work graph's cells in divisionHandles, so the new cells of the file
  // are found in the unfiltered list. Index 5 of 4 x 2 is row 1, column 1, which starts at (20,
  // 20).
  ASSERT_EQ(p.unfilteredDivisionHandles.size(), 8u);
  const FakeGraph& sixth = world.graphs.at(p.unfilteredDivisionHandles[5]);
  EXPECT_EQ(sixth.x, 20);
  EXPECT_EQ(sixth.y, 20);
  for (size_t i = 0; i < cells.size(); ++i) EXPECT_NE(p.unfilteredDivisionHandles[i], cells[i]);
  EXPECT_EQ(world.filters.size(), 2u);
  EXPECT_EQ(world.filters[0][1], 6);
  EXPECT_EQ(world.filters[1][1], 1);
  EXPECT_TRUE(Released(oldWork));
}

TEST_F(PictureRestoreTest, CapturesAreRenewedAndTheOldReleased) {
  ScreenState.CaptureImage[1] = 5;
  world.graphs[7] = {320, 240};
  ScreenState.CaptureGraph[1] = 7;
  PictureCommandValues v;
  v.source = "<SCREENSHOT>";
  ScreenState.CapturedThisFrame[1] = 1;
  Picture* p = nullptr;
  ShowFilePicture(1, 1, v);
  p = FindPicture(1);
  ASSERT_FALSE(p->erased);
  // The old handle is kept for comparison, as the restore puts a new one into the screen state.
  // The picture has to follow it, or it would go on drawing from a graph that has been released.
  const int before = ScreenState.CaptureGraph[1];
  RestorePictureGraphics(1);
  EXPECT_NE(ScreenState.CaptureGraph[1], before);
  EXPECT_TRUE(Released(before));
  EXPECT_EQ(p->graphHandle, ScreenState.CaptureGraph[1]);
  EXPECT_EQ(p->divisionHandles.size(), 1u);
}

// Pictures showing the captures, cut, filtered or plain, beside a file
// picture: every mode-1 restore gives them cells of the new capture graph and
// frees the old ones, so the count of live graphs stays put; no graph is
// released twice and the screen state's capture graph never.
TEST_F(PictureRestoreTest, CapturePicturesLeakNoCellsOverRestores) {
  ScreenState.CaptureImage[0] = 4;
  ScreenState.CaptureImage[1] = 5;
  ScreenState.CaptureGraph[0] = NewGraph({320, 240});
  ScreenState.CaptureGraph[1] = NewGraph({320, 240});
  ScreenState.CapturedThisFrame[1] = 1;
  PictureCommandValues v;
  v.source = "<SCREENSHOT>";
  v.divisionsX = 2;
  ShowFilePicture(1, 2, v);
  // The cut from X 10 to 50 makes the picture 40 wide, where the plain halves of the 320-pixel
  // capture are 160 wide.
  v.source = "<CUT/X10-50/Y0-20><SCREENSHOT>";
  v.divisionsX = 1;
  ShowFilePicture(3, 3, v);
  v.source = "<MAP_SCREENSHOT>";
  ShowFilePicture(4, 4, v);
  Shown(5, 4, 2, 1);
  for (int32_t n = 1; n <= 4; ++n) ASSERT_FALSE(FindPicture(n)->erased) << n;
  Picture& filtered = *FindPicture(2);
  // The list entry is needed beside the applied filter, since it is what a restore uses to filter
  // the picture again.
  filtered.filters = {{3}};
  ApplyPictureFilter(filtered, {3});
  RestorePictureGraphics(1);
  // Counted after one restore, so the baseline is already a state that a restore leaves behind.
  // From there each round must free as many graphs as it makes.
  const int live = LiveGraphs();
  for (int round = 0; round < 3; ++round) {
    RestorePictureGraphics(1);
    EXPECT_EQ(LiveGraphs(), live) << round;
  }
  EXPECT_FALSE(ReleasedTwice());
  EXPECT_FALSE(Released(ScreenState.CaptureGraph[0]));
  EXPECT_FALSE(Released(ScreenState.CaptureGraph[1]));
  // Each row gives the picture number, the index of its capture graph, its cell count and its
  // width. The map capture uses index 0 and the full screenshot index 1.
  const struct {
    int32_t number;
    int capture;
    size_t cells;
    int32_t width;
  } shown[] = {{1, 1, 2, 160}, {2, 1, 2, 160}, {3, 1, 1, 40}, {4, 0, 1, 320}};
  for (const auto& c : shown) {
    const Picture& p = *FindPicture(c.number);
    // For the filtered picture graphHandle is the work graph, so its link to the capture is
    // checked through the unfiltered fields.
    const bool work = p.filterGraphHandle != -1;
    EXPECT_EQ(work ? p.unfilteredGraphHandle : p.graphHandle, ScreenState.CaptureGraph[c.capture]) << c.number;
    const std::vector<int32_t>& cells = work ? p.unfilteredDivisionHandles : p.divisionHandles;
    ASSERT_EQ(cells.size(), c.cells) << c.number;
    for (int32_t cell : cells) {
      EXPECT_FALSE(Released(cell)) << c.number;
      EXPECT_EQ(world.graphs.at(cell).source, ScreenState.CaptureGraph[c.capture]) << c.number;
    }
    EXPECT_EQ(p.width, c.width) << c.number;
  }
  EXPECT_NE(FindPicture(2)->filterGraphHandle, -1);
  // Once nothing shows them, the update frees the captures' cells as well.
  for (int32_t n = 1; n <= 5; ++n) ErasePicture(*FindPicture(n), 0, 0, 0x1000000);
  UpdatePictures();
  // The file's graph, the work graph and all cells are gone as well.
  EXPECT_EQ(LiveGraphs(), 2);  // the two capture graphs
  EXPECT_FALSE(ReleasedTwice());
}

// Division counts of 0 in the cache entry and in the picture are treated as 1. The restore
// therefore makes a single cell in place of the former four and does not divide the image size by
// zero.
TEST_F(PictureRestoreTest, SavedDivisionsOfZeroDoNotDivide) {
  Picture& p = Shown(1, 2, 2, 1);
  PictureImageCache.cachedDivisionsX[0] = 0;
  PictureImageCache.cachedDivisionsY[0] = 0;
  p.divisionsX = 0;
  RestorePictureGraphics(1);
  EXPECT_EQ(PictureImageCache.cachedCellHandles[0].size(), 1u);
}

}  // namespace

// The mask screen: the layer made by the first image, placement and
// clamping, the history that a rebuild replays, and missing files reported
// once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/ErrorReportHook.h"
#include "engine/presentation/MaskScreen.h"
#include "engine/base/EngineGlobals.h"
#include "tests/fixtures/PictureWorld.h"

namespace {

class MaskScreenTest : public PictureWorldTest {
 protected:
  void SetUp() override {
    PictureWorldTest::SetUp();
    // The odd height shows how half of it is rounded when an image is centred.
    world.files["/game/Data/m.png"] = {100, 51};
    savedScale = DisplayScale;
    DisplayScale = 1;
  }
  void TearDown() override {
    // DisplayScale is a global, so a test that sets it to 2 must not pass that on to the next one.
    DisplayScale = savedScale;
    PictureWorldTest::TearDown();
  }
  int savedScale = 1;
};

TEST_F(MaskScreenTest, FirstImageMakesTheLayerAndStartsTheHistory) {
  SetMaskImage(3, 4, 0, 0, "m.png");
  EXPECT_EQ(MaskScreen.layerCreated, 1);
  ASSERT_EQ(MaskScreen.history.size(), 2u);
  EXPECT_EQ(MaskScreen.history[0], (std::array<int32_t, 3>{-9999, -1, 0}));
  EXPECT_EQ(MaskScreen.history[1], (std::array<int32_t, 3>{3, 4, 0}));
  ASSERT_EQ(world.draws.size(), 2u);
  EXPECT_EQ(world.draws[0], "CreateMaskLayer()");
  ResetMaskScreen();  // a new game: the layer stays, emptied
  EXPECT_EQ(MaskScreen.layerCreated, 1);
  // The entry that is left is the starting one; the image's entry is gone.
  EXPECT_EQ(MaskScreen.history.size(), 1u);
  EXPECT_TRUE(MaskScreen.maskImages.empty());
}

TEST_F(MaskScreenTest, PlacementScaleAndClamp) {
  DisplayScale = 2;
  SetMaskImage(10, 10, 1, 1, "m.png");
  // The position is scaled before half the image is taken off: 10 * 2 - 50 = -30 and 10 * 2 - 25 =
  // -5.
  EXPECT_EQ(MaskScreen.history.back(), (std::array<int32_t, 3>{-30, -5, 1}));
  DisplayScale = 1;
  SetMaskImage(-20000, 7, 0, 0, "m.png");
  // Clamping stops at -9998, which keeps a placement distinct from the -9999 that begins the
  // history's starting entry.
  EXPECT_EQ(MaskScreen.history.back(), (std::array<int32_t, 3>{-9998, 7, 0}));
  const size_t before = MaskScreen.history.size();
  // A third argument of 2 adds nothing to the history.
  SetMaskImage(0, 0, 2, 0, "m.png");
  EXPECT_EQ(MaskScreen.history.size(), before);
  EXPECT_EQ(world.loads.size(), 1u);  // loaded once
}

TEST_F(MaskScreenTest, RebuildReplaysTheHistory) {
  DisplayScale = 2;
  FillMaskScreen(1);
  SetMaskImage(5, 5, 0, 0, "m.png");
  SetMaskImage(20, 0, 1, 0, "m.png");
  const auto history = MaskScreen.history;
  world.draws.clear();
  RebuildMaskScreen();
  EXPECT_EQ(MaskScreen.history, history);
  ASSERT_EQ(world.draws.size(), 6u);
  EXPECT_EQ(world.draws[3], "FillMask(1)");
  // The fill has to come before the images, in the order they were first made. The positions are
  // the scaled ones, 5 * 2 = 10 and 20 * 2 = 40, and must not be scaled a second time. Searching
  // from position 0 only compares the beginning of the text.
  EXPECT_EQ(world.draws[4].rfind("DrawMask(10,10,", 0), 0u);
  EXPECT_EQ(world.draws[5].rfind("DrawMask(40,0,", 0), 0u);
}

TEST_F(MaskScreenTest, MissingOrOutsideFilesAreReportedOnce) {
  for (const char* name : {"none.png", "../m.png"}) {
    ClearDataReports();
    SetMaskImage(0, 0, 0, 0, name);
    SetMaskImage(0, 0, 0, 0, name);
    EXPECT_EQ(LastRuntimeError.Count, 1) << name;
  }
  // The name that leads out of the folder is refused before any load, and the second call for
  // none.png does not try again.
  EXPECT_EQ(world.loads, (std::vector<std::string>{"/game/Data/none.png"}));
}

}  // namespace

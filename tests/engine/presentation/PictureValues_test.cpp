// The picture values events read: mid-transition values, scroll, zooms,
// sizes, corners, shown flags, and the mouse-over test of plain, zoomed,
// rotated and free-transformed pictures.
#include <gtest/gtest.h>

#include "engine/data/GameSettings.h"
#include "engine/map/MapStateServices.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "tests/fixtures/PictureWorld.h"

namespace {

// Shows one 40 x 20 file picture as picture 1, changes its fields by hand and reads the results
// through GetPictureValue. Editor version, map state, screen size and scale are globals the reads
// depend on, so SetUp fixes them and TearDown puts version, size and scale back and empties the
// map.
class PictureValuesTest : public PictureWorldTest {
 protected:
  void SetUp() override {
    PictureWorldTest::SetUp();
    world.files["/game/Data/a.png"] = {40, 20};
    savedEditor = CurrentGameSettings.EditorVersion;
    CurrentGameSettings.EditorVersion = 300;
    CurrentMap = MapState{};
    // The order width, height, scale is the one TearDown indexes.
    saved = {ScreenWidth, ScreenHeight, DisplayScale};
    ScreenWidth = 640, ScreenHeight = 480, DisplayScale = 1;
  }
  void TearDown() override {
    CurrentGameSettings.EditorVersion = savedEditor;
    CurrentMap = MapState{};
    ScreenWidth = saved[0], ScreenHeight = saved[1], DisplayScale = saved[2];
    PictureWorldTest::TearDown();
  }
  Picture& Shown(int32_t x, int32_t y) {
    PictureCommandValues v;
    v.source = "a.png";
    v.x = x;
    v.y = y;
    ShowFilePicture(1, 1, v);
    Picture& p = *FindPicture(1);
    // Ends the transition of the show command, so that reads give the target values until a test
    // sets frames left itself.
    p.moveFramesLeft = -1;
    p.startOpacity = 255;
    return p;
  }
  bool Over(Picture& p, int x, int y) {
    InputState.MouseX = x;
    InputState.MouseY = y;
    return GetPictureValue(p, 8) == 1;
  }
  int16_t savedEditor = 0;
  std::vector<int> saved;
};

TEST_F(PictureValuesTest, ValuesInTheMiddleOfATransition) {
  Picture& p = Shown(0, 0);
  // With 15 of 30 frames left the move from 0 to 100 is half done, which gives 50.
  p.targetX = 100, p.startX = 0, p.moveFramesTotal = 30, p.moveFramesLeft = 15;
  EXPECT_EQ(GetPictureValue(p, 0), 50);
  p.moveFramesLeft = -1;
  p.scrollLinked = true;
  p.targetX = 500;
  CurrentMap.ScrollX = 400;
  EXPECT_EQ(GetPictureValue(p, 0), 400);
  // Property 7 reads the height zoom while the width zoom is untouched, and the width zoom once
  // that is changed too.
  p.targetZoomY = p.startZoomY = 150;
  EXPECT_EQ(GetPictureValue(p, 7), 150);
  p.targetZoomX = p.startZoomX = 120;
  EXPECT_EQ(GetPictureValue(p, 7), 120);
  EXPECT_EQ(GetPictureValue(p, 2), 40);  // a file picture: its cell size whatever the zoom
  // Property 20 belongs to the free-transform corners, so without useCorners it reads -1 like a
  // number outside the range.
  for (int32_t property : {-1, 23, 13, 20, 10}) EXPECT_EQ(GetPictureValue(p, property), -1) << property;
  EXPECT_EQ(GetPictureValue(p, 9), 1);
  p.fadingOut = true;
  p.moveFramesLeft = 0;
  EXPECT_EQ(GetPictureValue(p, 9), 0);
}

TEST_F(PictureValuesTest, WindowSizeFollowsTheZoom) {
  PictureCommandValues v;
  v.kind = 4;
  v.source = "<SQUARE>";
  v.divisionsX = 200;
  v.divisionsY = 100;
  v.zoomX = v.zoomY = 50;
  ShowFilePicture(1, 1, v);
  Picture& p = *FindPicture(1);
  // Unlike the file picture above, a window's size is scaled: 200 x 100 at 50 percent reads 100 x
  // 50.
  EXPECT_EQ(GetPictureValue(p, 2), 100);
  EXPECT_EQ(GetPictureValue(p, 3), 50);
}

TEST_F(PictureValuesTest, MouseOverPlainZoomedAndRotated) {
  Picture& p = Shown(100, 100);
  EXPECT_TRUE(Over(p, 100, 100));
  // The right and bottom edges still count: 100 + 40 = 140 and 100 + 20 = 120, while x 141 is
  // outside.
  EXPECT_TRUE(Over(p, 140, 120));
  EXPECT_FALSE(Over(p, 141, 110));
  p.targetZoomX = p.startZoomX = 200;
  EXPECT_TRUE(Over(p, 170, 110));
  // Turned a quarter about its centre (140, 110): 80 x 20 becomes 20 x 80.
  p.targetAngle = p.startAngle = 900;
  // The turned box covers x 130 to 150 and y 70 to 150, so it gains (140, 135) and loses (175,
  // 110). Version 200 reverses both answers.
  EXPECT_TRUE(Over(p, 140, 135));
  EXPECT_FALSE(Over(p, 175, 110));
  CurrentGameSettings.EditorVersion = 200;  // the unrotated rectangle
  EXPECT_TRUE(Over(p, 175, 110));
  EXPECT_FALSE(Over(p, 140, 135));
}

TEST_F(PictureValuesTest, MouseOverAFreeTransformQuadrangle) {
  Picture& p = Shown(0, 0);
  p.useCorners = true;
  // Top-left, top-right, bottom-left, bottom-right of a slanted quadrangle.
  const double x[4] = {100, 200, 120, 260}, y[4] = {100, 100, 200, 200};
  for (int k = 0; k < 4; ++k) {
    p.targetCornerX[k] = p.startCornerX[k] = x[k];
    p.targetCornerY[k] = p.startCornerY[k] = y[k];
  }
  EXPECT_TRUE(Over(p, 180, 150));
  EXPECT_TRUE(Over(p, 250, 190));
  // At y 190 the left edge lies at 100 + 20 x 0.9 = 118, so x 105 misses although it is inside the
  // bounding box of 100 to 260.
  EXPECT_FALSE(Over(p, 105, 190));  // left of the slanted left edge
  EXPECT_FALSE(Over(p, 300, 150));
  EXPECT_EQ(GetPictureValue(p, 15), 200);
  EXPECT_EQ(GetPictureValue(p, 20), 200);
  // With corners in use the position is their mean: (100 + 200 + 120 + 260) / 4 = 170.
  EXPECT_EQ(GetPictureValue(p, 0), 170);
}

}  // namespace

// Drawing pictures, recorded call by call: the four bands, the transition's
// ends, colour passes, blend codes, rotation, free transform, scroll wrap,
// window skins, shapes and gradients.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/data/GameSettings.h"
#include "engine/map/MapStateServices.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"
#include "tests/fixtures/PictureWorld.h"

namespace {

// Shows pictures through the picture commands in a world that turns graphics calls into strings in
// world.draws, then compares those strings with expected ones. A test places a picture with Shown,
// sets its move and target fields by hand, clears world.draws and draws, so that no earlier call
// is counted. Setting moveFramesLeft to -1 ends the opening move and makes the target values the
// drawn ones. The screen size, chip size, editor version and map are globals that change the
// expected numbers, so the fixture fixes them before each test and puts them back or resets them
// afterwards.
class PictureDrawTest : public PictureWorldTest {
 protected:
  void SetUp() override {
    PictureWorldTest::SetUp();
    world.files["/game/Data/a.png"] = {40, 20};
    world.files["/game/Data/skin.png"] = {48, 48};
    // TearDown reads these four back by index, so the order here and there must stay the same.
    saved = {ScreenWidth, ScreenHeight, DisplayScale, ChipSize};
    ScreenWidth = 640, ScreenHeight = 480, DisplayScale = 1, ChipSize = 16;
    savedEditor = CurrentGameSettings.EditorVersion;
    CurrentGameSettings.EditorVersion = 300;
    CurrentMap = MapState{};
  }
  void TearDown() override {
    ScreenWidth = saved[0], ScreenHeight = saved[1], DisplayScale = saved[2], ChipSize = saved[3];
    CurrentGameSettings.EditorVersion = savedEditor;
    CurrentMap = MapState{};
    PictureWorldTest::TearDown();
  }
  // The settings come by value so that an empty source can be filled in without touching the
  // caller's copy. The number is passed as both ends of the range, so exactly one picture is
  // shown.
  Picture& Shown(int32_t number, PictureCommandValues v) {
    if (v.source.empty()) v.source = "a.png";
    ShowFilePicture(number, number, v);
    return *FindPicture(number);
  }
  static PictureCommandValues At(int32_t x, int32_t y) {
    PictureCommandValues v;
    v.x = x;
    v.y = y;
    return v;
  }
  // Drops the calls that only set blend mode or brightness, so tests of geometry need not list
  // them. Searching backwards from position 0 matches only at the start of the string.
  std::vector<std::string> DrawCalls() const {
    std::vector<std::string> calls;
    for (const std::string& call : world.draws)
      if (call.rfind("Blend", 0) != 0 && call.rfind("Bright", 0) != 0) calls.push_back(call);
    return calls;
  }
  std::vector<int> saved;
  int16_t savedEditor = 0;
};

TEST_F(PictureDrawTest, BandsSplitTheNumbers) {
  // The numbers sit on both sides of each band edge: -100000 still belongs to band -2 while -99999
  // is in band -1, and 99999 is in band 0 while 100000 opens band 1. Band 2 must stay empty.
  for (int32_t n : {-100001, -100000, -99999, -1, 0, 99999, 100000}) Shown(n, At(0, 0));
  const struct {
    int band;
    std::vector<int32_t> numbers;
  } cases[] = {{0, {0, 99999}}, {1, {100000}}, {-1, {-99999, -1}}, {-2, {-100001, -100000}}, {2, {}}};
  for (const auto& c : cases) {
    std::vector<int32_t> numbers;
    for (const Picture& p : GamePictures.pictures)
      if (PictureInBand(p.number, c.band)) numbers.push_back(p.number);
    EXPECT_EQ(numbers, c.numbers) << c.band;
    world.draws.clear();
    DrawPictureLayer(c.band);
    EXPECT_EQ(DrawCalls().size(), c.numbers.size());
  }
}

TEST_F(PictureDrawTest, TransitionEndsAndTheDrawnRectangle) {
  Picture& p = Shown(1, At(100, 50));
  const int cell = p.divisionHandles[0];
  // A picture at opacity 0 records nothing, so the start opacity is raised to let the first draw
  // of the move show up.
  p.startOpacity = 255;
  p.targetX = 200;
  p.startX = 100;
  p.moveFramesTotal = 30;
  p.moveFramesLeft = 30;
  world.draws.clear();
  DrawPicture(p, true);
  // With 15 of 30 frames left the picture is halfway from 100 to 200, hence the left edge at 150.
  p.moveFramesLeft = 15;
  DrawPicture(p, true);
  p.moveFramesLeft = 0;
  DrawPicture(p, true);
  const std::vector<std::string> drawn = DrawCalls();
  p.moveFramesTotal = 0;
  p.moveFramesLeft = -1;
  world.draws.clear();
  // Drawing with false records no call but still works out the drawn rectangle: left 200, right
  // 200 + 40, bottom 50 + 20. The move length of 0 comes back as 1.
  DrawPicture(p, false);
  EXPECT_TRUE(world.draws.empty());
  EXPECT_EQ(p.moveFramesTotal, 1);
  EXPECT_EQ(p.drawnLeft, 200);
  EXPECT_EQ(p.drawnRight, 240);
  EXPECT_EQ(p.drawnBottom, 70);
  const std::string c = std::to_string(cell);
  EXPECT_EQ(drawn, (std::vector<std::string>{"Stretched(100,50,140,70," + c + ")", "Stretched(150,50,190,70," + c + ")",
                                             "Stretched(200,50,240,70," + c + ")"}));
}

TEST_F(PictureDrawTest, ColourAboveNeutralAddsASecondPass) {
  PictureCommandValues v = At(0, 0);
  // The offsets from neutral are -127, 0 and 127. Red becomes 255 - 127 = 128; blue cannot pass
  // 255 in the first pass, so its surplus of 127 is added by a second draw in mode 2. The last two
  // calls return the device to neutral for whatever is drawn next.
  v.color = 50 * 65536 + 100 * 256 + 150;
  Picture& p = Shown(1, v);
  p.moveFramesLeft = -1;
  world.draws.clear();
  DrawPicture(p, true);
  const std::string c = std::to_string(p.divisionHandles[0]);
  EXPECT_EQ(world.draws, (std::vector<std::string>{
                             "Blend(1,255)", "Bright(128,255,255)", "Stretched(0,0,40,20," + c + ")", "Bright(0,0,127)",
                             "Blend(2,255)", "Stretched(0,0,40,20," + c + ")", "Blend(0,255)", "Bright(255,255,255)"}));
}

TEST_F(PictureDrawTest, BlendCodesThroughTheTable) {
  // The index is the picture's blend code and the value is the mode handed to the device. Codes 13
  // and 14 share mode 1 with code 0.
  const int expected[15] = {1, 2, 3, 11, 10, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  Picture& p = Shown(1, At(0, 0));
  p.moveFramesLeft = -1;
  for (int code = 0; code < 15; ++code) {
    p.targetBlendMode = code;
    world.draws.clear();
    DrawPicture(p, true);
    ASSERT_FALSE(world.draws.empty());
    EXPECT_EQ(world.draws[0], "Blend(" + std::to_string(expected[code]) + ",255)") << code;
  }
}

TEST_F(PictureDrawTest, NothingForNoOpacityOffScreenOrAMissingPattern) {
  Picture& p = Shown(1, At(0, 0));
  p.moveFramesLeft = -1;
  // Each change is made to a copy, so one case cannot hide the next. An empty record means that
  // even the blend and brightness calls are skipped. The picture is 20 high, so at -31 it ends
  // above the screen, and patterns count from 1.
  const struct {
    const char* what;
    void (*change)(Picture&);
  } cases[] = {
      {"opacity 0", [](Picture& q) { q.targetOpacity = 0; }},
      {"extra opacity", [](Picture& q) { q.extraAngleActive = true, q.extraOpacityTarget = -300; }},
      {"right of the screen", [](Picture& q) { q.targetX = 641; }},
      {"above", [](Picture& q) { q.targetY = -31; }},
      {"pattern 2 of 1", [](Picture& q) { q.targetPattern = 2; }},
      {"pattern 0", [](Picture& q) { q.targetPattern = 0; }},
  };
  for (const auto& c : cases) {
    Picture copy = p;
    c.change(copy);
    world.draws.clear();
    DrawPicture(copy, true);
    EXPECT_TRUE(world.draws.empty()) << c.what;
  }
}

TEST_F(PictureDrawTest, RotatedDrawsAboutTheCentre) {
  PictureCommandValues v = At(100, 100);
  // Angles are in tenths of a degree, so 3600 is a whole turn and takes the plain stretched path.
  v.angle = 3600;
  Picture& p = Shown(1, v);
  p.moveFramesLeft = -1;
  world.draws.clear();
  DrawPicture(p, true);
  ASSERT_EQ(DrawCalls().size(), 1u);
  EXPECT_EQ(DrawCalls()[0].rfind("Stretched(", 0), 0u);
  p.targetAngle = p.startAngle = 1;
  // At 200 percent the 40-pixel width becomes 80, which puts the centre at 100 + 40 = 140;
  // vertically it is 100 + 10 = 110. The pivot 20,10 is in unzoomed image pixels.
  p.targetZoomX = p.startZoomX = 200;
  world.draws.clear();
  DrawPicture(p, true);
  const std::string c = std::to_string(p.divisionHandles[0]);
  ASSERT_EQ(DrawCalls().size(), 1u);
  EXPECT_EQ(DrawCalls()[0], "Rotated(140,110,20,10,2,1,0.00174532924," + c + ")");
  // The older editor version takes another rotation call with no pivot, and its angle prints with
  // a different last digit.
  CurrentGameSettings.EditorVersion = 200;
  world.draws.clear();
  DrawPicture(p, true);
  EXPECT_EQ(DrawCalls()[0], "RotatedF(140,110,2,0.00174532925," + c + ")");
}

TEST_F(PictureDrawTest, FreeTransformQuadTakesCornersInQuadOrder) {
  Picture& p = Shown(1, At(0, 0));
  p.moveFramesLeft = -1;
  p.useCorners = true;
  // Corners are stored top-left, top-right, bottom-left, bottom-right, but the quad call goes
  // round the outline, so corner 3 (60,44) comes before corner 2 (10,40).
  const double x[4] = {10, 50, 10, 60}, y[4] = {10, 12, 40, 44};
  for (int k = 0; k < 4; ++k) {
    p.targetCornerX[k] = p.startCornerX[k] = x[k];
    p.targetCornerY[k] = p.startCornerY[k] = y[k];
  }
  world.draws.clear();
  DrawPicture(p, true);
  const std::string c = std::to_string(p.divisionHandles[0]);
  EXPECT_EQ(DrawCalls(), (std::vector<std::string>{"Quad(10,10,50,12,60,44,10,40," + c + ")"}));
  EXPECT_EQ(p.drawnCornerX[3], 60);
}

TEST_F(PictureDrawTest, FadingOutStaysAtTheTarget) {
  Picture& p = Shown(1, At(0, 0));
  p.targetX = 300;
  p.startX = 0;
  p.startOpacity = 255;
  p.moveFramesLeft = p.moveFramesTotal = 10;
  ErasePicture(p, 10, 0, 0x1000000);
  // Halfway through the fade the opacity is 127. The position is already 300, where an ordinary
  // move from 0 would give 150.
  p.moveFramesLeft = 5;
  world.draws.clear();
  DrawPicture(p, true);
  ASSERT_GE(world.draws.size(), 3u);
  EXPECT_EQ(world.draws[0], "Blend(1,127)");
  EXPECT_EQ(world.draws[2].rfind("Stretched(300,", 0), 0u);
}

TEST_F(PictureDrawTest, ScrollLinkedWrapsOnALoopingMap) {
  CurrentMap.Data.Info.Width = 50;  // 800 pixels
  CurrentMap.LoopX = 1;
  // Scroll is held in quarters of a pixel, so 400 shifts the picture by 100. The drawn left edge
  // is 850 - 100 - 800 = -50, one map width back.
  CurrentMap.ScrollX = 4 * 100;
  PictureCommandValues v = At(0, 0);
  v.flags = 0x100;
  Picture& p = Shown(1, v);
  p.moveFramesLeft = -1;
  p.targetX = p.startX = 850;  // 750 on the screen: past its right edge
  world.draws.clear();
  DrawPicture(p, true);
  EXPECT_EQ(p.loopOffsetX, -800);
  EXPECT_EQ(p.drawnLeft, -50);
}

TEST_F(PictureDrawTest, WindowSkinStretchedAndTiled) {
  PictureCommandValues v = At(10, 20);
  v.kind = 4;
  v.source = "skin.png";
  v.divisionsX = 100;
  // For this kind the divisions give the window's size in pixels. The window spans 10,20 to
  // 110,80, and 16-pixel borders leave 26,36 to 94,64 for the centre, which is drawn last although
  // its cell is number 4.
  v.divisionsY = 60;
  Picture& p = Shown(1, v);
  p.moveFramesLeft = -1;
  world.draws.clear();
  DrawPicture(p, true);
  std::vector<std::string> calls = DrawCalls();
  ASSERT_EQ(calls.size(), 9u);
  const std::string centre = std::to_string(p.divisionHandles[4]);
  EXPECT_EQ(calls[8], "StretchedF(26,36,94,64," + centre + ")");
  // The remainders are 84 mod 32 = 20 and 44 mod 32 = 12; their halves go into the call as 10,6,
  // across first.
  p.tileWindowEdges = true;
  world.draws.clear();
  DrawPicture(p, true);
  calls = DrawCalls();
  ASSERT_EQ(calls.size(), 9u);
  // Offsets ((60 - 16) mod 32) / 2 down and ((100 - 16) mod 32) / 2 across.
  EXPECT_EQ(calls[8], "PartRotated(26,36,94,64,10,6,1,0," + centre + ")");
}

TEST_F(PictureDrawTest, ShapesAndGradients) {
  const struct {
    const char* source;
    std::string call;
  } cases[] = {
      {"<SQUARE>FRAME", "Rect(10,20,110,80,16777215,0)"},
      {"<LINE>", "Line(10,20,110,80,1)"},
      {"<CIRCLE>", "Ellipse(60,50,50,30,1)"},
      {"<TRI-UP>", "Triangle(10,80,110,80,60,20,1)"},
  };
  for (const auto& c : cases) {
    ClearPictureList(GamePictures, false);
    PictureCommandValues v = At(10, 20);
    v.kind = 4;
    v.source = c.source;
    v.divisionsX = 100;
    v.divisionsY = 60;
    Picture& p = Shown(1, v);
    p.moveFramesLeft = -1;
    world.draws.clear();
    DrawPicture(p, true);
    ASSERT_EQ(DrawCalls().size(), 1u) << c.source;
    EXPECT_EQ(DrawCalls()[0], c.call);
  }
  // A gradient 4 pixels wide: 4 strips from colour A to B, then B.
  ClearPictureList(GamePictures, false);
  PictureCommandValues v = At(0, 0);
  v.kind = 4;
  v.source = "<GRADX-900-000>";
  v.divisionsX = 4;
  v.divisionsY = 2;
  Picture& g = Shown(1, v);
  g.moveFramesLeft = -1;
  world.draws.clear();
  DrawPicture(g, true);
  // Red falls by i * 255 / 4 in whole numbers: 0, 63, 127, 191, which leaves 255, 192, 128 and 64.
  // The closing strip in the end colour has no width here.
  const auto color = [](int r) { return std::to_string(r << 16); };
  EXPECT_EQ(DrawCalls(),
            (std::vector<std::string>{"Rect(0,0,1,2," + color(255) + ",1)", "Rect(1,0,2,2," + color(192) + ",1)",
                                      "Rect(2,0,3,2," + color(128) + ",1)", "Rect(3,0,4,2," + color(64) + ",1)",
                                      "Rect(4,0,4,2,0,1)"}));
  // Very wide and zoomed: only the strips on the screen are drawn.
  g.divisionsX = 100000;
  // The gradient is now a million pixels wide on a 640-pixel screen, so one strip per step would
  // far exceed the bound.
  g.targetZoomX = g.startZoomX = 1000;
  world.draws.clear();
  DrawPicture(g, true);
  EXPECT_LE(DrawCalls().size(), 700u);
}

}  // namespace

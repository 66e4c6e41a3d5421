// The panorama and the fog over a loaded-graphics list of stand-in handles:
// file texts, drift by frame rate, parallax and the four wrapped pieces.
#include "engine/map/ScrollLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GraphicList.h"
#include "engine/map/MapRenderer.h"
#include "engine/map/MapState.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/EngineGlobals.h"
#include "engine/interpreter/SystemValues.h"
#include "tests/fixtures/LibraryCallRecorder.h"

namespace {

constexpr int kImage = 500;  // the whole image's handle

struct Piece {
  int x, y, sx, sy, w, h, trans;
  bool operator==(const Piece&) const = default;
};
std::vector<Piece> Pieces;
std::vector<std::pair<int, int>> Blends;
int ImageW = 640, ImageH = 480;

class ScrollLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LibraryCalls.SetDrawBlending = [](int mode, int parameter) {
      Blends.push_back({mode, parameter});
      return 0;
    };
    LibraryCalls.DrawGraphPart = [](int x, int y, int sx, int sy, int w, int h, int, int trans, int, int) {
      Pieces.push_back({x, y, sx, sy, w, h, trans});
      return 0;
    };
    LibraryCalls.GetGraphHandleSize = [](int, int* w, int* h) {
      *w = ImageW;
      *h = ImageH;
      return 0;
    };
    Pieces.clear();
    Blends.clear();
    ImageW = 640;
    ImageH = 480;
    ClearDataReports();
    LoadedGraphics = LoadedGraphicEntries{};
    LoadedGraphics.NameIndex["pano.png"] = 0;
    LoadedGraphics.Entries.push_back({kImage});
    DataFolder = "";  // the images are named as they were registered
    ScreenWidth = 640;
    ScreenHeight = 480;
    DisplayScale = 1;
    FrameDivisor = 1;
    CurrentMap = MapState{};
    ScreenState = ScreenStateRecord{};
    SystemValueTableReset(ScreenState.SystemValues);
  }
  void TearDown() override { LoadedGraphics = LoadedGraphicEntries{}; }
  // The panorama named by a file text, loaded by the draw step.
  void LoadPanoramaText(const std::string& text) {
    ScreenState.TextGroup[0] = text;
    CurrentMap.PanoramaChanged = 1;
    DrawPanorama(panorama_);
  }
  LibraryCallRecorder calls_;
  ScrollLayerState panorama_, fog_;
};

TEST_F(ScrollLayerTest, FileTextsSetTheNameSpeedsAndParallax) {
  struct Case {
    const char* text;
    int32_t speedX, speedY, parallax;
  } cases[] = {
      {"pano.png", 3, 4, 7},     // one line: the name only
      {"pano.png\n8", 8, 4, 7},  // keeps the y speed and the parallax
      {"pano.png\r\n-2\r\n  5\r\n9", -2, 5, 9},
      {"pano.png\n1\n2\n5000", 1, 2, 999},
      {"pano.png\n1\n2\n-5000", 1, 2, -999},
  };
  for (const Case& c : cases) {
    ScreenState.SystemValues.Values[PANORAMA_NUMBER_VALUE + 1] = 3;
    ScreenState.SystemValues.Values[PANORAMA_NUMBER_VALUE + 2] = 4;
    ScreenState.ScrollLayerParallax[0] = 7;
    LoadPanoramaText(c.text);
    EXPECT_EQ(ScreenState.SystemValues.Values[PANORAMA_NUMBER_VALUE + 1], c.speedX) << c.text;
    EXPECT_EQ(ScreenState.SystemValues.Values[PANORAMA_NUMBER_VALUE + 2], c.speedY) << c.text;
    EXPECT_EQ(ScreenState.ScrollLayerParallax[0], c.parallax) << c.text;
    EXPECT_EQ(ScreenState.SystemValues.Values[PANORAMA_NUMBER_VALUE], -2);
    EXPECT_EQ(panorama_.ImageEntry, 0);
    EXPECT_EQ(CurrentMap.PanoramaChanged, 0);
  }
  EXPECT_EQ(LastRuntimeError.Count, 0);
}

TEST_F(ScrollLayerTest, MissingAndSmallImagesAreReportedAndDrawingGoesOn) {
  LoadPanoramaText("none.png");
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_EQ(LastRuntimeError.Text2, "none.png");
  EXPECT_TRUE(Pieces.empty());
  ImageW = 320;
  LoadPanoramaText("pano.png");
  EXPECT_EQ(LastRuntimeError.Count, 2);
  EXPECT_NE(LastRuntimeError.Text1.find("640"), std::string::npos);
  EXPECT_FALSE(Pieces.empty());
  // An empty name: no panorama.
  LoadPanoramaText("");
  EXPECT_EQ(ScreenState.SystemValues.Values[PANORAMA_NUMBER_VALUE], -1);
}

TEST_F(ScrollLayerTest, ANumberBeyondTheImageListNamesNoImage) {
  ScreenState.SystemValues.Values[PANORAMA_NUMBER_VALUE] = 5;
  DrawPanorama(panorama_);
  EXPECT_EQ(LastRuntimeError.Count, 0);
  EXPECT_EQ(panorama_.ImageEntry, -1);
  EXPECT_EQ(panorama_.LoadedNumber, 5);  // tried once per change
  EXPECT_TRUE(Pieces.empty());
}

TEST_F(ScrollLayerTest, DriftPerFrameFollowsTheFrameRate) {
  // At 30 frames per second the panorama drifts twice as far per frame and
  // the fog half as far.
  for (int divisor : {1, 2}) {
    FrameDivisor = divisor;
    for (bool fog : {false, true}) {
      ScrollLayerState layer;
      const int value = fog ? FOG_NUMBER_VALUE : PANORAMA_NUMBER_VALUE;
      ScreenState.SystemValues.Values[value + 1] = 8;
      ScreenState.TextGroup[fog ? 1 : 0] = "pano.png";
      (fog ? CurrentMap.FogChanged : CurrentMap.PanoramaChanged) = 1;
      fog ? DrawFog(layer) : DrawPanorama(layer);
      const int32_t before = layer.OffsetX;
      fog ? UpdateFogScroll(layer) : UpdatePanoramaScroll(layer);
      const int32_t step = fog ? 8 / divisor : 8 * divisor;
      EXPECT_EQ(layer.OffsetX - before, step) << "divisor " << divisor << (fog ? " fog" : " panorama");
      EXPECT_EQ(layer.OffsetY, 0);
    }
  }
}

TEST_F(ScrollLayerTest, ParallaxFollowsTheMapScroll) {
  LoadPanoramaText("pano.png\n0\n0\n0");
  CurrentMap.ScrollX = 4 * 100;  // 100 pixels
  UpdatePanoramaScroll(panorama_);
  EXPECT_EQ(panorama_.OffsetX, 0);  // parallax 0 stands still
  LoadPanoramaText("pano.png\n0\n0\n1");
  CurrentMap.ScrollX = 4 * 100;
  for (int i = 0; i < 3; ++i) UpdatePanoramaScroll(panorama_);
  // Parallax 1 moves with the map: 100 pixels left, wrapped into the image.
  EXPECT_EQ(panorama_.OffsetX, (640 - 100) * 8);
  CurrentMap.ScrollX = 4 * 740;  // one screen further: seamless
  UpdatePanoramaScroll(panorama_);
  EXPECT_EQ(panorama_.OffsetX, (640 - 100) * 8);
}

TEST_F(ScrollLayerTest, TheImageIsDrawnInFourWrappedPieces) {
  LoadPanoramaText("pano.png\n0\n0\n1");
  CurrentMap.ScrollX = 4 * 100;
  CurrentMap.ScrollY = 4 * 30;
  UpdatePanoramaScroll(panorama_);
  Pieces.clear();
  DrawPanorama(panorama_);
  const int ox = 540, oy = 450;
  EXPECT_EQ(Pieces, (std::vector<Piece>{{ox, oy, 0, 0, 640 - ox, 480 - oy, 0},
                                        {0, 0, 640 - ox, 480 - oy, ox, oy, 0},
                                        {0, oy, 640 - ox, 0, ox, 480 - oy, 0},
                                        {ox, 0, 0, 480 - oy, 640 - ox, oy, 0}}));
  EXPECT_EQ(Blends.back(), (std::pair<int, int>{0, 255}));
  // The fog: its blend setting and opacity, drawn with transparency.
  ScreenState.TextGroup[1] = "pano.png";
  CurrentMap.FogChanged = 1;
  ScreenState.SystemValues.Values[FOG_NUMBER_VALUE + 3] = 1;
  ScreenState.SystemValues.Values[FOG_NUMBER_VALUE + 4] = 300;
  Pieces.clear();
  DrawFog(fog_);
  EXPECT_EQ(Blends.back(), (std::pair<int, int>{2, 255}));
  ASSERT_FALSE(Pieces.empty());
  EXPECT_EQ(Pieces[0].trans, 1);
}

TEST_F(ScrollLayerTest, TheMapDrawWordBlendsThePanoramaAndHoldsTheFogBelowFull) {
  struct Case {
    bool fog;
    uint8_t word;  // the map-mask setting
    int32_t blend, opacity;
    std::pair<int, int> expected;  // blend mode and parameter
  };
  const Case cases[] = {
      {false, 0, 0, 0, {0, 255}},                                 // copied in ordinary play
      {false, 1, 0, 0, {1, 254}},                                 // blended through the mask
      {true, 0, 0, 255, {1, 255}},                                // fog: alpha at full opacity
      {true, 1, 0, 255, {1, 254}},                                // at most 255 - word
      {true, 1, -3, 300, {1, 254}}, {true, 1, 1, 100, {2, 100}},  // add, under the cap
      {true, 1, 2, 254, {3, 254}},                                // subtract
      {true, 0, 7, 300, {4, 255}},                                // multiply
      {true, 1, 0, -20, {1, 0}},                                  // never below 0
  };
  for (const Case& c : cases) {
    ScreenState.MapMask = c.word;
    ScreenState.SystemValues.Values[FOG_NUMBER_VALUE + 3] = c.blend;
    ScreenState.SystemValues.Values[FOG_NUMBER_VALUE + 4] = c.opacity;
    ScrollLayerState layer;
    ScreenState.TextGroup[c.fog ? 1 : 0] = "pano.png";
    (c.fog ? CurrentMap.FogChanged : CurrentMap.PanoramaChanged) = 1;
    Blends.clear();
    Pieces.clear();
    c.fog ? DrawFog(layer) : DrawPanorama(layer);
    const std::string at = std::string(c.fog ? "fog" : "panorama") + " word " + std::to_string(c.word) + " blend " +
                           std::to_string(c.blend) + " opacity " + std::to_string(c.opacity);
    EXPECT_EQ(Blends, (std::vector<std::pair<int, int>>{c.expected})) << at;
    // The panorama is drawn opaque and the fog with transparency either way.
    ASSERT_FALSE(Pieces.empty()) << at;
    EXPECT_EQ(Pieces[0].trans, c.fog ? 1 : 0) << at;
  }
}

// A map list of one map whose panorama field holds the number and whose
// panorama text field the text; `fields` fields in all.
void MapPanoramaList(int32_t number, const std::string& text, size_t fields) {
  SystemDatabase.Types.resize(1);
  DatabaseTypeData& list = SystemDatabase.Types[0];
  list.FieldCodes = {2000, 1000, 1001, 1002, 1003, 2001, 2002, 2003};
  list.FieldCodes.resize(fields);
  list.Entries.assign(1, MakeEmptyDatabaseEntry(list));
  if (fields > 4) list.Entries[0].Numbers[3] = number;
  if (fields > 7) SetDatabaseString(SystemDatabase, 0, 0, 7, text);
}

TEST_F(ScrollLayerTest, TheMapEntrySetsThePanorama) {
  struct Case {
    int32_t number;
    const char* text;
    size_t fields;
    int32_t numberAfter;
    const char* fileText;
    int32_t xSpeed, ySpeed, parallax;
    uint8_t pending;
  };
  const Case cases[] = {
      {3, "", 8, 3, "old.png", 1, 1, 3, 0},
      {-1, "", 8, -1, "old.png", 1, 1, 3, 0},
      {-2, "", 8, 9, "old.png", 1, 1, 3, 0},  // kept
      {-3, "pano.png\r\n8\r\n -2\r\n5000", 8, 9, "pano.png", 8, -2, 5000, 1},
      {-3, "pano.png\n8", 8, 9, "pano.png", 8, 0, 0, 1},  // lines not given read as 0
      {-3, "", 8, -1, "", 0, 0, 0, 0},
      {-3, "pano.png", 7, 9, "old.png", 1, 1, 3, 0},  // no text field
      {3, "", 4, 9, "old.png", 1, 1, 3, 0},           // no panorama field
  };
  int32_t* values = ScreenState.SystemValues.Values;
  for (const Case& c : cases) {
    values[PANORAMA_NUMBER_VALUE] = 9;
    values[PANORAMA_NUMBER_VALUE + 1] = values[PANORAMA_NUMBER_VALUE + 2] = 1;
    ScreenState.TextGroup[0] = "old.png";
    ScreenState.ScrollLayerParallax[0] = 3;
    CurrentMap.PanoramaChanged = 0;
    MapPanoramaList(c.number, c.text, c.fields);
    ApplyMapPanorama(0);
    const std::string at = std::to_string(c.number) + " \"" + c.text + "\"";
    EXPECT_EQ(values[PANORAMA_NUMBER_VALUE], c.numberAfter) << at;
    EXPECT_EQ(ScreenState.TextGroup[0], c.fileText) << at;
    EXPECT_EQ(values[PANORAMA_NUMBER_VALUE + 1], c.xSpeed) << at;
    EXPECT_EQ(values[PANORAMA_NUMBER_VALUE + 2], c.ySpeed) << at;
    EXPECT_EQ(ScreenState.ScrollLayerParallax[0], c.parallax) << at;
    EXPECT_EQ(CurrentMap.PanoramaChanged, c.pending) << at;
  }
  // The file text given at entry is loaded when the panorama is drawn; the
  // parallax stays as the entry set it.
  MapPanoramaList(-3, "pano.png\n0\n0\n5000", 8);
  ApplyMapPanorama(0);
  DrawPanorama(panorama_);
  EXPECT_EQ(values[PANORAMA_NUMBER_VALUE], -2);
  EXPECT_EQ(panorama_.ImageEntry, 0);
  EXPECT_EQ(ScreenState.ScrollLayerParallax[0], 5000);
  EXPECT_FALSE(Pieces.empty());
  SystemDatabase.Types.clear();
}

}  // namespace

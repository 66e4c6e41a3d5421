// The map part of a frame as a recorded call sequence: the pictures under
// the map, the lower layers, the characters by row with the upper tile rows
// between them, the high-priority player, the top layer and the fog.
#include "engine/shell/MapDrawOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/data/GameSettings.h"
#include "engine/data/GraphicList.h"
#include "engine/map/MapRenderer.h"
#include "engine/presentation/MaskScreen.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/presentation/ScreenEffects.h"
#include "engine/base/EngineGlobals.h"
#include "engine/shell/FrameSteps.h"
#include "engine/shell/GameScene.h"
#include "engine/interpreter/SystemValues.h"
#include "tests/fixtures/LoadedGraphicsFixture.h"
#include "tests/fixtures/LibraryCallRecorder.h"

namespace {

constexpr int kTiles = 1000;  // tile cell handles: kTiles + position
constexpr int kSheet = 2000;  // character sheet handles
std::vector<std::string> Calls;
bool RecordDrawState = false;  // sampling and mask switches join the calls

// Which character a draw of the sheet belongs to: the events stand in columns
// of their own (their x), the player in column 3.
int32_t CharacterColumn(int x) { return (x + 8) / 16; }

void RecordDraw(int left, int top, int graph) {
  if (graph >= kSheet)
    Calls.push_back("character " + std::to_string(CharacterColumn(left)));
  else
    Calls.push_back("tile " + std::to_string(graph - kTiles - 1) + " row " + std::to_string(top / 16));
}

// Screen pixels of a zoomed view back to the map's, the view centred on (0, 0).
int Unzoomed(int q) { return q * 100 / CurrentMap.ViewEffect[VIEW_CURRENT_ZOOM]; }

class MapDrawOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSteps_ = FrameSteps;
    LibraryCalls.SetDrawBlending = [](int, int) { return 0; };
    LibraryCalls.SetDrawBrightnessRGB = [](int, int, int) { return 0; };
    LibraryCalls.GetGraphHandleSize = [](int g, int* w, int* h) {
      *w = g == kSheet ? 48 : 128;
      *h = g == kSheet ? 64 : 128;
      return 0;
    };
    LibraryCalls.DrawGraphAt = [](int x, int y, int g, int) {
      RecordDraw(x, y, g);
      return 0;
    };
    LibraryCalls.DrawGraphStretched = [](int x1, int y1, int x2, int, int g, int) {
      // A sheet cell is placed by its centre, a tile by its corner.
      RecordDraw(g >= kSheet ? Unzoomed((x1 + x2) / 2) - 8 : Unzoomed(x1), Unzoomed(y1), g);
      return 0;
    };
    LibraryCalls.SetDrawSamplingMode = [](int mode) {
      if (RecordDrawState) Calls.push_back("sampling " + std::to_string(mode));
      return 0;
    };
    LibraryCalls.SetMaskLayerActive = [](int on) {
      if (RecordDrawState) Calls.push_back("mask " + std::to_string(on));
      return 0;
    };
    RecordDrawState = false;
    FrameSteps.ApplyScreenTone = [](ScreenStateRecord&, bool, bool, int32_t*) {};
    FrameSteps.DrawPictureLayer = [](int band) { Calls.push_back("pictures " + std::to_string(band)); };
    Calls.clear();
    LoadedGraphics = LoadedGraphicEntries{};
    RegisterLoadedGraphic("tiles.png", kTiles, 64);
    RegisterLoadedGraphic("c.png", kSheet, 12);
    CurrentGameSettings = GameSettings{};
    CurrentGameSettings.SettingBytes[7] = 3;
    ChipSize = 16;
    DataFolder = "";  // the images are named as they were registered
    DisplayScale = 1;
    ScreenWidth = 64;
    ScreenHeight = 48;
    ScreenState = ScreenStateRecord{};
    SystemValueTableReset(ScreenState.SystemValues);
    CurrentMap = MapState{};
    CurrentMap.MapNumber = 1;
    CurrentMap.Data.Info.Width = 4;
    CurrentMap.Data.Info.Height = 3;
    CurrentMap.Data.ResizeLayers(4, 3, MAP_EMPTY_TILE);
    CurrentMap.TileFlags.assign(64, 0);
    CurrentMap.TileFlags[32 + 9] = TILE_DRAW_AMONG;
    CurrentMap.TileSetFileNames[0] = "tiles.png";
    for (int row = 0; row < 3; ++row) {
      CurrentMap.Data.Layers[0][0][row] = row;  // below the characters
      CurrentMap.Data.Layers[1][1][row] = 9;    // among them, row by row
    }
    // Events 0 and 2 on row 0, event 1 on row 2, event 3 above all on row 0.
    CurrentMap.Events.resize(4);
    const int rows[4] = {0, 2, 0, 0};
    for (int i = 0; i < 4; ++i) Place(CurrentMap.Events[size_t(i)], i, rows[i]);
    CurrentMap.Events[3].drawAbove = 1;
    Player = Game_Player{};
    Place(Player, 3, 1);
    Player.drawAbove = 1;
    scene_.DrawOrder.RowUnit = RowUnitOfChipSize(16);
    MapRendererInit(scene_.Renderer, CurrentMap);
    scene_.PlayerSprite = CharacterSprite(SPRITE_CODE_PLAYER);
  }
  void TearDown() override {
    FrameSteps = savedSteps_;
    LoadedGraphics = LoadedGraphicEntries{};
    MaskScreen = MaskScreenRecord{};
    MapSamplingMode = 0;
  }
  // The calls up to the first character drawn.
  static std::vector<std::string> CallsBeforeCharacters() {
    auto first =
        std::find_if(Calls.begin(), Calls.end(), [](const std::string& c) { return c.rfind("character", 0) == 0; });
    return {Calls.begin(), first};
  }
  static void Place(Game_Character& c, int column, int row) {
    c.graphicName = "c.png";
    c.cellX = column * 2;
    c.cellY = row * 2;
    c.preciseX = c.cellX * 16 * 2;
    c.preciseY = c.cellY * 16 * 2;
  }
  LibraryCallRecorder calls_;
  FrameStepTable savedSteps_{};
  GameScene scene_;
};

TEST_F(MapDrawOrderTest, RowsInterleaveCharactersAndUpperTiles) {
  DrawMapLayers(scene_);
  const std::vector<std::string> expected{
      "pictures -100000", "tile 0 row 0", "tile 1 row 1", "tile 2 row 2",  // the lower layer
      "pictures -1",      "character 0",  "character 2",                   // row 0 in event order
      "tile 9 row 0",     "tile 9 row 1",
      "character 1",                                      // row 2
      "tile 9 row 2",     "character 3",  "character 3",  // the high list: event 3 (row 0), then the player (row 1)
  };
  EXPECT_EQ(Calls, expected);
}

TEST_F(MapDrawOrderTest, SamplingFollowsTheMapsSamplingMode) {
  // The map's sampling mode comes from the same setting byte as the
  // pictures'; 1 is smooth.
  const std::vector<std::string> tiles{"tile 0 row 0", "tile 1 row 1", "tile 2 row 2"};
  struct Case {
    uint8_t mode;
    std::vector<std::string> before, after;  // around the lower tiles
  };
  const Case cases[] = {
      {0, {}, {"sampling 0", "pictures -1", "sampling 0"}},
      {1, {"sampling 2"}, {"sampling 1", "pictures -1", "sampling 1"}},
      {2, {}, {"sampling 2", "pictures -1", "sampling 0"}},
  };
  RecordDrawState = true;
  for (const Case& c : cases) {
    MapSamplingMode = CurrentGameSettings.SettingBytes[18] = c.mode;
    Calls.clear();
    DrawMapLayers(scene_);
    std::vector<std::string> expected{"pictures -100000"};
    expected.insert(expected.end(), c.before.begin(), c.before.end());
    expected.insert(expected.end(), tiles.begin(), tiles.end());
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(CallsBeforeCharacters(), expected) << "mode " << int(c.mode);
  }
}

TEST_F(MapDrawOrderTest, TheMaskIsSwitchedOffBeforeTheLowerTiles) {
  RecordDrawState = true;
  MaskScreen.layerCreated = 1;
  ScreenState.MapMask = 1;  // the tiles go through the mask
  DrawMapLayers(scene_);
  const std::vector<std::string> start(Calls.begin(), Calls.begin() + 4);
  EXPECT_EQ(start, (std::vector<std::string>{"pictures -100000", "mask 0", "mask 1", "tile 0 row 0"}));
}

TEST_F(MapDrawOrderTest, AZoomedViewKeepsCharactersJustAboveTheTop) {
  Game_Character& raised = CurrentMap.Events[1];
  Place(raised, 1, 0);
  raised.drawOffsetY = -18;  // its foot line 2 pixels above the screen
  DrawMapLayers(scene_);
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "character 1"), 0);
  Calls.clear();
  CurrentMap.ViewEffect[VIEW_CURRENT_ZOOM] = 50;
  DrawMapLayers(scene_);
  const std::vector<std::string> expected{
      "pictures -100000", "tile 0 row 0", "tile 1 row 1", "tile 2 row 2", "pictures -1",
      "character 1",  // in the rows added before row 0
      "character 0",      "character 2",  "tile 9 row 0", "tile 9 row 1", "tile 9 row 2", "character 3", "character 3",
  };
  EXPECT_EQ(Calls, expected);
}

TEST_F(MapDrawOrderTest, AFarZoomedOutViewReachesCharactersFarDown) {
  CurrentMap.Data.Info.Height = 40;
  CurrentMap.Data.ResizeLayers(4, 40, MAP_EMPTY_TILE);
  Place(CurrentMap.Events[1], 1, 34);  // 34 rows down: beyond the rows an unzoomed view visits
  CurrentMap.ViewEffect[VIEW_CURRENT_ZOOM] = 10;
  DrawMapLayers(scene_);
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "character 1"), 1);
}

TEST_F(MapDrawOrderTest, ZoomAndScrollModesAddRowsBeforeRowZero) {
  // A 64 x 48 view of 16-pixel tiles: 8 rows per tile, 48 rows per cycle on
  // a map of 3 rows, 5 rows drawn unzoomed.
  struct Case {
    int32_t zoom, scrollMode, offset;
    int32_t base, rowsDrawn, offsetAfter;
  };
  const Case cases[] = {
      {100, 0, 0, 0, 5, 0},    {50, 0, 0, 8, 10, -1}, {200, 0, 0, 8, 5, -1},   {0, 0, 0, 8, 500, -1},
      {50, 0, -3, 24, 10, -3}, {100, 1, 0, 8, 5, -1}, {100, 1, -2, 16, 5, -2}, {50, 1, 0, 8, 10, -1},
  };
  for (const Case& c : cases) {
    CurrentMap.ViewEffect[VIEW_CURRENT_ZOOM] = c.zoom;
    ScreenState.ScrollMode = c.scrollMode;
    scene_.DrawOrder.FirstRowOffset = c.offset;
    BuildSpriteDrawOrder(scene_);
    const SpriteDrawOrder& order = scene_.DrawOrder;
    const std::string at = "zoom " + std::to_string(c.zoom) + " mode " + std::to_string(c.scrollMode);
    EXPECT_EQ(order.Base, c.base) << at;
    EXPECT_EQ(order.RowsDrawn, c.rowsDrawn) << at;
    EXPECT_EQ(order.RowLimit, c.rowsDrawn + 1) << at;
    EXPECT_EQ(order.FirstRowOffset, c.offsetAfter) << at;
    for (const auto& list : order.Lists) EXPECT_EQ(list.size(), size_t(c.base + 48 + 1)) << at;
  }
}

TEST_F(MapDrawOrderTest, APlayerAboveTheMapIsStillEntered) {
  Player.preciseY = -16 * 4 * 10;  // far above: a negative row
  Player.drawAbove = 0;
  BuildSpriteDrawOrder(scene_);
  ASSERT_FALSE(scene_.DrawOrder.Lists[1].empty());
  const auto& first = scene_.DrawOrder.Lists[1][0];
  EXPECT_NE(std::find(first.begin(), first.end(), SPRITE_CODE_PLAYER), first.end());
}

TEST_F(MapDrawOrderTest, EventSpritesFollowARebuiltEventList) {
  scene_.EventSprites.clear();
  CurrentMap.Events.resize(2);
  BuildSpriteDrawOrder(scene_);
  ASSERT_EQ(scene_.EventSprites.size(), 2u);
  EXPECT_EQ(scene_.EventSprites[1].Code, 1);
}

}  // namespace

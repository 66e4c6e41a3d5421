// The tile passes drawn through a recording table over a loaded-graphics list
// of numbered handles: which cell goes where in which pass, the autotile
// quarters and frames, the zoom, the image-size warnings and the tile
// questions.
#include "engine/map/MapRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/ErrorReportHook.h"
#include "engine/data/GraphicList.h"
#include "engine/map/MapState.h"
#include "engine/presentation/MaskScreen.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/EngineGlobals.h"
#include "tests/fixtures/LoadedGraphicsFixture.h"
#include "tests/fixtures/LibraryCallRecorder.h"

namespace {

constexpr int32_t E = MAP_EMPTY_TILE;
constexpr int kSubPixelSwitch = 122;  // system value: corners kept in floats
constexpr int kBase = 1000;  // base image handles: kBase + position
constexpr int kAuto = 2000;  // autotile 1 handles: kAuto + position

struct Draw {
  double x1, y1, x2, y2;
  int graph;
  bool operator==(const Draw&) const = default;
};
std::vector<Draw> Draws;
std::map<int, std::pair<int, int>> Sizes;

int RecordBlend(int, int) { return 0; }
int RecordAt(int x, int y, int graph, int) {
  Draws.push_back({double(x), double(y), -1, -1, graph});
  return 0;
}
int RecordStretched(int x1, int y1, int x2, int y2, int graph, int) {
  Draws.push_back({double(x1), double(y1), double(x2), double(y2), graph});
  return 0;
}
int RecordStretchedF(float x1, float y1, float x2, float y2, int graph, int) {
  Draws.push_back({x1, y1, x2, y2, graph});
  return 0;
}
int SizeOf(int graph, int* w, int* h) {
  *w = Sizes[graph].first;
  *h = Sizes[graph].second;
  return 0;
}

// An image already in the loaded-graphics list, w x h pixels.
void AddLoaded(const std::string& name, int first, int cells, int w, int h) {
  RegisterLoadedGraphic(name, first, cells);
  Sizes[first] = {w, h};
}

class MapRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LibraryCalls.SetDrawBlending = RecordBlend;
    LibraryCalls.DrawGraphAt = RecordAt;
    LibraryCalls.DrawGraphStretched = RecordStretched;
    LibraryCalls.DrawGraphStretchedF = RecordStretchedF;
    LibraryCalls.GetGraphHandleSize = SizeOf;
    ChipSize = 16;
    DataFolder = "";  // the images are named as they were registered
    DisplayScale = 1;
    ScreenWidth = 64;
    ScreenHeight = 48;
    LoadedGraphics = LoadedGraphicEntries{};
    Draws.clear();
    Sizes.clear();
    ClearDataReports();
    map_.Data.Info.Width = 4;
    map_.Data.Info.Height = 3;
    map_.Data.ResizeLayers(4, 3, E);
    map_.TileFlags.assign(96, 0);
    map_.TileSetFileNames[0] = "base.png";
    map_.TileSetFileNames[1] = "auto1.png";
    AddLoaded("base.png", kBase, 64, 128, 128);     // 8 x 8 tiles
    AddLoaded("auto1.png", kAuto, 6 * 10, 48, 80);  // 3 frames: 6 x 10 half tiles
  }
  void TearDown() override { LoadedGraphics = LoadedGraphicEntries{}; }
  // One frame: pass 0, pass 1 for each map row, pass 2.
  void DrawFrame() {
    DrawTileLayers(renderer_, 0, -1);
    for (int row = 0; row < 3; ++row) DrawTileLayers(renderer_, 1, row);
    DrawTileLayers(renderer_, 2, -1);
  }
  std::vector<Draw> PassDraws(int pass, int row = -1) {
    Draws.clear();
    DrawTileLayers(renderer_, pass, row);
    return Draws;
  }
  static Draw At(int x, int y, int graph) { return {double(x), double(y), -1, -1, graph}; }

  LibraryCallRecorder calls_;
  MapState map_;
  MapRenderer renderer_;
};

TEST_F(MapRendererTest, PlainTilesDrawTheirCellsAtTheirPlaces) {
  map_.Data.Layers[0][0][0] = 0;
  map_.Data.Layers[0][3][2] = 9;
  map_.Data.Layers[1][3][2] = 63;
  map_.Data.Layers[2][1][0] = 64;  // beyond the 64 cells: nothing
  MapRendererInit(renderer_, map_);
  EXPECT_EQ(PassDraws(0), (std::vector<Draw>{At(0, 0, kBase + 1), At(48, 32, kBase + 10), At(48, 32, kBase + 64)}));
  EXPECT_TRUE(PassDraws(1, 2).empty());
  EXPECT_TRUE(PassDraws(2).empty());
}

TEST_F(MapRendererTest, DrawClassesHoldLayersBackForTheirPass) {
  map_.TileFlags[32 + 5] = TILE_DRAW_AMONG;
  map_.TileFlags[32 + 6] = TILE_DRAW_ABOVE;
  map_.TileFlags[32 + 7] = TILE_DRAW_AMONG | TILE_DRAW_ABOVE;  // above wins
  // Cell (0,0): among on layer 1 under plain on layer 2: both wait for pass 1.
  map_.Data.Layers[0][0][0] = 1;
  map_.Data.Layers[1][0][0] = 5;
  map_.Data.Layers[2][0][0] = 2;
  // Cell (1,1): above on layer 0 holds layers 1 and 2 back until pass 2.
  map_.Data.Layers[0][1][1] = 6;
  map_.Data.Layers[1][1][1] = 3;
  map_.Data.Layers[2][1][1] = 4;
  map_.Data.Layers[0][2][1] = 7;
  MapRendererInit(renderer_, map_);
  EXPECT_EQ(PassDraws(0), (std::vector<Draw>{At(0, 0, kBase + 2)}));
  EXPECT_TRUE(PassDraws(1, 1).empty());
  EXPECT_EQ(PassDraws(1, 0), (std::vector<Draw>{At(0, 0, kBase + 6), At(0, 0, kBase + 3)}));
  EXPECT_TRUE(PassDraws(1, 0).empty());  // drawn once per frame
  // Drawn layer by layer: each cell's layers stay bottom first.
  EXPECT_EQ(PassDraws(2), (std::vector<Draw>{At(16, 16, kBase + 7), At(32, 16, kBase + 8), At(16, 16, kBase + 4),
                                             At(16, 16, kBase + 5)}));
}

TEST_F(MapRendererTest, AtZoom100APassDrawsLayerByLayerAndImageByImage) {
  map_.TileSetFileNames[2] = "auto2.png";
  AddLoaded("auto2.png", 3000, 6 * 10, 48, 80);
  // Row 0: base, autotile 1, base on layer 0; autotile 2 over the first
  // two cells on layer 1.
  map_.Data.Layers[0][0][0] = 1;
  map_.Data.Layers[0][1][0] = 200000;
  map_.Data.Layers[0][2][0] = 2;
  map_.Data.Layers[1][0][0] = 300000;
  map_.Data.Layers[1][1][0] = 300000;
  MapRendererInit(renderer_, map_);
  auto images = [](const std::vector<Draw>& draws) {
    std::vector<int> out;
    for (const Draw& d : draws) out.push_back(d.graph / 1000);
    return out;
  };
  const std::vector<int> grouped{1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
  EXPECT_EQ(images(PassDraws(0)), grouped);
  // Scaled and zoomed pieces are grouped alike: each still lies in its cell.
  map_.ViewEffect[VIEW_CURRENT_ZOOM] = 200;
  EXPECT_EQ(images(PassDraws(0)), grouped);
  DisplayScale = 2;
  map_.ViewEffect[VIEW_CURRENT_ZOOM] = 100;
  EXPECT_EQ(images(PassDraws(0)), grouped);
}

// The fewest runs of one image that drawing each layer's images in some
// order can give, over every order of every layer.
size_t FewestRuns(const std::vector<int> (&layers)[3]) {
  std::vector<int> orders[3] = {layers[0], layers[1], layers[2]};
  for (auto& order : orders) std::sort(order.begin(), order.end());
  size_t fewest = SIZE_MAX;
  do {
    do {
      do {
        std::vector<int> all;
        for (const auto& order : orders) all.insert(all.end(), order.begin(), order.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        fewest = std::min(fewest, all.size());
      } while (std::next_permutation(orders[2].begin(), orders[2].end()));
    } while (std::next_permutation(orders[1].begin(), orders[1].end()));
  } while (std::next_permutation(orders[0].begin(), orders[0].end()));
  return fewest;
}

TEST_F(MapRendererTest, ThePassDrawsTheFewestRunsOfOneImage) {
  map_.TileSetFileNames[2] = "auto2.png";
  AddLoaded("auto2.png", 3000, 6 * 10, 48, 80);
  auto runs = [](const std::vector<Draw>& draws) {
    std::vector<int> out;
    for (const Draw& d : draws)
      if (out.empty() || out.back() != d.graph / 1000) out.push_back(d.graph / 1000);
    return out;
  };
  const int32_t values[4] = {0, 1, 200000, 300000};  // by image: 1 base, 2 autotile 1, 3 autotile 2
  // Every choice of images for the three layers, each layer in its own row.
  for (int choice = 0; choice < 8 * 8 * 8; ++choice) {
    std::vector<int> layers[3];
    map_.Data.ResizeLayers(4, 3, E);
    size_t pieces = 0;
    for (int layer = 0; layer < 3; ++layer)
      for (int image = 1; image <= 3; ++image)
        if (choice >> (3 * layer + image - 1) & 1) {
          map_.Data.Layers[layer][layers[layer].size()][size_t(layer)] = values[image];
          layers[layer].push_back(image);
          pieces += image == 1 ? 1 : 4;
        }
    MapRendererInit(renderer_, map_);
    const std::vector<Draw> draws = PassDraws(0);
    EXPECT_EQ(runs(draws).size(), FewestRuns(layers)) << choice;
    EXPECT_EQ(draws.size(), pieces) << choice;  // every layer of every cell once
  }
  // One layer ending with the image the next starts with.
  map_.Data.ResizeLayers(4, 3, E);
  map_.Data.Layers[0][0][0] = 1;
  map_.Data.Layers[0][1][0] = 200000;
  map_.Data.Layers[1][1][1] = 1;
  MapRendererInit(renderer_, map_);
  EXPECT_EQ(runs(PassDraws(0)), (std::vector<int>{2, 1}));
}

TEST_F(MapRendererTest, AutotileQuartersFollowTheirPartDigitsAndFrames) {
  // Autotile 1 (stored 200000 + parts): upper-left kind 1, upper-right 2,
  // lower-left 3, lower-right 4.
  map_.Data.Layers[0][1][0] = 201234;
  map_.Data.Layers[1][2][0] = 100000;   // the empty autotile
  map_.Data.Layers[1][3][0] = 3300000;  // autotile 32: none
  MapRendererInit(renderer_, map_);
  ASSERT_EQ(renderer_.AutotileFrames[0], 3);
  const int F = 3;
  for (int counter : {0, 19, 20, 59, 60}) {
    map_.AnimationCounter = counter;
    const int a = counter / 20 % F;
    const std::vector<Draw> expected{
        At(16, 0, kAuto + 2 * (a + 2 * F * 1) + 1), At(24, 0, kAuto + 2 * (a + 2 * F * 2) + 2),
        At(16, 8, kAuto + 2 * a + 2 * F * 7 + 1), At(24, 8, kAuto + 2 * a + 2 * F * 9 + 2)};
    EXPECT_EQ(PassDraws(0), expected) << counter;
  }
}

TEST_F(MapRendererTest, AutotileCellsMatchTheLayoutOfTheImage) {
  // Cell numbers from 1 row by row, 2F per row: kind k's upper quarters lie
  // on half-tile row 2k at columns 2a, 2a + 1; its lower ones on row 2k + 1.
  for (int F : {1, 3, 8})
    for (int k = 0; k < 5; ++k)
      for (int a = 0; a < F; ++a) {
        const int row = 2 * k, column = 2 * a;
        EXPECT_EQ(AutotileQuarterCell(0, a, k, F), row * 2 * F + column + 1);
        EXPECT_EQ(AutotileQuarterCell(1, a, k, F), row * 2 * F + column + 2);
        EXPECT_EQ(AutotileQuarterCell(2, a, k, F), (row + 1) * 2 * F + column + 1);
        EXPECT_EQ(AutotileQuarterCell(3, a, k, F), (row + 1) * 2 * F + column + 2);
      }
}

TEST_F(MapRendererTest, ANegativeTileIsReportedOnceAndDrawnEmpty) {
  map_.Data.Layers[0][0][0] = -7;
  map_.Data.Layers[1][0][0] = 3;
  map_.Data.Layers[0][1][0] = -8;
  MapRendererInit(renderer_, map_);
  EXPECT_EQ(PassDraws(0), (std::vector<Draw>{At(0, 0, kBase + 4)}));
  DrawFrame();
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_NE(LastRuntimeError.Text3.find("-7"), std::string::npos);
}

TEST_F(MapRendererTest, TileIndexesBeyondTheFlagTableHaveNoClass) {
  map_.TileFlags.assign(0, 0);  // an empty table
  map_.Data.Layers[0][0][0] = 60;
  map_.Data.Layers[0][1][0] = 201111;
  MapRendererInit(renderer_, map_);
  EXPECT_EQ(PassDraws(0).size(), 5u);
}

TEST_F(MapRendererTest, ZoomMovesCornersAwayFromTheViewCentre) {
  ScreenWidth = 640;
  ScreenHeight = 480;
  map_.Data.Layers[0][2][0] = 1;  // its corner at (32, 0)
  map_.ViewEffect[VIEW_CURRENT_ZOOM] = 200;
  map_.ViewEffect[VIEW_CURRENT_X] = 16;
  map_.ViewEffect[VIEW_CURRENT_Y] = 0;
  MapRendererInit(renderer_, map_);
  EXPECT_EQ(PassDraws(0), (std::vector<Draw>{{48, 0, 80, 32, kBase + 2}}));
  // Display scale 2 doubles the corners and the centre.
  DisplayScale = 2;
  map_.ViewEffect[VIEW_CURRENT_ZOOM] = 150;
  EXPECT_EQ(PassDraws(0), (std::vector<Draw>{{64 + 16, 0, 96 + 32, 48, kBase + 2}}));
  map_.ViewEffect[VIEW_CURRENT_ZOOM] = 0;
  EXPECT_TRUE(PassDraws(0).empty());
}

TEST_F(MapRendererTest, TheCellCacheCoversWideScreens) {
  ScreenWidth = 16 * 300;
  ScreenHeight = 16 * 250;
  map_.Data.Info.Width = map_.Data.Info.Height = 260;
  map_.Data.ResizeLayers(260, 260, 1);
  MapRendererInit(renderer_, map_);
  DrawTileLayers(renderer_, 0, -1);
  // Every visible cell of the map (rows 0 to 251), each layer once.
  EXPECT_EQ(Draws.size(), size_t(260) * 252 * 3);
}

TEST_F(MapRendererTest, OriginAndLoopChooseTheVisibleCells) {
  map_.Data.Layers[0][0][0] = 1;
  map_.Data.Layers[0][3][2] = 2;
  MapRendererInit(renderer_, map_);
  renderer_.OriginX = -8;
  renderer_.OriginY = 4;
  EXPECT_EQ(PassDraws(0), (std::vector<Draw>{At(8, -4, kBase + 2), At(56, 28, kBase + 3)}));
  map_.LoopX = map_.LoopY = 1;
  renderer_.OriginX = -8;
  renderer_.OriginY = 4 + 48;  // wrapped into the map's height
  const std::vector<Draw> looped = PassDraws(0);
  EXPECT_NE(std::find(looped.begin(), looped.end(), At(-8, 28, kBase + 3)), looped.end());
  EXPECT_NE(std::find(looped.begin(), looped.end(), At(72, 44, kBase + 2)), looped.end());
}

TEST_F(MapRendererTest, ImageSizeWarnings) {
  struct Case {
    int baseWidth, autoWidth, autoHeight;
    int reports;
    const char* found;
  } cases[] = {
      {128, 48, 80, 0, ""},
      {112, 48, 80, 1, "112"},  // 7 tiles wide
      {128, 8, 80, 1, "8"},     // narrower than one tile: no frames
      {128, 48, 64, 1, "64"},
  };
  for (const Case& c : cases) {
    Sizes[kBase] = {c.baseWidth, 128};
    Sizes[kAuto] = {c.autoWidth, c.autoHeight};
    ClearDataReports();
    MapRendererInit(renderer_, map_);
    EXPECT_EQ(LastRuntimeError.Count, c.reports) << c.found;
    if (c.reports) {
      EXPECT_NE(LastRuntimeError.Text1.find(c.found), std::string::npos) << LastRuntimeError.Text1;
    }
    EXPECT_EQ(renderer_.AutotileFrames[0], c.autoWidth / 16);
  }
  // A base image 7 tiles wide: the warning names 128 first.
  Sizes[kBase] = {112, 128};
  Sizes[kAuto] = {48, 80};
  MapRendererInit(renderer_, map_);
  EXPECT_LT(LastRuntimeError.Text1.find("128"), LastRuntimeError.Text1.find("112"));
}

TEST_F(MapRendererTest, AGraphicNameThatCouldLeaveTheGameFolderLoadsNothing) {
  // Each name is registered as loaded, so only the name check can refuse it.
  const struct {
    const char* name;
    bool loads;
  } cases[] = {
      {"CharaChip/hero.png", true},  {"../../../../outside/evil.png", false},
      {"Fog/../../evil.png", false}, {"/etc/evil.png", false},
      {"C:evil.png", false},         {"%APPDATA%/evil.png", false},
      {"~/evil.png", false},         {"Panorama//evil.png", false},
  };
  int first = 9000;
  for (const auto& c : cases) {
    RegisterLoadedGraphic(c.name, first, 1);
    first += 10;
    const int32_t entry = LoadMapGraphic(c.name, 1, 1, 0);
    EXPECT_EQ(entry >= 0, c.loads) << c.name;
  }
}

TEST_F(MapRendererTest, TilePartAnswers) {
  map_.Data.Layers[1][1][0] = 201234;
  map_.Data.Layers[1][0][0] = 5;
  map_.AnimationCounter = 100;  // frame 5: 5 % 3 = 2
  MapRendererInit(renderer_, map_);
  DrawTileLayers(renderer_, 0, -1);
  struct Case {
    int kind, x, y;
    bool perQuarter;
    int32_t answer;
  } cases[] = {
      {0, 2, 0, true, 2},
      {0, 3, 0, true, 3},
      {0, 2, 1, true, 4},
      {0, 3, 1, true, 5},
      {0, 2, 0, false, 2345},
      {1, 2, 0, false, 3},
      {2, 2, 0, false, 3},
      {4, 3, 1, false, 60},
      {3, 2, 0, true, 2 * (2 + 6) + 1},
      {3, 3, 1, true, 4 + 6 * 9 + 2},
      {3, 2, 0, false, -1},
      {5, 2, 0, false, 77},
      {9, 2, 0, false, 9},
      // Plain tiles, the empty autotile and places outside the map.
      {0, 0, 0, true, 0},
      {1, 0, 0, false, 0},
      {2, 4, 0, false, 0},
      {4, 0, 2, false, 0},
      {3, 1, 1, true, 0},
      {0, 99, 0, true, 0},
      {2, -1, 0, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MapRendererGetTilePart(renderer_, c.kind, 77, c.x, c.y, 1, c.perQuarter), c.answer)
        << c.kind << " at " << c.x << "," << c.y;
}

TEST_F(MapRendererTest, TheMapMaskWordSwitchesTheMaskForEachPass) {
  static std::vector<int> switches;
  LibraryCalls.SetMaskLayerActive = [](int on) {
    switches.push_back(on);
    return 0;
  };
  MapRendererInit(renderer_, map_);
  struct Case {
    int32_t layer;
    uint8_t word;
    std::vector<int> expected;
  };
  const Case cases[] = {{0, 1, {}}, {1, 0, {0, 0, 0, 0, 0}}, {1, 1, {1, 1, 1, 1, 1}}};
  for (const Case& c : cases) {
    MaskScreen.layerCreated = c.layer;
    ScreenState.MapMask = c.word;
    switches.clear();
    DrawFrame();
    EXPECT_EQ(switches, c.expected) << "layer " << c.layer << " word " << int(c.word);
  }
  MaskScreen = MaskScreenRecord{};
  ScreenState = ScreenStateRecord{};
}

// Pass 0 through the lower-tile cache: a graph the recording table makes,
// drawn into on the first frame and on any change of what it shows, and
// composed with one draw on every frame.
class MapRendererCacheTest : public MapRendererTest {
 protected:
  static constexpr int kTarget = 9000;
  void SetUp() override {
    MapRendererTest::SetUp();
    Switches.clear();
    Created = 0;
    LibraryCalls.LayerCacheUsable = [] { return 1; };
    LibraryCalls.CreateRenderTargetGraph = [](int w, int h, int alpha) {
      ++Created;
      Sizes[kTarget] = {w, h};
      return alpha == 1 ? kTarget : -1;
    };
    LibraryCalls.ReleaseGraphHandle = [](int) { return 0; };
    LibraryCalls.GetDrawTargetHandle = [] { return -2; };
    LibraryCalls.SetDrawTarget = [](int target) {
      Switches.push_back(target);
      return 0;
    };
    LibraryCalls.GetDrawAreaRect = [](RECT* r) {
      *r = RECT{1, 2, 30, 40};
      return 0;
    };
    LibraryCalls.SetDrawArea = [](int l, int t, int r, int b) {
      EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{1, 2, 30, 40}));
      return 0;
    };
    LibraryCalls.ClearDrawTargetTransparent = [] { return 0; };
    Sizes[-2] = {ScreenWidth, ScreenHeight};  // the back screen
    // Layer 0 with plain tiles and an autotile; an among tile on layer 1
    // with a plain tile over it, which the cell cache holds back for pass 1.
    map_.TileFlags[32 + 5] = TILE_DRAW_AMONG;
    map_.Data.Layers[0][0][0] = 1;
    map_.Data.Layers[0][1][0] = 201234;
    map_.Data.Layers[0][2][1] = 2;
    map_.Data.Layers[1][2][1] = 5;
    map_.Data.Layers[2][2][1] = 3;
    map_.Data.Layers[2][3][2] = 4;
    MapRendererInit(renderer_, map_);
  }
  // The passes of the same state drawn directly by a renderer of its own.
  std::vector<std::vector<Draw>> DirectPasses() {
    LibraryCallTable cached = LibraryCalls;
    LibraryCalls.LayerCacheUsable = [] { return 0; };
    MapRenderer direct;
    MapRendererInit(direct, map_);
    direct.OriginX = renderer_.OriginX;
    direct.OriginY = renderer_.OriginY;
    std::swap(direct, renderer_);
    std::vector<std::vector<Draw>> passes{PassDraws(0), PassDraws(1, 1), PassDraws(2)};
    std::swap(direct, renderer_);
    LibraryCalls = cached;
    return passes;
  }
  std::vector<std::vector<Draw>> CachedPasses() { return {PassDraws(0), PassDraws(1, 1), PassDraws(2)}; }
  static std::vector<Draw> Composed(std::vector<Draw> draws) {
    draws.push_back(At(0, 0, kTarget));
    return draws;
  }
  static inline std::vector<int> Switches;
  static inline int Created = 0;
};

TEST_F(MapRendererCacheTest, ASecondIdenticalFrameComposesTheCacheWithOneDraw) {
  const std::vector<std::vector<Draw>> direct = DirectPasses();
  ASSERT_EQ(direct[1].size(), 2u);  // the among tile and the one over it
  EXPECT_EQ(CachedPasses(), (std::vector<std::vector<Draw>>{Composed(direct[0]), direct[1], direct[2]}));
  EXPECT_EQ(Switches, (std::vector<int>{kTarget, -2}));
  Switches.clear();
  // The second frame: one draw for pass 0, the other passes as before.
  EXPECT_EQ(CachedPasses(), (std::vector<std::vector<Draw>>{{At(0, 0, kTarget)}, direct[1], direct[2]}));
  EXPECT_TRUE(Switches.empty());
  EXPECT_EQ(renderer_.LowerTiles.Redraws, 1);
  EXPECT_EQ(renderer_.LowerTiles.Hits, 1);
  EXPECT_EQ(Created, 1);
}

TEST_F(MapRendererCacheTest, AnyChangeOfWhatPassZeroShowsRedrawsTheCache) {
  struct Case {
    const char* change;
    std::function<void()> apply;
  };
  const Case cases[] = {
      {"one cell", [&] { map_.Data.Layers[0][3][2] = 7; }},
      {"a cell under an among tile", [&] { map_.Data.Layers[0][2][1] = 6; }},
      {"the scroll", [&] { renderer_.OriginX += 1; }},
      {"the autotile frame", [&] { map_.AnimationCounter += AUTOTILE_FRAME_TICKS; }},
      {"a draw class",
       [&] {
         map_.TileFlags[32 + 7] = TILE_DRAW_ABOVE;
         MapRendererRefreshTileset(renderer_);
       }},
      {"a refreshed tileset", [&] { MapRendererRefreshTileset(renderer_); }},
      {"an image handle", [&] { LoadedGraphics.Entries[0][2] = 4321; }},
      {"the screen size",
       [&] {
         ScreenWidth = 80;
         Sizes[-2] = {80, 48};
       }},
      {"the display scale", [&] { DisplayScale = 2; }},
      {"sub-pixel drawing", [&] { ScreenState.SystemValues.Values[kSubPixelSwitch] = 1; }},
  };
  CachedPasses();
  for (const Case& c : cases) {
    c.apply();
    const std::vector<std::vector<Draw>> direct = DirectPasses();
    Switches.clear();
    EXPECT_EQ(CachedPasses(), (std::vector<std::vector<Draw>>{Composed(direct[0]), direct[1], direct[2]})) << c.change;
    EXPECT_EQ(Switches, (std::vector<int>{kTarget, -2})) << c.change;
    EXPECT_EQ(PassDraws(0), (std::vector<Draw>{At(0, 0, kTarget)})) << c.change;
  }
  EXPECT_EQ(Created, 2);  // made again for the new screen size
  // The animation counter within one autotile frame keeps the cache.
  map_.AnimationCounter += 1;
  EXPECT_EQ(PassDraws(0), (std::vector<Draw>{At(0, 0, kTarget)}));
  ScreenState.SystemValues.Values[kSubPixelSwitch] = 0;
}

TEST_F(MapRendererCacheTest, AScaledViewComposesItsScaledTilesWithOneDraw) {
  // The cache covers the draw target, into which the tiles go scaled as
  // they would go on screen; the composition is 1:1.
  DisplayScale = 2;
  const std::vector<std::vector<Draw>> direct = DirectPasses();
  ASSERT_FALSE(direct[0].empty());
  EXPECT_EQ(CachedPasses(), (std::vector<std::vector<Draw>>{Composed(direct[0]), direct[1], direct[2]}));
  EXPECT_EQ(CachedPasses(), (std::vector<std::vector<Draw>>{{At(0, 0, kTarget)}, direct[1], direct[2]}));
  EXPECT_EQ(renderer_.LowerTiles.Hits, 1);
}

TEST_F(MapRendererCacheTest, ZoomedViewsTheMaskLayerAndAGraphThatCannotBeDrawnIntoDrawDirectly) {
  const std::vector<Draw> direct = DirectPasses()[0];
  MaskScreen.layerCreated = 1;
  EXPECT_EQ(PassDraws(0), direct);
  MaskScreen = MaskScreenRecord{};
  LibraryCalls.SetDrawTarget = [](int) { return -1; };
  EXPECT_EQ(PassDraws(0), direct);
  EXPECT_EQ(PassDraws(0), direct);
  EXPECT_EQ(Created, 1);
  Created = 0;
  map_.ViewEffect[VIEW_CURRENT_ZOOM] = 200;
  const std::vector<Draw> zoomed = DirectPasses()[0];
  EXPECT_EQ(PassDraws(0), zoomed);
  EXPECT_EQ(Created, 0);
}

// The chip-list mode: chips of the screen state's chip-image table, by chip
// number (a tile index + 1), drawn instead of the tileset.
class MapRendererChipListTest : public MapRendererTest {
 protected:
  void SetUp() override {
    MapRendererTest::SetUp();
    ScreenState.ScrollMode = 1;
    ScreenState.ChipImageTable = ChipImageList{};
    AddChip(41, "tree.png", 4000, 0, -16, 4, 10, 16, 48);  // plain tile 8
    AddChip(3, "water.png", 5000, 2, 3, 2, 5, 16, 16);     // autotile 2
    AddChip(1, "one.png", 6000, 0, 0, 1, 1, 16, 16);       // autotile 0 with other parts
    AddChip(2, "missing.png", -1, 0, 0, 1, 1, 0, 0);       // no image
  }
  void TearDown() override {
    ScreenState.ScrollMode = 0;
    ScreenState.ChipImageTable = ChipImageList{};
    MapRendererTest::TearDown();
  }
  // Sets table entry i; a first handle of -1 leaves the image unloadable.
  static void AddChip(int i, const std::string& name, int first, int ox, int oy, int frames, int time, int w, int h) {
    ChipImageList& t = ScreenState.ChipImageTable;
    const size_t size = std::max(t.Files.size(), size_t(i) + 1);
    for (auto* list : {&t.OffsetX, &t.OffsetY, &t.FrameCounts, &t.FrameTimes}) list->resize(size);
    t.Files.resize(size);
    t.Files[i] = name;
    t.OffsetX[i] = ox;
    t.OffsetY[i] = oy;
    t.FrameCounts[i] = frames;
    t.FrameTimes[i] = time;
    if (first < 0) return;
    AddLoaded(name, first, frames, w * frames, h);
    for (int f = 1; f <= frames; ++f) Sizes[first + f] = {w, h};
  }
};

TEST_F(MapRendererChipListTest, ChipsAreDrawnWithTheirFrameAndOffset) {
  map_.Data.Layers[0][0][0] = 8;       // chip 41
  map_.Data.Layers[0][1][0] = 301234;  // chip 3
  map_.Data.Layers[1][1][0] = 100000;  // empty
  map_.Data.Layers[2][1][0] = 104444;  // empty
  map_.Data.Layers[0][2][0] = 101111;  // chip 1
  map_.Data.Layers[1][2][0] = -5;      // reported, nothing drawn
  map_.Data.Layers[0][3][0] = 500;     // chip 533: beyond the list
  map_.Data.Layers[1][3][0] = 201111;  // chip 2: no image
  map_.Data.Layers[0][0][2] = 8;
  map_.AnimationCounter = 25;
  MapRendererInit(renderer_, map_);
  ASSERT_EQ(renderer_.Chips.size(), 42u);
  EXPECT_EQ(renderer_.Chips[41].SizeCode, 16 * 10000 + 48);
  EXPECT_EQ(renderer_.Chips[2].Entry, -1);
  // Frames (25 / 10) % 4 = 2, (25 / 5) % 2 = 1 and 0.
  EXPECT_EQ(PassDraws(0), (std::vector<Draw>{At(0, -16, 4003), At(18, 3, 5002), At(32, 0, 6001), At(0, 16, 4003)}));
  EXPECT_TRUE(PassDraws(1, 0).empty());
  EXPECT_TRUE(PassDraws(2).empty());
  DrawFrame();
  EXPECT_EQ(LastRuntimeError.Count, 1);
  // A tile changed between frames is drawn in the next.
  map_.Data.Layers[2][3][1] = 101111;
  EXPECT_EQ(PassDraws(0).size(), 5u);
  // Outside the mode the tileset draws again.
  ScreenState.ScrollMode = 0;
  EXPECT_EQ(PassDraws(0), (std::vector<Draw>{At(0, 0, kBase + 9), At(0, 32, kBase + 9), At(48, 0, kAuto + 15),
                                             At(56, 0, kAuto + 16), At(48, 8, kAuto + 21), At(56, 8, kAuto + 22)}));
}

TEST_F(MapRendererChipListTest, DrawClassesAreThoseOfTheTileIndex) {
  map_.TileFlags[32 + 8] = TILE_DRAW_AMONG;  // tile index of plain tile 8
  map_.TileFlags[2] = TILE_DRAW_ABOVE;       // autotile 2
  map_.TileFlags[32 + 9] = TILE_DRAW_ABOVE;  // chip 41 + 1: not read
  map_.Data.Layers[0][0][1] = 8;
  map_.Data.Layers[0][1][1] = 300000;
  map_.Data.Layers[1][1][1] = 8;  // held back with the autotile under it
  MapRendererInit(renderer_, map_);
  EXPECT_TRUE(PassDraws(0).empty());
  EXPECT_TRUE(PassDraws(1, 0).empty());
  EXPECT_EQ(PassDraws(1, 1), (std::vector<Draw>{At(0, 0, 4001)}));
  EXPECT_EQ(PassDraws(2), (std::vector<Draw>{At(18, 19, 5001), At(16, 0, 4001)}));
}

TEST_F(MapRendererChipListTest, ZoomMovesTheChipsCornersAwayFromTheViewCentre) {
  map_.Data.Layers[0][0][0] = 8;
  map_.ViewEffect[VIEW_CURRENT_ZOOM] = 200;
  map_.ViewEffect[VIEW_CURRENT_X] = 16;
  map_.ViewEffect[VIEW_CURRENT_Y] = 0;
  MapRendererInit(renderer_, map_);
  // Corners (0, -16) and (16, 32) about (16, 0).
  EXPECT_EQ(PassDraws(0), (std::vector<Draw>{{-16, -32, 16, 64, 4001}}));
  // Display scale 2 scales the position, the offset and the size.
  DisplayScale = 2;
  map_.ViewEffect[VIEW_CURRENT_ZOOM] = 150;
  EXPECT_EQ(PassDraws(0), (std::vector<Draw>{{-16, -48, 32, 96, 4001}}));
  map_.ViewEffect[VIEW_CURRENT_ZOOM] = 0;
  EXPECT_TRUE(PassDraws(0).empty());
}

TEST_F(MapRendererChipListTest, TheVisibleRangeCoversAZoomedOutScreen) {
  map_.Data.Info.Width = map_.Data.Info.Height = 60;
  map_.Data.ResizeLayers(60, 60, 8);
  map_.ViewEffect[VIEW_CURRENT_X] = 32;
  map_.ViewEffect[VIEW_CURRENT_Y] = 24;
  MapRendererInit(renderer_, map_);
  for (int zoom : {100, 50, 30}) {
    map_.ViewEffect[VIEW_CURRENT_ZOOM] = zoom;
    renderer_.OriginX = 5;
    renderer_.OriginY = 7;
    // The frame drawn with its unzoomed corner, before the offset of -16.
    std::set<std::pair<double, double>> drawn;
    Draws.clear();
    DrawFrame();
    const double z = zoom / 100.0;
    for (const Draw& d : Draws) drawn.insert({std::round((d.x1 - 32) / z + 32), std::round((d.y1 - 24) / z + 24) + 16});
    // Every cell whose zoomed square meets the 64 x 48 screen is there.
    for (int row = 0; row < 60; ++row)
      for (int column = 0; column < 60; ++column) {
        const double x = column * 16 - 5, y = row * 16 - 7;
        const double left = 32 + (x - 32) * z, top = 24 + (y - 24) * z;
        if (left >= 64 || top >= 48 || left + 16 * z <= 0 || top + 16 * z <= 0) continue;
        EXPECT_EQ(drawn.count({x, y}), 1u) << zoom << ": " << column << "," << row;
      }
  }
  // A far zoomed-out view is cut to 150 cells each way, about the centre.
  map_.Data.Info.Width = map_.Data.Info.Height = 400;
  map_.Data.ResizeLayers(400, 400, 8);
  map_.ViewEffect[VIEW_CURRENT_ZOOM] = 1;
  renderer_.OriginX = renderer_.OriginY = 100 * 16;
  DrawFrame();
  EXPECT_EQ(renderer_.ChipColumns, CHIP_LIST_SPAN_LIMIT);
  EXPECT_EQ(renderer_.ChipRows, CHIP_LIST_SPAN_LIMIT);
  EXPECT_LT(renderer_.ChipFirstColumn, 0);
  EXPECT_GT(renderer_.ChipFirstColumn + CHIP_LIST_SPAN_LIMIT, 64 / 16);
  EXPECT_EQ(map_.ViewFirstRow, renderer_.ChipFirstRow);  // the characters' wrap bound follows the view
}

}  // namespace

// Golden pictures of the tile layers drawn on the Direct3D 11 device from
// generated tileset images whose cells are numbered by colour, compared with
// the picture the reference model of the map (MapPictureModel) paints pixel
// by pixel.  A failing
// picture is written out beside its expected one and their difference, in
// MapRenderer_failures beside the test program.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "engine/data/DataServices.h"
#include "engine/data/GraphicList.h"
#include "engine/map/MapRenderer.h"
#include "engine/map/MapState.h"
#include "engine/base/EngineGlobals.h"
#include "tests/fixtures/GoldenPictures.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/MapPictureModel.h"

using namespace ViRer;

namespace {

constexpr int kTile = MAP_MODEL_TILE, kW = 640, kH = 480;
constexpr int kMapW = 4, kMapH = 3;

class MapRendererPictureTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    Graphics_D3D11_ClearDrawTargets();
    folder_ =
        std::filesystem::temp_directory_path() / ("maprender_" + std::to_string(getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    ChipSize = kTile;
    DataFolder = folder_.string() + "/";  // the images are named relative to it, as the game names them
    DisplayScale = 1;
    ScreenWidth = kW;
    ScreenHeight = kH;
    const std::string base = (folder_ / "base.png").string(), autotile = (folder_ / "auto.png").string();
    WriteRgbaPng(base, MAP_MODEL_BASE_WIDTH, MAP_MODEL_BASE_HEIGHT, &MapModelBaseImageTexel);
    WriteRgbaPng(autotile, MAP_MODEL_AUTOTILE_WIDTH, MAP_MODEL_AUTOTILE_HEIGHT, &MapModelAutotileImageTexel);
    map_.Data.Info.Width = kMapW;
    map_.Data.Info.Height = kMapH;
    map_.Data.ResizeLayers(kMapW, kMapH, MAP_EMPTY_TILE);
    map_.TileFlags.assign(64, 0);
    map_.TileFlags[32 + 3] = TILE_DRAW_AMONG;
    map_.TileFlags[32 + 4] = TILE_DRAW_ABOVE;
    map_.TileSetFileNames[0] = "base.png";
    map_.TileSetFileNames[1] = "auto.png";
    map_.LoopX = map_.LoopY = 1;  // the map repeats over the screen
    const int32_t ground[kMapH][kMapW] = {{0, 1, 2, 201234}, {5, 6, 200000 + 4321, 7}, {200000, 8, 9, 10}};
    for (int y = 0; y < kMapH; ++y)
      for (int x = 0; x < kMapW; ++x) map_.Data.Layers[0][x][y] = ground[y][x];
    map_.Data.Layers[1][1][0] = 3;   // among the characters: drawn with pass 1
    map_.Data.Layers[1][2][1] = 4;   // above them: pass 2
    map_.Data.Layers[2][1][0] = 15;  // half clear over the among tile
    map_.Data.Layers[2][0][2] = 15;  // half clear over the autotile
    map_.Data.Layers[1][3][2] = 12;
  }
  void TearDown() override {
    DeleteGraphicList(LoadedGraphicList);
    std::filesystem::remove_all(folder_);
    GraphicsDeviceTest::TearDown();
  }

  // One frame of the three passes, read back.
  std::vector<Rgba> DrawAndRead(MapRenderer& renderer) {
    DrawTileLayers(renderer, 0, -1);
    for (int row = -1; row <= kH / kTile + 1; ++row) DrawTileLayers(renderer, 1, row);
    DrawTileLayers(renderer, 2, -1);
    return ReadScreenPicture(kW, kH);
  }

  void ExpectPicture(const std::vector<Rgba>& actual, const PictureModel& expected, const std::string& name) {
    ::ExpectPicture(actual, kW, kH, expected, "MapRenderer_failures", name);
  }

  std::filesystem::path folder_;
  MapState map_;
};

int Wrap(int v, int span) { return ((v % span) + span) % span; }

TEST_F(MapRendererPictureTest, LayersAndAutotilesAtZoom100) {
  map_.AnimationCounter = 20;  // frame 1
  MapRenderer renderer;
  MapRendererInit(renderer, map_);
  renderer.OriginX = 5;
  renderer.OriginY = 7;
  ExpectPicture(
      DrawAndRead(renderer),
      [&](int x, int y) { return MapModelTexel(map_, Wrap(x + 5, kMapW * kTile), Wrap(y + 7, kMapH * kTile), 1); },
      "zoom100");
}

TEST_F(MapRendererPictureTest, Zoom200AboutTheScreenCentre) {
  map_.AnimationCounter = 40;  // frame 2
  map_.ViewEffect[VIEW_CURRENT_ZOOM] = 200;
  map_.ViewEffect[VIEW_CURRENT_X] = 320;
  map_.ViewEffect[VIEW_CURRENT_Y] = 240;
  MapRenderer renderer;
  MapRendererInit(renderer, map_);
  // Screen pixel p shows map pixel (p + centre) / 2.
  ExpectPicture(
      DrawAndRead(renderer),
      [&](int x, int y) {
        return MapModelTexel(map_, Wrap((x + 320) / 2, kMapW * kTile), Wrap((y + 240) / 2, kMapH * kTile), 2);
      },
      "zoom200");
}

// A panorama behind tiles with semi-transparent pixels, drawn twice at
// display scales 1 and 2: the second frame composes the cached lower tiles,
// with the same pixels.
TEST_F(MapRendererPictureTest, ACachedFrameOverAPanoramaKeepsSemiTransparentPixels) {
  auto panorama = [](int x, int y) { return Rgba{x * 255 / kW, y * 255 / kH, 255 - (x + y) % 256, 255}; };
  BASEIMAGE image{};
  ASSERT_EQ(MakeARGB8BaseImage(kW, kH, &image), 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgba p = panorama(x, y);
      SetBaseImagePixel(&image, x, y, p[0], p[1], p[2], p[3]);
    }
  const int back = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  FreeBaseImage(&image);
  ASSERT_GE(back, 0);
  map_.Data.Layers[0][1][2] = 14;              // straight over the panorama
  map_.Data.Layers[0][3][1] = MAP_EMPTY_TILE;  // the panorama shows
  map_.Data.Layers[2][2][2] = 14;              // over a plain tile
  map_.Data.Layers[1][3][0] = 14;              // over the autotile
  map_.Data.Layers[2][1][0] = 14;              // over the among tile, drawn with pass 1
  map_.AnimationCounter = 40;
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    DisplayScale = scale;
    MapRenderer renderer;
    MapRendererInit(renderer, map_);
    const PictureModel expected = [&](int x, int y) {
      return MapModelTexel(map_, Wrap(x / scale + 3, kMapW * kTile), Wrap(y / scale + 9, kMapH * kTile), 2,
                           panorama(x, y));
    };
    for (const char* name : {"cache_drawn", "cache_hit"}) {
      Graphics_D3D11_ClearDrawTargets();
      SetDrawBlending(0, 255);
      DrawGraphAt(0, 0, back, 0);
      renderer.OriginX = 3;
      renderer.OriginY = 9;
      ExpectPicture(DrawAndRead(renderer), expected, name + std::string(scale == 1 ? "" : "_scale2"));
    }
    EXPECT_EQ(renderer.LowerTiles.Redraws, 1);
    EXPECT_EQ(renderer.LowerTiles.Hits, 1);
    MapRendererInit(renderer, map_);  // releases the cache's graph
  }
}

}  // namespace

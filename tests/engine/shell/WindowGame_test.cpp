// The bundled sample game played in the ways a player leaves the default
// window: full screen on each back end, read from what the window shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "tests/fixtures/DisplayTableFixture.h"
#include "tests/fixtures/PlayedGame.h"

namespace {

struct BackEnd {
  const char* name;
  const char* gameIni;  // what selects it
  int deviceKind;       // -1: software
};

const BackEnd kBackEnds[] = {
    {"Direct3D 11", "", ViRer::GRAPHICS_DEVICE_D3D11},
    {"Direct3D 9", "Old_DirectX_Use=1\r\n", ViRer::GRAPHICS_DEVICE_D3D9},
    {"software", "SoftModeFlag=1\r\n", -1},
};

// What the window of the sample shows after `frames` frames, started with
// the Game.ini text; the device kind the run had.
ScreenImage SampleWindowAfter(const std::string& gameIni, int frames, int* deviceKind) {
  ScreenImage shown;
  PlayedGame game;
  std::string error;
  if (!game.Compile(SampleGameDescription(), GameFixtureOptions{}, &error)) return shown;
  std::ofstream(game.Folder() / "Game.ini") << gameIni;
  if (!game.Start() || !game.Step(frames)) return shown;
  *deviceKind = ViRer::g_GraphicsSystem.HardwareActive ? ViRer::g_GraphicsSystem.DeviceKind : -1;
  shown = game.ReadWindow();
  game.Stop();
  return shown;
}

int Distance(const std::vector<int>& a, const std::vector<int>& b) {
  int distance = 0;
  for (size_t c = 0; c < 3; ++c) distance = std::max(distance, std::abs(a[c] - b[c]));
  return distance;
}

// A 640 x 480 screen on a 1280 x 720 display fills (160, 0, 1120, 720) at
// 1.5 times: the centre of screen pixel x lies in display pixel 160 + (3x + 1) / 2.
TEST(WindowGame, FullScreenShowsTheWholeWindowedPictureScaledOnTheDisplay) {
  UserDisplayTable table;
  table.displays = {MakeTableDisplay(RECT{0, 0, 1280, 720}, true, {UserDisplayMode{1280, 720, 32, 60}})};
  User_SetDisplayTable(&table);
  for (const BackEnd& backEnd : kBackEnds) {
    SCOPED_TRACE(backEnd.name);
    int windowedKind = -2, fullKind = -2;
    const ScreenImage windowed = SampleWindowAfter(backEnd.gameIni, 150, &windowedKind);
    const ScreenImage full = SampleWindowAfter(std::string(backEnd.gameIni) + "WindowModeFlag=0\r\n", 150, &fullKind);
    EXPECT_EQ(backEnd.deviceKind, windowedKind);
    EXPECT_EQ(backEnd.deviceKind, fullKind);
    ASSERT_EQ(640, windowed.Width);
    ASSERT_EQ(480, windowed.Height);
    ASSERT_EQ(1280, full.Width);
    ASSERT_EQ(720, full.Height);
    int bandsLit = 0, differ = 0;
    for (int y = 0; y < 720; ++y)
      for (int x : {0, 80, 159, 1120, 1200, 1279}) bandsLit += Distance(full.At(x, y), {0, 0, 0}) > 8 ? 1 : 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        differ += Distance(windowed.At(x, y), full.At(160 + (3 * x + 1) / 2, (3 * y + 1) / 2)) > 40 ? 1 : 0;
    EXPECT_EQ(0, bandsLit) << "the bands beside the picture stay black";
    EXPECT_LT(differ, 640 * 480 / 100) << "pixels unlike the windowed picture";
  }
  User_SetDisplayTable(nullptr);
}

}  // namespace

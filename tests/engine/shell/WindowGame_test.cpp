// The bundled sample game played in the ways a player leaves the default
// window: full screen on each back end, read from what the window shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/user/User.h"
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

// The GL drivers a process maps once it loads OpenGL: the window-system
// libraries and the DRI drivers behind them (the program links the entry
// points' dispatch library, libOpenGL, which loads nothing by itself).
bool MapsAGLDriver(std::string* line) {
  std::ifstream maps("/proc/self/maps");
  for (std::string text; std::getline(maps, text);)
    for (const char* driver : {"libGL.", "libGLX", "libEGL", "_dri.so", "/dri/"})
      if (text.find(driver) != std::string::npos) {
        *line = text;
        return true;
      }
  return false;
}

// The pixels of the village's grass in what a window shows.
int GrassPixels(const ScreenImage& shown) {
  int grass = 0;
  for (int y = 0; y < shown.Height; ++y)
    for (int x = 0; x < shown.Width; ++x) {
      const std::vector<int> p = shown.At(x, y);
      grass += p[1] > p[0] + 30 && p[1] > p[2] + 30 ? 1 : 0;
    }
  return grass;
}

// The sample played in software mode: exits 0 when its window shows the
// village's grass and no GL driver was mapped, else says why and exits 1.
void PlaySoftwareSampleAndExit() {
  PlayedGame game;
  std::string error;
  if (!game.Compile(SampleGameDescription(), GameFixtureOptions{}, &error)) {
    std::fprintf(stderr, "not compiled: %s\n", error.c_str());
    std::exit(1);
  }
  std::ofstream(game.Folder() / "Game.ini") << "SoftModeFlag=1\r\n";
  if (!game.Start() || !game.Step(120)) std::exit(1);
  const bool software = !ViRer::g_GraphicsSystem.HardwareActive;
  const ScreenImage shown = game.ReadWindow();
  std::string mapped;
  const bool gl = MapsAGLDriver(&mapped);  // while the game runs: SDL lets a driver go with its last window
  game.Stop();
  const int grass = GrassPixels(shown);
  if (!software) std::fprintf(stderr, "a device started\n");
  if (gl) std::fprintf(stderr, "maps %s\n", mapped.c_str());
  if (grass < shown.Width * shown.Height / 3) std::fprintf(stderr, "grass on %d pixels\n", grass);
  std::exit(software && !gl && shown.Width == 640 && grass >= shown.Width * shown.Height / 3 ? 0 : 1);
}

// In a process of its own (the test program run again for this test alone),
// where nothing loaded OpenGL before.
TEST(WindowGame, SoftwareModeDrawsTheMapWithoutAGLDriver) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(PlaySoftwareSampleAndExit(), testing::ExitedWithCode(0), "");
}

// A window made without OpenGL for a software game: the hardware games
// after it in the same process make their windows again with OpenGL and draw
// the village into them.
TEST(WindowGame, HardwareGamesAfterASoftwareGameDrawTheMap) {
  for (const BackEnd& backEnd : {kBackEnds[2], kBackEnds[0], kBackEnds[1]}) {
    SCOPED_TRACE(backEnd.name);
    int kind = -2;
    const ScreenImage shown = SampleWindowAfter(backEnd.gameIni, 60, &kind);
    EXPECT_EQ(backEnd.deviceKind, kind);
    ASSERT_EQ(640, shown.Width);
    EXPECT_GE(GrassPixels(shown), shown.Width * shown.Height / 3);
  }
}

// On a 1920 x 1080 display the 640 x 480 window starts in the middle; F4
// doubles it to a client of 1280 x 960, which from its old top-left corner
// would reach past the display's bottom: the window moves back onto it.
TEST(WindowGame, F4OnALargeDisplayKeepsTheDoubledWindowOnIt) {
  UserDisplayTable table;
  table.displays = {MakeTableDisplay(RECT{0, 0, 1920, 1080}, true, {UserDisplayMode{1920, 1080, 32, 60}})};
  User_SetDisplayTable(&table);
  PlayedGame game;
  std::string error;
  ASSERT_TRUE(game.Compile(SampleGameDescription(), GameFixtureOptions{}, &error)) << error;
  ASSERT_TRUE(game.Start());
  ASSERT_TRUE(game.Step(30));
  const HWND window = ViRer::GetLibraryMainWindow();
  RECT before{}, after{}, client{};
  GetWindowRect(window, &before);
  ASSERT_TRUE(game.Tap(SDL_SCANCODE_F4));
  ASSERT_TRUE(game.Step(2));
  GetWindowRect(window, &after);
  GetClientRect(window, &client);
  EXPECT_EQ(1280, client.right);
  EXPECT_EQ(960, client.bottom);
  EXPECT_GT(before.top + (after.bottom - after.top), 1080) << "from its old top the window would not reach the edge";
  EXPECT_GE(after.top, 0);
  EXPECT_LE(after.bottom, 1080);
  EXPECT_LE(after.right, 1920);
  game.Stop();
  User_SetDisplayTable(nullptr);
}

}  // namespace

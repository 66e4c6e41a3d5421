// A fixture game whose map is larger than the screen: the player walks right
// and then down by the keyboard, the map scrolls with it, and the frames
// read back where it stopped are the frames the map renderer's golden model
// (MapPictureModel) paints at those scroll positions.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/base/ErrorReportHook.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/base/EngineGlobals.h"
#include "tests/fixtures/PlayedGame.h"
#include "tests/fixtures/GoldenPictures.h"
#include "tests/fixtures/MapPictureModel.h"

namespace {

constexpr int kW = 640, kH = 480, kTile = MAP_MODEL_TILE;
constexpr int kMapW = 80, kMapH = 60;

// Every plain tile of the model on the ground, a half-clear and a
// semi-transparent tile above it here and there; the player's sheet is
// clear, so that only the map shows.
std::string ScrollingGame() {
  std::string text = PlayedGameBase({"MapData/Wide.mps"}, 0, 2, 3) + MapModelTileSetLines("model");
  text += "map \"MapData/Wide.mps\" \"wide\"\nsize " + std::to_string(kMapW) + " " + std::to_string(kMapH) + " 1\n";
  for (int y = 0; y < kMapH; ++y) {
    for (int x = 0; x < kMapW; ++x) {
      const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + " ";
      text += "tile 0" + at + std::to_string((x + 2 * y) % 14) + "\n";
      if (x % 7 == 3 && y % 5 == 1) text += "tile 2" + at + "15\n";
      if (x % 9 == 4 && y % 4 == 2) text += "tile 1" + at + "14\n";
    }
  }
  return text;
}

bool Moving() { return Player.preciseX != Player.TargetX() || Player.preciseY != Player.TargetY(); }

// Holds the key until the player's cell (in half tiles) passes `cell` on
// its axis, then lets go and waits until the step has ended.
bool WalkUntil(PlayedGame& game, int scancode, const int32_t& axisCell, int32_t cell) {
  game.Press(scancode);
  const bool reached = game.StepUntil(900, [&] { return axisCell >= cell; });
  game.Release(scancode);
  return reached && game.StepUntil(60, [] { return !Moving(); }) && game.Step(2);
}

void ExpectMapAtScroll(const std::string& name) {
  const int sx = CurrentMap.ScrollX / 4, sy = CurrentMap.ScrollY / 4;
  ExpectPicture(
      ReadScreenPicture(kW, kH), kW, kH, [&](int x, int y) { return MapModelTexel(CurrentMap, x + sx, y + sy, 0); },
      "MapGame_failures", name);
}

TEST(MapScrollGame, TheMapScrollsWithThePlayerAndShowsTheModelsFrames) {
  PlayedGame game;
  std::string error;
  ASSERT_TRUE(game.Compile(ScrollingGame(), GameFixtureOptions{}, &error, MapModelGameFiles())) << error;
  ASSERT_TRUE(game.Start());
  ASSERT_TRUE(game.Step(3));
  ASSERT_EQ(CurrentMap.GetWidth(), kMapW);
  EXPECT_EQ(CurrentMap.ScrollX, 0);
  EXPECT_EQ(CurrentMap.ScrollY, 0);
  ExpectMapAtScroll("scroll_start");

  // The scroll follows once the player is past the middle of the screen, so
  // that it stays within a step of (screen - tile) / 2 from the left.
  constexpr int kStep = kTile / 2;
  ASSERT_TRUE(WalkUntil(game, SDL_SCANCODE_RIGHT, Player.cellX, 2 * 30));
  const int px = Player.preciseX / 4 - CurrentMap.ScrollX / 4;
  EXPECT_GT(CurrentMap.ScrollX, 0);
  EXPECT_EQ(CurrentMap.ScrollY, 0);
  EXPECT_NEAR(px, (kW - kTile) / 2, kStep);
  ExpectMapAtScroll("scroll_right");

  ASSERT_TRUE(WalkUntil(game, SDL_SCANCODE_DOWN, Player.cellY, 2 * 25));
  const int py = Player.preciseY / 4 - CurrentMap.ScrollY / 4;
  EXPECT_GT(CurrentMap.ScrollY, 0);
  EXPECT_NEAR(py, (kH - kTile) / 2, kStep);
  ExpectMapAtScroll("scroll_right_down");
  EXPECT_EQ(LastRuntimeError.Count, 0) << LastRuntimeError.Text1;
}

}  // namespace

/*
 * Moves characters about a small map and checks where they end, which way they face and what stops
 * them. Positions are half tiles, so the 20 x 15 map has 40 x 30 cells, and a character two cells
 * wide can stand no further right than x 38. The map, its events and the player are globals, and
 * the fixture builds a new world around them for each test. Walls and events go in before the
 * character under test moves, since a step is judged against what is there at that moment.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>

#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/map/Game_Character.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/base/EngineGlobals.h"
#include "tests/fixtures/MapTestWorld.h"
#include "tests/fixtures/ThreadCpuTime.h"

namespace {

constexpr int32_t kWall = 1;  // plain tile 1, index 33, blocks every way

// Holds the world in an optional so that it can be destroyed and built again at will, which the
// table of edge cases does for each row.
class MovementTest : public testing::Test {
 protected:
  void SetUp() override {
    world_.reset();
    world_.emplace(20, 15);
    // All four direction bits are set, so the wall tile lets nobody in from any side.
    CurrentMap.TileFlags[33] = 0xF;
    // The rows end at 29, so a player at cell 30 cannot block a test that does not place him.
    Player.cellX = Player.cellY = 30;  // out of the way
    ClearDataReports();
  }
  void TearDown() override { world_.reset(); }
  // Takes whole tiles, unlike the characters: tile (3, 2) covers columns 6 and 7 of rows 4 and 5.
  static void Wall(int32_t tileX, int32_t tileY) { CurrentMap.Data.Layers[0][tileX][tileY] = kWall; }
  static Game_Event& AddEvent(int32_t id, int32_t x, int32_t y, const char* graphic) {
    MapEvent event;
    event.Id = id;
    event.X = x;
    event.Y = y;
    Game_Event& added = CurrentMap.Events.emplace_back(0, event);
    added.cellX = x;  // half cells here
    added.cellY = y;
    added.passThrough = 0;  // a solid event, though it has no page
    added.SetGraphicName(graphic);
    return added;
  }
  static Game_Character At(int32_t x, int32_t y) { return MapTestWorld::At(x, y); }
  std::optional<MapTestWorld> world_;
};

// Each row is a named check that returns true when its rule holds, so a failure prints the rule.
// The checks capture nothing and work on the globals that SetUp has just renewed.
TEST_F(MovementTest, EdgeCases) {
  struct Case {
    const char* name;
    std::function<bool()> holds;
  } cases[] = {
      {"no loop: x 38 cannot step right", [] { return !At(38, 0).StepRight(false); }},
      {"no loop: x 37 steps right by a half tile",
       [] {
         Game_Character c = At(37, 0);
         return c.StepRight(false) && c.cellX == 38;
       }},
      {"pass-through walks through walls, events and the player",
       [] {
         // The wall fills columns 2 and 3, the event stands at 4 and the player at 6, so six steps
         // to the right cross all three.
         Wall(1, 0);
         AddEvent(1, 4, 0, "a.png");
         Player.cellX = 6;
         Player.cellY = 0;
         Game_Character c = At(0, 0);
         c.passThrough = 1;
         return c.StepRight(false) && c.StepRight(false) && c.StepRight(false) && c.StepRight(false) &&
                c.StepRight(false) && c.StepRight(false) && c.cellX == 6;
       }},
      {"the player walks through an event without a graphic",
       [] {
         AddEvent(1, 2, 0, "");
         Player.cellX = Player.cellY = 0;
         return Player.StepRight(false) && Player.StepRight(false);
       }},
      {"an ordinary event is stopped by one without a graphic",
       [] {
         // The first step leaves the character on columns 1 and 2; the second would take column 3,
         // where the event stands.
         AddEvent(1, 3, 0, "");
         Game_Character c = At(0, 0);
         return c.StepRight(false) && !c.StepRight(false) && c.cellX == 1;
       }},
      {"a graphic-less event may walk into the player's cell",
       [] {
         Player.cellX = 1;
         Player.cellY = 0;
         Game_Character c = At(0, 0);
         const bool graphicless = c.StepRight(false);
         Game_Character d = At(0, 0);
         d.SetGraphicName("d.png");
         return graphicless && !d.StepRight(false);
       }},
      {"tall collision tests the half row above",
       [] {
         Wall(0, 0);  // rows 0 and 1
         // Both characters stand on the same cell and try the same step, so the tall flag alone
         // decides that the wall in the row above counts.
         Game_Character c = At(0, 1);
         c.tallCollision = 1;
         Game_Character plain = At(0, 1);
         return !c.StepRight(false) && plain.StepRight(false);
       }},
      {"a tall event one half row below the target blocks",
       [] {
         AddEvent(1, 2, 3, "e.png").tallCollision = 1;
         Game_Character c = At(0, 2);
         return !c.StepRight(false);
       }},
      {"down-left against a wall slides down, then left",
       [] {
         Wall(0, 1);  // left of x 2: columns 0 and 1, rows 2 and 3
         Game_Character c = At(2, 2);
         c.diagonalSlide = 1;
         // Down-left is blocked by the wall in column 1, but straight down is free, so the step
         // ends at (2, 3). Down is tried before left, which is why the second half needs the
         // bottom row to show the slide to the left.
         const bool first = c.StepDownLeft(true) && c.cellX == 2 && c.cellY == 3;
         c.cellY = 28;  // now the way down is blocked by the map's edge
         const bool second = c.StepDownLeft(true) && c.cellX == 1 && c.cellY == 28;
         return first && second;
       }},
      {"without sliding a blocked diagonal fails",
       [] {
         Wall(0, 1);
         Game_Character c = At(2, 2);
         return !c.StepDownLeft(true) && c.cellX == 2 && c.cellY == 2;
       }},
      {"a jump on the spot at speed 3 lasts 12 units",
       [] {
         Game_Character c = At(4, 4);
         c.Jump(0, 0);
         return c.jumpCounter == 12 && c.jumpHalf == 6;
       }},
      {"a blocked jump stays",
       [] {
         Wall(3, 2);
         Game_Character c = At(4, 4);
         c.Jump(2, 0);
         // A refused jump still turns the character toward its target.
         return c.cellX == 4 && c.jumpCounter == 0 && c.direction == 6;
       }},
      {"20 pixels right: a half tile further and an offset of 4",
       [] {
         Game_Character c = At(4, 4);
         c.MoveByPixels(20, 0);
         // A half tile is 16 pixels here, so 20 pixels are one cell and 4 over. The precise
         // position counts 64 units to a cell, four to a pixel: 5 * 64 + 4 * 4 = 336.
         return c.cellX == 5 && c.pixelOffsetX == 4 && c.preciseX == 5 * 64 + 16 && c.pixelDeltaX == 20;
       }},
      {"a pixel move against a wall goes back onto its cell",
       [] {
         Wall(3, 2);  // columns 6 and 7
         Game_Character c = At(4, 4);
         c.MoveByPixels(40, 0);
         return c.cellX == 4 && c.pixelOffsetX == 0;
       }},
      {"tile position (25, 5) on 20 x 15 is reported and placed at (38, 10)",
       [] {
         Game_Character c = At(0, 0);
         // The last argument tells tiles (0) from half tiles (1). Tile 25 would be cell 50, past
         // the last column 39, so the character goes to 38 and the case is reported.
         ClampCharacterIntoMap(c, 25, 5, 0);
         return c.cellX == 38 && c.cellY == 10 && LastRuntimeError.Count == 1 && c.preciseX == 38 * 64;
       }},
      {"half-tile positions beyond the map go to the last whole-tile cell",
       [] {
         Game_Character c = At(0, 0);
         ClampCharacterIntoMap(c, 45, 33, 1);
         return c.cellX == 38 && c.cellY == 28;
       }},
      {"negative positions wrap into the map",
       [] {
         Game_Character c = At(0, 0);
         // Tile -1 is cell -2, and -2 + 40 = 38; row 2 becomes cell 4. Wrapping is not reported.
         ClampCharacterIntoMap(c, -1, 2, 0);
         return c.cellX == 38 && c.cellY == 4 && LastRuntimeError.Count == 0;
       }},
  };
  for (const Case& c : cases) {
    // Called by hand so that walls, events and reports of one row do not reach the next.
    SetUp();
    EXPECT_TRUE(c.holds()) << c.name;
  }
}

TEST_F(MovementTest, LoopingMapsWrapStepsAndDifferences) {
  CurrentMap.LoopX = 1;
  // On a looping map the step past the edge is allowed, but it leaves the cell at 40, outside 0 to
  // 39, so whoever moves a character has to wrap it afterwards.
  Game_Character c = At(39, 0);
  EXPECT_TRUE(c.StepRight(false));
  EXPECT_EQ(c.cellX, 40);  // the owner brings it back into the map
  Wall(0, 0);
  Game_Character d = At(38, 0);
  EXPECT_FALSE(d.StepRight(false));  // column 0 is the next one
  // Toward the player the short way round.
  Player.cellX = 2;
  Player.cellY = 0;
  Game_Character e = At(36, 0);
  // Going right it is 2 + 40 - 36 = 6 cells to the player, going left 34, so the step goes right,
  // across the seam.
  e.MoveTowardPlayer();
  EXPECT_EQ(e.cellX, 37);
  EXPECT_EQ(e.direction, 6);
}

// The player is 4 cells away on both axes, so neither is nearer. The choice must vary between the
// tries, and a try moves one cell along one axis, never diagonally.
TEST_F(MovementTest, FourDirectionTiesChooseAnAxisOneStepAtATime) {
  CurrentGameSettings.SettingBytes[2] = 4;
  Player.cellX = Player.cellY = 10;
  int horizontal = 0, vertical = 0;
  for (int i = 0; i < 40; ++i) {
    Game_Character c = At(6, 6);
    c.MoveTowardPlayer();
    EXPECT_EQ(std::abs(c.cellX - 6) + std::abs(c.cellY - 6), 1);
    (c.cellX == 7 ? horizontal : vertical) += 1;
  }
  EXPECT_GT(horizontal, 0);
  EXPECT_GT(vertical, 0);
}

// Directions follow the number keypad: 2 down, 4 left, 6 right, 8 up, odd numbers diagonal.
// Turning right steps by quarters with four directions, and turning left by eighths once
// eightDirGraphic is set.
TEST_F(MovementTest, TurnsAndFacings) {
  Game_Character c = At(4, 4);
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    c.TurnRight();
    seen.push_back(c.direction);
  }
  EXPECT_EQ(seen, (std::vector<int>{4, 8, 6, 2}));
  c.eightDirGraphic = 1;
  seen.clear();
  for (int i = 0; i < 8; ++i) {
    c.TurnLeft();
    seen.push_back(c.direction);
  }
  EXPECT_EQ(seen, (std::vector<int>{3, 6, 9, 8, 7, 4, 1, 2}));
  struct Vector {
    int32_t dx, dy;
    int16_t facing;
  } vectors[] = {
      {0, 0, 8}, {0, -5, 8}, {5, -5, 9}, {5, 0, 6}, {5, 5, 3}, {0, 5, 2}, {-5, 5, 1}, {-5, 0, 4}, {-5, -5, 7},
  };
  for (const Vector& v : vectors) {
    c.FaceVector(v.dx, v.dy);
    EXPECT_EQ(c.direction, v.facing) << v.dx << "," << v.dy;
  }
  Player.cellX = 10;
  Player.cellY = 4;
  c.eightDirGraphic = 0;
  c.TurnTowardPlayer();
  EXPECT_EQ(c.direction, 6);
  c.TurnAwayFromPlayer();
  EXPECT_EQ(c.direction, 4);
  c.directionFix = 1;
  c.TurnRight();
  EXPECT_EQ(c.direction, 4);
  // Released first, so that the facing kept below is the doing of StepBackward and not of the
  // lock. Stepping back while facing down moves the character up.
  c.directionFix = 0;
  c.direction = 2;
  c.StepBackward();
  EXPECT_EQ(c.cellY, 3);
  EXPECT_EQ(c.direction, 2);
}

TEST_F(MovementTest, HugePixelMovesEndAtOnce) {
  const double start = ThreadCpuSeconds();
  Game_Character c = At(4, 4);
  c.MoveByPixels(INT32_MAX, 0);
  EXPECT_EQ(c.cellX, 38);  // stopped at the map's right edge
  CurrentMap.LoopX = CurrentMap.LoopY = 1;
  Game_Character d = At(4, 4);
  // With both axes looping there is no edge to stop the move, so its cost depends on how the
  // distance is walked. INT32_MIN is the hard value, as its positive counterpart does not fit 32
  // bits.
  d.MoveByPixels(INT32_MIN, INT32_MAX);
  EXPECT_LT(ThreadCpuSeconds() - start, 1.0);  // a walk of cells, not of pixels
  d.Jump(INT32_MAX, INT32_MIN);
  // A jump length that overflowed would show up as a negative counter.
  EXPECT_GE(d.jumpCounter, 0);
}

TEST_F(MovementTest, PlayerStepsAreRecordedForTheParty) {
  Player.cellX = Player.cellY = 4;
  ASSERT_TRUE(Player.StepRight(true));
  ASSERT_TRUE(Player.StepDown(true));
  // The newest step comes first: right, then down, is kept as 2, 6.
  EXPECT_EQ(Player.stepHistory, (std::vector<int32_t>{2, 6}));
  EXPECT_EQ(Player.steppedThisFrame, 1);
  // While the party mirrors the player, the step goes to mirrorStep and the history stays at two
  // entries.
  Player.partyMirror = 1;
  ASSERT_TRUE(Player.StepLeft(true));
  EXPECT_EQ(Player.mirrorStep, 4);
  EXPECT_EQ(Player.stepHistory.size(), 2u);
}

}  // namespace

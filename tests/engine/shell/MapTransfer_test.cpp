/*
 * Runs map transfers on a 40 by 30 tile map and checks the scroll, the player's place and the
 * scene value. Each test queues a request in CurrentMap that PerformMapTransfer carries out at
 * once. This state is global, so the fixture sets it up before each test and restores or clears it
 * afterwards.
 */
#include "engine/shell/MapTransfer.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/base/EngineGlobals.h"
#include "engine/shell/GameScene.h"

namespace {

class TransferTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = {ChipSize, ScreenWidth, ScreenHeight, DisplayScale};
    ChipSize = 32;
    ScreenWidth = 640;
    ScreenHeight = 480;
    DisplayScale = 1;
    CurrentMap = MapState{};
    CurrentMap.MapNumber = 3;
    CurrentMap.Data.Info.Width = 40;
    CurrentMap.Data.Info.Height = 30;
    CurrentMap.Data.ResizeLayers(40, 30, MAP_EMPTY_TILE);
    Player = Game_Player{};
    SystemRuntime.Scene = 1;
  }
  void TearDown() override {
    ChipSize = saved_[0];
    ScreenWidth = saved_[1];
    ScreenHeight = saved_[2];
    DisplayScale = saved_[3];
    CurrentMap = MapState{};
    Player = Game_Player{};
    SystemRuntime.Scene = 0;
  }
  void Transfer(int32_t map, int32_t x, int32_t y) {
    CurrentMap.PendingTransfer = 1;
    CurrentMap.TransferMap = map;
    CurrentMap.TransferX = x;
    CurrentMap.TransferY = y;
    PerformMapTransfer(scene_);
  }
  // TearDown restores these by index, so both lists must keep the same order.
  std::array<int, 4> saved_{};
  GameScene scene_;
};

TEST_F(TransferTest, WithinTheMapTheViewCentresWithinItsLimits) {
  Player.party[1].SetGraphicName("m.png");
  // Cells are half tiles: 78, 58 is column 39, row 29, the last tile.
  Transfer(3, 78, 58);
  EXPECT_EQ(CurrentMap.PendingTransfer, 0);
  // Four units make a pixel: (40 * 32 - 640) * 4 = 2560.
  EXPECT_EQ(CurrentMap.ScrollX, 2560);
  EXPECT_EQ(CurrentMap.ScrollY, 1920);
  EXPECT_EQ(Player.cellX, 78);
  EXPECT_EQ(Player.preciseY, 58 * 64);
  EXPECT_EQ(Player.party[1].cellX, 78);  // the party stands on the player
  EXPECT_EQ(Player.stepHistory.size(), 100u);
  Transfer(3, 0, 0);
  EXPECT_EQ(CurrentMap.ScrollX, 0);
  EXPECT_EQ(CurrentMap.ScrollY, 0);
  CurrentMap.LoopX = 1;
  Transfer(3, 0, 0);
  // Half a tile less half a screen: (16 - 320) * 4 = -1216.
  EXPECT_EQ(CurrentMap.ScrollX, 2 * 32 - 2 * 640);  // a looping map is not clamped
}

TEST_F(TransferTest, AFailedSetUpLeavesThePlayerWhereItWas) {
  Transfer(3, 10, 10);
  Transfer(77, 40, 40);  // no such map in the map list
  EXPECT_EQ(SystemRuntime.Scene, -1);
  // Still the first transfer's cell, not 40.
  EXPECT_EQ(Player.cellX, 10);
}

}  // namespace

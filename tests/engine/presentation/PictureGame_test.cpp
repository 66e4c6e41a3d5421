// A fixture game packed into one data archive shows a picture from a file
// inside the archive and moves it over 30 frames; the frames read back from
// the screen show it where the move's formula puts it.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/presentation/Pictures.h"
#include "engine/base/ErrorReportHook.h"
#include "tests/fixtures/PlayedGame.h"
#include "tests/fixtures/PngFixtures.h"

namespace {

constexpr int kWidth = 32, kHeight = 24;
constexpr int kStartX = 40, kStartY = 60, kTargetX = 340, kTargetY = 260, kMoveFrames = 30;
constexpr uint8_t kRed = 250, kGreen = 40, kBlue = 20;

// Common event 0, once at the start: picture 1 shows Pictures/Block.png at
// (40, 60), anchored at its top left, and moves to (340, 260) over 30
// frames (pattern, opacity, blend and colour kept).
const char* const kShowAndMove = R"(
common 0 "show"
condition 0x21 2000000 0
cmd 0 121 2000000 1 0 0
cmd 0 150 0 1 0 1 1 1 255 40 60 100 0 0 0x646464 "Pictures/Block.png"
cmd 0 150 3841 1 30 0 0 -1000000 -1000000 340 260 100 0 0 0x1000000
cmd 0 0
map "MapData/A.mps" "A"
size 40 30 0
fill 0 0
)";

// The move's formula: at the k-th update since the move command (that
// frame's included), target + (start - target) x frames left / total, with
// frames left = max(total - k, 0), in integers.
int MovedTo(int start, int target, int k) {
  const int64_t left = kMoveFrames - k > 0 ? kMoveFrames - k : 0;
  return static_cast<int>(target + (int64_t{start} - target) * left / kMoveFrames);
}

bool IsBlock(const std::vector<int>& pixel) { return pixel == std::vector<int>{kRed, kGreen, kBlue}; }

// The block fills exactly [left, left + 32) x [top, top + 24).
void ExpectBlockAt(const ScreenImage& screen, int left, int top, int k) {
  ASSERT_FALSE(screen.Empty());
  int inside = 0;
  for (int y = top; y < top + kHeight; ++y)
    for (int x = left; x < left + kWidth; ++x) inside += IsBlock(screen.At(x, y)) ? 1 : 0;
  EXPECT_EQ(inside, kWidth * kHeight) << "frame " << k << " at " << left << "," << top;
  for (int y = top; y < top + kHeight; ++y) {
    EXPECT_FALSE(IsBlock(screen.At(left - 1, y))) << "frame " << k << " row " << y;
    EXPECT_FALSE(IsBlock(screen.At(left + kWidth, y))) << "frame " << k << " row " << y;
  }
  for (int x = left; x < left + kWidth; ++x) {
    EXPECT_FALSE(IsBlock(screen.At(x, top - 1))) << "frame " << k << " column " << x;
    EXPECT_FALSE(IsBlock(screen.At(x, top + kHeight))) << "frame " << k << " column " << x;
  }
}

TEST(PictureGame, AnArchivedPictureMovesWhereTheFormulaPutsIt) {
  PlayedGame game;
  GameFixtureOptions packed;
  packed.Packed = true;
  std::string error;
  ASSERT_TRUE(game.Compile(PlayedGameBase({"MapData/A.mps"}, 0, 2, 3) + kShowAndMove, packed, &error,
                           {{"Pictures/Block.png", SolidPng(kWidth, kHeight, kRed, kGreen, kBlue)}}))
      << error;
  ASSERT_TRUE(std::filesystem::exists(game.Folder() / "Data.zark"));
  ASSERT_FALSE(std::filesystem::exists(game.Folder() / "Data"));
  ASSERT_TRUE(game.Start());
  ASSERT_TRUE(game.StepUntil(10, [] { return FindPicture(1) != nullptr; }));
  int k = 1;  // updates since the move, this frame's included
  for (int shot : {15, 31}) {
    ASSERT_TRUE(game.Step(shot - k));
    k = shot;
    ExpectBlockAt(game.ReadScreen(), MovedTo(kStartX, kTargetX, k), MovedTo(kStartY, kTargetY, k), k);
  }
  EXPECT_EQ(MovedTo(kStartX, kTargetX, 15), 190);
  EXPECT_EQ(MovedTo(kStartX, kTargetX, 31), kTargetX);
  EXPECT_EQ(LastRuntimeError.Count, 0) << LastRuntimeError.Text1;
}

}  // namespace

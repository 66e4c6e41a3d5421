/*
 * Drives a Game_Character frame by frame through Update and checks its animation, gliding,
 * jumping, shaking, screen position, graphic names and save part. Cells are half tiles and precise
 * positions are quarter pixels, so with the fixture's 32-pixel tiles one cell is 16 pixels or 64
 * units. The fixture sets the globals these calculations read and puts them back afterwards. The
 * save tests write a filled character through a SaveStream in a measuring and a writing pass, then
 * load it whole, in an older format or cut short.
 */
#include "engine/map/Game_Character.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/data/GameSettings.h"
#include "engine/data/SaveStream.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/map/MapState.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/EngineGlobals.h"

namespace {

class CharacterTest : public testing::Test {
 protected:
  void SetUp() override {
    savedSettings_ = CurrentGameSettings;
    // TearDown puts these back by position, so the order here and the indexes there have to change
    // together.
    saved_ = {ChipSize, FrameDivisor, ScreenWidth, DisplayScale};
    ChipSize = 32;
    FrameDivisor = 1;
    ScreenWidth = 640;
    DisplayScale = 1;
    CurrentGameSettings.SettingBytes[7] = 3;
    // The loop below writes up to index 2 + 2 x 6 = 14, so the list needs its entries first.
    CurrentGameSettings.Shorts.assign(16, 0);
    // The odd entries hold 4, 8, 16 and so on, the even ones 2, 4, 8. A character that is neither
    // the player nor in the party finds speed 2 at Shorts[6], which is 2 << 2 = 8 quarter pixels a
    // frame.
    for (int k = 0; k < 7; ++k) {
      CurrentGameSettings.Shorts[1 + 2 * k] = static_cast<int16_t>(4 << k);  // player and party
      CurrentGameSettings.Shorts[2 + 2 * k] = static_cast<int16_t>(2 << k);  // everyone else
    }
    // 100 percent leaves a diagonal glide at its full step; one test sets both to 0 instead.
    ScreenState.SystemValues.Values[129] = ScreenState.SystemValues.Values[130] = 100;
    CurrentMap = MapState{};
  }
  void TearDown() override {
    CurrentGameSettings = savedSettings_;
    ChipSize = saved_[0];
    FrameDivisor = saved_[1];
    ScreenWidth = saved_[2];
    DisplayScale = saved_[3];
    ScreenState.SystemValues.Values[129] = ScreenState.SystemValues.Values[130] = 0;
    CurrentMap = MapState{};
  }
  GameSettings savedSettings_;
  std::array<int, 4> saved_{};
};

// The patterns shown by successive advances of a character that animates
// while standing at animation speed 0.
std::vector<int> Patterns(Game_Character& c, int frames) {
  std::vector<int> shown;
  for (int i = 0; i < frames; ++i) {
    c.Update();
    shown.push_back(c.pattern);
  }
  return shown;
}

TEST_F(CharacterTest, AnimationSequences) {
  // The constructor reads the pattern count, so the setting has to be in place before each
  // character is made. With three patterns the middle one, 1, is the standing pattern and the
  // sequence swings 2, 1, 0, 1.
  Game_Character three;
  EXPECT_EQ(three.standingPattern, 1);
  three.stepAnimation = 1;
  three.animSpeed = 0;
  EXPECT_EQ(Patterns(three, 5), (std::vector<int>{2, 1, 0, 1, 2}));

  // Five patterns start from 5 / 2 = 2 and swing between 4 and 0 without showing an end pattern
  // twice in a row.
  CurrentGameSettings.SettingBytes[7] = 5;
  Game_Character five;
  EXPECT_EQ(five.animBasePattern, 2);
  EXPECT_EQ(five.pattern, 2);
  five.stepAnimation = 1;
  five.animSpeed = 0;
  EXPECT_EQ(Patterns(five, 9), (std::vector<int>{3, 4, 3, 2, 1, 0, 1, 2, 3}));

  // Cyclic order goes from 4 straight to 0 instead of turning back. The five patterns set above
  // still apply.
  CurrentGameSettings.SettingBytes[34] = 1;  // cyclic
  Game_Character cyclic;
  cyclic.stepAnimation = 1;
  cyclic.animSpeed = 0;
  EXPECT_EQ(Patterns(cyclic, 6), (std::vector<int>{3, 4, 0, 1, 2, 3}));
}

TEST_F(CharacterTest, WalksToItsCellAndStopsAfterMoreThanOneFrame) {
  Game_Character c;
  c.characterId = 1;
  c.moveSpeed = 2;  // 8 quarter pixels a frame
  c.cellX = 1;      // 64 quarter pixels to the right
  c.animSpeed = 0;
  std::vector<int32_t> xs;
  for (int i = 0; i < 9; ++i) {
    c.Update();
    xs.push_back(c.preciseX);
  }
  // 64 units at 8 a frame take 8 frames; the ninth stays at 64 and does not overshoot.
  EXPECT_EQ(xs, (std::vector<int32_t>{8, 16, 24, 32, 40, 48, 56, 64, 64}));
  EXPECT_EQ(c.moving, 0);
  EXPECT_EQ(c.movingBefore, 0);
  // The moving flags keep a short history, so the end of the walk is still visible here one frame
  // after both newer flags have dropped to 0.
  EXPECT_EQ(c.movingTwoBefore, 1);
  c.pattern = 0;
  c.stopCounter = 0;  // just stepped: one frame's pause keeps a walking cell
  c.Update();
  EXPECT_NE(c.pattern, c.standingPattern);
  c.Update();
  EXPECT_EQ(c.pattern, c.standingPattern);
  EXPECT_EQ(c.animStep, 0);
}

TEST_F(CharacterTest, DiagonalGlideWithZeroPercentStillMoves) {
  // At 0 percent the scaled step would be nothing and the character would never arrive. The least
  // step is one quarter pixel on each axis.
  ScreenState.SystemValues.Values[129] = ScreenState.SystemValues.Values[130] = 0;
  Game_Character c;
  c.cellX = c.cellY = 1;
  c.Update();
  EXPECT_EQ(c.preciseX, 1);
  EXPECT_EQ(c.preciseY, 1);
  c.pixelMoveActive = 1;  // a pixel move glides even on the cell
  c.preciseX = c.TargetX();
  c.preciseY = c.TargetY();
  const int32_t stop = c.stopCounter;
  c.Update();
  EXPECT_EQ(c.stopCounter, stop + 1);
}

TEST_F(CharacterTest, JumpGlidesInEqualPartsAndArcs) {
  Game_Character c;
  c.cellX = 6;  // 384 quarter pixels
  c.jumpHalf = 6;
  c.jumpCounter = 12;
  // Taken with the jump already set, yet it is the ground height: the counter is 12, d is 12 - 6 =
  // 6, and 36 - 36 gives no lift.
  const int32_t ground = c.ScreenY(false);
  std::vector<int32_t> ys;
  for (int i = 0; i < 12; ++i) {
    c.Update();
    ys.push_back(c.ScreenY(false) - ground);
  }
  EXPECT_EQ(c.preciseX, 384);
  EXPECT_EQ(c.jumpCounter, 0);
  EXPECT_EQ(ys.back(), 0);
  // 3 x (d^2 - 36) / 5, highest in the middle.
  EXPECT_EQ(ys[5], 3 * (0 - 36) / 5);
  EXPECT_EQ(ys[0], 3 * (25 - 36) / 5);
}

TEST_F(CharacterTest, ShakeSwingsAndEndlessShake) {
  Game_Character c;
  // The offset changes by 4 / 2 = 2 a frame, two frames out and two back, so a half swing lasts 4
  // frames. shakePhase starts at that length, twice the half period.
  c.shakeAmplitudeX = 4;
  c.shakeHalfPeriod = 2;
  c.shakeCount = 3;
  c.shakePhase = 4;
  std::vector<int32_t> offsets;
  for (int i = 0; i < 14; ++i) {
    c.Update();
    offsets.push_back(c.drawOffsetX);
  }
  // Three half swings, +, - and +, each rising to the amplitude and back.
  EXPECT_EQ(offsets, (std::vector<int32_t>{0, 2, 4, 2, 0, -2, -4, -2, 0, 2, 4, 2, 0, 0}));
  // A count this high does not run down. 100 frames cover 25 half swings, so an ordinary count
  // would have dropped below 100000 by the end.
  c.shakeCount = 100000;
  c.shakePhase = 4;
  for (int i = 0; i < 100; ++i) c.Update();
  EXPECT_GE(c.shakeCount, 100000);
}

TEST_F(CharacterTest, GraphicLayoutsAndOverlayChips) {
  // The letters directly before the extension decide: T gives 1, TX gives 2 and $ gives -1.
  // Elsewhere in the name they mean nothing, as in a$b.png. The extension counts in all lower or
  // all upper case, so the mixed .Png leaves the layout at 0.
  struct Case {
    const char* name;
    int16_t layout;
  } cases[] = {
      {"a.png", 0}, {"aTX.png", 2}, {"aT.png", 1}, {"T.png$.png", -1}, {"a$b.png", 0}, {"aT.Png", 0}, {"aTX.PNG", 2},
  };
  Game_Character c;
  for (const Case& k : cases) {
    c.SetGraphicName(k.name);
    EXPECT_EQ(c.graphicLayout, k.layout) << k.name;
  }
  // Slots count from 1, so slot 3 is index 2 and the slots before it are filled with empty names.
  // Emptying the last used slot also drops the empty ones before it, which leaves no list at all.
  // Slot 99 is brought down to the fifth.
  c.SetOverlayChip("x", 3);
  EXPECT_EQ(c.overlayChips, (std::vector<std::string>{"", "", "x"}));
  EXPECT_EQ(c.overlayChanged, 1);
  c.SetOverlayChip("", 3);
  EXPECT_TRUE(c.overlayChips.empty());
  c.SetOverlayChip("y", 99);
  EXPECT_EQ(c.overlayChips.size(), 5u);
}

TEST_F(CharacterTest, ScreenPositionWrapsOnALoopMap) {
  CurrentMap.Data.Info.Width = 20;
  CurrentMap.LoopX = 1;
  Game_Character c;
  c.cellX = -2;  // one tile off the left edge
  c.preciseX = c.TargetX();
  // -2 cells are -128 quarter pixels or -32 pixels, and half a tile, 16, is added to reach the
  // middle. Only the call with true wraps, by the map width of 20 x 32.
  EXPECT_EQ(c.ScreenX(false), -32 + 16);
  EXPECT_EQ(c.ScreenX(true), 20 * 32 - 32 + 16);
  c.preciseX = -1;  // rounds up
  EXPECT_EQ(c.ScreenX(false), 16);
  // -1.25 pixels becomes -1, not -2: negative positions round up as well.
  c.preciseX = -5;
  EXPECT_EQ(c.ScreenX(false), -1 + 16);
}

// In the map-view mode rows above the map down to the renderer's bound stay
// where they are instead of wrapping to the bottom.
TEST_F(CharacterTest, TheMapViewModeMovesTheWrapBound) {
  CurrentMap.Data.Info.Width = CurrentMap.Data.Info.Height = 15;
  CurrentMap.LoopY = 1;
  Game_Character c;
  c.cellY = -4;  // two tiles above the map: drawn at y -32
  c.preciseY = c.TargetY();
  const struct {
    int32_t mode, firstRow, y;
  } cases[] = {{0, -3, 15 * 32 - 32}, {1, -3, -32}, {1, 2, 15 * 32 - 32}, {2, -1, 15 * 32 - 32}, {2, -9, -32}};
  for (const auto& k : cases) {
    ScreenState.ScrollMode = k.mode;
    CurrentMap.ViewFirstRow = k.firstRow;
    EXPECT_EQ(c.ScreenY(true), k.y) << k.mode << " " << k.firstRow;
    EXPECT_EQ(c.ScreenZ(), k.y) << k.mode << " " << k.firstRow;
  }
  // TearDown does not touch ScrollMode, so it is put back here.
  ScreenState.ScrollMode = 0;
}

Game_Character SampleCharacter() {
  Game_Character c;
  c.characterId = 7;
  c.cellX = 5;
  c.cellY = -3;
  c.altitude = 9;
  c.erased = 1;
  c.tileGraphic = 44;
  c.SetGraphicName("Chara/heroT.png");
  c.opacity = 128;
  c.direction = 6;
  c.route.Commands.push_back({3, {1, 2}, "r"});
  c.savedRoute.Options[0] = 7;
  c.moveType = 2;
  c.moveFrequency = 4;
  c.routeIndex = 3;
  c.drawAbove = 1;
  c.reservedInts = {1, -2};
  c.walkAnimation = 0;
  c.stepAnimation = 1;
  c.pulseColour = 0xC8C8C8;
  c.pulsePeriod = 30;
  c.stepSize = 2;
  c.opacityOffset = -50;
  c.opacityFadeDuration = 20;
  c.opacityFadeCounter = 10;
  c.SetOverlayChip("Chip/a.png", 1);
  // Slot 2 is left empty between two names, so the round trip also covers a gap in the chip list.
  c.SetOverlayChip("Chip/c.png", 3);
  c.forcedPattern = 2;
  c.maskLayer = 1;
  c.pixelOffsetX = 3;
  c.pixelOffsetY = 5;
  return c;
}

// Save runs twice on the same stream type: the measuring pass finds the length, the second fills a
// buffer of that length. Both passes have to advance the position equally, so a field written in
// only one of them fails here.
std::vector<uint8_t> SaveBytes(const Game_Character& c, size_t* measured) {
  SaveStream stream;
  stream.BeginMeasure();
  c.Save(stream);
  *measured = stream.position;
  stream.BeginWrite(stream.position);
  c.Save(stream);
  EXPECT_EQ(stream.position, *measured);
  return stream.buffer;
}

// Load may return true although the data ran out; the stream's overrun flag tells that, so it is
// handed back separately. The format number is set by hand because the character's part does not
// supply it in these tests.
bool LoadBytes(Game_Character& c, std::vector<uint8_t> bytes, int16_t format, bool* overrun = nullptr) {
  SaveStream stream;
  stream.BeginRead(std::move(bytes));
  stream.formatNumber = format;
  const bool loaded = c.Load(stream);
  if (overrun) *overrun = stream.overrun;
  return loaded;
}

TEST_F(CharacterTest, SavePartRoundTripsAndStandsOnItsCell) {
  const Game_Character original = SampleCharacter();
  size_t measured = 0;
  const std::vector<uint8_t> bytes = SaveBytes(original, &measured);
  ASSERT_EQ(bytes.size(), measured);
  Game_Character loaded;
  ASSERT_TRUE(LoadBytes(loaded, bytes, 138));
  EXPECT_EQ(loaded.characterId, 7);
  EXPECT_EQ(loaded.cellY, -3);
  EXPECT_EQ(loaded.graphicName, "Chara/heroT.png");
  EXPECT_EQ(loaded.graphicLayout, 1);
  EXPECT_EQ(loaded.route, original.route);
  EXPECT_EQ(loaded.savedRoute, original.savedRoute);
  EXPECT_EQ(loaded.reservedInts, original.reservedInts);
  EXPECT_EQ(loaded.overlayChips, original.overlayChips);
  EXPECT_EQ(loaded.opacityFadeCounter, 10);
  EXPECT_EQ(loaded.pulseColour, 0xC8C8C8u);
  // The sample never sets a precise position. Loading derives it from the cell and the pixel
  // offset in quarter pixels: 5 x 64 + 3 x 4 = 332 across and -3 x 64 + 5 x 4 = -172 down.
  EXPECT_EQ(loaded.preciseX, 5 * 64 + 12);
  EXPECT_EQ(loaded.preciseY, -3 * 64 + 20);
  // Written again, the same bytes.
  size_t again = 0;
  // Covers the saved fields that are not compared one by one above: a value lost or changed in
  // loading would show in the second set of bytes.
  EXPECT_EQ(SaveBytes(loaded, &again), bytes);
}

TEST_F(CharacterTest, AnOlderFormatKeepsTheLaterFields) {
  Game_Character source = SampleCharacter();
  size_t measured = 0;
  std::vector<uint8_t> bytes = SaveBytes(source, &measured);
  Game_Character loaded;
  // Values that differ from the sample's, set before loading, so that a later field that was read
  // or reset by mistake is noticed.
  loaded.stepSize = 1;
  loaded.forcedPattern = 9;
  loaded.pulsePeriod = 0;
  loaded.pixelOffsetX = 1;
  // A format 111 part ends after the reserved values.
  SaveStream probe;
  probe.BeginRead(bytes);
  probe.formatNumber = 111;
  Game_Character scratch;
  ASSERT_TRUE(scratch.Load(probe));
  bytes.resize(probe.position);
  ASSERT_TRUE(LoadBytes(loaded, bytes, 111));
  EXPECT_EQ(loaded.stepSize, 1);
  EXPECT_EQ(loaded.forcedPattern, 9);
  EXPECT_EQ(loaded.pulsePeriod, 0);
  EXPECT_EQ(loaded.walkAnimation, 1);
  // The offset of 1 set above adds nothing: the result is 320, not 324.
  EXPECT_EQ(loaded.preciseX, 5 * 64);  // no pixel offsets in this format
}

TEST_F(CharacterTest, EveryTruncationFails) {
  size_t measured = 0;
  const std::vector<uint8_t> bytes = SaveBytes(SampleCharacter(), &measured);
  // From no bytes at all to one byte short. Every length has to set overrun, so each field's read
  // must be checked, down to the last byte.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    Game_Character c;
    bool overrun = false;
    const bool loaded = LoadBytes(c, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), 138, &overrun);
    EXPECT_TRUE(!loaded || overrun) << cut;
    EXPECT_TRUE(overrun) << cut;
  }
}

}  // namespace

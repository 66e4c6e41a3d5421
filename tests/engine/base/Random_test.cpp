/*
 * Checks the random number generator, the input recorder that starts from its seed, and playback
 * from a saved game. The first argument of RandomNext picks the action: 2 seeds, 1 reads the
 * state, 0 draws. A record is two parallel lists: Codes holds run lengths or marker codes, Values
 * the button byte or seed at the same index. ReplayNextInput works on the global ReplayRecorder,
 * so the playback tests fill that one and compare error counts with the count taken beforehand.
 */
#include "engine/base/Random.h"
#include "engine/data/Random_Save.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/data/SaveSystem.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/data/SystemRuntimeState.h"
#include "tests/fixtures/SoundFiles.h"

namespace {

// Independent model of one draw: multiply modulo 2147483647 and repeat while the result is above
// 2000000000. State 0 would map to itself for good, so callers pass a nonzero state.
uint32_t ReferenceNext(uint32_t state) {
  for (;;) {
    state = static_cast<uint32_t>(static_cast<unsigned __int128>(state) * 16807u % 2147483647u);
    if (state <= 2000000000u) return state;
  }
}

TEST(RandomTest, KnownSeedSequence) {
  EXPECT_EQ(RandomNext(2, 1), 1);
  EXPECT_EQ(RandomNext(0, 0), 16807);
  EXPECT_EQ(RandomNext(0, 0), 282475249);
  EXPECT_EQ(RandomNext(1, 0), 282475249);
  uint32_t model = 123456789;
  RandomNext(2, static_cast<int>(model));
  // Proves the run reached the redraw branch. About 7 in 100 raw results lie above the limit, so
  // 20000 draws meet it many times.
  bool sawRedraw = false;
  for (int i = 0; i < 20000; ++i) {
    const uint32_t plain = static_cast<uint32_t>(uint64_t{model} * 16807u % 2147483647u);
    sawRedraw |= plain > 2000000000u;
    model = ReferenceNext(model);
    ASSERT_EQ(static_cast<uint32_t>(RandomNext(0, 0)), model) << i;
    ASSERT_LE(model, 2000000000u);
  }
  EXPECT_TRUE(sawRedraw);
}

TEST(RandomTest, SeedZeroBecomesTheTickCount) {
  const int seeded = RandomNext(2, 0);
  EXPECT_NE(seeded, 0);
  EXPECT_EQ(RandomNext(1, 0), seeded);
}

TEST(RandomTest, RecorderRunsOf240) {
  ReplayRecord r;
  ReplayRecorderInit(r);
  ASSERT_EQ(r.Codes.size(), 1u);
  EXPECT_EQ(r.Codes[0], REPLAY_SEED_ENTRY);
  EXPECT_EQ(r.Values[0], RandomNext(1, 0));
  // 300 equal inputs split into a full run of 240 and a rest of 60. The different input 0x04
  // closes the second run and stays open itself, with RunLength 1, until the flush.
  for (int i = 0; i < 300; ++i) ReplayRecorderRecordInput(r, 0x21);
  ReplayRecorderRecordInput(r, 0x04);
  ASSERT_EQ(r.Codes.size(), 3u);
  EXPECT_EQ(r.Codes[1], 240);
  EXPECT_EQ(r.Values[1], 0x21);
  EXPECT_EQ(r.Codes[2], 60);
  EXPECT_EQ(r.Values[2], 0x21);
  EXPECT_EQ(r.RunLength, 1);
  ReplayRecorderFlushRun(r);
  EXPECT_EQ(r.Codes.back(), 1);
  EXPECT_EQ(r.Values.back(), 0x04);
}

TEST(RandomTest, PlaybackHoldsARunAndEnds) {
  ReplayRecord& r = ReplayRecorder;
  // One seed entry, then 0x10 held for three frames and 0x05 for one. The seed entry uses up no
  // frame: the first call already yields 0x10.
  r.Codes = {REPLAY_SEED_ENTRY, 3, 1};
  r.Values = {7, 0x10, 0x05};
  r.Cursor = 0;
  r.PlayedFrames = 0;
  ReplayEnded = 0;
  uint8_t bits[8];
  for (int frame = 0; frame < 3; ++frame) {
    ReplayNextInput(bits);
    EXPECT_EQ(bits[4], 1) << frame;  // the decide button
    EXPECT_EQ(bits[0], 0) << frame;
  }
  ReplayNextInput(bits);
  EXPECT_EQ(bits[0], 1);
  EXPECT_EQ(bits[2], 1);
  EXPECT_EQ(bits[4], 0);
  EXPECT_EQ(ReplayEnded, 0);
  const int reports = LastRuntimeError.Count;
  // The fifth call finds the record used up. It sets ReplayEnded, adds one report and still counts
  // as a played frame.
  ReplayNextInput(bits);
  EXPECT_EQ(ReplayEnded, 1);
  EXPECT_EQ(LastRuntimeError.Count, reports + 1);
  EXPECT_EQ(r.PlayedFrames, 5);
  ReplayEnded = 0;
}

TEST(RandomTest, SeedCheckOnlyFromPositionTen) {
  ReplayRecord& r = ReplayRecorder;
  RandomNext(2, 1000);
  // The check at index 5 holds 999 while the generator was seeded with 1000, yet playing past it
  // reports nothing. The same mismatch at index 10 below does.
  r.Codes = {REPLAY_SEED_ENTRY, 1, 1, 1, 1, REPLAY_SEED_CHECK, 1};
  r.Values = {0, 0, 0, 0, 0, 999, 0};
  r.Cursor = 0;
  uint8_t bits[8];
  const int reports = LastRuntimeError.Count;
  for (int i = 0; i < 5; ++i) ReplayNextInput(bits);
  EXPECT_EQ(LastRuntimeError.Count, reports);
  r.Codes.assign(12, 1);
  r.Values.assign(12, 0);
  r.Codes[10] = REPLAY_SEED_CHECK;
  r.Values[10] = 999;
  r.Cursor = 10;
  ReplayNextInput(bits);
  EXPECT_EQ(LastRuntimeError.Count, reports + 1);
}

TEST(RandomTest, ReplayPartRoundTripAndTruncation) {
  ReplayRecord r;
  ReplayRecorderInit(r);
  for (int i = 0; i < 250; ++i) ReplayRecorderRecordInput(r, static_cast<uint8_t>(i % 7 ? 0x10 : 0x80));
  ReplayRecorderFlushRun(r);
  r.Codes.push_back(REPLAY_SEED_CHECK);
  r.Values.push_back(-123456);
  SaveStream out;
  // Saving takes two passes over the same code: the first only advances position to find the size,
  // the second writes into a buffer of that size.
  out.BeginMeasure();
  ReplayRecorderSave(r, out);
  const size_t size = out.position;
  out.BeginWrite(size);
  ReplayRecorderSave(r, out);
  ReplayRecord back;
  SaveStream in;
  in.BeginRead(out.buffer);
  ASSERT_TRUE(ReplayRecorderLoad(back, in));
  EXPECT_EQ(back.Codes, r.Codes);
  EXPECT_EQ(back.Values, r.Values);
  std::vector<uint8_t> cut(out.buffer.begin(), out.buffer.end() - 2);
  SaveStream shortIn;
  shortIn.BeginRead(cut);
  EXPECT_FALSE(ReplayRecorderLoad(back, shortIn));
  SaveStream absent;
  absent.BeginRead({0});
  EXPECT_TRUE(ReplayRecorderLoad(back, absent));
}

// A game saved with the save system's own hooks and loaded for replay
// restarts at scene 0 playing the input recorded up to the save.
TEST(RandomTest, ALoadForReplayPlaysTheRecordOfTheSave) {
  ScratchFolder folder;
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(chdir(folder.Dir().c_str()), 0);
  CurrentGameSettings.Texts = {"Replay game"};
  VariableStoreInit(Variables);
  RandomNext(2, 4242);
  ReplayPlaying = ReplayEnded = 0;
  ReplayRecorderInit(ReplayRecorder);
  // Five runs in all. The save has to include the open one, or playback would end two frames
  // early.
  const uint8_t inputs[] = {0x10, 0x10, 0x10, 0x01, 0x00, 0x80, 0x80};  // the last run is still open
  for (uint8_t input : inputs) ReplayRecorderRecordInput(ReplayRecorder, input);
  ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));

  // Clears the recorder and leaves scene 0, so that the checks below can only pass through what
  // LoadGame restores.
  ReplayRecorderInit(ReplayRecorder);
  SystemRuntime.Scene = 1;
  ASSERT_TRUE(LoadGame(1, false, true, "Save/SaveData"));
  EXPECT_EQ(SystemRuntime.Scene, 0);
  EXPECT_EQ(ReplayPlaying, 1);
  EXPECT_EQ(ReplayEnded, 0);
  ASSERT_FALSE(ReplayRecorder.Values.empty());
  EXPECT_EQ(ReplayRecorder.Values[0], 4242);  // the seed the new game takes
  for (size_t frame = 0; frame < std::size(inputs); ++frame) {
    uint8_t bits[8];
    ReplayNextInput(bits);
    uint8_t input = 0;
    // Packs the eight flags back into a byte, with bits[0] as the lowest bit.
    for (int i = 0; i < 8; ++i) input |= static_cast<uint8_t>(bits[i] << i);
    EXPECT_EQ(input, inputs[frame]) << frame;
  }
  EXPECT_EQ(ReplayEnded, 0);
  uint8_t bits[8];
  ReplayNextInput(bits);
  EXPECT_EQ(ReplayEnded, 1);
  ReplayPlaying = ReplayEnded = 0;
  SystemRuntime.Scene = 1;
  // The working directory belongs to the whole process, so later tests would otherwise run in the
  // scratch folder.
  ASSERT_EQ(chdir(previous), 0);
}

}  // namespace

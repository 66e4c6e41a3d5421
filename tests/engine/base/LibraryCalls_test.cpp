// The library call table: it starts as the library's own entries, and the
// tests' recorder gives back the table as it found it.
#include "engine/base/LibraryCalls.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/wasapi/Wasapi.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "tests/fixtures/LibraryCallRecorder.h"
#include "tools/WaveFiles.h"

namespace {

bool SameEntries(const LibraryCallTable& a, const LibraryCallTable& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(LibraryCalls, StartAsTheLibraryFunctions) {
  EXPECT_TRUE(SameEntries(LibraryCalls, LibraryFunctions()));
  // The filter entry reaches the library's filters: before the graphics
  // start, an invalid graph is refused.
  EXPECT_EQ(LibraryCalls.ApplyGraphFilter(1, 5, 0, 0, 0, 0, 0), -1);
}

TEST(LibraryCalls, ARecorderGivesBackTheTableItFoundAndNotesScreenCalls) {
  {
    LibraryCallRecorder outer;
    LibraryCalls.SetDrawTarget = [](int) { return 7; };
    {
      LibraryCallRecorder inner{LibraryCallRecorder::kNoteScreenCalls};
      LibraryCalls.SetDrawBlending(1, 63);
      LibraryCalls.SetDrawTarget(-2);
      EXPECT_EQ(g_NotedCalls, (std::vector<std::string>{"Blend(1,63)", "Target(-2)"}));
      EXPECT_EQ(LibraryCallRecorder::Calls("Tar"), std::vector<std::string>{"Target(-2)"});
    }
    EXPECT_EQ(LibraryCalls.SetDrawTarget(-2), 7);
    EXPECT_EQ(LibraryCalls.SetDrawBlending, LibraryFunctions().SetDrawBlending);
  }
  EXPECT_TRUE(SameEntries(LibraryCalls, LibraryFunctions()));
}

}  // namespace

// A sound the engine deletes on its own (a sound effect's slot reloaded, a
// music change) is freed, not refused as a graph would refuse it.
TEST(LibraryCalls, TheSoundDeleteFreesASoundHandle) {
  AudioClient_SetHeld(1);
  ASSERT_EQ(ViRer::StartSoundSystem(), 0);
  const Bytes wave = WaveFile({WaveChunk("fmt ", WaveFmtBody(1, 1, 22050, 16)),
                               WaveChunk("data", PcmBytes16(std::vector<std::int16_t>(100, 1)))});
  const int sound = ViRer::LoadSoundHandleFromMemImage(wave.data(), static_cast<int>(wave.size()), 1, -1);
  ASSERT_NE(sound, -1);
  EXPECT_EQ(LibraryFunctions().DeleteSoundHandle(sound), 0);
  EXPECT_EQ(ViRer::GetSoundRecord(sound), nullptr);
  ViRer::EndSoundSystem();
  AudioClient_SetHeld(0);
}

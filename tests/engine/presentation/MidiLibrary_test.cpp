/*
 * Checks the MIDI calls through the table of library entries, with fakes put in the table or the
 * whole library made to be missing. The fakes record their arguments, and the fixture empties both
 * the table and the records around each test.
 */
#include "engine/presentation/MidiLibrary.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/presentation/MidiPlayer.h"
#include "engine/base/EngineGlobals.h"
#include "platform/module/Module.h"

namespace {

std::vector<int> g_Devices;
std::vector<HWND> g_Windows;
std::vector<int> g_Stops;

int WINAPI FakeOpenDevice(int device, HWND window) {
  g_Devices.push_back(device);
  g_Windows.push_back(window);
  return 0;
}
int WINAPI FakeStop(int fadeOutMs) {
  g_Stops.push_back(fadeOutMs);
  return 0;
}

class MidiLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (FARPROC& entry : MidiLibraryFunctions) entry = nullptr;
    g_Devices.clear();
    g_Windows.clear();
    g_Stops.clear();
  }
  // The same reset again, so that no fake stays bound for later tests.
  void TearDown() override { SetUp(); }
};

TEST_F(MidiLibraryTest, DeviceNumberBySettingByteSix) {
  MidiLibraryFunctions[MIDI_OPEN_DEVICE] = PlatformModule_Proc(&FakeOpenDevice);
  // Only 0 gives device -1; the other values share -1100.
  for (uint8_t byte : {0, 1, 2, 255}) OpenMidiDevice(byte);
  EXPECT_EQ(g_Devices, (std::vector<int>{-1, -1100, -1100, -1100}));
  EXPECT_EQ(g_Windows, (std::vector<HWND>(4, nullptr)));
}

TEST_F(MidiLibraryTest, StopAtTheSceneEndMakesThePlayerAndStopsWithoutFade) {
  StopMidiPlayback();  // nothing bound: no call, the player is made all the same
  EXPECT_TRUE(MidiPlayerMade());
  EXPECT_TRUE(g_Stops.empty());
  MidiLibraryFunctions[MIDI_STOP] = PlatformModule_Proc(&FakeStop);
  StopMidiPlayback();
  EXPECT_EQ(g_Stops, (std::vector<int>{0}));
}

TEST_F(MidiLibraryTest, WithoutTheLibraryTheGameRunsWithoutMidi) {
  uint8_t bytes[32] = {};
  MidiAvailable = 1;
  // With byte 3 still 0 the start returns without touching MidiAvailable; set to 1, it tries to
  // load the library.
  StartMidiLibrary("/nonexistent/", bytes);  // MIDI not used by the game
  EXPECT_EQ(MidiAvailable, 1);
  bytes[3] = 1;
  PlatformModule_SetMissing(MIDI_LIBRARY_NAME, nullptr, true);
  StartMidiLibrary("/nonexistent/", bytes);  // headless: the box goes to standard error
  // Ends the simulated absence before the checks, so that it cannot reach other tests.
  PlatformModule_ResetMissing();
  EXPECT_EQ(MidiAvailable, 0);
  for (FARPROC entry : MidiLibraryFunctions) EXPECT_EQ(entry, nullptr);
  EXPECT_STREQ(MidiLibraryEntryNames[MIDI_STOP], "GGS4Stop");
}

}  // namespace

namespace {

TEST_F(MidiLibraryTest, TheStandInBindsEveryEntryWhenTheSoundFontIsThere) {
  std::size_t count = 0;
  Midi_ModuleExports(&count);
  // Without exports there is nothing to bind, so the test is skipped instead of failing.
  if (count == 0) GTEST_SKIP() << "no General MIDI sound font";
  uint8_t bytes[32] = {};
  bytes[3] = 1;
  MidiAvailable = 1;
  StartMidiLibrary("/nonexistent/", bytes);
  EXPECT_EQ(MidiAvailable, 1);
  for (FARPROC entry : MidiLibraryFunctions) EXPECT_NE(entry, nullptr);
  Midi_Close();
}

}  // namespace

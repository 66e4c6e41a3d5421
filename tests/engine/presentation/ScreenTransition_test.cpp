// Screen transitions frame by frame, the rule-image setting, the screen
// buffers and the mouse clip, recorded through the library call table.
#include <gtest/gtest.h>

#include "tests/fixtures/LibraryCallRecorder.h"

#include "engine/data/Database.h"
#include "engine/presentation/ScreenTransition.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/GameIni.h"

namespace {

using Calls = std::vector<std::string>;

// Steps the transition code one frame at a time and compares the library calls left in
// g_NotedCalls with the expected ones. SetUp gives the global SystemRuntime known values, with 5
// as the handle of the old screen, and Frame stands in for the main loop: it counts down, then
// draws. A test sets the start request by hand or calls StartScreenTransition, runs frames, and
// checks calls and counters. SystemRuntime outlives a test, so it is rebuilt both before and after
// each one.
class ScreenTransitionTest : public testing::Test {
 protected:
  void SetUp() override {
    ScreenWidth = 640;
    ScreenHeight = 480;
    DisplayScale = 1;
    FrameDivisor = 1;
    WindowModeFlag = 1;
    SystemRuntimeConstruct(SystemRuntime);
    SystemRuntime.OldScreen = 5;
    g_NotedCalls.clear();
  }
  void TearDown() override { SystemRuntimeConstruct(SystemRuntime); }
  // The frame's countdown (the shell's rule), then the transition's draw.
  void Frame() {
    SystemRuntimeState& r = SystemRuntime;
    // FadeCount runs one step ahead of TransitionCount: a count of 5 becomes 4 here and FadeCount
    // becomes 3. Both stop at -10, so idle frames do not count down without end. The draw comes
    // last because it works from the counters just set.
    r.TransitionCount = std::max(r.TransitionCount - FrameDivisor, -10);
    r.FadeCount = std::max(r.TransitionCount - FrameDivisor, -10);
    DrawScreenTransition(r);
  }
  LibraryCallRecorder recorder{LibraryCallRecorder::kNoteScreenCalls};
};

TEST_F(ScreenTransitionTest, RequestedStartCapturesThenFadesInNMinusOneFrames) {
  for (int n : {2, 5, 20}) {
    SystemRuntimeConstruct(SystemRuntime);
    SystemRuntime.OldScreen = 5;
    for (int i = 0; i < 40; ++i) Frame();  // the counters rest at -10
    SystemRuntime.TransitionRunning = SystemRuntime.TransitionWaiting = SystemRuntime.TransitionStartRequested = 1;
    SystemRuntime.TransitionKind = 1;
    SystemRuntime.TransitionFramesTotal = n;
    g_NotedCalls.clear();
    Frame();
    EXPECT_EQ(g_NotedCalls, (Calls{"Bright(255,255,255)", "CopyToGraph(0,0,640,480,5)"}));
    EXPECT_EQ(SystemRuntime.TransitionWaiting, 0);
    g_NotedCalls.clear();
    // With n = 5, FadeCount passes through 3, 2, 1 and 0, which gives the blend values 153, 102,
    // 51 and 0. The frame after these has FadeCount at -1 and ends the transition.
    for (int i = 0; i < n - 1; ++i) Frame();
    Calls expected;
    for (int left = n - 2; left >= 0; --left) expected.push_back("Blend(1," + std::to_string(left * 255 / n) + ")");
    EXPECT_EQ(LibraryCallRecorder::Calls("Blend"), expected) << n;
    EXPECT_EQ(LibraryCallRecorder::Calls("Draw").size(), static_cast<size_t>(n - 1));
    Frame();
    EXPECT_EQ(SystemRuntime.TransitionRunning, 0) << n;
    EXPECT_EQ(SystemRuntime.TransitionKind, -1);
  }
}

TEST_F(ScreenTransitionTest, WipeDrawsThroughTheRuleImageWithARisingBorder) {
  SystemRuntime.TransitionImage = 77;
  SystemRuntime.NoTransitionImage = 0;
  SystemRuntime.TransitionParameter = 4;
  StartScreenTransition();
  EXPECT_EQ(SystemRuntime.TransitionKind, 0);
  EXPECT_EQ(SystemRuntime.TransitionBlendImage, 77);
  // A length of 4 gives FadeCount 2, 1 and 0 for the three draws; the fourth frame sees -1 and
  // only ends the transition. The border rises in steps of 64, but its last value is 255 and not
  // 256.
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(LibraryCallRecorder::Calls("Wipe"),
            (Calls{"Wipe(0,0,5,0,77,128,64)", "Wipe(0,0,5,0,77,192,64)", "Wipe(0,0,5,0,77,255,64)"}));
  // The loaded rule image stays after the end.
  EXPECT_TRUE(LibraryCallRecorder::Calls("Release").empty());
  EXPECT_EQ(SystemRuntime.TransitionRunning, 0);
}

TEST_F(ScreenTransitionTest, AHoldingTransitionHoldsEventsAndRunsOnceMore) {
  SystemRuntime.TransitionParameter = 2;
  SystemRuntime.TransitionHold = 1;
  // The start itself copies no screen: the single CopyToGraph expected below comes from the second
  // frame.
  StartScreenTransition();
  EXPECT_TRUE(TransitionHoldsEvents());
  Frame();  // 1, 0: drawn at 0
  Frame();  // 0, -1: captured again, held no longer
  EXPECT_EQ(LibraryCallRecorder::Calls("CopyToGraph"), Calls{"CopyToGraph(0,0,640,480,5)"});
  EXPECT_FALSE(TransitionHoldsEvents());
  EXPECT_EQ(SystemRuntime.TransitionRunning, 1);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(SystemRuntime.TransitionRunning, 0);
}

TEST_F(ScreenTransitionTest, TransitionSettingLoadsTheRuleImageOfTheDatabase) {
  SystemDatabase = Database{DATABASE_SYSTEM};
  SystemDatabase.Types.resize(12);
  SystemDatabase.Types[11].FieldCodes = {DATABASE_TEXT_FIELD};
  SystemDatabase.Types[11].Entries.resize(2);
  SetDatabaseString(SystemDatabase, 11, 0, 0, "Picture/Rule.png");
  SetDatabaseString(SystemDatabase, 11, 1, 0, "../Rule.png");
  DataFolder = "Data/";
  LoadTransitionImage(-2, 9, 1);  // nothing loaded yet: nothing changes
  EXPECT_TRUE(g_NotedCalls.empty());
  // The 9 is not taken over; 20 is still the length that SystemRuntimeConstruct set.
  EXPECT_EQ(SystemRuntime.TransitionParameter, 20);
  LoadTransitionImage(0, 30, 1);
  EXPECT_EQ(g_NotedCalls, Calls{"LoadBlend Data/Picture/Rule.png"});
  EXPECT_EQ(SystemRuntime.TransitionImage, 77);
  EXPECT_EQ(SystemRuntime.NoTransitionImage, 0);
  EXPECT_EQ(SystemRuntime.TransitionParameter, 30);
  g_NotedCalls.clear();
  LoadTransitionImage(-2, 5, 0);  // after a restore: the same image again, the old one let go
  EXPECT_EQ(g_NotedCalls, (Calls{"Release(77)", "LoadBlend Data/Picture/Rule.png"}));
  EXPECT_EQ(SystemRuntime.TransitionParameter, 30);
  g_NotedCalls.clear();
  LoadTransitionImage(1, 10, 0);  // a name leaving the game folder loads nothing
  EXPECT_EQ(g_NotedCalls, Calls{"Release(77)"});
  EXPECT_EQ(SystemRuntime.TransitionImage, -1);
  LoadTransitionImage(-1, 10, 0);
  EXPECT_EQ(SystemRuntime.NoTransitionImage, 1);
  EXPECT_TRUE(SystemRuntime.TransitionImageName.empty());
}

TEST_F(ScreenTransitionTest, ScreenBuffersAreWholeMultiplesOfTheScale) {
  ScreenWidth = 641;
  ScreenHeight = 481;
  DisplayScale = 2;
  SystemRuntime.SavedScreenGraph = 6;
  // 641 / 2 * 2 is 640 and 481 / 2 * 2 is 480. The old handles are released before the new graphs
  // are made, and OldScreen gets the first new handle.
  CreateScreenBuffers();
  EXPECT_EQ(g_NotedCalls, (Calls{"Release(5)", "Release(6)", "BlankGraph(640,480,0)", "BlankGraph(640,480,0)"}));
  EXPECT_EQ(SystemRuntime.OldScreen, 100);
  EXPECT_EQ(SystemRuntime.SavedScreenGraph, 101);
}

TEST_F(ScreenTransitionTest, MouseIsClippedOnlyInAWindowWhenWantedAndAllowed) {
  SystemRuntime.MouseClipped = 1;
  // An option of -1 applies the stored setting, so the same call clips here and unclips once the 0
  // below has been stored.
  ClipMouseToWindow(SystemRuntime, -1);
  EXPECT_EQ(g_NotedCalls, Calls{"Clip(30,40,1310,1000)"});
  g_NotedCalls.clear();
  ClipMouseToWindow(SystemRuntime, 0);
  ClipMouseToWindow(SystemRuntime, -1);
  EXPECT_EQ(g_NotedCalls, (Calls{"Unclip()", "Unclip()"}));
  // Any nonzero choice such as 7 is stored as plain 1.
  ClipMouseToWindow(SystemRuntime, 7);
  EXPECT_EQ(SystemRuntime.MouseClipOption, 1);
  WindowModeFlag = 0;
  g_NotedCalls.clear();
  ClipMouseToWindow(SystemRuntime, 1);
  EXPECT_EQ(g_NotedCalls, Calls{"Unclip()"});
}

}  // namespace

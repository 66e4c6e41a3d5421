/*
 * Drives the message window frame by frame and checks when it starts, types, waits and closes. A
 * test posts a text into SystemRuntime with an interpreter waiting on it, and each frame then
 * updates the window before drawing it. The drawing meets the wait codes in the text, and the next
 * update acts on them. An emptied MessageText together with a messageWait of 0 tells that the
 * window has closed and the event may go on.
 */
#include "engine/presentation/MessageWindow.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/interpreter/EventInterpreter.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/presentation/MessageWindow.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "tests/fixtures/LibraryCallRecorder.h"

namespace {

// The message window over a stand-in font (every cached handle 1, ten
// pixels a byte); the event waits on it like the message command makes it.
class MessageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LibraryCallRecorder::UseSilentFont(10);
    FontHandleCache = FontHandleCacheRecord{};
    for (auto& table : FontHandleCache.HandleTables) table.assign(300, 1);
    ScreenState = ScreenStateRecord{};
    ScreenState.SystemValues.Values[1] = ScreenState.SystemValues.Values[2] = -1;
    ScreenState.SystemValues.Values[8] = 16;
    ScreenState.SystemValues.Values[9] = 60;  // two units a frame
    ScreenState.SystemValues.Values[10] = 1;
    SystemRuntime = SystemRuntimeState{};
    InputState = InputStateRecord{};
    ScreenWidth = 640, ScreenHeight = 480, DisplayScale = 1, FrameDivisor = 1;
    window = MessageWindowRecord{};
    window.Text.PaletteStale = 0;
    // The global points into the fixture, so TearDown has to reset it before the window is
    // destroyed.
    SceneMessageWindow = &window;
  }
  void TearDown() override {
    SceneMessageWindow = nullptr;
    FontHandleCache = FontHandleCacheRecord{};
  }
  void Post(const std::string& text) {
    // Closing the window is what sets this back to 0, through the waiter registered below.
    interp.messageWait = 1;
    SystemRuntime.MessageText = text;
    SystemRuntime.MessageWaiter = &interp;
    SystemRuntime.MessageLinkKind = 1;
  }
  // One frame: the step, then the drawing (which meets the waits in the text).
  static void Frame() {
    UpdateMessageWindow();
    DrawMessageWindow();
  }
  // Frames until the window closes (at most limit), pressing nothing.
  int FramesUntilClosed(int limit) {
    for (int f = 1; f <= limit; ++f) {
      Frame();
      if (SystemRuntime.MessageText.empty()) return f;
    }
    // The window was still open after the last frame allowed.
    return -1;
  }
  LibraryCallRecorder recorder{LibraryCallRecorder::kNoteScreenCalls};
  MessageWindowRecord window;
  EventInterpreter interp;
};

TEST_F(MessageWindowTest, TypesAfterTheDelayAndClosesOnTheDecisionKey) {
  ScreenState.SystemValues.Values[10] = 3;
  Post("ABCD");
  Frame();  // starts: measured, delay 3
  EXPECT_EQ(window.Active, 1);
  EXPECT_EQ(SystemRuntime.WindowBusy, 1);
  EXPECT_EQ(window.Delay, 3);
  Frame();
  Frame();
  EXPECT_EQ(window.Text.Progress, 0.0);
  Frame();  // the delay ends: placed
  EXPECT_EQ(window.Delay, 0);
  EXPECT_EQ(window.Text.OriginX, 16.0f);
  EXPECT_EQ(window.Top, 304);
  // Typing starts only in the frame after the placement, at two units a frame: 2 after this one,
  // then enough for all four characters after the next.
  Frame();
  EXPECT_EQ(window.Text.Progress, 2.0);
  EXPECT_EQ(SystemRuntime.MessageTyped, 0);
  Frame();
  EXPECT_EQ(SystemRuntime.MessageTyped, 1);
  EXPECT_EQ(window.CursorVisible, 1);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(interp.messageWait, 1);  // typed out, waiting for a key
  InputState.GameButtonPressed[BUTTON_DECIDE] = 1;
  Frame();
  EXPECT_EQ(interp.messageWait, 0);
  EXPECT_EQ(window.Active, 0);
  EXPECT_TRUE(SystemRuntime.MessageText.empty());
  InputState = InputStateRecord{};
  // Closing clears Active at once, but Placed is reset only by the following frame, which finds no
  // text.
  Frame();
  EXPECT_EQ(window.Placed, 0);
}

TEST_F(MessageWindowTest, CloseWhenTypedTimedWaitAndSpeedLimit) {
  // The braces make a string of exactly these three bytes, not a repeated character; the last byte
  // selects the code.
  Post("AB" + std::string{1, 2, 16});  // "\^"
  // Start, the delay's end, then two units a frame: the drawing of frame 4
  // reaches the code, frame 5 closes.
  EXPECT_EQ(FramesUntilClosed(20), 5);
  EXPECT_EQ(interp.messageWait, 0);

  // "\." stops 16 frames at divisor 1, 8 at divisor 2.
  for (int divisor : {1, 2}) {
    FrameDivisor = divisor;
    Post("A" + std::string{1, 2, 14} + "B" + std::string{1, 2, 16});
    // The bounds leave room for the start, the delay and the typing around the stop: 17 to 21
    // frames at divisor 1, 9 to 13 at divisor 2.
    const int frames = FramesUntilClosed(100);
    EXPECT_GT(frames, 16 / divisor) << divisor;
    EXPECT_LT(frames, 16 / divisor + 6) << divisor;
  }

  FrameDivisor = 1;
  ScreenState.SystemValues.Values[9] = 2000000000;
  Post("AB");
  Frame();
  for (int i = 0; i < 3; ++i) Frame();
  // A setting of 60 gives two units a frame, so this one would give about 66.7 million in a single
  // frame; the progress is held at 50 million.
  EXPECT_EQ(window.Text.Progress, 50000000.0);
}

TEST_F(MessageWindowTest, KeysAndMouseOperation) {
  const struct {
    int mouseOperation;
    bool click, decide, cancel;
    bool released;
  } cases[] = {{0, true, false, false, false},
               {1, true, false, false, true},
               {0, false, true, false, true},
               {0, false, false, true, true}};
  for (const auto& c : cases) {
    // A click counts only with the mouse operation set to 1, while both keys work without it.
    ScreenState.SystemValues.Values[73] = c.mouseOperation;
    Post("A" + std::string{1, 2, 15} + "B");  // "\!"
    // Start, end of the delay, typing of the A, and then the wait code is reached.
    for (int i = 0; i < 4; ++i) Frame();
    ASSERT_EQ(window.Text.KeyWait, 1);
    InputState.MouseButtonPressed[0] = c.click;
    InputState.GameButtonPressed[BUTTON_DECIDE] = c.decide;
    InputState.GameButtonPressed[BUTTON_CANCEL] = c.cancel;
    Frame();
    EXPECT_EQ(window.Text.KeyWait == 0, c.released) << c.mouseOperation << c.click << c.decide << c.cancel;
    for (int i = 0; i < 4; ++i) Frame();  // the same press closes the typed text
    EXPECT_EQ(SystemRuntime.MessageText.empty(), c.released);
    InputState = InputStateRecord{};
    // The case that is not released leaves its window waiting, which would carry over into the
    // next case.
    ClearMessageWindow();
  }
}

TEST_F(MessageWindowTest, ChoiceFollowingAndCloseRequest) {
  Post("AB");
  SystemRuntime.ChoicesWithMessage = 1;
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(SystemRuntime.MessageTyped, 1);
  // While a choice goes with the message, the window shows no cursor of its own and the decision
  // key does not close it.
  EXPECT_EQ(window.CursorVisible, 0);
  InputState.GameButtonPressed[BUTTON_DECIDE] = 1;
  Frame();
  EXPECT_FALSE(SystemRuntime.MessageText.empty());  // the choice answers first
  SystemRuntime.ChoiceFollowsDone = 1;
  Frame();
  EXPECT_TRUE(SystemRuntime.MessageText.empty());
  EXPECT_EQ(SystemRuntime.ChoicesWithMessage, 0);

  InputState = InputStateRecord{};
  Post("ABCDEFGH");
  Frame();
  Frame();
  // Only the start and the delay have passed, so the request closes a text that has not been typed
  // out, without a key, and still releases the event.
  SystemRuntime.MessageCloseRequest = 1;
  Frame();
  EXPECT_EQ(window.Active, 0);
  EXPECT_EQ(interp.messageWait, 0);
}

TEST_F(MessageWindowTest, CursorTopStaysOnTheScreen) {
  // The top is the message position plus the offset, kept between 0 and 464, which is the screen
  // height less 16: 100 + 20 = 120, 460 + 20 is cut to 464, and 0 - 50 is raised to 0. A position
  // of -1 is not added up like this but gives 454.
  const struct { int messageY, offset, top; } cases[] = {{-1, 0, 454}, {100, 20, 120}, {460, 20, 464}, {0, -50, 0}};
  for (const auto& c : cases) {
    ScreenState.SystemValues.Values[2] = c.messageY;
    ScreenState.SystemValues.Values[6] = c.offset;
    EXPECT_EQ(MessageCursorTop(), c.top) << c.messageY;
  }
}

}  // namespace

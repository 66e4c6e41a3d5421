#include "engine/presentation/ChoiceWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/data/GameSettings.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/presentation/MessageWindow.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/presentation/MessageWindow.h"
#include "engine/presentation/ChoiceWindow.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "engine/base/DirectionRepeat.h"
#include "engine/interpreter/CommandText.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/presentation/TextCodes.h"
#include "tests/fixtures/LibraryCallRecorder.h"
#include "tests/fixtures/VariableStoreGame.h"

namespace {

// The graphs the nine-part frames drew, in order.
std::vector<int> g_StretchedGraphs;
int RecordStretched(int, int, int, int, int graph, int) {
  g_StretchedGraphs.push_back(graph);
  return 0;
}

constexpr int kSlot = 3;

// The choice window over a stand-in font (every cached handle 1, ten pixels
// a byte); the event waits on it as the choice command leaves it.
class ChoiceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedVersion = CurrentGameSettings.EditorVersion;
    CurrentGameSettings.EditorVersion = 230;
    LibraryCallRecorder::UseSilentFont(10);
    LibraryCalls.DrawGraphStretched = &RecordStretched;
    FontHandleCache = FontHandleCacheRecord{};
    for (auto& table : FontHandleCache.HandleTables) table.assign(300, 1);
    ScreenState = ScreenStateRecord{};
    int32_t* v = ScreenState.SystemValues.Values;
    v[3] = v[4] = -1;
    v[8] = 16;
    v[10] = 1;
    v[14] = 1;
    v[17] = v[18] = v[19] = -1;
    v[26] = v[27] = 14;
    SystemRuntime = SystemRuntimeState{};
    InputState = InputStateRecord{};
    ResetDirectionHold();
    ScreenWidth = 640, ScreenHeight = 480, DisplayScale = 1, FrameDivisor = 1, ChipSize = 16;
    window = ChoiceWindowRecord{};
    window.Renderer.PaletteStale = 0;
    SceneChoiceWindow = &window;
    g_StretchedGraphs.clear();
  }
  void TearDown() override {
    SceneChoiceWindow = nullptr;
    CurrentGameSettings.EditorVersion = savedVersion;
    FontHandleCache = FontHandleCacheRecord{};
  }
  // The choice command's hand-over: one choice a line, empty lines disabled.
  void Post(const std::vector<std::string>& choices, int cancel = -1, int options = 0) {
    interp = EventInterpreter{};
    interp.messageWait = 1;
    SystemRuntime.ChoiceText.clear();
    for (const auto& c : choices) SystemRuntime.ChoiceText += c + "\n";
    SystemRuntime.ChoiceCount = static_cast<int32_t>(choices.size());
    SystemRuntime.ChoiceCancelValue = cancel;
    SystemRuntime.ChoiceOptions = options;
    SystemRuntime.ChoiceBranchIndent = kSlot;
    SystemRuntime.ChoiceWaiter = &interp;
    SystemRuntime.ChoiceAnswer = -1;  // the last choice's answer stays until input is taken
  }
  static void Frame() {
    ScreenState.FrameCounter += 1;
    UpdateChoiceWindow();
    DrawChoiceWindow();
  }
  // Frames until the window takes input (its current answer is set).
  int FramesUntilReady(int limit = 30) {
    for (int f = 1; f <= limit; ++f) {
      Frame();
      if (window.Active && SystemRuntime.ChoiceAnswer != -1) return f;
    }
    return -1;
  }
  // Presses what set chooses for one frame; the branch entry afterwards.
  template <class Press>
  int32_t PressOnce(Press set) {
    set(InputState);
    Frame();
    InputState = InputStateRecord{};
    return interp.branchTable[kSlot];
  }
  LibraryCallRecorder recorder{LibraryCallRecorder::kNoteScreenCalls};
  int32_t savedVersion = 0;
  ChoiceWindowRecord window;
  EventInterpreter interp;
};

TEST_F(ChoiceWindowTest, EachAnswerIsWrittenAsSelectionPlusTwo) {
  const struct {
    const char* name;
    int cancel, options;
    void (*press)(InputStateRecord&);
    int32_t entry;
    int32_t current;  // the current answer on the frame it is answered
  } cases[] = {
      {"decide", -1, 0, [](InputStateRecord& in) { in.GameButtonPressed[BUTTON_DECIDE] = 1; }, 1 + 2, 1},
      {"cancel", 2, 0, [](InputStateRecord& in) { in.GameButtonPressed[BUTTON_CANCEL] = 1; }, 2 + 2, 2},
      {"cancel to 0", 0, 0, [](InputStateRecord& in) { in.GameButtonPressed[BUTTON_CANCEL] = 1; }, 0 + 2, 0},
      {"first extra", -1, 1, [](InputStateRecord& in) { in.GameButtonPressed[BUTTON_SUB] = 1; }, 98 + 2, 98},
      {"second extra", -1, 2, [](InputStateRecord& in) { in.GameButtonPressed[BUTTON_FOURTH] = 1; }, 99 + 2, 99},
      // A forced end ends the frame's step before the current answer.
      {"forced end", -1, 4, [](InputStateRecord&) { SystemRuntime.ChoiceCloseRequest = 1; }, 100 + 2, 1},
  };
  for (const auto& c : cases) {
    ScreenState.SystemValues.Values[7] = 1;
    Post({"AB", "CD", "EF"}, c.cancel, c.options);
    ASSERT_GT(FramesUntilReady(), 0) << c.name;
    EXPECT_EQ(SystemRuntime.ChoiceAnswer, 1) << c.name;
    EXPECT_EQ(ScreenState.SystemValues.Values[7], 0) << c.name;  // consumed
    EXPECT_EQ(PressOnce(c.press), c.entry) << c.name;
    EXPECT_EQ(SystemRuntime.ChoiceAnswer, c.current) << c.name;
    EXPECT_EQ(interp.messageWait, 0) << c.name;
    EXPECT_EQ(window.Active, 0) << c.name;
    EXPECT_TRUE(SystemRuntime.ChoiceText.empty()) << c.name;
    EXPECT_EQ(SystemRuntime.ChoiceBranchIndent, -1) << c.name;
  }

  // Keys the command does not allow answer nothing.
  Post({"AB", "CD"});
  ASSERT_GT(FramesUntilReady(), 0);
  for (int button : {BUTTON_CANCEL, BUTTON_SUB, BUTTON_FOURTH})
    EXPECT_EQ(PressOnce([button](InputStateRecord& in) { in.GameButtonPressed[button] = 1; }), 0) << button;
  EXPECT_EQ(interp.messageWait, 1);
  EXPECT_EQ(window.Active, 1);
}

TEST_F(ChoiceWindowTest, DisabledChoicesAreSkippedWithWrapAround) {
  // A disabled start goes down, wrapping; beyond the last starts at the last.
  const struct {
    int initial;
    int selected;
  } starts[] = {{1, 2}, {2, 2}, {3, 0}, {9, 0}, {-4, 0}};
  const std::vector<std::string> choices = {"A", "", "C", ""};
  for (const auto& s : starts) {
    ScreenState.SystemValues.Values[7] = s.initial;
    Post(choices);
    ASSERT_GT(FramesUntilReady(), 0) << s.initial;
    EXPECT_EQ(window.Selected, s.selected) << s.initial;
    ClearChoiceWindow();
  }

  Post(choices);
  ASSERT_GT(FramesUntilReady(), 0);
  const auto up = [](InputStateRecord& in) { in.Direction[DIR_UP] = 1; };
  const auto down = [](InputStateRecord& in) { in.Direction[DIR_DOWN] = 1; };
  PressOnce(up);  // from the first, past the disabled last to the third
  EXPECT_EQ(window.Selected, 2);
  PressOnce(down);  // past the disabled fourth to the first
  EXPECT_EQ(window.Selected, 0);
  PressOnce(down);
  EXPECT_EQ(window.Selected, 2);
  EXPECT_EQ(SystemRuntime.ChoiceAnswer, 2);
}

// A held direction steps on its first frame, then at the key auto-repeat's
// pace: the first repeat after system value 15's frames, then one every
// system value 16's frames, both divided by the frame divisor.
TEST_F(ChoiceWindowTest, AHeldDirectionStepsAtTheAutoRepeatPace) {
  const struct {
    int first, between, divisor;
  } paces[] = {{16, 5, 1}, {16, 5, 2}, {1, 1, 1}, {3, 0, 1}};
  for (const auto& pace : paces) {
    ScreenState.SystemValues.Values[15] = pace.first;
    ScreenState.SystemValues.Values[16] = pace.between;
    FrameDivisor = pace.divisor;
    Post({"A", "B", "C", "D", "E"});
    ASSERT_GT(FramesUntilReady(), 0);
    const int first = std::max(pace.first / pace.divisor, 1), between = std::max(pace.between / pace.divisor, 1);
    std::vector<int> moved, expected;
    for (int held = 1; held <= 60; ++held) {
      const int before = window.Selected;
      InputState.Direction[DIR_DOWN] = 1;
      Frame();
      if (window.Selected != before) moved.push_back(held);
      if (held == 1 || (held - 1 >= first && (held - 1 - first) % between == 0)) expected.push_back(held);
    }
    EXPECT_EQ(moved, expected) << pace.first << " " << pace.between << " " << pace.divisor;
    // Let go for a frame: the next press steps at once.
    InputState.Direction[DIR_DOWN] = 0;
    Frame();
    const int before = window.Selected;
    InputState.Direction[DIR_DOWN] = 1;
    Frame();
    EXPECT_NE(window.Selected, before);
    InputState = InputStateRecord{};
    ClearChoiceWindow();
  }
  FrameDivisor = 1;
}

TEST_F(ChoiceWindowTest, MouseOperationZeroAndOne) {
  for (int operation : {0, 1}) {
    ScreenState.SystemValues.Values[73] = operation;
    Post({"AAAA", "BBBB", "CCCC"}, 0);
    ASSERT_GT(FramesUntilReady(), 0);
    const TextRenderer& t = window.Renderer;
    ASSERT_EQ(t.LineTops.size(), 3u);
    const int32_t q = (ChipSize * 4) / 10;
    const int32_t x = window.X + window.Width / 2, y = window.Y + q + t.LineTops[2] + 1 + t.LineHeights[2] / 2;
    const int32_t entry = PressOnce([x, y](InputStateRecord& in) {
      in.MouseX = x, in.MouseY = y;
      in.MouseButtonPressed[0] = 1;
    });
    EXPECT_EQ(entry, operation == 1 ? 2 + 2 : 0) << operation;
    if (operation == 0) {
      EXPECT_EQ(window.Selected, 0);
      ClearChoiceWindow();
      continue;
    }
    // A right click cancels; the mouse away from every choice keeps the selection.
    Post({"AAAA", "BBBB", "CCCC"}, 1);
    ASSERT_GT(FramesUntilReady(), 0);
    EXPECT_EQ(PressOnce([](InputStateRecord& in) {
                in.MouseX = in.MouseY = -500;
                in.MouseButtonPressed[1] = 1;
              }),
              1 + 2);
  }
}

TEST_F(ChoiceWindowTest, NoChoicesAndNoLinesAnswerWithoutDividingByZero) {
  Post({});
  SystemRuntime.ChoiceText = "\n";
  SystemRuntime.ChoiceCount = 0;
  SystemRuntime.ChoiceCancelValue = 5;
  for (int i = 0; i < 20 && window.Active; ++i) Frame();
  for (int i = 0; i < 6; ++i) Frame();
  SUCCEED();

  // The result slot outside the branch table writes its last entry.
  Post({"A"});
  SystemRuntime.ChoiceBranchIndent = BRANCH_TABLE_SIZE + 40;
  ASSERT_GT(FramesUntilReady(), 0);
  PressOnce([](InputStateRecord& in) { in.GameButtonPressed[BUTTON_DECIDE] = 1; });
  EXPECT_EQ(interp.branchTable[BRANCH_TABLE_SIZE - 1], 2);
  EXPECT_EQ(interp.messageWait, 0);
}

TEST_F(ChoiceWindowTest, ShownWithAMessageItWaitsForTheTyping) {
  SystemRuntime.ChoicesWithMessage = 1;
  Post({"A", "B"});
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(window.Active, 0);
  SystemRuntime.MessageTyped = 1;
  ASSERT_GT(FramesUntilReady(), 0);
  PressOnce([](InputStateRecord& in) { in.GameButtonPressed[BUTTON_DECIDE] = 1; });
  EXPECT_EQ(interp.branchTable[kSlot], 2);
  EXPECT_EQ(SystemRuntime.ChoiceFollowsDone, 1);  // lets the message close
}

TEST_F(ChoiceWindowTest, BlinkSkinFadeAndCursorFrames) {
  // The blink value runs 255 -> 185 -> 255.
  std::vector<int32_t> blink;
  for (int i = 0; i < 47; ++i) {
    UpdateChoiceWindow();
    blink.push_back(window.BlinkValue);
  }
  EXPECT_EQ(blink.front(), 252);
  EXPECT_EQ(*std::min_element(blink.begin(), blink.end()), 186);  // steps of 3 pass 70 by one
  EXPECT_GE(blink.back(), 250);

  // A stand-in skin (graphs 100..109) and a two-frame cursor (200..218).
  window.SkinLoaded = window.CursorLoaded = 1;
  window.SkinCellWidth = window.SkinCellHeight = 4;
  window.CursorCellWidth = window.CursorCellHeight = 4;
  window.CursorFrames = 2;
  window.CursorGraph = 200;
  for (int i = 0; i < 10; ++i) window.SkinParts.push_back(100 + i);
  for (int i = 0; i < 19; ++i) window.CursorParts.push_back(200 + i);
  Post({"AB", "CD"});
  ASSERT_GT(FramesUntilReady(), 0);
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(window.SkinAlpha, 255);
  // Every cursor counter keeps the frame within the parts: the last one
  // draws the second frame's parts, 210..218.
  for (int counter = 0; counter < 10; ++counter) {
    window.CursorCounter = counter - 1;
    g_StretchedGraphs.clear();
    Frame();
    ASSERT_EQ(g_StretchedGraphs.size(), 18u) << counter;
    const int first = counter / 5 == 0 ? 201 : 210;
    EXPECT_EQ(g_StretchedGraphs[9], first) << counter;
    EXPECT_EQ(g_StretchedGraphs[17], first + 8) << counter;
  }
  window.CursorCounter = 9;  // counter / 5 would reach past the last frame
  window.CursorFrames = 1;
  window.CursorParts.resize(10);
  g_StretchedGraphs.clear();
  Frame();
  EXPECT_EQ(g_StretchedGraphs.size(), 18u);

  // Parts under a pixel high are not drawn.
  window.CursorCellHeight = 0;
  g_StretchedGraphs.clear();
  Frame();
  EXPECT_EQ(g_StretchedGraphs.size(), 9u);
  window.SkinParts.clear();
  window.CursorParts.clear();
  window.SkinLoaded = window.CursorLoaded = 0;
}

// The installed message and choice commands hand their texts to the windows:
// the message types out, the choice waits for it, answers the event's branch
// and lets the message close.
TEST_F(ChoiceWindowTest, InstalledCommandsReachTheWindows) {
  MakeVariableStoreGame(100);
  ScreenState.SystemValues.Values[9] = 60;  // the message types two units a frame
  MessageWindowRecord message;
  message.Text.PaletteStale = 0;
  SceneMessageWindow = &message;
  EventCommand show, choose;
  show.Arguments = {101};
  show.Texts = {"Hi"};
  choose.Arguments = {102, 3 | (1 << 4)};
  choose.Texts = {"one", "two", "three"};
  choose.Indent = 4;
  std::vector<EventCommand> list = {show, choose};
  interp.commands = &list;
  interp.pc = 0;
  interp.currentCommand = &list[0];
  ASSERT_EQ(CommandShowMessage(interp), COMMAND_DONE);
  EXPECT_EQ(interp.pc, 1);
  EXPECT_TRUE(MessageOrChoiceShown());
  int frames = 0;
  for (; frames < 60 && !(window.Active && SystemRuntime.ChoiceAnswer != -1); ++frames) {
    Frame();
    UpdateMessageWindow();
    DrawMessageWindow();
  }
  ASSERT_LT(frames, 60);
  EXPECT_EQ(interp.messageWait, 1);
  PressOnce([](InputStateRecord& in) { in.Direction[DIR_DOWN] = 1; });
  PressOnce([](InputStateRecord& in) { in.GameButtonPressed[BUTTON_DECIDE] = 1; });
  EXPECT_EQ(interp.branchTable[4], 1 + 2);
  UpdateMessageWindow();
  EXPECT_TRUE(SystemRuntime.MessageText.empty());
  EXPECT_FALSE(MessageOrChoiceShown());
  EXPECT_EQ(interp.messageWait, 0);

  // A choice alone goes through the choices handler; cancel answers 0 + 2.
  EventCommand alone = choose;
  alone.Arguments = {102, 2 | (2 << 4)};
  alone.Indent = kSlot;
  list = {alone};
  interp.currentCommand = &list[0];
  interp.pc = 0;
  SystemRuntime.ChoiceAnswer = -1;
  ASSERT_EQ(CommandShowChoiceWindow(interp), COMMAND_DONE);
  UpdateMessageWindow();  // the next frame's message step: nothing typed
  ASSERT_GT(FramesUntilReady(), 0);
  EXPECT_EQ(PressOnce([](InputStateRecord& in) { in.GameButtonPressed[BUTTON_CANCEL] = 1; }), 0 + 2);
  SceneMessageWindow = nullptr;
  MessageWindowDestroy(message);
  VariableStoreDestroy(Variables);
}

}  // namespace

// The order of one frame's updates and drawing, recorded through the calls
// the frame makes to the map, the windows, the screen and the graphics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "engine/data/CommonEvent.h"
#include "engine/data/DataServices.h"
#include "engine/data/Database.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/base/EngineGlobals.h"
#include "engine/shell/FrameSteps.h"
#include "engine/shell/FrameUpdate.h"
#include "engine/shell/GameFrameLoop.h"
#include "engine/shell/GameScene.h"
#include "engine/base/InputPoll.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/presentation/ScreenEffects.h"
#include "engine/presentation/SoundManager.h"

namespace {
// The log that the recording steps append to and the tests compare. It is a global because the
// steps are lambdas without captures and have no test object to reach.
std::vector<std::string> g_Calls;
void Note(const std::string& call) { g_Calls.push_back(call); }
// Formats numbers as "(3,50)". The text is longer than 1 as soon as a value follows the bracket,
// so a comma goes before the second value and later ones but not before the first; an empty list
// gives "()".
std::string Args(std::initializer_list<int> values) {
  std::string text = "(";
  for (int v : values) text += (text.size() > 1 ? "," : "") + std::to_string(v);
  return text + ")";
}
// Read by the recorded capture step when it is called, so a test can change the result after the
// table is installed.
int g_CaptureResult = 0;
// The graphics draw state when a drawing step starts.
std::string DrawState() {
  // Bright holds red at index 2 and blue at index 0, so it is read backwards to print the order in
  // which SetDrawBrightnessRGB takes its arguments.
  const auto& d = ViRer::g_DrawState;
  return " bright" + Args({d.Bright[2], d.Bright[1], d.Bright[0]}) + " blend" + Args({d.BlendMode, d.BlendParam});
}

// The recording forms of the steps the frame takes.
FrameStepTable RecordingSteps() {
  // Most steps do no more than note their name, with the arguments or the draw state where those
  // matter, so the log shows the order in which GameFrameUpdate calls them and not what they do.
  return FrameStepTable{
      .UpdateScroll = [] { Note("UpdateScroll"); },
      .UpdatePlayerMovement =
          [](Game_Player&, int a, int b) {
            Note("UpdatePlayerMovement" + Args({a, b}));
          },
      .UpdatePanoramaScroll = [](ScrollLayerState&) { Note("UpdatePanoramaScroll"); },
      .UpdateFogScroll = [](ScrollLayerState&) { Note("UpdateFogScroll"); },
      .PollNetRequest = [] { Note("PollNetRequest"); },
      .UpdateChoiceWindow = [] { Note("UpdateChoiceWindow"); },
      .UpdateMessageWindow = [] { Note("UpdateMessageWindow"); },
      .UpdatePictures = [] { Note("UpdatePictures"); },
      .UpdateSoundFades = [] { Note("UpdateSoundFades"); },
      .ClipMouseToWindow = [](SystemRuntimeState&, int mode) { Note("ClipMouseToWindow" + Args({mode})); },
      .UpdateScreenTone = [](ScreenStateRecord&) { Note("UpdateScreenTone"); },
      .DrawMapLayers = [](GameScene&) { Note("DrawMapLayers" + DrawState()); },
      .ApplyScreenTone =
          [](ScreenStateRecord& state, bool additive, bool reset, int32_t* brightness) {
            Note("ApplyScreenTone" + Args({additive, reset, brightness != nullptr}));
            // This step also does its real work, because the brightness it sets is what
            // DrawMapLayers and the later steps report through DrawState.
            ApplyScreenTone(state, additive, reset, brightness);
          },
      .ApplyScreenEffectFilters = [](ScreenStateRecord&, int mode) { Note("ApplyScreenEffectFilters" + Args({mode})); },
      .CaptureScreenGraph =
          [](ScreenStateRecord&, int mode) {
            Note("CaptureScreenGraph" + Args({mode}));
            return g_CaptureResult;
          },
      .ReloadPictureFile =
          [](const std::string& name) {
            Note("ReloadPictureFile " + name);
            return true;
          },
      .DrawPictureLayer = [](int band) { Note("DrawPictureLayer" + Args({band}) + DrawState()); },
      .DrawMessageWindow = [] { Note("DrawMessageWindow"); },
      .DrawChoiceWindow = [] { Note("DrawChoiceWindow"); },
      .DrawScreenTransition = [](SystemRuntimeState&) { Note("DrawScreenTransition" + DrawState()); },
      .DrawKeyInputField =
          [](EventInterpreter& interp) {
            // The address tells the main interpreter from a parallel one, since both go through
            // the same step.
            Note(&interp == &MainInterpreter ? "DrawKeyInputField main" : "DrawKeyInputField parallel");
          },
      .DrawDebugOverlay = [](float) { Note("DrawDebugOverlay"); },
      .PlayGameSound =
          [](int kind, int number, int fade, int start, int extra) {
            Note("PlayGameSound" + Args({kind, number, fade, start, extra}));
          },
      .LoadSoundFile =
          [](int kind, int32_t slot, const std::string& name) {
            Note("LoadSoundFile" + Args({kind, slot}) + " " + name);
            // A recognisable handle: the reset test looks for it in the sound manager's slot
            // table.
            return int32_t{77};
          },
  };
}

// The parallel common event's one command, an import of a ".common" file
// that a parallel event may not make, is refused with a report every time
// it runs: the report notes where the interpreters ran, and sets the loaded
// flag when the test asks it to.
bool g_LoadGameInEvent = false;
void NoteInterpreters(const std::string&, const std::string&, const std::string&) {
  Note("interpreters");
  // The flag is raised from inside the interpreters' turn, so the frame can notice it as soon as
  // they return.
  if (g_LoadGameInEvent) GameLoadedFlag = 1;
}

EventCommand RefusedImport() {
  EventCommand command;
  command.Arguments = {300};
  command.Texts = {"probe.common"};
  return command;
}

class GameFrameUpdateTest : public testing::Test {
 protected:
  // Builds the smallest state in which a frame runs its steps: one parallel common event whose
  // command leaves a mark in the log, an active window, a frame that is to be drawn, and neutral
  // drawing settings.
  void SetUp() override {
    savedSteps_ = FrameSteps;
    FrameSteps = RecordingSteps();
    savedReport_ = ReportInterpreterError;
    ReportInterpreterError = &NoteInterpreters;
    CommonEvent parallel;
    parallel.StartCondition = 3;
    parallel.Commands.push_back(RefusedImport());
    parallel.Commands.emplace_back();
    TerminateCommandList(parallel.Commands);
    // The common events have to be in place, and the map reset, before BuildParallelCommonEvents
    // runs below, since the reset would throw away what it built.
    CommonEvents = {parallel};
    ScreenState = ScreenStateRecord{};
    SystemRuntime = SystemRuntimeState{};
    SystemRuntime.Scene = 1;
    CurrentMap = MapState{};
    // A map is already current, so the frame makes no transfer.
    CurrentMap.MapNumber = 1;
    CurrentMap.BuildParallelCommonEvents();
    // Without an active window the mouse clipping step would be missing from the expected lists.
    InputState.WasActive[0] = 1;
    GameLoadedFlag = 0;
    g_LoadGameInEvent = false;
    g_CaptureResult = 0;
    FrameDivisor = 1;
    ScreenWidth = 640;
    ScreenHeight = 480;
    // The frame draws because of this decision; the pacing that normally sets it does not run in
    // these tests.
    scene_.Pacing.DrawDecision = 1;
    // The draw state belongs to the library and lasts from test to test. These neutral values are
    // the blend(0,255) and bright(255,255,255) in the expected lists.
    ViRer::SetDrawBlending(0, 255);
    ViRer::SetDrawBrightnessRGB(255, 255, 255);
    g_Calls.clear();
  }
  void TearDown() override {
    // The real steps and the real report function go back first, so nothing after the test writes
    // to the log.
    FrameSteps = savedSteps_;
    ReportInterpreterError = savedReport_;
    CurrentMap.Clear();
    CommonEvents.clear();
  }
  // Runs one frame as a game saved by the given editor version and returns its calls alone,
  // because the log is emptied first. The result is a copy, so a second call does not change the
  // first result.
  std::vector<std::string> Frame(int editorVersion) {
    CurrentGameSettings.EditorVersion = static_cast<int16_t>(editorVersion);
    g_Calls.clear();
    GameFrameUpdate(scene_);
    return g_Calls;
  }

  FrameStepTable savedSteps_{};
  InterpreterReportFunction savedReport_ = nullptr;
  GameScene scene_;
};

// The drawing half of a frame, the same for the old and the new update order. The tone step runs
// twice around the map, first with its additive argument 0 and then with 1, and the filters run in
// modes 0, 1 and 2 before the map, after it and at the very end.
const std::vector<std::string> kDrawing = {"ApplyScreenEffectFilters(0)",
                                           "ApplyScreenTone(0,0,0)",
                                           "DrawMapLayers bright(255,255,255) blend(0,255)",
                                           "ApplyScreenTone(1,0,0)",
                                           "ApplyScreenEffectFilters(1)",
                                           "CaptureScreenGraph(1)",
                                           "DrawPictureLayer(0) bright(255,255,255) blend(0,255)",
                                           "DrawMessageWindow",
                                           "DrawChoiceWindow",
                                           "DrawPictureLayer(1) bright(255,255,255) blend(0,255)",
                                           "DrawScreenTransition bright(255,255,255) blend(0,255)",
                                           "DrawKeyInputField main",
                                           "DrawKeyInputField parallel",
                                           "DrawDebugOverlay",
                                           "ApplyScreenEffectFilters(2)"};

// Takes the first list by value, so the caller's list stays as it was.
std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST_F(GameFrameUpdateTest, NewOrderFromEditorVersion231) {
  // The player moves in two halves, with (0,1) before the interpreters and (1,0) after them, and
  // the panorama, the fog and the net request also come before the events.
  const std::vector<std::string> update = {
      "UpdateScroll",     "UpdatePlayerMovement(0,1)", "UpdatePanoramaScroll", "UpdateFogScroll",     "PollNetRequest",
      "interpreters",     "UpdatePlayerMovement(1,0)", "UpdateChoiceWindow",   "UpdateMessageWindow", "UpdatePictures",
      "UpdateSoundFades", "ClipMouseToWindow(-1)",     "UpdateScreenTone"};
  EXPECT_EQ(Frame(231), Then(update, kDrawing));
}

TEST_F(GameFrameUpdateTest, OldOrderUpToEditorVersion230) {
  // Here the player moves once, with (1,1), after the interpreters, and the panorama, the fog and
  // the net request close the update, even after the screen tone.
  const std::vector<std::string> update = {"UpdateScroll",         "interpreters",          "UpdatePlayerMovement(1,1)",
                                           "UpdateChoiceWindow",   "UpdateMessageWindow",   "UpdatePictures",
                                           "UpdateSoundFades",     "ClipMouseToWindow(-1)", "UpdateScreenTone",
                                           "UpdatePanoramaScroll", "UpdateFogScroll",       "PollNetRequest"};
  EXPECT_EQ(Frame(230), Then(update, kDrawing));
}

TEST_F(GameFrameUpdateTest, LoadedGameStopsTheFrameAfterTheInterpreters) {
  g_LoadGameInEvent = true;
  for (int version : {230, 231}) {
    // The report raised the flag in the previous pass, so it is lowered before the other version
    // runs.
    GameLoadedFlag = 0;
    const std::vector<std::string> calls = Frame(version);
    ASSERT_FALSE(calls.empty());
    // Both orders are checked because different steps follow the interpreters: a player movement
    // call comes next in either, yet neither that nor any drawing may run on the state just
    // loaded.
    EXPECT_EQ(calls.back(), "interpreters") << version;
  }
}

TEST_F(GameFrameUpdateTest, DrawSuppressUpdatesWithoutDrawing) {
  SystemRuntime.DrawSuppress = 1;
  const std::vector<std::string> calls = Frame(231);
  // UpdateScreenTone closes the new update order, so as the last call it shows that the update ran
  // to its end and no drawing step followed.
  EXPECT_EQ(calls.back(), "UpdateScreenTone");
  EXPECT_EQ(scene_.Pacing.Drawn, 0);
}

TEST_F(GameFrameUpdateTest, FrameCounterWrapsAfter9999999) {
  // 9999999 is still a valid count; the step after it gives 0 and not 10000000.
  ScreenState.FrameCounter = 9999999;
  Frame(231);
  EXPECT_EQ(ScreenState.FrameCounter, 0);
}

TEST_F(GameFrameUpdateTest, InactiveWindowIsNotClipped) {
  InputState.WasActive[0] = 0;
  // The other steps are not compared here; the loop checks that the clipping call is missing from
  // the whole frame.
  for (const std::string& call : Frame(231)) EXPECT_NE(call, "ClipMouseToWindow(-1)");
}

// Returns up to count calls starting at the first one that begins with the given text, and an
// empty list when none does. Matching the beginning lets a test name a step without its draw
// state.
std::vector<std::string> CallsFrom(const std::vector<std::string>& calls, const std::string& first, size_t count) {
  // rfind with position 0 can match at the very start alone, which makes it a test for a prefix.
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].rfind(first, 0) == 0) return {calls.begin() + i, calls.begin() + std::min(calls.size(), i + count)};
  return {};
}

TEST_F(GameFrameUpdateTest, ToneBelowZeroDarkensTheMapAndFlashBlendsOverThePictures) {
  ScreenState.Tone[0] = -55;
  ScreenState.Tone[1] = 10;
  ScreenState.Tone[2] = 0;
  ScreenState.FlashCounter = 10;
  ScreenState.FlashDuration = 40;
  const std::vector<std::string> calls = Frame(231);
  // A tone below zero lowers its own channel, 255 - 55 = 200; the 10 above zero and the 0 leave
  // theirs at 255.
  EXPECT_EQ(CallsFrom(calls, "DrawMapLayers", 1)[0], "DrawMapLayers bright(200,255,255) blend(0,255)");
  // The tone is confined to the map: the brightness is back at 255 before the pictures are drawn.
  EXPECT_EQ(CallsFrom(calls, "DrawPictureLayer(0)", 1)[0], "DrawPictureLayer(0) bright(255,255,255) blend(0,255)");
  // The flash strength falls with the time left: 10 of 40 frames give 255 * 10 / 40 = 63.75, cut
  // to 63, in blend mode 1.
  EXPECT_EQ(CallsFrom(calls, "DrawScreenTransition", 1)[0], "DrawScreenTransition bright(255,255,255) blend(1,63)");
}

TEST_F(GameFrameUpdateTest, ToneAllAboveZeroLeavesTheBrightness) {
  ScreenState.Tone[0] = ScreenState.Tone[1] = ScreenState.Tone[2] = 5;
  // An unusual brightness set beforehand has to come through unchanged, which shows that the tone
  // step did not touch it; plain 255s could have been written by the step itself.
  ViRer::SetDrawBrightnessRGB(10, 20, 30);
  EXPECT_EQ(CallsFrom(Frame(231), "DrawMapLayers", 1)[0], "DrawMapLayers bright(10,20,30) blend(0,255)");
}

TEST_F(GameFrameUpdateTest, HiddenMapDrawsNoLayersAndCaptureLoadsTheScreenshotPicture) {
  ScreenState.MapVisible = 0;
  g_CaptureResult = 1;
  const std::vector<std::string> calls = Frame(231);
  EXPECT_TRUE(CallsFrom(calls, "DrawMapLayers", 1).empty());
  // Two calls are taken so that the reload is seen to follow the capture directly. With a result
  // of 0, as in the order tests, no reload appears.
  EXPECT_EQ(CallsFrom(calls, "CaptureScreenGraph(1)", 2),
            (std::vector<std::string>{"CaptureScreenGraph(1)", "ReloadPictureFile <MAP_SCREENSHOT>"}));
}

TEST_F(GameFrameUpdateTest, TransitionOnlyDrawsTheTransitionAndTheOverlay) {
  SystemRuntime.TransitionOnly = 1;
  // In a full frame the key input fields come between the transition and the overlay; here the
  // overlay follows at once, and the last filter pass still runs.
  EXPECT_EQ(CallsFrom(Frame(231), "DrawScreenTransition", 3),
            (std::vector<std::string>{"DrawScreenTransition bright(255,255,255) blend(0,255)", "DrawDebugOverlay",
                                      "ApplyScreenEffectFilters(2)"}));
}
TEST_F(GameFrameUpdateTest, CountdownsStopAtMinusTenAndTheFadeFollowsOneStepBelow) {
  // A divisor of 2 makes a frame count for two steps. The transition goes from 6 to 4, and the
  // fade lands one such step lower, at 2.
  FrameDivisor = 2;
  SystemRuntime.TransitionCount = 6;
  SystemRuntime.FadeCount = 6;
  Frame(231);
  EXPECT_EQ(SystemRuntime.TransitionCount, 4);
  EXPECT_EQ(SystemRuntime.FadeCount, 2);
  // Ten more frames would take 4 down to -16, so -10 shows the floor at work on both counters.
  for (int i = 0; i < 10; ++i) Frame(231);
  EXPECT_EQ(SystemRuntime.TransitionCount, -10);
  EXPECT_EQ(SystemRuntime.FadeCount, -10);
}

TEST_F(GameFrameUpdateTest, ResetReloadsMusicByFileNameIntoTheFirstReservedSlot) {
  SystemDatabase.Types.resize(3);
  DatabaseTypeData& music = SystemDatabase.Types[1];
  // The order of the codes is the order of the fields: field 0 is the first text, field 1 the
  // first number, field 2 the second text and field 3 the second number. Hence the entries below
  // hold two texts and two numbers.
  music.FieldCodes = {DATABASE_TEXT_FIELD, DATABASE_NUMBER_FIELD, DATABASE_TEXT_FIELD + 1, DATABASE_NUMBER_FIELD + 1};
  // Sixty entries, so that the reserved slot 50 and the stored number 53 both exist.
  music.Entries.resize(60);
  for (DatabaseEntry& entry : music.Entries) {
    entry.Numbers = {0, 0};
    entry.Texts = {"", ""};
  }
  SoundManager = SoundManagerRecord{};
  // Music 53 lies in the reserved range from 50 up, so it is loaded again by its file name;
  // background sound 4 lies below 40 and is played by its number.
  SoundManager.FirstReservedSlot[0] = 50;
  SoundManager.FirstReservedSlot[1] = 40;
  ScreenState.BgmNumber = 53;
  ScreenState.BgmFileName = "BGM/Title.ogg";
  ScreenState.BgmPlayValues[0] = 90;
  ScreenState.BgmPlayValues[2] = 7;
  ScreenState.BgsNumber = 4;
  SystemRuntime.ResetPending = 1;
  const std::vector<std::string> calls = Frame(231);
  // The load has to come before the play call, which already names the new slot 50 and not the old
  // 53.
  EXPECT_EQ(CallsFrom(calls, "LoadSoundFile(0,50) BGM/Title.ogg", 3),
            (std::vector<std::string>{"LoadSoundFile(0,50) BGM/Title.ogg", "PlayGameSound(0,50,20,0,-1)",
                                      "PlayGameSound(1,4,20,0,-1)"}));
  EXPECT_EQ(GetDatabaseString(SystemDatabase, 1, 50, 0), "BGM/Title.ogg");
  // The play values go into the slot's entry: value 0 into field 1 and value 2 into field 3.
  EXPECT_EQ(GetDatabaseInt(SystemDatabase, 1, 50, 1), 90);
  EXPECT_EQ(GetDatabaseInt(SystemDatabase, 1, 50, 3), 7);
  EXPECT_EQ(SoundManager.SlotHandles[0][50], 77);
  // One reserved music slot now counts as used.
  EXPECT_EQ(SoundManager.UsedReservedSlots[0], 1);
  EXPECT_EQ(ScreenState.BgmNumber, -100);
  // The request is cleared once served, so the next frame does not restart the music.
  EXPECT_EQ(SystemRuntime.ResetPending, 0);
  // The database is a global that TearDown does not empty, so the test does it.
  SystemDatabase.Types.clear();
}

TEST_F(GameFrameUpdateTest, ResetWithoutAStoredNamePlaysNoMusic) {
  SoundManager = SoundManagerRecord{};
  SoundManager.FirstReservedSlot[0] = 50;
  // A negative number with no file name to load from is turned into -1 in the play call; the
  // background sound's -1 is passed on as it is.
  ScreenState.BgmNumber = -3;
  ScreenState.BgsNumber = -1;
  SystemRuntime.ResetPending = 1;
  EXPECT_EQ(CallsFrom(Frame(231), "PlayGameSound(0,-1,20,0,-1)", 2),
            (std::vector<std::string>{"PlayGameSound(0,-1,20,0,-1)", "PlayGameSound(1,-1,20,0,-1)"}));
}

}  // namespace

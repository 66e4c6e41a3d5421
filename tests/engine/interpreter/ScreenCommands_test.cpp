// The screen commands and the save, load and save-file variable commands,
// run by the interpreter in a common event; saves go to a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "tests/fixtures/ReportCapture.h"
#include "tests/fixtures/LibraryCallRecorder.h"

#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/data/SaveSystem.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/interpreter/ScreenCommands.h"
#include "engine/presentation/ScreenState.h"
#include "engine/presentation/ScreenTransition.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/EngineGlobals.h"

namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// The first argument is the command number, such as 121 or 220; the command's own values follow
// it.
EventCommand Cmd(std::vector<int32_t> arguments, std::vector<std::string> texts = {}) {
  EventCommand command;
  command.Arguments = std::move(arguments);
  command.Texts = std::move(texts);
  return command;
}

// V + i is the number Var(i) reads back, and S + i stands for Variables.Strings[i].
constexpr int32_t V = 2000000;  // ordinary variable 0
constexpr int32_t S = 3000000;  // string variable 0

EventCommand Set(int32_t target, int32_t value) { return Cmd({121, target, value, 0, 0}); }

class ScreenCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    // The process id keeps test processes running at the same time out of each other's folder. The
    // working directory moves there because the commands write relative paths such as
    // Save/SaveData03.sav.
    folder_ = fs::temp_directory_path() / ("screen_commands_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
    SystemDatabase = Database(DATABASE_SYSTEM);
    SystemDatabase.Types.resize(24);
    for (size_t t = 14; t < 24; ++t) SystemDatabase.Types[t].Entries.resize(100);
    ChangeableDatabase = Database(DATABASE_CHANGEABLE);
    CommonEvents = MakeDefaultCommonEventList();
    CommonEvents.resize(1);
    VariableStoreInit(Variables);
    ScreenWidth = 640;
    ScreenHeight = 480;
    FrameDivisor = 1;
    ScreenStateConstruct(ScreenState);
    SystemRuntimeConstruct(SystemRuntime);
    SystemRuntime.Scene = 1;
    // Two different graph numbers, so the last argument of a recorded CopyToGraph call tells which
    // graph was the target.
    SystemRuntime.OldScreen = 5;
    SystemRuntime.SavedScreenGraph = 6;
    GameLoadedFlag = 0;
    GlobalSaveSystem = SaveSystem{};
    CurrentGameSettings.Texts = {"Screen game"};
    ClearDataReports();
    ReportInterpreterError = &RecordReport;
    savedLanguage_ = UiLanguage;
    UiLanguage = 0;
    // The recorder member exists before SetUp runs, so calls noted during the setup are dropped
    // here.
    g_NotedCalls.clear();
  }
  void TearDown() override {
    SystemRuntimeConstruct(SystemRuntime);
    UiLanguage = savedLanguage_;
    // Leaves the scratch folder before deleting it, so the process is not left in a removed
    // directory.
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  // Runs the commands as common event 0 for one frame.
  void Run(std::vector<EventCommand> program) {
    // Ends the program here, so callers list just the commands they test. The list is kept in the
    // global event because the interpreter gets a pointer to it. The interpreter itself is local:
    // a command still waiting after this frame is not resumed by a later Run.
    program.push_back(Cmd({-1}));
    CommonEvents[0].Commands = std::move(program);
    EventInterpreter interp;
    EventInterpreterStart(interp, -1, 0, &CommonEvents[0].Commands);
    FrameStepCounter = 0;
    EventInterpreterRun(interp);
  }
  int32_t Var(int32_t i) { return Variables.Sets[0][i]; }

  LibraryCallRecorder recorder{LibraryCallRecorder::kNoteScreenCalls};
  fs::path previous_, folder_;
  int32_t savedLanguage_ = 0;
};

// A channel of 100 is neutral and the tone is (channel - 100) * 255 / 100. For 50 that is -127.5,
// cut to -127; rounding down would give -128. Results outside the 16-bit range are held at its
// ends.
TEST(ToneOfChannel, ConvertsTowardZero) {
  const struct {
    int64_t channel;
    int32_t tone;
  } cases[] = {{0, -255}, {50, -127}, {100, 0}, {150, 127}, {200, 255}, {1000000, 32767}, {-1000000, -32768}};
  for (const auto& c : cases) EXPECT_EQ(ToneOfChannel(c.channel), c.tone) << c.channel;
}

TEST_F(ScreenCommandsTest, ToneTargetsTheConvertedColourFromTheCurrentTone) {
  ScreenState.Tone[0] = -30;
  // The colour is packed with red in the lowest byte: red 0, green 100, blue 200 become -255, 0
  // and 255. The duration counts one frame more than its argument, so 0 still gives one frame.
  Run({Cmd({151, 0 | 100 << 8 | 200 << 16, 0})});
  EXPECT_EQ(ScreenState.ToneFramesLeft, 1);
  EXPECT_EQ(ScreenState.ToneFramesTotal, 1);
  EXPECT_EQ(ScreenState.ToneStart[0], -30);
  EXPECT_EQ(ScreenState.ToneTarget[0], -255);
  EXPECT_EQ(ScreenState.ToneTarget[1], 0);
  EXPECT_EQ(ScreenState.ToneTarget[2], 255);
  // The long form from variables; a duration beyond the 16-bit counters is held at their top.
  Run({Set(V + 1, 50), Set(V + 2, 40000), Cmd({151, 0, V + 2, V + 1, 100, 150})});
  // In the long form the duration comes before the three channels. Red is 50, read from V + 1, and
  // blue is 150.
  EXPECT_EQ(ScreenState.ToneTarget[0], -127);
  EXPECT_EQ(ScreenState.ToneTarget[2], 127);
  EXPECT_EQ(ScreenState.ToneFramesTotal, 32767);
}

TEST_F(ScreenCommandsTest, FlashColoursAreTheToneOffsetsPlus255) {
  // Bit 24 makes this a flash instead of a tone change. Red 200 gives 255 + 255 = 510, green 100
  // gives 0 + 255, and blue 0 gives -255 + 255 = 0. The duration 9 becomes 10 frames, and the tone
  // counter stays at -1.
  Run({Cmd({151, 1 << 24 | 200 | 100 << 8 | 0 << 16, 9})});
  EXPECT_EQ(ScreenState.FlashColor[0], 510);
  EXPECT_EQ(ScreenState.FlashColor[1], 255);
  EXPECT_EQ(ScreenState.FlashColor[2], 0);
  EXPECT_EQ(ScreenState.FlashCounter, 10);
  EXPECT_EQ(ScreenState.ToneFramesLeft, -1);
}

TEST_F(ScreenCommandsTest, TransitionSettingStoresAndLoadsItsRule) {
  // The low 16 bits carry the rule, 45, and bit 16 the flag. In the second run a further argument
  // supplies the rule, so 12 from V + 3 is stored and not 45.
  Run({Cmd({160, -1, 1 << 16 | 45})});
  EXPECT_EQ(SystemRuntime.TransitionParameter, 45);
  EXPECT_EQ(SystemRuntime.TransitionFlag, 1);
  EXPECT_EQ(ScreenState.TransitionSetting[1], 45);
  EXPECT_EQ(ScreenState.TransitionSettingFlag, 1);
  Run({Set(V + 3, 12), Cmd({160, -1, 45, V + 3})});
  EXPECT_EQ(SystemRuntime.TransitionParameter, 12);
  EXPECT_EQ(SystemRuntime.TransitionFlag, 0);
}

TEST_F(ScreenCommandsTest, CaptureAfterPrepareUsesThePreparedScreenAndWaitsWhileOneRuns) {
  SystemRuntime.TransitionParameter = 3;
  Run({Cmd({161}), Cmd({162})});
  // The two commands together make one copy, into OldScreen (5), rather than one each.
  EXPECT_EQ(LibraryCallRecorder::Calls("CopyToGraph"), Calls{"CopyToGraph(0,0,640,480,5)"});
  EXPECT_EQ(SystemRuntime.TransitionRunning, 1);
  EXPECT_EQ(SystemRuntime.TransitionWaiting, 0);
  EXPECT_EQ(SystemRuntime.FadeCount, 3);
  // The handlers are called directly because Run does not show their return values.
  // TransitionRunning is still 1 from the run above, so both have to wait.
  EventInterpreter interp;
  EventCommand capture = Cmd({162});
  interp.currentCommand = &capture;
  EXPECT_EQ(CaptureTransitionScreen(interp), COMMAND_WAIT);
  EXPECT_EQ(CommandPrepareTransition(interp), COMMAND_WAIT);
  // With the transition over and the notes cleared, the copy found below can only come from this
  // last capture.
  SystemRuntime.TransitionRunning = 0;
  g_NotedCalls.clear();
  EXPECT_EQ(CaptureTransitionScreen(interp), COMMAND_DONE);
  EXPECT_EQ(LibraryCallRecorder::Calls("CopyToGraph"), Calls{"CopyToGraph(0,0,640,480,5)"});
}

TEST_F(ScreenCommandsTest, FreezeShowsTheCapturedScreenUntilUnfrozen) {
  Run({Cmd({177})});
  EXPECT_EQ(ScreenState.MapVisible, 0);
  // Compares the whole call list, so the freeze may make no other noted call than the copy into
  // SavedScreenGraph (6).
  EXPECT_EQ(g_NotedCalls, Calls{"CopyToGraph(0,0,640,480,6)"});
  Run({Cmd({178})});
  EXPECT_EQ(ScreenState.MapVisible, 1);
}

TEST_F(ScreenCommandsTest, SaveNamesFilesBySlotOrByText) {
  Variables.Strings.assign(2, "");
  Variables.Strings[0] = "MySaves/slotA.dat";
  // The length is 4 + 6 + 9 = 19 bytes: the name's two parts around two three-byte codes.
  Variables.Strings[1] = std::string("Back\x01\x02\x01\x01\x02\x01Slash.sav", 19);
  // The folder "Back" is not made here, so the save has to create it itself.
  fs::create_directories("MySaves");
  // Slot 3 is padded to two digits, while slot 0 yields the bare name without number or extension.
  Run({Cmd({220, 0, 3}), Cmd({220, 0, S}), Cmd({220, 0, S + 1}), Cmd({220, 0, 0})});
  EXPECT_TRUE(fs::exists("Save/SaveData03.sav"));
  EXPECT_TRUE(fs::exists("MySaves/slotA.dat"));
  EXPECT_TRUE(fs::exists("Back/Slash.sav"));  // two encoded backslashes become one separator
  EXPECT_TRUE(fs::exists("Save/SaveData"));
}

TEST_F(ScreenCommandsTest, HostileFileTextsAreRefusedBeforeAnyFileIsTouched) {
  const std::vector<std::string> texts = {"../outside.sav", "Save//x.sav", "C:x.sav", "/tmp/x.sav", "%TEMP%x"};
  Variables.Strings = texts;
  for (size_t i = 0; i < texts.size(); ++i) {
    ClearDataReports();
    const int32_t id = S + static_cast<int32_t>(i);
    // Saving, reading and writing each have to report the refused text, hence the count of 3. The
    // reports are cleared for each text so that counts do not add up across the loop.
    Run({Cmd({220, 0, id}), Cmd({221, V + 1, id, V + 5}), Cmd({222, V + 1, id, V + 5})});
    EXPECT_EQ(LastRuntimeError.Count, 3) << texts[i];
    EXPECT_EQ(LastRuntimeError.Text2, texts[i]);
  }
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(ScreenCommandsTest, ReadingASaveVariableUsesTheCacheAndSeesANewSave) {
  Run({Set(V + 5, 41), Cmd({220, 0, 1})});
  // A new SaveSystem has nothing cached, so the next read must open the file.
  GlobalSaveSystem = SaveSystem{};
  Run({Cmd({221, V + 1, 1, V + 5})});
  EXPECT_EQ(Var(1), 41);
  fs::remove("Save/SaveData01.sav");  // the second read comes from the cache
  Run({Cmd({221, V + 2, 1, V + 5})});
  EXPECT_EQ(Var(2), 41);
  // Saving to slot 1 again must replace what was cached for it; a stale entry would still give 41.
  Run({Set(V + 5, 42), Cmd({220, 0, 1}), Cmd({221, V + 3, 1, V + 5})});
  EXPECT_EQ(Var(3), 42);
  Variables.Strings.assign(1, "");
  // With a string as the target, a slot below zero stores an error text in it instead of a value.
  Run({Cmd({221, S, -1, S})});
  EXPECT_EQ(Variables.Strings[0], "ERROR -1番目以下のデータを読みに行っています");
}

TEST_F(ScreenCommandsTest, ReadingASaveLeavesTheRunningScreenAsItIs) {
  // The save is made with language 1 and read while language 0 is running. Reading one variable
  // must not apply the saved language or make any noted screen call.
  ScreenState.Language = 1;
  UiLanguage = 1;
  Run({Cmd({220, 0, 1})});
  GlobalSaveSystem = SaveSystem{};
  UiLanguage = 0;
  ScreenState.Language = 0;
  g_NotedCalls.clear();
  Run({Cmd({221, V + 1, 1, V + 5})});
  EXPECT_EQ(UiLanguage, 0);
  EXPECT_TRUE(g_NotedCalls.empty());
}

TEST_F(ScreenCommandsTest, WritingASaveVariableChangesTheFile) {
  // Slot 2 has no file yet, so writing a variable must also work without an earlier save. Dropping
  // the cache afterwards proves that the 7 reached the disk.
  Run({Set(V + 1, 7), Cmd({222, V + 1, 2, V + 9})});
  GlobalSaveSystem = SaveSystem{};
  Run({Cmd({221, V + 2, 2, V + 9})});
  EXPECT_EQ(Var(2), 7);
}

// A game saves, changes its variables and loads: they come back, and the
// rest of the event does not run in that frame.
TEST_F(ScreenCommandsTest, LoadRestoresTheVariablesAndStopsTheEvent) {
  // The save falls between the two pairs of assignments, so the file holds 11 and 22 while memory
  // ends with 99 and 98.
  Run({Set(V + 1, 11), Set(V + 2, 22), Cmd({220, 0, 4}), Set(V + 1, 99), Set(V + 2, 98)});
  ASSERT_EQ(Var(1), 99);
  // Changed after the save, so the 0 found below shows that the load brings back system values
  // too.
  ScreenState.SystemValues.Values[13] = 1;
  Run({Cmd({220, 1, 4}), Set(V + 3, 5)});
  EXPECT_EQ(Var(1), 11);
  EXPECT_EQ(Var(2), 22);
  EXPECT_EQ(Var(3), 0);
  EXPECT_EQ(GameLoadedFlag, 1);
  EXPECT_EQ(GetSystemValue(13), 0);
  EXPECT_EQ(SystemRuntime.TransitionRunning, 1);  // the loaded game fades in
  // Still 1 from the load above; unless it is cleared, the last check could not tell whether slot
  // -1 loaded anything.
  GameLoadedFlag = 0;
  Run({Cmd({220, 1, -1})});  // a negative slot loads nothing
  EXPECT_EQ(GameLoadedFlag, 0);
}

}  // namespace

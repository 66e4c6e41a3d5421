// A fixture game whose common events compute, branch and call, run by the
// main interpreter; their results are saved and read back from the save file.
#include <gtest/gtest.h>

#include "tests/fixtures/ReportCapture.h"
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameDataLoader.h"
#include "engine/data/SaveSystem.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/interpreter/ScreenCommands.h"
#include "engine/map/MapStateServices.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/presentation/ScreenState.h"
#include "engine/presentation/ScreenTransition.h"
#include "engine/base/EngineGlobals.h"
#include "engine/presentation/ScreenState.h"
#include "engine/presentation/ScreenTransition.h"
#include "tools/GameFixture.h"
#include "tests/fixtures/LibraryCallRecorder.h"

namespace fs = std::filesystem;

namespace {

// 24 system types, type 14 (the ordinary variables) with 20 entries.
std::string SystemDatabaseText() {
  std::string text = "database system\n";
  for (int t = 0; t < 24; ++t) {
    text += "type \"t" + std::to_string(t) + "\"\n";
    if (t == 14)
      for (int e = 0; e < 20; ++e) text += "entry \"v" + std::to_string(e) + "\"\n";
  }
  return text;
}

// Common event 0 starts by itself while v19 is 0: v2 := 1 + 2 + ... + 10;
// when v2 is 55 it calls common event 1 with 21 and "hello", which doubles
// the number into its return slot and appends the text to string 1; the
// return lands in v3.  Then v19 := 1.
const char* const kEvents = R"(
common 0 "main"
condition 0x21 2000019 0
cmd 0 179 10
cmd 1 121 2000001 1 0 256
cmd 1 121 2000002 2000001 0 256
cmd 0 498
cmd 0 111 1 2000002 55 2
cmd 0 401 1
cmd 1 210 500001 16781329 21 0 2000003 "" "hello"
cmd 0 420 0
cmd 1 121 2000003 -1 0 0
cmd 0 499
cmd 0 121 2000019 1 0 0
cmd 0 0
common 1 "double"
return 2
cmd 0 121 1600002 1600000 2 8192
cmd 0 121 3000001 0 1600005 256
cmd 0 0
)";

class FixtureGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() / ("interpreter_game_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
    ReportInterpreterError = &RecordReport;
    ClearDataReports();
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  fs::path previous_, folder_;
};

TEST_F(FixtureGameTest, CommonEventsComputeCallAndSaveTheirResults) {
  const std::string description = "game\nutf8 1\neditor 231\nscreen 640 480\n" + SystemDatabaseText() + kEvents;
  std::string error;
  ASSERT_TRUE(CompileGameFixture(description, "Data/", GameFixtureOptions{}, &error)) << error;
  ASSERT_TRUE(LoadAllDatabases(1, "Data/"));
  ASSERT_TRUE(LoadCommonEvents(CommonEvents, "Data/BasicData/CommonEvent.dat"));
  ASSERT_EQ(CommonEvents.size(), 2u);

  VariableStoreInit(Variables);
  PrescanCommonEvents(Variables);
  SystemRuntime.Scene = 1;
  SystemRuntime.ResetPending = 0;
  GameLoadedFlag = 0;
  CurrentMap.MapNumber = 0;
  EventInterpreterSetup(MainInterpreter, 1);
  for (int frame = 0; frame < 3; ++frame) {
    FrameStepCounter = 0;
    EventInterpreterRun(MainInterpreter);
  }
  EXPECT_EQ(LastRuntimeError.Count, 0) << LastRuntimeError.Text1;
  EXPECT_EQ(GetVariableById(Variables, 2000002), 55);
  EXPECT_EQ(GetVariableById(Variables, 2000003), 42);
  EXPECT_EQ(GetVariableById(Variables, 2000019), 1);
  EXPECT_EQ(MainInterpreter.commands, nullptr);  // it does not start again

  ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));
  VariableStoreInit(Variables);  // the running game forgets; the save keeps
  EXPECT_EQ(GetSaveFileVariable(1, 2000003, "Save/SaveData"), 42);
  EXPECT_EQ(GetSaveFileStringVariable(1, 3000001, "Save/SaveData"), "hello");
  SetSaveFileStringVariable(1, 3000002, "written", "Save/SaveData");
  EXPECT_EQ(GetSaveFileStringVariable(1, 3000002, "Save/SaveData"), "written");
  ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
  EXPECT_EQ(GetStringVariableById(Variables, 3000001), "hello");
  EXPECT_EQ(GetVariableById(Variables, 2000002), 55);
}

TEST_F(FixtureGameTest, ACommonFileIsImportedOnceAndCalled) {
  CommonEvent extra;
  extra.Name = "extra";
  EventCommand add;
  add.Arguments = {121, 2000005, 1, 0, 1 << 8};
  extra.Commands = {add, EventCommand()};
  TerminateCommandList(extra.Commands);
  const std::vector<uint8_t> bytes = WriteCommonEventImportFile({extra}, FixtureTextForm{});
  fs::create_directories("Data");
  FILE* file = fopen("Data/Extra.common", "wb");
  ASSERT_NE(file, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);

  const std::string description = "game\nutf8 1\neditor 231\n" + SystemDatabaseText() +
                                  "common 0 \"main\"\n"
                                  "cmd 0 300 0 0 \"Data/Extra.common\"\n"
                                  "cmd 0 300 0 0 \"Data/Extra.common\"\n"
                                  "cmd 0 300 0 0 \"extra\"\n"
                                  "cmd 0 0\n";
  std::string error;
  ASSERT_TRUE(CompileGameFixture(description, "Data/", GameFixtureOptions{}, &error)) << error;
  ASSERT_TRUE(LoadAllDatabases(1, "Data/"));
  ASSERT_TRUE(LoadCommonEvents(CommonEvents, "Data/BasicData/CommonEvent.dat"));
  VariableStoreInit(Variables);
  PrescanCommonEvents(Variables);
  SystemRuntime.Scene = 1;
  CurrentMap.MapNumber = 0;
  EventInterpreterSetup(MainInterpreter, 1);
  EventInterpreterStart(MainInterpreter, -1, 0, &CommonEvents[0].Commands);
  for (int frame = 0; frame < 3; ++frame) {
    FrameStepCounter = 0;
    EventInterpreterRun(MainInterpreter);
  }
  EXPECT_EQ(CommonEvents.size(), 2u);  // appended once
  EXPECT_EQ(GetVariableById(Variables, 2000005), 3);
  EXPECT_EQ(CommonEventNameMap["extra"], 1);
  EXPECT_EQ(Variables.CommonSelf.size(), 2u);
}

// While v19 is 0: v1 := 11, a tone toward (0, 100, 200) over 9 frames and
// system value 129 := 40, save to slot 2; then v1 := 99, another tone, 129 :=
// 70; load slot 2; v2 := 5 (not reached in the frame of the load).
const char* const kSaveLoadEvents = R"(
common 0 "main"
condition 0x21 2000019 0
cmd 0 121 2000019 1 0 0
cmd 0 121 2000001 11 0 0
cmd 0 151 13132800 9
cmd 0 121 9000129 40 0 0
cmd 0 220 0 2
cmd 0 121 2000001 99 0 0
cmd 0 151 6579300 0
cmd 0 121 9000129 70 0 0
cmd 0 220 1 2
cmd 0 121 2000002 5 0 0
cmd 0 0
)";

// The game saves with its event commands, changes its variables and its
// screen tone, and loads: both come back from the save file, and the rest of
// the loading event does not run in that frame.
TEST_F(FixtureGameTest, VariablesAndScreenStateComeBackFromASaveItsEventsMade) {
  LibraryCallRecorder recorder{LibraryCallRecorder::kNoteScreenCalls};
  const std::string description = "game\nutf8 1\neditor 231\nscreen 640 480\n" + SystemDatabaseText() + kSaveLoadEvents;
  std::string error;
  ASSERT_TRUE(CompileGameFixture(description, "Data/", GameFixtureOptions{}, &error)) << error;
  ASSERT_TRUE(LoadAllDatabases(1, "Data/"));
  ASSERT_TRUE(LoadCommonEvents(CommonEvents, "Data/BasicData/CommonEvent.dat"));
  ScreenWidth = 640;
  ScreenHeight = 480;
  VariableStoreInit(Variables);
  ScreenStateConstruct(ScreenState);
  SystemRuntimeConstruct(SystemRuntime);
  PrescanCommonEvents(Variables);
  GlobalSaveSystem = SaveSystem{};
  SystemRuntime.Scene = 1;
  GameLoadedFlag = 0;
  CurrentMap.MapNumber = 0;
  EventInterpreterSetup(MainInterpreter, 1);
  FrameStepCounter = 0;
  EventInterpreterRun(MainInterpreter);
  EXPECT_EQ(LastRuntimeError.Count, 0) << LastRuntimeError.Text1;
  EXPECT_TRUE(fs::exists("Save/SaveData02.sav"));
  EXPECT_EQ(GameLoadedFlag, 1);
  EXPECT_EQ(GetVariableById(Variables, 2000001), 11);
  EXPECT_EQ(GetVariableById(Variables, 2000002), 0);
  EXPECT_EQ(GetSystemValue(129), 40);
  EXPECT_EQ(ScreenState.ToneTarget[0], -255);
  EXPECT_EQ(ScreenState.ToneTarget[1], 0);
  EXPECT_EQ(ScreenState.ToneTarget[2], 255);
  EXPECT_EQ(ScreenState.ToneFramesTotal, 10);
  SystemRuntimeConstruct(SystemRuntime);
  GameLoadedFlag = 0;
}

}  // namespace

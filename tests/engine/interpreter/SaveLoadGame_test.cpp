// A fixture game that saves with its event commands, changes its variables
// and its screen tone, and loads: both come back from the save file, and the
// rest of the loading event does not run in that frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "fixtures/GameFixture.h"
#include "fixtures/ReportCapture.h"
#include "fixtures/ScreenGraphicsRecorder.h"

#include "engine/data/CommonEvent.h"
#include "engine/data/ErrorReportHook.h"
#include "engine/data/GameDataLoader.h"
#include "engine/data/SaveSystem.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/interpreter/ScreenCommands.h"
#include "engine/map/MapStateServices.h"
#include "engine/presentation/ScreenState.h"
#include "engine/presentation/ScreenTransition.h"
#include "engine/shell/EngineGlobals.h"

namespace fs = std::filesystem;

namespace {

std::string SystemDatabaseText() {
  std::string text = "database system\n";
  for (int t = 0; t < 24; ++t) {
    text += "type \"t" + std::to_string(t) + "\"\n";
    if (t == 14)
      for (int e = 0; e < 20; ++e) text += "entry \"v" + std::to_string(e) + "\"\n";
  }
  return text;
}

// While v19 is 0: v1 := 11, a tone toward (0, 100, 200) over 9 frames and
// system value 129 := 40, save to slot 2; then v1 := 99, another tone, 129 :=
// 70; load slot 2; v2 := 5 (not reached in the frame of the load).
const char* const kEvents = R"(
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

class SaveLoadGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() / ("save_load_game_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
    ReportInterpreterError = &RecordReport;
    ClearDataReports();
    savedHandlers_ = CommandHandlers;
    InstallScreenCommands();
  }
  void TearDown() override {
    CommandHandlers = savedHandlers_;
    SystemRuntimeConstruct(SystemRuntime);
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  ScreenGraphicsRecorder recorder;
  CommandHandlerTable savedHandlers_;
  fs::path previous_, folder_;
};

TEST_F(SaveLoadGameTest, VariablesAndScreenStateComeBackFromTheSave) {
  const std::string description = "game\nutf8 1\neditor 231\nscreen 640 480\n" + SystemDatabaseText() + kEvents;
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
}

}  // namespace

/*
 * Checks how a runtime error is located, shortened and logged. Interpreters built by hand and
 * linked through children and caller feed the call trace, which the location text then embeds. The
 * remaining tests cover splitting long lines, cutting the program folder from messages, and the
 * conditions under which a report is dropped or written to the log. The fixture resets the globals
 * that name the current interpreter, the event location and the language.
 */
#include "engine/shell/ErrorReport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/base/EngineGlobals.h"
#include "engine/interpreter/ErrorLocation.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/InterpreterServices.h"

namespace {

class ErrorReportTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = UiLanguage;
    // The expected location texts are the ones for language 0.
    UiLanguage = 0;
    CurrentInterpreter = nullptr;
    CurrentEventLocation = EventLocation{};
  }
  void TearDown() override {
    UiLanguage = saved_;
    CurrentInterpreter = nullptr;
    SystemRuntime = SystemRuntimeState{};
  }
  int32_t saved_ = 1;
};

// A number of -1 means that the interpreter runs no event of that kind.
EventInterpreter Interp(int32_t mapEvent, int32_t commonEvent, int32_t pc) {
  EventInterpreter i;
  i.mapEvent = mapEvent;
  i.commonEvent = commonEvent;
  i.pc = pc;
  return i;
}

TEST_F(ErrorReportTest, TraceEntries) {
  EventInterpreter map = Interp(3, -1, 5);
  EXPECT_EQ(FormatEventCallTrace(&map, true), "Ev3  line5");
  EventInterpreter common = Interp(-1, 12, 7);
  common.children.emplace_back().commonEvent = 1;
  // An interpreter with a child prints pc - 1, the command that made the call: 7 gives line6.
  // Without a child pc is printed as it is.
  EXPECT_EQ(FormatEventCallTrace(&common, true), "Common12 line6");
  EXPECT_EQ(FormatEventCallTrace(nullptr, true), "");
}

TEST_F(ErrorReportTest, ChainsUpAndDown) {
  EventInterpreter top = Interp(3, -1, 9);
  EventInterpreter& middle = top.children.emplace_back();
  // The assignment replaces the whole element, so the caller link and the child have to be set
  // after it.
  middle = Interp(-1, 4, 2);
  middle.caller = &top;
  EventInterpreter& leaf = middle.children.emplace_back();
  leaf = Interp(-1, 8, 1);
  leaf.caller = &middle;
  EXPECT_EQ(FormatEventCallTrace(&leaf, true), "Common8 line1 <- \r\nCommon4 line1 <- \r\nEv3  line8");
  EXPECT_EQ(FormatEventCallTrace(&middle, false), "Ev3  line8 -> \r\nCommon4 line1 -> \r\nCommon8 line1");

  CurrentInterpreter = &leaf;
  // The current interpreter fills the brackets, and its callers follow on one line without the
  // trace's line breaks.
  EXPECT_EQ(FormatErrorLocation(), "処理地点:【コモンEv 8 行 1 】       <=[ Common4 line1 <- Ev3  line8 ]");
}

TEST_F(ErrorReportTest, LocationWithoutInterpreter) {
  EXPECT_EQ(FormatErrorLocation(), "処理地点:【行 0 】");
  CurrentEventLocation = EventLocation{2, 5, 14};
  EXPECT_EQ(FormatErrorLocation(), "処理地点:【マップEv 2 コモンEv 5 行 14 】");
  EventInterpreter map = Interp(3, -1, 5);
  CurrentInterpreter = &map;
  // The interpreter, once set, wins over the stored event location.
  EXPECT_EQ(FormatErrorLocation(), "処理地点:【マップEv 3 行 5 】");
}

TEST_F(ErrorReportTest, LongLinesSplitOnCharacterBoundaries) {
  // The cut is half the byte length, moved back to the start of a character: nine bytes of
  // three-byte characters give 4, then 3, and a lone one gives 0.
  const std::pair<std::string, std::size_t> cases[] = {
      {"abcdef", 3}, {"abcde", 2}, {"あいう", 3}, {"aあい", 1}, {"abあ", 2}, {"ab€", 2}, {"", 0}, {"あ", 0},
  };
  for (const auto& [text, cut] : cases) EXPECT_EQ(SplitPointOfLongLine(text), cut) << text;
}

TEST_F(ErrorReportTest, ExeFolderIsCutFromTheTexts) {
  ExeFolder = "/games/one/";
  // With false the folder is cut wherever it stands, along with the words before it; with true
  // only at the very start.
  EXPECT_EQ(CutExeFolder("file /games/one/Data/a.png missing", false), "Data/a.png missing");
  EXPECT_EQ(CutExeFolder("/games/one/Data/a.png", true), "Data/a.png");
  EXPECT_EQ(CutExeFolder("at /games/one/x", true), "at /games/one/x");
  ExeFolder.clear();
}

TEST_F(ErrorReportTest, LogLinesAndDroppedReports) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("errorreport_test_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ExeFolder = dir.string() + "/";
  const std::filesystem::path log = dir / ERROR_LOG_FILE_NAME;

  SystemRuntime.Scene = 1;
  SystemRuntime.ResetPending = 1;
  ReportRuntimeError("dropped", "", "");
  SystemRuntime.ResetPending = 0;
  SystemRuntime.Scene = 0;
  ReportRuntimeError("dropped", "", "");
  EXPECT_FALSE(std::filesystem::exists(log));

  // The window is closing: logged, then the game is asked to quit.
  SystemRuntime.Scene = 1;
  // The request is set for this one call, so it does not reach later tests.
  ViRer::g_WindowSystemState.QuitRequestFlag = 1;
  ReportRuntimeError("bad value in " + ExeFolder + "Data/x.dat", ExeFolder + "Data/y", "where");
  ViRer::g_WindowSystemState.QuitRequestFlag = 0;
  EXPECT_EQ(SystemRuntime.Scene, -1);
  EXPECT_EQ(FrameStepCounter, 5000000);
  std::ifstream in(log, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The words before the folder in the first text are gone too, as in the cutting test.
  EXPECT_EQ(bytes.str(), "Data/x.dat\r\nData/y\r\nwhere\r\n--------------------\r\n");
  std::filesystem::remove_all(dir);
  ExeFolder.clear();
}

}  // namespace

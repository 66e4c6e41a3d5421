/*
 * Checks which steps ReportRuntimeError takes in each state of the program. The fixture swaps the
 * functions in ErrorReportNeighbours for recorders, which append to g_Calls and answer with the
 * flags set by the current table row. Each row then compares the order of the calls, the
 * remembered text and the bytes of the log file. Calls and flags are shared globals, so a row has
 * to clear g_Calls and remove the log before it reports.
 */
#include "engine/base/ErrorReportHook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/EngineGlobals.h"

namespace {

// What the report asked of the floors above, in order.
std::string g_Calls;
bool g_Shown = false, g_Closing = false, g_Confirmed = false;

bool RecordShown() { return g_Calls += "shown;", g_Shown; }
bool RecordClosing() { return g_Calls += "closing;", g_Closing; }
void RecordQuit() { g_Calls += "quit;"; }
bool RecordReport(const std::string& t1, const std::string& t2, const std::string& t3) {
  g_Calls += "show " + t1 + "|" + t2 + "|" + t3 + ";";
  return g_Confirmed;
}

class ErrorReportHookTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = ErrorReportNeighbours;
    ErrorReportNeighbours = {&RecordShown, &RecordClosing, &RecordQuit, &RecordReport};
    g_Calls.clear();
    ClearDataReports();
    // Log() opens the file by its bare name, so the game folder has to be the current folder here.
    // The same prefix is cut from the texts shown and logged, while LastRuntimeError keeps it.
    ExeFolder = std::filesystem::current_path().string() + "/";
    std::filesystem::remove(ERROR_LOG_FILE_NAME);
  }
  void TearDown() override {
    ErrorReportNeighbours = saved_;
    std::filesystem::remove(ERROR_LOG_FILE_NAME);
    ExeFolder.clear();
  }
  static std::string Log() {
    std::ifstream in(ERROR_LOG_FILE_NAME, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  ErrorReportNeighbourTable saved_{};
};

struct ReportCase {
  bool shown, closing, confirmed;
  const char* calls;  // after the texts' cut
  bool logged;
};

TEST_F(ErrorReportHookTest, KeepsLogsShowsOrQuitsAsTheGameStands) {
  const ReportCase cases[] = {
      {false, false, false, "shown;", false},
      {true, true, true, "shown;closing;quit;", true},
      {true, false, false, "shown;closing;show Data/a|Data/b|c;quit;", true},
      {true, false, true, "shown;closing;show Data/a|Data/b|c;", true},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.calls);
    g_Shown = c.shown, g_Closing = c.closing, g_Confirmed = c.confirmed;
    g_Calls.clear();
    std::filesystem::remove(ERROR_LOG_FILE_NAME);
    ReportRuntimeError(ExeFolder + "Data/a", ExeFolder + "Data/b", "c");
    EXPECT_EQ(g_Calls, c.calls);
    EXPECT_EQ(LastRuntimeError.Text1, ExeFolder + "Data/a");
    EXPECT_EQ(Log(), c.logged ? "Data/a\r\nData/b\r\nc\r\n--------------------\r\n" : "");
  }
  // The count rises in the first row too, where neither a box nor a log follows.
  EXPECT_EQ(LastRuntimeError.Count, 4);
}

}  // namespace

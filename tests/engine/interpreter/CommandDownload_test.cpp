/*
 * Drives the download command against a local HTTP server and compares what the server saw with
 * what the interpreter and the result variable hold afterwards. The fixture makes a scratch folder
 * both the working folder and ExeFolder, so relative names resolve there. Starting a request and
 * finishing it are separate: Run returns with the transfer still going, and PollNetRequest carries
 * it on. The request is global state, so a test that leaves one running has to abort it before it
 * looks at the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/base/EngineGlobals.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/data/NetServices.h"
#include "engine/interpreter/CommandDownload.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/presentation/TextCodes.h"
#include "tests/fixtures/LocalHttpServer.h"
#include "tests/fixtures/ReportCapture.h"
#include "tests/fixtures/SoundFiles.h"
#include "tests/fixtures/VariableStoreGame.h"

namespace {

constexpr int32_t V = 2000000;
const char16_t* kBusy = u"前のインターネット接続が未終了です、以下のURLに接続できませんでした";
const char16_t* kOutside = u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";

class DownloadCommand : public ::testing::Test {
 protected:
  // NetRequestRunning is cleared so that a flag left set by an earlier test cannot make the first
  // download here count as a second one. The report hook is replaced so that errors land in
  // LastRuntimeError.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.Dir());
    savedExe_ = ExeFolder;
    ExeFolder = scratch_.Dir() + "/";
    MakeVariableStoreGame(100);
    ClearDataReports();
    ReportInterpreterError = &RecordReport;
    CurrentGameSettings.Utf8Flag = 1;
    NetRequestRunning = false;
  }
  // The request is aborted while the variable store still exists, because its status goes into a
  // variable of that store.
  void TearDown() override {
    AbortNetRequest();
    VariableStoreDestroy(Variables);
    ExeFolder = savedExe_;
    std::filesystem::current_path(previous_);
  }
  // The command is a member, not a local, because the interpreter keeps a pointer to it and the
  // tests go on using interp after the call.
  CommandResult Run(int32_t flags, int32_t result, int32_t options, std::vector<std::string> texts) {
    command.Arguments = {260, flags, result, options};
    command.Texts = std::move(texts);
    interp.currentCommand = &command;
    return CommandDownload(interp);
  }
  // The limit of 20 seconds turns a stalled transfer into a failed expectation in the caller
  // instead of a hang. Nothing is returned on a timeout; the caller notices it by downloadWait or
  // the status.
  static void PollToTheEnd() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (NetRequestRunning && std::chrono::steady_clock::now() < end) {
      PollNetRequest();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  ScratchFolder scratch_;
  std::filesystem::path previous_;
  std::string savedExe_;
  EventInterpreter interp;
  EventCommand command;
};

TEST_F(DownloadCommand, QueryEncodingBodyAndWait) {
  // Declared before the server, whose handler writes to it by reference, so it is destroyed after
  // the server.
  HttpRequestSeen seen;
  LocalHttpServer server([&](const HttpRequestSeen& request) {
    seen = request;
    HttpResponsePlan plan;
    plan.Body = "ok";
    return plan;
  });
  struct Case {
    int32_t flags, options;
    std::vector<std::string> texts;
    const char *method, *target, *body;
  } cases[] = {
      // The query encoded (the space; "&" and "=" kept), the path as it is.
      {0x2, 0x2 | 0x4, {server.Url("/get.php?a=b c&d=e"), "got.txt"}, "GET", "/get.php?a=b+c&d=e", ""},
      {0x2, 0x2 | 0x10 | 0x20, {server.Url("/post"), "got.txt", "x=1&y=2"}, "POST", "/post", "x=1&y=2"},
      {0x2, 0x2 | 0x10 | 0x20 | 0x40, {server.Url("/post"), "got.txt", "a b"}, "POST", "/post", "a+b"},
      // Bit 4 with only two texts: no body.
      {0x2, 0x2 | 0x10, {server.Url("/plain"), "got.txt"}, "GET", "/plain", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(Run(c.flags, V + 1, c.options, c.texts), COMMAND_DONE);
    // The wait shows in downloadWait, not in the return value, which is COMMAND_DONE while the
    // transfer still runs.
    EXPECT_EQ(interp.downloadWait, 1);
    PollToTheEnd();
    EXPECT_EQ(interp.downloadWait, 0);
    EXPECT_EQ(seen.Method, c.method);
    EXPECT_EQ(seen.Target, c.target);
    EXPECT_EQ(seen.Body, c.body);
    EXPECT_EQ(GetVariableById(Variables, V + 1), NET_STATUS_DONE);
  }
}

TEST_F(DownloadCommand, BusyOutsideAndNoResultVariable) {
  // 20000 bytes in pieces of 1000 with 50 ms between them make 20 pieces and about a second, long
  // enough for the second command to meet a running request.
  LocalHttpServer server([&](const HttpRequestSeen&) {
    HttpResponsePlan plan;
    plan.Body = std::string(20000, 'x');
    plan.PieceBytes = 1000;
    plan.PauseMs = 50;
    return plan;
  });
  ASSERT_EQ(Run(0, V + 1, 0x2, {server.Url("/slow"), "slow.bin"}), COMMAND_DONE);
  ASSERT_TRUE(NetRequestRunning);
  // A second download while the first runs: the busy report with the text as written.
  Run(0, V + 2, 0x2, {server.Url("/other") + "\\v[0]", "other.bin"});
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_EQ(LastRuntimeError.Text1, GetMessageTextUtf8(kBusy));
  EXPECT_EQ(LastRuntimeError.Text2, server.Url("/other") + "\\v[0]");
  EXPECT_TRUE(NetRequestRunning);  // the first goes on
  // Without this abort the later checks that no request is running would see the slow one.
  AbortNetRequest();
  // R = -1 does nothing, not even the name check; ".." is refused before the service.
  ClearDataReports();
  EXPECT_EQ(Run(0, -1, 0, {server.Url("/x"), "../x.bin"}), COMMAND_DONE);
  EXPECT_EQ(LastRuntimeError.Count, 0);
  EXPECT_FALSE(NetRequestRunning);
  EXPECT_EQ(Run(0, V + 3, 0, {server.Url("/x"), "../x.bin"}), COMMAND_DONE);
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_EQ(LastRuntimeError.Text1, GetMessageTextUtf8(kOutside));
  EXPECT_FALSE(NetRequestRunning);
}

}  // namespace

/*
 * Runs whole transfers against a small HTTP server inside the test process and checks the file
 * written, the progress values in ScreenState, the result variable and the wait flag. Start
 * launches a request, PollToTheEnd plays the part of the frame loop, and the checks follow once
 * NetRequestRunning has fallen. Target names are relative, so the fixture makes a scratch folder
 * the current one. Limits, proxy and folders are globals that the fixture puts back after each
 * test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/base/EngineGlobals.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/GameIni.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/NetServices.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapStateServices.h"
#include "tests/fixtures/LocalHttpServer.h"
#include "tests/fixtures/SoundFiles.h"
#include "platform/wininet/WinINet.h"

namespace {

constexpr int32_t kResult = 1000007;  // map self variable: event 0, slot 7

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The seed is fixed, so the same length gives the same bytes on every call and in every run.
std::string RandomBytes(size_t n) {
  std::mt19937 random(3);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Progress is read from the system values, the place where the transfer publishes it.
int32_t Value(int k) { return ScreenState.SystemValues.Values[k]; }

// Each test downloads into a scratch game folder that is the current folder.
class NetTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be read before the switch to the scratch folder, since TearDown returns to it.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.Dir());
    savedExe_ = ExeFolder;
    savedData_ = DataFolder;
    ExeFolder = scratch_.Dir() + "/";
    DataFolder = "Data/";
    VariableStoreInit(Variables);
    CurrentMap.MapNumber = 1;
    NetRequestRunning = false;
    // Some tests shrink the size limit or the time-out; this copy lets TearDown undo that.
    limits_ = NetTransferLimits;
    ClearDataReports();
  }
  void TearDown() override {
    // Comes first so that a transfer left running by a failed test has ended before the limits,
    // variables and folders it may use are changed.
    AbortNetRequest();
    NetTransferLimits = limits_;
    Proxy.clear();
    ProxyPort.clear();
    VariableStoreClear(Variables);
    ExeFolder = savedExe_;
    DataFolder = savedData_;
    // Leaves the scratch folder before the scratch_ member is destroyed, which happens after
    // TearDown.
    std::filesystem::current_path(previous_);
  }
  // Polls as the frames do until the transfer ends; false after 20 s.
  bool PollToTheEnd(std::vector<int32_t>* received = nullptr) {
    // The deadline turns a transfer that hangs into a failed assertion instead of a test that
    // never ends.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (NetRequestRunning && std::chrono::steady_clock::now() < end) {
      PollNetRequest();
      // Sampled after each poll, so the list shows how the received count grew as a frame would
      // have seen it.
      if (received != nullptr) received->push_back(Value(NET_VALUE_RECEIVED));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !NetRequestRunning;
  }
  bool Start(const std::string& url, const std::string& file, int32_t* wait, bool hasBody = false,
             const std::string& body = "", int flag = 0) {
    // 55 is neither of the statuses the tests expect, so a result that was not written stands out.
    SetVariableById(Variables, kResult, 55);
    return StartNetRequest(url, file, flag, kResult, wait, hasBody, body, 1);
  }
  int32_t Result() { return GetVariableById(Variables, kResult); }
  // The body is collected under this name and must be gone from it whether the transfer succeeded,
  // failed or was aborted.
  bool NoTemporaryLeft() { return !std::filesystem::exists("_NetDownloadData/transfer.tmp"); }

  ScratchFolder scratch_;
  std::filesystem::path previous_;
  std::string savedExe_, savedData_;
  NetTransferLimitSettings limits_;
};

TEST_F(NetTransferTest, GetWritesTheWholeFileAndPublishesItsSize) {
  const std::string body = RandomBytes(300000);
  LocalHttpServer server([&](const HttpRequestSeen&) {
    HttpResponsePlan plan;
    plan.Body = body;
    // 300000 bytes in pieces of 50000 make six pieces; with 20 ms pauses the body is spread over
    // roughly 100 ms, long enough for polls 5 ms apart to catch values between 0 and 300000.
    plan.PieceBytes = 50000;
    plan.PauseMs = 20;
    return plan;
  });
  int32_t wait = 0;
  ASSERT_TRUE(Start(server.Url("/files/data.bin"), "down/data.bin", &wait));
  EXPECT_EQ(wait, 1);
  EXPECT_EQ(Value(NET_VALUE_STATE), 1);
  // A second request while the first runs is refused and changes nothing.
  int32_t otherWait = 0;
  EXPECT_FALSE(StartNetRequest(server.Url("/x"), "x.bin", 0, -1, &otherWait, false, "", 1));
  EXPECT_EQ(otherWait, 0);
  std::vector<int32_t> received;
  ASSERT_TRUE(PollToTheEnd(&received));
  // Compared inside EXPECT_TRUE so that a mismatch does not print 300000 random bytes.
  EXPECT_TRUE(ReadAll("down/data.bin") == body);
  EXPECT_TRUE(NoTemporaryLeft());
  EXPECT_EQ(Result(), NET_STATUS_DONE);
  EXPECT_EQ(wait, 0);
  EXPECT_EQ(Value(NET_VALUE_STATE), 0);
  EXPECT_EQ(Value(NET_VALUE_TOTAL), 300000);
  EXPECT_EQ(Value(NET_VALUE_RECEIVED), 300000);
  EXPECT_EQ(Value(NET_VALUE_PERCENT), 100);
  EXPECT_EQ(Value(NET_VALUE_HTTP_STATUS), 200);
  EXPECT_EQ(Value(NET_VALUE_PHASE), NET_PHASE_DONE);
  // Progress showed between the first and the last poll.
  const bool between = std::any_of(received.begin(), received.end(), [](int32_t v) { return v > 0 && v < 300000; });
  EXPECT_TRUE(between);
}

TEST_F(NetTransferTest, FormPostSendsItsBodyAsFormData) {
  HttpRequestSeen seen;
  LocalHttpServer server([&](const HttpRequestSeen& request) {
    // Filled by the server's handler and read only after the transfer has ended, when the handler
    // has done its work for this request.
    seen = request;
    HttpResponsePlan plan;
    plan.Body = "stored";
    return plan;
  });
  int32_t wait = 0;
  // The query stays part of the request target, while the form text goes into the body as given:
  // %20 must arrive neither decoded nor encoded again.
  ASSERT_TRUE(Start(server.Url("/post/score.php?x=1"), "answer.txt", &wait, true, "name=a%20b&score=10"));
  ASSERT_TRUE(PollToTheEnd());
  EXPECT_EQ(seen.Method, "POST");
  EXPECT_EQ(seen.Target, "/post/score.php?x=1");
  EXPECT_EQ(seen.Body, "name=a%20b&score=10");
  EXPECT_NE(seen.Headers.find("application/x-www-form-urlencoded"), std::string::npos);
  EXPECT_EQ(ReadAll("answer.txt"), "stored");
  EXPECT_EQ(Result(), NET_STATUS_DONE);
}

TEST_F(NetTransferTest, AbortMidwayLeavesNoFileAndEndsTheThread) {
  LocalHttpServer server([&](const HttpRequestSeen&) {
    HttpResponsePlan plan;
    plan.Body = RandomBytes(100000);
    plan.PieceBytes = 10000;
    // The server sends three pieces of 10000 and then stalls, so the client holds 30000 of 100000
    // bytes and waits in a receive when the abort comes.
    plan.StopAfterBytes = 30000;
    return plan;
  });
  int32_t wait = 0;
  ASSERT_TRUE(Start(server.Url("/big.bin"), "big.bin", &wait));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Aborting before all 30000 bytes are counted would test an early abort, not one in a stalled
  // receive.
  while (Value(NET_VALUE_RECEIVED) < 30000 && std::chrono::steady_clock::now() < end) {
    PollNetRequest();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(Value(NET_VALUE_RECEIVED), 30000);
  // The abort ends the stalled receive, well before its 30 s time-out.
  const auto before = std::chrono::steady_clock::now();
  AbortNetRequest();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(15));
  // No poll follows the abort, so AbortNetRequest itself must have settled the flags, the result
  // and the files by the time it returns.
  EXPECT_FALSE(NetRequestRunning);
  EXPECT_EQ(Value(NET_VALUE_STATE), NET_STATE_ABORTED);
  EXPECT_EQ(Result(), NET_STATUS_FAILED);
  EXPECT_EQ(wait, 0);
  EXPECT_FALSE(std::filesystem::exists("big.bin"));
  EXPECT_TRUE(NoTemporaryLeft());
}

// Transfers that must fail, each leaving no file behind.
TEST_F(NetTransferTest, RefusedAndFailedTransfersKeepNothing) {
  // Each case pairs what the server does with the client limits in force, so one loop covers bad
  // redirects, size limits, time-outs and error statuses.
  struct Case {
    const char* name;
    HttpResponsePlan plan;
    int64_t maxBytes;
    uint32_t receiveTimeoutMs;
  };
  HttpResponsePlan toFile, toFtp, large, largeUnstated, silent, missing;
  toFile.Status = 302, toFile.ExtraHeaders = "Location: file:///etc/passwd\r\n";
  toFtp.Status = 302, toFtp.ExtraHeaders = "Location: ftp://127.0.0.1/x\r\n";
  large.Body = std::string(5000, 'x');
  // Without a stated length the limit of 1000 cannot be checked from the headers; the client has
  // to count the bytes as they come in.
  largeUnstated.Body = std::string(5000, 'x'), largeUnstated.Length = false;
  // Ten seconds of silence against the case's receive time-out of one second: the client must give
  // up first.
  silent.SilentMs = 10000;
  missing.Status = 404, missing.Body = "not here";
  const Case cases[] = {
      {"redirect to file://", toFile, 1 << 20, 30000},
      {"redirect to ftp://", toFtp, 1 << 20, 30000},
      {"stated length over the limit", large, 1000, 30000},
      {"unstated length over the limit", largeUnstated, 1000, 30000},
      {"silent server", silent, 1 << 20, 1000},
      {"error status", missing, 1 << 20, 30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before Start so that the new request runs under this case's limits.
    NetTransferLimits.MaxBytes = c.maxBytes;
    NetTransferLimits.ReceiveTimeoutMs = c.receiveTimeoutMs;
    LocalHttpServer server([&](const HttpRequestSeen&) { return c.plan; });
    int32_t wait = 0;
    ASSERT_TRUE(Start(server.Url("/f.bin"), "f.bin", &wait));
    ASSERT_TRUE(PollToTheEnd());
    EXPECT_EQ(Result(), NET_STATUS_FAILED);
    EXPECT_EQ(wait, 0);
    EXPECT_FALSE(std::filesystem::exists("f.bin"));
    EXPECT_TRUE(NoTemporaryLeft());
  }
  // Flag bit 0 keeps a response whatever its status.
  LocalHttpServer server([&](const HttpRequestSeen&) { return missing; });
  int32_t wait = 0;
  // This 404 response failed in the loop with flag 0. The limits still in force are those of the
  // last case, 1 MiB and 30 s, so only the flag makes the difference.
  ASSERT_TRUE(Start(server.Url("/f.bin"), "f.bin", &wait, false, "", 1));
  ASSERT_TRUE(PollToTheEnd());
  EXPECT_EQ(ReadAll("f.bin"), "not here");
  EXPECT_EQ(Value(NET_VALUE_HTTP_STATUS), 404);
}

// A server that drips its body ends the transfer as a failed one once a
// whole window carried less than the slow rule asks, and the waiting event
// goes on; a slow download above the rule arrives whole. The rule is
// shortened here from its minute at 1 KB a second.
TEST_F(NetTransferTest, ADrippingServerFailsTheTransferAndASlowOneDoesNot) {
  // A window of 400 ms at 1024 bytes a second asks for about 410 bytes. Three bytes every 100 ms
  // bring about 12, which is too few; 1000 bytes every 50 ms bring about 8000.
  WinINet_SetSlowTransferRule(400, 1024);
  struct Case {
    const char* name;
    size_t piece;
    int pauseMs;
    bool arrives;
  } cases[] = {
      {"3 bytes every 100 ms", 3, 100, false},
      {"nothing but headers for 2 s", 0, 0, false},
      {"1000 bytes every 50 ms", 1000, 50, true},
  };
  // At 1000 bytes every 50 ms the body takes about 1.2 s, so the slow but allowed download has to
  // pass several windows. At 3 bytes every 100 ms it would need over 13 minutes, so only the rule
  // can end it within the 20 s of PollToTheEnd.
  const std::string body = RandomBytes(24000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponsePlan plan;
    plan.Body = body;
    plan.PieceBytes = c.piece;
    plan.PauseMs = c.pauseMs;
    // Piece size 0 stands for a server that sends its headers and no byte of the body.
    if (c.piece == 0) plan.StopAfterBytes = 0;
    LocalHttpServer server([&](const HttpRequestSeen&) { return plan; });
    int32_t wait = 0;
    ASSERT_TRUE(Start(server.Url("/f.bin"), "f.bin", &wait));
    ASSERT_TRUE(PollToTheEnd());
    EXPECT_EQ(wait, 0);
    EXPECT_TRUE(NoTemporaryLeft());
    if (c.arrives) {
      EXPECT_EQ(ReadAll("f.bin"), body);
    } else {
      EXPECT_EQ(Result(), NET_STATUS_FAILED);
      EXPECT_FALSE(std::filesystem::exists("f.bin"));
    }
    // Removes the file of a case that arrived, so a later case's check for a missing file is not
    // misled.
    std::filesystem::remove("f.bin");
  }
  // The rule is not among the settings TearDown restores, so the usual minute is put back here for
  // later tests in the process.
  WinINet_SetSlowTransferRule(60000, 1024);
}

TEST_F(NetTransferTest, TheGameIniProxyCarriesTheRequest) {
  std::string target;
  LocalHttpServer proxy([&](const HttpRequestSeen& request) {
    target = request.Target;
    HttpResponsePlan plan;
    plan.Body = "through the proxy";
    return plan;
  });
  // Both are set before Start. The host game.example need not resolve, since the connection goes
  // to the proxy instead.
  Proxy = "127.0.0.1";
  ProxyPort = std::to_string(proxy.Port());
  int32_t wait = 0;
  ASSERT_TRUE(Start("http://game.example/news.txt", "", &wait));
  ASSERT_TRUE(PollToTheEnd());
  // A client talking to a proxy sends the full address as its target, where a direct request sends
  // only the path; this shows which way the request went.
  EXPECT_EQ(target, "http://game.example/news.txt");
  EXPECT_EQ(ReadAll("news.txt"), "through the proxy");
}

TEST_F(NetTransferTest, ProtectedFilesAreNeverTargets) {
  LocalHttpServer server([&](const HttpRequestSeen&) {
    HttpResponsePlan plan;
    plan.Body = "payload";
    return plan;
  });
  std::filesystem::create_directories("Data/BasicData");
  for (const char* name : {"Data/BasicData/Game.dat", "Data/BasicData/x.project"}) {
    SCOPED_TRACE(name);
    ClearDataReports();
    int32_t wait = 0;
    // Start still returns true for a protected name: the request is taken and then ends as a
    // failure with one report, instead of being turned away as a second request would be.
    ASSERT_TRUE(Start(server.Url("/x"), name, &wait));
    ASSERT_TRUE(PollToTheEnd());
    EXPECT_EQ(Result(), NET_STATUS_FAILED);
    EXPECT_EQ(LastRuntimeError.Count, 1);
    EXPECT_FALSE(std::filesystem::exists(name));
  }
  // No request reached the server, so the target is checked before anything is sent.
  EXPECT_EQ(server.Served(), 0);
}

TEST(NetDownloadFolder, RemovesItsOwnFolderWithOrWithoutTheSeparator) {
  ScratchFolder scratch;
  for (const std::string& game : {scratch.Dir() + "/game", scratch.Dir() + "/game/"}) {
    std::filesystem::create_directories(scratch.Dir() + "/game/_NetDownloadData/sub");
    // This is the name that comes out when the cache folder's name is appended to a game folder
    // without its separator. Removing it would mean deleting a folder beside the game.
    std::filesystem::create_directories(scratch.Dir() + "/game_NetDownloadData");
    EXPECT_TRUE(RemoveNetDownloadFolder(game));
    EXPECT_FALSE(std::filesystem::exists(scratch.Dir() + "/game/_NetDownloadData"));
    EXPECT_TRUE(std::filesystem::exists(scratch.Dir() + "/game_NetDownloadData"));  // the sibling stays
  }
}

}  // namespace

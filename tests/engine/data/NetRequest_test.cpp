/*
 * Drives StartNetRequest through requests that cannot succeed and checks what each leaves behind:
 * the result variable, the caller's wait flag, the running flag and the last runtime error. SetUp
 * points the proxy at a local port where nothing answers, so a request that gets as far as
 * connecting fails there. A started request makes progress only while PollNetRequest is called, so
 * the tests poll until NetRequestRunning falls before they look at the outcome.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/GameIni.h"
#include "engine/data/NetServices.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapStateServices.h"

namespace {

// Accepted requests go through a proxy on a closed local port, so that no
// request leaves the machine and each one fails at once.
void WaitForTheTransfer() {
  // There is no deadline here: the loop ends only when the running flag falls, which a started
  // request must bring about even when it fails.
  while (NetRequestRunning) {
    PollNetRequest();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

constexpr int32_t kResult = 1000007;  // map self variable: event 0, slot 7

class NetRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VariableStoreInit(Variables);
    CurrentMap.MapNumber = 1;
    NetRequestRunning = false;
    // Stored in lower case and without a port; the case table asks for Refused.Example with a user
    // name and port 80, so the match has to look at the bare host and ignore case.
    NetRefusedHosts = {"refused.example"};
    Proxy = "127.0.0.1";
    ProxyPort = "9";
    ClearDataReports();
  }
  void TearDown() override {
    Proxy.clear();
    ProxyPort.clear();
    NetRefusedHosts.clear();
    VariableStoreClear(Variables);
  }
};

TEST_F(NetRequestTest, ARunningTransferRefusesTheNextRequestAndChangesNothing) {
  // Raised by hand with no transfer behind it, so the refusal can rest on this flag alone. The 55
  // in the result variable would show a stray status write.
  NetRequestRunning = true;
  SetVariableById(Variables, kResult, 55);
  int32_t wait = 0;
  EXPECT_FALSE(StartNetRequest("http://example.org/a.zip", "a.zip", 0, kResult, &wait, false, "", 1));
  EXPECT_EQ(wait, 0);
  EXPECT_EQ(GetVariableById(Variables, kResult), 55);
  EXPECT_TRUE(NetRequestRunning);
}

TEST_F(NetRequestTest, EveryTakenRequestEndsWithTheFailureStatus) {
  const char16_t* kNoName = u"URLにファイル名が指定されていません";
  const char16_t* kOutside = u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
  const char16_t* kRefused = u"公式サイトのURLには接続できません";
  struct Case {
    const char* url;
    const char* file;
    const char16_t* report;  // none when null
    const char* reported;    // the second text of the report
  } cases[] = {
      {"http://example.org/a/b.zip", "", nullptr, ""},
      {"HTTPS://Example.org:8080/x.png?q=1#f", "", nullptr, ""},
      {"http://example.org/dir/", "save/x.dat", nullptr, ""},
      {"ftp://example.org/a.zip", "", nullptr, ""},
      {"http:///a.zip", "", nullptr, ""},
      {"example.org/a.zip", "", nullptr, ""},
      {"http://example.org/", "", kNoName, "http://example.org/"},
      {"http://example.org", "", kNoName, "http://example.org"},
      {"http://example.org/a.zip", "../a.zip", kOutside, "../a.zip"},
      {"http://example.org/a.zip", "/etc/x", kOutside, "/etc/x"},
      {"http://example.org/..", "", kOutside, ".."},
      {"http://user@Refused.Example:80/a.zip", "", kRefused, "http://user@Refused.Example:80/a.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    ClearDataReports();
    SetVariableById(Variables, kResult, 55);
    // Starts at 7, a value no check expects, so the 0 read later proves that the request wrote the
    // flag.
    int32_t wait = 7;
    EXPECT_TRUE(StartNetRequest(c.url, c.file, 0, kResult, &wait, false, "", 1));
    WaitForTheTransfer();
    EXPECT_EQ(wait, 0);
    EXPECT_EQ(GetVariableById(Variables, kResult), NET_STATUS_FAILED);
    EXPECT_FALSE(NetRequestRunning);
    // Malformed addresses and other schemes fail silently, just like an unreachable host; a
    // missing file name, a path outside the game folder and a refused host each give exactly one
    // report.
    if (c.report == nullptr) {
      EXPECT_EQ(LastRuntimeError.Count, 0);
    } else {
      EXPECT_EQ(LastRuntimeError.Count, 1);
      EXPECT_EQ(LastRuntimeError.Text1, GetMessageTextUtf8(c.report));
      EXPECT_EQ(LastRuntimeError.Text2, c.reported);
    }
  }
}

// With -1 or -4 as the result id the failure status has nowhere to go, and the 55 must survive
// both runs.
TEST_F(NetRequestTest, NoResultVariableAndNoWaitFlagAreFine) {
  SetVariableById(Variables, kResult, 55);
  EXPECT_TRUE(StartNetRequest("http://example.org/a.zip", "", 0, -1, nullptr, false, "", 1));
  WaitForTheTransfer();
  EXPECT_TRUE(StartNetRequest("http://example.org/a.zip", "", 0, -4, nullptr, false, "", 1));
  WaitForTheTransfer();
  EXPECT_EQ(GetVariableById(Variables, kResult), 55);
}

}  // namespace

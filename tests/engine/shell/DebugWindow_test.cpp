/*
 * Exercises the window hook that tracks the maximised state, the decoding of the debug text, the
 * placement of the debug dialog and the dialog itself. The plain tests mostly pass tables of
 * values through helper functions, while the fixtures open the real dialog and talk to it with
 * window messages. Text travels from the global DebugText through UpdateDebugWindow into the edit
 * control, or through the save button into DebugLog.txt. Because the text, its changed flag and
 * the settings are globals, the fixtures put them back, and the log tests also swap the report and
 * shell calls for recorders.
 */
#include "engine/shell/DebugWindow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/GameSettings.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/interpreter/InterpreterServices.h"
#include "platform/gdi/GDI.h"
#include "platform/shell32/Shell32.h"
#include "platform/user/User.h"
#include "tests/fixtures/SoundFiles.h"

namespace {

TEST(EngineWindowHookTest, FollowsTheMaximisedState) {
  const struct {
    UINT message;
    WPARAM wParam;
    int before, after;
  } cases[] = {
      {WM_SYSCOMMAND, SC_MAXIMIZE, 0, 1},
      {WM_SYSCOMMAND, SC_MAXIMIZE | 0x2, 0, 1},  // the low four bits are the
                                                 // system's
      {WM_SYSCOMMAND, SC_RESTORE, 1, 0},
      {WM_SYSCOMMAND, SC_MINIMIZE, 1, 1},
      {WM_SYSCOMMAND, SC_CLOSE, 0, 0},
      {WM_SIZE, SIZE_MAXIMIZED, 0, 1},
      {WM_SIZE, SIZE_RESTORED, 1, 0},
      {WM_SIZE, SIZE_MINIMIZED, 1, 1},
      {WM_KEYDOWN, SIZE_MAXIMIZED, 0, 0},
  };
  for (const auto& c : cases) {
    // The flag is seeded per case so that an unchanged value shows: minimising starts at 1 and
    // stays 1, and a key message whose wParam equals SIZE_MAXIMIZED starts at 0 and stays 0,
    // because the message has to match as well as the parameter.
    WindowMaximizedFlag = c.before;
    EXPECT_EQ(EngineWindowHook(nullptr, c.message, c.wParam, 0), 0);
    EXPECT_EQ(WindowMaximizedFlag, c.after) << std::hex << c.message << " " << c.wParam;
  }
  WindowMaximizedFlag = 0;
}

TEST(DebugWindowText, ShowsTheEndUpToAZeroWithBackslashesDecoded) {
  std::string long_text(100, 'a');
  long_text += std::string(2000, 'b');
  // Of the 2100 characters the last 2000 are shown, so the leading 100 drop out. The explicit
  // length 5 keeps the zero inside the second string; in the third the bytes 1, 2, 1 become one
  // backslash, while a plain backslash passes through.
  const std::string cases[][2] = {
      {long_text, std::string(2000, 'b')},
      {std::string("ab\0cd", 5), "ab"},
      {"x\x01\x02\x01y\\z", "x\\y\\z"},
      {"", ""},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(ShownDebugText(text), shown);
}

TEST(DebugWindowPlacement, StaysInsideTheMonitor) {
  // The left edge is the main window's right edge plus 2, capped at 200 short of the monitor's
  // right edge: 1718 gives 1720 exactly, 1719 would give 1721 and is held at 1720, and 3000 on a
  // 3840 monitor is far from the cap.
  const struct {
    LONG mainRight;
    int monitorRight;
    int left;
  } cases[] = {
      {1000, 1920, 1002}, {1718, 1920, 1720}, {1719, 1920, 1720}, {1900, 1920, 1720}, {3000, 3840, 3002},
  };
  for (const auto& c : cases) EXPECT_EQ(DebugWindowLeft(RECT{100, 50, c.mainRight, 600}, c.monitorRight), c.left);
}

TEST(DebugWindowPlacement, WithADisplayNumberTheMainWindowsMonitorBounds) {
  const RECT saved = StartMonitorRect;
  StartMonitorRect = RECT{0, 0, 0, 0};  // not recorded: a display number is set
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &info));
  EXPECT_EQ(DebugWindowMonitorRight(nullptr), info.rcMonitor.right);
  // A main window as wide as the monitor forces the cap, so a monitor edge of 0 would put the
  // dialog at -200; a positive result shows that the real bounds were used.
  EXPECT_GT(DebugWindowLeft(RECT{0, 0, info.rcMonitor.right, 480}, DebugWindowMonitorRight(nullptr)), 0);
  // A recorded rectangle takes precedence over the real monitor, hence 1280 whatever the screen.
  StartMonitorRect = RECT{0, 0, 1280, 1024};
  EXPECT_EQ(DebugWindowMonitorRight(nullptr), 1280);
  StartMonitorRect = saved;
}

// Opened beside the library's main window: its top edge level with the
// main window's, its left edge by the placement rule, the focus back on the
// main window.
TEST(DebugWindowPlacement, TheDialogOpensBesideTheMainWindow) {
  ViRer::ChangeWindowMode(1);
  ASSERT_EQ(ViRer::Window_CreateMainWindow(), 0);
  HWND main = ViRer::GetLibraryMainWindow();
  RECT mainRect{0, 0, 0, 0};
  ASSERT_TRUE(GetWindowRect(main, &mainRect));
  OpenDebugWindow(nullptr);
  RECT dialog{0, 0, 0, 0};
  ASSERT_TRUE(GetWindowRect(DebugWindowHandle(), &dialog));
  EXPECT_EQ(dialog.left, DebugWindowLeft(mainRect, DebugWindowMonitorRight(main)));
  EXPECT_EQ(dialog.top, mainRect.top);
  EXPECT_EQ(GetFocus(), main);
  CloseDebugWindow();
  ViRer::Window_DestroyMainWindow();
}

// Opens a dialog before each test and finds its text view, control 1001. A failed ASSERT in SetUp
// keeps the test body from running with null handles, though TearDown still runs.
class DebugWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    OpenDebugWindow(nullptr);
    dialog_ = DebugWindowHandle();
    ASSERT_NE(dialog_, nullptr);
    view_ = GetDlgItem(dialog_, 1001);
    ASSERT_NE(view_, nullptr);
  }
  void TearDown() override {
    // Some tests close the dialog themselves, so it is closed here only while it is still shown.
    if (DebugWindowShown) CloseDebugWindow();
    DebugText.clear();
    DebugTextChanged = 0;
  }
  std::u16string ViewText() {
    // WM_GETTEXTLENGTH leaves out the terminating zero but WM_GETTEXT needs room for it, hence the
    // extra element, which the resize to the copied length removes again.
    std::u16string text(static_cast<size_t>(SendMessageW(view_, WM_GETTEXTLENGTH, 0, 0)) + 1, u'\0');
    const LRESULT n = SendMessageW(view_, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
  }
  int FirstLine() { return static_cast<int>(SendMessageW(view_, EM_GETFIRSTVISIBLELINE, 0, 0)); }
  HWND dialog_ = nullptr;
  HWND view_ = nullptr;
};

TEST_F(DebugWindowTest, OpeningEmptiesTheTextAndTheTemplateHoldsItsControls) {
  EXPECT_EQ(DebugWindowShown, 1);
  EXPECT_EQ(DebugText, "");
  // Opening leaves the flag raised, so a test may set DebugText and refresh at once without
  // raising it.
  EXPECT_EQ(DebugTextChanged, 1);
  EXPECT_NE(GetDlgItem(dialog_, 1003), nullptr);
  EXPECT_NE(GetDlgItem(dialog_, 1005), nullptr);
  EXPECT_TRUE(IsWindowVisible(dialog_));
}

TEST_F(DebugWindowTest, ARefreshShowsTheEndScrolledToTheLastLine) {
  // The lines add up to 80 + 810 + 2000 characters and the last word to 4 more: 2894, enough to
  // pass the 2000 that are shown.
  for (int i = 0; i < 300; ++i) DebugText += "line " + std::to_string(i) + "\r\n";
  DebugText += "last";
  DebugTextChanged = 1;
  UpdateDebugWindow();
  EXPECT_EQ(DebugTextChanged, 0);
  const std::u16string text = ViewText();
  EXPECT_EQ(text.size(), 2000u);
  EXPECT_EQ(text.substr(text.size() - 11), u"e 299\r\nlast");
  const int lines = static_cast<int>(SendMessageW(view_, EM_GETLINECOUNT, 0, 0));
  EXPECT_GT(FirstLine(), 0);
  EXPECT_LT(FirstLine(), lines);
  // Already at the end: scrolling further down changes nothing.
  const int first = FirstLine();
  SendMessageW(view_, EM_LINESCROLL, 0, 10);
  EXPECT_EQ(FirstLine(), first);
}

TEST_F(DebugWindowTest, TheHorizontalPositionIsKeptInWholeCharacters) {
  DebugText = std::string(300, 'w') + "\r\nshort";
  UpdateDebugWindow();
  // EM_LINESCROLL takes the characters sideways in wParam and the lines down in lParam.
  SendMessageW(view_, EM_LINESCROLL, 10, 0);
  const int before = GetScrollPos(view_, SB_HORZ);
  ASSERT_GT(before, 0);
  const int charWidth = before / 10;
  UpdateDebugWindow();
  // The refresh restores position / 6 characters: with a character 6 wide, 60 / 6 * 6 is 60 again,
  // while with one 8 wide, 80 / 6 is 13 and the position becomes 104.
  EXPECT_EQ(GetScrollPos(view_, SB_HORZ), before / 6 * charWidth);
}

TEST_F(DebugWindowTest, ARefreshWhileClosedOnlyClearsTheChangedFlag) {
  DebugText = "kept";
  UpdateDebugWindow();
  CloseDebugWindow();
  EXPECT_EQ(DebugWindowHandle(), nullptr);
  DebugText = "new text";
  DebugTextChanged = 1;
  // Without a dialog the refresh still lowers the flag, and it leaves the collected text alone.
  UpdateDebugWindow();
  EXPECT_EQ(DebugTextChanged, 0);
  EXPECT_EQ(DebugText, "new text");
}

TEST_F(DebugWindowTest, TheCloseBoxClosesTheWindow) {
  SendMessageW(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(DebugWindowShown, 0);
  EXPECT_FALSE(IsWindow(dialog_));
}

TEST_F(DebugWindowTest, TheDialogPaintsItsTextIntoItsWindow) {
  DebugText = "painted";
  UpdateDebugWindow();
  EXPECT_EQ(SendMessageW(dialog_, WM_PAINT, 0, 0), 0);
  HDC dc = GetDC(dialog_);
  ASSERT_NE(dc, nullptr);
  int dark = 0;
  // Counts pixels whose red byte is below 128 in the top left corner. A failed GetPixel returns
  // all bits set, which counts as light and so cannot pass for text.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) dark += (GetPixel(dc, x, y) & 0xFF) < 128;
  ReleaseDC(dialog_, dc);
  EXPECT_GT(dark, 0);
}

// The recorders are free functions with no test object to write to, so their results go into
// globals that SetUp empties.
std::vector<ShellExecuteCall> Opened;
bool RecordOpen(const ShellExecuteCall& call) {
  Opened.push_back(call);
  return true;
}
// The refused call is recorded as well, so a test can tell a failed attempt from none.
bool RefuseOpen(const ShellExecuteCall& call) {
  Opened.push_back(call);
  return false;
}
std::vector<std::string> Shown;
bool RecordShown(const std::string& t1, const std::string&, const std::string&) {
  Shown.push_back(t1);
  return true;
}

class DebugLogSaveTest : public DebugWindowTest {
 protected:
  void SetUp() override {
    DebugWindowTest::SetUp();
    previousFolder_ = std::filesystem::current_path();
    // Both the current folder and ExeFolder point at the scratch folder, so the log files land
    // there however their paths are built.
    std::filesystem::current_path(scratch_.Dir());
    savedExe_ = ExeFolder;
    ExeFolder = scratch_.Dir() + "/";
    savedNeighbours_ = ErrorReportNeighbours;
    // The report code asks these functions about the game's state; the answers let a report
    // through to RecordShown, which notes it without a window to dismiss.
    ErrorReportNeighbours.ReportsShown = [] { return true; };
    ErrorReportNeighbours.GameClosing = [] { return false; };
    ErrorReportNeighbours.QuitGame = [] {};
    ErrorReportNeighbours.ShowReport = &RecordShown;
    Opened.clear();
    Shown.clear();
    savedLanguage_ = UiLanguage;
    UiLanguage = 0;
    Shell32_SetExecuteRecorder(&RecordOpen);
    CurrentGameSettings.SettingBytes[19] = 0;
    ViRer::SetAlwaysRunFlag(0);
  }
  void TearDown() override {
    Shell32_SetExecuteRecorder(nullptr);
    UiLanguage = savedLanguage_;
    ErrorReportNeighbours = savedNeighbours_;
    ExeFolder = savedExe_;
    std::filesystem::current_path(previousFolder_);
    DebugWindowTest::TearDown();
  }
  // Sends the dialog what a clicked button sends its parent: its number and BN_CLICKED in wParam,
  // its handle in lParam.
  void PressSave() {
    SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(1005, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, 1005)));
  }
  ScratchFolder scratch_;
  std::filesystem::path previousFolder_;
  std::string savedExe_;
  ErrorReportNeighbourTable savedNeighbours_{};
  int32_t savedLanguage_ = 0;
};

std::string ReadText(const std::string& path) {
  const Bytes bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(DebugLogSaveTest, TheButtonWritesTheLogOpensItAndSaysSo) {
  DebugText = "one\r\ntwo \x01\x02\x01 and \\\r\n";
  PressSave();
  // In the file CR LF becomes a plain LF, and the 1, 2, 1 sequence is written as a backslash.
  EXPECT_EQ(ReadText(scratch_.Path("DebugLog.txt")), "one\ntwo \\ and \\\n");
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_TRUE(Opened[0].Document);
  EXPECT_EQ(std::filesystem::path(Opened[0].File).filename(), "DebugLog.txt");
  EXPECT_EQ(ViRer::GetAlwaysRunFlag(), 0);
  const std::string notice = "デバッグウィンドウの内容をDebugLog.txtにセーブしました";
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0], notice);
  // The record is three texts and a rule, each ended by CR LF; the two empty texts leave three
  // line ends in a row.
  EXPECT_EQ(ReadText(scratch_.Path(ERROR_LOG_FILE_NAME)), notice + "\r\n\r\n\r\n--------------------\r\n");
}

TEST_F(DebugLogSaveTest, AnEmptyWindowWritesAnEmptyFile) {
  CurrentGameSettings.SettingBytes[19] = 1;
  PressSave();
  ASSERT_TRUE(std::filesystem::exists(scratch_.Path("DebugLog.txt")));
  EXPECT_EQ(ReadText(scratch_.Path("DebugLog.txt")), "");
  // Saving leaves this flag equal to setting byte 19: here 1, in the test above 0.
  EXPECT_EQ(ViRer::GetAlwaysRunFlag(), 1);
  CurrentGameSettings.SettingBytes[19] = 0;
}

// No viewer to open the file (xdg-open missing or failing) is no error: the
// notice still shows.  Enter in the dialog presses its button.
TEST_F(DebugLogSaveTest, WithoutAViewerTheNoticeStillShows) {
  Shell32_SetExecuteRecorder(&RefuseOpen);
  DebugText = "x";
  MSG key{dialog_, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  // A true result means that the dialog took the key itself and the message needs no further
  // dispatch.
  EXPECT_TRUE(IsDialogMessageW(dialog_, &key));
  EXPECT_EQ(ReadText(scratch_.Path("DebugLog.txt")), "x");
  EXPECT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Shown.size(), 1u);
  EXPECT_EQ(DebugWindowShown, 1);
}

}  // namespace

// The overlay of each frame: the window titles built from their inputs, the
// magnification hint against a stepped clock, the replay clock and the debug
// panel's texts noted through the overlay's text hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/LibraryCallRecorder.h"

#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "engine/base/PacingClock.h"
#include "engine/base/Random.h"
#include "engine/base/TextUtil.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/GameSettings.h"
#include "engine/data/GraphicList.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/map/MapState.h"
#include "engine/presentation/Pictures.h"
#include "engine/presentation/SoundManager.h"
#include "engine/shell/TestPlayOverlay.h"

namespace {

// Time, scale and noted texts sit at namespace scope because the hooks reading and filling them
// are plain function pointers, which can carry no captured state. Time therefore moves only when a
// test adds to this value.
int g_NowMs = 0;
double g_ScaleRate = 1.0;
std::vector<std::string> g_Texts;

int NowMs() { return g_NowMs; }
// Stands in for the overlay's text drawing: each text becomes one string of position, six-digit
// hex colour and words, in call order. The last argument is dropped, so no expectation covers it.
int NoteText(int x, int y, const char* text, unsigned color, unsigned) {
  g_Texts.push_back(FormatText("%d,%d,%06x:%s", x, y, color, text));
  return 0;
}

// Starts with Texts[0] and Texts[8] as SetUp fills them, "Quest" and " v2", so it has to change
// along with them.
const char* const kPlain = "Quest v2 　　　　 F4:画面変更 / F8:情報変更";

class TestPlayOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLanguage_ = UiLanguage;
    savedClock_ = FramePacingClock;
    UiLanguage = 0;
    FramePacingClock.NowMs = &NowMs;
    g_NowMs = 10000;
    g_ScaleRate = 1.0;
    g_Texts.clear();
    LibraryCalls.WindowScaleRate = [] { return g_ScaleRate; };
    LibraryCalls.GetGraphHandleCount = [] { return 7; };
    // Packs the colour as plain RRGGBB, so the hex digits in a noted text read back as red, green
    // and blue.
    LibraryCalls.MakeScreenColor = [](int r, int g, int b) { return static_cast<unsigned>(r << 16 | g << 8 | b); };
    LibraryCalls.SetDrawBrightnessRGB = [](int, int, int) { return 0; };
    LibraryCalls.SetDrawBlending = [](int, int) { return 0; };
    LibraryCalls.DrawRectangle = [](int, int, int, int, unsigned, int) { return 0; };
    savedDraw_ = OverlayDrawText;
    OverlayDrawText = &NoteText;
    // The overlay carries state from frame to frame, such as its count of drawn frames, so each
    // test starts from a fresh record and cleared frame times.
    TestPlayOverlay = TestPlayOverlayState{};
    for (int64_t& t : RecentFrameTimesUs) t = 0;
    RecentFrameCursor = 0;
    CurrentGameSettings.SetDefaults();
    // Sized before the writes below, which index up to 8.
    CurrentGameSettings.Texts.assign(10, "");
    CurrentGameSettings.Texts[0] = "Quest";
    CurrentGameSettings.Texts[8] = " v2";
    SystemRuntime = SystemRuntimeState{};
    InputState = InputStateRecord{};
    TestPlay = 0;
    ReplayPlaying = 0;
    DisplayScale = 1;
    ScreenWidth = 640;
    ScreenHeight = 480;
    CurrentFrameSkipMode = 0;
    FramesPerSecond = 59;
    FrameStepCounter = 0;
    CurrentMap.ParallelCommonEvents.clear();
  }
  void TearDown() override {
    OverlayDrawText = savedDraw_;
    FramePacingClock = savedClock_;
    UiLanguage = savedLanguage_;
    // SetUp does not set the mode, so a test that depends on it sets its own. With -10 the next
    // frame outside test play writes the plain title and moves to mode 0.
    TestPlayOverlayMode = -10;
    TestPlay = 0;
    CurrentMap.ParallelCommonEvents.clear();
  }
  // The title after one frame, or "-" when the frame left it alone.
  static std::string Frame() {
    ViRer::SetMainWindowTitle("-");
    DrawDebugOverlay(1.0f);
    return WideToUtf8(ViRer::g_WindowSystemState.Title);
  }

  LibraryCallRecorder recorder_;
  int32_t savedLanguage_ = 0;
  int (*savedDraw_)(int, int, const char*, unsigned, unsigned) = nullptr;
  PacingClock savedClock_{};
};

// The first ten marks are bars, the next five squares and the rest stars: 30.0 ms has 10 + 5 + 1 =
// 16 marks. A time of 100950 us is expected as 100.9, not 101.0.
TEST_F(TestPlayOverlayTest, FrameTimeBars) {
  const struct {
    int64_t us;
    const char* text;
  } cases[] = {
      {9000, "9.0ms||||||||||"},
      {12000, "12.0ms||||||||||■"},
      {30000, "30.0ms||||||||||■■■■■★"},
      {100950, "100.9ms||||||||||■■■■■★★★★★★"},  // at most 21 marks
      {0, "0.0ms|"},
  };
  for (const auto& c : cases) EXPECT_EQ(FrameTimeBar(c.us), c.text) << c.us;
}

TEST_F(TestPlayOverlayTest, FrameRateTitleInTestPlayEveryFifthFrame) {
  TestPlay = 1;
  TestPlayOverlayMode = 1;
  DisplayScale = 2;
  InputState.MouseX = 641;
  InputState.MouseY = 200;
  CurrentFrameSkipMode = 1;
  FrameStepCounter = 1560;
  for (int64_t t : {9000, 12000, 30000, 12000}) NoteFrameTime(t);
  // The newest time is the one shown after the drawn rate, 12345 us as 12.3ms, while the bar takes
  // the longest of the five, 30.0ms.
  NoteFrameTime(12345);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Frame(), "-") << i;
  // The mouse is divided by the display scale, 641 / 2 = 320 and 200 / 2 = 100, and 1560 steps are
  // cut to 1.5k rather than rounded to 1.6k. The drawn rate is 0 because the clock has not moved.
  EXPECT_EQ(Frame(), "FPS[描画0=12.3ms<Skipx2>/内部59]ﾏｳｽX320 Y100/ｽﾌﾟﾗｲﾄ7枚 [(1.5k)Ev処理]=30.0ms||||||||||■■■■■★");
  EXPECT_EQ(TestPlayOverlayMode, 1);
}

TEST_F(TestPlayOverlayTest, TitlesOutsideTestPlay) {
  TestPlayOverlayMode = -10;
  EXPECT_EQ(Frame(), kPlain);
  EXPECT_EQ(TestPlayOverlayMode, 0);
  EXPECT_EQ(Frame(), "-");  // mode 0 stays: the plain title is not rewritten
  SystemRuntime.MouseClipped = 1;
  SystemRuntime.MouseClipOption = 0;
  TestPlayOverlayMode = -10;
  EXPECT_EQ(Frame(), std::string(kPlain) + " / F9:カーソルロック[OFF]");
  TestPlayOverlayMode = 1;
  CurrentFrameSkipMode = 2;
  EXPECT_EQ(Frame(), "[描画FPS0/内部FPS59] [低スペック用/ガクガク(F5で変更)]　 F8:情報変更 / F9:カーソルロック[OFF]");
  // Nothing changed since the last frame, so the title is left alone; below, new inputs bring a
  // new title without the mode being set again.
  EXPECT_EQ(Frame(), "-");
  FramesPerSecond = 30;
  SystemRuntime.MouseClipped = 0;
  CurrentFrameSkipMode = 1;
  EXPECT_EQ(Frame(), "[描画FPS0/内部FPS30] [中スペック用/ノーマル(F5で変更)]　 F8:情報変更");
}

TEST_F(TestPlayOverlayTest, DrawnFramesPerSecond) {
  TestPlayOverlayMode = 1;
  // The clock stands still for these 42 frames. The frame that finds a full second gone is counted
  // too, which gives 43.
  for (int i = 0; i < 42; ++i) DrawDebugOverlay(1.0f);
  g_NowMs += 1000;
  EXPECT_EQ(Frame(), "[描画FPS43/内部FPS59] [高スペック用/なめらか(F5で変更)]　 F8:情報変更");
}

TEST_F(TestPlayOverlayTest, MagnificationHintCountsDown) {
  TestPlayOverlayMode = -10;
  EXPECT_EQ(Frame(), kPlain);
  g_ScaleRate = 2.0;
  const std::string hint = "画面が停止した場合は「F4:元サイズ」か「F11：全画面化」を押してプレイを続けてください。[消去まで ";
  // The countdown starts at 3500 ms and shows whole seconds, cut down: 3 at the start, still 3
  // after 400 ms (so no rewrite), 2 after 1000 ms and 0 after 3000 ms.
  EXPECT_EQ(Frame(), hint + "3 秒]");
  g_NowMs += 400;
  EXPECT_EQ(Frame(), "-");
  g_NowMs += 600;
  EXPECT_EQ(Frame(), hint + "2 秒]");
  g_NowMs += 2000;  // 500 ms left: the title shows 0 and the rest of the frame runs
  EXPECT_EQ(Frame(), hint + "0 秒]");
  g_NowMs += 500;
  // At 3500 ms the plain title returns by itself, with no mode set by the test.
  EXPECT_EQ(Frame(), kPlain);
}

TEST_F(TestPlayOverlayTest, MagnificationHintEndsOnModeChangeAndNotAtScaleOne) {
  TestPlayOverlayMode = -10;
  Frame();
  g_ScaleRate = 2.0;
  Frame();
  // The clock is not stepped here, so it is the mode change and not the time that ends the hint.
  TestPlayOverlayMode = 1;  // F8
  EXPECT_EQ(Frame(), "[描画FPS0/内部FPS59] [高スペック用/なめらか(F5で変更)]　 F8:情報変更");
  g_ScaleRate = 1.0;
  TestPlayOverlayMode = 0;
  EXPECT_EQ(Frame(), kPlain);
}

TEST_F(TestPlayOverlayTest, ReplayClock) {
  EXPECT_EQ(ReplayClockText(216000), "01:00:00");
  // At 60 frames a second 216000 frames are one hour; 7200 more add two minutes, and 61 add one
  // second with the odd frame dropped.
  EXPECT_EQ(ReplayClockText(216000 + 2 * 3600 + 61), "01:02:01");
  ReplayPlaying = 1;
  // 18000 + 120 frames are 5 minutes and 2 seconds.
  ReplayRecorder.PlayedFrames = 3600 * 5 + 120;
  TestPlayOverlayMode = 0;
  Frame();
  EXPECT_EQ(g_Texts, (std::vector<std::string>{"530,460,ebebff:00:05:02"}));
  ReplayPlaying = 0;
}

TEST_F(TestPlayOverlayTest, DebugPanelTexts) {
  // Static because the interpreters keep a pointer to it and stay in CurrentMap until TearDown,
  // after this function's locals are gone.
  static std::vector<EventCommand> commands(3);
  TestPlay = 1;
  TestPlayOverlayMode = 1;
  ScreenWidth = 150;  // two items a line
  for (int i = 0; i < 3; ++i) {
    ParallelCommonEventSlot& slot = CurrentMap.ParallelCommonEvents.emplace_back();
    slot.CommonEventIndex = 10 + i;
    // With no running interpreter, event 11 is missing from both the parallel list and the running
    // list below.
    if (i == 1) continue;  // its condition does not hold
    EventInterpreter& interp = *slot.Running.emplace_back(std::make_unique<EventInterpreter>());
    interp.commonEvent = 10 + i;
    interp.commands = &commands;
    interp.pc = i + 1;
  }
  ParallelCommonEventSlot& third = CurrentMap.ParallelCommonEvents.emplace_back();
  third.CommonEventIndex = 20;
  EventInterpreter& caller = *third.Running.emplace_back(std::make_unique<EventInterpreter>());
  caller.commonEvent = 20;
  caller.commands = &commands;
  caller.pc = 4;
  // A called event hangs under its caller: the running list joins the two with an arrow, while the
  // parallel list shows only the caller's line, 20(4).
  EventInterpreter& callee = caller.children.emplace_back();
  callee.mapEvent = 6;
  callee.pc = 2;
  callee.caller = &caller;
  PictureImageCache = PictureImageCacheRecord{};
  PictureImageCache.cachedNames = {"Picture/a.png"};
  SoundManager = SoundManagerRecord{};
  // These two slot handles make the sound count 2, though the sound list has one line, for the one
  // path registered.
  SoundManager.SlotHandles[0][1] = 5;
  SoundManager.SlotHandles[2][3] = 6;
  SoundManager.HandleByPath["Data/BGM/x.ogg"] = 5;
  LoadedGraphics = LoadedGraphicEntries{};
  LoadedGraphics.NameIndex["CharaChip/c.png"] = 0;
  GamePictures.pictures.clear();
  DrawDebugOverlay(1.0f);
  const std::vector<std::string> expected = {
      "0,0,ffffff:[デバッグデータ]　　[ピクチャ 0(画像数1)] ｽﾌﾟﾗｲﾄ数 7 / [音声数 2]",
      "0,22,ff7878:[実行中並列コモン]",
      "0,34,ffffff:10(1),",
      "60,34,ffffff:12(3),",
      "0,50,ffffff:20(4),",
      "0,65,ff7878:[実行中イベント]",
      "0,77,ffffff:< ｺﾓﾝ10 1行>",
      "0,89,ffffff:< ｺﾓﾝ12 3行>",
      "0,101,ffffff:< ｺﾓﾝ20 4行> -> <6 2行>",
      "0,113,ff7878:[読込ピクチャ]",
      "0,125,ffffff:Picture/a.png",
      "0,137,ff7878:[読込サウンド]",
      "0,149,ffffff:Data/BGM/x.ogg",
      "0,161,ff7878:[読込スプライト]",
      "0,173,ffffff:CharaChip/c.png",
  };
  EXPECT_EQ(g_Texts, expected);
  // TearDown does not reset these three globals, so the test empties them itself to keep its
  // entries from later tests.
  PictureImageCache = PictureImageCacheRecord{};
  SoundManager = SoundManagerRecord{};
  LoadedGraphics = LoadedGraphicEntries{};
}

}  // namespace

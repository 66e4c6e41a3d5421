// Golden pictures of the test-play tools with a real face, on a played
// fixture game: the debug panel with two parallel common events and a call
// chain, a page of the picture inspector and a page of the variable
// inspector, each drawn onto a cleared screen and read back from the device.
// The expected picture is drawn on the same device from the texts, places
// and colours the screens are laid out with: each text with its own
// DrawStringToFontHandle on a font handle of the panel font's face, size,
// thickness and type, the boxes and lines with the library's shapes.  A
// failing picture is written out beside its expected one and their
// difference, in TestPlayTools_failures beside the test program.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/LibraryCalls.h"
#include "engine/base/TextUtil.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/GraphicList.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapState.h"
#include "engine/presentation/Pictures.h"
#include "engine/shell/ToolScreen.h"
#include "engine/shell/PictureInspector.h"
#include "engine/shell/TestPlayOverlay.h"
#include "engine/shell/VariableInspector.h"
#include "tests/fixtures/GoldenPictures.h"
#include "tests/fixtures/PlayedGame.h"
#include "tests/fixtures/PngFixtures.h"

namespace {

constexpr int kW = 640, kH = 480;

// Common event 0 starts once: it sets v0 to 1 and v3 to 77, shows picture
// 1 at (40, 60) and calls common event 3, which waits; common events 1 and
// 2 run in parallel, waiting too.
const char* const kTools = R"(
common 0 "start"
condition 0x21 2000000 0
cmd 0 121 2000000 1 0 0
cmd 0 121 2000003 77 0 0
cmd 0 150 0 1 0 1 1 1 255 40 60 100 0 0 0x646464 "Pictures/Block.png"
cmd 0 210 500003 0
cmd 0 0
common 1 "walker"
condition 0x03 2000000 0
cmd 0 180 100000
cmd 0 0
common 2 "runner"
condition 0x03 2000000 0
cmd 0 180 100000
cmd 0 0
common 3 "waiter"
condition 0x00 2000000 0
cmd 0 180 100000
cmd 0 0
map "MapData/A.mps" "A"
size 40 30 0
fill 0 0
)";

std::vector<Rgba> g_Page;
int ReadPage() {
  g_Page = ReadScreenPicture(kW, kH);
  return 0;
}
int WindowClosed() { return 1; }

class TestPlayToolsGame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(game_.Compile(PlayedGameBase({"MapData/A.mps"}, 0, 2, 3) + kTools, GameFixtureOptions{}, &error,
                              {{"Pictures/Block.png", SolidPng(32, 24, 250, 40, 20)}}))
        << error;
    ASSERT_TRUE(game_.Start());
    savedLanguage_ = UiLanguage;
    savedSteps_ = InspectorSteps;
    UiLanguage = 0;
    TestPlay = 1;
    ASSERT_TRUE(
        game_.StepUntil(60, [] { return MainInterpreter.children.size() == 1 && !GamePictures.pictures.empty(); }));
    ASSERT_TRUE(game_.Step(2));
    font_ = ViRer::CreateFontToHandle("Meiryo", 11, 5, 2, -1, 0, 0, -1);
    ASSERT_GT(font_, 0);
  }
  void TearDown() override {
    if (font_ > 0) ViRer::DeleteFontToHandle(font_);
    InspectorSteps = savedSteps_;
    UiLanguage = savedLanguage_;
    TestPlay = 0;
    SystemRuntime.Scene = 1;
    game_.Stop();
  }
  static void ClearScreen() {
    LibraryCalls.SetDrawBlending(0, 255);
    ViRer::ClearDrawTarget(nullptr);
  }
  // The inspector's page as its flip would show it.
  static std::vector<Rgba> InspectorPage(const std::function<void()>& show) {
    ClearScreen();
    g_Page.clear();
    InspectorSteps.Flip = &ReadPage;
    InspectorSteps.Pump = &WindowClosed;
    show();
    return g_Page;
  }

  // The expected picture's draws.
  void Text(int x, int y, const std::string& text, int r, int g, int b) const {
    ViRer::DrawStringToFontHandle(x, y, text.c_str(), LibraryCalls.MakeScreenColor(r, g, b), font_, 0, 0);
  }
  static void Box(int l, int t, int r, int b, unsigned colour, int fill, int alpha = 255) {
    LibraryCalls.SetDrawBlending(alpha == 255 ? 0 : 1, alpha);
    LibraryCalls.DrawRectangle(l, t, r, b, colour, fill);
    LibraryCalls.SetDrawBlending(0, 255);
  }
  static unsigned Rgb(int r, int g, int b) { return LibraryCalls.MakeScreenColor(r, g, b); }
  static void Compare(const std::vector<Rgba>& actual, const std::string& name) {
    ASSERT_EQ(actual.size(), size_t(kW) * kH) << name;
    const std::vector<Rgba> expected = ReadScreenPicture(kW, kH);
    ASSERT_EQ(expected.size(), actual.size());
    ExpectPicture(
        actual, kW, kH, [&](int x, int y) { return expected[size_t(y) * kW + size_t(x)]; }, "TestPlayTools_failures",
        name, 0);
  }

  PlayedGame game_;
  int font_ = -1;
  int32_t savedLanguage_ = 0;
  InspectorWaitSteps savedSteps_{};
};

TEST_F(TestPlayToolsGame, DebugPanelWithTwoParallelCommonEventsAndACallChain) {
  ASSERT_EQ(CurrentMap.ParallelCommonEvents.size(), 2u);
  const int sprites = LibraryCalls.GetGraphHandleCount();
  ClearScreen();
  DrawDebugPanel();
  const std::vector<Rgba> actual = ReadScreenPicture(kW, kH);

  ClearScreen();
  Box(0, 0, kW, kH, Rgb(0, 0, 0), 1, 180);
  Text(0, 0, FormatText("[デバッグデータ]　　[ピクチャ 1(画像数1)] ｽﾌﾟﾗｲﾄ数 %d / [音声数 0]", sprites), 255, 255, 255);
  Text(0, 22, "[実行中並列コモン]", 255, 120, 120);
  // The waits stand one line on.
  Text(0, 34, "1(1),", 255, 255, 255);
  Text(60, 34, "2(1),", 255, 255, 255);
  Text(0, 49, "[実行中イベント]", 255, 120, 120);
  Text(0, 61, "< ｺﾓﾝ0 4行> -> < ｺﾓﾝ3 1行>", 255, 255, 255);
  Text(0, 73, "< ｺﾓﾝ1 1行>", 255, 255, 255);
  Text(0, 85, "< ｺﾓﾝ2 1行>", 255, 255, 255);
  Text(0, 97, "[読込ピクチャ]", 255, 120, 120);
  Text(0, 109, "Pictures/Block.png", 255, 255, 255);
  Text(0, 121, "[読込サウンド]", 255, 120, 120);
  Text(0, 133, "[読込スプライト]", 255, 120, 120);
  int y = 145;
  for (const auto& [name, index] : LoadedGraphics.NameIndex) {
    Text(0, y, name, 255, 255, 255);
    y += 12;
  }
  Compare(actual, "debug_panel");
}

TEST_F(TestPlayToolsGame, APageOfThePictureInspector) {
  const std::vector<Rgba> actual = InspectorPage([] { ShowPictureInspector(); });

  // Chips of 16 at scale 1: rows 9 pixels apart.
  ClearScreen();
  Box(0, 0, kW, kH, Rgb(0, 0, 0), 1, 190);
  Text(0, 0, "■ピクチャ詳細一覧 (上下キー・ホイールでページ切り替え / キャンセル･Ctrlで抜ける）", 255, 255, 111);
  Text(0, 18, "■ID: 1 / X:40 Y:60 [左上] サイズ=X:32 Y:24 / ファイル:Pictures/Block.png", 255, 255, 255);
  Box(499, 17, 541, 49, Rgb(155, 155, 155), 0);
  Box(502, 21, 505, 24, Rgb(205, 105, 105), 1, 120);
  Box(502, 21, 505, 24, Rgb(255, 105, 105), 0);
  Text(0, 27, "　不透明度:255 / 角度:0 / 拡大率 横100％ 縦100％ /動作フレーム:残0(ディレイ:0)", 220, 220, 220);
  Text(0, 36, "　最後に[表示]したEv 【 コモン0 / 2行 】 /  最後に[移動]したEv 【】", 220, 220, 220);
  LibraryCalls.DrawLineSegment(0, 49, 610, 49, Rgb(127, 127, 255), 1);
  Text(0, 54, "■■■■  1 / 1 ■■■■", 255, 255, 111);
  LibraryCalls.SetDrawBlending(1, 190);
  LibraryCalls.DrawRectangle(620, 5, 636, 475, Rgb(225, 225, 255), 0);
  LibraryCalls.DrawRectangle(620, 5, 636, 475, Rgb(125, 125, 255), 1);
  LibraryCalls.SetDrawBlending(0, 255);
  Compare(actual, "picture_inspector");
}

TEST_F(TestPlayToolsGame, APageOfTheVariableInspector) {
  const std::vector<Rgba> actual = InspectorPage([] { ShowVariableInspector(1); });

  // 20 named variables and three empty name types: one page, a column of
  // 45 rows.
  ClearScreen();
  Box(0, 0, kW, kH, Rgb(0, 0, 0), 1, 190);
  Text(0, 0, "Ev-1 CommonEv0 4行", 255, 255, 255);
  std::vector<std::string> rows = {"■通常変数-----"};
  for (int i = 0; i < 20; ++i) rows.push_back(FormatText("■V0-%.2i:%5d(v%d)", i, i == 0 ? 1 : i == 3 ? 77 : 0, i));
  for (const char* heading : {"■文字列変数---", "■ｼｽﾃﾑ変数-----", "■ｼｽﾃﾑ文字列(読み取り専用)---"})
    rows.push_back(heading);
  int y = 10;
  for (const std::string& row : rows) {
    Text(0, y, row, 255, 255, 255);
    y += 10;
  }
  LibraryCalls.SetDrawBlending(1, 190);
  LibraryCalls.DrawRectangle(5, kH - 10, kW - 5, kH, Rgb(225, 225, 255), 0);
  LibraryCalls.DrawRectangle(5, kH - 10, kW - 5, kH, Rgb(125, 125, 255), 1);
  LibraryCalls.SetDrawBlending(0, 255);
  Compare(actual, "variable_inspector");
}

}  // namespace

// The picture inspector over a small picture list: its layout numbers, the
// location texts, a page's texts and shapes noted through the overlay's text
// hook and the call table, and its paging driven by scripted input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "engine/base/TextUtil.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/GameSettings.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/map/MapState.h"
#include "engine/presentation/Pictures.h"
#include "engine/shell/ToolScreen.h"
#include "engine/shell/PictureInspector.h"
#include "engine/shell/TestPlayOverlay.h"
#include "tests/fixtures/PictureWorld.h"

namespace {

// What a pass of the wait finds in the input.
enum : unsigned {
  kDecidePress = 1,
  kDecide = 2,
  kDown = 4,
  kUp = 8,
  kWheelDown = 16,
  kWheelUp = 32,
  kCancel = 64,
  kCtrl = 128,
  kRightMouse = 256,
  kLeftMouse = 512,
  kMouseAway = 1024,
};
struct Passes {
  int count;
  unsigned input;
};

std::vector<std::string> g_Notes;
std::vector<unsigned> g_Script;
int g_Pass = 0;
int g_CloseAtPass = -1;
std::string g_Counter;

std::string Hex(unsigned colour) { return FormatText("%06x", colour); }

int NoteText(int x, int y, const char* text, unsigned colour, unsigned) {
  g_Notes.push_back(FormatText("Text %d,%d %s %s", x, y, Hex(colour).c_str(), text));
  if (std::string(text).rfind("■■■■", 0) == 0) g_Counter = text;
  return 0;
}
int Pump() { return g_Pass == g_CloseAtPass ? 1 : 0; }
// The script's next pass; past its end the cancel button is held.
void Poll() {
  const unsigned in = g_Pass < static_cast<int>(g_Script.size()) ? g_Script[g_Pass] : kCancel;
  ++g_Pass;
  InputState.ButtonPressed[BUTTON_DECIDE] = (in & kDecidePress) != 0;
  InputState.Button[BUTTON_DECIDE] = (in & (kDecidePress | kDecide)) != 0;
  InputState.Button[BUTTON_CANCEL] = (in & kCancel) != 0;
  InputState.Direction[DIR_DOWN] = (in & kDown) != 0;
  InputState.Direction[DIR_UP] = (in & kUp) != 0;
  InputState.MouseWheel = in & kWheelDown ? -1 : in & kWheelUp ? 1 : 0;
  InputState.CtrlPressed = (in & kCtrl) != 0;
  InputState.MouseButton[1] = (in & kRightMouse) != 0;
  InputState.MouseButtonPressed[0] = InputState.MouseButton[0] = (in & kLeftMouse) != 0;
  if (in & kMouseAway) InputState.MouseX = InputState.MouseY = 600;
}
int Sleep(int) { return 0; }
int Flip() {
  g_Notes.push_back("Flip");
  return 0;
}

class PictureInspectorTest : public PictureWorldTest {
 protected:
  void SetUp() override {
    PictureWorldTest::SetUp();
    savedLanguage_ = UiLanguage;
    savedSteps_ = InspectorSteps;
    savedDraw_ = OverlayDrawText;
    savedEditor_ = CurrentGameSettings.EditorVersion;
    UiLanguage = 0;
    InspectorSteps = {&Pump, &Poll, &Sleep, &Flip};
    OverlayDrawText = &NoteText;
    LibraryCalls.SetDrawBrightnessRGB = [](int, int, int) { return 0; };
    LibraryCalls.SetDrawBlending = [](int mode, int value) {
      g_Notes.push_back(FormatText("Blend %d,%d", mode, value));
      return 0;
    };
    LibraryCalls.DrawRectangle = [](int l, int t, int r, int b, unsigned colour, int fill) {
      g_Notes.push_back(FormatText("Box %d,%d,%d,%d %s %d", l, t, r, b, Hex(colour).c_str(), fill));
      return 0;
    };
    LibraryCalls.DrawLineSegment = [](int x1, int y1, int x2, int y2, unsigned colour, int thickness) {
      g_Notes.push_back(FormatText("Line %d,%d,%d,%d %s %d", x1, y1, x2, y2, Hex(colour).c_str(), thickness));
      return 0;
    };
    LibraryCalls.DrawTriangle2D = [](int x1, int y1, int x2, int y2, int x3, int y3, unsigned colour, int fill) {
      g_Notes.push_back(
          FormatText("Triangle %d,%d,%d,%d,%d,%d %s %d", x1, y1, x2, y2, x3, y3, Hex(colour).c_str(), fill));
      return 0;
    };
    g_Notes.clear();
    g_Script.clear();
    g_Pass = 0;
    g_CloseAtPass = -1;
    g_Counter.clear();
    TestPlay = 1;
    ScreenWidth = 640;
    ScreenHeight = 480;
    DisplayScale = 1;
    ChipSize = 32;
    CurrentGameSettings.EditorVersion = 300;
    CurrentMap = MapState{};
    InputState = InputStateRecord{};
    SystemRuntime = SystemRuntimeState{};
    SystemRuntime.Scene = 1;
    PictureInspectorPage = 0;
  }
  void TearDown() override {
    OverlayDrawText = savedDraw_;
    InspectorSteps = savedSteps_;
    UiLanguage = savedLanguage_;
    CurrentGameSettings.EditorVersion = savedEditor_;
    CurrentMap = MapState{};
    InputState = InputStateRecord{};
    PictureInspectorPage = 0;
    PictureWorldTest::TearDown();
  }
  // Pictures 1 to n of the list.
  void AddPictures(int n) {
    for (int i = 1; i <= n; ++i) Add(i, FormatText("p%d.png", i));
  }
  static void Script(const std::vector<Passes>& passes) {
    g_Script.clear();
    for (const Passes& p : passes) g_Script.insert(g_Script.end(), static_cast<size_t>(p.count), p.input);
  }
  // The counter row of every drawn page, with the passes waited before it.
  static std::vector<std::string> Pages() {
    std::vector<std::string> pages;
    std::string counter;
    for (const std::string& note : g_Notes) {
      if (note.rfind("Text 0,", 0) == 0 && note.find("■■■■") != std::string::npos)
        counter = note.substr(note.find("■"));
      if (note == "Flip") pages.push_back(counter);
    }
    return pages;
  }
  // The picture numbers a page lists, from the first row of each.
  static std::vector<int> ListedNumbers() {
    std::vector<int> numbers;
    for (const std::string& note : g_Notes) {
      const size_t at = note.find("■ID: ");
      if (at != std::string::npos) numbers.push_back(std::atoi(note.c_str() + at + std::string("■ID: ").size()));
    }
    return numbers;
  }

  int32_t savedLanguage_ = 0;
  InspectorWaitSteps savedSteps_{};
  int (*savedDraw_)(int, int, const char*, unsigned, unsigned) = nullptr;
  int16_t savedEditor_ = 0;
};

TEST(PictureInspectorLayout, RowsPagesAndThumbnailsByScreen) {
  const struct {
    int width, height, scale, chip;
    int rowHeight, perPage, divisor, left;
  } cases[] = {
      {640, 480, 1, 16, 9, 12, 16, 500},
      {640, 480, 1, 32, 10, 10, 16, 500},
      {800, 600, 1, 16, 9, 15, 20, 500},
      {1280, 960, 2, 16, 10, 22, 16, 630},
      {801, 480, 1, 32, 10, 10, 16, 630},
      // A window under 88 pixels high still holds a picture a page; a game
      // under 30 pixels high still maps the screen into the thumbnail.
      {640, 87, 1, 32, 10, 1, 2, 500},
      {320, 29, 1, 32, 10, 1, 1, 500},
      {320, 58, 2, 32, 10, 1, 1, 500},
  };
  for (const auto& c : cases) {
    const PictureInspectorLayout layout = PictureInspectorLayoutOf(c.width, c.height, c.scale, c.chip);
    EXPECT_EQ(layout.RowHeight, c.rowHeight) << c.width << "x" << c.height;
    EXPECT_EQ(layout.PerPage, c.perPage) << c.width << "x" << c.height;
    EXPECT_EQ(layout.ThumbDivisor, c.divisor) << c.width << "x" << c.height;
    EXPECT_EQ(layout.ThumbLeft, c.left) << c.width << "x" << c.height;
  }
}

TEST(PictureInspectorTexts, LocationsAndCutSources) {
  const int32_t saved = UiLanguage;
  UiLanguage = 0;
  const struct {
    int32_t map, mapEvent, common, line;
    const char* piece;
    const char* text;
  } cases[] = {
      {3, 5, -1, 12, " Ev", " Map3 Ev5 / 12行 "},
      {2, 1, -1, -1, " MapEv", " Map2 MapEv1"},
      {0, -1, 7, 4, " Ev", " コモン7 / 4行 "},
      {4, 2, 9, 0, " MapEv", " Map4 MapEv2 コモン9 / 0行 "},
      {0, -1, -1, -1, " Ev", ""},
      {-1, -1, -1, -1, " MapEv", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PictureLocationText(c.map, c.mapEvent, c.common, c.line, c.piece), c.text);
  UiLanguage = saved;

  std::string kana;
  for (int i = 0; i < 60; ++i) kana += "あ";  // three bytes each
  EXPECT_EQ(CutToWholeCharacters(kana, 150), kana.substr(0, 150));
  EXPECT_EQ(CutToWholeCharacters("a" + kana, 150), "a" + kana.substr(0, 147));
  EXPECT_EQ(CutToWholeCharacters("ab" + kana, 150), "ab" + kana.substr(0, 147));
  EXPECT_EQ(CutToWholeCharacters("short", 150), "short");
}

// One page of four kinds of picture: every text, position, colour and shape.
TEST_F(PictureInspectorTest, APageOfEachKindOfPicture) {
  CurrentMap.ScrollX = 400;
  CurrentMap.ScrollY = 80;
  Picture& plain = Add(1, "pic/a.png");
  plain.targetAnchor = 1;
  plain.scrollLinked = true;
  plain.targetX = 300, plain.startX = 100, plain.targetY = plain.startY = 50;
  plain.moveFramesLeft = 10, plain.moveFramesTotal = 20;
  plain.width = 40, plain.height = 20;
  plain.targetOpacity = 255, plain.startOpacity = 55;
  plain.targetAngle = 100, plain.startAngle = 0;
  plain.targetZoomX = 100, plain.startZoomX = 200;
  plain.drawnLeft = 120, plain.drawnRight = 80, plain.drawnTop = 20, plain.drawnBottom = 40;
  plain.queuedCommands = {{7, 2}, {3}};
  plain.shownMapId = 3, plain.shownMapEvent = 5, plain.shownLine = 12;
  Picture& window = Add(2, "skin.png");
  window.isWindow = true;
  window.width = 48, window.height = 48;
  window.divisionsX = 200, window.divisionsY = 100;
  window.targetZoomX = 50, window.targetZoomY = 150;
  window.targetOpacity = 255;
  window.drawnLeft = 0, window.drawnRight = 100, window.drawnTop = 0, window.drawnBottom = 150;
  window.movedMapId = 1, window.movedMapEvent = 4, window.movedCommonEvent = 2, window.movedLine = 6;
  Picture& text = Add(3, "");
  text.isString = true;
  std::string kana;
  for (int i = 0; i < 50; ++i) kana += "あ";
  // Without its control block 155 bytes: cut to 149, the last whole
  // character within 150.
  text.textRenderer.Text = std::string("Go\x01\x02\x0aNow") + kana;
  text.targetX = text.startX = 8, text.targetY = text.startY = 9;
  Picture& corners = Add(4, "b.png");
  corners.useCorners = true;
  const double cornerX[4] = {10, 110, 10, 110}, cornerY[4] = {20, 20, 120, 120};
  for (int k = 0; k < 4; ++k) {
    corners.targetCornerX[k] = cornerX[k];
    corners.startCornerX[k] = cornerX[k] - 100;
    corners.targetCornerY[k] = corners.startCornerY[k] = cornerY[k];
  }
  corners.moveFramesLeft = -3, corners.moveFramesTotal = 0;
  Script({{1, kDecidePress}});
  ShowPictureInspector();
  const std::vector<std::string> expected = {
      "Blend 1,190",
      "Box 0,0,640,480 000000 1",
      "Blend 0,255",
      "Text 0,0 ffff6f ■ピクチャ詳細一覧 (上下キー・ホイールでページ切り替え / キャンセル･Ctrlで抜ける）",
      // The scroll-linked picture halfway through its motion.
      "Text 0,20 ffffff ■ID: 1 / X:100 Y:30 [中心] サイズ=X:40 Y:20 / ファイル:pic/a.png",
      "Box 499,19,541,51 9b9b9b 0",
      "Blend 1,120",
      "Box 505,21,508,23 cd6969 1",
      "Blend 0,255",
      "Box 505,21,508,23 ff6969 0",
      "Text 0,30 dcdcdc 　不透明度:155 / 角度:50 / 拡大率 横150％ 縦100％ /動作フレーム:残10(ディレイ:7)",
      "Text 0,40 dcdcdc 　最後に[表示]したEv 【 Map3 Ev5 / 12行 】 /  最後に[移動]したEv 【】",
      "Line 0,54,610,54 7f7fff 1",
      // The window picture: its size from the window and the target zoom.
      "Text 0,60 ffffff ■ID: 2 / X:0 Y:0 [左上] サイズ=X:100 Y:150 / ウィンドウ:skin.png",
      "Box 499,59,541,91 9b9b9b 0",
      "Blend 1,120",
      "Box 500,60,507,70 cd6969 1",
      "Blend 0,255",
      "Box 500,60,507,70 ff6969 0",
      "Text 0,70 dcdcdc 　不透明度:255 / 角度:0 / 拡大率 横50％ 縦150％ /動作フレーム:残0(ディレイ:0)",
      "Text 0,80 dcdcdc 　最後に[表示]したEv 【】 /  最後に[移動]したEv 【 Map1 MapEv4 コモン2 / 6行 】",
      "Line 0,94,610,94 7f7fff 1",
      // The string picture: its text without control blocks, cut on a
      // whole character; never drawn.
      "Text 0,100 ffffff ■ID: 3 / X:8 Y:9 [左上] サイズ=X:0 Y:0 / 文字列:GoNow" + kana.substr(0, 144),
      "Box 499,99,541,131 9b9b9b 0",
      "Blend 1,120",
      "Box 494,94,495,95 cd6969 1",
      "Blend 0,255",
      "Box 494,94,495,95 ff6969 0",
      "Text 0,110 dcdcdc 　不透明度:0 / 角度:0 / 拡大率 横100％ 縦100％ /動作フレーム:残0(ディレイ:0)",
      "Text 0,120 dcdcdc 　最後に[表示]したEv 【】 /  最後に[移動]したEv 【】",
      "Line 0,134,610,134 7f7fff 1",
      // The free-transform picture: its corners and two triangles.
      "Text 0,140 ffffff ■ID: 4 / 左上[10,20] 右上[110,20] 左下[10,120] 右下[110,120] / 自由変形:b.png",
      "Box 549,139,591,171 9b9b9b 0",
      "Blend 1,255",
      "Triangle 550,141,556,141,550,147 693737 1",
      "Triangle 556,147,556,141,550,147 693737 1",
      "Blend 0,255",
      "Line 550,141,556,141 ff6969 1",
      "Line 556,141,556,147 ff6969 1",
      "Line 556,147,550,147 ff6969 1",
      "Line 550,147,550,141 ff6969 1",
      "Text 0,150 dcdcdc 　不透明度:0 / 角度:0 / 拡大率 横100％ 縦100％ /動作フレーム:残0(ディレイ:0)",
      "Text 0,160 dcdcdc 　最後に[表示]したEv 【】 /  最後に[移動]したEv 【】",
      "Line 0,174,610,174 7f7fff 1",
      "Text 0,180 ffff6f ■■■■  4 / 4 ■■■■",
      "Blend 1,190",
      "Box 620,5,636,475 e1e1ff 0",
      "Box 620,5,636,475 7d7dff 1",
      "Blend 0,255",
      "Blend 0,255",
      "Flip",
  };
  EXPECT_EQ(g_Notes, expected);
  EXPECT_EQ(g_Pass, 1);
}

// Without pictures: the title, "0 / 0" and the bar's frame, except on a
// screen from 641 to 799 pixels wide; decide leaves at once.
TEST_F(PictureInspectorTest, NoPictures) {
  const struct {
    int width;
    std::vector<std::string> bar;
  } cases[] = {
      {640, {"Blend 1,190", "Box 620,5,636,475 e1e1ff 0", "Box 620,5,636,5 7d7dff 1", "Blend 0,255"}},
      {641, {}},
      {799, {}},
      {800, {"Blend 1,190", "Box 780,5,796,475 e1e1ff 0", "Box 780,5,796,5 7d7dff 1", "Blend 0,255"}},
  };
  for (const auto& c : cases) {
    ScreenWidth = c.width;
    g_Notes.clear();
    g_Pass = 0;
    Script({{1, kDecidePress}});
    ShowPictureInspector();
    std::vector<std::string> expected = {
        "Blend 1,190",
        FormatText("Box 0,0,%d,480 000000 1", c.width),
        "Blend 0,255",
        "Text 0,0 ffff6f ■ピクチャ詳細一覧 (上下キー・ホイールでページ切り替え / キャンセル･Ctrlで抜ける）",
        "Text 0,20 ffff6f ■■■■  0 / 0 ■■■■",
    };
    expected.insert(expected.end(), c.bar.begin(), c.bar.end());
    expected.insert(expected.end(), {"Blend 0,255", "Flip"});
    EXPECT_EQ(g_Notes, expected) << c.width;
    EXPECT_EQ(g_Pass, 1) << c.width;
    EXPECT_EQ(PictureInspectorPage, 0);
  }
  TestPlay = 0;
  g_Notes.clear();
  ShowPictureInspector();
  EXPECT_TRUE(g_Notes.empty());
}

// 25 pictures, 10 a page: pages 0 to 2.  Each case: the scripted passes,
// the counter of every page drawn with the passes before it, and the page
// remembered for the next opening.
TEST_F(PictureInspectorTest, PagingByScriptedInput) {
  AddPictures(25);
  const std::string first = "■■■■  10 / 25 ■■■■", second = "■■■■  20 / 25 ■■■■", last = "■■■■  25 / 25 ■■■■";
  const struct {
    const char* name;
    std::vector<Passes> script;
    std::vector<std::string> pages;
    int passes, remembered;
  } cases[] = {
      // Held decide: a page at once, then after every 13 passes; on the
      // last page it leaves after 13 more.
      {"held decide", {{1, kDecidePress}, {40, kDecide}}, {first, second, last}, 27, 0},
      // Held down: the same paging, but it stays on the last page.
      {"held down", {{45, kDown}}, {first, second, last}, 46, 2},
      {"wheel and up",
       {{1, kWheelDown}, {1, kWheelDown}, {1, kWheelDown}, {1, kWheelUp}, {14, kUp}, {1, kCtrl}},
       {first, second, last, second, first, first},
       19,
       0},
      {"mouse", {{1, kLeftMouse}, {1, 0}, {1, kRightMouse}}, {first, second}, 3, 1},
      {"decide on the last page",
       {{1, kDecidePress}, {1, 0}, {1, kDecidePress}, {1, 0}, {1, kDecidePress}},
       {first, second, last},
       5,
       0},
  };
  for (const auto& c : cases) {
    g_Notes.clear();
    g_Pass = 0;
    PictureInspectorPage = 0;
    InputState = InputStateRecord{};
    Script(c.script);
    ShowPictureInspector();
    EXPECT_EQ(Pages(), c.pages) << c.name;
    EXPECT_EQ(g_Pass, c.passes) << c.name;
    EXPECT_EQ(PictureInspectorPage, c.remembered) << c.name;
  }
}

// Cancel keeps the page for the next opening, clamped to the last page
// once the list has become shorter; no picture stands on two pages.
TEST_F(PictureInspectorTest, CancelKeepsThePageForTheNextOpening) {
  AddPictures(25);
  Script({{1, kWheelDown}, {1, kWheelDown}, {1, kCancel}});
  ShowPictureInspector();
  EXPECT_EQ(PictureInspectorPage, 2);
  std::vector<int> numbers = ListedNumbers();
  EXPECT_EQ(numbers.size(), 25u);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(numbers[static_cast<size_t>(i)], i + 1);

  g_Notes.clear();
  g_Pass = 0;
  Script({{1, kCancel}});
  ShowPictureInspector();
  EXPECT_EQ(Pages(), (std::vector<std::string>{"■■■■  25 / 25 ■■■■"}));
  EXPECT_EQ(ListedNumbers(), (std::vector<int>{21, 22, 23, 24, 25}));

  GamePictures.pictures.resize(15);
  RebuildPictureIndex(GamePictures);
  g_Notes.clear();
  g_Pass = 0;
  Script({{1, kDecidePress}});
  ShowPictureInspector();
  EXPECT_EQ(Pages(), (std::vector<std::string>{"■■■■  15 / 15 ■■■■"}));
  EXPECT_EQ(ListedNumbers(), (std::vector<int>{11, 12, 13, 14, 15}));
  EXPECT_EQ(PictureInspectorPage, 0);
}

// Shift at the opening lists only the pictures under the mouse where it
// was then; moving it afterwards changes nothing.
TEST_F(PictureInspectorTest, ShiftListsThePicturesUnderTheMouse) {
  world.files["/game/Data/a.png"] = {8, 8};  // the image cache makes an 8 x 8 graph of it
  for (int32_t n = 1; n <= 14; ++n) {
    PictureCommandValues v;
    v.source = "a.png";
    v.x = n % 7 == 0 ? 300 : 10;  // 7 and 14 stand away from the mouse
    v.y = 10;
    ShowFilePicture(n, n, v);
  }
  for (Picture& p : GamePictures.pictures) p.moveFramesLeft = -1;
  InputState.Shift = 1;
  InputState.MouseX = 14;
  InputState.MouseY = 12;
  Script({{1, kMouseAway | kWheelDown}, {1, kCancel}});
  ShowPictureInspector();
  EXPECT_EQ(Pages(), (std::vector<std::string>{"■■■■  10 / 12 ■■■■", "■■■■  12 / 12 ■■■■"}));
  EXPECT_EQ(ListedNumbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(PictureInspectorPage, 1);
}

// A window closed while the inspector waits ends the game at once.
TEST_F(PictureInspectorTest, AClosedWindowEndsTheGame) {
  AddPictures(25);
  g_CloseAtPass = 1;
  Script({{1, kWheelDown}});
  ShowPictureInspector();
  EXPECT_EQ(Pages(), (std::vector<std::string>{"■■■■  10 / 25 ■■■■", "■■■■  20 / 25 ■■■■"}));
  EXPECT_EQ(SystemRuntime.Scene, -1);
  EXPECT_EQ(g_Pass, 1);
}

}  // namespace

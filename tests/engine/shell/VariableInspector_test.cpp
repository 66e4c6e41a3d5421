// The variable inspector over a small system database: its rows noted
// through the overlay's text hook, its pages turned by a scripted input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/fixtures/LibraryCallRecorder.h"

#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "engine/base/TextUtil.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/Database.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/shell/TestPlayOverlay.h"
#include "engine/shell/VariableInspector.h"

namespace {

// Runs the variable inspector without a window: its wait steps, text hook and library calls are
// replaced by functions that write what would be drawn into one list. Each pass of the wait loop
// goes through Poll, which counts it and scripts the button, while Pump can report a closed window
// at a chosen count. The tests compare that list, so the order of the notes matters as well as
// their places. Script and list are globals because the hooks are plain function pointers, and
// SetUp resets them before each test.
std::vector<std::string> g_Notes;
int g_Passes = 0;
int g_CloseAtPass = -1;
bool g_Hold = false;

int NoteText(int x, int y, const char* text, unsigned, unsigned) {
  g_Notes.push_back(FormatText("%d,%d:%s", x, y, text));
  return 0;
}
// Asked before the pass's Poll, so 0 closes the window ahead of the first poll, and -1 is never
// reached.
int Pump() { return g_Passes == g_CloseAtPass ? 1 : 0; }
// Held: the button stays down; otherwise a new press on every pass.
void Poll() {
  ++g_Passes;
  InputState.Button[0] = 1;
  InputState.ButtonPressed[0] = g_Hold ? 0 : 1;
}
int Sleep(int) { return 0; }
int Flip() {
  g_Notes.push_back(FormatText("flip after %d passes", g_Passes));
  return 0;
}

class VariableInspectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLanguage_ = UiLanguage;
    savedSteps_ = InspectorSteps;
    UiLanguage = 0;
    InspectorSteps = {&Pump, &Poll, &Sleep, &Flip};
    savedDraw_ = OverlayDrawText;
    OverlayDrawText = &NoteText;
    LibraryCalls.SetDrawBrightnessRGB = [](int, int, int) { return 0; };
    LibraryCalls.SetDrawBlending = [](int, int) { return 0; };
    // Packed as 0xRRGGBB so that a noted box shows its colour in hex: (225, 225, 255) reads
    // e1e1ff.
    LibraryCalls.MakeScreenColor = [](int r, int g, int b) { return static_cast<unsigned>(r << 16 | g << 8 | b); };
    LibraryCalls.DrawRectangle = [](int l, int t, int r, int b, unsigned color, int fill) {
      g_Notes.push_back(FormatText("box %d,%d,%d,%d %06x %d", l, t, r, b, color, fill));
      return 0;
    };
    g_Notes.clear();
    g_Passes = 0;
    g_CloseAtPass = -1;
    g_Hold = false;
    TestPlay = 1;
    ScreenWidth = 640;
    // So low that a column has room only for rows at y 0 to 30, which pushes a listing of nine
    // rows onto a second page.
    ScreenHeight = 60;
    SystemDatabase = Database(DATABASE_SYSTEM);
    VariableStoreInit(Variables);
    EventInterpreterInit(MainInterpreter);
  }
  void TearDown() override {
    OverlayDrawText = savedDraw_;
    InspectorSteps = savedSteps_;
    UiLanguage = savedLanguage_;
    TestPlay = 0;
    SystemDatabase = Database(DATABASE_SYSTEM);
  }
  // Names for variable sets 0 and 3 only.
  static void NameSetsZeroAndThree() {
    // Set n takes its names from type 14 + n, so set 3 needs index 17 and both lists need 18
    // places. Types 15 and 16 stay without entries and give no rows.
    SystemDatabase.Types.resize(18);
    SystemDatabase.Defs.resize(18);
    SystemDatabase.Types[14].Entries.resize(3);
    SystemDatabase.Defs[14].EntryNames = {"a", "b", "c"};
    SystemDatabase.Types[17].Entries.resize(2);
    SystemDatabase.Defs[17].EntryNames = {"d", "e"};
    Variables.Sets.resize(VARIABLE_SET_COUNT);
    // The values try the five-place number column: -3 is padded on the left, 12345 fills it
    // exactly.
    Variables.Sets[0] = {5, -3, 12345};
    Variables.Sets[3] = {7, 8};
  }
  // The noted texts alone.
  static std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (const std::string& note : g_Notes)
      if (note.find(':') != std::string::npos && note.rfind("flip", 0) != 0) rows.push_back(note);
    return rows;
  }

  LibraryCallRecorder recorder_;
  int32_t savedLanguage_ = 0;
  int (*savedDraw_)(int, int, const char*, unsigned, unsigned) = nullptr;
  InspectorWaitSteps savedSteps_{};
};

TEST_F(VariableInspectorTest, HeadingsOnlyWithoutNameTypes) {
  EXPECT_EQ(VariableInspectorTotal(), 1);
  ShowVariableInspector(1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0,0:Ev-1 CommonEv-1 0行", "0,10:■通常変数-----", "0,20:■文字列変数---",
                                              "0,30:■ｼｽﾃﾑ変数-----", "320,0:■ｼｽﾃﾑ文字列(読み取り専用)---"}));
  // The bar of a listing without entries stays empty.
  const std::vector<std::string> tail(g_Notes.end() - 3, g_Notes.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"box 5,50,635,60 e1e1ff 0", "box 5,50,5,60 7d7dff 1", "flip after 0 passes"}));
  // Even a single page waits for a press before the call returns.
  EXPECT_EQ(g_Passes, 1);
  TestPlay = 0;
  g_Notes.clear();
  ShowVariableInspector(1);
  EXPECT_TRUE(g_Notes.empty());
}

TEST_F(VariableInspectorTest, ColumnsAndPages) {
  NameSetsZeroAndThree();
  // Three plus two named entries; the four headings take up rows but are not counted.
  EXPECT_EQ(VariableInspectorTotal(), 5);
  ShowVariableInspector(0);
  // Columns end where the next row reaches the height - 28 (32); two
  // columns of 320 fill the page of a 640-wide screen.
  const std::vector<std::string> expected = {
      "0,0:Ev-1 CommonEv-1 0行",
      "0,10:■通常変数-----",
      "0,20:■V0-00:    5(a)",
      "0,30:■V0-01:   -3(b)",
      "320,0:■V0-02:12345(c)",
      "320,10:■V3-00:    7(d)",
      "320,20:■V3-01:    8(e)",
      "320,30:■文字列変数---",
      "0,0:■ｼｽﾃﾑ変数-----",
      "0,10:■ｼｽﾃﾑ文字列(読み取り専用)---",
  };
  // Page one holds the title, three rows on the left and four on the right; the two headings left
  // over open page two at the top, without a title.
  EXPECT_EQ(Rows(), expected);
  const auto flips = std::count_if(g_Notes.begin(), g_Notes.end(), [](const std::string& n) { return n.rfind("flip", 0) == 0; });
  EXPECT_EQ(flips, 2);
  EXPECT_NE(std::find(g_Notes.begin(), g_Notes.end(), "box 5,50,635,60 7d7dff 1"), g_Notes.end());
}

TEST_F(VariableInspectorTest, HeldButtonTurnsAboutTwoPagesASecond) {
  NameSetsZeroAndThree();
  g_Hold = true;
  ShowVariableInspector(0);
  // 31 passes of 16 ms a page.
  EXPECT_EQ(std::count(g_Notes.begin(), g_Notes.end(), "flip after 0 passes"), 1);
  EXPECT_EQ(std::count(g_Notes.begin(), g_Notes.end(), "flip after 31 passes"), 1);
  // The held button also ends the last page, after another 31 passes.
  EXPECT_EQ(g_Passes, 62);
}

TEST_F(VariableInspectorTest, ClosedWindowEndsTheListing) {
  NameSetsZeroAndThree();
  g_CloseAtPass = 0;
  ShowVariableInspector(0);
  // The first page is complete, but the two headings of the second never appear.
  EXPECT_EQ(Rows().back(), "320,30:■文字列変数---");
  EXPECT_EQ(g_Notes.back(), "flip after 0 passes");
}

}  // namespace

/*
 * Draws a text entry field through an EventInterpreter and checks the result by reading screen
 * pixels back. The fixture sets up the colours, the position and a key input handle holding
 * "MMMM"; the drawing tests store that handle in an interpreter and draw one frame over black. The
 * key input buffer has to be initialised before the handle is created, and the handle deleted
 * before the buffer is terminated.
 */
#include <gtest/gtest.h>

#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ScreenPixels.h"

#include "Source/Library/Main/VrFont_Internal.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrInputString.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/Database.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/presentation/TextCodes.h"
#include "engine/base/EngineGlobals.h"

namespace {

// A system database whose type 12 holds the field colours (entry 10 the
// text: red), and a field at system values 40 and 41.
class KeyInputFieldTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ViRer::InitializeKeyInputBuffer();
    SystemDatabase = Database(DATABASE_SYSTEM);
    SystemDatabase.Types.resize(13);
    DatabaseTypeData& colours = SystemDatabase.Types[12];
    colours.FieldCodes = {1000, 1001, 1002};
    colours.Entries.resize(13, MakeEmptyDatabaseEntry(colours));
    colours.Entries[10].Numbers = {255, -5, -5};  // negative components count as 0
    colours.Entries[11].Numbers = {0, 255, 0};
    colours.Entries[12].Numbers = {0, 0, 255};
    // The scale doubles the position (10, 20) in values 40 and 41 to (20, 40), where the tests
    // look for text.
    DisplayScale = 2;
    ScreenState.SystemValues.Values[40] = 10;
    ScreenState.SystemValues.Values[41] = 20;
    ScreenState.SystemValues.Values[42] = 0;
    ViRer::SetDefaultFontSize(16);
    handle = ViRer::CreateKeyInputHandle(20, 1);
    ViRer::SetKeyInputHandleText("MMMM", handle);
  }
  void TearDown() override {
    ViRer::DeleteKeyInputHandle(handle);
    ViRer::TerminateKeyInputBuffer();
    DisplayScale = 1;
    GraphicsDeviceTest::TearDown();
  }

  // How many pixels of the area are the text colour (red).
  static int RedPixels(int x0, int y0, int x1, int y1) {
    // Samples every second pixel in both directions, so the area 20..90 by 40..60 gives 35 * 10 =
    // 350 samples at most. A read that does not return three components counts as not red.
    int red = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2) {
        const std::vector<int> p = ReadScreenPixel(x, y);
        red += p.size() == 3 && p[0] > 200 && p[1] < 60 && p[2] < 60;
      }
    return red;
  }
  void DrawFrame(EventInterpreter& interp) {
    // Wipes the tested area first, so that red left by an earlier frame cannot be counted in the
    // next one.
    ViRer::DrawFilledBox(0, 0, 200, 100, ViRer::MakeScreenColor(0, 0, 0));
    DrawKeyInputField(interp);
  }

  int handle = 0;
};

TEST_F(KeyInputFieldTest, TheInnermostEntryIsDrawnAtTheScaledPosition) {
  EventInterpreter outer;
  outer.children.emplace_back();
  outer.children.front().textInputHandle = handle;
  DrawFrame(outer);
  // Drawn at (20, 40): nothing left of or above it, text within.
  EXPECT_GT(RedPixels(20, 40, 90, 60), 4);
  // The empty areas stop two pixels short of the field's edges at x = 20 and y = 40.
  EXPECT_EQ(RedPixels(0, 0, 18, 100), 0);
  EXPECT_EQ(RedPixels(0, 0, 200, 38), 0);

  // An entry of an interpreter whose child runs is not drawn.
  EventInterpreter parent;
  parent.textInputHandle = handle;
  parent.children.emplace_back();
  DrawFrame(parent);
  EXPECT_EQ(RedPixels(20, 40, 90, 60), 0);
}

TEST_F(KeyInputFieldTest, FieldTypesAndAnInvalidHandle) {
  EventInterpreter interp;
  interp.textInputHandle = handle;
  ScreenState.SystemValues.Values[42] = 2;
  DrawFrame(interp);
  // Starts at -1 so that the 1 expected below must come from the query.
  int type = -1;
  ViRer::GetFontStateToHandle(nullptr, nullptr, nullptr, ViRer::EnsureDefaultFontHandle(), &type, nullptr, nullptr,
                              nullptr);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(ViRer::DrawKeyInputHandle(0, 0, handle + 12345, 1), -1);
}

TEST_F(KeyInputFieldTest, TheInterpreterReadsTheEntryFromTheLibrary) {
  EXPECT_EQ(ViRer::CheckKeyInputState(handle), ViRer::KEYINPUT_EDITING);
  char text[8] = {};
  ASSERT_GE(ViRer::GetKeyInputText(text, handle, sizeof(text)), 0);
  EXPECT_EQ(std::string(text), "MMMM");
}

}  // namespace

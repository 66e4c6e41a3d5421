/*
 * Checks how control codes in message text are expanded: value codes turn into variable, string
 * and database contents, and layout codes into internal byte sequences. The fixture rebuilds the
 * global user database and variable store before each test, so a test may overwrite them freely.
 * Mistakes in the text do not stop the expansion; tests read them back from LastRuntimeError,
 * which has to be cleared between checks that count reports.
 */
#include <gtest/gtest.h>

#include "tests/fixtures/ReportCapture.h"

#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/presentation/TextCodes.h"
#include "engine/base/EngineGlobals.h"

namespace {

// Takes ints because bytes such as 220 and 255 would be narrowing errors in a braced list of a
// signed char type.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text += static_cast<char>(b);
  return text;
}

// A user database whose type 2 is "Items" with entry 3 "Sword", a number
// field 4 and a text field 5, and a variable store of 100 variables.
class TextExpansion : public ::testing::Test {
 protected:
  void SetUp() override {
    ReportInterpreterError = &RecordReport;
    ClearDataReports();
    // LayoutCodesBecomeInternalCodes leaves TestPlay at 1, and that changes which values are
    // reported, so each test starts from 0 again.
    TestPlay = 0;
    ScreenWidth = 640;
    UserDatabase = Database(DATABASE_USER);
    UserDatabase.Types.resize(3);
    UserDatabase.Defs.resize(3);
    UserDatabase.Defs[2].TypeName = "Items";
    UserDatabase.Defs[2].EntryNames = {"a", "b", "c", "Sword"};
    DatabaseTypeData& items = UserDatabase.Types[2];
    // Field numbers index this list, while the cells are stored by kind: field 4 is Numbers[4],
    // but field 5, the first text field, is Texts[0]. The list is filled before
    // MakeEmptyDatabaseEntry receives the type.
    items.FieldCodes = {1000, 1001, 1002, 1003, 1004, 2000};
    items.Entries.resize(4, MakeEmptyDatabaseEntry(items));
    items.Entries[3].Numbers[4] = 77;
    items.Entries[3].Texts[0] = "\\v[2]";
    VariableStoreInit(Variables);
    Variables.Sets[0].assign(100, 0);
    Variables.Sets[3].assign(100, 0);
  }
  void TearDown() override { VariableStoreDestroy(Variables); }

  static void SetNumber(int32_t n, int32_t value) { SetVariableById(Variables, 2000000 + n, value); }
  static std::string Expand(const std::string& text, bool valuesOnly = false) {
    return ExpandTextControlCodes(text, 4, -1, 1, valuesOnly);
  }
};

TEST_F(TextExpansion, ReplacesValueCodesInnerFirst) {
  SetNumber(3, 12);
  SetNumber(12, 7);
  SetNumber(2, -5);
  // The ID is 2000000 + 3 * 100000 + 1, number 1 of variable set 3, which the text below reads as
  // \v3[1].
  SetVariableById(Variables, 2300001, 31);
  SetStringVariableById(Variables, 3000001, nullptr, "\\v[2]");
  // The inner code gives 12, which makes the outer one \v[12], and that holds 7.
  EXPECT_EQ(Expand("\\v[\\v[3]]"), "7");
  EXPECT_EQ(Expand("a\\v[2]b\\v3[1]"), "a-5b31");
  // A string's own codes wait for a second pass, which only a database
  // cell or entry name asks for.
  EXPECT_EQ(Expand("\\s[1]"), "\\v[2]");
  // The entry name asks for the second pass, and that pass covers the whole text, so the \v[2]
  // that came out of \s[1] is now replaced as well.
  EXPECT_EQ(Expand("\\s[1]\\udb[2:3]"), "-5Sword");
  EXPECT_EQ(LastRuntimeError.Count, 0);
}

TEST_F(TextExpansion, DatabaseCodesByTheirParts) {
  EXPECT_EQ(Expand("\\udb[2]"), "Items");
  EXPECT_EQ(Expand("\\udb[2] is: here"), "Items is: here");
  EXPECT_EQ(Expand("\\udb[2:3]"), "Sword");
  EXPECT_EQ(Expand("\\udb[2:3:4]"), "77");
  SetNumber(2, 9);
  EXPECT_EQ(Expand("\\udb[2:3:5]"), "9");  // the cell's text, expanded by the second pass
  EXPECT_EQ(Expand("\\udb[2"), "\\udb[2");
  EXPECT_EQ(LastRuntimeError.Text1, CatalogueText(u"エラー：\\?dbの「]」が見つかりません"));
  // A cell ID beyond 32 bits is an error, not a wrapped ID.
  ClearDataReports();
  EXPECT_EQ(Expand("\\udb[3000:0:0]"), ERROR_TEXT);
  EXPECT_EQ(LastRuntimeError.Count, 1);
}

TEST_F(TextExpansion, SelfVariablesOfTheRunningEvents) {
  // In a common event the map event is -1: "\self[5]" reads the ID 999995,
  // a plain number.
  EXPECT_EQ(ExpandTextControlCodes("\\self[5]", -1, 0, 1), "999995");
  // The expected 1 is 9000000 - 8999999, again an ID that reads as a plain number.
  EXPECT_EQ(ExpandTextControlCodes("\\sys[-8999999]", -1, 0, 1), "1");
}

TEST_F(TextExpansion, MissingBracketTakesTheBackslashAndFirstLetter) {
  SetNumber(5, 42);
  // The index 5 is still read and gives 42, but only the two characters "\v" are replaced, so "[5"
  // stays in the text.
  EXPECT_EQ(Expand("\\v[5"), "42[5");
  EXPECT_EQ(LastRuntimeError.Text1, CatalogueText(u"エラー：\\v[の「]」が見つかりません"));
  EXPECT_EQ(Expand("\\c[5"), Bytes({1, 6, 2, 14, 14, 19, 1}) + "[5");
  EXPECT_EQ(LastRuntimeError.Text1, CatalogueText(u"エラー：\\cの「]」が見つかりません"));
}

struct LayoutCase {
  std::string Text;
  std::string Expected;
  int Reports;
};

TEST_F(TextExpansion, LayoutCodesBecomeInternalCodes) {
  // Values are limited before they are encoded as base-64 digits, each with 14 added. \c[12000]
  // becomes 9999 = 2 * 4096 + 28 * 64 + 15, and \m[9999] becomes 10 * 64 = 640, the screen width
  // from SetUp. \sp[0] gives 65535 and \sp[70000] gives 60000. \my[10] is stored as 5010 = 78 * 64
  // + 18, so its high digit may exceed 63. A report does not imply a changed value: \font[7] is
  // reported and still stores 7.
  const LayoutCase cases[] = {
      {"\\c[12000]", Bytes({1, 6, 2, 2 + 14, 28 + 14, 15 + 14, 1}), 1},
      {"\\c[-5]", Bytes({1, 6, 2, 14, 14, 14, 1}), 0},
      {"\\font[7]", Bytes({1, 4, 17, 21, 1}), 1},
      {"\\font[300]", Bytes({1, 4, 17, 255, 1}), 1},
      {"\\font[-20]", Bytes({1, 4, 17, 14, 1}), 1},
      {"\\f[1]", Bytes({1, 5, 3, 14, 16, 1}), 0},
      {"\\m[9999]", Bytes({1, 5, 4, 10 + 14, 0 + 14, 1}), 0},
      {"\\sp[0]", Bytes({1, 6, 12, 15 + 14, 63 + 14, 63 + 14, 1}), 0},
      {"\\sp[70000]", Bytes({1, 6, 12, 14 + 14, 41 + 14, 32 + 14, 1}), 0},
      {"\\-[300]", Bytes({1, 3, 7, 220}), 0},
      {"\\space[-2000]", Bytes({1, 4, 18, 14, 14}), 0},
      {"\\cE[-9]", Bytes({1, 5, 33, 14, 14, 14}), 0},
      {"\\wE[9]", Bytes({1, 5, 35, 14, 19, 1}), 0},
      {"\\mx[-6000]", Bytes({1, 5, 24, 14, 14, 1}), 0},
      {"\\my[10]", Bytes({1, 5, 25, 78 + 14, 18 + 14, 1}), 0},
      {"\\img[a.png]", Bytes({1, 2, 23}) + "a.png]", 0},
      {"\\r[x,y]", Bytes({1, 2, 9}) + "x,y]", 0},
      {"<C>a\r\nb\\\\\\q", Bytes({1, 2, 20}) + "a\nb" + Bytes({1, 2, 1}) + Bytes({1, 2, 1}) + "q", 0},
      {"\\E\\sh-", Bytes({1, 2, 5, 1, 2, 41}), 0},
  };
  for (const LayoutCase& c : cases) {
    ClearDataReports();
    EXPECT_EQ(Expand(c.Text), c.Expected) << c.Text;
    EXPECT_EQ(LastRuntimeError.Count, c.Reports) << c.Text;
  }
  // In test play the bytes stay the same, but the limited value is now reported, with the number
  // as it was typed.
  TestPlay = 1;
  ClearDataReports();
  EXPECT_EQ(Expand("\\-[300]"), Bytes({1, 3, 7, 220}));
  EXPECT_EQ(LastRuntimeError.Text2, "300");
}

TEST_F(TextExpansion, ValuesOnlyKeepsLayoutCodes) {
  SetNumber(1, 8);
  // The escaped backslash is kept as two characters, yet it still hides the v[1] behind it from
  // replacement.
  EXPECT_EQ(Expand("\\c[2]\\v[1]<L>\\\\v[1]", true), "\\c[2]8<L>\\\\v[1]");
}

TEST_F(TextExpansion, MessageModeTakesTheNumberLine) {
  auto message = [](const std::string& text) {
    return ExpandTextControlCodes(text, 4, -1, 1, false, false, nullptr, nullptr, true);
  };
  EXPECT_EQ(message("@3\nHello"), "Hello");
  EXPECT_EQ(GetVariableById(Variables, 9000000), 3);
  // Cleared so that the next check can tell an untouched variable from one that was written with 3
  // again.
  SetVariableById(Variables, 9000000, 0);
  // Without a line break after the number the line is still removed, but the number is not stored.
  EXPECT_EQ(message("@3"), "");
  EXPECT_EQ(GetVariableById(Variables, 9000000), 0);
  EXPECT_EQ(message("@1234567890\nx"), "x");
  EXPECT_EQ(LastRuntimeError.Text1, CatalogueText(u"＠後に数字だけでなく、文字が入っている可能性があります"));
  const std::string before = "<", after = ">";
  EXPECT_EQ(ExpandTextControlCodes("mid", 4, -1, 1, false, true, &before, &after, true), "<mid>");
}

TEST_F(TextExpansion, InstalledForTheInterpreter) {
  SetNumber(1, 8);
  EventInterpreter interp;
  EXPECT_EQ(ExpandTextForEvent(interp, "\\v[1]\\E"), "8" + Bytes({1, 2, 5}));
  EXPECT_EQ(RestoreTextControlCodes(Bytes({1, 2, 5})), "\\E");
  EXPECT_EQ(UpgradeEncodedTextCodes(Bytes({1, 5})), Bytes({1, 2, 5}));
}

}  // namespace

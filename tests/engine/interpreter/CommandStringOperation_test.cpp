/*
 * Runs the string command on an in-memory variable store and checks both what the target receives
 * and what is left in the source. The fixture builds a fresh store for each test, and its Run
 * helper packs target, flags and texts into one command 122 and executes it directly. Further
 * tests cover text entry, which spans several commands through global state, and the string
 * branch, command 112, which writes its result to the interpreter's branch table. Reports go to a
 * recorder, so a test can count them.
 */
#include <gtest/gtest.h>

#include "tests/fixtures/VariableStoreGame.h"

#include "tests/fixtures/ReportCapture.h"

#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/CommandText.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/presentation/TextCodes.h"
#include "engine/base/EngineGlobals.h"
#include "Source/Library/Main/VrInputString.h"

namespace {

constexpr int32_t V = 2000000, S = 3000000;

class StringOperation : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeVariableStoreGame(100);
    ClearDataReports();
    ReportInterpreterError = &RecordReport;
    // This global makes a text entry command wait while it is nonzero, so each test starts with it
    // cleared.
    TextInputOpen = 0;
  }
  void TearDown() override { VariableStoreDestroy(Variables); }

  // Runs one command 122 with target, flags, argument 3 and texts.
  CommandResult Run(int32_t target, int32_t flags, int32_t argument3, std::vector<std::string> texts = {}) {
    command.Arguments = {122, target, flags, argument3};
    command.Texts = std::move(texts);
    interp.currentCommand = &command;
    return CommandStringOperation(interp);
  }
  static std::string Str(int32_t n) { return GetStringVariableById(Variables, S + n); }
  static void SetStr(int32_t n, const std::string& text) { SetStringVariableById(Variables, S + n, nullptr, text); }

  EventInterpreter interp;
  EventCommand command;
};

struct OperationCase {
  int32_t Operation;
  std::string Target, Source, Replacement;
  std::string Stored, Kept;  // the target after, the source variable after
};

TEST_F(StringOperation, OperationsOnAStringVariableSource) {
  // The cut operations must move these six bytes as one character. Splitting them would leave part
  // of a code in each variable.
  const std::string code = "\x01\x05\x16\x0E\x0E\x0F";  // an icon's internal code
  // Some operations also consume their source: 0x200 copies the first line and leaves the source
  // whole, while 0x300 takes that line out, so "ab\r\ncd" keeps only "cd". A replacement is not
  // searched again: X to XX turns "aXbX" into "aXXbXX" and stops. An empty search text changes
  // nothing.
  const OperationCase cases[] = {
      {0x000, "old", "new", "", "new", "new"},
      {0x100, "old", "new", "", "oldnew", "new"},
      {0x200, "", "ab\r\ncd", "", "ab", "ab\r\ncd"},
      {0x300, "", "ab\r\ncd", "", "ab", "cd"},
      {0x300, "", "abcd", "", "abcd", ""},
      {0x400, "", "\xE3\x81\x82z", "", "\xE3\x81\x82", "z"},
      {0x400, "", code + "z", "", code, "z"},
      {0x400, "", "", "", "", ""},
      {0x40100, "", "ab\xE3\x81\x82", "", "\xE3\x81\x82", "ab"},
      {0x40100, "", "a" + code, "", code, "a"},
      {0x800, "abcabc", "b", "", "acac", "b"},
      {0x800, "abc", "", "", "abc", ""},
      {0x900, "aXbX", "X", "XX", "aXXbXX", "X"},
      {0xA00, "key=value", "=", "", "key", "="},
      {0xB00, "key=value", "=", "", "value", "="},
      {0xA00, "key=value", "#", "", "<<NotFound>>", "#"},
  };
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.Operation << " '" << c.Source << "'");
    SetStr(0, c.Target);
    SetStr(1, c.Source);
    // The replacement goes into the second text. The first stays empty because flag 1 takes the
    // source from string variable 1.
    EXPECT_EQ(Run(S, c.Operation | 1, S + 1, {"", c.Replacement}), COMMAND_CONTINUE);
    EXPECT_EQ(Str(0), c.Stored);
    EXPECT_EQ(Str(1), c.Kept);
  }
}

TEST_F(StringOperation, LiteralSourcesExpandAndNumberTargetsParse) {
  SetVariableById(Variables, V + 1, 5);
  Run(S, 0, 0, {"v1=\\v[1]"});
  EXPECT_EQ(Str(0), "v1=5");
  Run(V + 2, 0, 0, {"42"});
  EXPECT_EQ(GetVariableById(Variables, V + 2), 42);
  // The variable still holds 42 from the line before, so reading 0 shows that unparsable text is
  // stored as 0 and not ignored.
  Run(V + 2, 0, 0, {"abc"});
  EXPECT_EQ(GetVariableById(Variables, V + 2), 0);
  // An indirect source: variable 3 names string variable 4.
  SetVariableById(Variables, V + 3, S + 4);
  SetStr(4, "named");
  Run(S, 2, V + 3);
  EXPECT_EQ(Str(0), "named");
  // An indirect target.
  SetVariableById(Variables, V + 5, S + 6);
  Run(V + 5, 0x10, 0, {"there"});
  EXPECT_EQ(Str(6), "there");
}

TEST_F(StringOperation, InvalidUtf8IsReportedAndCutByOneByte) {
  // Neither FF nor FE can occur in UTF-8. A hex escape in a literal takes in every hex digit that
  // follows, so the letter after it has to lie outside a to f, as z does.
  SetStr(1, "\xFF\xFEz");
  Run(S, 0x400 | 1, S + 1);
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_EQ(Str(0), "\xFF");
  EXPECT_EQ(Str(1), "\xFEz");
  SetStr(1, "a\xFF");
  Run(S, 0x40100 | 1, S + 1);
  EXPECT_EQ(Str(0), "\xFF");
  EXPECT_EQ(Str(1), "a");
}

TEST_F(StringOperation, TextEntryOpensOnceAndWaitsWhileOpen) {
  ViRer::InitializeKeyInputBuffer();
  CurrentGameSettings.EditorVersion = 230;
  CurrentGameSettings.TextEncodingMode = 1;
  SetStr(0, "was");
  SetVariableById(Variables, V + 1, 2);
  EXPECT_EQ(Run(S, 3 | 0x100, V + 1), COMMAND_CONTINUE);
  EXPECT_EQ(TextInputOpen, 1);
  EXPECT_EQ(TextInputResult, 1);
  EXPECT_GT(interp.textInputHandle, 0);
  EXPECT_EQ(interp.textInputNoCancel, 1);
  EXPECT_EQ(interp.textInputTarget, S);
  EXPECT_EQ(interp.textInputText, "was");
  // Opening the entry empties the target at once; its old text survives only in textInputText.
  EXPECT_EQ(Str(0), "");
  const int32_t handle = interp.textInputHandle;
  // With an entry already open the command waits and must not create a second handle.
  EXPECT_EQ(Run(S + 1, 3, V + 1), COMMAND_WAIT);
  EXPECT_EQ(interp.textInputHandle, handle);
  ViRer::DeleteKeyInputHandle(handle);
  TextInputOpen = 0;
  ViRer::TerminateKeyInputBuffer();
}

}  // namespace

namespace {

// The string branch (command 112) compares with a right side whose codes are
// now expanded: a literal with a code, a string variable holding one, and an
// empty literal, for the operators 0 to 3.
TEST_F(StringOperation, StringBranchExpandsItsRightSide) {
  struct BranchCase {
    int op;
    int32_t rightVariable;
    std::string text;
    int32_t taken;  // case 1 when the condition holds
  };
  SetVariableById(Variables, V + 1, 5);
  SetStr(0, "v5");
  SetStr(1, "v\\v[1]");
  // The left side is "v5" throughout, and the codes expand to "v5" or "5". Operator 2 finds "5"
  // inside it but counts an empty right side as not found, while operator 3 accepts an empty one.
  const BranchCase cases[] = {
      {0, 0, "v\\v[1]", 1}, {0, S + 1, "", 1}, {0, 0, "", 0},  {1, 0, "v\\v[1]", 0}, {1, 0, "", 1},
      {2, 0, "\\v[1]", 1},  {2, 0, "", 0},     {3, 0, "v", 1}, {3, S + 1, "", 1},    {3, 0, "", 1},
  };
  for (const BranchCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.op << " '" << c.text << "'");
    // The left variable's id fills the low bits, bit 24 marks a variable on the right, and the
    // operator starts at bit 28. S is below 2^24, so the parts do not overlap.
    const int32_t word = S | (c.rightVariable ? 1 << 24 : 0) | (c.op << 28);
    command.Arguments = {112, 1, word, c.rightVariable};
    command.Texts = {c.text};
    command.Indent = 0;
    interp.currentCommand = &command;
    // The sentinel is neither 0 nor 1, so a command that stores no result fails the check.
    interp.branchTable[0] = -7;
    ASSERT_TRUE(CommandBranchByString(interp));
    EXPECT_EQ(interp.branchTable[0], c.taken);
  }
}

}  // namespace

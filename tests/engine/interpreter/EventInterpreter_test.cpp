#include <gtest/gtest.h>

#include "tests/fixtures/ReportCapture.h"

#include <climits>
#include <set>

#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/interpreter/InterpreterReports.h"
#include "Source/Library/Main/VrInputString.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/shell/FrameUpdate.h"
#include "engine/shell/GameScene.h"
#include "engine/base/InputPoll.h"
#include "engine/map/MapStateServices.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/Random.h"

namespace {

// A command: code, operands, indent and texts.
EventCommand Cmd(std::vector<int32_t> arguments, int8_t indent = 0, std::vector<std::string> texts = {}) {
  EventCommand command;
  command.Arguments = std::move(arguments);
  command.Indent = indent;
  command.Texts = std::move(texts);
  return command;
}

constexpr int32_t V = 2000000;  // ordinary variable 0

// v[target] op= a calc b with literal operands unless flagged.
EventCommand Calc(int32_t target, int32_t a, int32_t b, int assign, int calc, int32_t flags = 0, int8_t indent = 0) {
  return Cmd({121, target, a, b, flags | (assign << 8) | (calc << 12)}, indent);
}
EventCommand Add(int32_t target, int32_t amount, int8_t indent = 0) { return Calc(target, amount, 0, 1, 0, 0, indent); }
// One number condition: left op right.
EventCommand If(int32_t left, int op, int32_t right, int8_t indent = 0, int32_t flags = 0) {
  return Cmd({111, 1, left, right, op | flags}, indent);
}
EventCommand Case(int32_t number, int8_t indent) { return Cmd({401, number}, indent); }
EventCommand Else(int8_t indent) { return Cmd({420, 0}, indent); }
EventCommand EndIf(int8_t indent) { return Cmd({499}, indent); }
EventCommand Loop(int8_t indent) { return Cmd({170}, indent); }
EventCommand LoopTimes(int32_t count, int8_t indent) { return Cmd({179, count}, indent); }
EventCommand EndLoop(int8_t indent) { return Cmd({498}, indent); }
EventCommand Break(int8_t indent) { return Cmd({171}, indent); }
EventCommand Continue(int8_t indent) { return Cmd({176}, indent); }
EventCommand Label(const std::string& name, int8_t indent = 0) { return Cmd({212}, indent, {name}); }
EventCommand Jump(const std::string& name, int8_t indent = 0) { return Cmd({213}, indent, {name}); }
EventCommand End() { return Cmd({-1}); }

class InterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SystemDatabase = Database(DATABASE_SYSTEM);
    SystemDatabase.Types.resize(24);
    for (size_t t = 14; t < 24; ++t) SystemDatabase.Types[t].Entries.resize(t == 14 ? 6000 : 1000);
    ChangeableDatabase = Database(DATABASE_CHANGEABLE);
    CommonEvents = MakeDefaultCommonEventList();
    CommonEvents.resize(4);
    for (size_t i = 0; i < CommonEvents.size(); ++i) CommonEvents[i].Number = static_cast<int32_t>(i);
    VariableStoreInit(Variables);
    SystemRuntime.Scene = 1;
    SystemRuntime.ResetPending = 0;
    GameLoadedFlag = 0;
    FrameDivisor = 1;
    TestPlay = 0;
    CurrentMap.MapNumber = 0;
    ClearDataReports();
    ReportInterpreterError = &RecordReport;
  }

  // Puts the program into common event c (ended by -1), compiled or not.
  void Load(int32_t c, std::vector<EventCommand> program, bool compiled) {
    program.push_back(End());
    CommonEvents[c].Commands = std::move(program);
    if (compiled) PrescanCommonEvents(Variables);
  }

  // Runs common event c frame by frame until it ends; the frames it took.
  int RunToEnd(int32_t c, int maxFrames = 100) {
    EventInterpreter interp;
    EventInterpreterStart(interp, -1, c, &CommonEvents[c].Commands);
    for (int frame = 1; frame <= maxFrames; ++frame) {
      FrameStepCounter = 0;
      EventInterpreterRun(interp);
      if (interp.commands == nullptr) return frame;
    }
    return -1;
  }

  int32_t Var(int32_t i) { return Variables.Sets[0][i]; }
};

// ------------------------------------------------------------ control flow

class ControlFlowTest : public InterpreterTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ControlFlowTest, CountedLoopRunsItsBodyTheCountTimes) {
  Load(0, {LoopTimes(3, 0), Add(V + 1, 1, 1), EndLoop(0), LoopTimes(0, 0), Add(V + 2, 1, 1), EndLoop(0)}, GetParam());
  EXPECT_EQ(RunToEnd(0), 1);
  EXPECT_EQ(Var(1), 3);
  EXPECT_EQ(Var(2), 0);
}

TEST_P(ControlFlowTest, EndlessLoopEndsByBreakAndContinueSkipsTheRest) {
  // loop { v1 += 1; if v1 >= 10 break; if v1 & 1 continue; v2 += 1 }
  Load(0,
       {Loop(0), Add(V + 1, 1, 1), If(V + 1, 1, 10, 1), Case(1, 1), Break(2), EndIf(1), If(V + 1, 6, 1, 1), Case(1, 1),
        Continue(2), EndIf(1), Add(V + 2, 1, 1), EndLoop(0), Add(V + 3, 1)},
       GetParam());
  RunToEnd(0);
  EXPECT_EQ(Var(1), 10);
  EXPECT_EQ(Var(2), 4);  // 2, 4, 6, 8
  EXPECT_EQ(Var(3), 1);
}

TEST_P(ControlFlowTest, ContinueOnTheLastPassOfACountedLoopLeavesIt) {
  Load(0, {LoopTimes(2, 0), Add(V + 1, 1, 1), Continue(1), Add(V + 2, 1, 1), EndLoop(0), Add(V + 3, 1), Continue(0)},
       GetParam());
  RunToEnd(0);
  EXPECT_EQ(Var(1), 2);
  EXPECT_EQ(Var(2), 0);
  EXPECT_EQ(Var(3), 1);  // and a continue outside a loop does nothing
}

TEST_P(ControlFlowTest, BranchesTakeTheFirstTrueCaseOrTheElse) {
  const int32_t x = V + 1;
  Variables.Sets[0][1] = 5;
  Load(0,
       {// two conditions that both hold: case 1
        Cmd({111, 2, x, 5, 2, x, 4, 0}), Case(1, 0), Add(V + 2, 1, 1), Case(2, 0), Add(V + 2, 10, 1), EndIf(0),
        // none holds: the else
        If(x, 0, 100), Case(1, 0), Add(V + 3, 1, 1), Else(0), Add(V + 3, 10, 1), EndIf(0),
        // none holds and no else
        If(x, 4, 0), Case(1, 0), Add(V + 4, 1, 1), EndIf(0), Add(V + 4, 100),
        // a constant right operand of 5000000 compares with itself, operator 6 with 0 always holds
        If(x, 4, 5000000, 0, 0x10), Case(1, 0), Add(V + 5, 1, 1), EndIf(0), If(x, 6, 0), Case(1, 0), Add(V + 5, 10, 1),
        EndIf(0),
        // five conditions: never compiled
        Cmd({111, 5, x, 9, 2, x, 9, 2, x, 9, 2, x, 9, 2, x, 5, 2}), Case(1, 0), Case(2, 0), Case(3, 0), Case(4, 0),
        Case(5, 0), Add(V + 6, 1, 1), EndIf(0)},
       GetParam());
  RunToEnd(0);
  EXPECT_EQ(Var(2), 1);
  EXPECT_EQ(Var(3), 10);
  EXPECT_EQ(Var(4), 100);
  EXPECT_EQ(Var(5), 11);
  EXPECT_EQ(Var(6), 1);
}

TEST_F(InterpreterTest, StringBranchOperatorsAndRightSides) {
  constexpr int32_t S = 3000000;
  struct StringCase {
    int op;
    int32_t rightVariable;  // 0: the command's text is the right side
    const char* text;
    bool holds;
  };
  const StringCase cases[] = {
      {0, S + 1, "", true},   {0, 0, "hello", true},  {0, 0, "hell", false},   {0, 0, "", false},
      {1, 0, "x", true},      {1, 0, "hello", false}, {1, 0, "", true},        {1, S + 3, "", true},
      {2, S + 2, "", true},   {2, 0, "xyz", false},   {2, 0, "llo", true},     {2, 0, "", false},
      {3, 0, "he", true},     {3, S + 2, "", false},  {3, 0, "hello!", false}, {3, 0, "", true},
      {4, 0, "hello", false}, {15, S + 1, "", false},
  };
  SetStringVariableById(Variables, S, nullptr, "hello");
  SetStringVariableById(Variables, S + 1, nullptr, "hello");
  SetStringVariableById(Variables, S + 2, nullptr, "ell");
  for (const StringCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.op << " " << c.rightVariable << " '" << c.text << "'");
    Variables.Sets[0][1] = 0;
    const int32_t word = S | (c.rightVariable ? 1 << 24 : 0) | (c.op << 28);
    Load(0, {Cmd({112, 1, word, c.rightVariable}, 0, {c.text}), Case(1, 0), Add(V + 1, 1, 1), EndIf(0)}, false);
    RunToEnd(0);
    EXPECT_EQ(Var(1), c.holds ? 1 : 0);
  }
}

TEST_P(ControlFlowTest, LabelsIntoAndOutOfLoops) {
  Load(0,
       {// backwards inside the same loop body: v1 counts 3 passes of 2 steps each
        LoopTimes(3, 0), Label("in", 1), Add(V + 1, 1, 1), If(V + 1, 6, 1, 1), Case(1, 1), Jump("in", 2), EndIf(1),
        EndLoop(0),
        // forwards into a counted loop: the rest of the body runs once
        Jump("body"), LoopTimes(5, 0), Add(V + 2, 100, 1), Label("body", 1), Add(V + 2, 1, 1), EndLoop(0),
        // forwards out of an endless loop
        Loop(0), Add(V + 3, 1, 1), Jump("out", 1), EndLoop(0), Label("out"),
        // backwards from inside a loop to before its start: the loop starts afresh, twice
        Label("again"), Loop(0), Add(V + 4, 1, 1), If(V + 4, 4, 2, 1), Case(1, 1), Jump("again", 2), EndIf(1), Break(1),
        EndLoop(0), Jump("missing")},
       GetParam());
  RunToEnd(0);
  EXPECT_EQ(Var(1), 6);
  EXPECT_EQ(Var(2), 1);
  EXPECT_EQ(Var(3), 1);
  EXPECT_EQ(Var(4), 2);
}

TEST_P(ControlFlowTest, TheLabelBeforeTheJumpWins) {
  // v1 counts the passes through the first label: the jump goes back to it
  // twice (not forward to the later label of the same name)
  Load(0, {Label("x"), Add(V + 1, 1), If(V + 1, 4, 3), Case(1, 0), Jump("x", 1), EndIf(0), Label("x"), Add(V + 2, 1)},
       GetParam());
  RunToEnd(0);
  EXPECT_EQ(Var(1), 3);
  EXPECT_EQ(Var(2), 1);
}

TEST_P(ControlFlowTest, WaitsCountInSixtiethsByTheFrameDivisor) {
  FrameDivisor = 2;
  Load(0, {Add(V + 1, 1), Cmd({180, 3}), Add(V + 1, 1)}, GetParam());
  // frame 1 runs to the wait and lowers it to 1, frame 2 to -1, frame 3 goes on
  EXPECT_EQ(RunToEnd(0), 3);
  FrameDivisor = 1;
  Load(1, {Cmd({180, 1})}, GetParam());
  EXPECT_EQ(RunToEnd(1), 2);
}

TEST_P(ControlFlowTest, EndlessLoopIsReportedAtTheStepLimit) {
  Load(0, {Loop(0), Add(V + 1, 1, 1), EndLoop(0)}, GetParam());
  EventInterpreter interp;
  EventInterpreterStart(interp, -1, 0, &CommonEvents[0].Commands);
  FrameStepCounter = 0;
  EventInterpreterRun(interp);
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_EQ(interp.waitTime, 2);  // 3, lowered once in the same pass
  EXPECT_GT(Var(1), 2000000);
  EXPECT_LT(Var(1), 5000000);
}

TEST_P(ControlFlowTest, SelfCallingCommonEventStopsAtDepth501) {
  // common event 1: v1 += 1; call itself
  Load(1, {Add(V + 1, 1), Cmd({210, 500001, 0})}, false);
  Load(0, {Cmd({210, 500001, 0}), Add(V + 2, 1)}, GetParam());
  if (GetParam()) PrescanCommonEvents(Variables);
  RunToEnd(0);
  EXPECT_EQ(Var(1), 501);  // depths 1 to 501 run; the call at depth 501 is refused
  EXPECT_EQ(Var(2), 1);
  EXPECT_EQ(LastRuntimeError.Count, 1);
}

INSTANTIATE_TEST_SUITE_P(UserAndCompiled, ControlFlowTest, ::testing::Bool());

TEST_F(InterpreterTest, DamagedListsEndTheEventWithAReport) {
  Load(0, {Cmd({499}, -3), Add(V + 1, 1)}, false);
  RunToEnd(0);
  EXPECT_EQ(Var(1), 0);
  EXPECT_EQ(LastRuntimeError.Count, 1);
  // a loop end whose start is missing, and a list without its end command
  ClearDataReports();
  CommonEvents[1].Commands = {Cmd({498}, 5)};
  EventInterpreter interp;
  EventInterpreterStart(interp, -1, 1, &CommonEvents[1].Commands);
  interp.loopIndents = {5};
  interp.loopCounters = {3};
  EventInterpreterRun(interp);
  EXPECT_EQ(interp.commands, nullptr);
  EXPECT_GE(LastRuntimeError.Count, 1);
}

// ------------------------------------------------------------ calls

TEST_F(InterpreterTest, CallsPassArgumentsAndReturnAValue) {
  // common event 2: slot 2 := slot 0 + slot 1; string slot 5 stays as passed
  CommonEvents[2].ReturnValueSlot = 2;
  CommonEvents[2].Name = "sum";
  CommonEventNameMap = {{"sum", 2}};
  Load(2, {Calc(1600002, 1600000, 1600001, 0, 0)}, false);
  const int32_t word = 2 | (2 << 4) | (1 << 12) | (1 << 24);  // 2 numbers, 2 strings (0 literal), return
  SetStringVariableById(Variables, 3000001, nullptr, "from var");
  Load(0,
       {Cmd({210, 500002, word, 40, V + 9, 0, 3000001, V + 3}, 0, {"", "literal"}), Add(V + 4, 1),
        Cmd({300, 0, word, 1, 2, 0, 3000001, 1600011}, 0, {"sum", "x"})},
       true);
  Variables.Sets[0][9] = 2;
  RunToEnd(0);
  EXPECT_EQ(Var(3), 42);
  EXPECT_EQ(Var(4), 1);
  EXPECT_EQ(GetStringVariableById(Variables, 15000205), "x");
  EXPECT_EQ(GetStringVariableById(Variables, 15000206), "from var");
  EXPECT_EQ(GetVariableById(Variables, 15000011), 3);  // the caller's own slot 11
  EXPECT_EQ(CurrentInterpreter, nullptr);              // the ended interpreters are no longer named by reports
}

TEST_F(InterpreterTest, RelativeCallsAreLimitedToTheCommonEvents) {
  Load(1, {Add(V + 1, 1)}, false);
  Load(3, {Add(V + 3, 1), Cmd({210, 600098, 0})}, false);  // two below itself: common event 1
  Load(0, {Cmd({210, 600103, 0}), Cmd({210, 600999, 0}), Cmd({210, 500009, 0})}, false);
  RunToEnd(0);
  EXPECT_EQ(Var(3), 2);  // 600999 is limited to the last common event
  EXPECT_EQ(Var(1), 2);
  EXPECT_EQ(LastRuntimeError.Count, 0);  // a missing one is reported in test play only
}

// ------------------------------------------------------------ calculation

struct CalcCase {
  int assign, calc;
  int32_t v, a, b, expected;
};

// Values the rules give, worked out by hand.
TEST_F(InterpreterTest, CalculationsFollowTheirRules) {
  const CalcCase cases[] = {
      {0, 0, 0, 999999, 999999, 1999998},
      {0, 0, 0, -999999, -999999, -1999998},
      {1, 0, 1999999999, 999999, 2, 2000000000},
      {2, 0, -2000000000, 5, 0, -2000000000},
      {0, 3, 0, 9, 0, 9},
      {0, 4, 0, 9, 0, 0},
      {0, 4, 0, -7, 3, -1},
      {4, 0, INT_MIN, -1, 0, 2000000000},
      {8, 0, 0, INT_MIN, 0, 2000000000},
      {10, 0, 0, 300, 0, 499},
      {11, 0, 0, 900, 0, 0},
      {9, 0, 0, 1, 0, 0},
      {9, 0, 0, 0, 1, 900},
      {9, 0, 0, -1, 0, 1800},
      {9, 0, 0, 0, -1, 2700},
      {9, 0, 0, -3, -1, 1985},
      {5, 0, 7, 0, 0, 0},
      {4, 0, 7, 0, 0, 7},
      {6, 0, 3, 8, 0, 8},
      {7, 0, 3, 8, 0, 3},
      {3, 2, 1000, 100000, 100000, 2000000000},
      {0, 5, 0, 12, 10, 8},
  };
  std::vector<EventCommand> program;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const CalcCase& c = cases[i];
    Variables.Sets[0][i] = c.v;
    program.push_back(Calc(V + static_cast<int32_t>(i), c.a, c.b, c.assign, c.calc, 0xC));  // both constants
  }
  Load(0, program, false);
  RunToEnd(0);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Var(static_cast<int32_t>(i)), cases[i].expected) << i;
}

TEST_F(InterpreterTest, RealNumberMode) {
  Variables.Sets[0][1] = 1;
  Load(0, {Calc(V, 7, 2, 0, 3, 0x2), Calc(V + 1, 7, 2, 1, 3, 0x2), Calc(V + 2, 1000000, 999999, 0, 0, 0x3)}, false);
  RunToEnd(0);
  EXPECT_EQ(Var(0), 3);
  EXPECT_EQ(Var(1), 4);
  EXPECT_EQ(Var(2), 999999);  // clamped by flag bit 0 (operands read as variables 0)
}

TEST_F(InterpreterTest, RangesSkipStringTargetsAndStringTargetsTakeText) {
  SetStringVariableById(Variables, 3000000, nullptr, "x");
  SetStringVariableById(Variables, 3000001, nullptr, "abc");
  Load(0,
       {Cmd({121, 1600003, 5, 0, 0x10000 | (0 << 8), 3}),  // slots 3 to 6 of this common event: 5 and 6 are texts
        Cmd({121, 3000000, 0, 3000001, 1 << 8}), Cmd({121, 3000002, 5, 0, 0})},
       false);
  RunToEnd(0);
  EXPECT_EQ(GetVariableById(Variables, 15000003), 5);
  EXPECT_EQ(GetVariableById(Variables, 15000004), 5);
  EXPECT_EQ(GetStringVariableById(Variables, 15000005), "");
  EXPECT_EQ(GetStringVariableById(Variables, 3000000), "xabc");
  EXPECT_EQ(GetStringVariableById(Variables, 3000002), "");
  EXPECT_EQ(LastRuntimeError.Count, 1);  // the number into the string
}

// Indirect flags and their errors, the changeable-database form for a
// number and a text field, and the string form's calculation code.
TEST_F(InterpreterTest, VariableOperationTargetsAndIndirection) {
  constexpr int32_t S = 3000000;  // string variable 0
  constexpr int32_t Db = 1100000000;
  struct Case {
    std::vector<int32_t> arguments;
    const char16_t* error;  // the catalogue key of the report, filled with `errorValue`, or none
    int32_t errorValue;
    int32_t readId;  // what the case checks afterwards
    int32_t number;
    const char* text;  // checked as a string when given
  };
  const Case cases[] = {
      {{121, V + 1, 3, 0, 0x10 | 0xC},
       u"変数操作エラーD：999999以下の場所に格納しようとしました > %d",
       5,
       V + 1,
       5,
       nullptr},
      {{121, V + 3, 3, 0, 0x10 | 0xC}, nullptr, 0, V + 4, 3, nullptr},  // v3 names v4
      {{121, V + 2, 7, 0, 0x20},
       u"変数操作エラー：右辺１に999999以下の場所を読み込もうとしました > %d",
       7,
       V + 2,
       0,
       nullptr},
      {{121, V + 2, V + 3, 0, 0x20}, nullptr, 0, V + 2, 11, nullptr},  // v3 names v4, which holds 11
      {{121, V + 2, 0, 9, 0x40 | 0x4},
       u"変数操作エラー：右辺２に999999以下の場所を読み込もうとしました > %d",
       9,
       V + 2,
       0,
       nullptr},
      {{121, Db, 5, 0, 0x4, V + 10, V + 11, V + 12}, nullptr, 0, Db + 2000100, 5, nullptr},
      {{121, Db, 0, S + 1, 0, V + 10, V + 11, V + 13}, nullptr, 0, Db + 2000101, 0, "abc"},
      {{121, Db, 0, S + 1, 1 << 8, V + 10, V + 11, V + 13}, nullptr, 0, Db + 2000101, 0, "oldabc"},
      {{121, S, 0, S + 1, 1 << 12}, nullptr, 0, S, 0, ""},                // set with code 1: empty
      {{121, S, 0, S + 1, (1 << 8) | (1 << 12)}, nullptr, 0, S, 0, "x"},  // add with code 1: unchanged
      {{121, S, 0, S + 1, 0}, nullptr, 0, S, 0, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    ChangeableDatabase = Database(DATABASE_CHANGEABLE);
    ChangeableDatabase.Types.resize(3);
    ChangeableDatabase.Types[2].FieldCodes = {1000, 2000};
    ChangeableDatabase.Types[2].Entries.resize(2, MakeEmptyDatabaseEntry(ChangeableDatabase.Types[2]));
    ChangeableDatabase.Types[2].Entries[1].Texts[0] = "old";
    VariableStoreInit(Variables);
    Variables.Sets[0][1] = 5;
    Variables.Sets[0][3] = V + 4;
    Variables.Sets[0][4] = 11;
    Variables.Sets[0][10] = 2;  // type
    Variables.Sets[0][11] = 1;  // entry
    Variables.Sets[0][12] = 0;  // the number field
    Variables.Sets[0][13] = 1;  // the text field
    SetStringVariableById(Variables, S, nullptr, "x");
    SetStringVariableById(Variables, S + 1, nullptr, "abc");
    ClearDataReports();
    Load(0, {Cmd(c.arguments)}, false);
    RunToEnd(0);
    if (c.error) {
      ASSERT_EQ(LastRuntimeError.Count, 1);
      EXPECT_EQ(LastRuntimeError.Text1, CatalogueFormat(c.error, c.errorValue));
    } else {
      EXPECT_EQ(LastRuntimeError.Count, 0) << LastRuntimeError.Text1 << LastRuntimeError.Text2;
    }
    if (c.text)
      EXPECT_EQ(GetStringVariableById(Variables, c.readId), c.text);
    else
      EXPECT_EQ(GetVariableById(Variables, c.readId), c.number);
  }
}

TEST_F(InterpreterTest, RandomBetweenTenAndFiveDrawsFromFiveToTen) {
  RandomNext(2, 1);
  Load(0, {Cmd({121, V + 20, 10, 5, 0xC | (6 << 12) | 0x10000, 399})}, false);
  RunToEnd(0);
  std::set<int32_t> seen;
  for (int32_t i = 20; i < 420; ++i) seen.insert(Var(i));
  EXPECT_EQ(seen, (std::set<int32_t>{5, 6, 7, 8, 9, 10}));
}

// The same calculations through the user form and the compiled form give
// the same store.
TEST_F(InterpreterTest, CompiledAndUserFormsAgree) {
  const int32_t values[] = {0,       1,       -1,         7,           -7,    3,    999999, -999999,
                            INT_MIN, INT_MAX, 2000000000, -2000000000, 46341, 1800, -1800,  65536};
  const int count = static_cast<int>(std::size(values));
  constexpr int32_t kValues = 5500, kLast = 5499;
  for (int i = 0; i < count; ++i) Variables.Sets[0][kValues + i] = values[i];
  std::vector<EventCommand> program;
  int32_t target = 0;
  for (int assign = 0; assign < 13; ++assign)
    for (int calc = 0; calc < 8; ++calc)
      for (int ia = 0; ia < count; ia += 3)
        for (int ib = 1; ib < count; ib += 2) {
          Variables.Sets[0][target] = values[(ia + ib) % count];
          const int32_t b = ib % 5 == 0 ? 0 : V + kValues + ib;  // some with a literal 0
          program.push_back(Calc(V + target++, V + kValues + ia, b, assign, calc));
        }
  ASSERT_LT(target, kLast);
  program.push_back(Calc(V + kLast, 600, -3, 9, 0));  // literal operands
  const std::vector<int32_t> start = Variables.Sets[0];

  Load(0, program, false);
  RandomNext(2, 777);
  RunToEnd(0);
  const std::vector<int32_t> user = Variables.Sets[0];

  Variables.Sets[0] = start;
  Load(0, program, true);
  int compiled = 0;
  for (const EventCommand& command : CommonEvents[0].Commands) compiled += !command.JumpInfo.empty();
  ASSERT_EQ(compiled, target + 1);
  RandomNext(2, 777);
  RunToEnd(0);
  for (int i = 0; i <= kLast; ++i) ASSERT_EQ(Variables.Sets[0][i], user[i]) << "target " << i;
}

TEST_F(InterpreterTest, CopiedCompiledListsUseTheirOwnLiterals) {
  Load(0, {Calc(V, 5, 0, 0, 0)}, true);
  ASSERT_FALSE(CommonEvents[0].Commands[0].JumpInfo.empty());
  std::vector<EventCommand> copy;
  CopyCommandList(copy, CommonEvents[0].Commands);
  CommonEvents[0].Commands[0].Arguments[2] = 9;  // the original changes: the copy keeps 5
  EventInterpreter interp;
  EventInterpreterStart(interp, -1, 0, &copy);
  FrameStepCounter = 0;
  EventInterpreterRun(interp);
  EXPECT_EQ(Var(0), 5);
}

TEST_F(InterpreterTest, PrescanCompilesCommentRunsAndLoops) {
  Load(0,
       {Cmd({103}), Cmd({103}), Cmd({103}), Cmd({103}, 0), Cmd({0}), Cmd({103}), Cmd({0}), LoopTimes(0, 0), EndLoop(0)},
       true);
  const std::vector<EventCommand>& list = CommonEvents[0].Commands;
  EXPECT_EQ(list[0].Code(), CODE_COMMENT_RUN);
  EXPECT_EQ(list[0].JumpInfo, std::vector<int32_t>{3});
  EXPECT_EQ(list[5].Code(), 103);
  EXPECT_EQ(list[7].Code(), CODE_LOOP_ZERO);
  EXPECT_EQ(list[8].Code(), CODE_COUNTED_LOOP_END);
  // and again: a second prescan gives the same list
  const std::vector<EventCommand> once = list;
  PrescanCommonEvents(Variables);
  EXPECT_EQ(CommonEvents[0].Commands[0].JumpInfo, once[0].JumpInfo);
}

TEST_F(InterpreterTest, ValueWatchInTestPlayLeavesEverythingUncompiled) {
  TestPlay = 1;
  Load(1, {Calc(V, 5, 0, 0, 0)}, false);
  Load(0, {Cmd({106}, 0, {"ValWatch:2000000"})}, true);
  EXPECT_TRUE(CommonEvents[1].Commands[0].JumpInfo.empty());
  TestPlay = 0;
}

TEST_F(InterpreterTest, ChildrenKeepTheirCallerAcrossCopies) {
  EventInterpreter parent;
  EventInterpreter& child = parent.children.emplace_back();
  child.caller = &parent;
  child.children.emplace_back().caller = &child;
  EventInterpreter copy;
  EventInterpreterAssign(copy, parent);
  EXPECT_EQ(copy.children[0].caller, &copy);
  EXPECT_EQ(copy.children[0].children[0].caller, &copy.children[0]);
  // moving the second child up keeps its node: its address does not change
  parent.children.emplace_back();
  EventInterpreter* second = &parent.children[1];
  parent.children.pop_front();
  EXPECT_EQ(&parent.children[0], second);
}

// ------------------------------------------------------------ own forms

TEST_F(InterpreterTest, RelativeIdsNameTheRunningEvent) {
  EventInterpreter common;  // common event 2, no map event
  common.commonEvent = 2;
  common.ownerMap = 4;
  EventInterpreterSetValue(common, 1600011, 5);
  EXPECT_EQ(GetVariableById(Variables, 15000211), 5);
  EXPECT_EQ(EventInterpreterGetValue(common, 1600011), 5);
  EXPECT_EQ(EventInterpreterGetValue(common, 1100003), 1000000 - 10 + 3);  // below 1000000: itself
  EventInterpreterSetValue(common, 1100003, 1);                            // no map event: refused
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EventInterpreterSetString(common, 1600005, "own");
  EXPECT_EQ(GetStringVariableById(Variables, 15000205), "own");

  EventInterpreter mapEvent;  // map event 12 on map 4
  mapEvent.mapEvent = 12;
  mapEvent.ownerMap = 4;
  EventInterpreterSetValue(mapEvent, 1100003, 9);
  ASSERT_GT(Variables.MapSelf.size(), 4u);
  EXPECT_EQ(Variables.MapSelf[4][12][3], 9);  // on the owner's map, not the current one
  EXPECT_EQ(EventInterpreterGetValue(mapEvent, 1100003), 9);
  EXPECT_EQ(EventInterpreterGetValue(mapEvent, 1600007), 0);  // no common event: 14999907 reads 0
  EXPECT_EQ(EventInterpreterGetValue(mapEvent, 999999), 999999);
  EXPECT_EQ(EventInterpreterGetValue(mapEvent, -5), -5);
  EXPECT_EQ(EventInterpreterGetCharacter(mapEvent, -3), &Player.party[0]);  // party members 1 to 5
  EXPECT_EQ(EventInterpreterGetCharacter(mapEvent, -7), &Player.party[4]);
  EXPECT_EQ(EventInterpreterGetCharacter(mapEvent, -8), nullptr);
  EXPECT_EQ(EventInterpreterGetCharacter(mapEvent, -2), &Player);
}

TEST_F(InterpreterTest, WatchedWritesAreLoggedWhileTheDebugWindowIsShown) {
  ValueWatchList = {2000001};
  DebugText.clear();
  EventInterpreter interp;
  EventInterpreterSetValue(interp, V + 1, 3);
  EXPECT_TRUE(DebugText.empty());  // the window is closed
  DebugWindowShown = 1;
  CurrentEventLocation = {-1, 2, 7};
  EventInterpreterSetValue(interp, V + 1, 4);
  EventInterpreterSetValue(interp, V + 2, 4);
  DebugWindowShown = 0;
  ValueWatchList.clear();
  EXPECT_NE(DebugText.find("2000001"), std::string::npos);
  EXPECT_EQ(DebugText.find("2000002"), std::string::npos);
  EXPECT_EQ(DebugText.substr(DebugText.size() - 2), "\r\n");
}

// ------------------------------------------------------------ main interpreter

TEST_F(InterpreterTest, MainInterpreterStartsReservedThenAutoStartEvents) {
  CommonEvents[1].StartCondition = 0x21;  // auto-start while v9 == 0
  CommonEvents[1].ConditionVariableId = V + 9;
  Load(1, {Add(V + 1, 1), Cmd({121, V + 9, 1, 0, 0})}, true);
  Load(2, {Add(V + 2, 1), Cmd({211, 600001})}, true);  // reserves common event 3
  Load(3, {Add(V + 3, 1)}, true);
  EventInterpreterSetup(MainInterpreter, 1);
  ASSERT_EQ(MainInterpreter.autoCommons.size(), 1u);
  ReservedCommonEvent = 2;
  for (int frame = 0; frame < 5; ++frame) {
    FrameStepCounter = 0;
    EventInterpreterRun(MainInterpreter);
  }
  EXPECT_EQ(Var(2), 1);
  EXPECT_EQ(Var(3), 1);
  EXPECT_EQ(Var(1), 1);  // its condition no longer holds after the first run
  EXPECT_EQ(ReservedCommonEvent, -1);
}

// ------------------------------------------------------------ map events

// Event 7 of the current map, whose first page calls that page again.
TEST_F(InterpreterTest, SelfCallingMapEventIsRefusedAtTheNestingLimit) {
  const std::vector<EventCommand> selfCallingPage = {Add(V + 1, 1), Cmd({210, -1, 0}), End()};
  CurrentMap.Events.clear();
  Game_Event& event = CurrentMap.Events.emplace_back();
  event.mapEvent.Id = 7;
  event.mapEvent.Pages.resize(1);
  event.mapEvent.Pages[0].Commands = selfCallingPage;
  EventInterpreter interp;
  std::vector<EventCommand> list = selfCallingPage;
  EventInterpreterStart(interp, 7, -1, &list);
  FrameStepCounter = 0;
  EventInterpreterRun(interp);
  CurrentMap.Events.clear();
  EXPECT_EQ(Var(1), 502);  // the top level and 501 nested calls
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_EQ(interp.commands, nullptr);
}

TEST_F(InterpreterTest, EraseFromACommonEventIsReportedOnce) {
  Load(0, {Cmd({173, -1, 0}), Cmd({180, 1}), Cmd({173, -1, 0}), Add(V + 1, 1)}, false);
  EventInterpreter interp;
  EventInterpreterStart(interp, -1, 0, &CommonEvents[0].Commands);
  for (int frame = 0; frame < 4; ++frame) {
    FrameStepCounter = 0;
    EventInterpreterRun(interp);
  }
  EXPECT_EQ(Var(1), 1);                  // the event goes on after the refusals
  EXPECT_EQ(LastRuntimeError.Count, 2);  // one per erase command
}

// ------------------------------------------------------------ frame

TEST_F(InterpreterTest, ParallelCommonEventsAreReArmedEveryFrame) {
  CommonEvents[2].StartCondition = 2 | (1 << 4);  // v9 >= 0
  CommonEvents[2].ConditionVariableId = V + 9;
  Load(2, {Add(V + 2, 1), Cmd({180, 1}), Add(V + 2, 10)}, true);
  CommonEvents[3].StartCondition = 3;
  Load(3, {Add(V + 3, 1)}, true);
  CurrentMap.BuildParallelCommonEvents();
  EventInterpreterSetup(MainInterpreter, 1);
  GameScene scene;
  for (int frame = 0; frame < 4; ++frame) {
    FrameStepCounter = 0;
    RunFrameInterpreters(scene);
  }
  EXPECT_EQ(Var(2), 22);  // frames 1 and 3 start it, 2 and 4 finish it
  EXPECT_EQ(Var(3), 4);
  CurrentMap.Clear();
}

// A while-true event runs only while its variable comparison holds: the
// refresh of the events (the idle main interpreter asks for one each frame)
// starts and stops it.  The list keeps the order of the common events.
TEST_F(InterpreterTest, WhileTrueParallelCommonEventFollowsItsCondition) {
  CommonEvents[2].StartCondition = 2 | (1 << 4);  // v1 >= 1
  CommonEvents[2].ConditionVariableId = V + 1;
  CommonEvents[2].ConditionValue = 1;
  Load(2, {Add(V + 2, 1), Calc(V + 4, 2, 0, 0, 0)}, true);
  CommonEvents[3].StartCondition = 3;
  Load(3, {Add(V + 3, 1), Calc(V + 4, 3, 0, 0, 0)}, true);
  CurrentMap.BuildParallelCommonEvents();
  ASSERT_EQ(CurrentMap.ParallelCommonEvents.size(), 2u);
  EventInterpreterSetup(MainInterpreter, 1);
  GameScene scene;
  auto frame = [&] {
    FrameStepCounter = 0;
    RunFrameInterpreters(scene);
  };
  frame();
  EXPECT_EQ(Var(2), 0);  // the condition does not hold yet
  EXPECT_EQ(Var(3), 1);
  Variables.Sets[0][1] = 1;
  frame();
  frame();
  EXPECT_EQ(Var(2), 2);
  EXPECT_EQ(Var(4), 3);  // event 2 ran before event 3 in each frame
  Variables.Sets[0][1] = 0;
  frame();
  frame();
  EXPECT_EQ(Var(2), 2);
  EXPECT_EQ(Var(3), 5);
  EXPECT_TRUE(CurrentMap.ParallelCommonEvents[0].Running.empty());
  CurrentMap.Clear();
}

// ------------------------------------------------------------ database

TEST_F(InterpreterTest, CompiledDatabaseAccessByZero) {
  ChangeableDatabase.Types.resize(1);
  ChangeableDatabase.Types[0].FieldCodes = {1000};
  ChangeableDatabase.Types[0].Entries.resize(2, MakeEmptyDatabaseEntry(ChangeableDatabase.Types[0]));
  ChangeableDatabase.Types[0].Entries[1].Numbers[0] = 9;
  // cell op= v1 for entry 1: modulo 0 gives 0, as the command does; division by 0 leaves the value
  Load(0, {Cmd({250, 0, 1, 0, 5 << 4, V + 1}), Cmd({250, 0, 1, 0, (4 << 4) | (1 << 12), V + 2})}, true);
  ASSERT_EQ(CommonEvents[0].Commands[0].Code(), CODE_DATABASE_WRITE);
  Variables.Sets[0][2] = 7;
  RunToEnd(0);
  EXPECT_EQ(ChangeableDatabase.Types[0].Entries[1].Numbers[0], 0);
  EXPECT_EQ(Var(2), 7);  // read with divide: v2 / 1 = 7
}

// ------------------------------------------------------------ key input

TEST_F(InterpreterTest, PovReadsByKind) {
  const struct {
    int32_t pov;
    int sub;
    int32_t value;
  } cases[] = {{4500, 1, 0}, {4500, 2, 9}, {9000, 1, 6}, {31500, 2, 7}, {31500, 3, 8}, {13500, 4, 2}, {0, 8, 0}};
  for (const auto& c : cases) {
    InputState.PadPov = c.pov;
    InputState.PovCentred = 0;
    Load(0, {Cmd({123, V + 1, (5 << 8) | c.sub})}, false);
    EventInterpreter interp;
    EventInterpreterStart(interp, -1, 0, &CommonEvents[0].Commands);
    EventInterpreterPollKeyInput(interp);
    EXPECT_EQ(Var(1), c.value) << c.pov << " " << c.sub;
  }
  InputState.PovCentred = 1;
}

TEST_F(InterpreterTest, TouchBeyondThePointsEndsTheWaitWithMinusOne) {
  Load(0, {Cmd({123, V + 1, (6 << 8) | 1, 0})}, false);
  EventInterpreter interp;
  EventInterpreterStart(interp, -1, 0, &CommonEvents[0].Commands);
  interp.pc = 1;
  interp.keyWait = 1;
  EventInterpreterPollKeyInput(interp);
  EXPECT_EQ(Var(1), -1);
  EXPECT_EQ(interp.keyWait, 0);
}

// While a message is shown the choices wait; then the choice window takes
// a copy of the command, which outlives the event's list.
TEST_F(InterpreterTest, ChoicesWaitForTheShownMessageThenTakeACopyOfTheirCommand) {
  SystemRuntime.ChoicesWithMessage = 1;
  SystemRuntime.MessageText = "shown";
  SystemRuntime.ChoiceCommand = EventCommand{};
  Load(0, {Cmd({102, 3, 1})}, false);
  EventInterpreter interp;
  EventInterpreterStart(interp, -1, 0, &CommonEvents[0].Commands);
  FrameStepCounter = 0;
  EventInterpreterRun(interp);
  EXPECT_EQ(interp.pc, 0);  // waits on the command
  EXPECT_EQ(SystemRuntime.ChoicesWithMessage, 1);
  SystemRuntime.MessageText.clear();
  EventInterpreterRun(interp);
  CommonEvents[0].Commands.clear();
  EXPECT_EQ(SystemRuntime.ChoiceCommand.Arguments, (std::vector<int32_t>{102, 3, 1}));
  EXPECT_EQ(SystemRuntime.ChoicesWithMessage, 0);
  SystemRuntime.ChoiceText.clear();
}

// Frames of a wait for a 4-way direction (sub-kind 1) with the first repeat
// after 4 frames and then every 2: the frames whose poll stored a code.
TEST_F(InterpreterTest, DirectionWaitTakesNewPressesAndRepeatsOnly) {
  SetVariableById(Variables, 9000015, 4);
  SetVariableById(Variables, 9000016, 2);
  Load(0, {Cmd({123, V + 1, 1})}, false);
  EventInterpreter interp;
  EventInterpreterStart(interp, -1, 0, &CommonEvents[0].Commands);
  interp.pc = 1;
  // Up is held from before the wait, released at frame 3, pressed at 4.
  const bool up[] = {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1};
  std::vector<int> stored;
  for (int frame = 0; frame < 11; ++frame) {
    ScreenState.FrameCounter += frame == 0 ? 100 : 1;
    InputState.Direction[DIR_UP] = up[frame];
    interp.keyWait = 1;
    SetVariableById(Variables, V + 1, 0);
    EventInterpreterPollKeyInput(interp);
    if (Var(1) == 8) stored.push_back(frame);
  }
  InputState.Direction[DIR_UP] = 0;
  EXPECT_EQ(stored, (std::vector<int>{3, 7, 9}));
}

// An entry of the library's text input, still being edited, holding `text`.
class TextInputEntry {
 public:
  explicit TextInputEntry(const char* text) {
    ViRer::InitializeKeyInputBuffer();
    handle = ViRer::CreateKeyInputHandle(20, 1);
    ViRer::SetKeyInputHandleText(text, handle);
  }
  ~TextInputEntry() {
    ViRer::DeleteKeyInputHandle(handle);
    ViRer::TerminateKeyInputBuffer();
  }
  int handle = 0;
};

// A scroll started with the wait bit holds the event until the map's scroll
// has no distance left on either axis.
TEST_F(InterpreterTest, ScrollWaitHoldsWhileTheMapStillScrolls) {
  Load(0, {Add(V + 1, 1)}, false);
  EventInterpreter interp;
  EventInterpreterStart(interp, -1, 0, &CommonEvents[0].Commands);
  interp.scrollWait = 1;
  CurrentMap.ScrollDistanceX = 0;
  CurrentMap.ScrollDistanceY = 8;
  FrameStepCounter = 0;
  EventInterpreterRun(interp);
  EXPECT_EQ(interp.scrollWait, 1);
  EXPECT_EQ(Var(1), 0);
  CurrentMap.ScrollDistanceY = 0;
  EventInterpreterRun(interp);
  EXPECT_EQ(interp.scrollWait, 0);
  EXPECT_EQ(Var(1), 1);
}

// Escape newly pressed cancels an open text input without asking the handle.
TEST_F(InterpreterTest, EscapeCancelsTheOpenTextInput) {
  const TextInputEntry entry("typed");
  Load(0, {}, false);
  EventInterpreter interp;
  EventInterpreterStart(interp, -1, 0, &CommonEvents[0].Commands);
  interp.textInputHandle = entry.handle;
  interp.textInputTarget = 3000001;
  interp.textInputText = "kept";
  TextInputOpen = 1;
  FrameStepCounter = 0;
  InputState.EscapePressed = 1;
  EventInterpreterRun(interp);
  InputState.EscapePressed = 0;
  EXPECT_EQ(interp.textInputHandle, 0);
  EXPECT_EQ(TextInputResult, -1);
  EXPECT_EQ(GetStringVariableById(Variables, 3000001), "kept");
}

TEST_F(InterpreterTest, FinishRequestConfirmsTheOpenTextInputWithoutAskingTheHandle) {
  const TextInputEntry entry("a\\b");
  InputState.EscapePressed = 0;
  Load(0, {}, false);
  EventInterpreter interp;
  EventInterpreterStart(interp, -1, 0, &CommonEvents[0].Commands);
  interp.textInputHandle = entry.handle;
  interp.textInputTarget = 3000001;
  interp.textInputText = "x";
  TextInputOpen = 1;
  FrameStepCounter = 0;
  EventInterpreterRun(interp);
  EXPECT_EQ(interp.textInputHandle, entry.handle);  // still editing
  TextInputFinishRequest = 1;
  EventInterpreterRun(interp);
  EXPECT_EQ(interp.textInputHandle, 0);
  EXPECT_EQ(TextInputResult, 0);
  EXPECT_EQ(TextInputFinishRequest, 0);
  EXPECT_EQ(GetStringVariableById(Variables, 3000001), std::string("xa\x01\x02\x01"
                                                                   "b"));
}

}  // namespace

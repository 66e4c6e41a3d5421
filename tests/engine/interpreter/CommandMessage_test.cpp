/*
 * Runs the message, choice and debug text commands on short command lists and checks the state
 * they leave. Messages and choices go into the global SystemRuntime, which later commands consult:
 * while a message is up, another one has to wait. A message also looks at the command after it and
 * takes over a choice command found there. Debug text goes to DebugText, except for texts in the
 * watch form, which edit the two watch lists.
 */
#include <gtest/gtest.h>

#include "tests/fixtures/ReportCapture.h"
#include "tests/fixtures/VariableStoreGame.h"

#include "engine/base/ErrorReportHook.h"
#include "engine/interpreter/CommandText.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/presentation/TextCodes.h"
#include "engine/base/GameIni.h"

namespace {

// Added to a number it gives a variable's id: V + 1 is the variable that \v[1] reads in a text.
constexpr int32_t V = 2000000;

EventCommand Cmd(std::vector<int32_t> arguments, std::vector<std::string> texts = {}, int8_t indent = 0) {
  EventCommand command;
  command.Arguments = std::move(arguments);
  command.Texts = std::move(texts);
  command.Indent = indent;
  return command;
}

class MessageCommands : public ::testing::Test {
 protected:
  // DebugWindowShown is set because debug text is dropped while the window is closed, as the end
  // of the debug text test shows.
  void SetUp() override {
    MakeVariableStoreGame(100);
    ReportInterpreterError = &RecordReport;
    ClearDataReports();
    SystemRuntime = SystemRuntimeState{};
    MainText_to_ClipBoard = 0;
    DebugText.clear();
    DebugTextChanged = 0;
    DebugWindowShown = 1;
    PictureWatchList.clear();
    ValueWatchList.clear();
  }
  void TearDown() override {
    VariableStoreDestroy(Variables);
    DebugWindowShown = 0;
    PictureWatchList.clear();
    ValueWatchList.clear();
  }
  // Runs the command at pc of the list.
  CommandResult Run(CommandHandler handler, int32_t pc = 0) {
    interp.commands = &list;
    interp.pc = pc;
    interp.currentCommand = &list[static_cast<size_t>(pc)];
    return handler(interp);
  }

  EventInterpreter interp;
  std::vector<EventCommand> list;
};

TEST_F(MessageCommands, AMessageWaitsAndTakesTheChoicesAfterIt) {
  SetVariableById(Variables, V + 1, 3);
  // The second hex digit is the cancel setting, here 1, which becomes ChoiceCancelValue -1; the
  // bits from 8 up are the options, here 5. The last argument of Cmd is the indent.
  list = {Cmd({101}, {"v=\\v[1]"}), Cmd({102, 2 | (1 << 4) | (5 << 8)}, {"yes", "", "no"}, 2)};
  EXPECT_EQ(Run(&CommandShowMessage), COMMAND_DONE);
  EXPECT_EQ(SystemRuntime.MessageText, "v=3");
  EXPECT_EQ(GetStringSystemValue(25), "v=3");
  EXPECT_EQ(interp.messageWait, 1);
  EXPECT_EQ(SystemRuntime.MessageWaiter, &interp);
  // The position has moved on to the choice command, which the message has taken over.
  EXPECT_EQ(interp.pc, 1);
  EXPECT_EQ(SystemRuntime.ChoicesWithMessage, 1);
  // An empty choice keeps its line in the text but is not counted, so three texts give a count of
  // 2.
  EXPECT_EQ(SystemRuntime.ChoiceText, "yes\n\nno\n");
  EXPECT_EQ(GetStringSystemValue(42), "no");
  EXPECT_EQ(SystemRuntime.ChoiceCount, 2);
  EXPECT_EQ(SystemRuntime.ChoiceCancelValue, -1);
  EXPECT_EQ(SystemRuntime.ChoiceOptions, 5);
  EXPECT_EQ(SystemRuntime.ChoiceBranchIndent, 2);
  EXPECT_TRUE(MessageOrChoiceShown());
  // While shown, another message waits.
  EXPECT_EQ(Run(&CommandShowMessage), COMMAND_WAIT);
}

TEST_F(MessageCommands, EmptyTextsStillShowOrTakeTheCancelCase) {
  list = {Cmd({101}, {""}), Cmd({102, 1 | (3 << 4)}, {"\\s[9]"}, 1)};
  Run(&CommandShowMessage);
  // The window gets a single space for an empty message, while the system string keeps the real,
  // empty text.
  EXPECT_EQ(SystemRuntime.MessageText, " ");
  EXPECT_EQ(GetStringSystemValue(25), "");
  // The attached choices expand to nothing: no window, the cancel case is set.
  EXPECT_EQ(SystemRuntime.ChoicesWithMessage, 0);
  // The branch is stored under the choice command's indent: indent 1 and cancel setting 3 give
  // branchTable[1] = 3.
  EXPECT_EQ(interp.branchTable[1], 3);
  EXPECT_EQ(interp.messageWait, 0);
  EXPECT_EQ(SystemRuntime.ChoiceCloseRequest, 1);

  // A fresh state is needed because the message from above would still stand, and the last check
  // expects nothing shown.
  SystemRuntime = SystemRuntimeState{};
  list = {Cmd({102, 1}, {""}, 0)};
  EXPECT_EQ(Run(&CommandShowChoiceWindow), COMMAND_CONTINUE);
  EXPECT_EQ(interp.branchTable[0], 0);  // cancel setting 0: the else case
  EXPECT_FALSE(MessageOrChoiceShown());
}

TEST_F(MessageCommands, CloseRequestsAndDebugText) {
  list = {Cmd({104}), Cmd({105}), Cmd({106}, {"line\n2"}), Cmd({107})};
  Run(&CommandCloseChoice, 0);
  Run(&CommandCloseMessage, 1);
  EXPECT_EQ(SystemRuntime.ChoiceCloseRequest + SystemRuntime.MessageCloseRequest, 2);
  CurrentEventLocation = {-1, 4, 2};
  Run(&CommandDebugText, 2);
  // The line break inside the text becomes \r\n as well. The suffix depends on
  // CurrentEventLocation, so it is computed here and not written out.
  EXPECT_EQ(DebugText, "line\r\n2 " + DebugLocationSuffix() + "\r\n");
  EXPECT_EQ(DebugTextChanged, 1);
  Run(&CommandClearDebugText, 3);
  EXPECT_EQ(DebugText, "");
  DebugWindowShown = 0;
  Run(&CommandDebugText, 2);
  EXPECT_EQ(DebugText, "");
}

TEST_F(MessageCommands, WatchTextsEditTheWatchLists) {
  interp.commonEvent = 12;
  // The rows build on one another, so their order matters. The list stays sorted, a second ON adds
  // no duplicate, and a number without ON or OFF is taken out when it is already there.
  const std::pair<std::string, std::vector<int32_t>> pictures[] = {{"PictureWatch:ON=5", {5}},
                                                                   {"PictureWatch:ON=3", {3, 5}},
                                                                   {"PictureWatch:ON=5", {3, 5}},
                                                                   {"PictureWatch:3", {5}},
                                                                   {"PictureWatch:OFF=5", {}}};
  for (const auto& [text, watched] : pictures) {
    list = {Cmd({106}, {text})};
    Run(&CommandDebugText);
    EXPECT_EQ(PictureWatchList, watched) << text;
  }
  list = {Cmd({106}, {"ValWatch:ON=1600003"})};
  Run(&CommandDebugText);
  // The self variable is stored as a full id that names its common event: 15000000 + 12 * 100 + 3
  // = 15001203.
  EXPECT_EQ(ValueWatchList, std::vector<int32_t>{15001203});
  // A map event's self variable from a common event is reported and ignored.
  list = {Cmd({106}, {"ValWatch:ON=1100001"})};
  Run(&CommandDebugText);
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_EQ(ValueWatchList, std::vector<int32_t>{15001203});
}

}  // namespace

/*
 * Checks how the key input commands turn a flag word and operands into forced input, enable
 * switches and key waits. All of it passes through the global InputState, which the fixture resets
 * before and after a test so that a forced or disabled key does not carry over. Forced input lasts
 * for one PollInput, while the switches stay until another command changes them.
 */
#include <gtest/gtest.h>

#include "tests/fixtures/VariableStoreGame.h"

#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/interpreter/CommandText.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/base/InputPoll.h"

namespace {

constexpr int32_t V = 2000000;

class KeyInputCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeVariableStoreGame(100);
    ResetInputGlobals();
  }
  void TearDown() override {
    VariableStoreDestroy(Variables);
    ResetInputGlobals();
  }

  CommandResult Run(CommandHandler handler, std::vector<int32_t> arguments) {
    command.Arguments = std::move(arguments);
    interp.currentCommand = &command;
    return handler(interp);
  }

  EventInterpreter interp;
  EventCommand command;
};

TEST_F(KeyInputCommands, ButtonsAreForcedForTheNextPoll) {
  EXPECT_EQ(Run(&CommandKeyInput, {125, 0x11}), COMMAND_CONTINUE);
  EXPECT_EQ(InputState.ForcedButton[BUTTON_DECIDE], 1);
  EXPECT_EQ(InputState.ForcedDirection[DIR_DOWN], 1);
  EXPECT_EQ(InputState.ForcedButton[BUTTON_CANCEL], 0);
  EXPECT_EQ(InputState.SimulatedInput, 1);
  // One poll uses the forced state up: the button and the SimulatedInput mark are both back at 0.
  PollInput(InputState);
  EXPECT_EQ(InputState.ForcedButton[BUTTON_DECIDE], 0);
  EXPECT_EQ(InputState.SimulatedInput, 0);

  SetVariableById(Variables, V + 1, 77);
  // Operands are resolved as values: V + 1 is a variable id and gives 77, while 5 stands for
  // itself. The wheel also ends at 77, so it shares the first operand with X.
  Run(&CommandKeyInput, {125, static_cast<int32_t>(0x20000000u | 0x1F), V + 1, 5});
  EXPECT_EQ(InputState.MouseOverrideX, 77);
  EXPECT_EQ(InputState.MouseOverrideY, 5);
  EXPECT_EQ(InputState.MouseOverrideWheel, 77);
  EXPECT_EQ(InputState.ForcedMouseButton[0] + InputState.ForcedMouseButton[1] + InputState.ForcedMouseButton[2], 3);

  Run(&CommandKeyInput, {125, 0x10000000, 400});
  EXPECT_EQ(InputState.ForcedKeys[255], 1);
}

TEST_F(KeyInputCommands, InputControlSwitchesButtonsKeysAndDevices) {
  // 0x100 takes the button from the player's use and leaves its kind enabled; 0x200 below switches
  // both off, and neither bit switches both on.
  Run(&CommandInputControl, {126, 0x101});  // decide for the poll only
  EXPECT_EQ(InputState.KindEnabled[KIND_DECIDE], 1);
  EXPECT_EQ(InputState.PlayerUseEnabled[0], 0);
  Run(&CommandInputControl, {126, 0x202 | 0x80});  // cancel and up off entirely
  EXPECT_EQ(InputState.KindEnabled[KIND_CANCEL], 0);
  EXPECT_EQ(InputState.KindEnabled[KIND_DIRECTION], 0);
  EXPECT_EQ(InputState.PlayerUseEnabled[1], 0);
  EXPECT_EQ(InputState.PlayerUseEnabled[3], 0);
  Run(&CommandInputControl, {126, 0x83});  // back on everywhere
  EXPECT_EQ(InputState.KindEnabled[KIND_CANCEL], 1);
  EXPECT_EQ(InputState.PlayerUseEnabled[0], 1);

  // The pairs fit code minus 100 held to 0..255: 130 gives 30, 50 would give -50 and becomes 0,
  // 400 would give 300 and becomes 255.
  const std::pair<int32_t, int> keys[] = {{50, 0}, {400, 255}, {130, 30}};
  for (auto [code, key] : keys) {
    Run(&CommandInputControl, {126, 0x10000100, code});
    EXPECT_EQ(InputState.KeyEnabled[key], 0) << code;
    // Switched back on so that the -1 case below starts with these keys enabled.
    InputState.KeyEnabled[key] = 1;
  }
  Run(&CommandInputControl, {126, 0x10000100, -1});  // -1 taken as it is: every key
  EXPECT_EQ(InputState.KeyEnabled[0] + InputState.KeyEnabled[128] + InputState.KeyEnabled[255], 0);
  Run(&CommandInputControl, {126, 0x10000103});
  EXPECT_EQ(InputState.KindEnabled[KIND_MOUSE] + InputState.KindEnabled[KIND_PAD], 0);
  Run(&CommandInputControl, {126, 0x10000003});
  // The switches are 0 or 1, so a sum of 3 means that all three are on, including key 7, which the
  // -1 case had switched off.
  EXPECT_EQ(InputState.KeyEnabled[7] + InputState.KindEnabled[KIND_MOUSE] + InputState.KindEnabled[KIND_PAD], 3);
  Run(&CommandInputControl, {126, 0x10000102});
  EXPECT_EQ(InputState.KindEnabled[KIND_PAD], 0);
  EXPECT_EQ(InputState.KindEnabled[KIND_MOUSE], 1);
}

TEST_F(KeyInputCommands, WaitArmsOrReadsOnce) {
  Run(&CommandWaitKeyInput, {123, V + 1, 0x100});
  EXPECT_EQ(interp.keyWait, 0);
  InputState.PadButtons = 16 << 3;
  // The pad bit set above is recorded as code 304, while keyDevice takes the operand 305 and the
  // wait stays armed.
  Run(&CommandWaitKeyInput, {123, V + 1, 0x280 | 0x1000, 305});
  EXPECT_EQ(interp.keyWait, 1);
  EXPECT_EQ(interp.keyDevice, 305);
  EXPECT_EQ(interp.lastPadCode, 304);
}

}  // namespace

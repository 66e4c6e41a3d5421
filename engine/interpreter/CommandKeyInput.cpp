// Event commands 123, 125 and 126: the key-input read, buttons pressed on
// the player's behalf for the next input poll, and switching kinds of input
// on and off.
#include <algorithm>
#include <cstring>

#include "engine/interpreter/CommandText.h"
#include "engine/base/InputPoll.h"

namespace {

// Button bits of commands 125 and 126.
constexpr int32_t kDecideBit = 1, kCancelBit = 2, kSubBit = 4;
constexpr int32_t kDownBit = 0x10, kLeftBit = 0x20, kRightBit = 0x40, kUpBit = 0x80;

// The player-use flags in the order decide, cancel, sub, up, down, left, right.
constexpr int32_t kPlayerUseBits[7] = {kDecideBit, kCancelBit, kSubBit, kUpBit, kDownBit, kLeftBit, kRightBit};

// The top four bits of the argument select its form. The shift is unsigned so that an argument
// with the highest bit set gives 8 to 15 and not a negative number; 0x20000008 gives 2.
int32_t FormOf(int32_t argument) { return static_cast<int32_t>(static_cast<uint32_t>(argument) >> 28); }

// A code outside the key range lands on the first or last of the 256 entries, so the result can
// index the key arrays directly.
int32_t KeyIndex(int32_t code) { return std::clamp(code - INPUT_KEY_CODE_BASE, 0, 255); }

// Bits add up, so one command can press several buttons: 0x11 presses decide and down. Flags are
// only set here, and a bit left out does not release a button forced earlier.
void ForceButtons(int32_t bits) {
  if (bits & kDecideBit) InputState.ForcedButton[BUTTON_DECIDE] = 1;
  if (bits & kCancelBit) InputState.ForcedButton[BUTTON_CANCEL] = 1;
  if (bits & kSubBit) InputState.ForcedButton[BUTTON_SUB] = 1;
  if (bits & kUpBit) InputState.ForcedDirection[DIR_UP] = 1;
  if (bits & kDownBit) InputState.ForcedDirection[DIR_DOWN] = 1;
  if (bits & kLeftBit) InputState.ForcedDirection[DIR_LEFT] = 1;
  if (bits & kRightBit) InputState.ForcedDirection[DIR_RIGHT] = 1;
}

void ForceMouse(EventInterpreter& interp, int32_t bits) {
  const EventCommand& command = *interp.currentCommand;
  if (bits & 1) InputState.ForcedMouseButton[0] = 1;
  if (bits & 2) InputState.ForcedMouseButton[1] = 1;
  if (bits & 4) InputState.ForcedMouseButton[2] = 1;
  // The position takes arguments 2 and 3, while the wheel below takes argument 2 as well.
  if (bits & 8) {
    InputState.MouseOverrideX = EventInterpreterGetValue(interp, command.Argument(2));
    InputState.MouseOverrideY = EventInterpreterGetValue(interp, command.Argument(3));
  }
  if (bits & 16) InputState.MouseOverrideWheel = EventInterpreterGetValue(interp, command.Argument(2));
}

// The general flags of the buttons; the four directions share one flag in
// the input poll.
void EnableButtons(int32_t bits, uint8_t general, uint8_t playerUse) {
  if (bits & kDecideBit) InputState.KindEnabled[KIND_DECIDE] = general;
  if (bits & kCancelBit) InputState.KindEnabled[KIND_CANCEL] = general;
  if (bits & kSubBit) InputState.KindEnabled[KIND_SUB] = general;
  if (bits & (kUpBit | kDownBit | kLeftBit | kRightBit)) InputState.KindEnabled[KIND_DIRECTION] = general;
  // The player-use flags are separate for each direction, so bit 0x80 alone changes just the entry
  // for up, although it switches the shared direction flag above.
  for (int i = 0; i < 7; ++i)
    if (bits & kPlayerUseBits[i]) InputState.PlayerUseEnabled[i] = playerUse;
}

void EnableDevices(EventInterpreter& interp, int32_t argument, uint8_t on) {
  const int32_t keyArgument = interp.currentCommand->Argument(2);
  // The low four bits choose the device: 0 keys, 1 mouse, 2 pad, 3 all of them. With 0, an
  // argument 2 of exactly -1 means the whole keyboard; it is compared before evaluation, so a
  // variable holding -1 does not count.
  const bool allKeys = (argument & 15) == 3 || ((argument & 15) == 0 && keyArgument == -1);
  if (allKeys) std::memset(InputState.KeyEnabled, on, sizeof InputState.KeyEnabled);
  if ((argument & 15) == 0 && keyArgument != -1)
    InputState.KeyEnabled[KeyIndex(EventInterpreterGetValue(interp, keyArgument))] = on;
  if ((argument & 15) == 1 || (argument & 15) == 3) InputState.KindEnabled[KIND_MOUSE] = on;
  if ((argument & 15) == 2 || (argument & 15) == 3) InputState.KindEnabled[KIND_PAD] = on;
}

// The code of the lowest pad button held now (301 for bit 16), or 0.
int32_t LowestHeldPadCode() {
  // The scan goes upwards and stops at the first hit: with bits 32 and 64 held, the answer is the
  // code for 32, which is 302.
  for (int b = 0; b < 15; ++b)
    if (InputState.PadButtons & (16 << b)) return INPUT_PAD_CODE_BASE + 1 + b;
  return 0;
}

}  // namespace

CommandResult CommandWaitKeyInput(EventInterpreter& interp) {
  const EventCommand& command = *interp.currentCommand;
  const int32_t flags = command.Argument(2);
  // Cleared first so that a device chosen by an earlier key command does not carry over when this
  // one names none.
  interp.keyDevice = 0;
  if ((flags & 0x1000) && command.Arguments.size() >= 4)
    interp.keyDevice = EventInterpreterGetValue(interp, command.Argument(3));
  // Without bit 0x80 the input is read once and the event goes on without waiting.
  if (!(flags & 0x80)) {
    EventInterpreterPollKeyInput(interp);
    return COMMAND_CONTINUE;
  }
  interp.keyWait = 1;
  const int32_t kind = (flags >> 8) & 15;
  if (kind == 1) GetPressedKeyCode(1, 0, interp.lastKeyCode, 0);
  // The pad button held as the wait begins is recorded, or 0 for none; other kinds leave the field
  // as it was.
  if (kind == 2) interp.lastPadCode = LowestHeldPadCode();
  return COMMAND_CONTINUE;
}

CommandResult CommandKeyInput(EventInterpreter& interp) {
  const int32_t argument = interp.currentCommand->Argument(1);
  // Set before the form is looked at, so it is raised even for a form that presses nothing.
  InputState.SimulatedInput = 1;
  switch (FormOf(argument)) {
    case 0: ForceButtons(argument); break;
    case 1:
      InputState.ForcedKeys[KeyIndex(EventInterpreterGetValue(interp, interp.currentCommand->Argument(2)))] = 1;
      break;
    case 2: ForceMouse(interp, argument); break;
    default: break;
  }
  return COMMAND_CONTINUE;
}

CommandResult CommandInputControl(EventInterpreter& interp) {
  const int32_t argument = interp.currentCommand->Argument(1);
  if (FormOf(argument) == 0) {
    // Bit 0x200 switches off both the general and the player-use flags, 0x100 only the player-use
    // ones, and neither switches both on. So 0x101 leaves decide generally enabled but takes it
    // from the player.
    EnableButtons(argument, (argument & 0x200) ? 0 : 1, (argument & 0x300) ? 0 : 1);
  } else if (FormOf(argument) == 1) {
    // In this form bit 0x100 is the off switch for the chosen devices.
    EnableDevices(interp, argument, (argument & 0x100) ? 0 : 1);
  }
  return COMMAND_CONTINUE;
}

// Event command 140: plays, preloads or frees a sound of the system
// database's lists, plays sound files named in the command's text, or
// releases idle sounds.  The command only reads its operands; the sound
// manager does the work.
#include "engine/presentation/CommandSound.h"

#include "engine/data/SaveParts.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/presentation/SoundManager.h"
#include "engine/presentation/TextCodes.h"

namespace {

enum SoundOperation { OP_PLAY = 0, OP_PRELOAD = 1, OP_FREE = 2, OP_RELEASE_IDLE = 3 };
enum NumberSource { SOURCE_FLAGS = 0, SOURCE_VALUE = 1, SOURCE_FILE_NAMES = 2 };
// A number of -2 makes play and preload do nothing, while the free operation passes it on
// unchanged.
constexpr int32_t kSkipNumber = -2;
constexpr int32_t kDone = -10;

}  // namespace

CommandResult CommandSound(EventInterpreter& interp) {
  const EventCommand& command = *interp.currentCommand;
  const auto value = [&](std::size_t k) { return EventInterpreterGetValue(interp, command.Argument(k)); };
  // Operand 1 packs the command: bits 0-3 hold the operation, 4-7 the kind, 8-23 a direct number
  // and 24-27 the number's source. With 0x510 that reads as operation 0 (play), kind 1, source 0
  // and number 5.
  const auto flags = static_cast<uint32_t>(command.Argument(1));
  const int operation = static_cast<int>(flags & 0xF);
  const int kind = static_cast<int>((flags >> 4) & 0xF);
  const int source = static_cast<int>((flags >> 24) & 0xF);
  const std::size_t count = command.Arguments.size();
  // The number inside the flags counts only for source 0. Other sources start at -1 and replace it
  // below.
  int32_t number = source != 0 ? -1 : static_cast<int32_t>((flags >> 8) & 0xFFFF);
  const int32_t start = count >= 5 ? value(4) : 0;
  if (source == SOURCE_VALUE) {
    number = value(3);
    // Ends the command before FreeLoadedSound sees -1; a number taken from the flags lies in 0 to
    // 65535 and needs no such test.
    if (operation == OP_FREE && number == -1) return COMMAND_CONTINUE;
  }
  if (source == SOURCE_FILE_NAMES) {
    const std::string text = command.Texts.empty() ? std::string() : command.Texts[0];
    const std::string request =
        RestoreTextControlCodes(ExpandTextForEvent(interp, text));
    // A volume or speed of 0 becomes 100 in the call below, so 0 cannot be used to ask for
    // silence.
    const int32_t volume = value(5), speed = value(6);
    const int32_t extra = kind == 0 || kind == 1 ? value(7) : 0;
    number = PlaySoundByFileName(kind, value(2), extra, volume == 0 ? 100 : volume, speed == 0 ? 100 : speed, start,
                                 request);
    // With this result nothing is left to do; any other result goes through the switch like a
    // number from the operands.
    if (number == kDone) return COMMAND_CONTINUE;
  }
  switch (operation) {
    case OP_PLAY:
      if (number != kSkipNumber) PlayGameSound(kind, number, value(2), start, count >= 8 && kind == 2 ? value(7) : -1);
      break;
    case OP_PRELOAD:
      if (number != kSkipNumber) LoadSoundFromSystemDb(kind, number);
      break;
    case OP_FREE: FreeLoadedSound(kind, number); break;
    case OP_RELEASE_IDLE: ReleaseIdleSounds(false); break;
    default: break;
  }
  return COMMAND_CONTINUE;
}

void InstallSoundServices() { GetSaveHooks().beforeApply = &ReleaseSoundsBeforeLoad; }

// Command 270: members of the party added, replaced and removed by their
// graphic names, and the party-wide display and follow settings.
#include <array>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapCommands.h"
#include "engine/map/MapStateServices.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/interpreter/ErrorLocation.h"

namespace {

// The low four bits of argument 1 choose what happens: kinds 0 to 2 act on one member whose number
// comes from argument 2, kind 3 acts on the members with a given graphic name, and kind 4 passes
// bits 4 to 7 to the party-wide actions. Member numbers are checked before Member() turns them
// into an index. The work is done on Player and its party array. ScreenState.SavedTexts carries
// graphic names from party-wide action 7, which stores them, to action 8, which puts them back.
constexpr int kMembers = PLAYER_FOLLOWER_COUNT + 1;
constexpr int kPlayerShadowValue = 36;

// Member 1 is the player, 2 to 6 the followers.
Game_Character& Member(int n) { return n == 1 ? static_cast<Game_Character&>(Player) : Player.party[n - 2]; }

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not matched again. The searched text must not be empty, or the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string GraphicText(EventInterpreter& interp, const EventCommand& command) {
  std::string text;
  if (command.Argument(1) & 0x100) {
    const int32_t id = command.Argument(3);
    text = EventInterpreterGetString(interp, id);
    // When the id itself does not read as a string, its numeric value is used as the id of the
    // string.
    if (text == ERROR_TEXT) text = EventInterpreterGetString(interp, EventInterpreterGetValue(interp, id));
  } else if (!command.Texts.empty()) {
    text = command.Texts[0];
  }
  // The marker bytes become backslashes before pairs are halved, so two markers in a row also end
  // as one backslash.
  text = ReplaceAll(text, std::string("\x01\x02\x01", 3), "\\");
  return ReplaceAll(text, "\\\\", "\\");
}

// Callers must stop on false, since Member() does not check its index. Both refusals are reported
// here.
bool MemberInRange(int64_t n) {
  if (n < 1) {
    ReportRuntimeError(GetMessageTextUtf8(u"キャラ操作エラー：「0」人目以下の値が指定されました"),
                       GetMessageTextUtf8(u"この指定は「1」人目以上でなければなりません"), FormatErrorLocation());
    return false;
  }
  if (n > kMembers) {
    ReportRuntimeError(GetMessageTextUtf8(u"キャラ操作エラー：「7」人目以上の値が指定されました"),
                       GetMessageTextUtf8(u"この指定は「6」人目以下でなければなりません"), FormatErrorLocation());
    return false;
  }
  return true;
}

void PartyWide(int action) {
  switch (action) {
    case 0: {
      // Closes the gaps in the party. The names are collected first because writing them back
      // overwrites the members still to be read; "a", "", "b" becomes "a", "b", "", and the unused
      // entries clear the tail.
      std::array<std::string, kMembers> names;
      int kept = 0;
      for (int n = 1; n <= kMembers; ++n)
        if (!Member(n).graphicName.empty()) names[kept++] = Member(n).graphicName;
      if (kept == 0) return;
      for (int n = 1; n <= kMembers; ++n) Member(n).SetGraphicName(names[n - 1]);
      return;
    }
    case 1:
      for (int n = 1; n <= kMembers; ++n) Member(n).SetGraphicName("");
      return;
    case 2: Player.SyncPartyPosition(); return;
    case 3:
      Player.partyMirror = 1;
      Player.mirrorStep = 0;
      return;
    case 4:
      Player.partyMirror = 0;
      Player.mirrorStep = 0;
      return;
    case 5:
    case 6:
      for (int n = 1; n <= kMembers; ++n) Member(n).opacity = action == 5 ? 0 : 255;
      return;
    case 7:
      ScreenState.SavedTexts.resize(kMembers);
      // Member n is stored at index n - 1, empty names included, so gaps in the party survive a
      // save and restore.
      for (int n = 1; n <= kMembers; ++n) ScreenState.SavedTexts[n - 1] = Member(n).graphicName;
      return;
    case 8:
      // Members beyond the stored list get an empty name, so restoring before anything was stored
      // clears the party.
      for (int n = 1; n <= kMembers; ++n)
        Member(n).SetGraphicName(
            static_cast<size_t>(n - 1) < ScreenState.SavedTexts.size() ? ScreenState.SavedTexts[n - 1] : std::string());
      return;
    case 9: ScreenState.PartyFollow = 1; return;
    case 10: ScreenState.PartyFollow = 0; return;
    default: return;
  }
}

}  // namespace

CommandResult CommandPartyOperation(EventInterpreter& interp) {
  const EventCommand& command = (*interp.commands)[static_cast<size_t>(interp.pc)];
  const int32_t word = command.Argument(1);
  const int kind = word & 0xF;
  const uint8_t shadow = static_cast<uint8_t>(GetSystemValue(kPlayerShadowValue) & 0xFF);
  // This runs for every kind, even when the member number is refused below.
  for (Game_Character& follower : Player.party) {
    if (follower.attributeBytes.empty()) follower.attributeBytes.push_back(0);
    follower.attributeBytes[0] = shadow;
    follower.appliedShadow = -1;
  }
  int64_t n = 0;
  if (kind <= 2) {
    n = EventInterpreterGetValue(interp, command.Argument(2));
    if (!MemberInRange(n)) return COMMAND_DONE;
  }
  switch (kind) {
    case 0: Member(static_cast<int>(n)).SetGraphicName(""); break;
    // Inserts a member. The names move up from the last member downwards, so that each is copied
    // before it is overwritten, and the last name drops out. With n = 3, 5 goes to 6, 4 to 5 and 3
    // to 4, then 3 takes the new text.
    case 1: {
      const std::string text = GraphicText(interp, command);
      // The member number is read once, so the moves stay within members 2 to 6.
      for (int k = kMembers; k >= static_cast<int>(n) + 1 && k >= 2; --k)
        Member(k).SetGraphicName(Member(k - 1).graphicName);
      Member(static_cast<int>(n)).SetGraphicName(text);
      break;
    }
    case 2: Member(static_cast<int>(n)).SetGraphicName(GraphicText(interp, command)); break;
    case 3: {
      const std::string text = GraphicText(interp, command);
      // Every member with this name is cleared, duplicates included, and the gaps stay until
      // party-wide action 0 closes them.
      for (int m = 1; m <= kMembers; ++m)
        if (Member(m).graphicName == text) Member(m).SetGraphicName("");
      break;
    }
    case 4: PartyWide((word >> 4) & 0xF); break;
    default: break;
  }
  return COMMAND_DONE;
}

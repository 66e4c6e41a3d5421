// The interpreter's access to its operands: the relative ID forms of "this"
// map event and common event, the value watch of the debug window, and the
// character an operand names.
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/map/MapEventNeighbours.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/data/GameSettings.h"
#include "engine/map/MapStateServices.h"

// An entry is compared with the ID after MapId has resolved it, so a watch on slot 3 of common
// event 12 has to be listed as 15001203, not as 1600003.
std::vector<int32_t> ValueWatchList;

namespace {

// One bit for each relative range that MapId may resolve. String access leaves out
// MAP_NUMBER_SELF, since map event slots hold numbers only.
enum MapFlags : int { MAP_NUMBER_SELF = 1, MAP_COMMON_SELF = 2, MAP_PROPERTY = 4, MAP_ALL = 7 };

// Computed in 64 bits: an interpreter with no owner (-1) gives IDs below the
// range, which read as literals or nothing.
int32_t MapId(const EventInterpreter& interp, int32_t id, int flags) {
  // For map event 7, 1100004 becomes 1000000 + 70 + 4 = 1000074. The store splits it again into
  // event 7 and slot 4.
  if ((flags & MAP_NUMBER_SELF) && id >= 1100000 && id < 1200000)
    return static_cast<int32_t>(1000000 + int64_t{interp.mapEvent} * 10 + id % 10);
  if ((flags & MAP_COMMON_SELF) && id >= 1600000 && id < 1700000)
    return static_cast<int32_t>(15000000 + int64_t{interp.commonEvent} * 100 + id % 100);
  // For map event 7, 9190003 becomes 9100073, which is property 3 of that event.
  if ((flags & MAP_PROPERTY) && id >= 9190000 && id < 9200000)
    return static_cast<int32_t>(9100000 + int64_t{interp.mapEvent} * 10 + id % 10);
  return id;
}

}  // namespace

std::string DebugLocationSuffix() {
  std::string suffix = "-->[";
  if (CurrentEventLocation.mapEvent != -1) suffix += FormatText("MapEv%d/", CurrentEventLocation.mapEvent);
  if (CurrentEventLocation.commonEvent != -1) suffix += CatalogueFormat(u"ｺﾓﾝ%d/", CurrentEventLocation.commonEvent);
  return suffix + CatalogueFormat(u"%d行]", CurrentEventLocation.pc);
}

namespace {

void LogWatchedWrite(int32_t id, const std::string& valueText) {
  if (DebugWindowShown < 1 || ValueWatchList.empty()) return;
  for (int32_t watched : ValueWatchList) {
    if (watched != id) continue;
    std::string line = CatalogueFormat(u"# ValWatch=>  %d = %s", id, valueText.c_str());
    line += "\r\n     " + DebugLocationSuffix();
    DebugText += Utf8ToCodePage(line, CurrentGameSettings.TextEncodingLocale);
    DebugText += "\r\n";
    DebugTextChanged = 1;
  }
}

}  // namespace

int32_t EventInterpreterGetValue(EventInterpreter& interp, int32_t id) {
  // Literals return before the caller map is set. Negative numbers pass through too, and
  // EventInterpreterGetCharacter relies on that for its codes.
  if (id < 1000000) return id;
  const int32_t mapped = MapId(interp, id, MAP_ALL);
  // Set right before the access: the store uses it for map self variables and resets it to -1 when
  // it is read.
  Variables.CallerMapNumber = interp.ownerMap;
  return GetVariableById(Variables, mapped);
}

std::string EventInterpreterGetString(EventInterpreter& interp, int32_t id) {
  const int32_t mapped = MapId(interp, id, MAP_COMMON_SELF | MAP_PROPERTY);
  Variables.CallerMapNumber = interp.ownerMap;
  return GetStringVariableById(Variables, mapped);
}

void EventInterpreterSetValue(EventInterpreter& interp, int32_t id, int32_t value) {
  // With no map event, MapId would give 999990 plus the slot, and the store drops writes below
  // 1000000 without a word. The report has to come before the mapping.
  if (id >= 1100000 && id < 1200000 && interp.mapEvent == -1) {
    ReportAtLocation(
        CatalogueFormat(u"マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d", id));
    return;
  }
  const int32_t mapped = MapId(interp, id, MAP_ALL);
  // The log shows the value as passed in, before a system value clamps or narrows it.
  LogWatchedWrite(mapped, IntToText(value));
  Variables.CallerMapNumber = interp.ownerMap;
  SetVariableById(Variables, mapped, value);
}

void EventInterpreterSetString(EventInterpreter& interp, int32_t id, const std::string& text) {
  const int32_t mapped = MapId(interp, id, MAP_COMMON_SELF | MAP_PROPERTY);
  LogWatchedWrite(mapped, text);
  SetStringVariableById(Variables, mapped, nullptr, text);
}

Game_Character* EventInterpreterGetCharacter(EventInterpreter& interp, int32_t operand) {
  // The operand is resolved first, so a variable holding -2 selects the player just as the literal
  // -2 does.
  const int32_t v = EventInterpreterGetValue(interp, operand);
  if (v == -1) return interp.mapEvent == -1 ? nullptr : MapEventCharacter(interp.mapEvent);
  if (v == -2) return &Player;
  // -3 gives party[0] and -7 gives party[4]; lower codes fall through to null.
  if (v <= -3 && v > -3 - PLAYER_FOLLOWER_COUNT) return &Player.party[-3 - v];  // party members 1 to 5
  if (v <= -3) return nullptr;
  return MapEventCharacter(v);
}

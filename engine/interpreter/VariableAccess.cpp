// Reading and writing any storage that a variable ID addresses.
#include <cstdlib>

#include "engine/data/CommonEvent.h"
#include "engine/data/DataNeighbours.h"
#include "engine/data/Database.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/map/MapEventNeighbours.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapStateServices.h"
#include "engine/base/Random.h"

namespace {

// One database cell, split out of its ID. A null db means that the ID addresses no database, and
// callers have to test it first.
struct DatabaseCell {
  Database* db = nullptr;
  int32_t type = 0, entry = 0, field = 0;
  const char16_t* numberIntoText = nullptr;  // the message of a number written to a text cell
  const char16_t* textIntoNumber = nullptr;
};

DatabaseCell DecodeDatabaseCell(int32_t id, Database* override) {
  // 1103002507 in the changeable database splits into type 3, entry 25 and field 7. The override
  // replaces the changeable database only. IDs from 1200000000 to 1299999999 and from 1400000000
  // up give an empty cell.
  DatabaseCell cell;
  if (id >= 1000000000 && id < 1100000000) {
    cell = {&UserDatabase,
            (id % 1000000000) / 1000000,
            0,
            0,
            u"ユーザDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました",
            u"ユーザDBの「変数」を格納すべき場所に「文字列」を代入しようとしました"};
  } else if (id >= 1100000000 && id < 1200000000) {
    cell = {override ? override : &ChangeableDatabase,
            (id % 1100000000) / 1000000,
            0,
            0,
            u"可変DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました",
            u"可変DBの「変数」を格納すべき場所に「文字列」を代入しようとしました"};
  } else if (id >= 1300000000 && id < 1400000000) {
    cell = {&SystemDatabase,
            (id % 1300000000) / 1000000,
            0,
            0,
            u"システムDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました",
            u"システムDBの「変数」を格納すべき場所に「文字列」を代入しようとしました"};
  } else {
    return cell;
  }
  cell.entry = (id % 1000000) / 100;
  cell.field = id % 100;
  return cell;
}

// Grows the cell's type so that the entry exists.
void GrowToEntry(const DatabaseCell& cell) {
  // Writing entry 25 of a type with 10 entries sets the count to 26. A count that is already large
  // enough stays as it is.
  const int32_t count = GetDatabaseEntryCount(*cell.db, cell.type);
  if (cell.entry >= count) SetDatabaseEntryCount(*cell.db, cell.type, cell.entry + 1);
}

int32_t FieldCode(const DatabaseCell& cell) {
  // An unknown type or field gives 0 instead of reading past the lists.
  if (cell.type < 0 || static_cast<size_t>(cell.type) >= cell.db->Types.size()) return 0;
  const std::vector<int32_t>& codes = cell.db->Types[cell.type].FieldCodes;
  return static_cast<size_t>(cell.field) < codes.size() ? codes[cell.field] : 0;
}

void ReportStoreInto(int32_t id, const char16_t* message) {
  ReportInterpreterError(CatalogueFormat(u"格納先 %d", id), CatalogueText(message), FormatErrorLocation());
}

// The map, event and slot of a map self variable; the caller map is
// consumed by the caller of this function.
struct MapSelfSlot {
  int32_t map, event, slot;
};
MapSelfSlot DecodeMapSelf(int32_t id, int32_t callerMap) {
  // The reverse of MapId: 1000074 is event 7, slot 4. A negative caller map means that none was
  // named, and the current map is used.
  return {callerMap >= 0 ? callerMap : CurrentMap.MapNumber, (id % 100000) / 10, id % 10};
}

int32_t ConsumeCallerMap(VariableStore& store) {
  // Reading it also resets it, so a caller map serves one access and cannot leak into a later one
  // that names none.
  const int32_t map = store.CallerMapNumber;
  store.CallerMapNumber = -1;
  return map;
}

// The character of a property ID, or none; `missingValue` is what a number
// read of a missing member gives, `member` the party position (0 the
// player, -1 a map event).
Game_Character* PropertyTarget(int32_t id, int32_t& missingValue, int& member) {
  // 9100073 is map event 7, property 3. From 9180000 on the same digits address the party: 9180016
  // is member 1, held in party[0], property 6.
  if (id < 9180000) {
    missingValue = 0;
    member = -1;
    return MapEventCharacter((id % 9100000) / 10);
  }
  missingValue = -1;
  member = (id % 9180000) / 10;
  if (member == 0) return &Player;
  // Positions beyond the present follower count have no character. A number read then gives -1,
  // where a missing map event gives 0.
  return member <= Player.FollowerCount() ? &Player.party[member - 1] : nullptr;
}

Game_Character* PropertyTarget(int32_t id, int32_t& missingValue) {
  int member = 0;
  return PropertyTarget(id, missingValue, member);
}

int32_t ReadProperty(const Game_Character& character, int property) {
  switch (property) {
    // Positions are kept in half cells: cellX 7 reads as cell 3 here and as 7 through property 2.
    // Writing whole cell 3 stores 6.
    case 0: return character.cellX / 2;
    case 1: return character.cellY / 2;
    case 2: return character.cellX;
    case 3: return character.cellY;
    case 4: return character.altitude;
    case 5: return character.attributeBytes.empty() ? 0 : character.attributeBytes[0];
    case 6: return character.direction;
    case 7: return character.pixelOffsetX;
    case 8: return character.pixelOffsetY;
    // Includes 9, the graphic name, which is available only through string access.
    default: return 0;
  }
}

// Clamped to 1 .. 9, 5 made 2; without eight directions an odd value turns
// down, or for party members up when it leans up.
int16_t FacingOfValue(int32_t value, bool eightWay, bool partyMember) {
  // With four directions, 7 becomes 8 for a party member but 2 for a map event, while 1, 3 and 5
  // become 2 for both. Even values from 2 to 8 stay as they are.
  int32_t d = value < 1 ? 1 : value > 9 ? 9 : value;
  if (d == 5) d = 2;
  if (!eightWay && d % 2 == 1) d = partyMember && d >= 7 ? 8 : 2;
  return static_cast<int16_t>(d);
}

// The byte setting of a party member is kept as a system value too: the
// player's as 36, follower n's in the member list of 87 to 91.
void KeepPartyByteSetting(int member, int32_t byte) {
  // A map event comes with member -1 and matches neither test. Follower 3 goes to value 89.
  if (member == 0) ApplySystemVariableWrite(36, byte);
  if (member >= 1 && member <= PLAYER_FOLLOWER_COUNT) ScreenState.SystemValues.Values[87 + member - 1] = byte;
}

void WriteProperty(Game_Character& character, int property, int32_t value, int member) {
  switch (property) {
    // The product is unsigned so that a huge value wraps instead of overflowing a signed number.
    case 0: character.cellX = static_cast<int32_t>(static_cast<uint32_t>(value) * 2u); break;
    case 1: character.cellY = static_cast<int32_t>(static_cast<uint32_t>(value) * 2u); break;
    case 2: character.cellX = value; break;
    case 3: character.cellY = value; break;
    case 4: character.altitude = value; break;
    case 5:
      // The first byte may not exist yet; it is created before it is set.
      if (character.attributeBytes.empty()) character.attributeBytes.push_back(0);
      // Only the low byte is kept: 300 stores 44.
      character.attributeBytes[0] = static_cast<uint8_t>(value & 0xFF);
      KeepPartyByteSetting(member, value & 0xFF);
      break;
    // Position 0 counts as a party member here, so the player turns up for 7 and 9 as well.
    case 6: character.direction = FacingOfValue(value, character.eightDirGraphic != 0, member >= 0); break;
    case 7:
      // The value is an absolute offset but the call moves by a distance: from offset 5 to 12 it
      // passes 7. The 64-bit difference avoids overflow.
      character.MoveByPixels(static_cast<int32_t>(static_cast<int64_t>(value) - character.pixelOffsetX), 0);
      break;
    case 8:
      character.MoveByPixels(0, static_cast<int32_t>(static_cast<int64_t>(value) - character.pixelOffsetY));
      break;
    default: break;
  }
}

// The end is exclusive, so neighbouring ranges can share a bound.
bool InRange(int32_t id, int32_t low, int32_t end) { return id >= low && id < end; }

void ReportSetSize(int32_t set, int32_t index, int32_t id) {
  // The message names index + 1, the smallest size that would hold the variable. Set 0 has its own
  // wording.
  const std::string message =
      set == 0 ? CatalogueFormat(
                     u"エラー：以下の変数の保存領域が確保されていません、通常変数のサイズを%d個に増やしてください",
                     index + 1)
               : CatalogueFormat(
                     u"エラー：以下の変数の保存領域が確保されていません、予備変数%dのサイズを%d個に増やしてください",
                     set, index + 1);
  ReportInterpreterError(message, FormatErrorLocation(), IntToText(id));
}

}  // namespace

int32_t GetVariableById(VariableStore& store, int32_t id, Database* override) {
  // The ranges are tested from the databases down, and the branches below depend on that order:
  // each open "id <" test counts on the earlier ones having returned.
  if (id >= 1000000000) {
    DatabaseCell cell = DecodeDatabaseCell(id, override);
    if (!cell.db) return 0;
    // Only the changeable database grows on a read. An override is a different object and keeps
    // its size.
    if (cell.db == &ChangeableDatabase) GrowToEntry(cell);
    return GetDatabaseInt(*cell.db, cell.type, cell.entry, cell.field);
  }
  // Every ID below the databases uses up the caller map, a literal too.
  const int32_t callerMap = ConsumeCallerMap(store);
  if (id < 1000000) return id;
  if (id < 1500000) {
    const MapSelfSlot at = DecodeMapSelf(id, callerMap);
    // A read does not allocate: a map, event or slot that was never written gives 0.
    // SetVariableById creates them.
    if (at.map < 0 || static_cast<size_t>(at.map) >= store.MapSelf.size()) return 0;
    const auto& events = store.MapSelf[at.map];
    if (static_cast<size_t>(at.event) >= events.size()) return 0;
    const auto& slots = events[at.event];
    return static_cast<size_t>(at.slot) < slots.size() ? slots[at.slot] : 0;
  }
  if (id < 1600000) {
    ReportAtLocation(CatalogueText(u"読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"));
    return 0;
  }
  if (InRange(id, 2000000, 3000000)) {
    // 2300012 is set 3, index 12.
    const size_t set = (id - 2000000) / 100000, index = id % 100000;
    return set < store.Sets.size() && index < store.Sets[set].size() ? store.Sets[set][index] : 0;
  }
  if (InRange(id, 3000000, 4000000)) {
    // This range holds strings, so a number read is reported and gives -1.
    ReportAtLocation(CatalogueFormat(u"「変数」呼び出し時の呼び出しIDが不適切です => ID %d", id));
    return -1;
  }
  if (InRange(id, 8000000, 9000000)) {
    // The digits after the 8 are the highest result: 8000005 gives 0 to 5. The unsigned remainder
    // keeps the result from going negative.
    const uint32_t range = static_cast<uint32_t>(id % 8000000) + 1u;
    return static_cast<int32_t>(static_cast<uint32_t>(RandomNext(0, 0)) % range);
  }
  // A store without system values reads 0 for the whole range.
  if (InRange(id, 9000000, 9100000)) return store.SystemValues ? GetSystemValue(id % 1000000) : 0;
  if (InRange(id, 9100000, 9190000)) {
    int32_t missing = 0;
    const Game_Character* target = PropertyTarget(id, missing);
    return target ? ReadProperty(*target, id % 10) : missing;
  }
  if (InRange(id, 15000000, 16000000)) {
    const size_t event = (id % 1000000) / 100, slot = id % 100;
    // Slots 5 to 9 hold text. Reading one as a number quietly gives 0, while writing a number to
    // one is reported.
    if (slot >= 5 && slot <= 9) return 0;
    if (event >= store.CommonSelf.size() || slot >= store.CommonSelf[event].size()) return 0;
    return store.CommonSelf[event][slot];
  }
  return 0;
}

void SetVariableById(VariableStore& store, int32_t id, int32_t value, Database* override) {
  if (id >= 1000000000) {
    DatabaseCell cell = DecodeDatabaseCell(id, override);
    if (!cell.db) {
      ReportAtLocation(CatalogueFormat(u"格納先 %d 代入値 %d  変数処理:エラー、代入できません", id, value));
      return;
    }
    // A write grows any of the three databases, unlike a read. The growth has to come before the
    // pointer is fetched, so that the entry exists.
    GrowToEntry(cell);
    const int32_t code = FieldCode(cell);
    int32_t* target = GetDatabaseIntPtr(*cell.db, cell.type, cell.entry, cell.field);
    // Codes in this span mark a text field. The number is refused and reported, but the entry
    // added above remains.
    if (code >= DATABASE_TEXT_FIELD && code < DATABASE_TEXT_FIELD + 1000) {
      ReportStoreInto(id, cell.numberIntoText);
      return;
    }
    if (target) *target = value;
    return;
  }
  const int32_t callerMap = ConsumeCallerMap(store);
  if (id < 1000000) return;
  if (id < 1500000) {
    const MapSelfSlot at = DecodeMapSelf(id, callerMap);
    if (at.map < 0) return;
    // Map, event and slot lists grow in turn, each before it is indexed; new slots start at 0.
    if (store.MapSelf.size() <= static_cast<size_t>(at.map)) store.MapSelf.resize(at.map + 1);
    auto& events = store.MapSelf[at.map];
    if (events.size() <= static_cast<size_t>(at.event)) events.resize(at.event + 1);
    auto& slots = events[at.event];
    if (slots.size() <= static_cast<size_t>(at.slot)) slots.resize(at.slot + 1, 0);
    slots[at.slot] = value;
    return;
  }
  if (InRange(id, 2000000, 3000000)) {
    const int32_t set = (id - 2000000) / 100000, index = id % 100000;
    // The sets have a fixed size here: an index past the end is reported with the size it would
    // need, not added.
    if (static_cast<size_t>(set) < store.Sets.size() && static_cast<size_t>(index) < store.Sets[set].size())
      store.Sets[set][index] = value;
    else
      ReportSetSize(set, index, id);
    return;
  }
  if (InRange(id, 9000000, 9100000)) {
    if (store.SystemValues) ApplySystemVariableWrite(id % 1000000, value);
    return;
  }
  if (InRange(id, 9100000, 9190000)) {
    int32_t missing = 0;
    int member = -1;
    // A missing character makes the write a quiet no-op.
    if (Game_Character* target = PropertyTarget(id, missing, member)) WriteProperty(*target, id % 10, value, member);
    return;
  }
  if (InRange(id, 15000000, 16000000)) {
    const size_t event = (id % 1000000) / 100, slot = id % 100;
    if (slot >= 5 && slot <= 9) {
      ReportInterpreterError(CatalogueText(u"整数をコモンセルフの文字列域に代入しようとしました"),
                             FormatErrorLocation(), IntToText(id));
      return;
    }
    // Number slots are not grown, so a write to an event or slot outside the lists is ignored. The
    // string slots do grow on a write.
    if (event < store.CommonSelf.size() && slot < store.CommonSelf[event].size()) store.CommonSelf[event][slot] = value;
  }
}

std::string GetStringVariableById(VariableStore& store, int32_t id, Database* override) {
  if (id >= 1000000000) {
    DatabaseCell cell = DecodeDatabaseCell(id, override);
    if (!cell.db) return ERROR_TEXT;
    if (cell.db == &ChangeableDatabase) GrowToEntry(cell);
    return GetDatabaseString(*cell.db, cell.type, cell.entry, cell.field);
  }
  if (InRange(id, 1500000, 1600000)) {
    ReportAtLocation(CatalogueText(u"読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"));
    return ERROR_TEXT;
  }
  if (InRange(id, 3000000, 4000000)) {
    const size_t index = id % 1000000;
    // An index that was never written reads as empty text, not as an error.
    return index < store.Strings.size() ? store.Strings[index] : std::string();
  }
  // Of the properties only digit 9 is text; the others fall through to ERROR_TEXT.
  if (InRange(id, 9100000, 9190000) && id % 10 == 9) {
    int32_t missing = 0;
    const Game_Character* target = PropertyTarget(id, missing);
    return target ? target->graphicName : ERROR_TEXT;
  }
  if (InRange(id, 9900000, 10000000)) return GetStringSystemValue(id % 100000);
  if (InRange(id, 15000000, 16000000)) {
    const size_t event = (id % 1000000) / 100, slot = id % 100;
    if (slot < 5 || slot > 9) return ERROR_TEXT;
    // The text lists start at slot 5, so slot 7 is element 2. Text that was not stored yet reads
    // as empty.
    if (event >= store.CommonSelfStrings.size() || slot - 5 >= store.CommonSelfStrings[event].size()) return {};
    return store.CommonSelfStrings[event][slot - 5];
  }
  return ERROR_TEXT;
}

void SetStringVariableById(VariableStore& store, int32_t id, Database* override, const std::string& text) {
  // No string range depends on the caller map. It is dropped so that the next number access does
  // not pick it up.
  if (id < 1000000000) store.CallerMapNumber = -1;
  if (id >= 1000000000) {
    DatabaseCell cell = DecodeDatabaseCell(id, override);
    if (cell.db) {
      GrowToEntry(cell);
      // A refusal is reported with the message for text written to a number cell of that database.
      if (!SetDatabaseString(*cell.db, cell.type, cell.entry, cell.field, text))
        ReportStoreInto(id, cell.textIntoNumber);
      return;
    }
  } else if (InRange(id, 1500000, 1600000)) {
    ReportAtLocation(CatalogueText(u"格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません"));
    return;
  } else if (InRange(id, 3000000, 4000000)) {
    const size_t index = id % 1000000;
    // Grows to fit the index, filling the gap with empty strings.
    if (store.Strings.size() <= index) store.Strings.resize(index + 1);
    store.Strings[index] = text;
    return;
  } else if (InRange(id, 9100000, 9190000) && id % 10 == 9) {
    int32_t missing = 0;
    if (Game_Character* target = PropertyTarget(id, missing)) {
      target->SetGraphicName(text);
      // Raised along with the new name to mark that character graphics have changed.
      CharacterGraphicsChanged = 1;
    }
    return;
  } else if (InRange(id, 9100000, 9190000)) {
    return;  // the number properties take no text
  } else if (InRange(id, 9900000, 10000000)) {
    SetStringSystemValue(id % 100000, text);
    return;
  } else if (InRange(id, 15000000, 16000000)) {
    const size_t event = (id % 1000000) / 100, slot = id % 100;
    if (slot >= 5 && slot <= 9) {
      if (store.CommonSelfStrings.size() <= event) store.CommonSelfStrings.resize(event + 1);
      auto& strings = store.CommonSelfStrings[event];
      // Slot 5 needs one element and slot 9 needs five, hence slot - 4.
      if (strings.size() < slot - 4) strings.resize(slot - 4);
      strings[slot - 5] = text;
    } else {
      ReportStoreInto(id, u"文字列をコモンセルフの整数域に代入しようとしました");
    }
    return;
  }
  // Reached by IDs that can take no text, such as the number sets from 2000000, and by database
  // IDs that match no database.
  ReportAtLocation(
      CatalogueFormat(u"格納先 %d 代入値「%s」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました",
                      id, text.c_str()));
}

namespace {

// Fits SetVariableById to a plain two-argument function pointer: the store is the game's own and
// no override applies.
void SetGameVariable(int32_t id, int32_t value) { SetVariableById(Variables, id, value); }

}  // namespace

// Has to run before any code calls through this pointer, which lets the data side write variables
// without naming the interpreter's store.
void InstallVariableAccess() { DataNeighbours.SetVariable = &SetGameVariable; }

// Command 252: empty entries inserted into a type of the changeable
// database, a run of entries removed from it, or one entry copied over
// another.  The entry-name index follows inserts and removals.
#include <algorithm>

#include "engine/data/Database.h"
#include "engine/interpreter/DatabaseCommands.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/InterpreterReports.h"

namespace {

// Both bounds are tested, so a negative type never becomes a huge index through the cast.
bool IsTypeOf(const Database& db, int32_t type) { return type >= 0 && static_cast<size_t>(type) < db.Types.size(); }

void InsertEntries(int32_t type, int32_t at, int32_t count, int32_t entries) {
  if (count < 1) return;
  const int64_t room = int64_t{DATABASE_ENTRY_LIMIT} - entries;
  // Only the free room below the limit is filled: with three places left, a count of 5 becomes 3.
  if (count >= room) count = static_cast<int32_t>(room);
  if (!IsTypeOf(ChangeableDatabase, type)) return;
  // The name index is shifted only after the insert reports success, so a refused insert leaves
  // names and entries in step.
  if (InsertDatabaseEntries(ChangeableDatabase, type, at, count))
    ShiftDatabaseNameIndex(DATABASE_CHANGEABLE, type, at, count);
}

void RemoveEntries(int32_t type, int32_t at, int32_t count, int32_t entries) {
  if (count < 1) return;
  // A run past the end is cut to the tail: with 10 entries, at 7 and count 5, only 3 are removed.
  if (int64_t{count} >= int64_t{entries} - at) count = entries - at;
  if (type < 0 || at < 0 || count < 0 || !IsTypeOf(ChangeableDatabase, type) || entries < 1 || at >= entries) return;
  std::vector<DatabaseEntry>& list = ChangeableDatabase.Types[type].Entries;
  list.erase(list.begin() + at, list.begin() + at + count);
  ShiftDatabaseNameIndex(DATABASE_CHANGEABLE, type, at, -count);
}

void CopyEntry(int32_t type, int32_t to, int32_t from, int32_t entries) {
  // A negative source number stands for entry 0, so -1 copies the first entry.
  const int32_t source = std::max(from, 0);
  if (type < 0 || !IsTypeOf(ChangeableDatabase, type) || to < 0 || to > DATABASE_ENTRY_LIMIT - 1 || source >= entries) {
    ReportAtLocation(CatalogueText(u"「このイベント」のID番号のイベントが見つかりません。"));
    return;
  }
  // The type grows before any entry is addressed: copying onto entry 12 of a 10-entry type first
  // makes it 13 entries long.
  if (to >= entries) SetDatabaseEntryCount(ChangeableDatabase, type, to + 1);
  std::vector<DatabaseEntry>& list = ChangeableDatabase.Types[type].Entries;
  if (to != source) list[to].Assign(list[source]);
}

}  // namespace

CommandResult CommandDatabaseInsertRemove(EventInterpreter& interp) {
  const EventCommand& command = *interp.currentCommand;
  DatabaseCommandTarget t = ReadDatabaseCommandTarget(interp, command);
  if (t.database != DATABASE_CHANGEABLE) {
    ReportAtLocation(CatalogueText(u"DB操作：データの挿入/抜き取り　CDB以外のデータベース操作はできません"));
    return COMMAND_CONTINUE;
  }
  if (!LookUpDatabaseNames(command, t.word, t.database, t.type, t.entry, nullptr)) return COMMAND_CONTINUE;
  const int32_t type = t.type, entry = t.entry;
  // This only reports; the command goes on, and RemoveEntries and CopyEntry make their own range
  // checks.
  ReportNegativeTypeAndEntry(type, entry);
  // Argument 5 is a count for inserts and removals, but the number of the source entry for a copy.
  const int32_t count = EventInterpreterGetValue(interp, command.Argument(5));
  const int32_t entries = GetDatabaseEntryCount(ChangeableDatabase, type);
  switch ((t.word >> 12) & 15) {
    case 0: InsertEntries(type, entry, count, entries); break;
    case 1: RemoveEntries(type, entry, count, entries); break;
    case 2: CopyEntry(type, entry, count, entries); break;
    default: break;
  }
  return COMMAND_CONTINUE;
}

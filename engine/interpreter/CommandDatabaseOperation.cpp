// Command 250: one database cell written, or the databases read into a
// variable (a cell, the name or number of a type, entry or field, a count),
// or entries of the changeable database reset; types, entries and fields by
// number or by name.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "engine/data/Database.h"
#include "engine/interpreter/DatabaseCommands.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/presentation/TextCodes.h"

namespace {

// Start of each database's range of cell IDs; FormCellId adds type, entry and field to it.
constexpr int32_t kUserBase = 1000000000, kChangeableBase = 1100000000, kSystemBase = 1300000000;
// Flags in the command word: the type, entry or field comes from text 1, 2 or 3 instead of from
// its number argument.
constexpr int32_t kTypeByName = 0x10000, kEntryByName = 0x20000, kFieldByName = 0x40000;
// Special values compared with the raw arguments 2 and 3; their combination tells a plain cell
// access from a reset, a name or a count.
constexpr int32_t kReset = -2, kItem = -3, kCount = -1;

// Every code but the changeable and system ones gets the user base, so unknown codes have to be
// refused before this, as CommandDatabaseOperation does through DatabaseOfCode.
int32_t CellBase(int32_t database) {
  return database == DATABASE_CHANGEABLE ? kChangeableBase : database == DATABASE_SYSTEM ? kSystemBase : kUserBase;
}

// The cell's variable ID, after the database's own range report refused
// numbers that would reach another cell.
bool FormCellId(int32_t database, int32_t type, int32_t entry, int32_t field, int32_t& id) {
  // The check has to come before the sum: field 100 of entry 0 would give the same ID as field 0
  // of entry 1.
  if (!IsDatabaseCellAddress(*DatabaseOfCode(database), type, entry, field)) return false;
  // User database, type 2, entry 5, field 3: 1000000000 + 2000000 + 500 + 3 = 1002000503.
  id = CellBase(database) + type * 1000000 + entry * 100 + field;
  return true;
}

bool IsTypeOf(const Database& db, int32_t type) { return type >= 0 && static_cast<size_t>(type) < db.Types.size(); }

// -------------------------------------------------------------- names

bool FindName(const std::map<std::string, int32_t>& names, const std::string& name, int32_t& number) {
  const auto found = names.find(name);
  if (found == names.end()) return false;
  number = found->second;
  return true;
}

// The leading decimal integer of a text: white space, a sign, digits; 0 when
// there is none.
int64_t LeadingNumber(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// Each "\d[N]" of a field name becomes N + the field number; a marker
// without its "]" loses its "\d".
std::string SubstituteFieldNumbers(std::string name, int32_t field) {
  // The search starts again from the front after each change. Every pass takes away one backslash
  // and adds none, so the loop ends.
  for (size_t at = name.find("\\d["); at != std::string::npos; at = name.find("\\d[")) {
    const size_t close = name.find(']', at + 3);
    if (close == std::string::npos) {
      name.erase(at, 2);
      continue;
    }
    // at + 3 skips the marker's three characters. In field 3, "Item\d[10]" becomes "Item13"; an
    // empty bracket counts as 0 and gives "Item3".
    const int64_t number = LeadingNumber(name.substr(at + 3, close - at - 3)) + field;
    name.replace(at, close - at + 1, std::to_string(number));
  }
  return name;
}

// -------------------------------------------------------------- the command

struct Operation {
  // One decoded command, handed to the read and write helpers. It holds references to the
  // interpreter, command and database, so it must not outlive the call that built it.
  EventInterpreter& interp;
  const EventCommand& command;
  int32_t word;
  int32_t database;
  Database& db;
  // These are the numbers after variables and names were resolved. The special values are mostly
  // tested on the raw arguments of the command instead.
  int32_t type, entry, field;

  // Where the value comes from or goes to: 0 uses argument 5 directly, 1 takes a variable ID out
  // of the variable that argument 5 names, and 2 is the command's own text when writing.
  int kind() const { return word & 15; }
  int op() const { return (word >> 4) & 15; }
  int32_t V(int32_t id) const { return EventInterpreterGetValue(interp, id); }
  std::string S(int32_t id) const { return EventInterpreterGetString(interp, id); }
  std::string Expanded(const std::string& text) const { return ExpandTextForEvent(interp, text); }
};

// Whole-type reset: back to the loaded entry count, every entry emptied.
// A type loaded without entries ends up empty.
void ResetChangeableType(int32_t type) {
  Database& db = ChangeableDatabase;
  if (!IsTypeOf(db, type)) return;
  // A type beyond the recorded counts keeps its present number of entries and only has their
  // contents reset.
  if (static_cast<size_t>(type) < LoadedEntryCounts.size()) {
    const int32_t loaded = LoadedEntryCounts[type];
    if (loaded < 0)
      db.Types[type].Entries.clear();
    else
      SetDatabaseEntryCount(db, type, loaded);
  }
  // The count is read after the resize, so entries that were just added back are reset as well.
  const int32_t count = static_cast<int32_t>(db.Types[type].Entries.size());
  for (int32_t e = 0; e < count; ++e) ResetDatabaseEntry(db, type, e);
}

// The resets of arguments 2 or 3 given as -2: true when the command asked
// for one (whichever database it names).
bool ResetRequested(const Operation& o) {
  // The raw arguments decide whether this is a reset. A variable that merely holds -2 is none, and
  // ends in the negative-number reports.
  if (o.command.Argument(2) != kReset && o.command.Argument(3) != kReset) return false;
  // True even for a type that does not exist: Write must still stop, since the -2 is no cell
  // number.
  if (!IsTypeOf(ChangeableDatabase, o.type)) return true;
  // The entry is tested first, so with -2 in both places the whole type is reset and not a single
  // entry.
  if (o.entry == kReset)
    ResetChangeableType(o.type);
  else if (o.field == kReset)
    ResetDatabaseEntry(ChangeableDatabase, o.type, o.entry);
  return true;
}

// The write side's three negative-number reports; true when none was made.
bool WriteNumbersPositive(const Operation& o) {
  // All three numbers are tested without an early return, so a command with several negative
  // numbers gets a report for each.
  bool fine = true;
  if (o.type < 0) {
    ReportInterpreterError(CatalogueText(u"DB操作：タイプ番号がマイナスです！"), IntToText(o.type), FormatErrorLocation());
    fine = false;
  }
  if (o.entry < 0) {
    ReportInterpreterError(CatalogueFormat(u"DB操作：データ番号がマイナスです！ => データ %d", o.entry),
                           FormatErrorLocation(), "");
    fine = false;
  }
  if (o.field < 0) {
    ReportInterpreterError(CatalogueText(u"DB操作：内容番号がマイナスです！"), IntToText(o.field), FormatErrorLocation());
    fine = false;
  }
  return fine;
}

// The read side's: each with the location and an empty text.
bool ReadNumbersPositive(const Operation& o) {
  const bool typeFine = o.type >= 0, entryFine = o.entry >= 0, fieldFine = o.field >= 0;
  if (!typeFine) ReportAtLocation(CatalogueText(u"DB操作：タイプ番号がマイナスです！"));
  if (!entryFine) ReportAtLocation(CatalogueFormat(u"DB操作：データ番号がマイナスです！ => データ %d", o.entry));
  if (!fieldFine) ReportAtLocation(CatalogueText(u"DB操作：内容番号がマイナスです！"));
  return typeFine && entryFine && fieldFine;
}

// Only the operators that combine read the old value: a cell past its
// type's end is not read (and reported) before the write grows the type.
bool Combines(int op) { return op >= 1 && op <= 7; }

void StoreNumber(const Operation& o, int32_t target, int32_t x) {
  // For plain assignment the old value is passed as 0, which operator 0 ignores.
  const int32_t old = Combines(o.op()) ? o.V(target) : 0;
  int32_t out = 0;
  // Operator codes above 7 make ApplyDatabaseOperator return false, and the target then keeps its
  // value.
  if (ApplyDatabaseOperator(old, x, o.op(), out)) EventInterpreterSetValue(o.interp, target, out);
}

// Operator 0 stores the text, 1 appends it to the old text; others nothing.
void StoreText(const Operation& o, int32_t target, const std::string& text) {
  if (o.op() == 0)
    EventInterpreterSetString(o.interp, target, text);
  else if (o.op() == 1)
    EventInterpreterSetString(o.interp, target, o.S(target) + text);
}

void WriteNumberCell(const Operation& o, int32_t cell) {
  const int32_t source = o.command.Argument(5);
  int32_t x = 0;
  // Each refused case returns before StoreNumber, so a mismatch between text and number leaves the
  // cell as it was.
  switch (o.kind()) {
    case 0:
      if (!IsNumericVariableId(source))
        return ReportAtLocation(CatalogueText(u"DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました"));
      x = o.V(source);
      break;
    case 1: {
      // The first read gives an ID, the second the value: if the source variable holds 1100000205,
      // the number comes from the changeable database, type 0, entry 2, field 5.
      const int32_t id = o.V(source);
      if (!IsNumericVariableId(id))
        return ReportInterpreterError(CatalogueText(u"DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました"),
                                      CatalogueFormat(u"代入先 %d", cell), FormatErrorLocation());
      x = o.V(id);
      break;
    }
    case 2:
      return ReportAtLocation(CatalogueText(u"DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました"));
    default: return;
  }
  StoreNumber(o, cell, x);
}

void WriteTextCell(const Operation& o, int32_t cell) {
  const int32_t source = o.command.Argument(5);
  std::string text;
  // The mirror of WriteNumberCell: here a numeric source is refused, and kind 2 is accepted, with
  // the command's first text expanded before it is stored.
  switch (o.kind()) {
    case 0:
      if (IsNumericVariableId(source))
        return ReportInterpreterError(CatalogueText(u"DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました"),
                                      FormatErrorLocation(), IntToText(cell));
      text = o.S(source);
      break;
    case 1: {
      const int32_t id = o.V(source);
      if (IsNumericVariableId(id))
        return ReportAtLocation(CatalogueText(u"DB書込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました"));
      text = o.S(id);
      break;
    }
    case 2: text = o.Expanded(o.command.Texts.empty() ? std::string() : o.command.Texts[0]); break;
    default: return;
  }
  StoreText(o, cell, text);
}

void Write(const Operation& o) {
  // Resets go first, because their -2 would otherwise be reported as a negative entry or field
  // number.
  if (ResetRequested(o) || !WriteNumbersPositive(o)) return;
  int32_t cell = 0;
  if (!FormCellId(o.database, o.type, o.entry, o.field, cell)) return;
  // The ID of the cell itself tells whether it holds a number or a text, which decides the helper
  // and the sources allowed.
  if (IsNumericVariableId(cell))
    WriteNumberCell(o, cell);
  else
    WriteTextCell(o, cell);
}

// A type, entry or field item: its number with the name flag, else its name
// text; `message` is the report of a name read into a number target.
void ReadItem(const Operation& o, int32_t target, bool byNumber, int32_t number, const std::string& name,
              const char16_t* message) {
  // Nothing is converted between the two kinds: a number goes only to a numeric target and a name
  // only to a text target, else a report is made.
  const bool numberTarget = IsNumericVariableId(target);
  if (byNumber) {
    if (!numberTarget)
      return ReportAtLocation(CatalogueText(u"DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました"));
    return StoreNumber(o, target, number);
  }
  if (numberTarget) return ReportAtLocation(CatalogueFormat(message, target));
  StoreText(o, target, o.Expanded(name));
}

void ReadCount(const Operation& o, int32_t target) {
  // -1 means that no count was obtained, and leads to the report of a missing type below.
  int32_t count = -1;
  if (o.command.Argument(2) == kCount) {
    // The count >= 0 test below keeps a -1 from turning into -11, which would slip past the check
    // for a missing type.
    count = GetDatabaseEntryCount(o.db, o.type);
    // The loader gives these system types ten entries more than the file.
    if (o.database == DATABASE_SYSTEM && o.type >= 1 && o.type <= 3 && count >= 0) count -= 10;
  }
  // Tested after argument 2, so when both are -1 the field count replaces the entry count.
  if (o.command.Argument(3) == kCount) count = GetDatabaseFieldCount(o.db, o.type);
  if (count == -1) {
    const char16_t* label = o.database == DATABASE_CHANGEABLE ? u"可変DB タイプ%d"
                            : o.database == DATABASE_SYSTEM   ? u"ｼｽﾃﾑDB タイプ%d"
                                                              : u"ユーザDB タイプ%d";
    return ReportInterpreterError(CatalogueText(u"DB読込 ERROR：読み込もうとしたタイプ番号が存在しません "),
                                  CatalogueFormat(label, o.type), FormatErrorLocation());
  }
  StoreNumber(o, target, count);
}

void ReadCell(const Operation& o, int32_t target) {
  if (!ReadNumbersPositive(o)) return;
  int32_t cell = 0;
  if (!FormCellId(o.database, o.type, o.entry, o.field, cell)) return;
  // Cell and target must be of the same kind. A text cell is expanded before it is stored, so the
  // target receives the result and not the codes.
  if (IsNumericVariableId(cell)) {
    if (!IsNumericVariableId(target))
      return ReportInterpreterError(CatalogueText(u"DB読込 ERROR6：文字列を格納すべき場所に変数を代入しようとしました"),
                                    CatalogueFormat(u"代入先 %d 代入元 %d", target, cell), FormatErrorLocation());
    return StoreNumber(o, target, o.V(cell));
  }
  if (IsNumericVariableId(target))
    return ReportAtLocation(
        CatalogueFormat(u"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (%dを%dに)", cell, target));
  StoreText(o, target, o.Expanded(o.S(cell)));
}

void Read(const Operation& o) {
  const int32_t a2 = o.command.Argument(2), a3 = o.command.Argument(3);
  // With kind 1, argument 5 names a variable that holds the ID of the target; otherwise it is the
  // target's ID itself.
  const int32_t target = o.kind() == 1 ? o.V(o.command.Argument(5)) : o.command.Argument(5);
  // The order of these tests matters: -3 in both places asks for the type, in argument 3 alone for
  // the entry, in argument 2 alone for the field. Tested later, the double case would be taken for
  // an entry.
  if (a2 == kItem && a3 == kItem)
    return ReadItem(o, target, o.word & kTypeByName, o.type, GetDatabaseTypeName(o.db, o.type),
                    u"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を%dに)");
  if (a3 == kItem)
    return ReadItem(o, target, o.word & kEntryByName, o.entry, GetDatabaseEntryName(o.db, o.type, o.entry, 0),
                    u"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (データ名を%dに)");
  if (a2 == kItem)
    return ReadItem(o, target, o.word & kFieldByName, o.field,
                    SubstituteFieldNumbers(GetDatabaseFieldName(o.db, o.type, o.field), o.field),
                    u"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (項目名を%dに)");
  // Counts come after the items, so -3 in argument 2 with -1 in argument 3 reads a field name and
  // not a count.
  if (a2 == kCount || a3 == kCount) return ReadCount(o, target);
  ReadCell(o, target);
}

}  // namespace

// The code comes from four bits of a command word, so values without a database do occur; callers
// test for the null result before they go on.
Database* DatabaseOfCode(int32_t code) {
  switch (code) {
    case DATABASE_CHANGEABLE: return &ChangeableDatabase;
    case DATABASE_SYSTEM: return &SystemDatabase;
    case DATABASE_USER: return &UserDatabase;
    default: return nullptr;
  }
}

bool LookUpDatabaseNames(const EventCommand& command, int32_t word, int32_t database, int32_t& type,
                         int32_t& entry, int32_t* field) {
  // Text 0 is the text to write; 1 to 3 are the names. With fewer than four texts the name flags
  // are ignored and the numbers stay as they were evaluated.
  if (!(word & (kTypeByName | kEntryByName | kFieldByName)) || command.Texts.size() < 4) return true;
  // `database` must be a code that DatabaseOfCode knows, as it is an index here and its result is
  // dereferenced below. The commands check it before they call.
  const DatabaseNameIndex& index = DatabaseNameIndexes[database];
  // The type is resolved first because entry and field names are indexed per type; the lookups
  // below use the number just written to `type`.
  if ((word & kTypeByName) && !FindName(index.TypeNumbers, command.Texts[1], type)) {
    ReportInterpreterError(CatalogueText(u"【DB操作】 以下のタイプ名は存在しません"), command.Texts[1],
                           FormatErrorLocation());
    return false;
  }
  // A type given by number may lie outside the lists. It then counts as unknown, and an entry or
  // field name asked for in it is reported as missing instead of indexing past the end.
  const bool typeKnown = IsTypeOf(*DatabaseOfCode(database), type) && static_cast<size_t>(type) < index.EntryNumbers.size();
  if ((word & kEntryByName) && !(typeKnown && FindName(index.EntryNumbers[type], command.Texts[2], entry))) {
    ReportInterpreterError(CatalogueFormat(u"【DB操作】 タイプ%d  には以下のデータ名は存在しません", type),
                           command.Texts[2], FormatErrorLocation());
    return false;
  }
  // Commands that work on whole entries pass a null `field`, which leaves the field flag without
  // effect.
  if (field && (word & kFieldByName) && !(typeKnown && FindName(index.FieldNumbers[type], command.Texts[3], *field))) {
    ReportInterpreterError(CatalogueFormat(u"【DB操作】 タイプ%d データ%d には以下の項目名は存在しません", type, entry),
                           command.Texts[3], FormatErrorLocation());
    return false;
  }
  return true;
}

bool ApplyDatabaseOperator(int32_t old, int32_t x, int op, int32_t& out) {
  // Results are worked out in 64 bits and cut to the low 32, so 2147483647 + 1 gives -2147483648
  // without signed overflow.
  const auto wrap = [](int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); };
  switch (op) {
    case 0: out = x; return true;
    case 1: out = wrap(int64_t{old} + x); return true;
    case 2: out = wrap(int64_t{old} - x); return true;
    case 3: out = wrap(int64_t{old} * x); return true;
    // Division by zero keeps the old value, while the remainder by zero gives 0. The 64-bit
    // operands also cover INT32_MIN / -1, which does not fit in 32 bits.
    case 4: out = x == 0 ? old : wrap(int64_t{old} / x); return true;
    case 5: out = x == 0 ? 0 : static_cast<int32_t>(int64_t{old} % x); return true;
    case 6: out = std::max(old, x); return true;
    case 7: out = std::min(old, x); return true;
    // `out` is left untouched here, so callers may pass the target itself as `out`.
    default: return false;
  }
}

DatabaseCommandTarget ReadDatabaseCommandTarget(EventInterpreter& interp, const EventCommand& command) {
  // Fields of the word from the lowest bit, four bits each: kind, operator, database, mode; the
  // name flags follow from bit 16. 0x11021 means kind 1, operator 2, database 0, mode 1 and the
  // type by name.
  const int32_t word = command.Argument(4);
  return {word, (word >> 8) & 15, EventInterpreterGetValue(interp, command.Argument(1)),
          EventInterpreterGetValue(interp, command.Argument(2))};
}

// Both numbers are tested before returning, so two bad numbers give two reports.
bool ReportNegativeTypeAndEntry(int32_t type, int32_t entry) {
  if (type < 0) ReportAtLocation(CatalogueText(u"DB操作：タイプ番号がマイナスです！"));
  if (entry < 0) ReportAtLocation(CatalogueFormat(u"DB操作：データ番号がマイナスです！ => データ %d", entry));
  return type >= 0 && entry >= 0;
}

CommandResult CommandDatabaseOperation(EventInterpreter& interp) {
  EventCommand& command = *interp.currentCommand;
  // Filled jump information marks a compiled command, which never reaches the interpreted path
  // below.
  if (!command.JumpInfo.empty()) {
    // A command the prescan compiled runs as its compiled code does.
    const std::vector<int32_t>& j = command.JumpInfo;
    const std::vector<int32_t*>& a = command.OperandAddresses;
    // CompiledDatabaseAccess reads j up to index 6 and follows addresses 1 and 2 without tests of
    // its own, so they are checked here. An incomplete command is passed over.
    const bool whole = j.size() >= 7 && a.size() >= 3 && a[1] && a[2];
    // j[3] holds the direction: 0 writes, 1 reads, and any other value does nothing.
    if (whole && (j[3] == 0 || j[3] == 1)) return CompiledDatabaseAccess(command, j[3] == 0);
    return COMMAND_CONTINUE;
  }
  const int32_t word = command.Argument(4);
  const int32_t database = (word >> 8) & 15;
  Database* db = DatabaseOfCode(database);
  if (!db) return COMMAND_CONTINUE;
  int32_t type = EventInterpreterGetValue(interp, command.Argument(1));
  int32_t entry = EventInterpreterGetValue(interp, command.Argument(2));
  int32_t field = EventInterpreterGetValue(interp, command.Argument(3));
  // Names overwrite the numbers evaluated above; a name that is not found ends the command after
  // its report.
  if (!LookUpDatabaseNames(command, word, database, type, entry, &field)) return COMMAND_CONTINUE;
  const Operation operation{interp, command, word, database, *db, type, entry, field};
  switch ((word >> 12) & 15) {
    case 0: Write(operation); break;
    case 1: Read(operation); break;
    default: break;
  }
  return COMMAND_CONTINUE;
}



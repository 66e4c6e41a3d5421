// Reading and changing the cells and entry lists of a database.
#include <algorithm>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/TextUtil.h"

namespace {

// Any code other than the two named ones gets the user database's label.
const char* DatabaseLabel(const Database& db) {
  switch (db.Code) {
    case DATABASE_CHANGEABLE: return GetMessageTextUtf8(u"可変DB");
    case DATABASE_SYSTEM: return GetMessageTextUtf8(u"システムDB");
    default: return GetMessageTextUtf8(u"ユーザDB");
  }
}

bool HasType(const Database& db, int32_t type) { return type >= 0 && static_cast<size_t>(type) < db.Types.size(); }

void ReportMissingType(const char* label, int32_t type) {
  ReportRuntimeError(
      FormatText(GetMessageTextUtf8(u"【%s】エラー：存在しないタイプ番号 %d を読みに行っています"), label, type), "", "");
}

void ReportMissingEntry(const char* label, int32_t type, int32_t entry) {
  ReportRuntimeError(FormatText(GetMessageTextUtf8(u"【%s】エラー：タイプ %d に存在しないデータ番号 %d を読みに行っています"),
                                label, type, entry),
                     "", "");
}

void ReportMissingField(const char* label, int32_t type, int32_t entry, int32_t field, int32_t fields) {
  ReportRuntimeError(GetMessageTextUtf8(u"エラー：存在しない内容番号を読みに行っています"),
                     FormatText(GetMessageTextUtf8(u"【%s】タイプ %d データ番号%d 項目%d(Max%d種)"), label, type, entry,
                                field, fields),
                     "");
}

// The cell's field code after checking type, entry and field; reports the
// first number out of range and gives 0.
int32_t CheckedFieldCode(Database& db, int32_t type, int32_t entry, int32_t field) {
  const char* label = DatabaseLabel(db);
  if (!HasType(db, type)) {
    ReportMissingType(label, type);
    return 0;
  }
  // Each check guards the next lookup: Types is indexed only after HasType, and the fields are
  // counted only for a type that exists.
  const DatabaseTypeData& data = db.Types[type];
  if (entry < 0 || static_cast<size_t>(entry) >= data.Entries.size()) {
    ReportMissingEntry(label, type, entry);
    return 0;
  }
  const int32_t fields = static_cast<int32_t>(data.FieldCodes.size());
  if (field < 0 || field >= fields) {
    ReportMissingField(label, type, entry, field, fields);
    return 0;
  }
  return data.FieldCodes[field];
}

// Field codes come in two blocks of 1000, and the offset within a block is the slot in the entry's
// list: DATABASE_NUMBER_FIELD + 3 means Numbers[3]. Callers rely on 0, the result for a missing
// cell, lying outside both blocks.
bool IsNumberCode(int32_t code) { return code >= DATABASE_NUMBER_FIELD && code < DATABASE_NUMBER_FIELD + 1000; }
bool IsTextCode(int32_t code) { return code >= DATABASE_TEXT_FIELD && code < DATABASE_TEXT_FIELD + 1000; }

// The field code of an existing cell, or 0 when type, entry or field is missing.
int32_t QuietFieldCode(const Database& db, int32_t type, int32_t entry, int32_t field) {
  if (!HasType(db, type)) return 0;
  const DatabaseTypeData& data = db.Types[type];
  if (entry < 0 || static_cast<size_t>(entry) >= data.Entries.size()) return 0;
  if (field < 0 || static_cast<size_t>(field) >= data.FieldCodes.size()) return 0;
  return data.FieldCodes[field];
}

}  // namespace

// Compares the numbers with fixed upper limits only, not with what the database holds, so true
// does not mean that the cell exists.
bool IsDatabaseCellAddress(const Database& db, int32_t type, int32_t entry, int32_t field) {
  const char* label = DatabaseLabel(db);
  if (type > DATABASE_TYPE_ADDRESS_LIMIT) {
    ReportMissingType(label, type);
    return false;
  }
  // DATABASE_ENTRY_LIMIT is a count, so the highest entry is one below it, while the type and
  // field limits are themselves still accepted.
  if (entry > DATABASE_ENTRY_LIMIT - 1) {
    ReportMissingEntry(label, type, entry);
    return false;
  }
  if (field > DATABASE_FIELD_ADDRESS_LIMIT) {
    ReportMissingField(label, type, entry, field, GetDatabaseFieldCount(db, type));
    return false;
  }
  return true;
}

// Three failures give 0: a missing cell is reported, a field that is not a number leaves no trace,
// and a slot past the entry's Numbers raises DbReadErrorCount. The caller cannot tell them from a
// stored 0.
int32_t GetDatabaseInt(Database& db, int32_t type, int32_t entry, int32_t field) {
  int32_t code = CheckedFieldCode(db, type, entry, field);
  if (!IsNumberCode(code)) return 0;
  const std::vector<int32_t>& numbers = db.Types[type].Entries[entry].Numbers;
  size_t slot = static_cast<size_t>(code - DATABASE_NUMBER_FIELD);
  if (slot >= numbers.size()) {
    ++DbReadErrorCount;
    return 0;
  }
  return numbers[slot];
}

// Gives null, without a report, when there is no such number. The pointer leads straight into the
// entry's Numbers, so resizing or inserting entries of this type can leave it dangling; fetch it
// again after such a change.
int32_t* GetDatabaseIntPtr(Database& db, int32_t type, int32_t entry, int32_t field) {
  int32_t code = QuietFieldCode(db, type, entry, field);
  if (!IsNumberCode(code)) return nullptr;
  std::vector<int32_t>& numbers = db.Types[type].Entries[entry].Numbers;
  size_t slot = static_cast<size_t>(code - DATABASE_NUMBER_FIELD);
  return slot < numbers.size() ? &numbers[slot] : nullptr;
}

std::string GetDatabaseString(Database& db, int32_t type, int32_t entry, int32_t field) {
  // The quiet lookup decides, and the second one is made only for its report of the number out of
  // range. An existing field whose stored code is 0 also gives the error text, but nothing is
  // reported.
  if (QuietFieldCode(db, type, entry, field) == 0) {
    CheckedFieldCode(db, type, entry, field);
    return "<<ERROR>>";
  }
  int32_t code = db.Types[type].FieldCodes[field];
  if (!IsTextCode(code)) return "";
  const std::vector<std::string>& texts = db.Types[type].Entries[entry].Texts;
  size_t slot = static_cast<size_t>(code - DATABASE_TEXT_FIELD);
  if (slot >= texts.size()) {
    ++DbReadErrorCount;
    return "";
  }
  return texts[slot];
}

bool SetDatabaseString(Database& db, int32_t type, int32_t entry, int32_t field, const std::string& text) {
  int32_t code = QuietFieldCode(db, type, entry, field);
  if (!IsTextCode(code)) return false;
  DatabaseEntry& cell = db.Types[type].Entries[entry];
  size_t slot = static_cast<size_t>(code - DATABASE_TEXT_FIELD);
  // The writer grows short lists where the readers give up: with slot 4 and 2 texts the list
  // becomes 5 long, and slots 2 and 3 stay empty. Both lists are written so that the two forms of
  // a text agree.
  if (slot >= cell.Texts.size()) cell.Texts.resize(slot + 1);
  if (slot >= cell.WideTexts.size()) cell.WideTexts.resize(slot + 1);
  cell.Texts[slot] = text;
  cell.WideTexts[slot] = Utf8ToWideText(text);
  return true;
}

// An empty type gives -1 just like a missing one, so 0 is never returned.
int32_t GetDatabaseEntryCount(const Database& db, int32_t type) {
  if (!HasType(db, type) || db.Types[type].Entries.empty()) return -1;
  return static_cast<int32_t>(db.Types[type].Entries.size());
}

int32_t GetDatabaseFieldCount(const Database& db, int32_t type) {
  if (!HasType(db, type)) return -1;
  return static_cast<int32_t>(db.Types[type].FieldCodes.size());
}

// Each list gets one slot per field of the type, whatever the field's kind. With 5 fields, code
// offsets 0 to 4 fit in either block.
DatabaseEntry MakeEmptyDatabaseEntry(const DatabaseTypeData& type) {
  DatabaseEntry entry;
  entry.Numbers.assign(type.FieldCodes.size(), 0);
  entry.Texts.assign(type.FieldCodes.size(), std::string());
  entry.WideTexts.assign(type.FieldCodes.size(), std::u16string());
  return entry;
}

// Shrinking drops entries from the end and growing adds blank ones; the entries that remain keep
// their values.
void SetDatabaseEntryCount(Database& db, int32_t type, int32_t count) {
  if (!HasType(db, type)) {
    ReportRuntimeError(
        FormatText(GetMessageTextUtf8(u"このDBにタイプ%dは存在しません、対象DBを間違えていないかご確認下さい"), type),
        "", "");
    return;
  }
  // No cell ID addresses an entry past the limit, so no type grows beyond it.
  if (count < 0 || count > DATABASE_ENTRY_LIMIT) return;
  DatabaseTypeData& data = db.Types[type];
  data.Entries.resize(static_cast<size_t>(count), MakeEmptyDatabaseEntry(data));
}

bool InsertDatabaseEntries(Database& db, int32_t type, int32_t at, int32_t count) {
  if (type < 0 || at < 0 || count < 0 || !HasType(db, type)) return false;
  DatabaseTypeData& data = db.Types[type];
  // The entries the type holds once it reaches at, so that a far insertion
  // point cannot grow the list past the limit either.
  int64_t reach = std::max<int64_t>(static_cast<int64_t>(data.Entries.size()), at);
  // The sum is made in 64 bits, so a large at and count cannot wrap round and pass the test.
  if (reach + count > DATABASE_ENTRY_LIMIT) return false;
  // The insertion point must lie within the list or at its end, so a gap is filled with blank
  // entries first: with 3 entries, at 10 and count 2, the list grows to 10 and then to 12.
  if (data.Entries.empty() || static_cast<size_t>(at) >= data.Entries.size()) {
    data.Entries.resize(static_cast<size_t>(at), MakeEmptyDatabaseEntry(data));
  }
  data.Entries.insert(data.Entries.begin() + at, static_cast<size_t>(count), MakeEmptyDatabaseEntry(data));
  return true;
}

// Blanks the values but keeps the entry and the lengths of its lists, so entry numbers and slots
// stay the same. An entry past the end is passed over without a report, unlike a negative one.
void ResetDatabaseEntry(Database& db, int32_t type, int32_t entry) {
  if (!HasType(db, type)) {
    ReportRuntimeError(FormatText(GetMessageTextUtf8(u"DB初期化:初期化しようとしたタイプ番号%dがありません"), type), "",
                       "");
    return;
  }
  if (entry < 0) {
    ReportRuntimeError(
        FormatText(GetMessageTextUtf8(u"DB初期化:初期化しようとしたデータ番号 %d はマイナスです"), entry), "", "");
    return;
  }
  std::vector<DatabaseEntry>& entries = db.Types[type].Entries;
  if (static_cast<size_t>(entry) >= entries.size()) return;
  DatabaseEntry& cell = entries[entry];
  for (int32_t& number : cell.Numbers) number = 0;
  for (std::string& text : cell.Texts) text.clear();
  for (std::u16string& text : cell.WideTexts) text.clear();
}

// The changeable database's part of a save, and the database cells that the
// variables of a save address.
#include "engine/data/SaveParts_Internal.h"

#include "engine/data/SaveStream.h"
#include "engine/base/TextUtil.h"

namespace {

constexpr int32_t CHANGEABLE_DATABASE_ID = 1100000000;
constexpr int32_t CHANGEABLE_DATABASE_ID_END = 1200000000;

// Bytes at least taken by one stored entry, one stored text.
constexpr size_t ENTRY_MIN_BYTES = 8;
constexpr size_t TEXT_MIN_BYTES = 4;

void WriteEntry(SaveStream& stream, const DatabaseEntry& entry) {
  stream.WriteInt32(static_cast<int32_t>(entry.Numbers.size()));
  for (int32_t number : entry.Numbers) stream.WriteInt32(number);
  stream.WriteInt32(static_cast<int32_t>(entry.Texts.size()));
  for (const std::string& text : entry.Texts) stream.WriteText32(text);
}

bool ReadEntry(SaveStream& stream, DatabaseEntry& entry) {
  int32_t count = 0;
  if (!stream.ReadCount(count, 4)) return false;
  entry.Numbers.assign(static_cast<size_t>(count), 0);
  for (int32_t& number : entry.Numbers) {
    if (!stream.ReadInt32(number)) return false;
  }
  if (!stream.ReadCount(count, TEXT_MIN_BYTES)) return false;
  entry.Texts.assign(static_cast<size_t>(count), "");
  entry.WideTexts.assign(static_cast<size_t>(count), u"");
  for (int32_t i = 0; i < count; ++i) {
    if (!stream.ReadTextUtf8(entry.Texts[i])) return false;
    entry.WideTexts[i] = Utf8ToWide(entry.Texts[i]);
  }
  return true;
}

bool ReadType(SaveStream& stream, DatabaseTypeData& type) {
  int32_t count = 0;
  if (!stream.ReadCount(count, ENTRY_MIN_BYTES)) return false;
  type.Entries.resize(static_cast<size_t>(count));
  for (DatabaseEntry& entry : type.Entries) {
    if (!ReadEntry(stream, entry)) return false;
  }
  return true;
}

// Type, entry and field of a changeable-database variable ID, or false for
// any other ID.
bool SplitDatabaseId(int32_t id, int32_t& type, int32_t& entry, int32_t& field) {
  if (id < CHANGEABLE_DATABASE_ID || id >= CHANGEABLE_DATABASE_ID_END) return false;
  const int32_t rest = id - CHANGEABLE_DATABASE_ID;
  type = rest / 1000000;
  entry = rest % 1000000 / 100;
  field = rest % 100;
  return true;
}

}  // namespace

bool SaveChangeableDatabasePart(SaveStream& stream, const GameSnapshot& snapshot) {
  const std::vector<DatabaseTypeData>& types = snapshot.changeableDatabase.Types;
  stream.WriteInt32(static_cast<int32_t>(types.size()));
  for (const DatabaseTypeData& type : types) {
    stream.WriteInt32(static_cast<int32_t>(type.Entries.size()));
    for (const DatabaseEntry& entry : type.Entries) WriteEntry(stream, entry);
  }
  return true;
}

bool LoadChangeableDatabasePart(SaveStream& stream, GameSnapshot* snapshot) {
  Database& database = snapshot != nullptr ? snapshot->changeableDatabase : ChangeableDatabase;
  int32_t typeCount = 0;
  if (!stream.ReadCount(typeCount, 4)) return false;
  if (database.Types.size() < static_cast<size_t>(typeCount)) {
    database.Types.resize(static_cast<size_t>(typeCount));
  }
  for (int32_t type = 0; type < typeCount; ++type) {
    if (!ReadType(stream, database.Types[type])) return false;
  }
  return true;
}

int32_t GetSnapshotDatabaseVariable(GameSnapshot& snapshot, int32_t id) {
  int32_t type = 0, entry = 0, field = 0;
  if (!SplitDatabaseId(id, type, entry, field)) return 0;
  return GetDatabaseInt(snapshot.changeableDatabase, type, entry, field);
}

std::string GetSnapshotDatabaseString(GameSnapshot& snapshot, int32_t id) {
  int32_t type = 0, entry = 0, field = 0;
  if (!SplitDatabaseId(id, type, entry, field)) return "";
  return GetDatabaseString(snapshot.changeableDatabase, type, entry, field);
}

void SetSnapshotDatabaseVariable(GameSnapshot& snapshot, int32_t id, int32_t value) {
  int32_t type = 0, entry = 0, field = 0;
  if (!SplitDatabaseId(id, type, entry, field)) return;
  if (int32_t* cell = GetDatabaseIntPtr(snapshot.changeableDatabase, type, entry, field)) *cell = value;
}

void SetSnapshotDatabaseString(GameSnapshot& snapshot, int32_t id, const std::string& value) {
  int32_t type = 0, entry = 0, field = 0;
  if (!SplitDatabaseId(id, type, entry, field)) return;
  SetDatabaseString(snapshot.changeableDatabase, type, entry, field, value);
}

// The three game databases (user, changeable, system): per type the field
// codes and entries, the names of types, fields and entries, the naming mode
// of entries, the links between the databases, and the name index.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

inline constexpr int32_t DATABASE_NUMBER_FIELD = 1000;  // 1000 + slot
inline constexpr int32_t DATABASE_TEXT_FIELD = 2000;    // 2000 + slot
inline constexpr int32_t DATABASE_ENTRY_LIMIT = 10000;
inline constexpr int DATABASE_NAME_DEPTH_LIMIT = 50;
// The highest type and field numbers a database-cell variable ID addresses
// (the entry's is DATABASE_ENTRY_LIMIT - 1).
inline constexpr int32_t DATABASE_TYPE_ADDRESS_LIMIT = 99;
inline constexpr int32_t DATABASE_FIELD_ADDRESS_LIMIT = 99;

// Database codes, as the name index and the naming links use them.
inline constexpr int32_t DATABASE_CHANGEABLE = 0;
inline constexpr int32_t DATABASE_SYSTEM = 1;
inline constexpr int32_t DATABASE_USER = 2;

// How a type names its entries.
inline constexpr int32_t DATABASE_NAME_OWN = 0;       // the type's entry names
inline constexpr int32_t DATABASE_NAME_LIST = 1;      // the type's name list
inline constexpr int32_t DATABASE_NAME_PREVIOUS = 2;  // the entry of the previous type
inline constexpr int32_t DATABASE_NAME_OTHER = 3;     // the entry of another database's type

struct DatabaseEntry {
  std::vector<int32_t> Numbers;
  std::vector<std::string> Texts;
  std::vector<std::u16string> WideTexts;

  void Assign(const DatabaseEntry& source);
  bool operator==(const DatabaseEntry&) const = default;
};

struct DatabaseTypeData {
  std::vector<int32_t> FieldCodes;  // in field order
  std::vector<DatabaseEntry> Entries;
  bool operator==(const DatabaseTypeData&) const = default;
};

struct DatabaseTypeDef {
  std::string TypeName;
  std::vector<std::string> FieldNames;
  std::vector<std::string> EntryNames;
  int32_t NameMode = DATABASE_NAME_OWN;
  int32_t NameSourceDatabase = DATABASE_SYSTEM;  // for DATABASE_NAME_OTHER
  int32_t NameSourceType = 0;
  std::vector<std::string> NameList;  // for DATABASE_NAME_LIST
  bool operator==(const DatabaseTypeDef&) const = default;
};

struct Database {
  int32_t Code = DATABASE_USER;
  std::vector<DatabaseTypeData> Types;
  std::vector<DatabaseTypeDef> Defs;
  Database* SystemLink = nullptr;
  Database* UserLink = nullptr;
  Database* ChangeableLink = nullptr;

  explicit Database(int32_t code = DATABASE_USER);
  // The linked database of a code, or none.
  Database* Linked(int32_t code) const;
};

extern Database SystemDatabase;
extern Database UserDatabase;
extern Database ChangeableDatabase;
// Points the links of the three global databases at each other.
void LinkGlobalDatabases();

// Per type of the changeable database: the entry count right after loading,
// -1 for a type without entries.
extern std::vector<int32_t> LoadedEntryCounts;

// ---------------------------------------------------------------- access
// False, with the database's report of the first number out of range, when
// the type, entry or field lies above what a cell's variable ID addresses:
// such an ID would name a cell of another type or database.
bool IsDatabaseCellAddress(const Database& db, int32_t type, int32_t entry, int32_t field);
int32_t GetDatabaseInt(Database& db, int32_t type, int32_t entry, int32_t field);
int32_t* GetDatabaseIntPtr(Database& db, int32_t type, int32_t entry, int32_t field);
std::string GetDatabaseString(Database& db, int32_t type, int32_t entry, int32_t field);
bool SetDatabaseString(Database& db, int32_t type, int32_t entry, int32_t field, const std::string& text);
int32_t GetDatabaseEntryCount(const Database& db, int32_t type);
int32_t GetDatabaseFieldCount(const Database& db, int32_t type);
// Resizes the type to count entries (new ones empty); a negative count or
// one past DATABASE_ENTRY_LIMIT changes nothing.
void SetDatabaseEntryCount(Database& db, int32_t type, int32_t count);
bool InsertDatabaseEntries(Database& db, int32_t type, int32_t at, int32_t count);
void ResetDatabaseEntry(Database& db, int32_t type, int32_t entry);
// The entry an empty slot of the type starts as.
DatabaseEntry MakeEmptyDatabaseEntry(const DatabaseTypeData& type);

// ---------------------------------------------------------------- names
std::string GetDatabaseTypeName(const Database& db, int32_t type);
std::string GetDatabaseFieldName(const Database& db, int32_t type, int32_t field);
std::string GetDatabaseEntryName(const Database& db, int32_t type, int32_t entry, int depth);

struct DatabaseNameIndex {
  std::map<std::string, int32_t> TypeNumbers;
  std::vector<std::map<std::string, int32_t>> EntryNumbers;  // per type
  std::vector<std::map<std::string, int32_t>> FieldNumbers;  // per type
};
// Indexed by database code: changeable, system, user.
extern DatabaseNameIndex DatabaseNameIndexes[3];
void RebuildDatabaseNameIndex();
void ShiftDatabaseNameIndex(int32_t databaseCode, int32_t type, int32_t at, int32_t amount);

// Names of database types, fields and entries, and the name index.
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/Database.h"

// One index per database, at the position given by its database code. The maps are a snapshot of
// Defs and follow later changes only through a rebuild or a shift.
DatabaseNameIndex DatabaseNameIndexes[3];

namespace {

const DatabaseTypeDef* FindDef(const Database& db, int32_t type) {
  if (type < 0 || static_cast<size_t>(type) >= db.Defs.size()) return nullptr;
  return &db.Defs[type];
}

std::string NoData() { return GetMessageTextUtf8(u"×NoData"); }

std::string NameAt(const std::vector<std::string>& names, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= names.size()) return NoData();
  return names[index];
}

// Several names may be alike: the lowest number stays.
void AddName(std::map<std::string, int32_t>& map, const std::string& name, int32_t number) {
  // emplace leaves an existing key alone, and BuildIndex adds names in rising order: a name at 2
  // and 5 keeps 2.
  map.emplace(name, number);
}

void BuildIndex(const Database& db, DatabaseNameIndex& index) {
  // Starts from empty maps, since AddName would not replace numbers left from an earlier build.
  index = DatabaseNameIndex{};
  index.EntryNumbers.resize(db.Defs.size());
  index.FieldNumbers.resize(db.Defs.size());
  for (size_t t = 0; t < db.Defs.size(); ++t) {
    const DatabaseTypeDef& def = db.Defs[t];
    AddName(index.TypeNumbers, def.TypeName, static_cast<int32_t>(t));
    for (size_t e = 0; e < def.EntryNames.size(); ++e)
      AddName(index.EntryNumbers[t], def.EntryNames[e], static_cast<int32_t>(e));
    for (size_t f = 0; f < def.FieldNames.size(); ++f)
      AddName(index.FieldNumbers[t], def.FieldNames[f], static_cast<int32_t>(f));
  }
}

}  // namespace

std::string GetDatabaseTypeName(const Database& db, int32_t type) {
  const DatabaseTypeDef* def = FindDef(db, type);
  return def ? def->TypeName : NoData();
}

std::string GetDatabaseFieldName(const Database& db, int32_t type, int32_t field) {
  const DatabaseTypeDef* def = FindDef(db, type);
  return def ? NameAt(def->FieldNames, field) : NoData();
}

// Follows the type's naming mode: from its own name list, from the type before it, from a type of
// a linked database, or else from its own entry names. Type 0 in the previous mode asks for type
// -1 and so ends in NoData.
std::string GetDatabaseEntryName(const Database& db, int32_t type, int32_t entry, int depth) {
  // Types can take their names from each other in a circle; the depth count ends such a chain.
  if (depth > DATABASE_NAME_DEPTH_LIMIT) return GetMessageTextUtf8(u"×LoopError");
  const DatabaseTypeDef* def = FindDef(db, type);
  if (!def) return NoData();
  switch (def->NameMode) {
    case DATABASE_NAME_LIST: return NameAt(def->NameList, entry);
    case DATABASE_NAME_PREVIOUS: return GetDatabaseEntryName(db, type - 1, entry, depth + 1);
    case DATABASE_NAME_OTHER: {
      const Database* other = db.Linked(def->NameSourceDatabase);
      if (!other) return NoData();
      return GetDatabaseEntryName(*other, def->NameSourceType, entry, depth + 1);
    }
    default: break;
  }
  if (entry >= 0 && static_cast<size_t>(entry) < def->EntryNames.size()) return def->EntryNames[entry];
  // An entry that exists without a name gives an empty text, and only a missing one gives NoData.
  // With 3 names and 5 entries, entry 4 is empty and entry 5 is NoData.
  bool exists = static_cast<size_t>(type) < db.Types.size() && entry >= 0 &&
                static_cast<size_t>(entry) < db.Types[type].Entries.size();
  return exists ? std::string() : NoData();
}

void RebuildDatabaseNameIndex() {
  BuildIndex(ChangeableDatabase, DatabaseNameIndexes[DATABASE_CHANGEABLE]);
  BuildIndex(SystemDatabase, DatabaseNameIndexes[DATABASE_SYSTEM]);
  BuildIndex(UserDatabase, DatabaseNameIndexes[DATABASE_USER]);
}

// Keeps the entry numbers in step after entries are inserted (amount above 0) or removed (below 0)
// at a position. With at 5 and amount -2, numbers 5 and 6 become -1 and 7 becomes 5; with amount
// 2, 5 becomes 7. Names stay in the map even when their number is -1.
void ShiftDatabaseNameIndex(int32_t databaseCode, int32_t type, int32_t at, int32_t amount) {
  if (databaseCode < 0 || databaseCode > 2) return;
  std::vector<std::map<std::string, int32_t>>& perType = DatabaseNameIndexes[databaseCode].EntryNumbers;
  if (type < 0 || static_cast<size_t>(type) >= perType.size()) return;
  int64_t removedEnd = static_cast<int64_t>(at) - amount;  // first number kept when amount < 0
  for (auto& [name, number] : perType[type]) {
    if (number < at) continue;
    if (amount > 0) {
      number += amount;
    } else if (amount < 0) {
      number = number < removedEnd ? -1 : static_cast<int32_t>(number + amount);
    }
  }
}

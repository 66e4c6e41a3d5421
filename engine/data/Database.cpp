/*
 * Defines the three global databases and resolves a database code through the links of the
 * database asked. Those links are null until LinkGlobalDatabases runs, so Linked returns null
 * before then.
 */
#include "engine/data/Database.h"

void DatabaseEntry::Assign(const DatabaseEntry& source) {
  if (this != &source) *this = source;
}

Database::Database(int32_t code) : Code(code) {}

Database* Database::Linked(int32_t code) const {
  switch (code) {
    case DATABASE_CHANGEABLE: return ChangeableLink;
    case DATABASE_SYSTEM: return SystemLink;
    case DATABASE_USER: return UserLink;
    default: return nullptr;
  }
}

Database SystemDatabase(DATABASE_SYSTEM);
Database UserDatabase(DATABASE_USER);
Database ChangeableDatabase(DATABASE_CHANGEABLE);
std::vector<int32_t> LoadedEntryCounts;

void LinkGlobalDatabases() {
  for (Database* db : {&SystemDatabase, &UserDatabase, &ChangeableDatabase}) {
    // Each database also links to itself, so asking it for its own code works too.
    db->SystemLink = &SystemDatabase;
    db->UserLink = &UserDatabase;
    db->ChangeableLink = &ChangeableDatabase;
  }
}

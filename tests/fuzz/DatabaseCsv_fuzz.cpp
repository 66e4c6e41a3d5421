// Fuzz target: a database CSV file read into a type of text and number
// fields, stored and then written out again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/data/Database.h"
#include "engine/data/DatabaseCsv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Database db(DATABASE_USER);
  DatabaseTypeData type;
  type.FieldCodes = {DATABASE_TEXT_FIELD, DATABASE_NUMBER_FIELD, DATABASE_TEXT_FIELD + 1, DATABASE_NUMBER_FIELD + 1};
  type.Entries.assign(3, MakeEmptyDatabaseEntry(type));
  db.Types.push_back(type);
  DatabaseTypeDef def;
  def.FieldNames = {"name", "value", "text", "count"};
  db.Defs.push_back(def);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const int32_t rows = ParseDatabaseCsv(db, bytes, 0, 1, 16, true);
  FormatDatabaseCsv(db, 0, 0, rows + 1);
  return 0;
}

// Loading of the three databases from their project and data files.
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/DataFileHeader.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/FileUtil.h"
#include "engine/data/GameDataLoader.h"
#include "engine/data/GameDataLoader_Internal.h"
#include "engine/base/TextUtil.h"

namespace {

// Name, field names, entry names, naming mode, source database and type,
// name list.
constexpr size_t kTypeDefBytes = 5 + 4 + 4 + 4 + 4 + 4 + 4;
// Field codes and entry count.
constexpr size_t kTypeDataBytes = 4 + 4;

// The order of the reads is the layout of the project file, so it cannot be changed freely.
bool ReadTypeDef(DataReadCursor& cursor, DatabaseTypeDef& def) {
  return cursor.ReadText(def.TypeName) && ReadTextList(cursor, def.FieldNames) &&
         ReadTextList(cursor, def.EntryNames) && cursor.ReadInt32(def.NameMode) &&
         cursor.ReadInt32(def.NameSourceDatabase) && cursor.ReadInt32(def.NameSourceType) &&
         ReadTextList(cursor, def.NameList);
}

bool ReadEntry(DataReadCursor& cursor, DatabaseEntry& entry) {
  int32_t count = 0;
  if (!cursor.ReadCount(count, 4)) return false;
  entry.Numbers.resize(static_cast<size_t>(count));
  for (int32_t& number : entry.Numbers) cursor.ReadInt32(number);
  if (!ReadTextList(cursor, entry.Texts)) return false;
  // WideTexts is built from Texts slot by slot, so both lists have the same length and one slot
  // serves both.
  entry.WideTexts.clear();
  for (const std::string& text : entry.Texts) entry.WideTexts.push_back(WideOf(text));
  return !cursor.Failed;
}

bool ReadTypeData(DataReadCursor& cursor, DatabaseTypeData& data) {
  int32_t count = 0;
  if (!cursor.ReadCount(count, 4)) return false;
  data.FieldCodes.resize(static_cast<size_t>(count));
  for (int32_t& code : data.FieldCodes) cursor.ReadInt32(code);
  // The smallest entry takes 8 bytes: a number count and a text count, both 0.
  if (!cursor.ReadCount(count, 8)) return false;
  data.Entries.resize(static_cast<size_t>(count));
  for (DatabaseEntry& entry : data.Entries) {
    if (!ReadEntry(cursor, entry)) return false;
  }
  return true;
}

void ShowDatabaseBox(const char16_t* key, const std::string& path) {
  ShowDataMessageBox(FormatText(GetMessageTextUtf8(key), path.c_str()), "Error!");
}

// An empty type is recorded as -1, as GetDatabaseEntryCount would report it.
void RecordLoadedEntryCounts(const Database& db) {
  LoadedEntryCounts.clear();
  for (const DatabaseTypeData& type : db.Types)
    LoadedEntryCounts.push_back(type.Entries.empty() ? -1 : static_cast<int32_t>(type.Entries.size()));
}

}  // namespace

bool ParseDatabase(std::vector<uint8_t>& projectBytes, std::vector<uint8_t>& dataBytes, Database& db,
                   std::string_view keyText) {
  // The texts are read with the locale of the current game settings, so those must be loaded
  // before the databases.
  const std::string& locale = CurrentGameSettings.TextEncodingLocale;
  DataReadCursor project, data;
  if (!OpenDataBody(projectBytes, DATA_TAG_DATABASE_PROJECT, keyText, locale, project) ||
      !OpenDataBody(dataBytes, DATA_TAG_DATABASE_DATA, keyText, locale, data)) {
    return false;
  }
  std::vector<DatabaseTypeDef> defs;
  std::vector<DatabaseTypeData> types;
  // A type number indexes both Defs and Types, so the two files must hold equally many types; 10
  // definitions with 9 data records are refused.
  if (!ReadRecords(project, kTypeDefBytes, defs, ReadTypeDef) ||
      !ReadRecords(data, kTypeDataBytes, types, ReadTypeData) || defs.size() != types.size()) {
    return false;
  }
  // The database is changed only now, after both files were read and matched. Its code is left as
  // it is.
  db.Defs = std::move(defs);
  db.Types = std::move(types);
  return true;
}

// Returns at the first failure, so a call shows at most one box, and db keeps its former contents.
bool LoadDatabaseFiles(Database& db, const std::string& stem, std::string_view keyText) {
  std::string projectPath = stem + ".project";
  std::string dataPath = stem + ".dat";
  std::vector<uint8_t> projectBytes, dataBytes;
  const char16_t* missing =
      u"データベースファイル読み込みに失敗、強制終了します。\n\r\n\r%s\r\nのファイルがあるか確認してください";
  if (ReadWholeDataFile(projectPath, projectBytes) != 1) {
    ShowDatabaseBox(missing, projectPath);
    return false;
  }
  if (ReadWholeDataFile(dataPath, dataBytes) != 1) {
    ShowDatabaseBox(missing, dataPath);
    return false;
  }
  if (!ParseDatabase(projectBytes, dataBytes, db, keyText)) {
    ShowDatabaseBox(u"データベースファイル\n%sが\n破損しているか、バージョンが古い可能性があります。", stem);
    return false;
  }
  // The counts are taken only for the changeable database, and each successful load replaces the
  // former ones.
  if (db.Code == DATABASE_CHANGEABLE) RecordLoadedEntryCounts(db);
  return true;
}

bool LoadAllDatabases(int flag, const std::string& dataFolder, std::string_view keyText) {
  std::string basic = dataFolder + "BasicData/";
  bool ok = LoadDatabaseFiles(SystemDatabase, basic + "SysDataBase", keyText);
  // The call stands before "&& ok" so that it runs even after an earlier failure. The other way
  // round, one bad file would keep the later databases from being loaded and their boxes from
  // being shown.
  ok = LoadDatabaseFiles(UserDatabase, basic + "DataBase", keyText) && ok;
  if (flag == 1) ok = LoadDatabaseFiles(ChangeableDatabase, basic + "CDataBase", keyText) && ok;
  // Linking is done even when a load failed or the changeable database was skipped, since the
  // three objects exist in either case.
  LinkGlobalDatabases();
  return ok;
}

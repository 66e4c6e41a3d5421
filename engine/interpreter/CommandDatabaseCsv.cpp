// Command 251: a run of entries of a database type written into a CSV file
// of the game folder, or such a file read back into a run of entries (the
// type growing to hold the rows, never past the entry limit).
#include <algorithm>

#include "engine/base/FileUtil.h"
#include "engine/data/DatabaseCsv.h"
#include "engine/interpreter/DatabaseCommands.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/presentation/TextCodes.h"

namespace {

constexpr int kWriteFile = 1, kReadFile = 0;

// The file name of text 0, expanded and turned back into printable codes;
// false, with the report, when it could leave the game folder (a link
// pointing out included: for a read, a link at the name itself too).
bool CsvFileName(EventInterpreter& interp, const EventCommand& command, bool read, std::string& file) {
  const std::string raw = command.Texts.empty() ? std::string() : command.Texts[0];
  file = RestoreTextControlCodes(ExpandTextForEvent(interp, raw));
  const bool inside = read ? IsReadInsideGameFolder(file) : IsInsideGameFolder(file);
  if (IsSafeRelativePath(file, 1) && inside) return true;
  ReportInterpreterError(CatalogueText(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
                         file, FormatErrorLocation());
  return false;
}

void WriteCsv(Database& db, const std::string& file, int32_t type, int32_t start, int32_t count) {
  const int64_t left = int64_t{GetDatabaseEntryCount(db, type)} - start;
  const int32_t rows = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(count, left), 0));
  if (!CreateFolderPath(file, "")) return;
  ExportDatabaseCsv(db, file, type, start, rows);
}

// Reads the rows a first time without storing when they may reach past the
// type's end, so that the type grows to hold them first.
void ReadCsv(Database& db, const std::string& file, int32_t type, int32_t start, int32_t count) {
  if (int64_t{start} + count >= GetDatabaseEntryCount(db, type)) {
    const int64_t reach = int64_t{start} + ImportDatabaseCsv(db, file, type, start, count, false);
    if (reach >= GetDatabaseEntryCount(db, type) && reach <= DATABASE_ENTRY_LIMIT)
      SetDatabaseEntryCount(db, type, static_cast<int32_t>(reach));
  }
  ImportDatabaseCsv(db, file, type, start, count, true);
}

}  // namespace

CommandResult CommandDatabaseCsv(EventInterpreter& interp) {
  const EventCommand& command = *interp.currentCommand;
  DatabaseCommandTarget t = ReadDatabaseCommandTarget(interp, command);
  Database* db = DatabaseOfCode(t.database);
  if (!db) {
    ReportAtLocation(CatalogueText(u"DB操作：CSV読み書き　データベース指定がおかしいです"));
    return COMMAND_CONTINUE;
  }
  if (!LookUpDatabaseNames(command, t.word, t.database, t.type, t.entry, nullptr)) return COMMAND_CONTINUE;
  const int32_t type = t.type, start = t.entry;
  if (!ReportNegativeTypeAndEntry(type, start)) return COMMAND_CONTINUE;
  const int32_t count = EventInterpreterGetValue(interp, command.Argument(5));
  if (count < 1) return COMMAND_CONTINUE;
  const int mode = (t.word >> 12) & 15;
  std::string file;
  if (!CsvFileName(interp, command, mode == kReadFile, file)) return COMMAND_CONTINUE;
  if (static_cast<size_t>(type) >= db->Types.size()) return COMMAND_CONTINUE;
  switch (mode) {
    case kWriteFile: WriteCsv(*db, file, type, start, count); break;
    case kReadFile: ReadCsv(*db, file, type, start, count); break;
    default: break;
  }
  return COMMAND_CONTINUE;
}

#include "engine/data/DatabaseCsv.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "VrFile.h"
#include "tools/ArchiveWriter.h"

namespace {

using namespace std::string_view_literals;

// One type: text "名前", number "HP", text "説明"; two entries.
Database MakeDatabase() {
  Database db(DATABASE_USER);
  DatabaseTypeData type;
  type.FieldCodes = {DATABASE_TEXT_FIELD, DATABASE_NUMBER_FIELD, DATABASE_TEXT_FIELD + 1};
  type.Entries.assign(2, MakeEmptyDatabaseEntry(type));
  db.Types.push_back(type);
  DatabaseTypeDef def;
  def.FieldNames = {"名前", "HP", "説明"};
  db.Defs.push_back(def);
  return db;
}

struct Row {
  std::string name;
  int32_t hp;
  std::string text;
};

Row RowOf(Database& db, int32_t entry) {
  return {GetDatabaseString(db, 0, entry, 0), GetDatabaseInt(db, 0, entry, 1), GetDatabaseString(db, 0, entry, 2)};
}

std::string TempPath(const char* name) {
  return std::string(::testing::TempDir()) + "/csv_" + std::to_string(getpid()) + "_" + name;
}

TEST(DatabaseCsv, WritesHeaderAndRowsAndReadsThemBack) {
  Database db = MakeDatabase();
  SetDatabaseString(db, 0, 0, 0, "アレン");
  *GetDatabaseIntPtr(db, 0, 0, 1) = -120;
  SetDatabaseString(db, 0, 0, 2, "剣士");
  *GetDatabaseIntPtr(db, 0, 1, 1) = 7;
  const std::string path = TempPath("round.csv");
  ASSERT_TRUE(ExportDatabaseCsv(db, path, 0, 0, 5));

  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(bytes,
            "\xEF\xBB\xBF\"名前\",\"HP\",\"説明\",\r\n"
            "\"アレン\",-120,\"剣士\",\r\n"
            "\"\",7,\"\",\r\n");

  Database back = MakeDatabase();
  EXPECT_EQ(ImportDatabaseCsv(back, path, 0, 0, 10, true), 2);
  EXPECT_EQ(back.Types[0].Entries, db.Types[0].Entries);
  unlink(path.c_str());
}

TEST(DatabaseCsv, ExportWritesOnlyTheHeaderForAnEmptyRunAndRefusesMissingTypes) {
  Database db = MakeDatabase();
  EXPECT_EQ(FormatDatabaseCsv(db, 0, 0, 0), "\xEF\xBB\xBF\"名前\",\"HP\",\"説明\",\r\n");
  EXPECT_EQ(FormatDatabaseCsv(db, 0, 1, 9), FormatDatabaseCsv(db, 0, 0, 0) + "\"\",0,\"\",\r\n");
  EXPECT_FALSE(ExportDatabaseCsv(db, TempPath("none.csv"), 3, 0, 1));
  EXPECT_FALSE(ExportDatabaseCsv(db, "/nonexistent-folder/x.csv", 0, 0, 1));
}

TEST(DatabaseCsv, ReadsTrickyCells) {
  struct Case {
    std::string_view line;
    Row want;
  } cases[] = {
      {"\"a\"\"b\",1,\"x\",\r\n"sv, {"a\"b", 1, "x"}},
      {"\"a,b\",2,\"\",\r\n"sv, {"a,b", 2, ""}},
      {"\"one\ntwo\",3,z,\r\n"sv, {"one\r\ntwo", 3, "z"}},
      {",,,\r\n"sv, {"", 0, ""}},
      {"plain,  -42abc,\"q\"junk,\n"sv, {"plain", -42, "q"}},
      {"a\"b,99999999999,c"sv, {"ab", INT32_MAX, "c"}},
      {"\x01\x04,\"\n,5,x\r\n"sv, {"\x01\x04,\"\n", 5, "x"}},
      {"\"k\"\x01\x03zz,6,\"\"\"\",\r\n"sv, {"k", 6, "\""}},
      {"cut,8,ab\0cd,\n"sv, {"cut", 8, "ab"}},
      {"\"open,9"sv, {"open,9", 0, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    Database db = MakeDatabase();
    const std::string file = "\"名前\",\"HP\",\r\n" + std::string(c.line);
    EXPECT_EQ(ParseDatabaseCsv(db, file, 0, 0, 5, true), 1);
    const Row got = RowOf(db, 0);
    EXPECT_EQ(got.name, c.want.name);
    EXPECT_EQ(got.hp, c.want.hp);
    EXPECT_EQ(got.text, c.want.text);
  }
}

TEST(DatabaseCsv, CountsRowsWithoutStoringAndStopsAtTheCount) {
  Database db = MakeDatabase();
  const std::string file = "h\r\n\"a\",1,\"b\",\r\n\"c\",2,\"d\",\r\n\"e\",3,\"f\",\r\n";
  EXPECT_EQ(ParseDatabaseCsv(db, file, 0, 0, 10, false), 3);
  EXPECT_EQ(RowOf(db, 0).hp, 0);
  EXPECT_EQ(ParseDatabaseCsv(db, file, 0, 1, 1, true), 1);
  EXPECT_EQ(RowOf(db, 0).name, "");
  EXPECT_EQ(RowOf(db, 1).name, "a");
  // Rows past the last entry and columns past the last field are dropped.
  EXPECT_EQ(ParseDatabaseCsv(db, "h\nx,1,y,extra,\nz,2,w,\n", 0, 1, 5, true), 2);
  EXPECT_EQ(RowOf(db, 1).text, "y");
  EXPECT_EQ(ParseDatabaseCsv(db, "only a header", 0, 0, 5, true), 0);
  // The header ends at its first line end, quoted or not.
  EXPECT_EQ(ParseDatabaseCsv(db, "\"a\nb\",\nc,3,\n", 0, 0, 5, true), 2);
  EXPECT_EQ(RowOf(db, 0).name, "b");
}

TEST(DatabaseCsv, ConvertsTextsOfAFileThatIsNotUtf8) {
  const std::string saved = CurrentGameSettings.TextEncodingLocale;
  CurrentGameSettings.TextEncodingLocale = "jpn_jpn.932";
  Database db = MakeDatabase();
  // "あ" in code page 932, no byte-order mark.
  EXPECT_EQ(ParseDatabaseCsv(db, "h\n\"\x82\xA0\",4,\"\",\n", 0, 0, 1, true), 1);
  EXPECT_EQ(RowOf(db, 0).name, "あ");
  // With the mark the same bytes are kept as they are.
  EXPECT_EQ(ParseDatabaseCsv(db, "\xEF\xBB\xBFh\n\"\x82\xA0\",4,\"\",\n", 0, 0, 1, true), 1);
  EXPECT_EQ(RowOf(db, 0).name, "\x82\xA0");
  CurrentGameSettings.TextEncodingLocale = saved;
}

TEST(DatabaseCsv, ReadsAFileInsideADataArchive) {
  const std::string folder = TempPath("pack");
  const std::string csv = "h,\r\n\"inside\",12,\"x\",\r\n";
  ASSERT_TRUE(WriteBytesToFile(folder + ".zark", BuildArchive({{"t.csv", {csv.begin(), csv.end()}}}, {})));
  ViRer::SetUseArchiveFlag(1);
  ViRer::SetArchiveFileExtension("zark");
  ViRer::SetArchiveKeyText("");
  Database db = MakeDatabase();
  EXPECT_EQ(ImportDatabaseCsv(db, folder + "/t.csv", 0, 1, 1, true), 1);
  EXPECT_EQ(RowOf(db, 1).name, "inside");
  EXPECT_EQ(RowOf(db, 1).hp, 12);
  ViRer::TerminateFileSystem();
  unlink((folder + ".zark").c_str());
}

TEST(DatabaseCsv, ReportsAMissingFile) {
  ClearDataReports();
  Database db = MakeDatabase();
  EXPECT_EQ(ImportDatabaseCsv(db, "no/such.csv", 0, 0, 1, true), 0);
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_EQ(LastRuntimeError.Text1, GetMessageTextUtf8(u"読み込みエラー"));
  EXPECT_NE(LastRuntimeError.Text2.find("no/such.csv"), std::string::npos);
}

}  // namespace

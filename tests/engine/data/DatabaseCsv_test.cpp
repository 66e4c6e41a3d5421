#include "engine/data/DatabaseCsv.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/base/EngineGlobals.h"
#include "Source/Library/Main/VrFile.h"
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

// A name in the game folder of these tests, relative to it.
std::string TempPath(const char* name) { return std::string("csv_") + name; }

// The tests that read and write files run in a scratch game folder of their
// own, the current folder, as the game runs in its folder.
class DatabaseCsvFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() / ("csv_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "game");
    std::filesystem::current_path(folder_ / "game");
    savedExe_ = ExeFolder;
    savedData_ = DataFolder;
    ExeFolder = (folder_ / "game").string() + "/";
    DataFolder = "Data/";
    ClearDataReports();
  }
  void TearDown() override {
    ExeFolder = savedExe_;
    DataFolder = savedData_;
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path previous_, folder_;
  std::string savedExe_, savedData_;
};

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(DatabaseCsvFiles, WritesHeaderAndRowsAndReadsThemBack) {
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

TEST_F(DatabaseCsvFiles, ExportWritesOnlyTheHeaderForAnEmptyRunAndRefusesMissingTypes) {
  Database db = MakeDatabase();
  EXPECT_EQ(FormatDatabaseCsv(db, 0, 0, 0), "\xEF\xBB\xBF\"名前\",\"HP\",\"説明\",\r\n");
  EXPECT_EQ(FormatDatabaseCsv(db, 0, 1, 9), FormatDatabaseCsv(db, 0, 0, 0) + "\"\",0,\"\",\r\n");
  EXPECT_FALSE(ExportDatabaseCsv(db, TempPath("none.csv"), 3, 0, 1));
  EXPECT_FALSE(ExportDatabaseCsv(db, "/nonexistent-folder/x.csv", 0, 0, 1));
}

TEST_F(DatabaseCsvFiles, QuotesInTextsAreDoubledAndReadBackUnchanged) {
  Database db = MakeDatabase();
  SetDatabaseString(db, 0, 0, 0, "a\"b, \"\"c");
  EXPECT_EQ(FormatDatabaseCsv(db, 0, 0, 1),
            FormatDatabaseCsv(db, 0, 0, 0) + "\"a\"\"b, \"\"\"\"c\",0,\"\",\r\n");
  Database back = MakeDatabase();
  EXPECT_EQ(ParseDatabaseCsv(back, FormatDatabaseCsv(db, 0, 0, 1), 0, 0, 1, true), 1);
  EXPECT_EQ(GetDatabaseString(back, 0, 0, 0), "a\"b, \"\"c");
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

TEST_F(DatabaseCsvFiles, ReadsAFileInsideADataArchive) {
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

TEST_F(DatabaseCsvFiles, ReportsAMissingFile) {
  ClearDataReports();
  Database db = MakeDatabase();
  EXPECT_EQ(ImportDatabaseCsv(db, "no/such.csv", 0, 0, 1, true), 0);
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_EQ(LastRuntimeError.Text1, GetMessageTextUtf8(u"読み込みエラー"));
  EXPECT_NE(LastRuntimeError.Text2.find("no/such.csv"), std::string::npos);
}

// Names that could leave the game folder are refused both ways; a write
// never replaces the program file or a data file of "BasicData".  Each
// refusal is reported as the command reports a name outside the folder.
TEST_F(DatabaseCsvFiles, NamesOutsideTheFolderAndTheGamesOwnFilesAreRefused) {
  namespace fs = std::filesystem;
  fs::create_directories(folder_ / "outside");
  fs::create_directories("Data/BasicData");
  std::ofstream(folder_ / "outside/x.csv") << "h,\r\n\"out\",1,\"\",\r\n";
  fs::create_symlink(folder_ / "outside", "away");
  const std::string program = fs::read_symlink("/proc/self/exe").filename().string();
  std::ofstream(program) << "program";
  std::ofstream("Data/BasicData/DataBase.dat") << "data";
  std::ofstream("Data/BasicData/DataBase.project") << "project";
  struct Case {
    std::string name;
    bool read;  // refused for reading too (the game's own files may be read)
  } cases[] = {
      {"../outside/x.csv", true}, {(folder_ / "outside/x.csv").string(), true},
      {"away/x.csv", true},       {"C:x.csv", true},
      {program, false},           {"data/basicdata/DATABASE.DAT", false},
      {"Data/BasicData/DataBase.project", false},
  };
  const std::string outside = GetMessageTextUtf8(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)");
  Database db = MakeDatabase();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDataReports();
    EXPECT_FALSE(ExportDatabaseCsv(db, c.name, 0, 0, 2));
    EXPECT_EQ(LastRuntimeError.Text1, outside);
    EXPECT_EQ(LastRuntimeError.Text2, c.name);
    ClearDataReports();
    Database back = MakeDatabase();
    ImportDatabaseCsv(back, c.name, 0, 0, 1, true);
    EXPECT_EQ(LastRuntimeError.Text1 == outside, c.read);
    if (c.read) {
      EXPECT_EQ(RowOf(back, 0).name, "");
    }
  }
  EXPECT_EQ(ReadText(folder_ / "outside/x.csv"), "h,\r\n\"out\",1,\"\",\r\n");
  EXPECT_EQ(ReadText(program), "program");
  EXPECT_EQ(ReadText("Data/BasicData/DataBase.dat"), "data");
  EXPECT_EQ(ReadText("Data/BasicData/DataBase.project"), "project");
}

// A file link is followed only where it resolves inside the game folder,
// the game folder itself reached through a link included; one that leads
// out is refused as a name outside the folder is, and nothing is read.
TEST_F(DatabaseCsvFiles, AFileLinkIsReadOnlyWhereItResolvesInsideTheFolder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder_ / "outside");
  std::ofstream(folder_ / "outside/canary.csv") << "h,\r\n\"canary\",1,\"\",\r\n";
  std::ofstream("own.csv") << "h,\r\n\"own\",2,\"\",\r\n";
  fs::create_directories("sub");
  fs::create_symlink(folder_ / "outside/canary.csv", "out.csv");
  fs::create_symlink("../own.csv", "sub/in.csv");
  fs::create_symlink("../out.csv", "sub/chained.csv");  // a link inside to a link out
  fs::create_symlink(folder_ / "game", folder_ / "linked");
  const std::string outside = GetMessageTextUtf8(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)");
  struct Case {
    std::string exe;  // the game folder as the program knows it
    std::string name;
    std::string row;  // what is read; "" when refused
  } cases[] = {
      {(folder_ / "game").string() + "/", "out.csv", ""},
      {(folder_ / "game").string() + "/", "sub/chained.csv", ""},
      {(folder_ / "game").string() + "/", "sub/in.csv", "own"},
      {(folder_ / "linked").string() + "/", "sub/in.csv", "own"},
      {(folder_ / "linked").string() + "/", "out.csv", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe + c.name);
    ExeFolder = c.exe;
    fs::current_path(c.exe);
    ClearDataReports();
    Database db = MakeDatabase();
    EXPECT_EQ(ImportDatabaseCsv(db, c.name, 0, 0, 1, true), c.row.empty() ? 0 : 1);
    EXPECT_EQ(RowOf(db, 0).name, c.row);
    EXPECT_EQ(LastRuntimeError.Text1 == outside, c.row.empty());
  }
}

// The file is replaced whole: a link at its name is replaced, never written
// through, and no temporary file stays.
TEST_F(DatabaseCsvFiles, AnExportReplacesALinkAtItsNameAndLeavesNoTemporaryFile) {
  namespace fs = std::filesystem;
  fs::create_directories(folder_ / "outside");
  std::ofstream(folder_ / "outside/target.csv") << "outside";
  fs::create_symlink(folder_ / "outside/target.csv", "out.csv");
  Database db = MakeDatabase();
  ASSERT_TRUE(ExportDatabaseCsv(db, "out.csv", 0, 0, 2));
  EXPECT_FALSE(fs::is_symlink("out.csv"));
  EXPECT_EQ(ReadText("out.csv"), FormatDatabaseCsv(db, 0, 0, 2));
  EXPECT_EQ(ReadText(folder_ / "outside/target.csv"), "outside");
  EXPECT_FALSE(fs::exists("out.csv.tmp"));
}

}  // namespace

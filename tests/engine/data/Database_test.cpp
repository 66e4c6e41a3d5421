/*
 * Checks reading, writing, naming, resizing and name indexing of the three global databases
 * against one small text description. Before each test the description is parsed, copied into the
 * globals and linked; afterwards their types are cleared. Failures show up by two separate routes:
 * value reads with a bad type, entry or field number fill LastRuntimeError, while a cell whose
 * stored data is too short raises DbReadErrorCount. Both are shared globals, so SetUp resets them,
 * and tests that look at several reports in turn clear between cases.
 */
#include "engine/data/Database.h"

#include <gtest/gtest.h>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "tools/GameFixture.h"

namespace {

// Types, entries and fields are numbered from 0 in the order written, separately for each
// database, and the tests address cells by these numbers. An entry line gives the entry's own name
// and then its field values. Some parts are there for edge cases: "アレン" names both entry 0 and
// entry 2, type 1 has three entries but two listed names, and user types 4 and 5 take their names
// from each other.
const char kDatabases[] = R"(
database user
type "主人公"
field "名前" text
field "HP" number
field "MP" number
field "説明" text
entry "アレン" "アレン" 120 7 "剣士"
entry "ベル" "ベル" 80 30 "魔法"
entry "アレン" "二人目" 1 2 ""
type "称号"
naming list
names "勇者" "賢者"
field "値" number
entry "" 1
entry "" 2
entry "" 3
type "同じ"
naming previous
field "値" number
entry "" 0
type "別DB"
naming other system 0
field "値" number
entry "" 0
type "輪A"
naming other user 5
field "値" number
type "輪B"
naming other user 4
field "値" number
database system
type "地名"
field "名" text
entry "王都" "王都"
entry "港" "港"
database changeable
type "可変"
field "値" number
field "文" text
entry "x" 4 "text"
entry "y" 5 "more"
)";

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected report texts below are the Japanese ones, which are produced while this is 0.
    // TearDown sets it to 1 again.
    UiLanguage = 0;
    GameFixture fixture;
    std::string error;
    ASSERT_TRUE(ParseGameFixture(kDatabases, fixture, &error)) << error;
    UserDatabase = fixture.User;
    SystemDatabase = fixture.System;
    ChangeableDatabase = fixture.Changeable;
    // Linking comes after the globals hold their data. User type 3 takes its names from the system
    // database and reaches it through SystemLink.
    LinkGlobalDatabases();
    ClearDataReports();
    DbReadErrorCount = 0;
  }
  void TearDown() override {
    UiLanguage = 1;
    for (Database* db : {&UserDatabase, &SystemDatabase, &ChangeableDatabase}) {
      db->Types.clear();
      db->Defs.clear();
    }
  }
};

// Reading a field as the wrong kind is not an error: a number read of a text field gives 0, a text
// read of a number field gives an empty string, and nothing is reported. GetDatabaseIntPtr returns
// the live cell, so a write through it shows in the next read.
TEST_F(DatabaseTest, CellsReadByFieldPosition) {
  EXPECT_EQ(GetDatabaseInt(UserDatabase, 0, 1, 1), 80);
  EXPECT_EQ(GetDatabaseInt(UserDatabase, 0, 1, 2), 30);
  EXPECT_EQ(GetDatabaseString(UserDatabase, 0, 1, 3), "魔法");
  EXPECT_EQ(GetDatabaseInt(UserDatabase, 0, 1, 0), 0);  // a text field
  EXPECT_EQ(GetDatabaseString(UserDatabase, 0, 1, 1), "");
  EXPECT_EQ(LastRuntimeError.Count, 0);
  int32_t* cell = GetDatabaseIntPtr(UserDatabase, 0, 2, 2);
  ASSERT_NE(cell, nullptr);
  *cell = -9;
  EXPECT_EQ(GetDatabaseInt(UserDatabase, 0, 2, 2), -9);
  // Null is expected in turn for a text field, an entry past the last, a missing type, a field
  // past the last and a negative type.
  for (auto [type, entry, field] : {std::tuple{0, 0, 0}, {0, 3, 1}, {9, 0, 1}, {0, 0, 4}, {-1, 0, 1}})
    EXPECT_EQ(GetDatabaseIntPtr(UserDatabase, type, entry, field), nullptr) << type << entry << field;
}

// The numbers are checked in the order type, entry, field, and the first bad one decides the
// message. A refused number read gives 0 and a refused text read gives "<<ERROR>>", which a caller
// can tell from the empty string of a mismatched field.
TEST_F(DatabaseTest, OutOfRangeReadsAreReported) {
  struct Case {
    int32_t type, entry, field;
    const char* text1;
    const char* text2;
  };
  const Case cases[] = {
      {7, 0, 0, "【ユーザDB】エラー：存在しないタイプ番号 7 を読みに行っています", ""},
      {-1, 0, 0, "【ユーザDB】エラー：存在しないタイプ番号 -1 を読みに行っています", ""},
      {0, 3, 0, "【ユーザDB】エラー：タイプ 0 に存在しないデータ番号 3 を読みに行っています", ""},
      {0, -2, 0, "【ユーザDB】エラー：タイプ 0 に存在しないデータ番号 -2 を読みに行っています", ""},
      {0, 1, 4, "エラー：存在しない内容番号を読みに行っています", "【ユーザDB】タイプ 0 データ番号1 項目4(Max4種)"},
  };
  for (const Case& c : cases) {
    ClearDataReports();
    EXPECT_EQ(GetDatabaseInt(UserDatabase, c.type, c.entry, c.field), 0);
    EXPECT_EQ(LastRuntimeError.Text1, c.text1);
    EXPECT_EQ(LastRuntimeError.Text2, c.text2);
    ClearDataReports();
    EXPECT_EQ(GetDatabaseString(UserDatabase, c.type, c.entry, c.field), "<<ERROR>>");
    EXPECT_EQ(LastRuntimeError.Text1, c.text1);
  }
  ClearDataReports();
  GetDatabaseInt(SystemDatabase, 5, 0, 0);
  EXPECT_EQ(LastRuntimeError.Text1, "【システムDB】エラー：存在しないタイプ番号 5 を読みに行っています");
  GetDatabaseInt(ChangeableDatabase, 5, 0, 0);
  EXPECT_EQ(LastRuntimeError.Text1, "【可変DB】エラー：存在しないタイプ番号 5 を読みに行っています");
  // Bad numbers are reported as runtime errors and leave the count of short stored data alone.
  EXPECT_EQ(DbReadErrorCount, 0);
}

// The numbers here are valid but the entry holds fewer values than its type describes. Number
// fields and text fields have separate slots, so MP, field 2, is number slot 1; after resize(1)
// that slot is gone. The read falls back to 0 or an empty string and is counted, without a runtime
// error.
TEST_F(DatabaseTest, ReadPastStoredDataCountsAnError) {
  UserDatabase.Types[0].Entries[0].Numbers.resize(1);
  UserDatabase.Types[0].Entries[0].Texts.clear();
  EXPECT_EQ(GetDatabaseInt(UserDatabase, 0, 0, 2), 0);
  EXPECT_EQ(GetDatabaseString(UserDatabase, 0, 0, 0), "");
  EXPECT_EQ(DbReadErrorCount, 2);
  EXPECT_EQ(LastRuntimeError.Count, 0);
}

TEST_F(DatabaseTest, SetDatabaseStringOnlyInTextFields) {
  EXPECT_TRUE(SetDatabaseString(UserDatabase, 0, 0, 3, "新しい"));
  EXPECT_EQ(GetDatabaseString(UserDatabase, 0, 0, 3), "新しい");
  // Field 3 is the second text field and so uses text slot 1. The write has to update the wide
  // copy along with the narrow text, or the two would disagree.
  EXPECT_EQ(UserDatabase.Types[0].Entries[0].WideTexts[1], u"新しい");
  EXPECT_FALSE(SetDatabaseString(UserDatabase, 0, 0, 1, "x"));
  EXPECT_FALSE(SetDatabaseString(UserDatabase, 0, 9, 0, "x"));
  EXPECT_FALSE(SetDatabaseString(UserDatabase, 9, 0, 0, "x"));
  EXPECT_EQ(LastRuntimeError.Count, 0);
}

// A type without entries answers -1, the same as a type that does not exist, so callers cannot use
// the count to tell the two apart.
TEST_F(DatabaseTest, Counts) {
  EXPECT_EQ(GetDatabaseEntryCount(UserDatabase, 0), 3);
  EXPECT_EQ(GetDatabaseEntryCount(UserDatabase, 4), -1);  // no entries
  EXPECT_EQ(GetDatabaseEntryCount(UserDatabase, 6), -1);
  EXPECT_EQ(GetDatabaseFieldCount(UserDatabase, 0), 4);
}

// An entry's name is found by its type's naming mode: its own name, a fixed list, the previous
// type, or a type in another database. The last two pass the question on, so types 4 and 5 would
// go round for ever; the lookup ends with "×LoopError" instead. A list is bounded by its names,
// not by the entries: entry 2 of type 1 exists but has no listed name and gives "×NoData".
TEST_F(DatabaseTest, Names) {
  EXPECT_EQ(GetDatabaseTypeName(UserDatabase, 1), "称号");
  EXPECT_EQ(GetDatabaseTypeName(UserDatabase, 6), "×NoData");
  EXPECT_EQ(GetDatabaseFieldName(UserDatabase, 0, 2), "MP");
  EXPECT_EQ(GetDatabaseFieldName(UserDatabase, 0, 4), "×NoData");
  struct Case {
    int32_t type, entry;
    const char* name;
  };
  const Case cases[] = {
      {0, 1, "ベル"},       {0, 5, "×NoData"},  // own names
      {1, 1, "賢者"},       {1, 2, "×NoData"},  // list
      {2, 0, "勇者"},                           // previous type, which names by its list
      {3, 1, "港"},                             // the system database's type 0
      {4, 0, "×LoopError"}, {5, 0, "×LoopError"}, {9, 0, "×NoData"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDatabaseEntryName(UserDatabase, c.type, c.entry, 0), c.name) << c.type;
  // An entry that exists without a name of its own has an empty name.
  SetDatabaseEntryCount(UserDatabase, 0, 4);
  EXPECT_EQ(GetDatabaseEntryName(UserDatabase, 0, 3, 0), "");
  // Without the link, type 3 has no system database to ask, and the lookup answers "×NoData" where
  // it gave "港" before.
  UserDatabase.SystemLink = nullptr;
  EXPECT_EQ(GetDatabaseEntryName(UserDatabase, 3, 1, 0), "×NoData");
}

// The index maps names to numbers for types, entries and fields. Shifting it adjusts the stored
// entry numbers and leaves the entries themselves untouched, so an index and its database must be
// changed together.
TEST_F(DatabaseTest, NameIndexLowestNumberWinsAndShifts) {
  RebuildDatabaseNameIndex();
  const DatabaseNameIndex& user = DatabaseNameIndexes[DATABASE_USER];
  EXPECT_EQ(user.TypeNumbers.at("称号"), 1);
  EXPECT_EQ(user.EntryNumbers[0].at("アレン"), 0);
  EXPECT_EQ(user.FieldNumbers[0].at("説明"), 3);
  EXPECT_EQ(DatabaseNameIndexes[DATABASE_SYSTEM].EntryNumbers[0].at("港"), 1);
  EXPECT_EQ(DatabaseNameIndexes[DATABASE_CHANGEABLE].EntryNumbers[0].at("y"), 1);

  // Changeable entries x 0, y 1.  Insert two before 1, then remove 0 .. 1.
  ShiftDatabaseNameIndex(DATABASE_CHANGEABLE, 0, 1, 2);
  const auto& names = DatabaseNameIndexes[DATABASE_CHANGEABLE].EntryNumbers[0];
  EXPECT_EQ(names.at("x"), 0);
  EXPECT_EQ(names.at("y"), 3);
  // A negative count removes entries starting at the given number. x at 0 lies in the removed
  // range 0 to 1 and becomes -1, while y moves from 3 to 1.
  ShiftDatabaseNameIndex(DATABASE_CHANGEABLE, 0, 0, -2);
  EXPECT_EQ(names.at("x"), -1);
  EXPECT_EQ(names.at("y"), 1);
  // This removes y. x is already -1 and must stay there rather than be shifted again.
  ShiftDatabaseNameIndex(DATABASE_CHANGEABLE, 0, 1, -1);
  EXPECT_EQ(names.at("x"), -1);
  EXPECT_EQ(names.at("y"), -1);
  ShiftDatabaseNameIndex(DATABASE_CHANGEABLE, 7, 0, 1);  // no such type: nothing
  ShiftDatabaseNameIndex(5, 0, 0, 1);
}

TEST_F(DatabaseTest, SetDatabaseEntryCount) {
  SetDatabaseEntryCount(ChangeableDatabase, 0, 4);
  ASSERT_EQ(GetDatabaseEntryCount(ChangeableDatabase, 0), 4);
  const DatabaseEntry& fresh = ChangeableDatabase.Types[0].Entries[3];
  // A fresh entry has two slots of either kind because its type has two fields, although one is a
  // number and the other a text. ResetDatabaseEntry leaves one slot of each kind.
  EXPECT_EQ(fresh.Numbers, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(fresh.Texts, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(fresh.WideTexts.size(), 2u);
  SetDatabaseEntryCount(ChangeableDatabase, 0, 1);
  EXPECT_EQ(GetDatabaseInt(ChangeableDatabase, 0, 0, 0), 4);
  // A negative count is ignored without a report, as is a count above the limit. A missing type
  // does give a report.
  SetDatabaseEntryCount(ChangeableDatabase, 0, -1);
  EXPECT_EQ(GetDatabaseEntryCount(ChangeableDatabase, 0), 1);
  // No cell addresses an entry past the limit: no type grows past it.
  SetDatabaseEntryCount(ChangeableDatabase, 0, DATABASE_ENTRY_LIMIT + 1);
  EXPECT_EQ(GetDatabaseEntryCount(ChangeableDatabase, 0), 1);
  SetDatabaseEntryCount(ChangeableDatabase, 0, DATABASE_ENTRY_LIMIT);
  EXPECT_EQ(GetDatabaseEntryCount(ChangeableDatabase, 0), DATABASE_ENTRY_LIMIT);
  EXPECT_EQ(LastRuntimeError.Count, 0);
  SetDatabaseEntryCount(ChangeableDatabase, 3, 5);
  EXPECT_EQ(LastRuntimeError.Text1, "このDBにタイプ3は存在しません、対象DBを間違えていないかご確認下さい");
}

TEST_F(DatabaseTest, InsertDatabaseEntries) {
  struct Refused {
    int32_t type, at, n;
  };
  // The cases are a missing or negative type, a negative position or count, and totals past the
  // limit: 2 + 9999 and 9990 + 11 both come to 10001. A refusal must leave the two entries as they
  // were.
  for (Refused r :
       {Refused{-1, 0, 1}, {0, -1, 1}, {0, 0, -1}, {4, 0, 1}, {0, 0, 9999}, {0, 9990, 11}, {0, 2000000000, 1}}) {
    EXPECT_FALSE(InsertDatabaseEntries(ChangeableDatabase, r.type, r.at, r.n)) << r.type << " " << r.at;
    EXPECT_EQ(GetDatabaseEntryCount(ChangeableDatabase, 0), 2);
  }
  // Inserting two at 1 keeps x at 0 and moves y from 1 to 3, with blank entries between them.
  ASSERT_TRUE(InsertDatabaseEntries(ChangeableDatabase, 0, 1, 2));
  EXPECT_EQ(GetDatabaseEntryCount(ChangeableDatabase, 0), 4);
  EXPECT_EQ(GetDatabaseInt(ChangeableDatabase, 0, 0, 0), 4);
  EXPECT_EQ(GetDatabaseInt(ChangeableDatabase, 0, 1, 0), 0);
  EXPECT_EQ(GetDatabaseInt(ChangeableDatabase, 0, 3, 0), 5);
  // Past the end: first resized to at entries, then n inserted.
  ASSERT_TRUE(InsertDatabaseEntries(ChangeableDatabase, 0, 6, 1));
  EXPECT_EQ(GetDatabaseEntryCount(ChangeableDatabase, 0), 7);
  // 7 + 9993 makes exactly 10000, which is still accepted; one more is refused.
  ASSERT_TRUE(InsertDatabaseEntries(ChangeableDatabase, 0, 0, 9993));
  EXPECT_FALSE(InsertDatabaseEntries(ChangeableDatabase, 0, 0, 1));
}

// Resetting blanks one entry in place, so entry 0 keeps its value and no entry changes its number.
// A missing type and a negative entry number each have their own message.
TEST_F(DatabaseTest, ResetDatabaseEntry) {
  ResetDatabaseEntry(ChangeableDatabase, 0, 1);
  EXPECT_EQ(ChangeableDatabase.Types[0].Entries[1].Numbers, (std::vector<int32_t>{0}));
  EXPECT_EQ(ChangeableDatabase.Types[0].Entries[1].Texts, (std::vector<std::string>{""}));
  EXPECT_EQ(GetDatabaseInt(ChangeableDatabase, 0, 0, 0), 4);
  ResetDatabaseEntry(ChangeableDatabase, 2, 0);
  EXPECT_EQ(LastRuntimeError.Text1, "DB初期化:初期化しようとしたタイプ番号2がありません");
  ResetDatabaseEntry(ChangeableDatabase, 0, -3);
  EXPECT_EQ(LastRuntimeError.Text1, "DB初期化:初期化しようとしたデータ番号 -3 はマイナスです");
}

TEST_F(DatabaseTest, EntryAssignCopiesAllSlots) {
  DatabaseEntry copy;
  copy.Assign(UserDatabase.Types[0].Entries[0]);
  EXPECT_EQ(copy, UserDatabase.Types[0].Entries[0]);
  EXPECT_EQ(copy.WideTexts[0], u"アレン");
}

}  // namespace

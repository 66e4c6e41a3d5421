// The database commands run by the interpreter in a common event over a
// small fixture database: the database operation (250), the CSV command
// (251, in a scratch game folder) and the entry insert, remove and copy
// command (252).
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "tests/fixtures/ReportCapture.h"

#include "engine/base/ErrorReportHook.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/interpreter/CommonEventPrescan.h"
#include "engine/interpreter/DatabaseCommands.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/VariableStore.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t V = 2000000;  // ordinary variable 0
constexpr int32_t S = 3000000;  // string variable 0
// A cell's ID is the base plus type * 1000000 plus entry * 100 plus field. User type 0, entry 0,
// field 1 is 1000000001, and the two bases lie exactly 100 types apart.
constexpr int32_t kUser = 1000000000, kChangeable = 1100000000;

EventCommand Cmd(std::vector<int32_t> arguments, std::vector<std::string> texts = {}) {
  EventCommand command;
  command.Arguments = std::move(arguments);
  command.Texts = std::move(texts);
  return command;
}

// The operation word: kind of the other side, operator, database, direction.
int32_t Word(int kind, int op, int db, int direction, int32_t flags = 0) {
  return kind | op << 4 | db << 8 | direction << 12 | flags;
}
constexpr int kCdb = 0, kSdb = 1, kUdb = 2;
constexpr int kWrite = 0, kRead = 1;

// Types 0 to 2 of a database: "Items" (a number, a text and a number field
// named Slot\d[1]; three entries, two of them named Sword), "Monsters" (one
// number field, two entries) and a second type named "Items" (one entry).
void FillDatabase(Database& db) {
  // Growing to at least three types keeps the 24 that the system database already has; a plain
  // resize to 3 would cut off types 14 to 23.
  db.Types.resize(std::max<size_t>(db.Types.size(), 3));
  db.Defs.resize(std::max<size_t>(db.Defs.size(), 3));
  // Codes from 1000 up are number fields and from 2000 up text fields, the rest being the place
  // among fields of that kind: field 2 with code 1001 is Numbers[1]. They are set before the
  // entries, because MakeEmptyDatabaseEntry works from the type.
  db.Types[0].FieldCodes = {1000, 2000, 1001};
  db.Types[1].FieldCodes = {1000};
  db.Types[2].FieldCodes = {1000};
  const int counts[] = {3, 2, 1};
  for (int t = 0; t < 3; ++t) db.Types[t].Entries.assign(counts[t], MakeEmptyDatabaseEntry(db.Types[t]));
  db.Defs[0] = DatabaseTypeDef{"Items", {"Price", "Name", "Slot\\d[1]"}, {"Sword", "Shield", "Sword"}, DATABASE_NAME_OWN, DATABASE_SYSTEM, 0, {}};
  db.Defs[1] = DatabaseTypeDef{"Monsters", {"HP"}, {"Slime", "Bat"}, DATABASE_NAME_OWN, DATABASE_SYSTEM, 0, {}};
  db.Defs[2] = DatabaseTypeDef{"Items", {"Weight"}, {"Lone"}, DATABASE_NAME_OWN, DATABASE_SYSTEM, 0, {}};
  for (int e = 0; e < 3; ++e) {
    db.Types[0].Entries[e].Numbers = {10 * (e + 1), 100 + e};
    SetDatabaseString(db, 0, e, 1, "name" + std::to_string(e));
  }
}

// The slot counts number fields alone, so in type 0 field 2 is slot 1. Nothing checks the indexes:
// the entry must exist, and the reference must not be kept across a command that resizes the
// entries.
int32_t& Cell(Database& db, int t, int e, int slot) { return db.Types[t].Entries[e].Numbers[slot]; }

class DatabaseCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    UserDatabase = Database(DATABASE_USER);
    ChangeableDatabase = Database(DATABASE_CHANGEABLE);
    SystemDatabase = Database(DATABASE_SYSTEM);
    SystemDatabase.Types.resize(24);
    for (size_t t = 14; t < 24; ++t) SystemDatabase.Types[t].Entries.resize(100);
    for (Database* db : {&UserDatabase, &ChangeableDatabase, &SystemDatabase}) FillDatabase(*db);
    // Both calls follow the filling, since the index is made from the entry names that
    // FillDatabase has just put in. Without the rebuild, lookups by name would work on old data.
    LinkGlobalDatabases();
    RebuildDatabaseNameIndex();
    LoadedEntryCounts = {3, 2, -1};
    CommonEvents = MakeDefaultCommonEventList();
    CommonEvents.resize(1);
    VariableStoreInit(Variables);
    Variables.Strings.assign(10, "");
    // Scene 0: the database's own reports are recorded, not shown.
    SystemRuntime = SystemRuntimeState{};
    SystemRuntime.Scene = 0;
    ClearDataReports();
    ReportInterpreterError = &RecordReport;
    savedLanguage_ = UiLanguage;
    UiLanguage = 0;
  }
  void TearDown() override {
    UiLanguage = savedLanguage_;
    LoadedEntryCounts.clear();
  }
  // Dispatches the commands as common event 0 to their end, compiled first
  // when asked.
  void Run(std::vector<EventCommand> program, bool compiled = false) {
    // The program comes by value and replaces the event's whole command list, so a command that an
    // earlier compiled run rewrote cannot leak into this one. The closing command of code -1 is
    // added here, and callers leave it out.
    program.push_back(Cmd({-1}));
    CommonEvents[0].Commands = std::move(program);
    // The prescan works on the common event list, so the commands have to be stored there first;
    // the interpreter then gets a pointer to the same list.
    if (compiled) PrescanCommonEvents(Variables);
    EventInterpreter interp;
    EventInterpreterStart(interp, -1, 0, &CommonEvents[0].Commands);
    FrameStepCounter = 0;
    CurrentInterpreter = &interp;
    EventInterpreterDispatch(interp);
    CurrentInterpreter = nullptr;
    // A null command list means that the interpreter ran to the end. If it had paused, the later
    // checks would look at a half-run program.
    ASSERT_EQ(interp.commands, nullptr);
  }
  int32_t& Var(int32_t i) { return Variables.Sets[0][i]; }
  std::string& Str(int32_t i) { return Variables.Strings[i]; }
  int Reports() const { return LastRuntimeError.Count; }

  int32_t savedLanguage_ = 0;
};

// ------------------------------------------------------------ database operation

// The operator table against 64-bit arithmetic wrapped to 32 bits, through
// the command and through its compiled form: both give the same cell.
TEST_F(DatabaseCommandsTest, OperatorsAgreeWithTheCompiledFormIncludingZeroAndOverflow) {
  // Operators 0 to 5 set, add, subtract, multiply, divide and take the remainder; 6 and 7 pick the
  // larger and the smaller of 7 and 9; 8 leaves the 7 as it was. Division drops the fraction, -7 /
  // 2 = -3. Dividing by zero keeps the old value, but the remainder by zero is 0. Results wrap:
  // 65536 * 65536 = 2^32 becomes 0, and INT32_MIN / -1 = 2^31 becomes INT32_MIN again.
  const struct {
    int op;
    int32_t old, x, expected;
  } cases[] = {{0, 7, 5, 5},     {1, 7, 5, 12},    {2, 7, 5, 2},     {3, 7, 5, 35},     {4, 7, 2, 3},
               {4, -7, 2, -3},   {4, 7, 0, 7},     {5, 7, 0, 0},     {5, -7, 3, -1},    {6, 7, 9, 9},
               {7, 7, 9, 7},     {8, 7, 5, 7},     {1, INT32_MAX, 1, INT32_MIN},            {3, 65536, 65536, 0},
               {4, INT32_MIN, -1, INT32_MIN},      {5, INT32_MIN, -1, 0}, {4, INT32_MIN, 1, INT32_MIN}};
  for (const auto& c : cases) {
    for (bool compiled : {false, true}) {
      Cell(ChangeableDatabase, 0, 1, 0) = c.old;
      Var(1) = c.x;
      Run({Cmd({250, 0, 1, 0, Word(0, c.op, kCdb, kWrite), V + 1})}, compiled);
      if (compiled) {
        // Proves that the prescan did rewrite the command; otherwise both passes would run the
        // plain form and their agreement would show nothing.
        ASSERT_EQ(CommonEvents[0].Commands[0].Code(), CODE_DATABASE_WRITE);
      }
      EXPECT_EQ(Cell(ChangeableDatabase, 0, 1, 0), c.expected) << c.op << " " << c.old << " " << c.x << compiled;
      // The read direction combines the variable with the cell.
      Cell(ChangeableDatabase, 0, 1, 0) = c.x;
      // The roles swap: the cell is now the operand and the variable the old value, so 7 - 5 must
      // leave 2 in the variable.
      Var(2) = c.old;
      Run({Cmd({250, 0, 1, 0, Word(0, c.op, kCdb, kRead), V + 2})}, compiled);
      EXPECT_EQ(Var(2), c.expected) << "read " << c.op << " " << c.old << " " << c.x << compiled;
    }
  }
  EXPECT_EQ(Reports(), 0);
}

TEST_F(DatabaseCommandsTest, WritesBySourceKindIntoNumberAndTextCells) {
  Var(3) = 41;
  Var(4) = V + 3;  // kind 1: the variable whose ID variable 4 holds
  Str(1) = "fromString";
  Var(5) = S + 1;
  // Kind 0 takes the value behind the given ID, kind 1 goes one step further through the variable
  // named, and kind 2 takes the first text. Variable 4 holds 2000003 and variable 3 holds 41, so
  // 41 is added to the cell. Order counts for entry 2: the last two commands run after "literal"
  // is stored and would change it if they wrote anything.
  Run({Cmd({250, 0, 2, 0, Word(0, 0, kUdb, kWrite), V + 3}), Cmd({250, 1, 1, 0, Word(1, 1, kUdb, kWrite), V + 4}),
       Cmd({250, 0, 0, 1, Word(0, 0, kUdb, kWrite), S + 1}), Cmd({250, 0, 1, 1, Word(1, 1, kUdb, kWrite), V + 5}),
       Cmd({250, 0, 2, 1, Word(2, 0, kUdb, kWrite), 0}, {"literal"}),
       Cmd({250, 0, 2, 1, Word(0, 2, kUdb, kWrite), S + 1}), Cmd({250, 0, 2, 1, Word(3, 0, kUdb, kWrite), S + 1})});
  EXPECT_EQ(Cell(UserDatabase, 0, 2, 0), 41);
  EXPECT_EQ(Cell(UserDatabase, 1, 1, 0), 41);  // 0 + 41
  EXPECT_EQ(GetDatabaseString(UserDatabase, 0, 0, 1), "fromString");
  EXPECT_EQ(GetDatabaseString(UserDatabase, 0, 1, 1), "name1fromString");  // operator 1 appends
  EXPECT_EQ(GetDatabaseString(UserDatabase, 0, 2, 1), "literal");  // operator 2 and kind 3 store nothing
  EXPECT_EQ(Reports(), 0);
}

TEST_F(DatabaseCommandsTest, WriteToAnEntryPastTheEndGrowsTheType) {
  Run({Cmd({250, 1, 20, 0, Word(0, 0, kUdb, kWrite), 9})});
  ASSERT_EQ(GetDatabaseEntryCount(UserDatabase, 1), 21);
  EXPECT_EQ(Cell(UserDatabase, 1, 20, 0), 9);
}

TEST_F(DatabaseCommandsTest, MismatchedSourcesAreReportedAndStoreNothing) {
  Var(6) = S + 1;  // kind 1 naming a string variable
  Var(7) = V + 1;  // kind 1 naming a number variable
  // Each row sets a number against a text cell or variable. An empty text2 or text3 is a part that
  // is not compared, not one expected to be empty. The IDs in the messages follow the cell rule:
  // 1000000000 is user type 0, entry 0, field 0.
  const struct {
    EventCommand command;
    std::string text1, text2, text3;
  } cases[] = {
      {Cmd({250, 0, 0, 0, Word(0, 0, kUdb, kWrite), S + 1}),
       "DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました", "", ""},
      {Cmd({250, 0, 0, 1, Word(0, 0, kUdb, kWrite), V + 1}),
       "DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました", "", std::to_string(kUser + 1)},
      {Cmd({250, 0, 0, 0, Word(1, 0, kUdb, kWrite), V + 6}),
       "DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました", "代入先 1000000000", ""},
      {Cmd({250, 0, 0, 1, Word(1, 0, kUdb, kWrite), V + 7}),
       "DB書込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました", "", ""},
      {Cmd({250, 0, 0, 0, Word(2, 0, kUdb, kWrite), 0}, {"x"}),
       "DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました", "", ""},
      {Cmd({250, 0, 0, 0, Word(0, 0, kUdb, kRead), S + 1}),
       "DB読込 ERROR6：文字列を格納すべき場所に変数を代入しようとしました", "代入先 3000001 代入元 1000000000", ""},
      {Cmd({250, 0, 0, 1, Word(0, 0, kUdb, kRead), V + 1}),
       "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (1000000001を2000001に)", "", ""},
  };
  for (const auto& c : cases) {
    ClearDataReports();
    Run({c.command});
    EXPECT_EQ(Reports(), 1) << c.text1;
    EXPECT_EQ(LastRuntimeError.Text1, c.text1);
    if (!c.text2.empty()) {
      EXPECT_EQ(LastRuntimeError.Text2, c.text2) << c.text1;
    }
    if (!c.text3.empty()) {
      EXPECT_EQ(LastRuntimeError.Text3, c.text3) << c.text1;
    }
  }
  EXPECT_EQ(Cell(UserDatabase, 0, 0, 0), 10);
  EXPECT_EQ(GetDatabaseString(UserDatabase, 0, 0, 1), "name0");
  EXPECT_EQ(Str(1), "");
  EXPECT_EQ(Var(1), 0);
}

// Numbers past what a cell's ID addresses would reach another type's or
// database's cell: they are refused with the database's range report.
TEST_F(DatabaseCommandsTest, AddressesPastTheCellRangeAreRefusedAndTheNeighboursStayUnchanged) {
  // The first three rows would still add up to the ID of another cell: 10000 entries * 100 equals
  // one whole type. Type 3000 is different, as 1000000000 + 3000 * 1000000 = 4000000000 no longer
  // fits in a signed 32-bit number.
  const struct {
    int32_t type, entry, field;
    std::string report;
  } cases[] = {{100, 0, 0, "【ユーザDB】エラー：存在しないタイプ番号 100 を読みに行っています"},
               {0, 10000, 0, "【ユーザDB】エラー：タイプ 0 に存在しないデータ番号 10000 を読みに行っています"},
               {0, 0, 100, "エラー：存在しない内容番号を読みに行っています"},
               {3000, 0, 0, "【ユーザDB】エラー：存在しないタイプ番号 3000 を読みに行っています"}};
  for (const auto& c : cases) {
    for (int direction : {kWrite, kRead}) {
      ClearDataReports();
      Var(1) = 5;
      Run({Cmd({250, c.type, c.entry, c.field, Word(0, 0, kUdb, direction), direction == kWrite ? 77 : V + 1})});
      EXPECT_EQ(Reports(), 1) << c.type << " " << c.entry << " " << c.field;
      EXPECT_EQ(LastRuntimeError.Text1, c.report);
      EXPECT_EQ(Var(1), 5);
    }
  }
  EXPECT_EQ(Cell(ChangeableDatabase, 0, 0, 0), 10);  // user type 100 = changeable type 0
  EXPECT_EQ(Cell(UserDatabase, 1, 0, 0), 0);          // user entry 10000 = type 1, entry 0
  EXPECT_EQ(Cell(UserDatabase, 0, 1, 0), 20);         // user field 100 = entry 1, field 0
  EXPECT_EQ(GetDatabaseEntryCount(UserDatabase, 0), 3);
}

TEST_F(DatabaseCommandsTest, NegativeNumbersAreReportedInOrderAndNothingIsStored) {
  Run({Cmd({250, -1, -2, 0, Word(0, 0, kUdb, kWrite), 5})});  // entry -2: a reset, nothing reported
  EXPECT_EQ(Reports(), 0);
  // The entry number goes through variable 1. Both negative numbers are reported, and since
  // LastRuntimeError holds the latest report, its text names the entry.
  Var(1) = -4;
  Run({Cmd({250, -1, V + 1, 0, Word(0, 0, kUdb, kWrite), 5})});
  EXPECT_EQ(Reports(), 2);  // the type, then the entry
  EXPECT_EQ(LastRuntimeError.Text1, "DB操作：データ番号がマイナスです！ => データ -4");
  ClearDataReports();
  Var(2) = -1;
  Run({Cmd({250, 0, 0, V + 2, Word(0, 0, kUdb, kWrite), 5})});
  EXPECT_EQ(LastRuntimeError.Text1, "DB操作：内容番号がマイナスです！");
  EXPECT_EQ(LastRuntimeError.Text2, "-1");
  ClearDataReports();
  Run({Cmd({250, V + 2, V + 1, 0, Word(0, 0, kUdb, kRead), V + 3})});
  EXPECT_EQ(Reports(), 2);
  EXPECT_EQ(LastRuntimeError.Text3, "");
  EXPECT_EQ(Cell(UserDatabase, 0, 0, 0), 10);
}

TEST_F(DatabaseCommandsTest, ReadsCellsNamesNumbersAndCounts) {
  // Flags that make the command look up a number by name. The texts are read by position: 1 for
  // the type, 2 for the entry, 3 for the field; position 0 is the literal text of kind 2.
  const int32_t byType = 0x10000, byEntry = 0x20000, byField = 0x40000;
  const std::vector<std::string> names = {"", "Items", "Sword", "Slot\\d[1]"};
  SystemDatabase.Types[2].Entries.resize(12);
  // Negative literals select something other than a cell: -1 a count, -3 a name or number. Into a
  // string variable -3 gives the name; into a number variable, with a lookup flag, the number
  // found. "Items" names types 0 and 2 and "Sword" entries 0 and 2, and the lowest wins, giving 0.
  // Field names are matched as stored, with \d[1] unexpanded.
  const struct {
    EventCommand command;
    int32_t number;       // expected in variable 1, or
    std::string text;     // expected in string variable 1
  } cases[] = {
      {Cmd({250, 0, 2, 0, Word(0, 0, kUdb, kRead), V + 1}), 30, ""},
      {Cmd({250, 0, 2, 1, Word(0, 0, kUdb, kRead), S + 1}), 0, "name2"},
      {Cmd({250, 0, -3, -3, Word(0, 0, kUdb, kRead, byType), V + 1}, names), 0, ""},
      {Cmd({250, 1, -3, -3, Word(0, 0, kUdb, kRead), S + 1}), 0, "Monsters"},
      {Cmd({250, 0, 2, -3, Word(0, 0, kUdb, kRead), S + 1}), 0, "Sword"},
      {Cmd({250, 0, 0, -3, Word(0, 0, kUdb, kRead, byEntry), V + 1}, names), 0, ""},  // the lowest of two
      {Cmd({250, 0, -3, 2, Word(0, 0, kUdb, kRead, byField), V + 1}, names), 2, ""},
      {Cmd({250, 0, -1, 0, Word(0, 0, kUdb, kRead), V + 1}), 3, ""},
      {Cmd({250, 1, -1, -1, Word(0, 0, kUdb, kRead), V + 1}), 1, ""},  // the field count wins
      {Cmd({250, 1, 0, -1, Word(0, 0, kUdb, kRead), V + 1}), 1, ""},
      {Cmd({250, 2, -1, 0, Word(0, 0, kSdb, kRead), V + 1}), 2, ""},  // system types 1 to 3: ten less
      {Cmd({250, 0, -1, 0, Word(0, 1, kUdb, kRead), V + 1}), 3 + 3, ""},
  };
  for (const auto& c : cases) {
    Var(1) = 3;
    Str(1) = "";
    Run({c.command});
    if (c.text.empty()) {
      EXPECT_EQ(Var(1), c.number) << c.command.Arguments[2] << " " << c.command.Arguments[3];
    } else {
      EXPECT_EQ(Str(1), c.text);
    }
  }
  EXPECT_EQ(Reports(), 0);
}

TEST_F(DatabaseCommandsTest, FieldNumbersAreSubstitutedIntoFieldNames) {
  // In a name, \d[n] becomes the field number plus n: field 4 with n = 1 gives Slot5, and field 2
  // gives 2 + 2 = 4 and 2 - 5 = -3. A space before n is skipped. Without a closing bracket only
  // the \d disappears, so A\d[3 becomes A[3.
  UserDatabase.Defs[0].FieldNames = {"Item\\d[1]", "A\\d[3", "x\\d[ 2]y\\d[-5]", "\\d\\d[", "Slot\\d[1]"};
  const struct {
    int32_t field;
    std::string name;
  } cases[] = {{0, "Item1"}, {4, "Slot5"}, {1, "A[3"}, {2, "x4y-3"}, {3, "["}};
  for (const auto& c : cases) {
    Run({Cmd({250, 0, -3, c.field, Word(0, 0, kUdb, kRead), S + 1})});
    EXPECT_EQ(Str(1), c.name) << c.field;
  }
}

TEST_F(DatabaseCommandsTest, NameErrorsAndMisdirectedItemsAreReported) {
  // Every row must end in one report and leave variable 1 at 3. The rows cover names that are not
  // found, a name sent to a number variable, a number sent to a string variable, and counts of
  // types past the end, such as type 30 among the 24 system types.
  const struct {
    EventCommand command;
    std::string text1, text2;
  } cases[] = {
      {Cmd({250, 0, 0, 0, Word(0, 0, kUdb, kRead, 0x10000), V + 1}, {"", "Nope", "", ""}),
       "【DB操作】 以下のタイプ名は存在しません", "Nope"},
      {Cmd({250, 7, 0, 0, Word(0, 0, kUdb, kRead, 0x20000), V + 1}, {"", "", "Sword", ""}),
       "【DB操作】 タイプ7  には以下のデータ名は存在しません", "Sword"},
      {Cmd({250, 0, 1, 0, Word(0, 0, kUdb, kRead, 0x40000), V + 1}, {"", "", "", "Nope"}),
       "【DB操作】 タイプ0 データ1 には以下の項目名は存在しません", "Nope"},
      {Cmd({250, 0, -3, -3, Word(0, 0, kUdb, kRead), V + 1}),
       "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を2000001に)", ""},
      {Cmd({250, 0, 1, -3, Word(0, 0, kUdb, kRead, 0x20000), S + 1}, {"", "", "Sword", ""}),
       "DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました", ""},
      {Cmd({250, 9, -1, 0, Word(0, 0, kCdb, kRead), V + 1}), "DB読込 ERROR：読み込もうとしたタイプ番号が存在しません ",
       "可変DB タイプ9"},
      {Cmd({250, 9, 0, -1, Word(0, 0, kUdb, kRead), V + 1}), "DB読込 ERROR：読み込もうとしたタイプ番号が存在しません ",
       "ユーザDB タイプ9"},
      {Cmd({250, 30, -1, 0, Word(0, 0, kSdb, kRead), V + 1}), "DB読込 ERROR：読み込もうとしたタイプ番号が存在しません ",
       "ｼｽﾃﾑDB タイプ30"},
  };
  for (const auto& c : cases) {
    ClearDataReports();
    Var(1) = 3;
    Run({c.command});
    EXPECT_EQ(Reports(), 1) << c.text1;
    EXPECT_EQ(LastRuntimeError.Text1, c.text1);
    if (!c.text2.empty()) {
      EXPECT_EQ(LastRuntimeError.Text2, c.text2);
    }
    EXPECT_EQ(Var(1), 3);
  }
}

TEST_F(DatabaseCommandsTest, ResetsWorkOnTheChangeableDatabaseWhateverIsNamed) {
  SetDatabaseEntryCount(ChangeableDatabase, 0, 8);
  Cell(ChangeableDatabase, 1, 1, 0) = 5;
  ChangeableDatabase.Types[2].Entries.resize(4);
  // Entry -2 resets the whole type and field -2 just the one entry. The first command names the
  // user database, yet changeable type 0 goes from 8 entries back to 3. Type 40 does not exist and
  // is passed over without a report.
  Run({Cmd({250, 0, -2, 0, Word(0, 0, kUdb, kWrite), 0}), Cmd({250, 1, 1, -2, Word(0, 0, kCdb, kWrite), 0}),
       Cmd({250, 2, -2, 0, Word(0, 0, kCdb, kWrite), 0}), Cmd({250, 40, -2, 0, Word(0, 0, kCdb, kWrite), 0})});
  EXPECT_EQ(GetDatabaseEntryCount(ChangeableDatabase, 0), 3);
  // The loaded count returns, the values do not: the 30 and "name2" that the setup put in entry 2
  // are gone.
  EXPECT_EQ(Cell(ChangeableDatabase, 0, 2, 0), 0);
  EXPECT_EQ(GetDatabaseString(ChangeableDatabase, 0, 2, 1), "");
  EXPECT_EQ(Cell(UserDatabase, 0, 2, 0), 30);  // the user database named: untouched
  EXPECT_EQ(Cell(ChangeableDatabase, 1, 1, 0), 0);
  EXPECT_EQ(GetDatabaseEntryCount(ChangeableDatabase, 2), -1);  // loaded without entries: emptied
  EXPECT_EQ(Reports(), 0);
}

TEST_F(DatabaseCommandsTest, OtherDirectionsAndDatabasesDoNothingButLookUpNames) {
  // Direction 2 and database 3 both store nothing, but an unknown type name is reported for
  // direction 2 and not for database 3, so the lookup needs a known database but no known
  // direction.
  Run({Cmd({250, 0, 0, 0, Word(0, 0, kUdb, 2), 5}), Cmd({250, 0, 0, 0, Word(0, 0, 3, kWrite), 5}),
       Cmd({250, 0, 0, 0, Word(0, 0, 3, kWrite, 0x10000), 5}, {"", "Nope", "", ""})});
  EXPECT_EQ(Reports(), 0);
  Run({Cmd({250, 0, 0, 0, Word(0, 0, kUdb, 2, 0x10000), 5}, {"", "Nope", "", ""})});
  EXPECT_EQ(Reports(), 1);
  EXPECT_EQ(Cell(UserDatabase, 0, 0, 0), 10);
}

// ------------------------------------------------------------ insert, remove, copy

TEST_F(DatabaseCommandsTest, InsertRemoveAndCopyFollowTheEntryLimitAndShiftTheNameIndex) {
  const auto entryNumber = [](const std::string& name) {
    const auto& names = DatabaseNameIndexes[DATABASE_CHANGEABLE].EntryNumbers[1];
    const auto found = names.find(name);
    return found == names.end() ? -100 : found->second;
  };
  // The direction digit is the operation: 0 inserts, 1 removes, 2 copies. The last argument is the
  // number of entries, or for a copy the source entry. With 9990 entries and 50 asked for, 10000 -
  // 9990 = 10 are inserted, so Slime moves from 0 to 10. Inserting at 12 into five entries first
  // grows the type to 12, then adds 2, giving 14.
  const struct {
    int32_t entriesBefore, at, count;
    int operation, db;
    int32_t entriesAfter;
    int32_t slimeNumber, batNumber;  // "Slime" and "Bat" were entries 0 and 1 of the five
    int reports;
  } cases[] = {
      {5, 0, 3, 0, kCdb, 8, 3, 4, 0},            // insert before them: shifted up
      {5, 1, 3, 0, kCdb, 8, 0, 4, 0},            // insert at Bat: only Bat shifted
      {5, 2, 3, 0, kCdb, 8, 0, 1, 0},            // insert after them: unchanged
      {9990, 0, 50, 0, kCdb, 10000, 10, 11, 0},  // only ten fit
      {5, 12, 2, 0, kCdb, 14, 0, 1, 0},          // grows to 12 first
      {5, 0, 0, 0, kCdb, 5, 0, 1, 0},            // nothing to insert
      {5, 3, 10, 1, kCdb, 3, 0, 1, 0},           // removes 3 and 4 only
      {5, 1, 1, 1, kCdb, 4, 0, -1, 0},           // removes Bat: no number
      {5, 0, 1, 1, kCdb, 4, -1, 0, 0},           // removes Slime, Bat moves down
      {5, 5, 1, 1, kCdb, 5, 0, 1, 0},            // at the end: nothing
      {5, 20, 1, 2, kCdb, 21, 0, 1, 0},          // copy grows the type
      {5, 3, 7, 2, kCdb, 5, 0, 1, 1},            // no source entry 7
      {5, 10000, 0, 2, kCdb, 5, 0, 1, 1},        // no destination past the limit
      {5, 1, 1, 3, kCdb, 5, 0, 1, 0},            // operation 3
      {5, 1, 1, 1, kUdb, 5, 0, 1, 1},            // not the changeable database
      {5, -1, 1, 1, kCdb, 5, 0, 1, 1},           // negative position
  };
  for (const auto& c : cases) {
    ClearDataReports();
    // Order matters: entry 1 must exist before its cell is set, and the index is rebuilt because
    // the previous row may have shifted it.
    SetDatabaseEntryCount(ChangeableDatabase, 1, c.entriesBefore);
    Cell(ChangeableDatabase, 1, 1, 0) = 77;
    RebuildDatabaseNameIndex();
    Var(1) = c.at;  // the position through a variable
    Run({Cmd({252, 1, V + 1, 0, Word(0, 0, c.db, c.operation), c.count})});
    const std::string row = std::to_string(c.entriesBefore) + " " + std::to_string(c.at) + " " +
                            std::to_string(c.count) + " op " + std::to_string(c.operation);
    EXPECT_EQ(GetDatabaseEntryCount(ChangeableDatabase, 1), c.entriesAfter) << row;
    EXPECT_EQ(entryNumber("Bat"), c.batNumber) << row;
    EXPECT_EQ(entryNumber("Slime"), c.slimeNumber) << row;
    EXPECT_EQ(Reports(), c.reports) << row;
    // The 77 marks Bat's own entry. Finding it at Bat's new number shows that the index and the
    // entries moved by the same distance.
    if (c.batNumber >= 0 && c.db == kCdb) {
      EXPECT_EQ(Cell(ChangeableDatabase, 1, c.batNumber, 0), 77) << row;
    }
  }
}

TEST_F(DatabaseCommandsTest, InsertedEntriesAreEmptyAndCopiesTakeEverything) {
  Run({Cmd({252, 0, 1, 0, Word(0, 0, kCdb, 0), 2})});
  ASSERT_EQ(GetDatabaseEntryCount(ChangeableDatabase, 0), 5);
  EXPECT_EQ(ChangeableDatabase.Types[0].Entries[1], MakeEmptyDatabaseEntry(ChangeableDatabase.Types[0]));
  EXPECT_EQ(Cell(ChangeableDatabase, 0, 3, 0), 20);
  Run({Cmd({252, 0, 6, 0, Word(0, 0, kCdb, 2), -4})});  // a negative source copies entry 0
  ASSERT_EQ(GetDatabaseEntryCount(ChangeableDatabase, 0), 7);
  EXPECT_EQ(ChangeableDatabase.Types[0].Entries[6], ChangeableDatabase.Types[0].Entries[0]);
  EXPECT_EQ(GetDatabaseString(ChangeableDatabase, 0, 6, 1), "name0");
}

// ------------------------------------------------------------ CSV

// The CSV command in a scratch game folder (the current folder) with a
// folder beside it that nothing may reach.
class DatabaseCsvCommandTest : public DatabaseCommandsTest {
 protected:
  void SetUp() override {
    DatabaseCommandsTest::SetUp();
    previous_ = fs::current_path();
    // The process number keeps test runs going on at the same time apart, and remove_all clears
    // what an earlier run with the same number may have left.
    sandbox_ = fs::temp_directory_path() / ("database_csv_" + std::to_string(getpid()));
    fs::remove_all(sandbox_);
    fs::create_directories(sandbox_ / "game");
    fs::create_directories(sandbox_ / "outside");
    fs::current_path(sandbox_ / "game");
    // User type 0: a number field and a text field holding 5 "ab", 0 "", -3 "x".
    DatabaseTypeData& type = UserDatabase.Types[0];
    type.FieldCodes = {1000, 2000};
    type.Entries.assign(3, MakeEmptyDatabaseEntry(type));
    UserDatabase.Defs[0].FieldNames = {"N", "T"};
    const int32_t numbers[] = {5, 0, -3};
    const char* texts[] = {"ab", "", "x"};
    for (int e = 0; e < 3; ++e) {
      Cell(UserDatabase, 0, e, 0) = numbers[e];
      SetDatabaseString(UserDatabase, 0, e, 1, texts[e]);
    }
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(sandbox_);
    DatabaseCommandsTest::TearDown();
  }
  static EventCommand Csv(int direction, int32_t type, int32_t start, int32_t count, const std::string& file,
                          int db = kUdb) {
    return Cmd({251, type, start, 0, db << 8 | direction << 12, count}, {file});
  }
  static std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  fs::path previous_, sandbox_;
};

// Seen from the file, so 1 and 0 match kRead and kWrite seen from the database: writing a file
// reads cells.
constexpr int kToFile = 1, kFromFile = 0;

TEST_F(DatabaseCsvCommandTest, WritesTheHeaderAndTheEntriesByteForByte) {
  // Asking for 50 entries from 1 writes the two that exist, and a start of 9, past the last entry,
  // still writes the header. The folder out is not there beforehand; the command makes it.
  Run({Csv(kToFile, 0, 0, 3, "out/db.csv"), Csv(kToFile, 0, 1, 50, "rest.csv"), Csv(kToFile, 0, 9, 2, "none.csv")});
  EXPECT_EQ(Bytes("out/db.csv"),
            "\xEF\xBB\xBF\"N\",\"T\",\r\n"
            "5,\"ab\",\r\n0,\"\",\r\n-3,\"x\",\r\n");
  EXPECT_EQ(Bytes("rest.csv"), "\xEF\xBB\xBF\"N\",\"T\",\r\n0,\"\",\r\n-3,\"x\",\r\n");
  EXPECT_EQ(Bytes("none.csv"), "\xEF\xBB\xBF\"N\",\"T\",\r\n");
  EXPECT_EQ(Reports(), 0);
}

TEST_F(DatabaseCsvCommandTest, ReadingBackGrowsTheTypeAndKeepsQuotesAndCommas) {
  SetDatabaseString(UserDatabase, 0, 1, 1, "say \"hi\", then, \"\"go\"");
  Run({Csv(kToFile, 0, 0, 3, "db.csv")});
  // Five entries and a start of 10 leave a gap, so the read has to create entries 5 to 9 besides
  // its own three: 10 + 3 = 13.
  SetDatabaseEntryCount(UserDatabase, 0, 5);
  Run({Csv(kFromFile, 0, 10, 3, "db.csv")});
  ASSERT_EQ(GetDatabaseEntryCount(UserDatabase, 0), 13);
  for (int e = 0; e < 3; ++e) {
    EXPECT_EQ(Cell(UserDatabase, 0, 10 + e, 0), Cell(UserDatabase, 0, e, 0)) << e;
    EXPECT_EQ(GetDatabaseString(UserDatabase, 0, 10 + e, 1), GetDatabaseString(UserDatabase, 0, e, 1)) << e;
  }
  EXPECT_EQ(GetDatabaseString(UserDatabase, 0, 11, 1), "say \"hi\", then, \"\"go\"");
  // Fewer rows than asked, inside the type: nothing grows.
  Run({Csv(kFromFile, 0, 0, 2, "db.csv")});
  EXPECT_EQ(GetDatabaseEntryCount(UserDatabase, 0), 13);
  EXPECT_EQ(Reports(), 0);
}

TEST_F(DatabaseCsvCommandTest, AMissingFileIsReportedForEachReadAndTheTypeStillReachesTheStart) {
  Run({Csv(kFromFile, 0, 8, 2, "missing.csv")});
  EXPECT_EQ(Reports(), 2);
  EXPECT_EQ(LastRuntimeError.Text1, "読み込みエラー");
  EXPECT_EQ(LastRuntimeError.Text2, "データファイル missing.csv がありません");
  EXPECT_EQ(GetDatabaseEntryCount(UserDatabase, 0), 8);
}

TEST_F(DatabaseCsvCommandTest, AStartFarPastTheEntryLimitGrowsNothing) {
  Run({Csv(kToFile, 0, 0, 3, "db.csv")});
  // INT32_MAX + 3 does not fit in 32 bits, and 9999 is a valid entry number whose three rows would
  // end at 10002, past the limit of 10000. The type does not grow even for the one row that would
  // fit, and no report is made.
  for (int32_t start : {2000000000, INT32_MAX, 9999}) {
    Run({Csv(kFromFile, 0, start, 3, "db.csv")});
    EXPECT_EQ(GetDatabaseEntryCount(UserDatabase, 0), 3) << start;
  }
  EXPECT_EQ(Reports(), 0);
}

TEST_F(DatabaseCsvCommandTest, ChecksComeBeforeAnyFileIsTouched) {
  // The file name is text 0 and the type name text 1, so the last row fails by name although its
  // type number 0 exists. In each row a check ends the command before the file is made; the empty
  // folder at the end confirms it for all.
  const struct {
    EventCommand command;
    std::string text1;
  } cases[] = {
      {Csv(kToFile, 0, 0, 3, "x.csv", 3), "DB操作：CSV読み書き　データベース指定がおかしいです"},
      {Csv(kToFile, -1, 0, 3, "x.csv"), "DB操作：タイプ番号がマイナスです！"},
      {Csv(kToFile, 0, -2, 3, "x.csv"), "DB操作：データ番号がマイナスです！ => データ -2"},
      {Cmd({251, 0, 0, 0, 2 << 8 | 1 << 12 | 0x10000, 3}, {"x.csv", "Nope", "", ""}),
       "【DB操作】 以下のタイプ名は存在しません"},
  };
  for (const auto& c : cases) {
    ClearDataReports();
    Run({c.command});
    EXPECT_EQ(Reports(), 1) << c.text1;
    EXPECT_EQ(LastRuntimeError.Text1, c.text1);
  }
  ClearDataReports();
  Run({Csv(kToFile, 0, 0, 0, "x.csv"), Csv(kToFile, 7, 0, 3, "x.csv")});  // no rows; no such type
  EXPECT_EQ(Reports(), 0);
  EXPECT_TRUE(fs::is_empty(sandbox_ / "game"));
}

TEST_F(DatabaseCsvCommandTest, HostileNamesTouchNothingOutsideTheGameFolder) {
  // The link sits inside the game folder but leads out of it, so looking for .. in the name would
  // not be enough to refuse link/x.csv.
  fs::create_directory_symlink(sandbox_ / "outside", sandbox_ / "game" / "link");
  fs::path rooted = "/x" + std::to_string(getpid()) + ".csv";
  const std::string names[] = {"..", "../x.csv", "sub/../../x.csv", rooted.string(), "C:x.csv", "link/x.csv",
                               "link/deeper/x.csv"};
  for (const std::string& name : names) {
    for (int direction : {kToFile, kFromFile}) {
      ClearDataReports();
      Run({Csv(direction, 0, 0, 3, name)});
      EXPECT_EQ(Reports(), 1) << name;
      EXPECT_EQ(LastRuntimeError.Text1, "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)");
      EXPECT_EQ(LastRuntimeError.Text2, name);
    }
  }
  EXPECT_TRUE(fs::is_empty(sandbox_ / "outside"));
  EXPECT_FALSE(fs::exists(rooted));
  EXPECT_FALSE(fs::exists(sandbox_ / "x.csv"));
  // The one item counted is the link itself: no file or folder such as sub was created on the way.
  EXPECT_EQ(std::distance(fs::directory_iterator(sandbox_ / "game"), fs::directory_iterator()), 1);
  EXPECT_EQ(GetDatabaseEntryCount(UserDatabase, 0), 3);
}

}  // namespace

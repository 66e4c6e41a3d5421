/*
 * Drives the save system through whole saves, loads and save-file variable calls, working on real
 * files in a scratch folder that is the current folder of the test. The part hooks are replaced by
 * small ones, so that the variable part is a list of (id, value) pairs taken from a global map,
 * while parts without a test hook go through the default hooks. Each fixture test starts with an
 * empty cache, fresh globals and no reports. A test that must see what is on disk empties
 * GlobalSaveSystem first, since a slot already read is answered from memory.
 */
#include "engine/data/SaveSystem.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/data/SaveStream.h"
#include "engine/base/EngineGlobals.h"
#include "platform/kernel/Kernel.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Variables = std::map<int32_t, int32_t>;

// The running game of these tests: ordinary variables and the bytes of a map
// part. The variable part is held in snapshots as (id, value) pairs, the way
// an owner of a part fills in its hooks.
Variables LiveVariables;
Bytes LiveMapPart;
// Raised by the beforeApply hook, so it tells whether a load got as far as changing the running
// game: 1 after a good load, still 0 after a damaged one.
int ApplyCalls = 0;

// Each pair takes 8 bytes. The map is walked in ascending id order, so equal variables give equal
// bytes, which the byte-for-byte comparison of save files relies on: {2000005, 42} and {7, -7}
// become 16 bytes with id 7 first.
Bytes EncodeVariables(const Variables& variables) {
  SaveStream stream;
  stream.BeginWrite(variables.size() * 8);
  for (const auto& [id, value] : variables) {
    stream.WriteInt32(id);
    stream.WriteInt32(value);
  }
  return stream.buffer;
}

// Reads pairs until the part is used up. A length that is not a multiple of 8 ends in a failed
// read and gives false, with the pairs before it already stored in the map.
bool DecodeVariables(SaveStream& stream, Variables& variables) {
  variables.clear();
  int32_t id = 0, value = 0;
  while (stream.Remaining() != 0) {
    if (!stream.ReadInt32(id) || !stream.ReadInt32(value)) return false;
    variables[id] = value;
  }
  return true;
}

Variables SnapshotVariables(const GameSnapshot& snapshot) {
  SaveStream stream;
  stream.BeginRead(snapshot.variableStore.bytes);
  Variables variables;
  DecodeVariables(stream, variables);
  return variables;
}

// With a snapshot the bytes are only kept in it, by the default hook. A null snapshot means the
// part goes straight into the running game, here LiveVariables.
bool LoadVariablePart(SaveStream& stream, GameSnapshot* snapshot) {
  if (snapshot != nullptr) return DefaultSaveHooks().parts[SAVE_PART_VARIABLE_STORE].load(stream, snapshot);
  return DecodeVariables(stream, LiveVariables);
}

// Starts from the default hooks and replaces only what the tests must see or control. The lambdas
// capture nothing and work on the globals above, so those must be set before a save is made.
void InstallTestHooks() {
  SaveHooks hooks = DefaultSaveHooks();
  hooks.parts[SAVE_PART_VARIABLE_STORE].load = LoadVariablePart;
  hooks.captureRunningGame = [](GameSnapshot& snapshot) {
    // The default capture fills the whole snapshot, so it has to run before the two test parts are
    // put in, or it could replace them.
    DefaultSaveHooks().captureRunningGame(snapshot);
    snapshot.variableStore.bytes = EncodeVariables(LiveVariables);
    snapshot.mapState.bytes = LiveMapPart;
  };
  hooks.beforeApply = [] { ++ApplyCalls; };
  hooks.getVariable = [](GameSnapshot& snapshot, int32_t id) {
    const Variables variables = SnapshotVariables(snapshot);
    const auto found = variables.find(id);
    if (found != variables.end()) return found->second;
    // Ids that are not among the pairs, such as the database ids below, are left to the default
    // hook. An id that is among the pairs is answered from there whatever its range.
    return DefaultSaveHooks().getVariable(snapshot, id);
  };
  // The pairs are decoded, changed and encoded again as a whole, because the snapshot holds only
  // their bytes. A new id is added, so this works on an empty part too.
  hooks.setVariable = [](GameSnapshot& snapshot, int32_t id, int32_t value) {
    Variables variables = SnapshotVariables(snapshot);
    variables[id] = value;
    snapshot.variableStore.bytes = EncodeVariables(variables);
  };
  GetSaveHooks() = hooks;
}

// One type: number field 0, text field 1, two entries.
void SetUpChangeableDatabase() {
  // Each entry lists its numbers, its texts and the same texts in UTF-16. The field codes put the
  // number in field 0 and the text in field 1, so entry 1 answers 22 and "二".
  ChangeableDatabase = Database(DATABASE_CHANGEABLE);
  DatabaseTypeData type;
  type.FieldCodes = {DATABASE_NUMBER_FIELD, DATABASE_TEXT_FIELD};
  type.Entries = {{{11}, {"一"}, {u"一"}}, {{22}, {"二"}, {u"二"}}};
  ChangeableDatabase.Types = {type};
  ChangeableDatabase.Defs.resize(1);
}

// The id is a base plus 100 per entry plus the field: entry 1, field 0 gives 1100000100, and its
// text in field 1 gives 1100000101. The type is 0 and adds nothing.
constexpr int32_t DB_ENTRY1_NUMBER = 1100000000 + 1 * 100 + 0;
constexpr int32_t DB_ENTRY1_TEXT = 1100000000 + 1 * 100 + 1;

// A file that cannot be opened gives no bytes, the same as an empty file, so a test that must tell
// the two apart also asks whether the file exists.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content. The folder must exist already, and a failed write is not reported
// here.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SaveSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    // The process number keeps test programs that run at the same time out of each other's folder.
    // What an earlier run with the same number left is removed first.
    folder_ = fs::temp_directory_path() / ("save_test_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
    GlobalSaveSystem = SaveSystem{};
    // Must come before InstallTestHooks, or TearDown would put the test hooks back in place of the
    // real ones.
    savedHooks_ = GetSaveHooks();
    InstallTestHooks();
    SaveFileWriteFunction = DefaultWrite;
    CurrentGameSettings.Texts = {"Game A"};
    LiveVariables = {{2000005, 42}, {7, -7}};
    LiveMapPart = {1, 2, 3, 4, 5};
    ApplyCalls = 0;
    SetUpChangeableDatabase();
    ClearDataReports();
  }
  void TearDown() override {
    GetSaveHooks() = savedHooks_;
    SaveFileWriteFunction = DefaultWrite;
    // Leaves the scratch folder before it is deleted, also for a test that ended in one of its
    // subfolders.
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  // Holds the write function from before a test replaces it. It is static so that a lambda without
  // captures, as the function pointer needs, can still call it.
  static inline int (*const DefaultWrite)(HANDLE, const void*, DWORD, DWORD*) = SaveFileWriteFunction;
  fs::path previous_, folder_;
  SaveHooks savedHooks_{};
};

}  // namespace

// Slot 0 takes the text as the complete file name. Other slots are padded to two digits and get
// ".sav": 3 gives "03", 120 stays "120" and -1 gives "-1".
TEST(SaveFileName, SlotAndTextGiveTheFileName) {
  struct Case {
    int32_t slot;
    const char* text;
    const char* name;
  };
  const Case cases[] = {
      {3, "Save/SaveData", "Save/SaveData03.sav"},   {120, "Save/SaveData", "Save/SaveData120.sav"},
      {0, "MySaves/slotA.dat", "MySaves/slotA.dat"}, {0, "Save/SaveData", "Save/SaveData"},
      {-1, "Save/SaveData", "Save/SaveData-1.sav"},  {10, "x", "x10.sav"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeSaveFileName(c.slot, c.text), c.name) << c.slot;
}

TEST_F(SaveSystemTest, ASaveRoundTripsIntoTheRunningGame) {
  ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));
  ASSERT_TRUE(fs::exists("Save/SaveData01.sav"));
  const Variables saved = LiveVariables;
  LiveVariables = {{1, 1}};
  // Both fields of entry 1 are changed after the save, so 22 and "二" can only come back from the
  // file.
  ChangeableDatabase.Types[0].Entries[1].Numbers[0] = 99;
  ChangeableDatabase.Types[0].Entries[1].Texts[0] = "changed";

  ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
  EXPECT_EQ(LiveVariables, saved);
  EXPECT_EQ(ChangeableDatabase.Types[0].Entries[1].Numbers[0], 22);
  EXPECT_EQ(ChangeableDatabase.Types[0].Entries[1].Texts[0], "二");
  EXPECT_EQ(ApplyCalls, 1);
  EXPECT_EQ(LastRuntimeError.Count, 0);
}

// A game folder named with bytes that are not UTF-8 (unpacked from an
// archive made with another encoding) saves and loads.
TEST_F(SaveSystemTest, AGameFolderNamedOutsideUtf8SavesAndLoads) {
  // 0xE9 opens a three-byte UTF-8 sequence and 0xFF never occurs in UTF-8, so the name cannot be
  // decoded as UTF-8.
  const fs::path odd = folder_ / "\xE9\xFF";
  fs::create_directories(odd);
  fs::current_path(odd);
  ExeFolder = odd.string() + "/";
  ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));
  EXPECT_TRUE(fs::exists(odd / "Save/SaveData01.sav"));
  const Variables saved = LiveVariables;
  LiveVariables.clear();
  EXPECT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
  EXPECT_EQ(LiveVariables, saved);
  EXPECT_EQ(LastRuntimeError.Count, 0);
  // The fixture does not reset ExeFolder, so the test clears it for the ones that follow.
  ExeFolder.clear();
}

// Temporary files that a killed save left are removed at start; other ".tmp"
// files and links stay.
TEST_F(SaveSystemTest, StaleSaveTemporariesAreRemovedAtStart) {
  ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));
  // A complete save under a temporary name stands for one whose writing ended before the rename.
  // The next copy shows that subfolders are searched and that ".sav" is not needed in the name.
  fs::copy_file("Save/SaveData01.sav", "Save/SaveData02.sav.tmp");
  fs::create_directories("MySaves/deep");
  fs::copy_file("Save/SaveData01.sav", "MySaves/deep/slotA.dat.tmp");
  WriteFile("Save/SaveData03.sav.tmp", {'V', 'R'});  // cut before its header
  WriteFile("Save/notes.tmp", {'n', 'o', 't', 'e', 's'});
  WriteFile("Save/short.tmp", {});
  // The link leads to a real save, so its content alone would make it look stale. The target is
  // absolute because a relative one would be resolved from inside "Save".
  fs::create_symlink(fs::absolute("Save/SaveData01.sav"), "Save/link.sav.tmp");
  RemoveStaleSaveTemporaries(fs::current_path().string());
  EXPECT_FALSE(fs::exists("Save/SaveData02.sav.tmp"));
  EXPECT_FALSE(fs::exists("MySaves/deep/slotA.dat.tmp"));
  EXPECT_FALSE(fs::exists("Save/SaveData03.sav.tmp"));
  EXPECT_TRUE(fs::exists("Save/notes.tmp"));
  EXPECT_TRUE(fs::exists("Save/short.tmp"));
  EXPECT_TRUE(fs::is_symlink("Save/link.sav.tmp"));
  EXPECT_TRUE(fs::exists("Save/SaveData01.sav"));
}

TEST_F(SaveSystemTest, ASaveReadIntoTheCacheAndWrittenBackKeepsEveryPart) {
  ASSERT_TRUE(SaveGame(2, false, "Save/SaveData"));
  const Bytes before = ReadFile("Save/SaveData02.sav");
  // Each call rewrites the file from the cached parts. The value goes to 43 and back to 42, so any
  // byte that still differs would be a part changed on the way through the cache.
  SetSaveFileVariable(2, 2000005, 43, "Save/SaveData");
  SetSaveFileVariable(2, 2000005, 42, "Save/SaveData");
  EXPECT_EQ(ReadFile("Save/SaveData02.sav"), before);
}

TEST_F(SaveSystemTest, VariablesOfASaveAreReadFromTheCache) {
  ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));
  EXPECT_EQ(GetSaveFileVariable(1, 2000005, "Save/SaveData"), 42);
  EXPECT_EQ(GetSaveFileVariable(1, DB_ENTRY1_NUMBER, "Save/SaveData"), 22);
  EXPECT_EQ(GetSaveFileStringVariable(1, DB_ENTRY1_TEXT, "Save/SaveData"), "二");
  // The file is read once: a later change of the file is not seen...
  LiveVariables[2000005] = 50;
  const Bytes old = ReadFile("Save/SaveData01.sav");
  // With false the save writes 50 to the file but leaves the cached entry at 42. The later save
  // with true updates both, and its 60 differs from either earlier value.
  ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));
  EXPECT_EQ(GetSaveFileVariable(1, 2000005, "Save/SaveData"), 42);
  // ...until a save refreshes the cache entry.
  LiveVariables[2000005] = 60;
  ASSERT_TRUE(SaveGame(1, true, "Save/SaveData"));
  EXPECT_EQ(GetSaveFileVariable(1, 2000005, "Save/SaveData"), 60);
}

TEST_F(SaveSystemTest, VariablesASaveCannotAnswer) {
  // Both ids are put among the saved pairs, where the test hook would answer 5. The 0 expected
  // below therefore shows that the save system turns these ids away before asking the hook.
  LiveVariables[1100005] = 5;
  LiveVariables[1600005] = 5;
  ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));
  EXPECT_EQ(GetSaveFileVariable(-1, 2000005, "Save/SaveData"), 0);
  EXPECT_EQ(GetSaveFileVariable(1, 1100005, "Save/SaveData"), 0);
  EXPECT_EQ(GetSaveFileVariable(1, 1600005, "Save/SaveData"), 0);
  EXPECT_EQ(GetSaveFileVariable(5, 2000005, "Save/SaveData"), 0);  // no such save
  // A negative slot differs between the two calls: the number is a plain 0, while the string is an
  // error text that names the slot.
  EXPECT_EQ(GetSaveFileStringVariable(-1, DB_ENTRY1_TEXT, "Save/SaveData"),
            GetMessageTextUtf8(u"ERROR -1番目以下のデータを読みに行っています"));
  EXPECT_EQ(GetSaveFileStringVariable(1, 1600001, "Save/SaveData"), "");
  EXPECT_EQ(GetSaveFileStringVariable(5, DB_ENTRY1_TEXT, "Save/SaveData"), "");
  // Reading from a slot without a save must not create one, unlike setting a variable in it.
  EXPECT_FALSE(fs::exists("Save/SaveData05.sav"));
}

TEST_F(SaveSystemTest, AMissingSaveIsRememberedAsMissing) {
  // This failed load is what puts the miss into the cache. The second argument is false, so even a
  // load that leaves the running game alone records it.
  EXPECT_FALSE(LoadGame(4, false, false, "Save/SaveData"));
  EXPECT_FALSE(LoadGame(-1, true, false, "Save/SaveData"));
  // Made behind the save system's back: still known missing.
  fs::create_directories("Save");
  WriteFile("Save/SaveData04.sav", BuildSaveFile(GameSnapshot{}));
  EXPECT_FALSE(LoadGame(4, false, false, "Save/SaveData"));
  EXPECT_EQ(LastRuntimeError.Count, 0);
}

TEST_F(SaveSystemTest, SettingAVariableOfAMissingSaveMakesItFromAnEmptyGame) {
  SetSaveFileVariable(7, 2000001, 123, "Save/SaveData");
  SetSaveFileStringVariable(7, DB_ENTRY1_TEXT, "新しい", "Save/SaveData");
  ASSERT_TRUE(fs::exists("Save/SaveData07.sav"));
  // Dropping the cache makes the checks below read the file that was written, not the entry the
  // two calls left in memory.
  GlobalSaveSystem = SaveSystem{};
  EXPECT_EQ(GetSaveFileVariable(7, 2000001, "Save/SaveData"), 123);
  EXPECT_EQ(GetSaveFileStringVariable(7, DB_ENTRY1_TEXT, "Save/SaveData"), "新しい");
  // The running game holds 42 under this id, so 0 shows that the new save began without its
  // variables.
  EXPECT_EQ(GetSaveFileVariable(7, 2000005, "Save/SaveData"), 0);  // not from the running game
}

TEST_F(SaveSystemTest, DamagedSavesAreRenamedBrokenAndReported) {
  struct Case {
    const char* what;
    void (*damage)(Bytes&);
  };
  // The damage covers the length, the content, the magic and files too short to hold the parts.
  // The flipped bit leaves size and header as they were, so only a check of the content can find
  // it.
  const Case cases[] = {
      {"truncated", [](Bytes& b) { b.resize(b.size() - 3); }},
      {"bit flip in a part", [](Bytes& b) { b[b.size() - 10] ^= 0x20; }},
      {"bad magic", [](Bytes& b) { b[0] = 'X'; }},
      {"header only", [](Bytes& b) { b.resize(10); }},
      {"empty", [](Bytes& b) { b.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the second case would be answered from the cache and its damaged file never
    // read.
    GlobalSaveSystem = SaveSystem{};
    fs::remove("Save/SaveData01.sav.broken");
    ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));
    Bytes bytes = ReadFile("Save/SaveData01.sav");
    c.damage(bytes);
    WriteFile("Save/SaveData01.sav", bytes);
    LiveVariables = {{1, 1}};
    ClearDataReports();

    EXPECT_FALSE(LoadGame(1, true, false, "Save/SaveData"));
    EXPECT_EQ(LiveVariables, (Variables{{1, 1}}));  // the running game is untouched
    EXPECT_EQ(ApplyCalls, 0);
    EXPECT_FALSE(fs::exists("Save/SaveData01.sav"));
    EXPECT_EQ(ReadFile("Save/SaveData01.sav.broken"), bytes);
    EXPECT_EQ(LastRuntimeError.Count, 1);
    EXPECT_EQ(LastRuntimeError.Text2,
              GetMessageTextUtf8(u"セーブデータが破損しています、.brokenファイルに置き換えました"));
    EXPECT_EQ(LastRuntimeError.Text3, "Save/SaveData01.sav");
    // Puts back something worth saving, because the next case saves the running game again before
    // damaging the file.
    LiveVariables = {{2000005, 42}};
  }
}

TEST_F(SaveSystemTest, APartThatReadsPastItsOwnBytesMakesTheSaveDamaged) {
  ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));
  // The hook is replaced after the save, so the file itself is good. Asking for 6 bytes of a
  // 5-byte part has to fail even though the file may go on after it, or one part could read into
  // the next.
  GetSaveHooks().parts[SAVE_PART_MAP_STATE].load = [](SaveStream& stream, GameSnapshot*) {
    uint8_t bytes[6];
    return stream.ReadBytes(bytes, sizeof(bytes));  // the part holds five
  };
  EXPECT_FALSE(LoadGame(1, false, false, "Save/SaveData"));
  EXPECT_TRUE(fs::exists("Save/SaveData01.sav.broken"));
}

TEST_F(SaveSystemTest, ASaveOfAnotherGameIsRenamedAndReported) {
  ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));
  // The save carries the game's text from when it was made, and a load compares it with the
  // current one. The report must name "Game A", the game the save came from.
  CurrentGameSettings.Texts = {"Game B"};
  EXPECT_FALSE(LoadGame(1, false, false, "Save/SaveData"));
  EXPECT_FALSE(fs::exists("Save/SaveData01.sav"));
  EXPECT_TRUE(fs::exists("Save/SaveData01.sav.anotherGame"));
  EXPECT_NE(LastRuntimeError.Text2.find("Game A"), std::string::npos);
  EXPECT_NE(LastRuntimeError.Text3.find("Save/SaveData01.sav.anotherGame"), std::string::npos);
}

TEST_F(SaveSystemTest, ASaveOfANewerFormatIsRenamedAndReported) {
  ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));
  Bytes bytes = ReadFile("Save/SaveData01.sav");
  // The format number stands in bytes 4 and 5, low byte first. Raising byte 4 from 138 to 139
  // makes the save one format newer without touching byte 5.
  EXPECT_EQ(bytes[4] | (bytes[5] << 8), 138);
  EXPECT_EQ(bytes[6], 'U');
  bytes[4] = 139;
  WriteFile("Save/SaveData01.sav", bytes);
  EXPECT_FALSE(LoadGame(1, true, false, "Save/SaveData"));
  EXPECT_TRUE(fs::exists("Save/SaveData01.sav.anotherGame"));
  EXPECT_EQ(LastRuntimeError.Text2, GetMessageTextUtf8(u"新しい実行ファイルで生成されたセーブデータをロードしようとしま"
                                                       u"した。\n読み込めないためセーブファイル名を変更します。"));
}

TEST_F(SaveSystemTest, ASaveWithoutTheChangeableDatabaseStopsTheLoad) {
  // The hook reports success but writes nothing, so the save is made with an empty database part.
  // The load must notice this before it applies the variables, which is why they stay {1, 1}.
  GetSaveHooks().parts[SAVE_PART_CHANGEABLE_DATABASE].save = [](SaveStream&, const GameSnapshot&) { return true; };
  ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));
  LiveVariables = {{1, 1}};
  EXPECT_FALSE(LoadGame(1, true, false, "Save/SaveData"));
  EXPECT_EQ(LiveVariables, (Variables{{1, 1}}));
  EXPECT_EQ(LastRuntimeError.Text2,
            GetMessageTextUtf8(u"可変DB情報が保存されていないセーブデータを読み込みました、ロード処理中断"));
}

TEST_F(SaveSystemTest, AWriteThatFailsMidwayLeavesTheOldSave) {
  struct Case {
    DWORD error;
    const char16_t* message;
  };
  const Case cases[] = {
      {ERROR_DISK_FULL, u"セーブ処理エラー：ハードディスク容量が足りませんでした"},
      {ERROR_ACCESS_DENIED, u"エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください"},
  };
  ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));
  const Bytes good = ReadFile("Save/SaveData01.sav");
  // Static, because the lambda below has to become a plain function pointer and so cannot capture
  // a local variable.
  static DWORD failure = 0;
  SaveFileWriteFunction = [](HANDLE file, const void* data, DWORD size, DWORD* written) {
    // Half the bytes really reach the file before the error is set, so a save written directly
    // over the old one would be left cut short.
    DefaultWrite(file, data, size / 2, written);
    SetLastError(failure);
    return -1;
  };
  for (const Case& c : cases) {
    failure = c.error;
    ClearDataReports();
    LiveVariables[2000005] = 1000;
    EXPECT_FALSE(SaveGame(1, true, "Save/SaveData"));
    EXPECT_EQ(ReadFile("Save/SaveData01.sav"), good);
    EXPECT_EQ(LastRuntimeError.Text2, GetMessageTextUtf8(c.message));
    // The one entry is the old save: the half-written temporary file has been removed.
    EXPECT_EQ(std::distance(fs::directory_iterator("Save"), fs::directory_iterator()), 1);
  }
  SaveFileWriteFunction = DefaultWrite;
  // The failed saves asked for a cache refresh with the value 1000. The answer 42 shows that the
  // cache takes nothing from a save that did not reach the disk.
  EXPECT_EQ(GetSaveFileVariable(1, 2000005, "Save/SaveData"), 42);
}

TEST_F(SaveSystemTest, ASaveOverAnOldOneReplacesIt) {
  ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));
  LiveVariables[2000005] = 77;
  ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));
  // A single entry means that the new save took the old one's name and no temporary file stayed
  // beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator("Save"), fs::directory_iterator()), 1);
  EXPECT_EQ(GetSaveFileVariable(1, 2000005, "Save/SaveData"), 77);
}

TEST_F(SaveSystemTest, AFileNameLeavingTheGameFolderIsRefused) {
  fs::create_directories("Game");
  fs::current_path("Game");
  // Slot 0 passes the name through unchanged, so the path really leads out of "Game". The check
  // for the file is made from the parent folder, where it would have landed.
  EXPECT_FALSE(SaveGame(0, false, "../outside.sav"));
  fs::current_path(folder_);
  EXPECT_FALSE(fs::exists("outside.sav"));
  EXPECT_EQ(LastRuntimeError.Text2, GetMessageTextUtf8(u"ゲームフォルダ外部にはファイル出力できません。"));
}

// A save or a save-file variable an event names never replaces a file the
// game runs from: the program file (its name in any case) and the data files
// of "BasicData".  The program file's refusal has its own text; the data
// files' is reported as a name outside the folder is.
TEST_F(SaveSystemTest, ASaveNamedAfterAFileTheGameRunsFromIsRefused) {
  const std::string savedDataFolder = DataFolder;
  DataFolder = "Data/";
  // Asks the system for the name of the running test program, since that is the program file the
  // save system has to protect here.
  const std::string program = fs::read_symlink("/proc/self/exe").filename().string();
  std::string shouted = program;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold.
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  fs::create_directories("Data/BasicData");
  const Bytes original = {'k', 'e', 'e', 'p'};
  struct Case {
    std::string name;  // as the event names it
    std::string file;  // the file on disk it would replace
    bool refused;
    const char16_t* text = nullptr;  // of the refusal
  };
  const char16_t* outside = u"ゲームフォルダ外部にはファイル出力できません。";
  const char16_t* programName = u"セーブファイル名にゲームの実行ファイルの名前は使えません。";
  // The refused names are the program file in the game folder and the data files, in any letter
  // case. The last two rows mark the limits: another name inside "BasicData" is allowed, and so is
  // the program's name inside "Save".
  const Case cases[] = {
      {program, program, true, programName},
      {shouted, program, true, programName},
      {"Data/BasicData/DataBase.dat", "Data/BasicData/DataBase.dat", true, outside},
      {"Data/BasicData/CDataBase.project", "Data/BasicData/CDataBase.project", true, outside},
      {"data/basicdata/Game.DAT", "Data/BasicData/Game.dat", true, outside},
      {"Data/BasicData/slot.sav", "Data/BasicData/slot.sav", false},
      {"Save/" + program, "Save/" + program, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only a refused name gets a file beforehand, whose bytes must survive the save, the variable
    // write and the load.
    if (c.refused) WriteFile(c.file, original);
    ClearDataReports();
    EXPECT_EQ(SaveGame(0, false, c.name), !c.refused);
    GlobalSaveSystem = SaveSystem{};
    SetSaveFileVariable(0, 7, 5, c.name);
    if (c.refused) {
      EXPECT_EQ(LastRuntimeError.Text2, GetMessageTextUtf8(c.text));
      // Guards the comparison above: if the catalogue lacked the message, both sides could be the
      // same placeholder and the check would prove nothing.
      EXPECT_STRNE(GetMessageTextUtf8(c.text), "<ERROR STRING>");
      // Loaded, it is a damaged save, but it is not moved aside either.
      EXPECT_FALSE(LoadGame(0, true, false, c.name));
      EXPECT_EQ(ReadFile(c.file), original);
      EXPECT_FALSE(fs::exists(c.file + ".tmp"));
    } else {
      EXPECT_EQ(LastRuntimeError.Count, 0);
      EXPECT_EQ(GetSaveFileVariable(0, 7, c.name), 5);
    }
  }
  DataFolder = savedDataFolder;
}

// A file where the save's folder goes is said to be in the way, not taken
// for a place outside the game folder.
TEST_F(SaveSystemTest, AFileWhereTheSaveFolderGoesIsReportedAsSuch) {
  WriteFile("Save", {'x'});
  EXPECT_FALSE(SaveGame(1, false, "Save/SaveData"));
  EXPECT_EQ(LastRuntimeError.Text2,
            GetMessageTextUtf8(u"エラー：セーブデータが保存できませんでした、保存先のフォルダと同じ名前のファイルがあります"));
  EXPECT_EQ(ReadFile("Save"), Bytes{'x'});
}

TEST_F(SaveSystemTest, ASaveOutsideTheGameFolderIsNeitherReadNorMovedAside) {
  fs::create_directories("Game");
  fs::current_path("Game");
  // The file has the start of a save but is cut short. Inside the game folder it would be renamed
  // as damaged; out here it must be treated as missing, with no report.
  WriteFile("../outside.sav", {'V', 'R', 'S', 'V', 1});
  EXPECT_FALSE(LoadGame(0, true, false, "../outside.sav"));
  EXPECT_TRUE(fs::exists("../outside.sav"));
  EXPECT_EQ(LastRuntimeError.Count, 0);
  fs::current_path(folder_);
}

// A save-file variable is read through a link at the save's name only where
// the link resolves inside the game folder: another folder's save is not
// read, an inside link and a game folder reached through a link are.
TEST_F(SaveSystemTest, ASaveLinkLeadingOutOfTheFolderIsNotRead) {
  fs::create_directories("Other");
  fs::create_directories("Game/Save");
  fs::current_path("Other");
  LiveVariables[2000005] = 4242;
  ASSERT_TRUE(SaveGame(1, false, "SaveData"));
  LiveVariables[2000005] = 77;
  fs::current_path(folder_ / "Game");
  ASSERT_TRUE(SaveGame(2, false, "Save/SaveData"));
  const std::string other = (folder_ / "Other" / MakeSaveFileName(1, "SaveData")).string();
  fs::create_symlink(other, MakeSaveFileName(1, "Save/SaveData"));
  // Only the file name is used as the target, because a relative link is resolved from its own
  // folder: slot 3 leads to slot 2 beside it, which holds 77.
  fs::create_symlink(fs::path(MakeSaveFileName(2, "Save/SaveData")).filename(), MakeSaveFileName(3, "Save/SaveData"));
  fs::create_symlink(folder_ / "Game", folder_ / "Linked");
  struct Case {
    const char* place;  // the game folder as reached
    int32_t slot;
    int32_t value;
  } cases[] = {{"Game", 1, 0}, {"Game", 3, 77}, {"Linked", 3, 77}, {"Linked", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.place) + " " + std::to_string(c.slot));
    fs::current_path(folder_ / c.place);
    // Slots 1 and 3 are asked for twice under the same names, so a kept cache would answer the
    // second round without following the links.
    GlobalSaveSystem = SaveSystem{};
    EXPECT_EQ(GetSaveFileVariable(c.slot, 2000005, "Save/SaveData"), c.value);
  }
  fs::current_path(folder_);
  EXPECT_TRUE(fs::exists(other));
}

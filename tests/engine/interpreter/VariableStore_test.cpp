/*
 * Reads and writes numbered variables through the global store and checks which storage an id
 * reaches, what a refused id gives back and what is reported. Databases, common events, store and
 * reports are globals shared with the code under test, so MakeGame rebuilds them before a test
 * body runs; tests that touch the player, the map, sounds or the window reset those themselves.
 * The stream tests save twice, once to measure and once to write, then load the bytes into the
 * store again. The file tests do the same through whole save files in a scratch folder, including
 * a save of an older format and one with a damaged part.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "tests/fixtures/OlderSaves.h"
#include "tests/fixtures/ReportCapture.h"
#include "tests/fixtures/SoundFiles.h"

#include <filesystem>
#include <unistd.h>

#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/data/SaveStream.h"
#include "engine/data/SaveSystem.h"
#include "engine/data/SaveSystem_Internal.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/presentation/SoundManager.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/Random.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/presentation/Pictures.h"
#include "engine/presentation/TextCodes.h"
#include "engine/shell/DebugWindow.h"
#include "engine/base/GameIni.h"
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/user/User.h"

namespace {

// A text with a control code in the two-byte form of saves before format
// 125, and the same text with the code in its three-byte form.
std::string OldCoded(const std::string& text) { return text + "\x01\x05"; }
std::string Upgraded(const std::string& text) { return text + "\x01\x02\x05"; }

// A system database of 24 types whose types 14 to 23 size the ten variable
// sets (10, 20, ... entries), a user database with one number and one text
// field, and 3 common events.
void MakeGame(size_t systemTypes = 24) {
  // The order matters: field codes are set before MakeEmptyDatabaseEntry gets the type, and the
  // databases and common events are in place before VariableStoreInit, because the tests expect
  // set 0 to have the 10 entries of type 14.
  SystemDatabase = Database(DATABASE_SYSTEM);
  SystemDatabase.Types.resize(systemTypes);
  // Type 14 gets (14 - 13) * 10 = 10 entries and type 23 gets 100. The first bound keeps a
  // database shorter than 24 types from being indexed past its end; with 15 types just type 14 is
  // sized.
  for (size_t t = 14; t < systemTypes && t < 24; ++t) SystemDatabase.Types[t].Entries.resize((t - 13) * 10);
  UserDatabase = Database(DATABASE_USER);
  UserDatabase.Types.resize(2);
  // Field 0 holds a number and field 1 a text, so ids 1001000200 and 1001000201 differ in kind
  // alone. Type 0 keeps no fields at all, which the id 1000000000 relies on.
  UserDatabase.Types[1].FieldCodes = {1000, 2000};
  UserDatabase.Types[1].Entries.resize(3, MakeEmptyDatabaseEntry(UserDatabase.Types[1]));
  ChangeableDatabase = Database(DATABASE_CHANGEABLE);
  ChangeableDatabase.Types.resize(1);
  ChangeableDatabase.Types[0].FieldCodes = {1000};
  ChangeableDatabase.Types[0].Entries.resize(10, MakeEmptyDatabaseEntry(ChangeableDatabase.Types[0]));
  CommonEvents = MakeDefaultCommonEventList();
  CommonEvents.resize(3);
  VariableStoreInit(Variables);
  // Map self variables resolve on this map whenever CallerMapNumber is -1.
  CurrentMap.MapNumber = 3;
  ClearDataReports();
  ReportInterpreterError = &RecordReport;
}

// Gives a test a game with all ten sets sized. Fixtures derived from it must call this SetUp
// first, since they build on the globals it fills.
class VariableStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeGame();
  }
};

// One id, the number written to it and what must follow. A refused write and an ignored one can
// both read back 0, so the report flag is what tells them apart.
struct IdCase {
  int32_t id;
  bool numeric;
  int32_t written;   // the value written by number
  int32_t readBack;  // what a number read then gives
  bool reports;      // the write or the read reports
};

// An id is a base plus decimal fields: 2900089 is 2000000 + 9 * 100000 + 89, so set 9, entry 89;
// 15000203 is 15000000 + 2 * 100 + 3, so common event 2, slot 3; 1001000200 is 1000000000 + 1 *
// 1000000 + 2 * 100 + 0, so type 1, entry 2, field 0.
TEST_F(VariableStoreTest, IdsSelectTheirStorage) {
  const IdCase cases[] = {
      {999999, true, 5, 999999, false},  // literal
      {-5, true, 5, -5, false},          // negative literal
      {1234567, true, 8, 8, false},      // map 3, event 3456, slot 7
      {1500001, true, 8, 0, true},       // the refused old range
      {1650000, true, 8, 0, false},      // not storage
      {2000009, true, 8, 8, false},      // ordinary variable 9 of 10
      {2000010, true, 8, 0, true},       // beyond the 10 ordinary variables
      {2900089, true, 8, 8, false},      // spare set 9 has 100
      {3000004, false, 8, -1, true},     // a string variable read as number
      {15000203, true, 8, 8, false},     // common event 2, slot 3
      {15000207, false, 8, 0, true},     // its string slot
      {15000303, true, 8, 0, false},     // common event 3 does not exist
      {1001000200, true, 8, 8, false},   // user DB type 1, entry 2, number field 0
      {1000000000, false, 8, 0, true},   // user DB type 0 has no fields
      {1400000000, true, 8, 0, true},    // no database: refused
  };
  for (const IdCase& c : cases) {
    SCOPED_TRACE(c.id);
    // Reports add up across calls, so they are cleared for each row; otherwise the first refused
    // id would make the later rows look refused too.
    ClearDataReports();
    EXPECT_EQ(IsNumericVariableId(c.id), c.numeric);
    SetVariableById(Variables, c.id, c.written);
    EXPECT_EQ(GetVariableById(Variables, c.id), c.readBack);
    EXPECT_EQ(LastRuntimeError.Count > 0, c.reports);
  }
}

TEST_F(VariableStoreTest, SetSizeErrorsNameTheSetAndTheNeededSize) {
  // Entry 20 is the 21st of its set, so the message has to ask for 21 entries while the set has
  // 20, numbered 0 to 19.
  SetVariableById(Variables, 2100020, 1);  // spare set 1 has 20 entries
  EXPECT_NE(LastRuntimeError.Text1.find("1"), std::string::npos);
  EXPECT_NE(LastRuntimeError.Text1.find("21"), std::string::npos);
  EXPECT_EQ(LastRuntimeError.Text3, "2100020");
}

// Uses no fixture because it needs a shorter system database. Type 14 exists here with its 10
// entries, yet entry 0 of set 0 is refused: a database that stops short of the ten set types sizes
// none of the sets. The write and the read together leave a count of 1.
TEST(VariableStoreSizes, FifteenSystemTypesLeaveEverySetEmpty) {
  MakeGame(15);
  SetVariableById(Variables, 2000000, 4);
  EXPECT_EQ(GetVariableById(Variables, 2000000), 0);
  EXPECT_EQ(LastRuntimeError.Count, 1);
}

// The id 1005007 is event 500, slot 7. The write grows each level just far enough to hold its
// index: 13 maps for map 12, 501 events for event 500, 8 slots for slot 7.
TEST_F(VariableStoreTest, MapSelfVariablesGrowOnWriteOnTheCallerMap) {
  Variables.CallerMapNumber = 12;
  SetVariableById(Variables, 1005007, 9);
  ASSERT_EQ(Variables.MapSelf.size(), 13u);
  EXPECT_EQ(Variables.MapSelf[12].size(), 501u);
  EXPECT_EQ(Variables.MapSelf[12][500].size(), 8u);
  EXPECT_EQ(Variables.CallerMapNumber, -1);  // one access only
  // Set again because the write above already used it up. The first read then finds the 9 on map
  // 12, and the second falls back to map 3, where nothing was stored.
  Variables.CallerMapNumber = 12;
  EXPECT_EQ(GetVariableById(Variables, 1005007), 9);
  EXPECT_EQ(GetVariableById(Variables, 1005007), 0);  // now the current map, 3
}

// CallerMapNumber redirects one access and must not linger. A literal id has no storage but still
// uses it up, on a read as on a write; a database id leaves it standing for the access that
// follows.
TEST_F(VariableStoreTest, LiteralIdsUseUpTheCallerMapAndDatabaseIdsLeaveIt) {
  Variables.CallerMapNumber = 12;
  SetVariableById(Variables, 1005007, 9);
  Variables.CallerMapNumber = 12;
  EXPECT_EQ(GetVariableById(Variables, 42), 42);
  EXPECT_EQ(Variables.CallerMapNumber, -1);
  // Had the literal read left 12 in place, this would give the 9 stored there.
  EXPECT_EQ(GetVariableById(Variables, 1005007), 0);  // map 3, not the stale 12
  Variables.CallerMapNumber = 12;
  SetVariableById(Variables, 7, 1);
  EXPECT_EQ(Variables.CallerMapNumber, -1);
  Variables.CallerMapNumber = 12;
  GetVariableById(Variables, 1001000200);
  EXPECT_EQ(Variables.CallerMapNumber, 12);
}

// A write past the end of the strings grows the list to index + 1, here 11, while a read past the
// end gives an empty text. Reading a number variable as text gives the marker <<ERROR>> instead.
TEST_F(VariableStoreTest, StringsAndCommonSelfStrings) {
  SetStringVariableById(Variables, 3000010, nullptr, "ten");
  EXPECT_EQ(Variables.Strings.size(), 11u);
  EXPECT_EQ(GetStringVariableById(Variables, 3000010), "ten");
  EXPECT_EQ(GetStringVariableById(Variables, 3000500), "");
  SetStringVariableById(Variables, 15000108, nullptr, "slot8");
  EXPECT_EQ(GetStringVariableById(Variables, 15000108), "slot8");
  EXPECT_EQ(GetStringVariableById(Variables, 2000000), "<<ERROR>>");
  // Cleared so that the count of 1 below belongs to the refused write and not to the reads before
  // it.
  ClearDataReports();
  SetStringVariableById(Variables, 15000103, nullptr, "x");  // a number slot
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_NE(LastRuntimeError.Text1.find("15000103"), std::string::npos);
}

// The last digits are the highest number that can be drawn, itself included: 8000006 gives 0 to 6,
// and 8000000 can give nothing but 0.
TEST_F(VariableStoreTest, RandomNumbersStayInTheirRange) {
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(GetVariableById(Variables, 8000000), 0);
    const int32_t v = GetVariableById(Variables, 8000006);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 6);
  }
}

TEST_F(VariableStoreTest, DatabaseCellsGrowTheChangeableTypeAndRefuseTextIntoNumber) {
  // Entry 2000 of changeable type 0, field 0. The type starts with 10 entries, and this read alone
  // grows it to 2001, so a read is not free of side effects here.
  EXPECT_EQ(GetVariableById(Variables, 1100000000 + 2000 * 100), 0);
  EXPECT_EQ(ChangeableDatabase.Types[0].Entries.size(), 2001u);
  // The copy is taken after the growth and so starts with 2001 entries. Reading entry 3000 through
  // it must leave that size alone.
  Database copy = ChangeableDatabase;
  GetVariableById(Variables, 1100000000 + 3000 * 100, &copy);
  EXPECT_EQ(copy.Types[0].Entries.size(), 2001u);  // an override does not grow
  SetVariableById(Variables, 1001000200, 77);      // user type 1, entry 2, field 0
  EXPECT_EQ(GetVariableById(Variables, 1001000200), 77);
  EXPECT_FALSE(IsNumericVariableId(1001000201));
  ClearDataReports();
  SetVariableById(Variables, 1001000201, 1);  // a text field
  EXPECT_NE(LastRuntimeError.Text1.find("1001000201"), std::string::npos);
  SetStringVariableById(Variables, 1001000201, nullptr, "name");
  EXPECT_EQ(GetStringVariableById(Variables, 1001000201), "name");
}

// The resolver hands out the address of a number cell, or null when there is no such cell, so
// callers have to test the result. Its last argument is the common event that 1600000-type ids
// belong to: 1600004 with event 2 is CommonSelf[2][4], and with -1 there is no event to look in.
// Slot 6 is a string slot and gives null as well.
TEST_F(VariableStoreTest, ResolverGivesCellsOfNumberSlotsOnly) {
  EXPECT_EQ(VariableStoreResolveCached(Variables, 2000003, -1), &Variables.Sets[0][3]);
  EXPECT_EQ(VariableStoreResolveCached(Variables, 2000010, -1), nullptr);
  EXPECT_EQ(VariableStoreResolveCached(Variables, 1600004, 2), &Variables.CommonSelf[2][4]);
  EXPECT_EQ(VariableStoreResolveCached(Variables, 1600006, 2), nullptr);
  EXPECT_EQ(VariableStoreResolveCached(Variables, 1600004, -1), nullptr);
  EXPECT_EQ(VariableStoreResolveCached(Variables, 15000305, 0), nullptr);
  EXPECT_NE(VariableStoreResolveCached(Variables, 1001000200, 0), nullptr);
  EXPECT_EQ(VariableStoreResolveCached(Variables, 1001000201, 0), nullptr);
}

// A system value has its own rule for what it keeps. Value 130 is held within 0 to 10000 and 22 is
// cut to 3; value 5 keeps the low 16 bits, so 0x12345 becomes 0x2345; value 14 keeps a signed
// byte, so 0x1FF becomes 0xFF, which reads as -1.
TEST_F(VariableStoreTest, SystemValuesClampAndSwapKeys) {
  const struct {
    int k;
    int32_t written, read;
  } cases[] = {{130, 20000, 10000}, {130, -5, 0}, {22, 9, 3},    {5, 0x12345, 0x2345}, {14, 0x1FF, -1},     {34, 7, -1},
               {115, 1, 308},       {113, 4, 0},  {0, -77, -77}, {125, 0, 1},          {131, 200000, 99999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    SetVariableById(Variables, 9000000 + c.k, c.written);
    EXPECT_EQ(GetVariableById(Variables, 9000000 + c.k), c.read);
  }
  // No two of these keys may hold the same code. Writing 150 to 53 while 52 holds it gives 52 the
  // old code of 53, which is 160. A code that is refused, such as 99, leaves the key as it was.
  SetVariableById(Variables, 9000052, 150);
  SetVariableById(Variables, 9000053, 160);
  SetVariableById(Variables, 9000053, 150);  // 52 holds 150: the two swap
  EXPECT_EQ(GetVariableById(Variables, 9000052), 160);
  EXPECT_EQ(GetVariableById(Variables, 9000053), 150);
  SetVariableById(Variables, 9000052, 99);  // refused
  EXPECT_EQ(GetVariableById(Variables, 9000052), 160);
}

TEST_F(VariableStoreTest, SaveAndLoadRoundTripWithFreshListsForNewCommonEvents) {
  // Mode 2 sets the seed and mode 1 reads it back, which is how the tests see whether a load
  // restored it.
  RandomNext(2, 12345);
  Variables.CallerMapNumber = 2;
  SetVariableById(Variables, 1000013, 4);
  SetVariableById(Variables, 2000007, -9);
  // A text of 40000 characters does not fit a signed 16-bit length, whose highest value is 32767,
  // so it comes back whole just when lengths are kept wider.
  SetStringVariableById(Variables, 3000002, nullptr, std::string(40000, 'a'));
  SetVariableById(Variables, 15000150, 6);
  SaveStream stream;
  // The first pass counts the bytes and the second writes into a buffer of that size. Both must
  // run over the same unchanged store, or the measured size would no longer fit.
  stream.BeginMeasure();
  VariableStoreSave(Variables, stream);
  stream.BeginWrite(stream.position);
  VariableStoreSave(Variables, stream);
  const std::vector<uint8_t> bytes = stream.buffer;

  // The save holds lists for 3 common events and the game now has 5. Loading must restore the
  // saved ones and give events 3 and 4 fresh lists of 100 numbers and 5 strings. The store is
  // initialised again first, so values found afterwards come from the bytes.
  CommonEvents.resize(5);  // the game now has more common events
  VariableStoreInit(Variables);
  SaveStream reader;
  reader.BeginRead(bytes);
  ASSERT_TRUE(VariableStoreLoad(Variables, reader, true));
  EXPECT_EQ(RandomNext(1, 0), 12345);
  Variables.CallerMapNumber = 2;
  EXPECT_EQ(GetVariableById(Variables, 1000013), 4);
  EXPECT_EQ(GetVariableById(Variables, 2000007), -9);
  EXPECT_EQ(GetStringVariableById(Variables, 3000002).size(), 40000u);
  EXPECT_EQ(GetVariableById(Variables, 15000150), 6);
  ASSERT_EQ(Variables.CommonSelf.size(), 5u);
  EXPECT_EQ(Variables.CommonSelf[4].size(), 100u);
  EXPECT_EQ(Variables.CommonSelfStrings[4].size(), 5u);

  // Starts with an empty stream and keeps at least two bytes missing, so the load has to notice
  // the end of the data wherever it falls. These loads go into the global store, which is why they
  // come after the other checks.
  for (size_t cut = 0; cut + 1 < bytes.size(); cut += 997) {  // every cut fails
    SaveStream partial;
    partial.BeginRead(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
    EXPECT_FALSE(VariableStoreLoad(Variables, partial, false)) << cut;
  }
}

// The same bytes are read twice and formatNumber alone decides: under 124 the code 01 05 comes
// back as 01 02 05, under 125 it is left as stored. Upgrading a current save would damage its
// texts.
TEST_F(VariableStoreTest, OnlySavesBeforeFormat125UpgradeTheirTexts) {
  SetStringVariableById(Variables, 3000001, nullptr, OldCoded("t"));
  SaveStream stream;
  stream.BeginMeasure();
  VariableStoreSave(Variables, stream);
  stream.BeginWrite(stream.position);
  VariableStoreSave(Variables, stream);
  for (auto [format, text] : {std::pair<int16_t, std::string>{124, Upgraded("t")}, {125, OldCoded("t")}}) {
    SaveStream reader;
    reader.BeginRead(stream.buffer);
    reader.formatNumber = format;
    ASSERT_TRUE(VariableStoreLoad(Variables, reader, false));
    EXPECT_EQ(GetStringVariableById(Variables, 3000001), text) << format;
  }
}

TEST_F(VariableStoreTest, LoadRefusesTenThousandSets) {
  SaveStream stream;
  stream.BeginWrite(16);
  stream.WriteInt32(0);      // seed
  stream.WriteInt32(0);      // maps
  stream.WriteInt32(10000);  // sets
  SaveStream reader;
  reader.BeginRead(stream.buffer);
  EXPECT_FALSE(VariableStoreLoad(Variables, reader, false));
}

// ------------------------------------------------------------ save files

using Bytes = std::vector<uint8_t>;

// Reads four bytes, lowest first: 2A 01 00 00 is 42 + 256 = 298. The top byte is widened to
// unsigned before its shift, because 0x80 or more shifted by 24 does not fit a signed int. The
// caller must pass a position with four bytes left.
int32_t Int32At(const Bytes& bytes, size_t at) {
  return static_cast<int32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                              (uint32_t{bytes[at + 3]} << 24));
}

// The save with its variable part replaced, under the given format number
// and UTF-8 mark, with its body size and check value made anew.
Bytes WithVariablePart(const Bytes& save, const Bytes& part, int16_t format, bool utf8) {
  // Walks from block to block: the game name and the parts all start with a 4-byte size, so each
  // step adds 4 plus that size. After the loop, at is the size field of the variable part and end
  // is the first byte behind that part.
  size_t at = SAVE_HEADER_SIZE;
  at += 4 + static_cast<size_t>(Int32At(save, at));  // the game name
  for (int i = 0; i < SAVE_PART_VARIABLE_STORE; ++i) at += 4 + static_cast<size_t>(Int32At(save, at));
  const size_t end = at + 4 + static_cast<size_t>(Int32At(save, at));
  SaveStream size;
  size.BeginWrite(4);
  size.WriteInt32(static_cast<int32_t>(part.size()));
  Bytes file(save.begin(), save.begin() + static_cast<std::ptrdiff_t>(at));
  file.insert(file.end(), size.buffer.begin(), size.buffer.end());
  file.insert(file.end(), part.begin(), part.end());
  file.insert(file.end(), save.begin() + static_cast<std::ptrdiff_t>(end), save.end());
  // Bytes 4 and 5 hold the format, low byte first, so 110 is 6E 00, and byte 6 holds the UTF-8
  // mark. They lie in the header and do not enter the check value.
  file[4] = static_cast<uint8_t>(format);
  file[5] = static_cast<uint8_t>(format >> 8);
  file[6] = utf8 ? 'U' : 0;
  // Taken after the splice, since both cover the whole body behind the header and the new part may
  // differ in length. With stale values the file could be refused before its variable part is
  // looked at.
  const uint32_t body = static_cast<uint32_t>(file.size() - SAVE_HEADER_SIZE);
  const uint32_t check = SaveChecksum(file.data() + SAVE_HEADER_SIZE, body);
  for (int i = 0; i < 4; ++i) {
    file[8 + i] = static_cast<uint8_t>(body >> (8 * i));
    file[12 + i] = static_cast<uint8_t>(check >> (8 * i));
  }
  return file;
}

// Works in a scratch folder with one save made by SaveGame itself, so the relative path
// Save/SaveData never touches the folder the tests were started from.
class VariableStoreSaveFileTest : public VariableStoreTest {
 protected:
  void SetUp() override {
    VariableStoreTest::SetUp();
    ASSERT_EQ(chdir(folder_.Dir().c_str()), 0);
    CurrentGameSettings.Texts = {"Store game"};
    // A fresh save system forgets any file it kept from an earlier test, which would otherwise
    // answer in place of the one on disk.
    GlobalSaveSystem = SaveSystem{};
    ASSERT_TRUE(SaveGame(1, false, "Save/SaveData"));
    template_ = ReadFileBytes("Save/SaveData01.sav");
  }
  // Returns to the starting folder while the scratch folder still exists; folder_ is destroyed
  // with the fixture, after TearDown.
  void TearDown() override {
    GlobalSaveSystem = SaveSystem{};
    ASSERT_EQ(chdir(previous_.c_str()), 0);
  }
  // Initialised when the fixture is constructed, before SetUp changes the folder.
  std::string previous_ = std::filesystem::current_path().string();
  ScratchFolder folder_;
  Bytes template_;
};

// A save of format 110, every part in that format's layout, its texts not
// marked UTF-8; its variable part holds one set of three values and two
// texts with 16-bit lengths.
TEST_F(VariableStoreSaveFileTest, AnOlderUnmarkedSaveIsReadChangedAndWrittenBackWhole) {
  // Filled apart from the global store, so the values expected below can come from nowhere but the
  // file.
  VariableStore saved;
  saved.Sets = {{5, 6, 7}};
  saved.Strings = {OldCoded("alpha"), OldCoded("beta")};
  WriteFileBytes("Save/SaveData01.sav",
                 OlderSaveFile(110, false, "Store game",
                               OlderSaveParts(CurrentMap, ScreenState, saved, 77, Player, GamePictures,
                                              ChangeableDatabase, 110)));
  // Takes the second text as an argument because it is the one that changes. The first is never
  // written by the test, yet it goes through a read, a rewrite and another read, and must still
  // have its code upgraded exactly once.
  const auto expectSaved = [](const std::string& gamma) {
    EXPECT_EQ(GetSaveFileStringVariable(1, 3000000, "Save/SaveData"), Upgraded("alpha"));
    EXPECT_EQ(GetSaveFileStringVariable(1, 3000001, "Save/SaveData"), gamma);
    EXPECT_EQ(GetSaveFileVariable(1, 2000001, "Save/SaveData"), 6);
  };
  expectSaved(Upgraded("beta"));
  SetSaveFileVariable(1, 2000002, 9, "Save/SaveData");
  SetSaveFileStringVariable(1, 3000001, "gamma", "Save/SaveData");
  GlobalSaveSystem = SaveSystem{};  // read the written file again
  expectSaved("gamma");
  EXPECT_EQ(GetSaveFileVariable(1, 2000002, "Save/SaveData"), 9);
  ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
  EXPECT_EQ(RandomNext(1, 0), 77);  // the seed of the old save, kept through the writes
  EXPECT_EQ(GetStringVariableById(Variables, 3000000), Upgraded("alpha"));
  EXPECT_EQ(LastRuntimeError.Count, 0);
}

TEST_F(VariableStoreSaveFileTest, ADamagedVariablePartIsRefusedBeforeAnythingIsApplied) {
  // A part in the current form whose seed, set and text read well, ending in
  // a common-list count above 10000.
  SaveStream stream;
  stream.BeginWrite(64);
  // Seed 999, no maps, one set with the single value 4 and one text, "saved". A loader that
  // applied values while reading would leave these behind before it met the bad count, and the
  // checks at the end look for exactly them.
  stream.WriteInt32(999);
  stream.WriteInt32(0);
  stream.WriteInt32(1);
  stream.WriteInt32(1);
  stream.WriteInt32(4);
  stream.WriteInt32(1);
  stream.WriteText32("saved");
  stream.WriteInt32(20000);
  // The buffer was given 64 bytes up front; the unused tail is cut so that the part ends with the
  // bad count.
  stream.buffer.resize(stream.position);
  // Size and check value match the new contents, so it is the part itself that gets refused.
  WriteFileBytes("Save/SaveData01.sav", WithVariablePart(template_, stream.buffer, SAVE_FORMAT_NUMBER, true));
  // Live values that differ from those in the file show that the failed load changed nothing.
  SetStringVariableById(Variables, 3000000, nullptr, "live");
  RandomNext(2, 555);
  ClearDataReports();
  EXPECT_FALSE(LoadGame(1, true, false, "Save/SaveData"));
  EXPECT_EQ(LastRuntimeError.Count, 1);
  // The refused file is moved aside under a new name, not deleted, and no longer stands in the
  // slot.
  EXPECT_TRUE(std::filesystem::exists("Save/SaveData01.sav.broken"));
  EXPECT_FALSE(std::filesystem::exists("Save/SaveData01.sav"));
  EXPECT_EQ(GetStringVariableById(Variables, 3000000), "live");
  EXPECT_EQ(RandomNext(1, 0), 555);
  EXPECT_EQ(GetVariableById(Variables, 2000000), 0);
}

}  // namespace

namespace {

// Gives the player two followers, party[0] and party[1], so that ids for a third have nobody to
// reach. The player is a global that the base fixture does not rebuild, hence the reset in
// TearDown too.
class CharacterPropertyTest : public VariableStoreTest {
 protected:
  void SetUp() override {
    VariableStoreTest::SetUp();
    Player = Game_Player{};
    Player.party[0].graphicName = "a.png";
    Player.party[1].graphicName = "b.png";
  }
  void TearDown() override { Player = Game_Player{}; }
};

// The tens digit picks the character, 0 for the player and 1 upward for the followers, and the
// last digit the property: 9180016 is the facing of follower 1. A property of the missing third
// follower reads -1 as a number and <<ERROR>> as text.
TEST_F(CharacterPropertyTest, WritesReadBackThroughTheCharacterFields) {
  const struct {
    int32_t id, written, read;
  } cases[] = {
      {9180004, -12, -12},                                       // height offset
      {9180005, 0x1C3, 0xC3},                                    // first byte, low 8 bits
      {9180006, 5, 2},        {9180006, 0, 2}, {9180006, 7, 8},  // player without eight directions
      {9180016, 9, 8},        {9180016, 3, 2},                   // follower 1 likewise
      {9180027, 13, 13},      {9180028, 4, 4},                   // pixel offsets of follower 2 (on row 0: down)
      {9180030, 5, -1},                                          // no third follower
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    SetVariableById(Variables, c.id, c.written);
    EXPECT_EQ(GetVariableById(Variables, c.id), c.read);
  }
  EXPECT_EQ(GetStringVariableById(Variables, 9180039), "<<ERROR>>");
}

TEST_F(CharacterPropertyTest, EightWayFacingKeepsDiagonalsAndClamps) {
  // With this set, 1 and 9 are kept as diagonals. Values outside 1 to 9 go to the nearer end, so
  // 12 becomes 9 and -3 becomes 1, while 5, the middle of the keypad, names no direction and
  // becomes 2.
  Player.eightDirGraphic = 1;
  for (auto [written, read] : {std::pair{1, 1}, {9, 9}, {12, 9}, {-3, 1}, {5, 2}}) {
    SetVariableById(Variables, 9180006, written);
    EXPECT_EQ(GetVariableById(Variables, 9180006), read) << written;
  }
}

TEST_F(CharacterPropertyTest, PartyByteSettingsAreKeptAsSystemValues) {
  SetVariableById(Variables, 9180005, 77);
  // Just the low byte is kept: 0x105 is 256 + 5, so 5 arrives in the system values.
  SetVariableById(Variables, 9180025, 0x105);
  EXPECT_EQ(GetVariableById(Variables, 9000036), 77);
  EXPECT_EQ(ScreenState.SystemValues.Values[88], 5);
  ASSERT_EQ(Player.party[1].attributeBytes.size(), 1u);
}

TEST_F(CharacterPropertyTest, FollowerGraphicByStringAndNumberWriteIgnored) {
  // The flag is a global, so it is cleared first to show that the string write raises it. The
  // number write to the same id is ignored.
  CharacterGraphicsChanged = 0;
  SetStringVariableById(Variables, 9180019, nullptr, "c.png");
  EXPECT_EQ(Player.party[0].graphicName, "c.png");
  EXPECT_EQ(CharacterGraphicsChanged, 1);  // the map renderer reloads the sprites
  SetVariableById(Variables, 9180019, 4);
  EXPECT_EQ(GetVariableById(Variables, 9180019), 0);
}

}  // namespace

namespace {

TEST_F(VariableStoreTest, WindowMagnificationIsClampedToTwentyFiveAndToTheDesktop) {
  int width = 0, height = 0;
  ViRer::GetEffectiveScreenSize(&width, &height);
  ASSERT_GT(width, 0);
  // The largest percentage at which the picture fits the desktop both ways. A 640 x 480 picture on
  // 1920 x 1080 allows 300 across and 225 down, so 225. The width is checked first because a zero
  // would divide by zero here.
  const int fits = std::min(GetSystemMetrics(SM_CXSCREEN) * 100 / width, GetSystemMetrics(SM_CYSCREEN) * 100 / height);
  ASSERT_GE(fits, 100);
  for (auto [written, read] : {std::pair{100, 100}, {10, 25}, {150, std::min(150, fits)}, {100000, fits}}) {
    SetVariableById(Variables, 9000137, written);
    EXPECT_EQ(GetVariableById(Variables, 9000137), read) << written;
  }
  // The magnification outlives the test, so it is put back to 100.
  SetVariableById(Variables, 9000137, 100);
}

TEST_F(VariableStoreTest, WindowModeReadsFullScreenFromTheSettingAndIgnoresOtherValues) {
  WindowModeFlag = 1;
  // Cleared so that the mode read below follows from WindowModeFlag alone: 1 reads as 0, and 0
  // reads as 2.
  WindowMaximizedFlag = 0;
  EXPECT_EQ(GetVariableById(Variables, 9000138), 0);
  SetVariableById(Variables, 9000138, 7);
  EXPECT_EQ(GetVariableById(Variables, 9000138), 0);
  WindowModeFlag = 0;
  EXPECT_EQ(GetVariableById(Variables, 9000138), 2);
  WindowModeFlag = 1;
}

// Volumes and master volumes reach the music and the background sound
// apart, each sound's target the product of both; a speed reaches its kind.
TEST_F(VariableStoreTest, SoundSettingsReachThePlayingSoundsWithVolumeAndMasterApart) {
  // Starts from an empty record and equal volumes, so the differences below come from the writes.
  // The targets work out as 80 * 50 / 100 = 40 for the music and 70 * 30 / 100 = 21 for the
  // background sound.
  SoundManager = SoundManagerRecord{};
  SystemRuntime.SoundEntryVolume[0] = SystemRuntime.SoundEntryVolume[1] = 100;
  SetVariableById(Variables, 9000100, 50);
  SetVariableById(Variables, 9000095, 80);
  SetVariableById(Variables, 9000101, 30);
  SetVariableById(Variables, 9000097, 70);
  SetVariableById(Variables, 9000098, 150);
  EXPECT_EQ(ScreenState.SystemValues.Values[100], 50);
  EXPECT_EQ(ScreenState.SystemValues.Values[101], 30);
  EXPECT_EQ(SystemRuntime.SoundEntryVolume[0], 80);
  EXPECT_EQ(SystemRuntime.SoundEntryVolume[1], 70);
  EXPECT_EQ(SoundManager.Music[0].Target, 80 * 50 / 100);
  EXPECT_EQ(SoundManager.Music[1].Target, 70 * 30 / 100);
  EXPECT_NE(SoundManager.Music[0].Tempo, 150);
  EXPECT_EQ(SoundManager.Music[1].Tempo, 150);
  SoundManager = SoundManagerRecord{};
}

TEST_F(CharacterPropertyTest, StringSystemValuesNameFollowerGraphicsAndMarkThePanorama) {
  // Where the control code and the two slashes stood, the stored name has one plain slash, so the
  // write resolves the text before it becomes a file name.
  SetStringVariableById(Variables, 9900012, nullptr, std::string("Chara\x01\x02\x01//b.png"));
  EXPECT_EQ(Player.party[1].graphicName, "Chara/b.png");
  EXPECT_EQ(GetStringVariableById(Variables, 9900012), "Chara/b.png");
  CurrentMap.PanoramaChanged = 0;
  SetStringVariableById(Variables, 9900030, nullptr, "sky.png");
  EXPECT_EQ(CurrentMap.PanoramaChanged, 1);
  EXPECT_EQ(GetStringVariableById(Variables, 9900030), "sky.png");
}

}  // namespace

namespace {

// The scroll is stored in quarter pixels and read in pixels: 160 pixels are kept as 640. With
// 16-pixel tiles the screen is 20 x 15 tiles, which gives the bounds in the rows.
TEST_F(VariableStoreTest, MapScrollWritesStayInTheMapAndReadsWrapOnLoopingMaps) {
  const int keptChip = ChipSize;
  ChipSize = 16;
  const struct {
    int32_t id, width, height;
    bool loop;
    int32_t written, quarterPixels, read;
  } cases[] = {
      {9000104, 30, 20, false, 500, 640, 160},  // up to (30 - 20) x 16
      {9000104, 30, 20, false, -5, 0, 0},
      {9000104, 10, 20, false, 50, 0, 0},            // a map narrower than the screen
      {9000104, 30, 20, true, -200, -636, -159},     // from 1 - 10 x 16; shown from the far side
      {9000105, 30, 20, false, 100, 324, 81},        // up to (20 - 15) x 16 + 1
      {9000105, 30, 20, true, 999, 804, 201 - 320},  // up to 12.5 x 16 + 1, above the read bound
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.written));
    // Size and looping are set before the write because the scroll bounds depend on them.
    CurrentMap.Data.Info.Width = c.width;
    CurrentMap.Data.Info.Height = c.height;
    CurrentMap.LoopX = CurrentMap.LoopY = c.loop;
    SetVariableById(Variables, c.id, c.written);
    EXPECT_EQ(c.id == 9000104 ? CurrentMap.ScrollX : CurrentMap.ScrollY, c.quarterPixels);
    EXPECT_EQ(GetVariableById(Variables, c.id), c.read);
  }
  CurrentMap = MapState{};
  ChipSize = keptChip;
}

}  // namespace

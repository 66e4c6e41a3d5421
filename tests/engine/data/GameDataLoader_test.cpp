/*
 * Checks that game data files load back as the description they were written from, and that
 * damaged, foreign or missing files are refused. Most tests parse a text description into a
 * GameFixture, write it in the game's file formats and compare what the loaders return. The
 * loaders fill globals such as the databases, CommonEvents and CurrentGameSettings, so the
 * fixtures put these back to defaults where a test depends on them. Separate tests cover error
 * messages for bad descriptions, generated music and sound, and importing common events.
 */
#include "engine/data/GameDataLoader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>

#include "Source/Library/Main/VrFile.h"
#include "engine/data/DataFileHeader.h"
#include "engine/base/ErrorReportHook.h"
#include "tools/GameFixture.h"
#include "platform/midi/Smf.h"

namespace {

// Japanese texts, control blocks, every naming mode, a command with a route.
const char kGame[] = R"(
game
utf8 1
locale "jpn_jpn.932"
encoding 0
editor 231
build 7
screen 800 600
tilesize 32
byte 0 32
byte 4 30
byte 10 0xFE
text 0 "テストゲーム"
text 8 " - 体験版"
short 1 5
short 15 231
fonttype 2
byte118 9

database system
type "マップ設定"
field "ファイル名" text
field "幅" number
entry "最初の村" "MapData/村.mps" 20
entry "洞窟" "MapData/cave.mps" 30
type "効果音"
naming previous
field "ファイル" text
entry "" "se.wav"
entry "" "se2.wav"

database user
type "主人公"
field "名前" text
field "HP" number
field "説明" text
entry "アレン" "アレン" 120 "剣士\x01\x02\x01です"
entry "ベル" "ベル" 80 "魔法使い"
type "称号"
naming list
names "勇者" "賢者"
field "値" number
entry "" 1
type "別名"
naming other system 0
field "値" number
entry "" 0

database changeable
type "状態"
field "値" number
entry "a" 5
type "空"
field "値" number

common 0 "開始"
condition 0x21 2000000 3
return 5
cmd 0 101 1 2 "こんにちは" "二行目"
cmd 1 201 10000
cmdroute 1 2 3 4 5 1
cmdmove 12 3 4 "ルート"
cmd 0 0
common 1 ""
cmd 0 150

tileset "基本"
image 0 "MapChip/基本.png"
image 31 "MapChip/auto31.png"
tags 0 1 2 3
flags 0 16 -1 0x7FFFFFFF

map "MapData/村.mps" "村"
size 4 3 0
fill 0 5
tile 2 3 2 -7
event 1 "村人" 2 1
bytes 9 8
page 0 "Chara/村人.png"
look 2 1 255 0 1
pagecondition 1 3 2000001 -5
route 1 0 2 3 3 1
move 1 2 3 ""
value 77
extra 0 1 1
cmd 0 101 7 "はい"
page -1
)";

// The process id keeps test programs running at the same time apart. A parameterised test's name
// contains a slash, as in "EveryFormatLoadsAsDescribed/0", so the folder can be nested, which
// create_directories handles.
std::filesystem::path MakeTempFolder(const std::string& name) {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("gamedata_" + std::to_string(getpid()) + "_" + name);
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

// One way of storing the same game. With Utf8 false the texts are written in the code page of the
// description's locale.
struct LoadCase {
  bool Utf8;
  bool Packed;
  uint8_t Scramble;
};

class GameDataRoundTrip : public ::testing::TestWithParam<LoadCase> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(ParseGameFixture(kGame, expected, &error)) << error;
    // The flag is changed before writing, so it selects the text form of the files and also
    // appears in the settings they are compared with.
    expected.Settings.Utf8Flag = GetParam().Utf8 ? 1 : 0;
    options.Packed = GetParam().Packed;
    options.Scramble = GetParam().Scramble;
    options.KeyText = "key-of-test";
    root = MakeTempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The trailing slash is required, because the tests append names such as "BasicData/Game.dat"
    // directly.
    data = (root / "Data").string() + "/";
    ASSERT_TRUE(WriteGameDataFolder(expected, data, options));
    // Set for all four cases, so the unpacked folders are also loaded with the archive flag on.
    ViRer::SetUseArchiveFlag(1);
    ViRer::SetArchiveFileExtension("zark");
    ViRer::SetArchiveKeyText("");
    CurrentGameSettings.SetDefaults();
  }
  void TearDown() override {
    ViRer::TerminateFileSystem();
    std::filesystem::remove_all(root);
    CurrentGameSettings.SetDefaults();
  }
  GameFixture expected;
  GameFixtureOptions options;
  std::filesystem::path root;
  std::string data;
};

// Loads every kind of file from one stored form and compares it with the description. The
// whole-object comparisons catch any difference that equality covers; the single checks after them
// pin down values against constants, so an error shared by the fixture and the loader would still
// show.
TEST_P(GameDataRoundTrip, EveryFormatLoadsAsDescribed) {
  GameSettings settings;
  ASSERT_EQ(LoadGameSettings(settings, data + "BasicData/Game.dat", 1, options.KeyText), 1);
  EXPECT_EQ(settings, expected.Settings);
  EXPECT_EQ(settings.Text(0), "テストゲーム");
  // The description writes this byte as 0xFE, which is -2 when read as signed: 254 - 256.
  EXPECT_EQ(static_cast<int8_t>(settings.SettingBytes[10]), -2);
  // Made current before the remaining files are loaded; none of their loaders takes the settings
  // as an argument.
  CurrentGameSettings = settings;

  std::vector<CommonEvent> events;
  ASSERT_TRUE(LoadCommonEvents(events, data + "BasicData/CommonEvent.dat", options.KeyText));
  EXPECT_EQ(events, expected.Events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Commands.back().Code(), EVENT_COMMAND_END_CODE);
  // The description gives the condition byte 0x21. The start kind is 1, its low four bits, and the
  // comparison operator is 2, its high four bits.
  EXPECT_EQ(events[0].StartKind(), 1);
  EXPECT_EQ(events[0].ComparisonOperator(), 2);
  // The route belongs to the second command, the one that "cmdroute" follows in the description,
  // and its move command keeps its own text.
  ASSERT_TRUE(events[0].Commands[1].Route);
  EXPECT_EQ(events[0].Commands[1].Route->Commands[0].Text, "ルート");

  TileSetList tileSets;
  ASSERT_TRUE(LoadTileSets(tileSets, data + "BasicData/TileSetData.dat", options.KeyText));
  EXPECT_EQ(tileSets.Sets.size(), 1u);
  EXPECT_EQ(tileSets.Sets[0].ImageNames[0], expected.TileSets[0].ImageNames[0]);
  EXPECT_EQ(tileSets.Sets[0].WideImageNames[0], u"MapChip/基本.png");
  EXPECT_EQ(tileSets.Sets[0].Flags, expected.TileSets[0].Flags);
  EXPECT_EQ(tileSets.Sets[0].Tags, expected.TileSets[0].Tags);

  ASSERT_TRUE(LoadAllDatabases(1, data, options.KeyText));
  for (int32_t code : {DATABASE_SYSTEM, DATABASE_USER, DATABASE_CHANGEABLE}) {
    Database& loaded = code == DATABASE_SYSTEM ? SystemDatabase
                       : code == DATABASE_USER ? UserDatabase
                                               : ChangeableDatabase;
    EXPECT_EQ(loaded.Types, expected.DatabaseOf(code).Types) << code;
    EXPECT_EQ(loaded.Defs, expected.DatabaseOf(code).Defs) << code;
  }
  // These counts belong to the changeable database: one entry in its first type and -1 for the
  // type without entries.
  EXPECT_EQ(LoadedEntryCounts, (std::vector<int32_t>{1, -1}));
  EXPECT_EQ(UserDatabase.Types[0].Entries[0].WideTexts[0], u"アレン");

  // The map's path comes from the loaded system database, as entry 0 of type 0. The code page
  // cases thus also check that a Japanese file name is decoded well enough to open the file.
  std::string mapName = GetDatabaseString(SystemDatabase, 0, 0, 0);
  MapData map;
  ASSERT_TRUE(LoadMap(map, data + mapName, 1, options.KeyText));
  EXPECT_EQ(map, expected.Maps[0].second);
  // Layers are indexed by layer, x and y. The map is 4 wide and 3 high, so [3][2] is its last
  // cell. Layer 0 was filled with 5, one cell of layer 2 was set to -7, and the untouched layer 1
  // holds the empty tile.
  EXPECT_EQ(map.Layers[0][3][2], 5);
  EXPECT_EQ(map.Layers[2][3][2], -7);
  EXPECT_EQ(map.Layers[1][0][0], MAP_EMPTY_TILE);
  EXPECT_EQ(map.Events[0].WideName, u"村人");
  // The second page is described without any command and still holds one after loading.
  EXPECT_EQ(map.Events[0].Pages[1].Commands.size(), 1u);
}

// Either text form is tried once as plain files and once packed, with a different scramble mode
// for each packed case.
INSTANTIATE_TEST_SUITE_P(Forms, GameDataRoundTrip,
                         ::testing::Values(LoadCase{true, false, 0}, LoadCase{false, false, 0}, LoadCase{true, true, 1},
                                           LoadCase{false, true, 2}));

TEST(GameDataLoaderTest, CodePageFilesHoldCodePageBytes) {
  GameFixture fixture;
  std::string error;
  ASSERT_TRUE(ParseGameFixture(kGame, fixture, &error)) << error;
  fixture.Settings.Utf8Flag = 0;
  std::vector<uint8_t> file = WriteGameSettingsFile(fixture.Settings, GameFixtureOptions{});
  const std::vector<uint8_t> sjis = {0x83, 0x65, 0x83, 0x58, 0x83, 0x67};  // "テスト" in code page 932
  // A round trip alone would pass even if the texts were stored as UTF-8 under the wrong flag, so
  // the raw bytes are searched. The byte at 7 tells the forms apart: 0 here, 'U' in the UTF-8
  // header built by hand further down.
  EXPECT_NE(std::search(file.begin(), file.end(), sjis.begin(), sjis.end()), file.end());
  EXPECT_EQ(file[7], 0);
}

TEST(GameDataLoaderTest, MissingFilesAreReportedAndLeaveTargets) {
  ClearDataReports();
  GameSettings settings;
  settings.ScreenWidth = 123;
  // With 0 as the third argument a missing settings file fails silently; with 1 it also shows a
  // message box naming the path.
  EXPECT_EQ(LoadGameSettings(settings, "/nonexistent/BasicData/Game.dat", 0, ""), 0);
  EXPECT_EQ(LastDataMessageBox.Count, 0);
  EXPECT_EQ(LoadGameSettings(settings, "/nonexistent/BasicData/Game.dat", 1, ""), 0);
  EXPECT_EQ(LastDataMessageBox.Count, 1);
  EXPECT_NE(LastDataMessageBox.Text1.find("/nonexistent/BasicData/Game.dat"), std::string::npos);
  EXPECT_EQ(settings.ScreenWidth, 123);

  MapData map;
  map.Info.Name = "kept";
  EXPECT_FALSE(LoadMap(map, "/nonexistent/a.mps", 1));
  EXPECT_NE(LastDataMessageBox.Text1.find("/nonexistent/a.mps"), std::string::npos);
  EXPECT_EQ(map.Info.Name, "kept");
  // The path is given without an extension. The project part is the one named in the message when
  // both parts are missing.
  EXPECT_FALSE(LoadDatabaseFiles(UserDatabase, "/nonexistent/DataBase"));
  EXPECT_NE(LastDataMessageBox.Text1.find("/nonexistent/DataBase.project"), std::string::npos);
}

// Every file of a game, cut short at every length, and with each byte
// flipped in turn: a cut file is always refused; no input reads outside
// its buffer (run under the sanitizers).
TEST(GameDataLoaderTest, TruncatedAndFlippedFilesAreRefusedSafely) {
  GameFixture fixture;
  ASSERT_TRUE(ParseGameFixture(kGame, fixture, nullptr));
  std::map<std::string, std::vector<uint8_t>> files;
  for (const ArchiveMember& file : BuildGameDataFiles(fixture, GameFixtureOptions{})) files[file.Name] = file.Data;
  // The parser of each file; a database part is read with the other part whole.
  auto parse = [&](const std::string& name, std::vector<uint8_t> bytes) {
    GameSettings settings;
    std::vector<CommonEvent> events;
    TileSetList sets;
    MapData map;
    Database db;
    size_t dot = name.rfind('.');
    std::string stem = name.substr(0, dot), kind = name.substr(dot);
    if (name == "BasicData/Game.dat") return ParseGameSettings(bytes, settings, "");
    if (name == "BasicData/CommonEvent.dat") return ParseCommonEvents(bytes, events, "");
    if (name == "BasicData/TileSetData.dat") return ParseTileSets(bytes, sets, "");
    if (kind == ".project") {
      // The other part is copied out of the map, so parsing cannot alter the bytes that later
      // rounds start from.
      std::vector<uint8_t> data = files[stem + ".dat"];
      return ParseDatabase(bytes, data, db, "");
    }
    // A ".dat" file with a project file of the same stem is the data half of a database. Whatever
    // matches none of the names or kinds is taken to be a map.
    if (files.count(stem + ".project")) {
      std::vector<uint8_t> project = files[stem + ".project"];
      return ParseDatabase(project, bytes, db, "");
    }
    return ParseMap(bytes, map, "");
  };
  for (const auto& [name, bytes] : files) {
    // The uncut file has to parse first, or the refusals below would prove nothing.
    EXPECT_TRUE(parse(name, bytes)) << name;
    for (size_t length = 0; length < bytes.size(); ++length) {
      EXPECT_FALSE(parse(name, std::vector<uint8_t>(bytes.begin(), bytes.begin() + length)))
          << name << " cut to " << length;
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
      std::vector<uint8_t> flipped = bytes;
      flipped[at] ^= 0xFF;
      // The result is ignored on purpose: a flipped byte may lie inside a plain value and leave a
      // file that is still valid. What matters is that parsing returns.
      parse(name, flipped);
    }
  }
}

// The file is a 12-byte header and a count, with no events behind it. The parser has to refuse the
// count against the bytes left instead of reserving space for it, and the three events already in
// the list must survive.
TEST(GameDataLoaderTest, HugeCountsAreRefusedBeforeAllocating) {
  std::vector<uint8_t> file(12, 0);
  std::memcpy(file.data(), "CEVT", 4);
  file[4] = 1;
  file[7] = 'U';
  // Appends FF FF FF 7F, which is 2147483647 in little-endian order.
  for (int i = 0; i < 4; ++i) file.push_back(i == 3 ? 0x7F : 0xFF);
  std::vector<CommonEvent> events(3);
  EXPECT_FALSE(ParseCommonEvents(file, events, ""));
  EXPECT_EQ(events.size(), 3u);
}

TEST(GameDataLoaderTest, ScrambledFilesNeedTheirKey) {
  GameSettings settings;
  settings.SetDefaults();
  GameFixtureOptions options;
  options.Scramble = DATA_FILE_KEYED;
  options.KeyText = "right";
  std::vector<uint8_t> file = WriteGameSettingsFile(settings, options);
  // The failing attempt gets its own copy, so the second one starts from unchanged bytes whatever
  // the first did to its buffer.
  std::vector<uint8_t> copy = file;
  GameSettings read;
  EXPECT_FALSE(ParseGameSettings(copy, read, "wrong"));
  EXPECT_TRUE(ParseGameSettings(file, read, "right"));
  EXPECT_EQ(read, settings);
}

TEST(GameDataLoaderTest, BundledSampleGameLoads) {
  std::ifstream in(std::filesystem::path(RUNTIME_SOURCE_DIR) / "sample/game.txt");
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::path root = MakeTempFolder("sample");
  std::string data = (root / "Data").string() + "/";
  std::string error;
  ASSERT_TRUE(CompileGameFixture(text.str(), data, GameFixtureOptions{}, &error)) << error;
  GameSettings settings;
  ASSERT_EQ(LoadGameSettings(settings, data + "BasicData/Game.dat", 1, ""), 1);
  std::vector<CommonEvent> events;
  ASSERT_TRUE(LoadCommonEvents(events, data + "BasicData/CommonEvent.dat"));
  ASSERT_TRUE(LoadAllDatabases(1, data));
  MapData map;
  EXPECT_TRUE(LoadMap(map, data + GetDatabaseString(SystemDatabase, 0, 0, 0), 1));
  EXPECT_EQ(map.Events.size(), 1u);
  std::filesystem::remove_all(root);
}

// A bad description stops with its line number, counted from 1, and that line's text. The cases
// cover missing and surplus values, a type outside a database, a text where a number field is
// expected, an unclosed quote, an unknown word and values out of range, such as a key or
// instrument of 128.
TEST(GameDataLoaderTest, DescriptionErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {"game\nscreen 640\n", "line 2: screen 640"},
      {"type \"no database\"\n", "line 1: type \"no database\""},
      {"database user\ntype \"t\"\nfield \"f\" number\nentry \"e\" \"text\"\n", "line 4: entry \"e\" \"text\""},
      {"text 0 \"open\n", "line 1: text 0 \"open"},
      {"unknown 1\n", "line 1: unknown 1"},
      {"music \"m.mid\" 10 0 60 2\n", "line 1: music \"m.mid\" 10 0 60 2"},
      {"music \"m.mid\" 100 0 60\n", "line 1: music \"m.mid\" 100 0 60"},
      {"music \"m.mid\" 100 0 128 2\n", "line 1: music \"m.mid\" 100 0 128 2"},
      {"music \"m.mid\" 100 128 60 2\n", "line 1: music \"m.mid\" 100 128 60 2"},
      {"sound \"s.wav\" 10 1000 100\n", "line 1: sound \"s.wav\" 10 1000 100"},
      {"sound \"s.wav\" 1000 1000\n", "line 1: sound \"s.wav\" 1000 1000"},
      {"sound \"s.wav\" 1000 1000 100 \"x\"\n", "line 1: sound \"s.wav\" 1000 1000 100 \"x\""},
  };
  for (const Case& c : cases) {
    GameFixture fixture;
    std::string error;
    EXPECT_FALSE(ParseGameFixture(c.text, fixture, &error)) << c.text;
    EXPECT_EQ(error, c.line);
  }
}

// Reads up to four bytes as a little-endian number, starting from the highest one. The bytes 22 56
// give 0x5622, or 22050. Nothing here checks the range, so the caller must know that the bytes
// exist.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
  return v;
}

// The described tune at 120 beats a minute (an eighth is 250 ms) and the
// described tone, as the files the compiler writes: the notes sound at the
// times their lengths give, and the tone crosses zero twice a period.
TEST(GameDataLoaderTest, DescribedMusicAndSoundsAreWrittenAsTheirFiles) {
  GameFixture fixture;
  std::string error;
  ASSERT_TRUE(
      ParseGameFixture("music \"BGM/t.mid\" 120 24 60 2 0 2 64 4\nsound \"SE/a.wav\" 1000 1000 100\n", fixture, &error))
      << error;
  ASSERT_EQ(fixture.Sounds.size(), 2u);
  EXPECT_EQ(fixture.Sounds[0].Name, "BGM/t.mid");
  SmfSong song;
  const std::vector<uint8_t>& smf = fixture.Sounds[0].Data;
  ASSERT_TRUE(ReadSmf(smf.data(), smf.size(), &song));
  struct Heard {
    uint8_t Status, Key;
    double Ms;
  };
  std::vector<Heard> heard;
  for (const SmfEvent& e : song.events) heard.push_back({e.status, e.data1, e.ms});
  // Key and length pairs follow the instrument, 24, and lengths count eighths. Key 60 for 2 sounds
  // from 0 to 500 ms, key 0 for 2 is a rest up to 1000 and gives no event, and key 64 for 4 ends
  // at 2000.
  const std::vector<Heard> expected = {
      {0xC0, 24, 0}, {0x90, 60, 0}, {0x80, 60, 500}, {0x90, 64, 1000}, {0x80, 64, 2000}};
  ASSERT_EQ(heard.size(), expected.size());
  for (size_t i = 0; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i].Status, expected[i].Status) << i;
    EXPECT_EQ(heard[i].Key, expected[i].Key) << i;
    EXPECT_NEAR(heard[i].Ms, expected[i].Ms, 0.01) << i;
  }
  EXPECT_NEAR(SmfLengthMs(song), 2000.0, 0.01);

  const std::vector<uint8_t>& wave = fixture.Sounds[1].Data;
  ASSERT_GE(wave.size(), 44u);
  EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wave.begin() + 8, wave.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le(wave, 20, 2), 1u);      // PCM
  EXPECT_EQ(Le(wave, 22, 2), 1u);      // mono
  EXPECT_EQ(Le(wave, 24, 4), 22050u);  // samples a second
  EXPECT_EQ(Le(wave, 34, 2), 16u);
  // The data chunk starts after the 12-byte RIFF header, the 8-byte chunk header and the format
  // block, whose size is read from the file. With a 16-byte block that is offset 36.
  const size_t data = 12 + 8 + Le(wave, 16, 4);
  ASSERT_EQ(std::string(wave.begin() + data, wave.begin() + data + 4), "data");
  const size_t count = Le(wave, data + 4, 4) / 2;
  // 22050 samples a second for 0.1 s.
  EXPECT_EQ(count, 2205u);  // 100 ms
  int crossings = 0, peak = 0, last = 0;
  for (size_t i = 0; i < count; ++i) {
    // Le returns an unsigned value, so the cast restores the sign: 0xFFFF becomes -1.
    const int v = static_cast<int16_t>(Le(wave, data + 8 + 2 * i, 2));
    // Counts changes between positive and not positive. The first sample has no predecessor and is
    // skipped.
    if (i > 0 && (v > 0) != (last > 0)) ++crossings;
    peak = std::max(peak, std::abs(v));
    last = v;
  }
  // 100 periods with two crossings each make 200; the tolerance allows for the start and the faded
  // end.
  EXPECT_NEAR(crossings, 200, 3);  // 1000 Hz for 100 ms
  EXPECT_GT(peak, 8000);
  EXPECT_LT(std::abs(last), 200) << "the tone fades out to its end";
}

// Importing changes the global CommonEvents, so the list is set to its one-event default before
// and after each test.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = MakeTempFolder("import");
    ASSERT_TRUE(ParseGameFixture(kGame, fixture, nullptr));
    CommonEvents = MakeDefaultCommonEventList();
    CurrentGameSettings.SetDefaults();
  }
  void TearDown() override {
    std::filesystem::remove_all(root);
    CommonEvents = MakeDefaultCommonEventList();
  }
  // Every call overwrites the same file, so a returned path always refers to the bytes written
  // last. The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string Write(const std::vector<uint8_t>& bytes) {
    std::string path = (root / "events.common").string();
    EXPECT_TRUE(WriteBytesToFile(path, bytes));
    return path;
  }
  std::filesystem::path root;
  GameFixture fixture;
};

// Importing two events at 3 into a list of one has to fill the gap: the list grows to 5, events 1
// and 2 are added as blanks, and the imported ones are numbered 3 and 4 by their position. The
// return value is the number of events imported.
TEST_F(ImportTest, EventsOfEitherTextFormGrowTheList) {
  for (bool utf8 : {true, false}) {
    // The first round left five events; without this the second would not test growing.
    CommonEvents = MakeDefaultCommonEventList();
    std::string path = Write(WriteCommonEventImportFile(fixture.Events, FixtureTextForm{utf8, "jpn_jpn.932"}));
    ASSERT_EQ(ImportCommonEvents(path, 3, 1), 2) << utf8;
    ASSERT_EQ(CommonEvents.size(), 5u);
    EXPECT_EQ(CommonEvents[3].Name, "開始");
    EXPECT_EQ(CommonEvents[3].Number, 3);
    EXPECT_EQ(CommonEvents[4].Number, 4);
    EXPECT_EQ(CommonEvents[3].Commands, fixture.Events[0].Commands);
    EXPECT_EQ(CommonEvents[2].Commands.size(), 0u);
  }
}

// The bad inputs are a changed first byte, a file one byte short, a missing file and an intact
// file with a negative position. The list must keep its single event through all of them, so
// nothing may be added before the whole file has been accepted.
TEST_F(ImportTest, ForeignOrDamagedFilesGiveMinusOne) {
  std::vector<uint8_t> file = WriteCommonEventImportFile(fixture.Events, FixtureTextForm{});
  std::vector<uint8_t> foreign = file;
  foreign[0] ^= 2;
  EXPECT_EQ(ImportCommonEvents(Write(foreign), 0, 1), -1);
  file.pop_back();
  EXPECT_EQ(ImportCommonEvents(Write(file), 0, 1), -1);
  EXPECT_EQ(ImportCommonEvents((root / "none").string(), 0, 1), -1);
  EXPECT_EQ(ImportCommonEvents(Write(WriteCommonEventImportFile(fixture.Events, FixtureTextForm{})), -1, 1), -1);
  EXPECT_EQ(CommonEvents.size(), 1u);
}

}  // namespace

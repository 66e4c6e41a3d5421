/*
 * Takes the map state and the player with the party through their save form and back, and feeds
 * the loaders cut, patched and old-format bytes. Bytes turns a part into its saved bytes and
 * Reading turns bytes into a stream for Load, so a test can change single bytes between the two.
 * Most map tests start from SampleMap. System value 127, a global, decides whether a saved map
 * carries its tiles, so the fixture resets it around each test along with the running map and
 * player. The last test loads into a running game and therefore builds real data files first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameDataLoader.h"
#include "engine/data/SaveParts.h"
#include "engine/data/SaveStream.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"
#include "tools/GameFixture.h"

namespace {

// Save runs twice over the same stream type: the first pass only counts, the second writes into a
// buffer of exactly that size. The two positions must agree, so a Save that treats the passes
// differently fails here, in whichever test calls it. The result also depends on system value 127
// at the time of the call.
template <typename Part>
std::vector<uint8_t> Bytes(const Part& part) {
  SaveStream stream;
  stream.BeginMeasure();
  part.Save(stream);
  const size_t measured = stream.position;
  stream.BeginWrite(measured);
  part.Save(stream);
  EXPECT_EQ(stream.position, measured);
  return stream.buffer;
}

SaveStream Reading(std::vector<uint8_t> bytes) {
  SaveStream stream;
  stream.BeginRead(std::move(bytes));
  return stream;
}

// Uses values a default map would not show: a negative scroll, a tile in the last column and row
// of layer 1 (column 2, row 1 of 3 x 2), and names at both ends of the tileset list with empty
// ones between. The first event has a graphic and X 4; the second is a plain default.
MapState SampleMap() {
  MapState map;
  map.MapNumber = 4;
  map.ScrollX = 128;
  map.ScrollY = -8;
  map.Data.Info.Width = 3;
  map.Data.Info.Height = 2;
  map.Data.ResizeLayers(3, 2, MAP_EMPTY_TILE);
  map.Data.Layers[1][2][1] = 17;
  map.TileSetFileNames[0] = "MapChip/Base.png";
  map.TileSetFileNames[31] = "MapChip/Last.png";
  map.TileFlags = {0, 15, 0x200, 7};
  MapEvent event;
  event.Id = 2;
  event.X = 4;
  map.Events.emplace_back(4, event);
  map.Events.back().SetGraphicName("Chara/e.png");
  map.Events.emplace_back(4, MapEvent{});
  map.ViewEffect[VIEW_CURRENT_ZOOM] = 150;
  return map;
}

class MapSaveTest : public testing::Test {
 protected:
  // The tests compare LastRuntimeError.Count with absolute numbers, so reports left by an earlier
  // test would be counted too.
  void SetUp() override {
    ScreenState.SystemValues.Values[127] = 0;
    ClearDataReports();
  }
  void TearDown() override {
    ScreenState.SystemValues.Values[127] = 0;
    CurrentMap = MapState{};
    Player = Game_Player{};
  }
};

TEST_F(MapSaveTest, RoundTripOfTheMapPart) {
  const MapState original = SampleMap();
  const std::vector<uint8_t> bytes = Bytes(original);
  MapState loaded;
  SaveStream stream = Reading(bytes);
  ASSERT_TRUE(loaded.Load(stream, false));
  EXPECT_EQ(stream.position, bytes.size());
  EXPECT_EQ(loaded.MapNumber, 4);
  EXPECT_EQ(loaded.ScrollY, -8);
  EXPECT_EQ(loaded.Data.Layers[1], original.Data.Layers[1]);
  EXPECT_EQ(loaded.TileSetFileNames[31], "MapChip/Last.png");
  EXPECT_EQ(loaded.TileFlags, original.TileFlags);
  ASSERT_EQ(loaded.EventCount(), 2);
  EXPECT_EQ(loaded.Events[0].cellX, 8);
  EXPECT_EQ(loaded.Events[0].graphicName, "Chara/e.png");
  EXPECT_EQ(loaded.ViewEffect[VIEW_CURRENT_ZOOM], 150);
  EXPECT_EQ(loaded.ReloadMapData, 0);
  // Saving the loaded map again must give the same bytes, which covers the saved fields that are
  // not compared one by one above.
  EXPECT_EQ(Bytes(loaded), bytes);
  EXPECT_EQ(LastRuntimeError.Count, 0);  // a snapshot is not warned about
}

// The switch is on only while saving and off again before Load, so the loader has to recognise the
// missing tiles from the bytes alone. The target starts as a full SampleMap, which shows that Load
// also drops the tiles it held before. The switch is still off for the last check, so it is the
// loaded map itself that keeps the tiles out when saved again.
TEST_F(MapSaveTest, TilesLeftOutAreReloadedFromTheMapFile) {
  ScreenState.SystemValues.Values[127] = 1;
  const std::vector<uint8_t> bytes = Bytes(SampleMap());
  ScreenState.SystemValues.Values[127] = 0;
  MapState loaded = SampleMap();
  SaveStream stream = Reading(bytes);
  ASSERT_TRUE(loaded.Load(stream, false));
  EXPECT_EQ(loaded.ReloadMapData, 1);
  EXPECT_EQ(loaded.TileAt(0, 0, 0), -1);  // no tiles until the reload
  EXPECT_EQ(Bytes(loaded), bytes);        // and written back without tiles
}

TEST_F(MapSaveTest, DamagedSizesAndCountsAreRefused) {
  const std::vector<uint8_t> bytes = Bytes(SampleMap());
  // Offsets into the part, which starts with 4-byte integers: map number at 0, scroll at 4 and 8,
  // width at 12, height at 16. A width of 1 << 20 with the height of 2 and three layers would need
  // about 25 million bytes of tiles, far more than the part holds.
  struct Patch {
    const char* name;
    size_t at;
    int32_t value;
  } patches[] = {
      {"width 0", 12, 0},
      {"negative height", 16, -3},
      {"tiles beyond the part", 12, 1 << 20},
  };
  for (const Patch& p : patches) {
    std::vector<uint8_t> damaged = bytes;
    std::memcpy(damaged.data() + p.at, &p.value, sizeof(int32_t));
    MapState loaded;
    SaveStream stream = Reading(damaged);
    EXPECT_FALSE(loaded.Load(stream, false)) << p.name;
    EXPECT_TRUE(stream.overrun) << p.name;
  }
  // A huge size without tiles sizes nothing.
  SaveStream writer;
  writer.BeginWrite(64);
  // The -1 stands where the first tile would be and marks the tiles as left out. Only these 24
  // bytes are passed on, not the whole 64-byte buffer, so the stream ends where the names should
  // begin.
  for (int32_t v : {0, 0, 0, INT32_MAX, INT32_MAX, -1}) writer.WriteInt32(v);
  std::vector<uint8_t> huge(writer.buffer.begin(), writer.buffer.begin() + writer.position);
  MapState loaded;
  SaveStream stream = Reading(huge);
  EXPECT_FALSE(loaded.Load(stream, false));  // ends at the names
  EXPECT_TRUE(loaded.Data.Layers[0].empty());
}

TEST_F(MapSaveTest, EveryTruncationFails) {
  const std::vector<uint8_t> bytes = Bytes(SampleMap());
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    MapState loaded;
    SaveStream stream = Reading(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
    // A cut counts as noticed when Load returns false or the stream is marked as overrun; either
    // one is enough.
    EXPECT_FALSE(loaded.Load(stream, false) && !stream.overrun) << cut;
  }
}

// This format has 16 tileset names and 48 flags, 16 for autotiles and 32 for plain tiles. Loading
// widens the flags to 64: indexes 0 to 15 stay, 16 to 47 move up by 16, and the gap is zero. Flag
// i is written as i + 1, so old index 16 holds 17 and must turn up at index 32.
TEST_F(MapSaveTest, Format137WithFortyEightFlags) {
  SaveStream writer;
  writer.BeginWrite(4096);
  for (int32_t v : {1, 0, 0, 1, 1, 5, 6, 7}) writer.WriteInt32(v);  // id, scroll, 1 x 1, three tiles
  for (int i = 0; i < 16; ++i) writer.WriteText32("file" + std::to_string(i));
  writer.WriteInt32(48);
  for (int i = 0; i < 48; ++i) writer.WriteInt32(i + 1);
  writer.WriteInt32(0);  // no events
  for (int i = 0; i < VIEW_WORD_COUNT; ++i) writer.WriteInt32(100);
  writer.WriteInt32(0);
  MapState loaded;
  // Only names 0 to 15 are in the stream, so an entry beyond them must come through Load
  // unchanged.
  loaded.TileSetFileNames[16] = "kept";
  SaveStream stream = Reading(std::vector<uint8_t>(writer.buffer.begin(), writer.buffer.begin() + writer.position));
  // Has to be set before Load, which chooses the layout by it.
  stream.formatNumber = 137;
  ASSERT_TRUE(loaded.Load(stream, false));
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_EQ(loaded.TileSetFileNames[15], "file15");
  EXPECT_EQ(loaded.TileSetFileNames[16], "kept");
  ASSERT_EQ(loaded.TileFlags.size(), 64u);
  EXPECT_EQ(loaded.TileFlags[15], 16);
  for (int i = 16; i < 32; ++i) EXPECT_EQ(loaded.TileFlags[i], 0) << i;
  EXPECT_EQ(loaded.TileFlags[32], 17);  // plain tiles moved to 32
}

TEST_F(MapSaveTest, PlayerAndPartyRoundTrip) {
  Game_Player player;
  player.cellX = 12;
  player.party[2].SetGraphicName("Chara/c.png");
  player.partyMirror = 1;
  player.stepHistory = {2, 4, 6};
  player.trailX = {1, 2};
  player.trailY = {3, 4};
  const std::vector<uint8_t> bytes = Bytes(player);
  Game_Player loaded;
  SaveStream stream = Reading(bytes);
  ASSERT_TRUE(loaded.Load(stream));
  EXPECT_EQ(loaded.cellX, 12);
  EXPECT_EQ(loaded.party[2].graphicName, "Chara/c.png");
  // Member ids count down from CHARACTER_FIRST_MEMBER, so party index 2 has that value minus 2.
  EXPECT_EQ(loaded.party[2].characterId, CHARACTER_FIRST_MEMBER - 2);
  EXPECT_EQ(loaded.stepHistory, player.stepHistory);
  EXPECT_EQ(loaded.trailY, player.trailY);
  EXPECT_EQ(Bytes(loaded), bytes);
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    Game_Player part;
    SaveStream truncated = Reading(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
    EXPECT_FALSE(part.Load(truncated) && !truncated.overrun) << cut;
  }
}

TEST_F(MapSaveTest, APartyOfMoreThanFiveIsRefused) {
  std::vector<uint8_t> bytes = Bytes(Game_Player{});
  // The player's own character is saved first and the party count follows it, so the size of a
  // saved default character is the offset of the count. This holds because the player is a default
  // one too: a graphic name would change the length.
  const size_t count = Bytes(Game_Character{}).size();
  const int32_t six = 6;
  std::memcpy(bytes.data() + count, &six, sizeof six);
  Game_Player loaded;
  SaveStream stream = Reading(bytes);
  EXPECT_FALSE(loaded.Load(stream));
  EXPECT_TRUE(stream.overrun);
}

TEST_F(MapSaveTest, TheHookRefusesADamagedPartBeforeApplying) {
  const std::vector<uint8_t> bytes = Bytes(SampleMap());
  CurrentMap = MapState{};
  CurrentMap.ScrollX = 77;
  // Only the last two bytes are missing, so nearly the whole part can be read before the damage
  // shows. ScrollX must still be 77 and not the saved 128, which proves that nothing reaches
  // CurrentMap until the part has loaded completely.
  SaveStream stream = Reading(std::vector<uint8_t>(bytes.begin(), bytes.end() - 2));
  EXPECT_FALSE(GetSaveHooks().parts[SAVE_PART_MAP_STATE].load(stream, nullptr));
  EXPECT_EQ(CurrentMap.ScrollX, 77);
  GameSnapshot snapshot;
  GetSaveHooks().captureRunningGame(snapshot);
  EXPECT_EQ(snapshot.mapState.bytes, Bytes(CurrentMap));
  EXPECT_EQ(snapshot.player.bytes, Bytes(Player));
}

// Loading into the running game sets the map up from its file; a map that
// now has fewer events than the save keeps the saved ones and warns once.
TEST_F(MapSaveTest, FewerEventsThanSavedAreWarnedOnce) {
  // The process id keeps test processes running at the same time out of each other's folders.
  const auto dir = std::filesystem::temp_directory_path() / ("mapsave_test_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  const std::string description =
      "game\nutf8 1\nbyte 0 32\n"
      "database system\ntype \"maps\"\nfield \"file\" text\n"
      "entry \"a\" \"MapData/A.mps\"\n"
      "tileset \"t\"\nflags 0 0\n"
      "map \"MapData/A.mps\" \"A\"\nsize 3 2 0\nevent 0 \"only\" 2 1\n";
  std::string error;
  // The order matters: the fixture files must exist and the databases and tilesets must be loaded
  // before Load is called with true, because that call sets the map up from its file.
  ASSERT_TRUE(CompileGameFixture(description, (dir / "Data").string() + "/", GameFixtureOptions{}, &error)) << error;
  AbsoluteDataFolder = (dir / "Data").string() + "/";
  ASSERT_TRUE(LoadAllDatabases(0, AbsoluteDataFolder, ""));
  ASSERT_TRUE(LoadTileSets(TileSets, AbsoluteDataFolder + "BasicData/TileSetData.dat"));
  MapState saved = SampleMap();
  // Map number 0 is the database entry "a", which names MapData/A.mps. The file has one event and
  // the save has three.
  saved.MapNumber = 0;
  saved.Events.emplace_back(0, MapEvent{});  // three events at save time
  const std::vector<uint8_t> bytes = Bytes(saved);
  SystemRuntime.Scene = 0;  // reports are recorded, not shown
  MapState running;
  SaveStream stream = Reading(bytes);
  ASSERT_TRUE(running.Load(stream, true));
  EXPECT_EQ(SystemRuntime.Scene, 0);  // the map file was read
  EXPECT_EQ(running.EventCount(), 3);
  EXPECT_EQ(running.Events[0].mapEvent.Name, "only");  // set up from the file
  // The file puts this event at X 2, while the saved one had X 4, which gives cellX 8, so the
  // position can only come from the save.
  EXPECT_EQ(running.Events[0].cellX, 8);               // placed where it was saved
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_FALSE(LastRuntimeError.Text3.empty());  // three lines
  std::filesystem::remove_all(dir);
  // TearDown does not reset these globals, so the test does it itself.
  AbsoluteDataFolder.clear();
  TileSets = TileSetList{};
  SystemRuntime.Scene = 0;
}

}  // namespace

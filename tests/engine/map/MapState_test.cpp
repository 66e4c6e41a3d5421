#include "engine/map/MapState.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameDataLoader.h"
#include "engine/data/GameSettings.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/map/MapEventServices.h"
#include "tools/GameFixture.h"

namespace {

constexpr int32_t E = MAP_EMPTY_TILE;

// A map of w by h tiles, all layers empty, with a flag and a tag table of 64
// entries.
MapState TinyMap(int32_t w, int32_t h) {
  MapState map;
  map.MapNumber = 0;
  map.Data.Info.Width = w;
  map.Data.Info.Height = h;
  map.Data.ResizeLayers(w, h, E);
  map.TileFlags.assign(64, 0);
  map.TileTags.assign(64, 0);
  return map;
}

TEST(MapStateTiles, TileAtWrapsAndTurnsValuesIntoIndexes) {
  MapState map = TinyMap(2, 2);
  map.Data.Layers[1][0][0] = 7;
  map.Data.Layers[1][1][0] = 300005;
  map.Data.Layers[1][1][1] = -5;
  struct Case {
    int32_t x, y;
    int layer;
    int32_t index;
  } cases[] = {
      {0, 0, 1, 39}, {1, 1, 1, 39},  // the four half cells of one tile
      {2, 0, 1, 2},  {-1, 0, 1, 2},  // autotile 2; -1 wraps to column 3
      {4, 0, 1, 39}, {0, -1, 1, 0},  // wrapping whatever the loop flags
      {3, 3, 1, -1},                 // a damaged negative value
      {0, 0, 0, 0},  {0, 0, 3, -1},  // empty tile; no layer 3
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map.TileAt(c.x, c.y, c.layer), c.index) << c.x << "," << c.y << " layer " << c.layer;
  }
  // The far ends of the coordinates wrap like any other.
  EXPECT_EQ(map.TileAt(INT32_MIN, INT32_MAX, 1), map.TileAt(0, 3, 1));
}

TEST(MapStateTiles, ASizeWithoutTilesBehindItAnswersNoTile) {
  MapState map = TinyMap(2, 2);
  map.Data.Info.Width = 3;  // the layers kept two columns
  EXPECT_EQ(map.TileAt(4, 0, 0), -1);
  EXPECT_FALSE(map.IsCellPassable(4, 0));
  EXPECT_FALSE(map.IsMovePassable(3, 0, 2, 1));
  map.Data.Info.Width = 0;
  EXPECT_EQ(map.TileAt(0, 0, 0), -1);
  EXPECT_FALSE(map.IsCellPassable(0, 0));
  map = TinyMap(2, 2);
  for (MapLayer& layer : map.Data.Layers) layer.clear();
  EXPECT_EQ(map.TileAt(0, 0, 2), -1);
  EXPECT_FALSE(map.IsCounterAt(0, 0));
  EXPECT_EQ(map.GetTileTag(0, 0), 0);
}

// Tile (0, 0) of a 2 by 2 map holds the layer values; plain tile 0 is index
// 32, plain tile 1 index 33.
struct PassCase {
  const char* name;
  int32_t flag0, flag32, flag33;
  int32_t layer2, layer1, layer0;
  bool loopX;
  int32_t x, y, direction, step;
  bool cellFree, moveFree;
};

const PassCase kPassCases[] = {
    {"empty layers use index 0", 0xF, 0, 0, E, E, E, false, 0, 0, 2, 1, false, false},
    {"empty and free", 0, 0, 0, E, E, E, false, 0, 0, 2, 1, true, true},
    {"see-through over blocked", 0, 0x200, 0xF, 0, 1, E, false, 0, 0, 2, 1, false, false},
    {"0x10 over free: the move keeps the upper bits", 0, 0x11, 0, 0, 1, E, false, 0, 0, 2, 1, true, false},
    {"0x10 over free, moving up", 0, 0x11, 0, 0, 1, E, false, 0, 0, 8, 1, true, true},
    {"quarter upper left, feet on the lower half", 0, 0x28, 0, E, E, 0, false, 0, 0, 2, 1, false, true},
    {"quarter upper left, right half", 0, 0x28, 0, E, E, 0, false, 1, 0, 2, 1, true, true},
    {"quarter with whole steps", 0, 0x28, 0, E, E, 0, false, 0, 0, 2, 2, false, false},
    {"quarter, feet on the upper half", 0, 0x28, 0, E, E, 0, false, 0, -1, 2, 1, false, false},
    {"loop: column 2W-1 sees column 0", 0, 0, 0xF, E, E, 1, true, 3, 0, 8, 1, true, false},
    {"no loop: column 2W-1 is refused", 0, 0, 0, E, E, E, false, 3, 0, 8, 1, true, false},
    {"loop: column 2W-1 free", 0, 0, 0, E, E, E, true, 3, 0, 8, 1, true, true},
    {"right bit, even x", 0, 0x4, 0, E, E, 0, false, 0, 0, 6, 1, true, false},
    {"right bit, odd x", 0, 0x4, 0, E, E, 0, false, 1, 0, 6, 1, true, false},
    {"right bit, odd x moving left", 0, 0x4, 0, E, E, 0, false, 1, 0, 4, 1, true, true},
    {"right bit with no step checks", 0, 0x4, 0, E, E, 0, false, 0, 0, 6, 0, true, true},
    {"index beyond the flag table", 0, 0, 0, E, E, 5000, false, 0, 0, 2, 1, false, false},
};

TEST(MapStateTiles, CellAndMoveTests) {
  for (const PassCase& c : kPassCases) {
    MapState map = TinyMap(2, 2);
    map.LoopX = c.loopX;
    map.TileFlags[0] = c.flag0;
    map.TileFlags[32] = c.flag32;
    map.TileFlags[33] = c.flag33;
    map.Data.Layers[2][0][0] = c.layer2;
    map.Data.Layers[1][0][0] = c.layer1;
    map.Data.Layers[0][0][0] = c.layer0;
    EXPECT_EQ(map.IsCellPassable(c.x, c.y), c.cellFree) << c.name;
    EXPECT_EQ(map.IsMovePassable(c.x, c.y, c.direction, c.step), c.moveFree) << c.name;
  }
}

TEST(MapStateTiles, CountersAroundTheCell) {
  const uint8_t singleCell = CurrentGameSettings.SettingBytes[8];
  MapState map = TinyMap(3, 3);
  map.Data.Layers[1][1][1] = 1;  // index 33 at tile (1, 1)
  map.TileFlags[33] = TILE_COUNTER;
  struct Case {
    uint8_t single;
    int32_t x, y;
    bool counter;
  } cases[] = {
      {0, 1, 2, true}, {0, 0, 2, false}, {0, 4, 0, false}, {0, 4, 1, true}, {1, 1, 2, false}, {1, 2, 2, true},
  };
  for (const Case& c : cases) {
    CurrentGameSettings.SettingBytes[8] = c.single;
    EXPECT_EQ(map.IsCounterAt(c.x, c.y), c.counter) << int(c.single) << " " << c.x << "," << c.y;
  }
  CurrentGameSettings.SettingBytes[8] = 0;
  map.TileFlags[0] = TILE_COUNTER;  // empty tiles are not skipped
  EXPECT_TRUE(map.IsCounterAt(0, 2));
  map.MapNumber = -1;
  EXPECT_FALSE(map.IsCounterAt(1, 2));
  CurrentGameSettings.SettingBytes[8] = singleCell;
}

TEST(MapStateTiles, TagsUnderTheFeet) {
  MapState map = TinyMap(2, 1);
  map.Data.Layers[2][0][0] = 0;  // index 32
  map.Data.Layers[1][1][0] = 1;  // index 33
  map.TileTags[32] = 3;
  map.TileTags[33] = 5;
  EXPECT_EQ(map.GetTileTag(1, 0), 3);  // layer 2 answers first
  EXPECT_EQ(map.GetTileTag(2, 0), 5);
  map.TileTags[32] = 0;
  EXPECT_EQ(map.GetTileTag(1, 0), 5);
  map.Data.Layers[0][0][0] = 9000;  // beyond the tag table
  EXPECT_EQ(map.GetTileTag(0, 0), 0);
  map.MapNumber = -1;
  EXPECT_EQ(map.GetTileTag(2, 0), 0);
}

class MapScrollTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = {ChipSize, DisplayScale, ScreenWidth, ScreenHeight, FrameDivisor};
    ChipSize = 32;
    DisplayScale = 1;
    ScreenWidth = 640;
    ScreenHeight = 480;
    FrameDivisor = 1;
  }
  void TearDown() override {
    ChipSize = saved_[0];
    DisplayScale = saved_[1];
    ScreenWidth = saved_[2];
    ScreenHeight = saved_[3];
    FrameDivisor = saved_[4];
  }
  std::array<int, 5> saved_{};
};

TEST_F(MapScrollTest, ScrollLimitsWrapsAndSteps) {
  MapState narrow = TinyMap(10, 100);
  narrow.StartScroll(100, 0, 8);
  narrow.UpdateScroll();
  EXPECT_EQ(narrow.ScrollX, 0);  // narrower than the screen

  MapState loop = TinyMap(20, 15);
  loop.LoopX = 1;
  loop.StartScroll(-8, 0, 8);
  loop.UpdateScroll();
  EXPECT_EQ(loop.ScrollX, 2552);
  loop.StartScroll(100, 0, 8);
  loop.UpdateScroll();
  EXPECT_EQ(loop.ScrollX, 2652);  // counts on past the width

  MapState tall = TinyMap(20, 100);
  tall.StartScroll(0, 300, 8);
  tall.UpdateScroll();
  EXPECT_EQ(tall.ScrollY, 300);
  EXPECT_EQ(tall.ScrollDistanceY, 0);
  tall.StartScroll(0, 100, 0);
  EXPECT_EQ(tall.ScrollStepY, 2);
  EXPECT_EQ(tall.ScrollStepX, 1);
  tall.UpdateScroll();
  EXPECT_EQ(tall.ScrollY, 302);
  tall.StartScroll(0, -400, 8);
  tall.UpdateScroll();
  EXPECT_EQ(tall.ScrollY, 0);  // floored at the top

  tall.StartScroll(100, 50, 4);
  EXPECT_EQ(tall.ScrollStepX, 28);
  EXPECT_EQ(tall.ScrollStepY, 14);
  tall.StartScroll(0, 0, 3);
  EXPECT_EQ(tall.ScrollStepX, 1);
  EXPECT_EQ(tall.ScrollStepY, 1);
  tall.StartScroll(INT32_MIN, INT32_MIN, 30);  // huge values stay in range
  EXPECT_EQ(tall.ScrollDistanceX, INT32_MAX);
  EXPECT_GE(tall.ScrollStepX, 1);
}

TEST_F(MapScrollTest, ShakeEndsAtItsPassThroughZero) {
  MapState map = TinyMap(20, 15);
  map.Shake[SHAKE_POWER_X] = 5;
  map.Shake[SHAKE_SPEED_X] = 5;  // 160 per frame
  map.Shake[SHAKE_DURATION_X] = 1;
  map.Shake[SHAKE_OFFSET_X] = 500;
  map.Shake[SHAKE_DIRECTION_X] = -1;
  for (int32_t expected : {340, 180, 20, 0, 0}) {
    map.UpdateScroll();
    EXPECT_EQ(map.Shake[SHAKE_OFFSET_X], expected);
    EXPECT_EQ(map.ShakeOffsetX, 32 * expected / 2048);
  }
  map.Shake[SHAKE_DURATION_Y] = 100000;
  map.Shake[SHAKE_POWER_Y] = 2;
  map.Shake[SHAKE_SPEED_Y] = 9;
  map.Shake[SHAKE_DIRECTION_Y] = 1;
  for (int i = 0; i < 500; ++i) map.UpdateScroll();
  EXPECT_EQ(map.Shake[SHAKE_DURATION_Y], 100000);
  EXPECT_LE(std::abs(map.Shake[SHAKE_OFFSET_Y]), 2 * 128 + 9 * 2 * 64 / 10);
  map.Shake[SHAKE_POWER_Y] = map.Shake[SHAKE_SPEED_Y] = INT32_MAX;  // no overflow
  map.UpdateScroll();
}

TEST_F(MapScrollTest, ViewEffectReachesItsTargetsAfterItsDuration) {
  MapState map = TinyMap(20, 15);
  map.ViewEffect[VIEW_TARGET_X] = 100;
  map.ViewEffect[VIEW_TARGET_ZOOM] = 200;
  map.ViewEffect[VIEW_DURATION] = map.ViewEffect[VIEW_FRAMES_LEFT] = 10;
  for (int frame = 1; frame <= 10; ++frame) {
    map.UpdateScroll();
    EXPECT_EQ(map.ViewEffect[VIEW_CURRENT_X], 10 * frame);
  }
  EXPECT_EQ(map.ViewEffect[VIEW_CURRENT_ZOOM], 200);
  EXPECT_EQ(map.ViewEffect[VIEW_START_ZOOM], 200);
  map.Clear();
  EXPECT_EQ(map.ViewEffect[VIEW_CURRENT_ZOOM], 100);
  EXPECT_EQ(map.ViewEffect[VIEW_CURRENT_X], 0);
}

TEST_F(MapScrollTest, AnimationCounterAndRefresh) {
  MapState map = TinyMap(2, 2);
  map.AnimationCounter = MAP_ANIMATION_PERIOD - 1;
  EventRefreshRequest = 1;
  map.UpdateScroll();
  EXPECT_EQ(map.AnimationCounter, 0);
  EXPECT_EQ(EventRefreshRequest, 0);
}

// A game with two maps: map 0 loops both ways and has two events named
// alike, map 1 names a tileset the list does not hold; map 2's file is
// missing.
class MapSetupTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("mapstate_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    const std::string description =
        "game\nutf8 1\nbyte 0 32\n"
        "database system\n"
        "type \"maps\"\nfield \"file\" text\nfield \"bgm\" number\nfield \"bgs\" number\n"
        "field \"loop\" number\n"
        "entry \"a\" \"MapData/A.mps\" -2 -2 3\n"
        "entry \"b\" \"MapData/B.mps\" -2 -2 0\n"
        "entry \"c\" \"MapData/Missing.mps\" -2 -2 0\n"
        "common 0 \"parallel\"\ncondition 0x03 0 0\ncmd 0 0\n"
        "common 1 \"called\"\ncondition 0x00 0 0\ncmd 0 0\n"
        "tileset \"t\"\nimage 0 \"MapChip/Base.png\"\nimage 3 \"MapChip/Water.png\"\n"
        "tags 0 1 2\nflags 0 15 0\n"
        "map \"MapData/A.mps\" \"A\"\nsize 4 3 0\ntile 0 1 1 5\n"
        "event 0 \"twin\" 2 2\nevent 1 \"other\" 3 0\nevent 2 \"twin\" 3 2\n"
        "map \"MapData/B.mps\" \"B\"\nsize 2 2 7\n";
    std::string error;
    ASSERT_TRUE(CompileGameFixture(description, (dir_ / "Data").string() + "/", GameFixtureOptions{}, &error)) << error;
    AbsoluteDataFolder = (dir_ / "Data").string() + "/";
    StartupKeyText.clear();
    ASSERT_TRUE(LoadAllDatabases(0, AbsoluteDataFolder, StartupKeyText));
    ASSERT_TRUE(LoadTileSets(TileSets, AbsoluteDataFolder + "BasicData/TileSetData.dat"));
    ASSERT_TRUE(LoadCommonEvents(CommonEvents, AbsoluteDataFolder + "BasicData/CommonEvent.dat"));
    SystemRuntime.Scene = 1;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    AbsoluteDataFolder.clear();
    CommonEvents.clear();
    TileSets = TileSetList{};
    SystemRuntime.Scene = 0;
  }
  std::filesystem::path dir_;
};

TEST_F(MapSetupTest, EntersTheMap) {
  MapState map;
  map.ScrollX = 44;
  map.StartScroll(10, 10, 1);
  ScreenState.SystemValues.Values[66] = 5;  // the panorama: the four-field map list keeps it
  map.Setup(0);
  EXPECT_EQ(ScreenState.SystemValues.Values[66], 5);
  ScreenState.SystemValues.Values[66] = -1;
  ASSERT_EQ(SystemRuntime.Scene, 1);
  EXPECT_EQ(map.MapNumber, 0);
  EXPECT_EQ(map.GetWidth(), 4);
  EXPECT_EQ(map.TileAt(2, 2, 0), 37);
  EXPECT_TRUE(map.LoopX && map.LoopY);
  EXPECT_EQ(map.TileSetFileNames[0], "MapChip/Base.png");
  EXPECT_EQ(map.TileSetFileNames[3], "MapChip/Water.png");
  EXPECT_EQ(map.TileFlags, map.TileSetFlags);
  EXPECT_EQ(map.TileFlags[1], 15);
  EXPECT_EQ(map.TileTags[2], 2);
  EXPECT_EQ(map.ScrollX, 0);
  EXPECT_EQ(map.ScrollDistanceX, 0);
  EXPECT_EQ(map.ScrollStepX, 4);
  ASSERT_EQ(map.EventCount(), 3);
  EXPECT_EQ(map.Events[2].cellX, 6);  // tiles into half cells
  EXPECT_EQ(map.Events[2].mapEvent.Name, "twin");
  EXPECT_EQ(map.EventNameIndex["twin"], 2);  // the later one
  EXPECT_EQ(map.EventNameIndex["other"], 1);
  ASSERT_EQ(map.ParallelCommonEvents.size(), 1u);
  EXPECT_EQ(map.ParallelCommonEvents[0].CommonEventIndex, 0);
  EXPECT_EQ(map.ParallelCommonEvents[0].Running.size(), 1u);

  // The parallel common events survive map changes; the events do not.
  map.Setup(1);
  EXPECT_EQ(map.EventCount(), 0);
  EXPECT_EQ(map.ParallelCommonEvents.size(), 1u);
  EXPECT_FALSE(map.LoopX || map.LoopY);
  // Tileset 7 is not in the list: no tiles pass.
  EXPECT_TRUE(map.TileFlags.empty());
  EXPECT_FALSE(map.IsMovePassable(0, 0, 2, 1));
  map.Clear();
  EXPECT_TRUE(map.ParallelCommonEvents.empty());
}

// A set-up from the map file fills its own record alone: its events are
// placed into its own map, and the running map, the map event list, the
// refresh request and the parallel slots stay; a missing file
// answers false without ending the game or showing a box.
TEST_F(MapSetupTest, ASetupFromTheMapFileTouchesNothingElse) {
  SystemRuntime.Scene = 0;  // reports are recorded, not shown
  ClearDataReports();
  CurrentMap = MapState{};
  CurrentMap.Data.Info.Width = CurrentMap.Data.Info.Height = 1;
  CurrentMapEvents.clear();
  EventRefreshRequest = 1;
  MapState map;
  ASSERT_TRUE(map.SetupFromMapFile(0, 0));
  EXPECT_EQ(map.GetWidth(), 4);
  ASSERT_EQ(map.EventCount(), 3);
  EXPECT_EQ(map.Events[2].cellX, 6);
  EXPECT_EQ(map.Events[2].cellY, 4);
  EXPECT_TRUE(map.ParallelCommonEvents.empty());
  EXPECT_EQ(CurrentMap.MapNumber, -1);
  EXPECT_TRUE(CurrentMapEvents.empty());
  EXPECT_EQ(EventRefreshRequest, 1);
  EXPECT_FALSE(map.SetupFromMapFile(2, 0));
  EXPECT_EQ(SystemRuntime.Scene, 0);
  EXPECT_EQ(LastDataMessageBox.Count, 0);
  EXPECT_EQ(LastRuntimeError.Count, 0);
  EventRefreshRequest = 0;
  CurrentMap = MapState{};
}

TEST_F(MapSetupTest, LayersReloadAndAMissingFileEndsTheGame) {
  MapState map;
  map.Setup(0);
  map.Data.Layers[0][1][1] = 9;
  map.ReloadMapData = 1;
  map.LoadMapData(0);
  EXPECT_EQ(map.Data.Layers[0][1][1], 5);
  EXPECT_EQ(map.ReloadMapData, 0);
  map.Setup(2);
  EXPECT_EQ(SystemRuntime.Scene, -1);
}

}  // namespace

namespace {

// The map list: field 0 the file, 1 and 2 the music and background sound
// numbers, 3 the loop mode, 4 the panorama, 5 and 6 the sound texts.
void MapSoundList(const std::vector<std::array<int32_t, 2>>& numbers) {
  SystemDatabase.Types.resize(1);
  DatabaseTypeData& list = SystemDatabase.Types[0];
  list.FieldCodes = {2000, 1000, 1001, 1002, 1003, 2001, 2002};
  list.Entries.assign(numbers.size(), MakeEmptyDatabaseEntry(list));
  for (size_t i = 0; i < numbers.size(); ++i) {
    list.Entries[i].Numbers[0] = numbers[i][0];
    list.Entries[i].Numbers[1] = numbers[i][1];
    SetDatabaseString(SystemDatabase, 0, static_cast<int32_t>(i), 5, "a.ogg\n40");
    SetDatabaseString(SystemDatabase, 0, static_cast<int32_t>(i), 6, "b.ogg\n40");
  }
}

}  // namespace

// The volume a request by file text left stays the map volume of the kind
// for later maps that keep the sound or play one by number.
TEST(MapStateSound, FileTextVolumeIsKeptForLaterMaps) {
  MapSoundList({{-3, -3}, {-2, -1}, {-5, -2}});
  ASSERT_EQ(GetDatabaseString(SystemDatabase, 0, 0, 5), "a.ogg\n40");
  SystemRuntime.LastFileSoundVolume = 40;
  for (int32_t mapNumber = 0; mapNumber < 3; ++mapNumber) {
    MapState map;
    map.MapNumber = mapNumber;
    map.PlayMapSound();
    EXPECT_EQ(SystemRuntime.SoundEntryVolume[0], 40) << mapNumber;
    EXPECT_EQ(SystemRuntime.SoundEntryVolume[1], 40) << mapNumber;
    SystemRuntime.LastFileSoundVolume = 100;
  }
  SystemDatabase.Types.clear();
}

// A request by file text that answers "done" leaves the music alone, and
// the background sound only while it is itself one requested by file text.
TEST(MapStateSound, DoneFileRequestPlaysNothingMore) {
  const struct { int32_t bgsBefore, bgsAfter; } kCases[] = {{-3, -3}, {7, -1}};
  MapSoundList({{-3, -3}});
  for (const auto& c : kCases) {
    ScreenState.BgmNumber = 5;
    ScreenState.BgsNumber = c.bgsBefore;
    MapState map;
    map.MapNumber = 0;
    map.PlayMapSound();
    EXPECT_EQ(ScreenState.BgmNumber, 5) << c.bgsBefore;
    EXPECT_EQ(ScreenState.BgsNumber, c.bgsAfter) << c.bgsBefore;
  }
  ScreenState = ScreenStateRecord{};
  SystemDatabase.Types.clear();
}

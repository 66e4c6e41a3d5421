// Saves of older formats and saves whose texts are in the code page, written
// back through a save-file variable: the file is rewritten in the current
// form, and loading it gives the running game what loading the original
// gave, field for field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameDataLoader.h"
#include "engine/data/GameSettings.h"
#include "engine/map/MapEventServices.h"
#include "engine/data/SaveParts.h"
#include "engine/data/SaveStream.h"
#include "engine/data/SaveSystem.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/presentation/ScreenState.h"
#include "engine/base/EngineGlobals.h"
#include "tools/GameFixture.h"
#include "tests/fixtures/OlderSaves.h"
#include "tests/fixtures/SoundFiles.h"

namespace {

// One map of 3 x 2 tiles whose one event walks and steps (route option
// bits 1 and 2); its tileset names images 5, 20 and 31. Map 1's file is
// missing.
constexpr const char* kGame =
    "game\nutf8 1\nbyte 0 32\n"
    "database system\ntype \"maps\"\nfield \"file\" text\n"
    "entry \"a\" \"MapData/A.mps\"\nentry \"gone\" \"MapData/Gone.mps\"\n"
    "tileset \"t\"\nimage 0 \"MapChip/Base.png\"\nimage 5 \"MapChip/Five.png\"\n"
    "image 20 \"MapChip/Twenty.png\"\nimage 31 \"MapChip/Last.png\"\nflags 1 2 3\n"
    "map \"MapData/A.mps\" \"A\"\nsize 3 2 0\ntile 1 2 1 17\n"
    "event 0 \"walker\" 1 1\npage -1 \"Chara/w.png\"\nroute 0 3 3 3 3 2\n";

constexpr const char* kTeUtf8 = "\xE3\x83\x86";  // テ
constexpr const char* kTeCp932 = "\x83\x65";

class OlderSaveTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir(folder_.Dir().c_str()), 0);
    std::filesystem::create_directories("Save");
    std::string error;
    ASSERT_TRUE(CompileGameFixture(kGame, folder_.Path("Data") + "/", GameFixtureOptions{}, &error)) << error;
    AbsoluteDataFolder = folder_.Path("Data") + "/";
    ASSERT_TRUE(LoadAllDatabases(0, AbsoluteDataFolder, ""));
    ASSERT_TRUE(LoadTileSets(TileSets, AbsoluteDataFolder + "BasicData/TileSetData.dat"));
    CurrentGameSettings.Texts = {"Older game"};
    CurrentGameSettings.TextEncodingLocale = "jpn_jpn.932";
    InstallPictureSaveHooks();  // the other parts install theirs at start
    SystemRuntime.Scene = 0;  // reports are recorded, not shown
    ClearDataReports();
    ResetRunningGame();
  }
  void TearDown() override {
    GlobalSaveSystem = SaveSystem{};
    CurrentMap = MapState{};
    Player = Game_Player{};
    GamePictures = PictureList{};
    ScreenStateConstruct(ScreenState);
    VariableStoreInit(Variables);
    TileSets = TileSetList{};
    AbsoluteDataFolder.clear();
    ASSERT_EQ(chdir(previous_.c_str()), 0);
  }

  // The running game before each load; the player carries values that a
  // save before format 138 does not hold.
  static void ResetRunningGame() {
    GlobalSaveSystem = SaveSystem{};
    CurrentMap = MapState{};
    Player = Game_Player{};
    Player.forcedPattern = 7;
    Player.SetOverlayChip("Chip/run.png", 1);
    GamePictures = PictureList{};
    ScreenStateConstruct(ScreenState);
    VariableStoreInit(Variables);
    CurrentMapEvents.clear();
  }

  // The running game as the parts of a save in the current form.
  static GameSnapshot RunningGame() {
    GameSnapshot snapshot;
    GetSaveHooks().captureRunningGame(snapshot);
    return snapshot;
  }

  // A save of the format: every text holds "テ" in the save's encoding.
  static SaveBytes OlderSave(int16_t format, bool utf8, int32_t mapNumber = 0) {
    const std::string te = utf8 ? kTeUtf8 : kTeCp932;
    MapState map;
    map.MapNumber = mapNumber;
    map.ScrollX = 64;
    map.ScrollY = 32;
    map.Data.Info.Width = 3;
    map.Data.Info.Height = 2;
    map.Data.ResizeLayers(3, 2, 0);
    map.Data.Layers[1][2][1] = 23;
    for (int i = 0; i < TILESET_IMAGE_COUNT; ++i) map.TileSetFileNames[i] = "Saved" + std::to_string(i);
    for (int32_t i = 0; i < 20; ++i) map.TileFlags.push_back(i * 3);
    Game_Event& event = map.Events.emplace_back();
    event.cellX = 2;
    event.cellY = 3;
    event.SetGraphicName(te + "v.png");
    event.walkAnimation = event.stepAnimation = 0;
    event.stepSize = 2;

    ScreenStateRecord screen;
    ScreenStateConstruct(screen);
    screen.SavedTexts = {te};
    screen.TextGroup[0] = te + "p.png";
    screen.SystemValues.Values[23] = 7;  // the ruby size, saved from format 126

    VariableStore store;
    store.Sets = {{5, 6, 7}};
    store.Strings = {te};

    Game_Player player;
    player.cellX = 4;
    player.SetGraphicName(te + ".png");
    player.stepSize = 2;
    player.forcedPattern = 3;
    player.party[1].SetGraphicName(te + "1.png");
    player.stepHistory = {2, 4};

    PictureList pictures;
    Picture empty;  // an empty string picture: the smallest record
    empty.number = 1;
    empty.isString = true;
    Picture window;
    window.number = 2;
    window.isWindow = true;
    window.fileName = "<" + te + ">";
    window.targetX = 12;
    window.targetZoomX = 150;
    window.tintTarget = 0x102030;  // from format 105
    window.blinkPeriod = 9;        // from 115
    window.shapeKind = 2;          // from 118
    window.pivotXTarget = 5;       // from 129
    pictures.pictures = {empty, window};

    return OlderSaveFile(format, utf8, "Older game",
                         OlderSaveParts(map, screen, store, 77, player, pictures, ChangeableDatabase, format));
  }

  std::string previous_ = std::filesystem::current_path().string();
  ScratchFolder folder_;
};

TEST_F(OlderSaveTest, ASaveFileVariableWriteKeepsEverythingTheSaveGave) {
  const struct {
    const char* name;
    int16_t format;
    bool utf8;
  } cases[] = {
      {"map part without size or tiles", 104, true},
      {"characters without the animation switches", 111, true},
      {"pictures without the movie and filter groups", 124, true},
      {"characters without the overlay rows", 137, true},
      {"texts in the code page", 137, false},
  };
  const std::string te = kTeUtf8;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRunningGame();
    WriteFileBytes("Save/SaveData01.sav", OlderSave(c.format, c.utf8));
    ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData")) << LastRuntimeError.Text1 << "|" << LastRuntimeError.Text2;
    const GameSnapshot original = RunningGame();

    ResetRunningGame();
    SetSaveFileVariable(1, 2000001, 9, "Save/SaveData");
    // The saved map was set up on a scratch record only.
    EXPECT_EQ(CurrentMap.MapNumber, -1);
    EXPECT_TRUE(CurrentMapEvents.empty());
    const SaveBytes written = ReadFileBytes("Save/SaveData01.sav");
    ASSERT_GT(written.size(), 7u);
    EXPECT_EQ(written[4] | (written[5] << 8), SAVE_FORMAT_NUMBER);
    EXPECT_EQ(written[6], 'U');
    GlobalSaveSystem = SaveSystem{};
    ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
    const GameSnapshot rewritten = RunningGame();

    EXPECT_EQ(rewritten.mapState.bytes, original.mapState.bytes);
    EXPECT_EQ(rewritten.player.bytes, original.player.bytes);
    EXPECT_EQ(rewritten.screenState.bytes, original.screenState.bytes);
    EXPECT_EQ(rewritten.pictures.bytes, original.pictures.bytes);

    // What the older format held, and what the set-up and the running game
    // gave for the rest.
    EXPECT_EQ(GetVariableById(Variables, 2000001), 9);
    EXPECT_EQ(GetVariableById(Variables, 2000002), 7);
    EXPECT_EQ(GetStringVariableById(Variables, 3000000), te);
    EXPECT_EQ(CurrentMap.GetWidth(), 3);
    EXPECT_EQ(CurrentMap.GetHeight(), 2);
    EXPECT_EQ(CurrentMap.Data.Layers[1][2][1], c.format >= 105 ? 23 : 17);
    EXPECT_EQ(CurrentMap.TileSetFileNames[5], "Saved5");
    EXPECT_EQ(CurrentMap.TileSetFileNames[10], c.format >= 115 ? "Saved10" : "");
    EXPECT_EQ(CurrentMap.TileSetFileNames[20], "MapChip/Twenty.png");
    EXPECT_EQ(CurrentMap.TileSetFileNames[31], "MapChip/Last.png");
    ASSERT_EQ(CurrentMap.EventCount(), 1);
    const Game_Event& event = CurrentMap.Events[0];
    EXPECT_EQ(event.mapEvent.Name, "walker");
    EXPECT_EQ(event.cellY, 3);
    EXPECT_EQ(event.graphicName, te + "v.png");
    EXPECT_EQ(event.walkAnimation, c.format >= 112 ? 0 : 1);
    EXPECT_EQ(event.stepAnimation, c.format >= 112 ? 0 : 1);
    EXPECT_EQ(event.stepSize, c.format >= 120 ? 2 : 1);
    EXPECT_EQ(Player.cellX, 4);
    EXPECT_EQ(Player.graphicName, te + ".png");
    EXPECT_EQ(Player.party[1].graphicName, te + "1.png");
    EXPECT_EQ(Player.stepSize, c.format >= 120 ? 2 : 1);
    EXPECT_EQ(Player.forcedPattern, 7);  // the overlay rows came with format 138
    EXPECT_EQ(Player.overlayChips, std::vector<std::string>{"Chip/run.png"});
    EXPECT_EQ(ScreenState.SavedTexts, std::vector<std::string>{te});
    EXPECT_EQ(ScreenState.TextGroup[0], c.format >= 109 ? te + "p.png" : "");
    ScreenStateRecord fresh;
    ScreenStateConstruct(fresh);
    EXPECT_EQ(ScreenState.SystemValues.Values[23], c.format >= 126 ? 7 : fresh.SystemValues.Values[23]);
    ASSERT_EQ(GamePictures.pictures.size(), 2u);
    EXPECT_TRUE(GamePictures.pictures[0].isString);
    const Picture& window = GamePictures.pictures[1];
    EXPECT_EQ(window.fileName, "<" + te + ">");
    EXPECT_EQ(window.targetZoomX, 150);
    EXPECT_EQ(window.tintTarget, c.format >= 105 ? 0x102030 : Picture{}.tintTarget);
    EXPECT_EQ(window.blinkPeriod, c.format >= 115 ? 9 : Picture{}.blinkPeriod);
    EXPECT_EQ(window.shapeKind, c.format >= 118 ? 2 : -1);
    EXPECT_EQ(window.pivotXTarget, c.format >= 129 ? 5 : Picture{}.pivotXTarget);
    EXPECT_EQ(LastRuntimeError.Count, 0);
  }
}

// Without its map file the older part keeps the record's defaults for what
// the format lacks; nothing is reported and the game goes on.
TEST_F(OlderSaveTest, AMissingMapFileStillLetsTheSaveBeWrittenBack) {
  WriteFileBytes("Save/SaveData01.sav", OlderSave(104, true, 1));
  SetSaveFileVariable(1, 2000001, 9, "Save/SaveData");
  GlobalSaveSystem = SaveSystem{};
  EXPECT_EQ(GetSaveFileVariable(1, 2000001, "Save/SaveData"), 9);
  EXPECT_EQ(GetSaveFileVariable(1, 2000002, "Save/SaveData"), 7);
  EXPECT_EQ(SystemRuntime.Scene, 0);
  EXPECT_EQ(LastDataMessageBox.Count, 0);
  EXPECT_EQ(LastRuntimeError.Count, 0);
  EXPECT_FALSE(std::filesystem::exists("Save/SaveData01.sav.broken"));
}

}  // namespace

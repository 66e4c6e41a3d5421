/*
 * Builds, resets and destroys the game scene, and runs the outer loop that starts a game, plays it
 * and starts over. GameSceneSetUp must come before RunSceneLoop, since it fills the scene table
 * and points the global window pointers into the scene. StartNewGame then reloads the data and
 * replaces the global records, and the loop calls the table entry chosen by SystemRuntime.Scene.
 * That number is the shared signal: 0 starts a new game, 1 runs the frame loop and -1 ends.
 */
#include "engine/shell/GameScene.h"

#include "engine/base/LibraryCalls.h"

#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrInputWin.h"
#include "Source/Library/Main/VrSound.h"
#include "Source/Library/Main/VrGraphics_SoftImage.h"
#include "Source/Library/Main/Windows/VrSystemWin_Steps.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/data/CommonEvent.h"
#include "engine/data/DataServices.h"
#include "engine/data/Database.h"
#include "engine/data/GameDataLoader.h"
#include "engine/data/GameSettings.h"
#include "engine/data/GraphicList.h"
#include "engine/data/SaveSystem.h"
#include "engine/map/MapRenderer.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/presentation/MaskScreen.h"
#include "engine/presentation/Pictures.h"
#include "engine/presentation/TestPlayReloads.h"
#include "engine/base/EngineGlobals.h"
#include "engine/shell/GameFrameLoop.h"
#include "engine/base/GameIni.h"
#include "engine/base/InputPoll.h"
#include "engine/shell/MainRoutine.h"
#include "engine/base/Random.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/presentation/IconList.h"
#include "engine/presentation/ScreenState.h"
#include "engine/presentation/ScreenTransition.h"
#include "engine/presentation/SoundManager.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "platform/kernel/Kernel.h"

void RebuildCommonEventNameMap() {
  CommonEventNameMap.clear();
  // Events without a name are left out; when two share a name, the later one in the list wins.
  for (const CommonEvent& event : CommonEvents)
    if (!event.Name.empty()) CommonEventNameMap[event.Name] = event.Number;
}

namespace {

constexpr int kStartPositionType = 7;

void ReadStartPosition() {
  // Cleared first, so a database without an entry or with fewer than three fields leaves an empty
  // record and not the previous game's position.
  StartPosition = StartPositionRecord{};
  if (GetDatabaseEntryCount(SystemDatabase, kStartPositionType) < 1 ||
      GetDatabaseFieldCount(SystemDatabase, kStartPositionType) < 3)
    return;
  StartPosition.Map = GetDatabaseInt(SystemDatabase, kStartPositionType, 0, 0);
  // Coordinates are stored doubled: 10 in the database becomes 20 here.
  StartPosition.X = GetDatabaseInt(SystemDatabase, kStartPositionType, 0, 1) * 2;
  StartPosition.Y = GetDatabaseInt(SystemDatabase, kStartPositionType, 0, 2) * 2;
}

void ApplyPlayerOptions() {
  const uint8_t* bytes = CurrentGameSettings.SettingBytes;
  Player.tallCollision = bytes[9] == 1 ? 1 : 0;
  Player.stepSize = bytes[8] == 1 ? 2 : 1;
  // A setting of 3 gives pattern 1 and 5 gives pattern 2; with any other value both pattern fields
  // stay as they were.
  const int pattern = bytes[7] == 3 ? 1 : (bytes[7] == 5 ? 2 : -1);
  if (pattern >= 0) Player.standingPattern = Player.animBasePattern = static_cast<int16_t>(pattern);
}

void ReadBasicSettings() {
  // The copy beside the executable is tried only when loading from the data folder returns 0.
  if (LoadGameSettings(CurrentGameSettings, AbsoluteDataFolder + "BasicData/Game.dat", 0, StartupKeyText) == 0)
    LoadGameSettings(CurrentGameSettings, ExeFolder + "Game.dat", 1, StartupKeyText);
  // The basic settings of this runtime's format carry no language text, so
  // the language chosen from the system locale stays.
  if (!SettingsLanguageText.empty() && SettingsLanguageText != "Japanese") UiLanguage = 1;
  MapSamplingMode = CurrentGameSettings.SettingBytes[18];
  ViRer::SetAlwaysRunFlag(CurrentGameSettings.SettingBytes[19]);
  LibraryCalls.SetMouseCursorVisible(ScreenState.CursorVisible);
}

void ReloadCommonEvents() {
  CommonEventNameMap.clear();
  CommonEvents = MakeDefaultCommonEventList();
  if (!LoadCommonEvents(CommonEvents, AbsoluteDataFolder + "BasicData/CommonEvent.dat", StartupKeyText))
    ShutdownRoutine();
  RebuildCommonEventNameMap();
}

// The stop requests and fade updates come first, while the sound handles still exist; the
// manager's tables are reset after the handles are gone.
void ResetSound() {
  for (int kind = 0; kind < 3; ++kind) PlayGameSound(kind, -1, 0, 0, -1);
  for (int i = 0; i < 3; ++i) UpdateSoundFades();
  LibraryCalls.DeleteAllSoundHandles();
  SoundManagerReset();
  SoundManagerResizeTables();
  UpdateSoundFades();
}

// The last ten entries of system-database types 1, 2 and 3 serve sounds
// played by file name.
void ReserveSoundSlots() {
  for (int kind = 0; kind < 3; ++kind) {
    const int32_t entries = GetDatabaseEntryCount(SystemDatabase, kind + 1);
    // With 50 entries the first reserved slot is 40, leaving 40 to 49 for file names. A type
    // without entries gives -11. The system database must be loaded by now.
    SoundManager.FirstReservedSlot[kind] = (entries > 0 ? entries : -1) - 10;
    SoundManager.UsedReservedSlots[kind] = 0;
  }
}

void ResetReplay() {
  GameLoadedFlag = 0;
  // A normal game starts a fresh recording. During playback the recorder must be kept, and its
  // first value goes to RandomNext; an empty recording is passed over.
  if (!ReplayPlaying)
    ReplayRecorderInit(ReplayRecorder);
  else if (!ReplayRecorder.Values.empty())
    RandomNext(2, ReplayRecorder.Values[0]);
}

// Puts the global records back to their state at the start of a game. It needs the basic settings
// already read, because the player's graphic and options come from them.
void ReplaceGameRecords() {
  ChangeableDatabase = Database{DATABASE_CHANGEABLE};
  if (!LoadDatabaseFiles(ChangeableDatabase, AbsoluteDataFolder + "BasicData/CDataBase", StartupKeyText))
    ShutdownRoutine();
  VariableStoreInit(Variables);
  ScreenStateConstruct(ScreenState);
  Player = Game_Player{};
  Player.graphicName = CurrentGameSettings.Text(7);
  CurrentMap.Clear();  // its interpreters end before the record is replaced
  CurrentMap = MapState{};
  ClearPictureList(GamePictures, true);
  ResetInputGlobals();
  for (int value = 1; value <= 4; ++value) ApplySystemVariableWrite(value, -1);
  // Comes after Player has been replaced, which would otherwise wipe the options out.
  ApplyPlayerOptions();
}

void ApplyFrameSkipMode() {
  LibraryCalls.SetDrawTarget(-2);
  // The mode is held to 0 to 2, so -1 becomes 0 and 5 becomes 2. DrawRate lives in ScreenState, so
  // this must follow ReplaceGameRecords, which constructs that record anew.
  CurrentFrameSkipMode = FrameSkip < 0 ? 0 : (FrameSkip > 2 ? 2 : FrameSkip);
  ScreenState.DrawRate = DrawRateOfFrameSkipMode(CurrentFrameSkipMode);
}

}  // namespace

// 16 gives 2, 32 gives 4 and 40 gives 5; 48 gives 4 where the common rule would give 6.
int32_t RowUnitOfChipSize(int chipSize) { return chipSize == 48 ? chipSize / 12 : chipSize / 8; }

void GameSceneConstruct(GameScene& scene) {
  scene.PlayerSprite = CharacterSprite{};
  scene.PartySprites.clear();
  scene.Renderer = MapRenderer{};
  scene.Panorama = scene.Fog = ScrollLayerState{};
  scene.EventSprites.clear();
  scene.DrawOrder = SpriteDrawOrder{};
  // Taken from the settings as they stand at this call; GameSceneReset does not work it out again.
  scene.DrawOrder.RowUnit = RowUnitOfChipSize(CurrentGameSettings.SettingBytes[0]);
  GameSceneReset(scene);
}

// Rebuilds the sprites and the map renderer from CurrentMap, so it has to run again once the map's
// events are replaced. The frame loop's entry and the reset branch both call it.
void GameSceneReset(GameScene& scene) {
  scene.PlayerSprite = CharacterSprite(SPRITE_CODE_PLAYER);
  scene.PartySprites.clear();
  // Party codes count downwards from the first one, while event sprites take the event's index as
  // their code.
  for (int32_t slot = 0; slot < PARTY_SPRITE_COUNT; ++slot)
    scene.PartySprites.emplace_back(SPRITE_CODE_FIRST_PARTY - slot);
  scene.EventSprites.clear();
  for (int32_t i = 0; i < CurrentMap.EventCount(); ++i) scene.EventSprites.emplace_back(i);
  MapRendererInit(scene.Renderer, CurrentMap);
  // This global points into the scene, so the scene must not move or end while it is set;
  // GameSceneDestroy clears it.
  SceneMapRenderer = &scene.Renderer;
  scene.Panorama = scene.Fog = ScrollLayerState{};
}

// StartNewGame deletes every graph handle, so the window images, cursor and mask layer have to be
// made again. The mask layer starts inactive.
void ReloadSceneWindowResources(GameScene&) {
  LoadMessageWaitCursor();
  LoadWindowImages();
  LibraryCalls.CreateMaskLayer();
  LibraryCalls.SetMaskLayerActive(0);
}

// The text renderer and the message window are destroyed before their records are overwritten with
// empty ones, as the records are what leads to their resources. The global window pointers are
// cleared last, so none is left pointing into a finished scene.
void GameSceneDestroy(GameScene& scene) {
  if (SceneMapRenderer == &scene.Renderer) SceneMapRenderer = nullptr;
  SceneChoiceWindow = &scene.ChoiceWindow;
  FreeWindowImages();
  TextRendererDestroy(scene.ChoiceWindow.Renderer);
  scene.ChoiceWindow = ChoiceWindowRecord{};
  MessageWindowDestroy(scene.MessageWindow);
  scene.MessageWindow = MessageWindowRecord{};
  scene.SecondRenderer = TextRenderer{};
  scene.GraphHandle = -1;
  scene.DrawOrder = SpriteDrawOrder{};
  scene.EventSprites.clear();
  scene.PartySprites.clear();
  SceneMessageWindow = nullptr;
  SceneChoiceWindow = nullptr;
}

void RunGameScene(GameScene& scene) { GameFrameLoop(scene); }

void GameSceneSetUp(GameScene& scene) {
  GameSceneConstruct(scene);
  scene.MessageWindow = MessageWindowRecord{};
  scene.SecondRenderer = TextRenderer{};
  SceneMessageWindow = &scene.MessageWindow;
  SceneChoiceWindow = &scene.ChoiceWindow;
  LoadMessageWaitCursor();
  // Emptied before LoadWindowImages, in the order the loading expects to find the record.
  scene.ChoiceWindow = ChoiceWindowRecord{};
  LoadWindowImages();
  scene.Pacing = FramePacing{};
  scene.Pacing.DrawAccumulator = ScreenState.DrawRate;
  // Scene 0 has nothing to run; RunSceneLoop sees the 0 after the call and starts a new game.
  scene.SceneTable[0] = [](GameScene&) {};
  scene.SceneTable[1] = RunGameScene;
  ViRer::RegisterGraphRestoreHandler(&GraphicsRestoreHandler);
  if (TestPlay) LogStartupLine(u"タイトル処理開始\n");
}

// Runs at the start and again each time the scene number returns to 0. Graphics are deleted before
// buffers and window resources are made, settings are read before the records that use them, and
// databases come before the sound slots counted from them.
void StartNewGame(GameScene& scene) {
  static bool firstPass = true;
  DeleteGraphicList(LoadedGraphicList);
  ViRer::DeleteAllGraphHandles(0);
  ViRer::DeleteAllSoftImages();
  ResetMaskScreen();
  CreateScreenBuffers();
  ClearPictureList(GamePictures, true);
  ReloadSceneWindowResources(scene);
  ReadBasicSettings();
  ReloadCommonEvents();
  DrawLoadingGauge(2);
  ResetSound();
  ResetReplay();
  // A database that cannot be read has been reported by the loader, which
  // says that the game shuts down.
  if ((!firstPass || TestPlay) && !LoadAllDatabases(0, AbsoluteDataFolder, StartupKeyText)) ShutdownRoutine();
  // Outside test play the first pass skips the database load above, so the databases must already
  // be in memory then; later passes load them again.
  firstPass = false;
  SetupLanguageFonts();
  LoadIconList();
  CreateScreenBuffers();
  SystemRuntimeConstruct(SystemRuntime);
  ReserveSoundSlots();
  ReplaceGameRecords();
  ApplyFrameSkipMode();
  GlobalSaveSystem = SaveSystem{};
  // These values must follow SystemRuntimeConstruct and ReplaceGameRecords, which replace the
  // records they live in. Map -1 makes the first GameFrameUpdate transfer the player, with
  // StartPosition filled in just below.
  SystemRuntime.Scene = 1;
  CurrentMap.MapNumber = -1;
  CurrentMap.PendingTransfer = 0;
  ReadStartPosition();
  CreateScreenBuffers();
  LoadTileSets(TileSets, AbsoluteDataFolder + "BasicData/TileSetData.dat", StartupKeyText);
  if (TestPlay) RebuildDatabaseNameIndex();
  TestPlayOverlayMode = TestPlay ? 1 : -10;
  DrawLoadingGauge(3);
  PrescanCommonEvents(Variables);
  DrawLoadingGauge(4);
  DrawLoadingGauge(-1);  // the game runs under its own title, not the gauge
  EventInterpreterSetup(MainInterpreter, 1);
  // Linked again because ReplaceGameRecords has put a new changeable database in place.
  LinkGlobalDatabases();
}

void RunSceneLoop(GameScene& scene) {
  for (;;) {
    StartNewGame(scene);
    for (;;) {
      if (ViRer::PumpWindowMessages() != 0) {
        GameSceneDestroy(scene);
        return;
      }
      const int32_t current = SystemRuntime.Scene;
      // The table is called for 0 and 1 alone, which keeps -1 from being used as an index.
      if (current == 0 || current == 1) scene.SceneTable[current](scene);
      // Leaves the inner loop only, so the outer one runs StartNewGame again with the same scene
      // object.
      if (SystemRuntime.Scene == 0) break;
      if (SystemRuntime.Scene == -1) {
        GameSceneDestroy(scene);
        return;
      }
    }
  }
}

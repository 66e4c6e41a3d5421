// One frame of the game: the transfer to the start position, the reset
// branch, the updates in the order of the game's editor version, and the
// drawing of the frame when it is to be drawn.
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "engine/base/LibraryCalls.h"
#include "engine/data/CommonEvent.h"
#include "engine/data/DataServices.h"
#include "engine/data/Database.h"
#include "engine/data/GameDataLoader.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/shell/MapTransfer.h"
#include "engine/presentation/ScreenEffects.h"
#include "engine/base/EngineGlobals.h"
#include "engine/shell/FrameSteps.h"
#include "engine/shell/DebugWindow.h"
#include "engine/shell/FrameUpdate.h"
#include "engine/shell/GameFrameLoop.h"
#include "engine/shell/TestPlayOverlay.h"
#include "engine/base/InputPoll.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/presentation/SoundManager.h"

// Unlike the function of the same name in GameScene.cpp, this one keeps the existing list as the
// load's starting point and does not shut down when the load fails. The parallel events are built
// last, from the list as it then stands.
void ReloadCommonEvents() {
  if (CommonEvents.empty()) CommonEvents = MakeDefaultCommonEventList();
  LoadCommonEvents(CommonEvents, AbsoluteDataFolder + "BasicData/CommonEvent.dat", StartupKeyText);
  // A file without events still leaves event number 0.
  if (CommonEvents.empty()) CommonEvents = MakeDefaultCommonEventList();
  PrescanCommonEvents(Variables);
  CurrentMap.BuildParallelCommonEvents();
}

// Microseconds from the frame's start to the end of its updates, so the flip and the input poll
// are included. DrawFrame adds the drawing time to it for NoteFrameTime.
int64_t FrameUpdateTimeUs = 0;
int64_t FrameDrawTimeUs = 0;

namespace {

constexpr int32_t kFrameCounterModulus = 10000000;
constexpr int kNewOrderEditorVersion = 231;
constexpr int kCountdownFloor = -10;
constexpr int32_t kSoundByFileName = -3;
constexpr int32_t kTitleSoundCleared = -100;
constexpr int kResetFade = 20;

int64_t NowUs() { return FramePacingClock.NowUs(); }

// The sound of a kind (0 music, 1 background sound) playing by file name
// when the reset came: loaded again into the kind's first reserved slot.
// The number to play, or -1 when no file name is stored.
int32_t ReloadSoundByFileName(int kind, int32_t number) {
  const int32_t slot = SoundManager.FirstReservedSlot[kind];
  // Numbers below the reserved slots are ordinary entries and come back unchanged. With the first
  // reserved slot at 40, 12 stays 12, while 43 or -3 reloads the stored file into slot 40 and
  // returns 40. The -3 needs its own test because it is also below the slot.
  if (number != kSoundByFileName && number < slot) return number;
  const std::string& name = kind == 0 ? ScreenState.BgmFileName : ScreenState.BgsFileName;
  if (name.empty()) return -1;
  const int32_t* values = kind == 0 ? ScreenState.BgmPlayValues : ScreenState.BgsPlayValues;
  WriteFileSlotEntry(kind, slot, name, values, true);
  RecordRestoredFileSound(kind, slot, name, FrameSteps.LoadSoundFile(kind, slot, name));
  return slot;
}

void ResumeTitleSounds() {
  // Both numbers are copied first, because the fields are overwritten before the sounds are
  // requested again.
  const int32_t music = ScreenState.BgmNumber;
  const int32_t sound = ScreenState.BgsNumber;
  ScreenState.BgmNumber = kTitleSoundCleared;
  ScreenState.BgsNumber = kTitleSoundCleared;
  FrameSteps.PlayGameSound(0, ReloadSoundByFileName(0, music), kResetFade, 0, -1);
  FrameSteps.PlayGameSound(1, ReloadSoundByFileName(1, sound), kResetFade, 0, -1);
}

// Rebuilds the scene in place after a reset request, without going back through StartNewGame.
// Loaded graphics are deleted before the window images and the wait cursor are loaded again.
void RunResetBranch(GameScene& scene) {
  TextInputOpen = 0;
  TextInputResult = -1;
  ClearChoiceWindow();
  DeleteGraphicList(LoadedGraphicList);
  GameSceneReset(scene);
  LoadWindowImages();
  ClearMessageWindow();
  LoadMessageWaitCursor();
  // Left set, this flag would run the branch again next frame and also make InterpretersEndedFrame
  // cut the current one short.
  SystemRuntime.ResetPending = 0;
  GameLoadedFlag = 0;
  ResumeTitleSounds();
  LinkGlobalDatabases();
  ReloadCommonEvents();
  if (CurrentMap.ReloadMapData) CurrentMap.LoadMapData(CurrentMap.MapNumber);
  EventInterpreterSetup(MainInterpreter, 1);
  // ScrollSetup is raised for this single UpdateScroll call, so the ordinary calls in later frames
  // see it at 0.
  CurrentMap.ScrollSetup = 1;
  FrameSteps.UpdateScroll();
  CurrentMap.ScrollSetup = 0;
  if (SystemRuntime.ScreenClearRequest) {
    ViRer::ClearWholeDrawTarget();
    ViRer::FlipDrawScreen();
    SystemRuntime.ScreenClearRequest = 0;
  }
}

// The fade count follows the transition count one divisor below it, so the
// cross-fade reaches its end one step before the transition does.
void UpdateCountdowns() {
  // With a divisor of 2, a transition count of 11 becomes 9 and the fade count 7. Both stop at -10
  // and so cannot run down without end.
  const int32_t transition = SystemRuntime.TransitionCount - FrameDivisor;
  SystemRuntime.TransitionCount = transition > kCountdownFloor ? transition : kCountdownFloor;
  const int32_t fade = SystemRuntime.TransitionCount - FrameDivisor;
  SystemRuntime.FadeCount = fade > kCountdownFloor ? fade : kCountdownFloor;
}

// The part shared by both update orders. It runs after the interpreters and any map transfer, so
// windows and pictures show what this frame's commands asked for.
void UpdateWindowsAndScreen() {
  FrameSteps.UpdateChoiceWindow();
  FrameSteps.UpdateMessageWindow();
  FrameSteps.UpdatePictures();
  FrameSteps.UpdateSoundFades();
  UpdateCountdowns();
  if (InputState.WasActive[0]) FrameSteps.ClipMouseToWindow(SystemRuntime, -1);
  FrameSteps.UpdateScreenTone(ScreenState);
}

// Tells whether the interpreters loaded a game, asked for a reset or ended the program. The caller
// then leaves out the remaining updates and the drawing; a pending reset is handled at the start
// of the next frame.
bool InterpretersEndedFrame() { return GameLoadedFlag || SystemRuntime.ResetPending || SystemRuntime.Scene == -1; }

// false when the frame ends after the interpreters.
bool UpdateNewOrder(GameScene& scene) {
  FrameSteps.UpdateScroll();
  // Here the player's movement is split around the interpreters by its two flags, 0, 1 before and
  // 1, 0 after; UpdateOldOrder makes one call with 1, 1 after them.
  FrameSteps.UpdatePlayerMovement(Player, 0, 1);
  FrameSteps.UpdatePanoramaScroll(scene.Panorama);
  FrameSteps.UpdateFogScroll(scene.Fog);
  FrameSteps.PollNetRequest();
  RunFrameInterpreters(scene);
  if (InterpretersEndedFrame()) return false;
  FrameSteps.UpdatePlayerMovement(Player, 1, 0);
  // The transfer comes after the movement and before the windows and the drawing, so this frame is
  // already drawn on the new map.
  if (CurrentMap.PendingTransfer) PerformMapTransfer(scene);
  UpdateWindowsAndScreen();
  return true;
}

// Settings with an editor version below 231 come here. Panorama, fog and the net request follow
// the interpreters and the transfer instead of preceding them, so moving these calls changes what
// event commands see in such games.
bool UpdateOldOrder(GameScene& scene) {
  FrameSteps.UpdateScroll();
  RunFrameInterpreters(scene);
  if (InterpretersEndedFrame()) return false;
  FrameSteps.UpdatePlayerMovement(Player, 1, 1);
  if (CurrentMap.PendingTransfer) PerformMapTransfer(scene);
  UpdateWindowsAndScreen();
  FrameSteps.UpdatePanoramaScroll(scene.Panorama);
  FrameSteps.UpdateFogScroll(scene.Fog);
  FrameSteps.PollNetRequest();
  return true;
}

void DrawMapOrSavedScreen(GameScene& scene) {
  if (ScreenState.MapVisible) {
    FrameSteps.DrawMapLayers(scene);
    return;
  }
  LibraryCalls.SetDrawBlending(0, 255);
  LibraryCalls.DrawGraphAt(0, 0, SystemRuntime.SavedScreenGraph, 0);
}

void DrawKeyInputFields() {
  FrameSteps.DrawKeyInputField(MainInterpreter);
  for (int32_t i = 0; i < CurrentMap.EventCount(); ++i)
    if (EventInterpreter* interp = CurrentMap.EventInterpreterOf(i)) FrameSteps.DrawKeyInputField(*interp);
  // Running may be empty, and front() on an empty container is undefined, hence the test.
  for (ParallelCommonEventSlot& slot : CurrentMap.ParallelCommonEvents)
    if (!slot.Running.empty()) FrameSteps.DrawKeyInputField(*slot.Running.front());
}

// The order of the calls is the stacking order: map, lower pictures, message and choice windows,
// upper pictures, flash, transition, key input fields. Brightness goes back to 255 after the map's
// tone and again after the lower pictures, so the windows are not tinted.
void DrawScene(GameScene& scene) {
  FrameSteps.ApplyScreenTone(ScreenState, false, false, nullptr);
  DrawMapOrSavedScreen(scene);
  FrameSteps.ApplyScreenTone(ScreenState, true, false, nullptr);
  LibraryCalls.SetDrawBrightnessRGB(255, 255, 255);
  LibraryCalls.SetDrawSamplingMode(CurrentGameSettings.SettingBytes[18]);
  LibraryCalls.SetDrawBlending(0, 255);
  FrameSteps.ApplyScreenEffectFilters(ScreenState, 1);
  // The capture is taken before any picture or window is drawn, so it holds the map alone.
  // Pictures that use it are reloaded only when a capture was made.
  if (FrameSteps.CaptureScreenGraph(ScreenState, 1) == 1) FrameSteps.ReloadPictureFile("<MAP_SCREENSHOT>");
  FrameSteps.DrawPictureLayer(0);
  LibraryCalls.SetDrawBrightnessRGB(255, 255, 255);
  FrameSteps.DrawMessageWindow();
  FrameSteps.DrawChoiceWindow();
  FrameSteps.DrawPictureLayer(1);
  LibraryCalls.SetDrawSamplingMode(0);
  DrawScreenFlash(ScreenState);
  FrameSteps.DrawScreenTransition(SystemRuntime);
  DrawKeyInputFields();
}

void DrawFrame(GameScene& scene) {
  const int64_t drawStart = NowUs();
  FrameSteps.ApplyScreenEffectFilters(ScreenState, 0);
  ViRer::ClearDrawTarget(nullptr);
  // Counting towards the next drawn frame starts again here; FramePacingStartFrame adds the draw
  // rate each pass.
  scene.Pacing.DrawAccumulator = 0.0f;
  LibraryCalls.SetDrawSamplingMode(0);
  if (SystemRuntime.TransitionOnly)
    FrameSteps.DrawScreenTransition(SystemRuntime);
  else
    DrawScene(scene);
  FrameSteps.DrawDebugOverlay(ScreenState.DrawRate);
  FrameSteps.ApplyScreenEffectFilters(ScreenState, 2);
  if (DebugTextChanged) UpdateDebugWindow();
  FrameDrawTimeUs = NowUs() - drawStart;
  NoteFrameTime(FrameUpdateTimeUs + FrameDrawTimeUs);
  // Cleared in a drawn frame only, so a refresh request survives skipped frames.
  SystemRuntime.SpriteRefresh = 0;
}

void RefreshEventSprites(GameScene& scene) {
  for (CharacterSprite& sprite : scene.EventSprites) DrawOverlayCharChips(sprite);
}

}  // namespace

// Runs one frame and returns early when the scene has ended or the interpreters cut the frame
// short. The updates run even when the picture is skipped, so game speed does not depend on
// drawing.
void GameFrameUpdate(GameScene& scene) {
  // StartNewGame leaves the map number at -1, which brings the first frame here. The transfer can
  // itself end the scene, hence the check after it.
  if (CurrentMap.MapNumber == -1) PerformMapTransfer(scene);
  if (SystemRuntime.Scene == -1) return;
  if (SystemRuntime.ResetPending) RunResetBranch(scene);
  // The counter runs from 0 to 9999999 and then starts again at 0.
  ScreenState.FrameCounter = (ScreenState.FrameCounter + 1) % kFrameCounterModulus;
  if (CurrentMap.MapChanged) {
    CurrentMap.MapChanged = 0;
    MapRendererRefreshTileset(scene.Renderer);
    if (ScreenState.ScrollMode == 1) CheckTilesetImages(scene.Renderer);
  }
  const bool newOrder = CurrentGameSettings.EditorVersion >= kNewOrderEditorVersion;
  if (!(newOrder ? UpdateNewOrder(scene) : UpdateOldOrder(scene))) return;
  FrameUpdateTimeUs = NowUs() - static_cast<int64_t>(scene.Pacing.FrameStartUs);
  // Integer division drops the remainder: a scroll of 131 gives a view position of 32.
  scene.ViewX = CurrentMap.ScrollX / 4;
  scene.ViewY = CurrentMap.ScrollY / 4;
  if (SystemRuntime.SpriteRefresh) RefreshEventSprites(scene);
  // GameFrameLoopPass reads Drawn in the next pass to decide whether there is a picture to flip.
  scene.Pacing.Drawn = 0;
  if (scene.Pacing.DrawDecision == 1 && !SystemRuntime.DrawSuppress) {
    scene.Pacing.Drawn = 1;
    DrawFrame(scene);
  }
}

// One frame of the game: the transfer to the start position, the reset
// branch, the updates in the order of the game's editor version, and the
// drawing of the frame when it is to be drawn.
#include "VrGraphics_ShellServices.h"
#include "VrSystemWin.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/shell/EngineGlobals.h"
#include "engine/shell/FrameUpdate.h"
#include "engine/shell/GameFrameLoop.h"
#include "engine/shell/InputPoll.h"

namespace {

constexpr int32_t kFrameCounterModulus = 10000000;
constexpr int kNewOrderEditorVersion = 231;
constexpr int kCountdownFloor = -10;
constexpr int kBackScreen = -2;

void PerformMapTransfer(GameScene& scene) {
  CurrentMap.Setup(StartPosition.Map);
  Player.X = StartPosition.X;
  Player.Y = StartPosition.Y;
  CurrentMap.PendingTransfer = 0;
  GameSceneReset(scene);
}

void RunResetBranch(GameScene& scene) {
  TextInputOpen = 0;
  TextInputResult = -1;
  ClearChoiceWindow();
  GameSceneReset(scene);
  LoadWindowImages();
  ClearMessageWindow();
  LoadMessageWaitCursor();
  SystemRuntime.ResetPending = 0;
  GameLoadedFlag = 0;
  PrescanCommonEvents(Variables);
  BuildParallelCommonEvents();
  EventInterpreterSetup(MainInterpreter, 1);
}

void UpdateCountdowns() {
  const int32_t transition = SystemRuntime.TransitionCount - FrameDivisor;
  SystemRuntime.TransitionCount = transition > kCountdownFloor ? transition : kCountdownFloor;
  const int32_t fade = SystemRuntime.FadeCount - FrameDivisor;
  SystemRuntime.FadeCount = fade > kCountdownFloor ? fade : kCountdownFloor;
}

void UpdateWindowsAndScreen() {
  UpdateChoiceWindow();
  UpdateMessageWindow();
  UpdatePictures();
  UpdateSoundFades();
  UpdateCountdowns();
  ClipMouseToWindow(SystemRuntime, -1);
  UpdateScreenTone(ScreenState);
}

bool InterpretersEndedFrame() {
  return GameLoadedFlag || SystemRuntime.ResetPending || SystemRuntime.Scene == -1;
}

// false when the frame ends after the interpreters.
bool UpdateNewOrder(GameScene& scene) {
  CurrentMap.UpdateScroll();
  UpdatePlayerMovement(Player, 0, 1);
  UpdatePanoramaScroll(scene.Panorama);
  UpdateFogScroll(scene.Fog);
  RunFrameInterpreters(scene);
  if (InterpretersEndedFrame()) return false;
  UpdatePlayerMovement(Player, 1, 0);
  if (CurrentMap.PendingTransfer) PerformMapTransfer(scene);
  UpdateWindowsAndScreen();
  return true;
}

bool UpdateOldOrder(GameScene& scene) {
  CurrentMap.UpdateScroll();
  RunFrameInterpreters(scene);
  if (InterpretersEndedFrame()) return false;
  UpdatePlayerMovement(Player, 1, 1);
  if (CurrentMap.PendingTransfer) PerformMapTransfer(scene);
  UpdateWindowsAndScreen();
  UpdatePanoramaScroll(scene.Panorama);
  UpdateFogScroll(scene.Fog);
  return true;
}

void DrawFrame(GameScene& scene) {
  ViRer::SetDrawTarget(SystemRuntime.OffscreenGraph >= 0 ? SystemRuntime.OffscreenGraph : kBackScreen);
  ViRer::ClearDrawTarget(0);
  scene.Pacing.DrawAccumulator = 0.0f;
  ViRer::SetDrawSamplingMode(0);
  if (SystemRuntime.TransitionOnly) {
    DrawScreenTransition(SystemRuntime);
    return;
  }
  if (ScreenState.MapVisible) DrawTileLayers(scene.Renderer, 0, 2);
  ApplyScreenTone(ScreenState, 1, 0, 0);
  ViRer::SetDrawBrightnessRGB(255, 255, 255);
  ViRer::SetDrawSamplingMode(CurrentGameSettings.SettingBytes[18]);
  ViRer::SetDrawBlending(0, 255);
  ApplyScreenEffectFilters(ScreenState, 1);
  DrawPictureLayer(0);
  DrawMessageWindow();
  DrawChoiceWindow();
  DrawPictureLayer(1);
  ViRer::SetDrawSamplingMode(0);
  DrawScreenTransition(SystemRuntime);
  ApplyScreenEffectFilters(ScreenState, 2);
  SystemRuntime.SpriteRefresh = 0;
}

}  // namespace

void GameFrameUpdate(GameScene& scene) {
  if (CurrentMap.MapNumber == -1) PerformMapTransfer(scene);
  if (SystemRuntime.Scene == -1) return;
  if (SystemRuntime.ResetPending) RunResetBranch(scene);
  ScreenState.FrameCounter = (ScreenState.FrameCounter + 1) % kFrameCounterModulus;
  if (CurrentMap.MapChanged) {
    CurrentMap.MapChanged = 0;
    MapRendererRefreshTileset(scene.Renderer);
  }
  const bool newOrder = CurrentGameSettings.EditorVersion >= kNewOrderEditorVersion;
  if (!(newOrder ? UpdateNewOrder(scene) : UpdateOldOrder(scene))) return;
  scene.ViewX = CurrentMap.ScrollX / 4;
  scene.ViewY = CurrentMap.ScrollY / 4;
  scene.Pacing.Drawn = 0;
  if (scene.Pacing.DrawDecision == 1 && !SystemRuntime.DrawSuppress) {
    scene.Pacing.Drawn = 1;
    DrawFrame(scene);
  }
}

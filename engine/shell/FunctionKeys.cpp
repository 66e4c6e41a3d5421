// The keys that belong to the runtime.  Built so far: F5 (frame-skip mode)
// and F12 (reset to a new game); the window, test-play and screenshot keys
// come with the graphics and test-play tools.
#include "VrGraphics_ShellServices.h"
#include "engine/data/GameSettings.h"
#include "engine/shell/EngineGlobals.h"
#include "engine/shell/GameFrameLoop.h"
#include "engine/shell/GameIni.h"
#include "engine/shell/InputPoll.h"

namespace {


void CycleFrameSkipMode() {
  CurrentFrameSkipMode = (CurrentFrameSkipMode + 1) % 3;
  FrameSkip = CurrentFrameSkipMode;
  ScreenState.DrawRate = DrawRateOfFrameSkipMode(CurrentFrameSkipMode);
}

void ResetToNewGame() {
  ViRer::FlipDrawScreen();
  ClearFontCache();
  ClearPictureList(1);
  LoadIconList();
  SystemRuntime.Scene = 0;
  SystemRuntime.ResetPending = 1;
}

}  // namespace

void HandleSystemKeys() {
  const uint8_t* bytes = CurrentGameSettings.SettingBytes;
  if (InputState.FunctionKeyPressed[5] && bytes[23] != 0) CycleFrameSkipMode();
  if (InputState.FunctionKeyPressed[12] && F12_Reset != 0 && bytes[26] != 0) ResetToNewGame();
}

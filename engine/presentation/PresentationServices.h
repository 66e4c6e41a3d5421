// What the shell uses of pictures, the message and choice windows, the screen
// state and the sound control.  The bodies here are the least forms: the
// records hold their fields and the per-frame operations do nothing yet.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/data/EventCommand.h"
#include "engine/presentation/SoundManager.h"

// The saved screen state (one global, saved with the game).
struct ScreenStateRecord {
  float DrawRate = 1.0f;  // 1.0, 0.5 or 0.25 by frame-skip mode
  int32_t KeyConfigKeyboard[3] = {144, 145, 146};  // decide, cancel, sub: Z, X, C
  int32_t KeyConfigPad[3] = {16, 32, 64};          // pad buttons 1, 2, 3
  int32_t BgmNumber = -1;
  int32_t BgsNumber = -1;
  std::string BgmFileName, BgsFileName;
  int32_t BgmPlayValues[3] = {0, 0, 0};  // the stored play values of the music
  int32_t BgsPlayValues[3] = {0, 0, 0};
  int16_t Tone[3] = {0, 0, 0};
  int16_t FlashColor[3] = {0, 0, 0};
  int16_t FlashCounter = 0;
  int16_t FlashDuration = 0;
  uint8_t CursorVisible = 1;
  uint8_t AnalogInputOption = 0;
  uint8_t PovInputOption = 1;
  uint8_t MapVisible = 1;
  int32_t ScrollMode = 0;
  int32_t FrameCounter = 0;   // frames modulo 10000000
  int32_t WholeSeconds = 0;   // seconds elapsed, kept by the frame counters
  int32_t DefaultFontSize = 12;  // system value 8
};

// The runtime state that is not saved (one global).
struct SystemRuntimeState {
  int32_t Scene = 0;          // 1 runs the game, 0 asks for a new game, -1 ends
  uint8_t ResetPending = 0;
  int32_t WaitCarry = 0;      // milliseconds that correct the next waits
  int32_t TransitionCount = 0;
  int32_t FadeCount = 0;
  uint8_t TransitionOnly = 0;
  uint8_t DrawSuppress = 0;
  uint8_t SpriteRefresh = 0;
  uint8_t ScreenClearRequest = 0;
  int32_t OffscreenGraph = -1;
  int32_t SavedScreenGraph = -1;
  uint8_t MouseClipOption = 0;
  uint8_t MouseClipped = 0;
  uint8_t ChoicesWithMessage = 0;  // the choices show together with a message
  EventCommand ChoiceCommand;      // the choice window's own copy of its command
  int32_t SoundEntryVolume[2] = {100, 100};  // field 1 of the playing music and background sound
  int32_t MidiListId = 0;                     // the list id of the playing MIDI music
  uint8_t MidiPaused = 0;
  int32_t LastFileSoundVolume = 100;          // the volume of the last request by file name
};

extern ScreenStateRecord ScreenState;
extern SystemRuntimeState SystemRuntime;

// The message or choice window's drawable.
struct TextRenderer {
  int32_t Shown = 0;
};

void ScreenStateConstruct(ScreenStateRecord& state);
void ScreenStateReset(ScreenStateRecord& state);
void SystemRuntimeConstruct(SystemRuntimeState& state);
void CreateScreenBuffers();
void ClearPictureList(int flag);
void UpdatePictures();
void DrawPictureLayer(int band);
// A text of an old save (format below 125) with its encoded codes in the
// current form.
std::string UpgradeEncodedTextCodes(const std::string& text);
void LoadPictureFile(const std::string& fileName);

void ClearMessageWindow();
void ClearChoiceWindow();
void UpdateMessageWindow();
void UpdateChoiceWindow();
void DrawMessageWindow();
void DrawChoiceWindow();
void LoadWindowImages();
void LoadMessageWaitCursor();
void LoadIconList();
void SetupLanguageFonts();
void ClearFontCache();

void UpdateScreenTone(ScreenStateRecord& state);
void ApplyScreenTone(ScreenStateRecord& state, int a, int b, int c);
void ApplyScreenEffectFilters(ScreenStateRecord& state, int mode);
int CaptureScreenGraph(ScreenStateRecord& state, int mode);
void DrawScreenTransition(SystemRuntimeState& runtime);
// Starts the screen transition from the captured transition graph (the
// transfer and the transition commands share it).
void StartScreenTransition();
void ClipMouseToWindow(SystemRuntimeState& runtime, int mode);
void ResetMaskScreen();


namespace ViRer {
int DrawGraphAt(int x, int y, int handle, int trans);
}

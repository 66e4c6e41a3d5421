// What the shell uses of pictures, the message and choice windows, the screen
// state and the sound control.  The bodies here are the least forms: the
// records hold their fields and the per-frame operations do nothing yet.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/data/EventCommand.h"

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
  // Autonomous movement of events and of the player's custom route goes on
  // while the main interpreter runs.
  uint8_t KeepMoving = 0;
  int32_t ScrollLock = 0;   // 1: the map scroll does not follow the player
  uint8_t PartyFollow = 1;  // the party members follow the player
  // The shadow numbers of party members 1 to 5: -1 the player's, below -1 none.
  int32_t MemberShadows[5] = {-1, -1, -1, -1, -1};
  std::vector<std::string> SavedParty;  // the six graphic names the party command keeps
  uint8_t MapMask = 0;  // map tiles are drawn through the mask screen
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
};

// The engine's sound front end: the reserved slots of background music,
// background sound and sound effects that sounds played by file name use.
struct SoundManagerRecord {
  int32_t FirstReservedSlot[3] = {-11, -11, -11};
  int32_t UsedReservedSlots[3] = {0, 0, 0};
  // Per kind (music, background sound): the sound handle of a slot.
  std::map<int32_t, int32_t> SlotHandles[2];
  // The handles of sounds loaded by path (data folder and file name).
  std::map<std::string, int32_t> HandleByPath;
};

extern ScreenStateRecord ScreenState;
extern SystemRuntimeState SystemRuntime;
extern SoundManagerRecord SoundManager;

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

void PlayGameSound(int kind, int number, int fade, int start, int extra);
// A sound handle, or -1.
int32_t LoadSoundFile(int kind, int32_t slot, const std::string& fileName);
void UpdateSoundFades();
// Registers the request text's files (or "INITIALIZE") as sound entries of
// a kind: the number to play, -1, or -10 when the request did everything.
int32_t PlaySoundByFileName(int kind, int32_t fade, int32_t extra, int32_t volume, int32_t speed, int32_t start,
                            const std::string& text);
// The playing music (kind 0) or background sound (1) changes to a volume
// or plays at a speed, in per cent.
void ChangeSoundVolume(int kind, int32_t percent);
void SetSoundSpeed(int kind, int32_t percent);
void StopSoundEffects(int number);
void ReleaseIdleSounds(int flag);
void SoundManagerReset();
void SoundManagerResizeTables();
void MidiPlayerClearList();

namespace ViRer {
int DrawGraphAt(int x, int y, int handle, int trans);
}

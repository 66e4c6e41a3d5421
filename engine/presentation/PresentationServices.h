// What the shell uses of pictures, the message and choice windows, the screen
// state and the sound control.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/data/EventCommand.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/presentation/SoundManager.h"
#include "engine/presentation/TextRenderer.h"

struct EventInterpreter;

// Images drawn for chosen map chips instead of the tileset: five parallel
// lists indexed by chip number (a tile index + 1).  Not saved.
struct ChipImageList {
  std::vector<std::string> Files;  // empty: none
  std::vector<int32_t> OffsetX, OffsetY;
  std::vector<int32_t> FrameCounts;  // at least 1
  std::vector<int32_t> FrameTimes;   // frames of the animation counter per frame, at least 1
};

// The saved screen state (one global, saved with the game).
struct ScreenStateRecord {
  float DrawRate = 1.0f;                           // 1.0, 0.5 or 0.25 by frame-skip mode
  int32_t KeyConfigKeyboard[3] = {144, 145, 146};  // decide, cancel, sub: Z, X, C
  int32_t KeyConfigPad[3] = {16, 32, 64};          // pad buttons 1, 2, 3
  int32_t BgmNumber = -1;
  int32_t BgsNumber = -1;
  std::string BgmFileName, BgsFileName;
  int32_t BgmPlayValues[3] = {0, 0, 0};  // the stored play values of the music
  int32_t BgsPlayValues[3] = {0, 0, 0};
  int16_t Tone[3] = {0, 0, 0};
  int16_t FlashColor[3] = {0, 0, 0};
  int16_t FlashCounter = -1;   // flash frames left
  int16_t FlashDuration = -1;  // flash frames total
  uint8_t CursorVisible = 1;
  uint8_t AnalogInputOption = 0;
  uint8_t PovInputOption = 1;
  uint8_t MapVisible = 1;
  int32_t ScrollMode = 0;  // 1 draws the map from the chip images (set only from saved data)
  ChipImageList ChipImageTable;
  int32_t FrameCounter = 0;  // frames modulo 10000000
  int32_t WholeSeconds = 0;  // seconds elapsed, kept by the frame counters

  // The system values 9000000 + k: their one home (GetSystemValue reads them).
  SystemValueTable SystemValues;
  uint8_t SavedBytes[2] = {0, 0};
  int32_t ReservedInt = 0;
  int16_t ToneTarget[3] = {0, 0, 0};
  int16_t ToneStart[3] = {0, 0, 0};
  int16_t ToneFramesLeft = -1;  // -1: no tone change runs
  int16_t ToneFramesTotal = -1;
  uint8_t KeepMoving = 0;                   // autonomous movement goes on while events run
  int32_t ScrollLock = 0;                   // 1 keeps the scroll from following the player
  int32_t TransitionSetting[2] = {-1, 20};  // the transition setting's rule image and length
  uint8_t TransitionSettingFlag = 0;
  std::vector<std::string> SavedTexts;
  std::vector<int32_t> MemberShadows = std::vector<int32_t>(5, -1);
  int32_t KeySettingsExtra[2] = {0, 0};  // the two key settings before 59 and 60
  std::string TextGroup[5];              // panorama file, fog file, three more
  // The panorama's and the fog's parallax (not saved): 0 stands still, n
  // follows 1/n of the map scroll.
  int32_t ScrollLayerParallax[2] = {0, 0};
  uint8_t PartyFollow = 1;
  // Screen effects: the work screen they draw into, and per pass (0 the map,
  // 1 the whole screen) a colour filter and a blur with their changes.
  struct FilterPass {
    int32_t ColorEnd[3] = {0, 0, 0};
    int32_t ColorStart[3] = {0, 0, 0};
    int32_t BlurEnd = 0, BlurStart = 0;
    int32_t ColorLeft = 0, ColorTotal = 0;
    int32_t BlurLeft = 0, BlurTotal = 0;
  };
  int32_t EffectWorkScreen = -1;
  int32_t EffectState = 0;
  int32_t FilterMode[2] = {0, 0};
  FilterPass Filters[2];
  // Screen captures: 0 the map picture, 1 the whole screen.
  int32_t CaptureImage[2] = {-1, -1};
  int32_t CaptureGraph[2] = {-1, -1};
  int32_t CaptureRequest[2] = {0, 0};
  int32_t CapturedThisFrame[2] = {0, 0};
  int32_t SavedIntBeforePaddings = 0;
  std::string SavedText;
  std::vector<std::string> FaceNames;  // requested faces of the text face slots
  std::string InputFieldFace;
  std::vector<int32_t> FaceStatus;
  int32_t Language = -1;         // the game's language when saved, -1 none
  uint8_t MapMask = 0;           // map tiles are drawn through the mask screen
  int32_t TextShadowOffset = 0;  // pixels of the text shadow, 0 none
};

// The runtime state that is not saved (one global).
struct SystemRuntimeState {
  int32_t Scene = 0;  // 1 runs the game, 0 asks for a new game, -1 ends
  uint8_t ResetPending = 0;
  int32_t WaitCarry = 0;         // milliseconds that correct the next waits
  int32_t TransitionCount = 20;  // frames of the running transition, counted down
  int32_t FadeCount = -1;        // the transition's frames left
  uint8_t TransitionOnly = 0;
  uint8_t DrawSuppress = 0;
  uint8_t SpriteRefresh = 0;
  uint8_t ScreenClearRequest = 0;
  int32_t OffscreenGraph = -1;
  int32_t SavedScreenGraph = -1;
  uint8_t MouseClipOption = 1;  // the mouse clip is wanted (F9 toggles it)
  uint8_t MouseClipped = 0;     // the game allows the clip (set by the shell)
  // Screen transitions: the rule image the transition setting loaded, the
  // screen the transition fades out from and its progress.
  std::string TransitionImageName;
  uint8_t TransitionRunning = 0;
  uint8_t TransitionWaiting = 0;  // the transition screen is captured, not yet started
  uint8_t TransitionHold = 0;     // events wait while the transition runs
  uint8_t TransitionFlag = 0;
  uint8_t NoTransitionImage = 1;
  int32_t TransitionParameter = 20;  // the transition's length in frames
  int32_t TransitionImage = 0;       // the loaded rule image, 0 none
  int32_t OldScreen = -1;
  uint8_t TransitionStartRequested = 0;
  int32_t TransitionKind = -1;  // 0 rule-image wipe, other cross-fade
  int32_t TransitionBlendImage = -1;
  int32_t TransitionFramesTotal = -1;
  uint8_t ChoicesWithMessage = 0;            // the choices show together with a message
  EventCommand ChoiceCommand;                // the choice window's own copy of its command
  int32_t SoundEntryVolume[2] = {100, 100};  // field 1 of the playing music and background sound
  int32_t MidiListId = 0;                    // the list id of the playing MIDI music
  uint8_t MidiPaused = 0;
  int32_t LastFileSoundVolume = 100;  // the volume of the last request by file name
  // What the message and choice commands hand the windows.
  std::string MessageText;  // empty while no message is shown
  EventInterpreter* MessageWaiter = nullptr;
  int32_t MessageLinkKind = 0;  // 1: closing clears the waiter's message wait
  std::string ChoiceText;       // the choices, each ended by a line feed
  int32_t ChoiceCount = 0;
  int32_t ChoiceCancelValue = 0;
  int32_t ChoiceOptions = 0;        // bits 0-2: key cases 100 to 102
  int32_t ChoiceBranchIndent = -1;  // -1 while no choice waits
  EventInterpreter* ChoiceWaiter = nullptr;
  uint8_t ChoiceCloseRequest = 0;
  uint8_t MessageCloseRequest = 0;
  uint8_t WindowBusy = 0;         // a message window is placed
  uint8_t ChoiceFollowsDone = 0;  // the choice shown with the message is answered
  uint8_t MessageShown = 0;       // the message window was active at the frame's start
  uint8_t MessageTyped = 0;       // the message typed out this frame
  int32_t ChoiceAnswer = -1;      // the choice window's current answer, -1 none
};

extern ScreenStateRecord ScreenState;
extern SystemRuntimeState SystemRuntime;

void ScreenStateConstruct(ScreenStateRecord& state);
void ScreenStateReset(ScreenStateRecord& state);
void SystemRuntimeConstruct(SystemRuntimeState& state);
void CreateScreenBuffers();
// A text of an old save (format below 125) with its encoded codes in the
// current form.
std::string UpgradeEncodedTextCodes(const std::string& text);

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
// Screen tone: the brightness pass (additive false) or the additive box;
// reset sets the draw brightness back.  `brightness` receives the pass's
// brightness when given.
void ApplyScreenTone(ScreenStateRecord& state, bool additive, bool reset, int32_t* brightness = nullptr);
void ApplyScreenEffectFilters(ScreenStateRecord& state, int mode);
int CaptureScreenGraph(ScreenStateRecord& state, int mode);
void DrawScreenTransition(SystemRuntimeState& runtime);
// Starts the screen transition from the captured transition graph (the
// transfer and the transition commands share it): the caller has copied the
// screen into SystemRuntime.OldScreen (CopyDrawTargetToGraph) unless a
// transition runs or a message or choice window is open.
void StartScreenTransition();
void ClipMouseToWindow(SystemRuntimeState& runtime, int mode);

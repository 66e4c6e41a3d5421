// The saved screen state: its record and its one global.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/SystemValueTable.h"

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

extern ScreenStateRecord ScreenState;

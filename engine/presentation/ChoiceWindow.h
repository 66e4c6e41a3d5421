// The choice window: the choices of the choice command as lines of one
// text inside a nine-part skin, with a blinking nine-part cursor moved by
// the directions or the mouse; the answer goes to the waiting event.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/presentation/TextRenderer.h"

struct ChoiceWindowRecord {
  TextRenderer Renderer;  // one choice a line, in choice mode
  int32_t SkinShown = 0;
  uint8_t Active = 0;
  std::vector<int32_t> SkinParts;    // the whole image, then its nine parts
  std::vector<int32_t> CursorParts;  // the whole image, then nine parts a frame
  int32_t SkinCellWidth = 0, CursorCellWidth = 0;
  int32_t SkinCellHeight = 0, CursorCellHeight = 0;
  int32_t CursorFrames = 1;
  int32_t CursorCounter = 0;
  int32_t CursorGraph = -1;
  int32_t SkinAlpha = 0;
  int32_t BlinkCounter = 0;
  int32_t BlinkValue = 255;
  int32_t Selected = 0;
  int32_t Shown = 0;
  int32_t X = 0, Y = 0;
  int32_t Width = 0, Height = 0;
  int32_t Delay = 0;
  uint8_t SkinLoaded = 0, CursorLoaded = 0;
};

// The window the per-frame calls work on (the game scene's).
extern ChoiceWindowRecord* SceneChoiceWindow;

void FreeWindowImages();
// Lays out a newly pending choice.
void SetupChoiceWindow();

void ClearChoiceWindow();
void UpdateChoiceWindow();
void DrawChoiceWindow();
void LoadWindowImages();

// The message window: types out the message command's text, waits on keys
// with an animated cursor and closes on a key, a click or by itself.
#pragma once

#include <cstdint>

#include "engine/presentation/TextRenderer.h"

struct MessageWindowRecord {
  TextRenderer Text;
  uint8_t Active = 0;
  uint8_t CursorVisible = 0;
  int32_t CursorGraph = -1;
  int32_t Placed = 0;
  int32_t Top = 0;
  int32_t Delay = 0;
  int32_t CursorCounter = 0;
  int32_t CursorFrames = 1;
  int32_t CursorWidth = 0, CursorHeight = 0;
  uint8_t CursorLoaded = 0;
};

// The window the per-frame calls work on (the game scene's).
extern MessageWindowRecord* SceneMessageWindow;

void MessageWindowDestroy(MessageWindowRecord& window);
// The polled input that ends a text's key wait and closes a typed-out
// message: the decision or cancel key, or a click while the mouse operates
// the game.
bool TextSkipInput();
// The wait cursor's top in screen pixels.
int32_t MessageCursorTop();

void ClearMessageWindow();
void UpdateMessageWindow();
void DrawMessageWindow();
void LoadMessageWaitCursor();

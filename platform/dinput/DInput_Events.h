// Internal to the DirectInput stand-in: what an SDL event watch gathers for
// the mouse and the touch points, and small helpers of the devices.
#pragma once

#include "platform/dinput/DInput.h"

struct DInputMouseMotion {
  LONG dx;
  LONG dy;
  LONG wheel;  // 120 per notch
};

// Installs the event watch (again, after SDL's event loop was restarted).
void DInputEvents_Start();
// Motion and wheel gathered since the previous call.
DInputMouseMotion DInputEvents_TakeMouseMotion();
// True when the keyboard layout puts "@" on the key right of P.
bool DInputEvents_IsJapaneseLayout();
// UTF-8 to a zero-terminated UTF-16 text of at most `capacity` units.
void DInputEvents_Utf8ToWide(const char* text, WCHAR* out, std::size_t capacity);

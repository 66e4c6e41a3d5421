// What the text-entry module's own files share: the handle type, the
// record of a key-input handle and the module's global record.
#pragma once

#include "platform/base/WinTypes.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrInputString.h"

namespace ViRer {

inline constexpr int HANDLE_TYPE_KEYINPUT = 9;
inline constexpr int MAX_KEYINPUT_NUM = 256;
inline constexpr int KEYINPUT_COLOR_NUM = 17;
inline constexpr int KEYINPUT_IME_TEXT_MAX = 512;  // units of composition text kept

// The record of a key-input handle.
struct KeyInputData {
  HandleHeader Header;
  int MaxStrLength;  // units
  int CancelValidFlag;
  int SingleCharOnlyFlag;
  int NumCharOnlyFlag;
  int DoubleCharOnlyFlag;
  int EndFlag;    // KEYINPUT_EDITING, KEYINPUT_CONFIRMED or KEYINPUT_CANCELLED
  int StrLength;  // units
  int Point;      // cursor, units from the start
  WCHAR* Buffer;  // MaxStrLength + 1 units, tracked memory
};

// The text-entry module's global record.
struct KeyInputSystemState {
  int InitializeFlag;
  int ActiveHandle;  // -1 when none
  int ImeUseFlag;
  char16_t PendingHighSurrogate;  // first half of a character still to come
  ULONGLONG Colors[KEYINPUT_COLOR_NUM];
  // The input method's composition while a handle is active.
  WCHAR ImeText[KEYINPUT_IME_TEXT_MAX + 1];
  int ImeTextLength;
  int ImeCursor;
};
extern KeyInputSystemState KeyInputSystem;

}  // namespace ViRer

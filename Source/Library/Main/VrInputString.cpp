// Key-input handles over the input method's message queue.
#include "Source/Library/Main/VrInputString_Internal.h"

#include <algorithm>

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrFont_Internal.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "platform/imm/Imm.h"

namespace ViRer {

// State shared by all fields: the active handle, the composition text, a waiting half character
// and the colours. Text, cursor and end state belong to each field's record.
KeyInputSystemState KeyInputSystem;

namespace {

constexpr ULONGLONG kWhite = 0xFFFFFF;
constexpr ULONGLONG kGrey128 = 0x808080;

// The colours a field starts with, by slot (slot 1 first).
constexpr ULONGLONG kDefaultColors[KEYINPUT_COLOR_NUM] = {
    kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, 0, 0, 0, kWhite, 0, kWhite, 0, kGrey128, kWhite, 0,
};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Null for a handle of another type, for -1 and before initialisation, so callers need no check of
// their own. The cast relies on the record beginning with its HandleHeader.
KeyInputData* GetKeyInput(int handle) {
  if (KeyInputSystem.InitializeFlag == 0) return nullptr;
  return reinterpret_cast<KeyInputData*>(GetHandleRecordOfType(handle, HANDLE_TYPE_KEYINPUT));
}

// Run by FreeHandle before the record is freed. It clears ActiveHandle but leaves the input method
// open; the callers that delete fields apply the open status afterwards.
int TerminateKeyInputRecord(HandleHeader* header) {
  auto* input = reinterpret_cast<KeyInputData*>(header);
  if (KeyInputSystem.ActiveHandle == header->Handle) KeyInputSystem.ActiveHandle = -1;
  FreeTrackedMemory(input->Buffer);
  input->Buffer = nullptr;
  return 0;
}

// The input context, taken when the module starts.
HIMC g_Context = nullptr;

HIMC Context() { return g_Context; }

void ClearComposition() {
  KeyInputSystem.ImeText[0] = 0;
  KeyInputSystem.ImeTextLength = 0;
  KeyInputSystem.ImeCursor = 0;
}

// The input method is open while a handle is active and its use is on.
void ApplyImeOpenStatus() {
  // To be called after any change of ActiveHandle or ImeUseFlag, as both decide the result.
  const bool open = KeyInputSystem.ImeUseFlag != 0 && KeyInputSystem.ActiveHandle != -1;
  ImmSetOpenStatus(Context(), open ? TRUE : FALSE);
  // Once closed, the old composition must not be drawn in the next active field.
  if (!open) ClearComposition();
}

void RefreshComposition() {
  if (KeyInputSystem.ActiveHandle == -1 || KeyInputSystem.ImeUseFlag == 0) {
    ClearComposition();
    return;
  }
  const LONG bytes =
      ImmGetCompositionStringW(Context(), GCS_COMPSTR, KeyInputSystem.ImeText, KEYINPUT_IME_TEXT_MAX * sizeof(WCHAR));
  // The call returns bytes without a terminator, or a negative error code, which counts as empty
  // text. 6 bytes make 3 units.
  const int units = bytes > 0 ? static_cast<int>(bytes / sizeof(WCHAR)) : 0;
  KeyInputSystem.ImeText[units] = 0;
  KeyInputSystem.ImeTextLength = units;
  const LONG cursor = ImmGetCompositionStringW(Context(), GCS_CURSORPOS, nullptr, 0);
  // Kept within 0 to units, so the cursor can be used as a prefix length when drawing.
  KeyInputSystem.ImeCursor = cursor < 0 ? 0 : (cursor > units ? units : static_cast<int>(cursor));
}

// The filters add up: a character must pass every one that is on, so with both the single and the
// double filter on nothing gets in. They apply to typed characters only, not to text set by
// SetKeyInputHandleText.
bool AcceptsCharacter(const KeyInputData& input, char32_t c) {
  if (input.SingleCharOnlyFlag != 0 && c > 0x7F) return false;
  if (input.DoubleCharOnlyFlag != 0 && c <= 0x7F) return false;
  if (input.NumCharOnlyFlag != 0) {
    const bool digit = c >= U'0' && c <= U'9';
    // A minus is taken only with the cursor at the very start.
    const bool leadingMinus = c == U'-' && input.Point == 0;
    if (!digit && !leadingMinus) return false;
  }
  return true;
}

void InsertUnits(KeyInputData& input, const char16_t* units, int count) {
  // Text that does not fit is dropped as a whole, so a surrogate pair is not cut in half.
  if (input.StrLength + count > input.MaxStrLength) return;
  // Moves from the end backwards so that no unit is overwritten before it is copied. Inserting X
  // at 1 in "abcd" shifts d, c and b, giving "aXbcd" with the cursor at 2.
  for (int i = input.StrLength - 1; i >= input.Point; --i) input.Buffer[i + count] = input.Buffer[i];
  for (int i = 0; i < count; ++i) input.Buffer[input.Point + i] = units[i];
  input.StrLength += count;
  input.Point += count;
  input.Buffer[input.StrLength] = 0;
}

// Units of the character ending just before / starting at a position.
int UnitsBefore(const KeyInputData& input, int point) {
  if (point <= 0) return 0;
  // A surrogate pair counts as one character of 2 units, so the cursor does not stop inside it; a
  // lone half counts as 1.
  return point >= 2 && IsLowSurrogate(input.Buffer[point - 1]) && IsHighSurrogate(input.Buffer[point - 2]) ? 2 : 1;
}
int UnitsAt(const KeyInputData& input, int point) {
  if (point >= input.StrLength) return 0;
  return point + 1 < input.StrLength && IsHighSurrogate(input.Buffer[point]) && IsLowSurrogate(input.Buffer[point + 1])
             ? 2
             : 1;
}

void EraseUnits(KeyInputData& input, int from, int count) {
  // Zero comes from a cursor at either end of the text, where there is nothing to erase.
  if (count <= 0) return;
  // The bound takes the terminator along. Erasing 2 units at 1 from "abcd" moves d to 1 and the
  // terminator to 2, leaving "ad". The cursor is the caller's to move.
  for (int i = from; i + count <= input.StrLength; ++i) input.Buffer[i] = input.Buffer[i + count];
  input.StrLength -= count;
  input.Buffer[input.StrLength] = 0;
}

// Characters above U+FFFF arrive as two messages, so the first half waits in the shared state
// until the second comes.
void TypeUnit(KeyInputData& input, char16_t unit) {
  char16_t& pending = KeyInputSystem.PendingHighSurrogate;
  if (IsHighSurrogate(unit)) {
    pending = unit;
    return;
  }
  if (IsLowSurrogate(unit)) {
    // A second half without a first is dropped.
    if (pending == 0) return;
    const char16_t pair[2] = {pending, unit};
    pending = 0;
    // The filters need the whole code point: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
    // 0x1F600.
    const char32_t c = 0x10000 + ((static_cast<char32_t>(pair[0]) - 0xD800) << 10) + (pair[1] - 0xDC00);
    if (AcceptsCharacter(input, c)) InsertUnits(input, pair, 2);
    return;
  }
  // An ordinary unit ends the wait, so an old first half cannot join a later second one.
  pending = 0;
  // Control codes such as tab reach this point as characters but are not text.
  if (unit < 0x20 || unit == 0x7F) return;
  if (AcceptsCharacter(input, unit)) InsertUnits(input, &unit, 1);
}

// Takes the codes of WM_CHAR, where backspace, enter and escape have the same numbers as their key
// codes.
void ApplyChar(KeyInputData& input, WPARAM code) {
  switch (code) {
    case VK_BACK: {
      const int n = UnitsBefore(input, input.Point);
      // The cursor goes back first, so that the erase starts at the character's first unit.
      input.Point -= n;
      EraseUnits(input, input.Point, n);
      break;
    }
    case VK_RETURN: input.EndFlag = KEYINPUT_CONFIRMED; break;
    case VK_ESCAPE:
      // Without the cancel flag, escape does nothing and editing goes on.
      if (input.CancelValidFlag != 0) input.EndFlag = KEYINPUT_CANCELLED;
      break;
    default: TypeUnit(input, static_cast<char16_t>(code)); break;
  }
}

// Takes key codes, which must stay apart from characters: VK_LEFT is 0x25, the same number as '%'.
// Keys that produce text fall to the default, as their text comes through WM_CHAR.
void ApplyKey(KeyInputData& input, WPARAM key) {
  switch (key) {
    case VK_LEFT: input.Point -= UnitsBefore(input, input.Point); break;
    case VK_RIGHT: input.Point += UnitsAt(input, input.Point); break;
    case VK_HOME: input.Point = 0; break;
    case VK_END: input.Point = input.StrLength; break;
    case VK_DELETE: EraseUnits(input, input.Point, UnitsAt(input, input.Point)); break;
    default: break;
  }
}

}  // namespace

int InitializeKeyInputBuffer() {
  // A repeated call changes nothing; colours and fields stay as they are.
  if (KeyInputSystem.InitializeFlag != 0) return 0;
  if (RegisterHandleType(HANDLE_TYPE_KEYINPUT, sizeof(KeyInputData), MAX_KEYINPUT_NUM, nullptr, TerminateKeyInputRecord,
                         nullptr, u"KeyInput") < 0)
    return -1;
  // -1 means no active field.
  KeyInputSystem.ActiveHandle = -1;
  KeyInputSystem.PendingHighSurrogate = 0;
  for (int i = 0; i < KEYINPUT_COLOR_NUM; ++i) KeyInputSystem.Colors[i] = kDefaultColors[i];
  ClearComposition();
  g_Context = ImmGetContext(nullptr);
  ImmClearInput();
  KeyInputSystem.InitializeFlag = 1;
  // ImeUseFlag is not reset above, so a choice made before initialisation is kept; with no active
  // field the input method starts closed.
  ApplyImeOpenStatus();
  return 0;
}

int TerminateKeyInputBuffer() {
  if (KeyInputSystem.InitializeFlag == 0) return 0;
  // Deletes the remaining fields through TerminateKeyInputRecord, which frees their buffers, so it
  // comes before the state is reset.
  UnregisterHandleType(HANDLE_TYPE_KEYINPUT);
  KeyInputSystem.ActiveHandle = -1;
  ApplyImeOpenStatus();
  KeyInputSystem.InitializeFlag = 0;
  return 0;
}

int CreateKeyInputHandle(int maxStrLength, int cancelValidFlag, int singleCharOnlyFlag, int numCharOnlyFlag,
                         int doubleCharOnlyFlag) {
  if (KeyInputSystem.InitializeFlag == 0 || maxStrLength <= 0) return -1;
  const int handle = AllocateHandle(HANDLE_TYPE_KEYINPUT, 0, -1);
  // Also catches a failed allocation, since -1 gives null.
  KeyInputData* input = GetKeyInput(handle);
  if (input == nullptr) return -1;
  // One unit more for the terminator: a maximum of 10 takes 22 bytes. The cast comes before the
  // addition, so the largest int does not overflow.
  const std::size_t bytes = (static_cast<std::size_t>(maxStrLength) + 1) * sizeof(WCHAR);
  input->Buffer = static_cast<WCHAR*>(AllocTrackedMemoryZero(bytes, __FILE__, __LINE__));
  if (input->Buffer == nullptr) {
    FreeHandle(handle);
    return -1;
  }
  // Length and cursor are already 0 from the zero-filled record.
  input->MaxStrLength = maxStrLength;
  input->CancelValidFlag = cancelValidFlag != 0;
  input->SingleCharOnlyFlag = singleCharOnlyFlag != 0;
  input->NumCharOnlyFlag = numCharOnlyFlag != 0;
  input->DoubleCharOnlyFlag = doubleCharOnlyFlag != 0;
  input->EndFlag = KEYINPUT_EDITING;
  return handle;
}

int DeleteKeyInputHandle(int handle) {
  if (GetKeyInput(handle) == nullptr) return -1;
  // Must be read before FreeHandle, whose callback sets ActiveHandle to -1; afterwards the
  // comparison would fail and the input method would stay open.
  const bool wasActive = KeyInputSystem.ActiveHandle == handle;
  const int result = FreeHandle(handle);
  if (wasActive) ApplyImeOpenStatus();
  return result;
}

// A negative handle deactivates the current field, while an invalid one leaves it active and
// returns -1. EndFlag is not touched, so a field already confirmed or cancelled takes no keys when
// activated again.
int ActivateKeyInputHandle(int handle) {
  if (handle < 0) {
    KeyInputSystem.ActiveHandle = -1;
    ApplyImeOpenStatus();
    return 0;
  }
  if (GetKeyInput(handle) == nullptr) return -1;
  // What was typed before belongs to no field (the key that opened this
  // one among it).
  ImmClearInput();
  // A first half typed for the previous field must not combine with input for this one.
  KeyInputSystem.PendingHighSurrogate = 0;
  KeyInputSystem.ActiveHandle = handle;
  ApplyImeOpenStatus();
  return 0;
}

int GetActiveKeyInputHandle() { return KeyInputSystem.ActiveHandle; }

// The state, text, cursor and draw functions call this first, so their answers include the keys
// waiting so far.
int ProcessKeyInputMessages() {
  if (KeyInputSystem.InitializeFlag == 0) return 0;
  UINT message = 0;
  WPARAM wParam = 0;
  while (ImmReadInputMessage(&message, &wParam)) {
    KeyInputData* input = GetKeyInput(KeyInputSystem.ActiveHandle);
    // Such messages are read and dropped: once enter has confirmed a field, the rest of the queue
    // does not reach it.
    if (input == nullptr || input->EndFlag != KEYINPUT_EDITING) continue;
    if (message == WM_CHAR)
      ApplyChar(*input, wParam);
    else if (message == WM_KEYDOWN)
      ApplyKey(*input, wParam);
  }
  RefreshComposition();
  return 0;
}

int CheckKeyInputState(int handle) {
  ProcessKeyInputMessages();
  const KeyInputData* input = GetKeyInput(handle);
  return input != nullptr ? input->EndFlag : -1;
}

int GetKeyInputText(char* buffer, int handle, std::size_t bufferSize) {
  ProcessKeyInputMessages();
  const KeyInputData* input = GetKeyInput(handle);
  if (input == nullptr) return -1;
  const int result = ConvertCharCodeString(input->Buffer, input->StrLength, GetWideCharCodeFormat(), buffer, bufferSize,
                                           GetNarrowCharCodeFormat());
  if (result < 0) return -1;
  // A null buffer passes the converter's result on; with a buffer, success is 0.
  return buffer == nullptr ? result : 0;
}

int GetKeyInputTextW(WCHAR* buffer, int handle, std::size_t bufferUnits) {
  ProcessKeyInputMessages();
  const KeyInputData* input = GetKeyInput(handle);
  if (input == nullptr) return -1;
  // A null buffer asks for the size, counted in units with the terminator.
  if (buffer == nullptr) return input->StrLength + 1;
  if (bufferUnits == 0) return 0;
  std::size_t n = static_cast<std::size_t>(input->StrLength);
  // With 5 units of text and room for 4, n becomes 3; if the third unit is a first half, it
  // becomes 2. The terminator still fits.
  if (n + 1 > bufferUnits) {
    n = bufferUnits - 1;
    if (n > 0 && IsHighSurrogate(input->Buffer[n - 1])) --n;  // never half a character
  }
  for (std::size_t i = 0; i < n; ++i) buffer[i] = input->Buffer[i];
  buffer[n] = 0;
  return 0;
}

int SetKeyInputHandleText(const char* text, int handle) {
  KeyInputData* input = GetKeyInput(handle);
  if (input == nullptr || text == nullptr) return -1;
  // The converter writes straight into the field's buffer, so this limit is what keeps long text
  // within it.
  const std::size_t bytes = (static_cast<std::size_t>(input->MaxStrLength) + 1) * sizeof(WCHAR);
  const int written =
      ConvertCharCodeString(text, -1, GetNarrowCharCodeFormat(), input->Buffer, bytes, GetWideCharCodeFormat());
  if (written < 0) {
    // The buffer may hold part of a conversion, so a failure leaves the field empty instead of
    // restoring its old text.
    input->Buffer[0] = 0;
    input->StrLength = input->Point = 0;
    return -1;
  }
  // Measured in the buffer itself, so the length agrees with what was stored.
  input->StrLength = WideStrLen(input->Buffer);
  input->Point = input->StrLength;
  return 0;
}

// Counted in UTF-16 units: behind one surrogate pair the position is 2.
int GetKeyInputCursorPosition(int handle) {
  ProcessKeyInputMessages();
  const KeyInputData* input = GetKeyInput(handle);
  return input != nullptr ? input->Point : -1;
}

// The width in pixels of the first `units` units of a text in a font.
static int WidthOf(const WCHAR* text, int units, int font) {
  return units > 0 ? GetWideStringWidthToFontHandle(text, units, units, font, 0) : 0;
}

int DrawKeyInputHandle(int x, int y, int handle, int imeDrawFlag) {
  ProcessKeyInputMessages();
  const KeyInputData* input = GetKeyInput(handle);
  if (input == nullptr) return -1;
  const int font = EnsureDefaultFontHandle();
  if (font <= 0) return 0;
  const ULONGLONG* colors = KeyInputSystem.Colors;
  int size = 0;
  GetFontStateToHandle(nullptr, &size, nullptr, font, nullptr, nullptr, nullptr, nullptr);
  // The typed text, then the cursor (slot 2) at its position; while the
  // handle is active, the input method's composition (slot 5) is drawn at the
  // cursor, underlined, with the cursor inside it.
  DrawWideStringToFontHandle(x, y, input->Buffer, input->StrLength, static_cast<unsigned>(colors[0]), font,
                             static_cast<unsigned>(colors[7]), 0);
  // The colour index is the slot less one. At x 100 with 40 pixels of text before the cursor,
  // cursorX is 140; a composition 30 wide then fills 140 to 170, and a caret behind its first 10
  // pixels starts at 150.
  const int cursorX = x + WidthOf(input->Buffer, input->Point, font);
  // The composition is shared state, so without the handle test every drawn field would show it.
  const bool composing = imeDrawFlag != 0 && KeyInputSystem.ActiveHandle == handle && KeyInputSystem.ImeTextLength > 0;
  int caret = cursorX;
  if (composing) {
    const WCHAR* ime = KeyInputSystem.ImeText;
    const int imeWidth = WidthOf(ime, KeyInputSystem.ImeTextLength, font);
    // Drawn over the typed text: what stands right of the cursor is covered, not pushed aside. The
    // box comes first so that the composition text lies on top.
    DrawFilledBox(cursorX, y, cursorX + imeWidth, y + size, static_cast<unsigned>(colors[9]));
    DrawWideStringToFontHandle(cursorX, y, ime, KeyInputSystem.ImeTextLength, static_cast<unsigned>(colors[4]), font,
                               static_cast<unsigned>(colors[7]), 0);
    DrawFilledBox(cursorX, y + size, cursorX + imeWidth, y + size + 1, static_cast<unsigned>(colors[4]));
    caret = cursorX + WidthOf(ime, std::min(KeyInputSystem.ImeCursor, KeyInputSystem.ImeTextLength), font);
  }
  if (KeyInputSystem.ActiveHandle == handle)
    DrawFilledBox(caret, y, caret + 2, y + size, static_cast<unsigned>(colors[1]));
  return 0;
}

// A slot given as KEYINPUT_COLOR_NONE keeps its colour, except that 12 to 15 return to their
// defaults and 11 follows c3 when that is given. Passing only c3 thus sets slots 3 and 11, resets
// 12 to 15 and leaves the others alone.
int SetKeyInputColors(ULONGLONG c1, ULONGLONG c2, ULONGLONG c3, ULONGLONG c4, ULONGLONG c5, ULONGLONG c6, ULONGLONG c7,
                      ULONGLONG c8, ULONGLONG c9, ULONGLONG c10, ULONGLONG c11, ULONGLONG c12, ULONGLONG c13,
                      ULONGLONG c14, ULONGLONG c15, ULONGLONG c16, ULONGLONG c17) {
  const ULONGLONG given[KEYINPUT_COLOR_NUM] = {c1,  c2,  c3,  c4,  c5,  c6,  c7,  c8, c9,
                                               c10, c11, c12, c13, c14, c15, c16, c17};
  ULONGLONG* colors = KeyInputSystem.Colors;
  for (int i = 0; i < KEYINPUT_COLOR_NUM; ++i) {
    const int slot = i + 1;
    if (given[i] != KEYINPUT_COLOR_NONE)
      colors[i] = given[i];
    else if (slot >= 12 && slot <= 15)
      colors[i] = kDefaultColors[i];
    else if (slot == 11 && c3 != KEYINPUT_COLOR_NONE)
      colors[i] = c3;
  }
  return 0;
}

int SetImeUseFlag(int flag) {
  KeyInputSystem.ImeUseFlag = flag != 0;
  // Before initialisation no input context has been taken, so the flag is just stored and
  // InitializeKeyInputBuffer applies it.
  if (KeyInputSystem.InitializeFlag != 0) ApplyImeOpenStatus();
  return 0;
}

}  // namespace ViRer

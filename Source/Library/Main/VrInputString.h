// Text entry: key-input handles (handle type 9) that collect the characters
// the player types, with cursor editing, Enter to confirm and, when allowed,
// Escape to cancel; and the input method's composition text, kept for the
// field's drawing.  Typed characters reach the active handle from the input
// method's message queue, drained by ProcessKeyInputMessages (every state
// query drains it first).  The handle record and the module's global
// record are in VrInputString_Internal.h.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"

namespace ViRer {

// A colour argument of SetKeyInputColors that is not given.
inline constexpr ULONGLONG KEYINPUT_COLOR_NONE = ~0ull;

// States of CheckKeyInputState.
inline constexpr int KEYINPUT_EDITING = 0;
inline constexpr int KEYINPUT_CONFIRMED = 1;
inline constexpr int KEYINPUT_CANCELLED = 2;

// Start and end steps of the library: the handle type and the input context.
int InitializeKeyInputBuffer();
int TerminateKeyInputBuffer();

// maxStrLength characters (UTF-16 units, a surrogate pair never split),
// cancelValidFlag lets Escape cancel; singleCharOnlyFlag accepts only
// one-byte (ASCII) characters, numCharOnlyFlag only digits (and a leading
// minus sign), doubleCharOnlyFlag only characters beyond ASCII.  -1 when the
// length is not positive or no slot is free.
int CreateKeyInputHandle(int maxStrLength, int cancelValidFlag, int singleCharOnlyFlag = 0, int numCharOnlyFlag = 0,
                         int doubleCharOnlyFlag = 0);
// Frees the handle, deactivating it first when it is the active one.
int DeleteKeyInputHandle(int handle);
// Makes the handle the one typed characters go to (input queued before is
// dropped); a negative value deactivates all.  0, or -1 for an invalid handle.
int ActivateKeyInputHandle(int handle);
// The active handle, -1 when none.
int GetActiveKeyInputHandle();
// KEYINPUT_EDITING, KEYINPUT_CONFIRMED or KEYINPUT_CANCELLED; -1 for an
// invalid handle.
int CheckKeyInputState(int handle);
// Copies the text in the narrow character code into at most bufferSize bytes
// (terminated, cut at a whole character).  0; with a null buffer the bytes
// the whole text needs; -1 for an invalid handle.
int GetKeyInputText(char* buffer, int handle, std::size_t bufferSize);
// The text as UTF-16 into at most bufferUnits units (terminated); the same
// results as above, counted in units.
int GetKeyInputTextW(WCHAR* buffer, int handle, std::size_t bufferUnits);
// Replaces the text with a narrow-code text (cut to the handle's length at a
// whole character); the cursor goes to its end.  0 or -1.
int SetKeyInputHandleText(const char* text, int handle);
// Cursor position in units; -1 for an invalid handle.
int GetKeyInputCursorPosition(int handle);
// Draws the text, the cursor and, while the handle is active and the flag is
// set, the input method's composition, in the default font, top-left at
// (x, y).  0, or -1 for an invalid handle.
int DrawKeyInputHandle(int x, int y, int handle, int imeDrawFlag);
// The seventeen colours; KEYINPUT_COLOR_NONE leaves slots 1-10, 16 and 17,
// returns slots 12-15 to their defaults and sets slot 11 from slot 3 when
// slot 3 is given.  0.
int SetKeyInputColors(ULONGLONG c1, ULONGLONG c2, ULONGLONG c3, ULONGLONG c4, ULONGLONG c5, ULONGLONG c6, ULONGLONG c7,
                      ULONGLONG c8, ULONGLONG c9, ULONGLONG c10, ULONGLONG c11, ULONGLONG c12, ULONGLONG c13,
                      ULONGLONG c14, ULONGLONG c15, ULONGLONG c16, ULONGLONG c17);
// 1 opens the input method for the active handle; 0 closes it.  0.
int SetImeUseFlag(int flag);
// Applies every queued input message to the active handle and refreshes the
// composition text.  0.
int ProcessKeyInputMessages();

}  // namespace ViRer

// The MCI sequencer device of the multimedia system: open on a MIDI file,
// play from a position with an end notice for a window, stop, close.  The
// device keeps its state and the notice window; the end of a play is
// reported by Mci_EndPlay (a test, or the player that ends the song), which
// names the window to which MM_MCINOTIFY goes.
#pragma once

#include "platform/base/WinTypes.h"

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;

inline constexpr UINT MCI_OPEN = 0x0803;
inline constexpr UINT MCI_CLOSE = 0x0804;
inline constexpr UINT MCI_PLAY = 0x0806;
inline constexpr UINT MCI_STOP = 0x0808;

inline constexpr DWORD MCI_NOTIFY = 0x00000001;
inline constexpr DWORD MCI_FROM = 0x00000004;
inline constexpr DWORD MCI_OPEN_ELEMENT = 0x00000200;
inline constexpr DWORD MCI_OPEN_TYPE = 0x00002000;

inline constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
inline constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
inline constexpr MCIERROR MCIERR_NULL_PARAMETER_BLOCK = 297;

inline constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;

struct MCI_GENERIC_PARMS {
  DWORD_PTR dwCallback;
};

struct MCI_PLAY_PARMS {
  DWORD_PTR dwCallback;
  DWORD dwFrom;
  DWORD dwTo;
};

struct MCI_OPEN_PARMSW {
  DWORD_PTR dwCallback;
  MCIDEVICEID wDeviceID;
  const WCHAR* lpstrDeviceType;
  const WCHAR* lpstrElementName;
  const WCHAR* lpstrAlias;
};

MCIERROR WINAPI mciSendCommandW(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR params);

// What one device is doing, for tests: open, playing, the last play's
// start, the plays so far, and the window its notice goes to.
struct MciDeviceState {
  bool open;
  bool playing;
  DWORD from;
  int plays;
  HWND notifyWindow;
};
MciDeviceState Mci_GetDeviceState(MCIDEVICEID device);
// The device's play comes to its end: it stops, and the window that asked
// for a notice is given back (null when none was asked for).
HWND Mci_EndPlay(MCIDEVICEID device);

// DirectSound: the device object and its secondary buffers, mixed by the
// stand-in itself and pushed into the one SDL2 audio device
// (platform/sdlaudio).  Buffers hold 8- or 16-bit PCM of one or two
// channels; volume, pan and frequency apply as the device would apply them.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"
#include "platform/sdlaudio/WaveFormat.h"

inline constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
inline constexpr DWORD DSBCAPS_STATIC = 0x00000002;
inline constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
inline constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
inline constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
inline constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
inline constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
inline constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
inline constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
inline constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;
inline constexpr DWORD DSBPLAY_LOOPING = 0x00000001;
inline constexpr DWORD DSSCL_PRIORITY = 2;
inline constexpr DWORD DSCAPS_PRIMARYMONO = 0x00000001;
inline constexpr DWORD DSCAPS_PRIMARYSTEREO = 0x00000002;
inline constexpr DWORD DSCAPS_PRIMARY8BIT = 0x00000004;
inline constexpr DWORD DSCAPS_PRIMARY16BIT = 0x00000008;
inline constexpr DWORD DSCAPS_SECONDARYMONO = 0x00000100;
inline constexpr DWORD DSCAPS_SECONDARYSTEREO = 0x00000200;
inline constexpr DWORD DSCAPS_SECONDARY8BIT = 0x00000400;
inline constexpr DWORD DSCAPS_SECONDARY16BIT = 0x00000800;
inline constexpr LONG DSBVOLUME_MIN = -10000;
inline constexpr LONG DSBPAN_LEFT = -10000;
inline constexpr LONG DSBPAN_RIGHT = 10000;
inline constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);

struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  WAVEFORMATEX* lpwfxFormat;
};

struct DSCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwMinSecondarySampleRate;
  DWORD dwMaxSecondarySampleRate;
  DWORD dwTotalHwMemBytes;
  DWORD dwFreeHwMemBytes;
};

struct IDirectSoundBuffer {
  virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
  virtual HRESULT GetFrequency(DWORD* frequency) = 0;
  virtual HRESULT GetStatus(DWORD* status) = 0;
  virtual HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second, DWORD* secondBytes,
                       DWORD flags) = 0;
  virtual HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT SetPan(LONG pan) = 0;
  virtual HRESULT SetFrequency(DWORD frequency) = 0;  // 0 restores the data's rate
  virtual HRESULT Stop() = 0;
  virtual HRESULT Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IDirectSoundBuffer() = default;
};

struct IDirectSound {
  virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) = 0;
  virtual HRESULT GetCaps(DSCAPS* caps) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
  virtual HRESULT Initialize(const GUID* device) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IDirectSound() = default;
};

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** directSound, void* outer);
// Test hook: 1 makes DirectSoundCreate fail as on a machine without a driver.
void DirectSound_SetUnavailable(int unavailable);

// Device enumeration: the callback gets the device's GUID (null for the
// primary driver), description and module name; returning FALSE stops.
using LPDSENUMCALLBACKW = BOOL (*)(GUID* guid, LPCWSTR description, LPCWSTR module, void* context);
HRESULT DirectSoundEnumerateW(LPDSENUMCALLBACKW callback, void* context);

// Test hook: faults of a driver that refuses things.  The next
// `refuseBuffers` secondary buffers are refused, the next `failLocks` locks
// fail, and while `failPrimaryFormat` is set the primary format is refused.
struct DirectSoundFaults {
  int refuseBuffers;
  int failLocks;
  int failPrimaryFormat;
};
void DirectSound_SetFaults(const DirectSoundFaults& faults);

// Entry points of "dsound.dll", for the module registry.
struct PlatformModuleExport;
const PlatformModuleExport* DSound_ModuleExports(std::size_t* count);

// The waveOut calls of the multimedia system over the one SDL audio device
// (platform/sdlaudio).  A device plays the headers written to it in turn on
// its own thread: each header's data is converted to the SDL device's format
// and queued once the queue has room, then marked done and reported to the
// callback function with WOM_DONE, from that thread.  The callback may write
// again from inside the call.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"
#include "platform/kernel/Kernel.h"
#include "platform/sdlaudio/WaveFormat.h"

struct WaveOutDevice;
using HWAVEOUT = WaveOutDevice*;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;

inline constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;
inline constexpr DWORD CALLBACK_FUNCTION = 0x00030000;

inline constexpr UINT WOM_OPEN = 0x3BB;
inline constexpr UINT WOM_CLOSE = 0x3BC;
inline constexpr UINT WOM_DONE = 0x3BD;

inline constexpr DWORD WHDR_DONE = 0x1;
inline constexpr DWORD WHDR_PREPARED = 0x2;
inline constexpr DWORD WHDR_INQUEUE = 0x10;

struct WAVEHDR {
  char* lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};

using WaveOutProc = void(CALLBACK*)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                    DWORD_PTR param2);

// Integer PCM of 8 or 16 bits, one or two channels; the callback is a
// WaveOutProc when the flags hold CALLBACK_FUNCTION.
MMRESULT WINAPI waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                            DWORD_PTR instance, DWORD flags);
MMRESULT WINAPI waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT WINAPI waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT WINAPI waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size);
// Returns every queued header, marked done, with its WOM_DONE.
MMRESULT WINAPI waveOutReset(HWAVEOUT device);
MMRESULT WINAPI waveOutClose(HWAVEOUT device);

// Test hooks.
// The call named ("waveOutOpen", "waveOutPrepareHeader", "waveOutWrite")
// fails from its `nth` use on (1 = the first) until reset with null.
void WaveOut_SetFailingCall(const char* call, int nth);
// Sees every header's bytes as the device takes them, in its own format.
using WaveOutCaptureSink = void (*)(const void* data, UINT bytes, const WAVEFORMATEX* format);
void WaveOut_SetCaptureSink(WaveOutCaptureSink sink);
// Devices open now, and headers prepared and not unprepared.
int WaveOut_OpenDevices();
int WaveOut_PreparedHeaders();

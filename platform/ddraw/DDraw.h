// DirectDraw 7 as the media library uses it: an object made by
// CoCreateInstance only to wait for the display's vertical blank.  The blank
// is the next multiple of the display's refresh period on the steady clock,
// as the DXGI output's wait.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/dxcommon/Unknown.h"

inline constexpr GUID CLSID_DirectDraw7 = {
    0x3C305196, 0x50DB, 0x11D3, {0x9C, 0xFE, 0x00, 0xC0, 0x4F, 0xD9, 0x30, 0xC5}};
inline constexpr GUID IID_IDirectDraw7 = {0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};

inline constexpr DWORD DDSCL_NORMAL = 0x8;
inline constexpr DWORD DDSCL_FPUPRESERVE = 0x1000;
inline constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x1;
inline constexpr HRESULT DDERR_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);
inline constexpr HRESULT DDERR_GENERIC = E_FAIL;

struct IDirectDraw7 : IUnknown {
  // The default display device (null) is the only one there is.
  virtual HRESULT STDMETHODCALLTYPE Initialize(const GUID* device) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) = 0;
  // Returns at the start of the next vertical blank.
  virtual HRESULT STDMETHODCALLTYPE WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;
};

// The class factory's entry (platform/ole32).
void* DDraw_CreateObject();

// Test hooks: refuse the object's creation or its Initialize; a refresh rate
// to use instead of the display's (0: the display's); the number of live
// objects and of waits made.
void DDraw_SetRefusals(bool create, bool initialize);
void DDraw_SetRefreshRateOverride(int hertz);
int DDraw_LiveObjectCount();
int DDraw_WaitCount();
// A clock in nanoseconds that a test moves: a wait reads it and moves it on
// to the blank instead of sleeping (null: the steady clock).
struct DDrawTestClock {
  long long (*Now)();
  void (*WaitUntil)(long long nanoSeconds);
};
void DDraw_SetTestClock(const DDrawTestClock* clock);

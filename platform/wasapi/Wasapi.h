// The audio endpoint interfaces (device enumerator, device, shared-mode audio
// client, render client, clock, default-device notifications), standing on
// the one SDL2 audio device (platform/sdlaudio).  The client's buffer is the
// SDL queue: padding is what is still queued, the clock counts what was heard.
// In exclusive mode the device takes its own format (and what a test's
// filter lets through, converted to the device's), and an event-driven
// client's event is signalled whenever the queue has room for a buffer.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"
#include "platform/sdlaudio/WaveFormat.h"

using REFERENCE_TIME = LONGLONG;  // 100-nanosecond units
using UINT32 = std::uint32_t;
using UINT64 = std::uint64_t;

enum EDataFlow { eRender = 0, eCapture = 1, eAll = 2 };
enum ERole { eConsole = 0, eMultimedia = 1, eCommunications = 2 };
enum AUDCLNT_SHAREMODE { AUDCLNT_SHAREMODE_SHARED = 0, AUDCLNT_SHAREMODE_EXCLUSIVE = 1 };

inline constexpr DWORD CLSCTX_ALL = 0x17;
inline constexpr DWORD AUDCLNT_STREAMFLAGS_EVENTCALLBACK = 0x00040000;
inline constexpr HRESULT AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED = static_cast<HRESULT>(0x88890019u);
inline constexpr HRESULT AUDCLNT_E_UNSUPPORTED_FORMAT = static_cast<HRESULT>(0x88890008u);
inline constexpr HRESULT AUDCLNT_E_NOT_INITIALIZED = static_cast<HRESULT>(0x88890001u);
inline constexpr HRESULT AUDCLNT_E_DEVICE_IN_USE = static_cast<HRESULT>(0x8889000Au);
inline constexpr HRESULT AUDCLNT_E_EVENTHANDLE_NOT_EXPECTED = static_cast<HRESULT>(0x88890014u);
inline constexpr HRESULT E_NOTFOUND = static_cast<HRESULT>(0x80070490u);

inline constexpr GUID IID_IUnknownMM = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IMMNotificationClient = {
    0x7991EEC9, 0x7E89, 0x4D85, {0x83, 0x90, 0x6C, 0x70, 0x3C, 0xEC, 0x60, 0xC0}};
inline constexpr GUID IID_IAudioClient = {0x1CB9AD4C, 0xDBFA, 0x4C32, {0xB1, 0x78, 0xC2, 0xF5, 0x68, 0xA7, 0x03, 0xB2}};
inline constexpr GUID IID_IAudioRenderClient = {
    0xF294ACFC, 0x3146, 0x4483, {0xA7, 0xBF, 0xAD, 0xDC, 0xA7, 0xC2, 0x60, 0xE2}};
inline constexpr GUID IID_IAudioClock = {0xCD63314F, 0x3FBA, 0x4A1B, {0x81, 0x2C, 0xEF, 0x96, 0x35, 0x87, 0x28, 0xE7}};

struct IMMNotificationClient {
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT OnDeviceStateChanged(const WCHAR* deviceId, DWORD newState) = 0;
  virtual HRESULT OnDeviceAdded(const WCHAR* deviceId) = 0;
  virtual HRESULT OnDeviceRemoved(const WCHAR* deviceId) = 0;
  virtual HRESULT OnDefaultDeviceChanged(EDataFlow flow, ERole role, const WCHAR* deviceId) = 0;
  virtual HRESULT OnPropertyValueChanged(const WCHAR* deviceId, const void* key) = 0;

 protected:
  ~IMMNotificationClient() = default;
};

struct IAudioRenderClient {
  virtual HRESULT GetBuffer(UINT32 frames, BYTE** data) = 0;
  virtual HRESULT ReleaseBuffer(UINT32 frames, DWORD flags) = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IAudioRenderClient() = default;
};

struct IAudioClock {
  virtual HRESULT GetFrequency(UINT64* frequency) = 0;
  virtual HRESULT GetPosition(UINT64* position, UINT64* qpcPosition) = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IAudioClock() = default;
};

struct IAudioClient {
  virtual HRESULT Initialize(AUDCLNT_SHAREMODE mode, DWORD flags, REFERENCE_TIME duration, REFERENCE_TIME periodicity,
                             const WAVEFORMATEX* format, const GUID* session) = 0;
  virtual HRESULT GetBufferSize(UINT32* frames) = 0;
  virtual HRESULT GetCurrentPadding(UINT32* frames) = 0;
  virtual HRESULT IsFormatSupported(AUDCLNT_SHAREMODE mode, const WAVEFORMATEX* format, WAVEFORMATEX** closest) = 0;
  virtual HRESULT GetMixFormat(WAVEFORMATEX** format) = 0;
  virtual HRESULT GetDevicePeriod(REFERENCE_TIME* defaultPeriod, REFERENCE_TIME* minimumPeriod) = 0;
  virtual HRESULT Start() = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT SetEventHandle(HANDLE event) = 0;
  virtual HRESULT GetService(REFIID iid, void** object) = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IAudioClient() = default;
};

struct IMMDevice {
  virtual HRESULT Activate(REFIID iid, DWORD context, void* params, void** object) = 0;
  // The device's friendly name (the property store's name entry).
  virtual HRESULT GetFriendlyName(WCHAR* name, int units) = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IMMDevice() = default;
};

struct IMMDeviceEnumerator {
  virtual HRESULT GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** device) = 0;
  virtual HRESULT RegisterEndpointNotificationCallback(IMMNotificationClient* client) = 0;
  virtual HRESULT UnregisterEndpointNotificationCallback(IMMNotificationClient* client) = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IMMDeviceEnumerator() = default;
};

// The device enumerator (what the class factory of the enumerator gives).
HRESULT CreateMMDeviceEnumerator(IMMDeviceEnumerator** enumerator);
// Frees memory the interfaces handed out (the mix format).
void CoTaskMemFree(void* block);

// Test hooks.
// Tells every registered notification client that the default device changed.
void MMDevice_NotifyDefaultDeviceChanged(EDataFlow flow, ERole role);
// 1 makes the default endpoint request fail (no device).
void MMDevice_SetNoDevice(int noDevice);
// 1 holds the client: its buffer reads as full and its clock is absent, so
// that nothing is mixed behind the caller's back.
void AudioClient_SetHeld(int held);
// Frames (not 0) that the device's buffer must come to: a shared client
// asked for another duration refuses it as not aligned and reports these
// frames as its buffer size, as devices with a fixed period do.
void AudioClient_SetAlignedFrames(UINT32 frames);
// The formats (of 16-bit or 32-bit integer PCM or 32-bit float) that an
// exclusive client takes, in place of the device's own; null restores it.
using AudioClientFormatFilter = bool (*)(const WAVEFORMATEX* format);
void AudioClient_SetExclusiveFormatFilter(AudioClientFormatFilter filter);
// The next `count` exclusive initialisations of a supported format are
// refused as by a device that another program holds.
void AudioClient_RefuseExclusiveStarts(int count);
// Sees every block a render client releases, in the client's format.
using AudioClientCaptureSink = void (*)(const void* data, UINT32 bytes, const WAVEFORMATEX* format);
void AudioClient_SetCaptureSink(AudioClientCaptureSink sink);

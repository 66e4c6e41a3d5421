// DirectMusic: the loader, the performance with its audio, DirectMusic and
// its port list, and segments of MIDI data, made through CoCreateInstance.
// The performance plays a segment on the MIDI stand-in's synthesiser
// (platform/midi, FluidSynth with the General MIDI sound font): one segment
// at a time, as a primary segment replaces the one before.  Its audio is a
// DirectSound object of the DirectSound stand-in, which the caller keeps as
// its sound output.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"
#include "platform/dsound/DSound.h"
#include "platform/dxcommon/Unknown.h"

inline constexpr GUID CLSID_DirectMusicLoader = {
    0xD2AC2892, 0xB39B, 0x11D1, {0x87, 0x04, 0x00, 0x60, 0x08, 0x93, 0xB1, 0xBD}};
inline constexpr GUID IID_IDirectMusicLoader8 = {
    0x19E7C08C, 0x0A44, 0x4E6A, {0xA1, 0x16, 0x59, 0x5A, 0x7C, 0xD5, 0xDE, 0x8C}};
inline constexpr GUID CLSID_DirectMusicPerformance = {
    0xD2AC2881, 0xB39B, 0x11D1, {0x87, 0x04, 0x00, 0x60, 0x08, 0x93, 0xB1, 0xBD}};
inline constexpr GUID IID_IDirectMusicPerformance8 = {
    0x679C4137, 0xC62E, 0x4147, {0xB2, 0xB4, 0x9D, 0x56, 0x9A, 0xCB, 0x25, 0x4C}};
inline constexpr GUID CLSID_DirectMusic = {
    0x636B9F10, 0x0C7D, 0x11D1, {0x95, 0xB2, 0x00, 0x20, 0xAF, 0xDC, 0x74, 0x21}};
inline constexpr GUID IID_IDirectMusic = {0x6536115A, 0x7B2D, 0x11D2, {0xBA, 0x18, 0x00, 0x00, 0xF8, 0x75, 0xAC, 0x12}};
inline constexpr GUID IID_IDirectMusic8 = {0x2D3629F7, 0x813D, 0x4939, {0x85, 0x08, 0xF0, 0x5C, 0x6B, 0x75, 0xFD, 0x97}};
inline constexpr GUID CLSID_DirectMusicSegment = {
    0xD2AC2882, 0xB39B, 0x11D1, {0x87, 0x04, 0x00, 0x60, 0x08, 0x93, 0xB1, 0xBD}};
inline constexpr GUID IID_IDirectMusicSegment8 = {
    0xC6784488, 0x41A3, 0x418F, {0xAA, 0x15, 0xB3, 0x50, 0x93, 0xBA, 0x42, 0xD4}};
// The performance's master volume (a LONG, hundredths of a decibel).
inline constexpr GUID GUID_PerfMasterVolume = {
    0xD2AC28B1, 0xB39B, 0x11D1, {0x87, 0x04, 0x00, 0x60, 0x08, 0x93, 0xB1, 0xBD}};

// Audio path types of InitAudio.
inline constexpr DWORD DMUS_APATH_SHARED_STEREOPLUSREVERB = 1;
inline constexpr DWORD DMUS_APATH_DYNAMIC_STEREO = 8;
inline constexpr DWORD DMUS_AUDIOF_ALL = 0x3F;
inline constexpr DWORD DMUS_AUDIOPARAMS_FEATURES = 0x00000001;
inline constexpr DWORD DMUS_AUDIOPARAMS_SAMPLERATE = 0x00000004;
inline constexpr DWORD DMUS_PC_INPUTCLASS = 0;
inline constexpr DWORD DMUS_PC_OUTPUTCLASS = 1;
inline constexpr DWORD DMUS_SEG_REPEAT_INFINITE = 0xFFFFFFFF;
inline constexpr DWORD DMUS_OBJ_CLASS = 0x00000002;
inline constexpr DWORD DMUS_OBJ_MEMORY = 0x00008000;
inline constexpr HRESULT DMUS_E_NOT_INIT = static_cast<HRESULT>(0x88781196u);
inline constexpr HRESULT DMUS_E_ALREADY_INITED = static_cast<HRESULT>(0x88781198u);
inline constexpr HRESULT DMUS_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x88781205u);

struct DMUS_AUDIOPARAMS {
  DWORD dwSize;
  BOOL fInitNow;
  DWORD dwValidData;
  DWORD dwFeatures;
  DWORD dwVoices;
  DWORD dwSampleRate;
  GUID clsidDefaultSynth;
};
static_assert(sizeof(DMUS_AUDIOPARAMS) == 40);

struct DMUS_PORTCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  GUID guidPort;
  DWORD dwClass;
  DWORD dwType;
  DWORD dwMemorySize;
  DWORD dwMaxChannelGroups;
  DWORD dwMaxVoices;
  DWORD dwMaxAudioChannels;
  DWORD dwEffectFlags;
  WCHAR wszDescription[128];
};

// What the loader is asked for: here a segment of MIDI data in memory.
struct DMUS_OBJECTDESC {
  DWORD dwSize;
  DWORD dwValidData;
  GUID guidClass;
  const BYTE* pbMemData;
  LONGLONG llMemLength;
};

struct IDirectMusicSegment8 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetRepeats(DWORD repeats) = 0;
  virtual HRESULT STDMETHODCALLTYPE Download(IUnknown* performance) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unload(IUnknown* performance) = 0;

 protected:
  ~IDirectMusicSegment8() = default;
};

struct IDirectMusicLoader8 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetObject(const DMUS_OBJECTDESC* desc, REFIID iid, void** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReleaseObjectByUnknown(IUnknown* object) = 0;

 protected:
  ~IDirectMusicLoader8() = default;
};

struct IDirectMusic8 : IUnknown {
  // S_OK with the port's capabilities, S_FALSE past the last port.
  virtual HRESULT STDMETHODCALLTYPE EnumPort(DWORD index, DMUS_PORTCAPS* caps) = 0;

 protected:
  ~IDirectMusic8() = default;
};

struct IDirectMusicPerformance8 : IUnknown {
  // Makes the performance's DirectMusic and DirectSound (each given back
  // with a reference when asked for); the synthesiser opens with it.
  virtual HRESULT STDMETHODCALLTYPE InitAudio(IDirectMusic8** music, IDirectSound** sound, HWND window,
                                              DWORD pathType, DWORD channels, DWORD features,
                                              DMUS_AUDIOPARAMS* params) = 0;
  virtual HRESULT STDMETHODCALLTYPE PlaySegmentEx(IUnknown* source, const WCHAR* name, IUnknown* transition,
                                                  DWORD flags, LONGLONG startTime, void** segmentState,
                                                  IUnknown* from, IUnknown* audioPath) = 0;
  // A null segment stops everything.
  virtual HRESULT STDMETHODCALLTYPE Stop(IDirectMusicSegment8* segment, void* segmentState, LONG time,
                                         DWORD flags) = 0;
  // S_OK while the segment plays, S_FALSE otherwise.
  virtual HRESULT STDMETHODCALLTYPE IsPlaying(IDirectMusicSegment8* segment, void* segmentState) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetGlobalParam(REFGUID param, const void* data, DWORD bytes) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGlobalParam(REFGUID param, void* data, DWORD bytes) = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseDown() = 0;

 protected:
  ~IDirectMusicPerformance8() = default;
};

// The classes' makers, for the COM stand-in's table.
void* DMusic_CreateLoader();
void* DMusic_CreatePerformance();
void* DMusic_CreateDirectMusic();

// Test hook: the segments alive (made by a loader and not yet released).
int DMusic_LiveSegments();

// The stand-in of the MIDI player library "GuruGuruSMF4.dll": its twelve
// entries, provided to the module registry, over our own SMF reader and
// sequencer and a FluidSynth synthesizer with the General MIDI sound font
// the sound-font packages install as "default-GM.sf2".  Without that sound
// font the module has no entries, as on a machine without the library.
//
// The synthesis is one of the sources of the one SDL device: platform/sdlaudio
// adds it into every block it queues.  One lock covers the entries and the
// synthesis.
//
// Master volume: the value v of GGS4SetMasterVolume gives the gain
//   g = clamp((v + 127) / 115, 0, 1) squared,
// so that v = -12 (the sound manager's volume 100) and above is full, -127
// and below is silent, and the steps between follow a smooth power curve.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/WinTypes.h"

inline constexpr const char* MIDI_STANDIN_MODULE = "GuruGuruSMF4.dll";
inline constexpr const char* MIDI_DEFAULT_SOUND_FONT = "/usr/share/sounds/sf2/default-GM.sf2";
inline constexpr int MIDI_STANDIN_RATE = 48000;

// The play state of GGS4GetPlayerStatus.
inline constexpr int GGS4_STATE_STOP = 0;
inline constexpr int GGS4_STATE_PLAY = 1;
inline constexpr int GGS4_STATE_PAUSE = 2;

// The option bit of GGS4Play that makes the song loop.
inline constexpr int GGS4_PLAY_LOOP = 1;

// Return values: 0 done, or one of these.
inline constexpr int GGS4_ERROR_NO_DEVICE = -1;
inline constexpr int GGS4_ERROR_BAD_DATA = -2;
inline constexpr int GGS4_ERROR_NO_ITEM = -3;
inline constexpr int GGS4_ERROR_BAD_SIZE = -4;

// 20 bytes: the play state, the tempo in per mille of the song's own, the
// position in samples of the output rate (byte 8), the position in
// milliseconds, the times the song looped.
struct GGS4PLAYERSTATUS {
  std::int32_t State;
  std::int32_t Tempo;
  std::int32_t Samples;
  std::int32_t Time;
  std::int32_t LoopCount;
};
static_assert(sizeof(GGS4PLAYERSTATUS) == 20);

// 36 bytes: ticks per quarter, the length in milliseconds (byte 4), the
// length in ticks, the length in samples, the format, the tracks, the loop
// point in ticks and in milliseconds, the channel events.
struct GGS4SMFINFORMATION {
  std::int32_t TimeBase;
  std::int32_t TotalTime;
  std::int32_t TotalTick;
  std::int32_t TotalSamples;
  std::int32_t Format;
  std::int32_t Tracks;
  std::int32_t LoopTick;
  std::int32_t LoopTime;
  std::int32_t Events;
};
static_assert(sizeof(GGS4SMFINFORMATION) == 36);

using GGS4OpenDeviceFunction = int(WINAPI*)(int device, HWND window);
using GGS4PlayFunction = int(WINAPI*)(int option, int listId, int startMs, int fadeInMs, int keyShift);
using GGS4StopFunction = int(WINAPI*)(int fadeOutMs);
using GGS4PauseFunction = int(WINAPI*)();
using GGS4RestartFunction = int(WINAPI*)();
using GGS4SetMasterTempoFunction = int(WINAPI*)(float tempo);
using GGS4SetMasterVolumeFunction = int(WINAPI*)(int volume);
using GGS4GetPlayerStatusFunction = int(WINAPI*)(GGS4PLAYERSTATUS* status, int size);
using GGS4AddListFromMemoryFunction = int(WINAPI*)(const void* image, int size, int option, int listId);
using GGS4DeleteListItemFunction = int(WINAPI*)(int listId);
using GGS4ClearListFunction = int(WINAPI*)();
using GGS4GetSmfInformationFunction = int(WINAPI*)(GGS4SMFINFORMATION* info, int size, int listId);

int WINAPI GGS4OpenDevice(int device, HWND window);
int WINAPI GGS4Play(int option, int listId, int startMs, int fadeInMs, int keyShift);
int WINAPI GGS4Stop(int fadeOutMs);
int WINAPI GGS4Pause();
int WINAPI GGS4Restart();
int WINAPI GGS4SetMasterTempo(float tempo);
int WINAPI GGS4SetMasterVolume(int volume);
int WINAPI GGS4GetPlayerStatus(GGS4PLAYERSTATUS* status, int size);
int WINAPI GGS4AddListFromMemory(const void* image, int size, int option, int listId);
int WINAPI GGS4DeleteListItem(int listId);
int WINAPI GGS4ClearList();
int WINAPI GGS4GetSmfInformation(GGS4SMFINFORMATION* info, int size, int listId);

// The module's entries: all twelve when the sound font can be read, none
// otherwise.
struct PlatformModuleExport;
const PlatformModuleExport* Midi_ModuleExports(std::size_t* count);

// The gain of a master volume value (see above).
float Midi_MasterGain(int volume);
// Adds `frames` stereo float frames of the synthesis at MIDI_STANDIN_RATE
// into the interleaved buffer (the SDL device's mix of sources calls it; an
// offline renderer may too).
void Midi_MixInto(float* interleaved, std::uint32_t frames);
// The list item the player is playing or pausing, 0 when stopped.
int Midi_CurrentListId();
// A gain applied beside the master volume's (the DirectMusic stand-in's
// performance volume), 0 to 1.
void Midi_SetOutputGain(float gain);
// Closes the synthesizer and forgets the list (tests and shutdown).
void Midi_Close();
// Test hook: the sound font used from the next device open (null restores
// the default).
void Midi_SetSoundFontPath(const char* path);

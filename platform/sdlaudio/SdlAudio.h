// The one SDL2 audio device that the audio interfaces of the stand-in push
// their mixed frames into.  Stereo 32-bit float at 48000 Hz; when no real
// device opens, SDL's dummy driver takes its place, so that a caller always
// finds a device that consumes at the real rate.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

struct SdlAudioFormat {
  int rate;
  int channels;
  int bytesPerFrame;  // float samples
  int periodFrames;   // frames the device takes at a time
};

// Opens the device on first use (reference counted); 0 or -1.
int SdlAudio_Open(SdlAudioFormat* format);
void SdlAudio_Close();
int SdlAudio_IsOpen();
// Sources (the MIDI synthesis, the movies' sound) that add their frames into
// every block queued, at the device's rate.  Each source keeps its own lock.
using SdlAudioSource = void (*)(float* interleaved, std::uint32_t frames, int rate);
inline constexpr int kSdlAudioSources = 4;
// Adds a source once; false when kSdlAudioSources are in already.
bool SdlAudio_AddSource(SdlAudioSource source);
void SdlAudio_RemoveSource(SdlAudioSource source);
// Adds every source's frames into a stereo block, as queuing does.
void SdlAudio_MixSources(float* interleaved, std::uint32_t frames, int rate);
// Queues frames for playing, the sources summed in; 0 or -1.
int SdlAudio_Queue(const void* data, std::uint32_t bytes);
// Frames queued and not yet handed to the device.
std::uint32_t SdlAudio_QueuedFrames();
// Frames heard so far since the device opened: pushed minus still queued.
std::uint64_t SdlAudio_HeardFrames();
// The driver in use ("dummy" when none else opened).
const char* SdlAudio_DriverName();

// The DirectShow MP3 kind of the sound converter (kind 4): the PCM that the
// filter graph's sample grabber hands over is collected into one buffer at
// set-up, and blocks are served from it.
#pragma once

#include "Source/Library/Main/VrSoundConvert.h"
#include "platform/dshow/DShow.h"

namespace ViRer {

// The largest PCM buffer the kind allocates for one sound.
inline constexpr LONGLONG DSHOW_MP3_PCM_BYTES_MAX = 1LL << 30;
// Growth steps of the PCM buffer.
inline constexpr LONGLONG DSHOW_MP3_PCM_GROWTH = 1048576;

// The first PCM capacity: ten times the file, within the limit.
LONGLONG DShowMp3_FirstCapacity(LONGLONG fileSize);
// The capacity that holds `needed` bytes, grown from `capacity` in whole
// growth steps; -1 when that passes the limit.
LONGLONG DShowMp3_GrownCapacity(LONGLONG capacity, LONGLONG needed);
// Allocates the first PCM buffer for a file of the given size; 0 or -1.
int DShowMp3_StartPcm(SOUND_CONVERTER* converter, LONGLONG fileSize);
// The grabber's callback: appends the sample's data to the PCM buffer
// (user value: the converter); nothing once the buffer is lost.  0.
HRESULT DShowMp3_CollectPcm(IMediaSample* sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, BOOL typeChanged,
                            void* user);

// Decodes the whole stream through a filter graph: the memory reader, the
// decoder the graph builder inserts, the sample grabber collecting PCM and
// the null renderer in place of the builder's renderer.  0 or -1 (logged).
int DShowMp3_Setup(SOUND_CONVERTER* converter);
int DShowMp3_Decode(SOUND_CONVERTER* converter);
int DShowMp3_Seek(SOUND_CONVERTER* converter, LONGLONG sample);
LONGLONG DShowMp3_GetTotalSize(const SOUND_CONVERTER* converter);
void DShowMp3_Terminate(SOUND_CONVERTER* converter);

}  // namespace ViRer

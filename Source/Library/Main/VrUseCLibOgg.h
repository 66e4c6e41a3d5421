// Ogg Vorbis and Ogg Opus kinds of the sound converter.
#pragma once

#include "Source/Library/Main/VrSoundConvert.h"

namespace ViRer {

int OggVorbis_Setup(SOUND_CONVERTER* converter);
int OggVorbis_Decode(SOUND_CONVERTER* converter);
int OggVorbis_Seek(SOUND_CONVERTER* converter, LONGLONG sample);
LONGLONG OggVorbis_GetTotalSize(const SOUND_CONVERTER* converter);
int OggVorbis_GetLoopArea(const SOUND_CONVERTER* converter, LONGLONG* loopStart, LONGLONG* loopEnd);
void OggVorbis_Terminate(SOUND_CONVERTER* converter);

int OggOpus_Setup(SOUND_CONVERTER* converter);
int OggOpus_Decode(SOUND_CONVERTER* converter);
int OggOpus_Seek(SOUND_CONVERTER* converter, LONGLONG sample);
LONGLONG OggOpus_GetTotalSize(const SOUND_CONVERTER* converter);
void OggOpus_Terminate(SOUND_CONVERTER* converter);

}  // namespace ViRer

// ---------------------------------------------------------------- Ogg Theora movies
namespace ViRer {

struct BASEIMAGE;
struct StreamAccessFunctions;
struct THEORA_DECODE_DATA;

// What a Theora stream holds: its rate, length and picture size.
struct THEORA_MOVIE_INFO {
  double FramesPerSecond;
  int FrameCount;
  int Width, Height;
};

// A decoder over the stream (the functions are copied) with a stock of
// stockCount frames decoded ahead on a thread of its own; null when the
// stream is not an Ogg Theora movie or cannot be played.
THEORA_DECODE_DATA* OggTheora_Open(const StreamAccessFunctions* functions, DWORD_PTR stream, int stockCount,
                                   int option, int noYuvGraphs, void* asyncInfo);
// Stops the thread and frees everything, the Y and UV graphs too.
int OggTheora_Close(THEORA_DECODE_DATA* decoder);
int OggTheora_GetInfo(const THEORA_DECODE_DATA* decoder, THEORA_MOVIE_INFO* info);
int OggTheora_GetCurrentFrame(THEORA_DECODE_DATA* decoder);
// Advances the current frame by n (nothing for n <= 0), past the last frame
// around to the first.
int OggTheora_IncToFrame(THEORA_DECODE_DATA* decoder, int n);
// Moves to the frame, clamped to 0 .. count - 1.
int OggTheora_SeekToFrame(THEORA_DECODE_DATA* decoder, int frame);
int OggTheora_SeekToTime(THEORA_DECODE_DATA* decoder, LONGLONG microSeconds);
// 1 when the wanted forms of the current frame are made, 0 when the frame
// cannot be had (the thread ended, or the data ended without it).
int OggTheora_SetupImage(THEORA_DECODE_DATA* decoder, int wantRgb, int wantYuv, int wantSurface, void* asyncInfo);
// The XRGB frame image, made for the current frame first.
BASEIMAGE* OggTheora_GetBaseImage(THEORA_DECODE_DATA* decoder);
int OggTheora_GetYGraph(const THEORA_DECODE_DATA* decoder);
int OggTheora_GetUVGraph(const THEORA_DECODE_DATA* decoder);
// No hardware YUV surface is made in this build: always null.
void* OggTheora_GetYUVSurface(const THEORA_DECODE_DATA* decoder);
int OggTheora_MarkSurfaceLost(THEORA_DECODE_DATA* decoder);

}  // namespace ViRer

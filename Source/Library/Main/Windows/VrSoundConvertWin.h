// The platform kinds of the sound converter: compressed WAVE and MP3 through
// the Audio Compression Manager (kind 3) and whatever Media Foundation reads
// (kind 5).  The front end (VrSoundConvert) calls these per kind.
#pragma once

#include "Source/Library/Main/VrSoundConvert.h"
#include "platform/acm/Acm.h"

namespace ViRer {

// The entries of "msacm32.dll", in load order.
struct AcmFunctionTable {
  HMODULE Library;
  MMRESULT(WINAPI* acmFormatSuggest)(HACMDRIVER, WAVEFORMATEX*, WAVEFORMATEX*, DWORD, DWORD);
  MMRESULT(WINAPI* acmStreamOpen)
  (LPHACMSTREAM, HACMDRIVER, WAVEFORMATEX*, WAVEFORMATEX*, WAVEFILTER*, DWORD_PTR, DWORD_PTR, DWORD);
  MMRESULT(WINAPI* acmStreamClose)(HACMSTREAM, DWORD);
  MMRESULT(WINAPI* acmMetrics)(HACMOBJ, UINT, LPVOID);
  MMRESULT(WINAPI* acmStreamPrepareHeader)(HACMSTREAM, LPACMSTREAMHEADER, DWORD);
  MMRESULT(WINAPI* acmStreamConvert)(HACMSTREAM, LPACMSTREAMHEADER, DWORD);
  MMRESULT(WINAPI* acmStreamUnprepareHeader)(HACMSTREAM, LPACMSTREAMHEADER, DWORD);
  MMRESULT(WINAPI* acmStreamSize)(HACMSTREAM, DWORD, LPDWORD, DWORD);
};
// The loaded table; a test may wrap an entry (and put it back).
extern AcmFunctionTable g_AcmFunctions;

// 0 when loaded (or already); -1 when the library or an entry is missing.
int LoadAcmFunctions();
int UnloadAcmFunctions();
bool AcmFunctionsLoaded();

// One MPEG audio frame header.
struct MP3_FRAME_INFO {
  BYTE Layer;    // 0 Layer I, 1 Layer II, 2 Layer III
  BYTE Version;  // 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5
  BYTE BitrateIndex;
  BYTE SampleRateIndex;
  BYTE Padding;
  BYTE Channels;
  int SampleRate;       // Hz
  int Bitrate;          // kbit/s
  int FrameSize;        // bytes, padding included
  int SamplesPerFrame;  // per channel
};
// 0 and the fields of a valid header; -1 for bytes that are no header or
// hold an invalid field.
int Mp3_ParseFrameHeader(const BYTE header[4], MP3_FRAME_INFO* info);

// Where the MPEG audio frames of a file lie between its tags.
struct Mp3FrameScan {
  LONGLONG FirstFrame;  // position of the first frame of the stream's highest rate, -1 when none
  LONGLONG DataEnd;
  LONGLONG TotalSamples;
  MP3_FRAME_INFO First;
};
// Scans the converter's stream from audioStart up to audioLimit; -1 when a
// header at a sync does not parse, a frame is empty, or the channels or rate
// change after the first frame.
int Mp3_ScanFrames(SOUND_CONVERTER* converter, LONGLONG audioStart, LONGLONG audioLimit, Mp3FrameScan* scan);

// Kind 3.
int AcmConverter_SetupWave(SOUND_CONVERTER* converter);
int AcmConverter_SetupMp3(SOUND_CONVERTER* converter);
int AcmConverter_Decode(SOUND_CONVERTER* converter);
int AcmConverter_Seek(SOUND_CONVERTER* converter, LONGLONG sample);
LONGLONG AcmConverter_GetTotalSize(const SOUND_CONVERTER* converter);
void AcmConverter_Terminate(SOUND_CONVERTER* converter);

// Kind 5.
int MfConverter_Setup(SOUND_CONVERTER* converter);
int MfConverter_Decode(SOUND_CONVERTER* converter);
int MfConverter_Seek(SOUND_CONVERTER* converter, LONGLONG sample);
LONGLONG MfConverter_GetTotalSize(const SOUND_CONVERTER* converter);
void MfConverter_Terminate(SOUND_CONVERTER* converter);

}  // namespace ViRer

// The Audio Compression Manager ("msacm32.dll"): format suggestion, metrics
// and conversion streams from a compressed wave format to 16-bit PCM.
// Codecs: MPEG Layer-3 and Layers I/II over the shared MPEG audio decoder,
// IMA ADPCM and Microsoft ADPCM over libavcodec; any other format has none.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"
#include "platform/kernel/Kernel.h"
#include "platform/module/Module.h"
#include "platform/sdlaudio/WaveFormat.h"

PLATFORM_DECLARE_HANDLE(HACMDRIVER);
PLATFORM_DECLARE_HANDLE(HACMSTREAM);
PLATFORM_DECLARE_HANDLE(HACMOBJ);
using LPHACMSTREAM = HACMSTREAM*;
struct WAVEFILTER;

inline constexpr WORD WAVE_FORMAT_ADPCM = 0x0002;
inline constexpr WORD WAVE_FORMAT_IMA_ADPCM = 0x0011;
inline constexpr WORD WAVE_FORMAT_MPEG = 0x0050;
inline constexpr WORD WAVE_FORMAT_MPEGLAYER3 = 0x0055;

inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT ACMERR_NOTPOSSIBLE = 512;
inline constexpr MMRESULT ACMERR_UNPREPARED = 514;

inline constexpr DWORD ACM_FORMATSUGGESTF_WFORMATTAG = 0x00010000;
inline constexpr DWORD ACM_STREAMOPENF_QUERY = 0x1;
inline constexpr DWORD ACM_STREAMOPENF_NONREALTIME = 0x4;
inline constexpr DWORD ACM_STREAMCONVERTF_BLOCKALIGN = 0x4;
inline constexpr DWORD ACM_STREAMSIZEF_SOURCE = 0x0;
inline constexpr DWORD ACM_STREAMSIZEF_DESTINATION = 0x1;
inline constexpr UINT ACM_METRIC_MAX_SIZE_FORMAT = 50;
inline constexpr DWORD ACMSTREAMHEADER_STATUSF_DONE = 0x00010000;
inline constexpr DWORD ACMSTREAMHEADER_STATUSF_PREPARED = 0x00020000;

inline constexpr WORD MPEGLAYER3_WFX_EXTRA_BYTES = 12;
inline constexpr WORD MPEGLAYER3_ID_MPEG = 1;

#pragma pack(push, 1)
struct MPEGLAYER3WAVEFORMAT {
  WAVEFORMATEX wfx;
  WORD wID;
  DWORD fdwFlags;
  WORD nBlockSize;
  WORD nFramesPerBlock;
  WORD nCodecDelay;
};
#pragma pack(pop)
static_assert(sizeof(MPEGLAYER3WAVEFORMAT) == 30);

// One conversion: the caller's source and destination, and how much of each
// the conversion used.  cbStruct is sizeof(ACMSTREAMHEADER).
struct ACMSTREAMHEADER {
  DWORD cbStruct;
  DWORD fdwStatus;
  DWORD_PTR dwUser;
  LPBYTE pbSrc;
  DWORD cbSrcLength;
  DWORD cbSrcLengthUsed;
  DWORD_PTR dwSrcUser;
  LPBYTE pbDst;
  DWORD cbDstLength;
  DWORD cbDstLengthUsed;
  DWORD_PTR dwDstUser;
  DWORD dwReservedDriver[10];
};
using LPACMSTREAMHEADER = ACMSTREAMHEADER*;

// Fills the destination format (at least 16 bytes) with the PCM format the
// codec of the source decodes to; ACMERR_NOTPOSSIBLE without such a codec.
MMRESULT WINAPI acmFormatSuggest(HACMDRIVER driver, WAVEFORMATEX* source, WAVEFORMATEX* destination,
                                 DWORD destinationBytes, DWORD flags);
MMRESULT WINAPI acmStreamOpen(LPHACMSTREAM stream, HACMDRIVER driver, WAVEFORMATEX* source, WAVEFORMATEX* destination,
                              WAVEFILTER* filter, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT WINAPI acmStreamClose(HACMSTREAM stream, DWORD flags);
MMRESULT WINAPI acmMetrics(HACMOBJ object, UINT metric, LPVOID value);
MMRESULT WINAPI acmStreamPrepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags);
// Decodes from the source into the destination; the used lengths say how
// much of each was taken.  Source that the codec keeps back (its output did
// not fit) is not counted as used and is handed in again by the caller.
MMRESULT WINAPI acmStreamConvert(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags);
MMRESULT WINAPI acmStreamUnprepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags);
MMRESULT WINAPI acmStreamSize(HACMSTREAM stream, DWORD input, LPDWORD output, DWORD flags);

const PlatformModuleExport* Acm_ModuleExports(std::size_t* count);

// Sample-format records shared by the audio interfaces of the stand-in.
#pragma once

#include "platform/base/WinTypes.h"

// The multimedia calls' results (waveOut, the compression manager).
inline constexpr UINT MMSYSERR_NOERROR = 0;
inline constexpr UINT MMSYSERR_ERROR = 1;
inline constexpr UINT MMSYSERR_BADDEVICEID = 2;
inline constexpr UINT MMSYSERR_INVALHANDLE = 5;
inline constexpr UINT MMSYSERR_NOMEM = 7;
inline constexpr UINT MMSYSERR_INVALPARAM = 11;

inline constexpr WORD WAVE_FORMAT_PCM = 1;
inline constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 3;
// With this tag the real sample format is named by SubFormat in the longer record.
inline constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  // Sample rate times nBlockAlign: 48000 frames of 8 bytes make 384000.
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  // Bytes that follow this record; the extensible form adds 40 - 18 = 22.
  WORD cbSize;
};

struct WAVEFORMATEXTENSIBLE {
  WAVEFORMATEX Format;
  union {
    WORD wValidBitsPerSample;
    WORD wSamplesPerBlock;
    WORD wReserved;
  } Samples;
  DWORD dwChannelMask;
  GUID SubFormat;
};
#pragma pack(pop)

// Five WORDs and two DWORDs make 18; without the packing the compiler would pad to 20 and shift
// what follows.
static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);

inline constexpr DWORD SPEAKER_FRONT_LEFT = 0x1;
inline constexpr DWORD SPEAKER_FRONT_RIGHT = 0x2;

// The two sub-formats: integer PCM and IEEE float.
inline constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = {
    0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// The first field repeats the plain format tag, here 3 as in WAVE_FORMAT_IEEE_FLOAT; the rest is
// the same as for PCM.
inline constexpr GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = {
    0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

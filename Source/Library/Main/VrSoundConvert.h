// The sound converter: encoded sound from a stream to PCM, block by block.
// WAVE (PCM, RF64, float) is read here; Ogg Vorbis and Ogg Opus in
// VrUseCLibOgg; compressed WAVE and MP3 through the Audio Compression
// Manager and Media Foundation in Windows/VrSoundConvertWin, MP3 through
// DirectShow in VrUseCLib.  The record never owns its stream.
#pragma once

#include <cstdint>

#include "platform/acm/Acm.h"
#include "platform/base/WinTypes.h"
#include "platform/sdlaudio/WaveFormat.h"
#include "Source/Library/Main/VrFile.h"

struct IMFSourceReader;
struct IMFMediaType;

namespace ViRer {

class D_SoundConvertMFByteStream;

inline constexpr int SOUND_CONVERTER_WAVE = 0;
inline constexpr int SOUND_CONVERTER_OGG_VORBIS = 1;
inline constexpr int SOUND_CONVERTER_OGG_OPUS = 2;
inline constexpr int SOUND_CONVERTER_ACM = 3;
inline constexpr int SOUND_CONVERTER_DSHOW_MP3 = 4;
inline constexpr int SOUND_CONVERTER_MEDIA_FOUNDATION = 5;

// Bits of the skip mask of SoundConverter_Setup.
inline constexpr int SOUND_CONVERTER_SKIP_WAVE = 1 << 0;
inline constexpr int SOUND_CONVERTER_SKIP_VORBIS = 1 << 1;
inline constexpr int SOUND_CONVERTER_SKIP_OPUS = 1 << 2;
inline constexpr int SOUND_CONVERTER_SKIP_ACM_WAVE = 1 << 3;
inline constexpr int SOUND_CONVERTER_SKIP_ACM_MP3 = 1 << 4;
inline constexpr int SOUND_CONVERTER_SKIP_DSHOW_MP3 = 1 << 5;
inline constexpr int SOUND_CONVERTER_SKIP_MEDIA_FOUNDATION = 1 << 6;
// Every kind but the one(s) named.
inline constexpr int SOUND_CONVERTER_SKIP_ALL = 0x7F;

struct SoundConverterStream {
  StreamAccessFunctions Functions;
  DWORD_PTR Data;
};

struct WaveConverterArea {
  BYTE* SourceBuffer;  // one block of float or wide-integer source; null for 8/16-bit PCM
  LONGLONG SourceBufferSize;
  LONGLONG LoopStart;  // first smpl loop, -1 when none
  LONGLONG LoopEnd;
  WAVEFORMATEX SourceFormat;
};

struct AcmConverterArea {
  WAVEFORMATEX* SourceFormat;  // the file's fmt chunk, or the Layer-3 format built for an MP3 file
  HACMSTREAM MainStream;
  HACMSTREAM PrerollStream;
  BYTE* SourceData;  // the whole compressed data
  LONGLONG SourceDataSize;
  LONGLONG MainSourcePosition;
  LONGLONG TotalSamples;  // counted by the MP3 frame scan, -1 for WAVE
  LONGLONG PrerollSourcePosition;
  LONGLONG PrerollOutputPosition;
  BYTE* PrerollBuffer;
};

struct MfConverterArea {
  IMFSourceReader* Reader;
  IMFMediaType* CurrentType;    // what the reader delivers
  IMFMediaType* RequestedType;  // the PCM type asked for
  D_SoundConvertMFByteStream* ByteStream;
  LONGLONG Duration;  // 100 ns units
  int SampleBufferCapacity;
  BYTE* SampleBuffer;  // the last sample's data
  int SampleReadPosition;
  int SampleLength;
};

struct DShowConverterArea {
  BYTE* PcmBuffer;  // the whole decoded sound; null once lost to a failed growth
  LONGLONG PcmCapacity;
  LONGLONG PcmLength;
  LONGLONG ReadPosition;
};

// Kept inline for the Ogg decoders; sized for their state.
struct alignas(16) OggConverterArea {
  BYTE Bytes[1024 + 512];
};

struct SOUND_CONVERTER {
  int InitializeFlag;
  int EndFlag;
  int Kind;
  SoundConverterStream Stream;
  LONGLONG DataTop;
  LONGLONG DataSize;
  WAVEFORMATEX OutFormat;
  union {
    WaveConverterArea Wave;
    OggConverterArea Ogg;
    AcmConverterArea Acm;
    MfConverterArea Mf;
    DShowConverterArea DShow;
  } Area;
  BYTE* DestData;
  LONGLONG DestDataSize;
  LONGLONG DestDataValidNum;
  LONGLONG DestDataCompNum;
  LONGLONG DestDataCompNumAll;  // output position in bytes
  LONGLONG PrerollTarget;
  int OggBytesPerSample;
  int OggAltDecoderFlag;
};

int StartSoundConvert();
int EndSoundConvert();
int IsSoundConvertStarted();

int SoundConverter_Setup(SOUND_CONVERTER* converter, const StreamAccessFunctions* functions, DWORD_PTR streamData,
                         int skipMask, int oggBytesPerSample, int oggAltDecoderFlag);
int SoundConverter_Terminate(SOUND_CONVERTER* converter);
size_t SoundConverter_Read(SOUND_CONVERTER* converter, void* destination, size_t bytes);
int SoundConverter_SeekSample(SOUND_CONVERTER* converter, LONGLONG sample);
int SoundConverter_SetPrerollSample(SOUND_CONVERTER* converter, LONGLONG sample);
int SoundConverter_GetOutputFormat(const SOUND_CONVERTER* converter, WAVEFORMATEX* format);
LONGLONG SoundConverter_GetTotalSize(const SOUND_CONVERTER* converter);
int SoundConverter_GetLoopArea(const SOUND_CONVERTER* converter, LONGLONG* loopStart, LONGLONG* loopEnd);
int SoundConverter_IsEnd(const SOUND_CONVERTER* converter);
int SoundConverter_ConvertWhole(SOUND_CONVERTER* converter, WAVEFORMATEX* format, void** data, LONGLONG* bytes);

// The WAVE kind, used by the front end.
int WaveConverter_Setup(SOUND_CONVERTER* converter);
int WaveConverter_Decode(SOUND_CONVERTER* converter);
int WaveConverter_Seek(SOUND_CONVERTER* converter, LONGLONG sample);
LONGLONG WaveConverter_GetTotalSize(const SOUND_CONVERTER* converter);
void WaveConverter_Terminate(SOUND_CONVERTER* converter);

// Helpers of the kinds over the record's stream.
struct SoundChunkHeader {
  char id[4];
  DWORD size;
};
int SoundConverter_ReadChunkHeader(SOUND_CONVERTER* converter, SoundChunkHeader* header);
// A chunk size rounded up to even, as chunks are laid out.
LONGLONG SoundConverter_EvenSize(LONGLONG size);
// Scans from the current position for a chunk named id, stopping at `limit`
// (or the stream's end when limit < 0); skipDataSize >= 0 replaces the size
// of a "data" chunk met on the way.  The stream is left after its header.
int SoundConverter_FindChunk(SOUND_CONVERTER* converter, const char* id, LONGLONG limit, SoundChunkHeader* header,
                             LONGLONG skipDataSize = -1);
size_t SoundConverter_StreamRead(SOUND_CONVERTER* converter, void* buffer, size_t bytes);
int SoundConverter_StreamSeek(SOUND_CONVERTER* converter, LONGLONG offset, int origin);
LONGLONG SoundConverter_StreamTell(SOUND_CONVERTER* converter);
// Cuts DataSize to the bytes the stream holds after DataTop and leaves the
// stream where it was; -1 when no data is left or the stream cannot seek.
int SoundConverter_ClampDataSize(SOUND_CONVERTER* converter);

// The highest sample rate a WAVE file may state: above every rate the mixer
// and the audio device formats are used with.  A file stating more is
// refused before anything is sized from its rate.
inline constexpr DWORD SOUND_CONVERT_SAMPLE_RATE_MAX = 384000;
inline bool SoundConverter_RateFits(DWORD rate) { return rate >= 1 && rate <= SOUND_CONVERT_SAMPLE_RATE_MAX; }

}  // namespace ViRer

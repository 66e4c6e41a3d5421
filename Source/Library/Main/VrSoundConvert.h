// The sound converter: encoded sound from a stream to PCM, block by block.
// WAVE (PCM, RF64, float) is read here; Ogg Vorbis and Ogg Opus in
// VrUseCLibOgg.  The record never owns its stream.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"
#include "platform/sdlaudio/WaveFormat.h"
#include "Source/Library/Main/VrFile.h"

namespace ViRer {

inline constexpr int SOUND_CONVERTER_WAVE = 0;
inline constexpr int SOUND_CONVERTER_OGG_VORBIS = 1;
inline constexpr int SOUND_CONVERTER_OGG_OPUS = 2;

// Bits of the skip mask of SoundConverter_Setup.
inline constexpr int SOUND_CONVERTER_SKIP_WAVE = 1 << 0;
inline constexpr int SOUND_CONVERTER_SKIP_VORBIS = 1 << 1;
inline constexpr int SOUND_CONVERTER_SKIP_OPUS = 1 << 2;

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
size_t SoundConverter_StreamRead(SOUND_CONVERTER* converter, void* buffer, size_t bytes);
int SoundConverter_StreamSeek(SOUND_CONVERTER* converter, LONGLONG offset, int origin);
LONGLONG SoundConverter_StreamTell(SOUND_CONVERTER* converter);

}  // namespace ViRer

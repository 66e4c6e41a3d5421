// The converter front end: set-up over the kinds in order, reading through
// the output buffer, seeking, totals and whole conversion.
#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSoundConvert.h"
#include "Source/Library/Main/VrUseCLibOgg.h"
#include "Source/Library/Main/VrUseCLib_DirectShow.h"
#include "Source/Library/Main/Windows/VrSoundConvertWin.h"

namespace ViRer {

namespace {

const char kSource[] = "VrSoundConvert_Front.cpp";
// A target fewer than 16 output bytes from the current position, on either side, is not worth a
// seek. A distance of exactly 16 is carried out, which SoundConverter_ConvertWhole relies on.
constexpr LONGLONG kSeekIgnoreBytes = 16;

int g_SoundConvertStarted = 0;

struct ConverterKind {
  int kind;
  int skipBit;
  int (*setup)(SOUND_CONVERTER*);
  bool rewindOnFailure;  // the MP3 set-ups leave the stream where they put it
};

// Tried from top to bottom until one set-up returns 0, so the order decides who gets a stream that
// several could open. ACM has two entries so that each can be skipped on its own; both store the
// same Kind and share the ACM functions in the switches below.
const ConverterKind kKinds[] = {
    {SOUND_CONVERTER_WAVE, SOUND_CONVERTER_SKIP_WAVE, WaveConverter_Setup, true},
    {SOUND_CONVERTER_OGG_VORBIS, SOUND_CONVERTER_SKIP_VORBIS, OggVorbis_Setup, true},
    {SOUND_CONVERTER_OGG_OPUS, SOUND_CONVERTER_SKIP_OPUS, OggOpus_Setup, true},
    {SOUND_CONVERTER_ACM, SOUND_CONVERTER_SKIP_ACM_WAVE, AcmConverter_SetupWave, true},
    {SOUND_CONVERTER_ACM, SOUND_CONVERTER_SKIP_ACM_MP3, AcmConverter_SetupMp3, false},
    {SOUND_CONVERTER_DSHOW_MP3, SOUND_CONVERTER_SKIP_DSHOW_MP3, DShowMp3_Setup, false},
    {SOUND_CONVERTER_MEDIA_FOUNDATION, SOUND_CONVERTER_SKIP_MEDIA_FOUNDATION, MfConverter_Setup, true},
};

int DecodeBlock(SOUND_CONVERTER* c) {
  switch (c->Kind) {
    case SOUND_CONVERTER_WAVE: return WaveConverter_Decode(c);
    case SOUND_CONVERTER_OGG_VORBIS: return OggVorbis_Decode(c);
    case SOUND_CONVERTER_OGG_OPUS: return OggOpus_Decode(c);
    case SOUND_CONVERTER_ACM: return AcmConverter_Decode(c);
    case SOUND_CONVERTER_DSHOW_MP3: return DShowMp3_Decode(c);
    case SOUND_CONVERTER_MEDIA_FOUNDATION: return MfConverter_Decode(c);
  }
  return -1;
}

void TerminateKind(SOUND_CONVERTER* c) {
  switch (c->Kind) {
    case SOUND_CONVERTER_WAVE: WaveConverter_Terminate(c); break;
    case SOUND_CONVERTER_OGG_VORBIS: OggVorbis_Terminate(c); break;
    case SOUND_CONVERTER_OGG_OPUS: OggOpus_Terminate(c); break;
    case SOUND_CONVERTER_ACM: AcmConverter_Terminate(c); break;
    case SOUND_CONVERTER_DSHOW_MP3: DShowMp3_Terminate(c); break;
    case SOUND_CONVERTER_MEDIA_FOUNDATION: MfConverter_Terminate(c); break;
  }
}

}  // namespace

// The flag is set before LoadAcmFunctions runs and stays set whatever that returns, so
// EndSoundConvert still does its unload after a failed load.
int StartSoundConvert() {
  if (g_SoundConvertStarted) return -1;
  g_SoundConvertStarted = 1;
  return LoadAcmFunctions();
}

int EndSoundConvert() {
  if (!g_SoundConvertStarted) return -1;
  g_SoundConvertStarted = 0;
  UnloadAcmFunctions();
  return 0;
}

int IsSoundConvertStarted() { return g_SoundConvertStarted; }

size_t SoundConverter_StreamRead(SOUND_CONVERTER* c, void* buffer, size_t bytes) {
  return c->Stream.Functions.Read(buffer, 1, bytes, c->Stream.Data);
}

int SoundConverter_StreamSeek(SOUND_CONVERTER* c, LONGLONG offset, int origin) {
  return c->Stream.Functions.Seek(c->Stream.Data, offset, origin);
}

LONGLONG SoundConverter_StreamTell(SOUND_CONVERTER* c) { return c->Stream.Functions.Tell(c->Stream.Data); }

// Cuts DataSize to the bytes between DataTop and the end of the stream, then goes back to where
// the stream stood. With DataTop 44, a stream of 1000 bytes and a claim of 2000, DataSize becomes
// 956. No data left, or a failed seek, gives -1.
int SoundConverter_ClampDataSize(SOUND_CONVERTER* c) {
  const LONGLONG here = SoundConverter_StreamTell(c);
  if (SoundConverter_StreamSeek(c, 0, 2) != 0) return -1;
  const LONGLONG left = SoundConverter_StreamTell(c) - c->DataTop;
  if (c->DataSize > left) c->DataSize = left;
  return c->DataSize > 0 && SoundConverter_StreamSeek(c, here, 0) == 0 ? 0 : -1;
}

int SoundConverter_Setup(SOUND_CONVERTER* c, const StreamAccessFunctions* functions, DWORD_PTR streamData, int skipMask,
                         int oggBytesPerSample, int oggAltDecoderFlag) {
  std::memset(c, 0, sizeof(*c));
  c->OggBytesPerSample = oggBytesPerSample == 1 ? 1 : 2;
  c->OggAltDecoderFlag = oggAltDecoderFlag;
  // The function table is copied, so the caller's may go away; whatever streamData refers to must
  // last as long as the converter.
  c->Stream.Functions = *functions;
  c->Stream.Data = streamData;
  SoundConverter_StreamSeek(c, 0, 0);
  bool accepted = false;
  for (const ConverterKind& k : kKinds) {
    if (skipMask & k.skipBit) continue;
    if (k.setup(c) == 0) {
      c->Kind = k.kind;
      accepted = true;
      break;
    }
    // A refused set-up may already have read part of the stream, so the next one has to start from
    // byte 0 again.
    if (k.rewindOnFailure) SoundConverter_StreamSeek(c, 0, 0);
  }
  if (!accepted) return -1;
  c->InitializeFlag = 0;
  c->EndFlag = 0;
  c->DestData = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(c->DestDataSize), kSource, __LINE__));
  if (c->DestData == nullptr) {
    // The kind's own resources exist by now, and SoundConverter_Terminate refuses a converter
    // whose InitializeFlag is 0, so they are released here.
    TerminateKind(c);
    return -1;
  }
  c->DestDataValidNum = 0;
  c->DestDataCompNum = 0;
  c->DestDataCompNumAll = 0;
  c->InitializeFlag = 1;
  return 0;
}

int SoundConverter_Terminate(SOUND_CONVERTER* c) {
  if (c == nullptr || c->InitializeFlag == 0) return -1;
  FreeTrackedMemory(c->DestData);
  c->DestData = nullptr;
  TerminateKind(c);
  c->InitializeFlag = 0;
  return 0;
}

// DestData holds one decoded block. DestDataValidNum counts its bytes not yet handed out,
// DestDataCompNum is the offset of the next one, and DestDataCompNumAll is the position in the
// whole output. Reading 300 bytes of a 1000-byte block leaves 700 valid at offset 300.
size_t SoundConverter_Read(SOUND_CONVERTER* c, void* destination, size_t bytes) {
  if (c->InitializeFlag == 0 || c->EndFlag || bytes == 0) return 0;
  BYTE* out = static_cast<BYTE*>(destination);
  size_t total = 0;
  while (total < bytes) {
    if (c->DestDataValidNum <= 0) {
      c->DestDataCompNum = 0;
      // A block that decodes to nothing counts as the end as well; otherwise the loop would never
      // finish. EndFlag then makes later reads return 0 until a seek clears it.
      if (DecodeBlock(c) != 0 || c->DestDataValidNum <= 0) {
        c->EndFlag = 1;
        break;
      }
    }
    size_t n = bytes - total;
    if (static_cast<LONGLONG>(n) > c->DestDataValidNum) n = static_cast<size_t>(c->DestDataValidNum);
    std::memcpy(out + total, c->DestData + c->DestDataCompNum, n);
    c->DestDataValidNum -= static_cast<LONGLONG>(n);
    c->DestDataCompNum += static_cast<LONGLONG>(n);
    c->DestDataCompNumAll += static_cast<LONGLONG>(n);
    total += n;
  }
  return total;
}

// The sample argument counts frames: with an nBlockAlign of 4, sample 1000 is byte 4000. From
// position 3990 the distance is 10, so the call returns 0 and moves nothing.
int SoundConverter_SeekSample(SOUND_CONVERTER* c, LONGLONG sample) {
  const LONGLONG target = sample * c->OutFormat.nBlockAlign;
  const LONGLONG distance = target - c->DestDataCompNumAll;
  if (distance < kSeekIgnoreBytes && distance > -kSeekIgnoreBytes) return 0;
  int result = -1;
  switch (c->Kind) {
    case SOUND_CONVERTER_WAVE: result = WaveConverter_Seek(c, sample); break;
    case SOUND_CONVERTER_OGG_VORBIS: result = OggVorbis_Seek(c, sample); break;
    case SOUND_CONVERTER_OGG_OPUS: result = OggOpus_Seek(c, sample); break;
    case SOUND_CONVERTER_ACM: result = AcmConverter_Seek(c, sample); break;
    case SOUND_CONVERTER_DSHOW_MP3: result = DShowMp3_Seek(c, sample); break;
    case SOUND_CONVERTER_MEDIA_FOUNDATION: result = MfConverter_Seek(c, sample); break;
  }
  c->EndFlag = 0;
  return result;
}

int SoundConverter_SetPrerollSample(SOUND_CONVERTER* c, LONGLONG sample) {
  c->PrerollTarget = sample * c->OutFormat.nBlockAlign;
  return 0;
}

int SoundConverter_GetOutputFormat(const SOUND_CONVERTER* c, WAVEFORMATEX* format) {
  *format = c->OutFormat;
  return 0;
}

LONGLONG SoundConverter_GetTotalSize(const SOUND_CONVERTER* c) {
  switch (c->Kind) {
    case SOUND_CONVERTER_WAVE: return WaveConverter_GetTotalSize(c);
    case SOUND_CONVERTER_OGG_VORBIS: return OggVorbis_GetTotalSize(c);
    case SOUND_CONVERTER_OGG_OPUS: return OggOpus_GetTotalSize(c);
    case SOUND_CONVERTER_ACM: return AcmConverter_GetTotalSize(c);
    case SOUND_CONVERTER_DSHOW_MP3: return DShowMp3_GetTotalSize(c);
    case SOUND_CONVERTER_MEDIA_FOUNDATION: return MfConverter_GetTotalSize(c);
  }
  return 0;
}

int SoundConverter_GetLoopArea(const SOUND_CONVERTER* c, LONGLONG* loopStart, LONGLONG* loopEnd) {
  // Both outputs stay -1 unless a loop is found, and either pointer may be null.
  if (loopStart) *loopStart = -1;
  if (loopEnd) *loopEnd = -1;
  LONGLONG start = -1, end = -1;
  int result = -1;
  if (c->Kind == SOUND_CONVERTER_WAVE) {
    start = c->Area.Wave.LoopStart;
    end = c->Area.Wave.LoopEnd;
    result = start >= 0 && end >= 0 ? 0 : -1;
  } else if (c->Kind == SOUND_CONVERTER_OGG_VORBIS) {
    result = OggVorbis_GetLoopArea(c, &start, &end);
  }
  if (result != 0) return -1;
  if (loopStart) *loopStart = start;
  if (loopEnd) *loopEnd = end;
  return 0;
}

int SoundConverter_IsEnd(const SOUND_CONVERTER* c) { return c->EndFlag; }

// Converts from the first frame to the end into one block, which passes to the caller on success.
// The outputs are written only then, and the byte count can be below the total when the stream
// runs out early.
int SoundConverter_ConvertWhole(SOUND_CONVERTER* c, WAVEFORMATEX* format, void** data, LONGLONG* bytes) {
  const LONGLONG total = SoundConverter_GetTotalSize(c);
  if (total < 0) return -1;
  // An empty sound still gets one byte, so it also hands back a real block.
  BYTE* buffer = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(total > 0 ? total : 1), kSource, __LINE__));
  if (buffer == nullptr) return -1;
  SoundConverter_SeekSample(c, 0);
  // A position of 1 to 15 survives the first seek. Setting the counter to 16 makes the distance
  // -16, which SoundConverter_SeekSample no longer ignores.
  if (c->DestDataCompNumAll != 0) {
    // A seek inside the ignore distance: go to the start for real.
    c->DestDataCompNumAll = kSeekIgnoreBytes;
    SoundConverter_SeekSample(c, 0);
  }
  LONGLONG got = 0;
  // Without a SourceBuffer the file's bytes already are the output format, so they go straight
  // into the block and bypass DestData.
  if (c->Kind == SOUND_CONVERTER_WAVE && c->Area.Wave.SourceBuffer == nullptr) {
    got = static_cast<LONGLONG>(SoundConverter_StreamRead(c, buffer, static_cast<size_t>(total)));
    const int align = c->OutFormat.nBlockAlign;
    // A cut-off last frame is dropped: 1003 bytes at an align of 4 become 1000.
    got -= got % align;
  } else {
    got = static_cast<LONGLONG>(SoundConverter_Read(c, buffer, static_cast<size_t>(total)));
  }
  *format = c->OutFormat;
  *data = buffer;
  *bytes = got;
  return 0;
}

}  // namespace ViRer

// The WAVE kind of the sound converter: RIFF and RF64 files of 8- to 32-bit
// integer PCM or 32-bit float, with the first loop of a smpl chunk.  Every
// size the file states is checked before it is used.
#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSoundConvert.h"

namespace ViRer {

namespace {

const char kSource[] = "VrSoundConvert_Wave.cpp";
constexpr DWORD kFmtChunkMax = 1024;
constexpr size_t kSmplLoopBytes = 60;  // 36-byte header and one loop record
constexpr int kMaxChannels = 8;

// The top byte is widened to DWORD first, because a value of 128 or more shifted left by 24 does
// not fit an int.
DWORD Le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
LONGLONG Le64(const BYTE* p) { return static_cast<LONGLONG>(Le32(p)) | (static_cast<LONGLONG>(Le32(p + 4)) << 32); }

// Channels, rate and block align of the file must describe whole samples
// at a rate in range.
bool IsUsableFormat(const WAVEFORMATEX& f) {
  if (f.nChannels < 1 || f.nChannels > kMaxChannels || !SoundConverter_RateFits(f.nSamplesPerSec)) return false;
  const int bits = f.wBitsPerSample;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  // Stereo 24-bit must state 2 * 24 / 8 = 6 bytes a frame. Later divisions by nBlockAlign rely on
  // this check to rule out 0.
  return f.nBlockAlign == f.nChannels * bits / 8;
}

void MakePcm16Format(const WAVEFORMATEX& source, WAVEFORMATEX* out) {
  *out = WAVEFORMATEX{};
  out->wFormatTag = WAVE_FORMAT_PCM;
  out->nChannels = source.nChannels;
  out->nSamplesPerSec = source.nSamplesPerSec;
  out->wBitsPerSample = 16;
  out->nBlockAlign = static_cast<WORD>(source.nChannels * 2);
  out->nAvgBytesPerSec = out->nBlockAlign * source.nSamplesPerSec;
}

// The integer or float sub-format of an extensible format, else 0.
WORD ExtensibleTag(const BYTE* chunk, DWORD size) {
  if (size < sizeof(WAVEFORMATEXTENSIBLE)) return 0;
  GUID sub;
  std::memcpy(&sub, chunk + 24, sizeof(sub));
  if (sub == KSDATAFORMAT_SUBTYPE_PCM) return WAVE_FORMAT_PCM;
  if (sub == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT) return WAVE_FORMAT_IEEE_FLOAT;
  return 0;
}

// Fills SourceFormat and OutFormat from the fmt chunk the stream stands in. PCM of 8 or 16 bits
// passes unchanged and leaves SourceBuffer null, which the other methods take to mean that no
// conversion is needed. Wider PCM and 32-bit float come out as 16-bit PCM by way of SourceBuffer.
int ReadFormat(SOUND_CONVERTER* c, const SoundChunkHeader& h) {
  if (h.size < 16 || h.size > kFmtChunkMax) return -1;
  BYTE chunk[kFmtChunkMax];
  if (SoundConverter_StreamRead(c, chunk, h.size) != h.size) return -1;
  // Chunks are padded to an even length, so an odd one has one more byte to skip before the next
  // header.
  if (h.size & 1) SoundConverter_StreamSeek(c, 1, 1);
  WaveConverterArea& w = c->Area.Wave;
  std::memset(&w.SourceFormat, 0, sizeof(w.SourceFormat));
  std::memcpy(&w.SourceFormat, chunk, h.size < 18 ? h.size : 18);
  WAVEFORMATEX f = w.SourceFormat;
  if (f.wFormatTag == WAVE_FORMAT_EXTENSIBLE) f.wFormatTag = ExtensibleTag(chunk, h.size);
  // A 16-byte chunk takes its bits from the block align: 6 bytes a frame over 2 channels gives 24.
  // The channel test keeps the divisor from being 0.
  if (h.size == 16 && f.nChannels > 0) {
    f.wBitsPerSample = static_cast<WORD>(f.nBlockAlign / f.nChannels * 8);
    f.cbSize = 0;
  }
  if (!IsUsableFormat(f)) return -1;
  if (f.wFormatTag == WAVE_FORMAT_PCM && f.wBitsPerSample <= 16) {
    c->OutFormat = f;
    c->OutFormat.cbSize = 0;
    c->OutFormat.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
    w.SourceFormat = f;
    return 0;
  }
  if (f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT && f.wBitsPerSample != 32) return -1;
  if (f.wFormatTag != WAVE_FORMAT_PCM && f.wFormatTag != WAVE_FORMAT_IEEE_FLOAT) return -1;
  w.SourceFormat = f;
  MakePcm16Format(f, &c->OutFormat);
  // One second of source frames. DestDataSize is one second of output, so a full SourceBuffer
  // converts into exactly one full DestData.
  w.SourceBufferSize = static_cast<LONGLONG>(f.nBlockAlign) * f.nSamplesPerSec;
  w.SourceBuffer = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(w.SourceBufferSize), kSource, __LINE__));
  return w.SourceBuffer ? 0 : -1;
}

void ReadSmplChunk(SOUND_CONVERTER* c, const SoundChunkHeader& h) {
  if (h.size < kSmplLoopBytes) return;
  BYTE chunk[kSmplLoopBytes];
  if (SoundConverter_StreamRead(c, chunk, kSmplLoopBytes) != kSmplLoopBytes) return;
  // The first loop record begins at byte 36; behind its two leading 4-byte fields the start stands
  // at 44 and the end at 48.
  c->Area.Wave.LoopStart = Le32(chunk + 44);
  c->Area.Wave.LoopEnd = Le32(chunk + 48);
}

// Looks behind the data chunk first, then between the WAVE mark and the data. Finding no loop is
// no error: LoopStart and LoopEnd just stay -1. The search leaves the stream wherever it stopped,
// so SetupBody seeks back to DataTop afterwards.
void FindLoop(SOUND_CONVERTER* c, LONGLONG afterWave, LONGLONG dataTop, LONGLONG dataChunkSize, bool rf64) {
  SoundChunkHeader h;
  if (SoundConverter_StreamSeek(c, dataTop + SoundConverter_EvenSize(dataChunkSize), 0) == 0 &&
      SoundConverter_FindChunk(c, "smpl", -1, &h, rf64 ? dataChunkSize : -1) == 0) {
    ReadSmplChunk(c, h);
    return;
  }
  if (SoundConverter_StreamSeek(c, afterWave, 0) == 0 && SoundConverter_FindChunk(c, "smpl", dataTop, &h) == 0)
    ReadSmplChunk(c, h);
}

int SetupBody(SOUND_CONVERTER* c) {
  WaveConverterArea& w = c->Area.Wave;
  BYTE head[12];
  if (SoundConverter_StreamRead(c, head, 12) != 12) return -1;
  const bool rf64 = std::memcmp(head, "RF64", 4) == 0;
  if (!rf64 && std::memcmp(head, "RIFF", 4) != 0) return -1;
  if (std::memcmp(head + 8, "WAVE", 4) != 0) return -1;
  const LONGLONG afterWave = SoundConverter_StreamTell(c);
  SoundChunkHeader h;
  LONGLONG ds64DataSize = -1;
  if (rf64) {
    if (SoundConverter_FindChunk(c, "ds64", -1, &h) != 0 || h.size < 28) return -1;
    BYTE ds64[28];
    if (SoundConverter_StreamRead(c, ds64, 28) != 28) return -1;
    // In an RF64 file the 64-bit data size at byte 8 of ds64 replaces the 32-bit size in the data
    // chunk's header.
    ds64DataSize = Le64(ds64 + 8);
    if (ds64DataSize < 0) return -1;
    SoundConverter_StreamSeek(c, SoundConverter_EvenSize(h.size) - 28, 1);
  }
  if (SoundConverter_FindChunk(c, "fmt ", -1, &h) != 0) return -1;
  w.LoopStart = w.LoopEnd = -1;
  if (ReadFormat(c, h) != 0) return -1;
  if (SoundConverter_FindChunk(c, "data", -1, &h) != 0) return -1;
  c->DataTop = SoundConverter_StreamTell(c);
  const LONGLONG dataChunkSize = rf64 ? ds64DataSize : h.size;
  const int sourceAlign = w.SourceFormat.nBlockAlign;
  // The data can hold no more than the bytes left in the file.
  c->DataSize = dataChunkSize;
  if (SoundConverter_ClampDataSize(c) != 0) return -1;
  // Only whole frames count, so that decoding and totals never see part of one.
  c->DataSize -= c->DataSize % sourceAlign;
  c->DestDataSize = c->OutFormat.nAvgBytesPerSec;
  FindLoop(c, afterWave, c->DataTop, dataChunkSize, rf64);
  return SoundConverter_StreamSeek(c, c->DataTop, 0) == 0 ? 0 : -1;
}

// Full scale is 32768 and the fraction is cut off: 0.5 gives 16384, while 1.0 would give 32768 and
// is held at 32767. The first test is a negation so that NaN, which fails every ordering
// comparison, is caught there and becomes 0; converting it to short would be undefined.
short FloatToShort(float v) {
  const float s = v * 32768.0f;
  if (!(s > -32768.0f)) return s != s ? 0 : -32768;
  if (s > 32767.0f) return 32767;
  return static_cast<short>(s);
}

void ConvertFloatBlock(const BYTE* in, short* out, size_t samples) {
  for (size_t i = 0; i < samples; ++i) {
    float v;
    std::memcpy(&v, in + i * 4, 4);
    out[i] = FloatToShort(v);
  }
}

// 24- and 32-bit integer samples keep their upper 16 bits.
void ConvertWideBlock(const BYTE* in, short* out, size_t samples, int bytesPerSample) {
  for (size_t i = 0; i < samples; ++i) {
    // Samples are little-endian, so the upper 16 bits are the last two bytes: the 24-bit bytes 56
    // 34 12 (hex) give 0x1234, read from offset 1.
    const BYTE* p = in + i * bytesPerSample + (bytesPerSample - 2);
    out[i] = static_cast<short>(p[0] | (p[1] << 8));
  }
}

}  // namespace

int SoundConverter_ReadChunkHeader(SOUND_CONVERTER* c, SoundChunkHeader* h) {
  BYTE raw[8];
  if (SoundConverter_StreamRead(c, raw, 8) != 8) return -1;
  std::memcpy(h->id, raw, 4);
  h->size = Le32(raw + 4);
  return 0;
}

LONGLONG SoundConverter_EvenSize(LONGLONG size) { return size + (size & 1); }

// Leaves the stream just behind the header of the chunk it finds. Every round moves on by at least
// the 8 header bytes, so a chunk of size 0 cannot hold the search up. A limit of 0 or more ends it
// at that stream position; skipDataSize, when not negative, replaces the size a data chunk states,
// which RF64 needs.
int SoundConverter_FindChunk(SOUND_CONVERTER* c, const char* id, LONGLONG limit, SoundChunkHeader* h,
                             LONGLONG skipDataSize) {
  for (;;) {
    if (limit >= 0 && SoundConverter_StreamTell(c) >= limit) return -1;
    if (SoundConverter_ReadChunkHeader(c, h) != 0) return -1;
    if (std::memcmp(h->id, id, 4) == 0) return 0;
    LONGLONG skip = SoundConverter_EvenSize(h->size);
    if (skipDataSize >= 0 && std::memcmp(h->id, "data", 4) == 0) skip = SoundConverter_EvenSize(skipDataSize);
    if (SoundConverter_StreamSeek(c, skip, 1) != 0) return -1;
  }
}

int WaveConverter_Setup(SOUND_CONVERTER* c) {
  // Clearing the area gives WaveConverter_Terminate a null SourceBuffer when the set-up stops
  // before one is allocated.
  std::memset(&c->Area, 0, sizeof(c->Area));
  c->Area.Wave.LoopStart = c->Area.Wave.LoopEnd = -1;
  std::memset(&c->OutFormat, 0, sizeof(c->OutFormat));
  if (SetupBody(c) == 0) return 0;
  WaveConverter_Terminate(c);
  return -1;
}

int WaveConverter_Decode(SOUND_CONVERTER* c) {
  WaveConverterArea& w = c->Area.Wave;
  // The place is taken from the stream itself, so a seek only has to move the stream.
  const LONGLONG remain = c->DataSize - (SoundConverter_StreamTell(c) - c->DataTop);
  if (remain <= 0) return -1;
  if (w.SourceBuffer == nullptr) {
    const LONGLONG want = remain < c->DestDataSize ? remain : c->DestDataSize;
    const size_t got = SoundConverter_StreamRead(c, c->DestData, static_cast<size_t>(want));
    if (got == 0) return -1;  // the data chunk claims more than the stream holds
    c->DestDataValidNum = static_cast<LONGLONG>(got);
    return 0;
  }
  const LONGLONG want = remain < w.SourceBufferSize ? remain : w.SourceBufferSize;
  const size_t got = SoundConverter_StreamRead(c, w.SourceBuffer, static_cast<size_t>(want));
  const size_t frames = got / w.SourceFormat.nBlockAlign;
  if (frames == 0) return -1;
  const size_t samples = frames * w.SourceFormat.nChannels;
  short* out = reinterpret_cast<short*>(c->DestData);
  if (w.SourceFormat.wFormatTag == WAVE_FORMAT_IEEE_FLOAT)
    ConvertFloatBlock(w.SourceBuffer, out, samples);
  else
    ConvertWideBlock(w.SourceBuffer, out, samples, w.SourceFormat.wBitsPerSample / 8);
  c->DestDataValidNum = static_cast<LONGLONG>(frames) * c->OutFormat.nBlockAlign;
  return 0;
}

// Zeroing DestDataValidNum makes the next read decode at the new place instead of handing out old
// bytes. A sample past the end is not refused: WaveConverter_Decode then finds nothing remaining,
// and SoundConverter_Read sets EndFlag.
int WaveConverter_Seek(SOUND_CONVERTER* c, LONGLONG sample) {
  SoundConverter_StreamSeek(c, c->DataTop + sample * c->Area.Wave.SourceFormat.nBlockAlign, 0);
  c->DestDataCompNumAll = sample * c->OutFormat.nBlockAlign;
  c->DestDataValidNum = 0;
  c->DestDataCompNum = 0;
  return 0;
}

LONGLONG WaveConverter_GetTotalSize(const SOUND_CONVERTER* c) {
  const WaveConverterArea& w = c->Area.Wave;
  if (w.SourceBuffer == nullptr) return c->DataSize;
  // For 24-bit stereo, 600 source bytes are 100 frames of 6 bytes, or 400 bytes of 16-bit output.
  return c->DataSize / w.SourceFormat.nBlockAlign * c->OutFormat.nBlockAlign;
}

void WaveConverter_Terminate(SOUND_CONVERTER* c) {
  FreeTrackedMemory(c->Area.Wave.SourceBuffer);
  c->Area.Wave.SourceBuffer = nullptr;
}

}  // namespace ViRer

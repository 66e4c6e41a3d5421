// MP3 files for the Audio Compression Manager kind: the frame header, the
// ID3 tags around the audio, and the frame scan that finds the first frame,
// the data end and the total samples.
#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrSoundConvertWin.h"
#include "Source/Library/Main/Windows/VrSoundConvertWin_Internal.h"

namespace ViRer {

namespace {

// Prepares an MP3 stream for decoding through the Audio Compression Manager. Setup first narrows
// the file to the range between an ID3v2 tag at the front and an ID3v1 tag at the back, then walks
// that range frame by frame, using each parsed header to find the next. The scan yields the first
// frame, the data end and the sample count, from which the source format is filled before the
// shared setup opens the streams. Everything reads through the converter's one stream position, so
// each step seeks before it reads.
const char kSource[] = "VrSoundConvertWin_Mp3.cpp";
constexpr LONGLONG kId3v2HeaderBytes = 10;
constexpr LONGLONG kId3v2FooterBytes = 10;
constexpr LONGLONG kId3v1Bytes = 128;
constexpr BYTE kId3v2FooterFlag = 0x10;
constexpr DWORD kFormatBytesAsked = 32;
constexpr WORD kLayer3CodecDelay = 700;

// kbit/s by bitrate index: MPEG-1 Layers I, II, III, then MPEG-2 (and 2.5)
// Layer I and Layers II/III.
constexpr int kBitrates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
// Rows follow the Version numbers set in Mp3_ParseFrameHeader (0 for MPEG-1, 1 for MPEG-2, 2 for
// MPEG-2.5), columns the header's rate index.
constexpr int kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// Maps to a row of kBitrates. MPEG-1 has one row per layer; the later versions share one row for
// Layers II and III, so version 1 with layer 2 gives row 4.
int BitrateTable(int version, int layer) {
  if (version == 0) return layer;
  return layer == 0 ? 3 : 4;
}

// A frame starts with eleven set bits: the whole first byte and the top three of the second.
bool IsSync(BYTE b0, BYTE b1) { return b0 == 0xFF && (b1 & 0xE0) == 0xE0; }

// Reads the next byte of the stream; false at its end.
bool NextByte(SOUND_CONVERTER* c, BYTE* b) { return SoundConverter_StreamRead(c, b, 1) == 1; }

// Complete means a frame reached the limit. RanOut means the stream ended first, and what was
// counted still stands. Failed means a frame was rejected.
enum class PassEnd { Complete, RanOut, Failed };

// One pass of the scan.  `firstRate` 0 takes the first frame found as the
// first frame; otherwise the first frame of that rate, after which every
// frame must keep its channels and rate.
PassEnd ScanPass(SOUND_CONVERTER* c, LONGLONG start, LONGLONG limit, int firstRate, Mp3FrameScan* scan,
                 int* highestRate) {
  // The results start afresh in each pass, so a second pass replaces those of the first.
  scan->FirstFrame = -1;
  scan->TotalSamples = 0;
  scan->DataEnd = start;
  if (SoundConverter_StreamSeek(c, start, 0) != 0) return PassEnd::RanOut;
  LONGLONG position = start;
  BYTE header[4];
  if (!NextByte(c, &header[0])) return PassEnd::RanOut;
  for (;;) {
    if (!NextByte(c, &header[1])) return PassEnd::RanOut;
    // Slides on by one byte, keeping the second byte as the new first, so the sync in FF FF FB is
    // still found at its second byte. position stays the offset of header[0].
    if (!IsSync(header[0], header[1])) {
      header[0] = header[1];
      ++position;
      continue;
    }
    if (SoundConverter_StreamRead(c, header + 2, 2) != 2) return PassEnd::RanOut;
    MP3_FRAME_INFO f;
    // A size of 0, as from bitrate index 0 without padding, would leave the scan on the same frame
    // forever.
    if (Mp3_ParseFrameHeader(header, &f) != 0 || f.FrameSize == 0) return PassEnd::Failed;
    if (scan->FirstFrame < 0 && (firstRate == 0 || f.SampleRate == firstRate)) {
      scan->FirstFrame = position;
      scan->First = f;
    } else if (firstRate != 0 && scan->FirstFrame >= 0 &&
               (f.Channels != scan->First.Channels || f.SampleRate != scan->First.SampleRate)) {
      return PassEnd::Failed;
    }
    if (f.SampleRate > *highestRate) *highestRate = f.SampleRate;
    scan->TotalSamples += f.SamplesPerFrame;
    const LONGLONG end = position + f.FrameSize;
    scan->DataEnd = end;
    // The last frame may be cut short by the tag or the file end. Its samples count in full, but
    // the data ends at the limit.
    if (end >= limit) {
      scan->DataEnd = limit;
      return PassEnd::Complete;
    }
    if (SoundConverter_StreamSeek(c, end, 0) != 0) return PassEnd::RanOut;
    position = end;
    if (!NextByte(c, &header[0])) return PassEnd::RanOut;
  }
}

// The audio start after an ID3v2 tag (and its footer), or 0.
LONGLONG Id3v2End(SOUND_CONVERTER* c) {
  BYTE tag[10];
  if (SoundConverter_StreamSeek(c, 0, 0) != 0 || SoundConverter_StreamRead(c, tag, 10) != 10) return 0;
  if (std::memcmp(tag, "ID3", 3) != 0) return 0;
  // The tag size holds seven bits per byte: the bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so
  // without a footer the audio starts at 267.
  const LONGLONG size = ((static_cast<LONGLONG>(tag[6]) * 128 + tag[7]) * 128 + tag[8]) * 128 + tag[9];
  LONGLONG start = size + kId3v2HeaderBytes;
  if (tag[3] == 4 && (tag[5] & kId3v2FooterFlag)) start += kId3v2FooterBytes;
  return start;
}

// An ID3v1 tag fills the last 128 bytes. A file no longer than that would have no audio left, so
// it counts as untagged.
LONGLONG Id3v1Size(SOUND_CONVERTER* c, LONGLONG fileSize) {
  if (fileSize <= kId3v1Bytes) return 0;
  BYTE tag[3];
  if (SoundConverter_StreamSeek(c, fileSize - kId3v1Bytes, 0) != 0 || SoundConverter_StreamRead(c, tag, 3) != 3)
    return 0;
  return std::memcmp(tag, "TAG", 3) == 0 ? kId3v1Bytes : 0;
}

}  // namespace

// Works from the four bytes alone and leaves *info untouched on failure. FF FB 90 00 is MPEG-1
// Layer III, 128 kbit/s, 44100 Hz, two channels: 144000 * 128 / 44100 gives 417 bytes and 1152
// samples.
int Mp3_ParseFrameHeader(const BYTE h[4], MP3_FRAME_INFO* info) {
  if (!IsSync(h[0], h[1])) return -1;
  const int versionBits = (h[1] >> 3) & 3;
  const int layerBits = (h[1] >> 1) & 3;
  const int bitrateIndex = h[2] >> 4;
  const int rateIndex = (h[2] >> 2) & 3;
  // Refuses the reserved version, layer and rate values and bitrate index 15; the last two would
  // also index past the ends of the tables.
  if (versionBits == 1 || layerBits == 0 || bitrateIndex == 15 || rateIndex == 3) return -1;
  MP3_FRAME_INFO f{};
  f.Version = static_cast<BYTE>(versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2);
  f.Layer = static_cast<BYTE>(3 - layerBits);
  f.BitrateIndex = static_cast<BYTE>(bitrateIndex);
  f.SampleRateIndex = static_cast<BYTE>(rateIndex);
  f.Padding = static_cast<BYTE>((h[2] >> 1) & 1);
  f.Channels = static_cast<BYTE>(((h[3] >> 6) & 3) == 3 ? 1 : 2);
  f.SampleRate = kSampleRates[f.Version][rateIndex];
  f.Bitrate = kBitrates[BitrateTable(f.Version, f.Layer)][bitrateIndex];
  const unsigned bitrate = static_cast<unsigned>(f.Bitrate), rate = static_cast<unsigned>(f.SampleRate);
  if (f.Layer == 0) {
    f.FrameSize = static_cast<int>((12000u * bitrate / rate + f.Padding) * 4u);
    f.SamplesPerFrame = 384;
  } else if (f.Layer == 2 && f.Version != 0) {
    // MPEG-2 and 2.5 Layer III frames hold one granule: half the bytes
    // and half the samples of an MPEG-1 frame.
    f.FrameSize = static_cast<int>(72000u * bitrate / rate + f.Padding);
    f.SamplesPerFrame = 576;
  } else {
    f.FrameSize = static_cast<int>(144000u * bitrate / rate + f.Padding);
    f.SamplesPerFrame = 1152;
  }
  *info = f;
  return 0;
}

// The first pass learns the highest sample rate, and the second takes the first frame of that rate
// as the start. This keeps a chance sync of a lower rate before the audio from setting the format.
// If the first pass ran out of data, its own result is used, provided it found a frame.
int Mp3_ScanFrames(SOUND_CONVERTER* c, LONGLONG audioStart, LONGLONG audioLimit, Mp3FrameScan* scan) {
  int highestRate = 0;
  const PassEnd first = ScanPass(c, audioStart, audioLimit, 0, scan, &highestRate);
  if (first == PassEnd::Failed) return -1;
  if (first == PassEnd::Complete && highestRate > 0) {
    if (ScanPass(c, audioStart, audioLimit, highestRate, scan, &highestRate) == PassEnd::Failed) return -1;
  }
  return scan->FirstFrame >= 0 ? 0 : -1;
}

int AcmConverter_SetupMp3(SOUND_CONVERTER* c) {
  if (!AcmFunctionsLoaded()) return -1;
  AcmConverter_ClearArea(c);
  if (SoundConverter_StreamSeek(c, 0, 2) != 0) return -1;
  const LONGLONG fileSize = SoundConverter_StreamTell(c);
  if (fileSize <= 0) return -1;
  const LONGLONG audioStart = Id3v2End(c);
  const LONGLONG audioLimit = fileSize - Id3v1Size(c, fileSize);
  Mp3FrameScan scan{};
  // Up to here nothing has been allocated, so a plain return is enough.
  if (audioStart >= audioLimit || Mp3_ScanFrames(c, audioStart, audioLimit, &scan) != 0) return -1;

  DWORD formatBytes = kFormatBytesAsked;
  g_AcmFunctions.acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, &formatBytes);
  // Installed codecs may need more room than this structure, so the larger of the two sizes is
  // allocated.
  if (formatBytes < sizeof(MPEGLAYER3WAVEFORMAT)) formatBytes = sizeof(MPEGLAYER3WAVEFORMAT);
  auto* format = static_cast<MPEGLAYER3WAVEFORMAT*>(AllocTrackedMemoryZero(formatBytes, kSource, __LINE__));
  if (format == nullptr) return -1;
  // The converter's area owns the format from here on, so the failure path below frees it through
  // AcmConverter_Terminate.
  c->Area.Acm.SourceFormat = &format->wfx;
  const MP3_FRAME_INFO& f = scan.First;
  format->wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  format->wfx.nChannels = f.Channels;
  format->wfx.nSamplesPerSec = static_cast<DWORD>(f.SampleRate);
  // kbit/s to bytes per second: 128 gives 16000.
  format->wfx.nAvgBytesPerSec = static_cast<DWORD>(f.Bitrate) * 1000 / 8;
  format->wfx.nBlockAlign = 1;
  format->wfx.wBitsPerSample = 0;
  format->wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
  format->wID = MPEGLAYER3_ID_MPEG;
  // The padding bit of the first frame doubles as the flag value: 1 is the padding-on flag, 0 the
  // ISO setting.
  format->fdwFlags = f.Padding;
  format->nBlockSize = static_cast<WORD>(f.FrameSize);
  format->nFramesPerBlock = 1;
  format->nCodecDelay = kLayer3CodecDelay;

  c->DataTop = scan.FirstFrame;
  c->DataSize = scan.DataEnd - scan.FirstFrame;
  // Replaces the unknown total left by AcmConverter_ClearArea with the scanned count.
  c->Area.Acm.TotalSamples = scan.TotalSamples;
  if (AcmConverter_FinishSetup(c, 4, 3) != 0) {
    AcmConverter_Terminate(c);
    return -1;
  }
  return 0;
}

}  // namespace ViRer

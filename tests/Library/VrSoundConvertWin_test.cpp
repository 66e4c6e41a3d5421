/*
 * Checks how the sound converter decodes bare MP3 streams and compressed WAVE files through the
 * Windows Audio Compression Manager, along with the MP3 header parser and frame scan. Parser and
 * scan tests run on crafted bytes and need no codec. The codec tests share a fixture that loads
 * the ACM entry points before each test and unloads them after it; they compare the decoded
 * samples with sox, with ADPCM models or with another conversion of the same frames. Some of them
 * hook the global table of entry points, and such a hook has to be gone before the unload.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrSoundConvert.h"
#include "Source/Library/Main/Windows/VrSoundConvertWin.h"
#include "platform/module/Module.h"
#include "tests/fixtures/AdpcmReference.h"
#include "tests/fixtures/ConvertedSound.h"
#include "tests/fixtures/DecodedCompare.h"
#include "tests/fixtures/SoundFiles.h"
#include "tests/fixtures/SoxMp3Cases.h"
#include "tests/fixtures/TrackedPeak.h"

using namespace ViRer;

namespace {

// Masks the other converters out, so a result of 0 can come from the bare MP3 route alone and a
// refusal is not hidden by another converter taking the file.
constexpr int kOnlyAcmMp3 = SOUND_CONVERTER_SKIP_ALL & ~SOUND_CONVERTER_SKIP_ACM_MP3;
constexpr int kOnlyAcmWave = SOUND_CONVERTER_SKIP_ALL & ~SOUND_CONVERTER_SKIP_ACM_WAVE;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One crafted frame: its header and a body of zeros (or of `fill`).
Bytes Frame(BYTE b1, BYTE b2, BYTE b3, int size, BYTE fill = 0) {
  Bytes f(static_cast<size_t>(size), fill);
  f[0] = 0xFF;
  f[1] = b1;
  f[2] = b2;
  f[3] = b3;
  return f;
}

// The frame size by the MPEG audio standard, as a model apart from the parser.
int ModelFrameSize(int layer, int version, int bitrate, int rate, int padding) {
  if (layer == 0) return (12000 * bitrate / rate + padding) * 4;
  if (layer == 2 && version != 0) return 72000 * bitrate / rate + padding;
  return 144000 * bitrate / rate + padding;
}

// Base of the tests that need a codec. A failed load is fatal in SetUp, so the test body doesn't
// run without entry points. Converted objects local to a body are destroyed before TearDown
// unloads the functions.
class AcmKind : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(LoadAcmFunctions(), 0); }
  void TearDown() override { UnloadAcmFunctions(); }

  Bytes MakeMp3(const std::string& name, int rate, int channels, const std::string& options, double seconds = 2.0) {
    // The encoded file stays in the scratch folder under this name, which is how Reference can
    // decode the same bytes later.
    Bytes file = MakeSoxMp3(scratch_, name, rate, channels, options, seconds);
    EXPECT_FALSE(file.empty()) << name;
    return file;
  }
  // The 16-bit samples of the file as sox (libmad) decodes them, undithered.
  std::vector<std::int16_t> Reference(const std::string& name) { return SoxDecode16(scratch_.Path(name), "-D"); }

  ScratchFolder scratch_;
};

}  // namespace

// The ok column is the expected return value. In the first row FB holds sync bits, MPEG-1 and
// Layer III; 90 holds bitrate index 9 and rate index 0, which mean 128 kbit/s at 44100 Hz.
TEST(Mp3FrameHeader, ParsesTheFieldsOfTheStandard) {
  struct Case {
    BYTE b1, b2, b3;
    int ok, layer, version, bitrate, rate, padding, channels, samples;
  } cases[] = {
      {0xFB, 0x90, 0x00, 0, 2, 0, 128, 44100, 0, 2, 1152},  // MPEG-1 Layer III
      {0xFB, 0x92, 0xC0, 0, 2, 0, 128, 44100, 1, 1, 1152},  // padded, mono
      {0xF3, 0xD4, 0x00, 0, 2, 1, 144, 24000, 0, 2, 576},   // MPEG-2 Layer III, index 13
      {0xE3, 0x18, 0x40, 0, 2, 2, 8, 8000, 0, 2, 576},      // MPEG-2.5 Layer III, joint stereo
      {0xFD, 0xE4, 0x00, 0, 1, 0, 384, 48000, 0, 2, 1152},  // MPEG-1 Layer II
      {0xFF, 0xA8, 0x80, 0, 0, 0, 320, 32000, 0, 2, 384},   // MPEG-1 Layer I
      {0xF5, 0x82, 0x00, 0, 1, 1, 64, 22050, 1, 2, 1152},   // MPEG-2 Layer II
      {0xF7, 0x50, 0x00, 0, 0, 1, 80, 22050, 0, 2, 384},    // MPEG-2 Layer I
      {0xEB, 0x90, 0x00, -1, 0, 0, 0, 0, 0, 0, 0},          // version bits 01
      {0xF9, 0x90, 0x00, -1, 0, 0, 0, 0, 0, 0, 0},          // layer bits 00
      {0xFB, 0xF0, 0x00, -1, 0, 0, 0, 0, 0, 0, 0},          // bitrate index 15
      {0xFB, 0x9C, 0x00, -1, 0, 0, 0, 0, 0, 0, 0},          // sample-rate index 3
      {0x7B, 0x90, 0x00, -1, 0, 0, 0, 0, 0, 0, 0},          // no sync
  };
  for (const Case& k : cases) {
    const BYTE h[4] = {0xFF, k.b1, k.b2, k.b3};
    MP3_FRAME_INFO f{};
    SCOPED_TRACE(testing::Message() << std::hex << int(k.b1) << " " << int(k.b2) << " " << int(k.b3));
    ASSERT_EQ(Mp3_ParseFrameHeader(h, &f), k.ok);
    if (k.ok != 0) continue;
    EXPECT_EQ(f.Layer, k.layer);
    EXPECT_EQ(f.Version, k.version);
    EXPECT_EQ(f.Bitrate, k.bitrate);
    EXPECT_EQ(f.SampleRate, k.rate);
    EXPECT_EQ(f.Padding, k.padding);
    EXPECT_EQ(f.Channels, k.channels);
    EXPECT_EQ(f.SamplesPerFrame, k.samples);
    EXPECT_EQ(f.FrameSize, ModelFrameSize(k.layer, k.version, k.bitrate, k.rate, k.padding));
  }
}

// The scan over crafted byte strings, through the converter's stream.
class Mp3Scan : public ::testing::Test {
 protected:
  // The scan is called directly with no set-up before it, so only the stream is filled in. Each
  // call opens and closes its own stream, and no read position carries over to the next.
  int Scan(const Bytes& image, Mp3FrameScan* scan) {
    const DWORD_PTR stream = OpenMemStream(image.data(), image.size());
    SOUND_CONVERTER c{};
    c.Stream.Functions = GetMemStreamFunctions();
    c.Stream.Data = stream;
    const int r = Mp3_ScanFrames(&c, 0, static_cast<LONGLONG>(image.size()), scan);
    MemStream_Close(stream);
    return r;
  }
};

TEST_F(Mp3Scan, StepsByTheRealSizeOfEveryFrame) {
  // MPEG-2 Layer III at 22050 Hz: 32 kbit/s (104 bytes), then 160 kbit/s
  // (522 bytes, padded 523).  Stepping twice the first frame's size would
  // land at 208, inside the second frame, where an invalid header waits.
  Bytes second = Frame(0xF3, 0xE2, 0x00, 523);
  // Image offset 208 is 104 bytes into the second frame. FF E8 passes as a sync but has the
  // reserved version bits 01, so a scan landing here returns -1 instead of a wrong count.
  second[208 - 104] = 0xFF;
  second[208 - 104 + 1] = 0xE8;
  const Bytes image = Concat({Frame(0xF3, 0x40, 0x00, 104), second, Frame(0xF3, 0x40, 0x00, 104)});
  Mp3FrameScan scan{};
  ASSERT_EQ(Scan(image, &scan), 0);
  EXPECT_EQ(scan.FirstFrame, 0);
  EXPECT_EQ(scan.TotalSamples, 3 * 576);
  EXPECT_EQ(scan.DataEnd, static_cast<LONGLONG>(image.size()));
}

TEST_F(Mp3Scan, CraftedStreams) {
  // At 128 kbit/s and 44100 Hz an unpadded frame has 417 bytes and 1152 samples, so two give 834
  // and 2304. Four bytes of junk move the end to 838; a second frame cut to 100 bytes puts it at
  // 517 and still counts in full.
  const Bytes f417 = Frame(0xFB, 0x90, 0x00, 417);
  struct Case {
    const char* what;
    Bytes image;
    int result;
    LONGLONG first, end, samples;
  } cases[] = {
      {"junk with a lone 0xFF before the first frame", Concat({{0x00, 0xFF, 0x12, 0x34}, f417, f417}), 0, 4, 838, 2304},
      {"a false sync inside a frame body is stepped over", Concat({Frame(0xFB, 0x90, 0x00, 417, 0xFF), f417}), 0, 0,
       834, 2304},
      {"a truncated last frame counts and ends the data", Concat({f417, Bytes(f417.begin(), f417.begin() + 100)}), 0, 0,
       517, 2304},
      {"an invalid header at a sync fails", Concat({f417, {0xFF, 0xFB, 0xF0, 0x00}, Bytes(400, 0)}), -1, 0, 0, 0},
      {"a free-format frame of size 0 fails", Concat({{0xFF, 0xFB, 0x00, 0x00}, Bytes(400, 0)}), -1, 0, 0, 0},
      {"a 1-byte file has no frame", {0xFF}, -1, 0, 0, 0},
      {"no sync at all", Bytes(300, 0x11), -1, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Mp3FrameScan scan{};
    ASSERT_EQ(Scan(k.image, &scan), k.result);
    if (k.result != 0) continue;
    EXPECT_EQ(scan.FirstFrame, k.first);
    EXPECT_EQ(scan.DataEnd, k.end);
    EXPECT_EQ(scan.TotalSamples, k.samples);
  }
}

// A rise in rate moves FirstFrame and First to the new frame, while TotalSamples keeps what came
// before; a later drop in rate fails the scan. Here the 44100 Hz part starts at byte 1152, after
// two frames of 576 bytes.
TEST_F(Mp3Scan, FirstFrameIsTheFirstOfTheHighestRate) {
  const Bytes f32k = Frame(0xFB, 0x98, 0x00, 576);  // 128 kbit/s at 32000 Hz
  const Bytes f44k = Frame(0xFB, 0x90, 0x00, 417);
  Mp3FrameScan scan{};
  ASSERT_EQ(Scan(Concat({f32k, f32k, f44k, f44k}), &scan), 0);
  EXPECT_EQ(scan.FirstFrame, 2 * 576);
  EXPECT_EQ(scan.First.SampleRate, 44100);
  EXPECT_EQ(scan.TotalSamples, 4 * 1152);  // the 32 kHz head still counts
  EXPECT_EQ(Scan(Concat({f32k, f44k, f32k}), &scan), -1);
  EXPECT_EQ(Scan(Concat({f44k, Frame(0xFB, 0x90, 0xC0, 417)}), &scan), -1);  // channels change
}

class AcmMp3Files : public AcmKind, public ::testing::WithParamInterface<SoxMp3Case> {};

TEST_P(AcmMp3Files, DecodeAsSoxDoes) {
  const SoxMp3Case& f = GetParam();
  Converted mp3(MakeMp3(f.name, f.rate, f.channels, f.options), kOnlyAcmMp3);
  ASSERT_EQ(mp3.result, 0);
  EXPECT_EQ(mp3.c.Kind, SOUND_CONVERTER_ACM);
  EXPECT_EQ(mp3.c.OutFormat.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(mp3.c.OutFormat.nChannels, f.channels);
  EXPECT_EQ(mp3.c.OutFormat.nSamplesPerSec, static_cast<DWORD>(f.rate));
  const std::vector<std::int16_t> out = mp3.ReadAll16();
  // Every frame the scan counted is delivered.
  EXPECT_EQ(static_cast<LONGLONG>(out.size() * 2), SoundConverter_GetTotalSize(&mp3.c));
  const std::vector<std::int16_t> ref = Reference(f.name);
  ASSERT_FALSE(ref.empty());
  // The vectors hold interleaved channels, so the division gives samples per channel, the unit of
  // frameSamples.
  const long outFrames = static_cast<long>(out.size()) / f.channels;
  const long refFrames = static_cast<long>(ref.size()) / f.channels;
  // sox's reader leaves out the last frame (and of a VBR file LAME's end
  // padding, less than half a frame); the frame count is checked above.
  EXPECT_GE(outFrames, refFrames);
  // One whole MP3 frame for the one sox leaves out and half a frame for the padding: 1728 samples
  // when a frame has 1152.
  EXPECT_LE(outFrames - refFrames, f.frameSamples + f.frameSamples / 2);
  const DecodedComparison cmp = CompareDecoded(out, ref, f.channels, 2 * f.frameSamples);
  // Without a lower limit on the overlap, a good match over a short stretch would be enough to
  // pass.
  EXPECT_GE(cmp.overlapFrames, refFrames - 2 * f.frameSamples);
  EXPECT_LE(cmp.maxDifference, 2) << "offset " << cmp.offset << " snr " << cmp.snrDb;
}

INSTANTIATE_TEST_SUITE_P(Sox, AcmMp3Files, ::testing::ValuesIn(kSoxMp3Cases), SoxMp3CaseName);

namespace {

Bytes Id3v2WithFooter(size_t bodyBytes) {
  Bytes body(bodyBytes, 0x20);
  const BYTE bad[4] = {0xFF, 0xFB, 0xF0, 0x00};  // an invalid header, fatal if scanned
  std::copy(bad, bad + 4, body.begin() + 40);
  // The tag size is stored 7 bits to a byte, high part first, and leaves out the 10-byte header
  // and footer. 300 is 2 * 128 + 44, so the bytes are 0, 0, 2, 44 and the whole tag takes 320. The
  // body needs at least 44 bytes to hold the bad header at offset 40.
  const BYTE size[4] = {static_cast<BYTE>((bodyBytes >> 21) & 0x7F), static_cast<BYTE>((bodyBytes >> 14) & 0x7F),
                        static_cast<BYTE>((bodyBytes >> 7) & 0x7F), static_cast<BYTE>(bodyBytes & 0x7F)};
  // Flag 0x10 announces the footer; a reader that ignored it would start 10 bytes before the
  // frames.
  Bytes header = {'I', 'D', '3', 4, 0, 0x10, size[0], size[1], size[2], size[3]};
  Bytes footer = {'3', 'D', 'I', 4, 0, 0x10, size[0], size[1], size[2], size[3]};
  return Concat({header, body, footer});
}

Bytes Id3v1() {
  // An ID3v1 tag is 128 bytes at the file's end. The FF FB F0 inside has bitrate index 15, so a
  // scan that ran on into the tag would return -1.
  Bytes tag(128, 0x20);
  tag[0] = 'T';
  tag[1] = 'A';
  tag[2] = 'G';
  tag[50] = 0xFF;
  tag[51] = 0xFB;
  tag[52] = 0xF0;
  return tag;
}

// An MPEG Layer-3 format chunk for a WAVE file holding MP3 frames.
Bytes Layer3FmtBody(int channels, int rate, int bytesPerSecond) {
  // The offsets follow WAVEFORMATEX: bytes per second at 8, extra size at 16. Three bytes of the
  // rate are written, so it has to stay below 1 << 24. The tests pass 16000, which is 128 kbit/s
  // over 8.
  Bytes b = WaveFmtBody(WAVE_FORMAT_MPEGLAYER3, channels, rate, 0, 1, true);
  b[8] = static_cast<BYTE>(bytesPerSecond);
  b[9] = static_cast<BYTE>(bytesPerSecond >> 8);
  b[10] = static_cast<BYTE>(bytesPerSecond >> 16);
  b[16] = MPEGLAYER3_WFX_EXTRA_BYTES;
  const Bytes extra = {1, 0, 0, 0, 0, 0, 0x01, 0x01, 1, 0, 0xBC, 0x02};  // MPEG, block 257, 1 frame, delay 700
  b.insert(b.end(), extra.begin(), extra.end());
  return b;
}

// Counts the conversions and the output they make, calling the real entry.
struct ConvertCounter {
  // The hook is a plain function pointer with no object behind it, so the counts are static. Only
  // one counter may live at a time: a second would store Convert as the real entry, and Convert
  // would then call itself.
  static inline int calls = 0;
  static inline LONGLONG output = 0;
  static inline LONGLONG largest = 0;
  static inline decltype(g_AcmFunctions.acmStreamConvert) real = nullptr;
  static MMRESULT WINAPI Convert(HACMSTREAM s, LPACMSTREAMHEADER h, DWORD flags) {
    const MMRESULT r = real(s, h, flags);
    ++calls;
    output += h->cbDstLengthUsed;
    largest = std::max<LONGLONG>(largest, h->cbDstLengthUsed);
    return r;
  }
  ConvertCounter() {
    real = g_AcmFunctions.acmStreamConvert;
    g_AcmFunctions.acmStreamConvert = &Convert;
    Reset();
  }
  ~ConvertCounter() { g_AcmFunctions.acmStreamConvert = real; }
  // The largest output is kept, so a size learned before a Reset can bound what follows. It also
  // carries over from one counter to the next, and a test that relies on it clears it first.
  static void Reset() { calls = 0, output = 0; }
};

}  // namespace

TEST_F(AcmKind, Id3TagsAroundTheFramesAreSkipped) {
  const Bytes plain = MakeMp3("plain.mp3", 44100, 2, "-C 128", 1.0);
  Converted untagged(plain, kOnlyAcmMp3);
  ASSERT_EQ(untagged.result, 0);
  const Bytes v2 = Id3v2WithFooter(300);
  Converted tagged(Concat({v2, plain, Id3v1()}), kOnlyAcmMp3);
  ASSERT_EQ(tagged.result, 0);
  // The 300-byte body makes a tag of 320 bytes, so the data starts there; the 128 bytes of the
  // trailing tag are left out of DataSize.
  EXPECT_EQ(tagged.c.DataTop, static_cast<LONGLONG>(v2.size()));
  EXPECT_EQ(tagged.c.DataSize, static_cast<LONGLONG>(plain.size()));
  EXPECT_EQ(tagged.ReadAll16(), untagged.ReadAll16());
}

TEST_F(AcmKind, LowerRateHeadBeforeTheFramesStillCounts) {
  const Bytes head = MakeMp3("head.mp3", 32000, 2, "-C 128", 0.3);
  const Bytes body = MakeMp3("body.mp3", 44100, 2, "-C 128", 1.0);
  Converted alone(body, kOnlyAcmMp3);
  Converted headed(Concat({head, body}), kOnlyAcmMp3);
  ASSERT_EQ(alone.result, 0);
  ASSERT_EQ(headed.result, 0);
  EXPECT_EQ(headed.c.DataTop, static_cast<LONGLONG>(head.size()));
  EXPECT_EQ(headed.c.OutFormat.nSamplesPerSec, 44100u);
  Converted headAlone(head, kOnlyAcmMp3);
  // The total exceeds what is delivered: it counts the 32000 Hz head, while reading starts at
  // DataTop, behind it. For such a file the total is not the number of bytes to expect from
  // reading.
  EXPECT_EQ(SoundConverter_GetTotalSize(&headed.c),
            SoundConverter_GetTotalSize(&alone.c) + SoundConverter_GetTotalSize(&headAlone.c));
  EXPECT_EQ(headed.ReadAll16(), alone.ReadAll16());
  // In this order the rate falls after the 44100 Hz frames, which the scan refuses.
  Converted tailed(Concat({body, head}), kOnlyAcmMp3);
  EXPECT_EQ(tailed.result, -1);
}

TEST_F(AcmKind, SeeksAreExactAndSkipInsideTheBuffer) {
  const Bytes file = MakeMp3("seek.mp3", 44100, 2, "-C 128", 4.0);
  Converted whole(file, kOnlyAcmMp3);
  ASSERT_EQ(whole.result, 0);
  const std::vector<std::int16_t> all = whole.ReadAll16();
  Converted s(file, kOnlyAcmMp3);
  ASSERT_EQ(s.result, 0);
  // A sample here is a stereo pair, so sample n begins at value 2n and the 600 values read cover
  // 300 samples.
  auto expectAt = [&](LONGLONG sample) {
    SCOPED_TRACE(sample);
    const std::vector<std::int16_t> got = s.Read16(600);
    ASSERT_EQ(got.size(), 600u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin() + sample * 2));
  };
  // 2000 values bring the position to sample 1000, so the seek to 1200 goes 200 ahead.
  s.Read16(2000);
  {
    // The scope ends before expectAt reads, so the counter sees the seek alone and the real entry
    // is back in place afterwards.
    ConvertCounter counter;
    ASSERT_EQ(SoundConverter_SeekSample(&s.c, 1000 + 200), 0);  // ahead, inside the decoded block
    EXPECT_EQ(ConvertCounter::calls, 0);
  }
  expectAt(1200);
  // The jumps go far ahead, back almost to the start, ahead, back, and near the end. Four seconds
  // are 176400 samples, so 170000 still leaves room for the 300 compared.
  for (LONGLONG sample : {LONGLONG{150000}, LONGLONG{3}, LONGLONG{44100}, LONGLONG{20000}, LONGLONG{170000}}) {
    ASSERT_EQ(SoundConverter_SeekSample(&s.c, sample), 0);
    expectAt(sample);
  }
}

TEST_F(AcmKind, LoopStartIsReachedThroughThePrerollStream) {
  const Bytes file = MakeMp3("loop.mp3", 44100, 2, "-C 128", 4.0);
  Converted whole(file, kOnlyAcmMp3);
  const std::vector<std::int16_t> all = whole.ReadAll16();
  Converted s(file, kOnlyAcmMp3);
  ASSERT_EQ(s.result, 0);
  const LONGLONG loopStart = 66150;  // 1.5 s
  // This comes before playback passes the loop start; the cheap seek back checked below relies on
  // it.
  SoundConverter_SetPrerollSample(&s.c, loopStart);
  s.Read16(2 * 130000);  // plays well past the loop start
  ConvertCounter counter;
  ConvertCounter::largest = 0;
  s.Read16(2 * 2000);  // a chunk's worth of conversions to learn its output
  ConvertCounter::Reset();
  ASSERT_EQ(SoundConverter_SeekSample(&s.c, loopStart), 0);
  // The seek may put out 10240 bytes plus one conversion's worth. Decoding from the start of the
  // file would put out 66150 * 4 = 264600 bytes on the way to the loop start.
  EXPECT_LE(ConvertCounter::output, 10240 + ConvertCounter::largest);
  const std::vector<std::int16_t> got = s.Read16(2000);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin() + loopStart * 2));
}

TEST_F(AcmKind, Mp3InsideWaveDecodesThroughItsFormatChunk) {
  const Bytes mp3 = MakeMp3("inwave.mp3", 44100, 2, "-C 128", 1.0);
  Converted direct(mp3, kOnlyAcmMp3);
  Converted wave(WaveFile({WaveChunk("fmt ", Layer3FmtBody(2, 44100, 16000)), WaveChunk("data", mp3)}), kOnlyAcmWave);
  ASSERT_EQ(wave.result, 0);
  EXPECT_EQ(wave.c.Kind, SOUND_CONVERTER_ACM);
  const std::vector<std::int16_t> out = wave.ReadAll16();
  EXPECT_EQ(out, direct.ReadAll16());
  // On this route the total is checked as an upper bound of what is read; for a bare MP3 the frame
  // count makes it exact.
  EXPECT_GE(SoundConverter_GetTotalSize(&wave.c), static_cast<LONGLONG>(out.size() * 2));
}

TEST_F(AcmKind, WaveSetupRefusesFormatsItCannotTrust) {
  const Bytes mp3 = MakeMp3("refused.mp3", 44100, 2, "-C 128", 0.5);
  const Bytes fmt = Layer3FmtBody(2, 44100, 16000);
  Bytes noChannels = fmt, noBlockAlign = fmt;
  // Offset 2 is the low byte of nChannels and offset 12 that of nBlockAlign. They held 2 and 1
  // with high bytes of 0, so clearing one byte zeroes the field.
  noChannels[2] = 0;
  noBlockAlign[12] = 0;
  Bytes hugeFmt = fmt;
  hugeFmt.resize(70000, 0);
  struct Case {
    const char* what;
    Bytes image;
    int result;
  } cases[] = {
      {"no channels", WaveFile({WaveChunk("fmt ", noChannels), WaveChunk("data", mp3)}), -1},
      {"no block align", WaveFile({WaveChunk("fmt ", noBlockAlign), WaveChunk("data", mp3)}), -1},
      {"a fmt chunk past 64 KiB", WaveFile({WaveChunk("fmt ", hugeFmt), WaveChunk("data", mp3)}), -1},
      {"a LIST chunk before fmt",
       WaveFile({WaveChunk("LIST", Bytes(4, 'x')), WaveChunk("fmt ", fmt), WaveChunk("data", mp3)}), -1},
      {"a bext chunk before fmt",
       WaveFile({WaveChunk("bext", Bytes(6, 0)), WaveChunk("fmt ", fmt), WaveChunk("data", mp3)}), 0},
      {"a codec the system lacks",
       WaveFile({WaveChunk("fmt ", WaveFmtBody(0x31, 1, 8000, 0, 65)), WaveChunk("data", mp3)}), -1},
  };
  // The images carry the same MP3 data, so the result depends on the chunks before it: LIST ahead
  // of fmt is refused, while bext is passed over.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Converted w(k.image, kOnlyAcmWave);
    EXPECT_EQ(w.result, k.result);
  }
}

TEST_F(AcmKind, DataLongerThanTheFileIsCutToIt) {
  const Bytes mp3 = MakeMp3("short.mp3", 44100, 2, "-C 128", 0.5);
  Converted honest(WaveFile({WaveChunk("fmt ", Layer3FmtBody(2, 44100, 16000)), WaveChunk("data", mp3)}), kOnlyAcmWave);
  Converted lying(WaveFile({WaveChunk("fmt ", Layer3FmtBody(2, 44100, 16000)), WaveChunk("data", mp3, 0x7FFFFFF0)}),
                  kOnlyAcmWave);
  ASSERT_EQ(lying.result, 0);
  // A chunk of odd size is followed by a pad byte, and a cut at the file's end takes it in: 8001
  // bytes of MP3 would give 8002. The decoded samples stay the same.
  EXPECT_EQ(lying.c.DataSize, static_cast<LONGLONG>(mp3.size() + mp3.size() % 2));  // to the file's end
  EXPECT_EQ(lying.ReadAll16(), honest.ReadAll16());
}

TEST(AcmModule, MissingEntryLeavesBothSetupsUntried) {
  // One absent entry fails the whole load, and the table then doesn't count as loaded.
  PlatformModule_SetMissing("msacm32.dll", "acmStreamSize", true);
  EXPECT_EQ(LoadAcmFunctions(), -1);
  EXPECT_FALSE(AcmFunctionsLoaded());
  // The missing mark outlives the test, so without the reset later AcmKind tests would fail in
  // SetUp.
  PlatformModule_ResetMissing();
  EXPECT_EQ(LoadAcmFunctions(), 0);
  // A second load succeeds but isn't counted: the single unload below is enough to clear the
  // table.
  EXPECT_EQ(LoadAcmFunctions(), 0);
  UnloadAcmFunctions();
  EXPECT_FALSE(AcmFunctionsLoaded());
}

TEST_F(AcmKind, AdpcmWaveDecodesExactly) {
  struct Case {
    const char* name;
    const char* encoding;
    int channels;
    std::vector<std::int16_t> (*model)(const Bytes&, int, int);
    // libavcodec's IMA decoder forms each step's difference as one product
    // where the format's reference adds shifted steps, and so rounds apart.
    bool exact;
  } cases[] = {{"ima.wav", "ima-adpcm", 2, &ReferenceImaAdpcm, false},
               {"ms.wav", "ms-adpcm", 1, &ReferenceMsAdpcm, true},
               {"ms2.wav", "ms-adpcm", 2, &ReferenceMsAdpcm, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string path = scratch_.Path(k.name);
    ASSERT_TRUE(RunTool("sox -n -r 11025 -c " + std::to_string(k.channels) + " -e " + k.encoding + " '" + path +
                        "' synth 1.3 sine 200-3000 sine 700 vol 0.8"));
    const Bytes file = ReadFileBytes(path);
    Converted w(file, kOnlyAcmWave);
    ASSERT_EQ(w.result, 0);
    EXPECT_EQ(w.c.OutFormat.nChannels, k.channels);
    EXPECT_EQ(w.c.OutFormat.wBitsPerSample, 16);
    const std::vector<std::int16_t> out = w.ReadAll16();
    // sox chose the block size, and the model has to split the data at the same places, so it is
    // taken from the converter's source format.
    const int blockAlign = w.c.Area.Acm.SourceFormat->nBlockAlign;
    const std::vector<std::int16_t> model = k.model(WaveDataChunk(file), k.channels, blockAlign);
    if (k.exact) {
      EXPECT_EQ(out, model);
    } else {
      ASSERT_EQ(out.size(), model.size());
      EXPECT_GE(CompareDecoded(out, model, k.channels, 0).snrDb, 65.0);
    }
    // sox's own decoding stops at the samples the file states and rounds
    // apart from the block rules; it agrees closely all the same.
    const std::vector<std::int16_t> ref = Reference(k.name);
    ASSERT_GE(out.size(), ref.size());
    EXPECT_GE(CompareDecoded(out, ref, k.channels, 0).snrDb, 50.0);
    EXPECT_EQ(SoundConverter_GetTotalSize(&w.c), static_cast<LONGLONG>(out.size() * 2));
    // The file holds about 14300 samples per channel, so 7001 lies near the middle. The comparison
    // is exact, and landing merely close to the sample fails.
    ASSERT_EQ(SoundConverter_SeekSample(&w.c, 7001), 0);
    const std::vector<std::int16_t> at = w.Read16(100);
    EXPECT_TRUE(std::equal(at.begin(), at.end(), out.begin() + 7001 * k.channels));
  }
}

// The stated rate of a compressed WAVE is bounded, and what the set-up holds
// is sized from the data the file has, not from a second at its rate.
TEST_F(AcmKind, AdpcmRateIsBoundedAndBuffersFollowTheData) {
  const std::string path = scratch_.Path("rate.wav");
  ASSERT_TRUE(RunTool("sox -n -r 11025 -c 1 -e ms-adpcm '" + path + "' synth 0.3 sine 440"));
  const Bytes file = ReadFileBytes(path);
  // With fmt as the first chunk, its body starts at byte 20, after the 12-byte RIFF head and the
  // 8-byte chunk head. nSamplesPerSec lies 4 bytes in, at 24, where the loop below patches it in
  // little-endian order.
  ASSERT_EQ(std::memcmp(file.data() + 12, "fmt ", 4), 0);
  const LONGLONG decoded = 2 * 11025 * 3 / 10;  // 16-bit samples of the file
  struct Case {
    DWORD rate;
    int result;
  } cases[] = {{2000000000, -1}, {384001, -1}, {384000, 0}, {11025, 0}};
  // 384000 Hz is the highest rate accepted. Changing it leaves the blocks alone, so both accepted
  // rows decode to at least the same 6615 bytes.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rate);
    Bytes image = file;
    for (int i = 0; i < 4; ++i) image[24 + i] = static_cast<BYTE>(k.rate >> (8 * i));
    // Made before the conversion, so the peak takes in the set-up as well as the read.
    TrackedPeak peak;
    Converted w(image, kOnlyAcmWave);
    EXPECT_EQ(w.result, k.result);
    if (w.result == 0) EXPECT_GE(w.ReadAll16().size() * 2, static_cast<size_t>(decoded));
    // The limit follows the data and file sizes plus 64 KiB. One second of mono 16-bit output at
    // 384000 Hz is 768000 bytes, so a buffer sized from the stated rate would exceed it. Refused
    // rows are held to it too.
    EXPECT_LT(peak.Bytes(), 4 * (decoded + static_cast<LONGLONG>(file.size())) + (64 << 10));
  }
}

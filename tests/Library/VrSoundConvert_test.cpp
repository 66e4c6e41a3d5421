/*
 * Checks the converter's common calls (set-up, read, seek, loop area, total size, whole
 * conversion) on WAVE images built in memory and on Ogg Vorbis and Opus files made by command-line
 * encoders. Crafted images pin down exact samples and the handling of odd, short or false chunk
 * sizes. The real files are compared with what sox or opusdec decodes, within a small tolerance. A
 * Converted object opens its image on construction, so its result has to be looked at before its
 * other state means anything.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSoundConvert.h"
#include "tests/fixtures/ConvertedSound.h"
#include "tests/fixtures/SoundFiles.h"

using namespace ViRer;

namespace {

// Extra chunks go in front of fmt or behind data, which lets a test place the same chunk on either
// side. The rate is fixed at 22050 Hz.
Bytes Pcm16Wave(const std::vector<std::int16_t>& samples, int channels = 1, std::vector<Bytes> before = {},
                std::vector<Bytes> after = {}) {
  std::vector<Bytes> chunks = std::move(before);
  chunks.push_back(WaveChunk("fmt ", WaveFmtBody(1, channels, 22050, 16)));
  chunks.push_back(WaveChunk("data", PcmBytes16(samples)));
  for (Bytes& b : after) chunks.push_back(std::move(b));
  return WaveFile(chunks);
}

}  // namespace

TEST(WaveConverter, SixteenByteFormatTakesBitsFromBlockAlign) {
  // States 8 bits but block align 4 for two channels: 16-bit samples.
  Converted w(WaveFile(
      {WaveChunk("fmt ", WaveFmtBody(1, 2, 44100, 8, 4, false)), WaveChunk("data", PcmBytes16({1, -2, 300, -400}))}));
  // Four bytes a block over two channels leave two bytes a sample, so the stated 8 bits give way
  // to 16.
  ASSERT_EQ(w.result, 0);
  EXPECT_EQ(w.c.OutFormat.wBitsPerSample, 16);
  EXPECT_EQ(w.c.OutFormat.nAvgBytesPerSec, 44100u * 4);
  EXPECT_EQ(w.ReadAll16(), (std::vector<std::int16_t>{1, -2, 300, -400}));
}

TEST(WaveConverter, FloatSamplesSaturateAndHalveTheSize) {
  Converted w(WaveFile({WaveChunk("fmt ", WaveFmtBody(3, 1, 8000, 32)),
                        WaveChunk("data", FloatBytes({0.5f, 1.5f, -2.0f, -1.0f, 0.999999f, -0.00002f}))}));
  ASSERT_EQ(w.result, 0);
  EXPECT_EQ(w.c.OutFormat.wFormatTag, 1);
  EXPECT_EQ(w.c.OutFormat.wBitsPerSample, 16);
  EXPECT_EQ(SoundConverter_GetTotalSize(&w.c), 12);
  // Samples are scaled by 32768, cut toward zero and clamped. 0.5 gives 16384 and 1.5 stops at
  // 32767; -0.00002 scales to about -0.66 and becomes 0, where rounding would give -1.
  EXPECT_EQ(w.ReadAll16(), (std::vector<std::int16_t>{16384, 32767, -32768, -32768, 32767, 0}));
  EXPECT_EQ(SoundConverter_IsEnd(&w.c), 1);
}

TEST(WaveConverter, WideIntegerSamplesBecomeSixteenBit) {
  // The upper 16 bits are kept and the rest dropped without rounding: 0x80FFFF becomes 0x80FF, not
  // 0x8100. Bytes are little-endian, so the last two of a sample are the ones that count.
  const Bytes s24 = {0x00, 0x34, 0x12, 0xFF, 0xFF, 0x80};              // 0x1234, 0x80FF
  const Bytes s32 = {0x99, 0x00, 0x34, 0x12, 0x00, 0x00, 0x00, 0x80};  // 0x1234, 0x8000
  Converted w24(WaveFile({WaveChunk("fmt ", WaveFmtBody(1, 1, 8000, 24)), WaveChunk("data", s24)}));
  Converted w32(WaveFile({WaveChunk("fmt ", WaveFmtBody(1, 2, 8000, 32)), WaveChunk("data", s32)}));
  ASSERT_EQ(w24.result, 0);
  ASSERT_EQ(w32.result, 0);
  EXPECT_EQ(SoundConverter_GetTotalSize(&w24.c), 4);
  EXPECT_EQ(w24.ReadAll16(), (std::vector<std::int16_t>{0x1234, static_cast<std::int16_t>(0x80FF)}));
  EXPECT_EQ(w32.c.OutFormat.nBlockAlign, 4);
  EXPECT_EQ(w32.ReadAll16(), (std::vector<std::int16_t>{0x1234, static_cast<std::int16_t>(0x8000)}));
}

TEST(WaveConverter, RefusesFormatsThatDescribeNoSamples) {
  struct Case {
    const char* what;
    Bytes fmt;
  } cases[] = {
      {"channels 0", WaveFmtBody(1, 0, 8000, 16, 2)},
      {"nine channels", WaveFmtBody(1, 9, 8000, 16)},
      {"rate 0", WaveFmtBody(1, 1, 0, 16)},
      {"rate past 384 kHz", WaveFmtBody(1, 1, 384001, 16)},
      {"float at 2 GHz", WaveFmtBody(3, 2, 2000000000, 32)},
      {"block align 0", WaveFmtBody(1, 2, 8000, 16, 0)},
      {"block align off", WaveFmtBody(1, 2, 8000, 16, 3)},
      {"64-bit float", WaveFmtBody(3, 1, 8000, 64)},
      {"12 bits", WaveFmtBody(1, 1, 8000, 12, 2)},
      {"compressed tag", WaveFmtBody(2, 1, 8000, 4, 256)},
  };
  // The data chunk is the same good one in each row, so the refusal has to come from the format. A
  // refused converter also stays marked as not initialized.
  for (const Case& k : cases) {
    Converted w(WaveFile({WaveChunk("fmt ", k.fmt), WaveChunk("data", PcmBytes16({1, 2, 3, 4}))}));
    EXPECT_EQ(w.result, -1) << k.what;
    EXPECT_EQ(w.c.InitializeFlag, 0) << k.what;
  }
  // The fmt chunk states a size far beyond the bytes that follow, which has to end in a refusal.
  Converted huge(WaveFile({WaveChunk("fmt ", WaveFmtBody(1, 1, 8000, 16), 0x7FFFFFF0)}));
  EXPECT_EQ(huge.result, -1);
  Converted other(Bytes{'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(other.result, -1);
}

TEST(WaveConverter, OddChunkIsPaddedAndPartialFrameDropped) {
  // Two stereo frames take 8 bytes; the ninth belongs to no whole frame and is left out of the
  // total. The 3-byte LIST chunk has a pad byte behind it, and a parser that didn't step over it
  // would miss fmt.
  Bytes data = PcmBytes16({10, 20, 30, 40});
  data.push_back(0x55);  // a partial frame, and an odd size
  Converted w(WaveFile({WaveChunk("LIST", Bytes{'a', 'b', 'c'}), WaveChunk("fmt ", WaveFmtBody(1, 2, 8000, 16)),
                        WaveChunk("data", data)}));
  ASSERT_EQ(w.result, 0);
  EXPECT_EQ(SoundConverter_GetTotalSize(&w.c), 8);
  EXPECT_EQ(w.ReadAll16(), (std::vector<std::int16_t>{10, 20, 30, 40}));
}

TEST(WaveConverter, SmplAfterDataWinsAndShortSmplGivesNoLoop) {
  // The loop points are reported as the chunk states them, even though 100 to 300 lies outside the
  // 4 samples of data.
  Converted both(
      Pcm16Wave({1, 2, 3, 4}, 1, {WaveChunk("smpl", WaveSmplBody(1, 2))}, {WaveChunk("smpl", WaveSmplBody(100, 300))}));
  LONGLONG start = 0, end = 0;
  ASSERT_EQ(both.result, 0);
  EXPECT_EQ(SoundConverter_GetLoopArea(&both.c, &start, &end), 0);
  EXPECT_EQ(start, 100);
  EXPECT_EQ(end, 300);

  Converted before(Pcm16Wave({1, 2, 3, 4}, 1, {WaveChunk("smpl", WaveSmplBody(7, 9))}));
  EXPECT_EQ(SoundConverter_GetLoopArea(&before.c, &start, &end), 0);
  EXPECT_EQ(start, 7);

  Bytes shortBody = WaveSmplBody(5, 6);
  // A smpl body has a 36-byte head and 24 bytes for each loop, so 59 is one byte short of a single
  // loop. Without a loop both outputs are set to -1, and null outputs are accepted.
  shortBody.resize(59);
  Converted shortSmpl(Pcm16Wave({1, 2}, 1, {}, {WaveChunk("smpl", shortBody)}));
  EXPECT_EQ(SoundConverter_GetLoopArea(&shortSmpl.c, &start, &end), -1);
  EXPECT_EQ(start, -1);
  EXPECT_EQ(end, -1);
  EXPECT_EQ(SoundConverter_GetLoopArea(&shortSmpl.c, nullptr, nullptr), -1);
}

TEST(WaveConverter, Rf64TakesTheDataSizeFromDs64) {
  // A ds64 body starts with the 64-bit RIFF size, so the data size lies at offset 8. The
  // 0xFFFFFFFF in the data chunk refers the reader to it, and the fourth sample stays unread
  // because ds64 states 6 bytes.
  Bytes ds64(28, 0);
  ds64[8] = 6;  // 64-bit data size: three 16-bit samples
  Bytes samples = PcmBytes16({5, 6, 7, 8});
  Converted w(WaveFile(
      {WaveChunk("ds64", ds64), WaveChunk("fmt ", WaveFmtBody(1, 1, 8000, 16)), WaveChunk("data", samples, 0xFFFFFFFF)},
      "RF64"));
  ASSERT_EQ(w.result, 0);
  EXPECT_EQ(SoundConverter_GetTotalSize(&w.c), 6);
  EXPECT_EQ(w.ReadAll16(), (std::vector<std::int16_t>{5, 6, 7}));
}

TEST(WaveConverter, DataChunkLongerThanTheFileEnds) {
  Bytes image =
      WaveFile({WaveChunk("fmt ", WaveFmtBody(1, 1, 8000, 16)), WaveChunk("data", PcmBytes16({1, 2, 3}), 1000000)});
  Converted w(image);
  ASSERT_EQ(w.result, 0);
  EXPECT_EQ(SoundConverter_GetTotalSize(&w.c), 6);  // what the file holds
  EXPECT_EQ(w.ReadAll16(), (std::vector<std::int16_t>{1, 2, 3}));
  EXPECT_EQ(SoundConverter_IsEnd(&w.c), 1);
  char more[4];
  // Reading on after the end returns 0 bytes.
  EXPECT_EQ(SoundConverter_Read(&w.c, more, 4), 0u);
}

TEST(WaveConverter, SeeksBySampleAndIgnoresNearSeeks) {
  std::vector<std::int16_t> ramp(64);
  for (int i = 0; i < 64; ++i) ramp[i] = static_cast<std::int16_t>(i);
  Converted w(Pcm16Wave(ramp));
  std::int16_t v[2];
  ASSERT_EQ(SoundConverter_SeekSample(&w.c, 40), 0);
  ASSERT_EQ(SoundConverter_Read(&w.c, v, 4), 4u);
  EXPECT_EQ(v[0], 40);
  EXPECT_EQ(v[1], 41);
  // Sample 63 starts at byte 126 of 128, so the 4-byte read finds only 2 and sets the end.
  SoundConverter_SeekSample(&w.c, 63);
  SoundConverter_Read(&w.c, v, 4);
  EXPECT_EQ(SoundConverter_IsEnd(&w.c), 1);
  // Within 16 bytes of the position: nothing happens, the end stays set.
  EXPECT_EQ(SoundConverter_SeekSample(&w.c, 60), 0);
  EXPECT_EQ(SoundConverter_IsEnd(&w.c), 1);
  EXPECT_EQ(SoundConverter_Read(&w.c, v, 0), 0u);
  SoundConverter_SeekSample(&w.c, 0);
  EXPECT_EQ(SoundConverter_IsEnd(&w.c), 0);
  EXPECT_EQ(w.ReadAll16(), ramp);
}

TEST(WaveConverter, WholeConversionOfPcmAndFloat) {
  Converted pcm(Pcm16Wave({9, 8, 7, 6}));
  WAVEFORMATEX f{};
  void* data = nullptr;
  LONGLONG bytes = 0;
  ASSERT_EQ(SoundConverter_ConvertWhole(&pcm.c, &f, &data, &bytes), 0);
  ASSERT_EQ(bytes, 8);
  EXPECT_EQ(static_cast<std::int16_t*>(data)[3], 6);
  EXPECT_EQ(f.nSamplesPerSec, 22050u);
  // ConvertWhole hands the buffer over, and the caller releases it with FreeTrackedMemory. It has
  // to be freed here, before the next conversion overwrites the pointer.
  FreeTrackedMemory(data);
  Converted flt(
      WaveFile({WaveChunk("fmt ", WaveFmtBody(3, 2, 8000, 32)), WaveChunk("data", FloatBytes({0.25f, -0.25f}))}));
  ASSERT_EQ(SoundConverter_ConvertWhole(&flt.c, &f, &data, &bytes), 0);
  ASSERT_EQ(bytes, 4);
  EXPECT_EQ(static_cast<std::int16_t*>(data)[1], -8192);
  FreeTrackedMemory(data);
}

TEST(SoundConverterFront, TerminateTwiceAndSkipMask) {
  // The image is a valid PCM WAVE, so the refusal shows that the mask was obeyed and that no other
  // converter took it.
  Converted w(Pcm16Wave({1}), SOUND_CONVERTER_SKIP_WAVE);
  EXPECT_EQ(w.result, -1);
  SOUND_CONVERTER blank{};
  // Terminating a converter that was not set up reports -1.
  EXPECT_EQ(SoundConverter_Terminate(&blank), -1);
}

// ------------------------------------------------------------ real files

namespace {

std::vector<std::int16_t> ConvertFile(const std::string& path, WAVEFORMATEX* format, LONGLONG* loopStart = nullptr,
                                      LONGLONG* loopEnd = nullptr) {
  Converted w(ReadFileBytes(path));
  // On failure the result is empty and the format and loop outputs keep the caller's values.
  if (w.result != 0) return {};
  *format = w.c.OutFormat;
  if (loopStart) SoundConverter_GetLoopArea(&w.c, loopStart, loopEnd);
  return w.ReadAll16();
}

int MaxDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
  int worst = 0;
  // Compares up to the shorter length, so the callers check the sizes first where a missing tail
  // matters. The subtraction is done in int and can't overflow.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

}  // namespace

TEST(SoundConverterFiles, SoxWaveOf24BitsMatchesSoxDecoding) {
  ScratchFolder dir;
  const std::string wav = dir.Path("tone.wav");
  ASSERT_TRUE(RunTool("sox -n -r 32000 -c 2 -b 24 '" + wav + "' synth 0.3 sine 440 sine 660 gain -3"));
  WAVEFORMATEX f{};
  const auto ours = ConvertFile(wav, &f);
  const auto sox = SoxDecode16(wav, "-D");
  ASSERT_EQ(f.nChannels, 2);
  ASSERT_EQ(f.nSamplesPerSec, 32000u);
  ASSERT_EQ(ours.size(), sox.size());
  EXPECT_LE(MaxDifference(ours, sox), 1);  // sox rounds, we take the upper bits
}

TEST(SoundConverterFiles, OggencVorbisWithLoopCommentsMatchesSox) {
  ScratchFolder dir;
  const std::string wav = dir.Path("src.wav"), ogg = dir.Path("bgm.ogg");
  ASSERT_TRUE(RunTool("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 0.5 sine 300 sine 500 gain -6"));
  ASSERT_TRUE(RunTool("oggenc -Q -c LOOPSTART=1000 -c LOOPLENGTH=2000 -o '" + ogg + "' '" + wav + "'"));
  WAVEFORMATEX f{};
  LONGLONG start = -1, end = -1;
  const auto ours = ConvertFile(ogg, &f, &start, &end);
  const auto sox = SoxDecode16(ogg, "-D");
  EXPECT_EQ(start, 1000);
  // The end is start plus length: 1000 + 2000.
  EXPECT_EQ(end, 3000);
  ASSERT_EQ(f.nSamplesPerSec, 44100u);
  ASSERT_EQ(f.nChannels, 2);
  ASSERT_EQ(ours.size(), sox.size());
  EXPECT_LE(MaxDifference(ours, sox), 1);
}

TEST(SoundConverterFiles, OggencLoopCommentForms) {
  struct Case {
    const char* comments;
    LONGLONG start, end;
  } cases[] = {
      {"-c LOOPSTART=100", 100, 22050},
      {"-c LOOPLENGTH=500", 0, 500},
      {"-c LOOPSTART=-5 -c LOOPLENGTH=0", -1, -1},
      {"-c loopstart=10 -c LOOPEND=50", -1, -1},
      {"-c LOOPSTART=10 -c LOOPSTART=20 -c LOOPLENGTH=5", 20, 25},
  };
  ScratchFolder dir;
  const std::string wav = dir.Path("src.wav");
  ASSERT_TRUE(RunTool("sox -n -r 22050 -c 1 -b 16 '" + wav + "' synth 1 sine 200"));
  // A start alone runs to the end of the file, 22050 samples for one second; a length alone starts
  // at 0. Lower-case names and LOOPEND aren't recognized, and of two LOOPSTART comments the later
  // wins, giving 20 + 5 = 25.
  for (const Case& k : cases) {
    const std::string ogg = dir.Path("c.ogg");
    ASSERT_TRUE(RunTool(std::string("oggenc -Q ") + k.comments + " -o '" + ogg + "' '" + wav + "'"));
    WAVEFORMATEX f{};
    // Starting from 7 shows that -1 was really written when there is no loop.
    LONGLONG start = 7, end = 7;
    ConvertFile(ogg, &f, &start, &end);
    EXPECT_EQ(start, k.start) << k.comments;
    EXPECT_EQ(end, k.end) << k.comments;
  }
}

TEST(SoundConverterFiles, OpusencOpusMatchesOpusdecAt48k) {
  ScratchFolder dir;
  const std::string wav = dir.Path("src.wav"), opus = dir.Path("se.opus"), back = dir.Path("back.wav");
  ASSERT_TRUE(RunTool("sox -n -r 24000 -c 2 -b 16 '" + wav + "' synth 0.4 sine 440 gain -6"));
  ASSERT_TRUE(RunTool("opusenc --quiet '" + wav + "' '" + opus + "'"));
  // Opus decodes at 48000 Hz though the source has 24000, so opusdec is told the same rate;
  // otherwise the sizes could not match.
  ASSERT_TRUE(RunTool("opusdec --quiet --rate 48000 --no-dither '" + opus + "' '" + back + "'"));
  WAVEFORMATEX f{};
  const auto ours = ConvertFile(opus, &f);
  const auto ref = SoxDecode16(back);
  EXPECT_EQ(f.nSamplesPerSec, 48000u);  // whatever the head records
  ASSERT_EQ(f.nChannels, 2);
  ASSERT_FALSE(ours.empty());
  ASSERT_EQ(ours.size(), ref.size());
  EXPECT_LE(MaxDifference(ours, ref), 64);  // the 16-bit read dithers
}

TEST(SoundConverterFiles, StereoOpusIsTwiceTheMonoSize) {
  ScratchFolder dir;
  LONGLONG sizes[2] = {};
  for (int ch = 1; ch <= 2; ++ch) {
    const std::string wav = dir.Path("s.wav"), opus = dir.Path("s.opus");
    ASSERT_TRUE(RunTool("sox -n -r 48000 -c " + std::to_string(ch) + " -b 16 '" + wav + "' synth 0.25 sine 500"));
    ASSERT_TRUE(RunTool("opusenc --quiet '" + wav + "' '" + opus + "'"));
    Converted w(ReadFileBytes(opus));
    ASSERT_EQ(w.result, 0);
    sizes[ch - 1] = SoundConverter_GetTotalSize(&w.c);
  }
  // Needed because two sizes of 0 would satisfy the check below.
  EXPECT_GT(sizes[0], 0);
  EXPECT_EQ(sizes[1], 2 * sizes[0]);
}

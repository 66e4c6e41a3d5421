/*
 * Decodes MP3, AAC, WMA and movie sound with the Media Foundation converter alone and compares the
 * samples with other decoders or with the length of the source tone. The sounds are made by the
 * sox and ffmpeg programs in a scratch folder, then handed to the converter as bytes in memory.
 * The system function table has to be loaded before a converter is opened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Source/Library/Main/VrSoundConvert.h"
#include "Source/Library/Main/Windows/VrSoundConvertWin.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "platform/module/Module.h"
#include "tests/fixtures/ConvertedSound.h"
#include "tests/fixtures/DecodedCompare.h"
#include "tests/fixtures/MovieFiles.h"
#include "tests/fixtures/SoundFiles.h"
#include "tests/fixtures/SoxMp3Cases.h"

using namespace ViRer;

namespace {

// Skips every converter kind but one, so a file Media Foundation cannot read fails instead of
// being picked up by another kind.
constexpr int kOnlyMf = SOUND_CONVERTER_SKIP_ALL & ~SOUND_CONVERTER_SKIP_MEDIA_FOUNDATION;

class MfKind : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadSystemFunctionTable();
    // Needed because the MP3 results are also compared with those of the ACM kind.
    ASSERT_EQ(LoadAcmFunctions(), 0);
  }
  void TearDown() override {
    UnloadAcmFunctions();
    ReleaseSystemFunctionTable();
  }
  ScratchFolder scratch_;
};

class MfMp3Files : public MfKind, public ::testing::WithParamInterface<SoxMp3Case> {};

}  // namespace

TEST_P(MfMp3Files, DecodeAsTheAcmKindAndSoxDo) {
  const SoxMp3Case& f = GetParam();
  const Bytes file = MakeSoxMp3(scratch_, f.name, f.rate, f.channels, f.options, 2.0);
  ASSERT_FALSE(file.empty());
  Converted mf(file, kOnlyMf);
  ASSERT_EQ(mf.result, 0);
  EXPECT_EQ(mf.c.Kind, SOUND_CONVERTER_MEDIA_FOUNDATION);
  EXPECT_EQ(mf.c.OutFormat.nChannels, f.channels);
  EXPECT_EQ(mf.c.OutFormat.nSamplesPerSec, static_cast<DWORD>(f.rate));
  // The decoded block holds whole sample frames, so no channel is split between two blocks.
  EXPECT_EQ(mf.c.DestDataSize % mf.c.OutFormat.nBlockAlign, 0);
  EXPECT_GE(mf.c.DestDataSize, 4096);
  const std::vector<std::int16_t> out = mf.ReadAll16();
  // The total comes from the duration in 100 ns units: within a sample.
  EXPECT_NEAR(static_cast<double>(SoundConverter_GetTotalSize(&mf.c)), static_cast<double>(out.size() * 2),
              mf.c.OutFormat.nBlockAlign);
  ExpectAsTheAcmKindAndSox(out, file, scratch_.Path(f.name), f);
}

INSTANTIATE_TEST_SUITE_P(Sox, MfMp3Files, ::testing::ValuesIn(kSoxMp3Cases), SoxMp3CaseName);

TEST_F(MfKind, SeekResumesAtTheNextSampleWhileThePositionSaysTheTarget) {
  const Bytes file = MakeSoxMp3(scratch_, "seek.mp3", 44100, 2, "-C 128", 3.0);
  // One converter reads the file from start to end as the reference; a second one does the seeks.
  Converted whole(file, kOnlyMf);
  ASSERT_EQ(whole.result, 0);
  const std::vector<std::int16_t> all = whole.ReadAll16();
  Converted s(file, kOnlyMf);
  ASSERT_EQ(s.result, 0);
  // The targets go forward, back and forward again, so each seek starts from a different position.
  // One of them, 1152 * 20, lies exactly on a frame start.
  for (LONGLONG target : {LONGLONG{50000}, LONGLONG{1152 * 20}, LONGLONG{700}, LONGLONG{100000}}) {
    SCOPED_TRACE(target);
    ASSERT_EQ(SoundConverter_SeekSample(&s.c, target), 0);
    // Four bytes a sample: 16 bits in two channels.
    EXPECT_EQ(s.c.DestDataCompNumAll, target * 4);
    // The reader's samples are whole frames; output goes on with the first
    // frame that starts at or after the target.
    const LONGLONG next = (target + 1151) / 1152 * 1152;
    // 800 values are 400 stereo samples. For target 50000 they start at sample 50688, the 44th
    // multiple of 1152; for 23040 at the target itself. The reference is interleaved, hence next *
    // 2 as its index.
    const std::vector<std::int16_t> got = s.Read16(800);
    ASSERT_EQ(got.size(), 800u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin() + next * 2));
  }
}

TEST_F(MfKind, RefusesWhatItCannotRead) {
  Converted noise(Bytes(5000, 0x5A), kOnlyMf);
  EXPECT_EQ(noise.result, -1);
  // The table is filled when it is loaded, so it has to be released and loaded again for the
  // missing entry to count. The file that follows is a proper MP3, which leaves the missing module
  // as the reason for the failure.
  ReleaseSystemFunctionTable();
  PlatformModule_SetMissing("mfreadwrite.dll", nullptr, true);
  LoadSystemFunctionTable();
  Converted missing(MakeSoxMp3(scratch_, "m.mp3", 22050, 1, "", 0.5), kOnlyMf);
  EXPECT_EQ(missing.result, -1);
  // The mark outlives the function table; left set, it would make later tests fail.
  PlatformModule_ResetMissing();
}

// The 16-bit samples of a file as the ffmpeg program decodes it.
std::vector<std::int16_t> FfmpegDecode16(const ScratchFolder& scratch, const std::string& path) {
  const std::string raw = scratch.Path("decoded.raw");
  std::vector<std::int16_t> out;
  if (!RunTool("ffmpeg -nostdin -v error -y -i '" + path + "' -af aresample=dither_method=none -f s16le -acodec pcm_s16le '" +
               raw + "'"))
    return out;
  const Bytes b = ReadFileBytes(raw);
  // Whole samples only: an odd last byte is dropped. If ffmpeg fails, the result stays empty and
  // the caller has to check for that.
  out.resize(b.size() / 2);
  std::memcpy(out.data(), b.data(), out.size() * 2);
  return out;
}

TEST_F(MfKind, ReadsAacAndWmaAsFfmpegDecodesThem) {
  struct Case {
    const char* name;
    const char* codec;
    int rate, channels;
  };
  for (const Case& k : {Case{"tone.aac", "-c:a aac -b:a 128k", 44100, 2}, Case{"tone.m4a", "-c:a aac", 22050, 1},
                        Case{"tone.wma", "-c:a wmav2", 32000, 2}}) {
    SCOPED_TRACE(k.name);
    const Bytes file = MakeFfmpegSound(scratch_, k.name, k.codec, k.rate, k.channels, 1.5);
    ASSERT_FALSE(file.empty()) << "the ffmpeg program with its AAC and WMA encoders is needed";
    Converted mf(file, kOnlyMf);
    ASSERT_EQ(mf.result, 0);
    EXPECT_EQ(mf.c.Kind, SOUND_CONVERTER_MEDIA_FOUNDATION);
    EXPECT_EQ(mf.c.OutFormat.nChannels, k.channels);
    EXPECT_EQ(mf.c.OutFormat.nSamplesPerSec, static_cast<DWORD>(k.rate));
    const std::vector<std::int16_t> out = mf.ReadAll16();
    const std::vector<std::int16_t> reference = FfmpegDecode16(scratch_, scratch_.Path(k.name));
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(out.size(), reference.size());
    // Both turn the decoder's floats into 16 bits without dither.
    const DecodedComparison d = CompareDecoded(out, reference, k.channels, 0);
    // No shift is allowed: both decoders must treat the encoder's leading samples alike. A
    // difference of 1 leaves room for rounding to 16 bits.
    EXPECT_EQ(d.offset, 0);
    EXPECT_LE(d.maxDifference, 1);
    EXPECT_GT(d.snrDb, 50.0);
    // The tone's length, within the encoder's priming and last frame.
    EXPECT_NEAR(static_cast<double>(out.size() / k.channels), 1.5 * k.rate, 2048);
  }
}

TEST_F(MfKind, ReadsTheSoundOfAMovie) {
  for (const MovieRecipe& m : {kMp4Movie, kAviMovie}) {
    SCOPED_TRACE(m.name);
    const std::string path = MakeFfmpegMovie(scratch_, m);
    ASSERT_FALSE(path.empty()) << "the ffmpeg program (with libx264 and the AAC encoder) is needed";
    // The whole movie file goes in, pictures included; only its sound comes out.
    Converted mf(ReadFileBytes(path), kOnlyMf);
    ASSERT_EQ(mf.result, 0);
    EXPECT_EQ(mf.c.OutFormat.nChannels, 1);
    EXPECT_EQ(mf.c.OutFormat.nSamplesPerSec, static_cast<DWORD>(m.soundRate));
    const std::vector<std::int16_t> out = mf.ReadAll16();
    // AAC within one frame of the tone, PCM exactly.
    const bool aac = std::string(m.audio).find("aac") != std::string::npos;
    // The tolerance of 0 asks for the exact sample count when the sound is not AAC.
    EXPECT_NEAR(static_cast<double>(out.size()), m.soundSeconds * m.soundRate, aac ? 1024 : 0);
  }
}

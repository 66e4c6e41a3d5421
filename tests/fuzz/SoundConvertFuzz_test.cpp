// Runs the sound converter's fuzz targets over MP3, WAVE, Vorbis, Opus and
// AAC files, and the movie readers' over movies, damaged at random: bytes
// changed, runs of 0xFF written, the end cut.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/fixtures/FuzzRandom.h"
#include "tests/fixtures/MovieFiles.h"
#include "tests/fixtures/SoundFiles.h"

// Each target takes one whole file image as bytes and a length. The tests below drop the int
// result, so a target can fail here only by bringing the process down, for instance through an
// abort or a sanitizer stop.
extern "C" int FuzzAcmMp3SetupInput(const uint8_t* data, size_t size);
extern "C" int FuzzAcmWaveSetupInput(const uint8_t* data, size_t size);
extern "C" int FuzzMfSetupInput(const uint8_t* data, size_t size);
extern "C" int FuzzMovieReaderInput(const uint8_t* data, size_t size);
extern "C" int FuzzWaveSetupInput(const uint8_t* data, size_t size);
extern "C" int FuzzVorbisSetupInput(const uint8_t* data, size_t size);
extern "C" int FuzzOpusSetupInput(const uint8_t* data, size_t size);
extern "C" int FuzzDShowMp3SetupInput(const uint8_t* data, size_t size);
extern "C" int FuzzDShowMovieInput(const uint8_t* data, size_t size);

namespace {

// Edits pile up on one copy, and the seed itself stays as it was. The random state comes in by
// reference, so the next call carries on along the same sequence and gives different damage.
Bytes Damaged(const Bytes& seed, uint32_t& state) {
  Bytes b = seed;
  const int edits = 1 + static_cast<int>(FuzzNext(state) % 8);
  // A cut at position 0 empties the copy. The loop must then end, because the next edit would take
  // a remainder by a size of zero.
  for (int i = 0; i < edits && !b.empty(); ++i) {
    const size_t at = FuzzNext(state) % b.size();
    switch (FuzzNext(state) % 3) {
      case 0: b[at] = static_cast<uint8_t>(FuzzNext(state)); break;
      case 1:
        // The run is clipped at the end of the copy: with 10 bytes and a start of 8, just bytes 8
        // and 9 become 0xFF.
        for (size_t k = at; k < b.size() && k < at + 4; ++k) b[k] = 0xFF;
        break;
      // The position is below the size, so a cut drops at least one byte. Later edits then fall
      // inside what is left.
      default: b.resize(at); break;
    }
  }
  return b;
}

// The state is passed by value, so each call starts again from the number it is given. With the
// same seed bytes, a failure comes back with the same damage in the next run.
void RunDamaged(const Bytes& seed, int (*target)(const uint8_t*, size_t), int count, uint32_t state) {
  // The undamaged file goes first, so a target that fails on good input shows it before any damage
  // is tried.
  target(seed.data(), seed.size());
  for (int i = 0; i < count; ++i) {
    const Bytes b = Damaged(seed, state);
    target(b.data(), b.size());
  }
}

}  // namespace

TEST(SoundConvertFuzz, SetupsSurviveDamagedFiles) {
  ScratchFolder scratch;
  ASSERT_TRUE(RunTool("sox -n -r 22050 -c 1 -C 32 '" + scratch.Path("s.mp3") + "' synth 0.3 sine 440"));
  ASSERT_TRUE(RunTool("sox -n -r 8000 -c 2 -e ima-adpcm '" + scratch.Path("ima.wav") + "' synth 0.3 sine 440"));
  ASSERT_TRUE(RunTool("sox -n -r 8000 -c 1 -e ms-adpcm '" + scratch.Path("ms.wav") + "' synth 0.3 sine 440"));
  const Bytes mp3 = ReadFileBytes(scratch.Path("s.mp3"));
  // An empty seed would pass unnoticed otherwise, since damaging it gives it back empty and all
  // 300 runs would feed the same nothing.
  ASSERT_FALSE(mp3.empty());
  RunDamaged(mp3, &FuzzAcmMp3SetupInput, 300, 7);
  // MP3 frames inside a WAVE file, and the two ADPCM formats.
  const Bytes mp3Wave = WaveFile({WaveChunk("fmt ", WaveFmtBody(0x55, 1, 22050, 0, 1)), WaveChunk("data", mp3)});
  // Each of the three seeds starts from state 11 again, so adding or dropping one leaves the
  // damage done to the others unchanged.
  for (const Bytes& seed : {mp3Wave, ReadFileBytes(scratch.Path("ima.wav")), ReadFileBytes(scratch.Path("ms.wav"))})
    RunDamaged(seed, &FuzzAcmWaveSetupInput, 300, 11);
}

TEST(SoundConvertFuzz, MediaFoundationReadersSurviveDamagedSoundsAndMovies) {
  ScratchFolder scratch;
  const Bytes aac = MakeFfmpegSound(scratch, "s.m4a", "-c:a aac", 22050, 1, 0.3);
  ASSERT_FALSE(aac.empty()) << "the ffmpeg program with its AAC encoder is needed";
  RunDamaged(aac, &FuzzMfSetupInput, 100, 13);
  // The loop variable is a copy, so the shorter length set here leaves the shared recipes alone.
  for (MovieRecipe recipe : {kMp4Movie, kAviMovie}) {
    recipe.frames = 4;
    recipe.soundSeconds = 0.3;
    const std::string path = MakeFfmpegMovie(scratch, recipe);
    ASSERT_FALSE(path.empty()) << "the ffmpeg program (with libx264 and the AAC encoder) is needed";
    RunDamaged(ReadFileBytes(path), &FuzzMovieReaderInput, 100, 17);
  }
}

TEST(SoundConvertFuzz, PlainWaveOggAndDirectShowKindsSurviveDamagedFiles) {
  ScratchFolder scratch;
  ASSERT_TRUE(RunTool("sox -n -r 11025 -c 2 -b 16 '" + scratch.Path("s.wav") + "' synth 0.2 sine 440"));
  ASSERT_TRUE(RunTool("sox -n -r 8000 -c 1 -b 8 '" + scratch.Path("u8.wav") + "' synth 0.2 sine 440"));
  // The pair covers 16-bit stereo and 8-bit mono samples.
  for (const char* name : {"s.wav", "u8.wav"}) RunDamaged(ReadFileBytes(scratch.Path(name)), &FuzzWaveSetupInput, 300, 29);
  const Bytes vorbis = MakeFfmpegSound(scratch, "s.ogg", "-c:a libvorbis", 22050, 1, 0.3);
  ASSERT_FALSE(vorbis.empty()) << "the ffmpeg program with its Vorbis encoder is needed";
  RunDamaged(vorbis, &FuzzVorbisSetupInput, 200, 31);
  const Bytes opus = MakeFfmpegSound(scratch, "s.opus", "-c:a libopus", 48000, 2, 0.3);
  ASSERT_FALSE(opus.empty()) << "the ffmpeg program with its Opus encoder is needed";
  RunDamaged(opus, &FuzzOpusSetupInput, 200, 37);
  ASSERT_TRUE(RunTool("sox -n -r 22050 -c 1 -C 32 '" + scratch.Path("s.mp3") + "' synth 0.3 sine 440"));
  RunDamaged(ReadFileBytes(scratch.Path("s.mp3")), &FuzzDShowMp3SetupInput, 100, 41);
  for (MovieRecipe recipe : {kMp4Movie, kAviMovie}) {
    recipe.frames = 4;
    recipe.soundSeconds = 0.3;
    const std::string path = MakeFfmpegMovie(scratch, recipe);
    ASSERT_FALSE(path.empty()) << "the ffmpeg program (with libx264 and the AAC encoder) is needed";
    RunDamaged(ReadFileBytes(path), &FuzzDShowMovieInput, 100, 43);
  }
}

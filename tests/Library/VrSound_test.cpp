/*
 * Tests the sound module from its number conversions and loop text up to the mixer, streams,
 * beeps, file loading and output restarts. Tests on SoundHarness run with the output held: Pull
 * mixes an exact number of frames, and ProcessStreamAndBeepSounds has to run between pulls to keep
 * streams and beeps filled. Ramp waves, whose sample values tell their own position, let a test
 * read from the output which sample was played. The SoundModule tests start and end the system
 * themselves and wait in real time. Load settings, device switches and the processor count are
 * shared by the whole process, so each test puts back what it changed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dsound/DSound.h"
#include "platform/wasapi/Wasapi.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/VrSoundConvert.h"
#include "Source/Library/Main/Windows/VrSoundConvertWin.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"
#include "tools/ArchiveWriter.h"
#include "tests/fixtures/HeldSoundOutput.h"
#include "tests/fixtures/SoundFiles.h"
#include "tests/fixtures/TrackedPeak.h"

using namespace ViRer;

namespace {

// The held output, with the mixer pulled by the test.
class SoundHarness : public HeldSoundOutputTest {
 protected:
  // Returns interleaved 16-bit stereo: frame i has its left value at 2 * i and its right one at 2
  // * i + 1, and 4 is the byte step between frames. Each call moves the playing buffers on, so
  // even a pull whose result is dropped changes what comes next. The check is an EXPECT because
  // ASSERT can't be used in a function that returns a value.
  std::vector<std::int16_t> Pull(int frames) {
    std::vector<std::int16_t> out(static_cast<size_t>(frames) * 2);
    EXPECT_EQ(MixPlayingSoundBuffers(out.data(), out.data() + 1, 4, frames), 0);
    return out;
  }
  // Plain 16-bit mono PCM. A test that changes the channels or the bits must also set nBlockAlign
  // to match, as the mixer tests below do.
  static WAVEFORMATEX Mono16(int rate) {
    WAVEFORMATEX f{};
    f.wFormatTag = 1;
    f.nChannels = 1;
    f.nSamplesPerSec = static_cast<DWORD>(rate);
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = static_cast<DWORD>(rate * 2);
    return f;
  }
  // Writes from the start of the buffer's wave memory. The buffer must be set up first and hold at
  // least v.size() * 2 bytes.
  static void Fill(SOUNDBUFFER* b, const std::vector<std::int16_t>& v) {
    std::memcpy(b->Wave->Data, v.data(), v.size() * 2);
  }
};

}  // namespace

TEST(SoundNumbers, VolumeCurve) {
  // Volumes are in hundredths of a decibel. The expected values fit 5000 * log10(volume / 255) for
  // curve 0 and 1000 * log10(volume / 255) for curve 1, cut toward zero. Volume 1 on curve 0 would
  // be about -12033 and is held at -10000, the same as zero and negative volumes.
  struct Case {
    int curve, volume, db;
  } cases[] = {{0, 255, 0},    {0, 128, -1496}, {1, 128, -299}, {0, 0, -10000},
               {1, 0, -10000}, {0, -5, -10000}, {0, 1, -10000}};
  for (const Case& c : cases) {
    SetSoundVolumeCurve(c.curve);
    EXPECT_EQ(SoundVolume255ToDb(c.volume), c.db) << c.curve << " " << c.volume;
  }
  // The curve is a setting of the module, so it goes back to 0 for the tests that follow. The
  // check after it shows that volumes above 255 aren't capped but give a gain.
  SetSoundVolumeCurve(0);
  EXPECT_GT(SoundVolume255ToDb(300), 0);
}

TEST(SoundNumbers, PanAndVolumeFactors) {
  // Pan is an attenuation in hundredths of a decibel: 5000 is 50 dB, a factor of 10^-2.5, and the
  // result is how much the far side loses. The sign only picks the side.
  EXPECT_NEAR(SoundPanToFactor(5000), 1 - std::pow(10.0, -2.5), 1e-6);
  EXPECT_NEAR(SoundPanToFactor(-5000), -(1 - std::pow(10.0, -2.5)), 1e-6);
  EXPECT_EQ(SoundPanToFactor(10000), 1.0f);
  EXPECT_EQ(SoundPanToFactor(-10000), -1.0f);
  EXPECT_EQ(SoundPanToFactor(0), 0.0f);
  // The formula would give 10^-5 at -10000, but that value means silence and must be exactly 0.
  // One step above it, at -9999, the formula holds.
  EXPECT_EQ(SoundVolumeToFactor(-10000), 0.0f);
  EXPECT_NEAR(SoundVolumeToFactor(-9999), std::pow(10.0, -4.9995), 1e-9);
  EXPECT_EQ(SoundVolumeToFactor(0), 1.0f);
}

TEST(SoundNumbers, MillisecondsAndSamplesNearTheTop) {
  EXPECT_EQ(MsToSamples(44100, 1000), 44100);
  EXPECT_EQ(SamplesToMs(44100, 44099), 999);
  // The result lies 31 below the largest 64-bit value. Multiplying the milliseconds by 48000
  // before dividing by 1000 would overflow, and so would multiplying the samples by 1000 in the
  // next check.
  EXPECT_EQ(MsToSamples(48000, 192153584101141162LL), 9223372036854775776LL);
  EXPECT_EQ(SamplesToMs(44100, 9000000000000000000LL), 204081632653061224LL);
  // A rate of 0 gives 0 instead of a division by zero.
  EXPECT_EQ(SamplesToMs(0, 5), 0);
}

TEST(LoopText, NameAndParse) {
  WCHAR name[64];
  // Only a dot in the last part of the path starts an extension: the one in the folder name BGM.v2
  // stays, with or without an extension on the file. Where the name itself has several dots, the
  // last one counts.
  MakeLoopTextFileName(u"Sound/BGM.v2/title.ogg", name, 64);
  EXPECT_EQ(std::u16string(name), u"Sound/BGM.v2/title_loop.txt");
  MakeLoopTextFileName(u"Sound/BGM.v2/title", name, 64);
  EXPECT_EQ(std::u16string(name), u"Sound/BGM.v2/title_loop.txt");
  MakeLoopTextFileName(u"a.b.wav", name, 64);
  EXPECT_EQ(std::u16string(name), u"a.b_loop.txt");
  struct Case {
    const char16_t* text;
    int result;
    // point is the sample the loop goes back to, and start is the sample where the jump happens:
    // LOOPSTART plus LOOPLENGTH (44100 + 88200 = 132300), or LOOPEND as given. LOOPSTART has to
    // come first in the text and lie before the end. Digits past the 18th are dropped, so the long
    // number becomes 999999999999999999 and adding 1 still fits.
    LONGLONG point, start;
  } cases[] = {
      {u"LOOPSTART=44100\nLOOPLENGTH=88200\n", 0, 44100, 132300},
      {u"LOOPSTART = 10\r\nLOOPEND = 20", 0, 10, 20},
      {u"LOOPEND=10\nLOOPSTART=5", -1, 0, 0},
      {u"LOOPSTART=30\nLOOPEND=20", -1, 0, 0},
      {u"LOOPSTART=99999999999999999999999999\nLOOPLENGTH=1", 0, 999999999999999999LL, 1000000000000000000LL},
      {u"LOOPSTART=", -1, 0, 0},
  };
  for (const Case& c : cases) {
    LONGLONG point = 0, start = 0;
    const std::u16string t(c.text);
    ASSERT_EQ(ParseLoopText(t.data(), static_cast<int>(t.size()), &point, &start), c.result) << (int)t.size();
    // After a refusal the two results aren't looked at, so the zeros in those cases carry no
    // meaning.
    if (c.result == 0) {
      EXPECT_EQ(point, c.point);
      EXPECT_EQ(start, c.start);
    }
  }
}

TEST_F(SoundHarness, TwoLoudBuffersLimitWithRelease) {
  const WAVEFORMATEX f = Mono16(44100);
  SOUNDBUFFER a{}, b{};
  ASSERT_EQ(SetupSoundBuffer(&a, 2 * 44100, &f, nullptr, 1, 0, 0), 0);
  ASSERT_EQ(SetupSoundBuffer(&b, 2 * 44100, &f, nullptr, 1, 0, 0), 0);
  std::vector<std::int16_t> loud(44100, 0);
  // One loud sample in each buffer: 30000 + 30000 = 60000 is over full scale, so the limiter
  // starts on frame 0 with a gain of 32767 / 60000. The 22050 silent frames after it run the
  // release out, while both buffers are still playing.
  loud[0] = 30000;
  Fill(&a, loud);
  Fill(&b, loud);
  PlaySoundBuffer(&a, 0);
  PlaySoundBuffer(&b, 0);
  const auto out = Pull(22051);
  EXPECT_EQ(out[0], 32766);
  EXPECT_EQ(out[1], 32766);
  EXPECT_TRUE(SoundSysData.Output.LimiterActive == 0);  // released after 22050 frames
  // The release clears the active flag but leaves the last gain in its field.
  EXPECT_NEAR(SoundSysData.Output.LimiterGain, 32767.0f / 60000.0f, 1e-7);
  ReleaseSoundBuffer(&a);
  ReleaseSoundBuffer(&b);
}

TEST_F(SoundHarness, HalfRateBufferInterpolatesAndEnds) {
  const WAVEFORMATEX f = Mono16(22050);
  SOUNDBUFFER a{};
  ASSERT_EQ(SetupSoundBuffer(&a, 8, &f, nullptr, 1, 0, 0), 0);
  Fill(&a, {0, 1000, 2000, 3000});
  PlaySoundBuffer(&a, 0);
  const auto out = Pull(10);
  // Every second output frame lies halfway between two samples. After the last sample the buffer
  // is followed by silence, so the final step is 3000 / 2 = 1500 and not a cut.
  const std::int16_t want[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 1500, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[2 * i], want[i]) << i;
  EXPECT_EQ(IsSoundBufferPlaying(&a), 0);
  int pos = 0;
  GetSoundBufferPosition(&a, &pos, nullptr);
  // A buffer that has ended stays at its end (4 samples, 8 bytes) and doesn't go back to 0.
  EXPECT_EQ(pos, 8);
  ReleaseSoundBuffer(&a);
}

TEST_F(SoundHarness, LoopSeamAndGainAndPan) {
  const WAVEFORMATEX f = Mono16(44100);
  SOUNDBUFFER a{};
  ASSERT_EQ(SetupSoundBuffer(&a, 6, &f, nullptr, 1, 0, 0), 0);
  Fill(&a, {100, 200, 300});
  SetSoundBufferPan(&a, 5000);
  PlaySoundBuffer(&a, 1);
  const auto out = Pull(7);
  const std::int16_t ramp[] = {100, 200, 300, 100, 200, 300, 100};
  // Frame 3 plays the first sample again, with no gap or repeat at the seam. A positive pan leaves
  // the right side untouched. The left keeps about 0.003 of each value, which is 0 for samples
  // this small.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(out[2 * i + 1], ramp[i]);
    EXPECT_EQ(out[2 * i], static_cast<std::int16_t>(ramp[i] * (1 - SoundPanToFactor(5000))));
  }
  EXPECT_EQ(IsSoundBufferPlaying(&a), 1);
  ReleaseSoundBuffer(&a);
}

TEST_F(SoundHarness, LockWrapsAtTheEnd) {
  const WAVEFORMATEX f = Mono16(44100);
  SOUNDBUFFER a{};
  ASSERT_EQ(SetupSoundBuffer(&a, 2 * 1000, &f, nullptr, 1, 0, 0), 0);
  void *p1, *p2;
  int n1, n2;
  // The lock starts 40 samples before the end and asks for 100, so it comes back in two parts: 80
  // bytes up to the end and 120 from the start of the data.
  ASSERT_EQ(LockSoundBuffer(&a, (1000 - 40) * 2, 100 * 2, &p1, &n1, &p2, &n2), 0);
  EXPECT_EQ(n1, 80);
  EXPECT_EQ(n2, 120);
  EXPECT_EQ(p2, a.Wave->Data);
  // The buffer's size is one past the last valid position. The next check shows that a buffer
  // already set up can't be set up again before it is released.
  EXPECT_EQ(SetSoundBufferPosition(&a, 2000), -1);
  EXPECT_EQ(SetupSoundBuffer(&a, 2, &f, nullptr, 1, 0, 0), -1);
  ReleaseSoundBuffer(&a);
}

namespace {

// Each sample holds its own index, so a heard value tells which sample was played. The mask keeps
// values from 0 to 32767, which means that in waves longer than 32768 samples the ramp starts
// over.
Bytes RampWave(int samples) {
  std::vector<std::int16_t> v(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i) v[i] = static_cast<std::int16_t>(i & 0x7FFF);
  return WaveFile({WaveChunk("fmt ", WaveFmtBody(1, 1, 44100, 16)), WaveChunk("data", PcmBytes16(v))});
}

}  // namespace

TEST_F(SoundHarness, StreamIsContinuousAcrossLoopJumps) {
  const Bytes image = RampWave(30000);
  // The data type is a module setting that acts on later loads, so it is set just around this one
  // and put back at once.
  SetSoundLoadDataType(DX_SOUNDDATATYPE_MEMPRESS);
  const int h = LoadSoundHandleFromMemImage(image.data(), static_cast<int>(image.size()), 1, -1);
  SetSoundLoadDataType(0);
  ASSERT_NE(h, -1);
  ASSERT_EQ(SetSoundHandleLoopAreaSample(1000, 5000, h), 0);
  ASSERT_EQ(PlaySoundHandle(h, DX_PLAYTYPE_LOOP, 1), 0);
  int prev = -1, jumps = 0;
  for (int step = 0; step < 300; ++step) {
    ProcessStreamAndBeepSounds();
    const auto out = Pull(441);
    for (int i = 0; i < 441; ++i) {
      const int v = out[2 * i];
      // A step from 4999 to 1000 is the one break allowed, since the loop's end sample is not
      // played itself. Every other frame must follow the one before it, across refills and pulls
      // too.
      if (prev >= 0) {
        if (v == 1000 && prev == 4999)
          ++jumps;
        else
          ASSERT_EQ(v, prev + 1) << "step " << step << " frame " << i;
      }
      prev = v;
    }
  }
  // 300 pulls are 132300 frames. The first jump comes after 5000 of them and the others every
  // 4000, which makes 32.
  EXPECT_GT(jumps, 20);
  // The position after jumps lies inside the loop area.
  const LONGLONG pos = GetStreamPlayPosition(h) / 2;
  EXPECT_GE(pos, 1000);
  EXPECT_LT(pos, 5000);
  // The position names the next sample to be heard. The last frame pulled is 4299, so it reads
  // 4300, although the stream has been filled further ahead than that.
  EXPECT_EQ(pos, prev + 1);
  StopSoundHandle(h);
  FreeHandle(h);
}

TEST_F(SoundHarness, StreamSeeksAndPlaysToItsEnd) {
  const Bytes image = RampWave(20000);
  SetSoundLoadDataType(DX_SOUNDDATATYPE_MEMPRESS);
  const int s = LoadSoundHandleFromMemImage(image.data(), static_cast<int>(image.size()), 1, -1);
  SetSoundLoadDataType(0);
  ASSERT_NE(s, -1);
  EXPECT_EQ(GetSoundHandleTotalSamples(s), 20000);
  // Positions are in bytes, two per sample here. The total length itself is already refused, and
  // that refusal leaves the earlier seek in force.
  ASSERT_EQ(SetSoundHandlePlayPosition(12000 * 2, s), 0);
  EXPECT_EQ(SetSoundHandlePlayPosition(20000 * 2, s), -1);
  // The last argument is 0, so the play starts at the position just set and not at the top.
  ASSERT_EQ(PlaySoundHandle(s, DX_PLAYTYPE_BACK, 0), 0);
  ProcessStreamAndBeepSounds();
  auto out = Pull(441);
  EXPECT_EQ(out[0], 12000);
  int last = out[2 * 440];
  // The 8000 samples left need 19 pulls. The bound of 100 only keeps a stream that never ends from
  // hanging the test. Zeros after the end are skipped, so last is the final real sample.
  for (int step = 0; step < 100 && IsSoundHandlePlaying(s) == 1; ++step) {
    ProcessStreamAndBeepSounds();
    out = Pull(441);
    for (int i = 0; i < 441; ++i)
      if (out[2 * i] != 0) last = out[2 * i];
  }
  EXPECT_EQ(last, 19999);
  EXPECT_EQ(IsSoundHandlePlaying(s), 0);
  FreeHandle(s);
}

TEST_F(SoundHarness, NormalSoundPlaysFromItsBuffersAndLoopMakesAStream) {
  const Bytes image = RampWave(1000);
  const int s = LoadSoundHandleFromMemImage(image.data(), static_cast<int>(image.size()), 3, -1);
  ASSERT_NE(s, -1);
  auto* rec = GetSoundRecord(s);
  EXPECT_EQ(rec->Type, SOUNDTYPE_NORMAL);
  EXPECT_EQ(rec->BufferNum, 3);
  // There are three buffers and four plays. The fourth finds all of them busy and starts nothing,
  // yet returns 0. Frame 1 is therefore 1 + 1 + 1 = 3.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PlaySoundHandle(s, DX_PLAYTYPE_BACK, 0), 0);
  EXPECT_EQ(IsSoundHandlePlaying(s), 1);
  const auto out = Pull(2);
  EXPECT_EQ(out[2], 3);  // three overlapping plays of sample 1
  SetSoundHandleVolume(128, s);
  EXPECT_EQ(rec->VolumeDb[0], -1496);
  ASSERT_EQ(SetSoundHandleLoopAreaSample(100, 900, s), 0);
  // Setting a loop area turns the sound into a stream under the same handle. The record is looked
  // up again, and the volume set before must have come along.
  rec = GetSoundRecord(s);
  EXPECT_EQ(rec->Type, SOUNDTYPE_STREAM);
  EXPECT_EQ(rec->VolumeDb[0], -1496);
  EXPECT_EQ(GetSoundHandleTotalSamples(s), 1000);
  FreeHandle(s);
}

TEST_F(SoundHarness, WaveWithSmplLoadsAsAStreamUnlessLoopsAreIgnored) {
  std::vector<std::int16_t> v(2000, 7);
  const Bytes image = WaveFile({WaveChunk("fmt ", WaveFmtBody(1, 1, 44100, 16)), WaveChunk("data", PcmBytes16(v)),
                                WaveChunk("smpl", WaveSmplBody(100, 1500))});
  const int looped = LoadSoundHandleFromMemImage(image.data(), static_cast<int>(image.size()), 1, -1);
  ASSERT_NE(looped, -1);
  EXPECT_EQ(GetSoundRecord(looped)->Type, SOUNDTYPE_STREAM);
  EXPECT_EQ(GetSoundRecord(looped)->Stream.Sources[0].LoopSamplePosition, 100);
  // With this flag the smpl chunk is passed over, so the same image loads as a normal sound. It is
  // a module setting and goes back to 0 after the load.
  SetSoundLoadFormatFlag(1);
  const int plain = LoadSoundHandleFromMemImage(image.data(), static_cast<int>(image.size()), 1, -1);
  SetSoundLoadFormatFlag(0);
  ASSERT_NE(plain, -1);
  EXPECT_EQ(GetSoundRecord(plain)->Type, SOUNDTYPE_NORMAL);
  EXPECT_EQ(DeleteAllSoundHandles(), 0);
  EXPECT_EQ(GetSoundRecord(plain), nullptr);
}

// A data chunk that claims far more than the file holds loads as the sound
// the file holds, with memory for that sound alone, however it is loaded.
TEST_F(SoundHarness, WaveClaimingMoreThanItHoldsLoadsWhatItHolds) {
  const std::vector<std::int16_t> v(6500, 9);  // 13 KB of samples
  const Bytes image = WaveFile({WaveChunk("fmt ", WaveFmtBody(1, 1, 44100, 16)),
                                WaveChunk("data", PcmBytes16(v), 0xFFFFFFF0)});
  for (int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    SetSoundLoadFormatFlag(flag);
    // Measures the memory taken from here on, so it is made just before the load.
    TrackedPeak peak;
    const int s = LoadSoundHandleFromMemImage(image.data(), static_cast<int>(image.size()), 1, -1);
    ASSERT_NE(s, -1);
    EXPECT_EQ(GetSoundHandleTotalSamples(s), 6500);
    // The bound comes to roughly 280 KB: room for two seconds of 16-bit mono plus eight times the
    // image. Memory taken by the claimed size of nearly 4 GB would go far beyond it.
    EXPECT_LT(peak.Bytes(), 44100 * 2 * 2 + 8 * static_cast<LONGLONG>(image.size()));
    FreeHandle(s);
  }
  SetSoundLoadFormatFlag(0);
}

TEST_F(SoundHarness, PauseStopsAndResumesOnlyWhatPlayed) {
  const Bytes image = RampWave(3000);
  const int a = LoadSoundHandleFromMemImage(image.data(), static_cast<int>(image.size()), 1, -1);
  const int b = LoadSoundHandleFromMemImage(image.data(), static_cast<int>(image.size()), 1, -1);
  PlaySoundHandle(a, DX_PLAYTYPE_LOOP, 1);
  PlaySoundHandle(b, DX_PLAYTYPE_BACK, 1);
  // b is stopped before the pause, so resuming must leave it alone. Only a, which the pause itself
  // stopped, may start again.
  StopSoundHandle(b);
  ASSERT_EQ(PauseAllSoundHandles(1), 0);
  EXPECT_EQ(IsSoundBufferPlaying(&GetSoundRecord(a)->Buffer[0]), 0);
  EXPECT_EQ(IsSoundHandlePlaying(a), 1);  // counts as playing while paused
  ASSERT_EQ(PauseAllSoundHandles(0), 0);
  EXPECT_EQ(IsSoundBufferPlaying(&GetSoundRecord(a)->Buffer[0]), 1);
  EXPECT_EQ(IsSoundHandlePlaying(b), 0);
  // The playing flags are read after this pass over the list of playing sounds: b must be off it,
  // while a stays.
  ProcessPlayingSoundList();
  EXPECT_EQ(GetSoundRecord(b)->PlayingFlag, 0);
  EXPECT_EQ(GetSoundRecord(a)->PlayingFlag, 1);
}

TEST(SoundModule, StartTwiceFailsAndEndWithoutStartDeletesNothing) {
  EXPECT_EQ(DeleteAllSoundHandles(), -1);
  SetSoundProcessorCountForTest(1);
  ASSERT_EQ(StartSoundSystem(), 0);
  // A second start is refused without harming the first, so a single end is enough to bring the
  // system down and free its locks.
  EXPECT_EQ(StartSoundSystem(), -1);
  EXPECT_EQ(IsSoundOutputStarted(), 1);
  EXPECT_EQ(EndSoundSystem(), 0);
  EXPECT_EQ(IsSoundOutputStarted(), 0);
  EXPECT_EQ(SoundSysData.LocksCreated, 0);
  SetSoundProcessorCountForTest(0);
}

// With no device and no fallback output, the start fails and leaves nothing.
TEST(SoundModule, FailedStartLeavesNoTypeAndNoLock) {
  MMDevice_SetNoDevice(1);
  DirectSound_SetUnavailable(1);
  // An EXPECT, so that the two device switches are put back even if the start should succeed.
  EXPECT_EQ(StartSoundSystem(), -1);
  DirectSound_SetUnavailable(0);
  MMDevice_SetNoDevice(0);
  EXPECT_EQ(SoundSysData.InitializeFlag, 0);
  EXPECT_EQ(SoundSysData.LocksCreated, 0);
  EXPECT_EQ(HandleTypeManagerTable[HANDLETYPE_SOUND].InitializeFlag, 0);
  EXPECT_EQ(IsSoundOutputStarted(), 0);
}

// Without an endpoint WASAPI gives up and DirectSound plays the buffers,
// normal and streamed, on the same device.
TEST(SoundModule, DirectSoundTakesOverWithoutAnEndpoint) {
  MMDevice_SetNoDevice(1);
  SetSoundProcessorCountForTest(4);
  ASSERT_EQ(StartSoundSystem(), 0);
  // The endpoint is missing only during the start. DirectSound uses the same device, so it has to
  // be there again before anything plays.
  MMDevice_SetNoDevice(0);
  // 0 means the buffers are mixed by DirectSound and not by the module's own mixer, so Pull has no
  // part in this test.
  EXPECT_EQ(SoundSysData.Output.SelfMixing.load(), 0);
  std::vector<std::int16_t> v(4410, 1000);
  const Bytes se = WaveFile({WaveChunk("fmt ", WaveFmtBody(1, 1, 44100, 16)), WaveChunk("data", PcmBytes16(v))});
  const int a = LoadSoundHandleFromMemImage(se.data(), static_cast<int>(se.size()), 2, -1);
  ASSERT_NE(a, -1);
  EXPECT_EQ(GetSoundRecord(a)->BufferNum, 2);
  ASSERT_EQ(PlaySoundHandle(a, DX_PLAYTYPE_BACK, 1), 0);
  EXPECT_EQ(IsSoundHandlePlaying(a), 1);
  const Bytes ramp = RampWave(30000);
  SetSoundLoadDataType(DX_SOUNDDATATYPE_MEMPRESS);
  const int s = LoadSoundHandleFromMemImage(ramp.data(), static_cast<int>(ramp.size()), 1, -1);
  SetSoundLoadDataType(0);
  ASSERT_NE(s, -1);
  ASSERT_EQ(SetSoundHandleLoopAreaSample(1000, 3000, s), 0);
  ASSERT_EQ(PlaySoundHandle(s, DX_PLAYTYPE_LOOP, 1), 0);
  // The device plays at its own pace: the short sound ends (100 ms of it),
  // by which time the loop has passed its first jump.
  for (int i = 0; i < 2000 && IsSoundHandlePlaying(a) == 1; ++i) Thread_Sleep(10);
  EXPECT_EQ(IsSoundHandlePlaying(a), 0);
  EXPECT_EQ(IsSoundHandlePlaying(s), 1);
  const LONGLONG pos = GetSoundHandlePlaySample(s);
  EXPECT_GE(pos, 1000);
  EXPECT_LT(pos, 3000);
  EXPECT_EQ(EndSoundSystem(), 0);
  SetSoundProcessorCountForTest(0);
}

// The stream thread runs beside the main thread at 4 processors; a restart
// request is carried out by the frame service.
TEST(SoundModule, StreamThreadStartsAndEndsAtEveryProcessorCount) {
  // With one processor there is no stream thread, and the frame service below has to keep the
  // stream going. With four, a thread does it and must be gone after the end.
  for (int count : {1, 4}) {
    SetSoundProcessorCountForTest(count);
    ASSERT_EQ(StartSoundSystem(), 0);
    EXPECT_EQ(Thread_IsValid(&SoundSysData.Output.StreamThread), count >= 2 ? 1 : 0);
    const Bytes image = RampWave(50000);
    SetSoundLoadDataType(DX_SOUNDDATATYPE_MEMPRESS);
    const int h = LoadSoundHandleFromMemImage(image.data(), static_cast<int>(image.size()), 1, -1);
    SetSoundLoadDataType(0);
    ASSERT_NE(h, -1);
    PlaySoundHandle(h, DX_PLAYTYPE_LOOP, 1);
    // A change of the recording device doesn't concern the output and asks for nothing. Only the
    // change of the playback device sets the request, which stays until a frame service carries it
    // out.
    MMDevice_NotifyDefaultDeviceChanged(eCapture, eConsole);
    EXPECT_EQ(IsSoundOutputRestartRequested(), 0);
    MMDevice_NotifyDefaultDeviceChanged(eRender, eConsole);
    EXPECT_EQ(IsSoundOutputRestartRequested(), 1);
    for (int i = 0; i < 5; ++i) {
      RunSoundFrameServices();
      Thread_Sleep(5);
    }
    EXPECT_EQ(IsSoundOutputRestartRequested(), 0);
    // The sound was playing before the restart and must go on after it without a new play call.
    EXPECT_EQ(IsSoundHandlePlaying(h), 1);
    EXPECT_EQ(EndSoundSystem(), 0);
    EXPECT_EQ(Thread_IsValid(&SoundSysData.Output.StreamThread), 0);
  }
  SetSoundProcessorCountForTest(0);
}

namespace {

// Widens byte by byte, which is right only for ASCII paths.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

TEST_F(SoundHarness, FilesStreamAndTakeTheLoopTextBesideThem) {
  ScratchFolder dir;
  const std::string wav = dir.Path("se.WAV"), src = dir.Path("src.wav"), ogg = dir.Path("bgm.v1.ogg");
  ASSERT_TRUE(RunTool("sox -n -r 44100 -c 1 -b 16 '" + wav + "' synth 0.5 sine 440"));
  ASSERT_TRUE(RunTool("sox -n -r 44100 -c 2 -b 16 '" + src + "' synth 4 sine 300"));
  ASSERT_TRUE(RunTool("oggenc -Q -o '" + ogg + "' '" + src + "'"));
  // The text starts with a UTF-8 byte order mark and has CRLF line ends, and both must be
  // accepted. It has to be written before the load, which is when it is looked for.
  const std::string text = "\xEF\xBB\xBFLOOPSTART=44100\r\nLOOPLENGTH=88200\r\n";
  WriteFileBytes(dir.Path("bgm.v1_loop.txt"), Bytes(text.begin(), text.end()));

  const int fromFile = LoadSoundFileAsStreamW(Wide(wav).c_str());
  ASSERT_NE(fromFile, -1);
  EXPECT_EQ(GetSoundRecord(fromFile)->Stream.Sources[0].DataType, DX_SOUNDDATATYPE_FILE);
  EXPECT_EQ(GetSoundHandleTotalSamples(fromFile), 22050);

  // Found by name beside bgm.v1.ogg, the loop text makes LoadSoundMem build a stream from
  // compressed data in memory. LoopStartSamplePosition receives the loop's end, 44100 + 88200.
  const int bgm = LoadSoundMem(Wide(ogg).c_str(), 1);
  ASSERT_NE(bgm, -1);
  SOUND_HANDLE_DATA* s = GetSoundRecord(bgm);
  EXPECT_EQ(s->Type, SOUNDTYPE_STREAM);
  EXPECT_EQ(s->Stream.Sources[0].DataType, DX_SOUNDDATATYPE_MEMPRESS);
  EXPECT_EQ(s->Stream.Sources[0].LoopSamplePosition, 44100);
  EXPECT_EQ(s->Stream.Sources[0].LoopStartSamplePosition, 132300);
  EXPECT_EQ(GetSoundHandleTotalTime(bgm), 4000);
  // The handle has never been played, and still this gives the full 4 seconds, the same as the
  // total time.
  EXPECT_EQ(GetSoundHandlePlayTime(bgm), 4000);
  EXPECT_EQ(LoadSoundMem(Wide(dir.Path("missing.ogg")).c_str(), 1), -1);
}

// A restart that finds no device keeps the mixer running into a null sink:
// a playing sound goes on, and a later pass finds the device again.
TEST(SoundModule, FailedRestartMixesIntoANullSinkAndRetries) {
  SetSoundProcessorCountForTest(1);
  ASSERT_EQ(StartSoundSystem(), 0);
  const Bytes ramp = RampWave(30000);
  const int s = LoadSoundHandleFromMemImage(ramp.data(), static_cast<int>(ramp.size()), 1, -1);
  ASSERT_NE(s, -1);
  ASSERT_EQ(PlaySoundHandle(s, DX_PLAYTYPE_LOOP, 1), 0);
  MMDevice_SetNoDevice(1);
  // The notification only asks for the restart. The frame service on the next line carries it out,
  // and it finds no device.
  MMDevice_NotifyDefaultDeviceChanged(eRender, eConsole);
  RunSoundFrameServices();
  EXPECT_EQ(IsSoundOutputStarted(), 1);
  EXPECT_EQ(SoundSysData.Output.SelfMixing.load(), 1);
  const LONGLONG before = GetSoundHandlePlaySample(s);
  // The null sink mixes by itself in real time, so the test polls until the play position moves,
  // for at most about 20 seconds.
  for (int i = 0; i < 2000 && GetSoundHandlePlaySample(s) == before; ++i) Thread_Sleep(10);
  EXPECT_NE(GetSoundHandlePlaySample(s), before);  // the null sink's mixing goes on
  EXPECT_EQ(IsSoundHandlePlaying(s), 1);
  MMDevice_SetNoDevice(0);
  // The test sends no new notification: after this wait the next frame service looks for a device
  // by itself.
  Thread_Sleep(1100);
  RunSoundFrameServices();
  ULONGLONG position = 0, frequency = 0;
  EXPECT_EQ(GetWasapiClock(&position, &frequency), 0);  // a device again
  EXPECT_EQ(IsSoundHandlePlaying(s), 1);
  EXPECT_EQ(EndSoundSystem(), 0);
  SetSoundProcessorCountForTest(0);
}

TEST_F(SoundHarness, DuplicateSharesPcmThatOutlivesTheSource) {
  const Bytes image = RampWave(500);
  const int s = LoadSoundHandleFromMemImage(image.data(), static_cast<int>(image.size()), 1, -1);
  ASSERT_NE(s, -1);
  const int copy = DuplicateSoundHandle(s, 2);
  ASSERT_NE(copy, -1);
  // Both handles point to one block of samples and one count. Freeing the source lowers the count
  // to 1 and leaves the samples to the copy, which can still play them.
  EXPECT_EQ(*GetSoundRecord(copy)->PcmRefCount, 2);
  FreeHandle(s);
  ASSERT_EQ(PlaySoundHandle(copy, DX_PLAYTYPE_BACK, 1), 0);
  const auto out = Pull(3);
  // Index 4 is the left side of frame 2, so the copy plays the ramp from its start.
  EXPECT_EQ(out[4], 2);
  EXPECT_EQ(*GetSoundRecord(copy)->PcmRefCount, 1);
  FreeHandle(copy);
}

// A playing beep is kept 5512 to 11024 samples ahead of its play position
// around the ring of 22050, from its tone table; the timers update and stop
// it; the window's pause stops and restarts it.
TEST_F(SoundHarness, BeepRefillsAheadAroundItsRingAndFollowsTimersAndPause) {
  BEEP_BUFFER& beep = SoundSysData.Beep[0];
  ASSERT_EQ(beep.Buffer.Valid, 1);
  constexpr int kTable = 7;
  beep.Table = static_cast<short*>(AllocTrackedMemory(kTable * sizeof(short), __FILE__, __LINE__));
  // Seven different values, so a slip of one place in the table shows at once.
  for (int i = 0; i < kTable; ++i) beep.Table[i] = static_cast<short>(100 * (i + 1));
  beep.TableLength = kTable;
  ProcessStreamAndBeepSounds();
  EXPECT_EQ(beep.WritePos, 0);  // not playing: left alone
  ASSERT_EQ(PlaySoundBuffer(&beep.Buffer, 1), 0);
  // Play position after each pull, and the write position the pass leaves.
  const struct {
    // A refill adds 5512 samples when no more than 5512 are left ahead. After 6000 frames 11024 -
    // 6000 = 5024 are left, so one follows. At 11000 there are 5536, so none does. The last one
    // ends at 22048 + 5512 - 22050 = 5510, past the wrap.
    int pull;
    int writePos;
  } steps[] = {{0, 5512}, {0, 11024}, {0, 11024}, {6000, 16536}, {5000, 16536}, {1000, 22048}, {5000, 5510}};
  for (const auto& step : steps) {
    if (step.pull) Pull(step.pull);
    ProcessStreamAndBeepSounds();
    ASSERT_EQ(beep.WritePos, step.writePos) << step.pull;
  }
  // Five refills wrote 27560 values, so the next comes from entry 1. A refill isn't a whole number
  // of tables (5512 leaves 3 over), and the index has to carry over between refills.
  EXPECT_EQ(beep.TableIndex, 5 * 5512 % kTable);
  const short* ring = static_cast<const short*>(beep.Buffer.Wave->Data);
  for (int k = 4 * 5512; k < 5 * 5512; ++k)  // the last refill, across the wrap
    ASSERT_EQ(ring[k % BEEP_RING_SAMPLES], beep.Table[k % kTable]) << k;

  const int now = GetTimeMilliSeconds();
  beep.VolumeTimerFlag = 1;
  // A start time in the future counts as expired, so a clock set back can't leave the timer
  // waiting. The stop timer, started just now, stays pending.
  beep.VolumeTimerStart = now + 100000;  // the clock went back
  beep.StopTimerFlag = 1;
  beep.StopTimerStart = now;
  ProcessStreamAndBeepSounds();
  EXPECT_EQ(beep.VolumeTimerFlag, 0);
  EXPECT_EQ(beep.StopTimerFlag, 1);
  EXPECT_EQ(IsSoundBufferPlaying(&beep.Buffer), 1);

  // The buffer was started directly, so this flag is set by hand: the resume relies on it to
  // restart the beep, again as a loop.
  SoundSysData.BeepPlaying = 1;
  ASSERT_EQ(PauseAllSoundHandles(1), 0);
  EXPECT_EQ(IsSoundBufferPlaying(&beep.Buffer), 0);
  ASSERT_EQ(PauseAllSoundHandles(0), 0);
  EXPECT_EQ(IsSoundBufferPlaying(&beep.Buffer), 1);
  EXPECT_EQ(beep.Buffer.Loop, 1);

  // The same timer, now started 20 ms ago, is due: the pass clears its flag and stops the buffer.
  beep.StopTimerStart = now - 20;
  ProcessStreamAndBeepSounds();
  EXPECT_EQ(beep.StopTimerFlag, 0);
  EXPECT_EQ(IsSoundBufferPlaying(&beep.Buffer), 0);
}

// Sample formats the mixer reads: 8-bit through its table, only the first
// two channels of a wider buffer.
TEST_F(SoundHarness, MixerReadsEightBitAndWideBuffers) {
  // 8-bit samples spread over the full 16-bit range as value * 257 - 32768, so 128 comes out as
  // 128 and not 0, and 1 gives -32511. The frame holds raw bytes with the low one first: {44, 1}
  // would be 300 on the third channel, which must not be heard.
  struct Case {
    int channels, bits;
    Bytes frame;
    std::int16_t left, right;
  } cases[] = {
      {1, 8, {128}, 128, 128},
      {1, 8, {0}, -32768, -32768},
      {2, 8, {255, 1}, 32767, -32511},
      {6, 16, {100, 0, 200, 0, 44, 1, 88, 2, 1, 1, 2, 2}, 100, 200},
  };
  for (const Case& c : cases) {
    WAVEFORMATEX f = Mono16(44100);
    f.nChannels = static_cast<WORD>(c.channels);
    f.wBitsPerSample = static_cast<WORD>(c.bits);
    f.nBlockAlign = static_cast<WORD>(c.channels * c.bits / 8);
    SOUNDBUFFER b{};
    // The buffer holds a single frame, so the second frame pulled is already silence and the
    // buffer has stopped.
    ASSERT_EQ(SetupSoundBuffer(&b, f.nBlockAlign, &f, nullptr, 1, 0, 0), 0);
    std::memcpy(b.Wave->Data, c.frame.data(), c.frame.size());
    PlaySoundBuffer(&b, 0);
    const auto out = Pull(2);
    EXPECT_EQ(out[0], c.left) << c.channels << "x" << c.bits;
    EXPECT_EQ(out[1], c.right) << c.channels << "x" << c.bits;
    EXPECT_EQ(out[2], 0);  // ended inside the block
    EXPECT_EQ(IsSoundBufferPlaying(&b), 0);
    ReleaseSoundBuffer(&b);
  }
}

// On float output a left sum of 1.5 is written as 1.0, the right side
// scaled with it; the release goes on counting over silence.
TEST_F(SoundHarness, FloatOutputLimitsBothSidesByTheLoudOne) {
  // Switches the mixer to float samples, so Pull can't be used here. The test calls the mixer
  // itself, with 8 bytes from frame to frame.
  SoundSysData.Output.MixFloat = 1;
  WAVEFORMATEX f = Mono16(44100);
  f.nChannels = 2;
  f.nBlockAlign = 4;
  SOUNDBUFFER a{}, b{};
  ASSERT_EQ(SetupSoundBuffer(&a, 4, &f, nullptr, 1, 0, 0), 0);
  ASSERT_EQ(SetupSoundBuffer(&b, 4, &f, nullptr, 1, 0, 0), 0);
  const std::int16_t fa[2] = {32767, 8192}, fb[2] = {16384, 8192};
  std::memcpy(a.Wave->Data, fa, 4);
  std::memcpy(b.Wave->Data, fb, 4);
  PlaySoundBuffer(&a, 0);
  PlaySoundBuffer(&b, 0);
  std::vector<float> out(2 * 100);
  ASSERT_EQ(MixPlayingSoundBuffers(out.data(), out.data() + 1, 8, 100), 0);
  // The factor is 1 / 32768. The left sum is 49151 / 32768, just under 1.5, and the right one is
  // 0.5, which becomes a third once divided by the left sum.
  const float sumL = (32767 + 16384) * 0.000030517578f, sumR = 16384 * 0.000030517578f;
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[1], sumR / sumL);
  EXPECT_EQ(out[2], 0.0f);
  EXPECT_EQ(SoundSysData.Output.LimiterActive, 1);
  // Both buffers end after one frame, but all 100 frames count toward the release.
  EXPECT_EQ(SoundSysData.Output.LimiterCount, 100);
  ReleaseSoundBuffer(&a);
  ReleaseSoundBuffer(&b);
}

namespace {

// Like RampWave but counted from a base, so a heard value tells both the source and the place in
// it. base + samples must stay within 32768, as nothing is masked here.
Bytes OffsetRampWave(int samples, int base, int rate = 44100) {
  std::vector<std::int16_t> v(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i) v[i] = static_cast<std::int16_t>(base + i);
  return WaveFile({WaveChunk("fmt ", WaveFmtBody(1, 1, rate, 16)), WaveChunk("data", PcmBytes16(v))});
}

}  // namespace

// Sources added before the first fill play in order, a repeat count of 2
// plays its source three times, and a play without the loop ends after the
// last source at position 0; a fourth source or one of another format is
// refused.
TEST_F(SoundHarness, StreamSourcesPlayInOrderWithTheirRepeats) {
  const Bytes a = OffsetRampWave(700, 0), b = OffsetRampWave(500, 10000), c = OffsetRampWave(100, 20000);
  const Bytes other = OffsetRampWave(100, 0, 22050);
  const int h = AllocateSoundHandle(0, 0, 0);
  ASSERT_NE(h, -1);
  SOUND_LOAD_PARAMS p{};
  InitSoundLoadParams(&p);
  ASSERT_EQ(
      AddStreamSourceFromMemImage(&p, a.data(), static_cast<int>(a.size()), 2, h, DX_SOUNDDATATYPE_MEMPRESS, -1, 0), 0);
  ASSERT_EQ(
      AddStreamSourceFromMemImage(&p, b.data(), static_cast<int>(b.size()), 0, h, DX_SOUNDDATATYPE_MEMPRESS, -1, 0), 0);
  // The first source fixes the format, so one at 22050 Hz is refused and the count stays at 2. The
  // next one in the right format still gets in, as the third and last.
  EXPECT_EQ(AddStreamSourceFromMemImage(&p, other.data(), static_cast<int>(other.size()), 0, h,
                                        DX_SOUNDDATATYPE_MEMPRESS, -1, 0),
            -1);
  EXPECT_EQ(GetSoundRecord(h)->Stream.SourceNum, 2);
  ASSERT_EQ(
      AddStreamSourceFromMemImage(&p, c.data(), static_cast<int>(c.size()), 0, h, DX_SOUNDDATATYPE_MEMPRESS, -1, 0), 0);
  EXPECT_EQ(
      AddStreamSourceFromMemImage(&p, c.data(), static_cast<int>(c.size()), 0, h, DX_SOUNDDATATYPE_MEMPRESS, -1, 0),
      -1);
  // The first fill comes only after all sources are in place, since the stream starts from the
  // first one.
  ASSERT_EQ(PrimeStreamSound(h, 0), 0);
  std::vector<int> want;
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 0; i < 700; ++i) want.push_back(i);
  for (int i = 0; i < 500; ++i) want.push_back(10000 + i);
  for (int i = 0; i < 100; ++i) want.push_back(20000 + i);
  ASSERT_EQ(PlaySoundHandle(h, DX_PLAYTYPE_BACK, 1), 0);
  std::vector<int> heard;
  for (int step = 0; step < 40 && IsSoundHandlePlaying(h) == 1; ++step) {
    ProcessStreamAndBeepSounds();
    const auto out = Pull(441);
    for (int i = 0; i < 441; ++i) heard.push_back(out[2 * i]);
  }
  EXPECT_EQ(IsSoundHandlePlaying(h), 0);
  ASSERT_GE(heard.size(), want.size());
  // 3 * 700 + 500 + 100 = 2700 frames must match without a gap between sources. Whatever was
  // pulled after them must be silence.
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(heard[i], want[i]) << i;
  for (size_t i = want.size(); i < heard.size(); ++i) ASSERT_EQ(heard[i], 0) << i;
  EXPECT_EQ(GetStreamPlayPosition(h), 0);
  FreeHandle(h);
}

// Seeking past the end fails and the stream plays on from where it was.
TEST_F(SoundHarness, SeekPastTheEndKeepsPlaying) {
  const Bytes a = OffsetRampWave(20000, 0);
  SetSoundLoadDataType(DX_SOUNDDATATYPE_MEMPRESS);
  const int h = LoadSoundHandleFromMemImage(a.data(), static_cast<int>(a.size()), 1, -1);
  SetSoundLoadDataType(0);
  ASSERT_NE(h, -1);
  ASSERT_EQ(PlaySoundHandle(h, DX_PLAYTYPE_BACK, 1), 0);
  ProcessStreamAndBeepSounds();
  Pull(1000);
  // 1000 ms are 44100 samples, more than the 20000 there are. The pull before took samples 0 to
  // 999, so the next one heard must be 1000.
  EXPECT_EQ(SetSoundHandlePlayTime(1000, h), -1);
  EXPECT_EQ(IsSoundHandlePlaying(h), 1);
  ProcessStreamAndBeepSounds();
  EXPECT_EQ(Pull(1)[0], 1000);
  FreeHandle(h);
}

// Plays of a normal sound over its buffers: the top flag restarts a buffer
// that still plays, without it the play is refused quietly; a stopped
// one-buffer sound resumes; the default frequency and a play time move only
// what they should.
TEST_F(SoundHarness, NormalSoundPlaysRestartsResumesAndSeeksItsLastBuffer) {
  const Bytes image = RampWave(1000);
  for (int top : {0, 1}) {
    const int s = LoadSoundHandleFromMemImage(image.data(), static_cast<int>(image.size()), 3, -1);
    ASSERT_NE(s, -1);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(PlaySoundHandle(s, DX_PLAYTYPE_BACK, 1), 0);
    Pull(100);
    EXPECT_EQ(PlaySoundHandle(s, DX_PLAYTYPE_BACK, top), 0);
    // All three buffers stand at sample 100. With the top flag one of them starts over, giving 0 +
    // 100 + 100. Without it nothing changes and the sum is 300.
    EXPECT_EQ(Pull(1)[0], top ? 0 + 100 + 100 : 3 * 100) << top;
    FreeHandle(s);
  }
  const int one = LoadSoundHandleFromMemImage(image.data(), static_cast<int>(image.size()), 1, -1);
  ASSERT_EQ(PlaySoundHandle(one, DX_PLAYTYPE_BACK, 1), 0);
  Pull(100);
  ASSERT_EQ(StopSoundHandle(one), 0);
  // A stop keeps the buffer's position, and a play without the top flag goes on from there.
  ASSERT_EQ(PlaySoundHandle(one, DX_PLAYTYPE_BACK, 0), 0);
  EXPECT_EQ(Pull(1)[0], 100);
  ASSERT_EQ(SetSoundHandleFrequency(22050, one), 0);
  // -1 brings back the sound's own frequency. Neighbouring frames then differ by 1 again, where
  // 22050 Hz would advance half a sample per frame.
  ASSERT_EQ(SetSoundHandleFrequency(-1, one), 0);
  const auto out = Pull(2);
  EXPECT_EQ(out[2] - out[0], 1);
  FreeHandle(one);

  const int two = LoadSoundHandleFromMemImage(image.data(), static_cast<int>(image.size()), 2, -1);
  ASSERT_EQ(PlaySoundHandle(two, DX_PLAYTYPE_BACK, 1), 0);
  ASSERT_EQ(PlaySoundHandle(two, DX_PLAYTYPE_BACK, 1), 0);
  const SOUND_HANDLE_DATA* rec = GetSoundRecord(two);
  const int last = rec->LastPlayBuffer;
  // 10 ms are 441 samples at 44100 Hz. Only the buffer played last moves. The other keeps its
  // position, which is still 0 as nothing has been pulled.
  ASSERT_EQ(SetSoundHandlePlayTime(10, two), 0);  // 441 samples
  EXPECT_EQ(rec->Buffer[last].PlayPos, 441);
  EXPECT_EQ(rec->Buffer[1 - last].PlayPos, 0);
  FreeHandle(two);
}

// Sounds inside a data archive load by their paths: an Ogg Vorbis file
// decoded whole, a WAVE file streamed from the open archive member.
TEST_F(SoundHarness, SoundsInsideADataArchiveLoadByTheirPaths) {
  ScratchFolder dir;
  const std::string src = dir.Path("src.wav"), ogg = dir.Path("se.ogg");
  ASSERT_TRUE(RunTool("sox -n -r 44100 -c 1 -b 16 '" + src + "' synth 0.25 sine 440"));
  ASSERT_TRUE(RunTool("oggenc -Q -o '" + ogg + "' '" + src + "'"));
  const Bytes ramp = OffsetRampWave(3000, 0);
  SetUseArchiveFlag(1);
  SetArchiveFileExtension("zark");
  SetArchiveKeyText("");
  ASSERT_TRUE(WriteBytesToFile(dir.Path("Data.zark"),
                               BuildArchive({{"SE/se.ogg", ReadFileBytes(ogg), false}, {"BGM/ramp.wav", ramp, false}},
                                            {true, false, false, "", 0})));
  // The folder Data doesn't exist on disk: the path leads into Data.zark beside it. The member is
  // stored as ramp.wav and asked for as ramp.WAV, so case must not matter.
  const std::string oggPath = dir.Path("Data/SE/se.ogg"), wavPath = dir.Path("Data/BGM/ramp.WAV");
  const std::u16string oggWide(oggPath.begin(), oggPath.end()), wavWide(wavPath.begin(), wavPath.end());
  const int se = LoadSoundMem(oggWide.c_str(), 1);
  ASSERT_NE(se, -1);
  EXPECT_EQ(GetSoundRecord(se)->Type, SOUNDTYPE_NORMAL);
  EXPECT_EQ(GetSoundHandleTotalSamples(se), 11025);
  const int bgm = LoadSoundFileAsStreamW(wavWide.c_str());
  ASSERT_NE(bgm, -1);
  EXPECT_EQ(GetSoundRecord(bgm)->Stream.Sources[0].DataType, DX_SOUNDDATATYPE_FILE);
  // Seeking works inside the archive member as in a file of its own: 1234 samples in, at two bytes
  // each.
  ASSERT_EQ(SetSoundHandlePlayPosition(1234 * 2, bgm), 0);
  ASSERT_EQ(PlaySoundHandle(bgm, DX_PLAYTYPE_BACK, 0), 0);
  ProcessStreamAndBeepSounds();
  const auto out = Pull(3);
  EXPECT_EQ(out[0], 1234);
  EXPECT_EQ(out[4], 1236);
  FreeHandle(se);
  // The stream reads from the open archive member, so it is freed before the file system is shut
  // down.
  FreeHandle(bgm);
  SetUseArchiveFlag(0);
  TerminateFileSystem();
}

// Back at its own rate from a half position, a buffer keeps resampling (and
// so its half step) until its position is set.
TEST_F(SoundHarness, OwnRateAfterAnotherKeepsTheFractionUntilThePositionIsSet) {
  const WAVEFORMATEX f = Mono16(44100);
  SOUNDBUFFER a{};
  ASSERT_EQ(SetupSoundBuffer(&a, 2 * 100, &f, nullptr, 1, 0, 0), 0);
  std::vector<std::int16_t> v(100);
  for (int i = 0; i < 100; ++i) v[i] = static_cast<std::int16_t>(100 * i);
  Fill(&a, v);
  SetSoundBufferFrequency(&a, 22050);
  PlaySoundBuffer(&a, 0);
  // One frame at half rate leaves the buffer between samples 0 and 1. At its own rate it then
  // steps whole samples from 0.5, giving 50 and 150. A plain copy would lose that half step.
  Pull(1);
  SetSoundBufferFrequency(&a, 44100);
  EXPECT_EQ(a.ResamplingFlag, 1);
  auto out = Pull(2);
  EXPECT_EQ(out[0], 50);
  EXPECT_EQ(out[2], 150);
  // Setting a position drops the fraction, so the buffer can go back to copying samples as they
  // are: 1000 and 1100.
  ASSERT_EQ(SetSoundBufferPosition(&a, 10 * 2), 0);
  EXPECT_EQ(a.ResamplingFlag, 0);
  out = Pull(2);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[2], 1100);
  ReleaseSoundBuffer(&a);
}

// MP3 through the Audio Compression Manager kind: a sound effect decoded
// whole, a BGM stream whose loop jump goes back to the loop start's samples,
// and an MP3 inside a data archive.
TEST_F(SoundHarness, Mp3FilesLoadAsSoundEffectsStreamsAndFromArchives) {
  // The converter needs these functions for MP3 data, so they are loaded first and unloaded last,
  // after every MP3 handle has been freed.
  ASSERT_EQ(LoadAcmFunctions(), 0);
  ScratchFolder dir;
  const Bytes se = MakeSoxMp3(dir, "se.mp3", 44100, 2, "-C 128", 0.5);
  const Bytes bgm = MakeSoxMp3(dir, "bgm.mp3", 44100, 2, "-C 128", 2.0);
  ASSERT_FALSE(bgm.empty());
  const std::string text = "LOOPSTART=44100\r\nLOOPLENGTH=22050\r\n";
  WriteFileBytes(dir.Path("bgm_loop.txt"), Bytes(text.begin(), text.end()));
  // The samples as the converter decodes them on its own.
  std::vector<std::int16_t> whole;
  {
    const DWORD_PTR stream = OpenMemStream(bgm.data(), bgm.size());
    const StreamAccessFunctions functions = GetMemStreamFunctions();
    SOUND_CONVERTER c{};
    ASSERT_EQ(SoundConverter_Setup(&c, &functions, stream, 0, 2, 0), 0);
    EXPECT_EQ(c.Kind, SOUND_CONVERTER_ACM);
    // The size is in bytes and the sound is 16-bit stereo, so whole holds two values per sample,
    // left and right in turn.
    whole.resize(static_cast<size_t>(SoundConverter_GetTotalSize(&c) / 2));
    SoundConverter_Read(&c, whole.data(), whole.size() * 2);
    SoundConverter_Terminate(&c);
    MemStream_Close(stream);
  }

  const int effect = LoadSoundMem(Wide(dir.Path("se.mp3")).c_str(), 1);
  ASSERT_NE(effect, -1);
  EXPECT_EQ(GetSoundRecord(effect)->Type, SOUNDTYPE_NORMAL);
  const LONGLONG effectSamples = GetSoundHandleTotalSamples(effect);
  // MP3 decodes in frames of 1152 samples, so the half second (22050 samples) is padded up to
  // whole frames.
  EXPECT_EQ(effectSamples % 1152, 0);
  EXPECT_GE(effectSamples, 22050);

  const int music = LoadSoundMem(Wide(dir.Path("bgm.mp3")).c_str(), 1);
  ASSERT_NE(music, -1);
  EXPECT_EQ(GetSoundRecord(music)->Type, SOUNDTYPE_STREAM);
  EXPECT_EQ(GetSoundHandleTotalSamples(music), static_cast<LONGLONG>(whole.size() / 2));
  ASSERT_EQ(PlaySoundHandle(music, DX_PLAYTYPE_LOOP, 1), 0);
  std::vector<std::int16_t> played;
  // 160 pulls give 70560 frames, enough for the 66150 up to the loop end and the 2000 compared
  // after it.
  for (int step = 0; step < 160; ++step) {
    ProcessStreamAndBeepSounds();
    const auto out = Pull(441);
    played.insert(played.end(), out.begin(), out.end());
  }
  // Past the loop end (66150) the stream goes on from the loop start.
  ASSERT_GE(played.size(), 2u * (66150 + 2000));
  EXPECT_TRUE(std::equal(played.begin(), played.begin() + 2 * 66150, whole.begin()));
  // The frames after the jump must equal the decoded samples from 44100 on exactly. A decoder
  // restarted at the loop start without the frames before it would give other values there.
  EXPECT_TRUE(std::equal(played.begin() + 2 * 66150, played.begin() + 2 * (66150 + 2000), whole.begin() + 2 * 44100));
  StopSoundHandle(music);
  FreeHandle(music);
  FreeHandle(effect);

  SetUseArchiveFlag(1);
  SetArchiveFileExtension("zark");
  SetArchiveKeyText("");
  ASSERT_TRUE(
      WriteBytesToFile(dir.Path("Data.zark"), BuildArchive({{"SE/se.mp3", se, false}}, {true, false, false, "", 0})));
  const int archived = LoadSoundMem(Wide(dir.Path("Data/SE/se.mp3")).c_str(), 1);
  EXPECT_NE(archived, -1);
  // The member holds the same bytes as se.mp3 on disk, so it must decode to the same length.
  EXPECT_EQ(GetSoundHandleTotalSamples(archived), effectSamples);
  FreeHandle(archived);
  SetUseArchiveFlag(0);
  TerminateFileSystem();
  UnloadAcmFunctions();
}

/*
 * Starts the sound system with one output chosen at a time, waveOut, WASAPI or DirectMusic, and
 * checks the log, the state in SoundSysData and what reached the device. A test sets flags and
 * hooks in the function it gives to Start, because they have to be in place before
 * StartSoundSystem runs. Capture sinks pass the device's bytes to g_Received, from which
 * ReceivedTone cuts out the tone for comparison. Flags, hooks and SoundSysData outlive a test, so
 * ResetSelection puts them back between table rows and after each test. One test also drives the
 * MCI sequencer's end notice by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dmusic/DMusic.h"
#include "platform/dsound/DSound.h"
#include "platform/dxcommon/Unknown.h"
#include "platform/midi/Midi.h"
#include "platform/wasapi/Wasapi.h"
#include "platform/winmm/Mci.h"
#include "platform/winmm/WinMM.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "tests/fixtures/LogCapture.h"
#include "tools/MidiFiles.h"
#include "tools/WaveFiles.h"

using namespace ViRer;

namespace {

// What an output's device received, as 16-bit stereo frames.
struct Received {
  std::mutex lock;
  std::vector<std::int16_t> samples;
  void Clear() {
    std::lock_guard<std::mutex> guard(lock);
    samples.clear();
  }
  void Add(const std::int16_t* data, size_t count) {
    std::lock_guard<std::mutex> guard(lock);
    samples.insert(samples.end(), data, data + count);
  }
  // Returns a copy, so that the caller can search it without holding the lock and keeping Add
  // waiting.
  std::vector<std::int16_t> Copy() {
    std::lock_guard<std::mutex> guard(lock);
    return samples;
  }
};
Received g_Received;

// The count passed on is in samples, not frames: 4 bytes are one stereo frame and give 2. This
// holds only while the device runs at 16 bits, as the waveOut row's log lines require.
void OnWaveOutBytes(const void* data, UINT bytes, const WAVEFORMATEX*) {
  g_Received.Add(static_cast<const std::int16_t*>(data), bytes / 2);
}

void OnClientBytes(const void* data, UINT32 bytes, const WAVEFORMATEX*) {
  g_Received.Add(static_cast<const std::int16_t*>(data), bytes / 2);
}

// The cast needs a full WAVEFORMATEXTENSIBLE behind the pointer, since SubFormat lies beyond the
// end of a plain WAVEFORMATEX. There are only two answers: a subformat other than float is
// reported as PCM.
WORD SubFormatTag(const WAVEFORMATEX* f) {
  return reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(f)->SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT
             ? WAVE_FORMAT_IEEE_FLOAT
             : WAVE_FORMAT_PCM;
}
bool Only16BitAt44100(const WAVEFORMATEX* f) {
  return f->nSamplesPerSec == 44100 && f->wBitsPerSample == 16 && SubFormatTag(f) == WAVE_FORMAT_PCM;
}
bool Only16BitAt48000(const WAVEFORMATEX* f) {
  return f->nSamplesPerSec == 48000 && f->wBitsPerSample == 16 && SubFormatTag(f) == WAVE_FORMAT_PCM;
}
// The valid bits are checked too, so a format with 24 valid bits in a 32-bit container is refused.
bool Only32BitPcmAt48000(const WAVEFORMATEX* f) {
  return f->nSamplesPerSec == 48000 && f->wBitsPerSample == 32 && SubFormatTag(f) == WAVE_FORMAT_PCM &&
         reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(f)->Samples.wValidBitsPerSample == 32;
}
bool NoFormat(const WAVEFORMATEX*) { return false; }

// A 16-bit stereo tone at 44100 Hz, its sides apart.
std::vector<std::int16_t> StereoTone(int frames) {
  std::vector<std::int16_t> s(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    // 441 Hz at 44100 frames a second gives a period of 100 frames. Frame 0 is 3 and -5, and frame
    // 25, the peak, is 12003 and -6005. The offsets keep frame 0 from being silent, which
    // ReceivedTone needs in order to find where the tone begins.
    const double v = 12000.0 * std::sin(2 * M_PI * 441.0 * i / 44100.0);
    s[static_cast<size_t>(i) * 2] = static_cast<std::int16_t>(v + 3);
    s[static_cast<size_t>(i) * 2 + 1] = static_cast<std::int16_t>(-v / 2 - 5);
  }
  return s;
}

int LoadStereoSound(const std::vector<std::int16_t>& samples) {
  // The rate is the one both outputs of the playing test run at, so the samples can arrive
  // unchanged.
  const Bytes wave = WaveFile({WaveChunk("fmt ", WaveFmtBody(1, 2, 44100, 16)), WaveChunk("data", PcmBytes16(samples))});
  SOUND_LOAD_PARAMS p;
  InitSoundLoadParams(&p);
  return LoadSoundMemImageWithParams(&p, 1, -1, wave.data(), static_cast<int>(wave.size()), 1, -1, 0, 0);
}

// The tone as the device received it: from its first frame that is not
// silence, frame for frame, waiting until enough has arrived.
std::vector<std::int16_t> ReceivedTone(size_t samples) {
  // Each round takes a new copy and searches it from the start, as more may have arrived since.
  // The argument counts values, two to a frame.
  for (int i = 0; i < 1000; ++i) {
    const std::vector<std::int16_t> got = g_Received.Copy();
    size_t first = 0;
    while (first + 1 < got.size() && got[first] == 0 && got[first + 1] == 0) first += 2;
    // The extra 2 waits for one more frame after the tone.
    if (got.size() >= first + samples + 2)
      return std::vector<std::int16_t>(got.begin() + static_cast<long>(first),
                                       got.begin() + static_cast<long>(first + samples));
    Thread_Sleep(10);
  }
  // Nothing is returned when the tone has not arrived after 1000 rounds, so the caller's
  // comparison fails instead of the test hanging.
  return {};
}

class SoundOutputsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The system is ended before the reset, so its devices are closed while the hooks they were
    // started with are still set.
    if (SoundSysData.InitializeFlag) EndSoundSystem();
    ResetSelection();
  }
  // Every output's flag and settings back to their start, no hook set.
  static void ResetSelection() {
    WaveOut_SetCaptureSink(nullptr);
    WaveOut_SetFailingCall(nullptr, 0);
    AudioClient_SetCaptureSink(nullptr);
    AudioClient_SetExclusiveFormatFilter(nullptr);
    AudioClient_RefuseExclusiveStarts(0);
    SOUND_OUTPUT_STATE& o = SoundSysData.Output;
    o.WaveOutFlag = 0;
    o.MidiMode = 0;
    o.MidiMasterVolume = 0;
    PlatformCOM_ResetRefusedInterfaces();
    DirectSound_SetUnavailable(0);
    o.WasapiExclusive = 0;
    o.WasapiCustomLatencyFlag = 0;
    o.WasapiCustomLatency = 0;
    o.WasapiCustomExclusiveRate = 0;
    AudioClient_SetHeld(0);
    SetSoundProcessorCountForTest(0);
  }
  // The selection is made inside the capture and before the start, which works from those
  // settings. The start has to succeed here; a test that expects -1 calls StartSoundSystem itself.
  // A failed assertion leaves only the lambda, and the log is still returned.
  static std::u16string Start(const std::function<void()>& select) {
    return CaptureLibraryLog([&] {
      SetSoundProcessorCountForTest(1);
      select();
      ASSERT_EQ(StartSoundSystem(), 0);
    });
  }
};

struct OutputRow {
  const char* name;
  std::function<void()> select;  // sets the flag and the device's capture
  SOUND_OUTPUT_KIND kind;
  // Expected in this order; other lines may stand between them.
  std::vector<const char16_t*> startLines;
  const char16_t* absent;  // a line of another output's start
};

std::vector<OutputRow> OutputRows() {
  return {
      {"waveOut",
       [] {
         WaveOut_SetCaptureSink(OnWaveOutBytes);
         SoundSysData.Output.WaveOutFlag = 1;
       },
       SOUND_OUTPUT_WAVEOUT,
       {u"MME waveOut の初期化を行います", u"チャンネル数  　   : 2 ch", u"量子化ビット深度   : 16 bit",
        u"有効ビット深度　   : 16 bit", u"サンプリングレート : 44100 Hz", u"データ形式         : 整数型",
        u"遅延時間           : 33.333 ms", u"MME waveOut の初期化は正常に終了しました"},
       u"WASAPI"},
      {"WASAPI exclusive",
       [] {
         // With only this format accepted, the captured bytes are 16-bit stereo at the sound's own
         // rate, and OnClientBytes can read them as such.
         AudioClient_SetExclusiveFormatFilter(Only16BitAt44100);
         AudioClient_SetCaptureSink(OnClientBytes);
         SoundSysData.Output.WasapiExclusive = 1;
       },
       SOUND_OUTPUT_WASAPI,
       {u"WASAPI の初期化を行います", u"サンプリングレート : 44100 Hz", u"データ形式         : 整数型",
        u"動作モード         : 排他モード", u"WASAPI の初期化は正常に終了しました"},
       u"共有モード"},
  };
}

}  // namespace

// Each output started by its flag plays a known WAVE: its device receives
// the mixer's output, here the sound's own samples frame for frame.
TEST_F(SoundOutputsTest, EachOutputPlaysAKnownWaveThroughItsDevice) {
  const std::vector<std::int16_t> tone = StereoTone(4410);
  for (const OutputRow& row : OutputRows()) {
    SCOPED_TRACE(row.name);
    ResetSelection();
    // Without this the second row would find the first row's tone and pass without a sound from
    // its own device.
    g_Received.Clear();
    const std::u16string log = Start(row.select);
    ExpectLogInOrder(log, row.startLines);
    EXPECT_FALSE(LogHas(log, row.absent));
    EXPECT_EQ(SoundSysData.Output.OutputKind, row.kind);
    EXPECT_EQ(SoundSysData.Output.SelfMixing.load(), 1);
    const int h = LoadStereoSound(tone);
    ASSERT_NE(h, -1);
    ASSERT_EQ(PlaySoundHandle(h, DX_PLAYTYPE_BACK, 1), 0);
    for (int i = 0; i < 1000 && IsSoundHandlePlaying(h) == 1; ++i) Thread_Sleep(10);
    EXPECT_EQ(IsSoundHandlePlaying(h), 0);
    // The mixer can be done with the sound before the device has received all of it. The wait
    // inside ReceivedTone covers that gap, so it has to come before the system is ended.
    EXPECT_EQ(ReceivedTone(tone.size()), tone);
    EXPECT_EQ(EndSoundSystem(), 0);
    EXPECT_EQ(SoundSysData.Output.OutputKind, SOUND_OUTPUT_NONE);
  }
  EXPECT_EQ(WaveOut_OpenDevices(), 0);
  EXPECT_EQ(WaveOut_PreparedHeaders(), 0);
}

// A waveOut step that fails logs its line, leaves no device, header or
// block behind, and the start goes on with WASAPI.
TEST_F(SoundOutputsTest, AFailedWaveOutStepIsUndoneAndTheNextOutputStarts) {
  const struct Row {
    const char* call;
    // Which call of the function fails, counted from 1. The rows with 2 let the first call
    // succeed, so that a header already prepared or a block already written has to be undone.
    int nth;
    const char16_t* line;
  } rows[] = {
      {"waveOutOpen", 1, u"waveOutOpen が失敗しました"},
      {"waveOutPrepareHeader", 2, u"waveOutPrepareHeader が失敗しました"},
      {"waveOutWrite", 1, u"waveOutWrite が失敗しました"},
      {"waveOutWrite", 2, u"waveOutWrite が失敗しました"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.call) + " " + std::to_string(row.nth));
    const std::u16string log = Start([&] {
      AudioClient_SetHeld(1);
      WaveOut_SetFailingCall(row.call, row.nth);
      SoundSysData.Output.WaveOutFlag = 1;
    });
    ExpectLogInOrder(log, {u"MME waveOut の初期化を行います", row.line, u"WASAPI の初期化を行います"});
    EXPECT_FALSE(LogHas(log, u"MME waveOut の初期化は正常に終了しました"));
    EXPECT_EQ(SoundSysData.Output.WaveOutFlag, 0);
    EXPECT_EQ(SoundSysData.Output.OutputKind, SOUND_OUTPUT_WASAPI);
    // Checked while WASAPI is running and before the system ends, so the clean-up at the end
    // cannot hide something the failed step left behind.
    EXPECT_EQ(WaveOut_OpenDevices(), 0);
    EXPECT_EQ(WaveOut_PreparedHeaders(), 0);
    EXPECT_EQ(SoundSysData.Output.WaveOutBlock, nullptr);
    EXPECT_EQ(EndSoundSystem(), 0);
    WaveOut_SetFailingCall(nullptr, 0);
  }
}

// The MCI sequencer's end notice: a looping tune plays again from the
// start, asking for the next notice, every time it ends; without the loop
// flag the device is closed.  Stopping a Music handle goes the same way.
TEST_F(SoundOutputsTest, AnMciTuneThatEndsReplaysFromTheStartWhileLoopingAndClosesOtherwise) {
  Start([] { AudioClient_SetHeld(1); });
  SOUND_MUSIC_STATE& m = SoundSysData.Music;
  ASSERT_EQ(SoundSysData.Output.MidiMode, 0);
  // The notice window is whatever the main window is; a stand-in value.
  const HWND savedWindow = g_WindowSystemState.MainWindow;
  const HWND window = reinterpret_cast<HWND>(std::uintptr_t{0x5A5A});
  g_WindowSystemState.MainWindow = window;
  // Plays from position 2500, so that a replay from 0 can be told from one that uses the old start
  // again. The device id and the playing flag are then put into m by hand, because OnMidiMciNotify
  // takes no argument that names the device.
  const auto openAndPlay = [&] {
    MCI_OPEN_PARMSW open{};
    open.lpstrDeviceType = u"sequencer";
    open.lpstrElementName = u"tune.mid";
    EXPECT_EQ(mciSendCommandW(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)), 0u);
    MCI_PLAY_PARMS play{reinterpret_cast<DWORD_PTR>(window), 2500, 0};
    EXPECT_EQ(mciSendCommandW(open.wDeviceID, MCI_PLAY, MCI_NOTIFY | MCI_FROM, reinterpret_cast<DWORD_PTR>(&play)), 0u);
    m.MciDeviceId = static_cast<int>(open.wDeviceID);
    m.MciPlaying = 1;
    return open.wDeviceID;
  };
  const MCIDEVICEID id = openAndPlay();
  m.MciLoopFlag = 1;
  // Mci_EndPlay ends the tune and returns the window that was to be told, and the test then calls
  // the notice handler itself. The play in openAndPlay is the first, so pass 0 expects a count of
  // 2 and pass 2 a count of 4.
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(Mci_EndPlay(id), window);
    EXPECT_EQ(OnMidiMciNotify(), 0);
    const MciDeviceState s = Mci_GetDeviceState(id);
    EXPECT_TRUE(s.playing);
    EXPECT_EQ(s.from, 0u);
    EXPECT_EQ(s.plays, pass + 2);
    EXPECT_EQ(s.notifyWindow, window);
    EXPECT_EQ(m.MciPlaying, 1);
  }
  // The tune is still playing from the last replay, so one more end is enough to show the other
  // branch.
  m.MciLoopFlag = 0;
  EXPECT_EQ(Mci_EndPlay(id), window);
  EXPECT_EQ(OnMidiMciNotify(), 0);
  EXPECT_FALSE(Mci_GetDeviceState(id).open);
  EXPECT_EQ(m.MciPlaying, 0);
  EXPECT_EQ(OnMidiMciNotify(), 0);  // a late notice finds nothing to close

  // A looping tune stopped through its Music handle is closed, not replayed.
  const MCIDEVICEID again = openAndPlay();
  m.MciLoopFlag = 1;
  // The test stores nothing about the tune in this handle. The open device is known only through
  // m, so stopping the handle has to act on that shared state, and it clears the loop flag as
  // well.
  const int music = AllocateHandle(HANDLETYPE_MUSIC, 0, -1);
  ASSERT_NE(music, -1);
  EXPECT_EQ(StopMusicHandle(music), 0);
  EXPECT_FALSE(Mci_GetDeviceState(again).open);
  EXPECT_EQ(m.MciPlaying, 0);
  EXPECT_EQ(m.MciLoopFlag, 0);
  FreeHandle(music);
  // The window state is global and would otherwise carry the made-up handle into later tests.
  g_WindowSystemState.MainWindow = savedWindow;
}

// Exclusive mode takes the first format the device supports: 16-bit at
// 44100 Hz (or the set rate), else the first entry of the rate and format
// table, logged; a device that supports none sends the start to shared
// mode.  The latency is the set one, no lower than the minimum period.
TEST_F(SoundOutputsTest, WasapiExclusiveModeFindsItsFormatOrFallsBackToSharedMode) {
  const struct Row {
    const char* name;
    AudioClientFormatFilter filter;  // null: the device's own format
    // 0 means that no rate is set, and the first try is then made at 44100 Hz.
    int customRate;
    int customLatencyFlag;
    // In units of 100 nanoseconds: 200000 is logged as 20.000 ms. 1000 would be 0.1 ms, which is
    // under the minimum period and so comes out as 3.000 ms. It counts only with the flag set; the
    // rows without it that log a latency show 10.000 ms.
    unsigned customLatency;
    std::vector<const char16_t*> lines;
    // The messages about a failed exclusive start contain the words for exclusive mode in
    // mid-sentence. The entries that end in a line break match only where the words close a line,
    // as they do in the report of the mode in use.
    std::vector<const char16_t*> absent;
    // The state expected after the start. The flag is set to 1 for each row, so a 0 here shows
    // that falling back to shared mode cleared it.
    int exclusive, rate, bits, validBits, isFloat;
    // With 1, the 48000 Hz entry is supported but refused once, and a later try in the same format
    // succeeds, so its rate is logged twice. With 1000 the refusals do not run out, and the start
    // ends in shared mode.
    int refusedStarts;  // exclusive initialisations of a supported format refused
  } rows[] = {
      {"the first try", Only16BitAt44100, 0, 0, 0,
       {u"遅延時間           : 10.000 ms", u"サンプリングレート : 44100 Hz", u"動作モード         : 排他モード"},
       {u"非対応", u"共有モード"}, 1, 44100, 16, 16, 0, 0},
      {"a table entry", Only32BitPcmAt48000, 0, 0, 0,
       {u"デバイスが指定のフォーマットに非対応だったため他のフォーマットでの初期化を試みます",
        u"量子化ビット深度   : 32 bit", u"有効ビット深度　   : 32 bit", u"サンプリングレート : 48000 Hz",
        u"データ形式         : 整数型", u"動作モード         : 排他モード"},
       {u"共有モード"}, 1, 48000, 32, 32, 0, 0},
      {"the device's own format", nullptr, 0, 0, 0,
       {u"デバイスが指定のフォーマットに非対応だったため他のフォーマットでの初期化を試みます",
        u"データ形式         : 浮動小数点型", u"動作モード         : 排他モード"},
       {u"共有モード"}, 1, 48000, 32, 32, 1, 0},
      {"the set rate and latency", Only16BitAt48000, 48000, 1, 200000,
       {u"遅延時間           : 20.000 ms", u"サンプリングレート : 48000 Hz", u"動作モード         : 排他モード"},
       {u"非対応", u"共有モード"}, 1, 48000, 16, 16, 0, 0},
      {"a latency under the minimum", Only16BitAt44100, 0, 1, 1000,
       {u"遅延時間           : 3.000 ms", u"動作モード         : 排他モード"}, {u"共有モード"}, 1, 44100, 16, 16, 0, 0},
      {"no format", NoFormat, 0, 0, 0,
       {u"WASAPI の初期化を行います", u"デバイスが指定のフォーマットに非対応だったため他のフォーマットでの初期化を試みます",
        u"WASAPI の排他モードがサポートするフォーマットが見つかりませんでした",
        u"排他モードの初期化に失敗したので共有モードの初期化を試行します", u"WASAPI の初期化を行います",
        u"データ形式         : 浮動小数点型", u"動作モード         : 共有モード",
        u"WASAPI の初期化は正常に終了しました"},
       {u"排他モード\n", u"DirectSound"}, 0, 48000, 32, 32, 1, 0},
      {"a refused start, then the table", Only16BitAt48000, 0, 0, 0,
       {u"デバイスが指定のフォーマットに非対応だったため他のフォーマットでの初期化を試みます",
        u"サンプリングレート : 48000 Hz", u"フォーマットに変更があったためフォーマット情報を再出力",
        u"量子化ビット深度   : 16 bit", u"サンプリングレート : 48000 Hz", u"動作モード         : 排他モード"},
       {u"共有モード"}, 1, 48000, 16, 16, 0, 1},
      {"every start refused", Only16BitAt44100, 0, 0, 0,
       {u"サンプリングレート : 44100 Hz", u"オーディオクライアントの初期化に失敗しました　エラーコード：88890008",
        u"排他モードでの初期化に失敗したので共有モードでの初期化を試行します", u"WASAPI の初期化を行います",
        u"動作モード         : 共有モード", u"WASAPI の初期化は正常に終了しました"},
       {u"排他モード\n", u"フォーマットに変更", u"DirectSound"}, 0, 48000, 32, 32, 1, 1000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The last row's filter, refusals and latency would otherwise still be in force.
    ResetSelection();
    const std::u16string log = Start([&] {
      AudioClient_SetExclusiveFormatFilter(row.filter);
      AudioClient_RefuseExclusiveStarts(row.refusedStarts);
      SOUND_OUTPUT_STATE& o = SoundSysData.Output;
      o.WasapiExclusive = 1;
      o.WasapiCustomExclusiveRate = row.customRate;
      o.WasapiCustomLatencyFlag = row.customLatencyFlag;
      o.WasapiCustomLatency = row.customLatency;
    });
    ExpectLogInOrder(log, row.lines);
    for (const char16_t* line : row.absent) EXPECT_FALSE(LogHas(log, line));
    const SOUND_OUTPUT_STATE& o = SoundSysData.Output;
    EXPECT_EQ(o.OutputKind, SOUND_OUTPUT_WASAPI);
    EXPECT_EQ(o.WasapiExclusive, row.exclusive);
    EXPECT_EQ(o.MixFormat.nSamplesPerSec, static_cast<DWORD>(row.rate));
    EXPECT_EQ(o.MixFormat.wBitsPerSample, row.bits);
    EXPECT_EQ(o.MixValidBits, row.validBits);
    EXPECT_EQ(o.MixFloat, row.isFloat);
    EXPECT_EQ(o.OutputFormat.Format.nChannels, 2);
    EXPECT_EQ(EndSoundSystem(), 0);
  }
}

// MIDI modes 1 and 2 start DirectMusic: its ports are logged, the
// performance's DirectSound is the output, and its master volume is the
// stored one.  A segment played on the performance counts as playing from
// the play until it was seen playing and then stopped; the handle's end
// lets its segment go.
TEST_F(SoundOutputsTest, DirectMusicStartsItsPerformanceAndFollowsASegment) {
  // One note that ends after 480 ticks, with the end of the track far behind it. At 480 ticks to a
  // quarter note and the standard tempo of half a second each, 64 quarters last 32 seconds, so the
  // segment does not run out by itself while the checks below are made.
  SmfTrack track;
  track.Event(0, {0xC0, 0}).Event(0, {0x90, 60, 100}).Event(480, {0x80, 60, 0}).End(480 * 64);
  const std::vector<std::uint8_t> midi = SmfFile(0, 480, {track});
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    ResetSelection();
    const std::u16string log = Start([&] {
      AudioClient_SetHeld(1);
      SoundSysData.Output.MidiMode = mode;
      // In hundredths of a decibel, so this is 6 dB down; it is read back from the performance
      // below.
      SoundSysData.Output.MidiMasterVolume = -600;
    });
    ExpectLogInOrder(log, {u"DirectSound8 の初期化を行います", u"Output port  Device0:",
                        u"DirectSound の初期化は正常に終了しました"});
    EXPECT_FALSE(LogHas(log, u"WASAPI"));
    SOUND_OUTPUT_STATE& o = SoundSysData.Output;
    EXPECT_EQ(o.OutputKind, SOUND_OUTPUT_DIRECTSOUND);
    EXPECT_NE(o.OutputObject, nullptr);
    EXPECT_EQ(o.MidiMode, mode);
    ASSERT_NE(o.MidiPerformance, nullptr);
    LONG volume = 0;
    EXPECT_EQ(o.MidiPerformance->GetGlobalParam(GUID_PerfMasterVolume, &volume, sizeof volume), S_OK);
    EXPECT_EQ(volume, -600);

    // Taken before the segment is made, so the same count after FreeHandle shows that this segment
    // is gone.
    const int before = DMusic_LiveSegments();
    // The descriptor points at the bytes in midi and does not hold them, so that vector is kept
    // outside the loop and outlives the segments made from it.
    DMUS_OBJECTDESC desc{sizeof desc, DMUS_OBJ_CLASS | DMUS_OBJ_MEMORY, CLSID_DirectMusicSegment, midi.data(),
                         static_cast<LONGLONG>(midi.size())};
    void* segment = nullptr;
    ASSERT_EQ(o.MidiLoader->GetObject(&desc, IID_IDirectMusicSegment8, &segment), S_OK);
    const int handle = AllocateHandle(HANDLETYPE_MUSIC, 0, -1);
    ASSERT_NE(handle, -1);
    auto* music = reinterpret_cast<MUSIC_HANDLE_DATA*>(GetHandleRecordOfType(handle, HANDLETYPE_MUSIC));
    // The reference from GetObject passes to the handle here. The test does not release the
    // segment itself, and neither segment nor s may be used after FreeHandle.
    music->Segment = segment;
    auto* s = static_cast<IDirectMusicSegment8*>(segment);
    if (o.MidiPerformance->PlaySegmentEx(s, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr) == S_OK) {
      // Set by hand, because the segment was played directly on the performance and not through
      // the handle. The first poll then finds it playing and sets PlaySeen, so a later poll that
      // finds it stopped can take it as over.
      music->PlayFlag = 1;
      EXPECT_EQ(ProcessMusicHandles(), 0);
      EXPECT_EQ(music->PlaySeen, 1);
      EXPECT_EQ(IsMusicHandlePlaying(handle), 1);
      EXPECT_EQ(StopMusicOutput(music), 0);
      EXPECT_EQ(o.MidiPerformance->IsPlaying(s, nullptr), S_FALSE);
      EXPECT_EQ(IsMusicHandlePlaying(handle), 1);  // until the next poll
      EXPECT_EQ(ProcessMusicHandles(), 0);
      EXPECT_EQ(IsMusicHandlePlaying(handle), 0);
    } else {
      ADD_FAILURE() << "no General MIDI sound font for the synthesiser";
    }
    FreeHandle(handle);
    EXPECT_EQ(DMusic_LiveSegments(), before);
    EXPECT_EQ(EndSoundSystem(), 0);
    EXPECT_EQ(o.MidiPerformance, nullptr);
    EXPECT_EQ(o.MidiLoader, nullptr);
    EXPECT_EQ(o.OutputKind, SOUND_OUTPUT_NONE);
  }
  Midi_Close();
}

// A loader or performance that cannot be made sends MIDI back to the MCI
// sequencer and the start on to WASAPI; without DirectMusic 8 or the
// performance's audio no output starts.
TEST_F(SoundOutputsTest, DirectMusicFailuresFallBackOrEndTheStart) {
  const struct Row {
    const char* name;
    // Null for the row that refuses no interface and takes DirectSound away instead, hence the
    // test before it is dereferenced.
    const GUID* refused;
    int noDirectSound;
    const char16_t* line;
    int started;
  } rows[] = {
      {"loader", &IID_IDirectMusicLoader8, 0, u"DirectMusicLoader8 オブジェクトの作成に失敗しました", 1},
      {"performance", &IID_IDirectMusicPerformance8, 0, u"DirectMusicPerformance オブジェクトの作成に失敗しました", 1},
      {"DirectMusic", &IID_IDirectMusic, 0, u"DirectMusic オブジェクトの取得に失敗しました", 0},
      {"DirectMusic8", &IID_IDirectMusic8, 0, u"DirectMusic8 オブジェクトの取得に失敗しました", 0},
      {"audio", nullptr, 1, u"DirectMusicPerformanceオブジェクトの初期化に失敗しました", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetSelection();
    int result = 0;
    // The library is started directly here, because Start would count the -1 of the last three
    // rows as a failure.
    const std::u16string log = CaptureLibraryLog([&] {
      SetSoundProcessorCountForTest(1);
      AudioClient_SetHeld(1);
      if (row.refused) PlatformCOM_SetInterfaceRefused(*row.refused, true);
      DirectSound_SetUnavailable(row.noDirectSound);
      SoundSysData.Output.MidiMode = 1;
      result = StartSoundSystem();
    });
    ExpectLogInOrder(log, {u"DirectSound8 の初期化を行います", row.line});
    const SOUND_OUTPUT_STATE& o = SoundSysData.Output;
    // Both pointers have to be null in either outcome, so nothing made before the failing step is
    // left in the state.
    EXPECT_EQ(o.MidiPerformance, nullptr);
    EXPECT_EQ(o.MidiLoader, nullptr);
    if (row.started) {
      EXPECT_EQ(result, 0);
      // The failure's line is named again, so that the WASAPI line has to come after it and not
      // just somewhere in the log.
      ExpectLogInOrder(log, {row.line, u"WASAPI の初期化は正常に終了しました"});
      EXPECT_EQ(o.MidiMode, 0);
      EXPECT_EQ(o.OutputKind, SOUND_OUTPUT_WASAPI);
      EXPECT_EQ(EndSoundSystem(), 0);
    } else {
      // Losing the loader or the performance costs only the MIDI part, but these rows end the
      // start altogether, and WASAPI is not even tried.
      EXPECT_EQ(result, -1);
      EXPECT_EQ(o.OutputKind, SOUND_OUTPUT_NONE);
      EXPECT_FALSE(LogHas(log, u"WASAPI"));
    }
  }
}

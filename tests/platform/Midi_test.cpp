// The MIDI stand-in: the SMF reader's tempo map and bounds, the sequencer's
// seek state, transposition and loop, and the player entries with the
// sound font (status records, volume, synthesis).
#include "platform/midi/Midi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "tools/MidiFiles.h"
#include "platform/midi/MidiSequencer.h"
#include "platform/midi/Smf.h"

namespace {

using Message = std::tuple<int, int, int>;

struct Recorder {
  std::vector<Message> sent;
  MidiSink Sink() {
    // The sink carries a plain pointer to this recorder, so the recorder must stay in place while
    // the sink is in use. The lambda captures nothing, and reaches the recorder through user.
    return {this, [](void* user, std::uint8_t s, std::uint8_t a, std::uint8_t b) {
              static_cast<Recorder*>(user)->sent.emplace_back(s, a, b);
            }};
  }
  // The messages other than the channel reset and note silencing.
  std::vector<Message> Played() const {
    std::vector<Message> out;
    for (const Message& m : sent) {
      const int s = std::get<0>(m), a = std::get<1>(m), b = std::get<2>(m);
      // Volume 100 counts as part of the reset but volume 90 does not. A song under test must
      // avoid the values dropped here, or its own messages vanish from the result.
      const bool reset = (s & 0xF0) == 0xB0 &&
                         (a == 120 || a == 121 || a == 123 || a == 64 || a == 0 || (a == 7 && b == 100) || a == 10);
      // Program 0 and every pitch bend are dropped as well, whatever the channel.
      const bool defaults = (s & 0xF0) == 0xC0 ? a == 0 : (s & 0xF0) == 0xE0;
      if (!reset && !defaults) out.push_back(m);
    }
    return out;
  }
};

// Tempo 120 for two beats, then 240: tick 960 is at 1000 ms, tick 1440 at
// 1250 ms, the end at 2160 at 1625 ms.  Track 1: program 5 and volume 90 early, a note at 50 and one
// at 1440, program 9 at 2000.
std::vector<std::uint8_t> TempoSong() {
  SmfTrack conductor, notes;
  // Tempo is in microseconds per beat. The first argument of each call is the distance from the
  // event before, so the end falls at 960 + 1200 = 2160.
  conductor.Tempo(0, 500000).Tempo(960, 250000).End(1200);
  // The distances add up to ticks 0, 50, 100, 200, 1440, 2000 and 2000, with the end at 2100,
  // before the conductor's.
  notes.Event(0, {0xC0, 5})
      .Event(50, {0x90, 60, 100})
      .Event(50, {0xB0, 7, 90})
      .Event(100, {0x80, 60, 0})
      .Event(1240, {0x90, 62, 80})
      .Event(560, {0xC0, 9})
      .Event(0, {0x99, 36, 100})
      .End(100);
  return SmfFile(1, 480, {conductor, notes});
}

SmfSong Read(const std::vector<std::uint8_t>& bytes) {
  SmfSong song;
  // EXPECT is used because a fatal assertion cannot stand in a function that returns a value.
  EXPECT_TRUE(ReadSmf(bytes.data(), bytes.size(), &song));
  return song;
}

TEST(SmfReader, TempoMapTurnsTicksIntoMillisecondsAndBack) {
  const SmfSong song = Read(TempoSong());
  EXPECT_EQ(song.format, 1);
  EXPECT_EQ(song.endTick, 2160u);  // the conductor's end
  // At 480 ticks a beat, tick 1440 is 1000 ms for the first 960 ticks plus one beat of 250 ms. The
  // last 1200 ticks take 625 ms, giving 1625.
  const struct { double tick, ms; } cases[] = {{0, 0}, {480, 500}, {960, 1000}, {1440, 1250}, {2160, 1625}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(SmfTickToMs(song, c.tick), c.ms) << c.tick;
    EXPECT_NEAR(SmfMsToTick(song, c.ms), c.tick, 1e-9) << c.ms;
  }
  EXPECT_DOUBLE_EQ(SmfLengthMs(song), 1625.0);
  // Seven are the channel messages of the second track; tempo changes and track ends are not among
  // the events.
  ASSERT_EQ(song.events.size(), 7u);
  EXPECT_DOUBLE_EQ(song.events[4].ms, 1250.0);  // the note at 1440
}

TEST(SmfReader, RunningStatusFormatZeroAndSmpteTime) {
  SmfTrack t;
  // The second event has no status byte and must take 0x90 from the one before.
  t.Event(0, {0x90, 60, 100}).Event(10, {64, 100}).Event(10, {0x80, 60, 0}).End();
  // The division's high byte 0xE7 is -25 as a signed byte and the low byte 0x28 is 40. A tick then
  // lasts one millisecond whatever the tempo.
  const SmfSong song = Read(SmfFile(0, 0xE728, {t}));  // 25 frames of 40 ticks: 1000 ticks a second
  ASSERT_EQ(song.events.size(), 3u);
  EXPECT_EQ(std::get<0>(Message{song.events[1].status, 0, 0}), 0x90);
  EXPECT_EQ(song.events[1].data1, 64);
  EXPECT_DOUBLE_EQ(SmfTickToMs(song, 500), 500.0);
  EXPECT_DOUBLE_EQ(SmfMsToTick(song, 20), 20.0);
}

TEST(SmfReader, RefusesWhatDoesNotFit) {
  const std::vector<std::uint8_t> good = TempoSong();
  SmfSong song;
  // The cuts leave nothing, the first tag alone, a header one byte short, a first track without
  // its data, and a file missing its last byte.
  for (std::size_t cut : {std::size_t{0}, std::size_t{4}, std::size_t{13}, std::size_t{22}, good.size() - 1})
    EXPECT_FALSE(ReadSmf(good.data(), cut, &song)) << cut;
  SmfTrack runningFirst, longDelta, longMeta, sysReal;
  // Data bytes open the track with no earlier status to run on.
  runningFirst.Event(0, {60, 100}).End();
  longDelta.Event(0, {}).End();
  // The meta event claims 127 bytes, more than the track holds.
  longMeta.Event(0, {0xFF, 0x01, 0x7F}).End();
  sysReal.Event(0, {0xF8}).End();
  std::vector<std::uint8_t> delta = SmfFile(0, 96, {longDelta});
  delta.insert(delta.begin() + 22, {0xFF, 0xFF, 0xFF, 0xFF});  // five-byte quantity
  // The low byte of the track's length grows by the four inserted bytes, so the chunk still spans
  // its data.
  delta[21] += 4;
  // The last two entries break the header: a division of zero, which gives ticks no length, and
  // format 0 with two tracks.
  const std::vector<std::vector<std::uint8_t>> bad = {SmfFile(0, 96, {runningFirst}),
                                                      delta,
                                                      SmfFile(0, 96, {longMeta}),
                                                      SmfFile(0, 96, {sysReal}),
                                                      SmfFile(2, 96, {runningFirst}),
                                                      SmfFile(0, 0, {SmfTrack().End()}),
                                                      SmfFile(0, 96, {SmfTrack().End(), SmfTrack().End()})};
  for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(ReadSmf(bad[i].data(), bad[i].size(), &song)) << i;
  std::vector<std::uint8_t> chunk = good;
  chunk[21] = 0x7F;  // the first track claims more than the file holds
  EXPECT_FALSE(ReadSmf(chunk.data(), chunk.size(), &song));
  // The same song object went through the refusals, and the last one must leave no events behind.
  EXPECT_TRUE(song.events.empty());
}

TEST(MidiSequencer, StartingAtAPositionAppliesTheEarlierStateWithoutItsNotes) {
  const SmfSong song = Read(TempoSong());
  Recorder r;
  MidiSequencer seq;
  // 1100 ms lies past the first note and its release, so neither is sent, while the program and
  // volume set before it are.
  MidiSequencerStart(seq, &song, 1100.0, 0, false, r.Sink());
  EXPECT_EQ(r.Played(), (std::vector<Message>{{0xC0, 5, 0}, {0xB0, 7, 90}}));
  r.sent.clear();
  // This reaches 1249 ms, one short of the note at 1250. The next step lands exactly on it, and an
  // event is due at its own time.
  MidiSequencerAdvance(seq, 149.0, r.Sink());
  EXPECT_TRUE(r.Played().empty());
  MidiSequencerAdvance(seq, 1.0, r.Sink());
  EXPECT_EQ(r.Played(), (std::vector<Message>{{0x90, 62, 80}}));
  // At half speed 200 ms of real time cover 100 ms of the song.
  seq.speed = 0.5;
  MidiSequencerAdvance(seq, 200.0, r.Sink());
  EXPECT_DOUBLE_EQ(seq.songMs, 1350.0);
  // Half speed adds 500 ms, which would be 1850, so the position is held at the song's end of
  // 1625.
  MidiSequencerAdvance(seq, 1000.0, r.Sink());
  EXPECT_EQ(seq.state, MIDI_SEQ_STOPPED);
  EXPECT_DOUBLE_EQ(seq.songMs, SmfLengthMs(song));
}

TEST(MidiSequencer, TransposesEveryChannelButTheDrums) {
  // A key shifted out of 0..127 is dropped, not clamped: 125 + 5 and 3 - 7 are not sent. Channel
  // 9, the drums, keeps its key.
  const struct {
    int shift;
    int channel, key;
    bool sent;
    int out;
  } cases[] = {{3, 0, 60, true, 63},  {-24, 5, 30, true, 6}, {24, 9, 36, true, 36},
               {5, 1, 125, false, 0}, {-7, 2, 3, false, 0},  {0, 3, 127, true, 127}};
  for (const auto& c : cases) {
    // Note off, note on and key pressure must shift alike, or a release would miss the note it
    // ends.
    for (std::uint8_t kind : {0x80, 0x90, 0xA0}) {
      std::uint8_t key = static_cast<std::uint8_t>(c.key);
      EXPECT_EQ(MidiShiftedMessage(c.shift, static_cast<std::uint8_t>(kind | c.channel), &key), c.sent);
      if (c.sent) {
        EXPECT_EQ(key, c.out);
      }
    }
  }
  std::uint8_t controller = 60;
  // The first data byte of a control change is a controller number, so it passes unshifted.
  EXPECT_TRUE(MidiShiftedMessage(12, 0xB0, &controller));
  EXPECT_EQ(controller, 60);
  // The shift given to a start is held within -24..24.
  const SmfSong song = Read(TempoSong());
  Recorder r;
  MidiSequencer seq;
  MidiSequencerStart(seq, &song, 0.0, 40, false, r.Sink());
  EXPECT_EQ(seq.shift, 24);
  // 2000 ms runs past the end at 1625, so both notes looked for below have been sent: 60 + 24 =
  // 84, and the drum still at 36.
  MidiSequencerAdvance(seq, 2000.0, r.Sink());
  const std::vector<Message> played = r.Played();
  EXPECT_NE(std::find(played.begin(), played.end(), Message{0x90, 84, 100}), played.end());
  EXPECT_NE(std::find(played.begin(), played.end(), Message{0x99, 36, 100}), played.end());
}

TEST(MidiSequencer, LoopReturnsToTheLoopController) {
  SmfTrack t;
  // With no tempo event the default of 500 ms a beat holds, so the loop controller is at 500 ms
  // and the end at 1000.
  t.Event(0, {0x90, 40, 90}).Event(480, {0xB0, 111, 0}).Event(0, {0x90, 50, 90}).End(480);
  const SmfSong song = Read(SmfFile(0, 480, {t}));
  EXPECT_EQ(song.loopTick, 480u);
  Recorder r;
  MidiSequencer seq;
  MidiSequencerStart(seq, &song, 0.0, 0, true, r.Sink());
  MidiSequencerAdvance(seq, 1100.0, r.Sink());  // 100 ms past the end: back at 500 + 100
  EXPECT_EQ(seq.state, MIDI_SEQ_PLAYING);
  EXPECT_EQ(seq.loops, 1);
  EXPECT_DOUBLE_EQ(seq.songMs, 600.0);
  int notes50 = 0;
  for (const Message& m : r.sent) notes50 += m == Message{0x90, 50, 90};
  // The note shares its tick with the loop controller, so it sounds on the first pass and again
  // right after the jump back.
  EXPECT_EQ(notes50, 2);
}

// The player entries with the sound font the packages install.
class MidiPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A machine without the sound font skips these tests instead of failing them. TearDown still
    // runs after a skip.
    if (GGS4OpenDevice(-1, nullptr) != 0) GTEST_SKIP() << "no General MIDI sound font";
    // The curve is at full gain from -12 upward, so 0 gives each test the same starting level.
    GGS4SetMasterVolume(0);
  }
  void TearDown() override { Midi_Close(); }
  // The mean square of `ms` of synthesis.
  static double Level(int ms) {
    // Each frame is two floats, one per side. The buffer starts at zero so that silence measures
    // exactly 0. Mixing is also what moves the song on, so a call to Level stands for time
    // passing.
    std::vector<float> out(static_cast<std::size_t>(MIDI_STANDIN_RATE) * ms / 1000 * 2, 0.0f);
    Midi_MixInto(out.data(), static_cast<std::uint32_t>(out.size() / 2));
    double sum = 0;
    for (float v : out) sum += double{v} * v;
    return sum / out.size();
  }
};

TEST_F(MidiPlayerTest, PlaysPausesAndReportsItsPosition) {
  const std::vector<std::uint8_t> song = SmfBusySong(4);
  EXPECT_EQ(GGS4AddListFromMemory(song.data(), static_cast<int>(song.size()), 1, 3), 0);
  // Ten bytes are less than an SMF header, so id 4 does not enter the list and the play below
  // finds no item.
  EXPECT_EQ(GGS4AddListFromMemory(song.data(), 10, 1, 4), GGS4_ERROR_BAD_DATA);
  EXPECT_EQ(GGS4Play(1, 4, 0, 0, 0), GGS4_ERROR_NO_ITEM);
  ASSERT_EQ(GGS4Play(1, 3, 1000, 0, 0), 0);
  EXPECT_GT(Level(500), 1e-6);
  GGS4PLAYERSTATUS status{};
  EXPECT_EQ(GGS4GetPlayerStatus(&status, 19), GGS4_ERROR_BAD_SIZE);
  ASSERT_EQ(GGS4GetPlayerStatus(&status, sizeof status), 0);
  EXPECT_EQ(status.State, GGS4_STATE_PLAY);
  // The start at 1000 ms plus the 500 ms mixed above gives 1500.
  EXPECT_NEAR(status.Time, 1500, 2);
  EXPECT_NEAR(status.Samples, 1500 * 48, 100);
  GGS4SMFINFORMATION info{};
  ASSERT_EQ(GGS4GetSmfInformation(&info, sizeof info, 3), 0);
  EXPECT_EQ(info.TotalTime, 4000);
  EXPECT_EQ(info.TimeBase, 480);
  GGS4SetMasterTempo(2.0f);
  // At double tempo 100 ms of output covers 200 ms of song, from 1500 to 1700.
  Level(100);
  GGS4GetPlayerStatus(&status, sizeof status);
  EXPECT_NEAR(status.Time, 1700, 3);
  GGS4Pause();
  GGS4GetPlayerStatus(&status, sizeof status);
  EXPECT_EQ(status.State, GGS4_STATE_PAUSE);
  Level(500);  // the released notes die away
  EXPECT_LT(Level(100), 1e-9);
  GGS4Restart();
  EXPECT_GT(Level(200), 1e-6);
  GGS4Stop(0);
  GGS4GetPlayerStatus(&status, sizeof status);
  EXPECT_EQ(status.State, GGS4_STATE_STOP);
  EXPECT_EQ(status.Time, 0);
  EXPECT_EQ(GGS4DeleteListItem(3), 0);
  EXPECT_EQ(GGS4GetSmfInformation(&info, sizeof info, 3), GGS4_ERROR_NO_ITEM);
}

TEST_F(MidiPlayerTest, MasterVolumeFollowsItsCurve) {
  EXPECT_FLOAT_EQ(Midi_MasterGain(-12), 1.0f);
  EXPECT_FLOAT_EQ(Midi_MasterGain(50), 1.0f);
  EXPECT_FLOAT_EQ(Midi_MasterGain(-127), 0.0f);
  EXPECT_FLOAT_EQ(Midi_MasterGain(-500), 0.0f);
  // The gain is ((volume + 127) / 115) squared between -127 and -12. For -69 that is about 0.504
  // squared, or 0.254.
  EXPECT_FLOAT_EQ(Midi_MasterGain(-69), (58.0f / 115) * (58.0f / 115));
  const std::vector<std::uint8_t> song = SmfBusySong(3);
  GGS4AddListFromMemory(song.data(), static_cast<int>(song.size()), 1, 1);
  GGS4Play(1, 1, 0, 0, 0);
  const double full = Level(400);
  GGS4SetMasterVolume(-69);
  // A short stretch is mixed and thrown away after the change, so the measurement starts clear of
  // the switch between levels.
  Level(10);
  const double part = Level(400);
  GGS4SetMasterVolume(-127);
  Level(10);
  EXPECT_EQ(Level(300), 0.0);
  // Level measures power, which goes with the square of the gain: 0.254 squared is about 0.065.
  // The wide tolerance allows for the two windows covering different parts of the song.
  const double expected = std::pow(Midi_MasterGain(-69), 2);
  EXPECT_NEAR(part / full, expected, expected * 0.5);
}

// The DirectMusic performance's volume is a gain beside the master
// volume's: half the gain, a quarter of the power.
TEST_F(MidiPlayerTest, OutputGainScalesBesideTheMasterVolume) {
  const std::vector<std::uint8_t> song = SmfBusySong(3);
  GGS4AddListFromMemory(song.data(), static_cast<int>(song.size()), 1, 1);
  GGS4Play(1, 1, 0, 0, 0);
  EXPECT_EQ(Midi_CurrentListId(), 1);
  const double full = Level(400);
  Midi_SetOutputGain(0.5f);
  Level(10);
  const double part = Level(400);
  // SetUp resets just the master volume, so this gain is put back by hand for the tests that
  // follow.
  Midi_SetOutputGain(1.0f);
  EXPECT_NEAR(part / full, 0.25, 0.25 * 0.5);
  GGS4Stop(0);
  // The id reads 0 once nothing plays, so 0 must not be taken for a list entry.
  EXPECT_EQ(Midi_CurrentListId(), 0);
}

// The fixture is not used, since its SetUp would open the device before the path is changed.
TEST(MidiModule, WithoutTheSoundFontTheOpenFails) {
  Midi_SetSoundFontPath("/nonexistent/none.sf2");
  EXPECT_EQ(GGS4OpenDevice(-1, nullptr), GGS4_ERROR_NO_DEVICE);
  EXPECT_EQ(GGS4Play(1, 1, 0, 0, 0), GGS4_ERROR_NO_DEVICE);
  // A starting value of 99 shows that the call really writes the zero.
  std::size_t count = 99;
  Midi_ModuleExports(&count);
  EXPECT_EQ(count, 0u);
  Midi_SetSoundFontPath(nullptr);
}

}  // namespace

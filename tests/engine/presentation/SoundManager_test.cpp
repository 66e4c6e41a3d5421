// The sound manager against a recording sound library and recording MIDI
// entries: per-frame volume logs of cross-fades, the sound-effect queue,
// requests by file name, loop tags, and command 140.
#include "engine/presentation/SoundManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/data/Database.h"
#include "engine/data/SaveParts.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/presentation/CommandSound.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"
#include "tests/fixtures/LibraryCallRecorder.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/GameIni.h"
#include "engine/presentation/MidiLibrary.h"
#include "platform/module/Module.h"

namespace {

// Replaces the sound library and the MIDI entries with functions that write down what they are
// asked to do, then plays sounds through the manager and checks those records. A test fills the
// system database lists with SetList, which also writes the files, starts sounds with
// PlayGameSound, PlaySoundByFileName or the event command, and moves time on with
// UpdateSoundFades, once per frame. The sound calls and volumes collect in g_Lib, the MIDI calls
// in g_Midi and g_MidiVolumes. All of these, like SoundManager and ScreenState, are globals, so
// SetUp must reset them before a test relies on exact logs or handle numbers.
constexpr int kBaseFrequency = 44100;

// ---------------------------------------------------------------- recorders

struct LibraryRecord {
  // Loading and duplicating both count this up first, so the first handle is 101 and no two sounds
  // share one. Zero is never handed out, which lets the tests read 0 as nothing loaded.
  int next = 100;
  // Holds the last volume set for each handle and is not cleared on delete, so a cross-fade can
  // still be read in the frame that releases the old sound. Volume calls stay out of the log;
  // otherwise the exact log comparisons would fill up with fade steps.
  std::map<int, int> volume;
  std::set<int> playing;
  std::vector<std::string> log;
  bool failDuplicates = false;
};
LibraryRecord g_Lib;

// Builds the text form shared by recorders and expectations: Call("play", {101, 3, 1}) gives
// play(101,3,1). The arguments are long long so that 64-bit times and sample positions pass
// without narrowing.
std::string Call(const char* name, std::initializer_list<long long> args) {
  std::string out = name;
  out += "(";
  bool first = true;
  for (long long a : args) {
    out += (first ? "" : ",") + std::to_string(a);
    first = false;
  }
  return out + ")";
}

// The recording stand-ins for the sound calls.
void RecordSounds(LibraryCallTable& t) {
  t.LoadSoundHandleFromMemImage = [](const void*, int, int, int) { return ++g_Lib.next; };
  t.DuplicateSoundHandle = [](int handle, int) {
    // Logged before the failure check, so a refused duplicate still leaves its trace.
    g_Lib.log.push_back(Call("dup", {handle}));
    return g_Lib.failDuplicates ? -1 : ++g_Lib.next;
  };
  t.DeleteSoundHandle = [](int handle) {
    g_Lib.log.push_back(Call("delete", {handle}));
    // A deleted sound no longer counts as playing, though no stop is logged for it.
    g_Lib.playing.erase(handle);
    return 0;
  };
  t.DeleteAllSoundHandles = [] {
    g_Lib.log.push_back("deleteAll");
    return 0;
  };
  t.SetSoundLoadFormatFlag = [](int) { return 0; };
  t.SetSoundLoadDataType = [](int) { return 0; };
  t.PlaySoundHandle = [](int handle, int type, int top) {
    g_Lib.log.push_back(Call("play", {handle, type, top}));
    g_Lib.playing.insert(handle);
    return 0;
  };
  t.StopSoundHandle = [](int handle) {
    // Only a stop that ends a playing sound is logged. Stops of silent handles therefore do not
    // show up in the exact log comparisons.
    if (g_Lib.playing.erase(handle)) g_Lib.log.push_back(Call("stop", {handle}));
    return 0;
  };
  t.IsSoundHandlePlaying = [](int handle) { return g_Lib.playing.count(handle) ? 1 : 0; };
  t.SetSoundHandleVolume = [](int volume, int handle) {
    g_Lib.volume[handle] = volume;
    return 0;
  };
  t.SetSoundHandleFrequency = [](int frequency, int handle) {
    g_Lib.log.push_back(Call("freq", {handle, frequency}));
    return 0;
  };
  // Every handle reports the same base, so a tempo of 150 must give 44100 * 150 / 100 = 66150.
  t.GetSoundHandleFrequency = [](int) { return kBaseFrequency; };
  t.SetSoundHandlePlayTime = [](int64_t ms, int handle) {
    g_Lib.log.push_back(Call("time", {handle, ms}));
    return 0;
  };
  t.SetSoundHandleLoopTime = [](int64_t, int) { return 0; };
  t.SetSoundHandleLoopSample = [](int64_t sample, int handle) {
    g_Lib.log.push_back(Call("loopPoint", {handle, sample}));
    return 0;
  };
  t.SetSoundHandleLoopStartSample = [](int64_t sample, int handle) {
    g_Lib.log.push_back(Call("loopEnd", {handle, sample}));
    return 0;
  };
  t.WaitMilliSeconds = [](int) { return 0; };
}

std::vector<std::string> g_Midi;
std::vector<int> g_MidiVolumes;
int WINAPI MidiPlay(int option, int id, int start, int fade, int shift) {
  g_Midi.push_back(Call("Play", {option, id, start, fade, shift}));
  return 0;
}
int WINAPI MidiStop(int fade) {
  g_Midi.push_back(Call("Stop", {fade}));
  return 0;
}
int WINAPI MidiPause() {
  g_Midi.push_back("Pause");
  return 0;
}
int WINAPI MidiRestart() {
  g_Midi.push_back("Restart");
  return 0;
}
int WINAPI MidiTempo(float tempo) {
  // The tempo arrives as a factor and is logged as a whole percentage. Rounding rather than
  // cutting keeps a float slightly off 1.2 at 120.
  g_Midi.push_back(Call("Tempo", {std::lround(tempo * 100)}));
  return 0;
}
int WINAPI MidiVolume(int v) {
  // Kept apart from g_Midi because the volume changes frame by frame, while g_Midi is compared as
  // a short list of calls.
  g_MidiVolumes.push_back(v);
  return 0;
}
int WINAPI MidiAdd(const void*, int, int option, int id) {
  g_Midi.push_back(Call("Add", {option, id}));
  return 0;
}
int WINAPI MidiStatus(GGS4PLAYERSTATUS* status, int size) {
  // Accepts just the one structure size, so a caller whose status record has another layout gets
  // -1 and no sample count.
  if (size != 20) return -1;
  status->Samples = 1234;
  return 0;
}
int WINAPI MidiInformation(GGS4SMFINFORMATION* info, int size, int id) {
  if (size != 36) return -1;
  // The length depends on the id, so a test can tell which list item was asked about: id 2 answers
  // 2000.
  info->TotalTime = 1000 * id;
  return 0;
}
int WINAPI MidiDelete(int id) {
  g_Midi.push_back(Call("Delete", {id}));
  return 0;
}

// ---------------------------------------------------------------- fixture

// Lists of 20 entries (10 fixed, 10 file slots): name, volume, tempo, field 3.
struct ListEntry {
  std::string name;
  int32_t volume = 0, tempo = 0, field3 = 0;
};

class SoundManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    dir_ = std::filesystem::temp_directory_path() / ("soundmanager_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "Data" / "BGM");
    ExeFolder = dir_.string() + "/";
    DataFolder = "Data/";
    AbsoluteDataFolder = ExeFolder + DataFolder;
    // The member calls_ is built with the fixture, before SetUp runs, so these functions are
    // written over whatever it put in the table.
    RecordSounds(LibraryCalls);
    g_Lib = LibraryRecord{};
    g_Midi.clear();
    g_MidiVolumes.clear();
    // Clearing the whole table first leaves the entries not named below null, so none keeps a
    // pointer from an earlier setup.
    for (FARPROC& entry : MidiLibraryFunctions) entry = nullptr;
    MidiLibraryFunctions[MIDI_PLAY] = PlatformModule_Proc(&MidiPlay);
    MidiLibraryFunctions[MIDI_STOP] = PlatformModule_Proc(&MidiStop);
    MidiLibraryFunctions[MIDI_PAUSE] = PlatformModule_Proc(&MidiPause);
    MidiLibraryFunctions[MIDI_RESTART] = PlatformModule_Proc(&MidiRestart);
    MidiLibraryFunctions[MIDI_SET_MASTER_TEMPO] = PlatformModule_Proc(&MidiTempo);
    MidiLibraryFunctions[MIDI_SET_MASTER_VOLUME] = PlatformModule_Proc(&MidiVolume);
    MidiLibraryFunctions[MIDI_ADD_LIST_FROM_MEMORY] = PlatformModule_Proc(&MidiAdd);
    MidiLibraryFunctions[MIDI_DELETE_LIST_ITEM] = PlatformModule_Proc(&MidiDelete);
    MidiLibraryFunctions[MIDI_GET_PLAYER_STATUS] = PlatformModule_Proc(&MidiStatus);
    MidiLibraryFunctions[MIDI_GET_SMF_INFORMATION] = PlatformModule_Proc(&MidiInformation);
    MidiAvailable = 1;
    // With 3 both music and effects sound. The gating test sets 1 to shut off music and 2 to shut
    // off effects.
    SEandBGM = 3;
    FrameDivisor = 1;
    CurrentGameSettings.EditorVersion = 250;
    ScreenState = ScreenStateRecord{};
    // Values 100, 101 and 102 are the master volumes in percent of kinds 0, 1 and 2: music,
    // background sound and effects.
    for (int k = 100; k <= 102; ++k) ScreenState.SystemValues.Values[k] = 100;
    SystemRuntime = SystemRuntimeState{};
    SystemDatabase = Database(DATABASE_SYSTEM);
    SystemDatabase.Types.resize(4);
    // Needs the four types made just above, since kind k lives in type k + 1. Each list starts
    // with 20 unnamed entries.
    for (int kind = 0; kind < 3; ++kind) SetList(kind, {});
    SoundManager = SoundManagerRecord{};
    // Entries 0 to 9 are the fixed sounds and 10 to 19 the file slots. The record has just been
    // replaced, so this must come after the assignment and before the tables are resized.
    for (int kind = 0; kind < 3; ++kind) SoundManager.FirstReservedSlot[kind] = 10;
    SoundManagerResizeTables();
    // Comes last so that reports raised during setup do not count in tests that expect exactly
    // one.
    ClearDataReports();
  }
  void TearDown() override {
    // The entries point at functions of this test, so they are removed when it ends. Two tests
    // also call TearDown themselves in a loop; running it again is harmless because remove_all
    // accepts a folder that is already gone.
    for (FARPROC& entry : MidiLibraryFunctions) entry = nullptr;
    SoundManager = SoundManagerRecord{};
    std::filesystem::remove_all(dir_);
  }

  // Replaces the whole list of one kind and creates a file for each named entry. Because it
  // rewrites those files, a test that wants special contents or a missing file must write or
  // remove it afterwards. The entries must not outnumber count, as the loop fills the list by
  // index.
  void SetList(int kind, const std::vector<ListEntry>& entries, int count = 20) {
    DatabaseTypeData& type = SystemDatabase.Types[kind + 1];
    type.FieldCodes = {DATABASE_TEXT_FIELD, DATABASE_NUMBER_FIELD, DATABASE_NUMBER_FIELD + 1,
                       DATABASE_NUMBER_FIELD + 2};
    type.Entries.assign(count, MakeEmptyDatabaseEntry(type));
    for (size_t i = 0; i < entries.size(); ++i) {
      SetDatabaseString(SystemDatabase, kind + 1, static_cast<int32_t>(i), 0, entries[i].name);
      *GetDatabaseIntPtr(SystemDatabase, kind + 1, static_cast<int32_t>(i), 1) = entries[i].volume;
      *GetDatabaseIntPtr(SystemDatabase, kind + 1, static_cast<int32_t>(i), 2) = entries[i].tempo;
      *GetDatabaseIntPtr(SystemDatabase, kind + 1, static_cast<int32_t>(i), 3) = entries[i].field3;
      if (!entries[i].name.empty()) WriteFile(entries[i].name, "sound data of " + entries[i].name);
    }
  }
  void WriteFile(const std::string& name, const std::string& bytes) {
    // The name may contain folders such as BGS/rain.ogg, and opening a file does not create them.
    std::filesystem::create_directories((dir_ / "Data" / name).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the next call tries to load them. Binary mode keeps them unchanged.
    std::ofstream(dir_ / "Data" / name, std::ios::binary) << bytes;
  }
  // The volumes of the handles after each of `frames` updates.
  std::vector<std::vector<int>> Frames(int frames, std::initializer_list<int> handles) {
    std::vector<std::vector<int>> out;
    for (int f = 0; f < frames; ++f) {
      UpdateSoundFades();
      std::vector<int> row;
      // A handle whose volume was never set shows as -1, which cannot be mistaken for a volume of
      // 0.
      for (int h : handles) row.push_back(g_Lib.volume.count(h) ? g_Lib.volume[h] : -1);
      out.push_back(row);
    }
    return out;
  }
  // Forty updates outlast the fades it is used for: the longest has length 10 and needs 12.
  void Settle() { Frames(40, {}); }
  bool Logged(const std::string& call) const {
    return std::find(g_Lib.log.begin(), g_Lib.log.end(), call) != g_Lib.log.end();
  }

  std::filesystem::path dir_;
  LibraryCallRecorder calls_;
};

// The wave cross-fade from the fade formulas: previous from `out` to 0 and
// current from `in` to `target` over fade + 1 steps.
std::vector<std::vector<int>> ReferenceCrossFade(int fade, int out, int in, int target, double factor) {
  std::vector<std::vector<int>> rows;
  const int t = fade + 1;
  for (int c = t; c >= 0; --c) {
    const int previous = static_cast<int>(std::trunc(std::trunc(double(c) / t * out) * factor));
    // Each part is cut to a whole number before the factor is applied, and in * c / t is an
    // integer division. Scaling first would give other values wherever a step does not divide
    // evenly.
    const int current = static_cast<int>(std::trunc((std::trunc(double(t - c) / t * target) + in * c / t) * factor));
    rows.push_back({previous, current});
  }
  return rows;
}

// ---------------------------------------------------------------- music

TEST_F(SoundManagerTest, WaveCrossFadeFollowsTheFadeFormulasInBothVolumeScales) {
  for (int version : {250, 210}) {
    // The loop runs the whole setup again for each version, so the second pass starts with empty
    // logs, fresh handles and no music playing.
    SetUp();
    CurrentGameSettings.EditorVersion = static_cast<int16_t>(version);
    // Up to version 210 a volume reaches the library as it is; in 250 it is stretched by 2.5, so
    // 80 becomes 200 and 100 becomes 250.
    const double factor = version <= 210 ? 1.0 : 2.5;
    SetList(0, {{"BGM/a.ogg", 80}, {"BGM/b.ogg", 0, 150}});
    PlayGameSound(0, 0, 0, 0, -1);
    const int first = SoundManager.Music[0].Current;
    Settle();
    EXPECT_EQ(g_Lib.volume[first], static_cast<int>(80 * factor)) << version;
    PlayGameSound(0, 1, 4, 0, -1);
    const int second = SoundManager.Music[0].Current;
    EXPECT_TRUE(Logged(Call("play", {second, 3, 1})));
    EXPECT_TRUE(Logged(Call("freq", {second, kBaseFrequency * 150 / 100})));
    // A fade of 4 takes five steps, and the starting volumes add a row, hence six updates.
    EXPECT_EQ(Frames(6, {first, second}), ReferenceCrossFade(4, 80, 0, 100, factor)) << version;
    EXPECT_TRUE(Logged(Call("delete", {first})));  // released when its fade-out ended
    EXPECT_EQ(SoundManager.Music[0].FadeCounter, -1);
    EXPECT_EQ(ScreenState.BgmNumber, 1);
    EXPECT_EQ(ScreenState.BgmPlayValues[1], 150);
    TearDown();
  }
}

TEST_F(SoundManagerTest, FadeZeroIsOneSilentStepThenTheTarget) {
  SetList(0, {{"BGM/a.ogg"}});
  PlayGameSound(0, 0, 0, 0, -1);
  const int h = SoundManager.Music[0].Current;
  EXPECT_EQ(Frames(3, {h}), (std::vector<std::vector<int>>{{0}, {250}, {250}}));
  // A negative fade counts as 0.
  PlayGameSound(0, -1, -5, 0, -1);
  // One step is the shortest fade. Stopping this way releases the handle within the call: no
  // update runs before the delete is checked.
  EXPECT_EQ(SoundManager.Music[0].FadeLength, 1);
  EXPECT_TRUE(Logged(Call("delete", {h})));
}

TEST_F(SoundManagerTest, TheSameMusicRestartsOnlyWithAStartPosition) {
  SetList(0, {{"BGM/a.ogg"}});
  PlayGameSound(0, 0, 10, 0, -1);
  Settle();
  const int h = SoundManager.Music[0].Current;
  g_Lib.log.clear();
  PlayGameSound(0, 0, 10, 0, -1);
  EXPECT_TRUE(g_Lib.log.empty());
  PlayGameSound(0, 0, 10, 1500, -1);
  // The position is set between stop and play, and play gets 0 as its last argument so that it
  // does not go back to the top.
  EXPECT_EQ(g_Lib.log, (std::vector<std::string>{Call("stop", {h}), Call("time", {h, 1500}), Call("play", {h, 3, 0})}));
  EXPECT_EQ(SoundManager.Music[0].FadeCounter, -1);  // no fade
}

TEST_F(SoundManagerTest, BackToAFadingMusicRestartsItFromTheTopAndAKeptHandleKeepsPlaying) {
  SetList(0, {{"BGM/a.ogg"}, {"BGM/b.ogg"}});
  PlayGameSound(0, 0, 0, 0, -1);
  const int a = SoundManager.Music[0].Current;
  Settle();
  PlayGameSound(0, 1, 10, 0, -1);
  // Three updates of a ten-frame fade leave the first sound still loaded, so the manager can take
  // its handle back instead of loading the file again.
  Frames(3, {});
  g_Lib.log.clear();
  PlayGameSound(0, 0, 10, 0, -1);
  EXPECT_EQ(SoundManager.Music[0].Current, a);
  EXPECT_TRUE(Logged(Call("play", {a, 3, 1})));
  // The fade-in starts from silence, not from the volume the fade-out had reached.
  EXPECT_EQ(g_Lib.volume[a], 0);
  Settle();
  // As after loading a save: the number is cleared, the handle stays.
  ScreenState.BgmNumber = -100;
  g_Lib.log.clear();
  PlayGameSound(0, 0, 20, 0, -1);
  EXPECT_FALSE(Logged(Call("play", {a, 3, 1})));
  EXPECT_EQ(Frames(1, {a}), (std::vector<std::vector<int>>{{0}}));
  // A fade of 20 has 21 steps and so 22 rows; the first was read above, and these are the other
  // 21.
  Frames(21, {});
  EXPECT_EQ(g_Lib.volume[a], 250);
}

TEST_F(SoundManagerTest, BackgroundSoundCrossFadesAndStartsFromTheTopEachTime) {
  SetList(1, {{"BGS/rain.ogg", 60, 0, 0}, {"BGS/wind.ogg", 0, 80, 700}});
  // Written after SetList so that it replaces the plain file. The loop end would be 300 + 900 =
  // 1200, a value background sound must not pass on.
  WriteFile("BGS/rain.ogg", "LOOPSTART=300 LOOPLENGTH=900");
  // The entry volume 60 at a master of 1 percent is 0.6, which would cut to 0.
  ScreenState.SystemValues.Values[101] = 1;  // a target below 1 is held at 1
  PlayGameSound(1, 0, 0, 0, -1);
  const int rain = SoundManager.Music[1].Current;
  EXPECT_EQ(SoundManager.Music[1].Target, 1);
  EXPECT_TRUE(Logged(Call("loopPoint", {rain, 300})));
  EXPECT_FALSE(Logged(Call("loopEnd", {rain, 1200})));  // not for background sound
  EXPECT_EQ(ScreenState.BgsPlayValues[0], 60);
  ScreenState.SystemValues.Values[101] = 100;
  ChangeSoundVolume(1, 100, true);  // the master back at 100: 60 x 100 / 100
  Settle();
  EXPECT_EQ(g_Lib.volume[rain], 150);
  PlayGameSound(1, 0, 0, 0, -1);  // the same number: nothing
  g_Lib.log.clear();
  PlayGameSound(1, 1, 2, 250, -1);
  const int wind = SoundManager.Music[1].Current;
  // Tempo 80 gives 35280. As with music, the start position of 250 is set before play, which then
  // must not rewind.
  EXPECT_EQ(g_Lib.log, (std::vector<std::string>{Call("freq", {wind, kBaseFrequency * 80 / 100}),
                                                 Call("time", {wind, 250}), Call("play", {wind, 3, 0})}));
  EXPECT_EQ(Frames(4, {rain, wind}), ReferenceCrossFade(2, 60, 0, 100, 2.5));
  EXPECT_TRUE(Logged(Call("delete", {rain})));
  EXPECT_EQ(ScreenState.BgsNumber, 1);
  EXPECT_EQ(ScreenState.BgsPlayValues[2], 700);
  // A number without a sound stops without a message.
  ClearDataReports();
  SetList(1, {{"BGS/rain.ogg"}, {"BGS/wind.ogg"}, {"BGS/missing.ogg"}});
  // The entry still names the file, so the loader is asked for it and fails; an unnamed entry
  // would not test this.
  std::filesystem::remove(dir_ / "Data" / "BGS" / "missing.ogg");
  PlayGameSound(1, -1, 0, 0, -1);
  PlayGameSound(1, 2, 0, 0, -1);
  EXPECT_EQ(LastRuntimeError.Count, 1);  // the loader's report only
}

TEST_F(SoundManagerTest, SoundSettingGatesMusicButKeepsItsNumber) {
  SetList(0, {{"BGM/a.ogg"}});
  SEandBGM = 1;
  PlayGameSound(0, 5, 0, 0, -1);
  // The number is stored although no sound is loaded, so a music number in ScreenState does not
  // prove that a handle exists.
  EXPECT_EQ(ScreenState.BgmNumber, 5);
  EXPECT_TRUE(g_Lib.log.empty());
  EXPECT_EQ(SoundManager.Music[0].Current, 0);
  SEandBGM = 2;
  PlayGameSound(2, 0, 0, 0, -1);
  EXPECT_TRUE(SoundManager.QueueHandles.empty());
}

// The MIDI master volumes of a cross-fade from MIDI music to a wave file.
TEST_F(SoundManagerTest, MidiMusicFadesInAndOutOnBothCurves) {
  const struct {
    int version;
    std::vector<int> in, out;
  } cases[] = {{250, {-125, -97, -55, -12}, {-12, -55, -97, -125}}, {210, {-69, -48, -27, -6}, {-6, -27, -48, -69}}};
  for (const auto& c : cases) {
    SetUp();
    CurrentGameSettings.EditorVersion = static_cast<int16_t>(c.version);
    SetList(0, {{"BGM/a.ogg"}, {}, {}, {"BGM/theme.mid", 0, 50, 30}});
    PlayGameSound(0, 3, 2, 0, -1);
    // The list id is the music number plus one, so number 3 is item 4. Tempo 50 arrives as a
    // factor of 0.5, and the 30 in field 3 reaches the player as a shift of 24.
    EXPECT_EQ(g_Midi,
              (std::vector<std::string>{Call("Add", {1, 4}), Call("Tempo", {50}), Call("Play", {1, 4, 0, 0, 24})}));
    // The volume goes to -127 within the play call, so nothing is heard at full volume before the
    // first update starts the fade.
    EXPECT_EQ(g_MidiVolumes, std::vector<int>{-127});
    g_MidiVolumes.clear();
    Frames(4, {});
    EXPECT_EQ(g_MidiVolumes, c.in) << c.version;
    EXPECT_EQ(ScreenState.BgmFileName, "BGM/theme.mid");
    g_MidiVolumes.clear();
    g_Midi.clear();
    PlayGameSound(0, 0, 2, 0, -1);
    Frames(4, {});
    EXPECT_EQ(g_MidiVolumes, c.out) << c.version;
    // The volume goes down step by step, and Stop follows with a fade of 0. The wave music that
    // takes over makes no MIDI calls.
    EXPECT_EQ(g_Midi, std::vector<std::string>{Call("Stop", {0})});
    TearDown();
  }
}

TEST_F(SoundManagerTest, SilentMidiMusicPausesAndResumesWhenItsVolumeReturns) {
  SetList(0, {{}, {"BGM/b.mid"}});
  ScreenState.SystemValues.Values[100] = 0;
  PlayGameSound(0, 1, 0, 0, -1);
  EXPECT_EQ(g_Midi.back(), "Pause");
  EXPECT_EQ(SystemRuntime.MidiPaused, 1);
  Frames(3, {});
  // Further frames at volume 0 must not pause again, which MidiPaused records.
  EXPECT_EQ(std::count(g_Midi.begin(), g_Midi.end(), "Pause"), 1);  // once
  ScreenState.SystemValues.Values[100] = 100;
  ChangeSoundVolume(0, 100, true);
  g_MidiVolumes.clear();
  Frames(1, {});
  EXPECT_EQ(g_Midi.back(), "Restart");
  // For version 250, -12 is the full volume, the same value at which the fade-in of the test above
  // ends.
  EXPECT_EQ(g_MidiVolumes, std::vector<int>{-12});
}

TEST_F(SoundManagerTest, MidiPositionAndLengthComeFromThePlayer) {
  SetList(0, {{"BGM/a.ogg"}, {"BGM/b.mid"}});
  PlayGameSound(0, 0, 0, 0, -1);
  EXPECT_EQ(MidiBgmPlaySample(), 0);
  EXPECT_EQ(MidiBgmTotalTime(), 0);
  PlayGameSound(0, 1, 0, 0, -1);
  EXPECT_EQ(MidiBgmPlaySample(), 1234);
  EXPECT_EQ(MidiBgmTotalTime(), 2000);  // list id 2
  // Without the library the player plays nothing and answers 0.
  MidiLibraryFunctions[MIDI_GET_PLAYER_STATUS] = nullptr;
  EXPECT_EQ(MidiBgmPlaySample(), 0);
  MidiAvailable = 0;
  g_Midi.clear();
  PlayGameSound(0, 0, 0, 0, -1);
  PlayGameSound(0, 1, 0, 0, -1);
  EXPECT_FALSE(SoundManager.CurrentIsMidi);
  // The first play replaces the MIDI music and stops it. The second asks for a MIDI file without
  // the library and makes no call at all.
  EXPECT_EQ(g_Midi, std::vector<std::string>{Call("Stop", {0})});  // the MIDI music that played
}

TEST_F(SoundManagerTest, MusicNumbersPastTheMidiTableCountAsWaveFiles) {
  std::vector<ListEntry> entries(60);
  entries[55] = {"BGM/far.ogg"};
  SetList(0, entries, 70);
  SoundManager.FirstReservedSlot[0] = 60;
  SoundManager.MidiTable.assign(20, 0);  // a table sized for a shorter list
  // Marks the lists as scanned so that the short table stays as set. Number 55 then lies beyond
  // its 20 entries and must not be looked up there.
  SoundManager.ListsScanned = true;
  PlayGameSound(0, 55, 0, 0, -1);
  EXPECT_NE(SoundManager.Music[0].Current, 0);
  EXPECT_FALSE(SoundManager.CurrentIsMidi);
}

TEST_F(SoundManagerTest, VolumeAndMasterChangesFadeTheMusic) {
  SetList(0, {{"BGM/a.ogg"}});
  PlayGameSound(0, 0, 0, 0, -1);
  const int h = SoundManager.Music[0].Current;
  Settle();
  ChangeSoundVolume(0, 40, false);  // a three-frame fade from 100 to 40
  // Three steps, each part cut before scaling. After the first step the new volume gives 13 and
  // the old one 66, together 79, and 79 * 2.5 is cut to 197; after the second, 26 + 33 = 59 gives
  // 147.
  EXPECT_EQ(Frames(4, {h}), (std::vector<std::vector<int>>{{250}, {197}, {147}, {100}}));
  ChangeSoundVolume(0, 50, true);  // one step: 40 x 50 / 100
  // 40 * 50 / 100 is 20, and 20 * 2.5 is 50. Unlike the change above, it is reached in the first
  // update.
  EXPECT_EQ(Frames(1, {h}), (std::vector<std::vector<int>>{{50}}));
  ChangeSoundVolume(0, -20, true);
  EXPECT_EQ(ScreenState.SystemValues.Values[100], 0);
  // Volumes out of range reach the library held within 0..255.
  ScreenState.SystemValues.Values[100] = 100000;
  // Volume times master is ten thousand million here, more than 32 bits hold, and still the
  // library must receive 255.
  ChangeSoundVolume(0, 100000, false);
  Frames(4, {});
  EXPECT_EQ(g_Lib.volume[h], 255);
  SetSoundSpeed(0, 200);
  EXPECT_TRUE(Logged(Call("freq", {h, kBaseFrequency * 2})));
}

// ---------------------------------------------------------------- effects

TEST_F(SoundManagerTest, EffectQueueWithTagsDelaysAndAQueuedStop) {
  SetList(2, {{"SE/a.wav", 50}, {"SE/b.wav"}});
  PlayGameSound(2, 0, 0, 0, 0);
  const int a = SoundManager.SlotHandles[2][0];
  // The volume 50 * 2.5 = 125 is set when the effect is queued; play itself waits for the next
  // update.
  EXPECT_EQ(g_Lib.volume[a], 125);
  UpdateSoundFades();
  // Tag 0 plays the handle of the slot itself, not a duplicate, and the type is 1 where music uses
  // 3.
  EXPECT_TRUE(Logged(Call("play", {a, 1, 1})));
  // Tag 0 finished: the sound effect is unloaded.
  g_Lib.playing.erase(a);
  UpdateSoundFades();
  EXPECT_TRUE(Logged(Call("delete", {a})));
  EXPECT_TRUE(SoundManager.QueueHandles.empty());
  // Tagged: a duplicate plays after its delay and is deleted when it ends.
  PlayGameSound(2, 1, 2, 0, 7);
  const int dup = SoundManager.QueueHandles.back();
  Frames(2, {});
  EXPECT_FALSE(g_Lib.playing.count(dup));
  UpdateSoundFades();
  EXPECT_TRUE(g_Lib.playing.count(dup));
  // A queued stop of tag 7 in two frames; the entry behind it, due in the
  // same frame, waits.
  PlayGameSound(2, -1, 2, 0, 7);
  PlayGameSound(2, 0, 2, 0, 3);
  const int behind = SoundManager.QueueHandles.back();
  Frames(2, {});
  EXPECT_TRUE(g_Lib.playing.count(dup));
  UpdateSoundFades();
  EXPECT_TRUE(Logged(Call("delete", {dup})));
  EXPECT_FALSE(g_Lib.playing.count(behind));  // that frame's queue ended at the stop
  UpdateSoundFades();
  EXPECT_TRUE(g_Lib.playing.count(behind));
}

TEST_F(SoundManagerTest, EffectsAreIgnoredAtMasterZeroAndAFailedDuplicateQueuesNothing) {
  SetList(2, {{"SE/a.wav"}});
  ScreenState.SystemValues.Values[102] = 0;
  PlayGameSound(2, 0, 0, 0, -1);
  EXPECT_TRUE(SoundManager.QueueHandles.empty());
  ScreenState.SystemValues.Values[102] = 100;
  g_Lib.failDuplicates = true;
  PlayGameSound(2, 0, 0, 0, 4);
  // The tag 4 calls for a duplicate. The -1 that comes back must not enter the queue, where it
  // would later be played as a handle.
  EXPECT_TRUE(SoundManager.QueueHandles.empty());
  g_Lib.failDuplicates = false;
  PlaySystemSoundEffect(0);
  PlaySystemSoundEffect(5);  // no file named
  EXPECT_EQ(SoundManager.QueueHandles.size(), 1u);
}

// ---------------------------------------------------------------- file names

TEST_F(SoundManagerTest, FileRequestsUseTheTenSlotsInTurn) {
  WriteFile("BGM/x.ogg", "x");
  // The lines after the name override the arguments: 80 replaces the volume 100 and 150 the speed
  // 100. The call fills a list entry and returns its number, which the caller then hands to
  // PlayGameSound.
  const int32_t slot = PlaySoundByFileName(0, 5, 0, 100, 100, 0, "BGM/x.ogg\r\n80\r\n150");
  EXPECT_EQ(slot, 10);
  EXPECT_EQ(GetDatabaseString(SystemDatabase, 1, 10, 0), "BGM/x.ogg");
  EXPECT_EQ(GetDatabaseInt(SystemDatabase, 1, 10, 1), 80);
  EXPECT_EQ(SystemRuntime.LastFileSoundVolume, 80);
  PlayGameSound(0, slot, 0, 0, -1);
  const int h = SoundManager.Music[0].Current;
  EXPECT_TRUE(Logged(Call("freq", {h, kBaseFrequency * 150 / 100})));
  Frames(2, {});
  EXPECT_EQ(g_Lib.volume[h], 200);
  // The same file again adjusts the sounding one.
  g_Lib.log.clear();
  // A result of -10 means there is nothing for the caller to start. The volume of the playing
  // handle moves from 80 to 50, so the library value falls from 200 to 125.
  EXPECT_EQ(PlaySoundByFileName(0, 0, 0, 50, 100, 0, "BGM/x.ogg"), -10);
  EXPECT_FALSE(Logged(Call("play", {h, 3, 1})));
  Frames(2, {});
  EXPECT_EQ(g_Lib.volume[h], 125);
  // Ten more requests: the eleventh reuses the first slot.
  std::vector<int32_t> slots;
  for (int i = 0; i < 10; ++i) {
    WriteFile("SE/" + std::to_string(i) + ".wav", "s");
    slots.push_back(PlaySoundByFileName(2, 0, 0, 100, 100, 0, "SE/" + std::to_string(i) + ".wav"));
  }
  EXPECT_EQ(slots, (std::vector<int32_t>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(PlaySoundByFileName(2, 0, 0, 100, 100, 0, "SE/0.wav"), 10);
  EXPECT_EQ(GetDatabaseString(SystemDatabase, 3, 19, 0), "");  // the slot before is cleared
}

TEST_F(SoundManagerTest, AMidiFileRequestPlaysThroughThePlayerWhenNothingSounds) {
  WriteFile("BGM/x.mid", "MThd");
  // The 3 lands in field 3 of the slot and comes out below as the shift of the play call. Slot 10
  // becomes list id 11.
  const int32_t slot = PlaySoundByFileName(0, 0, 3, 100, 100, 0, "BGM/x.mid");
  EXPECT_EQ(slot, 10);
  EXPECT_EQ(SoundManager.MidiTable[10], 1);
  PlayGameSound(0, slot, 0, 0, -1);
  EXPECT_TRUE(SoundManager.CurrentIsMidi);
  EXPECT_EQ(g_Midi,
            (std::vector<std::string>{Call("Add", {1, 11}), Call("Tempo", {100}), Call("Play", {1, 11, 0, 0, 3})}));
  // The same file again adjusts the playing music.
  EXPECT_EQ(PlaySoundByFileName(0, 0, 0, 60, 120, 0, "BGM/x.mid"), -10);
  EXPECT_EQ(g_Midi.back(), Call("Tempo", {120}));
}

TEST_F(SoundManagerTest, RequestsThatPlayNothing) {
  EXPECT_EQ(PlaySoundByFileName(0, 0, 0, 100, 100, 0, ""), -1);
  // The name is the first line; when that is empty the request counts as having no name, even if a
  // volume follows.
  EXPECT_EQ(PlaySoundByFileName(0, 0, 0, 100, 100, 0, "\n80"), -1);
  // Tries an absolute path, a step to the parent at the start and in the middle, a drive letter,
  // and backslashes as separators. Each must be refused with one report of its own.
  for (const char* outside : {"/etc/passwd", "../x.ogg", "BGM/../../x.ogg", "C:\\x.ogg", "BGM\\..\\..\\x.ogg"}) {
    ClearDataReports();
    EXPECT_EQ(PlaySoundByFileName(0, 0, 0, 100, 100, 0, outside), -10) << outside;
    EXPECT_EQ(LastRuntimeError.Count, 1) << outside;
  }
  // A refused name must not use up a slot, or it would push a valid sound out of the ring.
  EXPECT_EQ(SoundManager.UsedReservedSlots[0], 0);
  // A list too short for its file slots refuses requests, reporting once.
  SoundManager.FirstReservedSlot[1] = -7;
  ClearDataReports();
  EXPECT_EQ(PlaySoundByFileName(1, 0, 0, 100, 100, 0, "a.ogg"), -10);
  EXPECT_EQ(PlaySoundByFileName(1, 0, 0, 100, 100, 0, "a.ogg"), -10);
  EXPECT_EQ(LastRuntimeError.Count, 1);
  // The list is not made longer to gain room for the file slots.
  EXPECT_EQ(GetDatabaseEntryCount(SystemDatabase, 2), 20);
}

TEST_F(SoundManagerTest, InitializeStopsTheMusicAndResetsTheManager) {
  SetList(0, {{"BGM/a.ogg"}});
  SetList(1, {{"BGS/rain.ogg"}});
  PlayGameSound(0, 0, 0, 0, -1);
  PlayGameSound(1, 0, 0, 0, -1);
  // This word in place of a file name is a command: it stops both kinds of music and takes no
  // slot.
  EXPECT_EQ(PlaySoundByFileName(0, 0, 0, 100, 100, 0, "INITIALIZE"), -10);
  EXPECT_EQ(ScreenState.BgmNumber, -1);
  EXPECT_EQ(ScreenState.BgsNumber, -1);
  EXPECT_TRUE(Logged("deleteAll"));
  EXPECT_FALSE(SoundManager.ListsScanned);
  // The tables are empty now, not filled with zeros, so they must be sized again before anything
  // indexes them.
  EXPECT_TRUE(SoundManager.SlotHandles[0].empty());
  EXPECT_EQ(SoundManager.FirstReservedSlot[0], 10);
}

TEST_F(SoundManagerTest, AFreedFileSlotLoadsAgainAndAStartPositionAlwaysReloads) {
  WriteFile("BGM/x.ogg", "x");
  const int32_t slot = PlaySoundByFileName(0, 0, 0, 100, 100, 0, "BGM/x.ogg");
  const int first = SoundManager.SlotHandles[0][slot];
  EXPECT_TRUE(FreeLoadedSound(0, slot));
  // The path entry has to go together with the handle; left behind, it would lead the next request
  // to a deleted sound.
  EXPECT_TRUE(SoundManager.HandleByPath.empty());
  PlaySoundByFileName(0, 0, 0, 100, 100, 0, "BGM/x.ogg");
  // The key is the data folder plus the requested name, not the name alone.
  const int second = SoundManager.HandleByPath["Data/BGM/x.ogg"];
  EXPECT_NE(second, first);
  PlaySoundByFileName(0, 0, 0, 100, 100, 500, "BGM/x.ogg");
  EXPECT_TRUE(Logged(Call("delete", {second})));
  // A start position of 500 does not reuse the loaded sound: the old handle is deleted and the
  // path leads to a new one.
  EXPECT_NE(SoundManager.HandleByPath["Data/BGM/x.ogg"], second);
}

TEST_F(SoundManagerTest, ListScanRegistersMidiFilesByTheirLastCharacters) {
  // The first name has capitals and a trailing space and still counts as MIDI; the second contains
  // .mid but ends in .ogg and does not.
  SetList(0, {{"BGM/a.MID "}, {"BGM/b.mid.ogg"}, {"BGM/c.mid"}});
  std::filesystem::remove(dir_ / "Data" / "BGM" / "c.mid");
  ScanSoundLists();
  EXPECT_EQ(SoundManager.MidiTable[0], 1);
  EXPECT_EQ(SoundManager.MidiTable[1], 0);
  // The table keeps three states: 1 for a registered MIDI file, 0 for a wave file and -1 for a
  // MIDI file that could not be loaded.
  EXPECT_EQ(SoundManager.MidiTable[2], -1);
  EXPECT_EQ(g_Midi, std::vector<std::string>{Call("Add", {1, 1})});
  EXPECT_EQ(LastRuntimeError.Count, 1);
}

TEST(SoundLoopTags, ReadFromTheFirstThousandBytes) {
  // Puts the text at a given offset into filler bytes, so a case can place a tag exactly at the
  // edge of the searched range. The text should fit within size, since replace would otherwise
  // lengthen the image.
  const auto image = [](size_t at, const std::string& text, size_t size) {
    std::string bytes(size, 'x');
    bytes.replace(at, text.size(), text);
    return bytes;
  };
  // The loop end is start plus length: 4410 + 88200 = 92610. In the second case the tag name fills
  // bytes 990 to 999 and its digits begin at 1000, outside the range. Two values of 2000000000 add
  // up to more than a signed 32-bit number holds, so the start is kept and the end dropped.
  const struct {
    std::string bytes;
    int32_t point, end;  // 0: no entry
  } cases[] = {
      {image(40, "LOOPSTART=4410 LOOPLENGTH=88200;", 2000), 4410, 92610},
      {image(990, "LOOPSTART=12345", 2000), 0, 0},                                   // across byte 1000
      {image(986, "LOOPSTART=123", 2000), 123, 0},                                   // ends at byte 999
      {image(10, "LOOPSTART=5 LOOPSTART=7", 40), 7, 0},                              // the last wins, short image
      {image(10, "LOOPLENGTH=100", 30), 0, 100},                                     // loop from the start
      {image(10, "LOOPSTART=99999999999 LOOPLENGTH=5", 60), 0, 5},                   // out of range: ignored
      {image(10, "LOOPSTART=2000000000 LOOPLENGTH=2000000000", 80), 2000000000, 0},  // the sum does not fit
      {image(0, "LOOPSTART=", 10), 0, 0},
  };
  for (const auto& c : cases) {
    // Every case uses handle 7, so the entries of the case before must go first.
    SoundManager = SoundManagerRecord{};
    ReadLoopTagsFromImage(7, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    // The count check comes first because indexing a map would add the missing entry.
    EXPECT_EQ(SoundManager.LoopPoint.count(7) ? SoundManager.LoopPoint[7] : 0, c.point) << c.bytes.substr(0, 60);
    EXPECT_EQ(SoundManager.LoopEnd.count(7) ? SoundManager.LoopEnd[7] : 0, c.end) << c.bytes.substr(0, 60);
  }
  // The length claims 100 bytes, but there is no image; the call must return without reading.
  ReadLoopTagsFromImage(7, nullptr, 100);
}

TEST_F(SoundManagerTest, LoopTagsSetTheMusicLoop) {
  SetList(0, {{"BGM/a.ogg"}});
  // The byte 01 after each number ends its digits. The loop end becomes 1000 + 5000 = 6000 and,
  // unlike for background sound, is passed to the library.
  WriteFile("BGM/a.ogg", "OggS....LOOPSTART=1000\x01LOOPLENGTH=5000\x01");
  PlayGameSound(0, 0, 0, 0, -1);
  const int h = SoundManager.Music[0].Current;
  EXPECT_TRUE(Logged(Call("loopPoint", {h, 1000})));
  EXPECT_TRUE(Logged(Call("loopEnd", {h, 6000})));
}

// ---------------------------------------------------------------- command 140

TEST_F(SoundManagerTest, SoundCommandDecodesItsOperands) {
  SetList(0, {{"BGM/a.ogg"}, {"BGM/b.ogg"}});
  SetList(2, {{"SE/a.wav"}});
  WriteFile("BGM/x.ogg", "x");
  InstallSoundServices();
  EventInterpreter interp;
  EventCommand command;
  // The interpreter keeps a pointer to this one command, so run changes it in place and both must
  // live until the end of the test.
  interp.currentCommand = &command;
  const auto run = [&](std::vector<int32_t> args, std::string text = "") {
    command.Arguments = args;
    command.Texts = {text};
    EXPECT_EQ(CommandSound(interp), COMMAND_CONTINUE);
  };
  // The sound number sits above the lowest byte of the second operand: 0x000100 holds 1, and
  // 0xFFFF00 below holds 65535.
  run({140, 0x000100, 0, 0});  // play BGM 1, four arguments: from the top
  EXPECT_EQ(ScreenState.BgmNumber, 1);
  EXPECT_TRUE(Logged(Call("play", {SoundManager.Music[0].Current, 3, 1})));
  run({140, 0xFFFF00, 0, 0, 0});  // 65535 stops
  EXPECT_EQ(ScreenState.BgmNumber, -1);
  // The 01 in the top byte takes the number from an argument instead of the packed operand, and
  // the lowest digit 1 loads without playing. In the calls below a lowest digit of 2 frees the
  // sound.
  run({140, 0x01000001, 0, 0});  // preload BGM number v(3) = 0
  EXPECT_NE(SoundManager.SlotHandles[0][0], 0);
  const int loaded = SoundManager.SlotHandles[0][0];
  run({140, 0x01000002, 0, -1});  // free with a number of -1: nothing
  EXPECT_NE(SoundManager.SlotHandles[0][0], 0);
  run({140, 0x01000002, 0, 0});
  EXPECT_TRUE(Logged(Call("delete", {loaded})));
  run({140, 0x01000020, 3, -2});  // number -2 skips the play
  EXPECT_TRUE(SoundManager.QueueHandles.empty());
  // The digit 2 in 0x20 selects effects, as kind 2 does in PlayGameSound. The eighth argument is
  // the tag and the third the delay.
  run({140, 0x00000020, 3, 0, 0, 0, 0, 9});  // SE 0 with tag v(7) and delay 3
  EXPECT_EQ(SoundManager.QueueTags, std::vector<int32_t>{9});
  EXPECT_EQ(SoundManager.QueueDelays, std::vector<int32_t>{3});
  run({140, 0x02000000, 0, 0, 0, 0, 0, 0}, "BGM/x.ogg");  // volume and speed 0 reach the file play as 100
  EXPECT_EQ(ScreenState.BgmNumber, 10);
  EXPECT_EQ(GetDatabaseInt(SystemDatabase, 1, 10, 1), 100);
  EXPECT_EQ(GetDatabaseInt(SystemDatabase, 1, 10, 2), 100);
  run({140, 0x02000000, 0, 0, 0, 0, 0, 0}, "INITIALIZE");
  EXPECT_EQ(ScreenState.BgmNumber, -1);
  EXPECT_FALSE(SoundManager.ListsScanned);
  run({140, 0x00000003});
  // InstallSoundServices put this hook in place, and it runs the release that the next test calls
  // directly.
  EXPECT_EQ(GetSaveHooks().beforeApply, &ReleaseSoundsBeforeLoad);
  // The hooks are global and not part of SetUp, so the defaults are put back here for the tests
  // that follow.
  GetSaveHooks() = DefaultSaveHooks();
}

TEST_F(SoundManagerTest, LoadingASaveEmptiesTheEffectQueueAndKeepsTheSoundingMusic) {
  SetList(0, {{"BGM/a.ogg"}});
  SetList(1, {{"BGS/a.ogg"}, {"BGS/b.ogg"}});
  SetList(2, {{"SE/a.wav"}});
  PlayGameSound(0, 0, 0, 0, -1);
  LoadSoundFromSystemDb(1, 1);
  const int preloaded = SoundManager.SlotHandles[1][1];
  PlayGameSound(2, 0, 5, 0, -1);
  // The number alone must not protect a sound: slot 1 is loaded but not the current background
  // sound, so it has to be released.
  ScreenState.BgsNumber = 1;  // the number of a preloaded, not sounding sound
  ReleaseSoundsBeforeLoad();
  EXPECT_TRUE(SoundManager.QueueHandles.empty());
  // The music handle is still playing and stays loaded, so a save that names the same music can
  // carry on without a restart.
  EXPECT_NE(SoundManager.SlotHandles[0][0], 0);
  EXPECT_TRUE(Logged(Call("delete", {preloaded})));
}

}  // namespace

/*
 * Plays parsed MIDI songs through one FluidSynth synthesizer and mixes the result into the audio
 * output. The entries change a single shared Player under its lock, and the audio callback takes
 * the same lock in Midi_MixInto, so a control call falls between two mixed blocks. Each block is
 * cut into short steps: the sequencer sends the events that are due through SendToSynth, then the
 * synthesizer renders and the gain is applied. The device must be opened before a song can be
 * played, and a song must be in the list before it can be started.
 */
#include "platform/midi/Midi.h"

#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi/MidiSequencer.h"
#include "platform/module/Module.h"
#include "platform/sdlaudio/SdlAudio.h"

namespace {

constexpr std::uint32_t kStepFrames = 64;  // the sequencer's time step, about 1.3 ms
constexpr float kMinTempo = 0.01f;
constexpr float kMaxTempo = 100.0f;
constexpr double kSynthGain = 0.5;
constexpr int kPolyphony = 64;

// The sequencer works on a plain pointer to the song, so `current` must own that song for as long
// as `seq` may read it.
struct Player {
  std::mutex lock;
  std::string fontPath = MIDI_DEFAULT_SOUND_FONT;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  std::map<int, std::shared_ptr<const SmfSong>> list;
  std::shared_ptr<const SmfSong> current;  // kept while it plays, even when deleted from the list
  // Keeps its value after a stop; Midi_CurrentListId checks the state before reporting it.
  int currentId = 0;
  MidiSequencer seq;
  float gain = 1.0f;
  float outputGain = 1.0f;  // the DirectMusic performance's master volume
  float heardGain = 1.0f;  // the gain of the last frame mixed
  float tempo = 1.0f;
  std::vector<float> scratch;
};

Player& ThePlayer() {
  // Allocated once and never deleted, so the lock and the player stay valid for an audio callback
  // that still runs while static objects are destroyed at exit.
  static Player* player = new Player;
  return *player;
}

void SendToSynth(void* user, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
  auto* synth = static_cast<fluid_synth_t*>(user);
  const int ch = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth, ch, d1); return;
    case 0x90:
      // By the MIDI convention a note-on with velocity 0 is a note-off.
      if (d2 == 0)
        fluid_synth_noteoff(synth, ch, d1);
      else
        fluid_synth_noteon(synth, ch, d1, d2);
      return;
    case 0xA0: fluid_synth_key_pressure(synth, ch, d1, d2); return;
    case 0xB0: fluid_synth_cc(synth, ch, d1, d2); return;
    case 0xC0: fluid_synth_program_change(synth, ch, d1); return;
    case 0xD0: fluid_synth_channel_pressure(synth, ch, d1); return;
    // The bend is 14 bits, low seven first: data bytes 0 and 64 give 8192, the centre.
    case 0xE0: fluid_synth_pitch_bend(synth, ch, d1 | (d2 << 7)); return;
    default: return;
  }
}

// Built anew for each call, so a sink does not keep pointing at a synthesizer that has since been
// closed.
MidiSink SinkOf(Player& p) { return {p.synth, &SendToSynth}; }

bool FontReadable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

void CloseSynth(Player& p) {
  // The synthesizer goes first, because it uses the settings it was created with.
  if (p.synth) delete_fluid_synth(p.synth);
  if (p.settings) delete_fluid_settings(p.settings);
  p.synth = nullptr;
  p.settings = nullptr;
}

// Does nothing when a synthesizer exists, so a changed font path takes effect only after
// Midi_Close. On failure both pointers are null again and a later call can retry. The caller holds
// the player's lock.
bool OpenSynth(Player& p) {
  if (p.synth) return true;
  if (!FontReadable(p.fontPath)) return false;
  // Substituted instruments and the like are no one's concern at play time.
  for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
  p.settings = new_fluid_settings();
  if (!p.settings) return false;
  fluid_settings_setnum(p.settings, "synth.sample-rate", MIDI_STANDIN_RATE);
  fluid_settings_setnum(p.settings, "synth.gain", kSynthGain);
  fluid_settings_setint(p.settings, "synth.reverb.active", 0);
  fluid_settings_setint(p.settings, "synth.chorus.active", 0);
  // FluidSynth's own locking can be off because the player's lock is held around every use of the
  // synthesizer.
  fluid_settings_setint(p.settings, "synth.threadsafe-api", 0);
  // Only the instruments a song selects have their samples read (a General
  // MIDI font is mostly instruments a game never plays); a program change
  // reads its instrument's samples then.
  fluid_settings_setint(p.settings, "synth.dynamic-sample-loading", 1);
  // The voices of a General MIDI sound module: the oldest released notes
  // give way first.
  fluid_settings_setint(p.settings, "synth.polyphony", kPolyphony);
  p.synth = new_fluid_synth(p.settings);
  if (!p.synth || fluid_synth_sfload(p.synth, p.fontPath.c_str(), 1) == FLUID_FAILED) {
    CloseSynth(p);
    return false;
  }
  // Linear interpolation keeps a busy song well below real time.
  fluid_synth_set_interp_method(p.synth, -1, FLUID_INTERP_LINEAR);
  return true;
}

void MixSource(float* interleaved, std::uint32_t frames, int rate) {
  // There is no resampling: at another output rate this source adds nothing.
  if (rate == MIDI_STANDIN_RATE) Midi_MixInto(interleaved, frames);
}

std::int32_t ClampToInt32(double value) {
  // Written as a negated comparison so that NaN also gives 0, along with zero and negative values.
  // Large values stop at the int32 maximum, and fractions are cut off.
  if (!(value > 0)) return 0;
  return value >= std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                           : static_cast<std::int32_t>(value);
}

std::int32_t SamplesOfMs(double ms) { return ClampToInt32(ms * MIDI_STANDIN_RATE / 1000.0); }

// One step: the sequencer moved on, the synthesis added with the gain going
// from the last frame's to the set one.
void MixStep(Player& p, float* out, std::uint32_t frames) {
  // The sequencer moves to the end of the step before the step is rendered, so an event sounds
  // from the start of the step it falls in, less than 1.34 ms early for 64 frames.
  MidiSequencerAdvance(p.seq, frames * 1000.0 / MIDI_STANDIN_RATE, SinkOf(p));
  p.scratch.assign(std::size_t{frames} * 2, 0.0f);
  // Both channels go to the same buffer, left from index 0 and right from index 1 with a stride of
  // 2, which gives interleaved stereo.
  fluid_synth_write_float(p.synth, static_cast<int>(frames), p.scratch.data(), 0, 2, p.scratch.data(), 1, 2);
  const float from = p.heardGain, to = p.gain * p.outputGain;
  for (std::uint32_t i = 0; i < frames; ++i) {
    // Reaches the set gain exactly on the last frame, so that a volume change makes no click.
    // Going from 1 to 0.5 over 64 frames, the first frame gets about 0.992 and the last 0.5.
    const float g = from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(frames);
    out[2 * i] += p.scratch[2 * i] * g;
    out[2 * i + 1] += p.scratch[2 * i + 1] * g;
  }
  p.heardGain = to;
}

const PlatformModuleExport kExports[] = {
    {MIDI_STANDIN_MODULE, "GGS4OpenDevice", PlatformModule_Proc(&GGS4OpenDevice)},
    {MIDI_STANDIN_MODULE, "GGS4Play", PlatformModule_Proc(&GGS4Play)},
    {MIDI_STANDIN_MODULE, "GGS4Stop", PlatformModule_Proc(&GGS4Stop)},
    {MIDI_STANDIN_MODULE, "GGS4Pause", PlatformModule_Proc(&GGS4Pause)},
    {MIDI_STANDIN_MODULE, "GGS4Restart", PlatformModule_Proc(&GGS4Restart)},
    {MIDI_STANDIN_MODULE, "GGS4SetMasterTempo", PlatformModule_Proc(&GGS4SetMasterTempo)},
    {MIDI_STANDIN_MODULE, "GGS4SetMasterVolume", PlatformModule_Proc(&GGS4SetMasterVolume)},
    {MIDI_STANDIN_MODULE, "GGS4GetPlayerStatus", PlatformModule_Proc(&GGS4GetPlayerStatus)},
    {MIDI_STANDIN_MODULE, "GGS4AddListFromMemory", PlatformModule_Proc(&GGS4AddListFromMemory)},
    {MIDI_STANDIN_MODULE, "GGS4DeleteListItem", PlatformModule_Proc(&GGS4DeleteListItem)},
    {MIDI_STANDIN_MODULE, "GGS4ClearList", PlatformModule_Proc(&GGS4ClearList)},
    {MIDI_STANDIN_MODULE, "GGS4GetSmfInformation", PlatformModule_Proc(&GGS4GetSmfInformation)},
};

}  // namespace

const PlatformModuleExport* Midi_ModuleExports(std::size_t* count) {
  *count = FontReadable(ThePlayer().fontPath) ? std::size(kExports) : 0;
  // The table is returned even when the count is 0, so callers must go by the count.
  return kExports;
}

float Midi_MasterGain(int volume) {
  // The volume becomes a float before the addition, so extreme integers cannot overflow. For -58
  // this is 69 / 115 = 0.6, and the squared gain is 0.36.
  const float linear = std::clamp((static_cast<float>(volume) + 127.0f) / 115.0f, 0.0f, 1.0f);
  return linear * linear;
}

int WINAPI GGS4OpenDevice(int, HWND) {
  Player& p = ThePlayer();
  {
    std::lock_guard<std::mutex> guard(p.lock);
    if (!OpenSynth(p)) return GGS4_ERROR_NO_DEVICE;
  }
  // Called with the player's lock released, as MixSource takes that lock itself.
  SdlAudio_AddSource(&MixSource);
  return 0;
}

int WINAPI GGS4AddListFromMemory(const void* image, int size, int, int listId) {
  if (image == nullptr || size <= 0) return GGS4_ERROR_BAD_DATA;
  auto song = std::make_shared<SmfSong>();
  // Parsed before the lock is taken, so a large song does not hold up the audio callback.
  if (!ReadSmf(image, static_cast<std::size_t>(size), song.get())) return GGS4_ERROR_BAD_DATA;
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> guard(p.lock);
  // Replaces a song already stored under this id. If the old one is playing, `current` keeps it
  // alive and it plays on.
  p.list[listId] = std::move(song);
  return 0;
}

int WINAPI GGS4DeleteListItem(int listId) {
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> guard(p.lock);
  return p.list.erase(listId) ? 0 : GGS4_ERROR_NO_ITEM;
}

int WINAPI GGS4ClearList() {
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> guard(p.lock);
  p.list.clear();
  return 0;
}

int WINAPI GGS4Play(int option, int listId, int startMs, int, int keyShift) {
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> guard(p.lock);
  if (!p.synth) return GGS4_ERROR_NO_DEVICE;
  auto it = p.list.find(listId);
  if (it == p.list.end()) return GGS4_ERROR_NO_ITEM;
  // Silences the old song while the sequencer still points at it; the next line may free that
  // song.
  MidiSequencerStop(p.seq, SinkOf(p));
  p.current = it->second;
  p.currentId = listId;
  p.seq.speed = p.tempo;
  // The pointer comes from `current`, not from the list, so deleting or clearing list items cannot
  // free the song being played.
  MidiSequencerStart(p.seq, p.current.get(), std::max(startMs, 0), keyShift, (option & GGS4_PLAY_LOOP) != 0, SinkOf(p));
  return 0;
}

int WINAPI GGS4Stop(int) {
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> guard(p.lock);
  if (p.synth) MidiSequencerStop(p.seq, SinkOf(p));
  return 0;
}

int WINAPI GGS4Pause() {
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> guard(p.lock);
  if (p.synth) MidiSequencerPause(p.seq, SinkOf(p));
  return 0;
}

int WINAPI GGS4Restart() {
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> guard(p.lock);
  // Needs no synthesizer, since resuming sends no messages; it only changes the state.
  MidiSequencerResume(p.seq);
  return 0;
}

int WINAPI GGS4SetMasterTempo(float tempo) {
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> guard(p.lock);
  // Tested for finiteness first, because NaN would pass through std::clamp unchanged.
  p.tempo = std::isfinite(tempo) ? std::clamp(tempo, kMinTempo, kMaxTempo) : 1.0f;
  // Applies to the song now playing, while p.tempo is kept for those started later.
  p.seq.speed = p.tempo;
  return 0;
}

int WINAPI GGS4SetMasterVolume(int volume) {
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> guard(p.lock);
  // Heard from the next mixed step, which fades from the old gain to this one.
  p.gain = Midi_MasterGain(volume);
  return 0;
}

int WINAPI GGS4GetPlayerStatus(GGS4PLAYERSTATUS* status, int size) {
  if (status == nullptr || size < static_cast<int>(sizeof(GGS4PLAYERSTATUS))) return GGS4_ERROR_BAD_SIZE;
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> guard(p.lock);
  status->State = p.seq.state;
  // A tempo of 1.25 is reported as 1250.
  status->Tempo = ClampToInt32(p.tempo * 1000.0);
  // The sequencer keeps its last position after a stop, so 0 is reported explicitly. The position
  // is song time: at double tempo it advances two seconds per second heard.
  status->Samples = p.seq.state == MIDI_SEQ_STOPPED ? 0 : SamplesOfMs(p.seq.songMs);
  status->Time = p.seq.state == MIDI_SEQ_STOPPED ? 0 : ClampToInt32(p.seq.songMs);
  status->LoopCount = p.seq.loops;
  return 0;
}

int WINAPI GGS4GetSmfInformation(GGS4SMFINFORMATION* info, int size, int listId) {
  if (info == nullptr || size < static_cast<int>(sizeof(GGS4SMFINFORMATION))) return GGS4_ERROR_BAD_SIZE;
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> guard(p.lock);
  auto it = p.list.find(listId);
  if (it == p.list.end()) return GGS4_ERROR_NO_ITEM;
  const SmfSong& song = *it->second;
  // The length at the song's own tempo; the master tempo is not applied.
  const double length = SmfLengthMs(song);
  *info = {song.ticksPerQuarter,
           ClampToInt32(length),
           ClampToInt32(static_cast<double>(song.endTick)),
           SamplesOfMs(length),
           song.format,
           song.trackCount,
           ClampToInt32(static_cast<double>(song.loopTick)),
           ClampToInt32(SmfTickToMs(song, static_cast<double>(song.loopTick))),
           ClampToInt32(static_cast<double>(song.events.size()))};
  return 0;
}

void Midi_MixInto(float* interleaved, std::uint32_t frames) {
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> guard(p.lock);
  if (!p.synth || interleaved == nullptr) return;
  // After a stop or pause, rendering goes on until no voice is active. Returning early leaves
  // heardGain alone, so a volume set during silence is faded in by the next step mixed.
  if (p.seq.state != MIDI_SEQ_PLAYING && fluid_synth_get_active_voice_count(p.synth) == 0) return;
  for (std::uint32_t done = 0; done < frames;) {
    // The last step takes what is left: 1000 frames make 15 steps of 64 and one of 40.
    const std::uint32_t step = std::min(kStepFrames, frames - done);
    MixStep(p, interleaved + std::size_t{done} * 2, step);
    done += step;
  }
}

void Midi_Close() {
  SdlAudio_RemoveSource(&MixSource);
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> guard(p.lock);
  // Reset before `current` is released, so that the sequencer holds no pointer to a freed song.
  // The font path is kept for the next open.
  p.seq = MidiSequencer{};
  p.current.reset();
  p.list.clear();
  p.gain = p.heardGain = p.outputGain = 1.0f;
  p.tempo = 1.0f;
  CloseSynth(p);
}

int Midi_CurrentListId() {
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> guard(p.lock);
  return p.seq.state == MIDI_SEQ_STOPPED ? 0 : p.currentId;
}

void Midi_SetOutputGain(float gain) {
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> guard(p.lock);
  p.outputGain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f;
}

void Midi_SetSoundFontPath(const char* path) {
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> guard(p.lock);
  p.fontPath = path ? path : MIDI_DEFAULT_SOUND_FONT;
}

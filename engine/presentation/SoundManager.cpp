// The playing half of the sound manager: music and background sound with
// their cross-fades, MIDI music through the MIDI player, the sound-effect
// queue, the per-frame fades and the volume and speed changes of the
// system values.
#include "engine/presentation/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/data/GameSettings.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/base/LibraryCalls.h"
#include "engine/presentation/SoundManager_Internal.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"

using namespace sound_detail;

// The one record that loading and playing share. A handle can stand in a slot table, a name map,
// the effect queue and the fade state at once, so releasing one means updating each place that
// holds it.
SoundManagerRecord SoundManager;

namespace {

// PlayGameSound turns this into -1, the stop number used in the rest of the code.
constexpr int32_t kStopNumber = 65535;
constexpr int kOldVolumeVersion = 210;
constexpr int32_t kMidiSilent = -127;
// Fade length for a volume changed while no fade runs; see ChangeSoundVolume.
constexpr int32_t kSystemValueFade = 3;

bool OldVolumeScale() { return CurrentGameSettings.EditorVersion <= kOldVolumeVersion; }

// The extra 1 keeps the length above 0 for the divisions in the fades, so fade 0 gives a length of
// 1. It needs a fade below the largest int, which PlayGameSound ensures.
void StartFade(SoundMusicFade& m, int32_t fade) { m.FadeCounter = m.FadeLength = fade + 1; }

// Loop area of a music handle: field 3 in milliseconds, else the file's tags.
void ApplyLoop(int kind, int32_t handle, int32_t field3) {
  // A given field 3 wins over the tags in the file, which are then not looked at.
  if (field3 != 0) {
    LibraryCalls.SetSoundHandleLoopTime(field3, handle);
    return;
  }
  auto point = SoundManager.LoopPoint.find(handle);
  if (point != SoundManager.LoopPoint.end() && point->second != 0)
    LibraryCalls.SetSoundHandleLoopSample(point->second, handle);
  else
    LibraryCalls.SetSoundHandleLoopTime(0, handle);
  // Background sound takes only the loop point from its tags; the loop end applies to music.
  if (kind != KIND_MUSIC) return;
  auto end = SoundManager.LoopEnd.find(handle);
  if (end != SoundManager.LoopEnd.end() && end->second != 0)
    LibraryCalls.SetSoundHandleLoopStartSample(end->second, handle);
}

// The tempo of field 2 on a handle: music takes it above 0, background sound
// when not 0; otherwise the handle's own rate.
void ApplyTempo(int kind, int32_t handle, int32_t field2) {
  SoundMusicFade& m = SoundManager.Music[kind];
  const bool given = kind == KIND_MUSIC ? field2 > 0 : field2 != 0;
  m.Tempo = given ? field2 : 100;
  LibraryCalls.SetSoundHandleFrequency(given ? ScaledFrequency(handle, field2) : -1, handle);
}

// The stop of music or background sound: fading out from the target, or,
// with fade 0, the current sound released at once.
void StopMusic(int kind, int32_t fade) {
  // The caller has already copied Current to Previous, so clearing Current here leaves the old
  // sound to fade out as Previous.
  SoundMusicFade& m = SoundManager.Music[kind];
  // Read before ScreenNumber becomes -1 below, because the release needs the old number.
  const int32_t number = ScreenNumber(kind);
  m.FadeOutStart = m.Target;
  m.Target = 0;
  if (fade == 0) {
    // A file-slot sound stays loaded for its file-name map entry.
    if (number < SoundManager.FirstReservedSlot[kind]) DeleteSound(m.Current);
    // The handle is looked up through the slot table, so this has to come before the slot is
    // erased.
    if (kind == KIND_MUSIC) SoundManager.BaseFrequency.erase(HandleOf(kind, number));
    SoundManager.SlotHandles[kind].erase(number);
  }
  ScreenNumber(kind) = -1;
  m.Current = 0;
  StartFade(m, fade);
  m.FadeInStart = 0;
  ScreenFileName(kind).clear();
}

// A list file that could not be loaded: the sound that plays goes on and
// fades to the entry's raw volume.
void FadeToUnloaded(int kind, int32_t number, int32_t fade) {
  // Previous equals Current at this point, so UpdateMusicFade drops Previous and carries the one
  // sound to its new target instead of fading it against itself.
  SoundMusicFade& m = SoundManager.Music[kind];
  StartFade(m, fade);
  m.Target = ListInt(kind, number, 1);
  int32_t* values = ScreenValues(kind);
  values[0] = m.Target;
  values[1] = ListInt(kind, number, 2);
  values[2] = ListInt(kind, number, 3);
}

void RestartMusicAt(int32_t start) {
  const SoundMusicFade& m = SoundManager.Music[KIND_MUSIC];
  if (SoundManager.CurrentIsMidi) {
    MidiPlayerStop();
    MidiPlayerPlay(SoundManager.MidiListId, start, 0);
    return;
  }
  LibraryCalls.StopSoundHandle(m.Current);
  LibraryCalls.SetSoundHandlePlayTime(start, m.Current);
  // The last argument 0 starts from the position just set; with 1 the sound would begin at its
  // top.
  LibraryCalls.PlaySoundHandle(m.Current, SOUND_PLAY_LOOP, 0);
}

void PlayMidiMusic(int32_t number, int32_t fade, int32_t start) {
  SoundMusicFade& m = SoundManager.Music[KIND_MUSIC];
  if (MidiAvailable != 1) return;
  SoundManager.CurrentIsMidi = true;
  m.Current = 0;
  m.FadeOutStart = m.Target;
  // Muted before it starts, because the volume is only raised later, by FadeMidiMusic.
  MidiPlayerSetMasterVolume(kMidiSilent);
  m.Tempo = Percent(ListInt(KIND_MUSIC, number, 2));
  MidiPlayerSetMasterTempo(static_cast<float>(m.Tempo * 0.01));
  const int32_t entry = Percent(ListInt(KIND_MUSIC, number, 1));
  // The entry volume is kept without the master volume, so that ChangeSoundVolume can scale it
  // anew when the master changes.
  SystemRuntime.SoundEntryVolume[KIND_MUSIC] = entry;
  m.Target = ScalePercent(entry, MasterVolume(KIND_MUSIC));
  m.FadeInStart = 0;
  StartFade(m, fade);
  SoundManager.MidiListId = number + 1;
  MidiPlayerPlay(number + 1, start, std::clamp(ListInt(KIND_MUSIC, number, 3), -24, 24));
  // Music with a target of 0 is started and paused at once. The flag lets FadeMidiMusic resume it
  // when the target rises.
  SystemRuntime.MidiPaused = m.Target == 0;
  if (m.Target == 0) MidiPlayerPause();
  RecordScreenValues(KIND_MUSIC, ListName(KIND_MUSIC, number), entry, m.Tempo, 0);
  SystemRuntime.MidiListId = number + 1;
}

void PlayWaveMusic(int32_t number, int32_t fade, int32_t start) {
  SoundMusicFade& m = SoundManager.Music[KIND_MUSIC];
  SoundManager.CurrentIsMidi = false;
  // Only drops the file-name map entry of the fading sound; it keeps fading.
  if (m.Previous != 0) ReleaseSoundOfKind(KIND_BACKGROUND, m.Previous);
  if (!LoadSoundFromSystemDb(KIND_MUSIC, number)) {
    FadeToUnloaded(KIND_MUSIC, number, fade);
    return;
  }
  const int32_t handle = HandleOf(KIND_MUSIC, number);
  // A load can report true and still leave no handle, for example for a file slot whose file
  // failed to load.
  if (handle == 0) {
    ReportSoundError(u"サウンドデータを正常に読み込めませんでした", ListName(KIND_MUSIC, number), false);
    ScreenState.BgmNumber = -1;
    m.FadeOutStart = m.Target;
    m.Target = 0;
    m.Current = 0;
    m.FadeInStart = 0;
    SystemRuntime.SoundEntryVolume[KIND_MUSIC] = 0;
    ScreenState.BgmFileName.clear();
    return;
  }
  m.Current = handle;
  m.FadeOutStart = m.Target;
  const int32_t entry = Percent(ListInt(KIND_MUSIC, number, 1));
  SystemRuntime.SoundEntryVolume[KIND_MUSIC] = entry;
  m.Target = ScalePercent(entry, MasterVolume(KIND_MUSIC));
  m.FadeInStart = 0;
  StartFade(m, fade);
  const int32_t field3 = ListInt(KIND_MUSIC, number, 3);
  ApplyLoop(KIND_MUSIC, handle, field3);
  ApplyTempo(KIND_MUSIC, handle, ListInt(KIND_MUSIC, number, 2));
  // Two file slots with the same file share one handle, so the new sound can be the one already
  // playing. It then keeps its volume and is not started over, unless a start position is given.
  if (handle != m.Previous) LibraryCalls.SetSoundHandleVolume(0, handle);
  if (start >= 1) {
    LibraryCalls.SetSoundHandlePlayTime(start, handle);
    LibraryCalls.PlaySoundHandle(handle, SOUND_PLAY_LOOP, 0);
  } else if (handle != m.Previous) {
    LibraryCalls.PlaySoundHandle(handle, SOUND_PLAY_LOOP, 1);
  }
  RecordScreenValues(KIND_MUSIC, ListName(KIND_MUSIC, number), entry, m.Tempo, field3);
}

void PlayMusic(int32_t number, int32_t fade, int32_t start) {
  SoundMusicFade& m = SoundManager.Music[KIND_MUSIC];
  // Asking for the number that already plays does not restart it; only a start position other than
  // 0 does.
  if (number == ScreenState.BgmNumber) {
    if (number >= 0 && start != 0) RestartMusicAt(start);
    SystemRuntime.SoundEntryVolume[KIND_MUSIC] = Percent(ListInt(KIND_MUSIC, number, 1));
    return;
  }
  // Only two sounds can cross-fade, so one still fading out from an earlier change is silenced and
  // released now. It is spared if it is the very sound being asked for.
  if (m.Previous != 0 && m.Previous != HandleOf(KIND_MUSIC, number)) {
    LibraryCalls.SetSoundHandleVolume(0, m.Previous);
    ReleaseSoundOfKind(KIND_MUSIC, m.Previous);
  }
  if (SoundManager.PreviousIsMidi && !SoundManager.CurrentIsMidi) {
    MidiPlayerStop();
    LibraryCalls.WaitMilliSeconds(1);
  }
  // The current sound becomes the outgoing one. This has to happen before the calls below, which
  // overwrite Current and CurrentIsMidi.
  SoundManager.PreviousIsMidi = SoundManager.CurrentIsMidi;
  m.Previous = m.Current;
  if (number == -1) {
    SoundManager.CurrentIsMidi = false;
    StopMusic(KIND_MUSIC, fade);
    return;
  }
  // Recorded before the sound is loaded, so a repeat of a number that failed to load also ends at
  // the check at the top.
  ScreenState.BgmNumber = number;
  if (number < -1) return;
  switch (MidiEntry(number)) {
    case -1: return;  // recorded, plays nothing
    case 1: PlayMidiMusic(number, fade, start); return;
    default: PlayWaveMusic(number, fade, start); return;
  }
}

void PlayBackgroundSound(int32_t number, int32_t fade, int32_t start) {
  SoundMusicFade& m = SoundManager.Music[KIND_BACKGROUND];
  if (number == ScreenState.BgsNumber) return;
  const int32_t loaded = HandleOf(KIND_BACKGROUND, number);
  if (m.Previous != 0 && (number == -1 || (loaded != 0 && loaded != m.Previous))) {
    LibraryCalls.SetSoundHandleVolume(0, m.Previous);
    ReleaseSoundOfKind(KIND_BACKGROUND, m.Previous);
  }
  m.Previous = m.Current;
  if (number == -1) {
    StopMusic(KIND_BACKGROUND, fade);
    return;
  }
  // A failed load leaves BgsNumber as it was, so the next request for the same number tries the
  // file again.
  if (number >= 0 && !LoadSoundFromSystemDb(KIND_BACKGROUND, number)) {
    FadeToUnloaded(KIND_BACKGROUND, number, fade);
    return;
  }
  // Numbers below -1 have no sound and take the same path as a missing handle, which fades out
  // what was playing.
  const int32_t handle = number < -1 ? 0 : HandleOf(KIND_BACKGROUND, number);
  if (handle == 0) {
    ScreenState.BgsNumber = -1;
    m.FadeOutStart = m.Target;
    m.Target = 0;
    m.Current = 0;
    StartFade(m, fade);
    m.FadeInStart = 0;
    SystemRuntime.SoundEntryVolume[KIND_BACKGROUND] = ScreenState.BgsPlayValues[0];
    ScreenState.BgsFileName.clear();
    return;
  }
  ScreenState.BgsNumber = number;
  m.Current = handle;
  m.FadeOutStart = m.Target;
  const int32_t entry = Percent(ListInt(KIND_BACKGROUND, number, 1));
  SystemRuntime.SoundEntryVolume[KIND_BACKGROUND] = entry;
  // The target is at least 1, so a background sound that starts here never aims at full silence,
  // even with a master volume of 0.
  m.Target = std::max(1, ScalePercent(entry, MasterVolume(KIND_BACKGROUND)));
  m.FadeInStart = 0;
  StartFade(m, fade);
  const int32_t field3 = ListInt(KIND_BACKGROUND, number, 3);
  ApplyLoop(KIND_BACKGROUND, handle, field3);
  ApplyTempo(KIND_BACKGROUND, handle, ListInt(KIND_BACKGROUND, number, 2));
  if (start >= 1) {
    LibraryCalls.SetSoundHandlePlayTime(start, handle);
    LibraryCalls.PlaySoundHandle(handle, SOUND_PLAY_LOOP, 0);
  } else {
    LibraryCalls.PlaySoundHandle(handle, SOUND_PLAY_LOOP, 1);
  }
  // Starts silent; UpdateMusicFade raises the volume from here.
  LibraryCalls.SetSoundHandleVolume(0, handle);
  RecordScreenValues(KIND_BACKGROUND, ListName(KIND_BACKGROUND, number), ListInt(KIND_BACKGROUND, number, 1), m.Tempo,
                     field3);
}

// Nothing sounds yet: UpdateEffectQueue starts the entry when its delay reaches 0. One index links
// the three vectors, so they have to grow and shrink together. Handle -1 stands for a delayed
// stop.
void QueueEffect(int32_t handle, int32_t delay, int32_t tag) {
  SoundManager.QueueHandles.push_back(handle);
  SoundManager.QueueDelays.push_back(delay);
  SoundManager.QueueTags.push_back(tag);
}

void RemoveQueued(std::size_t i) {
  SoundManager.QueueHandles.erase(SoundManager.QueueHandles.begin() + static_cast<std::ptrdiff_t>(i));
  SoundManager.QueueDelays.erase(SoundManager.QueueDelays.begin() + static_cast<std::ptrdiff_t>(i));
  SoundManager.QueueTags.erase(SoundManager.QueueTags.begin() + static_cast<std::ptrdiff_t>(i));
}

void PlayEffect(int32_t number, int32_t delay, int32_t tag) {
  const int32_t master = MasterVolume(KIND_EFFECT);
  // A master volume of 0 or less ends the call here, for stop requests as well.
  if (master <= 0) return;
  if (number >= 0) LoadSoundFromSystemDb(KIND_EFFECT, number);
  if (number == -1) {
    if (delay == 0)
      StopSoundEffects(tag);
    else
      QueueEffect(-1, delay, tag);
    return;
  }
  const int32_t mapped = HandleOf(KIND_EFFECT, number);
  // A tag other than 0 gets a duplicate of its own, so it can be stopped and deleted without
  // touching the loaded sound. Tag 0 plays the loaded handle itself.
  const int32_t handle = tag != 0 ? LibraryCalls.DuplicateSoundHandle(mapped, 1) : mapped;
  if (handle < 0) return;  // a failed duplicate queues nothing, not a stop
  QueueEffect(handle, delay, tag);
  const int32_t field1 = ListInt(KIND_EFFECT, number, 1);
  // Field 1 at 0 counts as not set and gives the full master volume. A set volume never drops
  // below 1 by scaling.
  const int32_t volume = field1 != 0 ? std::max(1, ScalePercent(field1, master)) : master;
  LibraryCalls.SetSoundHandleVolume(LibraryVolume(volume * SoundManager.VolumeFactor), handle);
  const int32_t field2 = ListInt(KIND_EFFECT, number, 2);
  // The frequency is worked out from the loaded handle, since LoadImage records a base frequency
  // for loaded handles and not for duplicates.
  LibraryCalls.SetSoundHandleFrequency(field2 != 0 ? ScaledFrequency(mapped, field2) : -1, handle);
}

// The MIDI player's volume value of a fade level: the curve of old games
// halves the quiet end, newer games flatten the part below -110.
int32_t MidiVolume(double level) {
  // The first clamp keeps the cast to int in range. In old games -100 becomes -50; in newer ones
  // -120 becomes -120 + 5 = -115, and -200 becomes -155, which the last clamp raises to -127.
  const double clamped = std::clamp(level, -1000.0, 1000.0);
  int32_t v = static_cast<int32_t>(clamped);
  if (OldVolumeScale()) {
    if (v <= 0) v /= 2;
  } else if (v < -110) {
    v -= (v + 110) / 2;
  }
  return std::clamp(v, kMidiSilent, 127);
}

void FadeWaveSounds(SoundMusicFade& m, int32_t c, int32_t t, double factor, bool stopAtEnd) {
  if (m.Previous != 0) {
    // The counter c falls from t to 0, so the outgoing share shrinks as the incoming one grows.
    // With t 8, c 2, FadeOutStart 80, Target 40 and FadeInStart 0, the old sound is at 20 and the
    // new one at 30, before the factor.
    const double out = std::trunc(static_cast<double>(c) / t * m.FadeOutStart);
    LibraryCalls.SetSoundHandleVolume(LibraryVolume(std::trunc(out * factor)), m.Previous);
    if (c == 0 && stopAtEnd) LibraryCalls.StopSoundHandle(m.Previous);
  }
  if (m.Current != 0) {
    // FadeInStart is the level at the beginning of the fade: at c = t the sum is FadeInStart, at c
    // = 0 it is Target. The product is made in 64 bits so that it cannot overflow.
    const double in =
        std::trunc(static_cast<double>(t - c) / t * m.Target) + static_cast<double>(int64_t{m.FadeInStart} * c / t);
    LibraryCalls.SetSoundHandleVolume(LibraryVolume(std::trunc(in * factor)), m.Current);
  }
}

void FadeMidiMusic(SoundMusicFade& m, int32_t c, int32_t t) {
  if (SoundManager.PreviousIsMidi && !SoundManager.CurrentIsMidi) {
    // Level 110 maps to 0 and level 100 to -12.7. The second term then takes off up to 127 as c
    // falls to 0, where the player is stopped.
    const double level = (m.FadeOutStart - 110) * 1.27 - (t - c) * 127.0 / t;
    MidiPlayerSetMasterVolume(MidiVolume(std::trunc(level)));
    if (c == 0) MidiPlayerStop();
  }
  if (!SoundManager.CurrentIsMidi) return;
  // Silent MIDI music is paused once its fade has ended. The flag keeps a later pass from pausing
  // it again.
  if ((m.Target == 0 || MasterVolume(KIND_MUSIC) == 0) && c == 0) {
    if (!SystemRuntime.MidiPaused) MidiPlayerPause();
    SystemRuntime.MidiPaused = 1;
    return;
  }
  // A target above silence resumes the paused music before its volume is set.
  if (SystemRuntime.MidiPaused && m.Target != 0) {
    SystemRuntime.MidiPaused = 0;
    MidiPlayerRestart();
  }
  const double level =
      (static_cast<double>(t - c) / t * m.Target + static_cast<double>(int64_t{m.FadeInStart} * c / t) - 110.0) * 1.27;
  MidiPlayerSetMasterVolume(MidiVolume(std::trunc(level)));
}

void AdvanceFadeCounter(SoundMusicFade& m) {
  // The counter halts at 0 for one update, even when FrameDivisor would step past it, so the final
  // volume and the release at 0 always happen. With a divisor of 2, 3 goes to 1, 0 and then -1,
  // which means idle.
  m.FadeCounter = m.FadeCounter <= 0 ? -1 : std::max(0, m.FadeCounter - FrameDivisor);
}

void UpdateMusicFade(int kind) {
  SoundMusicFade& m = SoundManager.Music[kind];
  if (m.FadeCounter == -1) return;
  const int32_t c = m.FadeCounter, t = std::max(1, m.FadeLength);
  // The same sound in both places must not be faded out and released as the old one.
  if (m.Previous == m.Current && (kind == KIND_BACKGROUND || ScreenState.BgmNumber != -1)) m.Previous = 0;
  FadeWaveSounds(m, c, t, SoundManager.VolumeFactor, kind == KIND_MUSIC && ScreenState.BgmNumber == -1);
  if (kind == KIND_MUSIC) FadeMidiMusic(m, c, t);
  // The fade is over, so the outgoing sound is released; ReleaseSoundOfKind leaves it alone if it
  // is also the current one.
  if (c == 0 && m.Previous != 0) {
    ReleaseSoundOfKind(kind, m.Previous);
    m.Previous = 0;
  }
  AdvanceFadeCounter(m);
}

void UpdateEffectQueue() {
  SoundManagerRecord& s = SoundManager;
  // A delay above 0 is still counting down, 0 starts the entry in this update, and -1 means that
  // it has started. A started entry that no longer plays is finished and removed.
  for (std::size_t i = 0; i < s.QueueHandles.size();) {
    const int32_t handle = s.QueueHandles[i];
    const bool playing = handle > 0 && LibraryCalls.IsSoundHandlePlaying(handle) == 1;
    if (!playing && handle > 0) LibraryCalls.StopSoundHandle(handle);
    if (s.QueueDelays[i] == 0) {
      if (handle == -1) {
        StopSoundEffects(s.QueueTags[i]);
        // StopSoundEffects has removed entries from the queue, this one included, so the index no
        // longer fits. The remaining entries wait for the next update.
        return;
      }
      LibraryCalls.PlaySoundHandle(handle, SOUND_PLAY_BACK, 1);
    } else if (s.QueueDelays[i] < 0 && !playing) {
      // The tag is read before the entry goes. A tagged effect deletes its own duplicate; an
      // untagged one unloads the list sound, which the next request loads again.
      const int32_t tag = s.QueueTags[i];
      RemoveQueued(i);
      if (tag != 0)
        DeleteSound(handle);
      else
        ReleaseSoundOfKind(KIND_EFFECT, handle);
      // The next entry has moved into this index, so i stays.
      continue;
    }
    s.QueueDelays[i] = s.QueueDelays[i] <= 0 ? -1 : std::max(0, s.QueueDelays[i] - FrameDivisor);
    ++i;
  }
}

}  // namespace

void SoundManagerConstruct() { SoundManager = SoundManagerRecord{}; }

void SoundManagerDestroy() {
  LibraryCalls.DeleteAllSoundHandles();
  SoundManager = SoundManagerRecord{};
}

void SoundManagerResizeTables() {
  const int32_t entries = ListEntryCount(KIND_MUSIC);
  // Room for 20 entries more than the list has, and 19 for an empty list: 30 entries give 50.
  // Everything is set to 0, so earlier scan results are lost.
  SoundManager.MidiTable.assign(static_cast<std::size_t>((entries > 0 ? entries : -1) + 20), 0);
  SoundManager.VolumeFactor = 2.5;
}

// For effects the fade argument is the delay in the queue, and only effects use the tag.
void PlayGameSound(int kind, int number, int fade, int start, int tag) {
  if (number == kStopNumber) number = -1;
  // A negative fade would give a fade length of 0 or less.
  fade = std::clamp(fade, 0, std::numeric_limits<int>::max() - 1);
  if ((kind == KIND_MUSIC || kind == KIND_BACKGROUND) && !KindEnabled(kind)) {
    // With the kind switched off only the number is recorded, and nothing is loaded or stopped.
    if (number >= -1) ScreenNumber(kind) = number;
    return;
  }
  if (kind == KIND_EFFECT && !KindEnabled(kind)) return;
  // The scan has to come first, because PlayMusic reads from its table whether an entry is MIDI.
  if (!SoundManager.ListsScanned) ScanSoundLists();
  switch (kind) {
    case KIND_MUSIC: PlayMusic(number, fade, start); return;
    case KIND_BACKGROUND: PlayBackgroundSound(number, fade, start); return;
    case KIND_EFFECT: PlayEffect(number, fade, tag); return;
    default: return;
  }
}

void PlaySystemSoundEffect(int32_t number) {
  // An entry without a name is skipped, as loading it would report an error. The tag -1 makes the
  // effect play on a duplicate.
  if (!ListName(KIND_EFFECT, number).empty()) PlayGameSound(KIND_EFFECT, number, 0, 0, -1);
}

void ReleaseSoundOfKind(int kind, int32_t handle) {
  if (handle == 0 || kind < 0 || kind > 2) return;
  // The sound that plays now is never released through this call.
  if (kind != KIND_EFFECT && handle == SoundManager.Music[kind].Current) return;
  auto& handles = SoundManager.SlotHandles[kind];
  // The handle is deleted only if a slot of this kind holds it; otherwise just its name entry
  // goes, which is what PlayWaveMusic relies on. The loop ends right after the erase because the
  // iterator is no longer valid.
  for (auto it = handles.begin(); it != handles.end(); ++it) {
    if (it->second != handle) continue;
    SoundManager.BaseFrequency.erase(handle);
    handles.erase(it);
    DeleteSound(handle);
    break;
  }
  auto& names = FileNameMap(kind);
  for (auto it = names.begin(); it != names.end(); ++it) {
    if (it->second != handle) continue;
    names.erase(it);
    break;
  }
}

void StopSoundEffects(int32_t tag) {
  SoundManagerRecord& s = SoundManager;
  for (std::size_t i = 0; i < s.QueueHandles.size();) {
    // Tag -1 selects every entry; another tag selects just its own.
    if (tag != -1 && s.QueueTags[i] != tag) {
      ++i;
      continue;
    }
    const int32_t handle = s.QueueHandles[i], owner = s.QueueTags[i];
    if (handle > 0) LibraryCalls.StopSoundHandle(handle);
    if (owner != 0) DeleteSound(handle);
    RemoveQueued(i);
  }
  // Only tags 0 and -1 go on to the loaded handles and the held ones. The loaded sounds are
  // stopped but stay loaded.
  if (tag != 0 && tag != -1) return;
  for (const auto& [number, handle] : s.SlotHandles[KIND_EFFECT])
    if (handle > 0) LibraryCalls.StopSoundHandle(handle);
  for (int32_t held : s.HeldEffects)
    if (LibraryCalls.IsSoundHandlePlaying(held) == 1) LibraryCalls.StopSoundHandle(held);
  s.HeldEffects.clear();
}

void UpdateSoundFades() {
  // Set before the updates below, which multiply by it.
  SoundManager.VolumeFactor = OldVolumeScale() ? 1.0 : 2.5;
  UpdateMusicFade(KIND_MUSIC);
  UpdateMusicFade(KIND_BACKGROUND);
  UpdateEffectQueue();
}

void ChangeSoundVolume(int kind, int32_t value, bool master) {
  if (kind != KIND_MUSIC && kind != KIND_BACKGROUND) return;
  SoundMusicFade& m = SoundManager.Music[kind];
  if (master) {
    // Here the value is the new master volume, applied to the entry volume stored when the sound
    // started.
    m.Target = ScalePercent(value, SystemRuntime.SoundEntryVolume[kind]);
    if (m.FadeCounter == -1) {
      // With no fade running, counter 0 and length 1 make the next update set the new target in
      // one step. A running fade keeps its counter and heads for the new target.
      m.FadeLength = 1;
      m.FadeCounter = 0;
    }
    ScreenState.SystemValues.Values[100 + kind] = std::max(0, value);
    return;
  }
  SystemRuntime.SoundEntryVolume[kind] = value;
  ScreenValues(kind)[0] = value;
  // The old target becomes the start of the glide, so it has to be saved before the next line
  // replaces it.
  m.FadeInStart = m.Target;
  m.Target = ScalePercent(value, MasterVolume(kind));
  if (m.FadeCounter == -1) m.FadeCounter = m.FadeLength = kSystemValueFade;
}

void SetSoundSpeed(int kind, int32_t percent) {
  if (kind != KIND_MUSIC && kind != KIND_BACKGROUND) return;
  SoundMusicFade& m = SoundManager.Music[kind];
  // The tempo is stored even when no sound plays.
  m.Tempo = percent;
  if (kind == KIND_MUSIC && SoundManager.CurrentIsMidi) {
    MidiPlayerSetMasterTempo(static_cast<float>(percent * 0.01));
    return;
  }
  if (m.Current != 0) LibraryCalls.SetSoundHandleFrequency(ScaledFrequency(m.Current, percent), m.Current);
}

void ReleaseSoundsBeforeLoad() {
  FreeLoadedSound(KIND_MUSIC, ScreenState.BgmNumber);
  FreeLoadedSound(KIND_BACKGROUND, ScreenState.BgsNumber);
  // The three vectors are emptied together, since their indexes have to match.
  SoundManager.QueueHandles.clear();
  SoundManager.QueueDelays.clear();
  SoundManager.QueueTags.clear();
}

// Both MIDI queries give 0 while the current music is a wave sound or there is none.
int32_t MidiBgmPlaySample() { return SoundManager.CurrentIsMidi ? MidiPlayerPositionSamples() : 0; }

int32_t MidiBgmTotalTime() { return SoundManager.CurrentIsMidi ? MidiPlayerLengthMs(SoundManager.MidiListId) : 0; }

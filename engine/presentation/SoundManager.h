// The sound manager: background music (kind 0), background sound (kind 1)
// and sound effects (kind 2) by their number in the system database's sound
// lists (types 1, 2 and 3) or by file name, through ten file slots at the
// end of each list.  Music plays looping with cross-fades and tempo, MIDI
// music through the MIDI player, sound effects through a queue with delays.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/presentation/MidiPlayer.h"

// The fade of one music kind (0 background music, 1 background sound).
struct SoundMusicFade {
  int32_t Previous = 0;      // the handle fading out, 0 none
  int32_t Current = 0;       // the handle fading in or playing, 0 none
  int32_t FadeCounter = -1;  // steps left, -1 no fade
  int32_t FadeLength = 1;    // at least 1
  int32_t Target = 100;      // entry volume x master volume / 100
  int32_t Tempo = 100;
  int32_t FadeOutStart = 0;
  int32_t FadeInStart = 0;
};

struct SoundManagerRecord {
  // Per kind: list number -> sound handle (0 not loaded).
  std::map<int32_t, int32_t> SlotHandles[3];
  std::map<int32_t, int32_t> BaseFrequency;  // handle -> Hz read after loading
  std::map<int32_t, int32_t> LoopPoint;      // handle -> the file's loop start sample
  std::map<int32_t, int32_t> LoopEnd;        // handle -> loop start + loop length
  SoundMusicFade Music[2];
  // The sound-effect queue: handle (-1 a queued stop), delay in frames (-1
  // started), tag.
  std::vector<int32_t> QueueHandles, QueueDelays, QueueTags;
  // Per music number: 1 a registered MIDI file, -1 a MIDI file not found, 0
  // other.
  std::vector<int32_t> MidiTable;
  bool CurrentIsMidi = false;
  bool PreviousIsMidi = false;
  bool ListsScanned = false;
  int32_t MidiListId = 0;
  std::vector<int32_t> HeldEffects;  // file-slot effects still playing when their slot was reused
  double VolumeFactor = 2.5;         // volume -> the library's 0..255
  // The file-name maps, data folder + file name -> handle: music and
  // background sound, and sound effects.
  std::map<std::string, int32_t> HandleByPath;
  std::map<std::string, int32_t> EffectHandleByPath;
  // Per kind: the fixed count (list entries - 10; the file slots follow it)
  // and the slot counter 0..9 of the next file slot.
  int32_t FirstReservedSlot[3] = {-11, -11, -11};
  int32_t UsedReservedSlots[3] = {0, 0, 0};
  bool ShortListReported[3] = {false, false, false};
};

extern SoundManagerRecord SoundManager;

void SoundManagerConstruct();
// Deletes every sound handle of the library and empties the record.
void SoundManagerDestroy();
// The MIDI table emptied and sized to the music entries (or -1) + 20.
void SoundManagerResizeTables();
// Every sound released and the start values back; the next play scans the
// lists again.  The fixed counts and slot counters stay.
void SoundManagerReset();

// Plays or stops (number -1 or 65535) a sound of a kind by its number; fade
// (or, for sound effects, the delay) in frames; start position in
// milliseconds when 1 or more; tag: the sound effect's group, -1 none.
void PlayGameSound(int kind, int number, int fade, int start, int tag);
// A request by file name ("INITIALIZE", or lines of file name, volume,
// tempo and the further value): the slot number to play, -1 (plays as a
// stop) or -10 (done, nothing more to do).
int32_t PlaySoundByFileName(int kind, int32_t fade, int32_t extra, int32_t volume, int32_t tempo, int32_t start,
                            const std::string& text);
// Plays the sound effect when its entry names a file.
void PlaySystemSoundEffect(int32_t number);
bool LoadSoundFromSystemDb(int kind, int32_t number);
// Loads a file into a file slot: the handle (0 when nothing was loaded, and
// for MIDI music, which the MIDI player keeps).
int32_t LoadSoundFile(int kind, int32_t slot, const std::string& fileName);
void ReadLoopTagsFromImage(int32_t handle, const uint8_t* image, std::size_t size);
bool FreeLoadedSound(int kind, int32_t number);
void ReleaseSoundOfKind(int kind, int32_t handle);
void StopSoundEffects(int32_t tag);
bool ReleaseIdleSounds(bool all);
// Once per frame: the fades and the sound-effect queue.
void UpdateSoundFades();
void ScanSoundLists();

// The event interpreter's system values: a new volume of the playing music
// (kind 0) or background sound (1), or, with `master`, a new master volume;
// a new speed in per cent.
void ChangeSoundVolume(int kind, int32_t value, bool master = false);
void SetSoundSpeed(int kind, int32_t percent);

// Writes a file slot's entry: the name, and the three play values into the
// number fields 1, 2 and (with field3) 3.
void WriteFileSlotEntry(int kind, int32_t slot, const std::string& name, const int32_t values[3], bool field3);
// The sound restored into a file slot after a reset: the handle mapped to
// the slot and the file name, the slot counter moved on.
void RecordRestoredFileSound(int kind, int32_t slot, const std::string& name, int32_t handle);
// Before a save is loaded: the current music and background sound freed,
// the sound-effect queue emptied.
void ReleaseSoundsBeforeLoad();
// The MIDI music's position in samples and its length in milliseconds (0
// when the music is not MIDI).
int32_t MidiBgmPlaySample();
int32_t MidiBgmTotalTime();

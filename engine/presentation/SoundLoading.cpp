// The loading half of the sound manager: the list scan for MIDI music, the
// list files, the file slots of requests by file name, loop tags, and the
// releases.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/data/Database.h"
#include "engine/base/FileUtil.h"
#include "engine/base/LibraryCalls.h"
#include "engine/presentation/SoundManager.h"
#include "engine/presentation/SoundManager_Internal.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"

using namespace sound_detail;

namespace {

// LastTagValue looks no further than this many bytes into the file image, so a loop tag that
// begins later has no effect.
constexpr std::size_t kLoopTagScanBytes = 1000;
constexpr const char* kInitialize = "INITIALIZE";
// PlaySoundByFileName returns this when there is no slot to play: the request was carried out
// here, or it was refused. It differs from -1, which PlayGameSound takes as a stop, and from slot
// numbers.
constexpr int32_t kDone = -10;
constexpr int kBufferCount = 3;

// Music and background sound stay compressed and decode while they play;
// sound effects are decoded when they load.
void SetLoadSettings(int kind) {
  // LoadImage passes neither setting itself, so both loaders call this just before it. Without the
  // call a sound would load with whatever the previous load had set.
  const bool effect = kind == KIND_EFFECT;
  LibraryCalls.SetSoundLoadFormatFlag(effect ? 1 : 0);
  LibraryCalls.SetSoundLoadDataType(effect ? 0 : 2);
}

// A part matches anywhere in the text, not just at its end, and case counts: "a.mid.ogg" contains
// ".mid", while "a.Mid" matches neither ".mid" nor ".MID".
bool ContainsAny(const std::string& text, std::initializer_list<const char*> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](const char* p) { return text.find(p) != std::string::npos; });
}

// The whole file under the game data folder; false when it cannot be read
// or its name would leave the game folder.
bool ReadGameFile(const std::string& name, std::vector<uint8_t>& bytes) {
  // The name is tested as given and the joined path is tested again, both before the disk is
  // touched. A result other than 1 from the read counts as a failure.
  const std::string path = AbsoluteDataFolder + name;
  if (!IsSoundPathInsideGame(name) || !IsGameFileReadAllowed(path)) return false;
  return ReadWholeDataFile(path, bytes) == 1;
}

// The image loaded into a handle with its base frequency: the handle, or 0.
int32_t LoadImage(const std::vector<uint8_t>& bytes) {
  const int32_t handle =
      LibraryCalls.LoadSoundHandleFromMemImage(bytes.data(), static_cast<int>(bytes.size()), kBufferCount, -1);
  // Both failure values become 0, the value that the tables and the Current and Previous fields
  // use for no sound.
  if (handle == -1 || handle == 0) return 0;
  SoundManager.BaseFrequency[handle] = LibraryCalls.GetSoundHandleFrequency(handle);
  return handle;
}

// The digits after a tag, up to the first non-digit or the scan's end; false
// when they do not fit 32 bits.
bool ReadTagValue(const uint8_t* p, std::size_t n, int64_t* value) {
  // Without a digit the result is true with value 0, so "LOOPSTART=x" counts as a tag of 0. The
  // limit is checked after each digit, which keeps the 64-bit sum far from overflow however many
  // digits follow.
  int64_t v = 0;
  for (std::size_t i = 0; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
    v = v * 10 + (p[i] - '0');
    if (v > std::numeric_limits<int32_t>::max()) return false;
  }
  *value = v;
  return true;
}

// The last value of a tag within the scanned bytes; -1 when none.
int64_t LastTagValue(const uint8_t* image, std::size_t n, const char* tag) {
  const std::size_t length = std::strlen(tag);
  int64_t found = -1;
  // The loop condition leaves room for the whole tag, so the remaining length passed to
  // ReadTagValue cannot wrap below zero. A later tag replaces an earlier one, but one whose number
  // does not fit is skipped and the earlier value stands.
  for (std::size_t i = 0; i + length <= n; ++i) {
    if (std::memcmp(image + i, tag, length) != 0) continue;
    int64_t v;
    if (ReadTagValue(image + i + length, n - i - length, &v)) found = v;
  }
  return found;
}

// Empties the name in field 0 only; the number fields and the handle of the slot stay as they are.
void ClearFileSlot(int kind, int32_t slot) { SetDatabaseString(SystemDatabase, ListType(kind), slot, 0, ""); }

// Takes an optional sign and the digits that follow, and ignores the rest of the line: "80abc"
// gives 80, while an empty line or "abc" gives 0.
int32_t ParseNumberLine(const std::string& line) {
  std::size_t i = 0;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  int64_t v = 0;
  // Capping at 2 to the power of 32 keeps the sum from overflowing on long input and still lies
  // outside the 32-bit range, so the clamp below settles it: "99999999999" gives 2147483647.
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
    v = std::min<int64_t>(v * 10 + (line[i] - '0'), int64_t{1} << 32);
  v = negative ? -v : v;
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The result holds at least one line, even for empty text, so lines[0] may be read without a
// check. A break at the end adds an empty last line: "a\n" gives "a" and "".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// The file request of a sound that already sounds: its volume and tempo
// follow the request, from a start position when one is given.
void AdjustSoundingFile(int kind, int32_t handle, int32_t fade, int32_t volume, int32_t tempo, int32_t start) {
  SoundMusicFade& m = SoundManager.Music[kind];
  // The length is fade + 1 and at least 1, because the fades divide by it. The inner minimum keeps
  // the addition from overflowing at the largest fade.
  m.FadeCounter = m.FadeLength = std::max(1, std::min(fade, std::numeric_limits<int32_t>::max() - 1) + 1);
  // The old target has to be copied before the next line replaces it; the volume then glides from
  // there to the new one instead of starting at silence.
  m.FadeInStart = m.FadeOutStart = m.Target;
  m.Target = ScalePercent(volume, MasterVolume(kind));
  m.Tempo = tempo;
  if (kind == KIND_MUSIC && SoundManager.CurrentIsMidi) {
    MidiPlayerSetMasterTempo(static_cast<float>(tempo * 0.01));
    if (start != 0) {
      MidiPlayerStop();
      MidiPlayerPlay(SoundManager.MidiListId, start, 0);
    }
  } else {
    // Only music is moved to a start position; background sound plays on and takes just the new
    // volume and frequency.
    if (kind == KIND_MUSIC && start != 0) {
      LibraryCalls.StopSoundHandle(handle);
      LibraryCalls.SetSoundHandlePlayTime(start, handle);
      LibraryCalls.PlaySoundHandle(handle, SOUND_PLAY_LOOP, 0);
    }
    LibraryCalls.SetSoundHandleFrequency(ScaledFrequency(handle, tempo), handle);
  }
  ScreenValues(kind)[0] = m.Target;
  ScreenValues(kind)[1] = tempo;
}

// The same sound already sounding: MIDI music by its file name, other music
// and background sound by their handle (a handle of 0 is nothing sounding).
bool SoundsAlready(int kind, const std::string& name, int32_t handle) {
  if (kind == KIND_MUSIC && SoundManager.CurrentIsMidi) return ScreenState.BgmFileName == name;
  // An effect never counts as already sounding, so a repeated request gets a slot of its own and
  // sounds again.
  if (kind == KIND_EFFECT) return false;
  return handle != 0 && SoundManager.Music[kind].Current == handle;
}

// A list too short for its ten file slots takes no requests by file name.
bool HasFileSlots(int kind) {
  // A negative first slot marks the short list. The error is shown once per kind, and
  // SoundManagerReset does not clear that mark, so it is not repeated after an "INITIALIZE"
  // request.
  if (SoundManager.FirstReservedSlot[kind] >= 0) return true;
  if (!SoundManager.ShortListReported[kind]) {
    SoundManager.ShortListReported[kind] = true;
    ReportSoundError(
        u"音声ファイル読み込みエラー",
        FormatSoundText(u"ｼｽﾃﾑDBﾀｲﾌﾟ%d の項目数が10未満のため、ファイル名でサウンドを指定できません", ListType(kind)),
        true);
  }
  return false;
}

void ForgetFileKey(const std::string& key) {
  // The kind is not known here, so the key is looked up in both maps.
  for (auto* names : {&SoundManager.HandleByPath, &SoundManager.EffectHandleByPath}) {
    auto it = names->find(key);
    if (it == names->end()) continue;
    DeleteSound(it->second);
    names->erase(it);
  }
}

}  // namespace

void ScanSoundLists() {
  if (SoundManager.MidiTable.empty()) SoundManagerResizeTables();
  // File slots are left out, since LoadSoundFile sets their table entries when a request fills
  // them. The table size is a second bound for the writes below.
  const int32_t fixed = std::min<int32_t>(SoundManager.FirstReservedSlot[KIND_MUSIC],
                                          static_cast<int32_t>(SoundManager.MidiTable.size()));
  for (int32_t number = 0; number < fixed; ++number) {
    const std::string name = ListName(KIND_MUSIC, number);
    if (!EndsWithMidiExtension(name)) continue;
    std::vector<uint8_t> bytes;
    if (ReadGameFile(name, bytes)) {
      // The MIDI player's list counts from 1, so entry 0 becomes list item 1; PlayMidiMusic and
      // LoadSoundFile use the same shift. The entry is marked as MIDI even without the player, so
      // PlayMusic does not try it as a wave file.
      if (MidiAvailable == 1) MidiPlayerAddList(bytes.data(), bytes.size(), number + 1);
      SoundManager.MidiTable[number] = 1;
      continue;
    }
    ReportSoundError(u"MIDI読み込みエラー",
                     FormatSoundText(u"[初期化]MIDIファイル Type%d-%d:%s が見つかりません\n", 1, number, name.c_str()),
                     false);
    // With -1 in the table PlayMusic records the number but plays nothing.
    SoundManager.MidiTable[number] = -1;
  }
  SoundManager.ListsScanned = true;
}

bool LoadSoundFromSystemDb(int kind, int32_t number) {
  if (kind < 0 || kind > 2) return false;
  // True means that there is nothing left to load, not that a handle exists. Stop numbers,
  // disabled kinds and file slots all end here, so callers still have to test HandleOf for 0.
  if (number == -1 || !KindEnabled(kind) || number >= SoundManager.FirstReservedSlot[kind] ||
      HandleOf(kind, number) != 0)
    return true;
  // MIDI music has no sound handle; PlayMusic sends it to the MIDI player before it would get
  // here.
  if (kind == KIND_MUSIC && MidiEntry(number) == 1) return false;
  SetLoadSettings(kind);
  const std::string name = ListName(kind, number);
  std::vector<uint8_t> bytes;
  if (!ReadGameFile(name, bytes)) {
    const std::string text =
        name.empty()
            ? FormatSoundText(
                  u"ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d のファイル名を読み込もうとしましたが空欄です。ファイル名を設定してください。",
                  ListType(kind), number)
            : FormatSoundText(u"ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d:%s が見つかりません", ListType(kind), number,
                              (AbsoluteDataFolder + name).c_str());
    ReportSoundError(u"音声ファイル読み込みエラー", text, true);
    return false;
  }
  if (kind != KIND_MUSIC && ContainsAny(name, {".mid", ".MID"})) {
    ReportSoundError(kind == KIND_BACKGROUND ? u"音声ファイル読み込みエラー  BGSにMIDIが設定されています"
                                             : u"音声ファイル読み込みエラー　SEにMIDIが設定されています",
                     name, true);
    return false;
  }
  const int32_t handle = LoadImage(bytes);
  if (handle == 0) return false;
  SoundManager.SlotHandles[kind][number] = handle;
  if (kind != KIND_EFFECT) ReadLoopTagsFromImage(handle, bytes.data(), bytes.size());
  return true;
}

void ReadLoopTagsFromImage(int32_t handle, const uint8_t* image, std::size_t size) {
  if (image == nullptr) return;
  const std::size_t n = std::min(size, kLoopTagScanBytes);
  const int64_t start = LastTagValue(image, n, "LOOPSTART=");
  const int64_t length = LastTagValue(image, n, "LOOPLENGTH=");
  // A missing start tag (-1) counts as 0, so a length alone loops from the beginning. With
  // LOOPSTART=44100 and LOOPLENGTH=88200 the point is 44100 and the end 132300.
  const int64_t point = std::max<int64_t>(start, 0);
  if (point != 0) SoundManager.LoopPoint[handle] = static_cast<int32_t>(point);
  // The sum is made in 64 bits and tested before the cast; an end beyond 32 bits is not recorded,
  // while the loop point above still holds.
  if (length > 0 && point + length <= std::numeric_limits<int32_t>::max())
    SoundManager.LoopEnd[handle] = static_cast<int32_t>(point + length);
}

// Returns the handle, or 0 on failure and also for MIDI, which goes to the MIDI player's list
// instead. MIDI files get no name entry and are read again at each request.
int32_t LoadSoundFile(int kind, int32_t slot, const std::string& fileName) {
  if (kind < 0 || kind > 2) return 0;
  // Name map keys start with DataFolder, though the file is read through AbsoluteDataFolder. The
  // other methods that search or fill the maps build the key the same way, and a different form
  // would never match.
  const std::string key = DataFolder + fileName;
  const bool midi = kind == KIND_MUSIC && EndsWithMidiExtension(fileName);
  // The table has to follow the slot's new file, because PlayMusic chooses between MIDI and wave
  // by it and slots are used in turn.
  if (kind == KIND_MUSIC && slot >= 0 && static_cast<std::size_t>(slot) < SoundManager.MidiTable.size())
    SoundManager.MidiTable[slot] = midi ? 1 : 0;
  auto& names = FileNameMap(kind);
  if (!midi) {
    auto known = names.find(key);
    if (known != names.end()) return known->second;
  }
  // This only warns; the load goes on.
  if (ContainsAny(fileName, {".png", ".PNG", ".jpg", ".JPG"}))
    ReportSoundError(u"音声ファイル読み込みエラー　強制終了の可能性があります",
                     FormatSoundText(u"ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」は画像ファイルの可能性があります", key.c_str()), true);
  std::vector<uint8_t> bytes;
  if (!ReadGameFile(fileName, bytes)) {
    ReportSoundError(u"音声ファイル読み込みエラー", FormatSoundText(u"ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」が見つかりません\n", key.c_str()),
                     true);
    return 0;
  }
  if (midi) {
    MidiPlayerAddList(bytes.data(), bytes.size(), slot + 1);
    return 0;
  }
  // An earlier request may have left a MIDI file under this slot's list item.
  if (kind == KIND_MUSIC) MidiPlayerDeleteListItem(slot + 1);
  SetLoadSettings(kind);
  const int32_t handle = LoadImage(bytes);
  if (handle == 0) return 0;
  names[key] = handle;
  if (kind == KIND_MUSIC) ReadLoopTagsFromImage(handle, bytes.data(), bytes.size());
  return handle;
}

// Loads the file and fills the next slot, but does not start a new sound: it returns the slot, a
// list number that PlayGameSound accepts. A sound that already plays is adjusted in place and uses
// up no slot.
int32_t PlaySoundByFileName(int kind, int32_t fade, int32_t extra, int32_t volume, int32_t tempo, int32_t start,
                            const std::string& text) {
  if (text == kInitialize) {
    PlayGameSound(KIND_MUSIC, -1, 0, 0, -1);
    PlayGameSound(KIND_BACKGROUND, -1, 0, 0, -1);
    SoundManagerReset();
    return kDone;
  }
  if (kind < 0 || kind > 2 || !HasFileSlots(kind)) return kDone;
  SystemRuntime.LastFileSoundVolume = volume;
  int32_t& counter = SoundManager.UsedReservedSlots[kind];
  // RecordRestoredFileSound counts up without wrapping, so the counter is brought into range here.
  // The second remainder covers negative values: with ten slots, 13 becomes 3 and -3 becomes 7.
  counter = (counter % FILE_SLOT_COUNT + FILE_SLOT_COUNT) % FILE_SLOT_COUNT;
  const int32_t first = SoundManager.FirstReservedSlot[kind];
  const int32_t slot = first + counter;
  if (ListEntryCount(kind) <= slot) SetDatabaseEntryCount(SystemDatabase, ListType(kind), slot + 1);
  std::string request = text;
  request.erase(std::remove(request.begin(), request.end(), '\r'), request.end());
  const std::size_t firstBreak = request.find('\n');
  // Empty text, or a first line of no or one character before a break, gives -1.
  if (request.empty() || firstBreak == 0 || firstBreak == 1) return -1;
  const std::vector<std::string> lines = SplitLines(request);
  const std::string& name = lines[0];
  // Lines after the name replace the arguments: volume, then tempo, then the third value. A line
  // that is present but empty counts as 0.
  if (lines.size() > 1) volume = SystemRuntime.LastFileSoundVolume = ParseNumberLine(lines[1]);
  if (lines.size() > 2) tempo = ParseNumberLine(lines[2]);
  if (lines.size() > 3) extra = ParseNumberLine(lines[3]);
  if (!IsSoundPathInsideGame(name)) {
    ReportSoundError(u"音声ファイル読み込みエラー",
                     FormatSoundText(u"ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」が見つかりません\n", (DataFolder + name).c_str()), true);
    return kDone;
  }
  const std::string key = DataFolder + name;
  if (start != 0) ForgetFileKey(key);  // loaded anew, so that it starts there
  LoadSoundFile(kind, slot, name);
  const auto& names = FileNameMap(kind);
  const auto found = names.find(key);
  const int32_t handle = found == names.end() ? 0 : found->second;
  if (SoundsAlready(kind, name, handle)) {
    AdjustSoundingFile(kind, handle, fade, volume, tempo, start);
    return kDone;
  }
  auto& handles = SoundManager.SlotHandles[kind];
  if (kind == KIND_EFFECT) {
    const int32_t previous = HandleOf(kind, slot);
    auto& held = SoundManager.HeldEffects;
    // The slot is about to get another handle. An effect still playing from it moves to
    // HeldEffects, so that StopSoundEffects can still reach it.
    if (previous != 0 && LibraryCalls.IsSoundHandlePlaying(previous) != 0 &&
        std::find(held.begin(), held.end(), previous) == held.end())
      held.push_back(previous);
  }
  handles[slot] = handle;
  const int32_t values[3] = {volume, tempo, extra};
  WriteFileSlotEntry(kind, slot, name, values, kind != KIND_EFFECT);
  // Clears the name of the slot before this one in the ring: with ten slots, counter 4 clears slot
  // 3 and counter 0 clears slot 9.
  ClearFileSlot(kind, first + (counter + FILE_SLOT_COUNT - 1) % FILE_SLOT_COUNT);
  counter = (counter + 1) % FILE_SLOT_COUNT;
  return slot;
}

void WriteFileSlotEntry(int kind, int32_t slot, const std::string& name, const int32_t values[3], bool field3) {
  const int32_t type = ListType(kind);
  SetDatabaseString(SystemDatabase, type, slot, 0, name);
  if (type >= static_cast<int32_t>(SystemDatabase.Types.size())) return;
  const std::vector<int32_t>& codes = SystemDatabase.Types[type].FieldCodes;
  // Field n takes values[n - 1]. Fields that the type lacks, or whose code is outside the number
  // range, are passed over.
  for (int32_t field = 1; field <= (field3 ? 3 : 2) && field < static_cast<int32_t>(codes.size()); ++field) {
    if (codes[field] < DATABASE_NUMBER_FIELD || codes[field] >= DATABASE_TEXT_FIELD) continue;
    if (int32_t* cell = GetDatabaseIntPtr(SystemDatabase, type, slot, field)) *cell = values[field - 1];
  }
}

void RecordRestoredFileSound(int kind, int32_t slot, const std::string& name, int32_t handle) {
  SoundManager.SlotHandles[kind][slot] = handle;
  FileNameMap(kind)[DataFolder + name] = handle;
  // The count may run past the number of slots; the next PlaySoundByFileName wraps it.
  ++SoundManager.UsedReservedSlots[kind];
}

bool FreeLoadedSound(int kind, int32_t number) {
  if (kind < 0 || kind > 2 || number < 0) return false;
  const int32_t handle = HandleOf(kind, number);
  // A handle in use as current music or background sound is refused whatever kind was asked for,
  // since one handle can stand in more than one slot.
  if (handle == 0 || handle == SoundManager.Music[KIND_MUSIC].Current ||
      handle == SoundManager.Music[KIND_BACKGROUND].Current)
    return false;
  DeleteSound(handle);
  SoundManager.BaseFrequency.erase(handle);
  SoundManager.SlotHandles[kind].erase(number);
  // Entries below the file slots are done here; a file slot also has a name entry, which would
  // otherwise hand out the deleted handle again.
  if (number < SoundManager.FirstReservedSlot[kind]) return true;
  auto& names = FileNameMap(kind);
  auto it = names.find(DataFolder + ListName(kind, number));
  if (it != names.end()) {
    DeleteSound(it->second);
    names.erase(it);
  }
  return true;
}

bool ReleaseIdleSounds(bool all) {
  SoundManagerRecord& s = SoundManager;
  for (int kind = 0; kind < 3; ++kind) {
    auto& handles = s.SlotHandles[kind];
    for (auto it = handles.begin(); it != handles.end();) {
      const int32_t handle = it->second;
      const bool queued = kind == KIND_EFFECT &&
                          std::find(s.QueueHandles.begin(), s.QueueHandles.end(), handle) != s.QueueHandles.end();
      // Without "all", playing sounds stay, and so do effects still in the queue, which may be
      // waiting out their delay in silence.
      if (handle == 0 || (!all && (LibraryCalls.IsSoundHandlePlaying(handle) == 1 || queued))) {
        ++it;
        continue;
      }
      LibraryCalls.DeleteSoundHandle(handle);
      s.BaseFrequency.erase(handle);
      it = handles.erase(it);
      // Names that lead to the deleted handle have to go too, or LoadSoundFile would return it as
      // already loaded.
      std::erase_if(FileNameMap(kind), [&](const auto& entry) { return entry.second == handle; });
    }
  }
  if (all) {
    // This also reaches handles that stand in no slot, such as the duplicates made for tagged
    // effects.
    LibraryCalls.DeleteAllSoundHandles();
    s.HandleByPath.clear();
    s.EffectHandleByPath.clear();
  }
  return true;
}

// Clears what depends on handles, all of which are deleted here, and unsets ListsScanned so that
// the next PlayGameSound scans the lists again. The slot counters keep their values.
void SoundManagerReset() {
  SoundManagerRecord& s = SoundManager;
  SoundManagerResizeTables();
  ReleaseIdleSounds(true);
  s.Music[KIND_MUSIC] = SoundMusicFade{};
  s.Music[KIND_BACKGROUND] = SoundMusicFade{};
  s.CurrentIsMidi = s.PreviousIsMidi = s.ListsScanned = false;
  s.BaseFrequency.clear();
  s.LoopPoint.clear();
  s.LoopEnd.clear();
  s.QueueHandles.clear();
  s.QueueDelays.clear();
  s.QueueTags.clear();
  s.HeldEffects.clear();
}

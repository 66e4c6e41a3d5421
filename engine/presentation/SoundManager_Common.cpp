// The helpers both halves of the sound manager use.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/base/LibraryCalls.h"
#include "engine/presentation/SoundManager_Internal.h"
#include "engine/interpreter/ErrorLocation.h"
#include "engine/base/GameIni.h"
#include "engine/base/ScreenStateRecord.h"

namespace sound_detail {

// The count is asked of the database on each call and not kept, so range checks built on it follow
// the list as it is now.
int32_t ListEntryCount(int kind) { return GetDatabaseEntryCount(SystemDatabase, ListType(kind)); }

int32_t ListInt(int kind, int32_t number, int32_t field) {
  // Only the upper bound of the field is tested here, so callers pass a field of 0 or more. A list
  // with fewer fields than the caller expects reads as 0.
  if (number < 0 || number >= ListEntryCount(kind) || field >= GetDatabaseFieldCount(SystemDatabase, ListType(kind)))
    return 0;
  return GetDatabaseInt(SystemDatabase, ListType(kind), number, field);
}

std::string ListName(int kind, int32_t number) {
  if (number < 0 || number >= ListEntryCount(kind) || GetDatabaseFieldCount(SystemDatabase, ListType(kind)) < 1)
    return "";
  return GetDatabaseString(SystemDatabase, ListType(kind), number, 0);
}

// Integer division drops the fraction toward zero: 33 x 50 gives 1650 / 100 = 16. Two int32
// operands cannot overflow the 64-bit product.
int32_t ScalePercent(int64_t a, int64_t b) {
  const int64_t v = a * b / 100;
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Looks up with find, since operator[] would add an empty entry for each number asked about.
int32_t HandleOf(int kind, int32_t number) {
  const auto& handles = SoundManager.SlotHandles[kind];
  auto it = handles.find(number);
  return it == handles.end() ? 0 : it->second;
}

// Kinds 0 and 1 both give 0 in the integer division, kind 2 gives 1. The reference is to the
// record's own map, so what a caller inserts stays there.
std::map<std::string, int32_t>& FileNameMap(int kind) {
  return kind / 2 == 0 ? SoundManager.HandleByPath : SoundManager.EffectHandleByPath;
}

int32_t MidiEntry(int32_t number) {
  const auto& table = SoundManager.MidiTable;
  return number >= 0 && static_cast<std::size_t>(number) < table.size() ? table[number] : 0;
}

// System values 100, 101 and 102 hold the master volumes of kinds 0, 1 and 2.
int32_t MasterVolume(int kind) { return ScreenState.SystemValues.Values[100 + kind]; }

// SEandBGM 1 allows sound effects alone, 2 music and background sound alone, 3 both; with other
// values each kind is off.
bool KindEnabled(int kind) {
  if (kind == KIND_EFFECT) return SEandBGM == 1 || SEandBGM == 3;
  return SEandBGM == 2 || SEandBGM == 3;
}

bool IsSoundPathInsideGame(const std::string& name) {
  if (name.empty()) return true;
  if (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
    // Whole path parts are compared, so "a/../b.ogg" is refused while "a..b.ogg" passes.
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

bool EndsWithMidiExtension(const std::string& name) {
  // Starting five characters from the end also accepts ".midi": "song.midi" is searched from index
  // 4. Mixed case such as ".Mid" does not match.
  const std::size_t from = name.size() > 5 ? name.size() - 5 : 0;
  for (std::size_t i = from; i + 4 <= name.size(); ++i)
    if (name.compare(i, 4, ".mid") == 0 || name.compare(i, 4, ".MID") == 0) return true;
  return false;
}

// These three give the background sound's fields for any kind but music, so they are not meant for
// sound effects.
int32_t& ScreenNumber(int kind) { return kind == KIND_MUSIC ? ScreenState.BgmNumber : ScreenState.BgsNumber; }
std::string& ScreenFileName(int kind) { return kind == KIND_MUSIC ? ScreenState.BgmFileName : ScreenState.BgsFileName; }
int32_t* ScreenValues(int kind) { return kind == KIND_MUSIC ? ScreenState.BgmPlayValues : ScreenState.BgsPlayValues; }

void RecordScreenValues(int kind, const std::string& name, int32_t volume, int32_t tempo, int32_t field3) {
  ScreenFileName(kind) = name;
  int32_t* values = ScreenValues(kind);
  values[0] = volume;
  values[1] = tempo;
  values[2] = field3;
}

// Handles of 0 or less, such as "not loaded" and the queue's stop entry, are skipped. The record's
// maps are left alone, so the caller must drop the handle there.
void DeleteSound(int32_t handle) {
  if (handle <= 0) return;
  LibraryCalls.StopSoundHandle(handle);
  LibraryCalls.DeleteSoundHandle(handle);
}

int LibraryVolume(double volume) {
  // Written as a negated test so that a NaN also gives 0.
  if (!(volume > 0)) return 0;
  return static_cast<int>(std::min(volume, 255.0));
}

int32_t ScaledFrequency(int32_t handle, int32_t tempo) {
  // A handle without a recorded base frequency gives 0. At 44100 Hz a tempo of 150 gives 66150.
  auto it = SoundManager.BaseFrequency.find(handle);
  const int32_t base = it == SoundManager.BaseFrequency.end() ? 0 : it->second;
  return ScalePercent(base, tempo);
}

void ReportSoundError(const char16_t* heading, const std::string& text, bool withLocation) {
  ReportRuntimeError(GetMessageTextUtf8Copy(heading), text, withLocation ? FormatErrorLocation() : "");
}

std::string FormatSoundText(const char16_t* format, ...) {
  const std::string pattern = GetMessageTextUtf8Copy(format);
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring call uses up its argument list, so it gets a copy and the writing call below
  // still has the original.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, pattern.c_str(), copy);
  va_end(copy);
  std::string out(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(out.data(), out.size() + 1, pattern.c_str(), args);
  va_end(args);
  return out;
}

}  // namespace sound_detail

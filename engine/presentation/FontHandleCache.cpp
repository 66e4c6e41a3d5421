// Text faces by language and the cache of the texts' font handles.
#include "engine/presentation/FontHandleCache.h"

#include <set>
#include <utility>

#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/Windows/VrFontWin.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/base/ScreenStateRecord.h"

FontHandleCacheRecord FontHandleCache;

namespace {

constexpr int kTableEntries = 500;
constexpr int kCharSetAny = -1;
constexpr int kCharSetSlots = 7;

// Default-face candidates by language: the first is taken, each further one
// only while the face so far is not installed, the last without a check.
struct FaceCandidates {
  int LanguageFrom, LanguageTo;
  std::vector<const char*> Faces;
};
// The rows cover -99 to 7. A language above 7 matches no row, and DefaultFace then keeps its
// earlier value.
const FaceCandidates kLanguageFaces[] = {
    {-99, 1, {"Meiryo", "MS UI Gothic"}},
    {2, 2, {"Malgun Gothic", "Batang", "Gulim", "Malgun Gothic"}},
    {3, 3, {"Microsoft JhengHei", "微軟正黑體", "PMingLiu", "新細明體", "Microsoft JhengHei"}},
    {4,
     4,
     {"Microsoft YaHei", "黑体", "SimHei", "KaiTi", "楷体", "SimSun", "宋体", "SimSun-ExtB", "中易宋体",
      "Microsoft YaHei"}},
    {5, 5, {"Arial", "Segoe UI", "Times New Roman", "MS Serif", "System", "Arial"}},
    {6, 7, {"Segoe UI", "Times New Roman", "MS Serif", "Arial"}},
};

// (face, size) pairs whose creation failed and was reported.
std::set<std::pair<std::string, int32_t>> FailedFaces;

bool Installed(const std::string& face, int charSet) { return ViRer::IsFontFaceInstalled(face.c_str(), charSet) > 0; }

void ChooseDefaultFace(int language) {
  for (const FaceCandidates& row : kLanguageFaces) {
    if (language < row.LanguageFrom || language > row.LanguageTo) continue;
    FontHandleCache.DefaultFace = row.Faces.front();
    // Once an installed face is found, the test keeps passing for it and the later names are
    // passed over.
    for (size_t i = 1; i < row.Faces.size(); ++i) {
      if (!Installed(FontHandleCache.DefaultFace, kCharSetAny)) FontHandleCache.DefaultFace = row.Faces[i];
    }
    return;
  }
}

void ApplyFontMode(int mode) {
  FontHandleCacheRecord& cache = FontHandleCache;
  cache.FontScale = 100;
  switch (mode) {
    case 0: cache.NormalFontType = 34, cache.EdgeFontType = 35, cache.DefaultHalf = 1; break;
    case 1: cache.NormalFontType = 0, cache.EdgeFontType = 1, cache.DefaultHalf = 0; break;
    // Mode 2 leaves DefaultHalf as it was; only modes 0 and 1 set it.
    case 2: cache.FontScale = 200, cache.NormalFontType = 0, cache.EdgeFontType = 1; break;
    default: break;
  }
}

// Slot 2, edge 3 and half 1 give 40 + 6 + 1 = 47. Edge must stay within 0 to 9 and half within 0
// to 1, or two keys would share a table.
int TableOf(int32_t slot, int32_t edge, int32_t half) { return slot * 20 + edge * 2 + half; }

int32_t HalfOf(int32_t mode) { return mode == 0 || mode == 1 ? mode : FontHandleCache.DefaultHalf; }

// Grows the table so that any size from 0 up has an entry, with 0 meaning not created yet. The
// reference holds only until the table is resized or reassigned, so callers fetch it again after
// ClearFontCache.
int32_t& Entry(int table, int32_t size) {
  std::vector<int32_t>& entries = FontHandleCache.HandleTables[table];
  if (entries.size() <= static_cast<size_t>(size)) entries.resize(static_cast<size_t>(size) + 1, 0);
  return entries[static_cast<size_t>(size)];
}

int32_t Create(int32_t slot, int32_t size, int32_t thickness, int32_t edge, int32_t type) {
  return ViRer::CreateFontToHandle(FontHandleCache.Faces[slot].c_str(), size, thickness, type,
                                   FontHandleCache.CharSets[slot], edge, 0, -1);
}

}  // namespace

bool FontFaceInstalled(const std::string& face) { return Installed(face, kCharSetAny); }

// The tables must be zeroed together with the library's handles, or CachedFontHandle would hand
// out deleted ones. The assignment also shrinks tables that had grown past 500 entries.
void ClearFontCache() {
  ViRer::DeleteAllFontHandles();
  FontHandleCache.CreatedCount = 0;
  for (std::vector<int32_t>& table : FontHandleCache.HandleTables) table.assign(kTableEntries, 0);
}

// The order matters: the default face is chosen before empty slots are filled with it, and the
// cache is emptied when the faces are set, so no handle of an earlier face survives.
void SetupLanguageFonts() {
  FontHandleCacheRecord& cache = FontHandleCache;
  for (int slot = 0; slot < FONT_FACE_SLOTS; ++slot) cache.Faces[slot] = CurrentGameSettings.Text(3 + slot);
  ViRer::SetDefaultFontSize(10);
  ViRer::SetDefaultFontThickness(5);
  // The byte is read as signed and reduced to -99 to 99: 255 becomes -1 and picks the first row,
  // 102 becomes 2.
  ChooseDefaultFace(static_cast<int8_t>(CurrentGameSettings.SettingBytes[17]) % 100);
  cache.TextCodePage = 65001;
  ScreenState.InputFieldFace = cache.DefaultFace;
  ViRer::SetDefaultFontName(cache.DefaultFace.c_str(), kCharSetAny);
  for (int slot = 0; slot < FONT_FACE_SLOTS; ++slot) {
    if (cache.Faces[slot].empty()) cache.Faces[slot] = cache.DefaultFace;
    cache.CharSets[slot] = kCharSetSlots;
  }
  ClearFontCache();
  ApplyFontMode(CurrentGameSettings.SettingBytes[14]);
}

// Fills the table entry that CachedFontHandle reads. Values out of range return without creating
// anything, and the reader then gives 0. Thickness is not part of the key, so the first creation's
// thickness stays in use until the cache is emptied.
void GetCachedFontHandle(int32_t slot, int32_t size, int32_t thickness, int32_t edge, int32_t mode) {
  if (slot < 0 || slot >= FONT_FACE_SLOTS || edge < 0 || edge > 9 || size < 0) return;
  ViRer::SetFontCacheUsesTexture(1);
  ViRer::SetFontCacheCharCount(250);
  FontHandleCacheRecord& cache = FontHandleCache;
  // Mode 0 and 1 fix the font types as well as the half; other modes take what ApplyFontMode
  // stored.
  const int32_t normal = mode == 0 ? 0 : mode == 1 ? 34 : cache.NormalFontType;
  const int32_t edged = mode == 0 ? 1 : mode == 1 ? 35 : cache.EdgeFontType;
  const int32_t type = edge >= 1 ? edged : normal;
  const int table = TableOf(slot, edge, HalfOf(mode));
  // Tested before the lookup: after 51 creations the next request empties the whole cache, even if
  // its own handle was there, and creates that one anew.
  if (cache.CreatedCount > FONT_CACHE_CREATION_LIMIT) ClearFontCache();
  if (Entry(table, size) != 0) return;
  int32_t handle = Create(slot, size, thickness, edge, type);
  // The first failure is answered by deleting every handle and trying again with the same face.
  if (handle <= 0) {
    ClearFontCache();
    handle = Create(slot, size, thickness, edge, type);
  }
  if (handle <= 0) {
    // Reported once per face and size; the slot falls back to the default.
    if (FailedFaces.emplace(cache.Faces[slot], size).second) {
      ReportInterpreterError(cache.Faces[slot], "This font was not generable.", "");
    }
    // The change holds for every later size of this slot. The cache was emptied just above, so no
    // handle made with the failed face is left in it.
    cache.Faces[slot] = cache.DefaultFace;
    handle = Create(slot, size, thickness, edge, type);
  }
  // The entry is looked up again because ClearFontCache may have reassigned the table. A nonzero
  // failure result is kept too, which stops further attempts until the cache is next emptied.
  Entry(table, size) = handle;
  ++cache.CreatedCount;
}

int32_t CachedFontHandle(int32_t slot, int32_t size, int32_t edge, int32_t mode) {
  if (slot < 0 || slot >= 5 || edge < 0 || edge > 9 || size < 0) return 0;
  const std::vector<int32_t>& entries = FontHandleCache.HandleTables[TableOf(slot, edge, HalfOf(mode))];
  return static_cast<size_t>(size) < entries.size() ? entries[static_cast<size_t>(size)] : 0;
}

// Slots 0 to 3 are text faces and slot 4 is the input field's face. The result is true in every
// case, also for a slot out of range, which changes nothing.
bool SetFontFaceSlot(int32_t slot, const std::string& face) {
  if (slot < 0 || slot > FONT_FACE_SLOTS) return true;
  // The screen state keeps the faces asked for by slot, saved with it.
  if (ScreenState.FaceNames.size() <= static_cast<size_t>(FONT_FACE_SLOTS))
    ScreenState.FaceNames.resize(FONT_FACE_SLOTS + 1);
  if (ScreenState.FaceStatus.size() <= static_cast<size_t>(FONT_FACE_SLOTS))
    ScreenState.FaceStatus.resize(FONT_FACE_SLOTS + 1, 0);
  ScreenState.FaceNames[slot] = face;
  const bool usable = !face.empty() && Installed(face, kCharSetSlots);
  // The status is 1 for a usable face and -1 for one not installed; an empty name is set to 0
  // further down.
  ScreenState.FaceStatus[slot] = usable ? 1 : -1;
  if (slot == FONT_FACE_SLOTS) {
    ScreenState.InputFieldFace = usable ? face : FontHandleCache.DefaultFace;
  } else {
    FontHandleCache.Faces[slot] = usable ? face : CurrentGameSettings.Text(3 + slot);
  }
  if (face.empty()) ScreenState.FaceStatus[slot] = 0;
  // Handles are keyed by slot and not by face name, so those made with the former face would
  // otherwise go on being drawn.
  ClearFontCache();
  return true;
}

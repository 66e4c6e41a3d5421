// The text faces and the font handles of texts: four face slots chosen by
// the game's language at each new game, and a cache that creates one font
// handle per (slot, size, edge, half) on its first draw.  The icon tables
// live here too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int FONT_FACE_SLOTS = 4;
inline constexpr int FONT_HANDLE_TABLES = 100;  // slot x 20 + edge x 2 + half
inline constexpr int FONT_CACHE_CREATION_LIMIT = 50;
inline constexpr int ICON_TABLE_SIZE = 10000;

struct FontHandleCacheRecord {
  std::vector<int32_t> HandleTables[FONT_HANDLE_TABLES];
  int32_t NormalFontType = 34;
  int32_t EdgeFontType = 35;
  int32_t CreatedCount = 0;
  int32_t CharSets[FONT_FACE_SLOTS] = {7, 7, 7, 7};
  int32_t DefaultHalf = 0;
  std::string DefaultFace;
  std::string Faces[FONT_FACE_SLOTS];
  std::vector<int32_t> IconHandles, IconWidths, IconHeights;
  int32_t FontScale = 100;
  int32_t TextCodePage = 65001;
};
extern FontHandleCacheRecord FontHandleCache;

// Whether a face is installed (the font stand-in serves absent faces by its
// aliases).
bool FontFaceInstalled(const std::string& face);

// Makes sure the handle of (slot, size, edge, half) exists; the caller reads
// it with CachedFontHandle.  Mode 0 and 1 choose the half, -1 the game's own.
void GetCachedFontHandle(int32_t slot, int32_t size, int32_t thickness, int32_t edge, int32_t mode);
int32_t CachedFontHandle(int32_t slot, int32_t size, int32_t edge, int32_t mode);
bool SetFontFaceSlot(int32_t slot, const std::string& face);

void SetupLanguageFonts();
void ClearFontCache();

// The sprite's images: the sheet or tile chip, the shadow and the overlay
// chips, loaded when the character's graphic changes.
#include <algorithm>

#include "engine/base/LibraryCalls.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/data/GraphicList.h"
#include "engine/base/TextUtil.h"
#include "engine/map/CharacterSprite.h"
#include "engine/map/MapRenderer.h"
#include "engine/map/MapStateServices.h"
#include "engine/base/EngineGlobals.h"
#include "engine/interpreter/ErrorLocation.h"

namespace {

constexpr int32_t kShadowImageType = 9;  // system database: shadow images
constexpr int kShadowSettingByte = 5;
constexpr uint8_t kNoShadow = 255;

// The entry of a file loaded cut into columns by rows, or -1.
int32_t LoadCut(const std::string& name, int32_t columns, int32_t rows, bool bySize) {
  return LoadMapGraphic(name, columns, rows, bySize ? 1 : 0);
}

// Position 0 of an entry is the whole image, so callers divide the result by their columns and
// rows.
void EntrySize(int32_t entry, int& width, int& height) {
  width = height = 0;
  LibraryCalls.GetGraphHandleSize(LoadedGraphicHandle(entry, 0), &width, &height);
}

bool SingleImage(int32_t layout) { return layout < 0 || layout > 2; }

// Returns whether the sheet was reloaded.
bool RefreshSheet(CharacterSprite& sprite, Game_Character& character) {
  if (!CharacterGraphicsChanged && character.tileGraphic == sprite.AppliedTileGraphic &&
      character.graphicName == sprite.AppliedName && character.graphicLayout == sprite.AppliedLayout)
    return false;
  // Recorded before any loading, so a sheet that cannot be loaded is not tried again every frame:
  // while the graphic stays the same the test above returns early and LoadFailed keeps its 1.
  sprite.AppliedTileGraphic = character.tileGraphic;
  sprite.AppliedName = character.graphicName;
  sprite.AppliedLayout = character.graphicLayout;
  sprite.LoadFailed = 0;
  const int32_t tile = ChipSize;
  // A tile number wins over a sheet name. Tile 0 is a real tile, so only negative numbers mean no
  // tile; tile 12 is drawn from position 13.
  if (character.tileGraphic >= 0) {
    sprite.ImageEntry = LoadCut(CurrentMap.TileSetFileNames[0], tile, tile, true);
    sprite.DrawnCell = character.tileGraphic + 1;
    sprite.CellWidth = sprite.CellHeight = tile;
    sprite.HalfCellWidth = tile / 2;
    sprite.Columns = 8;
    return true;
  }
  if (character.graphicName.empty()) {
    sprite.ImageEntry = sprite.ShadowEntry = -1;
    return true;
  }
  const bool single = SingleImage(character.graphicLayout);
  const int32_t columns = SheetColumns(character.graphicLayout, character.eightDirGraphic, PatternCount());
  const int32_t entry = LoadCut(character.graphicName, columns, single ? 1 : 4, false);
  if (entry < 0) {
    sprite.LoadFailed = 1;  // retried at the next graphic change
    return true;
  }
  sprite.ImageEntry = entry;
  sprite.Columns = columns;
  int width, height;
  EntrySize(entry, width, height);
  // SheetColumns returns at least 1, so the divisor is never zero. With 6 columns and 4 rows, a
  // 192 by 128 sheet gives cells of 32 by 32 and a half width of 16.
  sprite.CellWidth = width / columns;
  sprite.CellHeight = single ? height : height / 4;
  sprite.HalfCellWidth = sprite.CellWidth / 2;
  return true;
}

// Noting the number on the character before the early exits keeps DrawOverlayCharChips from
// calling this every frame for a shadow that is switched off or fails to load. Those exits leave
// ShadowEntry at -1.
void RefreshShadow(CharacterSprite& sprite, Game_Character& character) {
  const uint8_t shadow = character.attributeBytes.empty() ? kNoShadow : character.attributeBytes[0];
  character.appliedShadow = shadow;
  const int32_t patterns = PatternCount();
  sprite.ShadowColumns = character.eightDirGraphic ? 2 * patterns : patterns;
  sprite.ShadowEntry = -1;
  if (shadow == kNoShadow || CurrentGameSettings.SettingBytes[kShadowSettingByte] != 1) return;
  // A number beyond the shadow list names no image.
  if (shadow >= GetDatabaseEntryCount(SystemDatabase, kShadowImageType)) return;
  const std::string name = GetDatabaseString(SystemDatabase, kShadowImageType, shadow, 0);
  const int32_t entry = LoadCut(name, sprite.ShadowColumns, 4, false);
  if (entry < 0) return;
  int width, height;
  EntrySize(entry, width, height);
  sprite.ShadowEntry = entry;
  sprite.ShadowCellHeight = height / 4;
  sprite.ShadowHalfCellWidth = width / sprite.ShadowColumns / 2;
}

// Needs the sheet's columns, layout and cell size, so RefreshSheet must have run first. The entry
// stays -1 until the chip passes the size check, and a negative entry is tried again at the next
// overlay change.
void LoadOverlay(CharacterSprite& sprite, Game_Character& character, size_t i) {
  const std::string name = character.overlayChips[i];
  sprite.AppliedOverlayNames[i] = name;
  sprite.OverlayEntries[i] = -1;
  if (name.empty()) return;
  const bool single = SingleImage(sprite.AppliedLayout);
  const int32_t columns = single ? 1 : sprite.Columns;
  const int32_t entry = LoadCut(name, columns, single ? 1 : 4, false);
  if (entry < 0) return;  // only this chip is left out
  int width, height;
  EntrySize(entry, width, height);
  sprite.OverlayWidths[i] = width / columns;
  sprite.OverlayHalfWidths[i] = width / columns / 2;
  sprite.OverlayCellHeights[i] = single ? height : height / 4;
  // The chip must match the grid of the base's cells: 6 columns of 32 by 4 rows of 32 ask for 192
  // by 128.
  const int64_t baseWidth = int64_t{columns} * sprite.CellWidth,
                baseHeight = int64_t{single ? 1 : 4} * sprite.CellHeight;
  if (width != baseWidth || height != baseHeight) {
    ReportRuntimeError(
        FormatText(GetMessageTextUtf8(u"重ねキャラチップのサイズがベースと異なります！ > 横%d 縦%d (ベース %d x %d)"),
                   width, height, int(baseWidth), int(baseHeight)),
        name, FormatErrorLocation());
    // Emptied on the character too, so the mismatch is not reported again at the next overlay
    // change. The slot is cleared, not erased, because the loop in RefreshOverlays counts on an
    // unchanged size.
    character.overlayChips[i].clear();
    sprite.AppliedOverlayNames[i].clear();
    return;
  }
  sprite.OverlayEntries[i] = entry;
}

void RefreshOverlays(CharacterSprite& sprite, Game_Character& character, bool sheetReloaded) {
  if (!character.overlayChanged) return;
  const size_t count = character.overlayChips.size();
  const bool incremental = !sheetReloaded && sprite.AppliedOverlayNames.size() == count;
  // A new sheet may have another cell size, so the chips are measured again. The vectors are
  // resized together because one index serves them all.
  if (!incremental) {
    sprite.OverlayEntries.assign(count, -1);
    sprite.AppliedOverlayNames.assign(count, std::string{});
    sprite.OverlayHalfWidths.assign(count, 0);
    sprite.OverlayCellHeights.assign(count, 0);
    sprite.OverlayWidths.assign(count, 0);
  }
  for (size_t i = 0; i < count; ++i)
    if (!incremental || sprite.AppliedOverlayNames[i] != character.overlayChips[i] || sprite.OverlayEntries[i] < 0)
      LoadOverlay(sprite, character, i);
  character.overlayChanged = 0;
}

}  // namespace

// Counts for eight directions, halved for four: 3 patterns give 6, 8 or 12 columns for layouts 0,
// 1 and 2, or else 3, 4 and 6.
int32_t SheetColumns(int32_t layout, bool eightDirections, int32_t patterns) {
  int32_t columns = 1;
  switch (layout) {
    case 0: columns = 2 * patterns; break;
    case 1: columns = 2 * patterns + 2; break;
    case 2: columns = 4 * patterns; break;
    default: return 1;
  }
  return std::max(eightDirections ? columns : columns / 2, 1);
}

// The order matters, as overlays are measured against the sheet just refreshed. A failed sheet
// ends the call early with overlayChanged still set, so the overlays wait until a sheet loads.
void DrawOverlayCharChips(CharacterSprite& sprite) {
  Game_Character* character = SpriteCharacter(sprite.Code);
  if (character == nullptr) return;
  const bool reloaded = RefreshSheet(sprite, *character);
  if (sprite.LoadFailed) return;
  character->cellWidth = sprite.CellWidth;
  character->cellHeight = sprite.CellHeight;
  const uint8_t shadow = character->attributeBytes.empty() ? kNoShadow : character->attributeBytes[0];
  // A shadow number can change while the sheet stays. appliedShadow starts at -1, which equals no
  // byte value, so the first comparison differs.
  if ((reloaded && character->tileGraphic < 0) ||
      (!character->graphicName.empty() && character->appliedShadow != shadow))
    RefreshShadow(sprite, *character);
  RefreshOverlays(sprite, *character, reloaded);
}

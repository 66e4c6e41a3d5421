/*
 * Draws one map character per call: it finds the character behind the sprite's code, picks the
 * cell of its sheet, works out opacity, blend and zoomed position, and then draws shadow, body and
 * overlay chips. A flash or pulse adds a second, additive pass over the body. Blending and
 * brightness are settings of the drawing library that outlast a call, so each step sets the blend
 * it needs before drawing. Sprites that are fully transparent or well off the screen drop out
 * before anything is drawn by these steps.
 */
#include "engine/map/CharacterSprite.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/LibraryCalls.h"
#include "engine/data/GameSettings.h"
#include "engine/data/GraphicList.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/map/MapRenderer.h"
#include "engine/map/MapStateServices.h"
#include "engine/presentation/MaskScreen.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/GameIni.h"

namespace {

constexpr int kShadowSettingByte = 5;
constexpr int kCharacterYShift = 49;  // system value: pixels added to every character's y
constexpr int kBlendNone = 0, kBlendAlpha = 1, kBlendAdd = 2, kBlendSubtract = 3, kBlendMultiplyWeighted = 11;

int64_t EntryCount(int32_t entry) { return LoadedGraphicCount(entry); }
int32_t EntryHandle(int32_t entry, int64_t position) { return LoadedGraphicHandle(entry, position); }

int BlendModeOf(int32_t kind, int32_t opacity, bool bush) {
  switch (kind) {
    case 1: return kBlendAdd;
    case 2: return kBlendSubtract;
    case 3: return kBlendMultiplyWeighted;
    // In a bush the blend must be alpha even at full opacity, because the lower rows are drawn at
    // a third of it.
    default: return (opacity == 255 && !bush) ? kBlendNone : kBlendAlpha;
  }
}

// One channel's highlight from a colour byte (100 means no change) at a
// strength f of 0..1000.
int32_t Highlight(uint32_t colour, int shift, int64_t f) {
  // A byte of 200 at half strength, f = 500, gives 100, then 50, then 127 on the 255 scale. Bytes
  // below 100 come out negative and darken the channel.
  const int64_t channel = int64_t((colour >> shift) & 0xFF) - 100;
  return int32_t(double(int64_t(f * channel / 1000)) * 2.55);
}

// Where and how big one frame's sprite lands on the screen.
struct SpritePlace {
  int32_t X, Y, F;  // foot centre and foot line, zoomed
  int32_t Zoom;
  int Scale;
  bool Stretched;
  int32_t Size(int32_t v) const { return int32_t(int64_t{v} * Zoom / 100); }
};

// A w x h cell whose bottom centre is at (X, Y); in a bush its bottom rows
// go with the bush blend and the rest with the full one.
void DrawCell(const SpritePlace& at, int32_t graph, int32_t cellWidth, int32_t cellHeight, bool bush, int bushMode,
              int bushParameter, int fullMode, int fullParameter) {
  // Outside a bush the cell is drawn in whatever blend the caller has set; in a bush the mode and
  // parameter arguments are set here for each part.
  if (graph < 0) return;
  const int32_t hw = at.Size(cellWidth / 2), ch = at.Size(cellHeight);
  const int s = at.Scale;
  if (!bush) {
    if (at.Stretched)
      LibraryCalls.DrawGraphStretched((at.X - hw) * s, (at.Y - ch) * s, (at.X + hw) * s, at.Y * s, graph, 1);
    else
      LibraryCalls.DrawGraphAt(at.X - hw, at.Y - ch, graph, 1);
    return;
  }
  // The bush hides at most half a tile: with a ChipSize of 16, a cell 32 high has 8 lower rows and
  // 24 upper ones. A cell no taller than half a tile has no upper part, and the loop skips it.
  const int32_t lower = std::min(ChipSize / 2, cellHeight), upper = cellHeight - lower;
  const int32_t lowerDrawn = at.Size(lower);
  struct Part {
    int32_t srcY, height, top, bottom;
    int mode, parameter;
  };
  const Part parts[2] = {{upper, lower, at.Y - lowerDrawn, at.Y, bushMode, bushParameter},
                         {0, upper, at.Y - ch, at.Y - lowerDrawn, fullMode, fullParameter}};
  for (const Part& part : parts) {
    if (part.height <= 0) continue;
    LibraryCalls.SetDrawBlending(part.mode, part.parameter);
    if (!at.Stretched) {
      LibraryCalls.DrawGraphPart(at.X - hw, part.top, 0, part.srcY, cellWidth, part.height, graph, 1, 0, 0);
      continue;
    }
    // The stretched call takes a whole graph, so the rows are first cut out as a temporary one. It
    // must be released after each draw, or every frame would leave a handle behind.
    const int32_t sub = LibraryCalls.CreateSubGraphFromGraph(0, part.srcY, cellWidth, part.height, graph);
    if (sub < 0) continue;
    LibraryCalls.DrawGraphStretched((at.X - hw) * s, part.top * s, (at.X + hw) * s, part.bottom * s, sub, 1);
    LibraryCalls.ReleaseGraphHandle(sub);
  }
}

void DrawShadow(const CharacterSprite& sprite, const Game_Character& character, const SpritePlace& at) {
  if (sprite.ShadowEntry == -1 || CurrentGameSettings.SettingBytes[kShadowSettingByte] != 1) return;
  const int64_t cells = EntryCount(sprite.ShadowEntry);
  if (cells < 2) return;
  // Position 0 is not a shadow cell, so a list with fewer than two entries draws nothing and the
  // choice is held to 1..cells - 1.
  const int64_t cell = std::clamp<int64_t>(sprite.ShadowCell, 1, cells - 1);
  const int32_t k = std::max(character.altitude, 0);
  const int32_t hw = at.Size(sprite.ShadowHalfCellWidth), ch = at.Size(sprite.ShadowCellHeight);
  // The shadow shrinks as the character rises: an altitude of 40 takes up to 10 pixels off each
  // side and 5 off the top and bottom. The limits tied to hw keep its width from turning inside
  // out.
  const int32_t narrow = std::min(hw * 4 / 5, k / 4), shorten = std::min(hw / 2, k / 8);
  const int s = at.Scale;
  LibraryCalls.DrawGraphStretched((at.X - hw + narrow) * s, (at.F - ch + shorten) * s, (at.X + hw - narrow) * s,
                                  (at.F - shorten) * s, EntryHandle(sprite.ShadowEntry, cell), 1);
}

// The character and its overlay chips in one blend.
void DrawBody(const CharacterSprite& sprite, const SpritePlace& at, bool bush, int mode, int parameter, int fullMode,
              int fullParameter) {
  LibraryCalls.SetDrawBlending(mode, parameter);
  DrawCell(at, EntryHandle(sprite.ImageEntry, sprite.DrawnCell), sprite.CellWidth, sprite.CellHeight, bush, mode,
           parameter, fullMode, fullParameter);
  for (size_t i = 0; i < sprite.OverlayEntries.size(); ++i) {
    if (sprite.OverlayEntries[i] == -1) continue;
    // Set again for each chip, because a cell drawn in a bush leaves the blend of its upper part
    // behind. The overlay lists are read by the same index and must be equally long.
    LibraryCalls.SetDrawBlending(mode, parameter);
    DrawCell(at, EntryHandle(sprite.OverlayEntries[i], sprite.DrawnCell), sprite.OverlayWidths[i],
             sprite.OverlayCellHeights[i], bush, mode, parameter, fullMode, fullParameter);
  }
}

void RestoreToneBrightness() {
  const int16_t* tone = ScreenState.Tone;
  if (tone[0] > 0 && tone[1] > 0 && tone[2] > 0) return;
  // A negative tone darkens its channel, so -55 gives 200; a positive one leaves it at the full
  // 255.
  LibraryCalls.SetDrawBrightnessRGB(tone[0] <= 0 ? 255 + tone[0] : 255, tone[1] <= 0 ? 255 + tone[1] : 255,
                                    tone[2] <= 0 ? 255 + tone[2] : 255);
}

}  // namespace

Game_Character* SpriteCharacter(int32_t code) {
  // Codes from 0 up are positions in the map's event list, not event ids. Followers count downward
  // from SPRITE_CODE_FIRST_PARTY, and a code outside these ranges gives null.
  if (code >= 0) return code < CurrentMap.EventCount() ? &CurrentMap.Events[size_t(code)] : nullptr;
  if (code == SPRITE_CODE_PLAYER) return &Player;
  const int32_t slot = SPRITE_CODE_FIRST_PARTY - code;
  return (slot >= 0 && slot < PLAYER_FOLLOWER_COUNT) ? &Player.party[slot] : nullptr;
}

void ChooseSpriteCells(CharacterSprite& sprite, const Game_Character& c, int32_t patterns) {
  if (sprite.AppliedTileGraphic != -1) return;
  if (sprite.AppliedLayout < 0 || sprite.AppliedLayout > 2) {
    sprite.DrawnCell = 1;
    return;
  }
  const int32_t w = sprite.Columns, v = sprite.ShadowColumns, p = c.pattern, P = patterns;
  // The two earlier movement states count as well, so a short gap between steps does not flash the
  // standing picture.
  const bool standing = !c.moving && !c.movingBefore && !c.movingTwoBefore;
  const bool diagonal =
      c.eightDirGraphic && (c.direction == 1 || c.direction == 3 || c.direction == 7 || c.direction == 9);
  if (!diagonal) {
    // Directions 2, 4, 6 and 8 become rows 0 to 3. Cells are numbered from 1: in layout 0 with 3
    // columns, direction 6 and pattern 1 give 2 * 3 + 1 + 1 = 8.
    const int32_t r = std::clamp<int32_t>((c.direction - 2) / 2, 0, 3);
    sprite.ShadowCell = r * v + p + 1;
    switch (sprite.AppliedLayout) {
      case 0: sprite.DrawnCell = r * w + p + 1; break;
      // Layout 1 keeps the standing picture in the first column and the walk after it: with 4
      // columns, direction 4 and pattern 1 give cell 7 walking and 5 standing.
      case 1: sprite.DrawnCell = standing ? r * w + 1 : r * w + p + 2; break;
      // Layout 2 has standing patterns first and walking ones after them, so walking skips a
      // block: P columns for an eight-way graphic, half the row otherwise.
      default: sprite.DrawnCell = r * w + p + 1 + (standing ? 0 : c.eightDirGraphic ? P : w / 2); break;
    }
  } else {
    // Directions 1, 3, 7 and 9 become rows 0 to 3, and their pictures are in the right half of
    // each row. In layout 0 with 6 columns, direction 9 and pattern 1 give 3 * 6 + 3 + 1 + 1 = 23.
    const int32_t r = c.direction <= 3 ? (c.direction - 1) / 2 : (c.direction - 3) / 2;
    sprite.ShadowCell = v / 2 + r * v + p + 1;
    const int32_t base = r * w + w / 2;
    switch (sprite.AppliedLayout) {
      case 0: sprite.DrawnCell = base + p + 1; break;
      case 1: sprite.DrawnCell = standing ? base + 1 : base + p + 2; break;
      default: sprite.DrawnCell = base + p + 1 + (standing ? 0 : w / 4); break;
    }
  }
  // A forced pattern replaces the choice for any layout from 0 to 2; 0 means none, and one too
  // high for the sheet is ignored.
  if (c.forcedPattern > 0 && c.forcedPattern < EntryCount(sprite.ImageEntry) - 1) sprite.DrawnCell = c.forcedPattern;
}

bool CharacterInBush(const Game_Character& c) {
  // A character that is jumping or raised is above the grass, whatever tile lies below.
  if (CurrentMap.MapNumber < 0 || c.jumpCounter > 0 || c.altitude >= 1) return false;
  const std::vector<int32_t>& flags = CurrentMap.TileFlags;
  auto bush = [&](int32_t x, int layer) {
    // A character is two cells wide and its feet are in the row below cellY. Both lower cells must
    // be bush in the same layer.
    const int32_t index = CurrentMap.TileAt(x, c.cellY + 1, layer);
    return index >= 0 && size_t(index) < flags.size() && (flags[size_t(index)] & TILE_BUSH);
  };
  for (int layer = 2; layer >= 0; --layer)
    if (bush(c.cellX, layer) && bush(c.cellX + 1, layer)) return true;
  return false;
}

void CharacterSprite::Update() {
  Game_Character* found = SpriteCharacter(Code);
  if (found == nullptr) return;
  Game_Character& c = *found;
  DrawOverlayCharChips(*this);
  if (LoadFailed) return;
  c.sprite = this;
  // While the mask screen is in use, each character says whether it is
  // drawn through the mask.
  if (MaskScreen.layerCreated == 1 && c.maskLayer <= 1) LibraryCalls.SetMaskLayerActive(c.maskLayer);
  ChooseSpriteCells(*this, c, PatternCount());
  ScreenX = c.ScreenX(true) + CurrentMap.ShakeOffsetX;
  ScreenY = c.ScreenY(true) + CurrentMap.ShakeOffsetY;
  ScreenZ = c.ScreenZ() + CurrentMap.ShakeOffsetY;
  PriorityBias = c.drawAbove ? 999 : 0;
  BlendKind = c.blendKind;
  // A SoftModeFlag of 1 caps the base at 254, which by itself already leads to alpha blending
  // instead of none.
  int64_t o = std::min<int64_t>(255 - SoftModeFlag, c.opacity);
  // The offset runs from its start value to its final one as the counter falls to 0: from 0 to 100
  // with 15 of 30 left, it is 50.
  o += c.opacityOffset -
       int64_t{c.opacityOffset - c.opacityOffsetStart} * c.opacityFadeCounter / std::max(c.opacityFadeDuration, 1);
  DrawnOpacity = int32_t(std::clamp<int64_t>(o, -255, 255));
  if (DrawnOpacity == 0) return;
  const bool bush = CharacterInBush(c);
  const int mode = BlendModeOf(BlendKind, DrawnOpacity, bush);
  const int parameter = DrawnOpacity / (bush ? 3 : 1);
  // The shadow is drawn in this blend too, not in what the last sprite left.
  LibraryCalls.SetDrawBlending(mode, parameter);
  if (ImageEntry == -1 && OverlayEntries.empty()) return;
  if (ImageEntry != -1 && (EntryCount(ImageEntry) == 0 || DrawnCell >= EntryCount(ImageEntry))) return;
  const int32_t zoom = CurrentMap.ViewEffect[VIEW_CURRENT_ZOOM];
  const int32_t cx = CurrentMap.ViewEffect[VIEW_CURRENT_X], cy = CurrentMap.ViewEffect[VIEW_CURRENT_Y];
  // Moves a point away from the view centre by the zoom: at 200 percent with the centre at 160,
  // 200 becomes 240.
  auto zoomed = [&](int32_t p, int32_t centre) { return int32_t(p + int64_t{p - centre} * (zoom - 100) / 100); };
  const int scale = std::max(DisplayScale, 1);
  SpritePlace at{zoomed(ScreenX, cx), zoomed(ScreenY, cy), zoomed(ScreenZ, cy), zoom, scale, scale != 1 || zoom != 100};
  const int32_t tile = ChipSize, hw = at.Size(HalfCellWidth);
  // The screen size is divided by the display scale because positions are still unscaled here. A
  // tile of margin at the sides and bottom, and four above, keep sprites from vanishing while
  // partly visible.
  if (at.X + hw < -tile || at.X - hw > ScreenWidth / scale + tile || at.F < -4 * tile ||
      at.Y - at.Size(CellHeight) > ScreenHeight / scale + tile)
    return;
  const int32_t shift = GetSystemValue(kCharacterYShift);
  // Added after zooming, so the shift is the same number of pixels at any zoom, and body and
  // shadow move together.
  at.Y += shift;
  at.F += shift;
  DrawShadow(*this, c, at);
  int32_t h[3] = {0, 0, 0};
  const bool highlight = c.flashCounter > 0 || c.pulsePeriod > 0;
  if (highlight) {
    const int64_t period = std::max(c.pulsePeriod, 1);
    // The flash fades with its counter: 10 of 40 left gives 250 of 1000.
    const int64_t flash = int64_t{c.flashCounter} * 1000 / std::max(c.flashDuration, 1);
    // In mode 0 the strength falls to 0 when the phase reaches the period and rises again past it;
    // in other modes it falls in a straight line.
    const int64_t pulse = c.pulsePeriod <= 0 ? 0
                          : c.pulseMode == 0 ? std::llabs(int64_t{c.pulsePhase} - c.pulsePeriod) * 1000 / period
                                             : (int64_t{c.pulsePeriod} - c.pulsePhase) * 1000 / period;
    for (int i = 0; i < 3; ++i) {
      const int shift = 16 - 8 * i;  // red, green, blue
      h[i] = (c.flashCounter > 0 ? Highlight(c.flashColour, shift, flash) : 0) +
             (c.pulsePeriod > 0 ? Highlight(c.pulseColour, shift, pulse) : 0);
    }
    // Brightness cannot exceed 255, so this pass shows just the darkening: -55 draws the channel
    // at 200, while +100 leaves it at 255 for the second pass to add.
    LibraryCalls.SetDrawBrightnessRGB(std::min(255 + h[0], 255), std::min(255 + h[1], 255), std::min(255 + h[2], 255));
  }
  DrawBody(*this, at, bush, mode, parameter, BlendKind + 1, DrawnOpacity);
  if (!highlight) return;
  LibraryCalls.SetDrawBrightnessRGB(std::clamp(h[0], 0, 255), std::clamp(h[1], 0, 255), std::clamp(h[2], 0, 255));
  // Negative channels are 0 here and add nothing. The bush split is off, so the highlight covers
  // the whole figure evenly.
  DrawBody(*this, at, false, kBlendAdd, 255, kBlendAdd, 255);
  RestoreToneBrightness();
}

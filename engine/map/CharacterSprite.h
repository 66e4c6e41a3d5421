// The sprite of one character on the map: the character's sheet or tile chip,
// its shadow and overlay chips kept loaded, the animation cell chosen from the
// facing, pattern and layout, and the drawing with opacity, blending, zoom,
// bush and highlights.
//
// A sprite names its character by a code (a map event's index, the player or
// a party slot) and finds it again every frame, so that rebuilding the event
// list or applying a save never leaves it pointing at a character gone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Game_Character;

inline constexpr int32_t SPRITE_CODE_NONE = INT32_MIN;
inline constexpr int32_t SPRITE_CODE_PLAYER = -10;
inline constexpr int32_t SPRITE_CODE_FIRST_PARTY = -11;  // party slot i: -11 - i
inline constexpr int32_t TILE_BUSH = 0x40;

struct CharacterSprite {
  int32_t ImageEntry = -1;  // loaded-graphics list entry of the sheet or the base tile image
  int32_t DrawnCell = 0;    // position in the entry (cell n at position n); a tile chip's tile + 1
  int32_t ShadowCell = 0;
  int32_t ShadowEntry = -1;
  int32_t Code = SPRITE_CODE_NONE;
  int32_t ScreenX = 0, ScreenY = 0;  // the foot centre, pixels
  int32_t PriorityBias = 0;
  int32_t ScreenZ = 0;
  int32_t DrawnOpacity = 0;
  int32_t BlendKind = 0;
  int32_t AppliedTileGraphic = -1;
  int32_t HalfCellWidth = 0, CellHeight = 0;
  int32_t ShadowHalfCellWidth = 0, ShadowCellHeight = 0;
  std::string AppliedName;
  uint8_t ShadowSwitch = 1;
  uint8_t LoadFailed = 0;
  int32_t CellWidth = 0;
  int32_t AppliedLayout = 0;
  int32_t Columns = 6;
  int32_t ShadowColumns = 0;
  std::vector<int32_t> OverlayEntries;
  std::vector<std::string> AppliedOverlayNames;
  std::vector<int32_t> OverlayHalfWidths, OverlayCellHeights, OverlayWidths;

  CharacterSprite() = default;
  explicit CharacterSprite(int32_t code) : Code(code) {}
  // Brings the images up to date, chooses the cell, places and draws the
  // character for this frame.
  void Update();
};

// The character a sprite code names on the current map, or none.
Game_Character* SpriteCharacter(int32_t code);

// Loads what changed of the sprite's sheet, shadow and overlay chips and
// gives the character its cell size; draws nothing.
void DrawOverlayCharChips(CharacterSprite& sprite);

// The columns of a character sheet by layout and the eight-direction flag.
int32_t SheetColumns(int32_t layout, bool eightDirections, int32_t patterns);
// The cell of the sheet to draw and of the shadow (positions from 1).
void ChooseSpriteCells(CharacterSprite& sprite, const Game_Character& character, int32_t patterns);
// Whether the character stands in a bush of the current map.
bool CharacterInBush(const Game_Character& character);

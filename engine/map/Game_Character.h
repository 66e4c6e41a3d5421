// One character on the map: the player, a party member or a map event.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Game_Character {
  std::string GraphicName;
  int32_t X = 0;  // half cells
  int32_t Y = 0;
  int32_t PixelX = 0;  // offset inside the cell
  int32_t PixelY = 0;
  int16_t Direction = 2;  // 2 down, 4 left, 6 right, 8 up, diagonals 1, 3, 7, 9
  uint8_t EightDirection = 0;
  int32_t HeightOffset = 0;  // pixels the sprite is drawn higher
  std::vector<uint8_t> ByteSettings;
  int32_t StandingPattern = 0;
  int32_t WalkBasePattern = 0;
  int32_t OptionFlag = 0;
  int32_t OptionValue = 1;

  Game_Character() = default;
  Game_Character(const Game_Character&) = default;
  Game_Character& operator=(const Game_Character&) = default;
  virtual ~Game_Character() = default;

  // Takes up what the character's owner decides anew (an event its page).
  virtual void Refresh() {}
  void SetGraphicName(const std::string& name);
  // Moves by pixels, crossing half cells as the offset passes half a tile.
  void ShiftByPixels(int32_t dx, int32_t dy);
};

// What the shell uses of the current map, the characters and the map
// renderer.  The bodies here are the least forms: a map without tiles or
// events, a player that stands still and a renderer that draws nothing.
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

  void SetGraphicName(const std::string& name);
  // Moves by pixels, crossing half cells as the offset passes half a tile.
  void ShiftByPixels(int32_t dx, int32_t dy);
};

inline constexpr int PLAYER_FOLLOWER_COUNT = 5;

struct Game_Player : Game_Character {
  // A follower without a graphic is absent.
  Game_Character Followers[PLAYER_FOLLOWER_COUNT];
  // The followers present before the first absent one.
  int FollowerCount() const;
};

struct EventInterpreter;
struct CharacterSprite;

struct MapState {
  int32_t MapNumber = -1;  // -1 before the first map
  int32_t ScrollX = 0;     // quarter pixels
  int32_t ScrollY = 0;
  int32_t Width = 0;       // cells
  int32_t Height = 0;
  uint8_t LoopX = 0;       // the map wraps horizontally
  uint8_t LoopY = 0;
  int32_t EventCount = 0;
  uint8_t PendingTransfer = 0;
  int32_t TransferMap = 0, TransferX = 0, TransferY = 0;
  uint8_t MapChanged = 0;
  uint8_t ReloadMapData = 0;  // test play: reload the map file at the next reset
  uint8_t ScrollSetup = 0;    // set around the scroll update of a reset
  uint8_t PanoramaChanged = 0;  // the renderer loads the new image next frame
  uint8_t FogChanged = 0;

  void UpdateScroll();
  void Setup(int32_t mapNumber);
  void LoadMapData(int32_t mapNumber);
  // The sprite of a map event, in map event order (none without a map).
  CharacterSprite* EventSprite(int32_t index);
  // The first interpreter of a map event, or none.
  EventInterpreter* EventInterpreterOf(int32_t index);
};

struct CharacterSprite {
  const Game_Character* Character = nullptr;
};

struct MapRenderer {
  int32_t Generation = 0;
};

// Set when a character's graphic file changes; the map renderer reloads the
// character sprites on its next frame and clears it.
extern int32_t CharacterGraphicsChanged;

struct ScrollLayerState {
  int32_t X = -1, Y = -1;
  int32_t SpeedX = 0, SpeedY = 0;
};

extern MapState CurrentMap;
extern Game_Player Player;

void UpdatePlayerMovement(Game_Player& player, int a, int b);
void UpdatePanoramaScroll(ScrollLayerState& panorama);
void UpdateFogScroll(ScrollLayerState& fog);
void MapRendererRefreshTileset(MapRenderer& renderer);
void CheckTilesetImages(MapRenderer& renderer);
void DrawOverlayCharChips(CharacterSprite& sprite);
void DrawTileLayers(MapRenderer& renderer, int first, int last);

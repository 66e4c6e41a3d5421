// One character on the map: the player, a party member or a map event.
//
// Cell positions are in half tiles; the drawn (precise) position is in
// quarter pixels: a character standing on its cell has precise x = cellX x
// tile size x 2 + pixelOffsetX x 4.  Movement, animation and wait counters
// advance by the frame divisor T per frame, the effect counters by 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/MoveRoute.h"

struct CharacterSprite;
struct MapState;
struct SaveStream;

inline constexpr int32_t CHARACTER_PLAYER = -2;
inline constexpr int32_t CHARACTER_FIRST_MEMBER = -3;  // -3 to -7 party members 1 to 5
inline constexpr int CHARACTER_OVERLAY_LAYERS = 5;
inline constexpr int32_t CHARACTER_ENDLESS_SHAKE = 100000;

struct Game_Character {
  std::string graphicName;
  int32_t characterId = CHARACTER_PLAYER;
  int32_t cellX = 0, cellY = 0;
  int32_t preciseX = 0, preciseY = 0;
  int32_t tileGraphic = -1;
  int16_t opacity = 255;
  int16_t blendKind = 0;
  int16_t direction = 2;
  int16_t pattern = 1;
  int16_t standingPattern = 0;
  int16_t pageDirection = 2;
  int16_t graphicLayout = 0;  // 0 plain, 1 "T.png", 2 "TX.png", -1 "$.png"
  uint8_t routeActive = 0;    // a forced route runs
  uint8_t passThrough = 0;
  uint8_t isPlayer = 0;
  uint8_t eightDirGraphic = 0;
  int16_t moveType = 0;  // 0 none, 1 custom route, 2 random, 3 approach the player
  int16_t moveSpeed = 3;
  int16_t animSpeed = 2;
  int16_t moveFrequency = 6;
  int16_t animStep = 0;
  int16_t animBasePattern = 0;
  int32_t stopCounter = 0;
  int32_t jumpCounter = 0;
  int32_t jumpHalf = 0;
  int32_t routeWait = 0;
  int32_t directionBeforeEvent = 0;
  MoveRoute route;
  MoveRoute savedRoute;
  int16_t routeIndex = 0;
  int16_t savedRouteIndex = 0;
  uint8_t walkAnimation = 1;
  uint8_t stepAnimation = 0;
  uint8_t directionFix = 0;
  uint8_t drawAbove = 0;
  uint8_t turnedForEvent = 0;
  int32_t stepSize = 1;
  uint8_t tallCollision = 0;
  uint8_t diagonalSlide = 0;
  uint8_t pathSlide = 0;
  int16_t appliedShadow = -1;
  uint8_t erased = 0;
  uint8_t isPartyMember = 0;
  uint8_t steppedThisFrame = 0;
  uint8_t moving = 0;
  uint8_t movingBefore = 0;
  int32_t altitude = 0;  // pixels the graphic is lifted
  std::vector<int32_t> reservedInts;
  int32_t cellWidth = 0, cellHeight = 0;
  uint32_t flashColour = 0;
  int32_t flashDuration = 1;
  int32_t flashCounter = 0;
  int32_t shakeAmplitudeX = 0, shakeAmplitudeY = 0;
  int32_t shakeCount = 0;
  int32_t shakeHalfPeriod = 1;
  int32_t shakePhase = 0;
  int32_t drawOffsetX = 0, drawOffsetY = 0;
  uint32_t pulseColour = 0;
  int32_t pulsePeriod = 0;
  int32_t pulsePhase = 0;
  int32_t pulseMode = 0;
  int32_t lastStepDirection = 0;
  uint8_t movingTwoBefore = 0;
  std::vector<uint8_t> attributeBytes{0};  // byte 0 the shadow number
  std::vector<int32_t> stepHistory;        // the player's steps, newest first
  int32_t opacityOffset = 0;
  int32_t opacityOffsetStart = 0;
  int32_t opacityFadeCounter = 0;
  int32_t opacityFadeDuration = 0;
  std::vector<std::string> overlayChips;
  int32_t forcedPattern = 0;
  int32_t overlayChanged = 0;
  uint8_t maskLayer = 0;
  CharacterSprite* sprite = nullptr;
  int32_t pixelOffsetX = 0, pixelOffsetY = 0;
  int32_t pixelMoveActive = 0;
  int32_t pixelCellChanged = 0;
  int32_t pixelMoveX = 0, pixelMoveY = 0;
  int32_t pixelDeltaX = 0, pixelDeltaY = 0;
  int32_t pixelDeltaXBefore = 0, pixelDeltaXTwoBefore = 0;
  int32_t pixelDeltaYBefore = 0, pixelDeltaYTwoBefore = 0;
  std::vector<int32_t> trailX, trailY;  // the player's pixel moves, newest first
  uint8_t pixelMovedThisFrame = 0;
  double animTimer = 0.0;

  Game_Character();
  Game_Character(const Game_Character&) = default;
  Game_Character& operator=(const Game_Character&) = default;
  virtual ~Game_Character() = default;

  // Takes up what the character's owner decides anew (an event its page).
  virtual void Refresh() {}
  void ApplyBasicSettings();
  void Update();
  void UpdateMove();
  bool UpdateMovingFlag();
  // Screen x of the horizontal centre and y of the foot line, in pixels.
  int32_t ScreenX(bool wrap) const;
  int32_t ScreenY(bool wrap) const;
  // The drawing order: the foot line without the jump arc and the altitude.
  int32_t ScreenZ() const;
  void SetGraphicName(const std::string& name);
  void SetOverlayChip(const std::string& file, int32_t layer);
  // Moves by pixels, crossing half cells as the offset passes half a tile.
  void MoveByPixels(int32_t dx, int32_t dy);

  // Whether the character at cell (x, y) may step in direction dir (0 the
  // cell itself).
  bool IsPassable(int32_t x, int32_t y, int32_t dir) const;
  // Steps: true when the character moved.
  bool StepDown(bool turnFirst);
  bool StepLeft(bool turnFirst);
  bool StepRight(bool turnFirst);
  bool StepUp(bool turnFirst);
  bool StepDownLeft(bool turnFirst);
  bool StepDownRight(bool turnFirst);
  bool StepUpLeft(bool turnFirst);
  bool StepUpRight(bool turnFirst);
  // The step in a keypad direction (1 to 9 but 5); false for any other.
  // These are the plain steps: every composite move here takes them.
  bool StepInDirection(int32_t dir, bool turnFirst);
  void MoveRandom();
  // Toward the player's own cell, whatever its pixel offsets.
  void MoveTowardPlayer();
  void MoveAwayFromPlayer();
  // Toward a character (a: event number, -2 the player, -3 to -7 members),
  // one cell further on an axis where it stands a quarter tile or more past
  // its cell; or, byCharacter clear, toward tile (a, b).
  void MoveToward(bool byCharacter, int32_t a, int32_t b);
  void StepBackward();
  void TurnRight();
  void TurnLeft();
  void TurnTowardPlayer();
  void TurnAwayFromPlayer();
  void FaceVector(int32_t dx, int32_t dy);
  void Jump(int32_t dx, int32_t dy);

 protected:
  // The step a composite move takes: the plain one, or an event's own.
  using StepForm = bool (*)(Game_Character& character, int32_t dir, bool turnFirst);
  void MoveRandomBy(StepForm step);
  void MoveTowardPlayerBy(StepForm step);

 private:
  bool PassableFrom(int32_t x, int32_t y, int32_t dir) const;
  bool StraightStep(int32_t dir, bool turnFirst);
  bool DiagonalStep(int32_t dir, bool turnFirst);
  void Face(int32_t dir);
  // The move toward cell (tx, ty), nothing when the character stands on it.
  void MoveTowardCell(StepForm step, int64_t tx, int64_t ty);
  void StepToward(StepForm step, int64_t dx, int64_t dy, bool away);
  void RecordPlayerStep(int32_t dir);
  void DropOffsetsAfter(int32_t dir);
  void PixelMoveAxis(int32_t delta, bool horizontal);

 public:
  void Save(SaveStream& stream) const;
  bool Load(SaveStream& stream);

  // Precise position of standing exactly on the cell.
  int32_t TargetX() const;
  int32_t TargetY() const;
};

// Whether no blocking map event stands at cell (x, y).
bool IsCellFreeOfEvents(int32_t x, int32_t y);
// Whether a map event that is not erased stands on whole cell (x, y), the
// cell wrapped into the map.
bool IsEventAtCell(int32_t x, int32_t y);
// Places the character at (x, y): tiles when half is 0, half tiles when 1;
// a position outside the map is reported and brought inside.  The map is
// the current map unless one is given.
void ClampCharacterIntoMap(Game_Character& character, int32_t x, int32_t y, int32_t half);
void ClampCharacterIntoMap(Game_Character& character, int32_t x, int32_t y, int32_t half, const MapState& map);

// The pattern count of character sheets (basic-settings byte 7).
int PatternCount();
// The speed table entry of a speed index for the character, quarter pixels
// per frame.
int32_t MoveSpeedOf(const Game_Character& character);

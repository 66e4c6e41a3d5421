// The game scene: the one scene object that lives through the whole run,
// the outer loop of new games that rebuilds the game records, and the inner
// loop that calls the current scene until it asks for a new game or the end.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/map/MapStateServices.h"
#include "engine/presentation/ChoiceWindow.h"
#include "engine/presentation/MessageWindow.h"

// The frame-pacing fields of the scene.
struct FramePacing {
  uint8_t DrawDecision = 0;
  float DrawAccumulator = 1.0f;
  int32_t FrameStartMs = 0;
  int32_t Target = 16;
  int32_t NormalTarget = 16;
  int32_t ThreeFrameLimit = 49;
  int32_t LastDurations[3] = {16, 16, 16};  // newest first
  uint64_t FrameStartUs = 0;
  uint8_t Drawn = 0;
  // The slow branch's lateness and skip counter (0 on entry).
  int32_t Lateness = 0;
  int32_t SkipCounter = 0;
};

struct SpriteDrawOrder {
  std::vector<std::vector<int32_t>> Lists[3];
  int32_t CursorList = 0, CursorRow = 0, CursorIndex = 0;
  int32_t RowUnit = 4;
  int32_t FirstRowOffset = 0;  // rows of tiles kept above row 0 while zoomed (-1 one tile)
  int32_t Base = 0;            // rows added before row 0
  int32_t RowsDrawn = 0;
  int32_t RowLimit = 0;
};

struct GameScene;
using SceneFunction = void (*)(GameScene& scene);

inline constexpr int PARTY_SPRITE_COUNT = 5;

struct GameScene {
  CharacterSprite PlayerSprite;
  std::vector<CharacterSprite> PartySprites;
  MapRenderer Renderer;
  int32_t ViewX = 0, ViewY = 0;
  ScrollLayerState Panorama, Fog;
  std::vector<CharacterSprite> EventSprites;
  SpriteDrawOrder DrawOrder;
  MessageWindowRecord MessageWindow;
  TextRenderer SecondRenderer;
  int32_t GraphHandle = -1;
  ChoiceWindowRecord ChoiceWindow;
  FramePacing Pacing;
  SceneFunction SceneTable[2] = {nullptr, nullptr};
};

// Chip size / 8 for 16, 32 and 40; / 12 for 48.
int32_t RowUnitOfChipSize(int chipSize);

// The map from common-event name to number, made again from the list.
void RebuildCommonEventNameMap();
void GameSceneConstruct(GameScene& scene);
void GameSceneReset(GameScene& scene);
void ReloadSceneWindowResources(GameScene& scene);
void GameSceneDestroy(GameScene& scene);
void RunGameScene(GameScene& scene);
// The set-up in MainRoutine after the databases are loaded.
void GameSceneSetUp(GameScene& scene);

// One pass of the outer loop: the game records rebuilt for a new game.
void StartNewGame(GameScene& scene);
// The outer and inner loops until the end or the window closes; the scene
// is destroyed at the end.
void RunSceneLoop(GameScene& scene);

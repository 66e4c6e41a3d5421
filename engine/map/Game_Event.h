// A map event while its map is the current map: its character, its copy of
// the map file's event, and the page whose start conditions hold.
//
// Trigger kinds: 0 confirm key, 1 automatic, 2 parallel, 3 player touch,
// 4 event touch.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/data/MapData.h"
#include "engine/map/Game_Character.h"

struct EventInterpreter;

inline constexpr int32_t EVENT_TRIGGER_CONFIRM = 0;
inline constexpr int32_t EVENT_TRIGGER_AUTO = 1;
inline constexpr int32_t EVENT_TRIGGER_PARALLEL = 2;
inline constexpr int32_t EVENT_TRIGGER_PLAYER_TOUCH = 3;
inline constexpr int32_t EVENT_TRIGGER_EVENT_TOUCH = 4;

struct Game_Event : Game_Character {
  int32_t mapId = -1;
  // One interpreter while the active page is parallel (in its own node, so
  // that it stays where it is while the event list moves).
  std::vector<std::unique_ptr<EventInterpreter>> parallelInterpreter;
  int32_t activePage = -1;
  EventPage page;
  int32_t triggerKind = 0;
  uint8_t startFlag = 0;
  MapEvent mapEvent;
  std::vector<EventCommand> commands;
  int32_t eraseCounter = -1;
  int32_t eraseDuration = -1;  // -1 while no erase runs
  int32_t eraseStartOpacity = 0;

  Game_Event() = default;
  Game_Event(Game_Event&&) noexcept = default;
  Game_Event& operator=(Game_Event&&) noexcept = default;
  ~Game_Event() override;
  // Builds the event of map mapId at its position, on its page, placed into
  // the given map (the current map unless one is given).
  Game_Event(int32_t mapId, const MapEvent& event);
  Game_Event(int32_t mapId, const MapEvent& event, const MapState& map);

  void Refresh() override;
  // The event's part of a frame.
  void Update();
  bool CanBeOverlapped() const;
  // The touch test of a step toward cell (x, y).
  void EventTouchAt(int32_t x, int32_t y);
  void EventOverlapCheck();
  // The event steps: a step that is blocked, or any step of a page with a
  // trigger height, first tests whether it touches the player; then the
  // plain step.  They hide the plain steps, which a forced route and the
  // moves of Game_Character take.
  bool StepInDirection(int32_t dir, bool turnFirst);
  // The event forms of three moves, built on the event steps.
  void MoveRandom();
  void MoveTowardPlayer();
  void StepForward();
  // Trigger width and height of the active page (0 without one).
  int32_t TriggerWidth() const;
  int32_t TriggerHeight() const;
  bool Erasing() const { return eraseDuration != -1; }
};

// The main interpreter runs nothing.
bool MainInterpreterIdle();

/*
 * Looks events up by number in CurrentMap.Events and changes them in place for the interpreter. A
 * start travels through flags: RequestMapEventStart sets startFlag, TakeMapEventStart picks the
 * first flagged event in list order and turns it, and RestoreMapEventFacing later puts the old
 * direction back. Returned pointers lead into the map's own storage, so they last only as long as
 * those elements stay in place.
 */
#include "engine/map/MapEventNeighbours.h"

#include "engine/map/Game_Event.h"
#include "engine/map/MapState.h"

Game_Event* FindGameEvent(int32_t eventNumber) {
  for (Game_Event& event : CurrentMap.Events)
    if (event.mapEvent.Id == eventNumber) return &event;
  return nullptr;
}

Game_Character* MapEventCharacter(int32_t eventNumber) { return FindGameEvent(eventNumber); }

const std::vector<EventCommand>* MapEventPage(int32_t eventNumber, int32_t page) {
  Game_Event* event = FindGameEvent(eventNumber);
  if (event == nullptr) return nullptr;
  // Without an active page the result is null, not a pointer to an empty list.
  if (page < 0) return event->activePage >= 0 ? &event->commands : nullptr;
  if (static_cast<size_t>(page) >= event->mapEvent.Pages.size()) return nullptr;
  return &event->mapEvent.Pages[static_cast<size_t>(page)].Commands;
}

int32_t TakeMapEventStart(std::vector<EventCommand>& commands) {
  for (Game_Event& event : CurrentMap.Events) {
    if (!event.startFlag) continue;
    // An auto event keeps its flag, so the next call can return it again; other kinds start once
    // per request.
    if (event.triggerKind != EVENT_TRIGGER_AUTO) event.startFlag = 0;
    // Saves the facing on the first start only; a repeat before RestoreMapEventFacing would
    // overwrite it with the already turned direction.
    if (!event.turnedForEvent) {
      event.directionBeforeEvent = event.direction;
      event.TurnTowardPlayer();
      event.turnedForEvent = 1;
    }
    commands = event.commands;
    return event.mapEvent.Id;
  }
  return -1;
}

void RequestMapEventStart(int32_t eventNumber, int32_t page) {
  Game_Event* event = FindGameEvent(eventNumber);
  if (event == nullptr || event->erased || event->commands.empty()) return;
  if (page >= 0 && static_cast<size_t>(page) >= event->mapEvent.Pages.size()) return;
  event->startFlag = 1;
}

void RefreshMapEvents() { CurrentMap.RefreshEvents(); }

void RestoreMapEventFacing(int32_t eventNumber) {
  Game_Event* event = FindGameEvent(eventNumber);
  if (event == nullptr) return;
  event->turnedForEvent = 0;
  if (!event->directionFix && event->directionBeforeEvent != 0)
    event->direction = static_cast<int16_t>(event->directionBeforeEvent);
}

bool EraseMapEvent(int32_t eventNumber, int32_t fadeFrames) {
  Game_Event* event = FindGameEvent(eventNumber);
  if (event == nullptr) return false;
  event->eraseStartOpacity = event->opacity;
  event->eraseCounter = event->eraseDuration = fadeFrames;
  return true;
}

EventInterpreter* MapState::EventInterpreterOf(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= Events.size()) return nullptr;
  Game_Event& event = Events[static_cast<size_t>(index)];
  return event.parallelInterpreter.empty() ? nullptr : event.parallelInterpreter.front().get();
}

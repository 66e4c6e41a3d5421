// What the interpreter asks of the current map's events.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/data/EventCommand.h"

struct Game_Character;
struct Game_Event;

// The event of the current map with the number, or none.
Game_Event* FindGameEvent(int32_t eventNumber);
Game_Character* MapEventCharacter(int32_t eventNumber);
// Page `page` of the event's commands; negative: the active page's.
const std::vector<EventCommand>* MapEventPage(int32_t eventNumber, int32_t page);
// The first event that asks to start: its commands copied, its facing turned
// toward the player; its number, or -1.
int32_t TakeMapEventStart(std::vector<EventCommand>& commands);
void RefreshMapEvents();
void RestoreMapEventFacing(int32_t eventNumber);
// Asks the main interpreter to start the event: when it is on the map, not
// erased, its active page has commands and `page` is below its page count.
void RequestMapEventStart(int32_t eventNumber, int32_t page);
// Starts the erase fade of the event; false when there is none.
bool EraseMapEvent(int32_t eventNumber, int32_t fadeFrames);

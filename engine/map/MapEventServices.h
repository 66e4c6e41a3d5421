// The events of the current map as the data layer holds them: finding an
// event by its number and testing the start conditions of an event page.
//
// A page's start condition k is used when its flag byte is not 0; the low
// four bits of the flag byte less one are then the comparison operator of
// NumberComparisonHolds (1 >, 2 >=, 3 =, 4 <=, 5 <, 6 not equal, 7 all bits
// set) between the variable the condition names and its value.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/data/MapData.h"

// The events of the current map, in the order of the map file (filled when
// the map is loaded).
extern std::vector<MapEvent> CurrentMapEvents;

// The position of the event in the current map's event list, -1 when there
// is none.
int32_t FindMapEventIndex(int32_t mapEvent);

// True when every used start condition of the page holds.  The self
// variables of "this" event (1100000 + n) are read as those of mapEvent on
// the current map.
bool CheckEventPageConditions(const EventPage& page, int32_t mapEvent);

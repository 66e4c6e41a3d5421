// Lists of graph handles that the engine loaded and releases together.
#pragma once

#include <cstdint>
#include <vector>

// Deletes every graph handle of the list and empties it.  Graph handles are
// not made yet, so the list holds none to delete and is only emptied.
void DeleteGraphicList(std::vector<int32_t>& list);

// What the frame update and the reset use of the download service and of
// the engine's list of loaded graphs.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/data/GraphicList.h"
#include "engine/data/NetServices.h"

// The graph handles the engine loaded for the current game.
extern std::vector<int32_t> LoadedGraphicList;

// What the frame update and the reset use of the download service and of
// the engine's list of loaded graphs.  The download poll beside this header
// is a least form: no download runs.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/data/GraphicList.h"
#include "engine/data/NetServices.h"

// The graph handles the engine loaded for the current game.
extern std::vector<int32_t> LoadedGraphicList;

// Polls a running download and publishes its progress; once per frame.
void PollNetRequest();

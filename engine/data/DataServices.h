// What the frame update and the reset use of the download service and of
// the engine's list of loaded graphs.  The bodies beside this header are the
// least forms: no download runs and the list holds no graphs.
#pragma once

#include <cstdint>
#include <vector>

// The graph handles the engine loaded for the current game.
extern std::vector<int32_t> LoadedGraphicList;

// Polls a running download and publishes its progress; once per frame.
void PollNetRequest();
// Stops a running download.
void AbortNetRequest();
// Deletes every graph handle of the list and empties it.
void DeleteGraphicList(std::vector<int32_t>& list);

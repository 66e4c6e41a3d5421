// The data reload of test play and the saving of the debug window's text.
// The screen reloads are engine/presentation/TestPlayReloads.h.
#pragma once

#include "engine/presentation/TestPlayReloads.h"

// Reloads the common events, the user and system databases, the tilesets
// and the current map's events from the files edited meanwhile; the map
// scroll position and the changeable database (the running game's own
// data) stay.
void ReloadEventData();
// Writes the debug text to "DebugLog.txt" with LF line ends and plain
// backslashes, opens it in the desktop's viewer and says so through the
// runtime error report.
void SaveDebugLog();

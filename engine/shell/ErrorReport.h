// The panel of the runtime error report (ReportRuntimeError,
// engine/base/ErrorReportHook.h) and what the report asks of the running
// game; the texts naming where an error happened are
// engine/interpreter/ErrorLocation.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/base/ErrorReportHook.h"

// Where a long panel line is split: half its bytes, moved back to the start
// of the UTF-8 character that holds the half.
std::size_t SplitPointOfLongLine(std::string_view text);
// Puts the panel and the game's scene into ErrorReportNeighbours.
void InstallErrorReportPanel();

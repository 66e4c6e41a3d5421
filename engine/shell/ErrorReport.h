// The runtime error report (ReportRuntimeError, declared for every floor in
// engine/base/ErrorReportHook.h); the texts naming where an error happened
// are engine/interpreter/ErrorLocation.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/base/ErrorReportHook.h"

inline constexpr const char* ERROR_LOG_FILE_NAME = "Game_ErrorLog.txt";
inline constexpr const char* ERROR_LOG_SEPARATOR = "--------------------";

// Where a long panel line is split: half its bytes, moved back to the start
// of the UTF-8 character that holds the half.
std::size_t SplitPointOfLongLine(std::string_view text);
// The text with the executable's folder cut off: through its first
// occurrence (anywhere: whole) or only as a prefix (prefixOnly).
std::string CutExeFolder(std::string_view text, bool prefixOnly);

// The runtime error report (ReportRuntimeError, declared for the data layer
// in engine/base/ErrorReportHook.h) and the texts naming where an error
// happened: the event, the line and the chain of calls that reached it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/base/ErrorReportHook.h"
#include "engine/interpreter/InterpreterServices.h"

inline constexpr const char* ERROR_LOG_FILE_NAME = "Game_ErrorLog.txt";
inline constexpr const char* ERROR_LOG_SEPARATOR = "--------------------";

// "処理地点:【" ... "】" of the current interpreter (or the current location)
// with the caller chain.
std::string FormatErrorLocation();
// The chain upwards from interp to its first caller (" <- "), or downwards
// from the topmost caller along the first children (" -> "); entries joined
// with CR LF.  Empty for no interpreter.
std::string FormatEventCallTrace(const EventInterpreter* interp, bool upwards);

// Where a long panel line is split: half its bytes, moved back to the start
// of the UTF-8 character that holds the half.
std::size_t SplitPointOfLongLine(std::string_view text);
// The text with the executable's folder cut off: through its first
// occurrence (anywhere: whole) or only as a prefix (prefixOnly).
std::string CutExeFolder(std::string_view text, bool prefixOnly);

// The texts naming where a runtime error happened: the event, the line and
// the chain of calls that reached it.
#pragma once

#include <string>

struct EventInterpreter;

// "処理地点:【" ... "】" of the current interpreter (or the current location)
// with the caller chain.
std::string FormatErrorLocation();
// The chain upwards from interp to its first caller (" <- "), or downwards
// from the topmost caller along the first children (" -> "); entries joined
// with CR LF.  Empty for no interpreter.
std::string FormatEventCallTrace(const EventInterpreter* interp, bool upwards);
// The data layer's reports name their location through FormatErrorLocation.
void InstallErrorLocation();

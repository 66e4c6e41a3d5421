// The runtime error reports of the interpreter: catalogue texts with their
// values filled in after the lookup, and the location of the running event.
#pragma once

#include <string>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/TextUtil.h"
#include "engine/interpreter/ErrorLocation.h"

// Where the interpreter's reports go: the runtime error report, or what a
// test puts in its place.
using InterpreterReportFunction = void (*)(const std::string& text1, const std::string& text2,
                                           const std::string& text3);
extern InterpreterReportFunction ReportInterpreterError;

inline std::string CatalogueText(const char16_t* key) { return GetMessageTextUtf8(key); }

template <typename... Values>
std::string CatalogueFormat(const char16_t* key, Values... values) {
  return FormatText(GetMessageTextUtf8(key), values...);
}

// The report of a message, the location and an empty text, in that order.
inline void ReportAtLocation(const std::string& message) { ReportInterpreterError(message, FormatErrorLocation(), ""); }

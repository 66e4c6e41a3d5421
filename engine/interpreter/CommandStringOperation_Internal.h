// What the string operation command shares with its file, folder and query
// operations.  Each operation replaces the source with its result and
// answers true, or answers false after a refusal (nothing is stored).
#pragma once

#include <string>

#include "engine/interpreter/EventInterpreter.h"

// A file read (plain folders and archives) or one of the "<<...>>" queries.
bool ReadFileOrQuery(EventInterpreter& interp, const EventCommand& command, std::string& source);
// The content written as the file the name gives (the target is not
// changed); false when nothing was written.
bool WriteTextToFile(const std::string& name, const std::string& content);
// The entries of a folder below the game folder, one a line.
bool ListFolder(std::string& source);
// The file's bytes as Base64 text.
bool ReadFileAsBase64(std::string& source);

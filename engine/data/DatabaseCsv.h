// Database types as comma-separated text files: a run of entries of one type
// written out with a header line of field names, and such a file read back
// into a run of entries.  Files are UTF-8 with a byte-order mark when
// written; a file read without one is taken as UTF-8 when it is well formed,
// otherwise its texts are converted from the game's code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/data/Database.h"

// Reads the file (through the file layer, archives included) into entries
// start, start + 1, ... of the type, at most count rows, storing only when
// store is set; the number of rows read.  A file that cannot be opened is
// reported and reads 0 rows, as is a name that could leave the game folder.
int32_t ImportDatabaseCsv(Database& db, const std::string& file, int32_t type, int32_t start, int32_t count,
                          bool store);
// The rows of a file already in memory, as ImportDatabaseCsv reads them.
int32_t ParseDatabaseCsv(Database& db, std::string_view bytes, int32_t type, int32_t start, int32_t count, bool store);

// Writes the header and entries start .. start + count - 1 (those that exist)
// of the type into the file, replaced whole (through a temporary file beside
// it); false when the type is missing or the file cannot be written.  A name
// that could leave the game folder, the program file and the data files of
// "BasicData" are refused and reported.
bool ExportDatabaseCsv(Database& db, const std::string& file, int32_t type, int32_t start, int32_t count);
// The bytes ExportDatabaseCsv writes.
std::string FormatDatabaseCsv(Database& db, int32_t type, int32_t start, int32_t count);

// File and path helpers of the engine: the check that keeps paths inside the
// game folder, folder creation, text files and the error log, whole-file reads
// through the file layer (archives included).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// False when the path could leave the game folder: "//", "\\\\", "..", a drive
// colon, "%" forms, a leading "/", "\\" or "~", or a NUL byte.
bool IsSafeRelativePath(std::string_view path, int flag);
// Creates every folder of the relative path below base (backslashes taken as
// slashes, "." and ".." levels and empty levels dropped).  The last level is a
// folder only when the path ends with a slash.  The current folder is not
// changed.  False when a folder cannot be made.
bool CreateFolderPath(std::string_view path, std::string_view base);
// Writes the text as the whole file; a failure is shown in a box.
bool WriteTextFile(std::string_view text, const std::string& fileName);
// Appends the text to the error log file, creating it when missing.
bool WriteErrorLog(const std::string& path, std::string_view text);
bool IsMovieFileName(std::string_view path);

inline constexpr int64_t DATA_FILE_SIZE_LIMIT = int64_t{1} << 30;
// The whole file, read through the file layer: 1 read, 0 missing, -1 it
// cannot be read whole or is larger than the limit.
int ReadWholeDataFile(const std::string& path, std::vector<uint8_t>& bytes);

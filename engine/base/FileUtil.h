// File and path helpers of the engine: the check that keeps paths inside the
// game folder, folder creation, text files and the error log, whole-file reads
// through the file layer (archives included).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/WinTypes.h"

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
// At most `limit` bytes from the start of the file, read through the file
// layer, however large the file is (a short file gives what it holds): 1
// read, 0 missing.
int ReadDataFileStart(const std::string& path, size_t limit, std::vector<uint8_t>& bytes);

// ---------------------------------------------------------------- writes inside the game folder

// True when a file at the path (relative to the current folder, or absolute)
// lies inside the game folder (the executable's folder; the current folder
// while that is not known) with every link resolved: the real path of its
// nearest existing folder is the game folder's real path or below it.
bool IsInsideGameFolder(const std::string& path);
// IsInsideGameFolder, and a link as the path's last component resolves
// inside the game folder too: a read through the path stays inside.
bool IsReadInsideGameFolder(const std::string& path);
// For a file that game data or an event names (the game data folder's files
// among them): false when the path lies below the game folder by its letters
// but what exists of it on disk resolves outside (a folder link along it, a
// link at the name).  Names that leave the folder by their letters are the
// name checks' to refuse.
bool IsGameFileReadAllowed(const std::string& path);
// True when a file, not a folder, stands where a folder along the path goes
// (a file "Save" where "Save/SaveData01.sav" needs its folder).
bool IsFileInFolderPlace(const std::string& path);
// True when the path names a file that no write an event names may replace:
// the program file in the game folder, or a ".dat" or ".project" file of the
// game data folder's "BasicData" (letters regardless of case, links in the
// folders resolved).
bool IsProtectedGameFile(const std::string& path);
// True when the path names the program file in the game folder (letters
// regardless of case, links in the folders resolved).
bool IsGameProgramFile(const std::string& path);
// True when the path's last component is a symbolic link.
bool IsLinkPath(const std::string& path);

// Writes the bytes of a file, as WriteFile does; 0 when all were written.
using FileWriteFunction = int (*)(HANDLE file, const void* data, DWORD size, DWORD* written);
// Writes the bytes to "<path>.tmp" beside the file and renames that onto the
// path in one step, the folder synced after, so that the file is either the
// old one or the whole new one. A link at the path is replaced, never written
// through. The system error, or ERROR_SUCCESS; on failure the temporary file
// is removed and the old file is left as it was.
DWORD ReplaceFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, FileWriteFunction write);

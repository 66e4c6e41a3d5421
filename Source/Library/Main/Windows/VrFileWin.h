// The plain-file side of the file layer over the system's files: read-only
// files with an optional file-access thread, write-only files, temporary
// files, deletion and the current folder.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"

namespace ViRer {

// One plain file opened for reading.
struct WinReadFile;

// Opens a file for reading; with useAccessThread every read is done by a
// thread of its own.  Null when the file cannot be opened.
WinReadFile* WinReadFile_Open(const WCHAR* path, int useAccessThread);
LONGLONG WinReadFile_GetSize(const WinReadFile* file);
// Reads up to length bytes at offset; the bytes read.
size_t WinReadFile_ReadAt(WinReadFile* file, LONGLONG offset, void* buffer, size_t length);
// 1 while a read of the access thread is under way.
int WinReadFile_IsBusy(const WinReadFile* file);
void WinReadFile_Close(WinReadFile* file);

// 1 for an existing file, 2 for an existing folder, 0 when absent.
int WinFile_Exists(const WCHAR* path);

// Deletes an existing file and creates it anew for writing; null on failure.
HANDLE WriteOnlyFileOpen(const WCHAR* path);
HANDLE WriteOnlyFileOpen(const char* path);
// Writes the bytes and stores the count written when a pointer is given; 0,
// or -1 when the write failed.
int WriteOnlyFileWrite(HANDLE file, const void* data, DWORD size, DWORD* written);
int WriteOnlyFileClose(HANDLE file);

// Creates an empty file "tmp....<extension>" in the system's temporary
// folder, writes its full path into pathBuffer (bufferBytes bytes) and
// returns it opened for writing; 0 on failure.
HANDLE CreateTempFile(WCHAR* pathBuffer, size_t bufferBytes, const WCHAR* extension);
// Deletes a file; a missing file is no error.  0, or -1.
int DeleteFileByName(const WCHAR* path);
int DeleteFileByName(const char* path);

// The current folder: "/" between levels.
int WinFile_ChDir(const WCHAR* path);
int WinFile_GetDir(WCHAR* buffer, size_t bufferUnits);

}  // namespace ViRer

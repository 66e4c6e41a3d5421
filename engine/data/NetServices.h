// The download service's start and end: the download cache folder removed
// at start, a running download stopped at the end.
#pragma once

#include <string>

inline constexpr const char* NET_DOWNLOAD_FOLDER = "_NetDownloadData";

// Removes the folder "_NetDownloadData" of the game folder (which ends in
// "/") and everything in it.  Links inside it are removed themselves and
// never followed, so nothing outside the folder is touched.  False when the
// game folder is empty or something could not be removed; true when the
// folder is gone (or was never there).
bool RemoveNetDownloadFolder(const std::string& gameFolder);
// Stops a running download.  No download is started yet, so there is
// nothing to stop.
void AbortNetRequest();

// The download service: requests taken one at a time, the download cache
// folder removed at start, a running download stopped at the end.
//
// No transfer runs yet: a request that passes its checks ends at once with
// the failure status, as the per-frame poll writes it for a failed transfer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* NET_DOWNLOAD_FOLDER = "_NetDownloadData";

// Removes the folder "_NetDownloadData" of the game folder (which ends in
// "/") and everything in it.  Links inside it are removed themselves and
// never followed, so nothing outside the folder is touched.  False when the
// game folder is empty or something could not be removed; true when the
// folder is gone (or was never there).
bool RemoveNetDownloadFolder(const std::string& gameFolder);
// The status a failed or refused transfer ends with in its result variable.
inline constexpr int32_t NET_STATUS_FAILED = -1;

// Hosts the service does not connect to (compared without case).
extern std::vector<std::string> NetRefusedHosts;
// Set while a transfer has not ended.
extern bool NetRequestRunning;

// Takes a request to fetch url into file (relative to the game folder; the
// URL's last path level when empty).  False at once, changing nothing, while
// a previous transfer has not ended.  Otherwise the wait flag (when given) is
// 1 until the transfer ends; only http and https URLs with a host are
// fetched, a refused host, a file name that could leave the game folder and
// a URL without a file name are reported; each ends the request with
// NET_STATUS_FAILED in the result variable (-1 and -4 name none).
bool StartNetRequest(const std::string& url, const std::string& file, int flag, int32_t resultVariable,
                     int32_t* waitFlag, bool hasBody, const std::string& body, int textFlag);
// Stops a running download.  No download is started yet, so there is
// nothing to stop.
void AbortNetRequest();

// The download service: requests taken one at a time and fetched by a worker
// thread, their progress published each frame, the download cache folder
// removed at start, a running download stopped at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* NET_DOWNLOAD_FOLDER = "_NetDownloadData";

// Removes the folder "_NetDownloadData" of the game folder and everything in
// it.  Links inside it are removed themselves and
// never followed, so nothing outside the folder is touched.  False when the
// game folder is empty or something could not be removed; true when the
// folder is gone (or was never there).
bool RemoveNetDownloadFolder(const std::string& gameFolder);
// The status a transfer ends with in its result variable: the whole file
// arrived, or it failed, was refused or aborted.
inline constexpr int32_t NET_STATUS_DONE = 1;
inline constexpr int32_t NET_STATUS_FAILED = -1;

// The system values the poll publishes while a transfer runs, and the
// service's state (1 while a transfer runs, 0 when it ended, -1 after an
// abort; writing -1 aborts).
inline constexpr int NET_VALUE_RECEIVED = 43;     // bytes received
inline constexpr int NET_VALUE_TOTAL = 44;        // bytes the server announced, -1 unknown
inline constexpr int NET_VALUE_PERCENT = 45;      // 0 to 100 (0 while the size is unknown)
inline constexpr int NET_VALUE_HTTP_STATUS = 46;  // 0 before the response
inline constexpr int NET_VALUE_PHASE = 47;        // one of NET_PHASE_*
inline constexpr int NET_VALUE_STATE = 48;
inline constexpr int NET_VALUE_WORKER = 51;       // bytes received, as the worker last counted them
inline constexpr int32_t NET_STATE_ABORTED = -1;
inline constexpr int32_t NET_PHASE_IDLE = 0;
inline constexpr int32_t NET_PHASE_CONNECTING = 1;
inline constexpr int32_t NET_PHASE_RECEIVING = 2;
inline constexpr int32_t NET_PHASE_DONE = 3;
inline constexpr int32_t NET_PHASE_FAILED = -1;

// The transfer's bounds: connect and receive time-outs (milliseconds) and
// the largest body kept (with or without a stated length).
struct NetTransferLimitSettings {
  uint32_t ConnectTimeoutMs = 30000;
  uint32_t ReceiveTimeoutMs = 30000;
  int64_t MaxBytes = int64_t{256} * 1024 * 1024;
};
extern NetTransferLimitSettings NetTransferLimits;

// Hosts the service does not connect to (compared without case).
extern std::vector<std::string> NetRefusedHosts;
// Set while a transfer has not ended.
extern bool NetRequestRunning;

// Takes a request to fetch url into file (relative to the game folder; the
// URL's last path level when empty), as a form post of `body` when hasBody
// (sent as form data in the game's code page with textFlag 1, in UTF-8 with
// 0).  False at once, changing nothing, while a previous transfer has not
// ended.  Otherwise the wait flag (when given) is 1 until the transfer ends;
// only http and https URLs with a host are fetched, a refused host, a file
// name that could leave the game folder or names a protected file, and a URL
// without a file name are reported and end the request with
// NET_STATUS_FAILED in the result variable (-1 and -4 name none).  A
// response with an error status fails unless flag bit 0 keeps it.
bool StartNetRequest(const std::string& url, const std::string& file, int flag, int32_t resultVariable,
                     int32_t* waitFlag, bool hasBody, const std::string& body, int textFlag);
// Publishes a running transfer's progress and ends a finished one; once a
// frame.
void PollNetRequest();
// Stops a running download at once, closing its connection, and removes its
// temporary file.
void AbortNetRequest();

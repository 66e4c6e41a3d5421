// What the download service's files share: the request handed to the
// transfer, the URL's parts, and the transfer's start.
#pragma once

#include <cstdint>
#include <string>

struct NetTransferRequest {
  std::string Url;
  std::string File;  // relative to the game folder
  int Flag = 0;
  int32_t ResultVariable = -1;
  int32_t* WaitFlag = nullptr;
  bool HasBody = false;
  std::string Body;
  int TextFlag = 1;
};

struct NetUrlParts {
  bool Secure = false;
  std::string Host;      // lower case, without user or port
  uint16_t Port = 80;
  std::string Object;    // the path and query, from the first "/"
  std::string LastName;  // the last level of the path, without query or fragment
};

// The parts of an http or https URL; false for another scheme or an empty
// host.
bool SplitNetUrl(const std::string& url, NetUrlParts* parts);
inline NetUrlParts SplitNetUrl(const std::string& url) {
  NetUrlParts parts;
  SplitNetUrl(url, &parts);
  return parts;
}

// Starts the worker of an accepted request.
void StartNetTransfer(const NetTransferRequest& request);

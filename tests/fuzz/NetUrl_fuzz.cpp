// Fuzz target: a download URL split into scheme, host, port, object and
// last name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/data/NetServices_Internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  NetUrlParts parts;
  if (SplitNetUrl(url, &parts) && parts.Host.empty()) __builtin_trap();  // a kept URL names its host
  return 0;
}

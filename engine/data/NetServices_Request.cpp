// Taking a download request: the busy check, the URL's scheme and host, the
// file name, and the end of a request that cannot be fetched.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/FileUtil.h"
#include "engine/data/NetServices.h"
#include "engine/data/DataNeighbours.h"

std::vector<std::string> NetRefusedHosts;
bool NetRequestRunning = false;

namespace {

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

struct UrlParts {
  std::string Host;      // lower case, without user or port
  std::string LastName;  // the last level of the path, without query or fragment
};

// The host and the last path level of an http or https URL; false for
// another scheme or an empty host.
bool SplitUrl(std::string_view url, UrlParts& parts) {
  const std::string lowered = Lowered(url.substr(0, 8));
  size_t rest = 0;
  if (lowered.starts_with("http://"))
    rest = 7;
  else if (lowered.starts_with("https://"))
    rest = 8;
  else
    return false;
  std::string_view tail = url.substr(rest);
  tail = tail.substr(0, tail.find_first_of("?#"));
  const size_t slash = tail.find('/');
  std::string_view authority = tail.substr(0, slash);
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  const size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos)
    authority = authority.substr(0, colon);
  parts.Host = Lowered(authority);
  parts.LastName = slash == std::string_view::npos ? "" : std::string(tail.substr(tail.rfind('/') + 1));
  return !parts.Host.empty();
}

bool IsRefusedHost(const std::string& host) {
  return std::any_of(NetRefusedHosts.begin(), NetRefusedHosts.end(),
                     [&](const std::string& refused) { return Lowered(refused) == host; });
}

// The end of a request: its status and the wait released.
void EndNetRequest(int32_t resultVariable, int32_t* waitFlag) {
  if (resultVariable != -1 && resultVariable != -4) DataNeighbours.SetVariable(resultVariable, NET_STATUS_FAILED);
  if (waitFlag != nullptr) *waitFlag = 0;
  NetRequestRunning = false;
}

// The check that refuses the request, reported; true when it may go on.
bool AcceptNetTarget(const std::string& url, const std::string& file) {
  UrlParts parts;
  if (!SplitUrl(url, parts)) return false;
  if (IsRefusedHost(parts.Host)) {
    ReportRuntimeError(GetMessageTextUtf8(u"公式サイトのURLには接続できません"), url,
                       DataNeighbours.FormatErrorLocation());
    return false;
  }
  const std::string name = file.empty() ? parts.LastName : file;
  if (name.empty()) {
    ReportRuntimeError(GetMessageTextUtf8(u"URLにファイル名が指定されていません"), url,
                       DataNeighbours.FormatErrorLocation());
    return false;
  }
  if (!IsSafeRelativePath(name, 0)) {
    ReportRuntimeError(
        GetMessageTextUtf8(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"), name,
        DataNeighbours.FormatErrorLocation());
    return false;
  }
  return true;
}

}  // namespace

bool StartNetRequest(const std::string& url, const std::string& file, int /*flag*/, int32_t resultVariable,
                     int32_t* waitFlag, bool /*hasBody*/, const std::string& /*body*/, int /*textFlag*/) {
  if (NetRequestRunning) return false;
  NetRequestRunning = true;
  if (waitFlag != nullptr) *waitFlag = 1;
  AcceptNetTarget(url, file);
  // No transfer can run yet: an accepted request fails as a transfer would.
  EndNetRequest(resultVariable, waitFlag);
  return true;
}

// Taking a download request: the busy check, the URL's scheme and host, the
// file name, and the end of a request that cannot be fetched.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/FileUtil.h"
#include "engine/data/NetServices.h"
#include "engine/data/NetServices_Internal.h"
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

// The port of an authority's ":port", or the scheme's.
uint16_t PortOf(std::string_view digits, bool secure) {
  int port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9' || port > 65535) return 0;
    port = port * 10 + (c - '0');
  }
  return digits.empty() ? (secure ? 443 : 80) : static_cast<uint16_t>(port > 65535 ? 0 : port);
}

bool IsRefusedHost(const std::string& host) {
  return std::any_of(NetRefusedHosts.begin(), NetRefusedHosts.end(),
                     [&](const std::string& refused) { return Lowered(refused) == host; });
}

}  // namespace

bool SplitNetUrl(const std::string& url, NetUrlParts* parts) {
  const std::string lowered = Lowered(std::string_view(url).substr(0, 8));
  size_t rest = 0;
  if (lowered.starts_with("http://"))
    rest = 7;
  else if (lowered.starts_with("https://"))
    rest = 8;
  else
    return false;
  parts->Secure = rest == 8;
  std::string_view whole = std::string_view(url).substr(rest);
  const std::string_view withQuery = whole.substr(0, whole.find('#'));
  const std::string_view tail = whole.substr(0, whole.find_first_of("?#"));
  const size_t slash = tail.find('/');
  std::string_view authority = tail.substr(0, slash);
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view port;
  const size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    port = authority.substr(colon + 1);
    authority = authority.substr(0, colon);
  }
  parts->Host = Lowered(authority);
  parts->Port = PortOf(port, parts->Secure);
  const size_t objectStart = withQuery.find_first_of("/?");
  parts->Object = objectStart == std::string_view::npos ? "/" : std::string(withQuery.substr(objectStart));
  parts->LastName = slash == std::string_view::npos ? "" : std::string(tail.substr(tail.rfind('/') + 1));
  return !parts->Host.empty() && parts->Port != 0;
}

namespace {

// The end of a request: its status and the wait released.
void EndNetRequest(int32_t resultVariable, int32_t* waitFlag) {
  if (resultVariable != -1 && resultVariable != -4) DataNeighbours.SetVariable(resultVariable, NET_STATUS_FAILED);
  if (waitFlag != nullptr) *waitFlag = 0;
  NetRequestRunning = false;
}

// The check that refuses the request, reported; the file name to fetch
// into, or "" when the request may not go on.
std::string AcceptNetTarget(const std::string& url, const std::string& file) {
  NetUrlParts parts;
  if (!SplitNetUrl(url, &parts)) return "";
  if (IsRefusedHost(parts.Host)) {
    ReportRuntimeError(GetMessageTextUtf8(u"公式サイトのURLには接続できません"), url,
                       DataNeighbours.FormatErrorLocation());
    return "";
  }
  const std::string name = file.empty() ? parts.LastName : file;
  if (name.empty()) {
    ReportRuntimeError(GetMessageTextUtf8(u"URLにファイル名が指定されていません"), url,
                       DataNeighbours.FormatErrorLocation());
    return "";
  }
  // The program file and the basic data may never be replaced by a download
  // (a program fetched over itself would run at the next start).
  if (!IsSafeRelativePath(name, 0) || !IsInsideGameFolder(name) || IsProtectedGameFile(name)) {
    ReportRuntimeError(
        GetMessageTextUtf8(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"), name,
        DataNeighbours.FormatErrorLocation());
    return "";
  }
  return name;
}

}  // namespace

bool StartNetRequest(const std::string& url, const std::string& file, int flag, int32_t resultVariable,
                     int32_t* waitFlag, bool hasBody, const std::string& body, int textFlag) {
  if (NetRequestRunning) return false;
  NetRequestRunning = true;
  if (waitFlag != nullptr) *waitFlag = 1;
  const std::string name = AcceptNetTarget(url, file);
  if (name.empty()) {
    EndNetRequest(resultVariable, waitFlag);
    return true;
  }
  StartNetTransfer(NetTransferRequest{url, name, flag, resultVariable, waitFlag, hasBody, body, textFlag});
  return true;
}

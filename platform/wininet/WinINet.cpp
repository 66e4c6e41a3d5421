#include "platform/wininet/WinINet.h"

#include <curl/curl.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <memory>
#include <atomic>
#include <chrono>

#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelUtf8.h"

namespace {

constexpr long kMaxRedirects = 5;
constexpr DWORD kDefaultConnectTimeoutMs = 30000;
constexpr DWORD kDefaultReceiveTimeoutMs = 30000;

enum class Kind { Session, Connect, Request };

// A transfer slower than this over a whole window ends as timed out (its
// headers and body counted together), so that a server dripping a few
// bytes now and then cannot hold it for ever; a real slow download passes.
std::atomic<std::uint32_t> SlowWindowMs{60000};
std::atomic<std::uint32_t> SlowBytesPerSecond{1024};

using Clock = std::chrono::steady_clock;

struct Session {
  std::string Agent;
  std::string Proxy;  // "" for a direct connection
  DWORD ConnectTimeoutMs = kDefaultConnectTimeoutMs;
  DWORD ReceiveTimeoutMs = kDefaultReceiveTimeoutMs;
};

// One transfer on its own thread.  The write callback queues the body; the
// reader takes it out.  Headers are known once the first byte of the body
// has arrived or the transfer has ended.
struct Transfer {
  std::mutex Lock;
  std::condition_variable Changed;
  std::string Body;      // received, from BodyRead on not yet read
  size_t BodyRead = 0;
  bool HeadersKnown = false;
  bool Ended = false;
  bool Cancelled = false;
  std::shared_ptr<std::atomic<bool>> SessionClosed;
  CURLcode Result = CURLE_OK;
  long Status = 0;
  curl_off_t ContentLength = -1;
  bool TooSlow = false;
  Clock::time_point WindowStart = Clock::now();
  curl_off_t WindowStartBytes = 0;
  std::thread Worker;
};

struct Handle {
  explicit Handle(Kind kind) : Type(kind) {}
  Kind Type;
  Session Settings;     // a session's own; copied into its children
  // Set when the session is closed: every transfer under it stops.
  std::shared_ptr<std::atomic<bool>> SessionClosed = std::make_shared<std::atomic<bool>>(false);
  std::string Scheme;   // connections: "http" or "https"
  std::string Host;
  INTERNET_PORT Port = 0;
  std::string Verb;     // requests
  std::string Object;
  std::string Url;
  Transfer* Job = nullptr;
  ~Handle();
};

// Live handles.  A call holds its handle while it runs, so a handle closed by
// another thread meanwhile (which cancels its transfer) is freed only once
// that call has returned.
std::mutex RegistryLock;
std::unordered_map<void*, std::shared_ptr<Handle>> Registry;

HINTERNET Register(std::shared_ptr<Handle> h) {
  std::lock_guard<std::mutex> guard(RegistryLock);
  void* key = h.get();
  Registry.emplace(key, std::move(h));
  return key;
}

std::shared_ptr<Handle> Find(HINTERNET key) {
  std::lock_guard<std::mutex> guard(RegistryLock);
  const auto it = Registry.find(key);
  return it == Registry.end() ? nullptr : it->second;
}

bool CurlStarted() {
  static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return started;
}

std::shared_ptr<Handle> AsHandle(HINTERNET key, Kind kind) {
  std::shared_ptr<Handle> handle = Find(key);
  if (handle == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (handle->Type != kind) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return handle;
}

DWORD ErrorOf(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_TOO_MANY_REDIRECTS: return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR: return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE: return ERROR_INTERNET_SECURE_FAILURE;
    default: return ERROR_INTERNET_CONNECTION_ABORTED;
  }
}

void MarkHeadersKnown(Transfer* t, CURL* curl) {
  if (t->HeadersKnown) return;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &t->Status);
  curl_off_t length = -1;
  if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) t->ContentLength = length;
  t->HeadersKnown = true;
}

struct WriteTarget {
  Transfer* Job;
  CURL* Curl;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* target = static_cast<WriteTarget*>(user);
  Transfer* t = target->Job;
  std::lock_guard<std::mutex> guard(t->Lock);
  if (t->Cancelled || *t->SessionClosed) return 0;  // ends the transfer
  MarkHeadersKnown(t, target->Curl);
  if (t->BodyRead == t->Body.size()) {
    t->Body.clear();
    t->BodyRead = 0;
  }
  t->Body.append(data, size * count);
  t->Changed.notify_all();
  return size * count;
}

// Whether the window that just ended carried less than the slow rule asks;
// a window that carried enough starts the next one.
bool WindowTooSlow(Transfer* t, curl_off_t received) {
  const std::uint32_t windowMs = SlowWindowMs, bytesPerSecond = SlowBytesPerSecond;
  const auto now = Clock::now();
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - t->WindowStart).count();
  if (elapsed < windowMs) return false;
  const curl_off_t least = static_cast<curl_off_t>(bytesPerSecond) * windowMs / 1000;
  if (received - t->WindowStartBytes < least) return true;
  t->WindowStart = now;
  t->WindowStartBytes = received;
  return false;
}

int CheckCancel(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto* target = static_cast<WriteTarget*>(user);
  Transfer* t = target->Job;
  long headerBytes = 0;
  curl_easy_getinfo(target->Curl, CURLINFO_HEADER_SIZE, &headerBytes);
  std::lock_guard<std::mutex> guard(t->Lock);
  if (t->Cancelled || *t->SessionClosed) return 1;
  t->TooSlow = WindowTooSlow(t, downloaded + uploaded + headerBytes);
  return t->TooSlow ? 1 : 0;
}

struct Request {
  std::string Url, Verb, Headers, Body;
  Session Settings;
};

void SetSafeOptions(CURL* curl, const Session& s) {
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.ConnectTimeoutMs));
  // A transfer that receives nothing for the receive time-out ends.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>((s.ReceiveTimeoutMs + 999) / 1000));
  curl_easy_setopt(curl, CURLOPT_PROXY, s.Proxy.c_str());  // "" is a direct connection
  if (!s.Agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, s.Agent.c_str());
}

// Header lines "A: b\r\nC: d" as curl's list.
curl_slist* HeaderList(const std::string& headers) {
  curl_slist* list = nullptr;
  size_t at = 0;
  while (at < headers.size()) {
    size_t end = headers.find("\r\n", at);
    if (end == std::string::npos) end = headers.size();
    if (end > at) list = curl_slist_append(list, headers.substr(at, end - at).c_str());
    at = end + 2;
  }
  return list;
}

void RunTransfer(Transfer* t, Request r) {
  CURL* curl = curl_easy_init();
  CURLcode result = CURLE_FAILED_INIT;
  curl_slist* headers = HeaderList(r.Headers);
  WriteTarget target{t, curl};
  if (curl != nullptr) {
    curl_easy_setopt(curl, CURLOPT_URL, r.Url.c_str());
    SetSafeOptions(curl, r.Settings);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &target);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckCancel);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &target);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (headers != nullptr) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (r.Verb == "POST") {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, r.Body.data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.Body.size()));
    } else if (r.Verb != "GET") {
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, r.Verb.c_str());
    }
    result = curl_easy_perform(curl);
  }
  std::lock_guard<std::mutex> guard(t->Lock);
  if (curl != nullptr && result == CURLE_OK) MarkHeadersKnown(t, curl);
  t->Result = t->TooSlow ? CURLE_OPERATION_TIMEDOUT : result;
  t->Ended = true;
  t->HeadersKnown = true;
  t->Changed.notify_all();
  curl_slist_free_all(headers);
  if (curl != nullptr) curl_easy_cleanup(curl);
}

// Starts the transfer and waits for its headers; false (with the error set)
// when it ended without a response.
bool StartTransfer(Handle* h, Request r) {
  if (!CurlStarted()) {
    SetLastError(ERROR_INTERNET_CANNOT_CONNECT);
    return false;
  }
  h->Job = new Transfer;
  Transfer* t = h->Job;
  t->SessionClosed = h->SessionClosed;
  t->Worker = std::thread(RunTransfer, t, std::move(r));
  std::unique_lock<std::mutex> lock(t->Lock);
  t->Changed.wait(lock, [t] { return t->HeadersKnown; });
  if (t->Ended && t->Result != CURLE_OK) {
    SetLastError(ErrorOf(t->Result));
    return false;
  }
  return true;
}

void CancelTransfer(Transfer* t) {
  if (t == nullptr) return;
  std::lock_guard<std::mutex> guard(t->Lock);
  t->Cancelled = true;
  t->Changed.notify_all();
}

Handle::~Handle() {
  if (Job == nullptr) return;
  CancelTransfer(Job);
  if (Job->Worker.joinable()) Job->Worker.join();
  delete Job;
}

std::string Narrow(LPCWSTR text) { return Kernel_ToUtf8(text); }

// Header text given with a length in characters (-1: up to the zero).
std::string HeaderText(LPCWSTR headers, DWORD length) {
  if (headers == nullptr) return "";
  if (length == static_cast<DWORD>(-1)) return Narrow(headers);
  return Kernel_ToUtf8(std::u16string_view(headers, length));
}

bool IsHttpUrl(const std::string& url) {
  std::string head = url.substr(0, 8);
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

// What a read answers once the transfer has bytes, has ended or was closed
// (the transfer's lock held).
BOOL TakeBody(Transfer* t, char* buffer, DWORD toRead, LPDWORD read) {
  *read = 0;
  if (t->Cancelled) {
    SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
    return FALSE;
  }
  const size_t held = t->Body.size() - t->BodyRead;
  if (held == 0 && t->Result != CURLE_OK) {
    SetLastError(ErrorOf(t->Result));
    return FALSE;
  }
  const size_t n = std::min<size_t>(toRead, held);
  std::memcpy(buffer, t->Body.data() + t->BodyRead, n);
  t->BodyRead += n;
  *read = static_cast<DWORD>(n);
  return TRUE;
}

// A connection or request under a session or connection: its settings and
// the session's closed flag.
std::shared_ptr<Handle> ChildOf(const Handle& parent, Kind kind) {
  auto h = std::make_shared<Handle>(kind);
  h->Settings = parent.Settings;
  h->SessionClosed = parent.SessionClosed;
  return h;
}

}  // namespace

HINTERNET WINAPI InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR, DWORD) {
  auto h = std::make_shared<Handle>(Kind::Session);
  h->Settings.Agent = Narrow(agent);
  if (accessType == INTERNET_OPEN_TYPE_PROXY && proxy != nullptr && proxy[0] != 0)
    h->Settings.Proxy = "http://" + Narrow(proxy);
  return Register(std::move(h));
}

BOOL WINAPI InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength) {
  std::shared_ptr<Handle> h = Find(handle);
  if (h == nullptr || buffer == nullptr || bufferLength < sizeof(DWORD)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD value = 0;
  std::memcpy(&value, buffer, sizeof(value));
  if (option == INTERNET_OPTION_CONNECT_TIMEOUT)
    h->Settings.ConnectTimeoutMs = value;
  else if (option == INTERNET_OPTION_RECEIVE_TIMEOUT)
    h->Settings.ReceiveTimeoutMs = value;
  else
    return FALSE;
  return TRUE;
}

HINTERNET WINAPI InternetOpenUrlW(HINTERNET session, LPCWSTR url, LPCWSTR headers, DWORD headersLength, DWORD,
                                  DWORD_PTR) {
  std::shared_ptr<Handle> s = AsHandle(session, Kind::Session);
  if (s == nullptr) return nullptr;
  const std::string target = Narrow(url);
  if (!IsHttpUrl(target)) {
    SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    return nullptr;
  }
  auto h = ChildOf(*s, Kind::Request);
  h->Url = target;
  if (!StartTransfer(h.get(), Request{target, "GET", HeaderText(headers, headersLength), "", h->Settings}))
    return nullptr;
  return Register(std::move(h));
}

HINTERNET WINAPI InternetConnectW(HINTERNET session, LPCWSTR serverName, INTERNET_PORT port, LPCWSTR, LPCWSTR,
                                  DWORD service, DWORD flags, DWORD_PTR) {
  std::shared_ptr<Handle> s = AsHandle(session, Kind::Session);
  if (s == nullptr) return nullptr;
  if (service != INTERNET_SERVICE_HTTP || serverName == nullptr || serverName[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto h = ChildOf(*s, Kind::Connect);
  h->Host = Narrow(serverName);
  h->Port = port;
  h->Scheme = (flags & INTERNET_FLAG_SECURE) || port == INTERNET_DEFAULT_HTTPS_PORT ? "https" : "http";
  return Register(std::move(h));
}

HINTERNET WINAPI HttpOpenRequestW(HINTERNET connect, LPCWSTR verb, LPCWSTR objectName, LPCWSTR, LPCWSTR, LPCWSTR*,
                                  DWORD flags, DWORD_PTR) {
  std::shared_ptr<Handle> c = AsHandle(connect, Kind::Connect);
  if (c == nullptr) return nullptr;
  auto h = ChildOf(*c, Kind::Request);
  h->Verb = verb != nullptr && verb[0] != 0 ? Narrow(verb) : "GET";
  h->Object = objectName != nullptr ? Narrow(objectName) : "/";
  if (h->Object.empty() || h->Object[0] != '/') h->Object = "/" + h->Object;
  const std::string scheme = (flags & INTERNET_FLAG_SECURE) ? "https" : c->Scheme;
  const bool defaultPort = c->Port == 0 || (scheme == "http" && c->Port == INTERNET_DEFAULT_HTTP_PORT) ||
                           (scheme == "https" && c->Port == INTERNET_DEFAULT_HTTPS_PORT);
  h->Url = scheme + "://" + c->Host + (defaultPort ? "" : ":" + std::to_string(c->Port)) + h->Object;
  return Register(std::move(h));
}

BOOL WINAPI HttpSendRequestW(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                             DWORD optionalLength) {
  std::shared_ptr<Handle> h = AsHandle(request, Kind::Request);
  if (h == nullptr) return FALSE;
  if (h->Job != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string body;
  if (optional != nullptr) body.assign(static_cast<const char*>(optional), optionalLength);
  return StartTransfer(h.get(), Request{h->Url, h->Verb, HeaderText(headers, headersLength), body, h->Settings}) ? TRUE
                                                                                                          : FALSE;
}

BOOL WINAPI HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD) {
  std::shared_ptr<Handle> h = AsHandle(request, Kind::Request);
  if (h == nullptr || h->Job == nullptr || buffer == nullptr || bufferLength == nullptr) {
    if (h != nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Transfer* t = h->Job;
  long long value = 0;
  {
    std::lock_guard<std::mutex> guard(t->Lock);
    const DWORD level = infoLevel & ~HTTP_QUERY_FLAG_NUMBER;
    if (level == HTTP_QUERY_STATUS_CODE)
      value = t->Status;
    else if (level == HTTP_QUERY_CONTENT_LENGTH && t->ContentLength >= 0)
      value = t->ContentLength;
    else {
      SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
      return FALSE;
    }
  }
  if (infoLevel & HTTP_QUERY_FLAG_NUMBER) {
    if (*bufferLength < sizeof(DWORD)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    const DWORD number = value > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<DWORD>(value);
    std::memcpy(buffer, &number, sizeof(number));
    *bufferLength = sizeof(number);
    return TRUE;
  }
  const std::string text = std::to_string(value);
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
  if (*bufferLength < bytes) {
    *bufferLength = bytes;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* out = static_cast<WCHAR*>(buffer);
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<WCHAR>(text[i]);
  out[text.size()] = 0;
  *bufferLength = bytes - sizeof(WCHAR);
  return TRUE;
}

BOOL WINAPI InternetReadFile(HINTERNET file, LPVOID buffer, DWORD toRead, LPDWORD read) {
  std::shared_ptr<Handle> h = AsHandle(file, Kind::Request);
  if (h == nullptr || h->Job == nullptr || read == nullptr || (buffer == nullptr && toRead > 0)) {
    if (h != nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Transfer* t = h->Job;
  std::unique_lock<std::mutex> lock(t->Lock);
  t->Changed.wait(lock, [t] { return t->BodyRead < t->Body.size() || t->Ended || t->Cancelled; });
  return TakeBody(t, static_cast<char*>(buffer), toRead, read);
}

BOOL WINAPI InternetCloseHandle(HINTERNET handle) {
  std::shared_ptr<Handle> h;
  {
    std::lock_guard<std::mutex> guard(RegistryLock);
    const auto it = Registry.find(handle);
    if (it == Registry.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    h = std::move(it->second);
    Registry.erase(it);
  }
  // A read waiting on the transfer ends now; the handle goes with the last
  // call that holds it.
  if (h->Type == Kind::Session) *h->SessionClosed = true;
  CancelTransfer(h->Job);
  return TRUE;
}

void WinINet_SetSlowTransferRule(std::uint32_t windowMs, std::uint32_t bytesPerSecond) {
  SlowWindowMs = windowMs;
  SlowBytesPerSecond = bytesPerSecond;
}

// The transfer of a download request: a worker thread fetches the URL (a GET,
// or a form post with its body) through WinINet into a temporary file of
// "_NetDownloadData" and renames it onto the target when the whole body has
// arrived; the main thread's per-frame poll publishes its progress and ends
// the request; an abort stops it at once and removes the temporary file.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/base/EngineGlobals.h"
#include "engine/base/FileUtil.h"
#include "engine/base/GameIni.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/DataNeighbours.h"
#include "engine/data/NetServices.h"
#include "engine/data/NetServices_Internal.h"
#include "platform/kernel/KernelUtf8.h"
#include "platform/wininet/WinINet.h"

NetTransferLimitSettings NetTransferLimits;

namespace {

constexpr DWORD kReadChunk = 64 * 1024;
constexpr const char* kTemporaryName = "/transfer.tmp";

// What the worker and the main thread share: everything the worker writes
// is atomic; the request handle is closed by whoever holds the lock first.
struct NetTransfer {
  NetTransferRequest Request;
  std::thread Worker;
  std::atomic<int64_t> Received{0};
  std::atomic<int64_t> Total{-1};
  std::atomic<int32_t> HttpStatus{0};
  std::atomic<int32_t> Phase{NET_PHASE_IDLE};
  std::atomic<bool> Finished{false};
  std::atomic<bool> AbortRequested{false};
  std::mutex HandleLock;
  HINTERNET Session = nullptr;
  HINTERNET Connect = nullptr;
  HINTERNET Handle = nullptr;
};

NetTransfer* Running = nullptr;

std::u16string Wide(const std::string& text) { return Kernel_ToUtf16(text); }

std::string TemporaryPath() { return std::string(NET_DOWNLOAD_FOLDER) + kTemporaryName; }

void CloseHandles(NetTransfer* t) {
  std::lock_guard<std::mutex> guard(t->HandleLock);
  for (HINTERNET* h : {&t->Handle, &t->Connect, &t->Session})
    if (*h != nullptr) {
      InternetCloseHandle(*h);
      *h = nullptr;
    }
}

HINTERNET OpenSession(NetTransfer* t) {
  const bool proxied = !Proxy.empty();
  const std::u16string proxy = Wide(Proxy + (ProxyPort.empty() ? "" : ":" + ProxyPort));
  HINTERNET session = InternetOpenW(u"Game", proxied ? INTERNET_OPEN_TYPE_PROXY : INTERNET_OPEN_TYPE_DIRECT,
                                    proxied ? proxy.c_str() : nullptr, nullptr, 0);
  if (session == nullptr) return nullptr;
  DWORD connect = NetTransferLimits.ConnectTimeoutMs, receive = NetTransferLimits.ReceiveTimeoutMs;
  InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof(connect));
  InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof(receive));
  return session;
}

// A form post: the URL split into host, port and object, the body sent with
// the form's content type.
HINTERNET OpenPost(NetTransfer* t, HINTERNET session) {
  const NetUrlParts parts = SplitNetUrl(t->Request.Url);
  HINTERNET connect = InternetConnectW(session, Wide(parts.Host).c_str(), parts.Port, nullptr, nullptr,
                                       INTERNET_SERVICE_HTTP, parts.Secure ? INTERNET_FLAG_SECURE : 0, 0);
  if (connect == nullptr) return nullptr;
  {
    std::lock_guard<std::mutex> guard(t->HandleLock);
    t->Connect = connect;
  }
  HINTERNET request = HttpOpenRequestW(connect, u"POST", Wide(parts.Object).c_str(), nullptr, nullptr, nullptr,
                                       INTERNET_FLAG_RELOAD | (parts.Secure ? INTERNET_FLAG_SECURE : 0), 0);
  if (request == nullptr) return nullptr;
  {
    std::lock_guard<std::mutex> guard(t->HandleLock);
    t->Handle = request;
  }
  const std::u16string headers = Wide(t->Request.TextFlag ? "Content-Type: application/x-www-form-urlencoded"
                                                          : "Content-Type: application/x-www-form-urlencoded; charset=UTF-8");
  std::string body = t->Request.Body;
  if (!HttpSendRequestW(request, headers.c_str(), static_cast<DWORD>(headers.size()), body.data(),
                        static_cast<DWORD>(body.size())))
    return nullptr;
  return request;
}

HINTERNET OpenTransfer(NetTransfer* t) {
  HINTERNET session = OpenSession(t);
  if (session == nullptr) return nullptr;
  {
    std::lock_guard<std::mutex> guard(t->HandleLock);
    t->Session = session;
  }
  if (t->Request.HasBody) return OpenPost(t, session);
  HINTERNET url = InternetOpenUrlW(session, Wide(t->Request.Url).c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  std::lock_guard<std::mutex> guard(t->HandleLock);
  t->Handle = url;
  return url;
}

// The response's status and length; false when the request must not be kept
// (an error status unless flag bit 0 keeps every response, or a stated
// length over the limit).
bool CheckResponse(NetTransfer* t, HINTERNET h) {
  DWORD status = 0, size = sizeof(status);
  if (HttpQueryInfoW(h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
    t->HttpStatus = static_cast<int32_t>(status);
  DWORD length = 0;
  size = sizeof(length);
  if (HttpQueryInfoW(h, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr))
    t->Total = length;
  if (t->Total > NetTransferLimits.MaxBytes) return false;
  return (t->Request.Flag & 1) != 0 || status < 400;
}

// Reads the body into the temporary file; true when all of it arrived
// within the limit.
bool ReceiveBody(NetTransfer* t, HINTERNET h, std::FILE* file) {
  std::vector<char> chunk(kReadChunk);
  for (;;) {
    if (t->AbortRequested) return false;
    DWORD read = 0;
    if (!InternetReadFile(h, chunk.data(), kReadChunk, &read)) return false;
    if (read == 0) return true;
    if (t->Received + read > NetTransferLimits.MaxBytes) return false;
    if (std::fwrite(chunk.data(), 1, read, file) != read) return false;
    t->Received += read;
  }
}

// Moves the finished temporary file onto the target, its folders made.
bool PlaceFile(const std::string& target) {
  if (!IsInsideGameFolder(target) || IsProtectedGameFile(target)) return false;
  const std::filesystem::path path(target);
  std::error_code error;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  if (error || !IsInsideGameFolder(target)) return false;
  std::filesystem::rename(TemporaryPath(), path, error);
  return !error;
}

bool RunTransfer(NetTransfer* t) {
  t->Phase = NET_PHASE_CONNECTING;
  HINTERNET h = OpenTransfer(t);
  if (h == nullptr || !CheckResponse(t, h)) return false;
  t->Phase = NET_PHASE_RECEIVING;
  std::error_code error;
  std::filesystem::create_directories(NET_DOWNLOAD_FOLDER, error);
  std::FILE* file = error ? nullptr : std::fopen(TemporaryPath().c_str(), "wb");
  if (file == nullptr) return false;
  const bool received = ReceiveBody(t, h, file);
  const bool closed = std::fclose(file) == 0;
  return received && closed && !t->AbortRequested && PlaceFile(t->Request.File);
}

void TransferThread(NetTransfer* t) {
  const bool done = RunTransfer(t);
  CloseHandles(t);
  if (!done) {
    std::error_code error;
    std::filesystem::remove(TemporaryPath(), error);
  }
  t->Phase = done ? NET_PHASE_DONE : NET_PHASE_FAILED;
  t->Finished = true;
}

int32_t Clamp32(int64_t value) { return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value); }

void Publish(const NetTransfer& t) {
  int32_t* values = ScreenState.SystemValues.Values;
  const int64_t received = t.Received, total = t.Total;
  values[NET_VALUE_RECEIVED] = Clamp32(received);
  values[NET_VALUE_TOTAL] = total < 0 ? -1 : Clamp32(total);
  values[NET_VALUE_PERCENT] = total > 0 ? static_cast<int32_t>(received * 100 / total) : 0;
  values[NET_VALUE_HTTP_STATUS] = t.HttpStatus;
  values[NET_VALUE_PHASE] = t.Phase;
  values[NET_VALUE_WORKER] = Clamp32(received);
}

// The end of the running transfer: its status, the wait released.
void FinishTransfer(int32_t status, int32_t serviceState) {
  NetTransfer* t = Running;
  if (t->Worker.joinable()) t->Worker.join();
  Publish(*t);
  ScreenState.SystemValues.Values[NET_VALUE_STATE] = serviceState;
  const NetTransferRequest& r = t->Request;
  if (r.ResultVariable != -1 && r.ResultVariable != -4) DataNeighbours.SetVariable(r.ResultVariable, status);
  if (r.WaitFlag != nullptr) *r.WaitFlag = 0;
  Running = nullptr;
  NetRequestRunning = false;
  delete t;
}

}  // namespace

void StartNetTransfer(const NetTransferRequest& request) {
  auto* t = new NetTransfer;
  t->Request = request;
  Running = t;
  ScreenState.SystemValues.Values[NET_VALUE_STATE] = 1;
  Publish(*t);
  t->Worker = std::thread(TransferThread, t);
}

void PollNetRequest() {
  if (Running == nullptr) return;
  Publish(*Running);
  if (Running->Finished) FinishTransfer(Running->Phase == NET_PHASE_DONE ? NET_STATUS_DONE : NET_STATUS_FAILED, 0);
}

void AbortNetRequest() {
  if (Running == nullptr) return;
  Running->AbortRequested = true;
  // Closing the handle ends a read that waits for the next bytes.
  CloseHandles(Running);
  if (Running->Worker.joinable()) Running->Worker.join();
  std::error_code error;
  std::filesystem::remove(TemporaryPath(), error);
  FinishTransfer(NET_STATUS_FAILED, NET_STATE_ABORTED);
}

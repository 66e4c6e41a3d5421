// The Media Foundation byte stream over a sound converter's stream.  Reads
// begun with BeginRead are done by the stream's read thread, which then
// invokes the caller's callback; positions and reads never interleave.
#include "Source/Library/Main/Windows/VrUseCStrmBaseFilter.h"

#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "platform/kernel/Kernel.h"
#include "platform/module/Module.h"

namespace ViRer {

namespace {

// Presents a sound converter's stream to Media Foundation as a read-only, seekable byte stream.
// Start makes the events and the read thread; BeginRead then stores one request under lock_ and
// wakes the thread, RunReads reads from the stream and invokes the callback, and EndRead collects
// the byte count and frees the slot for the next request. readPending_ covers the whole way from
// BeginRead to EndRead, readAtStream_ only the part until the stream has been read. Close stops
// the thread and is also run by the destructor.
const char kSource[] = "VrUseCStrmBaseFilter.cpp";
// Milliseconds. The idle read thread looks at stopFlag_ after each such slice, so this bounds how
// long a stop goes unnoticed.
constexpr DWORD kWaitSlice = 16;
constexpr DWORD kCloseSleep = 2;

// Holds the section until the end of the scope, early returns included. Seek and RunReads also
// enter and leave by hand where they must let go of the lock midway.
class Lock {
 public:
  explicit Lock(LibCriticalSection* section, int line) : section_(section) {
    LibCriticalSection_Enter(section_, kSource, line);
  }
  ~Lock() { LibCriticalSection_Leave(section_); }

 private:
  LibCriticalSection* section_;
};

}  // namespace

D_SoundConvertMFByteStream::D_SoundConvertMFByteStream(const SoundConverterStream& stream, LONGLONG length)
    : stream_(stream), length_(length) {
  LibCriticalSection_Create(&lock_);
  if (g_WinAPI.MFCreateAttributesFunc != nullptr)
    PlatformModule_As<decltype(&MFCreateAttributes)>(g_WinAPI.MFCreateAttributesFunc)(&attributes_, 0);
}

HRESULT D_SoundConvertMFByteStream::Start() {
  wakeEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Set from the start, as no read is under way, and reset only by BeginRead, so it lets every
  // waiting Seek through. wakeEvent_ resets itself: one wake for one request.
  readEndedEvent_ = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  if (wakeEvent_ == nullptr || readEndedEvent_ == nullptr || Thread_Create(&thread_, &ReadThread, this) != 0) {
    if (wakeEvent_) CloseHandle(wakeEvent_);
    if (readEndedEvent_) CloseHandle(readEndedEvent_);
    wakeEvent_ = readEndedEvent_ = nullptr;
    return E_FAIL;
  }
  Thread_Resume(&thread_);
  return S_OK;
}

D_SoundConvertMFByteStream::~D_SoundConvertMFByteStream() {
  // First, because the read thread uses the lock, the stream and the pending result until it has
  // ended.
  Close();
  if (attributes_) attributes_->Release();
  if (pendingResult_) pendingResult_->Release();
  LibCriticalSection_Destroy(&lock_);
}

HRESULT STDMETHODCALLTYPE D_SoundConvertMFByteStream::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (iid == IID_IMFByteStream || iid == IID_IUnknown) {
    AddRef();
    *out = static_cast<IMFByteStream*>(this);
    return S_OK;
  }
  if (iid == IID_IMFAttributes && attributes_ != nullptr) {
    attributes_->AddRef();
    *out = attributes_;
    return S_OK;
  }
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE D_SoundConvertMFByteStream::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&referenceCount_));
}

ULONG STDMETHODCALLTYPE D_SoundConvertMFByteStream::Release() {
  // Kept in a local, since the members are gone after the delete.
  const LONG left = InterlockedDecrement(&referenceCount_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE D_SoundConvertMFByteStream::GetCapabilities(DWORD* capabilities) {
  *capabilities = MFBYTESTREAM_IS_READABLE | MFBYTESTREAM_IS_SEEKABLE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE D_SoundConvertMFByteStream::GetLength(QWORD* length) {
  *length = static_cast<QWORD>(length_);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE D_SoundConvertMFByteStream::SetLength(QWORD) { return E_NOTIMPL; }

LONGLONG D_SoundConvertMFByteStream::Tell() { return stream_.Functions.Tell(stream_.Data); }

HRESULT STDMETHODCALLTYPE D_SoundConvertMFByteStream::GetCurrentPosition(QWORD* position) {
  Lock guard(&lock_, __LINE__);
  *position = static_cast<QWORD>(Tell());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE D_SoundConvertMFByteStream::SetCurrentPosition(QWORD position) {
  return Seek(msoBegin, static_cast<LONGLONG>(position), 0, nullptr);
}

// The end is judged by the length given at construction: with a length of 1000, position 999 is
// not the end and 1000 is.
HRESULT STDMETHODCALLTYPE D_SoundConvertMFByteStream::IsEndOfStream(BOOL* end) {
  Lock guard(&lock_, __LINE__);
  *end = Tell() >= length_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE D_SoundConvertMFByteStream::Read(BYTE* buffer, ULONG count, ULONG* read) {
  Lock guard(&lock_, __LINE__);
  // Refused until EndRead has been called, even when the thread has already finished reading.
  if (readPending_) return E_FAIL;
  const size_t got = stream_.Functions.Read(buffer, 1, count, stream_.Data);
  if (read) *read = static_cast<ULONG>(got);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE D_SoundConvertMFByteStream::BeginRead(BYTE* buffer, ULONG count, IMFAsyncCallback* callback,
                                                                IUnknown* state) {
  Lock guard(&lock_, __LINE__);
  if (readPending_ || wakeEvent_ == nullptr || threadEnded_) return E_FAIL;  // no read thread to do it
  // Both functions are tested here because the read thread later calls MFInvokeCallbackFunc
  // without a test.
  if (g_WinAPI.MFCreateAsyncResultFunc == nullptr || g_WinAPI.MFInvokeCallbackFunc == nullptr) return E_FAIL;
  IMFAsyncResult* result = nullptr;
  const HRESULT r = PlatformModule_As<decltype(&MFCreateAsyncResult)>(g_WinAPI.MFCreateAsyncResultFunc)(
      nullptr, callback, state, &result);
  if (FAILED(r)) return r;
  // The member keeps the reference that came with the creation; EndRead releases it, or the
  // destructor when EndRead was never called.
  pendingResult_ = result;
  pendingBuffer_ = buffer;
  pendingCount_ = count;
  readPending_ = 1;
  readAtStream_ = 1;
  ResetEvent(readEndedEvent_);
  delivered_ = 0;
  SetEvent(wakeEvent_);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE D_SoundConvertMFByteStream::EndRead(IMFAsyncResult* result, ULONG* read) {
  Lock guard(&lock_, __LINE__);
  if (!readPending_ || result != pendingResult_) return E_FAIL;
  if (read) *read = delivered_;
  pendingResult_->Release();
  pendingResult_ = nullptr;
  readPending_ = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE D_SoundConvertMFByteStream::Write(const BYTE*, ULONG, ULONG*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE D_SoundConvertMFByteStream::BeginWrite(const BYTE*, ULONG, IMFAsyncCallback*, IUnknown*) {
  return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE D_SoundConvertMFByteStream::EndWrite(IMFAsyncResult*, ULONG*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE D_SoundConvertMFByteStream::Flush() { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE D_SoundConvertMFByteStream::Seek(MFBYTESTREAM_SEEK_ORIGIN origin, LONGLONG offset, DWORD,
                                                           QWORD* position) {
  if (origin != msoBegin && origin != msoCurrent) return E_INVALIDARG;
  LibCriticalSection_Enter(&lock_, kSource, __LINE__);
  // A read at the stream finishes first: the read thread takes the lock
  // (and EndRead, from its callback) so the wait holds none.
  while (readAtStream_ && !threadEnded_) {
    LibCriticalSection_Leave(&lock_);
    // Waits in slices so that threadEnded_ is looked at again as well as readAtStream_.
    WaitForSingleObject(readEndedEvent_, kWaitSlice);
    LibCriticalSection_Enter(&lock_, kSource, __LINE__);
  }
  stream_.Functions.Seek(stream_.Data, offset, origin == msoBegin ? 0 : 1);
  if (position) *position = static_cast<QWORD>(Tell());
  LibCriticalSection_Leave(&lock_);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE D_SoundConvertMFByteStream::Close() {
  if (!Thread_IsValid(&thread_)) return S_OK;
  {
    Lock guard(&lock_, __LINE__);
    // Set under the lock, which is then let go: the thread needs it to see the flag and to set
    // threadEnded_. A read already at the stream is finished, and its callback invoked, before the
    // thread looks at the flag again.
    stopFlag_ = 1;
  }
  for (;;) {
    {
      Lock guard(&lock_, __LINE__);
      if (threadEnded_) break;
    }
    Thread_Sleep(kCloseSleep);
  }
  // threadEnded_ is set while the thread still holds the lock, so its real end is awaited before
  // the events are closed and the destructor deletes the lock.
  Thread_WaitEnd(&thread_, INFINITE);
  Thread_Close(&thread_);
  CloseHandle(wakeEvent_);
  CloseHandle(readEndedEvent_);
  wakeEvent_ = readEndedEvent_ = nullptr;
  return S_OK;
}

void D_SoundConvertMFByteStream::ReadThread(LibThread*, void* self) {
  static_cast<D_SoundConvertMFByteStream*>(self)->RunReads();
}

void D_SoundConvertMFByteStream::RunReads() {
  for (;;) {
    DWORD wait = WAIT_TIMEOUT;
    for (;;) {
      wait = WaitForSingleObject(wakeEvent_, kWaitSlice);
      if (wait == WAIT_OBJECT_0) break;
      Lock guard(&lock_, __LINE__);
      if (stopFlag_) break;
    }
    LibCriticalSection_Enter(&lock_, kSource, __LINE__);
    if (wait != WAIT_OBJECT_0 || stopFlag_ || !readPending_) {
      // Frees a Seek that waits for a request this thread will no longer carry out.
      readAtStream_ = 0;
      threadEnded_ = 1;
      SetEvent(readEndedEvent_);
      LibCriticalSection_Leave(&lock_);
      return;
    }
    BYTE* buffer = pendingBuffer_;
    const ULONG count = pendingCount_;
    IMFAsyncResult* result = pendingResult_;
    // A reference of the thread's own: EndRead, called from the callback, releases the member's
    // one while the result is still in use here.
    result->AddRef();
    LibCriticalSection_Leave(&lock_);
    // Done without the lock, so that Seek and Close can enter it meanwhile. readAtStream_ holds
    // Seek back from the stream, and readPending_ makes Read and a second BeginRead fail.
    const size_t got = stream_.Functions.Read(buffer, 1, count, stream_.Data);
    {
      Lock guard(&lock_, __LINE__);
      // Stored before the callback is invoked, because EndRead hands this count to the caller.
      delivered_ = static_cast<ULONG>(got);
      readAtStream_ = 0;
      SetEvent(readEndedEvent_);
    }
    // Invoked with the lock released, since EndRead needs it and may be called from another
    // thread.
    PlatformModule_As<decltype(&MFInvokeCallback)>(g_WinAPI.MFInvokeCallbackFunc)(result);
    result->Release();
  }
}

}  // namespace ViRer

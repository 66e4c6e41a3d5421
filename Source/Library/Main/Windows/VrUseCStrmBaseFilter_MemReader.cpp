// The memory stream, the memory reader filter, its output pin and its I/O
// worker.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "Source/Library/Main/Windows/VrUseCStrmBaseFilter.h"

namespace ViRer {

namespace {

// Serves a block of memory to a filter graph, with byte ranges carried as sample times at 10000000
// units a byte. The pin turns a sample's times into a position and length, then reads on the
// caller's thread or queues the read with the worker. The worker's thread moves requests from the
// work list to the done list, where WaitForNext collects them. Both paths end in
// D_CAsyncRequest::Complete, which holds the stream's lock across positioning and reading, so
// concurrent reads cannot move each other's position. The worker's own lock guards its lists, the
// in-progress count and the flush and stop flags.
constexpr LONGLONG kUnitsPerByte = 10000000;

// Holds for values of zero or more: 10 at alignment 4 gives 13 / 4 * 4 = 12, and 12 stays 12.
LONGLONG AlignUp(LONGLONG value, LONG alignment) { return (value + alignment - 1) / alignment * alignment; }

}  // namespace

// --- memory stream -----------------------------------------------------------

HRESULT D_CMemStream::SetPointer(LONGLONG position) {
  // The end itself is a valid position, where a read yields 0 bytes; anything beyond it leaves the
  // old position in place.
  if (position < 0 || position > length_) return S_FALSE;
  position_ = position;
  return S_OK;
}

HRESULT D_CMemStream::Read(BYTE* buffer, DWORD count, BOOL, LPDWORD read) {
  // Complete already holds this lock through Lock() when it calls here, which works because the
  // mutex is recursive.
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // With length 10, position 8 and count 4, n is 2. The short read still returns S_OK, so the
  // caller has to look at the count.
  const LONGLONG n = std::min<LONGLONG>(count, length_ - position_);
  if (n > 0) std::memcpy(buffer, data_ + position_, static_cast<std::size_t>(n));
  position_ += std::max<LONGLONG>(n, 0);
  *read = static_cast<DWORD>(std::max<LONGLONG>(n, 0));
  return S_OK;
}

LONGLONG D_CMemStream::Size(LONGLONG* available) {
  if (available != nullptr) *available = length_;
  return length_;
}

// --- I/O worker ----------------------------------------------------------------

HRESULT D_CAsyncRequest::Complete() {
  stream->Lock();
  DWORD read = 0;
  HRESULT hr = stream->SetPointer(position);
  // S_FALSE from SetPointer is a success code, so the test is for S_OK exactly; otherwise the read
  // would run at the previous position.
  if (hr == S_OK) hr = stream->Read(buffer, static_cast<DWORD>(length), aligned, &read);
  stream->Unlock();
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) read = 0;
  const bool whole = read == static_cast<DWORD>(length);
  length = static_cast<LONG>(read);
  return whole ? S_OK : S_FALSE;
}

D_CAsyncIo::~D_CAsyncIo() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Set under the lock so that the worker cannot miss it between testing its condition and going
    // to sleep.
    stopping_ = true;
    changed_.notify_all();
  }
  // Joined after the lock is released, because the worker needs the lock to wake and return. The
  // thread exists only if a request was ever queued.
  if (thread_.joinable()) thread_.join();
}

void D_CAsyncIo::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return stopping_ || !work_.empty(); });
    // Stopping wins over queued work: requests still in the list are dropped without being read.
    if (stopping_) return;
    D_CAsyncRequest r = work_.front();
    work_.pop_front();
    // While it is being read the request is in neither list, so this count is what tells
    // WaitForNext and BeginFlush that it still exists.
    ++inProgress_;
    // The read runs unlocked so that others can queue and collect requests meanwhile.
    hold.unlock();
    r.result = r.Complete();
    hold.lock();
    --inProgress_;
    done_.push_back(r);
    changed_.notify_all();
  }
}

HRESULT D_CAsyncIo::Request(LONGLONG position, LONG length, BOOL aligned, BYTE* buffer, IMediaSample* sample,
                            DWORD_PTR user) {
  if (aligned && !IsAlignedRead(position, length, buffer)) return VFW_E_BADALIGN;
  std::lock_guard<std::mutex> hold(lock_);
  if (flushing_) return VFW_E_WRONG_STATE;
  // Tested under the lock, so two first requests cannot both start a thread. The new thread blocks
  // on the same lock until this request is in the list.
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }
  D_CAsyncRequest r;
  r.stream = stream_;
  r.position = position;
  r.aligned = aligned;
  r.length = length;
  r.buffer = buffer;
  r.user = user;
  r.sample = sample;
  work_.push_back(r);
  changed_.notify_all();
  return S_OK;
}

HRESULT D_CAsyncIo::WaitForNext(DWORD timeoutMs, D_CAsyncRequest* done) {
  *done = D_CAsyncRequest{};
  std::unique_lock<std::mutex> hold(lock_);
  // During a flush the wait also ends once nothing is queued or being read, since no result could
  // arrive any more.
  const auto ready = [this] { return !done_.empty() || (flushing_ && work_.empty() && inProgress_ == 0); };
  if (timeoutMs == INFINITE) {
    changed_.wait(hold, ready);
  } else if (!changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs), ready)) {
    return VFW_E_TIMEOUT;
  }
  if (done_.empty()) return VFW_E_WRONG_STATE;
  *done = done_.front();
  done_.pop_front();
  return done->result;
}

bool D_CAsyncIo::IsAlignedRead(LONGLONG position, LONG length, const BYTE* buffer) {
  return IsAligned(position) && IsAligned(length) &&
         IsAligned(static_cast<LONGLONG>(reinterpret_cast<std::uintptr_t>(buffer)));
}

// Reads on the caller's thread, past both lists, so a flush neither cancels nor refuses it.
HRESULT D_CAsyncIo::SyncReadAligned(LONGLONG position, LONG length, BYTE* buffer, LONG* actual) {
  if (!IsAlignedRead(position, length, buffer)) return VFW_E_BADALIGN;
  D_CAsyncRequest r;
  r.stream = stream_;
  r.position = position;
  r.aligned = TRUE;
  r.length = length;
  r.buffer = buffer;
  // Complete replaces the request's length with the count read, which is where the actual length
  // comes from.
  const HRESULT hr = r.Complete();
  *actual = r.length;
  return hr;
}

// An unaligned read goes straight to Complete with aligned left FALSE. A short read shows only as
// S_FALSE, as the count is not passed back.
HRESULT D_CAsyncIo::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
  LONG actual = 0;
  if (IsAlignedRead(position, length, buffer)) return SyncReadAligned(position, length, buffer, &actual);
  D_CAsyncRequest r;
  r.stream = stream_;
  r.position = position;
  r.length = length;
  r.buffer = buffer;
  return r.Complete();
}

HRESULT D_CAsyncIo::Length(LONGLONG* total, LONGLONG* available) {
  *total = stream_->Size(available);
  return S_OK;
}

HRESULT D_CAsyncIo::BeginFlush() {
  std::unique_lock<std::mutex> hold(lock_);
  flushing_ = true;
  // Queued requests are not discarded but finished as failures of length 0, so that their samples
  // still come back through WaitForNext.
  for (D_CAsyncRequest& r : work_) {
    r.result = VFW_E_WRONG_STATE;
    r.length = 0;
    done_.push_back(r);
  }
  work_.clear();
  changed_.notify_all();
  // Waits out the read under way, so that no queued read writes into a sample's buffer after the
  // return. That request lands in the done list behind the cancelled ones.
  changed_.wait(hold, [this] { return inProgress_ == 0; });
  return S_OK;
}

HRESULT D_CAsyncIo::EndFlush() {
  std::lock_guard<std::mutex> hold(lock_);
  flushing_ = false;
  return S_OK;
}

// --- output pin ------------------------------------------------------------------

D_CAsyncOutputPin::D_CAsyncOutputPin(HRESULT* result, D_CMemReader* reader, D_CAsyncIo* io,
                                     std::recursive_mutex* lock)
    : D_CBasePin("Async output pin", reader, lock, result, u"Output", PINDIR_OUTPUT), reader_(reader), io_(io) {}

HRESULT D_CAsyncOutputPin::QueryInterface(REFIID iid, void** out) {
  if (iid == IID_IAsyncReader) {
    // Remembered for CompleteConnect, which refuses a peer that never asked for this interface;
    // BreakConnect clears it so that the next peer has to ask again.
    queriedForAsyncReader_ = true;
    *out = static_cast<IAsyncReader*>(this);
    AddRef();
    return S_OK;
  }
  return D_CBasePin::QueryInterface(iid, out);
}

HRESULT D_CAsyncOutputPin::CheckMediaType(const D_CMediaType* type) {
  const D_CMediaType& mine = reader_->Type();
  if (!(type->majortype == mine.majortype)) return S_FALSE;
  // A null subtype in the reader's own type accepts any subtype of the same major type.
  return mine.subtype == GUID_NULL || type->subtype == mine.subtype ? S_OK : S_FALSE;
}

HRESULT D_CAsyncOutputPin::GetMediaType(int position, D_CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = reader_->Type();
  return S_OK;
}

HRESULT D_CAsyncOutputPin::CheckConnect(IPin* peer) { return D_CBasePin::CheckConnect(peer); }

HRESULT D_CAsyncOutputPin::CompleteConnect(IPin*) { return queriedForAsyncReader_ ? S_OK : E_FAIL; }

HRESULT D_CAsyncOutputPin::BreakConnect() {
  queriedForAsyncReader_ = false;
  return S_OK;
}

HRESULT D_CAsyncOutputPin::RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* properties,
                                            IMemAllocator** actual) {
  *actual = nullptr;
  const LONG alignment = io_->Alignment();
  // At alignment 4 a request for 6 becomes 4 while 8 stays; at alignment 1 only 0 is replaced.
  if (properties->cbAlign == 0 || properties->cbAlign % alignment != 0) properties->cbAlign = alignment;
  ALLOCATOR_PROPERTIES got{};
  if (preferred != nullptr && preferred->SetProperties(properties, &got) == S_OK && got.cbAlign % alignment == 0) {
    preferred->AddRef();
    *actual = preferred;
    return S_OK;
  }
  auto* own = new (std::nothrow) D_CMemAllocator();
  if (own == nullptr) return E_OUTOFMEMORY;
  // This reference passes to the caller on success; on failure the Release below drops it.
  own->AddRef();
  if (own->SetProperties(properties, &got) == S_OK && got.cbAlign % alignment == 0) {
    *actual = own;
    return S_OK;
  }
  own->Release();
  return VFW_E_BADALIGN;
}

HRESULT D_CAsyncOutputPin::SampleRange(IMediaSample* sample, LONGLONG* position, LONG* length, BYTE** buffer) {
  REFERENCE_TIME start = 0, stop = 0;
  HRESULT hr = sample->GetTime(&start, &stop);
  if (FAILED(hr)) return hr;
  *position = start / kUnitsPerByte;
  // Times 20000000 to 50000000 give position 2 and 3 bytes.
  LONGLONG bytes = stop / kUnitsPerByte - *position;
  LONGLONG total = 0, available = 0;
  io_->Length(&total, &available);
  if (*position + bytes > total) {
    // The cut end is rounded up to keep the length aligned. With 10 bytes at alignment 4, a
    // request for 8 bytes at 8 ends at 12 and becomes 4 bytes; the sample's stop time is rewritten
    // to match.
    const LONGLONG end = AlignUp(total, io_->Alignment());
    bytes = std::max<LONGLONG>(end - *position, 0);
    stop = (*position + bytes) * kUnitsPerByte;
    sample->SetTime(&start, &stop);
  }
  // Catches a stop before the start and a range larger than the sample's buffer.
  if (bytes < 0 || bytes > sample->GetSize()) return E_INVALIDARG;
  *length = static_cast<LONG>(bytes);
  return sample->GetPointer(buffer);
}

HRESULT D_CAsyncOutputPin::Request(IMediaSample* sample, DWORD_PTR user) {
  LONGLONG position = 0;
  LONG length = 0;
  BYTE* buffer = nullptr;
  const HRESULT hr = SampleRange(sample, &position, &length, &buffer);
  if (FAILED(hr)) return hr;
  return io_->Request(position, length, TRUE, buffer, sample, user);
}

HRESULT D_CAsyncOutputPin::WaitForNext(DWORD timeout, IMediaSample** sample, DWORD_PTR* user) {
  *sample = nullptr;
  if (user != nullptr) *user = 0;
  D_CAsyncRequest done;
  HRESULT hr = io_->WaitForNext(timeout, &done);
  IMediaSample* s = done.sample;
  // No sample means a timeout, or a flush with nothing left to hand back. A failed request still
  // has its sample, which is returned along with the error.
  if (s == nullptr) return hr;
  const LONG actual = done.length;
  s->SetActualDataLength(actual);
  *sample = s;
  if (user != nullptr) *user = done.user;
  if (hr == S_FALSE) {
    // Short: fine only where the stream ends.
    REFERENCE_TIME start = 0, stop = 0;
    LONGLONG total = 0, available = 0;
    s->GetTime(&start, &stop);
    io_->Length(&total, &available);
    // In a 10-byte stream a read at 8 that got 2 bytes passes, as 8 + 2 == 10; one that got 1 byte
    // fails.
    hr = start / kUnitsPerByte + actual == total ? S_OK : E_FAIL;
  }
  return hr;
}

HRESULT D_CAsyncOutputPin::SyncReadAligned(IMediaSample* sample) {
  LONGLONG position = 0;
  LONG length = 0;
  BYTE* buffer = nullptr;
  HRESULT hr = SampleRange(sample, &position, &length, &buffer);
  if (FAILED(hr)) return hr;
  LONG actual = 0;
  hr = io_->SyncReadAligned(position, length, buffer, &actual);
  sample->SetActualDataLength(actual);
  return hr;
}

HRESULT D_CAsyncOutputPin::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
  return io_->SyncRead(position, length, buffer);
}

HRESULT D_CAsyncOutputPin::Length(LONGLONG* total, LONGLONG* available) { return io_->Length(total, available); }
HRESULT D_CAsyncOutputPin::BeginFlush() { return io_->BeginFlush(); }
HRESULT D_CAsyncOutputPin::EndFlush() { return io_->EndFlush(); }

// --- memory reader ---------------------------------------------------------------

D_CMemReader::D_CMemReader(D_CMemStream* stream, const AM_MEDIA_TYPE* type, HRESULT* result)
    : D_CAsyncReader("Mem Reader", nullptr, result), type_(*type) {
  io_ = new (std::nothrow) D_CAsyncIo(stream);
  // Skipped without a worker, so a null pin_ tells Create about either failed allocation.
  if (io_ != nullptr) pin_ = new (std::nothrow) D_CAsyncOutputPin(result, this, io_, &filterLock_);
}

D_CMemReader::~D_CMemReader() {
  // The pin goes first because it keeps a plain pointer to the worker. Deleting the worker joins
  // its thread, so the memory stream has to outlive the reader.
  delete pin_;
  delete io_;
}

D_CMemReader* D_CMemReader::Create(D_CMemStream* stream, const AM_MEDIA_TYPE* type, HRESULT* result) {
  *result = S_OK;
  auto* reader = new (std::nothrow) D_CMemReader(stream, type, result);
  if (reader == nullptr || reader->pin_ == nullptr || FAILED(*result)) {
    delete reader;
    *result = E_OUTOFMEMORY;
    return nullptr;
  }
  return reader;
}

}  // namespace ViRer

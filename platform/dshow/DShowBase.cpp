// Media types, samples, the memory allocator and the pin and filter bases.
#include "platform/dshow/DShowBase.h"

#include "platform/dxcommon/ComObject.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The types a pin offers, taken once when the enumerator is made.
class MediaTypeEnumerator final : public ComObject<IEnumMediaTypes> {
 public:
  // Positions are asked from 0 upwards until the first answer other than S_OK. The test is not
  // SUCCEEDED, because VFW_S_NO_MORE_ITEMS is itself a success code and would keep the loop
  // running. A pin must therefore end its list at some position.
  explicit MediaTypeEnumerator(D_CBasePin* pin) {
    for (int i = 0;; ++i) {
      D_CMediaType type;
      if (pin->GetMediaType(i, &type) != S_OK) break;
      types_.push_back(type);
    }
  }
  void* Query(REFIID iid) override { return iid == IID_IEnumMediaTypes ? static_cast<IEnumMediaTypes*>(this) : nullptr; }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override {
    ULONG n = 0;
    while (n < count && at_ < types_.size()) {
      // The caller gets a heap copy with its own format block and frees it with DeleteMediaType.
      // If the copy fails, at_ has not moved yet, so the same type comes up again on the next
      // call.
      types[n] = CreateMediaType(&types_[at_]);
      if (types[n] == nullptr) break;
      ++n;
      ++at_;
    }
    if (fetched != nullptr) *fetched = n;
    // Asking for 3 types with 2 left stores 2, sets fetched to 2 and returns S_FALSE.
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    at_ = std::min(types_.size(), at_ + count);
    return at_ < types_.size() ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    at_ = 0;
    return S_OK;
  }

 private:
  std::vector<D_CMediaType> types_;
  std::size_t at_ = 0;
};

class PinEnumerator final : public ComObject<IEnumPins> {
 public:
  // The reference keeps the filter, and with it the pins it hands out, alive for as long as the
  // enumerator exists.
  explicit PinEnumerator(D_CBaseFilter* filter) : filter_(filter) { filter_->AddRef(); }
  ~PinEnumerator() override { filter_->Release(); }
  void* Query(REFIID iid) override { return iid == IID_IEnumPins ? static_cast<IEnumPins*>(this) : nullptr; }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) override {
    ULONG n = 0;
    while (n < count && at_ < filter_->GetPinCount()) {
      IPin* pin = filter_->GetPin(at_++);
      // A position without a pin is passed over and does not count towards the number returned.
      if (pin == nullptr) continue;
      pin->AddRef();
      pins[n++] = pin;
    }
    if (fetched != nullptr) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    at_ = std::min(filter_->GetPinCount(), at_ + static_cast<int>(count));
    return at_ < filter_->GetPinCount() ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    at_ = 0;
    return S_OK;
  }

 private:
  D_CBaseFilter* filter_;
  int at_ = 0;
};

void CopyName(WCHAR* target, const std::u16string& name) {
  // At most 127 characters are copied, which leaves the last place of a 128-character name field
  // for the terminator: a name of 200 characters is cut to 127 and the zero goes to index 127.
  const std::size_t n = std::min<std::size_t>(name.size(), 127);
  std::copy_n(name.begin(), n, target);
  target[n] = 0;
}

// Connect uses this to choose its path: a type with all three GUIDs set is tried as it stands,
// while anything less only narrows the enumerated types through PartialMatch.
bool TypeIsFull(const AM_MEDIA_TYPE* type) {
  return type != nullptr && !(type->majortype == GUID_NULL) && !(type->subtype == GUID_NULL) &&
         !(type->formattype == GUID_NULL);
}

// GUID_NULL in the partial type matches anything. With just the major type set, every candidate of
// that major type passes whatever its subtype and format; a null partial lets all candidates
// through.
bool PartialMatch(const AM_MEDIA_TYPE& candidate, const AM_MEDIA_TYPE* partial) {
  if (partial == nullptr) return true;
  if (!(partial->majortype == GUID_NULL) && !(partial->majortype == candidate.majortype)) return false;
  if (!(partial->subtype == GUID_NULL) && !(partial->subtype == candidate.subtype)) return false;
  return partial->formattype == GUID_NULL || partial->formattype == candidate.formattype;
}

}  // namespace

// --- media types -----------------------------------------------------------

void FreeMediaType(AM_MEDIA_TYPE& type) {
  // Frees what the structure owns but not the structure itself. The pointers are nulled, so a
  // second call on the same type does nothing more.
  std::free(type.pbFormat);
  type.pbFormat = nullptr;
  type.cbFormat = 0;
  if (type.pUnk != nullptr) type.pUnk->Release();
  type.pUnk = nullptr;
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source) {
  *target = *source;
  // The structure assignment has just copied the source's pointer. It is dropped before
  // allocating, so that a failure cannot leave two types owning one block.
  target->pbFormat = nullptr;
  target->cbFormat = 0;
  if (source->cbFormat != 0 && source->pbFormat != nullptr) {
    target->pbFormat = static_cast<BYTE*>(std::malloc(source->cbFormat));
    if (target->pbFormat == nullptr) {
      // No reference has been taken on pUnk at this point. Leaving the pointer in place would make
      // a later FreeMediaType release one that belongs to the source.
      target->pUnk = nullptr;
      return E_OUTOFMEMORY;
    }
    std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
    target->cbFormat = source->cbFormat;
  }
  if (target->pUnk != nullptr) target->pUnk->AddRef();
  return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source) {
  auto* type = static_cast<AM_MEDIA_TYPE*>(std::malloc(sizeof(AM_MEDIA_TYPE)));
  if (type == nullptr) return nullptr;
  // A failed copy leaves the target owning nothing, so freeing the bare structure is enough.
  if (CopyMediaType(type, source) != S_OK) {
    std::free(type);
    return nullptr;
  }
  return type;
}

void DeleteMediaType(AM_MEDIA_TYPE* type) {
  if (type == nullptr) return;
  FreeMediaType(*type);
  std::free(type);
}

D_CMediaType::D_CMediaType() : AM_MEDIA_TYPE{} { bFixedSizeSamples = TRUE; lSampleSize = 1; }
// The base is zeroed first because the assignment begins by freeing the old format block and pUnk,
// which would otherwise be indeterminate pointers.
D_CMediaType::D_CMediaType(const AM_MEDIA_TYPE& type) : AM_MEDIA_TYPE{} { *this = type; }
D_CMediaType::D_CMediaType(const D_CMediaType& type) : AM_MEDIA_TYPE{} { *this = type; }
// Forwards to the deep copy below. The implicit memberwise assignment would share pbFormat between
// two owners and free it twice.
D_CMediaType& D_CMediaType::operator=(const D_CMediaType& type) { return *this = static_cast<const AM_MEDIA_TYPE&>(type); }
D_CMediaType& D_CMediaType::operator=(const AM_MEDIA_TYPE& type) {
  // Without this test, self-assignment would free the format block before copying from it.
  if (&type == this) return *this;
  FreeMediaType(*this);
  if (CopyMediaType(this, &type) != S_OK) Clear();
  return *this;
}
D_CMediaType::~D_CMediaType() { FreeMediaType(*this); }

bool D_CMediaType::SetFormat(const void* format, ULONG size) {
  // The new block is made and filled before the old one is freed. A failed allocation thus leaves
  // the current format untouched, and the source may even lie inside the current block. Size 0
  // removes the format.
  BYTE* block = size != 0 ? static_cast<BYTE*>(std::malloc(size)) : nullptr;
  if (size != 0 && block == nullptr) return false;
  if (size != 0) std::memcpy(block, format, size);
  std::free(pbFormat);
  pbFormat = block;
  cbFormat = size;
  return true;
}

void D_CMediaType::Clear() {
  FreeMediaType(*this);
  // Every field goes to zero, including bFixedSizeSamples and lSampleSize, which the default
  // constructor sets to TRUE and 1.
  static_cast<AM_MEDIA_TYPE&>(*this) = AM_MEDIA_TYPE{};
}

// --- samples and the allocator ---------------------------------------------

D_CMediaSample::D_CMediaSample(D_CMemAllocator* allocator, BYTE* buffer, long size)
    : allocator_(allocator), buffer_(buffer), size_(size) {}

HRESULT D_CMediaSample::QueryInterface(REFIID iid, void** out) {
  if (iid == IID_IUnknown || iid == IID_IMediaSample) {
    *out = static_cast<IMediaSample*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG D_CMediaSample::AddRef() { return ++references_; }

ULONG D_CMediaSample::Release() {
  const ULONG left = --references_;
  // The last release returns the sample to its pool instead of deleting it. From then on another
  // thread may already have been given it, so nothing of the sample is touched afterwards and the
  // result comes from the local count.
  if (left == 0) allocator_->ReleaseBuffer(this);
  return left;
}

HRESULT D_CMediaSample::GetPointer(BYTE** buffer) {
  *buffer = buffer_;
  return S_OK;
}

HRESULT D_CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
  if (!timeValid_) return VFW_E_WRONG_STATE;
  *start = start_;
  *stop = stop_;
  return S_OK;
}

HRESULT D_CMediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
  // Both times are needed; passing null for either marks the sample as untimed, and GetTime then
  // fails without writing its outputs.
  timeValid_ = start != nullptr && stop != nullptr;
  if (timeValid_) {
    start_ = *start;
    stop_ = *stop;
  }
  return S_OK;
}

HRESULT D_CMediaSample::SetActualDataLength(long length) {
  // The length must lie between 0 and the buffer size, both included.
  if (length < 0 || length > size_) return E_INVALIDARG;
  actual_ = length;
  return S_OK;
}

HRESULT D_CMemAllocator::QueryInterface(REFIID iid, void** out) {
  if (iid == IID_IUnknown || iid == IID_IMemAllocator) {
    *out = static_cast<IMemAllocator*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG D_CMemAllocator::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

D_CMemAllocator::~D_CMemAllocator() { FreeSamples(); }

void D_CMemAllocator::FreeSamples() {
  for (D_CMediaSample* s : samples_) delete s;
  samples_.clear();
  // free_ holds pointers to samples that samples_ owns and that were deleted just above, so it is
  // merely emptied.
  free_.clear();
  memory_.clear();
  memory_.shrink_to_fit();
}

HRESULT D_CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
  std::lock_guard<std::mutex> hold(lock_);
  // The layout must not change while the pool is in use, and samples may still be out after
  // Decommit, so both conditions are checked.
  if (committed_ || outstanding_ != 0) return VFW_E_WRONG_STATE;
  // The alignment must be a positive power of two, which has a single bit set: 16 & 15 is 0 and
  // passes, 24 & 23 is 16 and is refused. Zero is refused too.
  if (request->cbAlign <= 0 || (request->cbAlign & (request->cbAlign - 1)) != 0) return VFW_E_BADALIGN;
  properties_ = *request;
  properties_.cBuffers = std::max(1L, request->cBuffers);
  properties_.cbBuffer = std::max(1L, request->cbBuffer);
  const long step = properties_.cbAlign;
  // Rounds prefix plus buffer up to a multiple of the alignment, then takes the prefix off again.
  // With buffer 1000, prefix 4 and alignment 16: 1019 / 16 * 16 is 1008, so the buffer becomes
  // 1004. The caller sees the enlarged size in actual.
  properties_.cbBuffer = (properties_.cbBuffer + properties_.cbPrefix + step - 1) / step * step - properties_.cbPrefix;
  *actual = properties_;
  return S_OK;
}

HRESULT D_CMemAllocator::GetProperties(ALLOCATOR_PROPERTIES* properties) {
  std::lock_guard<std::mutex> hold(lock_);
  *properties = properties_;
  return S_OK;
}

HRESULT D_CMemAllocator::Commit() {
  std::lock_guard<std::mutex> hold(lock_);
  if (committed_) return S_OK;
  // The size stays 0 until SetProperties has succeeded once, so committing before that fails.
  if (properties_.cbBuffer <= 0) return VFW_E_WRONG_STATE;
  if (samples_.empty()) {
    const std::size_t each = static_cast<std::size_t>(properties_.cbBuffer + properties_.cbPrefix);
    try {
      // The extra cbAlign bytes leave room to move the base up to an aligned address. For 3
      // buffers of 1008 bytes at alignment 16 this takes 3040 bytes; if the block starts 8 past a
      // multiple of 16, the base moves up by 8.
      memory_.assign(each * static_cast<std::size_t>(properties_.cBuffers) + properties_.cbAlign, 0);
      BYTE* base = memory_.data();
      const auto misalign = reinterpret_cast<std::uintptr_t>(base) % static_cast<std::uintptr_t>(properties_.cbAlign);
      if (misalign != 0) base += properties_.cbAlign - misalign;
      for (long i = 0; i < properties_.cBuffers; ++i) {
        // Because each slot is a multiple of the alignment, every slot starts aligned. It is the
        // prefix that sits on the boundary; the sample's buffer begins cbPrefix bytes after it.
        samples_.push_back(new D_CMediaSample(this, base + i * each + properties_.cbPrefix, properties_.cbBuffer));
        free_.push_back(samples_.back());
      }
    } catch (const std::bad_alloc&) {
      FreeSamples();
      return E_OUTOFMEMORY;
    }
  }
  committed_ = true;
  return S_OK;
}

HRESULT D_CMemAllocator::Decommit() {
  std::lock_guard<std::mutex> hold(lock_);
  // Clearing the flag and waking all waiters makes a thread blocked in GetBuffer return
  // VFW_E_NOT_COMMITTED. The memory is kept, since samples may still be out and pointing into it.
  committed_ = false;
  freed_.notify_all();
  return S_OK;
}

HRESULT D_CMemAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*, DWORD) {
  std::unique_lock<std::mutex> hold(lock_);
  // Blocks without a time limit until a sample comes back or the pool is decommitted. The
  // requested times and the flags play no part.
  freed_.wait(hold, [this] { return !committed_ || !free_.empty(); });
  *sample = nullptr;
  if (!committed_) return VFW_E_NOT_COMMITTED;
  // The most recently returned sample is reused first.
  D_CMediaSample* s = free_.back();
  free_.pop_back();
  ++outstanding_;
  // Length, time and count are left over from the previous use and must be reset. The count is set
  // straight to 1, which is the caller's reference.
  s->actual_ = 0;
  s->timeValid_ = false;
  s->references_ = 1;
  AddRef();  // the allocator lives while its samples are out
  *sample = s;
  return S_OK;
}

HRESULT D_CMemAllocator::ReleaseBuffer(IMediaSample* sample) {
  {
    // The lock is confined to this block because the Release below, which pairs with the AddRef in
    // GetBuffer, may delete the allocator. A guard still held then would unlock a destroyed mutex.
    std::lock_guard<std::mutex> hold(lock_);
    free_.push_back(static_cast<D_CMediaSample*>(sample));
    --outstanding_;
    freed_.notify_all();
  }
  Release();
  return S_OK;
}

// --- pins ------------------------------------------------------------------

D_CBasePin::D_CBasePin(const char*, D_CBaseFilter* filter, std::recursive_mutex* lock, HRESULT*, const WCHAR* name,
                       PIN_DIRECTION direction)
    : filter_(filter), lock_(lock), name_(name != nullptr ? name : u""), direction_(direction) {}

D_CBasePin::~D_CBasePin() {
  if (connected_ != nullptr) connected_->Release();
}

HRESULT D_CBasePin::QueryInterface(REFIID iid, void** out) {
  if (iid == IID_IUnknown || iid == IID_IPin) {
    *out = static_cast<IPin*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// A reference on a pin is one on its filter. As a connected pin holds its peer, two pins of this
// class keep each other's filters alive until they are disconnected.
ULONG D_CBasePin::AddRef() { return filter_->AddRef(); }
ULONG D_CBasePin::Release() { return filter_->Release(); }

HRESULT D_CBasePin::CheckConnect(IPin* peer) {
  PIN_DIRECTION peerDirection;
  if (peer->QueryDirection(&peerDirection) != S_OK) return E_FAIL;
  // Only opposite directions may connect, an output with an input.
  return peerDirection == direction_ ? VFW_E_INVALID_DIRECTION : S_OK;
}

// By default a pin offers no types of its own, so Connect then depends on the peer's list or on a
// full type from the caller.
HRESULT D_CBasePin::GetMediaType(int, D_CMediaType*) { return VFW_S_NO_MORE_ITEMS; }

HRESULT D_CBasePin::SetMediaType(const D_CMediaType* type) {
  mt_ = *type;
  return S_OK;
}

// Makes one try with one type. This pin records the peer and type first, then the peer accepts,
// and only then does CompleteConnect run, so an output pin settles the allocator with a peer that
// already knows the type. The caller holds the lock.
HRESULT D_CBasePin::AttemptConnection(IPin* receive, const D_CMediaType& type) {
  if (CheckMediaType(&type) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  connected_ = receive;
  connected_->AddRef();
  HRESULT hr = SetMediaType(&type);
  if (SUCCEEDED(hr)) hr = receive->ReceiveConnection(this, &type);
  if (SUCCEEDED(hr)) {
    hr = CompleteConnect(receive);
    if (SUCCEEDED(hr)) return S_OK;
    // The peer has already recorded the connection, so it has to be told to drop it; the lines
    // below undo this side alone.
    receive->Disconnect();
  }
  BreakConnect();
  connected_->Release();
  connected_ = nullptr;
  mt_.Clear();
  return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT D_CBasePin::TryTypes(IPin* receive, IEnumMediaTypes* types, const AM_MEDIA_TYPE* partial) {
  // This stays the result when no candidate matches the partial type; otherwise the error of the
  // last attempt is returned.
  HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
  for (;;) {
    AM_MEDIA_TYPE* t = nullptr;
    ULONG got = 0;
    if (types->Next(1, &t, &got) != S_OK || got != 1) break;
    D_CMediaType candidate(*t);
    // The candidate is a deep copy, so the enumerator's type can be freed at once, before any of
    // the ways on from here.
    DeleteMediaType(t);
    if (!PartialMatch(candidate, partial)) continue;
    last = AttemptConnection(receive, candidate);
    if (last == S_OK) return S_OK;
  }
  return last;
}

HRESULT D_CBasePin::Connect(IPin* receive, const AM_MEDIA_TYPE* type) {
  if (receive == nullptr) return E_POINTER;
  std::lock_guard<std::recursive_mutex> hold(*lock_);
  if (connected_ != nullptr) return VFW_E_ALREADY_CONNECTED;
  if (filter_->State() != State_Stopped) return VFW_E_WRONG_STATE;
  HRESULT hr = CheckConnect(receive);
  if (FAILED(hr)) {
    // Lets a derived pin drop whatever its CheckConnect took hold of. BreakConnect can thus run
    // without a connection, and more than once, so overrides must allow for that.
    BreakConnect();
    return hr;
  }
  if (TypeIsFull(type)) return AttemptConnection(receive, D_CMediaType(*type));
  // Its own types first, then the peer's.
  IEnumMediaTypes* mine = nullptr;
  hr = VFW_E_NO_ACCEPTABLE_TYPES;
  if (EnumMediaTypes(&mine) == S_OK) {
    hr = TryTypes(receive, mine, type);
    mine->Release();
    if (hr == S_OK) return S_OK;
  }
  IEnumMediaTypes* theirs = nullptr;
  if (receive->EnumMediaTypes(&theirs) == S_OK) {
    const HRESULT peer = TryTypes(receive, theirs, type);
    theirs->Release();
    if (peer == S_OK) return S_OK;
  }
  BreakConnect();
  // When both lists fail, the error reported is the one from this pin's own types, not the peer's.
  return hr;
}

// The receiving half of AttemptConnection, called by the connecting pin. It makes the same checks
// on this side and, on failure, leaves the pin unconnected with an empty type.
HRESULT D_CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) {
  if (connector == nullptr || type == nullptr) return E_POINTER;
  std::lock_guard<std::recursive_mutex> hold(*lock_);
  if (connected_ != nullptr) return VFW_E_ALREADY_CONNECTED;
  if (filter_->State() != State_Stopped) return VFW_E_WRONG_STATE;
  HRESULT hr = CheckConnect(connector);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  const D_CMediaType offered(*type);
  if (CheckMediaType(&offered) != S_OK) {
    BreakConnect();
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  connected_ = connector;
  connected_->AddRef();
  hr = SetMediaType(&offered);
  if (SUCCEEDED(hr)) hr = CompleteConnect(connector);
  if (SUCCEEDED(hr)) return S_OK;
  // BreakConnect runs while connected_ is still set, so an override can still reach the peer.
  BreakConnect();
  connected_->Release();
  connected_ = nullptr;
  mt_.Clear();
  return hr;
}

// Undoes this side alone; the peer keeps its own record and reference until its Disconnect is
// called too. An unconnected pin answers S_FALSE, which is not a failure.
HRESULT D_CBasePin::Disconnect() {
  std::lock_guard<std::recursive_mutex> hold(*lock_);
  if (filter_->State() != State_Stopped) return VFW_E_WRONG_STATE;
  if (connected_ == nullptr) return S_FALSE;
  BreakConnect();
  connected_->Release();
  connected_ = nullptr;
  mt_.Clear();
  return S_OK;
}

HRESULT D_CBasePin::ConnectedTo(IPin** pin) {
  std::lock_guard<std::recursive_mutex> hold(*lock_);
  *pin = connected_;
  if (connected_ == nullptr) return VFW_E_NOT_CONNECTED;
  // The caller gets a reference to release; an unconnected pin yields a null pointer and an error.
  connected_->AddRef();
  return S_OK;
}

HRESULT D_CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
  std::lock_guard<std::recursive_mutex> hold(*lock_);
  if (connected_ == nullptr) {
    *type = AM_MEDIA_TYPE{};
    return VFW_E_NOT_CONNECTED;
  }
  // The caller receives its own format block and must free it with FreeMediaType.
  return CopyMediaType(type, &mt_);
}

HRESULT D_CBasePin::QueryPinInfo(PIN_INFO* info) {
  info->pFilter = filter_;
  // This reference belongs to the caller, who releases info->pFilter.
  filter_->AddRef();
  info->dir = direction_;
  CopyName(info->achName, name_);
  return S_OK;
}

HRESULT D_CBasePin::QueryDirection(PIN_DIRECTION* direction) {
  *direction = direction_;
  return S_OK;
}

HRESULT D_CBasePin::QueryAccept(const AM_MEDIA_TYPE* type) {
  const D_CMediaType t(*type);
  return CheckMediaType(&t) == S_OK ? S_OK : S_FALSE;
}

HRESULT D_CBasePin::EnumMediaTypes(IEnumMediaTypes** types) {
  *types = new (std::nothrow) MediaTypeEnumerator(this);
  return *types != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT D_CBasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME, double) {
  segmentStart_ = start;
  return S_OK;
}

D_CBaseOutputPin::D_CBaseOutputPin(const char* objectName, D_CBaseFilter* filter, std::recursive_mutex* lock,
                                   HRESULT* result, const WCHAR* name)
    : D_CBasePin(objectName, filter, lock, result, name, PINDIR_OUTPUT) {}

HRESULT D_CBaseOutputPin::CompleteConnect(IPin* peer) {
  // input_ keeps the reference obtained here. Failures below leave it in place, and the
  // BreakConnect that AttemptConnection calls releases it.
  if (peer->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input_)) != S_OK) return E_NOINTERFACE;
  ALLOCATOR_PROPERTIES request{};
  // The result is ignored because the requirements are optional: D_CBaseInputPin answers
  // E_NOTIMPL, leaving the request all zero. The alignment is then raised to 1, since
  // D_CMemAllocator refuses 0.
  input_->GetAllocatorRequirements(&request);
  if (request.cbAlign == 0) request.cbAlign = 1;
  IMemAllocator* theirs = nullptr;
  if (input_->GetAllocator(&theirs) == S_OK) {
    if (SUCCEEDED(DecideBufferSize(theirs, &request)) && input_->NotifyAllocator(theirs, FALSE) == S_OK) {
      // The peer's allocator is preferred. The reference from GetAllocator passes to allocator_
      // here; when either side refuses, it is released and an own allocator is tried.
      allocator_ = theirs;
      return S_OK;
    }
    theirs->Release();
  }
  auto* mine = new (std::nothrow) D_CMemAllocator();
  if (mine == nullptr) return E_OUTOFMEMORY;
  // A new allocator starts with a count of 0, so this takes the reference that allocator_ will
  // hold, or that the Release below gives up, deleting it.
  mine->AddRef();
  if (SUCCEEDED(DecideBufferSize(mine, &request)) && input_->NotifyAllocator(mine, FALSE) == S_OK) {
    allocator_ = mine;
    return S_OK;
  }
  mine->Release();
  return VFW_E_NO_ALLOCATOR;
}

HRESULT D_CBaseOutputPin::BreakConnect() {
  if (allocator_ != nullptr) {
    // Decommitting comes before letting go, so that a thread waiting in GetBuffer is woken.
    // Nulling both pointers makes repeated calls harmless, as happens when Connect tries several
    // types.
    allocator_->Decommit();
    allocator_->Release();
  }
  allocator_ = nullptr;
  if (input_ != nullptr) input_->Release();
  input_ = nullptr;
  return S_OK;
}

// Buffers exist only from here on. A connected output pin without an allocator fails, which stops
// the filter from pausing.
HRESULT D_CBaseOutputPin::Active() { return allocator_ != nullptr ? allocator_->Commit() : VFW_E_NO_ALLOCATOR; }
HRESULT D_CBaseOutputPin::Inactive() { return allocator_ != nullptr ? allocator_->Decommit() : S_OK; }

HRESULT D_CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample) {
  // May block until the peer gives a sample back; the caller releases the sample it gets.
  if (allocator_ == nullptr) return VFW_E_NO_ALLOCATOR;
  return allocator_->GetBuffer(sample, nullptr, nullptr, 0);
}

HRESULT D_CBaseOutputPin::Deliver(IMediaSample* sample) {
  return input_ != nullptr ? input_->Receive(sample) : VFW_E_NOT_CONNECTED;
}

HRESULT D_CBaseOutputPin::DeliverEndOfStream() {
  // The end of the stream goes through the peer's IPin, as EndOfStream is not part of
  // IMemInputPin.
  return connected_ != nullptr ? connected_->EndOfStream() : VFW_E_NOT_CONNECTED;
}

D_CBaseInputPin::D_CBaseInputPin(const char* objectName, D_CBaseFilter* filter, std::recursive_mutex* lock,
                                 HRESULT* result, const WCHAR* name)
    : D_CBasePin(objectName, filter, lock, result, name, PINDIR_INPUT) {}

D_CBaseInputPin::~D_CBaseInputPin() {
  if (allocator_ != nullptr) allocator_->Release();
}

HRESULT D_CBaseInputPin::QueryInterface(REFIID iid, void** out) {
  // IMemInputPin is a second base with its own pointer value, so it is answered here with its own
  // cast; all else is left to the base pin.
  if (iid == IID_IMemInputPin) {
    *out = static_cast<IMemInputPin*>(this);
    AddRef();
    return S_OK;
  }
  return D_CBasePin::QueryInterface(iid, out);
}

HRESULT D_CBaseInputPin::GetAllocator(IMemAllocator** allocator) {
  std::lock_guard<std::recursive_mutex> hold(*lock_);
  if (allocator_ == nullptr) {
    allocator_ = new (std::nothrow) D_CMemAllocator();
    if (allocator_ == nullptr) return E_OUTOFMEMORY;
    // The first reference is the pin's own and the one below is the caller's, so the count is 2
    // after the first call.
    allocator_->AddRef();
  }
  allocator_->AddRef();
  *allocator = allocator_;
  return S_OK;
}

HRESULT D_CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL) {
  std::lock_guard<std::recursive_mutex> hold(*lock_);
  // Taken before the old one is released, because the connecting pin often passes back the very
  // allocator this pin handed out, and releasing first could delete it.
  allocator->AddRef();
  if (allocator_ != nullptr) allocator_->Release();
  allocator_ = allocator;
  return S_OK;
}

HRESULT D_CBaseInputPin::BreakConnect() {
  if (allocator_ != nullptr) {
    // The output pin may decommit the same allocator as well; a second Decommit just clears the
    // flag again.
    allocator_->Decommit();
    allocator_->Release();
  }
  allocator_ = nullptr;
  return S_OK;
}

// --- filters ---------------------------------------------------------------

D_CBaseFilter::D_CBaseFilter(const char*, IUnknown*, std::recursive_mutex* lock, const GUID&) : lock_(lock) {}

D_CBaseFilter::~D_CBaseFilter() = default;

HRESULT D_CBaseFilter::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IBaseFilter || iid == IID_IMediaFilter) {
    *out = static_cast<IBaseFilter*>(this);
  } else {
    *out = NonDelegatingQuery(iid);
  }
  if (*out == nullptr) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG D_CBaseFilter::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT D_CBaseFilter::Stop() {
  std::lock_guard<std::recursive_mutex> hold(*lock_);
  HRESULT result = S_OK;
  if (state_ != State_Stopped) {
    for (int i = 0; i < GetPinCount(); ++i) {
      D_CBasePin* pin = GetPin(i);
      if (pin != nullptr && pin->IsConnected()) {
        const HRESULT hr = pin->Inactive();
        // Only the first failure is kept; the remaining pins are still deactivated and the filter
        // ends up stopped in any case.
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
      }
    }
  }
  state_ = State_Stopped;
  return result;
}

HRESULT D_CBaseFilter::Pause() {
  std::lock_guard<std::recursive_mutex> hold(*lock_);
  // Pins are activated only when leaving the stopped state; going from running to paused just
  // changes the state.
  if (state_ == State_Stopped) {
    for (int i = 0; i < GetPinCount(); ++i) {
      D_CBasePin* pin = GetPin(i);
      if (pin != nullptr && pin->IsConnected()) {
        const HRESULT hr = pin->Active();
        if (FAILED(hr)) return hr;
      }
    }
  }
  state_ = State_Paused;
  return S_OK;
}

HRESULT D_CBaseFilter::Run(REFERENCE_TIME) {
  std::lock_guard<std::recursive_mutex> hold(*lock_);
  if (state_ == State_Stopped) {
    // Starting from stopped goes through Pause so that the pins are activated first. Pause takes
    // the same lock again, which works because it is recursive.
    const HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  state_ = State_Running;
  return S_OK;
}

HRESULT D_CBaseFilter::GetState(DWORD, FILTER_STATE* state) {
  *state = state_;
  return S_OK;
}

HRESULT D_CBaseFilter::EnumPins(IEnumPins** pins) {
  *pins = new (std::nothrow) PinEnumerator(this);
  return *pins != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT D_CBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
  CopyName(info->achName, name_);
  info->pGraph = graph_;
  if (graph_ != nullptr) graph_->AddRef();
  return S_OK;
}

HRESULT D_CBaseFilter::JoinFilterGraph(IFilterGraph* graph, const WCHAR* name) {
  std::lock_guard<std::recursive_mutex> hold(*lock_);
  // Neither the graph nor its sink is counted, so the graph must call this with null before it
  // goes away.
  graph_ = graph;
  // Reset first, so that leaving a graph, or joining one without an event sink, makes NotifyEvent
  // return S_FALSE.
  sink_ = nullptr;
  if (graph != nullptr) {
    IMediaEventSink* sink = nullptr;
    if (graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)) == S_OK) {
      sink_ = sink;
      sink->Release();  // the graph outlives its filters' membership
    }
  }
  name_ = name != nullptr ? name : u"";
  return S_OK;
}

HRESULT D_CBaseFilter::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2) {
  IMediaEventSink* sink = sink_;
  return sink != nullptr ? sink->Notify(code, param1, param2) : S_FALSE;
}

IPin* DShow_FindPin(IBaseFilter* filter, PIN_DIRECTION direction, bool unconnectedOnly) {
  IEnumPins* pins = nullptr;
  if (filter->EnumPins(&pins) != S_OK) return nullptr;
  IPin* found = nullptr;
  IPin* pin = nullptr;
  while (found == nullptr && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION d;
    IPin* peer = nullptr;
    // ConnectedTo serves only as a test here, so the reference it hands out is released at once.
    const bool connected = pin->ConnectedTo(&peer) == S_OK;
    if (peer != nullptr) peer->Release();
    if (pin->QueryDirection(&d) == S_OK && d == direction && !(unconnectedOnly && connected)) {
      // The reference from Next passes to the caller along with the pin; pins that do not fit are
      // released on the spot.
      found = pin;
    } else {
      pin->Release();
    }
  }
  pins->Release();
  return found;
}

// Media Foundation's objects apart from the source reader: attribute stores
// and media types, media buffers and samples, asynchronous results.
#include "platform/mf/MF.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "platform/dxcommon/ComObject.h"
#include "platform/mf/MF_Objects.h"

// Supplies the objects that the source readers and the media library pass between them, plus the
// exported functions that create them. Attribute stores and media types are one class, a map under
// a mutex, and the two type builders fill such a store for PCM sound or IYUV pictures. A decoded
// block of bytes is moved into a buffer owned by a sample, and MF_HandOutSample passes that sample
// to the caller with its time. An asynchronous result holds references to its object, callback and
// state until it is destroyed, and MFInvokeCallback runs the callback directly. A table at the end
// maps library and function names to the entry points.
const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// The attribute store matches a key on all sixteen bytes, so whoever sets an attribute and whoever
// reads it must use these same constants, and a new key needs a value that differs from each one
// here.
const GUID MF_MT_MAJOR_TYPE = {0x6d460001u, 0x0001, 0x4d46, {0x4d, 0x54, 0, 0, 0, 0, 0, 1}};
const GUID MF_MT_SUBTYPE = {0x6d460001u, 0x0001, 0x4d46, {0x4d, 0x54, 0, 0, 0, 0, 0, 2}};
const GUID MF_MT_AUDIO_NUM_CHANNELS = {0x6d460001u, 0x0001, 0x4d46, {0x4d, 0x54, 0, 0, 0, 0, 0, 3}};
const GUID MF_MT_AUDIO_SAMPLES_PER_SECOND = {0x6d460001u, 0x0001, 0x4d46, {0x4d, 0x54, 0, 0, 0, 0, 0, 4}};
const GUID MF_MT_AUDIO_BITS_PER_SAMPLE = {0x6d460001u, 0x0001, 0x4d46, {0x4d, 0x54, 0, 0, 0, 0, 0, 5}};
const GUID MF_MT_AUDIO_BLOCK_ALIGNMENT = {0x6d460001u, 0x0001, 0x4d46, {0x4d, 0x54, 0, 0, 0, 0, 0, 6}};
const GUID MF_MT_AUDIO_AVG_BYTES_PER_SECOND = {0x6d460001u, 0x0001, 0x4d46, {0x4d, 0x54, 0, 0, 0, 0, 0, 7}};
const GUID MF_MT_FRAME_SIZE = {0x6d460001u, 0x0001, 0x4d46, {0x4d, 0x54, 0, 0, 0, 0, 0, 8}};
const GUID MF_MT_FRAME_RATE = {0x6d460001u, 0x0001, 0x4d46, {0x4d, 0x54, 0, 0, 0, 0, 0, 9}};
const GUID MF_MT_PIXEL_ASPECT_RATIO = {0x6d460001u, 0x0001, 0x4d46, {0x4d, 0x54, 0, 0, 0, 0, 0, 10}};
const GUID MF_MT_DEFAULT_STRIDE = {0x6d460001u, 0x0001, 0x4d46, {0x4d, 0x54, 0, 0, 0, 0, 0, 11}};
const GUID MF_MT_ALL_SAMPLES_INDEPENDENT = {0x6d460001u, 0x0001, 0x4d46, {0x4d, 0x54, 0, 0, 0, 0, 0, 12}};
const GUID MF_PD_DURATION = {0x6d460001u, 0x0001, 0x4d46, {0x50, 0x44, 0, 0, 0, 0, 0, 1}};
const GUID MFMediaType_Audio = {0x6d460001u, 0x0002, 0x4d46, {0x41, 0x55, 0, 0, 0, 0, 0, 0}};
const GUID MFMediaType_Video = {0x6d460001u, 0x0002, 0x4d46, {0x56, 0x49, 0x44, 0, 0, 0, 0, 0}};
const GUID MFVideoFormat_IYUV = {0x6d460001u, 0x0003, 0x4d46, {0x49, 0x59, 0x55, 0x56, 0, 0, 0, 0}};
const GUID MFAudioFormat_PCM = {0x6d460001u, 0x0003, 0x4d46, {0x50, 0x43, 0x4d, 0, 0, 0, 0, 0}};
const GUID MFAudioFormat_Float = {0x6d460001u, 0x0003, 0x4d46, {0x46, 0x4c, 0x54, 0, 0, 0, 0, 0}};
const GUID IID_IMFAttributes = {0x6d460001u, 0x0004, 0x4d46, {0x49, 0x49, 0x44, 0, 0, 0, 0, 1}};
const GUID IID_IMFByteStream = {0x6d460001u, 0x0004, 0x4d46, {0x49, 0x49, 0x44, 0, 0, 0, 0, 2}};

namespace {

// std::map needs a strict order, and which order does not matter. A GUID is 4 + 2 + 2 + 8 bytes
// with no padding, so comparing raw memory compares exactly the value. Two keys are the same entry
// when neither sorts before the other.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

// A tagged value: kind says which member counts. Both integer kinds share number, and a GUID entry
// leaves number at 0 while an integer entry leaves guid at GUID_NULL.
struct AttributeValue {
  enum { U32, U64, Guid } kind;
  UINT64 number;
  GUID guid;
};

// One store for both attribute stores and media types.
class Attributes final : public ComObject<IMFMediaType> {
 public:
  // The narrowing loses nothing, because a U32 entry can only have been stored from a UINT32 by
  // SetUINT32. On failure *value keeps what the caller had in it.
  HRESULT STDMETHODCALLTYPE GetUINT32(REFGUID key, UINT32* value) override {
    return Get(key, AttributeValue::U32, [&](const AttributeValue& v) { *value = static_cast<UINT32>(v.number); });
  }
  HRESULT STDMETHODCALLTYPE GetUINT64(REFGUID key, UINT64* value) override {
    return Get(key, AttributeValue::U64, [&](const AttributeValue& v) { *value = v.number; });
  }
  HRESULT STDMETHODCALLTYPE GetGUID(REFGUID key, GUID* value) override {
    return Get(key, AttributeValue::Guid, [&](const AttributeValue& v) { *value = v.guid; });
  }
  HRESULT STDMETHODCALLTYPE SetUINT32(REFGUID key, UINT32 value) override {
    return Set(key, {AttributeValue::U32, value, GUID_NULL});
  }
  HRESULT STDMETHODCALLTYPE SetUINT64(REFGUID key, UINT64 value) override {
    return Set(key, {AttributeValue::U64, value, GUID_NULL});
  }
  HRESULT STDMETHODCALLTYPE SetGUID(REFGUID key, REFGUID value) override {
    return Set(key, {AttributeValue::Guid, 0, value});
  }
  // Counts distinct keys, since setting a key again replaces its entry.
  HRESULT STDMETHODCALLTYPE GetCount(UINT32* count) override {
    std::lock_guard<std::mutex> guard(lock_);
    *count = static_cast<UINT32>(values_.size());
    return S_OK;
  }

 private:
  // The cast to IMFAttributes* comes before the conversion to void*, so the pointer handed back
  // really addresses that interface.
  void* Query(REFIID iid) override { return iid == IID_IMFAttributes ? static_cast<IMFAttributes*>(this) : nullptr; }
  // Shared by the three getters. An entry of another kind counts as missing: after SetUINT32 on a
  // key, GetUINT64 on it returns MF_E_ATTRIBUTENOTFOUND and does not widen the number. take runs
  // while the mutex is held, so it must not call back into this store, whose mutex is not
  // recursive.
  template <class Take>
  HRESULT Get(REFGUID key, decltype(AttributeValue::kind) kind, Take take) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = values_.find(key);
    if (it == values_.end() || it->second.kind != kind) return MF_E_ATTRIBUTENOTFOUND;
    take(it->second);
    return S_OK;
  }
  // Inserts or overwrites, and an overwrite may change the entry's kind. It returns S_OK whenever
  // it returns, which is why the type builders below do not look at the results of their setters.
  HRESULT Set(REFGUID key, const AttributeValue& value) {
    std::lock_guard<std::mutex> guard(lock_);
    values_[key] = value;
    return S_OK;
  }
  // Guards values_ in each of the getters and setters and in GetCount.
  std::mutex lock_;
  std::map<GUID, AttributeValue, GuidLess> values_;
};

// A fixed block of bytes. The vector is not resized after construction, so a pointer from Lock
// stays good as long as the buffer object lives, and several holders may have it locked at once.
class MemoryBuffer final : public ComObject<IMFMediaBuffer> {
 public:
  explicit MemoryBuffer(std::vector<BYTE> bytes) : bytes_(std::move(bytes)) {}
  // Hands out the storage itself, not a copy, so writes through the pointer change the buffer.
  // Capacity and current length are the same number here. Either length pointer may be null, but
  // data must not be.
  HRESULT STDMETHODCALLTYPE Lock(BYTE** data, DWORD* maxLength, DWORD* currentLength) override {
    *data = bytes_.data();
    if (maxLength) *maxLength = static_cast<DWORD>(bytes_.size());
    if (currentLength) *currentLength = static_cast<DWORD>(bytes_.size());
    return S_OK;
  }
  // Lock takes no lock and makes no copy, so there is nothing to undo or write back.
  HRESULT STDMETHODCALLTYPE Unlock() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetCurrentLength(DWORD* length) override {
    *length = static_cast<DWORD>(bytes_.size());
    return S_OK;
  }

 private:
  std::vector<BYTE> bytes_;
};

// One buffer with a start time and a duration. The times are kept as given; the media reader
// passes them in 100-nanosecond units.
class Sample final : public ComObject<IMFSample> {
 public:
  Sample(std::vector<BYTE> bytes, LONGLONG time, LONGLONG duration)
      : buffer_(new MemoryBuffer(std::move(bytes))), time_(time), duration_(duration) {}
  // Gives up the sample's own reference. A caller who still holds one from
  // ConvertToContiguousBuffer keeps the buffer alive after the sample is gone.
  ~Sample() override { buffer_->Release(); }
  HRESULT STDMETHODCALLTYPE GetSampleTime(LONGLONG* time) override {
    *time = time_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSampleDuration(LONGLONG* duration) override {
    *duration = duration_;
    return S_OK;
  }
  // There is just one buffer, so it is already contiguous and nothing is joined. The reference is
  // added for the caller, who must Release it.
  HRESULT STDMETHODCALLTYPE ConvertToContiguousBuffer(IMFMediaBuffer** buffer) override {
    buffer_->AddRef();
    *buffer = buffer_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetBufferCount(DWORD* count) override {
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetBufferByIndex(DWORD index, IMFMediaBuffer** buffer) override {
    if (index != 0) return E_INVALIDARG;
    return ConvertToContiguousBuffer(buffer);
  }

 private:
  MemoryBuffer* buffer_;
  LONGLONG time_, duration_;
};

// Ties an operation's object, callback and state together so that all three outlive the operation.
// Any of them may be null, and references are taken and dropped only for those that are not.
class AsyncResult final : public ComObject<IMFAsyncResult> {
 public:
  AsyncResult(IUnknown* object, IMFAsyncCallback* callback, IUnknown* state)
      : object_(object), callback_(callback), state_(state) {
    if (object_) object_->AddRef();
    if (callback_) callback_->AddRef();
    if (state_) state_->AddRef();
  }
  ~AsyncResult() override {
    if (object_) object_->Release();
    if (callback_) callback_->Release();
    if (state_) state_->Release();
  }
  // A result made without a state reports E_POINTER and leaves *state alone. Otherwise the caller
  // receives a reference of its own and must Release it.
  HRESULT STDMETHODCALLTYPE GetState(IUnknown** state) override {
    if (state_ == nullptr) return E_POINTER;
    state_->AddRef();
    *state = state_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetStatus() override { return status_; }
  HRESULT STDMETHODCALLTYPE SetStatus(HRESULT status) override {
    status_ = status;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetObject(IUnknown** object) override {
    if (object_ == nullptr) return E_POINTER;
    object_->AddRef();
    *object = object_;
    return S_OK;
  }
  // Lends the pointer without a reference: it is good only while this result lives, and it is null
  // when no state was given.
  IUnknown* STDMETHODCALLTYPE GetStateNoAddRef() override { return state_; }
  // Also a borrowed pointer. It is not part of IMFAsyncResult, so MFInvokeCallback needs the
  // concrete class to reach it.
  IMFAsyncCallback* Callback() const { return callback_; }

 private:
  IUnknown* object_;
  IMFAsyncCallback* callback_;
  IUnknown* state_;
  // Success until SetStatus says otherwise, so an operation has to record only its failures.
  HRESULT status_ = S_OK;
};

}  // namespace

// The bytes are moved all the way into the buffer's vector, so a large video frame is not copied
// on the way. The caller owns the returned reference.
IMFSample* MF_CreateSample(std::vector<BYTE> bytes, LONGLONG time, LONGLONG duration) {
  return new (std::nothrow) Sample(std::move(bytes), time, duration);
}

// The last step of a read. The time is reported even when the caller wants no sample; in that case
// the bytes are dropped and the read still succeeds. Otherwise the caller owns the reference
// placed in *sample.
HRESULT MF_HandOutSample(std::vector<BYTE> bytes, LONGLONG time, LONGLONG duration, LONGLONG* timestamp,
                         IMFSample** sample) {
  if (timestamp) *timestamp = time;
  if (sample == nullptr) return S_OK;
  *sample = MF_CreateSample(std::move(bytes), time, duration);
  return *sample != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Answers just one question, the duration of the media source as a whole. A null value pointer
// gets the same answer as an unknown key. The media reader also passes an audio stream's own
// length through here, under the media source's number.
HRESULT MF_DurationAttribute(DWORD stream, REFGUID key, PROPVARIANT* value, LONGLONG duration) {
  if (stream != MF_SOURCE_READER_MEDIASOURCE || !(key == MF_PD_DURATION) || value == nullptr)
    return MF_E_ATTRIBUTENOTFOUND;
  // The tag must name the union member that is filled: VT_UI8 goes with uhVal.
  value->vt = VT_UI8;
  value->uhVal = static_cast<ULONGLONG>(duration);
  return S_OK;
}

// Describes 16-bit PCM, hence 2 bytes for each channel. Stereo at 44100 gives a block alignment of
// 2 * 2 = 4 and 4 * 44100 = 176400 bytes a second. Returns null when out of memory; otherwise the
// caller owns the reference.
IMFMediaType* MF_CreatePcmType(UINT32 channels, UINT32 rate) {
  IMFMediaType* t = new (std::nothrow) Attributes;
  if (t == nullptr) return nullptr;
  t->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
  t->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM);
  t->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, channels);
  t->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, rate);
  t->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
  t->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, channels * 2);
  t->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, channels * 2 * rate);
  return t;
}

IMFMediaType* MF_CreateIyuvType(UINT32 width, UINT32 height, UINT32 rateNumerator, UINT32 rateDenominator,
                                UINT32 aspectNumerator, UINT32 aspectDenominator) {
  IMFMediaType* t = new (std::nothrow) Attributes;
  if (t == nullptr) return nullptr;
  t->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
  t->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_IYUV);
  // Size, rate and aspect ratio each take one UINT64 entry with the first number in the upper
  // half, so they must be read back with the matching MFGetAttribute helpers and not with
  // GetUINT32.
  MFSetAttributeSize(t, MF_MT_FRAME_SIZE, width, height);
  MFSetAttributeRatio(t, MF_MT_FRAME_RATE, rateNumerator, rateDenominator);
  MFSetAttributeRatio(t, MF_MT_PIXEL_ASPECT_RATIO, aspectNumerator, aspectDenominator);
  t->SetUINT32(MF_MT_DEFAULT_STRIDE, width);
  t->SetUINT32(MF_MT_ALL_SAMPLES_INDEPENDENT, 1);
  return t;
}

// Keeps no count or other state: MFStartup merely checks the version and ignores the flags, and no
// function here depends on its having been called.
HRESULT WINAPI MFStartup(ULONG version, DWORD) { return version == MF_VERSION ? S_OK : E_INVALIDARG; }
HRESULT WINAPI MFShutdown() { return S_OK; }

HRESULT WINAPI MFCreateMediaType(IMFMediaType** type) {
  if (type == nullptr) return E_POINTER;
  *type = new (std::nothrow) Attributes;
  return *type ? S_OK : E_OUTOFMEMORY;
}

// Makes the same object as MFCreateMediaType, seen through its base interface. The size hint is
// ignored because the map grows as entries are added.
HRESULT WINAPI MFCreateAttributes(IMFAttributes** attributes, UINT32) {
  if (attributes == nullptr) return E_POINTER;
  *attributes = new (std::nothrow) Attributes;
  return *attributes ? S_OK : E_OUTOFMEMORY;
}

// The result takes its own references, so the caller may release object, callback and state once
// this returns.
HRESULT WINAPI MFCreateAsyncResult(IUnknown* object, IMFAsyncCallback* callback, IUnknown* state,
                                   IMFAsyncResult** result) {
  if (result == nullptr) return E_POINTER;
  *result = new (std::nothrow) AsyncResult(object, callback, state);
  return *result ? S_OK : E_OUTOFMEMORY;
}

// Runs the callback on the calling thread and returns what Invoke returned. The caller must not
// hold a non-recursive lock that the callback takes too.
HRESULT WINAPI MFInvokeCallback(IMFAsyncResult* result) {
  if (result == nullptr) return E_POINTER;
  // The cast is unchecked, so result must be an object that MFCreateAsyncResult made.
  IMFAsyncCallback* callback = static_cast<AsyncResult*>(result)->Callback();
  if (callback == nullptr) return E_POINTER;
  return callback->Invoke(result);
}

HRESULT WINAPI MFCreateWaveFormatExFromMFMediaType(IMFMediaType* type, WAVEFORMATEX** format, UINT32* size, UINT32) {
  if (type == nullptr || format == nullptr) return E_POINTER;
  GUID major{}, subtype{};
  UINT32 channels = 0, rate = 0, bits = 0;
  // The type must be audio and carry subtype, channels, rate and bits with the right kinds; if one
  // is absent, nothing is allocated and *format is left as it was.
  if (FAILED(type->GetGUID(MF_MT_MAJOR_TYPE, &major)) || !(major == MFMediaType_Audio) ||
      FAILED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) || FAILED(type->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &channels)) ||
      FAILED(type->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &rate)) ||
      FAILED(type->GetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, &bits)))
    return MF_E_INVALIDMEDIATYPE;
  // Zeroed memory, so any member not assigned below reads as 0.
  auto* f = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX)));
  if (f == nullptr) return E_OUTOFMEMORY;
  f->wFormatTag = subtype == MFAudioFormat_Float ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
  f->nChannels = static_cast<WORD>(channels);
  f->nSamplesPerSec = rate;
  f->wBitsPerSample = static_cast<WORD>(bits);
  // Worked out from channels and bits, not read from the type's own alignment entry. Two channels
  // of 16 bits give 2 * 16 / 8 = 4 bytes, and at 48000 the next line gives 192000 bytes a second.
  f->nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f->nAvgBytesPerSec = f->nBlockAlign * rate;
  *format = f;
  if (size) *size = sizeof(WAVEFORMATEX);
  return S_OK;
}

namespace {

// Each row pairs a library name and a function name with the function's address. The count is
// taken from the array itself, so adding a row is enough to export another function.
const PlatformModuleExport kExports[] = {
    {"mfplat.dll", "MFStartup", PlatformModule_Proc(&MFStartup)},
    {"mfplat.dll", "MFShutdown", PlatformModule_Proc(&MFShutdown)},
    {"mfplat.dll", "MFCreateMediaType", PlatformModule_Proc(&MFCreateMediaType)},
    {"mfplat.dll", "MFCreateAttributes", PlatformModule_Proc(&MFCreateAttributes)},
    {"mfplat.dll", "MFCreateAsyncResult", PlatformModule_Proc(&MFCreateAsyncResult)},
    {"mfplat.dll", "MFInvokeCallback", PlatformModule_Proc(&MFInvokeCallback)},
    {"mfplat.dll", "MFCreateWaveFormatExFromMFMediaType", PlatformModule_Proc(&MFCreateWaveFormatExFromMFMediaType)},
    {"mfreadwrite.dll", "MFCreateSourceReaderFromURL", PlatformModule_Proc(&MFCreateSourceReaderFromURL)},
    {"mfreadwrite.dll", "MFCreateSourceReaderFromByteStream", PlatformModule_Proc(&MFCreateSourceReaderFromByteStream)},
};

}  // namespace

// The table has static storage, so the caller may keep the pointer and must not free it. count
// must not be null.
const PlatformModuleExport* MF_ModuleExports(std::size_t* count) {
  *count = std::size(kExports);
  return kExports;
}

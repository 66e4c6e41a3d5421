// The base classes filters are written on: media types, samples and the
// memory allocator, pins (base, output, input), filters, the in-place
// transform filter and the shell of a pull source.  Objects start with no
// reference; whoever makes one adds the first.  A filter's pins share the
// filter's reference count.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dshow/DShow.h"

// A media type that owns its format block.
struct D_CMediaType : AM_MEDIA_TYPE {
  D_CMediaType();
  D_CMediaType(const AM_MEDIA_TYPE& type);
  D_CMediaType(const D_CMediaType& type);
  D_CMediaType& operator=(const AM_MEDIA_TYPE& type);
  D_CMediaType& operator=(const D_CMediaType& type);
  ~D_CMediaType();
  void SetType(const GUID& major) { majortype = major; }
  void SetSubtype(const GUID& sub) { subtype = sub; }
  void SetFormatType(const GUID& format) { formattype = format; }
  // Copies the format block; false when it cannot be allocated.
  bool SetFormat(const void* format, ULONG size);
  const GUID* Type() const { return &majortype; }
  const GUID* Subtype() const { return &subtype; }
  const GUID* FormatType() const { return &formattype; }
  void Clear();
};

class D_CMemAllocator;

// A buffer of an allocator; released to no reference, it goes back.
class D_CMediaSample final : public IMediaSample {
 public:
  D_CMediaSample(D_CMemAllocator* allocator, BYTE* buffer, long size);
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetPointer(BYTE** buffer) override;
  long STDMETHODCALLTYPE GetSize() override { return size_; }
  HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
  HRESULT STDMETHODCALLTYPE SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
  long STDMETHODCALLTYPE GetActualDataLength() override { return actual_; }
  HRESULT STDMETHODCALLTYPE SetActualDataLength(long length) override;

 private:
  friend class D_CMemAllocator;
  D_CMemAllocator* allocator_;
  BYTE* buffer_;
  long size_;
  long actual_ = 0;
  bool timeValid_ = false;
  REFERENCE_TIME start_ = 0, stop_ = 0;
  std::atomic<ULONG> references_{0};
};

// A pool of samples in one block of memory.
class D_CMemAllocator final : public IMemAllocator {
 public:
  D_CMemAllocator() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
  HRESULT STDMETHODCALLTYPE GetProperties(ALLOCATOR_PROPERTIES* properties) override;
  HRESULT STDMETHODCALLTYPE Commit() override;
  HRESULT STDMETHODCALLTYPE Decommit() override;
  HRESULT STDMETHODCALLTYPE GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                                      DWORD flags) override;
  HRESULT STDMETHODCALLTYPE ReleaseBuffer(IMediaSample* sample) override;
  ~D_CMemAllocator();

 private:
  void FreeSamples();
  std::mutex lock_;
  std::condition_variable freed_;
  ALLOCATOR_PROPERTIES properties_{};
  bool committed_ = false;
  int outstanding_ = 0;
  std::vector<D_CMediaSample*> samples_;
  std::vector<D_CMediaSample*> free_;
  std::vector<BYTE> memory_;
  std::atomic<ULONG> references_{0};
};

class D_CBaseFilter;

class D_CBasePin : public IPin {
 public:
  D_CBasePin(const char* objectName, D_CBaseFilter* filter, std::recursive_mutex* lock, HRESULT* result,
             const WCHAR* name, PIN_DIRECTION direction);
  virtual ~D_CBasePin();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Connect(IPin* receive, const AM_MEDIA_TYPE* type) override;
  HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
  HRESULT STDMETHODCALLTYPE Disconnect() override;
  HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** pin) override;
  HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE* type) override;
  HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO* info) override;
  HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) override;
  HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* type) override;
  HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes** types) override;
  HRESULT STDMETHODCALLTYPE EndOfStream() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE BeginFlush() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EndFlush() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

  // What a pin decides: S_OK when the type is acceptable.
  virtual HRESULT CheckMediaType(const D_CMediaType* type) = 0;
  // The type at a position: S_OK, or VFW_S_NO_MORE_ITEMS past the last.
  virtual HRESULT GetMediaType(int position, D_CMediaType* type);
  virtual HRESULT SetMediaType(const D_CMediaType* type);
  virtual HRESULT CheckConnect(IPin* peer);
  virtual HRESULT BreakConnect() { return S_OK; }
  virtual HRESULT CompleteConnect(IPin*) { return S_OK; }
  // Run as the filter leaves and enters the stopped state.
  virtual HRESULT Active() { return S_OK; }
  virtual HRESULT Inactive() { return S_OK; }

  bool IsConnected() const { return connected_ != nullptr; }
  IPin* GetConnected() const { return connected_; }
  const D_CMediaType& CurrentMediaType() const { return mt_; }
  REFERENCE_TIME CurrentStartTime() const { return segmentStart_; }
  PIN_DIRECTION Direction() const { return direction_; }

 protected:
  D_CBaseFilter* filter_;
  std::recursive_mutex* lock_;
  IPin* connected_ = nullptr;
  D_CMediaType mt_;

 private:
  HRESULT TryTypes(IPin* receive, IEnumMediaTypes* types, const AM_MEDIA_TYPE* partial);
  HRESULT AttemptConnection(IPin* receive, const D_CMediaType& type);
  std::u16string name_;
  PIN_DIRECTION direction_;
  REFERENCE_TIME segmentStart_ = 0;
};

// An output pin that delivers to an IMemInputPin through an allocator the
// two agree on.
class D_CBaseOutputPin : public D_CBasePin {
 public:
  D_CBaseOutputPin(const char* objectName, D_CBaseFilter* filter, std::recursive_mutex* lock, HRESULT* result,
                   const WCHAR* name);
  virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
  HRESULT CompleteConnect(IPin* peer) override;
  HRESULT BreakConnect() override;
  HRESULT Active() override;
  HRESULT Inactive() override;
  HRESULT GetDeliveryBuffer(IMediaSample** sample);
  HRESULT Deliver(IMediaSample* sample);
  HRESULT DeliverEndOfStream();
  IMemAllocator* Allocator() const { return allocator_; }

 protected:
  IMemAllocator* allocator_ = nullptr;
  IMemInputPin* input_ = nullptr;
};

// An input pin that receives samples pushed to it.
class D_CBaseInputPin : public D_CBasePin, public IMemInputPin {
 public:
  D_CBaseInputPin(const char* objectName, D_CBaseFilter* filter, std::recursive_mutex* lock, HRESULT* result,
                  const WCHAR* name);
  ~D_CBaseInputPin() override;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return D_CBasePin::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return D_CBasePin::Release(); }
  HRESULT STDMETHODCALLTYPE GetAllocator(IMemAllocator** allocator) override;
  HRESULT STDMETHODCALLTYPE NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
  HRESULT STDMETHODCALLTYPE GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Receive(IMediaSample*) override { return S_OK; }
  HRESULT BreakConnect() override;
  IMemAllocator* Allocator() const { return allocator_; }

 protected:
  IMemAllocator* allocator_ = nullptr;
};

class D_CBaseFilter : public IBaseFilter {
 public:
  D_CBaseFilter(const char* objectName, IUnknown* outer, std::recursive_mutex* lock, const GUID& classId);
  virtual ~D_CBaseFilter();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Pause() override;
  HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;
  HRESULT STDMETHODCALLTYPE GetState(DWORD timeout, FILTER_STATE* state) override;
  HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override;
  HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* info) override;
  HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* graph, const WCHAR* name) override;

  virtual int GetPinCount() = 0;
  virtual D_CBasePin* GetPin(int index) = 0;
  // Interfaces a derived filter answers besides the filter's own.
  virtual void* NonDelegatingQuery(REFIID) { return nullptr; }
  // Tells the graph's event sink; S_FALSE when the filter is in no graph.
  HRESULT NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2);
  FILTER_STATE State() const { return state_; }

 protected:
  std::recursive_mutex* lock_;
  FILTER_STATE state_ = State_Stopped;
  IFilterGraph* graph_ = nullptr;
  IMediaEventSink* sink_ = nullptr;
  std::u16string name_;

 private:
  std::atomic<ULONG> references_{0};
};

class D_CTransInPlaceFilter;

class D_CTransInPlaceInputPin : public D_CBaseInputPin {
 public:
  D_CTransInPlaceInputPin(const char* objectName, D_CTransInPlaceFilter* filter, HRESULT* result, const WCHAR* name);
  HRESULT CheckMediaType(const D_CMediaType* type) override;
  HRESULT STDMETHODCALLTYPE Receive(IMediaSample* sample) override;
  HRESULT STDMETHODCALLTYPE EndOfStream() override;
  HRESULT STDMETHODCALLTYPE GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override;

 protected:
  D_CTransInPlaceFilter* transform_;
};

class D_CTransInPlaceOutputPin : public D_CBaseOutputPin {
 public:
  D_CTransInPlaceOutputPin(const char* objectName, D_CTransInPlaceFilter* filter, HRESULT* result, const WCHAR* name);
  HRESULT CheckMediaType(const D_CMediaType* type) override;
  HRESULT GetMediaType(int position, D_CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

 private:
  D_CTransInPlaceFilter* transform_;
};

// A filter that passes each sample on after working on it in place; a
// derived filter may make its own input pin in MakeInputPin.
class D_CTransInPlaceFilter : public D_CBaseFilter {
 public:
  D_CTransInPlaceFilter(const char* objectName, IUnknown* outer, const GUID& classId, HRESULT* result);
  ~D_CTransInPlaceFilter() override;
  // Makes the pins (the derived filter's constructor has run); false when
  // a pin cannot be made.
  bool MakePins();
  int GetPinCount() override { return 2; }
  D_CBasePin* GetPin(int index) override;
  virtual HRESULT CheckInputType(const D_CMediaType* type) = 0;
  virtual HRESULT Transform(IMediaSample*) { return S_OK; }
  // Transforms and delivers; a derived filter may deliver otherwise.
  virtual HRESULT Receive(IMediaSample* sample);
  // A sample of the output pin's allocator holding the input sample's data
  // and times; null when none can be had.
  IMediaSample* Copy(IMediaSample* source);
  bool UsingDifferentAllocators() const;

  D_CTransInPlaceInputPin* input_ = nullptr;
  D_CTransInPlaceOutputPin* output_ = nullptr;
  std::recursive_mutex filterLock_;

 protected:
  virtual D_CTransInPlaceInputPin* MakeInputPin(HRESULT* result);
};

// A pull source: one output pin that a derived filter makes.
class D_CAsyncReader : public D_CBaseFilter {
 public:
  D_CAsyncReader(const char* objectName, IUnknown* outer, HRESULT* result);
  int GetPinCount() override { return 1; }
  D_CBasePin* GetPin(int index) override { return index == 0 ? OutputPin() : nullptr; }
  virtual D_CBasePin* OutputPin() = 0;

 protected:
  std::recursive_mutex filterLock_;
};

class D_CBaseVideoRenderer;

// The renderer's input pin: samples go to the renderer, which holds each
// until its presentation time.
class D_CRendererInputPin final : public D_CBaseInputPin {
 public:
  D_CRendererInputPin(D_CBaseVideoRenderer* renderer, std::recursive_mutex* lock, HRESULT* result, const WCHAR* name);
  HRESULT CheckMediaType(const D_CMediaType* type) override;
  HRESULT SetMediaType(const D_CMediaType* type) override;
  HRESULT STDMETHODCALLTYPE Receive(IMediaSample* sample) override;
  HRESULT STDMETHODCALLTYPE EndOfStream() override;
  HRESULT STDMETHODCALLTYPE BeginFlush() override;
  HRESULT STDMETHODCALLTYPE EndFlush() override;

 private:
  D_CBaseVideoRenderer* renderer_;
};

// A video renderer: one input pin; a sample received while the filter runs
// is rendered (DoRenderSample) when the reference clock reaches the time
// the filter started plus the sample's start time (at once without a clock
// or without a time); while paused the streaming thread waits; stopping or
// flushing lets it go without rendering, and returns only once a sample
// being rendered is done, so nothing received before is rendered after.
// At the end of the stream it tells the graph EC_COMPLETE.
class D_CBaseVideoRenderer : public D_CBaseFilter {
 public:
  D_CBaseVideoRenderer(const GUID& classId, const char* name, IUnknown* outer, HRESULT* result);
  ~D_CBaseVideoRenderer() override;
  int GetPinCount() override { return 1; }
  D_CBasePin* GetPin(int index) override { return index == 0 ? &input_ : nullptr; }
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Pause() override;
  HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;
  HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* clock) override;

  virtual HRESULT CheckMediaType(const D_CMediaType* type) = 0;
  virtual HRESULT SetMediaType(const D_CMediaType*) { return S_OK; }
  virtual HRESULT DoRenderSample(IMediaSample* sample) = 0;

  // The input pin's work, on the streaming thread.
  HRESULT Receive(IMediaSample* sample);
  virtual HRESULT EndOfStream();
  virtual void BeginFlush();
  void EndFlush();
  // Samples rendered since the filter was made.
  long RenderedCount() const { return rendered_; }

 protected:
  std::recursive_mutex rendererLock_;
  // Waits until the clock reaches the run's start plus a stream time (at
  // once without a clock); false when stopped or flushed meanwhile.
  bool WaitUntilStreamTime(REFERENCE_TIME time);

 private:
  // Waits until the sample is due; false when it is not to be rendered.
  bool WaitUntilDue(IMediaSample* sample);
  bool WaitUntil(bool timed, REFERENCE_TIME time);
  // Returns once a sample being rendered is done.
  void WaitForRenderToEnd();
  D_CRendererInputPin input_;
  std::mutex renderLock_;  // held while a sample is rendered
  std::mutex waitLock_;
  std::condition_variable changed_;
  IReferenceClock* clock_ = nullptr;
  REFERENCE_TIME start_ = 0;
  FILTER_STATE waitState_ = State_Stopped;
  bool flushing_ = false;
  std::atomic<long> rendered_{0};
};

// A reference clock over the system's monotonic clock (one reference).
IReferenceClock* DShow_MakeSystemClock();

// Asks a filter for its first pin of a direction (with a reference), or null.
IPin* DShow_FindPin(IBaseFilter* filter, PIN_DIRECTION direction, bool unconnectedOnly);

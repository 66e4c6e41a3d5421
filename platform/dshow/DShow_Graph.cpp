// The filter graph: its filters, the graph builder's rendering, media
// control, the media filter (no clock: the graph runs as fast as its
// filters go) and the media event that reports completion.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <chrono>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/dshow/DShow_Filters.h"
#include "platform/dxcommon/ComObject.h"

namespace {

class FilterEnumerator final : public ComObject<IEnumFilters> {
 public:
  explicit FilterEnumerator(std::vector<IBaseFilter*> filters) : filters_(std::move(filters)) {
    for (IBaseFilter* f : filters_) f->AddRef();
  }
  ~FilterEnumerator() override {
    for (IBaseFilter* f : filters_) f->Release();
  }
  void* Query(REFIID iid) override { return iid == IID_IEnumFilters ? static_cast<IEnumFilters*>(this) : nullptr; }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, IBaseFilter** filters, ULONG* fetched) override {
    ULONG n = 0;
    for (; n < count && at_ < filters_.size(); ++n, ++at_) {
      filters[n] = filters_[at_];
      filters[n]->AddRef();
    }
    if (fetched != nullptr) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    at_ = std::min(filters_.size(), at_ + count);
    return at_ < filters_.size() ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    at_ = 0;
    return S_OK;
  }

 private:
  std::vector<IBaseFilter*> filters_;
  std::size_t at_ = 0;
};

// Each pin of a filter in turn, with a reference for the visit only.
template <class Visit>
void ForEachPin(IBaseFilter* filter, Visit visit) {
  IEnumPins* pins = nullptr;
  if (filter->EnumPins(&pins) != S_OK) return;
  IPin* pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    visit(pin);
    pin->Release();
  }
  pins->Release();
}

bool PinConnected(IPin* pin) {
  IPin* peer = nullptr;
  const bool connected = pin->ConnectedTo(&peer) == S_OK;
  if (peer != nullptr) peer->Release();
  return connected;
}

// A filter that ends a chain: a connected input pin and no output pin.
bool IsRenderer(IBaseFilter* filter) {
  bool input = false, output = false;
  ForEachPin(filter, [&](IPin* pin) {
    PIN_DIRECTION d;
    pin->QueryDirection(&d);
    if (d == PINDIR_OUTPUT) output = true;
    if (d == PINDIR_INPUT && PinConnected(pin)) input = true;
  });
  return input && !output;
}

class FilterGraph final : public IGraphBuilder, public IMediaControl, public IMediaFilter, public IMediaEvent,
                          public IMediaEventSink {
 public:
  ~FilterGraph() {
    Stop();
    for (IBaseFilter* f : filters_) {
      ForEachPin(f, [](IPin* pin) { pin->Disconnect(); });
    }
    for (IBaseFilter* f : filters_) {
      f->JoinFilterGraph(nullptr, nullptr);
      f->Release();
    }
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (PlatformCOM_IsInterfaceRefused(iid)) return E_NOINTERFACE;
    if (iid == IID_IUnknown || iid == IID_IFilterGraph || iid == IID_IGraphBuilder) {
      *out = static_cast<IGraphBuilder*>(this);
    } else if (iid == IID_IMediaControl) {
      *out = static_cast<IMediaControl*>(this);
    } else if (iid == IID_IMediaFilter) {
      *out = static_cast<IMediaFilter*>(this);
    } else if (iid == IID_IMediaEvent) {
      *out = static_cast<IMediaEvent*>(this);
    } else if (iid == IID_IMediaEventSink) {
      *out = static_cast<IMediaEventSink*>(this);
    }
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IFilterGraph
  HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter* filter, const WCHAR* name) override {
    if (filter == nullptr) return E_POINTER;
    if (std::find(filters_.begin(), filters_.end(), filter) != filters_.end()) return E_INVALIDARG;
    const HRESULT hr = filter->JoinFilterGraph(this, name);
    if (FAILED(hr)) return hr;
    filter->AddRef();
    filters_.push_back(filter);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveFilter(IBaseFilter* filter) override {
    auto it = std::find(filters_.begin(), filters_.end(), filter);
    if (it == filters_.end()) return VFW_E_NOT_FOUND;
    ForEachPin(filter, [](IPin* pin) {
      IPin* peer = nullptr;
      if (pin->ConnectedTo(&peer) == S_OK) {
        peer->Disconnect();
        peer->Release();
      }
      pin->Disconnect();
    });
    filters_.erase(it);
    filter->JoinFilterGraph(nullptr, nullptr);
    filter->Release();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumFilters(IEnumFilters** filters) override {
    *filters = new (std::nothrow) FilterEnumerator(filters_);
    return *filters != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* type) override {
    if (out == nullptr || in == nullptr) return E_POINTER;
    return out->Connect(in, type);
  }
  HRESULT STDMETHODCALLTYPE Disconnect(IPin* pin) override { return pin != nullptr ? pin->Disconnect() : E_POINTER; }

  // IGraphBuilder
  HRESULT STDMETHODCALLTYPE Connect(IPin* out, IPin* in) override {
    if (ConnectDirect(out, in, nullptr) == S_OK) return S_OK;
    IBaseFilter* decoder = DShow_CreateMpegAudioDecoder();
    if (decoder == nullptr) return E_OUTOFMEMORY;
    HRESULT hr = AddFilter(decoder, u"MPEG Audio Decoder");
    IPin* decoderIn = DShow_FindPin(decoder, PINDIR_INPUT, true);
    IPin* decoderOut = DShow_FindPin(decoder, PINDIR_OUTPUT, true);
    if (SUCCEEDED(hr)) hr = ConnectDirect(out, decoderIn, nullptr);
    if (SUCCEEDED(hr)) hr = ConnectDirect(decoderOut, in, nullptr);
    if (decoderIn != nullptr) decoderIn->Release();
    if (decoderOut != nullptr) decoderOut->Release();
    if (FAILED(hr)) RemoveFilter(decoder);
    decoder->Release();
    return FAILED(hr) ? VFW_E_CANNOT_RENDER : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Render(IPin* out) override {
    if (out == nullptr) return E_POINTER;
    if (PinConnected(out)) return VFW_E_ALREADY_CONNECTED;
    return RenderPin(out, 0);
  }

  // IMediaControl and IMediaFilter
  HRESULT STDMETHODCALLTYPE Run() override { return Run(0); }
  HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override {
    {
      std::lock_guard<std::mutex> hold(eventLock_);
      if (running_) return S_OK;
      renderersLeft_ = static_cast<int>(std::count_if(filters_.begin(), filters_.end(), IsRenderer));
      completed_ = renderersLeft_ == 0;
      completionCode_ = EC_COMPLETE;
      running_ = true;
    }
    for (IBaseFilter* f : filters_) {
      const HRESULT hr = f->Pause();
      if (FAILED(hr)) return Fail(hr);
    }
    for (IBaseFilter* f : filters_) {
      const HRESULT hr = f->Run(start);
      if (FAILED(hr)) return Fail(hr);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Pause() override {
    for (IBaseFilter* f : filters_) f->Pause();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stop() override {
    for (IBaseFilter* f : filters_) f->Stop();
    std::lock_guard<std::mutex> hold(eventLock_);
    running_ = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetState(DWORD, FILTER_STATE* state) override {
    std::lock_guard<std::mutex> hold(eventLock_);
    *state = running_ ? State_Running : State_Stopped;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* clock) override {
    for (IBaseFilter* f : filters_) f->SetSyncSource(clock);
    return S_OK;
  }

  // IMediaEvent
  HRESULT STDMETHODCALLTYPE WaitForCompletion(long timeoutMs, long* code) override {
    std::unique_lock<std::mutex> hold(eventLock_);
    const bool done = timeoutMs < 0 ? (completedSignal_.wait(hold, [this] { return completed_; }), true)
                                    : completedSignal_.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                                                [this] { return completed_; });
    if (code != nullptr) *code = done ? completionCode_ : 0;
    return done ? S_OK : E_ABORT;
  }

  // IMediaEventSink: the renderers' completions and the filters' errors.
  HRESULT STDMETHODCALLTYPE Notify(long code, LONG_PTR, LONG_PTR) override {
    std::lock_guard<std::mutex> hold(eventLock_);
    if (completed_) return S_OK;
    if (code == EC_COMPLETE && --renderersLeft_ > 0) return S_OK;
    if (code != EC_COMPLETE && code != EC_ERRORABORT && code != EC_USERABORT) return S_OK;
    completed_ = true;
    completionCode_ = code;
    completedSignal_.notify_all();
    return S_OK;
  }

 private:
  HRESULT Fail(HRESULT hr) {
    Stop();
    return hr;
  }

  // Connects an output pin to a free input pin of a filter already in the
  // graph, or else to a filter the builder knows, then renders onwards.
  HRESULT RenderPin(IPin* out, int depth) {
    if (depth > 8) return VFW_E_CANNOT_RENDER;
    PIN_INFO info{};
    out->QueryPinInfo(&info);
    IBaseFilter* owner = info.pFilter;
    const std::vector<IBaseFilter*> present = filters_;
    for (IBaseFilter* f : present) {
      if (f == owner) continue;
      IPin* in = DShow_FindPin(f, PINDIR_INPUT, true);
      if (in == nullptr) continue;
      const HRESULT hr = ConnectDirect(out, in, nullptr);
      in->Release();
      if (hr == S_OK) {
        if (owner != nullptr) owner->Release();
        return RenderOutputs(f, depth);
      }
    }
    if (owner != nullptr) owner->Release();
    for (auto make : {&DShow_CreateMpegAudioDecoder, &DShow_CreateAudioRenderer}) {
      if (make == &DShow_CreateAudioRenderer && !DShow_AudioRendererAvailable()) continue;
      IBaseFilter* f = make();
      if (f == nullptr) return E_OUTOFMEMORY;
      const bool decoder = make == &DShow_CreateMpegAudioDecoder;
      HRESULT hr = AddFilter(f, decoder ? u"MPEG Audio Decoder" : u"Audio Renderer");
      IPin* in = DShow_FindPin(f, PINDIR_INPUT, true);
      if (SUCCEEDED(hr)) hr = in != nullptr ? ConnectDirect(out, in, nullptr) : E_FAIL;
      if (in != nullptr) in->Release();
      if (hr == S_OK) hr = RenderOutputs(f, depth);
      if (SUCCEEDED(hr)) {
        f->Release();
        return hr;
      }
      RemoveFilter(f);
      f->Release();
    }
    return VFW_E_CANNOT_RENDER;
  }

  // Renders every free output pin of a filter; VFW_S_PARTIAL_RENDER when
  // some stream found no end.
  HRESULT RenderOutputs(IBaseFilter* filter, int depth) {
    HRESULT result = S_OK;
    std::vector<IPin*> outputs;
    ForEachPin(filter, [&](IPin* pin) {
      PIN_DIRECTION d;
      if (pin->QueryDirection(&d) == S_OK && d == PINDIR_OUTPUT && !PinConnected(pin)) {
        pin->AddRef();
        outputs.push_back(pin);
      }
    });
    for (IPin* pin : outputs) {
      if (FAILED(RenderPin(pin, depth + 1))) result = VFW_S_PARTIAL_RENDER;
      pin->Release();
    }
    return result;
  }

  std::vector<IBaseFilter*> filters_;
  std::mutex eventLock_;
  std::condition_variable completedSignal_;
  bool running_ = false;
  bool completed_ = false;
  long completionCode_ = 0;
  int renderersLeft_ = 0;
  std::atomic<ULONG> references_{1};
};

}  // namespace

void* DShow_CreateFilterGraph() { return static_cast<IUnknown*>(static_cast<IGraphBuilder*>(new (std::nothrow) FilterGraph())); }

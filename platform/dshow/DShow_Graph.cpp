// The filter graph: its filters, the graph builder's rendering of pins and
// of movie files, media control, the media filter with its reference clock
// (the system clock unless the caller sets another or none, when the graph
// runs as fast as its filters go), the media event that reports
// completion, basic audio, and, for a rendered movie, media seeking.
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
#include "platform/kernel/KernelUtf8.h"
#include "platform/kernel/Kernel_Internal.h"

namespace {

// Holds a set of connected filters and drives them as one. RenderPin and RenderOutputs call each
// other to build a chain until no free output is left or nothing fits. Run, Pause and Stop order
// the filters by their connections through DownstreamFirst, and LeaveStopped first hands out the
// segment, clock and sound settings. Position derives the movie position from the clock, and
// Restart moves it by stopping and starting again. Completions come back through Notify, which
// wakes WaitForCompletion; eventLock_ guards what they share and is not held during calls into
// filters.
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
  // A filter whose pins cannot be enumerated counts as one without pins, so callers pass over it
  // without an error.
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
  // ConnectedTo hands out a reference to the peer, which has to be given back even though just the
  // answer matters here.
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

// The filters an output pin of a filter delivers to, with a reference each.
std::vector<IBaseFilter*> DownstreamOf(IBaseFilter* filter) {
  std::vector<IBaseFilter*> next;
  ForEachPin(filter, [&](IPin* pin) {
    PIN_DIRECTION d;
    IPin* peer = nullptr;
    if (pin->QueryDirection(&d) != S_OK || d != PINDIR_OUTPUT || pin->ConnectedTo(&peer) != S_OK) return;
    PIN_INFO info{};
    // The reference that QueryPinInfo puts on pFilter passes to the caller. Two pins that lead to
    // the same filter list it twice, with two references.
    if (peer->QueryPinInfo(&info) == S_OK && info.pFilter != nullptr) next.push_back(info.pFilter);
    peer->Release();
  });
  return next;
}

// The filters with each one after all it delivers to: renderers first,
// sources last.  A filter leaves the stopped state in this order, so none
// streams to one that is still stopped and would drop its samples.
std::vector<IBaseFilter*> DownstreamFirst(const std::vector<IBaseFilter*>& filters) {
  // Takes out, pass by pass, the filters that no longer deliver to one still in the list. For
  // source, decoder, renderer added in that order, the first pass takes the renderer, the second
  // the decoder and the third the source. The result borrows its pointers from the given list and
  // adds no references.
  std::vector<IBaseFilter*> order, left = filters;
  while (!left.empty()) {
    const std::size_t had = left.size();
    for (auto it = left.begin(); it != left.end();) {
      const std::vector<IBaseFilter*> next = DownstreamOf(*it);
      const bool ready = std::all_of(next.begin(), next.end(), [&](IBaseFilter* f) {
        return std::find(left.begin(), left.end(), f) == left.end();
      });
      for (IBaseFilter* f : next) f->Release();
      if (ready) {
        order.push_back(*it);
        it = left.erase(it);
      } else {
        ++it;
      }
    }
    // A loop of connections, which a graph never has: the rest as added.
    if (left.size() == had) break;
  }
  order.insert(order.end(), left.begin(), left.end());
  return order;
}

// In 100 ns units, so 10,000,000 / 166,666 gives about 60 frames a second.
constexpr LONGLONG kFallbackFrameTime = 166666;

// The seven interfaces share one reference count, and the graph keeps one reference on each filter
// in it. Positions are kept in 100 ns units throughout; ToFormat and FromFormat convert to and
// from frames just at the seeking interface.
class FilterGraph final : public IGraphBuilder, public IMediaControl, public IMediaFilter, public IMediaEvent,
                          public IMediaEventSink, public IMediaSeeking, public IBasicAudio {
 public:
  FilterGraph() : clock_(DShow_MakeSystemClock()) {}
  ~FilterGraph() {
    // Streaming has to end before any pin is disconnected. Then all pins of all filters are
    // disconnected while every filter is still held, so no pin is left pointing at a filter that a
    // Release has already destroyed.
    Stop();
    if (clock_ != nullptr) clock_->Release();
    for (IBaseFilter* f : filters_) {
      ForEachPin(f, [](IPin* pin) { pin->Disconnect(); });
    }
    for (IBaseFilter* f : filters_) {
      // A filter can outlive the graph when someone else holds it, so it is told to forget the
      // graph.
      f->JoinFilterGraph(nullptr, nullptr);
      f->Release();
    }
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Comes before the matching, so a refused interface gets E_NOINTERFACE even though the graph
    // implements it.
    if (PlatformCOM_IsInterfaceRefused(iid)) return E_NOINTERFACE;
    // IUnknown is answered through IGraphBuilder, the same base DShow_CreateFilterGraph uses, so
    // the object has one identity. Each interface needs its own cast because each base has its own
    // address within the object.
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
    } else if (iid == IID_IMediaSeeking) {
      *out = static_cast<IMediaSeeking*>(this);
    } else if (iid == IID_IBasicAudio) {
      *out = static_cast<IBasicAudio*>(this);
    }
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied to a local because the object may be gone by the time it is returned.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IFilterGraph
  HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter* filter, const WCHAR* name) override {
    if (filter == nullptr) return E_POINTER;
    if (std::find(filters_.begin(), filters_.end(), filter) != filters_.end()) return E_INVALIDARG;
    // Joining comes before the reference and the list entry, so a refusal leaves nothing to undo.
    // The same filter cannot be added twice.
    const HRESULT hr = filter->JoinFilterGraph(this, name);
    if (FAILED(hr)) return hr;
    filter->AddRef();
    filters_.push_back(filter);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveFilter(IBaseFilter* filter) override {
    auto it = std::find(filters_.begin(), filters_.end(), filter);
    if (it == filters_.end()) return VFW_E_NOT_FOUND;
    // Disconnect acts on one pin, so both ends of each connection are told. The filter's own
    // Release comes last, since it may destroy the filter.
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
    // Tries the two pins directly first and puts an MPEG audio decoder between them if that fails.
    if (ConnectDirect(out, in, nullptr) == S_OK) return S_OK;
    IBaseFilter* decoder = DShow_CreateMpegAudioDecoder();
    if (decoder == nullptr) return E_OUTOFMEMORY;
    HRESULT hr = AddFilter(decoder, u"MPEG Audio Decoder");
    IPin* decoderIn = DShow_FindPin(decoder, PINDIR_INPUT, true);
    IPin* decoderOut = DShow_FindPin(decoder, PINDIR_OUTPUT, true);
    // A decoder pin that was not found is null, which ConnectDirect turns into E_POINTER, so that
    // case ends in the same cleanup.
    if (SUCCEEDED(hr)) hr = ConnectDirect(out, decoderIn, nullptr);
    if (SUCCEEDED(hr)) hr = ConnectDirect(decoderOut, in, nullptr);
    if (decoderIn != nullptr) decoderIn->Release();
    if (decoderOut != nullptr) decoderOut->Release();
    // Removing the decoder also disconnects what was joined to it, which leaves both given pins
    // free again. The Release after it drops just the creation reference; on success the graph
    // still holds its own.
    if (FAILED(hr)) RemoveFilter(decoder);
    decoder->Release();
    return FAILED(hr) ? VFW_E_CANNOT_RENDER : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Render(IPin* out) override {
    if (out == nullptr) return E_POINTER;
    if (PinConnected(out)) return VFW_E_ALREADY_CONNECTED;
    return RenderPin(out, 0);
  }
  HRESULT STDMETHODCALLTYPE RenderFile(const WCHAR* file, const WCHAR*) override {
    if (file == nullptr) return E_POINTER;
    // A graph renders one movie file, because seeking and the segment go through the single
    // movie_.
    if (movie_ != nullptr) return VFW_E_WRONG_STATE;
    const std::string path = Kernel_ResolvePath(Kernel_ToUtf8(file));
    KernelFileInfo info{};
    if (!Kernel_StatPath(path, &info)) return VFW_E_NOT_FOUND;
    DShowMovieSource* movie = DShow_CreateMovieSource(path);
    if (movie == nullptr) return VFW_E_UNSUPPORTED_STREAM;
    IBaseFilter* source = movie->Filter();
    HRESULT hr = AddFilter(source, u"Movie Source");
    // From here the graph's own reference keeps the source alive; if AddFilter failed, this lets
    // it go.
    source->Release();
    if (FAILED(hr)) return hr;
    movie_ = movie;
    stop_ = movie_->Duration();
    hr = RenderOutputs(source, 0);
    if (hr == S_OK) return S_OK;
    // RenderOutputs does not return a failure code, so the connections themselves tell a partial
    // result from none. With no pin connected, the source is taken out and movie_ cleared, so
    // RenderFile can be called again.
    bool any = false;
    ForEachPin(source, [&](IPin* pin) { any = any || PinConnected(pin); });
    if (any) return VFW_S_PARTIAL_RENDER;
    RemoveFilter(source);
    movie_ = nullptr;
    return VFW_E_CANNOT_RENDER;
  }

  // IMediaControl and IMediaFilter
  HRESULT STDMETHODCALLTYPE Run() override {
    REFERENCE_TIME now = 0;
    if (clock_ != nullptr) clock_->GetTime(&now);
    // The stream time of the position reached is now.
    return Run(now - static_cast<REFERENCE_TIME>(static_cast<double>(paused_ - segmentStart_) / rate_));
  }
  HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override {
    {
      std::lock_guard<std::mutex> hold(eventLock_);
      if (state_ == State_Running) return S_OK;
      if (state_ == State_Stopped) {
        // A run from the stopped state starts a new completion count. With no renderer there is
        // nothing to wait for, so completed_ is true at once and WaitForCompletion does not block.
        renderersLeft_ = static_cast<int>(std::count_if(filters_.begin(), filters_.end(), IsRenderer));
        completed_ = renderersLeft_ == 0;
        completionCode_ = EC_COMPLETE;
      }
      runStart_ = start;
    }
    if (state_ == State_Stopped) LeaveStopped();
    const std::vector<IBaseFilter*> order = DownstreamFirst(filters_);
    for (IBaseFilter* f : order) {
      // All filters are paused before any runs, and the lock is free by now, because a filter may
      // call Notify, which takes it. state_ becomes running just at the end, so a failure on the
      // way makes Stop keep the paused position.
      const HRESULT hr = f->Pause();
      if (FAILED(hr)) return Fail(hr);
    }
    for (IBaseFilter* f : order) {
      const HRESULT hr = f->Run(start);
      if (FAILED(hr)) return Fail(hr);
    }
    std::lock_guard<std::mutex> hold(eventLock_);
    state_ = State_Running;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Pause() override {
    // Read before anything changes: once state_ leaves running, Position gives paused_ instead of
    // the clock's position. It also takes eventLock_ itself, so it cannot be called with the lock
    // held.
    const LONGLONG at = Position();
    if (state_ == State_Stopped) LeaveStopped();
    for (IBaseFilter* f : DownstreamFirst(filters_)) f->Pause();
    std::lock_guard<std::mutex> hold(eventLock_);
    paused_ = at;
    state_ = State_Paused;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stop() override {
    const LONGLONG at = Position();
    // Sources first: each flushes its stream and ends its streaming thread
    // before the filters it delivers to stop.
    const std::vector<IBaseFilter*> order = DownstreamFirst(filters_);
    for (auto f = order.rbegin(); f != order.rend(); ++f) (*f)->Stop();
    std::lock_guard<std::mutex> hold(eventLock_);
    // A later run goes on from where the graph stood.
    segmentStart_ = paused_ = at;
    state_ = State_Stopped;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetState(DWORD, FILTER_STATE* state) override {
    std::lock_guard<std::mutex> hold(eventLock_);
    *state = state_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetState(LONG, OAFilterState* state) override {
    if (state == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> hold(eventLock_);
    *state = state_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* clock) override {
    // The new reference is taken before the old one is dropped, so setting the same clock again
    // cannot destroy it.
    if (clock != nullptr) clock->AddRef();
    if (clock_ != nullptr) clock_->Release();
    clock_ = clock;
    for (IBaseFilter* f : filters_) f->SetSyncSource(clock);
    return S_OK;
  }

  // IMediaSeeking, in 100 ns units or in frames of the movie.
  HRESULT STDMETHODCALLTYPE SetTimeFormat(const GUID* format) override {
    if (format == nullptr) return E_POINTER;
    if (!(*format == TIME_FORMAT_MEDIA_TIME) && !(*format == TIME_FORMAT_FRAME)) return E_INVALIDARG;
    // Frames need a movie, since its frame time is the conversion factor.
    if (*format == TIME_FORMAT_FRAME && movie_ == nullptr) return E_INVALIDARG;
    inFrames_ = *format == TIME_FORMAT_FRAME;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTimeFormat(GUID* format) override {
    if (format == nullptr) return E_POINTER;
    *format = inFrames_ ? TIME_FORMAT_FRAME : TIME_FORMAT_MEDIA_TIME;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDuration(LONGLONG* duration) override {
    if (duration == nullptr) return E_POINTER;
    if (movie_ == nullptr) return E_NOTIMPL;
    *duration = ToFormat(movie_->Duration());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetStopPosition(LONGLONG* stop) override {
    if (stop == nullptr) return E_POINTER;
    if (movie_ == nullptr) return E_NOTIMPL;
    *stop = ToFormat(stop_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCurrentPosition(LONGLONG* current) override {
    if (current == nullptr) return E_POINTER;
    if (movie_ == nullptr) return E_NOTIMPL;
    *current = ToFormat(Position());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                         DWORD stopFlags) override {
    if (movie_ == nullptr) return E_NOTIMPL;
    LONGLONG to = Position(), end = stop_;
    // Both moves go into locals first, so a bad flag or a null value leaves the graph as it was. A
    // relative current position counts from Position, a relative stop from the old stop.
    if (!Move(current, currentFlags, Position(), &to) || !Move(stop, stopFlags, stop_, &end)) return E_INVALIDARG;
    // The stop is limited first because the new position is limited by it: with a stop at 60 s, a
    // seek to 80 s restarts at 60 s. A call that changes just the stop does not restart the
    // stream.
    stop_ = std::clamp<LONGLONG>(end, 0, movie_->Duration());
    if ((currentFlags & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_NoPositioning)
      Restart(std::clamp<LONGLONG>(to, 0, stop_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetRate(double rate) override {
    // Written this way round so that NaN is refused along with zero and negative rates.
    if (!(rate > 0)) return E_INVALIDARG;
    if (movie_ == nullptr) return E_NOTIMPL;
    // The position has to be read at the old rate, since Position multiplies the elapsed time by
    // rate_.
    const LONGLONG at = Position();
    rate_ = rate;
    Restart(at);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRate(double* rate) override {
    if (rate == nullptr) return E_POINTER;
    *rate = rate_;
    return S_OK;
  }

  // IBasicAudio: the audio renderers play at the graph's volume and balance.
  HRESULT STDMETHODCALLTYPE put_Volume(long volume) override { return Tuned(PutIn(volume, -10000, 0, &volume_)); }
  HRESULT STDMETHODCALLTYPE get_Volume(long* volume) override { return GetOf(volume_, volume); }
  HRESULT STDMETHODCALLTYPE put_Balance(long balance) override {
    return Tuned(PutIn(balance, -10000, 10000, &balance_));
  }
  HRESULT STDMETHODCALLTYPE get_Balance(long* balance) override { return GetOf(balance_, balance); }

  // IMediaEvent
  HRESULT STDMETHODCALLTYPE WaitForCompletion(long timeoutMs, long* code) override {
    std::unique_lock<std::mutex> hold(eventLock_);
    // A negative timeout waits without limit; the comma makes that branch true once the wait
    // returns. The predicate catches a completion that came before the call as well as spurious
    // wakeups. On a timeout the code is 0 and the result E_ABORT.
    const bool done = timeoutMs < 0 ? (completedSignal_.wait(hold, [this] { return completed_; }), true)
                                    : completedSignal_.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                                                [this] { return completed_; });
    if (code != nullptr) *code = done ? completionCode_ : 0;
    return done ? S_OK : E_ABORT;
  }

  // IMediaEventSink: the renderers' completions and the filters' errors.
  HRESULT STDMETHODCALLTYPE Notify(long code, LONG_PTR, LONG_PTR) override {
    std::lock_guard<std::mutex> hold(eventLock_);
    // The first completion stands, and later events change nothing until a run from the stopped
    // state resets it.
    if (completed_) return S_OK;
    // With two renderers, the first EC_COMPLETE lowers the count to 1 and returns; the second
    // brings it to 0 and completes the graph. An error or user abort skips the count and completes
    // at once.
    if (code == EC_COMPLETE && --renderersLeft_ > 0) return S_OK;
    if (code != EC_COMPLETE && code != EC_ERRORABORT && code != EC_USERABORT) return S_OK;
    completed_ = true;
    completionCode_ = code;
    completedSignal_.notify_all();
    return S_OK;
  }

 private:
  static HRESULT PutIn(long value, long low, long high, long* to) {
    // A value out of range is refused, not limited, and the old setting stays.
    if (value < low || value > high) return E_INVALIDARG;
    *to = value;
    return S_OK;
  }
  static HRESULT GetOf(long value, long* out) {
    if (out == nullptr) return E_POINTER;
    *out = value;
    return S_OK;
  }
  // Passes the sound's settings on to the audio renderers.
  HRESULT Tuned(HRESULT hr) {
    // The result of PutIn just passes through. After a refused value, the renderers are given the
    // settings they already had.
    for (IBaseFilter* f : filters_) DShow_TuneAudioRenderer(f, volume_, balance_, rate_);
    return hr;
  }
  HRESULT Fail(HRESULT hr) {
    Stop();
    return hr;
  }

  // Before the filters start streaming: the source's segment and the clock.
  void LeaveStopped() {
    if (movie_ != nullptr) movie_->SetSegment(segmentStart_, rate_);
    // AddFilter does not hand over the clock, so filters added since the last SetSyncSource get it
    // here. Tuned does the same for volume, balance and rate.
    for (IBaseFilter* f : filters_) f->SetSyncSource(clock_);
    Tuned(S_OK);
  }
  LONGLONG FrameTime() const {
    const LONGLONG t = movie_ != nullptr ? movie_->FrameTime() : 0;
    // Keeps the result above zero, since ToFormat divides by it.
    return t > 0 ? t : kFallbackFrameTime;
  }
  // Rounds to the nearest frame: at 400,000 units a frame, time 1,000,000 gives (1,000,000 +
  // 200,000) / 400,000 = 3.
  LONGLONG ToFormat(LONGLONG time) const { return inFrames_ ? (time + FrameTime() / 2) / FrameTime() : time; }
  LONGLONG FromFormat(LONGLONG value) const { return inFrames_ ? value * FrameTime() : value; }
  // A position given with its flags, from the base it is relative to.
  bool Move(const LONGLONG* value, DWORD flags, LONGLONG base, LONGLONG* to) const {
    switch (flags & AM_SEEKING_PositioningBitsMask) {
      // Leaves the target untouched, so the caller's preset value stands.
      case AM_SEEKING_NoPositioning: return true;
      case AM_SEEKING_AbsolutePositioning:
        if (value == nullptr) return false;
        *to = FromFormat(*value);
        return true;
      case AM_SEEKING_RelativePositioning:
        if (value == nullptr) return false;
        *to = base + FromFormat(*value);
        return true;
      default: return false;
    }
  }
  // Where the stream stands: the run's clock from the segment's start at
  // the rate, no further than the stop position; still while not running.
  LONGLONG Position() {
    std::lock_guard<std::mutex> hold(eventLock_);
    if (state_ != State_Running) return paused_;
    if (completed_ && movie_ != nullptr) return stop_;
    // Without a clock no time passes, so a running graph reports the segment's start until it
    // completes.
    REFERENCE_TIME now = runStart_;
    if (clock_ != nullptr) clock_->GetTime(&now);
    const LONGLONG at = segmentStart_ + static_cast<LONGLONG>(static_cast<double>(now - runStart_) * rate_);
    // SetPositions can put the stop before the segment's start, and clamp needs its low bound no
    // higher than its high one; hence the max.
    return std::clamp<LONGLONG>(at, segmentStart_, std::max(segmentStart_, stop_));
  }
  // Streams again from a position: the filters stop, the source takes the
  // new segment, and the graph returns to the state it was in.
  void Restart(LONGLONG position) {
    // Remembered before Stop changes it. Stop also writes the old position into segmentStart_ and
    // paused_, so the new one has to be stored after it. With both equal, Run starts the new
    // segment at the present clock time.
    const FILTER_STATE was = state_;
    if (was != State_Stopped) Stop();
    {
      std::lock_guard<std::mutex> hold(eventLock_);
      segmentStart_ = paused_ = position;
    }
    movie_->SetSegment(position, rate_);
    if (was == State_Paused) Pause();
    if (was == State_Running) Run();
  }

  // Connects an output pin to a free input pin of a filter already in the
  // graph, or else to a filter the builder knows, then renders onwards.
  HRESULT RenderPin(IPin* out, int depth) {
    // Each filter passed adds one to the depth, which bounds the recursion if filters keep leading
    // to further filters.
    if (depth > 8) return VFW_E_CANNOT_RENDER;
    PIN_INFO info{};
    out->QueryPinInfo(&info);
    IBaseFilter* owner = info.pFilter;
    const std::vector<IBaseFilter*> present = filters_;
    for (IBaseFilter* f : present) {
      // The pin's own filter is passed over, so it cannot be connected to itself.
      if (f == owner) continue;
      IPin* in = DShow_FindPin(f, PINDIR_INPUT, true);
      if (in == nullptr) continue;
      const HRESULT hr = ConnectDirect(out, in, nullptr);
      in->Release();
      if (hr == S_OK) {
        if (owner != nullptr) owner->Release();
        // The first filter that accepts the pin is final; no other is tried, even if its own
        // outputs do not all render.
        return RenderOutputs(f, depth);
      }
    }
    if (owner != nullptr) owner->Release();
    // The decoder is tried before the renderer. Each one has to be in the graph to be connected,
    // and RemoveFilter takes a refused one out again, which leaves the pin free for the next.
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
      // VFW_S_PARTIAL_RENDER is a success code, so a filter that connected stays in the graph even
      // if its own output found no taker.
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
    // The pins are collected before any is rendered, so the enumeration is over when connections
    // start to change. ForEachPin drops its reference after each visit, hence the extra one,
    // released below.
    std::vector<IPin*> outputs;
    ForEachPin(filter, [&](IPin* pin) {
      PIN_DIRECTION d;
      if (pin->QueryDirection(&d) == S_OK && d == PINDIR_OUTPUT && !PinConnected(pin)) {
        pin->AddRef();
        outputs.push_back(pin);
      }
    });
    for (IPin* pin : outputs) {
      // One failed stream does not stop the others: a movie whose video finds no taker can still
      // have its audio rendered.
      if (FAILED(RenderPin(pin, depth + 1))) result = VFW_S_PARTIAL_RENDER;
      pin->Release();
    }
    return result;
  }

  // In the order added, which is also the order in which RenderPin tries them.
  std::vector<IBaseFilter*> filters_;
  IReferenceClock* clock_ = nullptr;
  DShowMovieSource* movie_ = nullptr;  // the rendered file's source, held in filters_
  bool inFrames_ = false;
  double rate_ = 1.0;
  // segmentStart_ is where the current segment begins and paused_ where the stream stands while
  // not running. Stop makes them equal, so the next run begins a new segment there.
  LONGLONG segmentStart_ = 0, paused_ = 0, stop_ = 0;
  // The clock time that corresponds to segmentStart_; after a pause it lies in the past by the
  // time already played.
  REFERENCE_TIME runStart_ = 0;
  long volume_ = 0, balance_ = 0;
  // Not recursive, so a method that holds it must not call Position, Stop or Notify.
  std::mutex eventLock_;
  std::condition_variable completedSignal_;
  FILTER_STATE state_ = State_Stopped;
  bool completed_ = false;
  long completionCode_ = 0;
  int renderersLeft_ = 0;
  // Starts at one, the creator's reference.
  std::atomic<ULONG> references_{1};
};

}  // namespace

// Goes through IGraphBuilder to IUnknown because several bases contain an IUnknown and a direct
// cast would be ambiguous. The caller has to treat the pointer as IUnknown* and owns its one
// reference; a failed allocation gives null.
void* DShow_CreateFilterGraph() { return static_cast<IUnknown*>(static_cast<IGraphBuilder*>(new (std::nothrow) FilterGraph())); }

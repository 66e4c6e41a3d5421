// The base video renderer and the system reference clock.
#include <chrono>
#include <new>

#include "platform/dshow/DShowBase.h"
#include "platform/dxcommon/ComObject.h"

namespace {

class SystemClock final : public ComObject<IReferenceClock> {
 public:
  // Null makes QueryInterface answer E_NOINTERFACE; IUnknown is handled there before this is
  // called.
  void* Query(REFIID iid) override {
    return iid == IID_IReferenceClock ? static_cast<IReferenceClock*>(this) : nullptr;
  }
  HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME* time) override {
    if (time == nullptr) return E_POINTER;
    // Reference time counts units of 100 ns, so 1 ms (1,000,000 ns) becomes 10,000. The steady
    // clock never runs backwards, but its zero point is arbitrary: only differences mean anything.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    *time = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
    return S_OK;
  }
};

}  // namespace

// The count starts at 1, so the caller owns the new clock and must release it.
IReferenceClock* DShow_MakeSystemClock() { return new (std::nothrow) SystemClock; }
void* DShow_CreateSystemClock() { return static_cast<IUnknown*>(DShow_MakeSystemClock()); }

D_CRendererInputPin::D_CRendererInputPin(D_CBaseVideoRenderer* renderer, std::recursive_mutex* lock, HRESULT* result,
                                         const WCHAR* name)
    : D_CBaseInputPin("Renderer input pin", renderer, lock, result, name), renderer_(renderer) {}

HRESULT D_CRendererInputPin::CheckMediaType(const D_CMediaType* type) { return renderer_->CheckMediaType(type); }

// The renderer is asked first, so a type it refuses is never stored in the pin.
HRESULT D_CRendererInputPin::SetMediaType(const D_CMediaType* type) {
  const HRESULT hr = renderer_->SetMediaType(type);
  if (FAILED(hr)) return hr;
  return D_CBaseInputPin::SetMediaType(type);
}

HRESULT D_CRendererInputPin::Receive(IMediaSample* sample) { return renderer_->Receive(sample); }
HRESULT D_CRendererInputPin::EndOfStream() { return renderer_->EndOfStream(); }
HRESULT D_CRendererInputPin::BeginFlush() {
  renderer_->BeginFlush();
  return S_OK;
}
HRESULT D_CRendererInputPin::EndFlush() {
  renderer_->EndFlush();
  return S_OK;
}

D_CBaseVideoRenderer::D_CBaseVideoRenderer(const GUID& classId, const char* name, IUnknown* outer, HRESULT* result)
    : D_CBaseFilter(name, outer, &rendererLock_, classId), input_(this, &rendererLock_, result, u"In") {}

D_CBaseVideoRenderer::~D_CBaseVideoRenderer() {
  if (clock_ != nullptr) clock_->Release();
}

// The state changes before the wait: a Receive that gets renderLock_ afterwards sees the stop and
// drops its sample. The base class is stopped only when no sample is being drawn.
HRESULT D_CBaseVideoRenderer::Stop() {
  {
    // This scope must end before WaitForRenderToEnd. Receive takes waitLock_ while it holds
    // renderLock_, so waiting here with waitLock_ held would deadlock.
    std::lock_guard<std::mutex> hold(waitLock_);
    waitState_ = State_Stopped;
    changed_.notify_all();
  }
  WaitForRenderToEnd();
  return D_CBaseFilter::Stop();
}

HRESULT D_CBaseVideoRenderer::Pause() {
  const HRESULT hr = D_CBaseFilter::Pause();
  {
    std::lock_guard<std::mutex> hold(waitLock_);
    waitState_ = State_Paused;
    changed_.notify_all();
  }
  // Once paused, nothing more is rendered until the next run.
  WaitForRenderToEnd();
  return hr;
}

// start_ and the running state change under one lock, so a woken sample is never timed against the
// previous start. If the base class fails, waiting samples stay held.
HRESULT D_CBaseVideoRenderer::Run(REFERENCE_TIME start) {
  const HRESULT hr = D_CBaseFilter::Run(start);
  if (FAILED(hr)) return hr;
  std::lock_guard<std::mutex> hold(waitLock_);
  start_ = start;
  waitState_ = State_Running;
  changed_.notify_all();
  return hr;
}

HRESULT D_CBaseVideoRenderer::SetSyncSource(IReferenceClock* clock) {
  std::lock_guard<std::mutex> hold(waitLock_);
  // The new clock is referenced before the old one is released, so setting the same clock again
  // cannot drop its last reference.
  if (clock != nullptr) clock->AddRef();
  if (clock_ != nullptr) clock_->Release();
  clock_ = clock;
  return S_OK;
}

bool D_CBaseVideoRenderer::WaitUntilDue(IMediaSample* sample) {
  REFERENCE_TIME sampleStart = 0, sampleStop = 0;
  // Only S_OK counts as timed; on any other result the sample is due as soon as the renderer runs.
  const bool timed = sample->GetTime(&sampleStart, &sampleStop) == S_OK;
  return WaitUntil(timed, sampleStart);
}

bool D_CBaseVideoRenderer::WaitUntilStreamTime(REFERENCE_TIME time) { return WaitUntil(true, time); }

// Blocks until the time is due and returns true, or returns false on a flush or stop. Each wake-up
// starts the checks again, since state, start time or clock may have changed during the wait.
bool D_CBaseVideoRenderer::WaitUntil(bool timed, REFERENCE_TIME time) {
  std::unique_lock<std::mutex> hold(waitLock_);
  for (;;) {
    if (flushing_ || waitState_ == State_Stopped) return false;
    if (waitState_ == State_Paused) {
      changed_.wait(hold);
      continue;
    }
    if (!timed || clock_ == nullptr) return true;
    REFERENCE_TIME now = 0;
    clock_->GetTime(&now);
    // Stream time counts from the start given to Run: start 1,000,000 and time 400,000 are due at
    // 1,400,000 on the clock.
    const REFERENCE_TIME due = start_ + time;
    if (now >= due) return true;
    // Divides 100 ns units by 10 to get microseconds; the added 1 keeps a remainder below 10 from
    // becoming a zero wait that spins. With 50,000 units left it waits 5,001 microseconds.
    changed_.wait_for(hold, std::chrono::microseconds((due - now) / 10 + 1));
  }
}

HRESULT D_CBaseVideoRenderer::Receive(IMediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  for (;;) {
    if (!WaitUntilDue(sample)) return S_FALSE;
    // A flush or stop that came after the wait rejects the sample: once it
    // has returned, nothing from before it is rendered.  A pause that came
    // after it holds the sample until the next run.
    std::lock_guard<std::mutex> rendering(renderLock_);
    {
      // The lock order is renderLock_, then waitLock_. The state is checked again because it may
      // have changed between the end of the wait and taking renderLock_.
      std::lock_guard<std::mutex> hold(waitLock_);
      if (flushing_ || waitState_ == State_Stopped) return S_FALSE;
      if (waitState_ == State_Paused) continue;
    }
    const HRESULT hr = DoRenderSample(sample);
    // Counts every attempt, including one where DoRenderSample failed.
    ++rendered_;
    return hr;
  }
}

// Taking the lock and dropping it at once is the whole wait: it succeeds only when no Receive is
// inside DoRenderSample. Calling it from within DoRenderSample would deadlock.
void D_CBaseVideoRenderer::WaitForRenderToEnd() { std::lock_guard<std::mutex> rendering(renderLock_); }

HRESULT D_CBaseVideoRenderer::EndOfStream() {
  NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
  return S_OK;
}

void D_CBaseVideoRenderer::BeginFlush() {
  {
    std::lock_guard<std::mutex> hold(waitLock_);
    flushing_ = true;
    changed_.notify_all();
  }
  WaitForRenderToEnd();
}

// Needs no notification, because no thread sleeps on the flush flag: WaitUntil returns false while
// it is set.
void D_CBaseVideoRenderer::EndFlush() {
  std::lock_guard<std::mutex> hold(waitLock_);
  flushing_ = false;
}

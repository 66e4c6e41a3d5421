/*
 * Supplies a DirectDraw object whose real work is waiting for the next vertical blank, which is
 * computed from the refresh rate rather than read from the display. Until Initialize has
 * succeeded, the cooperative level and the wait both answer DDERR_NOTINITIALIZED. The test
 * settings and the counters are file-wide, so they act on all objects at once.
 */
#include "platform/ddraw/DDraw.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/dxcommon/ComObject.h"

namespace {

bool g_RefuseCreate = false;
bool g_RefuseInitialize = false;
int g_RefreshOverride = 0;
std::atomic<int> g_Live{0};
std::atomic<int> g_Waits{0};
const DDrawTestClock* g_TestClock = nullptr;

int RefreshRate() {
  if (g_RefreshOverride > 0) return g_RefreshOverride;
  SDL_DisplayMode mode{};
  // SDL reports 0 for an unspecified rate. That, a failed query or video not being started gives
  // 60, so the result is above zero and can be divided by.
  const bool known = SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0;
  return known ? mode.refresh_rate : 60;
}

class DirectDraw7 final : public ComObject<IDirectDraw7> {
 public:
  DirectDraw7() { ++g_Live; }
  ~DirectDraw7() override { --g_Live; }
  HRESULT STDMETHODCALLTYPE Initialize(const GUID* device) override {
    if (device || g_RefuseInitialize) return DDERR_GENERIC;
    initialized_ = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND, DWORD) override {
    return initialized_ ? S_OK : DDERR_NOTINITIALIZED;
  }
  HRESULT STDMETHODCALLTYPE WaitForVerticalBlank(DWORD flags, HANDLE) override {
    if (!initialized_) return DDERR_NOTINITIALIZED;
    if (flags != DDWAITVB_BLOCKBEGIN) return E_INVALIDARG;
    const long long period = 1000000000LL / RefreshRate();
    if (g_TestClock) {
      const long long now = g_TestClock->Now();
      // At 60 Hz the period is 16666666 ns, so a wait from 20000000 ends at 33333332. A time
      // exactly on a multiple waits one whole period.
      g_TestClock->WaitUntil(now + period - now % period);
    } else {
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      std::this_thread::sleep_for(std::chrono::nanoseconds(period) - now % std::chrono::nanoseconds(period));
    }
    ++g_Waits;
    return S_OK;
  }

 protected:
  void* Query(REFIID iid) override { return iid == IID_IDirectDraw7 ? static_cast<IDirectDraw7*>(this) : nullptr; }

 private:
  bool initialized_ = false;
};

}  // namespace

void* DDraw_CreateObject() {
  if (g_RefuseCreate) return nullptr;
  return static_cast<IUnknown*>(new DirectDraw7());
}

void DDraw_SetRefusals(bool create, bool initialize) {
  g_RefuseCreate = create;
  g_RefuseInitialize = initialize;
}
void DDraw_SetRefreshRateOverride(int hertz) { g_RefreshOverride = hertz; }
int DDraw_LiveObjectCount() { return g_Live; }
int DDraw_WaitCount() { return g_Waits; }
void DDraw_SetTestClock(const DDrawTestClock* clock) { g_TestClock = clock; }

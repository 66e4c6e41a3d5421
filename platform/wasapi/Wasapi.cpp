#include "platform/wasapi/Wasapi.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/sdlaudio/SdlAudio.h"

namespace {

constexpr REFERENCE_TIME kDefaultPeriod = 100000;  // 10 ms
constexpr REFERENCE_TIME kMinimumPeriod = 30000;

std::atomic<int> g_NoDevice{0};
std::atomic<int> g_Held{0};
std::atomic<UINT32> g_AlignedFrames{0};
std::mutex g_ClientsLock;
std::vector<IMMNotificationClient*> g_Clients;

class RenderClient final : public IAudioRenderClient {
 public:
  explicit RenderClient(int bytesPerFrame) : bytesPerFrame_(bytesPerFrame) {}
  HRESULT GetBuffer(UINT32 frames, BYTE** data) override {
    if (data == nullptr) return E_POINTER;
    buffer_.assign(static_cast<size_t>(frames) * bytesPerFrame_, 0);
    *data = buffer_.data();
    return S_OK;
  }
  HRESULT ReleaseBuffer(UINT32 frames, DWORD) override {
    const size_t bytes = std::min(buffer_.size(), static_cast<size_t>(frames) * bytesPerFrame_);
    if (bytes > 0 && !g_Held) SdlAudio_Queue(buffer_.data(), static_cast<std::uint32_t>(bytes));
    return S_OK;
  }
  ULONG Release() override {
    delete this;
    return 0;
  }

 private:
  int bytesPerFrame_;
  std::vector<BYTE> buffer_;
};

class AudioClock final : public IAudioClock {
 public:
  explicit AudioClock(int rate) : rate_(rate) {}
  HRESULT GetFrequency(UINT64* frequency) override {
    *frequency = static_cast<UINT64>(rate_);
    return S_OK;
  }
  HRESULT GetPosition(UINT64* position, UINT64* qpc) override {
    if (g_Held) return E_FAIL;
    *position = SdlAudio_HeardFrames();
    if (qpc) *qpc = 0;
    return S_OK;
  }
  ULONG Release() override {
    delete this;
    return 0;
  }

 private:
  int rate_;
};

class AudioClient final : public IAudioClient {
 public:
  ~AudioClient() {
    if (open_) SdlAudio_Close();
  }
  HRESULT Initialize(AUDCLNT_SHAREMODE mode, DWORD, REFERENCE_TIME duration, REFERENCE_TIME, const WAVEFORMATEX* format,
                     const GUID*) override {
    if (initialised_) return E_FAIL;
    if (format == nullptr) return E_POINTER;
    if (!open_) {
      if (SdlAudio_Open(&device_) != 0) return E_FAIL;
      open_ = true;
    }
    if (mode != AUDCLNT_SHAREMODE_SHARED || !MatchesDevice(*format)) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    const UINT32 aligned = g_AlignedFrames;
    if (aligned != 0 && (duration * device_.rate + 5000000) / 10000000 != aligned) {
      bufferFrames_ = aligned;  // what GetBufferSize reports after the refusal
      return AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED;
    }
    if (duration < kMinimumPeriod) duration = kMinimumPeriod;
    // The queue must hold more than the device takes at a time.
    bufferFrames_ = static_cast<UINT32>(duration * device_.rate / 10000000);
    const UINT32 least = static_cast<UINT32>(3 * device_.periodFrames);
    if (bufferFrames_ < least) bufferFrames_ = least;
    initialised_ = true;
    return S_OK;
  }
  HRESULT GetBufferSize(UINT32* frames) override {
    if (!initialised_ && bufferFrames_ == 0) return AUDCLNT_E_NOT_INITIALIZED;
    *frames = bufferFrames_;
    return S_OK;
  }
  HRESULT GetCurrentPadding(UINT32* frames) override {
    if (!initialised_) return AUDCLNT_E_NOT_INITIALIZED;
    *frames = g_Held ? bufferFrames_ : std::min(bufferFrames_, SdlAudio_QueuedFrames());
    return S_OK;
  }
  HRESULT IsFormatSupported(AUDCLNT_SHAREMODE mode, const WAVEFORMATEX* format, WAVEFORMATEX** closest) override {
    if (closest) *closest = nullptr;
    if (!EnsureOpen()) return E_FAIL;
    return mode == AUDCLNT_SHAREMODE_SHARED && MatchesDevice(*format) ? S_OK : AUDCLNT_E_UNSUPPORTED_FORMAT;
  }
  HRESULT GetMixFormat(WAVEFORMATEX** format) override {
    if (!EnsureOpen()) return E_FAIL;
    auto* f = static_cast<WAVEFORMATEXTENSIBLE*>(std::calloc(1, sizeof(WAVEFORMATEXTENSIBLE)));
    if (f == nullptr) return E_OUTOFMEMORY;
    f->Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    f->Format.nChannels = static_cast<WORD>(device_.channels);
    f->Format.nSamplesPerSec = static_cast<DWORD>(device_.rate);
    f->Format.wBitsPerSample = 32;
    f->Format.nBlockAlign = static_cast<WORD>(device_.bytesPerFrame);
    f->Format.nAvgBytesPerSec = f->Format.nBlockAlign * f->Format.nSamplesPerSec;
    f->Format.cbSize = 22;
    f->Samples.wValidBitsPerSample = 32;
    f->dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    f->SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    *format = &f->Format;
    return S_OK;
  }
  HRESULT GetDevicePeriod(REFERENCE_TIME* defaultPeriod, REFERENCE_TIME* minimumPeriod) override {
    if (defaultPeriod) *defaultPeriod = kDefaultPeriod;
    if (minimumPeriod) *minimumPeriod = kMinimumPeriod;
    return S_OK;
  }
  HRESULT Start() override { return initialised_ ? S_OK : AUDCLNT_E_NOT_INITIALIZED; }
  HRESULT Stop() override { return S_OK; }
  HRESULT SetEventHandle(HANDLE) override { return E_NOTIMPL; }
  HRESULT GetService(REFIID iid, void** object) override {
    if (!initialised_) return AUDCLNT_E_NOT_INITIALIZED;
    if (iid == IID_IAudioRenderClient) {
      *object = static_cast<IAudioRenderClient*>(new RenderClient(device_.bytesPerFrame));
      return S_OK;
    }
    if (iid == IID_IAudioClock) {
      *object = static_cast<IAudioClock*>(new AudioClock(device_.rate));
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG Release() override {
    delete this;
    return 0;
  }

 private:
  bool EnsureOpen() {
    if (!open_) open_ = SdlAudio_Open(&device_) == 0;
    return open_;
  }
  bool MatchesDevice(const WAVEFORMATEX& f) const {
    return f.nChannels == device_.channels && static_cast<int>(f.nSamplesPerSec) == device_.rate &&
           f.wBitsPerSample == 32 && f.nBlockAlign == device_.bytesPerFrame;
  }
  bool open_ = false;
  bool initialised_ = false;
  SdlAudioFormat device_{};
  UINT32 bufferFrames_ = 0;
};

class Device final : public IMMDevice {
 public:
  HRESULT Activate(REFIID iid, DWORD, void*, void** object) override {
    if (!(iid == IID_IAudioClient)) return E_NOINTERFACE;
    *object = static_cast<IAudioClient*>(new AudioClient);
    return S_OK;
  }
  HRESULT GetFriendlyName(WCHAR* name, int units) override {
    const char* driver = SdlAudio_DriverName();
    int i = 0;
    for (const char* p = "SDL audio "; *p && i + 1 < units; ++p) name[i++] = static_cast<WCHAR>(*p);
    for (const char* p = driver; *p && i + 1 < units; ++p) name[i++] = static_cast<WCHAR>(*p);
    if (units > 0) name[i] = 0;
    return S_OK;
  }
  ULONG Release() override {
    delete this;
    return 0;
  }
};

class DeviceEnumerator final : public IMMDeviceEnumerator {
 public:
  HRESULT GetDefaultAudioEndpoint(EDataFlow flow, ERole, IMMDevice** device) override {
    *device = nullptr;
    if (flow != eRender || g_NoDevice) return E_NOTFOUND;
    *device = new Device;
    return S_OK;
  }
  HRESULT RegisterEndpointNotificationCallback(IMMNotificationClient* client) override {
    if (client == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> guard(g_ClientsLock);
    client->AddRef();
    g_Clients.push_back(client);
    return S_OK;
  }
  HRESULT UnregisterEndpointNotificationCallback(IMMNotificationClient* client) override {
    std::lock_guard<std::mutex> guard(g_ClientsLock);
    auto it = std::find(g_Clients.begin(), g_Clients.end(), client);
    if (it == g_Clients.end()) return E_NOTFOUND;
    g_Clients.erase(it);
    client->Release();
    return S_OK;
  }
  ULONG Release() override {
    delete this;
    return 0;
  }
};

}  // namespace

HRESULT CreateMMDeviceEnumerator(IMMDeviceEnumerator** enumerator) {
  if (enumerator == nullptr) return E_POINTER;
  *enumerator = new DeviceEnumerator;
  return S_OK;
}

void CoTaskMemFree(void* block) { std::free(block); }

void MMDevice_NotifyDefaultDeviceChanged(EDataFlow flow, ERole role) {
  std::lock_guard<std::mutex> guard(g_ClientsLock);
  for (IMMNotificationClient* c : g_Clients) c->OnDefaultDeviceChanged(flow, role, u"");
}

void MMDevice_SetNoDevice(int noDevice) { g_NoDevice = noDevice; }
void AudioClient_SetHeld(int held) { g_Held = held; }
void AudioClient_SetAlignedFrames(UINT32 frames) { g_AlignedFrames = frames; }

/*
 * Plays audio clients' blocks through one SDL device queue. An enumerator gives a device, the
 * device an audio client, and the client, once initialised, the render client and clock. Released
 * blocks go to the queue directly or, for an exclusive format unlike the device's, through a
 * converter. Event-driven clients also run a thread that watches the queue and signals when the
 * next block is due. Global atomics set by the test hooks steer all of this, and the objects are
 * not reference counted, so one Release deletes them.
 */
#include "platform/wasapi/Wasapi.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <SDL.h>

#include <thread>

#include "platform/kernel/Kernel.h"
#include "platform/sdlaudio/SdlAudio.h"

namespace {

constexpr REFERENCE_TIME kDefaultPeriod = 100000;  // 10 ms
// 3 ms; Initialize also raises shorter durations to this value.
constexpr REFERENCE_TIME kMinimumPeriod = 30000;

// These switches are atomic because the pacing thread and the callers' threads may read them while
// a hook sets them.
std::atomic<int> g_NoDevice{0};
std::atomic<int> g_Held{0};
std::atomic<UINT32> g_AlignedFrames{0};
std::atomic<AudioClientFormatFilter> g_ExclusiveFilter{nullptr};
std::atomic<int> g_RefusedExclusiveStarts{0};
std::atomic<AudioClientCaptureSink> g_Capture{nullptr};

// The sample form of a format, as SDL converts it: 16-bit or 32-bit integer
// PCM, 32-bit float; 0 for any other.
SDL_AudioFormat SdlFormatOf(const WAVEFORMATEX& f) {
  bool isFloat = f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
  if (f.wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
    // The extensible part adds 2 + 4 + 16 = 22 bytes; with fewer the cast below would read past
    // the format.
    if (f.cbSize < 22) return 0;
    const auto& x = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(f);
    if (x.SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT) isFloat = true;
    else if (!(x.SubFormat == KSDATAFORMAT_SUBTYPE_PCM)) return 0;
  } else if (f.wFormatTag != WAVE_FORMAT_PCM && !isFloat) {
    return 0;
  }
  // Mono or stereo only, with tightly packed frames: 2 channels of 16 bits must give a block of 4
  // bytes.
  if (f.nChannels < 1 || f.nChannels > 2 || f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return 0;
  if (isFloat) return f.wBitsPerSample == 32 ? AUDIO_F32SYS : 0;
  return f.wBitsPerSample == 16 ? AUDIO_S16LSB : f.wBitsPerSample == 32 ? AUDIO_S32LSB : 0;
}
// Guards g_Clients, which is shared by all enumerators.
std::mutex g_ClientsLock;
std::vector<IMMNotificationClient*> g_Clients;

// Turns the client's frames into the device's (exclusive formats other than
// the device's own).
class Converter {
 public:
  // The output is 32-bit float at the device's rate and channel count, ready for the device queue.
  Converter(const WAVEFORMATEX& from, const SdlAudioFormat& device)
      : stream_(SDL_NewAudioStream(SdlFormatOf(from), static_cast<Uint8>(from.nChannels),
                                   static_cast<int>(from.nSamplesPerSec), AUDIO_F32SYS,
                                   static_cast<Uint8>(device.channels), device.rate)) {}
  ~Converter() {
    if (stream_) SDL_FreeAudioStream(stream_);
  }
  // Must be checked before the first Queue, which uses the stream without testing it.
  bool Valid() const { return stream_ != nullptr; }
  void Queue(const BYTE* data, size_t bytes) {
    if (SDL_AudioStreamPut(stream_, data, static_cast<int>(bytes)) != 0) return;
    // A resampling stream may hold frames back, so a block can yield nothing yet; its frames come
    // out with later ones.
    const int available = SDL_AudioStreamAvailable(stream_);
    if (available <= 0) return;
    out_.resize(static_cast<size_t>(available));
    const int got = SDL_AudioStreamGet(stream_, out_.data(), available);
    if (got > 0) SdlAudio_Queue(out_.data(), static_cast<std::uint32_t>(got));
  }

 private:
  SDL_AudioStream* stream_;
  std::vector<BYTE> out_;
};

// Lends the caller a buffer and passes it on when released. The converter and the released mark
// belong to the AudioClient, so this object must not be used after that client is gone.
class RenderClient final : public IAudioRenderClient {
 public:
  RenderClient(const WAVEFORMATEX& format, Converter* converter, std::atomic<int>* released)
      : bytesPerFrame_(format.nBlockAlign), format_(format), converter_(converter), released_(released) {}
  HRESULT GetBuffer(UINT32 frames, BYTE** data) override {
    if (data == nullptr) return E_POINTER;
    // Zeroed each time, so frames the caller leaves unwritten are silent in PCM and float alike.
    // The pointer holds until the next GetBuffer.
    buffer_.assign(static_cast<size_t>(frames) * bytesPerFrame_, 0);
    *data = buffer_.data();
    return S_OK;
  }
  HRESULT ReleaseBuffer(UINT32 frames, DWORD) override {
    // Never passes on more than was lent: of 480 frames of 8 bytes, releasing 240 queues 1920
    // bytes, and releasing 960 still queues 3840.
    const size_t bytes = std::min(buffer_.size(), static_cast<size_t>(frames) * bytesPerFrame_);
    if (bytes > 0 && !g_Held) {
      // The sink runs before conversion and so sees the client's own format.
      if (AudioClientCaptureSink sink = g_Capture.load()) sink(buffer_.data(), static_cast<UINT32>(bytes), &format_);
      if (converter_) converter_->Queue(buffer_.data(), bytes);
      else SdlAudio_Queue(buffer_.data(), static_cast<std::uint32_t>(bytes));
    }
    // Set even while held, when the block itself is dropped; Pace waits for this mark before it
    // signals again.
    if (released_) *released_ = 1;
    return S_OK;
  }
  ULONG Release() override {
    delete this;
    return 0;
  }

 private:
  int bytesPerFrame_;
  WAVEFORMATEX format_;
  Converter* converter_;
  std::atomic<int>* released_;
  std::vector<BYTE> buffer_;
};

// Counts in device frames at the device's rate, whatever format the client uses: position 96000 at
// frequency 48000 is 2 seconds.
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
    // The pacing thread reads this object's members, so it must have ended before any of them
    // goes.
    Stop();
    delete converter_;
    if (open_) SdlAudio_Close();
  }
  HRESULT Initialize(AUDCLNT_SHAREMODE mode, DWORD flags, REFERENCE_TIME duration, REFERENCE_TIME,
                     const WAVEFORMATEX* format, const GUID*) override {
    if (initialised_) return E_FAIL;
    if (format == nullptr) return E_POINTER;
    // The device comes first because its format and period decide the checks below. It stays open
    // after a refusal, so another attempt on this client reuses it.
    if (!open_) {
      if (SdlAudio_Open(&device_) != 0) return E_FAIL;
      open_ = true;
    }
    if (mode == AUDCLNT_SHAREMODE_EXCLUSIVE) return InitializeExclusive(flags, duration, *format);
    if (!MatchesDevice(*format)) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    format_ = *format;
    // Only the WAVEFORMATEX part is copied, so the copy must not claim an extension behind it.
    format_.cbSize = 0;
    const UINT32 aligned = g_AlignedFrames;
    // Adding 5000000 rounds to the nearest frame: 101587 units at 44100 Hz is 447.9987 frames and
    // counts as 448, where truncation would give 447.
    if (aligned != 0 && (duration * device_.rate + 5000000) / 10000000 != aligned) {
      bufferFrames_ = aligned;  // what GetBufferSize reports after the refusal
      return AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED;
    }
    if (duration < kMinimumPeriod) duration = kMinimumPeriod;
    // The queue must hold more than the device takes at a time.
    bufferFrames_ = static_cast<UINT32>(duration * device_.rate / 10000000);
    // At 48000 Hz a duration of 100000 is 480 frames; with a device period of 512 the buffer is
    // raised to 1536.
    const UINT32 least = static_cast<UINT32>(3 * device_.periodFrames);
    if (bufferFrames_ < least) bufferFrames_ = least;
    initialised_ = true;
    return S_OK;
  }
  HRESULT GetBufferSize(UINT32* frames) override {
    // A nonzero size before initialisation comes from the alignment refusal, and must be readable
    // so that the caller can compute a fitting duration.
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
    // No alternative format is ever proposed.
    if (closest) *closest = nullptr;
    if (!EnsureOpen()) return E_FAIL;
    if (mode == AUDCLNT_SHAREMODE_EXCLUSIVE) return ExclusiveAccepts(*format) ? S_OK : AUDCLNT_E_UNSUPPORTED_FORMAT;
    return MatchesDevice(*format) ? S_OK : AUDCLNT_E_UNSUPPORTED_FORMAT;
  }
  HRESULT GetMixFormat(WAVEFORMATEX** format) override {
    if (!EnsureOpen()) return E_FAIL;
    // Allocated with calloc because the caller frees it through CoTaskMemFree, which is std::free
    // here.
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
  HRESULT Start() override {
    if (!initialised_) return AUDCLNT_E_NOT_INITIALIZED;
    // Only a client with an event needs the thread; others poll the padding. A second Start while
    // the thread exists does nothing.
    if (event_ != nullptr && !pacer_.joinable()) {
      running_ = 1;
      pacer_ = std::thread([this] { Pace(); });
    }
    return S_OK;
  }
  HRESULT Stop() override {
    // Cleared before the join, or the loop in Pace would not end. Blocks already queued are left
    // in place.
    running_ = 0;
    if (pacer_.joinable()) pacer_.join();
    return S_OK;
  }
  HRESULT SetEventHandle(HANDLE event) override {
    if (!initialised_) return AUDCLNT_E_NOT_INITIALIZED;
    // Only InitializeExclusive sets eventDriven_, so a shared client is refused here.
    if (!eventDriven_) return AUDCLNT_E_EVENTHANDLE_NOT_EXPECTED;
    if (event == nullptr) return E_INVALIDARG;
    event_ = event;
    return S_OK;
  }
  HRESULT GetService(REFIID iid, void** object) override {
    if (!initialised_) return AUDCLNT_E_NOT_INITIALIZED;
    if (iid == IID_IAudioRenderClient) {
      *object = static_cast<IAudioRenderClient*>(new RenderClient(format_, converter_, &released_));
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
  // What the device takes in exclusive mode: its own format, or what the
  // test's filter lets through of the formats that convert.
  bool ExclusiveAccepts(const WAVEFORMATEX& f) const {
    // SdlFormatOf is asked first, so the filter sees only formats that a Converter can take.
    if (AudioClientFormatFilter filter = g_ExclusiveFilter.load()) return SdlFormatOf(f) != 0 && filter(&f);
    // MatchesDevice compares counts and rate, so the sample form is tested too: 32-bit integers
    // have the same size as floats.
    return MatchesDevice(f) && SdlFormatOf(f) == AUDIO_F32SYS;
  }
  HRESULT InitializeExclusive(DWORD flags, REFERENCE_TIME duration, const WAVEFORMATEX& f) {
    if (!ExclusiveAccepts(f)) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    // Uses up one refusal per call even with several threads: a failed exchange reloads left and
    // tries again. With a count of 2, two calls are refused and the third goes on.
    for (int left = g_RefusedExclusiveStarts.load(); left > 0;)
      if (g_RefusedExclusiveStarts.compare_exchange_weak(left, left - 1)) return AUDCLNT_E_DEVICE_IN_USE;
    if (duration < kMinimumPeriod) duration = kMinimumPeriod;
    format_ = f;
    format_.cbSize = 0;
    if (!MatchesDevice(f)) {
      converter_ = new Converter(f, device_);
      if (!converter_->Valid()) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    }
    bufferFrames_ = static_cast<UINT32>(duration * f.nSamplesPerSec / 10000000);
    // One device period in the client's frames: 512 at 48000 Hz is 470 at 44100 Hz.
    const UINT32 least = static_cast<UINT32>(static_cast<std::uint64_t>(device_.periodFrames) * f.nSamplesPerSec /
                                             static_cast<std::uint64_t>(device_.rate));
    if (bufferFrames_ < least) bufferFrames_ = least;
    eventDriven_ = (flags & AUDCLNT_STREAMFLAGS_EVENTCALLBACK) != 0;
    initialised_ = true;
    return S_OK;
  }
  // The event-driven client: signals the event when the device's queue has
  // room for one more buffer, and again once that buffer was released.
  void Pace() {
    // The queue is measured in device frames, so the buffer is converted: 441 frames at 44100 Hz
    // become 480 at 48000 Hz. With a period of 512, the limit below is 992.
    const std::uint64_t buffer = static_cast<std::uint64_t>(bufferFrames_) * device_.rate / format_.nSamplesPerSec;
    const std::uint32_t room = static_cast<std::uint32_t>(buffer + device_.periodFrames);
    // The first event must come without a release before it.
    released_ = 1;
    while (running_.load()) {
      if (!g_Held && released_.load() && SdlAudio_QueuedFrames() <= room) {
        // Cleared before the event is set: the woken client may release at once, and clearing
        // afterwards would wipe out that mark and stall the pacing.
        released_ = 0;
        SetEvent(event_);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  bool open_ = false;
  bool initialised_ = false;
  bool eventDriven_ = false;
  SdlAudioFormat device_{};
  WAVEFORMATEX format_{};
  Converter* converter_ = nullptr;
  HANDLE event_ = nullptr;
  std::thread pacer_;
  std::atomic<int> running_{0};
  std::atomic<int> released_{1};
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
    // The test on i + 1 keeps a unit for the terminator: with 5 units the name is cut to its first
    // 4 characters.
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
    // Only the render flow has an endpoint; capture requests fail like a missing device.
    if (flow != eRender || g_NoDevice) return E_NOTFOUND;
    *device = new Device;
    return S_OK;
  }
  HRESULT RegisterEndpointNotificationCallback(IMMNotificationClient* client) override {
    if (client == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> guard(g_ClientsLock);
    // The list holds a reference until the client is unregistered. A client registered twice is
    // listed and notified twice, and each unregistration removes one entry.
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
    // Registrations are global and outlive the enumerator that made them.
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

// The callbacks run with the lock held, so a client must not register or unregister from inside
// one.
void MMDevice_NotifyDefaultDeviceChanged(EDataFlow flow, ERole role) {
  std::lock_guard<std::mutex> guard(g_ClientsLock);
  for (IMMNotificationClient* c : g_Clients) c->OnDefaultDeviceChanged(flow, role, u"");
}

void MMDevice_SetNoDevice(int noDevice) { g_NoDevice = noDevice; }
// Read at each call, so it also affects clients and clocks that already exist.
void AudioClient_SetHeld(int held) { g_Held = held; }
// Read only in a shared Initialize, so a client already initialised keeps its buffer size.
void AudioClient_SetAlignedFrames(UINT32 frames) { g_AlignedFrames = frames; }
void AudioClient_SetExclusiveFormatFilter(AudioClientFormatFilter filter) { g_ExclusiveFilter = filter; }
void AudioClient_RefuseExclusiveStarts(int count) { g_RefusedExclusiveStarts = count; }
void AudioClient_SetCaptureSink(AudioClientCaptureSink sink) { g_Capture = sink; }

// The audio renderer: takes PCM, converts it to the shared SDL device's
// stereo float at the device's rate (slowed or sped by the graph's rate)
// and keeps it in a queue that the device's mix drains, with the graph's
// volume and balance.  Samples go into the queue a lead ahead of their
// time on the reference clock, so the queue holds that lead while the
// device plays; without a clock they go in as they come.  The queue keeps
// at most a second: what a device that takes nothing leaves is dropped
// from its front.  Pausing holds the queue, stopping and flushing empty it.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

#include "platform/avmedia/AvMedia.h"
#include "platform/dshow/DShow_Filters.h"
#include "platform/sdlaudio/SdlAudio.h"

namespace {

constexpr int kOutputRate = 48000;
constexpr REFERENCE_TIME kLead = 2000000;        // 200 ms
constexpr std::size_t kMostFrames = kOutputRate;  // one second

bool g_AudioRendererMissing = false;
std::atomic<long long> g_AudioRendererBytes{0};

// The layout a wave format's samples come in; false when it is none the
// renderer plays.
bool PcmFormatOf(const D_CMediaType& type, WAVEFORMATEX* format, AvPcmFormat* layout) {
  if (!(type.majortype == MEDIATYPE_Audio) || !(type.formattype == FORMAT_WaveFormatEx) || type.pbFormat == nullptr ||
      type.cbFormat < sizeof(WAVEFORMATEX))
    return false;
  std::memcpy(format, type.pbFormat, sizeof(WAVEFORMATEX));
  WORD tag = format->wFormatTag;
  if (tag == WAVE_FORMAT_EXTENSIBLE) {
    if (type.cbFormat < sizeof(WAVEFORMATEXTENSIBLE)) return false;
    WAVEFORMATEXTENSIBLE x;
    std::memcpy(&x, type.pbFormat, sizeof(x));
    if (x.SubFormat == KSDATAFORMAT_SUBTYPE_PCM) tag = WAVE_FORMAT_PCM;
    if (x.SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT) tag = WAVE_FORMAT_IEEE_FLOAT;
  }
  const WORD bits = format->wBitsPerSample;
  if (tag == WAVE_FORMAT_IEEE_FLOAT && bits == 32) {
    *layout = AvPcmFormat::F32;
  } else if (tag == WAVE_FORMAT_PCM && (bits == 8 || bits == 16 || bits == 32)) {
    *layout = bits == 8 ? AvPcmFormat::U8 : bits == 16 ? AvPcmFormat::S16 : AvPcmFormat::S32;
  } else {
    return false;
  }
  return format->nChannels >= 1 && format->nChannels <= 8 && format->nSamplesPerSec > 0 &&
         format->nSamplesPerSec <= 768000 && format->nBlockAlign == format->nChannels * bits / 8;
}

// The amplitude of a volume in hundredths of a decibel; -10000 is silence.
float GainOf(long hundredthsDb) {
  return hundredthsDb <= -10000 ? 0.0f : static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

class AudioRenderer;

// The renderers alive, which the device's mix goes through.
struct LiveRenderers {
  std::mutex lock;
  std::vector<AudioRenderer*> list;
};

LiveRenderers& Live() {
  static LiveRenderers live;
  return live;
}

void MixLive(float* interleaved, std::uint32_t frames, int rate);

class AudioRenderer final : public D_CBaseVideoRenderer {
 public:
  AudioRenderer() : D_CBaseVideoRenderer(GUID_NULL, "Audio renderer", nullptr, nullptr) {
    LiveRenderers& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    live.list.push_back(this);
    SdlAudio_AddSource(&MixLive);
  }
  ~AudioRenderer() override {
    LiveRenderers& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    live.list.erase(std::find(live.list.begin(), live.list.end(), this));
    if (live.list.empty()) SdlAudio_RemoveSource(&MixLive);
  }

  HRESULT CheckMediaType(const D_CMediaType* type) override {
    WAVEFORMATEX f;
    AvPcmFormat layout;
    return PcmFormatOf(*type, &f, &layout) ? S_OK : S_FALSE;
  }
  HRESULT SetMediaType(const D_CMediaType* type) override {
    std::lock_guard<std::mutex> hold(queueLock_);
    if (!PcmFormatOf(*type, &format_, &layout_)) return VFW_E_TYPE_NOT_ACCEPTED;
    resampler_.reset();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override {
    // Samples are taken the lead before their time.
    const HRESULT hr = D_CBaseVideoRenderer::Run(start - kLead);
    std::lock_guard<std::mutex> hold(queueLock_);
    playing_ = SUCCEEDED(hr);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Pause() override {
    {
      std::lock_guard<std::mutex> hold(queueLock_);
      playing_ = false;
    }
    return D_CBaseVideoRenderer::Pause();
  }
  HRESULT STDMETHODCALLTYPE Stop() override {
    const HRESULT hr = D_CBaseVideoRenderer::Stop();
    Empty();
    return hr;
  }
  void BeginFlush() override {
    D_CBaseVideoRenderer::BeginFlush();
    Empty();
  }
  // At the end of the stream the graph hears of it once the last sample's
  // time has come.
  HRESULT EndOfStream() override {
    REFERENCE_TIME last = 0;
    {
      std::lock_guard<std::mutex> hold(queueLock_);
      last = lastStop_;
      ended_ = true;
    }
    if (!WaitUntilStreamTime(last + kLead)) return S_OK;
    return D_CBaseVideoRenderer::EndOfStream();
  }

  HRESULT DoRenderSample(IMediaSample* sample) override {
    BYTE* data = nullptr;
    const long bytes = sample->GetActualDataLength();
    if (sample->GetPointer(&data) != S_OK || data == nullptr || bytes <= 0) return S_OK;
    g_AudioRendererBytes += bytes;
    REFERENCE_TIME start = 0, stop = 0;
    const bool timed = sample->GetTime(&start, &stop) == S_OK;
    std::lock_guard<std::mutex> hold(queueLock_);
    if (format_.nBlockAlign == 0) return S_OK;
    if (timed) lastStop_ = std::max(lastStop_, stop);
    if (!resampler_) {
      // The graph's rate plays the movie's frames faster or slower.
      const int outRate = static_cast<int>(std::lround(std::clamp(kOutputRate / rate_, 1000.0, 768000.0)));
      resampler_ = AvMedia_OpenResampler(layout_, format_.nChannels, static_cast<int>(format_.nSamplesPerSec), outRate);
      if (!resampler_) return E_FAIL;
    }
    converted_.clear();
    if (!AvMedia_Resample(resampler_.get(), data, bytes / format_.nBlockAlign, &converted_)) return E_FAIL;
    queue_.insert(queue_.end(), converted_.begin(), converted_.end());
    if (queue_.size() > kMostFrames * 2) queue_.erase(queue_.begin(), queue_.end() - kMostFrames * 2);
    return S_OK;
  }

  // The graph's volume, balance and rate (the rate from the next run on).
  void Tune(long volume, long balance, double rate) {
    std::lock_guard<std::mutex> hold(queueLock_);
    const float gain = GainOf(volume);
    left_ = gain * (balance > 0 ? GainOf(-balance) : 1.0f);
    right_ = gain * (balance < 0 ? GainOf(balance) : 1.0f);
    if (rate > 0 && rate != rate_) {
      rate_ = rate;
      resampler_.reset();
    }
  }

  // Adds what is queued into the device's block, while running.
  void MixInto(float* interleaved, std::uint32_t frames) {
    std::lock_guard<std::mutex> hold(queueLock_);
    if (!playing_) return;
    const std::size_t n = std::min<std::size_t>(frames, queue_.size() / 2);
    auto from = queue_.begin();
    for (std::size_t i = 0; i < n; ++i) {
      interleaved[2 * i] += *from++ * left_;
      interleaved[2 * i + 1] += *from++ * right_;
    }
    queue_.erase(queue_.begin(), from);
  }

  std::size_t QueuedFrames() {
    std::lock_guard<std::mutex> hold(queueLock_);
    return queue_.size() / 2;
  }
  bool Ended() {
    std::lock_guard<std::mutex> hold(queueLock_);
    return ended_;
  }

 private:
  void Empty() {
    std::lock_guard<std::mutex> hold(queueLock_);
    playing_ = false;
    queue_.clear();
    lastStop_ = 0;
    ended_ = false;
    resampler_.reset();
  }

  std::mutex queueLock_;
  WAVEFORMATEX format_{};
  AvPcmFormat layout_ = AvPcmFormat::S16;
  std::unique_ptr<AvMediaResampler, void (*)(AvMediaResampler*)> resampler_{nullptr, nullptr};
  std::vector<float> converted_;
  std::deque<float> queue_;  // interleaved stereo
  REFERENCE_TIME lastStop_ = 0;
  double rate_ = 1.0;
  float left_ = 1.0f, right_ = 1.0f;
  bool playing_ = false;
  bool ended_ = false;
};

void MixLive(float* interleaved, std::uint32_t frames, int rate) {
  if (rate != kOutputRate || interleaved == nullptr) return;
  LiveRenderers& live = Live();
  std::lock_guard<std::mutex> hold(live.lock);
  for (AudioRenderer* r : live.list) r->MixInto(interleaved, frames);
}

}  // namespace

IBaseFilter* DShow_CreateAudioRenderer() {
  auto* f = new (std::nothrow) AudioRenderer;
  if (f != nullptr) f->AddRef();
  return f;
}
bool DShow_AudioRendererAvailable() { return !g_AudioRendererMissing; }
void DShow_SetAudioRendererMissing(bool missing) { g_AudioRendererMissing = missing; }
long long DShow_AudioRendererBytes() { return g_AudioRendererBytes; }

long long DShow_AudioRendererQueuedFrames(bool* ended) {
  LiveRenderers& live = Live();
  std::lock_guard<std::mutex> hold(live.lock);
  long long frames = 0;
  bool all = !live.list.empty();
  for (AudioRenderer* r : live.list) {
    frames += static_cast<long long>(r->QueuedFrames());
    all = all && r->Ended();
  }
  if (ended != nullptr) *ended = all;
  return frames;
}

void DShow_TuneAudioRenderer(IBaseFilter* filter, long volume, long balance, double rate) {
  LiveRenderers& live = Live();
  std::lock_guard<std::mutex> hold(live.lock);
  for (AudioRenderer* r : live.list)
    if (static_cast<IBaseFilter*>(r) == filter) r->Tune(volume, balance, rate);
}

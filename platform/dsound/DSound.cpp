/*
 * Mixes all secondary buffers in software on one thread and queues the result as stereo float to
 * the SDL audio device. The first device object to be initialised opens the device and starts the
 * thread; the last one destroyed stops and closes them. CreateSoundBuffer puts a secondary buffer
 * on the shared mixer's list, callers fill its memory through Lock, and Play lets the thread read
 * it. The mixer lock guards the list and each buffer's play state and position, while volume, pan
 * and frequency are atomics read once per block.
 */
#include "platform/dsound/DSound.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/module/Module.h"
#include "platform/sdlaudio/SdlAudio.h"

namespace {

std::atomic<int> g_Unavailable{0};
std::atomic<int> g_RefuseBuffers{0};
std::atomic<int> g_FailLocks{0};
std::atomic<int> g_FailPrimaryFormat{0};

// Takes one from a fault count; true when a fault was due.
bool TakeFault(std::atomic<int>& count) {
  // A failed exchange reloads n, so two threads cannot take the same fault. A count of 2 gives
  // true twice, then false, and stays at 0.
  int n = count.load();
  while (n > 0 && !count.compare_exchange_weak(n, n - 1)) {
  }
  return n > 0;
}

class SecondaryBuffer;

// The buffers of every device object and the thread that mixes them.
struct Mixer {
  std::mutex lock;
  std::vector<SecondaryBuffer*> buffers;
  std::thread thread;
  std::atomic<bool> run{false};
  SdlAudioFormat device{};
  // Counts initialised device objects, not buffers; the thread and the device live while it is
  // above zero.
  int users = 0;
};

Mixer& TheMixer() {
  static Mixer m;
  return m;
}

// Converts hundredths of a decibel to an amplitude factor: 0 gives 1.0, -2000 (-20 dB) gives 0.1,
// and the minimum gives exact silence.
float Level(LONG hundredthsDb) {
  return hundredthsDb <= DSBVOLUME_MIN ? 0.0f : std::pow(10.0f, hundredthsDb / 2000.0f);
}

class SecondaryBuffer final : public IDirectSoundBuffer {
 public:
  // A new buffer starts silent: 8-bit PCM is unsigned with its middle at 128, 16-bit is signed
  // around 0. A primary buffer holds no data.
  SecondaryBuffer(const WAVEFORMATEX& format, DWORD bytes, bool primary)
      : format_(format), data_(primary ? 0 : bytes, format.wBitsPerSample == 8 ? 128 : 0), primary_(primary) {}
  ~SecondaryBuffer() = default;

  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
    std::lock_guard<std::mutex> g(TheMixer().lock);
    // position_ counts frames with a fraction, which is dropped here: 10.7 frames of 4 bytes
    // report byte 40. Play and write positions are the same.
    const DWORD p = static_cast<DWORD>(position_) * format_.nBlockAlign;
    if (play) *play = p;
    if (write) *write = p;
    return S_OK;
  }
  HRESULT GetFrequency(DWORD* frequency) override {
    const DWORD f = frequency_;
    *frequency = f ? f : format_.nSamplesPerSec;
    return S_OK;
  }
  HRESULT GetStatus(DWORD* status) override {
    std::lock_guard<std::mutex> g(TheMixer().lock);
    *status = (playing_ ? DSBSTATUS_PLAYING : 0) | (playing_ && looping_ ? DSBSTATUS_LOOPING : 0);
    return S_OK;
  }
  HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second, DWORD* secondBytes,
               DWORD) override {
    const DWORD size = static_cast<DWORD>(data_.size());
    // The fault is tested last, so a request refused for its arguments does not use one up.
    if (primary_ || offset >= size || bytes > size || TakeFault(g_FailLocks)) return DSERR_INVALIDPARAM;
    *first = data_.data() + offset;
    *firstBytes = std::min(bytes, size - offset);
    // What does not fit before the end continues at the start: 300 bytes at offset 900 of 1000
    // give 100, then 200 from byte 0.
    const DWORD rest = bytes - *firstBytes;
    if (second) *second = rest ? data_.data() : nullptr;
    if (secondBytes) *secondBytes = rest;
    return S_OK;
  }
  HRESULT Play(DWORD, DWORD, DWORD flags) override {
    std::lock_guard<std::mutex> g(TheMixer().lock);
    // A primary buffer never counts as playing. The position is kept, so playing after Stop
    // resumes where it left off.
    playing_ = !primary_;
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    return S_OK;
  }
  HRESULT SetCurrentPosition(DWORD position) override {
    std::lock_guard<std::mutex> g(TheMixer().lock);
    if (format_.nBlockAlign == 0 || position >= data_.size()) return DSERR_INVALIDPARAM;
    // Rounds down to a whole frame: byte 10 with 4-byte frames becomes frame 2.
    position_ = position / format_.nBlockAlign;
    return S_OK;
  }
  HRESULT SetFormat(const WAVEFORMATEX* format) override {
    // The format is only accepted or refused, not stored; mixing always follows the device's rate.
    return primary_ && format && !g_FailPrimaryFormat ? S_OK : DSERR_INVALIDPARAM;
  }
  HRESULT SetVolume(LONG volume) override {
    volume_ = std::clamp<LONG>(volume, DSBVOLUME_MIN, 0);
    return S_OK;
  }
  HRESULT SetPan(LONG pan) override {
    pan_ = std::clamp<LONG>(pan, DSBPAN_LEFT, DSBPAN_RIGHT);
    return S_OK;
  }
  HRESULT SetFrequency(DWORD frequency) override {
    frequency_ = frequency;
    return S_OK;
  }
  HRESULT Stop() override {
    std::lock_guard<std::mutex> g(TheMixer().lock);
    playing_ = false;
    return S_OK;
  }
  HRESULT Unlock(void*, DWORD, void*, DWORD) override { return S_OK; }
  ULONG Release() override;

  // Adds `frames` device frames into `out` (stereo float); the mixer lock is held.
  void MixInto(float* out, int frames, int deviceRate) {
    if (!playing_ || data_.empty() || format_.nBlockAlign == 0) return;
    const double length = static_cast<double>(data_.size() / format_.nBlockAlign);
    const DWORD f = frequency_;
    // Source frames to advance per device frame: 22050 Hz data on a 44100 Hz device gives 0.5, so
    // each frame is heard twice.
    const double step = static_cast<double>(f ? f : format_.nSamplesPerSec) / deviceRate;
    const float level = Level(volume_);
    // Pan only weakens the opposite side: pan 2000 leaves the right at full level and scales the
    // left by 0.1.
    const float left = level * (pan_ > 0 ? Level(-pan_) : 1.0f);
    const float right = level * (pan_ < 0 ? Level(pan_) : 1.0f);
    for (int i = 0; i < frames; ++i) {
      const size_t frame = static_cast<size_t>(position_);
      float l, r;
      Sample(frame, &l, &r);
      out[2 * i] += l * left;
      out[2 * i + 1] += r * right;
      position_ += step;
      if (position_ >= length) {
        if (!looping_) {
          playing_ = false;
          // A finished buffer rewinds, so the next Play starts from the beginning. The rest of the
          // block keeps what other buffers added.
          position_ = 0;
          return;
        }
        // Subtracting the length instead of setting zero keeps the fraction, so a loop does not
        // drift: 100.25 of 100 becomes 0.25.
        position_ -= length;
      }
    }
  }

 private:
  void Sample(size_t frame, float* l, float* r) const {
    const BYTE* p = data_.data() + frame * format_.nBlockAlign;
    auto at = [&](int channel) {
      // Maps 0 to -1.0 and 128 to 0; the 16-bit branch scales to the same range.
      if (format_.wBitsPerSample == 8) return (p[channel] - 128) / 128.0f;
      short v;
      std::memcpy(&v, p + 2 * channel, 2);
      return v / 32768.0f;
    };
    *l = at(0);
    *r = format_.nChannels > 1 ? at(1) : *l;
  }

  WAVEFORMATEX format_;
  std::vector<BYTE> data_;
  bool primary_;
  bool playing_ = false;
  bool looping_ = false;
  double position_ = 0;
  // Atomic because the setters change these without the mixer lock while the mixing thread reads
  // them.
  std::atomic<LONG> volume_{0};
  std::atomic<LONG> pan_{0};
  std::atomic<DWORD> frequency_{0};
};

void MixLoop() {
  Mixer& m = TheMixer();
  const int period = m.device.periodFrames > 0 ? m.device.periodFrames : 512;
  std::vector<float> block(static_cast<size_t>(period) * 2);
  while (m.run) {
    // Keeps about two periods queued: after adding a block it checks again at once, and it sleeps
    // only when the queue is full enough.
    if (SdlAudio_QueuedFrames() < static_cast<std::uint32_t>(2 * period)) {
      std::fill(block.begin(), block.end(), 0.0f);
      {
        std::lock_guard<std::mutex> g(m.lock);
        for (SecondaryBuffer* b : m.buffers) b->MixInto(block.data(), period, m.device.rate);
      }
      // Buffers are summed without scaling, so loud ones together can pass full scale and are cut
      // off here.
      for (float& v : block) v = std::clamp(v, -1.0f, 1.0f);
      SdlAudio_Queue(block.data(), static_cast<std::uint32_t>(block.size() * sizeof(float)));
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// There is no reference count: one call destroys the buffer. It leaves the list under the lock
// first, so the mixing thread is no longer inside MixInto for it when it is deleted.
ULONG SecondaryBuffer::Release() {
  {
    std::lock_guard<std::mutex> g(TheMixer().lock);
    auto& list = TheMixer().buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  delete this;
  return 0;
}

class DirectSoundObject final : public IDirectSound {
 public:
  ~DirectSoundObject() {
    Mixer& m = TheMixer();
    if (!initialised_ || --m.users > 0) return;
    // The flag must be cleared before the join or the loop would not end; the device closes after
    // the join because the thread still queues to it.
    m.run = false;
    if (m.thread.joinable()) m.thread.join();
    SdlAudio_Close();
  }
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void*) override {
    if (!initialised_ || desc == nullptr || buffer == nullptr) return DSERR_INVALIDPARAM;
    const bool primary = (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
    WAVEFORMATEX f{};
    if (!primary) {
      if (desc->lpwfxFormat == nullptr || desc->dwBufferBytes == 0) return DSERR_INVALIDPARAM;
      f = *desc->lpwfxFormat;
      // The block size must match channels and bits, since Sample finds channels from it: 16-bit
      // stereo must say 4.
      if (f.wFormatTag != WAVE_FORMAT_PCM || (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) || f.nChannels < 1 ||
          f.nChannels > 2 || f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8)
        return DSERR_INVALIDPARAM;
      if (TakeFault(g_RefuseBuffers)) return DSERR_INVALIDPARAM;
    }
    auto* b = new SecondaryBuffer(f, desc->dwBufferBytes, primary);
    if (!primary) {
      std::lock_guard<std::mutex> g(TheMixer().lock);
      TheMixer().buffers.push_back(b);
    }
    *buffer = b;
    return S_OK;
  }
  HRESULT GetCaps(DSCAPS* caps) override {
    if (caps == nullptr) return DSERR_INVALIDPARAM;
    caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                    DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT | DSCAPS_SECONDARY16BIT;
    caps->dwMinSecondarySampleRate = 100;
    caps->dwMaxSecondarySampleRate = 200000;
    caps->dwTotalHwMemBytes = caps->dwFreeHwMemBytes = 0;
    return S_OK;
  }
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return initialised_ ? S_OK : DSERR_NODRIVER; }
  HRESULT Initialize(const GUID*) override {
    if (initialised_) return S_OK;
    Mixer& m = TheMixer();
    if (m.users == 0) {
      // The device opens before the thread starts, because MixLoop reads its period and rate. On
      // failure nothing is counted, so Initialize can be called again.
      if (SdlAudio_Open(&m.device) != 0) return DSERR_NODRIVER;
      m.run = true;
      m.thread = std::thread(MixLoop);
    }
    ++m.users;
    initialised_ = true;
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  bool initialised_ = false;
  // Starts at 1 for the pointer DirectSoundCreate hands out.
  std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT DirectSoundCreate(const GUID*, IDirectSound** directSound, void*) {
  if (directSound == nullptr) return DSERR_INVALIDPARAM;
  *directSound = nullptr;
  if (g_Unavailable) return DSERR_NODRIVER;
  *directSound = new DirectSoundObject;
  return S_OK;
}

void DirectSound_SetUnavailable(int unavailable) { g_Unavailable = unavailable; }

void DirectSound_SetFaults(const DirectSoundFaults& faults) {
  g_RefuseBuffers = faults.refuseBuffers;
  g_FailLocks = faults.failLocks;
  g_FailPrimaryFormat = faults.failPrimaryFormat;
}

// The primary driver, then the one SDL device every buffer plays through.
HRESULT DirectSoundEnumerateW(LPDSENUMCALLBACKW callback, void* context) {
  if (callback == nullptr) return DSERR_INVALIDPARAM;
  // Static, so the pointer given to the callback stays valid after enumeration ends.
  static GUID device{0x53444C31u, 0x4155, 0x4449, {0x4F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
  // Stopping early still counts as success.
  if (!callback(nullptr, u"Primary Sound Driver", u"", context)) return S_OK;
  callback(&device, u"SDL audio device", u"sdlaudio", context);
  return S_OK;
}

namespace {

const PlatformModuleExport kExports[] = {
    {"dsound.dll", "DirectSoundCreate", PlatformModule_Proc(&DirectSoundCreate)},
    {"dsound.dll", "DirectSoundEnumerateW", PlatformModule_Proc(&DirectSoundEnumerateW)},
};

}  // namespace

const PlatformModuleExport* DSound_ModuleExports(std::size_t* count) {
  *count = sizeof kExports / sizeof kExports[0];
  return kExports;
}

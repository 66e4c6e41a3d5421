/*
 * Plays wave blocks on one worker thread per open device, through an SDL conversion stream into
 * the shared SDL output queue. waveOutOpen starts the thread, waveOutWrite appends headers to the
 * device's queue, and the thread works from its front; waveOutReset empties the queue and
 * waveOutClose ends the thread. The device's mutex guards the queue, changes to header flags, and
 * the closing and callback marks. A header must be prepared before it is written, and a device
 * closes only while its queue is empty.
 */
#include "platform/winmm/WinMM.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdlaudio/SdlAudio.h"

struct WaveOutDevice {
  std::mutex lock;
  std::condition_variable wake;
  std::condition_variable idle;
  // The header being played stays at the front until its data has been queued, so a non-empty
  // queue also means that a block is still in work.
  std::deque<WAVEHDR*> queue;
  bool closing = false;
  bool inCallback = false;
  WAVEFORMATEX format{};
  WaveOutProc proc = nullptr;
  DWORD_PTR instance = 0;
  SdlAudioFormat device{};
  SDL_AudioStream* stream = nullptr;
  std::thread thread;
};

namespace {

struct FailingCall {
  std::string call;
  int nth = 0;
  int uses = 0;
};

std::mutex g_HookLock;
FailingCall g_Failing;
std::atomic<WaveOutCaptureSink> g_Capture{nullptr};
std::atomic<int> g_OpenDevices{0};
std::atomic<int> g_PreparedHeaders{0};

// Counts a use only when the name matches. With nth = 3, uses 1 and 2 return false, and use 3 and
// later ones return true.
bool Fails(const char* call) {
  std::lock_guard<std::mutex> guard(g_HookLock);
  if (g_Failing.call != call) return false;
  return ++g_Failing.uses >= g_Failing.nth;
}

// The block alignment must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4.
bool SupportedFormat(const WAVEFORMATEX* f) {
  return f != nullptr && f->wFormatTag == WAVE_FORMAT_PCM && (f->nChannels == 1 || f->nChannels == 2) &&
         (f->wBitsPerSample == 8 || f->wBitsPerSample == 16) && f->nSamplesPerSec >= 1000 &&
         f->nSamplesPerSec <= 384000 && f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8;
}

void Notify(WaveOutDevice* d, UINT message, DWORD_PTR param1) {
  if (d->proc) d->proc(d, message, d->instance, param1, 0);
}

// Puts the bytes through the conversion and queues what comes out once the
// device's queue has room for it; false when the device closes meanwhile.
bool Play(WaveOutDevice* d, const std::vector<char>& bytes) {
  if (SDL_AudioStreamPut(d->stream, bytes.data(), static_cast<int>(bytes.size())) != 0) return true;
  const int available = SDL_AudioStreamAvailable(d->stream);
  if (available <= 0) return true;
  std::vector<char> out(static_cast<size_t>(available));
  const int got = SDL_AudioStreamGet(d->stream, out.data(), available);
  if (got <= 0) return true;
  const std::uint32_t frames = static_cast<std::uint32_t>(got) / static_cast<std::uint32_t>(d->device.bytesPerFrame);
  // The limit is two periods, or the block itself if that is longer. With a period of 512 frames,
  // a block of 300 waits until at most 1024 frames are queued, and one of 4000 until at most 4000.
  const std::uint32_t room = std::max<std::uint32_t>(frames, 2u * static_cast<std::uint32_t>(d->device.periodFrames));
  while (SdlAudio_QueuedFrames() > room) {
    {
      std::lock_guard<std::mutex> guard(d->lock);
      if (d->closing) return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  SdlAudio_Queue(out.data(), static_cast<std::uint32_t>(got));
  return true;
}

void DeviceThread(WaveOutDevice* d) {
  std::vector<char> bytes;
  for (;;) {
    WAVEHDR* header = nullptr;
    {
      std::unique_lock<std::mutex> guard(d->lock);
      d->wake.wait(guard, [d] { return d->closing || !d->queue.empty(); });
      if (d->closing) return;
      header = d->queue.front();
      // A copy, so that a reset may let the caller free the block at once.
      bytes.assign(header->lpData, header->lpData + header->dwBufferLength);
    }
    if (WaveOutCaptureSink sink = g_Capture.load()) sink(bytes.data(), static_cast<UINT>(bytes.size()), &d->format);
    if (!Play(d, bytes)) return;
    {
      std::lock_guard<std::mutex> guard(d->lock);
      if (d->closing) return;
      // After a reset the header belongs to the caller again and may be freed, so only its address
      // is compared and its flags are left alone.
      if (d->queue.empty() || d->queue.front() != header) continue;  // reset meanwhile
      d->queue.pop_front();
      header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
      // Set under the same lock as the pop, so a reset from another thread finds either the header
      // still queued or the callback under way, with no gap between the two.
      d->inCallback = true;
    }
    // Called without the lock, because the callback may call waveOutWrite, which takes it, and one
    // thread cannot lock a std::mutex twice.
    Notify(d, WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
    {
      std::lock_guard<std::mutex> guard(d->lock);
      d->inCallback = false;
    }
    d->idle.notify_all();
  }
}

bool OnDeviceThread(WaveOutDevice* d) { return d->thread.get_id() == std::this_thread::get_id(); }

}  // namespace

MMRESULT WINAPI waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                            DWORD_PTR instance, DWORD flags) {
  if (device == nullptr) return MMSYSERR_INVALPARAM;
  *device = nullptr;
  if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
  if (!SupportedFormat(format)) return WAVERR_BADFORMAT;
  if (Fails("waveOutOpen")) return MMSYSERR_ERROR;
  auto* d = new WaveOutDevice;
  // Opened before the stream is made, as the stream converts to the channel count and rate filled
  // in here.
  if (SdlAudio_Open(&d->device) != 0) {
    delete d;
    return MMSYSERR_BADDEVICEID;
  }
  d->format = *format;
  d->format.cbSize = 0;
  d->stream = SDL_NewAudioStream(format->wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB,
                                 static_cast<Uint8>(format->nChannels), static_cast<int>(format->nSamplesPerSec),
                                 AUDIO_F32SYS, static_cast<Uint8>(d->device.channels), d->device.rate);
  if (d->stream == nullptr) {
    SdlAudio_Close();
    delete d;
    return MMSYSERR_NOMEM;
  }
  // The constant has two bits set, so the whole value is compared; flags with just one of them
  // leave proc null and Notify silent.
  if ((flags & CALLBACK_FUNCTION) == CALLBACK_FUNCTION) d->proc = reinterpret_cast<WaveOutProc>(callback);
  d->instance = instance;
  d->thread = std::thread(DeviceThread, d);
  ++g_OpenDevices;
  *device = d;
  Notify(d, WOM_OPEN, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR) || header->lpData == nullptr) return MMSYSERR_INVALPARAM;
  if (Fails("waveOutPrepareHeader")) return MMSYSERR_NOMEM;
  std::lock_guard<std::mutex> guard(device->lock);
  // Counted only on the change to prepared, so preparing a header twice adds one, matching the
  // single decrement in waveOutUnprepareHeader.
  if (!(header->dwFlags & WHDR_PREPARED)) ++g_PreparedHeaders;
  header->dwFlags = (header->dwFlags & ~(WHDR_DONE | WHDR_INQUEUE)) | WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> guard(device->lock);
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  if (header->dwFlags & WHDR_PREPARED) --g_PreparedHeaders;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size) {
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if (Fails("waveOutWrite")) return MMSYSERR_NOMEM;
  {
    std::lock_guard<std::mutex> guard(device->lock);
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    device->queue.push_back(header);
  }
  device->wake.notify_all();
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutReset(HWAVEOUT device) {
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  std::deque<WAVEHDR*> returned;
  {
    std::unique_lock<std::mutex> guard(device->lock);
    // Waits out a WOM_DONE in progress, so that it is not still running when the reset returns. On
    // the device thread that callback is the caller itself, and the wait would never end.
    if (!OnDeviceThread(device)) device->idle.wait(guard, [device] { return !device->inCallback; });
    // Emptied before the callbacks run, so blocks they write go into the fresh queue and are not
    // returned by this reset.
    returned.swap(device->queue);
    for (WAVEHDR* h : returned) h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  }
  SDL_AudioStreamClear(device->stream);
  for (WAVEHDR* h : returned) Notify(device, WOM_DONE, reinterpret_cast<DWORD_PTR>(h));
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutClose(HWAVEOUT device) {
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  {
    std::lock_guard<std::mutex> guard(device->lock);
    if (!device->queue.empty()) return WAVERR_STILLPLAYING;
    device->closing = true;
  }
  device->wake.notify_all();
  // The thread uses the stream and the SDL queue, so it has to end before either is released. The
  // handle stays valid through WOM_CLOSE and is deleted last.
  if (device->thread.joinable()) device->thread.join();
  Notify(device, WOM_CLOSE, 0);
  SDL_FreeAudioStream(device->stream);
  SdlAudio_Close();
  --g_OpenDevices;
  delete device;
  return MMSYSERR_NOERROR;
}

void WaveOut_SetFailingCall(const char* call, int nth) {
  std::lock_guard<std::mutex> guard(g_HookLock);
  g_Failing = FailingCall{call ? call : "", nth, 0};
}

void WaveOut_SetCaptureSink(WaveOutCaptureSink sink) { g_Capture = sink; }

int WaveOut_OpenDevices() { return g_OpenDevices.load(); }
int WaveOut_PreparedHeaders() { return g_PreparedHeaders.load(); }

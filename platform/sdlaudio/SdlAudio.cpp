/*
 * Shares one SDL playback device among several users and feeds it by queuing blocks, not through a
 * callback. The first open starts SDL audio if needed and fixes the format that later opens
 * receive; the last close shuts the device. Registered sources sit in a small table of atomic
 * slots and are summed into a private copy of each block before SDL gets it. A running count of
 * pushed frames, less what SDL still holds, gives the playing position.
 */
#include "platform/sdlaudio/SdlAudio.h"

#include <SDL.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// The lock covers opening and closing; the slots and the frame count are atomics because they are
// used without it.
struct DeviceState {
  std::mutex lock;
  int users = 0;
  bool initialisedHere = false;
  SDL_AudioDeviceID device = 0;
  SdlAudioFormat format{};
  std::atomic<std::uint64_t> pushedFrames{0};
  std::atomic<SdlAudioSource> sources[kSdlAudioSources] = {};
};

DeviceState& State() {
  static DeviceState s;
  return s;
}

SDL_AudioDeviceID OpenDevice(SdlAudioFormat* format) {
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;
  SDL_AudioSpec have{};
  // The last argument allows no format changes, so SDL converts for the hardware instead of
  // returning a different format.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) return 0;
  format->rate = have.freq;
  format->channels = have.channels;
  // Four bytes per float sample, so stereo frames take 8 bytes.
  format->bytesPerFrame = have.channels * 4;
  format->periodFrames = have.samples;
  return id;
}

bool InitDriver(const char* name) {
  if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (name == nullptr) return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  return SDL_AudioInit(name) == 0 || (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && SDL_AudioInit(name) == 0);
}

}  // namespace

int SdlAudio_Open(SdlAudioFormat* format) {
  DeviceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.users > 0) {
    ++s.users;
    *format = s.format;
    return 0;
  }
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 && !InitDriver("dummy")) return -1;
    s.initialisedHere = true;
  }
  s.device = OpenDevice(&s.format);
  // Second chance: audio started but no device opened, so the driver is switched to the dummy one
  // and the open is repeated.
  if (s.device == 0 && InitDriver("dummy")) {
    s.initialisedHere = true;
    s.device = OpenDevice(&s.format);
  }
  if (s.device == 0) return -1;
  s.pushedFrames = 0;
  // SDL opens devices paused; without this the queue would never drain.
  SDL_PauseAudioDevice(s.device, 0);
  s.users = 1;
  *format = s.format;
  return 0;
}

void SdlAudio_Close() {
  DeviceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // A close without an open does nothing, and only the last user goes on to shut the device.
  if (s.users == 0 || --s.users > 0) return;
  SDL_CloseAudioDevice(s.device);
  s.device = 0;
  if (s.initialisedHere) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.initialisedHere = false;
}

int SdlAudio_IsOpen() { return State().device != 0; }

bool SdlAudio_AddSource(SdlAudioSource source) {
  DeviceState& s = State();
  for (auto& slot : s.sources)
    if (slot.load() == source) return true;
  for (auto& slot : s.sources) {
    // Set anew for each slot, because a failed exchange overwrites it with the pointer it found.
    SdlAudioSource empty = nullptr;
    if (slot.compare_exchange_strong(empty, source)) return true;
  }
  return false;
}

void SdlAudio_RemoveSource(SdlAudioSource source) {
  for (auto& slot : State().sources) {
    // Reset per slot for the same reason: a stale value from the last slot could remove another
    // source.
    SdlAudioSource expected = source;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

void SdlAudio_MixSources(float* interleaved, std::uint32_t frames, int rate) {
  for (auto& slot : State().sources) {
    const SdlAudioSource source = slot.load();
    if (source != nullptr) source(interleaved, frames, rate);
  }
}

namespace {

bool AnySource() {
  for (auto& slot : State().sources)
    if (slot.load() != nullptr) return true;
  return false;
}

}  // namespace

int SdlAudio_Queue(const void* data, std::uint32_t bytes) {
  DeviceState& s = State();
  if (s.device == 0 || s.format.bytesPerFrame == 0) return -1;
  if (AnySource() && s.format.channels == 2 && data) {
    // Only the pushing thread uses its own block.
    thread_local std::vector<float> block;
    const std::uint32_t frames = bytes / s.format.bytesPerFrame;
    block.assign(static_cast<const float*>(data), static_cast<const float*>(data) + std::size_t{frames} * 2);
    SdlAudio_MixSources(block.data(), frames, s.format.rate);
    data = block.data();
    // Only whole frames survive the copy: 4100 bytes at 8 per frame make 512 frames, so 4096 bytes
    // are queued.
    bytes = frames * s.format.bytesPerFrame;
  }
  if (SDL_QueueAudio(s.device, data, bytes) != 0) return -1;
  s.pushedFrames += bytes / s.format.bytesPerFrame;
  return 0;
}

std::uint32_t SdlAudio_QueuedFrames() {
  DeviceState& s = State();
  if (s.device == 0 || s.format.bytesPerFrame == 0) return 0;
  return SDL_GetQueuedAudioSize(s.device) / s.format.bytesPerFrame;
}

std::uint64_t SdlAudio_HeardFrames() {
  DeviceState& s = State();
  const std::uint64_t pushed = s.pushedFrames;
  const std::uint32_t queued = SdlAudio_QueuedFrames();
  // SDL's queue grows before the pushed count does, so queued can briefly be the larger; the test
  // gives 0 then instead of wrapping round. Otherwise 1000 pushed with 512 queued gives 488.
  return pushed > queued ? pushed - queued : 0;
}

const char* SdlAudio_DriverName() {
  const char* name = SDL_GetCurrentAudioDriver();
  return name ? name : "";
}

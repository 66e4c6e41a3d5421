// Sound buffers on DirectSound: each is a secondary buffer that holds its
// data and plays, positions and pans itself.
#include "platform/dsound/DSound.h"
#include "Source/Library/Main/VrSound_Internal.h"

namespace ViRer {

namespace {

// Carries out the sound buffer operations on IDirectSoundBuffer objects and offers them as one
// table of functions. Setup makes the buffer from the device in SoundSysData.Output and stores it
// in PlatformObject, which the other steps reach through this cast. Setup must therefore have
// succeeded before any of them runs, and none may follow Release, which leaves the pointer in
// place. HRESULTs become 0 or -1.
IDirectSoundBuffer* Ds(SOUNDBUFFER* b) { return static_cast<IDirectSoundBuffer*>(b->PlatformObject); }
int Ok(HRESULT hr) { return SUCCEEDED(hr) ? 0 : -1; }

// A secondary buffer of `bytes` in `format`; the second try drops the
// static, focus, position and frequency capabilities.
int Setup(SOUNDBUFFER* b, int bytes, const WAVEFORMATEX* format, SOUNDBUFFER*) {
  auto* ds = static_cast<IDirectSound*>(SoundSysData.Output.OutputObject);
  if (ds == nullptr) return -1;
  const DWORD location = SoundSysData.Output.DSoundSoftwareFlag ? DSBCAPS_LOCSOFTWARE : DSBCAPS_STATIC;
  // The descriptor wants a pointer to a non-const format, so it gets a local copy.
  WAVEFORMATEX f = *format;
  DSBUFFERDESC desc{36,
                    DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
                        DSBCAPS_CTRLFREQUENCY | location,
                    static_cast<DWORD>(bytes), 0, &f};
  IDirectSoundBuffer* buffer = nullptr;
  if (FAILED(ds->CreateSoundBuffer(&desc, &buffer, nullptr))) {
    // A buffer made this way cannot change its frequency, so SetFrequency on it returns -1.
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | location;
    if (FAILED(ds->CreateSoundBuffer(&desc, &buffer, nullptr))) return -1;
  }
  b->PlatformObject = buffer;
  return 0;
}

void Release(SOUNDBUFFER* b) { Ds(b)->Release(); }

// Three answers: 1 playing, 0 stopped, -1 when the status cannot be read, so a plain truth test
// would take a failure for playing.
int IsPlaying(SOUNDBUFFER* b) {
  DWORD status = 0;
  if (FAILED(Ds(b)->GetStatus(&status))) return -1;
  return (status & DSBSTATUS_PLAYING) ? 1 : 0;
}

int Play(SOUNDBUFFER* b, int loop) { return Ok(Ds(b)->Play(0, 0, loop ? DSBPLAY_LOOPING : 0)); }
int Stop(SOUNDBUFFER* b, int) { return Ok(Ds(b)->Stop()); }

int GetPosition(SOUNDBUFFER* b, int* playPos, int* writePos) {
  DWORD play = 0, write = 0;
  if (FAILED(Ds(b)->GetCurrentPosition(&play, &write))) return -1;
  // Either output may be null when the caller wants only the other.
  if (playPos) *playPos = static_cast<int>(play);
  if (writePos) *writePos = static_cast<int>(write);
  return 0;
}

int SetPosition(SOUNDBUFFER* b, int bytes) { return Ok(Ds(b)->SetCurrentPosition(static_cast<DWORD>(bytes))); }

int GetFrequency(SOUNDBUFFER* b, int* frequency) {
  DWORD f = 0;
  if (FAILED(Ds(b)->GetFrequency(&f))) return -1;
  *frequency = static_cast<int>(f);
  return 0;
}

// Zero is DirectSound's value for the buffer's original rate, so an unset or negative Frequency
// restores it.
int SetFrequency(SOUNDBUFFER* b) { return Ok(Ds(b)->SetFrequency(b->Frequency > 0 ? b->Frequency : 0)); }

int UpdateVolume(SOUNDBUFFER* b) {
  int level = 0, pan = 0;
  SoundBufferLevelAndPan(b, &level, &pan);
  // SetVolume takes hundredths of a decibel from -10000 to 0: -12000 becomes -10000 and 300
  // becomes 0.
  if (level < -10000) level = -10000;
  if (level > 0) level = 0;
  // When the pan is refused the volume is not set at all.
  return SUCCEEDED(Ds(b)->SetPan(pan)) && SUCCEEDED(Ds(b)->SetVolume(level)) ? 0 : -1;
}

int Lock(SOUNDBUFFER* b, int offset, int bytes, void** first, int* firstBytes, void** second, int* secondBytes) {
  DWORD n1 = 0, n2 = 0;
  // A range past the end wraps into the second part: 300 bytes from offset 900 of a 1000-byte
  // buffer give 100 and 200. On failure the byte counts stay unwritten.
  if (FAILED(Ds(b)->Lock(static_cast<DWORD>(offset), static_cast<DWORD>(bytes), first, &n1, second, &n2, 0))) return -1;
  *firstBytes = static_cast<int>(n1);
  *secondBytes = static_cast<int>(n2);
  return 0;
}

// Takes back the pointers that Lock gave, with the byte counts of each part.
int Unlock(SOUNDBUFFER* b, void* first, int firstBytes, void* second, int secondBytes) {
  return Ok(Ds(b)->Unlock(first, static_cast<DWORD>(firstBytes), second, static_cast<DWORD>(secondBytes)));
}

}  // namespace

// The entries are matched by position, so their order must follow the members of
// SOUNDBUFFER_PLATFORM_STEPS.
const SOUNDBUFFER_PLATFORM_STEPS DirectSoundBufferSteps = {
    Setup, Release, IsPlaying, Play, Stop, GetPosition, SetPosition, GetFrequency, SetFrequency, UpdateVolume, Lock,
    Unlock,
};

}  // namespace ViRer

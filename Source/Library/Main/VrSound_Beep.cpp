// The three beep-tone buffers: made at the module's start, kept a little
// ahead of their play position from their tone tables by the per-frame
// service, paused with the window, released at the end.
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSound_Internal.h"

namespace ViRer {

namespace {

const char kSource[] = "VrSound_Beep.cpp";
constexpr int kTimerMs = 16;

// True once `ms` have passed since `start`, or when the clock went back.
bool TimerDue(int start, int now) { return now < start || now - start >= kTimerMs; }

// Samples from the tone table into one region, the table index wrapping.
void WriteTone(BEEP_BUFFER* beep, BYTE* region, int bytes) {
  short* out = reinterpret_cast<short*>(region);
  for (int i = 0; i < bytes / 2; ++i) {
    out[i] = beep->Table[beep->TableIndex];
    if (++beep->TableIndex >= beep->TableLength) beep->TableIndex = 0;
  }
}

void ServiceBeep(BEEP_BUFFER* beep) {
  SOUNDBUFFER* b = &beep->Buffer;
  if (b->Valid && IsSoundBufferPlaying(b) == 1) {
    int play = 0;
    if (GetSoundBufferPosition(b, &play, nullptr) == 0) {
      const int ahead = ((beep->WritePos - play / 2) % BEEP_RING_SAMPLES + BEEP_RING_SAMPLES) % BEEP_RING_SAMPLES;
      if (ahead <= BEEP_REFILL_SAMPLES) RefillBeepBuffer(beep, BEEP_REFILL_SAMPLES);
    }
  }
  const int now = GetTimeMilliSeconds();
  if (beep->VolumeTimerFlag && TimerDue(beep->VolumeTimerStart, now)) {
    if (b->Valid) UpdateSoundBufferVolume(b);
    beep->VolumeTimerFlag = 0;
  }
  if (beep->StopTimerFlag && TimerDue(beep->StopTimerStart, now)) {
    if (b->Valid) StopSoundBuffer(b);
    beep->StopTimerFlag = 0;
  }
}

}  // namespace

// Under the Sound type lock: the stream thread, started just before, already
// services the beep buffers.
int CreateBeepBuffers() {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 1;
  f.nSamplesPerSec = 44100;
  f.wBitsPerSample = 16;
  f.nBlockAlign = 2;
  f.nAvgBytesPerSec = 88200;
  int result = 0;
  LibCriticalSection_Enter(&SoundTypeLock(), kSource, __LINE__);
  for (BEEP_BUFFER& beep : SoundSysData.Beep) {
    if (beep.Buffer.Valid || SetupSoundBuffer(&beep.Buffer, BEEP_RING_SAMPLES * 2, &f, nullptr, 1, 0, 0) != 0) {
      WriteLogUTF16LE(u"BEEP音用のサウンドバッファの作成に失敗しました\n");
      result = -1;
      break;
    }
  }
  LibCriticalSection_Leave(&SoundTypeLock());
  return result;
}

void ReleaseBeepBuffers() {
  for (BEEP_BUFFER& beep : SoundSysData.Beep) {
    if (beep.Buffer.Valid) ReleaseSoundBuffer(&beep.Buffer);
    FreeTrackedMemory(beep.Table);
    beep.Table = nullptr;
    beep.TableLength = beep.TableIndex = beep.WritePos = 0;
    beep.VolumeTimerFlag = beep.StopTimerFlag = 0;
  }
  SoundSysData.BeepPlaying = SoundSysData.BeepIndex = SoundSysData.BeepWasPlaying = 0;
}

// `samples` samples of the tone at the write position, which moves on
// around the ring.
int RefillBeepBuffer(BEEP_BUFFER* beep, int samples) {
  SOUNDBUFFER* b = &beep->Buffer;
  if (!b->Valid || beep->Table == nullptr || beep->TableLength <= 0) return -1;
  void* first = nullptr;
  void* second = nullptr;
  int firstBytes = 0, secondBytes = 0;
  if (LockSoundBuffer(b, beep->WritePos * 2, samples * 2, &first, &firstBytes, &second, &secondBytes) != 0) return -1;
  WriteTone(beep, static_cast<BYTE*>(first), firstBytes);
  if (second != nullptr) WriteTone(beep, static_cast<BYTE*>(second), secondBytes);
  if (HasSoundBufferPlatformObject(b)) UnlockSoundBuffer(b, first, firstBytes, second, secondBytes);
  beep->WritePos = (beep->WritePos + samples) % BEEP_RING_SAMPLES;
  return 0;
}

void ProcessBeepBuffers() {
  for (BEEP_BUFFER& beep : SoundSysData.Beep) ServiceBeep(&beep);
}

void PauseBeepTone(int pause) {
  SOUND_SYSTEM_DATA& d = SoundSysData;
  SOUNDBUFFER* b = &d.Beep[d.BeepIndex].Buffer;
  if (pause) {
    d.BeepWasPlaying = d.BeepPlaying && b->Valid && IsSoundBufferPlaying(b) == 1;
    if (d.BeepWasPlaying) StopSoundBuffer(b);
  } else if (d.BeepWasPlaying) {
    PlaySoundBuffer(b, 1);
    d.BeepWasPlaying = 0;
  }
}

}  // namespace ViRer

// Sound buffers on the own-mixing output: wave memory read by the mixer,
// positions, volume and pan factors, locking, and the helpers that prepare
// a buffer for a play and fill it from a converter.
#include <cmath>
#include <cstring>

#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"

namespace ViRer {

namespace {

const char kSource[] = "VrSound_Buffer.cpp";

// Holds the mixer lock for the enclosing scope, so that early returns let go of it too.
struct MixerLockGuard {
  MixerLockGuard() { LibCriticalSection_Enter(&SoundSysData.MixerLock, kSource, __LINE__); }
  ~MixerLockGuard() { LibCriticalSection_Leave(&SoundSysData.MixerLock); }
};

// The caller holds the mixer lock. The neighbours are written without null checks, so a linked
// buffer needs a node on both sides; MixerFirst is the one at the front. InMixerList turns a
// second call into a no-op.
void UnlinkFromMixer(SOUNDBUFFER* b) {
  if (!b->InMixerList) return;
  b->MixerNode.Prev->Next = b->MixerNode.Next;
  b->MixerNode.Next->Prev = b->MixerNode.Prev;
  b->MixerNode.Prev = b->MixerNode.Next = nullptr;
  b->InMixerList = 0;
}

// Call it under the mixer lock and only while InMixerList is 0, as PlaySoundBuffer does; linking a
// node twice would tear the list.
void LinkAtMixerHead(SOUNDBUFFER* b) {
  SoundBufferListNode* head = &SoundSysData.MixerFirst;
  b->MixerNode.Owner = b;
  b->MixerNode.Prev = head;
  b->MixerNode.Next = head->Next;
  head->Next->Prev = &b->MixerNode;
  head->Next = &b->MixerNode;
  b->InMixerList = 1;
}

int ClampPan(int pan) { return pan < -10000 ? -10000 : pan > 10000 ? 10000 : pan; }

bool SelfMix() { return SoundSysData.Output.SelfMixing.load() != 0; }

// The buffer steps of the output that mixes in the platform, or null for
// the own mixer.
const SOUNDBUFFER_PLATFORM_STEPS* OutputSteps() {
  switch (SoundSysData.Output.OutputKind) {
    case SOUND_OUTPUT_DIRECTSOUND: return &DirectSoundBufferSteps;
    case SOUND_OUTPUT_XAUDIO2: return &XAudio2BufferSteps;
    default: return nullptr;
  }
}

// A buffer's steps: the output's while the buffer has its platform object.
const SOUNDBUFFER_PLATFORM_STEPS* Steps(const SOUNDBUFFER* b) { return b->PlatformObject ? OutputSteps() : nullptr; }

// Level (hundredths of dB) and pan folded into the one level and pan of a
// stereo device buffer.
void FoldLevelAndPan(int level, int pan, int* outLevel, int* outPan) {
  // Works out a level for each side, 0 to 10000, then lets the louder side set the level and the
  // ratio set the pan. Level -2000 with pan -2500 gives a = 8000 and b = 6000, hence pan -2500 and
  // level -2000 again. The divisor is the larger of two unequal values that are not negative, so
  // it cannot be 0 while pan stays within -10000 to 10000.
  const int l = level < -10000 ? -10000 : level > 0 ? 0 : level;
  const int t = pan >= 0 ? 10000 - pan : 10000;
  const int u = pan < 0 ? 10000 + pan : 10000;
  const int a = t * (l + 10000) / 10000, b = u * (l + 10000) / 10000;
  if (a > b) {
    *outPan = -10000 - static_cast<int>(-10000.0f / static_cast<float>(a) * static_cast<float>(b));
    *outLevel = a - 10000;
  } else if (a < b) {
    *outPan = 10000 - static_cast<int>(10000.0f / static_cast<float>(b) * static_cast<float>(a));
    *outLevel = b - 10000;
  } else {
    *outPan = 0;
    *outLevel = a - 10000;
  }
}

}  // namespace

// Hundredths of a decibel to a linear factor: 0 gives 1.0 and -2000 gives 0.1. Anything above 0
// counts as 0, and -10000 or less is full silence.
float SoundVolumeToFactor(int volume) {
  if (volume > 0) volume = 0;
  return volume >= -9999 ? static_cast<float>(std::pow(10.0, volume / 2000.0)) : 0.0f;
}

// The factor says how much the far side is lowered: a pan of 602 gives about 0.5 and -602 about
// -0.5. The two ends are set to exactly 1 and -1, which the power would only come close to.
float SoundPanToFactor(int pan) {
  if (pan <= -10000) return -1.0f;
  if (pan >= 10000) return 1.0f;
  if (pan == 0) return 0.0f;
  const float f = static_cast<float>(1.0 - std::pow(10.0, -std::abs(pan) / 2000.0));
  return pan < 0 ? -f : f;
}

// Makes a buffer of its own from bytes and format or, given a source, a copy that takes the
// source's format, length, pan, volumes and frequency. A copy ignores bytes and format, which is
// why CloneSoundBuffer can pass 0 and null. The buffer must not be Valid yet, and a source must
// be.
int SetupSoundBuffer(SOUNDBUFFER* b, int bytes, const WAVEFORMATEX* format, SOUNDBUFFER* source, int createFlag,
                     int streamFlag, int is3D) {
  if (b->Valid) return -1;
  b->CreateFlag = createFlag;
  b->StreamFlag = streamFlag;
  b->Is3DSound = is3D;
  if (source != nullptr && !source->Valid) return -1;
  if (source == nullptr && (format == nullptr || format->nBlockAlign == 0 || bytes <= 0)) return -1;
  b->Wave = nullptr;
  b->PlatformObject = nullptr;
  if (!SelfMix()) {
    const SOUNDBUFFER_PLATFORM_STEPS* platform = OutputSteps();
    const WAVEFORMATEX* f = source ? &source->Format : format;
    if (platform == nullptr ||
        platform->Setup(b, source ? source->SampleNum * source->Format.nBlockAlign : bytes, f, source) != 0)
      return -1;
  } else if (source != nullptr) {
    // A copy reads the same wave memory as its source, so it takes its own hold on the block; both
    // give theirs up in ReleaseSoundBuffer.
    RetainWaveDataBlock(source->Wave);
    b->Wave = source->Wave;
  } else {
    b->Wave = AllocWaveDataBlock(bytes, 0);
    if (b->Wave == nullptr) return -1;
  }
  b->State = 0;
  b->PlayPos = b->CompPos = 0;
  b->CompPosF = 0.0;
  b->ResamplingFlag = 0;
  b->Loop = 0;
  b->PanFactor = 0.0f;
  b->StartRef = 0;
  b->StartRefValid = 0;
  b->FrequencySetFlag = 0;
  b->VolumeFactor = 1.0f;
  b->InMixerList = 0;
  if (source != nullptr) {
    b->Pan = source->Pan;
    std::memcpy(b->Volume, source->Volume, sizeof(b->Volume));
    b->Frequency = source->Frequency;
    b->SampleNum = source->SampleNum;
    b->Format = source->Format;
    UpdateSoundBufferVolume(b);
  } else {
    b->Pan = 0;
    std::memset(b->Volume, 0, sizeof(b->Volume));
    // A frequency of -1 stands for the format's own rate.
    b->Frequency = -1;
    b->SampleNum = bytes / format->nBlockAlign;
    b->Format = *format;
  }
  b->ReverbState = 0;
  b->ReverbStateTime = 0;
  // This comes after Format is filled in, because the default emitter takes its channel count from
  // there. Dirty3D makes the first update run even if no setter is called.
  if (is3D) {
    b->Dirty3D = 1;
    Setup3DEmitter(b, source, is3D);
  }
  b->Valid = 1;
  return 0;
}

int CloneSoundBuffer(SOUNDBUFFER* source, SOUNDBUFFER* b, int is3D) {
  return SetupSoundBuffer(b, 0, nullptr, source, source->CreateFlag, source->StreamFlag, is3D);
}

int ReleaseSoundBuffer(SOUNDBUFFER* b) {
  if (!b->Valid) return -1;
  // Stopping takes the buffer out of the mixer's list first, so the mixer no longer reads the wave
  // memory when it is given up below.
  StopSoundBuffer(b);
  // The platform lets go of the data before it is freed.
  if (const SOUNDBUFFER_PLATFORM_STEPS* platform = Steps(b)) platform->Release(b);
  b->PlatformObject = nullptr;
  ReleaseWaveDataBlock(b->Wave);
  b->Wave = nullptr;
  b->Valid = 0;
  return 0;
}

// Gives 1 or 0, and -1 for a buffer that is not set up, so callers have to compare with 1 rather
// than test for non-zero.
int IsSoundBufferPlaying(SOUNDBUFFER* b) {
  if (!b->Valid) return -1;
  const SOUNDBUFFER_PLATFORM_STEPS* platform = Steps(b);
  if (platform && platform->IsPlaying) return platform->IsPlaying(b);
  return b->State.load() ? 1 : 0;
}

int PlaySoundBuffer(SOUNDBUFFER* b, int loop) {
  if (!b->Valid) return -1;
  MixerLockGuard guard;
  b->Loop = loop;
  if (const SOUNDBUFFER_PLATFORM_STEPS* platform = Steps(b)) return platform->Play(b, loop);
  if (!b->InMixerList) {
    LinkAtMixerHead(b);
    const double total = static_cast<double>(SoundSysData.Output.TotalMixedFrames.load());
    const double rate = SoundSysData.Output.MixFormat.nSamplesPerSec ? SoundSysData.Output.MixFormat.nSamplesPerSec : 1;
    // StartRef is the time, counted in frames at this buffer's rate, at which its frame 0 would
    // have been due. After 96000 frames mixed at 48000 Hz, a 44100 Hz buffer at CompPos 100 gets
    // 88200 - 100 = 88100. GetSoundBufferPosition subtracts it from the device clock.
    b->StartRef = static_cast<LONGLONG>(total * b->Format.nSamplesPerSec / rate) - b->CompPos;
    b->StartRefValid = 1;
  }
  b->State = 1;
  return 0;
}

// On the own mixer the positions are left alone, so a later play goes on from the same place
// unless SetSoundBufferPosition is called in between.
int StopSoundBuffer(SOUNDBUFFER* b, int reverbOff) {
  if (!b->Valid) return -1;
  if (const SOUNDBUFFER_PLATFORM_STEPS* platform = Steps(b)) return platform->Stop(b, reverbOff);
  MixerLockGuard guard;
  UnlinkFromMixer(b);
  b->State = 0;
  return 0;
}

// Both results are in bytes. On the own mixer writePos is PlayPos itself, while playPos is worked
// out from the device clock where that is possible, and falls back to PlayPos otherwise.
int GetSoundBufferPosition(SOUNDBUFFER* b, int* playPos, int* writePos) {
  if (!b->Valid) return -1;
  if (const SOUNDBUFFER_PLATFORM_STEPS* platform = Steps(b)) return platform->GetPosition(b, playPos, writePos);
  MixerLockGuard guard;
  const int align = b->Format.nBlockAlign;
  if (writePos) *writePos = b->PlayPos * align;
  if (playPos == nullptr) return 0;
  *playPos = b->PlayPos * align;
  ULONGLONG clock = 0, frequency = 0;
  // StartRef was noted at the format's own rate, so the clock estimate only fits a buffer played
  // at that rate. Any call of SetSoundBufferFrequency sets FrequencySetFlag and thereby rules the
  // estimate out too.
  const bool ownRate = b->Frequency == -1 || b->Frequency == static_cast<int>(b->Format.nSamplesPerSec);
  if (b->State && b->StartRefValid && !b->FrequencySetFlag && ownRate && GetWasapiClock(&clock, &frequency) == 0 &&
      frequency > 0) {
    const LONGLONG estimate = static_cast<LONGLONG>(static_cast<double>(b->Format.nSamplesPerSec) *
                                                    static_cast<double>(clock) / static_cast<double>(frequency));
    if (estimate < b->StartRef) {
      *playPos = 0;
    } else {
      // With StartRef 88100 and an estimate of 90100, 2000 frames have gone by. In a buffer of
      // 1500 frames that is frame 500 when it loops, and otherwise the end, 1500.
      const ULONGLONG d = static_cast<ULONGLONG>(estimate - b->StartRef);
      const ULONGLONG length = static_cast<ULONGLONG>(b->SampleNum);
      ULONGLONG frame = d < length ? d : (b->Loop && length ? d % length : length);
      *playPos = static_cast<int>(frame) * align;
    }
  }
  return 0;
}

int SetSoundBufferPosition(SOUNDBUFFER* b, int bytes) {
  if (!b->Valid || bytes < 0) return -1;
  // Rounds down to a whole frame: byte 1003 at an align of 4 is frame 250. A frame at or past the
  // end is refused, so a buffer of 250 frames takes 249 at most.
  const int frame = bytes / b->Format.nBlockAlign;
  if (frame >= b->SampleNum) return -1;
  if (const SOUNDBUFFER_PLATFORM_STEPS* platform = Steps(b)) return platform->SetPosition(b, bytes);
  MixerLockGuard guard;
  b->PlayPos = b->CompPos = frame;
  b->CompPosF = frame;
  if (b->Frequency == -1 || b->Frequency == static_cast<int>(b->Format.nSamplesPerSec)) b->ResamplingFlag = 0;
  // StartRef belonged to the old place. Until the buffer is linked into the mixer again, the
  // position comes from PlayPos.
  b->StartRefValid = 0;
  return 0;
}

int GetSoundBufferFrequency(SOUNDBUFFER* b, int* frequency) {
  if (!b->Valid) return -1;
  const SOUNDBUFFER_PLATFORM_STEPS* platform = Steps(b);
  if (platform && platform->GetFrequency) return platform->GetFrequency(b, frequency);
  *frequency = b->Frequency > 0 ? b->Frequency : static_cast<int>(b->Format.nSamplesPerSec);
  return 0;
}

// A frequency of 0 is stored as -1 and brings the format's own rate back.
int SetSoundBufferFrequency(SOUNDBUFFER* b, int frequency) {
  if (!b->Valid) return -1;
  MixerLockGuard guard;
  b->Frequency = frequency == 0 ? -1 : frequency;
  if (b->Frequency > 0 && b->Frequency != static_cast<int>(b->Format.nSamplesPerSec)) {
    b->ResamplingFlag = 1;
    // Resampling steps by fractions of a frame, so CompPosF takes over from the whole-frame
    // position.
    b->CompPosF = b->CompPos;
  } else if (std::fabs(b->CompPosF - b->CompPos) < 0.0001) {
    b->ResamplingFlag = 0;
  }
  b->FrequencySetFlag = 1;
  if (const SOUNDBUFFER_PLATFORM_STEPS* platform = Steps(b)) return platform->SetFrequency(b);
  return 0;
}

int GetSoundBufferPan(SOUNDBUFFER* b, int* pan) {
  if (!b->Valid) return -1;
  *pan = b->Pan;
  return 0;
}

int SetSoundBufferPan(SOUNDBUFFER* b, int pan) {
  if (!b->Valid) return -1;
  b->Pan = ClampPan(pan);
  return UpdateSoundBufferVolume(b);
}

int GetSoundBufferVolume(SOUNDBUFFER* b, int channel, int* volume) {
  if (!b->Valid || channel < 0 || channel > 7) return -1;
  *volume = b->Volume[channel];
  return 0;
}

int SetSoundBufferVolume(SOUNDBUFFER* b, int channel, int volume) {
  if (!b->Valid || channel < 0 || channel > 7) return -1;
  // Stored as given, without clamping; SoundVolumeToFactor limits the value when the own mixer's
  // factor is made.
  b->Volume[channel] = volume;
  return UpdateSoundBufferVolume(b);
}

int SetSoundBufferVolumeAll(SOUNDBUFFER* b, int volume) {
  if (!b->Valid) return -1;
  for (int& v : b->Volume) v = volume;
  return UpdateSoundBufferVolume(b);
}

// A platform buffer passes the change on. For the own mixer the level and pan are worked out
// first, and only the two factors are stored under the lock, so the mixer does not pair a new
// volume with an old pan.
int UpdateSoundBufferVolume(SOUNDBUFFER* b) {
  if (!b->Valid) return -1;
  if (const SOUNDBUFFER_PLATFORM_STEPS* platform = Steps(b)) return platform->UpdateVolume(b);
  int level = 0, pan = 0;
  SoundBufferLevelAndPan(b, &level, &pan);
  MixerLockGuard guard;
  b->VolumeFactor = SoundVolumeToFactor(level);
  b->PanFactor = SoundPanToFactor(pan);
  return 0;
}

// Treats the buffer as a ring and hands out one or two regions. With 1000 frames of 4 bytes,
// offset 3600 and 800 bytes make frame 900 plus 200 more: 400 bytes at the end, then 400 from the
// start. When nothing wraps, second is null and its size 0, so callers have to check it. The own
// mixer's memory is handed out directly, with no lock held after the return.
int LockSoundBuffer(SOUNDBUFFER* b, int offset, int bytes, void** first, int* firstBytes, void** second,
                    int* secondBytes) {
  if (!b->Valid || offset < 0 || bytes < 0) return -1;
  const SOUNDBUFFER_PLATFORM_STEPS* platform = Steps(b);
  if (platform && platform->Lock) return platform->Lock(b, offset, bytes, first, firstBytes, second, secondBytes);
  const int align = b->Format.nBlockAlign;
  const int o = offset / align, n = bytes / align;
  if (o > b->SampleNum || n > b->SampleNum) return -1;
  BYTE* data = static_cast<BYTE*>(b->Wave->Data);
  *first = data + offset;
  if (o + n > b->SampleNum) {
    *firstBytes = (b->SampleNum - o) * align;
    *second = data;
    *secondBytes = (o + n - b->SampleNum) * align;
  } else {
    *firstBytes = bytes;
    *second = nullptr;
    *secondBytes = 0;
  }
  return 0;
}

int UnlockSoundBuffer(SOUNDBUFFER* b, void* first, int firstBytes, void* second, int secondBytes) {
  if (!b->Valid) return -1;
  if (const SOUNDBUFFER_PLATFORM_STEPS* platform = Steps(b))
    return platform->Unlock(b, first, firstBytes, second, secondBytes);
  return 0;
}

int SetSoundBufferLoop(SOUNDBUFFER* b, int loop) {
  if (!b->Valid) return -1;
  MixerLockGuard guard;
  b->Loop = loop;
  return 0;
}

// A 3D buffer takes its level and pan from the place stored by SimpleModel, any other from its own
// settings; Volume[0] is the only channel that counts. Folding is for mono and stereo buffers that
// have a platform object or are 3D.
void SoundBufferLevelAndPan(const SOUNDBUFFER* b, int* level, int* pan) {
  const int volume = b->Is3DSound ? Sound3DLevel(b) : b->Volume[0];
  const int panned = b->Is3DSound ? Sound3DPan(b) : b->Pan;
  *level = volume;
  *pan = panned;
  if (b->Format.nChannels <= 2 && (b->PlatformObject || b->Is3DSound)) FoldLevelAndPan(volume, panned, level, pan);
}

int HasSoundBufferPlatformObject(SOUNDBUFFER* b) { return b->PlatformObject != nullptr; }

int AllocateSoundHandle(int is3D, int keepFlag, int asyncFlag) {
  const int handle = AllocateHandle(HANDLETYPE_SOUND, asyncFlag, -1);
  if (handle == -1) return -1;
  auto* s = reinterpret_cast<SOUND_HANDLE_DATA*>(GetHandleRecordOfType(handle, HANDLETYPE_SOUND));
  s->Is3DSound = is3D;
  s->KeepFlag = keepFlag;
  if (is3D) {
    // Lock3D guards the list of 3D sounds, so the node goes in under it.
    LibCriticalSection_Enter(&SoundSysData.Lock3D, kSource, __LINE__);
    AddHandleListNode(&SoundSysData.List3DFirst, &s->Node3D, handle, s);
    LibCriticalSection_Leave(&SoundSysData.Lock3D);
  }
  return handle;
}

namespace {

// Steps 5 to 7 of a play's preparation: volumes, pan and frequency, each the
// next-play value once when flagged.
void ApplyPlaySettings(SOUND_HANDLE_DATA* s, SOUNDBUFFER* b) {
  // A next-play value holds for one play: its flag is cleared as it is taken, and the play after
  // that uses the handle's own value again.
  for (int i = 0; i < 8; ++i) {
    int v = s->VolumeDb[i];
    if (s->NextVolumeFlag[i]) {
      v = s->NextVolume[i];
      s->NextVolumeFlag[i] = 0;
    }
    if (b->Valid) SetSoundBufferVolume(b, i, v);
  }
  int pan = s->Pan;
  if (s->NextPanFlag) {
    pan = s->NextPan;
    s->NextPanFlag = 0;
  }
  if (b->Valid) SetSoundBufferPan(b, ClampPan(pan));
  int frequency = s->Frequency;
  if (s->NextFrequencyFlag) {
    frequency = s->NextFrequency;
    s->NextFrequencyFlag = 0;
  }
  // The scale also applies to a next-play frequency: 22050 scaled by 1.5 is set as 33075.
  if (s->FrequencyScaleFlag) frequency = static_cast<int>(frequency * s->FrequencyScale);
  if (b->Valid) SetSoundBufferFrequency(b, frequency);
}

// Takes a next-play value once when flagged, else the handle's.
const float* NextOrOwn(int* flag, const float* next, const float* own) {
  if (!*flag) return own;
  *flag = 0;
  return next;
}

// Step 8: the handle's place, and the 3D update when it is due.
void Apply3DSettings(SOUND_HANDLE_DATA* s, SOUNDBUFFER* b) {
  if (!s->Is3DSound) return;
  SetSoundBuffer3DPosition(b, NextOrOwn(&s->NextPosition3DFlag, s->NextPosition3D, s->Position3D));
  SetSoundBuffer3DRadius(b, *NextOrOwn(&s->NextRadius3DFlag, &s->NextRadius3D, &s->Radius3D));
  SetSoundBuffer3DVelocity(b, NextOrOwn(&s->NextVelocity3DFlag, s->NextVelocity3D, s->Velocity3D));
  // The setters only mark a stopped buffer as dirty, so a single update here covers position,
  // radius and velocity together.
  if (b->Is3DSound && b->Valid && b->Dirty3D) UpdateSoundBuffer3D(b, 0);
}

}  // namespace

// A handle has BufferNum buffers that take turns, so one play can overlap the one before. With 3
// buffers, 2 is followed by 0. Returns 0 when the buffer is ready to play, 1 when it is already
// playing and no restart is asked for, and -1 when it cannot be used.
int PrepareNextPlayBuffer(SOUND_HANDLE_DATA* s, int restart) {
  int lastPos = 0;
  // Read before LastPlayBuffer moves on, because without a restart the next buffer carries on from
  // where the last one stood.
  if (s->Buffer[s->LastPlayBuffer].Valid) GetSoundBufferPosition(&s->Buffer[s->LastPlayBuffer], &lastPos, nullptr);
  int next = s->LastPlayBuffer + 1;
  if (next >= s->BufferNum) next = 0;
  s->LastPlayBuffer = next;
  SOUNDBUFFER* b = &s->Buffer[next];
  if (!b->Valid) return -1;
  const int playing = IsSoundBufferPlaying(b);
  if (playing == -1) return -1;
  if (playing) {
    if (!restart) return 1;
    StopSoundBuffer(b, 0);
  }
  // This comes after the stop above, so the position is set on a buffer that is at rest.
  SetSoundBufferPosition(b, restart ? 0 : lastPos);
  ApplyPlaySettings(s, b);
  Apply3DSettings(s, b);
  return 0;
}

// The order matters: the old play is stopped, the stream's counters are reset where needed,
// PrimeStreamSound is called, and the volume, pan, frequency and place go on last. The result 1
// means the stream is already playing and was left alone; out is filled in by then.
int PrepareStreamPlay(int handle, SOUND_HANDLE_DATA* s, int playType, int restart, SOUNDBUFFER** out) {
  SOUNDBUFFER* b = nullptr;
  if (GetStreamPlayBuffer(handle, s, &b, 1) != 0) return -1;
  *out = b;
  if (!restart && IsStreamSoundPlaying(handle) == 1) return 1;
  StopStreamSound(handle, 0);
  STREAM_DATA& st = s->Stream;
  // Puts the stream's counters and flags back to the start of the sound. AllDone is cleared only
  // on request.
  auto startOver = [&st](bool clearDone) {
    st.LoopJumpPending = 0;
    if (clearDone) st.AllDone = 0;
    st.CompCount = 0;
    st.PlayPosition = 0;
    st.LoopCount = 0;
    st.SourcePlayNow = 0;
    st.Active = 0;
  };
  // A stream that has run to its end starts over when bit 2 of the play type differs from the last
  // play: types 1 and 3 differ in it, 1 and 0 do not.
  if (((playType ^ st.PlayType) & 2) && st.AllDone) startOver(true);
  // A restart clears AllDone in any case, but resets the counters only if the stream has left
  // position 0.
  if (restart) {
    st.AllDone = 0;
    if (st.PlayPosition != 0) startOver(false);
  }
  st.PlayType = playType;
  st.FinishFlag = 0;
  PrimeStreamSound(handle, 0);
  ApplyPlaySettings(s, b);
  Apply3DSettings(s, b);
  return 0;
}

// Fills the first region and then the second, and keeps the written and free counts in r, so a
// later call goes on where this one stopped. With 400 and 600 bytes free, a request for 800 puts
// 400 in each. Returns the bytes delivered, which is less than asked for when both regions are
// full or the converter has ended.
int FillLockedRegionFromConverter(LockedRegion* r, SOUND_CONVERTER* converter, int bytes) {
  int total = 0;
  while (bytes > 0) {
    const bool first = r->FirstFree > 0;
    if (!first && r->SecondFree <= 0) break;
    BYTE* to = first ? r->First + r->FirstWritten : r->Second + r->SecondWritten;
    // One read never crosses from one region into the other, since they are not next to each other
    // in memory.
    const int want = std::min(first ? r->FirstFree : r->SecondFree, bytes);
    const int got = static_cast<int>(SoundConverter_Read(converter, to, static_cast<size_t>(want)));
    if (got == 0) break;  // the end, or a converter that delivers nothing
    if (first) {
      r->FirstWritten += got;
      r->FirstFree -= got;
    } else {
      r->SecondWritten += got;
      r->SecondFree -= got;
    }
    total += got;
    if (got == bytes) break;
    bytes -= got;
  }
  return total;
}

}  // namespace ViRer

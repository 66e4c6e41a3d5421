// Playing and controlling a Sound handle: play, stop, volume, pan,
// frequency, positions and lengths, the loop area, and the handle's end.
#include <cmath>
#include <utility>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// Runs a Sound handle from its first play to its end. Calls find the record through GetSoundRecord
// and give -1 when there is none. Play, stop and position calls hand streams to the stream
// functions, while normal sounds work on the record's own buffers, LastPlayBuffer being the one
// played last. Setters write to the valid buffers and keep the value in the record, where the
// volume and pan getters fall back when no buffer is usable. A started normal sound joins the
// playing lists, which the frame services walk and prune, so the handle's end must unlink it
// before its buffers are released.
const char kSource[] = "VrSound_Play.cpp";

// Scales the log10 volume curve: volume 128 comes to -1496 with the factor 50 and to -299 with the
// factor 10. Both volume setters use it, so that one conversion undoes the other.
int CurveFactor() { return SoundSysData.VolumeCurve == 0 ? 50 : 10; }

}  // namespace

// Played3D and PlayingFlag tell whether the node is already linked. Playing the same handle again
// must not add its node twice, and LeaveList relies on the same flags when unlinking.
void AddSoundToPlayingLists(SOUND_HANDLE_DATA* s) {
  if (s->Is3DSound && !s->Played3D) {
    LibCriticalSection_Enter(&SoundSysData.Played3DLock, kSource, __LINE__);
    AddHandleListNode(&SoundSysData.Played3DFirst, &s->Played3DNode, s->Header.Handle, s);
    s->Played3D = 1;
    LibCriticalSection_Leave(&SoundSysData.Played3DLock);
  }
  if (!s->PlayingFlag) {
    LibCriticalSection_Enter(&SoundSysData.PlayingLock, kSource, __LINE__);
    AddHandleListNode(&SoundSysData.PlayingFirst, &s->PlayingNode, s->Header.Handle, s);
    s->PlayingFlag = 1;
    LibCriticalSection_Leave(&SoundSysData.PlayingLock);
  }
}

namespace {

// The buffer of the last play of a normal sound, or the one a stream plays on.
SOUNDBUFFER* CurrentBuffer(int handle, SOUND_HANDLE_DATA* s) {
  if (s->Type == SOUNDTYPE_STREAM) {
    SOUNDBUFFER* b = nullptr;
    return GetStreamPlayBuffer(handle, s, &b, 0) == 0 ? b : nullptr;
  }
  return s->Buffer[s->LastPlayBuffer].Valid ? &s->Buffer[s->LastPlayBuffer] : nullptr;
}

// Blocks the caller but keeps the message pump turning. A sound paused by deactivation still
// counts as playing, so the wait goes on through it. It ends on a quit request, a nonzero pump
// result, or a handle that was freed meanwhile, since the playing test then gives -1 and not 1.
void WaitUntilSilent(int handle) {
  while (GetQuitRequestFlag() == 0 && IsSoundHandlePlaying(handle) == 1) {
    if (PumpWindowMessages() != 0) break;
    Thread_Sleep(1);
  }
}

// Unlinks the node only if its flag says it is linked, so a second call does nothing. A null lock
// means that the list is handled without one.
void LeaveList(LibCriticalSection* lock, HandleListNode* node, int* flag) {
  if (!*flag) return;
  if (lock) LibCriticalSection_Enter(lock, kSource, __LINE__);
  SubHandleListNode(node);
  *flag = 0;
  if (lock) LibCriticalSection_Leave(lock);
}

}  // namespace

// The product is taken in 128 bits so that a long time cannot overflow, and the division drops the
// fraction: 15 ms at 44100 gives 661 samples, not 661.5.
LONGLONG MsToSamples(int rate, LONGLONG ms) {
  const __int128 product = static_cast<__int128>(rate) * ms;
  return static_cast<LONGLONG>(product / 1000);
}

// Truncates as well, so a round trip may lose a millisecond: 661 samples at 44100 come back as 14
// ms. A rate of 0 gives 0 instead of a division by zero.
LONGLONG SamplesToMs(int rate, LONGLONG samples) {
  if (rate == 0) return 0;
  const __int128 product = static_cast<__int128>(samples) * 1000;
  return static_cast<LONGLONG>(product / rate);
}

int SoundVolume255ToDb(int volume) {
  const int v = volume < 0 ? 0 : volume;
  // The logarithm of 0 has no finite value, so silence is set directly to the lowest level.
  if (v == 0) return -10000;
  // Low volumes can fall below the floor: volume 1 on curve 0 works out at about -12032 and is
  // held at -10000.
  int db = static_cast<int>(std::trunc(std::log10(v / 255.0) * CurveFactor() * 100.0));
  return db < -10000 ? -10000 : db;
}

int SetSoundVolumeCurve(int value) {
  SoundSysData.VolumeCurve = value;
  return 0;
}

int PlaySoundHandle(int handle, int playType, int topFlag) {
  if (!IsSoundOutputStarted()) return -1;
  WaitWhileWindowInactive();
  // The record is looked up after the wait for the window, so no pointer is held across it.
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr) return -1;
  if (s->Type == SOUNDTYPE_STREAM) return PlayStreamSound(handle, playType, topFlag);
  // Chooses the buffer and leaves its index in LastPlayBuffer. A result of 1 ends the call as a
  // success with nothing started here, and any other nonzero result is a failure.
  const int prepared = PrepareNextPlayBuffer(s, topFlag);
  if (prepared == 1) return 0;
  if (prepared != 0) return -1;
  if (PlaySoundBuffer(&s->Buffer[s->LastPlayBuffer], playType == DX_PLAYTYPE_LOOP) != 0) return -1;
  AddSoundToPlayingLists(s);
  if (playType == DX_PLAYTYPE_NORMAL) WaitUntilSilent(handle);
  return 0;
}

int StopSoundHandle(int handle, int mode) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr) return -1;
  if (s->Type == SOUNDTYPE_STREAM) return StopStreamSound(handle, mode);
  for (int i = 0; i < s->BufferNum; ++i) {
    SOUNDBUFFER* b = &s->Buffer[i];
    if (mode == 0) {
      // Both marks are cleared even for a silent buffer. Otherwise a sound stopped while the
      // window is inactive would start again when ResumeBuffer runs.
      s->PausedByDeactivation[i] = s->WasPlayingAtPause[i] = 0;
      const int playing = IsSoundBufferPlaying(b);
      if (playing == -1) return -1;
      if (playing) StopSoundBuffer(b);
    } else if (IsSoundBufferPlaying(b) == 1) {
      // In the other modes the buffer is not cut off: it only loses its loop and plays on to its
      // end.
      SetSoundBufferLoop(b, 0);
    }
  }
  return 0;
}

int IsSoundHandlePlaying(int handle) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr) return -1;
  if (s->Type == SOUNDTYPE_STREAM) return IsStreamSoundPlaying(handle);
  for (int i = 0; i < s->BufferNum; ++i) {
    // For a buffer paused by deactivation, the state noted at the pause is used, as the buffer
    // itself is stopped by then.
    if (s->PausedByDeactivation[i] ? s->WasPlayingAtPause[i] : IsSoundBufferPlaying(&s->Buffer[i]) == 1) return 1;
  }
  return 0;
}

int SetSoundHandleVolume(int volume, int handle) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr) return -1;
  const int v = volume < 0 ? 0 : volume;
  const int db = SoundVolume255ToDb(v);
  for (int i = 0; i < s->BufferNum; ++i)
    if (s->Buffer[i].Valid) SetSoundBufferVolumeAll(&s->Buffer[i], db);
  // All eight channels are noted even when no buffer is valid, because GetSoundHandleVolumeRaw
  // reads VolumeDb in that case.
  for (int i = 0; i < 8; ++i) {
    s->Volume255[i] = v;
    s->VolumeDb[i] = db;
  }
  return 0;
}

int SetSoundHandleVolumeRaw(int value, int handle) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr) return -1;
  // The raw scale is the level shifted up by 10000: 10000 is level 0 and 0 is the floor of -10000.
  int db = value - 10000;
  if (db < -10000) db = -10000;
  for (int i = 0; i < s->BufferNum; ++i)
    if (s->Buffer[i].Valid) SetSoundBufferVolumeAll(&s->Buffer[i], db);
  // Turns the level back into the linear scale: raw 5000 on curve 0 is level -5000, a tenth of
  // 256, stored as 25. The divisor just under 1 lifts the result a little, so that a rounding
  // error below a whole number is not truncated to the next lower one.
  const int v = static_cast<int>(std::trunc(256.0 * std::pow(10.0, db / (CurveFactor() * 100.0)) / 0.9999999999));
  for (int i = 0; i < 8; ++i) {
    s->VolumeDb[i] = db;
    s->Volume255[i] = v;
  }
  return 0;
}

int GetSoundHandleVolumeRaw(int channel, int handle) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr || channel < 0 || channel > 7) return -1;
  SOUNDBUFFER* b = CurrentBuffer(handle, s);
  if (b == nullptr) return s->VolumeDb[channel] + 10000;
  int v = 0;
  GetSoundBufferVolume(b, channel, &v);
  return v + 10000;
}

int SetSoundHandlePan(int pan, int handle) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr) return -1;
  const int p = pan < -10000 ? -10000 : pan > 10000 ? 10000 : pan;
  for (int i = 0; i < s->BufferNum; ++i)
    if (s->Buffer[i].Valid) SetSoundBufferPan(&s->Buffer[i], p);
  s->Pan = p;
  return 0;
}

int GetSoundHandlePan(int handle) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr) return -1;
  SOUNDBUFFER* b = CurrentBuffer(handle, s);
  return b ? b->Pan : s->Pan;
}

int SetSoundHandleFrequency(int frequency, int handle) {
  // The engine's form passes (handle, frequency); a frequency is never a
  // live Sound handle, so the order is told by which argument is one.
  if (GetHandleRecordOfType(handle, HANDLETYPE_SOUND) == nullptr &&
      GetHandleRecordOfType(frequency, HANDLETYPE_SOUND) != nullptr)
    std::swap(frequency, handle);
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr) return -1;
  const int f = frequency == -1 ? 0 : frequency;
  // The buffers get the scaled frequency while the record keeps the unscaled one: 44100 with a
  // scale of 0.5 sends 22050 and stores 44100. -1 is treated as 0.
  const int given = s->FrequencyScaleFlag ? static_cast<int>(f * s->FrequencyScale) : f;
  for (int i = 0; i < s->BufferNum; ++i)
    if (s->Buffer[i].Valid) SetSoundBufferFrequency(&s->Buffer[i], given);
  s->Frequency = f;
  return 0;
}

int GetSoundHandleFrequency(int handle) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr) return -1;
  SOUNDBUFFER* b = CurrentBuffer(handle, s);
  int f = -1;
  if (b == nullptr || GetSoundBufferFrequency(b, &f) != 0) return -1;
  return f;
}

int SetSoundHandlePlayPosition(LONGLONG bytes, int handle) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr) return -1;
  if (s->Type == SOUNDTYPE_STREAM) return SeekStreamSound(bytes, handle, 0);
  // Normal sounds take a byte offset that must fit an int, so larger values are refused before the
  // cast.
  if (bytes < 0 || bytes > 0x7FFFFFFF) return -1;
  return SetSoundBufferPosition(&s->Buffer[s->LastPlayBuffer], static_cast<int>(bytes));
}

int SetSoundHandlePlayTime(LONGLONG ms, int handle) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr) return -1;
  if (s->Type == SOUNDTYPE_STREAM) return SetStreamPlayTime(ms, handle);
  // Converting to samples first keeps the offset on a block boundary: 1001 ms at 44100 with 4-byte
  // blocks is 44144 samples, or byte 176576.
  const LONGLONG bytes = MsToSamples(static_cast<int>(s->Format.nSamplesPerSec), ms) * s->Format.nBlockAlign;
  return SetSoundHandlePlayPosition(bytes, handle);
}

LONGLONG GetSoundHandlePlayPosition(int handle) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr) return -1;
  if (s->Type == SOUNDTYPE_STREAM) return GetStreamPlayPosition(handle);
  int pos = 0;
  if (GetSoundBufferPosition(&s->Buffer[s->LastPlayBuffer], &pos, nullptr) != 0) return -1;
  return pos;
}

LONGLONG GetSoundHandlePlayPositionTime(int handle) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr) return -1;
  if (s->Type == SOUNDTYPE_STREAM) return GetStreamPlayPositionTime(handle);
  const LONGLONG pos = GetSoundHandlePlayPosition(handle);
  if (pos < 0 || s->Format.nBlockAlign == 0) return -1;
  return SamplesToMs(static_cast<int>(s->Format.nSamplesPerSec), pos / s->Format.nBlockAlign);
}

LONGLONG GetSoundHandlePlaySample(int handle) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr || s->Format.nBlockAlign == 0) return -1;
  const LONGLONG pos = GetSoundHandlePlayPosition(handle);
  return pos < 0 ? -1 : pos / s->Format.nBlockAlign;
}

// Returns the length of the whole sound, not the time played so far; that comes from
// GetSoundHandlePlayPositionTime.
LONGLONG GetSoundHandlePlayTime(int handle) { return GetSoundHandleTotalTime(handle); }

LONGLONG GetSoundHandleTotalSamples(int handle) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr) return -1;
  if (s->Type == SOUNDTYPE_STREAM) return s->Stream.TotalSample;
  return s->Format.nBlockAlign ? s->PcmBytes / s->Format.nBlockAlign : -1;
}

LONGLONG GetSoundHandleTotalTime(int handle) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  const LONGLONG samples = GetSoundHandleTotalSamples(handle);
  if (s == nullptr || samples < 0) return -1;
  return SamplesToMs(static_cast<int>(s->Format.nSamplesPerSec), samples);
}

int SetSoundHandleLoopSample(LONGLONG sample, int handle) { return SetStreamLoopPoint(sample, handle, 0); }

int SetSoundHandleLoopTime(LONGLONG ms, int handle) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr) return -1;
  // -1 is passed on as it is, since the conversion would change it: at 44100 it would become -44.
  if (ms == -1) return SetStreamLoopPoint(-1, handle, 0);
  return SetStreamLoopPoint(MsToSamples(static_cast<int>(s->Format.nSamplesPerSec), ms), handle, 0);
}

int SetSoundHandleLoopStartSample(LONGLONG sample, int handle) { return SetStreamLoopStart(sample, handle, 0); }

int SetSoundHandleLoopAreaSample(LONGLONG loopPoint, LONGLONG loopStart, int handle, int asyncFlag) {
  // The loop point must lie before the loop start. Both are checked before either is set, so a
  // refused pair changes nothing.
  if (loopPoint >= loopStart) return -1;
  if (SetStreamLoopPoint(loopPoint, handle, asyncFlag) != 0) return -1;
  return SetStreamLoopStart(loopStart, handle, asyncFlag);
}

int SetSoundHandleLoopAreaTime(LONGLONG loopPoint, LONGLONG loopStart, int handle, int asyncFlag) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle, asyncFlag);
  if (s == nullptr || loopPoint >= loopStart) return -1;
  const int rate = static_cast<int>(s->Format.nSamplesPerSec);
  return SetSoundHandleLoopAreaSample(MsToSamples(rate, loopPoint), MsToSamples(rate, loopStart), handle, asyncFlag);
}

// The sound is stopped first, while its buffers still exist, then taken off the lists, and its
// body is released last. Releasing earlier would leave list nodes leading the frame services to
// dead buffers.
int EndSoundHandle(HandleHeader* record) {
  auto* s = reinterpret_cast<SOUND_HANDLE_DATA*>(record);
  const int handle = record->Handle;
  if (s->Type == SOUNDTYPE_STREAM)
    StopStreamSound(handle, 0);
  else if (s->Buffer[0].Valid)
    StopSoundHandle(handle, 0);
  if (s->Is3DSound) {
    LibCriticalSection_Enter(&SoundSysData.Lock3D, kSource, __LINE__);
    SubHandleListNode(&s->Node3D);
    LibCriticalSection_Leave(&SoundSysData.Lock3D);
    LeaveList(&SoundSysData.Played3DLock, &s->Played3DNode, &s->Played3D);
  }
  LeaveList(&SoundSysData.PlayingLock, &s->PlayingNode, &s->PlayingFlag);
  // This list takes no lock; ProcessAutoDeleteSounds walks it without one too.
  LeaveList(nullptr, &s->AutoDeleteNode, &s->AutoDelete);
  if (s->Type != SOUNDTYPE_STREAM) {
    ReleaseNormalSoundBody(s);
    return 0;
  }
  return EndStreamSoundHandle(s);
}

}  // namespace ViRer

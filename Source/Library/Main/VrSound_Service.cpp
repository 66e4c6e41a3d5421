// The per-frame sound services (stream refill, list upkeep) and the pause
// and resume of every sound when the main window loses and regains
// activation.
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"

namespace ViRer {

namespace {

const char kSource[] = "VrSound_Service.cpp";

// Silent: every buffer paused without having played, or stopped.
bool IsSilent(int handle, SOUND_HANDLE_DATA* s) {
  if (s->Type == SOUNDTYPE_STREAM) return IsStreamSoundPlaying(handle) == 0;
  for (int i = 0; i < s->BufferNum; ++i) {
    if (!s->Buffer[i].Valid) return false;
    if (s->PausedByDeactivation[i] ? s->WasPlayingAtPause[i] != 0 : IsSoundBufferPlaying(&s->Buffer[i]) == 1)
      return false;
  }
  return true;
}

bool Ready() { return SoundSysData.InitializeFlag && IsSoundOutputStarted(); }

void PauseBuffer(SOUND_HANDLE_DATA* s, int i) {
  SOUNDBUFFER* b = &s->Buffer[i];
  if (s->PausedByDeactivation[i]) return;
  const int playing = IsSoundBufferPlaying(b);
  if (playing == -1) {
    s->PausedByDeactivation[i] = 0;
    return;
  }
  s->PausedByDeactivation[i] = 1;
  s->WasPlayingAtPause[i] = playing;
  if (playing) StopSoundBuffer(b);
}

void ResumeBuffer(SOUND_HANDLE_DATA* s, int i) {
  if (s->PausedByDeactivation[i] && s->WasPlayingAtPause[i]) PlaySoundBuffer(&s->Buffer[i], s->Buffer[i].Loop);
  s->PausedByDeactivation[i] = 0;
}

// Whether one of a played 3D sound's buffers still needs its reverb served
// (XAudio2 only: with DirectSound or the own mixer it leaves at once).
bool Played3DSoundInUse(SOUND_HANDLE_DATA* sound) {
  if (sound->BufferNum <= 0 || SoundSysData.Output.SelfMixing.load() != 0) return false;
  bool inUse = false;
  for (int i = 0; i < sound->BufferNum; ++i)
    if (sound->Buffer[i].Valid && ProcessSoundBufferReverbIdle(&sound->Buffer[i]) == 0) inUse = true;
  return inUse;
}

}  // namespace

int ProcessStreamAndBeepSounds() {
  if (!Ready()) return -1;
  LibCriticalSection_Enter(&SoundTypeLock(), kSource, __LINE__);
  LibCriticalSection_Enter(&SoundSysData.StreamLock, kSource, __LINE__);
  for (HandleListNode* n = SoundSysData.StreamFirst.Next; n && n != &SoundSysData.StreamLast; n = n->Next) {
    auto* s = static_cast<SOUND_HANDLE_DATA*>(n->Data);
    if (s->Stream.Active) RefillStreamSound(n->Handle, 1);
  }
  LibCriticalSection_Leave(&SoundSysData.StreamLock);
  ProcessBeepBuffers();
  LibCriticalSection_Leave(&SoundTypeLock());
  return 0;
}

int ProcessPlayed3DSounds() {
  if (!Ready()) return -1;
  LibCriticalSection_Enter(&SoundSysData.Played3DLock, kSource, __LINE__);
  HandleListNode* n = SoundSysData.Played3DFirst.Next;
  while (n != nullptr && n != &SoundSysData.Played3DLast) {
    HandleListNode* next = n->Next;
    auto* sound = static_cast<SOUND_HANDLE_DATA*>(n->Data);
    if (!Played3DSoundInUse(sound)) {
      sound->Played3D = 0;
      SubHandleListNode(n);
    }
    n = next;
  }
  LibCriticalSection_Leave(&SoundSysData.Played3DLock);
  return 0;
}

// The Sound type lock comes first, as everywhere: the playing test of a
// stream takes it.
int ProcessPlayingSoundList() {
  if (!Ready()) return -1;
  LibCriticalSection_Enter(&SoundTypeLock(), kSource, __LINE__);
  LibCriticalSection_Enter(&SoundSysData.PlayingLock, kSource, __LINE__);
  for (HandleListNode* n = SoundSysData.PlayingFirst.Next; n && n != &SoundSysData.PlayingLast;) {
    auto* s = static_cast<SOUND_HANDLE_DATA*>(n->Data);
    if (GetSoundRecord(n->Handle, 1) == s && IsSilent(n->Handle, s)) {
      s->PlayingFlag = 0;
      SubHandleListNode(n);
      n = SoundSysData.PlayingFirst.Next;
      continue;
    }
    n = n->Next;
  }
  LibCriticalSection_Leave(&SoundSysData.PlayingLock);
  LibCriticalSection_Leave(&SoundTypeLock());
  return 0;
}

int ProcessAutoDeleteSounds() {
  if (!Ready()) return -1;
  for (HandleListNode* n = SoundSysData.AutoDeleteFirst.Next; n && n != &SoundSysData.AutoDeleteLast;) {
    auto* s = static_cast<SOUND_HANDLE_DATA*>(n->Data);
    if (GetSoundRecord(n->Handle, 1) == s && IsSilent(n->Handle, s)) {
      FreeHandle(n->Handle);
      n = SoundSysData.AutoDeleteFirst.Next;
      continue;
    }
    n = n->Next;
  }
  return 0;
}


int PauseAllSoundHandles(int pause) {
  if (!Ready()) return -1;
  LibCriticalSection_Enter(&SoundTypeLock(), kSource, __LINE__);
  LibCriticalSection_Enter(&SoundSysData.PlayingLock, kSource, __LINE__);
  for (HandleListNode* n = SoundSysData.PlayingFirst.Next; n && n != &SoundSysData.PlayingLast; n = n->Next) {
    auto* s = static_cast<SOUND_HANDLE_DATA*>(n->Data);
    for (int i = 0; i < MAX_SOUNDBUFFER_NUM; ++i) {
      if (!s->Buffer[i].Valid) continue;
      if (pause)
        PauseBuffer(s, i);
      else
        ResumeBuffer(s, i);
    }
  }
  PauseBeepTone(pause);
  LibCriticalSection_Leave(&SoundSysData.PlayingLock);
  LibCriticalSection_Leave(&SoundTypeLock());
  return 0;
}

// One pass of the message pump: with a single processor it also runs the
// services of the stream thread.
int RunSoundFrameServices() {
  if (!Ready()) return -1;
  if (GetSoundProcessorCount() < 2) {
    ProcessStreamAndBeepSounds();
    ProcessSoftSoundPlayers();
    ProcessPlayed3DSounds();
    ProcessPlayingSoundList();
  }
  ProcessAutoDeleteSounds();
  ProcessMusicHandles();
  ProcessSoundOutputRestart();
  return 0;
}

}  // namespace ViRer

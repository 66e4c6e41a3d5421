// Choosing, starting and ending the sound output, and the sound stream
// thread.  WASAPI is tried first; the other outputs stand in for what a
// machine without WASAPI would offer.
#include <cmath>
#include <limits>

#include "platform/nosound/NoSound.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"
#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// Picks a sound output by looping over the flags in SoundSysData.Output: a choice that fails
// clears its own flag and the loop looks again, until an output starts or DirectSound has given
// the final answer. On machines with two or more processors a separate thread then drives streams,
// 3D sounds and the soft sound players. StreamThreadState controls that thread: 0 lets it run, 1
// asks it to stop and 2 tells that its loop has ended. Ending the output dispatches on OutputKind
// and resets the state for another start.
const char kSource[] = "VrSoundWin_Output.cpp";
constexpr int kStreamThreadPeriodMs = 10;

void StreamThreadBody(LibThread*, void*) {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  while (o.StreamThreadState.load() != 1 && SoundSysData.InitializeFlag) {
    LibCriticalSection_Enter(&SoundTypeLock(), kSource, __LINE__);
    ProcessStreamAndBeepSounds();
    ProcessPlayed3DSounds();
    ProcessPlayingSoundList();
    LibCriticalSection_Leave(&SoundTypeLock());
    // Taken only after the sound lock has been left, so the thread never holds both; the sleep is
    // outside both, which lets other threads in.
    LibCriticalSection_Enter(&HandleTypeManagerTable[HANDLETYPE_SOFTSOUND].CriticalSection, kSource, __LINE__);
    ProcessSoftSoundPlayers();
    LibCriticalSection_Leave(&HandleTypeManagerTable[HANDLETYPE_SOFTSOUND].CriticalSection);
    Thread_Sleep(kStreamThreadPeriodMs);
  }
  // Must be the last write, since StopSoundStreamThread waits for the state to leave 1.
  o.StreamThreadState = 2;
}

}  // namespace

int IsSoundOutputStarted() { return SoundSysData.Output.OutputKind != SOUND_OUTPUT_NONE; }

int StartSoundOutput() {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  if (o.OutputKind != SOUND_OUTPUT_NONE) return -1;
  FillX3DAudioListener();
  // With MidiMode 1, AsioFlag and WaveOutFlag set and no loader, the passes run MIDI, ASIO,
  // waveOut, WASAPI. If WASAPI fails, the fifth pass goes to DirectSound, as the MIDI pass cleared
  // XAudio2Flag.
  for (;;) {
    if (o.MidiMode == 1 || o.MidiMode == 2) {
      o.XAudio2Flag = 0;
      WriteLogUTF16LE(u"DirectSound8 の初期化を行います\n");
      void* loader = nullptr;
      if (FAILED(DirectMusicCreateLoader(&loader))) {
        WriteLogUTF16LE(u"DirectMusicLoader8 オブジェクトの作成に失敗しました\n");
        WriteLogUTF16LE(u"前バージョンでの初期化処理に移ります\n");
        o.MidiMode = 0;
        continue;
      }
    }
    if (o.AsioFlag) {
      WriteLogUTF16LE(u"ASIO の初期化を行います\n");
      if (Asio_CountDrivers() == 0) WriteLogUTF16LE(u"ASIOドライバがみつかりませんでした\n");
      // Cleared whatever the driver count, so this branch runs at most once in a start.
      o.AsioFlag = 0;
      continue;
    }
    if (o.WaveOutFlag) {
      WriteLogUTF16LE(u"MME waveOut の初期化を行います\n");
      void* device = nullptr;
      if (WaveOut_Open(&device) != 0) WriteLogUTF16LE(u"waveOutOpen が失敗しました\n");
      o.WaveOutFlag = 0;
      continue;
    }
    if (o.WasapiUnusable) {
      if (o.XAudio2Flag) {
        if (StartXAudio2Output() == 0) return 0;
        o.XAudio2Flag = 0;
        continue;
      }
      return StartDirectSound();
    }
    // A failed start has set WasapiUnusable through GiveUp, which sends the next pass into the
    // branch above; without that the loop would not end.
    if (StartWasapiOutput() == 0) {
      o.OutputKind = SOUND_OUTPUT_WASAPI;
      return 0;
    }
  }
}

int StartSoundOutputLate() {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  if (GetSoundProcessorCount() >= 2) {
    // Reset before the thread exists, because a leftover 1 would end its loop at once.
    o.StreamThreadState = 0;
    if (Thread_Create(&o.StreamThread, StreamThreadBody, nullptr) == 0) {
      Thread_SetPriority(&o.StreamThread, THREAD_PRIORITY_TIME_CRITICAL);
      Thread_Resume(&o.StreamThread);
    }
  }
  if (o.OutputKind == SOUND_OUTPUT_XAUDIO2) WriteLogUTF16LE(u"XAudio2 の初期化は正常に終了しました\n");
  if (o.OutputKind == SOUND_OUTPUT_DIRECTSOUND) WriteLogUTF16LE(u"DirectSound の初期化は正常に終了しました\n");
  return 0;
}

// The thread's loop is bounded by its 10 ms sleep, so it is always joined,
// also when the pump reports that the program is quitting.
int StopSoundStreamThread() {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  if (!Thread_IsValid(&o.StreamThread)) return 0;
  o.StreamThreadState = 1;
  while (o.StreamThreadState.load() == 1) {
    // Keeps window messages flowing while the main thread waits here.
    if (ASyncLoad_IsMainThread()) PumpWindowMessages();
    Thread_Sleep(2);
  }
  // State 2 only says that the loop was left; the thread may still be returning, so it is joined
  // before its handle is closed.
  Thread_WaitEnd(&o.StreamThread, INFINITE);
  Thread_Close(&o.StreamThread);
  return 0;
}

int EndSoundOutput() {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  switch (o.OutputKind) {
    case SOUND_OUTPUT_WASAPI:
      // When WASAPI was given up, GiveUp has already released its objects. A running null sink has
      // the flag at 0 and so is ended here too.
      if (!o.WasapiUnusable) EndWasapiOutput();
      break;
    case SOUND_OUTPUT_DIRECTSOUND: EndDirectSound(); break;
    case SOUND_OUTPUT_XAUDIO2: EndXAudio2Output(); break;
    case SOUND_OUTPUT_NONE: break;
  }
  o.OutputKind = SOUND_OUTPUT_NONE;
  o.OutputObject = nullptr;
  o.SelfMixing = 0;
  o.WasapiUnusable = 0;  // the next start tries WASAPI again
  return 0;
}

int AllocSelfMixBuffer(int floatFlag, int frames) {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  // Eight bytes a frame, so 480 frames take 3840; a count of zero or less still allocates one
  // frame. Allocating before the lock means a failure leaves the old buffer in use.
  void* work = AllocTrackedMemoryZero(static_cast<size_t>(frames > 0 ? frames : 1) * 8, kSource, __LINE__);
  if (work == nullptr) {
    WriteLogUTF16LE(u"自前ミキシング処理用のメモリの確保に失敗しました\n");
    return -1;
  }
  // The buffer, its frame count and the float flag change together under the lock, so a holder
  // never sees a mixed set.
  LibCriticalSection_Enter(&SoundSysData.MixerLock, kSource, __LINE__);
  FreeTrackedMemory(o.MixWork);
  o.MixWork = work;
  o.MixWorkFrames = frames;
  o.MixFloat = floatFlag;
  LibCriticalSection_Leave(&SoundSysData.MixerLock);
  return 0;
}

float LinearToDecibels(float x) {
  // The logarithm of 0 is minus infinity; the lowest finite float stands for silence instead.
  // Otherwise 1 gives 0 and 0.5 about -6.02.
  if (x == 0.0f) return -std::numeric_limits<float>::max();
  return 20.0f * std::log10(x);
}

}  // namespace ViRer

// The sound outputs: WASAPI (fed by the library's own mixer), the fallbacks,
// and the sound stream thread.
#pragma once

#include "platform/base/WinTypes.h"

namespace ViRer {

int StartSoundOutput();
int StartSoundOutputLate();
int StopSoundStreamThread();
int EndSoundOutput();
int IsSoundOutputStarted();
int GetWasapiClock(ULONGLONG* position, ULONGLONG* frequency);
int AllocSelfMixBuffer(int floatFlag, int frames);
float LinearToDecibels(float x);
// DirectSound, the fallback: its start (with the silent buffer and the
// device log) and its end.
int StartDirectSound();
int EndDirectSound();
int StartWasapiOutput();
int EndWasapiOutput();
// Set by the notification client; the per-frame service carries it out.
void RequestSoundOutputRestart();
int IsSoundOutputRestartRequested();

}  // namespace ViRer

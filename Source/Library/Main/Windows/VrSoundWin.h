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
// XAudio2: its start (0 when it is in use, -1 when the next output is to
// be tried) and end; the listener of the 3D calculation, filled for every
// output; and the reverb preset `index` in the form of the version in use
// (-1 without XAudio2 or for an index outside the presets, 0 for a null
// record).
int StartXAudio2Output();
int EndXAudio2Output();
void FillX3DAudioListener();
int GetReverbPresetParams(void* record, int index);
int StartWasapiOutput();
int EndWasapiOutput();
// Set by the notification client; the per-frame service carries it out.
void RequestSoundOutputRestart();
int IsSoundOutputRestartRequested();

}  // namespace ViRer

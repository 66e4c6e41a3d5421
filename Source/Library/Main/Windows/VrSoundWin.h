// The sound outputs: WASAPI (fed by the library's own mixer), the fallbacks,
// and the sound stream thread.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/winmm/WinMM.h"

namespace ViRer {

// Releases an interface when it is held and forgets it.
template <class T>
void ReleaseAndClear(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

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
// waveOut, fed by the own mixer: its start (0 when it runs, -1 when the
// next output is to be tried), its end, and the device's completion
// callback.
int StartWaveOutOutput();
int EndWaveOutOutput();
void CALLBACK OnWaveOutDone(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);
// DirectMusic for MIDI modes 1 and 2, its DirectSound the output: 0 when
// it runs, 1 when MIDI goes back to the MCI sequencer and the next output
// is to be tried, -1 when no output can start.  Its end runs before the
// DirectSound end.
int StartDirectMusicOutput();
int EndDirectMusicOutput();
// ASIO, fed by the own mixer from the driver's buffer switch: its start (0
// when it runs, -1 when the next output is to be tried) and its end.
int StartAsioOutput();
int EndAsioOutput();
// The mixer's format, five lines.
void LogMixFormat();
int StartWasapiOutput();
int EndWasapiOutput();
// Set by the notification client; the per-frame service carries it out.
void RequestSoundOutputRestart();
int IsSoundOutputRestartRequested();

}  // namespace ViRer

// The sound module as its callers see it: the start and end of the sound
// system, the loading of Sound handles, their playback and settings, and
// the per-frame services.  The records, buffers, mixer and stream sources
// the module's own files and its outputs (Windows/VrSoundWin) share are in
// VrSound_Internal.h.
#pragma once

#include "platform/base/WinTypes.h"

namespace ViRer {

inline constexpr int DX_PLAYTYPE_NORMAL = 0;
inline constexpr int DX_PLAYTYPE_BACK = 1;
inline constexpr int DX_PLAYTYPE_LOOP = 3;

inline constexpr int DX_SOUNDDATATYPE_MEMNOPRESS = 0;
inline constexpr int DX_SOUNDDATATYPE_MEMPRESS = 2;
inline constexpr int DX_SOUNDDATATYPE_FILE = 3;

// ---------------------------------------------------------- module
int StartSoundSystem();
int EndSoundSystem();
int DeleteAllSoundHandles();
int DeleteAllSoundHandles(int deleteKept);  // the engine's form: 1 deletes kept sounds too

// ---------------------------------------------------------- loading
int SetSoundLoadDataType(int type);
int SetSoundLoadFormatFlag(int flag);
int LoadSoundMem(const WCHAR* path, int bufferNum = 3);
int LoadSoundHandleFromMemImage(const void* image, int size, int bufferNum, int shareHandle);
int LoadSoundFileAsStream(const char* path);
int LoadSoundFileAsStreamW(const WCHAR* path);
int DuplicateSoundHandle(int handle, int bufferNum);

// ---------------------------------------------------------- playback
int PlaySoundHandle(int handle, int playType, int topFlag = 1);
int StopSoundHandle(int handle, int mode = 0);
int IsSoundHandlePlaying(int handle);
int SetSoundHandleVolume(int volume, int handle);
int SetSoundHandleVolumeRaw(int value, int handle);
int GetSoundHandleVolumeRaw(int channel, int handle);
int SetSoundHandlePan(int pan, int handle);
int GetSoundHandlePan(int handle);
// Also takes (handle, frequency), the engine's order.
int SetSoundHandleFrequency(int frequency, int handle);
int GetSoundHandleFrequency(int handle);
int SetSoundHandlePlayPosition(LONGLONG bytes, int handle);
int SetSoundHandlePlayTime(LONGLONG ms, int handle);
LONGLONG GetSoundHandlePlayPosition(int handle);
LONGLONG GetSoundHandlePlayPositionTime(int handle);
LONGLONG GetSoundHandleTotalSamples(int handle);
LONGLONG GetSoundHandleTotalTime(int handle);
int SetSoundHandleLoopSample(LONGLONG sample, int handle);
int SetSoundHandleLoopTime(LONGLONG ms, int handle);
int SetSoundHandleLoopStartSample(LONGLONG sample, int handle);
int SetSoundHandleLoopAreaSample(LONGLONG loopPoint, LONGLONG loopStart, int handle, int asyncFlag = 0);
int SetSoundHandleLoopAreaTime(LONGLONG loopPoint, LONGLONG loopStart, int handle, int asyncFlag = 0);
int SetSoundVolumeCurve(int value);
// The engine-facing names: the play position in samples, and the total
// length in milliseconds.
LONGLONG GetSoundHandlePlaySample(int handle);
LONGLONG GetSoundHandlePlayTime(int handle);

// ---------------------------------------------------------- services
int PauseAllSoundHandles(int pause);
int RunSoundFrameServices();

}  // namespace ViRer

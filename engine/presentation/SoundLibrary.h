// The media library's sound calls the sound manager makes, through a table
// whose entries are the library's own functions, so that a test can record
// the volumes, plays and stops frame by frame.
#pragma once

#include <cstdint>

struct SoundLibraryTable {
  int (*LoadSoundHandleFromMemImage)(const void* image, int size, int bufferNum, int shareHandle);
  int (*DuplicateSoundHandle)(int handle, int bufferNum);
  int (*DeleteSoundHandle)(int handle);
  int (*DeleteAllSoundHandles)();
  int (*SetSoundLoadFormatFlag)(int flag);
  int (*SetSoundLoadDataType)(int type);
  int (*PlaySoundHandle)(int handle, int playType, int topFlag);
  int (*StopSoundHandle)(int handle);
  int (*IsSoundHandlePlaying)(int handle);
  int (*SetSoundHandleVolume)(int volume, int handle);  // 0..255
  int (*SetSoundHandleFrequency)(int frequency, int handle);
  int (*GetSoundHandleFrequency)(int handle);
  int (*SetSoundHandlePlayTime)(int64_t ms, int handle);
  int (*SetSoundHandleLoopTime)(int64_t ms, int handle);
  int (*SetSoundHandleLoopSample)(int64_t sample, int handle);
  int (*SetSoundHandleLoopStartSample)(int64_t sample, int handle);
  int (*WaitMilliSeconds)(int ms);
};
extern SoundLibraryTable SoundLibrary;

// The library's play types: once in the background, or looping.
inline constexpr int SOUND_PLAY_BACK = 1;
inline constexpr int SOUND_PLAY_LOOP = 3;

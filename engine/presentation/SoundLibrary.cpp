/*
 * Binds the sound manager's table of calls to the ViRer library. Most entries point straight at
 * library functions; the small wrappers give play, stop and the two deletions the exact signatures
 * the table declares. Volume, frequency and loop calls therefore pass through unchanged, while
 * deleting a single sound first checks its handle.
 */
#include "engine/presentation/SoundLibrary.h"

#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrSound.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace {

int StopSound(int handle) { return ViRer::StopSoundHandle(handle); }
int PlaySound(int handle, int playType, int topFlag) { return ViRer::PlaySoundHandle(handle, playType, topFlag); }
int DeleteAllSounds() { return ViRer::DeleteAllSoundHandles(0); }
// A sound handle freed (a graph's release refuses every other type).
int DeleteSound(int handle) {
  // The type is checked because FreeHandle is not limited to sounds: a handle of another type
  // gives -1 and stays alive.
  return ViRer::GetHandleType(handle) == ViRer::HANDLETYPE_SOUND ? ViRer::FreeHandle(handle) : -1;
}

}  // namespace

// Entries must follow the field order of SoundLibraryTable, and an omitted one would be null when
// called.
SoundLibraryTable SoundLibrary = {
    .LoadSoundHandleFromMemImage = &ViRer::LoadSoundHandleFromMemImage,
    .DuplicateSoundHandle = &ViRer::DuplicateSoundHandle,
    .DeleteSoundHandle = &DeleteSound,
    .DeleteAllSoundHandles = &DeleteAllSounds,
    .SetSoundLoadFormatFlag = &ViRer::SetSoundLoadFormatFlag,
    .SetSoundLoadDataType = &ViRer::SetSoundLoadDataType,
    .PlaySoundHandle = &PlaySound,
    .StopSoundHandle = &StopSound,
    .IsSoundHandlePlaying = &ViRer::IsSoundHandlePlaying,
    .SetSoundHandleVolume = &ViRer::SetSoundHandleVolume,
    .SetSoundHandleFrequency = &ViRer::SetSoundHandleFrequency,
    .GetSoundHandleFrequency = &ViRer::GetSoundHandleFrequency,
    .SetSoundHandlePlayTime = &ViRer::SetSoundHandlePlayTime,
    .SetSoundHandleLoopTime = &ViRer::SetSoundHandleLoopTime,
    .SetSoundHandleLoopSample = &ViRer::SetSoundHandleLoopSample,
    .SetSoundHandleLoopStartSample = &ViRer::SetSoundHandleLoopStartSample,
    .WaitMilliSeconds = &ViRer::WaitMilliSeconds,
};

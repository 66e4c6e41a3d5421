// Music handles and the library background music: MIDI played through the
// MCI sequencer (MIDI mode 0) or a DirectMusic segment (modes 1 and 2).  This
// runtime plays MIDI through its own player and creates no Music handle,
// so these find nothing to stop; they still run with the module's start,
// end and frame services, answer the MCI sequencer's end notices and follow
// a DirectMusic segment's play state.
#include <cstring>

#include "platform/kernel/Kernel.h"
#include "platform/winmm/Mci.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

constexpr int kPumpPasses = 5;

MUSIC_HANDLE_DATA* GetMusicRecord(int handle) {
  if (!SoundSysData.InitializeFlag) return nullptr;
  return reinterpret_cast<MUSIC_HANDLE_DATA*>(GetHandleRecordOfType(handle, HANDLETYPE_MUSIC));
}

bool DirectMusicMode() { return SoundSysData.Output.MidiMode == 1 || SoundSysData.Output.MidiMode == 2; }

IDirectMusicSegment8* SegmentOf(MUSIC_HANDLE_DATA* music) { return static_cast<IDirectMusicSegment8*>(music->Segment); }

bool LibraryBgmIsSound() { return SoundSysData.Music.LibraryBgmKind == 1; }

// The library background music as a Sound handle: stopped now and deleted.
void EndLibraryBgmSound() {
  SOUND_MUSIC_STATE& m = SoundSysData.Music;
  StopSoundHandle(m.LibraryBgmHandle, 0);
  FreeHandle(m.LibraryBgmHandle);
  m.LibraryBgmHandle = 0;
}

void DeleteTempMidiFile() {
  SOUND_MUSIC_STATE& m = SoundSysData.Music;
  if (!m.PlayUsesTempFile) return;
  DeleteFileW(m.TempMidiFileName);
  m.PlayUsesTempFile = 0;
}

}  // namespace

int InitMusicHandle(HandleHeader* record) {
  reinterpret_cast<MUSIC_HANDLE_DATA*>(record)->Volume = 255;
  return 0;
}

int GetMusicPlayState(MUSIC_HANDLE_DATA* music) {
  if (SoundSysData.Output.MidiMode == 0) return SoundSysData.Music.MciPlaying;
  if (DirectMusicMode()) return music->PlayFlag;
  return -1;
}

int IsMusicHandlePlaying(int handle) {
  MUSIC_HANDLE_DATA* music = GetMusicRecord(handle);
  if (music == nullptr) return -1;
  if (SoundSysData.Music.LibraryBgmHandle != 0 && LibraryBgmIsSound())
    return IsSoundHandlePlaying(SoundSysData.Music.LibraryBgmHandle);
  return GetMusicPlayState(music);
}

int OnMidiMciNotify() {
  SOUND_MUSIC_STATE& m = SoundSysData.Music;
  if (m.MciLoopFlag == 1) {
    // A looping tune starts again from the top, with the next notice.
    MCI_PLAY_PARMS play{};
    play.dwCallback = reinterpret_cast<DWORD_PTR>(g_WindowSystemState.MainWindow);
    play.dwFrom = 0;
    mciSendCommandW(static_cast<MCIDEVICEID>(m.MciDeviceId), MCI_PLAY, MCI_NOTIFY | MCI_FROM,
                    reinterpret_cast<DWORD_PTR>(&play));
    m.MciPlaying = 1;
  } else if (m.MciPlaying == 1) {
    MCI_GENERIC_PARMS close{};
    mciSendCommandW(static_cast<MCIDEVICEID>(m.MciDeviceId), MCI_CLOSE, 0, reinterpret_cast<DWORD_PTR>(&close));
    m.MciDeviceId = 0;
    m.MciPlaying = 0;
  }
  return 0;
}

int StopMusicOutput(MUSIC_HANDLE_DATA* music) {
  if (SoundSysData.Output.MidiMode == 0) {
    OnMidiMciNotify();
    for (int i = 0; i < kPumpPasses; ++i) PumpWindowMessages();
  } else if (DirectMusicMode()) {
    IDirectMusicPerformance8* performance = SoundSysData.Output.MidiPerformance;
    if (performance != nullptr && music->Segment != nullptr) performance->Stop(SegmentOf(music), nullptr, 0, 0);
  }
  DeleteTempMidiFile();
  return 0;
}

int StopMusicHandle(int handle) {
  SOUND_MUSIC_STATE& m = SoundSysData.Music;
  if (m.LibraryBgmHandle != 0 && LibraryBgmIsSound()) {
    EndLibraryBgmSound();
    return 0;
  }
  MUSIC_HANDLE_DATA* music = GetMusicRecord(handle);
  if (music == nullptr) return -1;
  m.MciLoopFlag = 0;
  if (StopMusicOutput(music) != 0) return -1;
  music->PlayFlag = 0;
  music->PlaySeen = 0;
  return 0;
}

int ReleaseMusicSegment(MUSIC_HANDLE_DATA* music) {
  IDirectMusicSegment8* segment = SegmentOf(music);
  if (segment == nullptr) return 0;
  const SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  if (o.MidiPerformance != nullptr) segment->Unload(o.MidiPerformance);
  if (o.MidiLoader != nullptr) o.MidiLoader->ReleaseObjectByUnknown(segment);
  segment->Release();
  music->Segment = nullptr;
  return 0;
}

int EndMusicHandle(HandleHeader* record) {
  auto* music = reinterpret_cast<MUSIC_HANDLE_DATA*>(record);
  if (IsMusicHandlePlaying(record->Handle) == 1) StopMusicHandle(record->Handle);
  if (ReleaseMusicSegment(music) != 0) return -1;
  if (music->MidiData != nullptr) {
    std::memset(music->MidiData, 0, static_cast<size_t>(music->MidiSize));
    FreeTrackedMemory(music->MidiData);
    music->MidiData = nullptr;
  }
  return 0;
}

// A segment counts as playing from its play until the performance has
// reported it playing once and then stopped.
int UpdateMusicPlayFlags(MUSIC_HANDLE_DATA* music) {
  IDirectMusicPerformance8* performance = SoundSysData.Output.MidiPerformance;
  if (!DirectMusicMode() || performance == nullptr) return 0;
  const int now = performance->IsPlaying(SegmentOf(music), nullptr) == S_FALSE ? 0 : 1;
  if (music->PlaySeen)
    music->PlayFlag = now;
  else if (now == 1)
    music->PlaySeen = 1;
  return 0;
}

int ProcessMusicHandles() {
  const HandleTypeManager& manage = HandleTypeManagerTable[HANDLETYPE_MUSIC];
  if (!IsSoundOutputStarted() || manage.InitializeFlag == 0) return -1;
  // The highest slot is read again after each update.
  for (int i = manage.LowestUsedIndex; i < manage.EndIndex; ++i) {
    auto* music = reinterpret_cast<MUSIC_HANDLE_DATA*>(manage.Handle[i]);
    if (music != nullptr && music->PlayFlag) UpdateMusicPlayFlags(music);
  }
  return 0;
}

int DeleteLibraryBgmHandle() {
  SOUND_MUSIC_STATE& m = SoundSysData.Music;
  if (m.LibraryBgmHandle == 0) return 0;
  if (LibraryBgmIsSound()) {
    EndLibraryBgmSound();
    return 0;
  }
  StopMusicHandle(m.LibraryBgmHandle);
  FreeHandle(m.LibraryBgmHandle);
  m.LibraryBgmHandle = 0;
  return 0;
}

}  // namespace ViRer

// The sound module's start and end, its handle types and their callbacks,
// handle validation and the shared wave memory blocks.
#include <cmath>
#include <cstring>

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"

namespace ViRer {

SOUND_SYSTEM_DATA SoundSysData;

namespace {

const char kSource[] = "VrSound_System.cpp";
constexpr double kPi = 3.14159265358979323846;

LibCriticalSection* const kLocks[] = {&SoundSysData.Lock3D, &SoundSysData.MixerLock, &SoundSysData.PlayingLock,
                                      &SoundSysData.StreamLock, &SoundSysData.Played3DLock};

void DestroyLocks() {
  for (int i = SoundSysData.LocksCreated - 1; i >= 0; --i) LibCriticalSection_Destroy(kLocks[i]);
  SoundSysData.LocksCreated = 0;
}

int CreateLocks() {
  for (LibCriticalSection* lock : kLocks) {
    if (LibCriticalSection_Create(lock) != 0) return -1;
    ++SoundSysData.LocksCreated;
  }
  return 0;
}

void InitLists() {
  SOUND_SYSTEM_DATA& s = SoundSysData;
  InitializeHandleList(&s.List3DFirst, &s.List3DLast);
  InitializeHandleList(&s.PlayingFirst, &s.PlayingLast);
  InitializeHandleList(&s.StreamFirst, &s.StreamLast);
  InitializeHandleList(&s.SoftPlayerFirst, &s.SoftPlayerLast);
  InitializeHandleList(&s.AutoDeleteFirst, &s.AutoDeleteLast);
  InitializeHandleList(&s.Played3DFirst, &s.Played3DLast);
  s.MixerFirst = SoundBufferListNode{nullptr, nullptr, &s.MixerLast};
  s.MixerLast = SoundBufferListNode{nullptr, &s.MixerFirst, nullptr};
}

void FillTables() {
  for (int i = 0; i < 65536; ++i)
    SoundSysData.SinTable[i] = static_cast<short>(std::trunc(std::sin(2.0 * kPi * i / 65536.0) * 16384.0));
  for (int i = 0; i < 256; ++i) SoundSysData.Table8To16[i] = static_cast<short>(i * 257 - 32768);
}

void SetLoadDefaults() {
  SOUND_LOAD_PARAMS& p = SoundSysData.LoadSettings;
  p = SOUND_LOAD_PARAMS{};
  p.PitchRate = 1.0f;
  p.TimeStretchRate = 1.0f;
  p.OggBytesPerSample = 2;
}

void DeleteUnkeptHandles() {
  FreeAllHandlesOfType(HANDLETYPE_SOUND, IsSoundHandleKept);
  FreeAllHandlesOfType(HANDLETYPE_SOFTSOUND, IsSoftSoundPlayer);
  FreeAllHandlesOfType(HANDLETYPE_SOFTSOUND, IsSoftSoundData);
}

int AnswerMciNotice(WPARAM, LPARAM) { return OnMidiMciNotify(); }

void SetWindowHooks(bool on) {
  g_WindowServiceHooks.PauseAllSoundHandles = on ? PauseAllSoundHandles : nullptr;
  g_WindowServiceHooks.PauseAllSoftSoundPlayers = on ? PauseAllSoftSoundPlayers : nullptr;
  g_WindowServiceHooks.SoundFrameServices = on ? RunSoundFrameServices : nullptr;
  g_WindowServiceHooks.OnMidiMciNotify = on ? AnswerMciNotice : nullptr;
}

}  // namespace

LibCriticalSection& SoundTypeLock() { return HandleTypeManagerTable[HANDLETYPE_SOUND].CriticalSection; }

int GetSoundProcessorCount() {
  return SoundSysData.ProcessorCountOverride > 0 ? SoundSysData.ProcessorCountOverride : GetLogicalProcessorCount();
}

void SetSoundProcessorCountForTest(int count) { SoundSysData.ProcessorCountOverride = count; }

int StartSoundSystem() {
  SOUND_SYSTEM_DATA& s = SoundSysData;
  if (s.InitializeFlag) return -1;
  if (s.OutputRate == 0) s.OutputRate = 44100;
  if (RegisterHandleType(HANDLETYPE_SOUND, sizeof(SOUND_HANDLE_DATA), 32768, InitSoundHandle, EndSoundHandle,
                         DumpSoundHandle, u"Sound") != 0 ||
      RegisterHandleType(HANDLETYPE_SOFTSOUND, sizeof(SOFTSOUND_HANDLE_DATA), 8192, nullptr, EndSoftSoundHandle,
                         nullptr, u"SoftSound") != 0 ||
      RegisterHandleType(HANDLETYPE_MUSIC, sizeof(MUSIC_HANDLE_DATA), 256, InitMusicHandle, EndMusicHandle, nullptr,
                         u"Music") != 0) {
    EndSoundSystem();
    return -1;
  }
  if (CreateLocks() != 0) {
    EndSoundSystem();
    return -1;
  }
  InitLists();
  FillTables();
  InitSound3DListener(&s.Listener);
  s.Music = SOUND_MUSIC_STATE{};
  s.Output.TotalMixedFrames = 0;
  if (StartSoundOutput() != 0) {
    EndSoundSystem();
    return -1;
  }
  SetLoadDefaults();
  s.InitializeFlag = 1;
  DeleteUnkeptHandles();
  SetWindowHooks(true);
  if (StartSoundOutputLate() != 0) {
    EndSoundSystem();
    return -1;
  }
  if (s.Output.SelfMixing) {
    LibCriticalSection_Enter(&s.MixerLock, kSource, __LINE__);
    s.Output.LimiterRelease = static_cast<int>(s.Output.MixFormat.nSamplesPerSec / 2);
    LibCriticalSection_Leave(&s.MixerLock);
  }
  if (CreateBeepBuffers() != 0) {
    EndSoundSystem();
    return -1;
  }
  return 0;
}

int EndSoundSystem() {
  SOUND_SYSTEM_DATA& s = SoundSysData;
  WriteLogUTF16LE(u"サウンド関連の終了処理... ");
  SetWindowHooks(false);
  StopSoundStreamThread();
  ReleaseBeepBuffers();
  if (s.InitializeFlag) DeleteUnkeptHandles();
  FreeAllHandlesOfType(HANDLETYPE_MUSIC, nullptr);
  UnregisterHandleType(HANDLETYPE_SOUND);
  UnregisterHandleType(HANDLETYPE_SOFTSOUND);
  UnregisterHandleType(HANDLETYPE_MUSIC);
  const int outputResult = EndSoundOutput();
  DestroyLocks();
  FreeTrackedMemory(s.Output.MixWork);
  s.Output.MixWork = nullptr;
  s.Output.MixWorkFrames = 0;
  s.InitializeFlag = 0;
  if (outputResult != 0) return -1;
  WriteLogUTF16LE(u"完了\n");
  return 0;
}

int DeleteAllSoundHandles() {
  if (!SoundSysData.InitializeFlag) return -1;
  FreeAllHandlesOfType(HANDLETYPE_SOUND, IsSoundHandleKept);
  return 0;
}

int DeleteAllSoundHandles(int deleteKept) {
  if (!deleteKept) return DeleteAllSoundHandles();
  if (!SoundSysData.InitializeFlag) return -1;
  FreeAllHandlesOfType(HANDLETYPE_SOUND, nullptr);
  return 0;
}

SOUND_HANDLE_DATA* GetSoundRecord(int handle, int asyncFlag) {
  if (!IsSoundOutputStarted()) return nullptr;
  HandleHeader* h = GetHandleRecordOfType(handle, HANDLETYPE_SOUND);
  if (h == nullptr) return nullptr;
  if (!asyncFlag && h->ASyncLoadCount > 0) {
    WaitASyncLoadJobOnMainThread(h->ASyncJobIndex);
    h = GetHandleRecordOfType(handle, HANDLETYPE_SOUND);
  }
  return reinterpret_cast<SOUND_HANDLE_DATA*>(h);
}

int InitSoundHandle(HandleHeader* record) {
  auto* s = reinterpret_cast<SOUND_HANDLE_DATA*>(record);
  for (int i = 0; i < 8; ++i) {
    s->VolumeDb[i] = 0;
    s->Volume255[i] = 255;
  }
  s->Radius3D = 14.0f;
  s->Stream.BaseHandle = -1;
  s->Stream.BufferUser = -1;
  return 0;
}

int IsSoundHandleKept(HandleHeader* record) { return reinterpret_cast<SOUND_HANDLE_DATA*>(record)->KeepFlag; }
int IsSoftSoundPlayer(HandleHeader* record) { return reinterpret_cast<SOFTSOUND_HANDLE_DATA*>(record)->IsPlayer != 0; }
int IsSoftSoundData(HandleHeader* record) { return reinterpret_cast<SOFTSOUND_HANDLE_DATA*>(record)->IsPlayer == 0; }

int DumpSoundHandle(HandleHeader* record) {
  auto* s = reinterpret_cast<SOUND_HANDLE_DATA*>(record);
  if (s->Type == SOUNDTYPE_STREAM)
    return WriteLogFmtUTF16LE(u"Handle:0x%08x Type:Stream SamplePerSec:%d BitsPerSample:%d Channels:%d",
                              s->Header.Handle, static_cast<int>(s->Format.nSamplesPerSec), s->Format.wBitsPerSample,
                              s->Format.nChannels);
  const int samples = s->Format.nBlockAlign ? s->PcmBytes / s->Format.nBlockAlign : 0;
  return WriteLogFmtUTF16LE(u"Handle:0x%08x Type:Normal SamplePerSec:%d BitsPerSample:%d Channels:%d Samples:%d",
                            s->Header.Handle, static_cast<int>(s->Format.nSamplesPerSec), s->Format.wBitsPerSample,
                            s->Format.nChannels, samples);
}

WAVEDATA_BLOCK* AllocWaveDataBlock(int bytes, int secondRegion) {
  const size_t size = secondRegion ? 3 * static_cast<size_t>(bytes) + 64 : static_cast<size_t>(bytes) + 32;
  auto* block = static_cast<WAVEDATA_BLOCK*>(AllocTrackedMemory(sizeof(WAVEDATA_BLOCK) + size, kSource, __LINE__));
  if (block == nullptr) return nullptr;
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(block + 1);
  const std::uintptr_t data = (base + 31) & ~static_cast<std::uintptr_t>(15);
  block->Data = reinterpret_cast<void*>(data);
  block->SecondData =
      secondRegion ? reinterpret_cast<void*>((data + bytes + 15) & ~static_cast<std::uintptr_t>(15)) : nullptr;
  block->Bytes = bytes;
  block->RefCount = 1;
  std::memset(block->Data, 0, static_cast<size_t>(bytes));
  return block;
}

void RetainWaveDataBlock(WAVEDATA_BLOCK* block) { ++block->RefCount; }

void ReleaseWaveDataBlock(WAVEDATA_BLOCK* block) {
  if (block != nullptr && --block->RefCount == 0) FreeTrackedMemory(block);
}

}  // namespace ViRer

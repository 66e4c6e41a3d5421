// What the sound module's own files and its outputs (Windows/VrSoundWin)
// share: the handle types, wave data blocks, sound buffers, beep buffers,
// stream sources, the handle records, the load parameters, the output state
// and the sound system record, with the module's inner steps.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/base/WinTypes.h"
#include "platform/sdlaudio/WaveFormat.h"
#include "Source/Library/Main/VrSound.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrSoundConvert.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"

namespace ViRer {

inline constexpr int HANDLETYPE_SOUND = 3;
inline constexpr int HANDLETYPE_SOFTSOUND = 4;
inline constexpr int HANDLETYPE_MUSIC = 5;

inline constexpr int MAX_SOUNDBUFFER_NUM = 10;
inline constexpr int STREAM_SOURCE_MAX = 4;
inline constexpr int STREAM_SOURCE_USE_MAX = 3;
inline constexpr int STREAM_WRITE_NOT_PRIMED = -800;

inline constexpr int SOUNDTYPE_NORMAL = 0;
inline constexpr int SOUNDTYPE_STREAM = 1;

// Wave memory of an own-mixing buffer, shared by clones.
struct WAVEDATA_BLOCK {
  void* Data;
  void* SecondData;
  int Bytes;
  int RefCount;
};

struct SOUNDBUFFER;
struct SoundBufferListNode {
  SOUNDBUFFER* Owner;
  SoundBufferListNode* Prev;
  SoundBufferListNode* Next;
};

struct SOUNDBUFFER {
  int Valid;
  int Pan;
  int Volume[8];
  int Frequency;
  int FrequencySetFlag;
  int SampleNum;  // length in frames
  WAVEFORMATEX Format;
  int CreateFlag;
  int StreamFlag;
  WAVEDATA_BLOCK* Wave;
  std::atomic<int> State;  // playing flag
  int PlayPos;
  int CompPos;      // mix position
  double CompPosF;  // exact position
  int ResamplingFlag;
  int Loop;
  float PanFactor;
  float VolumeFactor;
  int StartRefValid;
  LONGLONG StartRef;
  int InMixerList;
  SoundBufferListNode MixerNode;
  int Is3DSound;
  void* PlatformObject;
};

// A beep tone: its buffer (a ring of 22050 mono 16-bit samples), where the
// next samples go, the tone table they come from, and two timers (the first
// updates the volume, the second stops the tone).
struct BEEP_BUFFER {
  SOUNDBUFFER Buffer;
  int WritePos;  // samples
  int TableIndex;
  int TableLength;
  short* Table;
  int VolumeTimerFlag;
  int VolumeTimerStart;
  int StopTimerFlag;
  int StopTimerStart;
};

inline constexpr int BEEP_RING_SAMPLES = 22050;
inline constexpr int BEEP_REFILL_SAMPLES = 5512;

struct STREAM_SOURCE {
  int LoopNum;  // repeat count in the low byte; 255 loops from the loop point
  int DataType;
  void* FileImage;
  int FileImageSize;
  StreamAccessFunctions Functions;
  DWORD_PTR Stream;
  LONGLONG LoopSamplePosition;
  LONGLONG LoopStartSamplePosition;
  SOUND_CONVERTER Converter;
};

struct STREAM_DATA {
  int PlayType;
  int BaseHandle;
  int SharerCount;
  int BufferUser;
  int DeleteDeferred;
  int SoundBufferSize;
  int SoundBufferWritePos;
  int SoundBufferCompPos;  // window start
  STREAM_SOURCE Sources[STREAM_SOURCE_MAX];
  BYTE OpenedByLibrary[STREAM_SOURCE_MAX];
  int SourceNum;
  int SourcePlayNow;
  int LoopCount;
  LONGLONG CompCount;  // bytes of the current source delivered
  int FromFile;
  LONGLONG TotalSample;
  LONGLONG PlayPosition;
  int PrevCursor;
  BYTE Active;
  BYTE EndReached;
  BYTE LoopJumpPending;
  BYTE AllDone;
  LONGLONG LoopAfterPosition;
  int FinishFlag;
  int EndMark;
  int EndCursor;
  int LoopCursor;
  HandleListNode StreamNode;
};

struct SOUND_HANDLE_DATA {
  HandleHeader Header;
  HandleListNode Node3D;
  int Is3DSound;
  int Played3D;
  HandleListNode Played3DNode;
  int PlayingFlag;
  HandleListNode PlayingNode;
  int AutoDelete;
  HandleListNode AutoDeleteNode;
  int KeepFlag;
  int BufferNum;
  int PausedByDeactivation[MAX_SOUNDBUFFER_NUM];
  int WasPlayingAtPause[MAX_SOUNDBUFFER_NUM];
  SOUNDBUFFER Buffer[MAX_SOUNDBUFFER_NUM];
  WAVEFORMATEX Format;
  int Type;
  STREAM_DATA Stream;
  int PcmBytes;
  void* Pcm;
  int* PcmRefCount;
  int DataPresent[MAX_SOUNDBUFFER_NUM];
  int LastPlayBuffer;
  int VolumeDb[8];
  int Volume255[8];
  int Pan;
  int Frequency;
  float Position3D[3];
  float Radius3D;
  float Velocity3D[3];
  int FrequencyScaleFlag;
  float FrequencyScale;
  int NextVolumeFlag[8];
  int NextVolume[8];
  int NextPanFlag;
  int NextPan;
  int NextFrequencyFlag;
  int NextFrequency;
};

struct SOFTSOUND_HANDLE_DATA {
  HandleHeader Header;
  int IsPlayer;
  WAVEFORMATEX Format;
  LONGLONG SampleNum;
  void* Data;
};

struct MUSIC_HANDLE_DATA {
  HandleHeader Header;
  int PlayFlag;
  int PlaySeen;
  int Volume;
  void* MidiData;
  int MidiSize;
  void* Segment;
};

struct SOUND_LOAD_PARAMS {
  int KeepFlag;
  int Is3DSound;
  int DataType;
  int PitchFlag;
  float PitchRate;
  int TimeStretchFlag;
  float TimeStretchRate;
  LONGLONG LoopPointTime;
  LONGLONG LoopPointSample;
  LONGLONG LoopStartTime;
  LONGLONG LoopStartSample;
  int LoopIgnore;
  int ConvertSkipFlags;
  int OggBytesPerSample;
  int OggAltDecoder;
};

// The output that plays the buffers: none before the start and after the
// end, WASAPI fed by the own mixer, or DirectSound mixing in the platform.
enum SOUND_OUTPUT_KIND {
  SOUND_OUTPUT_NONE = 0,
  SOUND_OUTPUT_WASAPI,
  SOUND_OUTPUT_DIRECTSOUND,
};

// Output selection and state of the outputs (VrSoundWin).
struct SOUND_OUTPUT_STATE {
  int MidiMode;
  int AsioFlag;
  int WaveOutFlag;
  int XAudio2Flag;
  int WasapiUnusable;
  int DSoundSoftwareFlag;
  std::atomic<int> SelfMixing;
  int XAudio2InUse;
  SOUND_OUTPUT_KIND OutputKind;  // the output started; IsSoundOutputStarted asks it
  void* OutputObject;            // DirectSound: the interface; null for the own mixer's outputs
  void* PrimaryBuffer;  // DirectSound
  void* SilentBuffer;   // DirectSound: a silent buffer kept playing
  WAVEFORMATEXTENSIBLE OutputFormat;
  WAVEFORMATEX MixFormat;  // the mixer's copy
  int MixValidBits;
  int MixFloat;
  // The own mixer.
  void* MixWork;
  int MixWorkFrames;
  int LimiterActive;
  float LimiterGain;
  int LimiterCount;
  int LimiterRelease;
  std::atomic<ULONGLONG> TotalMixedFrames;
  // Stream thread: 0 running, 1 stop requested, 2 stopped.
  LibThread StreamThread;
  std::atomic<int> StreamThreadState;
};

struct SOUND_SYSTEM_DATA {
  int InitializeFlag;
  int SpeakerChannels;
  int OutputRate;
  HandleListNode List3DFirst, List3DLast;
  SoundBufferListNode MixerFirst, MixerLast;
  HandleListNode PlayingFirst, PlayingLast;
  HandleListNode StreamFirst, StreamLast;
  HandleListNode SoftPlayerFirst, SoftPlayerLast;
  HandleListNode AutoDeleteFirst, AutoDeleteLast;
  HandleListNode Played3DFirst, Played3DLast;
  LibCriticalSection Lock3D;
  LibCriticalSection MixerLock;
  LibCriticalSection PlayingLock;
  LibCriticalSection StreamLock;
  LibCriticalSection Played3DLock;
  int LocksCreated;  // how many of the five locks exist, in the order above
  int VolumeCurve;
  SOUND_LOAD_PARAMS LoadSettings;
  SOUND_OUTPUT_STATE Output;
  BEEP_BUFFER Beep[3];
  int BeepPlaying;
  int BeepIndex;
  int BeepWasPlaying;  // the tone played when the window was deactivated
  short SinTable[65536];
  short Table8To16[256];
  int ProcessorCountOverride;  // test hook; 0 uses the library's count
};

extern SOUND_SYSTEM_DATA SoundSysData;

// ---------------------------------------------------------- module
int InitSoundHandle(HandleHeader* record);
int EndSoundHandle(HandleHeader* record);
int DumpSoundHandle(HandleHeader* record);
int InitMusicHandle(HandleHeader* record);
int EndMusicHandle(HandleHeader* record);
int EndSoftSoundHandle(HandleHeader* record);
int IsSoundHandleKept(HandleHeader* record);
int IsSoftSoundPlayer(HandleHeader* record);
int IsSoftSoundData(HandleHeader* record);
// The validated record of a Sound handle, or null (waits for a pending load).
SOUND_HANDLE_DATA* GetSoundRecord(int handle, int asyncFlag = 0);
LibCriticalSection& SoundTypeLock();
int GetSoundProcessorCount();
void SetSoundProcessorCountForTest(int count);
WAVEDATA_BLOCK* AllocWaveDataBlock(int bytes, int secondRegion);
void RetainWaveDataBlock(WAVEDATA_BLOCK* block);
void ReleaseWaveDataBlock(WAVEDATA_BLOCK* block);

// ---------------------------------------------------------- buffers
int SetupSoundBuffer(SOUNDBUFFER* buffer, int bytes, const WAVEFORMATEX* format, SOUNDBUFFER* source, int createFlag,
                     int streamFlag, int is3D);
int CloneSoundBuffer(SOUNDBUFFER* source, SOUNDBUFFER* buffer, int is3D);
int ReleaseSoundBuffer(SOUNDBUFFER* buffer);
int IsSoundBufferPlaying(SOUNDBUFFER* buffer);
int PlaySoundBuffer(SOUNDBUFFER* buffer, int loop);
int StopSoundBuffer(SOUNDBUFFER* buffer, int reverbOff = 0);
int GetSoundBufferPosition(SOUNDBUFFER* buffer, int* playPos, int* writePos);
int SetSoundBufferPosition(SOUNDBUFFER* buffer, int bytes);
int GetSoundBufferFrequency(SOUNDBUFFER* buffer, int* frequency);
int SetSoundBufferFrequency(SOUNDBUFFER* buffer, int frequency);
int GetSoundBufferPan(SOUNDBUFFER* buffer, int* pan);
int SetSoundBufferPan(SOUNDBUFFER* buffer, int pan);
int GetSoundBufferVolume(SOUNDBUFFER* buffer, int channel, int* volume);
int SetSoundBufferVolume(SOUNDBUFFER* buffer, int channel, int volume);
int SetSoundBufferVolumeAll(SOUNDBUFFER* buffer, int volume);
int UpdateSoundBufferVolume(SOUNDBUFFER* buffer);
int LockSoundBuffer(SOUNDBUFFER* buffer, int offset, int bytes, void** first, int* firstBytes, void** second,
                    int* secondBytes);
int UnlockSoundBuffer(SOUNDBUFFER* buffer, void* first, int firstBytes, void* second, int secondBytes);
int HasSoundBufferPlatformObject(SOUNDBUFFER* buffer);
int SetSoundBufferLoop(SOUNDBUFFER* buffer, int loop);
float SoundPanToFactor(int pan);
float SoundVolumeToFactor(int volume);
int AllocateSoundHandle(int is3D, int keepFlag, int asyncFlag);
int PrepareNextPlayBuffer(SOUND_HANDLE_DATA* sound, int restart);
void AddSoundToPlayingLists(SOUND_HANDLE_DATA* sound);
int EndStreamSoundHandle(SOUND_HANDLE_DATA* sound);
void ReleaseNormalSoundBody(SOUND_HANDLE_DATA* sound);
int PrepareStreamPlay(int handle, SOUND_HANDLE_DATA* sound, int playType, int restart, SOUNDBUFFER** buffer);

struct LockedRegion {
  BYTE* First;
  BYTE* Second;
  int FirstWritten;
  int SecondWritten;
  int FirstFree;
  int SecondFree;
};
int FillLockedRegionFromConverter(LockedRegion* region, SOUND_CONVERTER* converter, int bytes);

// ---------------------------------------------------------- mixer
int MixPlayingSoundBuffers(void* left, void* right, int step, int frames);

// ---------------------------------------------------------- loading
void InitSoundLoadParams(SOUND_LOAD_PARAMS* params);
int LoadSoundFileWithParams(const SOUND_LOAD_PARAMS* params, const WCHAR* path, int bufferNum, int shareHandle,
                            int asyncFlag, int asyncJob);
int LoadSoundMemImageWithParams(const SOUND_LOAD_PARAMS* params, int createFlag, int handle, const void* image,
                                int size, int bufferNum, int shareHandle, int asyncFlag, int asyncJob);
int LoadSoundMemByMemImageBase(SOUND_LOAD_PARAMS* params, int handle, const void* image, int size, int bufferNum,
                               int shareHandle, int asyncFlag);
int LoadSoundFileCore(SOUND_LOAD_PARAMS* params, int handle, const WCHAR* path, int bufferNum, int shareHandle,
                      int asyncFlag);
int CreateSoundHandleBuffers(const WAVEFORMATEX* format, int bytes, int kind, int count, int handle, int sourceHandle,
                             int asyncFlag);
int BuildWaveFileImage(void** image, int* size, const WAVEFORMATEX* format, int formatSize, const void* data,
                       int dataSize);
int ReadSoundFileToMemory(const WCHAR* path, void** data, int* size, int logFlag);
int MakeLoopTextFileName(const WCHAR* path, WCHAR* name, int capacity);
int ReadLoopTextFile(const WCHAR* path, LONGLONG* loopPoint, LONGLONG* loopStart);
int ParseLoopText(const WCHAR* text, int units, LONGLONG* loopPoint, LONGLONG* loopStart);

// ---------------------------------------------------------- playback
int SoundVolume255ToDb(int volume);
LONGLONG MsToSamples(int rate, LONGLONG ms);
LONGLONG SamplesToMs(int rate, LONGLONG samples);

// ---------------------------------------------------------- stream sounds
int AddSreamSound(const SOUND_LOAD_PARAMS* params, const StreamAccessFunctions* functions, DWORD_PTR stream, int repeat,
                  int handle, int dataType, int* closeCallerStream, int baseHandle, int asyncFlag);
int AddStreamSourceFromFile(const SOUND_LOAD_PARAMS* params, const WCHAR* path, int repeat, int handle, int dataType,
                            int baseHandle, int asyncFlag);
int AddStreamSourceFromMemImage(const SOUND_LOAD_PARAMS* params, const void* image, int size, int repeat, int handle,
                                int dataType, int baseHandle, int asyncFlag);
int PrimeStreamSound(int handle, int asyncFlag);
int PlayStreamSound(int handle, int playType, int topFlag);
int StopStreamSound(int handle, int mode);
int IsStreamSoundPlaying(int handle);
int RefillStreamSound(int handle, int asyncFlag);
int UpdateStreamPlayPosition(int handle, int cursor, int asyncFlag);
int SeekStreamSound(LONGLONG bytes, int handle, int asyncFlag);
int SetStreamPlayTime(LONGLONG ms, int handle);
LONGLONG GetStreamPlayPosition(int handle);
LONGLONG GetStreamPlayPositionTime(int handle);
int SetStreamLoopPoint(LONGLONG sample, int handle, int asyncFlag);
int SetStreamLoopStart(LONGLONG sample, int handle, int asyncFlag);
int GetStreamPlayBuffer(int handle, SOUND_HANDLE_DATA* sound, SOUNDBUFFER** buffer, int takeOver);
int ConvertToStreamSound(int handle);
int FillStreamSilence(SOUND_HANDLE_DATA* sound, LockedRegion* region, int bytes);
int ReadWholeStream(const StreamAccessFunctions* functions, DWORD_PTR stream, void** data, int* size);

// ---------------------------------------------------------- beep tones
int CreateBeepBuffers();
void ReleaseBeepBuffers();
int RefillBeepBuffer(BEEP_BUFFER* beep, int samples);
void ProcessBeepBuffers();
void PauseBeepTone(int pause);

// ---------------------------------------------------------- services
int ProcessStreamAndBeepSounds();
int ProcessSoftSoundPlayers();
int ProcessPlayed3DSounds();
int ProcessPlayingSoundList();
int ProcessAutoDeleteSounds();
int ProcessMusicHandles();
int ProcessSoundOutputRestart();
int PauseAllSoftSoundPlayers(int pause);

}  // namespace ViRer

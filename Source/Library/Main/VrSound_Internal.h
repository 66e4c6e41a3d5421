// What the sound module's own files and its outputs (Windows/VrSoundWin)
// share: the handle types, wave data blocks, sound buffers, beep buffers,
// stream sources, the handle records, the load parameters, the output state
// and the sound system record, with the module's inner steps.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/base/WinTypes.h"
#include "platform/sdlaudio/WaveFormat.h"
#include "platform/xaudio2/XAudio2.h"
#include "Source/Library/Main/VrSound.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrRingBuffer.h"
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

// The emitter of a 3D buffer for the platform's 3D calculation: its cone,
// orientation, place and the distance curves.
struct SOUND_3D_CONE {
  float InnerAngle, OuterAngle;
  float InnerVolume, OuterVolume;
  float InnerLPF, OuterLPF;
  float InnerReverb, OuterReverb;
};
struct SOUND_3D_CURVE_POINT {
  float Distance;
  float DSPSetting;
};
struct SOUND_3D_CURVE {
  const SOUND_3D_CURVE_POINT* Points;
  int PointCount;
};
struct SOUND_3D_EMITTER {
  SOUND_3D_CONE* Cone;
  float OrientFront[3];
  float OrientTop[3];
  float Position[3];
  float Velocity[3];
  float InnerRadius;
  float InnerRadiusAngle;
  int ChannelCount;
  float ChannelRadius;
  float* ChannelAzimuths;
  SOUND_3D_CURVE VolumeCurve;
  SOUND_3D_CURVE LFECurve;
  SOUND_3D_CURVE LPFDirectCurve;  // none: the calculation's default
  SOUND_3D_CURVE LPFReverbCurve;  // none
  SOUND_3D_CURVE ReverbCurve;
  float CurveDistanceScaler;
  float DopplerScaler;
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
  // 3D placement: set up with the buffer, changed by the 3D setters, turned
  // into a volume and pan factor by the 3D update.
  float Position3D[3];
  float Front3D[3];
  float Top3D[3];
  float Velocity3D[3];
  float ConeInnerAngle, ConeOuterAngle, ConeInnerVolume, ConeOuterVolume;
  float Radius3D;
  float InnerRadius3D;
  int Dirty3D;
  float Volume3DFactor;
  float Pan3DFactor;
  // XAudio2's reverb of a 3D buffer: 0 idle, 1 played, 2 waiting since
  // ReverbStateTime to switch it off.
  int ReverbState;
  int ReverbStateTime;
  void* ReverbSubmixVoice;
  // XAudio2: the reverb effect of a 3D buffer, the voice's callback object,
  // the reverb's parameters (preset 0 in the form of the version in use) and
  // the voice's channel count.
  void* ReverbEffect;
  void* VoiceCallback;
  BYTE ReverbParams[56];
  int VoiceChannels;
  SOUND_3D_EMITTER Emitter;
  SOUND_3D_CONE EmitterCone;
  float ChannelAzimuths[9];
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
  int NextPosition3DFlag;
  float NextPosition3D[3];
  int NextRadius3DFlag;
  float NextRadius3D;
  int NextVelocity3DFlag;
  float NextVelocity3D[3];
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
  // Wave data.
  LONGLONG SampleNum;
  void* Data;
  // Player: queued samples fed into its own buffer behind the play cursor.
  RINGBUF Ring;
  int Paused;
  int WasPlaying;
  SOUNDBUFFER Buffer;
  int BufferBytes;
  int WritePosition;
  int EndMark;  // -1: none
  int LastCursor;
  int EndReached;
  int MinimumFill;
  int Lead;
  int Playing;
  HandleListNode PlayerNode;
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
  SOUND_OUTPUT_XAUDIO2,
};

inline constexpr int XAUDIO2_REVERB_PRESET_COUNT = 30;

// The XAudio2 output: the engine of the version in use (8, or 7 and 6 made
// through COM), its mastering voice, the two modules and their functions,
// the X3DAudio instance with its speaker mask, and the reverb presets in
// the version's form.
struct SOUND_XAUDIO2_OUTPUT {
  int Version;
  IXAudio2* Engine8;
  IXAudio2_7* Engine7;
  IXAudio2MasteringVoice* MasteringVoice;
  HMODULE XAudio2Dll;
  HMODULE X3DAudioDll;
  FARPROC CreateFunc;
  FARPROC CreateVolumeMeterFunc;
  FARPROC CreateReverbFunc;
  FARPROC X3DInitializeFunc;
  FARPROC X3DCalculateFunc;
  X3DAUDIO_HANDLE X3DInstance;
  DWORD ChannelMask;
  BYTE ReverbPresets[XAUDIO2_REVERB_PRESET_COUNT][56];
};

struct SOUNDBUFFER;
// The steps of a sound buffer on an output that mixes in the platform; a
// null step leaves the operation to the own-mixing form.
struct SOUNDBUFFER_PLATFORM_STEPS {
  // The platform's object (and, where it keeps one, the wave data) for a
  // buffer of `bytes` in `format`, or shared with `source`.
  int (*Setup)(SOUNDBUFFER* buffer, int bytes, const WAVEFORMATEX* format, SOUNDBUFFER* source);
  void (*Release)(SOUNDBUFFER* buffer);
  int (*IsPlaying)(SOUNDBUFFER* buffer);
  int (*Play)(SOUNDBUFFER* buffer, int loop);
  int (*Stop)(SOUNDBUFFER* buffer, int reverbOff);
  int (*GetPosition)(SOUNDBUFFER* buffer, int* playPos, int* writePos);
  int (*SetPosition)(SOUNDBUFFER* buffer, int bytes);
  int (*GetFrequency)(SOUNDBUFFER* buffer, int* frequency);
  // After the frequency fields are set.
  int (*SetFrequency)(SOUNDBUFFER* buffer);
  int (*UpdateVolume)(SOUNDBUFFER* buffer);
  int (*Lock)(SOUNDBUFFER* buffer, int offset, int bytes, void** first, int* firstBytes, void** second,
              int* secondBytes);
  int (*Unlock)(SOUNDBUFFER* buffer, void* first, int firstBytes, void* second, int secondBytes);
};
extern const SOUNDBUFFER_PLATFORM_STEPS DirectSoundBufferSteps;
extern const SOUNDBUFFER_PLATFORM_STEPS XAudio2BufferSteps;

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
  SOUND_XAUDIO2_OUTPUT XAudio2;
  // The listener of the X3DAudio calculation, filled at every start.
  X3DAUDIO_LISTENER X3DListener;
  X3DAUDIO_CONE X3DListenerCone;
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

// The listener of the simple 3D model, fixed at the module's start.
struct SOUND_3D_LISTENER {
  float Position[3];
  float Front[3];
  float Right[3];
  float ConeInnerAngle, ConeOuterAngle;
  float ConeInnerVolume, ConeOuterVolume;
};

// The module's own MIDI music: the library background music (a Music or a
// Sound handle) and the MCI sequencer's state.
struct SOUND_MUSIC_STATE {
  int LibraryBgmHandle;  // 0: none
  int LibraryBgmKind;    // 1: a Sound handle, otherwise a Music handle
  int MciLoopFlag;
  int MciDeviceId;  // 0: no device open
  int MciPlaying;
  WCHAR TempMidiFileName[260];
  int PlayUsesTempFile;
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
  SOUND_3D_LISTENER Listener;
  SOUND_MUSIC_STATE Music;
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
// The level (hundredths of dB) and pan that a buffer's volume and pan give:
// folded into one level and pan for a 3D buffer and for a device buffer of
// one or two channels.
void SoundBufferLevelAndPan(const SOUNDBUFFER* buffer, int* level, int* pan);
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

// ---------------------------------------------------------- 3D sound
int SetSoundBuffer3DPosition(SOUNDBUFFER* buffer, const float position[3]);
int SetSoundBuffer3DRadius(SOUNDBUFFER* buffer, float radius);
int SetSoundBuffer3DVelocity(SOUNDBUFFER* buffer, const float velocity[3]);
int UpdateSoundBuffer3D(SOUNDBUFFER* buffer, int force);
int Setup3DEmitter(SOUNDBUFFER* buffer, SOUNDBUFFER* source, int is3D);
int UpdateSoundBuffer3DPlatform(SOUNDBUFFER* buffer);
int ProcessSoundBufferReverbIdle(SOUNDBUFFER* buffer);
// XAudio2's part: the X3DAudio calculation applied to the voice, and the
// reverb of a 3D buffer switched off (-1 when it has none).
int UpdateSoundBuffer3DXAudio2(SOUNDBUFFER* buffer);
int DisableSoundBufferReverb(SOUNDBUFFER* buffer);
// The listener of the simple model, as the module's start sets it.
void InitSound3DListener(SOUND_3D_LISTENER* listener);
// The 3D level (hundredths of dB, -10000..0): the buffer's channel-0 volume
// at its 3D volume factor; and its pan with the 3D pan factor added.
int Sound3DLevel(const SOUNDBUFFER* buffer);
int Sound3DPan(const SOUNDBUFFER* buffer);

// ---------------------------------------------------------- music handles
int IsMusicHandlePlaying(int handle);
int GetMusicPlayState(MUSIC_HANDLE_DATA* music);
int StopMusicHandle(int handle);
int DeleteLibraryBgmHandle();
int StopMusicOutput(MUSIC_HANDLE_DATA* music);
int ReleaseMusicSegment(MUSIC_HANDLE_DATA* music);
int OnMidiMciNotify();
int UpdateMusicPlayFlags(MUSIC_HANDLE_DATA* music);

// ---------------------------------------------------------- soft sounds
// Wave data of 8 or 16-bit integer PCM or float, one or two channels, held
// and edited in memory, and players fed from a ring of queued samples.
int MakeSoftSound(int playerFlag, int channels, int bits, int rate, LONGLONG sampleNum, int floatFlag,
                  int formatSource, int asyncFlag);
int MakeSoftSoundData(int channels, int bits, int rate, LONGLONG sampleNum, int floatFlag);
int LoadSoftSound(const SOUND_LOAD_PARAMS* params, const WCHAR* path, const void* image, int size, int asyncFlag);
int AddSoftSoundData(int handle, int playerFlag, int channels, int bits, int rate, int floatFlag, DWORD countLow,
                     DWORD countHigh);
int GetSoftSoundFormat(int handle, int* channels, int* bits, int* rate, int* floatFlag);
LONGLONG GetSoftSoundSampleCount(int handle);
int CopySoftSoundData(int source, int destination);
int ConvertSoftSoundIntToFloat(int source, int destination);
int ConvertSoftSoundFloatToInt(int source, int destination);
int ResampleSoftSound(int source, int destination);
int TimeStretchSoftSound(int source, int destination);
int ConvertSoundPitchAndTime(int soundHandle, const SOUND_LOAD_PARAMS* params, int softSound, int bufferNum,
                             int asyncFlag);
int DeleteSoftSoundHandle(int handle);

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

// XAudio2 with X3DAudio and the XAudio2 reverb, over FAudio: the engine
// (version 2.8 from "XAudio2_8.dll"; 2.7 and 2.6 as COM classes), its
// mastering, submix and source voices with their callbacks, the reverb and
// volume-meter effects, the I3DL2 reverb conversion, and the X3DAudio
// calculation ("X3DAudio1_7.dll" for the COM engines).  FAudio plays
// through SDL2.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"
#include "platform/dxcommon/Unknown.h"
#include "platform/sdlaudio/WaveFormat.h"

using UINT32 = std::uint32_t;
using FLOAT32 = float;

// Passed as the channel count of a mastering voice, zero leaves the choice to the engine instead
// of asking for a silent voice.
inline constexpr UINT32 XAUDIO2_DEFAULT_CHANNELS = 0;
inline constexpr UINT32 XAUDIO2_DEFAULT_SAMPLERATE = 0;
// A processor bit mask, not a count: bit 0 selects the first processor.
inline constexpr UINT32 XAUDIO2_DEFAULT_PROCESSOR = 1;
// As an operationSet argument this applies a change at once; another value would hold it back
// until that set is committed.
inline constexpr UINT32 XAUDIO2_COMMIT_NOW = 0;
// Belongs in XAUDIO2_SEND_DESCRIPTOR::Flags. A send created without it has no filter for
// SetOutputFilterParameters to set.
inline constexpr UINT32 XAUDIO2_SEND_USEFILTER = 0x80;
// The value has its top bit set, so the cast turns it into a negative HRESULT, which is what
// failure tests look for.
inline constexpr HRESULT XAUDIO2_E_INVALID_CALL = static_cast<HRESULT>(0x88960001u);
// The engine cannot carry on after this error; its owner has to release it and build a new one
// with new voices.
inline constexpr HRESULT XAUDIO2_E_DEVICE_INVALIDATED = static_cast<HRESULT>(0x88960004u);
// One bit of a speaker mask. The channel's index is the number of lower bits set in the mask: with
// 0x3F (5.1) three bits lie below 0x8, so the low-frequency channel is index 3.
inline constexpr DWORD SPEAKER_LOW_FREQUENCY = 0x8;

// The stream category of a 2.8 mastering voice.
enum AUDIO_STREAM_CATEGORY { AudioCategory_Other = 0, AudioCategory_GameEffects = 6 };

// AudioBytes counts bytes, but the play and loop fields count sample frames: 48000 bytes of 16-bit
// stereo are 12000 frames. The voice reads pAudioData in place while it plays, so the memory must
// stay valid and unchanged until OnBufferEnd arrives for this buffer.
struct XAUDIO2_BUFFER {
  UINT32 Flags;
  UINT32 AudioBytes;
  const BYTE* pAudioData;
  UINT32 PlayBegin;
  // Zero plays to the end of the data.
  UINT32 PlayLength;
  UINT32 LoopBegin;
  // Zero loops the whole sample. Both loop positions must be zero when LoopCount is zero.
  UINT32 LoopLength;
  UINT32 LoopCount;
  // Handed back unchanged as the context of the buffer callbacks, so the owner can tell which
  // buffer they mean.
  void* pContext;
};

struct IXAudio2Voice;
// One output of a voice. The same pOutputVoice is later the destination argument that picks this
// send for its matrix and filter.
struct XAUDIO2_SEND_DESCRIPTOR {
  UINT32 Flags;
  IXAudio2Voice* pOutputVoice;
};
// A null pointer to this list sends the voice to the mastering voice, whereas a list with
// SendCount zero gives it no output.
struct XAUDIO2_VOICE_SENDS {
  UINT32 SendCount;
  XAUDIO2_SEND_DESCRIPTOR* pSends;
};
// The voice takes its own reference to pEffect, so the creator can release its reference once the
// voice exists. With InitialState FALSE the effect is in the chain but passes sound through until
// EnableEffect.
struct XAUDIO2_EFFECT_DESCRIPTOR {
  IUnknown* pEffect;
  BOOL InitialState;
  UINT32 OutputChannels;
};
// Effects run in array order, and an effect's position here is the index that the voice's effect
// methods take.
struct XAUDIO2_EFFECT_CHAIN {
  UINT32 EffectCount;
  XAUDIO2_EFFECT_DESCRIPTOR* pEffectDescriptors;
};

enum XAUDIO2_FILTER_TYPE { LowPassFilter = 0, BandPassFilter, HighPassFilter, NotchFilter };
struct XAUDIO2_FILTER_PARAMETERS {
  XAUDIO2_FILTER_TYPE Type;
  // Not in hertz but 2 * sin(pi * cutoff / sample rate), up to 1. A 1000 Hz cutoff at 48000 Hz
  // gives about 0.131; the limit of 1 is reached at a sixth of the rate, 8000 Hz.
  float Frequency;
  float OneOverQ;
};

// A device of a 2.7 engine.
struct XAUDIO2_DEVICE_DETAILS {
  WCHAR DeviceID[256];
  WCHAR DisplayName[256];
  DWORD Role;
  // Carries the speaker mask of the device, which a 2.8 caller gets from GetChannelMask instead.
  WAVEFORMATEXTENSIBLE OutputFormat;
};

// What a source voice tells its owner, on the engine's thread.
struct IXAudio2VoiceCallback {
  // A non-zero bytesRequired is the amount that must be submitted now for the voice not to run dry
  // in this pass.
  virtual void OnVoiceProcessingPassStart(UINT32 bytesRequired) = 0;
  virtual void OnVoiceProcessingPassEnd() = 0;
  // Follows the last buffer that was marked as the end of the stream, not every moment at which
  // the queue is empty.
  virtual void OnStreamEnd() = 0;
  virtual void OnBufferStart(void* context) = 0;
  // From here on the voice no longer reads the buffer's data, so it may be freed or refilled. The
  // work should be short, since it holds up the mixing of every voice of the engine.
  virtual void OnBufferEnd(void* context) = 0;
  virtual void OnLoopEnd(void* context) = 0;
  virtual void OnVoiceError(void* context, HRESULT error) = 0;

 protected:
  // Protected and not virtual: nobody can delete a callback through this interface, so its
  // lifetime stays with the owner, who must keep it alive as long as the voice.
  ~IXAudio2VoiceCallback() = default;
};

// Voices are not COM objects and have no reference count. They live until DestroyVoice, and the
// pointer is dead afterwards.
struct IXAudio2Voice {
  virtual HRESULT EnableEffect(UINT32 index, UINT32 operationSet) = 0;
  virtual HRESULT DisableEffect(UINT32 index, UINT32 operationSet) = 0;
  // Whether the effect runs.
  virtual void GetEffectState(UINT32 index, BOOL* enabled) = 0;
  // The block's size must be the one the effect expects, so the 2.7 and 2.8 reverbs take different
  // values for bytes (52 and 56).
  virtual HRESULT SetEffectParameters(UINT32 index, const void* parameters, UINT32 bytes, UINT32 operationSet) = 0;
  // The filter sits on the send to destination, so one voice can be muffled on one path and clear
  // on another.
  virtual HRESULT SetOutputFilterParameters(IXAudio2Voice* destination, const XAUDIO2_FILTER_PARAMETERS* parameters,
                                            UINT32 operationSet) = 0;
  virtual void GetOutputFilterParameters(IXAudio2Voice* destination, XAUDIO2_FILTER_PARAMETERS* parameters) = 0;
  // The channel count must equal the voice's own; it guards the length of the volumes array.
  virtual HRESULT SetChannelVolumes(UINT32 channels, const float* volumes, UINT32 operationSet) = 0;
  virtual void GetChannelVolumes(UINT32 channels, float* volumes) = 0;
  // The matrix holds sourceChannels * destinationChannels gains, with the gain from source s to
  // destination d at sourceChannels * d + s. For stereo into 5.1 that is 12 floats, and source 1
  // to destination 3 is element 2 * 3 + 1 = 7.
  virtual HRESULT SetOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels, UINT32 destinationChannels,
                                  const float* matrix, UINT32 operationSet) = 0;
  virtual void GetOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels, UINT32 destinationChannels,
                               float* matrix) = 0;
  // Voices that send to this one have to be destroyed or redirected first. The call waits for the
  // engine's thread, so it must not be made from a voice callback.
  virtual void DestroyVoice() = 0;

 protected:
  ~IXAudio2Voice() = default;
};

struct IXAudio2SourceVoice : IXAudio2Voice {
  virtual HRESULT Start(UINT32 flags, UINT32 operationSet) = 0;
  // Keeps the queued buffers and the play position, so a later Start goes on from the same place.
  // To start afresh, stop and then flush.
  virtual HRESULT Stop(UINT32 flags, UINT32 operationSet) = 0;
  // Adds to the end of the voice's queue. The second argument is only for xWMA data and is null
  // for PCM.
  virtual HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* buffer, const void* wmaBuffer) = 0;
  // On a running voice the buffer being played is kept and finishes; on a stopped voice it is
  // dropped too.
  virtual HRESULT FlushSourceBuffers() = 0;
  // Changes pitch and speed together: 2.0 is an octave up in half the time. The ratio is limited
  // by the maxFrequencyRatio given when the voice was created.
  virtual HRESULT SetFrequencyRatio(float ratio, UINT32 operationSet) = 0;
  virtual void GetFrequencyRatio(float* ratio) = 0;

 protected:
  ~IXAudio2SourceVoice() = default;
};

// Adds no methods; the separate type keeps a submix voice from being passed where a source or
// mastering voice is wanted.
struct IXAudio2SubmixVoice : IXAudio2Voice {
 protected:
  ~IXAudio2SubmixVoice() = default;
};

struct IXAudio2MasteringVoice : IXAudio2Voice {
  // The speakers of the device (2.8).
  virtual HRESULT GetChannelMask(DWORD* mask) = 0;

 protected:
  ~IXAudio2MasteringVoice() = default;
};

// What the engines of every version offer.
struct IXAudio2Engine : IUnknown {
  // With null sends the voice plays to the mastering voice, so that one has to be created first.
  // The callback may be null.
  virtual HRESULT CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* format, UINT32 flags,
                                    float maxFrequencyRatio, IXAudio2VoiceCallback* callback,
                                    const XAUDIO2_VOICE_SENDS* sends, const XAUDIO2_EFFECT_CHAIN* effects) = 0;
  // The stage orders the mixing: a submix voice can send only to submix voices of a higher stage,
  // so its input is complete before it is read.
  virtual HRESULT CreateSubmixVoice(IXAudio2SubmixVoice** voice, UINT32 channels, UINT32 rate, UINT32 flags,
                                    UINT32 stage, const XAUDIO2_VOICE_SENDS* sends,
                                    const XAUDIO2_EFFECT_CHAIN* effects) = 0;
  virtual HRESULT StartEngine() = 0;
  // Halts the processing of the whole graph without destroying voices; StartEngine resumes it.
  virtual void StopEngine() = 0;

 protected:
  ~IXAudio2Engine() = default;
};

// The engine of version 2.8.
struct IXAudio2 : IXAudio2Engine {
  // Names the device by a string, null being the default device, where the 2.7 form takes an
  // index.
  virtual HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** voice, UINT32 channels, UINT32 rate, UINT32 flags,
                                       LPCWSTR deviceId, const XAUDIO2_EFFECT_CHAIN* effects,
                                       AUDIO_STREAM_CATEGORY category) = 0;

 protected:
  ~IXAudio2() = default;
};

// The engine of versions 2.7 and 2.6 (the same interface), made through COM
// and initialised by its caller.
struct IXAudio2_7 : IXAudio2Engine {
  virtual HRESULT GetDeviceCount(UINT32* count) = 0;
  // Valid indices run from 0 to one below the count of GetDeviceCount.
  virtual HRESULT GetDeviceDetails(UINT32 index, XAUDIO2_DEVICE_DETAILS* details) = 0;
  // Has to succeed before voices are created, since COM creation passes no arguments to the
  // engine.
  virtual HRESULT Initialize(UINT32 flags, UINT32 processor) = 0;
  virtual HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** voice, UINT32 channels, UINT32 rate, UINT32 flags,
                                       UINT32 deviceIndex, const XAUDIO2_EFFECT_CHAIN* effects) = 0;

 protected:
  ~IXAudio2_7() = default;
};

// The classes of the COM engines, their engine interface, and the reverb
// class of version 2.7.
extern const GUID CLSID_XAudio2_7;
extern const GUID CLSID_XAudio2_6;
// Serves both COM classes, because the 2.6 engine is used through the same interface.
extern const IID IID_IXAudio2_7;
extern const GUID CLSID_AudioReverb_7;

// "XAudio2_8.dll"'s entries.
HRESULT XAudio2Create(IXAudio2** engine, UINT32 flags, UINT32 processor);
// The result goes into XAUDIO2_EFFECT_DESCRIPTOR::pEffect.
HRESULT CreateAudioVolumeMeter(IUnknown** effect);
HRESULT CreateAudioReverb(IUnknown** effect);

// The reverb's parameters: the 2.7 form (52 bytes); the 2.8 form adds the
// late-field flag (56 bytes).
#pragma pack(push, 1)
struct XAUDIO2FX_REVERB_PARAMETERS_7 {
  float WetDryMix;
  // In milliseconds, as is ReverbDelay, while the I3DL2 form gives both delays in seconds.
  UINT32 ReflectionsDelay;
  BYTE ReverbDelay;
  BYTE RearDelay;
  BYTE PositionLeft;
  BYTE PositionRight;
  BYTE PositionMatrixLeft;
  BYTE PositionMatrixRight;
  BYTE EarlyDiffusion;
  BYTE LateDiffusion;
  // The equaliser bytes are steps, not decibels or hertz: a gain of 8 means 0 dB and each step is
  // 1 dB.
  BYTE LowEQGain;
  // Steps of 50 Hz from 50 Hz, so 4 means 250 Hz. HighEQCutoff counts steps of 500 Hz from 1000
  // Hz.
  BYTE LowEQCutoff;
  BYTE HighEQGain;
  BYTE HighEQCutoff;
  float RoomFilterFreq;
  float RoomFilterMain;
  float RoomFilterHF;
  float ReflectionsGain;
  float ReverbGain;
  float DecayTime;
  float Density;
  float RoomSize;
};
// Holding the 2.7 form as its first member lets a caller convert a preset straight into Common and
// then set the flag behind it.
struct XAUDIO2FX_REVERB_PARAMETERS {
  XAUDIO2FX_REVERB_PARAMETERS_7 Common;
  BOOL DisableLateField;
};
struct XAUDIO2FX_REVERB_I3DL2_PARAMETERS {
  float WetDryMix;
  // In hundredths of a decibel, like the other integer levels here: -1000 is -10 dB.
  int Room;
  int RoomHF;
  float RoomRolloffFactor;
  float DecayTime;
  float DecayHFRatio;
  int Reflections;
  float ReflectionsDelay;
  int Reverb;
  float ReverbDelay;
  float Diffusion;
  float Density;
  float HFReference;
};
#pragma pack(pop)
// Two 32-bit fields, twelve bytes and eight floats: 8 + 12 + 32 = 52. A changed size would break
// the byte count passed to SetEffectParameters.
static_assert(sizeof(XAUDIO2FX_REVERB_PARAMETERS_7) == 52);
static_assert(sizeof(XAUDIO2FX_REVERB_PARAMETERS) == 56);

// The published I3DL2 reverb presets.
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_DEFAULT;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_GENERIC;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_PADDEDCELL;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_ROOM;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_BATHROOM;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_LIVINGROOM;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_STONEROOM;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_AUDITORIUM;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_CONCERTHALL;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_CAVE;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_ARENA;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_HANGAR;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_CARPETEDHALLWAY;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_HALLWAY;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_STONECORRIDOR;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_ALLEY;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_FOREST;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_CITY;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_MOUNTAINS;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_QUARRY;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_PLAIN;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_PARKINGLOT;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_SEWERPIPE;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_UNDERWATER;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_SMALLROOM;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_MEDIUMROOM;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_LARGEROOM;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_MEDIUMHALL;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_LARGEHALL;
extern const XAUDIO2FX_REVERB_I3DL2_PARAMETERS XAUDIO2FX_I3DL2_PRESET_PLATE;

// The published conversion of an I3DL2 preset into the reverb's own form
// (the 2.7 form; the 2.8 form's late-field flag is left to the caller).
void ReverbConvertI3DL2ToNative(const XAUDIO2FX_REVERB_I3DL2_PARAMETERS* i3dl2,
                                XAUDIO2FX_REVERB_PARAMETERS_7* native);

// X3DAudio.
inline constexpr int X3DAUDIO_HANDLE_BYTESIZE = 20;
using X3DAUDIO_HANDLE = BYTE[X3DAUDIO_HANDLE_BYTESIZE];
inline constexpr float X3DAUDIO_PI = 3.141592654f;
// The flags are combined to choose which results X3DAudioCalculate works out; results not asked
// for should not be read.
inline constexpr UINT32 X3DAUDIO_CALCULATE_MATRIX = 0x1;
inline constexpr UINT32 X3DAUDIO_CALCULATE_LPF_DIRECT = 0x4;
inline constexpr UINT32 X3DAUDIO_CALCULATE_LPF_REVERB = 0x8;
inline constexpr UINT32 X3DAUDIO_CALCULATE_REVERB = 0x10;
inline constexpr UINT32 X3DAUDIO_CALCULATE_DOPPLER = 0x20;
// Modifies the matrix calculation and does nothing without X3DAUDIO_CALCULATE_MATRIX.
inline constexpr UINT32 X3DAUDIO_CALCULATE_REDIRECT_TO_LFE = 0x20000;

struct X3DAUDIO_VECTOR {
  float x, y, z;
};
// Distance is normalised to 0..1, after division by the emitter's CurveDistanceScaler: with a
// scaler of 50, an emitter 25 units away is read at 0.5.
struct X3DAUDIO_DISTANCE_CURVE_POINT {
  float Distance;
  float DSPSetting;
};
// Needs at least two points in rising order, the first at distance 0 and the last at 1.
struct X3DAUDIO_DISTANCE_CURVE {
  X3DAUDIO_DISTANCE_CURVE_POINT* pPoints;
  UINT32 PointCount;
};
// Angles are full openings in radians. Inside the inner one the inner values hold, outside the
// outer one the outer values, with a blend between them.
struct X3DAUDIO_CONE {
  float InnerAngle, OuterAngle;
  float InnerVolume, OuterVolume;
  float InnerLPF, OuterLPF;
  float InnerReverb, OuterReverb;
};
// OrientFront and OrientTop must be unit vectors at right angles to each other. A null pCone hears
// equally in every direction.
struct X3DAUDIO_LISTENER {
  X3DAUDIO_VECTOR OrientFront;
  X3DAUDIO_VECTOR OrientTop;
  X3DAUDIO_VECTOR Position;
  X3DAUDIO_VECTOR Velocity;
  X3DAUDIO_CONE* pCone;
};
struct X3DAUDIO_EMITTER {
  X3DAUDIO_CONE* pCone;
  X3DAUDIO_VECTOR OrientFront;
  X3DAUDIO_VECTOR OrientTop;
  X3DAUDIO_VECTOR Position;
  X3DAUDIO_VECTOR Velocity;
  float InnerRadius;
  float InnerRadiusAngle;
  UINT32 ChannelCount;
  float ChannelRadius;
  // One angle in radians for each of ChannelCount channels; needed when the emitter has more than
  // one channel.
  float* pChannelAzimuths;
  X3DAUDIO_DISTANCE_CURVE* pVolumeCurve;
  X3DAUDIO_DISTANCE_CURVE* pLFECurve;
  X3DAUDIO_DISTANCE_CURVE* pLPFDirectCurve;
  X3DAUDIO_DISTANCE_CURVE* pLPFReverbCurve;
  X3DAUDIO_DISTANCE_CURVE* pReverbCurve;
  float CurveDistanceScaler;
  float DopplerScaler;
};
// Both input and output: the caller provides the arrays and the two channel counts before the
// call, and the calculation fills in the rest.
struct X3DAUDIO_DSP_SETTINGS {
  // Room for SrcChannelCount * DstChannelCount floats, in the order SetOutputMatrix takes.
  float* pMatrixCoefficients;
  float* pDelayTimes;
  UINT32 SrcChannelCount;
  UINT32 DstChannelCount;
  // Not yet a filter frequency: the usual step is 2 * sin(pi / 6 * coefficient), which turns 0.5
  // into about 0.518 and leaves 1 at 1.
  float LPFDirectCoefficient;
  float LPFReverbCoefficient;
  float ReverbLevel;
  // A ratio to be multiplied into the value for SetFrequencyRatio; 1 means no shift.
  float DopplerFactor;
  float EmitterToListenerAngle;
  float EmitterToListenerDistance;
  float EmitterVelocityComponent;
  float ListenerVelocityComponent;
};

// Fills the caller's 20 bytes, which X3DAudioCalculate then reads, so it must run first. The speed
// is in the units of the positions per second, about 343.5 when they are metres.
HRESULT X3DAudioInitialize(UINT32 speakerChannelMask, float speedOfSound, X3DAUDIO_HANDLE instance);
void X3DAudioCalculate(const X3DAUDIO_HANDLE instance, const X3DAUDIO_LISTENER* listener,
                       const X3DAUDIO_EMITTER* emitter, UINT32 flags, X3DAUDIO_DSP_SETTINGS* settings);

// Test hook: while a sink is set, every engine hands each block its
// mastering voice produced (interleaved float frames) to it, on the
// engine's thread; null stops it.
using XAudio2CaptureSink = void (*)(const float* frames, UINT32 frameCount, UINT32 channels, UINT32 rate);
// One call of the sink covers frameCount * channels floats: 480 stereo frames are 960 values.
void XAudio2_SetCaptureSink(XAudio2CaptureSink sink);

// Entries of "XAudio2_8.dll" and "X3DAudio1_7.dll", and the COM classes.
struct PlatformModuleExport;
const PlatformModuleExport* XAudio2_ModuleExports(std::size_t* count);
void* XAudio2_CreateEngine7();
void* XAudio2_CreateEngine6();
void* XAudio2_CreateReverb7();

// XAudio2, the output that mixes in the platform when WASAPI cannot start
// and it is selected: version 2.8 from "XAudio2_8.dll", else 2.7 or 2.6
// through COM with "X3DAudio1_7.dll"; the mastering voice, the reverb
// presets in the version's form, X3DAudio, and the 3D placement of buffers.
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/module/Module.h"
#include "platform/ole32/Ole32.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"

namespace ViRer {

namespace {

using CreateFunction = HRESULT (*)(IXAudio2**, UINT32, UINT32);
using X3DInitializeFunction = HRESULT (*)(UINT32, float, X3DAUDIO_HANDLE);
using X3DCalculateFunction = void (*)(const X3DAUDIO_HANDLE, const X3DAUDIO_LISTENER*, const X3DAUDIO_EMITTER*,
                                      UINT32, X3DAUDIO_DSP_SETTINGS*);

// Given once to X3DAudioInitialize as units per second, so positions and velocities count in
// metres for the Doppler result.
constexpr float kSpeedOfSound = 343.5f;
constexpr DWORD kAnyContext = 0x17;

// The I3DL2 presets in their published order, the forest first.
const XAUDIO2FX_REVERB_I3DL2_PARAMETERS* const kI3DL2Presets[XAUDIO2_REVERB_PRESET_COUNT] = {
    &XAUDIO2FX_I3DL2_PRESET_FOREST,        &XAUDIO2FX_I3DL2_PRESET_DEFAULT,     &XAUDIO2FX_I3DL2_PRESET_GENERIC,
    &XAUDIO2FX_I3DL2_PRESET_PADDEDCELL,    &XAUDIO2FX_I3DL2_PRESET_ROOM,        &XAUDIO2FX_I3DL2_PRESET_BATHROOM,
    &XAUDIO2FX_I3DL2_PRESET_LIVINGROOM,    &XAUDIO2FX_I3DL2_PRESET_STONEROOM,   &XAUDIO2FX_I3DL2_PRESET_AUDITORIUM,
    &XAUDIO2FX_I3DL2_PRESET_CONCERTHALL,   &XAUDIO2FX_I3DL2_PRESET_CAVE,        &XAUDIO2FX_I3DL2_PRESET_ARENA,
    &XAUDIO2FX_I3DL2_PRESET_HANGAR,        &XAUDIO2FX_I3DL2_PRESET_CARPETEDHALLWAY, &XAUDIO2FX_I3DL2_PRESET_HALLWAY,
    &XAUDIO2FX_I3DL2_PRESET_STONECORRIDOR, &XAUDIO2FX_I3DL2_PRESET_ALLEY,       &XAUDIO2FX_I3DL2_PRESET_CITY,
    &XAUDIO2FX_I3DL2_PRESET_MOUNTAINS,     &XAUDIO2FX_I3DL2_PRESET_QUARRY,      &XAUDIO2FX_I3DL2_PRESET_PLAIN,
    &XAUDIO2FX_I3DL2_PRESET_PARKINGLOT,    &XAUDIO2FX_I3DL2_PRESET_SEWERPIPE,   &XAUDIO2FX_I3DL2_PRESET_UNDERWATER,
    &XAUDIO2FX_I3DL2_PRESET_SMALLROOM,     &XAUDIO2FX_I3DL2_PRESET_MEDIUMROOM,  &XAUDIO2FX_I3DL2_PRESET_LARGEROOM,
    &XAUDIO2FX_I3DL2_PRESET_MEDIUMHALL,    &XAUDIO2FX_I3DL2_PRESET_LARGEHALL,   &XAUDIO2FX_I3DL2_PRESET_PLATE,
};

SOUND_XAUDIO2_OUTPUT& X() { return SoundSysData.Output.XAudio2; }

// The size of one reverb record by version: 56 bytes for 2.8, 52 for 2.7 and 2.6. SetupReverb
// passes the same two sizes to SetEffectParameters, so the two places have to agree.
int PresetBytes() { return X().Version == 8 ? 56 : 52; }

// Every preset in the form of the version in use; the 2.8 form's late-field
// flag is cleared.
void ConvertPresets() {
  for (int i = 0; i < XAUDIO2_REVERB_PRESET_COUNT; ++i) {
    XAUDIO2FX_REVERB_PARAMETERS p{};
    // Preset i of the table lands in slot i, so the index given to GetReverbPresetParams follows
    // the table's order and 0 is the forest.
    ReverbConvertI3DL2ToNative(kI3DL2Presets[i], &p.Common);
    p.DisableLateField = FALSE;
    // The slot is cleared in full because the copy below may be the shorter form; with 52 bytes,
    // whatever lies past them stays zero.
    std::memset(X().ReverbPresets[i], 0, sizeof(X().ReverbPresets[i]));
    std::memcpy(X().ReverbPresets[i], &p, static_cast<size_t>(PresetBytes()));
  }
}

// Releases whatever the start has made and forgets the modules' functions.
void ReleaseXAudio2() {
  SOUND_XAUDIO2_OUTPUT& x = X();
  // The voice goes before the engine that made it, and the modules go last, since the code behind
  // both objects lives in them. Source and submix voices that feed the mastering voice have to be
  // destroyed before this runs.
  if (x.MasteringVoice) x.MasteringVoice->DestroyVoice();
  if (x.Engine8) x.Engine8->Release();
  if (x.Engine7) x.Engine7->Release();
  if (x.XAudio2Dll) FreeLibrary(x.XAudio2Dll);
  if (x.X3DAudioDll) FreeLibrary(x.X3DAudioDll);
  // The reset nulls the pointers and the version, so a second call finds nothing to release. It
  // also clears the function pointers, which would otherwise point into an unloaded module.
  x = SOUND_XAUDIO2_OUTPUT{};
  SoundSysData.Output.XAudio2InUse = 0;
  SoundSysData.Output.OutputObject = nullptr;
}

// For failures that come with a result code. The code is logged in hexadecimal, then whatever the
// start had made so far is released.
int FailXAudio2(HRESULT hr) {
  WriteLogUTF16LE(u"初期化に失敗しました\n");
  WriteLogFmtUTF16LE(u"エラーコード %x", static_cast<unsigned>(hr));
  ReleaseXAudio2();
  return -1;
}

int FailMasteringVoice() {
  WriteLogUTF16LE(u"XAudio2MasteringVoiceの作成に失敗しました\n");
  ReleaseXAudio2();
  return -1;
}

// Version 2.8 from its module.
int StartXAudio2_8(HMODULE dll) {
  SOUND_XAUDIO2_OUTPUT& x = X();
  // The module is stored before anything can fail, so that ReleaseXAudio2 frees it on each of the
  // failure paths below.
  x.XAudio2Dll = dll;
  WriteLogUTF16LE(u"XAudio2_8.dll を使用します\n");
  x.CreateFunc = GetProcAddress(dll, "XAudio2Create");
  x.CreateVolumeMeterFunc = GetProcAddress(dll, "CreateAudioVolumeMeter");
  // A missing reverb entry does not stop the start. CreateReverbEffect tests for it later, and
  // then the setup of a 3D buffer is what fails.
  x.CreateReverbFunc = GetProcAddress(dll, "CreateAudioReverb");
  x.X3DInitializeFunc = GetProcAddress(dll, "X3DAudioInitialize");
  x.X3DCalculateFunc = GetProcAddress(dll, "X3DAudioCalculate");
  WriteLogUTF16LE(u"XAudio2 インターフェースの取得と初期化を行います....  ");
  // A module without its entries cannot start the engine.
  if (x.CreateFunc == nullptr || x.X3DInitializeFunc == nullptr || x.X3DCalculateFunc == nullptr)
    return FailXAudio2(E_NOINTERFACE);
  IXAudio2* engine = nullptr;
  const HRESULT hr = PlatformModule_As<CreateFunction>(x.CreateFunc)(&engine, 0, XAUDIO2_DEFAULT_PROCESSOR);
  if (FAILED(hr)) return FailXAudio2(hr);
  x.Engine8 = engine;
  // ConvertPresets and the reverb setup choose the record size by this number, so it has to be set
  // before StartXAudio2Output goes on to the presets.
  x.Version = 8;
  WriteLogUTF16LE(u"成功 Ver2.8\n");
  if (FAILED(engine->CreateMasteringVoice(&x.MasteringVoice, XAUDIO2_DEFAULT_CHANNELS,
                                          static_cast<UINT32>(SoundSysData.OutputRate), 0, nullptr, nullptr,
                                          AudioCategory_GameEffects)))
    return FailMasteringVoice();
  // The channel count was left to the platform, so the speaker layout is known only now, from the
  // voice that was made. The mask later decides the size of the 3D matrix.
  x.MasteringVoice->GetChannelMask(&x.ChannelMask);
  return 0;
}

// Version 2.7, else 2.6, through COM, with X3DAudio from its own module.
int StartXAudio2_7() {
  SOUND_XAUDIO2_OUTPUT& x = X();
  WriteLogUTF16LE(u"XAudio2 インターフェースの取得を行います....  ");
  const struct {
    const GUID* classId;
    int version;
  } classes[] = {{&CLSID_XAudio2_7, 7}, {&CLSID_XAudio2_6, 6}};
  // The newer class is tried first and the first that can be created wins. Both are asked for the
  // same interface, so the code after the loop need not tell 2.7 from 2.6 except in the log.
  for (const auto& c : classes) {
    void* engine = nullptr;
    if (SUCCEEDED(CoCreateInstance(*c.classId, nullptr, kAnyContext, IID_IXAudio2_7, &engine))) {
      x.Engine7 = static_cast<IXAudio2_7*>(engine);
      x.Version = c.version;
      break;
    }
  }
  if (x.Engine7 == nullptr) {
    WriteLogUTF16LE(u"XAudio2インターフェースの取得に失敗しました\n");
    // Nothing has been acquired at this point, so there is nothing to release.
    return -1;
  }
  WriteLogFmtUTF16LE(u"成功 Ver2.%d\n", x.Version);
  WriteLogUTF16LE(u"引き続きインターフェースの初期化処理...  ");
  // An engine made through COM needs this separate initialization before it can make voices; the
  // create function of 2.8 does both in one call.
  const HRESULT hr = x.Engine7->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR);
  if (FAILED(hr)) return FailXAudio2(hr);
  WriteLogUTF16LE(u"成功\n");
  WriteLogUTF16LE(u"X3DAudio.DLL の読み込み中... ");
  x.X3DAudioDll = LoadLibraryW(u"X3DAudio1_7.dll");
  // Without X3DAudio no 3D buffer could be placed, so the engine that already works is given up as
  // well.
  if (x.X3DAudioDll == nullptr) {
    WriteLogUTF16LE(u"失敗、X3DAudio、XAudio2は使用しません\n");
    ReleaseXAudio2();
    return -1;
  }
  WriteLogUTF16LE(u"成功\n");
  x.X3DInitializeFunc = GetProcAddress(x.X3DAudioDll, "X3DAudioInitialize");
  x.X3DCalculateFunc = GetProcAddress(x.X3DAudioDll, "X3DAudioCalculate");
  // A missing X3DAudio entry is handled like a failed voice, with the same log line. The test for
  // the entries comes first, so no voice is made when one is absent.
  if (x.X3DInitializeFunc == nullptr || x.X3DCalculateFunc == nullptr ||
      FAILED(x.Engine7->CreateMasteringVoice(&x.MasteringVoice, XAUDIO2_DEFAULT_CHANNELS,
                                             static_cast<UINT32>(SoundSysData.OutputRate), 0, 0, nullptr)))
    return FailMasteringVoice();
  XAUDIO2_DEVICE_DETAILS details{};
  // The mastering voice of this version has no call for its channel mask, so the mask comes from
  // the details of device 0, the device index the voice was created with.
  if (SUCCEEDED(x.Engine7->GetDeviceDetails(0, &details))) {
    const WAVEFORMATEX& f = details.OutputFormat.Format;
    WriteLogFmtUTF16LE(u"Device Name : %s", details.DisplayName);
    WriteLogFmtUTF16LE(u"チャンネル数:%d", f.nChannels);
    WriteLogFmtUTF16LE(u"ビット精度:%dbit", f.wBitsPerSample);
    WriteLogFmtUTF16LE(u"サンプリングレート:%dHz", static_cast<int>(f.nSamplesPerSec));
    x.ChannelMask = details.OutputFormat.dwChannelMask;
  }
  return 0;
}

}  // namespace

int StartXAudio2Output() {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  WriteLogUTF16LE(u"XAudio2 の初期化を行います\n");
  // Starting from an empty record lets the failure paths release exactly what this start has made.
  X() = SOUND_XAUDIO2_OUTPUT{};
  HMODULE dll = LoadLibraryW(u"XAudio2_8.dll");
  // The module's presence alone decides the path: if it loads but its engine fails, the start ends
  // with -1 and the COM versions are not tried.
  if ((dll ? StartXAudio2_8(dll) : StartXAudio2_7()) != 0) return -1;
  ConvertPresets();
  // GetReverbPresetParams answers only while this flag is set, so it is raised after the presets
  // have been converted.
  o.XAudio2InUse = 1;
  o.OutputObject = X().Engine8 ? static_cast<void*>(X().Engine8) : static_cast<void*>(X().Engine7);
  o.OutputKind = SOUND_OUTPUT_XAUDIO2;
  // Each set bit of the mask is one speaker: 0x3 gives 2 channels, 0x3F gives 6.
  // UpdateSoundBuffer3DXAudio2 uses the count as its destination width, so it must match the mask
  // X3DAudio is initialized with.
  SoundSysData.SpeakerChannels = std::popcount(X().ChannelMask);
  PlatformModule_As<X3DInitializeFunction>(X().X3DInitializeFunc)(X().ChannelMask, kSpeedOfSound, X().X3DInstance);
  return 0;
}

int EndXAudio2Output() {
  // A release on an empty record does nothing, so this may follow a failed start or an earlier
  // end.
  ReleaseXAudio2();
  return 0;
}

void FillX3DAudioListener() {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  // The reset also puts the position and velocity back to zero. X3DAudio needs front and top to be
  // unit vectors at right angles; here they are +Z and +Y.
  o.X3DListener = X3DAUDIO_LISTENER{};
  o.X3DListener.OrientFront = {0.0f, 0.0f, 1.0f};
  o.X3DListener.OrientTop = {0.0f, 1.0f, 0.0f};
  // The angles are in radians, 150 and 330 degrees. The pairs after them are inner and outer
  // volume, low-pass and reverb, so a sound outside the outer angle is heard at 0.75 of its
  // volume.
  o.X3DListenerCone = {2.6179940f, 5.7595868f, 1.0f, 0.75f, 0.0f, 0.25f, 0.708f, 1.0f};
  // The listener keeps a pointer, not a copy, which is why the cone lives beside it in the output
  // state rather than on the stack.
  o.X3DListener.pCone = &o.X3DListenerCone;
}

int GetReverbPresetParams(void* record, int index) {
  if (!SoundSysData.Output.XAudio2InUse) return -1;
  // A null record is answered with success before the index is looked at, so such a call tells
  // only whether XAudio2 is in use.
  if (record == nullptr) return 0;
  if (index < 0 || index >= XAUDIO2_REVERB_PRESET_COUNT) return -1;
  // The caller's record must have room for the form in use, up to 56 bytes.
  std::memcpy(record, X().ReverbPresets[index], static_cast<size_t>(PresetBytes()));
  return 0;
}

int DisableSoundBufferReverb(SOUNDBUFFER* b) {
  // A buffer without a reverb voice, such as one that is not 3D, gives -1. Effect 0 is the sole
  // entry of the chain that SetupReverb builds.
  if (b->ReverbSubmixVoice == nullptr) return -1;
  static_cast<IXAudio2SubmixVoice*>(b->ReverbSubmixVoice)->DisableEffect(0, XAUDIO2_COMMIT_NOW);
  return 0;
}

namespace {

X3DAUDIO_VECTOR Vector(const float* v) { return {v[0], v[1], v[2]}; }

X3DAUDIO_DISTANCE_CURVE* Curve(const SOUND_3D_CURVE& c, X3DAUDIO_DISTANCE_CURVE* into) {
  // An empty curve becomes a null pointer, which makes X3DAudio use its own default curve for that
  // value.
  if (c.Points == nullptr || c.PointCount <= 0) return nullptr;
  // The points are reinterpreted in place rather than copied, so both point types must have the
  // same layout and the buffer's points must stay valid through the calculation.
  static_assert(sizeof(SOUND_3D_CURVE_POINT) == sizeof(X3DAUDIO_DISTANCE_CURVE_POINT));
  *into = {reinterpret_cast<X3DAUDIO_DISTANCE_CURVE_POINT*>(const_cast<SOUND_3D_CURVE_POINT*>(c.Points)),
           static_cast<UINT32>(c.PointCount)};
  return into;
}

XAUDIO2_FILTER_PARAMETERS LowPass(float coefficient) {
  // Turns X3DAudio's coefficient into the filter's frequency: 1 gives 2 * sin(30 degrees) = 1.0,
  // the filter fully open, 0.5 gives about 0.518, and 0 closes it.
  return {LowPassFilter, 2.0f * std::sin(X3DAUDIO_PI / 6.0f * coefficient), 1.0f};
}

}  // namespace

int UpdateSoundBuffer3DXAudio2(SOUNDBUFFER* b) {
  SOUND_XAUDIO2_OUTPUT& x = X();
  auto* voice = static_cast<IXAudio2SourceVoice*>(b->PlatformObject);
  // A buffer without a voice, or an output that is not XAudio2, has nothing to place, and that
  // counts as success.
  if (voice == nullptr || x.X3DCalculateFunc == nullptr) return 0;
  float matrix[256] = {};
  X3DAUDIO_DSP_SETTINGS dsp{};
  dsp.pMatrixCoefficients = matrix;
  dsp.SrcChannelCount = b->Format.nChannels;
  dsp.DstChannelCount = static_cast<UINT32>(SoundSysData.SpeakerChannels);
  // The matrix takes one coefficient for each pair of source and speaker channels. Stereo into 6
  // speakers uses 12 of the 256; a larger product than the array holds leaves the voice as it was.
  if (dsp.SrcChannelCount * dsp.DstChannelCount > 256) return 0;
  const SOUND_3D_EMITTER& e = b->Emitter;
  // X3DAudio wants its own cone type, so the values are copied across in its member order. The
  // emitter's Cone has to be set by this point.
  X3DAUDIO_CONE cone{e.Cone->InnerAngle, e.Cone->OuterAngle, e.Cone->InnerVolume, e.Cone->OuterVolume,
                     e.Cone->InnerLPF,   e.Cone->OuterLPF,   e.Cone->InnerReverb, e.Cone->OuterReverb};
  // The emitter holds pointers to these and to the cone, so they have to live until the
  // calculation below has returned.
  X3DAUDIO_DISTANCE_CURVE curves[5];
  X3DAUDIO_EMITTER emitter{&cone,
                           Vector(e.OrientFront),
                           Vector(e.OrientTop),
                           Vector(e.Position),
                           Vector(e.Velocity),
                           e.InnerRadius,
                           e.InnerRadiusAngle,
                           static_cast<UINT32>(e.ChannelCount),
                           e.ChannelRadius,
                           e.ChannelAzimuths,
                           Curve(e.VolumeCurve, &curves[0]),
                           Curve(e.LFECurve, &curves[1]),
                           Curve(e.LPFDirectCurve, &curves[2]),
                           Curve(e.LPFReverbCurve, &curves[3]),
                           Curve(e.ReverbCurve, &curves[4]),
                           e.CurveDistanceScaler,
                           e.DopplerScaler};
  UINT32 flags = X3DAUDIO_CALCULATE_MATRIX | X3DAUDIO_CALCULATE_LPF_DIRECT | X3DAUDIO_CALCULATE_LPF_REVERB |
                 X3DAUDIO_CALCULATE_REVERB | X3DAUDIO_CALCULATE_DOPPLER;
  // Redirecting to the low-frequency channel makes sense only where the speaker layout has one, so
  // the flag depends on the mask.
  if (x.ChannelMask & SPEAKER_LOW_FREQUENCY) flags |= X3DAUDIO_CALCULATE_REDIRECT_TO_LFE;
  // The results come back through dsp: the coefficients in matrix, and the Doppler factor, reverb
  // level and two low-pass coefficients in its own members.
  PlatformModule_As<X3DCalculateFunction>(x.X3DCalculateFunc)(x.X3DInstance, &SoundSysData.Output.X3DListener, &emitter, flags, &dsp);
  const XAUDIO2_FILTER_PARAMETERS direct = LowPass(dsp.LPFDirectCoefficient);
  const XAUDIO2_FILTER_PARAMETERS reverb = LowPass(dsp.LPFReverbCoefficient);
  voice->SetFrequencyRatio(dsp.DopplerFactor, XAUDIO2_COMMIT_NOW);
  voice->SetOutputMatrix(x.MasteringVoice, dsp.SrcChannelCount, dsp.DstChannelCount, matrix, XAUDIO2_COMMIT_NOW);
  auto* submix = static_cast<IXAudio2SubmixVoice*>(b->ReverbSubmixVoice);
  if (submix != nullptr) {
    float levels[64];
    // The submix voice has as many channels as the buffer, so this matrix is square: a stereo
    // buffer fills 4 coefficients, each with the same reverb level.
    const UINT32 n = dsp.SrcChannelCount * dsp.SrcChannelCount;
    for (UINT32 i = 0; i < n && i < 64; ++i) levels[i] = dsp.ReverbLevel;
    voice->SetOutputMatrix(submix, dsp.SrcChannelCount, dsp.SrcChannelCount, levels, XAUDIO2_COMMIT_NOW);
    voice->SetOutputFilterParameters(submix, &reverb, XAUDIO2_COMMIT_NOW);
  }
  // Direct and reverb paths carry separate filters, one for each send. A send accepts one only if
  // it was made with XAUDIO2_SEND_USEFILTER, which Setup does for 3D buffers.
  voice->SetOutputFilterParameters(x.MasteringVoice, &direct, XAUDIO2_COMMIT_NOW);
  return 0;
}

}  // namespace ViRer

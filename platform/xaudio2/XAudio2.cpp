/*
 * Implements XAudio2 engines, voices and effects and the X3DAudio calls by wrapping FAudio and
 * F3DAudio. An engine object holds an EngineCore, which turns sends, effect chains and formats
 * into FAudio's structures, creates the FAudio voice and pairs it with a wrapper; later calls on
 * the wrapper go to that voice, and its codes come back as HRESULTs. Engines and effects are
 * reference counted, while a voice lives until DestroyVoice. The engine also hooks FAudio's
 * processing step, so that a capture sink shared by the engines sees the finished mix once a
 * mastering voice exists.
 */
#include "platform/xaudio2/XAudio2.h"

#include <F3DAudio.h>
#include <FAPO.h>
#include <FAudio.h>
#include <FAudioFX.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "platform/module/Module.h"

const GUID CLSID_XAudio2_7 = {0x5A508685, 0xA254, 0x4FBA, {0x9B, 0x82, 0x9A, 0x24, 0xB0, 0x03, 0x06, 0xAF}};
const GUID CLSID_XAudio2_6 = {0xDB05EA35, 0x0329, 0x4D4B, {0xA5, 0x3A, 0x6D, 0xEA, 0xD0, 0x3D, 0x38, 0x52}};
const IID IID_IXAudio2_7 = {0x8BCF1F58, 0x9FE7, 0x4583, {0x8A, 0xC6, 0xE2, 0xAD, 0xC4, 0x65, 0xC8, 0xBB}};
// FAudio's own reverb class stands for the 2.7 reverb class.
const GUID CLSID_AudioReverb_7 = [] {
  GUID g{};
  // The two GUID structs are distinct types, so the bytes are copied; the assertion keeps that
  // copy within both.
  static_assert(sizeof(FAudioGUID) == sizeof(GUID));
  std::memcpy(&g, &FAudioFX_CLSID_AudioReverb, sizeof(g));
  return g;
}();

namespace {

// Atomic because callers set it while the engine procedure reads it on FAudio's audio thread.
std::atomic<XAudio2CaptureSink> g_CaptureSink{nullptr};

// The stand-in's own interface of an effect object, so that a voice finds
// the FAudio effect behind an IUnknown it is given.
const IID IID_StandInEffect = {0x3f0c54a1, 0x77d2, 0x4b6e, {0x9a, 0x41, 0x52, 0x8e, 0x0b, 0x6c, 0x1d, 0x93}};

// The reference count and QueryInterface of the stand-in's objects: each
// answers IUnknown and its own interface.
template <class Interface>
class Counted : public Interface {
 public:
  explicit Counted(const IID& iid) : iid_(iid) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // An IID for which PlatformCOM_IsInterfaceRefused returns true gets E_NOINTERFACE even if the
    // object has that interface. A reference is added only on success.
    if ((iid == IID_IUnknown || iid == iid_) && !PlatformCOM_IsInterfaceRefused(iid)) {
      AddRef();
      *out = static_cast<Interface*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local because the object may be gone before the return. The atomic decrement lets
    // just one caller see zero and delete.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // Protected, so that an object ends through Release and not through a delete from outside.
  virtual ~Counted() = default;

 private:
  IID iid_;
  // Starts at one: the creator holds the first reference, so a factory hands out the new object
  // without an AddRef.
  std::atomic<ULONG> refs_{1};
};

// Lets a FAPO travel as an IUnknown, with the size of its parameter block beside it. It takes over
// the reference that the create function returned and gives it back in its destructor.
class Effect final : public Counted<IUnknown> {
 public:
  Effect(FAPO* apo, UINT32 parameterBytes) : Counted(IID_StandInEffect), apo_(apo), parameterBytes_(parameterBytes) {}
  FAPO* Apo() const { return apo_; }
  UINT32 ParameterBytes() const { return parameterBytes_; }

 private:
  ~Effect() override { apo_->Release(apo_); }
  FAPO* apo_;
  UINT32 parameterBytes_;
};

// Asks for the private IID, so an object of another kind yields null instead of a bad cast. The
// reference from QueryInterface is dropped at once: the result is borrowed and stays valid only
// while the caller's own reference does.
Effect* AsEffect(IUnknown* unknown) {
  void* found = nullptr;
  if (unknown == nullptr || FAILED(unknown->QueryInterface(IID_StandInEffect, &found))) return nullptr;
  unknown->Release();
  return static_cast<Effect*>(static_cast<IUnknown*>(found));
}

HRESULT MakeEffect(uint32_t (*create)(FAPO**, uint32_t), UINT32 parameterBytes, IUnknown** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  FAPO* apo = nullptr;
  if (create(&apo, 0) != 0 || apo == nullptr) return E_FAIL;
  *out = new (std::nothrow) Effect(apo, parameterBytes);
  if (*out == nullptr) {
    // No Effect exists to own the FAPO at this point, so its reference is given back by hand.
    apo->Release(apo);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// A failure code keeps its bit pattern: 0x88960001 has the top bit set and so becomes a negative
// HRESULT, which FAILED recognises.
HRESULT Result(uint32_t code) { return code == 0 ? S_OK : static_cast<HRESULT>(code); }

// What every voice is underneath: the FAudio voice and its effects'
// parameter sizes.
class VoiceCore {
 public:
  // The destructor leaves the FAudio voice alone, so a wrapper whose creation failed can simply be
  // deleted. DestroyVoice is what ends the voice.
  virtual ~VoiceCore() = default;
  FAudioVoice* voice = nullptr;
  // One entry per effect in chain order, so the effect index of a call finds its own size.
  std::vector<UINT32> effectBytes;
};

// A cross cast: the interface and VoiceCore are unrelated bases that meet only in VoiceOf, so the
// lookup needs the run-time type. A null voice gives null, which is passed on to FAudio as null.
FAudioVoice* Underlying(IXAudio2Voice* v) {
  auto* core = dynamic_cast<VoiceCore*>(v);
  return core ? core->voice : nullptr;
}

// The calls shared by the three voice kinds. They rely on voice being set, which EngineCore does
// before it hands out a wrapper.
template <class Interface>
class VoiceOf : public Interface, public VoiceCore {
 public:
  HRESULT EnableEffect(UINT32 index, UINT32 set) override { return Result(FAudioVoice_EnableEffect(voice, index, set)); }
  HRESULT DisableEffect(UINT32 index, UINT32 set) override {
    return Result(FAudioVoice_DisableEffect(voice, index, set));
  }
  void GetEffectState(UINT32 index, BOOL* enabled) override {
    int32_t on = 0;
    FAudioVoice_GetEffectState(voice, index, &on);
    *enabled = on;
  }
  // FAudio's reverb takes the common 52 bytes of either form.
  HRESULT SetEffectParameters(UINT32 index, const void* parameters, UINT32 bytes, UINT32 set) override {
    // Also covers a voice made without an effect chain, where index 0 is already out of range.
    if (index >= effectBytes.size()) return XAUDIO2_E_INVALID_CALL;
    // Cuts a longer block to the size recorded for the effect: 56 bytes given to a 52-byte effect
    // become 52. A smaller size is passed on unchanged.
    if (bytes > effectBytes[index]) bytes = effectBytes[index];
    return Result(FAudioVoice_SetEffectParameters(voice, index, parameters, bytes, set));
  }
  HRESULT SetOutputFilterParameters(IXAudio2Voice* to, const XAUDIO2_FILTER_PARAMETERS* p, UINT32 set) override {
    // The type is cast by value, so both enumerations have to number their filters alike.
    FAudioFilterParameters f{static_cast<FAudioFilterType>(p->Type), p->Frequency, p->OneOverQ};
    return Result(FAudioVoice_SetOutputFilterParameters(voice, Underlying(to), &f, set));
  }
  void GetOutputFilterParameters(IXAudio2Voice* to, XAUDIO2_FILTER_PARAMETERS* p) override {
    FAudioFilterParameters f{};
    FAudioVoice_GetOutputFilterParameters(voice, Underlying(to), &f);
    *p = {static_cast<XAUDIO2_FILTER_TYPE>(f.Type), f.Frequency, f.OneOverQ};
  }
  HRESULT SetChannelVolumes(UINT32 channels, const float* volumes, UINT32 set) override {
    return Result(FAudioVoice_SetChannelVolumes(voice, channels, volumes, set));
  }
  void GetChannelVolumes(UINT32 channels, float* volumes) override {
    FAudioVoice_GetChannelVolumes(voice, channels, volumes);
  }
  HRESULT SetOutputMatrix(IXAudio2Voice* to, UINT32 from, UINT32 into, const float* matrix, UINT32 set) override {
    return Result(FAudioVoice_SetOutputMatrix(voice, Underlying(to), from, into, matrix, set));
  }
  void GetOutputMatrix(IXAudio2Voice* to, UINT32 from, UINT32 into, float* matrix) override {
    FAudioVoice_GetOutputMatrix(voice, Underlying(to), from, into, matrix);
  }
  void DestroyVoice() override {
    // FAudio lets go of the voice first, because a source voice's callback slots live inside this
    // object and must stay valid until then. The wrapper must not be used after this call.
    FAudioVoice_DestroyVoice(voice);
    delete this;
  }
};

// FAudio's callbacks handed on to the owner's interface.
struct CallbackBridge {
  // Must stay the first member: FAudio hands back the address of the slots, and To turns that same
  // address into the bridge around them.
  FAudioVoiceCallback slots;
  IXAudio2VoiceCallback* to;
};
IXAudio2VoiceCallback* To(FAudioVoiceCallback* c) { return reinterpret_cast<CallbackBridge*>(c)->to; }
void OnBufferEnd(FAudioVoiceCallback* c, void* context) { To(c)->OnBufferEnd(context); }
void OnBufferStart(FAudioVoiceCallback* c, void* context) { To(c)->OnBufferStart(context); }
void OnLoopEnd(FAudioVoiceCallback* c, void* context) { To(c)->OnLoopEnd(context); }
void OnStreamEnd(FAudioVoiceCallback* c) { To(c)->OnStreamEnd(); }
void OnVoiceError(FAudioVoiceCallback* c, void* context, uint32_t error) {
  To(c)->OnVoiceError(context, static_cast<HRESULT>(error));
}
void OnPassEnd(FAudioVoiceCallback* c) { To(c)->OnVoiceProcessingPassEnd(); }
void OnPassStart(FAudioVoiceCallback* c, uint32_t bytes) { To(c)->OnVoiceProcessingPassStart(bytes); }

class SourceVoice final : public VoiceOf<IXAudio2SourceVoice> {
 public:
  explicit SourceVoice(IXAudio2VoiceCallback* callback) {
    // The order is that of FAudio's struct, with end before start in each pair. Several slots
    // share a signature, so swapping OnBufferEnd and OnBufferStart would still compile.
    bridge.slots = {OnBufferEnd, OnBufferStart, OnLoopEnd, OnStreamEnd, OnVoiceError, OnPassEnd, OnPassStart};
    bridge.to = callback;
  }
  HRESULT Start(UINT32 flags, UINT32 set) override { return Result(FAudioSourceVoice_Start(voice, flags, set)); }
  HRESULT Stop(UINT32 flags, UINT32 set) override { return Result(FAudioSourceVoice_Stop(voice, flags, set)); }
  HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* b, const void*) override {
    // Only the descriptor is rebuilt. Samples and context go on as the caller's pointers, so the
    // sample memory has to last while the buffer is queued, and the context comes back unchanged
    // in the buffer callbacks.
    const FAudioBuffer f{b->Flags,     b->AudioBytes, b->pAudioData, b->PlayBegin, b->PlayLength,
                         b->LoopBegin, b->LoopLength, b->LoopCount,  b->pContext};
    return Result(FAudioSourceVoice_SubmitSourceBuffer(voice, &f, nullptr));
  }
  HRESULT FlushSourceBuffers() override { return Result(FAudioSourceVoice_FlushSourceBuffers(voice)); }
  HRESULT SetFrequencyRatio(float ratio, UINT32 set) override {
    return Result(FAudioSourceVoice_SetFrequencyRatio(voice, ratio, set));
  }
  void GetFrequencyRatio(float* ratio) override { FAudioSourceVoice_GetFrequencyRatio(voice, ratio); }
  CallbackBridge bridge{};
};

class SubmixVoice final : public VoiceOf<IXAudio2SubmixVoice> {};

class MasteringVoice final : public VoiceOf<IXAudio2MasteringVoice> {
 public:
  HRESULT GetChannelMask(DWORD* mask) override {
    uint32_t m = 0;
    const HRESULT hr = Result(FAudioMasteringVoice_GetChannelMask(voice, &m));
    *mask = m;
    return hr;
  }
};

// The sends and effect chain in FAudio's form, alive while a voice is made.
struct VoiceLinks {
  // sendList and chain point into these vectors, so the object has to outlive the FAudio create
  // call and must not be copied: a copy would still point into the original.
  std::vector<FAudioSendDescriptor> sends;
  std::vector<FAudioEffectDescriptor> effects;
  FAudioVoiceSends sendList{};
  FAudioEffectChain chain{};
  std::vector<UINT32> effectBytes;
  bool ok = true;

  VoiceLinks(const XAUDIO2_VOICE_SENDS* s, const XAUDIO2_EFFECT_CHAIN* e) {
    if (s != nullptr)
      for (UINT32 i = 0; i < s->SendCount; ++i) sends.push_back({s->pSends[i].Flags, Underlying(s->pSends[i].pOutputVoice)});
    if (e != nullptr)
      for (UINT32 i = 0; i < e->EffectCount; ++i) {
        Effect* effect = AsEffect(e->pEffectDescriptors[i].pEffect);
        if (effect == nullptr) {
          // One effect without a wrapper makes the whole creation fail with E_INVALIDARG. The
          // shortened chain is not used, since EngineCore checks ok before it creates anything.
          ok = false;
          continue;
        }
        effects.push_back({effect->Apo(), e->pEffectDescriptors[i].InitialState, e->pEffectDescriptors[i].OutputChannels});
        effectBytes.push_back(effect->ParameterBytes());
      }
    // Taken only after the loops, since push_back can move the elements and leave an earlier
    // data() pointer dangling.
    sendList = {static_cast<uint32_t>(sends.size()), sends.data()};
    chain = {static_cast<uint32_t>(effects.size()), effects.data()};
  }
  // Null and an empty list differ: with null a voice plays into the mastering voice, while a list
  // of zero sends gives it no output. Null is therefore passed on as null.
  const FAudioVoiceSends* Sends(const XAUDIO2_VOICE_SENDS* s) const { return s ? &sendList : nullptr; }
  const FAudioEffectChain* Chain(const XAUDIO2_EFFECT_CHAIN* e) const { return e ? &chain : nullptr; }
};

FAudioWaveFormatEx ToFAudio(const WAVEFORMATEX* f) {
  return {f->wFormatTag, f->nChannels, f->nSamplesPerSec, f->nAvgBytesPerSec, f->nBlockAlign, f->wBitsPerSample, 0};
}

// The last step of each voice creation. It takes over the wrapper, deleting it on failure and
// storing it in out on success; the callers have already set out to null, so it stays null after a
// failure.
template <class Voice, class Out>
HRESULT Keep(Voice* made, uint32_t code, std::vector<UINT32> effectBytes, Out** out) {
  if (code != 0) {
    delete made;
    return Result(code);
  }
  made->effectBytes = std::move(effectBytes);
  *out = made;
  return S_OK;
}

// The engine of either version: voice creation, start and stop, and the
// capture of what the mastering voice produces.
class EngineCore {
 public:
  // The address of this core becomes the procedure's user pointer, so the core must not move while
  // the FAudio engine can still run it.
  explicit EngineCore(FAudio* audio) : audio_(audio) { FAudio_SetEngineProcedureEXT(audio_, Procedure, this); }
  ~EngineCore() { FAudio_Release(audio_); }

  HRESULT SourceVoiceOf(IXAudio2SourceVoice** out, const WAVEFORMATEX* format, UINT32 flags, float maxRatio,
                        IXAudio2VoiceCallback* callback, const XAUDIO2_VOICE_SENDS* sends,
                        const XAUDIO2_EFFECT_CHAIN* effects) {
    if (out == nullptr || format == nullptr) return E_POINTER;
    *out = nullptr;
    VoiceLinks links(sends, effects);
    if (!links.ok) return E_INVALIDARG;
    // Made before the FAudio voice, because the callback slots inside it are given to the create
    // call and used for as long as the voice exists.
    auto* made = new (std::nothrow) SourceVoice(callback);
    if (made == nullptr) return E_OUTOFMEMORY;
    const FAudioWaveFormatEx f = ToFAudio(format);
    FAudioSourceVoice* v = nullptr;
    // Without a callback FAudio gets null instead of the slots, so the bridge functions, which
    // call through the owner's pointer, do not run for such a voice.
    const uint32_t code = FAudio_CreateSourceVoice(audio_, &v, &f, flags, maxRatio,
                                                   callback ? &made->bridge.slots : nullptr, links.Sends(sends),
                                                   links.Chain(effects));
    made->voice = v;
    return Keep(made, code, links.effectBytes, out);
  }
  HRESULT SubmixVoiceOf(IXAudio2SubmixVoice** out, UINT32 channels, UINT32 rate, UINT32 flags, UINT32 stage,
                        const XAUDIO2_VOICE_SENDS* sends, const XAUDIO2_EFFECT_CHAIN* effects) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    VoiceLinks links(sends, effects);
    if (!links.ok) return E_INVALIDARG;
    auto* made = new (std::nothrow) SubmixVoice;
    if (made == nullptr) return E_OUTOFMEMORY;
    FAudioSubmixVoice* v = nullptr;
    const uint32_t code =
        FAudio_CreateSubmixVoice(audio_, &v, channels, rate, flags, stage, links.Sends(sends), links.Chain(effects));
    made->voice = v;
    return Keep(made, code, links.effectBytes, out);
  }
  // A 2.8 voice names its device by text (null: the default one), a 2.7
  // voice by index.
  HRESULT MasteringVoiceOf(IXAudio2MasteringVoice** out, UINT32 channels, UINT32 rate, UINT32 flags,
                           const UINT32* deviceIndex, const XAUDIO2_EFFECT_CHAIN* effects,
                           AUDIO_STREAM_CATEGORY category) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    VoiceLinks links(nullptr, effects);
    if (!links.ok) return E_INVALIDARG;
    auto* made = new (std::nothrow) MasteringVoice;
    if (made == nullptr) return E_OUTOFMEMORY;
    FAudioMasteringVoice* v = nullptr;
    // An index selects the create call that has no category argument, so the category matters only
    // when deviceIndex is null.
    const uint32_t code =
        deviceIndex ? FAudio_CreateMasteringVoice(audio_, &v, channels, rate, flags, *deviceIndex, links.Chain(effects))
                    : FAudio_CreateMasteringVoice8(audio_, &v, channels, rate, flags, nullptr, links.Chain(effects),
                                                   static_cast<FAudioStreamCategory>(category));
    made->voice = v;
    if (code == 0) {
      // Read back from the voice, because channels and rate may be passed as 0 to ask for
      // defaults, and the capture needs the actual figures.
      FAudioVoiceDetails details{};
      FAudioVoice_GetVoiceDetails(v, &details);
      channels_ = details.InputChannels;
      rate_ = details.InputSampleRate;
    }
    return Keep(made, code, links.effectBytes, out);
  }
  HRESULT Start() { return Result(FAudio_StartEngine(audio_)); }
  void Stop() { FAudio_StopEngine(audio_); }
  FAudio* Audio() const { return audio_; }

 private:
  static void Procedure(FAudioEngineCallEXT engine, FAudio* audio, float* output, void* user) {
    // With the hook in place the mix is produced through this call, so it has to run first and
    // with or without a sink; output is not filled before it.
    engine(audio, output);
    const XAudio2CaptureSink sink = g_CaptureSink.load();
    auto* self = static_cast<EngineCore*>(user);
    // channels_ is 0 until a mastering voice has been made, and until then there is no format to
    // report.
    if (sink == nullptr || self->channels_ == 0) return;
    uint32_t numerator = 0, denominator = 1;
    FAudio_GetProcessingQuantum(audio, &numerator, &denominator);
    // A pass covers numerator / denominator seconds: at a rate of 48000 and a quantum of 1/100,
    // that is 48000 * 1 / 100 = 480 frames. The product is formed in 64 bits so that it cannot
    // wrap, and a zero denominator gives 0 frames.
    const UINT32 frames = denominator ? static_cast<UINT32>(static_cast<uint64_t>(self->rate_) * numerator / denominator) : 0;
    sink(output, frames, self->channels_, self->rate_);
  }
  FAudio* audio_;
  std::atomic<UINT32> channels_{0};
  std::atomic<UINT32> rate_{0};
};

// Joins the reference count with the shared core. The last Release destroys core_, whose
// destructor releases the FAudio engine.
template <class Interface>
class EngineOf : public Counted<Interface> {
 public:
  explicit EngineOf(FAudio* audio, const IID& iid) : Counted<Interface>(iid), core_(audio) {}
  HRESULT CreateSourceVoice(IXAudio2SourceVoice** v, const WAVEFORMATEX* f, UINT32 flags, float ratio,
                            IXAudio2VoiceCallback* callback, const XAUDIO2_VOICE_SENDS* sends,
                            const XAUDIO2_EFFECT_CHAIN* effects) override {
    return core_.SourceVoiceOf(v, f, flags, ratio, callback, sends, effects);
  }
  HRESULT CreateSubmixVoice(IXAudio2SubmixVoice** v, UINT32 channels, UINT32 rate, UINT32 flags, UINT32 stage,
                            const XAUDIO2_VOICE_SENDS* sends, const XAUDIO2_EFFECT_CHAIN* effects) override {
    return core_.SubmixVoiceOf(v, channels, rate, flags, stage, sends, effects);
  }
  HRESULT StartEngine() override { return core_.Start(); }
  void StopEngine() override { core_.Stop(); }

 protected:
  EngineCore core_;
};

// The sentinel IID of the 2.8 engine: it is only made by XAudio2Create.
const IID IID_StandInXAudio2 = {0x3f0c54a2, 0x77d2, 0x4b6e, {0x9a, 0x41, 0x52, 0x8e, 0x0b, 0x6c, 0x1d, 0x94}};

class Engine8 final : public EngineOf<IXAudio2> {
 public:
  explicit Engine8(FAudio* audio) : EngineOf(audio, IID_StandInXAudio2) {}
  HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** v, UINT32 channels, UINT32 rate, UINT32 flags, LPCWSTR,
                               const XAUDIO2_EFFECT_CHAIN* effects, AUDIO_STREAM_CATEGORY category) override {
    return core_.MasteringVoiceOf(v, channels, rate, flags, nullptr, effects, category);
  }
};

class Engine7 final : public EngineOf<IXAudio2_7> {
 public:
  explicit Engine7(FAudio* audio) : EngineOf(audio, IID_IXAudio2_7) {}
  HRESULT GetDeviceCount(UINT32* count) override {
    uint32_t n = 0;
    const HRESULT hr = Result(FAudio_GetDeviceCount(core_.Audio(), &n));
    *count = n;
    return hr;
  }
  HRESULT GetDeviceDetails(UINT32 index, XAUDIO2_DEVICE_DETAILS* details) override {
    FAudioDeviceDetails d{};
    const uint32_t code = FAudio_GetDeviceDetails(core_.Audio(), index, &d);
    if (code != 0) return Result(code);
    *details = XAUDIO2_DEVICE_DETAILS{};
    // Fills elements 0 to 254 and leaves what follows at the zero set above, so both strings are
    // terminated even if the source has no zero in that range.
    for (int i = 0; i < 255; ++i) {
      details->DeviceID[i] = static_cast<WCHAR>(d.DeviceID[i]);
      details->DisplayName[i] = static_cast<WCHAR>(d.DisplayName[i]);
    }
    details->Role = static_cast<DWORD>(d.Role);
    const FAudioWaveFormatExtensible& x = d.OutputFormat;
    details->OutputFormat.Format = {x.Format.wFormatTag,  x.Format.nChannels,      x.Format.nSamplesPerSec,
                                    x.Format.nAvgBytesPerSec, x.Format.nBlockAlign, x.Format.wBitsPerSample,
                                    x.Format.cbSize};
    details->OutputFormat.Samples.wValidBitsPerSample = x.Samples.wValidBitsPerSample;
    details->OutputFormat.dwChannelMask = x.dwChannelMask;
    std::memcpy(&details->OutputFormat.SubFormat, &x.SubFormat, sizeof(GUID));
    return S_OK;
  }
  // FAudioCOMConstructEXT makes an engine without initialising it, so the caller of this form has
  // to call Initialize before creating voices. XAudio2Create hands the same two values to
  // FAudioCreate instead.
  HRESULT Initialize(UINT32 flags, UINT32 processor) override {
    return Result(FAudio_Initialize(core_.Audio(), flags, processor));
  }
  HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** v, UINT32 channels, UINT32 rate, UINT32 flags,
                               UINT32 deviceIndex, const XAUDIO2_EFFECT_CHAIN* effects) override {
    // The address marks the index as present, which keeps device 0 apart from no index at all. The
    // category just fills the parameter, as this path does not read it.
    return core_.MasteringVoiceOf(v, channels, rate, flags, &deviceIndex, effects, AudioCategory_GameEffects);
  }
};

// Both older versions share the Engine7 wrapper and differ only in the number given to FAudio. The
// result is an IUnknown pointer held as void*, so it must be cast back to IUnknown* first.
void* MakeEngine7(uint8_t version) {
  FAudio* audio = nullptr;
  if (FAudioCOMConstructEXT(&audio, version) != 0 || audio == nullptr) return nullptr;
  return static_cast<IUnknown*>(new (std::nothrow) Engine7(audio));
}

F3DAUDIO_VECTOR V(const X3DAUDIO_VECTOR& v) { return {v.x, v.y, v.z}; }
// Fills storage that the caller provides and returns its address, so that storage has to last as
// long as the result is used. A null cone stays null, which means no directivity.
F3DAUDIO_CONE* C(X3DAUDIO_CONE* cone, F3DAUDIO_CONE* into) {
  if (cone == nullptr) return nullptr;
  *into = {cone->InnerAngle, cone->OuterAngle, cone->InnerVolume, cone->OuterVolume,
           cone->InnerLPF,   cone->OuterLPF,   cone->InnerReverb, cone->OuterReverb};
  return into;
}
// Curve passes the caller's point array through by a pointer cast, without a copy. Equal element
// sizes are what keep the points after the first one in step.
static_assert(sizeof(X3DAUDIO_DISTANCE_CURVE_POINT) == sizeof(F3DAUDIO_DISTANCE_CURVE_POINT));
F3DAUDIO_DISTANCE_CURVE* Curve(const X3DAUDIO_DISTANCE_CURVE* c, F3DAUDIO_DISTANCE_CURVE* into) {
  if (c == nullptr) return nullptr;
  *into = {reinterpret_cast<F3DAUDIO_DISTANCE_CURVE_POINT*>(c->pPoints), c->PointCount};
  return into;
}

}  // namespace

void* XAudio2_CreateEngine7() { return MakeEngine7(7); }
void* XAudio2_CreateEngine6() { return MakeEngine7(6); }

void* XAudio2_CreateReverb7() {
  IUnknown* effect = nullptr;
  // The reference created with the effect passes to the caller.
  return SUCCEEDED(CreateAudioReverb(&effect)) ? effect : nullptr;
}

HRESULT XAudio2Create(IXAudio2** engine, UINT32 flags, UINT32 processor) {
  if (engine == nullptr) return E_POINTER;
  *engine = nullptr;
  FAudio* audio = nullptr;
  const uint32_t code = FAudioCreate(&audio, flags, static_cast<FAudioProcessor>(processor));
  // A zero code without an engine becomes E_FAIL, so that the caller is not told S_OK while the
  // engine pointer is null.
  if (code != 0 || audio == nullptr) return code ? Result(code) : E_FAIL;
  *engine = new (std::nothrow) Engine8(audio);
  if (*engine == nullptr) {
    FAudio_Release(audio);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CreateAudioVolumeMeter(IUnknown** effect) {
  return MakeEffect(&FAudioCreateVolumeMeter, sizeof(FAudioFXVolumeMeterLevels), effect);
}

HRESULT CreateAudioReverb(IUnknown** effect) {
  return MakeEffect(&FAudioCreateReverb, sizeof(FAudioFXReverbParameters), effect);
}

void ReverbConvertI3DL2ToNative(const XAUDIO2FX_REVERB_I3DL2_PARAMETERS* i3dl2, XAUDIO2FX_REVERB_PARAMETERS_7* native) {
  static_assert(sizeof(FAudioFXReverbI3DL2Parameters) == sizeof(XAUDIO2FX_REVERB_I3DL2_PARAMETERS));
  static_assert(sizeof(FAudioFXReverbParameters) == sizeof(XAUDIO2FX_REVERB_PARAMETERS_7));
  // The FAudio types are needed to pick FAudio's overload of the same name; with the original
  // pointer types the call below would come back to this function.
  FAudioFXReverbI3DL2Parameters from;
  FAudioFXReverbParameters to;
  std::memcpy(&from, i3dl2, sizeof(from));
  ::ReverbConvertI3DL2ToNative(&from, &to);
  std::memcpy(native, &to, sizeof(to));
}

HRESULT X3DAudioInitialize(UINT32 mask, float speedOfSound, X3DAUDIO_HANDLE instance) {
  static_assert(sizeof(F3DAUDIO_HANDLE) == sizeof(X3DAUDIO_HANDLE));
  return Result(F3DAudioInitialize8(mask, speedOfSound, instance));
}

void X3DAudioCalculate(const X3DAUDIO_HANDLE instance, const X3DAUDIO_LISTENER* l, const X3DAUDIO_EMITTER* e,
                       UINT32 flags, X3DAUDIO_DSP_SETTINGS* s) {
  // The cones here and the curves below back the pointers inside listener and emitter, so they
  // have to last until F3DAudioCalculate returns.
  F3DAUDIO_CONE listenerCone, emitterCone;
  F3DAUDIO_LISTENER listener{V(l->OrientFront), V(l->OrientTop), V(l->Position), V(l->Velocity),
                             C(l->pCone, &listenerCone)};
  F3DAUDIO_DISTANCE_CURVE curves[5];
  F3DAUDIO_EMITTER emitter{C(e->pCone, &emitterCone),
                           V(e->OrientFront),
                           V(e->OrientTop),
                           V(e->Position),
                           V(e->Velocity),
                           e->InnerRadius,
                           e->InnerRadiusAngle,
                           e->ChannelCount,
                           e->ChannelRadius,
                           e->pChannelAzimuths,
                           Curve(e->pVolumeCurve, &curves[0]),
                           Curve(e->pLFECurve, &curves[1]),
                           Curve(e->pLPFDirectCurve, &curves[2]),
                           Curve(e->pLPFReverbCurve, &curves[3]),
                           Curve(e->pReverbCurve, &curves[4]),
                           e->CurveDistanceScaler,
                           e->DopplerScaler};
  // The matrix and delay arrays are the caller's own and are written in place, while the single
  // results land in d and are copied back below. Members not listed here start at zero.
  F3DAUDIO_DSP_SETTINGS d{s->pMatrixCoefficients, s->pDelayTimes, s->SrcChannelCount, s->DstChannelCount};
  F3DAudioCalculate(instance, &listener, &emitter, flags, &d);
  s->LPFDirectCoefficient = d.LPFDirectCoefficient;
  s->LPFReverbCoefficient = d.LPFReverbCoefficient;
  s->ReverbLevel = d.ReverbLevel;
  s->DopplerFactor = d.DopplerFactor;
  s->EmitterToListenerAngle = d.EmitterToListenerAngle;
  s->EmitterToListenerDistance = d.EmitterToListenerDistance;
  s->EmitterVelocityComponent = d.EmitterVelocityComponent;
  s->ListenerVelocityComponent = d.ListenerVelocityComponent;
}

void XAudio2_SetCaptureSink(XAudio2CaptureSink sink) { g_CaptureSink = sink; }

const PlatformModuleExport* XAudio2_ModuleExports(std::size_t* count) {
  // Static, because the caller uses the table after this function has returned. The two X3DAudio
  // functions are listed under both library names, so a lookup through either one reaches the same
  // code.
  static const PlatformModuleExport kExports[] = {
      {"XAudio2_8.dll", "XAudio2Create", PlatformModule_Proc(&XAudio2Create)},
      {"XAudio2_8.dll", "CreateAudioVolumeMeter", PlatformModule_Proc(&CreateAudioVolumeMeter)},
      {"XAudio2_8.dll", "CreateAudioReverb", PlatformModule_Proc(&CreateAudioReverb)},
      {"XAudio2_8.dll", "X3DAudioInitialize", PlatformModule_Proc(&X3DAudioInitialize)},
      {"XAudio2_8.dll", "X3DAudioCalculate", PlatformModule_Proc(&X3DAudioCalculate)},
      {"X3DAudio1_7.dll", "X3DAudioInitialize", PlatformModule_Proc(&X3DAudioInitialize)},
      {"X3DAudio1_7.dll", "X3DAudioCalculate", PlatformModule_Proc(&X3DAudioCalculate)},
  };
  *count = std::size(kExports);
  return kExports;
}

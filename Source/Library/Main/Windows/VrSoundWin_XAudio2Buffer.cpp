// Sound buffers on XAudio2: a source voice fed from the buffer's wave data
// by its callback object, a reverb submix voice for a 3D buffer, channel
// gains from volume and pan, and the stereo copy of mono data.
#include <cmath>
#include <cstring>
#include <new>

#include "platform/ole32/Ole32.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"

namespace ViRer {

// The voice callback of one buffer: it queues the buffer's data in pieces
// of at most 1/60 s as the voice asks for it.
class SOUNDBUFFER_CALLBACK final : public IXAudio2VoiceCallback {
 public:
  // The owner is kept as a bare pointer, so the buffer has to outlive this object; DestroyVoices
  // deletes it after the voice that calls it.
  explicit SOUNDBUFFER_CALLBACK(SOUNDBUFFER* owner) : owner_(owner) {}
  void OnVoiceProcessingPassStart(UINT32 bytesRequired) override;
  void OnVoiceProcessingPassEnd() override {}
  void OnStreamEnd() override {}
  void OnBufferStart(void*) override {}
  void OnBufferEnd(void* context) override {
    auto* b = static_cast<SOUNDBUFFER*>(context);
    // PlayPos moves when a piece ends, not with each sample, and takes the position up to which
    // data has been queued. A reader therefore sees it advance in steps.
    b->PlayPos = b->CompPos;
  }
  void OnLoopEnd(void*) override {}
  void OnVoiceError(void*, HRESULT) override {}

 private:
  SOUNDBUFFER* owner_;
};

void SOUNDBUFFER_CALLBACK::OnVoiceProcessingPassStart(UINT32 bytesRequired) {
  SOUNDBUFFER* b = owner_;
  auto* voice = static_cast<IXAudio2SourceVoice*>(b->PlatformObject);
  // A mono buffer that is not 3D plays from its stereo copy. The frame size below uses
  // VoiceChannels for the same reason: Format still describes the mono data.
  const BYTE* data = static_cast<const BYTE*>(b->Wave->SecondData ? b->Wave->SecondData : b->Wave->Data);
  const int frameBytes = b->Format.wBitsPerSample * b->VoiceChannels / 8;
  if (frameBytes <= 0) return;
  // At 44100 Hz a piece is 735 frames, or 2940 bytes in 16-bit stereo. The floor of 1 keeps rates
  // below 60 Hz from yielding empty pieces.
  int chunk = static_cast<int>(b->Format.nSamplesPerSec / 60);
  if (chunk < 1) chunk = 1;
  int p = b->CompPos;
  UINT32 submitted = 0;
  while (submitted < bytesRequired) {
    // The end of the data is met here: a looping buffer goes on from frame 0 within the same pass,
    // any other stops itself and queues no more.
    if (p >= b->SampleNum) {
      if (!b->Loop) {
        StopSoundBuffer(b, 0);
        break;
      }
      p = 0;
    }
    int n = std::min(chunk, b->SampleNum - p);
    // A piece is cut to the size of the whole request, not to what is left of it. A request of
    // 1764 bytes with 4-byte frames gives 441 frames, while 4000 bytes takes two pieces of 735
    // frames, 5880 bytes in total.
    if (static_cast<UINT32>(n * frameBytes) > bytesRequired) n = static_cast<int>(bytesRequired) / frameBytes;
    // A request below one frame still gets one, so that the pass ends.
    if (n < 1) n = 1;
    // The voice reads the wave data in place, so the block must stay alive while pieces are
    // queued. The last member is the context that OnBufferEnd gets back as its buffer.
    const XAUDIO2_BUFFER piece{0, static_cast<UINT32>(n * frameBytes), data + static_cast<size_t>(p) * frameBytes, 0,
                               0, 0, 0, 0, b};
    if (FAILED(voice->SubmitSourceBuffer(&piece, nullptr))) break;
    submitted += static_cast<UINT32>(n * frameBytes);
    p += n;
  }
  // The next pass continues from here. SetPosition moves the same field to seek.
  b->CompPos = p;
}

namespace {

SOUND_XAUDIO2_OUTPUT& X() { return SoundSysData.Output.XAudio2; }
IXAudio2SourceVoice* Voice(SOUNDBUFFER* b) { return static_cast<IXAudio2SourceVoice*>(b->PlatformObject); }
IXAudio2SubmixVoice* Submix(SOUNDBUFFER* b) { return static_cast<IXAudio2SubmixVoice*>(b->ReverbSubmixVoice); }

// The engine of the version in use.
IXAudio2Engine* Engine() {
  // A start takes one of the two paths, so at most one of these pointers is set.
  return X().Engine8 ? static_cast<IXAudio2Engine*>(X().Engine8) : static_cast<IXAudio2Engine*>(X().Engine7);
}

// Version 2.8 takes the reverb from the library's entry, 2.7 from its COM
// class.
IUnknown* CreateReverbEffect() {
  IUnknown* effect = nullptr;
  if (X().Version == 8) {
    using CreateReverb = HRESULT (*)(IUnknown**);
    if (X().CreateReverbFunc == nullptr ||
        FAILED(PlatformModule_As<CreateReverb>(X().CreateReverbFunc)(&effect)))
      return nullptr;
    return effect;
  }
  void* made = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AudioReverb_7, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &made))) return nullptr;
  return static_cast<IUnknown*>(made);
}

void DestroyVoices(SOUNDBUFFER* b) {
  // The source voice goes first because it sends to the submix voice, and a voice that still
  // receives input cannot be destroyed. DestroyVoice also waits for running callbacks, so the
  // callback object can be deleted safely afterwards.
  if (b->PlatformObject) Voice(b)->DestroyVoice();
  if (b->ReverbSubmixVoice) Submix(b)->DestroyVoice();
  if (b->ReverbEffect) static_cast<IUnknown*>(b->ReverbEffect)->Release();
  delete static_cast<SOUNDBUFFER_CALLBACK*>(b->VoiceCallback);
  // Nulling the fields makes a second call harmless, which matters because Setup uses this
  // function to undo a partial setup.
  b->PlatformObject = b->ReverbSubmixVoice = b->ReverbEffect = b->VoiceCallback = nullptr;
}

// The reverb of a 3D buffer: its effect in a submix voice of the buffer's
// channels, set to preset 0 and switched off until a play.
int SetupReverb(SOUNDBUFFER* b, UINT32 channels) {
  IUnknown* effect = CreateReverbEffect();
  if (effect == nullptr) return -1;
  // Stored at once, so that the DestroyVoices call in Setup releases the effect if the submix
  // voice cannot be made.
  b->ReverbEffect = effect;
  XAUDIO2_EFFECT_DESCRIPTOR descriptor{effect, TRUE, channels};
  const XAUDIO2_EFFECT_CHAIN chain{1, &descriptor};
  IXAudio2SubmixVoice* submix = nullptr;
  if (FAILED(Engine()->CreateSubmixVoice(&submix, channels, static_cast<UINT32>(SoundSysData.OutputRate), 0, 0, nullptr,
                                         &chain)))
    return -1;
  b->ReverbSubmixVoice = submix;
  GetReverbPresetParams(b->ReverbParams, 0);
  // The parameters were copied out in the form of the running version, and the size given here has
  // to name that same form.
  submix->SetEffectParameters(0, b->ReverbParams, X().Version == 8 ? 56 : 52, XAUDIO2_COMMIT_NOW);
  submix->DisableEffect(0, XAUDIO2_COMMIT_NOW);
  return 0;
}

int Setup(SOUNDBUFFER* b, int bytes, const WAVEFORMATEX* format, SOUNDBUFFER* source) {
  b->ReverbSubmixVoice = b->ReverbEffect = b->VoiceCallback = nullptr;
  WAVEFORMATEX voiceFormat = *format;
  voiceFormat.cbSize = 0;
  // The reverb comes before the source voice because the source voice needs the submix voice as
  // one of its send targets.
  if (b->Is3DSound && SetupReverb(b, format->nChannels) != 0) {
    DestroyVoices(b);
    return -1;
  }
  // Mono data is doubled to two channels so that a pan can act on left and right. A 3D buffer
  // stays mono, since X3DAudio spreads it over the speakers.
  const bool stereoCopy = !b->Is3DSound && format->nChannels == 1;
  if (stereoCopy) {
    voiceFormat.nChannels = 2;
    // The block size follows the doubled channels: 16-bit mono with 2-byte frames becomes 4-byte
    // frames, and the bytes per second double with it.
    voiceFormat.nBlockAlign = static_cast<WORD>(2 * format->wBitsPerSample / 8);
    voiceFormat.nAvgBytesPerSec = format->nSamplesPerSec * voiceFormat.nBlockAlign;
  }
  b->VoiceChannels = voiceFormat.nChannels;
  if (source != nullptr) {
    // A duplicate shares the source's samples, stereo copy included, and takes its own reference,
    // so either buffer can go first.
    RetainWaveDataBlock(source->Wave);
    b->Wave = source->Wave;
  } else {
    b->Wave = AllocWaveDataBlock(bytes, stereoCopy);
    if (b->Wave == nullptr) {
      DestroyVoices(b);
      return -1;
    }
    // The copy is twice as long as the mono data and starts out silent; Unlock fills it as samples
    // are written.
    if (b->Wave->SecondData) std::memset(b->Wave->SecondData, 0, static_cast<size_t>(bytes) * 2);
  }
  auto* callback = new (std::nothrow) SOUNDBUFFER_CALLBACK(b);
  b->VoiceCallback = callback;
  // The list is used for a 3D buffer alone, which has the submix voice for its second entry. Any
  // other buffer passes null and so sends to the mastering voice by default.
  XAUDIO2_SEND_DESCRIPTOR sendTo[2] = {
      {XAUDIO2_SEND_USEFILTER, X().MasteringVoice},
      {XAUDIO2_SEND_USEFILTER, Submix(b)},
  };
  const XAUDIO2_VOICE_SENDS sends{2, sendTo};
  IXAudio2SourceVoice* voice = nullptr;
  // The 2.0f is the highest frequency ratio the voice accepts, so playback can be raised to double
  // speed at most.
  if (callback == nullptr || FAILED(Engine()->CreateSourceVoice(&voice, &voiceFormat, 0, 2.0f, callback,
                                                          b->Is3DSound ? &sends : nullptr, nullptr))) {
    // The voices go before the wave block, since a source voice may read from it. The release
    // gives back either the new block or the reference taken from the source.
    DestroyVoices(b);
    ReleaseWaveDataBlock(b->Wave);
    b->Wave = nullptr;
    return -1;
  }
  b->PlatformObject = voice;
  return 0;
}

void Release(SOUNDBUFFER* b) { DestroyVoices(b); }

int Play(SOUNDBUFFER* b, int) {
  // The state is raised before the start because the callback may run at once on the engine's
  // thread and stop a short buffer; raising it afterwards could overwrite that stop.
  b->State = 1;
  if (FAILED(Voice(b)->Start(0, XAUDIO2_COMMIT_NOW))) {
    b->State = 0;
    return -1;
  }
  if (b->ReverbSubmixVoice) Submix(b)->EnableEffect(0, XAUDIO2_COMMIT_NOW);
  b->ReverbState = 1;
  b->ReverbStateTime = 0;
  return 0;
}

int Stop(SOUNDBUFFER* b, int reverbOff) {
  const HRESULT hr = Voice(b)->Stop(0, XAUDIO2_COMMIT_NOW);
  // With reverbOff at 0 the effect keeps running, so the reverb can ring out after the dry sound
  // ends; DisableSoundBufferReverb can switch it off later.
  if (reverbOff && b->ReverbSubmixVoice) Submix(b)->DisableEffect(0, XAUDIO2_COMMIT_NOW);
  b->State = 0;
  return SUCCEEDED(hr) ? 0 : -1;
}

int GetPosition(SOUNDBUFFER* b, int* playPos, int* writePos) {
  // Positions are counted in the buffer's own format, not the voice's. Frame 500 of a 16-bit mono
  // buffer is byte 1000, though the stereo copy has it at byte 2000.
  const int bytes = b->PlayPos * b->Format.nBlockAlign;
  if (playPos) *playPos = bytes;
  if (writePos) *writePos = bytes;
  return 0;
}

int SetPosition(SOUNDBUFFER* b, int bytes) {
  // The byte position is rounded down to a whole frame, and both the played and the queued
  // position move there.
  b->PlayPos = b->CompPos = bytes / b->Format.nBlockAlign;
  b->CompPosF = b->CompPos;
  // Pieces queued from the old position are dropped, or they would still be heard before the new
  // one.
  return SUCCEEDED(Voice(b)->FlushSourceBuffers()) ? 0 : -1;
}

int SetFrequency(SOUNDBUFFER* b) {
  // The ratio is relative to the data's own rate: 22050 set on 44100 Hz data gives 0.5. A
  // frequency of zero or less means the original speed.
  const float ratio = b->Frequency > 0 ? static_cast<float>(b->Frequency) / b->Format.nSamplesPerSec : 1.0f;
  return SUCCEEDED(Voice(b)->SetFrequencyRatio(ratio, XAUDIO2_COMMIT_NOW)) ? 0 : -1;
}

// Volumes are in hundredths of a decibel: 0 gives 1.0, -2000 gives 0.1, and -602 gives about 0.5.
float Gain(int volume) { return static_cast<float>(std::pow(10.0, volume / 2000.0)); }

// Linear channel gains; a mono or stereo buffer takes its pan on the far
// side.
int UpdateVolume(SOUNDBUFFER* b) {
  float g[8];
  for (int i = 0; i < 8; ++i) g[i] = Gain(b->Volume[i]);
  if (b->Format.nChannels <= 2) {
    // The stereo copy has two voice channels but the buffer has one volume, so the second gain
    // repeats the first before the pan is applied.
    if (b->Format.nChannels == 1) g[1] = g[0];
    // A negative pan lowers the right channel and a positive one the left, while the near side
    // keeps its gain. A pan of -2000 leaves the right at a tenth.
    if (b->Pan < 0) g[1] *= Gain(b->Pan);
    if (b->Pan > 0) g[0] *= Gain(-b->Pan);
  }
  const UINT32 channels = static_cast<UINT32>(b->VoiceChannels < 8 ? b->VoiceChannels : 8);
  return SUCCEEDED(Voice(b)->SetChannelVolumes(channels, g, XAUDIO2_COMMIT_NOW)) ? 0 : -1;
}

// Each sample written into a locked part, twice into the stereo copy.
void CopyToStereo(SOUNDBUFFER* b, const void* part, int bytes) {
  if (part == nullptr || bytes <= 0) return;
  const int sampleBytes = b->Format.wBitsPerSample / 8;
  if (sampleBytes <= 0) return;
  const BYTE* from = static_cast<const BYTE*>(part);
  // The part must point into the wave's own data, since its offset gives the place in the copy.
  // For 16-bit samples, a part starting at byte 100 is sample 50 and goes to byte 200.
  const size_t first = static_cast<size_t>(from - static_cast<const BYTE*>(b->Wave->Data)) / sampleBytes;
  BYTE* to = static_cast<BYTE*>(b->Wave->SecondData) + first * 2 * sampleBytes;
  // Bytes at the end that do not make up a whole sample are left out.
  for (int i = 0; i + sampleBytes <= bytes; i += sampleBytes, to += 2 * sampleBytes) {
    std::memcpy(to, from + i, static_cast<size_t>(sampleBytes));
    std::memcpy(to + sampleBytes, from + i, static_cast<size_t>(sampleBytes));
  }
}

int Unlock(SOUNDBUFFER* b, void* first, int firstBytes, void* second, int secondBytes) {
  // Without a stereo copy the voice reads the written data directly, so there is nothing to bring
  // up to date.
  if (b->Wave == nullptr || b->Wave->SecondData == nullptr) return 0;
  CopyToStereo(b, first, firstBytes);
  // A lock that wraps round the end of the buffer comes as two parts. When it does not, the second
  // part is null or empty and CopyToStereo returns at once.
  CopyToStereo(b, second, secondBytes);
  return 0;
}

}  // namespace

// The entries are matched by position to the members of SOUNDBUFFER_PLATFORM_STEPS, so a change of
// order there has to be followed here. The null entries are steps for which this output supplies
// no function.
const SOUNDBUFFER_PLATFORM_STEPS XAudio2BufferSteps = {
    Setup,  Release, nullptr, Play, Stop, GetPosition, SetPosition, nullptr, SetFrequency, UpdateVolume, nullptr,
    Unlock,
};

}  // namespace ViRer

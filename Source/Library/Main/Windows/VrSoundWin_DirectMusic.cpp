// DirectMusic, the output of MIDI modes 1 and 2: the loader, the
// performance, DirectMusic with its version 8 interface and its ports, and
// the performance's audio, whose DirectSound object becomes the output of
// every sound buffer; and its end.
#include "platform/dmusic/DMusic.h"
#include "platform/ole32/Ole32.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"

namespace ViRer {

namespace {

// Brings up DirectMusic in fixed steps: loader, performance, a port list for the log, then audio
// setup, whose DirectSound object is stored as the shared sound output. Everything lasting is kept
// in SoundSysData.Output, so the failure helpers can let go of it from any step. The start answers
// 0 for running, 1 when MIDI falls back with MidiMode 0, and -1 when no output could be made.
constexpr DWORD kPerformanceChannels = 64;
constexpr DWORD kAudioRate = 44100;

template <class T>
HRESULT Create(const GUID& classId, const GUID& interfaceId, T** object) {
  // Any failure leaves *object null and comes back as E_NOINTERFACE, whatever code
  // CoCreateInstance gave, so callers can only test FAILED.
  void* made = nullptr;
  const HRESULT result = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, interfaceId, &made);
  *object = SUCCEEDED(result) ? static_cast<T*>(made) : nullptr;
  return *object != nullptr ? result : E_NOINTERFACE;
}

// MIDI goes back to the MCI sequencer: what was made is let go.
int FallBack(const char16_t* message) {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  WriteLogUTF16LE(message);
  ReleaseAndClear(o.MidiPerformance);
  ReleaseAndClear(o.MidiLoader);
  o.MidiMode = 0;
  return 1;
}

// A step without which no output starts: everything made is let go.
int Fail(const char16_t* message) {
  WriteLogUTF16LE(message);
  EndDirectMusicOutput();
  return -1;
}

void LogPorts(IDirectMusic8* music) {
  DMUS_PORTCAPS caps{};
  caps.dwSize = sizeof caps;
  // EnumPort ends the list with S_FALSE, which is a success code; testing with SUCCEEDED would
  // never leave the loop.
  for (DWORD i = 0; music->EnumPort(i, &caps) == S_OK; ++i) {
    // Ends the text at its last element, so %s stops inside the array even when the description
    // fills it.
    caps.wszDescription[127] = 0;
    WriteLogFmtUTF16LE(u"%s  Device%d:%s ", caps.dwClass == DMUS_PC_OUTPUTCLASS ? u"Output port" : u"Input port",
                       static_cast<int>(i), caps.wszDescription);
    caps.dwSize = sizeof caps;
  }
}

// DirectMusic itself is needed only for its port list.
int LogDirectMusicPorts() {
  IDirectMusic8* first = nullptr;
  if (FAILED(Create(CLSID_DirectMusic, IID_IDirectMusic, &first)))
    return Fail(u"DirectMusic オブジェクトの取得に失敗しました\n");
  void* eight = nullptr;
  const HRESULT asked = first->QueryInterface(IID_IDirectMusic8, &eight);
  // The version 8 interface holds its own reference, so the first one can go whether or not the
  // query worked.
  first->Release();
  if (FAILED(asked) || eight == nullptr) return Fail(u"DirectMusic8 オブジェクトの取得に失敗しました\n");
  auto* music = static_cast<IDirectMusic8*>(eight);
  LogPorts(music);
  music->Release();
  return 0;
}

int InitPerformanceAudio() {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  DMUS_AUDIOPARAMS params{};
  params.dwSize = sizeof params;
  params.fInitNow = TRUE;
  // InitAudio reads only the members named here, so a new field in params also needs its flag.
  params.dwValidData = DMUS_AUDIOPARAMS_FEATURES | DMUS_AUDIOPARAMS_SAMPLERATE;
  params.dwFeatures = DMUS_AUDIOF_ALL;
  params.dwSampleRate = kAudioRate;
  const DWORD path = o.MidiMode == 2 ? DMUS_APATH_DYNAMIC_STEREO : DMUS_APATH_SHARED_STEREOPLUSREVERB;
  // Passing a null object makes the performance create its own DirectSound and hand it back.
  IDirectSound* sound = nullptr;
  if (FAILED(o.MidiPerformance->InitAudio(nullptr, &sound, nullptr, path, kPerformanceChannels, DMUS_AUDIOF_ALL,
                                          &params)) ||
      sound == nullptr)
    return Fail(u"DirectMusicPerformanceオブジェクトの初期化に失敗しました\n");
  // Written only after success, so a failed InitAudio leaves the output state as it was.
  o.OutputObject = sound;
  o.OutputKind = SOUND_OUTPUT_DIRECTSOUND;
  return 0;
}

}  // namespace

int StartDirectMusicOutput() {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  o.XAudio2Flag = 0;
  WriteLogUTF16LE(u"DirectSound8 の初期化を行います\n");
  if (FAILED(Create(CLSID_DirectMusicLoader, IID_IDirectMusicLoader8, &o.MidiLoader))) {
    WriteLogUTF16LE(u"DirectMusicLoader8 オブジェクトの作成に失敗しました\n");
    return FallBack(u"前バージョンでの初期化処理に移ります\n");
  }
  if (FAILED(Create(CLSID_DirectMusicPerformance, IID_IDirectMusicPerformance8, &o.MidiPerformance)))
    return FallBack(u"DirectMusicPerformance オブジェクトの作成に失敗しました\n");
  if (LogDirectMusicPorts() != 0 || InitPerformanceAudio() != 0) return -1;
  const LONG volume = o.MidiMasterVolume;
  // The master volume is a LONG passed by address and size, and is sent once the performance has
  // its audio.
  o.MidiPerformance->SetGlobalParam(GUID_PerfMasterVolume, &volume, sizeof volume);
  return 0;
}

int EndDirectMusicOutput() {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  if (o.MidiPerformance != nullptr) {
    // Playback is stopped and the performance closed down before its last reference goes;
    // CloseDown is required after a successful InitAudio.
    o.MidiPerformance->Stop(nullptr, nullptr, 0, 0);
    o.MidiPerformance->CloseDown();
  }
  ReleaseAndClear(o.MidiPerformance);
  ReleaseAndClear(o.MidiLoader);
  return 0;
}

}  // namespace ViRer

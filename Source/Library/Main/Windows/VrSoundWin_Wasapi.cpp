// The WASAPI output in shared mode: the endpoint, its mix format and
// latency, the play thread that feeds it from the own mixer, the
// default-device notification client and the restart it asks for.  A
// restart that fails keeps own mixing on into a null sink and tries again.
#include <atomic>
#include <cstring>

#include "platform/wasapi/Wasapi.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"

namespace ViRer {

namespace {

// Feeds the default playback device in shared mode from a thread that tops up the device buffer
// with mixed frames. A start opens enumerator, device, client, clock and renderer in turn, and any
// failure releases them all and marks WASAPI unusable. Device changes arrive as a callback that
// only raises RestartRequest; ProcessSoundOutputRestart later ends and reopens the output. If
// reopening fails, a second thread function takes the same Thread slot and mixes into scratch
// memory, with a retry each second. Run stops either thread, which must be joined before the
// objects are released.
struct WasapiState {
  IMMDeviceEnumerator* Enumerator;
  IMMNotificationClient* Notification;
  IMMDevice* Device;
  IAudioClient* Client;
  IAudioClock* Clock;
  IAudioRenderClient* Render;
  LibThread Thread;
  std::atomic<int> Run;
  REFERENCE_TIME Latency;
  UINT32 BufferFrames;
  std::atomic<int> RestartRequest;
  int NullSink;  // own mixing with no device after a failed restart
  int NullSinkRetryTime;
};

// Static storage starts as zeros, so the interface pointers are null until a start fills them.
WasapiState g_Wasapi;
constexpr int kNullSinkRetryMs = 1000;

// Counts its own references from 1: that first one belongs to g_Wasapi.Notification and is dropped
// by ReleaseWasapiObjects. The last Release deletes the object, so it must be made with new.
class D_CMMNotificationClient final : public IMMNotificationClient {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknownMM || iid == IID_IMMNotificationClient) {
      AddRef();
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++count_); }
  ULONG Release() override {
    const int n = --count_;
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }
  HRESULT OnDeviceStateChanged(const WCHAR*, DWORD) override { return S_OK; }
  HRESULT OnDeviceAdded(const WCHAR*) override { return S_OK; }
  HRESULT OnDeviceRemoved(const WCHAR*) override { return S_OK; }
  HRESULT OnDefaultDeviceChanged(EDataFlow flow, ERole role, const WCHAR*) override {
    // Windows reports a default change once per role; taking only the role that StartWasapiOutput
    // opens gives one request. The callback comes on a system thread and must not block or
    // unregister itself, so it just sets a flag.
    if (flow == eRender && role == eConsole) RequestSoundOutputRestart();
    return S_OK;
  }
  HRESULT OnPropertyValueChanged(const WCHAR*, const void*) override { return S_OK; }

 private:
  std::atomic<int> count_{1};
};

template <typename T>
void ReleaseObject(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

// Needs the play thread to be joined already, since that uses Client and Render without a lock.
// Handles a partly finished start, as null pointers are skipped.
void ReleaseWasapiObjects() {
  WasapiState& w = g_Wasapi;
  ReleaseObject(w.Render);
  ReleaseObject(w.Clock);
  ReleaseObject(w.Client);
  ReleaseObject(w.Device);
  // Unregistered while both objects are alive; otherwise the system could still call the client on
  // its way out.
  if (w.Enumerator && w.Notification) w.Enumerator->UnregisterEndpointNotificationCallback(w.Notification);
  ReleaseObject(w.Notification);
  ReleaseObject(w.Enumerator);
}

// Ends a failed start. It undoes the log indent made by StartWasapiOutput, so it may only be
// called after that; a null message means the reason is already in the log.
int GiveUp(const char16_t* message) {
  ReleaseWasapiObjects();
  DecLogTabCount();
  if (message) WriteLogUTF16LE(message);
  SoundSysData.Output.WasapiUnusable = 1;
  SoundSysData.Output.SelfMixing = 0;
  return -1;
}

void WasapiPlayThread(LibThread*, void*) {
  WasapiState& w = g_Wasapi;
  // Latency counts 100 ns units, so dividing by 20000 gives half of it in milliseconds: 100000 (10
  // ms) makes a 5 ms pause. Below 2 ms the result is 0 and is raised to 1, which keeps the loop
  // from spinning.
  LONGLONG pause = w.Latency / 20000;
  if (pause < 1) pause = 1;
  const WAVEFORMATEX& f = SoundSysData.Output.MixFormat;
  while (w.Run.load()) {
    Thread_Sleep(static_cast<DWORD>(pause));
    UINT32 queued = 0;
    // A full buffer or a failed query just waits for another pause; the thread leaves only when
    // Run is cleared, even if the device has gone.
    if (FAILED(w.Client->GetCurrentPadding(&queued)) || queued >= w.BufferFrames) continue;
    // Only the free part may be requested: with 1056 frames in all and 480 queued, 576 are mixed.
    const UINT32 frames = w.BufferFrames - queued;
    BYTE* data = nullptr;
    if (FAILED(w.Render->GetBuffer(frames, &data))) continue;
    // Samples are interleaved, so the second channel starts one sample further on: 4 bytes at 32
    // bits, with 8 bytes between frames in stereo.
    MixPlayingSoundBuffers(data, data + f.wBitsPerSample / 8, f.nBlockAlign, static_cast<int>(frames));
    w.Render->ReleaseBuffer(frames, 0);
  }
}

// The null sink: the mixer runs on at the output rate and its frames go
// nowhere, so that playing sounds go on while no device can be opened.
void NullSinkThread(LibThread*, void*) {
  WasapiState& w = g_Wasapi;
  const WAVEFORMATEX& f = SoundSysData.Output.MixFormat;
  // A hundredth of a second of frames for each 10 ms sleep: 480 at 48000 Hz. The fixed values here
  // and below serve when MixFormat has no usable rate or block size.
  const int frames = f.nSamplesPerSec > 100 ? static_cast<int>(f.nSamplesPerSec / 100) : 441;
  const int align = f.nBlockAlign > 0 ? f.nBlockAlign : 8;
  BYTE* scratch =
      static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(frames) * align, "VrSoundWin_Wasapi.cpp", __LINE__));
  while (w.Run.load()) {
    Thread_Sleep(10);
    // Without scratch memory the thread only sleeps, and it still ends normally when Run is
    // cleared.
    if (scratch) MixPlayingSoundBuffers(scratch, scratch + f.wBitsPerSample / 8, align, frames);
  }
  FreeTrackedMemory(scratch);
}

int StartNullSink() {
  WasapiState& w = g_Wasapi;
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  // Reverses what GiveUp set in the failed start. WasapiUnusable has to be 0, or EndSoundOutput
  // would skip EndWasapiOutput and leave this thread running.
  o.WasapiUnusable = 0;
  o.SelfMixing = 1;
  w.NullSink = 1;
  w.NullSinkRetryTime = GetTimeMilliSeconds();
  w.Run = 1;
  if (Thread_Create(&w.Thread, NullSinkThread, nullptr) != 0) {
    // NullSink stays 1 even without a thread, so ProcessSoundOutputRestart goes on retrying.
    w.Run = 0;
    return -1;
  }
  Thread_Resume(&w.Thread);
  return 0;
}

void LogFormat() {
  const SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  WriteLogFmtUTF16LE(u"チャンネル数  　   : %d ch", o.MixFormat.nChannels);
  WriteLogFmtUTF16LE(u"量子化ビット深度   : %d bit", o.MixFormat.wBitsPerSample);
  WriteLogFmtUTF16LE(u"有効ビット深度　   : %d bit", o.MixValidBits);
  WriteLogFmtUTF16LE(u"サンプリングレート : %d Hz", static_cast<int>(o.MixFormat.nSamplesPerSec));
  WriteLogUTF16LE(o.MixFloat ? u"データ形式         : 浮動小数点型\n" : u"データ形式         : 整数型\n");
}

// Copies the mix format (18 + cbSize bytes, at most the extensible record)
// and derives the mixer's format, valid bits and float flag from it.
void TakeMixFormat(const WAVEFORMATEX* mix) {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  o.OutputFormat = WAVEFORMATEXTENSIBLE{};
  // An extensible format has cbSize 22, so 18 + 22 = 40 bytes are copied. A larger cbSize is cut
  // to the record's size, and a smaller one leaves the rest zero.
  size_t bytes = sizeof(WAVEFORMATEX) + mix->cbSize;
  if (bytes > sizeof(WAVEFORMATEXTENSIBLE)) bytes = sizeof(WAVEFORMATEXTENSIBLE);
  std::memcpy(&o.OutputFormat, mix, bytes);
  o.MixFormat = o.OutputFormat.Format;
  // The tag alone is not enough: valid bits and subformat exist only if cbSize covers them. A
  // device with 24 valid bits in 32-bit samples then reports 24, while a plain format uses
  // wBitsPerSample.
  const bool extensible = mix->wFormatTag == WAVE_FORMAT_EXTENSIBLE && mix->cbSize >= 22;
  o.MixValidBits = extensible ? o.OutputFormat.Samples.wValidBitsPerSample : mix->wBitsPerSample;
  o.MixFloat = extensible ? o.OutputFormat.SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT
                          : mix->wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
}

HRESULT ActivateClient() {
  WasapiState& w = g_Wasapi;
  void* client = nullptr;
  const HRESULT hr = w.Device->Activate(IID_IAudioClient, CLSCTX_ALL, nullptr, &client);
  if (SUCCEEDED(hr)) w.Client = static_cast<IAudioClient*>(client);
  return hr;
}

// The latency that fills a buffer of `frames` exactly, truncated.
REFERENCE_TIME AlignedLatency(UINT32 frames, DWORD rate) {
  // In 100 ns units: 448 frames at 48000 Hz give 93333, or 9.333 ms. A rate of 0 is taken as 1 to
  // avoid dividing by zero.
  return static_cast<REFERENCE_TIME>(static_cast<__int128>(10000000) * frames / (rate ? rate : 1));
}

// Initialises the client in shared mode; a device that wants its buffer
// aligned to its period gets the latency of the buffer it reports, on a new
// client, once.  -1 when a new client cannot be had.
int InitializeClient(const WAVEFORMATEX* mix, HRESULT* result) {
  WasapiState& w = g_Wasapi;
  *result = w.Client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, w.Latency, 0, mix, nullptr);
  // Other errors also return 0 here; they stay in *result, which the caller checks separately.
  if (*result != AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED) return 0;
  WriteLogUTF16LE(
      u"オーディオクライアントの初期化が AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED エラーで失敗しました、遅延時間を調整します");
  UINT32 frames = 0;
  w.Client->GetBufferSize(&frames);
  WriteLogFmtUTF16LE(u"オーディオクライアントのバッファサンプル数 : %d sample", static_cast<int>(frames));
  w.Latency = AlignedLatency(frames, mix->nSamplesPerSec);
  WriteLogFmtUTF16LE(u"調整後の遅延時間   : %.1f μs ( %.3f ms )", w.Latency / 10.0, w.Latency / 10000.0);
  // After this error the client cannot be initialised again, so a new one is activated for the
  // second try.
  ReleaseObject(w.Client);
  if (FAILED(ActivateClient())) return -1;
  *result = w.Client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, w.Latency, 0, mix, nullptr);
  return 0;
}

int StartClientAndThread() {
  WasapiState& w = g_Wasapi;
  const SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  if (FAILED(w.Client->GetBufferSize(&w.BufferFrames))) return -1;
  BYTE* data = nullptr;
  if (SUCCEEDED(w.Render->GetBuffer(w.BufferFrames, &data))) {
    // The whole buffer is filled with silence before Start, which gives the play thread time to
    // deliver its first mix.
    std::memset(data, 0, static_cast<size_t>(w.BufferFrames) * o.MixFormat.nBlockAlign);
    w.Render->ReleaseBuffer(w.BufferFrames, 0);
  }
  // Sized for the full device buffer, the largest amount that the play thread asks the mixer for
  // in one go.
  if (AllocSelfMixBuffer(o.MixFloat, static_cast<int>(w.BufferFrames)) != 0) {
    WriteLogUTF16LE(u"自前ミキシング作業用バッファの確保に失敗しました\n");
    return -1;
  }
  // Set before the thread is created, since its loop would otherwise end at the first test.
  w.Run = 1;
  if (Thread_Create(&w.Thread, WasapiPlayThread, nullptr) != 0) {
    w.Run = 0;
    WriteLogUTF16LE(u"オーディオ再生用スレッドの作成に失敗しました\n");
    return -1;
  }
  Thread_SetPriority(&w.Thread, THREAD_PRIORITY_TIME_CRITICAL);
  Thread_Resume(&w.Thread);
  w.Client->Start();
  return 0;
}

}  // namespace

void RequestSoundOutputRestart() { g_Wasapi.RestartRequest = 1; }
int IsSoundOutputRestartRequested() { return g_Wasapi.RestartRequest.load(); }

int StartWasapiOutput() {
  WasapiState& w = g_Wasapi;
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  // Set ahead of every step that can fail; GiveUp takes it back.
  o.SelfMixing = 1;
  WriteLogUTF16LE(u"WASAPI の初期化を行います\n");
  IncLogTabCount();
  if (FAILED(CreateMMDeviceEnumerator(&w.Enumerator))) return GiveUp(u"IMMDeviceEnumerator の取得に失敗しました\n");
  // Kept in g_Wasapi, so the reference it is born with is released together with the other
  // objects.
  w.Notification = new D_CMMNotificationClient;
  w.Enumerator->RegisterEndpointNotificationCallback(w.Notification);
  if (FAILED(w.Enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &w.Device)))
    return GiveUp(u"IMMDevice の取得に失敗しました\n");
  WCHAR name[256];
  if (SUCCEEDED(w.Device->GetFriendlyName(name, 256))) WriteLogFmtUTF16LE(u"デバイス名 : %s", name);
  if (FAILED(ActivateClient())) return GiveUp(u"オーディオクライアントの取得に失敗しました\n");
  REFERENCE_TIME defaultPeriod = 0, minimumPeriod = 0;
  w.Client->GetDevicePeriod(&defaultPeriod, &minimumPeriod);
  WriteLogFmtUTF16LE(u"デフォルト遅延時間 : %.3f ms", defaultPeriod / 10000.0);
  WriteLogFmtUTF16LE(u"最小遅延時間       : %.3f ms", minimumPeriod / 10000.0);
  w.Latency = defaultPeriod;
  WriteLogFmtUTF16LE(u"遅延時間           : %.3f ms", w.Latency / 10000.0);
  WAVEFORMATEX* mix = nullptr;
  if (FAILED(w.Client->GetMixFormat(&mix)) || mix == nullptr)
    return GiveUp(u"WASAPI の共有モードのサウンドフォーマットの取得に失敗しました\n");
  TakeMixFormat(mix);
  LogFormat();
  HRESULT hr = S_OK;
  const int activated = InitializeClient(mix, &hr);
  // The format is memory owned by the caller, and InitializeClient may need it twice, so it is
  // freed only now, before the results are tested.
  CoTaskMemFree(mix);
  // Without a new client shared mode has nothing to fall back to: given up,
  // so that the output start moves on instead of asking again.
  if (activated != 0) return GiveUp(u"オーディオクライアントの再取得に失敗しました\n");
  if (FAILED(hr)) {
    WriteLogFmtUTF16LE(u"オーディオクライアントの初期化に失敗しました　エラーコード：%08x", static_cast<unsigned>(hr));
    return GiveUp(nullptr);
  }
  void* clock = nullptr;
  // GetService works only on an initialised client, hence its place after InitializeClient.
  if (FAILED(w.Client->GetService(IID_IAudioClock, &clock))) return GiveUp(u"オーディオクロックの取得に失敗しました\n");
  w.Clock = static_cast<IAudioClock*>(clock);
  void* render = nullptr;
  if (FAILED(w.Client->GetService(IID_IAudioRenderClient, &render)))
    return GiveUp(u"オーディオレンダラーの取得に失敗しました\n");
  w.Render = static_cast<IAudioRenderClient*>(render);
  if (StartClientAndThread() != 0) return GiveUp(nullptr);
  w.NullSink = 0;
  WriteLogUTF16LE(u"動作モード         : 共有モード\n");
  DecLogTabCount();
  WriteLogUTF16LE(u"WASAPI の初期化は正常に終了しました\n");
  return 0;
}

int EndWasapiOutput() {
  WasapiState& w = g_Wasapi;
  w.NullSink = 0;
  // Clears Run and joins whichever thread is active, device or null sink, and only then stops the
  // client and releases what the thread was using. For a null sink Client is null and there is
  // nothing to stop.
  w.Run = 0;
  if (Thread_IsValid(&w.Thread)) {
    Thread_WaitEnd(&w.Thread, INFINITE);
    Thread_Close(&w.Thread);
  }
  if (w.Client) w.Client->Stop();
  ReleaseWasapiObjects();
  return 0;
}

int GetWasapiClock(ULONGLONG* position, ULONGLONG* frequency) {
  WasapiState& w = g_Wasapi;
  // Without a clock, as in the null sink, this returns -1 and writes neither output. On success
  // position divided by frequency is the time in seconds: 96000 at 48000 is 2 seconds.
  if (w.Clock == nullptr) return -1;
  UINT64 p = 0, f = 0;
  if (FAILED(w.Clock->GetFrequency(&f)) || FAILED(w.Clock->GetPosition(&p, nullptr))) return -1;
  *position = p;
  *frequency = f;
  return 0;
}

int ProcessSoundOutputRestart() {
  WasapiState& w = g_Wasapi;
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  if (!IsSoundOutputStarted()) return -1;
  // Worked out before EndWasapiOutput clears NullSink. A sink started at 5000 ms is not retried at
  // 5999 but is at 6000.
  const bool retry = w.NullSink && GetTimeMilliSeconds() - w.NullSinkRetryTime >= kNullSinkRetryMs;
  // The exchange comes first, so a pending request is consumed even when the retry is due anyway;
  // a request arriving later counts for the next call.
  if (!w.RestartRequest.exchange(0) && !retry) return 0;
  EndWasapiOutput();
  o.WasapiUnusable = 0;
  // OutputKind is not changed on either path, so the output still counts as started and later
  // calls get past the check at the top.
  if (StartWasapiOutput() == 0) return 0;
  // No device now: the mixer goes on into a null sink; a later pass retries.
  StartNullSink();
  return 0;
}

}  // namespace ViRer

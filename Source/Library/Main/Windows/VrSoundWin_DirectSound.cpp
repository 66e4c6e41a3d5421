// DirectSound, the output used when WASAPI cannot start: the device object,
// its primary buffer and format, a silent buffer kept playing, and the log
// of the devices and of the device's capabilities.
#include <cstring>

#include "platform/dsound/DSound.h"
#include "platform/module/Module.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"

namespace ViRer {

namespace {

// Starts and ends a DirectSound device whose pointers live untyped in SoundSysData.Output. The
// start stores each object as soon as it exists, so one release routine can undo a start broken
// off at any later step. Device, cooperative level and primary buffer are required; the primary
// format, the silent buffer and the logging are not, and their failure leaves the start
// successful. Sound buffers made elsewhere use the same OutputObject, so it has to outlive them.
constexpr int kSilentRate = 22050;
constexpr int kSilentBlocks = 9000;

template <class T>
void StopAndRelease(void*& object) {
  // Null is skipped and the pointer is cleared afterwards, which lets ReleaseDirectSound run after
  // a partial start or twice in a row.
  if (object == nullptr) return;
  static_cast<T*>(object)->Stop();
  static_cast<T*>(object)->Release();
  object = nullptr;
}

void ReleaseDirectSound() {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  // The buffers go before the device that created them, and OutputKind falls back to NONE so that
  // IsSoundOutputStarted answers 0.
  StopAndRelease<IDirectSoundBuffer>(o.PrimaryBuffer);
  StopAndRelease<IDirectSoundBuffer>(o.SilentBuffer);
  if (o.OutputObject != nullptr) static_cast<IDirectSound*>(o.OutputObject)->Release();
  o.OutputObject = nullptr;
  o.OutputKind = SOUND_OUTPUT_NONE;
}

// For steps after the device has been stored: logs, undoes everything and hands back the -1 that
// StartDirectSound returns.
int FailDirectSound(const char16_t* message) {
  WriteLogUTF16LE(message);
  ReleaseDirectSound();
  return -1;
}

// The primary format: PCM, stereo and 16 bits when the device offers them,
// at the smaller of its highest secondary rate and 44100 Hz.
void SetPrimaryFormat(IDirectSound* ds, IDirectSoundBuffer* primary) {
  DSCAPS caps{};
  caps.dwSize = sizeof(caps);
  ds->GetCaps(&caps);
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = (caps.dwFlags & DSCAPS_PRIMARYSTEREO) ? 2 : 1;
  f.wBitsPerSample = (caps.dwFlags & DSCAPS_PRIMARY16BIT) ? 16 : 8;
  f.nSamplesPerSec = caps.dwMaxSecondarySampleRate < 44100 ? caps.dwMaxSecondarySampleRate : 44100;
  // Block and byte rates must agree with the fields above: stereo at 16 bits gives 2 * 16 / 8 = 4
  // bytes a block, and at 44100 Hz 176400 bytes a second.
  f.nBlockAlign = static_cast<WORD>(f.nChannels * f.wBitsPerSample / 8);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  // A refusal is only logged; the primary buffer then keeps the format it had.
  if (FAILED(primary->SetFormat(&f)))
    WriteLogUTF16LE(u"DirectSoundのプライマリサウンドバッファのフォーマット設定に失敗しました\n");
}

// A silent mono 16-bit buffer at 22050 Hz, asked first with every control
// and global focus, then with fewer; none at all is not an error.
IDirectSoundBuffer* CreateSilentBuffer(IDirectSound* ds) {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 1;
  f.nSamplesPerSec = kSilentRate;
  f.wBitsPerSample = 16;
  f.nBlockAlign = 2;
  f.nAvgBytesPerSec = kSilentRate * 2;
  // Both attempts share this choice: software mixing when the flag asks for it, otherwise a static
  // buffer.
  const DWORD location = o.DSoundSoftwareFlag ? DSBCAPS_LOCSOFTWARE : DSBCAPS_STATIC;
  const DWORD attempts[2] = {
      location | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS |
          DSBCAPS_GETCURRENTPOSITION2,
      location | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME,
  };
  // The second pass gives up frequency control, global focus and the exact position flag, but
  // keeps pan and volume.
  for (DWORD flags : attempts) {
    // 9000 blocks of 2 bytes make 18000 bytes, about 0.41 seconds at 22050 Hz before the loop
    // comes round.
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), flags, kSilentBlocks * 2u, 0, &f};
    IDirectSoundBuffer* buffer = nullptr;
    if (SUCCEEDED(ds->CreateSoundBuffer(&desc, &buffer, nullptr))) return buffer;
  }
  WriteLogUTF16LE(u"無音バッファの作成に失敗しました");
  return nullptr;
}

// Zero-filled whole and played looping; a buffer that cannot be locked is
// let go.
void StartSilentBuffer(IDirectSoundBuffer* buffer) {
  void* first = nullptr;
  void* second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  if (FAILED(buffer->Lock(0, kSilentBlocks * 2u, &first, &firstBytes, &second, &secondBytes, 0))) {
    WriteLogUTF16LE(u"無音バッファのロックに失敗しました");
    buffer->Release();
    // FinishDirectSoundStart has already stored this pointer, so it is cleared here; otherwise
    // ReleaseDirectSound would stop and release a dead buffer.
    SoundSysData.Output.SilentBuffer = nullptr;
    return;
  }
  // Zero is silence for 16-bit samples, which are signed; 8-bit PCM would need 128 instead.
  std::memset(first, 0, firstBytes);
  // Lock may split the range in two; the second part is null when the first covers it all.
  if (second != nullptr) std::memset(second, 0, secondBytes);
  buffer->Unlock(first, firstBytes, second, secondBytes);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
}

BOOL LogDevice(GUID*, LPCWSTR description, LPCWSTR module, void*) {
  WriteLogFmtUTF16LE(u"Module Name : %15s   Description : %s ", module, description);
  // TRUE asks DirectSound for the next device; FALSE would end the list early.
  return TRUE;
}

void LogDevices() {
  WriteLogUTF16LE(u"DirectSound デバイスを列挙します\n");
  HMODULE dll = LoadLibraryW(u"DSound.DLL");
  if (dll == nullptr) {
    WriteLogUTF16LE(u"DSOUND.DLL のロードに失敗しました\n");
    return;
  }
  using EnumerateFunction = HRESULT (*)(LPDSENUMCALLBACKW, void*);
  // The function is looked up by name, so a DLL without it costs only a log line and not the start
  // of the output.
  const FARPROC enumerate = GetProcAddress(dll, "DirectSoundEnumerateW");
  IncLogTabCount();
  if (enumerate == nullptr)
    WriteLogUTF16LE(u"DirectSound デバイスの列挙用関数のポインタ取得に失敗しました\n");
  else
    PlatformModule_As<EnumerateFunction>(enumerate)(LogDevice, nullptr);
  DecLogTabCount();
  // The callback runs inside the enumeration call, so the library is no longer needed once that
  // has returned.
  FreeLibrary(dll);
}

const char16_t* OkOrNo(DWORD flags, DWORD bit) { return (flags & bit) ? u"OK" : u"NO"; }

void LogCapabilities(IDirectSound* ds) {
  DSCAPS caps{};
  caps.dwSize = sizeof(caps);
  // Leaves before the log is indented, which keeps IncLogTabCount and DecLogTabCount paired.
  if (FAILED(ds->GetCaps(&caps))) return;
  const DWORD f = caps.dwFlags;
  IncLogTabCount();
  // Rates are in Hz and shown in thousands: 44100 prints as 44.10.
  WriteLogFmtUTF16LE(u"最大サンプリングレート:%.2fKHz 最小サンプリングレート:%.2fKHz ",
                     caps.dwMaxSecondarySampleRate / 1000.0, caps.dwMinSecondarySampleRate / 1000.0);
  WriteLogFmtUTF16LE(u"総サウンドメモリ領域:%.2fKB 空きサウンドメモリ領域:%.2fKB \n", caps.dwTotalHwMemBytes / 256.0,
                     caps.dwFreeHwMemBytes / 256.0);
  WriteLogUTF16LE(u"利用可能サンプリング精度\n");
  WriteLogFmtUTF16LE(u"  Primary    16bit = %s  8bit = %s ", OkOrNo(f, DSCAPS_PRIMARY16BIT),
                     OkOrNo(f, DSCAPS_PRIMARY8BIT));
  WriteLogFmtUTF16LE(u"  Secondary  16bit = %s  8bit = %s \n", OkOrNo(f, DSCAPS_SECONDARY16BIT),
                     OkOrNo(f, DSCAPS_SECONDARY8BIT));
  WriteLogUTF16LE(u"利用可能チャンネル\n");
  WriteLogFmtUTF16LE(u"  Primary    MONO = %s   STEREO = %s ", OkOrNo(f, DSCAPS_PRIMARYMONO),
                     OkOrNo(f, DSCAPS_PRIMARYSTEREO));
  WriteLogFmtUTF16LE(u"  Secondary  MONO = %s   STEREO = %s \n", OkOrNo(f, DSCAPS_SECONDARYMONO),
                     OkOrNo(f, DSCAPS_SECONDARYSTEREO));
  DecLogTabCount();
}

// What every DirectSound start ends with: the silent buffer, then the log
// of the devices and capabilities.
void FinishDirectSoundStart(IDirectSound* ds) {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  IDirectSoundBuffer* silent = CreateSilentBuffer(ds);
  // Stored before it is started, because StartSilentBuffer clears this field when the lock fails.
  o.SilentBuffer = silent;
  if (silent != nullptr) StartSilentBuffer(silent);
  LogDevices();
  LogCapabilities(ds);
}

}  // namespace

int StartDirectSound() {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  WriteLogUTF16LE(u"DirectSound の初期化を行います\n");
  WriteLogUTF16LE(u"DirectSound インターフェースの取得を行います....  ");
  IDirectSound* ds = nullptr;
  if (FAILED(DirectSoundCreate(nullptr, &ds, nullptr))) {
    WriteLogUTF16LE(u"DirectSoundインターフェースの取得に失敗しました\n");
    return -1;
  }
  // Stored before Initialize, so the failure paths below find the device through
  // ReleaseDirectSound.
  o.OutputObject = ds;
  o.OutputKind = SOUND_OUTPUT_DIRECTSOUND;
  WriteLogUTF16LE(u"成功\n");
  WriteLogUTF16LE(u"引き続きインターフェースの初期化処理...  ");
  const HRESULT hr = ds->Initialize(nullptr);
  if (FAILED(hr)) {
    WriteLogUTF16LE(u"初期化に失敗しました\n");
    WriteLogFmtUTF16LE(u"エラーコード %x", static_cast<unsigned>(hr));
    ReleaseDirectSound();
    return -1;
  }
  WriteLogUTF16LE(u"成功\n");
  // Priority level is what permits SetFormat on the primary buffer, so this comes before
  // SetPrimaryFormat. The window is the desktop's when that function was found, otherwise null.
  if (FAILED(ds->SetCooperativeLevel(g_WinAPI.GetDesktopWindowFunc ? g_WinAPI.GetDesktopWindowFunc() : nullptr,
                                     DSSCL_PRIORITY)))
    return FailDirectSound(u"DirectSoundの協調レベルの設定に失敗しました\n");
  // A primary buffer is described with size 0 and no format; DirectSound rejects either here, and
  // the format is set afterwards.
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | (o.DSoundSoftwareFlag ? DSBCAPS_LOCSOFTWARE : 0u), 0,
                    0, nullptr};
  IDirectSoundBuffer* primary = nullptr;
  if (FAILED(ds->CreateSoundBuffer(&desc, &primary, nullptr)))
    return FailDirectSound(u"DirectSoundのプライマリサウンドバッファの作成に失敗しました\n");
  o.PrimaryBuffer = primary;
  SetPrimaryFormat(ds, primary);
  FinishDirectSoundStart(ds);
  return 0;
}

int EndDirectSound() {
  ReleaseDirectSound();
  WriteLogUTF16LE(u"DirectSound の終了処理は正常に終了しました\n");
  return 0;
}

}  // namespace ViRer

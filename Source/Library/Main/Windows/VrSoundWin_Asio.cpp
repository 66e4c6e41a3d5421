// The ASIO output, fed by the own mixer from the driver's buffer switch:
// the drivers listed in the registry, the chosen one loaded in-process,
// its buffer sizes, sample type and rate, two output channels' buffers,
// and its end.
#include <cstring>

#include "platform/asio/Asio.h"
#include "platform/module/Module.h"
#include "platform/ole32/Ole32.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// Plays the library's own mix through an ASIO driver. Start-up runs in a fixed order: find the
// system functions, list the registered drivers, load one, then settle buffer size, sample type
// and rate, from which the mixer's format is set before buffers are created and playback starts.
// From then on the driver calls the buffer switch on its own thread, and that call has the mixer
// write straight into the driver's two channel buffers. A failed step gives up the driver and
// clears the output flags through GiveUpAsio, so callers simply return -1 and another output can
// be tried.
constexpr int kDefaultRate = 44100;
constexpr DWORD kNameUnits = 256;
constexpr long kMaxBufferFrames = 1 << 16;

SOUND_ASIO_OUTPUT& A() { return SoundSysData.Output.Asio; }

// The system functions the driver search needs.
struct AsioSystemFunctions {
  CharLowerWFunction charLower;
  RegOpenKeyExWFunction regOpenKey;
  RegEnumKeyWFunction regEnumKey;
  RegQueryValueExWFunction regQueryValue;
  RegCloseKeyFunction regCloseKey;
  FindFirstFileWFunction findFirstFile;
  FindCloseFunction findClose;
  CLSIDFromStringFunction clsidFromString;
};

// Uses the module if the process already has it and loads it otherwise. The module is not freed
// here, so the function pointer stays valid; on failure the pointer is set to null.
template <class Function>
bool Take(const char16_t* module, const char* name, Function* function) {
  HMODULE m = GetModuleHandleW(module);
  if (m == nullptr) m = LoadLibraryW(module);
  const FARPROC proc = m ? GetProcAddress(m, name) : nullptr;
  *function = proc ? PlatformModule_As<Function>(proc) : nullptr;
  return *function != nullptr;
}

bool TakeSystemFunctions(AsioSystemFunctions* f) {
  bool all = Take(u"user32.dll", "CharLowerW", &f->charLower);
  // The call stands before && all so that it still runs after an earlier failure; each pointer is
  // thus either filled or null.
  all = Take(u"advapi32.dll", "RegOpenKeyExW", &f->regOpenKey) && all;
  all = Take(u"advapi32.dll", "RegEnumKeyW", &f->regEnumKey) && all;
  all = Take(u"advapi32.dll", "RegQueryValueExW", &f->regQueryValue) && all;
  all = Take(u"advapi32.dll", "RegCloseKey", &f->regCloseKey) && all;
  all = Take(u"kernel32.dll", "FindFirstFileW", &f->findFirstFile) && all;
  all = Take(u"kernel32.dll", "FindClose", &f->findClose) && all;
  return Take(u"ole32.dll", "CLSIDFromString", &f->clsidFromString) && all;
}

// A text value of a key, terminated within `units`; false when missing.
bool ReadText(const AsioSystemFunctions& f, HKEY key, const char16_t* name, WCHAR* text, DWORD units) {
  // Room for one unit is held back, because registry text need not end in a zero. With 256 units
  // at most 510 bytes are read, and the terminator then goes to index 255 at the latest.
  DWORD type = 0, bytes = (units - 1) * sizeof(WCHAR);
  if (f.regQueryValue(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) != 0 || type != REG_SZ)
    return false;
  text[bytes / sizeof(WCHAR) < units ? bytes / sizeof(WCHAR) : units - 1] = 0;
  return true;
}

// A directory of that name does not count as a driver file. The search handle is closed at once,
// as only the attributes are needed.
bool FileExists(const AsioSystemFunctions& f, const WCHAR* path) {
  WIN32_FIND_DATAW data{};
  const HANDLE find = f.findFirstFile(path, &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  f.findClose(find);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The driver path of a class identifier (lower-cased) found among the
// subkeys of the classes root's "clsid"; false when none.
bool FindDriverPath(const AsioSystemFunctions& f, int no, const WCHAR* classId, WCHAR* path) {
  HKEY classes = nullptr;
  if (f.regOpenKey(HKEY_CLASSES_ROOT, u"clsid", 0, KEY_READ, &classes) != 0) return false;
  bool found = false;
  WCHAR name[kNameUnits];
  for (DWORD i = 0; !found && f.regEnumKey(classes, i, name, kNameUnits) == 0; ++i) {
    // Both sides are lower-cased before comparing, as registry entries may differ in case. Opening
    // the key by the changed name still works, since key names ignore case.
    f.charLower(name);
    // The length plus one takes in the terminator, so a name that merely begins with the
    // identifier does not match.
    if (std::char_traits<char16_t>::compare(name, classId, std::char_traits<char16_t>::length(classId) + 1) != 0)
      continue;
    WriteLogFmtUTF16LE(u"ASIOドライバNo.%d のCLSIDの情報を発見しました", no);
    HKEY entry = nullptr, server = nullptr;
    // Leaves the loop rather than the function, so that the classes key is still closed below.
    if (f.regOpenKey(classes, name, 0, KEY_READ, &entry) != 0) break;
    WriteLogFmtUTF16LE(u"ASIOドライバNo.%d のCLSIDの情報階層の取得に成功しました", no);
    if (f.regOpenKey(entry, u"InprocServer32", 0, KEY_READ, &server) == 0) {
      WriteLogFmtUTF16LE(u"ASIOドライバNo.%d のドライバのパスキーの取得に成功しました", no);
      found = ReadText(f, server, u"", path, kNameUnits);
      if (found) WriteLogFmtUTF16LE(u"ASIOドライバNo.%d のドライバのパスは %s です", no, path);
      f.regCloseKey(server);
    }
    f.regCloseKey(entry);
  }
  f.regCloseKey(classes);
  return found;
}

// One subkey of the ASIO key: added to the list when its driver file exists.
void ListDriver(const AsioSystemFunctions& f, HKEY asio, int no, const WCHAR* keyName) {
  SOUND_ASIO_OUTPUT& a = A();
  WriteLogFmtUTF16LE(u"ASIOドライバNo.%d のドライバキー名は %s です", no, keyName);
  HKEY key = nullptr;
  if (f.regOpenKey(asio, keyName, 0, KEY_READ, &key) != 0) return;
  WriteLogFmtUTF16LE(u"ASIOドライバNo.%d のドライバキー階層の取得に成功しました", no);
  WCHAR classId[kNameUnits], path[kNameUnits];
  if (ReadText(f, key, u"clsid", classId, kNameUnits)) {
    f.charLower(classId);
    WriteLogFmtUTF16LE(u"ASIOドライバNo.%d のCLSIDは %s です", no, classId);
    if (FindDriverPath(f, no, classId, path)) {
      if (!FileExists(f, path)) {
        WriteLogFmtUTF16LE(u"ASIOドライバNo.%d のドライバDllの存在が確認できませんでした", no);
      } else {
        WriteLogFmtUTF16LE(u"ASIOドライバNo.%d のドライバDllの存在が確認できました", no);
        // The entry is written in place but counts only once DriverCount goes up. If the
        // identifier cannot be parsed, the next driver reuses the slot.
        SOUND_ASIO_DRIVER& d = a.Drivers[a.DriverCount];
        if (SUCCEEDED(f.clsidFromString(classId, &d.ClassId))) {
          // The description is optional; without one the registry key's name is shown, cut to 127
          // units plus the terminator.
          if (!ReadText(f, key, u"description", d.Name, 128)) {
            std::char_traits<char16_t>::copy(d.Name, keyName, 127);
            d.Name[127] = 0;
          }
          ++a.DriverCount;
          WriteLogFmtUTF16LE(u"ASIOドライバNo.%d のドライバをリストに追加しました", no);
        }
      }
    }
  }
  f.regCloseKey(key);
}

void ListDrivers(const AsioSystemFunctions& f) {
  SOUND_ASIO_OUTPUT& a = A();
  a.DriverCount = 0;
  WriteLogUTF16LE(u"ASIOドライバの列挙を開始します");
  HKEY asio = nullptr;
  if (f.regOpenKey(HKEY_LOCAL_MACHINE, u"software\\asio", 0, KEY_READ, &asio) == 0) {
    WriteLogUTF16LE(u"ASIOドライバのレジストリ階層を取得しました");
    WCHAR name[kNameUnits];
    // The count is tested before each key, which keeps ListDriver inside the Drivers array.
    // Skipped keys use up a number i but no slot, so the logged number can differ from the list
    // index.
    for (DWORD i = 0; a.DriverCount < ASIO_DRIVER_LIST_MAX && f.regEnumKey(asio, i, name, kNameUnits) == 0; ++i)
      ListDriver(f, asio, static_cast<int>(i), name);
    f.regCloseKey(asio);
  }
  WriteLogUTF16LE(u"ASIOドライバの列挙が完了しました");
}

// Gives the output up: the driver released, the flags cleared.
int GiveUpAsio(const char16_t* message) {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  if (message) WriteLogUTF16LE(message);
  ReleaseAndClear(o.Asio.Driver);
  o.AsioFlag = 0;
  o.SelfMixing = 0;
  return -1;
}

int LoadDriver() {
  SOUND_ASIO_OUTPUT& a = A();
  // Brings the wished index into the list: 5 with three drivers becomes 2, a negative one becomes
  // 0. StartAsioOutput has made sure that there is at least one driver.
  if (a.DriverIndex < 0) a.DriverIndex = 0;
  if (a.DriverIndex >= a.DriverCount) a.DriverIndex = a.DriverCount - 1;
  const GUID& classId = a.Drivers[a.DriverIndex].ClassId;
  WriteLogUTF16LE(u"ASIOドライバをロードします");
  void* driver = nullptr;
  // ASIO drivers use their class identifier as the interface identifier too, so the same value is
  // passed twice.
  if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, classId, &driver)) || driver == nullptr)
    return GiveUpAsio(u"ASIOドライバのロードに失敗しました\n");
  a.Driver = static_cast<IASIO*>(driver);
  WriteLogUTF16LE(u"ASIOドライバをロードに成功しました");
  WriteLogUTF16LE(u"ASIOを初期化します");
  // Unlike the other driver calls, init answers with a boolean: zero is the failure here, whereas
  // ASE_OK is the success value elsewhere.
  if (!a.Driver->init(g_WindowSystemState.MainWindow)) return GiveUpAsio(u"ASIOの初期化に失敗しました\n");
  WriteLogUTF16LE(u"ASIOを初期化に成功しました");
  return 0;
}

int ReadBufferSizes() {
  SOUND_ASIO_OUTPUT& a = A();
  WriteLogUTF16LE(u"ASIOのバッファサイズを取得します");
  if (a.Driver->getBufferSize(&a.MinSize, &a.MaxSize, &a.PreferredSize, &a.Granularity) != ASE_OK)
    return GiveUpAsio(u"ASIOの作成可能なバッファサイズの取得に失敗しました\n");
  // A size set by the program goes before the driver's preferred one. UsedSize is then both the
  // size asked of createBuffers and the frames mixed per buffer switch.
  a.UsedSize = a.SetBufferSize > 0 ? a.SetBufferSize : a.PreferredSize;
  WriteLogFmtUTF16LE(u"\t最小バッファサイズ   : %d", static_cast<int>(a.MinSize));
  WriteLogFmtUTF16LE(u"\t最大バッファサイズ   : %d", static_cast<int>(a.MaxSize));
  WriteLogFmtUTF16LE(u"\t優先バッファサイズ   : %d", static_cast<int>(a.PreferredSize));
  WriteLogFmtUTF16LE(u"\tバッファサイズの粒度 : %d", static_cast<int>(a.Granularity));
  WriteLogFmtUTF16LE(u"\t使用するバッファサイズ : %d", static_cast<int>(a.UsedSize));
  // The driver's sizes are its own: a block the mixer cannot fill is refused.
  if (a.UsedSize <= 0 || a.UsedSize > kMaxBufferFrames)
    return GiveUpAsio(u"ASIOの作成可能なバッファサイズの取得に失敗しました\n");
  return 0;
}

// The sample type of the first output channel; null when it cannot be read
// or is not one the mixer writes.
const AsioSampleTypeInfo* ReadSampleType() {
  WriteLogUTF16LE(u"ASIOのチャンネル情報を取得します");
  ASIOChannelInfo info{};
  // Only output channel 0 is asked; its type is used for both channels.
  info.channel = 0;
  info.isInput = 0;
  const AsioSampleTypeInfo* type = A().Driver->getChannelInfo(&info) == ASE_OK ? Asio_FindSampleType(info.type) : nullptr;
  if (type == nullptr) {
    GiveUpAsio(u"ASIOのチャンネル情報の取得に失敗しました\n");
    return nullptr;
  }
  WriteLogFmtUTF16LE(u"\tフォーマットタイプ : %s", type->name);
  return type;
}

int SetAndReadRate(ASIOSampleRate* rate) {
  SOUND_ASIO_OUTPUT& a = A();
  const int wanted = a.SetRate > 0 ? a.SetRate : kDefaultRate;
  WriteLogFmtUTF16LE(u"ASIOのサンプルレートを %dHz に設定します", wanted);
  // A refused rate is only logged, because the driver may run at a fixed rate. The rate read back
  // below is the one that counts.
  if (a.Driver->setSampleRate(wanted) != ASE_OK) WriteLogUTF16LE(u"ASIOのサンプルレートの設定に失敗しました");
  WriteLogUTF16LE(u"ASIOのサンプルレートを取得します");
  // The range test is written as a negation so that a NaN, for which both comparisons are false,
  // is refused as well.
  if (a.Driver->getSampleRate(rate) != ASE_OK || !(*rate >= 1.0 && *rate <= 1.0e7))
    return GiveUpAsio(u"ASIOのサンプルレートの取得に失敗しました\n");
  WriteLogFmtUTF16LE(u"\tサンプルレート : %.3f", *rate);
  return 0;
}

// No lock is needed, since this runs before the buffers exist and the driver can call back. For
// two channels of 32 bits at 44100 Hz the block is 8 bytes, the byte rate 352800 and SampleBytes
// 4.
void SetAsioFormat(const AsioSampleTypeInfo& type, ASIOSampleRate rate) {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  WAVEFORMATEXTENSIBLE& f = o.OutputFormat;
  f = WAVEFORMATEXTENSIBLE{};
  f.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
  f.Format.nChannels = 2;
  f.Format.wBitsPerSample = static_cast<WORD>(type.bits);
  f.Format.nBlockAlign = static_cast<WORD>(2 * type.bits / 8);
  f.Format.nSamplesPerSec = static_cast<DWORD>(rate);
  f.Format.nAvgBytesPerSec = f.Format.nSamplesPerSec * f.Format.nBlockAlign;
  // The bytes that WAVEFORMATEXTENSIBLE adds after its WAVEFORMATEX part.
  f.Format.cbSize = 22;
  // The valid bits may be fewer than the container's, as with 24 bits kept in 32. The block size
  // follows the container.
  f.Samples.wValidBitsPerSample = static_cast<WORD>(type.validBits);
  f.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
  f.SubFormat = type.isFloat ? KSDATAFORMAT_SUBTYPE_IEEE_FLOAT : KSDATAFORMAT_SUBTYPE_PCM;
  o.MixFormat = f.Format;
  o.MixValidBits = type.validBits;
  o.MixFloat = type.isFloat;
  o.Asio.SampleBytes = type.bits / 8;
}

// The driver plays one half of the double buffer while the other is filled; half names the one to
// fill now. The channels are separate buffers, not interleaved, so the mixer gets one pointer for
// each.
void AsioBufferSwitch(long half, ASIOBool) {
  SOUND_ASIO_OUTPUT& a = A();
  if (a.Driver == nullptr || (half != 0 && half != 1)) return;
  MixPlayingSoundBuffers(a.Buffers[0].buffers[half], a.Buffers[1].buffers[half], a.SampleBytes,
                         static_cast<int>(a.UsedSize));
  // Tells the driver that the half is filled, which lets drivers that support it play it sooner.
  a.Driver->outputReady();
}

// Called on the driver's thread: the mixer's copy changes under its lock.
void AsioSampleRateChanged(ASIOSampleRate rate) {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  // A rate outside the range accepted at start-up, or a NaN, is ignored and the old format stays.
  if (!(rate >= 1.0 && rate <= 1.0e7)) return;
  const DWORD r = static_cast<DWORD>(rate);
  LibCriticalSection_Enter(&SoundSysData.MixerLock, "VrSoundWin_Asio.cpp", __LINE__);
  // Both copies of the format change together, and each byte rate is worked out again from its
  // unchanged block size.
  o.OutputFormat.Format.nSamplesPerSec = r;
  o.OutputFormat.Format.nAvgBytesPerSec = r * o.OutputFormat.Format.nBlockAlign;
  o.MixFormat.nSamplesPerSec = r;
  o.MixFormat.nAvgBytesPerSec = r * o.MixFormat.nBlockAlign;
  LibCriticalSection_Leave(&SoundSysData.MixerLock);
}

// Answers 0 to every message, which tells the driver that the request is not supported.
long AsioMessage(long, long, void*, double*) { return 0; }

// Kept in static storage because the driver holds on to the pointer for as long as the buffers
// exist.
const ASIOCallbacks kCallbacks = {AsioBufferSwitch, AsioSampleRateChanged, AsioMessage};

int CreateBuffersAndStart(int isFloat) {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  SOUND_ASIO_OUTPUT& a = o.Asio;
  WriteLogUTF16LE(u"ASIOのバッファを作成します");
  // Asks for output channels 0 and 1. The two null pointers of each are filled in by createBuffers
  // with the halves of the double buffer.
  for (int i = 0; i < 2; ++i) a.Buffers[i] = ASIOBufferInfo{0, i, {nullptr, nullptr}};
  if (a.Driver->createBuffers(a.Buffers, 2, a.UsedSize, &kCallbacks) != ASE_OK)
    return GiveUpAsio(u"ASIOのバッファー作成に失敗しました\n");
  if (AllocSelfMixBuffer(isFloat, static_cast<int>(a.UsedSize)) != 0) {
    // The buffers go back while the driver is still held; GiveUpAsio then releases it.
    a.Driver->disposeBuffers();
    return GiveUpAsio(u"自前ミキシング作業用バッファの確保に失敗しました\n");
  }
  // Set before start, as the driver may ask for the first buffer before that call returns. A
  // failed start takes it back.
  o.OutputKind = SOUND_OUTPUT_ASIO;
  WriteLogUTF16LE(u"ASIOのサウンドの再生を開始します");
  if (a.Driver->start() != ASE_OK) {
    o.OutputKind = SOUND_OUTPUT_NONE;
    a.Driver->disposeBuffers();
    return GiveUpAsio(u"ASIOのサウンドの再生の開始に失敗しました\n");
  }
  return 0;
}

}  // namespace

int StartAsioOutput() {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  // Set ahead of the first step; GiveUpAsio clears it again on failure.
  o.SelfMixing = 1;
  WriteLogUTF16LE(u"ASIO の初期化を行います\n");
  AsioSystemFunctions f{};
  if (!TakeSystemFunctions(&f)) return GiveUpAsio(u"ASIO の使用に必要な API が使用できませんでした\n");
  ListDrivers(f);
  if (o.Asio.DriverCount == 0) return GiveUpAsio(u"ASIOドライバがみつかりませんでした\n");
  // Each of these steps has already given the output up when it fails, so only the result is
  // passed on.
  if (LoadDriver() != 0 || ReadBufferSizes() != 0) return -1;
  const AsioSampleTypeInfo* type = ReadSampleType();
  ASIOSampleRate rate = 0;
  if (type == nullptr || SetAndReadRate(&rate) != 0) return -1;
  // The format must be in place before CreateBuffersAndStart, because the buffer switch uses
  // SampleBytes from the first call.
  SetAsioFormat(*type, rate);
  if (CreateBuffersAndStart(type->isFloat) != 0) return -1;
  WriteLogUTF16LE(u"ASIO の初期化に成功しました\n");
  return 0;
}

// Does nothing without a driver, so it may also be called after a failed start. Playback stops
// before the buffers are disposed of, and the driver is released last, since the first two calls
// still need it.
int EndAsioOutput() {
  SOUND_ASIO_OUTPUT& a = A();
  if (a.Driver == nullptr) return 0;
  a.Driver->stop();
  a.Driver->disposeBuffers();
  ReleaseAndClear(a.Driver);
  return 0;
}

}  // namespace ViRer

/*
 * Tests how the sound system starts, plays and ends its ASIO output, using a fake driver and a
 * fake registry in place of real ones. The registry functions answer out of g_Registry, which
 * SetUp fills with one driver key, its class entry and the path of a scratch file. If asked to,
 * Start registers those functions and the driver's class; it then sets the ASIO flag and starts
 * the library. The driver keeps its state in g_Driver, so a test can set faults before the start
 * and look at buffers, counters and callbacks afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/asio/Asio.h"
#include "platform/module/Module.h"
#include "platform/ole32/Ole32.h"
#include "platform/wasapi/Wasapi.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "tests/fixtures/LogCapture.h"
#include "tools/WaveFiles.h"

using namespace ViRer;

namespace {

// The fake driver's class, as its registry key names it (upper case) and as
// the classes root lists it (mixed case).
constexpr GUID kFakeClass = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
// The two spellings differ only in the case of their letters, so an exact string comparison
// between the driver key's class and the classes root's entry would find no match.
const std::u16string kClassText = u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
const std::u16string kClassTextMixed = u"{0a1b2C3D-4e5f-6071-8293-A4B5C6D7E8F9}";

std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}

// A registry view of one ASIO driver key: each key by its lower-cased path.
struct RegistryKey {
  std::vector<std::u16string> subkeys;
  std::map<std::u16string, std::u16string> values;
};
struct FakeRegistry {
  std::map<std::u16string, RegistryKey> keys;
  // Paths are added and never taken out, so a handle keeps its meaning until SetUp replaces the
  // registry. The first key opened gets handle 1, which leaves 0 free to mean no key.
  std::vector<std::u16string> open;  // handle - 1 -> path
};
FakeRegistry g_Registry;

// The roots are tested first because they are not indices into the list. Handle 3 leads to
// open[2], and a number outside the list to a path under which nothing is stored.
std::u16string RootPath(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return u"hklm";
  if (key == HKEY_CLASSES_ROOT) return u"hkcr";
  const auto i = reinterpret_cast<std::uintptr_t>(key);
  return i >= 1 && i <= g_Registry.open.size() ? g_Registry.open[i - 1] : u"";
}

LSTATUS WINAPI FakeRegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, HKEY* result) {
  const std::u16string path = Lower(RootPath(key) + u"\\" + subKey);
  if (!g_Registry.keys.count(path)) return 2;
  g_Registry.open.push_back(path);
  *result = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(g_Registry.open.size()));
  return 0;
}
// The units count characters and include the terminating zero: "Fake ASIO" has 9, so it needs room
// for 10. An index past the last subkey gives ERROR_NO_MORE_ITEMS, the usual end of an enumeration
// loop, and so does an unknown handle.
LSTATUS WINAPI FakeRegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD units) {
  const auto it = g_Registry.keys.find(RootPath(key));
  if (it == g_Registry.keys.end() || index >= it->second.subkeys.size()) return ERROR_NO_MORE_ITEMS;
  const std::u16string& s = it->second.subkeys[index];
  if (s.size() + 1 > units) return 234;
  std::copy(s.begin(), s.end(), name);
  name[s.size()] = 0;
  return 0;
}
// The size is in bytes, the buffer's on the way in and the value's on the way out, with the
// terminating zero counted. "Fake Driver" has 11 characters and so takes (11 + 1) * 2 = 24 bytes.
LSTATUS WINAPI FakeRegQueryValueExW(HKEY key, LPCWSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* bytes) {
  const auto it = g_Registry.keys.find(RootPath(key));
  if (it == g_Registry.keys.end() || !it->second.values.count(Lower(name))) return 2;
  const std::u16string& v = it->second.values.at(Lower(name));
  const DWORD need = static_cast<DWORD>((v.size() + 1) * sizeof(char16_t));
  if (need > *bytes) return 234;
  std::memcpy(data, v.c_str(), need);
  *bytes = need;
  *type = REG_SZ;
  return 0;
}
LSTATUS WINAPI FakeRegCloseKey(HKEY) { return 0; }
LPWSTR WINAPI FakeCharLowerW(LPWSTR text) {
  for (LPWSTR p = text; *p; ++p)
    if (*p >= u'A' && *p <= u'Z') *p = static_cast<char16_t>(*p - u'A' + u'a');
  return text;
}
HRESULT WINAPI FakeCLSIDFromString(LPCWSTR text, GUID* id) {
  return Lower(text) == Lower(kClassText) ? (*id = kFakeClass, S_OK) : E_INVALIDARG;
}

// The table is static because the caller gets a pointer into it that must outlive this call. The
// function's address also names the provider: TearDown removes the same one that Start added.
const PlatformModuleExport* FakeSystemFunctions(std::size_t* count) {
  static const PlatformModuleExport kExports[] = {
      {"advapi32.dll", "RegOpenKeyExW", PlatformModule_Proc(&FakeRegOpenKeyExW)},
      {"advapi32.dll", "RegEnumKeyW", PlatformModule_Proc(&FakeRegEnumKeyW)},
      {"advapi32.dll", "RegQueryValueExW", PlatformModule_Proc(&FakeRegQueryValueExW)},
      {"advapi32.dll", "RegCloseKey", PlatformModule_Proc(&FakeRegCloseKey)},
      {"user32.dll", "CharLowerW", PlatformModule_Proc(&FakeCharLowerW)},
      {"ole32.dll", "CLSIDFromString", PlatformModule_Proc(&FakeCLSIDFromString)},
  };
  *count = std::size(kExports);
  return kExports;
}

// The fake driver: 16-bit samples, a preferred size of 256 frames, 48000 Hz
// whatever is asked.  With its own thread it switches halves as a device
// would, keeping what each half held when it was handed over.
struct FakeDriverState {
  std::atomic<int> made{0}, alive{0};
  // Set by createBuffers and null again after disposeBuffers, so calls through it are possible
  // only between the two.
  const ASIOCallbacks* callbacks = nullptr;
  ASIOBufferInfo infos[2]{};
  long size = 0;
  std::vector<std::int16_t> halves[2][2];  // [channel][half]
  std::atomic<int> ready{0};
  bool ownThread = false;
  std::atomic<bool> running{false};
  std::thread thread;
  std::mutex lock;
  std::vector<std::int16_t> heard;  // interleaved, in the order handed over
  double askedRate = 0;
  // Faults: a refused init, the preferred size, the channels' sample type,
  // refused buffers, a refused start.
  bool failInit = false;
  long preferred = 256;
  long sampleType = ASIO_SAMPLE_INT16;
  bool failBuffers = false;
  bool failStart = false;
};
FakeDriverState g_Driver;

// Joins one half of both channels into left and right pairs, so 256 frames add 512 values. It has
// to follow the bufferSwitch for the same half, or it would record what the half held before.
void HearHalf(int half) {
  std::lock_guard<std::mutex> guard(g_Driver.lock);
  const auto* l = static_cast<const std::int16_t*>(g_Driver.infos[0].buffers[half]);
  const auto* r = static_cast<const std::int16_t*>(g_Driver.infos[1].buffers[half]);
  for (long i = 0; i < g_Driver.size; ++i) g_Driver.heard.push_back(l[i]), g_Driver.heard.push_back(r[i]);
}

class FakeAsioDriver final : public IASIO {
 public:
  FakeAsioDriver() { ++g_Driver.made, ++g_Driver.alive; }
  // An ASIO driver is asked for with its own class id in the place of an interface id, so
  // kFakeClass is accepted beside IID_IUnknown. Success adds a reference that the caller has to
  // release.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!(iid == kFakeClass) && !(iid == IID_IUnknown)) return E_NOINTERFACE;
    AddRef();
    *out = this;
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG Release() override {
    const int n = --refs_;
    if (n == 0) {
      --g_Driver.alive;
      delete this;
    }
    return static_cast<ULONG>(n);
  }
  ASIOBool init(void*) override { return g_Driver.failInit ? 0 : 1; }
  // With ownThread set, a thread calls bufferSwitch for halves 0, 1, 0 and so on, and records each
  // half right after its call. Without it the test makes the calls itself. The thread uses
  // callbacks, so createBuffers has to come first.
  ASIOError start() override {
    if (g_Driver.failStart) return ASE_NotPresent;
    if (g_Driver.ownThread) {
      g_Driver.running = true;
      g_Driver.thread = std::thread([] {
        for (int half = 0; g_Driver.running; half ^= 1) {
          g_Driver.callbacks->bufferSwitch(half, 1);
          HearHalf(half);
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      });
    }
    return ASE_OK;
  }
  // The flag is cleared before the join, since the loop would not end otherwise. Once this
  // returns, the last round has been recorded and the thread makes no more callbacks.
  ASIOError stop() override {
    g_Driver.running = false;
    if (g_Driver.thread.joinable()) g_Driver.thread.join();
    return ASE_OK;
  }
  // The limits stay at 64 and 2048 while the preferred size can be set, so 0 and 1 << 20 (1048576)
  // both fall outside them.
  ASIOError getBufferSize(long* mn, long* mx, long* pref, long* gran) override {
    *mn = 64, *mx = 2048, *pref = g_Driver.preferred, *gran = -1;
    return ASE_OK;
  }
  ASIOError getChannelInfo(ASIOChannelInfo* info) override {
    info->type = static_cast<ASIOSampleType>(g_Driver.sampleType);
    return ASE_OK;
  }
  ASIOError getSampleRate(ASIOSampleRate* rate) override {
    *rate = 48000.0;
    return ASE_OK;
  }
  // Notes the rate and then refuses it, so the rate in force has to come from getSampleRate: the
  // library asks for 44100 and its mixer ends up at 48000.
  ASIOError setSampleRate(ASIOSampleRate rate) override {
    g_Driver.askedRate = rate;
    return ASE_InvalidMode;  // fixed at 48000
  }
  // Each half is filled with 0x5555, which is 21845. The tones in these tests reach 100 + 4799 =
  // 4899 at most, so a sample that was not written cannot pass for tone or silence.
  ASIOError createBuffers(ASIOBufferInfo* infos, long channels, long size, const ASIOCallbacks* callbacks) override {
    if (channels != 2 || g_Driver.failBuffers) return ASE_InvalidMode;
    g_Driver.callbacks = callbacks;
    g_Driver.size = size;
    for (int c = 0; c < 2; ++c)
      for (int h = 0; h < 2; ++h) {
        g_Driver.halves[c][h].assign(static_cast<size_t>(size), 0x5555);
        infos[c].buffers[h] = g_Driver.halves[c][h].data();
      }
    g_Driver.infos[0] = infos[0];
    g_Driver.infos[1] = infos[1];
    return ASE_OK;
  }
  ASIOError disposeBuffers() override {
    g_Driver.callbacks = nullptr;
    return ASE_OK;
  }
  ASIOError outputReady() override {
    ++g_Driver.ready;
    return ASE_OK;
  }

 private:
  std::atomic<int> refs_{1};
};

// The cast to IUnknown* comes before the type is lost in void*, so turning the pointer back into
// an IUnknown* gives the right address.
void* MakeFakeDriver() { return static_cast<IUnknown*>(new FakeAsioDriver); }

class AsioOutputTest : public ::testing::Test {
 protected:
  // The failure test calls this and TearDown again for each of its rows, so both must bear
  // repeating: an existing directory is accepted, and removing a missing one is no error. The
  // process id keeps test processes that run at the same time apart.
  void SetUp() override {
    scratch_ = std::filesystem::temp_directory_path() / ("asio_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch_);
    const std::filesystem::path dll = scratch_ / "fakeasio.dll";
    std::ofstream(dll) << "driver";
    const std::u16string dllPath = dll.u16string();
    g_Registry = FakeRegistry{};
    g_Registry.keys[u"hklm\\software\\asio"] = {{u"Fake ASIO"}, {}};
    g_Registry.keys[u"hklm\\software\\asio\\fake asio"] = {{}, {{u"clsid", kClassText}, {u"description", u"Fake Driver"}}};
    // Another class is listed first, so the search has to go past its first entry to find the
    // driver's.
    g_Registry.keys[u"hkcr\\clsid"] = {{u"{00000000-0000-0000-0000-000000000001}", kClassTextMixed}, {}};
    g_Registry.keys[Lower(u"hkcr\\clsid\\" + kClassText)] = {{u"InprocServer32"}, {}};
    g_Registry.keys[Lower(u"hkcr\\clsid\\" + kClassText + u"\\InprocServer32")] = {{}, {{u"", dllPath}}};
    g_Driver.made = 0;
    g_Driver.ready = 0;
    g_Driver.heard.clear();
    g_Driver.failInit = g_Driver.failBuffers = g_Driver.failStart = false;
    g_Driver.preferred = 256;
    g_Driver.sampleType = ASIO_SAMPLE_INT16;
  }
  void TearDown() override {
    // The system ends first, while the fake functions and the driver's class are still registered.
    if (SoundSysData.InitializeFlag) EndSoundSystem();
    PlatformModule_RemoveProvider(FakeSystemFunctions);
    PlatformCom_RemoveClass(kFakeClass);
    SoundSysData.Output.AsioFlag = 0;
    g_Driver.ownThread = false;
    AudioClient_SetHeld(0);
    SetSoundProcessorCountForTest(0);
    std::filesystem::remove_all(scratch_);
  }
  // The module started with the ASIO flag, the fake driver reachable or not.
  static std::u16string Start(bool withDriver) {
    return CaptureLibraryLog([&] {
      if (withDriver) {
        PlatformModule_AddProvider(FakeSystemFunctions);
        PlatformCom_AddClass({&kFakeClass, &MakeFakeDriver});
      }
      AudioClient_SetHeld(1);
      SetSoundProcessorCountForTest(1);
      SoundSysData.Output.AsioFlag = 1;
      // A failed assertion leaves only the lambda, so Start still returns the log and the calling
      // test goes on.
      ASSERT_EQ(StartSoundSystem(), 0);
    });
  }
  std::filesystem::path scratch_;
};

// Frame 2, for example, is 102 on the left and -13 on the right. No frame is silent and no two are
// alike, so a shifted block or swapped channels show up. The right side fits 16 bits up to frame
// 10920, where it is -32767.
std::vector<std::int16_t> StereoTone(int frames) {
  std::vector<std::int16_t> s(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    s[static_cast<size_t>(i) * 2] = static_cast<std::int16_t>(100 + i);
    s[static_cast<size_t>(i) * 2 + 1] = static_cast<std::int16_t>(-7 - 3 * i);
  }
  return s;
}

// A 48000 Hz sound, so that the mixer copies it frame for frame.
int LoadStereoSound(const std::vector<std::int16_t>& samples) {
  const Bytes wave = WaveFile({WaveChunk("fmt ", WaveFmtBody(1, 2, 48000, 16)), WaveChunk("data", PcmBytes16(samples))});
  SOUND_LOAD_PARAMS p;
  InitSoundLoadParams(&p);
  return LoadSoundMemImageWithParams(&p, 1, -1, wave.data(), static_cast<int>(wave.size()), 1, -1, 0, 0);
}

}  // namespace

// Here no registry exists: the start logs that the functions it needs are
// missing and moves on to WASAPI.
TEST_F(AsioOutputTest, WithoutTheRegistryTheStartMovesOn) {
  const std::u16string log = Start(false);
  ExpectLogInOrder(log, {u"ASIO の初期化を行います", u"ASIO の使用に必要な API が使用できませんでした",
                      u"WASAPI の初期化を行います"});
  EXPECT_FALSE(LogHas(log, u"ASIOドライバの列挙を開始します"));
  EXPECT_EQ(SoundSysData.Output.AsioFlag, 0);
  EXPECT_EQ(SoundSysData.Output.OutputKind, SOUND_OUTPUT_WASAPI);
}

// The one driver of the registry view is found, loaded and started; each
// buffer switch mixes the next block into both channels' half and tells the
// driver; a rate change reaches the mixer; the end lets the driver go.
TEST_F(AsioOutputTest, TheBufferSwitchFillsBothHalvesFromTheMixer) {
  const std::u16string log = Start(true);
  ExpectLogInOrder(log, {u"ASIO の初期化を行います", u"ASIOドライバの列挙を開始します",
                      u"ASIOドライバのレジストリ階層を取得しました", u"ASIOドライバNo.0 のドライバキー名は Fake ASIO です",
                      u"ASIOドライバNo.0 のCLSIDは {0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9} です",
                      u"ASIOドライバNo.0 のCLSIDの情報を発見しました", u"ASIOドライバNo.0 のドライバDllの存在が確認できました",
                      u"ASIOドライバNo.0 のドライバをリストに追加しました", u"ASIOドライバの列挙が完了しました",
                      u"ASIOドライバをロードに成功しました", u"ASIOを初期化に成功しました", u"\t優先バッファサイズ   : 256",
                      u"\t使用するバッファサイズ : 256", u"\tフォーマットタイプ : Int16LSB",
                      u"ASIOのサンプルレートを 44100Hz に設定します", u"ASIOのサンプルレートの設定に失敗しました",
                      u"\tサンプルレート : 48000.000", u"ASIO の初期化に成功しました"});
  EXPECT_FALSE(LogHas(log, u"WASAPI"));
  const SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  ASSERT_EQ(o.OutputKind, SOUND_OUTPUT_ASIO);
  EXPECT_EQ(std::u16string(o.Asio.Drivers[0].Name), u"Fake Driver");
  EXPECT_EQ(g_Driver.askedRate, 44100.0);
  EXPECT_EQ(o.MixFormat.nSamplesPerSec, 48000u);
  ASSERT_NE(g_Driver.callbacks, nullptr);

  const std::vector<std::int16_t> tone = StereoTone(600);
  const int h = LoadStereoSound(tone);
  ASSERT_NE(h, -1);
  ASSERT_EQ(PlaySoundHandle(h, DX_PLAYTYPE_BACK, 1), 0);
  // Three blocks of 256 frames make 768, more than the sound's 600. The last block, frames 512 to
  // 767, thus holds 88 frames of tone and 168 of silence, after which the sound no longer plays.
  // The halves go 0, 1, 0.
  for (int block = 0; block < 3; ++block) {
    SCOPED_TRACE(block);
    const int half = block % 2;
    g_Driver.callbacks->bufferSwitch(half, 1);
    EXPECT_EQ(g_Driver.ready.load(), block + 1);
    for (int i = 0; i < 256; ++i) {
      const int frame = block * 256 + i;
      const std::int16_t l = frame < 600 ? tone[static_cast<size_t>(frame) * 2] : 0;
      const std::int16_t r = frame < 600 ? tone[static_cast<size_t>(frame) * 2 + 1] : 0;
      ASSERT_EQ(g_Driver.halves[0][half][static_cast<size_t>(i)], l) << i;
      ASSERT_EQ(g_Driver.halves[1][half][static_cast<size_t>(i)], r) << i;
    }
  }
  EXPECT_EQ(IsSoundHandlePlaying(h), 0);
  EXPECT_EQ(g_Driver.callbacks->asioMessage(1, 0, nullptr, nullptr), 0);

  g_Driver.callbacks->sampleRateDidChange(44100.0);
  EXPECT_EQ(o.MixFormat.nSamplesPerSec, 44100u);
  EXPECT_EQ(o.OutputFormat.Format.nSamplesPerSec, 44100u);
  EXPECT_EQ(o.OutputFormat.Format.nAvgBytesPerSec, 44100u * 4);
  EXPECT_EQ(EndSoundSystem(), 0);
  EXPECT_EQ(g_Driver.alive.load(), 0);
}

// Played by the driver's own thread, the known WAVE arrives in the halves
// handed over, frame for frame.
TEST_F(AsioOutputTest, PlaysAKnownWaveThroughTheDriversThread) {
  // Has to be set before Start, because the driver reads it when it is started.
  g_Driver.ownThread = true;
  Start(true);
  ASSERT_EQ(SoundSysData.Output.OutputKind, SOUND_OUTPUT_ASIO);
  const std::vector<std::int16_t> tone = StereoTone(4800);
  const int h = LoadStereoSound(tone);
  ASSERT_NE(h, -1);
  ASSERT_EQ(PlaySoundHandle(h, DX_PLAYTYPE_BACK, 1), 0);
  for (int i = 0; i < 1000 && IsSoundHandlePlaying(h) == 1; ++i) Thread_Sleep(10);
  EXPECT_EQ(IsSoundHandlePlaying(h), 0);
  // The sound can count as over once its last block is mixed, before HearHalf has stored that
  // block. The driver's stop joins the thread after the store, so the end comes before heard is
  // read.
  EXPECT_EQ(EndSoundSystem(), 0);
  std::lock_guard<std::mutex> guard(g_Driver.lock);
  // The thread runs before the sound is played, so silent frames come first. They are skipped two
  // values at a time, which keeps left and right in step.
  size_t first = 0;
  while (first + 1 < g_Driver.heard.size() && g_Driver.heard[first] == 0 && g_Driver.heard[first + 1] == 0) first += 2;
  ASSERT_GE(g_Driver.heard.size(), first + tone.size());
  EXPECT_EQ(std::vector<std::int16_t>(g_Driver.heard.begin() + static_cast<long>(first),
                                      g_Driver.heard.begin() + static_cast<long>(first + tone.size())),
            tone);
}

// A driver that fails a step, or whose file is missing, is let go with the
// step's line, and the start goes on with WASAPI.
TEST_F(AsioOutputTest, AFailedDriverStepIsLoggedAndTheNextOutputStarts) {
  const struct Row {
    const char* name;
    // Runs after SetUp, which would wipe the fault, and before Start, during which the driver is
    // created and set up.
    std::function<void()> fault;
    const char16_t* line;
  } rows[] = {
      {"no driver file", [this] { std::filesystem::remove(scratch_ / "fakeasio.dll"); },
       u"ASIOドライバがみつかりませんでした"},
      {"init", [] { g_Driver.failInit = true; }, u"ASIOの初期化に失敗しました"},
      {"no buffer size", [] { g_Driver.preferred = 0; }, u"ASIOの作成可能なバッファサイズの取得に失敗しました"},
      {"a buffer too large", [] { g_Driver.preferred = 1 << 20; },
       u"ASIOの作成可能なバッファサイズの取得に失敗しました"},
      {"a sample type not written", [] { g_Driver.sampleType = 20; }, u"ASIOのチャンネル情報の取得に失敗しました"},
      {"buffers", [] { g_Driver.failBuffers = true; }, u"ASIOのバッファー作成に失敗しました"},
      {"start", [] { g_Driver.failStart = true; }, u"ASIOのサウンドの再生の開始に失敗しました"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    row.fault();
    const std::u16string log = Start(true);
    ExpectLogInOrder(log, {u"ASIO の初期化を行います", row.line, u"WASAPI の初期化は正常に終了しました"});
    EXPECT_FALSE(LogHas(log, u"ASIO の初期化に成功しました"));
    EXPECT_EQ(SoundSysData.Output.AsioFlag, 0);
    EXPECT_EQ(SoundSysData.Output.OutputKind, SOUND_OUTPUT_WASAPI);
    EXPECT_EQ(SoundSysData.Output.Asio.Driver, nullptr);
    EXPECT_EQ(g_Driver.alive.load(), 0);
    TearDown();
  }
}

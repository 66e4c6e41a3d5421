/*
 * Tests the start and end of the Live2D module against a fake core library whose entries are small
 * functions in this program. A module provider offers them under the library's name;
 * Live2D_Initialize then binds them into g_Live2D.CoreEntries, registers the model handle type,
 * opens the shader archive and makes the id table, and Live2D_Terminate has to undo that. Missing
 * entries, an absent library or another device kind make the start fail at different points, after
 * which nothing may be left behind. The checks read the module's globals, the captured log and the
 * count of tracked memory blocks. The last tests run on a real graphics device.
 */
#include "Source/Library/Main/VrLive2DCubism4.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrLive2DCubism4_Internal.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "platform/module/Module.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/LogCapture.h"

using namespace ViRer;

namespace {

constexpr const char* kCoreName = "Live2DCubismCore.dll";

// A fake core library: every entry of the binding, each its own function.
template <int N>
int WINAPI FakeCoreEntry() {
  // Each instance returns its own number, so no two bodies are alike and a linker has none to fold
  // into one address. The binding test tells entries apart by address alone.
  return N;
}

template <int... N>
std::vector<FARPROC> FakeCoreProcs(std::integer_sequence<int, N...>) {
  // Expands to one pointer for each N, in ascending order, so position i holds FakeCoreEntry<i>.
  return {PlatformModule_Proc(&FakeCoreEntry<N>)...};
}

const std::vector<FARPROC>& FakeProcs() {
  // Built once, so the pointers the provider hands out are the same ones the binding test compares
  // with.
  static const std::vector<FARPROC> procs = FakeCoreProcs(std::make_integer_sequence<int, LIVE2D_CORE_ENTRY_NUM>());
  return procs;
}

const PlatformModuleExport* FakeCoreExports(std::size_t* count) {
  // Static, because the caller receives a bare pointer into the vector. The names come from the
  // module's own entry table, so the fake offers exactly what the binding asks for, in the same
  // order.
  static std::vector<PlatformModuleExport> exports = [] {
    std::vector<PlatformModuleExport> built;
    for (int i = 0; i < LIVE2D_CORE_ENTRY_NUM; ++i)
      built.push_back({kCoreName, g_Live2DCoreEntryTable[i].Name, FakeProcs()[std::size_t(i)]});
    return built;
  }();
  *count = exports.size();
  return exports.data();
}

// Overlapping matches count too, since the search resumes one unit after each find: "aa" is found
// twice in "aaa".
int CountOf(const std::u16string& text, const std::u16string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

bool TypeRegistered() { return HandleTypeManagerTable[LIVE2D_MODEL_HANDLE_TYPE].InitializeFlag != 0; }

bool NoEntryBound() {
  for (FARPROC entry : g_Live2D.CoreEntries)
    if (entry) return false;
  return true;
}

// GetModuleHandleA neither loads the library nor adds a reference, so asking does not change the
// answer.
bool CoreLoaded() { return GetModuleHandleA(kCoreName) != nullptr; }

// Runs the module without a graphics device: only the device kind in the global is set, and put
// back afterwards. Each test must end with as many tracked blocks as it began with, so a leak on a
// failed start shows as well.
class Live2DModule : public ::testing::Test {
 protected:
  void SetUp() override {
    savedKind_ = g_GraphicsSystem.DeviceKind;
    g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_D3D11;
    blocks_ = GetTrackedMemoryAllocNum();
  }
  void TearDown() override {
    // Terminating comes before the provider is removed and the blocks are counted. It also runs
    // after tests that ended the module themselves or never got it started. The library path is
    // emptied below because one test sets it.
    Live2D_Terminate();
    PlatformModule_ResetMissing();
    PlatformModule_RemoveProvider(&FakeCoreExports);
    g_Live2D.CoreLibraryPath[0] = 0;
    g_GraphicsSystem.DeviceKind = savedKind_;
    EXPECT_EQ(GetTrackedMemoryAllocNum(), blocks_) << "the end frees everything the start made";
  }
  static void AddFakeCore() { PlatformModule_AddProvider(&FakeCoreExports); }

 private:
  int savedKind_ = 0;
  int blocks_ = 0;
};

// Each line names the entry with its decorated name: "_" name "@" the bytes
// of its arguments, then tabs, then the text.
TEST(Live2DCoreTable, EveryMessageNamesItsDecoratedEntry) {
  const std::u16string tail = u"を取得できませんでした\n";
  for (const LIVE2D_CORE_ENTRY& entry : g_Live2DCoreEntryTable) {
    const std::u16string message = entry.MissingMessage;
    const std::string name = entry.Name;
    // Widening the name one char at a time works because the entry names are plain ASCII.
    const std::u16string head = u"Error : Live2D API _" + std::u16string(name.begin(), name.end()) + u"@";
    ASSERT_EQ(message.compare(0, head.size(), head), 0) << name;
    std::size_t at = head.size();
    while (at < message.size() && message[at] >= u'0' && message[at] <= u'9') ++at;
    EXPECT_GT(at, head.size()) << name;
    // Should the digits run to the end of the message, this reads the string's terminating null
    // and fails, not memory past the end.
    EXPECT_EQ(message[at], u'\t') << name;
    while (at < message.size() && message[at] == u'\t') ++at;
    EXPECT_EQ(message.substr(at), tail) << name;
  }
  EXPECT_STREQ(g_Live2DCoreEntryTable[0].Name, "csmGetVersion");
  EXPECT_EQ(std::u16string(g_Live2DCoreEntryTable[35].MissingMessage),
            u"Error : Live2D API _csmResetDrawableDynamicFlags@4\tを取得できませんでした\n");
}

TEST_F(Live2DModule, AllEntriesBindAndTheArchiveOfEachDeviceKindOpens) {
  AddFakeCore();
  // Both kinds run in one test without a new fixture, so the second pass also shows that a start
  // works after a complete end.
  for (int kind : {GRAPHICS_DEVICE_D3D11, GRAPHICS_DEVICE_D3D9}) {
    g_GraphicsSystem.DeviceKind = kind;
    // Neither of the results 0 and -1 that the start gives in these tests, so the 0 below must
    // come from the call.
    int result = -2;
    const std::u16string log = CaptureLibraryLog([&] { result = Live2D_Initialize(); });
    ASSERT_EQ(result, 0) << kind;
    EXPECT_EQ(g_Live2D.Started, 1);
    EXPECT_EQ(CountOf(log, u"Live2DCubismCore.dll の読み込みに成功しました\r\n"), 1) << kind;
    EXPECT_EQ(CountOf(log, u"Error"), 0) << kind;
    for (int i = 0; i < LIVE2D_CORE_ENTRY_NUM; ++i)
      EXPECT_EQ(g_Live2D.CoreEntries[i], FakeProcs()[std::size_t(i)]) << g_Live2DCoreEntryTable[i].Name;
    EXPECT_TRUE(TypeRegistered());
    EXPECT_EQ(std::u16string(HandleTypeManagerTable[LIVE2D_MODEL_HANDLE_TYPE].Name), u"Live2DModel");
    EXPECT_EQ(HandleTypeManagerTable[LIVE2D_MODEL_HANDLE_TYPE].MaxNum, 0x8000);
    EXPECT_EQ(g_Live2D.ShaderArchive.Opened, 1);
    // 17 and 25 are the lengths of the two names without their terminating null.
    EXPECT_NE(VRA_FindEntryUtf8(&g_Live2D.ShaderArchive, "Live2D_Normal.vso", 17), nullptr) << kind;
    EXPECT_NE(VRA_FindEntryUtf8(&g_Live2D.ShaderArchive, "Live2D_MaskedInverted.pso", 25), nullptr) << kind;
    ASSERT_NE(g_Live2D.IdTable, nullptr);
    EXPECT_EQ(g_Live2D.IdTable->IdNum, 0);
    EXPECT_NE(g_Live2DJsonValues.ErrorValue, nullptr);

    EXPECT_EQ(Live2D_Terminate(), 0);
    EXPECT_EQ(g_Live2D.Started, 0);
    EXPECT_TRUE(NoEntryBound());
    EXPECT_FALSE(CoreLoaded());
    EXPECT_FALSE(TypeRegistered());
    EXPECT_EQ(g_Live2D.ShaderArchive.Opened, 0);
    EXPECT_EQ(g_Live2D.ShaderArchiveImage, nullptr);
    EXPECT_EQ(g_Live2D.IdTable, nullptr);
    EXPECT_EQ(g_Live2DJsonValues.TrueValue, nullptr);
  }
}

TEST_F(Live2DModule, TheFirstMissingEntryIsLoggedAndTheStartFails) {
  struct Case {
    std::vector<const char*> missing;
    const char16_t* logged;
  };
  // The logged entry is the first missing one in table order, whatever the order of the list: the
  // third case names csmGetDrawableMasks first, yet csmReadCanvasInfo is reported. With two
  // entries missing there is still just one error line.
  const Case cases[] = {
      {{"csmResetDrawableDynamicFlags"}, u"_csmResetDrawableDynamicFlags@4\t"},
      {{"csmGetVersion", "csmGetLatestMocVersion"}, u"_csmGetVersion@0\t"},
      {{"csmGetDrawableMasks", "csmReadCanvasInfo"}, u"_csmReadCanvasInfo@16\t"},
  };
  AddFakeCore();
  for (const Case& c : cases) {
    for (const char* entry : c.missing) PlatformModule_SetMissing(kCoreName, entry, true);
    int result = 0;
    const std::u16string log = CaptureLibraryLog([&] { result = Live2D_Initialize(); });
    EXPECT_EQ(result, -1) << c.missing[0];
    EXPECT_EQ(CountOf(log, u"Error : Live2D API "), 1) << c.missing[0];
    EXPECT_EQ(CountOf(log, c.logged), 1) << c.missing[0];
    EXPECT_EQ(g_Live2D.Started, 0);
    EXPECT_TRUE(NoEntryBound());
    EXPECT_FALSE(CoreLoaded()) << "the failed start unloads the library";
    EXPECT_FALSE(TypeRegistered());
    EXPECT_EQ(g_Live2D.IdTable, nullptr);
    // Marks add up, so without this the next case would also miss the entries of this one.
    PlatformModule_ResetMissing();
  }
}

TEST_F(Live2DModule, AbsentCoreFailsQuietlyUnlessAPathWasSet) {
  struct Case {
    const char16_t* path;
    int failureLines;
  };
  // No provider is added in this test, so the library cannot be found. With an empty path the log
  // must not mention Live2D at all; with a path set it holds one failure line.
  for (const Case& c : {Case{u"", 0}, Case{u"C:\\Game\\Live2DCubismCore.dll", 1}}) {
    // u16string::copy writes no terminating null, so the next line sets it at the length of the
    // path.
    std::u16string(c.path).copy(g_Live2D.CoreLibraryPath, MAX_PATH - 1);
    g_Live2D.CoreLibraryPath[std::u16string(c.path).size()] = 0;
    int result = 0;
    const std::u16string log = CaptureLibraryLog([&] { result = Live2D_Initialize(); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(CountOf(log, u"Live2D"), c.failureLines);
    EXPECT_EQ(CountOf(log, u"Live2DCubismCore.dll の読み込みに失敗しました\r\n"), c.failureLines);
    EXPECT_FALSE(TypeRegistered()) << "type 20 is gone";
    EXPECT_EQ(g_Live2D.IdTable, nullptr);
    EXPECT_EQ(g_Live2DJsonValues.NullValue, nullptr);
    EXPECT_EQ(g_Live2D.ShaderArchiveImage, nullptr);
  }
}

TEST_F(Live2DModule, SoftwareModeBindsTheCoreThenFails) {
  AddFakeCore();
  // The core does not depend on the device kind and binds first, as the success line shows. The
  // failure comes later and has to unload the library and clear the entries again.
  g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_NONE;
  int result = 0;
  const std::u16string log = CaptureLibraryLog([&] { result = Live2D_Initialize(); });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(CountOf(log, u"Live2DCubismCore.dll の読み込みに成功しました\r\n"), 1);
  EXPECT_FALSE(CoreLoaded());
  EXPECT_TRUE(NoEntryBound());
  EXPECT_FALSE(TypeRegistered());
}

TEST_F(Live2DModule, ASecondStartChangesNothingAndARestartDecodesNothing) {
  AddFakeCore();
  ASSERT_EQ(Live2D_Initialize(), 0);
  EXPECT_EQ(g_Live2D.D3D11ShaderTextDecoded, 1);
  LIVE2D_ID_TABLE* table = g_Live2D.IdTable;
  BYTE* image = g_Live2D.ShaderArchiveImage;
  // Taken while started, so an equal count after the second call shows that it allocated nothing
  // more.
  const int blocks = GetTrackedMemoryAllocNum();
  EXPECT_EQ(Live2D_Initialize(), 0);
  EXPECT_EQ(g_Live2D.IdTable, table);
  EXPECT_EQ(g_Live2D.ShaderArchiveImage, image);
  EXPECT_EQ(GetTrackedMemoryAllocNum(), blocks);

  // The text now holds its decoded bytes; a restart reads them as they are
  // (decoding them again would spoil the pack and the start would fail).
  const std::vector<char> decoded(g_Live2DD3D11ShaderText, g_Live2DD3D11ShaderText + 64);
  Live2D_Terminate();
  ASSERT_EQ(Live2D_Initialize(), 0);
  EXPECT_EQ(std::vector<char>(g_Live2DD3D11ShaderText, g_Live2DD3D11ShaderText + 64), decoded);
  EXPECT_EQ(g_Live2D.D3D11ShaderTextDecoded, 1);
  EXPECT_EQ(g_Live2D.ShaderArchive.Opened, 1);
}

// Stands in for a loaded model and counts its destruction through a pointer, so the counter must
// outlive the object.
class FakeModelObject : public D_Live2DFrameworkObject {
 public:
  explicit FakeModelObject(int* destroyed) : destroyed_(destroyed) {}
  ~FakeModelObject() override { *destroyed_ += 1; }

 private:
  int* destroyed_;
};

TEST_F(Live2DModule, ModelHandlesStartWithTheirWordsAndDeleteTheirModel) {
  AddFakeCore();
  ASSERT_EQ(Live2D_Initialize(), 0);
  const int handle = AllocateHandle(LIVE2D_MODEL_HANDLE_TYPE, 0, -1);
  ASSERT_GE(handle, 0);
  auto* record = reinterpret_cast<LIVE2D_MODEL*>(GetHandleRecordOfType(handle, LIVE2D_MODEL_HANDLE_TYPE));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Word1, 0);
  EXPECT_EQ(record->Word2, 0);
  EXPECT_EQ(record->Word3, 1.0f);
  EXPECT_EQ(record->Word4, 1.0f);
  EXPECT_EQ(record->Word5, 0);
  EXPECT_EQ(record->Word6, -1);
  EXPECT_EQ(record->Model, nullptr);
  int destroyed = 0;
  // From here the handle owns the model: deleting the handle has to destroy it, and the test does
  // not free it.
  record->Model = NewTrackedObject<FakeModelObject>(LIVE2D_SUPPORT_SOURCE, __LINE__, &destroyed);
  // This handle gets no model, so the deletion below also meets a record whose Model is null.
  const int second = AllocateHandle(LIVE2D_MODEL_HANDLE_TYPE, 0, -1);
  ASSERT_GE(second, 0);

  EXPECT_EQ(Live2D_DeleteAllModels(), 0);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(GetHandleRecord(handle), nullptr);
  EXPECT_EQ(GetHandleRecord(second), nullptr);
  EXPECT_TRUE(TypeRegistered()) << "deleting the models keeps the type";

  Live2D_Terminate();
  EXPECT_EQ(Live2D_DeleteAllModels(), -1);
}

// The graphics system's end (which a screen-mode change that remakes the
// device runs too) deletes the Live2D models; the module stays started.
class Live2DOnTheDevice : public GraphicsDeviceTest {
 protected:
  // The module ends before the base class takes the device down.
  void TearDown() override {
    Live2D_Terminate();
    PlatformModule_RemoveProvider(&FakeCoreExports);
    GraphicsDeviceTest::TearDown();
  }
};

TEST_F(Live2DOnTheDevice, TheGraphicsEndDeletesTheModels) {
  PlatformModule_AddProvider(&FakeCoreExports);
  ASSERT_EQ(g_GraphicsSystem.DeviceKind, GRAPHICS_DEVICE_D3D11);
  ASSERT_EQ(Live2D_Initialize(), 0);
  const int handle = AllocateHandle(LIVE2D_MODEL_HANDLE_TYPE, 0, -1);
  ASSERT_GE(handle, 0);
  TerminateGraphicsSystem();
  EXPECT_EQ(GetHandleRecord(handle), nullptr);
  EXPECT_EQ(g_Live2D.Started, 1);
  EXPECT_TRUE(TypeRegistered());
  // Started again so that the fixture's TearDown finds the graphics system running.
  ASSERT_EQ(InitializeGraphicsSystem(), 0);
}

TEST_F(Live2DOnTheDevice, TheArchivesShadersAreSourcesTheDeviceTakes) {
  PlatformModule_AddProvider(&FakeCoreExports);
  ASSERT_EQ(Live2D_Initialize(), 0);
  const VRA_Archive& archive = g_Live2D.ShaderArchive;
  ASSERT_GT(archive.EntryCount, 0);
  for (int i = 0; i < archive.EntryCount; ++i) {
    const VRA_FileEntry& entry = archive.Entries[i];
    const std::string name(entry.Name, entry.NameLength);
    // The member's position is an offset into the archive image. The unpacked bytes belong to the
    // caller and are freed at the end of the loop.
    BYTE* code = VRA_UnpackMember(&entry, archive.Image + entry.Position, 0, 1 << 20);
    ASSERT_NE(code, nullptr) << name;
    HRESULT made = E_FAIL;
    // A name that does not end in .vso is taken for a pixel shader, so a member of another kind
    // would fail here. Only the creation matters, so each shader is released at once.
    if (name.ends_with(".vso")) {
      ID3D11VertexShader* shader = nullptr;
      made = GD3D11.Device->CreateVertexShader(code, SIZE_T(entry.Size), nullptr, &shader);
      if (shader) shader->Release();
    } else {
      ID3D11PixelShader* shader = nullptr;
      made = GD3D11.Device->CreatePixelShader(code, SIZE_T(entry.Size), nullptr, &shader);
      if (shader) shader->Release();
    }
    EXPECT_EQ(made, S_OK) << name;
    FreeTrackedMemory(code);
  }
}

}  // namespace

// The Direct3D 11 back end on the GL renderer: start-up and teardown with
// their log and live-object counts, the failure paths through the module
// registry, a transfer read back pixel for pixel, the state cache, and
// present of a cleared screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/VrGraphics_BackEndServices.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"
#include "platform/d3d11/D3D11_Internal.h"
#include "tests/fixtures/BufferHandleFixture.h"
#include "platform/module/Module.h"
#include "platform/user/User.h"

using namespace ViRer;

namespace {

// The log of the body with its line ends as "\n", through a log file of
// this process's own (test processes run side by side in one folder).
std::u16string Capture(const std::function<void()>& body) {
  // The process id keeps two test processes from writing the same log. The name is plain ASCII, so
  // widening it character by character on the next line gives the same path in UTF-16.
  const std::string name = "VrGraphicsD3D11_test_" + std::to_string(getpid()) + ".log";
  const std::u16string path(name.begin(), name.end());
  LibraryLog_Start(path.c_str());
  body();
  // The log is ended before the file is opened for reading. Calls made outside the body therefore
  // do not show up in the returned text.
  LibraryLog_End();
  std::ifstream file(name, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  file.close();
  std::remove(name.c_str());
  std::u16string lines;
  // Starts at byte 2 to pass over the first two-byte unit of the UTF-16 file. The bound i + 1 <
  // size drops an odd last byte and makes an empty or unreadable file give an empty string.
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    // Low byte first: the bytes 42 30 become 0x3042. Without the casts to unsigned char, a byte of
    // 0x80 or more would be sign-extended and fill the upper bits of the unit.
    char16_t unit = char16_t(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (unit != u'\r') lines += unit;
  }
  return lines;
}

// A plain substring search. An expected text with a line end in its middle therefore also checks
// that the two log lines follow each other directly.
bool Has(const std::u16string& log, const std::u16string& text) { return log.find(text) != std::u16string::npos; }

// Reads the live-object counters as a flat run of 15 ints and returns their sum. The cast relies
// on Counts beginning with 15 consecutive int members, so a counter added there needs the loop
// bound changed too.
int TotalCounts() {
  const int* counts = reinterpret_cast<const int*>(&GD3D11.Counts);
  int total = 0;
  for (int i = 0; i < 15; ++i) total += counts[i];
  return total;
}

// Gives every test a 640 x 480 main window but no graphics system, so a test can set faults,
// colours or hooks before it starts the device itself.
class VrGraphicsD3D11Test : public ::testing::Test {
 protected:
  // Settings, hooks, window mode and scale are put back before the window is created, because they
  // are process-wide and an earlier test may have changed them. A test that needs another mode or
  // scale destroys this window and makes its own.
  void SetUp() override {
    Graphics_ResetSettings();
    g_WindowServiceHooks = WindowServiceHooks{};
    ChangeWindowMode(1);
    SetWindowScaleRate(1.0, 1.0);
    ASSERT_EQ(0, Window_CreateMainWindow());
  }
  // Several tests end the graphics system themselves, so the release runs only while a device
  // exists. It comes before the window is destroyed because the swap chain presents to that
  // window. The platform switches are reset last, so a fault set by one test does not reach the
  // next.
  void TearDown() override {
    if (GD3D11.Device) Graphics_D3D11_ReleaseSystem();
    Window_DestroyMainWindow();
    PlatformModule_ResetMissing();
    PlatformCOM_ResetRefusedInterfaces();
    D3D11_ResetTestHooks();
  }
  // The library's graphics step, with its log.
  std::u16string Start(int* result) {
    // The log is the return value, so the result of the start goes out through the pointer.
    // Callers preset it to -1 to tell a start that did not run from one that returned 0.
    return Capture([&] { *result = InitializeGraphicsSystem(); });
  }
};

TEST_F(VrGraphicsD3D11Test, StartsLogsTheFormatsAndEndsWithNoLiveObjects) {
  int result = -1;
  std::u16string log = Start(&result);
  // The log is narrowed unit by unit for the failure message, so its ASCII parts stay readable
  // there while the Japanese text does not.
  ASSERT_EQ(0, result) << std::string(log.begin(), log.end());
  EXPECT_EQ(1, g_GraphicsSystem.HardwareActive);
  EXPECT_EQ(1, g_GraphicsSystem.ShadersUsable);
  EXPECT_TRUE(Has(log, u"d3d11.dll の読み込み.... 成功\n"));
  EXPECT_TRUE(Has(log, u"IDXGIFactory2 を作成します.... 成功\n"));
  EXPECT_TRUE(Has(log, u"画面のフォーマットは DXGI_FORMAT_R8G8B8A8_UNORM です"));
  EXPECT_TRUE(Has(log, u"24bit Zバッファフォーマットは DXGI_FORMAT_D24_UNORM_S8_UINT です"));
  EXPECT_TRUE(Has(log, u"描画用アルファ付き 32bit カラーフォーマットは DXGI_FORMAT_R8G8B8A8_UNORM です"));
  EXPECT_TRUE(Has(log, u"使用する機能レベル:D3D_FEATURE_LEVEL_11_1"));
  EXPECT_TRUE(Has(log, u"シェーダーコード関係の初期化.... 成功\n"));
  EXPECT_TRUE(Has(log, u"各種 ID3D11InputLayout の作成.... 成功\n"));
  EXPECT_TRUE(Has(log, u"[ウインドウモード 640x480"));
  EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, GD3D11.FormatTable[37]);
  // Shows that the counters do move during a start. Without this, the zero expected after the
  // teardown would also hold if nothing were ever counted.
  EXPECT_GT(TotalCounts(), 0);

  log = Capture([] { TerminateGraphicsSystem(); });
  EXPECT_EQ(0, TotalCounts());
  EXPECT_EQ(nullptr, GD3D11.Device);
  // The heading and the total are matched as one text, so no per-type count line may stand between
  // them: with nothing alive, the total is the only line of the listing.
  EXPECT_TRUE(Has(log, u"Direct3D11 のオブジェクト数を出力\nDirect3D11 のオブジェクト合計数 : 0\n"));
  EXPECT_TRUE(Has(log, u"d3d11.dll の解放 1\n"));
  EXPECT_TRUE(Has(log, u"dxgi.dll の解放 1\n"));
}

// The decoded shader pack is process-wide data, not a device object. The teardown leaves its
// Decoded flag at 1, and the second start has to build its shaders from the pack again, which the
// transfer shader at the end stands for.
TEST_F(VrGraphicsD3D11Test, SecondStartAfterTeardownReusesTheDecodedPack) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  TerminateGraphicsSystem();
  EXPECT_EQ(1, g_D3D11BaseShaderPack.Decoded);
  Start(&result);
  EXPECT_EQ(0, result);
  EXPECT_NE(nullptr, GD3D11.TransferPixelShader);
}

// One fault and the path set-up has to take because of it. A row either takes away a library or
// one of its entry points, or has an interface refused.
struct FailureCase {
  // Null when the row refuses an interface instead of taking a library away.
  const char* module;
  // Null together with a module makes loading the whole library fail. A name takes away just that
  // entry point, while the library itself still loads.
  const char* entry;
  // The interface that is refused when asked for, or null for none.
  const IID* refused;
  // 0 where set-up has another way to go on, -1 where the piece is indispensable.
  int expectedResult;
  // A stretch of the log that shows which path was taken; the result alone could not tell a
  // fallback from the normal path.
  const char16_t* expectedLog;
};

class VrGraphicsD3D11FailureTest : public VrGraphicsD3D11Test, public ::testing::WithParamInterface<FailureCase> {};

// Calls the back end's set-up directly rather than through InitializeGraphicsSystem, so the result
// and the log belong to that step alone. The fault has to be in place before the call, and
// TearDown removes it.
TEST_P(VrGraphicsD3D11FailureTest, MissingPiecesTakeTheirPath) {
  const FailureCase& c = GetParam();
  if (c.module) PlatformModule_SetMissing(c.module, c.entry, true);
  if (c.refused) PlatformCOM_SetInterfaceRefused(*c.refused, true);
  int result = 0;
  std::u16string log = Capture([&] { result = Graphics_D3D11_SetupSystem(); });
  EXPECT_EQ(c.expectedResult, result);
  EXPECT_TRUE(Has(log, c.expectedLog)) << std::string(log.begin(), log.end());
  // A failed set-up must undo whatever it had already done: no device, both library pointers null
  // and no counted object alive. The successful rows leave a running device, which TearDown
  // releases.
  if (result != 0) {
    EXPECT_EQ(nullptr, GD3D11.Device);
    EXPECT_EQ(nullptr, GD3D11.D3D11Library);
    EXPECT_EQ(nullptr, GD3D11.DXGILibrary);
    EXPECT_EQ(0, TotalCounts());
  }
}

// CreateDXGIFactory2 stands here twice because one start is checked at two places: first the step
// down to CreateDXGIFactory1, then the swap chain made later through the older IDXGISwapChain. The
// three refused interfaces are optional, so those rows expect 0 and just a failure line in the
// log.
INSTANTIATE_TEST_SUITE_P(
    Paths, VrGraphicsD3D11FailureTest,
    ::testing::Values(
        FailureCase{"d3d11.dll", nullptr, nullptr, -1, u"d3d11.dll の読み込み.... 失敗\n"},
        FailureCase{"dxgi.dll", nullptr, nullptr, -1, u"dxgi.dll の読み込み.... 失敗\n"},
        FailureCase{"dxgi.dll", "CreateDXGIFactory2", nullptr, 0,
                    u"API CreateDXGIFactory2 のアドレスを取得します.... 失敗\nAPI CreateDXGIFactory1 "
                    u"のアドレスを取得します.... "
                    u"成功\nIDXGIFactory1 を作成します.... 成功\n"},
        FailureCase{"dxgi.dll", "CreateDXGIFactory2", nullptr, 0, u"IDXGISwapChain を作成します.... 成功\n"},
        FailureCase{"d3d11.dll", "D3D11CreateDevice", nullptr, -1,
                    u"API D3D11CreateDevice のアドレスを取得します.... 失敗\n"},
        FailureCase{nullptr, nullptr, &IID_IDXGIFactory6, 0,
                    u"API CreateDXGIFactory6 のアドレスを取得します.... 失敗\n"},
        FailureCase{nullptr, nullptr, &IID_IDXGIDevice1, 0, u"IDXGIDevice1 を取得します.... 失敗\n成功\n"},
        FailureCase{nullptr, nullptr, &IID_IDXGIAdapter2, 0,
                    u"IDXGIAdapter2 を取得します.... 失敗\nDirect3D 11 FeatureLevel"}));

TEST_F(VrGraphicsD3D11Test, NoGrantedFeatureLevelFailsWithBothLibrariesFreed) {
  // Caps the device at level 10.0, for which the back end gets no device. Both libraries are
  // loaded by then, so this failure also has to free them, as the two release lines of the log
  // show.
  D3D11_SetMaxFeatureLevel(D3D_FEATURE_LEVEL_10_0);
  int result = 0;
  std::u16string log = Capture([&] { result = Graphics_D3D11_SetupSystem(); });
  EXPECT_EQ(-1, result);
  EXPECT_TRUE(Has(log, u"ID3D11Device オブジェクトを取得します.... 失敗\n"));
  EXPECT_TRUE(Has(log, u"d3d11.dll の解放 1\n"));
  EXPECT_TRUE(Has(log, u"dxgi.dll の解放 1\n"));
}

TEST_F(VrGraphicsD3D11Test, MissingSixteenBitFormatsFallBackToRGBA8) {
  // Four formats are refused at once, and start-up must still return 0. The three colour entries
  // fall back to the 32-bit RGBA format, while the 24-bit depth format steps down to a 16-bit one.
  D3D11_SetFormatRefused(DXGI_FORMAT_B5G6R5_UNORM, true);
  D3D11_SetFormatRefused(DXGI_FORMAT_B5G5R5A1_UNORM, true);
  D3D11_SetFormatRefused(DXGI_FORMAT_B8G8R8X8_UNORM, true);
  D3D11_SetFormatRefused(DXGI_FORMAT_D24_UNORM_S8_UINT, true);
  int result = 0;
  std::u16string log = Capture([&] { result = Graphics_D3D11_SetupSystem(); });
  ASSERT_EQ(0, result);
  EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, GD3D11.FormatTable[6]);
  EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, GD3D11.FormatTable[7]);
  EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, GD3D11.FormatTable[10]);
  EXPECT_EQ(DXGI_FORMAT_D16_UNORM, GD3D11.DepthStencilFormat[1]);
  EXPECT_TRUE(Has(log, u"24bit Zバッファフォーマットは DXGI_FORMAT_D16_UNORM です"));
}

// A 4 x 4 corner of an 8 x 8 texture drawn over a whole 8 x 8 target with
// point sampling doubles every pixel.
TEST_F(VrGraphicsD3D11Test, TransferBetweenTexturesReadsBackPixelForPixel) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  // 8 x 8 pixels of 4 bytes make 256 bytes. Since 13 is odd, i * 13 + 1 taken modulo 256 gives
  // each of them a different value (byte 20 is 261 - 256 = 5), so a swapped channel or a shifted
  // pixel cannot go unnoticed.
  std::vector<std::uint8_t> pattern(8 * 8 * 4);
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = std::uint8_t(i * 13 + 1);
  // Both textures share this description, so it carries both bind flags: the source needs a shader
  // view and the target a render target view.
  D3D11_TEXTURE2D_DESC desc{8,
                            8,
                            1,
                            1,
                            DXGI_FORMAT_R8G8B8A8_UNORM,
                            {1, 0},
                            D3D11_USAGE_DEFAULT,
                            D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                            0,
                            0};
  ID3D11Texture2D *source = nullptr, *target = nullptr;
  ASSERT_EQ(S_OK, D3D11Dev_CreateTexture2D(&desc, nullptr, &source));
  ASSERT_EQ(S_OK, D3D11Dev_CreateTexture2D(&desc, nullptr, &target));
  // 32 is the row pitch of the pattern: 8 pixels of 4 bytes.
  D3D11Ctx_UpdateSubresource(source, 0, nullptr, pattern.data(), 32, 0);
  ID3D11ShaderResourceView* view = nullptr;
  ID3D11RenderTargetView* targetView = nullptr;
  ASSERT_EQ(S_OK, D3D11Dev_CreateShaderResourceView(source, nullptr, &view));
  ASSERT_EQ(S_OK, D3D11Dev_CreateRenderTargetView(target, nullptr, &targetView));
  // Right and bottom are exclusive, so this takes the pixels 0 to 3 in both directions. The
  // transfer gets no target rectangle, which stands for the whole target.
  const RECT corner{0, 0, 4, 4};
  Graphics_D3D11_TransferRect(source, view, &corner, target, targetView, nullptr, 0, 0, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  BASEIMAGE image{};
  ID3D11Texture2D* staging = nullptr;
  // On success the staging texture stays mapped, and image.pixels points into it. The caller has
  // to unmap it and then release it, once the pixels are no longer read.
  ASSERT_EQ(0, Graphics_D3D11_MapTextureForRead(target, 0, 0, nullptr, &image, &staging));
  EXPECT_EQ(8, image.width);
  // Halving the target position gives the source pixel: target (5, 3) must hold source (2, 1),
  // whose bytes start at (1 * 8 + 2) * 4 = 40. The read side steps by image.pitch because a mapped
  // row may be longer than 32 bytes.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(pattern[((y / 2) * 8 + x / 2) * 4 + c],
                  static_cast<const std::uint8_t*>(image.pixels)[y * image.pitch + x * 4 + c])
            << x << "," << y;
  BASEIMAGE part{};
  ID3D11Texture2D* partStaging = nullptr;
  // Left 2, top 3, right 5, bottom 7: the image view must be 5 - 2 = 3 wide and 7 - 3 = 4 high.
  const RECT inner{2, 3, 5, 7};
  ASSERT_EQ(0, Graphics_D3D11_MapTextureForRead(target, 0, 0, &inner, &part, &partStaging));
  EXPECT_EQ(3, part.width);
  EXPECT_EQ(4, part.height);
  // The view has to begin at the rectangle's corner. Target pixel (2, 3) came from source pixel
  // (1, 1), byte 36 of the pattern, whose value is 36 * 13 + 1 = 469, or 213 as a byte.
  EXPECT_EQ(pattern[((3 / 2) * 8 + 2 / 2) * 4], *static_cast<const std::uint8_t*>(part.pixels));
  // The right edge of 9 is past the width of 8. Such a rectangle is refused rather than cut down,
  // so there is no staging texture to unmap afterwards.
  const RECT outside{0, 0, 9, 1};
  BASEIMAGE rejected{};
  ID3D11Texture2D* none = nullptr;
  EXPECT_EQ(-1, Graphics_D3D11_MapTextureForRead(target, 0, 0, &outside, &rejected, &none));
  // Unmapped first, then released through the counting wrapper, which keeps the live-object counts
  // in balance.
  for (ID3D11Texture2D* t : {staging, partStaging}) {
    GD3D11.Context->Unmap(t, 0);
    D3D11Tex2D_Release(t);
  }
  D3D11SRV_Release(view);
  D3D11RTV_Release(targetView);
  D3D11Tex2D_Release(source);
  D3D11Tex2D_Release(target);
}

TEST_F(VrGraphicsD3D11Test, StateCacheSkipsUnchangedValuesAndRefreshResendsEverything) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  // The count is not zero after a start, so the checks compare against the value taken here.
  int flushes = g_GraphicsSystem.FlushRequestCount;
  // A new value asks for a flush, so that vertices queued so far are drawn under the old state. It
  // then marks the rasterizer description dirty, and the device sees the change at the commit.
  EXPECT_EQ(0, Graphics_D3D11_State_SetCullMode(1));
  EXPECT_EQ(flushes + 1, g_GraphicsSystem.FlushRequestCount);
  EXPECT_EQ(1, GD3D11.State.RasterizerDirty);
  // The same value again succeeds and asks for no flush: the count stays at flushes + 1.
  EXPECT_EQ(0, Graphics_D3D11_State_SetCullMode(1));
  EXPECT_EQ(flushes + 1, g_GraphicsSystem.FlushRequestCount);
  // A cull mode outside the known ones ends as no culling, while the unknown draw mode below is
  // refused with -1.
  Graphics_D3D11_State_SetCullMode(5);
  EXPECT_EQ(D3D11_CULL_NONE, GD3D11.State.RasterizerDesc.CullMode);
  EXPECT_EQ(-1, Graphics_D3D11_State_SetDrawMode(3));
  // Sampler -1 addresses the whole set, which slot 7 is sampled for. The value is held within 1 to
  // 16: 0 is raised to 1, and 40 further down is cut to 16.
  EXPECT_EQ(0, Graphics_D3D11_State_SetMaxAnisotropy(0, -1));
  EXPECT_EQ(1u, GD3D11.State.SamplerDesc[7].MaxAnisotropy);
  Graphics_D3D11_State_SetMaxAnisotropy(40, -1);
  EXPECT_EQ(16u, GD3D11.State.SamplerDesc[7].MaxAnisotropy);
  // Direct3D 11 has 16 sampler slots per stage, 0 to 15. Slot 16 is beyond them, and the call
  // still reports 0.
  EXPECT_EQ(0, Graphics_D3D11_State_SetMaxAnisotropy(8, 16));
  // Setting a filter directly on one sampler means that no single draw mode describes the samplers
  // any longer, so DrawMode is expected to read -1.
  Graphics_D3D11_State_SetSampleFilter(D3D11_FILTER_MIN_MAG_MIP_LINEAR, 3);
  EXPECT_EQ(-1, GD3D11.State.DrawMode);
  Graphics_D3D11_State_Commit();
  EXPECT_EQ(0, GD3D11.State.RasterizerDirty);

  // The device loses its bindings behind the cache; the refresh sends them.
  auto* context = static_cast<D3D11Context*>(GD3D11.Context);
  // Empties the bindings on the context without telling the cache. An ordinary commit would find
  // nothing dirty and send nothing, which is why RefreshAll must not trust the cached values to be
  // on the device.
  context->ClearState();
  Graphics_D3D11_State_RefreshAll();
  const D3D11PipelineState& device = context->state;
  EXPECT_EQ(GD3D11.State.Rasterizer, device.rasterizer);
  EXPECT_EQ(GD3D11.State.DepthStencil, device.depthState);
  EXPECT_EQ(GD3D11.State.Blend, device.blend);
  EXPECT_EQ(GD3D11.State.TargetView[0], device.renderTargets[0]);
  // The comparison above would also hold if both sides were null, so the binding is checked to
  // exist.
  EXPECT_NE(nullptr, device.renderTargets[0]);
  EXPECT_EQ(GD3D11.State.Samplers[3], device.psSamplers[3]);
  // Constant buffer 4 sits in pixel shader slot 1: the index in ConstantBuffers is not the slot
  // number.
  EXPECT_EQ(GD3D11.ConstantBuffers[4]->Buffer, device.psConstants[1]);
  EXPECT_EQ(GD3D11.State.Viewport.Width, device.viewport.Width);
  EXPECT_EQ(GD3D11.State.Topology, device.topology);
}

TEST_F(VrGraphicsD3D11Test, SharedStateObjectsAreMadeOncePerDescription) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  // Baseline for the loop below. Two blend modes are set by turns over three rounds, six commits
  // in all, and may add two state objects: one per description, made at its first use.
  int blends = GD3D11.Counts.BlendState;
  for (int round = 0; round < 3; ++round) {
    Graphics_D3D11_State_SetBlendMode(1, 0, 0, 0, 0, 0, 0, 0, 0);
    Graphics_D3D11_State_Commit();
    Graphics_D3D11_State_SetBlendMode(2, 0, 0, 0, 0, 0, 0, 0, 0);
    Graphics_D3D11_State_Commit();
  }
  EXPECT_EQ(blends + 2, GD3D11.Counts.BlendState);
  // The last argument is part of what tells two blend states apart. With 1 in place of 0, the
  // commit must not end up with the object kept at BlendTable[2].
  Graphics_D3D11_State_SetBlendMode(1, 0, 0, 0, 0, 0, 0, 0, 1);
  Graphics_D3D11_State_Commit();
  EXPECT_NE(GD3D11.State.BlendTable[2], GD3D11.State.Blend);
  int rasterizers = GD3D11.Counts.RasterizerState;
  // A non-zero depth bias leaves the shared rasterizer states: the commit makes one private object
  // and marks it with RasterizerPrivate. Going back to bias 0 returns to a shared state and
  // releases the private one, so the count drops to its old value.
  Graphics_D3D11_State_SetDepthBias(4);
  Graphics_D3D11_State_Commit();
  EXPECT_EQ(1, GD3D11.State.RasterizerPrivate);
  EXPECT_EQ(rasterizers + 1, GD3D11.Counts.RasterizerState);
  Graphics_D3D11_State_SetDepthBias(0);
  Graphics_D3D11_State_Commit();
  EXPECT_EQ(rasterizers, GD3D11.Counts.RasterizerState);
  EXPECT_EQ(0, GD3D11.State.RasterizerPrivate);
  // Row 31 asks for a colour factor in the alpha slots: refused, logged,
  // and the bound state stays.
  ID3D11BlendState* before = GD3D11.State.Blend;
  // The setter just records the request. The state object is created at the commit, so the failure
  // and its log line appear there, and the capture needs to cover no more than that call.
  Graphics_D3D11_State_SetBlendMode(31, 0, 0, 0, 0, 0, 0, 0, 0);
  std::u16string log = Capture([] { Graphics_D3D11_State_Commit(); });
  EXPECT_TRUE(Has(log, u"ID3D11BlendState の作成に失敗しました　箇所２\n"));
  EXPECT_EQ(before, GD3D11.State.Blend);
}

TEST_F(VrGraphicsD3D11Test, FlipPresentsTheClearedScreen) {
  // The four components differ, so channels in the wrong order would show. They are set before the
  // start because the start already clears the screen with the background colour.
  g_GraphicsScreen.BackgroundColor[0] = 10;
  g_GraphicsScreen.BackgroundColor[1] = 120;
  g_GraphicsScreen.BackgroundColor[2] = 230;
  g_GraphicsScreen.BackgroundColor[3] = 255;
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  // The second round checks that the colour is still there after a flip, not just after the clear
  // done at start-up.
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_EQ(0, ScreenFlip());
    D3D11_OUTPUT_WINDOW& main = GD3D11.OutputWindows[0];
    BASEIMAGE image{};
    ID3D11Texture2D* staging = nullptr;
    ASSERT_EQ(0, Graphics_D3D11_MapTextureForRead(main.BackBuffer, 0, 0, nullptr, &image, &staging));
    EXPECT_EQ(640, image.width);
    // Nine samples: the corners, the middles of the edges and the centre of the 640 x 480 buffer.
    // 639 and 479 are the last column and row, so a picture one pixel short would be found.
    for (int y : {0, 239, 479})
      for (int x : {0, 320, 639}) {
        const auto* pixel = static_cast<const std::uint8_t*>(image.pixels) + y * image.pitch + x * 4;
        EXPECT_EQ(10, pixel[0]) << frame << ":" << x << "," << y;
        EXPECT_EQ(120, pixel[1]);
        EXPECT_EQ(230, pixel[2]);
      }
    GD3D11.Context->Unmap(staging, 0);
    D3D11Tex2D_Release(staging);
  }
}

TEST_F(VrGraphicsD3D11Test, SampleCountsAreLoweredToWhatTheDeviceSupports) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  // Count and quality go in as a wish and come back as what was granted.
  UINT count = 8, quality = 5;
  // With 0 as the last argument the wish may be lowered, and the call succeeds whatever the device
  // offers. With 1, further down, it is taken literally and an unsupported count of 3 gives -1.
  EXPECT_EQ(0, D3D11Dev_CheckMultiSampleParam(DXGI_FORMAT_R8G8B8A8_UNORM, &count, &quality, 0));
  UINT levels = 0;
  // A count of 1 means no multisampling, so there is no quality to check. Above that, Direct3D
  // accepts qualities from 0 to levels - 1, hence the strict comparison.
  if (count > 1) {
    GD3D11.Device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, count, &levels);
    EXPECT_GT(levels, 0u);
    EXPECT_LT(quality, levels);
  }
  count = 3;
  quality = 2;
  EXPECT_EQ(-1, D3D11Dev_CheckMultiSampleParam(DXGI_FORMAT_R8G8B8A8_UNORM, &count, &quality, 1));
  // The refused call still writes its output: the quality has been put to 0, not left at 2.
  EXPECT_EQ(0u, quality);
}

TEST_F(VrGraphicsD3D11Test, MainThreadFormFromTheMainThreadIsRefused) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  // Taken before the call to show that the refused request made no buffer at all, rather than one
  // that was released again.
  int buffers = GD3D11.Counts.Buffer;
  D3D11_BUFFER_DESC desc{16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
  ID3D11Buffer* buffer = nullptr;
  // The last argument asks for the work to be done on the main thread. A loader would wait here
  // while the main thread serves it; the main thread itself has nobody to wait for, so the call is
  // refused and logged.
  std::u16string log = Capture([&] { result = D3D11Dev_CreateBuffer_ASync(&desc, nullptr, &buffer, 1); });
  EXPECT_EQ(-1, result);
  EXPECT_EQ(nullptr, buffer);
  EXPECT_EQ(buffers, GD3D11.Counts.Buffer);
  EXPECT_TRUE(Has(log, u"非同期読み込みスレッド以外からメインスレッドへの処理依頼が行われました"));
}

}  // namespace

namespace {

// A stored texel and the colour it stands for, in a format the read-back has to describe correctly
// to the image code.
struct ReadBackCase {
  DXGI_FORMAT format;
  std::vector<std::uint8_t> texel;  // one texel as the texture stores it
  DWORD argb;                       // what it holds, as 0xAARRGGBB
};

class VrGraphicsD3D11ReadBackTest : public VrGraphicsD3D11Test, public ::testing::WithParamInterface<ReadBackCase> {};

// The read-back's image view carries a colour format that the image code
// reads the stored texel through to the colour it is.
TEST_P(VrGraphicsD3D11ReadBackTest, ImageViewDescribesTheTexelsLayout) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  const ReadBackCase& c = GetParam();
  D3D11_TEXTURE2D_DESC desc{2, 2, 1, 1, c.format, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
  std::vector<std::uint8_t> pixels;
  // The 2 x 2 texture is four copies of the same texel. Its row pitch follows from the texel size:
  // 8 bytes for the 32-bit formats and 4 for the 16-bit one.
  for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), c.texel.begin(), c.texel.end());
  D3D11_SUBRESOURCE_DATA data{pixels.data(), UINT(2 * c.texel.size()), 0};
  ID3D11Texture2D* texture = nullptr;
  ASSERT_EQ(S_OK, GD3D11.Device->CreateTexture2D(&desc, &data, &texture));
  // The texture was made on the device directly, past the wrapper that counts. D3D11Tex2D_Release
  // takes one off the counter, so one is added here by hand to keep it in balance.
  ++GD3D11.Counts.Texture2D;
  BASEIMAGE image{};
  ID3D11Texture2D* staging = nullptr;
  ASSERT_EQ(0, Graphics_D3D11_MapTextureForRead(texture, 0, 0, nullptr, &image, &staging));
  EXPECT_EQ(c.texel.size(), image.format.bytesPerPixel);
  EXPECT_EQ(c.argb, GetBaseImagePixelARGB(&image, 1, 1));
  GD3D11.Context->Unmap(staging, 0);
  D3D11Tex2D_Release(staging);
  D3D11Tex2D_Release(texture);
}

// The same bytes 11 22 33 44 read as 0x44112233 when red comes first and as 0x44332211 when blue
// does. The 16-bit texel 1F F8 is 0xF81F: red 31, green 0, blue 31. Shifting 31 up by 3 bits gives
// 0xF8, and without an alpha channel the top byte stays 0.
INSTANTIATE_TEST_SUITE_P(
    Formats, VrGraphicsD3D11ReadBackTest,
    ::testing::Values(ReadBackCase{DXGI_FORMAT_R8G8B8A8_UNORM, {0x11, 0x22, 0x33, 0x44}, 0x44112233},
                      ReadBackCase{DXGI_FORMAT_B8G8R8A8_UNORM, {0x11, 0x22, 0x33, 0x44}, 0x44332211},
                      ReadBackCase{DXGI_FORMAT_B5G6R5_UNORM, {0x1F, 0xF8}, 0x00F800F8}));

}  // namespace

namespace {

// The second window's class needs a procedure of its own. This one leaves every message to the
// system, so the library's window code is not involved.
LRESULT CALLBACK PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(VrGraphicsD3D11Test, OutputWindowsAreAddedOnceAndSizedByTheirClientArea) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  // Adding a window makes textures, so an unchanged count proves that nothing was added for a
  // window already listed. The main window is found at index 0, which is what the repeated add
  // returns.
  int textures = GD3D11.Counts.Texture2D;
  EXPECT_EQ(0, Graphics_D3D11_OutputWindow_Add(GetDrawWindowHandle(), 1));
  EXPECT_EQ(textures, GD3D11.Counts.Texture2D);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = PlainProcedure;
  windowClass.lpszClassName = u"SecondOutput";
  RegisterClassExW(&windowClass);
  // A popup window without border or caption has a client area equal to its outer size. The back
  // buffer is therefore expected to be exactly 200 x 100.
  HWND other = CreateWindowExW(0, u"SecondOutput", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  int index = -1;
  std::u16string log = Capture([&] { index = Graphics_D3D11_OutputWindow_Add(other, 0); });
  ASSERT_EQ(1, index);
  EXPECT_TRUE(Has(log, u"[ウインドウモード 200x100 ( 0, 0 )-( 200, 100 ) Not Main Target]"));
  EXPECT_EQ(200u, GD3D11.OutputWindows[1].BackBufferDesc.Width);
  // A zero width is refused with -1, and the buffer keeps its old size rather than being lost
  // halfway through a resize.
  EXPECT_EQ(-1, Graphics_D3D11_OutputWindow_ResizeBackBuffer(1, 0, 50));
  EXPECT_EQ(200u, GD3D11.OutputWindows[1].BackBufferDesc.Width);
  EXPECT_EQ(0, Graphics_D3D11_OutputWindow_ResizeBackBuffer(1, 120, 60));
  EXPECT_EQ(120u, GD3D11.OutputWindows[1].BackBufferDesc.Width);
  // Removal goes by window handle. The second attempt no longer finds the window and returns -1.
  EXPECT_EQ(0, Graphics_D3D11_OutputWindow_Remove(other, 0));
  EXPECT_EQ(-1, Graphics_D3D11_OutputWindow_Remove(other, 0));
  // Back at the first count: the textures of the second output, including those made by the
  // resize, have all been released.
  EXPECT_EQ(textures, GD3D11.Counts.Texture2D);
  DestroyWindow(other);
}

TEST_F(VrGraphicsD3D11Test, DeactivationLeavesFullScreenOnce) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  EXPECT_EQ(0, GD3D11.FullscreenState);
  Graphics_D3D11_SetFullscreenState(1);
  EXPECT_EQ(1, GD3D11.FullscreenState);
  // Asks the swap chain itself, because GD3D11.FullscreenState is just the library's own note of
  // the mode and the two could disagree.
  BOOL on = FALSE;
  GD3D11.OutputWindows[0].SwapChain->GetFullscreenState(&on, nullptr);
  EXPECT_TRUE(on);
  Graphics_D3D11_SetFullscreenState(0);
  // The repeated call must change nothing. Full screen has to be left before the teardown anyway,
  // since DXGI does not allow a swap chain to be released in that mode.
  Graphics_D3D11_SetFullscreenState(0);
  GD3D11.OutputWindows[0].SwapChain->GetFullscreenState(&on, nullptr);
  EXPECT_FALSE(on);
  EXPECT_EQ(0, GD3D11.FullscreenState);
}

// At scale 2 the swap chain follows the 1280 x 960 client area and the
// screen fills all of it.
TEST_F(VrGraphicsD3D11Test, FlipAtScaleTwoFillsTheDoubledBuffer) {
  // SetUp made the window at scale 1. It is made anew so that its client area is created at the
  // doubled size, and the graphics start then takes its back buffer size from it.
  Window_DestroyMainWindow();
  SetWindowScaleRate(2.0, 2.0);
  ASSERT_EQ(0, Window_CreateMainWindow());
  // Only green is set, 200 or 0xC8. The mask in the checks below leaves out the alpha byte.
  g_GraphicsScreen.BackgroundColor[1] = 200;
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  ASSERT_EQ(0, ScreenFlip());
  ASSERT_EQ(0, ScreenFlip());
  D3D11_OUTPUT_WINDOW& main = GD3D11.OutputWindows[0];
  EXPECT_EQ(1280u, main.BackBufferDesc.Width);
  EXPECT_EQ(960u, main.BackBufferDesc.Height);
  BASEIMAGE image{};
  ID3D11Texture2D* staging = nullptr;
  ASSERT_EQ(0, Graphics_D3D11_MapTextureForRead(main.BackBuffer, 0, 0, nullptr, &image, &staging));
  // The last pixel of the doubled buffer. If the 640 x 480 screen were copied without stretching,
  // this corner would not carry the colour, though (0, 0) would.
  EXPECT_EQ(0x0000C800u, GetBaseImagePixelARGB(&image, 1279, 959) & 0xFFFFFF);
  EXPECT_EQ(0x0000C800u, GetBaseImagePixelARGB(&image, 0, 0) & 0xFFFFFF);
  GD3D11.Context->Unmap(staging, 0);
  D3D11Tex2D_Release(staging);
}

}  // namespace

namespace {

// A screen-mode change rebuilds the device at the new size and leaves no
// object of the old one behind.
TEST_F(VrGraphicsD3D11Test, ScreenModeChangeRebuildsAtTheNewSize) {
  // Red 90 is 0x5A, which is looked for in the last pixel after the change.
  g_GraphicsScreen.BackgroundColor[0] = 90;
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  ASSERT_EQ(0, ScreenFlip());
  // Only the back end's own objects are counted: the fonts' cache graphs
  // come back through the front end's restore, which this test does not run.
  TerminateFontSystem();
  // Taken after the fonts are gone, so that it can be compared with the count for the rebuilt
  // device.
  int liveBefore = TotalCounts();
  std::u16string log = Capture([] { Graphics_D3D11_RestoreOrChangeSetup(1, 320, 200, 32, 0); });
  // The total of 0 is logged in the middle of the change: every counted object of the old device
  // is released before the new one is built.
  EXPECT_TRUE(Has(log, u"Direct3D11 のオブジェクト合計数 : 0\n"));
  // An ASSERT, because the following lines use the new device and its output window and make no
  // sense without them.
  ASSERT_NE(nullptr, GD3D11.Device);
  EXPECT_EQ(320u, GD3D11.OutputWindows[0].BackBufferDesc.Width);
  EXPECT_EQ(200u, GD3D11.OutputWindows[0].BackBufferDesc.Height);
  ASSERT_EQ(0, ScreenFlip());
  // The same number of objects as before: the rebuild neither leaks any nor leaves any out,
  // although their sizes changed.
  EXPECT_EQ(liveBefore, TotalCounts());
  // The screen cleared to the background colour, as the start's second
  // stage clears it, is presented to the corner of the new size.
  ASSERT_EQ(0, Graphics_D3D11_ClearDrawTargets());
  ASSERT_EQ(0, ScreenFlip());
  BASEIMAGE image{};
  ID3D11Texture2D* staging = nullptr;
  ASSERT_EQ(0, Graphics_D3D11_MapTextureForRead(GD3D11.OutputWindows[0].BackBuffer, 0, 0, nullptr, &image, &staging));
  EXPECT_EQ(320, GD3D11.SubBackBufferWidth);
  // (319, 199) is the last pixel at the new size, so the picture has to reach the far corner of
  // the 320 x 200 buffer.
  EXPECT_EQ(0x5A0000u, GetBaseImagePixelARGB(&image, 319, 199) & 0xFFFFFF);
  GD3D11.Context->Unmap(staging, 0);
  D3D11Tex2D_Release(staging);
}

}  // namespace

namespace {

// Makes a single-slice RGBA texture and hands its ownership to the caller. It checks with EXPECT
// because googletest's ASSERT macros return without a value and cannot be used here. On failure
// the test is marked failed and the returned pointer is not usable.
ID3D11Texture2D* MakeTexture(UINT width, UINT height, UINT mips, UINT samples, UINT bind) {
  D3D11_TEXTURE2D_DESC desc{width, height, mips, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {samples, 0}, D3D11_USAGE_DEFAULT,
                            bind,  0,      0};
  ID3D11Texture2D* texture = nullptr;
  EXPECT_EQ(S_OK, D3D11Dev_CreateTexture2D(&desc, nullptr, &texture));
  return texture;
}

// Mip levels and multisampled targets are read through a resolve copy.
TEST_F(VrGraphicsD3D11Test, ReadBackTakesMipLevelsAndMultisampledTargets) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  ID3D11Texture2D* mipped = MakeTexture(256, 256, 3, 1, D3D11_BIND_SHADER_RESOURCE);
  // Level 2 of a 256 x 256 texture is 256 >> 2 = 64 pixels wide and high. One byte value
  // throughout makes the expected colour 0x37373737 whatever the channel order.
  std::vector<std::uint8_t> level(64 * 64 * 4, 0x37);
  // In a texture with one slice the subresource number equals the mip level. Levels 0 and 1 are
  // left unwritten, so reading the wrong level would not give the expected size.
  D3D11Ctx_UpdateSubresource(mipped, 2, nullptr, level.data(), 64 * 4, 0);
  BASEIMAGE image{};
  ID3D11Texture2D* staging = nullptr;
  ASSERT_EQ(0, Graphics_D3D11_MapTextureForRead(mipped, 0, 2, nullptr, &image, &staging));
  EXPECT_EQ(64, image.width);
  EXPECT_EQ(64, image.height);
  EXPECT_EQ(0x37373737u, GetBaseImagePixelARGB(&image, 63, 63));
  GD3D11.Context->Unmap(staging, 0);
  D3D11Tex2D_Release(staging);
  D3D11Tex2D_Release(mipped);

  UINT count = 4, quality = 0;
  // Lowers the wish of 4 samples to what the device can do.
  D3D11Dev_CheckMultiSampleParam(DXGI_FORMAT_R8G8B8A8_UNORM, &count, &quality, 0);
  // GTEST_SKIP leaves the test at once, which is why the mip part above has already released its
  // own objects.
  if (count < 2) GTEST_SKIP() << "no multisampling";
  ID3D11Texture2D* multi = MakeTexture(16, 16, 1, count, D3D11_BIND_RENDER_TARGET);
  ID3D11RenderTargetView* view = nullptr;
  ASSERT_EQ(S_OK, D3D11Dev_CreateRenderTargetView(multi, nullptr, &view));
  const FLOAT colour[4] = {1.0f, 0.0f, 1.0f, 1.0f};
  D3D11Ctx_ClearRenderTargetView(view, colour);
  ASSERT_EQ(0, Graphics_D3D11_MapTextureForRead(multi, 0, 0, nullptr, &image, &staging));
  // Direct3D cannot map a multisampled texture, so the samples have to be merged into one per
  // pixel first. A sample count of 1 on the staging texture shows that this has happened.
  D3D11_TEXTURE2D_DESC stagingDesc{};
  staging->GetDesc(&stagingDesc);
  EXPECT_EQ(1u, stagingDesc.SampleDesc.Count);
  // The clear colour (1, 0, 1, 1) as alpha, red, green, blue: FF FF 00 FF.
  EXPECT_EQ(0xFFFF00FFu, GetBaseImagePixelARGB(&image, 8, 8));
  GD3D11.Context->Unmap(staging, 0);
  D3D11Tex2D_Release(staging);
  D3D11RTV_Release(view);
  D3D11Tex2D_Release(multi);
}

// The transfer draws with its own states and leaves the device as the cache
// holds it.
TEST_F(VrGraphicsD3D11Test, TransferRestoresTheCachedDeviceState) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  // Puts something of the test's own into the cache for each stage the transfer also uses. With
  // little but start-up values, a binding that was not restored could more easily pass for the
  // right one.
  Graphics_D3D11_State_SetBlendMode(1, 0, 0, 0, 0, 0, 0, 0, 0);
  Graphics_D3D11_State_SetVertexShader(GD3D11.BaseVertexShader[1], 0);
  Graphics_D3D11_State_SetPixelShader(GD3D11.TexPixelShader[0], 0);
  Graphics_D3D11_State_SetInputLayout(GD3D11.BaseInputLayout[1]);
  Graphics_D3D11_State_SetVertexBuffer(GD3D11.BatchBuffer, 28);
  Graphics_D3D11_State_Commit();
  auto* context = static_cast<D3D11Context*>(GD3D11.Context);
  // A copy, taken after the commit. The one further down is a reference to the same member, so
  // without the copy the state would be compared with itself.
  const D3D11PipelineState before = context->state;
  ID3D11Texture2D* source = MakeTexture(8, 8, 1, 1, D3D11_BIND_SHADER_RESOURCE);
  // Smaller than the screen, so the transfer needs a viewport of its own and the later check of
  // the viewport width means something.
  ID3D11Texture2D* target = MakeTexture(4, 4, 1, 1, D3D11_BIND_RENDER_TARGET);
  ID3D11ShaderResourceView* sourceView = nullptr;
  ID3D11RenderTargetView* targetView = nullptr;
  ASSERT_EQ(S_OK, D3D11Dev_CreateShaderResourceView(source, nullptr, &sourceView));
  ASSERT_EQ(S_OK, D3D11Dev_CreateRenderTargetView(target, nullptr, &targetView));
  Graphics_D3D11_TransferRect(source, sourceView, nullptr, target, targetView, nullptr, 1, 1, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  const D3D11PipelineState& after = context->state;
  EXPECT_EQ(before.blend, after.blend);
  EXPECT_EQ(before.rasterizer, after.rasterizer);
  EXPECT_EQ(before.depthState, after.depthState);
  EXPECT_EQ(before.vertexShader, after.vertexShader);
  EXPECT_EQ(before.pixelShader, after.pixelShader);
  EXPECT_EQ(before.inputLayout, after.inputLayout);
  EXPECT_EQ(before.vertexBuffers[0], after.vertexBuffers[0]);
  EXPECT_EQ(before.vertexStrides[0], after.vertexStrides[0]);
  EXPECT_EQ(before.topology, after.topology);
  EXPECT_EQ(before.renderTargets[0], after.renderTargets[0]);
  EXPECT_EQ(before.psSamplers[0], after.psSamplers[0]);
  EXPECT_EQ(before.psResources[0], after.psResources[0]);
  EXPECT_EQ(before.viewport.Width, after.viewport.Width);
  D3D11SRV_Release(sourceView);
  D3D11RTV_Release(targetView);
  D3D11Tex2D_Release(source);
  D3D11Tex2D_Release(target);
}

TEST_F(VrGraphicsD3D11Test, RenderTargetsBindOnlyAtOneSizeAndMipTargetsSetTheViewport) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  auto* context = static_cast<D3D11Context*>(GD3D11.Context);
  Graphics_D3D11_State_SetDepthStencil(nullptr, nullptr);  // the screen's depth buffer has the screen's size
  ID3D11Texture2D* mipped = MakeTexture(256, 128, 3, 1, D3D11_BIND_RENDER_TARGET);
  // The view selects mip level 2 of the 256 x 128 texture, which is 64 x 32. The viewport has to
  // follow the size of the level, not that of the texture.
  D3D11_RENDER_TARGET_VIEW_DESC levelTwo{DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_RTV_DIMENSION_TEXTURE2D, 2, 0, 0};
  ID3D11RenderTargetView* mipView = nullptr;
  ASSERT_EQ(S_OK, D3D11Dev_CreateRenderTargetView(mipped, &levelTwo, &mipView));
  Graphics_D3D11_State_SetRenderTarget(mipped, mipView, 0);
  EXPECT_EQ(64.0f, GD3D11.State.Viewport.Width);
  EXPECT_EQ(32.0f, GD3D11.State.Viewport.Height);
  EXPECT_EQ(mipView, context->state.renderTargets[0]);

  ID3D11Texture2D* small = MakeTexture(16, 16, 1, 1, D3D11_BIND_RENDER_TARGET);
  ID3D11RenderTargetView* smallView = nullptr;
  ASSERT_EQ(S_OK, D3D11Dev_CreateRenderTargetView(small, nullptr, &smallView));
  // Clears the binding past the cache. If the next call wrongly bound anything, it would be
  // visible on the context instead of being hidden by the old binding.
  context->OMSetRenderTargets(0, nullptr, nullptr);
  // 16 x 16 in slot 1 does not fit beside 64 x 32 in slot 0. The cache keeps both requests but
  // sends neither to the device.
  Graphics_D3D11_State_SetRenderTarget(small, smallView, 1);
  EXPECT_EQ(nullptr, context->state.renderTargets[0]);  // sizes differ: nothing bound
  // With slot 1 empty the sizes agree again, and the view still held for slot 0 is bound without
  // being set anew.
  Graphics_D3D11_State_SetRenderTarget(nullptr, nullptr, 1);
  EXPECT_EQ(mipView, context->state.renderTargets[0]);
  // Direct3D 11 has eight render target slots, 0 to 7, so index 8 is refused.
  EXPECT_EQ(-1, Graphics_D3D11_State_SetRenderTarget(small, smallView, 8));

  D3D11_OUTPUT_WINDOW& main = GD3D11.OutputWindows[0];
  // The back buffer goes back into slot 0 before the views are released. Otherwise the cache would
  // go on holding a pointer to a view this test has given up.
  Graphics_D3D11_State_SetRenderTarget(main.BackBuffer, main.BackBufferRTV, 0);
  D3D11RTV_Release(mipView);
  D3D11RTV_Release(smallView);
  D3D11Tex2D_Release(mipped);
  D3D11Tex2D_Release(small);
}

}  // namespace

namespace {

// A model of the numbering: every non-rising sequence, in nested-loop order.
std::vector<std::vector<int>> Sequences(int length, int levels) {
  std::vector<std::vector<int>> all;
  std::vector<int> current;
  // Takes the last value chosen as the upper limit for the next one, which keeps a sequence from
  // rising. For length 2 and 3 levels the result is 00, 10, 11, 20, 21, 22, numbered 0 to 5. It is
  // a std::function because the lambda has to call itself by name.
  std::function<void(int)> walk = [&](int top) {
    if (int(current.size()) == length) {
      all.push_back(current);
      return;
    }
    for (int v = 0; v <= top; ++v) {
      current.push_back(v);
      walk(v);
      current.pop_back();
    }
  };
  walk(levels - 1);
  return all;
}

TEST(VrGraphicsD3D11Lights, NumberingsFollowTheNestedLoopOrder) {
  std::vector<std::vector<int>> six = Sequences(6, 4), three = Sequences(3, 4), classes = Sequences(3, 3);
  // The number of non-rising sequences of length k over n values is (n + k - 1) over k: 9 over 6 =
  // 84, 6 over 3 = 20 and 5 over 3 = 10.
  ASSERT_EQ(84u, six.size());
  ASSERT_EQ(20u, three.size());
  ASSERT_EQ(10u, classes.size());
  for (std::size_t n = 0; n < six.size(); ++n) EXPECT_EQ(int(n), Graphics_D3D11_SixLightCombination(six[n].data()));
  for (std::size_t n = 0; n < three.size(); ++n)
    EXPECT_EQ(int(n), Graphics_D3D11_ThreeLightCombination(three[n].data()));
  for (std::size_t n = 0; n < classes.size(); ++n) {
    int types[3];
    // The model counts classes 0, 1, 2, while the library works with light types up to 3, where 1
    // and 2 share one class. Class 2 is therefore written as type 3 before it is compared.
    for (int k = 0; k < 3; ++k) types[k] = classes[n][k] == 2 ? 3 : classes[n][k];
    EXPECT_EQ(int(n), Graphics_D3D11_ThreeLightClassCombination(types));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(types[k], GD3D11.ThreeLightClassTypes[n][k]);
  }
  // Checks the way back as well: the table row at the computed number must hold the same six types
  // in the same order.
  const int fourLights[6] = {3, 3, 2, 1, 0, 0};
  int number = Graphics_D3D11_SixLightCombination(fourLights);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(fourLights[k], GD3D11.SixLightTypes[number][k]);
  const int twoLights[3] = {3, 1, 0};  // directional, point
  const int asClasses[3] = {3, 2, 0};  // a spot is of the point class
  EXPECT_EQ(Graphics_D3D11_ThreeLightClassCombination(twoLights), Graphics_D3D11_ThreeLightClassCombination(asClasses));
  // The types must not rise from one light to the next. A list that does has no number and gives
  // -1, so callers have to sort the lights first.
  const int rising[3] = {1, 3, 0};
  EXPECT_EQ(-1, Graphics_D3D11_ThreeLightCombination(rising));
}

}  // namespace

namespace {

// A loader thread's calls run on the main thread while it waits; the clear
// colour it passes lives on its stack only for the call.
TEST_F(VrGraphicsD3D11Test, LoaderThreadCallsRunOnTheMainThread) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  ASSERT_EQ(0, InitializeASyncLoad());
  // One more texture is expected at the end, which shows that the wrapper counted the one created
  // for the loader.
  int textures = GD3D11.Counts.Texture2D;
  ID3D11Texture2D* texture = nullptr;
  ID3D11RenderTargetView* view = nullptr;
  // Atomic because the main thread polls it while the loader runs. The two results and the
  // pointers are plain variables, read after the join.
  std::atomic<bool> done{false};
  int created = -1, viewed = -1;
  std::thread loader([&] {
    // Marks this thread as a loader. Without it the requests below would be turned down, as they
    // are when they come from the main thread. The -1 at the end takes the mark off again.
    ASyncLoad_SetupLoaderThread(0);
    D3D11_TEXTURE2D_DESC desc{
        4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
    created = D3D11Dev_CreateTexture2D_ASync(&desc, nullptr, &texture, 1);
    // Uses the texture the call before has just written, so each request must be finished when it
    // returns and may not merely be queued.
    viewed = D3D11Dev_CreateRenderTargetView_ASync(texture, nullptr, &view, 1);
    {
      // The inner block ends the life of the array right after the call. A request still waiting
      // after that would read a colour that no longer exists.
      const FLOAT colour[4] = {0.0f, 0.0f, 1.0f, 1.0f};
      D3D11Ctx_ClearRenderTargetView_ASync(view, colour, 1);
    }
    ASyncLoad_SetupLoaderThread(-1);
    // Set as the last step, so the main thread goes on serving until every request of the loader
    // is done.
    done = true;
  });
  while (!done) ASyncLoad_ServeMainThreadRequests();
  // Joining before the serving loop would hang: the loader waits for the main thread, which would
  // then be waiting for the loader.
  loader.join();
  EXPECT_EQ(S_OK, created);
  EXPECT_EQ(S_OK, viewed);
  EXPECT_EQ(textures + 1, GD3D11.Counts.Texture2D);
  BASEIMAGE image{};
  ID3D11Texture2D* staging = nullptr;
  ASSERT_EQ(0, Graphics_D3D11_MapTextureForRead(texture, 0, 0, nullptr, &image, &staging));
  // The clear colour was blue with full alpha, so the loader's clear did reach the texture.
  EXPECT_EQ(0xFF0000FFu, GetBaseImagePixelARGB(&image, 3, 3));
  GD3D11.Context->Unmap(staging, 0);
  D3D11Tex2D_Release(staging);
  D3D11RTV_Release(view);
  D3D11Tex2D_Release(texture);
  TerminateASyncLoad();
}

}  // namespace

namespace {

TEST_F(VrGraphicsD3D11Test, ModelLayoutsFollowBumpAndSkinning) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  // Twelve entries, enough for the largest layout: bump mapping together with the highest skinning
  // level.
  D3D11_INPUT_ELEMENT_DESC elements[12];
  ASSERT_EQ(12, Graphics_D3D11_InputLayout_ModelElements(1, 2, elements));
  EXPECT_STREQ("BLENDINDICES", elements[8].SemanticName);
  // The last four elements lie back to back. Their offsets 88, 92, 108 and 112 leave 4 bytes for
  // the indices, 16 for what follows, and 4 again for the next indices.
  EXPECT_EQ(88u, elements[8].AlignedByteOffset);
  EXPECT_EQ(92u, elements[9].AlignedByteOffset);
  EXPECT_EQ(108u, elements[10].AlignedByteOffset);
  EXPECT_EQ(112u, elements[11].AlignedByteOffset);
  EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, elements[2].Format);  // model colours keep RGBA order
  EXPECT_EQ(6, Graphics_D3D11_InputLayout_ModelElements(0, 0, elements));
  int layouts = GD3D11.Counts.InputLayout;
  // Two bump settings times three skinning levels make the six layouts counted below.
  for (int bump = 0; bump < 2; ++bump)
    for (int skinning = 0; skinning < 3; ++skinning)
      EXPECT_EQ(0, Graphics_D3D11_InputLayout_Model_Create(bump, skinning)) << bump << skinning;
  EXPECT_EQ(layouts + 6, GD3D11.Counts.InputLayout);
  // Creating a combination a second time succeeds and keeps the existing layout, so the count does
  // not move.
  EXPECT_EQ(0, Graphics_D3D11_InputLayout_Model_Create(1, 2));
  EXPECT_EQ(layouts + 6, GD3D11.Counts.InputLayout);
  std::u16string log = Capture([] { TerminateGraphicsSystem(); });
  EXPECT_EQ(0, TotalCounts());
  EXPECT_EQ(0, GD3D11.ModelShaderUnpacked);
}

}  // namespace

namespace {

// Exclusive full screen: the swap chain takes the display mode's size and
// the game draws into a screen-size sub back buffer bound as target 0.
TEST_F(VrGraphicsD3D11Test, ExclusiveFullScreenDrawsIntoTheSubBackBuffer) {
  // The window from SetUp is a windowed one. The mode is taken up when a window is created, so it
  // is destroyed first and made again in full-screen mode.
  Window_DestroyMainWindow();
  ChangeWindowMode(0);
  ASSERT_EQ(0, Window_CreateMainWindow());
  g_GraphicsScreen.RequestedFullScreenResolutionMode = g_GraphicsScreen.FullScreenResolutionMode = 1;
  DEVMODEW mode{};
  // Windows requires dmSize to be filled in before the call, since it tells the system which
  // layout of the structure the caller has.
  mode.dmSize = sizeof(mode);
  ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  int result = -1;
  std::u16string log = Start(&result);
  ASSERT_EQ(0, result);
  const D3D11_OUTPUT_WINDOW& main = GD3D11.OutputWindows[0];
  // Compared with the current display mode instead of fixed numbers, because the size depends on
  // the machine the test runs on. The game's 640 x 480 appears in the sub back buffer alone.
  EXPECT_EQ(mode.dmPelsWidth, main.BackBufferDesc.Width);
  EXPECT_EQ(mode.dmPelsHeight, main.BackBufferDesc.Height);
  EXPECT_TRUE(Has(log, u"[フルスクリーンモード "));
  EXPECT_EQ(1, GD3D11.FullscreenState);
  EXPECT_EQ(640, GD3D11.SubBackBufferWidth);
  EXPECT_EQ(480, GD3D11.SubBackBufferHeight);
  EXPECT_EQ(GD3D11.SubBackBufferTexture, GD3D11.State.TargetTexture[0]);
  EXPECT_GT(g_GraphicsSystem.FullScreenDisplayRect.right, 0);
  log = Capture([] { TerminateGraphicsSystem(); });
  EXPECT_EQ(0, TotalCounts());
  ChangeWindowMode(1);
}

}  // namespace

namespace {

// One draw, described by its inputs, and the two pack entries that have to be chosen for it.
struct ChoiceCase {
  // Becomes part of the googletest name, so it has to be unique and may hold letters, digits and
  // underscores only.
  const char* name;
  D3D11_NORMAL3D_INPUTS inputs;
  int vertexEntry;  // expected pack entries
  int pixelEntry;
};

// Takes the types by value so that a row can pass a brace list. The library reads through a bare
// pointer, so the list must hold six entries, and three for the function below.
int SixOf(std::vector<int> types) { return Graphics_D3D11_SixLightCombination(types.data()); }
int ThreeOf(std::vector<int> types) { return Graphics_D3D11_ThreeLightCombination(types.data()); }

class VrGraphicsD3D11ChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

// Entries worked out from the group table: group firsts 0, 8, 2360, 2362,
// 2366, 2526, 2528, 2542; the first dimension varies fastest.
TEST_P(VrGraphicsD3D11ChoiceTest, PicksTheGroupAndVariant) {
  // A one-byte code makes every entry count as present. An empty one would send the choice to
  // another variant. The codes are emptied again at the end, so no later test finds these dummies
  // in the global table.
  for (D3D11_SHADER_CODE& code : GD3D11.Normal3DShaderCode) code = {"x", 1};
  int vertex = -1, pixel = -1;
  ASSERT_EQ(0, Graphics_D3D11_Normal3D_ChooseShaders(GetParam().inputs, &vertex, &pixel));
  EXPECT_EQ(GetParam().vertexEntry, vertex);
  EXPECT_EQ(GetParam().pixelEntry, pixel);
  for (D3D11_SHADER_CODE& code : GD3D11.Normal3DShaderCode) code = {};
}

// FourLightsPerPixel: the types 3, 3, 2, 1, 0, 0 have number 55, so the pixel entry is 8 + 12 + 14
// * 55 + 1176 = 1966. Each combination has 14 variants, and 84 * 14 = 1176 steps over one whole
// block of them. TwoLightsPerVertex: 3, 1, 0 is number 11, which gives vertex entry 2377, and the
// pixel entry is 2542 + 1 + 6 + 70 = 2619.
INSTANTIATE_TEST_SUITE_P(
    Draws, VrGraphicsD3D11ChoiceTest,
    ::testing::Values(ChoiceCase{"ShadowMapDraw", {1, 1, 1, 3, {3, 3, 3, 3, 0, 0}, 1, 1, 5, 0, 0, 0, 0, 0}, 2360, 2527},
                      ChoiceCase{"UnlitWithLinearFog", {0, 0, 1, 3, {}, 0, 1, 4, 0, 0, 0, 0, 0}, 2365, 2528 + 1 + 8},
                      ChoiceCase{"UnlitFogOff", {0, 0, 0, 3, {}, 0, 0, 2, 0, 0, 0, 0, 0}, 2362, 2528 + 4},
                      ChoiceCase{"FourLightsPerPixel",
                                 {0, 1, 1, 1, {3, 3, 2, 1, 0, 0}, 1, 0, 6, 0, 0, 0, 0, 0},
                                 1 + 4,
                                 8 + 12 + 14 * SixOf({3, 3, 2, 1, 0, 0}) + 1176},
                      ChoiceCase{"TwoLightsPerVertex",
                                 {0, 1, 0, 2, {3, 1, 0, 0, 0, 0}, 0, 1, 3, 0, 0, 0, 0, 0},
                                 2366 + ThreeOf({3, 1, 0}),
                                 2542 + 1 + 6 + 14 * 5 /* classes (2, 1, 0) are number 5 */}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(VrGraphicsD3D11Choice, ShaderKindFollowsTheBlendModeRow) {
  const struct {
    // The last number of a row is the expected kind. The first three rows each lead to a kind of
    // their own, while blend mode 0 gives kind 0 even with an alpha texture or a copy blend.
    int blendMode, textureSet, useAlphaChannel, copyBlend, kind;
  } cases[] = {{11, 0, 0, 0, 1}, {17, 1, 1, 0, 4}, {22, 0, 0, 0, 6}, {0, 1, 1, 0, 0}, {0, 0, 0, 1, 0}};
  for (const auto& c : cases) {
    D3D11_NORMAL3D_INPUTS inputs{};
    inputs.BlendMode = c.blendMode;
    inputs.TextureSet = c.textureSet;
    inputs.UseAlphaChannel = c.useAlphaChannel;
    inputs.CopyBlend = c.copyBlend;
    EXPECT_EQ(c.kind, Graphics_D3D11_Normal3D_ShaderKind(inputs)) << c.blendMode;
  }
}

TEST(VrGraphicsD3D11Choice, PerPixelWithoutCodeFallsBackToPerVertex) {
  for (D3D11_SHADER_CODE& code : GD3D11.Normal3DShaderCode) code = {"x", 1};
  // Four lights, which normally choose lighting per pixel. The first call finds that pixel entry,
  // and its code is then removed to force the other way.
  D3D11_NORMAL3D_INPUTS inputs{0, 1, 0, 0, {3, 3, 2, 1, 0, 0}, 0, 0, 0, 0, 0, 0, 0, 0};
  int vertex = -1, pixel = -1;
  ASSERT_EQ(0, Graphics_D3D11_Normal3D_ChooseShaders(inputs, &vertex, &pixel));
  GD3D11.Normal3DShaderCode[pixel] = {};
  ASSERT_EQ(0, Graphics_D3D11_Normal3D_ChooseShaders(inputs, &vertex, &pixel));
  // Per-vertex lighting takes three lights, so the fourth is dropped. The types 3, 3, 2 have
  // number 18 and give vertex entry 2366 + 18 = 2384. As classes they are 2, 2, 1 with number 8,
  // which gives pixel entry 2542 + 14 * 8 = 2654.
  const int firstThree[3] = {3, 3, 2};
  EXPECT_EQ(2366 + Graphics_D3D11_ThreeLightCombination(firstThree), vertex);
  EXPECT_EQ(2542 + 14 * Graphics_D3D11_ThreeLightClassCombination(firstThree), pixel);
  for (D3D11_SHADER_CODE& code : GD3D11.Normal3DShaderCode) code = {};
  inputs.LightTypes[1] = 0;  // rising types are refused
  EXPECT_EQ(-1, Graphics_D3D11_Normal3D_ChooseShaders(inputs, &vertex, &pixel));
}

}  // namespace

// Every code of the standard 3D pack compiles, and each vertex group links
// with the pixel groups it is chosen with.
TEST_F(VrGraphicsD3D11Test, StandardThreeDPackCompilesAndLinksByGroup) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  ASSERT_EQ(1, Graphics_D3D11_UnpackNormal3DShaderCode());
  const D3D11_SHADER_RUN& last = D3D11_NORMAL3D_GROUPS[D3D11_NORMAL3D_GROUP_COUNT - 1];
  // The last group has to end exactly at the size of the pack, so a wrong first entry or count in
  // that row is noticed.
  EXPECT_EQ(D3D11_NORMAL3D_SHADER_COUNT, last.First + last.Count);
  for (int g = 0; g < D3D11_NORMAL3D_GROUP_COUNT; ++g) {
    const D3D11_SHADER_RUN& run = D3D11_NORMAL3D_GROUPS[g];
    // Groups 0, 2, 3 and 4 hold vertex shaders, the others pixel shaders. The global array stores
    // both kinds in one pointer type, and this line decides which way each run is cast.
    bool vertex = g == 0 || g == 2 || g == 3 || g == 4;
    int failed = vertex ? Graphics_D3D11_CreateVertexShaders(
                              &GD3D11.Normal3DShaderCode[run.First],
                              reinterpret_cast<ID3D11VertexShader**>(&GD3D11.Normal3DShader[run.First]), run.Count)
                        : Graphics_D3D11_CreatePixelShaders(
                              &GD3D11.Normal3DShaderCode[run.First],
                              reinterpret_cast<ID3D11PixelShader**>(&GD3D11.Normal3DShader[run.First]), run.Count);
    // A failure comes back as the bitwise complement of the entry's index. Entry 0 therefore gives
    // -1 and cannot be taken for the success value 0, and the message turns the value back with ~.
    EXPECT_EQ(0, failed) << "group " << g + 1 << " entry " << ~failed;
  }
  auto* device = static_cast<D3D11Device*>(GD3D11.Device);
  // For most groups these are the first and the last entry, each with a matching partner, so both
  // ends of the ranges are linked without trying every possible pair.
  const int pairs[][2] = {{0, 8}, {7, 2359}, {2360, 2526}, {2362, 2528}, {2365, 2541}, {2366, 2542}, {2525, 2821}};
  for (const auto& pair : pairs) {
    auto* vs = static_cast<D3D11VertexShader*>(GD3D11.Normal3DShader[pair[0]]);
    auto* ps = static_cast<D3D11PixelShader*>(GD3D11.Normal3DShader[pair[1]]);
    ASSERT_TRUE(vs && ps);
    // A vertex and a pixel shader can compile separately and still disagree about what is passed
    // between them. That shows when they are linked into one GL program, and 0 means there is
    // none.
    EXPECT_NE(0u, device->ProgramFor({vs->id, ps->id, 0}, {&vs->stage, &ps->stage, nullptr})) << pair[0] << "+" << pair[1];
  }
  TerminateGraphicsSystem();
  EXPECT_EQ(0, TotalCounts());
}

TEST_F(VrGraphicsD3D11Test, NormalThreeDSetupBindsItsShadersOnce) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  // These inputs are a global that outlives a graphics start, so values of an earlier test are
  // cleared before the draw is described.
  g_D3D11Normal3DInputs = D3D11_NORMAL3D_INPUTS{};
  g_D3D11Normal3DInputs.AlphaTest = 1;
  g_D3D11FixedFunction.Lighting = 1;
  g_D3D11FixedFunction.FogEnable = 1;
  g_D3D11FixedFunction.FogMode = 1;
  // Lights 0 and 1 are switched on, light 2 has a type but stays off. The collected list must then
  // be 3, 2 and zeros, which is also in the non-rising order the numbering needs.
  g_D3D11FixedFunction.LightEnabled[0] = g_D3D11FixedFunction.LightEnabled[1] = 1;
  g_D3D11FixedFunction.Lights[0].Type = 3;
  g_D3D11FixedFunction.Lights[1].Type = 2;
  g_D3D11FixedFunction.Lights[2].Type = 1;  // not enabled
  ASSERT_EQ(1, Graphics_D3D11_Shader_Normal3DDraw_Setup());
  const int types[6] = {3, 2, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(types[i], g_D3D11Normal3DInputs.LightTypes[i]);
  EXPECT_EQ(1, g_D3D11Normal3DInputs.FogMode);
  int vertex = -1, pixel = -1;
  // Asks for the choice once more with the inputs the set-up has filled in, to learn which entries
  // ought to be bound. Writing the numbers down here would tie the test to the group table.
  ASSERT_EQ(0, Graphics_D3D11_Normal3D_ChooseShaders(g_D3D11Normal3DInputs, &vertex, &pixel));
  EXPECT_EQ(GD3D11.Normal3DShader[vertex], GD3D11.State.VertexShader);
  EXPECT_EQ(GD3D11.Normal3DShader[pixel], GD3D11.State.PixelShader);
  EXPECT_EQ(nullptr, GD3D11.State.GeometryShader);
  EXPECT_EQ(1.0f, static_cast<const float*>(GD3D11.ConstantBuffers[4]->Data)[15]);  // no alpha, no depth test
  // The set-up creates the shaders it needs at the first draw. A second set-up with the same
  // inputs has to find them in Normal3DShader and create none.
  int shaders = GD3D11.Counts.VertexShader + GD3D11.Counts.PixelShader;
  ASSERT_EQ(1, Graphics_D3D11_Shader_Normal3DDraw_Setup());
  EXPECT_EQ(shaders, GD3D11.Counts.VertexShader + GD3D11.Counts.PixelShader);
  g_D3D11Normal3DInputs = D3D11_NORMAL3D_INPUTS{};
  TerminateGraphicsSystem();
  EXPECT_EQ(0, TotalCounts());
  // The slot must be null after the end. A leftover pointer would be taken for a finished shader
  // by the next start.
  EXPECT_EQ(nullptr, GD3D11.Normal3DShader[vertex]);
}

namespace {

// Pairs of timer id and interval in milliseconds, in the order in which they were asked for.
std::vector<std::pair<UINT_PTR, UINT>> g_Timers;
WinAPI_TimerProc g_TimerProc = nullptr;
// Takes the place of SetTimer: it notes the request and starts nothing. It returns the id because
// SetTimer reports success with a non-zero value.
UINT_PTR WINAPI RecordTimer(HWND, UINT_PTR id, UINT elapse, WinAPI_TimerProc proc) {
  g_Timers.emplace_back(id, elapse);
  g_TimerProc = proc;
  return id;
}
std::vector<UINT> g_Compositions;
// Notes the requested action and reports success, so the desktop's real composition setting is not
// touched.
HRESULT WINAPI RecordComposition(UINT action) {
  g_Compositions.push_back(action);
  return S_OK;
}

}  // namespace

TEST_F(VrGraphicsD3D11Test, FrontScreenArmsTheRepaintTimerAndOthersDoNot) {
  // The table is filled before an entry is replaced. Then the saved pointer is the real one, and a
  // first load during the test cannot overwrite the recorder.
  LoadSystemFunctionTable();
  auto saved = g_WinAPI.SetTimerFunc;
  g_WinAPI.SetTimerFunc = &RecordTimer;
  g_Timers.clear();
  EXPECT_EQ(0, Graphics_D3D11_AfterSetDrawScreen(-2));
  EXPECT_TRUE(g_Timers.empty());
  // Screen -4 arms one timer with id 0x7FFF and an interval of 32 ms; selecting -2 before it has
  // armed none. No device is started here, so the step does not depend on one.
  EXPECT_EQ(0, Graphics_D3D11_AfterSetDrawScreen(-4));
  ASSERT_EQ(1u, g_Timers.size());
  EXPECT_EQ(0x7FFFu, g_Timers[0].first);
  EXPECT_EQ(32u, g_Timers[0].second);
  EXPECT_EQ(&Graphics_D3D11_FrontScreenRepaintTimerProc, g_TimerProc);  // not the software one
  // Leaves the front screen while the recorder is still in place, then gives the real function
  // back to the table.
  Graphics_D3D11_AfterSetDrawScreen(-2);
  g_WinAPI.SetTimerFunc = saved;
}

TEST_F(VrGraphicsD3D11Test, CompositionIsSwitchedOnlyWhenItChanges) {
  LoadSystemFunctionTable();
  SetDwmComposition(0);  // whatever an earlier start left
  auto saved = g_WinAPI.DwmEnableCompositionFunc;
  g_WinAPI.DwmEnableCompositionFunc = &RecordComposition;
  g_Compositions.clear();
  // The calls 0, 1, 1, 0 start from state 0. The first and the third change nothing, so the
  // recorder must see just 1 and 0.
  SetDwmComposition(0);
  SetDwmComposition(1);
  SetDwmComposition(1);
  SetDwmComposition(0);
  g_WinAPI.DwmEnableCompositionFunc = saved;
  SetDwmComposition(0);
  const std::vector<UINT> expected{1, 0};
  EXPECT_EQ(expected, g_Compositions);
}

TEST_F(VrGraphicsD3D11Test, LostDeviceFailsPresent) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  // A present that works comes first, so the -1 further down can be put down to the lost device
  // and not to an incomplete start.
  EXPECT_EQ(0, Graphics_D3D11_Present());
  D3D11_SetDeviceLost(true);
  EXPECT_EQ(DXGI_ERROR_DEVICE_REMOVED, D3D11Dev_GetDeviceRemovedReason());
  EXPECT_EQ(-1, Graphics_D3D11_Present());
}

// The filter archive opens with the base code: its members are keyed and
// decode to pixel shaders the device accepts.
TEST_F(VrGraphicsD3D11Test, FilterArchiveHoldsKeyedShadersByFileName) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  ASSERT_EQ(1, GD3D11.FilterArchive.Opened);
  for (const char* name : {"Mono.pso", "Invert.pso", "Invert_PMA.pso"}) {
    const VRA_FileEntry* entry = VRA_FindEntryUtf8(&GD3D11.FilterArchive, name, std::strlen(name));
    ASSERT_NE(nullptr, entry) << name;
    EXPECT_NE(0u, entry->Key) << name;
    // Size is the length after decoding, so the buffer can take the whole member. The coded bytes
    // are found at Position, counted from the start of the archive image.
    std::vector<char> code(entry->Size);
    ASSERT_EQ(0, VRA_DecodeMember(entry, GD3D11.FilterArchive.Image + entry->Position, code.data())) << name;
    ID3D11PixelShader* shader = nullptr;
    EXPECT_EQ(S_OK, D3D11Dev_CreatePixelShader(code.data(), code.size(), nullptr, &shader)) << name;
    // The check above is an EXPECT and does not end the test, so the pointer may still be null
    // here.
    if (shader) D3D11PixelShader_Release(shader);
  }
  // 11 is the length of the name. The search takes a length instead of relying on the closing
  // zero.
  EXPECT_EQ(nullptr, VRA_FindEntryUtf8(&GD3D11.FilterArchive, "Missing.pso", 11));
  // The archive lives as long as the back end: releasing the system closes it too. TearDown then
  // finds no device and skips its own release.
  Graphics_D3D11_ReleaseSystem();
  EXPECT_EQ(0, GD3D11.FilterArchive.Opened);
}

namespace {

struct LitCase {
  const char* name;
  int lights;  // directional lights, each with 1/lights of the diffuse colour
};

class VrGraphicsD3D11LitTest : public VrGraphicsD3D11Test, public ::testing::WithParamInterface<LitCase> {};

// Writes floats into the system copy of a constant buffer, where word counts units of 4 bytes.
// Changed is set so that the next Graphics_D3D11_ConstantBuffer_Update sends the copy to the
// device; without it the new values would stay in memory.
void PutFloats(D3D11_CONSTANT_BUFFER* buffer, int word, std::initializer_list<float> values) {
  float* data = static_cast<float*>(buffer->Data) + word;
  for (float value : values) *data++ = value;
  buffer->Changed = 1;
}

// A triangle facing directional lights, its material diffuse from the
// vertex colour, lands as light diffuse x material diffuse (Lambert's law
// at a right angle) whether lit per vertex (one light) or per pixel (four).
TEST_P(VrGraphicsD3D11LitTest, DirectionalLightsGiveDiffuseTimesMaterial) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  const int n = GetParam().lights;
  D3D11_CONSTANT_BUFFER** cb = GD3D11.ConstantBuffers;
  // Each light takes 28 words: its type at word 0, its direction at 8 and its diffuse colour at
  // 12. The light shines along +z against a surface facing -z, so the cosine is 1. Dividing by n
  // keeps the sum at (0.5, 1, 1): four lights give 4 * 0.125 = 0.5 of red.
  for (int i = 0; i < n; ++i) {
    static_cast<int*>(cb[0]->Data)[28 * i] = 3;
    PutFloats(cb[0], 28 * i + 8, {0, 0, 1});
    PutFloats(cb[0], 28 * i + 12, {0.5f / float(n), 1.0f / float(n), 1.0f / float(n)});
  }
  PutFloats(cb[0], 180, {1});
  for (int word : {16, 32, 44})  // projection, view rows, world rows: identity
    PutFloats(cb[1], word, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
  // The last row of the projection, 12 words after its start at word 16. It makes w equal to 1, so
  // positions pass through without a perspective division.
  PutFloats(cb[1], 28, {0, 0, 0, 1});
  // The first of these three switches takes the material's diffuse colour from the vertex. The
  // other two stay 0, which keeps specular light out of the result.
  PutFloats(cb[1], 60, {1, 0, 0});
  PutFloats(cb[2], 48, {1, 0, 0, 0, 0, 1, 0, 0});
  for (D3D11_CONSTANT_BUFFER* buffer : GD3D11.ConstantBuffers) Graphics_D3D11_ConstantBuffer_Update(buffer);
  ID3D11Buffer* vertexConstants[3] = {cb[0]->Buffer, cb[1]->Buffer, cb[2]->Buffer};
  // The pixel stage's slots 0 to 2 are fed from buffers 0, 4 and 5, while the vertex stage takes
  // 0, 1 and 2. The lights in buffer 0 are thus visible to both, as either stage may do the
  // lighting.
  ID3D11Buffer* pixelConstants[3] = {cb[0]->Buffer, cb[4]->Buffer, cb[5]->Buffer};

  D3D11_TEXTURE2D_DESC desc{4,
                            4,
                            1,
                            1,
                            DXGI_FORMAT_R8G8B8A8_UNORM,
                            {1, 0},
                            D3D11_USAGE_DEFAULT,
                            D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE,
                            0,
                            0};
  // A single white texel multiplies the lit colour by 1, so the texture does not affect the
  // result.
  const std::uint32_t white = 0xFFFFFFFFu;
  D3D11_SUBRESOURCE_DATA whiteData{&white, 4, 0};
  ID3D11Texture2D *target = nullptr, *texture = nullptr;
  ASSERT_EQ(S_OK, D3D11Dev_CreateTexture2D(&desc, nullptr, &target));
  desc.Width = desc.Height = 1;
  ASSERT_EQ(S_OK, D3D11Dev_CreateTexture2D(&desc, &whiteData, &texture));
  ID3D11RenderTargetView* targetView = nullptr;
  ID3D11ShaderResourceView* textureView = nullptr;
  ASSERT_EQ(S_OK, D3D11Dev_CreateRenderTargetView(target, nullptr, &targetView));
  ASSERT_EQ(S_OK, D3D11Dev_CreateShaderResourceView(texture, nullptr, &textureView));
  const D3D11_SAMPLER_DESC samplerDesc{D3D11_FILTER_MIN_MAG_MIP_POINT,
                                       D3D11_TEXTURE_ADDRESS_CLAMP,
                                       D3D11_TEXTURE_ADDRESS_CLAMP,
                                       D3D11_TEXTURE_ADDRESS_CLAMP,
                                       0,
                                       1,
                                       D3D11_COMPARISON_ALWAYS,
                                       {0, 0, 0, 0},
                                       0,
                                       0};
  ID3D11SamplerState* sampler = nullptr;
  ASSERT_EQ(S_OK, D3D11Dev_CreateSamplerState(&samplerDesc, &sampler));
  // No culling, so the winding of the triangle does not matter.
  const D3D11_RASTERIZER_DESC rasterDesc{D3D11_FILL_SOLID, D3D11_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
  ID3D11RasterizerState* raster = nullptr;
  ASSERT_EQ(S_OK, D3D11Dev_CreateRasterizerState(&rasterDesc, &raster));

  struct Vertex3D {
    float position[3], normal[3];
    std::uint8_t color0[4], color1[4];
    float uv0[2], uv1[2];
  };
  // The input layout reads fixed offsets: 24 bytes of position and normal, 8 of colours and 16 of
  // texture coordinates. Padding added by the compiler would shift them.
  static_assert(sizeof(Vertex3D) == 48);
  const Vertex3D corner{{-1, -1, 0.5f}, {0, 0, -1}, {64, 128, 255, 255},
                        {0, 0, 0, 0},   {0, 0},     {0, 0}};  // blue, green, red, alpha
  Vertex3D triangle[3] = {corner, corner, corner};
  // The corners (-1, -1), (-1, 3) and (3, -1) make one triangle that covers the whole clip square,
  // so every pixel of the target is drawn.
  triangle[1].position[1] = 3;
  triangle[2].position[0] = 3;
  const D3D11_BUFFER_DESC bufferDesc{sizeof(triangle), D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
  const D3D11_SUBRESOURCE_DATA vertexData{triangle, 0, 0};
  ID3D11Buffer* vertices = nullptr;
  ASSERT_EQ(S_OK, D3D11Dev_CreateBuffer(&bufferDesc, &vertexData, &vertices));

  g_D3D11Normal3DInputs = D3D11_NORMAL3D_INPUTS{};
  g_D3D11FixedFunction.Lighting = 1;
  for (int i = 0; i < n; ++i) {
    g_D3D11FixedFunction.LightEnabled[i] = 1;
    g_D3D11FixedFunction.Lights[i].Type = 3;
  }
  // Chooses and binds the shaders from the fixed-function state set above: one light leads to
  // lighting per vertex, four to lighting per pixel. The buffers, views and states that follow are
  // bound directly on the context, past the cache.
  ASSERT_EQ(1, Graphics_D3D11_Shader_Normal3DDraw_Setup());
  // The set-up has just written into buffer 4, after the general update further up, so that buffer
  // is sent once more before the draw.
  Graphics_D3D11_ConstantBuffer_Update(cb[4]);
  D3D11Ctx_VSSetConstantBuffers(0, 3, vertexConstants);
  D3D11Ctx_PSSetConstantBuffers(0, 3, pixelConstants);
  D3D11Ctx_PSSetShaderResources(0, 1, &textureView);
  D3D11Ctx_PSSetSamplers(0, 1, &sampler);
  D3D11Ctx_RSSetState(raster);
  D3D11Ctx_OMSetRenderTargets(1, &targetView, nullptr);
  const D3D11_VIEWPORT viewport{0, 0, 4, 4, 0, 1};
  D3D11Ctx_RSSetViewports(1, &viewport);
  const UINT stride = sizeof(Vertex3D), offset = 0;
  D3D11Ctx_IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
  D3D11Ctx_IASetInputLayout(GD3D11.BaseInputLayout[5]);
  D3D11Ctx_IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  D3D11Ctx_Draw(3, 0);

  BASEIMAGE image{};
  ID3D11Texture2D* staging = nullptr;
  ASSERT_EQ(0, Graphics_D3D11_MapTextureForRead(target, 0, 0, nullptr, &image, &staging));
  // One row down and one pixel of 4 bytes to the right: pixel (1, 1), away from the edge of the
  // target.
  const std::uint8_t* pixel = static_cast<const std::uint8_t*>(image.pixels) + image.pitch + 4;
  // Half of 255 is 127.5, so the rounding may go either way; the tolerance of 1 also covers the
  // summing of four lights.
  EXPECT_NEAR(128, pixel[0], 1);  // 0.5 x 1.0
  EXPECT_NEAR(128, pixel[1], 1);  // 1.0 x 0.5
  EXPECT_NEAR(64, pixel[2], 1);   // 1.0 x 0.25
  EXPECT_EQ(255, pixel[3]);
  GD3D11.Context->Unmap(staging, 0);
  D3D11Tex2D_Release(staging);
  g_D3D11Normal3DInputs = D3D11_NORMAL3D_INPUTS{};
  // Takes the test's own objects off the context before they are released, so none of them remains
  // bound.
  GD3D11.Context->ClearState();
  D3D11Buffer_Release(vertices);
  D3D11RasterizerState_Release(raster);
  D3D11SamplerState_Release(sampler);
  D3D11SRV_Release(textureView);
  D3D11RTV_Release(targetView);
  D3D11Tex2D_Release(texture);
  D3D11Tex2D_Release(target);
}

INSTANTIATE_TEST_SUITE_P(Lighting, VrGraphicsD3D11LitTest,
                         ::testing::Values(LitCase{"PerVertexOneLight", 1}, LitCase{"PerPixelFourLights", 4}),
                         [](const ::testing::TestParamInfo<LitCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

std::vector<int> g_ReleasedShaders;
// Stands in for the release of a shader's device objects and just notes which handle it was called
// for.
void RecordShaderRelease(HandleHeader* record) { g_ReleasedShaders.push_back(record->Handle); }

}  // namespace

// Releasing the handles' device objects visits each live shader handle in
// slot order, and skips a freed slot.
TEST(VrGraphicsD3D11Handles, ReleaseWalksLiveShaderHandlesInSlotOrder) {
  constexpr int kShaderType = 12;
  UnregisterHandleType(kShaderType);  // left registered by a graphics start without an end
  // Room for 16 handles made of nothing but the common header. That is enough, because the walk is
  // checked and no shader is ever created.
  ASSERT_EQ(0, RegisterHandleType(kShaderType, int(sizeof(HandleHeader)), 16, nullptr, nullptr, nullptr, u"Shader"));
  const int first = AllocateHandle(kShaderType, 0, -1), second = AllocateHandle(kShaderType, 0, -1),
            third = AllocateHandle(kShaderType, 0, -1);
  ASSERT_TRUE(first >= 0 && second >= 0 && third >= 0);
  // Leaves a hole between two live handles, which the walk has to step over without ending there.
  FreeHandle(second);
  g_ReleasedShaders.clear();
  g_D3D11HandleReleaseHooks.Shader = &RecordShaderRelease;
  EXPECT_EQ(0, Graphics_D3D11_ReleaseHandleDeviceObjects());
  // The hooks are global. They are emptied so that a later graphics end does not call this test's
  // recorder.
  g_D3D11HandleReleaseHooks = D3D11_HANDLE_RELEASE_HOOKS{};
  UnregisterHandleType(kShaderType);
  const std::vector<int> expected{first, third};
  EXPECT_EQ(expected, g_ReleasedShaders);
}

// The default fixed-function state lands in the common constants: power 20,
// linear fog from 0 to 1 gives end/(end-start) = 1 and -1/(end-start) = -1.
TEST_F(VrGraphicsD3D11Test, InitialFixedFunctionStateFillsTheCommonConstants) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  // Makes the setters write even where the new value equals the cached one. Otherwise a default
  // already in the cache might not reach the constants.
  GD3D11.State.ForceRefresh = 1;
  EXPECT_EQ(0, Graphics_D3D11_State_SetInitialFixedFunctionState());
  GD3D11.State.ForceRefresh = 0;
  const float* common = static_cast<const float*>(GD3D11.ConstantBuffers[0]->Data);
  const float* base = static_cast<const float*>(GD3D11.ConstantBuffers[1]->Data);
  EXPECT_EQ(1, g_D3D11FixedFunction.Lighting);
  EXPECT_FLOAT_EQ(0.8f, common[168]);  // material diffuse
  EXPECT_FLOAT_EQ(1.0f, common[171]);
  EXPECT_FLOAT_EQ(0.8f, common[175]);  // material specular alpha
  // Word 180 is the specular power. The three fog values follow from word 184 on.
  EXPECT_FLOAT_EQ(20.0f, common[180]);
  EXPECT_FLOAT_EQ(1.0f, common[184]);
  EXPECT_FLOAT_EQ(-1.0f, common[185]);
  EXPECT_FLOAT_EQ(1.0f, common[186]);
  EXPECT_FLOAT_EQ(1.0f, base[60]);  // diffuse and specular from the vertex, specular on
  EXPECT_FLOAT_EQ(1.0f, base[61]);
  EXPECT_FLOAT_EQ(1.0f, base[62]);
  Graphics_D3D11_ReleaseSystem();
  // Without a device the call is refused with -1.
  EXPECT_EQ(-1, Graphics_D3D11_State_SetInitialFixedFunctionState());
}

namespace {

// What the device buffer of a buffer handle holds, read from the stand-in.
std::vector<std::uint8_t> DeviceBufferBytes(const BUFFER_HANDLE_RECORD* record) {
  auto* buffer = static_cast<D3D11Buffer*>(static_cast<ID3D11Buffer*>(record->Buffer));
  std::vector<std::uint8_t> bytes(buffer->desc.ByteWidth);
  glGetNamedBufferSubData(buffer->buffer, 0, GLsizeiptr(bytes.size()), bytes.data());
  return bytes;
}

// Buffer handles get device buffers at the restore, filled from their
// system copies; the setters write them, a range past the capacity is
// refused, and deleting the handles leaves no buffer alive.
TEST_F(VrGraphicsD3D11Test, BufferHandlesKeepTheirDeviceBuffersThroughARestore) {
  int result = -1;
  Start(&result);
  ASSERT_EQ(0, result);
  const int vertices = MakeTestBufferHandle(VERTEX_BUFFER_HANDLE_TYPE);
  const int indices = MakeTestBufferHandle(INDEX_BUFFER_HANDLE_TYPE);
  ASSERT_TRUE(vertices > 0 && indices > 0);
  // Taken after both handles exist: they have no device buffers yet, so the restore must add
  // exactly two.
  const int buffersBefore = GD3D11.Counts.Buffer;
  const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(0, SetVertexBufferData(0, data, 2, vertices)) << "no device buffer yet: the system copy only";
  ASSERT_EQ(0, ResetGraphicsDevice());
  // The records are looked up after the reset, which is the step that fills in their Buffer
  // pointers.
  BUFFER_HANDLE_RECORD* v = TestBufferRecord(vertices, VERTEX_BUFFER_HANDLE_TYPE);
  BUFFER_HANDLE_RECORD* i = TestBufferRecord(indices, INDEX_BUFFER_HANDLE_TYPE);
  ASSERT_NE(nullptr, v->Buffer);
  ASSERT_NE(nullptr, i->Buffer);
  EXPECT_EQ(buffersBefore + 2, GD3D11.Counts.Buffer);
  // 32 bytes are 8 elements of 4 bytes. What was not written is expected to be zero.
  std::vector<std::uint8_t> expectV(32, 0), expectI(32, 0);
  std::memcpy(expectV.data(), data, 8);
  EXPECT_EQ(expectV, DeviceBufferBytes(v)) << "the restore writes the system copy";
  // Elements 6 and 7 are the last that fit: 6 + 2 = 8 is allowed, while 7 + 2 = 9 in the next call
  // is not. They start at byte 6 * 4 = 24.
  EXPECT_EQ(0, SetIndexBufferData(6, data, 2, indices));
  EXPECT_EQ(-1, SetIndexBufferData(7, data, 2, indices)) << "past the capacity";
  std::memcpy(expectI.data() + 24, data, 8);
  EXPECT_EQ(expectI, DeviceBufferBytes(i));
  // The index data was written while a device buffer existed. It can survive this reset only if
  // the setter stored it in the system copy as well.
  ASSERT_EQ(0, ResetGraphicsDevice());
  EXPECT_EQ(expectI, DeviceBufferBytes(i)) << "a second restore keeps the data";
  EXPECT_EQ(0, FreeHandle(vertices));
  EXPECT_EQ(0, FreeHandle(indices));
  // Freeing a handle also releases its device buffer, which brings the count back to the value
  // taken before the first restore.
  EXPECT_EQ(buffersBefore, GD3D11.Counts.Buffer);
}

}  // namespace

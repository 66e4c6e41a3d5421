// The Direct3D 9 back end started by the library: the device, its formats
// and capabilities, graphs made, filled, copied and read back, frames
// presented, a mode change and a lost device rebuilt, and nothing left
// alive at the end.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrMovieWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrMask.h"
#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrMemory.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9_Internal.h"
#include "platform/module/Module.h"
#include "platform/user/User.h"
#include "tests/fixtures/BufferHandleFixture.h"
#include "tests/fixtures/LogCapture.h"
#include "tests/fixtures/PngFixtures.h"

namespace {

using namespace ViRer;

// The time in milliseconds that the lost-device check sees while g_D3D9Clock points at TestClock.
// It moves only when a test changes it, so waits are exact and take no real time.
int g_Now = 0;
int TestClock() { return g_Now; }

// The bands the present paints, through the system-function table.
std::vector<RECT> g_Bands;
// Takes the place of FillRect in the function table and copies the rectangle, since the pointer
// need not outlive the call. Like FillRect it answers non-zero for success.
int WINAPI RecordBand(HDC, const RECT* rect, HBRUSH) {
  g_Bands.push_back(*rect);
  return 1;
}

class VrGraphicsD3D9DeviceTest : public ::testing::Test {
 protected:
  // Prepares hooks, settings and the window but leaves the graphics system stopped, so that a test
  // can still change capabilities or refusals before it calls Start. Version 1 asks for the plain
  // Direct3D 9 object; DeviceCreationVariants uses 2 for the Ex one.
  void SetUp() override {
    D3D9_ResetTestHooks();
    Graphics_ResetSettings();
    g_WindowServiceHooks = WindowServiceHooks{};
    ChangeWindowMode(1);
    SetWindowScaleRate(1.0, 1.0);
    ASSERT_EQ(0, SelectDirect3DVersion(1));
    ASSERT_EQ(0, Window_CreateMainWindow());
  }
  // Runs even when an ASSERT has ended the test early, so the clock, the maximised flag and the
  // missing entry point are put back here. The graphics system ends before its window is
  // destroyed, and the live objects are counted after both, so an object that a test or the
  // library failed to release shows up as a failure.
  void TearDown() override {
    g_D3D9Clock = &GetTimeMilliSeconds;
    g_WindowSystemState.MaximizedFlag = 0;
    PlatformModule_SetMissing("d3d9.dll", "Direct3DCreate9Ex", false);
    TerminateGraphicsSystem();
    Window_DestroyMainWindow();
    EXPECT_EQ(0, D3D9_LiveObjectCount());
    D3D9_ResetTestHooks();
    Graphics_ResetSettings();
  }
  void Start() {
    // InitializeGraphicsSystem also answers 0 when it falls back to the software renderer, so its
    // result alone proves little; the device kind is what shows that Direct3D 9 is running. The
    // captured text replaces that of an earlier start, and Logged searches just this.
    log = CaptureLibraryLog([] { ASSERT_EQ(0, InitializeGraphicsSystem()); });
    ASSERT_EQ(GRAPHICS_DEVICE_D3D9, g_GraphicsSystem.DeviceKind);
  }
  bool Logged(const std::u16string& text) const { return log.find(text) != std::u16string::npos; }

  std::u16string log;
};

TEST_F(VrGraphicsD3D9DeviceTest, TheLibraryStartsOnADirect3D9DeviceAndLogsItsFormatsAndCaps) {
  Start();
  EXPECT_EQ(1, g_GraphicsSystem.HardwareActive);
  EXPECT_TRUE(Logged(u"画面のフォーマットは D3DFMT_X8R8G8B8 です")) << std::string(log.begin(), log.end()).size();
  EXPECT_TRUE(Logged(u"16bit カラーフォーマットは D3DFMT_R5G6B5 です"));
  EXPECT_TRUE(Logged(u"16bit Zバッファフォーマットは D3DFMT_D16 です"));
  EXPECT_TRUE(Logged(u"最大テクスチャサイズ"));
  EXPECT_TRUE(Logged(u"ピクセルシェーダーバージョンコード：300"));
  // The adapter's texts reach the front end as the object reports them.
  D3DADAPTER_IDENTIFIER9 identifier{};
  ASSERT_EQ(D3D_OK, D3D9_GetAdapterIdentifier(0, 0, &identifier));
  EXPECT_TRUE(Logged(u"Driver:"));
  EXPECT_STREQ(identifier.Driver, g_GraphicsSystem.AdapterDriverName);
  EXPECT_STREQ(identifier.Description, g_GraphicsSystem.AdapterDescription);
  EXPECT_NE('\0', g_GraphicsSystem.AdapterDescription[0]);
  // A 640 x 480 screen gets a 1024 x 512 depth buffer.
  EXPECT_EQ(1024u, GD3D9.DepthBufferWidth);
  EXPECT_EQ(512u, GD3D9.DepthBufferHeight);
}

// Without a Direct3D 9 object the start fails and leaves nothing behind:
// the library runs on the software renderer.
TEST_F(VrGraphicsD3D9DeviceTest, AFailedStartLeavesNothingAndFallsBackToSoftware) {
  D3D9_SetObjectRefused(true);
  // The start as a whole still succeeds, which is why the failure has to be read from the device
  // kind, the library pointer and the log.
  log = CaptureLibraryLog([] { ASSERT_EQ(0, InitializeGraphicsSystem()); });
  EXPECT_EQ(GRAPHICS_DEVICE_NONE, g_GraphicsSystem.DeviceKind);
  EXPECT_EQ(0, D3D9_LiveObjectCount());
  EXPECT_EQ(nullptr, GD3D9.Library);
  EXPECT_TRUE(Logged(u"IDirect3D9 オブジェクトの取得に失敗しました"));
}

TEST_F(VrGraphicsD3D9DeviceTest, GraphsAreFilledClearedCopiedAndReadBack) {
  Start();
  const int target = CreateRenderTargetGraph(16, 16, 0);
  const int other = CreateRenderTargetGraph(16, 16, 0);
  const int plain = CreateBlankImageGraph(8, 8, 0);
  ASSERT_NE(-1, target);
  ASSERT_NE(-1, other);
  ASSERT_NE(-1, plain);
  // A blank image graph is no render target, and the fill answers 2 for it where a drawable graph
  // gives 0.
  EXPECT_EQ(2, Graphics_Dispatch_FillImage(GetGraphRecord(plain, 0), 1, 2, 3, 255));
  ASSERT_EQ(0, Graphics_Dispatch_FillImage(GetGraphRecord(target, 0), 10, 200, 30, 255));
  ASSERT_EQ(0, SetDrawTarget(target));
  // The colour is packed as alpha, red, green, blue from the top byte down: 10, 200 and 30 are 0A,
  // C8 and 1E, which gives 0xFF0AC81E.
  EXPECT_EQ(int(0xFF0AC81Eu), Graphics_Dispatch_GetPixelColor(3, 5));
  // The 4 x 4 square from (0, 0) lands at (2, 2) in the other graph and covers 2 to 5 on both
  // axes. Pixel (3, 3) therefore has the copied colour, while (8, 8) keeps the opaque black it
  // had.
  ASSERT_EQ(0, CopyDrawTargetRectToGraph(target, 0, 0, 0, 0, 4, 4, 2, 2, other));
  ASSERT_EQ(0, SetDrawTarget(other));
  EXPECT_EQ(int(0xFF0AC81Eu), Graphics_Dispatch_GetPixelColor(3, 3));
  EXPECT_EQ(int(0xFF000000u), Graphics_Dispatch_GetPixelColor(8, 8));
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  // Null stands for the screen, which can be drawn to with depth; a plain texture graph cannot.
  EXPECT_EQ(0, Graphics_D3D9_CheckDepthDrawTarget(nullptr));
  EXPECT_EQ(-1, Graphics_D3D9_CheckDepthDrawTarget(GetGraphRecord(plain, 0)));
  // A drawable graph has a depth surface of its own when its source asks for one.
  const GRAPH_HANDLE_RECORD* drawn = GetGraphRecord(target, 0);
  // The expected answer follows the graph's own source, so the test does not fix whether
  // CreateRenderTargetGraph asks for a depth buffer.
  EXPECT_EQ(drawn->Source->DepthBuffer ? 0 : -1, Graphics_D3D9_CheckDepthDrawTarget(drawn));
}

// The movie-graph form copies a decoder's frame surface; a movie without
// one leaves the graph as it was and answers 0, and without a device the
// form answers -1.  The other back ends have no such form.
TEST_F(VrGraphicsD3D9DeviceTest, AMovieGraphWithoutAFrameSurfaceKeepsItsPixels) {
  Start();
  const int graph = CreateRenderTargetGraph(16, 16, 0);
  ASSERT_NE(-1, graph);
  GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
  ASSERT_EQ(0, Graphics_Dispatch_FillImage(record, 10, 200, 30, 255));
  // The zeroed movie has no frame surface. It and a null movie both answer 0, and the pixel read
  // further down proves that neither call touched the graph's colour.
  MOVIE_HANDLE_DATA movie{};
  EXPECT_EQ(0, Graphics_Dispatch_UpdateMovieGraph(&movie, record));
  EXPECT_EQ(0, Graphics_Dispatch_UpdateMovieGraph(nullptr, record));
  ASSERT_EQ(0, SetDrawTarget(graph));
  EXPECT_EQ(int(0xFF0AC81Eu), Graphics_Dispatch_GetPixelColor(3, 5));
  // Hiding the device pointer imitates a missing device without destroying the real one. It goes
  // back straight after the call because the rest of the test and the teardown work with that
  // device.
  IDirect3DDevice9* device = GD3D9.Device;
  GD3D9.Device = nullptr;
  EXPECT_EQ(-1, Graphics_Dispatch_UpdateMovieGraph(&movie, record));
  GD3D9.Device = device;
  EXPECT_EQ(-1, Graphics_D3D11_UpdateMovieGraph(&movie, record));
  EXPECT_EQ(-1, Graphics_Soft_UpdateMovieGraph(&movie, record));
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
}

// Every adapter-taking call of the device start, of its format and caps
// checks and of the mask's format check goes to the adapter of the chosen
// display, and to adapter 0 while no display is chosen; the adapter's
// identifier is always read from adapter 0.
TEST_F(VrGraphicsD3D9DeviceTest, TheDeviceAndItsChecksUseTheChosenDisplaysAdapter) {
  // The calls that must follow the chosen display. GetAdapterIdentifier is left out of the list
  // and checked apart, since it stays on adapter 0.
  const char* const methods[] = {"GetAdapterDisplayMode", "CheckDeviceMultiSampleType",
                                 "CheckDeviceFormat",     "CheckDepthStencilMatch",
                                 "GetDeviceCaps",         "CreateDevice"};
  // The second case sets index 1 without the chosen flag, so the index must be ignored and adapter
  // 0 used. The third chooses display 0 openly and ends at the same adapter by the other route.
  struct Case {
    int chosen, index;
    UINT adapter;
  } cases[] = {{1, 1, 1}, {0, 1, 0}, {1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "chosen " << c.chosen << " index " << c.index);
    // The adapter is picked while the device is made, so each case starts the library afresh. The
    // old system ends before the hooks are reset, which also clears the call counts, and the
    // display is set after Graphics_ResetSettings so that the reset cannot undo it.
    TerminateGraphicsSystem();
    D3D9_ResetTestHooks();
    D3D9_SetAdapterCount(2);
    Graphics_ResetSettings();
    ChangeWindowMode(1);
    ASSERT_EQ(0, SelectDirect3DVersion(1));
    g_GraphicsScreen.DisplayIndexChosen = c.chosen;
    g_GraphicsScreen.DisplayIndex = c.index;
    Start();
    // Counts taken after the start, so that the later increase can come only from the mask layer,
    // the shader level and the multisample check, not from the device start itself.
    const int formatChecks = D3D9_AdapterCallCount("CheckDeviceFormat", c.adapter);
    const int capsReads = D3D9_AdapterCallCount("GetDeviceCaps", c.adapter);
    ASSERT_EQ(0, CreateMaskLayer());
    EXPECT_GT(GetShaderModelLevel(), 0);
    UINT samples = 2, quality = 0;
    EXPECT_EQ(0, D3D9_CheckMultiSampleParam(D3DFMT_X8R8G8B8, &samples, &quality, 0));
    EXPECT_GT(D3D9_AdapterCallCount("CheckDeviceFormat", c.adapter), formatChecks) << "the mask's format";
    EXPECT_GT(D3D9_AdapterCallCount("GetDeviceCaps", c.adapter), capsReads) << "the shader level";
    for (const char* method : methods) {
      EXPECT_GT(D3D9_AdapterCallCount(method, c.adapter), 0) << method;
      // With two adapters, 1 - adapter is the other one. A single call that went there would show
      // a place that ignores the chosen display.
      EXPECT_EQ(0, D3D9_AdapterCallCount(method, 1 - c.adapter)) << method;
    }
    EXPECT_EQ(0, D3D9_AdapterCallCount("GetAdapterIdentifier", 1));
    EXPECT_GT(D3D9_AdapterCallCount("GetAdapterIdentifier", 0), 0);
    DeleteMaskLayer();
  }
}

TEST_F(VrGraphicsD3D9DeviceTest, FramesArePresentedAndTheScreenIsSaved) {
  Start();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0, ScreenFlip()) << i;
  g_GraphicsScreen.BackgroundColor[0] = 30;
  g_GraphicsScreen.BackgroundColor[1] = 60;
  g_GraphicsScreen.BackgroundColor[2] = 90;
  ASSERT_EQ(0, ClearDrawTarget(nullptr));
  // The background 30, 60, 90 is 1E, 3C, 5A in hexadecimal. Reading it back here separates a wrong
  // clear from a wrong file below.
  EXPECT_EQ(int(0xFF1E3C5Au), Graphics_Dispatch_GetPixelColor(100, 200));
  PngTempDir folder("d3d9_screen");
  const std::string path = folder.Path("screen.png");
  // The right and bottom edges are exclusive, so 0, 0, 64, 48 saves an image of 64 x 48, and the
  // header must say the same.
  ASSERT_EQ(0, SaveDrawTargetToFile(0, 0, 64, 48, path.c_str(), 2, 80, 0, -1));
  PngHeaderInfo header;
  ASSERT_TRUE(ReadPngHeaderInfo(ReadPngFile(path), &header));
  EXPECT_EQ(64u, header.Width);
  EXPECT_EQ(48u, header.Height);
  std::vector<uint8_t> rgba;
  // The saved colour is compared only where ImageMagick is installed and can decode the file;
  // elsewhere the header is the whole check.
  if (HaveImageMagick() && ImageMagickDecodeRGBA(path, 64, 48, &rgba)) {
    EXPECT_EQ((std::vector<uint8_t>{30, 60, 90}), std::vector<uint8_t>(rgba.begin(), rgba.begin() + 3));
  }
}

// A graph is read through a pool surface even when the screen is read by
// locking the back buffer; the screen then is locked directly.
TEST_F(VrGraphicsD3D9DeviceTest, AGraphIsNeverLockedDirectly) {
  Start();
  // Asks for the screen to be read by locking the back buffer. The graph's lock below has to go
  // through the pool surface in spite of it.
  GD3D9.BackBufferLock = 1;
  const int graph = CreateRenderTargetGraph(8, 8, 0);
  ASSERT_NE(-1, graph);
  ASSERT_EQ(0, Graphics_Dispatch_FillImage(GetGraphRecord(graph, 0), 1, 2, 3, 255));
  const RECT rect{2, 2, 4, 4};
  BASEIMAGE image{};
  ASSERT_EQ(0, Graphics_D3D9_LockDrawTarget(&rect, &image, GetGraphRecord(graph, 0), 0, 0, 0));
  EXPECT_NE(nullptr, GD3D9.LockPoolSurface);
  // The rectangle from 2 to 4 is two pixels wide, and the image handed back describes just that
  // part, not the whole 8 x 8 graph.
  EXPECT_EQ(2, image.width);
  EXPECT_EQ(int(0xFF010203u), Graphics_D3D9_PixelColorOf(image));
  // A lock is paired with an unlock before the next one: the lock's surfaces are kept in GD3D9,
  // and the unlock clears the pool surface.
  Graphics_D3D9_UnlockDrawTarget();
  EXPECT_EQ(nullptr, GD3D9.LockPoolSurface);
  D3D9_SetBackBufferUnlockable(false);
  ASSERT_EQ(0, Graphics_D3D9_LockDrawTarget(&rect, &image, nullptr, 0, 0, 0));
  EXPECT_EQ(nullptr, GD3D9.LockPoolSurface);
  EXPECT_NE(nullptr, GD3D9.LockDirectSurface);
  Graphics_D3D9_UnlockDrawTarget();
  GD3D9.BackBufferLock = 0;
}

// Full screen at resolution mode 2 presents without a sub back buffer;
// window mode makes one.
TEST_F(VrGraphicsD3D9DeviceTest, TheSubBackBufferIsMadeWhereTheScreenModeNeedsIt) {
  Start();
  // Render target 0 is moved to the back buffer before the sub back buffer is released, so the
  // device is not left drawing into a surface that is being given up. The same order is needed
  // again further down.
  ASSERT_EQ(0, Graphics_D3D9_State_SetRenderTarget(GD3D9.BackBufferSurface, 0));
  D3D9_ReleaseAndClear(GD3D9.SubBackBufferSurface);
  D3D9_ReleaseAndClear(GD3D9.SubBackBufferTexture);
  // The mode is changed by setting the flags alone. The window and the device stay as they are, so
  // only the choice between presenting with and without a sub back buffer is tested.
  g_WindowSystemState.WindowModeFlag = 0;
  g_GraphicsScreen.FullScreenResolutionMode = 2;
  EXPECT_EQ(0, Graphics_D3D9_Present());
  EXPECT_EQ(nullptr, GD3D9.SubBackBufferSurface);
  // Present and EnsureSubBackBuffer decide differently: in full screen at mode 2 the present makes
  // no sub back buffer, but this call does. In window mode it is the other way round.
  EXPECT_EQ(0, Graphics_Dispatch_EnsureSubBackBuffer());
  EXPECT_NE(nullptr, GD3D9.SubBackBufferSurface) << "full screen away from mode 0 draws into one";
  ASSERT_EQ(0, Graphics_D3D9_State_SetRenderTarget(GD3D9.BackBufferSurface, 0));
  D3D9_ReleaseAndClear(GD3D9.SubBackBufferSurface);
  D3D9_ReleaseAndClear(GD3D9.SubBackBufferTexture);
  g_WindowSystemState.WindowModeFlag = 1;
  g_GraphicsScreen.FullScreenResolutionMode = 0;
  EXPECT_EQ(0, Graphics_Dispatch_EnsureSubBackBuffer());
  EXPECT_EQ(nullptr, GD3D9.SubBackBufferSurface) << "not in window mode";
  EXPECT_EQ(0, Graphics_D3D9_Present());
  ASSERT_NE(nullptr, GD3D9.SubBackBufferSurface);
  // The present that makes the sub back buffer must also select it as the draw target, or the next
  // frame would be drawn somewhere else.
  EXPECT_EQ(GD3D9.SubBackBufferSurface, GD3D9.State.RenderTargets[0]);
}

// After a window change the bands around a maximised window's picture are
// painted for three presents, then no more.
TEST_F(VrGraphicsD3D9DeviceTest, BorderBandsArePaintedForThreePresents) {
  Start();
  g_WindowSystemState.MaximizedFlag = 1;
  g_WindowSystemState.MaximizedClientRect = RECT{0, 0, 800, 600};
  // The client rectangle and the FillRect entry are shared by the whole library, so both are kept
  // here and put back at the end.
  const RECT client = g_WindowSystemState.ClientRect;
  g_WindowSystemState.ClientRect = RECT{0, 0, 800, 600};
  auto* fillRect = g_WinAPI.FillRectFunc;
  g_WinAPI.FillRectFunc = &RecordBand;
  // The 640 x 480 picture centred in 800 x 600 leaves four bands.
  const std::vector<RECT> bands = {{0, 0, 800, 60}, {0, 540, 800, 600}, {0, 60, 80, 540}, {720, 60, 800, 540}};
  auto same = [](const std::vector<RECT>& a, const std::vector<RECT>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom)
        return false;
    return true;
  };
  // Sets the countdown to 3. A present that paints takes one off, leaving 2, 1 and 0; the fourth
  // finds 0, paints nothing and does not go below it.
  Graphics_D3D9_NoteWindowChange();
  const int countdown[] = {2, 1, 0, 0};
  for (int present = 0; present < 4; ++present) {
    SCOPED_TRACE(present);
    // Cleared before each present, so the list holds the bands of that one alone.
    g_Bands.clear();
    ASSERT_EQ(0, Graphics_D3D9_PresentFromSubBackBuffer());
    EXPECT_EQ(countdown[present], GD3D9.BorderPaintCount);
    EXPECT_TRUE(same(present < 3 ? bands : std::vector<RECT>{}, g_Bands)) << g_Bands.size() << " bands";
  }
  g_WinAPI.FillRectFunc = fillRect;
  g_WindowSystemState.ClientRect = client;
}

// The window code marks a change of the main window's size or state
// through the seam; a minimised window marks nothing.
TEST_F(VrGraphicsD3D9DeviceTest, TheWindowCodesChangeMarkerRestartsTheBandCountdown) {
  Start();
  GD3D9.BorderPaintCount = 0;
  HWND window = GetLibraryMainWindow();
  // Sent first, while the countdown is 0, so that a marker set by mistake would be seen.
  WindowProcedure(window, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_EQ(0, GD3D9.BorderPaintCount);
  WindowProcedure(window, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(800, 600));
  EXPECT_EQ(3, GD3D9.BorderPaintCount);
  // The countdown goes back to 0 before the second message, so the 3 that follows must come from
  // the restored size and not from the maximising before it.
  g_WindowSystemState.MaximizedFlag = 0;
  GD3D9.BorderPaintCount = 0;
  WindowProcedure(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
  EXPECT_EQ(3, GD3D9.BorderPaintCount);
}

// Each present hands the swap chain the rectangles the screen mode asks
// for: the scaled screen in window mode, centred in a maximised client (an
// edge within a pixel of the client's moved onto it), none in full screen
// at resolution mode 2.
TEST_F(VrGraphicsD3D9DeviceTest, EachPresentGetsTheDestinationTheScreenModeAsksFor) {
  Start();
  struct Case {
    const char* name;
    int windowed, mode, maximized;
    RECT client;
    double scale;
    bool rectangles;
    RECT destination;
  };
  // Worked out for 1000 x 800: (1000 - 640) / 2 = 180 and (800 - 480) / 2 = 160, so the picture
  // ends at 820 and 640. For 641 x 481 the margin rounds down to 0 and the picture would end at
  // 640 and 480; both edges are one pixel short of the client's and move onto it.
  const Case cases[] = {
      {"window at scale 1", 1, 0, 0, {}, 1.0, true, {0, 0, 640, 480}},
      {"window at scale 2", 1, 0, 0, {}, 2.0, true, {0, 0, 1280, 960}},
      {"maximised, centred", 1, 0, 1, {0, 0, 1000, 800}, 1.0, true, {180, 160, 820, 640}},
      {"maximised, edges a pixel away", 1, 0, 1, {0, 0, 641, 481}, 1.0, true, {0, 0, 641, 481}},
      {"full screen at mode 2", 0, 2, 0, {}, 1.0, false, {}},
  };
  auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWindowScaleRate(c.scale, c.scale);
    g_WindowSystemState.WindowModeFlag = c.windowed;
    g_GraphicsScreen.FullScreenResolutionMode = c.mode;
    g_WindowSystemState.MaximizedFlag = c.maximized;
    g_WindowSystemState.MaximizedClientRect = c.client;
    // Emptied for each case, so exactly one record is expected and the front one belongs to this
    // present.
    D3D9_ClearPresentLog();
    ASSERT_EQ(0, Graphics_D3D9_Present());
    ASSERT_EQ(1u, D3D9_PresentLog().size());
    const D3D9_PresentRecord& present = D3D9_PresentLog().front();
    EXPECT_EQ(GetDrawWindowHandle(), present.Window);
    EXPECT_EQ(c.rectangles, present.HasSource);
    EXPECT_EQ(c.rectangles, present.HasDestination);
    // Without rectangles the whole back buffer goes to the whole window, and there are no
    // coordinates to compare.
    if (!c.rectangles) continue;
    EXPECT_TRUE(same(RECT{0, 0, 640, 480}, present.Source));
    EXPECT_TRUE(same(c.destination, present.Destination))
        << present.Destination.left << "," << present.Destination.top << "," << present.Destination.right << ","
        << present.Destination.bottom;
  }
  g_WindowSystemState.WindowModeFlag = 1;
  g_GraphicsScreen.FullScreenResolutionMode = 0;
  SetWindowScaleRate(1.0, 1.0);
}

// A graph's pixels come back from its reload information after a lost
// device; a restore keeps the number of device objects.
TEST_F(VrGraphicsD3D9DeviceTest, ALostDeviceIsRebuiltAndGraphsComeBack) {
  Start();
  const long objects = D3D9_LiveObjectCount();
  EXPECT_EQ(0, Graphics_Dispatch_CheckDeviceLost()) << "a working device is left alone";
  // Forces a rebuild while no graph exists. The equal object count shows that the old device's
  // surfaces and states went away and that the same number was made again.
  ASSERT_EQ(0, ResetGraphicsDevice());
  EXPECT_EQ(objects, D3D9_LiveObjectCount()) << "a restore with nothing alive";
  const int graph = CreateRenderTargetGraph(8, 8, 0);
  ASSERT_NE(-1, graph);
  BASEIMAGE image{};
  COLOR_FORMAT argb{};
  MakeARGB8ColorFormat(&argb);
  ASSERT_EQ(0, MakeBaseImageOfColorFormat(8, 8, &argb, &image));
  ASSERT_EQ(0, FillBaseImage(&image, 200, 100, 50, 255));
  // One pixel that differs from the fill makes a shifted or mirrored restore visible, which an
  // even colour would hide.
  SetBaseImagePixel(&image, 6, 1, 1, 2, 3, 255);
  const RECT whole{0, 0, 8, 8};
  ASSERT_EQ(0, BltBaseImageToGraphImage(&whole, 0, 0, graph, &image, nullptr, 0, 0, 0, nullptr));
  // Without this call the graph would have no image to be rebuilt from. The local image is freed
  // before the device is lost, so the pixels that come back must come from what the graph kept.
  ASSERT_EQ(0, KeepGraphReloadImages(graph, &image, nullptr));
  FreeBaseImage(&image);
  // Reads two pixels through the draw target and then selects the back buffer again, so the graph
  // is not the current target when the device is lost.
  auto pixels = [&] {
    SetDrawTarget(graph);
    std::vector<int> seen{Graphics_Dispatch_GetPixelColor(0, 0), Graphics_Dispatch_GetPixelColor(6, 1)};
    SetDrawTarget(DRAW_TARGET_BACK);
    return seen;
  };
  const std::vector<int> before = pixels();
  EXPECT_EQ((std::vector<int>{int(0xFFC86432u), int(0xFF010203u)}), before);
  D3D9_LoseDeviceOnce();
  // 1 says that the check found a lost device and acted on it; 0, as above, says that it had
  // nothing to do.
  EXPECT_EQ(1, Graphics_Dispatch_CheckDeviceLost());
  ASSERT_NE(nullptr, GD3D9.Device);
  EXPECT_EQ(before, pixels());
}

// A rebuild that cannot make the device answers -1; the lost-device check
// tries again once a second has passed.
TEST_F(VrGraphicsD3D9DeviceTest, AFailedRebuildIsTriedAgainByTheCheck) {
  Start();
  g_D3D9Clock = &TestClock;
  g_Now = 50000;
  D3D9_SetObjectRefused(true);
  // The first argument 0 asks for a plain rebuild, with -1 in place of the sizes. A 1 with real
  // values, as in the mode change test, changes the setup as well.
  EXPECT_EQ(-1, Graphics_D3D9_RestoreOrChangeSetup(0, -1, -1, -1, -1));
  EXPECT_EQ(nullptr, GD3D9.Device);
  // The back end stays marked as active although it has no device, so the check still has a reason
  // to try again.
  EXPECT_EQ(1, g_GraphicsSystem.HardwareActive);
  // 999 ms after the failure the check leaves the device alone; one more makes the full second.
  // The attempt at 51000 fails and starts a new wait, so the next one comes at 52000.
  g_Now += 999;
  EXPECT_EQ(0, Graphics_Dispatch_CheckDeviceLost());
  g_Now += 1;
  // The answer 1 means that a rebuild was tried, not that it worked, so a caller has to look at
  // the device pointer as well.
  EXPECT_EQ(1, Graphics_Dispatch_CheckDeviceLost()) << "tried, and failed again";
  EXPECT_EQ(nullptr, GD3D9.Device);
  D3D9_SetObjectRefused(false);
  g_Now += 1000;
  EXPECT_EQ(1, Graphics_Dispatch_CheckDeviceLost());
  EXPECT_NE(nullptr, GD3D9.Device);
}

TEST_F(VrGraphicsD3D9DeviceTest, AModeChangeMakesTheDeviceAgainInTheNewSize) {
  Start();
  ASSERT_EQ(0, ChangeGraphicsScreenMode(320, 240, 32, 0, -1, 0));
  EXPECT_EQ(GRAPHICS_DEVICE_D3D9, g_GraphicsSystem.DeviceKind);
  ASSERT_NE(nullptr, GD3D9.Device);
  // The depth buffer takes the next power of two on each side: 320 x 240 becomes 512 x 256, and
  // 400 x 300 further down becomes 512 x 512.
  EXPECT_EQ(512u, GD3D9.DepthBufferWidth);
  EXPECT_EQ(256u, GD3D9.DepthBufferHeight);
  EXPECT_EQ(0, ScreenFlip());
  // The back end's own change: the new size and a 32-bit default colour type
  // before the device is made again.
  MemImg_SetDefaultColorType(0);
  ASSERT_EQ(0, Graphics_D3D9_RestoreOrChangeSetup(1, 400, 300, 32, 60));
  EXPECT_EQ(1, MemImg_GetDefaultColorType());
  EXPECT_EQ(400, g_GraphicsScreen.Width);
  EXPECT_EQ(512u, GD3D9.DepthBufferWidth);
  EXPECT_EQ(512u, GD3D9.DepthBufferHeight);
}

// Below shader model 2 the device is made with software vertex processing.
TEST_F(VrGraphicsD3D9DeviceTest, DeviceCreationVariants) {
  struct Case {
    const char* name;
    int version;
    std::function<void()> arrange;
    DWORD behaviour;
    const char16_t* logged;
    bool ex;
  };
  const Case cases[] = {
      {"shader model 1", 1, [] { D3D9_SetCapabilities(D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 4), true); },
       D3DCREATE_SOFTWARE_VERTEXPROCESSING, u"ハードウエア頂点演算を使用します", false},
      {"no hardware processing", 1, [] { D3D9_SetHardwareProcessingRefused(true); },
       D3DCREATE_SOFTWARE_VERTEXPROCESSING, u"ソフトウエア頂点演算を使用します", false},
      {"Ex device", 2, [] {}, D3DCREATE_MIXED_VERTEXPROCESSING, u"IDirect3DDevice9Ex オブジェクトを取得します", true},
      {"no Direct3DCreate9Ex", 2, [] { PlatformModule_SetMissing("d3d9.dll", "Direct3DCreate9Ex", true); },
       D3DCREATE_MIXED_VERTEXPROCESSING, u"IDirect3D9 オブジェクトを取得します", false},
      {"failing Ex device", 2, [] { D3D9_SetExDeviceRefused(true); }, D3DCREATE_MIXED_VERTEXPROCESSING,
       u"Direct3DDevice9Ex の作成に失敗しました", false},
  };
  for (const Case& c : cases) {
    TerminateGraphicsSystem();
    D3D9_ResetTestHooks();
    PlatformModule_SetMissing("d3d9.dll", "Direct3DCreate9Ex", false);
    Graphics_ResetSettings();
    ChangeWindowMode(1);
    ASSERT_EQ(0, SelectDirect3DVersion(c.version));
    // Has to come after the hooks are reset, which would wipe it, and before Start, which reads
    // the capabilities and refusals.
    c.arrange();
    Start();
    ASSERT_NE(nullptr, GD3D9.Device) << c.name;
    EXPECT_EQ(c.behaviour, static_cast<D3D9Device*>(GD3D9.Device)->behaviour) << c.name;
    EXPECT_TRUE(Logged(c.logged)) << c.name;
    EXPECT_EQ(c.ex, GD3D9.DeviceEx != nullptr) << c.name;
  }
}

TEST_F(VrGraphicsD3D9DeviceTest, ATwentyFourBitFullScreenIsRefused) {
  Start();
  const long objects = D3D9_LiveObjectCount();
  g_WindowSystemState.WindowModeFlag = 0;
  g_GraphicsScreen.FullScreenResolutionMode = 1;
  g_GraphicsScreen.ColorBits = 24;
  int result = 0;
  // Calls the creation step directly while a working device exists. The depth has to be refused
  // before anything is made, which the unchanged object count below shows.
  const std::u16string text = CaptureLibraryLog([&] { result = D3D9_CreateDeviceObject(); });
  // The screen settings go back before the checks, so the teardown runs with the values the device
  // was made for.
  g_WindowSystemState.WindowModeFlag = 1;
  g_GraphicsScreen.FullScreenResolutionMode = 0;
  g_GraphicsScreen.ColorBits = 32;
  EXPECT_EQ(-1, result);
  EXPECT_NE(std::u16string::npos, text.find(u"非対応のバックバッファービット深度が指定されました"));
  EXPECT_EQ(objects, D3D9_LiveObjectCount()) << "nothing made";
}

// The mask layer's bytes land in the alpha of the mask image texture; while
// masking is on, draws go into the mask screen.
TEST_F(VrGraphicsD3D9DeviceTest, TheMaskLayerHasItsSurfacesAndItsBytesInTheAlpha) {
  Start();
  const long objects = D3D9_LiveObjectCount();
  ASSERT_EQ(0, CreateMaskLayer());
  IDirect3DSurface9* mask = Graphics_D3D9_MaskDrawSurface();
  ASSERT_NE(nullptr, mask);
  // Creating the layer also switches masking on: the mask surface is already render target 0,
  // without a call to SetMaskLayerActive.
  EXPECT_EQ(mask, GD3D9.State.RenderTargets[0]);
  // Answers -1 if there is no texture or the lock fails, a value that no alpha byte can have, so
  // such a failure is not taken for an empty mask.
  auto alphaAt = [](int x, int y) {
    IDirect3DTexture9* texture = Graphics_D3D9_MaskImageTexture();
    D3DLOCKED_RECT locked{};
    if (!texture || texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return -1;
    // A pixel is four bytes stored as blue, green, red, alpha, so the alpha is byte 3. Rows are
    // stepped by the lock's pitch, which may be wider than the picture.
    const int alpha = static_cast<BYTE*>(locked.pBits)[y * locked.Pitch + x * 4 + 3];
    texture->UnlockRect(0);
    return alpha;
  };
  EXPECT_EQ(0, alphaAt(5, 5));
  ASSERT_EQ(0, FillMaskLayer(1));
  EXPECT_EQ(0xFF, alphaAt(5, 5));
  // The last pixel of the 640 x 480 screen, which a fill that stopped a row or a column early
  // would miss.
  EXPECT_EQ(0xFF, alphaAt(639, 479));
  ASSERT_EQ(0, FillMaskLayer(0));
  EXPECT_EQ(0, alphaAt(639, 479));
  ASSERT_EQ(0, SetMaskLayerActive(0));
  EXPECT_NE(mask, GD3D9.State.RenderTargets[0]);
  ASSERT_EQ(0, DeleteMaskLayer());
  EXPECT_EQ(nullptr, Graphics_D3D9_MaskImageTexture());
  EXPECT_EQ(objects, D3D9_LiveObjectCount());
}

// The default states reach the device, and a new device gets every cached
// state again.
TEST_F(VrGraphicsD3D9DeviceTest, DefaultStatesAreSentAndCachedStatesSurviveARebuild) {
  Start();
  // Looks the device up on each call instead of holding a reference, because the rebuild below
  // replaces the device and its state with it.
  auto kept = []() -> const D3D9DeviceState& { return static_cast<D3D9Device*>(GD3D9.Device)->state; };
  EXPECT_EQ(DWORD(D3DTADDRESS_CLAMP), kept().samplerStates[3][D3DSAMP_ADDRESSV]);
  EXPECT_EQ(DWORD(D3DCULL_NONE), kept().renderStates[D3DRS_CULLMODE]);
  EXPECT_EQ(DWORD(1), kept().renderStates[143]) << "normals normalised";
  EXPECT_EQ(DWORD(D3DMCS_MATERIAL), kept().renderStates[147]) << "ambient from the material";
  // Neither value is a default the test has seen before, so finding them on the new device means
  // they were sent again from the cache and not just set up as at the start.
  ASSERT_EQ(0, Graphics_D3D9_State_SetFogColor(DWORD(0x123456)));
  ASSERT_EQ(0, Graphics_D3D9_State_SetDepthBias(3));
  const long objects = D3D9_LiveObjectCount();
  D3D9_LoseDeviceOnce();
  ASSERT_EQ(1, Graphics_Dispatch_CheckDeviceLost());
  EXPECT_EQ(objects, D3D9_LiveObjectCount());
  EXPECT_EQ(DWORD(0x123456), kept().renderStates[D3DRS_FOGCOLOR]);
  EXPECT_EQ(DWORD(3), kept().renderStates[D3DRS_DEPTHBIAS]);
  // The viewport and the depth surface belong to the rebuild too. The surface is compared with the
  // current pointer in GD3D9, which the rebuild has filled in anew.
  EXPECT_EQ(DWORD(640), kept().viewport.Width);
  EXPECT_EQ(GD3D9.DepthBufferSurface, kept().depthStencil);
}

// Empty shadow-map slots give (1, 0, 1, 1, 1) each and matrices whose rows
// are all (0, 0, 0, -1).
TEST_F(VrGraphicsD3D9DeviceTest, EmptyShadowMapSlotsGiveTheirFixedConstants) {
  Start();
  ASSERT_EQ(0, Graphics_D3D9_ApplyShadowMaps());
  ASSERT_EQ(0, Graphics_D3D9_ApplyShadowMapParams());
  // The constants reach the device through the group mask; 1 leaves group 0 alone active.
  Graphics_D3D9_ShaderConstant_ApplyUseMask(&GD3D9.Constants, 1);
  const D3D9DeviceState& kept = static_cast<D3D9Device*>(GD3D9.Device)->state;
  // The three slots lie packed from pixel register 18 on, five floats each, with no padding up to
  // whole registers. Slot 1 starts at float 5, the second component of register 19. The slots end
  // at float 14, so float 15, the last of register 21, stays 0.
  const float* block = &kept.pixelFloats[18][0];
  const std::vector<float> slot{1, 0, 1, 1, 1};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(slot, std::vector<float>(block + 5 * k, block + 5 * k + 5)) << k;
  EXPECT_EQ(0.0f, block[15]);
  // Twelve rows are three matrices of four registers each, vertex registers 44 to 55.
  for (int row = 0; row < 12; ++row)
    EXPECT_EQ((std::vector<float>{0, 0, 0, -1}),
              std::vector<float>(kept.vertexFloats[44 + row], kept.vertexFloats[44 + row] + 4))
        << row;
}

TEST_F(VrGraphicsD3D9DeviceTest, AShadowMapGetsItsSurfacesAndGivesThemBack) {
  Start();
  // Zeroed, so Precision is 0 and no surfaces exist yet; format index 42 below is what the
  // creation picks for it.
  SHADOWMAP_HANDLE_RECORD map{};
  map.Width = map.Height = 64;
  ASSERT_EQ(0, Graphics_D3D9_CreateShadowMapTexture(&map, 0));
  EXPECT_EQ(42, map.ColorFormatIndex);
  EXPECT_NE(nullptr, map.Texture);
  EXPECT_NE(nullptr, map.TargetView);
  EXPECT_NE(nullptr, map.DepthTexture);
  EXPECT_EQ(0, Graphics_D3D9_ShadowMap_Release(&map));
  EXPECT_EQ(nullptr, map.Texture);
  EXPECT_EQ(nullptr, map.TargetView);
  EXPECT_EQ(nullptr, map.DepthTexture);
  // With entry 43 of the format table unknown, a map of Precision 1 finds no usable format, and
  // the creation has to log that and answer -1.
  GD3D9.FormatTable[43] = D3DFMT_UNKNOWN;
  map.Precision = 1;
  int result = 0;
  const std::u16string text = CaptureLibraryLog([&] { result = Graphics_D3D9_CreateShadowMapTexture(&map, 0); });
  EXPECT_EQ(-1, result);
  EXPECT_NE(std::u16string::npos,
            text.find(u"シャドウマップデータ用のフォーマットで作成できるテクスチャフォーマットがありませんでした"));
}

// ---- textures

class VrGraphicsD3D9TextureTest : public VrGraphicsD3D9DeviceTest {
 protected:
  // An image source of one texture entry of a kind, with its textures.
  GRAPH_IMAGE_SOURCE* MakeSource(int kind, int used, int usedH, int width, int height) {
    // The memory is zeroed, so fields not set here, such as the mip count, are 0. The fixture owns
    // the source: keeping it in a member lets TearDown free it even if the test stops early.
    source = static_cast<GRAPH_IMAGE_SOURCE*>(AllocTrackedMemoryZero(sizeof(GRAPH_IMAGE_SOURCE), "test", 0));
    source->Format.Textures = 1;
    source->FormatIndex = kind;
    source->MovieHandle = -1;
    source->Width = used;
    source->Height = usedH;
    source->TextureCount = 1;
    // The used size and the texture size are given apart, so a test can leave unused space at the
    // right and bottom of the texture.
    source->Textures[0] = GRAPH_IMAGE_TEXTURE{0, 0, used, usedH, width, height, nullptr};
    EXPECT_EQ(0, Graphics_D3D9_CreateHardwareTexture(source, 0));
    return source;
  }
  // The textures are released before the base class ends the graphics system, because it counts
  // the live objects afterwards. The source goes last, since the release still reads it.
  void TearDown() override {
    if (source) {
      Graphics_D3D9_ReleaseImageTextures(source);
      FreeTrackedMemory(source);
    }
    VrGraphicsD3D9DeviceTest::TearDown();
  }
  // The pool entry of the given width the last transfer went through (the
  // library's start may have parked others).
  template <class Entry>
  const Entry* Parked(const Entry* pool, int width) {
    // An entry that is valid but not in use still holds the pixels of the transfer that just gave
    // it back. That is how the tests can see what was uploaded without reading the texture itself.
    for (int i = 0; i < D3D9_SYSMEM_POOL_SIZE; ++i)
      if (pool[i].Valid && !pool[i].InUse && pool[i].Width == width) return &pool[i];
    return nullptr;
  }
  GRAPH_IMAGE_SOURCE* source = nullptr;
};

TEST_F(VrGraphicsD3D9TextureTest, APartialWriteUpToTheTileEdgesPadsAColumnAndARow) {
  Start();
  // An image of 100 x 60 in a texture of 128 x 64 leaves column 100 and row 60 free for the
  // padding.
  MakeSource(7, 100, 60, 128, 64);
  BASEIMAGE image{};
  COLOR_FORMAT argb{};
  MakeARGB8ColorFormat(&argb);
  ASSERT_EQ(0, MakeBaseImageOfColorFormat(100, 60, &argb, &image));
  // The pixel's position is its colour, red for x and green for y, so a pixel copied from the
  // wrong place gives itself away.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) SetBaseImagePixel(&image, x, y, x, y, 7, 255);
  const RECT whole{0, 0, 100, 60};
  ASSERT_EQ(0, Graphics_D3D9_TransferImageToTexture(&whole, 0, 0, source, &image, nullptr));
  FreeBaseImage(&image);
  const D3D9_SYSMEM_SURFACE* pool = Parked(GD3D9.SurfacePool, 128);
  ASSERT_NE(nullptr, pool) << "a partial write goes through a pool surface of the texture's width";
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(D3D_OK, pool->Surface->LockRect(&locked, nullptr, D3DLOCK_READONLY));
  auto pixel = [&](int x, int y) {
    DWORD value = 0;
    std::memcpy(&value, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    // Drops the alpha byte; the comparison is about the colours only.
    return value & 0xFFFFFF;
  };
  // Column 100 repeats column 99, row 60 repeats row 59, and the corner (100, 60) repeats (99,
  // 59). The line after this one pins the actual value, so two equal but wrong pixels do not pass.
  EXPECT_EQ(pixel(99, 10), pixel(100, 10));
  EXPECT_EQ(DWORD(99 << 16 | 10 << 8 | 7), pixel(100, 10));
  EXPECT_EQ(pixel(30, 59), pixel(30, 60));
  EXPECT_EQ(pixel(99, 59), pixel(100, 60));
  pool->Surface->UnlockRect();
}

TEST_F(VrGraphicsD3D9TextureTest, ADXT5ImageIsCopiedBlockForBlockAndAStandardOneIsRefused) {
  Start();
  MakeSource(16, 8, 8, 8, 8);
  ASSERT_EQ(D3DFMT_DXT5, GD3D9.FormatTable[16]);
  BYTE blocks[64];
  // As 7 is odd, the 64 byte values all differ, so swapped or repeated blocks cannot go unnoticed.
  for (int i = 0; i < 64; ++i) blocks[i] = BYTE(i * 7 + 1);
  BASEIMAGE dxt{};
  dxt.format.kind = 5;
  dxt.width = dxt.height = 8;
  // DXT5 stores 4 x 4 pixels in 16 bytes. An 8 pixel row of blocks is two of them, 32 bytes, and
  // the whole image is two such rows, 64 bytes.
  dxt.pitch = 32;
  dxt.pixels = blocks;
  const RECT whole{0, 0, 8, 8};
  ASSERT_EQ(0, Graphics_D3D9_TransferImageToTexture(&whole, 0, 0, source, &dxt, nullptr));
  const D3D9_SYSMEM_TEXTURE* pool = Parked(GD3D9.TexturePool, 8);
  ASSERT_NE(nullptr, pool) << "a whole write goes through a pool texture";
  D3DLOCKED_RECT locked{};
  auto* texture = static_cast<IDirect3DTexture9*>(pool->Texture);
  ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
  for (int row = 0; row < 2; ++row)
    EXPECT_EQ(0, std::memcmp(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch, blocks + row * 32, 32)) << row;
  texture->UnlockRect(0);
  int decode = -1;
  // The texture already has the image's own format, so no decoding is needed. There is no alpha
  // image, hence -1 and a null result pointer.
  Graphics_D3D9_GetCompressedTextureFormat(source, 5, &decode, -1, nullptr);
  EXPECT_EQ(0, decode);

  BASEIMAGE plain{};
  COLOR_FORMAT argb{};
  MakeARGB8ColorFormat(&argb);
  ASSERT_EQ(0, MakeBaseImageOfColorFormat(8, 8, &argb, &plain));
  int result = 0;
  const std::u16string text =
      CaptureLibraryLog([&] { result = Graphics_D3D9_TransferImageToTexture(&whole, 0, 0, source, &plain, nullptr); });
  FreeBaseImage(&plain);
  EXPECT_EQ(-1, result);
  EXPECT_NE(std::u16string::npos,
            text.find(u"DXTフォーマットのテクスチャに標準形式のイメージを転送することはできません"));
}

// A whole write of a mip-mapped texture builds every level by halving.
TEST_F(VrGraphicsD3D9TextureTest, MipLevelsAreMadeByHalving) {
  Start();
  source = static_cast<GRAPH_IMAGE_SOURCE*>(AllocTrackedMemoryZero(sizeof(GRAPH_IMAGE_SOURCE), "test", 0));
  source->Format.Textures = 1;
  source->FormatIndex = 7;
  source->MovieHandle = -1;
  // Three levels of an 8 x 8 texture: 8, 4 and 2 pixels on a side.
  source->MipCount = 3;
  source->Width = source->Height = 8;
  source->TextureCount = 1;
  source->Textures[0] = GRAPH_IMAGE_TEXTURE{0, 0, 8, 8, 8, 8, nullptr};
  ASSERT_EQ(0, Graphics_D3D9_CreateHardwareTexture(source, 0));
  BASEIMAGE image{};
  COLOR_FORMAT argb{};
  MakeARGB8ColorFormat(&argb);
  ASSERT_EQ(0, MakeBaseImageOfColorFormat(8, 8, &argb, &image));
  // Averaging an even colour gives the same colour again, so all three levels must show it; a
  // level that was never filled would not.
  FillBaseImage(&image, 40, 80, 120, 255);
  const RECT whole{0, 0, 8, 8};
  ASSERT_EQ(0, Graphics_D3D9_TransferImageToTexture(&whole, 0, 0, source, &image, nullptr));
  FreeBaseImage(&image);
  const D3D9_SYSMEM_TEXTURE* pool = Parked(GD3D9.TexturePool, 8);
  ASSERT_NE(nullptr, pool);
  EXPECT_EQ(3, pool->MipCount);
  auto* texture = static_cast<IDirect3DTexture9*>(pool->Texture);
  for (UINT level = 0; level < 3; ++level) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY));
    DWORD value = 0;
    std::memcpy(&value, locked.pBits, 4);
    EXPECT_EQ(DWORD(40 << 16 | 80 << 8 | 120), value & 0xFFFFFF) << level;
    texture->UnlockRect(level);
  }
}

// Graphs of the image kinds get textures of their table formats; a float
// image reaches its texture bit for bit.
TEST_F(VrGraphicsD3D9TextureTest, GraphsOfEveryKindGetTexturesOfTheirFormats) {
  Start();
  // Answers D3DFMT_UNKNOWN when the graph has no texture from the back end, so a format is
  // reported only where a texture was really made.
  auto formatOf = [](int graph) {
    const GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
    if (!record || !record->Source || !record->Source->Textures[0].BackEnd) return D3DFMT_UNKNOWN;
    return GD3D9.FormatTable[record->Source->FormatIndex];
  };
  EXPECT_EQ(D3DFMT_A8R8G8B8, formatOf(CreateBlankImageGraph(8, 8, 0))) << "the transparent colour's alpha test";
  EXPECT_EQ(D3DFMT_A8R8G8B8, formatOf(CreateBlankImageGraph(8, 8, 1)));
  EXPECT_EQ(D3DFMT_X8R8G8B8, formatOf(CreateRenderTargetGraph(8, 8, 0)));
  EXPECT_EQ(D3DFMT_A8R8G8B8, formatOf(CreateRenderTargetGraph(8, 8, 1)));
  std::vector<float> texels(4 * 4 * 4);
  // The values run from -3 to 20.625 in steps of 3/8, which a float holds exactly. Clamping to
  // 0..1 or a detour through bytes would change them.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = float(i) * 0.375f - 3.0f;
  BASEIMAGE image{};
  MakeColorFormat(&image.format, 0, 0, 0, 0, 0, 4, 32, 1);
  image.width = image.height = 4;
  // A texel is four floats, 16 bytes, so a row of four takes 64. The pixels belong to the vector,
  // which is why this image is never given to FreeBaseImage.
  image.pitch = 4 * 16;
  image.pixels = reinterpret_cast<BYTE*>(texels.data());
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  ASSERT_EQ(D3DFMT_A32B32G32R32F, formatOf(graph));
  const GRAPH_IMAGE_TEXTURE& entry = GetGraphRecord(graph, 0)->Source->Textures[0];
  const D3D9_SYSMEM_TEXTURE* pool = nullptr;
  // Searches by format and not by width, because the texture may be larger than the 4 x 4 image;
  // its width is compared with the graph's entry right after.
  for (const D3D9_SYSMEM_TEXTURE& e : GD3D9.TexturePool)
    if (e.Valid && !e.InUse && e.Format == D3DFMT_A32B32G32R32F) pool = &e;
  ASSERT_NE(nullptr, pool) << "the whole texture went through a pool texture";
  ASSERT_EQ(entry.TextureWidth, pool->Width);
  D3DLOCKED_RECT locked{};
  auto* texture = static_cast<IDirect3DTexture9*>(pool->Texture);
  ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
  for (int y = 0; y < 4; ++y)
    EXPECT_EQ(0, std::memcmp(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, texels.data() + y * 16, 64)) << y;
  texture->UnlockRect(0);
}

// A transfer the back end cannot make is a failure for the caller too.
TEST_F(VrGraphicsD3D9TextureTest, AFailedTransferFailsTheGraphBlt) {
  Start();
  const int graph = CreateBlankImageGraph(4, 4, 1);
  ASSERT_NE(-1, graph);
  BASEIMAGE plain{};
  COLOR_FORMAT argb{};
  MakeARGB8ColorFormat(&argb);
  ASSERT_EQ(0, MakeBaseImageOfColorFormat(4, 4, &argb, &plain));
  const RECT whole{0, 0, 4, 4};
  // The same call succeeds while the table is intact, so the failure below can only come from the
  // changed format.
  EXPECT_EQ(0, BltBaseImageToGraphImage(&whole, 0, 0, graph, &plain, nullptr, 0, 0, 0, nullptr));
  // A reference into the shared format table: writing through it changes what the back end reads
  // for this kind, and the old value goes back as soon as the call is done.
  D3DFORMAT& format = GD3D9.FormatTable[GetGraphRecord(graph, 0)->Source->FormatIndex];
  const D3DFORMAT kept = format;
  format = D3DFMT_A8;  // a format without a colour description
  EXPECT_EQ(-1, BltBaseImageToGraphImage(&whole, 0, 0, graph, &plain, nullptr, 0, 0, 0, nullptr));
  format = kept;
  FreeBaseImage(&plain);
}

TEST_F(VrGraphicsD3D9TextureTest, TheCompressedImageQuery) {
  Start();
  MakeSource(9, 8, 8, 8, 8);
  // An empty source with no hardware textures behind it, for the cases where the answer depends on
  // the image kind alone.
  GRAPH_IMAGE_SOURCE memory{};
  const struct {
    const GRAPH_IMAGE_SOURCE* source;
    int kind, alphaKind, decode, alphaDecode;
  } cases[] = {
      {source, 5, -1, 1, 0},  // a DXT5 image into A8R8G8B8 textures: decoded first
      {source, 0, -1, 0, 0},
      {&memory, 7, 7, 1, 1},
      {&memory, 8, 8, 0, 0},
  };
  for (const auto& c : cases) {
    // Both start at -1, a value that is not expected in any case, so an answer that was never
    // written is noticed. The alpha answer is written as 0 even when there is no alpha image.
    int decode = -1, alpha = -1;
    Graphics_D3D9_GetCompressedTextureFormat(c.source, c.kind, &decode, c.alphaKind, &alpha);
    EXPECT_EQ(c.decode, decode) << c.kind;
    EXPECT_EQ(c.alphaDecode, alpha) << c.kind;
  }
}

// The constant table is read only from a comment block that lies inside
// the code.
TEST(VrGraphicsD3D9Shader, TheConstantTableIsReadOnlyInsideTheCode) {
  // 16 tokens are 64 bytes. The version, the comment token and its 12 tokens make 14, or 56 bytes:
  // a size of 56 just holds the block, and 55 cuts its last byte off and gives 0.
  std::vector<DWORD> code(16, 0);
  code[0] = D3DPS_VERSION(2, 0);
  code[1] = 0xFFFE | (12u << 16);  // a comment of 12 tokens
  code[6] = 5;                     // byte 24: the constant count
  const struct {
    int size;
    int count;
  } cases[] = {{64, 5}, {56, 5}, {55, 0}, {40, 0}};
  for (const auto& c : cases) {
    int count = -1;
    const BYTE* descriptions = nullptr;
    EXPECT_EQ(c.count, Graphics_D3D9_ShaderConstantTableOf(code.data(), c.size, &count, &descriptions)) << c.size;
    // The descriptions start at byte 40: three tokens for the version, the comment and its tag,
    // then the table's header of 28 bytes. When the table is refused the pointer stays null.
    EXPECT_EQ(c.count ? reinterpret_cast<const BYTE*>(code.data()) + 40 : nullptr, descriptions) << c.size;
  }
  code[1] = 0x0001;  // not a comment
  int count = -1;
  const BYTE* descriptions = nullptr;
  EXPECT_EQ(0, Graphics_D3D9_ShaderConstantTableOf(code.data(), 64, &count, &descriptions));
}

}  // namespace

// Written data reaches the device buffer, a range past the capacity is
// refused, a lost device brings the buffers back with their data, and the
// handles' deletion leaves nothing alive.
TEST_F(VrGraphicsD3D9DeviceTest, BufferHandlesKeepTheirDeviceBuffersThroughARestore) {
  Start();
  const long objects = D3D9_LiveObjectCount();
  const int vertices = MakeTestBufferHandle(VERTEX_BUFFER_HANDLE_TYPE), indices = MakeTestBufferHandle(INDEX_BUFFER_HANDLE_TYPE);
  ASSERT_TRUE(vertices > 0 && indices > 0);
  ASSERT_EQ(0, ResetGraphicsDevice());  // the restore makes their device buffers
  BUFFER_HANDLE_RECORD* v = TestBufferRecord(vertices, VERTEX_BUFFER_HANDLE_TYPE);
  BUFFER_HANDLE_RECORD* i = TestBufferRecord(indices, INDEX_BUFFER_HANDLE_TYPE);
  ASSERT_NE(nullptr, v->Buffer);
  ASSERT_NE(nullptr, i->Buffer);
  EXPECT_EQ(objects + 2, D3D9_LiveObjectCount());
  const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The offset and the count are in vertices of 4 bytes: two from number 6 fill bytes 24 to 31 and
  // end exactly at the capacity of 32. From number 7 they would end at 36 and are refused.
  EXPECT_EQ(0, SetVertexBufferData(6, data, 2, vertices));
  EXPECT_EQ(-1, SetVertexBufferData(7, data, 2, vertices)) << "past the capacity";
  EXPECT_EQ(0, SetIndexBufferData(0, data, 2, indices));
  auto bytes = [](const BUFFER_HANDLE_RECORD* record) {
    return static_cast<D3D9VertexBuffer*>(static_cast<IDirect3DVertexBuffer9*>(record->Buffer))->shadow;
  };
  auto indexBytes = [](const BUFFER_HANDLE_RECORD* record) {
    return static_cast<D3D9IndexBuffer*>(static_cast<IDirect3DIndexBuffer9*>(record->Buffer))->shadow;
  };
  // The expected contents are zero outside the written parts, so a write that went too far would
  // be seen as well.
  std::vector<std::uint8_t> expectV(32, 0), expectI(32, 0);
  std::memcpy(expectV.data() + 24, data, 8);
  std::memcpy(expectI.data(), data, 8);
  EXPECT_EQ(expectV, bytes(v));
  EXPECT_EQ(expectI, indexBytes(i));
  D3D9_LoseDeviceOnce();
  EXPECT_EQ(1, Graphics_Dispatch_CheckDeviceLost());
  // The records are the same as before the loss, but their buffers belong to the new device, so
  // the pointer is read from the record again and not kept.
  ASSERT_NE(nullptr, v->Buffer);
  EXPECT_EQ(expectV, bytes(v)) << "written again from the system copy";
  EXPECT_EQ(expectI, indexBytes(i));
  EXPECT_EQ(0, FreeHandle(vertices));
  EXPECT_EQ(0, FreeHandle(indices));
  EXPECT_EQ(objects, D3D9_LiveObjectCount());
}

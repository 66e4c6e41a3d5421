// The software present: the screen image reaches the window's surface 1:1,
// stretched by the window scale and centred in the client area, with the
// row pitch as bitmap width; and the front screen repaints by itself.
#include <gtest/gtest.h>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_Soft.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"
#include "Source/Library/Main/Windows/VrGraphicsDDraw7.h"
#include "platform/ddraw/DDraw.h"
#include "platform/gdi/GDI.h"
#include "platform/kernel/Kernel.h"
#include "platform/user/User.h"
#include "tests/fixtures/DrivenBlankClock.h"

using namespace ViRer;

// EXPECT_EQ needs == to compare and << to print a failed value, and RECT, a plain C struct, brings
// neither.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

namespace {

// The calls the present made through the system-function table.
struct PresentCalls {
  // The two hooks for copying and stretching both write bitmapWidth, so it holds the width from
  // whichever ran last. Start clears the whole record once the module is running.
  int copies = 0, stretches = 0, fills = 0;
  LONG bitmapWidth = 0;
  RECT stretchTo{};
} g_calls;
// The function table as it was before the hooks went in. The hooks call through it, and TearDown
// puts it back.
WinAPITable g_realTable;

int WINAPI CountCopy(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start, UINT lines, const void* bits,
                     const BITMAPINFO* info, UINT usage) {
  // The hook counts and then forwards, so the pixels still reach the window for the tests to read
  // back. It must go through g_realTable: the g_WinAPI entry points at this hook and would call it
  // again without end.
  ++g_calls.copies;
  g_calls.bitmapWidth = info->bmiHeader.biWidth;
  return g_realTable.SetDIBitsToDeviceFunc(dc, x, y, w, h, sx, sy, start, lines, bits, info, usage);
}
int WINAPI CountStretch(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                        const BITMAPINFO* info, UINT usage, DWORD rop) {
  ++g_calls.stretches;
  g_calls.bitmapWidth = info->bmiHeader.biWidth;
  // Position and size become edges, with right and bottom just outside: 50, 50, 1200, 900 is kept
  // as 50, 50, 1250, 950.
  g_calls.stretchTo = RECT{x, y, x + w, y + h};
  return g_realTable.StretchDIBitsFunc(dc, x, y, w, h, sx, sy, sw, sh, bits, info, usage, rop);
}
int WINAPI CountFill(HDC dc, const RECT* rect, HBRUSH brush) {
  ++g_calls.fills;
  return g_realTable.FillRectFunc(dc, rect, brush);
}

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << c.r << "," << c.g << "," << c.b; }

// A pattern whose every channel is 0 or full, so that 16-bit screens hold it
// exactly; it changes along both axes so that a wrong row pitch shears it.
Rgb Pattern(int x, int y) { return {(x / 3) % 2 ? 255 : 0, (y / 5) % 2 ? 255 : 0, (x + 2 * y) % 7 < 3 ? 255 : 0}; }

// Writes straight into the memory of the software screen, so nothing but the present under test
// moves the pixels on. A failed assertion here leaves this helper but not the test that called it.
void PaintScreenImage(Rgb (*pattern)(int, int)) {
  BASEIMAGE screen{};
  ASSERT_EQ(0, DescribeMemImgAsBaseImage(&g_SoftwareScreen.Screen, &screen));
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      const Rgb c = pattern(x, y);
      // Rows are pitch bytes apart, which can be more than the width needs: 641 pixels of 4 bytes
      // take 2564 bytes, while a row that is 644 pixels long takes 2576.
      BYTE* p = screen.pixels + y * screen.pitch + x * screen.format.bytesPerPixel;
      if (screen.format.bytesPerPixel == 2) {
        // Red has the top five bits, green six and blue five. Red with blue gives 0xF81F, stored
        // low byte first as 1F F8.
        const WORD v = WORD((c.r ? 0xF800 : 0) | (c.g ? 0x7E0 : 0) | (c.b ? 0x1F : 0));
        p[0] = BYTE(v), p[1] = BYTE(v >> 8);
      } else {
        p[0] = BYTE(c.b), p[1] = BYTE(c.g), p[2] = BYTE(c.r), p[3] = 0;
      }
    }
}

// What the window shows, read through its device context.
class WindowPixels {
 public:
  WindowPixels() : window_(GetDrawWindowHandle()), dc_(GetDC(window_)) {}
  ~WindowPixels() { ReleaseDC(window_, dc_); }
  bool Valid() const { return dc_ != nullptr; }
  Rgb At(int x, int y) const {
    // A COLORREF keeps red in its lowest byte, the reverse of the byte order PaintScreenImage
    // writes for 32 bits.
    const COLORREF c = GetPixel(dc_, x, y);
    return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
  }
  void FillWhite(int width, int height) const {
    const RECT all{0, 0, width, height};
    // This calls FillRect directly and not through the table, so it does not add to g_calls.fills.
    // A stock brush must not be deleted.
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }

 private:
  // Has to stay ahead of dc_: members are initialised in the order of declaration, and dc_ is
  // obtained from window_.
  HWND window_;
  HDC dc_;
};

struct ScreenSetup {
  int width, height, bits;
  double scale;
  int clientWidth = 0, clientHeight = 0;  // 0: the scaled screen size
};

class SoftwarePresentTest : public ::testing::Test {
 protected:
  // The settings come first because the window and the graphics module are created from them, and
  // the hooks go in last. An assertion that fails here returns from Start alone, and the test body
  // goes on.
  void Start(const ScreenSetup& setup) {
    DDraw_SetRefreshRateOverride(100);
    Graphics_ResetSettings();
    g_WindowServiceHooks = WindowServiceHooks{};
    g_WindowServiceHooks.GetGraphicsScreenSize = &GetEffectiveScreenSize;
    ChangeWindowMode(1);
    SetWindowScaleRate(setup.scale, setup.scale);
    g_WindowSystemState.ClientSizeSetFlag = setup.clientWidth > 0;
    g_WindowSystemState.ClientSizeWidth = setup.clientWidth;
    g_WindowSystemState.ClientSizeHeight = setup.clientHeight;
    // Both hardware paths are turned off, so that the module starts with no device; the checks
    // after the start confirm it.
    ASSERT_EQ(0, AllowDirect3D11(0));
    ASSERT_EQ(0, SetHardwareRenderingWanted(0));
    ASSERT_EQ(0, SetScreenModeParams(setup.width, setup.height, setup.bits, 60));
    ASSERT_EQ(0, Window_CreateMainWindow());
    ASSERT_EQ(0, InitializeGraphicsSystem());
    ASSERT_EQ(GRAPHICS_DEVICE_NONE, g_GraphicsSystem.DeviceKind);
    ASSERT_EQ(0, g_GraphicsSystem.HardwareActive);
    EnsureSystemFunctionTable();
    // The copy must be taken after the table is filled and before the hooks are set. Taken later,
    // it would hold the hooks themselves.
    g_realTable = g_WinAPI;
    g_WinAPI.SetDIBitsToDeviceFunc = &CountCopy;
    g_WinAPI.StretchDIBitsFunc = &CountStretch;
    g_WinAPI.FillRectFunc = &CountFill;
    // Cleared last, because starting the module presents frames of its own, which must not count.
    g_calls = PresentCalls{};
  }
  // Some tests call this themselves between two starts, and the framework calls it again at the
  // end. Emptying g_realTable makes the later call skip the restore, as does a Start that failed
  // before the copy.
  void TearDown() override {
    if (g_realTable.loaded) g_WinAPI = g_realTable;
    g_realTable = WinAPITable{};
    g_WindowSystemState.ClientSizeSetFlag = 0;
    TerminateGraphicsSystem();
    Window_DestroyMainWindow();
    SetWindowScaleRate(1.0, 1.0);
    DDraw_SetRefreshRateOverride(0);
  }
};

TEST_F(SoftwarePresentTest, AtScaleOneTheScreenIsCopiedPixelForPixel) {
  Start({640, 480, 32, 1.0});
  PaintScreenImage(&Pattern);
  ASSERT_EQ(0, FlipDrawScreen());
  EXPECT_EQ(1, g_calls.copies);
  EXPECT_EQ(0, g_calls.stretches);
  WindowPixels shown;
  ASSERT_TRUE(shown.Valid());
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(Pattern(x, y), shown.At(x, y)) << x << "," << y;
}

TEST_F(SoftwarePresentTest, AWindowScaledByOneAndAHalfShowsTheNearestScreenPixel) {
  Start({640, 480, 32, 1.5});
  PaintScreenImage(&Pattern);
  ASSERT_EQ(0, FlipDrawScreen());
  EXPECT_EQ(0, g_calls.copies);
  ASSERT_EQ(1, g_calls.stretches);
  EXPECT_EQ((RECT{0, 0, 960, 720}), g_calls.stretchTo);
  WindowPixels shown;
  ASSERT_TRUE(shown.Valid());
  // Three window pixels cover two screen pixels. The whole-number division maps window columns 0,
  // 1, 2, 3 to screen columns 0, 0, 1, 2.
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 960; ++x) ASSERT_EQ(Pattern(x * 2 / 3, y * 2 / 3), shown.At(x, y)) << x << "," << y;
}

TEST_F(SoftwarePresentTest, AStretchedScreenIsCentredInALargerClientArea) {
  // 800 by 600 at 1.5 is 1200 by 900, which leaves (1300 - 1200) / 2 = 50 pixels at the left and
  // (1000 - 900) / 2 = 50 at the top.
  Start({800, 600, 32, 1.5, 1300, 1000});
  {
    WindowPixels before;
    ASSERT_TRUE(before.Valid());
    // White margins after the present show that it drew nothing outside the stretched image.
    before.FillWhite(1300, 1000);
  }
  PaintScreenImage(&Pattern);
  ASSERT_EQ(0, FlipDrawScreen());
  ASSERT_EQ(1, g_calls.stretches);
  EXPECT_EQ((RECT{50, 50, 1250, 950}), g_calls.stretchTo);
  WindowPixels shown;
  const Rgb white{255, 255, 255};
  EXPECT_EQ(white, shown.At(49, 500));
  EXPECT_EQ(white, shown.At(600, 49));
  // Column 1250 is the first one right of the image, since the right edge of a RECT is exclusive.
  EXPECT_EQ(white, shown.At(1250, 500));
  EXPECT_EQ(white, shown.At(600, 950));
  for (int y = 50; y < 950; y += 7)
    for (int x = 50; x < 1250; x += 3)
      ASSERT_EQ(Pattern((x - 50) * 2 / 3, (y - 50) * 2 / 3), shown.At(x, y)) << x << "," << y;
}

TEST_F(SoftwarePresentTest, TheBitmapWidthIsTheRowPitchAndRowsStayAligned) {
  // The expected widths match rows rounded up to 16 bytes. At 16 bits, 641 pixels need 1282 bytes,
  // rounded to 1296, which is 648 pixels; at 32 bits they need 2564, rounded to 2576, which is
  // 644.
  const struct {
    int bits, width;
    LONG bitmapWidth;
  } cases[] = {{16, 638, 640}, {32, 638, 640}, {16, 641, 648}, {32, 641, 644}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.width << " wide");
    Start({c.width, 480, c.bits, 1.0});
    PaintScreenImage(&Pattern);
    ASSERT_EQ(0, FlipDrawScreen());
    EXPECT_EQ(c.bitmapWidth, g_calls.bitmapWidth);
    {
      // The block releases the device context before TearDown destroys the window it belongs to.
      WindowPixels shown;
      for (int y = 0; y < 480; y += 13)
        for (int x = 0; x < c.width; ++x) ASSERT_EQ(Pattern(x, y), shown.At(x, y)) << x << "," << y;
    }
    // Ends this case's screen so that the next Start can create a new window.
    TearDown();
  }
}

TEST_F(SoftwarePresentTest, AfterADisplayModeChangeTenFullScreenPresentsPaintBlackFirst) {
  Start({640, 480, 32, 1.0});
  // Full screen is only imitated by setting the state the present reads; no display mode is
  // changed.
  g_WindowSystemState.WindowModeFlag = 0;
  g_GraphicsScreen.FullScreenResolutionMode = 2;
  g_GraphicsScreen.DisplayModeWidth = 640;
  g_GraphicsScreen.DisplayModeHeight = 480;
  g_SoftwareScreen.BorderClearCount = SOFTWARE_BORDER_CLEAR_PRESENTS;
  PaintScreenImage(&Pattern);
  // Two presents more than the count, to show that the filling stops while the copying goes on.
  for (int i = 0; i < 12; ++i) ASSERT_EQ(0, FlipDrawScreen());
  EXPECT_EQ(10, g_calls.fills);
  EXPECT_EQ(12, g_calls.copies);
  g_WindowSystemState.WindowModeFlag = 1;
}

TEST_F(SoftwarePresentTest, ALayeredWindowTakesTheScreenImageAndKeepsTheDrawTarget) {
  Start({640, 480, 32, 1.0});
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_FRONT));
  g_WindowSystemState.TransColorWindowFlag = 1;
  EXPECT_EQ(0, FlipDrawScreen());
  g_WindowSystemState.TransColorWindowFlag = 0;
  // A sum of zero means that neither surface function was called.
  EXPECT_EQ(0, g_calls.copies + g_calls.stretches);
  EXPECT_EQ(DRAW_TARGET_FRONT, g_DrawState.Targets[0].Target);
}

TEST_F(SoftwarePresentTest, DrawingToTheFrontScreenShowsWithoutAFlip) {
  Start({640, 480, 32, 1.0});
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_FRONT));
  PaintScreenImage(&Pattern);
  // Pumps until `until` holds or the time is up.  The repaint runs only
  // while the window is active, which the headless window system may take
  // away at any message.
  auto pump = [](DWORD milliseconds, bool (*until)()) {
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32. The condition is a plain function pointer, so it cannot capture and reads globals
    // instead.
    while (GetTickCount() - start < milliseconds && !until()) {
      g_WindowSystemState.MainWindowActive = 1;
      PumpWindowMessagesBody();
      Sleep(2);
    }
  };
  pump(3000, [] { return g_calls.copies >= 3; });
  EXPECT_GE(g_calls.copies, 3);
  {
    WindowPixels shown;
    EXPECT_EQ(Pattern(17, 33), shown.At(17, 33));
  }
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  // Lets a repaint that is already due finish before the count is taken; the next 300 milliseconds
  // must then add none.
  pump(200, [] { return false; });
  const int copies = g_calls.copies;
  pump(300, [] { return false; });
  EXPECT_EQ(copies, g_calls.copies);
}

// Presents wait for the DirectDraw object's vertical blank, measured at
// start; with the wait switched off or without the object they do not.
TEST_F(SoftwarePresentTest, PresentsWaitForTheVerticalBlankOfTheDirectDrawObject) {
  DrivenBlankClock clock;
  Start({64, 48, 32, 1.0});
  ASSERT_NE(nullptr, GetDirectDraw7Object());
  // The refresh rate override of 100 in Start makes one period 10 milliseconds.
  const LONGLONG period = MilliSecondsToPerfCount(10);
  EXPECT_EQ(g_DDraw7.RefreshPeriod, period);
  // The wait after the measurement ends on a blank.
  EXPECT_EQ(g_DDraw7.LastBlankTime % period, 0);
  // Read after Start, whose own waits would otherwise be counted.
  int waits = DDraw_WaitCount();
  ASSERT_EQ(0, FlipDrawScreen());
  const LONGLONG first = g_DDraw7.LastBlankTime;
  ASSERT_EQ(0, FlipDrawScreen());
  EXPECT_EQ(waits + 2, DDraw_WaitCount());
  EXPECT_EQ(g_DDraw7.LastBlankTime - first, period);  // the next blank, not the one after
  g_GraphCreateOptions.VSyncOff = 1;  // what SetVSyncWait(0) before the start leaves
  waits = DDraw_WaitCount();
  ASSERT_EQ(0, FlipDrawScreen());
  EXPECT_EQ(waits, DDraw_WaitCount());
  // The third present skipped the wait but still copied the image.
  EXPECT_EQ(3, g_calls.copies);
  g_GraphCreateOptions.VSyncOff = 0;
  TearDown();
  EXPECT_EQ(0, DDraw_LiveObjectCount());

  // The refusal has to be in force while Start runs, as that is when the object would be created.
  DDraw_SetRefusals(true, false);
  Start({64, 48, 32, 1.0});
  DDraw_SetRefusals(false, false);
  EXPECT_EQ(nullptr, GetDirectDraw7Object());
  waits = DDraw_WaitCount();
  ASSERT_EQ(0, FlipDrawScreen());
  EXPECT_EQ(waits, DDraw_WaitCount());
  EXPECT_EQ(1, g_calls.copies);
}

}  // namespace

// The screen: the full-screen display mode and scale rectangle, position
// conversions, the screen flip and the restore after a lost device.
#include "Source/Library/Main/VrGraphics_Internal.h"

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMask_Internal.h"
#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/VrUseCLib.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/user/User.h"

namespace ViRer {

namespace {

// Widened before the multiplication, so large modes cannot overflow an int.
long long Area(const DISPLAY_MODE& mode) { return (long long)mode.Width * mode.Height; }

// Mode 2: the smallest whole multiple of the screen size.
int ChooseMultiple(const DISPLAY_MODE* modes, int count, const DISPLAY_MODE& screen, int* effectiveMode) {
  int best[3] = {-1, -1, -1};  // bits and refresh match, bits match, any
  int bestFactor[3] = {0, 0, 0};
  for (int i = 0; i < count; ++i) {
    const DISPLAY_MODE& m = modes[i];
    // The second test is for a width of 0, which would pass the first. The screen's width must not
    // be 0 here.
    if (m.Width % screen.Width != 0 || m.Width / screen.Width == 0) continue;
    const int factor = m.Width / screen.Width;
    // Both sides need the same factor: for a 640 x 480 screen 1280 x 960 fits with factor 2, while
    // 1280 x 1024 is skipped.
    if (m.Height != screen.Height * factor) continue;
    const bool bits = m.ColorBits == screen.ColorBits;
    // A wanted rate of 0 accepts every rate.
    const bool refresh = screen.RefreshRate == 0 || m.RefreshRate == screen.RefreshRate;
    const int level = bits && refresh ? 0 : bits ? 1 : 2;
    // A mode also competes at the looser levels below its own. Only a smaller factor replaces an
    // earlier find, so among equals the first in the list stays.
    for (int l = level; l < 3; ++l)
      if (best[l] < 0 || factor < bestFactor[l]) best[l] = i, bestFactor[l] = factor;
  }
  // A closer match wins even if a looser one has a smaller factor.
  for (int l = 0; l < 3; ++l) {
    // Mode 2 stays in effect only for the exact size with matching bits and rate. Anything else is
    // reported as mode 3, for which ComputeFullScreenScaleRect makes a scale rectangle.
    if (best[l] < 0) continue;
    *effectiveMode = l == 0 && bestFactor[l] == 1 ? 2 : 3;
    return best[l];
  }
  // Not -1, because that already tells the caller's caller to use the desktop mode.
  return -2;
}

// Mode 3: the largest mode of the screen's bits unless one of other bits is larger.
int ChooseLargest(const DISPLAY_MODE* modes, int count, const DISPLAY_MODE& screen) {
  int sameBits = -1, any = -1;
  for (int i = 0; i < count; ++i) {
    if (modes[i].ColorBits == screen.ColorBits && (sameBits < 0 || Area(modes[i]) > Area(modes[sameBits])))
      sameBits = i;
    if (any < 0 || Area(modes[i]) > Area(modes[any])) any = i;
  }
  // The wanted bits win a tie in area. With an empty list both indexes are still -1, and the -1
  // returned stands for the desktop.
  if (sameBits >= 0 && Area(modes[any]) <= Area(modes[sameBits])) return sameBits;
  return any;
}

}  // namespace

// Returns an index into modes, or -1 for the desktop's own mode, and reports the resolution mode
// that really applies. The choices fall back in the order 2, 1, 3: with an 800 x 600 screen, a
// 1920 x 1080 desktop and no whole multiple in the list, mode 2 turns into mode 1 and the result
// is -1.
int ChooseFullScreenDisplayMode(const DISPLAY_MODE* modes, int count, const DISPLAY_MODE* desktop,
                                const DISPLAY_MODE& screen, int resolutionMode, int* effectiveMode) {
  *effectiveMode = resolutionMode;
  if (resolutionMode == 0) return -1;
  if (resolutionMode == 2) {
    const int chosen = ChooseMultiple(modes, count, screen, effectiveMode);
    if (chosen != -2) return chosen;
    *effectiveMode = resolutionMode = 1;
  }
  if (resolutionMode == 1) {
    // The desktop will do only if the screen fits on it in both directions; otherwise the largest
    // listed mode is taken as in mode 3.
    if (desktop->Width >= screen.Width && desktop->Height >= screen.Height) return -1;
    *effectiveMode = 3;
  }
  return ChooseLargest(modes, count, screen);
}

int GetFullScreenResolutionMode() { return g_GraphicsScreen.FullScreenResolutionMode; }

namespace {

// The display's own mode and its list, or the system's desktop mode and no
// list when the display list cannot be set up.
struct DISPLAY_CHOICE {
  DISPLAY_MODE Desktop;
  // Borrowed from the display's record; null with a count of 0 when there is no list, so the
  // searches find nothing and the desktop is used.
  const DISPLAY_MODE* Modes;
  int ModeCount;
};

DISPLAY_CHOICE DisplayToChooseFrom() {
  if (const DISPLAY_INFO* d = GetDisplayInUse())
    return DISPLAY_CHOICE{{d->DesktopWidth, d->DesktopHeight, d->ColorBits, d->RefreshRate}, d->Modes, d->ModeCount};
  DEVMODEW mode{};
  // Windows requires the size to be set before the call.
  mode.dmSize = sizeof(mode);
  DISPLAY_CHOICE choice{};
  // If this fails too, the desktop stays all zero.
  if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode))
    choice.Desktop = DISPLAY_MODE{int(mode.dmPelsWidth), int(mode.dmPelsHeight), int(mode.dmBitsPerPel),
                                  int(mode.dmDisplayFrequency)};
  return choice;
}

// The monitor size of the scale rectangle in resolution modes 0 and 1.
void DesktopSize(long long* width, long long* height) {
  if (const DISPLAY_INFO* d = GetDisplayInUse()) {
    *width = d->DesktopWidth, *height = d->DesktopHeight;
    return;
  }
  *width = GetSystemMetrics(SM_CXSCREEN), *height = GetSystemMetrics(SM_CYSCREEN);
}

}  // namespace

int SelectFullScreenDisplayMode() {
  GRAPHICS_SCREEN_SETTINGS& screen = g_GraphicsScreen;
  // The size must be set before the choice, as ChooseMultiple divides by the width.
  if (screen.Width == 0 || screen.Height == 0) SetScreenSizeValues(DEFAULT_SCREEN_WIDTH, DEFAULT_SCREEN_HEIGHT);
  if (screen.ColorBits == 0) {
    screen.ColorBits = 16;
    MemImg_SetDefaultColorType(0);
  }
  const DISPLAY_CHOICE choice = DisplayToChooseFrom();
  const DISPLAY_MODE wanted{screen.Width, screen.Height, screen.ColorBits, screen.RefreshRate};
  // The requested mode goes in and the effective one comes out in a separate field, so a fallback
  // on one display does not replace what was asked for.
  const int chosen = ChooseFullScreenDisplayMode(choice.Modes, choice.ModeCount, &choice.Desktop, wanted,
                                                 screen.RequestedFullScreenResolutionMode,
                                                 &screen.FullScreenResolutionMode);
  // A negative index stands for the desktop mode, whose values are stored just like those of a
  // listed one.
  const DISPLAY_MODE& mode = chosen >= 0 ? choice.Modes[chosen] : choice.Desktop;
  screen.DisplayModeWidth = mode.Width;
  screen.DisplayModeHeight = mode.Height;
  screen.DisplayModeColorBits = mode.ColorBits;
  screen.DisplayModeRefreshRate = mode.RefreshRate;
  return 0;
}

// Fits the screen into the monitor with its proportions kept and centres it. Mode 2 shows the
// picture without scaling, so it has no rectangle and returns -1.
int ComputeFullScreenScaleRect() {
  GRAPHICS_SCREEN_SETTINGS& screen = g_GraphicsScreen;
  const int resolutionMode = screen.FullScreenResolutionMode;
  if (resolutionMode != 0 && resolutionMode != 1 && resolutionMode != 3) return -1;
  if (screen.Width == 0 || screen.Height == 0) SetScreenSizeValues(DEFAULT_SCREEN_WIDTH, DEFAULT_SCREEN_HEIGHT);
  const long long screenWidth = screen.Width, screenHeight = screen.Height;
  long long monitorWidth = screen.DisplayModeWidth, monitorHeight = screen.DisplayModeHeight;
  // Mode 3 switches the display to the chosen mode, so that mode's size counts; in modes 0 and 1
  // the monitor keeps its desktop size.
  if (resolutionMode != 3) DesktopSize(&monitorWidth, &monitorHeight);
  // The full height is tried first: 640 x 480 on 1920 x 1080 gives a width of 1440, with 240 left
  // over on each side.
  long long width = monitorHeight * screenWidth / screenHeight, height = monitorHeight;
  // Too wide, so the full width is used instead: on 1080 x 1920 the first width would be 2560, so
  // the result is 1080 x 810 with the top at 555.
  if (width >= monitorWidth) {
    width = monitorWidth;
    height = monitorWidth * screenHeight / screenWidth;
  }
  const LONG left = LONG((monitorWidth - width) / 2), top = LONG((monitorHeight - height) / 2);
  screen.FullScreenScaleRect = RECT{left, top, left + LONG(width), top + LONG(height)};
  return 0;
}

// An empty scale rectangle cannot be mapped: -1 and the outputs untouched.
int ConvWindowToScreenPos(int x, int y, int* screenX, int* screenY) {
  const int mode = g_GraphicsScreen.FullScreenResolutionMode;
  // Here the call reports success but leaves the outputs as they were.
  if (mode > 3) return 0;
  const RECT& monitor = g_GraphicsSystem.FullScreenDisplayRect;
  // Makes the position relative to the monitor, since the scale rectangle starts from the
  // monitor's own corner.
  x -= int(monitor.left), y -= int(monitor.top);
  if (mode != 2) {
    const RECT& scale = g_GraphicsScreen.FullScreenScaleRect;
    if (scale.right <= scale.left || scale.bottom <= scale.top) return -1;
    int width = 0, height = 0;
    GetEffectiveScreenSize(&width, &height);
    // Widened before the multiplication to avoid overflow. With a rectangle from 240 to 1680 and a
    // screen 640 wide, 960 becomes 720 * 640 / 1440 = 320. Positions in the border come out
    // outside the screen and are not clamped.
    x = int((long long)(x - scale.left) * width / (scale.right - scale.left));
    y = int((long long)(y - scale.top) * height / (scale.bottom - scale.top));
  }
  // Either output may be null if the caller needs just one of them.
  if (screenX) *screenX = x;
  if (screenY) *screenY = y;
  return 0;
}

int ConvScreenToWindowPos(int x, int y, int* windowX, int* windowY) {
  const int mode = g_GraphicsScreen.FullScreenResolutionMode;
  if (mode > 3) return 0;
  if (mode != 2) {
    const RECT& scale = g_GraphicsScreen.FullScreenScaleRect;
    int width = 0, height = 0;
    GetEffectiveScreenSize(&width, &height);
    // The way back through the scale rectangle: 320 * 1440 / 640 + 240 = 960. Mode 2 has no
    // scaling, so there the position passes through unchanged.
    x = int((long long)x * (scale.right - scale.left) / width + scale.left);
    y = int((long long)y * (scale.bottom - scale.top) / height + scale.top);
  }
  if (windowX) *windowX = x;
  if (windowY) *windowY = y;
  return 0;
}

// Before the start this just stores the values for it; afterwards it changes the running mode. It
// returns 0 only if the requested mode is in effect, -2 if the change ended in 640 x 480 with 16
// bits, and -1 for other failures.
int SetScreenModeParams(int width, int height, int colorDepth, int refreshRate) {
  if (colorDepth == 0) colorDepth = 16;
  if ((colorDepth != 8 && colorDepth != 16 && colorDepth != 32) || width <= 0 || height <= 0) return -1;
  // The size passed in is still checked above, although the emulation replaces it.
  if (g_GraphicsScreen.Emulation320x240) width = 320, height = 240;
  if (!g_GraphicsSystem.Started) {
    SetScreenSizeValues(width, height);
    g_GraphicsScreen.ColorBits = colorDepth;
    g_GraphicsScreen.RefreshRate = refreshRate;
    return 0;
  }
  if (ChangeGraphicsScreenMode(width, height, colorDepth, 0, refreshRate, 0) != 0) return -1;
  const GRAPHICS_SCREEN_SETTINGS& now = g_GraphicsScreen;
  // The change can succeed with a fallback mode or leave the old one in place, so the settings are
  // compared with the request.
  if (now.Width == width && now.Height == height && now.ColorBits == colorDepth) return 0;
  return now.Width == 640 && now.Height == 480 && now.ColorBits == 16 ? -2 : -1;
}

int SetQuarterScreenEmulation(int flag) {
  // The emulation has to be chosen before the start, because the size is stored here and not
  // applied to a running screen.
  if (g_GraphicsSystem.Started) return -1;
  g_GraphicsScreen.Emulation320x240 = flag;
  // Clearing the flag does not bring back an earlier size.
  if (flag) {
    SetScreenSizeValues(320, 240);
    SetFullScreenScaling(1, 0);
  }
  return 0;
}

int SelectFullScreenResolutionMode(int mode) {
  GRAPHICS_SCREEN_SETTINGS& screen = g_GraphicsScreen;
  // Both fields are compared, as a fallback may have left the effective mode different from the
  // requested one.
  if (screen.RequestedFullScreenResolutionMode == mode && screen.FullScreenResolutionMode == mode) return 0;
  screen.RequestedFullScreenResolutionMode = screen.FullScreenResolutionMode = mode;
  // Every value is passed as -1, meaning unchanged, so the force flag is needed to get the mode
  // made again. In window mode the setting just waits for the next change.
  if (g_GraphicsSystem.Started && !IsWindowModeActive()) ChangeGraphicsScreenMode(-1, -1, -1, 1, -1, 0);
  return 0;
}

int SetFullScreenScaling(int mode, int) {
  g_GraphicsScreen.ScalingFilter = mode;
  return 0;
}

// InFlip is set for the time of the flip and must be cleared on each way out.
int FlipDrawScreen() {
  g_GraphicsSystem.InFlip = 1;
  if (!g_GraphicsSystem.Started) {
    g_GraphicsSystem.InFlip = 0;
    return -1;
  }
  // A masked draw still pending belongs to this frame, so it is finished before the picture is
  // presented.
  EndPendingMaskedDraw();
  const int result = Graphics_Dispatch_Present();
  Graphics_MarkFlipTime();
  // The count since the last flip is kept before the counter starts again for the next frame.
  g_GraphicsSystem.FrameCounterAtFlip = g_GraphicsSystem.FrameCounter;
  g_GraphicsSystem.FrameCounter = 0;
  g_GraphicsSystem.InFlip = 0;
  return result;
}

int ScreenFlip() { return FlipDrawScreen(); }

int RepaintScreen() {
  Graphics_Dispatch_PresentFrontScreen();
  return FlipDrawScreen();
}

int RegisterGraphRestoreHandler(void (*handler)()) {
  // The handler takes the place of ReloadAllGraphs rather than adding to it; null brings the
  // default back.
  g_GraphicsSystem.RestoreCallback = handler;
  return 0;
}

int ResetGraphicsDevice() {
  // The leading 0 and the -1 values carry no new mode, unlike the call in
  // ChangeGraphicsScreenMode, which passes 1 and the sizes.
  Graphics_Dispatch_RestoreOrChangeScreen(0, -1, -1, -1, -1);
  return 0;
}

// Loading runs at once while the graphs are restored.
int RunGraphRestoreHandler() {
  // The caller's setting is kept and put back at the end, so the restore does not change how later
  // loads run.
  const int async = GetASyncLoadFlag();
  SetASyncLoadFlag(0);
  if (g_GraphicsSystem.RestoreCallback)
    g_GraphicsSystem.RestoreCallback();
  else
    ReloadAllGraphs();
  // Fonts are restored in both cases, so a handler has to deal with graphs only.
  RestoreAllFontHandles();
  SetASyncLoadFlag(async);
  return 0;
}

namespace {

// In window mode or with the desktop resolution mode a mode must fit the
// chosen display's desktop, or with none chosen the largest desktop width
// and height of all displays.
bool FitsTheDesktop(int width, int height) {
  // In full screen with another resolution mode the picture is scaled or the display switched, so
  // the desktop sets no limit.
  if (IsWindowModeActive() == 0 && g_GraphicsScreen.FullScreenResolutionMode != 0) return true;
  if (GetDisplayCount() <= 0) {
    DEVMODEW desktop{};
    desktop.dmSize = sizeof(desktop);
    // If the desktop cannot be read, the size is let through.
    if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &desktop)) return true;
    return width <= int(desktop.dmPelsWidth) && height <= int(desktop.dmPelsHeight);
  }
  const DISPLAY_LIST& list = g_DisplayList;
  const GRAPHICS_SCREEN_SETTINGS& screen = g_GraphicsScreen;
  if (screen.DisplayIndexChosen && screen.DisplayIndex >= 0 && screen.DisplayIndex < list.Count) {
    const DISPLAY_INFO& d = list.Displays[screen.DisplayIndex];
    return width <= d.DesktopWidth && height <= d.DesktopHeight;
  }
  // Width and height are gathered separately: displays of 1920 x 1080 and 1080 x 1920 together
  // allow up to 1920 x 1920.
  int largestWidth = 0, largestHeight = 0;
  for (int i = 0; i < list.Count; ++i) {
    if (list.Displays[i].DesktopWidth > largestWidth) largestWidth = list.Displays[i].DesktopWidth;
    if (list.Displays[i].DesktopHeight > largestHeight) largestHeight = list.Displays[i].DesktopHeight;
  }
  return width <= largestWidth && height <= largestHeight;
}

void StoreScreenMode(int width, int height, int colorBits, int refreshRate) {
  SetScreenSizeValues(width, height);
  // Starts again from the requested mode, so a fallback found for an earlier size is not carried
  // over to this one.
  g_GraphicsScreen.FullScreenResolutionMode = g_GraphicsScreen.RequestedFullScreenResolutionMode;
  g_GraphicsScreen.RefreshRate = refreshRate;
  g_GraphicsScreen.ColorBits = colorBits;
}

// The default font's state, kept while the module is made again.
struct SAVED_DEFAULT_FONT {
  // Zero when there was no default font to read; PutBackDefaultFont then leaves the font settings
  // alone.
  int Valid;
  WCHAR FaceName[FONT_NAME_LENGTH];
  int Size, Thickness, FontType, CharSet, EdgeSize, Italic, Space;
};

// Must run while the module is still up, because the state is read from the font handle itself.
SAVED_DEFAULT_FONT SaveDefaultFont() {
  SAVED_DEFAULT_FONT saved{};
  if (!g_GraphicsSystem.Started || !IsFontSystemStarted() || !IsValidFontHandle(DEFAULT_FONT_HANDLE)) return saved;
  saved.Valid = GetFontStateToHandle(saved.FaceName, &saved.Size, &saved.Thickness, DEFAULT_FONT_HANDLE,
                                     &saved.FontType, &saved.CharSet, &saved.EdgeSize, &saved.Italic) == 0;
  saved.Space = GetFontSpaceToHandle(DEFAULT_FONT_HANDLE);
  return saved;
}

// Before the module starts: the settings then survive the start.
void PutBackDefaultFont(const SAVED_DEFAULT_FONT& saved) {
  if (!saved.Valid) return;
  SetDefaultFontState(saved.FaceName, saved.Size, saved.Thickness, saved.FontType, saved.CharSet, saved.EdgeSize,
                      saved.Italic);
  SetFontSpace(saved.Space);
}

// The module is made again in the new mode, falling back step by step.
int RecreateInMode(int width, int height, int colorBits, int refreshRate, const SAVED_DEFAULT_FONT& font) {
  // Read before the loop, since StoreScreenMode overwrites the settings at the first attempt.
  // ChangeGraphicsScreenMode has to have stored the previous size by then.
  const int previous[3] = {g_GraphicsSystem.PreviousScreenWidth, g_GraphicsSystem.PreviousScreenHeight,
                           g_GraphicsScreen.ColorBits};
  const int previousRefresh = g_GraphicsScreen.RefreshRate;
  struct Attempt {
    int width, height, bits, refresh, quarter;
  };
  // In order: the requested mode, 640 x 480 standing in for 320 x 240, the mode before the change,
  // and two plain modes as the last resort.
  const Attempt attempts[5] = {{width, height, colorBits, refreshRate, 0},
                               {640, 480, colorBits, refreshRate, 1},
                               {previous[0], previous[1], previous[2], previousRefresh, 0},
                               {640, 480, 16, 0, 0},
                               {640, 480, 32, 0, 0}};
  for (int i = 0; i < 5; ++i) {
    // The second attempt is meant for a 320 x 240 request and is passed over for every other size.
    if (i == 1 && !(width == 320 && height == 240)) continue;
    // Ends the running module at the first attempt, and later whatever a failed start left marked
    // as started.
    if (g_GraphicsSystem.Started) TerminateGraphicsSystem();
    if (attempts[i].quarter) g_GraphicsScreen.Emulation320x240 = 1;
    StoreScreenMode(attempts[i].width, attempts[i].height, attempts[i].bits, attempts[i].refresh);
    // Has to come after the end of the old module and before the new start.
    PutBackDefaultFont(font);
    // A fallback counts as success too; a caller that needs the exact mode must compare the
    // settings, as SetScreenModeParams does.
    if (InitializeGraphicsSystem() == 0) return 0;
  }
  WriteLogUTF16LE(u"予期せぬ画面モード変更不能現象が起きました2\n");
  return -1;
}

}  // namespace

bool ScreenSizeFits(int width, int height) {
  if (width <= 0 || height <= 0 || width > GRAPHICS_SCREEN_SIDE_MAX || height > GRAPHICS_SCREEN_SIDE_MAX) return false;
  // Four bytes for each pixel, whatever the colour depth, and widened so that the product cannot
  // overflow.
  return static_cast<LONGLONG>(width) * height * 4 <= IMAGE_DECODE_BYTES_MAX;
}

int CheckScreenSize() {
  const GRAPHICS_SCREEN_SETTINGS& screen = g_GraphicsScreen;
  // An unset size is the default one.
  if (screen.Width == 0 || screen.Height == 0 || ScreenSizeFits(screen.Width, screen.Height)) return 0;
  WriteLogFmtA("Screen size %d x %d is larger than the graphics can make", screen.Width, screen.Height);
  return -1;
}

// Changes the mode of the running graphics, either in place or by making the module again. A value
// of -1 keeps the present setting. With nothing to change it does the work only if force or
// forceRefresh is set.
int ChangeGraphicsScreenMode(int width, int height, int colorBits, int force, int refreshRate, int forceRefresh) {
  GRAPHICS_SCREEN_SETTINGS& screen = g_GraphicsScreen;
  // Refused before anything is flushed or marked, so a size that does not fit leaves the state as
  // it was.
  if (!ScreenSizeFits(width == -1 ? screen.Width : width, height == -1 ? screen.Height : height)) return -1;
  g_GraphicsSystem.InModeChange = 1;
  // Vertices already queued belong to the old screen and are drawn before it changes.
  Graphics_Dispatch_FlushVertices(0);
  Graphics_Dispatch_ReleaseSysMemPools();
  if (width == -1) width = screen.Width;
  if (height == -1) height = screen.Height;
  if (colorBits == -1) colorBits = screen.ColorBits;
  if (refreshRate == -1) refreshRate = screen.RefreshRate;
  int result = 0;
  const bool same = width == screen.Width && height == screen.Height && colorBits == screen.ColorBits &&
                    refreshRate == screen.RefreshRate;
  if (!same || force || forceRefresh) {
    WriteLogUTF16LE(u"画面モード変更処理を開始します\n");
    IncLogTabCount();
    // Taken before RecreateInMode ends the module and the font handle with it.
    const SAVED_DEFAULT_FONT font = SaveDefaultFont();
    // RecreateInMode reads these as the mode to go back to when the new one cannot be made.
    g_GraphicsSystem.PreviousScreenWidth = screen.Width;
    g_GraphicsSystem.PreviousScreenHeight = screen.Height;
    if (!g_GraphicsSystem.Started) {
      // Every branch takes back the log indent made above, so a new branch needs this call as
      // well.
      DecLogTabCount();
    } else if (Graphics_Dispatch_ChangesScreenModeInPlace()) {
      // A size that does not fit the desktop leaves the mode alone and the result stays 0;
      // SetScreenModeParams finds this by comparing the settings.
      if (FitsTheDesktop(width, height))
        Graphics_Dispatch_RestoreOrChangeScreen(1, width, height, colorBits, refreshRate);
      DecLogTabCount();
      WriteLogUTF16LE(u"画面モード変更処理は正常に終了しました\n");
    } else {
      // Remembered before the module is made again, so that drawing can go on to the same target.
      const int target = g_DrawState.Targets[0].Target;
      result = RecreateInMode(width, height, colorBits, refreshRate, font);
      DecLogTabCount();
      if (result == 0) {
        WriteLogUTF16LE(u"画面モード変更処理は正常に終了しました\n");
        // The old target may be a graph that cannot be selected any more; drawing then goes to the
        // back screen.
        if (SetDrawTarget(target) != 0) SetDrawTarget(DRAW_TARGET_BACK);
      }
    }
  }
  // Reached on every path after the mark was set, whether the change succeeded or not.
  g_GraphicsSystem.InModeChange = 0;
  return result;
}

}  // namespace ViRer

// The screen: the full-screen display mode and scale rectangle, position
// conversions, the screen flip and the restore after a lost device.
#include "VrGraphics.h"

#include "VrGraphicsD3D11.h"
#include "VrGraphics_ShellServices.h"
#include "VrWindow.h"
#include "platform/user/User.h"

namespace ViRer {

namespace {

long long Area(const DISPLAY_MODE& mode) { return (long long)mode.Width * mode.Height; }

// Mode 2: the smallest whole multiple of the screen size.
int ChooseMultiple(const DISPLAY_MODE* modes, int count, const DISPLAY_MODE& screen, int* effectiveMode) {
  int best[3] = {-1, -1, -1};  // bits and refresh match, bits match, any
  int bestFactor[3] = {0, 0, 0};
  for (int i = 0; i < count; ++i) {
    const DISPLAY_MODE& m = modes[i];
    if (m.Width % screen.Width != 0 || m.Width / screen.Width == 0) continue;
    const int factor = m.Width / screen.Width;
    if (m.Height != screen.Height * factor) continue;
    const bool bits = m.ColorBits == screen.ColorBits;
    const bool refresh = screen.RefreshRate == 0 || m.RefreshRate == screen.RefreshRate;
    const int level = bits && refresh ? 0 : bits ? 1 : 2;
    for (int l = level; l < 3; ++l)
      if (best[l] < 0 || factor < bestFactor[l]) best[l] = i, bestFactor[l] = factor;
  }
  for (int l = 0; l < 3; ++l) {
    if (best[l] < 0) continue;
    *effectiveMode = l == 0 && bestFactor[l] == 1 ? 2 : 3;
    return best[l];
  }
  return -2;
}

// Mode 3: the largest mode of the screen's bits unless one of other bits is larger.
int ChooseLargest(const DISPLAY_MODE* modes, int count, const DISPLAY_MODE& screen) {
  int sameBits = -1, any = -1;
  for (int i = 0; i < count; ++i) {
    if (modes[i].ColorBits == screen.ColorBits && (sameBits < 0 || Area(modes[i]) > Area(modes[sameBits]))) sameBits = i;
    if (any < 0 || Area(modes[i]) > Area(modes[any])) any = i;
  }
  if (sameBits >= 0 && Area(modes[any]) <= Area(modes[sameBits])) return sameBits;
  return any;
}

}  // namespace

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
    if (desktop->Width >= screen.Width && desktop->Height >= screen.Height) return -1;
    *effectiveMode = 3;
  }
  return ChooseLargest(modes, count, screen);
}

int GetFullScreenResolutionMode() { return g_GraphicsScreen.FullScreenResolutionMode; }

int SelectFullScreenDisplayMode() {
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return -1;
  g_GraphicsScreen.DisplayModeWidth = int(mode.dmPelsWidth);
  g_GraphicsScreen.DisplayModeHeight = int(mode.dmPelsHeight);
  g_GraphicsScreen.ColorBits = mode.dmBitsPerPel ? int(mode.dmBitsPerPel) : 32;
  g_GraphicsScreen.RefreshRate = int(mode.dmDisplayFrequency);
  return 0;
}

int ComputeFullScreenScaleRect() {
  int screenWidth = 0, screenHeight = 0;
  GetEffectiveScreenSize(&screenWidth, &screenHeight);
  long long modeWidth = g_GraphicsScreen.DisplayModeWidth, modeHeight = g_GraphicsScreen.DisplayModeHeight;
  if (modeWidth <= 0 || modeHeight <= 0) {
    g_GraphicsScreen.FullScreenScaleRect = RECT{0, 0, screenWidth, screenHeight};
    return 0;
  }
  long long width = modeHeight * screenWidth / screenHeight, height = modeHeight;
  if (width >= modeWidth) {
    width = modeWidth;
    height = modeWidth * screenHeight / screenWidth;
  }
  const LONG left = LONG((modeWidth - width) / 2), top = LONG((modeHeight - height) / 2);
  g_GraphicsScreen.FullScreenScaleRect = RECT{left, top, left + LONG(width), top + LONG(height)};
  return 0;
}

// An empty scale rectangle cannot be mapped: -1 and the outputs untouched.
int ConvWindowToScreenPos(int x, int y, int* screenX, int* screenY) {
  const int mode = g_GraphicsScreen.FullScreenResolutionMode;
  if (mode > 3) return 0;
  const RECT& monitor = g_GraphicsSystem.FullScreenDisplayRect;
  x -= int(monitor.left), y -= int(monitor.top);
  if (mode != 2) {
    const RECT& scale = g_GraphicsScreen.FullScreenScaleRect;
    if (scale.right <= scale.left || scale.bottom <= scale.top) return -1;
    int width = 0, height = 0;
    GetEffectiveScreenSize(&width, &height);
    x = int((long long)(x - scale.left) * width / (scale.right - scale.left));
    y = int((long long)(y - scale.top) * height / (scale.bottom - scale.top));
  }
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
    x = int((long long)x * (scale.right - scale.left) / width + scale.left);
    y = int((long long)y * (scale.bottom - scale.top) / height + scale.top);
  }
  if (windowX) *windowX = x;
  if (windowY) *windowY = y;
  return 0;
}

int SetScreenModeParams(int width, int height, int colorDepth, int refreshRate) {
  if (colorDepth == 0) colorDepth = 16;
  if ((colorDepth != 8 && colorDepth != 16 && colorDepth != 32) || width <= 0 || height <= 0) return -1;
  if (g_GraphicsScreen.Emulation320x240) width = 320, height = 240;
  if (g_GraphicsSystem.Started) {
    if (Graphics_Dispatch_RestoreOrChangeScreen(1, width, height, colorDepth, refreshRate) != 0) return -1;
  }
  SetScreenSizeValues(width, height);
  g_GraphicsScreen.ColorBits = colorDepth;
  g_GraphicsScreen.RefreshRate = refreshRate;
  return 0;
}

int SetFullScreenScaling(int mode, int) {
  g_GraphicsScreen.ScalingFilter = mode;
  return 0;
}

int FlipDrawScreen() {
  g_GraphicsSystem.InFlip = 1;
  if (!g_GraphicsSystem.Started) {
    g_GraphicsSystem.InFlip = 0;
    return -1;
  }
  const int result = Graphics_Dispatch_Present();
  Graphics_MarkFlipTime();
  g_GraphicsSystem.FrameCounterAtFlip = g_GraphicsSystem.FrameCounter;
  g_GraphicsSystem.FrameCounter = 0;
  g_GraphicsSystem.InFlip = 0;
  return result;
}

int ScreenFlip() { return FlipDrawScreen(); }

int RegisterGraphRestoreHandler(void (*handler)()) {
  g_GraphicsSystem.RestoreCallback = handler;
  return 0;
}

int ResetGraphicsDevice() {
  Graphics_Dispatch_RestoreOrChangeScreen(0, -1, -1, -1, -1);
  return 0;
}

int RunGraphRestoreHandler() {
  if (g_GraphicsSystem.RestoreCallback) g_GraphicsSystem.RestoreCallback();
  return 0;
}

}  // namespace ViRer

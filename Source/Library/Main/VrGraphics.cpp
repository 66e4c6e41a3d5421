#include "VrGraphics.h"

#include "VrGraphicsD3D11.h"
#include "VrWindow.h"
#include "VrWindow_Hooks.h"
#include "platform/user/User.h"

namespace ViRer {

GRAPHICS_SYSTEM_STATE g_GraphicsSystem;
GRAPHICS_SCREEN_SETTINGS g_GraphicsScreen;

namespace {
struct SettingsAtStart {
  SettingsAtStart() { Graphics_ResetSettings(); }
} g_SettingsAtStart;
}  // namespace

void Graphics_ResetSettings() {
  g_GraphicsSystem = GRAPHICS_SYSTEM_STATE{};
  g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_D3D11;
  g_GraphicsScreen = GRAPHICS_SCREEN_SETTINGS{};
  g_GraphicsScreen.Width = DEFAULT_SCREEN_WIDTH;
  g_GraphicsScreen.Height = DEFAULT_SCREEN_HEIGHT;
  g_GraphicsScreen.ColorBits = 32;
  g_GraphicsScreen.SampleCount = 1;
  g_GraphicsScreen.VSync = 1;
}

int Graphics_Dispatch_FlushVertices(int) {
  ++g_GraphicsSystem.FlushRequestCount;
  return 0;
}

int Graphics_Dispatch_ResetDrawStates() { return 0; }

int Graphics_Dispatch_IsDeviceReady() { return GD3D11.Device ? 1 : 0; }

int Graphics_Dispatch_ReleaseDeviceObjects() {
  if (g_GraphicsSystem.DeviceKind != GRAPHICS_DEVICE_D3D11) return 0;
  return Graphics_D3D11_ReleaseDeviceObjects();
}

int GetEffectiveScreenSize(int* width, int* height) {
  int w = g_GraphicsScreen.Width > 0 ? g_GraphicsScreen.Width : DEFAULT_SCREEN_WIDTH;
  int h = g_GraphicsScreen.Height > 0 ? g_GraphicsScreen.Height : DEFAULT_SCREEN_HEIGHT;
  if (width) *width = w;
  if (height) *height = h;
  return 0;
}

int SetScreenSizeValues(int width, int height) {
  g_GraphicsScreen.Width = width;
  g_GraphicsScreen.Height = height;
  return 0;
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
  long long width = modeWidth, height = modeWidth * screenHeight / screenWidth;
  if (height > modeHeight) {
    height = modeHeight;
    width = modeHeight * screenWidth / screenHeight;
  }
  LONG left = LONG((modeWidth - width) / 2), top = LONG((modeHeight - height) / 2);
  g_GraphicsScreen.FullScreenScaleRect = RECT{left, top, left + LONG(width), top + LONG(height)};
  return 0;
}

void ClipRectToRect(RECT* rect, const RECT* clip) {
  if (!rect || !clip) return;
  if (rect->left < clip->left) rect->left = clip->left;
  if (rect->top < clip->top) rect->top = clip->top;
  if (rect->right > clip->right) rect->right = clip->right;
  if (rect->bottom > clip->bottom) rect->bottom = clip->bottom;
  if (rect->right <= rect->left || rect->bottom <= rect->top) *rect = RECT{0, 0, 0, 0};
}

int ComputeMipLevelSize(int width, int height, int level, int* levelWidth, int* levelHeight) {
  for (int i = 0; i < level && i < 31; ++i) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
  if (levelWidth) *levelWidth = width < 1 ? 1 : width;
  if (levelHeight) *levelHeight = height < 1 ? 1 : height;
  return 0;
}

int InitializeGraphicsSystem() {
  if (g_GraphicsSystem.DeviceKind != GRAPHICS_DEVICE_D3D11) return 0;
  if (Graphics_D3D11_InitializeFirstStage() != 0) return -1;
  Graphics_D3D11_State_SetInitialState();
  Graphics_D3D11_InitializeSecondStage();
  g_WindowServiceHooks.SetD3D11FullscreenState = &Graphics_D3D11_SetFullscreenState;
  return 0;
}

int TerminateGraphicsSystem() {
  g_WindowServiceHooks.SetD3D11FullscreenState = nullptr;
  if (g_GraphicsSystem.DeviceKind != GRAPHICS_DEVICE_D3D11) return 0;
  return Graphics_D3D11_ReleaseSystem();
}

int ScreenFlip() {
  if (!GD3D11.Device) return -1;
  int result = Graphics_D3D11_Present();
  Graphics_D3D11_ClearDrawTargets();
  return result;
}

}  // namespace ViRer

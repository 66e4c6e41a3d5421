// What the engine, the window code, the fonts and the filters ask of the
// graphics module: screen and device settings, draw settings, graph sizes,
// movie states, draw-target pixels and copies, and the refresh rate and
// shader level of the device.
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"

#include "platform/user/User.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// Lets callers of the getters below pass null for values they don't need.
template <class T>
void Put(T* out, T value) {
  if (out) *out = value;
}

// The comparisons are strict, so an empty or reversed rectangle is refused along with negative
// corners.
bool RectInsideTarget(int x1, int y1, int x2, int y2) { return x1 >= 0 && y1 >= 0 && x1 < x2 && y1 < y2; }

}  // namespace

int GetDrawTargetHandle() { return g_DrawState.Targets[0].Target; }

int GetScreenModeInfo(int* width, int* height, int* colorBits) {
  Put(width, g_GraphicsScreen.Width);
  Put(height, g_GraphicsScreen.Height);
  Put(colorBits, g_GraphicsScreen.ColorBits);
  return 0;
}

// A depth of 0, meaning none is set, is reported as 16, so callers never receive 0.
int GetScreenColorBitDepth() { return g_GraphicsScreen.ColorBits ? g_GraphicsScreen.ColorBits : 16; }

// Gives 1 only when the window mode is off and the resolution mode is not 0.
int IsScaledFullScreen() {
  return !g_WindowSystemState.WindowModeFlag && g_GraphicsScreen.FullScreenResolutionMode != 0 ? 1 : 0;
}

int IsHardwareRenderingUsed() {
  // Before the start there is no device to ask, so the answer comes from the requested setting.
  if (!g_GraphicsSystem.Started) return g_GraphicsSystem.SoftwareWanted ? 0 : 1;
  return Graphics_Dispatch_DrawsWithTextures();
}

int IsVSyncWaitEnabled() { return g_GraphCreateOptions.VSyncOff ? 0 : 1; }

int HasGraphRestoreHandler() { return g_GraphicsSystem.RestoreCallback ? 1 : 0; }

// The answer is the inverse of the stored flag: 0 when LibraryInternal is set.
int GetLibraryGraphFlag() { return g_GraphCreateOptions.LibraryInternal ? 0 : 1; }

int NeedsNoHalfPixelOffset() {
  return Graphics_Dispatch_NeedsNoHalfPixelOffset();
}

int GetDrawAreaRect(RECT* rect) {
  Put(rect, g_DrawState.DrawArea);
  return 0;
}

int GetDrawBlending(int* mode, int* parameter) {
  Put(mode, g_DrawState.BlendMode);
  Put(parameter, g_DrawState.BlendParam);
  return 0;
}

int GetDrawAdditiveColor(int* red, int* green, int* blue) {
  Put(red, g_DrawState.AddColor[0]);
  Put(green, g_DrawState.AddColor[1]);
  Put(blue, g_DrawState.AddColor[2]);
  return 0;
}

int GetGraphHandleCount() { return HandleTypeManagerTable[GRAPH_HANDLE_TYPE].Num; }

// Reports the first texture's size when the source has textures, which can differ from the graph's
// own size; otherwise the graph's size. A graph without an image source gives -1.
int GetGraphHandleSizeF(int handle, int* width, int* height) {
  const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0);
  if (!graph || !graph->Source) return -1;
  const GRAPH_IMAGE_SOURCE& source = *graph->Source;
  const bool textures = source.Format.Textures && source.TextureCount > 0;
  Put(width, textures ? source.Textures[0].TextureWidth : graph->Width);
  Put(height, textures ? source.Textures[0].TextureHeight : graph->Height);
  return 0;
}

// Unlike GetGraphHandleSizeF, this looks at the texture of the first draw entry and still answers
// for a graph without a source. A handle that is no graph is then tried as a shadow map.
int GetGraphTextureSize(int handle, int* width, int* height) {
  if (const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0)) {
    const GRAPH_IMAGE_SOURCE* source = graph->Source;
    const bool textures = source && source->Format.Textures && graph->DrawEntryCount > 0 && graph->DrawEntries[0].Texture;
    Put(width, textures ? graph->DrawEntries[0].Texture->TextureWidth : graph->Width);
    Put(height, textures ? graph->DrawEntries[0].Texture->TextureHeight : graph->Height);
    return 0;
  }
  const SHADOWMAP_HANDLE_RECORD* map = GetShadowMapRecord(handle, 0);
  if (!map) return -1;
  Put(width, map->Width);
  Put(height, map->Height);
  return 0;
}

int GetDrawTargetPixel(int x, int y) {
  // A target 640 wide accepts x from 0 to 639. The -1 for a point outside is returned before the
  // device is asked.
  if (x < 0 || y < 0 || x >= g_DrawState.TargetWidth || y >= g_DrawState.TargetHeight) return -1;
  return Graphics_Dispatch_GetPixelColor(x, y);
}

int CopyDrawTargetToGraph(int x1, int y1, int x2, int y2, int graph) {
  const GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
  // The sizes must match exactly, as nothing is scaled: x1 100 and x2 420 need a graph 320 wide.
  // The subtraction is done in 64 bits because extreme coordinates would overflow an int.
  if (!record || LONGLONG(record->Width) != LONGLONG(x2) - x1 || LONGLONG(record->Height) != LONGLONG(y2) - y1)
    return -1;
  const RENDER_TARGET_SLOT& target = g_DrawState.Targets[0];
  return CopyDrawTargetRectToGraph(target.Target, target.SurfaceIndex, target.MipLevel, x1, y1, x2, y2, 0, 0, graph);
}

int CopyDrawTargetToBaseImage(int x1, int y1, int x2, int y2, BASEIMAGE* image) {
  return CopyDrawTargetToBaseImageAt(x1, y1, x2, y2, image, 0, 0);
}

int CopyDrawTargetToBaseImageAt(int x1, int y1, int x2, int y2, BASEIMAGE* image, int x, int y) {
  if (!image || !RectInsideTarget(x1, y1, x2, y2) || x < 0 || y < 0) return -1;
  // The image must hold the rectangle at its destination: 100 pixels copied to x = 10 need a width
  // of at least 110. The sums use 64 bits so that a large x can't wrap and pass the test.
  if (LONGLONG(image->width) < LONGLONG(x) + (LONGLONG(x2) - x1) ||
      LONGLONG(image->height) < LONGLONG(y) + (LONGLONG(y2) - y1))
    return -1;
  const RECT rect{x1, y1, x2, y2};
  BASEIMAGE locked{};
  // A failed lock returns without an unlock. After a successful one, the pixels are copied before
  // the unlock, since the locked image is only meant to be read in between.
  if (LockDrawTargetToBaseImage(&rect, &locked, -1, 0, 0, 0, 0) != 0) return -1;
  BlitWholeBaseImage(x, y, &locked, image);
  UnlockDrawTargetBaseImage();
  return 0;
}

int GetDisplayRefreshRate() {
  MONITORINFOEXW info{};
  // The size tells GetMonitorInfoW that the larger structure was passed, so it also fills in
  // szDevice, which the next call needs.
  info.cbSize = sizeof(info);
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  HMONITOR monitor = MonitorFromWindow(GetLibraryMainWindow(), MONITOR_DEFAULTTONEAREST);
  if (!monitor || !GetMonitorInfoW(monitor, reinterpret_cast<MONITORINFO*>(&info)) ||
      !EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode))
    return -1;
  // Windows reports 0 or 1 for the hardware's default rate, which is no real frequency; anything
  // below 20 therefore counts as unknown and gives -1.
  return mode.dmDisplayFrequency < 20 ? -1 : int(mode.dmDisplayFrequency);
}

int GetShaderModelLevel() { return Graphics_Dispatch_GetShaderModelLevel(); }

int GetTransparentColorRGB(int* red, int* green, int* blue) {
  // In 8-bit mode the call fails before any output is written.
  if (GetScreenColorBitDepth() == 8) return -1;
  const DWORD color = g_GraphCreateOptions.TransColor;
  // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue lowest: 0xFF8000
  // gives 255, 128 and 0.
  Put(red, int(color >> 16 & 0xFF));
  Put(green, int(color >> 8 & 0xFF));
  Put(blue, int(color & 0xFF));
  return 0;
}

}  // namespace ViRer

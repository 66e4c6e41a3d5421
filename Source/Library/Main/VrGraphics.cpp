// The graphics system record and screen settings, the module's start and
// end, and the screen-size helpers shared by the front end and back ends.
#include "Source/Library/Main/VrGraphics_Internal.h"

#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_Spans.h"
#include "Source/Library/Main/VrGraphics_Soft.h"
#include "Source/Library/Main/VrLive2DCubism4.h"
#include "Source/Library/Main/VrMask.h"
#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"
#include "platform/kernel/Kernel.h"
#include "platform/user/User.h"

namespace ViRer {

// Holds the two records that the graphics module shares, and brings the module up and down around
// them. Static initialisation fills in default settings, callers may change them, and
// InitializeGraphicsSystem then registers handle types, starts the back end in two stages and
// installs the window hooks. The Started flag decides how much TerminateGraphicsSystem undoes, so
// the point where it is set matters to every failure path. The size helpers read or adjust plain
// values and need no running device.
GRAPHICS_SYSTEM_STATE g_GraphicsSystem;
GRAPHICS_SCREEN_SETTINGS g_GraphicsScreen;

namespace {
// Its single instance is defined after both records in the same source, so they are already
// constructed when the constructor resets them.
struct SettingsAtStart {
  SettingsAtStart() {
    Graphics_ResetSettings();
    g_WindowServiceHooks.GetGraphicsScreenSize = &GetEffectiveScreenSize;  // the window's client follows the screen
    g_WindowServiceHooks.GetFullScreenWindowRect = &GetFullScreenWindowRect;
  }
} g_SettingsAtStart;

constexpr int kStartFrames = 6;

LONGLONG ReadPerformanceCounter() {
  LARGE_INTEGER count{};
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}
}  // namespace

// The old time has to be moved before the new one is read; the two fields then span exactly one
// flip.
void Graphics_MarkFlipTime() {
  g_GraphicsSystem.PreviousFlipTime = g_GraphicsSystem.FlipTime;
  g_GraphicsSystem.FlipTime = ReadPerformanceCounter();
}

namespace {
// The window shows the background colour from the start: a few frames are
// cleared and presented, each stamping the flip time as a flip does.
void PresentStartFrames() {
  for (int frame = 0; frame < kStartFrames; ++frame) {
    ClearDrawTarget(nullptr);
    // InFlip is raised only while the present call runs.
    g_GraphicsSystem.InFlip = 1;
    Graphics_Dispatch_Present();
    g_GraphicsSystem.InFlip = 0;
    Graphics_MarkFlipTime();
  }
}
}  // namespace

void Graphics_ResetSettings() {
  // Replacing the whole record also clears Started, so a later InitializeGraphicsSystem runs in
  // full again.
  g_GraphicsSystem = GRAPHICS_SYSTEM_STATE{};
  g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_D3D11;
  g_GraphicsScreen = GRAPHICS_SCREEN_SETTINGS{};
  g_GraphicsScreen.Width = DEFAULT_SCREEN_WIDTH;
  g_GraphicsScreen.Height = DEFAULT_SCREEN_HEIGHT;
  g_GraphicsScreen.ColorBits = 32;
  g_GraphicsScreen.SampleCount = 1;
  g_GraphicsScreen.VSync = 1;
}

int GetEffectiveScreenSize(int* width, int* height) {
  // Each side falls back by itself when it is zero or negative, and the stored settings stay as
  // they are.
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

// Clamps every edge into the clip, which must itself be ordered. Against a clip of 0..640, a span
// of 50..700 becomes 50..640, and one of 700..800 collapses to the empty 640..640. A null argument
// changes nothing and still returns 0.
int ClipRectToRect(RECT* rect, const RECT* clip) {
  if (!rect || !clip) return 0;
  // An inverted rectangle is first made empty at its left or top edge.
  if (rect->right < rect->left) rect->right = rect->left;
  if (rect->bottom < rect->top) rect->bottom = rect->top;
  auto into = [](LONG& edge, LONG low, LONG high) {
    if (edge < low) edge = low;
    if (edge > high) edge = high;
  };
  into(rect->left, clip->left, clip->right);
  into(rect->right, clip->left, clip->right);
  into(rect->top, clip->top, clip->bottom);
  into(rect->bottom, clip->top, clip->bottom);
  return 0;
}

int ComputeMipLevelSize(int width, int height, int level, int* levelWidth, int* levelHeight) {
  // Thirty-one halvings bring any int to 0, so higher levels need no more steps. At level 7, 256 x
  // 64 gives 2 x 0, and the height is then raised to 1.
  for (int i = 0; i < level && i < 31; ++i) {
    width /= 2;
    height /= 2;
  }
  if (levelWidth) *levelWidth = width < 1 ? 1 : width;
  if (levelHeight) *levelHeight = height < 1 ? 1 : height;
  return 0;
}

int InitializeGraphicsSystem() {
  if (g_GraphicsSystem.Started) return 0;
  // One zero side replaces both: 800 x 0 starts at the full default size, not at 800 wide.
  if (g_GraphicsScreen.Width == 0 || g_GraphicsScreen.Height == 0)
    SetScreenSizeValues(DEFAULT_SCREEN_WIDTH, DEFAULT_SCREEN_HEIGHT);
  if (g_GraphicsScreen.ColorBits == 0) {
    g_GraphicsScreen.ColorBits = 16;
    MemImg_SetDefaultColorType(0);
  }
  UnregisterShaderHandleTypes();  // left over when the record was reset without an end
  UnregisterGraphHandleType();
  if (RegisterGraphHandleType() != 0) return -1;
  if (RegisterShaderHandleTypes() != 0) {
    UnregisterShaderHandleTypes();
    UnregisterGraphHandleType();
    return -1;
  }
  // Started is still 0 here, so TerminateGraphicsSystem takes its short way out and leaves the
  // handle types registered; they are removed explicitly.
  if (Graphics_Dispatch_InitializeFirstStage() != 0) {
    TerminateGraphicsSystem();
    UnregisterShaderHandleTypes();
    UnregisterGraphHandleType();
    return -1;
  }
  // Set before the second stage so that a failure there gets the full teardown, which unregisters
  // the handle types itself.
  g_GraphicsSystem.Started = 1;
  Graphics_Dispatch_InitializeDeviceStates();
  Graphics_Dispatch_CreateScreenImages();
  ResetDrawStateDefaults();
  MemImg_InitializeManage();
  InitializeLightHandles();
  InitializeFontSystem();
  InitializeMaskSystem();
  if (Graphics_Dispatch_InitializeSecondStage() != 0) {
    TerminateGraphicsSystem();
    return -1;
  }
  // The device hooks are installed only once nothing can fail any more, so window code never
  // reaches a half-started back end through them.
  if (Graphics_Dispatch_OwnsFullscreenState())
    g_WindowServiceHooks.SetD3D11FullscreenState = &Graphics_Dispatch_SetFullscreenState;
  g_WindowServiceHooks.CheckDeviceLost = &Graphics_Dispatch_CheckDeviceLost;
  g_WindowServiceHooks.SetGDIDialogMode = &Graphics_Dispatch_SetGDIDialogMode;
  g_WindowServiceHooks.TrimSystemMemoryPools = &Graphics_Dispatch_TrimSystemMemoryPools;
  g_WindowServiceHooks.NoteWindowChange = &Graphics_Dispatch_NoteWindowChange;
  PresentStartFrames();
  return 0;
}

int TerminateGraphicsSystem() {
  // Unhooked first, so that window code cannot call into the back end while it is being taken
  // down.
  g_WindowServiceHooks.SetD3D11FullscreenState = nullptr;
  g_WindowServiceHooks.CheckDeviceLost = nullptr;
  g_WindowServiceHooks.SetGDIDialogMode = nullptr;
  g_WindowServiceHooks.TrimSystemMemoryPools = nullptr;
  g_WindowServiceHooks.NoteWindowChange = nullptr;
  TerminateFontSystem();
  // Reached after a failed first stage, or when called without a start: only the fonts and the
  // back end are ended.
  if (!g_GraphicsSystem.Started) {
    Graphics_Dispatch_Terminate();
    return 0;
  }
  // Stays set through the whole release, so code called from here can tell a shutdown from
  // ordinary deletion.
  g_GraphicsSystem.Terminating = 1;
  MDL_DeleteAllModels();
  MDL_DeleteAllModelBases();
  TerminateMaskSystem();
  // KeepGraphOnBulkDelete is handed over to pick out graphs this sweep leaves; their handle type
  // is unregistered only after the back end has ended.
  FreeAllHandlesOfType(GRAPH_HANDLE_TYPE, KeepGraphOnBulkDelete);
  Live2D_DeleteAllModels();
  Graphics_Dispatch_ReleaseSysMemPools();
  UnregisterShaderHandleTypes();
  TerminateLightHandles();
  Graphics_Dispatch_UnbindStreams();
  ReleaseSoftwareScreenImages();
  FreeGraphicsWorkBuffers();
  Graphics_Dispatch_Terminate();
  UnregisterGraphHandleType();
  g_GraphicsSystem.Terminating = 0;
  // Cleared last; from here a new start is possible, and a second call takes the short way.
  g_GraphicsSystem.Started = 0;
  return 0;
}

}  // namespace ViRer

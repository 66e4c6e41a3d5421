// The graphics front end's least forms: the device kind, the graphics system
// record and screen settings that the Direct3D 11 back end reads and writes,
// the dispatchers it calls back, and the graphics start, end and flip.
#pragma once

#include "platform/base/WinTypes.h"

namespace ViRer {

enum GraphicsDeviceKind {
  GRAPHICS_DEVICE_NONE = 0,
  GRAPHICS_DEVICE_D3D9 = 1,
  GRAPHICS_DEVICE_D3D11 = 2,
};

struct GRAPHICS_SYSTEM_STATE {
  int DeviceKind;               // GraphicsDeviceKind
  int HardwareActive;           // 1 once the device set-up succeeded
  int ShadersUsable;            // programmable shaders available and usable
  int StandardShadersReady;
  int BGRAVertexColor;
  int NativeSubtractBlend;
  int SquareTextureOnly;
  int NonPow2Conditional;
  int Pow2Required;
  int NoHalfPixelOffset;
  int MaxTextureWidth;
  int MaxTextureHeight;
  int MaxTextureSize;
  int RenderTargetCount;
  int MultiRenderTargets;
  RECT FullScreenDisplayRect;
  int FlushRequestCount;        // batched-vertex flushes asked of the back end
};

struct GRAPHICS_SCREEN_SETTINGS {
  int Width;
  int Height;
  int ColorBits;
  int RefreshRate;              // 0: 60 to the swap chain
  int SampleCount;
  int SampleQuality;
  int FullScreenResolutionMode;
  int RequestedFullScreenResolutionMode;
  RECT FullScreenScaleRect;
  int DisplayModeWidth;
  int DisplayModeHeight;
  int ScalingFilter;            // 1 nearest, otherwise linear
  int Emulation320x240;
  int VSync;
  int BackgroundColor[4];       // red, green, blue, alpha 0..255
  int DrawCallCount;
};

extern GRAPHICS_SYSTEM_STATE g_GraphicsSystem;
extern GRAPHICS_SCREEN_SETTINGS g_GraphicsScreen;

// Restores the record and the settings to their values at process start
// (640 x 480, 32 bits, vertical sync on, device kind Direct3D 11).
void Graphics_ResetSettings();

int Graphics_Dispatch_FlushVertices(int postToMainThread);
int Graphics_Dispatch_ResetDrawStates();
int Graphics_Dispatch_IsDeviceReady();
int Graphics_Dispatch_ReleaseDeviceObjects();

int GetEffectiveScreenSize(int* width, int* height);
int SetScreenSizeValues(int width, int height);
int GetFullScreenResolutionMode();
// Stores the current desktop mode of the main window's display as the
// full-screen display mode.
int SelectFullScreenDisplayMode();
// The largest rectangle of the screen's aspect centred in the display mode.
int ComputeFullScreenScaleRect();
// Clips a rectangle in place; an empty result is (0, 0, 0, 0).
void ClipRectToRect(RECT* rect, const RECT* clip);
int ComputeMipLevelSize(int width, int height, int level, int* levelWidth, int* levelHeight);

// The library's graphics step: starts the Direct3D 11 device on the main
// window and ends it.
int InitializeGraphicsSystem();
int TerminateGraphicsSystem();
// One screen flip: clears the screen to the background colour and presents.
int ScreenFlip();

}  // namespace ViRer

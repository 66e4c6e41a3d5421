// The front end's draw state around a Direct3D 9 filter application: saved
// and set to the filter draw state before the first pass, restored after
// the last.
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrGraphFilterD3D9.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"

namespace ViRer {

// Keeps one copy of the caller's draw state while filter passes run. The push fills the single
// shared record before it changes anything, and the pop writes it back through the same setters. A
// second push before the pop would overwrite the saved values, so calls must come in pairs.
FILTER_DRAW_STATE_SAVE FilterDrawStateSave = {};

namespace {

int RenderTargetCount() {
  // Clamped to the eight saved slots: a reported 0 gives 1, 4 stays 4, 16 gives 8.
  const int n = int(GD3D9.Caps.NumSimultaneousRTs);
  return n < 1 ? 1 : n > 8 ? 8 : n;
}

}  // namespace

int Filter_D3D9_PushDrawState(int outputBlendMode) {
  FILTER_DRAW_STATE_SAVE& save = FilterDrawStateSave;
  const int targets = RenderTargetCount();
  // Slots past the device's count are stored as null, which the pop skips.
  for (int i = 0; i < 8; ++i) save.RenderTargets[i] = i < targets ? GD3D9.State.RenderTargets[i] : nullptr;
  for (int i = 1; i < targets; ++i) Graphics_D3D9_State_SetRenderTarget(nullptr, i);
  save.BlendMode = g_DrawState.BlendMode;
  save.BlendParam = g_DrawState.BlendParam;
  save.AlphaTestMode = g_DrawState.AlphaTestMode;
  save.AlphaTestRef = g_DrawState.AlphaTestRef;
  save.UseDepthBuffer = g_DrawState.Depth3D[0];
  save.SamplingMode = g_DrawState.SamplingMode;
  save.FogEnable = g_DrawState.FogEnable;
  // The light system keeps a disabled flag, so it is inverted here into the enable value the pop
  // hands back.
  save.Lighting = g_LightSystem.LightingDisabled ? 0 : 1;
  SetUseDepthBuffer(0);
  SetDrawBlending(outputBlendMode != 0 ? outputBlendMode : 14, 255);
  SetDrawSamplingMode(1);
  SetAlphaTestForDraw(8, 0);
  SetFogEnableFlag(0);
  SetLightingEnable(0);
  if (GD3D9.Device) {
    save.DepthStencil = nullptr;
    // The getter adds a reference to the surface; the pop releases it after binding the surface
    // again.
    D3D9Dev_GetDepthStencilSurface(&save.DepthStencil);
    D3D9Dev_SetDepthStencilSurface(nullptr);
  }
  return 0;
}

int Filter_D3D9_PopDrawState() {
  FILTER_DRAW_STATE_SAVE& save = FilterDrawStateSave;
  if (GD3D9.Device) {
    D3D9Dev_SetDepthStencilSurface(save.DepthStencil);
    if (save.DepthStencil) save.DepthStencil->Release();
    save.DepthStencil = nullptr;
  }
  for (int i = 0; i < 8; ++i)
    if (save.RenderTargets[i]) Graphics_D3D9_State_SetRenderTarget(save.RenderTargets[i], i);
  // Direct3D 9 resets the viewport when target 0 is set, so the draw area must follow the targets.
  const int force = GD3D9.State.ForceAll;
  GD3D9.State.ForceAll = 1;
  const RECT& area = g_DrawState.DrawArea;
  Graphics_D3D9_State_SetViewportRect(area.left, area.top, area.right, area.bottom);
  GD3D9.State.ForceAll = force;
  SetLightingEnable(save.Lighting);
  SetFogEnableFlag(save.FogEnable);
  SetAlphaTestForDraw(save.AlphaTestMode, save.AlphaTestRef);
  SetDrawSamplingMode(save.SamplingMode);
  SetDrawBlending(save.BlendMode, save.BlendParam);
  SetUseDepthBuffer(save.UseDepthBuffer);
  return 0;
}

}  // namespace ViRer

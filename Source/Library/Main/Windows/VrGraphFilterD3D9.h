// What the Direct3D 9 filter bodies share: the filter shaders by table
// entry, loaded from the back end's filter archive, and the work textures.
#pragma once

#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "platform/d3d9/D3D9.h"

namespace ViRer {

// A shader handle made from the filter archive member of that name, or -1.
int Filter_D3D9_LoadShader(const char* fileName, int kind);
// The shader of a table entry, loaded on first use (the handle's user data
// is the entry); -1 with one log line when there is none.
int Filter_D3D9_FetchShader(int entry);
// The work texture of the cache entry (float flag, channel bits, size
// class, slot); a float one has four channels of 16 or 32 bits.
int Filter_D3D9_GetWorkTexture(int floatFlag, int channelBits, int width, int height, int slot);

// The front end's draw state kept over one filter application (filters do
// not nest): the render targets, the held depth-stencil surface and the
// draw settings the filter draw state changes.
struct FILTER_DRAW_STATE_SAVE {
  IDirect3DSurface9* RenderTargets[8];
  IDirect3DSurface9* DepthStencil;
  int BlendMode, BlendParam;
  int AlphaTestMode, AlphaTestRef;
  int UseDepthBuffer;
  int SamplingMode;
  int FogEnable;
  int Lighting;
};
extern FILTER_DRAW_STATE_SAVE FilterDrawStateSave;

// Saves the draw state and sets the filter draw state: no depth buffer,
// the output blend mode (14, copy, for 0) at 255, bilinear sampling, alpha
// test mode 8 at 0, fog and lighting off, no depth-stencil surface and
// render target 0 only.
int Filter_D3D9_PushDrawState(int outputBlendMode);
// Puts back what the push saved, the viewport forced to the draw area.
int Filter_D3D9_PopDrawState();

inline constexpr int FILTER_D3D9_WORK_TEXTURE_NUM = 2592;
extern int g_D3D9WorkTextureCache[FILTER_D3D9_WORK_TEXTURE_NUM];

}  // namespace ViRer

// What the Direct3D 9 filter bodies share: the filter shaders by table
// entry, loaded from the back end's filter archive, the work textures, the
// draw state kept around a filter and the drawing of one pass.
#pragma once

#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_DrawPrep.h"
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

// The pass end points' Direct3D 9 objects: a graph's first texture record,
// and the surface a pass draws into (the screen's sub back buffer or back
// buffer, a render-target graph's render surface, another graph's texture
// surface, a shadow map's surface); null when there is none.
GRAPHICS_D3D9_TEXTURE* Filter_D3D9_GraphTexture(const GRAPH_HANDLE_RECORD* graph);
IDirect3DSurface9* Filter_D3D9_TargetSurface(int handle);
// A graph or shadow map; the destination may also be the screen.
bool Filter_D3D9_ValidSource(int handle);
bool Filter_D3D9_ValidDestination(int handle);

// What a Direct3D 9 body changes of the front end's shader selection: the
// vertex and pixel shader to use and the first `Count` (1 or 2) shader
// texture bindings.
struct FILTER_SHADER_SETTINGS_SAVE {
  int VertexShader, PixelShader;
  int Textures[2];
  int Count;
};
void Filter_D3D9_SaveShaderSettings(FILTER_SHADER_SETTINGS_SAVE* save, int count);
// Binds the saved textures again (a saved 0 unbinds) and sets the saved
// shaders to use.
void Filter_D3D9_RestoreShaderSettings(const FILTER_SHADER_SETTINGS_SAVE* save);

// One pass from the job's source into its destination with the pixel
// shader to use: the built quad (the destination rectangle of the source
// rectangle's size, divided by `divisor`), or four caller vertices of 21
// floats.  0, or -1 on an invalid end point.
int Filter_D3D9_DrawPass(GRAPH_FILTER_JOB* job, int divisor, const float* vertices);

// What a body sends for its pass: the table entry of its shader, `count`
// float4 registers from c0 (none for 0), a graph for shader texture 1
// (`bindSecond`), the divisor and the caller vertices of the draw.
struct FILTER_D3D9_PASS {
  int Entry;
  const float* Registers;
  int Count;
  int BindSecond, SecondGraph;
  int Divisor;
  const float* Vertices;
};
// Fetch, save, constants in group 1 with mask 3, shader, textures, the
// draw, restore and release of the registers: 0 once the shader is set,
// whatever the draw did; -1 without a device or shader.
int Filter_D3D9_RunPass(GRAPH_FILTER_JOB* job, const FILTER_D3D9_PASS& pass);

inline constexpr int FILTER_D3D9_WORK_TEXTURE_NUM = 2592;
extern int g_D3D9WorkTextureCache[FILTER_D3D9_WORK_TEXTURE_NUM];

}  // namespace ViRer

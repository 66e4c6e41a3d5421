// The Direct3D 9 device's life: loading the runtime, the Direct3D 9 object
// and the device, the capabilities and formats read from it, the depth
// buffer and sub back buffer, the release and rebuild after a lost device or
// a new screen mode, and the present.
#pragma once

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_DrawPrep.h"

namespace ViRer {

struct SHADOWMAP_HANDLE_RECORD;
struct BUFFER_HANDLE_RECORD;

// ---- the runtime, the object and the device
int D3D9_LoadDLL();
int D3D9_FreeDLL();
int D3D9_CreateObject();
// 0, -1, or -2 when the Ex device failed (the object is then made again
// without Ex and the device tried once more).
int D3D9_CreateDeviceObject();
// The adapter the screen settings name: the chosen display, else 0.
UINT D3D9_AdapterIndex();
// Lowers the sample count (and quality) to what both the colour format and
// a 16-bit depth buffer offer; strict: -1 (quality 0) when the count asked
// is not offered.
int D3D9_CheckMultiSampleParam(D3DFORMAT format, UINT* samples, UINT* quality, int strict);
int D3D9_CheckMultiSampleParam_ASync(D3DFORMAT format, UINT* samples, UINT* quality, int strict, int async);
int D3D9_CheckDepthFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT targetFormat,
                          D3DFORMAT depthFormat);
int D3D9_CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                           D3DRESOURCETYPE resourceType, D3DFORMAT format);
int D3D9Dev_Release();
// With the flag set, the front screen is presented every 32 ms.
int D3D9_ArmFrontScreenTimer(int flag);
int Graphics_D3D9_PresentFromSubBackBuffer();
int Graphics_D3D9_SubBackBufferToBackBuffer(const RECT* source);
// Restarts the countdown of presents that paint the bands around the
// picture of a maximised window (the window code's window-change marker).
int Graphics_D3D9_NoteWindowChange();

// ---- start of the back end
int Graphics_D3D9_Initialize();
int Graphics_D3D9_CreateDevice();
int Graphics_D3D9_CreateZBuffer();
int Graphics_D3D9_SetupSubBackBuffer();
int Graphics_D3D9_CreateRgbToMaxBrightTexture();
int Graphics_D3D9_ResetDefaultStates();
// The colour description of a Direct3D format, null for one without.
const COLOR_FORMAT* Graphics_D3D9_GetD3DFormatColorData(D3DFORMAT format);
// The name of a format with its D3DFMT_ prefix, "" for one without.
const char* Graphics_D3D9_FormatName(D3DFORMAT format);
// Chooses the screen, depth, texture and render-target formats; -1 when a
// required kind finds none.
int Graphics_D3D9_SetupFormatTable();
// The side of the square the back-buffer read-back is measured on: 256,
// halved while the screen is smaller.
int Graphics_D3D9_ReadBackSquareSize(int screenWidth, int screenHeight);

// ---- release, rebuild and present
int Graphics_D3D9_RestoreOrChangeSetup(int change, int width, int height, int colorBits, int refreshRate);
int Graphics_D3D9_ReleaseHandleDeviceObjects();
// Ends the device and every object of the back end, and puts a display mode
// of ours back to the desktop's (it runs inside every rebuild too).
int Graphics_D3D9_Terminate();
int Graphics_D3D9_SetupDeviceStates();
int Graphics_D3D9_CalibrateDrawOffset();
int Graphics_D3D9_ResolveRenderSurface(GRAPHICS_D3D9_TEXTURE* texture, int surface);
int Graphics_D3D9_RecreateHandleDeviceObjects();
// The device buffer of a vertex (isIndex 0) or index buffer handle: made
// with the record's capacity and filled from its system copy; released and
// cleared.
int Graphics_D3D9_CreateBufferObject(BUFFER_HANDLE_RECORD* buffer, int isIndex);
int Graphics_D3D9_ReleaseBufferObject(BUFFER_HANDLE_RECORD* buffer);
// A shadow map's depth surface, texture and its level surface (kept in the
// record's depth-texture, texture and target-view slots).
int Graphics_D3D9_CreateShadowMapTexture(SHADOWMAP_HANDLE_RECORD* map, int async);

// ---- the system-memory pools and buffers
int Graphics_D3D9_GetSysMemSurface(int width, int height, D3DFORMAT format, int async);
int Graphics_D3D9_GetSysMemTexture(int cubeMap, int width, int height, int mipCount, D3DFORMAT format, int async);
int Graphics_D3D9_ReturnSysMemSurface(int index, int async);
int Graphics_D3D9_ReturnSysMemTexture(int index, int async);
int Graphics_D3D9_ReleaseSysMemSurfaces(int onlyNotInUse);
int Graphics_D3D9_ReleaseSysMemTextures(int onlyNotInUse);
int Graphics_D3D9_TrimSysMemSurfaces();
int Graphics_D3D9_TrimSysMemTextures();
// The back end's clock in milliseconds (the pools' give-back times and
// trims, the pace of rebuild tries); tests may set their own.
extern int (*g_D3D9Clock)();
// Makes the objects of the pools' valid entries again (after a rebuild).
void Graphics_D3D9_RecreateSysMemPools();
// Waits for a pool entry while load jobs may still give one back; -1 when
// none can come (logged with the text given, or a line of its own).
int Graphics_D3D9_WaitSysMemSurface(int width, int height, D3DFORMAT format, int async, const char16_t* failure);
int Graphics_D3D9_WaitSysMemTexture(int cubeMap, int width, int height, int mipCount, D3DFORMAT format, int async,
                                    const char16_t* failure);

// The mask screen's surface while masked drawing is on, else null.
IDirect3DSurface9* Graphics_D3D9_MaskDrawSurface();
// The mask image texture (the layer's bytes in its texels' alpha), or null.
IDirect3DTexture9* Graphics_D3D9_MaskImageTexture();
// 0 when no graph is given or the graph is drawable with a depth surface of
// its own, else -1.
int Graphics_D3D9_CheckDepthDrawTarget(const GRAPH_HANDLE_RECORD* graph);
// 0xFFRRGGBB of the first pixel of a locked image (float and 16- or 32-bit
// integer formats; others read as black).
int Graphics_D3D9_PixelColorOf(const BASEIMAGE& image);
// The constant count of a shader's embedded constant table and where its
// descriptions start; 0 and null when the code has none inside its size.
int Graphics_D3D9_ShaderConstantTableOf(const void* code, int size, int* count, const BYTE** descriptions);

// Releases a device object and forgets it.
template <class Object>
void D3D9_ReleaseAndClear(Object*& object) {
  if (object) object->Release();
  object = nullptr;
}

// The smallest power of two not below the size (1 for sizes below 1).
unsigned PowerOfTwoAtLeast(int size);
// Ends an open scene (the Direct3D 9 object existing).
void Graphics_D3D9_EndOpenScene();
// Draws out the vertex batch and a pending model draw.
void Graphics_D3D9_FlushAll(int async);

}  // namespace ViRer

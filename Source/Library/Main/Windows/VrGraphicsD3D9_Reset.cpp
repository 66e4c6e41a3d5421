// The Direct3D 9 device after its creation: the release of every device
// object before a new screen mode or after a lost device and the rebuild
// that follows (the device is made again, never reset), the states sent to
// a new device, the final release, the present and the lost-device check.
#include "Source/Library/Main/VrGraphFilter.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMask_Internal.h"
#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Shader.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_VertexDecl.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/Windows/VrGraphicsDDraw7.h"
#include "Source/Library/Main/Windows/VrInputWin.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {


namespace {

// While no device could be made again: the last try, in milliseconds.
LONGLONG g_LastRebuildTry = 0;

// Sets the pointer to null, so a second call does nothing and the recreation can tell that the
// object is gone. The stored pointer must be a COM interface.
void ReleasePointer(void*& object) {
  if (object) static_cast<IUnknown*>(object)->Release();
  object = nullptr;
}

// Every live handle of a type, lowest slot first, after its load job ended.
template <class Record, class Visit>
void ForEachLiveHandle(int type, Visit visit) {
  HandleTypeManager& manager = HandleTypeManagerTable[type];
  // A type whose handles were not set up, or were already taken down, has nothing to visit.
  if (!manager.InitializeFlag || !manager.Handle) return;
  for (int slot = manager.LowestUsedIndex; slot < manager.EndIndex && slot < manager.MaxNum; ++slot) {
    HandleHeader* record = manager.Handle[slot];
    if (!record) continue;
    // The number is kept rather than the record, since the record may be deleted while the load
    // job is waited for.
    const int handle = record->Handle;
    WaitHandleASyncLoadEnd(handle);
    // Looked up again after the wait; a handle that has gone in the meantime is skipped.
    if ((record = GetHandleRecordOfType(handle, type)) != nullptr) visit(reinterpret_cast<Record*>(record));
  }
}

// Releases the Direct3D objects alone. The entries keep their flags and sizes and the counts stay,
// which lets Graphics_D3D9_RecreateSysMemPools fill the same slots later.
void ReleasePoolObjects() {
  for (int i = 0, seen = 0; i < D3D9_SYSMEM_POOL_SIZE && seen < GD3D9.TexturePoolCount; ++i) {
    D3D9_SYSMEM_TEXTURE& entry = GD3D9.TexturePool[i];
    if (!entry.Valid) continue;
    ++seen;
    D3D9_ReleaseAndClear(entry.Texture);
  }
  for (int i = 0, seen = 0; i < D3D9_SYSMEM_POOL_SIZE && seen < GD3D9.SurfacePoolCount; ++i) {
    D3D9_SYSMEM_SURFACE& entry = GD3D9.SurfacePool[i];
    if (!entry.Valid) continue;
    ++seen;
    D3D9_ReleaseAndClear(entry.Surface);
  }
}

// Raised by hand for states that are sent straight to the device, past the setters of the state
// cache.
void KeepDrawSettingsChanged() { GD3D9.State.SettingsChanged = 1; }

// The front end's matrices as a restore found them: setting the draw target
// again resets them to the target's camera.  The world matrix is kept with
// the others, or a restore would leave the identity in its place.
struct KeptTransforms {
  MATRIX_D World, View, Projection, Viewport;
};

KeptTransforms KeepTransforms() {
  const GRAPHICS_TRANSFORM_STATE& t = g_DrawState.Transform;
  return KeptTransforms{t.World, t.View, t.Projection, CurrentViewportMatrixD()};
}

// The draw area and the kept matrices back in place; the projection as a
// user matrix.
void PutBackTransforms(const KeptTransforms& kept) {
  // The area comes first and the matrices after it, so whatever applying the area does to them is
  // overwritten by the kept ones.
  const RECT area = g_DrawState.RequestedDrawArea;
  ApplyDrawArea(int(area.left), int(area.top), int(area.right), int(area.bottom));
  SetWorldMatrixD(&kept.World);
  SetViewMatrixD(&kept.View);
  SetUserProjectionMatrixD(&kept.Projection);
  SetViewportMatrixD(&kept.Viewport);
}

// The rebuild after the release: 0, or -1 when no device could be made.
int Rebuild(int change) {
  // The order below matters: first the device, then the objects of the handles, then the draw
  // target that uses them, and last the states and matrices.
  if (Graphics_D3D9_Initialize() != 0) {
    WriteLogUTF16LE(u"Direct3D9 デバイスの再作成に失敗しました\n");
    g_GraphicsSystem.HardwareActive = 1;  // the check tries again
    // Starts the pause of one second that the lost-device check keeps between tries.
    g_LastRebuildTry = g_D3D9Clock();
    return -1;
  }
  Graphics_D3D9_RecreateHandleDeviceObjects();
  RecreateMaskLayerSurfaces();
  // Taken before the draw target is set, because that call resets the matrices.
  const KeptTransforms kept = KeepTransforms();
  // A copy, since setting the target may write to the slot it is read from.
  const RENDER_TARGET_SLOT target0 = g_DrawState.Targets[0];
  SetShaderRenderTarget(0, target0.Target, target0.SurfaceIndex, target0.MipLevel);
  Graphics_D3D9_SetupDeviceStates();
  ReleaseResetFlaggedGraphs();
  RunGraphRestoreHandler();
  // The restore handler may have drawn or changed states, so they are refreshed after it.
  Graphics_D3D9_State_RefreshAll();
  MDL_SetupAllVertexBuffers(0);
  ResendLightsToDevice();
  // After a mode change the matrices of the new target's camera stay; just a restore puts the old
  // ones back.
  if (change == 0) PutBackTransforms(kept);
  // Slot 0 was set above, so the further targets start at 1. Slots without a target are passed
  // over.
  for (int slot = 1; slot < g_GraphicsSystem.RenderTargetCount && slot < RENDER_TARGET_MAX; ++slot) {
    const RENDER_TARGET_SLOT& t = g_DrawState.Targets[slot];
    if (t.Target != 0) SetShaderRenderTarget(slot, t.Target, t.SurfaceIndex, t.MipLevel);
  }
  return 0;
}

}  // namespace

// Does nothing when no scene is open, so any code about to read, copy or present may call it
// first.
void Graphics_D3D9_EndOpenScene() {
  if (GD3D9.Direct3D9 && GD3D9.SceneOpen) {
    D3D9Dev_EndScene();
    GD3D9.SceneOpen = 0;
  }
}

void Graphics_D3D9_FlushAll(int async) {
  Graphics_Dispatch_FlushVertices(async);
  MDL_FlushDrawBatch();
}

// The handles themselves stay alive, and so do their numbers.
// Graphics_D3D9_RecreateHandleDeviceObjects is the counterpart that makes the objects again on the
// new device.
int Graphics_D3D9_ReleaseHandleDeviceObjects() {
  ForEachLiveHandle<GRAPH_HANDLE_RECORD>(GRAPH_HANDLE_TYPE, [](GRAPH_HANDLE_RECORD* graph) {
    if (!graph->Source) return;
    Graphics_Dispatch_ReleaseImageTextures(graph->Source);
    // A movie handle of -1 means that the image has no movie attached.
    if (graph->Source->MovieHandle != -1) MarkMovieSurfacesLost(graph->Source->MovieHandle);
  });
  ForEachLiveHandle<SHADOWMAP_HANDLE_RECORD>(SHADOWMAP_HANDLE_TYPE, [](SHADOWMAP_HANDLE_RECORD* map) {
    ReleasePointer(map->DepthTexture);
    ReleasePointer(map->TargetView);
    ReleasePointer(map->Texture);
  });
  ForEachLiveHandle<BUFFER_HANDLE_RECORD>(VERTEX_BUFFER_HANDLE_TYPE, Graphics_D3D9_ReleaseBufferObject);
  ForEachLiveHandle<BUFFER_HANDLE_RECORD>(INDEX_BUFFER_HANDLE_TYPE, Graphics_D3D9_ReleaseBufferObject);
  ForEachLiveHandle<SHADER_HANDLE_RECORD>(SHADER_HANDLE_TYPE,
                                          [](SHADER_HANDLE_RECORD* shader) { ReleasePointer(shader->Shader); });
  ReleasePoolObjects();
  return 0;
}

// Takes things down from the inside out: objects of the device, the device, Direct3D and the
// libraries. It does not touch what handles or pool entries own, so callers release that first.
int Graphics_D3D9_Terminate() {
  MDL_TerminateAllVertexBuffers();
  Graphics_D3D9_ReleaseVertexDeclarations();
  Graphics_D3D9_Shader_ReleaseAll();
  RestoreDesktopDisplayMode();
  D3D9_ReleaseAndClear(GD3D9.DepthBufferSurface);
  D3D9_ReleaseAndClear(GD3D9.SubBackBufferSurface);
  D3D9_ReleaseAndClear(GD3D9.SubBackBufferTexture);
  D3D9_ReleaseAndClear(GD3D9.BackBufferSurface);
  D3D9_ReleaseAndClear(GD3D9.RgbToMaxBrightTexture);
  GRAPHICS_D3D9_STATE_CACHE& cache = GD3D9.State;
  // The cache is cleared without a release, so it must not be the last owner of anything. Pointers
  // left here would refer to the old device after a rebuild.
  for (auto*& target : cache.RenderTargets) target = nullptr;
  cache.VertexDeclaration = nullptr;
  cache.VertexShader = nullptr;
  cache.PixelShader = nullptr;
  cache.VertexBuffer = nullptr;
  cache.IndexBuffer = nullptr;
  GD3D9.Draw.Texture = GD3D9.Draw.BlendTexture = nullptr;
  GD3D9.WhiteTexture = nullptr;
  D3D9Dev_Release();
  // Without this a later call to end the scene would still think one is open.
  GD3D9.SceneOpen = 0;
  D3D9_Release();
  DDraw7_Release();
  // Comes last, because releasing the interfaces runs code inside the library.
  D3D9_FreeDLL();
  return 0;
}

// The release that a rebuild can follow: handles and pool entries survive without their objects.
int Graphics_D3D9_ReleaseDeviceObjects() {
  ReleaseMaskLayerSurfaces();
  Graphics_D3D9_ReleaseHandleDeviceObjects();
  return Graphics_D3D9_Terminate();
}

// The final release. Unlike the one before a rebuild, it also frees the pool entries themselves,
// held ones included, and the shader pack.
int Graphics_D3D9_ReleaseSystem() {
  Graphics_D3D9_ReleaseHandleDeviceObjects();
  Graphics_D3D9_ReleaseSysMemPools();
  Graphics_D3D9_Terminate();
  Graphics_D3D9_ReleaseShaderPack();
  // Tells the lost-device check that a missing device is intended, so it does not try to make one.
  g_GraphicsSystem.HardwareActive = 0;
  return 0;
}

// With change at 1 the new screen values are stored between release and rebuild, so the new device
// is made with them. Otherwise the old values stay and the input system is started again.
int Graphics_D3D9_RestoreOrChangeSetup(int change, int width, int height, int colorBits, int refreshRate) {
  Graphics_Dispatch_ReleaseDeviceObjects();
  if (change == 1) {
    SetScreenSizeValues(width, height);
    g_GraphicsScreen.RefreshRate = refreshRate;
    g_GraphicsScreen.ColorBits = colorBits;
    MemImg_SetDefaultColorType(colorBits == 32 ? 1 : 0);
  } else {
    InputSystem_Terminate();
    InputSystem_Initialize();
  }
  // The requested mode takes effect here, while no device exists.
  g_GraphicsScreen.FullScreenResolutionMode = g_GraphicsScreen.RequestedFullScreenResolutionMode;
  return Rebuild(change);
}

int Graphics_D3D9_SetupDeviceStates() {
  // A restored device starts without the filters' shaders and gamma graph.
  ResetFilterShaderHandles();
  if (!GD3D9.Device) return -1;
  GRAPHICS_D3D9_STATE_CACHE& s = GD3D9.State;
  GRAPHICS_D3D9_DRAW_SETTINGS& d = GD3D9.Draw;
  D3D9Dev_SetRenderState(D3DRS_DITHERENABLE, 0);
  // A new device has default states while the cache still has the old values. Without the force
  // flag, setters that compare with the cache would skip values the device has not received.
  s.ForceAll = 1;
  s.SettingsChanged = 1;
  Graphics_D3D9_SetDrawTexture(nullptr);
  // Sends the current settings again instead of defaults, so drawing continues as before the loss.
  Graphics_D3D9_SetDrawBlendInfo(d.BlendMode, d.CustomBlend, d.AlphaTestImageFlag, d.AlphaChannelFlag);
  Graphics_D3D9_State_SetCullMode(s.CullMode);
  Graphics_D3D9_State_SetSamplingMode(s.SamplingMode);
  Graphics_D3D9_State_SetShadeMode(s.ShadeMode);
  Graphics_D3D9_State_SetMaxAnisotropy(s.MaxAnisotropy, -1);
  for (int i = 0; i < 8; ++i) {
    Graphics_D3D9_State_SetTextureAddressU(s.Samplers[i].AddressU, i);
    Graphics_D3D9_State_SetTextureAddressV(s.Samplers[i].AddressV, i);
    Graphics_D3D9_State_SetTextureAddressW(s.Samplers[i].AddressW, i);
    Graphics_D3D9_State_SetTextureTransform(s.TextureTransforms[i].Use, &s.TextureTransforms[i].Matrix, i);
  }
  Graphics_D3D9_State_SetFogEnable(s.FogEnable);
  Graphics_D3D9_State_SetFogVertexMode(s.FogVertexMode);
  Graphics_D3D9_State_SetFogColor(DWORD(s.FogColor));
  Graphics_D3D9_State_SetFogStartEnd(s.FogStart, s.FogEnd);
  Graphics_D3D9_State_SetFogDensity(s.FogDensity);
  // These states go straight to the device from the cached values, without changing the cache.
  const DWORD direct[][2] = {{D3DRS_ZENABLE, DWORD(s.ZEnable == 1 ? 1 : 0)},
                             {D3DRS_ZWRITEENABLE, DWORD(s.ZWriteEnable)},
                             {D3DRS_ZFUNC, DWORD(s.ZFunc)},
                             {D3DRS_DEPTHBIAS, DWORD(s.DepthBias)},
                             {D3DRS_FILLMODE, DWORD(s.FillMode)}};
  for (const auto& state : direct) {
    D3D9Dev_SetRenderState(state[0], state[1]);
    KeepDrawSettingsChanged();
  }
  ResendTransforms();
  Graphics_D3D9_State_SetMaterial(&s.Material);
  D3D9Dev_SetRenderState(D3DRS_SPECULARENABLE, DWORD(s.SpecularEnable));
  Graphics_D3D9_State_SetDiffuseMaterialSource(s.DiffuseFromVertex);
  Graphics_D3D9_State_SetSpecularMaterialSource(s.SpecularFromVertex);
  // Turns a part from 0 to 1 into a byte, cutting off the fraction: 1.0 gives 255 and 0.5 gives
  // 127.
  auto channel = [](float v) { return DWORD(int(v * 255.0f)) & 0xFF; };
  // The cached ambient colour is stored as red, green, blue, alpha and packed here with alpha on
  // top.
  Graphics_D3D9_State_SetAmbient((channel(s.Ambient[3]) << 24) | (channel(s.Ambient[0]) << 16) |
                                 (channel(s.Ambient[1]) << 8) | channel(s.Ambient[2]));
  Graphics_D3D9_Shader_UpdateVariantIndexes();
  D3D9Dev_SetRenderState(D3DRS_LIGHTING, DWORD(s.Lighting));
  // The highest index is inclusive. Slots whose type is 0 hold no light and are not sent.
  for (int slot = 0; slot <= s.LightEnableMaxIndex && slot < D3D9_LIGHT_NUM; ++slot)
    if (s.Lights[slot].Type != 0) {
      Graphics_D3D9_State_SetLight(slot, &s.Lights[slot]);
      Graphics_D3D9_State_SetLightEnable(slot, s.LightEnable[slot]);
    }
  const RECT& area = g_DrawState.DrawArea;
  const D3DVIEWPORT9 viewport{
      DWORD(area.left), DWORD(area.top), DWORD(area.right - area.left), DWORD(area.bottom - area.top), 0.0f, 1.0f};
  Graphics_D3D9_State_SetViewport(&viewport);
  Graphics_D3D9_State_SetScissorRect(&area);
  for (unsigned stage = 0; stage < GD3D9.TextureStageCount && stage < unsigned(D3D9_STAGE_NUM); ++stage) {
    // Each stage reads the texture coordinate set of its own number, and the cache is told the
    // same.
    D3D9Dev_SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
    s.Stages[stage].TextureCoordIndex = int(stage);
  }
  Graphics_D3D9_State_RefreshAll();
  // Dropped at the end, so later calls can again skip states that have not changed.
  s.ForceAll = 0;
  return 0;
}

// Sends the current draw settings again to a device that still exists, with the force flag up for
// just these calls.
int Graphics_D3D9_ResetDrawStates() {
  if (!GD3D9.Device) return -1;
  Graphics_D3D9_State_RefreshAll();
  GRAPHICS_D3D9_DRAW_SETTINGS& d = GD3D9.Draw;
  GD3D9.State.ForceAll = 1;
  Graphics_D3D9_SetDrawBlendInfo(d.BlendMode, d.CustomBlend, d.AlphaTestImageFlag, d.AlphaChannelFlag);
  Graphics_D3D9_PrepareDraw(0);
  GD3D9.State.ForceAll = 0;
  return 0;
}

int Graphics_D3D9_ResolveRenderSurface(GRAPHICS_D3D9_TEXTURE* texture, int surface) {
  // A texture without a separate render surface was drawn to directly, so there is nothing to copy
  // and the result is still 0.
  if (!texture || !texture->RenderSurface || surface < 0 || surface > 5) return 0;
  D3D9Dev_StretchRect(texture->RenderSurface, nullptr, texture->Surfaces[surface], nullptr, D3DTEXF_NONE);
  return 0;
}

int Graphics_D3D9_Present() {
  // Full-screen mode 2 is the one case that does not ask for a sub back buffer here, as it needs
  // no scaling.
  if (IsWindowModeActive() || GetFullScreenResolutionMode() != 2) Graphics_D3D9_SetupSubBackBuffer();
  return Graphics_D3D9_PresentFromSubBackBuffer();
}

// The result is 1 when a reset was started and 0 when the device is fine or the next try is not
// due.
int Graphics_D3D9_CheckDeviceLost() {
  if (!GD3D9.Device) {
    // A rebuild that failed is tried again, at most once a second.
    if (!g_GraphicsSystem.HardwareActive) return 0;
    const LONGLONG now = g_D3D9Clock();
    // After a try at 5000, a call at 5999 returns and one at 6000 tries again. The second test
    // lets a clock that has gone backwards start a try at once instead of blocking them.
    if (now - g_LastRebuildTry < 1000 && now >= g_LastRebuildTry) return 0;
    g_LastRebuildTry = now;
    ResetGraphicsDevice();
    return 1;
  }
  // An open scene is ended first, so a reset does not start in the middle of one.
  Graphics_D3D9_EndOpenScene();
  if (D3D9Dev_TestCooperativeLevel() == 0) return 0;
  ResetGraphicsDevice();
  return 1;
}

int Graphics_D3D9_RecreateHandleDeviceObjects() {
  // The pools come first, because transfers into the textures made below go through them.
  Graphics_D3D9_RecreateSysMemPools();
  ForEachLiveHandle<GRAPH_HANDLE_RECORD>(GRAPH_HANDLE_TYPE, [](GRAPH_HANDLE_RECORD* graph) {
    if (graph->Source) Graphics_Dispatch_CreateImageTextures(graph->Source, 0);
  });
  ForEachLiveHandle<SHADOWMAP_HANDLE_RECORD>(
      SHADOWMAP_HANDLE_TYPE, [](SHADOWMAP_HANDLE_RECORD* map) { Graphics_D3D9_CreateShadowMapTexture(map, 0); });
  // The last argument tells the two kinds apart: 0 for vertex buffers here, 1 for index buffers
  // below.
  ForEachLiveHandle<BUFFER_HANDLE_RECORD>(
      VERTEX_BUFFER_HANDLE_TYPE, [](BUFFER_HANDLE_RECORD* buffer) { Graphics_D3D9_CreateBufferObject(buffer, 0); });
  ForEachLiveHandle<BUFFER_HANDLE_RECORD>(
      INDEX_BUFFER_HANDLE_TYPE, [](BUFFER_HANDLE_RECORD* buffer) { Graphics_D3D9_CreateBufferObject(buffer, 1); });
  ForEachLiveHandle<SHADER_HANDLE_RECORD>(SHADER_HANDLE_TYPE, [](SHADER_HANDLE_RECORD* shader) {
    // A shader is made again from the code kept in its handle. Without code there is nothing to
    // make it from, and one that still exists is not made twice.
    if (!shader->Code || shader->Shader) return;
    const DWORD* code = static_cast<const DWORD*>(shader->Code);
    if (shader->Kind == 1) {
      IDirect3DPixelShader9* made = nullptr;
      // If the creation fails the pointer stays null while the handle itself lives on.
      if (D3D9Dev_CreatePixelShader(code, &made) == D3D_OK) shader->Shader = made;
    } else {
      IDirect3DVertexShader9* made = nullptr;
      if (D3D9Dev_CreateVertexShader(code, &made) == D3D_OK) shader->Shader = made;
    }
  });
  return 0;
}

}  // namespace ViRer

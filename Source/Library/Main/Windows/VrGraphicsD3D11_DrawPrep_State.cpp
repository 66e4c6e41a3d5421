// Draw preparation: each piece of device state that the front end's draw
// state asks for and the device does not have yet goes through its setter;
// and the whole state sent again after the device was restored.
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"

namespace ViRer {

namespace {

D3D11_STATE_CACHE& S() { return GD3D11.State; }
D3D11_FIXED_FUNCTION_STATE& F() { return g_D3D11FixedFunction; }
D3D11_DRAW_SETTINGS_STATE& D() { return g_D3D11DrawSettings; }
const GRAPHICS_DRAW_STATE& Front() { return g_DrawState; }

// The front end keeps these as raw storage that is copied with memcpy, so a size mismatch has to
// stop the build.
static_assert(sizeof(MATERIAL_PARAM) == sizeof(g_DrawState.Material));
static_assert(sizeof(MATRIX) == sizeof(g_DrawState.TextureTransform));

// A changed light set goes to the device whole: the lights in use, their
// slots and the lighting switch.
void ApplyFrontEndLights() {
  g_DrawState.LightSetChanged = 0;
  ApplyLightsToDevice();
}

void PrepareLighting(unsigned flags) {
  // LightSetChanged is looked at only when the draw is lit. A change made during unlit draws stays
  // pending until the next lit one.
  if ((flags & D3D11_PREP_LIGHTING) && !Front().LightingOff) {
    if (Front().LightSetChanged)
      ApplyFrontEndLights();
    else if (!F().Lighting)
      Graphics_D3D11_State_SetLighting(1);
  } else if (F().Lighting) {
    Graphics_D3D11_State_SetLighting(0);
  }
  if (Front().MaterialChanged) {
    g_DrawState.MaterialChanged = 0;
    MATERIAL_PARAM material;
    std::memcpy(&material, Front().Material, sizeof material);
    Graphics_D3D11_State_SetMaterial(&material);
  }
  // Source 0 means the colour comes from the vertex, so the test turns the front end's number into
  // the on/off value that the setters take.
  const int diffuse = Front().MaterialColorSource[0] == 0, specular = Front().MaterialColorSource[1] == 0;
  if (F().DiffuseFromVertex != diffuse) Graphics_D3D11_State_SetDiffuseFromVertex(diffuse);
  if (F().SpecularFromVertex != specular) Graphics_D3D11_State_SetSpecularFromVertex(specular);
  const int specularOn = (flags & D3D11_PREP_SPECULAR) && !Front().SpecularOff;
  if (F().SpecularEnable != specularOn) Graphics_D3D11_State_SetSpecularEnable(specularOn);
}

void PrepareDepth(unsigned flags) {
  // The four entries are enable, write, comparison function and bias. With depth off, the function
  // and bias are left as they are and get compared again when depth is next turned on.
  const int* depth = (flags & D3D11_PREP_DEPTH_3D) ? Front().Depth3D : Front().Depth2D;
  D3D11_DEPTH_STENCIL_DESC& cached = S().DepthStencilDesc;
  if (depth[0]) {
    if (!cached.DepthEnable) Graphics_D3D11_State_SetDepthEnable(TRUE);
    const int write = depth[1] != 0;
    if ((cached.DepthWriteMask != 0) != write) Graphics_D3D11_State_SetDepthWriteEnable(write);
    if (cached.DepthFunc != depth[2]) Graphics_D3D11_State_SetDepthFunc(depth[2]);
    if (S().RasterizerDesc.DepthBias != depth[3]) Graphics_D3D11_State_SetDepthBias(depth[3]);
    return;
  }
  if (cached.DepthEnable) Graphics_D3D11_State_SetDepthEnable(FALSE);
  // The cached description is edited directly here, so the steps around it are done by hand:
  // queued vertices go out under the old mask first, then the state is marked dirty so that the
  // change is picked up.
  if (cached.DepthWriteMask) {
    Graphics_Dispatch_FlushVertices(0);
    S().DepthStencilDirty = 1;
    cached.DepthWriteMask = 0;
    S().PrepareNeeded = 1;
  }
}

void PrepareDrawSettings(unsigned flags) {
  int alpha = 0, trans = 0;
  // The transparency flags depend on the kind of draw as well as on the front end's state, so they
  // are worked out anew for each preparation.
  Graphics_D3D11_DrawAlphaFlags(flags, Front().BlendMode, Front().SamplingMode, &alpha, &trans);
  // Each setter returns at once when its values are stored already.
  Graphics_D3D11_SetDrawIgnoreColor(Front().IgnoreColor);
  Graphics_D3D11_SetDrawKeepTargetAlpha(Front().KeepTargetAlpha);
  Graphics_D3D11_SetDrawBlendMode(Front().BlendMode, Front().BlendCustom, trans, alpha);
  Graphics_D3D11_SetDrawAlphaTest(Front().AlphaTestMode, Front().AlphaTestRef);
  // True when another pixel shader was set since BindChoice last ran, for example by a different
  // kind of draw. The settings are then applied again although none of them changed. Without a
  // first textured shader the check is skipped.
  const bool shaderReplaced = GD3D11.TexPixelShader[0] && S().PixelShader != D().BoundPixelShader;
  // This must follow the setters, since they are what raises ShaderDirty.
  if (D().ShaderDirty || D().TextureChanged || shaderReplaced) Graphics_D3D11_ApplyDrawSettings();
}

void PrepareSampling() {
  if (S().DrawMode != Front().SamplingMode) Graphics_D3D11_State_SetDrawMode(Front().SamplingMode);
  // Limited to 1 to 16 before the comparison, so a request of 0 counts as 1 and 32 as 16, and
  // neither is sent again at every preparation.
  const int anisotropy = Front().MaxAnisotropy < 1 ? 1 : Front().MaxAnisotropy > 16 ? 16 : Front().MaxAnisotropy;
  if (S().AllSamplerMaxAnisotropy != anisotropy) Graphics_D3D11_State_SetMaxAnisotropy(anisotropy, -1);
}

int DeviceCullMode(int frontEndMode) {
  return frontEndMode == 1 ? D3D11_CULL_BACK : frontEndMode == 2 ? D3D11_CULL_FRONT : D3D11_CULL_NONE;
}

void PrepareCull(unsigned flags) {
  D3D11_RASTERIZER_DESC& cached = S().RasterizerDesc;
  if (flags & D3D11_PREP_CULL) {
    // The two sides number the modes differently: front end 1 is back culling, which is 3 in
    // Direct3D. The comparison needs the converted value, while the setter takes the front end's
    // own number.
    if (cached.CullMode != DeviceCullMode(Front().CullMode)) Graphics_D3D11_State_SetCullMode(Front().CullMode);
    return;
  }
  // Draws without the cull flag always run with culling off. The cache is changed directly, so
  // queued vertices are flushed before the mode changes.
  if (cached.CullMode == D3D11_CULL_NONE || !GD3D11.Device) return;
  Graphics_Dispatch_FlushVertices(0);
  S().RasterizerDirty = 1;
  cached.CullMode = D3D11_CULL_NONE;
  S().PrepareNeeded = 1;
}

void PrepareTextureTransform() {
  // The matrix is sent once and then skipped until the front end lowers TextureTransformApplied
  // again.
  if (Front().TextureTransformApplied) return;
  MATRIX matrix;
  std::memcpy(&matrix, Front().TextureTransform, sizeof matrix);
  Graphics_D3D11_State_SetTextureTransform(Front().TextureTransformUse, &matrix);
  g_DrawState.TextureTransformApplied = 1;
  S().PrepareNeeded = 1;
}

void PrepareAddressModes(unsigned flags) {
  // Without the flag only the first four slots are forced to clamp; the other slots keep their
  // modes.
  if (!(flags & D3D11_PREP_ADDRESS_MODES)) {
    for (int slot = 0; slot < 4; ++slot) {
      const D3D11_SAMPLER_DESC& cached = S().SamplerDesc[slot];
      if (cached.AddressU != D3D11_TEXTURE_ADDRESS_CLAMP || cached.AddressV != D3D11_TEXTURE_ADDRESS_CLAMP)
        Graphics_D3D11_State_SetTextureAddress(D3D11_TEXTURE_ADDRESS_CLAMP, slot);
    }
    return;
  }
  for (int slot = 0; slot < 16; ++slot) {
    const D3D11_SAMPLER_DESC& cached = S().SamplerDesc[slot];
    const int u = Front().TextureAddressU[slot], v = Front().TextureAddressV[slot];
    if (u == v) {
      if (cached.AddressU != u || cached.AddressV != u) Graphics_D3D11_State_SetTextureAddress(u, slot);
      continue;
    }
    if (cached.AddressU != u) Graphics_D3D11_State_SetTextureAddressU(u, slot);
    if (cached.AddressV != v) Graphics_D3D11_State_SetTextureAddressV(v, slot);
  }
}

}  // namespace

void Graphics_D3D11_PrepareDraw(unsigned flags) {
  if (!GD3D11.Device) return;
  // Both flags are lowered before the work starts. A setter that raises PrepareNeeded along the
  // way thus keeps it up, and the next draw prepares again.
  S().PrepareNeeded = 0;
  g_DrawState.Changed = 0;
  PrepareLighting(flags);
  // Depth must come before the draw settings, because the shader choice reads whether the depth
  // test is on from the cached state.
  PrepareDepth(flags);
  if (S().RasterizerDesc.FillMode != Front().FillMode) Graphics_D3D11_State_SetFillMode(Front().FillMode);
  const int fog = (flags & D3D11_PREP_FOG) ? Front().FogEnable : 0;
  if (F().FogEnable != fog) Graphics_D3D11_State_SetFogEnable(fog);
  // With this flag the blend, alpha test and shader choice stay as they are, and only the
  // remaining state is brought up to date.
  if (!(flags & D3D11_PREP_KEEP_SETTINGS)) PrepareDrawSettings(flags);
  PrepareSampling();
  PrepareCull(flags);
  PrepareTextureTransform();
  PrepareAddressModes(flags);
  D().LastPrepFlags = flags;
}

void Graphics_D3D11_PrepareDrawIfNeeded(unsigned flags) {
  // The flags are compared too, because the same front-end state leads to different device state
  // for different kinds of draw, such as 2D and 3D depth. The draw colour is updated whether or
  // not a preparation ran.
  if (g_DrawState.Changed || S().PrepareNeeded || flags != D().LastPrepFlags) Graphics_D3D11_PrepareDraw(flags);
  Graphics_D3D11_UpdateDrawColor();
}

namespace {

void RefreshSamplers() {
  // A cached value below 1 is no usable setting, so the front end's value stands in for it.
  const int anisotropy = S().AllSamplerMaxAnisotropy >= 1 ? S().AllSamplerMaxAnisotropy : Front().MaxAnisotropy;
  Graphics_D3D11_State_SetMaxAnisotropy(anisotropy, -1);
  for (int slot = 0; slot < 16; ++slot) {
    // A copy rather than a reference, so the values still to be sent cannot change while the
    // setters work on the same slot.
    const D3D11_SAMPLER_DESC cached = S().SamplerDesc[slot];
    if (Graphics_D3D11_State_SetTextureAddressU(cached.AddressU, slot) == 0 &&
        Graphics_D3D11_State_SetTextureAddressV(cached.AddressV, slot) == 0)
      Graphics_D3D11_State_SetTextureAddressW(cached.AddressW, slot);
  }
}

void RefreshFixedFunction() {
  // Copied whole for the same reason: the setters below work on the state these values come from.
  const D3D11_FIXED_FUNCTION_STATE cached = F();
  Graphics_D3D11_State_SetTextureTransform(cached.TextureTransformEnable, &cached.TextureTransform);
  Graphics_D3D11_State_SetPrimitiveTopology(S().Topology);
  Graphics_D3D11_State_SetFogColor(cached.FogColor);
  Graphics_D3D11_State_SetFogStartEnd(cached.FogStart, cached.FogEnd);
  Graphics_D3D11_State_UpdateFogConstants();
  ResendTransforms();
  if (cached.AntiViewportMatrixSet) Graphics_D3D11_State_SetAntiViewportMatrix(&cached.AntiViewportMatrix);
  Graphics_D3D11_State_UpdateLightColors();
  Graphics_D3D11_State_SetLighting(cached.Lighting);
  for (int light = 0; light < 6; ++light) {
    // Only lights that were on are sent again, each with its parameters before it is enabled.
    if (!cached.LightEnabled[light]) continue;
    Graphics_D3D11_State_SetLightState(light, &cached.Lights[light]);
    Graphics_D3D11_State_SetLightEnable(light, 1);
  }
}

}  // namespace

int Graphics_D3D11_ResetDrawStates() {
  if (!GD3D11.Device) return -1;
  Graphics_D3D11_State_RefreshAll();
  // From here until the flag is lowered, the setters send their values even though they match what
  // is stored.
  S().ForceRefresh = 1;
  const D3D11_DRAW_SETTINGS_STATE& d = D();
  // The setter copies its argument into BlendCustom, and std::copy must not be given a destination
  // inside its own source range, so a separate array is passed.
  const int custom[7] = {d.BlendCustom[0], d.BlendCustom[1], d.BlendCustom[2], d.BlendCustom[3],
                         d.BlendCustom[4], d.BlendCustom[5], d.BlendCustom[6]};
  Graphics_D3D11_SetDrawBlendMode(d.Settings.BlendMode, custom, d.Settings.UseTransColor, d.Settings.UseAlphaChannel);
  Graphics_D3D11_SetDrawAlphaTest(d.Settings.AlphaTestMode, d.Settings.AlphaTestRef);
  Graphics_D3D11_SetDrawIgnoreColor(d.Settings.IgnoreColor);
  Graphics_D3D11_SetDrawKeepTargetAlpha(d.KeepTargetAlpha);
  Graphics_D3D11_State_SetDrawMode(S().DrawMode);
  // Flags of 0 prepare a plain 2D draw: no lighting, fog or culling, 2D depth and clamped
  // addressing. The transparency flags sent above also end at 0. ForceRefresh is still up, so the
  // settings are applied in full here.
  Graphics_D3D11_PrepareDraw(0);
  S().ForceRefresh = 0;
  return 0;
}

int Graphics_D3D11_RefreshDrawSettings() {
  if (!GD3D11.Device) return -1;
  D3D11_DRAW_SETTINGS_STATE& d = D();
  S().ForceRefresh = 1;
  d.TextureChanged = 1;
  if (d.Texture) d.ShaderDirty = 1;
  // The main texture is forgotten, so later setters and the shader choice see an untextured draw.
  // The blend texture is kept.
  d.Texture = nullptr;
  d.TextureView = nullptr;
  d.Settings.HasTexture = 0;
  // Queued vertices are dropped, not drawn. This has to happen before the setters below, since
  // they flush whatever is still counted.
  g_D3D11Batch.Count = 0;
  g_D3D11Batch.Cursor = static_cast<BYTE*>(g_D3D11Batch.Mapped);
  const int custom[7] = {d.BlendCustom[0], d.BlendCustom[1], d.BlendCustom[2], d.BlendCustom[3],
                         d.BlendCustom[4], d.BlendCustom[5], d.BlendCustom[6]};
  // Transparency is sent as 0 because no texture is set any more; the next preparation works it
  // out again from its flags.
  Graphics_D3D11_SetDrawBlendMode(d.Settings.BlendMode, custom, 0, 0);
  Graphics_D3D11_SetDrawIgnoreColor(d.Settings.IgnoreColor);
  Graphics_D3D11_SetDrawIgnoreTextureAlpha(d.IgnoreTextureAlpha);
  Graphics_D3D11_SetDrawPixelSwitch(d.PixelSwitch);
  Graphics_D3D11_SetDrawKeepTargetAlpha(d.KeepTargetAlpha);
  RefreshSamplers();
  RefreshFixedFunction();
  S().ForceRefresh = 0;
  // Runs after ForceRefresh is lowered, unlike in Graphics_D3D11_ResetDrawStates, where it comes
  // first. No preparation is made here; the setters above have raised PrepareNeeded, so the next
  // draw does it.
  Graphics_D3D11_State_RefreshAll();
  return 0;
}

}  // namespace ViRer

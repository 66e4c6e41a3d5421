// Direct3D 9 draw preparation: the front end's drawing state copied into
// the draw settings and the state cache before a primitive, the refresh of
// every cached state, and the draws of a caller's vertex lists.
#include "Source/Library/Main/Windows/VrGraphicsD3D9_DrawPrep.h"

#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Blend.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/VrGraphics_DispatchShape.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"

namespace ViRer {

namespace {

// Turns the front end's drawing state and a set of prepare flags into device states. A draw picks
// its texture, asks Graphics_D3D9_NeedsPrepare whether anything has changed since the last
// preparation, and if so runs Graphics_D3D9_PrepareDraw, whose helpers handle lighting, depth,
// blending, culling and addressing in turn. They share the state cache, the draw settings and
// g_DrawState, whose changed marks decide how much work the next draw does. User-shader draws add
// their own blending, constants and shaders on top, and the vertex-list draws send the caller's
// array straight away.
GRAPHICS_D3D9_STATE_CACHE& S() { return GD3D9.State; }
GRAPHICS_D3D9_DRAW_SETTINGS& D() { return GD3D9.Draw; }
const GRAPHICS_DRAW_STATE& F() { return g_DrawState; }

D3DMATERIAL9 FrontMaterial() {
  D3DMATERIAL9 m{};
  // 17 floats: four RGBA colours, then the specular power at index 16.
  const float* f = F().Material;
  m.Diffuse = {f[0], f[1], f[2], f[3]};
  m.Ambient = {f[4], f[5], f[6], f[7]};
  m.Specular = {f[8], f[9], f[10], f[11]};
  m.Emissive = {f[12], f[13], f[14], f[15]};
  m.Power = f[16];
  return m;
}

void PrepareLighting(unsigned flags) {
  if ((flags & D3D9_PREPARE_LIT_3D) && !F().LightingOff) {
    if (F().LightSetChanged) {
      ApplyLightsToDevice();
    } else if (!S().Lighting) {
      Graphics_D3D9_State_SetLighting(1);
    }
    // The mark is cleared here only in a lit draw, so a material changed during unlit drawing is
    // still sent at the next lit one.
    if (F().MaterialChanged) {
      g_DrawState.MaterialChanged = 0;
      D3DMATERIAL9 material = FrontMaterial();
      Graphics_D3D9_State_SetMaterial(&material);
    }
    Graphics_D3D9_State_SetDiffuseMaterialSource(1);
    Graphics_D3D9_State_SetSpecularMaterialSource(1);
  } else if (S().Lighting) {
    Graphics_D3D9_State_SetLighting(0);
  }
}

void PrepareDepth(unsigned flags) {
  const int* depth = F().Depth3D;
  if ((flags & D3D9_PREPARE_DEPTH_3D) && depth[0] != 0) {
    Graphics_D3D9_State_SetZEnable(depth[0]);
    Graphics_D3D9_State_SetZWriteEnable(depth[1]);
    Graphics_D3D9_State_SetZFunc(depth[2]);
    Graphics_D3D9_State_SetDepthBias(depth[3]);
  } else if (flags & D3D9_PREPARE_DEPTH_3D) {
    // With depth off, Direct3D neither tests nor writes, so the other cached depth states can stay
    // as they are.
    Graphics_D3D9_State_SetZEnable(0);
  } else {
    Graphics_D3D9_State_SetZEnable(0);
    Graphics_D3D9_State_SetZWriteEnable(0);
  }
}

bool BrightNotWhite() { return F().Bright[0] != 255 || F().Bright[1] != 255 || F().Bright[2] != 255; }

void PrepareBlending(unsigned flags, bool programmable) {
  // Reads the cached specular state, so Graphics_D3D9_PrepareDraw must set that first. A 3D-depth
  // draw with specular on goes without the library pixel shaders.
  bool useShaders = !((flags & D3D9_PREPARE_DEPTH_3D) && S().SpecularEnable);
  if (!(flags & D3D9_PREPARE_CALLER_BLEND)) {
    int alphaChannel = 0, alphaTest = 0;
    bool imageAlpha = flags & (D3D9_PREPARE_ALPHA_CHANNEL | D3D9_PREPARE_ALPHA_TEST);
    if ((flags & D3D9_PREPARE_TEXTURED) && (flags & D3D9_PREPARE_TRANS) && imageAlpha) {
      int mode = F().BlendMode;
      // Here blending by image alpha is forced and the test stays off. Otherwise the image's own
      // flags decide: with blend mode 0, sampling mode 0 and a test-only image, alphaTest is 1 and
      // alphaChannel 0; with blend mode 1 the same image gets 0 and 1.
      if ((mode != 0 && mode != 8) || (!(flags & D3D9_PREPARE_WHOLE_PIXELS) && F().SamplingMode == 1)) {
        alphaChannel = 1;
      } else {
        alphaChannel = (flags & D3D9_PREPARE_ALPHA_CHANNEL) ? 1 : 0;
        alphaTest = (flags & D3D9_PREPARE_ALPHA_TEST) ? 1 : 0;
      }
    }
    Graphics_D3D9_SetDrawColorModulate((flags & D3D9_PREPARE_VERTEX_COLOR) || BrightNotWhite() ? 1 : 0);
    Graphics_D3D9_SetDrawAlphaModulate((flags & D3D9_PREPARE_VERTEX_ALPHA) || F().BlendMode != 0 ? 1 : 0);
    Graphics_D3D9_SetDrawBlendInfo(F().BlendMode, F().BlendCustom, alphaTest, alphaChannel);
    Graphics_D3D9_SetDrawAlphaTest(F().AlphaTestMode, F().AlphaTestRef);
    bool dirty = D().BlendDirty || D().TextureDirty;
    // A clean description is still applied when the bound pixel shader is of the wrong kind; where
    // shaders are not usable the kind is ignored.
    bool shaderMismatch = programmable && (S().PixelShaderIsLibrary != 0) != useShaders;
    if (dirty || shaderMismatch) Graphics_D3D9_State_ApplyBlendInfo(nullptr, 0, 1, useShaders);
    return;
  }
  if (programmable && (S().PixelShaderIsLibrary != 0) != useShaders) {
    Graphics_D3D9_State_ApplyBlendInfo(nullptr, 0, 1, useShaders);
  }
}

void PrepareCulling(unsigned flags) {
  if (flags & D3D9_PREPARE_CULL) {
    Graphics_D3D9_State_SetCullMode(F().CullMode);
  } else if (S().CullMode != 0) {
    // Comes before the render state changes, so that what is still queued is drawn with the old
    // culling.
    Graphics_D3D9_State_FlushBeforeChange();
    D3D9Dev_SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The cache keeps no culling as 0, while D3DCULL_NONE itself is 1.
    S().CullMode = 0;
    S().SettingsChanged = 1;
  }
}

void PrepareTextureTransform() {
  if (F().TextureTransformApplied) return;
  D3DMATRIX matrix;
  std::memcpy(&matrix, F().TextureTransform, sizeof(matrix));
  Graphics_D3D9_State_SetTextureTransform(F().TextureTransformUse, &matrix, -1);
  g_DrawState.TextureTransformApplied = 1;
  S().SettingsChanged = 1;
}

void PrepareAddressModes(unsigned flags) {
  if (flags & D3D9_PREPARE_ADDRESS_MODES) {
    for (int stage = 0; stage < 8; ++stage) {
      // A front-end value of 0 means no choice, and the stage keeps the mode it has.
      int u = F().TextureAddressU[stage], v = F().TextureAddressV[stage];
      if (u && S().Samplers[stage].AddressU != u) Graphics_D3D9_State_SetTextureAddressU(u, stage);
      if (v && S().Samplers[stage].AddressV != v) Graphics_D3D9_State_SetTextureAddressV(v, stage);
    }
    return;
  }
  // Without the flag the first four stages are forced to clamp; stages 4 to 7 are left alone.
  for (int stage = 0; stage < 4; ++stage) {
    const D3D9_SAMPLER_CACHE& sampler = S().Samplers[stage];
    if (sampler.AddressU != int(D3DTADDRESS_CLAMP) || sampler.AddressV != int(D3DTADDRESS_CLAMP)) {
      Graphics_D3D9_State_SetTextureAddress(D3DTADDRESS_CLAMP, stage);
    }
  }
}

}  // namespace

void Graphics_D3D9_PrepareDraw(unsigned flags) {
  S().SettingsChanged = 0;
  g_DrawState.Changed = 0;
  bool programmable = g_GraphicsSystem.ShadersUsable != 0;
  if (!(flags & D3D9_PREPARE_KEEP_SHADERS)) {
    Graphics_D3D9_State_ResetVertexShader(1);
    // A library pixel shader may stay bound, since PrepareBlending judges it later; another one
    // must go, or it would run in this draw.
    if ((S().PixelShader && !S().PixelShaderIsLibrary) || S().ForceAll) {
      D3D9Dev_SetPixelShader(nullptr);
      S().PixelShader = nullptr;
      S().PixelShaderIsLibrary = 0;
      S().SettingsChanged = 1;
    }
  }
  // Forgotten so that the next buffered draw binds them again. Direct3D itself clears stream 0
  // after DrawPrimitiveUP, which the list draws use.
  S().IndexBuffer = nullptr;
  S().VertexBuffer = nullptr;
  S().VertexStride = 0;
  PrepareLighting(flags);
  Graphics_D3D9_State_SetSpecularEnable((flags & D3D9_PREPARE_SPECULAR) ? 1 : 0);
  PrepareDepth(flags);
  Graphics_D3D9_State_SetFillMode(F().FillMode);
  Graphics_D3D9_State_SetFogEnable((flags & D3D9_PREPARE_FOG) ? F().FogEnable : 0);
  PrepareBlending(flags, programmable);
  Graphics_D3D9_State_SetShadeMode((flags & D3D9_PREPARE_GOURAUD) ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
  Graphics_D3D9_State_SetSamplingMode(F().SamplingMode);
  Graphics_D3D9_State_SetMaxAnisotropy(F().MaxAnisotropy, -1);
  PrepareCulling(flags);
  PrepareTextureTransform();
  PrepareAddressModes(flags);
  GD3D9.LastPrepareFlags = flags;
  // What the preparation itself changed is prepared: only later changes
  // make the next draw prepare again.
  S().SettingsChanged = 0;
}

bool Graphics_D3D9_NeedsPrepare(unsigned flags) {
  // Different flags alone are enough, as they pick other states even when no state value moved.
  return g_DrawState.Changed || GD3D9.State.SettingsChanged || GD3D9.LastPrepareFlags != flags;
}

void Graphics_D3D9_State_RefreshAll() {
  if (!GD3D9.Device) return;
  // The values handed to the setters below are mostly the cached ones, so without this flag they
  // would look unchanged even when the device holds something else.
  S().ForceAll = 1;
  S().SettingsChanged = 1;
  Graphics_D3D9_State_SetFogEnable(S().FogEnable);
  D3DVIEWPORT9 viewport = S().Viewport;
  Graphics_D3D9_State_SetViewport(&viewport);
  RECT scissor = S().ScissorRect;
  Graphics_D3D9_State_SetScissorRect(&scissor);
  Graphics_D3D9_SetDrawTexture(D().Texture);
  Graphics_D3D9_State_SetBaseState();
  Graphics_D3D9_State_SetSamplingMode(S().SamplingMode);
  Graphics_D3D9_State_ApplyBlendInfo(nullptr, 0, 1, 0);
  Graphics_D3D9_State_ApplyBlendInfo(nullptr, 0, 1, 1);
  Graphics_D3D9_State_SetZEnable(S().ZEnable);
  Graphics_D3D9_State_SetZWriteEnable(S().ZWriteEnable);
  Graphics_D3D9_State_SetZFunc(S().ZFunc);
  Graphics_D3D9_State_SetDepthBias(S().DepthBias);
  Graphics_D3D9_State_SetFillMode(S().FillMode);
  Graphics_D3D9_State_SetCullMode(S().CullMode);
  Graphics_D3D9_State_SetShadeMode(S().ShadeMode);
  D3DMATERIAL9 material = S().Material;
  Graphics_D3D9_State_SetMaterial(&material);
  Graphics_D3D9_State_SetSpecularEnable(S().SpecularEnable);
  Graphics_D3D9_State_SetDiffuseMaterialSource(S().DiffuseFromVertex);
  Graphics_D3D9_State_SetSpecularMaterialSource(S().SpecularFromVertex);
  for (int set = 0; set < D3D9_CONSTANT_SET_NUM; ++set) {
    const D3D9_SHADER_CONSTANT_SET& effective = GD3D9.Constants.Effective[set];
    Graphics_D3D9_ShaderConstant_Upload(&GD3D9.Constants, set, 0, effective.Values, effective.RegisterNum);
  }
  S().ForceAll = 0;
}

namespace {

// The blend description of a user-shader draw: the blend mode's own row
// (native subtract for mode 3 where the device has it), the front end's
// alpha test, white factor, the user textures by stage.
GRAPHICS_D3D9_BLEND_INFO UserShaderBlendInfo() {
  GRAPHICS_D3D9_BLEND_INFO info{};
  int mode = F().BlendMode >= 0 && F().BlendMode < D3D9_BLEND_MODE_NUM ? F().BlendMode : 0;
  const D3D9_BLEND_MODE_ROW& row = g_D3D9BlendModeTable[mode];
  info.AlphaTestEnable = 1;
  // A test mode of -1 means none is set; the draw then drops pixels whose alpha is 0, as GREATER
  // with reference 0 passes 1 and up.
  info.AlphaFunc = F().AlphaTestMode != -1 ? F().AlphaTestMode : int(D3DCMP_GREATER);
  info.AlphaRef = F().AlphaTestMode != -1 ? F().AlphaTestRef : 0;
  info.TextureFactor = int(0xFFFFFFFFu);
  Graphics_D3D9_BlendRowToInfo(row, &info);
  // Has to follow the row copy, which it overrides. The result is destination minus source times
  // alpha: 0.8 under a source of 0.5 with alpha 1 gives 0.3.
  if (mode == 3 && (GD3D9.Caps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP)) {
    info.SrcBlend = D3DBLEND_SRCALPHA;
    info.DestBlend = D3DBLEND_ONE;
    info.BlendOp = D3DBLENDOP_REVSUBTRACT;
  }
  for (int stage = 0; stage < D3D9_STAGE_NUM; ++stage) {
    IDirect3DBaseTexture9* texture = GD3D9.UserShader.Textures[stage];
    info.TextureStageInfo[stage] = {texture, stage, -1, -1, -1, -1, -1, -1, -1};
    // Ends as the highest textured stage plus one: textures in 0 and 2 give 3, with the empty
    // stage 1 inside.
    if (texture) info.UseTextureStageNum = unsigned(stage + 1);
  }
  return info;
}

}  // namespace

int Graphics_D3D9_PrepareUserShaderDraw(unsigned flags, int vertexType, int twoD, int constantSet) {
  if (!GD3D9.Device) return -1;
  // The textures of this draw come from GD3D9.UserShader, so the library's own draw texture is
  // dropped; SettingsChanged makes the preparation below run.
  if (D().Texture) {
    Graphics_D3D9_State_FlushBeforeChange();
    D().Texture = nullptr;
    D().BlendDirty = 1;
    D().TextureDirty = 1;
    S().SettingsChanged = 1;
  }
  unsigned prepareFlags = flags | 0x7500u;
  if (Graphics_D3D9_NeedsPrepare(prepareFlags)) Graphics_D3D9_PrepareDraw(prepareFlags);
  // Each bit is a group: 3 turns on groups 0 and 1, 9 turns on groups 0 and 3.
  Graphics_D3D9_ShaderConstant_ApplyUseMask(&GD3D9.Constants, constantSet ? 3 : 9);
  Graphics_D3D9_State_SetVertexDeclaration(nullptr);
  GRAPHICS_D3D9_BLEND_INFO info = UserShaderBlendInfo();
  // Vertices and models still waiting belong to the old blend states and must go out before the
  // new ones are applied.
  Graphics_D3D9_FlushVertex(0);
  MDL_FlushDrawBatch();
  Graphics_D3D9_State_ApplyBlendInfo(&info, 0, 0, 0);
  D().BlendDirty = 1;
  D().TextureDirty = 1;
  Graphics_D3D9_State_ResetTexCoordIndex();
  // Types outside the fixed declarations are drawn without a vertex shader, from an FVF code that
  // twoD picks. The shaders are set this late because the preparation above may unbind them.
  if (vertexType < 0 || vertexType >= D3D9_FIXED_DECLARATION_NUM) {
    Graphics_D3D9_State_SetVertexShader(nullptr, 0);
    Graphics_D3D9_State_SetFVF(twoD ? 708u : 722u);
  } else {
    Graphics_D3D9_State_SetVertexDeclaration(GD3D9.FixedDeclarations[vertexType]);
    Graphics_D3D9_State_SetVertexShader(GD3D9.UserShader.VertexShader, 0);
  }
  Graphics_D3D9_State_SetPixelShader(GD3D9.UserShader.PixelShader, 0);
  return 0;
}

// Null covers a missing image, a tile outside the entries and a texture without back-end data.
IDirect3DTexture9* Graphics_D3D9_GraphTileTexture(GRAPH_HANDLE_RECORD* image, int tileIndex) {
  if (!image || tileIndex < 0 || tileIndex >= image->DrawEntryCount) return nullptr;
  GRAPH_IMAGE_TEXTURE* texture = image->DrawEntries[tileIndex].Texture;
  if (!texture || !texture->BackEnd) return nullptr;
  return static_cast<GRAPHICS_D3D9_TEXTURE*>(texture->BackEnd)->Texture;
}

unsigned Graphics_D3D9_ImageFlags(GRAPH_HANDLE_RECORD* image) {
  unsigned flags = D3D9_PREPARE_TEXTURED;
  // The image must not be null, but a null Source is accepted and leaves just the textured flag.
  if (image->Source && image->Source->Format.AlphaChannel) flags |= D3D9_PREPARE_ALPHA_CHANNEL;
  if (image->Source && image->Source->Format.UseTransColor) flags |= D3D9_PREPARE_ALPHA_TEST;
  return flags;
}

namespace {

// Draws a vertex list at once, after the batch and a pending model draw.
void BeginListDraw() {
  // Waiting draws go first, so the list lands on top of them in call order.
  Graphics_D3D9_FlushVertex(0);
  MDL_FlushDrawBatch();
  Graphics_D3D9_BeginScene();
  Graphics_D3D9_SetDrawBlendTexture(nullptr, 0, 0);
}

int SendList(const VERTEX2D* vertices, int count, int primitiveType) {
  Graphics_D3D9_SetVertexFormat(0);
  int primitives = Graphics_D3D9_PrimitiveCount(primitiveType, count);
  // Too few vertices for a single primitive skip the call, though the draw counter still rises and
  // 0 is returned.
  if (primitives > 0) {
    D3D9Dev_DrawPrimitiveUP(D3DPRIMITIVETYPE(primitiveType), UINT(primitives), vertices, sizeof(VERTEX2D));
  }
  ++g_GraphicsScreen.DrawCallCount;
  return 0;
}

}  // namespace

int Graphics_D3D9_DrawUserVertices(VERTEX2D* vertices, int count, int primitiveType, GRAPH_HANDLE_RECORD* image,
                                   int trans, int depthAndFog, int, int, int tileIndex) {
  if (!GD3D9.Device) return -1;
  BeginListDraw();
  unsigned flags = (depthAndFog ? 0x58F8u : 0x5078u) | (trans ? D3D9_PREPARE_TRANS : 0u);
  if (image) {
    flags |= Graphics_D3D9_ImageFlags(image);
    Graphics_D3D9_SetDrawTexture(Graphics_D3D9_GraphTileTexture(image, tileIndex));
  } else {
    Graphics_D3D9_SetDrawTexture(nullptr);
  }
  if (Graphics_D3D9_NeedsPrepare(flags)) Graphics_D3D9_PrepareDraw(flags);
  return SendList(vertices, count, primitiveType);
}

int Graphics_D3D9_DrawFilterVertices(VERTEX2D* vertices, int count, int primitiveType, GRAPH_HANDLE_RECORD* image,
                                     int trans, int copyMode, int depthAndFog, int mirrorX, int mirrorY, int tileIndex,
                                     int isShadowMap) {
  if (!GD3D9.Device) return -1;
  BeginListDraw();
  unsigned flags = copyMode == 1 ? (depthAndFog ? 0x1880u : 0x1000u) : (depthAndFog ? 0x58F8u : 0x5078u);
  flags |= trans ? D3D9_PREPARE_TRANS : 0u;
  bool prepare = true;
  if (isShadowMap) {
    // Shadow maps of this back end are not made yet: the handle is taken as
    // invalid, which skips the texture and the preparation.
    prepare = false;
  } else if (image) {
    flags |= Graphics_D3D9_ImageFlags(image);
    Graphics_D3D9_SetDrawTexture(Graphics_D3D9_GraphTileTexture(image, tileIndex));
  } else {
    Graphics_D3D9_SetDrawTexture(nullptr);
  }
  if (copyMode == 1 && image && !isShadowMap && image->DrawEntryCount > 0) {
    // Entries 0 and 3 are opposite corners, so together they give the full u and v span; mirroring
    // swaps the ends.
    const float(*corners)[4] = image->DrawEntries[0].Corners;
    float u0 = corners[0][2], v0 = corners[0][3], u1 = corners[3][2], v1 = corners[3][3];
    if (mirrorX) std::swap(u0, u1);
    if (mirrorY) std::swap(v0, v1);
    // Two triangles per rectangle, vertices 0, 1, 2 and 3, 4, 5, sharing the diagonal through (u1,
    // v0) and (u0, v1).
    const float u[6] = {u0, u1, u0, u1, u0, u1}, v[6] = {v0, v0, v1, v1, v1, v0};
    // Writes into the caller's array. Vertices beyond the last full six keep their coordinates: of
    // 14, the first 12 change.
    for (int i = 0; i + 6 <= count; i += 6) {
      for (int k = 0; k < 6; ++k) {
        vertices[i + k].u = u[k];
        vertices[i + k].v = v[k];
      }
    }
  }
  if (prepare && Graphics_D3D9_NeedsPrepare(flags)) Graphics_D3D9_PrepareDraw(flags);
  return SendList(vertices, count, primitiveType);
}

}  // namespace ViRer

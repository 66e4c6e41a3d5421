// The blend header and texture stages of a model stage record that the
// Direct3D 9 mesh draw fills: the material's blend factors, the factor
// stage, and the toon outline's state and stages.
#include <cstdint>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Blend.h"
#include "Source/Library/Main/Windows/VrModelD3D9.h"

namespace ViRer {

namespace {

// Writes only the colour blend fields. The separate alpha fields are set by MDL_D3D9_SetHeader and
// stay untouched here.
void SetBlend(GRAPHICS_D3D9_BLEND_INFO* info, int enable, int source, int destination, int operation) {
  info->AlphaBlendEnable = enable;
  info->SrcBlend = source;
  info->DestBlend = destination;
  info->BlendOp = operation;
}

// Takes the factors from the cached device state, so a record with blending off differs from the
// current state only in its enable flag.
void SetBlendOff(GRAPHICS_D3D9_BLEND_INFO* info) {
  SetBlend(info, 0, GD3D9.State.SrcBlend, GD3D9.State.DestBlend, GD3D9.State.BlendOp);
}

}  // namespace

// The field is typed as a texture pointer but carries a graph handle as an integer: handle 5
// becomes pointer value 5, and zero or a negative handle becomes null. It must never be
// dereferenced as a texture.
IDirect3DBaseTexture9* MDL_D3D9_GraphField(int graph) {
  return reinterpret_cast<IDirect3DBaseTexture9*>(std::intptr_t(graph > 0 ? graph : 0));
}

// The parameters run colour first, but the initialiser follows the record's member order, alpha
// before colour. The values are plain integers, so a changed member order would still compile and
// put operations into argument fields.
GRAPHICS_D3D9_STAGE_INFO MDL_D3D9_Stage(int graph, int coordIndex, short colourOp, short colour1, short colour2,
                                        short alphaOp, short alpha1, short alpha2) {
  return {MDL_D3D9_GraphField(graph), coordIndex, 0, alpha1, alpha2, alphaOp, colour1, colour2, colourOp};
}

// On the mesh, -1 means inherit from the material. Mode 0 is a real override that turns blending
// off.
int MDL_D3D9_BlendModeOf(const MDL_MESH_RECORD* mesh) {
  return mesh->BlendMode != -1 ? mesh->BlendMode : mesh->Material->BlendMode;
}

// The blend parameter scaled by the draw opacity goes into the alpha byte over white. A parameter
// of 255 at opacity 0.5 gives 127.5, cut to 127, so the result is 0x7FFFFFFF.
DWORD MDL_D3D9_FactorColour(const MDL_MESH_RECORD* mesh) {
  const int param = mesh->BlendParam != -1 ? mesh->BlendParam : mesh->Material->BlendParam;
  return (DWORD(int(float(param) * mesh->DrawOpacity)) << 24) | 0xFFFFFFu;
}

// Has to run before MDL_D3D9_AddFactorStage, which reads the TextureFactor stored here. The blend
// factors and the stages are left for the other setters.
void MDL_D3D9_SetHeader(GRAPHICS_D3D9_BLEND_INFO* info, const MDL_MESH_RECORD* mesh) {
  const MDL_MATERIAL_RECORD* material = mesh->Material;
  info->SeparateAlphaBlendEnable = 0;
  info->SrcBlendAlpha = info->DestBlendAlpha = info->BlendOpAlpha = -1;
  info->AlphaTestEnable = material->AlphaTest;
  info->AlphaRef = material->AlphaTestRef;
  info->AlphaFunc = material->AlphaTestFunc;
  info->TextureFactor = int(MDL_D3D9_FactorColour(mesh));
}

void MDL_D3D9_SetMaterialBlend(GRAPHICS_D3D9_BLEND_INFO* info, int mode, int mulAlphaColour) {
  // With mulAlphaColour set, the colour already holds its alpha, so a source factor of one avoids
  // multiplying by alpha twice. Only modes 1 to 3 use this choice.
  const int alphaSource = mulAlphaColour ? D3DBLEND_ONE : D3DBLEND_SRCALPHA;
  switch (mode) {
    case 0: SetBlendOff(info); break;
    case 1: SetBlend(info, 1, alphaSource, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD); break;
    case 2: SetBlend(info, 1, alphaSource, D3DBLEND_ONE, D3DBLENDOP_ADD); break;
    case 3: SetBlend(info, 1, alphaSource, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT); break;
    case 4:
    case 11: SetBlend(info, 1, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD); break;
    case 10: SetBlend(info, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD); break;
    case 14: SetBlend(info, 1, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD); break;
    default: break;  // 5 to 9, 12, 13 and above 14 leave the blend as it is
  }
}

void MDL_D3D9_SetOutlineBlend(GRAPHICS_D3D9_BLEND_INFO* info, int mode) {
  switch (mode) {
    case 0: SetBlendOff(info); break;
    case 1:
    case 10: SetBlend(info, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD); break;
    case 2: SetBlend(info, 1, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD); break;
    case 4:
    case 11: SetBlend(info, 1, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD); break;
    default: break;  // 3, 5 to 9 and above 11 leave the blend as it is
  }
}

// Returns the next free stage index. An opaque white factor multiplies by one, so no stage is
// spent on it and the index comes back unchanged.
int MDL_D3D9_AddFactorStage(GRAPHICS_D3D9_BLEND_INFO* info, int stage, int blendMode) {
  if (DWORD(info->TextureFactor) == 0xFFFFFFFFu) return stage;
  // Mode 11 multiplies the target by the source colour, so fading has to move the colour towards
  // white instead of lowering alpha. At factor alpha 0.5, a channel of 0.2 becomes 0.2 * 0.5 + 1.0
  // * 0.5 = 0.6.
  if (blendMode == 11) {
    info->TextureStageInfo[stage] =
        MDL_D3D9_Stage(0, 0, D3DTOP_BLENDFACTORALPHA, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_CURRENT, -1);
  } else {
    info->TextureStageInfo[stage] =
        MDL_D3D9_Stage(0, 0, D3DTOP_SELECTARG1, D3DTA_CURRENT, -1, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TFACTOR);
  }
  return stage + 1;
}

// The disabling stage is counted too: ending at index 2 stores a count of 3. The stage array needs
// room for this one extra entry.
int MDL_D3D9_EndStages(GRAPHICS_D3D9_BLEND_INFO* info, int stage) {
  info->TextureStageInfo[stage] = MDL_D3D9_Stage(0, 0, D3DTOP_DISABLE, -1, -1, D3DTOP_DISABLE, -1, -1);
  info->UseTextureStageNum = unsigned(stage + 1);
  return stage + 1;
}

void MDL_D3D9_OutlineSetup(GRAPHICS_D3D9_BLEND_INFO* info, MDL_MESH_RECORD* mesh, float width) {
  const MDL_MATERIAL_RECORD* material = mesh->Material;
  D3DMATERIAL9 outline{};
  outline.Diffuse = {material->OutlineColour[0], material->OutlineColour[1], material->OutlineColour[2], 1.0f};
  g_DrawState.MaterialChanged = 1;
  GD3D9.State.SettingsChanged = 1;
  Graphics_D3D9_State_SetMaterial(&outline);
  // A shader register holds four floats, so the width is repeated in every component of register
  // 42.
  const float widths[4] = {width, width, width, width};
  Graphics_D3D9_ShaderConstant_SetValues(&GD3D9.Constants, D3D9_CONSTANT_VS_FLOAT, 2, 42, widths, 1, 1);
  Graphics_D3D9_State_SetCullMode(2);
  SetDrawAdditiveColor(material->AddColour[0], material->AddColour[1], material->AddColour[2]);
  MDL_D3D9_SetHeader(info, mesh);
  MDL_D3D9_SetOutlineBlend(info, MDL_D3D9_BlendModeOf(mesh));
  // A provisional count: MDL_D3D9_OutlineTextureSetup replaces it with 3 in the shader form, or
  // with the count from MDL_D3D9_EndStages in the fixed form.
  info->UseTextureStageNum = 1;
  Graphics_D3D9_State_SetSpecularEnable(0);
  Graphics_D3D9_State_SetLighting(0);
}

void MDL_D3D9_OutlineTextureSetup(MDL_BASE_RECORD* /*base*/, GRAPHICS_D3D9_BLEND_INFO* info, MDL_MESH_RECORD* mesh,
                                  int shaderForm) {
  // The white texture is made on first use. Direct3D 9 draws must lie between scene begin and end,
  // hence the begin call after the creation.
  if (g_MDL.WhiteTextureGraph <= 0) {
    MDL_CreateFlatTextureGraphs();
    Graphics_D3D9_BeginScene();
  }
  const int white = g_MDL.WhiteTextureGraph;
  // The shader form sets only the texture and coordinate index of stage 0. The other stage fields
  // keep what the caller left in the record.
  if (shaderForm) {
    info->UseTextureStageNum = 3;
    info->TextureStageInfo[0].Texture = MDL_D3D9_GraphField(white);
    info->TextureStageInfo[0].TextureCoordIndex = 0;
    Graphics_D3D9_State_SetCustomBlendInfo(info, 1, 1, 1);
    Graphics_D3D9_State_ResetTexCoordIndex();
    return;
  }
  // A white texel times the diffuse colour leaves the diffuse colour, so the outline colour passes
  // through a textured stage unchanged.
  info->TextureStageInfo[0] =
      MDL_D3D9_Stage(white, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  // With an opaque white factor the end stage lands at index 1 and the count is 2. Otherwise the
  // factor stage takes index 1 and the count is 3.
  const int next = MDL_D3D9_AddFactorStage(info, 1, MDL_D3D9_BlendModeOf(mesh));
  MDL_D3D9_EndStages(info, next);
  Graphics_D3D9_State_SetCustomBlendInfo(info, 0, 1, 1);
}

}  // namespace ViRer

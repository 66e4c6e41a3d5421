// The Direct3D 9 mesh draw in the fixed form: the material state, the
// fixed-function texture cascade, and each triangle list drawn from its
// system-memory vertices, skinned on the processor where it has bones.
#include <cstdint>
#include <cstring>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMath.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/VrModel_Skinning.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Blend.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/Windows/VrModelD3D9.h"

namespace ViRer {

namespace {

bool IsToon(int type) { return type == 1 || type == 2; }

// Subtracts weight x ((value / weight) mod range).
void ClearDigit(int* value, int weight, int range) { *value -= weight * ((*value / weight) % range); }

void AddShaderOffsets(const MDL_MATERIAL_RECORD* material, int specular, int* p, int* q, int* r, int* s) {
  const MDL_MATERIAL_BASE_RECORD* base = material->Base;
  const int type = base->Type;
  if (type >= 3 && type <= 8) {
    ClearDigit(s, 2, 84);
    ClearDigit(q, 2, 10);
    ClearDigit(p, 3840, 3);
    ClearDigit(p, 2, 20);
    ClearDigit(p, 40, 4);
    ClearDigit(p, 160, 2);
    ClearDigit(p, 1, 2);
    *q += type * 230400;
  }
  if (type == 2) {
    *q += 2880, *s += 169344;
    if (base->SphereMapTexture >= 0) {
      if (material->SphereMapMode == 2) *q += 320, *s += 2688;
      if (material->SphereMapMode == 1) *q += 640, *s += 5376;
    }
  }
  if (type == 1) {
    *q += 1920, *s += 161280;
    if (material->ToonDiffuseBlend == 2) *q += 160, *s += 1344;
    if (material->ToonSpecularBlend == 1 && specular) *q += 80, *s += 672;
  }
  if (material->DiffuseLayerCount >= 2) {
    *q += 3840 * (material->SecondLayerBlend + 1);
    *s += 16128 * (material->SecondLayerBlend + 1);
  }
  if (base->NormalMap) *p += 160, *q += 20, *r += 4, *s += 168;
  if (specular) *p += 1, *q += 1, *s += 1;
  if (material->SpecularMapSet) *q += 40, *s += 336;
}

// A stage whose alpha is the current alpha.
GRAPHICS_D3D9_STAGE_INFO Stage(int graph, int coordIndex, short colourOp, short colour1, short colour2) {
  return MDL_D3D9_Stage(graph, coordIndex, colourOp, colour1, colour2, D3DTOP_SELECTARG1, D3DTA_CURRENT, -1);
}

constexpr short kBlendTextureAlpha = 13;

// A gradation index: its texture, or the default ramp of a negative index.
int GradationGraph(const MDL_INSTANCE_RECORD* model, int index) {
  return index < 0 ? MDL_GetToonRampGraph(index) : MDL_D3D9_TextureGraph(model, index);
}

void SetClamp(int stage) {
  Graphics_D3D9_State_SetTextureAddressUVW(D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, stage);
}

// The 3x4 row form as a 4x4 row-vector matrix.
void To4x4(const float m[12], float out[4][4]) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out[i][j] = m[4 * j + i];
    out[i][3] = 0.0f;
  }
  for (int j = 0; j < 3; ++j) out[3][j] = m[4 * j + 3];
  out[3][3] = 1.0f;
}

int HasScale4x4(const float m[4][4]) {
  for (int i = 0; i < 3; ++i) {
    const float length = m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2];
    if (length < 0.999f || length > 1.001f) return 1;
  }
  return 0;
}

int AnyScale(const MDL_BONE_SET& bones) {
  for (int i = 0; i < bones.Count; ++i) {
    if (bones.Matrices[i] && MDL_HasAxisScale(bones.Matrices[i])) return 1;
  }
  return 0;
}

void SetWorld(const float m[4][4]) {
  MATRIX world;
  std::memcpy(world.m, m, sizeof(world.m));
  SetDeviceWorldMatrixDirect(&world);
  g_MDL.D3D9WorldIsIdentity = 0;
}

void SetIdentityWorldOnce() {
  if (g_MDL.D3D9WorldIsIdentity) return;
  const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  SetWorld(identity);
  g_MDL.D3D9WorldIsIdentity = 1;
}

void RemoveShaders() {
  Graphics_D3D9_State_ResetVertexShader(0);
  Graphics_D3D9_State_ResetPixelShader(0);
}

void DrawFromMemory(DWORD fvf, const MDL_TRIANGLE_LIST_BASE_RECORD* list, int indexCount, const uint16_t* indices,
                    const void* vertices, int stride) {
  RemoveShaders();
  Graphics_D3D9_State_SetIndexBuffer(nullptr);
  Graphics_D3D9_State_SetVertexBuffer(nullptr, 0);
  Graphics_D3D9_State_SetFVF(fvf);
  D3D9Dev_DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, UINT(list->VertexCount), UINT(indexCount / 3), indices,
                                 D3DFMT_INDEX16, vertices, UINT(stride));
  ++g_GraphicsScreen.DrawCallCount;
}

DWORD SystemVertexFVF(int uvSets) {
  const int sets = uvSets + 2;
  DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | (DWORD(sets) << 8);
  for (int set = 0; set < sets; ++set) fvf |= DWORD(2) << (16 + 2 * set);  // four floats
  return fvf;
}

void ProcessorDraw(const MDL_TRIANGLE_LIST_BASE_RECORD* list) {
  DrawFromMemory(SystemVertexFVF(list->Mesh->UVSetCount), list, list->IndexCount, list->Indices,
                 list->SystemVertices, list->SystemVertexSize);
}

struct DrawContext {
  MDL_MESH_RECORD* Mesh;
  MDL_INSTANCE_RECORD* Model;
  GRAPHICS_D3D9_BLEND_INFO* Info;
  int Specular;
  int Form;  // -1 none yet, 0 fixed
};

void EnterFixedForm(DrawContext* draw) {
  if (draw->Form != 0) {
    MDL_D3D9_TextureSetup(draw->Model->Base, draw->Info, draw->Mesh, draw->Specular);
    draw->Form = 0;
  }
  RemoveShaders();
}

void LightToon(MDL_TRIANGLE_LIST_BASE_RECORD* list, int scale, const float (*world)[4]) {
  if (IsToon(list->Mesh->Material->Type)) MDL_D3D9_ToonLighting(list, scale, world);
}

// A rigid list drawn with `world` as its world matrix.
void DrawRigid(DrawContext* draw, MDL_TRIANGLE_LIST_BASE_RECORD* list, const MDL_TRIANGLE_LIST_RECORD* record,
               const float world[4][4]) {
  SetWorld(world);
  EnterFixedForm(draw);
  if (!MDL_D3D9_SetupSystemVertices(list)) return;
  if (list->Mesh->HasShape && record && record->ShapePositions) {
    MDL_CopyShapePositions(MDL_AlignVertexStart(record->ShapePositions), list->VertexCount,
                           static_cast<BYTE*>(list->SystemVertices), list->SystemVertexSize);
  }
  LightToon(list, HasScale4x4(world), world);
  ProcessorDraw(list);
}

// Each copy of an InstancedDraw base: the rigid form with that copy's
// matrix as the world matrix.
void DrawRigidCopies(DrawContext* draw, MDL_FRAME_RECORD* frame, MDL_TRIANGLE_LIST_BASE_RECORD* list,
                     const MDL_TRIANGLE_LIST_RECORD* record) {
  const MDL_INSTANCE_RECORD* model = draw->Model;
  const int stride = model->Base->CopyMatrixStride;
  for (int copy = 0; copy < model->CopyCount; ++copy) {
    float matrix[12];
    if (MDL_WriteCopyMatrices(model, frame, list, model->CopyMatrices + size_t(copy) * size_t(stride) * 12, 1, matrix,
                              1) != 1) {
      continue;
    }
    float world[4][4];
    To4x4(matrix, world);
    DrawRigid(draw, list, record, world);
  }
}

void DrawSkinned(DrawContext* draw, MDL_FRAME_RECORD* frame, MDL_TRIANGLE_LIST_BASE_RECORD* list,
                 const MDL_TRIANGLE_LIST_RECORD* record) {
  EnterFixedForm(draw);
  SetIdentityWorldOnce();
  if (!MDL_D3D9_SetupSystemVertices(list)) return;
  const float* table[MDL_MAX_DRAW_MATRICES];
  MDL_SKIN_JOB job{};
  job.Source = MDL_SkinSourceVertices(list->Mesh, list, record);
  if (!job.Source) return;
  job.Layout = MDL_SkinLayout(list);
  job.VertexCount = list->VertexCount;
  if (list->VertexType == 3) {
    job.Bones = MDL_FrameBoneSet(frame);
    if (job.Bones.Count > frame->Base->BoneMatrixCount) job.Bones.Count = frame->Base->BoneMatrixCount;
  } else {
    job.Bones = MDL_BuildBoneTable(frame, list, table);
  }
  job.Out = static_cast<BYTE*>(list->SystemVertices);
  job.OutStride = list->SystemVertexSize;
  MDL_SkinVertices(job);
  LightToon(list, AnyScale(job.Bones), nullptr);
  ProcessorDraw(list);
}

void FrameWorld4x4(MDL_FRAME_RECORD* frame) {
  if (frame->WorldMatrix4x4Valid) return;
  To4x4(&frame->WorldMatrix[0][0], frame->WorldMatrix4x4);
  frame->WorldMatrix4x4Valid = 1;
}

void DrawBodyList(DrawContext* draw, MDL_TRIANGLE_LIST_BASE_RECORD* list, MDL_TRIANGLE_LIST_RECORD* record) {
  MDL_FRAME_RECORD* frame = draw->Mesh->Frame;
  const bool instanced = draw->Model->Base->InstancedDraw != 0;
  switch (list->VertexType) {
    case 0:
      if (instanced) {
        DrawRigidCopies(draw, frame, list, record);
      } else {
        FrameWorld4x4(frame);
        DrawRigid(draw, list, record, frame->WorldMatrix4x4);
      }
      break;
    case 1:
    case 2:
    case 3: DrawSkinned(draw, frame, list, record); break;
    default: break;
  }
}

// Outline positions of the list from the positions and normals the body
// pass left in the system copy, and the outline colour.
void WriteOutline(const MDL_TRIANGLE_LIST_BASE_RECORD* list, const MDL_MATERIAL_RECORD* material, float width) {
  DWORD colour = 0xFF000000u;
  for (int c = 0; c < 3; ++c) colour |= DWORD(int(material->OutlineColour[c] * 255.0f) & 0xFF) << (16 - 8 * c);
  BYTE* entries = MDL_D3D9_OutlineEntries(list);
  const BYTE* vertex = static_cast<const BYTE*>(list->SystemVertices);
  for (int v = 0; v < list->VertexCount; ++v, vertex += list->SystemVertexSize) {
    const float* source = reinterpret_cast<const float*>(vertex);
    float* out = reinterpret_cast<float*>(entries + 16 * v);
    for (int c = 0; c < 3; ++c) out[c] = source[c] + source[3 + c] * width;
    std::memcpy(out + 3, &colour, 4);
  }
}

void DrawOutline(DrawContext* draw, int first, int end) {
  MDL_MESH_RECORD* mesh = draw->Mesh;
  MDL_FRAME_RECORD* frame = mesh->Frame;
  if (!MDL_OutlinePassRuns(draw->Model, mesh->Material)) return;
  const float width = MDL_OutlineScreenWidth(frame, mesh->Material);
  MDL_D3D9_OutlineSetup(draw->Info, mesh, width);
  bool stagesSet = false;
  for (int l = first; l < end; ++l) {
    MDL_TRIANGLE_LIST_BASE_RECORD* list = &mesh->Base->TriangleLists[l];
    if (list->OutlineIndexCount == 0 || list->VertexType > 3) continue;
    if (!stagesSet) {
      MDL_D3D9_OutlineTextureSetup(draw->Model->Base, draw->Info, mesh, 0);
      stagesSet = true;
    }
    RemoveShaders();
    if (list->VertexType == 0 && !draw->Model->Base->InstancedDraw) {
      FrameWorld4x4(frame);
      SetWorld(frame->WorldMatrix4x4);
    } else {
      SetIdentityWorldOnce();
    }
    if (!MDL_D3D9_SetupSystemVertices(list) || !MDL_D3D9_SetupOutlineVertices(list)) continue;
    WriteOutline(list, mesh->Material, width);
    DrawFromMemory(D3DFVF_XYZ | D3DFVF_DIFFUSE, list, list->OutlineIndexCount, list->OutlineIndices,
                   MDL_D3D9_OutlineEntries(list), 16);
  }
  Graphics_D3D9_State_SetLighting(g_LightSystem.LightingDisabled ? 0 : 1);
}

}  // namespace

int MDL_D3D9_TextureGraph(const MDL_INSTANCE_RECORD* model, int index) {
  if (index < 0 || index >= model->Base->TextureCount || !model->Textures) return -1;
  const MDL_TEXTURE_RECORD& texture = model->Textures[index];
  if (texture.OverrideSet) return texture.OverrideGraph;
  if (texture.OwnGraphSet && texture.OwnGraph != -1) return texture.OwnGraph;
  if (texture.Base->ReplacementSet) return texture.Base->ReplacementGraph;
  return texture.Base->Graph;
}

bool MDL_D3D9_MaterialSetup(int* p, int* q, int* r, int* s, GRAPHICS_D3D9_BLEND_INFO* info, MDL_MESH_RECORD* mesh,
                            int* specular) {
  const MDL_MATERIAL_RECORD* material = mesh->Material;
  const MDL_MATERIAL_BASE_RECORD* base = material->Base;
  const float* colours[4] = {material->Diffuse, material->Ambient, material->Specular, material->Emissive};
  float scaled[4][4];
  const float visibility = mesh->DrawColourScaleActive ? mesh->DrawColourScale[3] * material->Diffuse[3]
                                                       : material->Diffuse[3];
  if (!(visibility > 1e-7f)) return false;
  for (int k = 0; k < 4; ++k) {
    for (int c = 0; c < 4; ++c) {
      scaled[k][c] = mesh->DrawColourScaleActive ? mesh->DrawColourScale[4 * k + c] * colours[k][c] : colours[k][c];
    }
  }
  D3DMATERIAL9 state{};
  state.Diffuse = {scaled[0][0], scaled[0][1], scaled[0][2], scaled[0][3]};
  state.Ambient = {scaled[1][0], scaled[1][1], scaled[1][2], scaled[1][3]};
  state.Specular = {scaled[2][0], scaled[2][1], scaled[2][2], scaled[2][3]};
  state.Emissive = {scaled[3][0], scaled[3][1], scaled[3][2], scaled[3][3]};
  state.Power = material->Power;
  std::memcpy(GD3D9.MaterialTypeParam, material->TypeParams, sizeof(GD3D9.MaterialTypeParam));
  g_DrawState.MaterialChanged = 1;
  GD3D9.State.SettingsChanged = 1;
  Graphics_D3D9_State_SetMaterial(&state);
  Graphics_D3D9_State_SetCullMode(GD3D9.ShadowMapDrawing ? 0 : mesh->Base->CullMode);
  SetDrawAdditiveColor(material->AddColour[0], material->AddColour[1], material->AddColour[2]);

  MDL_D3D9_SetHeader(info, mesh);
  info->UseTextureStageNum = unsigned(material->DiffuseLayerCount);
  const int mode = GD3D9.ShadowMapDrawing ? 0 : MDL_D3D9_BlendModeOf(mesh);
  MDL_D3D9_SetMaterialBlend(info, mode, mesh->Frame->Model->MulAlphaColour);

  const bool toon = IsToon(base->Type);
  int shine = mesh->Base->UseVertexSpecular || material->Specular[0] > 1e-5f || material->Specular[1] > 1e-5f ||
              material->Specular[2] > 1e-5f;
  if (!g_GraphicsSystem.ShadersUsable && toon) shine = 0;
  *specular = shine;
  Graphics_D3D9_State_SetSpecularEnable(shine);
  const bool processorToon = toon && !g_GraphicsSystem.ShadersUsable;
  Graphics_D3D9_State_SetDiffuseMaterialSource(processorToon || mesh->Base->UseVertexDiffuse);
  Graphics_D3D9_State_SetSpecularMaterialSource(processorToon || mesh->Base->UseVertexSpecular);
  if (base->Type >= 1 && base->Type <= 8) {
    Graphics_D3D9_State_SetLighting(0);
  } else {
    SetLightingEnable(g_LightSystem.LightingDisabled ? 0 : 1);
  }
  AddShaderOffsets(material, shine, p, q, r, s);
  return true;
}

void MDL_D3D9_TextureSetup(MDL_BASE_RECORD* /*base*/, GRAPHICS_D3D9_BLEND_INFO* info, MDL_MESH_RECORD* mesh,
                           int specular) {
  const MDL_MATERIAL_RECORD* material = mesh->Material;
  const MDL_INSTANCE_RECORD* model = mesh->Frame->Model;
  const int type = material->Base->Type;
  const bool toon = IsToon(type);
  Graphics_D3D9_State_SetSpecularEnable(toon ? 0 : specular);
  const MDL_FRAME_RECORD* frame = mesh->Frame;
  for (int stage = 0; stage < 4; ++stage) {
    Graphics_D3D9_State_SetTextureTransform(frame->TexCoordMatrixSet,
                                            reinterpret_cast<const D3DMATRIX*>(frame->TexCoordMatrix), stage);
  }
  if (g_MDL.WhiteTextureGraph <= 0) MDL_CreateFlatTextureGraphs();
  const int first = material->DiffuseLayerCount > 0 ? MDL_D3D9_TextureGraph(model, material->DiffuseTexture)
                                                    : g_MDL.WhiteTextureGraph;
  info->TextureStageInfo[0] = Stage(first, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  info->TextureStageInfo[0].AlphaOP = D3DTOP_MODULATE;
  info->TextureStageInfo[0].AlphaARG1 = D3DTA_TEXTURE;
  info->TextureStageInfo[0].AlphaARG2 = D3DTA_DIFFUSE;
  int n = 1;
  if (type == 2 && material->Base->SphereMapTexture >= 0 &&
      (material->SphereMapMode == 1 || material->SphereMapMode == 2)) {
    info->TextureStageInfo[n] = Stage(MDL_D3D9_TextureGraph(model, material->Base->SphereMapTexture), 2,
                                      material->SphereMapMode == 1 ? D3DTOP_ADD : D3DTOP_MODULATE, D3DTA_TEXTURE,
                                      D3DTA_CURRENT);
    SetClamp(n++);
  } else if (!toon && material->DiffuseLayerCount >= 2) {
    static constexpr short kLayerOps[4] = {kBlendTextureAlpha, D3DTOP_ADD, D3DTOP_MODULATE, D3DTOP_MODULATE2X};
    const int blend = material->SecondLayerBlend;
    info->TextureStageInfo[n++] = Stage(MDL_D3D9_TextureGraph(model, material->SecondLayerTexture), 1,
                                        kLayerOps[blend >= 1 && blend <= 3 ? blend : 0], D3DTA_TEXTURE, D3DTA_CURRENT);
  }
  if (toon) {
    const bool temp = Graphics_D3D9_SupportsResultArg();
    info->TextureStageInfo[n] =
        Stage(GradationGraph(model, material->ToonDiffuseTexture), 1,
              material->ToonDiffuseBlend == 2 ? D3DTOP_MODULATE : kBlendTextureAlpha, D3DTA_TEXTURE,
              D3DTA_CURRENT);
    SetClamp(n);
    if (type == 1) {
      const int shine = material->ToonSpecularBlend;
      int graph = GradationGraph(model, material->ToonSpecularTexture);
      if (temp) {
        info->TextureStageInfo[n].ResultTempARG = 1;
        info->TextureStageInfo[n + 1] = Stage(graph, 2, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_SPECULAR);
        SetClamp(n + 1);
        info->TextureStageInfo[n + 2] = Stage(0, -1, shine == 1 ? D3DTOP_ADD : D3DTOP_BLENDCURRENTALPHA, D3DTA_TEMP,
                                              D3DTA_CURRENT);
        info->TextureStageInfo[n + 2].AlphaARG1 = D3DTA_TEMP;
        n += 3;
      } else {
        if (shine == 1) graph = MDL_GetToonRampGraph(material->ToonSpecularTexture);
        info->TextureStageInfo[n + 1] =
            Stage(graph, 2, shine == 1 ? D3DTOP_ADD : kBlendTextureAlpha, D3DTA_TEXTURE, D3DTA_CURRENT);
        SetClamp(n + 1);
        n += 2;
      }
    } else {
      info->TextureStageInfo[n + 1] = Stage(0, -1, D3DTOP_ADD, D3DTA_SPECULAR, D3DTA_CURRENT);
      n += 2;
    }
  }
  n = MDL_D3D9_AddFactorStage(info, n, MDL_D3D9_BlendModeOf(mesh));
  MDL_D3D9_EndStages(info, n);
  Graphics_D3D9_State_SetCustomBlendInfo(info, 0, 1, 1);
}

int MDL_D3D9_DrawMesh(MDL_MESH_RECORD* mesh, int triangleList) {
  MDL_INSTANCE_RECORD* model = mesh->Frame->Model;
  GRAPHICS_D3D9_BLEND_INFO info{};
  int p = GD3D9.Shader.VariantIndexA, q = GD3D9.Shader.VariantIndexB;
  int r = GD3D9.Shader.VariantIndexC, s = GD3D9.Shader.VariantIndexD;
  DrawContext draw{mesh, model, &info, 0, -1};
  if (!MDL_D3D9_MaterialSetup(&p, &q, &r, &s, &info, mesh, &draw.Specular)) return 0;
  const int count = mesh->Base->TriangleListCount;
  const int first = triangleList < 0 ? 0 : triangleList;
  const int end = triangleList < 0 ? count : (triangleList < count ? triangleList + 1 : first);
  if (!model->NoBodyDraw) {
    for (int l = first; l < end; ++l) {
      DrawBodyList(&draw, &mesh->Base->TriangleLists[l], mesh->ListRecords ? &mesh->ListRecords[l] : nullptr);
    }
  }
  DrawOutline(&draw, first, end);
  return 0;
}

}  // namespace ViRer

// The Direct3D 9 mesh draw: the material state, then each triangle list
// drawn through the back end's model shaders from the hardware buffers
// (the shader form) or, where that is not possible, from its system-memory
// vertices through the fixed-function pipeline, skinned on the processor
// where it has bones (the fixed form); then the toon outline alike.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrMath.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/VrModel_Skinning.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Blend.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_ModelShader.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/Windows/VrModelD3D9.h"

namespace ViRer {

namespace {

// Draws one model mesh with Direct3D 9, first its body and then its toon outline.
// MDL_D3D9_DrawMesh sets the material and works out four shader indices, then offers each triangle
// list to the shader form; when that returns false, the fixed form prepares vertices in system
// memory and draws from there. DrawContext carries the indices and the current form between lists,
// so texture stages are set again just when the form or the pass changes. The fixed-form outline
// is built from the list's system copy, so the body pass has to come before it unless NoBodyDraw
// is set.
bool IsToon(int type) { return type == 1 || type == 2; }

// Subtracts weight x ((value / weight) mod range).
void ClearDigit(int* value, int weight, int range) { *value -= weight * ((*value / weight) % range); }

// Treats each shader index as a number of mixed-radix digits, one per feature, and adds a
// feature's weight to switch it on. In `p`, weight 1 is specular, 160 the normal map, and 320 the
// skin kind that the draw functions add later for each list.
void AddShaderOffsets(const MDL_MATERIAL_RECORD* material, int specular, int* p, int* q, int* r, int* s) {
  const MDL_MATERIAL_BASE_RECORD* base = material->Base;
  const int type = base->Type;
  if (type >= 3 && type <= 8) {
    // Clears digits that these types do not use. With weight 160 and range 2, a value of 485 holds
    // the digit 485 / 160 % 2 = 1 and becomes 325. This must come before the additions below,
    // since it would also remove the specular 1 and the normal map's 160 from `p`.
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
    // Mode 1 has twice the weight of mode 2 in both indices; another mode, or no sphere map,
    // leaves the digit at 0.
    if (base->SphereMapTexture >= 0) {
      if (material->SphereMapMode == 2) *q += 320, *s += 2688;
      if (material->SphereMapMode == 1) *q += 640, *s += 5376;
    }
  }
  if (type == 1) {
    *q += 1920, *s += 161280;
    if (material->ToonDiffuseBlend == 2) *q += 160, *s += 1344;
    // The blend mode counts only while specular is on, so a mesh without specular shares one
    // variant for both modes.
    if (material->ToonSpecularBlend == 1 && specular) *q += 80, *s += 672;
  }
  // The 1 is added so that blend mode 0 differs from a single layer: mode 0 adds 3840 to `q`, mode
  // 2 adds 11520.
  if (material->DiffuseLayerCount >= 2) {
    *q += 3840 * (material->SecondLayerBlend + 1);
    *s += 16128 * (material->SecondLayerBlend + 1);
  }
  // The bump digit has to be set in all four indices together, or the vertex and pixel shaders
  // chosen would not belong to each other.
  if (base->NormalMap) *p += 160, *q += 20, *r += 4, *s += 168;
  if (specular) *p += 1, *q += 1, *s += 1;
  if (material->SpecularMapSet) *q += 40, *s += 336;
}

// A stage whose alpha is the current alpha.
GRAPHICS_D3D9_STAGE_INFO Stage(int graph, int coordIndex, short colourOp, short colour1, short colour2) {
  // Selecting the current alpha passes the alpha of the earlier stages through unchanged, so just
  // the colour is combined here.
  return MDL_D3D9_Stage(graph, coordIndex, colourOp, colour1, colour2, D3DTOP_SELECTARG1, D3DTA_CURRENT, -1);
}

// The value of D3DTOP_BLENDTEXTUREALPHA: the first colour is laid over the second by the texture's
// alpha.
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
    // Rotation and scale are transposed, so out[0][1] is m[4]; the translation in m[3], m[7] and
    // m[11] goes to the bottom row.
    for (int j = 0; j < 3; ++j) out[i][j] = m[4 * j + i];
    out[i][3] = 0.0f;
  }
  for (int j = 0; j < 3; ++j) out[3][j] = m[4 * j + 3];
  out[3][3] = 1.0f;
}

int HasScale4x4(const float m[4][4]) {
  for (int i = 0; i < 3; ++i) {
    // This is the squared length of an axis row, so no root is needed. A scale of 1.01 gives
    // 1.0201 and counts; 1.0004 gives about 1.0008 and does not.
    const float length = m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2];
    if (length < 0.999f || length > 1.001f) return 1;
  }
  return 0;
}

int AnyScale(const MDL_BONE_SET& bones) {
  for (int i = 0; i < bones.Count; ++i) {
    // Entries of the bone table can be null and are passed over.
    if (bones.Matrices[i] && MDL_HasAxisScale(bones.Matrices[i])) return 1;
  }
  return 0;
}

void SetWorld(const float m[4][4]) {
  MATRIX world;
  std::memcpy(world.m, m, sizeof(world.m));
  SetDeviceWorldMatrixDirect(&world);
  // Cleared with each world matrix, so that the next skinned list knows it has to put the identity
  // back.
  g_MDL.D3D9WorldIsIdentity = 0;
}

void SetIdentityWorldOnce() {
  if (g_MDL.D3D9WorldIsIdentity) return;
  const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  SetWorld(identity);
  // Has to come after SetWorld, which clears the flag. A world matrix set without SetWorld would
  // leave the flag stale, and skinned lists would then be drawn with the wrong matrix.
  g_MDL.D3D9WorldIsIdentity = 1;
}

void RemoveShaders() {
  Graphics_D3D9_State_ResetVertexShader(0);
  Graphics_D3D9_State_ResetPixelShader(0);
}

void DrawFromMemory(DWORD fvf, const MDL_TRIANGLE_LIST_BASE_RECORD* list, int indexCount, const uint16_t* indices,
                    const void* vertices, int stride) {
  // A draw from user memory needs no bound buffers, and Direct3D itself unbinds stream 0 and the
  // indices afterwards. Setting both to null through the state functions first keeps their record
  // in step with the device.
  RemoveShaders();
  Graphics_D3D9_State_SetIndexBuffer(nullptr);
  Graphics_D3D9_State_SetVertexBuffer(nullptr, 0);
  Graphics_D3D9_State_SetFVF(fvf);
  D3D9Dev_DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, UINT(list->VertexCount), UINT(indexCount / 3), indices,
                                 D3DFMT_INDEX16, vertices, UINT(stride));
  ++g_GraphicsScreen.DrawCallCount;
}

// The system vertex has two texture sets more than the mesh, each of four floats. One UV set gives
// three sets and 0x2A03D2, which is 80 bytes. SystemVertexSize has to match, and with Direct3D's
// limit of eight sets a mesh can have at most six.
DWORD SystemVertexFVF(int uvSets) {
  const int sets = uvSets + 2;
  DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | (DWORD(sets) << 8);
  for (int set = 0; set < sets; ++set) fvf |= DWORD(2) << (16 + 2 * set);  // four floats
  return fvf;
}

// Expects the list's system vertices to be filled already, and lit for toon materials.
void ProcessorDraw(const MDL_TRIANGLE_LIST_BASE_RECORD* list) {
  DrawFromMemory(SystemVertexFVF(list->Mesh->UVSetCount), list, list->IndexCount, list->Indices,
                 list->SystemVertices, list->SystemVertexSize);
}

// Lives for one MDL_D3D9_DrawMesh call and is shared by its body and outline passes. P to S are
// kept without the skin kind, because lists of one mesh can differ in it.
struct DrawContext {
  MDL_MESH_RECORD* Mesh;
  MDL_INSTANCE_RECORD* Model;
  GRAPHICS_D3D9_BLEND_INFO* Info;
  int Specular;
  int Form;  // -1 none yet, 0 fixed, 1 shader
  bool Outline;
  int P, Q, R, S;  // the four model shader indices of the body
};

// The texture stages of the pass in the given form, when the form changes.
void EnterForm(DrawContext* draw, int form) {
  // The stages depend on the mesh and the pass, not on the list, so consecutive lists of the same
  // form can share one setup.
  if (draw->Form == form) return;
  if (draw->Outline) {
    MDL_D3D9_OutlineTextureSetup(draw->Model->Base, draw->Info, draw->Mesh, form);
  } else {
    MDL_D3D9_TextureSetup(draw->Model->Base, draw->Info, draw->Mesh, form, draw->Specular);
  }
  draw->Form = form;
}

void EnterFixedForm(DrawContext* draw) {
  EnterForm(draw, 0);
  RemoveShaders();
}

// ---- the shader form ----

struct HARDWARE_LIST {
  IDirect3DVertexBuffer9* Vertices;
  IDirect3DIndexBuffer9* Indices;
  int Stride, BaseVertex;
};

// The list's hardware buffers: the instance's own vertex buffer when it has
// one (base vertex 0), else the shared one; false without both buffers.
bool HardwareOf(const MDL_TRIANGLE_LIST_BASE_RECORD* list, const MDL_TRIANGLE_LIST_RECORD* record,
                HARDWARE_LIST* out) {
  IDirect3DVertexBuffer9* shared = MDL_D3D9_SharedVertexBuffer(list->SharedBuffer);
  out->Indices = MDL_D3D9_SharedIndexBuffer(list->SharedBuffer);
  // Both shared buffers are needed even when the instance has its own vertices, since the indices
  // and the stride come from the shared record.
  if (!shared || !out->Indices) return false;
  const bool own = record && record->ShapeBuffer;
  out->Vertices = own ? static_cast<IDirect3DVertexBuffer9*>(record->ShapeBuffer) : shared;
  // Indices count from the list's first vertex. With a BaseVertex of 500, index 7 means vertex 507
  // in the shared buffer and vertex 7 in the instance's own.
  out->BaseVertex = own ? 0 : list->BaseVertex;
  out->Stride = list->SharedBuffer->VertexStride;
  return true;
}

// Binds the model shaders of the indices, the declaration, the buffers and
// the pass's shader-form stages; false leaves the list to the fixed form.
bool EnterShaderForm(DrawContext* draw, const MDL_TRIANGLE_LIST_BASE_RECORD* list,
                     const MDL_TRIANGLE_LIST_RECORD* record, int p, int r, int q, int s, HARDWARE_LIST* hardware) {
  // Tested before anything else is bound, so a refused list leaves draw->Form as it was and the
  // fixed form can take over.
  if (!HardwareOf(list, record, hardware) || !Graphics_D3D9_ModelShader_Bind(p, r, q, s)) return false;
  // Reads the tangent and skin digits back out of the vertex index: 805 is 640 + 160 + 5, so 805 /
  // 160 % 2 = 1 means tangents and 805 / 320 % 3 = 2 means eight bones.
  Graphics_D3D9_State_SetModelVertexDeclaration(p / 160 % 2, p / 320 % 3, MDL_D3D9_TextureSlots(list->Mesh));
  Graphics_D3D9_State_SetVertexBuffer(hardware->Vertices, UINT(hardware->Stride));
  EnterForm(draw, 1);
  Graphics_D3D9_State_SetIndexBuffer(hardware->Indices);
  return true;
}

void SetMatrixRegisters(int first, const float* rows, int matrices) {
  // Each 3x4 matrix fills three registers of four floats.
  Graphics_D3D9_ShaderConstant_SetValues(&GD3D9.Constants, D3D9_CONSTANT_VS_FLOAT, 0, first, rows, 3 * matrices, 1);
}
// The table of 54 matrices takes 162 registers, 94 to 255, so it ends with the last of the 256
// float registers of shader model 2.
constexpr int kMatrixRegister = 94;

void DrawHardware(const MDL_TRIANGLE_LIST_BASE_RECORD* list, const HARDWARE_LIST& hardware, int indexCount,
                  int startIndex, int copies) {
  // The copies lie one after another in the buffers, so multiplying both counts draws them in one
  // call: 36 indices and 4 copies make 48 triangles.
  D3D9Dev_DrawIndexedPrimitive(D3DPT_TRIANGLELIST, hardware.BaseVertex, 0, UINT(list->VertexCount * copies),
                               UINT(startIndex), UINT(indexCount / 3 * copies));
  ++g_GraphicsScreen.DrawCallCount;
}

// The world matrix, or the list's bone matrices or the copy loop's
// matrices, each followed by its draw.  The whole table of 54 matrices is
// written, zero past the list's own, so that a bone index outside them
// adds nothing, as the processor skinning leaves it out.
void DrawWithMatrices(DrawContext* draw, MDL_FRAME_RECORD* frame, const MDL_TRIANGLE_LIST_BASE_RECORD* list,
                      const HARDWARE_LIST& hardware, int indexCount, int startIndex) {
  const MDL_INSTANCE_RECORD* model = draw->Model;
  float rows[MDL_MAX_DRAW_MATRICES * 12] = {};
  if (model->Base->InstancedDraw) {
    const float* source = model->CopyMatrices;
    // At least 1, or the loop below would not advance.
    const int perDraw = list->CopiesPerDraw > 0 ? list->CopiesPerDraw : 1;
    // Draws the copies in batches: 10 copies at 4 per draw go out as 4, 4 and 2. No copies or no
    // matrices means nothing is drawn.
    for (int remaining = model->CopyCount; remaining > 0 && source;) {
      const int copies = remaining < perDraw ? remaining : perDraw;
      const int written = MDL_WriteCopyMatrices(model, frame, list, source, copies, rows, MDL_MAX_DRAW_MATRICES);
      // The array is reused between batches, so a shorter last batch would otherwise still carry
      // matrices of the one before.
      std::memset(rows + 12 * written, 0, sizeof(float) * 12 * size_t(MDL_MAX_DRAW_MATRICES - written));
      SetMatrixRegisters(kMatrixRegister, rows, MDL_MAX_DRAW_MATRICES);
      DrawHardware(list, hardware, indexCount, startIndex, copies);
      // A copy takes CopyMatrixStride matrices of 12 floats; 4 copies with a stride of 10 move the
      // source on by 480 floats.
      source += size_t(copies) * size_t(model->Base->CopyMatrixStride) * 12;
      remaining -= copies;
    }
    return;
  }
  if (list->VertexType == 0) {
    // An unskinned list uses one matrix, so three registers are enough and the rest of the table
    // is left alone.
    SetMatrixRegisters(kMatrixRegister, &frame->WorldMatrix[0][0], 1);
  } else {
    const float* table[MDL_MAX_DRAW_MATRICES];
    const MDL_BONE_SET bones = MDL_BuildBoneTable(frame, list, table);
    for (int k = 0; k < bones.Count; ++k) {
      // A null bone keeps the zeros from the initialisation and so adds nothing to a vertex.
      if (bones.Matrices[k]) std::memcpy(rows + 12 * k, bones.Matrices[k], 12 * sizeof(float));
    }
    SetMatrixRegisters(kMatrixRegister, rows, MDL_MAX_DRAW_MATRICES);
  }
  DrawHardware(list, hardware, indexCount, startIndex, 1);
}

// The skin kind of a list's hardware vertices: InstancedDraw rigid lists
// carry their copy's matrix as a bone of the four-weight layout.
int SkinKindOf(const DrawContext* draw, const MDL_TRIANGLE_LIST_BASE_RECORD* list) {
  // Must give the same answer as the layout key the buffers were filled with, or shader,
  // declaration and vertex bytes would disagree.
  if (list->VertexType == 0) return draw->Model->Base->InstancedDraw ? 1 : 0;
  return list->VertexType;
}

bool ShaderFormDrawsList(const DrawContext*, const MDL_TRIANGLE_LIST_BASE_RECORD* list) {
  // Hardware layouts exist for vertex types 0 to 2; type 3 goes to processor skinning.
  return list->VertexType <= 2;
}

bool DrawBodyShaderForm(DrawContext* draw, MDL_TRIANGLE_LIST_BASE_RECORD* list, const MDL_TRIANGLE_LIST_RECORD* record) {
  if (!ShaderFormDrawsList(draw, list)) return false;
  const int skin = SkinKindOf(draw, list);
  HARDWARE_LIST hardware{};
  // The skin kind is added per list, in the vertex index and in the third index alike: kind 2 adds
  // 640 and 16.
  if (!EnterShaderForm(draw, list, record, draw->P + 320 * skin, draw->R + 8 * skin, draw->Q, draw->S, &hardware))
    return false;
  DrawWithMatrices(draw, draw->Mesh->Frame, list, hardware, list->IndexCount, list->StartIndex);
  return true;
}

// The outline's vertex index: 40 x (192 + the fog mode while fog is on).
bool DrawOutlineShaderForm(DrawContext* draw, MDL_TRIANGLE_LIST_BASE_RECORD* list,
                           const MDL_TRIANGLE_LIST_RECORD* record) {
  // The outline indices name no bump declaration: a list whose vertices
  // carry tangents stays with the fixed form.
  if (!ShaderFormDrawsList(draw, list) || list->Mesh->Material->NormalMap) return false;
  const int fog = GD3D9.State.FogEnable ? GD3D9.State.FogVertexMode : 0;
  const int skin = SkinKindOf(draw, list);
  HARDWARE_LIST hardware{};
  // The weights match the body's digits: fog mode 3 and skin 1 give 40 x 195 + 320 = 8120, and
  // 8120 / 320 % 3 = 1 yields the skin kind again, while 8120 / 160 % 2 = 0 means no tangents.
  if (!EnterShaderForm(draw, list, record, 40 * (192 + fog) + 320 * skin, 8 * skin, 0, 0, &hardware)) return false;
  // The outline has its own index range in the same buffers and reuses the body's vertices.
  DrawWithMatrices(draw, draw->Mesh->Frame, list, hardware, list->OutlineIndexCount, list->OutlineStartIndex);
  return true;
}

void LightToon(MDL_TRIANGLE_LIST_BASE_RECORD* list, int scale, const float (*world)[4]) {
  // Skinned lists pass a null `world`, because their bones have already moved the vertices into
  // world space.
  if (IsToon(list->Mesh->Material->Type)) MDL_D3D9_ToonLighting(list, scale, world);
}

// A rigid list's system copy, with the shape copy's positions when the mesh
// has shapes; false without one.
bool RigidSystemVertices(MDL_TRIANGLE_LIST_BASE_RECORD* list, const MDL_TRIANGLE_LIST_RECORD* record) {
  if (!MDL_D3D9_SetupSystemVertices(list)) return false;
  if (list->Mesh->HasShape && record && record->ShapePositions) {
    // Has to follow the setup above, which provides the system vertices this writes into.
    MDL_CopyShapePositions(MDL_AlignVertexStart(record->ShapePositions), list->VertexCount,
                           static_cast<BYTE*>(list->SystemVertices), list->SystemVertexSize);
  }
  return true;
}

// A rigid list drawn with `world` as its world matrix.
void DrawRigid(DrawContext* draw, MDL_TRIANGLE_LIST_BASE_RECORD* list, const MDL_TRIANGLE_LIST_RECORD* record,
               const float world[4][4]) {
  // The system copy belongs to the base's list, not to an instance or a copy, so it is prepared
  // and lit again for each world matrix.
  SetWorld(world);
  EnterFixedForm(draw);
  if (!RigidSystemVertices(list, record)) return;
  LightToon(list, HasScale4x4(world), world);
  ProcessorDraw(list);
}

// Each copy of an InstancedDraw base: the rigid form with that copy's
// matrix as the world matrix.
template <class Visit>
void ForEachCopyWorld(const MDL_INSTANCE_RECORD* model, const MDL_FRAME_RECORD* frame,
                      const MDL_TRIANGLE_LIST_BASE_RECORD* list, Visit visit) {
  const int stride = model->Base->CopyMatrixStride;
  // The source offset is in floats: copy 3 with a stride of 10 matrices starts at 360. A copy for
  // which no matrix is written is left out, and the rest go on.
  for (int copy = 0; copy < model->CopyCount && model->CopyMatrices; ++copy) {
    float matrix[12];
    if (MDL_WriteCopyMatrices(model, frame, list, model->CopyMatrices + size_t(copy) * size_t(stride) * 12, 1, matrix,
                              1) != 1) {
      continue;
    }
    float world[4][4];
    To4x4(matrix, world);
    visit(world);
  }
}

void DrawRigidCopies(DrawContext* draw, MDL_FRAME_RECORD* frame, MDL_TRIANGLE_LIST_BASE_RECORD* list,
                     const MDL_TRIANGLE_LIST_RECORD* record) {
  // Each copy costs one draw call here, where the shader form draws up to CopiesPerDraw copies in
  // one.
  ForEachCopyWorld(draw->Model, frame, list, [&](const float world[4][4]) { DrawRigid(draw, list, record, world); });
}

// Skins the list into its system copy; false without one.  *scale: any of
// the bone matrices has an axis scale.
bool SkinIntoSystemVertices(MDL_FRAME_RECORD* frame, MDL_TRIANGLE_LIST_BASE_RECORD* list,
                            const MDL_TRIANGLE_LIST_RECORD* record, int* scale) {
  if (!MDL_D3D9_SetupSystemVertices(list)) return false;
  const float* table[MDL_MAX_DRAW_MATRICES];
  MDL_SKIN_JOB job{};
  job.Source = MDL_SkinSourceVertices(list->Mesh, list, record);
  // Without source vertices nothing is skinned and *scale is left untouched, so callers must look
  // at the result first.
  if (!job.Source) return false;
  job.Layout = MDL_SkinLayout(list);
  job.VertexCount = list->VertexCount;
  // Type 3 takes the bones of the whole frame instead of a per-list table, with the count held to
  // the frame's BoneMatrixCount.
  if (list->VertexType == 3) {
    job.Bones = MDL_FrameBoneSet(frame);
    if (job.Bones.Count > frame->Base->BoneMatrixCount) job.Bones.Count = frame->Base->BoneMatrixCount;
  } else {
    job.Bones = MDL_BuildBoneTable(frame, list, table);
  }
  job.Out = static_cast<BYTE*>(list->SystemVertices);
  job.OutStride = list->SystemVertexSize;
  MDL_SkinVertices(job);
  *scale = AnyScale(job.Bones);
  return true;
}

void DrawSkinned(DrawContext* draw, MDL_FRAME_RECORD* frame, MDL_TRIANGLE_LIST_BASE_RECORD* list,
                 const MDL_TRIANGLE_LIST_RECORD* record) {
  EnterFixedForm(draw);
  // The bone matrices already lead to world space, so a world matrix left from a rigid list would
  // move the vertices twice.
  SetIdentityWorldOnce();
  int scale = 0;
  if (!SkinIntoSystemVertices(frame, list, record, &scale)) return;
  LightToon(list, scale, nullptr);
  ProcessorDraw(list);
}

void FrameWorld4x4(MDL_FRAME_RECORD* frame) {
  // The 4x4 form is kept until the flag is cleared, so code that changes WorldMatrix must clear
  // WorldMatrix4x4Valid as well.
  if (frame->WorldMatrix4x4Valid) return;
  To4x4(&frame->WorldMatrix[0][0], frame->WorldMatrix4x4);
  frame->WorldMatrix4x4Valid = 1;
}

void DrawBodyList(DrawContext* draw, MDL_TRIANGLE_LIST_BASE_RECORD* list, MDL_TRIANGLE_LIST_RECORD* record) {
  MDL_FRAME_RECORD* frame = draw->Mesh->Frame;
  // The shader form gets the first try; the cases below are reached when it has refused the list.
  if (DrawBodyShaderForm(draw, list, record)) return;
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
    // Vertex types above 3 draw nothing, and DrawOutline leaves them out too.
    default: break;
  }
}

// Outline positions of the list from the positions and normals the body
// pass left in the system copy, and the outline colour.
void WriteOutline(const MDL_TRIANGLE_LIST_BASE_RECORD* list, const MDL_MATERIAL_RECORD* material, float width) {
  DWORD colour = 0xFF000000u;
  // Packs red, green and blue below an opaque alpha: {1, 0.5, 0} becomes 0xFFFF7F00. The mask
  // keeps a channel from spilling into its neighbour.
  for (int c = 0; c < 3; ++c) colour |= DWORD(int(material->OutlineColour[c] * 255.0f) & 0xFF) << (16 - 8 * c);
  BYTE* entries = MDL_D3D9_OutlineEntries(list);
  const BYTE* vertex = static_cast<const BYTE*>(list->SystemVertices);
  for (int v = 0; v < list->VertexCount; ++v, vertex += list->SystemVertexSize) {
    const float* source = reinterpret_cast<const float*>(vertex);
    // An entry is 16 bytes, a position and a colour, which is the format and stride
    // DrawOutlineFixedForm draws with.
    float* out = reinterpret_cast<float*>(entries + 16 * v);
    // Relies on the system vertex starting with three position floats and then three normal
    // floats. An x of 2.0 with a normal x of 1 and a width of 0.05 gives 2.05.
    for (int c = 0; c < 3; ++c) out[c] = source[c] + source[3 + c] * width;
    std::memcpy(out + 3, &colour, 4);
  }
}

// The system copy the processor outline is made from: the body pass's, or
// made here when the body was not drawn.
bool OutlineSystemVertices(DrawContext* draw, MDL_TRIANGLE_LIST_BASE_RECORD* list,
                           const MDL_TRIANGLE_LIST_RECORD* record) {
  if (!draw->Model->NoBodyDraw) return MDL_D3D9_SetupSystemVertices(list);
  int scale = 0;
  // Toon lighting is left out on this path, since the outline uses just positions and normals and
  // brings its own colour.
  if (list->VertexType == 0) return RigidSystemVertices(list, record);
  return SkinIntoSystemVertices(draw->Mesh->Frame, list, record, &scale);
}

void DrawOutlineFixedForm(DrawContext* draw, MDL_TRIANGLE_LIST_BASE_RECORD* list,
                          const MDL_TRIANGLE_LIST_RECORD* record, float width) {
  MDL_FRAME_RECORD* frame = draw->Mesh->Frame;
  EnterFixedForm(draw);
  // With either copy not available the list gets no outline.
  if (!OutlineSystemVertices(draw, list, record) || !MDL_D3D9_SetupOutlineVertices(list)) return;
  WriteOutline(list, draw->Mesh->Material, width);
  // The outline vertices are written once; the branches below differ just in the world matrix and
  // in how often they draw.
  auto drawOutline = [list] {
    DrawFromMemory(D3DFVF_XYZ | D3DFVF_DIFFUSE, list, list->OutlineIndexCount, list->OutlineIndices,
                   MDL_D3D9_OutlineEntries(list), 16);
  };
  // Skinned vertices are already in world space, and the outline positions made from them are too.
  if (list->VertexType != 0) {
    SetIdentityWorldOnce();
    drawOutline();
  } else if (!draw->Model->Base->InstancedDraw) {
    FrameWorld4x4(frame);
    SetWorld(frame->WorldMatrix4x4);
    drawOutline();
  } else {
    // A rigid list of an InstancedDraw base keeps model-space vertices: each
    // copy's outline with that copy's matrix as the world matrix.
    ForEachCopyWorld(draw->Model, frame, list, [&](const float world[4][4]) {
      SetWorld(world);
      drawOutline();
    });
  }
}

void DrawOutline(DrawContext* draw, int first, int end) {
  MDL_MESH_RECORD* mesh = draw->Mesh;
  if (!MDL_OutlinePassRuns(draw->Model, mesh->Material)) return;
  const float width = MDL_OutlineScreenWidth(mesh->Frame, mesh->Material);
  MDL_D3D9_OutlineSetup(draw->Info, mesh, width);
  draw->Outline = true;
  // Forces a new stage setup: the outline's stages differ from the body's even when the form
  // number is the same.
  draw->Form = -1;
  for (int l = first; l < end; ++l) {
    MDL_TRIANGLE_LIST_BASE_RECORD* list = &mesh->Base->TriangleLists[l];
    if (list->OutlineIndexCount == 0 || list->VertexType > 3) continue;
    const MDL_TRIANGLE_LIST_RECORD* record = mesh->ListRecords ? &mesh->ListRecords[l] : nullptr;
    if (!DrawOutlineShaderForm(draw, list, record)) DrawOutlineFixedForm(draw, list, record, width);
  }
  // Puts lighting back to what the light system asks for, whatever the outline pass has set.
  Graphics_D3D9_State_SetLighting(g_LightSystem.LightingDisabled ? 0 : 1);
}

}  // namespace

int MDL_D3D9_TextureGraph(const MDL_INSTANCE_RECORD* model, int index) {
  // An index outside the base's textures, or an instance without a texture table, gives -1.
  // Otherwise the first match wins: the override, the instance's own graph unless it is -1, the
  // base's replacement, then the base's graph.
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
  // DrawColourScale holds four rows of four in the order of `colours`, so index 3 is the diffuse
  // alpha.
  const float visibility = mesh->DrawColourScaleActive ? mesh->DrawColourScale[3] * material->Diffuse[3]
                                                       : material->Diffuse[3];
  // Leaves before any state is changed, and MDL_D3D9_DrawMesh then draws neither body nor outline.
  // Written as a negation, the test also turns away NaN.
  if (!(visibility > 1e-7f)) return false;
  for (int k = 0; k < 4; ++k) {
    for (int c = 0; c < 4; ++c) {
      // Row k belongs to colours[k]: the green of the specular colour is scaled by element 4 x 2 +
      // 1 = 9.
      scaled[k][c] = mesh->DrawColourScaleActive ? mesh->DrawColourScale[4 * k + c] * colours[k][c] : colours[k][c];
    }
  }
  D3DMATERIAL9 state{};
  state.Diffuse = {scaled[0][0], scaled[0][1], scaled[0][2], scaled[0][3]};
  state.Ambient = {scaled[1][0], scaled[1][1], scaled[1][2], scaled[1][3]};
  state.Specular = {scaled[2][0], scaled[2][1], scaled[2][2], scaled[2][3]};
  state.Emissive = {scaled[3][0], scaled[3][1], scaled[3][2], scaled[3][3]};
  state.Power = material->Power;
  // Copies as many bytes as the destination holds, so TypeParams must be at least that large.
  std::memcpy(GD3D9.MaterialTypeParam, material->TypeParams, sizeof(GD3D9.MaterialTypeParam));
  g_DrawState.MaterialChanged = 1;
  GD3D9.State.SettingsChanged = 1;
  Graphics_D3D9_State_SetMaterial(&state);
  Graphics_D3D9_State_SetCullMode(GD3D9.ShadowMapDrawing ? 0 : mesh->Base->CullMode);
  SetDrawAdditiveColor(material->AddColour[0], material->AddColour[1], material->AddColour[2]);

  MDL_D3D9_SetHeader(info, mesh);
  info->UseTextureStageNum = unsigned(material->DiffuseLayerCount);
  // A shadow map pass ignores the mesh's blend mode, just as it ignores its cull mode above.
  const int mode = GD3D9.ShadowMapDrawing ? 0 : MDL_D3D9_BlendModeOf(mesh);
  MDL_D3D9_SetMaterialBlend(info, mode, mesh->Frame->Model->MulAlphaColour);

  const bool toon = IsToon(base->Type);
  int shine = mesh->Base->UseVertexSpecular || material->Specular[0] > 1e-5f || material->Specular[1] > 1e-5f ||
              material->Specular[2] > 1e-5f;
  // Without shaders, toon lists are lit on the processor and take no specular from the device.
  if (!g_GraphicsSystem.ShadersUsable && toon) shine = 0;
  *specular = shine;
  Graphics_D3D9_State_SetSpecularEnable(shine);
  const bool processorToon = toon && !g_GraphicsSystem.ShadersUsable;
  // For toon on the processor both colours are read from the vertices, whatever the mesh's own
  // vertex colour flags say.
  Graphics_D3D9_State_SetDiffuseMaterialSource(processorToon || mesh->Base->UseVertexDiffuse);
  Graphics_D3D9_State_SetSpecularMaterialSource(processorToon || mesh->Base->UseVertexSpecular);
  // Types 1 to 8 turn the device's lighting off; other types follow the light system's switch.
  if (base->Type >= 1 && base->Type <= 8) {
    Graphics_D3D9_State_SetLighting(0);
  } else {
    SetLightingEnable(g_LightSystem.LightingDisabled ? 0 : 1);
  }
  // Comes last because the offsets depend on the final specular decision.
  AddShaderOffsets(material, shine, p, q, r, s);
  return true;
}

bool MDL_D3D9_UVScaleCounts(const MDL_MESH_RECORD* mesh) {
  const MDL_MATERIAL_RECORD* material = mesh->Material;
  const MDL_INSTANCE_RECORD* model = mesh->Frame->Model;
  const int index = material->DiffuseTexture;
  // The range test protects the table access below. MDL_D3D9_TextureTransform relies on it as
  // well, and indexes the same table once this function has returned true.
  if (material->DiffuseLayerCount < 1 || !model->Textures || index < 0 || index >= model->Base->TextureCount)
    return false;
  const float* scale = model->Textures[index].UVScale;
  return std::fabs(scale[0] - 1.0f) > 1e-4f || std::fabs(scale[1] - 1.0f) > 1e-4f;
}

void MDL_D3D9_TextureTransform(const MDL_MESH_RECORD* mesh, float out[4][4]) {
  const MDL_FRAME_RECORD* frame = mesh->Frame;
  static const float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  std::memcpy(out, frame->TexCoordMatrixSet ? frame->TexCoordMatrix : kIdentity, sizeof(kIdentity));
  if (!MDL_D3D9_UVScaleCounts(mesh)) return;
  const float* scale = mesh->Frame->Model->Textures[mesh->Material->DiffuseTexture].UVScale;
  // Scales just the two diagonal elements. With the identity and a scale of {2, 1}, u is doubled
  // and v stays.
  out[0][0] *= scale[0];
  out[1][1] *= scale[1];
}

namespace {

// A texture of the shader form with its sampler's address modes.
void SetShaderStage(GRAPHICS_D3D9_BLEND_INFO* info, int stage, int graph, int coordIndex, int addressU, int addressV) {
  info->TextureStageInfo[stage].Texture = MDL_D3D9_GraphField(graph);
  info->TextureStageInfo[stage].TextureCoordIndex = coordIndex;
  // Zero for either mode leaves the sampler's addressing as it is.
  if (addressU > 0 && addressV > 0)
    Graphics_D3D9_State_SetTextureAddressUVW(addressU, addressV, D3DTADDRESS_CLAMP, stage);
}

// The filters of a texture record's filter mode: 0 point, 1 linear, 2
// anisotropic with linear mips.
void SetRecordFilter(int stage, int mode) {
  const int filter = mode == 1 ? 2 : mode == 2 ? 3 : 1;
  Graphics_D3D9_State_SetSampleFilter(stage, 16, filter);
  Graphics_D3D9_State_SetSampleFilter(stage, 17, filter);
  // The third setting gets 1 or 2 and not 3: mode 2 sets 3, 3 and 2, because anisotropic filtering
  // does not apply between mip levels.
  Graphics_D3D9_State_SetSampleFilter(stage, 18, mode == 0 ? 1 : 2);
}

void SetTextureStage(GRAPHICS_D3D9_BLEND_INFO* info, const MDL_INSTANCE_RECORD* model, int stage, int index,
                     int coordIndex) {
  // An invalid index leaves the stage as the caller cleared it and does not touch its sampler.
  if (index < 0 || index >= model->Base->TextureCount || !model->Textures) return;
  const MDL_TEXTURE_RECORD& texture = model->Textures[index];
  SetShaderStage(info, stage, MDL_D3D9_TextureGraph(model, index), coordIndex, texture.AddressU, texture.AddressV);
  SetRecordFilter(stage, texture.FilterMode);
}

// With the model module's user-shader setting the front end's shader
// textures replace the stages of their slots; the count reaches the last.
void SetUserShaderTextures(GRAPHICS_D3D9_BLEND_INFO* info) {
  if (!g_MDL.UseUserShader) return;
  // Starts from the stages already in use. With 11 in use, a handle in slot 4 replaces that
  // texture and the count stays 11, while one in slot 11 raises it to 12. An empty slot below the
  // count keeps the model's texture.
  int count = int(info->UseTextureStageNum);
  for (int slot = 0; slot < SHADER_TEXTURE_SLOT_COUNT && slot < D3D9_STAGE_NUM; ++slot) {
    const int handle = g_ShaderBindings.Textures[slot];
    if (handle > 0) {
      info->TextureStageInfo[slot].Texture = MDL_D3D9_GraphField(handle);
      if (slot + 1 > count) count = slot + 1;
    } else if (slot >= count) {
      info->TextureStageInfo[slot].Texture = nullptr;
    }
  }
  info->UseTextureStageNum = unsigned(count);
}

// The sphere map: the override, the own graph unless it fell back, the
// base's replacement, the base graph unless it fell back, else the white
// (mode 2) or black default.
int SphereGraph(const MDL_INSTANCE_RECORD* model, const MDL_MATERIAL_RECORD* material) {
  const int index = material->Base->SphereMapTexture;
  // A negative index is not caught here, so the caller has to test it first, as
  // SetShaderFormStages does.
  if (index >= model->Base->TextureCount || !model->Textures) return -1;
  const MDL_TEXTURE_RECORD& texture = model->Textures[index];
  if (texture.OverrideSet) return texture.OverrideGraph;
  if (texture.OwnGraphSet && texture.OwnGraph != -1 && !texture.OwnGraphFallback) return texture.OwnGraph;
  if (texture.Base->ReplacementSet) return texture.Base->ReplacementGraph;
  if (!texture.Base->GraphFallback) return texture.Base->Graph;
  return material->SphereMapMode == 2 ? g_MDL.WhiteTextureGraph : g_MDL.BlackTextureGraph;
}

void SetShaderFormStages(GRAPHICS_D3D9_BLEND_INFO* info, MDL_MESH_RECORD* mesh, int specular) {
  const MDL_MATERIAL_RECORD* material = mesh->Material;
  const MDL_INSTANCE_RECORD* model = mesh->Frame->Model;
  const int type = material->Base->Type;
  Graphics_D3D9_State_SetSpecularEnable(specular);
  float transform[4][4];
  MDL_D3D9_TextureTransform(mesh, transform);
  // The shader form gets the texture transform as constants. Column 0 yields u and column 1 yields
  // v from a coordinate of the form (u, v, 1, 1); the identity scaled by {2, 1} sends {2, 0, 0, 0}
  // and {0, 1, 0, 0}.
  const float columns[2][4] = {{transform[0][0], transform[1][0], transform[2][0], transform[3][0]},
                               {transform[0][1], transform[1][1], transform[2][1], transform[3][1]}};
  Graphics_D3D9_ShaderConstant_SetValues(&GD3D9.Constants, D3D9_CONSTANT_VS_FLOAT, 2, 88, columns, 2, 1);
  info->UseTextureStageNum = 0;
  // Clears each stage first, so that textures not set below do not remain from the body's or
  // another form's setup.
  for (int stage = 0; stage < 12; ++stage) info->TextureStageInfo[stage] = MDL_D3D9_Stage(0, -1, -1, -1, -1, -1, -1, -1);
  if (material->DiffuseLayerCount > 0) {
    SetTextureStage(info, model, 0, material->DiffuseTexture, 0);
  } else {
    // White leaves the colour unchanged when multiplied, so a mesh without layers can use the same
    // shader.
    SetShaderStage(info, 0, g_MDL.WhiteTextureGraph, 0, 0, 0);
  }
  if (material->Base->NormalMap) SetTextureStage(info, model, 1, material->Base->NormalMapTexture, 1);
  if (material->SpecularMapSet) {
    SetTextureStage(info, model, 2, material->SpecularMapTexture, 2);
  } else if (IsToon(type)) {
    SetShaderStage(info, 2, g_MDL.WhiteTextureGraph, 2, 0, 0);
  }
  if (IsToon(type)) {
    const int diffuse = material->ToonDiffuseTexture, shine = material->ToonSpecularTexture;
    if (diffuse < 0) {
      // A missing gradation gives type 1 a default ramp, but type 2 plain white.
      SetShaderStage(info, 3, type == 1 ? MDL_GetToonRampGraph(diffuse) : g_MDL.WhiteTextureGraph, 3, 0, 0);
    } else {
      SetTextureStage(info, model, 3, diffuse, 3);
    }
    if (shine < 0) {
      SetShaderStage(info, 4, MDL_GetToonRampGraph(shine), 4, 0, 0);
    } else {
      SetTextureStage(info, model, 4, shine, 4);
    }
    if (material->Base->SphereMapTexture >= 0) SetShaderStage(info, 5, SphereGraph(model, material), 5, 0, 0);
    SetClamp(6);
    for (int kind = 16; kind <= 18; ++kind) Graphics_D3D9_State_SetSampleFilter(6, kind, 2);  // linear
    const float width = material->OutlineWidth;
    const float outline[2][4] = {{material->OutlineColour[0], material->OutlineColour[1], material->OutlineColour[2],
                                  material->OutlineColour[3]},
                                 {1.0f / width, 1.0f / width, 1.0f / width, 1.0f / width}};
    Graphics_D3D9_ShaderConstant_SetValues(&GD3D9.Constants, D3D9_CONSTANT_PS_FLOAT, 2, 6, outline, 2, 1);
  }
  // The second layer has its own stage but shares coordinate index 0 with the first.
  if (material->DiffuseLayerCount >= 2) SetTextureStage(info, model, 7, material->SecondLayerTexture, 0);
  for (int slot = 0; slot < 3; ++slot) {
    const int stage = 8 + slot;
    // Shadow maps take stages 8 to 10, and an empty slot is given graph 0.
    SetShaderStage(info, stage, g_ShadowMapSlots[slot] > 0 ? g_ShadowMapSlots[slot] : 0, 0, D3DTADDRESS_CLAMP,
                   D3DTADDRESS_CLAMP);
  }
  // Covers stages 0 to 10 and must be set before the user textures, which count on from it.
  info->UseTextureStageNum = 11;
  SetUserShaderTextures(info);
  Graphics_D3D9_State_SetCustomBlendInfo(info, 1, 1, 1);
  // Toon type 1 without a stage-6 texture gets the back end's
  // colour-to-maximum-brightness table there.
  if (type == 1 && !info->TextureStageInfo[6].Texture && GD3D9.RgbToMaxBrightTexture) {
    // Set on the device directly, after the blend info has been applied with an empty stage 6.
    // Recording the same pointer in the state keeps later comparisons with the device correct.
    D3D9Dev_SetTexture(6, GD3D9.RgbToMaxBrightTexture);
    GD3D9.State.Stages[6].Texture = GD3D9.RgbToMaxBrightTexture;
  }
  Graphics_D3D9_State_ResetTexCoordIndex();
}

}  // namespace

void MDL_D3D9_TextureSetup(MDL_BASE_RECORD* /*base*/, GRAPHICS_D3D9_BLEND_INFO* info, MDL_MESH_RECORD* mesh,
                           int shaderForm, int specular) {
  // The white texture is made on first need; both forms use it for a mesh without diffuse layers.
  if (g_MDL.WhiteTextureGraph <= 0) MDL_CreateFlatTextureGraphs();
  if (shaderForm) {
    SetShaderFormStages(info, mesh, specular);
    return;
  }
  const MDL_MATERIAL_RECORD* material = mesh->Material;
  const MDL_INSTANCE_RECORD* model = mesh->Frame->Model;
  const int type = material->Base->Type;
  const bool toon = IsToon(type);
  // Toon materials bring specular in through their own stages below, so the device must not add it
  // a second time.
  Graphics_D3D9_State_SetSpecularEnable(toon ? 0 : specular);
  const MDL_FRAME_RECORD* frame = mesh->Frame;
  const bool scaled = MDL_D3D9_UVScaleCounts(mesh);
  float transform[4][4];
  MDL_D3D9_TextureTransform(mesh, transform);
  for (int stage = 0; stage < 4; ++stage) {
    // Without a UV scale the frame's own flag and matrix are passed on. With one, the transform
    // has to be switched on even if the frame has none.
    Graphics_D3D9_State_SetTextureTransform(
        scaled ? 1 : frame->TexCoordMatrixSet,
        reinterpret_cast<const D3DMATRIX*>(scaled ? transform : frame->TexCoordMatrix), stage);
  }
  const int first = material->DiffuseLayerCount > 0 ? MDL_D3D9_TextureGraph(model, material->DiffuseTexture)
                                                    : g_MDL.WhiteTextureGraph;
  info->TextureStageInfo[0] = Stage(first, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  // Stage 0 replaces the pass-through alpha with texture alpha times diffuse alpha; the later
  // stages carry that product along.
  info->TextureStageInfo[0].AlphaOP = D3DTOP_MODULATE;
  info->TextureStageInfo[0].AlphaARG1 = D3DTA_TEXTURE;
  info->TextureStageInfo[0].AlphaARG2 = D3DTA_DIFFUSE;
  // From here on `n` is the next free stage, so each optional effect has to move it by the number
  // of stages it fills.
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
      // The temporary register holds the shaded colour while the next stage multiplies the
      // specular ramp by the specular colour; the third stage joins the two and takes its alpha
      // from the register too. Starting at n = 1, the stages end at n = 4.
      if (temp) {
        info->TextureStageInfo[n].ResultTempARG = 1;
        info->TextureStageInfo[n + 1] = Stage(graph, 2, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_SPECULAR);
        SetClamp(n + 1);
        info->TextureStageInfo[n + 2] = Stage(0, -1, shine == 1 ? D3DTOP_ADD : D3DTOP_BLENDCURRENTALPHA, D3DTA_TEMP,
                                              D3DTA_CURRENT);
        info->TextureStageInfo[n + 2].AlphaARG1 = D3DTA_TEMP;
        n += 3;
      } else {
        // Without the temporary register the ramp cannot first be multiplied by the specular
        // colour, so it is added or blended straight onto the current colour, in two stages
        // instead of three.
        if (shine == 1) graph = MDL_GetToonRampGraph(material->ToonSpecularTexture);
        info->TextureStageInfo[n + 1] =
            Stage(graph, 2, shine == 1 ? D3DTOP_ADD : kBlendTextureAlpha, D3DTA_TEXTURE, D3DTA_CURRENT);
        SetClamp(n + 1);
        n += 2;
      }
    } else {
      // Type 2 has no specular ramp and adds the specular colour as it is.
      info->TextureStageInfo[n + 1] = Stage(0, -1, D3DTOP_ADD, D3DTA_SPECULAR, D3DTA_CURRENT);
      n += 2;
    }
  }
  // The factor stage can move `n`, so it has to come before the chain is ended at `n`.
  n = MDL_D3D9_AddFactorStage(info, n, MDL_D3D9_BlendModeOf(mesh));
  MDL_D3D9_EndStages(info, n);
  Graphics_D3D9_State_SetCustomBlendInfo(info, 0, 1, 1);
}

int MDL_D3D9_DrawMesh(MDL_MESH_RECORD* mesh, int triangleList) {
  if (!Graphics_Dispatch_IsDeviceReady()) return 0;
  MDL_INSTANCE_RECORD* model = mesh->Frame->Model;
  GRAPHICS_D3D9_BLEND_INFO info{};
  // Works on copies, so the offsets of one mesh do not pile up in the shared variant indices for
  // the next.
  int p = GD3D9.Shader.VariantIndexA, q = GD3D9.Shader.VariantIndexB;
  int r = GD3D9.Shader.VariantIndexC, s = GD3D9.Shader.VariantIndexD;
  DrawContext draw{mesh, model, &info, 0, -1, false, 0, 0, 0, 0};
  if (!MDL_D3D9_MaterialSetup(&p, &q, &r, &s, &info, mesh, &draw.Specular)) return 0;
  draw.P = p, draw.Q = q, draw.R = r, draw.S = s;
  const int count = mesh->Base->TriangleListCount;
  const int first = triangleList < 0 ? 0 : triangleList;
  // A negative triangleList selects them all. With 5 lists, 3 gives the range 3 to 4, while 7
  // gives 7 to 7 and so draws nothing.
  const int end = triangleList < 0 ? count : (triangleList < count ? triangleList + 1 : first);
  // NoBodyDraw leaves out the body alone; the outline still runs and then prepares its own
  // vertices.
  if (!model->NoBodyDraw) {
    for (int l = first; l < end; ++l) {
      DrawBodyList(&draw, &mesh->Base->TriangleLists[l], mesh->ListRecords ? &mesh->ListRecords[l] : nullptr);
    }
  }
  DrawOutline(&draw, first, end);
  return 0;
}

}  // namespace ViRer

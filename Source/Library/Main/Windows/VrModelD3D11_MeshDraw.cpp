// The Direct3D 11 form of a model mesh draw: the body pass over the mesh's
// triangle lists (rigid, skinned, processor-blended, or copies of an
// instanced base) and the toon outline pass.
#include <algorithm>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/VrModel_Skinning.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/Windows/VrModelD3D11.h"

namespace ViRer {

namespace {

// Which indices a pass draws of a list.
struct PassIndices {
  // Body and outline ranges lie in the same shared index buffer and use the same vertices; this
  // flag picks between them.
  bool Outline;
  int Count(const MDL_TRIANGLE_LIST_BASE_RECORD& list) const { return Outline ? list.OutlineIndexCount : list.IndexCount; }
  int Start(const MDL_TRIANGLE_LIST_BASE_RECORD& list) const { return Outline ? list.OutlineStartIndex : list.StartIndex; }
};

int ShadowMapFlag() {
  for (int slot : g_ShadowMapSlots)
    if (slot >= 0) return 1;
  return 0;
}

void Draw(UINT count, UINT start, INT baseVertex) {
  // Both draw paths end here, so state is committed before each draw and the counter rises once
  // per device call.
  Graphics_D3D11_State_Commit();
  D3D11Ctx_DrawIndexed(count, start, baseVertex);
  ++g_GraphicsScreen.DrawCallCount;
}

// The copies of an instanced base, CopiesPerDraw a draw, their matrices in
// the bone-matrix constants.
void DrawCopies(const MDL_FRAME_RECORD* frame, const MDL_TRIANGLE_LIST_BASE_RECORD& list, const PassIndices& pass,
                INT baseVertex) {
  const MDL_INSTANCE_RECORD* model = frame->Model;
  const MDL_BASE_RECORD* base = model->Base;
  const float* source = model->CopyMatrices;
  // A matrix is 12 floats. A rigid list needs just its own frame's matrix: frame 4 with
  // CopyFrameOffset 2 starts 72 floats in, while a skinned list starts at the copy's first matrix.
  if (list.VertexType == 0) source += 12 * (size_t(frame - model->Frames) + size_t(base->CopyFrameOffset));
  // At least 1, since a CopiesPerDraw of 0 would make n 0 and the loop would never end.
  const int perDraw = std::max(1, list.CopiesPerDraw);
  float matrices[12 * MDL_MAX_DRAW_MATRICES];
  // With 25 copies and 10 a draw the rounds take 10, 10 and 5.
  for (int remaining = model->CopyCount; remaining > 0;) {
    const int n = std::min(remaining, perDraw);
    const int written = MDL_WriteCopyMatrices(model, frame, &list, source, n, matrices, MDL_MAX_DRAW_MATRICES);
    for (int w = 0; w < 12 * written; ++w) D3D11_WriteConstantWord(CB_VERTEX_MODEL, w, matrices[w]);
    source += 12 * size_t(n) * size_t(base->CopyMatrixStride);
    // The index buffer must hold the list's copies one after another, so drawing n times the count
    // draws the first n of them.
    Draw(UINT(pass.Count(list) * n), UINT(pass.Start(list)), baseVertex);
    remaining -= n;
  }
}

// One pass over the mesh's lists (all, or the one chosen).
void DrawLists(MDL_MESH_RECORD* mesh, int chosen, const PassIndices& pass) {
  MDL_FRAME_RECORD* frame = mesh->Frame;
  const MDL_BASE_RECORD* base = frame->Model->Base;
  MDL_MESH_BASE_RECORD* meshBase = mesh->Base;
  for (int i = 0; i < meshBase->TriangleListCount; ++i) {
    if (chosen >= 0 && i != chosen) continue;
    MDL_TRIANGLE_LIST_BASE_RECORD& list = meshBase->TriangleLists[i];
    if (list.VertexType > 3 || !list.SharedBuffer || (pass.Outline && list.OutlineIndexCount == 0)) continue;
    // Matches LayoutKey, which gives rigid lists of an instanced base bone indices and weights;
    // the shader must read the same layout.
    const int shaderType = list.VertexType == 0 && base->InstancedDraw ? 1 : list.VertexType;
    if (!MDL_D3D11_ShaderSetup(mesh, shaderType, pass.Outline ? 1 : 0)) continue;
    MDL_TRIANGLE_LIST_RECORD* record = mesh->ListRecords ? &mesh->ListRecords[i] : nullptr;
    ID3D11Buffer* own = record ? static_cast<ID3D11Buffer*>(record->ShapeBuffer) : nullptr;
    Graphics_D3D11_State_SetIndexBuffer(MDL_D3D11_SharedIndexBuffer(list.SharedBuffer), DXGI_FORMAT(57));
    Graphics_D3D11_State_SetVertexBuffer(own ? own : MDL_D3D11_SharedVertexBuffer(list.SharedBuffer),
                                         UINT(list.SharedBuffer->VertexStride));
    // An instance's own shape buffer holds this list alone, from vertex 0, while the shared one
    // starts it at BaseVertex.
    const INT baseVertex = own ? 0 : list.BaseVertex;
    if (base->InstancedDraw && list.VertexType <= 2) {
      DrawCopies(frame, list, pass, baseVertex);
      continue;
    }
    if (list.VertexType == 0) {
      MDL_D3D11_WorldMatrixSetup(frame->WorldMatrix, ShadowMapFlag());
    } else if (list.VertexType <= 2) {
      MDL_D3D11_SkinMatrixSetup(frame, &list, ShadowMapFlag());
    } else {
      // The processor blend has already applied the bone matrices, so an identity keeps the shader
      // from moving the vertices again.
      static const float kIdentity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
      MDL_D3D11_WorldMatrixSetup(kIdentity, ShadowMapFlag());
      if (MDL_D3D11_SoftwareSkinning(frame->Base, &list, frame, record) != 0) continue;
    }
    Draw(UINT(pass.Count(list)), UINT(pass.Start(list)), baseVertex);
  }
}

void DrawOutline(MDL_MESH_RECORD* mesh, int chosen) {
  if (!MDL_OutlinePassRuns(mesh->Frame->Model, mesh->Material)) return;
  MDL_D3D11_OutlineSetup(mesh, MDL_OutlineScreenWidth(mesh->Frame, mesh->Material));
  // Makes the white texture when its handle or view is absent, at most twice, so repeated failure
  // cannot hold the draw here for ever.
  for (int tries = 0; tries < 2 && (g_MDL.WhiteTextureGraph < 0 || !MDL_D3D11_GetGraphSRV(g_MDL.WhiteTextureGraph));
       ++tries)
    MDL_CreateFlatTextureGraphs();
  ID3D11ShaderResourceView* white = MDL_D3D11_GetGraphSRV(g_MDL.WhiteTextureGraph);
  Graphics_D3D11_State_SetPSShaderResources(0, 1, &white);
  DrawLists(mesh, chosen, PassIndices{true});
}

}  // namespace

int MDL_D3D11_DrawMesh(MDL_MESH_RECORD* mesh, int triangleList) {
  if (!Graphics_Dispatch_IsDeviceReady()) return 0;
  Graphics_D3D11_State_SetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  // An invisible mesh returns here, so its outline is skipped too.
  if (!MDL_D3D11_MaterialSetup(mesh)) return 0;
  MDL_D3D11_TextureSetup(mesh);
  MDL_MESH_BASE_RECORD* meshBase = mesh->Base;
  // Marks are cleared once for the mesh draw and not between the passes, so the outline pass can
  // reuse the vertices blended by the body pass.
  for (int i = 0; i < meshBase->TriangleListCount; ++i) MDL_D3D11_ClearProcessed(&meshBase->TriangleLists[i]);
  // NoBodyDraw drops the body alone; the outline still follows.
  if (!mesh->Frame->Model->NoBodyDraw) DrawLists(mesh, triangleList, PassIndices{false});
  DrawOutline(mesh, triangleList);
  return 0;
}

}  // namespace ViRer

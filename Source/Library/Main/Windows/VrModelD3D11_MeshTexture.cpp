// The Direct3D 11 model mesh drawing's textures: the texture-coordinate
// transform and the views and samplers of the pixel-shader slots.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrMath.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_UserShader.h"
#include "Source/Library/Main/Windows/VrModelD3D11.h"

namespace ViRer {

namespace {

// Collects one shader view per pixel-shader slot for a mesh, sets the samplers along the way and
// binds the whole range in a single call at the end. Slots 0 to 2 hold the diffuse, normal and
// specular maps, 3 to 6 are filled for material types 1 and 2, 7 is the second diffuse layer and 8
// to 10 are the shadow maps. Views are looked up from graph handles at each draw, so a replaced
// graph takes effect at once. User textures are laid over the table last and may extend the range.
constexpr int kBoundSlots = 11;
constexpr int kClamp = 3, kLinear = 21;

// Mode 1 gives 21, the same code as kLinear, mode 2 gives 85 and other modes 0.
int FilterCode(int mode) { return mode == 1 ? 21 : mode == 2 ? 85 : 0; }

void SetSampler(int slot, int u, int v, int filter) {
  Graphics_D3D11_State_SetTextureAddressUVW(u, v, kClamp, slot);
  Graphics_D3D11_State_SetSampleFilter(filter, slot);
}

MDL_TEXTURE_RECORD* TextureOf(const MDL_MESH_RECORD* mesh, int index) {
  const MDL_INSTANCE_RECORD* model = mesh->Frame->Model;
  // Material indices may be negative for no texture, so both ends are checked and callers get
  // null.
  if (index < 0 || index >= model->Base->TextureCount) return nullptr;
  return &model->Textures[index];
}

// A model texture with its sampler into a slot.
void BindTexture(ID3D11ShaderResourceView* views[], int slot, const MDL_TEXTURE_RECORD* texture) {
  // A null texture yields a null view and leaves the slot's sampler as it was.
  views[slot] = MDL_D3D11_GetTextureSRV(texture);
  if (texture) SetSampler(slot, texture->AddressU, texture->AddressV, FilterCode(texture->FilterMode));
}

// The sphere map's graph: override, own graph unless it falls back, the
// base's replacement, the base graph unless it falls back; else white for
// sphere-map mode 2 and black for the others.
ID3D11ShaderResourceView* SphereMapView(const MDL_TEXTURE_RECORD* texture, int mode) {
  if (texture->OverrideSet) return MDL_D3D11_GetGraphSRV(texture->OverrideGraph);
  if (texture->OwnGraphSet && !texture->OwnGraphFallback) return MDL_D3D11_GetGraphSRV(texture->OwnGraph);
  if (texture->Base->ReplacementSet) return MDL_D3D11_GetGraphSRV(texture->Base->ReplacementGraph);
  if (!texture->Base->GraphFallback) return MDL_D3D11_GetGraphSRV(texture->Base->Graph);
  return MDL_D3D11_GetGraphSRV(mode == 2 ? g_MDL.WhiteTextureGraph : g_MDL.BlackTextureGraph);
}

void SetupTexCoordTransform(const MDL_MESH_RECORD* mesh) {
  const MDL_MATERIAL_RECORD& material = *mesh->Material;
  const MDL_TEXTURE_RECORD* first = material.DiffuseLayerCount > 0 ? TextureOf(mesh, material.DiffuseTexture) : nullptr;
  // Only the first diffuse layer's scale counts, and differences up to 1e-4 are ignored: 1.00005
  // is treated as 1.
  const bool scaled = first && (std::fabs(first->UVScale[0] - 1.0f) > 1e-4f || std::fabs(first->UVScale[1] - 1.0f) > 1e-4f);
  const MDL_FRAME_RECORD& frame = *mesh->Frame;
  if (frame.TexCoordMatrixSet || scaled) {
    // The model's transform displaces the front end's, so the front end's is marked as not
    // applied.
    g_DrawState.TextureTransformApplied = 0;
    MATRIX m;
    CreateIdentityMatrix(&m);
    if (frame.TexCoordMatrixSet) std::memcpy(m.m, frame.TexCoordMatrix, sizeof m.m);
    if (scaled) {
      // Only the two diagonal elements are scaled: a frame matrix with 2 at (0, 0) and a U scale
      // of 0.5 gives 1 there, while its offsets and shear terms keep their values.
      m.m[0][0] *= first->UVScale[0];
      m.m[1][1] *= first->UVScale[1];
    }
    Graphics_D3D11_State_SetTextureTransform(1, &m);
  } else {
    MATRIX identity;
    CreateIdentityMatrix(&identity);
    Graphics_D3D11_State_SetTextureTransform(0, &identity);
    // With the transform switched off, the mark needs clearing only if the front end has one in
    // use; otherwise the device already matches.
    if (g_DrawState.TextureTransformUse) g_DrawState.TextureTransformApplied = 0;
  }
}

// The view of a user texture handle: a valid graph, else a valid shadow
// map; null for neither.
ID3D11ShaderResourceView* UserTextureView(int handle) {
  if (handle == 0) return nullptr;
  // A valid graph settles the matter: if it has no view, the result is null and the shadow maps
  // are not tried.
  if (GetGraphRecord(handle, 0)) return MDL_D3D11_GetGraphSRV(handle);
  const SHADOWMAP_HANDLE_RECORD* map = GetShadowMapRecord(handle, 0);
  return map ? ShadowMapView(map) : nullptr;
}

// With the user-shader setting on, the user's textures replace the slots
// they name, sampled with the front end's address modes and filter; the
// count of slots to bind (11, or past the last user texture).
int BindUserTextures(ID3D11ShaderResourceView* views[]) {
  int count = kBoundSlots;
  for (int slot = 0; slot < SHADER_TEXTURE_SLOT_COUNT; ++slot) {
    ID3D11ShaderResourceView* view = UserTextureView(g_ShaderBindings.Textures[slot]);
    // An empty or invalid handle leaves the model's own texture and sampler in the slot.
    if (!view) continue;
    views[slot] = view;
    Graphics_D3D11_State_SetTextureAddressUVW(g_DrawState.TextureAddressU[slot], g_DrawState.TextureAddressV[slot],
                                              g_DrawState.TextureAddressW[slot], slot);
    Graphics_D3D11_State_SetSampleFilter(FilterCode(g_DrawState.SamplingMode), slot);
    // The count never falls below 11, so the model's slots stay bound; a user texture in slot 13
    // raises it to 14.
    count = std::max(count, slot + 1);
  }
  return count;
}

}  // namespace

// Takes the view of the graph's first draw entry only. An invalid handle, a graph without textures
// or entries, or a texture without a back-end image gives null, so callers need no check of their
// own.
ID3D11ShaderResourceView* MDL_D3D11_GetGraphSRV(int graph) {
  GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
  if (!record || !record->Source || record->Source->TextureCount <= 0 || record->DrawEntryCount <= 0) return nullptr;
  const GRAPH_IMAGE_TEXTURE* texture = record->DrawEntries[0].Texture;
  const auto* image = texture ? static_cast<const D3D11_IMAGE_TEXTURE*>(texture->BackEnd) : nullptr;
  return image ? image->View : nullptr;
}

ID3D11ShaderResourceView* MDL_D3D11_GetDefaultWhiteSRV() {
  // The handle is validated as well as its sign, so a white graph that has since been deleted is
  // made again.
  if (g_MDL.WhiteTextureGraph < 0 || !GetGraphRecord(g_MDL.WhiteTextureGraph, 0)) MDL_CreateFlatTextureGraphs();
  return MDL_D3D11_GetGraphSRV(g_MDL.WhiteTextureGraph);
}

// The first source that is set wins, even if its graph has no view; the search does not go on to
// the next one.
ID3D11ShaderResourceView* MDL_D3D11_GetTextureSRV(const MDL_TEXTURE_RECORD* texture) {
  if (!texture) return nullptr;
  if (texture->OverrideSet) return MDL_D3D11_GetGraphSRV(texture->OverrideGraph);
  if (texture->OwnGraphSet) return MDL_D3D11_GetGraphSRV(texture->OwnGraph);
  if (texture->Base->ReplacementSet) return MDL_D3D11_GetGraphSRV(texture->Base->ReplacementGraph);
  return MDL_D3D11_GetGraphSRV(texture->Base->Graph);
}

void MDL_D3D11_TextureSetup(MDL_MESH_RECORD* mesh) {
  const MDL_MATERIAL_RECORD& material = *mesh->Material;
  // Slots nobody fills stay null. The array has 16 entries, so the user texture slot count must
  // not exceed that.
  ID3D11ShaderResourceView* views[16] = {};
  SetupTexCoordTransform(mesh);
  // Comes before the sphere-map choice, which reads the white graph's handle directly and relies
  // on it being valid.
  ID3D11ShaderResourceView* white = MDL_D3D11_GetDefaultWhiteSRV();
  if (material.DiffuseLayerCount > 0)
    BindTexture(views, 0, TextureOf(mesh, material.DiffuseTexture));
  else
    views[0] = white;
  if (material.Base->NormalMapLayerCount != 0) BindTexture(views, 1, TextureOf(mesh, material.Base->NormalMapTexture));
  if (material.SpecularMapSet)
    BindTexture(views, 2, TextureOf(mesh, material.SpecularMapTexture));
  else
    views[2] = white;
  const int type = material.Base->Type;
  if (type == 1 || type == 2) {
    // A negative index selects a built-in ramp for type 1 but plain white for type 2; the specular
    // ramp below is used for both types.
    if (material.ToonDiffuseTexture >= 0)
      BindTexture(views, 3, TextureOf(mesh, material.ToonDiffuseTexture));
    else
      views[3] = type == 1 ? MDL_D3D11_GetGraphSRV(MDL_GetToonRampGraph(material.ToonDiffuseTexture)) : white;
    if (material.ToonSpecularTexture >= 0)
      BindTexture(views, 4, TextureOf(mesh, material.ToonSpecularTexture));
    else
      views[4] = MDL_D3D11_GetGraphSRV(MDL_GetToonRampGraph(material.ToonSpecularTexture));
    // With no sphere texture, slot 5 keeps a null view and its sampler is not touched.
    if (const MDL_TEXTURE_RECORD* sphere = TextureOf(mesh, material.Base->SphereMapTexture)) {
      views[5] = SphereMapView(sphere, material.SphereMapMode);
      SetSampler(5, sphere->AddressU, sphere->AddressV, FilterCode(sphere->FilterMode));
    }
    views[6] = g_D3D11FullBrightView;
    SetSampler(6, kClamp, kClamp, kLinear);
  }
  if (material.DiffuseLayerCount >= 2) BindTexture(views, 7, TextureOf(mesh, material.SecondLayerTexture));
  // Shadow maps take slots 8 to 10. An unused one gets a null view, yet its sampler is still set.
  for (int i = 0; i < 3; ++i) {
    const SHADOWMAP_HANDLE_RECORD* map = g_ShadowMapSlots[i] >= 0 ? GetShadowMapRecord(g_ShadowMapSlots[i], 1) : nullptr;
    views[8 + i] = map ? ShadowMapView(map) : nullptr;
    SetSampler(8 + i, kClamp, kClamp, kLinear);
  }
  const int count = g_MDL.UseUserShader ? BindUserTextures(views) : kBoundSlots;
  // Null entries are passed on too, which clears views an earlier mesh left in the bound range.
  Graphics_D3D11_State_SetPSShaderResources(0, count, views);
}

}  // namespace ViRer

// The Direct3D 11 model mesh drawing's shader choice: the inputs gathered
// from the mesh and the device state, the slots of the model shader table
// they select, and the binding of the chosen pair and input layout.
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/Windows/VrModelD3D11.h"

namespace ViRer {

namespace {

// The light class of a light type: 0 none, 1 point or spot, 2 directional.
int LightClass(int type) { return type == 3 ? 2 : type == 1 || type == 2 ? 1 : 0; }

// Rank of (a, b, c) among the non-increasing triples over 0 .. top in
// ascending order of a, then b, then c; 0 for a triple that rises.
int NonIncreasingRank(int a, int b, int c, int top) {
  // A rising triple shares rank 0 with (0, 0, 0).
  if (a < b || b < c) return 0;
  int rank = 0;
  // Counting gives (0, 0, 0) 0, (1, 0, 0) 1, (1, 1, 0) 2, (1, 1, 1) 3, (2, 0, 0) 4 and (2, 1, 0)
  // 5. There are 20 such triples for top 3 and 10 for top 2, the factors MDL_D3D11_ChooseShaders
  // multiplies by.
  for (int x = 0; x <= top; ++x)
    for (int y = 0; y <= x; ++y)
      for (int z = 0; z <= y; ++z) {
        if (x == a && y == b && z == c) return rank;
        ++rank;
      }
  return 0;
}

bool HasCode(int slot) { return GD3D11.ModelShaderCode[slot].Size > 0; }

}  // namespace

// Types (3, 1, 0) give K 11, and their classes (2, 1, 0) give K' 5.
void MDL_D3D11_LightSetRanks(const int types[3], int* k, int* kClass) {
  *k = NonIncreasingRank(types[0], types[1], types[2], 3);
  *kClass = NonIncreasingRank(LightClass(types[0]), LightClass(types[1]), LightClass(types[2]), 2);
}

// The cases are tested in order of precedence: outline, depth-only, shadow map, material types 3
// to 8, unlit, lit; the first that applies returns. The lit slots are built like mixed-base
// numbers, each input weighted by the number of values of those before it, so an input out of its
// range lands on another shader's slot.
MDL_D3D11_SHADER_CHOICE MDL_D3D11_ChooseShaders(const MDL_D3D11_SHADER_INPUTS& in) {
  MDL_D3D11_SHADER_CHOICE out{};
  const int T = in.VertexType == 3 ? 0 : in.VertexType;
  const int B = in.Bump, L = in.ShadowMapsInUse ? 1 : 0, F = in.FogMode, c = in.AlphaTestVariant;
  const int g = in.MaterialType, S = in.ToonDiffuseBlend, U = in.ToonSpecularBlend, J = in.SphereKind;
  const int D = in.SecondLayer, n = in.LightCount;
  const int block = B + 2 * T;
  out.Stage = 2;
  if (in.Outline) {
    if (in.ShadowMapDraw) {
      out.Vertex = 572 + block, out.Pixel = 1616 + c;
    } else {
      out.Vertex = 578 + F + 4 * block, out.Pixel = 1626 + c;
    }
    return out;
  }
  if (in.DepthOnly) {
    // The same vertex slot that the lit stage-1 formula gives without fog and shadow maps.
    out.Vertex = 2 + 4 * block, out.Pixel = B, out.Stage = 1;
    return out;
  }
  if (in.ShadowMapDraw) {
    out.Vertex = 602 + block;
    out.Pixel = g == 1 ? 1592 + c + 2 * S : g == 2 ? 1604 + c + 4 * J : 1616 + c;
    return out;
  }
  if (g >= 3 && g <= 8) {
    out.Vertex = 608 + 4 * block, out.Pixel = 554 + c + 2 * g;
    return out;
  }
  if (!in.Lighting) {
    out.Vertex = 608 + F + 4 * block;
    out.Pixel = g == 1 ? 1618 + c + 2 * S : g == 2 ? 1622 + c : 1626 + c + 2 * D;
    return out;
  }
  int K = 0, K2 = 0;
  MDL_D3D11_LightSetRanks(in.LightTypes, &K, &K2);
  const int lit = T + 3 * L;
  // One directional light gives K 10; with T 1, B 0, no fog and shadow maps on, lit is 4 and the
  // slot 632 + 10 + 20 * 32 = 1282.
  out.Vertex = 632 + K + 20 * (F + 4 * (B + 2 * lit));
  // Pixel slots use the coarser class rank K2. One directional light has K2 4, so material type 0
  // with c 1 and B, D and L all 0 gives 2076 + 1 + 2 * 4 = 2085.
  out.Pixel = g == 1   ? 1636 + c + 2 * (K2 + 10 * (B + 2 * (U + 2 * (S + 2 * L))))
              : g == 2 ? 1956 + c + 2 * (K2 + 10 * (J + 3 * L))
                       : 2076 + c + 2 * (K2 + 10 * (B + 2 * (D + 5 * L)));
  if (n >= 1) {
    const int stage1Vertex = 2 + F + 4 * (B + 2 * lit);
    const int m = n - 1;
    const int stage1Pixel = g == 1   ? 50 + c + 2 * (m + 6 * (B + 2 * (U + 2 * (S + 2 * L))))
                            : g == 2 ? 242 + c + 2 * (m + 6 * (J + 3 * L))
                                     : 314 + c + 2 * (m + 6 * (B + 2 * (D + 5 * L)));
    // The stage-2 ranks cover three light types, so more than three lights ask for stage 1, as the
    // setting does. Both codes must exist, else the pair chosen above stays.
    const bool wanted = in.FrontEndLightsInUse > 3 || in.PerPixelLighting;
    if (wanted && HasCode(stage1Vertex) && HasCode(stage1Pixel)) out.Vertex = stage1Vertex, out.Pixel = stage1Pixel, out.Stage = 1;
  }
  return out;
}

MDL_D3D11_SHADER_INPUTS MDL_D3D11_GatherShaderInputs(const MDL_MESH_RECORD* mesh, int vertexType, int outline) {
  const MDL_MATERIAL_RECORD& material = *mesh->Material;
  const D3D11_FIXED_FUNCTION_STATE& fixed = g_D3D11FixedFunction;
  MDL_D3D11_SHADER_INPUTS in{};
  in.VertexType = vertexType;
  in.Outline = outline;
  in.DepthOnly = g_MDL.DrawMode == 1;
  in.ShadowMapDraw = g_D3D11Normal3DInputs.ShadowMapDraw;
  in.AlphaTestVariant = material.AlphaTest && material.AlphaTestFunc != 5 ? 1 : 0;
  in.Bump = material.Base->NormalMapLayerCount > 0 ? 1 : 0;
  in.ShadowMapsInUse = g_ShaderBindings.ShadowMapsInUse != 0;
  in.FogMode = fixed.FogEnable ? fixed.FogMode : 0;
  in.MaterialType = material.Base->Type;
  // 0 is kept for a missing second layer, so blend 0 becomes 1; the weight 5 in the pixel slots
  // allows values up to 4.
  in.SecondLayer = material.DiffuseLayerCount < 2 ? 0 : material.SecondLayerBlend + 1;
  in.ToonDiffuseBlend = material.ToonDiffuseBlend == 2 ? 1 : 0;
  in.ToonSpecularBlend = material.ToonSpecularBlend == 1 ? 1 : 0;
  // Modes 1 and 2 change places here: mode 1 gives kind 2 and mode 2 kind 1.
  in.SphereKind = material.Base->SphereMapTexture < 0 ? 0 : material.SphereMapMode == 1 ? 2 : material.SphereMapMode == 2 ? 1 : 0;
  in.Lighting = fixed.Lighting;
  for (int i = 0; i < 6; ++i) in.LightCount += fixed.LightEnabled[i] ? 1 : 0;
  // A disabled slot counts as type 0. The ranks rely on enabled lights coming first, in falling
  // type order: a gap such as (0, 1, 0) rises and ranks like no light.
  for (int i = 0; i < 3; ++i) in.LightTypes[i] = fixed.LightEnabled[i] ? fixed.Lights[i].Type : 0;
  in.FrontEndLightsInUse = g_LightSystem.DeviceCount;
  in.PerPixelLighting = GD3D11.PerPixelLighting;
  return in;
}

namespace {

// The object of a model pack slot, made from its code when absent; the
// failure is logged with the message given.
void* ModelShaderObject(int slot, const char16_t* failure) {
  // A reference into the table, so a created object is kept for later draws.
  void*& object = GD3D11.ModelShader[slot];
  if (object) return object;
  const D3D11_SHADER_CODE* code = &GD3D11.ModelShaderCode[slot];
  int result = Graphics_D3D11_ModelShaderIsVertex(slot)
                   ? Graphics_D3D11_CreateVertexShaders(code, reinterpret_cast<ID3D11VertexShader**>(&object), 1)
                   : Graphics_D3D11_CreatePixelShaders(code, reinterpret_cast<ID3D11PixelShader**>(&object), 1);
  if (result < 0) {
    // Left null, the slot is tried, and on failure logged, again at the next use.
    object = nullptr;
    WriteLogUTF16LE(failure);
  }
  return object;
}

// The user's shaders for shader drawing, when each set one binds: true.
bool BindUserShaders() {
  bool bound = false, failed = false;
  auto bind = [&](int handle, int (*set)(int)) {
    if (handle <= 0) return;
    if (set(handle) != 0) failed = true;
    bound = true;
  };
  bind(g_ShaderBindings.VertexShader, Graphics_D3D11_State_SetVertexShaderHandle);
  bind(g_ShaderBindings.PixelShader, Graphics_D3D11_State_SetPixelShaderHandle);
  // One failed handle turns the result false even if the other was bound, and the caller then
  // binds its own pair.
  return bound && !failed;
}

void BindInputLayout(int vertexType, int bump) {
  const int T = vertexType == 3 ? 0 : vertexType;
  ID3D11InputLayout*& layout = GD3D11.ModelInputLayout[bump * 3 + T];
  if (!layout) Graphics_D3D11_InputLayout_Model_Create(bump, T);
  Graphics_D3D11_State_SetInputLayout(layout);
}

}  // namespace

int MDL_D3D11_ShaderSetup(MDL_MESH_RECORD* mesh, int vertexType, int outline) {
  // Unpacking comes first because MDL_D3D11_ChooseShaders reads the code sizes and
  // ModelShaderObject the code itself.
  if (!Graphics_D3D11_UnpackModelShaderCode()) return 0;
  const MDL_MATERIAL_RECORD& material = *mesh->Material;
  Graphics_D3D11_State_SetAlphaTestRef(material.AlphaTest ? material.AlphaTestRef : -1);
  // Gathered even for user shaders, since the input layout below depends on Bump.
  const MDL_D3D11_SHADER_INPUTS in = MDL_D3D11_GatherShaderInputs(mesh, vertexType, outline);
  if (!(g_MDL.UseUserShader && BindUserShaders())) {
    const MDL_D3D11_SHADER_CHOICE choice = MDL_D3D11_ChooseShaders(in);
    const bool first = choice.Stage == 1;
    void* vertex = ModelShaderObject(choice.Vertex, first ? u"MDL_D3D11_ShaderSetup で頂点シェーダーの作成に失敗しました その１\n"
                                                          : u"MDL_D3D11_ShaderSetup で頂点シェーダーの作成に失敗しました その２\n");
    if (!vertex) return 0;
    Graphics_D3D11_State_SetVertexShader(static_cast<ID3D11VertexShader*>(vertex), 0);
    // A geometry shader left bound by an earlier draw would otherwise still run between this pair.
    if (GD3D11.State.GeometryShader) Graphics_D3D11_State_SetGeometryShader(nullptr);
    void* pixel = ModelShaderObject(choice.Pixel, first ? u"MDL_D3D11_ShaderSetup でピクセルシェーダーの作成に失敗しました その１\n"
                                                        : u"MDL_D3D11_ShaderSetup でピクセルシェーダーの作成に失敗しました その２\n");
    if (!pixel) return 0;
    Graphics_D3D11_State_SetPixelShader(static_cast<ID3D11PixelShader*>(pixel), 0);
  }
  BindInputLayout(vertexType, in.Bump);
  return 1;
}

}  // namespace ViRer

// The numbering of light-type combinations and the four shader variant
// indexes the model code forms its variant numbers from.
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Shader.h"

namespace ViRer {

namespace {

// Turns the current lights, fog and shadow state into the four numbers that select a shader
// variant. Graphics_D3D9_Shader_FillIndexTables first numbers each non-increasing combination of
// light types or classes and stores both directions, combination to number and number to types.
// Graphics_D3D9_Shader_UpdateVariantIndexes then looks the state in GD3D9.State up in those
// tables, and does nothing until IndexTablesReady is set.
GRAPHICS_D3D9_SHADER_STATE& V() { return GD3D9.Shader; }

// Numbers the non-increasing sequences of `length` values below `limit`,
// later values at most the one before, in nested-loop order.
template <class Visit>
void ForEachNonIncreasing(int length, int limit, Visit visit) {
  int values[6] = {};
  int depth = 0;
  values[0] = 0;
  while (depth >= 0) {
    // Three values below 3 give 000, 100, 110, 111, 200, 210, 211, 220, 221, 222: ten visits,
    // numbered 0 to 9 by the caller.
    int bound = depth == 0 ? limit - 1 : values[depth - 1];
    if (values[depth] > bound) {
      --depth;
      if (depth >= 0) ++values[depth];
      continue;
    }
    if (depth == length - 1) {
      visit(values);
      ++values[depth];
    } else {
      ++depth;
      values[depth] = 0;
    }
  }
}

// Point and spot lights share class 1, and directional lights are class 2.
int ClassOf(int type) { return type == 0 ? 0 : type == D3DLIGHT_DIRECTIONAL ? 2 : 1; }
int LightType(int slot) {
  if (!GD3D9.State.LightEnable[slot]) return 0;
  int type = int(GD3D9.State.Lights[slot].Type);
  return type >= 1 && type <= 3 ? type : 0;
}

}  // namespace

int Graphics_D3D9_ShadowMapSlotCount() {
  int count = 0;
  for (int slot : g_ShadowMapSlots) count += slot > 0;
  return count;
}

void Graphics_D3D9_Shader_FillIndexTables() {
  int number = 0;
  ForEachNonIncreasing(6, 4, [&](const int* t) {
    V().SixLightIndex[t[0]][t[1]][t[2]][t[3]][t[4]][t[5]] = std::uint16_t(number);
    for (int i = 0; i < 6; ++i) V().SixLightTypes[number][i] = BYTE(t[i]);
    ++number;
  });
  number = 0;
  ForEachNonIncreasing(3, 4, [&](const int* t) {
    V().ThreeLightIndex[t[0]][t[1]][t[2]] = std::uint16_t(number);
    for (int i = 0; i < 3; ++i) V().ThreeLightTypes[number][i] = BYTE(t[i]);
    ++number;
  });
  number = 0;
  ForEachNonIncreasing(3, 3, [&](const int* c) {
    V().ThreeClassIndex[c[0]][c[1]][c[2]] = std::uint16_t(number);
    // Class 2 goes back to light type 3; class 1 is stored as type 1 and so stands for spot lights
    // too.
    for (int i = 0; i < 3; ++i) V().ThreeClassTypes[number][i] = BYTE(c[i] == 2 ? 3 : c[i]);
    ++number;
  });
  V().IndexTablesReady = 1;
}

void Graphics_D3D9_Shader_UpdateVariantIndexes() {
  if (!g_GraphicsSystem.ShadersUsable || !V().IndexTablesReady) return;
  int t[6] = {};
  V().UseLight3To5 = 0;
  if (GD3D9.State.Lighting) {
    for (int slot = 0; slot < 6; ++slot) t[slot] = LightType(slot);
    V().UseLight3To5 = GD3D9.State.LightEnable[3] || GD3D9.State.LightEnable[4] || GD3D9.State.LightEnable[5];
  }
  int s = Graphics_D3D9_ShadowMapSlotCount() > 0;
  int c = s + 4 * (GD3D9.ShadowMapDrawing ? 1 : 0);
  int f = GD3D9.State.FogEnable ? GD3D9.State.FogVertexMode : 0;
  // One directional light, linear fog (3) and no shadows: types 3, 0, 0 have number 10, so the
  // index is 2 * (10 + 20 * 3) = 140.
  V().VariantIndexA = 2 * (V().ThreeLightIndex[t[0]][t[1]][t[2]] + 20 * (f + 24 * c));
  V().VariantIndexB = 2 * (V().ThreeClassIndex[ClassOf(t[0])][ClassOf(t[1])][ClassOf(t[2])] + 9600 * c);
  V().VariantIndexC = f + 24 * s;
  V().VariantIndexD = 2 * (V().SixLightIndex[t[0]][t[1]][t[2]][t[3]][t[4]][t[5]] + 40320 * s);
}

}  // namespace ViRer

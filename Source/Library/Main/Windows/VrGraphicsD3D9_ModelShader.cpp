// The Direct3D 9 model shaders: the digits of the four model shader
// indices read into codes of the model shader table, the table expanded and
// its shaders made on first use, and the chosen pair bound.
#include "Source/Library/Main/Windows/VrGraphicsD3D9_ModelShader.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Shader.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"

namespace ViRer {

namespace {

// The expanded table and the shaders made from it; a code that failed to
// compile is not tried again until the shaders are released.
struct MODEL_SHADER_TABLE {
  void* Image = nullptr;
  unsigned long long Size = 0;
  bool Expanded = false;
  IDirect3DVertexShader9* Vertex[D3D9_MODEL_PS_LIT] = {};
  IDirect3DPixelShader9* Pixel[D3D9_MODEL_CODE_NUM - D3D9_MODEL_PS_LIT] = {};
  bool Failed[D3D9_MODEL_CODE_NUM] = {};
};
MODEL_SHADER_TABLE g_Table;

int Digit(int value, int weight, int range) { return (value / weight) % range; }

// Vertex index: specular (1, 2), three-light set (2, 20), fog (40, 4), bump
// (160, 2), skin kind (320, 3), shadow maps (960, 4), kind (3840, 3: 0 body,
// 1 into a shadow map, 2 outline).
bool VertexCode(int p, int* code, int* lightSet, int* bump, int* skin) {
  if (p < 0 || p >= 3840 * 3) return false;
  const int specular = Digit(p, 1, 2), lights = Digit(p, 2, 20), fog = Digit(p, 40, 4);
  *bump = Digit(p, 160, 2);
  *skin = Digit(p, 320, 3);
  *lightSet = lights;
  if (Digit(p, 960, 4) != 0) return false;
  switch (Digit(p, 3840, 3)) {
    case 0: *code = D3D9_MODEL_VS_BODY + lights + 20 * specular + 40 * fog + 160 * *bump + 320 * *skin; return true;
    case 2:
      if (specular || lights || *bump) return false;
      *code = D3D9_MODEL_VS_OUTLINE + fog + 4 * *skin;
      return true;
    default: return false;
  }
}

// Vertex-format index: fog (1, 4), bump (4, 2), skin kind (8, 3), shadow
// maps (24).
bool FormatMatches(int r, int bump, int skin) {
  return r >= 0 && r < 24 && Digit(r, 4, 2) == bump && Digit(r, 8, 3) == skin;
}

// Per-vertex-lighting pixel index: specular (1, 2), light classes (2, 10),
// normal map (20, 2), specular map (40, 2), toon specular blend (80, 2),
// toon diffuse blend (160, 2), sphere map (320, 3: 1 mode 2, 2 mode 1), toon
// (960, 4: 2 type 1, 3 type 2), second layer (3840, 5), shadow maps (19200,
// 4), into a shadow map (76800, 3), material types 3 to 8 (230400).
bool PixelCode(int q, int* code) {
  if (q < 0 || q >= 230400 * 9) return false;
  const int specular = Digit(q, 1, 2), specularMap = Digit(q, 40, 2), specularBlend = Digit(q, 80, 2);
  const int diffuseBlend = Digit(q, 160, 2), sphere = Digit(q, 320, 3), toon = Digit(q, 960, 4);
  const int layer = Digit(q, 3840, 5), type = q / 230400;
  if (Digit(q, 19200, 4) != 0 || Digit(q, 76800, 3) != 0) return false;
  if (type != 0) {
    if (type < 3 || toon || sphere || diffuseBlend || specularBlend) return false;
    *code = D3D9_MODEL_PS_UNLIT + specular + 2 * layer + 10 * (type - 3);
    return true;
  }
  switch (toon) {
    case 0:
      if (sphere || diffuseBlend || specularBlend) return false;
      *code = D3D9_MODEL_PS_LIT + specular + 2 * specularMap + 4 * layer;
      return true;
    case 2:
      if (sphere) return false;
      *code = D3D9_MODEL_PS_TOON1 + specular + 2 * specularMap + 4 * diffuseBlend + 8 * specularBlend;
      return true;
    case 3:
      if (diffuseBlend || specularBlend) return false;
      *code = D3D9_MODEL_PS_TOON2 + specular + 2 * specularMap + 4 * sphere;
      return true;
    default: return false;
  }
}

// The lights of slots 0 to 2 are those the set names, and no later slot
// lights.
bool LightsMatch(int lightSet) {
  const GRAPHICS_D3D9_STATE_CACHE& state = GD3D9.State;
  for (int slot = 3; slot < D3D9_LIGHT_NUM; ++slot)
    if (state.LightEnable[slot]) return false;
  for (int slot = 0; slot < 3; ++slot) {
    const int type = state.LightEnable[slot] ? int(state.Lights[slot].Type) : 0;
    if (type != int(GD3D9.Shader.ThreeLightTypes[lightSet][slot])) return false;
  }
  return true;
}

bool ExpandTable() {
  if (g_Table.Expanded) return g_Table.Image != nullptr;
  g_Table.Expanded = true;
  if (!Graphics_D3D9_ExpandShaderPack(g_D3D9ModelShaderPack, &g_Table.Image, &g_Table.Size) ||
      g_Table.Size < 2ull * D3D9_MODEL_CODE_NUM) {
    FreeTrackedMemory(g_Table.Image);
    g_Table.Image = nullptr;
  }
  return g_Table.Image != nullptr;
}

// A code of the table as whole tokens; false when absent or past the image.
bool ReadCode(int code, std::vector<DWORD>* words) {
  if (!ExpandTable()) return false;
  const BYTE* image = static_cast<const BYTE*>(g_Table.Image);
  unsigned long long at = 2ull * D3D9_MODEL_CODE_NUM;
  for (int i = 0; i < code; ++i) at += unsigned(image[2 * i] | image[2 * i + 1] << 8);
  const unsigned size = unsigned(image[2 * code] | image[2 * code + 1] << 8);
  if (size < 12 || size % 4 != 0 || at + size > g_Table.Size) return false;
  words->assign(size / 4, 0);
  std::memcpy(words->data(), image + at, size);
  return true;
}

template <class Shader>
Shader* ShaderOf(int code, Shader** slot) {
  if (*slot || g_Table.Failed[code]) return *slot;
  std::vector<DWORD> words;
  int result = -1;
  if (ReadCode(code, &words)) {
    if constexpr (std::is_same_v<Shader, IDirect3DVertexShader9>) {
      result = D3D9Dev_CreateVertexShader(words.data(), slot);
    } else {
      result = D3D9Dev_CreatePixelShader(words.data(), slot);
    }
  }
  if (result != D3D_OK) {
    *slot = nullptr;
    g_Table.Failed[code] = true;
  }
  return *slot;
}

template <class Object>
void ReleaseObject(Object*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace

bool Graphics_D3D9_ModelShader_Choose(int vertexIndex, int formatIndex, int pixelIndex, int /*perPixelIndex*/,
                                      D3D9_MODEL_SHADER_CHOICE* choice) {
  int bump = 0, skin = 0;
  return VertexCode(vertexIndex, &choice->VertexCode, &choice->LightSet, &bump, &skin) &&
         FormatMatches(formatIndex, bump, skin) && PixelCode(pixelIndex, &choice->PixelCode);
}

int Graphics_D3D9_ModelShader_Bind(int vertexIndex, int formatIndex, int pixelIndex, int perPixelIndex) {
  if (!GD3D9.Device || !g_GraphicsSystem.ShadersUsable || !GD3D9.Shader.IndexTablesReady) return 0;
  D3D9_MODEL_SHADER_CHOICE choice{};
  if (!Graphics_D3D9_ModelShader_Choose(vertexIndex, formatIndex, pixelIndex, perPixelIndex, &choice)) return 0;
  const bool outline = choice.VertexCode >= D3D9_MODEL_VS_OUTLINE;
  // With the front end's lighting off the vertex index names no light, yet
  // the body shaders of lit and toon materials light with the material's
  // colours where the device draws the vertex colours unlit: those take
  // the fixed form.
  if (!outline && choice.PixelCode < D3D9_MODEL_PS_UNLIT && g_LightSystem.LightingDisabled) return 0;
  if (!outline && !LightsMatch(choice.LightSet)) return 0;
  IDirect3DVertexShader9* vertex = ShaderOf(choice.VertexCode, &g_Table.Vertex[choice.VertexCode]);
  const int pixelSlot = choice.PixelCode - D3D9_MODEL_PS_LIT;
  IDirect3DPixelShader9* pixel = ShaderOf(choice.PixelCode, &g_Table.Pixel[pixelSlot]);
  if (!vertex || !pixel) return 0;
  // Not kept as the library's own shaders: the next ordinary draw removes
  // them.
  Graphics_D3D9_State_SetVertexShader(vertex, 0);
  Graphics_D3D9_State_SetPixelShader(pixel, 0);
  return 1;
}

int Graphics_D3D9_ModelShader_ReleaseAll() {
  if (GD3D9.Device) {
    Graphics_D3D9_State_ResetVertexShader(0);
    Graphics_D3D9_State_ResetPixelShader(0);
  }
  for (auto*& shader : g_Table.Vertex) ReleaseObject(shader);
  for (auto*& shader : g_Table.Pixel) ReleaseObject(shader);
  std::memset(g_Table.Failed, 0, sizeof(g_Table.Failed));
  FreeTrackedMemory(g_Table.Image);
  g_Table.Image = nullptr;
  g_Table.Size = 0;
  g_Table.Expanded = false;
  return 0;
}

int Graphics_D3D9_ModelShader_MadeCount(int firstCode, int endCode) {
  int made = 0;
  for (int code = firstCode < 0 ? 0 : firstCode; code < endCode && code < D3D9_MODEL_CODE_NUM; ++code) {
    made += code < D3D9_MODEL_PS_LIT ? g_Table.Vertex[code] != nullptr : g_Table.Pixel[code - D3D9_MODEL_PS_LIT] != nullptr;
  }
  return made;
}

}  // namespace ViRer

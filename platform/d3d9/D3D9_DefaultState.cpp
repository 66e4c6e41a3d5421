// The values a new device starts with: Direct3D 9's defaults for the render,
// sampler and texture-stage states the draws read.
#include <bit>

#include "platform/d3d9/D3D9_Internal.h"

namespace {

struct StateValue {
  DWORD state;
  DWORD value;
};

constexpr DWORD FloatBits(float value) { return std::bit_cast<DWORD>(value); }

// Render states by number: z test and write, fill, shade, blend, alpha test,
// cull, fog, stencil, lighting and material sources, colour writes and the
// separate alpha blend.
constexpr StateValue kRenderStates[] = {
    {8, 3},                  // FILLMODE: solid
    {9, 2},                  // SHADEMODE: Gouraud
    {14, 1},                 // ZWRITEENABLE
    {16, 1},                 // LASTPIXEL
    {19, 2},                 // SRCBLEND: one
    {20, 1},                 // DESTBLEND: zero
    {22, 3},                 // CULLMODE: counter-clockwise
    {23, 4},                 // ZFUNC: less or equal
    {25, 8},                 // ALPHAFUNC: always
    {37, FloatBits(1.0f)},   // FOGEND
    {38, FloatBits(1.0f)},   // FOGDENSITY
    {53, 1},                 // STENCILFAIL: keep
    {54, 1},                 // STENCILZFAIL: keep
    {55, 1},                 // STENCILPASS: keep
    {56, 8},                 // STENCILFUNC: always
    {58, 0xFFFFFFFF},        // STENCILMASK
    {59, 0xFFFFFFFF},        // STENCILWRITEMASK
    {60, 0xFFFFFFFF},        // TEXTUREFACTOR
    {136, 1},                // CLIPPING
    {137, 1},                // LIGHTING
    {141, 1},                // COLORVERTEX
    {142, 1},                // LOCALVIEWER
    {145, 1},                // DIFFUSEMATERIALSOURCE: colour 1
    {146, 2},                // SPECULARMATERIALSOURCE: colour 2
    {154, FloatBits(1.0f)},  // POINTSIZE
    {161, 1},                // MULTISAMPLEANTIALIAS
    {162, 0xFFFFFFFF},       // MULTISAMPLEMASK
    {168, 0xF},              // COLORWRITEENABLE
    {171, 1},                // BLENDOP: add
    {190, 0xF},              // COLORWRITEENABLE1
    {191, 0xF},              // COLORWRITEENABLE2
    {192, 0xF},              // COLORWRITEENABLE3
    {207, 2},                // SRCBLENDALPHA: one
    {208, 1},                // DESTBLENDALPHA: zero
    {209, 1},                // BLENDOPALPHA: add
};

// Sampler states: wrap addressing, point filters without mips, anisotropy 1.
constexpr StateValue kSamplerStates[] = {{1, 1}, {2, 1}, {3, 1}, {5, 1}, {6, 1}, {7, 0}, {10, 1}};

// Texture-stage states of every stage; stage 0 then modulates the texture
// colour and selects its alpha, the later stages are off.
constexpr StateValue kStageStates[] = {{1, 1}, {2, 2}, {3, 1}, {4, 1}, {5, 2}, {6, 1}, {26, 1}, {27, 1}, {28, 1}};
constexpr DWORD kColorOp = 1, kAlphaOp = 4, kTexCoordIndex = 11;
constexpr DWORD kModulate = 4, kSelectArg1 = 2;

}  // namespace

void D3D9DeviceState::SetDefaults() {
  for (const StateValue& entry : kRenderStates) renderStates[entry.state] = entry.value;
  for (auto& sampler : samplerStates)
    for (const StateValue& entry : kSamplerStates) sampler[entry.state] = entry.value;
  for (DWORD stage = 0; stage < 8; ++stage) {
    for (const StateValue& entry : kStageStates) stageStates[stage][entry.state] = entry.value;
    stageStates[stage][kTexCoordIndex] = stage;
  }
  stageStates[0][kColorOp] = kModulate;
  stageStates[0][kAlphaOp] = kSelectArg1;
}

D3DMATRIX D3D9DeviceState::Transform(DWORD kind) const {
  auto found = transforms.find(kind);
  if (found != transforms.end()) return found->second;
  D3DMATRIX identity{};
  for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
  return identity;
}

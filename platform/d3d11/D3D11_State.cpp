// Blend, depth-stencil, rasterizer and sampler state objects, with the
// checks Direct3D makes when they are created.
#include "platform/d3d11/D3D11_Internal.h"
#include "platform/gl/GLStateNames.h"

namespace {

// 12 and 13 lie inside the range but name no blend factor, so the range test alone would let them
// through. The range ends before the dual-source factors, which are refused.
bool ValidFactor(int factor) {
  return factor >= D3D11_BLEND_ZERO && factor <= D3D11_BLEND_INV_BLEND_FACTOR && factor != 12 && factor != 13;
}
// These factors yield a colour, so ValidTargetBlend refuses them for the alpha channel.
bool ColourFactor(int factor) {
  return factor == D3D11_BLEND_SRC_COLOR || factor == D3D11_BLEND_INV_SRC_COLOR || factor == D3D11_BLEND_DEST_COLOR ||
         factor == D3D11_BLEND_INV_DEST_COLOR;
}
bool ValidOperation(int operation) { return operation >= D3D11_BLEND_OP_ADD && operation <= D3D11_BLEND_OP_MAX; }
bool ValidComparison(int function) { return function >= D3D11_COMPARISON_NEVER && function <= D3D11_COMPARISON_ALWAYS; }

// A target with blending off passes whatever its other fields hold, so a zeroed description is
// accepted.
bool ValidTargetBlend(const D3D11_RENDER_TARGET_BLEND_DESC& target) {
  if (!target.BlendEnable) return true;
  return ValidFactor(target.SrcBlend) && ValidFactor(target.DestBlend) && ValidFactor(target.SrcBlendAlpha) &&
         ValidFactor(target.DestBlendAlpha) && !ColourFactor(target.SrcBlendAlpha) &&
         !ColourFactor(target.DestBlendAlpha) && ValidOperation(target.BlendOp) && ValidOperation(target.BlendOpAlpha);
}

// Stencil operations run from 1 to 8, so a face left at zero fails.
bool ValidStencilFace(const D3D11_DEPTH_STENCILOP_DESC& face) {
  auto validOp = [](int op) { return op >= 1 && op <= 8; };
  return validOp(face.StencilFailOp) && validOp(face.StencilDepthFailOp) && validOp(face.StencilPassOp) &&
         ValidComparison(face.StencilFunc);
}

// Callers validate desc first. The null test on out comes before the allocation-failure test, so a
// call that only checks a description gets S_FALSE and never E_OUTOFMEMORY.
template <class State, class Interface, class Desc>
HRESULT MakeState(const Desc& desc, Interface** out) {
  if (!out) return S_FALSE;
  if (D3D11_StateCreationFails()) return E_OUTOFMEMORY;
  auto* state = new State();
  state->desc = desc;
  *out = state;
  return S_OK;
}

}  // namespace

HRESULT D3D11Device::CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** out) {
  if (!desc) return E_INVALIDARG;
  // Without independent blending target 0 speaks for all eight, and the contents of the other
  // seven are not looked at.
  for (int i = 0; i < (desc->IndependentBlendEnable ? 8 : 1); ++i)
    if (!ValidTargetBlend(desc->RenderTarget[i])) return E_INVALIDARG;
  return MakeState<D3D11BlendState>(*desc, out);
}

HRESULT D3D11Device::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** out) {
  if (!desc || (desc->DepthWriteMask != 0 && desc->DepthWriteMask != 1) || !ValidComparison(desc->DepthFunc))
    return E_INVALIDARG;
  // The faces matter only with stencil on; the depth function above must be valid in either case.
  if (desc->StencilEnable && (!ValidStencilFace(desc->FrontFace) || !ValidStencilFace(desc->BackFace)))
    return E_INVALIDARG;
  return MakeState<D3D11DepthStencilState>(*desc, out);
}

HRESULT D3D11Device::CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** out) {
  if (!desc || (desc->FillMode != D3D11_FILL_SOLID && desc->FillMode != D3D11_FILL_WIREFRAME) ||
      desc->CullMode < D3D11_CULL_NONE || desc->CullMode > D3D11_CULL_BACK)
    return E_INVALIDARG;
  return MakeState<D3D11RasterizerState>(*desc, out);
}

HRESULT D3D11Device::CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** out) {
  if (!desc) return E_INVALIDARG;
  for (int mode : {desc->AddressU, desc->AddressV, desc->AddressW})
    if (mode < D3D11_TEXTURE_ADDRESS_WRAP || mode > 5) return E_INVALIDARG;
  // Filter is read as bits: 0x14 has the min and mag bits but not the mip bit, giving
  // GL_LINEAR_MIPMAP_NEAREST and GL_LINEAR. The anisotropic bit forces all three to linear.
  bool anisotropic = (desc->Filter & 0x40) != 0;
  if (desc->MaxAnisotropy > 16 || (anisotropic && desc->MaxAnisotropy < 1) || desc->MinLOD > desc->MaxLOD)
    return E_INVALIDARG;
  bool comparison = (desc->Filter & 0x80) != 0;
  if (comparison && !ValidComparison(desc->ComparisonFunc)) return E_INVALIDARG;
  // Same order as MakeState, repeated here because a sampler also owns a GL object, which must not
  // be made for a call that only checks.
  if (!out) return S_FALSE;
  if (D3D11_StateCreationFails()) return E_OUTOFMEMORY;
  auto* state = new D3D11SamplerState();
  state->desc = *desc;
  glCreateSamplers(1, &state->sampler);
  bool mipLinear = anisotropic || (desc->Filter & 0x1), magLinear = anisotropic || (desc->Filter & 0x4),
       minLinear = anisotropic || (desc->Filter & 0x10);
  GLenum minFilter = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                               : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
  glSamplerParameteri(state->sampler, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
  glSamplerParameteri(state->sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(state->sampler, GL_TEXTURE_WRAP_S, GLint(GLState_AddressMode(desc->AddressU)));
  glSamplerParameteri(state->sampler, GL_TEXTURE_WRAP_T, GLint(GLState_AddressMode(desc->AddressV)));
  glSamplerParameteri(state->sampler, GL_TEXTURE_WRAP_R, GLint(GLState_AddressMode(desc->AddressW)));
  glSamplerParameterf(state->sampler, GL_TEXTURE_LOD_BIAS, desc->MipLODBias);
  // Direct3D callers often pass the largest float for "no limit"; the LOD range is held to -1000
  // and 1000, GL's own defaults.
  glSamplerParameterf(state->sampler, GL_TEXTURE_MIN_LOD, desc->MinLOD < -1000.0f ? -1000.0f : desc->MinLOD);
  glSamplerParameterf(state->sampler, GL_TEXTURE_MAX_LOD, desc->MaxLOD > 1000.0f ? 1000.0f : desc->MaxLOD);
  glSamplerParameterfv(state->sampler, GL_TEXTURE_BORDER_COLOR, desc->BorderColor);
  if (anisotropic) glSamplerParameterf(state->sampler, 0x84FE /* max anisotropy */, float(desc->MaxAnisotropy));
  if (comparison) {
    glSamplerParameteri(state->sampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // Both enumerations list the comparisons in the same order, Direct3D's from 1: LESS_EQUAL is
    // 4, so GL_NEVER + 3 gives GL_LEQUAL.
    glSamplerParameteri(state->sampler, GL_TEXTURE_COMPARE_FUNC, GLint(GL_NEVER + desc->ComparisonFunc - 1));
  }
  // Clears an error the parameters may have raised, so that it is not taken for a failure by a
  // later check such as the one in CreateStore.
  glGetError();
  *out = state;
  return S_OK;
}

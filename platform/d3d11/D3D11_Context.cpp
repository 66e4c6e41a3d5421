// The immediate context: bindings, the state applied before each draw,
// draws and clears.
#include <algorithm>

#include "platform/d3d11/D3D11_Internal.h"
#include "platform/gl/GLStateNames.h"

namespace {

// Constant-buffer slot n of the vertex, pixel and geometry stages is
// uniform-buffer binding n, 14 + n and 28 + n.
constexpr int kGeometryConstantBase = 28;

// A null array empties the slots, and slots from 14 on are dropped: slot 12 with a count of 4 sets
// slots 12 and 13 only.
void SetRun(Bound<ID3D11Buffer>* slots, UINT slot, UINT count, ID3D11Buffer* const* buffers) {
  for (UINT i = 0; i < count && slot + i < 14; ++i) slots[slot + i] = buffers ? buffers[i] : nullptr;
}

// Direct3D numbers these operations from 1, so operation 5 takes entry 4, GL_DECR, which stops at
// 0, while 8 takes the wrapping GL_DECR_WRAP. A value outside 1 to 8, such as the 0 of a zeroed
// description, keeps the stencil value.
GLenum StencilOperation(int operation) {
  static const GLenum kOperations[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                       GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  return operation >= 1 && operation <= 8 ? kOperations[operation - 1] : GL_KEEP;
}
GLenum PrimitiveMode(int topology) {
  switch (topology) {
    case D3D11_PRIMITIVE_TOPOLOGY_POINTLIST: return GL_POINTS;
    case D3D11_PRIMITIVE_TOPOLOGY_LINELIST: return GL_LINES;
    case D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP: return GL_LINE_STRIP;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLES;
  }
}

// The store is borrowed: the reference that GetResource adds is given back here, so the pointer is
// good only while something else, such as the view, holds the resource.
D3D11TextureStore* StoreOfView(ID3D11View* view) {
  if (!view) return nullptr;
  ID3D11Resource* resource = nullptr;
  view->GetResource(&resource);
  D3D11TextureStore* store = D3D11_TextureStoreAsIs(resource);
  resource->Release();
  return store;
}

// Attaches a target view (or nothing) at an attachment point.
template <class View>
void Attach(GLuint framebuffer, GLenum point, View* view) {
  if (!view) {
    glNamedFramebufferTexture(framebuffer, point, 0, 0);
    return;
  }
  // A layer of 0 or more picks one slice; a negative layer attaches the whole mip level, with all
  // the layers it has.
  if (view->layer >= 0)
    glNamedFramebufferTextureLayer(framebuffer, point, view->texture, view->mip, view->layer);
  else
    glNamedFramebufferTexture(framebuffer, point, view->texture, view->mip);
}

// Clears depend on this choice as well as attachments: ClearDepthStencilView drops the stencil
// part unless the combined point comes back. A null view or a resource without a store counts as
// depth only.
GLenum DepthPoint(ID3D11DepthStencilView* view) {
  D3D11TextureStore* store = StoreOfView(view);
  return store && store->format->pixelFormat == GL_DEPTH_STENCIL ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

// The bound depth-stencil state, or Direct3D's default (depth test on).
D3D11_DEPTH_STENCIL_DESC DepthStateOf(const D3D11PipelineState& state) {
  D3D11_DEPTH_STENCIL_DESC desc{TRUE, 1, 2, FALSE, 0xFF, 0xFF, {1, 1, 1, 8}, {1, 1, 1, 8}};
  if (state.depthState) static_cast<D3D11DepthStencilState*>(state.depthState.get())->GetDesc(&desc);
  return desc;
}

}  // namespace

// Needs a current GL context and must run before the first draw, since AttachTargets and
// ApplyResources use the names made here.
void D3D11Context::Setup() {
  glCreateFramebuffers(1, &drawFramebuffer);
  glCreateFramebuffers(2, scratchFramebuffers);
  glCreateVertexArrays(1, &emptyVertexArray);
}

D3D11Context::~D3D11Context() {
  if (drawFramebuffer) glDeleteFramebuffers(1, &drawFramebuffer);
  glDeleteFramebuffers(2, scratchFramebuffers);
  if (emptyVertexArray) glDeleteVertexArrays(1, &emptyVertexArray);
}

// This and the setters after it only record into the state. No GL call is made until PrepareDraw
// reads the state for a draw, so bindings replaced between two draws cost nothing in GL.
void D3D11Context::VSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers) {
  ++g_D3D11ContextCalls;
  SetRun(state.vsConstants, slot, count, buffers);
}
void D3D11Context::PSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers) {
  ++g_D3D11ContextCalls;
  SetRun(state.psConstants, slot, count, buffers);
}
void D3D11Context::GSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers) {
  ++g_D3D11ContextCalls;
  SetRun(state.gsConstants, slot, count, buffers);
}
void D3D11Context::PSSetShaderResources(UINT slot, UINT count, ID3D11ShaderResourceView* const* views) {
  ++g_D3D11ContextCalls;
  for (UINT i = 0; i < count && slot + i < 128; ++i) state.psResources[slot + i] = views ? views[i] : nullptr;
}
void D3D11Context::PSSetSamplers(UINT slot, UINT count, ID3D11SamplerState* const* samplers) {
  ++g_D3D11ContextCalls;
  for (UINT i = 0; i < count && slot + i < 16; ++i) state.psSamplers[slot + i] = samplers ? samplers[i] : nullptr;
}
void D3D11Context::PSSetShader(ID3D11PixelShader* shader, ID3D11ClassInstance* const*, UINT) {
  ++g_D3D11ContextCalls;
  state.pixelShader = shader;
}
void D3D11Context::VSSetShader(ID3D11VertexShader* shader, ID3D11ClassInstance* const*, UINT) {
  ++g_D3D11ContextCalls;
  state.vertexShader = shader;
}
void D3D11Context::IASetVertexBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                                      const UINT* offsets) {
  ++g_D3D11ContextCalls;
  for (UINT i = 0; i < count && slot + i < D3D11_IA_VERTEX_INPUT_SLOTS; ++i) {
    state.vertexBuffers[slot + i] = buffers ? buffers[i] : nullptr;
    state.vertexStrides[slot + i] = strides ? strides[i] : 0;
    state.vertexOffsets[slot + i] = offsets ? offsets[i] : 0;
  }
}
void D3D11Context::IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) {
  ++g_D3D11ContextCalls;
  state.indexBuffer = buffer;
  state.indexFormat = format;
  state.indexOffset = offset;
}
void D3D11Context::OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depth) {
  ++g_D3D11ContextCalls;
  // All eight slots are written, so targets beyond the count are unbound: a call with a count of 1
  // empties slots 1 to 7.
  for (UINT i = 0; i < 8; ++i) state.renderTargets[i] = (views && i < count) ? views[i] : nullptr;
  state.depthStencil = depth;
}
void D3D11Context::OMSetBlendState(ID3D11BlendState* blend, const FLOAT factor[4], UINT mask) {
  ++g_D3D11ContextCalls;
  state.blend = blend;
  // A null factor stands for 1 in all four channels, as in Direct3D.
  for (int i = 0; i < 4; ++i) state.blendFactor[i] = factor ? factor[i] : 1.0f;
  state.sampleMask = mask;
}

// A draw whose one target is a swap chain's buffer shown in its window, with
// no depth buffer, goes to the window's own framebuffer.
SDL_Window* D3D11Context::TargetWindow() {
  auto* view = static_cast<D3D11RenderTargetView*>(state.renderTargets[0].get());
  // Only level 0 can stand for the window, which also makes the store's height the right one for
  // turning rows over later.
  if (!view || state.depthStencil || view->mip != 0) return nullptr;
  D3D11TextureStore* store = D3D11_TextureStoreAsIs(view->resource);
  if (!store || !store->window || view->texture != store->texture) return nullptr;
  for (int i = 1; i < 8; ++i)
    if (state.renderTargets[i]) return nullptr;
  SDL_Window* window = D3D11_WindowOfTarget(store);
  if (!window) return nullptr;
  D3D11_MoveToWindow(store, window, false);
  // ApplyRasterizer needs this height to turn the viewport and scissor over, so it must run after
  // the targets are attached.
  targetWindowHeight = GLint(store->height);
  return window;
}

void D3D11Context::AttachTargets() {
  // Null means the draw goes to drawFramebuffer, and the rest of the draw, up to EndDraw, tests
  // this field to tell the two cases apart. The attachments of drawFramebuffer are left alone for
  // a window draw, so the record of them stays true.
  targetWindow = TargetWindow();
  if (targetWindow) return;
  for (int i = 0; i < 8 && g_D3D11TexturesInWindow != 0; ++i)
    if (auto* view = static_cast<D3D11RenderTargetView*>(state.renderTargets[i].get()))
      if (D3D11TextureStore* store = D3D11_TextureStoreAsIs(view->resource); store && store->inWindow)
        D3D11_TakeBackFromWindow(store);
  // Entries 0 to 7 are the colour targets and entry 8 is the depth buffer. Empty slots keep their
  // default values, so an unbound target compares equal to one that was unbound before.
  Attachment wanted[9];
  for (int i = 0; i < 8; ++i)
    if (auto* view = static_cast<D3D11RenderTargetView*>(state.renderTargets[i].get()))
      wanted[i] = {view->texture, view->mip, view->layer, GLenum(GL_COLOR_ATTACHMENT0 + i)};
  auto* depth = static_cast<D3D11DepthStencilView*>(state.depthStencil.get());
  if (depth) wanted[8] = {depth->texture, depth->mip, depth->layer, DepthPoint(depth)};
  // Equal names are not enough to skip the work: GL may give the name of a deleted texture to a
  // new one, so any deletion since the last attachment forces all of it to be done again.
  if (attachedAfterDeletions == g_D3D11TextureDeletions && std::equal(wanted, wanted + 9, attached)) return;
  GLenum buffers[8];
  for (int i = 0; i < 8; ++i) {
    auto* view = static_cast<D3D11RenderTargetView*>(state.renderTargets[i].get());
    Attach(drawFramebuffer, GL_COLOR_ATTACHMENT0 + i, view);
    // The draw buffer index stays equal to the target slot even when there are gaps. With targets
    // in slots 0 and 2 only, buffer 1 is GL_NONE and the shader's output 1 is dropped.
    // DoPendingClearsOfTargets relies on this match.
    buffers[i] = view ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
  }
  glNamedFramebufferDrawBuffers(drawFramebuffer, 8, buffers);
  // Clearing the combined point removes both depth and stencil. Without it, going from a
  // depth-stencil texture to a depth-only one would leave the old stencil buffer attached.
  glNamedFramebufferTexture(drawFramebuffer, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
  if (depth) Attach(drawFramebuffer, wanted[8].point, depth);
  std::copy(wanted, wanted + 9, attached);
  attachedAfterDeletions = g_D3D11TextureDeletions;
}

// The window's framebuffer has its row 0 at the bottom: its draws take the
// lower-left origin (the picture the same way up, the same winding) and
// restore the upper-left one after the draw.
void D3D11Context::ApplyOutputMerger() {
  // This comes first because it settles targetWindow, which chooses the framebuffer, the clip
  // origin and the depth state below.
  AttachTargets();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targetWindow ? 0 : drawFramebuffer);
  // Pending clears need the attachments just made, and they must come before the masks below,
  // because a clear opens the colour, depth and stencil masks.
  if (targetWindow)
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
  else
    DoPendingClearsOfTargets();

  D3D11_BLEND_DESC blend{};
  if (state.blend) static_cast<D3D11BlendState*>(state.blend.get())->GetDesc(&blend);
  for (GLuint i = 0; i < 8; ++i) {
    // Without independent blending, the settings of target 0 serve all eight targets.
    const D3D11_RENDER_TARGET_BLEND_DESC& target = blend.RenderTarget[blend.IndependentBlendEnable ? i : 0];
    // With no blend state bound the description is all zeros, and its mask would stop every colour
    // write, so the full mask is used instead.
    BYTE mask = state.blend ? target.RenderTargetWriteMask : 0xF;
    // Bits 0 to 3 are red, green, blue and alpha: a mask of 0x7 writes the colour and leaves alpha
    // as it was.
    glColorMaski(i, mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);
    if (!target.BlendEnable) {
      glDisablei(GL_BLEND, i);
      continue;
    }
    glEnablei(GL_BLEND, i);
    glBlendFuncSeparatei(i, GLState_BlendFactor(target.SrcBlend), GLState_BlendFactor(target.DestBlend),
                         GLState_BlendFactor(target.SrcBlendAlpha), GLState_BlendFactor(target.DestBlendAlpha));
    glBlendEquationSeparatei(i, GLState_BlendOperation(target.BlendOp), GLState_BlendOperation(target.BlendOpAlpha));
  }
  glBlendColor(state.blendFactor[0], state.blendFactor[1], state.blendFactor[2], state.blendFactor[3]);
  if (blend.AlphaToCoverageEnable)
    glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  else
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  glSampleMaski(0, state.sampleMask);

  // A window's framebuffer stands for a target without a depth buffer, so
  // its own depth and stencil buffers are left out of the draw.
  const D3D11_DEPTH_STENCIL_DESC depthDesc = targetWindow ? D3D11_DEPTH_STENCIL_DESC{} : DepthStateOf(state);
  // A draw that tests stencil alone keeps the depth test on, but with GL_ALWAYS and depth writes
  // off. No fragment then fails on depth, and the depth buffer does not change.
  if (depthDesc.DepthEnable || depthDesc.StencilEnable)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  glDepthFunc(depthDesc.DepthEnable ? GLState_Comparison(depthDesc.DepthFunc) : GL_ALWAYS);
  glDepthMask(depthDesc.DepthEnable && depthDesc.DepthWriteMask ? GL_TRUE : GL_FALSE);
  if (!depthDesc.StencilEnable) {
    glDisable(GL_STENCIL_TEST);
    return;
  }
  glEnable(GL_STENCIL_TEST);
  // Direct3D has one reference value and one pair of masks for both faces, so only the comparison
  // and the operations differ between the two rounds.
  const D3D11_DEPTH_STENCILOP_DESC* faces[2] = {&depthDesc.FrontFace, &depthDesc.BackFace};
  const GLenum sides[2] = {GL_FRONT, GL_BACK};
  for (int i = 0; i < 2; ++i) {
    glStencilFuncSeparate(sides[i], GLState_Comparison(faces[i]->StencilFunc), GLint(state.stencilRef),
                          depthDesc.StencilReadMask);
    glStencilOpSeparate(sides[i], StencilOperation(faces[i]->StencilFailOp),
                        StencilOperation(faces[i]->StencilDepthFailOp), StencilOperation(faces[i]->StencilPassOp));
    glStencilMaskSeparate(sides[i], depthDesc.StencilWriteMask);
  }
}

// Direct3D's front faces are clockwise on the screen; GL judges the winding
// after its upper-left window origin, so clockwise means the same there.
void D3D11Context::ApplyRasterizer() {
  // These are the values used when no rasterizer state is bound: solid fill, back faces culled,
  // clockwise front faces, depth clipping on and no scissor.
  D3D11_RASTERIZER_DESC desc{D3D11_FILL_SOLID, D3D11_CULL_BACK, FALSE, 0, 0.0f, 0.0f, TRUE, FALSE, FALSE, FALSE};
  if (state.rasterizer) static_cast<D3D11RasterizerState*>(state.rasterizer.get())->GetDesc(&desc);
  glPolygonMode(GL_FRONT_AND_BACK, desc.FillMode == D3D11_FILL_WIREFRAME ? GL_LINE : GL_FILL);
  if (desc.CullMode == D3D11_CULL_NONE) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(desc.CullMode == D3D11_CULL_FRONT ? GL_FRONT : GL_BACK);
  }
  glFrontFace(desc.FrontCounterClockwise ? GL_CCW : GL_CW);
  // With depth clipping off, geometry beyond the near and far planes is kept and its depth clamped
  // to the range, which is what GL_DEPTH_CLAMP does.
  if (desc.DepthClipEnable)
    glDisable(GL_DEPTH_CLAMP);
  else
    glEnable(GL_DEPTH_CLAMP);
  // Both branches must set the scissor test, because a clear done earlier in the same draw turned
  // it off.
  if (desc.ScissorEnable) {
    const RECT& r = state.scissor;
    glEnable(GL_SCISSOR_TEST);
    // GL wants the lower edge when the origin is at the bottom: in a window 600 high, a rectangle
    // from 100 to 200 starts at 600 - 200 = 400. A rectangle with its edges reversed gets size 0,
    // as GL rejects negative sizes.
    glScissorIndexed(0, r.left, targetWindow ? targetWindowHeight - r.bottom : r.top,
                     std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top));
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  if (desc.DepthBias != 0 || desc.SlopeScaledDepthBias != 0.0f) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    // GL takes the slope factor first and the constant bias second.
    glPolygonOffset(desc.SlopeScaledDepthBias, float(desc.DepthBias));
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  const D3D11_VIEWPORT& viewport = state.viewport;
  // Turned over like the scissor: with a height of 600, a viewport at 50 that is 200 high starts
  // at 600 - 50 - 200 = 350.
  const float top = targetWindow ? float(targetWindowHeight) - viewport.TopLeftY - viewport.Height : viewport.TopLeftY;
  glViewportIndexedf(0, viewport.TopLeftX, top, viewport.Width, viewport.Height);
  glDepthRangeIndexed(0, viewport.MinDepth, viewport.MaxDepth);
}

// Sets a binding only when it differs from what the shadow says it holds.
template <class Bind>
void BindChanged(GLuint& held, GLuint wanted, bool known, Bind bind) {
  if (known && held == wanted) return;
  bind(wanted);
  held = wanted;
}

void D3D11Context::BindUniformBuffers() {
  const Bound<ID3D11Buffer>* stages[3] = {state.vsConstants, state.psConstants, state.gsConstants};
  const int bases[3] = {0, D3D11_PIXEL_CONSTANT_BASE, kGeometryConstantBase};
  for (int stage = 0; stage < 3; ++stage)
    for (int i = 0; i < 14; ++i) {
      // An empty slot binds name 0, so a buffer of an earlier draw does not stay visible to the
      // shader. Geometry slot 2, for example, is binding 28 + 2 = 30.
      auto* buffer = static_cast<D3D11Buffer*>(stages[stage][i].get());
      const GLuint binding = GLuint(bases[stage] + i);
      BindChanged(bound.uniformBuffers[binding], buffer ? buffer->buffer : 0, bound.valid,
                  [binding](GLuint name) { glBindBufferBase(GL_UNIFORM_BUFFER, binding, name); });
    }
}

void D3D11Context::BindTextureUnits() {
  // The limit is asked for once, at the first draw, and kept. The clamp to 128 keeps the loop
  // inside psResources, which PSSetShaderResources fills up to slot 127.
  if (textureUnits == 0) {
    GLint units = 16;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    textureUnits = std::clamp(units, 1, 128);
  }
  for (int i = 0; i < textureUnits; ++i) {
    auto* view = static_cast<D3D11ShaderResourceView*>(state.psResources[i].get());
    // There are only 16 sampler slots, so units from 16 on share the sampler of slot 0: unit 20
    // reads texture slot 20 through sampler slot 0.
    auto* sampler = static_cast<D3D11SamplerState*>(state.psSamplers[i < 16 ? i : 0].get());
    const GLuint unit = GLuint(i);
    BindChanged(bound.textures[i], view ? view->texture : 0, bound.valid,
                [unit](GLuint name) { glBindTextureUnit(unit, name); });
    BindChanged(bound.samplers[i], sampler ? sampler->sampler : 0, bound.valid,
                [unit](GLuint name) { glBindSampler(unit, name); });
  }
}

// GL keeps vertex and index buffers inside the vertex array, so each array carries its own record
// of what it holds, apart from the shadow of the context's bindings. Without a layout only the
// index buffer is attached, since the empty vertex array has no attributes to feed.
void D3D11Context::AttachVertexBuffers(GLuint vertexArray, D3D11VertexArrayBuffers& attached, bool withLayout) {
  // A buffer deleted since the record was made may have passed its name on to a new one, so equal
  // names prove nothing then and every slot is attached again.
  const bool known = attached.afterDeletions == g_D3D11ObjectDeletions;
  for (UINT slot = 0; withLayout && slot < D3D11_IA_VERTEX_INPUT_SLOTS; ++slot) {
    auto* vertices = static_cast<D3D11Buffer*>(state.vertexBuffers[slot].get());
    const GLuint name = vertices ? vertices->buffer : 0;
    // The offset and stride belong to the attachment too: the same buffer with another offset has
    // to be attached again.
    if (known && attached.vertexBuffers[slot] == name && attached.offsets[slot] == state.vertexOffsets[slot] &&
        attached.strides[slot] == state.vertexStrides[slot])
      continue;
    glVertexArrayVertexBuffer(vertexArray, slot, name, state.vertexOffsets[slot], GLsizei(state.vertexStrides[slot]));
    attached.vertexBuffers[slot] = name;
    attached.offsets[slot] = state.vertexOffsets[slot];
    attached.strides[slot] = state.vertexStrides[slot];
  }
  auto* indices = static_cast<D3D11Buffer*>(state.indexBuffer.get());
  const GLuint indexName = indices ? indices->buffer : 0;
  if (!known || attached.indexBuffer != indexName) glVertexArrayElementBuffer(vertexArray, indexName);
  attached.indexBuffer = indexName;
  attached.afterDeletions = g_D3D11ObjectDeletions;
}

// The program, constant buffers, textures, samplers and vertex buffers of
// the draw; what the last draw bound already is left as it is.
void D3D11Context::ApplyResources(GLuint program) {
  // The shadow of bindings holds only if this context still owns the GL state and nothing was
  // deleted since its last draw. Deleting an object unbinds it and frees its name for reuse, so a
  // name that looks bound could belong to a new object.
  if (!GLRenderer_ClaimState(this) || bound.afterTextureDeletions != g_D3D11TextureDeletions ||
      bound.afterObjectDeletions != g_D3D11ObjectDeletions)
    bound.valid = false;
  BindChanged(bound.program, program, bound.valid, [](GLuint name) { glUseProgram(name); });
  BindUniformBuffers();
  BindTextureUnits();
  auto* layout = static_cast<D3D11InputLayout*>(state.inputLayout.get());
  // A core GL context needs a vertex array even for a draw without vertex input, such as one whose
  // shader makes its vertices from the vertex number.
  const GLuint vertexArray = layout ? layout->vertexArray : emptyVertexArray;
  AttachVertexBuffers(vertexArray, layout ? layout->attached : emptyVertexArrayAttached, layout != nullptr);
  BindChanged(bound.vertexArray, vertexArray, bound.valid, [](GLuint name) { glBindVertexArray(name); });
  // Set only after all the bindings are done: set earlier, it would let the later ones be skipped
  // on the strength of stale names.
  bound.valid = true;
  bound.afterTextureDeletions = g_D3D11TextureDeletions;
  bound.afterObjectDeletions = g_D3D11ObjectDeletions;
}

// Returns false when the draw cannot be done, and the caller must then leave it out. After true
// the caller issues the draw and calls EndDraw.
bool D3D11Context::PrepareDraw() {
  auto* vs = static_cast<D3D11VertexShader*>(state.vertexShader.get());
  auto* ps = static_cast<D3D11PixelShader*>(state.pixelShader.get());
  auto* gs = static_cast<D3D11GeometryShader*>(state.geometryShader.get());
  if (!vs) return false;
  // Stays 0 without a pixel shader, which is why the second attempt below can use ps without
  // testing it. It is also part of the program's key, so each form of the pixel stage gets its own
  // program.
  std::uint64_t zeroMembers = 0;
  const D3D11ShaderStage* pixelStage = ps ? D3D11_PixelStageForm(*ps, state.psConstants, &zeroMembers) : nullptr;
  GLuint program = device->ProgramFor({vs->id, ps ? ps->id : 0, gs ? gs->id : 0, zeroMembers},
                                      {&vs->stage, pixelStage, gs ? &gs->stage : nullptr});
  // A form that does not compile or link (a member's name used otherwise in
  // the text) leaves the stage as it is.
  if (!program && zeroMembers)
    program =
        device->ProgramFor({vs->id, ps->id, gs ? gs->id : 0, 0}, {&vs->stage, &ps->stage, gs ? &gs->stage : nullptr});
  if (!program) return false;
  GLRenderer_MakeCurrent();
  // Sampled textures are brought up to date before any state of the draw is set, because a clear
  // changes the scissor test and write masks that the next two calls set.
  DoPendingClearsOfDraw();
  ApplyOutputMerger();
  ApplyRasterizer();
  ApplyResources(program);
  glEnable(GL_MULTISAMPLE);
  return true;
}

// The sampled textures with a clear pending or contents in a window.
void D3D11Context::DoPendingClearsOfDraw() {
  if (g_D3D11PendingClears == 0 && g_D3D11TexturesInWindow == 0) return;
  // The lookup is made for its effect and its result is not used. Code that must leave a pending
  // clear in place uses D3D11_TextureStoreAsIs instead.
  for (const auto& bound : state.psResources)
    if (auto* view = static_cast<D3D11ShaderResourceView*>(bound.get())) D3D11_TextureStoreOf(view->resource);
}

// The draw's targets with a clear pending, cleared on the bound draw
// framebuffer before the draw: every colour target, the depth buffer when
// depth or stencil is tested.  A clear of another level is done on its own.
void D3D11Context::DoPendingClearsOfTargets() {
  if (g_D3D11PendingClears == 0) return;
  auto clearAttached = [this](auto* view, GLint drawBuffer) {
    D3D11TextureStore* store = view ? D3D11_TextureStoreAsIs(view->resource) : nullptr;
    if (!store || !store->pendingClear.Pending()) return;
    // The clear can be done on the draw's framebuffer only if the view shows the store's own
    // texture at the very mip and layer of the clear. With mip 0 pending and mip 1 attached,
    // nothing is taken, and D3D11_DoPendingClear does it through a framebuffer of its own.
    D3D11PendingClear clear;
    if (view->texture == store->texture && D3D11_TakePendingClear(store, view->mip, view->layer, &clear))
      D3D11_ClearFramebuffer(drawFramebuffer, drawBuffer, clear);
    else
      D3D11_DoPendingClear(store);
  };
  for (GLint i = 0; i < 8; ++i) clearAttached(static_cast<D3D11RenderTargetView*>(state.renderTargets[i].get()), i);
  const D3D11_DEPTH_STENCIL_DESC desc = DepthStateOf(state);
  // A draw that tests neither leaves the depth buffer alone, so its clear can go on waiting for a
  // later draw.
  if (desc.DepthEnable || desc.StencilEnable)
    clearAttached(static_cast<D3D11DepthStencilView*>(state.depthStencil.get()), 0);
}

void D3D11Context::Draw(UINT vertexCount, UINT startVertex) {
  ++g_D3D11ContextCalls;
  if (vertexCount == 0) return;
  // The sum is made in 64 bits so that a large start and count cannot wrap round to a small reach
  // and leave vertices out.
  UploadDeferredVertices(std::uint64_t(startVertex) + vertexCount);
  if (!PrepareDraw()) return;
  glDrawArrays(PrimitiveMode(state.topology), GLint(startVertex), GLsizei(vertexCount));
  EndDraw();
}

// The deferred contents of the bound vertex buffers that a draw of the
// vertices before `vertexEnd` reads.
void D3D11Context::UploadDeferredVertices(std::uint64_t vertexEnd) {
  for (UINT slot = 0; slot < D3D11_IA_VERTEX_INPUT_SLOTS; ++slot) {
    auto* vertices = static_cast<D3D11Buffer*>(state.vertexBuffers[slot].get());
    if (!vertices || !vertices->uploadDeferred) continue;
    const std::uint64_t stride = state.vertexStrides[slot], offset = state.vertexOffsets[slot];
    // A stride of 0 (the same vertex over and over) and a reach past the
    // buffer's end upload all of it.
    const std::uint64_t end = stride == 0 || vertexEnd > (UINT64_MAX - offset) / stride
                                  ? UINT64_MAX
                                  : offset + vertexEnd * stride;
    // Uploads from the start of the buffer to the end of the last vertex read, at most the whole
    // buffer. With an offset of 64, a stride of 16 and vertexEnd 150, that is 64 + 150 * 16 = 2464
    // bytes.
    D3D11_UploadDeferred(vertices, UINT(std::min<std::uint64_t>(end, vertices->desc.ByteWidth)));
  }
}

// Must follow each draw that PrepareDraw let through. ApplyOutputMerger sets the origin only for
// window draws, so a lower-left origin left behind would turn the next draw into a texture upside
// down.
void D3D11Context::EndDraw() {
  if (targetWindow) glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
}

void D3D11Context::DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) {
  ++g_D3D11ContextCalls;
  if (indexCount == 0 || !state.indexBuffer) return;
  // The indices are not read here, so how far the draw reaches into the vertices is unknown and
  // all deferred contents are uploaded.
  UploadDeferredVertices(UINT64_MAX);
  if (!PrepareDraw()) return;
  bool wide = state.indexFormat == 42 /* R32_UINT */;
  // The index buffer is bound in the vertex array, so GL takes this pointer as a byte offset into
  // it: an index offset of 8 and a start of 6 with 16-bit indices give 8 + 6 * 2 = 20.
  std::uintptr_t offset = state.indexOffset + std::uintptr_t(startIndex) * (wide ? 4 : 2);
  glDrawElementsBaseVertex(PrimitiveMode(state.topology), GLsizei(indexCount),
                           wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, reinterpret_cast<void*>(offset), baseVertex);
  EndDraw();
}

void D3D11Context::ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4]) {
  ++g_D3D11ContextCalls;
  if (!view || !color) return;
  auto* target = static_cast<D3D11RenderTargetView*>(view);
  D3D11TextureStore* store = D3D11_TextureStoreAsIs(target->resource);
  // A swap chain's buffer shown in its window is cleared there at once and never gets a pending
  // clear on this path. The framebuffer binding left behind does no harm to later draws, as
  // ApplyOutputMerger binds its own each time.
  if (store && store->window && target->mip == 0 && target->texture == store->texture) {
    if (SDL_Window* window = D3D11_WindowOfTarget(store)) {
      D3D11_MoveToWindow(store, window, true);
      glDisable(GL_SCISSOR_TEST);
      glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      // The window's framebuffer takes a plain clear (a clear of its draw
      // buffer by index leaves a single-buffered surface as it was).
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glClearColor(color[0], color[1], color[2], color[3]);
      glClear(GL_COLOR_BUFFER_BIT);
      return;
    }
  }
  // The picture must be back in the texture before a clear is recorded for it, or the window would
  // still count as the holder of its contents.
  if (store && store->inWindow) D3D11_TakeBackFromWindow(store);
  D3D11PendingClear clear;
  clear.color = true;
  std::copy(color, color + 4, clear.colorValue);
  clear.mip = target->mip;
  clear.layer = target->layer;
  clear.point = GL_COLOR_ATTACHMENT0;
  // A view with a GL texture of its own cannot share the store's pending clear, whose mip and
  // layer refer to the store's texture, so it is cleared directly.
  if (store && target->texture == store->texture)
    D3D11_AddPendingClear(store, clear);
  else
    D3D11_ClearTexture(target->texture, clear);
}

// The clear waits in the texture for the first draw that tests depth or
// stencil.  A view that reaches its texture through a GL view of another
// format is cleared at once.
void D3D11Context::ClearDepthStencilView(ID3D11DepthStencilView* view, UINT flags, FLOAT depth, BYTE stencil) {
  ++g_D3D11ContextCalls;
  if (!view) return;
  auto* target = static_cast<D3D11DepthStencilView*>(view);
  D3D11PendingClear clear;
  clear.point = DepthPoint(view);
  clear.depth = (flags & D3D11_CLEAR_DEPTH) != 0;
  // A stencil clear of a format without stencil is dropped here, and if depth was not asked for
  // either, nothing is left to do.
  clear.stencil = (flags & D3D11_CLEAR_STENCIL) != 0 && clear.point == GL_DEPTH_STENCIL_ATTACHMENT;
  clear.depthValue = depth;
  clear.stencilValue = stencil;
  clear.mip = target->mip;
  clear.layer = target->layer;
  // An empty clear must not go on: D3D11_AddPendingClear would count it, and since it could never
  // be taken, the count would not come back to 0.
  if (!clear.Pending()) return;
  D3D11TextureStore* store = StoreOfView(view);
  if (store && target->texture == store->texture)
    D3D11_AddPendingClear(store, clear);
  else
    D3D11_ClearTexture(target->texture, clear);
}

// The caller owns the framebuffer and must delete it. Level 0 is attached for reading straight
// from the store, and a clear still pending there is not carried out by this function.
GLuint D3D11_FramebufferForTexture(ID3D11Texture2D* texture) {
  GLuint framebuffer = 0;
  glCreateFramebuffers(1, &framebuffer);
  glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, static_cast<D3D11Texture2D*>(texture)->store.texture,
                            0);
  glNamedFramebufferReadBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
  return framebuffer;
}

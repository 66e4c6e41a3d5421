// The device's draw calls.  Each accepted call is counted and recorded (with
// a copy of the user vertices it covers), then rasterised into render
// target 0 with the kept state: viewport and scissor, culling, depth, blend
// factors and operations with separate alpha, the colour write mask, the
// alpha test, the textures of the pixel stages with their sampler states,
// and the caller's shaders or the stand-in's own stages; vertices whose
// positions need transforming go through a caller's vertex shader or the
// fixed pipeline's transforms and lighting.  Fog is kept, not drawn.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "platform/d3d9/D3D9_Internal.h"
#include "platform/gl/GLStateNames.h"

// Strips and fans share vertices: 4 triangles need 12 vertices as a list but 6 as a strip. No
// primitives need none, and an unknown type gives 0, which Drawable relies on. The products can
// wrap for huge counts, so callers check with Drawable first.
UINT D3D9_PrimitiveVertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount) {
  switch (type) {
    case D3DPT_POINTLIST: return primitiveCount;
    case D3DPT_LINELIST: return primitiveCount * 2;
    case D3DPT_LINESTRIP: return primitiveCount ? primitiveCount + 1 : 0;
    case D3DPT_TRIANGLELIST: return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitiveCount ? primitiveCount + 2 : 0;
  }
  return 0;
}

namespace {

// Direct3D 9 refuses more primitives than its caps allow.
constexpr UINT kMaxPrimitives = 0xFFFFF;

// Render and sampler states read here that the media library never sends.
constexpr DWORD kColorWriteEnable = 168, kBlendFactor = 193;
// Mip bias holds the bits of a float and border colour a packed ARGB value, both stored as a
// DWORD.
constexpr DWORD kBorderColor = 4, kMipLodBias = 8;
// ApplyTextures compares just these states to decide whether a sampler object is stale. A state
// that SetSampler reads must be listed here, or changes to it alone would not reach GL.
constexpr DWORD kSamplerStatesRead[] = {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV,  D3DSAMP_ADDRESSW,  kBorderColor,
                                        D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER, kMipLodBias,
                                        D3DSAMP_MAXANISOTROPY};
// Only the first 16 slots, the pixel samplers, are bound for drawing.
constexpr unsigned kPixelStages = 16;

// Asking for the vertex count of one primitive rejects unknown types, for which the count is 0.
// The upper limit also keeps later products small: 0xFFFFF triangles need 3,145,725 vertices, well
// inside a UINT.
bool Drawable(D3DPRIMITIVETYPE type, UINT primitiveCount) {
  return primitiveCount > 0 && primitiveCount <= kMaxPrimitives && D3D9_PrimitiveVertexCount(type, 1) > 0;
}

// Keeps the latest draw on the device and, when a log is attached, appends a copy of it. Callers
// record after their checks and before Rasterise, so a draw counts even if Rasterise finds no
// layout or program for it.
void Record(D3D9Device* device, D3D9DrawRecord::Kind kind, D3DPRIMITIVETYPE type, UINT primitiveCount, UINT stride,
            const void* vertices, std::size_t bytes) {
  D3D9DrawRecord& record = device->lastDraw;
  record.kind = kind;
  record.type = type;
  record.primitiveCount = primitiveCount;
  record.stride = stride;
  const BYTE* from = static_cast<const BYTE*>(vertices);
  // Draws from bound buffers pass null, which must also empty the vertices left by an earlier user
  // draw.
  if (from) {
    record.vertices.assign(from, from + bytes);
  } else {
    record.vertices.clear();
  }
  ++device->drawCalls;
  if (device->drawLog) device->drawLog->push_back(record);
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    // Triangle lists land here, as would an unknown type, but Drawable has already turned those
    // away.
    default: return GL_TRIANGLES;
  }
}

// The smallest and largest of `count` indices of 16 or 32 bits.
void IndexRange(const void* indices, bool wide, std::size_t count, DWORD* smallest, DWORD* largest) {
  *smallest = ~DWORD(0);
  *largest = 0;
  // With a count of 0 the results stay crossed, smallest at the maximum and largest at 0. The
  // callers here always pass at least one index.
  for (std::size_t i = 0; i < count; ++i) {
    // Starting from zero leaves the upper half clear when only 2 bytes are copied in. Copying, not
    // casting, also allows index data at an unaligned address.
    DWORD index = 0;
    if (wide)
      std::memcpy(&index, static_cast<const BYTE*>(indices) + i * 4, 4);
    else
      std::memcpy(&index, static_cast<const BYTE*>(indices) + i * 2, 2);
    *smallest = std::min(*smallest, index);
    *largest = std::max(*largest, index);
  }
}

// Unpacks Direct3D's ARGB order into RGBA floats: 0x80FF0000 becomes red 1, green 0, blue 0 and
// alpha 128/255, about 0.5.
void ColorOf(D3DCOLOR color, float rgba[4]) {
  rgba[0] = float((color >> 16) & 0xFF) / 255.0f;
  rgba[1] = float((color >> 8) & 0xFF) / 255.0f;
  rgba[2] = float(color & 0xFF) / 255.0f;
  rgba[3] = float(color >> 24) / 255.0f;
}

// The outcomes of the alpha test's comparison that pass: bit 0 below the
// reference, bit 1 equal, bit 2 above (the functions count them from
// NEVER); a function past the known ones passes everything.
GLint AlphaTestOutcomes(DWORD function) {
  // Subtracting NEVER turns the function's number into the bit mask itself: LESS gives 1, EQUAL 2,
  // LESSEQUAL 3, GREATER 4, NOTEQUAL 5, GREATEREQUAL 6 and ALWAYS 7.
  return function >= D3DCMP_NEVER && function <= D3DCMP_ALWAYS ? GLint(function - D3DCMP_NEVER) : 7;
}

// GL packs the filter within a level and the filter between levels into one value, so the two
// Direct3D states are combined here. Anisotropic counts as linear, being above it in number, and
// without a mip filter only the base level is read.
GLenum MinFilter(DWORD minFilter, DWORD mipFilter) {
  bool linear = minFilter >= D3DTEXF_LINEAR;
  if (mipFilter == D3DTEXF_NONE) return linear ? GL_LINEAR : GL_NEAREST;
  if (mipFilter == D3DTEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

void SetSampler(GLuint sampler, const DWORD (&states)[14]) {
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(GLState_AddressMode(int(states[D3DSAMP_ADDRESSU]))));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(GLState_AddressMode(int(states[D3DSAMP_ADDRESSV]))));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(GLState_AddressMode(int(states[D3DSAMP_ADDRESSW]))));
  float border[4];
  ColorOf(states[kBorderColor], border);
  glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
  // Magnification never reads smaller levels, so it has just the two plain filters.
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, states[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                      GLint(MinFilter(states[D3DSAMP_MINFILTER], states[D3DSAMP_MIPFILTER])));
  // The state carries the bits of a float, so they are reinterpreted, not converted as a number.
  glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, std::bit_cast<float>(states[kMipLodBias]));
  bool anisotropic = states[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || states[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
  // A sampler object keeps its settings between draws, so a ratio of 1 is written when neither
  // filter is anisotropic, to switch off what an earlier state left. Otherwise the ratio is held
  // between 1 and 16.
  glSamplerParameterf(sampler, 0x84FE /* max anisotropy */,
                      anisotropic ? float(std::clamp<DWORD>(states[D3DSAMP_MAXANISOTROPY], 1, 16)) : 1.0f);
}

}  // namespace

// A bound declaration takes precedence, and the FVF code counts only while none is bound. The
// result is false when no layout can be made, and Rasterise then draws nothing.
bool D3D9Device::DrawLayout(D3D9VertexLayout* layout) const {
  return state.declaration
             ? D3D9_LayoutOfDeclaration(*static_cast<D3D9VertexDeclaration*>(state.declaration), layout)
             : D3D9_LayoutOfFVF(state.fvf, layout);
}

void D3D9Device::ApplyTargets() {
  // One framebuffer is made on the first draw and reattached for each later one. The reference
  // lets the new name land in the device's draw objects.
  GLuint& framebuffer = drawObjects.framebuffer;
  if (!framebuffer) {
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferDrawBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
  }
  auto attach = [framebuffer](GLenum point, const D3D9Surface* surface) {
    if (!surface) {
      glNamedFramebufferTexture(framebuffer, point, 0, 0);
      return;
    }
    const D3D9TextureStore& store = surface->image->store;
    // A plain 2D texture is attached by level alone, while for other targets a single layer must
    // be named, or the whole layered texture would be attached.
    if (store.target == GL_TEXTURE_2D)
      glNamedFramebufferTexture(framebuffer, point, store.texture, GLint(surface->Level()));
    else
      glNamedFramebufferTextureLayer(framebuffer, point, store.texture, GLint(surface->Level()),
                                     GLint(surface->Layer()));
  };
  attach(GL_COLOR_ATTACHMENT0, static_cast<D3D9Surface*>(state.renderTargets[0]));
  auto* depth = static_cast<D3D9Surface*>(state.depthStencil);
  // Clearing the combined point empties both depth and stencil, so nothing stays attached when the
  // next surface is depth only or the z test is off.
  glNamedFramebufferTexture(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
  // The attachment point must match the format: a depth-only texture at the combined point would
  // leave the framebuffer incomplete.
  if (depth && state.renderStates[D3DRS_ZENABLE])
    attach(depth->image->store.format->pixelFormat == GL_DEPTH_STENCIL ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                       : GL_DEPTH_ATTACHMENT,
           depth);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
}

// Clockwise faces on the screen are clockwise for GL too under its
// upper-left window origin; Direct3D 9 culls the winding it names.
void D3D9Device::ApplyRasterState() {
  const DWORD* rs = state.renderStates;
  const D3DVIEWPORT9& viewport = state.viewport;
  glViewportIndexedf(0, float(viewport.X), float(viewport.Y), float(viewport.Width), float(viewport.Height));
  glDepthRangeIndexed(0, viewport.MinZ, viewport.MaxZ);
  if (rs[D3DRS_SCISSORTESTENABLE]) {
    const RECT& r = state.scissor;
    glEnable(GL_SCISSOR_TEST);
    // GL rejects a negative width or height, so a reversed rectangle becomes an empty one that
    // lets no pixel through.
    glScissorIndexed(0, r.left, r.top, std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top));
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  glFrontFace(GL_CW);
  if (rs[D3DRS_CULLMODE] == D3DCULL_CW || rs[D3DRS_CULLMODE] == D3DCULL_CCW) {
    glEnable(GL_CULL_FACE);
    // With clockwise named as the front above, culling clockwise faces means culling GL's front,
    // and culling counter-clockwise ones means its back.
    glCullFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK);
  } else {
    glDisable(GL_CULL_FACE);
  }
  DWORD fill = rs[D3DRS_FILLMODE];
  glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
  // GL state is shared with other users of the context, so settings this path does not want are
  // turned off at each draw, not assumed to be off.
  glDisable(GL_DEPTH_CLAMP);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  glDisable(GL_STENCIL_TEST);  // the media library draws without stencil
  // This is the same condition under which ApplyTargets attaches the depth surface; the two must
  // stay in step, or the test would run without a buffer.
  bool depth = state.depthStencil && rs[D3DRS_ZENABLE];
  if (depth) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GLState_Comparison(int(rs[D3DRS_ZFUNC])));
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
  }
}

void D3D9Device::ApplyBlendState() {
  const DWORD* rs = state.renderStates;
  DWORD mask = rs[kColorWriteEnable];
  // The mask's bits 0 to 3 are red, green, blue and alpha. A mask of 7 writes colour and keeps the
  // target's alpha.
  glColorMaski(0, (mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
  if (!rs[D3DRS_ALPHABLENDENABLE]) {
    // The factors can stay as they were, since GL ignores them while blending is off; they are set
    // again whenever it is on.
    glDisablei(GL_BLEND, 0);
    return;
  }
  glEnablei(GL_BLEND, 0);
  bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
  int source = int(rs[D3DRS_SRCBLEND]), destination = int(rs[D3DRS_DESTBLEND]), operation = int(rs[D3DRS_BLENDOP]);
  // Without the separate flag, alpha uses the colour's factors and operation, and the alpha states
  // are ignored even if they were set.
  glBlendFuncSeparatei(0, GLState_BlendFactor(source), GLState_BlendFactor(destination),
                       GLState_BlendFactor(separate ? int(rs[D3DRS_SRCBLENDALPHA]) : source),
                       GLState_BlendFactor(separate ? int(rs[D3DRS_DESTBLENDALPHA]) : destination));
  glBlendEquationSeparatei(0, GLState_BlendOperation(operation),
                           GLState_BlendOperation(separate ? int(rs[D3DRS_BLENDOPALPHA]) : operation));
  float factor[4];
  ColorOf(rs[kBlendFactor], factor);
  glBlendColor(factor[0], factor[1], factor[2], factor[3]);
}

// Pixel stage n samples texture unit n with the sampler states of stage n;
// textures other than plain 2D ones, and system-memory ones, read as none.
void D3D9Device::ApplyTextures() {
  // Starting at zero makes each skipped stage unbind its unit in the calls below, so no texture of
  // an earlier draw stays visible to a shader.
  GLuint textures[kPixelStages] = {};
  GLuint samplers[kPixelStages] = {};
  for (unsigned s = 0; s < kPixelStages; ++s) {
    D3D9Image* image = D3D9_ImageOf(state.textures[s]);
    if (!image || !image->HasTexture() || image->store.target != GL_TEXTURE_2D) continue;
    textures[s] = image->store.texture;
    GLuint& sampler = drawObjects.samplers[s];
    // Holds the states last given to this sampler object. Comparing against it saves the GL calls
    // when nothing changed, and a new object is always filled, whatever this holds.
    DWORD(&applied)[14] = drawObjects.samplerStates[s];
    bool changed = !sampler;
    if (!sampler) glCreateSamplers(1, &sampler);
    for (DWORD kind : kSamplerStatesRead) changed = changed || applied[kind] != state.samplerStates[s][kind];
    if (changed) {
      std::copy(std::begin(state.samplerStates[s]), std::end(state.samplerStates[s]), applied);
      SetSampler(sampler, applied);
    }
    samplers[s] = sampler;
  }
  // Units 0 to 15 are replaced in one call each for textures and samplers; zero entries clear
  // their unit.
  glBindTextures(0, kPixelStages, textures);
  glBindSamplers(0, kPixelStages, samplers);
}

// Each location is below zero when the program has no such uniform, so every upload is guarded.
// The program must be in use first, because the glUniform calls act on the current one.
void D3D9Device::ApplyUniforms(D3D9Program& program, bool triangles) {
  glUseProgram(program.program);
  const DWORD* rs = state.renderStates;
  const D3DVIEWPORT9& viewport = state.viewport;
  float shiftX = 0, shiftY = 0;
  D3D9_PixelCentreShift(viewport, &shiftX, &shiftY);
  // For triangles the geometry falls short of the half-pixel shift by this many pixels, and the
  // program is given the same amount in `centreOffset`. Since the full shift is half a pixel, a
  // shortfall of s scales it by 1 - 2s, leaving 0.5 - s pixels. Points and lines take the full
  // shift.
  const float shortfall = triangles ? D3D9_CENTRE_SHIFT_SHORTFALL : 0.0f;
  shiftX *= 1.0f - 2.0f * shortfall;
  shiftY *= 1.0f - 2.0f * shortfall;
  if (program.centreOffset >= 0) glUniform2f(program.centreOffset, -shortfall, -shortfall);
  if (program.screenToClip >= 0) {
    // Window pixels to the clip space of the viewport, shifted.
    float width = float(viewport.Width), height = float(viewport.Height);
    // The first two values scale and the last two offset. With a viewport at X 100 and 200 wide,
    // the scale is 0.01 and the offset -2, so pixel 100 maps to -1 and pixel 300 to 1, before the
    // shift. Y has its sign turned, because window rows grow downward.
    glUniform4f(program.screenToClip, 2.0f / width, -2.0f / height, -1.0f - 2.0f * float(viewport.X) / width + shiftX,
                1.0f + 2.0f * float(viewport.Y) / height + shiftY);
  }
  if (program.centreShift >= 0) glUniform2f(program.centreShift, shiftX, shiftY);
  // A disabled test is sent as ALWAYS, so the shader needs no separate flag.
  const GLint alphaOutcomes =
      AlphaTestOutcomes(rs[D3DRS_ALPHATESTENABLE] != 0 ? rs[D3DRS_ALPHAFUNC] : DWORD(D3DCMP_ALWAYS));
  // The reference is an 8-bit value, so higher bits are dropped: 0x180 compares as 0x80.
  const GLint alphaRef = GLint(rs[D3DRS_ALPHAREF] & 0xFF);
  if (program.alphaTest >= 0) glUniform2i(program.alphaTest, alphaOutcomes, alphaRef);
  if (program.textureFactor >= 0) {
    float factor[4];
    ColorOf(rs[D3DRS_TEXTUREFACTOR], factor);
    glUniform4fv(program.textureFactor, 1, factor);
  }
  // Programs with a draw block take only the pixel constants they name, packed in the order of
  // `drawRegisters`. If the list is 5 then 9, constant 5 lands in entry 0 and constant 9 in entry
  // 1.
  if (program.drawBlock) {
    D3D9DrawBlock values;
    values.alphaTest[0] = alphaOutcomes;
    values.alphaTest[1] = alphaRef;
    ColorOf(rs[D3DRS_TEXTUREFACTOR], values.textureFactor);
    for (std::size_t n = 0; n < program.drawRegisters.size() && n < D3D9_DRAW_BLOCK_REGISTERS; ++n)
      std::copy(state.pixelFloats[program.drawRegisters[n]], state.pixelFloats[program.drawRegisters[n]] + 4,
                values.registers[n]);
    FillDrawBlock(values, program.drawRegisters.size());
  }
  if (program.fixedFunction >= 0) {
    float registers[D3D9_FIXED_REGISTERS][4];
    D3D9_FixedFunctionRegisters(state, registers);
    glUniform4fv(program.fixedFunction, D3D9_FIXED_REGISTERS, &registers[0][0]);
  }
  // Uniform values belong to a program object, so each program remembers the version it last
  // received. Switching between two programs uploads again only to the one that missed a change.
  if (program.vertexFloats >= 0 && program.vertexFloatsUploaded != state.vertexFloatsVersion) {
    glUniform4fv(program.vertexFloats, 256, &state.vertexFloats[0][0]);
    program.vertexFloatsUploaded = state.vertexFloatsVersion;
  }
  if (program.pixelFloats >= 0 && program.pixelFloatsUploaded != state.pixelFloatsVersion) {
    glUniform4fv(program.pixelFloats, 224, &state.pixelFloats[0][0]);
    program.pixelFloatsUploaded = state.pixelFloatsVersion;
  }
}

// The draw-value block holds `values` with `registers` registers; its
// buffer is written only when they change.
void D3D9Device::FillDrawBlock(const D3D9DrawBlock& values, std::size_t registers) {
  D3D9DrawObjects& objects = drawObjects;
  // Only the part in use is compared and written: the fields ahead of the registers and 16 bytes
  // for each register, with at least one counted.
  const GLsizeiptr bytes =
      GLsizeiptr(offsetof(D3D9DrawBlock, registers) + sizeof(float[4]) * std::max<std::size_t>(1, registers));
  if (!objects.drawBlock) {
    glCreateBuffers(1, &objects.drawBlock);
    glNamedBufferData(objects.drawBlock, sizeof(D3D9DrawBlock), nullptr, GL_DYNAMIC_DRAW);
  }
  // `drawBlockValues` mirrors the buffer's contents up to `drawBlockBytes`. A larger block has a
  // tail that was never written, so it is uploaded without trusting the comparison. A smaller one
  // leaves the old tail in both places, which keeps the mirror exact.
  if (bytes > objects.drawBlockBytes || std::memcmp(&values, &objects.drawBlockValues, size_t(bytes)) != 0) {
    glNamedBufferSubData(objects.drawBlock, 0, bytes, &values);
    std::memcpy(&objects.drawBlockValues, &values, size_t(bytes));
    objects.drawBlockBytes = std::max(objects.drawBlockBytes, bytes);
  }
  // The whole block is bound whatever was written, so the range covers the block a shader
  // declares, even with few registers in use.
  glBindBufferRange(GL_UNIFORM_BUFFER, D3D9_DRAW_BLOCK_BINDING, objects.drawBlock, 0, sizeof(D3D9DrawBlock));
}

GLuint D3D9Device::VertexArrayFor(const D3D9VertexLayout& layout) {
  // A key not seen before inserts a zero, and the reference then stores the new name in the cache.
  // Layouts with equal keys share one vertex array, so the key must tell apart all that the
  // attributes differ in.
  GLuint& vertexArray = drawObjects.vertexArrays[layout.key];
  if (vertexArray) return vertexArray;
  glCreateVertexArrays(1, &vertexArray);
  for (const D3D9Attribute& attribute : layout.attributes) {
    glVertexArrayAttribFormat(vertexArray, attribute.location, attribute.size, attribute.type, attribute.normalized,
                              attribute.offset);
    // All attributes read from binding 0. The buffer itself is not part of the cached object's
    // identity; Rasterise attaches it for each draw.
    glVertexArrayAttribBinding(vertexArray, attribute.location, 0);
    glEnableVertexArrayAttrib(vertexArray, attribute.location);
  }
  return vertexArray;
}

// Creates the buffer on first use and replaces its whole storage each time, so GL can keep the old
// data for draws still in flight. The context must be current, which is why the draw calls make it
// so before streaming.
GLuint D3D9Device::Stream(GLuint& buffer, const void* data, std::size_t bytes) {
  if (!buffer) glCreateBuffers(1, &buffer);
  glNamedBufferData(buffer, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
  return buffer;
}

void D3D9Device::Rasterise(const D3D9DrawInput& input) {
  D3D9VertexLayout layout;
  // Finding the layout touches no GL state, so a draw without one ends before anything is claimed
  // or changed.
  if (!DrawLayout(&layout)) return;
  GLRenderer_MakeCurrent();
  GLRenderer_ClaimState(this);
  // The type numbers put list, strip and fan last, from 4 to 6, so this one comparison covers all
  // three.
  const bool triangles = input.type >= D3DPT_TRIANGLELIST;
  D3D9Program* program = D3D9_ProgramFor(drawObjects, state, layout, triangles);
  // Leaving before the Apply calls means a draw without a program changes no targets or textures.
  if (!program) return;
  ApplyTargets();
  ApplyRasterState();
  ApplyBlendState();
  ApplyTextures();
  ApplyUniforms(*program, triangles);
  GLuint vertexArray = VertexArrayFor(layout);
  // The vertex array is shared by all draws of this layout, so both buffers are set each time. An
  // index buffer of 0 also clears the one left by an earlier indexed draw.
  glVertexArrayVertexBuffer(vertexArray, 0, input.vertexBuffer, input.vertexOffset, input.stride);
  glVertexArrayElementBuffer(vertexArray, input.indexBuffer);
  glBindVertexArray(vertexArray);
  GLenum mode = PrimitiveMode(input.type);
  if (input.indexBuffer)
    glDrawElementsBaseVertex(mode, input.count, input.wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<void*>(input.indexOffset), input.baseVertex);
  else
    glDrawArrays(mode, input.first, input.count);
  // An element-buffer binding is recorded in the bound vertex array, so unbinding keeps later ones
  // out of the cached object.
  glBindVertexArray(0);
}

HRESULT D3D9Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  if (!vertices || stride == 0 || !Drawable(type, primitiveCount)) return D3DERR_INVALIDCALL;
  UINT count = D3D9_PrimitiveVertexCount(type, primitiveCount);
  // Widening before the product keeps large strides from wrapping a 32-bit result.
  std::size_t bytes = std::size_t(count) * stride;
  Record(this, D3D9DrawRecord::USER, type, primitiveCount, stride, vertices, bytes);
  D3D9DrawInput input;
  GLRenderer_MakeCurrent();
  input.vertexBuffer = Stream(drawObjects.vertexStream, vertices, bytes);
  input.stride = GLsizei(stride);
  input.type = type;
  input.count = GLsizei(count);
  Rasterise(input);
  return D3D_OK;
}

// Indices that leave the vertices given are refused.
HRESULT D3D9Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                           const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                           UINT stride) {
  if (!indices || !vertices || stride == 0 || vertexCount == 0 || !Drawable(type, primitiveCount)) {
    return D3DERR_INVALIDCALL;
  }
  if (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  bool wide = indexFormat == D3DFMT_INDEX32;
  UINT indexCount = D3D9_PrimitiveVertexCount(type, primitiveCount);
  // The vertex pointer stands for index 0, not for `minIndex`, so the data runs from 0 up to this
  // end. With a minimum of 10 and 20 vertices, 30 are copied and the largest index allowed is 29.
  // The sum is widened so that it cannot wrap.
  std::size_t vertexEnd = std::size_t(minIndex) + vertexCount;
  DWORD smallest = 0, largest = 0;
  IndexRange(indices, wide, indexCount, &smallest, &largest);
  if (largest >= vertexEnd) return D3DERR_INVALIDCALL;
  std::size_t bytes = vertexEnd * stride;
  Record(this, D3D9DrawRecord::INDEXED_USER, type, primitiveCount, stride, vertices, bytes);
  D3D9DrawInput input;
  GLRenderer_MakeCurrent();
  input.vertexBuffer = Stream(drawObjects.vertexStream, vertices, bytes);
  input.stride = GLsizei(stride);
  // Vertices and indices go to separate stream buffers, since each upload replaces the storage of
  // the buffer it writes.
  input.indexBuffer = Stream(drawObjects.indexStream, indices, std::size_t(indexCount) * (wide ? 4 : 2));
  input.wideIndices = wide;
  input.type = type;
  input.count = GLsizei(indexCount);
  Rasterise(input);
  return D3D_OK;
}

// The bound index buffer and stream 0; indices (with the base vertex) that
// leave either buffer are refused.  Buffers of the system-memory pool are
// streamed from their CPU copies.
HRESULT D3D9Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT, UINT vertexCount,
                                         UINT startIndex, UINT primitiveCount) {
  const D3D9DeviceState::Stream& stream = state.streams[0];
  if (!state.indices || !stream.buffer || stream.stride == 0 || vertexCount == 0 || !Drawable(type, primitiveCount)) {
    return D3DERR_INVALIDCALL;
  }
  auto* indices = static_cast<D3D9IndexBuffer*>(state.indices);
  auto* vertices = static_cast<D3D9VertexBuffer*>(stream.buffer);
  bool wide = indices->desc.Format == D3DFMT_INDEX32;
  std::size_t indexSize = wide ? 4 : 2;
  std::size_t indexCount = D3D9_PrimitiveVertexCount(type, primitiveCount);
  // The end of the index range is measured in bytes: starting at index 6, two listed triangles of
  // 16-bit indices need (6 + 6) * 2 = 24 bytes. This must come before IndexRange, which reads the
  // copy without checks.
  if ((std::size_t(startIndex) + indexCount) * indexSize > indices->shadow.size()) return D3DERR_INVALIDCALL;
  // The offset must fall inside the buffer, or the subtraction below would wrap to a huge size.
  if (stream.offset >= vertices->shadow.size()) return D3DERR_INVALIDCALL;
  DWORD smallest = 0, largest = 0;
  IndexRange(indices->shadow.data() + startIndex * indexSize, wide, indexCount, &smallest, &largest);
  // Only whole vertices count: 100 bytes from offset 4 with stride 32 hold 3, so the largest index
  // after the base vertex is 2.
  std::int64_t available = std::int64_t((vertices->shadow.size() - stream.offset) / stream.stride);
  // The base vertex may be negative, so the sums are signed and 64 bits wide. A smallest index of
  // 2 with a base of -3 gives -1 and is refused.
  if (std::int64_t(smallest) + baseVertex < 0 || std::int64_t(largest) + baseVertex >= available)
    return D3DERR_INVALIDCALL;
  Record(this, D3D9DrawRecord::INDEXED, type, primitiveCount, stream.stride, nullptr, 0);
  D3D9DrawInput input;
  GLRenderer_MakeCurrent();
  // Without a GL buffer the whole CPU copy is streamed, not just the part drawn, so the same
  // offset, start index and base vertex hold in both cases.
  input.vertexBuffer = vertices->buffer ? vertices->buffer
                                        : Stream(drawObjects.vertexStream, vertices->shadow.data(), vertices->shadow.size());
  input.vertexOffset = GLintptr(stream.offset);
  input.stride = GLsizei(stream.stride);
  input.indexBuffer = indices->buffer
                          ? indices->buffer
                          : Stream(drawObjects.indexStream, indices->shadow.data(), indices->shadow.size());
  input.wideIndices = wide;
  // GL takes the start of the indices as a byte offset into the bound index buffer: start index 6
  // is byte 12 with 16-bit indices and byte 24 with 32-bit ones.
  input.indexOffset = std::uintptr_t(startIndex) * indexSize;
  input.baseVertex = baseVertex;
  input.type = type;
  input.count = GLsizei(indexCount);
  Rasterise(input);
  return D3D_OK;
}

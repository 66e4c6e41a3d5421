// The programs of the draws: vertex layouts from FVF codes and
// declarations, the stand-in's own vertex stage for pre-transformed
// vertices, the fixed pipeline's vertex stage for the others (when no
// vertex shader is set), the pixel stage generated from the texture stages of the fixed
// pipeline, a caller's shaders with the pixel-centre shift and the alpha
// test put after them, and the programs linked per pair of stages.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "platform/d3d9/D3D9_Internal.h"
#include "platform/gl/GLSLText.h"

namespace {

// Vertex input locations of the base shaders.  The model shaders read two
// groups of bone indices and of weights besides, within the 16 locations a
// device has: the first indices where a second position would be, the
// first weights in the last location, and the second groups in the places of
// texture sets 6 and 7, which no model declaration (six sets at most) has.
constexpr GLuint kPosition = 0, kNormal = 2, kColor0 = 3, kTexCoord0 = 5, kTangent = 13, kBinormal = 14;
constexpr GLuint kBlendIndices[2] = {1, 11}, kBlendWeight[2] = {15, 12};
constexpr unsigned kTexCoordSets = 8;

// Declaration types the draws read: components, GL type, normalised.
struct ElementType {
  GLint size;
  GLenum type;
  GLboolean normalized;
};
bool ElementTypeOf(BYTE declType, ElementType* out) {
  switch (declType) {
    case 0: *out = {1, GL_FLOAT, GL_FALSE}; return true;                   // FLOAT1
    case D3DDECLTYPE_FLOAT2: *out = {2, GL_FLOAT, GL_FALSE}; return true;
    case D3DDECLTYPE_FLOAT3: *out = {3, GL_FLOAT, GL_FALSE}; return true;
    case D3DDECLTYPE_FLOAT4: *out = {4, GL_FLOAT, GL_FALSE}; return true;
    case D3DDECLTYPE_D3DCOLOR: *out = {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE}; return true;
    case D3DDECLTYPE_UBYTE4: *out = {4, GL_UNSIGNED_BYTE, GL_FALSE}; return true;
    case 8: *out = {4, GL_UNSIGNED_BYTE, GL_TRUE}; return true;  // UBYTE4N
    default: return false;
  }
}

// The location of a declaration element's usage, -1 for one the base
// shaders have no input for.
int LocationOf(BYTE usage, BYTE index) {
  switch (usage) {
    case D3DDECLUSAGE_POSITION: return index < 2 ? int(kPosition + index) : -1;
    case D3DDECLUSAGE_NORMAL: return index == 0 ? int(kNormal) : -1;
    case D3DDECLUSAGE_COLOR: return index < 2 ? int(kColor0 + index) : -1;
    case D3DDECLUSAGE_TEXCOORD: return index < kTexCoordSets ? int(kTexCoord0 + index) : -1;
    case D3DDECLUSAGE_TANGENT: return index == 0 ? int(kTangent) : -1;
    case D3DDECLUSAGE_BINORMAL: return index == 0 ? int(kBinormal) : -1;
    case D3DDECLUSAGE_BLENDINDICES: return index < 2 ? int(kBlendIndices[index]) : -1;
    case D3DDECLUSAGE_BLENDWEIGHT: return index < 2 ? int(kBlendWeight[index]) : -1;
    default: return -1;
  }
}

void Add(D3D9VertexLayout* layout, GLuint location, ElementType type, GLuint offset) {
  layout->attributes.push_back({location, type.size, type.type, type.normalized, offset});
  layout->locations |= 1u << location;
}

// ---- the per-draw values of the pixel stages ----

// llvmpipe reads a uniform of the default block in a pixel stage lane by
// lane, a gather for each component at every pixel, and each flat input
// costs it work at every block of pixels; a member of a uniform block it
// reads once.  Where the vertex stage is the stand-in's own, the values of
// the draw that a pixel stage reads come from the draw-value block (the
// alpha test, the texture factor and the pixel registers the pixel text
// reads at a written index, `D3D9DrawBlock`), which the draw fills; the
// centre offset is then a constant of the program (the draws of triangles
// and the others have programs of their own).  A caller's vertex stage
// leaves them uniforms of the pixel stage.
struct DrawValue {
  const char* type;
  const char* name;
};
constexpr DrawValue kDrawValues[] = {{"ivec2", "D3D9AlphaTest"}, {"vec4", "D3D9TextureFactor"}};
constexpr unsigned kDrawValueCount = sizeof(kDrawValues) / sizeof(kDrawValues[0]);
constexpr unsigned kPixelRegisters = 224;
const char* const kPixelRegisterFile = "D3D9PixelFloat";
const char* const kBlockRegisters = "D3D9DrawRegisters";

// ---- the stand-in's vertex stage ----

// Inputs as vec4 (missing components read 0, 0, 0, 1), absent colours
// white and black, outputs at the base shaders' varying locations.
std::string OwnVertexSource(unsigned locations, bool flat) {
  const char* interpolation = flat ? "flat " : "";
  std::string text =
      "#version 450 core\n"
      "uniform vec4 D3D9ScreenToClip;\n"
      "layout(location = 0) in vec4 inPosition;\n";
  text += std::string("layout(location = 0) ") + interpolation + "out vec4 vColor0;\n";
  text += std::string("layout(location = 1) ") + interpolation + "out vec4 vColor1;\n";
  for (unsigned set = 0; set < kTexCoordSets; ++set) {
    std::string n = std::to_string(set);
    text += "layout(location = " + std::to_string(2 + set) + ") out vec2 vTexCoord" + n + ";\n";
    if (locations & (1u << (kTexCoord0 + set)))
      text += "layout(location = " + std::to_string(kTexCoord0 + set) + ") in vec4 inTexCoord" + n + ";\n";
  }
  for (unsigned colour = 0; colour < 2; ++colour)
    if (locations & (1u << (kColor0 + colour)))
      text += "layout(location = " + std::to_string(kColor0 + colour) + ") in vec4 inColor" +
              std::to_string(colour) + ";\n";
  text +=
      "void main() {\n"
      "  float w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;\n"
      "  gl_Position = vec4((inPosition.xy * D3D9ScreenToClip.xy + D3D9ScreenToClip.zw) * w, inPosition.z * w, w);\n";
  text += (locations & (1u << kColor0)) ? "  vColor0 = inColor0;\n" : "  vColor0 = vec4(1.0);\n";
  text += (locations & (1u << (kColor0 + 1))) ? "  vColor1 = inColor1;\n" : "  vColor1 = vec4(0.0);\n";
  for (unsigned set = 0; set < kTexCoordSets; ++set) {
    std::string n = std::to_string(set);
    text += "  vTexCoord" + n + " = " +
            ((locations & (1u << (kTexCoord0 + set))) ? "inTexCoord" + n + ".xy" : std::string("vec2(0.0)")) + ";\n";
  }
  return text + "}\n";
}

// ---- the pixel stage of the fixed pipeline ----

// What of one texture stage the generated source depends on.
struct StageKey {
  DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, resultArg, texCoord;
};

constexpr DWORD kDisable = D3DTOP_DISABLE;
constexpr DWORD kArgumentMask = 0x7;

std::vector<StageKey> StagesInUse(const D3D9DeviceState& state) {
  std::vector<StageKey> stages;
  for (DWORD s = 0; s < 8; ++s) {
    const DWORD* st = state.stageStates[s];
    if (st[D3DTSS_COLOROP] == kDisable) break;
    stages.push_back({st[D3DTSS_COLOROP], st[D3DTSS_COLORARG1], st[D3DTSS_COLORARG2], st[D3DTSS_ALPHAOP],
                      st[D3DTSS_ALPHAARG1], st[D3DTSS_ALPHAARG2], st[D3DTSS_RESULTARG],
                      st[D3DTSS_TEXCOORDINDEX] % kTexCoordSets});
  }
  return stages;
}

// An argument with its modifiers: the complement, then the alpha copied
// into every channel.
std::string Argument(DWORD argument, unsigned stage) {
  std::string value;
  switch (argument & kArgumentMask) {
    case D3DTA_DIFFUSE: value = "vColor0"; break;
    case D3DTA_CURRENT: value = "current"; break;
    case D3DTA_TEXTURE: value = "texel" + std::to_string(stage); break;
    case D3DTA_TFACTOR: value = "D3D9TextureFactor"; break;
    case D3DTA_SPECULAR: value = "vColor1"; break;
    case D3DTA_TEMP: value = "temp"; break;
    default: value = "vec4(0.0)"; break;
  }
  if (argument & D3DTA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
  if (argument & D3DTA_ALPHAREPLICATE) value = "vec4(" + value + ".a)";
  return value;
}

// The value of a stage operation on its two arguments.
std::string Operation(DWORD op, const std::string& a1, const std::string& a2, unsigned stage) {
  std::string texel = "texel" + std::to_string(stage);
  switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return a1 + " * " + a2;
    case D3DTOP_MODULATE2X: return a1 + " * " + a2 + " * 2.0";
    case D3DTOP_MODULATE4X: return a1 + " * " + a2 + " * 4.0";
    case D3DTOP_ADD: return a1 + " + " + a2;
    case 8: return a1 + " + " + a2 + " - vec4(0.5)";                // ADDSIGNED
    case 9: return "(" + a1 + " + " + a2 + " - vec4(0.5)) * 2.0";  // ADDSIGNED2X
    case D3DTOP_SUBTRACT: return a1 + " - " + a2;
    case 11: return a1 + " + " + a2 + " - " + a1 + " * " + a2;  // ADDSMOOTH
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", vColor0.a)";
    case 13: return "mix(" + a2 + ", " + a1 + ", " + texel + ".a)";  // BLENDTEXTUREALPHA
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + a2 + ", " + a1 + ", D3D9TextureFactor.a)";
    case 15: return a1 + " + " + a2 + " * (1.0 - " + texel + ".a)";  // BLENDTEXTUREALPHAPM
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", current.a)";
    default: return a1;
  }
}

bool UsesTexture(const StageKey& stage) {
  auto texture = [](DWORD argument) { return (argument & kArgumentMask) == D3DTA_TEXTURE; };
  return texture(stage.colorArg1) || texture(stage.colorArg2) || texture(stage.alphaArg1) ||
         texture(stage.alphaArg2) || stage.colorOp == 13 || stage.colorOp == 15 || stage.alphaOp == 13 ||
         stage.alphaOp == 15;
}

// Every stage clamps its result to 0..1 and writes it to the current
// colour or the temporary register; the first stage's current colour is
// the diffuse one.  A stage whose alpha operation is off keeps the current
// alpha.  The specular colour is added at the end when asked for.
std::string FixedPixelBody(const std::vector<StageKey>& stages, bool specular) {
  std::string body = "  vec4 current = vColor0;\n  vec4 temp = vec4(0.0);\n";
  for (unsigned s = 0; s < stages.size(); ++s) {
    const StageKey& stage = stages[s];
    std::string n = std::to_string(s);
    if (UsesTexture(stage))
      body += "  vec4 texel" + n + " = texture(D3D9Stage" + n + ", vTexCoord" + std::to_string(stage.texCoord) +
              ");\n";
    std::string colour = Operation(stage.colorOp, Argument(stage.colorArg1, s), Argument(stage.colorArg2, s), s);
    std::string alpha = stage.alphaOp == kDisable
                            ? std::string("current")
                            : Operation(stage.alphaOp, Argument(stage.alphaArg1, s), Argument(stage.alphaArg2, s), s);
    std::string target = (stage.resultArg & kArgumentMask) == D3DTA_TEMP ? "temp" : "current";
    body += "  " + target + " = clamp(vec4(vec4(" + colour + ").rgb, vec4(" + alpha + ").a), 0.0, 1.0);\n";
  }
  if (specular) body += "  current.rgb = clamp(current.rgb + vColor1.rgb, 0.0, 1.0);\n";
  return body;
}

// The alpha test picks its outcome from the comparison's bits by a shift,
// free of branches on the function: D3D9AlphaTest.x holds the outcomes that
// pass (1 below the reference, 2 equal, 4 above), .y the reference.
const char* const kAlphaTest =
    "bool D3D9_AlphaPasses(float alpha) {\n"
    "  int a = int(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5), r = D3D9AlphaTest.y;\n"
    "  return ((D3D9AlphaTest.x >> (int(a >= r) + int(a > r))) & 1) != 0;\n"
    "}\n";

// Where `words` written from `at` on, with blanks between each two, end;
// npos when the text there is something else.  The last word may begin a
// longer name.
std::size_t WordsEnd(const std::string& text, std::size_t at, std::initializer_list<std::string_view> words) {
  bool first = true;
  for (std::string_view word : words) {
    if (!first) {
      const std::size_t start = at;
      at = GLSL_AfterBlanks(text, at);
      if (at == start) return std::string::npos;
    }
    first = false;
    if (text.compare(at, word.size(), word) != 0) return std::string::npos;
    at += word.size();
  }
  return at;
}

// The text with each piece that `replace` takes, at an occurrence of
// `first`, put as it says: `replace(at, &with)` gives the end of the piece
// and its replacement, or npos where it takes none.
template <typename Replace>
std::string ReplacedPieces(const std::string& source, std::string_view first, Replace replace) {
  std::string text, with;
  std::size_t copied = 0;
  for (std::size_t at = source.find(first); at != std::string::npos; at = source.find(first, at + 1)) {
    const std::size_t end = replace(at, &with);
    if (end == std::string::npos) continue;
    text.append(source, copied, at - copied).append(with);
    copied = end;
    at = end - 1;
  }
  return text.append(source, copied, std::string::npos);
}

// The texture coordinates a pixel stage reads are taken where Direct3D 9
// puts the pixel's centre, `D3D9CentreOffset` from GL's: triangles stand
// short of GL's centres (`D3D9_CENTRE_SHIFT_SHORTFALL`), which the
// coordinates make up for, so that a pixel centre on a texel edge samples
// the texel Direct3D 9 does.  Each `in vec2 vTexCoordN;` becomes a raw
// input and a name for it read at the Direct3D 9 centre, `offset` (the
// uniform or a constant) from GL's.
const char* const kCentreOffset = "uniform vec2 D3D9CentreOffset;\n";
std::string CentreOffset(bool fromBlock, bool triangles) {
  if (!fromBlock) return "D3D9CentreOffset";
  char text[32];
  std::snprintf(text, sizeof(text), "vec2(%.9g)", triangles ? -double(D3D9_CENTRE_SHIFT_SHORTFALL) : 0.0);
  return text;
}
std::string AtDirect3DCentres(const std::string& source, const std::string& offset) {
  return ReplacedPieces(source, "in", [&source, &offset](std::size_t at, std::string* with) {
    const std::size_t digit = WordsEnd(source, at, {"in", "vec2", "vTexCoord"});
    if (digit == std::string::npos || digit == source.size() || !GLSL_IsDigit(source[digit])) return std::string::npos;
    const std::size_t semicolon = GLSL_AfterBlanks(source, digit + 1);
    if (semicolon == source.size() || source[semicolon] != ';') return std::string::npos;
    const std::string name = source.substr(digit - 9, 10), raw = "D3D9Raw_" + name;
    *with = "in vec2 " + raw + ";\n#define " + name + " interpolateAtOffset(" + raw + ", " + offset + ")";
    return semicolon + 1;
  });
}

// The colour input taken without interpolation.
std::string WithFlatColour(const std::string& source) {
  return ReplacedPieces(source, "in", [&source](std::size_t at, std::string* with) {
    if (!GLSL_StartsAWord(source, at)) return std::string::npos;
    *with = "flat in vec4 vColor";
    return WordsEnd(source, at, {"in", "vec4", "vColor"});
  });
}

// The name of the first `out vec4`, or empty.
std::string FirstColourOutput(const std::string& text) {
  for (std::size_t at = text.find("out"); at != std::string::npos; at = text.find("out", at + 1)) {
    if (!GLSL_StartsAWord(text, at)) continue;
    const std::size_t typeEnd = WordsEnd(text, at, {"out", "vec4"});
    if (typeEnd == std::string::npos) continue;
    const std::size_t name = GLSL_AfterBlanks(text, typeEnd);
    if (name == typeEnd || name == text.size() || !GLSL_IsNameStart(text[name])) continue;
    std::size_t end = name;
    while (end < text.size() && GLSL_IsNameChar(text[end])) ++end;
    return text.substr(name, end - name);
  }
  return std::string();
}

// The text with `declarations` right after its version line.
std::string AfterVersion(const std::string& source, const std::string& declarations) {
  std::string text = source;
  std::size_t at = 0;
  std::size_t version = text.find("#version");
  if (version != std::string::npos) {
    std::size_t lineEnd = text.find('\n', version);
    if (lineEnd == std::string::npos) {
      text += '\n';
      lineEnd = text.size() - 1;
    }
    at = lineEnd + 1;
  }
  text.insert(at, declarations);
  return text;
}

// The pixel stage's declaration of a value of the draw as a uniform.
std::string UniformDeclaration(unsigned value) {
  const DrawValue& v = kDrawValues[value];
  return std::string("uniform ") + v.type + " " + v.name + ";\n";
}

// The draw-value block of a pixel stage that reads `registers` registers
// from it, its members under the uniforms' names.
std::string DrawBlockDeclaration(std::size_t registers) {
  return "layout(std140, binding = " + std::to_string(D3D9_DRAW_BLOCK_BINDING) +
         ") uniform D3D9DrawBlock {\n  ivec4 D3D9DrawAlphaTest;\n  vec4 D3D9DrawTextureFactor;\n  vec4 " +
         kBlockRegisters + "[" + std::to_string(std::max<std::size_t>(1, registers)) +
         "];\n};\n#define D3D9AlphaTest D3D9DrawAlphaTest.xy\n#define D3D9TextureFactor D3D9DrawTextureFactor\n";
}

// Where the register file named at `at` and its index written in digits
// end, with the index; npos when the index is anything else.
std::size_t RegisterReadEnd(const std::string& text, std::size_t at, unsigned* index) {
  const std::size_t first = at + std::strlen(kPixelRegisterFile) + 1;
  if (first > text.size() || text[first - 1] != '[') return std::string::npos;
  std::size_t end = first;
  *index = 0;
  while (end < text.size() && GLSL_IsDigit(text[end]) && *index < kPixelRegisters)
    *index = *index * 10 + unsigned(text[end++] - '0');
  return end == first || end == text.size() || text[end] != ']' ? std::string::npos : end + 1;
}

// The register file named at `at` is read there, not declared.
bool IsRegisterRead(const std::string& text, std::size_t at) {
  std::size_t before = at;
  while (before > 0 && GLSL_IsBlank(text[before - 1])) --before;
  return before < 4 || text.compare(before - 4, 4, "vec4") != 0;
}

// The pixel registers `text` reads, each at a written index (the register
// file's own declaration aside); false when it reads one at an index
// computed, past the file, or more than the draw-value block holds.
bool ReadRegisters(const std::string& text, std::vector<unsigned>* registers) {
  registers->clear();
  for (std::size_t at = text.find(kPixelRegisterFile); at != std::string::npos; at = text.find(kPixelRegisterFile, at + 1)) {
    unsigned index = 0;
    if (!GLSL_StartsAWord(text, at) || !IsRegisterRead(text, at)) continue;
    if (RegisterReadEnd(text, at, &index) == std::string::npos || index >= kPixelRegisters) return false;
    if (std::find(registers->begin(), registers->end(), index) == registers->end()) registers->push_back(index);
  }
  return registers->size() <= D3D9_DRAW_BLOCK_REGISTERS;
}

// The text with the draw-value block declared and each register of
// `registers` read from it, or read as the constant zero where its bit of
// `zeroRegisters` is set.
std::string WithBlockRegisters(const std::string& source, const std::vector<unsigned>& registers,
                               std::uint32_t zeroRegisters) {
  std::string text = ReplacedPieces(source, kPixelRegisterFile, [&](std::size_t at, std::string* with) {
    unsigned index = 0;
    const std::size_t end = GLSL_StartsAWord(source, at) ? RegisterReadEnd(source, at, &index) : std::string::npos;
    const auto nth = std::find(registers.begin(), registers.end(), index);
    if (end == std::string::npos || nth == registers.end()) return std::string::npos;
    const auto n = nth - registers.begin();
    *with = (zeroRegisters >> n) & 1 ? std::string("(vec4(0.0))")
                                     : std::string(kBlockRegisters) + "[" + std::to_string(n) + "]";
    return end;
  });
  return AfterVersion(text, DrawBlockDeclaration(registers.size()));
}

// The values of the draw: uniforms, or the draw-value block's where `fromBlock`.
std::string DrawValueDeclarations(bool fromBlock) {
  if (fromBlock) return DrawBlockDeclaration(0);
  std::string text;
  for (unsigned value = 0; value < kDrawValueCount; ++value) text += UniformDeclaration(value);
  return text;
}

std::string FixedPixelSource(const std::vector<StageKey>& stages, bool specular, bool flat, bool fromBlock,
                             bool triangles) {
  const char* interpolation = flat ? "flat " : "";
  std::string text = "#version 450 core\n" + DrawValueDeclarations(fromBlock) + (fromBlock ? "" : kCentreOffset);
  text += kAlphaTest;
  text += std::string("layout(location = 0) ") + interpolation + "in vec4 vColor0;\n";
  text += std::string("layout(location = 1) ") + interpolation + "in vec4 vColor1;\n";
  for (unsigned set = 0; set < kTexCoordSets; ++set)
    text += "layout(location = " + std::to_string(2 + set) + ") in vec2 vTexCoord" + std::to_string(set) + ";\n";
  text = AtDirect3DCentres(text, CentreOffset(fromBlock, triangles));
  for (unsigned s = 0; s < stages.size(); ++s)
    if (UsesTexture(stages[s]))
      text += "layout(binding = " + std::to_string(s) + ") uniform sampler2D D3D9Stage" + std::to_string(s) + ";\n";
  text += "layout(location = 0) out vec4 outColor;\nvoid main() {\n";
  text += FixedPixelBody(stages, specular);
  return text + "  if (!D3D9_AlphaPasses(current.a)) discard;\n  outColor = current;\n}\n";
}

// ---- a caller's stages ----

// The source with its main function renamed and `epilogue` (which defines
// the real one) after it.
std::string WrapMain(const std::string& source, const std::string& epilogue) {
  return AfterVersion(source, "#define main D3D9_ShaderMain\n") + "\n#undef main\n" + epilogue;
}

GLuint Compile(GLenum stage, const std::string& text) {
  return GLRenderer_CompileShader(stage, text.data(), GLint(text.size()));
}

GLint Uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

D3D9Program Link(GLuint vertex, GLuint pixel) {
  D3D9Program made;
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, pixel);
  glLinkProgram(program);
  glDetachShader(program, vertex);
  glDetachShader(program, pixel);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    glDeleteProgram(program);
    return made;
  }
  made.program = program;
  made.vertexFloats = Uniform(program, "D3D9VertexFloat");
  made.pixelFloats = Uniform(program, "D3D9PixelFloat");
  made.screenToClip = Uniform(program, "D3D9ScreenToClip");
  made.centreShift = Uniform(program, "D3D9PixelCentreShift");
  made.alphaTest = Uniform(program, "D3D9AlphaTest");
  made.textureFactor = Uniform(program, "D3D9TextureFactor");
  made.centreOffset = Uniform(program, "D3D9CentreOffset");
  made.fixedFunction = Uniform(program, "D3D9Fixed");
  return made;
}

void AppendWords(std::string* key, const void* words, std::size_t bytes) {
  key->append(static_cast<const char*>(words), bytes);
}

}  // namespace

std::uint64_t D3D9_NextObjectId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// FVF position kinds other than XYZRHW carry positions that a caller's
// vertex shader or the fixed pipeline transforms.
bool D3D9_LayoutOfFVF(DWORD fvf, D3D9VertexLayout* layout) {
  constexpr DWORD kPositionMask = 0x400E;
  *layout = D3D9VertexLayout{};
  layout->key = (std::uint64_t(1) << 63) | fvf;
  GLuint offset = 0;
  DWORD position = fvf & kPositionMask;
  if (position == D3DFVF_XYZRHW) {
    Add(layout, kPosition, {4, GL_FLOAT, GL_FALSE}, 0);
    offset = 16;
    layout->pretransformed = true;
  } else if (position == D3DFVF_XYZ) {
    Add(layout, kPosition, {3, GL_FLOAT, GL_FALSE}, 0);
    offset = 12;
  } else {
    return false;
  }
  if (fvf & D3DFVF_NORMAL) {
    Add(layout, kNormal, {3, GL_FLOAT, GL_FALSE}, offset);
    offset += 12;
  }
  const ElementType colour{GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
  if (fvf & D3DFVF_DIFFUSE) {
    Add(layout, kColor0, colour, offset);
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    Add(layout, kColor0 + 1, colour, offset);
    offset += 4;
  }
  DWORD sets = (fvf >> 8) & 0xF;
  if (sets > kTexCoordSets) return false;
  for (DWORD set = 0; set < sets; ++set) {
    static const GLint kSizes[4] = {2, 3, 4, 1};
    GLint size = kSizes[(fvf >> (16 + 2 * set)) & 3];
    Add(layout, kTexCoord0 + set, {size, GL_FLOAT, GL_FALSE}, offset);
    offset += GLuint(size) * 4;
  }
  return true;
}

bool D3D9_LayoutOfDeclaration(const D3D9VertexDeclaration& declaration, D3D9VertexLayout* layout) {
  *layout = D3D9VertexLayout{};
  layout->key = declaration.id;
  for (const D3DVERTEXELEMENT9& element : declaration.elements) {
    if (element.Stream == 0xFF) break;
    ElementType type{};
    int location = LocationOf(element.Usage, element.UsageIndex);
    if (element.Stream != 0 || !ElementTypeOf(element.Type, &type)) return false;
    if (location < 0) continue;
    Add(layout, GLuint(location), type, element.Offset);
    if (location == int(kPosition) && element.Type == D3DDECLTYPE_FLOAT4) layout->pretransformed = true;
  }
  return (layout->locations & 1u) != 0;
}

std::string D3D9_VertexStageSource(const std::string& source) {
  return WrapMain(source, "uniform vec2 D3D9PixelCentreShift;\n"
                  "void main() {\n  D3D9_ShaderMain();\n  gl_Position.xy += D3D9PixelCentreShift * gl_Position.w;\n}\n");
}

namespace {

// The alpha test reads the stage's first vec4 output; a stage without one
// is taken as it is.  With `registers` the values of the draw come from the
// draw-value block, and the registers of `*registers` with them (empty when
// the text reads its registers otherwise), those of `zeroRegisters` as zero.
std::string PixelStageSource(const std::string& source, bool flat, const std::vector<unsigned>* registers,
                             std::uint32_t zeroRegisters, bool triangles) {
  const bool fromBlock = registers != nullptr;
  std::string text = AtDirect3DCentres(source, CentreOffset(fromBlock, triangles));
  if (fromBlock) text = WithBlockRegisters(text, *registers, zeroRegisters);
  if (!fromBlock) text = AfterVersion(text, kCentreOffset);
  if (flat) text = WithFlatColour(text);
  const std::string output = FirstColourOutput(text);
  if (output.empty()) return text;
  const std::string alphaTest = (fromBlock ? std::string() : UniformDeclaration(0)) + kAlphaTest;
  return WrapMain(text, alphaTest + "void main() {\n  D3D9_ShaderMain();\n  if (!D3D9_AlphaPasses(" + output +
                            ".a)) discard;\n}\n");
}

}  // namespace

std::string D3D9_PixelStageSource(const std::string& source, bool flat) {
  return PixelStageSource(source, flat, nullptr, 0, true);
}

namespace {

// A pixel stage is compiled with the registers it reads that hold zero
// (every bit) as constants, which llvmpipe then need not read at every
// block of pixels; each shader keeps at most this many such forms besides
// the one that reads them all.
constexpr std::size_t kMostZeroRegisterForms = 4;

// The registers `shader` reads from the draw-value block, read from its
// text on first use.
const std::vector<unsigned>& BlockRegisters(D3D9PixelShader& shader) {
  if (!shader.blockRegistersRead && !ReadRegisters(shader.source, &shader.blockRegisters))
    shader.blockRegisters.clear();
  shader.blockRegistersRead = true;
  return shader.blockRegisters;
}

// Which of `registers` hold zero in the state: bit n for registers[n]; 0
// when the shader has its most forms and this one is not among them.
std::uint32_t ZeroRegisters(D3D9PixelShader& shader, const std::vector<unsigned>& registers,
                            const D3D9DeviceState& state) {
  std::uint32_t zero = 0;
  for (std::size_t n = 0; n < registers.size(); ++n) {
    const float* value = state.pixelFloats[registers[n]];
    if (std::all_of(value, value + 4, [](float f) { return std::bit_cast<std::uint32_t>(f) == 0; }))
      zero |= std::uint32_t{1} << n;
  }
  std::vector<std::uint32_t>& forms = shader.zeroRegisterForms;
  if (zero == 0 || std::find(forms.begin(), forms.end(), zero) != forms.end()) return zero;
  if (forms.size() >= kMostZeroRegisterForms) return 0;
  forms.push_back(zero);
  return zero;
}

}  // namespace

D3D9Program* D3D9_ProgramFor(D3D9DrawObjects& objects, const D3D9DeviceState& state, const D3D9VertexLayout& layout,
                             bool triangles) {
  bool flat = state.renderStates[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  bool specular = state.renderStates[D3DRS_SPECULARENABLE] != 0;
  bool lighting = state.renderStates[D3DRS_LIGHTING] != 0;
  auto* vertexShader = static_cast<D3D9VertexShader*>(state.vertexShader);
  auto* pixelShader = static_cast<D3D9PixelShader*>(state.pixelShader);
  std::vector<StageKey> stages;
  std::string key;
  key += flat ? 'f' : 's';
  if (vertexShader) {
    AppendWords(&key, &vertexShader->id, sizeof(vertexShader->id));
  } else {
    key += layout.pretransformed ? 'v' : lighting ? 'L' : 'x';
    key += triangles ? 't' : 'l';
    AppendWords(&key, &layout.locations, sizeof(layout.locations));
  }
  // Behind the stand-in's own vertex stage the values of the draw come
  // from the draw-value block.
  const bool fromBlock = !vertexShader;
  const std::vector<unsigned>* registers = nullptr;
  std::uint32_t zeroRegisters = 0;
  if (pixelShader) {
    key += 'p';
    AppendWords(&key, &pixelShader->id, sizeof(pixelShader->id));
    if (fromBlock) {
      registers = &BlockRegisters(*pixelShader);
      zeroRegisters = ZeroRegisters(*pixelShader, *registers, state);
      AppendWords(&key, &zeroRegisters, sizeof(zeroRegisters));
    }
  } else {
    stages = StagesInUse(state);
    key += specular ? 'S' : 'n';
    AppendWords(&key, stages.data(), stages.size() * sizeof(StageKey));
  }
  auto found = objects.programs.find(key);
  if (found != objects.programs.end()) return found->second.program ? &found->second : nullptr;

  GLuint ownVertex = 0, ownPixel = 0, pixel = 0;
  if (pixelShader && fromBlock) {
    pixel = ownPixel =
        Compile(GL_FRAGMENT_SHADER, PixelStageSource(pixelShader->source, flat, registers, zeroRegisters, triangles));
  } else if (pixelShader) {
    if (flat && !pixelShader->flatShader)
      pixelShader->flatShader = Compile(GL_FRAGMENT_SHADER, D3D9_PixelStageSource(pixelShader->source, true));
    pixel = flat ? pixelShader->flatShader : pixelShader->shader;
  } else {
    pixel = ownPixel = Compile(GL_FRAGMENT_SHADER, FixedPixelSource(stages, specular, flat, fromBlock, triangles));
  }
  if (fromBlock)
    ownVertex = Compile(GL_VERTEX_SHADER, layout.pretransformed ? OwnVertexSource(layout.locations, flat)
                                                                : D3D9_VertexStageSource(D3D9_FixedVertexSource(
                                                                      layout.locations, flat, lighting)));
  GLuint vertex = vertexShader ? vertexShader->shader : ownVertex;
  D3D9Program made = vertex && pixel ? Link(vertex, pixel) : D3D9Program{};
  if (ownVertex) glDeleteShader(ownVertex);
  if (ownPixel) glDeleteShader(ownPixel);
  if (made.program && fromBlock) {
    made.drawBlock = true;
    if (registers) made.drawRegisters = *registers;
  }
  D3D9Program& kept = objects.programs[key];
  kept = made;
  return kept.program ? &kept : nullptr;
}

void D3D9DrawObjects::Release() {
  for (auto& [key, program] : programs)
    if (program.program) glDeleteProgram(program.program);
  programs.clear();
  for (auto& [key, vertexArray] : vertexArrays) glDeleteVertexArrays(1, &vertexArray);
  vertexArrays.clear();
  for (GLuint& sampler : samplers)
    if (sampler) glDeleteSamplers(1, &sampler), sampler = 0;
  if (vertexStream) glDeleteBuffers(1, &vertexStream);
  if (indexStream) glDeleteBuffers(1, &indexStream);
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  if (drawBlock) glDeleteBuffers(1, &drawBlock);
  vertexStream = indexStream = framebuffer = drawBlock = 0;
  drawBlockBytes = 0;
}

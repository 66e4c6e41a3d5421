// Pixel stages with the constant-buffer members that hold zero read as
// constants: llvmpipe reads a member of a uniform block at every block of
// pixels, so a stage whose add colour or switches are zero in most draws
// draws faster in a form of its own.  Only blocks without an instance name
// whose members are plain scalars, vectors and 4 x 4 matrices take part.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/d3d11/D3D11_Internal.h"
#include "platform/gl/GLSLText.h"

namespace {

// Each shader keeps at most this many forms besides its own.
constexpr std::size_t kMostZeroForms = 4;
constexpr unsigned kMostMembers = 64;

struct MemberType {
  const char* name;
  unsigned size, align;
  const char* zero;
};
constexpr MemberType kMemberTypes[] = {
    {"float", 4, 4, "0.0"},         {"int", 4, 4, "0"},
    {"uint", 4, 4, "0u"},           {"vec2", 8, 8, "vec2(0.0)"},
    {"ivec2", 8, 8, "ivec2(0)"},    {"uvec2", 8, 8, "uvec2(0u)"},
    {"vec3", 12, 16, "vec3(0.0)"},  {"ivec3", 12, 16, "ivec3(0)"},
    {"uvec3", 12, 16, "uvec3(0u)"}, {"vec4", 16, 16, "vec4(0.0)"},
    {"ivec4", 16, 16, "ivec4(0)"},  {"uvec4", 16, 16, "uvec4(0u)"},
    {"mat4", 64, 16, "mat4(0.0)"},
};

const MemberType* TypeNamed(const std::string& name) {
  for (const MemberType& type : kMemberTypes)
    if (name == type.name) return &type;
  return nullptr;
}

// The text with its comments turned into blanks, so that positions keep.
std::string WithoutComments(const std::string& source) {
  std::string text = source;
  for (std::size_t at = 0; at + 1 < text.size(); ++at) {
    if (text[at] == '/' && text[at + 1] == '/') {
      for (; at < text.size() && text[at] != '\n'; ++at) text[at] = ' ';
    } else if (text[at] == '/' && text[at + 1] == '*') {
      const std::size_t end = text.find("*/", at + 2);
      const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
      for (; at < stop; ++at)
        if (text[at] != '\n') text[at] = ' ';
      --at;
    }
  }
  return text;
}

// The words of `text` between `begin` and `end`, split at blanks and at
// the characters given.
std::vector<std::string> Words(const std::string& text, std::size_t begin, std::size_t end, const char* marks) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t at = begin; at < end; ++at) {
    const char c = text[at];
    if (GLSL_IsBlank(c) || std::strchr(marks, c)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (!GLSL_IsBlank(c)) words.emplace_back(1, c);
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The members of a block body, laid out by std140; false for anything else
// than `type name;` of the known types.
bool ReadMembers(const std::string& text, std::size_t begin, std::size_t end, std::vector<D3D11BlockMember>* out) {
  const std::vector<std::string> words = Words(text, begin, end, ";");
  unsigned offset = 0;
  for (std::size_t i = 0; i < words.size(); i += 3) {
    if (i + 2 >= words.size() || words[i + 2] != ";") return false;
    const MemberType* type = TypeNamed(words[i]);
    const std::string& name = words[i + 1];
    if (!type || name.empty() || !std::all_of(name.begin(), name.end(), GLSL_IsNameChar)) return false;
    offset = (offset + type->align - 1) / type->align * type->align;
    out->push_back({type->name, name, type->zero, offset, type->size});
    offset += type->size;
  }
  return !out->empty();
}

// The value of `binding = N` in the std140 layout qualifier that ends
// before `at`, or -1 (also for a matrix order, which the form would lose);
// where the qualifier starts in `*open`.
int BindingBefore(const std::string& text, std::size_t at, std::size_t* open) {
  *open = text.rfind("layout", at);
  if (*open == std::string::npos) return -1;
  const std::size_t close = text.find(')', *open);
  if (close == std::string::npos || close > at || GLSL_AfterBlanks(text, close + 1) != at) return -1;
  const std::string qualifier = text.substr(*open, close - *open);
  if (qualifier.find("std140") == std::string::npos || qualifier.find("_major") != std::string::npos) return -1;
  const std::size_t binding = qualifier.find("binding");
  if (binding == std::string::npos) return -1;
  std::size_t digit = qualifier.find_first_of("0123456789", binding);
  if (digit == std::string::npos) return -1;
  int value = 0;
  for (; digit < qualifier.size() && GLSL_IsDigit(qualifier[digit]) && value < 1000; ++digit)
    value = value * 10 + (qualifier[digit] - '0');
  return value;
}

// Which members of the blocks hold zero (every byte) in the constant
// buffers bound to the pixel stage: bit n for the n-th member counted
// through the blocks.
std::uint64_t ZeroMembers(const std::vector<D3D11UniformBlock>& blocks, const Bound<ID3D11Buffer>* constants) {
  std::uint64_t zero = 0;
  unsigned n = 0;
  for (const D3D11UniformBlock& block : blocks) {
    const int slot = block.binding - D3D11_PIXEL_CONSTANT_BASE;
    auto* buffer = slot >= 0 && slot < 14 ? static_cast<D3D11Buffer*>(constants[slot].get()) : nullptr;
    const std::uint8_t* contents = buffer ? D3D11_ConstantContents(buffer) : nullptr;
    for (const D3D11BlockMember& member : block.members) {
      const std::size_t end = std::size_t(member.offset) + member.size;
      if (contents && end <= buffer->desc.ByteWidth &&
          std::all_of(contents + member.offset, contents + end, [](std::uint8_t b) { return b == 0; }))
        zero |= std::uint64_t{1} << n;
      ++n;
    }
  }
  return zero;
}

}  // namespace

std::vector<D3D11UniformBlock> D3D11_UniformBlocks(const std::string& source) {
  std::vector<D3D11UniformBlock> blocks;
  const std::string text = WithoutComments(source);
  unsigned members = 0;
  for (std::size_t at = text.find("uniform"); at != std::string::npos; at = text.find("uniform", at + 1)) {
    if (!GLSL_StartsAWord(text, at) || (at + 7 < text.size() && GLSL_IsNameChar(text[at + 7]))) continue;
    const std::size_t open = text.find_first_of(";{", at);
    if (open == std::string::npos || text[open] != '{' || Words(text, at + 7, open, "").size() != 1) continue;
    const std::size_t close = text.find('}', open);
    const std::size_t semicolon = close == std::string::npos ? close : GLSL_AfterBlanks(text, close + 1);
    // A block with an instance name is read through it: left as it is.
    if (semicolon >= text.size() || text[semicolon] != ';') continue;
    D3D11UniformBlock block;
    std::size_t layout = 0;
    block.binding = BindingBefore(text, at, &layout);
    if (block.binding < 0 || !ReadMembers(text, open + 1, close, &block.members)) continue;
    members += unsigned(block.members.size());
    if (members > kMostMembers) break;
    block.begin = layout;
    block.end = semicolon + 1;
    blocks.push_back(std::move(block));
  }
  return blocks;
}

std::string D3D11_SourceWithZeroMembers(const std::string& source, const std::vector<D3D11UniformBlock>& blocks,
                                        std::uint64_t zero) {
  std::string text;
  std::size_t copied = 0;
  unsigned n = 0;
  for (const D3D11UniformBlock& block : blocks) {
    text.append(source, copied, block.begin - copied);
    // The block and its members under names of their own, so that another
    // stage of the program may declare the block as it was; the members
    // are read under their names again, those held at zero as constants.
    std::string declaration = "layout(std140, binding = " + std::to_string(block.binding) + ") uniform " +
                              "D3D11ZeroForm_Block" + std::to_string(block.binding) + " {\n";
    std::string names;
    for (const D3D11BlockMember& member : block.members) {
      declaration += "  " + member.type + " D3D11ZeroForm_" + member.name + ";\n";
      if ((zero >> n++) & 1)
        names += "const " + member.type + " " + member.name + " = " + member.zero + ";\n";
      else
        names += "#define " + member.name + " D3D11ZeroForm_" + member.name + "\n";
    }
    text += declaration + "};\n" + names;
    copied = block.end;
  }
  return text.append(source, copied, std::string::npos);
}

const std::uint8_t* D3D11_ConstantContents(const D3D11Buffer* buffer) {
  if (!(buffer->desc.BindFlags & D3D11_BIND_CONSTANT_BUFFER) || !buffer->constantsKnown) return nullptr;
  if (!buffer->shadow.empty()) return buffer->access.mapped[0] ? nullptr : buffer->shadow.data();
  return buffer->constants.data();
}

const D3D11ShaderStage* D3D11_PixelStageForm(D3D11PixelShader& shader, const Bound<ID3D11Buffer>* constants,
                                             std::uint64_t* zeroOut) {
  *zeroOut = 0;
  if (!shader.blocksRead) shader.blocks = D3D11_UniformBlocks(shader.stage.source);
  shader.blocksRead = true;
  if (shader.blocks.empty()) return &shader.stage;
  const std::uint64_t zero = ZeroMembers(shader.blocks, constants);
  if (zero == 0) return &shader.stage;
  auto found = shader.zeroForms.find(zero);
  if (found == shader.zeroForms.end()) {
    if (shader.zeroForms.size() >= kMostZeroForms) return &shader.stage;
    D3D11ShaderStage form{shader.stage.kind, D3D11_SourceWithZeroMembers(shader.stage.source, shader.blocks, zero)};
    found = shader.zeroForms.emplace(zero, std::move(form)).first;
  }
  *zeroOut = zero;
  return &found->second;
}

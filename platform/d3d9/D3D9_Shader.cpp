// The stand-in's shader blobs, the shaders compiled from them and the
// vertex declarations.
#include <cstring>

#include "platform/d3d9/D3D9_Internal.h"

namespace {

constexpr DWORD kCommentToken = 0xFFFE;
constexpr DWORD kEndToken = 0x0000FFFF;
constexpr DWORD kTableTag = D3D9_FourCC('C', 'T', 'A', 'B');
// The constant-table header after its tag: size, creator, version,
// constant count (byte 24 of the blob), constant descriptions, flags,
// target; the GLSL text follows it.
constexpr DWORD kTableHeaderWords = 7;
constexpr DWORD kMaxCommentWords = 0x7FFF;

DWORD CommentWords(DWORD token) { return (token >> 16) & kMaxCommentWords; }

template <class Shader, class Interface>
HRESULT CompileShader(const DWORD* code, DWORD kind, GLenum stage, Interface** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  std::string source;
  if (!D3D9_ReadShaderBlob(code, kind, &source)) return D3DERR_INVALIDCALL;
  GLRenderer_MakeCurrent();
  std::string text = stage == GL_VERTEX_SHADER ? D3D9_VertexStageSource(source) : D3D9_PixelStageSource(source, false);
  GLuint shader = GLRenderer_CompileShader(stage, text.data(), GLint(text.size()));
  if (!shader) return D3DERR_INVALIDCALL;
  auto* made = new Shader();
  made->shader = shader;
  made->source = std::move(source);
  *out = made;
  return D3D_OK;
}

}  // namespace

std::vector<DWORD> D3D9_MakeShaderBlob(DWORD versionToken, std::string_view glsl) {
  // The text, its terminating zero and padding to whole tokens.
  std::size_t textWords = glsl.size() / 4 + 1;
  if (1 + kTableHeaderWords + textWords > kMaxCommentWords) return {};
  std::vector<DWORD> blob{versionToken, 0, kTableTag, kTableHeaderWords * 4, 0, versionToken, 0, 0, 0, 0};
  blob.resize(blob.size() + textWords, 0);
  std::memcpy(&blob[2 + 1 + kTableHeaderWords], glsl.data(), glsl.size());
  blob[1] = kCommentToken | (DWORD(blob.size() - 2) << 16);
  blob.push_back(kEndToken);
  return blob;
}

// The walk reads the version token, then comment blocks up to the end token,
// never more than the bound of tokens; the first comment must be the
// stand-in's table and text.
bool D3D9_ReadShaderBlob(const DWORD* code, DWORD expectedKind, std::string* glsl) {
  if (!code || (code[0] >> 16) != expectedKind) return false;
  std::size_t at = 1;
  bool found = false;
  while (at < D3D9_SHADER_BLOB_BOUND) {
    DWORD token = code[at];
    if (token == kEndToken) return found;
    if ((token & 0xFFFF) != kCommentToken) return false;
    std::size_t words = CommentWords(token);
    if (at + 1 + words >= D3D9_SHADER_BLOB_BOUND) return false;
    const DWORD* data = code + at + 1;
    if (!found) {
      if (words <= 1 + kTableHeaderWords || data[0] != kTableTag || data[1] != kTableHeaderWords * 4 || data[4] != 0)
        return false;
      const char* text = reinterpret_cast<const char*>(data + 1 + kTableHeaderWords);
      std::size_t room = (words - 1 - kTableHeaderWords) * 4;
      glsl->assign(text, strnlen(text, room));
      found = true;
    }
    at += 1 + words;
  }
  return false;
}

HRESULT D3D9Device::CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** shader) {
  return CompileShader<D3D9VertexShader>(code, 0xFFFE, GL_VERTEX_SHADER, shader);
}

HRESULT D3D9Device::CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** shader) {
  return CompileShader<D3D9PixelShader>(code, 0xFFFF, GL_FRAGMENT_SHADER, shader);
}

HRESULT D3D9Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) {
  constexpr std::size_t kMaxElements = 64;
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!elements) return D3DERR_INVALIDCALL;
  std::size_t count = 0;
  while (count < kMaxElements && elements[count].Stream != 0xFF) {
    if (elements[count].Stream >= 16 || elements[count].Type >= D3DDECLTYPE_UNUSED) return D3DERR_INVALIDCALL;
    ++count;
  }
  if (count == kMaxElements) return D3DERR_INVALIDCALL;
  auto* declaration = new D3D9VertexDeclaration();
  declaration->elements.assign(elements, elements + count + 1);
  *out = declaration;
  return D3D_OK;
}

HRESULT D3D9VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count) {
  if (!count) return D3DERR_INVALIDCALL;
  if (out) std::memcpy(out, elements.data(), elements.size() * sizeof(D3DVERTEXELEMENT9));
  *count = UINT(elements.size());
  return D3D_OK;
}

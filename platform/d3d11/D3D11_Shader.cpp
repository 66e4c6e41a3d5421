// Shaders (GLSL source compiled per stage) and input layouts by semantic.
#include <cstring>
#include <string>

#include "platform/d3d11/D3D11_Internal.h"

namespace {

// Compiles the source once only to learn whether GL accepts it; the object made keeps the stage
// and the text, not a GL shader name.
template <class Shader, class Interface>
HRESULT CompileStage(D3D11Device* device, GLenum stage, const void* code, SIZE_T size, Interface** out) {
  if (!code || size == 0 || !out) return E_INVALIDARG;
  *out = nullptr;
  const GLchar* text = static_cast<const GLchar*>(code);
  GLuint shader = GLRenderer_CompileShader(stage, text, GLint(size));
  if (!shader) return E_INVALIDARG;
  glDeleteShader(shader);
  auto* made = new Shader();
  // The text is copied by length, so it needs no terminating zero and the caller may free it
  // afterwards.
  made->stage = {stage, std::string(text, size)};
  made->device = device;
  made->id = device->nextShaderId++;
  *out = made;
  return S_OK;
}

struct AttributeFormat {
  DXGI_FORMAT format;
  GLint size;
  GLenum type;
  GLboolean normalized;
  bool integer;
};

const AttributeFormat kAttributeFormats[] = {
    {DXGI_FORMAT_R32G32B32A32_FLOAT, 4, GL_FLOAT, GL_FALSE, false},
    {DXGI_FORMAT_R32G32B32_FLOAT, 3, GL_FLOAT, GL_FALSE, false},
    {DXGI_FORMAT_R32G32_FLOAT, 2, GL_FLOAT, GL_FALSE, false},
    {DXGI_FORMAT_R32_FLOAT, 1, GL_FLOAT, GL_FALSE, false},
    {DXGI_FORMAT_R8G8B8A8_UNORM, 4, GL_UNSIGNED_BYTE, GL_TRUE, false},
    {DXGI_FORMAT_B8G8R8A8_UNORM, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, false},
    {DXGI_FORMAT_R8G8B8A8_UINT, 4, GL_UNSIGNED_BYTE, GL_FALSE, true},
};

}  // namespace

template <class Interface>
D3D11ShaderBase<Interface>::~D3D11ShaderBase() {
  // Hands back the id CompileStage took from this device, so a device that is set must still be
  // alive here.
  if (device) device->ForgetShader(id);
}
// The destructor's template body is visible only in this file, so each interface has to be
// instantiated here for other files to link.
template class D3D11ShaderBase<ID3D11VertexShader>;
template class D3D11ShaderBase<ID3D11PixelShader>;
template class D3D11ShaderBase<ID3D11GeometryShader>;

HRESULT D3D11Device::CreateVertexShader(const void* code, SIZE_T size, ID3D11ClassLinkage*, ID3D11VertexShader** out) {
  return CompileStage<D3D11VertexShader>(this, GL_VERTEX_SHADER, code, size, out);
}
HRESULT D3D11Device::CreatePixelShader(const void* code, SIZE_T size, ID3D11ClassLinkage*, ID3D11PixelShader** out) {
  return CompileStage<D3D11PixelShader>(this, GL_FRAGMENT_SHADER, code, size, out);
}
HRESULT D3D11Device::CreateGeometryShader(const void* code, SIZE_T size, ID3D11ClassLinkage*,
                                          ID3D11GeometryShader** out) {
  return CompileStage<D3D11GeometryShader>(this, GL_GEOMETRY_SHADER, code, size, out);
}

// Every element needs a known semantic, a vertex format and slot 0; the
// shader's inputs take their locations from the same semantics.
HRESULT D3D11Device::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* code,
                                       SIZE_T size, ID3D11InputLayout** out) {
  // The shader code is only required to be present; locations come from the semantics, not from
  // reading it.
  if (!elements || count == 0 || count > 32 || !code || size == 0) return E_INVALIDARG;
  GLint maxAttributes = 16;
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttributes);
  GLuint vertexArray = 0;
  glCreateVertexArrays(1, &vertexArray);
  for (UINT i = 0; i < count; ++i) {
    const D3D11_INPUT_ELEMENT_DESC& element = elements[i];
    int location = D3D11_SemanticLocation(element.SemanticName, element.SemanticIndex);
    const AttributeFormat* format = nullptr;
    for (const AttributeFormat& candidate : kAttributeFormats)
      if (candidate.format == element.Format) format = &candidate;
    // Elements are checked while the vertex array is being filled, so a bad one late in the list
    // must delete what the earlier ones built.
    if (location < 0 || location >= maxAttributes || !format || element.InputSlot >= D3D11_IA_VERTEX_INPUT_SLOTS) {
      glDeleteVertexArrays(1, &vertexArray);
      return E_INVALIDARG;
    }
    if (format->integer)
      glVertexArrayAttribIFormat(vertexArray, location, format->size, format->type, element.AlignedByteOffset);
    else
      glVertexArrayAttribFormat(vertexArray, location, format->size, format->type, format->normalized,
                                element.AlignedByteOffset);
    glVertexArrayAttribBinding(vertexArray, location, element.InputSlot);
    // GL keeps the divisor per binding, not per attribute: elements sharing a slot share one step
    // rate, and the last per-instance element sets it.
    if (element.InputSlotClass == D3D11_INPUT_PER_INSTANCE_DATA)
      glVertexArrayBindingDivisor(vertexArray, element.InputSlot, element.InstanceDataStepRate);
    glEnableVertexArrayAttrib(vertexArray, location);
  }
  // Without out the call only checks the description, so the finished vertex array is thrown away.
  if (!out) {
    glDeleteVertexArrays(1, &vertexArray);
    return S_FALSE;
  }
  auto* layout = new D3D11InputLayout();
  layout->vertexArray = vertexArray;
  *out = layout;
  return S_OK;
}

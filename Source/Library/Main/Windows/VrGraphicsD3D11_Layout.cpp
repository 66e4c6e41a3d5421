// The seven vertex records' input layouts and the two simple-transfer
// layouts.
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/VrLog.h"

namespace ViRer {

namespace {

// Describes vertex records to Direct3D and keeps the resulting input layouts in GD3D11. The base
// and transfer layouts come from fixed tables and are made together, while a model layout is put
// together from its bump and skinning values on first request and then reused. Each layout is
// created against the bytecode of a vertex shader that reads it, so the shader code must be in
// place first. The two Terminate functions release the layouts and do so only while the device is
// still set.
constexpr DXGI_FORMAT F4 = DXGI_FORMAT_R32G32B32A32_FLOAT;
constexpr DXGI_FORMAT F3 = DXGI_FORMAT_R32G32B32_FLOAT;
constexpr DXGI_FORMAT F2 = DXGI_FORMAT_R32G32_FLOAT;
constexpr DXGI_FORMAT C4 = DXGI_FORMAT_R8G8B8A8_UNORM;

// One vertex record: its size in bytes and its elements, ended by an empty entry whose
// SemanticName is null. The size is the last offset plus that element's size, as in 80 + 8 = 88
// for the last record.
struct LayoutRow {
  int recordSize;
  D3D11_INPUT_ELEMENT_DESC elements[12];
};

const LayoutRow kBaseLayouts[7] = {
    {20, {{"POSITION", 0, F4, 0, 0, 0, 0}, {"COLOR", 0, C4, 0, 16, 0, 0}, {}}},
    {28, {{"POSITION", 0, F4, 0, 0, 0, 0}, {"COLOR", 0, C4, 0, 16, 0, 0}, {"TEXCOORD", 0, F2, 0, 20, 0, 0}, {}}},
    {40,
     {{"POSITION", 0, F4, 0, 0, 0, 0},
      {"COLOR", 0, C4, 0, 16, 0, 0},
      {"COLOR", 1, C4, 0, 20, 0, 0},
      {"TEXCOORD", 0, F2, 0, 24, 0, 0},
      {"TEXCOORD", 1, F2, 0, 32, 0, 0},
      {}}},
    {16, {{"POSITION", 0, F3, 0, 0, 0, 0}, {"COLOR", 0, C4, 0, 12, 0, 0}, {}}},
    {24, {{"POSITION", 0, F3, 0, 0, 0, 0}, {"COLOR", 0, C4, 0, 12, 0, 0}, {"TEXCOORD", 0, F2, 0, 16, 0, 0}, {}}},
    {48,
     {{"POSITION", 0, F3, 0, 0, 0, 0},
      {"NORMAL", 0, F3, 0, 12, 0, 0},
      {"COLOR", 0, C4, 0, 24, 0, 0},
      {"COLOR", 1, C4, 0, 28, 0, 0},
      {"TEXCOORD", 0, F2, 0, 32, 0, 0},
      {"TEXCOORD", 1, F2, 0, 40, 0, 0},
      {}}},
    {88,
     {{"POSITION", 0, F3, 0, 0, 0, 0},
      {"POSITION", 1, F4, 0, 12, 0, 0},
      {"NORMAL", 0, F3, 0, 28, 0, 0},
      {"TANGENT", 0, F3, 0, 40, 0, 0},
      {"BINORMAL", 0, F3, 0, 52, 0, 0},
      {"COLOR", 0, C4, 0, 64, 0, 0},
      {"COLOR", 1, C4, 0, 68, 0, 0},
      {"TEXCOORD", 0, F2, 0, 72, 0, 0},
      {"TEXCOORD", 1, F2, 0, 80, 0, 0},
      {}}},
};

// The transfer tables have no end entry, so their lengths, 3 and 9, are passed by hand where the
// layouts are created and must change with the tables. Each element is two floats, which makes the
// records 24 and 72 bytes long.
const D3D11_INPUT_ELEMENT_DESC kTransferLayout[] = {
    {"POSITION", 0, F2, 0, 0, 0, 0}, {"TEXCOORD", 0, F2, 0, 8, 0, 0}, {"TEXCOORD", 1, F2, 0, 16, 0, 0}};
const D3D11_INPUT_ELEMENT_DESC kTransfer8Layout[] = {
    {"POSITION", 0, F2, 0, 0, 0, 0},  {"TEXCOORD", 0, F2, 0, 8, 0, 0},  {"TEXCOORD", 1, F2, 0, 16, 0, 0},
    {"TEXCOORD", 2, F2, 0, 24, 0, 0}, {"TEXCOORD", 3, F2, 0, 32, 0, 0}, {"TEXCOORD", 4, F2, 0, 40, 0, 0},
    {"TEXCOORD", 5, F2, 0, 48, 0, 0}, {"TEXCOORD", 6, F2, 0, 56, 0, 0}, {"TEXCOORD", 7, F2, 0, 64, 0, 0}};

bool CreateLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const D3D11_SHADER_CODE& code,
                  ID3D11InputLayout** out) {
  return D3D11Dev_CreateInputLayout(elements, count, code.Code, SIZE_T(code.Size), out) == S_OK;
}

// Takes the pointer by reference and clears it, so releasing twice is harmless and a later create
// starts from null.
void ReleaseLayout(ID3D11InputLayout*& layout) {
  if (layout) D3D11InputLayout_Release(layout);
  layout = nullptr;
}

}  // namespace

// For a kind outside 0 to 6 the result is null and recordSize is left as it was. The caller finds
// the end of the returned elements by the null SemanticName, as no count is given.
const D3D11_INPUT_ELEMENT_DESC* Graphics_D3D11_InputLayout_Elements(int kind, int* recordSize) {
  if (kind < 0 || kind > 6) return nullptr;
  if (recordSize) *recordSize = kBaseLayouts[kind].recordSize;
  return kBaseLayouts[kind].elements;
}

int Graphics_D3D11_InputLayout_Base_Create() {
  // Creation overwrites the stored pointers, so layouts from an earlier call are released first.
  // This also clears what a call that failed halfway left behind.
  Graphics_D3D11_InputLayout_Base_Terminate();
  WriteLogUTF16LE(u"各種 ID3D11InputLayout の作成.... ");
  for (int kind = 0; kind < 7; ++kind) {
    D3D11_INPUT_ELEMENT_DESC elements[12];
    UINT count = 0;
    for (; kBaseLayouts[kind].elements[count].SemanticName; ++count) {
      elements[count] = kBaseLayouts[kind].elements[count];
      // The colour order is switched in the local copy only; the shared table, which
      // Graphics_D3D11_InputLayout_Elements also hands out, keeps C4.
      if (g_GraphicsSystem.BGRAVertexColor && elements[count].Format == C4)
        elements[count].Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    }
    if (!CreateLayout(elements, count, GD3D11.BaseShaderCode[kind], &GD3D11.BaseInputLayout[kind])) {
      WriteLogUTF16LE(u"標準描画用の ID3D11InputLayout の作成に失敗\n");
      return -1;
    }
  }
  if (!CreateLayout(kTransferLayout, 3, GD3D11.BaseShaderCode[255], &GD3D11.TransferInputLayout)) {
    WriteLogUTF16LE(u"単純転送用の ID3D11InputLayout の作成に失敗\n");
    return -1;
  }
  if (!CreateLayout(kTransfer8Layout, 9, GD3D11.BaseShaderCode[256], &GD3D11.Transfer8InputLayout)) {
    WriteLogUTF16LE(u"テクスチャ座標8個の単純転送用の ID3D11InputLayout の作成に失敗\n");
    return -1;
  }
  WriteLogUTF16LE(u"成功\n");
  return 0;
}

int Graphics_D3D11_InputLayout_Base_Terminate() {
  if (!GD3D11.Device) return -1;
  for (ID3D11InputLayout*& layout : GD3D11.BaseInputLayout) ReleaseLayout(layout);
  ReleaseLayout(GD3D11.TransferInputLayout);
  ReleaseLayout(GD3D11.Transfer8InputLayout);
  return 0;
}

// Fills the element list of a model vertex and returns how many entries it wrote. Six are fixed,
// bump adds two and each of up to two skinning sets adds two, so the largest case, 6 + 2 + 4 = 12,
// exactly fills the caller's array.
int Graphics_D3D11_InputLayout_ModelElements(int bump, int skinning, D3D11_INPUT_ELEMENT_DESC elements[12]) {
  const D3D11_INPUT_ELEMENT_DESC always[6] = {{"POSITION", 0, F3, 0, 0, 0, 0},  {"NORMAL", 0, F3, 0, 12, 0, 0},
                                              {"COLOR", 0, C4, 0, 24, 0, 0},    {"COLOR", 1, C4, 0, 28, 0, 0},
                                              {"TEXCOORD", 0, F4, 0, 32, 0, 0}, {"TEXCOORD", 1, F4, 0, 48, 0, 0}};
  int count = 0;
  for (const D3D11_INPUT_ELEMENT_DESC& element : always) elements[count++] = element;
  UINT c = 64;
  if (bump) {
    elements[count++] = {"TANGENT", 0, F3, 0, 64, 0, 0};
    elements[count++] = {"BINORMAL", 0, F3, 0, 76, 0, 0};
    c = 88;
  }
  // A set is 4 bytes of indices followed by 16 bytes of weights, hence the step of 20. With bump,
  // c is 88: set 0 lies at 88 and 92, set 1 at 108 and 112, and the record ends at 128.
  for (UINT set = 0; set < UINT(skinning) && set < 2; ++set) {
    elements[count++] = {"BLENDINDICES", set, DXGI_FORMAT_R8G8B8A8_UINT, 0, c + set * 20, 0, 0};
    elements[count++] = {"BLENDWEIGHT", set, F4, 0, c + set * 20 + 4, 0, 0};
  }
  return count;
}

int Graphics_D3D11_InputLayout_Model_Create(int bump, int skinning) {
  if (!GD3D11.Device || bump < 0 || bump > 1 || skinning < 0 || skinning > 2) return -1;
  ID3D11InputLayout*& layout = GD3D11.ModelInputLayout[bump * 3 + skinning];
  if (layout) return 0;
  // The layout index and the shader index weigh the two values differently: bump 1 with skinning 2
  // gives layout 5 but shader 80 * (1 + 4) = 400.
  int shader = 80 * (bump + 2 * skinning);
  const D3D11_SHADER_CODE& code = GD3D11.ModelShaderCode[D3D11_MODEL_VERTEX_SHADER_FIRST + shader];
  // The shader code is unpacked only when this vertex shader does not exist yet. Since code is a
  // reference, CreateLayout below reads the table entry as it stands after the unpacking.
  if (!GD3D11.ModelVertexShader[shader] &&
      (!Graphics_D3D11_UnpackModelShaderCode() ||
       Graphics_D3D11_CreateVertexShaders(&code, &GD3D11.ModelVertexShader[shader], 1) < 0)) {
    GD3D11.ModelVertexShader[shader] = nullptr;
    WriteLogUTF16LE(u"Graphics_D3D11_InputLayout_Model_Create で頂点シェーダーの作成に失敗しました\n");
    return -1;
  }
  D3D11_INPUT_ELEMENT_DESC elements[12];
  int count = Graphics_D3D11_InputLayout_ModelElements(bump, skinning, elements);
  if (!CreateLayout(elements, UINT(count), code, &layout)) {
    // A null entry is what makes the next call try again, because any non-null layout is taken as
    // finished at the top.
    layout = nullptr;
    return -1;
  }
  return 0;
}

int Graphics_D3D11_InputLayout_Model_Terminate() {
  if (!GD3D11.Device) return -1;
  for (ID3D11InputLayout*& layout : GD3D11.ModelInputLayout) ReleaseLayout(layout);
  return 0;
}

}  // namespace ViRer

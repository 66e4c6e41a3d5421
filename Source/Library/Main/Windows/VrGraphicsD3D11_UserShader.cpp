// User shaders, shader constant buffers and shadow maps: their Direct3D 11
// objects and the per-draw shadow constants; and the colour rule that
// raises a colour to full brightness.
#include "Source/Library/Main/Windows/VrGraphicsD3D11_UserShader.h"

#include <algorithm>

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/VrGraphics_BackEndServices.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

constexpr const char* kSourceFile = "..\\..\\..\\..\\..\\Source\\Library\\Main\\Windows\\VrGraphicsD3D11_UserShader";

// A synchronous caller waits for a pending load of the handle before the lookup; with async set
// the wait is skipped. The result is cast unchecked, so Record has to be the struct that belongs
// to type.
template <class Record>
Record* RecordOf(int handle, int type, int async) {
  if (!async && IsHandleASyncLoading(handle)) WaitHandleASyncLoadEnd(handle);
  return reinterpret_cast<Record*>(GetHandleRecordOfType(handle, type));
}

// The shader object of a kind made from code, or null (logged).
void* CreateShaderObject(int kind, const void* code, int size, int async) {
  void* shader = nullptr;
  // Starts as a failure, so a kind outside 0 to 2 falls through the switch and yields null.
  int result = -1;
  switch (kind) {
    case 0:
      result = D3D11Dev_CreateVertexShader_ASync(code, SIZE_T(size), nullptr,
                                                 reinterpret_cast<ID3D11VertexShader**>(&shader), async);
      if (result != S_OK) WriteLogUTF16LE(u"頂点シェーダーの作成に失敗しました\n");
      break;
    case 1:
      result = D3D11Dev_CreatePixelShader_ASync(code, SIZE_T(size), nullptr,
                                                reinterpret_cast<ID3D11PixelShader**>(&shader), async);
      if (result != S_OK) WriteLogUTF16LE(u"ピクセルシェーダーの作成に失敗しました\n");
      break;
    case 2:
      result = D3D11Dev_CreateGeometryShader_ASync(code, SIZE_T(size), nullptr,
                                                   reinterpret_cast<ID3D11GeometryShader**>(&shader), async);
      if (result != S_OK) WriteLogUTF16LE(u"ジオメトリシェーダーの作成に失敗しました\n");
      break;
  }
  return result == S_OK ? shader : nullptr;
}

// The kind picks the interface to cast to, so it must be the one the object was created with.
void ReleaseShaderObject(int kind, void* shader) {
  if (!shader) return;
  if (kind == 0) D3D11VertexShader_Release(static_cast<ID3D11VertexShader*>(shader));
  if (kind == 1) D3D11PixelShader_Release(static_cast<ID3D11PixelShader*>(shader));
  if (kind == 2) D3D11GeometryShader_Release(static_cast<ID3D11GeometryShader*>(shader));
}

// The shader and the copy of the code are both made before the record is touched, so a failure
// leaves the record as it was. The caller keeps ownership of code.
int MakeShader(int handle, int kind, const void* code, int codeSize, int async) {
  auto* record = RecordOf<SHADER_HANDLE_RECORD>(handle, SHADER_HANDLE_TYPE, async);
  if (!record || !code || codeSize <= 0) return -1;
  void* shader = nullptr;
  // A kind outside 0 to 2 is not refused: kind 3, for example, has its code stored with a null
  // Shader and returns 0.
  if (kind >= 0 && kind <= 2 && !(shader = CreateShaderObject(kind, code, codeSize, async))) return -1;
  void* copy = AllocTrackedMemory(size_t(codeSize), kSourceFile, __LINE__);
  if (!copy) {
    WriteLogUTF16LE(u"メモリの確保に失敗しました");
    // The record does not hold the new shader yet, so nothing else could release it after this
    // return.
    ReleaseShaderObject(kind, shader);
    return -1;
  }
  std::memcpy(copy, code, size_t(codeSize));
  if (record->Code) FreeTrackedMemory(record->Code);
  record->Code = copy;
  record->CodeSize = codeSize;
  record->Kind = kind;
  record->Shader = shader;
  return 0;
}

// Releases one of a record's objects, held as an opaque pointer.
template <class Object>
void ReleaseObject(void*& object) {
  if (object) static_cast<Object*>(object)->Release();
  object = nullptr;
}

// The indices are stored in the record for the two creation functions to read. 16 bits gives
// colour index 42, or 43 with Precision set; any other depth gives 44 with depth slot 2. An
// UNKNOWN table entry means there is no usable colour format.
bool ShadowFormats(SHADOWMAP_HANDLE_RECORD* record) {
  if (record->BitDepth == 16) {
    record->ColorFormatIndex = record->Precision ? 43 : 42;
    record->DepthFormatIndex = 0;
  } else {
    record->ColorFormatIndex = 44;
    record->DepthFormatIndex = 2;
  }
  if (GD3D11.FormatTable[record->ColorFormatIndex] != DXGI_FORMAT_UNKNOWN) return true;
  WriteLogUTF16LE(u"シャドウマップデータ用のフォーマットで作成できるテクスチャフォーマットがありませんでした\n");
  return false;
}

// If the view fails, the texture stays in the record, where Graphics_D3D11_ShadowMap_Release finds
// it.
int CreateShadowDepth(SHADOWMAP_HANDLE_RECORD* record, int async) {
  const int slot = record->DepthFormatIndex;
  // Bound as depth-stencil only, so shaders cannot sample this texture; what they read is the
  // colour texture.
  D3D11_TEXTURE2D_DESC desc{
      UINT(record->Width), UINT(record->Height),     1, 1, GD3D11.DepthTextureFormat[slot], {1, 0},
      D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL, 0, 0};
  ID3D11Texture2D* depth = nullptr;
  const HRESULT made = D3D11Dev_CreateTexture2D_ASync(&desc, nullptr, &depth, async);
  record->DepthTexture = made == S_OK ? depth : nullptr;
  if (made != S_OK) {
    WriteLogUTF16LE(u"シャドウマップ用深度バッファテクスチャの作成に失敗しました\n");
    return -1;
  }
  D3D11_DEPTH_STENCIL_VIEW_DESC view{GD3D11.DepthStencilFormat[slot], D3D11_DSV_DIMENSION_TEXTURE2D, 0, 0, 0, 0};
  ID3D11DepthStencilView* depthView = nullptr;
  const HRESULT viewMade = D3D11Dev_CreateDepthStencilView_ASync(depth, &view, &depthView, async);
  record->DepthView = viewMade == S_OK ? depthView : nullptr;
  if (viewMade != S_OK) {
    WriteLogUTF16LE(u"シャドウマップ用深度ステンシルビューの作成に失敗しました\n");
    return -1;
  }
  return 0;
}

// The map is first drawn into and later sampled, hence both bind flags and two views of the same
// texture in the same format. Objects made before a failing step remain in the record.
int CreateShadowColour(SHADOWMAP_HANDLE_RECORD* record, int async) {
  const DXGI_FORMAT format = GD3D11.FormatTable[record->ColorFormatIndex];
  D3D11_TEXTURE2D_DESC desc{UINT(record->Width),
                            UINT(record->Height),
                            1,
                            1,
                            format,
                            {1, 0},
                            D3D11_USAGE_DEFAULT,
                            D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE,
                            0,
                            0};
  ID3D11Texture2D* texture = nullptr;
  const HRESULT made = D3D11Dev_CreateTexture2D_ASync(&desc, nullptr, &texture, async);
  record->Texture = made == S_OK ? texture : nullptr;
  if (made != S_OK) {
    WriteLogUTF16LE(u"シャドウマップ用テクスチャの作成に失敗しました\n");
    return -1;
  }
  D3D11_RENDER_TARGET_VIEW_DESC target{format, D3D11_RTV_DIMENSION_TEXTURE2D, 0, 0, 0};
  ID3D11RenderTargetView* targetView = nullptr;
  const HRESULT targetMade = D3D11Dev_CreateRenderTargetView_ASync(texture, &target, &targetView, async);
  record->TargetView = targetMade == S_OK ? targetView : nullptr;
  if (targetMade != S_OK) {
    WriteLogFmtW(u"シャドウマップ用レンダーターゲットビューの作成に失敗しました  Format:%d  SizeX:%d  SizeY:%d \n",
                 int(format), record->Width, record->Height);
    return -1;
  }
  D3D11_SHADER_RESOURCE_VIEW_DESC view{format, D3D11_SRV_DIMENSION_TEXTURE2D, 0, 1, 0, 0};
  ID3D11ShaderResourceView* shaderView = nullptr;
  const HRESULT viewMade = D3D11Dev_CreateShaderResourceView_ASync(texture, &view, &shaderView, async);
  record->View = viewMade == S_OK ? shaderView : nullptr;
  if (viewMade != S_OK) {
    WriteLogFmtW(u"シャドウマップ用シェーダーリソースビューの作成に失敗しました  Format:%d  SizeX:%d  SizeY:%d \n",
                 int(format), record->Width, record->Height);
    return -1;
  }
  return 0;
}

// Passing async as 0 makes this wait for a map that is still loading. The callers use slots 0 to 2
// and treat null as an empty slot.
SHADOWMAP_HANDLE_RECORD* ShadowMapInSlot(int slot) {
  return RecordOf<SHADOWMAP_HANDLE_RECORD>(g_ShadowMapSlots[slot], SHADOWMAP_HANDLE_TYPE, 0);
}

}  // namespace

// With freeCode set, code is freed on failure as well as on success, so it must come from the
// tracked allocator and not be used afterwards. The record has its own copy by then.
int Graphics_D3D11_Shader_Create(int handle, int kind, void* code, int codeSize, int freeCode, int async) {
  const int result = MakeShader(handle, kind, code, codeSize, async);
  if (freeCode && code) FreeTrackedMemory(code);
  return result;
}

int Graphics_D3D11_Shader_Release(SHADER_HANDLE_RECORD* record) {
  if (!record) return 0;
  ReleaseShaderObject(record->Kind, record->Shader);
  record->Shader = nullptr;
  return 0;
}

int Graphics_D3D11_ShaderConstantBuffer_Release(SHADER_CONSTANT_BUFFER_HANDLE_RECORD* record) {
  if (!record) return 0;
  Graphics_D3D11_ConstantBuffer_Release(ConstantBufferOf(record));
  record->Buffer = nullptr;
  return 0;
}

// ShadowFormats has to run first, because both creation functions read the indices it stores. A
// texture already in the record is kept, not made again.
int Graphics_D3D11_CreateShadowMapTexture(SHADOWMAP_HANDLE_RECORD* record, int async) {
  if (!record || !GD3D11.Device || !ShadowFormats(record)) return -1;
  if (!record->DepthTexture && CreateShadowDepth(record, async) != 0) return -1;
  if (record->Texture) return 0;
  return CreateShadowColour(record, async);
}

// The order is free, since a Direct3D view holds its own reference to its texture. Each pointer is
// cleared, so a second call does nothing.
int Graphics_D3D11_ShadowMap_Release(SHADOWMAP_HANDLE_RECORD* record) {
  if (!record) return 0;
  ReleaseObject<ID3D11Texture2D>(record->Texture);
  ReleaseObject<ID3D11ShaderResourceView>(record->View);
  ReleaseObject<ID3D11RenderTargetView>(record->TargetView);
  ReleaseObject<ID3D11Texture2D>(record->DepthTexture);
  ReleaseObject<ID3D11DepthStencilView>(record->DepthView);
  return 0;
}

// Each slot k has a stride of 8 words: two parameters at 8k and 8k + 1, then three light flags
// from 8k + 2. The last three words are not written.
void Graphics_D3D11_ShadowMap_UpdatePSConstants() {
  if (!GD3D11.Device) return;
  for (int k = 0; k < 3; ++k) {
    // The flags start at 1 and are lowered to 0 below just for enabled lights that do not use this
    // map, so an empty slot keeps all three at 1.
    for (int j = 0; j < 3; ++j) D3D11_WriteConstantWord(CB_PIXEL_OTHER, 8 * k + 2 + j, 1.0f);
    const SHADOWMAP_HANDLE_RECORD* map = ShadowMapInSlot(k);
    D3D11_WriteConstantWord(CB_PIXEL_OTHER, 8 * k, map ? map->Params[0] : 1.0f);
    D3D11_WriteConstantWord(CB_PIXEL_OTHER, 8 * k + 1, map ? map->Params[1] : 0.0f);
    if (!map) continue;
    int used = 0;
    // Flags are numbered by enabled light, not by light index. With lights 1 and 4 enabled, light
    // 4 has position 1, so in slot 1 its flag is word 8 + 2 + 1 = 11.
    for (int light = 0; light < 6 && used < 3; ++light) {
      if (!g_D3D11FixedFunction.LightEnabled[light]) continue;
      if (!g_LightUsesShadowMap[light][k]) D3D11_WriteConstantWord(CB_PIXEL_OTHER, 8 * k + 2 + used, 0.0f);
      // Counted even when the light uses the map, so that a light has the same position in every
      // slot.
      ++used;
    }
  }
}

void Graphics_D3D11_ShadowMap_UpdateVSMatrices() {
  if (!GD3D11.Device) return;
  for (int k = 0; k < 3; ++k) {
    const SHADOWMAP_HANDLE_RECORD* map = ShadowMapInSlot(k);
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 4; ++column) {
        // The matrix is written transposed: in slot 1, row 2 and column 3 go to word 16 + 8 + 3 =
        // 27, taken from m[3][2]. For an empty slot each row is 0, 0, 0, -1, which gives -1 for
        // any point with w = 1.
        const float value = map ? map->LightViewProjection.m[column][row] : (column == 3 ? -1.0f : 0.0f);
        D3D11_WriteConstantWord(CB_VERTEX_OTHER, 16 * k + 4 * row + column, value);
      }
  }
}

// Keeps hue and saturation and raises the brightness to the maximum.
void Graphics_RgbToMaxBrightRgb(int red, int green, int blue, BYTE* outRed, BYTE* outGreen, BYTE* outBlue) {
  if (red + green + blue == 0) {
    *outRed = *outGreen = *outBlue = 255;
    return;
  }
  // Only the upper end is clamped, so the inputs must not be negative.
  const int in[3] = {std::min(red, 255), std::min(green, 255), std::min(blue, 255)};
  const int high = std::max({in[0], in[1], in[2]}), low = std::min({in[0], in[1], in[2]});
  BYTE* out[3] = {outRed, outGreen, outBlue};
  // Greys have no hue and become white; leaving here also keeps high - low from being zero in the
  // division below.
  if (high == low) {
    for (BYTE* o : out) *o = 255;
    return;
  }
  // The saturation on a scale of 255. For (200, 100, 50) it is 150 * 255 / 200 = 191, so red
  // becomes 255 and blue 255 - 191 = 64. Green lies 85 / 255 of the way up from low, giving 255 -
  // 170 * 191 / 255 = 128.
  const int s = (high - low) * 255 / high;
  for (int c = 0; c < 3; ++c) {
    // Comparing values, not channel positions, lets tied channels come out equal: (200, 200, 50)
    // gives (255, 255, 64).
    if (in[c] == high)
      *out[c] = 255;
    else if (in[c] == low)
      *out[c] = BYTE(255 - s);
    else
      *out[c] = BYTE(255 - (255 - (in[c] - low) * 255 / (high - low)) * s / 255);
  }
}

// Refreshes the vertex shader's matrices only; the pixel shader's parameters and light flags need
// Graphics_D3D11_ApplyShadowMapParams.
int Graphics_D3D11_ApplyShadowMaps() {
  Graphics_D3D11_ShadowMap_UpdateVSMatrices();
  return 0;
}

int Graphics_D3D11_ApplyShadowMapParams() {
  Graphics_D3D11_ShadowMap_UpdatePSConstants();
  return 0;
}

// Writes no constants itself; it only raises a flag in the device state and one in the shared draw
// state.
int Graphics_D3D11_MarkShadowMapsDirty() {
  GD3D11.State.PrepareNeeded = 1;
  g_DrawState.Changed = 1;
  return 0;
}

}  // namespace ViRer

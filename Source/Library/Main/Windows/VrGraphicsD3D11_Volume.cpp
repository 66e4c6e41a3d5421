// The transfer of an image into the textures of an image source: each
// texture takes the part of the image that falls on it, converted to its
// format; and the full-brightness volume texture.
#include "VrGraphicsD3D11_Images.h"
#include "VrGraphicsD3D11_UserShader.h"
#include "VrLog.h"
#include "VrMemory.h"

namespace ViRer {

namespace {

// Converts `part` of the image (and alpha image) to the texture's format
// (float channels stay float; pixels of the source's transparent colour get
// alpha 0 when it keys one) and writes it at (x, y) of the texture.
int UploadPart(const D3D11_IMAGE_TEXTURE* texture, const RECT& part, int x, int y, const GRAPH_IMAGE_SOURCE& source,
               const BASEIMAGE* image, const BASEIMAGE* alphaImage) {
  BASEIMAGE converted{};
  const int width = int(part.right - part.left), height = int(part.bottom - part.top);
  const COLOR_FORMAT* format = Graphics_D3D11_GetColorFormatOfDXGIFormat(texture->Format);
  if (!format || MakeBaseImageOfColorFormat(width, height, format, &converted) != 0) return -1;
  ConvertImagePixels(converted.pixels, converted.pitch, &converted.format, image->pixels, image->pitch, &image->format,
                     alphaImage ? alphaImage->pixels : nullptr, alphaImage ? alphaImage->pitch : 0,
                     alphaImage ? &alphaImage->format : nullptr, 0, 0, &part, source.Format.UseTransColor,
                     source.TransColor, 0, 0, 0);
  const D3D11_BOX box{UINT(x), UINT(y), 0, UINT(x + width), UINT(y + height), 1};
  D3D11Ctx_UpdateSubresource(texture->Texture, 0, &box, converted.pixels, UINT(converted.pitch), 0);
  FreeBaseImage(&converted);
  return 0;
}

constexpr const char* kSourceFile = "..\\..\\..\\..\\..\\Source\\Library\\Main\\Windows\\VrGraphicsD3D11_Volume";
constexpr int kVolumeSize = 128, kVolumeRow = kVolumeSize * 4, kVolumeSlice = kVolumeRow * kVolumeSize;

// Texel (x, y, z) holds the full-brightness colour of (2x, 2y, 2z) as
// B, G, R, A bytes; the darkest corner (all inputs below 16) is white.
void FillFullBrightTexels(BYTE* texels) {
  for (int z = 0; z < kVolumeSize; ++z)
    for (int y = 0; y < kVolumeSize; ++y)
      for (int x = 0; x < kVolumeSize; ++x) {
        BYTE* texel = texels + z * kVolumeSlice + y * kVolumeRow + x * 4;
        texel[3] = 255;
        if (x < 8 && y < 8 && z < 8) {
          texel[0] = texel[1] = texel[2] = 255;
          continue;
        }
        Graphics_RgbToMaxBrightRgb(2 * x, 2 * y, 2 * z, &texel[2], &texel[1], &texel[0]);
      }
}

int VolumeFailure(const char16_t* text) {
  WriteLogUTF16LE(text);
  Graphics_D3D11_ReleaseFullBrightVolumeTexture();
  return -1;
}

}  // namespace

ID3D11Texture3D* g_D3D11FullBrightTexture;
ID3D11ShaderResourceView* g_D3D11FullBrightView;

int Graphics_D3D11_CreateFullBrightVolumeTexture() {
  if (!GD3D11.Device) return -1;
  g_D3D11FullBrightTexture = nullptr;
  g_D3D11FullBrightView = nullptr;
  D3D11_TEXTURE3D_DESC desc{kVolumeSize, kVolumeSize, kVolumeSize, 1, DXGI_FORMAT_R8G8B8A8_UNORM,
                            D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
  if (D3D11Dev_CreateTexture3D_ASync(&desc, nullptr, &g_D3D11FullBrightTexture, 0) != S_OK)
    return VolumeFailure(u"RGBカラーを輝度を最大にしたRGB値に変換するためのボリュームテクスチャの作成に失敗しました\n");
  D3D11_SHADER_RESOURCE_VIEW_DESC view{DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_SRV_DIMENSION_TEXTURE3D, 0, 1, 0, 0};
  if (D3D11Dev_CreateShaderResourceView(g_D3D11FullBrightTexture, &view, &g_D3D11FullBrightView) != S_OK)
    return VolumeFailure(
        u"RGBカラーを輝度を最大にしたRGB値に変換する為のボリュームテクスチャ用シェーダーリソースビューの作成に失敗しました");
  auto* texels = static_cast<BYTE*>(AllocTrackedMemory(size_t(kVolumeSlice) * kVolumeSize, kSourceFile, __LINE__));
  if (!texels) return VolumeFailure(u"RGBカラーを輝度を最大にしたRGB値に変換するための転送元用メモリの確保に失敗しました\n");
  FillFullBrightTexels(texels);
  const D3D11_BOX box{0, 0, 0, kVolumeSize, kVolumeSize, kVolumeSize};
  D3D11Ctx_UpdateSubresource(g_D3D11FullBrightTexture, 0, &box, texels, kVolumeRow, kVolumeSlice);
  FreeTrackedMemory(texels);
  return 0;
}

int Graphics_D3D11_ReleaseFullBrightVolumeTexture() {
  if (g_D3D11FullBrightView) D3D11SRV_Release(g_D3D11FullBrightView);
  if (g_D3D11FullBrightTexture) D3D11Tex3D_Release(g_D3D11FullBrightTexture);
  g_D3D11FullBrightView = nullptr;
  g_D3D11FullBrightTexture = nullptr;
  return 0;
}

int Graphics_D3D11_TransferImageToTexture(const RECT* rect, int x, int y, GRAPH_IMAGE_SOURCE* source,
                                          const BASEIMAGE* image, const BASEIMAGE* alphaImage) {
  if (!GD3D11.Device) return -1;
  Graphics_Dispatch_FlushVertices(0);
  const int width = int(rect->right - rect->left), height = int(rect->bottom - rect->top);
  for (int i = 0; i < source->TextureCount; ++i) {
    const GRAPH_IMAGE_TEXTURE& entry = source->Textures[i];
    auto* texture = static_cast<const D3D11_IMAGE_TEXTURE*>(entry.BackEnd);
    if (!texture) continue;
    RECT target{x, y, x + width, y + height};
    const RECT tile{entry.X, entry.Y, entry.X + entry.UsedWidth, entry.Y + entry.UsedHeight};
    ClipRectToRect(&target, &tile);
    if (target.right == target.left || target.bottom == target.top) continue;
    const RECT part{rect->left + (target.left - x), rect->top + (target.top - y), rect->left + (target.right - x),
                    rect->top + (target.bottom - y)};
    if (UploadPart(texture, part, int(target.left - entry.X), int(target.top - entry.Y), *source, image, alphaImage) != 0)
      return -1;
  }
  return 0;
}

}  // namespace ViRer

// The transfer of an image into the textures of an image source: each
// texture takes the part of the image that falls on it, converted to its
// format; and the full-brightness volume texture.
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrGraphics_BackEndServices.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_UserShader.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"

#include <algorithm>
#include <cstring>

namespace ViRer {

namespace {

// The pixels of one face of an image (an image without faces is its own
// face 0): the faces follow each other, each with its whole mip chain.
BASEIMAGE FaceOf(const BASEIMAGE* image, int face) {
  BASEIMAGE one = *image;
  one.cubeFaceCount = 0;
  if (face > 0) one.pixels += ptrdiff_t(face) * ComputeBaseImageDataSize(&one);
  return one;
}

int BlockBytes(const COLOR_FORMAT& format) { return format.kind == 1 ? 8 : 16; }

// Bytes of a row of 4 x 4 blocks of a w-wide level.
UINT BlockRowPitch(const COLOR_FORMAT& format, int w) { return UINT((w + 3) / 4 * BlockBytes(format)); }

// The most bytes of rows converted and sent to a texture at once.
constexpr unsigned kTransferStripBytes = 1u << 20;

// The transfer buffer: the shared one grown to the size, or null.
BYTE* TransferBuffer(unsigned int size) {
  if (Graphics_D3D11_Texture_SetupCommonBuffer(size) != 0) return nullptr;
  return static_cast<BYTE*>(GD3D11.CommonBuffer);
}

void Upload(ID3D11Texture2D* texture, UINT subresource, const RECT& box, const void* data, UINT pitch) {
  const D3D11_BOX where{UINT(box.left), UINT(box.top), 0, UINT(box.right), UINT(box.bottom), 1};
  D3D11Ctx_UpdateSubresource(texture, subresource, &where, data, pitch, 0);
}

int Convert(BYTE* buffer, int pitch, const COLOR_FORMAT* format, const BASEIMAGE& face, const BASEIMAGE* alphaFace,
            const RECT* sourceRect, int useTransColor, DWORD transColor) {
  return ConvertImagePixels(buffer, pitch, format, face.pixels, face.pitch, &face.format,
                            alphaFace ? alphaFace->pixels : nullptr, alphaFace ? alphaFace->pitch : 0,
                            alphaFace ? &alphaFace->format : nullptr, 0, 0, sourceRect, useTransColor, transColor, 0, 0,
                            0);
}

// Repeats the last row and column of a width x height block of pixels into
// the row below and the column to the right (and the corner), so that
// filtering at the used edge does not reach the unused texels.
void CopyUsedEdge(BYTE* buffer, int pitch, int bytes, int width, int height, bool column, bool row) {
  if (column && (bytes == 2 || bytes == 4))
    for (int y = 0; y < height; ++y) {
      BYTE* last = buffer + ptrdiff_t(y) * pitch + ptrdiff_t(width - 1) * bytes;
      std::memcpy(last + bytes, last, size_t(bytes));
    }
  if (row) {
    BYTE* last = buffer + ptrdiff_t(height - 1) * pitch;
    std::memcpy(last + pitch, last, size_t(width + (column ? 1 : 0)) * size_t(bytes));
  }
}

bool WholeTexture(const RECT& rect, int width, int height) {
  return rect.left == 0 && rect.top == 0 && rect.right == width && rect.bottom == height;
}

void RefuseBlocksIntoPart() {
  WriteLogUTF16LE(u"DXTフォーマットのテクスチャに標準形式のイメージを転送することはできません\n");
}

// The level'th image of a face: the levels follow each other, the first
// with the image's pitch, the others tightly packed.
BASEIMAGE LevelOf(const BASEIMAGE& face, int level) {
  BASEIMAGE one = face;
  const COLOR_FORMAT& f = face.format;
  for (int i = 0; i < level; ++i) {
    one.pixels += f.kind != 0 ? size_t(BlockRowPitch(f, one.width)) * size_t((one.height + 3) / 4)
                              : size_t(one.pitch) * size_t(one.height);
    one.width = one.width > 1 ? one.width / 2 : 1;
    one.height = one.height > 1 ? one.height / 2 : 1;
    one.pitch = one.width * f.bytesPerPixel;
  }
  one.mipCount = 0;
  return one;
}

// Sends every face and level of an image that carries the texture's mip
// chain: block images as they are, others converted level by level to the
// texture's format.
int UploadOwnLevels(const GRAPH_IMAGE_SOURCE* source, ID3D11Texture2D* texture, int width, int height, int faces,
                    int mips, const BASEIMAGE* image, const BASEIMAGE* alphaImage, const COLOR_FORMAT* format,
                    int useTransColor) {
  const bool blocks = image->format.kind != 0;
  const int pitch = width * format->bytesPerPixel;
  BYTE* buffer = blocks ? nullptr : TransferBuffer(unsigned(pitch) * unsigned(height));
  if (!blocks && !buffer) return -1;
  for (int face = 0; face < faces; ++face)
    for (int level = 0; level < mips; ++level) {
      const BASEIMAGE one = LevelOf(FaceOf(image, face), level);
      const UINT subresource = UINT(face * mips + level);
      if (blocks) {
        Upload(texture, subresource, RECT{0, 0, (one.width + 3) / 4 * 4, (one.height + 3) / 4 * 4}, one.pixels,
               BlockRowPitch(one.format, one.width));
        continue;
      }
      const BASEIMAGE alpha = alphaImage ? LevelOf(FaceOf(alphaImage, face), level) : BASEIMAGE{};
      const RECT whole{0, 0, one.width, one.height};
      Convert(buffer, pitch, format, one, alphaImage ? &alpha : nullptr, &whole, useTransColor, source->TransColor);
      Upload(texture, subresource, whole, buffer, UINT(pitch));
    }
  return 0;
}

int TextureMips(const GRAPH_IMAGE_TEXTURE& entry) {
  auto* texture = static_cast<const D3D11_IMAGE_TEXTURE*>(entry.BackEnd);
  return texture->MipLevels > 0 ? texture->MipLevels : 1;
}

}  // namespace

int Graphics_D3D11_BltBmpOrBaseImageToGraph3_NoMipMapBlt(const GRAPH_IMAGE_SOURCE* source, const RECT* sourceRect,
                                                         const RECT* destRect, ID3D11Texture2D* texture, int width,
                                                         int height, int usedWidth, int usedHeight,
                                                         const BASEIMAGE* image, const BASEIMAGE* alphaImage,
                                                         const COLOR_FORMAT* format, int useTransColor, int, int) {
  const bool compressed = image->format.kind != 0;
  const int faces = source->Format.CubeMap ? 6 : 1;
  const int destWidth = int(destRect->right - destRect->left), destHeight = int(destRect->bottom - destRect->top);
  const bool column = usedWidth < width && destRect->right == usedWidth;
  const bool row = usedHeight < height && destRect->bottom == usedHeight;
  const int bytes = format->bytesPerPixel;
  const int pitch = (usedWidth + (column ? 1 : 0)) * bytes;
  // The rows go a strip at a time, so the transfer buffer holds a strip
  // (and the extra row), not the whole image.
  const int stripRows = std::max(1, std::min(destHeight, int(kTransferStripBytes / unsigned(pitch > 0 ? pitch : 1))));
  BYTE* buffer = compressed ? nullptr : TransferBuffer(unsigned(pitch) * unsigned(stripRows + (row ? 1 : 0)));
  if (!compressed && !buffer) return -1;
  const bool whole = WholeTexture(*destRect, width, height);
  for (int face = 0; face < faces; ++face) {
    const BASEIMAGE faceImage = FaceOf(image, face);
    if (compressed) {
      if (!whole) {
        RefuseBlocksIntoPart();
        continue;
      }
      Upload(texture, UINT(face), *destRect, faceImage.pixels, BlockRowPitch(image->format, width));
      continue;
    }
    const BASEIMAGE alphaFace = alphaImage ? FaceOf(alphaImage, face) : BASEIMAGE{};
    for (int top = 0; top < destHeight; top += stripRows) {
      const int rows = std::min(stripRows, destHeight - top);
      const bool last = top + rows == destHeight;
      const RECT part{sourceRect->left, sourceRect->top + top, sourceRect->right, sourceRect->top + top + rows};
      Convert(buffer, pitch, format, faceImage, alphaImage ? &alphaFace : nullptr, &part, useTransColor,
              source->TransColor);
      CopyUsedEdge(buffer, pitch, bytes, destWidth, rows, column, row && last);
      // The edge copies lie just outside the rectangle: they are sent with it.
      const RECT box{destRect->left, destRect->top + top, destRect->right + (column ? 1 : 0),
                     destRect->top + top + rows + (row && last ? 1 : 0)};
      Upload(texture, UINT(face), box, buffer, UINT(pitch));
    }
  }
  return 0;
}

int Graphics_D3D11_BltBmpOrBaseImageToGraph3_MipMapBlt(const GRAPH_IMAGE_SOURCE* source, const RECT* sourceRect,
                                                       const RECT* destRect, ID3D11Texture2D* texture, int width,
                                                       int height, const BASEIMAGE* image, const BASEIMAGE* alphaImage,
                                                       const COLOR_FORMAT* format, int useTransColor, int, int) {
  const int faces = source->Format.CubeMap ? 6 : 1;
  const int mips = source->MipCount > 1 ? source->MipCount : 1;
  const bool wholeImage = WholeTexture(*sourceRect, width, height) && image->width == width && image->height == height;
  if (WholeTexture(*destRect, width, height) && wholeImage && image->mipCount >= mips) {
    return UploadOwnLevels(source, texture, width, height, faces, mips, image, alphaImage, format, useTransColor);
  }
  if (image->format.kind != 0) {
    RefuseBlocksIntoPart();
    return 0;
  }
  const int destWidth = int(destRect->right - destRect->left), destHeight = int(destRect->bottom - destRect->top);
  int w = 1, h = 1;
  while (w < destWidth) w *= 2;
  while (h < destHeight) h *= 2;
  const int pitch = w * format->bytesPerPixel;
  const size_t half = size_t(pitch) * size_t(h);
  BYTE* buffer = TransferBuffer(unsigned(half * 2));
  if (!buffer) return -1;
  for (int face = 0; face < faces; ++face) {
    const BASEIMAGE faceImage = FaceOf(image, face);
    const BASEIMAGE alphaFace = alphaImage ? FaceOf(alphaImage, face) : BASEIMAGE{};
    for (int level = 0; level < mips; ++level) {
      BYTE* current = buffer + (level & 1) * half;
      if (level == 0)
        Convert(current, pitch, format, faceImage, alphaImage ? &alphaFace : nullptr, sourceRect, useTransColor,
                source->TransColor);
      else
        HalveImageForMipmap(format, current, pitch, buffer + ((level - 1) & 1) * half, pitch, 0, 0, 0, 0,
                            std::max(w >> (level - 1), 1), std::max(h >> (level - 1), 1));
      RECT box{destRect->left >> level, destRect->top >> level, destRect->right >> level, destRect->bottom >> level};
      if (box.right == box.left) ++box.right;
      if (box.bottom == box.top) ++box.bottom;
      Upload(texture, UINT(face * mips + level), box, current, UINT(pitch));
    }
  }
  return 0;
}

namespace {

constexpr const char* kSourceFile = "..\\..\\..\\..\\..\\Source\\Library\\Main\\Windows\\VrGraphicsD3D11_Volume";
constexpr int kVolumeSize = 128, kVolumeRow = kVolumeSize * 4, kVolumeSlice = kVolumeRow * kVolumeSize;

// Texel (x, y) of slice z holds the full-brightness colour of (2x, 2y, 2z)
// as B, G, R, A bytes; the darkest corner (all inputs below 16) is white.
// The rule treats the channels alike, so texel (y, x) is texel (x, y) with
// red and green exchanged: each pair is worked out once.
void FillFullBrightSlice(BYTE* slice, int z) {
  for (int y = 0; y < kVolumeSize; ++y)
    for (int x = y; x < kVolumeSize; ++x) {
      BYTE* texel = slice + y * kVolumeRow + x * 4;
      BYTE* mirror = slice + x * kVolumeRow + y * 4;
      texel[3] = mirror[3] = 255;
      if (x < 8 && y < 8 && z < 8) {
        texel[0] = texel[1] = texel[2] = mirror[0] = mirror[1] = mirror[2] = 255;
        continue;
      }
      Graphics_RgbToMaxBrightRgb(2 * x, 2 * y, 2 * z, &texel[2], &texel[1], &texel[0]);
      mirror[0] = texel[0];
      mirror[1] = texel[2];
      mirror[2] = texel[1];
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
  D3D11_TEXTURE3D_DESC desc{kVolumeSize,
                            kVolumeSize,
                            kVolumeSize,
                            1,
                            DXGI_FORMAT_R8G8B8A8_UNORM,
                            D3D11_USAGE_DEFAULT,
                            D3D11_BIND_SHADER_RESOURCE,
                            0,
                            0};
  if (D3D11Dev_CreateTexture3D_ASync(&desc, nullptr, &g_D3D11FullBrightTexture, 0) != S_OK)
    return VolumeFailure(u"RGBカラーを輝度を最大にしたRGB値に変換するためのボリュームテクスチャの作成に失敗しました\n");
  D3D11_SHADER_RESOURCE_VIEW_DESC view{DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_SRV_DIMENSION_TEXTURE3D, 0, 1, 0, 0};
  if (D3D11Dev_CreateShaderResourceView(g_D3D11FullBrightTexture, &view, &g_D3D11FullBrightView) != S_OK)
    return VolumeFailure(
        u"RGBカラーを輝度を最大にしたRGB値に変換する為のボリュームテクスチャ用シェーダーリソースビューの作成に失敗しま"
        u"した");
  // The texels go up a slice at a time, so the source is a slice's 64 KiB,
  // not the volume's 8 MiB beside the texture's own.
  auto* slice = static_cast<BYTE*>(AllocTrackedMemory(size_t(kVolumeSlice), kSourceFile, __LINE__));
  if (!slice)
    return VolumeFailure(u"RGBカラーを輝度を最大にしたRGB値に変換するための転送元用メモリの確保に失敗しました\n");
  for (UINT z = 0; z < UINT(kVolumeSize); ++z) {
    FillFullBrightSlice(slice, int(z));
    const D3D11_BOX box{0, 0, z, kVolumeSize, kVolumeSize, z + 1};
    D3D11Ctx_UpdateSubresource(g_D3D11FullBrightTexture, 0, &box, slice, kVolumeRow, kVolumeSlice);
  }
  FreeTrackedMemory(slice);
  return 0;
}

int Graphics_D3D11_ReleaseFullBrightVolumeTexture() {
  if (g_D3D11FullBrightView) D3D11SRV_Release(g_D3D11FullBrightView);
  if (g_D3D11FullBrightTexture) D3D11Tex3D_Release(g_D3D11FullBrightTexture);
  g_D3D11FullBrightView = nullptr;
  g_D3D11FullBrightTexture = nullptr;
  return 0;
}

namespace {

// The image as the textures can take it: a block image that they cannot
// hold as it is, decoded into new pixels (the caller frees them when they
// differ from the image's); false when it cannot be decoded.
bool ImageForTextures(const GRAPH_IMAGE_SOURCE* source, const BASEIMAGE* image, BASEIMAGE* usable) {
  if (!image) return true;
  *usable = *image;
  int decode = 0;
  Graphics_D3D11_GetCompressedTextureFormat(source, image->format.kind, &decode, -1, nullptr);
  return image->format.kind == 0 || !decode || DecodeCompressedBaseImage(usable, 0) == 0;
}

void FreeDecoded(const BASEIMAGE* image, BASEIMAGE* usable) {
  if (image && usable->pixels != image->pixels) FreeTrackedMemory(usable->pixels);
}

int TransferToTiles(const RECT* rect, int x, int y, GRAPH_IMAGE_SOURCE* source, const BASEIMAGE* image,
                    const BASEIMAGE* alphaImage) {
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
    const COLOR_FORMAT* format = Graphics_D3D11_GetColorFormatOfDXGIFormat(texture->Format);
    if (!format) return -1;
    const RECT place{target.left - entry.X, target.top - entry.Y, target.right - entry.X, target.bottom - entry.Y};
    const int result =
        TextureMips(entry) < 2
            ? Graphics_D3D11_BltBmpOrBaseImageToGraph3_NoMipMapBlt(
                  source, &part, &place, texture->Texture, entry.TextureWidth, entry.TextureHeight, entry.UsedWidth,
                  entry.UsedHeight, image, alphaImage, format, source->Format.UseTransColor, 0, 0)
            : Graphics_D3D11_BltBmpOrBaseImageToGraph3_MipMapBlt(
                  source, &part, &place, texture->Texture, entry.TextureWidth, entry.TextureHeight, image, alphaImage,
                  format, source->Format.UseTransColor, alphaImage != nullptr, 0);
    if (result != 0) return -1;
    // A multisampled drawable image draws into (and is resolved from) its
    // twin: the twin takes the new pixels too.
    if (texture->MSTexture)
      Graphics_D3D11_TransferRect(texture->Texture, texture->View, &place, texture->MSTexture, texture->TargetView,
                                  &place, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  0);
  }
  return 0;
}

}  // namespace

int Graphics_D3D11_TransferImageToTexture(const RECT* rect, int x, int y, GRAPH_IMAGE_SOURCE* source,
                                          const BASEIMAGE* image, const BASEIMAGE* alphaImage) {
  if (!GD3D11.Device) return -1;
  Graphics_Dispatch_FlushVertices(0);
  BASEIMAGE usable{}, usableAlpha{};
  int result = -1;
  if (ImageForTextures(source, image, &usable) && ImageForTextures(source, alphaImage, &usableAlpha))
    result = TransferToTiles(rect, x, y, source, &usable, alphaImage ? &usableAlpha : nullptr);
  FreeDecoded(image, &usable);
  FreeDecoded(alphaImage, &usableAlpha);
  return result;
}

}  // namespace ViRer

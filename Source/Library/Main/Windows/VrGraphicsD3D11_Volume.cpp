// The transfer of an image into the textures of an image source: each
// texture takes the part of the image that falls on it, converted to its
// format.
#include "VrGraphicsD3D11_Images.h"

namespace ViRer {

namespace {

// Converts `part` of the image (and alpha image) to B8G8R8A8 and writes it
// at (x, y) of the texture.
int UploadPart(const D3D11_IMAGE_TEXTURE* texture, const RECT& part, int x, int y, const BASEIMAGE* image,
               const BASEIMAGE* alphaImage) {
  BASEIMAGE converted{};
  const int width = int(part.right - part.left), height = int(part.bottom - part.top);
  if (MakeARGB8BaseImage(width, height, &converted) != 0) return -1;
  ConvertImagePixels(converted.pixels, converted.pitch, &converted.format, image->pixels, image->pitch, &image->format,
                     alphaImage ? alphaImage->pixels : nullptr, alphaImage ? alphaImage->pitch : 0,
                     alphaImage ? &alphaImage->format : nullptr, 0, 0, &part, 0, 0, 0, 0, 0);
  const D3D11_BOX box{UINT(x), UINT(y), 0, UINT(x + width), UINT(y + height), 1};
  D3D11Ctx_UpdateSubresource(texture->Texture, 0, &box, converted.pixels, UINT(converted.pitch), 0);
  FreeBaseImage(&converted);
  return 0;
}

}  // namespace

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
    if (UploadPart(texture, part, int(target.left - entry.X), int(target.top - entry.Y), image, alphaImage) != 0)
      return -1;
  }
  return 0;
}

}  // namespace ViRer

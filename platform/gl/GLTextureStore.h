// A GL texture with the CPU copies of its subresources, and the transfers
// between the two: the common ground of the Direct3D 11 and Direct3D 9
// stand-ins.  `Format` is a stand-in's own format record; the store reads its
// fields internalFormat, pixelFormat and pixelType (the GL forms; 0 where
// there is none), bytesPerPixel (bytes per 4x4 block for the block formats),
// compressed and depth.
//
// Subresource n is mip level n % mipLevels of layer n / mipLevels; a 3D
// texture has one layer whose images hold every slice of their level.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/gl/GLRenderer.h"

template <class Format>
struct GLTextureStore {
  GLuint texture = 0;
  GLenum target = 0;
  const Format* format = nullptr;
  UINT width = 0, height = 0, depth = 1, mipLevels = 1, arraySize = 1, samples = 1;
  bool staging = false;                              // CPU copies only, no GL texture
  std::vector<std::vector<std::uint8_t>> cpuImages;  // per subresource, when the store keeps CPU copies
  UINT LevelWidth(UINT mip) const { return width >> mip ? width >> mip : 1; }
  UINT LevelHeight(UINT mip) const { return height >> mip ? height >> mip : 1; }
  UINT LevelDepth(UINT mip) const { return depth >> mip ? depth >> mip : 1; }
};

namespace GLTexture {

inline UINT FullMipCount(UINT width, UINT height, UINT depth) {
  UINT size = width > height ? width : height, count = 1;
  if (depth > size) size = depth;
  while (size > 1) {
    size >>= 1;
    ++count;
  }
  return count;
}

// Bytes of one row (one block row for the block formats) and of one image
// of a w x h level.
template <class Format>
UINT RowPitch(const Format* info, UINT width) {
  return info->compressed ? ((width + 3) / 4) * info->bytesPerPixel : width * info->bytesPerPixel;
}
template <class Format>
UINT RowsOf(const Format* info, UINT height) {
  return info->compressed ? (height + 3) / 4 : height;
}
template <class Format>
UINT ImageSize(const Format* info, UINT width, UINT height) {
  return RowPitch(info, width) * RowsOf(info, height);
}

// One region of a subresource: mip level, layer and the box within the level.
struct Region {
  UINT mip, layer, x, y, z, width, height, depth;
};

template <class Store>
bool IsLayered(const Store& store) {
  return store.target != GL_TEXTURE_2D;
}

template <class Store>
Region WholeSubresource(const Store& store, UINT subresource) {
  UINT mip = subresource % store.mipLevels, layer = subresource / store.mipLevels;
  return {mip, layer, 0, 0, 0, store.LevelWidth(mip), store.LevelHeight(mip), store.LevelDepth(mip)};
}

template <class Store>
bool RegionFits(const Store& store, const Region& region) {
  if (region.mip >= store.mipLevels || region.layer >= store.arraySize) return false;
  return region.x + region.width <= store.LevelWidth(region.mip) &&
         region.y + region.height <= store.LevelHeight(region.mip) &&
         region.z + region.depth <= store.LevelDepth(region.mip);
}

template <class Format>
void SetRowLength(GLenum which, const Format* info, UINT rowPitch, UINT height) {
  glPixelStorei(which == GL_UNPACK_ALIGNMENT ? GL_UNPACK_ROW_LENGTH : GL_PACK_ROW_LENGTH,
                info->compressed ? 0 : GLint(rowPitch / info->bytesPerPixel));
  glPixelStorei(which == GL_UNPACK_ALIGNMENT ? GL_UNPACK_IMAGE_HEIGHT : GL_PACK_IMAGE_HEIGHT, GLint(height));
}

// Gives the store's GL texture its storage: every level of every layer.
// False when GL refuses the size or format.
template <class Store>
bool AllocateStorage(Store& store) {
  glGetError();
  glCreateTextures(store.target, 1, &store.texture);
  GLenum internal = store.format->internalFormat;
  switch (store.target) {
    case GL_TEXTURE_2D:
    case GL_TEXTURE_CUBE_MAP:
      glTextureStorage2D(store.texture, store.mipLevels, internal, store.width, store.height);
      break;
    case GL_TEXTURE_2D_ARRAY:
    case GL_TEXTURE_CUBE_MAP_ARRAY:
      glTextureStorage3D(store.texture, store.mipLevels, internal, store.width, store.height, store.arraySize);
      break;
    case GL_TEXTURE_3D:
      glTextureStorage3D(store.texture, store.mipLevels, internal, store.width, store.height, store.depth);
      break;
    case GL_TEXTURE_2D_MULTISAMPLE:
      glTextureStorage2DMultisample(store.texture, store.samples, internal, store.width, store.height, GL_TRUE);
      break;
    default:
      glTextureStorage3DMultisample(store.texture, store.samples, internal, store.width, store.height, store.arraySize,
                                    GL_TRUE);
      break;
  }
  return glGetError() == GL_NO_ERROR;
}

// Writes CPU rows (top row first) into a region of a GL texture.
template <class Store>
void Upload(const Store& store, const Region& region, const void* data, UINT rowPitch, UINT depthPitch) {
  const auto* info = store.format;
  UINT z = store.target == GL_TEXTURE_3D ? region.z : region.layer;
  UINT depth = store.target == GL_TEXTURE_3D ? region.depth : 1;
  if (info->compressed) {
    GLsizei size = GLsizei(ImageSize(info, region.width, region.height) * depth);
    if (IsLayered(store))
      glCompressedTextureSubImage3D(store.texture, region.mip, region.x, region.y, z, region.width, region.height,
                                    depth, info->internalFormat, size, data);
    else
      glCompressedTextureSubImage2D(store.texture, region.mip, region.x, region.y, region.width, region.height,
                                    info->internalFormat, size, data);
    return;
  }
  SetRowLength(GL_UNPACK_ALIGNMENT, info, rowPitch, depthPitch && rowPitch ? depthPitch / rowPitch : 0);
  if (IsLayered(store))
    glTextureSubImage3D(store.texture, region.mip, region.x, region.y, z, region.width, region.height, depth,
                        info->pixelFormat, info->pixelType, data);
  else
    glTextureSubImage2D(store.texture, region.mip, region.x, region.y, region.width, region.height, info->pixelFormat,
                        info->pixelType, data);
  SetRowLength(GL_UNPACK_ALIGNMENT, info, 0, 0);
}

// Reads a region of a GL texture into CPU rows.
template <class Store>
void Download(const Store& store, const Region& region, void* data, UINT rowPitch, UINT depthPitch, UINT room) {
  const auto* info = store.format;
  UINT z = store.target == GL_TEXTURE_3D ? region.z : region.layer;
  UINT depth = store.target == GL_TEXTURE_3D ? region.depth : 1;
  if (info->compressed) {
    glGetCompressedTextureSubImage(store.texture, region.mip, region.x, region.y, z, region.width, region.height, depth,
                                   GLsizei(room), data);
    return;
  }
  SetRowLength(GL_PACK_ALIGNMENT, info, rowPitch, rowPitch ? depthPitch / rowPitch : 0);
  glGetTextureSubImage(store.texture, region.mip, region.x, region.y, z, region.width, region.height, depth,
                       info->pixelFormat, info->pixelType, GLsizei(room), data);
  SetRowLength(GL_PACK_ALIGNMENT, info, 0, 0);
}

template <class Store>
UINT CpuRowPitch(const Store& store, UINT mip) {
  return RowPitch(store.format, store.LevelWidth(mip));
}
template <class Store>
UINT CpuDepthPitch(const Store& store, UINT mip) {
  return CpuRowPitch(store, mip) * RowsOf(store.format, store.LevelHeight(mip));
}

// The address of a region's first byte inside a CPU subresource image.
template <class Store>
std::uint8_t* CpuAddress(Store& store, const Region& region) {
  std::vector<std::uint8_t>& image = store.cpuImages[region.layer * store.mipLevels + region.mip];
  UINT blockRows = store.format->compressed ? region.y / 4 : region.y;
  UINT columns =
      store.format->compressed ? (region.x / 4) * store.format->bytesPerPixel : region.x * store.format->bytesPerPixel;
  return image.data() + std::size_t(region.z) * CpuDepthPitch(store, region.mip) +
         std::size_t(blockRows) * CpuRowPitch(store, region.mip) + columns;
}

inline void CopyCpuRows(std::uint8_t* destination, UINT destinationPitch, const std::uint8_t* source, UINT sourcePitch,
                        UINT rowBytes, UINT rows) {
  for (UINT row = 0; row < rows; ++row)
    std::memmove(destination + std::size_t(row) * destinationPitch, source + std::size_t(row) * sourcePitch, rowBytes);
}

template <class Store>
void AllocateCpuImages(Store& store) {
  store.cpuImages.resize(std::size_t(store.mipLevels) * store.arraySize);
  for (UINT layer = 0; layer < store.arraySize; ++layer)
    for (UINT mip = 0; mip < store.mipLevels; ++mip)
      store.cpuImages[layer * store.mipLevels + mip].assign(
          std::size_t(CpuDepthPitch(store, mip)) * store.LevelDepth(mip), 0);
}

}  // namespace GLTexture

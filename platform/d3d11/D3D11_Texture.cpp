// Textures and their views, and the context's transfers between textures,
// buffers and the CPU: copies, updates, maps and resolves.
#include <algorithm>
#include <cstring>

#include "platform/d3d11/D3D11_Internal.h"
#include "platform/gl/GLTextureStore.h"

using namespace GLTexture;

namespace {

// The box replaces position and size, while mip and layer stay those of the subresource. An empty
// or inverted box gives size 0 instead of wrapping: left 8 and right 4 would otherwise make a
// width of 4294967292.
Region BoxRegion(const D3D11TextureStore& store, UINT subresource, const D3D11_BOX* box) {
  Region region = WholeSubresource(store, subresource);
  if (!box) return region;
  region.x = box->left;
  region.y = box->top;
  region.z = box->front;
  region.width = box->right > box->left ? box->right - box->left : 0;
  region.height = box->bottom > box->top ? box->bottom - box->top : 0;
  region.depth = box->back > box->front ? box->back - box->front : 0;
  return region;
}

// Gives the store its memory and first contents. On failure the caller still owns the texture and
// has to release it.
HRESULT CreateStore(D3D11TextureStore& store, GLenum target, const D3D11_SUBRESOURCE_DATA* data, bool cpuCopy) {
  store.target = target;
  if (cpuCopy) AllocateCpuImages(store);
  // A staging texture lives in its CPU images alone and gets no GL storage, which is why the view
  // functions turn it away.
  if (store.staging) {
    for (UINT sub = 0; data && sub < store.cpuImages.size(); ++sub) {
      Region region = WholeSubresource(store, sub);
      CopyCpuRows(CpuAddress(store, region), CpuRowPitch(store, region.mip),
                  static_cast<const std::uint8_t*>(data[sub].pSysMem), data[sub].SysMemPitch,
                  CpuRowPitch(store, region.mip), RowsOf(store.format, region.height) * region.depth);
    }
    return S_OK;
  }
  if (!AllocateStorage(store)) return E_INVALIDARG;
  if (!data) return S_OK;
  // Initial data has one entry per subresource, all mips of a layer before the next layer: with 3
  // mips, entry 4 is mip 1 of layer 1. An entry with no pointer leaves that subresource unfilled.
  for (UINT sub = 0; sub < store.mipLevels * store.arraySize; ++sub)
    if (data[sub].pSysMem)
      Upload(store, WholeSubresource(store, sub), data[sub].pSysMem, data[sub].SysMemPitch, data[sub].SysMemSlicePitch);
  // The error flag is read once after all uploads, so a single failed upload refuses the whole
  // texture.
  return glGetError() == GL_NO_ERROR ? S_OK : E_INVALIDARG;
}

// The sample count is tested before the cube flag, and the cube flag before the array size. A cube
// of 6 faces is a plain cube map and one of 12 a cube map array; CreateTexture2D has already
// refused counts that are not multiples of 6.
GLenum Target2D(const D3D11_TEXTURE2D_DESC& desc) {
  if (desc.SampleDesc.Count > 1)
    return desc.ArraySize > 1 ? GL_TEXTURE_2D_MULTISAMPLE_ARRAY : GL_TEXTURE_2D_MULTISAMPLE;
  if (desc.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE)
    return desc.ArraySize > 6 ? GL_TEXTURE_CUBE_MAP_ARRAY : GL_TEXTURE_CUBE_MAP;
  return desc.ArraySize > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
}

bool SameRegionSize(const Region& a, const Region& b) {
  return a.width == b.width && a.height == b.height && a.depth == b.depth;
}

}  // namespace

// The reported dimension decides the downcast, and whatever is not a 2D or 3D texture is taken for
// a buffer. The result points into the resource and lives no longer than it does.
D3D11CpuAccess* D3D11_CpuAccessOf(ID3D11Resource* resource) {
  if (!resource) return nullptr;
  UINT dimension = 0;
  resource->GetType(&dimension);
  if (dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D) return &static_cast<D3D11Texture2D*>(resource)->access;
  if (dimension == D3D11_RESOURCE_DIMENSION_TEXTURE3D) return &static_cast<D3D11Texture3D*>(resource)->access;
  return &static_cast<D3D11Buffer*>(resource)->access;
}

// The lookup for code about to use the contents: a clear still pending is done and a picture held
// by a window is fetched back first. D3D11_TextureStoreAsIs does neither.
D3D11TextureStore* D3D11_TextureStoreOf(ID3D11Resource* resource) {
  D3D11TextureStore* store = D3D11_TextureStoreAsIs(resource);
  // The global count spares the call when no texture anywhere has a clear pending.
  if (store && g_D3D11PendingClears != 0) D3D11_DoPendingClear(store);
  if (store && store->inWindow) D3D11_TakeBackFromWindow(store);
  return store;
}

// Null means either no resource or a buffer. Callers that go on to cast to D3D11Buffer must
// therefore rule out a null resource themselves.
D3D11TextureStore* D3D11_TextureStoreAsIs(ID3D11Resource* resource) {
  if (!resource) return nullptr;
  UINT dimension = 0;
  resource->GetType(&dimension);
  if (dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D) return &static_cast<D3D11Texture2D*>(resource)->store;
  if (dimension == D3D11_RESOURCE_DIMENSION_TEXTURE3D) return &static_cast<D3D11Texture3D*>(resource)->store;
  return nullptr;
}

HRESULT D3D11Device::CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                                     ID3D11Texture2D** out) {
  if (!desc || desc->Width == 0 || desc->Height == 0 || desc->ArraySize == 0 || desc->Width > 16384 ||
      desc->Height > 16384)
    return E_INVALIDARG;
  const D3D11FormatInfo* info = D3D11_FindFormat(desc->Format);
  if (!info || !info->internalFormat || D3D11_IsFormatRefused(desc->Format)) return E_INVALIDARG;
  // A sample count of 0 is taken as 1, and the stored description is corrected to match further
  // down.
  UINT samples = desc->SampleDesc.Count ? desc->SampleDesc.Count : 1;
  bool staging = desc->Usage == D3D11_USAGE_STAGING;
  // Multisampled textures may not have several mips, be staging or be compressed; cubes need whole
  // sets of six faces; staging textures cannot be bound to the pipeline.
  if ((samples > 1 && (desc->MipLevels > 1 || staging || info->compressed)) ||
      ((desc->MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE) && desc->ArraySize % 6 != 0) ||
      (staging && desc->BindFlags != 0))
    return E_INVALIDARG;
  // Comes after the checks, so a null out still tells the caller whether the description is valid.
  if (!out) return S_FALSE;
  auto* texture = new D3D11Texture2D();
  texture->desc = *desc;
  D3D11TextureStore& store = texture->store;
  store.format = info;
  store.width = desc->Width;
  store.height = desc->Height;
  store.arraySize = desc->ArraySize;
  store.samples = samples;
  store.staging = staging;
  // Zero mips asks for the full chain. The count worked out is written back to desc, so the
  // description agrees with the storage.
  store.mipLevels = desc->MipLevels ? desc->MipLevels : FullMipCount(desc->Width, desc->Height, 1);
  texture->desc.MipLevels = store.mipLevels;
  texture->desc.SampleDesc.Count = samples;
  // One mapped flag per subresource, so 2 layers of 3 mips make 6. Map and Unmap use the length of
  // this list as their range check.
  texture->access = {desc->Usage, desc->CPUAccessFlags,
                     std::vector<bool>(std::size_t(store.mipLevels) * store.arraySize)};
  // Map hands out CPU images, so a texture the CPU may write needs them beside its GL storage, and
  // Unmap uploads from them.
  bool cpuCopy = staging || (desc->CPUAccessFlags & D3D11_CPU_ACCESS_WRITE);
  HRESULT result = CreateStore(store, Target2D(*desc), data, cpuCopy);
  if (result != S_OK) {
    texture->Release();
    return result;
  }
  *out = texture;
  return S_OK;
}

HRESULT D3D11Device::CreateTexture3D(const D3D11_TEXTURE3D_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                                     ID3D11Texture3D** out) {
  if (!desc || desc->Width == 0 || desc->Height == 0 || desc->Depth == 0 || desc->Depth > 2048) return E_INVALIDARG;
  const D3D11FormatInfo* info = D3D11_FindFormat(desc->Format);
  if (!info || !info->internalFormat || info->depth || D3D11_IsFormatRefused(desc->Format)) return E_INVALIDARG;
  if (!out) return S_FALSE;
  auto* texture = new D3D11Texture3D();
  texture->desc = *desc;
  D3D11TextureStore& store = texture->store;
  store.format = info;
  store.width = desc->Width;
  store.height = desc->Height;
  store.depth = desc->Depth;
  store.staging = desc->Usage == D3D11_USAGE_STAGING;
  store.mipLevels = desc->MipLevels ? desc->MipLevels : FullMipCount(desc->Width, desc->Height, desc->Depth);
  texture->desc.MipLevels = store.mipLevels;
  // A volume has no array layers, so each mip is one subresource and needs one flag.
  texture->access = {desc->Usage, desc->CPUAccessFlags, std::vector<bool>(store.mipLevels)};
  HRESULT result = CreateStore(store, GL_TEXTURE_3D, data, store.staging);
  if (result != S_OK) {
    texture->Release();
    return result;
  }
  *out = texture;
  return S_OK;
}

// A view of all mips shares the resource's GL texture; a view of some gets a GL texture view of
// its own, marked by ownsTexture. Multisampled textures have a single level and take the shared
// path.
HRESULT D3D11Device::CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                              ID3D11ShaderResourceView** out) {
  D3D11TextureStore* store = D3D11_TextureStoreOf(resource);
  if (!store || store->staging || !store->texture) return E_INVALIDARG;
  auto* view = new D3D11ShaderResourceView();
  view->resource = resource;
  // The view may use the resource's own GL texture, so it holds a reference to keep that texture
  // alive.
  resource->AddRef();
  view->texture = store->texture;
  if (desc) {
    view->desc = *desc;
    bool wholeMips = desc->MostDetailedMip == 0 && (desc->MipLevels == UINT(-1) || desc->MipLevels >= store->mipLevels);
    if (!wholeMips && store->samples == 1) {
      // With 5 mips, starting at 2 and asking for -1 gives 3 levels. The subtraction wraps if the
      // start is past the end, but the next test refuses that before levels is used.
      UINT levels = desc->MipLevels == UINT(-1) ? store->mipLevels - desc->MostDetailedMip : desc->MipLevels;
      if (desc->MostDetailedMip >= store->mipLevels || levels == 0) {
        view->Release();
        return E_INVALIDARG;
      }
      // glTextureView needs a name that has never had a target, so the name comes from
      // glGenTextures and not glCreateTextures.
      glGenTextures(1, &view->texture);
      glTextureView(view->texture, store->target, store->texture, store->format->internalFormat, desc->MostDetailedMip,
                    levels, 0, store->target == GL_TEXTURE_3D ? 1 : store->arraySize);
      view->ownsTexture = true;
    }
  } else {
    view->desc.Format = store->format->format;
    view->desc.ViewDimension = store->samples > 1 ? D3D11_SRV_DIMENSION_TEXTURE2DMS : D3D11_SRV_DIMENSION_TEXTURE2D;
    view->desc.MipLevels = store->mipLevels;
  }
  *out = view;
  return S_OK;
}

namespace {

// Shared by render-target and depth-stencil views: depth says which kind is wanted, and the format
// must agree. With no description the view keeps its default mip and layer.
template <class View, class Desc>
HRESULT CreateTargetView(ID3D11Resource* resource, const Desc* desc, bool depth, View** out) {
  D3D11TextureStore* store = D3D11_TextureStoreOf(resource);
  if (!store || store->staging || !store->texture || store->format->depth != depth || store->format->compressed)
    return E_INVALIDARG;
  auto* view = new View();
  view->resource = resource;
  resource->AddRef();
  view->texture = store->texture;
  if (desc) {
    view->desc = *desc;
    view->mip = desc->MipSlice;
    bool arrayView = store->target != GL_TEXTURE_2D && store->target != GL_TEXTURE_2D_MULTISAMPLE;
    // One slice is named by its index, so ArraySize 1 with FirstArraySlice 3 gives layer 3. Other
    // sizes give -1, which the range check below passes over.
    if (arrayView) view->layer = desc->ArraySize == 1 ? int(desc->FirstArraySlice) : -1;
    if (view->mip >= store->mipLevels || (view->layer >= 0 && UINT(view->layer) >= store->arraySize)) {
      view->Release();
      return E_INVALIDARG;
    }
  } else {
    view->desc.Format = store->format->format;
    // Provisional: both callers overwrite it when there is no description, since the two kinds of
    // view number their dimensions differently.
    view->desc.ViewDimension = 4;
  }
  *out = view;
  return S_OK;
}

}  // namespace

HRESULT D3D11Device::CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                            ID3D11RenderTargetView** out) {
  // Starts as null so that a refused request also sets the caller's pointer to null.
  D3D11RenderTargetView* view = nullptr;
  HRESULT result = CreateTargetView(resource, desc, false, &view);
  if (result == S_OK && !desc) {
    D3D11TextureStore* store = D3D11_TextureStoreOf(resource);
    view->desc.ViewDimension = store->samples > 1 ? D3D11_RTV_DIMENSION_TEXTURE2DMS : D3D11_RTV_DIMENSION_TEXTURE2D;
  }
  *out = view;
  return result;
}

HRESULT D3D11Device::CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                            ID3D11DepthStencilView** out) {
  D3D11DepthStencilView* view = nullptr;
  HRESULT result = CreateTargetView(resource, desc, true, &view);
  if (result == S_OK && !desc) {
    D3D11TextureStore* store = D3D11_TextureStoreOf(resource);
    view->desc.ViewDimension = store->samples > 1 ? D3D11_DSV_DIMENSION_TEXTURE2DMS : D3D11_DSV_DIMENSION_TEXTURE2D;
  }
  *out = view;
  return result;
}

// Each side is either on the GL side or in CPU memory, and each pairing has its own path below.
// Nothing is clipped: a copy that fails a check is dropped whole and without a report, as the
// method returns nothing.
void D3D11Context::CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y,
                                         UINT z, ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* box) {
  ++g_D3D11ContextCalls;
  D3D11TextureStore* to = D3D11_TextureStoreOf(destination);
  D3D11TextureStore* from = D3D11_TextureStoreOf(source);
  if (!to || !from) {
    // A copy between a texture and a buffer is dropped. With null resources ruled out too, two
    // missing stores mean two buffers, which makes the casts valid.
    if (to || from || !destination || !source) return;
    auto* target = static_cast<D3D11Buffer*>(destination);
    auto* origin = static_cast<D3D11Buffer*>(source);
    // The source may have vertex data still waiting in its shadow, and a GL copy would read the
    // old bytes, so all of it is sent first.
    D3D11_UploadDeferred(origin, origin->desc.ByteWidth);
    UINT begin = box ? box->left : 0, end = box ? box->right : origin->desc.ByteWidth;
    if (end <= begin || end > origin->desc.ByteWidth || x + (end - begin) > target->desc.ByteWidth) return;
    target->constantsKnown = false;  // written on the GL side
    // A buffer without a GL object has its bytes in the shadow alone, hence four pairings. The
    // last uses memmove because source and destination may be the same buffer and overlap.
    if (origin->buffer && target->buffer)
      glCopyNamedBufferSubData(origin->buffer, target->buffer, begin, x, end - begin);
    else if (origin->buffer)
      glGetNamedBufferSubData(origin->buffer, begin, end - begin, target->shadow.data() + x);
    else if (target->buffer)
      glNamedBufferSubData(target->buffer, x, end - begin, origin->shadow.data() + begin);
    else
      std::memmove(target->shadow.data() + x, origin->shadow.data() + begin, end - begin);
    return;
  }
  // Formats may differ as long as their pixels are equally large; bits are copied, not converted.
  if (to->format->bytesPerPixel != from->format->bytesPerPixel || to->samples != from->samples) return;
  Region source_ = BoxRegion(*from, sourceSubresource, box);
  // Taken whole for its mip and layer; the position then comes from the arguments and the size
  // from the source.
  Region target = WholeSubresource(*to, destinationSubresource);
  target.x = x;
  target.y = y;
  target.z = z;
  target.width = source_.width;
  target.height = source_.height;
  target.depth = source_.depth;
  if (!RegionFits(*from, source_) || !RegionFits(*to, target) || !SameRegionSize(source_, target)) return;
  if (!from->staging && !to->staging) {
    // GL has one z for both meanings: the depth slice in a volume, the layer or cube face
    // elsewhere.
    UINT fromZ = from->target == GL_TEXTURE_3D ? source_.z : source_.layer;
    UINT toZ = to->target == GL_TEXTURE_3D ? target.z : target.layer;
    glCopyImageSubData(from->texture, from->target, source_.mip, source_.x, source_.y, fromZ, to->texture, to->target,
                       target.mip, target.x, target.y, toZ, source_.width, source_.height, source_.depth);
  } else if (!from->staging) {
    // Room is what remains of the CPU image from the target address on: 4096 bytes into an image
    // of 65536 leaves 61440.
    UINT room = UINT(to->cpuImages[target.layer * to->mipLevels + target.mip].size());
    std::uint8_t* address = CpuAddress(*to, target);
    room -= UINT(address - to->cpuImages[target.layer * to->mipLevels + target.mip].data());
    Download(*from, source_, address, CpuRowPitch(*to, target.mip), CpuDepthPitch(*to, target.mip), room);
  } else if (!to->staging) {
    Upload(*to, target, CpuAddress(*from, source_), CpuRowPitch(*from, source_.mip), CpuDepthPitch(*from, source_.mip));
  } else {
    // Goes slice by slice because the two images may have different depth pitches.
    for (UINT slice = 0; slice < source_.depth; ++slice)
      CopyCpuRows(CpuAddress(*to, target) + std::size_t(slice) * CpuDepthPitch(*to, target.mip),
                  CpuRowPitch(*to, target.mip),
                  CpuAddress(*from, source_) + std::size_t(slice) * CpuDepthPitch(*from, source_.mip),
                  CpuRowPitch(*from, source_.mip), D3D11_RowPitch(from->format, source_.width),
                  RowsOf(from->format, source_.height));
  }
}

void D3D11Context::CopyResource(ID3D11Resource* destination, ID3D11Resource* source) {
  ++g_D3D11ContextCalls;
  D3D11TextureStore* to = D3D11_TextureStoreOf(destination);
  D3D11TextureStore* from = D3D11_TextureStoreOf(source);
  // Buffers go through the region copy with no box, which takes the whole source and drops mixed
  // or null pairs.
  if (!to || !from) {
    CopySubresourceRegion(destination, 0, 0, 0, 0, source, 0, nullptr);
    return;
  }
  if (to->width != from->width || to->height != from->height || to->mipLevels != from->mipLevels ||
      to->arraySize != from->arraySize)
    return;
  // Each subresource passes the region copy's own checks, and each nested call raises the call
  // counter again: 6 subresources count as 7 calls.
  for (UINT sub = 0; sub < from->mipLevels * from->arraySize; ++sub)
    CopySubresourceRegion(destination, sub, 0, 0, 0, source, sub, nullptr);
}

void D3D11Context::UpdateSubresource(ID3D11Resource* destination, UINT subresource, const D3D11_BOX* box,
                                     const void* data, UINT rowPitch, UINT depthPitch) {
  ++g_D3D11ContextCalls;
  // Only default-usage resources are updated this way. The access pointer needs no test, as a
  // resource that is not null has one.
  if (!destination || !data || !D3D11_UpdatableUsage(D3D11_CpuAccessOf(destination)->usage)) return;
  D3D11TextureStore* store = D3D11_TextureStoreOf(destination);
  if (!store) {
    auto* buffer = static_cast<D3D11Buffer*>(destination);
    UINT begin = box ? box->left : 0, end = box ? box->right : buffer->desc.ByteWidth;
    if (end <= begin || end > buffer->desc.ByteWidth) return;
    // The GL buffer, the shadow and the constants are separate copies of the same bytes and are
    // written together to stay equal. Data points at the first byte for begin, not at the start of
    // the buffer.
    if (buffer->buffer) glNamedBufferSubData(buffer->buffer, begin, end - begin, data);
    if (!buffer->shadow.empty()) std::memcpy(buffer->shadow.data() + begin, data, end - begin);
    if (!buffer->constants.empty()) {
      std::memcpy(buffer->constants.data() + begin, data, end - begin);
      // Only a write of the whole buffer makes all constants known. Writing 0 to 64 of 256 bytes
      // leaves the flag as it was, since the rest may still be unknown.
      if (begin == 0 && end == buffer->desc.ByteWidth) buffer->constantsKnown = true;
    }
    return;
  }
  Region region = BoxRegion(*store, subresource, box);
  if (!RegionFits(*store, region) || region.width == 0 || region.height == 0 || region.depth == 0) return;
  Upload(*store, region, data, rowPitch, depthPitch);
}

// Hands out the CPU copy and never maps GL memory, so the call does not wait for the GPU; Unmap
// sends writes on.
HRESULT D3D11Context::Map(ID3D11Resource* resource, UINT subresource, UINT mapType, UINT,
                          D3D11_MAPPED_SUBRESOURCE* mapped) {
  ++g_D3D11ContextCalls;
  if (!resource || !mapped) return E_INVALIDARG;
  *mapped = D3D11_MAPPED_SUBRESOURCE{};
  D3D11CpuAccess* access = D3D11_CpuAccessOf(resource);
  // The range test must come first, as it guards the index that follows. A subresource already
  // mapped is refused until it is unmapped.
  if (subresource >= access->mapped.size() || access->mapped[subresource] ||
      !D3D11_MapTypeFits(access->usage, access->cpuAccess, mapType))
    return E_INVALIDARG;
  D3D11TextureStore* store = D3D11_TextureStoreOf(resource);
  if (!store) {
    auto* buffer = static_cast<D3D11Buffer*>(resource);
    if (buffer->shadow.empty() || subresource != 0) return E_INVALIDARG;
    // Set only after the last check, so a refused Map does not leave the buffer marked as mapped.
    access->mapped[0] = true;
    // A discarded buffer's old contents are undefined: they are not cleared.
    buffer->discarded = mapType == D3D11_MAP_WRITE_DISCARD;
    mapped->pData = buffer->shadow.data();
    mapped->RowPitch = mapped->DepthPitch = buffer->desc.ByteWidth;
    return S_OK;
  }
  if (store->cpuImages.empty() || subresource >= store->cpuImages.size()) return E_INVALIDARG;
  access->mapped[subresource] = true;
  // Mips run fastest in the numbering: with 4 mips, subresource 6 is mip 2 of layer 1.
  UINT mip = subresource % store->mipLevels;
  mapped->pData = store->cpuImages[subresource].data();
  mapped->RowPitch = CpuRowPitch(*store, mip);
  mapped->DepthPitch = CpuDepthPitch(*store, mip);
  return S_OK;
}

void D3D11Context::Unmap(ID3D11Resource* resource, UINT subresource) {
  ++g_D3D11ContextCalls;
  D3D11CpuAccess* access = D3D11_CpuAccessOf(resource);
  if (!access || subresource >= access->mapped.size() || !access->mapped[subresource]) return;
  access->mapped[subresource] = false;
  D3D11TextureStore* store = D3D11_TextureStoreOf(resource);
  if (!store) {
    auto* buffer = static_cast<D3D11Buffer*>(resource);
    // If either copy is absent there is nothing to bring up to date.
    if (!buffer->buffer || buffer->shadow.empty()) return;
    // The flags must equal the vertex flag exactly: a buffer with a further use is uploaded at
    // once, since only vertex data is left for the draws.
    if (buffer->discarded && buffer->desc.BindFlags == D3D11_BIND_VERTEX_BUFFER) {
      // Uploaded by the draws, as far as they read.
      buffer->uploadDeferred = true;
      // Zero makes the next D3D11_UploadDeferred give up the old contents and start from the
      // beginning of the shadow.
      buffer->uploadedBytes = 0;
    } else if (buffer->discarded) {
      // Write-discard gives the buffer new storage, so a draw still reading
      // the old contents is not waited for.
      glNamedBufferData(buffer->buffer, buffer->desc.ByteWidth, buffer->shadow.data(), GL_STREAM_DRAW);
    } else {
      // Sends the whole shadow, including whatever an earlier discard had left waiting, so nothing
      // remains deferred.
      glNamedBufferSubData(buffer->buffer, 0, buffer->desc.ByteWidth, buffer->shadow.data());
      buffer->uploadDeferred = false;
    }
    buffer->discarded = false;
    // A constant buffer is never deferred: it holds all of the shadow now.
    if (buffer->desc.BindFlags & D3D11_BIND_CONSTANT_BUFFER) buffer->constantsKnown = true;
    return;
  }
  // Staging images are themselves the texture, so there is nothing to send. For others the whole
  // subresource is uploaded, however little was written.
  if (store->staging || subresource >= store->cpuImages.size()) return;
  Region region = WholeSubresource(*store, subresource);
  Upload(*store, region, store->cpuImages[subresource].data(), CpuRowPitch(*store, region.mip),
         CpuDepthPitch(*store, region.mip));
}

// Blits one whole subresource to another through the context's two scratch framebuffers, letting
// GL average or pick the samples.
void D3D11Context::ResolveSubresource(ID3D11Resource* destination, UINT destinationSubresource, ID3D11Resource* source,
                                      UINT sourceSubresource, DXGI_FORMAT) {
  ++g_D3D11ContextCalls;
  D3D11TextureStore* to = D3D11_TextureStoreOf(destination);
  D3D11TextureStore* from = D3D11_TextureStoreOf(source);
  if (!to || !from || to->staging || from->staging || to->samples != 1) return;
  Region target = WholeSubresource(*to, destinationSubresource);
  Region origin = WholeSubresource(*from, sourceSubresource);
  if (!RegionFits(*to, target) || !RegionFits(*from, origin) || !SameRegionSize(target, origin)) return;
  GLuint read = scratchFramebuffers[0], draw = scratchFramebuffers[1];
  auto attach = [](GLuint framebuffer, const D3D11TextureStore& store, const Region& region) {
    GLenum point = store.format->depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0;
    // A combined format has to sit on the combined attachment point. The point is returned so that
    // the same one can be emptied after the blit.
    if (store.format->depth && store.format->pixelFormat == GL_DEPTH_STENCIL) point = GL_DEPTH_STENCIL_ATTACHMENT;
    // Attaching an array or cube without naming a layer would attach all its layers, so those go
    // through the layer call.
    if (store.target == GL_TEXTURE_2D || store.target == GL_TEXTURE_2D_MULTISAMPLE)
      glNamedFramebufferTexture(framebuffer, point, store.texture, region.mip);
    else
      glNamedFramebufferTextureLayer(framebuffer, point, store.texture, region.mip, region.layer);
    return point;
  };
  GLenum point = attach(read, *from, origin);
  attach(draw, *to, target);
  GLbitfield mask = from->format->depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT;
  // The scissor test also clips blits and would cut the resolve down to the last scissor
  // rectangle.
  glDisable(GL_SCISSOR_TEST);
  // GL demands equal sizes when a multisampled framebuffer is blitted, ensured by SameRegionSize
  // above, and nearest filtering for depth.
  glBlitNamedFramebuffer(read, draw, 0, 0, origin.width, origin.height, 0, 0, target.width, target.height, mask,
                         GL_NEAREST);
  // Detached so that a depth texture left behind does not join a later colour resolve and make the
  // framebuffer incomplete.
  glNamedFramebufferTexture(read, point, 0, 0);
  glNamedFramebufferTexture(draw, point, 0, 0);
}

// The map type must suit both the usage and the CPU flags: a staging resource with read access
// alone allows MAP_READ but not MAP_READ_WRITE. Default and immutable resources cannot be mapped.
bool D3D11_MapTypeFits(UINT usage, UINT cpuAccess, UINT mapType) {
  const bool read = cpuAccess & D3D11_CPU_ACCESS_READ, write = cpuAccess & D3D11_CPU_ACCESS_WRITE;
  switch (usage) {
    case D3D11_USAGE_DYNAMIC:
      return write && (mapType == D3D11_MAP_WRITE_DISCARD || mapType == D3D11_MAP_WRITE_NO_OVERWRITE);
    case D3D11_USAGE_STAGING:
      return (mapType == D3D11_MAP_READ && read) || (mapType == D3D11_MAP_WRITE && write) ||
             (mapType == D3D11_MAP_READ_WRITE && read && write);
    default: return false;
  }
}

// Sends only the part of the shadow not sent yet. For 1024 bytes, a first request for 256 sends 0
// to 256, one for 100 then sends nothing, and one for 400 sends the 144 bytes from 256 on.
void D3D11_UploadDeferred(D3D11Buffer* buffer, UINT bytes) {
  if (!buffer || !buffer->uploadDeferred || !buffer->buffer) return;
  bytes = std::min(bytes, buffer->desc.ByteWidth);
  if (bytes > buffer->uploadedBytes) {
    // The old contents are given up before the first upload of the new, so
    // a draw still reading them need not be waited for.
    if (buffer->uploadedBytes == 0) glInvalidateBufferData(buffer->buffer);
    glNamedBufferSubData(buffer->buffer, buffer->uploadedBytes, bytes - buffer->uploadedBytes,
                         buffer->shadow.data() + buffer->uploadedBytes);
    buffer->uploadedBytes = bytes;
  }
  // Until the last byte is sent the buffer stays deferred, so a later draw that reads further can
  // still fetch the rest.
  if (buffer->uploadedBytes == buffer->desc.ByteWidth) buffer->uploadDeferred = false;
}

bool D3D11_UpdatableUsage(UINT usage) { return usage == D3D11_USAGE_DEFAULT; }

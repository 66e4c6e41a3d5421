// Surfaces, textures and buffers: creation in the three pools, their
// descriptions, and the lock rules of each pool.
#include <cstring>

#include "platform/d3d9/D3D9_Internal.h"

using namespace GLTexture;

namespace {

// The most one resource may hold, so that every size and offset of its
// levels fits 32 bits.
constexpr std::uint64_t kMaxResourceBytes = std::uint64_t(1) << 30;

// These are the pools that get no GL object: Create marks their store as staging, and MakeBuffer
// skips glCreateBuffers for them.
bool IsCpuPool(D3DPOOL pool) { return pool == D3DPOOL_SYSTEMMEM || pool == D3DPOOL_SCRATCH; }

// Direct3D 9's rules for a usage in a pool: targets only in the default
// pool, nothing dynamic in the managed one.
bool PoolAllows(D3DPOOL pool, DWORD usage) {
  // Pools compare as numbers with D3DPOOL_SCRATCH as the highest, so a larger value cast to
  // D3DPOOL stops here.
  if (pool > D3DPOOL_SCRATCH) return false;
  if (pool != D3DPOOL_DEFAULT && (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))) return false;
  return !(pool == D3DPOOL_MANAGED && (usage & D3DUSAGE_DYNAMIC));
}

// The texture object comes first and its image second, because the image is a member of the
// texture. When Create refuses, Release drops the half-made object and *out stays null. A null
// format needs no check here, as Create turns it down.
template <class Texture>
HRESULT MakeTexture(const D3D9FormatInfo* format, GLenum target, UINT width, UINT height, UINT depth, UINT levels,
                    UINT layers, DWORD usage, D3DPOOL pool, Texture** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  auto* texture = new Texture();
  HRESULT result = texture->image.Create(format, target, width, height, depth, levels, layers, usage, pool);
  if (result != D3D_OK) {
    texture->Release();
    return result;
  }
  *out = texture;
  return D3D_OK;
}

}  // namespace

// A staging image has texture name 0 and nothing to delete. For the others a GL context must be
// current when the image dies.
D3D9Image::~D3D9Image() {
  if (store.texture) glDeleteTextures(1, &store.texture);
}

// Arguments are checked before a member is written, so a refused call leaves the image as it was;
// only a failing AllocateStorage comes later, with the members already set. A levels value of 0
// asks for the whole chain: a 256x64 2D image then gets 9 levels, from 256 wide down to 1.
HRESULT D3D9Image::Create(const D3D9FormatInfo* format, GLenum target, UINT width, UINT height, UINT depth, UINT levels,
                          UINT layers, DWORD usage_, D3DPOOL pool_) {
  if (!format || width == 0 || height == 0 || depth == 0 || width > 16384 || height > 16384 || depth > 2048 ||
      !PoolAllows(pool_, usage_))
    return D3DERR_INVALIDCALL;
  if ((usage_ & D3DUSAGE_DEPTHSTENCIL) != 0 && !format->depth) return D3DERR_INVALIDCALL;
  if ((usage_ & D3DUSAGE_RENDERTARGET) && (format->depth || format->compressed)) return D3DERR_INVALIDCALL;
  // Together with PoolAllows this keeps depth formats out of the managed pool altogether: with the
  // depth-stencil usage PoolAllows refuses them, without it this line does.
  if (format->depth && !(usage_ & D3DUSAGE_DEPTHSTENCIL) && !IsCpuPool(pool_)) return D3DERR_INVALIDCALL;
  if (format->compressed && target == GL_TEXTURE_3D) return D3DERR_INVALIDCALL;
  // The first factor is widened so that the whole product is computed in 64 bits. With packed rows
  // of 4 bytes per texel, 16384x16384 gives exactly 2^30 and passes, while a cube of edge 8192
  // gives 6 * 2^28 and fails. Only the top level is counted.
  if (std::uint64_t(RowPitch(format, width)) * RowsOf(format, height) * depth * layers > kMaxResourceBytes)
    return D3DERR_OUTOFVIDEOMEMORY;
  UINT fullCount = FullMipCount(width, height, target == GL_TEXTURE_3D ? depth : 1);
  if (levels > fullCount) return D3DERR_INVALIDCALL;
  pool = pool_;
  usage = usage_;
  store.format = format;
  store.target = target;
  store.width = width;
  store.height = height;
  store.depth = depth;
  store.arraySize = layers;
  store.mipLevels = levels ? levels : fullCount;
  store.staging = IsCpuPool(pool);
  // One lock slot per subresource, so the level and layer counts have to be set by now.
  locks.assign(Subresources(), Lock{});
  if (KeepsCpuImages()) AllocateCpuImages(store);
  // CPU-pool images end here, with their CPU images allocated and no GL texture behind them.
  if (store.staging) return D3D_OK;
  if (!AllocateStorage(store)) return D3DERR_OUTOFVIDEOMEMORY;
  // The swizzle is texture state, so it is set once, after the storage exists. Depth formats keep
  // GL's default order.
  if (!format->depth) glTextureParameteriv(store.texture, GL_TEXTURE_SWIZZLE_RGBA, format->swizzle);
  return D3D_OK;
}

// Starts from the whole level, so a null rect keeps its full size. Empty and inverted rectangles
// are refused before the subtraction, which would otherwise turn into huge unsigned sizes. A rect
// of {8, 8, 24, 16} becomes x 8, y 8, 16 wide and 8 high. On false, *region may already be partly
// written.
bool D3D9Image::RegionOf(UINT subresource, const RECT* rect, Region* region) const {
  if (subresource >= Subresources()) return false;
  *region = WholeSubresource(store, subresource);
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top) return false;
    region->x = UINT(rect->left);
    region->y = UINT(rect->top);
    region->width = UINT(rect->right - rect->left);
    region->height = UINT(rect->bottom - rect->top);
  }
  region->z = 0;
  region->depth = store.target == GL_TEXTURE_3D ? region->depth : 1;
  // Compressed data comes in blocks of 4x4 texels, so a region can only begin at a block's corner:
  // x = 8 passes, x = 6 does not.
  if (store.format->compressed && (region->x % 4 || region->y % 4)) return false;
  return RegionFits(store, *region);
}

// The box counterpart of RegionOf. Its edges are unsigned, so there is no test for negative
// values, and no block test is needed for volumes because Create refuses compressed formats for 3D
// targets.
bool D3D9Image::BoxOf(UINT subresource, const D3DBOX* box, Region* region) const {
  if (subresource >= Subresources()) return false;
  *region = WholeSubresource(store, subresource);
  if (box) {
    if (box->Right <= box->Left || box->Bottom <= box->Top || box->Back <= box->Front) return false;
    *region = {region->mip,
               region->layer,
               box->Left,
               box->Top,
               box->Front,
               box->Right - box->Left,
               box->Bottom - box->Top,
               box->Back - box->Front};
  }
  return RegionFits(store, *region);
}

// Expects a region that RegionOf or BoxOf has accepted, as it checks only the subresource itself.
// The pointer it hands out leads into the CPU copy of that subresource and is good until Unlock.
// One subresource holds one lock at a time; a second is refused, while other levels and faces stay
// free to lock.
HRESULT D3D9Image::LockRegion(UINT subresource, const Region& region, DWORD flags, void** bits, INT* rowPitch,
                              INT* slicePitch) {
  if (!bits || subresource >= Subresources() || locks[subresource].held) return D3DERR_INVALIDCALL;
  *bits = nullptr;
  bool defaultPool = pool == D3DPOOL_DEFAULT;
  // Without dynamic usage a default-pool image locks only if its lockable flag was set, as
  // D3D9_CreateSurface does on request.
  if (defaultPool && !(usage & D3DUSAGE_DYNAMIC) && !lockable) return D3DERR_INVALIDCALL;
  if (store.cpuImages.empty()) store.cpuImages.resize(Subresources());
  std::vector<std::uint8_t>& cpu = store.cpuImages[subresource];
  // Space is made for the whole subresource even when the lock covers a corner of it, so pitches
  // and offsets are worked out the same way in each pool. It must exist before CpuAddress points
  // into it. A discarding lock that gets a new copy sees zeros.
  if (cpu.empty()) cpu.assign(std::size_t(CpuDepthPitch(store, region.mip)) * store.LevelDepth(region.mip), 0);
  std::uint8_t* address = CpuAddress(store, region);
  // The GL texture holds a default-pool image; read what the lock covers.
  if (defaultPool && !(flags & D3DLOCK_DISCARD))
    Download(store, region, address, CpuRowPitch(store, region.mip), CpuDepthPitch(store, region.mip),
             UINT(cpu.size() - std::size_t(address - cpu.data())));
  // Unlock gets no region or flags from its caller and relies on this record. It is written after
  // the last refusal, so a refused lock leaves the slot as it was.
  locks[subresource] = Lock{true, flags, region};
  *bits = address;
  if (rowPitch) *rowPitch = INT(CpuRowPitch(store, region.mip));
  if (slicePitch) *slicePitch = INT(CpuDepthPitch(store, region.mip));
  return D3D_OK;
}

HRESULT D3D9Image::Unlock(UINT subresource) {
  if (subresource >= Subresources() || !locks[subresource].held) return D3DERR_INVALIDCALL;
  // Copied out first, because clearing the slot wipes the region and flags that the upload needs.
  Lock lock = locks[subresource];
  locks[subresource] = Lock{};
  // Managed images pass here too: each writing lock brings their GL texture back in step with the
  // CPU copy, which is why LockRegion downloads nothing for them. Only the locked region goes up,
  // and nothing written under D3DLOCK_READONLY does.
  if (!store.staging && !(lock.flags & D3DLOCK_READONLY))
    Upload(store, lock.region, CpuAddress(store, lock.region), CpuRowPitch(store, lock.region.mip),
           CpuDepthPitch(store, lock.region.mip));
  // A default-pool image lives in its GL texture: the copy its lock read or
  // wrote goes once the lock ends.
  if (!KeepsCpuImages()) std::vector<std::uint8_t>().swap(store.cpuImages[subresource]);
  return D3D_OK;
}

// Takes no layer, since the six faces of a cube level have the same size and format.
D3DSURFACE_DESC D3D9_SurfaceDesc(const D3D9Image& image, UINT level) {
  return D3DSURFACE_DESC{image.store.format->format,
                         D3DRTYPE_SURFACE,
                         image.usage,
                         image.pool,
                         D3DMULTISAMPLE_NONE,
                         0,
                         image.store.LevelWidth(level),
                         image.store.LevelHeight(level)};
}

HRESULT D3D9Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = D3D9_SurfaceDesc(*image, Level());
  return D3D_OK;
}

// Surfaces are single slices, so no slice pitch is asked for. If RegionOf refuses, *locked is left
// untouched.
HRESULT D3D9Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  Region region{};
  if (!locked || !image->RegionOf(subresource, rect, &region)) return D3DERR_INVALIDCALL;
  return image->LockRegion(subresource, region, flags, &locked->pBits, &locked->Pitch, nullptr);
}

// The cast to the interface comes before the conversion to void*, which loses the type: the caller
// must get the address of the interface part, not just that of the object.
void* D3D9Surface::Query(REFIID iid) {
  return iid == IID_IDirect3DSurface9 ? static_cast<IDirect3DSurface9*>(this) : nullptr;
}

// A surface made here owns its image through own, and image points at the same object, so other
// code can go through image whoever owns it. Failure shows twice: as null and as the code in
// *result.
D3D9Surface* D3D9_CreateSurface(UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool, bool lockable,
                                HRESULT* result) {
  const D3D9FormatInfo* info = D3D9_UsableFormat(format);
  auto* surface = new D3D9Surface();
  surface->own = std::make_unique<D3D9Image>();
  surface->image = surface->own.get();
  surface->image->lockable = lockable;
  *result =
      info ? surface->image->Create(info, GL_TEXTURE_2D, width, height, 1, 1, 1, usage, pool) : D3DERR_INVALIDCALL;
  if (*result == D3D_OK) return surface;
  surface->Release();
  return nullptr;
}

HRESULT D3D9Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (!desc || level >= image.store.mipLevels) return D3DERR_INVALIDCALL;
  *desc = D3D9_SurfaceDesc(image, level);
  return D3D_OK;
}

void* D3D9Texture::Query(REFIID iid) {
  return iid == IID_IDirect3DTexture9 ? static_cast<IDirect3DTexture9*>(this) : nullptr;
}

HRESULT D3D9CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (!desc || level >= image.store.mipLevels) return D3DERR_INVALIDCALL;
  *desc = D3D9_SurfaceDesc(image, level);
  return D3D_OK;
}

HRESULT D3D9VolumeTexture::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) {
  if (!desc || level >= image.store.mipLevels) return D3DERR_INVALIDCALL;
  *desc = D3DVOLUME_DESC{image.store.format->format,
                         D3DRTYPE_VOLUMETEXTURE,
                         image.usage,
                         image.pool,
                         image.store.LevelWidth(level),
                         image.store.LevelHeight(level),
                         image.store.LevelDepth(level)};
  return D3D_OK;
}

// Each texture class has its own image member, so the type tag must pick the right downcast. This
// holds only for textures of this implementation.
D3D9Image* D3D9_ImageOf(IDirect3DBaseTexture9* texture) {
  if (!texture) return nullptr;
  switch (texture->GetType()) {
    case D3DRTYPE_TEXTURE: return &static_cast<D3D9Texture*>(texture)->image;
    case D3DRTYPE_CUBETEXTURE: return &static_cast<D3D9CubeTexture*>(texture)->image;
    case D3DRTYPE_VOLUMETEXTURE: return &static_cast<D3D9VolumeTexture*>(texture)->image;
    default: return nullptr;
  }
}

// The caller writes into shadow, a full CPU copy of the buffer, and Unlock sends it on. Nothing is
// read back from GL, as shadow already holds the contents.
template <class Interface, class Desc>
HRESULT D3D9BufferObject<Interface, Desc>::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  // Comparing with desc.Size - offset avoids the wrap that offset + size could have; the offset
  // test before it keeps that difference from going below zero.
  if (locked || offset > desc.Size || (size && size > desc.Size - offset)) return D3DERR_INVALIDCALL;
  locked = true;
  lockOffset = offset;
  // A size of 0 means up to the end: in a buffer of 100 bytes, offset 80 locks the last 20.
  lockSize = size ? size : desc.Size - offset;
  // Discarding gives the buffer new storage only when it is dynamic.
  lockFlags = (desc.Usage & D3DUSAGE_DYNAMIC) ? flags : (flags & ~D3DLOCK_DISCARD);
  *data = shadow.data() + offset;
  return D3D_OK;
}

template <class Interface, class Desc>
HRESULT D3D9BufferObject<Interface, Desc>::Unlock() {
  if (!locked) return D3DERR_INVALIDCALL;
  locked = false;
  if (!buffer || (lockFlags & D3DLOCK_READONLY)) return D3D_OK;
  // New storage has none of the old contents, so the whole shadow goes up, not just the locked
  // range. Otherwise the locked bytes alone are replaced.
  if (lockFlags & D3DLOCK_DISCARD)
    glNamedBufferData(buffer, desc.Size, shadow.data(), GL_STREAM_DRAW);
  else
    glNamedBufferSubData(buffer, lockOffset, lockSize, shadow.data() + lockOffset);
  return D3D_OK;
}

namespace {

template <class Buffer, class Desc>
HRESULT MakeBuffer(const Desc& desc, Buffer** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Only the dynamic bit is passed on, so the target rules of PoolAllows play no part for buffers.
  if (desc.Size == 0 || !PoolAllows(desc.Pool, desc.Usage & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
  if (desc.Size > kMaxResourceBytes) return D3DERR_OUTOFVIDEOMEMORY;
  auto* buffer = new Buffer();
  buffer->desc = desc;
  buffer->shadow.assign(desc.Size, 0);
  if (!IsCpuPool(desc.Pool)) {
    // Takes out an earlier error, which the check below would otherwise blame on this buffer.
    glGetError();
    glCreateBuffers(1, &buffer->buffer);
    glNamedBufferData(buffer->buffer, desc.Size, buffer->shadow.data(),
                      (desc.Usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (glGetError() != GL_NO_ERROR) {
      buffer->Release();
      return D3DERR_OUTOFVIDEOMEMORY;
    }
  }
  *out = buffer;
  return D3D_OK;
}

}  // namespace

// MakeBuffer needs a pointer to the concrete class, and an interface's pointer-to-pointer does not
// convert to that, hence the local. It is still null after a failure.
HRESULT D3D9Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                       HANDLE* shared) {
  if (shared) return D3DERR_INVALIDCALL;
  D3D9VertexBuffer* buffer = nullptr;
  HRESULT result =
      MakeBuffer(D3DVERTEXBUFFER_DESC{D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf}, &buffer);
  if (out) *out = buffer;
  return result;
}

HRESULT D3D9Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** out, HANDLE* shared) {
  if (shared || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
  D3D9IndexBuffer* buffer = nullptr;
  HRESULT result = MakeBuffer(D3DINDEXBUFFER_DESC{format, D3DRTYPE_INDEXBUFFER, usage, pool, length}, &buffer);
  if (out) *out = buffer;
  return result;
}

HRESULT D3D9Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** out, HANDLE* shared) {
  if (shared) return D3DERR_INVALIDCALL;
  D3D9Texture* texture = nullptr;
  HRESULT result =
      MakeTexture(D3D9_UsableFormat(format), GL_TEXTURE_2D, width, height, 1, levels, 1, usage, pool, &texture);
  if (out) *out = texture;
  return result;
}

// The faces are six layers of one square image, so face f, level n is subresource f * levels + n.
HRESULT D3D9Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DCubeTexture9** out, HANDLE* shared) {
  if (shared) return D3DERR_INVALIDCALL;
  D3D9CubeTexture* texture = nullptr;
  HRESULT result =
      MakeTexture(D3D9_UsableFormat(format), GL_TEXTURE_CUBE_MAP, edge, edge, 1, levels, 6, usage, pool, &texture);
  if (out) *out = texture;
  return result;
}

// Target usages are refused here because the checks in Create do not look at the GL target for
// them.
HRESULT D3D9Device::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DVolumeTexture9** out, HANDLE* shared) {
  if (shared || (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))) return D3DERR_INVALIDCALL;
  D3D9VolumeTexture* texture = nullptr;
  HRESULT result =
      MakeTexture(D3D9_UsableFormat(format), GL_TEXTURE_3D, width, height, depth, levels, 1, usage, pool, &texture);
  if (out) *out = texture;
  return result;
}

HRESULT D3D9Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples, DWORD,
                                       BOOL lockable, IDirect3DSurface9** out, HANDLE* shared) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (shared || samples != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
  HRESULT result = D3D_OK;
  *out = D3D9_CreateSurface(width, height, format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, lockable != FALSE, &result);
  return result;
}

HRESULT D3D9Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                              DWORD, BOOL, IDirect3DSurface9** out, HANDLE* shared) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (shared || samples != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
  // Depth surfaces have no lockable argument; the format alone decides.
  bool lockable = format == D3DFMT_D16_LOCKABLE || format == D3DFMT_D32F_LOCKABLE;
  HRESULT result = D3D_OK;
  *out = D3D9_CreateSurface(width, height, format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, lockable, &result);
  return result;
}

HRESULT D3D9Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** out, HANDLE* shared) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Plain surfaces carry no usage, so Create also turns down depth formats for the default pool.
  if (shared || pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  HRESULT result = D3D_OK;
  // Plain surfaces lock in every pool they may live in.
  *out = D3D9_CreateSurface(width, height, format, 0, pool, true, &result);
  return result;
}

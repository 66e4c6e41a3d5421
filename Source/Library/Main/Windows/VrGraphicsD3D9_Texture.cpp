// The Direct3D 9 textures behind the graphs: creation (plain, mip-mapped,
// cube, drawable with its surfaces), release, the transfer of an image into
// them through the system-memory pools, the fill of drawable graphs, the
// compressed-image query and the read-back of a texture level.
#include <algorithm>
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"

namespace ViRer {

namespace {

// Creates the textures behind an image source, fills them and frees them; each tile's Direct3D
// objects hang from its BackEnd pointer. Creation must come first, since the transfers skip a tile
// whose BackEnd is null. An upload is clipped to each tile's used area. It then goes through a
// system-memory plane for a drawable image, a pool texture when a tile is covered whole, or a pool
// surface for a part of one. Textures live in the default pool, so pixels are written in system
// memory and copied over by the device. Methods that can fail return -1, and pool entries are
// handed back on failure too.
constexpr const char* kSourceFile = "..\\..\\..\\..\\..\\Source\\Library\\Main\\Windows\\VrGraphicsD3D9_Texture";

// Nulls the caller's own pointer, so a second release does nothing and CreateEntrySurfaces sees
// the slot as empty.
template <class Object>
void ReleaseAsync(Object*& object, int async) {
  if (object) D3D9Obj_Release_ASync(object, async);
  object = nullptr;
}

// An index outside the table gives D3DFMT_UNKNOWN instead of a read past its end.
// Graphics_D3D9_CreateHardwareTexture refuses that value, and DxtKind maps it to 0.
D3DFORMAT SourceFormat(const GRAPH_IMAGE_SOURCE* source) {
  const int kind = source->FormatIndex;
  return kind >= 0 && kind < D3D9_FORMAT_KIND_NUM ? GD3D9.FormatTable[kind] : D3DFMT_UNKNOWN;
}

// 1..5 for DXT1..DXT5, 0 for another format.
int DxtKind(D3DFORMAT format) {
  const D3DFORMAT dxt[] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};
  for (int i = 0; i < 5; ++i)
    if (dxt[i] == format) return i + 1;
  return 0;
}

// A MipCount of 0 or 1 both mean the single base level, so loops over the levels run at least
// once.
int Levels(const GRAPH_IMAGE_SOURCE* source) { return source->MipCount > 1 ? source->MipCount : 1; }
int Faces(const GRAPH_IMAGE_SOURCE* source) { return source->Format.CubeMap ? 6 : 1; }
// A side stops at 1 while the other goes on shrinking: 256 x 4 at level 3 is 32 x 1, because 4 >>
// 3 is 0 and is raised to 1.
int LevelSize(int size, int level) { return std::max(size >> level, 1); }

// The bytes of one level of a block image: 8 or 16 bytes per 4 x 4 block.
std::int64_t DxtLevelBytes(int kind, int width, int height) {
  // Partly covered blocks count as full ones. A 10 x 6 image of kind 1 has (10 + 3) / 4 = 3 blocks
  // across and (6 + 3) / 4 = 2 down, so 8 * 2 * 3 = 48 bytes. The 64-bit casts come before the
  // products so that large images don't overflow an int.
  return std::int64_t(kind == 1 ? 8 : 16) * ((std::int64_t(height) + 3) / 4) * ((std::int64_t(width) + 3) / 4);
}

// Builds what the tile's record lacks: a null member means not yet made, so the record must start
// zeroed and a repeated call keeps the existing textures and surfaces. The depth surface is the
// exception and is remade on each call for a flat drawable image. A failed creation puts null back
// in its member, which lets a later call try again.
int CreateEntrySurfaces(const GRAPH_IMAGE_SOURCE* source, GRAPHICS_D3D9_TEXTURE* t, const GRAPH_IMAGE_TEXTURE& entry,
                        D3DFORMAT format, int async) {
  const bool target = source->Format.Drawable != 0, cube = source->Format.CubeMap != 0;
  if (target && !cube) {
    UINT samples = source->Format.MultiSampleCount, quality = source->Format.MultiSampleQuality;
    // The call gets samples and quality by address and may change them, so the count is tested
    // again below rather than remembered from before.
    if (samples > 1) D3D9_CheckMultiSampleParam_ASync(format, &samples, &quality, 0, async);
    if (samples > 1 && !t->RenderSurface &&
        D3D9Dev_CreateRenderTarget_ASync(UINT(entry.TextureWidth), UINT(entry.TextureHeight), format,
                                         D3DMULTISAMPLE_TYPE(samples), quality, FALSE, &t->RenderSurface, nullptr,
                                         async) != D3D_OK) {
      t->RenderSurface = nullptr;
      WriteLogUTF16LE(u"書き込み専用サーフェスの作成に失敗しました\n");
      return -1;
    }
    // Direct3D 9 wants a depth surface with the same multisampling as the colour target. When one
    // of the image and the screen is multisampled and the other isn't, the image therefore gets a
    // depth surface of its own, even if the source didn't ask for one.
    const bool mine = samples > 1, screens = g_GraphicsScreen.SampleCount > 1;
    ReleaseAsync(t->DepthSurface, async);
    if (source->DepthBuffer || mine != screens) {
      // The clamp keeps the index on the three depth entries that start at D3D9_DEPTH_KIND_16,
      // whatever DepthFormat holds: -1 gives the first and 7 the third.
      const int depthKind = D3D9_DEPTH_KIND_16 + std::clamp(source->DepthFormat, 0, 2);
      if (D3D9Dev_CreateDepthStencilSurface_ASync(UINT(entry.TextureWidth), UINT(entry.TextureHeight),
                                                  GD3D9.FormatTable[depthKind], D3DMULTISAMPLE_TYPE(mine ? samples : 0),
                                                  mine ? quality : 0, FALSE, &t->DepthSurface, nullptr,
                                                  async) != D3D_OK) {
        t->DepthSurface = nullptr;
        WriteLogUTF16LE(u"書き込み専用マルチサンプル深度サーフェスの作成に失敗しました\n");
        return -1;
      }
    }
  }
  const UINT levels = UINT(Levels(source));
  const DWORD usage = target ? D3DUSAGE_RENDERTARGET : 0;
  // The cube texture takes its one edge length from TextureWidth; TextureHeight isn't used here.
  if (cube && !t->CubeTexture &&
      D3D9Dev_CreateCubeTexture_ASync(UINT(entry.TextureWidth), levels, usage, format, D3DPOOL_DEFAULT, &t->CubeTexture,
                                      nullptr, async) != D3D_OK) {
    t->CubeTexture = nullptr;
    WriteLogUTF16LE(u"キューブマップテクスチャの作成に失敗しました\n");
    return -1;
  }
  if (!cube && !t->Texture &&
      D3D9Dev_CreateTexture_ASync(UINT(entry.TextureWidth), UINT(entry.TextureHeight), levels, usage, format,
                                  D3DPOOL_DEFAULT, &t->Texture, nullptr, async) != D3D_OK) {
    t->Texture = nullptr;
    WriteLogUTF16LE(u"テクスチャの作成に失敗しました\n");
    return -1;
  }
  // Level 0 of each face is kept as a surface, and each such surface holds a reference of its own
  // that must be released besides the texture's. A flat texture has one face, so only Surfaces[0]
  // is filled.
  for (int face = 0; face < Faces(source); ++face) {
    if (t->Surfaces[face]) continue;
    const int got =
        cube ? D3D9CubeTex_GetCubeMapSurface_ASync(t->CubeTexture, D3DCUBEMAP_FACES(face), 0, &t->Surfaces[face], async)
             : D3D9Tex_GetSurfaceLevel_ASync(t->Texture, 0, &t->Surfaces[0], async);
    if (got != D3D_OK) {
      t->Surfaces[face] = nullptr;
      WriteLogUTF16LE(cube ? u"キューブテクスチャのサーフェスアドレスの取得に失敗しました\n"
                           : u"テクスチャのサーフェスアドレスの取得に失敗しました\n");
      return -1;
    }
  }
  // New default-pool memory has undefined contents, so drawable surfaces are cleared to zero,
  // alpha included. The loop also covers surfaces kept from an earlier call, so calling creation
  // again wipes what was drawn in them.
  if (target)
    for (IDirect3DSurface9* surface : t->Surfaces)
      if (surface) D3D9Dev_ColorFill_ASync(surface, nullptr, 0, async);
  return 0;
}

// ---- the transfer

struct LevelLock {
  // Points at the top left of the locked rectangle, not of the level, so writers count rows and
  // columns from the rectangle's corner.
  BYTE* bits;
  int pitch;
};

// Where one level of one face is written: a pool surface (partial writes,
// copied with UpdateSurface), a pool texture (whole writes, copied with
// UpdateTexture once all are written).
struct TransferTarget {
  GRAPHICS_D3D9_TEXTURE* texture;
  int cube;
  // Null selects the pool surface path in WithLockedLevel. Otherwise this is borrowed from the
  // texture pool, and TransferEntry returns it.
  IDirect3DBaseTexture9* poolTexture;  // whole transfers
  int async;
  const char16_t* poolFailure;  // logged when no pool surface can come (null: the pool's own line)
};

// The output is filled even when the lock fails, so callers must test the result before they touch
// the bits. The static casts rely on t.cube matching the kind of pool texture that was fetched.
int LockPoolTextureLevel(const TransferTarget& t, int face, int level, const RECT* rect, LevelLock* out) {
  D3DLOCKED_RECT locked{};
  const int result =
      t.cube ? D3D9CubeTex_LockRect_ASync(static_cast<IDirect3DCubeTexture9*>(t.poolTexture), D3DCUBEMAP_FACES(face),
                                          UINT(level), &locked, rect, D3DLOCK_DISCARD, t.async)
             : D3D9Tex_LockRect_ASync(static_cast<IDirect3DTexture9*>(t.poolTexture), UINT(level), &locked, rect,
                                      D3DLOCK_DISCARD, t.async);
  *out = LevelLock{static_cast<BYTE*>(locked.pBits), locked.Pitch};
  return result == D3D_OK ? 0 : -1;
}

void UnlockPoolTextureLevel(const TransferTarget& t, int face, int level) {
  if (t.cube)
    D3D9CubeTex_UnlockRect_ASync(static_cast<IDirect3DCubeTexture9*>(t.poolTexture), D3DCUBEMAP_FACES(face),
                                 UINT(level), t.async);
  else
    D3D9Tex_UnlockRect_ASync(static_cast<IDirect3DTexture9*>(t.poolTexture), UINT(level), t.async);
}

// The surface comes back with a reference added, which the caller must release; null means the
// level couldn't be had.
IDirect3DSurface9* LevelSurface(const TransferTarget& t, int face, int level) {
  IDirect3DSurface9* surface = nullptr;
  const int result = t.cube ? D3D9CubeTex_GetCubeMapSurface_ASync(t.texture->CubeTexture, D3DCUBEMAP_FACES(face),
                                                                  UINT(level), &surface, t.async)
                            : D3D9Tex_GetSurfaceLevel_ASync(t.texture->Texture, UINT(level), &surface, t.async);
  return result == D3D_OK ? surface : nullptr;
}

// Runs `write` on the locked level: directly in the pool texture, or in a
// pool surface that is then copied into the texture's level at the rect.
template <class Write>
int WithLockedLevel(const TransferTarget& t, int face, int level, int levelWidth, int levelHeight, const RECT& rect,
                    D3DFORMAT format, const char16_t* lockFailure, Write write) {
  LevelLock lock{};
  // With a pool texture the data stays in system memory after the unlock. The copy to the real
  // texture is left to TransferEntry, which makes it once for all faces and levels.
  if (t.poolTexture) {
    if (LockPoolTextureLevel(t, face, level, &rect, &lock) != 0) {
      WriteLogUTF16LE(lockFailure);
      return -1;
    }
    write(lock);
    UnlockPoolTextureLevel(t, face, level);
    return 0;
  }
  // The surface is asked for at the size of the whole level, not of the rectangle, so the same
  // coordinates serve for the lock, the source of the copy and its destination.
  const int index = Graphics_D3D9_WaitSysMemSurface(levelWidth, levelHeight, format, t.async, t.poolFailure);
  // Nothing was borrowed at this point, so there is nothing to hand back. Each exit below returns
  // the surface to the pool.
  if (index < 0) return -1;
  IDirect3DSurface9* pool = GD3D9.SurfacePool[index].Surface;
  D3DLOCKED_RECT locked{};
  if (D3D9Surf_LockRect_ASync(pool, &locked, &rect, D3DLOCK_DISCARD, t.async) != D3D_OK) {
    Graphics_D3D9_ReturnSysMemSurface(index, t.async);
    WriteLogUTF16LE(lockFailure);
    return -1;
  }
  write(LevelLock{static_cast<BYTE*>(locked.pBits), locked.Pitch});
  // The unlock has to come before UpdateSurface, which Direct3D refuses while the source is
  // locked.
  D3D9Surf_UnlockRect_ASync(pool, t.async);
  IDirect3DSurface9* destination = LevelSurface(t, face, level);
  int result = -1;
  if (destination) {
    // The copy lands where it was written: a rectangle from (16, 8) to (48, 40) goes to (16, 8) in
    // the level, and the rest of the level keeps its pixels.
    const POINT at{rect.left, rect.top};
    result = D3D9Dev_UpdateSurface_ASync(pool, &rect, destination, &at, t.async) == D3D_OK ? 0 : -1;
    D3D9Obj_Release_ASync(destination, t.async);
  }
  Graphics_D3D9_ReturnSysMemSurface(index, t.async);
  return result;
}

// One tile's share of an upload. The part and the place have the same size but different origins.
// The images are borrowed, and color may be null, which is allowed only for block copies.
struct TransferJob {
  const GRAPH_IMAGE_SOURCE* source;
  const GRAPH_IMAGE_TEXTURE* entry;
  RECT part;   // in the image
  RECT place;  // in the texture
  const BASEIMAGE* image;
  const BASEIMAGE* alpha;
  D3DFORMAT format;
  const COLOR_FORMAT* color;
};

// Compares with the texture's full size, not its used size. A tile that uses 100 of 128 columns is
// clipped to 100 and so is never whole, which keeps it on the partial path where its edges are
// padded.
bool WholeTexture(const TransferJob& j) {
  return j.place.left == 0 && j.place.top == 0 && j.place.right == j.entry->TextureWidth &&
         j.place.bottom == j.entry->TextureHeight;
}

std::int64_t FaceBytes(const BASEIMAGE* image) {
  // Only the header is copied, and its face count is cleared so that the computed size covers a
  // single face. A negative size becomes 0.
  BASEIMAGE one = *image;
  one.cubeFaceCount = 0;
  return std::max(ComputeBaseImageDataSize(&one), 0);
}

// Faces lie one after another in the image's memory, so face n starts n face sizes in.
const BYTE* FacePixels(const BASEIMAGE* image, int face) { return image->pixels + FaceBytes(image) * face; }

// Converts one face of the part into the memory at bits, starting at its first byte. An alpha
// image without pixels is treated as absent, and its pitch and format are then passed as zero and
// null. For a cube map the alpha image is stepped face by face as well, by its own face size.
void ConvertPart(const TransferJob& j, int face, BYTE* bits, int pitch) {
  const BYTE* alphaPixels = j.alpha && j.alpha->pixels ? FacePixels(j.alpha, face) : nullptr;
  ConvertImagePixels(bits, pitch, j.color, FacePixels(j.image, face), j.image->pitch, &j.image->format, alphaPixels,
                     alphaPixels ? j.alpha->pitch : 0, alphaPixels ? &j.alpha->format : nullptr, 0, 0, &j.part,
                     j.source->Format.UseTransColor, j.source->TransColor, 0, 0, 0);
}

// The extra column and row past the used part of a tile copy its edge.
void PadEdges(BYTE* bits, int pitch, int width, int height, bool column, bool row, int bytes) {
  // The column goes first, because the row copy below is one pixel wider when a column was added
  // and so takes the corner from it. With a width of 3 and 4 bytes a pixel, bytes 8 to 11 of each
  // line are repeated at 12 to 15. The locked rectangle must already include the extra pixels.
  if (column && (bytes == 2 || bytes == 4))
    for (int y = 0; y < height; ++y) {
      BYTE* line = bits + std::int64_t(y) * pitch;
      std::memcpy(line + std::int64_t(width) * bytes, line + std::int64_t(width - 1) * bytes, std::size_t(bytes));
    }
  if (row) {
    const std::int64_t rowBytes = std::int64_t(width + (column ? 1 : 0)) * bytes;
    std::memcpy(bits + std::int64_t(height) * pitch, bits + std::int64_t(height - 1) * pitch, std::size_t(rowBytes));
  }
}

// Block images into a texture of the same block format, level for level.
int CopyBlocks(const TransferJob& j, const TransferTarget& t, int levels) {
  // Relies on TransferEntry having checked that the place is the whole texture, the block kinds
  // agree and the image has enough levels; nothing is checked again here.
  const int kind = DxtKind(j.format);
  for (int face = 0; face < Faces(j.source); ++face) {
    const BYTE* from = FacePixels(j.image, face);
    for (int level = 0; level < levels; ++level) {
      const int w = LevelSize(j.entry->TextureWidth, level), h = LevelSize(j.entry->TextureHeight, level);
      // A height of 4 gives the bytes of one row of blocks. For a 16 x 16 level of kind 1 that is
      // 32 bytes, copied for 4 rows.
      const std::int64_t rowBytes = DxtLevelBytes(kind, w, 4), rows = (h + 3) / 4;
      const RECT rect{0, 0, w, h};
      const int result =
          WithLockedLevel(t, face, level, w, h, rect, j.format,
                          t.cube ? u"キューブマップミップマップテクスチャのロックに失敗しました\n"
                                 : u"ミップマップテクスチャのロックに失敗しました\n",
                          [&](const LevelLock& lock) {
                            // Rows here are rows of blocks, since Direct3D gives the pitch of a
                            // block format per row of blocks. The image has no gaps between its
                            // rows but the lock may, so each is copied on its own.
                            for (std::int64_t y = 0; y < rows; ++y)
                              std::memcpy(lock.bits + y * lock.pitch, from + y * rowBytes, std::size_t(rowBytes));
                          });
      if (result != 0) return -1;
      // The next level follows directly in the image. Small levels still take a full block: 4 x 4,
      // 2 x 2 and 1 x 1 of kind 1 each advance by 8 bytes.
      from += DxtLevelBytes(kind, w, h);
    }
  }
  return 0;
}

int TransferSingleLevel(const TransferJob& j, const TransferTarget& t) {
  const int used = j.entry->UsedWidth, usedH = j.entry->UsedHeight;
  // Padding is added only where the place reaches the used edge and the texture has room beyond
  // it. With 100 of 128 columns used, a place from 60 to 100 locks 60 to 101, and column 39 of the
  // 40 written is repeated as column 40. Filtering at that edge then meets the same colour.
  const bool column = j.place.right == used && used < j.entry->TextureWidth;
  const bool row = j.place.bottom == usedH && usedH < j.entry->TextureHeight;
  const RECT rect{j.place.left, j.place.top, j.place.right + (column ? 1 : 0), j.place.bottom + (row ? 1 : 0)};
  const int width = int(j.place.right - j.place.left), height = int(j.place.bottom - j.place.top);
  for (int face = 0; face < Faces(j.source); ++face) {
    const int result =
        WithLockedLevel(t, face, 0, j.entry->TextureWidth, j.entry->TextureHeight, rect, j.format,
                        u"テクスチャのロックに失敗しました\n", [&](const LevelLock& lock) {
                          ConvertPart(j, face, lock.bits, lock.pitch);
                          PadEdges(lock.bits, lock.pitch, width, height, column, row, j.color->bytesPerPixel);
                        });
    if (result != 0) return -1;
  }
  return 0;
}

// Every level made from level 0 by halving, in a work area of two halves.
int TransferMipLevels(const TransferJob& j, const TransferTarget& t) {
  const int width = int(j.place.right - j.place.left), height = int(j.place.bottom - j.place.top);
  // The sides are rounded up to powers of two so that the levels halve evenly down to 1. The work
  // area starts zeroed, so what the image doesn't cover is zero: a 100 x 60 part sits in the top
  // left of 128 x 64.
  const std::int64_t w2 = std::int64_t(PowerOfTwoAtLeast(width)), h2 = std::int64_t(PowerOfTwoAtLeast(height));
  const int bytes = j.color->bytesPerPixel;
  const std::int64_t half = w2 * h2 * bytes;
  // More than 4 GiB for both halves is refused before the allocation and reported like a failed
  // one.
  BYTE* work = half * 2 <= (std::int64_t(1) << 32)
                   ? static_cast<BYTE*>(AllocTrackedMemoryZero(std::size_t(half * 2), kSourceFile, __LINE__))
                   : nullptr;
  if (!work) {
    WriteLogUTF16LE(u"テクスチャへ転送する画像を一時的に格納するメモリ領域の確保に失敗しました\n");
    return -1;
  }
  // Smaller levels keep the pitch of level 0, so one value serves both halves throughout.
  const int pitch = int(w2 * bytes);
  int result = 0;
  for (int face = 0; face < Faces(j.source) && result == 0; ++face) {
    // Each face starts again in the first half, over what the levels of the face before left
    // there.
    ConvertPart(j, face, work, pitch);
    // The levels halve the power-of-two area; each level's rectangle takes
    // as much of it as fits (never more than the lock covers).
    int w = int(w2), h = int(h2);
    for (int level = 0; level < Levels(j.source) && result == 0; ++level) {
      // Even levels use the first half and odd ones the second, so a level is always read from the
      // half it isn't written to.
      BYTE* current = work + (level % 2) * half;
      if (level > 0) {
        // At this call w and h still hold the size of the level above, which is the source; they
        // are halved only afterwards.
        HalveImageForMipmap(j.color, current, pitch, work + ((level - 1) % 2) * half, pitch, 0, 0, 0, 0, w, h);
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
      }
      RECT rect{j.place.left >> level, j.place.top >> level, j.place.right >> level, j.place.bottom >> level};
      // Keeps the rectangle from being empty once the shift reaches zero. For a place from 0 to
      // 100, level 3 has 12 columns and level 7 has 100 >> 7 = 0, raised to 1.
      if (rect.right <= rect.left) rect.right = rect.left + 1;
      if (rect.bottom <= rect.top) rect.bottom = rect.top + 1;
      // For 100 columns in a 128-wide work area, level 1 is 64 wide but its rectangle only 50, so
      // 50 columns are copied.
      const int copyW = std::min(w, int(rect.right - rect.left)), copyH = std::min(h, int(rect.bottom - rect.top));
      result =
          WithLockedLevel(t, face, level, LevelSize(j.entry->TextureWidth, level),
                          LevelSize(j.entry->TextureHeight, level), rect, j.format,
                          t.cube ? u"キューブマップミップマップテクスチャのロックに失敗しました\n"
                                 : u"ミップマップテクスチャのロックに失敗しました\n",
                          [&](const LevelLock& lock) {
                            for (int y = 0; y < copyH; ++y)
                              std::memcpy(lock.bits + std::int64_t(y) * lock.pitch, current + std::int64_t(y) * pitch,
                                          std::size_t(std::int64_t(copyW) * bytes));
                          });
    }
  }
  // A failure ends both loops instead of returning, so the work area is freed here in either case.
  FreeTrackedMemory(work);
  return result;
}

// One texture entry's part of the transfer.
int TransferEntry(const TransferJob& j, GRAPHICS_D3D9_TEXTURE* texture, int async) {
  const int textureDxt = DxtKind(j.format), imageDxt = j.image->format.kind;
  const bool whole = WholeTexture(j);
  // Blocks are copied untouched only for a whole texture with the same kind and at least as many
  // levels in the image as in the texture; extra image levels are ignored.
  const bool blocks = whole && imageDxt >= 1 && imageDxt <= 5 && imageDxt == textureDxt &&
                      std::max(j.image->mipCount, 1) >= Levels(j.source);
  // A block texture takes no converted pixels, so a partial update of one fails here as well, even
  // when the image has the same kind.
  if (textureDxt && !blocks) {
    WriteLogUTF16LE(u"DXTフォーマットのテクスチャに標準形式のイメージを転送することはできません\n");
    return -1;
  }
  // The converting paths read the pixel size through color, so null must not get past this point.
  if (!blocks && !j.color) return -1;
  TransferTarget target{
      texture, j.source->Format.CubeMap, nullptr, async,
      Levels(j.source) < 2 ? nullptr : u"ミップマップテクスチャ用のメモリサーフェスの取得に失敗しました\n"};
  int poolIndex = -1;
  // Only a whole transfer may use a pool texture: UpdateTexture replaces the whole texture, so a
  // partial one would overwrite the pixels around the place.
  if (whole) {
    poolIndex = Graphics_D3D9_WaitSysMemTexture(j.source->Format.CubeMap, j.entry->TextureWidth, j.entry->TextureHeight,
                                                Levels(j.source), j.format, async, nullptr);
    if (poolIndex < 0) return -1;
    target.poolTexture = GD3D9.TexturePool[poolIndex].Texture;
  }
  int result = blocks                 ? CopyBlocks(j, target, Levels(j.source))
               : Levels(j.source) < 2 ? TransferSingleLevel(j, target)
                                      : TransferMipLevels(j, target);
  if (poolIndex >= 0) {
    IDirect3DBaseTexture9* destination =
        target.cube ? static_cast<IDirect3DBaseTexture9*>(texture->CubeTexture) : texture->Texture;
    // Skipped after a failed write, so a half-filled pool texture isn't copied. The pool texture
    // is given back below in both cases.
    if (result == 0 && D3D9Dev_UpdateTexture_ASync(target.poolTexture, destination, async) != D3D_OK) result = -1;
    Graphics_D3D9_ReturnSysMemTexture(poolIndex, async);
  }
  return result;
}

// The part of the destination (x, y, width x height in the image source)
// that lies in a texture entry's used area; false when none does.
bool ClipToEntry(const GRAPH_IMAGE_TEXTURE& entry, int x, int y, int width, int height, RECT* target) {
  *target = RECT{x, y, x + width, y + height};
  // The tile is expressed in the image source's coordinates, like the destination, and without its
  // padding.
  const RECT tile{entry.X, entry.Y, entry.X + entry.UsedWidth, entry.Y + entry.UsedHeight};
  ClipRectToRect(target, &tile);
  return target->right != target->left && target->bottom != target->top;
}

// A drawable image: the part through a plain system-memory surface into
// surface 0 of each texture (and its multisampled twin).
int TransferIntoTargets(const RECT* rect, int x, int y, GRAPH_IMAGE_SOURCE* source, const BASEIMAGE* image,
                        const BASEIMAGE* alpha, const COLOR_FORMAT* color, D3DFORMAT format) {
  const int width = int(rect->right - rect->left), height = int(rect->bottom - rect->top);
  IDirect3DSurface9* plane = nullptr;
  D3DLOCKED_RECT locked{};
  if (D3D9Dev_CreateOffscreenPlainSurface(UINT(width), UINT(height), format, D3DPOOL_SYSTEMMEM, &plane, nullptr) !=
          D3D_OK ||
      D3D9Surf_LockRect(plane, &locked, nullptr, D3DLOCK_DISCARD) != D3D_OK) {
    // The plane can exist here when it was created but its lock failed, so it is released before
    // the error is returned.
    if (plane) plane->Release();
    WriteLogUTF16LE(u"画像転送用のシステムメモリテクスチャの作成に失敗しました\n");
    return -1;
  }
  const BYTE* alphaPixels = alpha && alpha->pixels ? alpha->pixels : nullptr;
  // The plane is only as large as the part, and its pixel (0, 0) is the part's corner. Offsets
  // into it are therefore counted from x and y, not from rect.
  ConvertImagePixels(static_cast<BYTE*>(locked.pBits), locked.Pitch, color, image->pixels, image->pitch, &image->format,
                     alphaPixels, alphaPixels ? alpha->pitch : 0, alphaPixels ? &alpha->format : nullptr, 0, 0, rect,
                     source->Format.UseTransColor, source->TransColor, 0, 0, 0);
  D3D9Surf_UnlockRect(plane);
  int result = 0;
  for (int i = 0; i < source->TextureCount && result == 0; ++i) {
    const GRAPH_IMAGE_TEXTURE& entry = source->Textures[i];
    auto* texture = static_cast<GRAPHICS_D3D9_TEXTURE*>(entry.BackEnd);
    RECT target{};
    // Tiles that the destination doesn't touch are skipped and don't count as failures.
    if (!texture || !ClipToEntry(entry, x, y, width, height, &target)) continue;
    // For a 100-wide part at x = 200 and a tile at 256 using 64 columns, the overlap is 256 to
    // 300. It is read from columns 56 to 100 of the plane and written at column 0 of the tile.
    const RECT from{target.left - x, target.top - y, target.right - x, target.bottom - y};
    const POINT at{target.left - entry.X, target.top - entry.Y};
    for (IDirect3DSurface9* destination : {texture->Surfaces[0], texture->RenderSurface})
      if (destination && D3D9Dev_UpdateSurface_ASync(plane, &from, destination, &at, 0) != D3D_OK) {
        WriteLogUTF16LE(u"描画可能テクスチャへの画像の転送に失敗しました\n");
        result = -1;
      }
  }
  plane->Release();
  return result;
}

}  // namespace

// 100 gives 128, 128 stays 128, and zero or a negative size gives 1. The upper bound stops the
// shift before the top bit falls off, which would leave p at 0 and the loop without an end.
unsigned PowerOfTwoAtLeast(int size) {
  unsigned p = 1;
  while (p < unsigned(std::max(size, 1)) && p < 0x80000000u) p <<= 1;
  return p;
}

int Graphics_D3D9_CreateHardwareTexture(GRAPH_IMAGE_SOURCE* source, int async) {
  if (!GD3D9.Device) return -1;
  // A source that isn't kept in textures needs nothing from the device, which counts as success.
  if (!source->Format.Textures) return 0;
  const D3DFORMAT format = SourceFormat(source);
  if (format == D3DFMT_UNKNOWN) {
    WriteLogUTF16LE(u"指定のフォーマットで作成できるテクスチャフォーマットがありませんでした\n");
    return -1;
  }
  for (int i = 0; i < source->TextureCount; ++i) {
    GRAPH_IMAGE_TEXTURE& entry = source->Textures[i];
    // The zeroed allocation matters, because CreateEntrySurfaces takes a non-null member for a
    // live object. On failure the records made so far stay in BackEnd, where
    // Graphics_D3D9_ReleaseImageTextures finds them.
    if (!entry.BackEnd) entry.BackEnd = AllocTrackedMemoryZero(sizeof(GRAPHICS_D3D9_TEXTURE), kSourceFile, __LINE__);
    if (!entry.BackEnd) return -1;
    if (CreateEntrySurfaces(source, static_cast<GRAPHICS_D3D9_TEXTURE*>(entry.BackEnd), entry, format, async) != 0)
      return -1;
  }
  return 0;
}

// Can be called on a source that was only partly created, or twice: tiles without a record are
// skipped, and BackEnd is cleared after each one. The release helper skips members that are null.
int Graphics_D3D9_ReleaseImageTextures(GRAPH_IMAGE_SOURCE* source) {
  if (!source) return 0;
  for (int i = 0; i < source->TextureCount; ++i) {
    auto* t = static_cast<GRAPHICS_D3D9_TEXTURE*>(source->Textures[i].BackEnd);
    if (!t) continue;
    for (IDirect3DSurface9*& surface : t->Surfaces) ReleaseAsync(surface, 0);
    ReleaseAsync(t->RenderSurface, 0);
    ReleaseAsync(t->DepthSurface, 0);
    // The draw state is told to let go of the texture before its release, so it doesn't keep a
    // dead pointer. The second test stops a cube map, whose Texture is null, from matching a draw
    // state that has no texture.
    if (GD3D9.Draw.Texture == t->Texture && t->Texture) Graphics_D3D9_SetDrawTexture(nullptr);
    for (IDirect3DSurface9*& target : GD3D9.State.RenderTargets)
      if (target && (target == t->RenderSurface || target == t->Surfaces[0])) target = nullptr;
    ReleaseAsync(t->Texture, 0);
    ReleaseAsync(t->CubeTexture, 0);
    FreeTrackedMemory(t);
    source->Textures[i].BackEnd = nullptr;
  }
  return 0;
}

int Graphics_D3D9_TransferImageToTexture(const RECT* rect, int x, int y, GRAPH_IMAGE_SOURCE* source,
                                         const BASEIMAGE* image, const BASEIMAGE* alphaImage) {
  if (!GD3D9.Device || !source || !image || !rect) return -1;
  // The flush comes before any pixels change, and it happens even when the rectangle turns out to
  // be empty.
  Graphics_D3D9_FlushAll(0);
  if (rect->right <= rect->left || rect->bottom <= rect->top) return 0;
  const D3DFORMAT format = SourceFormat(source);
  // May be null for a format without a pixel description. Drawable images fail on that at once,
  // while for the others TransferEntry decides, since a block copy needs none.
  const COLOR_FORMAT* color = Graphics_D3D9_GetD3DFormatColorData(format);
  if (source->Format.Drawable) {
    if (!color) return -1;
    return TransferIntoTargets(rect, x, y, source, image, alphaImage, color, format);
  }
  const int width = int(rect->right - rect->left), height = int(rect->bottom - rect->top);
  for (int i = 0; i < source->TextureCount; ++i) {
    const GRAPH_IMAGE_TEXTURE& entry = source->Textures[i];
    auto* texture = static_cast<GRAPHICS_D3D9_TEXTURE*>(entry.BackEnd);
    RECT target{};
    if (!texture || !ClipToEntry(entry, x, y, width, height, &target)) continue;
    // Clipping moves both origins. With rect.left = 10, a width of 100, x = 200 and a tile at 256
    // using 64 columns, the overlap is 256 to 300: the image part is columns 66 to 110 and the
    // place in the tile 0 to 44.
    const TransferJob job{
        source,
        &entry,
        {rect->left + (target.left - x), rect->top + (target.top - y), rect->left + (target.right - x),
         rect->top + (target.bottom - y)},
        {target.left - entry.X, target.top - entry.Y, target.right - entry.X, target.bottom - entry.Y},
        image,
        alphaImage,
        format,
        color};
    // The first failure ends the upload; tiles done before it keep their new pixels.
    if (TransferEntry(job, texture, 0) != 0) return -1;
  }
  return 0;
}

// Answers 1 when an image of that block kind must be decoded first and 0 when it can be used as it
// is. For textures this means the kinds differ: kind 1 for a kind 1 texture gives 0, for a kind 5
// texture 1. Either output may be null.
int Graphics_D3D9_GetCompressedTextureFormat(const GRAPH_IMAGE_SOURCE* source, int kind, int* out, int alphaKind,
                                             int* alphaOut) {
  int decode = 0;
  if (source && source->Format.Textures)
    decode = kind >= 1 && kind <= 5 && DxtKind(SourceFormat(source)) != kind;
  else
    decode = kind >= 1 && kind <= 7;
  if (out) *out = decode;
  // The alpha image follows the colour image's answer; its own kind matters only when negative,
  // which means 0.
  if (alphaOut) *alphaOut = alphaKind < 0 ? 0 : decode;
  return 0;
}

int Graphics_D3D9_FillImage(GRAPH_HANDLE_RECORD* graph, int red, int green, int blue, int alpha) {
  if (!GD3D9.Device) return -1;
  // An image that can't be drawn to returns 2, which lets the caller tell it from the -1 of a
  // missing device.
  if (!graph || !graph->Source || !graph->Source->Format.Drawable) return 2;
  Graphics_D3D9_FlushAll(0);
  Graphics_D3D9_EndOpenScene();
  // The components must be within 0 to 255, as they are shifted together without a mask. Red 255,
  // green 128, blue 0 and alpha 64 make 0x40FF8000.
  const D3DCOLOR color = D3DCOLOR((DWORD(alpha) << 24) | (DWORD(red) << 16) | (DWORD(green) << 8) | DWORD(blue));
  // Goes through the graph's own draw entries rather than the source's textures, so a graph that
  // shows part of an image fills only that part.
  for (int i = 0; i < graph->DrawEntryCount; ++i) {
    const GRAPH_TEXTURE_DRAW_ENTRY& tile = graph->DrawEntries[i];
    auto* t = tile.Texture ? static_cast<GRAPHICS_D3D9_TEXTURE*>(tile.Texture->BackEnd) : nullptr;
    if (!t || !t->Surfaces[0]) continue;
    const RECT rect{tile.SrcX, tile.SrcY, tile.SrcX + tile.Width, tile.SrcY + tile.Height};
    D3D9Dev_ColorFill_ASync(t->Surfaces[0], &rect, color, 0);
    // The multisampled surface gets the same fill so that it agrees with the texture.
    if (t->RenderSurface) D3D9Dev_ColorFill_ASync(t->RenderSurface, &rect, color, 0);
  }
  return 0;
}

// Reads from the first texture alone, and only for drawable images, since GetRenderTargetData
// accepts nothing but render targets. On success image holds a newly made picture with the level's
// pixels.
int Graphics_D3D9_ReadTextureLevel(const GRAPH_IMAGE_SOURCE* source, int face, int mip, BASEIMAGE* image) {
  if (!GD3D9.Device || !source || source->TextureCount < 1) return -1;
  auto* t = static_cast<GRAPHICS_D3D9_TEXTURE*>(source->Textures[0].BackEnd);
  if (!t || face < 0 || face >= Faces(source) || mip < 0 || mip >= Levels(source)) return -1;
  const D3DFORMAT format = SourceFormat(source);
  const COLOR_FORMAT* color = Graphics_D3D9_GetD3DFormatColorData(format);
  if (!color || !source->Format.Drawable) return -1;
  // Filled in only so that LevelSurface can be used; no transfer takes place, so the pool members
  // stay null.
  const TransferTarget target{t, source->Format.CubeMap, nullptr, 0, nullptr};
  IDirect3DSurface9* level = LevelSurface(target, face, mip);
  if (!level) return -1;
  const int width = LevelSize(source->Textures[0].TextureWidth, mip);
  const int height = LevelSize(source->Textures[0].TextureHeight, mip);
  IDirect3DSurface9* memory = nullptr;
  D3DLOCKED_RECT locked{};
  int result = -1;
  // The memory surface has the size and format of the texture's level, as GetRenderTargetData
  // demands. The chain stops at the first failure, so the lock is held only inside the block and
  // is undone there.
  if (D3D9Dev_CreateOffscreenPlainSurface(UINT(width), UINT(height), format, D3DPOOL_SYSTEMMEM, &memory, nullptr) ==
          D3D_OK &&
      D3D9Dev_GetRenderTargetData(level, memory) == D3D_OK &&
      D3D9Surf_LockRect(memory, &locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    int imageWidth = 0, imageHeight = 0;
    // The image's size comes from the source and can be smaller than the level, which includes the
    // texture's unused columns and rows. The rows are copied singly because the two pitches can
    // differ.
    ComputeMipLevelSize(source->Width, source->Height, mip, &imageWidth, &imageHeight);
    if (MakeBaseImageOfColorFormat(imageWidth, imageHeight, color, image) == 0) {
      for (int y = 0; y < imageHeight; ++y)
        std::memcpy(image->pixels + std::int64_t(y) * image->pitch,
                    static_cast<BYTE*>(locked.pBits) + std::int64_t(y) * locked.Pitch,
                    std::size_t(std::int64_t(imageWidth) * color->bytesPerPixel));
      result = 0;
    }
    D3D9Surf_UnlockRect(memory);
  }
  // Reached on success and failure alike once the level was obtained, so neither surface leaks.
  if (memory) memory->Release();
  level->Release();
  return result;
}

int Graphics_D3D9_CreateShadowMapTexture(SHADOWMAP_HANDLE_RECORD* map, int async) {
  if (!map || !GD3D9.Device) return -1;
  map->ColorFormatIndex = map->Precision ? 43 : 42;
  const D3DFORMAT format = GD3D9.FormatTable[map->ColorFormatIndex];
  if (format == D3DFMT_UNKNOWN) {
    WriteLogUTF16LE(u"シャドウマップデータ用のフォーマットで作成できるテクスチャフォーマットがありませんでした\n");
    return -1;
  }
  if (!map->DepthTexture) {
    IDirect3DSurface9* depth = nullptr;
    // Uses the same three depth entries as CreateEntrySurfaces, with indexes outside 0 to 2
    // clamped.
    const int depthKind = D3D9_DEPTH_KIND_16 + std::clamp(map->DepthFormatIndex, 0, 2);
    if (D3D9Dev_CreateDepthStencilSurface_ASync(UINT(map->Width), UINT(map->Height), GD3D9.FormatTable[depthKind],
                                                D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr, async) != D3D_OK) {
      WriteLogUTF16LE(u"シャドウマップ用深度サーフェスの作成に失敗しました\n");
      return -1;
    }
    // Stored only after success, so a failure leaves the member null and the next call tries
    // again; a depth surface that exists is kept.
    map->DepthTexture = depth;
  }
  if (map->Texture) return 0;
  IDirect3DTexture9* texture = nullptr;
  if (D3D9Dev_CreateTexture_ASync(UINT(map->Width), UINT(map->Height), 1, D3DUSAGE_RENDERTARGET, format,
                                  D3DPOOL_DEFAULT, &texture, nullptr, async) != D3D_OK) {
    WriteLogUTF16LE(u"シャドウマップ用テクスチャの作成に失敗しました\n");
    return -1;
  }
  map->Texture = texture;
  IDirect3DSurface9* surface = nullptr;
  if (D3D9Tex_GetSurfaceLevel_ASync(texture, 0, &surface, async) != D3D_OK) {
    WriteLogUTF16LE(u"シャドウマップ用テクスチャのサーフェスアドレスの取得に失敗しました\n");
    return -1;
  }
  // GetSurfaceLevel added a reference, so the map now holds one on the texture and another on its
  // surface, and each needs its own release.
  map->TargetView = surface;
  return 0;
}

}  // namespace ViRer

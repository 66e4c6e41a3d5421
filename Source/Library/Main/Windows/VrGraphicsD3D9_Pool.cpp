// The Direct3D 9 system-memory pools: plain surfaces and textures in
// system memory through which every transfer into a default-pool texture
// goes, reused by size and format and freed after two idle seconds; the
// read-back of the draw target through them; and the buffer data writes.
#include <algorithm>
#include <cstring>

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/kernel/Kernel.h"

namespace ViRer {

// GiveBack stamps entries with this clock and TrimIdle compares against it. The rebuild retry of
// the lost-device check reads it too, so a replacement moves all of them together.
int (*g_D3D9Clock)() = &GetTimeMilliSeconds;

namespace {

// Counts held entries of one kind. A new one is made after a walk that met fewer than 16 held
// matches, so a kind cannot fill the whole pool.
constexpr int kSameKindLimit = 16;
constexpr LONGLONG kIdleMilliseconds = 2000;

bool SameSurface(const D3D9_SYSMEM_SURFACE& e, int width, int height, D3DFORMAT format) {
  // All three must agree exactly. GetRenderTargetData, used by the read-back, requires its
  // destination to have the size and format of its source.
  return e.Width == width && e.Height == height && e.Format == format;
}
bool SameTexture(const D3D9_SYSMEM_TEXTURE& e, int cube, int width, int height, int mips, D3DFORMAT format) {
  // The stored flag is 0 or 1, so the argument is reduced the same way first; a cube argument of 4
  // still matches an entry holding 1.
  return e.CubeMap == (cube ? 1 : 0) && e.MipCount == mips && e.Width == width && e.Height == height &&
         e.Format == format;
}

// The two overloads let the Free template below serve both entry types, whose object members have
// different names.
void ReleaseObject(D3D9_SYSMEM_SURFACE& e) { D3D9_ReleaseAndClear(e.Surface); }
void ReleaseObject(D3D9_SYSMEM_TEXTURE& e) { D3D9_ReleaseAndClear(e.Texture); }

// Leaves the pool's count alone, so each caller must lower it. Size, format and give-back time
// stay behind, but Valid at 0 keeps the walks from reading them.
template <class Entry>
void Free(Entry& e) {
  ReleaseObject(e);
  e.Valid = e.InUse = 0;
  e.UseCount = 0;
}

// Frees the valid entries that pass the test; the number freed.
template <class Entry, class Test>
int FreeWhere(Entry* pool, int* count, Test test) {
  int freed = 0;
  // The count is lowered after the loop, so it still holds the number at the start. Valid entries
  // in slots 0, 1 and 5 with nothing freed end the walk after slot 5; once something is freed, the
  // bound grows and the walk goes further.
  for (int i = 0, seen = 0; i < D3D9_SYSMEM_POOL_SIZE && seen < *count + freed; ++i) {
    if (!pool[i].Valid) continue;
    ++seen;
    if (!test(pool[i])) continue;
    Free(pool[i]);
    ++freed;
  }
  *count -= freed;
  return freed;
}

// The entry to take for a new object, or -1 when every entry is held:
// the first free entry seen, the one after the last walked, or, in a full
// pool, the parked entry given back longest ago (the later on equal times).
template <class Entry>
int FreeSlot(Entry* pool, int* count, int firstFree, int walked) {
  // Relies on a TakeParked walk that returned -1. Without a gap, every entry before the end of the
  // walk is valid: three entries in slots 0 to 2 give firstFree -1 and walked 3, so slot 3 is
  // taken.
  if (*count < D3D9_SYSMEM_POOL_SIZE) return firstFree >= 0 ? firstFree : walked;
  int oldest = -1;
  for (int i = 0; i < D3D9_SYSMEM_POOL_SIZE; ++i)
    if (pool[i].Valid && !pool[i].InUse && (oldest < 0 || pool[i].ReturnTime <= pool[oldest].ReturnTime)) oldest = i;
  if (oldest < 0) return -1;
  // The evicted entry leaves the count here and MakeEntry adds its successor, so the count stays
  // right even when the creation fails.
  Free(pool[oldest]);
  --*count;
  return oldest;
}

// Walks the pool for a parked match: its index (taken), -2 when 16 matches
// are all held, else -1 with the first free entry and the end of the walk.
template <class Entry, class Match>
int TakeParked(Entry* pool, int count, Match match, int* firstFree, int* walked) {
  // The valid entries seen bound the walk, while matches counts just the held ones of the wanted
  // kind.
  int seen = 0, matches = 0, i = 0;
  *firstFree = -1;
  for (; i < D3D9_SYSMEM_POOL_SIZE && seen < count; ++i) {
    Entry& e = pool[i];
    if (!e.Valid) {
      // The walk goes on past a gap, because a parked match further along is better than a new
      // object.
      if (*firstFree < 0) *firstFree = i;
      continue;
    }
    ++seen;
    if (!match(e)) continue;
    if (!e.InUse) {
      // The count began at 1 when the object was made, so it tells how often the entry was handed
      // out. The failure listing prints it.
      ++e.UseCount;
      e.InUse = 1;
      return i;
    }
    // The end of the walk is not stored on this path, so callers must test for -2 before they go
    // on to FreeSlot.
    if (++matches >= kSameKindLimit) return -2;
  }
  *walked = i;
  return -1;
}

// Every format passed here must take the same seven values in this order: error code, width,
// height, format, allocation count, bytes, kilobytes.
void LogSurfaceFailure(const char16_t* format, HRESULT result, int width, int height, D3DFORMAT f) {
  const LONGLONG total = GetTrackedMemoryTotalSize();
  WriteLogFmtUTF16LE(format, unsigned(result), width, height, int(f), GetTrackedMemoryAllocNum(), int(total),
                     int(total / 1024));
}

void DumpSurfacePool(HRESULT result, int width, int height, D3DFORMAT format) {
  // The flag is set before the listing is written, so later failures add their single line to the
  // log without the whole pool again.
  if (GD3D9.SurfacePoolDumped) return;
  GD3D9.SurfacePoolDumped = 1;
  LogSurfaceFailure(
      u"メモリサーフェスの作成に失敗しました PosNo.2  エラーコード:0x%08x SizeX:%d SizeY:%d Format:%d "
      u"総メモリ確保数:%d 総確保メモリサイズ:%dByte(%dKByte)",
      result, width, height, format);
  WriteLogFmtUTF16LE(u"非管理テクスチャへのデータ転送用システムメモリ配置サーフェスの数：%d", GD3D9.SurfacePoolCount);
  for (int i = 0; i < D3D9_SYSMEM_POOL_SIZE; ++i) {
    const D3D9_SYSMEM_SURFACE& e = GD3D9.SurfacePool[i];
    if (e.Valid)
      WriteLogFmtUTF16LE(u"No%d. UseFlag:%d UseCount:%d SizeX:%d SizeY:%d Format:%d", i, e.InUse, e.UseCount, e.Width,
                         e.Height, int(e.Format));
  }
}

// Has a flag of its own, so a surface failure that was already listed does not suppress the
// listing of the textures.
void DumpTexturePool(const char16_t* line, HRESULT result, int width, int height, D3DFORMAT format) {
  if (GD3D9.TexturePoolDumped) return;
  GD3D9.TexturePoolDumped = 1;
  LogSurfaceFailure(line, result, width, height, format);
  WriteLogFmtUTF16LE(u"非管理テクスチャへのデータ転送用システムメモリ配置テクスチャの数：%d", GD3D9.TexturePoolCount);
  for (int i = 0; i < D3D9_SYSMEM_POOL_SIZE; ++i) {
    const D3D9_SYSMEM_TEXTURE& e = GD3D9.TexturePool[i];
    if (e.Valid)
      WriteLogFmtUTF16LE(u"No%d. UseFlag:%d UseCount:%d CubeMap:%d SizeX:%d SizeY:%d MipMapCount:%d Format:%d", i,
                         e.InUse, e.UseCount, e.CubeMap, e.Width, e.Height, e.MipCount, int(e.Format));
  }
}

// Reads size and format from the entry instead of taking arguments, so the same function can fill
// a new entry and refill an old one after the device was made again.
HRESULT CreateSurfaceObject(D3D9_SYSMEM_SURFACE& e) {
  return D3D9Dev_CreateOffscreenPlainSurface(UINT(e.Width), UINT(e.Height), e.Format, D3DPOOL_SYSTEMMEM, &e.Surface,
                                             nullptr);
}

HRESULT CreateTextureObject(D3D9_SYSMEM_TEXTURE& e) {
  // Cube faces are square, so the width alone gives the edge length and the entry's height is not
  // used.
  if (e.CubeMap) {
    IDirect3DCubeTexture9* cube = nullptr;
    HRESULT r = D3D9Dev_CreateCubeTexture(UINT(e.Width), e.MipCount, D3DUSAGE_DYNAMIC, e.Format, D3DPOOL_SYSTEMMEM,
                                          &cube, nullptr);
    // A failed creation leaves null in the entry, which is what the recreation after a device
    // rebuild looks for.
    e.Texture = r == D3D_OK ? cube : nullptr;
    return r;
  }
  IDirect3DTexture9* texture = nullptr;
  HRESULT r = D3D9Dev_CreateTexture(UINT(e.Width), UINT(e.Height), e.MipCount, D3DUSAGE_DYNAMIC, e.Format,
                                    D3DPOOL_SYSTEMMEM, &texture, nullptr);
  e.Texture = r == D3D_OK ? texture : nullptr;
  return r;
}

// Creates the new entry's object, once more after freeing the parked
// entries; the entry's index, or -1.
template <class Entry, class Create, class Fail>
int MakeEntry(Entry* pool, int* count, int slot, Create create, Fail fail) {
  // The slot must already carry its size and format. It is not marked valid until the object
  // exists, so the freeing below passes over it.
  HRESULT result = create(pool[slot]);
  if (result != D3D_OK) {
    // Reported before anything is freed, so the listing shows the pool as it was when the creation
    // failed.
    fail(result, false);
    // Held entries stay, because their users still work with the objects. Dropping the parked ones
    // may release enough memory for the second try.
    FreeWhere(pool, count, [](const Entry& e) { return !e.InUse; });
    result = create(pool[slot]);
    if (result != D3D_OK) {
      fail(result, true);
      // Valid is still 0 and the count was not raised, so a later search can use the slot again.
      return -1;
    }
  }
  pool[slot].Valid = 1;
  pool[slot].InUse = 1;
  ++*count;
  return slot;
}

// Looks for a parked match first, then for a slot, and then makes a new object. The result is the
// index of a held entry, or -1 when the kind is at its limit, every entry is held or both
// creations failed.
int GetSurface(int width, int height, D3DFORMAT format) {
  D3D9_SYSMEM_SURFACE* pool = GD3D9.SurfacePool;
  int firstFree = -1, walked = 0;
  const int parked = TakeParked(
      pool, GD3D9.SurfacePoolCount, [&](const D3D9_SYSMEM_SURFACE& e) { return SameSurface(e, width, height, format); },
      &firstFree, &walked);
  if (parked >= 0) return parked;
  // Stops here even if the pool has free slots; the waiting functions ask again later.
  if (parked == -2) return -1;
  const int slot = FreeSlot(pool, &GD3D9.SurfacePoolCount, firstFree, walked);
  if (slot < 0) return -1;
  D3D9_SYSMEM_SURFACE& e = pool[slot];
  // No reference is lost by overwriting the pointer, since Free released the object when the slot
  // was given up. The reset also clears the old give-back time.
  e = D3D9_SYSMEM_SURFACE{};
  e.Width = std::int16_t(width);
  e.Height = std::int16_t(height);
  e.Format = format;
  e.UseCount = 1;
  return MakeEntry(pool, &GD3D9.SurfacePoolCount, slot, &CreateSurfaceObject, [&](HRESULT result, bool second) {
    LogSurfaceFailure(
        u"メモリサーフェスの作成に失敗しました PosNo.1  エラーコード:0x%08x SizeX:%d SizeY:%d Format:%d "
        u"総メモリ確保数:%d 総確保メモリサイズ:%dByte(%dKByte)",
        result, width, height, format);
    // The listing belongs to the first failure; after the second the parked entries are already
    // gone.
    if (!second) DumpSurfacePool(result, width, height, format);
  });
}

// Works as GetSurface does, with the cube flag and the mip count as part of the kind, so textures
// differing just in mip count are separate entries with separate limits.
int GetTexture(int cube, int width, int height, int mips, D3DFORMAT format) {
  D3D9_SYSMEM_TEXTURE* pool = GD3D9.TexturePool;
  int firstFree = -1, walked = 0;
  const int parked = TakeParked(
      pool, GD3D9.TexturePoolCount,
      [&](const D3D9_SYSMEM_TEXTURE& e) { return SameTexture(e, cube, width, height, mips, format); }, &firstFree,
      &walked);
  if (parked >= 0) return parked;
  if (parked == -2) return -1;
  const int slot = FreeSlot(pool, &GD3D9.TexturePoolCount, firstFree, walked);
  if (slot < 0) return -1;
  D3D9_SYSMEM_TEXTURE& e = pool[slot];
  e = D3D9_SYSMEM_TEXTURE{};
  e.CubeMap = cube ? 1 : 0;
  e.MipCount = std::uint8_t(mips);
  e.Width = std::int16_t(width);
  e.Height = std::int16_t(height);
  e.Format = format;
  e.UseCount = 1;
  const char16_t* line =
      cube ? u"メモリキューブマップテクスチャの作成に失敗しました  エラーコード:0x%08x SizeX:%d SizeY:%d Format:%d "
             u"総メモリ確保数:%d 総確保メモリサイズ:%dByte(%dKByte)"
           : u"メモリテクスチャの作成に失敗しました  エラーコード:0x%08x SizeX:%d SizeY:%d Format:%d 総メモリ確保数:%d "
             u"総確保メモリサイズ:%dByte(%dKByte)";
  return MakeEntry(pool, &GD3D9.TexturePoolCount, slot, &CreateTextureObject, [&](HRESULT result, bool second) {
    LogSurfaceFailure(line, result, width, height, format);
    // A cube failure writes its line but not the listing.
    if (!second && !cube) DumpTexturePool(line, result, width, height, format);
  });
}

// Frees the parked entries given back at least two seconds ago; -1 off the
// main thread.
template <class Entry>
int TrimIdle(Entry* pool, int* count) {
  if (!ASyncLoad_IsMainThread()) return -1;
  // Read once, so all entries are judged against the same moment.
  const LONGLONG now = g_D3D9Clock();
  // An entry parked at 5000 stays at 6999 and is freed at 7000. Held entries stay whatever their
  // age.
  FreeWhere(pool, count, [=](const Entry& e) { return !e.InUse && now - e.ReturnTime >= kIdleMilliseconds; });
  return 0;
}

// Parks a held entry with its give-back time.
template <class Entry>
int GiveBack(Entry* pool, int index) {
  // An index outside the pool is ignored with result 0, so the -1 of a failed request may be
  // passed in.
  if (index < 0 || index >= D3D9_SYSMEM_POOL_SIZE) return 0;
  Entry& e = pool[index];
  // A second give-back of a parked entry changes nothing; stamping it again would restart its idle
  // time.
  if (e.Valid && e.InUse) {
    e.InUse = 0;
    e.ReturnTime = g_D3D9Clock();
  }
  return 0;
}

// Waits for a pool entry: while load jobs are pending one may come back
// (on a loader thread the main thread gives them back); otherwise nothing
// can, and the wait fails at once.
template <class Get>
int WaitForEntry(int async, const char16_t* failure, const char16_t* ownLine, Get get) {
  for (;;) {
    const int index = get();
    if (index >= 0) return index;
    const bool canReturn = async || ASyncLoad_GetPendingJobCount() > 0;
    // The tests run in this order so that window messages are pumped on the main thread alone, and
    // just when waiting can help. A quit request ends the wait on either kind of thread.
    if (!canReturn || (!async && PumpWindowMessagesBody() != 0) || GetQuitRequestFlag()) {
      WriteLogUTF16LE(failure ? failure : ownLine);
      return -1;
    }
    // A loader thread's give-back is carried out by the main thread. While the main thread waits
    // here it must serve those requests itself, or the entry it waits for could not come back.
    if (!async) ASyncLoad_ServeMainThreadRequests();
    // Gives the loader threads time to finish their transfers before the next try.
    Sleep(1);
  }
}

}  // namespace

// The pool has no lock; its consistency rests on this work being passed to the main thread. The
// arguments are captured by value for that.
int Graphics_D3D9_GetSysMemSurface(int width, int height, D3DFORMAT format, int async) {
  return D3D9_OnMainThread(async, [=] { return GetSurface(width, height, format); });
}

int Graphics_D3D9_GetSysMemTexture(int cubeMap, int width, int height, int mipCount, D3DFORMAT format, int async) {
  return D3D9_OnMainThread(async, [=] { return GetTexture(cubeMap, width, height, mipCount, format); });
}

// The caller holds the entry until it passes the same index to Graphics_D3D9_ReturnSysMemSurface.
// On -1 the failure is already logged, and nothing has to be given back.
int Graphics_D3D9_WaitSysMemSurface(int width, int height, D3DFORMAT format, int async, const char16_t* failure) {
  return WaitForEntry(async, failure, u"システムメモリサーフェスが空かないため転送を中止しました\n",
                      [&] { return Graphics_D3D9_GetSysMemSurface(width, height, format, async); });
}

int Graphics_D3D9_WaitSysMemTexture(int cubeMap, int width, int height, int mipCount, D3DFORMAT format, int async,
                                    const char16_t* failure) {
  return WaitForEntry(async, failure, u"システムメモリテクスチャが空かないため転送を中止しました\n",
                      [&] { return Graphics_D3D9_GetSysMemTexture(cubeMap, width, height, mipCount, format, async); });
}

// Parks the surface without releasing it, so the next request of the same size and format takes it
// without a creation.
int Graphics_D3D9_ReturnSysMemSurface(int index, int async) {
  return D3D9_OnMainThread(async, [=] { return GiveBack(GD3D9.SurfacePool, index); });
}

int Graphics_D3D9_ReturnSysMemTexture(int index, int async) {
  return D3D9_OnMainThread(async, [=] { return GiveBack(GD3D9.TexturePool, index); });
}

// With 0 even held entries are freed and their indexes lose their meaning, so that form belongs
// where no transfer is under way.
int Graphics_D3D9_ReleaseSysMemSurfaces(int onlyNotInUse) {
  FreeWhere(GD3D9.SurfacePool, &GD3D9.SurfacePoolCount, [=](const auto& e) { return !onlyNotInUse || !e.InUse; });
  return 0;
}

int Graphics_D3D9_ReleaseSysMemTextures(int onlyNotInUse) {
  FreeWhere(GD3D9.TexturePool, &GD3D9.TexturePoolCount, [=](const auto& e) { return !onlyNotInUse || !e.InUse; });
  return 0;
}

int Graphics_D3D9_ReleaseSysMemPools() {
  Graphics_D3D9_ReleaseSysMemTextures(0);
  Graphics_D3D9_ReleaseSysMemSurfaces(0);
  return 0;
}

int Graphics_D3D9_TrimSysMemSurfaces() { return TrimIdle(GD3D9.SurfacePool, &GD3D9.SurfacePoolCount); }

int Graphics_D3D9_TrimSysMemTextures() { return TrimIdle(GD3D9.TexturePool, &GD3D9.TexturePoolCount); }

int Graphics_D3D9_TrimSystemMemoryPools() {
  Graphics_D3D9_TrimSysMemTextures();
  Graphics_D3D9_TrimSysMemSurfaces();
  return 0;
}

// Refills entries whose objects were released with the old device. Their flags, sizes and the pool
// counts survived, so an index held across the rebuild still names the same entry.
void Graphics_D3D9_RecreateSysMemPools() {
  for (int i = 0, seen = 0; i < D3D9_SYSMEM_POOL_SIZE && seen < GD3D9.TexturePoolCount; ++i) {
    D3D9_SYSMEM_TEXTURE& e = GD3D9.TexturePool[i];
    if (!e.Valid) continue;
    ++seen;
    if (!e.Texture) CreateTextureObject(e);
  }
  for (int i = 0, seen = 0; i < D3D9_SYSMEM_POOL_SIZE && seen < GD3D9.SurfacePoolCount; ++i) {
    D3D9_SYSMEM_SURFACE& e = GD3D9.SurfacePool[i];
    if (!e.Valid) continue;
    ++seen;
    if (!e.Surface) CreateSurfaceObject(e);
  }
}

// ---- the draw-target read-back

int Graphics_D3D9_LockDrawTarget(const RECT* rect, BASEIMAGE* image, const GRAPH_HANDLE_RECORD* graph, int surface, int,
                                 int tile) {
  if (!GD3D9.Device || !rect || !image) return -1;
  // Collected vertices must reach the target before it is read, or the copy would lack the latest
  // drawing.
  Graphics_D3D9_FlushAll(0);
  Graphics_D3D9_EndOpenScene();
  const int width = int(rect->right - rect->left), height = int(rect->bottom - rect->top);
  if (width <= 0 || height <= 0) return -1;
  IDirect3DSurface9* from = nullptr;
  D3DFORMAT format = GD3D9.ScreenFormat;
  bool direct = false;
  // With a graph the pixels come from one tile of it; without one they come from the screen.
  if (graph) {
    if (!graph->Source || tile < 0 || tile >= graph->Source->TextureCount) return -1;
    auto* t = static_cast<GRAPHICS_D3D9_TEXTURE*>(graph->Source->Textures[tile].BackEnd);
    if (!t || surface < 0 || surface > 5) return -1;
    // Drawing goes to the separate render surface when there is one, and the texture's own surface
    // is filled from it by a later copy, so the render surface has the current picture.
    from = t->RenderSurface ? t->RenderSurface : t->Surfaces[surface];
    const int kind = graph->Source->FormatIndex;
    format = kind >= 0 && kind < D3D9_FORMAT_KIND_NUM ? GD3D9.FormatTable[kind] : D3DFMT_UNKNOWN;
  } else {
    from = GD3D9.SubBackBufferSurface ? GD3D9.SubBackBufferSurface : GD3D9.BackBufferSurface;
    direct = GD3D9.BackBufferLock != 0;
  }
  const COLOR_FORMAT* color = Graphics_D3D9_GetD3DFormatColorData(format);
  if (!from || !color) return -1;
  D3DLOCKED_RECT locked{};
  // Cleared before anything can fail, so an unlock after a failed lock finds nothing to undo.
  GD3D9.LockPoolSurface = nullptr;
  GD3D9.LockPoolIndex = -1;
  GD3D9.LockDirectSurface = nullptr;
  // If the direct lock is refused, the copying path below is taken instead.
  if (direct && D3D9Surf_LockRect(from, &locked, rect, D3DLOCK_READONLY) == D3D_OK) {
    GD3D9.LockDirectSurface = from;
  } else {
    IDirect3DSurface9* target = nullptr;
    // GetRenderTargetData copies a whole render target without multisampling into a system-memory
    // surface of equal size. The rectangle is therefore first copied into a temporary target of
    // exactly its size.
    if (D3D9Dev_CreateRenderTarget(UINT(width), UINT(height), format, D3DMULTISAMPLE_NONE, 0, FALSE, &target,
                                   nullptr) != D3D_OK) {
      WriteLogUTF16LE(u"バックバッファロック用描画可能サーフェスの作成に失敗しました\n");
      return -1;
    }
    const int index = Graphics_D3D9_WaitSysMemSurface(
        width, height, format, 0, u"バックバッファロック用システムメモリサーフェスの作成に失敗しました\n");
    if (index < 0) {
      target->Release();
      return -1;
    }
    IDirect3DSurface9* pool = GD3D9.SurfacePool[index].Surface;
    // The chain stops at the first call that fails. No filter is needed, as source and target have
    // the same size.
    const bool read = D3D9Dev_StretchRect(from, rect, target, nullptr, D3DTEXF_NONE) == D3D_OK &&
                      D3D9Dev_GetRenderTargetData(target, pool) == D3D_OK &&
                      D3D9Surf_LockRect(pool, &locked, nullptr, D3DLOCK_READONLY) == D3D_OK;
    target->Release();
    if (!read) {
      // Without this the entry would stay held and count towards the limit of its kind.
      Graphics_D3D9_ReturnSysMemSurface(index, 0);
      return -1;
    }
    // The entry stays held until the unlock, so no other transfer can take the surface while the
    // caller reads it.
    GD3D9.LockPoolSurface = pool;
    GD3D9.LockPoolIndex = index;
  }
  *image = BASEIMAGE{};
  image->format = *color;
  image->width = width;
  image->height = height;
  image->pitch = locked.Pitch;
  // Points into the locked surface and is valid until the unlock. Rows are a pitch apart, which
  // may be more than the width times the pixel size.
  image->pixels = static_cast<BYTE*>(locked.pBits);
  return 0;
}

int Graphics_D3D9_UnlockDrawTarget() {
  if (GD3D9.LockPoolSurface) {
    // Unlocked before it is given back, so the next user does not receive a locked surface.
    D3D9Surf_UnlockRect(GD3D9.LockPoolSurface);
    Graphics_D3D9_ReturnSysMemSurface(GD3D9.LockPoolIndex, 0);
    GD3D9.LockPoolSurface = nullptr;
    GD3D9.LockPoolIndex = -1;
  } else if (GD3D9.LockDirectSurface) {
    D3D9Surf_UnlockRect(GD3D9.LockDirectSurface);
    GD3D9.LockDirectSurface = nullptr;
  }
  return 0;
}

namespace {

// Clamps to 0 and 1 and cuts off the fraction, so 0.5 gives 127.
int ChannelByte(float value) { return value <= 0.0f ? 0 : value >= 1.0f ? 255 : int(value * 255.0f); }

float ChannelFloat(const BYTE* pixel, int channel, int bits) {
  if (bits == 16) {
    WORD half = 0;
    // Copied bytewise, so the pixel address needs no alignment. With 16 bits, channel 2 starts at
    // byte 4.
    std::memcpy(&half, pixel + channel * 2, 2);
    return HalfToFloat(half);
  }
  float value = 0;
  std::memcpy(&value, pixel + channel * 4, 4);
  return value;
}

}  // namespace

int Graphics_D3D9_PixelColorOf(const BASEIMAGE& image) {
  const COLOR_FORMAT& f = image.format;
  const BYTE* pixel = image.pixels;
  int r = 0, g = 0, b = 0;
  if (f.isFloat) {
    const int count = f.channelCount, bits = f.channelBits;
    r = ChannelByte(ChannelFloat(pixel, 0, bits));
    // Absent channels read as full, so a single-channel pixel of 0.5 becomes 0xFF7FFFFF.
    g = ChannelByte(count > 1 ? ChannelFloat(pixel, 1, bits) : 1.0f);
    b = ChannelByte(count > 2 ? ChannelFloat(pixel, 2, bits) : 1.0f);
  } else if (f.bytesPerPixel == 2 || f.bytesPerPixel == 4) {
    DWORD value = 0;
    // The value starts at zero, so a two-byte pixel leaves the upper half clear. Other pixel sizes
    // skip this branch and give black.
    std::memcpy(&value, pixel, f.bytesPerPixel);
    int a = 0;
    UnpackPixelColor(&f, value, &r, &g, &b, &a);
  }
  // The top byte is fixed at 255; the alpha unpacked above is not passed on.
  return int(0xFF000000u | (DWORD(r) << 16) | (DWORD(g) << 8) | DWORD(b));
}

int Graphics_D3D9_GetPixelColor(int x, int y) {
  if (!GD3D9.Device) return -1;
  Graphics_D3D9_FlushAll(0);
  Graphics_D3D9_EndOpenScene();
  BASEIMAGE image{};
  const RENDER_TARGET_SLOT& slot = g_DrawState.Targets[0];
  // Right and bottom are exclusive, so this covers exactly one pixel.
  const RECT rect{x, y, x + 1, y + 1};
  if (x < 0 || y < 0 || x >= g_DrawState.TargetWidth || y >= g_DrawState.TargetHeight) return -1;
  if (LockDrawTargetToBaseImage(&rect, &image, slot.Target, slot.SurfaceIndex, slot.MipLevel, 0, 0) != 0) return -1;
  // The colour must be taken before the unlock, because the image points into locked memory.
  const int color = Graphics_D3D9_PixelColorOf(image);
  UnlockDrawTargetBaseImage();
  return color;
}

}  // namespace ViRer

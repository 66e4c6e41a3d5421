// What graphs keep to get their pixels back after the device objects were
// made again (the file's name, copies of an image file in memory, copies of
// images), and the restore that sends those pixels into the new textures.
#include <cstring>
#include <initializer_list>
#include <new>

#include "Source/Library/Main/VrGraphics_Load.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/Windows/VrBaseImageWin_DIB.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "platform/gdi/GDI.h"

namespace ViRer {

namespace {

constexpr const char* kSourceFile = "..\\..\\..\\..\\Source\\Library\\Main\\VrGraphics_Reload";
constexpr size_t kPathUnits = 2048;

// The memory is zeroed, so ReleaseGraphReloadInfo can skip whatever was not filled in. The count
// starts at 0 and must be set to 1 before the record can be released.
GRAPH_RELOAD_INFO* NewReloadInfo(size_t extraBytes) {
  return static_cast<GRAPH_RELOAD_INFO*>(
      AllocTrackedMemoryZero(sizeof(GRAPH_RELOAD_INFO) + extraBytes, kSourceFile, __LINE__));
}

// One allocation holding the record and the absolute name.
GRAPH_RELOAD_INFO* KeepFileName(const WCHAR* path) {
  WCHAR full[kPathUnits];
  // The absolute name keeps the restore working after the current directory has changed.
  const int length = ConvertToFullPath(path, full, kPathUnits);
  // The length leaves out the terminator, so one more unit is kept. A negative length is a failed
  // conversion and ends in the null return below.
  const size_t nameBytes = (static_cast<size_t>(length < 0 ? 0 : length) + 1) * sizeof(WCHAR);
  GRAPH_RELOAD_INFO* reload = length < 0 ? nullptr : NewReloadInfo(nameBytes);
  if (!reload) {
    WriteLogFmtW(u"転送する画像ファイルのファイル名を保存するメモリ領域の確保に失敗しました\n");
    return nullptr;
  }
  // The name lies right behind the record and goes with it; it must not be freed by itself.
  reload->FileName = reinterpret_cast<WCHAR*>(reload + 1);
  std::memcpy(reload->FileName, full, nameBytes);
  return reload;
}

// Null stands for both no data and no memory, so a caller has to look at its own arguments to tell
// them apart.
void* CopyBytes(const void* data, int size) {
  if (!data || size <= 0) return nullptr;
  void* copy = AllocTrackedMemory(size_t(size), kSourceFile, __LINE__);
  if (copy) std::memcpy(copy, data, size_t(size));
  return copy;
}

GRAPH_RELOAD_INFO* KeepFileImages(const void* data, int size, const void* alphaData, int alphaSize) {
  GRAPH_RELOAD_INFO* reload = NewReloadInfo(0);
  if (reload) {
    reload->FileImage = CopyBytes(data, size);
    reload->FileImageSize = size;
    reload->AlphaFileImage = CopyBytes(alphaData, alphaSize);
    // A skipped alpha image gets size 0, so that pointer and size agree.
    reload->AlphaFileImageSize = reload->AlphaFileImage ? alphaSize : 0;
    // The count is set before the checks, because the failure path goes through
    // ReleaseGraphReloadInfo, which frees the record when the count drops from 1 to 0.
    reload->RefCount = 1;
  }
  // A missing alpha copy is a failure only if there were alpha bytes to copy, while an empty main
  // image always fails.
  if (!reload || !reload->FileImage || (alphaData && alphaSize > 0 && !reload->AlphaFileImage)) {
    WriteLogFmtW(u"転送する画像データを保存するメモリ領域の確保に失敗しました\n");
    if (reload) ReleaseGraphReloadInfo(reload);
    return nullptr;
  }
  return reload;
}

// A copy with pixels of its own; a block-compressed image is kept decoded.
BASEIMAGE* CopyImage(const BASEIMAGE* image) {
  auto* copy = static_cast<BASEIMAGE*>(AllocTrackedMemoryZero(sizeof(BASEIMAGE), kSourceFile, __LINE__));
  if (!copy) return nullptr;
  if (image->format.kind != 0) {
    *copy = *image;
    // The struct copy still points to the caller's pixels until the decoder replaces them. That is
    // why a failure frees just the struct and not the pixels.
    if (DecodeCompressedBaseImage(copy, 0) == 0) return copy;
    FreeTrackedMemory(copy);
    return nullptr;
  }
  if (MakeBaseImageOfColorFormat(image->width, image->height, &image->format, copy) != 0 ||
      BlitWholeBaseImage(0, 0, const_cast<BASEIMAGE*>(image), copy) != 0) {
    // The struct was zeroed on allocation, so this also serves when the image could not be made at
    // all.
    FreeBaseImage(copy);
    FreeTrackedMemory(copy);
    return nullptr;
  }
  return copy;
}

GRAPH_RELOAD_INFO* KeepImages(const BASEIMAGE* image, const BASEIMAGE* alphaImage) {
  GRAPH_RELOAD_INFO* reload = NewReloadInfo(0);
  if (reload) {
    reload->RefCount = 1;
    reload->Image = CopyImage(image);
    // A null alpha image is allowed and stays null; the test below fails only for one that was
    // given and could not be copied.
    reload->AlphaImage = alphaImage ? CopyImage(alphaImage) : nullptr;
  }
  if (!reload || !reload->Image || (alphaImage && !reload->AlphaImage)) {
    WriteLogFmtW(u"転送する基本イメージを保存するメモリ領域の確保に失敗しました\n");
    if (reload) ReleaseGraphReloadInfo(reload);
    return nullptr;
  }
  return reload;
}

// A Windows bitmap (and its alpha bitmap of the same header) kept as images.
GRAPH_RELOAD_INFO* KeepBitmaps(const BITMAPINFO* info, const void* bitmap, const void* alphaBitmap) {
  BASEIMAGE views[2]{};
  // A negative result is a failure and 1 means that the view has pixels of its own to free. A
  // missing alpha bitmap counts as 0, a success with nothing to free.
  const int owned[2] = {ConvDIBToBaseImage(info, const_cast<void*>(bitmap), &views[0], 0),
                        alphaBitmap ? ConvDIBToBaseImage(info, const_cast<void*>(alphaBitmap), &views[1], 0) : 0};
  GRAPH_RELOAD_INFO* reload = nullptr;
  // KeepImages makes its own copies, so the views can be freed below whether it succeeded or not.
  if (owned[0] >= 0 && owned[1] >= 0) reload = KeepImages(&views[0], alphaBitmap ? &views[1] : nullptr);
  for (int i = 0; i < 2; ++i)
    if (owned[i] == 1) FreeBaseImage(&views[i]);
  return reload;
}

GRAPH_RELOAD_INFO* KeepFirstSource(const WCHAR* path, const BITMAPINFO* bitmapInfo, const void* bitmap,
                                   const void* alphaBitmap, const void* fileImage, int fileImageSize,
                                   const void* alphaFileImage, int alphaFileImageSize, const BASEIMAGE* image,
                                   const BASEIMAGE* alphaImage) {
  // The first source present wins: the file name, then the file in memory, then the bitmap, then
  // the images. A name is preferred even when the pixels were passed along with it.
  if (path) return KeepFileName(path);
  if (fileImage) return KeepFileImages(fileImage, fileImageSize, alphaFileImage, alphaFileImageSize);
  if (bitmapInfo && bitmap) return KeepBitmaps(bitmapInfo, bitmap, alphaBitmap);
  return KeepImages(image, alphaImage);
}

}  // namespace

// Gives up one holder's share. The caller must have a non-null record and must drop its pointer
// afterwards, since the record may be gone.
void ReleaseGraphReloadInfo(GRAPH_RELOAD_INFO* reload) {
  // Graphs that share a record through a parent each hold one count; the copies are freed with the
  // last of them.
  if (--reload->RefCount > 0) return;
  for (BASEIMAGE* image : {reload->Image, reload->AlphaImage}) {
    if (!image) continue;
    FreeBaseImage(image);
    FreeTrackedMemory(image);
  }
  if (reload->FileImage) FreeTrackedMemory(reload->FileImage);
  if (reload->AlphaFileImage) FreeTrackedMemory(reload->AlphaFileImage);
  FreeTrackedMemory(reload);
}

// Replaces what a graph keeps for the restore. With a source of its own it gets a new record;
// without one it shares its parent's record, so the pixels are held once for the whole family. It
// returns -1 when the graph is unknown, when a copy fails, or when there is neither a source nor a
// parent.
int SetGraphReloadInfo(const int* noInfoFlag, int graph, const WCHAR* path, const BITMAPINFO* bitmapInfo,
                       const void* bitmap, const void* alphaBitmap, const void* fileImage, int fileImageSize,
                       const void* alphaFileImage, int alphaFileImageSize, const BASEIMAGE* image,
                       const BASEIMAGE* alphaImage, int mirror, int baseImageOption, int decoderOption, int parent,
                       void* job) {
  GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, job != nullptr);
  if (!record) return -1;
  // The old record goes first, so every later return, failures included, leaves the graph without
  // the old pixels.
  if (record->Reload) ReleaseGraphReloadInfo(record->Reload);
  record->Reload = nullptr;
  // A set flag means that the graph is to keep nothing; this is a success, and the restore will
  // pass it by.
  if (noInfoFlag && *noInfoFlag) return 0;
  const bool ownSource = path || fileImage || (bitmapInfo && bitmap) || image;
  if (!ownSource) {
    const GRAPH_HANDLE_RECORD* from = parent == -1 ? nullptr : GetGraphRecord(parent, job != nullptr);
    if (from && from->Reload) {
      record->Reload = from->Reload;
      // The new holder must be counted, or releasing one of the graphs would free the record under
      // the other.
      ++record->Reload->RefCount;
    }
    // A parent that keeps nothing is no error: the graph then keeps nothing either.
    return from ? 0 : -1;
  }
  GRAPH_RELOAD_INFO* reload = KeepFirstSource(path, bitmapInfo, bitmap, alphaBitmap, fileImage, fileImageSize,
                                              alphaFileImage, alphaFileImageSize, image, alphaImage);
  if (!reload) return -1;
  reload->Mirror = mirror;
  reload->BaseImageLoadOption = baseImageOption;
  reload->GraphLoadOption = decoderOption;
  // KeepFileName leaves the count at 0, so this line makes the graph the one holder for all kinds
  // of source.
  reload->RefCount = 1;
  record->Reload = reload;
  return 0;
}

int ShareGraphReloadInfo(int graph, int parent, void* job) {
  // No source is passed, which leads SetGraphReloadInfo to its parent branch; the mirror and
  // option zeros are not used there, as the parent's record brings its own.
  return SetGraphReloadInfo(nullptr, graph, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr,
                            nullptr, 0, 0, 0, parent, job);
}

int KeepGraphReloadImages(int handle, const BASEIMAGE* image, const BASEIMAGE* alphaImage) {
  // Tested here because SetGraphReloadInfo would first drop the record the graph already has.
  if (!image) return -1;
  return SetGraphReloadInfo(nullptr, handle, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, image,
                            alphaImage, 0, 0, g_GraphCreateOptions.DecoderOption, -1, nullptr);
}

// ---- the restore
struct GRAPH_RELOAD_FILE_CACHE {
  // The record that Decoded was made from, borrowed and not counted; null while there is none.
  const GRAPH_RELOAD_INFO* From;
  GRAPH_LOAD_JOB Job;
  // A negative Result means that no decoded images are held.
  GRAPH_DECODED_IMAGES Decoded;
};

GRAPH_RELOAD_FILE_CACHE* CreateGraphReloadFileCache() {
  void* memory = AllocTrackedMemoryZero(sizeof(GRAPH_RELOAD_FILE_CACHE), kSourceFile, __LINE__);
  if (!memory) return nullptr;
  auto* cache = new (memory) GRAPH_RELOAD_FILE_CACHE{};
  // Marks the cache as empty, so the first request decodes.
  cache->Decoded.Result = -1;
  return cache;
}

// Null is accepted, so ReloadAllGraphs can pass on a cache that could not be allocated.
void FreeGraphReloadFileCache(GRAPH_RELOAD_FILE_CACHE* cache) {
  if (!cache) return;
  FreeDecodedGraphImages(cache->Job, &cache->Decoded);
  FreeTrackedMemory(cache);
}

namespace {

bool SameName(const WCHAR* a, const WCHAR* b) {
  size_t i = 0;
  for (; a[i] && a[i] == b[i]; ++i) {
  }
  // The loop ends at the first difference or at the end of a, so the names are equal only if both
  // end here: "ab" and "abc" stop at index 2 with 0 against "c". Case counts.
  return a[i] == b[i];
}

// Same file (or memory image), mirror flag and decoder option.
bool SameKeptFile(const GRAPH_RELOAD_INFO* a, const GRAPH_RELOAD_INFO* b) {
  if (a == b) return true;
  // The mirror flag and the decoder option go into the decoding job, so a difference in either
  // needs a decoding of its own.
  if (!a || !b || a->Mirror != b->Mirror || a->GraphLoadOption != b->GraphLoadOption) return false;
  // Names are compared by content, so graphs loaded separately from one file can use the same
  // decoded picture.
  if (a->FileName && b->FileName) return SameName(a->FileName, b->FileName);
  // Memory images are compared by address. Two records with copies of equal bytes count as
  // different and are decoded one after the other.
  return !a->FileName && !b->FileName && a->FileImage == b->FileImage && a->AlphaFileImage == b->AlphaFileImage;
}

}  // namespace

// Returns the decoded picture of a kept file, from the cache if the last one decoded was the same.
// The images belong to the cache and stay valid until another file is asked for or the cache is
// freed, so the caller must neither free nor keep them.
const BASEIMAGE* DecodeKeptGraphFile(const GRAPH_RELOAD_INFO* reload, GRAPH_RELOAD_FILE_CACHE* cache,
                                     const BASEIMAGE** alphaImage) {
  if (!cache || !reload || (!reload->FileName && !reload->FileImage)) return nullptr;
  if (cache->Decoded.Result < 0 || !SameKeptFile(cache->From, reload)) {
    // The old images must go while the job is still the one they were decoded with, before
    // InitGraphLoadJob resets it.
    FreeDecodedGraphImages(cache->Job, &cache->Decoded);
    // Cleared in case the decoding fails: a null From matches no record, so the next request tries
    // again.
    cache->From = nullptr;
    GRAPH_LOAD_JOB& job = cache->Job;
    InitGraphLoadJob(&job);
    // The job borrows the name and the bytes from the record, which has to live through the
    // decoding.
    job.Path = reload->FileName;
    job.FileImage = reload->FileImage, job.FileImageSize = reload->FileImageSize;
    job.AlphaFileImage = reload->AlphaFileImage, job.AlphaFileImageSize = reload->AlphaFileImageSize;
    job.Mirror = reload->Mirror;
    job.Params.DecoderOption = reload->GraphLoadOption;
    if (DecodeGraphLoadSource(job, &cache->Decoded) != 0) {
      if (reload->FileName)
        WriteLogFmtW(u"Image File Load Error : %s", reload->FileName);
      else
        WriteLogFmtW(u"メモリからの画像データのローができませんでした");
      return nullptr;
    }
    cache->From = reload;
  }
  *alphaImage = DecodedAlpha(cache->Decoded);
  return &cache->Decoded.Image;
}

namespace {

// Block-compressed textures (format indexes 12 to 18, chosen for these
// kinds) take the whole picture at once.
bool BlockCompressedSource(const GRAPH_IMAGE_SOURCE* source) {
  // Indexes 12 to 18 are 11 plus the kinds 1 to 7. Either sign is enough.
  return (source->FormatIndex >= 12 && source->FormatIndex <= 18) ||
         (source->Format.CompressionKind >= 1 && source->Format.CompressionKind <= 7);
}

void RestoreGraph(GRAPH_HANDLE_RECORD* graph, GRAPH_RELOAD_FILE_CACHE* files) {
  const GRAPH_RELOAD_INFO* reload = graph->Reload;
  const BASEIMAGE* image = reload->Image;
  const BASEIMAGE* alpha = reload->AlphaImage;
  // Kept images are used directly; only a record without them needs the file decoded.
  if (!image) image = DecodeKeptGraphFile(reload, files, &alpha);
  // A file that cannot be decoded leaves this graph without its pixels and the loop goes on with
  // the next one.
  if (!image) return;
  const int handle = graph->Header.Handle;
  if (BlockCompressedSource(graph->Source)) {
    const RECT whole{0, 0, image->width, image->height};
    BltBaseImageToGraphImage(&whole, 0, 0, handle, image, alpha, 0, 0, 1, nullptr);
    // One transfer fills the texture for all graphs that use this source, so ReloadAllGraphs skips
    // the others.
    graph->Source->Restored = 1;
    return;
  }
  // Each graph sends just its own part of the picture: with PictureX 32 and Width 32 these are
  // columns 32 to 63, written to the graph's own origin. Restored stays 0, so the other graphs on
  // the same source send their parts too.
  const RECT part{graph->PictureX, graph->PictureY, graph->PictureX + graph->Width, graph->PictureY + graph->Height};
  BltBaseImageToGraphImage(&part, 0, 0, handle, image, alpha, 0, 0, 0, nullptr);
}

GRAPH_HANDLE_RECORD* GraphInSlot(const HandleTypeManager& manager, int slot) {
  return reinterpret_cast<GRAPH_HANDLE_RECORD*>(manager.Handle[slot]);
}

}  // namespace

// Puts the kept pixels back into every graph that has a record and a source. Single failures do
// not stop the pass or change the result, which is 0 in all cases.
int ReloadAllGraphs() {
  HandleTypeManager& manager = HandleTypeManagerTable[GRAPH_HANDLE_TYPE];
  if (!manager.InitializeFlag || !manager.Handle) return 0;
  WriteLogFmtW(u"グラフィックを復帰します\n");
  const int end = manager.EndIndex < manager.MaxNum ? manager.EndIndex : manager.MaxNum;
  // The flags are cleared in a pass of their own, because graphs can share a source: clearing them
  // during the restore would wipe the mark an earlier graph had just set.
  for (int slot = manager.LowestUsedIndex; slot < end; ++slot)
    if (GRAPH_HANDLE_RECORD* graph = GraphInSlot(manager, slot); graph && graph->Source) graph->Source->Restored = 0;
  // One cache serves the whole pass, so neighbouring graphs cut from one file decode it once. It
  // remembers just the last file. If it cannot be allocated, graphs with kept images are still
  // restored and those with files are skipped.
  GRAPH_RELOAD_FILE_CACHE* files = CreateGraphReloadFileCache();
  for (int slot = manager.LowestUsedIndex; slot < end; ++slot) {
    GRAPH_HANDLE_RECORD* graph = GraphInSlot(manager, slot);
    if (graph && graph->Reload && graph->Source && !graph->Source->Restored) RestoreGraph(graph, files);
  }
  FreeGraphReloadFileCache(files);
  WriteLogFmtW(u"グラフィックの復帰が完了しました\n");
  return 0;
}

}  // namespace ViRer

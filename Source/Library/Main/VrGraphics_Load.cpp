// Graphs made from image files: the whole picture, a picture divided into
// cells, and the file name kept so that the device restore decodes the file
// again.
#include <cstring>
#include <initializer_list>
#include <new>

#include "VrBaseImage.h"
#include "VrFile.h"
#include "VrGraphics.h"
#include "VrHandle.h"
#include "VrLog.h"
#include "VrMemory.h"

namespace ViRer {

namespace {

constexpr const char* kSourceFile = "..\\..\\..\\..\\Source\\Library\\Main\\VrGraphics_Load";
constexpr size_t kPathUnits = 2048;

struct DecodedImages {
  BASEIMAGE Image{};
  BASEIMAGE Alpha{};
  int Result = -1;  // -1 failed, 0 image and alpha image, 1 image only
};

// An image file given by path, or held in memory with its alpha image file.
struct LoadSource {
  const WCHAR* Path;
  const void* Data;
  int Size;
  const void* AlphaData;
  int AlphaSize;
};

int DecodeSource(const LoadSource& source, int mirror, DecodedImages* out) {
  BASEIMAGE_LOAD_PARAMS params;
  InitBaseImageLoadParams(&params, 0);
  const bool fromMemory = source.Path == nullptr;
  if (fromMemory && (!source.Data || source.Size <= 0)) return -1;
  const bool wantAlpha = fromMemory ? source.AlphaData && source.AlphaSize > 0 : g_GraphCreateOptions.UseAlphaImageFile;
  out->Result = LoadImageWithAlphaImage(&params, source.Path, source.Data, fromMemory ? size_t(source.Size) : 0,
                                        fromMemory, source.AlphaData, size_t(source.AlphaSize), fromMemory ? 1 : 0,
                                        &out->Image, wantAlpha ? &out->Alpha : nullptr, 0, 0);
  if (out->Result < 0) return -1;
  if (mirror == 1) {
    FlipBaseImageHorizontal(&out->Image);
    if (out->Result == 0) FlipBaseImageHorizontal(&out->Alpha);
  }
  return 0;
}

void FreeDecoded(DecodedImages* decoded) {
  if (decoded->Result < 0) return;
  FreeBaseImage(&decoded->Image);
  if (decoded->Result == 0) FreeBaseImage(&decoded->Alpha);
  decoded->Result = -1;
}

int DecodeFile(const WCHAR* path, int mirror, DecodedImages* out) {
  return DecodeSource(LoadSource{path, nullptr, 0, nullptr, 0}, mirror, out);
}

const BASEIMAGE* AlphaOf(const DecodedImages& decoded) { return decoded.Result == 0 ? &decoded.Alpha : nullptr; }

void FreeKeptImages(GRAPH_RELOAD_INFO* reload) {
  for (BASEIMAGE* image : {reload->Image, reload->AlphaImage}) {
    if (!image) continue;
    FreeBaseImage(image);
    FreeTrackedMemory(image);
  }
  FreeTrackedMemory(reload);
}

void ReplaceReloadInfo(GRAPH_HANDLE_RECORD* graph, GRAPH_RELOAD_INFO* reload) {
  if (graph->Reload && --graph->Reload->RefCount <= 0) FreeKeptImages(graph->Reload);
  graph->Reload = reload;
}

void LogMissingFile(const WCHAR* path) {
  WCHAR full[kPathUnits];
  if (ConvertToFullPath(path, full, kPathUnits) < 0) std::memcpy(full, u"", sizeof(WCHAR));
  WriteLogFmtW(u"画像ファイル %s がありません", full);
}

bool FileExists(const WCHAR* path) {
  const DWORD_PTR stream = FileStream_Open(path, 0, 1, 0);
  if (!stream) return false;
  FileStream_Close(stream);
  return true;
}

// One load of a file into a new graph; the handle or -1.
int LoadGraphCore(const WCHAR* path, int mirror) {
  DecodedImages decoded;
  if (DecodeFile(path, mirror, &decoded) != 0) {
    if (!FileExists(path)) LogMissingFile(path);
    // Not an image: a movie would be opened here; no movie module is built.
    return -1;
  }
  const int handle = MakeGraphFromBaseImage(&decoded.Image, AlphaOf(decoded), 1, nullptr);
  if (handle != -1) SetGraphReloadFile(handle, path, mirror);
  FreeDecoded(&decoded);
  return handle;
}

int CheckDivision(const DIV_GRAPH_LAYOUT& layout) {
  if (layout.Count <= 0 || layout.Count > layout.Columns * layout.Rows) return -1;
  return layout.CellWidth > 0 && layout.CellHeight > 0 ? 0 : -1;
}

void FreeCells(int* handles, int count) {
  for (int i = 0; i < count; ++i) {
    if (handles[i] != -1) FreeHandle(handles[i]);
    handles[i] = -1;
  }
}

// Cell i of the layout cut out of the base graph; its handle or -1.
int MakeCell(const DIV_GRAPH_LAYOUT& layout, int i, int base, int width, int height, int mirror) {
  const int column = i % layout.Columns, row = i / layout.Columns;
  const int x = mirror ? layout.CellWidth * (layout.Columns - 1 - column) : layout.CellWidth * column;
  const int y = layout.CellHeight * row;
  if (x + layout.CellWidth > width || y + layout.CellHeight > height) {
    WriteLogFmtW(u"グラフィックの分割に失敗しました。分割後の総サイズが分割元の画像よりも大きい指定になってしまっています。 "
                 u"in CreateDivGraphFromGraphImage\n");
    return -1;
  }
  const int cell = CreateDerivedGraph(0, x, static_cast<float>(x), y, static_cast<float>(y), layout.CellWidth,
                                      static_cast<float>(layout.CellWidth), layout.CellHeight,
                                      static_cast<float>(layout.CellHeight), base, nullptr);
  if (cell == -1) WriteLogFmtW(u"グラフィックの分割に失敗しました in CreateDivGraphFromGraphImage\n");
  return cell;
}

}  // namespace

int SetGraphReloadFile(int handle, const WCHAR* path, int mirror) {
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 1);
  if (!graph || !path) return -1;
  WCHAR full[kPathUnits];
  const int length = ConvertToFullPath(path, full, kPathUnits);
  if (length < 0) return -1;
  const size_t bytes = sizeof(GRAPH_RELOAD_INFO) + (static_cast<size_t>(length) + 1) * sizeof(WCHAR);
  auto* reload = static_cast<GRAPH_RELOAD_INFO*>(AllocTrackedMemoryZero(bytes, kSourceFile, __LINE__));
  if (!reload) {
    WriteLogFmtW(u"転送する画像ファイルのファイル名を保存するメモリ領域の確保に失敗しました\n");
    return -1;
  }
  reload->FileName = reinterpret_cast<WCHAR*>(reload + 1);
  std::memcpy(reload->FileName, full, (static_cast<size_t>(length) + 1) * sizeof(WCHAR));
  reload->Mirror = mirror;
  reload->GraphLoadOption = g_GraphCreateOptions.DecoderOption;
  reload->RefCount = 1;
  ReplaceReloadInfo(graph, reload);
  return 0;
}

namespace {

void* CopyBytes(const void* data, int size) {
  if (!data || size <= 0) return nullptr;
  void* copy = AllocTrackedMemory(size_t(size), kSourceFile, __LINE__);
  if (copy) std::memcpy(copy, data, size_t(size));
  return copy;
}

// Copies of the image file in memory and its alpha image file.
int SetGraphReloadMemory(int handle, const LoadSource& source, int mirror) {
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 1);
  if (!graph) return -1;
  auto* reload =
      static_cast<GRAPH_RELOAD_INFO*>(AllocTrackedMemoryZero(sizeof(GRAPH_RELOAD_INFO), kSourceFile, __LINE__));
  if (reload) {
    reload->FileImage = CopyBytes(source.Data, source.Size);
    reload->AlphaFileImage = CopyBytes(source.AlphaData, source.AlphaSize);
  }
  if (!reload || !reload->FileImage || (source.AlphaData && source.AlphaSize > 0 && !reload->AlphaFileImage)) {
    WriteLogFmtW(u"転送する画像データを保存するメモリ領域の確保に失敗しました\n");
    if (reload && reload->FileImage) FreeTrackedMemory(reload->FileImage);
    if (reload && reload->AlphaFileImage) FreeTrackedMemory(reload->AlphaFileImage);
    if (reload) FreeTrackedMemory(reload);
    return -1;
  }
  reload->FileImageSize = source.Size;
  reload->AlphaFileImageSize = reload->AlphaFileImage ? source.AlphaSize : 0;
  reload->Mirror = mirror;
  reload->GraphLoadOption = g_GraphCreateOptions.DecoderOption;
  reload->RefCount = 1;
  ReplaceReloadInfo(graph, reload);
  return 0;
}

int KeepReloadSource(int handle, const LoadSource& source, int mirror) {
  return source.Path ? SetGraphReloadFile(handle, source.Path, mirror) : SetGraphReloadMemory(handle, source, mirror);
}

// Decodes the source into an existing graph of the same size.
int RefillGraph(int handle, const LoadSource& source, int mirror) {
  int width = 0, height = 0;
  if (!g_GraphicsSystem.Started || GetGraphHandleSize(handle, &width, &height) != 0) return -1;
  DecodedImages decoded;
  if (DecodeSource(source, mirror, &decoded) != 0) return -1;
  int result = -1;
  if (decoded.Image.width == width && decoded.Image.height == height) {
    const RECT whole{0, 0, width, height};
    result = BltBaseImageToGraphImage(&whole, 0, 0, handle, &decoded.Image, AlphaOf(decoded), 0, 0, 0, nullptr);
  }
  FreeDecoded(&decoded);
  return result == 0 ? KeepReloadSource(handle, source, mirror) : -1;
}

}  // namespace

int ReloadGraphFromFileW(const WCHAR* path, int graph, int mirror) {
  return path ? RefillGraph(graph, LoadSource{path, nullptr, 0, nullptr, 0}, mirror) : -1;
}

int ReloadGraphFromFile(const char* path, int graph, int mirror) {
  WCHAR wide[kPathUnits];
  if (!path || FilePathToWide(path, wide, kPathUnits) < 0) return -1;
  return ReloadGraphFromFileW(wide, graph, mirror);
}

int RebuildGraphFromMemoryImage(const void* data, int size, int graph, const void* alphaData, int alphaSize, int,
                                int mirror) {
  return RefillGraph(graph, LoadSource{nullptr, data, size, alphaData, alphaSize}, mirror);
}

int CreateGraphFromMemoryImage(const void* data, int size, const void* alphaData, int alphaSize, int, int mirror) {
  if (!g_GraphicsSystem.Started) return -1;
  const LoadSource source{nullptr, data, size, alphaData, alphaSize};
  DecodedImages decoded;
  if (DecodeSource(source, mirror, &decoded) != 0) return -1;
  const int handle = MakeGraphFromBaseImage(&decoded.Image, AlphaOf(decoded), 1, nullptr);
  FreeDecoded(&decoded);
  if (handle != -1 && SetGraphReloadMemory(handle, source, mirror) != 0) {
    FreeHandle(handle);
    return -1;
  }
  return handle;
}

// ---- movie graphs: no movie module is built, so no graph carries a movie.
namespace {
int MovieControl(int graph) { return GetGraphRecord(graph, 0) ? 0 : -1; }
}  // namespace

int PlayGraphMovie(int graph, int, int) { return MovieControl(graph); }
int PauseGraphMovie(int graph, int) { return MovieControl(graph); }
int SeekGraphMovie(int graph, int) { return MovieControl(graph); }
int SetGraphMovieVolume(int, int graph) { return MovieControl(graph); }
int SetGraphMoviePlaySpeed(int graph, double) { return MovieControl(graph); }
int TellGraphMovie(int graph) { return MovieControl(graph); }
int UpdateMovieFrame(int, int) { return -1; }

int LoadGraphFromFileExW(const WCHAR* path, int, int mirror, int) {
  if (!g_GraphicsSystem.Started || !path) return -1;
  return LoadGraphCore(path, mirror);
}

int LoadGraphFromFileEx(const char* path, int textureFlag, int mirror, int surfaceMode) {
  WCHAR wide[kPathUnits];
  if (!path || FilePathToWide(path, wide, kPathUnits) < 0) return -1;
  return LoadGraphFromFileExW(wide, textureFlag, mirror, surfaceMode);
}

int LoadGraphFromFile(const char* path, int flag) { return LoadGraphFromFileEx(path, !flag, 0, 0); }
int LoadGraphFromFileW(const WCHAR* path, int flag) { return LoadGraphFromFileExW(path, !flag, 0, 0); }

int CreateDivGraphFromGraphImage(const BASEIMAGE* image, const BASEIMAGE* alphaImage, const DIV_GRAPH_LAYOUT& layout,
                                 int* handles, int mirror) {
  if (!handles || CheckDivision(layout) != 0 || !image) return -1;
  for (int i = 0; i < layout.Count; ++i) handles[i] = -1;
  const int base = MakeGraphFromBaseImage(image, alphaImage, 1, nullptr);
  if (base == -1) return -1;
  int result = 0;
  for (int i = 0; i < layout.Count && result == 0; ++i) {
    handles[i] = MakeCell(layout, i, base, image->width, image->height, mirror);
    if (handles[i] == -1) result = -1;
  }
  if (result != 0) FreeCells(handles, layout.Count);
  // The cells keep the shared image source alive without the base graph.
  FreeHandle(base);
  return result;
}

int LoadDivGraphFromFileW(const WCHAR* path, const DIV_GRAPH_LAYOUT& layout, int* handles, int mirror) {
  if (!g_GraphicsSystem.Started || !path || !handles || CheckDivision(layout) != 0) return -1;
  DecodedImages decoded;
  if (DecodeFile(path, mirror, &decoded) != 0) {
    WriteLogFmtW(u"画像ファイル %s のロードに失敗しました", path);
    return -1;
  }
  int result = CreateDivGraphFromGraphImage(&decoded.Image, AlphaOf(decoded), layout, handles, mirror);
  if (result != 0) WriteLogFmtW(u"画像ファイル %s の分割読み込みに失敗しました", path);
  FreeDecoded(&decoded);
  if (result != 0) return -1;
  SetGraphReloadFile(handles[0], path, mirror);
  GRAPH_RELOAD_INFO* shared = GetGraphRecord(handles[0], 1)->Reload;
  for (int i = 1; i < layout.Count && shared; ++i) {
    ++shared->RefCount;
    ReplaceReloadInfo(GetGraphRecord(handles[i], 1), shared);
  }
  return 0;
}

// ---- the restore of file graphs
struct GRAPH_RELOAD_FILE_CACHE {
  const GRAPH_RELOAD_INFO* From;
  DecodedImages Decoded;
};

GRAPH_RELOAD_FILE_CACHE* CreateGraphReloadFileCache() {
  void* memory = AllocTrackedMemoryZero(sizeof(GRAPH_RELOAD_FILE_CACHE), kSourceFile, __LINE__);
  return memory ? new (memory) GRAPH_RELOAD_FILE_CACHE{} : nullptr;
}

void FreeGraphReloadFileCache(GRAPH_RELOAD_FILE_CACHE* cache) {
  if (!cache) return;
  FreeDecoded(&cache->Decoded);
  FreeTrackedMemory(cache);
}

namespace {

bool SameFile(const GRAPH_RELOAD_INFO* a, const GRAPH_RELOAD_INFO* b) {
  if (a == b) return true;
  if (!a || !b || a->Mirror != b->Mirror || a->GraphLoadOption != b->GraphLoadOption) return false;
  if (!a->FileName || !b->FileName)
    return !a->FileName && !b->FileName && a->FileImage == b->FileImage && a->AlphaFileImage == b->AlphaFileImage;
  size_t i = 0;
  for (; a->FileName[i] && a->FileName[i] == b->FileName[i]; ++i) {
  }
  return a->FileName[i] == b->FileName[i];
}

}  // namespace

int ReloadGraphFromKeptFile(GRAPH_HANDLE_RECORD* graph, GRAPH_RELOAD_FILE_CACHE* cache) {
  GRAPH_RELOAD_FILE_CACHE* data = cache;
  const GRAPH_RELOAD_INFO* reload = graph->Reload;
  if (!data || !reload || (!reload->FileName && !reload->FileImage)) return -1;
  if (data->Decoded.Result < 0 || !SameFile(data->From, reload)) {
    FreeDecoded(&data->Decoded);
    data->From = nullptr;
    const LoadSource source{reload->FileName, reload->FileImage, reload->FileImageSize, reload->AlphaFileImage,
                            reload->AlphaFileImageSize};
    if (DecodeSource(source, reload->Mirror, &data->Decoded) != 0) {
      if (reload->FileName) WriteLogFmtW(u"Image File Load Error : %s", reload->FileName);
      else WriteLogFmtW(u"メモリからの画像データのローができませんでした");
      return -1;
    }
    data->From = reload;
  }
  const BASEIMAGE& image = data->Decoded.Image;
  const RECT whole{0, 0, image.width, image.height};
  return BltBaseImageToGraphImage(&whole, 0, 0, graph->Header.Handle, &image, AlphaOf(data->Decoded), 0, 0, 1,
                                  nullptr);
}

}  // namespace ViRer

// The picture image cache: graphs and cells by source name and division,
// movie start, the release of images no picture shows, the reload of a
// source, and the filters' private work graphs.
#include "engine/base/LibraryCalls.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrMask.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/FileUtil.h"
#include "engine/base/TextUtil.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"
#include "engine/interpreter/ErrorLocation.h"
#include "engine/base/GameIni.h"
#include "engine/base/ScreenStateRecord.h"

// The cached lists run in parallel: index i describes one image in all of them, so entries are
// added and erased in every list together. An entry is keyed by source name and both divisions,
// and its borrowed flag marks a graph that the cache must not release.
PictureImageCacheRecord PictureImageCache;

namespace {

const char16_t* const kReadErrorTitle = u"【ピクチャ表示】ファイル読み込みエラー";

const char* Catalogue(const char16_t* key) { return GetMessageTextUtf8(key); }

void ReportMissingFile(const std::string& path) {
  ReportRuntimeError(Catalogue(kReadErrorTitle), FormatText(Catalogue(u"%s が見つかりません"), path.c_str()),
                     FormatErrorLocation());
}

void ReportUndecodable(const std::string& path) {
  ReportRuntimeError(
      Catalogue(kReadErrorTitle),
      FormatText(Catalogue(u"%s を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。"),
                 path.c_str()),
      FormatErrorLocation());
}

// Only the bytes a to z change, so the bytes of non-ASCII UTF-8 characters pass through untouched.
std::string AsciiUpperCopy(const std::string& text) {
  std::string upper = text;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// A whole file read into memory and decoded there (the test-play route):
// the size the file layer reports is bounded and must be read in full.
int DecodeFromMemory(const std::string& path, int file) {
  const int64_t size = LibraryCalls.GetFileSizeByName(path.c_str());
  // The size is checked before the buffer is allocated. An empty or oversized file gives -1, which
  // LoadSourceGraph reports as undecodable.
  if (size <= 0 || size > DATA_FILE_SIZE_LIMIT) return -1;
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  if (LibraryCalls.ReadFileHandle(buffer.data(), static_cast<int>(size), file) != size) return -1;
  return LibraryCalls.CreateGraphFromMemoryImage(buffer.data(), static_cast<int>(size));
}

// Steps 4 and 5 of a load: the graph of a file, or -1 after a report.
int LoadSourceGraph(Picture& picture, const std::string& source, const std::string& path) {
  // A source that could leave the game folder, or that resolves outside it
  // through a link, is refused as a missing file.
  const bool safe = IsSafeRelativePath(source, 0) && IsGameFileReadAllowed(path);
  const int file = safe ? LibraryCalls.OpenFileHandle(path.c_str()) : 0;
  if (file == 0) {
    // An empty source and the "<<ERROR>>" marker fail without a report; the caller still gets -1.
    if (!source.empty() && source != "<<ERROR>>") ReportMissingFile(path);
    return -1;
  }
  picture.isMovie = IsMovieFileName(path) ? 1 : 0;
  // Movies go through the library's own file loader even in test play. Outside test play the open
  // handle only shows that the file exists, since the loader is given the path.
  const int graph = TestPlay && !IsMovieFileName(path) ? DecodeFromMemory(path, file)
                                                       : LibraryCalls.LoadGraphFromFile(path.c_str(), 0);
  LibraryCalls.CloseFileHandle(file);
  if (graph == -1) ReportUndecodable(path);
  return graph;
}

bool IsCaptureSource(const std::string& source) { return source == "<SCREENSHOT>" || source == "<MAP_SCREENSHOT>"; }

// The capture graph a capture source names (-1 while none was made).
int CaptureGraphOf(const std::string& source) {
  // Every name but "<SCREENSHOT>" yields slot 0, so IsCaptureSource has to be asked first.
  return source == "<SCREENSHOT>" ? ScreenState.CaptureGraph[1] : ScreenState.CaptureGraph[0];
}

// 10000 - trunc((100 - v)^3) / 100 for the music volume v in percent.
int MovieVolumeFor(int32_t percent) {
  // Volume 100 gives 10000, 50 gives 10000 - 125000 / 100 = 8750, and 0 gives 0. The clamp keeps
  // the result within 0..10000.
  const int32_t v = std::clamp(percent, 0, 100);
  const int cube = static_cast<int>(std::trunc(std::pow(100.0 - v, 3.0)));
  return 10000 - cube / 100;
}

void StartPictureMovie(Picture& picture, int graph, const std::string& path) {
  // The value -1 is set before the start is tried, so it remains when PlayGraphMovie returns -1,
  // and the other movie members then keep their values.
  picture.movieLoop = -1;
  if (LibraryCalls.PlayGraphMovie(graph, 1, 0) == -1) return;
  LibraryCalls.SetGraphMovieVolume(MovieVolumeFor(ScreenState.SystemValues.Values[100]), graph);
  // Just these two spellings loop: "sea_loop.mp4" does, "sea_Loop.mp4" does not. The whole path is
  // searched, folders included.
  const bool loop = path.find("_loop.") != std::string::npos || path.find("_LOOP.") != std::string::npos;
  picture.movieLoop = loop ? 1 : 0;
  picture.movieTime = 0;
  picture.movieState = 1;
  picture.movieVolume = 100;
  picture.movieSpeed = 100;
}

// The outcome of one cut: cell handles in row order, the size of a single cell, and the divisions
// really used, which can differ from those asked for.
struct Cells {
  std::vector<int32_t> handles;
  int32_t width = 0, height = 0;
  int32_t divisionsX = 1, divisionsY = 1;
};

// The size check and the cells of a fresh load.  False when the graph has
// no size (a capture not made yet).
bool CutGraph(int graph, int32_t dx, int32_t dy, Cells& cells) {
  int w = 0, h = 0;
  if (graph == -1 || LibraryCalls.GetGraphHandleSize(graph, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  cells.divisionsX = dx;
  cells.divisionsY = dy;
  // More columns than pixels would make cells of width 0, for example 40 columns on an image 32
  // wide. After the report the image is used whole, as 1 x 1, and the load goes on.
  if (dx > w || dy > h) {
    ReportRuntimeError(
        FormatText(Catalogue(u"分割数が画像サイズより大きすぎます！ 横%d分割 縦%d分割  サイズX=%d Y=%d"), dx, dy, w, h),
        FormatErrorLocation(), "");
    cells.divisionsX = cells.divisionsY = 1;
  }
  // The division drops the remainder: an image 100 wide in 3 columns gives cells of 33, and the
  // last pixel column is in no cell.
  cells.width = w / std::max(1, cells.divisionsX);
  cells.height = h / std::max(1, cells.divisionsY);
  for (int32_t row = 0; row < cells.divisionsY; ++row)
    for (int32_t column = 0; column < cells.divisionsX; ++column)
      cells.handles.push_back(LibraryCalls.CreateSubGraphFromGraph(column * cells.width, row * cells.height,
                                                                   cells.width, cells.height, graph));
  return true;
}

void AssignGraph(Picture& picture, int graph, const std::vector<int32_t>& cells, int32_t cellWidth, int32_t cellHeight,
                 int32_t dx, int32_t dy) {
  // Nothing is released here, because the graph and cells being replaced may still be in the cache
  // or saved for the filters. The old cells and the old size are moved to the previous and start
  // members first, then the new ones overwrite them.
  picture.graphHandle = graph;
  picture.previousDivisionHandles = std::move(picture.divisionHandles);
  picture.divisionHandles = cells;
  picture.startWidth = picture.width;
  picture.startHeight = picture.height;
  picture.width = cellWidth;
  picture.height = cellHeight;
  picture.shapeKind = -1;
  picture.shapeFilled = 1;
  picture.divisionsX = dx;
  picture.divisionsY = dy;
}

void ReleaseCells(const std::vector<int32_t>& cells) {
  for (int32_t cell : cells)
    if (cell != -1) LibraryCalls.ReleaseGraphHandle(cell);
}

void RemoveCacheEntry(size_t i) {
  PictureImageCacheRecord& cache = PictureImageCache;
  ReleaseCells(cache.cachedCellHandles[i]);
  // A borrowed graph is a capture held by ScreenState, so only the cells cut from it are released.
  if (!cache.cachedBorrowed[i]) LibraryCalls.ReleaseGraphHandle(cache.cachedGraphHandles[i]);
  const auto at = [i](auto& list) { list.erase(list.begin() + static_cast<std::ptrdiff_t>(i)); };
  at(cache.cachedNames);
  at(cache.cachedDivisionsX);
  at(cache.cachedDivisionsY);
  at(cache.cachedGraphHandles);
  at(cache.cachedCellHandles);
  at(cache.cachedCellWidths);
  at(cache.cachedCellHeights);
  at(cache.cachedBorrowed);
}

template <typename Matches>
void RemoveCacheEntriesWhere(Matches matches) {
  // Walking from the end keeps the indices still to be visited valid when an entry is erased.
  for (size_t i = PictureImageCache.cachedNames.size(); i-- > 0;)
    if (matches(PictureImageCache.cachedNames[i])) RemoveCacheEntry(i);
}

}  // namespace

bool LoadPictureGraphic(Picture& picture, int32_t dx, int32_t dy, const std::string& source) {
  PictureImageCacheRecord& cache = PictureImageCache;
  for (size_t i = 0; i < cache.cachedNames.size(); ++i) {
    // Name and both divisions must match exactly, so one file cut in two ways has two entries with
    // a graph each.
    if (cache.cachedNames[i] != source || cache.cachedDivisionsX[i] != dx || cache.cachedDivisionsY[i] != dy) continue;
    // The picture shares these handles with the cache and with other pictures showing the same
    // image, which is why filters work on a private graph.
    AssignGraph(picture, cache.cachedGraphHandles[i], cache.cachedCellHandles[i], cache.cachedCellWidths[i],
                cache.cachedCellHeights[i], dx, dy);
    return true;
  }
  const std::string path = AbsoluteDataFolder + source;
  const bool borrowed = IsCaptureSource(source);
  const int graph = borrowed ? CaptureGraphOf(source) : LoadSourceGraph(picture, source, path);
  // A failed file load has already been reported where it was needed. A missing capture has not,
  // so it goes on to CutGraph, which fails on -1 and leads to the report below.
  if (graph == -1 && !borrowed) return false;
  Cells cells;
  if (!CutGraph(graph, dx, dy, cells)) {
    // A capture not made yet has no size to cut.
    ReportUndecodable(path);
    return false;
  }
  // Playback starts only on a fresh load. A cache hit has returned before this point and shares
  // the movie as it stands.
  StartPictureMovie(picture, graph, path);
  cache.cachedNames.push_back(source);
  cache.cachedDivisionsX.push_back(dx);
  cache.cachedDivisionsY.push_back(dy);
  cache.cachedGraphHandles.push_back(graph);
  cache.cachedCellHandles.push_back(cells.handles);
  cache.cachedCellWidths.push_back(cells.width);
  cache.cachedCellHeights.push_back(cells.height);
  cache.cachedBorrowed.push_back(borrowed ? 1 : 0);
  AssignGraph(picture, graph, cells.handles, cells.width, cells.height, cells.divisionsX, cells.divisionsY);
  return true;
}

// The new graph and cells go to the picture alone and not into the cache, so the filter code
// releases them. When the load fails, the picture keeps its former graph and cells.
bool LoadPictureGraphicUncached(Picture& picture, int32_t dx, int32_t dy, const std::string& source) {
  const std::string path = AbsoluteDataFolder + source;
  const int graph = LoadSourceGraph(picture, source, path);
  if (graph == -1) return false;
  Cells cells;
  if (!CutGraph(graph, dx, dy, cells)) {
    // No cache entry or picture holds this graph yet, so it has to be released here.
    LibraryCalls.ReleaseGraphHandle(graph);
    ReportUndecodable(path);
    return false;
  }
  AssignGraph(picture, graph, cells.handles, cells.width, cells.height, cells.divisionsX, cells.divisionsY);
  return true;
}

void ReleasePictureImageName(const std::string& name, int32_t owner) {
  // This only queues the name; FreeReleasedPictureImages does the freeing. Queuing a name twice
  // keeps one entry with the latest owner.
  PictureImageCache.releasedImageNames.insert(name);
  PictureImageCache.releasedImageOwners[name] = owner;
}

void FreeReleasedPictureImages() {
  PictureImageCacheRecord& cache = PictureImageCache;
  for (const std::string& name : cache.releasedImageNames) {
    const auto owner = cache.releasedImageOwners.find(name);
    const bool inUse = std::any_of(GamePictures.pictures.begin(), GamePictures.pictures.end(), [&](const Picture& p) {
      // The owner is left out because its record may still carry the file name. If picture 5 gives
      // up an image that picture 7 shows, the image stays cached.
      return (owner == cache.releasedImageOwners.end() || p.number != owner->second) && p.fileName == name;
    });
    // All divisions of the name go together. The queue is emptied afterwards, so a name still in
    // use is checked again only when it is queued again.
    if (!inUse) RemoveCacheEntriesWhere([&](const std::string& cached) { return cached == name; });
  }
  cache.releasedImageNames.clear();
  cache.releasedImageOwners.clear();
}

bool ReloadPictureFile(const std::string& source) {
  const std::string key = AsciiUpperCopy(source);
  // The old entries must go first, or the loads below would find them and never read the file
  // again. Names are compared without regard to ASCII case, so "Face.PNG" and "face.png" are both
  // refreshed.
  RemoveCacheEntriesWhere([&](const std::string& cached) { return AsciiUpperCopy(cached) == key; });
  for (Picture& picture : GamePictures.pictures) {
    if (AsciiUpperCopy(picture.fileName) != key) continue;
    // The private cells are released while divisionHandles still lists them; the load replaces
    // that list.
    const bool filtered = DropFilterWorkGraph(picture);
    LoadPictureSource(picture);
    if (filtered) ReapplyPictureFilters(picture);
  }
  return true;
}

bool DropFilterWorkGraph(Picture& picture) {
  if (picture.filterGraphHandle == -1) return false;
  // Unlike ReleasePictureFilters, this keeps the filter list and does not bring back the cached
  // handles. The picture is left with released handles until a load and then ReapplyPictureFilters
  // follow.
  ReleaseCells(picture.divisionHandles);
  picture.divisionHandles.clear();
  LibraryCalls.ReleaseGraphHandle(picture.filterGraphHandle);
  return true;
}

void ReapplyPictureFilters(Picture& picture) {
  // With -1 the first filter builds a new work graph from the image just loaded. The entries run
  // in their stored order, since each works on the result of the one before.
  picture.filterGraphHandle = -1;
  for (const std::vector<int32_t>& entry : picture.filters) ApplyPictureFilter(picture, entry);
}

void LoadPictureSource(Picture& picture) {
  if (!picture.isWindow) {
    LoadPictureGraphic(picture, picture.divisionsX, picture.divisionsY, picture.fileName);
    return;
  }
  // A window skin is cut in 3 x 3; the picture's divisions hold its size.
  const int32_t windowWidth = picture.divisionsX, windowHeight = picture.divisionsY;
  LoadPictureGraphic(picture, 3, 3, picture.fileName);
  // A successful load sets the divisions to 3 x 3, so the window's size is put back.
  picture.divisionsX = windowWidth;
  picture.divisionsY = windowHeight;
}

void RestorePictureCache(int mode) {
  PictureImageCacheRecord& cache = PictureImageCache;
  // Mode 0 refills each file's graph under its existing handle. Mode 1 releases the handles and
  // makes new ones, so handles copied to pictures earlier no longer match the entry. Other modes
  // change nothing. The walk runs backwards because capture entries can be erased on the way.
  for (size_t i = cache.cachedNames.size(); i-- > 0;) {
    const std::string path = AbsoluteDataFolder + cache.cachedNames[i];
    if (cache.cachedBorrowed[i]) {
      // A capture entry has no file: it goes, and the shows take the new
      // capture again.
      if (mode == 1) RemoveCacheEntry(i);
      continue;
    }
    if (mode == 0) {
      LibraryCalls.ReloadGraphFromFile(path.c_str(), cache.cachedGraphHandles[i], 0);
      continue;
    }
    if (mode != 1) continue;
    ReleaseCells(cache.cachedCellHandles[i]);
    LibraryCalls.ReleaseGraphHandle(cache.cachedGraphHandles[i]);
    const int graph = LibraryCalls.LoadGraphFromFile(path.c_str(), 0);
    cache.cachedGraphHandles[i] = graph;
    // The list is emptied before the checks below, so an entry that fails them does not keep
    // released cells.
    cache.cachedCellHandles[i].clear();
    int w = 0, h = 0;
    if (graph == -1 || LibraryCalls.GetGraphHandleSize(graph, &w, &h) != 0) continue;
    const int32_t dx = std::max(cache.cachedDivisionsX[i], 1), dy = std::max(cache.cachedDivisionsY[i], 1);
    if (int64_t{dx} * dy > 10000) continue;
    for (int32_t row = 0; row < dy; ++row)
      for (int32_t column = 0; column < dx; ++column)
        cache.cachedCellHandles[i].push_back(
            LibraryCalls.CreateSubGraphFromGraph(column * (w / dx), row * (h / dy), w / dx, h / dy, graph));
  }
}

std::string GetPictureFileName(int32_t number) {
  const Picture* picture = FindPicture(number);
  if (picture == nullptr) return "<<NotFound>>";
  // For a string picture the result is its text, not a file name.
  return picture->isString ? picture->textRenderer.Text : picture->fileName;
}

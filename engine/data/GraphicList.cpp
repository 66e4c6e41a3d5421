#include "engine/base/LibraryCalls.h"
#include "engine/data/GraphicList.h"

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/DataServices.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/FileUtil.h"
#include "engine/base/TextUtil.h"
#include "engine/base/EngineGlobals.h"

LoadedGraphicEntries LoadedGraphics;

namespace {

// More cells than this make no sense for one image and are refused.
constexpr int64_t kCellLimit = 65536;

struct CellGrid {
  int32_t Columns = 0, Rows = 0, Width = 0, Height = 0;
};

// The cells of an image: of a by b pixels (bySize) or a columns by b rows;
// false when there are none or too many.
bool MakeCellGrid(int32_t width, int32_t height, int32_t a, int32_t b, bool bySize, CellGrid& grid) {
  if (a <= 0 || b <= 0) return false;
  grid = bySize ? CellGrid{width / a, height / b, a, b} : CellGrid{a, b, width / a, height / b};
  if (grid.Columns <= 0 || grid.Rows <= 0 || grid.Width <= 0 || grid.Height <= 0) return false;
  return static_cast<int64_t>(grid.Columns) * grid.Rows <= kCellLimit;
}

// The graph of the image file, read whole through the file layer and made
// from its bytes, or -1.  The graph keeps the file's bytes, not its decoded
// pixels, for a restore after the device is lost.
int32_t LoadWholeGraph(const std::string& path, int32_t& width, int32_t& height) {
  std::vector<uint8_t> bytes;
  if (ReadWholeDataFile(path, bytes) != 1 || bytes.empty() || bytes.size() > size_t{INT32_MAX}) return -1;
  const int graph =
      LibraryCalls.CreateGraphFromMemoryImage(bytes.data(), static_cast<int>(bytes.size()));
  if (graph == -1 || LibraryCalls.GetGraphHandleSize(graph, &width, &height) != 0) return -1;
  return graph;
}

void FreeGraphs(const std::vector<int32_t>& handles) {
  for (int32_t handle : handles) ViRer::FreeHandle(handle);
}

// True once the player has asked the game to end.  The window's messages are
// looked at before each image, so that a long run of loads (at start-up
// above all) ends at the next image rather than after the last one.
bool QuitAsked() { return ViRer::PumpWindowMessages() != 0; }

// The whole graph followed by its cells row by row (none without cells);
// empty when any fails (the graphs made so far are deleted) or the game is
// ending.
std::vector<int32_t> LoadCutGraph(const std::string& path, int32_t a, int32_t b, bool bySize, bool cells) {
  if (QuitAsked()) return {};
  int32_t width = 0, height = 0;
  const int32_t whole = LoadWholeGraph(path, width, height);
  if (whole == -1) return {};
  std::vector<int32_t> handles{whole};
  if (!cells) return handles;
  CellGrid grid;
  if (!MakeCellGrid(width, height, a, b, bySize, grid)) {
    FreeGraphs(handles);
    return {};
  }
  for (int32_t row = 0; row < grid.Rows; ++row) {
    for (int32_t column = 0; column < grid.Columns; ++column) {
      const int cell = ViRer::CreateDerivedGraph(0, column * grid.Width, 0.0f, row * grid.Height, 0.0f, grid.Width,
                                                 0.0f, grid.Height, 0.0f, whole, nullptr);
      if (cell == -1) {
        FreeGraphs(handles);
        return {};
      }
      handles.push_back(cell);
    }
  }
  return handles;
}

}  // namespace

void DeleteGraphicList(std::vector<int32_t>& list) {
  FreeGraphs(list);
  list.clear();
  if (&list == &LoadedGraphicList) LoadedGraphics = LoadedGraphicEntries{};
}

bool LoadGraphicFile(const std::string& fileName, int32_t a, int32_t b, int32_t bySize) {
  if (LoadedGraphics.NameIndex.count(fileName) != 0) return true;
  std::vector<int32_t> handles = LoadCutGraph(fileName, a, b, bySize == 1, true);
  if (handles.empty()) return false;
  LoadedGraphicList.insert(LoadedGraphicList.end(), handles.begin(), handles.end());
  LoadedGraphics.NameIndex[fileName] = static_cast<int32_t>(LoadedGraphics.Entries.size());
  LoadedGraphics.Entries.push_back(std::move(handles));
  return true;
}

void RestoreLoadedGraphics(int) {
  for (const auto& [name, entry] : LoadedGraphics.NameIndex) {
    if (entry < 0 || static_cast<size_t>(entry) >= LoadedGraphics.Entries.size()) continue;
    const std::vector<int32_t>& handles = LoadedGraphics.Entries[static_cast<size_t>(entry)];
    std::vector<uint8_t> bytes;
    if (handles.empty() || ReadWholeDataFile(name, bytes) != 1 || bytes.empty() || bytes.size() > size_t{INT32_MAX})
      continue;
    ViRer::RebuildGraphFromMemoryImage(bytes.data(), static_cast<int>(bytes.size()), handles.front(), nullptr, 0, 1,
                                       0);
  }
}

int32_t LoadSystemGraphic(const std::string& fileName, int32_t across, int32_t down, std::vector<int32_t>* parts,
                          bool quiet) {
  // A file that resolves outside the game folder through a link is not read.
  const std::string path = DataFolder + fileName;
  std::vector<int32_t> handles;
  if (IsGameFileReadAllowed(path)) handles = LoadCutGraph(path, across, down, false, parts != nullptr);
  if (handles.empty()) {
    // No box keeps a game that is ending.
    if (!quiet && ViRer::GetQuitRequestFlag() == 0)
      ShowDataMessageBox(
          FormatText(GetMessageTextUtf8(u"【ERROR】 ファイル[ %s ]が正常に読み込めませんでした。"), fileName.c_str()),
          "");
    return -1;
  }
  if (parts != nullptr) *parts = handles;
  return handles.front();
}

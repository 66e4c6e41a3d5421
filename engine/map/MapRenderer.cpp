#include "engine/map/MapRenderer.h"

#include <algorithm>
#include <cmath>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "engine/base/LibraryCalls.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/FileUtil.h"
#include "engine/data/GraphicList.h"
#include "engine/base/TextUtil.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/map/MapState.h"
#include "engine/presentation/MaskScreen.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/EngineGlobals.h"

const MapRenderer* SceneMapRenderer = nullptr;

namespace {

constexpr int kSubPixelSwitch = 122;  // system value: corners kept in floats
constexpr int kBlendAlphaIntoAlphaTarget = 28, kBlendPremultipliedAlpha = 15;
constexpr int32_t kNoCell = INT32_MIN;  // a visible place without a value, in the cache key

int32_t EntryHandle(int32_t entry, int64_t position) { return LoadedGraphicHandle(entry, position); }

// Loads a tileset image cut into square cells; its entry and size, or -1.
int32_t LoadTilesetImage(const std::string& name, int32_t cell, int& width, int& height) {
  width = height = 0;
  const int32_t entry = LoadMapGraphic(name, cell, cell, 1);
  if (entry < 0) return -1;
  LibraryCalls.GetGraphHandleSize(EntryHandle(entry, 0), &width, &height);
  return entry;
}

void ReportImageSize(const std::string& first) {
  ReportRuntimeError(first, GetMessageTextUtf8(u"このままでは強制終了の可能性があります。"),
                     GetMessageTextUtf8(u"「タイルセット設定」で適切なタイル用ファイルを選択してください"));
}

uint8_t DrawClassOf(int32_t flag) {
  if (flag & TILE_DRAW_ABOVE) return 2;
  return (flag & TILE_DRAW_AMONG) ? 1 : 0;
}

// Indexes beyond the table (map data may hold any value) have no class.
int ClassAt(const MapRenderer& renderer, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(renderer.DrawClasses.size())) return 0;
  return renderer.DrawClasses[static_cast<size_t>(index)];
}

int32_t Wrap(int64_t value, int64_t span) {
  if (span <= 0) return 0;
  const int64_t r = value % span;
  return static_cast<int32_t>(r < 0 ? r + span : r);
}

// Tiles across a screen span of `pixels` (the relative range runs from -1).
int32_t VisibleSpan(int32_t pixels, int32_t tile) {
  int32_t count = pixels / tile + 1;
  if (pixels % tile != 0) ++count;
  if (pixels - count * tile + 32 > 0) ++count;
  return count;
}

// The map cell of absolute (column, row), wrapped on a looping map; false
// outside a map that does not loop there.
bool ResolveCell(const MapState& map, int64_t& column, int64_t& row) {
  const int32_t width = map.GetWidth(), height = map.GetHeight();
  if (row < 0 || row >= height) {
    if (!map.LoopY || height <= 0) return false;
    row = Wrap(row, height);
  }
  if (column < 0 || column >= width) {
    if (!map.LoopX || width <= 0) return false;
    column = Wrap(column, width);
  }
  return true;
}

// The stored value of a layer's cell; false where the layer has none.
bool ValueAt(const MapState& map, int layer, int64_t column, int64_t row, int32_t& v) {
  const MapLayer& tiles = map.Data.Layers[layer];
  if (column < 0 || row < 0 || static_cast<size_t>(column) >= tiles.size() ||
      static_cast<size_t>(row) >= tiles[size_t(column)].size())
    return false;
  v = tiles[size_t(column)][size_t(row)];
  return true;
}

// The two values the chip list treats as no chip.
bool EmptyChipValue(int32_t v) { return v == AUTOTILE_VALUE_UNIT || v == AUTOTILE_VALUE_UNIT + 4444; }

// The chip number of a stored value of 0 or more: one above its tile index.
int64_t ChipOfValue(int32_t v) {
  return v < AUTOTILE_VALUE_UNIT ? int64_t{v} + PLAIN_TILE_INDEX_BASE + 1 : v / AUTOTILE_VALUE_UNIT;
}

int32_t ListAt(const std::vector<int32_t>& list, size_t i) { return i < list.size() ? list[i] : 0; }

// The relative cells, from `first`, that cover `span` screen pixels at the
// zoom about `centre`, with the origin's remainder within its tile; at most
// CHIP_LIST_SPAN_LIMIT, centred.
int32_t ChipSpan(int32_t span, int32_t remainder, double centre, int32_t tile, int scale, int32_t zoom,
                 int32_t& first) {
  // The screen coordinate X shows the unzoomed q = (100 X + c s (Z - 100)) / Z.
  const double shift = centre * scale * (zoom - 100);
  const double low = shift / zoom / scale, high = (100.0 * span + shift) / zoom / scale;
  auto cell = [&](double q) { return static_cast<int64_t>(std::clamp(std::floor(q / tile), -1e15, 1e15)); };
  int64_t a = cell(low + remainder) - 1;
  const int64_t b = cell(high + 32 + remainder);
  int64_t count = std::max<int64_t>(b - a + 1, 0);
  if (count > CHIP_LIST_SPAN_LIMIT) {
    a += (count - CHIP_LIST_SPAN_LIMIT) / 2;
    count = CHIP_LIST_SPAN_LIMIT;
  }
  first = static_cast<int32_t>(std::clamp<int64_t>(a, INT32_MIN / 2, INT32_MAX / 2));
  return static_cast<int32_t>(count);
}

// One frame's drawing context of the tile passes.
struct TileFrame {
  MapRenderer& Renderer;
  const MapState& Map;
  int32_t Tile;
  int Scale;
  int32_t Zoom;
  double CentreX, CentreY;
  bool SubPixel;

  bool Unscaled() const { return Scale == 1 && Zoom == 100; }

  // A cell or quarter w x h of a layer and image whose top left is at
  // unscaled (x, y); it waits for the end of the pass.
  void DrawPiece(int layer, int image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t handle) const {
    if (handle >= 0) Renderer.PendingPieces[layer][image].push_back({x, y, w, h, handle});
  }

  // A piece at its place on the screen, scaled and zoomed.
  void DrawPieceNow(const MapRendererPiece& p) const {
    if (Unscaled()) {
      LibraryCalls.DrawGraphAt(p.X, p.Y, p.Handle, 1);
      return;
    }
    const double x1 = Zoomed(double(p.X) * Scale, CentreX), y1 = Zoomed(double(p.Y) * Scale, CentreY);
    const double x2 = Zoomed(double(p.X + p.W) * Scale, CentreX), y2 = Zoomed(double(p.Y + p.H) * Scale, CentreY);
    if (SubPixel)
      LibraryCalls.DrawGraphStretchedF(float(x1), float(y1), float(x2), float(y2), p.Handle, 1);
    else
      LibraryCalls.DrawGraphStretched(int(x1), int(y1), int(x2), int(y2), p.Handle, 1);
  }
  double Zoomed(double q, double centre) const { return q + (q - centre * Scale) * (Zoom - 100) / 100.0; }

  void DrawAutotile(int layer, int32_t value, int32_t n, int32_t x, int32_t y) const {
    const int32_t frames = Renderer.AutotileFrames[n - 1];
    const int32_t a = Renderer.AnimationFrame % frames;
    const int32_t half = Tile / 2;
    for (int quarter = 0; quarter < 4; ++quarter) {
      const int32_t cell = AutotileQuarterCell(quarter, a, AutotileQuarterKind(value, quarter), frames);
      DrawPiece(layer, n, x + (quarter & 1) * half, y + (quarter >> 1) * half, half, half,
                EntryHandle(Renderer.AutotileEntries[n - 1], cell));
    }
  }

  void ReportNegativeTile(int32_t value, int layer, int32_t column, int32_t row) const {
    if (Renderer.NegativeTileReported) return;
    Renderer.NegativeTileReported = 1;
    ReportRuntimeError(
        GetMessageTextUtf8(u"【エラー】"),
        GetMessageTextUtf8(
            u"存在しないタイル番号でマップを表示しています、指定箇所を今使用中のチップで上書きしてください"),
        FormatText(GetMessageTextUtf8(u"　=>　タイルID %d 　座標(レイヤー%d X:%d Y:%d)"), value, layer + 1, column,
                   row));
  }

  // The layers of one map cell that this pass may draw, from the one above
  // the cached layer up; the cache keeps the highest drawn.
  void DrawCell(int pass, int32_t column, int32_t row, int32_t x, int32_t y, int32_t& cached) const {
    const int64_t baseCells = std::max<int64_t>(LoadedGraphicCount(Renderer.BaseImageEntry) - 1, 0);
    for (int layer = cached + 1; layer < 3; ++layer) {
      int32_t v = 0;
      if (!ValueAt(Map, layer, column, row, v)) continue;
      if (v < 0) {
        ReportNegativeTile(v, layer, column, row);
        continue;
      }
      if (v < AUTOTILE_VALUE_UNIT) {
        if (v >= baseCells) continue;
        if (ClassAt(Renderer, int64_t{v} + PLAIN_TILE_INDEX_BASE) > pass) return;
        cached = layer;
        DrawPiece(layer, 0, x, y, Tile, Tile, EntryHandle(Renderer.BaseImageEntry, int64_t{v} + 1));
        continue;
      }
      const int32_t n = v / AUTOTILE_VALUE_UNIT - 1;
      if (ClassAt(Renderer, n) > pass) return;
      if (n < 1 || n > AUTOTILE_COUNT || !Renderer.AutotilePresent[n - 1] || Renderer.AutotileFrames[n - 1] <= 0)
        continue;
      cached = layer;
      DrawAutotile(layer, v, n, x, y);
    }
  }

  // The map cell shown at view column c and row r (from the origin's
  // cell); false where the map shows none.
  bool ViewCell(int64_t c, int64_t r, int64_t& column, int64_t& row) const {
    column = Renderer.OriginX / Tile + c;
    row = Renderer.OriginY / Tile + r;
    return ResolveCell(Map, column, row);
  }

  void DrawRow(int pass, int32_t r) const {
    const int32_t y = r * Tile - Renderer.OriginY % Tile;
    const int32_t stride = Renderer.VisibleColumns + 1;
    for (int32_t c = -1; c < Renderer.VisibleColumns; ++c) {
      int64_t column = 0, row = 0;
      if (!ViewCell(c, r, column, row)) continue;
      int32_t& cached = Renderer.CellCache[size_t(r + 1) * size_t(stride) + size_t(c + 1)];
      DrawCell(pass, int32_t(column), int32_t(row), c * Tile - Renderer.OriginX % Tile, y, cached);
    }
  }

  // The three layers' values of every visible cell, for the cache key.
  void AppendVisibleCells(std::vector<int32_t>& key) const {
    for (int32_t r = -1; r < Renderer.VisibleRows; ++r)
      for (int32_t c = -1; c < Renderer.VisibleColumns; ++c) {
        int64_t column = 0, row = 0;
        const bool shown = ViewCell(c, r, column, row);
        for (int layer = 0; layer < 3; ++layer) {
          int32_t v = 0;
          if (!shown || !ValueAt(Map, layer, column, row, v)) v = kNoCell;
          key.push_back(v);
        }
      }
  }

  // The chip-list mode.  A chip's current frame, at the cell's screen
  // position (x, y) moved by the chip's offset.
  void DrawChip(const MapChip& chip, int32_t x, int32_t y) const {
    const int32_t frame = Wrap(Map.AnimationCounter / chip.Duration, chip.Frames);
    const int32_t handle = EntryHandle(chip.Entry, int64_t{frame} + 1);
    if (handle < 0) return;
    const int64_t left = int64_t{x} + chip.OffsetX, top = int64_t{y} + chip.OffsetY;
    if (Unscaled()) {
      if (left >= INT32_MIN && left <= INT32_MAX && top >= INT32_MIN && top <= INT32_MAX)
        LibraryCalls.DrawGraphAt(int32_t(left), int32_t(top), handle, 1);
      return;
    }
    const double x1 = double(left) * Scale, y1 = double(top) * Scale;
    LibraryCalls.DrawGraphStretchedF(float(Zoomed(x1, CentreX)), float(Zoomed(y1, CentreY)),
                                     float(Zoomed(x1 + double(chip.FrameWidth) * Scale, CentreX)),
                                     float(Zoomed(y1 + double(chip.FrameHeight) * Scale, CentreY)), handle, 1);
  }

  // The layers of a map cell this pass may draw from the chip list.
  void DrawChipCell(int pass, int64_t column, int64_t row, int32_t x, int32_t y, int32_t& cached) const {
    for (int layer = cached + 1; layer < 3; ++layer) {
      int32_t v = 0;
      if (!ValueAt(Map, layer, column, row, v) || EmptyChipValue(v)) continue;
      if (v < 0) {
        ReportNegativeTile(v, layer, int32_t(column), int32_t(row));
        continue;
      }
      const int64_t chip = ChipOfValue(v);
      if (chip >= static_cast<int64_t>(Renderer.Chips.size()) || Renderer.Chips[size_t(chip)].Entry < 0) continue;
      if (ClassAt(Renderer, chip - 1) > pass) return;
      cached = layer;
      DrawChip(Renderer.Chips[size_t(chip)], x, y);
    }
  }

  // Relative row i of the chip range, passing over cells without a chip value.
  void DrawChipRow(int pass, int32_t i) const {
    const int32_t r = Renderer.ChipFirstRow + i, columns = Renderer.ChipColumns;
    const int32_t y = r * Tile - Renderer.OriginY % Tile;
    const size_t stride = size_t(columns) + 1;
    const int32_t* next = Renderer.ChipSkip.data() + size_t(i) * stride;
    for (int32_t j = next[0]; j < columns; j = next[j + 1]) {
      const int32_t c = Renderer.ChipFirstColumn + j;
      int64_t column = 0, row = 0;
      if (!ViewCell(c, r, column, row)) continue;
      DrawChipCell(pass, column, row, c * Tile - Renderer.OriginX % Tile, y,
                   Renderer.ChipCellCache[size_t(i) * size_t(columns) + size_t(j)]);
    }
  }

  bool HasChipValue(int32_t c, int32_t r) const {
    int64_t column = 0, row = 0;
    if (!ViewCell(c, r, column, row)) return false;
    for (int layer = 0; layer < 3; ++layer) {
      int32_t v = 0;
      if (ValueAt(Map, layer, column, row, v) && !EmptyChipValue(v)) return true;
    }
    return false;
  }

  // The visible range, its cell cache and the skip table, once per frame.
  void StartChipFrame() const {
    MapRenderer& r = Renderer;
    r.ChipRows = ChipSpan(ScreenHeight, r.OriginY % Tile, CentreY, Tile, Scale, Zoom, r.ChipFirstRow);
    r.ChipColumns = ChipSpan(ScreenWidth, r.OriginX % Tile, CentreX, Tile, Scale, Zoom, r.ChipFirstColumn);
    if (r.Layers != nullptr) r.Layers->ViewFirstRow = r.ChipFirstRow;
    r.ChipCellCache.assign(size_t(r.ChipRows) * size_t(r.ChipColumns), -1);
    const size_t stride = size_t(r.ChipColumns) + 1;
    r.ChipSkip.assign(size_t(r.ChipRows) * stride, r.ChipColumns);
    for (int32_t i = 0; i < r.ChipRows; ++i) {
      int32_t* next = r.ChipSkip.data() + size_t(i) * stride;
      for (int32_t j = r.ChipColumns - 1; j >= 0; --j)
        next[j] = HasChipValue(r.ChipFirstColumn + j, r.ChipFirstRow + i) ? j : next[j + 1];
    }
  }

  void DrawChipPass(int pass, int row) const {
    if (pass != 1) {
      for (int32_t i = 0; i < Renderer.ChipRows; ++i) DrawChipRow(pass, i);
      return;
    }
    const int32_t i = row - Renderer.OriginY / Tile - Renderer.ChipFirstRow;
    if (i >= 0 && i < Renderer.ChipRows) DrawChipRow(pass, i);
  }
};

constexpr int kImages = AUTOTILE_COUNT + 1;  // the base image and the autotiles
using PendingLayer = std::vector<MapRendererPiece>[kImages];

// The images of a layer that hold pieces, by number; their count.
int ImagesOf(const PendingLayer& layer, int (&images)[kImages]) {
  int count = 0;
  for (int image = 0; image < kImages; ++image)
    if (!layer[image].empty()) images[count++] = image;
  return count;
}

// Whether a layer of these images can start with `previous` (the image
// drawn last before it) and end with `last`.
bool StartsWith(const int* images, int count, int previous, int last) {
  if (previous != last || count == 1) return std::find(images, images + count, previous) != images + count;
  return false;
}

// The last image of each layer (-1 where nothing was drawn yet) that makes
// the fewest runs of one image over the three layers, each layer starting
// with the image the one below ended with where it has it.  On a tie the
// higher image ends a layer: the images keep their order by number where
// nothing is gained.
void ChooseLastImages(const PendingLayer (&pending)[3], int (&last)[3]) {
  constexpr int kNever = 1 << 20;
  int images[3][kImages], counts[3];
  // runs[k][x + 1]: the fewest runs of the layers below k ending with image
  // x; below[k][x + 1]: the image drawn last before layer k - 1 on that way.
  int runs[4][kImages + 1], below[4][kImages + 1];
  std::fill(&runs[0][0], &runs[0][0] + 4 * (kImages + 1), kNever);
  runs[0][0] = 0;
  for (int k = 0; k < 3; ++k) {
    counts[k] = ImagesOf(pending[k], images[k]);
    for (int previous = kImages - 1; previous >= -1; --previous) {
      const int before = runs[k][previous + 1];
      if (before == kNever) continue;
      auto reach = [&](int end, int added) {
        if (before + added >= runs[k + 1][end + 1]) return;
        runs[k + 1][end + 1] = before + added;
        below[k + 1][end + 1] = previous;
      };
      if (counts[k] == 0) reach(previous, 0);
      for (int i = counts[k] - 1; i >= 0; --i)
        reach(images[k][i], counts[k] - StartsWith(images[k], counts[k], previous, images[k][i]));
    }
  }
  last[2] = kImages - 1 - int(std::min_element(std::rbegin(runs[3]), std::rend(runs[3])) - std::rbegin(runs[3]));
  last[1] = below[3][last[2] + 1];
  last[0] = below[2][last[1] + 1];
}

// A layer's images in drawing order: from `previous` where it starts, the
// others by number, `last` at the end; their count.
int LayerImageOrder(const PendingLayer& layer, int previous, int last, int (&order)[kImages]) {
  int images[kImages];
  const int count = ImagesOf(layer, images);
  if (count == 0) return 0;
  const bool starts = StartsWith(images, count, previous, last);
  int n = 0;
  if (starts) order[n++] = previous;
  for (int i = 0; i < count; ++i)
    if (images[i] != last && !(starts && images[i] == previous)) order[n++] = images[i];
  if (!(starts && last == previous)) order[n++] = last;
  return n;
}

// Draws the pieces a pass gathered, layer by layer and image by image.
void DrawPendingPieces(const TileFrame& frame) {
  auto& pending = frame.Renderer.PendingPieces;
  int last[3];
  ChooseLastImages(pending, last);
  for (int layer = 0; layer < 3; ++layer) {
    int order[kImages];
    const int count = LayerImageOrder(pending[layer], layer > 0 ? last[layer - 1] : -1, last[layer], order);
    for (int i = 0; i < count; ++i) {
      std::vector<MapRendererPiece>& pieces = pending[layer][order[i]];
      for (const MapRendererPiece& p : pieces) frame.DrawPieceNow(p);
      pieces.clear();
    }
  }
}

void DrawPassRows(const TileFrame& frame, int pass, int row) {
  MapRenderer& renderer = frame.Renderer;
  if (pass == 1) {
    int32_t r = row - renderer.OriginY / frame.Tile;
    // On a map that loops vertically a row shows wherever it repeats.
    const int32_t height = frame.Map.GetHeight();
    if (frame.Map.LoopY && height > 0) {
      for (r = Wrap(int64_t{r} + 1, height) - 1; r < renderer.VisibleRows; r += height) frame.DrawRow(pass, r);
      return;
    }
    if (r >= -1 && r < renderer.VisibleRows) frame.DrawRow(pass, r);
    return;
  }
  for (int32_t r = -1; r < renderer.VisibleRows; ++r) frame.DrawRow(pass, r);
}

bool ChipListMode() { return ScreenState.ScrollMode == 1; }

// A loaded-graphics entry in the cache key: its number, count and handles.
void AppendEntry(std::vector<int32_t>& key, int32_t entry) {
  const int64_t count = LoadedGraphicCount(entry);
  key.push_back(entry);
  key.push_back(static_cast<int32_t>(count));
  for (int64_t i = 0; i < count; ++i) key.push_back(LoadedGraphicHandle(entry, i));
}

void BuildLayerCacheKey(const TileFrame& frame, int width, int height, std::vector<int32_t>& key) {
  const MapRenderer& r = frame.Renderer;
  key.assign({r.OriginX, r.OriginY, width, height, frame.Tile, r.VisibleRows, r.VisibleColumns, frame.Scale,
              int32_t{frame.SubPixel}});
  AppendEntry(key, r.BaseImageEntry);
  for (int n = 0; n < AUTOTILE_COUNT; ++n) {
    const int32_t frames = r.AutotileFrames[n];
    key.insert(key.end(), {int32_t{r.AutotilePresent[n]}, frames, frames > 0 ? r.AnimationFrame % frames : -1});
    AppendEntry(key, r.AutotileEntries[n]);
  }
  key.push_back(static_cast<int32_t>(r.DrawClasses.size()));
  key.insert(key.end(), r.DrawClasses.begin(), r.DrawClasses.end());
  frame.AppendVisibleCells(key);
}

// The cache's graph, made (again) when missing or not of the draw target's
// size; false when none can be made.
bool LayerCacheTargetReady(MapLayerCache& cache, int width, int height) {
  int w = 0, h = 0;
  if (cache.Target >= 0 && LibraryCalls.GetGraphHandleSize(cache.Target, &w, &h) == 0 && w == width && h == height)
    return true;
  if (cache.Target >= 0 && w > 0) LibraryCalls.ReleaseGraphHandle(cache.Target);
  cache.Key.clear();
  cache.Target = LibraryCalls.CreateRenderTargetGraph(width, height, 1);
  return cache.Target >= 0;
}

// Pass 0's tiles into the cache's graph, cleared first; the draw target and
// its area are put back after.  False when the graph cannot be drawn into.
bool RedrawLayerCache(const TileFrame& frame) {
  MapRenderer& renderer = frame.Renderer;
  const int previous = LibraryCalls.GetDrawTargetHandle();
  RECT area{};
  LibraryCalls.GetDrawAreaRect(&area);
  if (LibraryCalls.SetDrawTarget(renderer.LowerTiles.Target) != 0) return false;
  LibraryCalls.ClearDrawTargetTransparent();
  LibraryCalls.SetDrawBlending(kBlendAlphaIntoAlphaTarget, 255);
  DrawPassRows(frame, 0, -1);
  DrawPendingPieces(frame);
  LibraryCalls.SetDrawTarget(previous);
  LibraryCalls.SetDrawArea(area.left, area.top, area.right, area.bottom);
  return true;
}

// Pass 0 through the cache: redrawn when its key changed, then composed
// with one draw.  False when the cache cannot be used this frame.
bool DrawLowerTilesCached(const TileFrame& frame) {
  MapRenderer& renderer = frame.Renderer;
  MapLayerCache& cache = renderer.LowerTiles;
  if (frame.Zoom != 100 || MaskScreen.layerCreated == 1 || LibraryCalls.LayerCacheUsable() == 0) return false;
  // The graph covers the draw target, whose size the tiles are cut to.
  int width = 0, height = 0;
  if (LibraryCalls.GetGraphHandleSize(LibraryCalls.GetDrawTargetHandle(), &width, &height) != 0 || width <= 0 ||
      height <= 0 || !LayerCacheTargetReady(cache, width, height))
    return false;
  BuildLayerCacheKey(frame, width, height, cache.NextKey);
  if (cache.NextKey == cache.Key) {
    renderer.CellCache = cache.CellCache;
    ++cache.Hits;
  } else {
    if (!RedrawLayerCache(frame)) {
      cache.Key.clear();
      return false;
    }
    cache.Key.swap(cache.NextKey);
    cache.CellCache = renderer.CellCache;
    ++cache.Redraws;
  }
  LibraryCalls.SetDrawBlending(kBlendPremultipliedAlpha, 255);
  LibraryCalls.DrawGraphAt(0, 0, cache.Target, 1);
  LibraryCalls.SetDrawBlending(0, 255);
  return true;
}

TileFrame MakeTileFrame(MapRenderer& renderer, const MapState& map, int32_t zoom) {
  return TileFrame{renderer,
                   map,
                   ChipSize,
                   std::max(DisplayScale, 1),
                   zoom,
                   double(map.ViewEffect[VIEW_CURRENT_X]),
                   double(map.ViewEffect[VIEW_CURRENT_Y]),
                   GetSystemValue(kSubPixelSwitch) == 1};
}

// What every pass starts with: the shake offsets taken off the origin in
// pass 0, the animation frame and normal blending.
void StartPass(MapRenderer& renderer, const MapState& map, int pass) {
  if (pass == 0) {
    renderer.OriginX -= map.ShakeOffsetX;
    renderer.OriginY -= map.ShakeOffsetY;
  }
  renderer.AnimationFrame = map.AnimationCounter / AUTOTILE_FRAME_TICKS;
  LibraryCalls.SetDrawBlending(0, 255);
}

// The chip-list drawing, which replaces the tile drawing in that mode.
void DrawChipLayers(MapRenderer& renderer, int pass, int row) {
  const MapState& map = *renderer.Layers;
  const int32_t zoom = map.ViewEffect[VIEW_CURRENT_ZOOM];
  if (zoom <= 0) return;
  StartPass(renderer, map, pass);
  const TileFrame frame = MakeTileFrame(renderer, map, zoom);
  if (pass == 0) frame.StartChipFrame();
  frame.DrawChipPass(pass, row);
}

void LoadChipList(MapRenderer& renderer) {
  const ChipImageList& table = ScreenState.ChipImageTable;
  renderer.Chips.assign(table.Files.size(), MapChip{});
  for (size_t i = 0; i < table.Files.size(); ++i) {
    MapChip& chip = renderer.Chips[i];
    chip.Frames = std::max(ListAt(table.FrameCounts, i), 1);
    chip.Duration = std::max(ListAt(table.FrameTimes, i), 1);
    chip.OffsetX = ListAt(table.OffsetX, i);
    chip.OffsetY = ListAt(table.OffsetY, i);
    chip.Entry = LoadMapGraphic(table.Files[i], chip.Frames, 1, 0);
    if (chip.Entry < 0) continue;
    LibraryCalls.GetGraphHandleSize(EntryHandle(chip.Entry, 1), &chip.FrameWidth, &chip.FrameHeight);
    chip.SizeCode = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{chip.FrameWidth} * 10000 + chip.FrameHeight, INT32_MIN, INT32_MAX));
  }
}

}  // namespace

int32_t AutotileQuarterCell(int quarter, int32_t a, int32_t k, int32_t frames) {
  const int64_t f = frames;
  int64_t cell = 0;
  if (quarter < 2)
    cell = 2 * (a + 2 * f * k) + 1 + quarter;
  else
    cell = 2 * int64_t{a} + 2 * f * (2 * int64_t{k} + 1) + 1 + (quarter - 2);
  return static_cast<int32_t>(std::clamp<int64_t>(cell, -1, INT32_MAX));
}

int32_t AutotileQuarterKind(int32_t value, int quarter) {
  static constexpr int32_t kPlace[4] = {1000, 100, 10, 1};
  return (value % AUTOTILE_VALUE_UNIT) / kPlace[quarter & 3] % 10;
}

int64_t LoadedGraphicCount(int32_t entry) {
  if (entry < 0 || static_cast<size_t>(entry) >= LoadedGraphics.Entries.size()) return 0;
  return static_cast<int64_t>(LoadedGraphics.Entries[static_cast<size_t>(entry)].size());
}

int32_t LoadedGraphicHandle(int32_t entry, int64_t position) {
  if (position < 0 || position >= LoadedGraphicCount(entry)) return -1;
  return LoadedGraphics.Entries[static_cast<size_t>(entry)][static_cast<size_t>(position)];
}

int32_t LoadMapGraphic(const std::string& name, int32_t a, int32_t b, int32_t bySize) {
  // A name that could leave the game folder loads nothing.
  if (name.empty() || !IsSafeRelativePath(name, 0)) return -1;
  const std::string path = DataFolder + name;
  if (!IsGameFileReadAllowed(path)) return -1;
  if (!LoadGraphicFile(path, a, b, bySize)) return -1;
  const auto found = LoadedGraphics.NameIndex.find(path);
  return found == LoadedGraphics.NameIndex.end() ? -1 : found->second;
}

void MapRendererInit(MapRenderer& renderer, MapState& map) {
  int width = 0, height = 0;
  const int32_t target = renderer.LowerTiles.Target;
  if (target >= 0 && LibraryCalls.GetGraphHandleSize(target, &width, &height) == 0)
    LibraryCalls.ReleaseGraphHandle(target);
  renderer = MapRenderer{};
  renderer.Layers = &map;
  std::fill(std::begin(renderer.AutotileEntries), std::end(renderer.AutotileEntries), -1);
  MapRendererRefreshTileset(renderer);
}

void MapRendererRefreshTileset(MapRenderer& renderer) {
  if (renderer.Layers == nullptr) return;
  CheckTilesetImages(renderer);
  const std::vector<int32_t>& flags = renderer.Layers->TileFlags;
  renderer.DrawClasses.resize(flags.size());
  std::transform(flags.begin(), flags.end(), renderer.DrawClasses.begin(), DrawClassOf);
  // A negative tile is reported again: the cached tiles are drawn again too.
  renderer.NegativeTileReported = 0;
  renderer.LowerTiles.Key.clear();
}

void CheckTilesetImages(MapRenderer& renderer) {
  if (renderer.Layers == nullptr) return;
  // The chip-list mode loads its chips instead of the tileset.
  renderer.Chips.clear();
  if (ChipListMode()) {
    LoadChipList(renderer);
    return;
  }
  const MapState& map = *renderer.Layers;
  const int32_t tile = ChipSize;
  renderer.BaseImageName = map.TileSetFileNames[0];
  renderer.BaseImageEntry = -1;
  int width = 0, height = 0;
  if (!renderer.BaseImageName.empty()) {
    renderer.BaseImageEntry = LoadTilesetImage(renderer.BaseImageName, tile, width, height);
    if (renderer.BaseImageEntry >= 0 && width != 8 * tile)
      ReportImageSize(
          FormatText(GetMessageTextUtf8(u"基本タイルセットの横サイズが%dピクセルになっていません！ => 横%dピクセル"),
                     8 * tile, width));
  }
  for (int n = 1; n <= AUTOTILE_COUNT; ++n) {
    std::string& name = renderer.AutotileNames[n - 1];
    name = map.TileSetFileNames[n];
    renderer.AutotilePresent[n - 1] = name.empty() ? 0 : 1;
    renderer.AutotileEntries[n - 1] = -1;
    renderer.AutotileFrames[n - 1] = 0;
    if (name.empty()) continue;
    renderer.AutotileEntries[n - 1] = LoadTilesetImage(name, tile / 2, width, height);
    renderer.AutotileFrames[n - 1] = renderer.AutotileEntries[n - 1] >= 0 ? width / tile : 0;
    if (width < tile || height < 5 * tile)
      ReportImageSize(FormatText(
          GetMessageTextUtf8(u"オートタイル「%s」が既定値より小さいサイズです！ => 横%d x 縦%dピクセル(既定 %d x %d)"),
          name.c_str(), width, height, tile, 5 * tile));
  }
}

void DrawTileLayers(MapRenderer& renderer, int pass, int row) {
  if (renderer.Layers == nullptr || ChipSize <= 0) return;
  // The map's mask word says whether the tiles are drawn through the mask.
  if (MaskScreen.layerCreated == 1 && ScreenState.MapMask <= 1) LibraryCalls.SetMaskLayerActive(ScreenState.MapMask);
  if (ChipListMode()) {
    DrawChipLayers(renderer, pass, row);
    return;
  }
  MapState& map = *renderer.Layers;
  if (renderer.BaseImageName != map.TileSetFileNames[0]) MapRendererRefreshTileset(renderer);
  const int32_t zoom = map.ViewEffect[VIEW_CURRENT_ZOOM];
  if (zoom <= 0) return;
  const int32_t tile = ChipSize;
  const int scale = std::max(DisplayScale, 1);
  renderer.OriginY = Wrap(renderer.OriginY, int64_t{map.GetHeight()} * tile);
  StartPass(renderer, map, pass);
  if (pass == 0) {
    renderer.VisibleRows = VisibleSpan(ScreenHeight / scale, tile);
    renderer.VisibleColumns = VisibleSpan(ScreenWidth / scale, tile);
    renderer.CellCache.assign(size_t(renderer.VisibleRows + 1) * size_t(renderer.VisibleColumns + 1), -1);
  }
  if (renderer.CellCache.empty()) return;
  const TileFrame frame = MakeTileFrame(renderer, map, zoom);
  if (pass == 0 && DrawLowerTilesCached(frame)) return;
  DrawPassRows(frame, pass, row);
  DrawPendingPieces(frame);
}

int32_t MapRendererGetTilePart(const MapRenderer& renderer, int kind, int32_t a, int32_t x, int32_t y, int layer,
                               bool perQuarter) {
  if (kind == 5) return a;
  if (kind < 0 || kind > 4) return kind;
  if (renderer.Layers == nullptr || layer < 0 || layer > 2 || x < 0 || y < 0) return 0;
  const MapLayer& tiles = renderer.Layers->Data.Layers[layer];
  const size_t column = size_t(x / 2), row = size_t(y / 2);
  if (column >= tiles.size() || row >= tiles[column].size()) return 0;
  const int32_t v = tiles[column][row];
  const int32_t n = v / AUTOTILE_VALUE_UNIT - 1;
  if (v < 0 || n < 1 || n > AUTOTILE_COUNT) return 0;
  const int32_t frames = renderer.AutotileFrames[n - 1];
  const int quarter = (x & 1) + 2 * (y & 1);
  switch (kind) {
    case 0: return perQuarter ? AutotileQuarterKind(v, quarter) + 1 : v % 10000 + 1111;
    case 1: return renderer.AnimationFrame % std::max(frames, 1) + 1;
    case 2: return frames;
    case 3:
      return perQuarter ? AutotileQuarterCell(quarter, renderer.AnimationFrame % std::max(frames, 1),
                                              AutotileQuarterKind(v, quarter), frames)
                        : -1;
    default: return AUTOTILE_FRAME_TICKS * frames;
  }
}

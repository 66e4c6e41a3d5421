// One frame of a 1920 x 1080 view of 16-pixel tiles over a 200 x 200 map
// whose cells are animated autotiles on all three layers (about 100000
// quarter-tile draws), once with one autotile image per layer and once mixed.
// Beside it the same draws, recorded from the renderer, are issued straight
// to DrawGraphAt in the same order, and once more in cell-by-cell order (each
// cell's layers one after the other, as consecutive draws switch images);
// the three kinds of frame alternate in one loop and the ratios are taken of
// the median frame times.  `issue_share` is the part of the renderer's frame
// spent before the read-back, issuing the draws: near 1 the frame is bound by
// the submitting thread, not by the rasterizer finishing its queue.
// The renderer keeps pass 0's tiles in a cached graph; beside its direct
// frame (the cache switched off) run a frame that hits the cache and a
// sequence of 60 frames with the autotiles animating, so that the cache is
// redrawn whenever their frame changes.  `ms_per_frame` is that sequence's
// mean frame time, `vs_direct_frames` its ratio to the same 60 frames drawn
// directly, `hit_vs_direct_frame` the ratio of one cache hit to one direct
// frame, and `vs_plain_draws` the direct frame over the plain draws.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/SpriteFrames.h"
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/base/LibraryCalls.h"
#include "engine/data/DataServices.h"
#include "engine/data/GraphicList.h"
#include "engine/map/MapRenderer.h"
#include "engine/map/MapState.h"
#include "engine/base/EngineGlobals.h"

namespace {

constexpr int kTile = 16, kWidth = 1920, kHeight = 1080, kMap = 200, kFrames = 3, kSequence = 60;

struct PlainDraw {
  int x, y, graph;
};
std::vector<PlainDraw>* Recording = nullptr;

int RecordDraw(int x, int y, int graph, int trans) {
  Recording->push_back({x, y, graph});
  return ViRer::DrawGraphAt(x, y, graph, trans);
}

// An autotile image of three frames, cut into half-tile cells as the
// loaded-graphics list keeps it, registered under its name.
void AddAutotile(const std::string& name, int shade) {
  ViRer::BASEIMAGE image{};
  const int w = kFrames * kTile, h = 5 * kTile;
  ViRer::MakeARGB8BaseImage(w, h, &image);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ViRer::SetBaseImagePixel(&image, x, y, x * 5, y * 3, shade, 200);
  const int whole = ViRer::MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  ViRer::FreeBaseImage(&image);
  std::vector<int32_t> handles{whole};
  const int half = kTile / 2;
  for (int row = 0; row < h / half; ++row)
    for (int column = 0; column < w / half; ++column)
      handles.push_back(
          ViRer::CreateDerivedGraph(0, column * half, 0.0f, row * half, 0.0f, half, 0.0f, half, 0.0f, whole, nullptr));
  LoadedGraphics.NameIndex[name] = int32_t(LoadedGraphics.Entries.size());
  LoadedGraphics.Entries.push_back(handles);
}

void FillMap(MapState& map, bool mixed) {
  map.Data.Info.Width = map.Data.Info.Height = kMap;
  map.Data.ResizeLayers(kMap, kMap, MAP_EMPTY_TILE);
  map.TileFlags.assign(64, 0);
  for (int layer = 0; layer < 3; ++layer)
    for (int x = 0; x < kMap; ++x)
      for (int y = 0; y < kMap; ++y) {
        const int n = mixed ? 1 + (x + y + layer) % 3 : 1 + layer;
        map.Data.Layers[layer][x][y] =
            (n + 1) * 100000 + ((x * 7 + y) % 5) * 1000 + (y % 5) * 100 + (x % 5) * 10 + layer;
      }
}

constexpr int kOriginX = 40 * kTile + 5, kOriginY = 30 * kTile + 3;

// The draws in cell-by-cell order: a stable sort by map cell keeps each
// cell's layers and quarters in the order they were drawn.
std::vector<PlainDraw> CellOrder(std::vector<PlainDraw> draws) {
  auto cell = [](const PlainDraw& d) {
    return std::pair{(d.y + kOriginY % kTile) / kTile, (d.x + kOriginX % kTile) / kTile};
  };
  std::stable_sort(draws.begin(), draws.end(),
                   [&](const PlainDraw& a, const PlainDraw& b) { return cell(a) < cell(b); });
  return draws;
}

double Frame(MapRenderer& renderer, double* issued = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  ViRer::Graphics_D3D11_ClearDrawTargets();
  renderer.OriginX = kOriginX;
  renderer.OriginY = kOriginY;
  DrawTileLayers(renderer, 0, -1);
  for (int r = -1; r < renderer.VisibleRows; ++r) DrawTileLayers(renderer, 1, renderer.OriginY / kTile + r);
  DrawTileLayers(renderer, 2, -1);
  ViRer::Graphics_D3D11_FlushVertex(0, 0);
  if (issued) *issued = bench::Seconds(start);
  ViRer::BASEIMAGE back{};
  const RECT one{0, 0, 1, 1};
  if (ViRer::Graphics_D3D11_ReadTargetPixels(-1, &one, &back) == 0) ViRer::FreeBaseImage(&back);
  return bench::Seconds(start);
}

int CacheOff() { return 0; }

// The mean frame time of kSequence frames with the animation counter
// stepping by one each frame, from `counter`; after a frame at a multiple
// of 20 they cross three autotile frame changes, one every 20 frames.
double Sequence(MapRenderer& renderer, MapState& map, int32_t counter) {
  double total = 0;
  for (int i = 0; i < kSequence; ++i) {
    map.AnimationCounter = counter + i;
    total += Frame(renderer);
  }
  map.AnimationCounter = 0;
  return total / kSequence;
}

double PlainFrame(const std::vector<PlainDraw>& draws) {
  const auto start = std::chrono::steady_clock::now();
  ViRer::Graphics_D3D11_ClearDrawTargets();
  ViRer::SetDrawBlending(0, 255);
  for (const PlainDraw& d : draws) ViRer::DrawGraphAt(d.x, d.y, d.graph, 1);
  ViRer::Graphics_D3D11_FlushVertex(0, 0);
  ViRer::BASEIMAGE back{};
  const RECT one{0, 0, 1, 1};
  if (ViRer::Graphics_D3D11_ReadTargetPixels(-1, &one, &back) == 0) ViRer::FreeBaseImage(&back);
  return bench::Seconds(start);
}

void MapRender(benchmark::State& state) {
  const bool mixed = state.range(0) == 1;
  ViRer::Graphics_ResetSettings();
  ViRer::SetScreenSizeValues(kWidth, kHeight);
  ViRer::ChangeWindowMode(1);
  if (ViRer::Window_CreateMainWindow() != 0 || ViRer::InitializeGraphicsSystem() != 0) {
    state.SkipWithError("no graphics device");
    return;
  }
  ChipSize = kTile;
  DisplayScale = 1;
  ScreenWidth = kWidth;
  ScreenHeight = kHeight;
  DataFolder = "";
  LoadedGraphics = LoadedGraphicEntries{};
  static MapState map;
  map = MapState{};
  FillMap(map, mixed);
  for (int n = 1; n <= 3; ++n) {
    map.TileSetFileNames[n] = "auto" + std::to_string(n);
    AddAutotile(map.TileSetFileNames[n], 60 * n);
  }
  MapRenderer renderer;
  MapRendererInit(renderer, map);
  const LibraryCallTable cached = LibraryCalls;
  LibraryCallTable direct = cached;
  direct.LayerCacheUsable = CacheOff;
  // One frame recorded, drawn directly, for the plain draws.
  std::vector<PlainDraw> draws;
  Recording = &draws;
  LibraryCalls = direct;
  LibraryCalls.DrawGraphAt = RecordDraw;
  Frame(renderer);
  LibraryCalls = cached;
  const std::vector<PlainDraw> cellOrder = CellOrder(draws);
  std::vector<double> frames, issues, plain, cells, hits, sequence, directSequence;
  long long calls = 0, cellCalls = 0, hitCalls = 0;
  int32_t counter = 0;
  for (auto _ : state) {
    LibraryCalls = direct;
    int before = ViRer::g_GraphicsScreen.DrawCallCount;
    double issued = 0;
    frames.push_back(Frame(renderer, &issued));
    issues.push_back(issued);
    calls += ViRer::g_GraphicsScreen.DrawCallCount - before;
    plain.push_back(PlainFrame(draws));
    before = ViRer::g_GraphicsScreen.DrawCallCount;
    cells.push_back(PlainFrame(cellOrder));
    cellCalls += ViRer::g_GraphicsScreen.DrawCallCount - before;
    directSequence.push_back(Sequence(renderer, map, counter + 1));
    LibraryCalls = cached;
    Frame(renderer);  // fills the cache
    before = ViRer::g_GraphicsScreen.DrawCallCount;
    hits.push_back(Frame(renderer));
    hitCalls += ViRer::g_GraphicsScreen.DrawCallCount - before;
    const int64_t redraws = renderer.LowerTiles.Redraws;
    sequence.push_back(Sequence(renderer, map, counter + 1));
    state.counters["cache_redraws_per_sequence"] = double(renderer.LowerTiles.Redraws - redraws);
    counter += kSequence;
  }
  LibraryCalls = cached;
  const double median = bench::Median(frames), plainMedian = bench::Median(plain), cellMedian = bench::Median(cells);
  const double sequenceMedian = bench::Median(sequence), directMedian = bench::Median(directSequence);
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
  const double runs = frames.empty() ? 1 : double(frames.size());
  state.counters["ms_per_frame"] = sequenceMedian * 1000.0;
  state.counters["vs_direct_frames"] = ratio(sequenceMedian, directMedian);
  state.counters["hit_vs_direct_frame"] = ratio(bench::Median(hits), median);
  state.counters["hit_draw_calls_per_frame"] = double(hitCalls) / runs;
  state.counters["draw_calls_per_frame"] = double(calls) / runs;
  state.counters["quarter_draws_per_frame"] = double(draws.size());
  state.counters["vs_plain_draws"] = ratio(median, plainMedian);
  state.counters["cell_order_draw_calls_per_frame"] = double(cellCalls) / runs;
  state.counters["vs_cell_order_draws"] = ratio(median, cellMedian);
  state.counters["issue_share"] = ratio(bench::Median(issues), median);
  DeleteGraphicList(LoadedGraphicList);
  ViRer::TerminateGraphicsSystem();
  ViRer::Window_DestroyMainWindow();
}
BENCHMARK(MapRender)->Arg(0)->Arg(1)->ArgName("mixed")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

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
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "SpriteFrames.h"
#include "VrBaseImage.h"
#include "VrGraphics.h"
#include "VrGraphicsD3D11_Draw.h"
#include "VrGraphicsD3D11_Images.h"
#include "VrGraphics_Draw.h"
#include "VrGraphics_ShellServices.h"
#include "VrWindow.h"
#include "engine/data/DataServices.h"
#include "engine/data/GraphicList.h"
#include "engine/map/MapRenderer.h"
#include "engine/map/MapState.h"
#include "engine/shell/EngineGlobals.h"

namespace {

constexpr int kTile = 16, kWidth = 1920, kHeight = 1080, kMap = 200, kFrames = 3;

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
  // One frame recorded for the plain draws.
  std::vector<PlainDraw> draws;
  Recording = &draws;
  const MapRendererDrawTable saved = MapRendererDraw;
  MapRendererDraw.DrawGraphAt = RecordDraw;
  Frame(renderer);
  MapRendererDraw = saved;
  const std::vector<PlainDraw> cellOrder = CellOrder(draws);
  std::vector<double> frames, issues, plain, cells;
  long long calls = 0, cellCalls = 0;
  for (auto _ : state) {
    int before = ViRer::g_GraphicsScreen.DrawCallCount;
    double issued = 0;
    frames.push_back(Frame(renderer, &issued));
    issues.push_back(issued);
    calls += ViRer::g_GraphicsScreen.DrawCallCount - before;
    plain.push_back(PlainFrame(draws));
    before = ViRer::g_GraphicsScreen.DrawCallCount;
    cells.push_back(PlainFrame(cellOrder));
    cellCalls += ViRer::g_GraphicsScreen.DrawCallCount - before;
  }
  const double median = bench::Median(frames), plainMedian = bench::Median(plain), cellMedian = bench::Median(cells);
  state.counters["ms_per_frame"] = median * 1000.0;
  state.counters["draw_calls_per_frame"] = frames.empty() ? 0 : double(calls) / double(frames.size());
  state.counters["quarter_draws_per_frame"] = double(draws.size());
  state.counters["vs_plain_draws"] = plainMedian > 0 ? median / plainMedian : 0;
  state.counters["cell_order_draw_calls_per_frame"] = cells.empty() ? 0 : double(cellCalls) / double(cells.size());
  state.counters["vs_cell_order_draws"] = cellMedian > 0 ? median / cellMedian : 0;
  state.counters["issue_share"] = median > 0 ? bench::Median(issues) / median : 0;
  DeleteGraphicList(LoadedGraphicList);
  ViRer::TerminateGraphicsSystem();
  ViRer::Window_DestroyMainWindow();
}
BENCHMARK(MapRender)->Arg(0)->Arg(1)->ArgName("mixed")->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

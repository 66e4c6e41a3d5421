// The graph filters' Gaussian blur.  gauss_vs_pixman: the software blur
// (pixel width 16, strength 4) of a 1280 x 720 graph beside pixman doing
// the same blur as two one-dimensional convolutions (29 x 1, then 1 x 29,
// the same weights, edges padded), the results agreeing within 3 per
// channel.  d3d11_gauss_vs_transfers: the shader path's blur of the same
// graph beside the three plain transfers of its size it draws at least
// (two passes and the copy back).  Both alternate in one loop; the ratios
// are taken of the median times.  d3d9_vs_d3d11: the same blur in place on
// the Direct3D 9 kind beside the Direct3D 11 kind, both over the same GL
// stand-in, the two kinds' module starts taking turns in the same run.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrGraphFilter.h"
#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/d3d9/D3D9.h"
#include "bench/FrameTiming.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kPixelWidth = 16, kStrength = 400;

uint32_t Texel(int x, int y) {
  return 0xFF000000u | uint32_t((x * 7 + y * 3) % 256) << 16 | uint32_t((x ^ y) & 255) << 8 | uint32_t((x * y) % 251);
}

std::vector<uint32_t> Picture() {
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels[size_t(y) * kWidth + x] = Texel(x, y);
  return pixels;
}

int MakeGraph(const std::vector<uint32_t>& pixels) {
  ViRer::BASEIMAGE image{};
  ViRer::MakeARGB8BaseImage(kWidth, kHeight, &image);
  for (int y = 0; y < kHeight; ++y)
    std::memcpy(image.pixels + y * image.pitch, &pixels[size_t(y) * kWidth], kWidth * 4);
  const int graph = ViRer::MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  ViRer::FreeBaseImage(&image);
  return graph;
}

bool StartGraphics(bool software, bool direct3d9 = false) {
  ViRer::Graphics_ResetSettings();
  ViRer::ChangeWindowMode(1);
  if (software) {
    ViRer::AllowDirect3D11(0);
    ViRer::SetHardwareRenderingWanted(0);
  }
  if (direct3d9) ViRer::SelectDirect3DVersion(1);
  ViRer::SetScreenModeParams(640, 480, 32, 60);
  ViRer::InitializeBaseImageModule();
  return ViRer::Window_CreateMainWindow() == 0 && ViRer::InitializeGraphicsSystem() == 0;
}

void StopGraphics() {
  ViRer::TerminateGraphicsSystem();
  ViRer::Window_DestroyMainWindow();
}

// The blur's 29 taps as pixman's fixed-point convolution weights: the
// centre weight, and half of each further weight on both of its two
// neighbours on each side.
std::vector<pixman_fixed_t> Kernel(int columns, int rows) {
  ViRer::UpdateGaussWeights(kPixelWidth, float(kStrength) / 100.0f);
  const float* w = ViRer::GaussWeightCache.Weights;
  std::vector<pixman_fixed_t> params{pixman_int_to_fixed(columns), pixman_int_to_fixed(rows)};
  for (int offset = -14; offset <= 14; ++offset) {
    const int k = (std::abs(offset) + 1) / 2;
    params.push_back(pixman_double_to_fixed(offset == 0 ? w[0] : w[k] / 2.0));
  }
  return params;
}

struct PixmanBlur {
  std::vector<uint32_t> source, middle, result;
  pixman_image_t *from = nullptr, *between = nullptr, *to = nullptr;
  explicit PixmanBlur(const std::vector<uint32_t>& picture)
      : source(picture), middle(picture.size()), result(picture.size()) {
    from = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, source.data(), kWidth * 4);
    between = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, middle.data(), kWidth * 4);
    to = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, result.data(), kWidth * 4);
    const std::vector<pixman_fixed_t> across = Kernel(29, 1), down = Kernel(1, 29);
    pixman_image_set_filter(from, PIXMAN_FILTER_CONVOLUTION, across.data(), int(across.size()));
    pixman_image_set_filter(between, PIXMAN_FILTER_CONVOLUTION, down.data(), int(down.size()));
    pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
    pixman_image_set_repeat(between, PIXMAN_REPEAT_PAD);
  }
  ~PixmanBlur() {
    pixman_image_unref(to);
    pixman_image_unref(between);
    pixman_image_unref(from);
  }
  void Run() {
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, between, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    pixman_image_composite32(PIXMAN_OP_SRC, between, nullptr, to, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  }
};

int MaxDifference(int graph, const std::vector<uint32_t>& expected) {
  ViRer::BASEIMAGE image{};
  if (ViRer::ReadGraphRegionToBaseImage(graph, &image, nullptr) != 0) return 256;
  int worst = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const BYTE* p = image.pixels + y * image.pitch + 4 * x;
      const uint32_t e = expected[size_t(y) * kWidth + x];
      for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(p[c]) - int((e >> (8 * c)) & 0xFF)));
    }
  ViRer::FreeBaseImage(&image);
  return worst;
}

void GaussVsPixman(benchmark::State& state) {
  if (!StartGraphics(true)) {
    state.SkipWithError("the software graphics module did not start");
    return;
  }
  const std::vector<uint32_t> picture = Picture();
  const int source = MakeGraph(picture), destination = MakeGraph(picture);
  PixmanBlur pixman(picture);
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    ViRer::ApplyGraphFilterToGraph(source, destination, 1, kPixelWidth, kStrength);
    ours.push_back(Seconds(start));
    start = std::chrono::steady_clock::now();
    pixman.Run();
    theirs.push_back(Seconds(start));
  }
  const int difference = MaxDifference(destination, pixman.result);
  StopGraphics();
  if (difference > 3) state.SkipWithError("the two blurs differ by more than 3");
  state.counters["gauss_vs_pixman"] = Median(ours) / Median(theirs);
  state.counters["max_channel_difference"] = difference;
}

void D3D11GaussVsTransfers(benchmark::State& state) {
  if (!StartGraphics(false) || !ViRer::g_GraphicsSystem.ShadersUsable) {
    state.SkipWithError("the Direct3D 11 graphics module did not start with shaders");
    return;
  }
  const int graph = MakeGraph(Picture()), copy = ViRer::CreateRenderTargetGraph(kWidth, kHeight, 1);
  const auto* from =
      static_cast<const ViRer::D3D11_IMAGE_TEXTURE*>(ViRer::GetGraphRecord(graph, 0)->DrawEntries[0].Texture->BackEnd);
  const auto* to =
      static_cast<const ViRer::D3D11_IMAGE_TEXTURE*>(ViRer::GetGraphRecord(copy, 0)->DrawEntries[0].Texture->BackEnd);
  const RECT whole{0, 0, kWidth, kHeight};
  std::vector<double> blur, transfers;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    ViRer::ApplyGraphFilter(graph, 1, kPixelWidth, kStrength);
    WaitForFrame();
    blur.push_back(Seconds(start));
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
      ViRer::Graphics_D3D11_TransferRect(from->Texture, from->View, &whole, to->Texture, to->TargetView, &whole, 1, 0,
                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    WaitForFrame();
    transfers.push_back(Seconds(start));
  }
  StopGraphics();
  state.counters["d3d11_gauss_vs_transfers"] = Median(blur) / Median(transfers);
}

// Waits until the device has drawn into the graph: one pixel read back,
// the same on both device kinds.
void WaitForGraph(int graph) {
  ViRer::BASEIMAGE pixel{};
  const RECT one{0, 0, 1, 1};
  if (ViRer::ReadGraphRegionToBaseImage(graph, &pixel, &one) == 0) ViRer::FreeBaseImage(&pixel);
}

// The times of the in-place blur on one device kind, appended to `times`;
// false when that kind did not start with shaders.
bool ShaderBlurTimes(bool direct3d9, int runs, std::vector<double>* times) {
  const int kind = direct3d9 ? ViRer::GRAPHICS_DEVICE_D3D9 : ViRer::GRAPHICS_DEVICE_D3D11;
  if (!StartGraphics(false, direct3d9) || ViRer::g_GraphicsSystem.DeviceKind != kind ||
      !ViRer::g_GraphicsSystem.ShadersUsable) {
    StopGraphics();
    return false;
  }
  const int graph = MakeGraph(Picture());
  ViRer::ApplyGraphFilter(graph, 1, kPixelWidth, kStrength);  // shaders and work textures made
  WaitForGraph(graph);
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ViRer::ApplyGraphFilter(graph, 1, kPixelWidth, kStrength);
    WaitForGraph(graph);
    times->push_back(Seconds(start));
  }
  StopGraphics();
  return true;
}

// The two kinds take turns over several module starts, so that a change of
// machine load falls on both alike.
void D3D9VsD3D11(benchmark::State& state) {
  constexpr int kRounds = 4, kRunsPerRound = 8;
  std::vector<double> d3d9, d3d11;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      if (!ShaderBlurTimes(false, kRunsPerRound, &d3d11) || !ShaderBlurTimes(true, kRunsPerRound, &d3d9)) {
        state.SkipWithError("a device kind did not start with shaders");
        return;
      }
    }
  }
  state.counters["d3d9_vs_d3d11"] = Median(d3d9) / Median(d3d11);
}

BENCHMARK(GaussVsPixman)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(D3D11GaussVsTransfers)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(D3D9VsD3D11)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

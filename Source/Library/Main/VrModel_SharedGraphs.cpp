// The graphs every model shares: the four-step toon ramp and the grey ramp,
// and the plain white and black textures.  Each is made on first use, goes
// with all graphs, and is deleted (not restored) at a device reset; its
// global returns to -1 each time, so the next request makes it again.
#include <array>
#include <cstddef>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrModel_Internal.h"

namespace ViRer {

namespace {

// A run-length true-colour TGA image (type 10) whose rows are the same runs
// of one colour each, with the TGA 2.0 footer.
constexpr std::size_t kTgaHeader = 18, kTgaFooter = 26;

template <int Width, int Height, int Bytes, int Runs>
constexpr std::size_t RunTgaSize() {
  return kTgaHeader + std::size_t(Height) * Runs * (1 + Bytes) + kTgaFooter;
}

template <int Width, int Height, int Bytes, int Runs>
constexpr std::array<unsigned char, RunTgaSize<Width, Height, Bytes, Runs>()> RunTga(
    const unsigned char (&runColours)[Runs][Bytes]) {
  std::array<unsigned char, RunTgaSize<Width, Height, Bytes, Runs>()> out{};
  out[2] = 10;
  out[12] = Width & 0xFF, out[13] = Width >> 8;
  out[14] = Height & 0xFF, out[15] = Height >> 8;
  out[16] = Bytes * 8;
  out[17] = 0x20 | (Bytes == 4 ? 8 : 0);  // top row first; alpha bits
  std::size_t at = kTgaHeader;
  for (int y = 0; y < Height; ++y)
    for (int run = 0; run < Runs; ++run) {
      out[at++] = static_cast<unsigned char>(0x80 | (Width / Runs - 1));
      for (int b = 0; b < Bytes; ++b) out[at++] = runColours[run][b];
    }
  at += 8;  // no extension or developer area
  const char signature[] = "TRUEVISION-XFILE.";
  for (char c : signature) out[at++] = static_cast<unsigned char>(c);
  return out;
}

constexpr unsigned char kToonRuns[4][3] = {{0x00, 0x00, 0x00}, {0x55, 0x55, 0x55}, {0xAA, 0xAA, 0xAA}, {0xFF, 0xFF, 0xFF}};
constexpr unsigned char kWhiteRun[1][4] = {{0xFF, 0xFF, 0xFF, 0xFF}};
constexpr unsigned char kBlackRun[1][3] = {{0x00, 0x00, 0x00}};
constexpr auto kToonRampTga = RunTga<256, 8, 3, 4>(kToonRuns);
constexpr auto kWhiteTga = RunTga<8, 8, 4, 1>(kWhiteRun);
constexpr auto kBlackTga = RunTga<8, 8, 3, 1>(kBlackRun);
static_assert(kToonRampTga.size() == 172 && kWhiteTga.size() == 84 && kBlackTga.size() == 76);

// The load parameters of a shared graph: 32-bit set-up and the load
// option as SetGraphLoadOptionC(option) leaves it.
GRAPH_LOAD_PARAMS SharedGraphParams(int loadOption) {
  GRAPH_LOAD_PARAMS params;
  InitGraphLoadParams(&params);
  InitGraphSetupParams(&params.Setup, 32, 1, 0);
  params.DecoderOption = loadOption == 0;
  return params;
}

// A made graph's handle is kept in `global`, which the handle manager sets
// back to -1 when the graph goes.
int KeepShared(int graph, int* global) {
  *global = graph;
  if (graph < 0) return -1;
  SetHandleUserData(graph, global);
  SetGraphReleaseOnReset(graph, 1);
  return graph;
}

template <std::size_t N>
int GraphFromTga(const std::array<unsigned char, N>& tga, int loadOption, int* global) {
  const GRAPH_LOAD_PARAMS params = SharedGraphParams(loadOption);
  return KeepShared(
      CreateGraphFromMemoryImageWithLoadParams(&params, 0, -1, tga.data(), int(N), nullptr, 0, 1, 0, 0), global);
}

int MakeGreyRamp() {
  BASEIMAGE image{};
  if (MakeXRGB8BaseImage(256, 8, &image) < 0) return -1;
  auto* rows = image.pixels;
  for (int y = 0; y < 8; ++y) {
    auto* pixel = reinterpret_cast<DWORD*>(rows + std::ptrdiff_t(y) * image.pitch);
    for (DWORD x = 0; x < 256; ++x) pixel[x] = x << 16 | x << 8 | x;
  }
  const GRAPH_LOAD_PARAMS params = SharedGraphParams(1);
  const int graph = CreateGraphFromBaseImageWithLoadParams(&params, 0, -1, &image, nullptr, 1, 0, 0, nullptr);
  FreeBaseImage(&image);
  return KeepShared(graph, &g_MDL.GreyRampGraph);
}

}  // namespace

int MDL_GetToonRampGraph(int key) {
  if (key == -1) return g_MDL.ToonRampGraph >= 0 ? g_MDL.ToonRampGraph : GraphFromTga(kToonRampTga, 1, &g_MDL.ToonRampGraph);
  if (key == -2) return g_MDL.GreyRampGraph >= 0 ? g_MDL.GreyRampGraph : MakeGreyRamp();
  return -1;
}

int MDL_CreateFlatTextureGraphs() {
  const int white = GraphFromTga(kWhiteTga, 0, &g_MDL.WhiteTextureGraph);
  const int black = GraphFromTga(kBlackTga, 0, &g_MDL.BlackTextureGraph);
  return white < 0 || black < 0 ? -1 : 0;
}

}  // namespace ViRer

// Graphs made from other graphs: sub-graphs sharing a parent's image, the
// fill of a graph with one colour, the copy of a draw-target rectangle into
// a graph, and the built-in white and SSAO noise graphs.
#include <algorithm>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrHandle.h"

namespace ViRer {

namespace {

int Clamp255(int value) { return std::clamp(value, 0, 255); }

// The size of a graph, or of the screen for a handle that is not a graph.
void SourceSize(int handle, int* width, int* height) {
  if (const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0)) {
    *width = graph->Width, *height = graph->Height;
    return;
  }
  GetEffectiveScreenSize(width, height);
}

int g_WhiteGraph = -1;

}  // namespace

int DeriveGraph(int handle, int floatFlag, int x, float xF, int y, float yF, int width, float widthF, int height,
                float heightF, int parent, void* job) {
  GRAPH_HANDLE_RECORD* from = GetGraphRecord(parent, job != nullptr);
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, job != nullptr);
  if (!from || !graph || !from->Source || graph == from) return -1;
  graph->Source = from->Source;
  ++graph->Source->RefCount;
  graph->Reload = from->Reload;
  if (graph->Reload) ++graph->Reload->RefCount;
  graph->PictureX = from->PictureX + x, graph->PictureY = from->PictureY + y;
  graph->PictureXF = from->PictureXF + xF, graph->PictureYF = from->PictureYF + yF;
  graph->UseX = from->UseX + x, graph->UseY = from->UseY + y;
  graph->UseXF = from->UseXF + (floatFlag ? xF : float(x)), graph->UseYF = from->UseYF + (floatFlag ? yF : float(y));
  graph->Width = width, graph->Height = height;
  graph->WidthF = floatFlag ? widthF : float(width), graph->HeightF = floatFlag ? heightF : float(height);
  graph->KeepOnDeleteAll = from->KeepOnDeleteAll;
  graph->LibraryInternal = from->LibraryInternal;
  return BuildGraphTextureDrawInfo(handle);
}

// Offsets must lie inside the parent; the size is cut to what remains.
int DeriveGraphChecked(int handle, int floatFlag, int x, float xF, int y, float yF, int width, float widthF, int height,
                       float heightF, int parent, void* job) {
  const GRAPH_HANDLE_RECORD* from = GetGraphRecord(parent, job != nullptr);
  if (!from) return -1;
  if (x < 0 || y < 0 || x >= from->Width || y >= from->Height || xF < 0 || yF < 0 || xF >= from->WidthF ||
      yF >= from->HeightF || width <= 0 || height <= 0)
    return -1;
  width = std::min(width, from->Width - x), height = std::min(height, from->Height - y);
  widthF = std::min(widthF, from->WidthF - xF), heightF = std::min(heightF, from->HeightF - yF);
  return DeriveGraph(handle, floatFlag, x, xF, y, yF, width, widthF, height, heightF, parent, job);
}

int CreateDerivedGraph(int floatFlag, int x, float xF, int y, float yF, int width, float widthF, int height,
                       float heightF, int parent, void* job) {
  const int handle = AllocateHandle(GRAPH_HANDLE_TYPE, 0, -1);
  if (handle == -1) return -1;
  if (DeriveGraphChecked(handle, floatFlag, x, xF, y, yF, width, widthF, height, heightF, parent, job) != 0) {
    FreeHandle(handle);
    return -1;
  }
  return handle;
}

// The graph's rectangle gets the colour through a temporary image, so a
// sub-graph leaves the rest of its parent's image alone.
int FillGraph(int handle, int red, int green, int blue, int alpha) {
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0);
  if (!graph || !graph->Source) return -1;
  if (!graph->Source->Format.Textures) {
    if (graph->Width != graph->Source->Width || graph->Height != graph->Source->Height)
      return FillGraphRect(handle, 0, 0, graph->Width, graph->Height, red, green, blue, alpha);
    return Graphics_Dispatch_FillImage(graph, Clamp255(red), Clamp255(green), Clamp255(blue), 255);
  }
  BASEIMAGE image{};
  if (MakeARGB8BaseImage(graph->Width, graph->Height, &image) != 0) return -1;
  FillBaseImage(&image, Clamp255(red), Clamp255(green), Clamp255(blue),
                graph->Source->Format.Textures ? Clamp255(alpha) : 255);
  const RECT whole{0, 0, graph->Width, graph->Height};
  const int result = BltBaseImageToGraphImage(&whole, 0, 0, handle, &image, nullptr, 0, 0, 0, nullptr);
  FreeBaseImage(&image);
  return result;
}

int CopyDrawTargetRectToGraph(int source, int, int, int left, int top, int right, int bottom, int x, int y,
                              int destination) {
  const GRAPH_HANDLE_RECORD* target = GetGraphRecord(destination, 0);
  if (!target || !target->Source) return -1;
  int width = 0, height = 0;
  SourceSize(source, &width, &height);
  if (left < 0 || top < 0 || left >= right || top >= bottom || right > width || bottom > height) return -1;
  if (x < 0 || y < 0 || x + (right - left) > target->Width || y + (bottom - top) > target->Height) return -1;
  const RECT rect{left, top, right, bottom};
  return Graphics_Dispatch_CopyDrawTargetRect(GetGraphRecord(source, 0) ? source : -1, &rect, x, y, destination);
}

namespace {

int g_SSAONoiseGraph = -1;

// The noise of the SSAO filter, one value per texel of its 4 x 4 graph, in
// rows from the top.
constexpr float kSSAONoise[16] = {0.53125f, -0.8125f, 0.1875f,   -0.375f, 0.90625f, -0.0625f, -0.71875f, 0.4375f,
                                  -0.1875f, 0.78125f, -0.96875f, 0.25f,   0.65625f, -0.5625f, 0.03125f,  -0.40625f};

// A built-in graph is dropped on device reset and made again on its next
// use: the handle layer clears the stored handle when the graph goes.
int KeepBuiltInGraph(int handle, int* stored) {
  SetGraphReleaseOnReset(handle, 1);
  *stored = handle;
  SetHandleLostPointer(handle, stored);
  return handle;
}

}  // namespace

// An 8 x 8 opaque white graph.
int GetWhiteTextureGraph() {
  if (IsValidGraphHandle(g_WhiteGraph)) return g_WhiteGraph;
  GRAPH_SETUP_PARAMS setup;
  InitGraphSetupParams(&setup, 16, 1, 0);
  const int handle = CreateBlankGraph(&setup, 8, 8, 0, 0, 0, 0, nullptr);
  if (handle == -1) return -1;
  if (FillGraph(handle, 255, 255, 255, 255) != 0) {
    FreeHandle(handle);
    return -1;
  }
  return KeepBuiltInGraph(handle, &g_WhiteGraph);
}

// A 4 x 4 graph of four 32-bit float channels: red, green and blue hold the
// texel's noise value, alpha 1.0.
int GetSSAONoiseGraph() {
  if (IsValidGraphHandle(g_SSAONoiseGraph)) return g_SSAONoiseGraph;
  FLOAT4 texels[16];
  for (int i = 0; i < 16; ++i) MakeFloat4(&texels[i], kSSAONoise[i], kSSAONoise[i], kSSAONoise[i], 1.0f);
  BASEIMAGE image{};
  MakeColorFormat(&image.format, 0, 0, 0, 0, 0, 4, 32, 1);
  image.width = image.height = 4;
  image.pitch = 4 * int(sizeof(FLOAT4));
  image.pixels = reinterpret_cast<BYTE*>(texels);
  GRAPH_SETUP_PARAMS setup;
  InitGraphSetupParams(&setup, 32, 1, 0);
  setup.FloatChannels = 1;
  setup.ChannelCount = 4;
  setup.ChannelBits = 32;
  const int handle = CreateBlankGraph(&setup, 4, 4, 0, 0, 0, 0, nullptr);
  if (handle == -1) return -1;
  const RECT whole{0, 0, 4, 4};
  if (BltBaseImageToGraphImage(&whole, 0, 0, handle, &image, nullptr, 0, 0, 0, nullptr) != 0) {
    FreeHandle(handle);
    return -1;
  }
  return KeepBuiltInGraph(handle, &g_SSAONoiseGraph);
}

}  // namespace ViRer

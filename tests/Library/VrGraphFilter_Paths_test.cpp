// The graph filters drawn alike by the three paths: every filter id on the
// software renderer, on Direct3D 11's shaders, on Direct3D 9's shaders
// (shader model 3.0) and on a Direct3D 9 device of shader model 1.1, which
// takes the software path; one generated graph with alpha each, read back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Source/Library/Main/VrGraphFilter.h"
#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"
#include "platform/d3d9/D3D9.h"
#include "tests/fixtures/FilterCalls.h"

using namespace ViRer;

namespace {

enum class Path { Software, Direct3D11, Direct3D9, Direct3D9Shader11 };

const char* PathName(Path path) {
  switch (path) {
    case Path::Software: return "software";
    case Path::Direct3D11: return "direct3d11";
    case Path::Direct3D9: return "direct3d9";
    case Path::Direct3D9Shader11: return "direct3d9_shader1.1";
  }
  return "";
}

// The module started on the path's device; false when it did not start as
// asked (the shaders usable on the two shader paths only).
bool Start(Path path) {
  Graphics_ResetSettings();
  D3D9_ResetTestHooks();
  g_WindowServiceHooks = WindowServiceHooks{};
  ChangeWindowMode(1);
  SetWindowScaleRate(1.0, 1.0);
  if (path == Path::Software) {
    AllowDirect3D11(0);
    SetHardwareRenderingWanted(0);
  } else if (path != Path::Direct3D11) {
    SelectDirect3DVersion(1);
    if (path == Path::Direct3D9Shader11) D3D9_SetCapabilities(D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1), true);
  }
  if (Window_CreateMainWindow() != 0 || InitializeGraphicsSystem() != 0) return false;
  InitializeBaseImageModule();
  const int device = path == Path::Software     ? GRAPHICS_DEVICE_NONE
                     : path == Path::Direct3D11 ? GRAPHICS_DEVICE_D3D11
                                                : GRAPHICS_DEVICE_D3D9;
  const bool shaders = path == Path::Direct3D11 || path == Path::Direct3D9;
  return (path == Path::Software || g_GraphicsSystem.DeviceKind == device) &&
         FilterShadersUsable() == (shaders ? 1 : 0);
}

void Stop() {
  TerminateGraphicsSystem();
  Window_DestroyMainWindow();
  D3D9_ResetTestHooks();
  Graphics_ResetSettings();
}

// Every call, to another graph and in place, in the order of Calls().
std::vector<Picture> RunEveryFilter(Path path) {
  std::vector<Picture> pictures;
  if (!Start(path)) {
    ADD_FAILURE() << PathName(path) << " did not start";
    Stop();
    return pictures;
  }
  const int mapGraph = MakeGraphOfImage(SamplePicture(300, 2, 9));
  const int uvGraph = MakeGraphOfImage(SamplePicture(8, 6, 11));
  for (const FilterCall& c : Calls(mapGraph, uvGraph)) {
    const Picture input =
        c.premultipliedInput ? Premultiplied(SamplePicture(16, 12, c.id)) : SamplePicture(16, 12, c.id);
    for (bool inPlace : {false, true}) {
      const int source = MakeGraphOfImage(input);
      const int destination = inPlace ? source : MakeGraphOfImage(SamplePicture(16, 12, 50));
      EXPECT_EQ(0, c.call(source, destination)) << PathName(path) << " " << c.name;
      pictures.push_back(ReadGraphImage(destination));
      FreeHandle(source);
      if (!inPlace) FreeHandle(destination);
    }
  }
  Stop();
  return pictures;
}

TEST(GraphFilterPaths, EveryFilterDrawsAlikeOnTheThreePaths) {
  const std::vector<Picture> software = RunEveryFilter(Path::Software);
  const std::vector<FilterCall> calls = Calls(-1, -1);
  ASSERT_EQ(2 * calls.size(), software.size());
  for (Path path : {Path::Direct3D11, Path::Direct3D9, Path::Direct3D9Shader11}) {
    const std::vector<Picture> pictures = RunEveryFilter(path);
    ASSERT_EQ(software.size(), pictures.size()) << PathName(path);
    for (size_t i = 0; i < pictures.size(); ++i) {
      const FilterCall& c = calls[i / 2];
      const int tolerance = path == Path::Direct3D9 && c.d3d9Tolerance >= 0 ? c.d3d9Tolerance : c.tolerance;
      const std::string name = std::string(PathName(path)) + " " + c.name + (i % 2 ? " in place" : "");
      ExpectSamePicture(software[i], pictures[i], name, tolerance);
    }
  }
}

// The YUV filters without a UV graph draw on the shader paths only: the
// luma (the source's blue) as grey, with neutral chroma, opaque (13) or
// with the luma of the right half as alpha (15, the left half's rectangle).
// Each loads its own shader entry, 39 or 41, and 15 alone sends c0 = (0, 0,
// half the source's used texture width, 0).
std::vector<std::vector<float>> g_Registers;
void RecordRegisters(const GRAPH_FILTER_JOB*, const float* registers, int count) {
  g_Registers.emplace_back(registers, registers + 4 * count);
}

TEST(GraphFilterPaths, TheYuvFiltersWithoutAUvGraphDrawTheLumaOnTheShaderPaths) {
  const struct {
    int id, width, entry, unused;
  } cases[] = {{13, 16, 39, 41}, {15, 8, 41, 39}};
  for (Path path : {Path::Direct3D11, Path::Direct3D9}) {
    ASSERT_TRUE(Start(path)) << PathName(path);
    g_FilterPassObservers = {nullptr, nullptr, &RecordRegisters};
    for (const auto& c : cases) {
      const std::string name = std::string(PathName(path)) + " filter " + std::to_string(c.id);
      ResetFilterShaderHandles();
      g_Registers.clear();
      if (path == Path::Direct3D11)
        for (int word = 0; word < 4; ++word) D3D11_WriteConstantWord(CB_FILTER, word, -7.0f);
      const Picture input = SamplePicture(16, 12, 13);
      const int source = MakeGraphOfImage(input);
      const int destination = MakeGraphOfImage(SamplePicture(16, 12, 50));
      EXPECT_EQ(0, ApplyGraphFilterRectToGraph(source, destination, 0, 0, c.width, 12, 0, 0, c.id)) << name;
      EXPECT_GE(FilterShaderHandleTable[c.entry], 0) << name;
      EXPECT_EQ(-1, FilterShaderHandleTable[c.unused]) << name;
      EXPECT_EQ(-1, FilterShaderHandleTable[c.entry + 1]) << name;  // the UV graph's form
      const std::vector<float> expected = c.id == 15 ? std::vector<float>{0.0f, 0.0f, 0.5f, 0.0f}
                                                     : std::vector<float>{-7.0f, -7.0f, -7.0f, -7.0f};
      if (path == Path::Direct3D9) {
        EXPECT_EQ(c.id == 15 ? std::vector<std::vector<float>>{expected} : std::vector<std::vector<float>>{},
                  g_Registers)
            << name;
      } else {
        for (int word = 0; word < 4; ++word)
          EXPECT_EQ(expected[word], D3D11_ReadConstantWord<float>(CB_FILTER, word)) << name << " word " << word;
      }
      const Picture output = ReadGraphImage(destination);
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < c.width; ++x) {
          const int luma = input.At(x, y)[0];
          const int alpha = c.id == 15 ? input.At(x + 8, y)[0] : 255;
          ASSERT_EQ((filter_model::Pixel{luma, luma, luma, alpha}), output.At(x, y)) << name << " at " << x << ", " << y;
        }
      FreeHandle(source);
      FreeHandle(destination);
    }
    g_FilterPassObservers = FILTER_PASS_OBSERVERS{};
    Stop();
  }
}

// The resizes have no software form: their pictures on the two shader
// paths, a 16 x 12 graph (in a larger texture) to 24 x 20 and to 10 x 7.
std::vector<Picture> RunResizes(Path path) {
  std::vector<Picture> pictures;
  if (!Start(path)) {
    ADD_FAILURE() << PathName(path) << " did not start";
    Stop();
    return pictures;
  }
  for (int id : {17, 18})
    for (const auto& [w, h] : {std::pair{24, 20}, std::pair{10, 7}}) {
      const int source = MakeGraphOfImage(SamplePicture(16, 12, id));
      const int destination = CreateRenderTargetGraph(32, 32, 1);
      EXPECT_EQ(0, ApplyGraphFilterToGraph(source, destination, id, w, h)) << PathName(path) << " " << id;
      pictures.push_back(ReadGraphImage(destination));
    }
  Stop();
  return pictures;
}

TEST(GraphFilterPaths, ResizesDrawAlikeOnBothShaderPaths) {
  const std::vector<Picture> d3d11 = RunResizes(Path::Direct3D11), d3d9 = RunResizes(Path::Direct3D9);
  ASSERT_EQ(4u, d3d11.size());
  ASSERT_EQ(d3d11.size(), d3d9.size());
  const char* names[] = {"bicubic up", "bicubic down", "lanczos-3 up", "lanczos-3 down"};
  // The weights are float sums in both; 1 for their rounding.
  for (size_t i = 0; i < d3d9.size(); ++i) ExpectSamePicture(d3d11[i], d3d9[i], names[i], 1);
}

}  // namespace

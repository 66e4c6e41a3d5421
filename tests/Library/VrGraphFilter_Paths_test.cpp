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

// The Direct3D 9 shader path of the graph filters on a stand-in device:
// the filter shaders loaded from the back end's archive by table entry,
// the work textures and the draw state kept around a filter.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Source/Library/Main/VrGraphFilter.h"
#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/Windows/VrGraphFilterD3D9.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"
#include "platform/d3d9/D3D9.h"
#include "tests/fixtures/FilterCalls.h"
#include "tests/fixtures/LogCapture.h"

using namespace ViRer;

namespace {

// The graphics module started on the Direct3D 9 device (shader model 3.0).
class GraphFilterD3D9Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Graphics_ResetSettings();
    D3D9_ResetTestHooks();
    g_WindowServiceHooks = WindowServiceHooks{};
    ChangeWindowMode(1);
    SetWindowScaleRate(1.0, 1.0);
    SelectDirect3DVersion(1);
    ASSERT_EQ(0, Window_CreateMainWindow());
    ASSERT_EQ(0, InitializeGraphicsSystem());
    ASSERT_EQ(GRAPHICS_DEVICE_D3D9, g_GraphicsSystem.DeviceKind);
    ASSERT_EQ(1, g_GraphicsSystem.ShadersUsable);
    ResetFilterShaderHandles();
  }
  void TearDown() override {
    TerminateGraphicsSystem();
    Window_DestroyMainWindow();
    D3D9_ResetTestHooks();
  }
};

TEST_F(GraphFilterD3D9Test, ShadersAreLoadedOnceByEntry) {
  // The two HSB passes, the hue-locked HSB and the resizes: each made once.
  for (int entry : {16, 18, 20, 43, 44}) {
    const int handle = Filter_D3D9_FetchShader(entry);
    ASSERT_GE(handle, 0) << entry;
    EXPECT_EQ(handle, FilterShaderHandleTable[entry]);
    EXPECT_EQ(handle, Filter_D3D9_FetchShader(entry)) << entry;
  }
  // Deleting the handle empties its entry through the user-data link.
  const int hsb = FilterShaderHandleTable[16];
  FreeHandle(hsb);
  EXPECT_EQ(-1, FilterShaderHandleTable[16]);
  EXPECT_GE(Filter_D3D9_FetchShader(16), 0);
}

TEST_F(GraphFilterD3D9Test, EntriesWithoutADirect3D9ShaderLogAndAnswerMinusOne) {
  EXPECT_EQ(-1, Filter_D3D9_LoadShader("SSAO.pso", 1));
  EXPECT_EQ(-1, Filter_D3D9_LoadShader("FloatColorScale.pso", 1));
  for (int entry : {45, 49}) {
    int result = 0;
    const std::u16string log = CaptureLibraryLog([&] { result = Filter_D3D9_FetchShader(entry); });
    EXPECT_EQ(-1, result) << entry;
    EXPECT_EQ(-1, FilterShaderHandleTable[entry]);
    EXPECT_NE(std::u16string::npos, log.find(u"フィルター用シェーダーの作成に失敗しました")) << entry;
  }
}

struct WorkTextureCase {
  int floatFlag, channelBits, width, height, slot;
  int index, textureWidth, textureHeight, floatChannels, bits, channels;
};

// The cache index of each request and the texture it holds, against the
// index formula: slot + 2 x hexp + 36 x wexp + 648 x (float, 32-bit) + 1296 x float.
TEST_F(GraphFilterD3D9Test, WorkTexturesAreCachedByFormatSizeAndSlot) {
  const WorkTextureCase cases[] = {
      {0, 8, 100, 30, 1, 1 + 2 * 5 + 36 * 7, 128, 32, 0, -1, -1},
      {0, 32, 1, 0, 0, 0, 1, 1, 0, -1, -1},
      {1, 16, 64, 64, 0, 2 * 6 + 36 * 6 + 1296, 64, 64, 1, 16, 4},
      {1, 32, 65, 3, 1, 1 + 2 * 2 + 36 * 7 + 648 + 1296, 128, 4, 1, 32, 4},
  };
  for (const WorkTextureCase& c : cases) {
    const int handle = Filter_D3D9_GetWorkTexture(c.floatFlag, c.channelBits, c.width, c.height, c.slot);
    ASSERT_GE(handle, 0) << c.index;
    EXPECT_EQ(handle, g_D3D9WorkTextureCache[c.index]);
    EXPECT_EQ(handle, Filter_D3D9_GetWorkTexture(c.floatFlag, c.channelBits, c.width, c.height, c.slot));
    int w = 0, h = 0;
    GetGraphHandleSize(handle, &w, &h);
    EXPECT_EQ(c.textureWidth, w) << c.index;
    EXPECT_EQ(c.textureHeight, h) << c.index;
    const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0);
    ASSERT_NE(nullptr, graph);
    EXPECT_EQ(c.floatChannels, graph->Source->Format.FloatChannels) << c.index;
    if (c.bits > 0) {
      EXPECT_EQ(c.bits, graph->Source->Format.ChannelBits) << c.index;
      EXPECT_EQ(c.channels, graph->Source->Format.ChannelCount) << c.index;
    }
    // Deleting the graph empties the entry; the next request makes another.
    FreeHandle(handle);
    EXPECT_EQ(-1, g_D3D9WorkTextureCache[c.index]);
    EXPECT_GE(Filter_D3D9_GetWorkTexture(c.floatFlag, c.channelBits, c.width, c.height, c.slot), 0);
  }
  EXPECT_EQ(-1, Filter_D3D9_GetWorkTexture(0, 8, 1 << 18 | 1, 4, 0));
}

// Each setting set before a filter application: the push sets the filter
// draw state, the pop brings back what was set.
struct DrawStateCase {
  const char* name;
  void (*set)();
  int (*read)();
  int filterValue;
};

TEST_F(GraphFilterD3D9Test, PushAndPopKeepTheDrawState) {
  const DrawStateCase cases[] = {
      {"blend mode", [] { SetDrawBlending(1, 128); }, [] { return g_DrawState.BlendMode; }, 14},
      {"blend parameter", [] { SetDrawBlending(1, 128); }, [] { return g_DrawState.BlendParam; }, 255},
      {"alpha test mode", [] { SetAlphaTestForDraw(5, 77); }, [] { return g_DrawState.AlphaTestMode; }, 8},
      {"alpha test reference", [] { SetAlphaTestForDraw(5, 77); }, [] { return g_DrawState.AlphaTestRef; }, 0},
      {"sampling", [] { SetDrawSamplingMode(0); }, [] { return g_DrawState.SamplingMode; }, 1},
      {"fog", [] { SetFogEnableFlag(1); }, [] { return g_DrawState.FogEnable; }, 0},
      {"lighting", [] { SetLightingEnable(1); }, [] { return g_LightSystem.LightingDisabled ? 0 : 1; }, 0},
      {"depth use", [] { SetUseDepthBuffer(1); }, [] { return g_DrawState.Depth3D[0]; }, 0},
  };
  for (const DrawStateCase& c : cases) {
    c.set();
    const int before = c.read();
    ASSERT_NE(before, c.filterValue) << c.name;
    Filter_D3D9_PushDrawState(0);
    EXPECT_EQ(c.filterValue, c.read()) << c.name;
    Filter_D3D9_PopDrawState();
    EXPECT_EQ(before, c.read()) << c.name;
  }
}

TEST_F(GraphFilterD3D9Test, PushAndPopKeepTargetsDepthStencilAndViewport) {
  IDirect3DSurface9* target0 = GD3D9.State.RenderTargets[0];
  ASSERT_NE(nullptr, target0);
  IDirect3DSurface9* depthBefore = nullptr;
  GD3D9.Device->GetDepthStencilSurface(&depthBefore);
  Filter_D3D9_PushDrawState(0);
  IDirect3DSurface9* during = nullptr;
  GD3D9.Device->GetDepthStencilSurface(&during);
  EXPECT_EQ(nullptr, during);
  if (during) during->Release();
  // A pass moves render target 0 and the viewport.
  Graphics_D3D9_State_SetRenderTarget(nullptr, 0);
  Graphics_D3D9_State_SetViewportRect(0, 0, 3, 3);
  Filter_D3D9_PopDrawState();
  EXPECT_EQ(target0, GD3D9.State.RenderTargets[0]);
  IDirect3DSurface9* after = nullptr;
  GD3D9.Device->GetDepthStencilSurface(&after);
  EXPECT_EQ(depthBefore, after);
  if (after) after->Release();
  if (depthBefore) depthBefore->Release();
  EXPECT_EQ(nullptr, FilterDrawStateSave.DepthStencil);
  const D3DVIEWPORT9& viewport = GD3D9.State.Viewport;
  const RECT& area = g_DrawState.DrawArea;
  EXPECT_EQ(DWORD(area.left), viewport.X);
  EXPECT_EQ(DWORD(area.right - area.left), viewport.Width);
  EXPECT_EQ(DWORD(area.bottom - area.top), viewport.Height);
}

}  // namespace

namespace {

// The horizontal pass's output is followed by its last row down to the
// bottom of its work texture: one draw more than the two passes.
TEST_F(GraphFilterD3D9Test, GaussFillsRowsBelowItsFirstPass) {
  InitializeBaseImageModule();
  const int graph = MakeGraphOfImage(SamplePicture(16, 12, 8));
  ApplyGraphFilter(graph, 1, 8, 100);  // shaders and work textures made
  const int before = g_GraphicsScreen.DrawCallCount;
  ASSERT_EQ(0, ApplyGraphFilter(graph, 1, 8, 100));
  EXPECT_EQ(3, g_GraphicsScreen.DrawCallCount - before);
  const int work = g_D3D9WorkTextureCache[2 * 4 + 36 * 4];
  const Picture rows = ReadGraphImage(work);
  ASSERT_EQ(16, rows.height);
  for (int y = 12; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(rows.At(x, 11), rows.At(x, y)) << x << "," << y;
}

}  // namespace

namespace {

// Each setting set before a filter comes back after it, for a filter that
// binds a second texture (level, gradient map) and a two-pass one.
struct KeptStateCase {
  const char* name;
  std::function<void()> set;
  std::function<std::vector<long long>()> read;
};

TEST_F(GraphFilterD3D9Test, FiltersLeaveTheFrontEndsDrawStateAsItWas) {
  InitializeBaseImageModule();
  const int graph = MakeGraphOfImage(SamplePicture(16, 12, 3));
  const int map = MakeGraphOfImage(SamplePicture(64, 2, 4));
  const int target = CreateRenderTargetGraph(32, 32, 1);
  const int other = MakeGraphOfImage(SamplePicture(8, 8, 5));
  const int pixelShader = Filter_D3D9_LoadShader("Invert.pso", 1);
  ASSERT_GE(pixelShader, 0);
  const auto one = [](long long v) { return std::vector<long long>{v}; };
  const KeptStateCase cases[] = {
      {"blend", [] { SetDrawBlending(1, 128); },
       [] {
         return std::vector<long long>{g_DrawState.BlendMode, g_DrawState.BlendParam};
       }},
      {"alpha test", [] { SetAlphaTestForDraw(5, 77); },
       [] {
         return std::vector<long long>{g_DrawState.AlphaTestMode, g_DrawState.AlphaTestRef};
       }},
      {"sampling", [] { SetDrawSamplingMode(2); }, [&] { return one(g_DrawState.SamplingMode); }},
      {"fog", [] { SetFogEnableFlag(1); }, [&] { return one(g_DrawState.FogEnable); }},
      {"lighting", [] { SetLightingEnable(1); }, [&] { return one(g_LightSystem.LightingDisabled ? 0 : 1); }},
      {"depth use", [] { SetUseDepthBuffer(1); }, [&] { return one(g_DrawState.Depth3D[0]); }},
      {"render target and viewport", [&] { SetDrawTarget(target); },
       [&] {
         const D3DVIEWPORT9& v = GD3D9.State.Viewport;
         return std::vector<long long>{reinterpret_cast<long long>(GD3D9.State.RenderTargets[0]), v.X, v.Y, v.Width,
                                       v.Height};
       }},
      {"shader textures 0 and 1",
       [&] {
         BindGraphToShaderTexture(0, other);
         BindGraphToShaderTexture(1, target);
       },
       [&] {
         return std::vector<long long>{g_ShaderBindings.Textures[0], g_ShaderBindings.Textures[1]};
       }},
      {"no shader textures",
       [&] {
         BindGraphToShaderTexture(0, -1);
         BindGraphToShaderTexture(1, -1);
       },
       [&] {
         return std::vector<long long>{g_ShaderBindings.Textures[0], g_ShaderBindings.Textures[1]};
       }},
      {"shaders to use", [&] { SetPixelShaderToUse(pixelShader); },
       [&] {
         return std::vector<long long>{g_ShaderBindings.VertexShader, g_ShaderBindings.PixelShader};
       }},
  };
  const std::pair<const char*, std::function<int()>> filters[] = {
      {"level", [&] { return ApplyGraphFilter(graph, 7, 20, 230, 170, 10, 240); }},
      {"gradient map", [&] { return ApplyGraphFilterToGraph(graph, other, 9, map, 0); }},
      {"gauss", [&] { return ApplyGraphFilter(graph, 1, 16, 400); }},
  };
  for (const KeptStateCase& c : cases)
    for (const auto& [filter, apply] : filters) {
      c.set();
      const std::vector<long long> before = c.read();
      ASSERT_EQ(0, apply()) << c.name << ", " << filter;
      EXPECT_EQ(before, c.read()) << c.name << ", " << filter;
      SetDrawTarget(DRAW_TARGET_BACK);
    }
}

// What the bodies send, recorded at the constant write; the passes of HSB.
std::vector<std::vector<float>> g_registers;
std::vector<int> g_passIndices;
void RecordConstants(const GRAPH_FILTER_JOB*, const float* registers, int count) {
  g_registers.emplace_back(registers, registers + 4 * count);
}
void RecordPassIndex(const GRAPH_FILTER_JOB* job, int, int) { g_passIndices.push_back(job->PassIndex); }

TEST_F(GraphFilterD3D9Test, BodiesSendTheirRegisters) {
  InitializeBaseImageModule();
  g_FilterPassObservers = {&RecordPassIndex, nullptr, &RecordConstants};
  const int graph = MakeGraphOfImage(SamplePicture(16, 16, 3));
  const int uv = MakeGraphOfImage(SamplePicture(8, 8, 4));
  const int destination = MakeGraphOfImage(SamplePicture(16, 16, 5));
  // The blur: texture size in c0, the weights in c1-c4, offsets from c5.
  g_registers.clear();
  ASSERT_EQ(0, ApplyGraphFilter(graph, 1, 16, 400));
  ASSERT_EQ(2u, g_registers.size());
  for (const std::vector<float>& r : g_registers) {
    ASSERT_EQ(21u * 4, r.size());
    EXPECT_EQ(16.0f, r[0]);
    EXPECT_EQ(16.0f, r[1]);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(GaussWeightCache.Weights[i], r[4 + i]) << i;
  }
  EXPECT_EQ(1.5f / 16.0f, g_registers[0][5 * 4 + 4]);    // c6.x: the first offset right, horizontal
  EXPECT_EQ(29.5f / 16.0f, g_registers[1][20 * 4 + 1]);  // c20.y: the last offset down, vertical
  // Down-scale by 8: sixteen taps, rows -3, -1, 1, 3 in turn.
  g_registers.clear();
  ASSERT_EQ(0, ApplyGraphFilterToGraph(graph, destination, 2, 8));
  ASSERT_EQ(1u, g_registers.size());
  ASSERT_EQ(16u * 4, g_registers[0].size());
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(float(2 * (i % 4) - 3) / 16.0f, g_registers[0][4 * i]) << i;
    EXPECT_EQ(float(2 * (i / 4) - 3) / 16.0f, g_registers[0][4 * i + 1]) << i;
  }
  // YUV: a source and UV graph filling their textures exactly; without a
  // UV graph nothing is sent.
  g_registers.clear();
  ASSERT_EQ(0, ApplyGraphFilterToGraph(graph, destination, 14, uv));
  ASSERT_EQ(1u, g_registers.size());
  EXPECT_EQ((std::vector<float>{1.0f, 1.0f, 0.5f, 0.5f}), g_registers[0]);
  g_registers.clear();
  ASSERT_EQ(0, ApplyGraphFilterToGraph(graph, destination, 13));
  EXPECT_TRUE(g_registers.empty());
  // HSB: two passes with the same constants, one with the hue locked.
  for (const auto& [hueType, passes] : {std::pair{0, 2}, std::pair{1, 1}}) {
    g_registers.clear(), g_passIndices.clear();
    ASSERT_EQ(0, ApplyGraphFilter(graph, 5, hueType, 40, 10, 20));
    EXPECT_EQ(size_t(passes), g_passIndices.size()) << hueType;
    ASSERT_EQ(size_t(passes), g_registers.size()) << hueType;
    EXPECT_EQ(g_registers.front(), g_registers.back());
  }
  g_FilterPassObservers = FILTER_PASS_OBSERVERS{};
}

// Direct3D 9 has no SSAO or float colour scale: in place they leave the
// graph as it was, even when an earlier filter left work slot 1 filled.
TEST_F(GraphFilterD3D9Test, SsaoAndFloatColourScaleLeaveTheDestination) {
  InitializeBaseImageModule();
  const int graph = MakeGraphOfImage(SamplePicture(16, 12, 6));
  ASSERT_EQ(0, ApplyGraphFilter(graph, 6));  // work slot 1 holds the inverted picture
  const Picture before = ReadGraphImage(graph);
  GRAPH_FILTER_JOB job{};
  EXPECT_EQ(0, Filter_Dispatch_Ssao(&job, graph, nullptr, 0, 0.0f, graph));
  EXPECT_EQ(0, Filter_Dispatch_FloatColorScale(&job, nullptr, nullptr));
  EXPECT_EQ(0, ApplyGraphFilter(graph, 19, graph, 1.0, 0.0, 1.0, 1.0, 0, 0.5));
  ExpectSamePicture(before, ReadGraphImage(graph), "ssao in place", 0);
  EXPECT_EQ(0, ApplyGraphFilter(graph, 20, 1.2, 0.5, 1.0, 1.0, 0.1, 0.2, 0.0, 0.0));
  ExpectSamePicture(before, ReadGraphImage(graph), "float colour scale in place", 0);
}

// A lost device between two filters: the table is reset, the shaders and
// work textures are made again and the second picture is the first.
TEST_F(GraphFilterD3D9Test, FiltersDrawAlikeAcrossALostDevice) {
  InitializeBaseImageModule();
  const Picture input = SamplePicture(16, 12, 7);
  const auto blur = [&] {
    const int source = MakeGraphOfImage(input), destination = MakeGraphOfImage(SamplePicture(16, 12, 8));
    EXPECT_EQ(0, ApplyGraphFilterToGraph(source, destination, 1, 16, 500));
    EXPECT_EQ(0, ApplyGraphFilter(destination, 7, 10, 240, 150, 0, 255));
    return ReadGraphImage(destination);
  };
  const Picture first = blur();
  const int shader = FilterShaderHandleTable[1];
  ASSERT_GE(shader, 0);
  D3D9_LoseDeviceOnce();
  ASSERT_EQ(1, Graphics_Dispatch_CheckDeviceLost());
  ASSERT_NE(nullptr, GD3D9.Device);
  EXPECT_EQ(-1, FilterShaderHandleTable[1]);
  ExpectSamePicture(first, blur(), "after a lost device", 0);
  EXPECT_GE(FilterShaderHandleTable[1], 0);
  const int work = g_D3D9WorkTextureCache[2 * 4 + 36 * 4];
  ASSERT_TRUE(GetGraphRecord(work, 0) != nullptr);
  EXPECT_NE(nullptr, Filter_D3D9_GraphTexture(GetGraphRecord(work, 0)));
}

}  // namespace

namespace {

// A filter to the screen draws its pass straight onto it, on the shaders
// and in software alike, and leaves the blend mode as it was.
TEST_F(GraphFilterD3D9Test, FilterOntoTheScreen) {
  InitializeBaseImageModule();
  ExpectInvertOntoTheScreen();
}

}  // namespace

namespace {

std::vector<std::array<int, 3>> g_plannedPasses;  // pass, source, destination
std::vector<int> g_finalCopies;
void RecordPlannedPass(const GRAPH_FILTER_JOB* job, int source, int destination) {
  g_plannedPasses.push_back({job->PassIndex, source, destination});
}
void RecordFinalCopy(const GRAPH_FILTER_JOB*, int from) { g_finalCopies.push_back(from); }

int D3D9WorkEntry(int width, int height, int slot) {
  int we = 0, he = 0;
  while ((1 << we) < width) ++we;
  while ((1 << he) < height) ++he;
  return g_D3D9WorkTextureCache[slot + 2 * he + 36 * we];
}

// Every pass on Direct3D 9 may go through work textures: an intermediate
// pass writes slot 0, a last pass into its own source slot 1, copied back.
TEST_F(GraphFilterD3D9Test, PassPlanningAtTheDispatchers) {
  InitializeBaseImageModule();
  g_FilterPassObservers = {&RecordPlannedPass, &RecordFinalCopy, nullptr};
  const int graph = MakeGraphOfImage(SamplePicture(20, 10, 1));
  const int drawable = CreateRenderTargetGraph(20, 10, 1);
  ASSERT_NE(-1, drawable);
  const auto slot = [](int n) { return -10 - n; };
  struct Case {
    const char* name;
    std::function<int()> call;
    std::vector<std::array<int, 3>> passes;  // -10 - n: work slot n
    std::vector<int> copies;
  };
  const Case cases[] = {
      {"gauss in place",
       [&] { return ApplyGraphFilter(graph, 1, 8, 200); },
       {{0, graph, slot(0)}, {1, slot(0), slot(1)}},
       {slot(1)}},
      {"gauss to a drawable graph",
       [&] { return ApplyGraphFilterToGraph(graph, drawable, 1, 8, 200); },
       {{0, graph, slot(0)}, {1, slot(0), drawable}},
       {}},
      {"hsb in place",
       [&] { return ApplyGraphFilter(graph, 5, 0, 30, 10, 10); },
       {{0, graph, slot(0)}, {1, slot(0), slot(1)}},
       {slot(1)}},
      {"hsb hue locked in place",
       [&] { return ApplyGraphFilter(graph, 5, 1, 30, 10, 10); },
       {{0, graph, slot(1)}},
       {slot(1)}},
      {"invert in place", [&] { return ApplyGraphFilter(graph, 6); }, {{0, graph, slot(1)}}, {slot(1)}},
      {"invert to the screen",
       [&] { return ApplyGraphFilterToGraph(graph, DRAW_TARGET_BACK, 6); },
       {{0, graph, DRAW_TARGET_BACK}},
       {}},
  };
  for (const Case& c : cases) {
    g_plannedPasses.clear(), g_finalCopies.clear();
    EXPECT_EQ(0, c.call()) << c.name;
    const auto resolve = [&](int v) { return v <= -10 ? D3D9WorkEntry(32, 16, -10 - v) : v; };
    ASSERT_EQ(c.passes.size(), g_plannedPasses.size()) << c.name;
    for (size_t i = 0; i < g_plannedPasses.size(); ++i) {
      EXPECT_EQ(c.passes[i][0], g_plannedPasses[i][0]) << c.name;
      EXPECT_EQ(resolve(c.passes[i][1]), g_plannedPasses[i][1]) << c.name << " pass " << i;
      EXPECT_EQ(resolve(c.passes[i][2]), g_plannedPasses[i][2]) << c.name << " pass " << i;
    }
    ASSERT_EQ(c.copies.size(), g_finalCopies.size()) << c.name;
    for (size_t i = 0; i < g_finalCopies.size(); ++i) EXPECT_EQ(resolve(c.copies[i]), g_finalCopies[i]) << c.name;
  }
  g_FilterPassObservers = FILTER_PASS_OBSERVERS{};
}

// A graph of several textures, and one cut out inside another's texture:
// assembled tile by tile in a work texture first, read in place otherwise.
TEST_F(GraphFilterD3D9Test, SourcesOutsideOneTextureAreAssembledFirst) {
  InitializeBaseImageModule();
  g_FilterPassObservers = {&RecordPlannedPass, nullptr, nullptr};
  const Picture input = SamplePicture(40, 20, 12);
  const int tiled = MakeTiledGraph(input, 16);
  ASSERT_NE(-1, tiled);
  ASSERT_GT(GetGraphRecord(tiled, 0)->Source->TextureCount, 1);
  const int part = CreateDerivedGraph(0, 4, 0.0f, 2, 0.0f, 16, 0.0f, 8, 0.0f, MakeGraphOfImage(input), nullptr);
  ASSERT_NE(-1, part);
  struct Case {
    const char* name;
    int source, x1, y1, x2, y2, dx, dy, ox, oy;  // ox, oy: the rectangle's place in `input`
  };
  for (const Case& c :
       {Case{"tiled", tiled, 5, 3, 37, 18, 4, 1, 0, 0}, Case{"cut out", part, 0, 0, 16, 8, 2, 3, 4, 2}}) {
    Picture expected = SamplePicture(40, 20, 3);
    for (int y = c.y1; y < c.y2; ++y)
      for (int x = c.x1; x < c.x2; ++x) {
        const auto& p = input.At(x + c.ox, y + c.oy);
        expected.At(x - c.x1 + c.dx, y - c.y1 + c.dy) = {255 - p[0], 255 - p[1], 255 - p[2], p[3]};
      }
    const int destination = MakeGraphOfImage(SamplePicture(40, 20, 3));
    g_plannedPasses.clear();
    ASSERT_EQ(0, ApplyGraphFilterRectToGraph(c.source, destination, c.x1, c.y1, c.x2, c.y2, c.dx, c.dy, 6));
    ExpectSamePicture(expected, ReadGraphImage(destination), c.name, 0);
    ASSERT_EQ(1u, g_plannedPasses.size()) << c.name;
    const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(c.source, 0);
    EXPECT_EQ(D3D9WorkEntry(graph->Width, graph->Height, 0), g_plannedPasses[0][1]) << c.name;
  }
  g_FilterPassObservers = FILTER_PASS_OBSERVERS{};
}

}  // namespace

namespace {

// A gradient map that is the draw target is read with what was just drawn
// into it, and stays the draw target.
TEST_F(GraphFilterD3D9Test, AGradientMapBeingDrawnIsReadAsDrawn) {
  InitializeBaseImageModule();
  const int map = CreateRenderTargetGraph(256, 2, 1);
  ASSERT_NE(-1, map);
  const int source = MakeGraphOfImage(SamplePicture(16, 12, 2));
  const int destination = MakeGraphOfImage(SamplePicture(16, 12, 3));
  SetDrawTarget(map);
  SetDrawBlending(0, 255);
  DrawFilledBox(0, 0, 256, 2, MakeScreenColor(200, 40, 90));
  ASSERT_EQ(0, ApplyGraphFilterToGraph(source, destination, 9, map, 0));
  EXPECT_EQ(map, g_DrawState.Targets[0].Target);
  SetDrawTarget(DRAW_TARGET_BACK);
  const Picture out = ReadGraphImage(destination);
  ASSERT_EQ(16, out.width);
  for (const filter_model::Pixel& p : out.pixels) ASSERT_EQ((filter_model::Pixel{90, 40, 200, 255}), p);
}

}  // namespace

namespace {

// The resizes draw their caller vertices (eight coordinate pairs each): a
// flat picture stays its colour over the whole output, and the output
// covers exactly the size asked for.
TEST_F(GraphFilterD3D9Test, ResizesDrawTheirCallerVertices) {
  InitializeBaseImageModule();
  const Picture flat = filter_model::MakeImage(16, 16, {60, 120, 180, 255});
  for (int id : {17, 18}) {
    const int source = MakeGraphOfImage(flat), destination = CreateRenderTargetGraph(32, 32, 1);
    ASSERT_EQ(0, ApplyGraphFilterToGraph(source, destination, id, 24, 20));
    const Picture out = ReadGraphImage(destination);
    ASSERT_EQ(32, out.width);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const filter_model::Pixel& p = out.At(x, y);
        if (x < 24 && y < 20)
          for (int k = 0; k < 4; ++k) ASSERT_NEAR(flat.pixels[0][k], p[k], 1) << id << " at " << x << "," << y;
        else
          ASSERT_EQ(0, p[3]) << id << " outside at " << x << "," << y;
      }
  }
}

}  // namespace

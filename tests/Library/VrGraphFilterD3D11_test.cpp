// The graph filters' shader path on Direct3D 11: every filter id against
// the software path on the same device, read back; the pass planning as
// the dispatchers record it; the caching of work textures and shaders; a
// missing shader.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Source/Library/Main/VrGraphFilter.h"
#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/Windows/VrGraphFilterD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "tests/fixtures/FilterCalls.h"
#include "tests/fixtures/GoldenPictures.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/LogCapture.h"

using namespace ViRer;

namespace {

using Picture = filter_model::Image;

int MakeGraph(const Picture& picture) { return MakeGraphOfImage(picture); }
Picture ReadGraph(int graph) { return ReadGraphImage(graph); }

class GraphFilterD3D11Test : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ASSERT_EQ(1, g_GraphicsSystem.ShadersUsable);
    InitializeBaseImageModule();
  }
  void TearDown() override {
    g_FilterPassObservers = FILTER_PASS_OBSERVERS{};
    g_GraphicsSystem.ShadersUsable = 1;
    GraphicsDeviceTest::TearDown();
  }
  // Runs the call on fresh graphs by one path: in place when asked.
  static Picture Run(const FilterCall& c, const Picture& input, bool shaders, bool inPlace) {
    g_GraphicsSystem.ShadersUsable = shaders ? 1 : 0;
    const int source = MakeGraph(input);
    const int destination = inPlace ? source : MakeGraph(SamplePicture(input.width, input.height, 50));
    EXPECT_EQ(0, c.call(source, destination)) << c.name;
    g_GraphicsSystem.ShadersUsable = 1;
    return ReadGraph(destination);
  }
};

TEST_F(GraphFilterD3D11Test, EveryFilterMatchesTheSoftwarePath) {
  Picture map = SamplePicture(300, 2, 9);
  const int mapGraph = MakeGraph(map);
  Picture luma = SamplePicture(16, 12, 4), uv = SamplePicture(8, 6, 11);
  const int uvGraph = MakeGraph(uv);
  (void)luma;
  for (const FilterCall& c : Calls(mapGraph, uvGraph)) {
    const Picture input =
        c.premultipliedInput ? Premultiplied(SamplePicture(16, 12, c.id)) : SamplePicture(16, 12, c.id);
    for (bool inPlace : {false, true}) {
      const std::string name = std::string(c.name) + (inPlace ? " in place" : "");
      const Picture soft = Run(c, input, false, inPlace);
      const Picture shader = Run(c, input, true, inPlace);
      ExpectSamePicture(soft, shader, name, c.tolerance);
    }
  }
}

// What the dispatchers planned: each pass's source and destination, and
// the final copies.
struct PassRecord {
  int pass, source, destination;
};
std::vector<PassRecord> g_passes;
std::vector<int> g_copies;

void RecordPass(const GRAPH_FILTER_JOB* job, int source, int destination) {
  g_passes.push_back({job->PassIndex, source, destination});
}
void RecordCopy(const GRAPH_FILTER_JOB*, int from) { g_copies.push_back(from); }

int WorkEntry(int floatFlag, int width, int height, int slot) {
  int we = 0, he = 0;
  while ((1 << we) < width) ++we;
  while ((1 << he) < height) ++he;
  return g_D3D11WorkTextureCache[slot + 2 * he + 36 * we + 648 * floatFlag];
}

TEST_F(GraphFilterD3D11Test, PassPlanningAtTheDispatchers) {
  g_FilterPassObservers = {&RecordPass, &RecordCopy};
  const Picture input = SamplePicture(20, 10, 1);
  const int graph = MakeGraph(input);
  const int drawable = CreateRenderTargetGraph(20, 10, 1);
  ASSERT_NE(-1, drawable);
  struct Case {
    const char* name;
    std::function<int()> call;
    std::vector<std::array<int, 3>> passes;  // pass, source, destination (-10 - n: work slot n)
    std::vector<int> copies;                 // from (-10 - n: work slot n)
  };
  const auto slot = [](int n) { return -10 - n; };
  const Case cases[] = {
      {"gauss in place",
       [&] { return ApplyGraphFilter(graph, 1, 8, 200); },
       {{0, graph, slot(0)}, {1, slot(0), slot(1)}},
       {slot(1)}},
      {"gauss to a drawable graph",
       [&] { return ApplyGraphFilterToGraph(graph, drawable, 1, 8, 200); },
       {{0, graph, slot(0)}, {1, slot(0), drawable}},
       {}},
      {"invert in place", [&] { return ApplyGraphFilter(graph, 6); }, {{0, graph, slot(1)}}, {slot(1)}},
      {"invert to the screen",
       [&] { return ApplyGraphFilterToGraph(graph, DRAW_TARGET_BACK, 6); },
       {{0, graph, DRAW_TARGET_BACK}},
       {}},
      {"ssao",
       [&] { return ApplyGraphFilterToGraph(graph, drawable, 19, graph, 1.0, 0.0, 1.0, 1.0, 0, 0.5); },
       {{0, graph, drawable}, {1, drawable, slot(0)}, {2, slot(0), drawable}},
       {}},
  };
  for (const Case& c : cases) {
    g_passes.clear(), g_copies.clear();
    EXPECT_EQ(0, c.call()) << c.name;
    const auto resolve = [&](int v) { return v <= -10 ? WorkEntry(0, 32, 16, -10 - v) : v; };
    ASSERT_EQ(c.passes.size(), g_passes.size()) << c.name;
    for (size_t i = 0; i < g_passes.size(); ++i) {
      EXPECT_EQ(c.passes[i][0], g_passes[i].pass) << c.name;
      EXPECT_EQ(resolve(c.passes[i][1]), g_passes[i].source) << c.name << " pass " << i;
      EXPECT_EQ(resolve(c.passes[i][2]), g_passes[i].destination) << c.name << " pass " << i;
    }
    ASSERT_EQ(c.copies.size(), g_copies.size()) << c.name;
    for (size_t i = 0; i < g_copies.size(); ++i) EXPECT_EQ(resolve(c.copies[i]), g_copies[i]) << c.name;
  }
}

TEST_F(GraphFilterD3D11Test, SourcesOutsideOneTextureAreAssembledFirst) {
  g_FilterPassObservers = {&RecordPass, &RecordCopy};
  // A graph cut out of another starts inside its parent's texture.
  const Picture input = SamplePicture(24, 12, 2);
  const int parent = MakeGraph(input);
  const int part = CreateDerivedGraph(0, 4, 0.0f, 2, 0.0f, 16, 0.0f, 8, 0.0f, parent, nullptr);
  ASSERT_NE(-1, part);
  const int destination = MakeGraph(SamplePicture(16, 8, 3));
  g_passes.clear();
  EXPECT_EQ(0, ApplyGraphFilterToGraph(part, destination, 6));
  ASSERT_EQ(1u, g_passes.size());
  EXPECT_EQ(WorkEntry(0, 16, 8, 0), g_passes[0].source);
  Picture expected = filter_model::MakeImage(16, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const auto& p = input.At(x + 4, y + 2);
      expected.At(x, y) = {255 - p[0], 255 - p[1], 255 - p[2], p[3]};
    }
  ExpectSamePicture(expected, ReadGraph(destination), "assembled source", 0);
  // The part reports its parent's texture.
  int w = 0, h = 0, pw = 0, ph = 0;
  ASSERT_EQ(0, GetGraphTextureSize(part, &w, &h));
  ASSERT_EQ(0, GetGraphTextureSize(parent, &pw, &ph));
  EXPECT_EQ(pw, w);
  EXPECT_EQ(ph, h);
  EXPECT_GE(w, 24);
  EXPECT_GE(h, 12);
}

// The horizontal pass's output is followed by its last row down to the
// bottom of its work texture, unless it reaches that bottom: one draw more.
TEST_F(GraphFilterD3D11Test, GaussFillsRowsBelowItsFirstPassOnlyAboveTheTexturesBottom) {
  struct Case {
    int width, height, draws;
  };
  for (const Case c : {Case{32, 16, 2}, Case{20, 10, 3}}) {
    const int graph = MakeGraph(SamplePicture(c.width, c.height, 8));
    ApplyGraphFilter(graph, 1, 8, 100);  // shaders and work textures made
    const int before = g_GraphicsScreen.DrawCallCount;
    ASSERT_EQ(0, ApplyGraphFilter(graph, 1, 8, 100));
    EXPECT_EQ(c.draws, g_GraphicsScreen.DrawCallCount - before) << c.width << " x " << c.height;
  }
}

// Every entry of the table that names a shader loads it from the archive;
// the others (the unused HSB entries, the gamma graph and its gamma, 48)
// name none.
TEST_F(GraphFilterD3D11Test, EveryFilterShaderOfTheArchiveLoads) {
  for (int entry = 0; entry < 50; ++entry) {
    const bool named = entry != 20 && entry != 21 && entry != 27 && entry != 28 && entry != 48;
    int handle = -1;
    CaptureLibraryLog([&] { handle = Filter_D3D11_FetchShader(entry); });
    EXPECT_EQ(named, handle >= 0) << entry;
    if (named) EXPECT_EQ(handle, FilterShaderHandleTable[entry]) << entry;
  }
}

// A device restore resets the table: the filters make their shaders and
// the gamma graph again and draw as before.
TEST_F(GraphFilterD3D11Test, FiltersWorkAgainAfterARestore) {
  const Picture input = SamplePicture(16, 12, 4);
  const FilterCall level{"level", 7,
                         [](int s, int d) { return ApplyGraphFilterToGraph(s, d, 7, 10, 240, 150, 0, 255); }, 0, false};
  const FilterCall blur{"gauss", 1, [](int s, int d) { return ApplyGraphFilterToGraph(s, d, 1, 16, 500); }, 0, false};
  const Picture beforeLevel = Run(level, input, true, false), beforeBlur = Run(blur, input, true, false);
  ASSERT_GE(FilterShaderHandleTable[FILTER_HANDLE_LEVEL_GAMMA_GRAPH], 0);
  ASSERT_EQ(0, ResetGraphicsDevice());
  EXPECT_EQ(-1, FilterShaderHandleTable[1]);
  ExpectSamePicture(beforeLevel, Run(level, input, true, false), "level after a restore", 0);
  ExpectSamePicture(beforeBlur, Run(blur, input, true, false), "gauss after a restore", 0);
}

TEST_F(GraphFilterD3D11Test, ShadersFromMemory) {
  const char bad[] = "not a shader";
  EXPECT_EQ(-1, CreateShaderHandleFromMem(1, bad, int(sizeof(bad)), 0, 0, nullptr));
  EXPECT_EQ(0, HandleTypeManagerTable[SHADER_HANDLE_TYPE].Num);
  const int shader = Filter_D3D11_LoadShader("Invert.pso", 1);
  const SHADER_HANDLE_RECORD* record = GetShaderRecord(shader, 0);
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(1, record->Kind);
  EXPECT_NE(nullptr, record->Shader);
  EXPECT_EQ(-1, Filter_D3D11_LoadShader("Missing.pso", 1));
  FreeHandle(shader);
  EXPECT_EQ(nullptr, GetShaderRecord(shader, 0));
}

// A graph of several textures: read piece by piece in software, assembled
// in a work texture first on the shader path; the same pixels either way.
TEST_F(GraphFilterD3D11Test, GraphsOfSeveralTexturesReadSeamlessly) {
  const Picture input = SamplePicture(40, 20, 12);
  const int tiled = MakeTiledGraph(input, 16);
  ASSERT_NE(-1, tiled);
  ASSERT_GT(GetGraphRecord(tiled, 0)->Source->TextureCount, 1);
  Picture expected = SamplePicture(40, 20, 3);
  for (int y = 3; y < 18; ++y)
    for (int x = 5; x < 37; ++x) {
      const auto& p = input.At(x, y);
      expected.At(x - 1, y - 2) = {255 - p[0], 255 - p[1], 255 - p[2], p[3]};
    }
  g_FilterPassObservers = {&RecordPass, &RecordCopy};
  for (int shaders : {0, 1}) {
    g_GraphicsSystem.ShadersUsable = shaders;
    const int destination = MakeGraph(SamplePicture(40, 20, 3));
    g_passes.clear();
    EXPECT_EQ(0, ApplyGraphFilterRectToGraph(tiled, destination, 5, 3, 37, 18, 4, 1, 6));
    g_GraphicsSystem.ShadersUsable = 1;
    ExpectSamePicture(expected, ReadGraph(destination), shaders ? "tiled, shaders" : "tiled, software", 0);
    if (shaders) {
      ASSERT_EQ(1u, g_passes.size());
      EXPECT_EQ(WorkEntry(0, 40, 20, 0), g_passes[0].source);
    }
  }
}

TEST_F(GraphFilterD3D11Test, WorkTexturesAndShadersAreMadeOnceAndAgainAfterTheyGo) {
  const int graph = MakeGraph(SamplePicture(20, 10, 5));
  ASSERT_EQ(0, ApplyGraphFilter(graph, 1, 16, 400));
  const int work = WorkEntry(0, 32, 16, 0), shader = FilterShaderHandleTable[1];
  ASSERT_TRUE(GetGraphRecord(work, 0) != nullptr);
  ASSERT_TRUE(GetShaderRecord(shader, 0) != nullptr);
  ASSERT_EQ(0, ApplyGraphFilter(graph, 1, 16, 400));
  EXPECT_EQ(work, WorkEntry(0, 32, 16, 0));
  EXPECT_EQ(shader, FilterShaderHandleTable[1]);
  // Deleting them empties their entries; the next call makes them again.
  FreeHandle(work);
  FreeHandle(shader);
  EXPECT_EQ(-1, WorkEntry(0, 32, 16, 0));
  EXPECT_EQ(-1, FilterShaderHandleTable[1]);
  ASSERT_EQ(0, ApplyGraphFilter(graph, 1, 16, 400));
  EXPECT_TRUE(GetGraphRecord(WorkEntry(0, 32, 16, 0), 0) != nullptr);
  EXPECT_TRUE(GetShaderRecord(FilterShaderHandleTable[1], 0) != nullptr);
  // A reset releases what the table holds, so nothing leaks and no later
  // deletion clears a newer entry.
  const int level = MakeGraph(SamplePicture(8, 8, 1));
  ASSERT_EQ(0, ApplyGraphFilter(level, 7, 0, 200, 150, 0, 255));
  const int gammaGraph = FilterShaderHandleTable[FILTER_HANDLE_LEVEL_GAMMA_GRAPH];
  const int gaussShader = FilterShaderHandleTable[1];
  ASSERT_TRUE(GetGraphRecord(gammaGraph, 0) != nullptr);
  ResetFilterShaderHandles();
  EXPECT_EQ(nullptr, GetGraphRecord(gammaGraph, 0));
  EXPECT_EQ(nullptr, GetShaderRecord(gaussShader, 0));
  for (int entry : FilterShaderHandleTable) ASSERT_EQ(-1, entry);
  // Work textures past the cache's largest size class are refused.
  EXPECT_EQ(-1, Filter_D3D11_GetWorkTexture(0, (1 << 17) + 1, 4, 0));
}

TEST_F(GraphFilterD3D11Test, AMissingShaderLogsOnceAndChangesNothing) {
  const Picture input = SamplePicture(8, 8, 6);
  const int source = MakeGraph(input), destination = MakeGraph(SamplePicture(8, 8, 7));
  const Picture before = ReadGraph(destination);
  GD3D11.FilterArchive.Opened = 0;
  int result = -1;
  const std::u16string log = CaptureLibraryLog([&] { result = ApplyGraphFilterToGraph(source, destination, 6); });
  GD3D11.FilterArchive.Opened = 1;
  EXPECT_EQ(0, result);
  const std::u16string line = u"フィルター用シェーダーの作成に失敗しました Invert.pso";
  const size_t at = log.find(line);
  EXPECT_NE(std::u16string::npos, at);
  EXPECT_EQ(std::u16string::npos, log.find(line, at + 1));
  ExpectSamePicture(before, ReadGraph(destination), "missing shader", 0);
  // In place too: the work texture's old content does not reach the graph.
  const Picture original = ReadGraph(source);
  GD3D11.FilterArchive.Opened = 0;
  CaptureLibraryLog([&] { result = ApplyGraphFilter(source, 6); });
  GD3D11.FilterArchive.Opened = 1;
  ExpectSamePicture(original, ReadGraph(source), "missing shader in place", 0);
}

}  // namespace

namespace {

// The filters without a software form, by what they must compute.
TEST_F(GraphFilterD3D11Test, ShaderOnlyFiltersCompute) {
  const Picture flat = filter_model::MakeImage(16, 16, {60, 120, 180, 255});
  for (int id : {17, 18}) {
    const int source = MakeGraph(flat), destination = CreateRenderTargetGraph(24, 24, 1);
    ASSERT_EQ(0, ApplyGraphFilterToGraph(source, destination, id, 24, 24));
    // A constant picture resized stays that colour (the weights sum to 1).
    const Picture out = ReadGraph(destination);
    for (int i : {0, 5 * 24 + 7, 24 * 24 - 1})
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(flat.pixels[0][k], out.pixels[size_t(i)][k], 1) << id << " at " << i;
  }
  // Float colour scale: (colour - c1) x c0.
  const int source = MakeGraph(flat), destination = MakeGraph(flat);
  ASSERT_EQ(0, ApplyGraphFilterToGraph(source, destination, 20, 1.2, 0.5, 1.0, 1.0, 0.1, 0.2, 0.0, 0.0));
  const Picture scaled = ReadGraph(destination);
  EXPECT_NEAR((180 / 255.0 - 0.1) * 1.2 * 255, scaled.pixels[0][2], 1);
  EXPECT_NEAR((120 / 255.0 - 0.2) * 0.5 * 255, scaled.pixels[0][1], 1);
  EXPECT_NEAR(60, scaled.pixels[0][0], 1);
  // Ambient occlusion runs its three passes and answers 0.
  EXPECT_EQ(0, ApplyGraphFilterToGraph(source, destination, 19, source, 1.0, 0.0, 1.0, 1.0, 0, 0.5));
}

TEST_F(GraphFilterD3D11Test, FilterOntoTheScreen) { ExpectInvertOntoTheScreen(); }

}  // namespace

namespace {

// A source assembled in a work texture of its own size, filtered to a
// graph that needs a work texture, at a moved destination: the output
// still fits in the work texture and is copied whole.
TEST_F(GraphFilterD3D11Test, AnAssembledSourceLandsAtAMovedDestination) {
  const Picture input = SamplePicture(24, 12, 2);
  const int part = CreateDerivedGraph(0, 4, 0.0f, 2, 0.0f, 16, 0.0f, 8, 0.0f, MakeGraph(input), nullptr);
  ASSERT_NE(-1, part);
  const int destination = MakeGraph(SamplePicture(24, 12, 3));
  Picture expected = SamplePicture(24, 12, 3);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const auto& p = input.At(x + 4, y + 2);
      expected.At(x + 5, y + 3) = {255 - p[0], 255 - p[1], 255 - p[2], p[3]};
    }
  ASSERT_EQ(0, ApplyGraphFilterRectToGraph(part, destination, 0, 0, 16, 8, 5, 3, 6));
  ExpectSamePicture(expected, ReadGraph(destination), "assembled source, moved", 0);
}

}  // namespace

// The Direct3D 11 draw target's choices: which colour target a change of
// draw screen binds, which depth target goes with it and whether draws use
// it, the resolve of a multisampled extra target as it is left, the
// projection composed from the front end's matrices, and the copy of a
// rectangle into a graph the device cannot draw into.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/d3d11/D3D11.h"
#include "tests/fixtures/D3D11Quad3D.h"
#include "tests/fixtures/D3D11StripDraw.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrMask.h"
#include "Source/Library/Main/VrMath.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_UserShader.h"

using namespace ViRer;

namespace {

constexpr DWORD kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

class TargetChoiceTest : public GraphicsDeviceTest {
 protected:
  void TearDown() override {
    if (depthTest_) depthTest_->Release();
    GraphicsDeviceTest::TearDown();
  }
  // A quad over the whole bound target at clip depth `depth`, drawn with the
  // depth test "less or equal" (depth written) into the first `outputs` targets through the device
  // itself, so that it lands in what the back end bound.
  void DrawQuad(DWORD rgb, float depth, int outputs = 1) {
    D3D11StripDraw strip;
    ASSERT_TRUE(strip.Make(GD3D11.Device, {-1, 1, 1, 1, -1, -1, 1, -1}, float((rgb >> 16) & 0xFF) / 255.0f,
                           float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, depth, outputs));
    if (!depthTest_) {
      const D3D11_DEPTH_STENCIL_DESC desc{TRUE,         1,           D3D11_COMPARISON_LESS_EQUAL, FALSE, 0xFF, 0xFF,
                                          {1, 1, 1, 8}, {1, 1, 1, 8}};
      ASSERT_EQ(S_OK, GD3D11.Device->CreateDepthStencilState(&desc, &depthTest_));
    }
    ID3D11DeviceContext* context = GD3D11.Context;
    strip.Bind(context);
    const D3D11_VIEWPORT viewport{0, 0, 1024, 1024, 0, 1};
    context->RSSetViewports(1, &viewport);
    context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
    context->OMSetDepthStencilState(depthTest_, 0);
    context->RSSetState(nullptr);
    context->Draw(strip.VertexCount(), 0);
    // The cache sends its own states again for the draws after this one.
    Graphics_D3D11_State_RefreshAll();
  }

 private:
  ID3D11DepthStencilState* depthTest_ = nullptr;
};

D3D11_IMAGE_TEXTURE* TextureOf(int graph) {
  return static_cast<D3D11_IMAGE_TEXTURE*>(GetGraphRecord(graph, 0)->Source->Textures[0].BackEnd);
}

int GraphWith(int width, int height, int depth, int samples = 0, int levels = 1) {
  GRAPH_SETUP_PARAMS setup;
  CaptureGraphSetupParams(&setup);
  setup.Drawable = 1;
  setup.DepthBufferWanted = depth;
  setup.MultiSampleCount = samples;
  setup.DrawableMipLevels = levels;
  return CreateBlankGraph(&setup, width, height, 0, 0, 0, 0, nullptr);
}

// 0x00RRGGBB of a texel of a texture's first level.
DWORD TexelRGB(ID3D11Texture2D* texture, int x, int y) {
  BASEIMAGE view{};
  ID3D11Texture2D* staging = nullptr;
  const RECT one{x, y, x + 1, y + 1};
  if (Graphics_D3D11_MapTextureForRead(texture, 0, 0, &one, &view, &staging) != 0) return ~0u;
  const DWORD pixel = GetBaseImagePixelARGB(&view, 0, 0) & 0xFFFFFFu;
  D3D11Tex2D_Release(staging);
  return pixel;
}

// 0x00RRGGBB of a pixel of a graph, or of the screen for a negative handle.
DWORD PixelRGB(int target, int x, int y) {
  BASEIMAGE image{};
  const RECT one{x, y, x + 1, y + 1};
  if (Graphics_D3D11_ReadTargetPixels(target, &one, &image) != 0) return ~0u;
  const DWORD pixel = GetBaseImagePixelARGB(&image, 0, 0) & 0xFFFFFFu;
  FreeBaseImage(&image);
  return pixel;
}

void ClearView(ID3D11RenderTargetView* view) {
  const FLOAT black[4] = {0, 0, 0, 1};
  GD3D11.Context->ClearRenderTargetView(view, black);
}

ID3D11Texture2D* MaskScreenTexture() {
  ID3D11Texture2D* texture = nullptr;
  ID3D11RenderTargetView* view = nullptr;
  return Graphics_D3D11_MaskDrawTarget(&texture, &view) ? texture : nullptr;
}

// A texture of the screen's format with a render-target view, made apart
// from every graph.
struct LooseTarget {
  ID3D11Texture2D* Texture = nullptr;
  ID3D11RenderTargetView* View = nullptr;
  ID3D11Texture2D* Depth = nullptr;
  ID3D11DepthStencilView* DepthView = nullptr;
  bool Make(int width, int height) {
    const D3D11_TEXTURE2D_DESC desc{UINT(width),
                                    UINT(height),
                                    1,
                                    1,
                                    GD3D11.ScreenFormat,
                                    {1, 0},
                                    D3D11_USAGE_DEFAULT,
                                    D3D11_BIND_RENDER_TARGET,
                                    0,
                                    0};
    D3D11_TEXTURE2D_DESC depth = desc;
    depth.Format = GD3D11.DepthTextureFormat[0];
    depth.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    const D3D11_DEPTH_STENCIL_VIEW_DESC depthView{
        GD3D11.DepthStencilFormat[0], D3D11_DSV_DIMENSION_TEXTURE2D, 0, 0, 0, 0};
    ID3D11Device* device = GD3D11.Device;
    return device->CreateTexture2D(&desc, nullptr, &Texture) == S_OK &&
           device->CreateRenderTargetView(Texture, nullptr, &View) == S_OK &&
           device->CreateTexture2D(&depth, nullptr, &Depth) == S_OK &&
           device->CreateDepthStencilView(Depth, &depthView, &DepthView) == S_OK;
  }
  ~LooseTarget() {
    for (IUnknown* object : {static_cast<IUnknown*>(DepthView), static_cast<IUnknown*>(Depth),
                             static_cast<IUnknown*>(View), static_cast<IUnknown*>(Texture)})
      if (object) object->Release();
  }
};

// The colour target a change of draw screen binds is the first that
// applies of: the mask screen, the graph, a given view, the screen; the
// draw lands there alone.
TEST_F(TargetChoiceTest, TheDrawScreenIsTheFirstTargetThatApplies) {
  const int graph = GraphWith(32, 32, 0);
  ASSERT_NE(-1, graph);
  LooseTarget loose;
  ASSERT_TRUE(loose.Make(32, 32));
  ASSERT_EQ(0, CreateMaskLayer());
  enum Where { kScreen, kGraph, kLoose, kMask };
  const struct Case {
    bool mask, withGraph, withView;
    Where expected;
  } cases[] = {{false, false, false, kScreen}, {false, true, false, kGraph}, {false, false, true, kLoose},
               {false, true, true, kGraph},    {true, true, true, kMask},    {true, false, false, kMask}};
  for (const Case& c : cases) {
    ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
    ASSERT_EQ(0, SetMaskLayerActive(c.mask ? 1 : 0));
    for (ID3D11RenderTargetView* view : {TextureOf(graph)->TargetView, loose.View, GD3D11.SubBackBufferRTV,
                                         GD3D11.OutputWindows[GD3D11.MainOutputWindowIndex].BackBufferRTV})
      if (view) ClearView(view);
    ID3D11Texture2D* maskTexture = nullptr;
    ID3D11RenderTargetView* maskView = nullptr;
    if (Graphics_D3D11_MaskDrawTarget(&maskTexture, &maskView)) ClearView(maskView);
    GD3D11.Context->ClearDepthStencilView(GD3D11.DepthBufferDSV, D3D11_CLEAR_DEPTH, 1.0f, 0);
    g_DrawState.Targets[0] = RENDER_TARGET_SLOT{c.withGraph ? graph : DRAW_TARGET_BACK, 0, 0};
    ASSERT_EQ(
        0, Graphics_D3D11_SetDrawScreen(g_DrawState.Targets[0].Target, c.withGraph ? GetGraphRecord(graph, 0) : nullptr,
                                        nullptr, c.withView ? loose.View : nullptr, nullptr));
    DrawQuad(kGreen, 0.5f);
    const std::string label = std::to_string(c.mask) + std::to_string(c.withGraph) + std::to_string(c.withView);
    EXPECT_EQ(c.expected == kScreen ? kGreen : 0u, PixelRGB(DRAW_TARGET_BACK, 5, 5)) << label;
    EXPECT_EQ(c.expected == kGraph ? kGreen : 0u, PixelRGB(graph, 5, 5)) << label;
    EXPECT_EQ(c.expected == kLoose ? kGreen : 0u, TexelRGB(loose.Texture, 5, 5)) << label;
    if (c.mask) {
      EXPECT_EQ(c.expected == kMask ? kGreen : 0u, TexelRGB(MaskScreenTexture(), 5, 5)) << label;
    }
  }
  g_DrawState.Targets[0] = RENDER_TARGET_SLOT{DRAW_TARGET_BACK, 0, 0};
  SetMaskLayerActive(0);
  DeleteMaskLayer();
}

// Switching masking off binds the draw target again at the face and mip
// level the front end chose for it, not at its first level.
TEST_F(TargetChoiceTest, MaskingOffBindsTheChosenLevelOfTheDrawTarget) {
  const int graph = GraphWith(16, 16, 0, 0, 2);
  ASSERT_NE(-1, graph);
  ASSERT_EQ(0, CreateMaskLayer());
  ASSERT_EQ(0, SetShaderRenderTarget(0, graph, 0, 1));
  ID3D11RenderTargetView* level1 = Graphics_D3D11_ImageTargetView(TextureOf(graph), 0, 1);
  ASSERT_NE(nullptr, level1);
  ASSERT_EQ(level1, GD3D11.State.TargetView[0]);
  ASSERT_EQ(0, SetMaskLayerActive(1));
  EXPECT_EQ(MaskScreenTexture(), GD3D11.State.TargetTexture[0]);
  ASSERT_EQ(0, SetMaskLayerActive(0));
  EXPECT_EQ(level1, GD3D11.State.TargetView[0]);
  SetDrawTarget(DRAW_TARGET_BACK);
  DeleteMaskLayer();
}

// The depth target bound with each draw target: a shadow map's own, a
// given view, the depth graph when it has the target's size, the target's
// own depth buffer, the screen's when it has the target's size, else none.
TEST_F(TargetChoiceTest, TheDepthTargetFollowsTheTargetTheDepthGraphAndAGivenView) {
  int screenWidth = 0, screenHeight = 0;
  ASSERT_EQ(0, GetEffectiveScreenSize(&screenWidth, &screenHeight));
  const int plain = GraphWith(32, 32, 0), own = GraphWith(32, 32, 1);
  const int depth32 = GraphWith(32, 32, 1), depth16 = GraphWith(16, 16, 1), depth64 = GraphWith(64, 64, 1);
  const int screenDepth = GraphWith(screenWidth, screenHeight, 1),
            screenNoDepth = GraphWith(screenWidth, screenHeight, 0);
  for (int g : {plain, own, depth32, depth16, depth64, screenDepth, screenNoDepth}) ASSERT_NE(-1, g);
  ASSERT_EQ(nullptr, TextureOf(plain)->DepthTexture);
  const int map = AllocateHandle(SHADOWMAP_HANDLE_TYPE, 0, -1);
  SHADOWMAP_HANDLE_RECORD* mapRecord = GetShadowMapRecord(map, 0);
  ASSERT_NE(nullptr, mapRecord);
  mapRecord->BitDepth = 32;
  mapRecord->Width = mapRecord->Height = 32;
  ASSERT_EQ(0, Graphics_D3D11_CreateShadowMapTexture(mapRecord, 0));
  LooseTarget loose;
  ASSERT_TRUE(loose.Make(32, 32));
  auto depthOf = [](int graph) { return TextureOf(graph)->DepthTexture; };
  ID3D11Texture2D* const screen = GD3D11.DepthBufferTexture;
  const struct Case {
    const char* name;
    int target, depthGraph;
    ID3D11DepthStencilView* view;
    ID3D11Texture2D* expected;
  } cases[] = {
      {"screen", DRAW_TARGET_BACK, NO_DEPTH_GRAPH, nullptr, screen},
      {"screen, depth graph of its size", DRAW_TARGET_BACK, screenDepth, nullptr, depthOf(screenDepth)},
      {"screen, smaller depth graph", DRAW_TARGET_BACK, depth32, nullptr, screen},
      {"screen, depth graph of its size without depth", DRAW_TARGET_BACK, screenNoDepth, nullptr, screen},
      {"graph without depth", plain, NO_DEPTH_GRAPH, nullptr, nullptr},
      {"graph without depth, depth graph of its size", plain, depth32, nullptr, depthOf(depth32)},
      {"graph without depth, smaller depth graph", plain, depth16, nullptr, nullptr},
      {"graph without depth, larger depth graph", plain, depth64, nullptr, nullptr},
      {"graph with depth", own, NO_DEPTH_GRAPH, nullptr, depthOf(own)},
      {"graph with depth, smaller depth graph", own, depth16, nullptr, depthOf(own)},
      {"graph with depth, depth graph of its size", own, depth32, nullptr, depthOf(depth32)},
      {"graph, given view", own, depth32, loose.DepthView, loose.Depth},
      {"shadow map", map, depth32, loose.DepthView, static_cast<ID3D11Texture2D*>(mapRecord->DepthTexture)},
  };
  for (const Case& c : cases) {
    g_DrawState.DepthGraph = c.depthGraph;
    g_DrawState.Targets[0] = RENDER_TARGET_SLOT{c.target, 0, 0};
    GRAPH_HANDLE_RECORD* record = c.target >= 0 ? GetGraphRecord(c.target, 0) : nullptr;
    ASSERT_EQ(0, Graphics_D3D11_SetDrawScreen(c.target, record, nullptr, nullptr, c.view)) << c.name;
    EXPECT_EQ(c.expected, GD3D11.State.DepthTexture) << c.name;
    EXPECT_EQ(c.expected != nullptr, GD3D11.State.DepthView != nullptr) << c.name;
    // Applied again without a view (as after a mask switch), the same but
    // for the given view.
    if (c.view) continue;
    ASSERT_EQ(0, Graphics_D3D11_State_SetDepthStencil(nullptr, nullptr));
    ASSERT_EQ(0, Graphics_D3D11_ApplyDepthBuffer());
    EXPECT_EQ(c.expected, GD3D11.State.DepthTexture) << c.name << " again";
  }
  g_DrawState.DepthGraph = NO_DEPTH_GRAPH;
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  FreeHandle(map);
}

// The mask screen grown past the screen cannot share the screen's depth
// buffer: masked drawing goes into it without depth.
TEST_F(TargetChoiceTest, AMaskScreenLargerThanTheDepthBufferDrawsWithoutDepth) {
  int screenWidth = 0, screenHeight = 0;
  ASSERT_EQ(0, GetEffectiveScreenSize(&screenWidth, &screenHeight));
  const int large = GraphWith(screenWidth + 64, screenHeight, 0);
  ASSERT_NE(-1, large);
  ASSERT_EQ(0, CreateMaskLayer());
  ASSERT_EQ(0, SetMaskLayerActive(1));
  EXPECT_EQ(MaskScreenTexture(), GD3D11.State.TargetTexture[0]);
  EXPECT_EQ(GD3D11.DepthBufferTexture, GD3D11.State.DepthTexture);
  ASSERT_EQ(0, SetDrawTarget(large));  // the layer grows to cover it
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  EXPECT_EQ(MaskScreenTexture(), GD3D11.State.TargetTexture[0]);
  EXPECT_EQ(nullptr, GD3D11.State.DepthTexture);
  SetMaskLayerActive(0);
  EXPECT_EQ(GD3D11.DepthBufferTexture, GD3D11.State.DepthTexture);
  DeleteMaskLayer();
}

// Draws test the depth they were bound with: a depth graph keeps what one
// target drew for the next target of its size, and a graph left without a
// depth target lets a farther draw cover a nearer one.
TEST_F(TargetChoiceTest, DrawsUseTheDepthTargetTheyWereBoundWith) {
  const int first = GraphWith(32, 32, 0), second = GraphWith(32, 32, 0), depth = GraphWith(32, 32, 1);
  for (int g : {first, second, depth}) ASSERT_NE(-1, g);
  GD3D11.Context->ClearDepthStencilView(TextureOf(depth)->DepthView, D3D11_CLEAR_DEPTH, 1.0f, 0);
  g_DrawState.DepthGraph = depth;
  ASSERT_EQ(0, SetDrawTarget(first));
  DrawQuad(kGreen, 0.25f);
  EXPECT_EQ(kGreen, PixelRGB(first, 7, 7));
  ASSERT_EQ(0, SetDrawTarget(second));
  DrawQuad(kRed, 0.75f);  // behind what the first target drew
  EXPECT_EQ(0u, PixelRGB(second, 7, 7));
  DrawQuad(kBlue, 0.125f);
  EXPECT_EQ(kBlue, PixelRGB(second, 7, 7));

  g_DrawState.DepthGraph = NO_DEPTH_GRAPH;
  ASSERT_EQ(0, SetDrawTarget(first));
  ASSERT_EQ(nullptr, GD3D11.State.DepthTexture);
  DrawQuad(kBlue, 0.125f);
  DrawQuad(kRed, 0.75f);
  EXPECT_EQ(kRed, PixelRGB(first, 7, 7));
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
}

// Leaving a multisampled extra target (at slot 0 or above) resolves its
// samples into the graph's plain texture, also when the front end did not
// resolve it first.
TEST_F(TargetChoiceTest, AnExtraTargetLeftIsResolvedIntoItsGraph) {
  const int main = GraphWith(16, 16, 0, 4), extra = GraphWith(16, 16, 0, 4), other = GraphWith(16, 16, 0);
  for (int g : {main, extra, other}) ASSERT_NE(-1, g);
  ASSERT_NE(nullptr, TextureOf(main)->MSTexture);
  ASSERT_EQ(0, SetDrawTarget(main));
  ASSERT_EQ(0, SetShaderRenderTarget(1, extra, 0, 0));
  DrawQuad(kGreen, 0.5f, 2);
  EXPECT_EQ(0u, TexelRGB(TextureOf(extra)->Texture, 3, 3));  // in the samples only
  ASSERT_EQ(0, Graphics_Dispatch_SetShaderRenderTarget(1, -1, 0, 0));
  EXPECT_EQ(kGreen, TexelRGB(TextureOf(extra)->Texture, 3, 3));
  EXPECT_EQ(0u, TexelRGB(TextureOf(main)->Texture, 3, 3));
  g_DrawState.Targets[0] = RENDER_TARGET_SLOT{other, 0, 0};
  ASSERT_EQ(0, Graphics_Dispatch_SetShaderRenderTarget(0, other, 0, 0));
  EXPECT_EQ(kGreen, TexelRGB(TextureOf(main)->Texture, 3, 3));
  EXPECT_EQ(TextureOf(other)->Texture, GD3D11.State.TargetTexture[0]);
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
}

MATRIX_D Identity() {
  MATRIX_D m;
  CreateIdentityMatrixD(&m);
  return m;
}

MATRIX_D Times(const MATRIX_D& a, const MATRIX_D& b) {
  MATRIX_D out;
  MultiplyMatrixD(&out, &a, &b);
  return out;
}

// Clip space to the pixels of a w x h area at (x0, y0), and the pixels of a
// w x h area at (0, 0) to clip space.
MATRIX_D ClipToPixels(double w, double h, double x0, double y0) {
  MATRIX_D m = Identity();
  m.m[0][0] = w / 2, m.m[1][1] = -h / 2, m.m[3][0] = x0 + w / 2, m.m[3][1] = y0 + h / 2;
  return m;
}
MATRIX_D PixelsToClip(double w, double h) {
  MATRIX_D m = Identity();
  m.m[0][0] = 2 / w, m.m[1][1] = -2 / h, m.m[3][0] = -1, m.m[3][1] = 1;
  return m;
}

void ExpectSentProjection(const MATRIX_D& expected, const char* what) {
  const MATRIX& sent = g_D3D11FixedFunction.ProjectionMatrix;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(expected.m[r][c], sent.m[r][c], 1e-5) << what << " " << r << "," << c;
}

// The device's projection is the front end's projection times its viewport
// matrix times the draw area's pixel-to-clip matrix: a viewport matrix of
// its own moves the 3D picture, and a new draw area sends the projection
// with the area's own viewport at once.
TEST_F(TargetChoiceTest, TheProjectionComposesTheViewportAndTheDrawArea) {
  int width = 0, height = 0;
  ASSERT_EQ(0, GetEffectiveScreenSize(&width, &height));
  auto draw = [] { ASSERT_TRUE(DrawWhiteQuad3D()); };
  // The quad's centre (0, 0, 0.5) goes to clip (-0.5, 0.5).
  MATRIX_D projection = Identity();
  projection.m[0][0] = projection.m[1][1] = 0.5;
  projection.m[3][0] = -0.5, projection.m[3][1] = 0.5;
  const MATRIX_D world = Identity();
  ASSERT_EQ(0, SetWorldMatrixD(&world));
  ASSERT_EQ(0, SetViewMatrixD(&world));
  ASSERT_EQ(0, ApplyProjectionMatrixD(&projection));
  // A viewport of the right half of the screen's upper half.
  const MATRIX_D viewport = ClipToPixels(width / 2.0, height / 2.0, width / 2.0, 0);
  ASSERT_EQ(0, SetViewportMatrixD(&viewport));
  ExpectSentProjection(Times(Times(projection, viewport), PixelsToClip(width, height)), "own viewport");
  auto pixelOf = [&](const MATRIX_D& toPixels) {
    const MATRIX_D m = Times(projection, toPixels);
    return std::vector<int>{int(std::floor(m.m[3][0])), int(std::floor(m.m[3][1]))};
  };
  const std::vector<int> moved = pixelOf(viewport);
  const std::vector<int> plain = pixelOf(ClipToPixels(width, height, 0, 0));
  draw();
  EXPECT_EQ(0xFFFFFFu, PixelRGB(DRAW_TARGET_BACK, moved[0], moved[1]));
  EXPECT_EQ(0u, PixelRGB(DRAW_TARGET_BACK, plain[0], plain[1]));

  ASSERT_EQ(0, ApplyDrawArea(0, 0, width, height));  // the area's own viewport again
  ExpectSentProjection(projection, "draw area");
  draw();
  EXPECT_EQ(0u, PixelRGB(DRAW_TARGET_BACK, moved[0], moved[1]));
  EXPECT_EQ(0xFFFFFFu, PixelRGB(DRAW_TARGET_BACK, plain[0], plain[1]));
}

// A rectangle of the screen or of a graph copied into a graph the device
// cannot draw into arrives at the position, also in a sub-graph, in a graph
// of another pixel format and while another graph is the draw target.
TEST_F(TargetChoiceTest, ACopyIntoAGraphThatIsNotDrawableArrives) {
  const int source = GraphWith(16, 16, 0), target = GraphWith(16, 16, 0);
  const int plain = CreateBlankImageGraph(16, 16, 0);
  GRAPH_SETUP_PARAMS setup;
  CaptureGraphSetupParams(&setup);
  setup.FloatChannels = 1;
  setup.ChannelCount = 4;
  setup.ChannelBits = 32;
  const int narrow = CreateBlankGraph(&setup, 16, 16, 0, 0, 0, 0, nullptr);
  for (int g : {source, target, plain, narrow}) ASSERT_NE(-1, g);
  ASSERT_EQ(0, GetGraphRecord(plain, 0)->Source->Format.Drawable);
  ASSERT_EQ(0, GetGraphRecord(narrow, 0)->Source->Format.Drawable);
  ASSERT_NE(TextureOf(narrow)->Format, TextureOf(source)->Format);
  const int sub = CreateDerivedGraph(0, 4, 4.0f, 6, 6.0f, 8, 8.0f, 8, 8.0f, plain, nullptr);
  ASSERT_NE(-1, sub);
  ASSERT_EQ(0, FillGraph(source, 0, 0, 255, 255));
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  ASSERT_EQ(0, DrawRectangle(0, 0, 16, 16, MakeScreenColor(255, 0, 0), 1));
  ASSERT_EQ(0, SetDrawTarget(target));  // not what a copy from the screen reads
  ASSERT_EQ(0, DrawRectangle(0, 0, 16, 16, MakeScreenColor(0, 255, 0), 1));
  const struct Case {
    int from, x1, y1, x2, y2, x, y, to;
    DWORD colour;
    int insideX, insideY, outsideX, outsideY;  // in the parent graph
  } cases[] = {
      {-1, 2, 2, 6, 6, 8, 9, plain, kRed, 8, 9, 7, 9},
      {source, 0, 0, 3, 3, 1, 1, plain, kBlue, 3, 3, 0, 0},
      {-1, 0, 0, 2, 2, 1, 2, sub, kRed, 5, 8, 4, 8},
      {source, 4, 4, 8, 8, 12, 0, narrow, kBlue, 15, 3, 11, 3},
  };
  for (const Case& c : cases) {
    const int parent = c.to == narrow ? narrow : plain;
    ASSERT_EQ(0, FillGraph(parent, 0, 0, 0, 255));
    ASSERT_EQ(0, CopyDrawTargetRectToGraph(c.from, 0, 0, c.x1, c.y1, c.x2, c.y2, c.x, c.y, c.to)) << c.from;
    EXPECT_EQ(c.colour, PixelRGB(parent, c.insideX, c.insideY)) << c.from;
    EXPECT_EQ(0u, PixelRGB(parent, c.outsideX, c.outsideY)) << c.from;
  }
  // With a pixel view already open the copy cannot open its own.
  BASEIMAGE view{};
  const RECT rect{0, 0, 2, 2};
  ASSERT_EQ(0, LockDrawTargetToBaseImage(&rect, &view, source, 0, 0, 0, 0));
  EXPECT_EQ(-1, CopyDrawTargetRectToGraph(source, 0, 0, 0, 0, 2, 2, 0, 0, plain));
  UnlockDrawTargetBaseImage();
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
}

}  // namespace

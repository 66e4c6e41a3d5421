// Draw targets on the Direct3D 11 device: pixel views of the screen and of
// graphs, extra render targets, multisampled graphs, the pixel colour read
// and the draw dispatchers without a device.
#include <gtest/gtest.h>

#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_UserShader.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrGraphics_DispatchImage.h"
#include "Source/Library/Main/VrGraphics_DispatchShape.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"

using namespace ViRer;

namespace {

// Draws on a live Direct3D 11 device and checks the outcome from two sides. One side is the
// pixels, read back through locked views, staging copies or the single-pixel read; the other is
// the bindings recorded in GD3D11.State and g_DrawState, compared with the textures that a graph
// or shadow map owns. A typical test makes a graph, selects it as draw target, draws, and returns
// to the screen before it reads, because a change of target also triggers work such as the
// multisample resolve. The dispatcher test at the end of the first block uses no fixture and runs
// with the device kind set to none.
class VrGraphicsD3D11TargetTest : public GraphicsDeviceTest {};

// Looks only at the first texture of the graph's source. The graph must be a live handle, since
// the record is dereferenced without a check.
D3D11_IMAGE_TEXTURE* TextureOf(int graph) {
  return static_cast<D3D11_IMAGE_TEXTURE*>(GetGraphRecord(graph, 0)->Source->Textures[0].BackEnd);
}

// Starts from the current setup parameters, so a graph differs from the global setup only in
// Drawable and in what adjust changes. adjust is a plain function pointer, so the lambdas handed
// in cannot capture anything.
int CreateGraphWith(int width, int height, void (*adjust)(GRAPH_SETUP_PARAMS*)) {
  GRAPH_SETUP_PARAMS setup;
  CaptureGraphSetupParams(&setup);
  setup.Drawable = 1;
  adjust(&setup);
  return CreateBlankGraph(&setup, width, height, 0, 0, 0, 0, nullptr);
}

// 0x00RRGGBB of a pixel of an open view.
DWORD ViewRGB(const BASEIMAGE& view, int x, int y) { return GetBaseImagePixelARGB(&view, x, y) & 0xFFFFFFu; }

TEST_F(VrGraphicsD3D11TargetTest, AViewOfTheScreenReadsTheDrawnPixelsUntilItIsClosed) {
  ASSERT_EQ(0, DrawRectangle(4, 2, 8, 6, MakeScreenColor(200, 40, 10), 1));
  const RECT rect{3, 1, 9, 7};
  BASEIMAGE view{};
  // The -1 selects the screen; a graph handle in the same place selects that graph.
  ASSERT_EQ(0, LockDrawTargetToBaseImage(&rect, &view, -1, 0, 0, 0, 0));
  EXPECT_NE(nullptr, GD3D11.LockStaging);
  ASSERT_EQ(6, view.width);
  ASSERT_EQ(6, view.height);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      // The view starts at screen (3, 1), so the rectangle's first pixel (4, 2) is view (1, 1) and
      // its last, (7, 5), is view (4, 4). Right and bottom edges are exclusive, which leaves a
      // border one pixel wide on all four sides.
      const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
      EXPECT_EQ(inside ? 0xC8280Au : 0u, ViewRGB(view, x, y)) << x << "," << y;
    }
  BASEIMAGE second{};
  EXPECT_EQ(-1, LockDrawTargetToBaseImage(&rect, &second, -1, 0, 0, 0, 0));  // one view at a time
  EXPECT_EQ(0, UnlockDrawTargetBaseImage());
  EXPECT_EQ(nullptr, GD3D11.LockStaging);
  // The call that failed above succeeds once the first view is closed, so the refusal came from
  // the open view and not from the arguments.
  ASSERT_EQ(0, LockDrawTargetToBaseImage(&rect, &second, -1, 0, 0, 0, 0));
  UnlockDrawTargetBaseImage();
}

TEST_F(VrGraphicsD3D11TargetTest, AViewOfAGraphReadsItsOwnPixels) {
  const int graph = CreateRenderTargetGraph(16, 8, 0);
  ASSERT_NE(-1, graph);
  ASSERT_EQ(0, SetDrawTarget(graph));
  ASSERT_EQ(0, DrawRectangle(10, 0, 16, 8, MakeScreenColor(0, 90, 250), 1));
  // With the screen as draw target again, the pixels below can only come from the graph handle
  // given to the lock.
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  // Takes x 8 to 11 of row 3. The rectangle begins at x 10, so view columns 0 and 1 are untouched
  // and columns 2 and 3 hold 0, 90, 250, which is 0x005AFA.
  const RECT rect{8, 3, 12, 4};
  BASEIMAGE view{};
  ASSERT_EQ(0, LockDrawTargetToBaseImage(&rect, &view, graph, 0, 0, 0, 0));
  EXPECT_EQ(0u, ViewRGB(view, 0, 0));
  EXPECT_EQ(0u, ViewRGB(view, 1, 0));
  EXPECT_EQ(0x005AFAu, ViewRGB(view, 2, 0));
  EXPECT_EQ(0x005AFAu, ViewRGB(view, 3, 0));
  UnlockDrawTargetBaseImage();
}

TEST_F(VrGraphicsD3D11TargetTest, AnExtraRenderTargetIsClearedWithTheDrawTargetAndCanBeUnbound) {
  const int extra = CreateRenderTargetGraph(32, 32, 0);
  const int plain = CreateBlankImageGraph(32, 32, 0);
  ASSERT_NE(-1, extra);
  // A graph made by CreateBlankImageGraph is not drawable and is refused as a render target.
  EXPECT_EQ(-1, SetShaderRenderTarget(1, plain, 0, 0));
  EXPECT_EQ(-1, SetShaderRenderTarget(1, extra, 0, 1));  // no view of mip level 1
  ASSERT_EQ(0, SetShaderRenderTarget(1, extra, 0, 0));
  EXPECT_EQ(TextureOf(extra)->Texture, GD3D11.State.TargetTexture[1]);
  int* background = g_GraphicsScreen.BackgroundColor;
  background[0] = 20, background[1] = 140, background[2] = 60, background[3] = 255;
  // No graph has been made the draw target here, so the extra graph receives the background colour
  // only through its binding in slot 1. 20, 140, 60 reads back as 0x148C3C.
  ASSERT_EQ(0, ClearDrawTarget(nullptr));
  BASEIMAGE image{};
  const RECT rect{5, 7, 6, 8};
  ASSERT_EQ(0, Graphics_D3D11_ReadTargetPixels(extra, &rect, &image));
  EXPECT_EQ(0x148C3Cu, ViewRGB(image, 0, 0));
  FreeBaseImage(&image);
  ASSERT_EQ(0, SetShaderRenderTarget(1, -1, 0, 0));
  EXPECT_EQ(nullptr, GD3D11.State.TargetTexture[1]);
  // An empty slot is recorded as target 0, although -1 is the value passed to unbind it.
  EXPECT_EQ(0, g_DrawState.Targets[1].Target);
}

// A pixel shader with two outputs draws into the draw target and the extra
// render target 1 at once.
TEST_F(VrGraphicsD3D11TargetTest, ADrawReachesAnExtraRenderTarget) {
  // The GLSL text itself is handed to the device as shader code, and sizeof includes its closing
  // null.
  static const char kVS[] = R"(#version 450 core
layout(location = 0) in vec2 inPosition;
void main() { gl_Position = vec4(inPosition, 0.0, 1.0); }
)";
  static const char kPS[] = R"(#version 450 core
layout(location = 0) out vec4 outMain;
layout(location = 1) out vec4 outExtra;
void main() { outMain = vec4(1.0, 0.0, 0.0, 1.0); outExtra = vec4(0.0, 1.0, 0.0, 1.0); }
)";
  const int main = CreateRenderTargetGraph(16, 16, 0);
  const int extra = CreateRenderTargetGraph(16, 16, 0);
  ASSERT_EQ(0, SetDrawTarget(main));
  ASSERT_EQ(0, SetShaderRenderTarget(1, extra, 0, 0));
  ID3D11Device* device = GD3D11.Device;
  ID3D11DeviceContext* context = GD3D11.Context;
  // Clip-space corners in the order top left, top right, bottom left, bottom right. The strip
  // covers the whole target, so the single pixel read later is certain to be inside it.
  const float strip[] = {-1, 1, 1, 1, -1, -1, 1, -1};
  D3D11_BUFFER_DESC bufferDesc{sizeof(strip), D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
  D3D11_SUBRESOURCE_DATA data{strip, 0, 0};
  ID3D11Buffer* buffer = nullptr;
  ASSERT_EQ(S_OK, device->CreateBuffer(&bufferDesc, &data, &buffer));
  const D3D11_INPUT_ELEMENT_DESC element{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, 0, 0};
  ID3D11InputLayout* layout = nullptr;
  ASSERT_EQ(S_OK, device->CreateInputLayout(&element, 1, kVS, sizeof(kVS), &layout));
  ID3D11VertexShader* vs = nullptr;
  ID3D11PixelShader* ps = nullptr;
  ASSERT_EQ(S_OK, device->CreateVertexShader(kVS, sizeof(kVS), nullptr, &vs));
  ASSERT_EQ(S_OK, device->CreatePixelShader(kPS, sizeof(kPS), nullptr, &ps));
  UINT stride = 8, offset = 0;
  // From here the pipeline is set on the context directly. The render targets are not set again:
  // the draw relies on the two library calls above having bound them.
  context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
  context->IASetInputLayout(layout);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
  context->VSSetShader(vs, nullptr, 0);
  context->PSSetShader(ps, nullptr, 0);
  // Null selects the Direct3D defaults: no blending, so the shader's colours arrive unchanged; a
  // depth test of LESS, which z 0 passes against a buffer cleared to 1; and back-face culling with
  // clockwise front faces, which the strip's corner order satisfies.
  context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
  context->OMSetDepthStencilState(nullptr, 0);
  context->RSSetState(nullptr);
  context->Draw(4, 0);
  const RECT rect{7, 7, 8, 8};
  BASEIMAGE image{};
  ASSERT_EQ(0, Graphics_D3D11_ReadTargetPixels(extra, &rect, &image));
  EXPECT_EQ(0x00FF00u, ViewRGB(image, 0, 0));
  FreeBaseImage(&image);
  ASSERT_EQ(0, Graphics_D3D11_ReadTargetPixels(main, &rect, &image));
  EXPECT_EQ(0xFF0000u, ViewRGB(image, 0, 0));
  FreeBaseImage(&image);
  ps->Release();
  vs->Release();
  layout->Release();
  buffer->Release();
}

TEST_F(VrGraphicsD3D11TargetTest, AMultisampledGraphIsResolvedWhenItStopsBeingTheTarget) {
  const int graph = CreateGraphWith(16, 16, [](GRAPH_SETUP_PARAMS* s) { s->MultiSampleCount = 4; });
  ASSERT_NE(-1, graph);
  D3D11_IMAGE_TEXTURE* texture = TextureOf(graph);
  ASSERT_NE(nullptr, texture->MSTexture);
  D3D11_TEXTURE2D_DESC desc{};
  D3D11Texture2D_GetDesc(texture->MSTexture, &desc);
  // Checks only that the texture is multisampled, not that the device granted the 4 samples asked
  // for.
  EXPECT_GT(desc.SampleDesc.Count, 1u);
  // Reads the single-sample texture directly, so the read itself does not go through the
  // draw-target functions that could resolve it. A failed map returns ~0u, which no 0x00RRGGBB
  // value can equal. The pixel is taken before the staging texture is released because the view
  // points into its mapped memory.
  auto plainPixel = [&] {
    BASEIMAGE view{};
    ID3D11Texture2D* staging = nullptr;
    const RECT one{6, 6, 7, 7};
    if (Graphics_D3D11_MapTextureForRead(texture->Texture, 0, 0, &one, &view, &staging) != 0) return ~0u;
    const DWORD pixel = ViewRGB(view, 0, 0);
    D3D11Tex2D_Release(staging);
    return unsigned(pixel);
  };
  ASSERT_EQ(0, SetDrawTarget(graph));
  ASSERT_EQ(0, DrawRectangle(0, 0, 16, 16, MakeScreenColor(30, 220, 90), 1));
  // Drawn vertices can still be queued. Without the flush, the zero expected next would not show
  // that the draw went to the samples.
  Graphics_Dispatch_FlushVertices(0);
  EXPECT_EQ(0u, plainPixel());  // drawn into the samples only
  // The pixel read already returns 30, 220, 90 while the graph is still the target, so it does not
  // depend on the change of target below.
  EXPECT_EQ(int(0xFF1EDC5Au), GetDrawTargetPixel(6, 6));
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  EXPECT_EQ(0x1EDC5Au, plainPixel());
}

TEST_F(VrGraphicsD3D11TargetTest, PixelColourOfAFloatTargetClampsAndFillsMissingChannels) {
  const int graph = CreateGraphWith(8, 8, [](GRAPH_SETUP_PARAMS* s) {
    s->DrawableFloat = 1;
    s->DrawableChannelCount = 2;
  });
  ASSERT_NE(-1, graph);
  ASSERT_EQ(0, SetDrawTarget(graph));
  const struct { int red, green; } cases[] = {{255, 0}, {51, 204}, {0, 255}};
  for (const auto& c : cases) {
    ASSERT_EQ(0, Graphics_Dispatch_FillImage(GetGraphRecord(graph, 0), c.red, c.green, 0, 255));
    // The expected value takes the same route through float and truncation, because c / 255 * 255
    // can land just below the whole number.
    const DWORD red = DWORD(float(c.red) / 255.0f * 255.0f), green = DWORD(float(c.green) / 255.0f * 255.0f);
    // The target stores only red and green. Blue and alpha are expected as 255, hence the constant
    // 0xFF0000FF.
    EXPECT_EQ(int(0xFF0000FFu | red << 16 | green << 8), GetDrawTargetPixel(3, 3)) << c.red << "," << c.green;
  }
}

TEST_F(VrGraphicsD3D11TargetTest, AGraphTargetDrawsWithItsOwnDepthOrTheScreensOfItsSizeOrNone) {
  int width = 0, height = 0;
  ASSERT_EQ(0, GetEffectiveScreenSize(&width, &height));
  const int own = CreateRenderTargetGraph(32, 32, 0);
  // A graph without its own depth buffer borrows the screen's when their sizes match. Direct3D 11
  // wants colour and depth views of equal size, so the 32 x 32 graph below ends up with none.
  const int screenSized = CreateGraphWith(width, height, [](GRAPH_SETUP_PARAMS* s) { s->DepthBufferWanted = 0; });
  const int smaller = CreateGraphWith(32, 32, [](GRAPH_SETUP_PARAMS* s) { s->DepthBufferWanted = 0; });
  ASSERT_NE(-1, own);
  ASSERT_NE(-1, screenSized);
  ASSERT_NE(-1, smaller);
  ASSERT_NE(nullptr, TextureOf(own)->DepthTexture);
  EXPECT_EQ(nullptr, TextureOf(smaller)->DepthTexture);
  ASSERT_EQ(0, SetDrawTarget(own));
  EXPECT_EQ(TextureOf(own)->DepthTexture, GD3D11.State.DepthTexture);
  EXPECT_EQ(TextureOf(own)->DepthView, GD3D11.State.DepthView);
  ASSERT_EQ(0, SetDrawTarget(screenSized));
  EXPECT_EQ(GD3D11.DepthBufferTexture, GD3D11.State.DepthTexture);
  ASSERT_EQ(0, SetDrawTarget(smaller));
  EXPECT_EQ(nullptr, GD3D11.State.DepthTexture);
  // Selects the graph again so that the handle is freed while its depth texture is bound; the
  // binding must not outlive the texture.
  ASSERT_EQ(0, SetDrawTarget(own));
  ASSERT_EQ(0, FreeHandle(own));  // the draw target falls back to the screen
  EXPECT_EQ(GD3D11.DepthBufferTexture, GD3D11.State.DepthTexture);
}

// A change of draw target unbinds every pixel-shader slot, so that no
// graph is read while it is drawn into.
TEST_F(VrGraphicsD3D11TargetTest, AChangeOfDrawTargetUnbindsEveryShaderSlot) {
  const int graph = CreateRenderTargetGraph(16, 16, 0);
  ASSERT_NE(-1, graph);
  ID3D11ShaderResourceView* view = TextureOf(graph)->View;
  // Direct3D 11 has 128 shader resource slots per stage, so these are the first, one in between
  // and the last.
  for (int slot : {0, 20, 127}) {
    ASSERT_EQ(0, Graphics_D3D11_State_SetPSShaderResources(slot, 1, &view));
    // The target goes graph, screen, graph, so each pass is a real change. Selecting the current
    // target again would not test the unbinding.
    ASSERT_EQ(0, SetDrawTarget(slot == 20 ? DRAW_TARGET_BACK : graph));
    EXPECT_EQ(nullptr, GD3D11.State.PSResources[slot]) << slot;
  }
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
}

// A shadow map as the draw target is drawn into through its own colour and
// depth textures, also when the depth target is applied again.
TEST_F(VrGraphicsD3D11TargetTest, AShadowMapTargetBindsItsOwnTextures) {
  // The record is filled in by hand with just the bit depth and size before the back end makes its
  // textures.
  const int handle = AllocateHandle(SHADOWMAP_HANDLE_TYPE, 0, -1);
  ASSERT_GT(handle, 0);
  SHADOWMAP_HANDLE_RECORD* map = GetShadowMapRecord(handle, 0);
  ASSERT_NE(nullptr, map);
  map->BitDepth = 32;
  map->Width = map->Height = 64;
  ASSERT_EQ(0, Graphics_D3D11_CreateShadowMapTexture(map, 0));
  // The back-end call below is made directly instead of through SetDrawTarget, so the draw state
  // is written here. ApplyDepthBuffer takes no handle and depends on the recorded state.
  g_DrawState.Targets[0] = RENDER_TARGET_SLOT{handle, 0, 0};
  ASSERT_EQ(0, Graphics_D3D11_SetRenderTarget(handle, 0, 0, nullptr, nullptr));
  EXPECT_EQ(map->Texture, static_cast<void*>(GD3D11.State.TargetTexture[0]));
  EXPECT_EQ(map->TargetView, static_cast<void*>(GD3D11.State.TargetView[0]));
  EXPECT_EQ(map->DepthTexture, static_cast<void*>(GD3D11.State.DepthTexture));
  // Removes the depth binding first, so that the match below is the work of ApplyDepthBuffer and
  // not left over from SetRenderTarget.
  ASSERT_EQ(0, Graphics_D3D11_State_SetDepthStencil(nullptr, nullptr));
  ASSERT_EQ(0, Graphics_D3D11_ApplyDepthBuffer());
  EXPECT_EQ(map->DepthView, static_cast<void*>(GD3D11.State.DepthView));
  // Leaves the shadow map before its handle is freed and brings the screen's depth buffer back.
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  EXPECT_EQ(GD3D11.DepthBufferTexture, GD3D11.State.DepthTexture);
  FreeHandle(handle);
}

TEST_F(VrGraphicsD3D11TargetTest, TheDrawTargetAlphaFlagFollowsTheTarget) {
  const int alpha = CreateRenderTargetGraph(16, 16, 1);
  const int opaque = CreateRenderTargetGraph(16, 16, 0);
  const int extra = CreateRenderTargetGraph(16, 16, 0);
  ASSERT_EQ(0, SetDrawTarget(alpha));
  EXPECT_EQ(1, g_DrawState.DrawTargetAlpha);
  ASSERT_EQ(0, SetShaderRenderTarget(2, extra, 0, 0));
  EXPECT_EQ(0, g_DrawState.DrawTargetAlpha);  // not with an extra target
  ASSERT_EQ(0, SetShaderRenderTarget(2, -1, 0, 0));
  EXPECT_EQ(1, g_DrawState.DrawTargetAlpha);
  ASSERT_EQ(0, SetDrawTarget(opaque));
  EXPECT_EQ(0, g_DrawState.DrawTargetAlpha);
  // The flag has to be 1 before the next change, so that going to the screen flips it. ShaderDirty
  // is cleared by hand for the same reason: the 1 found later must come from that change.
  ASSERT_EQ(0, SetDrawTarget(alpha));
  g_D3D11DrawSettings.ShaderDirty = 0;
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  EXPECT_EQ(0, g_DrawState.DrawTargetAlpha);
  EXPECT_EQ(1, g_D3D11DrawSettings.ShaderDirty);
}

TEST_F(VrGraphicsD3D11TargetTest, DeletingAGraphUnbindsItsViewAndTheDrawTexture) {
  const int graph = CreateBlankImageGraph(8, 8, 0);
  ASSERT_NE(-1, graph);
  D3D11_IMAGE_TEXTURE* texture = TextureOf(graph);
  ID3D11ShaderResourceView* view = texture->View;
  ASSERT_EQ(0, Graphics_D3D11_State_SetPSShaderResources(5, 1, &view));
  // The view is now held in two places, slot 5 and the draw settings. Freeing the graph must clear
  // both, or each would keep a pointer to a released view.
  ASSERT_EQ(0, Graphics_D3D11_SetDrawTexture(texture->Texture, view));
  ASSERT_EQ(0, FreeHandle(graph));
  EXPECT_EQ(nullptr, GD3D11.State.PSResources[5]);
  EXPECT_EQ(nullptr, g_D3D11DrawSettings.TextureView);
  EXPECT_EQ(nullptr, g_D3D11DrawSettings.Texture);
}

TEST(VrGraphicsDispatchNoDevice, DrawDispatchersWithoutADeviceDrawNothingAndSucceed) {
  Graphics_ResetSettings();
  // With no device kind the dispatchers return 0 before the null graphs and vertex pointers
  // matter. The resets before and after keep this setting from reaching other tests.
  g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_NONE;
  const RECT rect{0, 0, 1, 1};
  BASEIMAGE image{};
  EXPECT_EQ(0, Graphics_Dispatch_RenderImageRotated(0, 0, 0, 0, 1, 0, nullptr, nullptr, 0, 0, 0, 1));
  EXPECT_EQ(0, Graphics_Dispatch_RenderImageRotatedFast(0, 0, 0, 0, 1, 0, nullptr, nullptr, 0, 0, 0, 1));
  EXPECT_EQ(0, Graphics_Dispatch_RenderImageQuad(0, 0, 1, 0, 1, 1, 0, 1, nullptr, nullptr, 0, 1));
  EXPECT_EQ(0, Graphics_Dispatch_RenderImageVertices(nullptr, nullptr, nullptr));
  EXPECT_EQ(0, Graphics_Dispatch_RenderTriangle(0, 0, 1, 0, 0, 1, 0, 1));
  EXPECT_EQ(0, Graphics_Dispatch_CopyDrawTargetRect(-2, &rect, 0, 0, 1));
  EXPECT_EQ(0, Graphics_Dispatch_LockDrawTarget(&rect, &image, nullptr, 0, 0, 0));
  EXPECT_EQ(0, Graphics_Dispatch_SetShaderRenderTarget(1, 1, 0, 0));
  EXPECT_EQ(0, Graphics_Dispatch_ApplyDepthBuffer());
  EXPECT_EQ(0, Graphics_Dispatch_ResolveDrawTarget());
  EXPECT_EQ(0, Graphics_Dispatch_PresentFrontScreen());
  Graphics_ResetSettings();
}

}  // namespace

namespace {

TEST_F(VrGraphicsD3D11TargetTest, RestoredDrawSettingsAreTheSavedOnes) {
  const int graph = CreateRenderTargetGraph(64, 32, 0);
  ASSERT_NE(-1, graph);
  ASSERT_EQ(0, SetDrawTarget(graph));
  // The area lies inside the 64 x 32 graph, so it is stored unclipped and 3 and 30 can be compared
  // directly.
  ASSERT_EQ(0, ApplyDrawArea(3, 4, 40, 30));
  SetDrawBlending(2, 120);
  SetDrawSamplingMode(1);
  SetStageTextureAddressModes(3, 2, 4);
  // Written directly because SetStageTextureAddressModes takes only the U and V modes and the
  // stage.
  g_DrawState.TextureAddressW[4] = 5;
  g_DrawState.CullMode = 2;
  DRAW_SETTINGS_SNAPSHOT saved;
  ASSERT_EQ(0, SaveDrawSettings(&saved));
  // Target, blending, sampling, addressing and culling all move to other values, so a match after
  // the restore cannot be a leftover.
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  SetDrawBlending(0, 255);
  SetDrawSamplingMode(0);
  SetStageTextureAddressModes(1, 1, -1);
  g_DrawState.TextureAddressW[4] = 1;
  g_DrawState.CullMode = 0;
  ASSERT_EQ(0, RestoreDrawSettings(&saved));
  EXPECT_EQ(graph, g_DrawState.Targets[0].Target);
  EXPECT_EQ(3, g_DrawState.DrawArea.left);
  EXPECT_EQ(30, g_DrawState.DrawArea.bottom);
  EXPECT_EQ(2, g_DrawState.BlendMode);
  EXPECT_EQ(120, g_DrawState.BlendParam);
  EXPECT_EQ(1, g_DrawState.SamplingMode);
  EXPECT_EQ(3, g_DrawState.TextureAddressU[4]);
  EXPECT_EQ(2, g_DrawState.TextureAddressV[4]);
  EXPECT_EQ(1, g_DrawState.TextureAddressW[4]);  // not restored
  EXPECT_EQ(2, g_DrawState.CullMode);
}

}  // namespace

namespace {

TEST_F(VrGraphicsD3D11TargetTest, AGraphsOwnDepthBufferCanBeSampledUnlessItIsSixteenBits) {
  // slot is the index of this bit depth in the device's DepthTextureFormat and DepthViewFormat
  // tables.
  struct Case {
    int bits, slot;
  };
  for (const Case c : {Case{16, 0}, Case{24, 1}, Case{32, 2}}) {
    // The setup lambda becomes a plain function pointer and cannot capture c. A static local can
    // be used without a capture, so the bit count travels through it.
    static int bits;
    bits = c.bits;
    const int graph = CreateGraphWith(32, 32, [](GRAPH_SETUP_PARAMS* s) {
      s->DepthBufferWanted = 1;
      s->DepthBits = bits;
    });
    ASSERT_NE(-1, graph) << c.bits;
    const D3D11_IMAGE_TEXTURE* texture = TextureOf(graph);
    ASSERT_NE(nullptr, texture->DepthTexture) << c.bits;
    // Decided by the format the device really chose, not by the bit count. D16_UNORM is a pure
    // depth format; a depth texture that is also sampled needs a typeless format with a separate
    // view format.
    if (GD3D11.DepthTextureFormat[c.slot] == DXGI_FORMAT_D16_UNORM) {
      EXPECT_EQ(nullptr, texture->DepthShaderView) << c.bits;
    } else {
      ASSERT_NE(nullptr, texture->DepthShaderView) << c.bits;
      D3D11_SHADER_RESOURCE_VIEW_DESC desc{};
      texture->DepthShaderView->GetDesc(&desc);
      EXPECT_EQ(GD3D11.DepthViewFormat[c.slot], desc.Format) << c.bits;
    }
    EXPECT_EQ(0, FreeHandle(graph));
  }
}

}  // namespace

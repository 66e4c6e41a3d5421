// DXGI on the GL renderer: the factory's optional interfaces, the adapter
// and outputs, swap chains on a window with present and resize, and the
// entry points in the module registry.
#include <gtest/gtest.h>

#include <vector>

#include "tests/fixtures/D3D11StripDraw.h"
#include "platform/d3d11/D3D11.h"
#include "platform/dxgi/DXGI.h"
#include "platform/gl/GLRenderer.h"
#include "platform/module/Module.h"
#include "platform/user/User.h"
#include "platform/user/UserSDL.h"

namespace {

// Hands every message to the default procedure, since the tests look at DXGI and never at the
// window's messages.
LRESULT CALLBACK TestProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// Google Test makes a new fixture for each test, so every test has its own window, factory, device
// and context. The pointers start null because a failed ASSERT in SetUp skips the test body but
// still runs TearDown, which must then tell what was made from what was not.
class DXGITest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = TestProcedure;
    windowClass.lpszClassName = u"DXGITestWindow";
    // The class is not unregistered in TearDown, so later tests in the same process register the
    // same name again. The result is therefore not checked here; the window check below shows
    // whether the class can be used.
    RegisterClassExW(&windowClass);
    window = CreateWindowExW(0, u"DXGITestWindow", u"test", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    ASSERT_EQ(S_OK, CreateDXGIFactory2(0, IID_IDXGIFactory2, reinterpret_cast<void**>(&factory)));
    ASSERT_EQ(S_OK,
              D3D11CreateDevice(nullptr, 0, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device, nullptr, &context));
  }
  void TearDown() override {
    // Refusals and missing entry points are set through free functions rather than on the
    // fixture's objects, so they are cleared here. TearDown also runs after a failed ASSERT, which
    // a reset at the end of a test body would not.
    PlatformCOM_ResetRefusedInterfaces();
    PlatformModule_ResetMissing();
    if (context) context->Release();
    if (device) device->Release();
    if (factory) factory->Release();
    DestroyWindow(window);
  }
  // Makes a two-buffer chain on the fixture's window. The caller owns the returned reference and
  // releases it before TearDown destroys the window. The format has four bytes a pixel, which the
  // pixel offsets in the tests and ReadPixels rely on.
  IDXGISwapChain* SwapChain(UINT width, UINT height) {
    DXGI_SWAP_CHAIN_DESC desc{};
    desc.BufferDesc = {width, height, {60, 1}, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 0};
    desc.SampleDesc = {1, 0};
    desc.BufferUsage = DXGI_USAGE_SHADER_INPUT | DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 2;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    IDXGISwapChain* chain = nullptr;
    EXPECT_EQ(S_OK, factory->CreateSwapChain(device, &desc, &chain));
    return chain;
  }

  HWND window = nullptr;
  IDXGIFactory2* factory = nullptr;
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
};

TEST_F(DXGITest, RefusedInterfacesFailTheirQueryOnly) {
  PlatformCOM_SetInterfaceRefused(IID_IDXGIFactory6, true);
  // Starts as a non-null value so that the null check below proves the failed query cleared it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, factory->QueryInterface(IID_IDXGIFactory6, &out));
  EXPECT_EQ(nullptr, out);
  IDXGIFactory1* one = nullptr;
  ASSERT_EQ(S_OK, factory->QueryInterface(IID_IDXGIFactory1, reinterpret_cast<void**>(&one)));
  one->Release();
  // The refusal also reaches the creating function, not just QueryInterface. The factory made in
  // SetUp already exists, and TearDown still releases it as usual.
  PlatformCOM_SetInterfaceRefused(IID_IDXGIFactory2, true);
  IDXGIFactory2* two = nullptr;
  EXPECT_EQ(E_NOINTERFACE, CreateDXGIFactory2(0, IID_IDXGIFactory2, reinterpret_cast<void**>(&two)));
}

TEST_F(DXGITest, OneAdapterNamedAfterTheRendererWithOneOutputPerDisplay) {
  IDXGIAdapter* adapter = nullptr;
  ASSERT_EQ(S_OK, factory->EnumAdapters(0, &adapter));
  IDXGIAdapter* second = nullptr;
  // Callers list adapters by counting up until this code comes back, so index 1 has to end the
  // list.
  EXPECT_EQ(DXGI_ERROR_NOT_FOUND, factory->EnumAdapters(1, &second));
  DXGI_ADAPTER_DESC desc{};
  ASSERT_EQ(S_OK, adapter->GetDesc(&desc));
  // The name depends on the machine's renderer, so only its first character is checked for not
  // being the terminator.
  EXPECT_NE(0, desc.Description[0]);
  IDXGIOutput* output = nullptr;
  ASSERT_EQ(S_OK, adapter->EnumOutputs(0, &output));
  DXGI_OUTPUT_DESC outputDesc{};
  ASSERT_EQ(S_OK, output->GetDesc(&outputDesc));
  EXPECT_GT(outputDesc.DesktopCoordinates.right, outputDesc.DesktopCoordinates.left);
  EXPECT_TRUE(outputDesc.AttachedToDesktop);
  output->Release();
  adapter->Release();
}

// A cleared buffer presents, and the buffer still holds the colour after.
TEST_F(DXGITest, PresentedBufferHoldsItsClearColour) {
  IDXGISwapChain* chain = SwapChain(32, 16);
  ID3D11Texture2D* buffer = nullptr;
  ASSERT_EQ(S_OK, chain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&buffer)));
  D3D11_TEXTURE2D_DESC desc{};
  buffer->GetDesc(&desc);
  EXPECT_EQ(32u, desc.Width);
  EXPECT_EQ(16u, desc.Height);
  ID3D11RenderTargetView* view = nullptr;
  ASSERT_EQ(S_OK, device->CreateRenderTargetView(buffer, nullptr, &view));
  // Each part is a whole number of 255ths: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153. The
  // bytes can then be compared exactly, with no rounding allowance.
  const float colour[4] = {0.2f, 0.4f, 0.6f, 1.0f};
  context->ClearRenderTargetView(view, colour);
  EXPECT_EQ(S_OK, chain->Present(0, 0));
  // The window's framebuffer, where the present left the context, has
  // colour only: depth and stencil are the stand-in's own textures.
  GLint depthType = -1, stencilType = -1;
  // Framebuffer 0 is the default framebuffer of whichever context is current, so this has to
  // follow the present directly. The -1 start values keep a call that wrote nothing from passing
  // as GL_NONE.
  glGetNamedFramebufferAttachmentParameteriv(0, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
  glGetNamedFramebufferAttachmentParameteriv(0, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &stencilType);
  EXPECT_EQ(GL_NONE, depthType);
  EXPECT_EQ(GL_NONE, stencilType);
  // The CPU can map a staging texture for reading, and such a texture may have no bind flags. The
  // rest of the description stays as it is because CopyResource needs the same size and format on
  // both sides.
  D3D11_TEXTURE2D_DESC stagingDesc = desc;
  stagingDesc.Usage = D3D11_USAGE_STAGING;
  stagingDesc.BindFlags = 0;
  stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  ID3D11Texture2D* staging = nullptr;
  ASSERT_EQ(S_OK, device->CreateTexture2D(&stagingDesc, nullptr, &staging));
  context->CopyResource(staging, buffer);
  D3D11_MAPPED_SUBRESOURCE mapped{};
  ASSERT_EQ(S_OK, context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped));
  // The last pixel of the 32 by 16 buffer: row 15, column 31. Rows are stepped by RowPitch, which
  // may be larger than the 128 bytes the pixels of a row take.
  const auto* pixel = static_cast<const std::uint8_t*>(mapped.pData) + 15 * mapped.RowPitch + 31 * 4;
  EXPECT_EQ(51, pixel[0]);
  EXPECT_EQ(102, pixel[1]);
  EXPECT_EQ(153, pixel[2]);
  context->Unmap(staging, 0);
  staging->Release();
  view->Release();
  buffer->Release();
  chain->Release();
}

// The pixels (RGBA, rows top first) of a texture, through a staging copy.
std::vector<std::uint8_t> ReadPixels(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Texture2D* texture) {
  // Works for formats of four bytes a pixel. An empty result means that the staging texture could
  // not be made or mapped, so callers check for it before indexing.
  D3D11_TEXTURE2D_DESC desc{};
  texture->GetDesc(&desc);
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  ID3D11Texture2D* staging = nullptr;
  std::vector<std::uint8_t> pixels;
  if (device->CreateTexture2D(&desc, nullptr, &staging) != S_OK) return pixels;
  context->CopyResource(staging, texture);
  D3D11_MAPPED_SUBRESOURCE mapped{};
  if (context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped) == S_OK) {
    // Copies row by row to drop any padding the pitch adds. In the result, pixel (x, y) starts at
    // (y * Width + x) * 4.
    for (UINT y = 0; y < desc.Height; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(mapped.pData) + y * mapped.RowPitch;
      pixels.insert(pixels.end(), row, row + desc.Width * 4);
    }
    context->Unmap(staging, 0);
  }
  staging->Release();
  return pixels;
}

// Presents leave the renderer's context on the presenting window; when that
// window goes, the context moves back to its helper and keeps drawing.
TEST_F(DXGITest, PresentsStayOnTheWindowUntilItIsDestroyed) {
  HWND second = CreateWindowExW(0, u"DXGITestWindow", u"second", WS_OVERLAPPEDWINDOW, 0, 0, 32, 16, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(nullptr, second);
  // The context that SetUp's device left current. The later checks compare against it to show that
  // one context serves both windows and outlives the second.
  const SDL_GLContext context0 = SDL_GL_GetCurrentContext();
  ASSERT_NE(nullptr, context0);
  DXGI_SWAP_CHAIN_DESC desc{};
  desc.BufferDesc = {32, 16, {60, 1}, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 0};
  desc.SampleDesc = {1, 0};
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 2;
  desc.OutputWindow = second;
  desc.Windowed = TRUE;
  IDXGISwapChain* chain = nullptr;
  ASSERT_EQ(S_OK, factory->CreateSwapChain(device, &desc, &chain));
  // The window was made without OpenGL; the swap chain made it again with it.
  SDL_Window* secondSdl = User_GetSDLWindow(second);
  // The SDL window is asked for after the chain is made, so the pointer is that of the remade
  // window.
  EXPECT_TRUE(SDL_GetWindowFlags(secondSdl) & SDL_WINDOW_OPENGL);
  // The second present finds the window already current, and the third changes the sync interval;
  // neither may switch the window or the context.
  for (UINT interval : {0u, 0u, 1u}) {
    EXPECT_EQ(S_OK, chain->Present(interval, 0));
    EXPECT_EQ(secondSdl, SDL_GL_GetCurrentWindow());
    EXPECT_EQ(context0, SDL_GL_GetCurrentContext());
  }
  // A second chain on the fixture's window makes the presents alternate, so the context has to
  // move there and back.
  IDXGISwapChain* first = SwapChain(32, 16);
  EXPECT_EQ(S_OK, first->Present(0, 0));
  EXPECT_EQ(User_GetSDLWindow(window), SDL_GL_GetCurrentWindow());
  EXPECT_EQ(S_OK, chain->Present(0, 0));
  EXPECT_EQ(secondSdl, SDL_GL_GetCurrentWindow());
  chain->Release();
  DestroyWindow(second);
  // The pointer is only compared as an address here; its window is gone.
  EXPECT_NE(secondSdl, SDL_GL_GetCurrentWindow());
  EXPECT_EQ(context0, SDL_GL_GetCurrentContext());
  // The device still draws and reads back.
  ID3D11Texture2D* buffer = nullptr;
  ASSERT_EQ(S_OK, first->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&buffer)));
  ID3D11RenderTargetView* view = nullptr;
  ASSERT_EQ(S_OK, device->CreateRenderTargetView(buffer, nullptr, &view));
  const float colour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  context->ClearRenderTargetView(view, colour);
  const std::vector<std::uint8_t> pixels = ReadPixels(device, context, buffer);
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(255, pixels[0]);
  view->Release();
  buffer->Release();
  EXPECT_EQ(S_OK, first->Present(0, 0));
  first->Release();
}

// A swap chain's buffer of the window's drawable size is drawn in the window
// itself; what is read back of it equals the same clears and draws made in an
// ordinary texture: the picture the same way up, the triangle winding, the
// viewport and the scissor rectangle kept.
TEST_F(DXGITest, ABufferDrawnInItsWindowReadsBackAsATextureWould) {
  // The buffer must match the real drawable size to be drawn in the window, so SDL is asked
  // instead of trusting the 64 by 48 given at creation. The lower bounds keep the halves and
  // eighths used below from collapsing to nothing.
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(User_GetSDLWindow(window), &width, &height);
  ASSERT_GT(width, 8);
  ASSERT_GT(height, 8);
  IDXGISwapChain* chain = SwapChain(UINT(width), UINT(height));
  ID3D11Texture2D* targets[2] = {};
  ASSERT_EQ(S_OK, chain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&targets[0])));
  D3D11_TEXTURE2D_DESC plainDesc{};
  targets[0]->GetDesc(&plainDesc);
  ASSERT_EQ(S_OK, device->CreateTexture2D(&plainDesc, nullptr, &targets[1]));

  // A green clockwise strip over the upper half of clip space.
  D3D11StripDraw strip;
  // The corners run top left, top right, bottom left, bottom right. Clockwise is front-facing by
  // default and back faces are culled, so a picture turned over without its winding being
  // corrected would lose the strip.
  ASSERT_TRUE(strip.Make(device, {-1, 1, 1, 1, -1, 0, 1, 0}, 0.0f, 1.0f, 0.0f));
  // Equal to the default rasterizer state except that the scissor test is on.
  D3D11_RASTERIZER_DESC scissored{D3D11_FILL_SOLID, D3D11_CULL_BACK, FALSE, 0, 0.0f, 0.0f, TRUE, TRUE, FALSE, FALSE};
  ID3D11RasterizerState* scissor = nullptr;
  ASSERT_EQ(S_OK, device->CreateRasterizerState(&scissored, &scissor));

  std::vector<std::uint8_t> pictures[2];
  // Pass 0 draws in the chain's buffer and pass 1 repeats the same calls in the plain texture.
  for (int t = 0; t < 2; ++t) {
    ID3D11RenderTargetView* view = nullptr;
    ASSERT_EQ(S_OK, device->CreateRenderTargetView(targets[t], nullptr, &view));
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    context->ClearRenderTargetView(view, grey);
    strip.Bind(context);
    context->OMSetRenderTargets(1, &view, nullptr);
    // The whole target, then a viewport in the lower right quarter cut by a
    // scissor rectangle across the middle.
    D3D11_VIEWPORT whole{0, 0, float(width), float(height), 0, 1};
    context->RSSetViewports(1, &whole);
    context->RSSetState(nullptr);
    context->Draw(strip.VertexCount(), 0);
    // With a 64 by 48 target, the viewport starts at (32, 24) and the strip fills its upper half,
    // rows 24 to 35. The scissor keeps rows 30 to 47 and columns 0 to 47, leaving columns 32 to 47
    // of rows 30 to 35. The patch is off centre both ways, so a viewport or scissor flipped
    // wrongly shows up.
    D3D11_VIEWPORT quarter{float(width / 2), float(height / 2), float(width / 2), float(height / 2), 0, 1};
    const RECT cut{0, height * 5 / 8, width * 3 / 4, height};
    context->RSSetViewports(1, &quarter);
    context->RSSetScissorRects(1, &cut);
    context->RSSetState(scissor);
    context->Draw(strip.VertexCount(), 0);
    // The context holds a reference to a bound target, so it is unbound before the view is
    // released.
    context->OMSetRenderTargets(0, nullptr, nullptr);
    pictures[t] = ReadPixels(device, context, targets[t]);
    view->Release();
  }
  // Two empty pictures would compare equal, so a failed readback is ruled out first.
  ASSERT_FALSE(pictures[1].empty());
  EXPECT_TRUE(pictures[0] == pictures[1]);
  // Offset 1 is the green byte of the first pixel. The bottom left check reads red, where the grey
  // clear gives 0.5 * 255 = 127.5, stored as 128, and the green strip would give 0. These two
  // checks catch both pictures being wrong in the same way.
  EXPECT_EQ(255, pictures[0][1]);                             // the top left is green
  EXPECT_EQ(128, pictures[0][(size_t(height) - 1) * size_t(width) * 4]);  // the bottom left grey
  EXPECT_EQ(S_OK, chain->Present(0, 0));
  scissor->Release();
  targets[1]->Release();
  targets[0]->Release();
  chain->Release();
}

TEST_F(DXGITest, ResizeNeedsTheOldBufferReleased) {
  IDXGISwapChain* chain = SwapChain(32, 16);
  ID3D11Texture2D* buffer = nullptr;
  ASSERT_EQ(S_OK, chain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&buffer)));
  // DXGI refuses a resize while a reference to a buffer is held; any code but S_OK passes here.
  EXPECT_NE(S_OK, chain->ResizeBuffers(2, 40, 20, DXGI_FORMAT_R8G8B8A8_UNORM, 0));
  buffer->Release();
  chain->Release();
  // A new chain, so that the successful resize does not depend on what the refused one left
  // behind.
  chain = SwapChain(32, 16);
  ASSERT_EQ(S_OK, chain->ResizeBuffers(2, 40, 20, DXGI_FORMAT_R8G8B8A8_UNORM, 0));
  DXGI_SWAP_CHAIN_DESC desc{};
  chain->GetDesc(&desc);
  EXPECT_EQ(40u, desc.BufferDesc.Width);
  EXPECT_EQ(20u, desc.BufferDesc.Height);
  chain->Release();
}

TEST_F(DXGITest, EntryPointsComeFromTheModuleRegistry) {
  HMODULE dxgi = LoadLibraryW(u"dxgi.dll");
  ASSERT_NE(nullptr, dxgi);
  EXPECT_NE(nullptr, GetProcAddress(dxgi, "CreateDXGIFactory1"));
  // Hides one name of one module; the lookup then returns null as it would on a system whose
  // library lacks that function.
  PlatformModule_SetMissing("dxgi.dll", "CreateDXGIFactory2", true);
  EXPECT_EQ(nullptr, GetProcAddress(dxgi, "CreateDXGIFactory2"));
  FreeLibrary(dxgi);
  HMODULE d3d11 = LoadLibraryW(u"d3d11.dll");
  ASSERT_NE(nullptr, d3d11);
  EXPECT_NE(nullptr, GetProcAddress(d3d11, "D3D11CreateDevice"));
  FreeLibrary(d3d11);
}

TEST_F(DXGITest, DeviceAnswersItsDXGIFaceWithOneReferenceCount) {
  IDXGIDevice1* face = nullptr;
  ASSERT_EQ(S_OK, device->QueryInterface(IID_IDXGIDevice1, reinterpret_cast<void**>(&face)));
  EXPECT_EQ(S_OK, face->SetMaximumFrameLatency(1));
  UINT latency = 0;
  face->GetMaximumFrameLatency(&latency);
  EXPECT_EQ(1u, latency);
  // Gives back only the reference the query added. The device must survive it, as it is queried
  // again below and released in TearDown.
  face->Release();
  PlatformCOM_SetInterfaceRefused(IID_IDXGIDevice1, true);
  EXPECT_EQ(E_NOINTERFACE, device->QueryInterface(IID_IDXGIDevice1, reinterpret_cast<void**>(&face)));
}

}  // namespace

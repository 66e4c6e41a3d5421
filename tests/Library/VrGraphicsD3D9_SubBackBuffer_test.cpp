// The sub back buffer's way into the back buffer in full screen: with a sub
// back buffer texture it is drawn as one textured quad over the scale
// rectangle, texel for pixel at the same size, and the states the quad
// changes are as they were afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "platform/d3d9/D3D9_Internal.h"
#include "tests/fixtures/D3D9GraphicsStart.h"

using namespace ViRer;

namespace {

using VrGraphicsD3D9SubBackBufferTest = D3D9GraphicsStartTest;

// A render-target surface's pixels (4 bytes each).
std::vector<DWORD> Pixels(IDirect3DSurface9* surface) {
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc);
  IDirect3DSurface9* copy = nullptr;
  std::vector<DWORD> pixels;
  if (GD3D9.Device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                nullptr) != D3D_OK)
    return pixels;
  D3DLOCKED_RECT locked{};
  if (GD3D9.Device->GetRenderTargetData(surface, copy) == D3D_OK &&
      copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    for (UINT y = 0; y < desc.Height; ++y) {
      const auto* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
      pixels.insert(pixels.end(), row, row + desc.Width);
    }
    copy->UnlockRect();
  }
  copy->Release();
  return pixels;
}

TEST_F(VrGraphicsD3D9SubBackBufferTest, TheTextureIsDrawnOverTheScaleRectangle) {
  Start();
  // Window mode draws into a sub back buffer (a texture's level).
  ASSERT_EQ(0, Graphics_D3D9_Present());
  ASSERT_NE(nullptr, GD3D9.SubBackBufferTexture);
  ASSERT_EQ(GD3D9.SubBackBufferSurface, GD3D9.State.RenderTargets[0]);
  DrawFilledBox(0, 0, kWidth, kHeight, 0x204060);
  DrawFilledBox(3, 5, 20, 17, 0xE0C010);
  DrawFilledBox(40, 30, 41, 31, 0x10F0F0);
  Graphics_D3D9_FlushAll(0);
  const D3DVIEWPORT9 viewport = GD3D9.State.Viewport;
  const int magFilter = GD3D9.State.Samplers[0].MagFilter;
  // Resolution mode 3 takes the scale rectangle from the chosen mode (the
  // others from the display's desktop).
  g_GraphicsScreen.FullScreenResolutionMode = 3;
  g_GraphicsScreen.DisplayModeWidth = kWidth;
  g_GraphicsScreen.DisplayModeHeight = kHeight;
  g_GraphicsScreen.ScalingFilter = 1;
  const RECT source{0, 0, kWidth, kHeight};
  auto* device = static_cast<D3D9Device*>(GD3D9.Device);
  const unsigned long draws = device->drawCalls;
  ASSERT_EQ(0, Graphics_D3D9_SubBackBufferToBackBuffer(&source));
  EXPECT_EQ(draws + 1, device->drawCalls);  // a quad, not a stretched copy
  EXPECT_EQ(D3DPT_TRIANGLESTRIP, device->lastDraw.type);
  EXPECT_EQ(2u, device->lastDraw.primitiveCount);

  const std::vector<DWORD> sub = Pixels(GD3D9.SubBackBufferSurface), back = Pixels(GD3D9.BackBufferSurface);
  ASSERT_EQ(size_t(kWidth) * kHeight, back.size());
  ASSERT_EQ(back.size(), sub.size());  // a 64 x 48 sub back buffer without power-of-two sizes
  for (size_t i = 0; i < back.size(); ++i) ASSERT_EQ(sub[i] & 0xFFFFFF, back[i] & 0xFFFFFF) << i;
  EXPECT_EQ(GD3D9.SubBackBufferSurface, GD3D9.State.RenderTargets[0]);
  EXPECT_EQ(0, std::memcmp(&viewport, &GD3D9.State.Viewport, sizeof viewport));
  EXPECT_EQ(magFilter, GD3D9.State.Samplers[0].MagFilter);
}

}  // namespace

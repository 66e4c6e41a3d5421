// The flip on the Direct3D 11 device presents the screen and leaves its
// picture in place: what was shown is still there to read or copy until the
// next frame draws over it.
#include <gtest/gtest.h>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"

using namespace ViRer;

namespace {

class VrGraphicsD3D11PresentTest : public GraphicsDeviceTest {};

// 0x00RRGGBB of a screen pixel.
DWORD ScreenRGB(int x, int y) {
  const RECT rect{x, y, x + 1, y + 1};
  BASEIMAGE view{};
  if (LockDrawTargetToBaseImage(&rect, &view, -1, 0, 0, 0, 0) != 0) return 0xFFFFFFFFu;
  const DWORD rgb = GetBaseImagePixelARGB(&view, 0, 0) & 0xFFFFFFu;
  UnlockDrawTargetBaseImage();
  return rgb;
}

TEST_F(VrGraphicsD3D11PresentTest, AFlipKeepsTheShownPictureForACopyAfterIt) {
  ASSERT_EQ(0, DrawRectangle(0, 0, 640, 480, MakeScreenColor(20, 120, 220), 1));
  ASSERT_EQ(0, DrawRectangle(10, 10, 20, 20, MakeScreenColor(200, 40, 10), 1));
  ASSERT_EQ(0, FlipDrawScreen());
  EXPECT_EQ(0x1478DCu, ScreenRGB(5, 5));
  EXPECT_EQ(0xC8280Au, ScreenRGB(15, 15));
  ASSERT_EQ(0, FlipDrawScreen());  // a second flip shows the same picture again
  const int copy = CreateBlankImageGraph(640, 480, 0);
  ASSERT_GE(copy, 0);
  ASSERT_EQ(0, CopyDrawTargetToGraph(0, 0, 640, 480, copy));
  ASSERT_EQ(0, ClearDrawTarget(nullptr));
  EXPECT_EQ(0u, ScreenRGB(15, 15));
  SetDrawBlending(0, 255);
  ASSERT_EQ(0, DrawGraphAt(0, 0, copy, 0));
  EXPECT_EQ(0x1478DCu, ScreenRGB(5, 5));
  EXPECT_EQ(0xC8280Au, ScreenRGB(15, 15));
  ReleaseGraphHandle(copy);
}

}  // namespace

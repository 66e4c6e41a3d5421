// The draw offset of the 2D shapes, found by drawing: a white circle whose
// edge pixels tell whether the device puts pixel centres where the offset
// of -0.5 expects them.
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_DrawPrep.h"

namespace ViRer {

namespace {

// Draws the test circle (radius 10 about 16, 16), reads the pixels just
// outside its left edge and on its right edge, and erases it; true when
// the left one stays dark and the right one is lit.
bool CircleLandsRight() {
  const DWORD white = MakeScreenColor(255, 255, 255);
  DrawCircleFigure(16, 16, 10, white, 1, 1);
  const int left = GetDrawTargetPixel(5, 16), right = GetDrawTargetPixel(26, 16);
  const int* background = g_GraphicsScreen.BackgroundColor;
  DrawRectangle(5, 5, 28, 28, MakeScreenColor(background[0], background[1], background[2]), 1);
  // White reads as 0xFFFFFFFF, the failure value too: a failed read counts
  // as lit.
  auto lit = [](int pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; };
  return !lit(left) && lit(right);
}

}  // namespace

int Graphics_D3D9_CalibrateDrawOffset() {
  Graphics_D3D9_State_RefreshAll();
  GD3D9.DrawOffsetX = -0.5f;
  GD3D9.DrawOffsetY = -0.5f;
  GD3D9.DrawOffsetFlag = 0;
  if (CircleLandsRight()) return 0;
  GD3D9.DrawOffsetX = -0.1f;
  if (!CircleLandsRight()) GD3D9.DrawOffsetX = 0.0f;
  return 0;
}

}  // namespace ViRer

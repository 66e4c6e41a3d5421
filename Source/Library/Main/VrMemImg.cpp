#include "VrMemImg.h"

namespace ViRer {

namespace {

int g_DefaultColorType = 1;

COLOR_FORMAT BuildColorData(int colorType, int alphaFlag, int paletteFlag) {
  COLOR_FORMAT format;
  if (paletteFlag) {
    MakePAL8ColorFormat(&format, alphaFlag);
  } else if (alphaFlag) {
    MakeColorFormat(&format, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  } else if (colorType == 0) {
    MakeColorFormat(&format, 16, 0xF800, 0x7E0, 0x1F, 0);
  } else {
    MakeColorFormat(&format, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  }
  return format;
}

}  // namespace

const COLOR_FORMAT* MemImg_GetColorData(int colorType, int alphaFlag, int paletteFlag) {
  // [colour type][alpha][palette], each made once.
  static const COLOR_FORMAT table[2][2][2] = {
      {{BuildColorData(0, 0, 0), BuildColorData(0, 0, 1)}, {BuildColorData(0, 1, 0), BuildColorData(0, 1, 1)}},
      {{BuildColorData(1, 0, 0), BuildColorData(1, 0, 1)}, {BuildColorData(1, 1, 0), BuildColorData(1, 1, 1)}}};
  return &table[colorType != 0][alphaFlag != 0][paletteFlag != 0];
}

int MemImg_SetDefaultColorType(int colorType) {
  g_DefaultColorType = colorType != 0;
  return 0;
}

int MemImg_GetDefaultColorType() { return g_DefaultColorType; }

}  // namespace ViRer

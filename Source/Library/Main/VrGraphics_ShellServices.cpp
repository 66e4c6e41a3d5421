// Least forms of the graphics calls of the game shell: the screen size and
// the choice of software rendering reach the graphics records, the flip
// presents the screen, drawing draws nothing, and the default font measures
// a half-width character as half its size.
#include "VrGraphics_ShellServices.h"

#include "VrGraphics.h"

#define VR_LEAST_FORM __attribute__((weak))

namespace ViRer {

namespace {
int g_LeastDefaultFontSize = 16;
}

VR_LEAST_FORM int SelectDisplayIndex(int) { return 0; }
VR_LEAST_FORM int GetDisplayCount() { return 1; }

VR_LEAST_FORM int SetDefaultFontName(const char*, int) { return 0; }
VR_LEAST_FORM int SetDefaultFontSize(int size) {
  g_LeastDefaultFontSize = size < 0 ? 16 : size;
  return 0;
}
VR_LEAST_FORM int SetDefaultFontType(int) { return 0; }
VR_LEAST_FORM int SetDefaultFontThickness(int) { return 0; }
VR_LEAST_FORM int DrawStringDefaultFont(int, int, const char*, unsigned int) { return 0; }
VR_LEAST_FORM int GetStringWidthDefaultFont(const char* text, int length) {
  int halves = 0;
  for (int i = 0; text && i < length && text[i]; ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) halves += 1;
    else if (byte >= 0xC0) halves += 2;
  }
  return halves * g_LeastDefaultFontSize / 2;
}

VR_LEAST_FORM int DeleteAllFontHandles() { return 0; }

}  // namespace ViRer

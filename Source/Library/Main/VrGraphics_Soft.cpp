// Software rendering's least forms: the screen images exist, the start
// succeeds and the present shows nothing yet.
#include "VrGraphics_Soft.h"

#include <initializer_list>

#include "VrGraphics.h"
#include "VrLog.h"
#include "VrMemImg.h"

namespace ViRer {

SOFTWARE_SCREEN_IMAGES g_SoftwareScreen;

namespace {

int MakeScreenImage(BASEIMAGE* image, int alpha) {
  int width = 0, height = 0;
  GetEffectiveScreenSize(&width, &height);
  const int colorType = g_GraphicsScreen.ColorBits == 16 ? 0 : 1;
  return MakeBaseImageOfColorFormat(width, height, MemImg_GetColorData(colorType, alpha, 0), image);
}

}  // namespace

int Graphics_Soft_InitializeFirstStage() { return 0; }
int Graphics_Soft_Present() { return 0; }

int CreateSoftwareScreenImages() {
  SOFTWARE_SCREEN_IMAGES& s = g_SoftwareScreen;
  if (MakeScreenImage(&s.Screen, 0) != 0) {
    WriteLogUTF16LE(u"仮画面用の MEMIMG の作成に失敗しました\n");
    return -1;
  }
  s.ScreenMade = 1;
  if (MakeScreenImage(&s.Auxiliary, 0) != 0) {
    WriteLogUTF16LE(u"補助用の MEMIMG の作成に失敗しました\n");
    return -1;
  }
  if (MakeScreenImage(&s.Work[0], 0) != 0 || MakeScreenImage(&s.Work[1], 1) != 0) return -1;
  const int* c = g_GraphicsScreen.BackgroundColor;
  FillBaseImage(&s.Screen, c[0], c[1], c[2], 255);
  return 0;
}

int ReleaseSoftwareScreenImages() {
  SOFTWARE_SCREEN_IMAGES& s = g_SoftwareScreen;
  for (BASEIMAGE* image : {&s.Screen, &s.Auxiliary, &s.Work[0], &s.Work[1]}) {
    if (image->pixels) FreeBaseImage(image);
    *image = BASEIMAGE{};
  }
  s.ScreenMade = 0;
  return 0;
}

}  // namespace ViRer

// Software rendering (no device) behind the dispatch layer.
#pragma once

#include "VrBaseImage.h"

namespace ViRer {

// The four screen-sized images of software rendering: the screen, the
// auxiliary image and two work images (the second with alpha).
struct SOFTWARE_SCREEN_IMAGES {
  BASEIMAGE Screen;
  BASEIMAGE Auxiliary;
  BASEIMAGE Work[2];
  int ScreenMade;
};
extern SOFTWARE_SCREEN_IMAGES g_SoftwareScreen;

int Graphics_Soft_InitializeFirstStage();
int Graphics_Soft_Present();
int CreateSoftwareScreenImages();
int ReleaseSoftwareScreenImages();

}  // namespace ViRer

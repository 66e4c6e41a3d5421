// The least forms of pictures, windows, screen effects and sound control:
// the records, and per-frame operations that leave the screen as it is.
// The operations are weak, so the modules' own definitions take their place.
#include "engine/presentation/PresentationServices.h"

#define PRESENTATION_LEAST_FORM __attribute__((weak))

ScreenStateRecord ScreenState;
SystemRuntimeState SystemRuntime;

PRESENTATION_LEAST_FORM void ClearPictureList(int) {}
PRESENTATION_LEAST_FORM void UpdatePictures() {}
PRESENTATION_LEAST_FORM void DrawPictureLayer(int) {}
PRESENTATION_LEAST_FORM void LoadPictureFile(const std::string&) {}
PRESENTATION_LEAST_FORM std::string GetPictureTextByNumber(int32_t) { return "<<NotFound>>"; }

PRESENTATION_LEAST_FORM void ClearChoiceWindow() {}
PRESENTATION_LEAST_FORM void UpdateChoiceWindow() {}
PRESENTATION_LEAST_FORM void DrawChoiceWindow() {}
PRESENTATION_LEAST_FORM void LoadWindowImages() {}

PRESENTATION_LEAST_FORM void ResetMaskScreen() {}


// The least forms of pictures, windows, screen effects and sound control:
// the records, and per-frame operations that leave the screen as it is.
// The operations are weak, so the modules' own definitions take their place.
#include "engine/presentation/PresentationServices.h"

#define PRESENTATION_LEAST_FORM __attribute__((weak))

ScreenStateRecord ScreenState;
SystemRuntimeState SystemRuntime;

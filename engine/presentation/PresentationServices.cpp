// The screen state and the system's runtime state.
#include "engine/presentation/PresentationServices.h"

ScreenStateRecord ScreenState;
SystemRuntimeState SystemRuntime;

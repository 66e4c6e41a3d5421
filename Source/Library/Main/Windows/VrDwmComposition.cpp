// Desktop composition: switched through the system-function table, only
// when the wanted state differs from the stored one.
#include "Source/Library/Main/VrGraphics_BackEndServices.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"

namespace ViRer {

namespace {
int g_CompositionOn = 0;
}  // namespace

int SetDwmComposition(int on) {
  int wanted = on ? 1 : 0;
  if (wanted == g_CompositionOn) return 0;
  g_CompositionOn = wanted;
  if (!g_WinAPI.loaded) LoadSystemFunctionTable();
  if (g_WinAPI.DwmEnableCompositionFunc) g_WinAPI.DwmEnableCompositionFunc(UINT(wanted));
  return 0;
}

}  // namespace ViRer

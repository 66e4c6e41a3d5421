// What the engine, the window code, the fonts and the filters ask of the
// graphics module: screen and device settings, draw settings, graph sizes,
// movie states, draw-target pixels and copies, and the texture formats.
#include "VrGraphics_Helpers.h"

namespace ViRer {

int GetDrawTargetHandle() { return g_DrawState.Targets[0].Target; }

int GetGraphHandleCount() { return HandleTypeManagerTable[GRAPH_HANDLE_TYPE].Num; }

}  // namespace ViRer

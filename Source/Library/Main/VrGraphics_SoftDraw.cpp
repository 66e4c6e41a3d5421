// The software side of the graph draws: the graph's view drawn into the
// software draw image with the software blend-graph image.
#include "VrGraphics.h"
#include "VrGraphics_Soft.h"

namespace ViRer {

int SoftDrawGraph(int x, int y, const GRAPH_HANDLE_RECORD* graph, int transparency) {
  MEMIMG* target = g_SoftwareScreen.DrawImage;
  if (!target || !MemImg_IsValid(target) || !graph || !MemImg_IsValid(&graph->SoftImage)) return 0;
  MemImg_Draw(target, &graph->SoftImage, x, y, transparency, g_SoftwareScreen.BlendGraphImage);
  return 0;
}

int SoftDrawGraphScaled(int x1, int y1, int x2, int y2, const GRAPH_HANDLE_RECORD* graph, int transparency) {
  MEMIMG* target = g_SoftwareScreen.DrawImage;
  if (!target || !MemImg_IsValid(target) || !graph || !MemImg_IsValid(&graph->SoftImage)) return 0;
  const RECT rect{x1, y1, x2, y2};
  MemImg_DrawScaled(target, &graph->SoftImage, &rect, transparency, g_SoftwareScreen.BlendGraphImage);
  return 0;
}

}  // namespace ViRer

// Graphs made from rectangles of other graphs and from images, the copy of
// bitmaps and images into existing graphs, and the fill of a rectangle of a
// graph.
#include "VrGraphics_Helpers.h"

#include <algorithm>

namespace ViRer {

namespace {

// x..x+width and y..y+height inside 0..limitW and 0..limitH (sums in 64
// bits, negative sizes refused).
bool RectFits(int x, int y, int width, int height, int limitWidth, int limitHeight) {
  return x >= 0 && y >= 0 && width >= 0 && height >= 0 && LONGLONG(x) + width <= limitWidth &&
         LONGLONG(y) + height <= limitHeight;
}

}  // namespace

int CreateSubGraphFromGraph(int x, int y, int width, int height, int source) {
  const GRAPH_HANDLE_RECORD* from = GetGraphRecord(source, 0);
  if (!from || width <= 0 || height <= 0 || !RectFits(x, y, width, height, from->Width, from->Height)) return -1;
  GRAPH_SETUP_PARAMS setup;
  CaptureGraphSetupParams(&setup);
  const int handle = AllocateHandle(GRAPH_HANDLE_TYPE, 0, setup.WantedHandle > 0 ? setup.WantedHandle : -1);
  if (handle == -1) return -1;
  if (DeriveGraphChecked(handle, 0, x, float(x), y, float(y), width, float(width), height, float(height), source,
                         nullptr) != 0) {
    FreeHandle(handle);
    return -1;
  }
  return handle;
}

int ReleaseGraphHandle(int handle) { return GetGraphRecord(handle, 1) ? FreeHandle(handle) : -1; }

}  // namespace ViRer

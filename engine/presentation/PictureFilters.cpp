// A picture's image filters: the private work graph that holds the filtered
// image, the filters applied to it, and the way back to the cached image.
#include <algorithm>

#include "engine/base/LibraryCalls.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/GameIni.h"

namespace {

// A drawable copy of the picture's image becomes its graph and cells; the
// cached graph and cells are kept aside (other pictures may show them).
void CopyIntoWorkGraph(Picture& picture, int alpha) {
  const int previous = LibraryCalls.GetDrawTargetHandle();
  // The width and height are those of one cell, so the whole image is cell size times divisions:
  // cells 32 wide in 4 columns give 128. The products are taken in 64 bits and capped at
  // INT32_MAX, and counts below 1 count as 1.
  const int64_t w = int64_t{picture.width} * std::max(1, picture.divisionsX);
  const int64_t h = int64_t{picture.height} * std::max(1, picture.divisionsY);
  const int work = LibraryCalls.CreateRenderTargetGraph(static_cast<int>(std::min<int64_t>(w, INT32_MAX)),
                                                        static_cast<int>(std::min<int64_t>(h, INT32_MAX)), alpha);
  picture.filterGraphHandle = work;
  LibraryCalls.SetDrawTarget(work);
  // The blend and brightness left by earlier drawing would otherwise tint or mix the copy.
  LibraryCalls.SetDrawBlending(0, 255);
  LibraryCalls.SetDrawBrightnessRGB(255, 255, 255);
  LibraryCalls.DrawGraphAt(0, 0, picture.graphHandle, 1);
  LibraryCalls.SetDrawTarget(previous);
  // The cached handles must be saved before the two assignments below replace them;
  // ReleasePictureFilters puts them back from here.
  picture.unfilteredGraphHandle = picture.graphHandle;
  picture.unfilteredDivisionHandles = picture.divisionHandles;
  picture.graphHandle = work;
  picture.divisionHandles = CutPictureCells(picture, work);
}

}  // namespace

std::vector<int32_t> CutPictureCells(const Picture& picture, int graph) {
  std::vector<int32_t> cells;
  const int32_t across = std::max(picture.divisionsX, 1), down = std::max(picture.divisionsY, 1);
  // The limit keeps a huge division from making endless handles: 100 x 100 is still cut, 101 x 100
  // returns an empty list. Cells come row by row, so with 3 columns the cell at row 2, column 1
  // has index 7.
  if (int64_t{across} * down > 10000) return cells;
  for (int32_t row = 0; row < down; ++row)
    for (int32_t column = 0; column < across; ++column)
      cells.push_back(LibraryCalls.CreateSubGraphFromGraph(column * picture.width, row * picture.height, picture.width,
                                                           picture.height, graph));
  return cells;
}

void PrepareFilterWorkGraph(Picture& picture) {
  // An existing work graph is kept, so several filters in a row build on each other's result.
  if (picture.filterGraphHandle != -1) return;
  if (!SoftModeFlag) return CopyIntoWorkGraph(picture, 1);
  // A picture that comes from a file gets its private graph by a second load, not by drawing. If
  // that load fails, filterGraphHandle stays -1 and the picture still shows its cached image.
  if (picture.screenshotKind < 1 && picture.shapeKind < 0) {
    picture.unfilteredGraphHandle = picture.graphHandle;
    picture.unfilteredDivisionHandles = picture.divisionHandles;
    if (LoadPictureGraphicUncached(picture, picture.divisionsX, picture.divisionsY, picture.fileName))
      picture.filterGraphHandle = picture.graphHandle;
    return;
  }
  CopyIntoWorkGraph(picture, 0);
}

void ApplyPictureFilter(Picture& picture, const std::vector<int32_t>& entry) {
  if (picture.shapeKind >= 0 || picture.isString || entry.empty()) return;
  PrepareFilterWorkGraph(picture);
  if (picture.filterGraphHandle == -1) return;
  const auto value = [&entry](size_t i) { return i < entry.size() ? entry[i] : 0; };
  const int32_t a = value(1), b = value(2), c = value(3), d = value(4);
  const int h = picture.graphHandle;
  switch (entry[0]) {
    case 0: {
      // The relative hue in -180..179, whatever the sign of a.
      const int32_t hue = ((a % 360) + 360) % 360;
      // For example, a = 270 gives hue 270, then 450 % 360 - 180 = -90; a = -90 ends at the same
      // -90.
      LibraryCalls.ApplyGraphFilter(h, 5, 0, (hue + 180) % 360 - 180, b, c, 0);
      break;
    }
    case 1: LibraryCalls.ApplyGraphFilter(h, 5, 1, a, b, c, 0); break;
    case 2: {
      const int32_t strength = std::clamp(a, 0, 16);
      // Strength 7 gives width 8 and 7 * 8 * 10 = 560; strength 16 gives width 32 and 2720.
      const int width = strength <= 7 ? 8 : strength <= 11 ? 16 : 32;
      LibraryCalls.ApplyGraphFilter(h, 1, width, strength * (strength + 1) * 10, 0, 0, 0);
      break;
    }
    case 3: LibraryCalls.ApplyGraphFilter(h, 6, 0, 0, 0, 0, 0); break;
    case 5:
      LibraryCalls.ApplyGraphFilter(h, 7, std::clamp(a, 0, 255), std::clamp(b, 0, 255), 100, std::clamp(c, 0, 255),
                                    std::clamp(d, 0, 255));
      break;
    default: break;
  }
}

void ReleasePictureFilters(Picture& picture) {
  if (picture.filterGraphHandle == -1) return;
  // Only the private cells and graph are released. The saved handles belong to the cache and are
  // just handed back to the picture.
  for (int32_t cell : picture.divisionHandles)
    if (cell != -1) LibraryCalls.ReleaseGraphHandle(cell);
  LibraryCalls.ReleaseGraphHandle(picture.filterGraphHandle);
  picture.graphHandle = picture.unfilteredGraphHandle;
  picture.divisionHandles = picture.unfilteredDivisionHandles;
  picture.filterGraphHandle = -1;
  picture.unfilteredGraphHandle = -1;
  picture.filters.clear();
}

// Making the pictures' graphs valid again after a device reset or a change
// of screen mode.
#include <algorithm>
#include <string>

#include "engine/presentation/MaskScreen.h"
#include "engine/base/LibraryCalls.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/ScreenStateRecord.h"

namespace {

void RenewCaptureGraphs() {
  for (int i = 0; i < 2; ++i) {
    if (ScreenState.CaptureImage[i] == -1) continue;
    // Nothing shows the old graph any more; one the device took with it is
    // refused by the handle check.
    if (ScreenState.CaptureGraph[i] >= 0) LibraryCalls.ReleaseGraphHandle(ScreenState.CaptureGraph[i]);
    ScreenState.CaptureGraph[i] = LibraryCalls.CreateGraphFromKeptSoftImage(ScreenState.CaptureImage[i]);
  }
}

// The capture source a picture shows: by its capture kind, else by its name.
std::string CaptureSourceOf(const Picture& p) {
  if (p.screenshotKind == 1) return "<MAP_SCREENSHOT>";
  if (p.screenshotKind == 2) return "<SCREENSHOT>";
  return p.fileName == "<SCREENSHOT>" || p.fileName == "<MAP_SCREENSHOT>" ? p.fileName : std::string();
}

// A picture showing a capture takes the new capture graph through the cache,
// whose entry owns the cells cut from it (the graph stays the screen
// state's), so the next restore or release frees them like any other.
void RestoreCapturePicture(Picture& p, const std::string& source) {
  const int graph = source == "<SCREENSHOT>" ? ScreenState.CaptureGraph[1] : ScreenState.CaptureGraph[0];
  if (graph == -1 || !LoadPictureGraphic(p, p.divisionsX, p.divisionsY, source)) {
    // The old cells went with the old cache entry.
    p.divisionHandles.clear();
    return;
  }
  ShrinkPictureToCut(p);
}

}  // namespace

void RestorePictureGraphics(int mode) {
  RestorePictureCache(mode);
  for (Picture& picture : GamePictures.pictures)
    if (picture.movieTime >= 0) picture.movieRestorePending = 1;
  RenewCaptureGraphs();
  if (mode == 1) {
    for (Picture& picture : GamePictures.pictures) {
      const bool filtered = DropFilterWorkGraph(picture);
      const std::string capture = CaptureSourceOf(picture);
      if (!picture.fileName.empty() && picture.fileName[0] != '<') {
        LoadPictureSource(picture);
        ShrinkPictureToCut(picture);
      } else if (!capture.empty()) {
        RestoreCapturePicture(picture, capture);
      }
      if (filtered || !picture.filters.empty()) ReapplyPictureFilters(picture);
    }
  }
  RebuildMaskScreen();
}

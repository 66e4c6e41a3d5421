// Making the pictures' graphs valid again after a device reset or a change
// of screen mode.
#include <algorithm>

#include "engine/presentation/MaskScreen.h"
#include "engine/presentation/PictureGraphics.h"
#include "engine/presentation/Pictures.h"
#include "engine/presentation/ScreenGraphics.h"

namespace {

void RenewCaptureGraphs(int mode) {
  for (int i = 0; i < 2; ++i) {
    if (ScreenState.CaptureImage[i] == -1) continue;
    // After a mode change nothing shows the old graph any more.
    if (mode == 1 && ScreenState.CaptureGraph[i] >= 0) PictureGraphics.ReleaseGraphHandle(ScreenState.CaptureGraph[i]);
    ScreenState.CaptureGraph[i] = ScreenGraphics.CreateGraphFromSoftImageHandle(ScreenState.CaptureImage[i]);
  }
}

void RestoreCapturePicture(Picture& p) {
  if (p.screenshotKind == 1) p.graphHandle = ScreenState.CaptureGraph[0];
  if (p.screenshotKind == 2) p.graphHandle = ScreenState.CaptureGraph[1];
  p.divisionHandles = CutPictureCells(p, p.graphHandle);
}

}  // namespace

void RestorePictureGraphics(int mode) {
  RestorePictureCache(mode);
  for (Picture& picture : GamePictures.pictures)
    if (picture.movieTime >= 0) picture.movieRestorePending = 1;
  RenewCaptureGraphs(mode);
  if (mode == 1) {
    for (Picture& picture : GamePictures.pictures) {
      const bool filtered = DropFilterWorkGraph(picture);
      if (!picture.fileName.empty() && picture.fileName[0] != '<') LoadPictureSource(picture);
      if (picture.screenshotKind >= 1) RestoreCapturePicture(picture);
      if (filtered || !picture.filters.empty()) ReapplyPictureFilters(picture);
    }
  }
  RebuildMaskScreen();
}

// The mask screen: the layer, its mask images, and the history replayed by
// a rebuild.
#include "engine/presentation/MaskScreen.h"

#include <algorithm>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/FileUtil.h"
#include "engine/base/LibraryCalls.h"
#include "engine/base/EngineGlobals.h"

MaskScreenRecord MaskScreen;

namespace {

// Stands in the x place of a history step to mark a reset. SetMaskImage keeps x at -9998 or above,
// so an image step cannot be taken for one.
constexpr int32_t kResetMark = -9999;

void CreateLayerOnce() {
  if (MaskScreen.layerCreated != 0) return;
  LibraryCalls.CreateMaskLayer();
  MaskScreen.layerCreated = 1;
}

// The mask image of the name, loaded once; a file that cannot be had (or a
// name that leaves the game folder) is reported once and kept as -1.
int32_t MaskImageOf(const std::string& name) {
  const auto found = MaskScreen.maskImages.find(name);
  if (found != MaskScreen.maskImages.end()) return found->second;
  const std::string path = AbsoluteDataFolder + name;
  const int32_t mask =
      IsSafeRelativePath(name, 0) && IsGameFileReadAllowed(path) ? LibraryCalls.LoadMaskImage(path.c_str()) : -1;
  if (mask == -1)
    ReportRuntimeError(
        GetMessageTextUtf8(u"■LoadGraphic error:以下のファイルが見つかりません"), name,
        GetMessageTextUtf8(u"ファイル読み込みエラー　※このままプレイを続行すると強制終了の恐れがあります"));
  // Storing -1 as well keeps a missing file from being looked for and reported at each use.
  MaskScreen.maskImages[name] = mask;
  return mask;
}

}  // namespace

// The two lists grow and restart together, so that one index finds both a step and its file name.
void RecordMaskOperation(int32_t op, int32_t a, int32_t b, int32_t c, const std::string& name) {
  if (MaskScreen.recording <= 0) return;
  if (op == 1) {
    MaskScreen.history.push_back({a, b, c});
    MaskScreen.historyNames.push_back(name);
  } else if (op == -1) {
    // A fill covers the whole layer, so the steps before it no longer matter and the history
    // shrinks to this single one.
    MaskScreen.history.assign(1, {kResetMark, -1, c});
    MaskScreen.historyNames.assign(1, "");
  }
}

void ResetMaskScreen() {
  for (const auto& [name, mask] : MaskScreen.maskImages)
    if (mask != -1) LibraryCalls.ReleaseMaskImage(mask);
  MaskScreen.maskImages.clear();
  // Without a layer there is nothing to clear, and the history stays as it is.
  if (MaskScreen.layerCreated != 1) return;
  LibraryCalls.FillMaskLayer(0);
  RecordMaskOperation(-1, -1, -1, 0, "");
}

void SetMaskImage(int32_t x, int32_t y, int32_t mode, int32_t placement, const std::string& name) {
  if (MaskScreen.layerCreated == 0) {
    CreateLayerOnce();
    // The first layer puts a reset with fill 0 at the head of the history, ahead of the image
    // steps.
    RecordMaskOperation(-1, -1, -1, 0, "");
  }
  const int32_t mask = MaskImageOf(name);
  const int scale = std::max(DisplayScale, 1);
  // Scaling and centring happen before the step is recorded, so a replay draws the stored point
  // directly. At scale 2, x 10 with a centred image 8 wide gives 20 - 4 = 16. The 64-bit sums keep
  // large operands from overflowing before the clamp.
  int64_t px = int64_t{x} * scale, py = int64_t{y} * scale;
  if (placement == 1) {
    int w = 0, h = 0;
    LibraryCalls.GetMaskImageSize(&w, &h, mask);
    px -= w / 2;
    py -= h / 2;
  }
  px = std::clamp<int64_t>(px, -9998, INT32_MAX);
  py = std::clamp<int64_t>(py, INT32_MIN, INT32_MAX);
  // Other modes neither draw nor record, though the layer and the image may already have been made
  // by now.
  if (mode != 0 && mode != 1) return;
  LibraryCalls.DrawMaskImage(static_cast<int>(px), static_cast<int>(py), mask, mode);
  RecordMaskOperation(1, static_cast<int32_t>(px), static_cast<int32_t>(py), mode, name);
}

void FillMaskScreen(int32_t fill) {
  CreateLayerOnce();
  LibraryCalls.FillMaskLayer(fill);
  RecordMaskOperation(-1, -1, -1, fill, "");
}

void RebuildMaskScreen() {
  // Recording stays off until the replay ends, so the history cannot change while it is being
  // walked.
  MaskScreen.recording = 0;
  // The names must be forgotten along with the library's images; MaskImageOf then loads each file
  // again at its first step in the replay.
  MaskScreen.maskImages.clear();
  LibraryCalls.DeleteMaskLayer();
  LibraryCalls.DeleteAllMaskImages();
  // Without this CreateLayerOnce would take the deleted layer for an existing one and return.
  MaskScreen.layerCreated = 0;
  CreateLayerOnce();
  for (size_t i = 0; i < MaskScreen.history.size(); ++i) {
    const std::array<int32_t, 3>& step = MaskScreen.history[i];
    if (step[0] == kResetMark) {
      CreateLayerOnce();
      LibraryCalls.FillMaskLayer(step[2]);
    } else {
      LibraryCalls.DrawMaskImage(step[0], step[1], MaskImageOf(MaskScreen.historyNames[i]), step[2]);
    }
  }
  MaskScreen.recording = 1;
}

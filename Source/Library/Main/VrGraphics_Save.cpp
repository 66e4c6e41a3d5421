// Reading back the pixels of a draw target as an image, and saving a
// rectangle of the draw target or of a drawable graph to an image file.
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrBaseImage_Save.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_DispatchImage.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

constexpr size_t kPathUnits = 2048;

// Nonzero while a draw target is locked. There is one lock for the whole module, so a second one
// is refused until UnlockDrawTargetBaseImage has run.
int g_Locked = 0;

bool RectInside(int left, int top, int right, int bottom, int width, int height) {
  // Right and bottom are exclusive: 0, 0, 640, 480 fits a 640 x 480 target. Empty and reversed
  // rectangles are refused.
  return left >= 0 && left < right && right <= width && top >= 0 && top < bottom && bottom <= height;
}

// The size of a target (a graph, or the screen for a negative value).
int TargetSize(int target, int mip, int* width, int* height) {
  // The screen has no mip levels, so the level is ignored here.
  if (target < 0) return GetEffectiveScreenSize(width, height);
  if (GetGraphHandleSize(target, width, height) != 0) return -1;
  return mip > 0 ? ComputeMipLevelSize(*width, *height, mip, width, height) : 0;
}

// Types 0 to 3 are BMP, JPEG, PNG and DDS. Another type writes nothing and returns 0, which the
// callers pass on as success.
int WriteImage(BASEIMAGE* image, const WCHAR* path, int type, int quality, int sampling2x1, int pngLevel) {
  switch (type) {
    case 0: return SaveBaseImageAsBmp(path, image);
    case 1: return SaveBaseImageAsJpeg(path, image, quality, sampling2x1);
    case 2: return SaveBaseImageAsPng(path, image, pngLevel);
    case 3: return SaveBaseImageAsDds(path, image, 0, 1);
    default: return 0;
  }
}

// Locks the rectangle, writes it and unlocks; the writer's result.
int SaveTargetRect(int target, const RECT& rect, const WCHAR* path, int type, int quality, int sampling2x1,
                   int pngLevel) {
  BASEIMAGE image{};
  // The image is a view of the locked pixels, so it is valid only up to the unlock below.
  if (LockDrawTargetToBaseImage(&rect, &image, target, 0, 0, 0, 0) != 0) return -1;
  const int result = WriteImage(&image, path, type, quality, sampling2x1, pngLevel);
  // Reached when the writer failed too; without it the lock would stay set and every later one
  // would be refused.
  UnlockDrawTargetBaseImage();
  return result < 0 ? -1 : 0;
}

constexpr const char* kSourceFile = "..\\..\\..\\..\\Source\\Library\\Main\\VrGraphics_Save";

void FreeImages(BASEIMAGE* images, int count) {
  // Goes over the whole array even after a read failed half way; the entries not reached are still
  // zero from the allocation.
  for (int i = 0; i < count; ++i) FreeBaseImage(&images[i]);
  FreeTrackedMemory(images);
}

// Every face and mip level of a whole texture graph into one DDS file.
int SaveWholeGraphAsDds(const GRAPH_IMAGE_SOURCE* source, const WCHAR* path) {
  const int faces = source->Format.CubeMap ? 6 : 1;
  // A count of 0 is taken as one level.
  const int mips = source->MipCount > 1 ? source->MipCount : 1;
  auto* images =
      static_cast<BASEIMAGE*>(AllocTrackedMemoryZero(sizeof(BASEIMAGE) * size_t(faces * mips), kSourceFile, __LINE__));
  if (!images) {
    WriteLogFmtW(
        u"描画対象にできるグラフィックハンドル保存処理で使用する BASEIMAGE "
        u"構造体配列を保存するためのメモリの確保に失敗しました\n");
    return -1;
  }
  // All levels of one face lie together, at face * mips + mip. A cube with 3 levels has 18 images,
  // and face 2, level 1 is image 7.
  for (int face = 0; face < faces; ++face)
    for (int mip = 0; mip < mips; ++mip)
      if (Graphics_Dispatch_ReadTextureLevel(source, face, mip, &images[face * mips + mip]) != 0) {
        FreeImages(images, faces * mips);
        return -1;
      }
  const int result = SaveBaseImageAsDds(path, images, faces == 6, mips);
  FreeImages(images, faces * mips);
  return result;
}

}  // namespace

const COLOR_FORMAT* GetPresetColorFormat(int index) {
  static COLOR_FORMAT formats[5];
  static bool made = false;
  // Checked before the table is built, so a wrong index gives null and has no other effect.
  if (index < 0 || index > 4) return nullptr;
  if (!made) {
    MakeColorFormat(&formats[0], 16, 0xF800, 0x07E0, 0x001F, 0);
    // Five bits for each colour like the next entry, but one bit higher, which leaves the lowest
    // bit unused instead of the highest.
    MakeColorFormat(&formats[1], 16, 0xF800, 0x07C0, 0x003E, 0);
    MakeColorFormat(&formats[2], 16, 0x7C00, 0x03E0, 0x001F, 0);
    // This entry has red in the lowest byte and the next one has blue there; both leave the top
    // byte without a mask.
    MakeColorFormat(&formats[3], 32, 0x0000FF, 0x00FF00, 0xFF0000, 0);
    MakeColorFormat(&formats[4], 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    made = true;
  }
  return &formats[index];
}

// Opens a rectangle of a target as an image. A target of -1 means the current draw target, other
// negative values the screen. On success the caller must call UnlockDrawTargetBaseImage once it is
// done with the pixels; on -1 there is nothing to unlock. The last two arguments are not used.
int LockDrawTargetToBaseImage(const RECT* rect, BASEIMAGE* image, int target, int surface, int mip, int, int) {
  if (!rect || !image || g_Locked) return -1;
  // The surface and level of the current target replace the ones passed in, so this has to come
  // before they are clamped and measured.
  if (target == -1) {
    target = g_DrawState.Targets[0].Target;
    surface = g_DrawState.Targets[0].SurfaceIndex;
    mip = g_DrawState.Targets[0].MipLevel;
  }
  surface = surface < 0 ? 0 : surface;
  mip = mip < 0 ? 0 : mip;
  int width = 0, height = 0;
  if (TargetSize(target, mip, &width, &height) != 0) return -1;
  // The rectangle is checked against the size of the chosen mip level, not of the whole graph.
  if (!RectInside(rect->left, rect->top, rect->right, rect->bottom, width, height)) return -1;
  const GRAPH_HANDLE_RECORD* graph = target < 0 ? nullptr : GetGraphRecord(target, 0);
  // A back end that has nothing to lock leaves the view without pixels.
  *image = BASEIMAGE{};
  if (Graphics_Dispatch_LockDrawTarget(rect, image, graph, surface, mip, 0) != 0 || !image->pixels) return -1;
  // Set only when there are pixels to work on, so the unlock matches a lock that succeeded.
  g_Locked = 1;
  return 0;
}

int UnlockDrawTargetBaseImage() {
  // Calling this with nothing locked does no harm and returns 0.
  if (g_Locked) Graphics_Dispatch_UnlockDrawTarget();
  g_Locked = 0;
  return 0;
}

int CopyTargetRectThroughPixelView(int source, const RECT* rect, int x, int y, int destination) {
  BASEIMAGE view{};
  // To the pixel view -1 is the current draw target: any negative source is
  // the screen here.
  if (LockDrawTargetToBaseImage(rect, &view, source < 0 ? DRAW_TARGET_BACK : source, 0, 0, 0, 0) != 0) return -1;
  // The view holds just the locked rectangle, so it is copied from its own origin; the place on
  // the destination comes from x and y.
  const RECT whole{0, 0, view.width, view.height};
  // The transfer reads the locked pixels and must be finished before the unlock.
  const int result = BltBaseImageToGraphImage(&whole, x, y, destination, &view, nullptr, 0, 0, 0, nullptr);
  UnlockDrawTargetBaseImage();
  return result < 0 ? -1 : 0;
}

int SaveDrawTargetToFileW(int left, int top, int right, int bottom, const WCHAR* path, int type, int quality,
                          int sampling2x1, int pngLevel) {
  if (!path) return -1;
  const RENDER_TARGET_SLOT& slot = g_DrawState.Targets[0];
  int width = 0, height = 0;
  // Measured at the level being drawn to: a 256 x 256 graph drawn at level 1 accepts rectangles up
  // to 128 x 128.
  if (TargetSize(slot.Target, slot.MipLevel, &width, &height) != 0) return -1;
  if (!RectInside(left, top, right, bottom, width, height)) return -1;
  const RECT rect{left, top, right, bottom};
  // With -1 the lock looks up the same target slot again and so also gets its surface and mip
  // level.
  return SaveTargetRect(-1, rect, path, type, quality, sampling2x1, pngLevel);
}

int SaveDrawTargetToFile(int left, int top, int right, int bottom, const char* path, int type, int quality,
                         int sampling2x1, int pngLevel) {
  WCHAR wide[kPathUnits];
  // A name that cannot be converted ends the call before any target is touched.
  if (!path || FilePathToWide(path, wide, kPathUnits) < 0) return -1;
  return SaveDrawTargetToFileW(left, top, right, bottom, wide, type, quality, sampling2x1, pngLevel);
}

int SaveDrawTargetAsJpeg(int left, int top, int right, int bottom, const char* path, int quality, int sampling2x1) {
  // The PNG level is not read for type 1, so its value does not matter here.
  return SaveDrawTargetToFile(left, top, right, bottom, path, 1, quality, sampling2x1, -1);
}

int SaveDrawableGraphToFileW(int graph, int left, int top, int right, int bottom, const WCHAR* path, int type,
                             int quality, int sampling2x1, int pngLevel) {
  int width = 0, height = 0;
  if (!path || !GetGraphRecord(graph, 0) || GetGraphHandleSize(graph, &width, &height) != 0) return -1;
  if (!RectInside(left, top, right, bottom, width, height)) return -1;
  const GRAPH_IMAGE_SOURCE* source = GetGraphRecord(graph, 0)->Source;
  // Locking gives one surface at one level. A DDS of the whole graph on a single texture is
  // therefore read back level by level, which keeps its mips and cube faces. A partial rectangle
  // or a graph split over textures goes the common way and gets one level.
  if (type == 3 && left == 0 && top == 0 && right == width && bottom == height && source &&
      source->Format.Textures && source->TextureCount == 1)
    return SaveWholeGraphAsDds(source, path);
  const RECT rect{left, top, right, bottom};
  return SaveTargetRect(graph, rect, path, type, quality, sampling2x1, pngLevel);
}

int SaveDrawableGraphToFile(int graph, int left, int top, int right, int bottom, const char* path, int type,
                            int quality, int sampling2x1, int pngLevel) {
  WCHAR wide[kPathUnits];
  if (!path || FilePathToWide(path, wide, kPathUnits) < 0) return -1;
  return SaveDrawableGraphToFileW(graph, left, top, right, bottom, wide, type, quality, sampling2x1, pngLevel);
}

int SaveDrawableGraphAsPng(int graph, int left, int top, int right, int bottom, const char* path, int level) {
  // The 80 and the 1 are the JPEG settings, which type 2 does not read.
  return SaveDrawableGraphToFile(graph, left, top, right, bottom, path, 2, 80, 1, level);
}

}  // namespace ViRer

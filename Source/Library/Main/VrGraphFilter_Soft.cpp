// The software filters' frame: the read-back of a graph region into an
// ARGB8 image, the work images around each filter and their write-back.
#include <algorithm>

#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"

namespace ViRer {

namespace {

// Copies the locked rectangle (in the graph's or screen's coordinates) to
// (x, y) of `out`; false when the lock fails.
bool CopyLockedRect(int handle, const RECT& rect, int x, int y, BASEIMAGE* out) {
  BASEIMAGE locked{};
  if (LockDrawTargetToBaseImage(&rect, &locked, handle, 0, 0, 1, 0) != 0) return false;
  // The locked image begins at the rectangle's own corner, hence the blit from (0, 0). The unlock
  // must follow every successful lock.
  BlitBaseImage(0, 0, locked.width, locked.height, x, y, &locked, out);
  UnlockDrawTargetBaseImage();
  return true;
}

// Reads a textured graph piece by piece: every texture part that overlaps
// the rectangle is locked on its own.
bool CopyTexturePieces(int handle, const GRAPH_HANDLE_RECORD& graph, const RECT& rect, BASEIMAGE* out) {
  const GRAPH_IMAGE_SOURCE& source = *graph.Source;
  for (int i = 0; i < source.TextureCount; ++i) {
    const GRAPH_IMAGE_TEXTURE& piece = source.Textures[i];
    // Moves the piece from source image coordinates to the graph's own, in which rect is given. A
    // piece at X 512 in a graph whose UseX is 256 starts at 256.
    const int px = piece.X - graph.UseX, py = piece.Y - graph.UseY;
    const RECT overlap{std::max<LONG>(rect.left, px), std::max<LONG>(rect.top, py),
                       std::min<LONG>(rect.right, px + piece.UsedWidth),
                       std::min<LONG>(rect.bottom, py + piece.UsedHeight)};
    // Pieces that miss the rectangle give an empty or inverted overlap and must not be locked.
    if (overlap.right <= overlap.left || overlap.bottom <= overlap.top) continue;
    if (!CopyLockedRect(handle, overlap, overlap.left - rect.left, overlap.top - rect.top, out)) return false;
  }
  return true;
}

// Clearing the pointer makes a second call do nothing, so the clean-up functions can run whichever
// images were made.
void FreeIfHeld(BASEIMAGE* image) {
  if (image->pixels) FreeBaseImage(image);
  image->pixels = nullptr;
}

}  // namespace

int ReadGraphRegionToBaseImage(int handle, BASEIMAGE* out, const RECT* rect) {
  const GRAPH_HANDLE_RECORD* graph = nullptr;
  // The back buffer has no graph record; graph stays null, which also selects the single lock
  // below.
  if (handle != DRAW_TARGET_BACK && !(graph = GetGraphRecord(handle, 0))) return -1;
  RECT whole{0, 0, 0, 0};
  if (!rect) {
    int w = 0, h = 0;
    if (GetGraphHandleSize(handle, &w, &h) != 0) return -1;
    whole.right = w, whole.bottom = h;
    rect = &whole;
  }
  if (MakeARGB8BaseImage(rect->right - rect->left, rect->bottom - rect->top, out) != 0) return -1;
  const bool pieces = graph && graph->Source && Graphics_Dispatch_DrawsWithTextures() && graph->Source->Format.Textures &&
                      graph->Source->TextureCount > 0;
  const bool read = pieces ? CopyTexturePieces(handle, *graph, *rect, out) : CopyLockedRect(handle, *rect, 0, 0, out);
  if (read) return 0;
  // The caller owns the image only when 0 is returned; a partly filled one is released here.
  FreeBaseImage(out);
  return -1;
}

int BeginSoftwareFilter(GRAPH_FILTER_JOB* job, int freshDestination, int width, int height, const RECT* rect) {
  const RECT sourceRect{job->SrcX1, job->SrcY1, job->SrcX2, job->SrcY2};
  const RECT& read = rect ? *rect : sourceRect;
  job->WorkWidth = read.right - read.left;
  job->WorkHeight = read.bottom - read.top;
  // Both sizes must be non-negative to replace the work size, and the region read stays as it was.
  // A 64 by 64 source scaled down by 4 is read in full but gets a 16 by 16 destination.
  if (width >= 0 && height >= 0) job->WorkWidth = width, job->WorkHeight = height;
  // Cleared before the first step that can fail, since the clean-up decides by these pointers what
  // to free.
  job->SourceImage.pixels = job->BlendImage.pixels = job->DestImage.pixels = nullptr;
  if (ReadGraphRegionToBaseImage(job->SourceHandle, &job->SourceImage, &read) != 0) return -1;
  const RECT destination{job->DestX, job->DestY, job->DestX + job->WorkWidth, job->DestY + job->WorkHeight};
  // A filter that writes every pixel can take a fresh image; otherwise the current destination
  // pixels are read in, so those it skips survive the write-back.
  const int made = freshDestination ? MakeARGB8BaseImage(job->WorkWidth, job->WorkHeight, &job->DestImage)
                                    : ReadGraphRegionToBaseImage(job->DestHandle, &job->DestImage, &destination);
  if (made == 0) return 0;
  // A failed read has already freed this image, so the pointer is dropped before the clean-up
  // could free it again.
  job->DestImage.pixels = nullptr;
  AbandonSoftwareFilter(job);
  return -1;
}

// Ends a job without writing to the destination, as the blur does when its temporary image cannot
// be made.
void AbandonSoftwareFilter(GRAPH_FILTER_JOB* job) {
  FreeIfHeld(&job->SourceImage);
  FreeIfHeld(&job->BlendImage);
  FreeIfHeld(&job->DestImage);
}

int EndSoftwareFilter(GRAPH_FILTER_JOB* job) {
  FreeIfHeld(&job->SourceImage);
  FreeIfHeld(&job->BlendImage);
  if (!job->DestImage.pixels) return 0;
  if (job->DestHandle == DRAW_TARGET_BACK) {
    int mode = 0, parameter = 0;
    // The caller's blend state is saved and put back around the draw, because the write-back needs
    // its own mode.
    GetDrawBlending(&mode, &parameter);
    SetDrawBlending(14, 255);
    DrawBaseImageViaTempGraph(job->DestX, job->DestY, &job->DestImage);
    SetDrawBlending(mode, parameter);
  } else {
    // This rectangle is in the work image's coordinates; DestX and DestY place it in the graph.
    const RECT whole{0, 0, job->WorkWidth, job->WorkHeight};
    BltBaseImageToGraphImage(&whole, job->DestX, job->DestY, job->DestHandle, &job->DestImage, nullptr, 0, 0, 0,
                             nullptr);
  }
  FreeIfHeld(&job->DestImage);
  return 0;
}

void FilterColorBytes(const float* rgba, int premultiplied, BYTE* bgra) {
  // Limited before the conversion, so that no value leaves the int range.
  const auto byteOf = [](float value) { return ClampByte(int(std::clamp(value * 255.0f, -1.0f, 256.0f))); };
  // Alpha is converted along with the colours because premultiplying needs it as a byte. The input
  // order is R, G, B, A and the output B, G, R, A. Fractions are dropped: 0.5 gives 127.
  const int r = byteOf(rgba[0]), g = byteOf(rgba[1]), b = byteOf(rgba[2]), a = byteOf(rgba[3]);
  bgra[0] = BYTE(premultiplied ? Premultiply(b, a) : b);
  bgra[1] = BYTE(premultiplied ? Premultiply(g, a) : g);
  bgra[2] = BYTE(premultiplied ? Premultiply(r, a) : r);
  bgra[3] = BYTE(a);
}

}  // namespace ViRer

// Whole-image operations: blits, clears and fills, circles, mirroring,
// views, premultiplied alpha and mip halving.
#include <algorithm>
#include <cstring>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

// Does no bounds check, so callers clip first. The widening to ptrdiff_t keeps the row offset of a
// large image from overflowing int.
inline BYTE* PixelAt(const BASEIMAGE* image, int x, int y) {
  return image->pixels + static_cast<ptrdiff_t>(y) * image->pitch +
         static_cast<ptrdiff_t>(x) * image->format.bytesPerPixel;
}

// Stores the lowest byte first whatever the machine's byte order: 0x112233 in 3 bytes becomes 33
// 22 11. At most 4 bytes, as a larger shift is undefined.
inline void PutValue(BYTE* p, int bytes, DWORD v) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// The inverse of PutValue; bytes that are not read stay zero in the result.
inline DWORD GetValue(const BYTE* p, int bytes) {
  DWORD v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<DWORD>(p[i]) << (8 * i);
  return v;
}

// Writes value into count pixels from p (pixel sizes 1 to 4).
void PutRun(BYTE* p, int bytes, int count, DWORD value) {
  for (int i = 0; i < count; ++i, p += bytes) PutValue(p, bytes, value);
}

// Cuts the rectangle to the image; false when nothing is left or the
// rectangle is refused.
bool CutRect(const BASEIMAGE* image, int& x, int& y, int& width, int& height) {
  if (x >= image->width || width <= 0 || y >= image->height || height <= 0) return false;
  // The part left of the image is taken off the width before x is reset. On an image 10 wide, x -5
  // and width 20 become x 0 and width 15, then 10.
  if (x < 0) {
    width += x;
    x = 0;
  }
  if (y < 0) {
    height += y;
    y = 0;
  }
  width = std::min(width, image->width - x);
  height = std::min(height, image->height - y);
  // A rectangle wholly left of or above the image ends up here with no size left: x -20 and width
  // 10 give width -10.
  return width > 0 && height > 0;
}

// Rectangle fill with a packed value (or, with clear, zero bytes).
int WriteRect(BASEIMAGE* image, int x, int y, int width, int height, bool clear, DWORD value) {
  // Repeats the first test of CutRect to tell two results apart: a rectangle without size or
  // starting past the right or bottom edge is -1, one that lies wholly off the left or top is 0
  // and draws nothing.
  if (x >= image->width || width <= 0 || y >= image->height || height <= 0) return -1;
  if (!CutRect(image, x, y, width, height)) return 0;
  const int bytes = image->format.bytesPerPixel;
  for (int row = 0; row < height; ++row) {
    BYTE* p = PixelAt(image, x, y + row);
    if (clear) {
      // Zero bytes need no packing, so a clear works for every pixel size, while a fill writes
      // only pixels of 1 to 4 bytes.
      std::memset(p, 0, static_cast<size_t>(width) * bytes);
    } else if (bytes >= 1 && bytes <= 4) {
      PutRun(p, bytes, width, value);
    }
  }
  return 0;
}

// For one-byte pixels r is itself the byte to store, and g, b and a are ignored.
DWORD FillValue(const BASEIMAGE* image, int r, int g, int b, int a) {
  return image->format.bytesPerPixel == 1 ? static_cast<DWORD>(r & 0xFF)
                                          : PackColorForFormat(&image->format, r, g, b, a);
}

// Point and span plotting of the circle drawer.
struct CirclePen {
  BASEIMAGE* image;
  DWORD value;
  int bytes;
  // One byte per image row, nonzero once the row has been drawn. Only Span uses it, so the outline
  // leaves it null.
  BYTE* marks;

  // Clips each point by itself, so a circle may lie partly or wholly outside the image.
  void Plot(int px, int py) const {
    if (px >= 0 && px < image->width && py >= 0 && py < image->height) PutValue(PixelAt(image, px, py), bytes, value);
  }
  // Fills x1 to x2, both included. The first visible span of a row wins and later ones are
  // dropped, so the caller must offer the widest first.
  void Span(int x1, int x2, int yy) const {
    if (yy < 0 || yy >= image->height || marks[yy] || x1 > image->width - 1 || x2 < 0) return;
    marks[yy] = 1;
    const int from = std::max(x1, 0), to = std::min(x2, image->width - 1);
    // Both ends are included, hence the + 1.
    PutRun(PixelAt(image, from, yy), bytes, to - from + 1, value);
  }
};

// Integer circle drawing: one eighth is computed and mirrored to the other seven. The sign of d
// decides whether y shrinks as x grows.
void DrawOutline(const CirclePen& pen, int cx, int cy, int radius) {
  pen.Plot(cx - radius, cy);
  pen.Plot(cx + radius, cy);
  pen.Plot(cx, cy + radius);
  pen.Plot(cx, cy - radius);
  // The four axis points are the step for x = 0, so d and y are moved on to x = 1 here. With
  // radius 3, d goes from -3 to 3 and y stays 3.
  int d = 3 - 2 * radius, y;
  if (d < 0) {
    y = radius;
    d += 6;
  } else {
    y = radius - 1;
    d += 10 - 4 * radius;
  }
  // Radius 3 continued: x 1, y 3 plots its points, d becomes 5 and y 2; x 2, y 2 plots the
  // diagonal points and the loop ends. For radius 0 or 1 it does not run at all.
  for (int x = 1; y >= x; ++x) {
    const int pts[8][2] = {{-y, x}, {y, x}, {-y, -x}, {y, -x}, {-x, y}, {x, y}, {-x, -y}, {x, -y}};
    for (const auto& p : pts) pen.Plot(cx + p[0], cy + p[1]);
    if (d < 0) {
      d += 4 * x + 6;
    } else {
      d += 4 * (x - y) + 10;
      --y;
    }
  }
}

// Takes the same steps as DrawOutline, so the disc has the outline's edge. Radius 3 gives rows of
// 7, 7, 5 and 3 pixels from the centre outwards.
void DrawFilled(const CirclePen& pen, int cx, int cy, int radius) {
  pen.Span(cx - radius, cx + radius, cy);
  int d = 3 - 2 * radius, y;
  // True only for radius 0 and 1, where the top and bottom rows are single pixels.
  if (d >= 0) {
    pen.Span(cx, cx, cy + radius);
    pen.Span(cx, cx, cy - radius);
    y = radius - 1;
    d = 13 - 6 * radius;
  } else {
    y = radius;
    d = 9 - 2 * radius;
  }
  for (int x = 1; y >= x; ++x) {
    pen.Span(cx - y, cx + y, cy + x);
    pen.Span(cx - y, cx + y, cy - x);
    if (d >= 0) {
      // The rows at distance y are drawn only when y is about to shrink. By then x is the widest
      // for them, which the one span per row needs.
      pen.Span(cx - x, cx + x, cy + y);
      pen.Span(cx - x, cx + x, cy - y);
      // Together with the addition below this makes 4 * (x - y) + 10 with the old y, as in the
      // outline. It must therefore come before y is lowered.
      d += 4 - 4 * y;
      --y;
    }
    d += 4 * x + 6;
  }
}

void SwapPixels(BYTE* a, BYTE* b, int bytes) {
  for (int i = 0; i < bytes; ++i) std::swap(a[i], b[i]);
}

// Average of count (2 or 4) pixel values per channel mask.
DWORD AveragePixels(const COLOR_FORMAT* f, const DWORD* values, int count) {
  const DWORD masks[4] = {f->redMask, f->greenMask, f->blueMask, f->alphaMask};
  const int shifts[4] = {f->redShift, f->greenShift, f->blueShift, f->alphaShift};
  // The division is a shift: by 2 for four values, by 1 for two. Remainders are dropped.
  const int down = count == 4 ? 2 : 1;
  DWORD out = 0;
  for (int c = 0; c < 4; ++c) {
    if (masks[c] == 0) continue;
    DWORD sum = 0;
    // Each channel is moved down before adding, since four alpha values in the top byte would
    // overflow 32 bits. Reds 31, 30, 30, 30 add up to 121 and give 30.
    for (int i = 0; i < count; ++i) sum += (values[i] & masks[c]) >> shifts[c];
    out |= ((sum >> down) << shifts[c]) & masks[c];
  }
  return out;
}

}  // namespace

int BlitWholeBaseImage(int x, int y, BASEIMAGE* source, BASEIMAGE* destination) {
  return BlitBaseImage(0, 0, source->width, source->height, x, y, source, destination);
}

int BlitBaseImage(int srcX, int srcY, int width, int height, int dstX, int dstY, BASEIMAGE* source,
                  BASEIMAGE* destination) {
  // Works on single pixels, so both images are decoded first. This can change the source too,
  // which is why it is not const.
  if (DecodeCompressedBaseImage(source, 1) != 0 || DecodeCompressedBaseImage(destination, 1) != 0) return -1;
  // A negative source start moves the target by the same amount: srcX -3, width 10, dstX 0 become
  // srcX 0, width 7, dstX 3. The reset to 0 has to come last.
  if (srcX < 0) {
    width += srcX;
    dstX -= srcX;
    srcX = 0;
  }
  if (srcY < 0) {
    height += srcY;
    dstY -= srcY;
    srcY = 0;
  }
  // Done after the source correction, as it can only raise srcX and so cannot make it negative
  // again.
  if (dstX < 0) {
    width += dstX;
    srcX -= dstX;
    dstX = 0;
  }
  if (dstY < 0) {
    height += dstY;
    srcY -= dstY;
    dstY = 0;
  }
  width = std::min({width, destination->width - dstX, source->width - srcX});
  height = std::min({height, destination->height - dstY, source->height - srcY});
  // A blit that lies wholly outside is no error.
  if (width <= 0 || height <= 0) return 0;
  // Right and bottom are one past the last pixel.
  const RECT rect = {srcX, srcY, srcX + width, srcY + height};
  ConvertImagePixels(destination->pixels, destination->pitch, &destination->format, source->pixels, source->pitch,
                     &source->format, nullptr, 0, nullptr, dstX, dstY, &rect, 0, 0, 0, 0, 1);
  return 0;
}

int ClearBaseImageRect(BASEIMAGE* image, int x, int y, int width, int height) {
  return WriteRect(image, x, y, width, height, true, 0);
}

int FillBaseImageRect(BASEIMAGE* image, int x, int y, int width, int height, int r, int g, int b, int a) {
  return WriteRect(image, x, y, width, height, false, FillValue(image, r, g, b, a));
}

int FillBaseImage(BASEIMAGE* image, int r, int g, int b, int a) {
  const int bytes = image->format.bytesPerPixel;
  if (bytes < 1 || bytes > 4) return 0;
  const DWORD value = FillValue(image, r, g, b, a);
  // Goes row by row over width pixels, so bytes between rows stay untouched. That matters for a
  // view, whose rows lie inside a larger image.
  for (int y = 0; y < image->height; ++y) PutRun(PixelAt(image, 0, y), bytes, image->width, value);
  return 0;
}

int DrawCircleOnBaseImage(BASEIMAGE* image, int cx, int cy, int radius, int r, int g, int b, int a, int filled) {
  const int bytes = image->format.bytesPerPixel;
  if (bytes < 1 || bytes > 4) return 0;
  DWORD value = PackColorForFormat(&image->format, r, g, b, a);
  if (bytes == 1) value &= 0xFF;
  CirclePen pen{image, value, bytes, nullptr};
  if (!filled) {
    DrawOutline(pen, cx, cy, radius);
    return 0;
  }
  // The marks must start at zero, or Span would skip rows. The size is at least 1 even for an
  // image without rows.
  pen.marks = static_cast<BYTE*>(
      AllocTrackedMemoryZero(static_cast<size_t>(std::max(image->height, 1)), "VrBaseImage_Ops.cpp", __LINE__));
  if (!pen.marks) return -1;
  DrawFilled(pen, cx, cy, radius);
  FreeTrackedMemory(pen.marks);
  return 0;
}

int FlipBaseImageVertical(BASEIMAGE* image) {
  if (image->format.kind != 0) return -1;
  const int bytes = image->format.bytesPerPixel;
  if (bytes < 1 || bytes > 4) return 0;
  const size_t rowBytes = static_cast<size_t>(image->width) * bytes;
  // Half the rows are enough, as each swap settles two. With height 5, rows 0 and 4 and rows 1 and
  // 3 change places and row 2 stays.
  for (int i = 0; i < image->height / 2; ++i) {
    BYTE* a = PixelAt(image, 0, i);
    BYTE* b = PixelAt(image, 0, image->height - 1 - i);
    std::swap_ranges(a, a + rowBytes, b);
  }
  return 0;
}

// Expects decoded pixels, as ApplyLoadConversions provides. An empty image gives -1; pixel sizes
// other than 1 to 4 bytes are left alone with result 0.
int FlipBaseImageHorizontal(BASEIMAGE* image) {
  if (image->width == 0 || image->height == 0) return -1;
  const int bytes = image->format.bytesPerPixel;
  if (bytes < 1 || bytes > 4) return 0;
  for (int y = 0; y < image->height; ++y) {
    for (int i = 0; i < image->width / 2; ++i)
      SwapPixels(PixelAt(image, i, y), PixelAt(image, image->width - 1 - i, y), bytes);
  }
  return 0;
}

// The view shares the source's pixels and pitch. It must not outlive them, and its pixel pointer
// must not be freed. x2 and y2 are excluded.
int MakeSubBaseImageView(const BASEIMAGE* source, int x1, int y1, int x2, int y2, BASEIMAGE* view) {
  // A view shows one level: images of more levels are refused.
  if (x1 < 0 || y1 < 0 || x1 >= x2 || y1 >= y2 || x2 > source->width || y2 > source->height ||
      source->format.kind != 0 || source->mipCount > 1) {
    return -1;
  }
  *view = *source;
  view->width = x2 - x1;
  view->height = y2 - y1;
  // With pitch 64 and 4-byte pixels, x1 2 and y1 3 start the view 200 bytes in.
  view->pixels = PixelAt(source, x1, y1);
  return 0;
}

// Multiplies the colours by their alpha in place, after changing other formats to ARGB8. Needs the
// table from InitializeBaseImageModule, and must run once per image: at alpha 128 a colour 200
// becomes 100, and a second run would make it 50.
int ConvertToPremultipliedAlpha(BASEIMAGE* image) {
  // Returns before any decoding, so a compressed image without alpha stays compressed.
  if (image->format.alphaWidth == 0) return 0;
  if (DecodeCompressedBaseImage(image, 1) != 0) return -1;
  if (!IsARGB8ColorFormat(&image->format)) {
    BASEIMAGE old = *image;
    if (MakeARGB8BaseImage(old.width, old.height, image) != 0) {
      *image = old;
      return -1;
    }
    BlitBaseImage(0, 0, old.width, old.height, 0, 0, &old, image);
    FreeTrackedMemory(old.pixels);
  }
  for (int y = 0; y < image->height; ++y) {
    BYTE* p = PixelAt(image, 0, y);
    for (int x = 0; x < image->width; ++x, p += 4) {
      // One table row serves all three colours of the pixel. The alpha in byte 3 is left as it is.
      const BYTE* row = MULTIPLY_TABLE[p[3]];
      p[0] = row[p[0]];
      p[1] = row[p[1]];
      p[2] = row[p[2]];
    }
  }
  return 0;
}

// width and height are those of the source area, and each must be even or 1. The result takes half
// of each, but never less than 1.
int HalveImageForMipmap(const COLOR_FORMAT* format, BYTE* dstPixels, int dstPitch, const BYTE* srcPixels, int srcPitch,
                        int dstX, int dstY, int srcX, int srcY, int width, int height) {
  if ((width != 1 && (width & 1)) || (height != 1 && (height & 1))) return -1;
  const int depth = format->bitDepth;
  const int bytes = depth / 8;
  const bool writable = depth == 16 || depth == 32;
  auto src = [&](int x, int y) {
    return GetValue(srcPixels + static_cast<ptrdiff_t>(srcY + y) * srcPitch + static_cast<ptrdiff_t>(srcX + x) * bytes,
                    bytes);
  };
  auto dst = [&](int x, int y, DWORD v) {
    PutValue(dstPixels + static_cast<ptrdiff_t>(dstY + y) * dstPitch + static_cast<ptrdiff_t>(dstX + x) * bytes, bytes,
             v);
  };
  // A single pixel cannot shrink further and is copied. Depths other than 16 and 32 write nothing
  // here and still return 0.
  if (width == 1 && height == 1) {
    if (writable) dst(0, 0, src(0, 0));
    return 0;
  }
  if (!writable) return -1;
  // With one side at 1 there are no 2 x 2 blocks, so neighbours along the other side are averaged
  // in pairs: a column of 4 gives 2 pixels.
  if (width == 1 || height == 1) {
    const bool column = width == 1;
    for (int i = 0; i < (column ? height : width) / 2; ++i) {
      const DWORD v[2] = {column ? src(0, 2 * i) : src(2 * i, 0), column ? src(0, 2 * i + 1) : src(2 * i + 1, 0)};
      const DWORD out = AveragePixels(format, v, 2);
      column ? dst(0, i, out) : dst(i, 0, out);
    }
    return 0;
  }
  for (int jy = 0; jy < height / 2; ++jy) {
    for (int i = 0; i < width / 2; ++i) {
      const DWORD v[4] = {src(2 * i, 2 * jy), src(2 * i + 1, 2 * jy), src(2 * i, 2 * jy + 1),
                          src(2 * i + 1, 2 * jy + 1)};
      dst(i, jy, AveragePixels(format, v, 4));
    }
  }
  return 0;
}

}  // namespace ViRer

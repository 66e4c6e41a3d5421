/*
 * Gives every software image one shared base that holds the pixels, palette, pitch and format,
 * with light records pointing into it. Initialising makes a base with one reference, deriving a
 * view adds one, and terminating takes one away, the last freeing the memory. Fills and copies
 * take the start address from the record and the pitch and format from the base, so they work on
 * views too. The draw state and product tables are process-wide globals that the blend kernels
 * read, so MemImg_InitializeManage has to run before any blending and the setters before the draw
 * they affect.
 */
#include "Source/Library/Main/VrMemImg.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

// The draw area starts as an empty rectangle, the blend parameter at its maximum, bright off and
// the default colour type at 1.
MEMIMG_DRAW_STATE g_MemImgDrawState = {{0, 0, 0, 0}, 0, 255, 0xFFFFFF, 1, {}};
// Both tables hold zeros until MemImg_InitializeManage fills them.
int32_t MemImgProductTable[256][256];
int32_t MemImgSignedProductTable[256][512];

namespace {

// One block carries two tables of 256 entries at up to 4 bytes each: the palette, then its copy.
constexpr size_t kPaletteBlockSize = 2048;
constexpr size_t kPaletteSize = 1024;
// The largest pixel block an image may have: offsets into it are 32-bit.
constexpr int64_t kMaxPixelBytes = std::numeric_limits<int32_t>::max();

// A macro rather than a function, so that __FILE__ and __LINE__ name the place of the allocation.
#define MEMIMG_ALLOC(size) AllocTrackedMemory(size, __FILE__, __LINE__)
#define MEMIMG_ALLOC_ZERO(size) AllocTrackedMemoryZero(size, __FILE__, __LINE__)

// All four channels share one mask and width, so the whole pixel counts as a single value; fields
// not set here stay zero.
COLOR_FORMAT BuildChannelFormat(int bytesPerPixel, DWORD mask, int width) {
  COLOR_FORMAT format;
  std::memset(&format, 0, sizeof(format));
  format.bytesPerPixel = static_cast<BYTE>(bytesPerPixel);
  format.bitDepth = static_cast<BYTE>(bytesPerPixel * 8);
  format.redWidth = format.greenWidth = format.blueWidth = format.alphaWidth = static_cast<BYTE>(width);
  format.redMask = format.greenMask = format.blueMask = format.alphaMask = mask;
  return format;
}

COLOR_FORMAT BuildColorData(int colorType, int alphaFlag, int paletteFlag) {
  COLOR_FORMAT format;
  if (colorType == 0) {
    const int depth = paletteFlag ? 8 : alphaFlag ? 32 : 16;
    // With alpha, a type 0 pixel grows to 32 bits: the R5G6B5 word in the low half and alpha in
    // bits 16-23, which is the byte Format16::Alpha reads at p[2].
    MakeColorFormat(&format, depth, 0xF800, 0x07E0, 0x001F, paletteFlag || !alphaFlag ? 0 : 0x00FF0000);
  } else {
    const int depth = paletteFlag ? 8 : 32;
    MakeColorFormat(&format, depth, 0x00FF0000, 0x0000FF00, 0x000000FF, paletteFlag || !alphaFlag ? 0 : 0xFF000000);
  }
  return format;
}

// Sizes a row before the format is attached, so these numbers must stay in step with the depths in
// BuildColorData; MemImg_Clear steps by the format's own size.
int BytesPerPixel(int colorType, int paletteFlag, int alphaFlag) {
  if (paletteFlag) return 1;
  switch (colorType) {
    case 0: return alphaFlag ? 4 : 2;
    case 1: return 4;
    case 2: return 1;
    default: return 2;
  }
}

int32_t PitchExponent(int64_t rowBytes, int64_t pitch) {
  int64_t power = 1;
  int32_t exponent = 0;
  while (power < rowBytes) {
    power <<= 1;
    ++exponent;
  }
  return power == pitch ? exponent : -1;
}

// Frees what a base owns and the base itself.
void ReleaseBase(MEMIMG_BASE* base) {
  // Pixels supplied by the caller remain the caller's to free.
  if (!base->userMemoryFlag) FreeTrackedMemory(base->pixelMemory);
  FreeTrackedMemory(base->premultipliedCopy);
  FreeTrackedMemory(base->runTable);
  // This also releases paletteCopy, which points into the same block and must not be freed
  // separately.
  FreeTrackedMemory(base->palette);
  FreeTrackedMemory(base);
}

// Undoes a failed initialisation: the record holds no base afterwards.
int FailInitialize(MEMIMG* image, bool baseAllocatedHere) {
  MEMIMG_BASE* base = image->base;
  if (base) {
    FreeTrackedMemory(base->palette);
    base->palette = base->paletteCopy = nullptr;
    // A base that was already attached before the call stays with the record; just its palette
    // pointers are dropped.
    if (baseAllocatedHere) {
      FreeTrackedMemory(base);
      image->base = nullptr;
    }
  }
  return -1;
}

void StorePaletteEntries(MEMIMG_BASE* base, const COLOR_FORMAT& source) {
  for (int i = 0; i < 256; ++i) {
    const BYTE* e = source.palette[i];  // blue, green, red, fourth byte
    const uint32_t blue = e[0], green = e[1], red = e[2];
    if (base->colorType == 0) {
      // The low bits of each channel are cut off: red 255, green 128, blue 64 become 31, 32, 8 and
      // the word 0xFC08.
      const uint16_t word = static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
      std::memcpy(base->palette + i * 2, &word, 2);
    } else {
      const uint32_t word = red << 16 | green << 8 | blue;
      std::memcpy(base->palette + i * 4, &word, 4);
    }
  }
  // Type 0 fills 256 entries of 2 bytes, hence 512; type 1 uses the full 1024.
  std::memcpy(base->paletteCopy, base->palette, base->colorType == 0 ? 512 : kPaletteSize);
}

// A value whose bytes are all alike (black, transparent black, white) is
// a byte fill of each row.
template <typename T>
void FillRows(BYTE* first, int32_t pitch, int width, int height, T value) {
  const BYTE low = static_cast<BYTE>(value);
  bool bytesAlike = true;
  for (size_t i = 1; i < sizeof(T); ++i) bytesAlike = bytesAlike && static_cast<BYTE>(value >> (8 * i)) == low;
  for (int y = 0; y < height; ++y) {
    // Just width pixels of each row are written. The bytes from there to the pitch may belong to
    // the parent image when this is a view.
    BYTE* row = first + static_cast<int64_t>(y) * pitch;
    if (bytesAlike)
      std::memset(row, low, static_cast<size_t>(width) * sizeof(T));
    else
      std::fill_n(reinterpret_cast<T*>(row), width, value);
  }
}

}  // namespace

int MemImg_Initialize(MEMIMG* image, int width, int height, int pitch, uint32_t transparentColor, int colorType,
                      int paletteFlag, int alphaFlag, int workBufferFlag, void* userPixels) {
  (void)workBufferFlag;  // no caller asks for the work buffers
  // The mark and base are read before anything is written, so the record must be zeroed
  // beforehand.
  if (image->mark == MEMIMG_MARK) return -1;
  if (width < 0 || height < 0 || colorType < 0 || colorType > 3) return -1;
  if (colorType >= 2) paletteFlag = alphaFlag = 0;
  paletteFlag = paletteFlag != 0;
  // A palette overrules alpha, and both flags end up as exactly 0 or 1.
  alphaFlag = paletteFlag ? 0 : alphaFlag != 0;
  const int bytesPerPixel = BytesPerPixel(colorType, paletteFlag, alphaFlag);
  const int64_t rowBytes = static_cast<int64_t>(bytesPerPixel) * width;
  // The automatic pitch rounds up to 16 bytes: 33 pixels of 2 bytes take 66, giving a pitch of 80.
  const int64_t rowPitch = pitch != -1 ? pitch : (rowBytes + 15) / 16 * 16;
  // A negative pitch other than -1 fails the first test, as rowBytes is never below 0.
  if (rowPitch < rowBytes || rowPitch * height > kMaxPixelBytes) return -1;

  const bool baseAllocatedHere = image->base == nullptr;
  if (baseAllocatedHere) {
    image->base = static_cast<MEMIMG_BASE*>(MEMIMG_ALLOC_ZERO(sizeof(MEMIMG_BASE)));
    if (!image->base) return -1;
  }
  MEMIMG_BASE* base = image->base;
  *base = MEMIMG_BASE{};
  base->width = width;
  base->height = height;
  base->referenceCount = 1;
  base->transparencyFlag = 1;
  base->transparentColor = transparentColor;
  base->colorType = colorType;
  base->paletteFlag = paletteFlag;
  base->alphaFlag = alphaFlag;
  if (paletteFlag) {
    base->palette = static_cast<BYTE*>(MEMIMG_ALLOC_ZERO(kPaletteBlockSize));
    if (!base->palette) return FailInitialize(image, baseAllocatedHere);
    base->paletteCopy = base->palette + kPaletteSize;
  }
  base->pitch = static_cast<int32_t>(rowPitch);
  // An explicit pitch is measured against itself, an automatic one against the row: 120 row bytes
  // with pitch 128 give 7, 100 with pitch 112 give -1.
  base->pitchExponent = PitchExponent(pitch != -1 ? pitch : rowBytes, rowPitch);
  base->colorFormat = MemImg_GetColorData(colorType, alphaFlag, paletteFlag);
  if (userPixels) {
    // The caller's block must hold pitch x height bytes and outlive the image and all its views.
    base->pixelMemory = static_cast<BYTE*>(userPixels);
    base->userMemoryFlag = 1;
  } else {
    // Zeroed memory is not requested here, so treat the pixels as undefined until a fill or copy
    // writes them.
    base->pixelMemory = static_cast<BYTE*>(MEMIMG_ALLOC(static_cast<size_t>(rowPitch * height)));
    if (!base->pixelMemory) return FailInitialize(image, baseAllocatedHere);
  }
  image->width = width;
  image->height = height;
  // Set after the last step that can fail, so a failed call never leaves a record that
  // MemImg_IsValid accepts.
  image->mark = MEMIMG_MARK;
  image->pixels = base->pixelMemory;
  image->premultipliedPixels = base->premultipliedCopy;
  return 0;
}

int MemImg_Create(MEMIMG* image, int width, int height, int colorType) {
  *image = MEMIMG{};
  if (colorType == -1) colorType = g_MemImgDrawState.defaultColorType;
  return MemImg_Initialize(image, width, height, -1, 0, colorType, 0, 0, 0, nullptr);
}

void MemImg_Terminate(MEMIMG* image) {
  // Makes a second call on the same record do nothing, so the count drops once per record.
  if (image->mark != MEMIMG_MARK) return;
  // Parent and views may be terminated in any order, since whichever goes last frees the base.
  if (image->base && --image->base->referenceCount == 0) ReleaseBase(image->base);
  image->base = nullptr;
  image->mark = 0;
}

void MemImg_Derive(MEMIMG* view, const MEMIMG* parent, int x, int y, int width, int height) {
  // A refused rectangle leaves the view record untouched; zero it first if MemImg_IsValid is to
  // tell the outcome.
  if (x < 0 || y < 0 || width < 0 || height < 0) return;
  if (static_cast<int64_t>(x) + width > parent->width || static_cast<int64_t>(y) + height > parent->height) return;
  MEMIMG_BASE* base = parent->base;
  // Counted from the parent's own origin, so views of views nest: x 3, y 2 with pitch 64 and 4
  // bytes per pixel is 140.
  const int64_t offset =
      static_cast<int64_t>(y) * base->pitch + static_cast<int64_t>(x) * base->colorFormat->bytesPerPixel;
  view->mark = MEMIMG_MARK;
  view->width = width;
  view->height = height;
  view->pixels = parent->pixels + offset;
  view->premultipliedPixels = base->premultipliedCopy ? parent->premultipliedPixels + offset : nullptr;
  view->base = base;
  ++base->referenceCount;
}

int MemImg_IsValid(const MEMIMG* image) { return image->mark == MEMIMG_MARK && image->base != nullptr; }

void MemImg_Clear(MEMIMG* image, const RECT* rect, uint32_t value) {
  RECT area = {0, 0, image->width, image->height};
  if (rect) {
    const RECT whole = area;
    area = *rect;
    ClipRectToRect(&area, &whole);
  }
  const int width = area.right - area.left, height = area.bottom - area.top;
  // Also catches a rectangle left empty or reversed by the clipping, whose negative width would
  // become a huge size_t in the fill.
  if (width <= 0 || height <= 0) return;
  const MEMIMG_BASE* base = image->base;
  const int bytesPerPixel = base->colorFormat->bytesPerPixel;
  BYTE* first =
      image->pixels + static_cast<int64_t>(area.top) * base->pitch + static_cast<int64_t>(area.left) * bytesPerPixel;
  switch (bytesPerPixel) {
    // Higher bits of the value are dropped for narrow pixels: 0x1234 fills one-byte pixels with
    // 0x34.
    case 1: FillRows<uint8_t>(first, base->pitch, width, height, static_cast<uint8_t>(value)); break;
    case 2: FillRows<uint16_t>(first, base->pitch, width, height, static_cast<uint16_t>(value)); break;
    case 4: FillRows<uint32_t>(first, base->pitch, width, height, value); break;
    default: break;
  }
}

int MemImg_Blt(MEMIMG* destination, const MEMIMG* source, const RECT* sourceRect, int x, int y) {
  const RECT whole = {0, 0, source->width, source->height};
  const MEMIMG_BASE* from = source->base;
  const MEMIMG_BASE* to = destination->base;
  return ConvertImagePixels(destination->pixels, to->pitch, to->colorFormat, source->pixels, from->pitch,
                            from->colorFormat, nullptr, 0, nullptr, x, y, sourceRect ? sourceRect : &whole, 0, 0, 0, 0,
                            0);
}

int MemImg_BltFromBaseImage(const BASEIMAGE* source, const BASEIMAGE* alpha, MEMIMG* destination, int sourceX,
                            int sourceY, int width, int height, int destinationX, int destinationY,
                            int transparencyFlag) {
  const RECT rect = {sourceX, sourceY, sourceX + width, sourceY + height};
  MEMIMG_BASE* base = destination->base;
  const COLOR_FORMAT* format = base->colorFormat;
  if (base->colorType >= 2) {
    ConvertImagePixels(destination->pixels, base->pitch, format, source->pixels, source->pitch, &source->format,
                       nullptr, 0, nullptr, destinationX, destinationY, &rect, 0, 0, 0, 1, 1);
  } else {
    const int result =
        alpha ? ConvertImagePixels(destination->pixels, base->pitch, format, source->pixels, source->pitch,
                                   &source->format, alpha->pixels, alpha->pitch, &alpha->format, destinationX,
                                   destinationY, &rect, transparencyFlag, base->transparentColor, 0, 0, 0)
              : ConvertImagePixels(destination->pixels, base->pitch, format, source->pixels, source->pitch,
                                   &source->format, nullptr, 0, nullptr, destinationX, destinationY, &rect,
                                   transparencyFlag, base->transparentColor, 0, 0, 0);
    if (result < 0) return result;
    // The result is stored plus one as the entry count, so 15 means 16 entries.
    if (!alpha && base->paletteFlag) base->paletteEntryCount = result + 1;
  }
  if (base->paletteFlag) StorePaletteEntries(base, source->format);
  // Images with an alpha channel keep their flag, as do types 2 and 3.
  if (base->colorType <= 1 && !base->alphaFlag) base->transparencyFlag = transparencyFlag != 0;
  // The pixels have changed, so whatever was derived from them is stale. The flags sit in the
  // base, which lets every view see this; the blocks themselves stay allocated.
  base->premultipliedValid = 0;
  base->runTableValid = 0;
  return 0;
}

const COLOR_FORMAT* MemImg_GetColorData(int colorType, int alphaFlag, int paletteFlag) {
  // Types 0 and 1 by [alpha][palette]; the palette form has no alpha.
  static const COLOR_FORMAT colour[2][2][2] = {
      {{BuildColorData(0, 0, 0), BuildColorData(0, 0, 1)}, {BuildColorData(0, 1, 0), BuildColorData(0, 0, 1)}},
      {{BuildColorData(1, 0, 0), BuildColorData(1, 0, 1)}, {BuildColorData(1, 1, 0), BuildColorData(1, 0, 1)}}};
  // Types 2 and 3 ignore both flags. Being function statics, the formats keep one address, so
  // bases can hold the pointer without owning it.
  static const COLOR_FORMAT oneByte = BuildChannelFormat(1, 0xFF, 8);
  static const COLOR_FORMAT twoBytes = BuildChannelFormat(2, 0xFFFF, 16);
  switch (colorType) {
    case 0:
    case 1: return &colour[colorType][alphaFlag != 0][paletteFlag != 0];
    case 2: return &oneByte;
    case 3: return &twoBytes;
    default: return nullptr;
  }
}

int MemImg_InitializeManage() {
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) MemImgProductTable[i][j] = i * j / 255;
    // Column 0 would stand for k = -256, which the loop below does not reach.
    MemImgSignedProductTable[i][0] = 0;
    // Integer division truncates toward zero: i 128 and k -3 give -384 / 255 = -1, where a floor
    // would give -2. RowBlend::SignedProduct reproduces this rounding.
    for (int k = -255; k <= 255; ++k) MemImgSignedProductTable[i][256 + k] = i * k / 255;
  }
  return 0;
}

// Builds the ramp that turns a blend graph byte into a weight. Border 128 with range 63 gives a =
// 640 and entries of 4i - 384: 0 up to i = 96, 128 at i = 128, and 255 from i = 160. Border 0
// makes every entry 255.
void MemImg_SetBlendGraphParam(int border, int borderRange) {
  const int b = std::clamp(border, 0, 255);
  const int r = std::clamp(borderRange, 0, 255);
  // Adding 1 to the range avoids a division by zero; range 0 then gives a nearly hard step at the
  // border.
  const int a = (b * (65536 / (r + 1) + 256)) / 256;
  for (int i = 0; i < 256; ++i)
    g_MemImgDrawState.blendGraphTable[i] = static_cast<BYTE>(std::clamp((256 * i) / (r + 1) + 256 - a, 0, 255));
}

int MemImg_SetDefaultColorType(int colorType) {
  // An unknown type keeps the previous default, and the answer is 0 either way.
  if (colorType >= 0 && colorType <= 3) g_MemImgDrawState.defaultColorType = colorType;
  return 0;
}

int MemImg_GetDefaultColorType() { return g_MemImgDrawState.defaultColorType; }

int MemImg_SetDrawArea(const RECT* area) {
  g_MemImgDrawState.drawArea = *area;
  return 0;
}

int MemImg_SetDrawBlendMode(int blendMode, int blendParam) {
  g_MemImgDrawState.blendMode = blendMode;
  // The parameter picks a product row through a mask of 0xFF, so an unclamped 300 would select row
  // 44.
  g_MemImgDrawState.blendParam = std::clamp(blendParam, 0, 255);
  return 0;
}

int MemImg_SetDrawBright(uint32_t brightColor) {
  g_MemImgDrawState.brightColor = brightColor;
  return 0;
}

RECT MemImg_ClipDrawArea(const MEMIMG* destination) {
  const RECT whole = {0, 0, destination->width, destination->height};
  // Clips a copy, so the stored area stays whole for destinations of other sizes.
  RECT area = g_MemImgDrawState.drawArea;
  ClipRectToRect(&area, &whole);
  return area;
}

}  // namespace ViRer

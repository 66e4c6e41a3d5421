// DIB exchange with GDI through the system-function table.
#include "Source/Library/Main/Windows/VrBaseImageWin_DIB.h"

#include <cstring>

#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"

namespace ViRer {

namespace {

constexpr const char* kSourceFile = "VrBaseImageWin_DIB.cpp";
// Room for the header and a full 8-bit palette, which also covers the three colour masks.
constexpr size_t kInfoBlockBytes = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);

// A negative biHeight marks a top-down DIB; its size is the absolute value.
inline int AbsHeight(const BITMAPINFOHEADER& h) { return h.biHeight < 0 ? -h.biHeight : h.biHeight; }
// With BI_BITFIELDS the red, green and blue masks sit directly behind the 40-byte header, where a
// palette would otherwise start.
inline const DWORD* DibMasks(const BITMAPINFO* info) {
  return reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(info) + sizeof(BITMAPINFOHEADER));
}
// GDI rows are padded to 4 bytes: 5 pixels of 3 bytes make 15, rounded up to 16.
inline size_t Row4(size_t bytes) { return (bytes + 3) / 4 * 4; }

// Fills the function table and tests the GDI entries used here. RenderDIBAsRGB8 and CreateDIBGraph
// must call it before they touch g_WinAPI.
bool GdiReady() {
  EnsureSystemFunctionTable();
  const WinAPITable& t = g_WinAPI;
  return t.CreateCompatibleDCFunc && t.CreateDIBSectionFunc && t.GetObjectAFunc && t.SelectObjectFunc &&
         t.SetDIBitsToDeviceFunc && t.StretchDIBitsFunc && t.DeleteDCFunc && t.DeleteObjectFunc;
}

void MakeTopDownHeader(BITMAPINFOHEADER* h, int width, int height, int bitCount, DWORD compression) {
  std::memset(h, 0, sizeof(*h));
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = width;
  // The negated height makes the rows top-down, the order a BASEIMAGE uses, so width and height
  // are passed as positive sizes.
  h->biHeight = -height;
  h->biPlanes = 1;
  h->biBitCount = static_cast<WORD>(bitCount);
  h->biCompression = compression;
}

// A tracked copy of rows of rowBytes each from a source at srcPitch.
BYTE* CopyRows(const BYTE* source, size_t srcPitch, size_t rowBytes, size_t dstPitch, int height) {
  // Zeroed memory leaves the padding between rowBytes and dstPitch at 0. dstPitch must be at least
  // rowBytes, or the last row would run past the block.
  auto* out = static_cast<BYTE*>(AllocTrackedMemoryZero(dstPitch * static_cast<size_t>(height), kSourceFile, __LINE__));
  if (!out) return nullptr;
  for (int y = 0; y < height; ++y) std::memcpy(out + dstPitch * y, source + srcPitch * y, rowBytes);
  return out;
}

}  // namespace

// Lets GDI do the conversion by drawing the DIB into a 24-bit section and copying the section's
// rows out. The source bits are only read, and image changes only on success, when it receives a
// new tracked block.
int RenderDIBAsRGB8(const BITMAPINFO* info, const void* bits, BASEIMAGE* image) {
  if (!GdiReady()) return -1;
  const int width = info->bmiHeader.biWidth, height = AbsHeight(info->bmiHeader);
  HDC dc = g_WinAPI.CreateCompatibleDCFunc(nullptr);
  BITMAPINFO header;
  MakeTopDownHeader(&header.bmiHeader, width, height, 24, BI_RGB);
  void* sectionBits = nullptr;
  HBITMAP section = dc ? g_WinAPI.CreateDIBSectionFunc(dc, &header, DIB_RGB_COLORS, &sectionBits, nullptr, 0) : nullptr;
  if (!section || !sectionBits) {
    WriteLogUTF16LE(u"ＤＩＢの作成に失敗しました3\n");
    // Either object may exist without the other on this path, so each is tested before it is
    // deleted.
    if (section) g_WinAPI.DeleteObjectFunc(section);
    if (dc) g_WinAPI.DeleteDCFunc(dc);
    return -1;
  }
  BITMAP bm{};
  g_WinAPI.GetObjectAFunc(section, sizeof(bm), &bm);
  const size_t rowBytes = Row4(static_cast<size_t>(bm.bmWidthBytes));
  HGDIOBJ old = g_WinAPI.SelectObjectFunc(dc, section);
  g_WinAPI.SetDIBitsToDeviceFunc(dc, 0, 0, width, height, 0, 0, 0, height, bits, info, DIB_RGB_COLORS);
  // The section has to leave the DC before it can be deleted. Its bits stay valid until then, so
  // the copy below comes before DeleteObjectFunc.
  g_WinAPI.SelectObjectFunc(dc, old);
  g_WinAPI.DeleteDCFunc(dc);
  auto* pixels = static_cast<BYTE*>(AllocTrackedMemory(rowBytes * static_cast<size_t>(height), kSourceFile, __LINE__));
  if (!pixels) {
    WriteLogUTF16LE(u"２４ビットカラー化したグラフィックを格納するメモリ領域の確保に失敗しました\n");
    g_WinAPI.DeleteObjectFunc(section);
    return -1;
  }
  std::memcpy(pixels, sectionBits, rowBytes * static_cast<size_t>(height));
  g_WinAPI.DeleteObjectFunc(section);
  MakeFullColorFormat(&image->format);
  image->width = width;
  image->height = height;
  image->pitch = static_cast<int>(rowBytes);
  image->pixels = pixels;
  return 0;
}

// Returns -1 on failure and 1 when pixels is a new tracked block. A direct layout with copy other
// than 1 returns copy itself, and pixels then points at the caller's bits, which must outlive the
// image.
int ConvDIBToBaseImage(const BITMAPINFO* info, void* bits, BASEIMAGE* image, int copy) {
  std::memset(image, 0, sizeof(*image));
  const BITMAPINFOHEADER& h = info->bmiHeader;
  image->width = h.biWidth;
  image->height = AbsHeight(h);
  const int bitCount = h.biBitCount;
  // Only top-down rows in a layout that COLOR_FORMAT can describe are taken as they are.
  // Bottom-up, palette and compressed DIBs go through GDI and come out as 24-bit.
  const bool direct = h.biHeight < 0 && (bitCount == 16 || bitCount == 24 || bitCount == 32) &&
                      (h.biCompression == BI_BITFIELDS || (h.biCompression == BI_RGB && bitCount != 32));
  if (h.biHeight < 0 && bitCount == 32 && h.biCompression == BI_RGB) return -1;
  // RenderDIBAsRGB8 reports success as 0, but here the pixels are a new block, so it becomes 1.
  if (!direct) return RenderDIBAsRGB8(info, bits, image) == 0 ? 1 : -1;
  if (h.biCompression == BI_BITFIELDS) {
    const DWORD* m = DibMasks(info);
    MakeColorFormat(&image->format, bitCount, m[0], m[1], m[2], 0);
    ComputeUnusedBitMask(&image->format);
  } else {
    if (bitCount == 16)
      MakeX1R5G5B5ColorFormat(&image->format);
    else
      MakeFullColorFormat(&image->format);
    ComputeUnusedBitMask(&image->format);
  }
  // The pitch follows from the DIB rule for row padding: 3 pixels of 16 bits take 6 bytes and give
  // a pitch of 8.
  image->pitch = static_cast<int>(Row4(static_cast<size_t>(image->width) * (bitCount / 8)));
  if (copy != 1) {
    image->pixels = static_cast<BYTE*>(bits);
    return copy;
  }
  const size_t bytes = static_cast<size_t>(image->pitch) * image->height;
  // Source and target pitch are equal, so the whole image is copied as a single long row.
  image->pixels = CopyRows(static_cast<const BYTE*>(bits), bytes, bytes, bytes, 1);
  return image->pixels ? 1 : -1;
}

// Uses the same results as ConvDIBToBaseImage: 1 for a new block in bits, copy when bits shares
// the image's pixels, -1 on failure. Palette images stay 8-bit unless force24 is set, and formats
// other than plain 24-bit RGB are converted.
int ConvBaseImageToDIB(const BASEIMAGE* image, BITMAPINFO* info, void** bits, int copy, int force24) {
  std::memset(info, 0, 44);
  MakeTopDownHeader(&info->bmiHeader, image->width, image->height, 24, BI_RGB);
  const COLOR_FORMAT& f = image->format;
  if (f.bitDepth == 8 && !force24) {
    info->bmiHeader.biBitCount = 8;
    // Copies the full palette, so info must have room for 256 entries behind its header, as the
    // block from HandOutBaseImageAsDIB has.
    std::memcpy(info->bmiColors, f.palette, sizeof(f.palette));
    const size_t rowBytes = Row4(static_cast<size_t>(image->width));
    // Sharing works only if the image's pitch is already the padded DIB row: width 5 needs a pitch
    // of 8. With any other pitch the rows are copied, even if no copy was asked for.
    if (copy != 1 && rowBytes == static_cast<size_t>(image->pitch)) {
      *bits = image->pixels;
      return copy;
    }
    *bits = CopyRows(image->pixels, image->pitch, image->width, rowBytes, image->height);
    return *bits ? 1 : -1;
  }
  const size_t rowBytes = Row4(static_cast<size_t>(image->width) * 3);
  const bool rgb8 =
      f.kind == 0 && f.bitDepth == 24 && f.redMask == 0xFF0000 && f.greenMask == 0xFF00 && f.blueMask == 0xFF;
  // With copy 1 a 24-bit image falls through to the conversion below, which also produces a block
  // of its own.
  if (rgb8 && copy != 1) {
    if (rowBytes == static_cast<size_t>(image->pitch)) {
      *bits = image->pixels;
      return copy;
    }
    *bits = CopyRows(image->pixels, image->pitch, static_cast<size_t>(image->width) * 3, rowBytes, image->height);
    return *bits ? 1 : -1;
  }
  auto* out = static_cast<BYTE*>(AllocTrackedMemoryZero(rowBytes * image->height, kSourceFile, __LINE__));
  if (!out) return -1;
  COLOR_FORMAT rgbFormat;
  MakeFullColorFormat(&rgbFormat);
  const RECT whole{0, 0, image->width, image->height};
  // Converts the whole image into the zeroed 24-bit rows, so their padding bytes start as 0.
  ConvertImagePixels(out, static_cast<int>(rowBytes), &rgbFormat, image->pixels, image->pitch, &f, nullptr, 0, nullptr,
                     0, 0, &whole, 0, 0, 0, 0, 0);
  *bits = out;
  return 1;
}

namespace {

// The section header of CreateDIBGraph (step 3); its palette or masks follow.
void BuildSectionHeader(const BITMAPINFO* dib, COLOR_FORMAT* wanted, BITMAPINFO* out) {
  const BITMAPINFOHEADER& d = dib->bmiHeader;
  MakeTopDownHeader(&out->bmiHeader, d.biWidth, AbsHeight(d), 24, BI_RGB);
  auto* masks = reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(out) + sizeof(BITMAPINFOHEADER));
  if (!wanted) {
    // Without a wanted format an 8-bit source keeps its palette, and other depths get the 24-bit
    // header made above.
    if (d.biBitCount == 8) {
      out->bmiHeader.biBitCount = 8;
      out->bmiHeader.biCompression = d.biCompression;
      // The palette is found through biSize, so longer header versions work too. 256 entries are
      // read whatever biClrUsed says, and the source must hold that many.
      std::memcpy(out->bmiColors, reinterpret_cast<const BYTE*>(dib) + d.biSize, 256 * sizeof(RGBQUAD));
    }
    return;
  }
  // 16-bit targets need explicit masks. A 32-bit target gets them too unless the source is 24-bit,
  // which has no alpha to keep.
  if (wanted->bitDepth == 16 || (wanted->bitDepth > 24 && d.biBitCount != 24)) {
    out->bmiHeader.biCompression = BI_BITFIELDS;
    out->bmiHeader.biBitCount = wanted->bitDepth;
    masks[0] = wanted->redMask, masks[1] = wanted->greenMask, masks[2] = wanted->blueMask;
    return;
  }
  // Changes the caller's format, not a copy: a 32-bit request for a 24-bit source comes back as
  // 24-bit, matching the section.
  if (wanted->bitDepth == 32) MakeFullColorFormat(wanted);
  out->bmiHeader.biBitCount = wanted->bitDepth;
}

size_t SectionHeaderBytes(const BITMAPINFO* dib, const COLOR_FORMAT* wanted) {
  const int bitCount = dib->bmiHeader.biBitCount;
  // This test must stay the same as the mask branch of BuildSectionHeader. Masks give 40 + 12 = 52
  // bytes, and an 8-bit palette gives 40 + 1024 = 1064.
  if (wanted && (wanted->bitDepth == 16 || (wanted->bitDepth > 24 && bitCount != 24))) return 40 + 12;
  return bitCount <= 8 ? 40 + (size_t{4} << bitCount) : 40;
}

}  // namespace

// Draws the DIB into a new section that the caller owns and must delete. dib and bits are only
// read, but wanted may be changed to the format really used. Null means failure.
HBITMAP CreateDIBGraph(const BITMAPINFO* dib, const void* bits, int mirror, COLOR_FORMAT* wanted) {
  if (!GdiReady()) return nullptr;
  HDC dc = g_WinAPI.CreateCompatibleDCFunc(nullptr);
  if (!dc) return nullptr;
  // The block always has room for 256 entries: an 8-bit section copies them.
  const size_t headerBytes = SectionHeaderBytes(dib, wanted);
  auto* header = static_cast<BITMAPINFO*>(
      AllocTrackedMemoryZero(headerBytes < kInfoBlockBytes ? kInfoBlockBytes : headerBytes, kSourceFile, __LINE__));
  if (!header) {
    WriteLogUTF16LE(u"メモリの確保に失敗しました in CreateDIBGraph \n");
    g_WinAPI.DeleteDCFunc(dc);
    return nullptr;
  }
  BuildSectionHeader(dib, wanted, header);
  void* sectionBits = nullptr;
  HBITMAP section = g_WinAPI.CreateDIBSectionFunc(dc, header, DIB_RGB_COLORS, &sectionBits, nullptr, 0);
  // The section no longer needs the header once it has been created, so one call here serves the
  // success and failure paths.
  FreeTrackedMemory(header);
  if (!section) {
    WriteLogUTF16LE(u"ＤＩＢの作成に失敗しました3\n");
    g_WinAPI.DeleteDCFunc(dc);
    return nullptr;
  }
  BITMAP bm{};
  g_WinAPI.GetObjectAFunc(section, sizeof(bm), &bm);
  // GetObject gives the address of the pixels for a DIB section; without one the bitmap is no use
  // as a DIB.
  if (!bm.bmBits) {
    WriteLogUTF16LE(u"ＤＩＢの作成に失敗しました2\n");
    g_WinAPI.DeleteObjectFunc(section);
    g_WinAPI.DeleteDCFunc(dc);
    return nullptr;
  }
  const BITMAPINFOHEADER& d = dib->bmiHeader;
  const int width = d.biWidth, height = AbsHeight(d);
  HGDIOBJ old = g_WinAPI.SelectObjectFunc(dc, section);
  if (mirror) {
    // The source starts at its last column and has a negative width, which reverses the columns:
    // width 640 starts at 639 and runs for -640.
    g_WinAPI.StretchDIBitsFunc(dc, 0, 0, width, d.biHeight, width - 1, 0, -width, height, bits, dib, DIB_RGB_COLORS,
                               SRCCOPY);
  } else {
    g_WinAPI.SetDIBitsToDeviceFunc(dc, 0, 0, width, height, 0, 0, 0, height, bits, dib, DIB_RGB_COLORS);
  }
  g_WinAPI.SelectObjectFunc(dc, old);
  g_WinAPI.DeleteDCFunc(dc);
  return section;
}

int HandOutBaseImageAsDIB(BASEIMAGE* image, BITMAPINFO** info, void** bits) {
  // Compressed pixels must be unpacked first, since ConvBaseImageToDIB reads plain rows.
  if (!info || !bits || DecodeCompressedBaseImage(image, 1) != 0) return -1;
  *info = static_cast<BITMAPINFO*>(AllocTrackedMemoryZero(kInfoBlockBytes, kSourceFile, __LINE__));
  if (!*info) return -1;
  // With copy 0 the pixels are handed over unchanged where the layout allows it.
  const int result = ConvBaseImageToDIB(image, *info, bits, 0, 0);
  if (result < 0) {
    FreeTrackedMemory(*info);
    *info = nullptr;
    return -1;
  }
  // 1 means bits is a new block, so the old pixels are freed here. On 0 bits is the image's own
  // block, and the caller must free it through only one of the two pointers.
  if (result == 1) {
    FreeTrackedMemory(image->pixels);
    image->pixels = nullptr;
  }
  return 0;
}

HBITMAP LoadImageAsDIB(const WCHAR* path, const void* data, size_t size, int fromMemory, int mirror,
                       COLOR_FORMAT* wantedFormat) {
  BASEIMAGE_LOAD_PARAMS params;
  InitBaseImageLoadParams(&params, 0);
  BITMAPINFO* info = nullptr;
  void* bits = nullptr;
  // Asks for a DIB by passing info and bits with no BASEIMAGE; both blocks then belong to this
  // function.
  if (LoadImageToBaseImageOrDIB(&params, path, data, size, fromMemory, 1, 0, 0, nullptr, &info, &bits) != 0) {
    return nullptr;
  }
  HBITMAP section = CreateDIBGraph(info, bits, mirror, wantedFormat);
  // The section holds its own copy of the pixels, so both blocks can go whether or not it was
  // created.
  FreeTrackedMemory(bits);
  FreeTrackedMemory(info);
  return section;
}

HBITMAP LoadImageFileAsDIB(const WCHAR* path, int mirror, COLOR_FORMAT* wantedFormat) {
  return LoadImageAsDIB(path, nullptr, 0, 0, mirror, wantedFormat);
}

}  // namespace ViRer

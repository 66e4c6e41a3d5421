// The BMP and DDS savers, the JPEG and PNG entries, and the pieces the
// writers share.
#include "Source/Library/Main/VrBaseImage_Save.h"

#include <cstring>

#include "Source/Library/Main/Windows/VrFileWin.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"

namespace ViRer {

namespace {

constexpr const char* kSourceFile = "VrBaseImage_Save.cpp";

inline void PutLE32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
inline void PutLE16(BYTE* p, WORD v) { p[0] = static_cast<BYTE>(v), p[1] = static_cast<BYTE>(v >> 8); }

// One pixel as blue, green, red of a 24-bit BMP row.
void StoreBmpPixel(BASEIMAGE* image, int x, int y, BYTE* out) {
  const COLOR_FORMAT& f = image->format;
  const BYTE* p = image->pixels + static_cast<ptrdiff_t>(y) * image->pitch + x * f.bytesPerPixel;
  // Red lies in the lowest byte here, so the outer two bytes change places. This and the next two
  // cases are direct routes for common layouts; other formats go through GetBaseImagePixel.
  if (f.bytesPerPixel == 4 && f.blueMask == 0xFF0000 && f.greenMask == 0xFF00 && f.redMask == 0xFF) {
    out[0] = p[2], out[1] = p[1], out[2] = p[0];
  } else if ((f.bytesPerPixel == 4 || f.bytesPerPixel == 3) && f.blueMask == 0xFF && f.greenMask == 0xFF00 &&
             f.redMask == 0xFF0000) {
    out[0] = p[0], out[1] = p[1], out[2] = p[2];
  } else if (f.bytesPerPixel == 2) {
    const DWORD v = ReadLE16(p);
    // Moves the channel to the top of the byte and leaves the low bits zero: a 5-bit 31 becomes
    // 248.
    out[0] = static_cast<BYTE>(((v & f.blueMask) >> f.blueShift) << (8 - f.blueWidth));
    out[1] = static_cast<BYTE>(((v & f.greenMask) >> f.greenShift) << (8 - f.greenWidth));
    out[2] = static_cast<BYTE>(((v & f.redMask) >> f.redShift) << (8 - f.redWidth));
  } else {
    int r = 0, g = 0, b = 0, a = 0;
    GetBaseImagePixel(image, x, y, &r, &g, &b, &a);
    out[0] = static_cast<BYTE>(b), out[1] = static_cast<BYTE>(g), out[2] = static_cast<BYTE>(r);
  }
}

// Pixel rows of the BMP, bottom row first.
void FillBmpRows(BASEIMAGE* image, bool paletted, size_t rowBytes, BYTE* rows) {
  for (int y = 0; y < image->height; ++y) {
    // BMP stores the bottom row first: in an image 3 high, row 0 goes to place 2.
    BYTE* out = rows + rowBytes * static_cast<size_t>(image->height - 1 - y);
    if (paletted) {
      // Copies only the indices. The padding up to rowBytes stays zero from the allocation.
      std::memcpy(out, image->pixels + static_cast<ptrdiff_t>(y) * image->pitch, image->width);
      continue;
    }
    for (int x = 0; x < image->width; ++x) StoreBmpPixel(image, x, y, out + x * 3);
  }
}

// DDS pixel-format fields of a format: flags, FourCC, bit count, masks and
// the caps alpha bit; 0, or -1 after logging a refused format.
int DdsPixelFormat(const COLOR_FORMAT& f, DWORD* out /* flags, fourCC, bits, r, g, b, a */, DWORD* capsAlpha) {
  std::memset(out, 0, 7 * sizeof(DWORD));
  *capsAlpha = 0;
  const int n = f.channelCount;
  // Chooses a value by channel count. Counts other than 1, 2 and 4 give 0, which pick(1, 1, 1)
  // uses below as its test for a supported count.
  auto pick = [n](DWORD one, DWORD two, DWORD four) { return n == 1 ? one : n == 2 ? two : n == 4 ? four : 0u; };
  if (f.isFloat) {
    if (f.channelBits != 16 && f.channelBits != 32) {
      WriteLogUTF16LE(u"ＤＤＳセーブエラー：非対応のfloat型ビット数です\n");
      return -1;
    }
    if (!pick(1, 1, 1)) {
      WriteLogUTF16LE(u"ＤＤＳセーブエラー：非対応のfloat型チャンネル数です\n");
      return -1;
    }
    // Flag 4 tells a DDS reader to go by the FourCC field, here a numeric format code. Bit count
    // and masks stay zero.
    out[0] = 4, out[1] = f.channelBits == 16 ? pick(111, 112, 113) : pick(114, 115, 116);
    return 0;
  }
  if (f.channelBits == 16) {
    if (!pick(1, 1, 1)) {
      WriteLogUTF16LE(u"ＤＤＳセーブエラー：非対応の整数型1チャンネル16ビットの型チャンネル数です\n");
      return -1;
    }
    out[0] = 4, out[1] = pick(81, 34, 36);
    return 0;
  }
  out[0] = 0x40;
  if (f.channelBits == 8) {
    // One row per channel count: the bit count, then the red, green, blue and alpha masks, in the
    // order of out[2] to out[6].
    static const DWORD kMasks[4][5] = {{8, 0xFF, 0, 0, 0},
                                       {16, 0xFF00, 0xFF, 0, 0},
                                       {24, 0xFF0000, 0xFF00, 0xFF, 0},
                                       {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
    if (n >= 1 && n <= 4) std::memcpy(out + 2, kMasks[n - 1], sizeof(kMasks[0]));
    return 0;
  }
  // Packed formats with other channel sizes, such as 16-bit ones, describe themselves by their own
  // masks.
  out[2] = f.bitDepth, out[3] = f.redMask, out[4] = f.greenMask, out[5] = f.blueMask, out[6] = f.alphaMask;
  if (f.alphaMask) out[0] = 0x41, *capsAlpha = 2;
  return 0;
}

// Fills the 128 bytes before the pixels: the 4-byte mark and the 124-byte header. Fields that are
// not set stay zero from the memset.
void BuildDdsHeader(const BASEIMAGE& first, const DWORD* pf, DWORD capsAlpha, int cubeMap, int mipCount, BYTE* h) {
  std::memset(h, 0, 128);
  std::memcpy(h, "DDS ", 4);
  const bool mips = mipCount >= 2;
  PutLE32(h + 4, 124);
  // The longer value adds the flag that makes the mip count at offset 28 valid.
  PutLE32(h + 8, mips ? 0x2100F : 0x100F);
  PutLE32(h + 12, static_cast<DWORD>(first.height));
  PutLE32(h + 16, static_cast<DWORD>(first.width));
  // Bytes per row without padding, matching what WriteDdsImage writes: 100 pixels of 4 bytes give
  // 400.
  PutLE32(h + 20, static_cast<DWORD>(first.width) * first.format.bytesPerPixel);
  PutLE32(h + 28, mips ? static_cast<DWORD>(mipCount) : 0);
  PutLE32(h + 76, 32);
  // The seven values of DdsPixelFormat fill offsets 80 to 107, right after the size field of the
  // pixel format.
  for (int i = 0; i < 7; ++i) PutLE32(h + 80 + 4 * i, pf[i]);
  PutLE32(h + 108, (mips ? 0x401008 : 0x1000) | capsAlpha);
  // The cube map bit together with the bits of all six faces; SaveBaseImageAsDds writes all six.
  PutLE32(h + 112, cubeMap ? 0xFE00 : 0);
}

// The rows of one image; a level under 8 bytes is padded to 8 when asked.
void WriteDdsImage(SaveFile* file, const BASEIMAGE& image, bool padSmall) {
  const size_t rowBytes = static_cast<size_t>(image.width) * image.format.bytesPerPixel;
  for (int y = 0; y < image.height; ++y) {
    // Writes the row's pixels only, so the pitch of the image in memory does not reach the file.
    SaveFile_Write(file, image.pixels + static_cast<ptrdiff_t>(y) * image.pitch, rowBytes);
  }
  const size_t total = rowBytes * static_cast<size_t>(image.height);
  static const BYTE kZero[8] = {};
  // A 1 x 1 level of 4-byte pixels gets 4 zero bytes after it.
  if (padSmall && total < 8) SaveFile_Write(file, kZero, 8 - total);
}

}  // namespace

// Removes a file already at path before creating the new one, so the old content is lost even when
// the save fails later.
bool SaveFile_Open(SaveFile* file, const WCHAR* path) {
  DeleteFileByName(path);
  file->handle = WriteOnlyFileOpen(path);
  file->failed = file->handle == nullptr;
  return !file->failed;
}

// An error stays in file->failed and turns later writes into no-ops. Savers can therefore write in
// sequence and look only at the result of SaveFile_Finish.
void SaveFile_Write(SaveFile* file, const void* data, size_t size) {
  DWORD written = 0;
  if (file->failed || size == 0) return;
  // The count passed on is a DWORD, so larger sizes are refused instead of being cut. Fewer bytes
  // written than asked for also counts as a failure.
  if (size > 0xFFFFFFFFu || WriteOnlyFileWrite(file->handle, data, static_cast<DWORD>(size), &written) != 0 ||
      written != size) {
    file->failed = true;
  }
}

int SaveFile_Finish(SaveFile* file, const WCHAR* path) {
  // The handle is closed even after a failed write, and an error while closing makes the save fail
  // too.
  if (file->handle && WriteOnlyFileClose(file->handle) != 0) file->failed = true;
  file->handle = nullptr;
  if (!file->failed) return 0;
  // An incomplete file is not left on disk.
  DeleteFileByName(path);
  return -1;
}

// Gives one allocation per row, in the order red, green, blue and, with 4 channels, alpha. The
// caller frees them through FreeRgbRows with the same height; null means an empty image or no
// memory.
BYTE** BuildRgbRows(BASEIMAGE* image, int channels) {
  if (image->width <= 0 || image->height <= 0) return nullptr;
  // The pointers start as null, so FreeRgbRows can run over the whole array when a later row
  // fails.
  auto** rows = static_cast<BYTE**>(AllocTrackedMemoryZero(sizeof(BYTE*) * image->height, kSourceFile, __LINE__));
  if (!rows) return nullptr;
  for (int y = 0; y < image->height; ++y) {
    rows[y] =
        static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(image->width) * channels, kSourceFile, __LINE__));
    if (!rows[y]) {
      FreeRgbRows(rows, image->height);
      return nullptr;
    }
    for (int x = 0; x < image->width; ++x) {
      int r = 0, g = 0, b = 0, a = 0;
      GetBaseImagePixel(image, x, y, &r, &g, &b, &a);
      BYTE* p = rows[y] + x * channels;
      p[0] = static_cast<BYTE>(r), p[1] = static_cast<BYTE>(g), p[2] = static_cast<BYTE>(b);
      if (channels == 4) p[3] = static_cast<BYTE>(a);
    }
  }
  return rows;
}

void FreeRgbRows(BYTE** rows, int height) {
  if (!rows) return;
  for (int y = 0; y < height; ++y) FreeTrackedMemory(rows[y]);
  FreeTrackedMemory(rows);
}

// Saves 8-bit images with their palette and the other depths as 24-bit rows, which drops alpha.
// Memory is prepared before the file is opened, so running out of it leaves an existing file
// untouched.
int SaveBaseImageAsBmp(const WCHAR* path, BASEIMAGE* image) {
  const int depth = image->format.bitDepth;
  if (image->format.kind != 0 || (depth != 8 && depth != 16 && depth != 24 && depth != 32)) return -1;
  const bool paletted = depth == 8;
  // BMP rows end on a multiple of 4 bytes: 5 pixels of 3 bytes are 15 and become 16.
  const size_t rowBytes = (static_cast<size_t>(image->width) * (paletted ? 1 : 3) + 3) / 4 * 4;
  const size_t infoBytes = 40 + (paletted ? 1024 : 0);
  auto* info = static_cast<BYTE*>(AllocTrackedMemoryZero(40 + 1024, kSourceFile, __LINE__));
  if (!info) {
    WriteLogUTF16LE(u"BITMAPINFO構造体用メモリの確保に失敗しました\n");
    return -1;
  }
  auto* rows = static_cast<BYTE*>(AllocTrackedMemoryZero(rowBytes * image->height, kSourceFile, __LINE__));
  if (!rows) {
    WriteLogUTF16LE(u"グラフィック保存用メモリの確保に失敗しました\n");
    FreeTrackedMemory(info);
    return -1;
  }
  PutLE32(info, 40);
  PutLE32(info + 4, static_cast<DWORD>(image->width));
  PutLE32(info + 8, static_cast<DWORD>(image->height));
  PutLE16(info + 12, 1);
  PutLE16(info + 14, paletted ? 8 : 24);
  // Copies three bytes of each colour; the fourth stays zero from the allocation.
  for (int i = 0; paletted && i < 256; ++i) std::memcpy(info + 40 + 4 * i, image->format.palette[i], 3);
  FillBmpRows(image, paletted, rowBytes, rows);
  BYTE fileHeader[14] = {'B', 'M'};
  // For 5 x 2 pixels in 24 bits this is 14 + 40 + 32 = 86.
  PutLE32(fileHeader + 2, static_cast<DWORD>(14 + infoBytes + rowBytes * image->height));
  // Where the pixels start: 54 without a palette, 1078 with one.
  PutLE32(fileHeader + 10, static_cast<DWORD>(14 + infoBytes));
  SaveFile file;
  int result = -1;
  if (!SaveFile_Open(&file, path)) {
    WriteLogUTF16LE(u"ＢＭＰセーブ用ファイルのオープンに失敗しました\n");
  } else {
    SaveFile_Write(&file, fileHeader, sizeof(fileHeader));
    SaveFile_Write(&file, info, infoBytes);
    SaveFile_Write(&file, rows, rowBytes * image->height);
    result = SaveFile_Finish(&file, path);
  }
  FreeTrackedMemory(rows);
  FreeTrackedMemory(info);
  return result;
}

// Expects images to hold every level of face 0, then those of face 1 and so on. The first image
// alone decides the header and the format, so the others have to match it.
int SaveBaseImageAsDds(const WCHAR* path, BASEIMAGE* images, int cubeMap, int mipCount) {
  DWORD pf[7], capsAlpha = 0;
  // An unsupported format is refused before SaveFile_Open removes the existing file.
  if (images[0].format.kind != 0 || DdsPixelFormat(images[0].format, pf, &capsAlpha) != 0) return -1;
  BYTE header[128];
  BuildDdsHeader(images[0], pf, capsAlpha, cubeMap, mipCount, header);
  SaveFile file;
  if (!SaveFile_Open(&file, path)) {
    WriteLogUTF16LE(u"ＤＤＳセーブ用ファイルのオープンに失敗しました\n");
    return -1;
  }
  SaveFile_Write(&file, header, sizeof(header));
  const int faces = cubeMap ? 6 : 1, levels = mipCount >= 2 ? mipCount : 1;
  for (int face = 0; face < faces; ++face) {
    // With 4 levels, level 1 of face 2 is images[9]. Small levels are padded only when there are
    // mips.
    for (int level = 0; level < levels; ++level) WriteDdsImage(&file, images[face * levels + level], mipCount >= 2);
  }
  return SaveFile_Finish(&file, path);
}

int SaveBaseImageAsJpeg(const WCHAR* path, BASEIMAGE* image, int quality, int flag) {
  return EncodeJpegFile(path, nullptr, image, quality, flag);
}

int SaveBaseImageAsPng(const WCHAR* path, BASEIMAGE* image, int compressionLevel) {
  return EncodePngFile(path, nullptr, image, compressionLevel);
}

}  // namespace ViRer

// In-memory images (BASEIMAGE) and their colour formats: the preset formats,
// makers, single-pixel access, the pixel converter between any two formats,
// whole-image operations, block-compressed decoding and the loading driver
// with its decoder table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Source/Library/Main/VrFile.h"
#include "platform/base/WinTypes.h"

struct BITMAPINFO;

namespace ViRer {

// ---------------------------------------------------------------- records
struct COLOR_FORMAT {
  BYTE kind;  // 0 plain; 1..5 DXT1..DXT5, 6 BC7, 7 BC7 sRGB
  BYTE channelCount;
  BYTE channelBits;
  BYTE isFloat;
  BYTE bytesPerPixel;
  BYTE bitDepth;
  BYTE unusedShift;
  BYTE unusedWidth;
  BYTE redWidth, greenWidth, blueWidth, alphaWidth;
  BYTE redShift, greenShift, blueShift, alphaShift;
  DWORD redMask, greenMask, blueMask, alphaMask;
  DWORD unusedMask;
  int highestPaletteIndex;
  BYTE palette[256][4];  // blue, green, red, fourth byte
};

struct BASEIMAGE {
  COLOR_FORMAT format;
  int width, height;
  int pitch;
  BYTE* pixels;
  int mipCount;
  int cubeFaceCount;
};

struct FLOAT4 {
  float x, y, z, w;
};

// ---------------------------------------------------------------- formats
int MakeColorFormat(COLOR_FORMAT* format, int bitDepth, DWORD redMask, DWORD greenMask, DWORD blueMask, DWORD alphaMask,
                    int channelCount = 0, int channelBits = 0, int isFloat = 0);
int MakeARGB8ColorFormat(COLOR_FORMAT* format);
int MakeABGR8ColorFormat(COLOR_FORMAT* format);
int MakeXRGB8ColorFormat(COLOR_FORMAT* format);
int MakeFullColorFormat(COLOR_FORMAT* format);
int MakeBGR8ColorFormat(COLOR_FORMAT* format);
int MakeR5G6B5ColorFormat(COLOR_FORMAT* format);
int MakeX1R5G5B5ColorFormat(COLOR_FORMAT* format);
int MakePaletteColorFormat(COLOR_FORMAT* format);
int MakeGrayColorFormat(COLOR_FORMAT* format);
int MakePAL8ColorFormat(COLOR_FORMAT* format, int alphaFlag);
int ComputeUnusedBitMask(COLOR_FORMAT* format);
// 1 when the format is exactly the ARGB8 layout.
int IsARGB8ColorFormat(const COLOR_FORMAT* format);

// ---------------------------------------------------------------- images
int MakeARGB8BaseImage(int width, int height, BASEIMAGE* image);
int MakeXRGB8BaseImage(int width, int height, BASEIMAGE* image);
int MakeRGB8BaseImage(int width, int height, BASEIMAGE* image);
int MakeARGBF32BaseImage(int width, int height, BASEIMAGE* image);
int MakePAL8BaseImage(int width, int height, BASEIMAGE* image, int alphaFlag);
int MakeBaseImageOfColorFormat(int width, int height, const COLOR_FORMAT* format, BASEIMAGE* image);
int FreeBaseImage(BASEIMAGE* image);
// Bytes of pixel data of every level and face; -1 for an unknown kind or a
// size beyond the int range.
int ComputeBaseImageDataSize(const BASEIMAGE* image);
int FindHighestUsedPaletteIndex(const BASEIMAGE* image);

// ---------------------------------------------------------------- pixels
DWORD PackColorForFormat(const COLOR_FORMAT* format, int r, int g, int b, int a);
int UnpackPixelColor(const COLOR_FORMAT* format, DWORD value, int* r, int* g, int* b, int* a);
int GetBaseImagePixel(BASEIMAGE* image, int x, int y, int* r, int* g, int* b, int* a);
int SetBaseImagePixel(BASEIMAGE* image, int x, int y, int r, int g, int b, int a);
DWORD GetBaseImagePixelARGB(const BASEIMAGE* image, int x, int y);
float HalfToFloat(WORD half);
WORD FloatToHalf(float value);
FLOAT4* MakeFloat4(FLOAT4* record, float r, float g, float b, float a);
DWORD PackARGB(int r, int g, int b, int a);

// Screen colour codes.  The graphics front end keeps this record current:
// hardwareDrawing 1 while it draws through a Direct3D device, screenDepth the
// software screen's colour bits.
struct BASEIMAGE_SCREEN_STATE {
  int hardwareDrawing;
  int screenDepth;
};
extern BASEIMAGE_SCREEN_STATE g_BaseImageScreen;
DWORD MakeScreenColor(int r, int g, int b);
int SplitScreenColor(DWORD code, int* r, int* g, int* b);

// ---------------------------------------------------------------- conversion
int ConvertImagePixels(BYTE* dstPixels, int dstPitch, const COLOR_FORMAT* dstFormat, const BYTE* srcPixels,
                       int srcPitch, const COLOR_FORMAT* srcFormat, const BYTE* alphaPixels, int alphaPitch,
                       const COLOR_FORMAT* alphaFormat, int dstX, int dstY, const RECT* srcRect, int useTransColor,
                       DWORD transColor, int alphaOnly, int redIsAlpha, int matchPalette);

// ---------------------------------------------------------------- operations
int BlitWholeBaseImage(int x, int y, BASEIMAGE* source, BASEIMAGE* destination);
int BlitBaseImage(int srcX, int srcY, int width, int height, int dstX, int dstY, BASEIMAGE* source,
                  BASEIMAGE* destination);
int ClearBaseImageRect(BASEIMAGE* image, int x, int y, int width, int height);
int FillBaseImage(BASEIMAGE* image, int r, int g, int b, int a);
int FillBaseImageRect(BASEIMAGE* image, int x, int y, int width, int height, int r, int g, int b, int a);
int DrawCircleOnBaseImage(BASEIMAGE* image, int cx, int cy, int radius, int r, int g, int b, int a, int filled);
int FlipBaseImageVertical(BASEIMAGE* image);
int FlipBaseImageHorizontal(BASEIMAGE* image);
int MakeSubBaseImageView(const BASEIMAGE* source, int x1, int y1, int x2, int y2, BASEIMAGE* view);
int ConvertToPremultipliedAlpha(BASEIMAGE* image);
int HalveImageForMipmap(const COLOR_FORMAT* format, BYTE* dstPixels, int dstPitch, const BYTE* srcPixels, int srcPitch,
                        int dstX, int dstY, int srcX, int srcY, int width, int height);

// ---------------------------------------------------------------- blocks
int DecodeCompressedBaseImage(BASEIMAGE* image, int freeOld);

// ---------------------------------------------------------------- loading
// The six stream callbacks of one stream and its handle.
struct IMAGE_STREAM_FUNCTIONS {
  StreamAccessFunctions functions;
  DWORD_PTR handle;
};

using IMAGE_LOADER = int (*)(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly);
using USER_IMAGE_LOADER = int (*)(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image);

inline constexpr int USER_IMAGE_LOADER_MAX = 10;

struct BASEIMAGE_LOAD_PARAMS {
  USER_IMAGE_LOADER userLoaders[USER_IMAGE_LOADER_MAX];
  int userLoaderCount;
  int infoOnly;
  STREAMFUNCTIONTABLE streamTable;
  StreamAccessFunctions fileFunctions;
  StreamAccessFunctions memFunctions;
  int premultiplyAlpha;
  int decodeBlocks;
  int useTransColor;
  DWORD transColor;  // 0x00RRGGBB
};

// The module settings that InitBaseImageLoadParams copies.
struct BASEIMAGE_LOAD_SETTINGS {
  int premultiplyAlpha;
  int decodeBlocks;
  int useTransColor;
  DWORD transColor;
};
extern BASEIMAGE_LOAD_SETTINGS g_BaseImageLoadSettings;

// The built-in decoders in the order they are tried, ended by null.
extern const IMAGE_LOADER IMAGE_LOADER_TABLE[];

// Lookup tables built by the module start.
extern BYTE CLAMP_TABLE[1280];         // [i + 512] = i clamped to 0..255
extern int YUV_TABLES[5][256];         // Cr->R, Cb->G, Cr->G, Cb->B, Y (scale 16384)
extern BYTE MULTIPLY_TABLE[256][256];  // i * j / 255
extern BYTE DIVIDE_TABLE[256][256];    // min(255, 255 * i / j), 0 for j 0

int InitUserImageLoaderParams(BASEIMAGE_LOAD_PARAMS* params, int infoOnly);
int InitBaseImageLoadParams(BASEIMAGE_LOAD_PARAMS* params, int infoOnly);
int DecodeImageStream(BASEIMAGE_LOAD_PARAMS* params, IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image);
int LoadImageToBaseImageOrDIB(BASEIMAGE_LOAD_PARAMS* params, const WCHAR* path, const void* data, size_t size,
                              int fromMemory, int wantDIB, int mirror, int skipColorKey, BASEIMAGE* image,
                              BITMAPINFO** bitmapInfo, void** bits);
int LoadImageAsBaseImageOrDIB(const WCHAR* path, const void* data, size_t size, int fromMemory, int wantDIB, int mirror,
                              int skipColorKey, BASEIMAGE* image, BITMAPINFO** bitmapInfo, void** bits);
int LoadImageWithAlphaImage(BASEIMAGE_LOAD_PARAMS* params, const WCHAR* path, const void* data, size_t size,
                            int fromMemory, const void* alphaData, size_t alphaSize, int alphaSource, BASEIMAGE* image,
                            BASEIMAGE* alphaImage, int mirror, int skipColorKey);
int MakeAlphaImageFileName(const WCHAR* path, WCHAR* buffer, size_t bufferBytes);
int InitializeBaseImageModule();
int TerminateBaseImageModule();

}  // namespace ViRer

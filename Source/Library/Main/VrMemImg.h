// Memory images of the software renderer: the image record and its shared,
// reference-counted base, the four colour types and their formats, copies,
// fills and views, the global draw state of software drawing and the
// product tables every software blend loop reads.
#pragma once

#include <cstdint>

#include "Source/Library/Main/VrBaseImage.h"

namespace ViRer {

// The mark of an initialised image record.
constexpr uint32_t MEMIMG_MARK = 0x12345678;

struct MEMIMG_BASE;

// A view of an image: the whole image or a rectangle of it, sharing pixels.
struct MEMIMG {
  uint32_t mark;
  int32_t width;
  int32_t height;
  BYTE* pixels;               // the view's pixel (0, 0)
  BYTE* premultipliedPixels;  // the same place in the premultiplied copy, or null
  MEMIMG_BASE* base;
};

// What an image and all its views share.
struct MEMIMG_BASE {
  int32_t referenceCount;
  int32_t width, height;
  int32_t pitch;
  int32_t pitchExponent;  // log2 of the pitch when it is a power of two, else -1
  const COLOR_FORMAT* colorFormat;
  int32_t transparencyFlag;
  uint32_t transparentColor;  // raw pixel value (or palette index) seen as transparent
  int32_t colorType;          // 0 R5G6B5, 1 32-bit, 2 one byte, 3 one 16-bit value
  int32_t paletteFlag;
  int32_t paletteEntryCount;
  int32_t alphaFlag;
  int32_t premultipliedValid;
  int32_t runTableValid;
  int32_t userMemoryFlag;
  BYTE* palette;      // 1024 bytes
  BYTE* paletteCopy;  // the 1024 bytes after the palette, in the same block
  BYTE* pixelMemory;  // pitch x height bytes
  BYTE* premultipliedCopy;
  BYTE* runTable;
};

// The software renderer's global draw state, set by the graphics front end.
struct MEMIMG_DRAW_STATE {
  RECT drawArea;         // right and bottom exclusive
  int32_t blendMode;     // 0 none, 1 alpha, 2 add, 3 subtract, 4 multiply, 10, 11
  int32_t blendParam;    // 0..255
  uint32_t brightColor;  // red bits 16-23, green 8-15, blue 0-7; off at 0xFFFFFF
  int32_t defaultColorType;
  BYTE blendGraphTable[256];
};
extern MEMIMG_DRAW_STATE g_MemImgDrawState;

// Product tables: [i][j] = floor(i x j / 255), and the signed one
// [i][256 + k] = i x k / 255 truncated toward zero for k in -255..255.
extern int32_t MemImgProductTable[256][256];
extern int32_t MemImgSignedProductTable[256][512];
// A row of a product table at its zero entry: row[j], or row[k] for a
// signed difference k in -255..255.
inline const int32_t* MemImg_ProductRow(int i) { return MemImgProductTable[i & 0xFF]; }
inline const int32_t* MemImg_SignedProductRow(int i) { return &MemImgSignedProductTable[i & 0xFF][256]; }

// 0, or -1 when the record is already initialised, the size cannot be held
// or memory runs out (nothing stays allocated then).  pitch -1: automatic.
int MemImg_Initialize(MEMIMG* image, int width, int height, int pitch, uint32_t transparentColor, int colorType,
                      int paletteFlag, int alphaFlag, int workBufferFlag, void* userPixels);
// An image of the colour type (-1: the default type) with automatic pitch.
int MemImg_Create(MEMIMG* image, int width, int height, int colorType);
void MemImg_Terminate(MEMIMG* image);
// A view of the parent's rectangle; nothing when it leaves the parent.
void MemImg_Derive(MEMIMG* view, const MEMIMG* parent, int x, int y, int width, int height);
int MemImg_IsValid(const MEMIMG* image);
// Fills a rectangle (clipped to the view; null: the whole view) with a raw value.
void MemImg_Clear(MEMIMG* image, const RECT* rect, uint32_t value);
// Copies a rectangle of the source (null: all of it) to (x, y) with format
// conversion; the caller keeps the rectangle inside both images.
int MemImg_Blt(MEMIMG* destination, const MEMIMG* source, const RECT* sourceRect, int x, int y);
int MemImg_BltFromBaseImage(const BASEIMAGE* source, const BASEIMAGE* alpha, MEMIMG* destination, int sourceX,
                            int sourceY, int width, int height, int destinationX, int destinationY,
                            int transparencyFlag);
// The format of a colour type with an alpha byte or as palette indices;
// built on first use, never freed; null for an unknown type.
const COLOR_FORMAT* MemImg_GetColorData(int colorType, int alphaFlag, int paletteFlag);
int MemImg_InitializeManage();
void MemImg_SetBlendGraphParam(int border, int borderRange);
int MemImg_SetDefaultColorType(int colorType);
int MemImg_GetDefaultColorType();
int MemImg_SetDrawArea(const RECT* area);
int MemImg_SetDrawBlendMode(int blendMode, int blendParam);
int MemImg_SetDrawBright(uint32_t brightColor);
// The draw area within the destination: every software draw clips to this.
RECT MemImg_ClipDrawArea(const MEMIMG* destination);

// Draws the source at (x, y) in the draw state's blend mode, parameter and
// bright colour; transparency honours the source's transparent colour or
// alpha; the blend graph (one byte per pixel, or null) weights each source
// pixel at the source's coordinates and must cover the part read.
void MemImg_Draw(MEMIMG* destination, const MEMIMG* source, int x, int y, int transparency, const MEMIMG* blendGraph);
// Draws the source stretched into the rectangle (nearest source pixel; an
// axis given reversed is mirrored); a rectangle of the source's size hands
// over to MemImg_Draw.
void MemImg_DrawScaled(MEMIMG* destination, const MEMIMG* source, const RECT* rect, int transparency,
                       const MEMIMG* blendGraph);

// One corner of a triangle: its destination pixel and its source texel.
struct MEMIMG_VERTEX {
  int32_t x, y;
  int32_t u, v;
};

// Fills one triangle: textured from the source by affine mapping, or with
// no source in the flat colour (in the destination's format), in the draw
// state's blend mode, parameter and bright colour, clipped to the draw area.
// Transparency and the blend graph (read at the source's texel, and drawing
// nothing unless it covers the source) as for MemImg_Draw; a flat triangle
// ignores both.
void MemImg_DrawPolygon(MEMIMG* destination, const MEMIMG* source, const MEMIMG_VERTEX vertices[3], int transparency,
                        const MEMIMG* blendGraph, uint32_t colour);

}  // namespace ViRer

// Graph creation helpers, the copy of bitmaps and images into graphs, the
// fill of a graph rectangle, light handles and the graphics queries.
#pragma once

#include "platform/base/WinTypes.h"
#include "Source/Library/Main/VrBaseImage.h"

namespace ViRer {

// ---- graphs made from other graphs and from images
// A new graph sharing the textures of the source's rectangle; the rectangle
// must lie inside the source.  -1 with no handle left on failure.
int CreateSubGraphFromGraph(int x, int y, int width, int height, int source);
int ReleaseGraphHandle(int handle);

int CreateGraphFromBaseImagePair(const BASEIMAGE* image, const BASEIMAGE* alphaImage, int textureFlag, int spare);
int CreateGraphFromBaseImageSimple(const BASEIMAGE* image);
int CreateGraphFromSoftImageHandle(int softImage);
// The same keeping no copy of the soft image for a device reset (the graph
// comes back blank after one): for a caller that keeps the soft image and
// makes the graph anew after a reset, so that its pixels are not held twice.
int CreateGraphFromKeptSoftImageHandle(int softImage);

// Copies a bitmap (bitmapFlag set, its pixels read as `format`) or a
// BASEIMAGE (and its alpha companion) into the graph at (x, y).
int BltBitmapOrBaseImageToGraph(const COLOR_FORMAT* format, HBITMAP bitmap, HBITMAP alphaBitmap, int bitmapFlag,
                                const BASEIMAGE* image, const BASEIMAGE* alphaImage, int x, int y, int graph);
int BltBitmapOrBaseImageRectToGraph(const COLOR_FORMAT* format, HBITMAP bitmap, HBITMAP alphaBitmap, int bitmapFlag,
                                    const BASEIMAGE* image, const BASEIMAGE* alphaImage, const RECT* sourceRect, int x,
                                    int y, int graph);

// Fills a rectangle of the graph with (r, g, b, a), each clamped to 0..255.
// -1 when the rectangle does not lie inside the graph.
int FillGraphRect(int graph, int x, int y, int width, int height, int red, int green, int blue, int alpha);

// ---- light handles
int CreateDirectionalLightHandle(float x, float y, float z);
int SetLightHandleEnable(int handle, int flag);
int DeleteLightHandle(int handle);
// Deletes every light but the default one.
int DeleteAllLightHandles();
int SetLightingEnable(int flag);

// ---- queries
int GetDrawTargetHandle();
int GetScreenModeInfo(int* width, int* height, int* colorBits);
int GetScreenColorBitDepth();
int IsScaledFullScreen();
int IsHardwareRenderingUsed();
int IsVSyncWaitEnabled();
int HasGraphRestoreHandler();
int GetLibraryGraphFlag();
int NeedsNoHalfPixelOffset();
int GetDrawAreaRect(RECT* rect);
int GetDrawBlending(int* mode, int* parameter);
int GetDrawAdditiveColor(int* red, int* green, int* blue);
int GetGraphHandleCount();
int GetGraphHandleSizeF(int handle, int* width, int* height);
int GetGraphMovieState(int graph);
int GetGraphMovieTotalFrames(int graph);
LONGLONG GetGraphMovieTime64(int graph);
// One frame of the graph's movie in microseconds; 0 without a movie.
LONGLONG GetGraphMovieFrameTime(int graph);
int GetDrawTargetPixel(int x, int y);
int CopyDrawTargetToGraph(int x1, int y1, int x2, int y2, int graph);
int CopyDrawTargetToBaseImage(int x1, int y1, int x2, int y2, BASEIMAGE* image);
int CopyDrawTargetToBaseImageAt(int x1, int y1, int x2, int y2, BASEIMAGE* image, int x, int y);
int GetDisplayRefreshRate();
int GetShaderModelLevel();
int GetTransparentColorRGB(int* red, int* green, int* blue);
const COLOR_FORMAT* GetTextureColorFormat(int alphaChannel, int alphaTest, int bits32, int drawable);
const COLOR_FORMAT* GetTextureColorFormatByIndex(int index);

}  // namespace ViRer

// Graphs made from rectangles of other graphs and from images, the copy of
// bitmaps and images into existing graphs, and the fill of a rectangle of a
// graph.
#include "Source/Library/Main/VrGraphics_Helpers.h"

#include "Source/Library/Main/RuDizIvaRideDevirure3.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

#include <algorithm>
#include <climits>

#include "platform/gdi/GDI.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_Soft.h"

namespace ViRer {

namespace {

// x..x+width and y..y+height inside 0..limitW and 0..limitH (sums in 64
// bits, negative sizes refused).
bool RectFits(int x, int y, int width, int height, int limitWidth, int limitHeight) {
  return x >= 0 && y >= 0 && width >= 0 && height >= 0 && LONGLONG(x) + width <= limitWidth &&
         LONGLONG(y) + height <= limitHeight;
}

// A BASEIMAGE view of a bitmap's pixels read as `format`; false when the
// handle is no bitmap or its rows are shorter than the format needs.
bool ViewBitmap(HBITMAP bitmap, const COLOR_FORMAT* format, BASEIMAGE* view) {
  BITMAP info{};
  if (!bitmap || !format || GetObjectW(bitmap, int(sizeof(info)), &info) == 0 || !info.bmBits) return false;
  if (info.bmWidth <= 0 || info.bmHeight <= 0 || info.bmWidthBytes <= 0) return false;
  const LONGLONG pitch = (LONGLONG(info.bmWidthBytes) + 3) / 4 * 4;
  if (LONGLONG(info.bmWidth) * format->bytesPerPixel > pitch || pitch > INT_MAX) return false;
  *view = BASEIMAGE{};
  view->format = *format;
  view->width = info.bmWidth, view->height = info.bmHeight;
  view->pitch = int(pitch);
  view->pixels = static_cast<BYTE*>(info.bmBits);
  view->mipCount = 0;
  view->cubeFaceCount = 0;
  return true;
}

// The image and alpha image a transfer reads: the bitmaps seen as images
// when the bitmap flag is set, else the records given.  False when a given
// bitmap cannot be read.
bool TransferSources(const COLOR_FORMAT* format, HBITMAP bitmap, HBITMAP alphaBitmap, int bitmapFlag,
                     const BASEIMAGE*& image, const BASEIMAGE*& alphaImage, BASEIMAGE views[2]) {
  if (!bitmapFlag) return image != nullptr;
  if (!ViewBitmap(bitmap, format, &views[0])) return false;
  image = &views[0];
  alphaImage = nullptr;
  if (!alphaBitmap) return true;
  if (!ViewBitmap(alphaBitmap, format, &views[1])) return false;
  alphaImage = &views[1];
  return true;
}

// The image's part from (x, y) into the whole graph; (x, y) becomes the
// graph's place in its picture.
int TransferImageToGraph(const BASEIMAGE* image, const BASEIMAGE* alphaImage, int x, int y, int graph) {
  GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
  if (!record) return -1;
  record->PictureX = x, record->PictureY = y;
  record->PictureXF = float(x), record->PictureYF = float(y);
  const RECT part{x, y, LONG(std::min<LONGLONG>(LONGLONG(x) + record->Width, INT_MAX)),
                  LONG(std::min<LONGLONG>(LONGLONG(y) + record->Height, INT_MAX))};
  return BltBaseImageToGraphImage(&part, 0, 0, graph, image, alphaImage, 0, 0, 0, nullptr);
}

// The image's rectangle into the graph at (x, y).
int TransferImageToGraphAt(const BASEIMAGE* image, const BASEIMAGE* alphaImage, const RECT* sourceRect, int x, int y,
                           int graph) {
  GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
  if (!record || !sourceRect) return -1;
  record->PictureX = int(sourceRect->left) - x, record->PictureY = int(sourceRect->top) - y;
  record->PictureXF = float(record->PictureX), record->PictureYF = float(record->PictureY);
  return BltBaseImageToGraphImage(sourceRect, x, y, graph, image, alphaImage, 0, 0, 0, nullptr);
}

// The saved part of the draw settings a fill into a drawable graph changes.
// Fills the rectangle of a drawable graph by drawing a box into it with the
// copy blend, so the alpha reaches the graph too.
int FillDrawableGraphRect(int graph, int x, int y, int width, int height, int red, int green, int blue, int alpha) {
  DRAW_SETTINGS_SNAPSHOT saved;
  SaveDrawSettings(&saved);
  if (SetDrawTarget(graph) != 0) return -1;
  SetDrawBlending(14, alpha);
  DrawFilledBox(x, y, x + width, y + height, MakeScreenColor(red, green, blue));
  RestoreDrawSettings(&saved);
  return 0;
}

// Fills the rectangle through an image of its size copied into the graph.
int FillGraphRectThroughImage(int graph, int x, int y, int width, int height, int red, int green, int blue, int alpha) {
  BASEIMAGE image{};
  if (MakeARGB8BaseImage(width, height, &image) != 0) return -1;
  FillBaseImage(&image, red, green, blue, alpha);
  const RECT whole{0, 0, width, height};
  const int result =
      BltBitmapOrBaseImageRectToGraph(nullptr, nullptr, nullptr, 0, &image, nullptr, &whole, x, y, graph);
  FreeBaseImage(&image);
  return result;
}

// The fill box over the graph's image, which is the draw area for the call,
// in blend mode 0 without bright so that the colour is written as it is;
// the software draw state is put back afterwards.
void FillSoftGraphRect(MEMIMG* view, int x, int y, int width, int height, uint32_t colour) {
  const MEMIMG_DRAW_STATE saved = g_MemImgDrawState;
  const RECT whole{0, 0, view->width, view->height};
  MemImg_SetDrawArea(&whole);
  MemImg_SetDrawBlendMode(0, saved.blendParam);
  MemImg_SetDrawBright(0xFFFFFF);
  const int32_t rect[4] = {x, y, x + width, y + height};
  MemImg_DrawFillBox(view, rect, colour);
  MemImg_SetDrawArea(&saved.drawArea);
  MemImg_SetDrawBlendMode(saved.blendMode, saved.blendParam);
  MemImg_SetDrawBright(saved.brightColor);
}

}  // namespace

int CreateSubGraphFromGraph(int x, int y, int width, int height, int source) {
  const GRAPH_HANDLE_RECORD* from = GetGraphRecord(source, 0);
  if (!from || width <= 0 || height <= 0 || !RectFits(x, y, width, height, from->Width, from->Height)) return -1;
  GRAPH_SETUP_PARAMS setup;
  CaptureGraphSetupParams(&setup);
  const int handle = AllocateHandle(GRAPH_HANDLE_TYPE, 0, setup.WantedHandle > 0 ? setup.WantedHandle : -1);
  if (handle == -1) return -1;
  if (DeriveGraphChecked(handle, 0, x, float(x), y, float(y), width, float(width), height, float(height), source,
                         nullptr) != 0) {
    FreeHandle(handle);
    return -1;
  }
  return handle;
}

int ReleaseGraphHandle(int handle) { return GetGraphRecord(handle, 1) ? FreeHandle(handle) : -1; }

int CreateGraphFromBaseImagePair(const BASEIMAGE* image, const BASEIMAGE* alphaImage, int textureFlag, int) {
  return CreateGraphFromBaseImageWithLoadParams(nullptr, 0, -1, image, alphaImage, textureFlag, 0, 0, nullptr);
}

int CreateGraphFromBaseImageSimple(const BASEIMAGE* image) {
  return CreateGraphFromBaseImagePair(image, nullptr, 1, 0);
}

int BltBitmapOrBaseImageToGraph(const COLOR_FORMAT* format, HBITMAP bitmap, HBITMAP alphaBitmap, int bitmapFlag,
                                const BASEIMAGE* image, const BASEIMAGE* alphaImage, int x, int y, int graph) {
  if (!g_GraphicsSystem.Started) return -1;
  BASEIMAGE views[2];
  if (!TransferSources(format, bitmap, alphaBitmap, bitmapFlag, image, alphaImage, views)) return -1;
  const int result = TransferImageToGraph(image, alphaImage, x, y, graph);
  if (result != 0) return result;
  // Bitmaps are kept as copies of the images seen through them.
  SetGraphReloadInfo(nullptr, graph, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, image, alphaImage, 0,
                     0, g_GraphCreateOptions.DecoderOption, -1, nullptr);
  return 0;
}

int BltBitmapOrBaseImageRectToGraph(const COLOR_FORMAT* format, HBITMAP bitmap, HBITMAP alphaBitmap, int bitmapFlag,
                                    const BASEIMAGE* image, const BASEIMAGE* alphaImage, const RECT* sourceRect, int x,
                                    int y, int graph) {
  BASEIMAGE views[2];
  if (!TransferSources(format, bitmap, alphaBitmap, bitmapFlag, image, alphaImage, views)) return -1;
  return TransferImageToGraphAt(image, alphaImage, sourceRect, x, y, graph);
}

int FillGraphRect(int graph, int x, int y, int width, int height, int red, int green, int blue, int alpha) {
  const GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
  if (!record || !record->Source || !RectFits(x, y, width, height, record->Width, record->Height)) return -1;
  if (width == 0 || height == 0) return 0;
  red = std::clamp(red, 0, 255), green = std::clamp(green, 0, 255);
  blue = std::clamp(blue, 0, 255), alpha = std::clamp(alpha, 0, 255);
  GRAPH_IMAGE_SOURCE& source = *record->Source;
  const bool wholeImage = record->Width == source.Width && record->Height == source.Height;
  if (wholeImage && x == 0 && y == 0 && width == record->Width && height == record->Height)
    return FillGraph(graph, red, green, blue, alpha);
  if (!source.Format.Textures) {
    MEMIMG* view = Graphics_Soft_TargetImage(graph);
    if (!view || view->base->paletteFlag) return -1;
    const uint32_t colour = MemImg_ColorValue(view, red, green, blue, 255);
    if (view->base->alphaFlag) {
      const RECT rect{x, y, x + width, y + height};
      MemImg_Clear(view, &rect, colour);
      return 0;
    }
    FillSoftGraphRect(view, x, y, width, height, colour);
    return 0;
  }
  if (source.Format.Drawable && wholeImage)
    return FillDrawableGraphRect(graph, x, y, width, height, red, green, blue, alpha);
  return FillGraphRectThroughImage(graph, x, y, width, height, red, green, blue, alpha);
}

}  // namespace ViRer

// Graphs of software rendering: each image source holds one memory image,
// each graph a view of its rectangle; images are copied in, filled and
// copied between memory images, and the draw image follows the target.
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_Soft.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMask.h"

namespace ViRer {

namespace {

// The colour type of a graph's memory image from its description.
int ColorTypeOf(const GRAPH_FORMAT_INFO& format) {
  if (format.BlendGraph) return 2;
  return format.ColorBits == 16 ? 0 : 1;
}

// The palette index whose colour is the transparent colour, or 0: compared
// in 24 bits for 32-bit palettes, in the 16-bit form otherwise.
uint32_t PaletteTransparentIndex(const MEMIMG_BASE* base, DWORD transColor) {
  const int count = base->paletteEntryCount > 0 ? base->paletteEntryCount : 256;
  for (int i = 0; i < count && i < 256; ++i) {
    if (base->colorType == 0) {
      uint16_t entry = 0;
      std::memcpy(&entry, base->palette + i * 2, 2);
      const uint32_t key =
          ((transColor >> 19) & 0x1F) << 11 | ((transColor >> 10) & 0x3F) << 5 | ((transColor >> 3) & 0x1F);
      if (entry == key) return uint32_t(i);
    } else {
      uint32_t entry = 0;
      std::memcpy(&entry, base->palette + i * 4, 4);
      if ((entry & 0xFFFFFF) == (transColor & 0xFFFFFF)) return uint32_t(i);
    }
  }
  return 0;
}

}  // namespace

int Graphics_Soft_CreateImageSource(GRAPH_IMAGE_SOURCE* source) {
  const GRAPH_FORMAT_INFO& format = source->Format;
  MEMIMG& image = source->Memory;
  image = MEMIMG{};
  if (format.BlendGraph) {
    if (MemImg_Initialize(&image, source->Width, source->Height, -1, 0, 2, 0, 0, 0, nullptr) != 0) {
      WriteLogUTF16LE(u"ブレンド画像用メモリイメージの作成に失敗しました\n");
      return -1;
    }
    return 0;
  }
  const int colorType = ColorTypeOf(format);
  if (MemImg_Initialize(&image, source->Width, source->Height, -1, 0, colorType, format.PaletteImage,
                        format.AlphaChannel, 0, nullptr) != 0) {
    WriteLogUTF16LE(u"メモリイメージの作成に失敗しました\n");
    return -1;
  }
  const DWORD c = source->TransColor;
  image.base->transparentColor = image.base->paletteFlag ? 0xFFFF
                                                         : MemImg_ColorValue(&image, int((c >> 16) & 0xFF),
                                                                             int((c >> 8) & 0xFF), int(c & 0xFF), 0);
  return 0;
}

// The software renderer lets go of a blend graph or draw image that goes.
int Graphics_Soft_ReleaseImageSource(GRAPH_IMAGE_SOURCE* source) {
  if (g_SoftwareScreen.BlendGraphImage == &source->Memory) g_SoftwareScreen.BlendGraphImage = nullptr;
  MemImg_Terminate(&source->Memory);
  return 0;
}

int Graphics_Soft_BuildGraphView(GRAPH_HANDLE_RECORD* graph) {
  MemImg_Terminate(&graph->SoftImage);
  graph->SoftImage = MEMIMG{};
  MemImg_Derive(&graph->SoftImage, &graph->Source->Memory, graph->UseX, graph->UseY, graph->Width, graph->Height);
  return MemImg_IsValid(&graph->SoftImage) ? 0 : -1;
}

int Graphics_Soft_ReleaseGraphView(GRAPH_HANDLE_RECORD* graph) {
  if (g_SoftwareScreen.DrawImage == &graph->SoftImage)
    g_SoftwareScreen.DrawImage = Graphics_Soft_TargetImage(DRAW_TARGET_BACK);
  MemImg_Terminate(&graph->SoftImage);
  graph->SoftImage = MEMIMG{};
  return 0;
}

int Graphics_Soft_TransferImageToTexture(const RECT* rect, int x, int y, GRAPH_IMAGE_SOURCE* source,
                                         const BASEIMAGE* image, const BASEIMAGE* alphaImage) {
  if (!source) return 0;
  MEMIMG& memory = source->Memory;
  if (!MemImg_IsValid(&memory)) return -1;
  RECT part = *rect;
  const RECT room{part.left, part.top, part.left + memory.width - x, part.top + memory.height - y};
  ClipRectToRect(&part, &room);
  if (x < 0 || y < 0 || part.right <= part.left || part.bottom <= part.top) return 0;
  // The description never asks for the transparent colour in software
  // mode: an image without alpha keeps honouring its colour key.
  const int keyed = memory.base->alphaFlag ? 0 : 1;
  const int result = MemImg_BltFromBaseImage(image, alphaImage, &memory, int(part.left), int(part.top),
                                             int(part.right - part.left), int(part.bottom - part.top), x, y, keyed);
  if (result < 0) return -1;
  if (memory.base->paletteFlag)
    memory.base->transparentColor = PaletteTransparentIndex(memory.base, source->TransColor);
  return 0;
}

// The memory image holds no alpha of its own: the colour is opaque.
int Graphics_Soft_FillImage(GRAPH_HANDLE_RECORD* graph, int red, int green, int blue, int) {
  if (!graph || !graph->Source) return 0;
  MEMIMG& memory = graph->Source->Memory;
  if (!MemImg_IsValid(&memory) || memory.base->paletteFlag) return -1;
  MemImg_Clear(&memory, nullptr, MemImg_ColorValue(&memory, red, green, blue, 255));
  return 0;
}

MEMIMG* Graphics_Soft_TargetImage(int target) {
  if (target < 0) return MemImg_IsValid(&g_SoftwareScreen.Screen) ? &g_SoftwareScreen.Screen : nullptr;
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(target, 1);
  return graph && MemImg_IsValid(&graph->SoftImage) ? &graph->SoftImage : nullptr;
}

namespace {

// The rectangle of a memory image as a base image; the view is left as it
// is for no memory image.
void DescribeMemImgRect(const MEMIMG* memory, const RECT& rect, BASEIMAGE* image) {
  BASEIMAGE whole{};
  if (!memory || DescribeMemImgAsBaseImage(memory, &whole) != 0) return;
  *image = whole;
  image->pixels = whole.pixels + int64_t(rect.top) * whole.pitch + rect.left * whole.format.bytesPerPixel;
  image->width = rect.right - rect.left;
  image->height = rect.bottom - rect.top;
  image->mipCount = 0;
  image->cubeFaceCount = 0;
}

}  // namespace

// A view of the rectangle of the graph's memory image (the screen's for no
// graph); without a memory image there is nothing to lock and the view is
// left without pixels.
int Graphics_Soft_LockDrawTarget(const RECT* rect, BASEIMAGE* image, const GRAPH_HANDLE_RECORD* graph, int, int, int) {
  DescribeMemImgRect(Graphics_Soft_TargetImage(graph ? graph->Header.Handle : DRAW_TARGET_BACK), *rect, image);
  return 0;
}

// The raw 16- or 32-bit value of the draw target's pixel in its memory
// image (-1 for other colour depths); 0 when the target has no memory image.
int Graphics_Soft_GetPixelColor(int x, int y) {
  Graphics_Dispatch_FlushVertices(0);
  BASEIMAGE view{};
  DescribeMemImgRect(Graphics_Soft_TargetImage(g_DrawState.Targets[0].Target), RECT{x, y, x + 1, y + 1}, &view);
  if (!view.pixels) return 0;
  switch (g_GraphicsScreen.ColorBits) {
    case 16: return *reinterpret_cast<const WORD*>(view.pixels);
    case 32: return int(*reinterpret_cast<const DWORD*>(view.pixels));
    default: return -1;
  }
}

int Graphics_Soft_CopyDrawTargetRect(int source, const RECT* rect, int x, int y, int destination) {
  MEMIMG* from = Graphics_Soft_TargetImage(source < 0 ? g_DrawState.Targets[0].Target : source);
  MEMIMG* to = Graphics_Soft_TargetImage(destination);
  if (!from || !to) return 0;  // nothing to copy
  return MemImg_Blt(to, from, rect, x, y) < 0 ? -1 : 0;
}

int Graphics_Soft_ClearDrawTarget(const RECT* rect) {
  const int target = g_DrawState.Targets[0].Target;
  MEMIMG* image = Graphics_Soft_TargetImage(target >= 0 && GetGraphRecord(target, 0) ? target : DRAW_TARGET_BACK);
  if (!image) return 0;
  const int* c = g_GraphicsScreen.BackgroundColor;
  MemImg_Clear(image, rect, MemImg_ColorValue(image, c[0], c[1], c[2], 255));
  return 0;
}

// -1 for a graph whose memory image cannot be drawn into (palette indices
// or one-channel images), else 0.
int Graphics_Soft_CheckDrawTarget(int target) {
  if (target < 0) return 0;
  const MEMIMG* image = Graphics_Soft_TargetImage(target);
  return image && !image->base->paletteFlag && image->base->colorType <= 1 ? 0 : -1;
}

// The draw image follows the new target.
int Graphics_Soft_SetRenderTarget(int target, int, int, GRAPH_HANDLE_RECORD*, GRAPH_HANDLE_RECORD*) {
  g_SoftwareScreen.DrawImage = Graphics_Soft_TargetImage(target);
  return 0;
}

int Graphics_Soft_SetBlendGraph(GRAPH_HANDLE_RECORD* graph, int kind, int border, int range) {
  if (graph && kind == 1) MemImg_SetBlendGraphParam(border, range);
  g_SoftwareScreen.BlendGraphImage =
      graph && graph->Source && MemImg_IsValid(&graph->Source->Memory) ? &graph->Source->Memory : nullptr;
  return 0;
}

}  // namespace ViRer

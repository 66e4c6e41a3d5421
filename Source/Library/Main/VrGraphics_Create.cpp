// Graph creation: the setup records, the format description, the texture
// layout of an image, the image source and the graph's texture draw
// entries, and the transfer of an image into a graph.
#include <algorithm>
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"

#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// Handed to the tracked allocator together with the line number in AllocImageSource.
constexpr const char* kSourceFile = "..\\..\\..\\..\\Source\\Library\\Main\\VrGraphics";
// Size of the width and height arrays in SetupGraphImageSource, so SplitIntoPieces must stop at
// this count even when the image is not yet covered; PiecesCover then catches the shortfall.
constexpr int kMaxPieces = 32;

// Until a positive device limit is stored, 4096 stands in, so the halving in ListTextureSizes
// never starts from zero.
int DeviceMaxTextureSize() { return g_GraphicsSystem.MaxTextureSize > 0 ? g_GraphicsSystem.MaxTextureSize : 4096; }

int ScreenColorBits() { return g_GraphicsScreen.ColorBits ? g_GraphicsScreen.ColorBits : 16; }

// Cuts a size into shrinking pieces, largest first, and returns their count. With size 5000, e and
// max 4096, and min 1, the first piece is 4096 and 904 remain; e halves to 512, which leaves 392,
// more than 384, so that piece becomes 1024. The result is 4096 and 1024, covering 5120.
int SplitIntoPieces(int size, int e, int max, int min, int* sizes) {
  int count = 0, remain = size;
  while (count < kMaxPieces) {
    sizes[count++] = e;
    remain -= e;
    if (remain <= 0) break;
    // One doubled piece replaces the current one plus the small pieces that would follow. The test
    // against max keeps the doubled piece from exceeding the limit.
    if (remain > e * 3 / 4 && e < max) {
      sizes[count - 1] = e * 2;
      break;
    }
    while (e > remain && e > min) e /= 2;
  }
  // Two equal pieces at the end become one when the double still fits. For size 4103 with max 4096
  // and min 4, the loop gives 4096, 4, 4, and this turns them into 4096, 8.
  if (count >= 2 && sizes[count - 1] == sizes[count - 2] && sizes[count - 1] * 2 <= max) {
    sizes[count - 2] *= 2;
    --count;
  }
  return count;
}

// True when the pieces side by side reach the whole size: a size that
// needs more pieces than a graph holds is not covered.
bool PiecesCover(const int* sizes, int count, int size) {
  // Summed in 64 bits so that large pieces cannot overflow an int. With a 4096 limit, 32 pieces
  // reach 131072, so a size of 200000 is reported as not covered.
  LONGLONG reached = 0;
  for (int i = 0; i < count; ++i) reached += sizes[i];
  return reached >= size;
}

// The record's own size already counts one texture entry, so only the entries beyond the first are
// added. A count of 0, used for memory images, is raised to 1 first, since the subtraction would
// otherwise go below zero.
GRAPH_IMAGE_SOURCE* AllocImageSource(int textureCount) {
  const size_t size = sizeof(GRAPH_IMAGE_SOURCE) + sizeof(GRAPH_IMAGE_TEXTURE) * size_t(std::max(textureCount, 1) - 1);
  auto* source = static_cast<GRAPH_IMAGE_SOURCE*>(AllocTrackedMemoryZero(size, kSourceFile, __LINE__));
  if (!source) WriteLogUTF16LE(u"グラフィックのオリジナル画像データ保存用メモリの確保に失敗しました\n");
  return source;
}

// Fills the entries row by row, left to right. The loop headers step x and y by the size of the
// piece just passed, so an entry's position is the sum of those before it. For width 5000 in
// pieces 4096 and 1024, the second entry has X 4096, TextureWidth 1024 and UsedWidth 904.
void LayOutTextures(GRAPH_IMAGE_SOURCE* source, const int* widths, int columns, const int* heights, int rows) {
  int index = 0, y = 0;
  for (int row = 0; row < rows; y += heights[row++]) {
    int x = 0;
    for (int column = 0; column < columns; x += widths[column++]) {
      GRAPH_IMAGE_TEXTURE& t = source->Textures[index++];
      t.X = x, t.Y = y;
      t.TextureWidth = widths[column], t.TextureHeight = heights[row];
      t.UsedWidth = std::min(widths[column], source->Width - x);
      t.UsedHeight = std::min(heights[row], source->Height - y);
    }
  }
}

}  // namespace

// Marks the graph's textures and fills one draw entry per texture part;
// the record may be enlarged (and move) when it needs more than four.
int BuildGraphTextureDrawInfo(int handle) {
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 1);
  if (!graph || !graph->Source) return -1;
  GRAPH_IMAGE_SOURCE* source = graph->Source;
  // A memory image has no texture entries to walk, so its view is built by the back end instead.
  if (!source->Format.Textures) return Graphics_Dispatch_BuildGraphView(graph);
  // The part of the source this graph shows, in source coordinates; it need not be the whole
  // source.
  const RECT area{graph->UseX, graph->UseY, graph->UseX + graph->Width, graph->UseY + graph->Height};
  int count = 0;
  for (int i = 0; i < source->TextureCount; ++i) {
    const GRAPH_IMAGE_TEXTURE& t = source->Textures[i];
    // Strict comparisons: a texture that only touches the area's edge adds nothing. The count is
    // taken before any entry is written because it decides how large the record must be.
    if (t.X < area.right && t.X + t.UsedWidth > area.left && t.Y < area.bottom && t.Y + t.UsedHeight > area.top)
      ++count;
  }
  if (count == 0) {
    WriteLogUTF16LE(u"テクスチャ描画情報の作成に失敗しました\n");
    return -1;
  }
  if (count > GRAPH_FIXED_DRAW_ENTRIES) {
    // The record already has room for the fixed entries, so only the excess is added.
    const int size =
        int(sizeof(GRAPH_HANDLE_RECORD) + sizeof(GRAPH_TEXTURE_DRAW_ENTRY) * size_t(count - GRAPH_FIXED_DRAW_ENTRIES));
    if (ResizeHandleRecord(handle, size) != 0) {
      WriteLogUTF16LE(u"画像描画情報格納用メモリの確保に失敗しました\n");
      return -1;
    }
    // The old pointer may be stale after the resize, so the record is fetched again before it is
    // written. The area was copied and the source is a separate allocation, so both stay usable.
    graph = GetGraphRecord(handle, 1);
  }
  const float w = graph->WidthF, h = graph->HeightF;
  int n = 0;
  for (int i = 0; i < source->TextureCount; ++i) {
    GRAPH_IMAGE_TEXTURE& t = source->Textures[i];
    RECT part{t.X, t.Y, t.X + t.UsedWidth, t.Y + t.UsedHeight};
    ClipRectToRect(&part, &area);
    // Drops the same textures the counting pass left out, which keeps n within the room reserved
    // above.
    if (part.right == part.left || part.bottom == part.top) continue;
    GRAPH_TEXTURE_DRAW_ENTRY& e = graph->DrawEntries[n++];
    e = GRAPH_TEXTURE_DRAW_ENTRY{};
    e.Texture = &t;
    // Destination positions count from the corner of the graph's area, source positions from the
    // corner of the texture itself.
    e.DestX = int(part.left - area.left), e.DestY = int(part.top - area.top);
    e.SrcX = int(part.left - t.X), e.SrcY = int(part.top - t.Y);
    e.Width = int(part.right - part.left), e.Height = int(part.bottom - part.top);
    e.DestXF = float(e.DestX), e.DestYF = float(e.DestY), e.SrcXF = float(e.SrcX), e.SrcYF = float(e.SrcY);
    e.WidthF = float(e.Width), e.HeightF = float(e.Height);
    for (int c = 0; c < 4; ++c) {
      // Bit 0 of the index picks right, bit 1 picks bottom: the order is top left, top right,
      // bottom left, bottom right.
      const int right = c & 1, bottom = c >> 1;
      float* corner = e.Corners[c];
      corner[0] = e.DestXF + (right ? e.WidthF : 0.0f);
      corner[1] = e.DestYF + (bottom ? e.HeightF : 0.0f);
      // Texture coordinates divide by the full texture size, not the used part: 904 used columns
      // of a 1024 texture end at about 0.883.
      corner[2] = (e.SrcXF + (right ? e.WidthF : 0.0f)) / float(t.TextureWidth);
      corner[3] = (e.SrcYF + (bottom ? e.HeightF : 0.0f)) / float(t.TextureHeight);
      // Marks corners on or above the diagonal from the graph's bottom left to its top right. A
      // single entry filling a 100 by 50 graph gets 1, 1, 1, 0.
      e.CornerFlags[c] = corner[1] <= h - corner[0] * h / w ? 1 : 0;
    }
  }
  graph->DrawEntryCount = n;
  return 0;
}

int InitGraphSetupParams(GRAPH_SETUP_PARAMS* setup, int colorBits, int alpha, int useTransColor) {
  *setup = GRAPH_SETUP_PARAMS{};
  setup->TransColor = 0xFF00FF;
  setup->ColorBits = colorBits;
  setup->AlphaChannel = alpha;
  setup->UseTransColor = useTransColor;
  setup->TextureOption[0] = 1;
  setup->MipLevels = 1;
  setup->Spare = 1;
  setup->NoAlphaImageFile = 1;
  return 0;
}

int InitWorkTextureSetupParams(GRAPH_SETUP_PARAMS* setup, int colorBits, int alpha) {
  // Must come first, because it resets the whole record and would wipe the settings below.
  InitGraphSetupParams(setup, colorBits, alpha, 0);
  setup->TextureOption[0] = 0;
  setup->Drawable = 1;
  setup->DrawableAlpha = alpha;
  return 0;
}

// Takes the creation options from the global state at the time of the call. It overwrites the
// whole record, so callers make their own changes afterwards.
int CaptureGraphSetupParams(GRAPH_SETUP_PARAMS* setup) {
  *setup = GRAPH_SETUP_PARAMS{};
  setup->TransColor = int(g_GraphCreateOptions.TransColor);
  setup->UseTransColor = g_GraphCreateOptions.UseTransColor;
  setup->TextureOption[0] = 1;
  setup->DepthBufferWanted = 1;
  setup->NoAlphaImageFile = !g_GraphCreateOptions.UseAlphaImageFile;
  setup->NoPaletteTexture = g_GraphCreateOptions.NoPaletteTexture;
  setup->LibraryInternal = g_GraphCreateOptions.LibraryInternal;
  return 0;
}

// Settles the format in steps where later ones override earlier ones, so their order matters.
// Memory images leave halfway through with a reduced set of fields.
int BuildGraphFormatInfo(GRAPH_FORMAT_INFO* info, const GRAPH_SETUP_PARAMS* setup, int width, int height, int alpha,
                         int paletteFlag, int, int compression, int mipLevels) {
  *info = GRAPH_FORMAT_INFO{};
  info->Textures = BYTE(Graphics_Dispatch_DrawsWithTextures());
  info->CubeMap = BYTE(setup->CubeMap);
  for (int i = 0; i < 3; ++i) info->TextureOption[i] = BYTE(setup->TextureOption[i]);
  info->CompressionKind = BYTE(compression);
  int levels = mipLevels;
  // When both the argument and the setup say -1, the full chain down to 1 by 1 is counted: 256 by
  // 64 halves eight times and gives 9 levels. If only the argument is -1, the setup's count is
  // used, with 0 read as 1.
  if (levels == -1 && setup->MipLevels == -1) {
    levels = 1;
    for (int w = width, h = height; w > 1 || h > 1; w /= 2, h /= 2) ++levels;
  } else if (levels == -1) {
    levels = setup->MipLevels == 0 ? 1 : setup->MipLevels;
  }
  info->MipLevels = BYTE(levels);
  if (setup->Drawable) {
    info->Drawable = 1;
    info->AlphaChannel = BYTE(setup->DrawableAlpha);
    info->MipLevels = 1;
    info->TextureOption[0] = 0;
  } else {
    info->AlphaChannel = BYTE(alpha);
    info->UseTransColor = BYTE(setup->UseTransColor);
    info->BlendGraph = BYTE(setup->BlendGraph);
  }
  // Without textures, the colour key, cube map, compression and mip levels are cleared whatever
  // the setup asked for, and everything but a blend graph becomes drawable.
  if (!info->Textures) {
    info->CompressionKind = 0;
    info->ColorBits = BYTE(setup->ColorBits ? setup->ColorBits : ScreenColorBits());
    info->PaletteImage = BYTE(paletteFlag);
    info->UseTransColor = 0;
    info->SystemMemory = 1;
    info->CubeMap = 0;
    info->Drawable = info->BlendGraph ? 0 : 1;
    info->MipLevels = 0;
    return 0;
  }
  // An explicit depth wins; otherwise alpha asks for 32 bits, and only then does the screen's
  // depth decide.
  info->ColorBits = BYTE(setup->ColorBits ? setup->ColorBits : info->AlphaChannel ? 32 : ScreenColorBits());
  info->ChannelCount = BYTE(setup->ChannelCount);
  if (setup->ChannelCount) info->ChannelBits = BYTE(setup->ChannelBits);
  info->FloatChannels = BYTE(setup->FloatChannels);
  // A real alpha channel replaces the transparent colour, so the two are not both set.
  if (info->AlphaChannel) info->UseTransColor = 0;
  if (info->BlendGraph) {
    info->ColorBits = 32;
    info->AlphaChannel = 1;
    info->UseTransColor = 0;
  }
  // Comes after the general channel fields because a drawable graph takes its own values for them
  // and for the mip levels.
  if (setup->Drawable) {
    info->MipLevels = BYTE(setup->DrawableMipLevels > 0 ? setup->DrawableMipLevels : 1);
    info->ChannelCount = BYTE(setup->DrawableChannelCount);
    info->FloatChannels = BYTE(setup->DrawableFloat);
    info->MultiSampleCount = BYTE(setup->MultiSampleCount);
    info->MultiSampleQuality = BYTE(setup->MultiSampleQuality);
  }
  if (paletteFlag) info->ColorBits = 8;
  return 0;
}

// Writes the texture sizes that cover one dimension and returns how many there are: the size
// itself if the device takes it, one size rounded up by doubling, or several pieces.
int ListTextureSizes(int size, int* sizes, int allowSplit, int forcePow2, int maxOverride, int blockAligned) {
  const int max = maxOverride > 0 ? maxOverride : DeviceMaxTextureSize();
  const int min = blockAligned ? 4 : 1;
  if (!forcePow2 && !g_GraphicsSystem.Pow2Required && size <= max) {
    // Block-compressed data comes in blocks of 4 pixels, so the size is rounded up to a multiple
    // of 4: 130 becomes 132.
    sizes[0] = blockAligned ? (size + 3) / 4 * 4 : size;
    return 1;
  }
  if (size <= min) {
    sizes[0] = min;
    return 1;
  }
  int e = max;
  while (e > min && e > size) e /= 2;
  int screenWidth = 0;
  GetEffectiveScreenSize(&screenWidth, nullptr);
  // Can only be set when allowSplit is zero. SetupGraphImageSource passes 1, so there a single
  // larger texture is taken whenever twice e fits the limit.
  const bool forceSplit = !allowSplit && (maxOverride > 0 || size > screenWidth);
  if (e * 2 <= max && !forceSplit) {
    // With max 4096, size 300 brings e down to 256 and takes one texture of 512, while size 256 is
    // matched exactly.
    sizes[0] = e < size ? e * 2 : e;
    return 1;
  }
  return SplitIntoPieces(size, e, max, min, sizes);
}

// Builds the source record, attaches it to the handle, creates the device side and then the draw
// entries. It does not release the handle on failure, even once the source is attached; the
// callers here free it.
int SetupGraphImageSource(const GRAPH_SETUP_PARAMS* setup, int handle, int width, int height, int alpha,
                          int paletteFlag, int paletteBits, int compression, int mipLevels, void* job) {
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, job != nullptr);
  if (!graph || width <= 0 || height <= 0) return -1;
  GRAPH_FORMAT_INFO info;
  BuildGraphFormatInfo(&info, setup, width, height, alpha, paletteFlag, paletteBits, compression, mipLevels);
  int widths[kMaxPieces], heights[kMaxPieces], columns = 1, rows = 1;
  if (info.Textures) {
    const bool block = compression >= 1 && compression <= 7;
    columns = ListTextureSizes(width, widths, 1, 0, setup->MaxTextureSize, block);
    rows = ListTextureSizes(height, heights, 1, 0, setup->MaxTextureSize, block);
    // A render target has to be one texture, so a size that needs several pieces is refused.
    if (info.Drawable && columns * rows > 1) return -1;
    // A graph whose textures would leave part of its image out is not made.
    if (!PiecesCover(widths, columns, width) || !PiecesCover(heights, rows, height)) return -1;
  }
  GRAPH_IMAGE_SOURCE* source = AllocImageSource(info.Textures ? columns * rows : 0);
  if (!source) return -1;
  source->MovieHandle = -1;
  source->Format = info;
  source->TransColor = DWORD(setup->TransColor);
  source->Width = width, source->Height = height;
  source->RefCount = 1;
  source->BackEnd = info.Textures ? g_GraphicsSystem.DeviceKind : int(GRAPHICS_DEVICE_NONE);
  source->FormatIndex = SelectTextureColorFormatIndex(&info);
  // The source, size and origin have to be on the record before BuildGraphTextureDrawInfo runs,
  // since it reads all of them.
  graph->Source = source;
  graph->Width = width, graph->Height = height;
  graph->WidthF = float(width), graph->HeightF = float(height);
  graph->UseX = graph->UseY = 0;
  graph->KeepOnDeleteAll = setup->KeepOnDeleteAll;
  graph->LibraryInternal = setup->LibraryInternal;
  if (info.Textures) {
    source->MipCount = info.MipLevels;
    source->TextureCount = columns * rows;
    LayOutTextures(source, widths, columns, heights, rows);
    if (info.Drawable && setup->DepthBufferWanted) {
      source->DepthBuffer = 1;
      // 24 bits give 1, 32 give 2, and any other depth gives 0.
      source->DepthFormat = setup->DepthBits == 24 ? 1 : setup->DepthBits == 32 ? 2 : 0;
    }
  }
  if (Graphics_Dispatch_CreateImageSource(source, job != nullptr) != 0) return -1;
  return BuildGraphTextureDrawInfo(handle);
}

// Returns the new handle or -1. The wait for an inactive window is skipped when a job is given,
// and the mip count of -1 leaves that choice to the setup.
int CreateBlankGraph(const GRAPH_SETUP_PARAMS* setup, int width, int height, int, int paletteFlag, int paletteBits, int,
                     void* job) {
  if (!job) WaitWhileWindowInactive();
  const int handle = AllocateHandle(GRAPH_HANDLE_TYPE, 0, setup->WantedHandle > 0 ? setup->WantedHandle : -1);
  if (handle == -1) return -1;
  if (SetupGraphImageSource(setup, handle, width, height, setup->AlphaChannel, paletteFlag, paletteBits, 0, -1, job) !=
      0) {
    FreeHandle(handle);
    return -1;
  }
  return handle;
}

int CreateBlankImageGraph(int width, int height, int flag) {
  GRAPH_SETUP_PARAMS setup;
  CaptureGraphSetupParams(&setup);
  return CreateBlankGraph(&setup, width, height, flag, 0, 0, 0, nullptr);
}

int CreateRenderTargetGraph(int width, int height, int alpha) {
  // Memory images cannot serve as render targets with alpha, so this fails before a handle is
  // taken.
  if (alpha && !Graphics_Dispatch_DrawsWithTextures()) return -1;
  GRAPH_SETUP_PARAMS setup;
  CaptureGraphSetupParams(&setup);
  setup.Drawable = 1;
  setup.DrawableAlpha = alpha;
  return CreateBlankGraph(&setup, width, height, 0, 0, 0, 0, nullptr);
}

int UsesPaletteImage(const GRAPH_SETUP_PARAMS& setup, const BASEIMAGE* image, const BASEIMAGE* alphaImage) {
  // Palette textures are not made on the devices: only memory images keep
  // palette indices.
  if (Graphics_Dispatch_DrawsWithTextures() || alphaImage || setup.NoPaletteTexture || setup.BlendGraph) return 0;
  // Palette indices are kept only for plain one-byte pixels without alpha whose palette colours
  // use the 0xFF0000, 0xFF00 and 0xFF masks.
  const COLOR_FORMAT& f = image->format;
  return f.kind == 0 && f.bytesPerPixel == 1 && f.redMask == 0xFF0000 && f.greenMask == 0xFF00 && f.blueMask == 0xFF &&
                 f.alphaWidth == 0
             ? 1
             : 0;
}

int MakeGraphFromBaseImage(const BASEIMAGE* image, const BASEIMAGE* alphaImage, int, void* job) {
  if (!g_GraphicsSystem.Started || !image) return -1;
  // The alpha image is read with the colour image's coordinates, so both must have the same size.
  if (alphaImage && (alphaImage->width != image->width || alphaImage->height != image->height)) return -1;
  GRAPH_SETUP_PARAMS setup;
  CaptureGraphSetupParams(&setup);
  setup.CubeMap = image->cubeFaceCount == 6;
  if (image->format.channelCount) {
    setup.ChannelCount = image->format.channelCount;
    setup.ChannelBits = image->format.channelBits;
    setup.FloatChannels = image->format.isFloat;
  }
  const int handle = AllocateHandle(GRAPH_HANDLE_TYPE, 0, -1);
  if (handle == -1) return -1;
  const int alpha = image->format.alphaWidth > 0 || alphaImage != nullptr;
  const RECT whole{0, 0, image->width, image->height};
  const int palette = UsesPaletteImage(setup, image, alphaImage);
  // The transfer runs only if the setup succeeded, and a failure in either ends in freeing the
  // handle. An image with at least two mip levels dictates the count; otherwise -1 defers to the
  // setup.
  if (SetupGraphImageSource(&setup, handle, image->width, image->height, alpha, palette, palette ? 8 : 0, 0,
                            image->mipCount >= 2 ? image->mipCount : -1, job) != 0 ||
      BltBaseImageToGraphImage(&whole, 0, 0, handle, image, alphaImage, 0, 0, 0, job) != 0) {
    FreeHandle(handle);
    return -1;
  }
  // Textures lose their pixels with the device; a memory image keeps them.
  if (GetGraphRecord(handle, 1)->Source->Format.Textures) KeepGraphReloadImages(handle, image, alphaImage);
  return handle;
}

namespace {

// A plain-pixel image: a block-compressed one is decoded into new pixels
// (freed by the caller through `decoded`), any other is used as it is.
bool PlainImage(const BASEIMAGE* image, BASEIMAGE* plain, BYTE** decoded) {
  *decoded = nullptr;
  // A missing image counts as success and leaves `plain` untouched, so an absent alpha image needs
  // no special case in the caller.
  if (!image) return true;
  *plain = *image;
  // The copy still points at the caller's pixels here, which is why `decoded` stays null and
  // nothing is freed for it.
  if (image->format.kind == 0) return true;
  if (DecodeCompressedBaseImage(plain, 0) != 0) {
    WriteLogUTF16LE(u"標準イメージ用のメモリ確保に失敗しました\n");
    return false;
  }
  *decoded = plain->pixels;
  return true;
}

int TransferPlainImage(const RECT* sourceRect, int x, int y, int handle, const BASEIMAGE* image,
                       const BASEIMAGE* alphaImage, int mode, void* job) {
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, job != nullptr);
  if (!graph || !graph->Source) return -1;
  GRAPH_IMAGE_SOURCE* source = graph->Source;
  RECT rect = *sourceRect;
  const RECT bounds{0, 0, image->width, image->height};
  ClipRectToRect(&rect, &bounds);
  // Mode 0 also limits the copy to the room left in the graph and shifts the target to the graph's
  // place in its source. Copying 50 columns to x 80 of a graph 100 wide keeps 20. Other modes use
  // x and y as source coordinates without this clip.
  if (mode == 0) {
    const RECT room{rect.left, rect.top, rect.left + graph->Width - x, rect.top + graph->Height - y};
    ClipRectToRect(&rect, &room);
    x += graph->UseX, y += graph->UseY;
  }
  // Nothing left to copy counts as success.
  if (rect.right == rect.left || rect.bottom == rect.top) return 0;
  // A blend graph's texture is read by its alpha: an image without alpha
  // gives its grey value (the red channel, as the memory image keeps it),
  // the image standing in as its own alpha image.
  if (source->Format.BlendGraph && source->Format.Textures && !alphaImage && image->format.alphaWidth == 0)
    alphaImage = image;
  return Graphics_Dispatch_TransferImageToTexture(&rect, x, y, source, image, alphaImage);
}

}  // namespace

int BltBaseImageToGraphImage(const RECT* sourceRect, int x, int y, int handle, const BASEIMAGE* image,
                             const BASEIMAGE* alphaImage, int, int, int mode, void* job) {
  if (!g_GraphicsSystem.Started || !image || !sourceRect) return -1;
  const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, job != nullptr);
  if (!graph || !graph->Source) return -1;
  // Cube images go only into cube graphs and flat images only into flat ones.
  if ((graph->Source->Format.CubeMap != 0) != (image->cubeFaceCount == 6)) return -1;
  BASEIMAGE plain{}, plainAlpha{};
  BYTE* decoded[2] = {};
  int result = -1;
  if (PlainImage(image, &plain, &decoded[0]) && PlainImage(alphaImage, &plainAlpha, &decoded[1]))
    result = TransferPlainImage(sourceRect, x, y, handle, &plain, alphaImage ? &plainAlpha : nullptr, mode, job);
  // Reached whatever the result, so pixels decoded for the first image are released even when
  // decoding the second one fails.
  for (BYTE* pixels : decoded)
    if (pixels) FreeTrackedMemory(pixels);
  return result;
}

int IsGraphRenderTarget(int handle) {
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0);
  // Both flags are needed: BuildGraphFormatInfo also marks ordinary memory images as drawable, and
  // those are not render targets.
  return graph && graph->Source && graph->Source->Format.Textures && graph->Source->Format.Drawable ? 1 : 0;
}

}  // namespace ViRer

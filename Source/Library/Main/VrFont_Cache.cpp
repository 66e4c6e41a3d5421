// The glyph cache of a font: sizing of the texture and memory caches, the
// indexes of cached glyphs, slot reuse, caching a string's glyphs, the
// upload of changed cells, and image glyphs.
#include <algorithm>
#include <string>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrFont_Internal.h"
#include "Source/Library/Main/Windows/VrFontWin_Internal.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

// Keeps rendered glyphs in a ring of equal cells, either in a texture with a system-memory copy or
// in a memory cache alone. SetupGlyphCache fixes the cell size, picks the kind of cache and
// numbers the slots. CacheStringGlyphs gathers the missing characters of a string and
// FindOrCacheGlyph serves one character; both hand misses to CacheGlyphs, which renders into the
// next slots and uploads the changed area. Characters below 0x10000 without a selector are found
// through CodeIndex, the others through the Extended list. Slot pointers stay meaningful only
// until the ring reuses the slot or the cache is reset.
constexpr int kTextureSizeCap = 8192;
constexpr int kMinimumAutoSlots = 10;
constexpr int kMinimumMemorySlots = 20;
// Pixel area shared out among the memory cache's cells when no count is given: 0x50000 is 327680,
// so cells of 32 by 32 get 320 slots, while cells of 200 by 200 would get 8 and are raised to 20.
constexpr size_t kMemoryCacheArea = 0x50000;
// No cache image or memory cache of one font takes more than this.
constexpr unsigned long long kCacheByteBudget = 64ull << 20;
constexpr int kStaticTextUnits = 1024;
// The range of the Unicode variation selectors supplement. Such a code modifies the character
// before it and is not counted as one of its own.
constexpr DWORD kSelectorFirst = 0xE0100, kSelectorLast = 0xE01EF;

// Scratch of CacheStringGlyphs for strings of up to 1024 units.
struct STRING_CACHE_WORK {
  DWORD Codes[kStaticTextUnits], Selectors[kStaticTextUnits];
  DWORD BatchCodes[kStaticTextUnits], BatchSelectors[kStaticTextUnits];
  DWORD Flagged[kStaticTextUnits];
};
// One buffer for all calls, so only one CacheStringGlyphs call may be using it at a time.
STRING_CACHE_WORK g_StringWork;

// Sets the colour bits and leaves the alpha bits at 0, which makes the fill both white and fully
// transparent.
DWORD WhiteOf(const COLOR_FORMAT& format) { return format.redMask | format.greenMask | format.blueMask; }

void FillWhiteTransparent(BASEIMAGE* image) {
  const DWORD white = WhiteOf(image->format);
  const int bytes = image->format.bytesPerPixel;
  for (int y = 0; y < image->height; ++y) {
    BYTE* row = image->pixels + size_t(y) * size_t(image->pitch);
    for (int x = 0; x < image->width; ++x) std::memcpy(row + size_t(x) * bytes, &white, size_t(bytes));
  }
}

// Grows the texture from 8 x 8 until it holds the wanted glyphs (or, with
// none wanted, covers the area limit with at least 10 cells).
int SizeTextureCache(FONT_HANDLE_RECORD* font, int wanted, int widthLimit, int heightLimit, long long areaLimit) {
  // Width and height double in turn, width first. With cells of 16 and 100 glyphs wanted, the size
  // goes from 8 x 8 up to 128 x 128 with 64 cells and stops at 256 x 128 with 128, limits
  // permitting. If both limits are reached first, the count stays below the wanted number.
  const int cell = font->Metrics.MaxWidth;
  int width = 8, height = 8;
  auto countOf = [cell](int w, int h) { return (w / cell) * (h / cell); };
  int count = countOf(width, height);
  for (;;) {
    // Tested before the other conditions because the slot array has a fixed size; surplus cells in
    // the texture then go unused.
    if (count >= FONT_CACHE_SLOT_MAX) {
      count = FONT_CACHE_SLOT_MAX;
      break;
    }
    if (wanted > 0 ? count >= wanted : (1LL * width * height >= areaLimit && count >= kMinimumAutoSlots)) break;
    if (width < widthLimit) {
      if (height < heightLimit && height < width)
        height *= 2;
      else
        width *= 2;
    } else if (height < heightLimit) {
      height *= 2;
    } else {
      break;
    }
    count = countOf(width, height);
  }
  font->CacheWidth = width;
  font->CacheHeight = height;
  font->CellsPerColumn = height / cell;
  return count;
}

// The image is the system-memory copy that glyphs are drawn into before FlushGlyphCacheImage
// uploads them.
int SetupTextureCacheImage(FONT_HANDLE_RECORD* font) {
  const int aa = FontIsAntialiased(font->FontType) ? 1 : 0;
  const COLOR_FORMAT* format = GetTextureColorFormat(aa, !aa, font->CacheBits == 32, 0);
  if (!format) return -1;
  BASEIMAGE& image = font->CacheImage;
  image = BASEIMAGE{};
  image.format = *format;
  // Edge fonts get two halves side by side, glyph bodies on the left and their edges on the right
  // at the same offset plus CacheWidth.
  image.width = font->CacheWidth * (FontHasEdge(font->FontType) ? 2 : 1);
  image.height = font->CacheHeight;
  image.pitch = format->bytesPerPixel * image.width;
  // Computed in 64 bits and checked before it is narrowed. An image of 4096 x 4096 with 4 bytes a
  // pixel is exactly 64 MiB and still passes.
  const unsigned long long bytes = 1ull * unsigned(image.pitch) * unsigned(image.height);
  image.pixels =
      bytes <= kCacheByteBudget ? static_cast<BYTE*>(AllocTrackedMemory(size_t(bytes), __FILE__, __LINE__)) : nullptr;
  if (!image.pixels) {
    WriteLogUTF16LE(u"文字キャッシュ基本イメージ用のメモリの確保に失敗しました\n");
    return -1;
  }
  FillWhiteTransparent(&image);
  return 0;
}

int SetupMemoryCache(const FONT_CREATE_PARAMS* params, FONT_HANDLE_RECORD* font) {
  const int cell = font->Metrics.MaxWidth;
  // Only the normal type is stored with one bit a pixel; the other types take a byte.
  font->MemoryBits = font->FontType == VR_FONTTYPE_NORMAL ? 1 : 8;
  int slots = params->CacheCharCount;
  if (slots <= 0) slots = std::max<int>(kMinimumMemorySlots, int(kMemoryCacheArea / (size_t(cell) * size_t(cell))));
  slots = std::min(slots, FONT_CACHE_SLOT_MAX);
  font->SlotCount = slots;
  font->CacheWidth = cell;
  font->CacheHeight = cell * slots;
  // All cells form a single column, so the column of each slot is 0 and its row equals its number.
  font->CellsPerColumn = slots;
  // Rounds up to whole bytes: a cell of 22 pixels takes 3 bytes a row at 1 bit and 22 bytes at 8
  // bits.
  font->MemoryPitch = (font->MemoryBits * cell + 7) / 8;
  const unsigned long long bytes = 1ull * unsigned(font->MemoryPitch) * unsigned(cell) * unsigned(slots);
  font->MemoryPixels = bytes <= kCacheByteBudget
                           ? static_cast<BYTE*>(AllocTrackedMemoryZero(size_t(bytes), __FILE__, __LINE__))
                           : nullptr;
  if (!font->MemoryPixels) {
    WriteLogUTF16LE(u"フォントのキャッシュ用メモリの確保に失敗しました in CreateFontToHandle");
    return -1;
  }
  return 0;
}

bool IsSelector(DWORD code) { return code >= kSelectorFirst && code <= kSelectorLast; }

// Reads bytes instead of the unit, because charCode 1201 means big-endian UTF-16. The top six bits
// identify a high surrogate.
bool IsHighSurrogateAt(const WCHAR* unit, int charCode) {
  const BYTE* p = reinterpret_cast<const BYTE*>(unit);
  const DWORD value = charCode == 1201 ? DWORD(p[0]) << 8 | p[1] : DWORD(p[1]) << 8 | p[0];
  return (value & 0xFC00) == 0xD800;
}

// AddFontImageGlyphW stores its glyphs with selector 0, so a character followed by a selector does
// not match them.
FONT_GLYPH_SLOT* FindImageGlyph(FONT_HANDLE_RECORD* font, DWORD code, DWORD selector) {
  for (int i = 0; i < font->ImageGlyphCount; ++i)
    if (font->ImageGlyphs[i].Code == code && font->ImageGlyphs[i].Selector == selector) return &font->ImageGlyphs[i];
  return nullptr;
}

// Covers what CodeIndex can't: codes from 0x10000 up and characters with a selector. The search is
// linear over the entries in use.
FONT_GLYPH_SLOT* FindExtended(FONT_HANDLE_RECORD* font, DWORD code, DWORD selector) {
  for (int i = 0; i < font->ExtendedCount; ++i)
    if (font->Extended[i]->Code == code && font->Extended[i]->Selector == selector) return font->Extended[i];
  return nullptr;
}

}  // namespace

// Sets bytes to 2 or 4. The units D842 DFB7 give 0x42 * 1024 + 0x3B7 + 0x10000 = 0x20BB7. After a
// high surrogate the second unit is read without a test, so the caller must make sure it is
// readable.
DWORD DecodeUtf16Char(const void* text, int charCode, int* bytes) {
  const BYTE* p = static_cast<const BYTE*>(text);
  auto unit = [p, charCode](int i) -> DWORD {
    return charCode == 1201 ? DWORD(p[2 * i]) << 8 | p[2 * i + 1] : DWORD(p[2 * i + 1]) << 8 | p[2 * i];
  };
  const DWORD first = unit(0);
  if ((first & 0xFC00) != 0xD800) {
    *bytes = 2;
    return first;
  }
  *bytes = 4;
  return ((first & 0x3FF) * 1024 + (unit(1) & 0x3FF)) + 0x10000;
}

// Turns the platform's metrics into cell metrics and overwrites them, so it may run only once for
// a record; a second run would add the edge again.
int SetupGlyphCache(const FONT_CREATE_PARAMS* params, FONT_HANDLE_RECORD* font, int async) {
  int width = font->Metrics.MaxWidth, height = font->Metrics.Height;
  if (FontHasEdge(font->FontType)) width += 2 * font->EdgeSize, height += 2 * font->EdgeSize;
  // Width is rounded up to 8 and height to 2, then the cell is made at least as wide as high. A
  // glyph box of 21 x 20 with edge 2 becomes 25 x 24, then 32 x 24, in a cell of 32. A box of 16 x
  // 22 gives a cell of 22, so the cell is not always a multiple of 8.
  width = (width + 7) / 8 * 8;
  height = (height + 1) / 2 * 2;
  if (width < height) width = height;
  // The metrics are 16-bit fields. Height needs no test of its own, as it can't exceed width here.
  if (width > 0xFFFF) return -1;
  font->Metrics.MaxWidth = WORD(width);
  font->Metrics.Height = WORD(height);
  const int cell = width;
  font->TextureCache = Graphics_Dispatch_DrawsWithTextures() && params->MemoryCacheFlag == 0 ? 1 : 0;
  font->CacheBits = font->TextureCache && FontIsAntialiased(font->FontType) ? 32 : 16;
  font->Dirty = 0;
  font->DirtyRect = RECT{};
  if (font->TextureCache) {
    const int maxTexture =
        std::min(g_GraphicsSystem.MaxTextureSize > 0 ? g_GraphicsSystem.MaxTextureSize : 2048, kTextureSizeCap);
    // The image of an edge font is twice CacheWidth, so each half may use only half of the largest
    // texture width.
    const int widthLimit = FontHasEdge(font->FontType) ? maxTexture / 2 : maxTexture;
    // Guarantees that at least one cell fits; otherwise SizeTextureCache could end with no slots.
    if (cell > widthLimit || cell > maxTexture) {
      WriteLogUTF16LE(u"文字キャッシュ基本イメージ用のメモリの確保に失敗しました\n");
      return -1;
    }
    // 85 percent of the screen, or 1762560 pixels for 1920 x 1080. It matters only when no
    // character count is given.
    const long long area = 1LL * g_GraphicsScreen.Width * g_GraphicsScreen.Height * 85 / 100;
    font->SlotCount = SizeTextureCache(font, params->CacheCharCount, widthLimit, maxTexture, area);
    if (SetupTextureCacheImage(font) != 0) return -1;
    // CreateGlyphCacheGraph does nothing unless this is 1.
    font->CacheGraphPending = 1;
    if (CreateGlyphCacheGraph(font, async) != 0) {
      WriteLogUTF16LE(u"テクスチャ文字キャッシュの作成に失敗しました\n");
      // Failing to create the texture is not fatal: the memory cache below takes over and replaces
      // the slot count and cell layout. Too large a cell or a lack of image memory, by contrast,
      // ends the setup.
      font->TextureCache = 0;
      font->CacheBits = 16;
    }
  }
  if (!font->TextureCache) {
    if (SetupMemoryCache(params, font) != 0) return -1;
    if (CreateGlyphCacheGraph(font, async) != 0) {
      WriteLogUTF16LE(u"フォント用描画スクリーンの作成に失敗しました\n");
      return -1;
    }
  }
  // One byte a pixel for a cell with 4 extra pixels each way, so a cell of 32 takes 36 * 36 = 1296
  // bytes.
  font->WorkBufferSize = size_t(cell + 4) * size_t(cell + 4);
  font->WorkBuffer = static_cast<BYTE*>(AllocTrackedMemoryZero(font->WorkBufferSize, __FILE__, __LINE__));
  if (!font->WorkBuffer) {
    WriteLogUTF16LE(u"フォントの作業用バッファの作成に失敗しました\n");
    return -1;
  }
  if (SetupPlatformGlyphSurface(params, font) != 0) return -1;
  // Comes last because slot numbering needs the final SlotCount and CellsPerColumn.
  ResetGlyphCache(font);
  return 0;
}

// Makes the texture only while CacheGraphPending is 1 and otherwise reports success at once, so it
// is cheap to call again.
int CreateGlyphCacheGraph(FONT_HANDLE_RECORD* font, int async) {
  if (font->CacheGraphPending != 1) return 0;
  font->CacheGraphPending = 0;
  const bool aa = FontIsAntialiased(font->FontType);
  GRAPH_SETUP_PARAMS setup;
  InitGraphSetupParams(&setup, aa ? font->CacheBits : 16, aa ? 1 : 0, aa ? 0 : 1);
  setup.TextureOption[0] = 2;
  setup.KeepOnDeleteAll = 1;
  setup.LibraryInternal = 1;
  for (int* graph : {&font->EdgeGraph, &font->CacheGraph}) {
    if (*graph != -1) ReleaseHandleOfAnyType(*graph);
    *graph = -1;
  }
  font->CacheGraph = CreateBlankGraph(&setup, font->CacheImage.width, font->CacheImage.height, 0, 0, 0, async, nullptr);
  if (font->CacheGraph == -1) return -1;
  // The edge graph is a view of the right half of the cache texture, so it shares those pixels and
  // needs no upload of its own.
  if (FontHasEdge(font->FontType))
    font->EdgeGraph = CreateDerivedGraph(0, font->CacheWidth, 0, 0, 0, font->CacheWidth, 0, font->CacheHeight, 0,
                                         font->CacheGraph, nullptr);
  // Registers the pending flag as the graph's delete flag; once it is 1 again, the next call
  // builds a new texture.
  SetGraphDeleteFlagPointer(font->CacheGraph, &font->CacheGraphPending);
  int w = 0, h = 0;
  GetGraphHandleSize(font->CacheGraph, &w, &h);
  font->GraphWidthF = float(w), font->GraphHeightF = float(h);
  // Reciprocals are kept ready for turning pixels into texture coordinates; a size of 0 gives 0
  // and avoids a division by zero.
  font->GraphWidthInv = w ? 1.0f / float(w) : 0, font->GraphHeightInv = h ? 1.0f / float(h) : 0;
  // The new texture is blank, so the memory copy and the indexes start again with it. Old index
  // entries would name cells whose pixels the texture lacks.
  FillWhiteTransparent(&font->CacheImage);
  ResetGlyphCache(font);
  return 0;
}

// Clears the indexes together with the slots, since they hold pointers into them. Image glyphs are
// kept in a separate array and survive.
void ResetGlyphCache(FONT_HANDLE_RECORD* font) {
  std::memset(font->CodeIndex, 0, sizeof font->CodeIndex);
  std::memset(font->Slots, 0, sizeof font->Slots);
  std::memset(font->Extended, 0, sizeof font->Extended);
  font->ExtendedCount = 0;
  const int perColumn = std::max(font->CellsPerColumn, 1);
  for (int i = 0; i < font->SlotCount; ++i) {
    font->Slots[i].SlotNumber = i;
    // Cells are numbered down each column: with 8 cells a column, slot 19 lies in column 2, row 3.
    font->Slots[i].CellColumn = i / perColumn;
    font->Slots[i].CellRow = i % perColumn;
  }
  // An end mark behind the last usable slot, so the array needs one element more than SlotCount.
  font->Slots[font->SlotCount].SlotNumber = -1;
  font->NextSlot = 0;
}

// Renders the codes into consecutive slots and returns the slot of the last one, or null if that
// one failed. Earlier failures don't show in the result. A count above SlotCount would overwrite
// glyphs of the same batch.
FONT_GLYPH_SLOT* CacheGlyphs(int count, const DWORD* codes, const DWORD* selectors, FONT_HANDLE_RECORD* font) {
  if (font->SlotCount <= 0) return nullptr;
  // A texture cache can take uploads only while the device is ready; a memory cache has no such
  // need.
  if (font->TextureCache && !Graphics_Dispatch_IsDeviceReady()) return nullptr;
  if (!font->FromFontData && BeginGlyphRendering(font) != 0) return nullptr;
  FONT_GLYPH_SLOT* result = nullptr;
  for (int i = 0; i < count; ++i) {
    FONT_GLYPH_SLOT* slot = &font->Slots[font->NextSlot];
    const DWORD selector = selectors ? selectors[i] : 0;
    const int rendered = font->FromFontData ? RenderFontDataGlyph(font, slot, codes[i], selector)
                                            : RenderPlatformGlyph(font, slot, codes[i], selector);
    if (rendered != 0) {
      // NextSlot stays where it is, so the next glyph uses the slot that the failed one left.
      result = nullptr;
      continue;
    }
    // Wraps round, so a full cache gives up its oldest slot first: with 128 slots, 127 is followed
    // by 0.
    font->NextSlot = (font->NextSlot + 1) % font->SlotCount;
    result = slot;
  }
  // One upload serves the whole batch, and it happens even if some glyphs failed.
  FlushGlyphCacheImage(font);
  if (!font->FromFontData && EndGlyphRendering(font) != 0) return nullptr;
  return result;
}

// Splits text into characters and selectors, returns them through codes and selectors when given,
// and caches the missing glyphs in one batch. Arrays from the caller need room for length entries.
// A length below 0 means text is terminated. The result is 0 even if glyphs could not be rendered.
int CacheStringGlyphs(FONT_HANDLE_RECORD* font, const WCHAR* text, int length, DWORD* codes, DWORD* selectors,
                      int* charCount) {
  if (length < 0) length = text ? int(std::char_traits<char16_t>::length(text)) : 0;
  std::vector<DWORD> block;
  DWORD *workCodes = g_StringWork.Codes, *workSelectors = g_StringWork.Selectors;
  DWORD *batchCodes = g_StringWork.BatchCodes, *batchSelectors = g_StringWork.BatchSelectors;
  DWORD* flagged = g_StringWork.Flagged;
  if (length > kStaticTextUnits) {
    try {
      // Five arrays of length entries in one block: for 2000 units they start at 0, 2000, 4000,
      // 6000 and 8000.
      block.resize(size_t(length) * 5);
    } catch (...) {
      return -1;
    }
    DWORD* p = block.data();
    workCodes = p, workSelectors = p + length, batchCodes = p + 2 * length, batchSelectors = p + 3 * length;
    flagged = p + 4 * length;
  }
  if (!codes) codes = workCodes;
  if (!selectors) selectors = workSelectors;
  const int wideCode = GetWideCharCodeFormat();
  int at = 0, n = 0, batch = 0, flags = 0;
  // A character is read only when all its units lie inside the length.
  auto fits = [&](int from) {
    return from < length && (!IsHighSurrogateAt(text + from, wideCode) || from + 1 < length);
  };
  // A high surrogate in the last unit has no partner inside the length and ends the loop without
  // being counted.
  while (fits(at)) {
    int bytes = 0;
    const DWORD code = DecodeUtf16Char(text + at, wideCode, &bytes);
    at += bytes / 2;
    DWORD selector = 0;
    if (fits(at)) {
      const DWORD next = DecodeUtf16Char(text + at, wideCode, &bytes);
      // The position moves past the second character only if it is a selector; otherwise the next
      // pass reads it as a character.
      if (IsSelector(next)) selector = next, at += bytes / 2;
    }
    codes[n] = code, selectors[n] = selector, ++n;
    if (selector == 0 && FindImageGlyph(font, code, 0)) continue;
    // A batch never exceeds the number of slots. Further characters are still returned in codes,
    // and FindOrCacheGlyph can cache them when they are needed.
    if (batch >= font->SlotCount) continue;
    if (code >= 0x10000 || selector) {
      bool known = FindExtended(font, code, selector) != nullptr;
      for (int i = 0; i < batch && !known; ++i) known = batchCodes[i] == code && batchSelectors[i] == selector;
      if (!known) batchCodes[batch] = code, batchSelectors[batch] = selector, ++batch;
    } else if (!font->CodeIndex[code].Cached) {
      // Borrowed as a mark for "already in this batch", which saves a search: in "ABA" the second
      // A is skipped and the batch holds 2 codes.
      font->CodeIndex[code].Cached = 1;
      flagged[flags++] = code;
      batchCodes[batch] = code, batchSelectors[batch] = 0, ++batch;
    }
  }
  // The marks must go before rendering, as a code left marked would count as cached while no slot
  // holds it.
  for (int i = 0; i < flags; ++i) font->CodeIndex[flagged[i]].Cached = 0;
  if (batch > 0) CacheGlyphs(batch, batchCodes, batchSelectors, font);
  // Counts characters, so a surrogate pair or a character with its selector adds 1.
  if (charCount) *charCount = n;
  return 0;
}

// Image glyphs, if allowed, win over rendered ones. On a miss the glyph is rendered at once, which
// may push the oldest glyph out of the ring.
FONT_GLYPH_SLOT* FindOrCacheGlyph(FONT_HANDLE_RECORD* font, DWORD code, DWORD selector, FONT_HANDLE_RECORD** outFont,
                                  int* outX, int* outY, int includeImageGlyphs, int logFailure) {
  if (outFont) *outFont = font;
  if (outX) *outX = 0;
  if (outY) *outY = 0;
  if (includeImageGlyphs)
    if (FONT_GLYPH_SLOT* image = FindImageGlyph(font, code, selector)) return image;
  if (code >= 0x10000 || selector) {
    if (FONT_GLYPH_SLOT* slot = FindExtended(font, code, selector)) return slot;
  } else if (font->CodeIndex[code].Cached) {
    return font->CodeIndex[code].Slot;
  }
  if (FONT_GLYPH_SLOT* slot = CacheGlyphs(1, &code, &selector, font)) return slot;
  if (logFailure) WriteLogUTF16LE(u"テキストキャッシュの追加に失敗しました\n");
  return nullptr;
}

void FlushGlyphCacheImage(FONT_HANDLE_RECORD* font) {
  if (!font->Dirty) return;
  // Cleared before the upload, so the next call returns early unless new glyphs were drawn in
  // between.
  font->Dirty = 0;
  const RECT r = font->DirtyRect;
  BltBaseImageToGraphImage(&r, r.left, r.top, font->CacheGraph, &font->CacheImage, nullptr, 0, 0, 0, nullptr);
  if (FontHasEdge(font->FontType)) {
    // DirtyRect describes the left half only. With a CacheWidth of 256, columns 32 to 48 are sent
    // again as 288 to 304 for the edge.
    const RECT edge{r.left + font->CacheWidth, r.top, r.right + font->CacheWidth, r.bottom};
    BltBaseImageToGraphImage(&edge, edge.left, edge.top, font->CacheGraph, &font->CacheImage, nullptr, 0, 0, 0,
                             nullptr);
  }
}

// Uses the first character of the string and replaces an earlier image for the same one. Because
// of that, a full table refuses new characters but still accepts updates.
int AddFontImageGlyphW(int handle, const WCHAR* character, int graph, int xOffset, int yOffset, int advance) {
  FONT_HANDLE_RECORD* font = GetFontHandleRecord(handle);
  if (!font || !character) return -1;
  int bytes = 0;
  const DWORD code = DecodeUtf16Char(character, GetWideCharCodeFormat(), &bytes);
  FONT_GLYPH_SLOT* glyph = FindImageGlyph(font, code, 0);
  if (!glyph) {
    if (font->ImageGlyphCount >= FONT_IMAGE_GLYPH_MAX) return -1;
    glyph = &font->ImageGlyphs[font->ImageGlyphCount++];
  }
  int width = 0, height = 0;
  GetGraphHandleSize(graph, &width, &height);
  *glyph = FONT_GLYPH_SLOT{};
  glyph->Code = code;
  glyph->InUse = 1;
  glyph->ImageGlyph = 1;
  glyph->XOffset = short(xOffset), glyph->YOffset = short(yOffset), glyph->Advance = short(advance);
  glyph->Width = WORD(width), glyph->Height = WORD(height);
  // For an image glyph this field holds the graph's handle, not a cell number; ImageGlyph tells
  // the two apart.
  glyph->SlotNumber = graph;
  return 0;
}

int AddFontImageGlyph(int handle, const char* character, int graph, int xOffset, int yOffset, int advance) {
  FONT_HANDLE_RECORD* font = GetFontHandleRecord(handle);
  if (!font || !character) return -1;
  std::vector<WCHAR> wide(std::strlen(character) + 16, 0);
  // Passes the handle from the record, since GetFontCharCodeFormat doesn't resolve
  // DEFAULT_FONT_HANDLE. The text is read in the font's own code page if it has one.
  ConvertCharCodeString(character, GetFontCharCodeFormat(font->Header.Handle), wide.data(), wide.size() * 2,
                        GetWideCharCodeFormat());
  return AddFontImageGlyphW(font->Header.Handle, wide.data(), graph, xOffset, yOffset, advance);
}

}  // namespace ViRer

// Fonts made from font data images ("FNTF": metrics, kerning pairs and
// pre-rendered glyph bitmaps), and the built-in fallback default font.
// Every count, offset and size of an image is checked before it is used.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrArchive_.h"
#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrFont_Internal.h"
#include "Source/Library/Main/Windows/VrFontWin_Internal.h"
#include "Source/Library/Main/VrFont_FallbackData.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// Turns a font data image into a usable font handle and renders its glyphs into cache slots on
// request. SetupFontHandleFromFontData checks the image, then builds one memory block holding a
// copy of it, the unpacked header, lookup tables and a decode buffer; the pointers in the font
// record lead into that block. RenderFontDataGlyph later looks a character up in those tables and
// relies on the bounds proven during setup. The fallback font takes the same path with a built-in
// image, then adds 128 picture glyphs whose graphs sit in g_Fallback and are shared by later
// fallback fonts until ReleaseFallbackGlyphs.
constexpr size_t kFileHeaderSize = 24;
constexpr size_t kFaceNameOffset = 24;
constexpr size_t kMetricsOffset = 280;
// This is the KerningCount field inside the metrics block, 20 bytes past kMetricsOffset.
constexpr size_t kKerningCountOffset = 300;
// Version 0 headers lack the kerning count and the 40 reserved bytes after it, 4 + 40 = 44, so the
// rest of their header starts 44 bytes earlier.
constexpr size_t kVersion0Shift = 44;
constexpr size_t kFormatOffset = 344;
constexpr size_t kGlyphTableOffset = 412;
// The decode size comes from the image itself, so this cap keeps a damaged header from demanding a
// huge allocation.
constexpr unsigned long long kDecodeBufferLimit = 64ull << 20;
// An unpacked header of this size holds half a million glyph entries.
constexpr unsigned long long kHeaderBodyLimit = 16ull << 20;
constexpr int kFallbackGlyphCount = 128;
constexpr int kFallbackCellWidth = 8, kFallbackCellHeight = 16, kFallbackAdvance = 8;

// Little-endian, put together byte by byte, so p needs no alignment.
DWORD Read32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD Read16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }
size_t Align8(size_t n) { return (n + 7) & ~size_t(7); }

struct FallbackGlyphs {
  std::vector<BYTE> Picture;  // the unpacked glyph picture (a BMP)
  int Graphs[kFallbackGlyphCount] = {};
};
FallbackGlyphs g_Fallback;

// The packed size an LZ pack at p claims, or 0 when fewer than its header
// bytes are left.
unsigned long long PackedSizeAt(const BYTE* p, unsigned long long available) {
  // The first four bytes of the pack hold the unpacked size, the next four the packed size.
  return available < VRA_LZ_HEADER_SIZE ? 0 : Read32(p + 4);
}

// Bytes of one bitmap row of the glyph format at the width.
unsigned long long RowBytes(int kind, unsigned width) {
  // Rounds up to whole bytes: a width of 9 takes 2 bytes at one bit, 5 at four bits and 9 at eight
  // bits per pixel.
  return kind == 0 ? (width + 7ull) / 8 : kind == 4 ? (width + 1ull) / 2 : width;
}

// Every glyph's bitmap lies inside the glyph data (packed bitmaps unpack
// into the decode buffer), and its rows are wide enough.
bool GlyphsFit(const FONT_DATA_GLYPH* glyphs, DWORD count, const BYTE* data, unsigned long long dataSize, int kind,
               unsigned long long decodeSize) {
  for (DWORD i = 0; i < count; ++i) {
    const FONT_DATA_GLYPH& g = glyphs[i];
    const unsigned long long bytes = 1ull * g.Pitch * g.Height;
    // A pitch of 0 passes here even when the glyph has a size; RenderFontDataGlyph turns such a
    // glyph down when it is asked for.
    if (g.Width && g.Height && g.Pitch && g.Pitch < RowBytes(kind, g.Width)) return false;
    // Must come before the subtraction below, which would wrap around for an offset past the end.
    if (g.BitmapOffset > dataSize) return false;
    const unsigned long long left = dataSize - g.BitmapOffset;
    if (g.Packed) {
      const unsigned long long packed = PackedSizeAt(data + g.BitmapOffset, left);
      if (packed < VRA_LZ_HEADER_SIZE || packed > left) return false;
      const unsigned long long unpacked = Read32(data + g.BitmapOffset);
      // The pack must yield at least the rows that will be read and still fit the decode buffer:
      // pitch 4 and height 16 need 64 bytes or more.
      if (unpacked < bytes || unpacked > decodeSize) return false;
    } else if (bytes > left) {
      return false;
    }
  }
  return true;
}

// Undoes a partly finished setup and gives the error value, so callers can return it directly. The
// handle stays allocated; CreateFontFromFontDataCore frees it.
int Fail(FONT_HANDLE_RECORD* font) {
  ReleasePlatformFont(font);
  ReleaseFontDataImage(font);
  return -1;
}

// Cuts the unpacked picture into 128 graphs, 16 across and 8 down. The array index is the
// character code.
int MakeFallbackGlyphGraphs() {
  // The creation options are global, so they are saved here and put back before the result is
  // tested, which covers the failure path too.
  const GRAPH_CREATE_OPTIONS kept = g_GraphCreateOptions;
  SetDrawTransparentColor(255, 0, 255);
  SetLibraryGraphFlag(0);  // new graphs are the library's own
  const int made =
      CreateDivGraphFromMemoryImage(g_Fallback.Picture.data(), int(g_Fallback.Picture.size()), kFallbackGlyphCount, 16,
                                    8, kFallbackCellWidth, kFallbackCellHeight, g_Fallback.Graphs, 1, 0, nullptr, 0);
  g_GraphCreateOptions = kept;
  if (made != 0) {
    // Zeros mark the graphs as absent, so the next fallback font tries to make them again.
    std::fill(std::begin(g_Fallback.Graphs), std::end(g_Fallback.Graphs), 0);
    return -1;
  }
  for (int& graph : g_Fallback.Graphs) SetHandleLostPointer(graph, &graph);
  return 0;
}

}  // namespace

// One free is enough because the data pointers all lead into DataBlock. They are cleared with it,
// and a null DataCodeIndex makes RenderFontDataGlyph return -1.
void ReleaseFontDataImage(FONT_HANDLE_RECORD* font) {
  if (font->DataBlock) FreeTrackedMemory(font->DataBlock);
  font->DataBlock = nullptr;
  font->DataSize = 0;
  font->DataHeader = font->DataGlyphBase = nullptr;
  font->DataGlyphs = nullptr;
  font->DataCodeIndex = font->DataExtended = nullptr;
  font->DecodeBuffer = nullptr;
  // Only a font made from font data has its kerning pairs inside the block; for other fonts the
  // pointer is left alone.
  if (font->FromFontData) font->KerningPairs = nullptr;
}

// Fills an already allocated font record. The checks that need only the file header run before the
// allocation; later failures go through Fail, which releases the block.
int SetupFontHandleFromFontData(const FONT_CREATE_PARAMS* params, int handle, const void* image, size_t imageSize,
                                int edgeSize, int async) {
  auto* font = reinterpret_cast<FONT_HANDLE_RECORD*>(GetHandleRecordOfType(handle, FONT_HANDLE_TYPE));
  if (!font || !image) return -1;
  if (edgeSize < 0) edgeSize = 0;
  const BYTE* in = static_cast<const BYTE*>(image);
  if (imageSize < kFileHeaderSize + VRA_LZ_HEADER_SIZE || std::memcmp(in, "FNTF", 4) != 0) return -1;
  const WORD version = Read16(in + 4);
  if (version > 1) return -1;
  const DWORD dataOffset = Read32(in + 8), decodeSize = Read32(in + 12), glyphCount = Read32(in + 16);
  const DWORD extendedCount = Read32(in + 20);
  const unsigned long long packed = PackedSizeAt(in + kFileHeaderSize, imageSize - kFileHeaderSize);
  const unsigned long long unpacked = Read32(in + kFileHeaderSize);
  const size_t shift = version == 0 ? kVersion0Shift : 0;
  // The unpacked header must reach the end of the glyph table. With 10 glyphs that is 412 + 320 =
  // 732 bytes, so version 1 must unpack to at least 708 bytes and version 0 to at least 664.
  if (packed < VRA_LZ_HEADER_SIZE || packed > imageSize - kFileHeaderSize || dataOffset > imageSize ||
      decodeSize > kDecodeBufferLimit || extendedCount > glyphCount ||
      kFileHeaderSize + unpacked + shift < kGlyphTableOffset + 32ull * glyphCount || unpacked > kHeaderBodyLimit)
    return -1;
  const size_t headerSize = kFileHeaderSize + size_t(unpacked) + shift;
  // Block order: image copy, header, code index, extended list, decode buffer. The index is
  // aligned to 8 because it and the list after it hold pointers.
  const size_t headerAt = Align8(imageSize), indexAt = Align8(headerAt + headerSize);
  const size_t extendedAt = indexAt + 65536 * sizeof(void*), decodeAt = extendedAt + extendedCount * sizeof(void*);
  font->FromFontData = 1;
  // Zeroed memory matters: a code without a glyph must read as null in the code index.
  font->DataBlock = static_cast<BYTE*>(AllocTrackedMemoryZero(decodeAt + decodeSize + 8, __FILE__, __LINE__));
  if (!font->DataBlock) return -1;
  BYTE* block = font->DataBlock;
  std::memcpy(block, image, imageSize);
  font->DataSize = imageSize;
  BYTE* header = block + headerAt;
  if (VRA_LZDecodeBounded(in + kFileHeaderSize, packed, header + kFileHeaderSize, unpacked) < 0) return Fail(font);
  std::memcpy(header, in, kFileHeaderSize);
  if (version == 0) {
    // Opens the 44-byte gap for version 0 so that one set of offsets serves both versions. The
    // ranges overlap, hence memmove, and the zeroed gap gives a kerning count of 0.
    std::memmove(header + kKerningCountOffset + kVersion0Shift, header + kKerningCountOffset,
                 headerSize - kKerningCountOffset - kVersion0Shift);
    std::memset(header + kKerningCountOffset, 0, kVersion0Shift);
  }
  const DWORD kerningCount = Read32(header + kKerningCountOffset);
  const unsigned long long tableEnd = kGlyphTableOffset + 32ull * glyphCount;
  // The kerning pairs follow the glyph table directly, 16 bytes each. The count is known only
  // after unpacking, so this could not be checked earlier.
  if (tableEnd + 16ull * kerningCount > headerSize) return Fail(font);
  const BYTE format = header[kFormatOffset];
  if (format > 2) return Fail(font);
  font->DataHeader = header;
  font->DataGlyphs = reinterpret_cast<const FONT_DATA_GLYPH*>(header + kGlyphTableOffset);
  font->KerningPairs = kerningCount ? reinterpret_cast<FONT_KERNING_PAIR*>(header + tableEnd) : nullptr;
  // Points into the copy, not the caller's image, so glyph bitmaps stay readable after the caller
  // frees its memory.
  font->DataGlyphBase = block + dataOffset;
  // These values are also FontGlyphSourceKind members (bits, nibbles, 256 levels) and go to
  // RenderGlyphToSlot unchanged.
  font->DataGlyphKind = format == 0 ? 0 : format == 1 ? 4 : 8;
  font->FontType = (format == 0   ? VR_FONTTYPE_NORMAL
                    : format == 1 ? VR_FONTTYPE_ANTIALIASING_4X4
                                  : VR_FONTTYPE_ANTIALIASING_8X8) |
                   (edgeSize > 0 ? 1 : 0);
  if (!GlyphsFit(font->DataGlyphs, glyphCount, font->DataGlyphBase, imageSize - dataOffset, font->DataGlyphKind,
                 decodeSize))
    return Fail(font);
  font->DataCodeIndex = reinterpret_cast<const FONT_DATA_GLYPH**>(block + indexAt);
  font->DataExtended = reinterpret_cast<const FONT_DATA_GLYPH**>(block + extendedAt);
  font->DecodeBuffer = block + decodeAt;
  font->DecodeBufferSize = decodeSize;
  font->DataExtendedCount = 0;
  for (DWORD i = 0; i < glyphCount; ++i) {
    const FONT_DATA_GLYPH* g = &font->DataGlyphs[i];
    // Codes below 0x10000 index the table directly, and a repeated code keeps its last glyph.
    // Higher codes go to a list searched from the front, where the first one wins; entries beyond
    // the count stated in the file header are dropped to stay inside the list.
    if (g->Code < 0x10000)
      font->DataCodeIndex[g->Code] = g;
    else if (font->DataExtendedCount < int(extendedCount))
      font->DataExtended[font->DataExtendedCount++] = g;
  }
  std::memcpy(&font->Metrics, header + kMetricsOffset, sizeof font->Metrics);
  font->Metrics.KerningCount = kerningCount;
  font->EdgeSize = edgeSize;
  font->Space = 0;
  font->DeletedFlag = nullptr;
  std::memset(font->FaceNameW, 0, sizeof font->FaceNameW);
  // Copies 127 units at most, so the zero written by memset after them ends the name.
  for (int i = 0; i < 127; ++i) font->FaceNameW[i] = WCHAR(Read16(header + kFaceNameOffset + 2 * i));
  ConvertCharCodeString(font->FaceNameW, GetWideCharCodeFormat(), font->FaceNameA, sizeof font->FaceNameA,
                        GetNarrowCharCodeFormat());
  if (edgeSize > 4 && MakeFontEdgeBrush(font) != 0) return Fail(font);
  if (CreatePlatformFont(params, font, 0) != 0 || SetupGlyphCache(params, font, async) != 0) return Fail(font);
  return 0;
}

int CreateFontFromFontDataCore(const FONT_CREATE_PARAMS* params, const void* image, size_t imageSize, int edgeSize,
                               int wantedHandle, int async) {
  WaitWhileWindowInactive();
  const int handle = AllocateHandle(FONT_HANDLE_TYPE, 0, wantedHandle);
  if (handle == -1) return -1;
  // A handle whose setup failed is freed here, so the caller gets either a complete font or -1.
  if (SetupFontHandleFromFontData(params, handle, image, imageSize, edgeSize, async) != 0) {
    FreeHandle(handle);
    return -1;
  }
  return handle;
}

// Variation selectors are not supported by font data, so a nonzero one reports no glyph.
int RenderFontDataGlyph(FONT_HANDLE_RECORD* font, FONT_GLYPH_SLOT* slot, DWORD code, DWORD selector) {
  if (selector || !font->DataCodeIndex) return -1;
  const FONT_DATA_GLYPH* glyph = nullptr;
  if (code < 0x10000) {
    glyph = font->DataCodeIndex[code];
  } else {
    for (int i = 0; i < font->DataExtendedCount && !glyph; ++i)
      if (font->DataExtended[i]->Code == code) glyph = font->DataExtended[i];
  }
  if (!glyph) return -1;
  if (glyph->Width && glyph->Height && glyph->Pitch == 0) return -1;  // size without rows
  const BYTE* bitmap = font->DataGlyphBase + glyph->BitmapOffset;
  if (glyph->Packed) {
    // Bytes from the bitmap to the end of the image copy. GlyphsFit has checked the offset, so the
    // subtraction does not wrap.
    const unsigned long long left =
        font->DataSize - size_t(font->DataGlyphBase - font->DataBlock) - glyph->BitmapOffset;
    if (VRA_LZDecodeBounded(bitmap, left, font->DecodeBuffer, font->DecodeBufferSize) < 0) return -1;
    // The buffer is shared by the whole font; the next packed glyph overwrites it.
    bitmap = font->DecodeBuffer;
  }
  // A glyph without pixels, such as a space, is still rendered without a source so that the slot
  // gets its advance.
  const bool empty = glyph->Width == 0 || glyph->Height == 0;
  return RenderGlyphToSlot(font, slot, code, 0, empty ? 1 : 0, font->DataGlyphKind, empty ? nullptr : bitmap,
                           glyph->Width, glyph->Height, int(glyph->Pitch), glyph->XOffset, glyph->TopOffset,
                           glyph->Advance);
}

int FallbackGlyphsExist() { return g_Fallback.Graphs[0] > 0 ? 1 : 0; }

int CreateFallbackDefaultFont(const FONT_CREATE_PARAMS* params, int* handle) {
  *handle = CreateFontFromFontDataCore(params, kFallbackFontImage, kFallbackFontImageSize, 0, -1, 0);
  if (*handle == -1) return -1;
  if (g_Fallback.Picture.empty()) {
    // The text is decoded into a buffer of its own, never in place.
    std::vector<BYTE> packed(size_t(std::max(DecodeBase64Text(kFallbackGlyphText, nullptr), 0)));
    // The first call, without a buffer, only gives the decoded size; the second fills the buffer.
    if (packed.empty() || DecodeBase64Text(kFallbackGlyphText, packed.data()) < 0) return -1;
    const int size = VRA_LZDecode(packed.data(), nullptr);
    if (size <= 0) return -1;
    g_Fallback.Picture.assign(size_t(size), 0);
    if (VRA_LZDecodeBounded(packed.data(), packed.size(), g_Fallback.Picture.data(), g_Fallback.Picture.size()) < 0) {
      // An empty picture is the sign that nothing is decoded yet, so a failed unpack must not
      // leave a zero-filled one behind.
      g_Fallback.Picture.clear();
      return -1;
    }
  }
  // Tested apart from the picture: graphs that are gone can be made again without decoding the
  // text a second time.
  if (g_Fallback.Graphs[0] <= 0 && MakeFallbackGlyphGraphs() != 0) return -1;
  for (int c = 0; c < kFallbackGlyphCount; ++c) {
    const WCHAR character[2] = {WCHAR(c), 0};
    AddFontImageGlyphW(*handle, character, g_Fallback.Graphs[c], 0, 0, kFallbackAdvance);
  }
  return 0;
}

void ReleaseFallbackGlyphs() {
  g_Fallback.Picture.clear();
  // clear alone keeps the vector's capacity; this asks for the memory back.
  g_Fallback.Picture.shrink_to_fit();
  if (g_Fallback.Graphs[0] > 0)
    for (int& graph : g_Fallback.Graphs) {
      if (graph > 0) ReleaseHandleOfAnyType(graph);
      graph = 0;
    }
}

}  // namespace ViRer

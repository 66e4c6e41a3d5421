// PNG decoding: the library's own decoder, which inflates the IDAT data of a
// memory block with zlib and unfilters straight into the output image, and
// the decoder over libpng for everything the own one refuses (interlaced
// images above all).
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <csetjmp>
#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib.h"

namespace ViRer {

namespace {

constexpr const char* kSourceFile = "VrUseCLib_Png.cpp";
constexpr BYTE kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Grey samples of 1, 2 and 4 bits widened to 8 bits.
constexpr BYTE kGrey1[2] = {0, 255};
constexpr BYTE kGrey2[4] = {0, 85, 170, 255};
inline BYTE WidenGrey(unsigned sample, int depth) {
  switch (depth) {
    case 1: return kGrey1[sample & 1];
    case 2: return kGrey2[sample & 3];
    case 4: return static_cast<BYTE>((sample & 15) * 17);
    default: return static_cast<BYTE>(sample);
  }
}

inline DWORD BE32(const BYTE* p) { return (static_cast<DWORD>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

bool IsPngSignature(const BYTE* data, size_t size) { return size >= 8 && std::memcmp(data, kSignature, 8) == 0; }

// ---------------------------------------------------------------- own decoder
struct PngChunks {
  const BYTE* ihdr;
  const BYTE* plte;
  DWORD plteLength;
  const BYTE* trns;
  DWORD trnsLength;
  int idatSeen;
  ULONGLONG idatBytes;
};

// Walks the chunks from byte 8 to IEND; false for a second IHDR or PLTE, a
// short IHDR, a PLTE of more than 256 entries, a chunk running past the
// block, or no IEND.
bool WalkChunks(const BYTE* data, size_t size, PngChunks* c) {
  std::memset(c, 0, sizeof(*c));
  for (size_t pos = 8;;) {
    if (size - pos < 12) return false;
    const DWORD length = BE32(data + pos);
    if (length > size - pos - 12) return false;
    const BYTE* type = data + pos + 4;
    const BYTE* body = data + pos + 8;
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (c->ihdr || length < 13) return false;
      c->ihdr = body;
    } else if (std::memcmp(type, "PLTE", 4) == 0) {
      if (c->plte || length > 768) return false;
      c->plte = body;
      c->plteLength = length;
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      c->trns = body;
      c->trnsLength = length;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      c->idatSeen = 1;
      c->idatBytes += length;
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      return true;
    }
    pos += 12 + static_cast<size_t>(length);
  }
}

// Output layouts of the raw samples: bytes per output pixel, the output byte
// of each raw channel, grey copied into B, G and R, and the key bytes.
enum PngLayout { kIndexOrGrey, kGreyKeyed, kRgb, kRgbKeyed, kGreyAlpha, kRgba, kLayoutCount };
struct PngLayoutInfo {
  int channels, outBytes, offsets[4], greyCopies, keyChannels;
};
constexpr PngLayoutInfo kLayouts[kLayoutCount] = {{1, 1, {0}, 0, 0},       {1, 4, {0}, 1, 1},
                                                  {3, 3, {2, 1, 0}, 0, 0}, {3, 4, {2, 1, 0}, 0, 3},
                                                  {2, 4, {0, 3}, 1, 0},    {4, 4, {2, 1, 0, 3}, 0, 0}};

// How raw samples land in the output image.
struct PngPlan {
  int width, height, depth, colorType;
  int channels;     // raw samples per pixel
  int sampleBytes;  // 1, or 2 for 16-bit samples
  int outBytes;     // output bytes per pixel
  int layout;       // PngLayout: where raw samples land in the output
  int keyChannels;  // 0, 1 (grey) or 3 (red, green, blue) key bytes
  BYTE key[3];
  LONGLONG rawRowBytes;
};

bool ReadKey(const PngChunks& c, PngPlan* p, int channels) {
  if (!c.trns || c.trnsLength < static_cast<DWORD>(2 * channels)) return false;
  for (int i = 0; i < channels; ++i) p->key[i] = c.trns[2 * i + (p->depth == 16 ? 0 : 1)];
  p->keyChannels = channels;
  return true;
}

void FillPalette(const PngChunks& c, COLOR_FORMAT* f) {
  const int count = static_cast<int>(c.plteLength / 3);
  f->highestPaletteIndex = count - 1;
  for (int i = 0; i < count; ++i) {
    f->palette[i][0] = c.plte[3 * i + 2];
    f->palette[i][1] = c.plte[3 * i + 1];
    f->palette[i][2] = c.plte[3 * i];
  }
  if (c.trns) {
    for (DWORD i = 0; i < c.trnsLength && i < 256; ++i) f->palette[i][3] = c.trns[i];
  }
}

// Grey or RGB: ARGB8 with the key when tRNS gives one (the keyed layout
// follows its plain one), else the plain format.
void PlanKeyable(const PngChunks& c, PngPlan* p, int channels, PngLayout plain, int (*makePlain)(COLOR_FORMAT*),
                 COLOR_FORMAT* format) {
  p->channels = channels;
  const bool keyed = ReadKey(c, p, channels);
  (keyed ? MakeARGB8ColorFormat : makePlain)(format);
  p->layout = keyed ? plain + 1 : plain;
}

// Chooses the output format from the header; false for what this decoder
// does not take.
bool PlanOutput(const PngChunks& c, PngPlan* p, COLOR_FORMAT* format) {
  const BYTE* h = c.ihdr;
  p->width = static_cast<int>(BE32(h) & 0x7FFFFFFF);
  p->height = static_cast<int>(BE32(h + 4) & 0x7FFFFFFF);
  p->depth = h[8];
  p->colorType = h[9];
  if (BE32(h) > 0x7FFFFFFF || BE32(h + 4) > 0x7FFFFFFF || p->width == 0 || p->height == 0) return false;
  if (h[10] != 0 || h[11] != 0 || h[12] != 0) return false;
  const int d = p->depth;
  const bool wide = d == 8 || d == 16;
  const bool lowOrWide = d == 1 || d == 2 || d == 4 || wide;
  p->sampleBytes = d == 16 ? 2 : 1;
  p->keyChannels = 0;
  switch (p->colorType) {
    case 0:
      if (!lowOrWide) return false;
      PlanKeyable(c, p, 1, kIndexOrGrey, MakeGrayColorFormat, format);
      break;
    case 2:
      if (!wide) return false;
      PlanKeyable(c, p, 3, kRgb, MakeFullColorFormat, format);
      break;
    case 3:
      if (d > 8 || !lowOrWide || !c.plte || c.plteLength < 3) return false;
      p->channels = 1;
      p->layout = kIndexOrGrey;
      MakePAL8ColorFormat(format, c.trns != nullptr);
      FillPalette(c, format);
      break;
    case 4:
    case 6:
      if (!wide) return false;
      p->channels = p->colorType == 4 ? 2 : 4;
      p->layout = p->colorType == 4 ? kGreyAlpha : kRgba;
      MakeARGB8ColorFormat(format);
      break;
    default: return false;
  }
  p->outBytes = format->bytesPerPixel;
  p->rawRowBytes = (static_cast<LONGLONG>(p->channels) * d * p->width + 7) / 8 + 1;
  return true;
}

// The Paeth predictor with its tie order (a, then b, then c), written
// without branches: |p - a| = |b - c|, |p - b| = |a - c|, |p - c| = |a + b - 2c|.
inline int Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  const int bc = pb <= pc ? b : c;
  return (pa <= pb) & (pa <= pc) ? a : bc;
}

template <int Filter>
inline int Predict(int a, int b, int c) {
  switch (Filter) {
    case 1: return a;
    case 2: return b;
    case 3: return (a + b) >> 1;
    case 4: return Paeth(a, b, c);
    default: return 0;
  }
}

// One pixel of depth 8 or 16: each raw sample byte (the high byte of a
// 16-bit sample) reconstructed straight into its output byte, the output
// pixels to the left and above being the references.
template <int Filter, bool HasAbove, bool First, int L, int SampleBytes>
inline void FusedPixel(const BYTE* raw, BYTE* out, const BYTE* above, const BYTE* key) {
  constexpr PngLayoutInfo lay = kLayouts[L];
  constexpr int ob = lay.outBytes;
  for (int c = 0; c < lay.channels; ++c) {
    const int o = lay.offsets[c];
    const int a = First ? 0 : out[o - ob];
    const int b = HasAbove ? above[o] : 0;
    const int ul = HasAbove && !First ? above[o - ob] : 0;
    out[o] = static_cast<BYTE>(raw[c * SampleBytes] + Predict<Filter>(a, b, ul));
  }
  if (lay.greyCopies) out[1] = out[2] = out[0];
  if (lay.keyChannels == 1) out[3] = out[0] == key[0] ? 0 : 255;
  if (lay.keyChannels == 3) out[3] = out[2] == key[0] && out[1] == key[1] && out[0] == key[2] ? 0 : 255;
}

template <int Filter, bool HasAbove, int L, int SampleBytes>
void FusedRow(const BYTE* raw, BYTE* out, const BYTE* above, const PngPlan& p) {
  constexpr int step = kLayouts[L].channels * SampleBytes, ob = kLayouts[L].outBytes;
  FusedPixel<Filter, HasAbove, true, L, SampleBytes>(raw, out, above, p.key);
  for (int x = 1; x < p.width; ++x) {
    raw += step;
    out += ob;
    if (HasAbove) above += ob;
    FusedPixel<Filter, HasAbove, false, L, SampleBytes>(raw, out, above, p.key);
  }
}

using FusedRowFn = void (*)(const BYTE*, BYTE*, const BYTE*, const PngPlan&);

// [filter][has a row above] for one layout and sample size.
template <int L, int SampleBytes>
FusedRowFn PickFusedRow(int filter, bool above) {
  static constexpr FusedRowFn table[5][2] = {{FusedRow<0, false, L, SampleBytes>, FusedRow<0, true, L, SampleBytes>},
                                             {FusedRow<1, false, L, SampleBytes>, FusedRow<1, true, L, SampleBytes>},
                                             {FusedRow<2, false, L, SampleBytes>, FusedRow<2, true, L, SampleBytes>},
                                             {FusedRow<3, false, L, SampleBytes>, FusedRow<3, true, L, SampleBytes>},
                                             {FusedRow<4, false, L, SampleBytes>, FusedRow<4, true, L, SampleBytes>}};
  return table[filter][above];
}

template <int L>
FusedRowFn PickFusedRow(const PngPlan& p, int filter, bool above) {
  return p.sampleBytes == 2 ? PickFusedRow<L, 2>(filter, above) : PickFusedRow<L, 1>(filter, above);
}

// RGBA with 8-bit samples, the common case, a whole pixel at a time: the
// raw pixel is put in output order (B, G, R, A) first, which is exact
// because filters work on each byte position alone.
using Bytes4 = unsigned char __attribute__((vector_size(4)));
using Shorts4 = short __attribute__((vector_size(8)));

inline Bytes4 LoadPixel4(const BYTE* p) {
  Bytes4 v;
  std::memcpy(&v, p, 4);
  return v;
}

inline Shorts4 Abs4(Shorts4 x) { return x < 0 ? -x : x; }

template <int Filter>
inline Bytes4 Predict4(Bytes4 a, Bytes4 b, Bytes4 c) {
  if constexpr (Filter == 1) return a;
  if constexpr (Filter == 2) return b;
  const Shorts4 wa = __builtin_convertvector(a, Shorts4), wb = __builtin_convertvector(b, Shorts4);
  if constexpr (Filter == 3) return __builtin_convertvector((wa + wb) >> 1, Bytes4);
  if constexpr (Filter == 4) {
    const Shorts4 wc = __builtin_convertvector(c, Shorts4);
    const Shorts4 pa = Abs4(wb - wc), pb = Abs4(wa - wc), pc = Abs4(wa + wb - 2 * wc);
    const Shorts4 bc = pb <= pc ? wb : wc;
    return __builtin_convertvector((pa <= pb) & (pa <= pc) ? wa : bc, Bytes4);
  }
  return Bytes4{};
}

template <int Filter, bool HasAbove>
void RgbaRow(const BYTE* raw, BYTE* out, const BYTE* above, const PngPlan& p) {
  Bytes4 left{}, upLeft{};
  for (int x = 0; x < p.width; ++x, raw += 4, out += 4) {
    const Bytes4 r = LoadPixel4(raw);
    const Bytes4 up = HasAbove ? LoadPixel4(above + 4 * x) : Bytes4{};
    const Bytes4 v = Bytes4{r[2], r[1], r[0], r[3]} + Predict4<Filter>(left, up, upLeft);
    std::memcpy(out, &v, 4);
    left = v;
    upLeft = up;
  }
}

FusedRowFn PickRgbaRow(int filter, bool above) {
  static constexpr FusedRowFn table[5][2] = {{RgbaRow<0, false>, RgbaRow<0, true>},
                                             {RgbaRow<1, false>, RgbaRow<1, true>},
                                             {RgbaRow<2, false>, RgbaRow<2, true>},
                                             {RgbaRow<3, false>, RgbaRow<3, true>},
                                             {RgbaRow<4, false>, RgbaRow<4, true>}};
  return table[filter][above];
}

FusedRowFn ChooseFusedRow(const PngPlan& p, int filter, bool above) {
  switch (p.layout) {
    case kRgba: return p.sampleBytes == 1 ? PickRgbaRow(filter, above) : PickFusedRow<kRgba>(p, filter, above);
    case kGreyKeyed: return PickFusedRow<kGreyKeyed>(p, filter, above);
    case kRgb: return PickFusedRow<kRgb>(p, filter, above);
    case kRgbKeyed: return PickFusedRow<kRgbKeyed>(p, filter, above);
    case kGreyAlpha: return PickFusedRow<kGreyAlpha>(p, filter, above);
    default: return PickFusedRow<kIndexOrGrey>(p, filter, above);
  }
}

// Depths 1, 2, 4: the raw row unfiltered in place, byte distance 1.
void UnfilterInPlace(BYTE* row, const BYTE* above, size_t length, int filter) {
  for (size_t i = 0; i < length; ++i) {
    const int a = i ? row[i - 1] : 0, b = above ? above[i] : 0, c = above && i ? above[i - 1] : 0;
    int pred = 0;
    switch (filter) {
      case 1: pred = a; break;
      case 2: pred = b; break;
      case 3: pred = (a + b) >> 1; break;
      case 4: pred = Paeth(a, b, c); break;
      default: break;
    }
    row[i] = static_cast<BYTE>(row[i] + pred);
  }
}

void UnpackLowDepthRow(const BYTE* row, BYTE* out, const PngPlan& p) {
  const int d = p.depth, mask = (1 << d) - 1;
  for (int x = 0; x < p.width; ++x) {
    const int bit = x * d;
    const unsigned sample = (row[bit >> 3] >> (8 - d - (bit & 7))) & mask;
    if (p.colorType == 3) {
      out[x] = static_cast<BYTE>(sample);
    } else if (p.keyChannels) {
      BYTE* o = out + 4 * x;
      o[0] = o[1] = o[2] = WidenGrey(sample, d);
      o[3] = sample == p.key[0] ? 0 : 255;
    } else {
      out[x] = WidenGrey(sample, d);
    }
  }
}

// Unfilters raw row y (its filter byte first) into the image; above is the
// reconstructed raw row before it, null for the first.  False for a filter
// type above 4.
bool ReconstructRow(BYTE* row, const BYTE* above, const PngPlan& p, BASEIMAGE* image, int y) {
  const int filter = row[0];
  if (filter > 4) return false;
  BYTE* out = image->pixels + static_cast<ptrdiff_t>(y) * image->pitch;
  if (p.depth >= 8) {
    ChooseFusedRow(p, filter, y > 0)(row + 1, out, y > 0 ? out - image->pitch : nullptr, p);
  } else {
    UnfilterInPlace(row + 1, above ? above + 1 : nullptr, static_cast<size_t>(p.rawRowBytes) - 1, filter);
    UnpackLowDepthRow(row + 1, out, p);
  }
  return true;
}

// Raw rows are inflated a stripe at a time into a window whose first row
// keeps the last reconstructed row of the stripe before; each row is
// reconstructed as soon as it is whole, while its bytes are in the cache.
struct RawWindow {
  BYTE* rows;
  size_t rowCount;  // the kept row and the stripe's rows
};

size_t RawWindowRows(const PngPlan& p) {
  const size_t stripe = 1 + (1u << 16) / static_cast<size_t>(p.rawRowBytes);
  return 1 + (stripe < static_cast<size_t>(p.height) ? stripe : static_cast<size_t>(p.height));
}

// Inflates every IDAT into height raw rows, which must come out exactly
// whole, reconstructing them into the image.
bool InflateAndReconstruct(const BYTE* data, size_t size, const RawWindow& window, const PngPlan& p, BASEIMAGE* image) {
  const size_t rowBytes = static_cast<size_t>(p.rawRowBytes), total = rowBytes * p.height;
  BYTE* const stripe = window.rows + rowBytes;
  const size_t stripeBytes = (window.rowCount - 1) * rowBytes;
  z_stream z;
  std::memset(&z, 0, sizeof(z));
  if (inflateInit(&z) != Z_OK) return false;
  int last = Z_OK, y = 0;
  size_t partial = 0;  // bytes of the unfinished row at the start of the stripe
  bool rowsOk = true;
  for (size_t pos = 8; size - pos >= 12 && last == Z_OK && rowsOk;) {
    const DWORD length = BE32(data + pos);
    const BYTE* type = data + pos + 4;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    if (std::memcmp(type, "IDAT", 4) == 0) {
      z.next_in = const_cast<Bytef*>(data + pos + 8);
      z.avail_in = length;
      do {
        const size_t left = total - z.total_out, room = stripeBytes - partial < left ? stripeBytes - partial : left;
        z.next_out = stripe + partial;
        z.avail_out = static_cast<uInt>(room);
        last = inflate(&z, Z_NO_FLUSH);
        const size_t filled = partial + (room - z.avail_out), whole = filled / rowBytes;
        for (size_t i = 0; i < whole && rowsOk; ++i, ++y) {
          BYTE* row = stripe + i * rowBytes;
          rowsOk = ReconstructRow(row, y > 0 ? row - rowBytes : nullptr, p, image, y);
        }
        if (whole > 0) {
          std::memcpy(window.rows, stripe + (whole - 1) * rowBytes, rowBytes);
          std::memmove(stripe, stripe + whole * rowBytes, filled - whole * rowBytes);
        }
        partial = filled - whole * rowBytes;
      } while (last == Z_OK && rowsOk && z.avail_in > 0);
    }
    pos += 12 + static_cast<size_t>(length);
  }
  const bool ok = rowsOk && last == Z_STREAM_END && z.total_out == total;
  inflateEnd(&z);
  return ok;
}

// ---------------------------------------------------------------- libpng decoder
struct PngReadContext {
  IMAGE_STREAM_FUNCTIONS* stream;
  LONGLONG start;
  LONGLONG size;
};

void PngStreamRead(png_structp png, png_bytep buffer, size_t length) {
  auto* context = static_cast<PngReadContext*>(png_get_io_ptr(png));
  const LONGLONG used = context->stream->functions.Tell(context->stream->handle) - context->start;
  if (context->size - used < static_cast<LONGLONG>(length)) png_error(png, "Read Error");
  context->stream->functions.Read(buffer, length, 1, context->stream->handle);
}

void PngSetStreamRead(png_structp png, PngReadContext* context, IMAGE_STREAM_FUNCTIONS* stream) {
  const StreamAccessFunctions& f = stream->functions;
  context->stream = stream;
  context->start = f.Tell(stream->handle);
  f.Seek(stream->handle, 0, 2);
  context->size = f.Tell(stream->handle) - context->start;
  f.Seek(stream->handle, context->start, 0);
  png_set_read_fn(png, context, PngStreamRead);
}

// The most libpng keeps of ancillary chunks (texts, palettes, unknown
// chunks) of one file, and the least and most it may allocate at once.
constexpr png_uint_32 kPngChunkCacheMax = 128;
constexpr png_alloc_size_t kPngAllocFloor = 64 << 10;
constexpr png_alloc_size_t kPngChunkMallocCeiling = 8000000;

// libpng's own requests go through the tracked memory, so that they are
// listed, counted and capped like the library's; one request larger than
// the limit its mem pointer names fails as memory that is not there.
png_voidp PngTrackedAlloc(png_structp png, png_alloc_size_t size) {
  const auto* limit = static_cast<const png_alloc_size_t*>(png_get_mem_ptr(png));
  if (limit != nullptr && size > *limit) return nullptr;
  return AllocTrackedMemory(size, kSourceFile, __LINE__);
}
void PngTrackedFree(png_structp, png_voidp block) { FreeTrackedMemory(block); }

// Bounds what libpng takes from a file of `size` bytes: the sides the
// library accepts, the number of ancillary chunks kept, the bytes of one
// chunk (compressed texts and profiles included) and of any one request
// (row buffers and chunk data alike) to what the file can describe.  A
// chunk that claims more is refused before anything of its size is
// allocated.
void PngSetReadLimits(png_structp png, LONGLONG size, png_alloc_size_t* requestLimit) {
  png_set_user_limits(png, static_cast<png_uint_32>(IMAGE_DECODE_SIDE_MAX),
                      static_cast<png_uint_32>(IMAGE_DECODE_SIDE_MAX));
  png_set_chunk_cache_max(png, kPngChunkCacheMax);
  const ULONGLONG describable = static_cast<ULONGLONG>(size > 0 ? size : 0) * IMAGE_INFLATE_RATIO_MAX;
  *requestLimit = describable > kPngAllocFloor ? static_cast<png_alloc_size_t>(describable) : kPngAllocFloor;
  png_set_chunk_malloc_max(png, *requestLimit < kPngChunkMallocCeiling ? *requestLimit : kPngChunkMallocCeiling);
}

// What the libpng pass hands back; fields written after the jump point are
// volatile so that they hold their values when libpng jumps back.
struct PngLibResult {
  png_alloc_size_t requestLimit;  // of libpng's own requests
  BYTE* volatile pixels;
  BYTE** volatile rows;
  png_uint_32 width, height;
  int bitDepth, colorType;
  size_t rowBytes;
  int paletteCount;
  BYTE palette[256][3];
  int hasTrns;
  int trnsCount;
  BYTE trnsAlpha[256];
  png_color_16 trnsColor;
};

// Every libpng call of the decoder, with no object that needs destruction
// between the jump point and the calls.
int ReadWithLibpng(IMAGE_STREAM_FUNCTIONS* stream, int infoOnly, PngLibResult* r) {
  r->requestLimit = kPngAllocFloor;  // libpng's own structures
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, &r->requestLimit,
                                             PngTrackedAlloc, PngTrackedFree);
  if (!png) return -1;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return -1;
  }
  PngReadContext context;
  if (setjmp(png_jmpbuf(png))) {
    FreeTrackedMemory(r->rows);
    FreeTrackedMemory(r->pixels);
    r->rows = nullptr;
    r->pixels = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    return -1;
  }
  PngSetStreamRead(png, &context, stream);
  PngSetReadLimits(png, context.size, &r->requestLimit);
  png_set_sig_bytes(png, 0);
  png_read_info(png, info);
  int interlace;
  png_get_IHDR(png, info, &r->width, &r->height, &r->bitDepth, &r->colorType, &interlace, nullptr, nullptr);
  png_set_strip_16(png);
  png_set_packing(png);
  png_set_packswap(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  r->rowBytes = png_get_rowbytes(png, info);
  png_colorp plte = nullptr;
  int plteCount = 0;
  if (png_get_PLTE(png, info, &plte, &plteCount) & PNG_INFO_PLTE) {
    r->paletteCount = plteCount > 256 ? 256 : plteCount;
    for (int i = 0; i < r->paletteCount; ++i) {
      r->palette[i][0] = plte[i].blue, r->palette[i][1] = plte[i].green, r->palette[i][2] = plte[i].red;
    }
  }
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_bytep alpha = nullptr;
    png_color_16p color = nullptr;
    int count = 0;
    png_get_tRNS(png, info, &alpha, &count, &color);
    r->hasTrns = 1;
    r->trnsCount = count > 256 ? 256 : count;
    if (alpha) std::memcpy(r->trnsAlpha, alpha, static_cast<size_t>(r->trnsCount));
    if (color) r->trnsColor = *color;
  }
  const LONGLONG bytes = static_cast<LONGLONG>(r->rowBytes) * r->height;
  if (!infoOnly) {
    if (!ImageSidesFit(r->width, r->height) ||
        !ImageBufferFits(static_cast<ULONGLONG>(bytes),
                         static_cast<ULONGLONG>(context.size) * IMAGE_INFLATE_RATIO_MAX)) {
      png_error(png, "Size Error");
    }
    // The rows are read straight into the image's pixels.
    r->rows = static_cast<BYTE**>(AllocTrackedMemory(sizeof(BYTE*) * r->height, kSourceFile, __LINE__));
    r->pixels = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(bytes), kSourceFile, __LINE__));
    if (!r->rows || !r->pixels) png_error(png, "Memory Error");
    for (png_uint_32 y = 0; y < r->height; ++y) r->rows[y] = r->pixels + y * r->rowBytes;
    png_read_image(png, r->rows);
    png_read_end(png, nullptr);
  }
  FreeTrackedMemory(r->rows);
  r->rows = nullptr;
  png_destroy_read_struct(&png, &info, nullptr);
  return 0;
}

// A key value of the tRNS chunk at the depth of the stripped samples.
inline int KeySample(int value, int bitDepth) { return bitDepth == 16 ? value >> 8 : value; }

// Rewrites 1- or 3-byte rows into B, G, R, A with grey replicated, alpha
// from the grey-alpha byte or the key.
bool WidenToARGB8(PngLibResult* r, BASEIMAGE* image, int infoOnly) {
  MakeARGB8ColorFormat(&image->format);
  image->pitch = static_cast<int>(r->width * 4);
  if (infoOnly) return true;
  BYTE* out =
      static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(r->width) * 4 * r->height, kSourceFile, __LINE__));
  if (!out) return false;
  const int grey = KeySample(r->trnsColor.gray, r->bitDepth);
  const int kr = KeySample(r->trnsColor.red, r->bitDepth), kg = KeySample(r->trnsColor.green, r->bitDepth),
            kb = KeySample(r->trnsColor.blue, r->bitDepth);
  for (png_uint_32 y = 0; y < r->height; ++y) {
    const BYTE* s = r->pixels + y * r->rowBytes;
    BYTE* o = out + static_cast<size_t>(y) * image->pitch;
    for (png_uint_32 x = 0; x < r->width; ++x, o += 4) {
      if (r->colorType == 2) {
        const BYTE* p = s + 3 * x;
        o[0] = p[0], o[1] = p[1], o[2] = p[2];
        o[3] = p[0] == kb && p[1] == kg && p[2] == kr ? 0 : 255;
      } else if (r->colorType == 4) {
        o[0] = o[1] = o[2] = s[2 * x];
        o[3] = s[2 * x + 1];
      } else {
        o[0] = o[1] = o[2] = WidenGrey(s[x], r->bitDepth);
        o[3] = s[x] == grey ? 0 : 255;
      }
    }
  }
  FreeTrackedMemory(r->pixels);
  r->pixels = out;
  return true;
}

bool DescribeLibpngImage(PngLibResult* r, BASEIMAGE* image, int infoOnly) {
  image->width = static_cast<int>(r->width);
  image->height = static_cast<int>(r->height);
  image->pitch = static_cast<int>(r->rowBytes);
  switch (r->colorType) {
    case 3:
      MakePaletteColorFormat(&image->format);
      for (int i = 0; i < r->paletteCount; ++i) std::memcpy(image->format.palette[i], r->palette[i], 3);
      if (r->hasTrns) {
        for (int i = 0; i < r->paletteCount; ++i)
          image->format.palette[i][3] = i < r->trnsCount ? r->trnsAlpha[i] : 255;
        COLOR_FORMAT& f = image->format;  // entries gain an 8-bit alpha in bits 24-31
        f.alphaMask = 0xFF000000;
        f.alphaShift = 24;
        f.alphaWidth = 8;
        f.unusedMask = 0;
      }
      return true;
    case 4: return WidenToARGB8(r, image, infoOnly);
    case 6: MakeARGB8ColorFormat(&image->format); return true;
    case 2:
      if (r->hasTrns) return WidenToARGB8(r, image, infoOnly);
      MakeFullColorFormat(&image->format);
      return true;
    case 0:
      if (r->hasTrns) return WidenToARGB8(r, image, infoOnly);
      MakeGrayColorFormat(&image->format);
      if (!infoOnly && r->bitDepth < 8) {
        for (png_uint_32 y = 0; y < r->height; ++y) {
          BYTE* row = r->pixels + y * r->rowBytes;
          for (png_uint_32 x = 0; x < r->width; ++x) row[x] = WidenGrey(row[x], r->bitDepth);
        }
      }
      return true;
    default: return false;
  }
}

}  // namespace

int LoadPngImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly) {
  if (stream->functions.Read != GetMemStreamFunctions().Read) return -1;
  const auto* block = reinterpret_cast<const MEMSTREAMDATA*>(stream->handle);
  const BYTE* data = block->DataBuffer;
  const size_t size = block->DataSize;
  if (!IsPngSignature(data, size)) return -1;
  PngChunks chunks;
  if (!WalkChunks(data, size, &chunks) || !chunks.ihdr || !chunks.idatSeen) return -1;
  PngPlan plan;
  COLOR_FORMAT format{};
  if (!PlanOutput(chunks, &plan, &format)) return -1;
  const LONGLONG pitch = static_cast<LONGLONG>(plan.outBytes) * plan.width;
  const LONGLONG pixelBytes = pitch * plan.height, rawBytes = plan.rawRowBytes * plan.height;
  // The raw rows must be what the IDAT data can inflate to.
  if (!ImageSidesFit(plan.width, plan.height) || pixelBytes > IMAGE_DECODE_BYTES_MAX ||
      !ImageBufferFits(static_cast<ULONGLONG>(rawBytes), chunks.idatBytes * IMAGE_INFLATE_RATIO_MAX + 1024)) {
    return -1;
  }
  image->format = format;
  image->width = plan.width;
  image->height = plan.height;
  image->pitch = static_cast<int>(pitch);
  image->pixels = nullptr;
  if (infoOnly) return 0;
  image->pixels = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(pixelBytes), kSourceFile, __LINE__));
  RawWindow window{nullptr, RawWindowRows(plan)};
  window.rows = static_cast<BYTE*>(
      AllocTrackedMemory(window.rowCount * static_cast<size_t>(plan.rawRowBytes), kSourceFile, __LINE__));
  const bool ok = image->pixels && window.rows && InflateAndReconstruct(data, size, window, plan, image);
  FreeTrackedMemory(window.rows);
  if (!ok) {
    FreeTrackedMemory(image->pixels);
    image->pixels = nullptr;
    return -1;
  }
  return 0;
}

int LoadPngImageByLibpng(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly) {
  BYTE signature[8] = {};
  const size_t got = stream->functions.Read(signature, 8, 1, stream->handle);
  stream->functions.Seek(stream->handle, 0, 0);
  if (got != 1 || !IsPngSignature(signature, 8)) return -1;
  PngLibResult* r = static_cast<PngLibResult*>(AllocTrackedMemoryZero(sizeof(PngLibResult), kSourceFile, __LINE__));
  if (!r) return -1;
  int result = ReadWithLibpng(stream, infoOnly, r);
  if (result == 0 && !DescribeLibpngImage(r, image, infoOnly)) result = -1;
  if (result == 0 && !infoOnly) {
    image->pixels = r->pixels;
  } else {
    FreeTrackedMemory(r->pixels);
    image->pixels = nullptr;
  }
  FreeTrackedMemory(r);
  return result;
}

}  // namespace ViRer

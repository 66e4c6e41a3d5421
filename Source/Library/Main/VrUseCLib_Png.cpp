// PNG decoding: the library's own decoder, which inflates the IDAT data of a
// memory block with zlib and unfilters straight into the output image, and
// the decoder over libpng for everything the own one refuses (interlaced
// images above all).
#include <png.h>
#include <zlib.h>

#include <climits>
#include <csetjmp>
#include <cstring>

#include "VrMemory.h"
#include "VrUseCLib.h"

namespace ViRer {

namespace {

constexpr const char* kSourceFile = "VrUseCLib_Png.cpp";
constexpr BYTE kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// zlib never expands data by more than about 1032 to 1.
constexpr LONGLONG kInflateRatio = 1032;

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

// How raw samples land in the output image.
struct PngPlan {
  int width, height, depth, colorType;
  int channels;     // raw samples per pixel
  int sampleBytes;  // 1, or 2 for 16-bit samples
  int outBytes;     // output bytes per pixel
  int offsets[4];   // output byte of each raw channel
  int greyCopies;   // grey goes into B, G and R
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
  p->greyCopies = 0;
  switch (p->colorType) {
    case 0:
      if (!lowOrWide) return false;
      p->channels = 1;
      p->offsets[0] = 0;
      if (ReadKey(c, p, 1)) {
        MakeARGB8ColorFormat(format);
        p->greyCopies = 1;
      } else {
        MakeGrayColorFormat(format);
      }
      break;
    case 2:
      if (!wide) return false;
      p->channels = 3;
      p->offsets[0] = 2, p->offsets[1] = 1, p->offsets[2] = 0;
      if (ReadKey(c, p, 3)) {
        MakeARGB8ColorFormat(format);
      } else {
        MakeFullColorFormat(format);
      }
      break;
    case 3:
      if (d > 8 || !lowOrWide || !c.plte || c.plteLength < 3) return false;
      p->channels = 1;
      p->offsets[0] = 0;
      MakePAL8ColorFormat(format, c.trns != nullptr);
      FillPalette(c, format);
      break;
    case 4:
    case 6:
      if (!wide) return false;
      p->channels = p->colorType == 4 ? 2 : 4;
      if (p->colorType == 4) {
        p->offsets[0] = 0, p->offsets[1] = 3;
        p->greyCopies = 1;
      } else {
        p->offsets[0] = 2, p->offsets[1] = 1, p->offsets[2] = 0, p->offsets[3] = 3;
      }
      MakeARGB8ColorFormat(format);
      break;
    default:
      return false;
  }
  p->outBytes = format->bytesPerPixel;
  p->rawRowBytes = (static_cast<LONGLONG>(p->channels) * d * p->width + 7) / 8 + 1;
  return true;
}

inline int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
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

// Depths 8 and 16: one raw row reconstructed straight into its output row;
// the output pixels to the left and above are the references.
template <int Filter, bool HasAbove, int Channels, int SampleBytes>
void FusedRow(const BYTE* raw, BYTE* out, const BYTE* above, const PngPlan& p) {
  constexpr int step = Channels * SampleBytes;
  const int ob = p.outBytes;
  int offsets[Channels];
  for (int c = 0; c < Channels; ++c) offsets[c] = p.offsets[c];
  for (int x = 0; x < p.width; ++x, raw += step, out += ob) {
    for (int c = 0; c < Channels; ++c) {
      const int o = offsets[c];
      const int a = x ? out[o - ob] : 0;
      const int b = HasAbove ? above[o] : 0;
      const int ul = HasAbove && x ? above[o - ob] : 0;
      out[o] = static_cast<BYTE>(raw[c * SampleBytes] + Predict<Filter>(a, b, ul));
    }
    if (HasAbove) above += ob;
    if (p.greyCopies) out[1] = out[2] = out[0];
    if (p.keyChannels == 1) out[3] = out[0] == p.key[0] ? 0 : 255;
    if (p.keyChannels == 3) out[3] = out[2] == p.key[0] && out[1] == p.key[1] && out[0] == p.key[2] ? 0 : 255;
  }
}

using FusedRowFn = void (*)(const BYTE*, BYTE*, const BYTE*, const PngPlan&);

// [filter][has a row above] for one channel count and sample size.
template <int Channels, int SampleBytes>
struct FusedRowTable {
  template <int Filter>
  static constexpr FusedRowFn Pick(bool above) {
    return above ? FusedRow<Filter, true, Channels, SampleBytes> : FusedRow<Filter, false, Channels, SampleBytes>;
  }
  static FusedRowFn Get(int filter, bool above) {
    static constexpr FusedRowFn table[5][2] = {{Pick<0>(false), Pick<0>(true)}, {Pick<1>(false), Pick<1>(true)},
                                               {Pick<2>(false), Pick<2>(true)}, {Pick<3>(false), Pick<3>(true)},
                                               {Pick<4>(false), Pick<4>(true)}};
    return table[filter][above];
  }
};

FusedRowFn ChooseFusedRow(const PngPlan& p, int filter, bool above) {
  const bool wide = p.sampleBytes == 2;
  switch (p.channels) {
    case 1: return wide ? FusedRowTable<1, 2>::Get(filter, above) : FusedRowTable<1, 1>::Get(filter, above);
    case 2: return wide ? FusedRowTable<2, 2>::Get(filter, above) : FusedRowTable<2, 1>::Get(filter, above);
    case 3: return wide ? FusedRowTable<3, 2>::Get(filter, above) : FusedRowTable<3, 1>::Get(filter, above);
    default: return wide ? FusedRowTable<4, 2>::Get(filter, above) : FusedRowTable<4, 1>::Get(filter, above);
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

// Unfilters every raw row into the image; false for a filter type above 4.
bool ReconstructRows(BYTE* raw, const PngPlan& p, BASEIMAGE* image) {
  const size_t rowBytes = static_cast<size_t>(p.rawRowBytes);
  for (int y = 0; y < p.height; ++y) {
    BYTE* row = raw + y * rowBytes;
    const int filter = row[0];
    if (filter > 4) return false;
    BYTE* out = image->pixels + static_cast<ptrdiff_t>(y) * image->pitch;
    if (p.depth >= 8) {
      ChooseFusedRow(p, filter, y > 0)(row + 1, out, y > 0 ? out - image->pitch : nullptr, p);
    } else {
      UnfilterInPlace(row + 1, y > 0 ? row + 1 - rowBytes : nullptr, rowBytes - 1, filter);
      UnpackLowDepthRow(row + 1, out, p);
    }
  }
  return true;
}

// Inflates every IDAT into raw, which must come out exactly full.
bool InflateIdat(const BYTE* data, size_t size, BYTE* raw, size_t rawBytes) {
  z_stream z;
  std::memset(&z, 0, sizeof(z));
  if (inflateInit(&z) != Z_OK) return false;
  z.next_out = raw;
  z.avail_out = static_cast<uInt>(rawBytes);
  int last = Z_OK;
  for (size_t pos = 8; size - pos >= 12;) {
    const DWORD length = BE32(data + pos);
    const BYTE* type = data + pos + 4;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    if (std::memcmp(type, "IDAT", 4) == 0) {
      z.next_in = const_cast<Bytef*>(data + pos + 8);
      z.avail_in = length;
      last = inflate(&z, Z_NO_FLUSH);
      if (last == Z_STREAM_END) break;
      if (last != Z_OK) break;
    }
    pos += 12 + static_cast<size_t>(length);
  }
  const bool ok = last == Z_STREAM_END && z.total_out == rawBytes;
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

// What the libpng pass hands back; fields written after the jump point are
// volatile so that they hold their values when libpng jumps back.
struct PngLibResult {
  BYTE* volatile pixels;
  BYTE** volatile rows;
  png_bytep volatile block;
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
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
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
    if (r->block) png_free(png, r->block);
    r->rows = nullptr;
    r->pixels = nullptr;
    r->block = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    return -1;
  }
  PngSetStreamRead(png, &context, stream);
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
    if (bytes <= 0 || bytes > IMAGE_DECODE_BYTES_MAX || bytes > context.size * kInflateRatio) png_error(png, "Size Error");
    r->rows = static_cast<BYTE**>(AllocTrackedMemory(sizeof(BYTE*) * r->height, kSourceFile, __LINE__));
    r->pixels = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(bytes), kSourceFile, __LINE__));
    if (!r->rows || !r->pixels) png_error(png, "Memory Error");
    r->block = static_cast<png_bytep>(png_malloc(png, static_cast<png_alloc_size_t>(bytes)));
    for (png_uint_32 y = 0; y < r->height; ++y) r->rows[y] = r->block + y * r->rowBytes;
    png_read_image(png, r->rows);
    std::memcpy(r->pixels, r->block, static_cast<size_t>(bytes));
    png_free(png, r->block);
    r->block = nullptr;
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
  BYTE* out = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(r->width) * 4 * r->height, kSourceFile, __LINE__));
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
        for (int i = 0; i < r->paletteCount; ++i) image->format.palette[i][3] = i < r->trnsCount ? r->trnsAlpha[i] : 255;
        COLOR_FORMAT& f = image->format;  // entries gain an 8-bit alpha in bits 24-31
        f.alphaMask = 0xFF000000;
        f.alphaShift = 24;
        f.alphaWidth = 8;
        f.unusedMask = 0;
      }
      return true;
    case 4:
      return WidenToARGB8(r, image, infoOnly);
    case 6:
      MakeARGB8ColorFormat(&image->format);
      return true;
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
    default:
      return false;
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
  COLOR_FORMAT format;
  if (!PlanOutput(chunks, &plan, &format)) return -1;
  const LONGLONG pitch = static_cast<LONGLONG>(plan.outBytes) * plan.width;
  const LONGLONG pixelBytes = pitch * plan.height, rawBytes = plan.rawRowBytes * plan.height;
  if (pitch > INT_MAX || pixelBytes > IMAGE_DECODE_BYTES_MAX || rawBytes > IMAGE_DECODE_BYTES_MAX ||
      rawBytes > static_cast<LONGLONG>(chunks.idatBytes) * kInflateRatio + 1024) {
    return -1;
  }
  image->format = format;
  image->width = plan.width;
  image->height = plan.height;
  image->pitch = static_cast<int>(pitch);
  image->pixels = nullptr;
  if (infoOnly) return 0;
  image->pixels = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(pixelBytes), kSourceFile, __LINE__));
  BYTE* raw = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(rawBytes), kSourceFile, __LINE__));
  const bool ok = image->pixels && raw && InflateIdat(data, size, raw, static_cast<size_t>(rawBytes)) &&
                  ReconstructRows(raw, plan, image);
  FreeTrackedMemory(raw);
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

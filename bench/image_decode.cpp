// Decoding a 2048 x 2048 RGBA PNG through the library's loader against
// libpng called directly, and ConvertImagePixels of a 2048 x 2048 image for
// the common pairs beside a memcpy of the destination's bytes, and a
// 2048 x 2048 JPEG through the loader against libjpeg called directly.  The
// counters png_vs_libpng, convert_vs_memcpy and jpeg_vs_libjpeg are ratios
// of times (the worst one for the conversions).
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
extern "C" {
#include <jpeglib.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "bench/BestTime.h"
#include "Source/Library/Main/VrFile.h"

using namespace ViRer;

namespace {

// Both pictures, the conversion buffers and DecodeWithLibpng's row table are sized from this one
// value. The gradients use x / 8 and y / 8, which reach 255 at 2047, so a larger side would make
// them wrap.
constexpr int kSide = 2048;

// libpng's write callback: the io pointer is the vector given to png_set_write_fn, and appending
// the chunks in the order they arrive builds the whole PNG in memory.
void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<BYTE>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A picture with smooth areas and noise, as game art has.
std::vector<BYTE> MakeRgbaPng() {
  std::vector<BYTE> pixels(static_cast<size_t>(kSide) * kSide * 4);
  // A fixed seed gives the same noise, and so the same file, on every run.
  uint32_t state = 1;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      state = state * 1664525u + 1013904223u;
      BYTE* p = &pixels[(static_cast<size_t>(y) * kSide + x) * 4];
      // Two high bits of the generator add 0 to 3, since the low bits of such a sequence repeat
      // quickly. Near the right edge the sum wraps: at x = 2047, 255 + 3 is stored as 2.
      p[0] = static_cast<BYTE>(x / 8 + ((state >> 28) & 3));
      p[1] = static_cast<BYTE>(y / 8);
      p[2] = static_cast<BYTE>((x ^ y) & 0xF0);
      // The left half is opaque; the right half fades from alpha 0 in the top rows to 255 in the
      // bottom ones, so the file holds both opaque and translucent pixels.
      p[3] = static_cast<BYTE>(x < kSide / 2 ? 255 : y / 8);
    }
  }
  std::vector<BYTE> file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &file, AppendBytes, nullptr);
  png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kSide; ++y) png_write_row(png, &pixels[static_cast<size_t>(y) * kSide * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

// The picture is encoded on the first call and kept for the whole run. Streams and readers point
// straight into this vector, so it must not change.
const std::vector<BYTE>& RgbaPng() {
  static const std::vector<BYTE> file = MakeRgbaPng();
  return file;
}

void DecodeThroughLoader() {
  // Runs the module's start-up once for this function. DecodeJpegThroughLoader has its own static,
  // so a process running both makes the call twice.
  static const int started = InitializeBaseImageModule();
  (void)started;
  BASEIMAGE_LOAD_PARAMS params;
  InitBaseImageLoadParams(&params, 0);
  const std::vector<BYTE>& file = RgbaPng();
  // params has to be filled before this, because the stream takes its function table from it.
  IMAGE_STREAM_FUNCTIONS stream{params.memFunctions, OpenMemStream(file.data(), file.size())};
  BASEIMAGE image;
  DecodeImageStream(&params, &stream, &image);
  stream.functions.Close(stream.handle);
  benchmark::DoNotOptimize(image.pixels);
  FreeBaseImage(&image);
}

// Read cursor over a PNG in memory: data moves forward by as much as left shrinks, so data + left
// stays at the end of the file.
struct MemoryReader {
  const BYTE* data;
  size_t left;
};

void ReadBytes(png_structp png, png_bytep out, size_t length) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // png_error does not return, so a request for 8 bytes with 4 left never reaches the memcpy.
  if (length > r->left) png_error(png, "short");
  std::memcpy(out, r->data, length);
  r->data += length;
  r->left -= length;
}

void DecodeWithLibpng() {
  const std::vector<BYTE>& file = RgbaPng();
  MemoryReader reader{file.data(), file.size()};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_read_fn(png, &reader, ReadBytes);
  png_read_info(png, info);
  // Makes libpng deliver blue first. Transformations must be set before png_read_update_info,
  // which brings the row size up to date: here 2048 * 4 = 8192 bytes.
  png_set_bgr(png);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<BYTE> pixels(rowBytes * kSide);
  std::vector<png_bytep> rows(kSide);
  // The rows point into pixels, which must not be resized until the image is read.
  for (int y = 0; y < kSide; ++y) rows[y] = &pixels[rowBytes * y];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  benchmark::DoNotOptimize(pixels.data());
}

// Source and destination images of one format pair.
struct ConvertPair {
  const char* name;
  int (*makeSource)(COLOR_FORMAT*);
  int (*makeDestination)(COLOR_FORMAT*);
};

int MakeR5G6B5(COLOR_FORMAT* f) { return MakeR5G6B5ColorFormat(f); }
// BM_Convert picks an entry by index, so a new pair also needs a wider DenseRange there; BM_Ratios
// walks the whole table.
const ConvertPair kPairs[] = {{"RGB8_to_ARGB8", MakeFullColorFormat, MakeARGB8ColorFormat},
                              {"ARGB8_to_ABGR8", MakeARGB8ColorFormat, MakeABGR8ColorFormat},
                              {"R5G6B5_to_XRGB8", MakeR5G6B5, MakeXRGB8ColorFormat}};

struct ConvertBuffers {
  COLOR_FORMAT src, dst;
  std::vector<BYTE> srcPixels, dstPixels;
  int srcPitch, dstPitch;
  explicit ConvertBuffers(const ConvertPair& pair) {
    pair.makeSource(&src);
    pair.makeDestination(&dst);
    // Rows are packed without padding, and the formats must be made first: 2 bytes per pixel gives
    // a pitch of 4096.
    srcPitch = kSide * src.bytesPerPixel;
    dstPitch = kSide * dst.bytesPerPixel;
    srcPixels.resize(static_cast<size_t>(srcPitch) * kSide);
    dstPixels.resize(static_cast<size_t>(dstPitch) * kSide);
    // i * 7 alone repeats every 256 bytes; the shift adds one more every 2048, so byte 0 is 0 and
    // byte 2048 is 1.
    for (size_t i = 0; i < srcPixels.size(); ++i) srcPixels[i] = static_cast<BYTE>(i * 7 + (i >> 11));
  }
  void Convert() {
    const RECT rect = {0, 0, kSide, kSide};
    ConvertImagePixels(dstPixels.data(), dstPitch, &dst, srcPixels.data(), srcPitch, &src, nullptr, 0, nullptr, 0, 0,
                       &rect, 0, 0, 0, 0, 0);
    benchmark::DoNotOptimize(dstPixels.data());
  }
};

using bench::BestTime;

void BM_PngThroughLoader(benchmark::State& state) {
  RgbaPng();
  for (auto _ : state) DecodeThroughLoader();
}
BENCHMARK(BM_PngThroughLoader)->Unit(benchmark::kMillisecond);

void BM_PngLibpngDirect(benchmark::State& state) {
  RgbaPng();
  for (auto _ : state) DecodeWithLibpng();
}
BENCHMARK(BM_PngLibpngDirect)->Unit(benchmark::kMillisecond);

void BM_Convert(benchmark::State& state) {
  // Allocation and filling happen before the timed loop, so only the conversion is measured.
  ConvertBuffers buffers(kPairs[state.range(0)]);
  for (auto _ : state) buffers.Convert();
  state.SetLabel(kPairs[state.range(0)].name);
}
BENCHMARK(BM_Convert)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_Ratios(benchmark::State& state) {
  for (auto _ : state) {
    const double png = BestTime(DecodeThroughLoader, 5) / BestTime(DecodeWithLibpng, 5);
    double convert = 0;
    for (const ConvertPair& pair : kPairs) {
      ConvertBuffers buffers(pair);
      // memcpy of the destination's bytes: one full copy of that size.
      auto copy = [&] {
        std::memcpy(buffers.dstPixels.data(), buffers.srcPixels.data(),
                    std::min(buffers.srcPixels.size(), buffers.dstPixels.size()));
        // A larger destination is topped up from the start of the source: from 3 to 4 bytes per
        // pixel, 12582912 bytes and then 4194304. The rest must fit in the source, so a
        // destination pixel may be at most twice as wide as a source pixel.
        if (buffers.dstPixels.size() > buffers.srcPixels.size()) {
          const size_t rest = buffers.dstPixels.size() - buffers.srcPixels.size();
          std::memcpy(buffers.dstPixels.data() + buffers.srcPixels.size(), buffers.srcPixels.data(), rest);
        }
        benchmark::DoNotOptimize(buffers.dstPixels.data());
      };
      // Either side may run first, since both only read srcPixels and overwrite dstPixels. The
      // largest ratio is kept.
      convert = std::max(convert, BestTime([&] { buffers.Convert(); }, 7) / BestTime(copy, 7));
    }
    state.counters["png_vs_libpng"] = png;
    state.counters["convert_vs_memcpy"] = convert;
  }
}
BENCHMARK(BM_Ratios)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 2048 x 2048 colour JPEG of the same kind of picture, quality 90, 4:2:0.
std::vector<BYTE> MakeJpeg() {
  std::vector<BYTE> rgb(static_cast<size_t>(kSide) * kSide * 3);
  uint32_t state = 7;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    state = state * 1664525u + 1013904223u;
    // i counts bytes, three to a pixel: i = 6147 is pixel 2049, which is x = 1, y = 1.
    const size_t x = (i / 3) % kSide, y = (i / 3) / kSide;
    rgb[i] = static_cast<BYTE>(x / 8 + ((state >> 28) & 3));
    rgb[i + 1] = static_cast<BYTE>(y / 8);
    rgb[i + 2] = static_cast<BYTE>((x ^ y) & 0xF0);
  }
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  // The error handler must be in place before jpeg_create_compress, which may already report
  // through it.
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  // A null buffer of size 0 makes libjpeg allocate and grow the output itself. The pointer and
  // size are final only after jpeg_finish_compress, and the caller frees the buffer.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = cinfo.image_height = kSide;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that comes first, and they reset the quality, so
  // that comes after. They also choose the 4:2:0 sampling.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = &rgb[static_cast<size_t>(cinfo.next_scanline) * kSide * 3];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<BYTE> file(out, out + size);
  std::free(out);
  return file;
}

const std::vector<BYTE>& Jpeg() {
  static const std::vector<BYTE> file = MakeJpeg();
  return file;
}

void DecodeJpegThroughLoader() {
  static const int started = InitializeBaseImageModule();
  (void)started;
  BASEIMAGE_LOAD_PARAMS params;
  InitBaseImageLoadParams(&params, 0);
  IMAGE_STREAM_FUNCTIONS stream{params.memFunctions, OpenMemStream(Jpeg().data(), Jpeg().size())};
  BASEIMAGE image;
  DecodeImageStream(&params, &stream, &image);
  stream.functions.Close(stream.handle);
  benchmark::DoNotOptimize(image.pixels);
  FreeBaseImage(&image);
}

void DecodeJpegWithLibjpeg() {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, Jpeg().data(), Jpeg().size());
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  // The output size is settled by jpeg_start_decompress, so the buffer is sized after it; three
  // components give 6144 bytes a row.
  const size_t pitch = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
  std::vector<BYTE> pixels(pitch * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &pixels[pitch * cinfo.output_scanline];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  // All rows must have been read before this call, or libjpeg raises an error.
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  benchmark::DoNotOptimize(pixels.data());
}

void BM_JpegThroughLoader(benchmark::State& state) {
  Jpeg();
  for (auto _ : state) DecodeJpegThroughLoader();
}
BENCHMARK(BM_JpegThroughLoader)->Unit(benchmark::kMillisecond);

void BM_JpegLibjpegDirect(benchmark::State& state) {
  Jpeg();
  for (auto _ : state) DecodeJpegWithLibjpeg();
}
BENCHMARK(BM_JpegLibjpegDirect)->Unit(benchmark::kMillisecond);

void BM_JpegRatio(benchmark::State& state) {
  // Encodes the JPEG up front, so neither side's timing includes it.
  Jpeg();
  for (auto _ : state) {
    state.counters["jpeg_vs_libjpeg"] = BestTime(DecodeJpegThroughLoader, 5) / BestTime(DecodeJpegWithLibjpeg, 5);
  }
}
BENCHMARK(BM_JpegRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

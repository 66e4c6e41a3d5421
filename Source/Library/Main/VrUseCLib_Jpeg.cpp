// JPEG decoding over libjpeg with a source manager over the image streams,
// and the JPEG file writer.  The functions that hold a jump point create no
// C++ objects between it and the library calls.
#include <csetjmp>
#include <cstdio>
#include <cstring>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

#include "Source/Library/Main/VrBaseImage_Save.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"

namespace ViRer {

namespace {

// Reads and writes JPEG through libjpeg, with its input, output and error handling replaced by
// callbacks. For decoding, DecodeJpegStream checks the first byte and sets up the error record,
// and DecodeWithJump makes the library calls, which pull data through the JpegStreamSource
// callbacks. For encoding, EncodeJpegFile builds RGB rows and EncodeWithJump pushes them out
// through the JpegFileDest callbacks. A fatal library error jumps from JpegErrorExit back to the
// setjmp in whichever of the two jump functions is running, so those release the library state and
// their callers release the rest.
constexpr const char* kSourceFile = "VrUseCLib_Jpeg.cpp";
constexpr size_t kBufferBytes = 4096;

// libjpeg's error manager with the jump buffer right behind it.
struct JpegErrorRecord {
  // Must stay the first member: libjpeg only knows this part, and JpegErrorExit casts its address
  // back to the whole record.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

struct JpegStreamSource {
  // Must stay first, because the callbacks cast cinfo->src back to this type.
  jpeg_source_mgr pub;
  JOCTET* buffer;
  BYTE startOfFile;
  IMAGE_STREAM_FUNCTIONS* stream;
  // Holds the end of the data as a stream position, not a length, once JpegSetStreamSource is
  // done.
  LONGLONG dataSize;
};

void JpegStreamSourceInit(j_decompress_ptr cinfo) { reinterpret_cast<JpegStreamSource*>(cinfo->src)->startOfFile = 1; }

boolean JpegStreamSourceFill(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<JpegStreamSource*>(cinfo->src);
  const LONGLONG left = src->dataSize - src->stream->functions.Tell(src->stream->handle);
  // Asks for no more than the stream still holds: 5000 bytes from position 0 arrive as 4096, then
  // 904, then nothing.
  const size_t ask = left >= static_cast<LONGLONG>(kBufferBytes) ? kBufferBytes
                     : left > 0                                  ? static_cast<size_t>(left)
                                                                 : 0;
  // The count really read; 0 is the end of the data.
  size_t got = ask ? src->stream->functions.Read(src->buffer, 1, ask, src->stream->handle) : 0;
  if (got == 0) {
    // Data that is empty from the start is a fatal error, and ERREXIT does not return.
    if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // Data that ends early gets a made-up end-of-image marker, so the library finishes with what
    // it has instead of asking again.
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    got = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = got;
  src->startOfFile = 0;
  return TRUE;
}

void JpegStreamSourceSkip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  // Skipping may cross buffers: for 5000 bytes with 1000 buffered, 4000 remain after the refill
  // and 96 of its 4096 bytes are left.
  while (count > static_cast<long>(src->bytes_in_buffer)) {
    count -= static_cast<long>(src->bytes_in_buffer);
    JpegStreamSourceFill(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}

// Nothing to release, since the source and its buffer live in the library's permanent pool until
// the decompressor is destroyed.
void JpegStreamSourceTerm(j_decompress_ptr) {}

// One RGB or inverted-CMYK scanline into B, G, R bytes of an output row.
void ConvertScanline(const BYTE* line, int components, JDIMENSION width, BYTE* out) {
  for (JDIMENSION x = 0; x < width; ++x, out += 3) {
    const BYTE* p = line + x * components;
    if (components == 4) {
      // In inverted CMYK 255 means no ink, so each colour is its own value scaled by black: 200
      // with black at 128 gives 128 * 200 / 255 = 100. Yellow yields blue, magenta green and cyan
      // red.
      out[0] = static_cast<BYTE>(p[3] * p[2] / 255);
      out[1] = static_cast<BYTE>(p[3] * p[1] / 255);
      out[2] = static_cast<BYTE>(p[3] * p[0] / 255);
    } else {
      out[0] = p[2], out[1] = p[1], out[2] = p[0];
    }
  }
}

// The decoding proper; the pixel buffer comes back through *pixels so that
// the error path can free it.
int DecodeWithJump(jpeg_decompress_struct* cinfo, JpegErrorRecord* error, IMAGE_STREAM_FUNCTIONS* stream,
                   BASEIMAGE* image, int infoOnly, BYTE* volatile* pixels) {
  // Library errors return here with a nonzero value. Pixels already allocated are left to the
  // caller, which sees them through *pixels.
  if (setjmp(error->jump)) {
    jpeg_destroy_decompress(cinfo);
    return -1;
  }
  jpeg_create_decompress(cinfo);
  JpegSetStreamSource(cinfo, stream);
  jpeg_read_header(cinfo, TRUE);
  if (infoOnly) {
    image->width = static_cast<int>(cinfo->image_width);
    image->height = static_cast<int>(cinfo->image_height);
    jpeg_destroy_decompress(cinfo);
    return 0;
  }
  // The image must be one the data can describe before the library makes
  // its whole-image buffers (progressive files) or this decoder its pixels.
  const ULONGLONG dataSize = static_cast<ULONGLONG>(reinterpret_cast<JpegStreamSource*>(cinfo->src)->dataSize);
  // The first factor is widened so that the product is formed in 64 bits. At least 3 components
  // are counted, so a grey image is held to the colour size.
  const ULONGLONG imageBytes = static_cast<ULONGLONG>(cinfo->image_width) * cinfo->image_height *
                               static_cast<ULONGLONG>(cinfo->num_components > 3 ? cinfo->num_components : 3);
  if (!ImageSidesFit(cinfo->image_width, cinfo->image_height) ||
      !ImageBufferFits(imageBytes, dataSize * IMAGE_CODEC_RATIO_MAX)) {
    jpeg_destroy_decompress(cinfo);
    return -1;
  }
#ifdef JCS_EXTENSIONS
  // Colour comes out in the image's byte order straight from the library.
  if (cinfo->out_color_space == JCS_RGB) cinfo->out_color_space = JCS_EXT_BGR;
#endif
  // The output_ fields read below are valid only after this call.
  jpeg_start_decompress(cinfo);
  const int components = cinfo->output_components;
  const int n = components == 4 ? 3 : components;
  // When the library's rows already have the image's layout they are written straight into the
  // pixel buffer; otherwise they go through line and ConvertScanline.
  const bool direct = cinfo->out_color_space != JCS_RGB && components != 4;
  const JDIMENSION width = cinfo->output_width, height = cinfo->output_height;
  // Rows are packed without padding: 101 colour pixels take 303 bytes.
  const size_t pitch = static_cast<size_t>(width) * n;
  JSAMPARRAY line =
      (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, width * components, 1);
  const bool usable = components == 1 || components == 3 || components == 4;
  if (usable) *pixels = static_cast<BYTE*>(AllocTrackedMemory(pitch * height, kSourceFile, __LINE__));
  if (!usable || !*pixels) {
    jpeg_destroy_decompress(cinfo);
    return -1;
  }
  while (cinfo->output_scanline < height) {
    const JDIMENSION row = cinfo->output_scanline;
    JSAMPROW target = *pixels + pitch * row;
    if (jpeg_read_scanlines(cinfo, direct ? &target : line, 1) != 1) break;
    if (!direct) ConvertScanline(line[0], components, width, target);
  }
  // Can still fail and jump, so the image receives the pixel pointer only afterwards and never
  // holds a freed buffer.
  jpeg_finish_decompress(cinfo);
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->pitch = static_cast<int>(pitch);
  image->pixels = *pixels;
  if (n == 1)
    MakeGrayColorFormat(&image->format);
  else
    MakeFullColorFormat(&image->format);
  jpeg_destroy_decompress(cinfo);
  return 0;
}

// JPEG destination writing through a write-only file.
struct JpegFileDest {
  // First member for the same reason as in JpegStreamSource: the callbacks cast cinfo->dest back.
  jpeg_destination_mgr pub;
  SaveFile* file;
  JOCTET* buffer;
};

void JpegFileDestInit(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<JpegFileDest*>(cinfo->dest);
  dest->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kBufferBytes));
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kBufferBytes;
}

void WriteDest(j_compress_ptr cinfo, size_t bytes) {
  auto* dest = reinterpret_cast<JpegFileDest*>(cinfo->dest);
  SaveFile_Write(dest->file, dest->buffer, bytes);
  // Turns the file's failed flag into a library error, so encoding stops at the first failed
  // write.
  if (dest->file->failed) ERREXIT(cinfo, JERR_FILE_WRITE);
}

boolean JpegFileDestEmpty(j_compress_ptr cinfo) {
  // The library calls this when the buffer is full, so the whole of it is written whatever
  // free_in_buffer says.
  WriteDest(cinfo, kBufferBytes);
  cinfo->dest->next_output_byte = reinterpret_cast<JpegFileDest*>(cinfo->dest)->buffer;
  cinfo->dest->free_in_buffer = kBufferBytes;
  return TRUE;
}

// Writes the filled part only: with 1000 bytes free, 4096 - 1000 = 3096 go out.
void JpegFileDestTerm(j_compress_ptr cinfo) { WriteDest(cinfo, kBufferBytes - cinfo->dest->free_in_buffer); }

int EncodeWithJump(jpeg_compress_struct* cinfo, JpegErrorRecord* error, SaveFile* file, BASEIMAGE* image, int quality,
                   JSAMPARRAY rows) {
  if (setjmp(error->jump)) {
    jpeg_destroy_compress(cinfo);
    return -1;
  }
  jpeg_create_compress(cinfo);
  auto* dest = static_cast<JpegFileDest*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegFileDest)));
  dest->pub.init_destination = JpegFileDestInit;
  dest->pub.empty_output_buffer = JpegFileDestEmpty;
  dest->pub.term_destination = JpegFileDestTerm;
  dest->file = file;
  cinfo->dest = &dest->pub;
  cinfo->image_width = static_cast<JDIMENSION>(image->width);
  cinfo->image_height = static_cast<JDIMENSION>(image->height);
  // Has to match the rows that EncodeJpegFile has built with 3 bytes a pixel.
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  // Picks its settings from in_color_space, so that is set before, and the quality after, as the
  // defaults would replace it.
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  // One call takes all rows, because JpegFileDestEmpty returns TRUE and so never suspends the
  // library.
  jpeg_write_scanlines(cinfo, rows, static_cast<JDIMENSION>(image->height));
  jpeg_finish_compress(cinfo);
  jpeg_destroy_compress(cinfo);
  return 0;
}

}  // namespace

void JpegErrorExit(jpeg_common_struct* common) {
  (*common->err->output_message)(common);
  // libjpeg does not expect error_exit to return. The jump needs the function that called setjmp
  // to be still running, which is why the library work stays inside the two jump functions.
  std::longjmp(reinterpret_cast<JpegErrorRecord*>(common->err)->jump, 1);
}

void JpegSetStreamSource(jpeg_decompress_struct* cinfo, IMAGE_STREAM_FUNCTIONS* stream) {
  // The permanent pool keeps the source alive until the decompressor is destroyed.
  auto* src = static_cast<JpegStreamSource*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegStreamSource)));
  src->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kBufferBytes));
  src->pub.init_source = JpegStreamSourceInit;
  src->pub.fill_input_buffer = JpegStreamSourceFill;
  src->pub.skip_input_data = JpegStreamSourceSkip;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = JpegStreamSourceTerm;
  src->stream = stream;
  const LONGLONG start = stream->functions.Tell(stream->handle);
  stream->functions.Seek(stream->handle, 0, 2);
  // Measures from the current position and returns to it. With start 100 and end 5100 this gives
  // 5000, and adding start below makes it 5100.
  src->dataSize = stream->functions.Tell(stream->handle) - start;
  stream->functions.Seek(stream->handle, start, 0);
  src->dataSize += start;  // compared with tell positions
  src->pub.next_input_byte = nullptr;
  // An empty buffer makes the library call JpegStreamSourceFill for its first byte.
  src->pub.bytes_in_buffer = 0;
  cinfo->src = &src->pub;
}

int DecodeJpegStream(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly) {
  BYTE first = 0;
  const size_t got = stream->functions.Read(&first, 1, 1, stream->handle);
  // The byte is given back, since the library has to see the stream from its start.
  stream->functions.Seek(stream->handle, 0, 0);
  if (got != 1 || first != 0xFF) return -1;
  jpeg_decompress_struct cinfo;
  JpegErrorRecord error;
  std::memset(&cinfo, 0, sizeof(cinfo));
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  // Set after the setjmp and read after a possible jump, so it is volatile to keep the stored
  // value from being lost.
  BYTE* volatile pixels = nullptr;
  const int result = DecodeWithJump(&cinfo, &error, stream, image, infoOnly, &pixels);
  // On success the buffer belongs to the image; on failure it is still owned here.
  if (result != 0) FreeTrackedMemory(pixels);
  return result;
}

int LoadJpegImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly) {
  return DecodeJpegStream(stream, image, infoOnly);
}

int EncodeJpegFile(const WCHAR* path, const char*, BASEIMAGE* image, int quality, int) {
  // Built before the file is opened, so a failure here leaves no file behind.
  BYTE** rows = BuildRgbRows(image, 3);
  if (!rows) return -1;
  SaveFile file{nullptr, true};
  int result = -1;
  if (SaveFile_Open(&file, path)) {
    jpeg_compress_struct cinfo;
    JpegErrorRecord error;
    std::memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    // Passes an encoder error on to SaveFile_Finish, which is called on success and failure alike.
    if (EncodeWithJump(&cinfo, &error, &file, image, quality, rows) != 0) file.failed = true;
    result = SaveFile_Finish(&file, path);
  }
  FreeRgbRows(rows, image->height);
  return result;
}

}  // namespace ViRer

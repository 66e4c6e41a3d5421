// The PNG file writer over libpng.  The function holding the jump point
// creates no C++ objects between it and the library calls.
#include <png.h>

#include <csetjmp>

#include "Source/Library/Main/VrBaseImage_Save.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"

namespace ViRer {

namespace {

// Reached through the io pointer that WriteWithJump registered, so png_get_io_ptr gives back the
// SaveFile.
void PngFileWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<SaveFile*>(png_get_io_ptr(png));
  SaveFile_Write(file, data, length);
  // SaveFile_Write reports nothing itself, so the flag is tested after each block. png_error does
  // not return: it jumps to the setjmp in WriteWithJump.
  if (file->failed) png_error(png, "write failed");
}

// Passed as an empty function because libpng, given null, falls back to a stdio flush that would
// treat the SaveFile as a FILE.
void PngFileFlush(png_structp) {}

int WriteWithJump(png_structp png, png_infop info, SaveFile* file, BASEIMAGE* image, int level, BYTE** rows) {
  // Has to run before the library calls below, since their errors land here. Nothing is freed on
  // this way out; png, info and rows stay with EncodePngFile.
  if (setjmp(png_jmpbuf(png))) return -1;
  png_set_write_fn(png, file, PngFileWrite, PngFileFlush);
  png_set_filter(png, 0, PNG_ALL_FILTERS);
  png_set_compression_level(png, level);
  const bool alpha = image->format.alphaWidth != 0;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height), 8,
               alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return 0;
}

}  // namespace

int EncodePngFile(const WCHAR* path, const char*, BASEIMAGE* image, int compressionLevel) {
  const int channels = image->format.alphaWidth != 0 ? 4 : 3;
  BYTE** rows = BuildRgbRows(image, channels);
  if (!rows) return -1;
  SaveFile file{nullptr, true};
  int result = -1;
  if (SaveFile_Open(&file, path)) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info) result = WriteWithJump(png, info, &file, image, compressionLevel, rows);
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    // A libpng error can occur with every write successful, so the flag is set here to make
    // SaveFile_Finish remove the file.
    if (result != 0) file.failed = true;
    result = SaveFile_Finish(&file, path);
  }
  FreeRgbRows(rows, image->height);
  return result;
}

}  // namespace ViRer

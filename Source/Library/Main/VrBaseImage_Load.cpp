// The image module's start and end with its lookup tables, the decoder
// table, the loading driver, the load conversions and the alpha image.
#include <cstring>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/Windows/VrBaseImageWin.h"
#include "Source/Library/Main/Windows/VrBaseImageWin_DIB.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib.h"

namespace ViRer {

// Settings that InitBaseImageLoadParams copies into each parameter block. A change here therefore
// reaches later loads, not a block already set up.
BASEIMAGE_LOAD_SETTINGS g_BaseImageLoadSettings = {0, 0, 0, 0};

// DecodeImageStream tries these decoders in this order and the first success wins. The nullptr
// ends its walk, so a new decoder has to go before it.
const IMAGE_LOADER IMAGE_LOADER_TABLE[] = {
    LoadBmpImage, LoadJpegImage, LoadPngImage,  LoadPngImageByLibpng, LoadTgaImage,
    LoadDdsImage, LoadTiffImage, LoadBgraImage, LoadDbimImage,        nullptr,
};

// Clamps to a byte without a branch. The index is the value plus 512, for values -512 to 767: -3
// is read at 509 and gives 0, 300 at 812 gives 255.
BYTE CLAMP_TABLE[1280];
// Products ready for integer colour conversion. Rows 0 to 3 are zero at index 128 and row 4 at
// index 16, so entries can be negative.
int YUV_TABLES[5][256];
// Indexed [alpha][colour], the product divided by 255 and cut down: [128][200] is 25600 / 255 =
// 100. Row 255 returns the colour unchanged.
BYTE MULTIPLY_TABLE[256][256];
// Indexed [colour][alpha], the rough inverse of MULTIPLY_TABLE. Both cut down, so a round trip can
// lose a step: 200 at alpha 128 becomes 100, and [100][128] gives 199.
BYTE DIVIDE_TABLE[256][256];

namespace {

constexpr const char* kSourceFile = "VrBaseImage_Load.cpp";
constexpr size_t kAlphaNameBytes = 3072;

struct BaseImageModule {
  int started;
  // Nonzero puts the platform's decoders after IMAGE_LOADER_TABLE, zero before it.
  // InitializeBaseImageModule sets it to 1.
  int platformLoaderLast;
  USER_IMAGE_LOADER userLoaders[USER_IMAGE_LOADER_MAX];
  int userLoaderCount;
};
BaseImageModule g_Module;

void BuildTables() {
  for (int i = -512; i < 768; ++i) CLAMP_TABLE[i + 512] = static_cast<BYTE>(i < 0 ? 0 : i > 255 ? 255 : i);
  for (int i = 0; i < 256; ++i) {
    YUV_TABLES[0][i] = (i - 128) * 26148;
    YUV_TABLES[1][i] = (128 - i) * 6406;
    YUV_TABLES[2][i] = (128 - i) * 13320;
    YUV_TABLES[3][i] = (i - 128) * 33062;
    YUV_TABLES[4][i] = (i - 16) * 19070;
    for (int j = 0; j < 256; ++j) {
      MULTIPLY_TABLE[i][j] = static_cast<BYTE>(i * j / 255);
      // Alpha 0 has no quotient, so it gets 0 instead of a division by zero.
      const int q = j == 0 ? 0 : 255 * i / j;
      // A colour above its alpha would pass a byte: 200 over 100 gives 510 and is held at 255.
      DIVIDE_TABLE[i][j] = static_cast<BYTE>(q > 255 ? 255 : q);
    }
  }
}

// One decoder call: rewind, clear the image, call.
bool CallLoader(IMAGE_LOADER loader, IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly) {
  // The decoder tried before may have left the stream at any position.
  stream->functions.Seek(stream->handle, 0, 0);
  // Fields that a failed decoder has already set must not mix with the next one's result.
  std::memset(image, 0, sizeof(*image));
  return loader(stream, image, infoOnly) == 0;
}

// One decoder try.  Before pixels are decoded the decoder reads the image's
// size, and an image whose 32-bit form would pass the library's limit is
// refused before anything of its size is allocated.
bool TryLoader(IMAGE_LOADER loader, IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly) {
  // The info pass also serves as the format test: a decoder that does not know the data fails here
  // and the next one gets its turn.
  if (!CallLoader(loader, stream, image, 1)) return false;
  if (!ImageFinalFits(image->width, image->height, image->cubeFaceCount)) {
    // The refused size must not stay behind for the caller to read.
    std::memset(image, 0, sizeof(*image));
    return false;
  }
  // An info-only load ends with the result of the first pass. Otherwise the decoder starts again
  // from a rewound stream and a cleared image.
  return infoOnly || CallLoader(loader, stream, image, 0);
}

// Walks a list ended by null, as DecodeImageStream does with its own table, and stops at the first
// decoder that succeeds.
bool TryPlatformLoaders(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly) {
  for (const IMAGE_LOADER* l = GetPlatformImageLoaders(); *l; ++l) {
    if (TryLoader(*l, stream, image, infoOnly)) return true;
  }
  return false;
}

// A whole file's bytes: read into tracked memory, or held by the file
// layer's open stream (an unpacked archive member is not copied again).
struct WholeFile {
  // Points into either owned or the held stream's memory, so it is valid only until
  // ReleaseWholeFile.
  const BYTE* data = nullptr;
  size_t size = 0;
  BYTE* owned = nullptr;
  DWORD_PTR heldStream = 0;
};

// Undoes GetWholeFile for both kinds of ownership and resets the record, so a second call finds no
// stream to close. Loads from memory also pass through here, with an empty record.
void ReleaseWholeFile(const BASEIMAGE_LOAD_PARAMS* params, WholeFile* whole) {
  if (whole->heldStream) params->streamTable.Close(whole->heldStream);
  FreeTrackedMemory(whole->owned);
  *whole = WholeFile{};
}

// Reads a whole file through the parameters' table into tracked memory.
BYTE* ReadWholeFile(const BASEIMAGE_LOAD_PARAMS* params, const WCHAR* path, size_t* size) {
  const STREAMFUNCTIONTABLE& t = params->streamTable;
  const DWORD_PTR file = t.Open(path, 0, 1, 0);
  if (!file) return nullptr;
  BYTE* buffer = nullptr;
  // The length comes from seeking to the end and asking for the position. The seek back to the
  // start must follow before the read.
  t.Seek(file, 0, 2);
  const LONGLONG length = t.Tell(file);
  t.Seek(file, 0, 0);
  // Refuses empty files and a negative length, and keeps the size well inside size_t.
  if (length > 0 && static_cast<ULONGLONG>(length) <= SIZE_MAX / 2) {
    buffer = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(length), kSourceFile, __LINE__));
    // The bytes really read count; an empty read refuses the file.
    const size_t got = buffer ? t.Read(buffer, 1, static_cast<size_t>(length), file) : 0;
    // Covers a failed allocation too, since got is 0 in that case. After a short read the buffer
    // is kept and size tells how much of it is filled.
    if (got == 0) {
      FreeTrackedMemory(buffer);
      buffer = nullptr;
    }
    *size = got;
  }
  t.Close(file);
  return buffer;
}

// The file's bytes as the file layer holds them when it can (the library's
// own table over a member it keeps in memory), else read.
bool GetWholeFile(const BASEIMAGE_LOAD_PARAMS* params, const WCHAR* path, WholeFile* whole) {
  *whole = WholeFile{};
  const STREAMFUNCTIONTABLE& t = params->streamTable;
  // FileStream_HeldBytes is asked only about handles that the library's own table opened. With
  // another table in the parameters the file is simply read.
  if (t.Open == GetDefaultStreamFunctionTable()->Open) {
    const DWORD_PTR file = t.Open(path, 0, 1, 0);
    if (!file) return false;
    whole->data = FileStream_HeldBytes(file, &whole->size);
    if (whole->data) {
      // The bytes belong to the open stream, so it stays open until ReleaseWholeFile closes it.
      whole->heldStream = file;
      return true;
    }
    // No held bytes: this handle is closed and ReadWholeFile opens the path anew.
    t.Close(file);
  }
  whole->owned = ReadWholeFile(params, path, &whole->size);
  whole->data = whole->owned;
  return whole->data != nullptr;
}

// Turns the image into a new ARGB8 image of the same size.
int ConvertToARGB8(BASEIMAGE* image) {
  // An image already in the format keeps its pixel memory.
  if (IsARGB8ColorFormat(&image->format)) return 0;
  // This copies the record, not the pixels. It keeps the old pixel pointer while image receives a
  // new one, and restores the record when the new image cannot be made.
  BASEIMAGE old = *image;
  if (MakeARGB8BaseImage(old.width, old.height, image) != 0) {
    *image = old;
    return -1;
  }
  BlitWholeBaseImage(0, 0, &old, image);
  FreeTrackedMemory(old.pixels);
  return 0;
}

// Pixels of the transparent colour become transparent black.
int ApplyColorKey(BASEIMAGE* image, DWORD transColor) {
  // The loop below reads each pixel as one 32-bit value, so blocks are decoded and the format is
  // changed first.
  if (DecodeCompressedBaseImage(image, 1) != 0 || ConvertToARGB8(image) != 0) return -1;
  // The top byte of transColor is ignored and full alpha put in its place: 0x0000FF00 looks for
  // 0xFF00FF00, so only opaque pixels can match.
  const DWORD key = (transColor & 0xFFFFFF) | 0xFF000000u;
  for (int y = 0; y < image->height; ++y) {
    DWORD* p = reinterpret_cast<DWORD*>(image->pixels + static_cast<ptrdiff_t>(y) * image->pitch);
    for (int x = 0; x < image->width; ++x) {
      if (p[x] == key) p[x] = 0;
    }
  }
  return 0;
}

// Steps 4 to 6 of a load: mirror, block decoding, premultiplication.
int ApplyLoadConversions(const BASEIMAGE_LOAD_PARAMS* params, BASEIMAGE* image, int mirror, int skipColorKey) {
  // Blocks are decoded before mirroring because the flip swaps single pixels.
  if (mirror) {
    DecodeCompressedBaseImage(image, 1);
    FlipBaseImageHorizontal(image);
  }
  if (params->decodeBlocks) DecodeCompressedBaseImage(image, 1);
  if (!params->premultiplyAlpha) return 0;
  // The colour key applies only to images without an alpha channel, and this path returns without
  // the multiplication. With skipColorKey such an image goes on to ConvertToPremultipliedAlpha,
  // which leaves it as it is.
  if (image->format.alphaWidth == 0 && params->useTransColor == 1 && skipColorKey == 0) {
    return ApplyColorKey(image, params->transColor);
  }
  return ConvertToPremultipliedAlpha(image);
}

}  // namespace

// Copies the registered decoders into the parameters, so a load works on its own list and not on
// the module's.
int InitUserImageLoaderParams(BASEIMAGE_LOAD_PARAMS* params, int infoOnly) {
  std::memcpy(params->userLoaders, g_Module.userLoaders, sizeof(params->userLoaders));
  params->userLoaderCount = g_Module.userLoaderCount;
  params->infoOnly = infoOnly;
  return 0;
}

int InitBaseImageLoadParams(BASEIMAGE_LOAD_PARAMS* params, int infoOnly) {
  InitUserImageLoaderParams(params, infoOnly);
  params->streamTable = StreamFunctionTable;
  params->fileFunctions = GetFileStreamFunctions();
  params->memFunctions = GetMemStreamFunctions();
  params->premultiplyAlpha = g_BaseImageLoadSettings.premultiplyAlpha;
  params->decodeBlocks = g_BaseImageLoadSettings.decodeBlocks;
  params->useTransColor = g_BaseImageLoadSettings.useTransColor;
  params->transColor = g_BaseImageLoadSettings.transColor;
  return 0;
}

// Tries the user's decoders, then the built-in table with the platform's decoders before or after
// it. Returns 0 at the first success; after -1 the image holds nothing usable.
int DecodeImageStream(BASEIMAGE_LOAD_PARAMS* params, IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image) {
  std::memset(image, 0, sizeof(*image));
  // The second bound keeps the walk inside the array whatever count the parameters carry.
  for (int i = 0; i < params->userLoaderCount && i < USER_IMAGE_LOADER_MAX; ++i) {
    stream->functions.Seek(stream->handle, 0, 0);
    std::memset(image, 0, sizeof(*image));
    // User decoders are called once and directly, without the info pass of TryLoader. An empty
    // slot is skipped.
    if (params->userLoaders[i] && params->userLoaders[i](stream, image) == 0) return 0;
  }
  if (!g_Module.platformLoaderLast && TryPlatformLoaders(stream, image, params->infoOnly)) return 0;
  for (const IMAGE_LOADER* l = IMAGE_LOADER_TABLE; *l; ++l) {
    if (TryLoader(*l, stream, image, params->infoOnly)) return 0;
  }
  if (g_Module.platformLoaderLast && TryPlatformLoaders(stream, image, params->infoOnly)) return 0;
  return -1;
}

// The common path of all loads: get the bytes, decode them through a memory stream, convert, then
// hand out an image or a DIB. The output image is written only on success, and its pixels then
// belong to the caller.
int LoadImageToBaseImageOrDIB(BASEIMAGE_LOAD_PARAMS* params, const WCHAR* path, const void* data, size_t size,
                              int fromMemory, int wantDIB, int mirror, int skipColorKey, BASEIMAGE* image,
                              BITMAPINFO** bitmapInfo, void** bits) {
  WholeFile file;
  if (!fromMemory) {
    if (!path || !GetWholeFile(params, path, &file)) return -1;
    data = file.data;
    size = file.size;
  } else if (!data) {
    return -1;
  }
  // File and memory loads meet here. The stream reads from data, so the file's bytes are released
  // only at the end.
  IMAGE_STREAM_FUNCTIONS stream{params->memFunctions, OpenMemStream(data, size)};
  if (!stream.handle) {
    ReleaseWholeFile(params, &file);
    return -1;
  }
  BASEIMAGE decoded;
  const int found = DecodeImageStream(params, &stream, &decoded);
  stream.functions.Close(stream.handle);
  int result = found;
  // An info-only load skips the conversions and the DIB and reports what the decoder found.
  if (found == 0 && !params->infoOnly) {
    result = ApplyLoadConversions(params, &decoded, mirror, skipColorKey);
    if (result == 0 && wantDIB) result = HandOutBaseImageAsDIB(&decoded, bitmapInfo, bits);
    // Whichever step failed, the decoded pixels are freed here.
    if (result != 0) FreeTrackedMemory(decoded.pixels);
  }
  if (result == 0 && !wantDIB) *image = decoded;
  ReleaseWholeFile(params, &file);
  return result;
}

int LoadImageAsBaseImageOrDIB(const WCHAR* path, const void* data, size_t size, int fromMemory, int wantDIB, int mirror,
                              int skipColorKey, BASEIMAGE* image, BITMAPINFO** bitmapInfo, void** bits) {
  BASEIMAGE_LOAD_PARAMS params;
  InitBaseImageLoadParams(&params, 0);
  return LoadImageToBaseImageOrDIB(&params, path, data, size, fromMemory, wantDIB, mirror, skipColorKey, image,
                                   bitmapInfo, bits);
}

// Returns -1 when the main image fails, 0 when both images were loaded and 1 when there is only
// the main image. A missing alpha image is thus no error.
int LoadImageWithAlphaImage(BASEIMAGE_LOAD_PARAMS* params, const WCHAR* path, const void* data, size_t size,
                            int fromMemory, const void* alphaData, size_t alphaSize, int alphaSource, BASEIMAGE* image,
                            BASEIMAGE* alphaImage, int mirror, int skipColorKey) {
  if (LoadImageToBaseImageOrDIB(params, path, data, size, fromMemory, 0, mirror, skipColorKey, image, nullptr,
                                nullptr) != 0) {
    return -1;
  }
  if (!alphaImage) return 1;
  int loaded = -1;
  // Source 0 looks for a file beside path, source 1 takes the bytes in alphaData. Any other value
  // loads no alpha image.
  if (alphaSource == 0 && path) {
    WCHAR name[kAlphaNameBytes / sizeof(WCHAR)];
    MakeAlphaImageFileName(path, name, sizeof(name));
    loaded = LoadImageToBaseImageOrDIB(params, name, nullptr, 0, 0, 0, mirror, 0, alphaImage, nullptr, nullptr);
  } else if (alphaSource == 1) {
    loaded =
        LoadImageToBaseImageOrDIB(params, nullptr, alphaData, alphaSize, 1, 0, mirror, 0, alphaImage, nullptr, nullptr);
  }
  return loaded == 0 ? 0 : 1;
}

// Puts "_a" before the extension: "img/cat.png" becomes "img/cat_a.png" and "cat" becomes "cat_a".
// A name too long for the buffer is cut, still ends in zero, and the result is still 0.
int MakeAlphaImageFileName(const WCHAR* path, WCHAR* buffer, size_t bufferBytes) {
  const size_t room = bufferBytes / sizeof(WCHAR);
  if (room == 0) return 0;
  // The extension's dot is the last one after the last folder separator.
  size_t length = 0, dot = SIZE_MAX;
  for (; path[length]; ++length) {
    // A dot in a folder name is no extension: "v1.2/cat" becomes "v1.2/cat_a".
    if (path[length] == u'/' || path[length] == u'\\') dot = SIZE_MAX;
    if (path[length] == u'.') dot = length;
  }
  const size_t stem = dot == SIZE_MAX ? length : dot;
  size_t out = 0;
  auto put = [&](WCHAR c) {
    // One place stays free for the final zero. With room for 8, "cat.png" gives "cat_a.p".
    if (out + 1 < room) buffer[out++] = c;
  };
  for (size_t i = 0; i < stem; ++i) put(path[i]);
  put(u'_');
  put(u'a');
  for (size_t i = stem; i < length; ++i) put(path[i]);
  buffer[out] = 0;
  return 0;
}

// Must run before code that reads the lookup tables, which are all zero until BuildTables. A
// second start without an end between them is refused with -1.
int InitializeBaseImageModule() {
  if (g_Module.started) return -1;
  StartWicFactory();
  g_Module.platformLoaderLast = 1;
  BuildTables();
  g_Module.started = 1;
  return 0;
}

int TerminateBaseImageModule() {
  if (!g_Module.started) return -1;
  EndWicFactory();
  g_Module.started = 0;
  return 0;
}

}  // namespace ViRer

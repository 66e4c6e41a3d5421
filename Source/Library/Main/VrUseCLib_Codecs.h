// The codec module's decoders other than PNG (BMP, JPEG, TGA, DDS, the raw
// "BGRA" and "DBIM" formats, TIFF), the JPEG and PNG file writers, and its
// small service routines.  Every decoder follows the loader-table contract:
// 0 decoded, -1 not decoded, nothing read or written past a buffer whatever
// the file says.
#pragma once

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrUseCLib.h"

struct jpeg_decompress_struct;
struct jpeg_common_struct;
struct IBaseFilter;
struct IPin;
enum PIN_DIRECTION : int;

namespace ViRer {

int LoadBmpImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly);
int LoadJpegImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly);
int DecodeJpegStream(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly);
int LoadTgaImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly);
int LoadDdsImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly);
int LoadBgraImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly);
int LoadDbimImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly);
int LoadTiffImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly);

// libjpeg glue of the decoder.
void JpegSetStreamSource(jpeg_decompress_struct* decompressor, IMAGE_STREAM_FUNCTIONS* stream);
void JpegErrorExit(jpeg_common_struct* common);

// File writers; 0, or -1 with the partial file removed.  The narrow name is
// unused (callers pass null); the JPEG flag has no effect.
int EncodeJpegFile(const WCHAR* path, const char* narrowPath, BASEIMAGE* image, int quality, int flag);
int EncodePngFile(const WCHAR* path, const char* narrowPath, BASEIMAGE* image, int compressionLevel);

// Service routines.
DWORD Remainder64(const ULONGLONG* value, DWORD divisor);
int GuidsDiffer(const GUID& a, const GUID& b);
// The filter's first pin of the direction, with the reference the pin
// enumerator gave it; null when the filter has none.
IPin* FindPinByDirection(IBaseFilter* filter, PIN_DIRECTION direction);

// Stream helpers of the decoders.
// The stream's end position; the stream is left at the start.
LONGLONG MeasureImageStream(IMAGE_STREAM_FUNCTIONS* stream);
// The bytes from the stream's position to its end; the position is kept.
LONGLONG ImageStreamBytesLeft(IMAGE_STREAM_FUNCTIONS* stream);
// The size bytes at offset of a memory stream, where the stream holds
// them; null for another stream or a range past its end.
const BYTE* HeldImageStreamBytes(IMAGE_STREAM_FUNCTIONS* stream, LONGLONG offset, size_t size);
// Reads exactly size bytes; false on a short read.
bool ReadImageStream(IMAGE_STREAM_FUNCTIONS* stream, void* buffer, size_t size);

inline DWORD ReadLE32(const BYTE* p) {
  return DWORD{p[0]} | (DWORD{p[1]} << 8) | (DWORD{p[2]} << 16) | (DWORD{p[3]} << 24);
}
inline WORD ReadLE16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

}  // namespace ViRer

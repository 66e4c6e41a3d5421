// DDS decoding: block-compressed and uncompressed textures with their mip
// levels and cube faces, kept as the file stores them.
#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"

namespace ViRer {

namespace {

// Turns a DDS stream into a BASEIMAGE whose pixel data stays in the layout the stream has.
// LoadDdsImage parses the fixed header, lets ChooseFormat settle the colour format and block kind,
// and derives level count, face count and row pitch from the flags. ChooseFormat may consume an
// extra header, so it has to run before pixel bytes are measured or read. The data then comes in
// through ReadBlock, when one size covers it all, or through ReadPlainLevels, which may lower the
// level count to what the stream holds.
constexpr const char* kSourceFile = "VrUseCLib_Dds.cpp";
constexpr DWORD kHeaderSize = 124;

// Two kinds of row share this type. With channels 0, bits is the size of a whole pixel and the
// masks place the colours. Otherwise bits is the size of one channel and the masks are 0: {36, 0,
// 4, 16} is four channels of 16 bits, 8 bytes a pixel.
struct D3D9Format {
  DWORD number;
  BYTE isFloat, channels, bits;
  DWORD red, green, blue, alpha;
};

constexpr D3D9Format kD3D9Formats[] = {
    {20, 0, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {21, 0, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {22, 0, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {23, 0, 0, 16, 0xF800, 0x7E0, 0x1F, 0},
    {24, 0, 0, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {25, 0, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {26, 0, 0, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {27, 0, 0, 8, 0xE0, 0x1C, 0x3, 0},
    {29, 0, 0, 16, 0xE0, 0x1C, 0x3, 0xFF00},
    {30, 0, 0, 16, 0xF00, 0xF0, 0xF, 0},
    {31, 0, 0, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},
    {32, 0, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {33, 0, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {34, 0, 2, 16, 0, 0, 0, 0},
    {35, 0, 0, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
    {36, 0, 4, 16, 0, 0, 0, 0},
    {81, 0, 1, 16, 0, 0, 0, 0},
    {111, 1, 1, 16, 0, 0, 0, 0},
    {112, 1, 2, 16, 0, 0, 0, 0},
    {113, 1, 4, 16, 0, 0, 0, 0},
    {114, 1, 1, 32, 0, 0, 0, 0},
    {115, 1, 2, 32, 0, 0, 0, 0},
    {116, 1, 4, 32, 0, 0, 0, 0},
};

inline DWORD FourCC(const char* s) { return ReadLE32(reinterpret_cast<const BYTE*>(s)); }

struct DdsInfo {
  DWORD flags, height, width, pitch, mipCount;
  DWORD pfFlags, fourCC, bitCount, masks[4];
  DWORD caps, caps2;
};

// Offsets count from the size field, which follows the 4 magic bytes, so h + 8 is byte 12 of the
// stream.
DdsInfo ParseHeader(const BYTE* h) {  // h: the header from its size field
  DdsInfo d{};
  d.flags = ReadLE32(h + 4), d.height = ReadLE32(h + 8), d.width = ReadLE32(h + 12);
  d.pitch = ReadLE32(h + 16), d.mipCount = ReadLE32(h + 24);
  d.pfFlags = ReadLE32(h + 76), d.fourCC = ReadLE32(h + 80), d.bitCount = ReadLE32(h + 84);
  for (int i = 0; i < 4; ++i) d.masks[i] = ReadLE32(h + 88 + 4 * i);
  d.caps = ReadLE32(h + 104), d.caps2 = ReadLE32(h + 108);
  return d;
}

void MakeBlockFormat(int kind, COLOR_FORMAT* f) {
  MakeColorFormat(f, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  f->kind = static_cast<BYTE>(kind);
  f->channelCount = f->channelBits = f->isFloat = 0;
  // Bits per pixel: a 4x4 block of kind 1 takes 8 bytes, 64 bits over 16 pixels, while the other
  // kinds take 16 bytes.
  f->bitDepth = kind == 1 ? 4 : 8;
}

// A small number in the fourCC field selects a table row. Character codes such as DXT1 read as far
// larger values, match no row and are left to ChooseFormat.
bool FromD3D9Number(const DdsInfo& d, COLOR_FORMAT* f) {
  if (d.pfFlags != 0x4) return false;
  for (const D3D9Format& e : kD3D9Formats) {
    if (e.number != d.fourCC) continue;
    if (e.isFloat || (e.bits == 16 && e.channels))
      MakeColorFormat(f, 0, 0, 0, 0, 0, e.channels, e.bits, e.isFloat);
    else
      MakeColorFormat(f, e.bits, e.red, e.green, e.blue, e.alpha);
    return true;
  }
  return false;
}

// The colour format; 1 decided, 0 refused, and the block kind (0 plain).
bool ChooseFormat(IMAGE_STREAM_FUNCTIONS* s, const DdsInfo& d, COLOR_FORMAT* f, int* kind) {
  *kind = 0;
  if (FromD3D9Number(d, f)) return true;
  if (d.pfFlags & 0x4) {
    static const char* const kDxt[] = {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5"};
    for (int i = 0; i < 5; ++i) {
      if (d.fourCC == FourCC(kDxt[i])) *kind = i + 1;
    }
    if (d.fourCC == FourCC("DX10")) {
      BYTE ext[20];
      // The extra header sits between the main header and the pixels, so reading it here leaves
      // the stream at the block data.
      if (!ReadImageStream(s, ext, sizeof(ext))) return false;
      const DWORD dxgi = ReadLE32(ext);
      if (dxgi == 98)
        *kind = 6;
      else if (dxgi == 99)
        *kind = 7;
    }
    if (*kind) {
      MakeBlockFormat(*kind, f);
      return true;
    }
  }
  // A code that matched nothing above ends here too, and is refused unless the 0x40 flag is also
  // set.
  if (!(d.pfFlags & 0x40)) return false;
  if (d.bitCount == 8 && d.masks[0] == 0xFF)
    MakeColorFormat(f, 0, 0, 0, 0, 0, 1, 8, 0);
  else if (d.bitCount == 16 && d.masks[0] == 0xFF00 && d.masks[1] == 0xFF)
    MakeColorFormat(f, 0, 0, 0, 0, 0, 2, 8, 0);
  else if (d.bitCount == 8 || d.bitCount == 16 || d.bitCount == 24 || d.bitCount == 32) {
    MakeColorFormat(f, static_cast<int>(d.bitCount), d.masks[0], d.masks[1], d.masks[2], d.masks[3]);
  } else {
    return false;
  }
  return true;
}

inline ULONGLONG Half(ULONGLONG v) { return v > 1 ? v / 2 : 1; }

// Block data of every level of one face.
ULONGLONG BlockFaceBytes(ULONGLONG w, ULONGLONG h, DWORD levels, ULONGLONG blockBytes) {
  ULONGLONG total = 0;
  for (DWORD i = 0; i < (levels > 1 ? levels : 1); ++i, w = Half(w), h = Half(h)) {
    // Sides round up to whole 4x4 blocks. 10 x 6 at 8 bytes a block gives 3 * 2 * 8 = 48 bytes,
    // and its 5 x 3 second level adds 2 * 1 * 8 = 16.
    total += (w + 3) / 4 * ((h + 3) / 4) * blockBytes;
  }
  return total;
}

// Bytes of level i of an uncompressed face: level 0 at the row pitch, the
// rest at width x bytes per pixel, each as it is read.
ULONGLONG PlainLevelBytes(ULONGLONG w, ULONGLONG h, ULONGLONG pitch, ULONGLONG bpp, DWORD level) {
  if (level == 0) return pitch * h;
  for (DWORD i = 0; i < level; ++i) w = Half(w), h = Half(h);
  return w * bpp * h;
}

// All bytes in one read; the data must hold them.
BYTE* ReadBlock(IMAGE_STREAM_FUNCTIONS* s, ULONGLONG bytes) {
  // The size is computed from header fields, so it is held against the bytes left before anything
  // is allocated.
  if (!ImageBufferFits(bytes, static_cast<ULONGLONG>(ImageStreamBytesLeft(s)))) return nullptr;
  auto* data = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(bytes), kSourceFile, __LINE__));
  if (data && !ReadImageStream(s, data, static_cast<size_t>(bytes))) {
    FreeTrackedMemory(data);
    return nullptr;
  }
  return data;
}

// Multi-level uncompressed data, level by level; the levels after level 0
// that the data does not hold whole are dropped, as a short read drops them.
BYTE* ReadPlainLevels(IMAGE_STREAM_FUNCTIONS* s, const DdsInfo& d, ULONGLONG pitch, ULONGLONG bpp, ULONGLONG faces,
                      DWORD* levels) {
  const ULONGLONG left = static_cast<ULONGLONG>(ImageStreamBytesLeft(s));
  ULONGLONG total = 0;
  // With 82 bytes left and a 4 x 4 image of 4 bytes a pixel, levels 0 and 1 take 64 + 16 = 80;
  // level 2 would need 84, so the count becomes 2.
  for (DWORD i = 0; i < *levels; ++i) {
    const ULONGLONG next = total + faces * PlainLevelBytes(d.width, d.height, pitch, bpp, i);
    if (next > left) {
      *levels = i;
      break;
    }
    total = next;
  }
  if (!ImageBufferFits(total, left)) return nullptr;
  auto* data = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(total), kSourceFile, __LINE__));
  if (!data) return nullptr;
  size_t at = 0;
  for (DWORD i = 0; i < *levels; ++i) {
    const size_t bytes = static_cast<size_t>(faces * PlainLevelBytes(d.width, d.height, pitch, bpp, i));
    if (!ReadImageStream(s, data + at, bytes)) {
      // Without level 0 there is no image; a failure at a later level keeps the levels already
      // read.
      if (i == 0) {
        FreeTrackedMemory(data);
        return nullptr;
      }
      *levels = i;
      break;
    }
    at += bytes;
  }
  return data;
}

}  // namespace

int LoadDdsImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly) {
  BYTE magic[4], header[kHeaderSize];
  if (!ReadImageStream(stream, magic, 4) || std::memcmp(magic, "DDS", 3) != 0) return -1;
  if (!ReadImageStream(stream, header, 4) || ReadLE32(header) != kHeaderSize) return -1;
  if (!ReadImageStream(stream, header + 4, kHeaderSize - 4)) return -1;
  const DdsInfo d = ParseHeader(header);
  if (!ImageSidesFit(d.width, d.height)) return -1;
  // Has to come before ChooseFormat, which writes into image->format. From here on a failure
  // leaves pixels null.
  std::memset(image, 0, sizeof(*image));
  int kind = 0;
  if (!ChooseFormat(stream, d, &image->format, &kind)) return -1;
  const bool mips = (d.flags & 0x20000) && (d.caps & 0x400008) == 0x400008;
  DWORD levels = mips ? d.mipCount : 0;
  // Bounds the level loops whatever count the header gives; 32 halvings bring any 32-bit side down
  // to 1.
  if (levels > 32) levels = 32;
  // Six faces count only when all six bits of 0xFC00 are set; a partial cube is read as one face.
  const ULONGLONG faces = (d.caps2 & 0x200) && (d.caps2 & 0xFC00) == 0xFC00 ? 6 : 1;
  const ULONGLONG bpp = image->format.bytesPerPixel;
  ULONGLONG pitch = kind ? 0 : (d.flags & 0x8) ? d.pitch : bpp * d.width;
  // A pitch taken from the header may be wider than a row but not narrower, or rows would overlap.
  if (!kind && (bpp == 0 || pitch < bpp * d.width)) return -1;
  image->width = static_cast<int>(d.width);
  image->height = static_cast<int>(d.height);
  image->cubeFaceCount = faces == 6 ? 6 : 0;
  if (infoOnly) {
    image->mipCount = static_cast<int>(levels);
    return 0;
  }
  BYTE* pixels = nullptr;
  if (kind) {
    pixels = ReadBlock(stream, faces * BlockFaceBytes(d.width, d.height, levels, kind == 1 ? 8 : 16));
  } else if (levels <= 1) {
    pixels = ReadBlock(stream, faces * pitch * d.height);
  } else {
    // The level count goes in by address, so mipCount below records the levels really loaded; an
    // infoOnly call reports the header's count.
    pixels = ReadPlainLevels(stream, d, pitch, bpp, faces, &levels);
  }
  if (!pixels) return -1;
  image->pitch = static_cast<int>(pitch);
  image->pixels = pixels;
  image->mipCount = static_cast<int>(levels);
  return 0;
}

}  // namespace ViRer

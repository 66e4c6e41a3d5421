// Decoding of DXT1 to DXT5 block images into plain ARGB8.
#include <cstring>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

// Turns block-compressed images into plain ARGB8. DecodeCompressedBaseImage rejects bad kinds and
// sizes, allocates one buffer for the top level of each face, and hands every block to
// DecodeBlock. That builds the colour table, plus an alpha table for kinds 4 and 5, then looks up
// 16 texels. The output is padded to whole blocks, so edge blocks need no clipping. The image's
// own fields change only after decoding, since the old format and pixels are read until then.
inline DWORD Read32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

// Components must already be 0..255: nothing is masked, so a larger one would spill into its
// neighbour.
inline DWORD ArgbOf(DWORD r, DWORD g, DWORD b, DWORD a) { return (a << 24) | (r << 16) | (g << 8) | b; }

// The four-entry colour table of a colour block.
void BuildColorTable(const BYTE* block, bool dxt1, DWORD table[4]) {
  const DWORD c0 = block[0] | (block[1] << 8), c1 = block[2] | (block[3] << 8);
  DWORD e[2][3];
  const DWORD c[2] = {c0, c1};
  for (int i = 0; i < 2; ++i) {
    e[i][0] = (c[i] >> 11) * 255 / 31;
    e[i][1] = ((c[i] >> 5) & 63) * 255 / 63;
    e[i][2] = (c[i] & 31) * 255 / 31;
    table[i] = ArgbOf(e[i][0], e[i][1], e[i][2], 255);
  }
  // Only kind 1 lets the endpoint order choose the mode; the others store alpha separately and
  // always get four opaque colours. Red 0xF800 with blue 0x001F gives entry 2 as (170, 0, 85).
  if (!dxt1 || c0 > c1) {
    table[2] = ArgbOf((2 * e[0][0] + e[1][0]) / 3, (2 * e[0][1] + e[1][1]) / 3, (2 * e[0][2] + e[1][2]) / 3, 255);
    table[3] = ArgbOf((e[0][0] + 2 * e[1][0]) / 3, (e[0][1] + 2 * e[1][1]) / 3, (e[0][2] + 2 * e[1][2]) / 3, 255);
  } else {
    const DWORD mid = ArgbOf((e[0][0] + e[1][0]) / 2, (e[0][1] + e[1][1]) / 2, (e[0][2] + e[1][2]) / 2, 0);
    table[2] = mid | 0xFF000000u;
    table[3] = mid;
  }
}

// The eight-entry table of an interpolated alpha block.
void BuildAlphaTable(const BYTE* block, DWORD a[8]) {
  a[0] = block[0];
  a[1] = block[1];
  // The endpoint order picks the ramp: 200 and 60 give six steps starting at 180, while 60 and 200
  // give four starting at 88, plus fixed 0 and 255.
  if (a[0] > a[1]) {
    for (int i = 1; i < 7; ++i) a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
  } else {
    for (int i = 1; i < 5; ++i) a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
    a[6] = 0;
    a[7] = 255;
  }
}

// Straight colour from premultiplied colour; alpha 0 clears it when asked.
DWORD Unpremultiply(DWORD texel, bool clearAtZero) {
  const DWORD a = texel >> 24;
  if (a == 0) return clearAtZero ? 0 : texel;
  DWORD out = texel & 0xFF000000u;
  for (int s = 0; s < 24; s += 8) {
    // Colour above alpha would overflow the byte: 200 at alpha 100 gives 510, held at 255.
    DWORD c = ((texel >> s) & 0xFF) * 255 / a;
    out |= (c > 255 ? 255 : c) << s;
  }
  return out;
}

// The 16 texels of one block into out (pitch in 32-bit units).
void DecodeBlock(int kind, const BYTE* block, DWORD* out, int pitchWords) {
  const BYTE* colorBlock = kind == 1 ? block : block + 8;
  DWORD colors[4];
  BuildColorTable(colorBlock, kind == 1, colors);
  const DWORD indices = Read32(colorBlock + 4);
  DWORD alphas[8];
  ULONGLONG alphaBits = 0;
  if (kind >= 4) {
    BuildAlphaTable(block, alphas);
    for (int i = 0; i < 6; ++i) alphaBits |= static_cast<ULONGLONG>(block[2 + i]) << (8 * i);
  }
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const int k = 4 * y + x;
      DWORD texel = colors[(indices >> (2 * k)) & 3];
      if (kind == 2 || kind == 3) {
        // Four bits per texel, two rows per word; times 17 spreads 0..15 over 0..255.
        const DWORD word = Read32(block + (y < 2 ? 0 : 4));
        texel = (texel & 0xFFFFFF) | ((((word >> (4 * (4 * (y % 2) + x))) & 15) * 17) << 24);
      } else if (kind >= 4) {
        texel = (texel & 0xFFFFFF) | (alphas[(alphaBits >> (3 * k)) & 7] << 24);
      }
      if (kind == 2 || kind == 4) texel = Unpremultiply(texel, kind == 2);
      out[y * pitchWords + x] = texel;
    }
  }
}

}  // namespace

int DecodeCompressedBaseImage(BASEIMAGE* image, int freeOld) {
  const int kind = image->format.kind;
  if (kind == 0) return 0;
  if (kind > 5) return -1;
  const int faces = image->cubeFaceCount != 0 ? 6 : 1;
  const LONGLONG blocksX = (image->width + 3LL) / 4, blocksY = (image->height + 3LL) / 4;
  // Width 5 needs two blocks, so the pitch is 32 bytes although width stays 5.
  const LONGLONG pitch = blocksX * 16, faceBytes = blocksY * 4 * pitch;
  const LONGLONG blockBytes = kind == 1 ? 8 : 16;
  if (image->width < 0 || image->height < 0 || faceBytes * faces > (1LL << 31)) return -1;
  BYTE* out =
      static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(faceBytes * faces), "VrBaseImage_DXT.cpp", __LINE__));
  if (!out) return -1;
  // Each face holds its top level then its further levels, laid out as sized
  // by ComputeBaseImageDataSize for one face.
  BASEIMAGE oneFace = *image;
  // With the cube flag cleared the size covers one face including its smaller levels, which is the
  // step between source faces.
  oneFace.cubeFaceCount = 0;
  const int sourceFaceBytes = ComputeBaseImageDataSize(&oneFace);
  for (int f = 0; f < faces; ++f) {
    const BYTE* src = image->pixels + static_cast<ptrdiff_t>(f) * sourceFaceBytes;
    DWORD* dst = reinterpret_cast<DWORD*>(out + f * faceBytes);
    for (LONGLONG by = 0; by < blocksY; ++by) {
      for (LONGLONG bx = 0; bx < blocksX; ++bx) {
        DecodeBlock(kind, src + (by * blocksX + bx) * blockBytes, dst + by * 4 * blocksX * 4 + bx * 4,
                    static_cast<int>(blocksX * 4));
      }
    }
  }
  // With freeOld 0 the caller must hold its own copy of the old pointer, which is overwritten
  // next.
  if (freeOld) FreeTrackedMemory(image->pixels);
  image->pixels = out;
  MakeARGB8ColorFormat(&image->format);
  image->pitch = static_cast<int>(pitch);
  image->mipCount = 0;  // only the top level of each face is decoded
  return 0;
}

}  // namespace ViRer

// The library's Base64 text: six Base64 digits holding the decoded size
// (36 bits, most significant digit first), then the data in standard Base64
// with "=" padding and no line breaks.
#include "Source/Library/Main/VrArchive_.h"

namespace ViRer {

namespace {

constexpr int kSizeDigits = 6;

int DigitValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The size field; -1 when it is cut short, not Base64, or above 2^31 - 1.
LONGLONG ReadSizeField(const char* text) {
  LONGLONG size = 0;
  for (int i = 0; i < kSizeDigits; ++i) {
    const int d = DigitValue(text[i]);
    if (d < 0) return -1;
    size = (size << 6) | d;
  }
  return size > 0x7FFFFFFF ? -1 : size;
}

}  // namespace

int DecodeBase64Text(const char* text, void* output) {
  if (text == nullptr) return -1;
  const LONGLONG size = ReadSizeField(text);
  if (size < 0 || output == nullptr) return static_cast<int>(size);
  // Every group of four characters gives up to three bytes; the output never
  // overtakes the input, so decoding in place is safe.
  const char* in = text + kSizeDigits;
  BYTE* out = static_cast<BYTE*>(output);
  LONGLONG written = 0;
  while (written < size) {
    int v[4];
    int count = 0;  // data digits in this group
    for (int i = 0; i < 4; ++i) {
      if (in[i] == '\0') return -1;
      v[i] = DigitValue(in[i]);
      if (v[i] >= 0 && count == i) {
        ++count;
      } else if (!(in[i] == '=' && i >= 2)) {
        return -1;  // not a digit, or a digit after padding
      } else {
        v[i] = 0;
      }
    }
    if (count < 2) return -1;
    const int bytes = count - 1;
    if (written + bytes > size || (count < 4 && written + bytes != size)) return -1;
    const DWORD group = (static_cast<DWORD>(v[0]) << 18) | (static_cast<DWORD>(v[1]) << 12) |
                        (static_cast<DWORD>(v[2]) << 6) | static_cast<DWORD>(v[3]);
    in += 4;
    for (int i = 0; i < bytes; ++i) out[written + i] = static_cast<BYTE>(group >> (16 - 8 * i));
    written += bytes;
  }
  return static_cast<int>(size);
}

}  // namespace ViRer

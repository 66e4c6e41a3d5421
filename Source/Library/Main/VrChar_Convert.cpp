// Character codes: string conversion between any two codes.
#include "Source/Library/Main/VrChar.h"

#include <cstring>

namespace ViRer {

int ConvertCharCodeString(const void* source, int sourceLength, int sourceCode, void* dest, std::size_t destSize,
                          int destCode) {
  int sourceUnit = CharCode_GetUnitSize(sourceCode);
  int destUnit = CharCode_GetUnitSize(destCode);
  if (!source || sourceUnit < 0 || destUnit < 0) return -1;
  const BYTE* in = static_cast<const BYTE*>(source);
  BYTE* out = static_cast<BYTE*>(dest);
  // A negative length becomes the largest size_t, so the bounded reader is not held back and the
  // terminator alone ends the loop.
  std::size_t left = sourceLength < 0 ? static_cast<std::size_t>(-1)
                                      : static_cast<std::size_t>(sourceLength) * static_cast<std::size_t>(sourceUnit);
  std::size_t written = 0;
  for (;;) {
    int used = 0;
    DWORD value = CharCode_GetCharBounded(in, left, sourceCode, &used);
    if (value == 0) break;
    in += used;
    left -= static_cast<std::size_t>(used);
    BYTE bytes[4];
    int n = CharCode_PutChar(CharCode_ConvertChar(value, sourceCode, destCode), destCode, bytes, sizeof bytes);
    // Room for the terminator is counted before a character is stored. Shift-JIS to UTF-8 with 5
    // bytes: a 3-byte character needs 3 + 1 and fits, a second one needs 3 + 3 + 1 and ends the
    // loop.
    if (out && written + static_cast<std::size_t>(n + destUnit) > destSize) break;
    if (out) std::memcpy(out + written, bytes, static_cast<std::size_t>(n));
    written += static_cast<std::size_t>(n);
  }
  if (out) {
    // Reached only with a destination smaller than one terminator, so nothing has been stored yet;
    // the buffer stays untouched.
    if (written + static_cast<std::size_t>(destUnit) > destSize) return 0;
    std::memset(out + written, 0, static_cast<std::size_t>(destUnit));
  }
  return static_cast<int>(written + static_cast<std::size_t>(destUnit));
}

int ConvertCharCodeString(const void* source, int sourceCode, void* dest, std::size_t destSize, int destCode) {
  return ConvertCharCodeString(source, -1, sourceCode, dest, destSize, destCode);
}

}  // namespace ViRer

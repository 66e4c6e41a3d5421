// Fuzz target: the LZ decoder, through its bounded form (checked against
// VRA_LZCheck) and, when the pack's own packed size fits the input, through
// VRA_LZDecode.
#include <cstdint>
#include <cstddef>
#include <vector>

#include "Source/Library/Main/VrArchive_.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < ViRer::VRA_LZ_HEADER_SIZE) {
    ViRer::VRA_LZDecodeBounded(data, size, nullptr, 0);
    return 0;
  }
  const uint32_t unpacked = data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t{data[3]} << 24);
  const uint32_t packed = data[4] | (data[5] << 8) | (data[6] << 16) | (uint32_t{data[7]} << 24);
  if (unpacked > (16u << 20)) return 0;
  // The exact size the pack asks for, so that the sanitizer sees any write past it.
  // (At least one byte, so that an empty pack is decoded, not only measured.)
  std::vector<uint8_t> out(unpacked ? unpacked : 1);
  const bool decoded = ViRer::VRA_LZDecodeBounded(data, size, out.data(), unpacked) == static_cast<long long>(unpacked);
  // The walk that checks a pack without unpacking it agrees with the decoder.
  if (decoded != (ViRer::VRA_LZCheck(data, size) == 0)) __builtin_trap();
  // The unbounded form reads the header, then no more than the packed size.
  if (packed <= size) {
    const std::vector<uint8_t> copy(data, data + (packed < 9 ? 9 : packed));
    ViRer::VRA_LZDecode(copy.data(), out.data());
  }
  return 0;
}

/*
 * Builds WAVE data in memory from small byte vectors. The body functions lay out the contents of
 * one chunk, WaveChunk puts the id and size before them, and WaveFile joins finished chunks under
 * the outer header.
 */
#include "tools/WaveFiles.h"

#include <cstring>

namespace {

// Low byte first, whatever the host's order.
void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, int v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

// The id needs at least four characters. A stated size changes only the size field, not the bytes
// that follow, and the pad byte is never counted.
Bytes WaveChunk(const char* id, const Bytes& body, std::int64_t statedSize) {
  Bytes b(id, id + 4);
  Put32(b, static_cast<std::uint32_t>(statedSize >= 0 ? statedSize : static_cast<std::int64_t>(body.size())));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
  return b;
}

Bytes WaveFmtBody(int tag, int channels, int rate, int bits, int blockAlign, bool with18) {
  // Stereo at 16 bits gives 2 * 16 / 8 = 4.
  if (blockAlign < 0) blockAlign = channels * bits / 8;
  Bytes b;
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, static_cast<std::uint32_t>(rate));
  // The byte rate of an outsized rate wraps as the 32-bit field does.
  Put32(b, static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(rate)) *
                                      static_cast<std::uint32_t>(blockAlign)));
  Put16(b, blockAlign);
  Put16(b, bits);
  // An empty extension's size field makes the body 18 bytes instead of 16.
  if (with18) Put16(b, 0);
  return b;
}

// Nine header fields and one loop of six: 60 bytes.
Bytes WaveSmplBody(std::uint32_t loopStart, std::uint32_t loopEnd) {
  Bytes b;
  for (int i = 0; i < 7; ++i) Put32(b, 0);
  Put32(b, 1);  // loops
  Put32(b, 0);
  Put32(b, 0);  // cue id
  Put32(b, 0);  // type
  Put32(b, loopStart);
  Put32(b, loopEnd);
  Put32(b, 0);
  Put32(b, 0);
  return b;
}

Bytes WaveFile(const std::vector<Bytes>& chunks, const char* riff) {
  Bytes body = {'W', 'A', 'V', 'E'};
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b(riff, riff + 4);
  Put32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes PcmBytes16(const std::vector<std::int16_t>& samples) {
  Bytes b;
  for (std::int16_t s : samples) Put16(b, s);
  return b;
}

Bytes FloatBytes(const std::vector<float>& samples) {
  // Samples keep the host's byte order.
  Bytes b(samples.size() * 4);
  std::memcpy(b.data(), samples.data(), b.size());
  return b;
}

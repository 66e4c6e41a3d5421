// WAVE files built byte by byte: the fixture compiler's sound effects, and
// the sound files of tests.
#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A chunk: four-character id, 32-bit size (the body's unless given), body,
// and a pad byte when the body is odd.
Bytes WaveChunk(const char* id, const Bytes& body, std::int64_t statedSize = -1);
Bytes WaveFmtBody(int tag, int channels, int rate, int bits, int blockAlign = -1, bool with18 = true);
Bytes WaveSmplBody(std::uint32_t loopStart, std::uint32_t loopEnd);
// "RIFF" (or "RF64"), size, "WAVE" and the chunks.
Bytes WaveFile(const std::vector<Bytes>& chunks, const char* riff = "RIFF");
Bytes PcmBytes16(const std::vector<std::int16_t>& samples);
Bytes FloatBytes(const std::vector<float>& samples);

// Reading a 64 MiB archive member, stored and LZ-packed, against reading the
// same bytes from a plain file, and the LZ decoder against zlib's inflate of
// the same bytes.  Counters: stored_vs_plain (time of the stored member over
// time of the plain file) and lz_vs_inflate (LZ decode time over the time of
// inflating the bytes packed by zlib at level 6, the fastest of each), both
// on one core.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Source/Library/Main/VrArchive_.h"
#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrFile.h"
#include "tools/ArchiveWriter.h"
#include "tools/LzPacker.h"

namespace {

constexpr size_t kSize = 64u << 20;
constexpr size_t kChunk = 1u << 20;

// Text-like bytes: words from a small vocabulary, numbers and line breaks,
// as game data and scripts are.
std::vector<uint8_t> SampleData() {
  static const char* const words[] = {"map",    "event", "picture", "sound", "variable", "switch",
                                      "common", "self",  "move",    "route", "page",     "tile"};
  std::mt19937 rng(42);
  std::vector<uint8_t> data;
  data.reserve(kSize + 64);
  while (data.size() < kSize) {
    std::string token = words[rng() % 12];
    token += ' ';
    if (rng() % 3 == 0) token += std::to_string(rng() % 100000) + "\r\n";
    data.insert(data.end(), token.begin(), token.end());
  }
  data.resize(kSize);
  return data;
}

struct Fixture {
  std::filesystem::path folder;
  std::vector<uint8_t> pack;
  std::vector<uint8_t> deflated;
  std::vector<uint8_t> output;
  Fixture() {
    ViRer::SelectNarrowCharCode(65001);
    folder = std::filesystem::temp_directory_path() / ("archive_read_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::vector<uint8_t> data = SampleData();
    pack = LzPack(data);
    uLongf deflatedSize = compressBound(data.size());
    deflated.resize(deflatedSize);
    compress2(deflated.data(), &deflatedSize, data.data(), data.size(), 6);
    deflated.resize(deflatedSize);
    output.resize(kSize);
    WriteBytesToFile((folder / "plain.bin").string(), data);
    ArchiveWriterOptions options;
    WriteBytesToFile((folder / "Data.zark").string(), BuildArchive({{"stored.bin", data, false}}, options));
    ViRer::SetUseArchiveFlag(1);
    ViRer::SetArchiveFileExtension("zark");
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& Get() {
  static Fixture fixture;
  return fixture;
}

// Seconds to read the whole file through a stream, in 1 MiB reads; -1 when
// it could not be read whole.
double TimedRead(const std::string& path, std::vector<uint8_t>& into) {
  const auto start = std::chrono::steady_clock::now();
  const DWORD_PTR s = ViRer::FileStream_Open(path.c_str(), 0, 1, 0);
  size_t done = 0;
  while (s != 0 && done < kSize) {
    const size_t n = ViRer::FileStream_Read(into.data() + done, 1, kChunk, s);
    if (n == 0) break;
    done += n;
  }
  ViRer::FileStream_Close(s);
  benchmark::DoNotOptimize(into.data());
  if (done != kSize) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StoredMemberVsPlainFile(benchmark::State& state) {
  Fixture& f = Get();
  const std::string plain = (f.folder / "plain.bin").string();
  const std::string member = (f.folder / "Data" / "stored.bin").string();
  double plainTime = 0, storedTime = 0;
  for (auto _ : state) {
    const double p = TimedRead(plain, f.output);
    const double s = TimedRead(member, f.output);
    if (p < 0 || s < 0) {
      state.SkipWithError("a file could not be read whole");
      return;
    }
    plainTime += p;
    storedTime += s;
  }
  state.counters["stored_vs_plain"] = storedTime / plainTime;
}
BENCHMARK(BM_StoredMemberVsPlainFile)->Unit(benchmark::kMillisecond)->Iterations(8);

// Seconds for one call of the decoder; -1 when it did not give every byte.
template <typename Decode>
double TimedDecode(Decode decode) {
  const auto start = std::chrono::steady_clock::now();
  const bool whole = decode();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return whole ? seconds : -1;
}

void BM_LZDecodeVsInflate(benchmark::State& state) {
  Fixture& f = Get();
  // The fastest run of each: what the decoders can do, with less of the
  // noise of a shared machine.
  double lzTime = 1e30, inflateTime = 1e30;
  for (auto _ : state) {
    const double lz =
        TimedDecode([&] { return ViRer::VRA_LZDecode(f.pack.data(), f.output.data()) == static_cast<int>(kSize); });
    const double inflated = TimedDecode([&] {
      uLongf size = f.output.size();
      return uncompress(f.output.data(), &size, f.deflated.data(), f.deflated.size()) == Z_OK && size == kSize;
    });
    benchmark::DoNotOptimize(f.output.data());
    if (lz < 0 || inflated < 0) {
      state.SkipWithError("a pack did not decode");
      return;
    }
    lzTime = std::min(lzTime, lz);
    inflateTime = std::min(inflateTime, inflated);
  }
  state.counters["lz_vs_inflate"] = lzTime / inflateTime;
}
BENCHMARK(BM_LZDecodeVsInflate)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

// Runs the archive-reader, LZ, MIDI, database CSV and URL fuzz targets over
// a fixed set of inputs mutated from fixture archives, packs, songs, CSV
// files and URLs, so that every build (the
// sanitizer build above all) exercises them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/ArchiveWriter.h"
#include "tools/LzPacker.h"
#include "tools/MidiFiles.h"

// Builds valid inputs, derives damaged copies of each with Mutations, and passes every copy to the
// matching fuzz entry point. The return values are ignored and nothing is asserted about them, so
// a test fails only when a target crashes, traps or draws a sanitizer report. The generator starts
// from fixed numbers, so a failing input comes back on the next run.
extern "C" int FuzzArchiveReaderInput(const uint8_t* data, size_t size);
extern "C" int FuzzLZDecodeInput(const uint8_t* data, size_t size);
extern "C" int FuzzSmfReaderInput(const uint8_t* data, size_t size);
extern "C" int FuzzDatabaseCsvInput(const uint8_t* data, size_t size);
extern "C" int FuzzNetUrlInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

// Linear congruential step modulo 2^32. The low bits of such a generator repeat after very few
// steps, and callers take small remainders such as % 4, so the lowest eight bits are dropped.
uint32_t Next(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// Truncations, bit flips, bytes set to extremes and runs overwritten.
std::vector<Bytes> Mutations(const Bytes& seed, uint32_t state, int count) {
  std::vector<Bytes> out;
  out.push_back(seed);
  // The step grows with the seed, which keeps the number of prefixes at 64 or fewer: 640 bytes
  // give a step of 11 and 59 prefixes. The first prefix is empty.
  for (size_t cut = 0; cut < seed.size(); cut += 1 + seed.size() / 64) {
    out.emplace_back(seed.begin(), seed.begin() + cut);
  }
  // An empty seed yields only itself, since an offset modulo a size of zero would be undefined.
  for (int i = 0; i < count && !seed.empty(); ++i) {
    Bytes m = seed;
    const int edits = 1 + Next(state) % 4;
    for (int e = 0; e < edits; ++e) {
      // Offsets are drawn independently, so edits of one mutant may hit the same byte. The length
      // never changes here.
      const size_t at = Next(state) % m.size();
      switch (Next(state) % 4) {
        case 0: m[at] ^= static_cast<uint8_t>(1u << (Next(state) % 8)); break;
        case 1: m[at] = 0xFF; break;
        case 2: m[at] = 0x00; break;
        default: m[at] = static_cast<uint8_t>(Next(state)); break;
      }
    }
    out.push_back(std::move(m));
  }
  return out;
}

// The LZ test takes the text by its index, 1, so keep that member second.
std::vector<ArchiveMember> Members() {
  Bytes text;
  for (int i = 0; i < 200; ++i) text.push_back(static_cast<uint8_t>("abcab"[i % 5]));
  return {{"Data", {}, true},
          {"Data/a.txt", text, false},
          {"Data/B/空.bin", {}, false},
          {"c.bin", Bytes(300, 0xFE), false}};
}

}  // namespace

TEST(FuzzCorpus, ArchiveReaderSurvivesMutatedArchives) {
  uint32_t state = 1;
  for (int variant = 0; variant < 4; ++variant) {
    ArchiveWriterOptions options;
    // Bit 0 of variant selects compression and bit 1 keying, so 0 to 3 cover the four
    // combinations; only variant 3 gets the key text.
    options.Compress = variant & 1;
    options.Keyed = (variant & 2) != 0;
    options.KeyText = variant == 3 ? "fuzz-key" : "";
    for (const Bytes& input : Mutations(BuildArchive(Members(), options), state + variant, 600)) {
      FuzzArchiveReaderInput(input.data(), input.size());
    }
  }
}

TEST(FuzzCorpus, LZDecoderSurvivesMutatedPacks) {
  Bytes text;
  for (int i = 0; i < 2000; ++i) text.push_back(static_cast<uint8_t>("the map data "[i % 13]));
  const Bytes seeds[] = {LzPack(text), LzPack(Bytes(500, 0xFE), 0xFE), LzPack(Bytes{}), LzPack(Members()[1].Data)};
  uint32_t state = 7;
  for (const Bytes& seed : seeds) {
    // Mutations takes the state by value, so the increment here is what gives each seed its own
    // sequence.
    for (const Bytes& input : Mutations(seed, state++, 1500)) {
      FuzzLZDecodeInput(input.data(), input.size());
    }
  }
}

TEST(FuzzCorpus, SmfReaderSurvivesMutatedMidiFiles) {
  SmfTrack tempo, notes;
  tempo.Tempo(0, 400000).Tempo(300, 900000).End(100);
  // The event {62, 80} has no status byte and relies on running status from the 0x93 event before
  // it.
  notes.Event(0, {0xC3, 7})
      .Event(10, {0x93, 60, 90})
      .Event(5, {62, 80})
      .Event(120, {0xF0, 0x02, 0x7E, 0xF7})
      .Event(30, {0xB3, 111, 0})
      .Event(0, {0xE3, 0x00, 0x50})
      .Event(200, {0x83, 60, 0})
      .End();
  const Bytes seeds[] = {SmfFile(1, 96, {tempo, notes}), SmfFile(0, 0xE728, {notes}), SmfBusySong(1)};
  uint32_t state = 11;
  for (const Bytes& seed : seeds) {
    for (const Bytes& input : Mutations(seed, state++, 800)) FuzzSmfReaderInput(input.data(), input.size());
  }
}

TEST(FuzzCorpus, DatabaseCsvReaderSurvivesMutatedFiles) {
  // Covers doubled quotes, empty fields, a byte order mark, bytes that are not UTF-8, quotes left
  // open, and 2147483648, one more than a signed 32-bit integer holds.
  const std::string seeds[] = {
      "name,value,text,count\r\n勇者,100,\"a, \"\"quoted\"\" text\",3\r\nslime,-5,,\r\n",
      "\xEF\xBB\xBFname,value\n\"open quote,1\n",
      "\x82\xa0,2147483648,\"multi\nline\",x\r\n,,,,,,\r\n\"",
  };
  uint32_t state = 19;
  for (const std::string& text : seeds) {
    const Bytes seed(text.begin(), text.end());
    for (const Bytes& input : Mutations(seed, state++, 800)) FuzzDatabaseCsvInput(input.data(), input.size());
  }
}

TEST(FuzzCorpus, UrlSplitterSurvivesMutatedUrls) {
  const std::string seeds[] = {
      "http://user:pw@Example.COM:8080/a/b.png?x=1#frag",
      "https://[::1]:443/",
      "HTTP://host:99999999999/x?y/z#w",
      "https://@:/?#",
  };
  uint32_t state = 23;
  for (const std::string& text : seeds) {
    const Bytes seed(text.begin(), text.end());
    for (const Bytes& input : Mutations(seed, state++, 800)) FuzzNetUrlInput(input.data(), input.size());
  }
}

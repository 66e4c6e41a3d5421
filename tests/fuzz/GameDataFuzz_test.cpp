// Runs the game-data fuzz targets over inputs mutated from the files of a
// fixture game, so that every build (the sanitizer build above all)
// exercises them.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/GameFixture.h"

// Parses the fixture text, builds the game's files from it in memory, and runs each loader target
// over exhaustive mutations of its own file. No randomness is involved, so every run sees the same
// inputs. The cost grows with the square of a file's size, which is why additions to the fixture
// text make the test noticeably slower.
extern "C" int FuzzLoadGameSettingsInput(const uint8_t* data, size_t size);
extern "C" int FuzzLoadCommonEventsInput(const uint8_t* data, size_t size);
extern "C" int FuzzImportCommonEventsInput(const uint8_t* data, size_t size);
extern "C" int FuzzLoadTileSetsInput(const uint8_t* data, size_t size);
extern "C" int FuzzLoadMapInput(const uint8_t* data, size_t size);
extern "C" int FuzzLoadDatabaseFilesInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

const char kGame[] = R"(
game
utf8 0
text 0 "ゲーム"
database user
type "型"
field "名" text
field "数" number
entry "一" "壱" 1
entry "二" "弐" 2
common 0 "共通"
cmd 0 101 1 "文"
cmd 0 201 0
cmdroute 0 3 3 3 3 2
cmdmove 1 2 "x"
tileset "基本"
image 0 "a.png"
tags 1 2
flags 3 4
map "MapData/a.mps" "地図"
size 3 2 0
event 1 "人" 1 1
bytes 1
page -1 "c.png"
move 1 1 ""
cmd 0 101 "はい"
extra 0 1 1
)";

// Counts and lengths are where these formats break: the seed, its
// truncations, and at every offset the four bytes there set to a huge, a
// negative and a zero count, and one bit flipped.
std::vector<Bytes> Mutations(const Bytes& seed) {
  // A seed of n bytes yields 1 + 5n inputs, all held in memory together: 1000 bytes give 5001
  // inputs.
  std::vector<Bytes> out{seed};
  for (size_t cut = 0; cut < seed.size(); ++cut) out.emplace_back(seed.begin(), seed.begin() + cut);
  for (size_t at = 0; at < seed.size(); ++at) {
    for (uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFFu, 0u}) {
      Bytes m = seed;
      // Written low byte first, so 0x7FFFFFFF becomes FF FF FF 7F. Within the last three offsets
      // only the bytes that fit are written.
      for (size_t k = 0; k < 4 && at + k < m.size(); ++k) m[at + k] = static_cast<uint8_t>(count >> (8 * k));
      out.push_back(std::move(m));
    }
    Bytes flipped = seed;
    // The bit follows the offset: byte 10 has bit 2 flipped.
    flipped[at] ^= static_cast<uint8_t>(1u << (at % 8));
    out.push_back(std::move(flipped));
  }
  return out;
}

std::map<std::string, Bytes> GameFiles(uint8_t scramble) {
  GameFixture fixture;
  EXPECT_TRUE(ParseGameFixture(kGame, fixture, nullptr));
  GameFixtureOptions options;
  options.Scramble = scramble;
  // Must equal the key text that the loader targets pass to their parsers.
  options.KeyText = "key";
  std::map<std::string, Bytes> files;
  for (ArchiveMember& file : BuildGameDataFiles(fixture, options)) files[file.Name] = std::move(file.Data);
  // The import file is not among the game's data files, so it is stored under a name of its own.
  files["import"] = WriteCommonEventImportFile(fixture.Events, FixtureTextForm{false, "jpn_jpn.932"});
  return files;
}

void RunTarget(int (*target)(const uint8_t*, size_t), const Bytes& seed) {
  for (const Bytes& input : Mutations(seed)) target(input.data(), input.size());
}

}  // namespace

TEST(GameDataFuzzCorpus, LoadersSurviveMutatedFiles) {
  for (uint8_t scramble : {0, 2}) {
    std::map<std::string, Bytes> files = GameFiles(scramble);
    // Indexing a map with an unknown name inserts an empty entry, so these names must match those
    // BuildGameDataFiles gives; an empty seed would run just one input.
    RunTarget(FuzzLoadGameSettingsInput, files["BasicData/Game.dat"]);
    RunTarget(FuzzLoadCommonEventsInput, files["BasicData/CommonEvent.dat"]);
    RunTarget(FuzzImportCommonEventsInput, files["import"]);
    RunTarget(FuzzLoadTileSetsInput, files["BasicData/TileSetData.dat"]);
    RunTarget(FuzzLoadMapInput, files["MapData/a.mps"]);
    const Bytes& project = files["BasicData/DataBase.project"];
    // This is the little-endian length prefix the database target splits on. Only two bytes of the
    // size are stored, so the project must stay below 65536 bytes; 300 becomes 2C 01 00 00.
    Bytes joined = {static_cast<uint8_t>(project.size()), static_cast<uint8_t>(project.size() >> 8), 0, 0};
    joined.insert(joined.end(), project.begin(), project.end());
    joined.insert(joined.end(), files["BasicData/DataBase.dat"].begin(), files["BasicData/DataBase.dat"].end());
    RunTarget(FuzzLoadDatabaseFilesInput, joined);
  }
}

/*
 * Checks the number the version probe returns for hand-made headers, for archives built by the
 * writer, and for paths where no archive exists. Each test works in a folder of its own process,
 * emptied before and removed after, so a result depends only on what that test put there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/shell/ArchiveVersionProbe.h"
#include "tools/ArchiveWriter.h"

namespace fs = std::filesystem;

namespace {

class ArchiveVersionProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("probe_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  std::string Path(const std::string& name) const { return (root / name).string(); }
  fs::path root;
};

// Builds a little-endian header, so magic 0x5844 is stored as 0x44, 0x58. The size must be at
// least 4, and the field at 44 is written only if all four of its bytes fit.
std::vector<uint8_t> Header(uint16_t magic, uint16_t version, uint32_t at44, size_t size = 64) {
  std::vector<uint8_t> h(size, 0);
  h[0] = magic & 0xFF;
  h[1] = magic >> 8;
  h[2] = version & 0xFF;
  h[3] = version >> 8;
  if (size >= 48) {
    for (int i = 0; i < 4; ++i) h[44 + i] = static_cast<uint8_t>(at44 >> (8 * i));
  }
  return h;
}

}  // namespace

TEST_F(ArchiveVersionProbeTest, ClassifiesHeaders) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int expected;
  };
  // The mark is the upper half of the field at 44: 300 gives 11, 0 gives 10 whatever the lower
  // half holds, and 1 is refused with -3. Version 7 gives 9 despite a mark of 300. A 10-byte file
  // ends before the mark and is judged by magic and version alone.
  const Case cases[] = {
      {"format 10", Header(0x5844, 8, 0x0000FFFF), 10},
      {"format 11", Header(0x5844, 8, 300u << 16), 11},
      {"unknown mark", Header(0x5844, 8, 1u << 16), -3},
      {"old container", Header(0x5844, 7, 300u << 16), 9},
      {"not an archive", Header(0x4458, 8, 0), -2},
      {"empty file", {}, -2},
      {"10 bytes, magic and version 8", Header(0x5844, 8, 0, 10), 10},
      {"10 bytes, magic and version 6", Header(0x5844, 6, 0, 10), 9},
      {"10 bytes, no magic", std::vector<uint8_t>(10, 'D'), -2},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteBytesToFile(Path("Data.zark"), c.bytes));
    EXPECT_EQ(ProbeArchiveVersion(Path("Data.zark").c_str()), c.expected) << c.what;
  }
}

TEST_F(ArchiveVersionProbeTest, ArchivesFromTheWriter) {
  ArchiveWriterOptions options;
  options.FormatMark = 300;
  options.Keyed = true;
  ASSERT_TRUE(WriteBytesToFile(Path("Data.zark"), BuildArchive({{"a", {1, 2}, false}}, options)));
  EXPECT_EQ(ProbeArchiveVersion(Path("Data.zark").c_str()), 11);
  options.FormatMark = 0;
  ASSERT_TRUE(WriteBytesToFile(Path("Data.zark"), BuildArchive({}, options)));
  EXPECT_EQ(ProbeArchiveVersion(Path("Data.zark").c_str()), 10);
}

// With no archive, a folder named like the path without its extension turns -1 into 0. The same
// holds for a name outside ASCII.
TEST_F(ArchiveVersionProbeTest, MissingArchive) {
  EXPECT_EQ(ProbeArchiveVersion(Path("Data.zark").c_str()), -1);
  fs::create_directories(root / "Data");
  EXPECT_EQ(ProbeArchiveVersion(Path("Data.zark").c_str()), 0);
  // Without a "." the whole path is tested.
  EXPECT_EQ(ProbeArchiveVersion(Path("Data").c_str()), 0);
  EXPECT_EQ(ProbeArchiveVersion(Path("ゲーム.zark").c_str()), -1);
  fs::create_directories(root / "ゲーム");
  EXPECT_EQ(ProbeArchiveVersion(Path("ゲーム.zark").c_str()), 0);
}

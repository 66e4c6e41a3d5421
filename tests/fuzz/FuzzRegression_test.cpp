// Replays what the coverage-guided fuzzers found (scripts/fuzz.sh writes each
// finding into tests/fuzz/corpus/<target>/) through the target that found
// it: every input must be handled, in the sanitizer build without a report,
// and quickly.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/fixtures/ThreadCpuTime.h"
// Walks the findings directory, where each folder is named after a target, and feeds every regular
// file in it to the function that Targets() holds under that name. A new target needs both a
// declaration through this macro and a row in that table, or its folder stops the test. Each
// replay is also held to a time limit.
#define DECLARE_TARGET(name) extern "C" int Fuzz##name##Input(const uint8_t* data, size_t size);
DECLARE_TARGET(ArchiveReader)
DECLARE_TARGET(LZDecode)
DECLARE_TARGET(LoadGameSettings)
DECLARE_TARGET(LoadCommonEvents)
DECLARE_TARGET(ImportCommonEvents)
DECLARE_TARGET(LoadTileSets)
DECLARE_TARGET(LoadMap)
DECLARE_TARGET(LoadDatabaseFiles)
DECLARE_TARGET(ImageDecode)
DECLARE_TARGET(BmpDecode)
DECLARE_TARGET(JpegDecode)
DECLARE_TARGET(TgaDecode)
DECLARE_TARGET(DdsDecode)
DECLARE_TARGET(RawDecode)
DECLARE_TARGET(TiffDecode)
DECLARE_TARGET(SaveFile)
#undef DECLARE_TARGET

namespace {

using Target = int (*)(const uint8_t*, size_t);

// The keys must match the folder names exactly. The map is built on the first call and then
// shared.
const std::map<std::string, Target>& Targets() {
  static const std::map<std::string, Target> targets = {
      {"ArchiveReader", FuzzArchiveReaderInput},
      {"LZDecode", FuzzLZDecodeInput},
      {"LoadGameSettings", FuzzLoadGameSettingsInput},
      {"LoadCommonEvents", FuzzLoadCommonEventsInput},
      {"ImportCommonEvents", FuzzImportCommonEventsInput},
      {"LoadTileSets", FuzzLoadTileSetsInput},
      {"LoadMap", FuzzLoadMapInput},
      {"LoadDatabaseFiles", FuzzLoadDatabaseFilesInput},
      {"ImageDecode", FuzzImageDecodeInput},
      {"BmpDecode", FuzzBmpDecodeInput},
      {"JpegDecode", FuzzJpegDecodeInput},
      {"TgaDecode", FuzzTgaDecodeInput},
      {"DdsDecode", FuzzDdsDecodeInput},
      {"RawDecode", FuzzRawDecodeInput},
      {"TiffDecode", FuzzTiffDecodeInput},
      {"SaveFile", FuzzSaveFileInput},
  };
  return targets;
}

// Stream-buffer iterators copy raw bytes without skipping whitespace. A file that cannot be opened
// comes back as an empty vector.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(FuzzRegression, EveryFindingIsHandledQuicklyByItsTarget) {
  const std::filesystem::path root = FUZZ_FINDINGS_DIR;
  if (!std::filesystem::exists(root)) GTEST_SKIP() << "no findings";
  int replayed = 0;
  for (const auto& folder : std::filesystem::directory_iterator(root)) {
    if (!folder.is_directory()) continue;
    const std::string name = folder.path().filename().string();
    const auto target = Targets().find(name);
    // ASSERT leaves the test here, because the iterator must not be dereferenced below when no
    // target was found.
    ASSERT_NE(target, Targets().end()) << "findings of an unknown target: " << name;
    for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
      if (!file.is_regular_file()) continue;
      const std::vector<uint8_t> input = ReadAll(file.path());
      // The clock starts after the file is read, so disk time does not count towards the limit.
      const double start = ThreadCpuSeconds();
      target->second(input.data(), input.size());
      // EXPECT lets the replay go on after a slow input, so one run names all of them.
      EXPECT_LT(ThreadCpuSeconds() - start, 2.0) << name << "/" << file.path().filename().string();
      ++replayed;
    }
  }
  // Puts the count into the test report, where a run that replayed nothing shows as 0.
  RecordProperty("replayed", replayed);
}

#include "engine/data/GraphicList.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/DataServices.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/TextUtil.h"
#include "engine/base/EngineGlobals.h"
#include "Source/Library/Main/VrFile.h"
#include "tools/ArchiveWriter.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/PngFixtures.h"

namespace {

class GraphicListTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    // An 8 by 4 RGBA image.
    PngBytes raw;
    for (int y = 0; y < 4; ++y) {
      raw.push_back(0);
      for (int x = 0; x < 8; ++x) raw.insert(raw.end(), {uint8_t(x * 30), uint8_t(y * 60), 7, 255});
    }
    const PngBytes png = BuildPng(8, 4, 8, 6, raw);
    std::ofstream(dir_.Path("pic.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    ClearDataReports();
  }
  void TearDown() override {
    DeleteGraphicList(LoadedGraphicList);
    GraphicsDeviceTest::TearDown();
  }

  static std::pair<int, int> SizeOf(int32_t handle) {
    const ViRer::GRAPH_HANDLE_RECORD* graph = ViRer::GetGraphRecord(handle, 0);
    return graph ? std::pair<int, int>{graph->Width, graph->Height} : std::pair<int, int>{-1, -1};
  }
  const std::vector<int32_t>& EntryOf(const std::string& name) {
    return LoadedGraphics.Entries.at(LoadedGraphics.NameIndex.at(name));
  }

  PngTempDir dir_{"graphiclist"};
};

TEST_F(GraphicListTest, CutsByCountOrBySizeAndLoadsANameOnce) {
  const std::string path = dir_.Path("pic.png");
  ASSERT_TRUE(LoadGraphicFile(path, 4, 2, 0));
  const std::vector<int32_t> cells = EntryOf(path);
  ASSERT_EQ(cells.size(), 9u);
  EXPECT_EQ(SizeOf(cells[0]), (std::pair<int, int>{8, 4}));
  for (size_t i = 1; i < cells.size(); ++i) EXPECT_EQ(SizeOf(cells[i]), (std::pair<int, int>{2, 2})) << i;
  const size_t loaded = LoadedGraphicList.size();
  EXPECT_TRUE(LoadGraphicFile(path, 1, 1, 0));
  EXPECT_EQ(LoadedGraphicList.size(), loaded);
  EXPECT_EQ(EntryOf(path), cells);

  const std::string other = dir_.Path("./pic.png");
  ASSERT_TRUE(LoadGraphicFile(other, 3, 2, 1));  // 2 by 2 cells of 3 by 2, the rest left over
  ASSERT_EQ(EntryOf(other).size(), 5u);
  EXPECT_EQ(SizeOf(EntryOf(other)[4]), (std::pair<int, int>{3, 2}));
}

TEST_F(GraphicListTest, RefusesMissingFilesAndImpossibleCellsWithoutLeavingGraphs) {
  EXPECT_FALSE(LoadGraphicFile(dir_.Path("none.png"), 1, 1, 0));
  EXPECT_FALSE(LoadGraphicFile(dir_.Path("pic.png"), 9, 1, 1));  // wider than the image
  EXPECT_FALSE(LoadGraphicFile(dir_.Path("pic.png"), 0, 1, 0));
  EXPECT_FALSE(LoadGraphicFile(dir_.Path("pic.png"), 16, 1, 0));  // cells of no width
  EXPECT_TRUE(LoadedGraphicList.empty());
  EXPECT_TRUE(LoadedGraphics.NameIndex.empty());
}

TEST_F(GraphicListTest, DeletingTheListForgetsTheNames) {
  const std::string path = dir_.Path("pic.png");
  ASSERT_TRUE(LoadGraphicFile(path, 1, 1, 0));
  const int32_t whole = EntryOf(path)[0];
  DeleteGraphicList(LoadedGraphicList);
  EXPECT_EQ(ViRer::GetGraphRecord(whole, 0), nullptr);
  EXPECT_TRUE(LoadGraphicFile(path, 1, 1, 0));
  EXPECT_NE(ViRer::GetGraphRecord(EntryOf(path)[0], 0), nullptr);
}

TEST_F(GraphicListTest, SystemGraphicsComeFromTheDataFolderWithTheirParts) {
  const std::string saved = DataFolder;
  DataFolder = dir_.Path("");
  std::vector<int32_t> parts;
  const int32_t whole = LoadSystemGraphic("pic.png", 2, 2, &parts, false);
  ASSERT_NE(whole, -1);
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts[0], whole);
  EXPECT_EQ(SizeOf(parts[3]), (std::pair<int, int>{4, 2}));
  EXPECT_EQ(LastDataMessageBox.Count, 0);

  EXPECT_EQ(LoadSystemGraphic("gone.png", 1, 1, nullptr, true), -1);
  EXPECT_EQ(LastDataMessageBox.Count, 0);
  EXPECT_EQ(LoadSystemGraphic("gone.png", 1, 1, nullptr, false), -1);
  EXPECT_EQ(LastDataMessageBox.Count, 1);
  EXPECT_EQ(LastDataMessageBox.Text1,
            FormatText(GetMessageTextUtf8(u"【ERROR】 ファイル[ %s ]が正常に読み込めませんでした。"), "gone.png"));
  for (int32_t handle : parts) ViRer::FreeHandle(handle);
  DataFolder = saved;
}

// Once the player has asked the game to end, no further image is read or
// decoded and no box is shown for it; the images load again once the
// request is gone (a new process).
TEST_F(GraphicListTest, AQuitRequestEndsTheLoadingBeforeTheNextImage) {
  const std::string saved = DataFolder;
  DataFolder = dir_.Path("");
  ViRer::g_WindowSystemState.QuitRequestFlag = 1;
  static int requests = 0;
  requests = 0;
  ViRer::SetTrackedMemoryRequestHook([](size_t) {
    ++requests;
    return true;
  });
  EXPECT_FALSE(LoadGraphicFile(dir_.Path("pic.png"), 1, 1, 0));
  EXPECT_EQ(LoadSystemGraphic("pic.png", 2, 2, nullptr, false), -1);
  ViRer::SetTrackedMemoryRequestHook(nullptr);
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(LastDataMessageBox.Count, 0);
  EXPECT_TRUE(LoadedGraphicList.empty());
  ViRer::g_WindowSystemState.QuitRequestFlag = 0;
  EXPECT_TRUE(LoadGraphicFile(dir_.Path("pic.png"), 1, 1, 0));
  DataFolder = saved;
}

}  // namespace

namespace {

// The most tracked memory live at once while the hook is on; a request that
// would go past the cap fails.
LONGLONG g_Peak = 0, g_Cap = 0;
bool TrackPeak(size_t size) {
  const LONGLONG live = ViRer::GetTrackedMemoryTotalSize() + static_cast<LONGLONG>(size);
  if (live > g_Peak) g_Peak = live;
  return live <= g_Cap;
}

// An LZ bomb as a map chip of the data archive: 18 stored bytes that unpack
// to nearly 4 GiB.  Under the cap it is refused before anything of its size
// is asked for (the data-file limit reaches the unpacking).
TEST_F(GraphicListTest, AnArchivedImageThatUnpacksPastTheDataFileLimitIsRefusedUnasked) {
  ArchiveWriterOptions options;
  options.StoredPacks = {{"MapChip/Basic.png", LzBombPack(0xFFFFFF00u - 258)}};
  ASSERT_TRUE(WriteBytesToFile(dir_.Path("Data.zark"), BuildArchive({{"MapChip/Basic.png", {}, false}}, options)));
  ViRer::SetUseArchiveFlag(1);
  ViRer::SetArchiveFileExtension("zark");
  ViRer::SetArchiveKeyText("");
  static size_t largest = 0;
  largest = 0;
  ViRer::SetTrackedMemoryRequestHook([](size_t size) {
    largest = size > largest ? size : largest;
    return size <= (size_t{256} << 20);
  });
  EXPECT_FALSE(LoadGraphicFile(dir_.Path("Data/MapChip/Basic.png"), 1, 1, 0));
  ViRer::SetTrackedMemoryRequestHook(nullptr);
  EXPECT_LT(largest, size_t{1} << 20);
  ViRer::TerminateFileSystem();
  ViRer::SetUseArchiveFlag(0);
}

// A large image in a small file, as the library's own decoder and libpng
// take it: loaded into a graph under a cap of its decoded size and one strip
// of rows (1 MiB) beside the file, it decodes into its final buffer, goes to
// the texture a strip at a time, and keeps only the file's bytes for a
// restore.
TEST_F(GraphicListTest, ALargeImageLoadsWithinItsDecodedSizeAndOneStripOfRows) {
  ASSERT_TRUE(HaveImageMagick());
  constexpr int kSide = 2048;
  constexpr LONGLONG kDecoded = LONGLONG{kSide} * kSide * 4, kStrip = 1 << 20;
  struct Case {
    const char* name;
    const char* arguments;
  } cases[] = {{"plain.png", "-define png:color-type=6"}, {"interlaced.png", "-interlace PNG -define png:color-type=6"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.Path(c.name);
    ASSERT_TRUE(ImageMagickConvert("-size 2048x2048 gradient:red-blue -alpha set " + std::string(c.arguments), path));
    const LONGLONG file = static_cast<LONGLONG>(ReadPngFile(path).size());
    const LONGLONG base = ViRer::GetTrackedMemoryTotalSize();
    g_Peak = base;
    g_Cap = base + kDecoded + kStrip + 4 * file + (256 << 10);
    ViRer::SetTrackedMemoryRequestHook(TrackPeak);
    const bool loaded = LoadGraphicFile(path, 1, 1, 0);
    ViRer::SetTrackedMemoryRequestHook(nullptr);
    ASSERT_TRUE(loaded);
    EXPECT_LE(g_Peak, g_Cap);
    EXPECT_EQ(SizeOf(EntryOf(path)[0]), (std::pair<int, int>{kSide, kSide}));
    // What stays is the file's bytes and the strip, not the pixels.
    EXPECT_LE(ViRer::GetTrackedMemoryTotalSize() - base, 2 * file + kStrip + (64 << 10));
  }
}

}  // namespace

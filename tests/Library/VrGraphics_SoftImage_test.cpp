// Soft images: the handle type's registration, creation, deletion, the
// capture of the draw target into one and the graph made from it.
#include <gtest/gtest.h>

#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ScreenPixels.h"
#include "Source/Library/Main/VrMemory.h"

#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_SoftImage.h"

using namespace ViRer;

namespace {

// Runs soft images through registration, creation, capture and deletion, and turns them into
// graphs whose pixels are read back from the screen. The handle type is registered after the
// graphics device is up and ended before it goes down, so each test starts with the type
// registered. Tracked memory totals tell whether a graph keeps its own copy of the image.
class SoftImageTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ASSERT_EQ(0, RegisterSoftImageHandleType());
  }
  void TearDown() override {
    TerminateSoftImageHandleType();
    GraphicsDeviceTest::TearDown();
  }
};

// A second registration or a second end is refused with -1, and creation fails while the type is
// not registered. The last call restores the state that SetUp left.
TEST_F(SoftImageTest, TheTypeRegistersAndEndsOnce) {
  EXPECT_EQ(-1, RegisterSoftImageHandleType());
  EXPECT_EQ(0, TerminateSoftImageHandleType());
  EXPECT_EQ(-1, TerminateSoftImageHandleType());
  EXPECT_EQ(-1, CreateXRGB8SoftImage(4, 4));
  EXPECT_EQ(0, RegisterSoftImageHandleType());
}

TEST_F(SoftImageTest, OnlySoftImagesAreDeletedAsSoftImages) {
  const int graph = MakeSolidGraph(2, 2, 1, 2, 3, 255);
  ASSERT_NE(-1, graph);
  EXPECT_EQ(-1, DeleteSoftImageHandle(graph));
  // A graph handle is refused as the capture's destination too, not just by the delete call.
  EXPECT_EQ(-1, CaptureDrawTargetToSoftImage(0, 0, 2, 2, graph));
  const int soft = CreateXRGB8SoftImage(3, 2);
  ASSERT_NE(-1, soft);
  SOFTIMAGE_HANDLE_RECORD* record = GetSoftImageRecord(soft);
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(3, record->Image.width);
  // Three pixels of 4 bytes give a pitch of 12, with no padding.
  EXPECT_EQ(12, record->Image.pitch);
  EXPECT_EQ(0, DeleteSoftImageHandle(soft));
  EXPECT_EQ(nullptr, GetSoftImageRecord(soft));
  EXPECT_EQ(-1, DeleteSoftImageHandle(soft));
  EXPECT_EQ(-1, CreateXRGB8SoftImage(-1, 5));
}

TEST_F(SoftImageTest, CapturedScreenComesBackAsAGraph) {
  SetDrawTarget(-2);
  SetDrawBlending(0, 255);
  DrawRectangle(0, 0, 8, 8, MakeScreenColor(10, 20, 30), 1);
  // Overpaints the right half, so columns 0 to 3 keep the first colour and columns 4 to 7 take the
  // second.
  DrawRectangle(4, 0, 8, 8, MakeScreenColor(200, 100, 50), 1);
  const int soft = CreateXRGB8SoftImage(8, 8);
  ASSERT_EQ(0, CaptureDrawTargetToSoftImage(0, 0, 8, 8, soft));
  const int graph = CreateGraphFromSoftImageHandle(soft);
  ASSERT_NE(-1, graph);
  // Blackens the area first, so the colours read below can come only from the graph. Drawn at (8,
  // 8), its pixel (1, 1) lands on (9, 9) and its pixel (7, 7) on (15, 15).
  DrawRectangle(0, 0, 16, 16, MakeScreenColor(0, 0, 0), 1);
  DrawGraphAt(8, 8, graph, 0);
  EXPECT_EQ((std::vector<int>{10, 20, 30}), ReadScreenPixel(9, 9));
  EXPECT_EQ((std::vector<int>{200, 100, 50}), ReadScreenPixel(15, 15));
  EXPECT_EQ(0, DeleteAllSoftImages());
  EXPECT_EQ(nullptr, GetSoftImageRecord(soft));
}

// A graph of a soft image its caller keeps shows the same pixels with no
// second copy of them held: a graph that keeps one holds the whole image
// again (the transfer itself goes a strip of 1 MiB at a time).
TEST_F(SoftImageTest, AGraphOfAKeptSoftImageHoldsNoCopyOfIt) {
  const int side = 1024;
  const int soft = CreateXRGB8SoftImage(side, side);
  ASSERT_NE(-1, soft);
  BASEIMAGE& image = GetSoftImageRecord(soft)->Image;
  for (int y = 0; y < side; ++y) {
    // Rows are stepped by the pitch in bytes, and only then read as 4-byte pixels. 0xFF0A141E is
    // the colour (10, 20, 30) and 0xFFC86432 is (200, 100, 50).
    auto* row = reinterpret_cast<DWORD*>(image.pixels + ptrdiff_t(y) * image.pitch);
    for (int x = 0; x < side; ++x) row[x] = x < 512 ? 0xFF0A141Eu : 0xFFC86432u;
  }
  // 1024 * 1024 * 4 = 4,194,304 bytes, well above a 1 MiB transfer strip, so a strip alone cannot
  // pass for a kept copy.
  const LONGLONG imageBytes = LONGLONG{side} * side * 4;
  struct Case {
    const char* what;
    int (*make)(int);
    bool copied;
  } cases[] = {{"kept by its caller", CreateGraphFromKeptSoftImageHandle, false},
               {"copied for a reset", CreateGraphFromSoftImageHandle, true}};
  SetDrawTarget(-2);
  SetDrawBlending(0, 255);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Measured anew for each case; the previous graph has been released by then, and the soft
    // image itself is already in the total.
    const LONGLONG before = GetTrackedMemoryTotalSize();
    const int graph = c.make(soft);
    ASSERT_NE(-1, graph);
    EXPECT_EQ(GetTrackedMemoryTotalSize() - before >= imageBytes, c.copied);
    DrawGraphAt(0, 0, graph, 0);
    EXPECT_EQ((std::vector<int>{10, 20, 30}), ReadScreenPixel(1, 1));
    EXPECT_EQ((std::vector<int>{200, 100, 50}), ReadScreenPixel(600, 400));
    EXPECT_EQ(0, ReleaseGraphHandle(graph));
  }
  // The soft image is deleted only after both graphs are gone, since the first case relies on its
  // caller keeping it.
  EXPECT_EQ(0, DeleteSoftImageHandle(soft));
}

}  // namespace

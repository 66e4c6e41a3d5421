// The Direct3D 9 back end's pools, format table, multisample search and
// pixel reads on a stand-in device.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "tests/fixtures/D3D9BackEndFixture.h"
#include "tests/fixtures/LogCapture.h"

namespace {

using namespace ViRer;

int g_Now = 0;
int TestClock() { return g_Now; }

class VrGraphicsD3D9PoolTest : public D3D9BackEndTest {
 protected:
  // The clock is replaced after the base set-up, and 10000 leaves room for return times that lie
  // well in the past.
  void SetUp() override {
    D3D9BackEndTest::SetUp();
    g_D3D9Clock = &TestClock;
    g_Now = 10000;
  }
  // The pooled surfaces are released while the base fixture still stands, and the real clock
  // returns so that later tests do not read a frozen time.
  void TearDown() override {
    Graphics_D3D9_ReleaseSysMemPools();
    g_D3D9Clock = &GetTimeMilliSeconds;
    D3D9BackEndTest::TearDown();
  }
};

TEST_F(VrGraphicsD3D9PoolTest, TheSeventeenthSurfaceOfOneKindWaitsForAGiveBack) {
  // One kind, meaning the same size and format, may hold 16 entries at once; the seventeenth
  // request answers -1 although the pool has room for other kinds.
  int held[16];
  for (int& index : held) {
    index = Graphics_D3D9_GetSysMemSurface(256, 256, D3DFMT_X8R8G8B8, 0);
    ASSERT_GE(index, 0);
  }
  EXPECT_EQ(-1, Graphics_D3D9_GetSysMemSurface(256, 256, D3DFMT_X8R8G8B8, 0));
  EXPECT_GE(Graphics_D3D9_GetSysMemSurface(128, 256, D3DFMT_X8R8G8B8, 0), 0) << "another size is its own kind";
  Graphics_D3D9_ReturnSysMemSurface(held[5], 0);
  // The returned entry is handed out again under its old index instead of a new surface being
  // made, and its use count goes to 2.
  EXPECT_EQ(held[5], Graphics_D3D9_GetSysMemSurface(256, 256, D3DFMT_X8R8G8B8, 0));
  EXPECT_EQ(2, GD3D9.SurfacePool[held[5]].UseCount);
}

// On the main thread with no load job pending nothing gives an entry back:
// the wait fails at once with its line.
TEST_F(VrGraphicsD3D9PoolTest, AWaitWithNoLoadJobPendingFailsAtOnce) {
  // All 16 places of this kind are held, so the call below cannot succeed straight away.
  for (int i = 0; i < 16; ++i) ASSERT_GE(Graphics_D3D9_GetSysMemSurface(32, 32, D3DFMT_X8R8G8B8, 0), 0);
  int index = 0;
  const std::u16string log = CaptureLibraryLog([&] {
    index = Graphics_D3D9_WaitSysMemSurface(32, 32, D3DFMT_X8R8G8B8, 0,
                                            u"バックバッファロック用システムメモリサーフェスの作成に失敗しました\n");
  });
  EXPECT_EQ(-1, index);
  EXPECT_NE(std::u16string::npos, log.find(u"バックバッファロック用システムメモリサーフェスの作成に失敗しました"));
}

TEST_F(VrGraphicsD3D9PoolTest, AGivenBackSurfaceIsTrimmedAfterTwoIdleSeconds) {
  const int index = Graphics_D3D9_GetSysMemSurface(64, 64, D3DFMT_X8R8G8B8, 0);
  ASSERT_GE(index, 0);
  // The return stamps the entry with time 10000. At 11999 it has been idle for 1999 ms and stays;
  // at 12000 the limit is reached and it goes, along with its place in the count.
  Graphics_D3D9_ReturnSysMemSurface(index, 0);
  const struct {
    int after;
    int valid;
  } cases[] = {{1999, 1}, {2000, 0}};
  for (const auto& c : cases) {
    g_Now = 10000 + c.after;
    Graphics_D3D9_TrimSysMemSurfaces();
    EXPECT_EQ(c.valid, GD3D9.SurfacePool[index].Valid) << c.after;
    EXPECT_EQ(c.valid, GD3D9.SurfacePoolCount) << c.after;
  }
}

// A full pool gives up its parked entry given back longest ago.
TEST_F(VrGraphicsD3D9PoolTest, AFullPoolReplacesTheOldestParkedEntry) {
  // The entries are filled in by hand without surfaces, in a size and format the requests do not
  // use, so the -1 below comes from the full pool and not from the limit of 16 per kind.
  for (int i = 0; i < D3D9_SYSMEM_POOL_SIZE; ++i) {
    D3D9_SYSMEM_SURFACE& e = GD3D9.SurfacePool[i];
    e = D3D9_SYSMEM_SURFACE{};
    e.Valid = e.InUse = 1;
    e.Width = e.Height = 4;
    e.Format = D3DFMT_A8R8G8B8;
  }
  GD3D9.SurfacePoolCount = D3D9_SYSMEM_POOL_SIZE;
  EXPECT_EQ(-1, Graphics_D3D9_GetSysMemSurface(8, 8, D3DFMT_X8R8G8B8, 0)) << "every entry held";
  // Entries 700 and 900 share the oldest time, 300, and the expected answer shows that the higher
  // index wins a tie.
  for (const auto& [index, time] : {std::pair{100, 500}, std::pair{700, 300}, std::pair{900, 300}}) {
    GD3D9.SurfacePool[index].InUse = 0;
    GD3D9.SurfacePool[index].ReturnTime = time;
  }
  EXPECT_EQ(900, Graphics_D3D9_GetSysMemSurface(8, 8, D3DFMT_X8R8G8B8, 0));
  EXPECT_EQ(8, GD3D9.SurfacePool[900].Width);
  // The entry is replaced in place, so the count stays at the pool's size.
  EXPECT_EQ(D3D9_SYSMEM_POOL_SIZE, GD3D9.SurfacePoolCount);
  // The fake entries hold no objects; only the new one is released.
  for (int i = 0; i < D3D9_SYSMEM_POOL_SIZE; ++i)
    if (i != 900) GD3D9.SurfacePool[i] = D3D9_SYSMEM_SURFACE{};
  GD3D9.SurfacePoolCount = 1;
}

TEST_F(VrGraphicsD3D9PoolTest, PixelReadsOfFloatAndIntegerFormats) {
  const struct {
    D3DFORMAT format;
    // The bytes are in memory order, lowest first: {0x00, 0x38} is the half float 0x3800, or 0.5,
    // and 0.5 * 255 = 127.5 is cut to 0x7F. Channels a format lacks read as full in the R16F case,
    // -1.0 is held at 0, and alpha comes out as 0xFF even where the stored alpha is 0.
    BYTE bytes[8];
    unsigned expected;
  } cases[] = {
      {D3DFMT_R16F, {0x00, 0x38}, 0xFF7FFFFFu},                                   // red 0.5, no green or blue
      {D3DFMT_A16B16G16R16F, {0x00, 0x3C, 0x00, 0xBC, 0x00, 0x38}, 0xFFFF007Fu},  // 1.0, -1.0, 0.5
      {D3DFMT_X8R8G8B8, {0x30, 0x20, 0x10, 0x00}, 0xFF102030u},
      {D3DFMT_R5G6B5, {0x00, 0xF8}, 0xFFFF0000u},
      {D3DFMT_L8, {0x55}, 0xFF000000u},  // one byte per pixel: left black
  };
  for (const auto& c : cases) {
    BASEIMAGE image{};
    image.format = *Graphics_D3D9_GetD3DFormatColorData(c.format);
    image.width = image.height = 1;
    image.pitch = 16;
    BYTE pixel[16] = {};
    std::memcpy(pixel, c.bytes, sizeof(c.bytes));
    image.pixels = pixel;
    EXPECT_EQ(c.expected, unsigned(Graphics_D3D9_PixelColorOf(image))) << c.format;
  }
  // A format without an entry gives null, which is why the loop above may dereference the result
  // only for formats the table knows.
  EXPECT_EQ(nullptr, Graphics_D3D9_GetD3DFormatColorData(D3DFMT_A8));
}

// Count 8 against 4 for the colour format and 2 for 16-bit depth ends at 2;
// strict, the first refusal answers -1 with quality 0.
TEST_F(VrGraphicsD3D9PoolTest, TheMultisampleSearchTakesWhatColourAndDepthBothOffer) {
  // Colour offers up to 4 samples with 3 quality levels, depth up to 2 with 2. At 2 samples the
  // lower level count rules, so a wanted quality of 5 becomes 2 - 1 = 1.
  D3D9_SetMultiSampleLevels(D3DFMT_X8R8G8B8, 4, 3);
  D3D9_SetMultiSampleLevels(D3DFMT_D16, 2, 2);
  const struct {
    UINT samples, quality;
    int strict;
    int result;
    UINT wantSamples, wantQuality;
  } cases[] = {
      {8, 5, 0, 0, 2, 1},
      {8, 5, 1, -1, 8, 0},
      {2, 0, 0, 0, 2, 0},
      {1, 3, 0, 0, 0, 0},  // nothing offered down to 1: no multisampling
  };
  ChangeWindowMode(1);
  for (const auto& c : cases) {
    // Both values are read and then overwritten by the search, so each case starts from fresh
    // copies.
    UINT samples = c.samples, quality = c.quality;
    EXPECT_EQ(c.result, D3D9_CheckMultiSampleParam(D3DFMT_X8R8G8B8, &samples, &quality, c.strict)) << c.samples;
    EXPECT_EQ(c.wantQuality, quality) << c.samples << " strict " << c.strict;
    EXPECT_EQ(c.wantSamples, samples) << c.samples;
  }
}

TEST_F(VrGraphicsD3D9PoolTest, ReadBackSquares) {
  // Each answer is the largest power of two that fits the shorter side: 150 gives 128, 100 gives
  // 64, 480 gives 256.
  EXPECT_EQ(128, Graphics_D3D9_ReadBackSquareSize(200, 150));
  EXPECT_EQ(64, Graphics_D3D9_ReadBackSquareSize(100, 100));
  EXPECT_EQ(256, Graphics_D3D9_ReadBackSquareSize(640, 480));
}

class VrGraphicsD3D9FormatTest : public D3D9BackEndTest {
 protected:
  // The screen format and depth are set before the table is built, because the depth decides what
  // the first six kinds stand for.
  int Setup(int colorBits) {
    GD3D9.ScreenFormat = D3DFMT_X8R8G8B8;
    g_GraphicsScreen.ColorBits = colorBits;
    return Graphics_D3D9_SetupFormatTable();
  }
  void TearDown() override {
    g_GraphicsScreen.ColorBits = 32;
    D3D9BackEndTest::TearDown();
  }
  D3DFORMAT T(int kind) { return GD3D9.FormatTable[kind]; }
};

TEST_F(VrGraphicsD3D9FormatTest, KindsZeroToFiveFollowTheScreenDepth) {
  const struct {
    int bits;
    int kinds[6];
  } cases[] = {{16, {6, 6, 8, 8, 10, 10}}, {32, {7, 7, 9, 9, 11, 11}}};
  // Kinds 0 to 5 repeat later kinds: 6, 8 and 10 at 16 bits, and the one after each at 32. The
  // checks after the loop read the table of the last case, 32 bits.
  for (const auto& c : cases) {
    ASSERT_EQ(0, Setup(c.bits));
    for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(T(c.kinds[kind]), T(kind)) << c.bits << " kind " << kind;
  }
  EXPECT_EQ(D3DFMT_R5G6B5, T(6));
  EXPECT_EQ(D3DFMT_A8R8G8B8, T(9));
  EXPECT_EQ(D3DFMT_DXT5, T(16));
  EXPECT_EQ(T(9), T(17));
  EXPECT_EQ(D3DFMT_UNKNOWN, T(20));
}

TEST_F(VrGraphicsD3D9FormatTest, MissingFormatsFallBack) {
  // The refusals must be in place before Setup, which asks the device for each format as it fills
  // the table.
  for (D3DFORMAT refused : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_D24X8, D3DFMT_D32}) D3D9_SetFormatRefused(refused, true);
  ASSERT_EQ(0, Setup(32));
  EXPECT_EQ(T(10), T(12));
  EXPECT_EQ(T(9), T(14));
  EXPECT_EQ(D3DFMT_D16, T(52)) << "24-bit depth without D24X8 and D32";
  EXPECT_EQ(D3DFMT_D16, T(53));
}

TEST_F(VrGraphicsD3D9FormatTest, NoSixteenBitColourFormatFails) {
  D3D9_SetFormatRefused(D3DFMT_R5G6B5, true);
  D3D9_SetFormatRefused(D3DFMT_X1R5G5B5, true);
  int result = 0;
  // The screen is 32 bits deep here, yet set-up still fails, so a 16-bit colour format is required
  // at either depth.
  const std::u16string log = CaptureLibraryLog([&] { result = Setup(32); });
  EXPECT_EQ(-1, result);
  EXPECT_NE(std::u16string::npos, log.find(u"使用できる 16bit カラーフォーマットが見つかりませんでした"));
}

}  // namespace

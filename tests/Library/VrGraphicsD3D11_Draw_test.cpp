#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "VrGraphics.h"
#include "VrGraphicsD3D11_Draw.h"

using namespace ViRer;

namespace {

constexpr int kTriangleList = 4;
constexpr int kLineList = 2;

class BatchTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    g_D3D11Batch.VertexType = 1;
    g_D3D11Batch.BorderSkip = 0;
    Graphics_D3D11_FlushVertex(0, 0);
  }
  void Add(int count, int topology) {
    BYTE* at = Graphics_D3D11_Batch_Reserve(count, topology);
    ASSERT_NE(nullptr, at);
    std::memset(at, 0, size_t(count) * 28);
  }
  int Calls() const { return g_GraphicsScreen.DrawCallCount; }
};

TEST_F(BatchTest, SixVerticesFlushOnlyWhenTheyReachTheLimit) {
  struct Case {
    int batched;
    int calls;
  };
  for (Case c : {Case{2333, 0}, Case{2334, 1}}) {
    Graphics_D3D11_FlushVertex(0, 0);
    Add(c.batched, kTriangleList);
    const int before = Calls();
    Add(6, kTriangleList);
    EXPECT_EQ(before + c.calls, Calls()) << c.batched;
    EXPECT_EQ(c.calls ? 6 : c.batched + 6, g_D3D11Batch.Count);
  }
}

TEST_F(BatchTest, TopologyChangeDrawsTheFirstBatch) {
  Add(6, kTriangleList);
  const int before = Calls();
  Add(6, kTriangleList);
  EXPECT_EQ(before, Calls());
  Add(2, kLineList);
  EXPECT_EQ(before + 1, Calls());
  EXPECT_EQ(2, g_D3D11Batch.Count);
}

TEST_F(BatchTest, EmptyFlushDrawsNothingAndRewinds) {
  const int before = Calls();
  Graphics_D3D11_FlushVertex(0, 0);
  EXPECT_EQ(before, Calls());
  ASSERT_NE(nullptr, g_D3D11Batch.Mapped);
  EXPECT_EQ(g_D3D11Batch.Mapped, static_cast<void*>(g_D3D11Batch.Cursor));
}

TEST_F(BatchTest, BorderSkipDropsTheBatch) {
  Add(6, kTriangleList);
  g_D3D11Batch.BorderSkip = 1;
  const int before = Calls();
  EXPECT_EQ(0, Graphics_D3D11_FlushVertex(0, 0));
  g_D3D11Batch.BorderSkip = 0;
  EXPECT_EQ(before, Calls());
  EXPECT_EQ(0, g_D3D11Batch.Count);
  EXPECT_EQ(g_D3D11Batch.Mapped, static_cast<void*>(g_D3D11Batch.Cursor));
}

TEST_F(BatchTest, ReserveRefusesCountsOutOfRange) {
  EXPECT_EQ(nullptr, Graphics_D3D11_Batch_Reserve(0, kTriangleList));
  EXPECT_EQ(nullptr, Graphics_D3D11_Batch_Reserve(-3, kTriangleList));
  EXPECT_EQ(nullptr, Graphics_D3D11_Batch_Reserve(2340, kTriangleList));
}

TEST_F(BatchTest, CommonIndexBufferGrowsWithHeadroom) {
  ASSERT_EQ(0, Graphics_D3D11_CommonIndexBuffer_Setup(1));
  EXPECT_EQ(16400, g_D3D11Batch.CommonIndexBufferSize);
  ASSERT_EQ(0, Graphics_D3D11_CommonIndexBuffer_Setup(16400));
  EXPECT_EQ(16400, g_D3D11Batch.CommonIndexBufferSize);
}

TEST_F(BatchTest, CommonBufferDrawsCountOneCallEach) {
  std::vector<BYTE> vertices(28 * 4, 0);
  const WORD indices[6] = {0, 1, 2, 2, 1, 3};
  const int before = Calls();
  EXPECT_EQ(0, Graphics_D3D11_DrawPrimitiveViaCommonBuffer(1, 5, vertices.data(), 4, 1));
  EXPECT_EQ(0, Graphics_D3D11_DrawIndexedViaCommonBuffer(1, 4, vertices.data(), 4, indices, 6, 57, 1));
  EXPECT_EQ(-1, Graphics_D3D11_DrawIndexedViaCommonBuffer(1, 4, vertices.data(), 4, indices, 6, 13, 1));
  EXPECT_EQ(before + 2, Calls());
}

int Collect(const WORD* indices, int count, void* context) {
  static_cast<std::vector<std::vector<int>>*>(context)->emplace_back(indices, indices + count);
  return 0;
}

TEST(GridStripIndices, JoinsBandsIntoOneStrip) {
  struct Case {
    int columns, rows;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {2, 2, {2, 0, 3, 1}},
      {3, 3, {3, 0, 4, 1, 5, 2, 2, 6, 6, 3, 7, 4, 8, 5}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<int>> runs;
    ASSERT_EQ(0, Graphics_D3D11_GridStripIndices(c.columns, c.rows, 1000, &Collect, &runs));
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(c.expected, runs[0]) << c.columns << "x" << c.rows;
  }
  std::vector<std::vector<int>> runs;
  EXPECT_EQ(-1, Graphics_D3D11_GridStripIndices(1, 5, 1000, &Collect, &runs));
  EXPECT_EQ(-1, Graphics_D3D11_DrawGridStrip(nullptr, 2, 1));
}

TEST(GridStripIndices, FullArrayStartsANewStrip) {
  // 3 columns: each band needs 6 indices and the join; 16 leaves room for two.
  std::vector<std::vector<int>> runs;
  ASSERT_EQ(0, Graphics_D3D11_GridStripIndices(3, 4, 16, &Collect, &runs));
  ASSERT_EQ(2u, runs.size());
  EXPECT_EQ((std::vector<int>{3, 0, 4, 1, 5, 2, 2, 6, 6, 3, 7, 4, 8, 5, 5}), runs[0]);
  EXPECT_EQ((std::vector<int>{9, 6, 10, 7, 11, 8}), runs[1]);
}

TEST(VertexColor, PacksBrightnessAndBlendParameter) {
  struct Case {
    int blendMode, param, bgra;
    DWORD expected;
  };
  const Case cases[] = {
      {0, 100, 1, 0xFF302010u},  // mode 0: opaque
      {1, 100, 1, 0x64302010u},
      {1, 100, 0, 0x64102030u},
  };
  for (const Case& c : cases) {
    g_DrawState.BlendMode = c.blendMode;
    g_DrawState.BlendParam = c.param;
    g_DrawState.Bright[0] = 0x10;  // blue
    g_DrawState.Bright[1] = 0x20;
    g_DrawState.Bright[2] = 0x30;  // red
    const int saved = g_GraphicsSystem.BGRAVertexColor;
    g_GraphicsSystem.BGRAVertexColor = c.bgra;
    EXPECT_EQ(c.expected, Graphics_D3D11_ComputeVertexColor());
    g_GraphicsSystem.BGRAVertexColor = saved;
  }
}

}  // namespace

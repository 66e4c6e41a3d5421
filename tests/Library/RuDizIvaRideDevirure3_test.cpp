// The transform blit: a source on the quadrangle of its own size is the
// plain blit's picture, swapped corners mirror it, and a quadrangle without
// area or beyond the draw area draws nothing.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Source/Library/Main/RuDizIvaRideDevirure3.h"
#include "Source/Library/Main/VrMemImg.h"
#include "tests/fixtures/MemImgBlendModel.h"

using namespace ViRer;
using memimg_model::ReadPixel;
using memimg_model::WritePixel;

namespace {

class MemImgTransform : public testing::Test {
 protected:
  static void SetUpTestSuite() { MemImg_InitializeManage(); }
  void SetUp() override {
    for (MEMIMG* m : {&source_, &ours_, &theirs_}) *m = MEMIMG{};
    ASSERT_EQ(MemImg_Create(&source_, 9, 6, 1), 0);
    ASSERT_EQ(MemImg_Create(&ours_, 24, 16, 1), 0);
    ASSERT_EQ(MemImg_Create(&theirs_, 24, 16, 1), 0);
    std::mt19937 rng(9);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 9; ++x) WritePixel(source_, x, y, rng());
    MemImg_Clear(&ours_, nullptr, 0x00102030);
    MemImg_Clear(&theirs_, nullptr, 0x00102030);
    const RECT area = {0, 0, 24, 16};
    MemImg_SetDrawArea(&area);
    MemImg_SetDrawBright(0xFFFFFF);
    MemImg_SetDrawBlendMode(0, 255);
  }
  void TearDown() override {
    for (MEMIMG* m : {&source_, &ours_, &theirs_}) MemImg_Terminate(m);
  }
  void ExpectSamePictures() {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) ASSERT_EQ(ReadPixel(ours_, x, y), ReadPixel(theirs_, x, y)) << x << "," << y;
  }
  MEMIMG source_, ours_, theirs_;
};

TEST_F(MemImgTransform, NaturalSizeIsThePlainBlit) {
  const POINT points[4] = {{5, 4}, {14, 4}, {5, 10}, {14, 10}};
  EXPECT_EQ(MemImg_DrawTransform(&ours_, &source_, points, 0, nullptr), 0);
  MemImg_Draw(&theirs_, &source_, 5, 4, 0, nullptr);
  ExpectSamePictures();
}

TEST_F(MemImgTransform, SwappedCornersMirror) {
  const POINT points[4] = {{14, 4}, {5, 4}, {14, 10}, {5, 10}};
  MemImg_DrawTransform(&ours_, &source_, points, 0, nullptr);
  // Column 5 would show texel 9 (the right-hand corner, not drawn); columns
  // 6 to 14 show texels 8 down to 0, the mirrored blit one column right.
  const RECT mirrored = {15, 4, 6, 10};
  MemImg_DrawScaled(&theirs_, &source_, &mirrored, 0, nullptr);
  ExpectSamePictures();
}

TEST_F(MemImgTransform, NothingWithoutAreaOrOutsideTheDrawArea) {
  const POINT point[4] = {{7, 7}, {7, 7}, {7, 7}, {7, 7}};
  MemImg_DrawTransform(&ours_, &source_, point, 0, nullptr);
  const RECT area = {0, 0, 12, 16};
  MemImg_SetDrawArea(&area);
  const POINT beyond[4] = {{12, 2}, {21, 2}, {12, 8}, {21, 8}};
  MemImg_DrawTransform(&ours_, &source_, beyond, 0, nullptr);
  const POINT far[4] = {{30, 2}, {39, 2}, {30, 8}, {39, 8}};
  MemImg_DrawTransform(&ours_, &source_, far, 0, nullptr);
  ExpectSamePictures();
}

}  // namespace

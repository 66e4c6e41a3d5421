// Picture effects: colours and frames as the effect command gives them, the
// flash as drawn, tints that continue, copies into ranges, masked drawing,
// filters and their removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/ScreenStateRecord.h"
#include "tests/fixtures/PictureWorld.h"

namespace {

// Applies effect codes to shown pictures and checks the picture's fields, the recorded draws, the
// filter calls and the movie volumes. ApplyPictureEffect takes a range of picture numbers, while
// ApplyEffectToPicture works on one picture directly. Effects that last are advanced by
// UpdatePicture or UpdatePictures, one call per frame.
class PictureEffectsTest : public PictureWorldTest {
 protected:
  void SetUp() override {
    PictureWorldTest::SetUp();
    world.files["/game/Data/a.png"] = {40, 20};
  }
  Picture& Shown(int32_t number) {
    PictureCommandValues v;
    v.source = "a.png";
    ShowFilePicture(number, number, v);
    Picture& p = *FindPicture(number);
    // Ends the opening move, so that draws show the target values and only the effect changes
    // them.
    p.moveFramesLeft = -1;
    return p;
  }
  std::vector<int32_t> Numbers() const {
    std::vector<int32_t> numbers;
    for (const Picture& p : GamePictures.pictures) numbers.push_back(p.number);
    return numbers;
  }
};

TEST_F(PictureEffectsTest, FlashStartsFullAndFades) {
  Picture& p = Shown(1);
  // Each channel is stored as its value plus 100, cut to 0 to 200: 200 gives 200, 0 gives 100 and
  // -200 gives 0. Drawing doubles the strength, so blue becomes 255 - 510 = -255.
  ApplyPictureEffect(1, 1, 0, 200, 0, -200, 30);
  EXPECT_EQ(p.flashColor, 200 * 65536 + 100 * 256 + 0);
  world.draws.clear();
  DrawPicture(p, true);
  // Red +510 clamps the first pass at 255; the additive pass adds 510 red.
  EXPECT_EQ(world.draws[1], "Bright(255,255,-255)");
  EXPECT_EQ(world.draws[3], "Bright(510,0,0)");
  for (int i = 0; i < 30; ++i) UpdatePictures();
  world.draws.clear();
  DrawPicture(p, true);
  EXPECT_EQ(world.draws[1], "Bright(255,255,255)");
  // The divisor halves 40 frames to 20, but a one-frame flash keeps a length of 1 instead of
  // dropping to 0.
  FrameDivisor = 2;
  ApplyEffectToPicture(p, 0, 0, 0, 0, 40);
  EXPECT_EQ(p.flashFramesTotal, 20);
  ApplyEffectToPicture(p, 0, 0, 0, 0, 1);
  EXPECT_EQ(p.flashFramesTotal, 1);
}

TEST_F(PictureEffectsTest, TintContinuesFromHalfway) {
  Picture& p = Shown(1);
  ApplyEffectToPicture(p, 1, 200, 200, 200, 10);  // to 200 each
  for (int i = 0; i < 5; ++i) UpdatePicture(p);
  // The first tint has gone half of the way from neutral 100 to 200, so the new one starts at 150
  // and does not jump. Its target of 0 is stored as 100 per channel.
  ApplyEffectToPicture(p, 1, 0, 0, 0, 10);
  EXPECT_EQ(p.tintStart, 150 * 65536 + 150 * 256 + 150);
  EXPECT_EQ(p.tintTarget, 0x646464);
}

TEST_F(PictureEffectsTest, ShakeEndlessUntilReset) {
  Picture& p = Shown(1);
  ApplyEffectToPicture(p, 3, 5, 0, 100000, 2);
  for (int i = 0; i < 50; ++i) UpdatePicture(p);
  EXPECT_GT(p.shakeSwingsLeft, 0);
  p.extraAngleTarget = 40;
  // Code 25 stops the shake and clears the extra angle, but the focus zoom goes back to 100, its
  // neutral value.
  ApplyEffectToPicture(p, 25, 0, 0, 0, 0);
  EXPECT_EQ(p.shakeSwingsLeft, 0);
  EXPECT_EQ(p.extraAngleTarget, 0);
  EXPECT_EQ(p.focusZoomTarget, 100);
}

TEST_F(PictureEffectsTest, CopyIntoARangeReplacesAndInserts) {
  Shown(5).targetX = 42;
  Shown(11);
  // Picture 11 is replaced while 10 and 12 are inserted, and the list stays in ascending order.
  ApplyPictureEffect(10, 12, 15, 5, 0, 0, 0);
  UpdatePictures();
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{5, 10, 11, 12}));
  for (int32_t n : {10, 11, 12}) EXPECT_EQ(FindPicture(n)->targetX, 42) << n;
  ApplyPictureEffect(20, 20, 16, 5, 0, 0, 0);  // a move erases the source
  UpdatePictures();
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{10, 11, 12, 20}));
  ClearPictureList(GamePictures, false);
  Shown(1);
  // The span holds 4294967296 numbers, more than 32 bits can count, so the copy has to stop at the
  // limit.
  ApplyPictureEffect(INT32_MIN, INT32_MAX, 15, 1, 0, 0, 0);  // cut at the range limit
  EXPECT_EQ(static_cast<int64_t>(GamePictures.pictures.size()), PICTURE_RANGE_LIMIT + 1);
}

TEST_F(PictureEffectsTest, MaskModeOnlyInTheRange) {
  for (int32_t n = 0; n <= 6; ++n) Shown(n);
  ApplyPictureEffect(1, 5, 1001, 0, 0, 0, 0);
  std::vector<int32_t> modes;
  for (const Picture& p : GamePictures.pictures) modes.push_back(p.maskMode);
  EXPECT_EQ(modes, (std::vector<int32_t>{0, 1, 1, 1, 1, 1, 0}));
  // This nearly full range must still reach pictures 0 to 6 and return their mode to 0.
  ApplyPictureEffect(-2147483647, 2147483646, 1002, 0, 0, 0, 0);
  for (const Picture& p : GamePictures.pictures) EXPECT_EQ(p.maskMode, 0);
}

TEST_F(PictureEffectsTest, FiltersStackAndCode27GoesBack) {
  Picture& p = Shown(1);
  // Kept before filtering, because code 27 must put this very handle back. The second filter works
  // on the same graph as the first, not on a further copy.
  const int cached = p.graphHandle;
  ApplyEffectToPicture(p, 23, 3, 0, 0, 0);
  ApplyEffectToPicture(p, 23, 3, 0, 0, 0);
  EXPECT_EQ(p.filters.size(), 2u);
  EXPECT_EQ(world.filters.size(), 2u);
  EXPECT_EQ(world.filters[0][0], world.filters[1][0]);  // the same work graph
  ApplyEffectToPicture(p, 27, 0, 0, 0, 0);
  EXPECT_EQ(p.graphHandle, cached);
  EXPECT_TRUE(p.filters.empty());
  Picture& shape = Shown(2);
  shape.shapeKind = 0;
  ApplyEffectToPicture(shape, 21, 10, 0, 0, 0);
  EXPECT_TRUE(shape.filters.empty());
}

TEST_F(PictureEffectsTest, MovieVolumeIsClamped) {
  Picture& p = Shown(1);
  ScreenState.SystemValues.Values[100] = 100;
  ApplyEffectToPicture(p, 20, 250, 0, 0, 0);
  EXPECT_EQ(world.movieVolumes.back(), 10000);
  // The scale is not linear: 50 gives 8750, not half of 10000.
  ApplyEffectToPicture(p, 20, 50, 0, 0, 0);
  EXPECT_EQ(world.movieVolumes.back(), 8750);
}

}  // namespace

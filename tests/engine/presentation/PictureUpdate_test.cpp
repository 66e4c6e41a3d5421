// Moves, erases and the per-frame update: keep values, moves from the
// current look, delays at frame divisors 1 and 2, erase fades and removal,
// shakes and the pattern animations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/base/TextUtil.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"
#include "tests/fixtures/PictureWorld.h"

namespace {

// Drives pictures that are already shown through moves, erases, shakes and pattern animations, and
// checks the state after a counted number of updates. A command either changes the picture at once
// or, with a delay, waits in its queue until an update finds it due. UpdatePictures advances the
// shared list and removes erased pictures with their unused images, while UpdatePicture advances a
// single picture and also works on one outside the list. Exact frame counts matter throughout,
// because a new move starts from the look reached so far.
class PictureUpdateTest : public PictureWorldTest {
 protected:
  void SetUp() override {
    PictureWorldTest::SetUp();
    world.files["/game/Data/a.png"] = {30, 10};
  }
  // Picture `number` shown at (x, y) at rest, cut into `cells` across.
  Picture& Shown(int32_t number, int32_t x, int32_t y, int32_t cells = 1) {
    PictureCommandValues v;
    v.source = "a.png";
    v.divisionsX = cells;
    v.x = x;
    v.y = y;
    ShowFilePicture(number, number, v);
    Picture& p = *FindPicture(number);
    // Ends the transition that the show began, so a following move takes the target values as the
    // current look.
    p.moveFramesLeft = -1;
    return p;
  }
  // Everything but position and frames is a keep value, so a change in another field points to the
  // move itself.
  static PictureCommandValues To(int32_t x, int32_t y, int32_t frames = 0) {
    PictureCommandValues v = KeepingMove();
    v.x = x;
    v.y = y;
    v.frames = frames;
    return v;
  }
};

TEST_F(PictureUpdateTest, MoveKeepValuesChangeOnlyThePosition) {
  Picture& p = Shown(1, 100, 50);
  p.targetZoomX = p.targetZoomY = 150;
  p.targetAngle = 30;
  p.targetRed = 20;
  MovePicture(p, To(10, 0));
  EXPECT_EQ(p.targetX, 10);
  EXPECT_EQ(p.targetZoomX, 150);
  EXPECT_EQ(p.targetAngle, 30);
  EXPECT_EQ(p.targetRed, 20);
  EXPECT_EQ(p.targetOpacity, 255);
  PictureCommandValues onlyX = To(10, 0);
  onlyX.zoomX = 300;  // zoom Y kept: neither changes
  // The picture rests at x 10 after the first move, so the relative 10 leads to 20. Zoom changes
  // only when both axes are given; a lone zoom X of 300 leaves 150.
  onlyX.relative = true;
  MovePicture(p, onlyX);
  EXPECT_EQ(p.targetZoomX, 150);
  EXPECT_EQ(p.targetX, 20);  // relative to the position at rest
  PictureCommandValues colors = To(0, 0);
  // Each channel runs from 0 to 200 with 100 as neutral and becomes (value - 100) x 255 / 100, cut
  // towards zero: 50 gives -127 and 150 gives 127. Red sits in the highest byte and blue in the
  // lowest.
  const struct {
    int32_t color, red, green, blue;
  } cases[] = {{100 * 65536 + 100 * 256 + 100, 0, 0, 0},
               {0, -255, -255, -255},
               {50 * 65536 + 100 * 256 + 150, -127, 0, 127},
               {200 * 65536 + 200 * 256 + 200, 255, 255, 255}};
  for (const auto& c : cases) {
    colors.color = c.color;
    MovePicture(p, colors);
    EXPECT_EQ(p.targetRed, c.red);
    EXPECT_EQ(p.targetGreen, c.green);
    EXPECT_EQ(p.targetBlue, c.blue);
  }
}

// The second move replaces the first: it freezes the position reached as its start and sets the
// counter to its own 60 frames instead of adding to the 30 left.
TEST_F(PictureUpdateTest, MoveHalfwayStartsFromTheCurrentPosition) {
  Picture& p = Shown(1, 0, 0);
  MovePicture(p, To(120, 0, 60));
  for (int i = 0; i < 30; ++i) UpdatePictures();
  EXPECT_EQ(p.moveFramesLeft, 30);
  MovePicture(p, To(0, 0, 60));
  EXPECT_EQ(p.startX, 62);  // 120 + (0 - 120) x 29 / 60, the frame of the move counted
  EXPECT_EQ(p.moveFramesLeft, 60);
}

TEST_F(PictureUpdateTest, PatternBeyondTheCellsKeepsTheTransition) {
  Picture& p = Shown(1, 0, 0, 3);
  PictureCommandValues v = To(5, 5, 40);
  v.pattern = 4;
  MovePicture(p, v);
  EXPECT_EQ(LastRuntimeError.Count, 1);
  // Unlike a show, a move stores the pattern that is out of range; what it holds back is the
  // transition, so the 40 frames are not applied.
  EXPECT_EQ(p.targetPattern, 4);
  EXPECT_NE(p.moveFramesTotal, 40);
}

TEST_F(PictureUpdateTest, DelaysAtDivisorsOneAndTwo) {
  // Each update takes the divisor off the delay, and the command runs in the update after the
  // delay is used up: delay / divisor rounded up, plus 1. Delay 3 at divisor 2 gives 2 + 1 = 3.
  // The last case uses divisor 1, so the shared FrameDivisor is left at 1.
  const struct { int divisor, delay, runsInUpdate; } cases[] = {{1, 1, 2}, {2, 3, 3}, {1, 5, 6}};
  for (const auto& c : cases) {
    FrameDivisor = c.divisor;
    ClearPictureList(GamePictures, false);
    Picture& p = Shown(1, 0, 0);
    PictureCommandValues v = To(99, 0);
    v.delay = c.delay;
    MovePicture(p, v);
    // A result of 0 means that the command did not run within ten updates.
    int ranIn = 0;
    for (int update = 1; update <= 10 && ranIn == 0; ++update) {
      UpdatePictures();
      if (FindPicture(1)->targetX == 99) ranIn = update;
    }
    EXPECT_EQ(ranIn, c.runsInUpdate) << "divisor " << c.divisor << " delay " << c.delay;
  }
}

// The later command is queued first on purpose: an entry that is not yet due must not hold back
// one behind it. Delay 1 runs in update 2 and delay 4 in update 5, within the six updates made
// here.
TEST_F(PictureUpdateTest, QueuedCommandsRunWhenDueInQueueOrder) {
  Picture& p = Shown(1, 0, 0);
  PictureCommandValues late = To(1, 0);
  late.delay = 4;
  PictureCommandValues early = To(2, 0);
  early.delay = 1;
  MovePicture(p, late);
  MovePicture(p, early);
  UpdatePictures();
  UpdatePictures();
  EXPECT_EQ(FindPicture(1)->targetX, 2);
  EXPECT_EQ(FindPicture(1)->queuedCommands.size(), 1u);
  for (int i = 0; i < 4; ++i) UpdatePictures();
  EXPECT_EQ(FindPicture(1)->targetX, 1);
  EXPECT_TRUE(FindPicture(1)->queuedCommands.empty());
}

// Each kind's queue entry holds the delay, the kind, its values in the order
// of the queue table and the relative flag; read back, the entry gives
// those values with delay 0.
TEST_F(PictureUpdateTest, QueueEntriesKeepEachKindsValuesInOrder) {
  // The values differ from one another, so two swapped or dropped fields show up in the
  // comparison.
  PictureCommandValues v;
  v.divisionsX = 11, v.divisionsY = 12, v.x = 13, v.y = 14;
  for (int k = 0; k < 4; ++k) v.cornerX[k] = 20 + 2 * k, v.cornerY[k] = 21 + 2 * k;
  v.pattern = 31, v.opacity = 32, v.flags = 33, v.frames = 34, v.zoomX = 35, v.zoomY = 36, v.angle = 37;
  v.anchor = 38, v.color = 39, v.delay = 9, v.relative = true, v.kind = 4, v.source = "s";
  const std::vector<int32_t> corners = {20, 21, 22, 23, 24, 25, 26, 27};
  const std::vector<int32_t> look = {31, 32, 33, 34, 35, 36, 37};
  const auto join = [](std::initializer_list<std::vector<int32_t>> parts) {
    std::vector<int32_t> all;
    for (const std::vector<int32_t>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // Kinds 2 and 6 carry neither a source text nor an anchor, which makes them one number shorter
  // than a layout with an anchor. The kind in the entry comes from the argument: v.kind stays 4 in
  // each case.
  const struct {
    int32_t kind;
    std::vector<int32_t> entry;
    std::string text;
  } cases[] = {
      {0, join({{9, 0, 11, 12, 13, 14}, look, {38, 39, 1}}), "s"},
      {4, join({{9, 4, 11, 12, 13, 14}, look, {38, 39, 1}}), "s"},
      {1, join({{9, 1, 13, 14}, look, {38, 39, 1}}), "s"},
      {2, join({{9, 2, 13, 14}, look, {39, 1}}), ""},
      {5, join({{9, 5, 11, 12}, corners, look, {38, 39, 1}}), "s"},
      {6, join({{9, 6}, corners, look, {39, 1}}), ""},
  };
  for (const auto& c : cases) {
    Picture p;
    QueuePictureCommand(p, c.kind, v);
    ASSERT_EQ(p.queuedCommands.size(), 1u);
    EXPECT_EQ(p.queuedCommands[0], c.entry) << "kind " << c.kind;
    EXPECT_EQ(p.queuedCommandTexts, (std::vector<std::vector<std::string>>{{c.text}})) << "kind " << c.kind;
    const PictureCommandValues back = QueuedPictureValues(p.queuedCommands[0], c.text);
    // Queueing the values read back adds a second entry, which turns the comparison into a full
    // round trip.
    QueuePictureCommand(p, c.kind, back);
    EXPECT_EQ(back.delay, 0) << "kind " << c.kind;
    EXPECT_EQ(back.source, c.text) << "kind " << c.kind;
    // The first two numbers are skipped: the delay has become 0 by design, and the kind is passed
    // in again.
    const std::vector<int32_t> replayed(p.queuedCommands[1].begin() + 2, p.queuedCommands[1].end());
    EXPECT_EQ(replayed, std::vector<int32_t>(c.entry.begin() + 2, c.entry.end())) << "kind " << c.kind;
  }
}

// In a test play, a delayed command of a watched picture keeps its watch
// line and writes it to the debug text in the update that runs it.
TEST_F(PictureUpdateTest, WatchedDelayedCommandsLogWhenTheyRun) {
  // Test play, the debug window and the watch list are set before the commands are queued, because
  // the watch line is stored in the entry at that time.
  TestPlay = 1;
  DebugWindowShown = 1;
  PictureWatchList = {1};
  DebugText.clear();
  DebugTextChanged = 0;
  CurrentEventLocation = EventLocation{-1, -1, 3};
  Shown(1, 0, 0);
  Shown(2, 0, 0);
  Picture& watched = *FindPicture(1);
  Picture& other = *FindPicture(2);
  PictureCommandValues later = To(5, 5);
  later.delay = 1;
  MovePicture(watched, later);
  MovePicture(other, later);
  // The second argument is the fade length and the third the delay, so this erase takes effect at
  // once in update 3.
  ErasePicture(watched, 0, 2, 0x1000000);
  const std::string move = FormatPictureWatchText(watched, 1), erase = FormatPictureWatchText(watched, 2);
  // The watch line is a second text behind the source; for the unwatched picture it is empty.
  EXPECT_EQ(watched.queuedCommandTexts, (std::vector<std::vector<std::string>>{{"", move}, {"", erase}}));
  EXPECT_EQ(other.queuedCommandTexts, (std::vector<std::vector<std::string>>{{"", ""}}));
  const auto line = [](const std::string& text) {
    return std::string(Utf8ToCodePage(text, CurrentGameSettings.TextEncodingLocale)) + "\r\n";
  };
  // The expected text after updates 1, 2 and 3: nothing, then the move with delay 1, then the
  // erase with delay 2 added to it.
  const std::string logged[] = {"", line(move), line(move) + line(erase)};
  for (const std::string& expected : logged) {
    UpdatePicture(watched);
    UpdatePicture(other);
    EXPECT_EQ(DebugText, expected);
  }
  EXPECT_EQ(DebugTextChanged, 1);
  // UpdatePicture marks the picture erased but leaves it in the list, so the reference can still
  // be read here.
  EXPECT_TRUE(watched.erased);
  // These globals outlive the test, so they are put back for the tests that follow.
  TestPlay = 0;
  DebugWindowShown = 0;
  PictureWatchList.clear();
  DebugText.clear();
  CurrentEventLocation = EventLocation{};
}

TEST_F(PictureUpdateTest, EraseFadesThenGoesInTheSameUpdate) {
  Picture& p = Shown(1, 0, 0);
  ErasePicture(p, 20, 0, 0x1000000);
  // Had this erase with 0 frames been accepted, it would cut the fade short and the 19 updates
  // below would not find the picture.
  ErasePicture(p, 0, 0, 0x1000000);  // ignored during the fade
  EXPECT_FALSE(p.erased);
  for (int i = 0; i < 19; ++i) UpdatePictures();
  // Looked up by number each time, because p refers to an entry that the next update removes.
  ASSERT_NE(FindPicture(1), nullptr);
  EXPECT_EQ(FindPicture(1)->moveFramesLeft, 1);
  UpdatePictures();
  EXPECT_EQ(FindPicture(1), nullptr);
  EXPECT_TRUE(PictureImageCache.cachedNames.empty());  // released: no other picture shows it
}

// Two pictures share one cached image. It must outlast the first erase and go with the last
// picture that uses it; the release takes place in UpdatePictures, not in the erase.
TEST_F(PictureUpdateTest, ImmediateEraseReleasesTheCacheEntry) {
  Shown(1, 0, 0);
  Shown(2, 0, 0);
  ErasePicture(*FindPicture(1), 0, 0, 0x1000000);
  UpdatePictures();
  EXPECT_EQ(PictureImageCache.cachedNames.size(), 1u);  // picture 2 still shows a.png
  ErasePicture(*FindPicture(2), 0, 0, 0x1000000);
  UpdatePictures();
  EXPECT_TRUE(GamePictures.pictures.empty());
  EXPECT_TRUE(PictureImageCache.cachedNames.empty());
}

// Removing entries while walking the list must neither skip the picture after a removed run nor
// update it twice. Picture 5 follows three removed ones, and its counter going from 10 to 9 shows
// exactly one update.
TEST_F(PictureUpdateTest, ErasedNeighboursGoTogetherAndTheRestUpdateOnce) {
  for (int32_t n = 1; n <= 5; ++n) Shown(n, 0, 0);
  for (int32_t n = 2; n <= 4; ++n) ErasePicture(*FindPicture(n), 0, 0, 0x1000000);
  FindPicture(5)->moveFramesLeft = 10;
  UpdatePictures();
  std::vector<int32_t> numbers;
  for (const Picture& p : GamePictures.pictures) numbers.push_back(p.number);
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 5}));
  EXPECT_EQ(FindPicture(5)->moveFramesLeft, 9);
}

TEST_F(PictureUpdateTest, ShakeStopsAfterItsSwingsUnlessEndless) {
  const struct {
    int32_t swings;
    bool ends;
  } cases[] = {{3, true}, {100001, false}};
  for (const auto& c : cases) {
    Picture p;
    p.shakeSwingsLeft = c.swings;
    p.shakeHalfPeriod = 2;
    p.shakePhase = 4;
    int frames = 0;
    // The cap of 100 frames is what ends the loop in the endless case.
    while (p.shakeSwingsLeft > 0 && frames < 100) {
      UpdatePicture(p);
      ++frames;
    }
    EXPECT_EQ(p.shakeSwingsLeft == 0, c.ends);
    if (c.ends) {
      // A swing lasts two half periods, 2 x 2 = 4 frames, and the phase starts at a full 4, so 3
      // swings take 12.
      EXPECT_EQ(frames, 12);
    }
  }
}

TEST_F(PictureUpdateTest, PatternAnimations) {
  // Mode 0 runs once towards its end in either direction and stays there, mode 1 jumps from the
  // end back to the start, and mode 2 turns round at both ends without showing an end pattern
  // twice.
  const struct {
    int32_t mode, from, to;
    std::vector<int32_t> shown;  // animPattern after each step
  } cases[] = {
      {0, 1, 4, {2, 3, 4, 4}},
      {0, 4, 1, {3, 2, 1, 1}},
      {1, 1, 3, {2, 3, 1, 2}},
      {2, 1, 3, {2, 3, 2, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    Picture p;
    p.animMode = c.mode;
    p.animFromPattern = c.from;
    p.animToPattern = c.to;
    p.animPattern = c.from;
    p.animInterval = 1;
    // With interval and countdown both at 1, each update makes one step.
    p.animCountdown = 1;
    std::vector<int32_t> shown;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      UpdatePicture(p);
      shown.push_back(p.animPattern);
    }
    EXPECT_EQ(shown, c.shown) << "mode " << c.mode;
    if (c.mode == 0) {
      // Interval 0 switches the finished animation off, and the end pattern becomes the picture's
      // own target, so it stays on show.
      EXPECT_EQ(p.animInterval, 0);
      EXPECT_EQ(p.targetPattern, c.to);
    }
  }
}

}  // namespace

namespace {

using PictureCornerMoveTest = PictureUpdateTest;

// The plain picture has no corners yet, so the move first derives them from the 30 x 10 rectangle
// at (100, 50) and uses them as its start.
TEST_F(PictureCornerMoveTest, StartsFromTheRectangleAndMovesItsCorners) {
  Picture& p = Shown(1, 100, 50);  // 30 x 10
  PictureCommandValues v = KeepingMove();
  const int32_t x[4] = {100, 130, 100, 130}, y[4] = {50, 50, 60, 60};
  for (int k = 0; k < 4; ++k) v.cornerX[k] = x[k] + 10, v.cornerY[k] = y[k];
  v.frames = 10;
  MovePictureCorners(p, v);
  EXPECT_TRUE(p.useCorners);
  EXPECT_EQ(p.startCornerX[0], 100);  // the rectangle it showed: no jump
  EXPECT_EQ(p.startCornerX[3], 130);
  EXPECT_EQ(p.startCornerY[3], 60);
  EXPECT_EQ(p.targetCornerX[3], 140);
  EXPECT_EQ(p.moveFramesLeft, 10);
  v.delay = 2;
  MovePictureCorners(p, v);
  // Delay, kind, 8 corner values, 7 look values, colour and relative flag make 19; divisions and
  // anchor are not part of a corner move.
  EXPECT_EQ(p.queuedCommands[0].size(), 19u);
}

TEST_F(PictureCornerMoveTest, ToTheCurrentRectangleDuringAPlainMoveShowsNoJump) {
  Picture& p = Shown(1, 0, 0);  // 30 x 10
  MovePicture(p, To(120, 0, 60));
  for (int i = 0; i < 30; ++i) UpdatePictures();
  // Drawing fills in the drawn edges that are read next.
  DrawPicture(p, false);
  const double left = p.drawnLeft, right = p.drawnRight, top = p.drawnTop, bottom = p.drawnBottom;
  // The rest rests on this position, hence the assertion. A plain move would count one frame ahead
  // and start at 62, a visible jump of 2; the corner move has to start from the 60 on screen.
  ASSERT_EQ(left, 60);  // half way
  PictureCommandValues v = KeepingMove();
  const double x[4] = {left, right, left, right}, y[4] = {top, top, bottom, bottom};
  for (int k = 0; k < 4; ++k) v.cornerX[k] = static_cast<int32_t>(x[k]), v.cornerY[k] = static_cast<int32_t>(y[k]);
  v.frames = 10;
  MovePictureCorners(p, v);
  // Frame 0 is drawn before any update, so a jump in the very first frame is caught as well as
  // drift during the ten frames.
  for (int frame = 0; frame <= 10; ++frame) {
    DrawPicture(p, false);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(p.drawnCornerX[k], x[k]) << "frame " << frame << " corner " << k;
      EXPECT_EQ(p.drawnCornerY[k], y[k]) << "frame " << frame << " corner " << k;
    }
    UpdatePictures();
  }
}

// Text is not stretched to corners: the move falls back to a plain one, and its first corner
// becomes the target position.
TEST_F(PictureCornerMoveTest, AStringPictureMovesPlainly) {
  Picture& p = Shown(1, 0, 0);
  p.isString = true;
  PictureCommandValues v = KeepingMove();
  v.cornerX[0] = 70;
  v.cornerY[0] = 30;
  MovePictureCorners(p, v);
  EXPECT_FALSE(p.useCorners);
  EXPECT_EQ(p.targetX, 70);
  EXPECT_EQ(p.targetY, 30);
}

}  // namespace

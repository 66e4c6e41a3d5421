// String pictures: the show on one picture and over ranges, the delayed
// show, the reveal over frames read through the picture values, the
// measuring on moves and loads, the drawing through the picture's renderer,
// and the show kind of the picture command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/EventCommand.h"
#include "engine/data/SaveStream.h"
#include "engine/interpreter/CommandPicture.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapStateServices.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/presentation/Pictures.h"
#include "engine/presentation/TextRenderer.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "tests/fixtures/PictureWorld.h"
#include "tests/fixtures/VariableStoreGame.h"

namespace {

std::vector<std::string> DrawnTexts;

// Every character ten pixels wide; the drawn texts are recorded.
int Width(const char*, int length, int) { return 10 * length; }
int Usable(int) { return 1; }
int NoSampling(int) { return 0; }
int DrawPlain(int, int, const char* text, unsigned, int, unsigned) {
  DrawnTexts.push_back(text);
  return 0;
}
int DrawScaled(float, float, double, double, const char* text, unsigned, int, unsigned) {
  DrawnTexts.push_back(text);
  return 0;
}
int DrawRotated(int, int, double, double, double, unsigned, int, unsigned, const char* text) {
  DrawnTexts.push_back(text);
  return 0;
}
int NoGraph(int, int, int, int, int, int) { return 0; }
int NoRotatedGraph(float, float, double, double, double, int, int) { return 0; }

class PictureStringTest : public PictureWorldTest {
 protected:
  void SetUp() override {
    PictureWorldTest::SetUp();
    world.files["/game/Data/a.png"] = {40, 20};
    savedFonts = FontHandleCache;
    savedScreen = ScreenState;
    LibraryCalls.DrawString = &DrawPlain;
    LibraryCalls.DrawScaledString = &DrawScaled;
    LibraryCalls.DrawRotatedString = &DrawRotated;
    LibraryCalls.StringWidth = &Width;
    LibraryCalls.DrawGraphStretched = &NoGraph;
    LibraryCalls.DrawGraphRotated = &NoRotatedGraph;
    LibraryCalls.SetDrawSamplingMode = &NoSampling;
    LibraryCalls.FontUsable = &Usable;
    for (auto& table : FontHandleCache.HandleTables) table.assign(200, 7);
    ScreenState.SystemValues.Values[11] = 30;  // one character a frame
    CurrentMap.ScrollX = CurrentMap.ScrollY = 0;
    DrawnTexts.clear();
  }
  void TearDown() override {
    FontHandleCache = savedFonts;
    ScreenState = savedScreen;
    PictureWorldTest::TearDown();
  }
  static PictureCommandValues Text(const std::string& text, int32_t x = 10, int32_t y = 20) {
    PictureCommandValues v;
    v.source = text;
    v.x = x;
    v.y = y;
    return v;
  }
  FontHandleCacheRecord savedFonts;
  ScreenStateRecord savedScreen;
};

TEST_F(PictureStringTest, ShowMeasuresTheTextAndFadesIn) {
  PictureCommandValues v = Text("ABCD");
  v.opacity = 200;
  v.frames = 10;
  v.color = 0x64C832;  // 100, 200, 50
  ShowStringPicture(3, 4, v);
  ASSERT_EQ(GamePictures.pictures.size(), 2u);
  const Picture& p = *FindPicture(4);
  EXPECT_TRUE(p.isString);
  EXPECT_FALSE(p.vacant);
  EXPECT_EQ(p.graphHandle, 0);
  EXPECT_EQ(p.textRenderer.Text, "ABCD");
  EXPECT_EQ(p.width, 40);
  EXPECT_EQ(p.startWidth, 40);
  EXPECT_GT(p.height, 0);
  EXPECT_EQ(p.startOpacity, 0);
  EXPECT_EQ(p.targetOpacity, 200);
  EXPECT_EQ(p.moveFramesLeft, 10);
  EXPECT_EQ(p.targetGreen, 255);
  EXPECT_EQ(p.targetBlue, -127);
  EXPECT_EQ(p.startGreen, 255);
  EXPECT_EQ(p.textRenderer.OriginX, 10.0f);
  EXPECT_EQ(p.textRenderer.Speed, 30.0);
  EXPECT_EQ(GetPictureFileName(3), "ABCD");
}

TEST_F(PictureStringTest, RelativeShowStartsAtTheOffsetAndMovesToTheReachedPosition) {
  Picture& p = Add(1, "a.png");
  p.vacant = false;
  p.targetX = 100, p.startX = 0;
  p.targetY = 50, p.startY = 50;
  p.moveFramesLeft = p.moveFramesTotal = 2;  // one frame on: half way
  PictureCommandValues v = Text("A", 5, 6);
  v.relative = true;
  v.frames = 4;
  ShowStringOnPicture(p, v);
  EXPECT_EQ(p.startX, 5);
  EXPECT_EQ(p.startY, 6);
  EXPECT_EQ(p.targetX, 5 + 50);
  EXPECT_EQ(p.targetY, 6 + 50);
}

TEST_F(PictureStringTest, ReplacingAnImageReleasesItsNameButASharedImageStaysCached) {
  ShowFilePicture(1, 2, [] {
    PictureCommandValues v;
    v.source = "a.png";
    return v;
  }());
  ASSERT_EQ(PictureImageCache.cachedNames.size(), 1u);
  ShowStringPicture(1, 1, Text("A"));
  EXPECT_TRUE(FindPicture(1)->fileName.empty());
  EXPECT_TRUE(FindPicture(1)->loadedFileKey.empty());
  EXPECT_EQ(PictureImageCache.releasedImageNames.count("a.png"), 1u);
  FreeReleasedPictureImages();
  EXPECT_EQ(PictureImageCache.cachedNames.size(), 1u);  // picture 2 still shows it
  ShowStringPicture(2, 2, Text("B"));
  FreeReleasedPictureImages();
  EXPECT_TRUE(PictureImageCache.cachedNames.empty());
}

TEST_F(PictureStringTest, AKeptColourContinuesARunningFade) {
  Picture& p = Add(1, "");
  p.vacant = false;
  p.targetRed = 100, p.startRed = 0;
  p.moveFramesLeft = p.moveFramesTotal = 5;
  PictureCommandValues v = Text("A");
  v.color = 0x1000000;
  ShowStringOnPicture(p, v);
  EXPECT_EQ(p.startRed, 100 + (0 - 100) * 4 / 5);
  EXPECT_EQ(p.targetRed, 100);
}

// The reveal: at one character a frame the typing grows by d characters a
// frame under divisor d, and property 10 turns 1 once what is typed, less
// one frame's step, reaches the last character: after ceil((n + d - 1) / d)
// frames for n characters.
TEST_F(PictureStringTest, TextIsRevealedOverFrames) {
  struct Case {
    int divisor;
    int length;
  };
  for (const Case c : {Case{1, 3}, Case{1, 1}, Case{2, 4}, Case{2, 8}, Case{3, 7}}) {
    SCOPED_TRACE(c.divisor * 100 + c.length);
    GamePictures = PictureList{};
    FrameDivisor = c.divisor;
    ShowStringPicture(1, 1, Text(std::string(static_cast<size_t>(c.length), 'A')));
    Picture& p = *FindPicture(1);
    int frames = 0;
    while (GetPictureValue(p, 10) == 0 && frames < 20) UpdatePicture(p), ++frames;
    EXPECT_EQ(frames, (c.length + c.divisor - 1 + c.divisor - 1) / c.divisor);
    EXPECT_EQ(GetPictureValue(p, 10), 1);
  }
  FrameDivisor = 1;
  Picture& image = Add(5, "a.png");
  EXPECT_EQ(GetPictureValue(image, 10), -1);
}

// A key wait ("\!") in the text halts the typing where it stands until the
// decision or cancel key, or a click while the mouse operates the game; what
// the typing had reached shows at once, and it goes on from the next frame.
// The wait's code takes one step of typing, so the halt comes a frame after
// the B; the click does nothing while the mouse does not operate the game.
TEST_F(PictureStringTest, AKeyWaitHaltsTheRevealUntilSkipped) {
  enum Input { NONE, DECIDE, CANCEL, CLICK };
  const struct {
    Input input;
    const char* drawn;
    bool halted;
  } frames[] = {
      {NONE, "A", false},     {NONE, "AB", false},     {NONE, "AB", true},   {NONE, "AB", true},
      {DECIDE, "ABC", false}, {NONE, "ABC", true},     {CLICK, "ABC", true}, {CANCEL, "ABCD", false},
      {NONE, "ABCD", false},  {DECIDE, "ABCD", false},
  };
  const std::string wait = {1, 2, 15};
  ShowStringPicture(1, 1, Text("AB" + wait + "C" + wait + "D"));
  Picture& p = *FindPicture(1);
  const InputStateRecord saved = InputState;
  ScreenState.SystemValues.Values[73] = 0;
  int frame = 0;
  for (const auto& f : frames) {
    SCOPED_TRACE(++frame);
    InputState.GameButtonPressed[BUTTON_DECIDE] = f.input == DECIDE;
    InputState.GameButtonPressed[BUTTON_CANCEL] = f.input == CANCEL;
    InputState.MouseButtonPressed[0] = f.input == CLICK;
    UpdatePicture(p);
    DrawnTexts.clear();
    DrawPicture(p, true);
    std::string drawn;
    for (const std::string& t : DrawnTexts) drawn += t;
    EXPECT_EQ(drawn, f.drawn);
    EXPECT_EQ(p.textRenderer.KeyWait != 0, f.halted);
  }
  // With the mouse operating the game a click skips as well.
  ScreenState.SystemValues.Values[73] = 1;
  ShowStringPicture(1, 1, Text("A" + wait + "B"));
  InputState = InputStateRecord{};
  for (int i = 0; i < 3; ++i) UpdatePicture(p), DrawPicture(p, true);
  ASSERT_TRUE(p.textRenderer.KeyWait);
  InputState.MouseButtonPressed[0] = 1;
  UpdatePicture(p);
  EXPECT_FALSE(p.textRenderer.KeyWait);
  InputState = saved;
}

TEST_F(PictureStringTest, DelayedShowRunsWhenDue) {
  PictureCommandValues v = Text("AB", 7, 8);
  v.delay = 2;
  v.frames = 3;
  ShowStringPicture(1, 1, v);
  Picture& p = *FindPicture(1);
  ASSERT_EQ(p.queuedCommands.size(), 1u);
  EXPECT_EQ(p.queuedCommands[0].size(), 14u);
  EXPECT_TRUE(p.vacant);
  UpdatePicture(p);
  UpdatePicture(p);
  EXPECT_TRUE(p.vacant);
  UpdatePicture(p);
  EXPECT_FALSE(p.vacant);
  EXPECT_TRUE(p.isString);
  EXPECT_EQ(p.textRenderer.Text, "AB");
  EXPECT_EQ(p.targetX, 7);
  EXPECT_EQ(p.width, 20);
  EXPECT_TRUE(p.queuedCommands.empty());
}

TEST_F(PictureStringTest, MovesMeasureTheTextAgain) {
  ShowStringPicture(1, 1, Text("AB"));
  Picture& p = *FindPicture(1);
  p.textRenderer.Text = "ABCDE";
  PictureCommandValues move = KeepingMove();
  move.x = 30;
  MovePicture(p, move);
  EXPECT_EQ(p.width, 50);
  EXPECT_EQ(p.targetX, 30);
}

TEST_F(PictureStringTest, DrawingGoesThroughThePicturesRenderer) {
  ShowStringPicture(1, 1, Text("AB"));
  Picture& p = *FindPicture(1);
  for (int i = 0; i < 3; ++i) UpdatePicture(p);
  DrawPicture(p, true);
  std::string drawn;
  for (const std::string& t : DrawnTexts) drawn += t;
  EXPECT_EQ(drawn, "AB");
}

TEST_F(PictureStringTest, SaveRoundTripKeepsTheTextAndMeasuresIt) {
  ShowStringPicture(2, 2, Text("ABC"));
  SaveStream writer;
  writer.BeginMeasure();
  ASSERT_TRUE(WritePictureListToSave(GamePictures, writer));
  writer.BeginWrite(writer.position);
  ASSERT_TRUE(WritePictureListToSave(GamePictures, writer));
  GamePictures = PictureList{};
  SaveStream reader;
  reader.BeginRead(writer.buffer);
  ASSERT_TRUE(ReadPictureListFromSave(GamePictures, reader, true));
  ASSERT_EQ(GamePictures.pictures.size(), 1u);
  const Picture& p = GamePictures.pictures[0];
  EXPECT_TRUE(p.isString);
  EXPECT_FALSE(p.vacant);
  EXPECT_EQ(p.textRenderer.Text, "ABC");
  EXPECT_EQ(p.width, 30);
  EXPECT_EQ(p.textRenderer.Speed, 30.0);
}

// The text's value code is replaced by the variable's value.
TEST_F(PictureStringTest, TheCommandShowsTheExpandedText) {
  MakeVariableStoreGame(100);
  SetVariableById(Variables, 2000001, 12);
  EventCommand command;
  command.Arguments = {150, 2 << 4, 6, 0, 1, 1, 1, 255, 10, 20, 100, 0};
  command.Texts = {"[\\v[1]]"};
  EventInterpreter interp;
  interp.currentCommand = &command;
  CommandPicture(interp);
  VariableStoreDestroy(Variables);
  const Picture* p = FindPicture(6);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isString);
  EXPECT_EQ(p->textRenderer.Text, "[12]");
  EXPECT_EQ(p->targetX, 10);
  EXPECT_EQ(p->width, 40);
}

}  // namespace

// The picture command's decoding: ranges in either order, the colour word
// from three values, the zoom forms, moves over ranges with gaps, erases and
// the drop of delayed commands, and the watch lines of test play.
#include <gtest/gtest.h>

#include <vector>

#include "engine/data/EventCommand.h"
#include "engine/interpreter/CommandPicture.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/GameSettings.h"
#include "engine/base/TextUtil.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"
#include "tests/fixtures/PictureWorld.h"

namespace {

class CommandPictureTest : public PictureWorldTest {
 protected:
  void SetUp() override {
    PictureWorldTest::SetUp();
    // The show commands below name the picture "a.png", which is looked up under this path.
    world.files["/game/Data/a.png"] = {40, 20};
    VariableStoreInit(Variables);
  }
  // A show or move command: flag word, first number, frames 0, divisions
  // 1 x 1, pattern 1, opacity 255, X 10, Y 20, zoom 100, angle 0, then the
  // rest as given from argument 12 on.
  void Run(int32_t flags, int32_t first, std::vector<int32_t> rest = {}) {
    EventCommand command;
    command.Arguments = {150, flags, first, 0, 1, 1, 1, 255, 10, 20, 100, 0};
    command.Arguments.insert(command.Arguments.end(), rest.begin(), rest.end());
    command.Texts = {"a.png"};
    RunCommand(command);
  }
  // The interpreter is new for each call, so what one command leaves for the next is in the
  // globals, above all GamePictures.
  void RunCommand(EventCommand command) {
    EventInterpreter interp;
    interp.currentCommand = &command;
    CommandPicture(interp);
  }
  std::vector<int32_t> Numbers() const {
    std::vector<int32_t> numbers;
    for (const Picture& p : GamePictures.pictures) numbers.push_back(p.number);
    return numbers;
  }
};

constexpr int32_t kRange = 1 << 24;

TEST_F(CommandPictureTest, RangeInEitherOrderAndShortLists) {
  // The rest starts at argument 12, so 5 is argument 15, the other end of the range for a show or
  // a move. First number 7 and end 5 give 5, 6, 7 in ascending order.
  Run(kRange, 7, {0, 0x646464, 0, 5});
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{5, 6, 7}));
  ClearPictureList(GamePictures, false);
  Run(kRange, 7);  // no range operand: the single number
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{7}));
  const Picture& p = GamePictures.pictures[0];
  EXPECT_EQ(p.targetX, 10);
  EXPECT_EQ(p.targetY, 20);
  EXPECT_EQ(p.targetOpacity, 255);
}

TEST_F(CommandPictureTest, ColourFromThreeValuesAndZoomForms) {
  // Bit 25 in argument 13 moves the colour to arguments 16 to 18. There 100 is neutral and gives
  // 0, and the results are held to -255..255: 250 ends at 255 and -5 at -255.
  Run(0, 1, {0, (1 << 25), 0, 0, 250, 100, -5});
  const Picture& p = GamePictures.pictures[0];
  EXPECT_EQ(p.targetRed, 255);
  EXPECT_EQ(p.targetGreen, 0);
  EXPECT_EQ(p.targetBlue, -255);
  // Argument 10 is the zoom, 150, and argument 19 a second one, 70. Form 0 uses 150 for both axes,
  // 1 for the height, 2 for the width, and 3 takes the height from argument 19; 4 and 5 leave both
  // at 100.
  const struct {
    int32_t form;
    double zoomX, zoomY;
  } cases[] = {{0, 150, 150}, {1, 100, 150}, {2, 150, 100}, {3, 150, 70}, {4, 100, 100}, {5, 100, 100}};
  for (const auto& c : cases) {
    // The picture that p refers to goes away with the list, so p must not be read from here on.
    ClearPictureList(GamePictures, false);
    EventCommand command;
    command.Arguments = {150, c.form << 20, 1, 0, 1, 1, 1, 255, 0, 0, 150, 0, 0, 0x646464, 0, 0, 0, 0, 0, 70};
    command.Texts = {"a.png"};
    RunCommand(command);
    EXPECT_EQ(GamePictures.pictures[0].targetZoomX, c.zoomX) << c.form;
    EXPECT_EQ(GamePictures.pictures[0].targetZoomY, c.zoomY) << c.form;
  }
}

TEST_F(CommandPictureTest, MoveSkipsGapsAndRecordsWhere) {
  for (int32_t n : {1, 3}) Run(0, n);
  CurrentEventLocation = EventLocation{4, -1, 9};
  // The range 1..3 includes number 2, which was not shown. The move passes over it and does not
  // create it.
  EventCommand move;
  move.Arguments = {
      150, 1 | kRange | (15 << 8) | (1 << 16), 1, 0, 0, 0, PICTURE_KEEP, PICTURE_KEEP, 5, 0, 100, 0, 0, 0x1000000, 0,
      3};
  RunCommand(move);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 3}));
  for (const Picture& p : GamePictures.pictures) {
    EXPECT_EQ(p.targetX, 15);  // relative: 10 + 5
    EXPECT_EQ(p.movedMapEvent, 4);
    EXPECT_EQ(p.movedLine, 9);
  }
  // The location is global and would otherwise mark pictures moved by later tests.
  CurrentEventLocation = EventLocation{};
}

TEST_F(CommandPictureTest, EraseAndDrop) {
  for (int32_t n : {1, 2, 3}) Run(0, n);
  EventCommand later;
  // Argument 14 is the delay. With 30 the move does not act at once but joins the queue of picture
  // 2.
  later.Arguments = {150, 1, 2, 0, 0, 0, 1, 255, 50, 50, 100, 0, 0, 0x646464, 30};
  RunCommand(later);
  EXPECT_EQ(FindPicture(2)->queuedCommands.size(), 1u);
  EventCommand drop;
  // The range end sits at a different place for each operation: argument 3 for this drop, argument
  // 6 for the erase below, argument 15 for shows and moves.
  drop.Arguments = {150, 3 | kRange, 1, 3};
  RunCommand(drop);
  EXPECT_TRUE(FindPicture(2)->queuedCommands.empty());
  EventCommand erase;
  // First number 3 and end 2 erase 2 and 3. The list is read after one picture update.
  erase.Arguments = {150, 2 | kRange, 3, 0, 0, 0, 2};
  RunCommand(erase);
  UpdatePictures();
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1}));
}

// Before it acts, the command writes one line for each watched number of its
// range, naming the operation and a delay.
TEST_F(CommandPictureTest, WatchedNumbersOfTheRangeAreLogged) {
  const int32_t language = UiLanguage;
  // The expected operation names are those of language 0, so the setting is pinned here and put
  // back at the end.
  UiLanguage = 0;
  DebugWindowShown = 1;
  PictureWatchList = {2, 5, 9};
  CurrentEventLocation = EventLocation{3, -1, 12};
  // Builds the expected line in UTF-8 and converts it to the game's text encoding, the form
  // DebugText holds. The 3 and the 12 in it come from the location set above.
  const auto line = [](int32_t n, const std::string& operation) {
    const std::string text = "# PictureWatch=> " + std::to_string(n) + " <" + operation + ">\r\n     -->[MapEv3/12行]";
    return std::string(Utf8ToCodePage(text, CurrentGameSettings.TextEncodingLocale)) + "\r\n";
  };
  // Lines go by number, whether or not a picture exists: 9 is logged for the erase though it was
  // not shown. The first row covers 1..6 and so leaves 9 out. Operation 7 has no name and still
  // gets a line, and 4 is not watched.
  const struct {
    std::vector<int32_t> arguments;
    std::string logged;
  } cases[] = {
      {{150, kRange, 6, 0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 0x646464, 0, 1}, line(2, "New") + line(5, "New")},
      {{150, 1, 5, 0, 0, 0, 1, 255, 0, 0, 100, 0, 0, 0x646464, 5}, line(5, "Move(D5)")},
      {{150, 2 | kRange, 9, 0, 3, 0, 2}, line(2, "Delete(D3)") + line(5, "Delete(D3)") + line(9, "Delete(D3)")},
      {{150, 3 | kRange, 1, 4}, line(2, "Delay Reset")},
      {{150, 7, 5}, line(5, "")},
      {{150, 0, 4, 0, 1, 1, 1, 255, 0, 0, 100, 0}, ""},
  };
  for (const auto& c : cases) {
    DebugText.clear();
    EventCommand command;
    command.Arguments = c.arguments;
    command.Texts = {"a.png"};
    RunCommand(command);
    EXPECT_EQ(DebugText, c.logged) << c.arguments[1];
  }
  // With the debug window closed nothing is written, even though 5 is still on the watch list.
  DebugText.clear();
  DebugWindowShown = 0;
  EventCommand show;
  show.Arguments = {150, 0, 5, 0, 1, 1, 1, 255, 0, 0, 100, 0};
  show.Texts = {"a.png"};
  RunCommand(show);
  EXPECT_EQ(DebugText, "");
  PictureWatchList.clear();
  CurrentEventLocation = EventLocation{};
  UiLanguage = language;
}

}  // namespace

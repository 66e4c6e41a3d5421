// The variable operation plus on a small map world: character, map-position,
// game and picture properties combined into variables.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include <unistd.h>

#include "tests/fixtures/MapTestWorld.h"
#include "tests/fixtures/ReportCapture.h"

#include "engine/base/EngineGlobals.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/InputPoll.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/interpreter/DatabaseCommands.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapRenderer.h"
#include "engine/presentation/Pictures.h"

namespace {

// Variable n has the id V + n, and Var(n) reads the same variable directly from the store.
constexpr int32_t V = 2000000;
constexpr int kCharacter = 1, kPosition = 2, kGame = 3, kPicture = 4;

// The flag word: assignment code, kind, map-position property, extra bits.
int32_t Flags(int code, int kind, int position = 0, int32_t extra = 0) {
  return code << 8 | kind << 12 | position << 16 | extra;
}

// A plain tile n (32 and up) or an autotile n (1 to 31) as a layer stores it.
int32_t Stored(int32_t tile) { return tile >= 32 ? tile - 32 : (tile + 1) * 100000; }

class VariableOperationPlusTest : public testing::Test {
 protected:
  VariableOperationPlusTest() : world_(20, 15) {}
  void SetUp() override {
    SystemDatabase = Database(DATABASE_SYSTEM);
    SystemDatabase.Types.resize(24);
    for (size_t t = 14; t < 24; ++t) SystemDatabase.Types[t].Entries.resize(100);
    CommonEvents = MakeDefaultCommonEventList();
    CommonEvents.resize(1);
    VariableStoreInit(Variables);
    CurrentGameSettings.EditorVersion = 230;
    CurrentGameSettings.TextEncodingMode = 1;
    ClearDataReports();
    ReportInterpreterError = &RecordReport;
    savedLanguage_ = UiLanguage;
    UiLanguage = 0;
    savedTestPlay_ = TestPlay;
    // Makes event 4 the one that runs the command, which is what character number -1 refers to.
    interp_.mapEvent = 4;
    interp_.commonEvent = 2;
  }
  void TearDown() override {
    UiLanguage = savedLanguage_;
    TestPlay = savedTestPlay_;
    // The out-of-map report disarms itself after its first use, so it is armed again for the next
    // test.
    OutOfMapReportArmed = 1;
    ClearPictureList(GamePictures, false);
    InputState = InputStateRecord{};
  }
  // Runs one command (target variable 1 unless given); the variable after.
  int32_t Run(int32_t flags, int32_t a3 = 0, int32_t a4 = 0, int32_t target = V + 1) {
    command_.Arguments = {124, target, flags, a3, a4};
    interp_.currentCommand = &command_;
    EXPECT_EQ(CommandVariableOperationPlus(interp_), COMMAND_CONTINUE);
    return Var(1);
  }
  int32_t& Var(int32_t i) { return Variables.Sets[0][i]; }
  // Positions are kept in half cells, hence the doubling. Use the returned reference before adding
  // another event, because a growing list may move its elements.
  Game_Event& AddEvent(int32_t id, int32_t x, int32_t y) {
    Game_Event event;
    event.mapEvent.Id = event.characterId = id;
    event.cellX = 2 * x;
    event.cellY = 2 * y;
    CurrentMap.Events.push_back(std::move(event));
    return CurrentMap.Events.back();
  }

  MapTestWorld world_;
  EventInterpreter interp_;
  EventCommand command_;
  int32_t savedLanguage_ = 0;
  int savedTestPlay_ = 0;
};

TEST_F(VariableOperationPlusTest, CharacterPositionsWrapIntoTheMap) {
  // The map is 40 by 30 half cells. Column -2 wraps to 38, which is cell 19, and row 33 wraps to
  // 3, which is cell 1.
  Player.cellX = -2;
  Player.cellY = 33;
  const struct {
    int property;
    int32_t value;
  } cases[] = {{0, 19}, {2, 38}, {1, 1}, {3, 3}, {10, -3}, {23, 0}};
  for (const auto& c : cases) EXPECT_EQ(Run(Flags(0, kCharacter), -2, c.property), c.value) << c.property;
  // Property 10 does not simply echo the number asked for: the player, asked for as -2, answers
  // -3, and this follower, asked for as -3, answers -2.
  EXPECT_EQ(Run(Flags(0, kCharacter), -3, 10), -2);  // a follower
  EXPECT_EQ(Run(Flags(0, kCharacter), 99, 0), -1);   // no such event
  // No map yet: the modulos by 0 give -1.
  CurrentMap.Data.Info.Width = 0;
  CurrentMap.Data.Info.Height = 0;
  for (int property : {0, 1, 2, 3}) EXPECT_EQ(Run(Flags(0, kCharacter), -2, property), -1) << property;
}

TEST_F(VariableOperationPlusTest, EventPropertiesComeFromTheActivePage) {
  Game_Event& event = AddEvent(4, 3, 5);
  event.direction = 6;
  event.altitude = 12;
  event.attributeBytes = {7};
  // Pages count from 0 here but from 1 in property 12, which therefore reads 2. With no active
  // page, index -1, it reads 0.
  event.activePage = 1;
  event.page.ExtraValue = 44;
  event.page.ExtraBytes = {1, 2, 3};
  event.route.Commands.resize(2);
  event.route.Commands[1].Code = 9;
  // Property 20 reads the code of the route command at this index, here the 9 of the second
  // command.
  event.routeIndex = 1;
  event.pixelOffsetX = 5;
  event.pixelOffsetY = -6;
  const struct {
    int property;
    int32_t value;
  } withPage[] = {{0, 3}, {1, 5}, {4, 12}, {5, 6}, {8, 7}, {10, 4}, {12, 2}, {13, 44}, {14, 2}, {15, 3},
                  {18, 1}, {19, 1}, {20, 9}, {21, 5}, {22, -6}};
  for (const auto& c : withPage) EXPECT_EQ(Run(Flags(0, kCharacter), 4, c.property), c.value) << c.property;
  EXPECT_EQ(Run(Flags(0, kCharacter), -1, 10), 4);  // this event
  event.attributeBytes.clear();
  event.activePage = -1;
  event.route.Commands.clear();
  // The missing values differ by property: the emptied attribute bytes read -1, the page number 0.
  // Property 21 reads 0 although pixelOffsetX still holds 5.
  const struct {
    int property;
    int32_t value;
  } withoutPage[] = {{8, -1}, {12, 0}, {13, -1}, {14, 0}, {16, 0}, {17, 0}, {18, 0}, {19, 0}, {20, 0}, {21, 0}};
  for (const auto& c : withoutPage) EXPECT_EQ(Run(Flags(0, kCharacter), 4, c.property), c.value) << c.property;
  // Before version 230 property 13 reads the page's value even with no page active, so it gives 44
  // where the newer setting gave -1.
  CurrentGameSettings.EditorVersion = 229;
  EXPECT_EQ(Run(Flags(0, kCharacter), 4, 13), 44);
  EXPECT_EQ(Run(Flags(0, kCharacter), -2, 12), 0);  // the player has no page
}

// Every assignment against V = 7 and R = the map width (20), and the
// division and remainder by 0 (game property 11 reads 0).
TEST_F(VariableOperationPlusTest, AssignmentsCombineTheValueWithTheVariable) {
  // Codes 0 to 5 assign, add, subtract, multiply, divide and take the remainder: 7 - 20 is -13 and
  // 7 / 20 is 0. Code 15 leaves the variable alone. Division by 0 keeps the 7, while the remainder
  // by 0 stores 0.
  const struct {
    int code, property;
    int32_t value;
  } cases[] = {{0, 15, 20}, {1, 15, 27}, {2, 15, -13}, {3, 15, 140}, {4, 15, 0}, {5, 15, 7}, {6, 15, 20},
               {7, 15, 7},  {8, 15, 20}, {9, 15, 7},   {15, 15, 7},  {4, 11, 7}, {5, 11, 0}};
  for (const auto& c : cases) {
    // Each command overwrites the variable, so the left operand is set again for every row.
    Var(1) = 7;
    EXPECT_EQ(Run(Flags(c.code, kGame), c.property), c.value) << c.code;
  }
  // -2147483648 / -1 and its remainder, R = -1 from a missing character.
  Var(1) = INT32_MIN;
  EXPECT_EQ(Run(Flags(4, kCharacter), 99, 0), 2000000000);
  Var(1) = INT32_MIN;
  EXPECT_EQ(Run(Flags(5, kCharacter), 99, 0), 0);
  CurrentMap.MapNumber = 1234567;
  // Bit 0x1 limits the result to six digits either way: 1234567 is held at 999999, and -500000 -
  // 1234567 at -999999.
  EXPECT_EQ(Run(Flags(0, kGame, 0, 0x1), 0), 999999);
  Var(1) = -500000;
  EXPECT_EQ(Run(Flags(2, kGame, 0, 0x1), 0), -999999);
}

TEST_F(VariableOperationPlusTest, AnIndirectTargetNamesAnOrdinaryVariableBelowAMillion) {
  // The target's value 5 is below a million, so it means variable 5, which receives the map width
  // 20. Variable 9 only points there and keeps its 5. The full id V + 6 further down reaches
  // variable 6 in the same way.
  Var(9) = 5;
  Run(Flags(0, kGame, 0, 0x10), 15, 0, V + 9);
  EXPECT_EQ(Var(5), 20);
  EXPECT_EQ(Var(9), 5);
  Var(9) = V + 6;
  Run(Flags(0, kGame, 0, 0x10), 16, 0, V + 9);
  EXPECT_EQ(Var(6), 15);
}

TEST_F(VariableOperationPlusTest, MapPositionsReadTilesTagsFlagsAndEvents) {
  MapLayer* layers = CurrentMap.Data.Layers;
  // Layers are indexed by column, then row, so this is the cell at x 2, y 3. It gets plain tile 40
  // on the lowest layer and autotile 20 on the one above, and property 4 must report the upper
  // one.
  layers[0][2][3] = Stored(40);
  layers[1][2][3] = Stored(20);
  layers[0][4][3] = Stored(36);
  CurrentMap.TileTags.assign(64, 0);
  CurrentMap.TileTags[40] = 6;
  CurrentMap.TileTags[20] = 3;
  CurrentMap.TileFlags[40] = 0x10 | 0x200 | 0x80;
  // The erased event stands first on the same cell, so property 1 giving 9 shows that erased
  // events are passed over.
  AddEvent(8, 4, 3).erased = 1;
  AddEvent(9, 4, 3);
  // Rows with half set give half-cell coordinates: 5, 7 falls in cell 2, 3 and 8, 6 in cell 4, 3,
  // so they must match the whole-cell answers.
  const struct {
    int property, x, y;
    bool half;
    int32_t value;
  } cases[] = {
      {5, 2, 3, false, 40}, {6, 2, 3, false, 20}, {7, 2, 3, false, 0},  {4, 2, 3, false, 20},
      {4, 4, 3, false, 36}, {8, 2, 3, false, 6},  {9, 2, 3, false, 3},  {10, 2, 3, false, 0},
      {17, 2, 3, false, 1 | 4 | 16},              {18, 2, 3, false, 0}, {19, 2, 3, false, -1},
      {11, 2, 3, false, 0}, {16, 2, 3, false, 20}, {16, 4, 3, false, -1}, {1, 4, 3, false, 9},
      {1, 8, 6, true, 9},   {1, 2, 3, false, -1}, {3, 4, 3, false, 1},   {5, 5, 7, true, 40},
      {20, 2, 3, false, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Run(Flags(0, kPosition, c.property, c.half ? 0x20 : 0), c.x, c.y), c.value)
        << c.property << " at " << c.x << "," << c.y;
  // The autotile parts come from the scene's map renderer.
  MapRenderer renderer;
  renderer.Layers = &CurrentMap;
  // Autotiles count from 1 but this array from 0, so autotile 20 uses entry 19.
  renderer.AutotileFrames[20 - 1] = 3;
  SceneMapRenderer = &renderer;
  EXPECT_EQ(Run(Flags(0, kPosition, 13), 2, 3), 3);  // part 2: the frame count of autotile 20
  // The renderer is a local object, so the global pointer is cleared before it goes out of scope.
  SceneMapRenderer = nullptr;
  // Older games number tiles without the upper autotiles.
  CurrentGameSettings.EditorVersion = 229;
  EXPECT_EQ(Run(Flags(0, kPosition, 6), 2, 3), -1);
  EXPECT_EQ(Run(Flags(0, kPosition, 5), 2, 3), 24);
  EXPECT_EQ(Run(Flags(0, kPosition, 16), 2, 3), -1);
  EXPECT_EQ(LastRuntimeError.Count, 0);
}

TEST_F(VariableOperationPlusTest, APositionOutsideTheMapIsReportedOnceInTestPlay) {
  TestPlay = 1;
  EXPECT_EQ(Run(Flags(0, kPosition, 5, 0x20), 39, 29), 0);  // the last half cell: inside
  EXPECT_EQ(LastRuntimeError.Count, 0);
  // Columns run from 0 to 19, so 20 is the first one outside.
  Run(Flags(0, kPosition, 5), 20, 0);
  ASSERT_EQ(LastRuntimeError.Count, 1);
  EXPECT_EQ(LastRuntimeError.Text2, "指定した位置 X 20 Y 0  （マップ限界 X 20  Y 15）");
  Run(Flags(0, kPosition, 5), -1, 0);
  EXPECT_EQ(LastRuntimeError.Count, 1);
  // Arming the report again makes the next check depend on test play alone; a disarmed report
  // would stay silent in any mode.
  OutOfMapReportArmed = 1;
  TestPlay = 0;
  Run(Flags(0, kPosition, 5), -1, 0);
  EXPECT_EQ(LastRuntimeError.Count, 1);  // outside test play: no report
}

TEST_F(VariableOperationPlusTest, GamePropertiesReadTheRunningGame) {
  CurrentMap.MapNumber = 3;
  CurrentMap.Data.Info.TileSetNumber = 6;
  AddEvent(2, 3, 4);
  AddEvent(1, 3, 4);
  CurrentGameSettings.SettingBytes[17] = 103;
  // The first button is both down and newly pressed and reads 2 through property 7. The second is
  // only down and reads 1, and the third, untouched, reads 0.
  InputState.MouseButton[0] = InputState.MouseButtonPressed[0] = 1;
  InputState.MouseButton[1] = 1;
  InputState.MouseWheel = -2;
  // The pointer lies 5 pixels into column 3 and 20 into row 4, which properties 20 and 21 give as
  // 101 and 148. The events stand on that same cell.
  InputState.MouseX = 3 * 32 + 5;
  InputState.MouseY = 4 * 32 + 20;
  const struct {
    int property;
    int32_t value;
  } cases[] = {{0, 3},   {7, 2},   {8, 1},   {9, 0},   {10, -2}, {11, 0}, {12, 0},  {13, 1},  {14, 4},
               {15, 20}, {16, 15}, {17, 2},  {18, -1}, {19, -1}, {20, 101}, {21, 148}, {24, 5}, {25, 6},
               {26, 2},  {27, 0},  {1, -1},  {3, 0},   {5, 0}};
  for (const auto& c : cases) EXPECT_EQ(Run(Flags(0, kGame), c.property), c.value) << c.property;
  InputState.MouseY = 4 * 32 + 5;  // the upper half of the cell
  EXPECT_EQ(Run(Flags(0, kGame), 13), -1);
  // While a transfer is pending, property 0 already answers with the destination map 7 and not
  // with the current map 3.
  CurrentMap.PendingTransfer = 1;
  CurrentMap.TransferMap = 7;
  EXPECT_EQ(Run(Flags(0, kGame), 0), 7);
}

TEST_F(VariableOperationPlusTest, TheWorkingSetIsWhatTheProcessHoldsInMemory) {
  const int32_t read = Run(Flags(0, kGame), 22);
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  ASSERT_NE(file, nullptr);
  // The second number in statm is the resident size in pages, so it is multiplied by the page size
  // before becoming mebibytes. The two readings are taken at different moments, hence the
  // tolerance of 8.
  unsigned long long size = 0, resident = 0;
  ASSERT_EQ(std::fscanf(file, "%llu %llu", &size, &resident), 2);
  std::fclose(file);
  const long long mib = static_cast<long long>(resident * sysconf(_SC_PAGESIZE) / (1024 * 1024));
  EXPECT_GT(read, 0);
  EXPECT_NEAR(read, mib, 8);
  EXPECT_GT(Run(Flags(0, kGame), 23), 0);
}

TEST_F(VariableOperationPlusTest, PicturePropertiesAndOtherKinds) {
  Picture picture;
  picture.number = 3;
  picture.width = 40;
  GamePictures.pictures.push_back(picture);
  // The picture was added straight to the list, so the index has to be rebuilt before it can be
  // found by number.
  RebuildPictureIndex(GamePictures);
  EXPECT_EQ(Run(Flags(0, kPicture), 3, 2), 40);
  EXPECT_EQ(Run(Flags(0, kPicture), 4, 2), -1);
  // A missing picture does not answer -1 for every property: property 9 reads 0.
  EXPECT_EQ(Run(Flags(0, kPicture), 4, 9), 0);
  // Kinds outside 1 to 4 must store nothing. Code 0 would otherwise replace the 11 with whatever
  // value was read.
  for (int kind : {0, 5, 9, 15}) {
    Var(1) = 11;
    EXPECT_EQ(Run(Flags(0, kind), 15), 11) << kind;
  }
}

}  // namespace

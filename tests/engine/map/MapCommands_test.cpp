/*
 * Runs map command handlers one at a time, without a frame loop, and checks what they leave in the
 * map, the characters, the screen state or the interpreter. TransferCommandTest supplies a small
 * map, one event and the interpreter; the other fixtures build on it and add their own ways to
 * fill the argument list. Argument 0 is the command number and the rest are operands. A command
 * that needs later frames only records its request, so tests clear such state or step the scroll
 * by hand.
 */
#include <gtest/gtest.h>

#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapCommands.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/presentation/MaskScreen.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/EngineGlobals.h"

namespace {

class TransferCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = ChipSize;
    ChipSize = 32;
    VariableStoreInit(Variables);
    CurrentMap = MapState{};
    CurrentMap.MapNumber = 2;
    CurrentMap.Data.Info.Width = 20;
    CurrentMap.Data.Info.Height = 15;
    MapEvent event;
    // The event sits at index 0 but has number 5, so a handler that took the number for an index
    // would miss it.
    event.Id = 5;
    CurrentMap.Events.emplace_back(2, event);
    Player = Game_Player{};
    Player.direction = 4;
    EventInterpreterInit(interp_);
  }
  void TearDown() override {
    ChipSize = saved_;
    CurrentMap = MapState{};
    Player = Game_Player{};
  }
  // The list is a fixture member because interp_ keeps a pointer to it after the call returns.
  CommandResult Run(std::vector<int32_t> arguments) {
    commands_ = {EventCommand{}};
    commands_[0].Arguments = std::move(arguments);
    interp_.commands = &commands_;
    interp_.pc = 0;
    return CommandTransfer(interp_);
  }
  int saved_ = 0;
  EventInterpreter interp_;
  std::vector<EventCommand> commands_;
};

TEST_F(TransferCommandTest, APlayerTransferWaitsForTheFrameToCarryItOut) {
  EXPECT_EQ(Run({130, -1, 3, 4, 7}), COMMAND_DONE);  // the run loop then waits
  EXPECT_EQ(interp_.waitTime, 1);
  EXPECT_EQ(CurrentMap.PendingTransfer, 1);
  EXPECT_EQ(CurrentMap.TransferMap, 7);
  EXPECT_EQ(CurrentMap.TransferX, 6);  // cells into half cells
  EXPECT_EQ(CurrentMap.TransferY, 8);
  EXPECT_EQ(CurrentMap.TransferDirection, 4);
  EXPECT_EQ(Run({130, -1, 1, 1, -1}), COMMAND_WAIT);  // one is pending
  // No frame carries the transfer out here, so the request is dropped by hand to let the next one
  // in.
  CurrentMap.PendingTransfer = 0;
  EXPECT_EQ(Run({130, -1, 5, 9, -1, 0x01}), COMMAND_DONE);
  EXPECT_EQ(CurrentMap.TransferMap, 2);  // the current map
  EXPECT_EQ(CurrentMap.TransferX, 5);    // half cells already
}

// Target 5 is an event number, and the move happens inside the call, so nothing is left pending
// and no wait is set. An unknown target is passed over and the event goes on.
TEST_F(TransferCommandTest, ACharacterMovesAtOnce) {
  EXPECT_EQ(Run({130, 5, 3, 4, -1, 0x10}), COMMAND_CONTINUE);
  EXPECT_EQ(CurrentMap.Events[0].cellX, 6);
  EXPECT_EQ(CurrentMap.Events[0].cellY, 8);
  EXPECT_EQ(CurrentMap.PendingTransfer, 0);
  EXPECT_EQ(interp_.waitTime, 0);
  EXPECT_EQ(Run({130, 9, 3, 4, -1}), COMMAND_CONTINUE);  // no event 9: nothing
  EXPECT_EQ(Run({130, -1000, 3, 4, -1}), COMMAND_CONTINUE);
  EXPECT_EQ(CurrentMap.PendingTransfer, 0);
}

}  // namespace

namespace {

class ScrollCommandTest : public TransferCommandTest {
 protected:
  CommandResult Scroll(std::vector<int32_t> arguments) {
    commands_ = {EventCommand{}};
    commands_[0].Arguments = std::move(arguments);
    interp_.commands = &commands_;
    interp_.pc = 0;
    return CommandScrollScreen(interp_);
  }
};

TEST_F(ScrollCommandTest, DistancesLockAndTheWayBack) {
  // The inherited TearDown does not restore these three globals, so the test puts them back
  // itself.
  const int width = ScreenWidth, height = ScreenHeight, scale = DisplayScale;
  ScreenWidth = 640;
  ScreenHeight = 480;
  DisplayScale = 1;
  EXPECT_EQ(Scroll({281, 0x180, 3, 0}), COMMAND_DONE);
  // Distances are in quarter pixels: 3 tiles * 32 pixels * 4 = 384.
  EXPECT_EQ(CurrentMap.ScrollDistanceX, 384);
  EXPECT_EQ(CurrentMap.ScrollDirectionX, 6);
  EXPECT_EQ(interp_.scrollWait, 1);
  Scroll({281, 0x200, 0, -3});
  // With 0x200 the operand counts pixels, 3 * 4 = 12, and its sign goes into the direction, 8 for
  // up.
  EXPECT_EQ(CurrentMap.ScrollDistanceY, 12);
  EXPECT_EQ(CurrentMap.ScrollDirectionY, 8);
  // Cleared by hand so that the check after the lock shows that locking asks for no wait of its
  // own.
  interp_.scrollWait = 0;
  Scroll({281, 0x102});
  EXPECT_EQ(ScreenState.ScrollLock, 1);
  EXPECT_EQ(interp_.scrollWait, 0);
  Scroll({281, 3});
  EXPECT_EQ(ScreenState.ScrollLock, 0);
  // Back to the player on a map 40 tiles wide: the right edge is the map
  // less the view.
  CurrentMap.Data.Info.Width = 40;
  // This is the last half cell of 40 tiles. Centring on it would show ground past the edge, so the
  // scroll stops at 1280 - 640 = 640 pixels, or 2560 quarter pixels.
  Player.cellX = 79;
  Scroll({281, 1});
  EXPECT_EQ(CurrentMap.ScrollDistanceX, (40 * 32 - 640) * 4);
  // 20 tiles are 640 pixels, exactly the view's width, which leaves nothing to scroll.
  CurrentMap.Data.Info.Width = 20;
  Scroll({281, 1});
  EXPECT_EQ(CurrentMap.ScrollDistanceX, 0);
  ScreenWidth = width;
  ScreenHeight = height;
  DisplayScale = scale;
}

}  // namespace

namespace {

class MapSettingCommandTest : public TransferCommandTest {
 protected:
  CommandResult RunWith(CommandHandler handler, std::vector<int32_t> arguments) {
    commands_ = {EventCommand{}};
    commands_[0].Arguments = std::move(arguments);
    interp_.commands = &commands_;
    interp_.pc = 0;
    return handler(interp_);
  }
};

// The two low digits of the word are codes, not amounts: 0x023 gives power 8 and speed 4. The
// digit above them picks the axis, 0 for X and 1 for Y, while 2 stops both. The duration is the
// operand plus one, so 29 runs for 30 frames.
TEST_F(MapSettingCommandTest, ShakesStartAndStop) {
  EXPECT_EQ(RunWith(CommandScreenShake, {280, 0x023, 29}), COMMAND_DONE);
  EXPECT_EQ(CurrentMap.Shake[SHAKE_POWER_X], 8);
  EXPECT_EQ(CurrentMap.Shake[SHAKE_SPEED_X], 4);
  EXPECT_EQ(CurrentMap.Shake[SHAKE_DURATION_X], 30);
  EXPECT_EQ(CurrentMap.Shake[SHAKE_DIRECTION_X], 1);
  RunWith(CommandScreenShake, {280, 0x100, 99999});  // 100000 frames: no end
  EXPECT_EQ(CurrentMap.Shake[SHAKE_POWER_Y], 1);
  EXPECT_EQ(CurrentMap.Shake[SHAKE_DURATION_Y], 100000);
  RunWith(CommandScreenShake, {280, 0x200, 0});
  EXPECT_EQ(CurrentMap.Shake[SHAKE_DURATION_X], 0);
  EXPECT_EQ(CurrentMap.Shake[SHAKE_DURATION_Y], 0);
}

TEST_F(MapSettingCommandTest, TilesetChangeAndRoutesDuringBlocks) {
  TileSetList saved = TileSets;
  TileSet other;
  other.ImageNames[0] = "MapChip/Other.png";
  other.Flags = {0, 15};
  other.Tags = {0, 3};
  TileSets.Sets = {TileSet{}, other};
  RunWith(CommandTileSetChange, {241, 1});
  EXPECT_EQ(CurrentMap.TileSetFileNames[0], "MapChip/Other.png");
  EXPECT_EQ(CurrentMap.TileFlags, other.Flags);
  EXPECT_EQ(CurrentMap.TileSetFlags, other.Flags);
  EXPECT_EQ(CurrentMap.TileTags, other.Tags);
  RunWith(CommandTileSetChange, {241, 2});  // no such tileset: nothing
  EXPECT_EQ(CurrentMap.TileFlags, other.Flags);
  // The list is restored before the flags are reset below, so the reset has to work from the map's
  // own TileSetFlags copy.
  TileSets = saved;
  RunWith(CommandTileSetting, {240, 1, 0x20});  // editor chip 1: index 1
  RunWith(CommandTileSetting, {240, 9, 0x20});  // editor chip 9: index 33, beyond the table
  EXPECT_EQ(CurrentMap.TileFlags, (std::vector<int32_t>{0, 0x20}));
  RunWith(CommandTileSetting, {240, -1000000});
  EXPECT_EQ(CurrentMap.TileFlags, other.Flags);  // back to the tileset's
  RunWith(CommandRouteDuringBlock, {230});
  EXPECT_EQ(ScreenState.KeepMoving, 1);
  RunWith(CommandRouteDuringBlockOff, {231});
  EXPECT_EQ(ScreenState.KeepMoving, 0);
}

TEST_F(MapSettingCommandTest, TheAutotileOffsetModeRaisesTheChipByOne) {
  Variables.Sets[0].assign(10, 0);
  SetVariableById(Variables, 2000003, 20);  // a variable's chip 20 is shifted to 36
  // A literal chip 9 moves up by 24 to index 33, but a variable's chip 20 by only 16 to 36. Mode 1
  // then adds one to either; mode 2 acts like mode 0.
  const struct {
    int32_t mode, operand, index;
  } cases[] = {{0, 1, 1}, {1, 1, 2}, {0, 9, 33}, {1, 9, 34}, {0, 2000003, 36}, {1, 2000003, 37}, {2, 1, 1}};
  for (const auto& row : cases) {
    ScreenState.ScrollMode = row.mode;
    // The whole table is cleared and later compared, so a stray write to another index would show
    // as well.
    CurrentMap.TileFlags.assign(40, 0);
    RunWith(CommandTileSetting, {240, row.operand, 0x80});
    std::vector<int32_t> expected(40, 0);
    expected[static_cast<size_t>(row.index)] = 0x80;
    EXPECT_EQ(CurrentMap.TileFlags, expected) << "mode " << row.mode << " operand " << row.operand;
  }
  ScreenState.ScrollMode = 0;
}

}  // namespace

namespace {

class SetMapTileTest : public MapSettingCommandTest {
 protected:
  void Map(int32_t w, int32_t h) {
    CurrentMap.Data.Info.Width = w;
    CurrentMap.Data.Info.Height = h;
    CurrentMap.Data.ResizeLayers(w, h, MAP_EMPTY_TILE);
    CurrentMap.TileFlags.assign(64, 0);
  }
  int32_t At(int layer, int x, int y) { return CurrentMap.Data.Layers[layer][x][y]; }
  // The command counts layers from 1 and At from 0: what is set on layer 2 is read with At(1, x,
  // y).
  void Set(int32_t layer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t chip) {
    RunWith(CommandSetMapTile, {242, layer, x, y, w, h, chip});
  }
};

// An autotile is stored as (chip + 1) * 100000 plus four digits, for its upper left, upper right,
// lower left and lower right quarters. A digit is 0 when neither adjoining side is joined, 1 for
// only the tile above or below, 2 for only the tile beside, and 4 when both and the diagonal are
// joined. For tile (0, 0) the outside joins above and to the left, which gives 4, 1, 2, 0.
TEST_F(SetMapTileTest, ConnectionCodes) {
  Map(3, 3);
  CurrentMap.MapChanged = 0;
  Set(1, 0, 0, 1, 1, 3);
  EXPECT_EQ(At(0, 0, 0), 400000 + 4120);  // outside the map counts as joined
  EXPECT_EQ(CurrentMap.MapChanged, 0);    // no tileset refresh for a changed tile
  Map(3, 3);
  Set(1, 1, 1, 1, 1, 3);
  EXPECT_EQ(At(0, 1, 1), 400000);
  Map(5, 5);
  Set(2, 1, 1, 3, 3, 3);
  // Upper left corner of the block: nothing joins its first quarter, the right tile joins the
  // second, the tile below the third, and all three neighbours the last, hence 0214.
  EXPECT_EQ(At(1, 1, 1), 400000 + 214);
  EXPECT_EQ(At(1, 2, 2), 400000 + 4444);  // strictly inside: untouched
  EXPECT_EQ(At(1, 3, 3), 400000 + 4120);
  // Literal chip 16 becomes 16 + 24 = 40 and is stored as 40 - 32 = 8. The neighbours are recoded
  // too, so (1, 1) goes from 0214 to 0011.
  Set(2, 2, 1, 1, 1, 16);  // chip 40: a plain tile
  EXPECT_EQ(At(1, 2, 1), 8);
  EXPECT_EQ(At(1, 1, 1), 400000 + 11);  // no longer joined to the right
  // Chip 1 takes part in the recomputation, chip 0 does not.
  Map(3, 3);
  Set(1, 1, 1, 1, 1, 1);
  EXPECT_EQ(At(0, 1, 1), 200000);
  Map(3, 3);
  Set(1, 1, 1, 1, 1, 0);
  EXPECT_EQ(At(0, 1, 1), 100000 + 4444);
}

TEST_F(SetMapTileTest, RectanglesAreCutAndBadOperandsIgnored) {
  Map(3, 3);
  // A width of 99 from x = 1 is cut to columns 1 and 2 of the three.
  Set(3, 1, 0, 99, 1, 16);
  EXPECT_EQ(At(2, 1, 0), 8);
  EXPECT_EQ(At(2, 2, 0), 8);
  Set(4, 0, 0, 1, 1, 16);   // no layer 4
  Set(1, 3, 0, 1, 1, 16);   // x outside
  Set(1, 0, 0, 1, 1, 500);  // beyond the flag table
  EXPECT_EQ(At(0, 0, 0), MAP_EMPTY_TILE);
  // The map's width still says 3 while one column is left, so the handler must go by the layer's
  // real size.
  CurrentMap.Data.Layers[0].resize(1);  // layers smaller than the map: no write past them
  Set(1, 0, 0, 3, 3, 3);
  EXPECT_EQ(CurrentMap.Data.Layers[0].size(), 1u);
}

}  // namespace

namespace {

class PartyCommandTest : public MapSettingCommandTest {
 protected:
  void Party(std::vector<std::string> names) {
    // Member 1 is Player, and members 2 to 6 are party[0] to party[4]. The list must hold six
    // names, as the index is not checked.
    for (int n = 0; n < 6; ++n)
      (n == 0 ? static_cast<Game_Character&>(Player) : Player.party[n - 1]).SetGraphicName(names[n]);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names{Player.graphicName};
    for (const Game_Character& member : Player.party) names.push_back(member.graphicName);
    return names;
  }
  void Operate(int32_t word, int32_t member, const char* text = "") {
    commands_ = {EventCommand{}};
    commands_[0].Arguments = {270, word, member};
    commands_[0].Texts = {text};
    interp_.commands = &commands_;
    interp_.pc = 0;
    CommandPartyOperation(interp_);
  }
};

TEST_F(PartyCommandTest, MembersByTheirGraphics) {
  Party({"A", "B", "C", "D", "E", "F"});
  // Inserting moves the later members back by one and the sixth drops out, F here and E in the
  // next call.
  Operate(1, 2, "N");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "N", "B", "C", "D", "E"}));
  Operate(1, 6, "Z");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "N", "B", "C", "D", "Z"}));
  Operate(1, 1, "P");  // the player too: the moves stop at member 2
  EXPECT_EQ(Names(), (std::vector<std::string>{"P", "A", "N", "B", "C", "D"}));
  Party({"A", "", "B", "", "", ""});
  Operate(4 | (0 << 4), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "", "", "", ""}));
  Party({"A", "X", "B", "X", "", ""});
  // Removing by graphic empties both X places but leaves the gaps; closing them is the separate
  // operation 4 used above.
  Operate(3, 0, "X");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "", "B", "", "", ""}));
  // With operation 4, a second digit of 7 stores the six graphics, 1 empties them, and 8 brings
  // the stored ones back, gaps included.
  Operate(4 | (7 << 4), 0);
  Operate(4 | (1 << 4), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>(6, "")));
  Operate(4 | (8 << 4), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "", "B", "", "", ""}));
  ScreenState.SavedTexts.clear();
  ClearDataReports();
  // Member numbers run from 1 to 6, so 0 and 7 each add an error report.
  Operate(2, 0, "Q");
  EXPECT_EQ(LastRuntimeError.Count, 1);
  Operate(2, 7, "Q");
  EXPECT_EQ(LastRuntimeError.Count, 2);
  EXPECT_EQ(Names()[0], "A");
  // The command receives two backslashes and the stored name has one, so a doubled backslash in
  // the text stands for a single one.
  Operate(2, 1, "a\\\\b");
  EXPECT_EQ(Player.graphicName, "a\\b");
}

}  // namespace

namespace {

class EffectCommandTest : public MapSettingCommandTest {
 protected:
  // The word's low digit picks the kind of effect, 1 for characters, 2 for zoom and 3 for the
  // mask, and the next digit the operation within it.
  void Effect(int32_t word, int32_t frames, int32_t a, int32_t b, int32_t p1, int32_t p2, int32_t p3) {
    RunWith(CommandEffect, {290, word, frames, a, b, p1, p2, p3});
  }
};

TEST_F(EffectCommandTest, CharacterEffects) {
  Effect(1 | (0 << 4), 20, -2, 0, 250, -300, 0);
  // Each colour part is the operand plus 100, held within 0 to 200: 250 gives 200, -300 gives 0
  // and 0 gives 100.
  EXPECT_EQ(Player.flashColour, 200u * 65536u + 0u * 256u + 100u);
  EXPECT_EQ(Player.flashCounter, 20);
  Effect(1 | (1 << 4), 0, 5, 0, 4, 2, 3);
  EXPECT_EQ(CurrentMap.Events[0].shakeHalfPeriod, 1);  // at least one frame
  EXPECT_EQ(CurrentMap.Events[0].shakeCount, 3);
  Effect(1 | (6 << 4), 0, -3, 0, 12, 0, 0);
  EXPECT_EQ(Player.party[0].altitude, 12);
  Effect(1 | (6 << 4), 0, 9, 0, 12, 0, 0);  // no event 9: nothing
  EXPECT_EQ(CurrentMap.Events[0].altitude, 0);
}

TEST_F(EffectCommandTest, ZoomStartsFromWhatIsShown) {
  Effect(2, 30, 0, 0, 10, 20, 200);
  // 15 of 30 frames on the way from 100 to 200 give 150. The next zoom has to start there, or the
  // view would jump.
  for (int frame = 0; frame < 15; ++frame) CurrentMap.UpdateScroll();
  EXPECT_EQ(CurrentMap.ViewEffect[VIEW_CURRENT_ZOOM], 150);
  Effect(2, 10, 0, 0, 0, 0, 100);
  EXPECT_EQ(CurrentMap.ViewEffect[VIEW_START_ZOOM], 150);
  EXPECT_EQ(CurrentMap.ViewEffect[VIEW_START_X], 10);  // the centre shown now
  Effect(2, 10, 0, 0, 0, 0, 0);
  EXPECT_EQ(CurrentMap.ViewEffect[VIEW_TARGET_ZOOM], 1);
}

TEST_F(EffectCommandTest, MaskFlagsOverCharacterRanges) {
  interp_.mapEvent = 5;
  interp_.ownerMap = CurrentMap.MapNumber;
  // Negative targets name characters: -1 the running event, -2 the player, -3 to -7 the five
  // members. Event 5 is reached through -1, since its own number lies beyond the range's end at 3.
  Effect(3 | (7 << 4), 0, -7, 3, 0, 0, 0);
  EXPECT_EQ(Player.maskLayer, 1);
  for (const Game_Character& member : Player.party) EXPECT_EQ(member.maskLayer, 1);
  EXPECT_EQ(CurrentMap.Events[0].maskLayer, 1);  // the running event, number 5
  // The ends may come in either order; 3 to -2 leaves out -3, so the first member keeps its mask.
  Effect(3 | (8 << 4), 0, 3, -2, 0, 0, 0);
  EXPECT_EQ(Player.maskLayer, 0);
  EXPECT_EQ(Player.party[0].maskLayer, 1);
  Effect(3 | (9 << 4), 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(ScreenState.MapMask, 1);
  Effect(3 | (10 << 4), 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(ScreenState.MapMask, 0);
}

TEST_F(EffectCommandTest, MaskFillsAndTheResetReachTheMaskScreen) {
  MaskScreen = MaskScreenRecord{};
  Effect(3 | (4 << 4), 0, 0, 0, 0, 0, 0);  // filled whole, the layer made first
  EXPECT_EQ(MaskScreen.layerCreated, 1);
  ASSERT_EQ(MaskScreen.history.size(), 1u);
  EXPECT_EQ(MaskScreen.history[0][2], 1);
  Effect(3, 0, 0, 0, 0, 0, 0);  // pictures off the mask, then the mask reset to 0
  // The reset replaces the earlier fill instead of adding to it; the size is asserted because the
  // next line indexes the entry.
  ASSERT_EQ(MaskScreen.history.size(), 1u);
  EXPECT_EQ(MaskScreen.history[0][2], 0);
  MaskScreen = MaskScreenRecord{};
}

}  // namespace

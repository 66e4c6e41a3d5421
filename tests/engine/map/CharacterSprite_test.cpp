// Character sprites over a loaded-graphics list of stand-in handles: cell
// sizes by layout, the cell chosen by facing and movement, overlay checks,
// load retries, the bush split and finding the character again by its code.
#include "engine/map/CharacterSprite.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/data/GraphicList.h"
#include "engine/map/MapRenderer.h"
#include "engine/map/MapStateServices.h"
#include "engine/presentation/MaskScreen.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/EngineGlobals.h"
#include "engine/interpreter/SystemValues.h"
#include "tests/fixtures/LoadedGraphicsFixture.h"
#include "tests/fixtures/LibraryCallRecorder.h"

namespace {

// Keyed by the first handle of a registered image. The size hook reads it with operator[], so a
// handle that was not added counts as 0 x 0 and also gains an entry.
std::map<int, std::pair<int, int>> Sizes;
// One recorded library call. The meaning of a to d depends on what: "blend" holds mode and
// parameter, "part" holds x, y, source top row and height, "stretched" holds the two corners.
// Fields a call does not use are 0, so that whole records can be compared with ==.
struct Call {
  std::string what;
  int a, b, c, d, graph;
  bool operator==(const Call&) const = default;
};
// Filled in call order by the hooks from SetUp. Tests clear it just before the update they judge,
// and several depend on the order as well as on the content.
std::vector<Call> Calls;

// An image already in the loaded-graphics list, w x h pixels.
void AddLoaded(const std::string& name, int first, int cells, int w, int h) {
  // The w x h stored under the first handle is the size of the whole sheet, not of a cell: 288 x
  // 256 with 6 columns and 4 rows gives cells of 48 x 64.
  RegisterLoadedGraphic(name, first, cells);
  Sizes[first] = {w, h};
}

class CharacterSpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LibraryCalls.GetGraphHandleSize = [](int g, int* w, int* h) {
      *w = Sizes[g].first;
      *h = Sizes[g].second;
      return 0;
    };
    LibraryCalls.SetDrawBlending = [](int mode, int parameter) {
      Calls.push_back({"blend", mode, parameter, 0, 0, 0});
      return 0;
    };
    LibraryCalls.DrawGraphAt = [](int x, int y, int g, int) {
      Calls.push_back({"at", x, y, 0, 0, g});
      return 0;
    };
    // Source x, source width and the flags are dropped here, so a "part" record says nothing about
    // them. The tests that use it judge only the vertical split.
    LibraryCalls.DrawGraphPart = [](int x, int y, int, int sy, int, int h, int g, int, int, int) {
      Calls.push_back({"part", x, y, sy, h, g});
      return 0;
    };
    LibraryCalls.DrawGraphStretched = [](int x1, int y1, int x2, int y2, int g, int) {
      Calls.push_back({"stretched", x1, y1, x2, y2, g});
      return 0;
    };
    LibraryCalls.SetMaskLayerActive = [](int on) {
      Calls.push_back({"mask", on, 0, 0, 0, 0});
      return 0;
    };
    Sizes.clear();
    Calls.clear();
    // The list must start empty because tests name images by their position in it: the first
    // AddLoaded becomes entry 0, the second entry 1, and so on.
    LoadedGraphics = LoadedGraphicEntries{};
    ClearDataReports();
    CurrentGameSettings = GameSettings{};
    // This 3 also sets the column counts the tests expect: 3 for a plain sheet, 6 with the
    // diagonal half, 8 for layout 1 and 12 for layout 2.
    CurrentGameSettings.SettingBytes[7] = 3;  // three patterns
    ChipSize = 16;
    DataFolder = "";  // the images are named as they were registered
    DisplayScale = 1;
    ScreenWidth = 640;
    ScreenHeight = 480;
    CurrentMap = MapState{};
    // Two default events, so Event(0) and Event(1) are valid at the start of every test. Event
    // does no range check.
    CurrentMap.Events.resize(2);
    CharacterGraphicsChanged = 0;
  }
  // Drops the handles, the system values and the mask state a test may have set. The map, the
  // settings and the screen sizes are not put back; SetUp assigns them anew for each test of this
  // fixture.
  void TearDown() override {
    LoadedGraphics = LoadedGraphicEntries{};
    ScreenState = ScreenStateRecord{};
    MaskScreen = MaskScreenRecord{};
  }
  // The calls of one kind.
  static std::vector<Call> CallsOf(const std::string& what) {
    std::vector<Call> found;
    for (const Call& c : Calls)
      if (c.what == what) found.push_back(c);
    return found;
  }
  // Looks the event up on each call. A reference kept by a test would dangle once the test clears
  // or resizes CurrentMap.Events, which several do.
  Game_Character& Event(int i) { return CurrentMap.Events[size_t(i)]; }
  LibraryCallRecorder calls_;
};

TEST_F(CharacterSpriteTest, CellSizesFollowTheLayout) {
  AddLoaded("hero.png", 100, 24, 288, 256);
  AddLoaded("one.png", 200, 1, 40, 70);
  // The width is divided by the columns and the height by 4 rows: 288 / 8 = 36 and 256 / 4 = 64.
  // Layout -1 is a single image, so one.png keeps its full 40 x 70 and has one column.
  struct Case {
    const char* name;
    int16_t layout;
    uint8_t eight;
    int32_t width, height, columns;
  } cases[] = {
      {"hero.png", 0, 1, 48, 64, 6},  {"hero.png", 0, 0, 96, 64, 3}, {"hero.png", 1, 1, 36, 64, 8},
      {"hero.png", 2, 1, 24, 64, 12}, {"one.png", -1, 1, 40, 70, 1},
  };
  for (const Case& c : cases) {
    // A new sprite for each row has no size left from the row before. Event(0) is shared, so each
    // row sets all three of its graphic fields. The size must end up both in the sprite and in the
    // character.
    CharacterSprite sprite(0);
    Event(0).graphicName = c.name;
    Event(0).graphicLayout = c.layout;
    Event(0).eightDirGraphic = c.eight;
    DrawOverlayCharChips(sprite);
    EXPECT_EQ(sprite.CellWidth, c.width) << c.name << " layout " << c.layout;
    EXPECT_EQ(sprite.CellHeight, c.height) << c.name;
    EXPECT_EQ(sprite.Columns, c.columns) << c.name;
    EXPECT_EQ(Event(0).cellWidth, c.width);
    EXPECT_EQ(Event(0).cellHeight, c.height);
  }
}

TEST_F(CharacterSpriteTest, CellChoiceByFacingAndMovement) {
  // The cell is row x columns + column, with columns counted from 1. Facings 2, 4, 6 and 8 are
  // rows 0 to 3, so facing 8 with pattern 2 on 6 columns gives 3 x 6 + 3 = 21. A diagonal facing
  // adds 3 to reach the right half, but only when the sheet has one. In layout 1 a standing
  // character ignores its pattern and takes the first column.
  struct Case {
    int16_t layout, direction, pattern;
    uint8_t moving, eight;
    int32_t forced;
    int32_t cell;
  } cases[] = {
      {0, 2, 1, 0, 1, 0, 2},               // row 0
      {0, 8, 2, 0, 1, 0, 3 * 6 + 3},       // row 3
      {1, 4, 2, 0, 1, 0, 1 * 8 + 1},       // standing: the standing column
      {1, 4, 2, 1, 1, 0, 1 * 8 + 2 + 2},   // walking
      {0, 9, 0, 0, 1, 0, 3 * 6 + 3 + 1},   // facing 9: row 3, right half
      {0, 1, 1, 0, 1, 0, 0 + 3 + 2},       // facing 1: row 0, right half
      {0, 9, 0, 0, 0, 0, 3 * 3 + 1},       // no diagonal sheet: row 3 straight
      {2, 6, 1, 1, 1, 0, 2 * 12 + 2 + 3},  // layout 2 walking adds P
      {0, 2, 1, 0, 1, 5, 5},               // forced pattern 5 of 12 cells
      {0, 2, 1, 0, 1, 12, 2},              // beyond the cells: ignored
  };
  for (const Case& c : cases) {
    // Emptied for each row so that sheet.png is entry 0 again, as ImageEntry below states. The 12
    // registered cells are the bound for a forced pattern: 5 is taken as it is, 12 is not below 12
    // and the facing decides.
    LoadedGraphics = LoadedGraphicEntries{};
    AddLoaded("sheet.png", 100, 12, 288, 256);
    CharacterSprite sprite(0);
    // The fields that loading would fill are set by hand, so the choice of cell is tested without
    // any image being loaded or measured.
    sprite.ImageEntry = 0;
    sprite.AppliedLayout = c.layout;
    sprite.Columns = SheetColumns(c.layout, c.eight, 3);
    sprite.ShadowColumns = c.eight ? 6 : 3;
    Game_Character character;
    character.direction = c.direction;
    character.pattern = c.pattern;
    character.moving = c.moving;
    character.eightDirGraphic = c.eight;
    character.forcedPattern = c.forced;
    ChooseSpriteCells(sprite, character, 3);
    EXPECT_EQ(sprite.DrawnCell, c.cell) << "layout " << c.layout << " facing " << c.direction;
  }
}

TEST_F(CharacterSpriteTest, AWrongSizeOverlayIsReportedAndDroppedAlone) {
  AddLoaded("hero.png", 100, 24, 288, 256);
  AddLoaded("hat.png", 300, 24, 288, 256);
  // Only the width differs from the character's sheet, 300 against 288, and that alone is enough
  // to refuse the overlay.
  AddLoaded("big.png", 400, 24, 300, 256);
  CharacterSprite sprite(0);
  Event(0).graphicName = "hero.png";
  Event(0).eightDirGraphic = 1;
  Event(0).overlayChips = {"big.png", "hat.png", "missing.png"};
  Event(0).overlayChanged = 1;
  DrawOverlayCharChips(sprite);
  // One report for three chips: the wrong size is reported, while the chip that cannot be found
  // adds nothing to the count.
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_EQ(LastRuntimeError.Text2, "big.png");
  // The refused name is blanked in its slot and not removed, so the chips after it keep their
  // positions.
  EXPECT_EQ(Event(0).overlayChips[0], "");
  // Values are positions in the loaded list (hero 0, hat 1, big 2), and -1 marks a slot with
  // nothing to draw.
  EXPECT_EQ(sprite.OverlayEntries, (std::vector<int32_t>{-1, 1, -1}));
  EXPECT_EQ(sprite.LoadFailed, 0);  // the missing chip leaves the character drawn
  EXPECT_EQ(Event(0).overlayChanged, 0);
}

TEST_F(CharacterSpriteTest, AFailedSheetIsTriedAgainAtTheNextChange) {
  CharacterSprite sprite(0);
  Event(0).graphicName = "later.png";
  DrawOverlayCharChips(sprite);
  EXPECT_EQ(sprite.LoadFailed, 1);
  // Registered before hero.png, so later.png takes entry 0 and hero.png entry 1. An ImageEntry of
  // 1 therefore shows that the sprite took the new name and not the one that failed.
  AddLoaded("later.png", 100, 12, 288, 256);
  Event(0).graphicName = "hero.png";
  AddLoaded("hero.png", 200, 12, 288, 256);
  DrawOverlayCharChips(sprite);
  EXPECT_EQ(sprite.LoadFailed, 0);
  EXPECT_EQ(sprite.ImageEntry, 1);
}

TEST_F(CharacterSpriteTest, ShadowsNeedTheSettingAndANumber) {
  AddLoaded("hero.png", 100, 24, 288, 256);
  for (uint8_t setting : {0, 1})
    for (uint8_t shadow : {uint8_t{255}, uint8_t{0}}) {
      CurrentGameSettings.SettingBytes[5] = setting;
      CharacterSprite sprite(0);
      Event(0).graphicName = "hero.png";
      Event(0).attributeBytes = {shadow};
      // -1 matches neither shadow number under test, so each round has a change to apply. The
      // number is noted as applied even when the setting is off or no shadow image results.
      Event(0).appliedShadow = -1;
      DrawOverlayCharChips(sprite);
      EXPECT_EQ(sprite.ShadowEntry, -1);  // the shadow list names no file here
      EXPECT_EQ(Event(0).appliedShadow, shadow);
    }
}

TEST_F(CharacterSpriteTest, SpritesFindTheirCharacterByCode) {
  // Codes from 0 up are positions in the event list. Party codes count down from
  // SPRITE_CODE_FIRST_PARTY, so minus 4 is party[4], the last one. A code past either end gives
  // null, which callers must expect.
  EXPECT_EQ(SpriteCharacter(1), &Event(1));
  EXPECT_EQ(SpriteCharacter(2), nullptr);
  EXPECT_EQ(SpriteCharacter(SPRITE_CODE_PLAYER), &Player);
  EXPECT_EQ(SpriteCharacter(SPRITE_CODE_FIRST_PARTY - 4), &Player.party[4]);
  EXPECT_EQ(SpriteCharacter(SPRITE_CODE_FIRST_PARTY - 5), nullptr);
  // The event list rebuilt (as a loaded save does): the sprite follows.
  AddLoaded("hero.png", 100, 24, 288, 256);
  // The sprite is made for code 1 while the old list exists. Clearing the list destroys that
  // event, so Update has to look the code up again and write itself into the new event's sprite
  // field.
  CharacterSprite sprite(1);
  CurrentMap.Events.clear();
  CurrentMap.Events.resize(3);
  Event(1).graphicName = "hero.png";
  sprite.Update();
  EXPECT_EQ(Event(1).sprite, &sprite);
  // Code 1 now names nobody, and Update has to return without touching a character.
  CurrentMap.Events.clear();
  sprite.Update();  // no character: nothing
}

TEST_F(CharacterSpriteTest, InABushTheLowerRowsAreDrawnFainter) {
  AddLoaded("hero.png", 100, 24, 288, 256);
  CurrentMap.MapNumber = 1;
  CurrentMap.Data.Info.Width = CurrentMap.Data.Info.Height = 4;
  CurrentMap.Data.ResizeLayers(4, 4, MAP_EMPTY_TILE);
  // Layer 0, tile (1, 1). Cells are half tiles of 8 pixels: cellX 2 puts the character's middle at
  // 16 + 8 = 24, and cellY 1 puts its foot line at 8 + 16 = 24, both inside the tile that spans 16
  // to 31.
  CurrentMap.Data.Layers[0][1][1] = 5;  // tile index 37 under the feet
  CurrentMap.TileFlags.assign(64, 0);
  CurrentMap.TileFlags[37] = TILE_BUSH;
  Event(0).graphicName = "hero.png";
  Event(0).eightDirGraphic = 1;
  Event(0).cellX = 2;
  Event(0).cellY = 1;
  // Positions are in quarter pixels, 32 to a cell at this tile size, so the character stands
  // exactly on its cell.
  Event(0).preciseX = 2 * 16 * 2;
  Event(0).preciseY = 1 * 16 * 2;
  CharacterSprite sprite(0);
  sprite.Update();
  ASSERT_TRUE(CharacterInBush(Event(0)));
  std::vector<Call> parts;
  for (const Call& c : Calls)
    if (c.what == "part" || c.what == "blend") parts.push_back(c);
  // An assertion and not an expectation: the indexes below subtract from an unsigned size and
  // would wrap round on a shorter list.
  ASSERT_GE(parts.size(), 4u);
  // Left edge and foot line of a 48 x 64 cell: half the width is 24. The lowest 8 rows are drawn
  // first at 255 / 3 = 85, from source row 56 to y - 8. Then the blend is set back to 255 for the
  // 56 rows above them, from source row 0 to y - 64. The two parts meet without gap or overlap, as
  // 56 + 8 = 64.
  const int x = sprite.ScreenX - 24, y = sprite.ScreenY;
  EXPECT_EQ(parts[parts.size() - 4], (Call{"blend", 1, 255 / 3, 0, 0, 0}));
  EXPECT_EQ(parts[parts.size() - 3], (Call{"part", x, y - 8, 56, 8, 100 + sprite.DrawnCell}));
  EXPECT_EQ(parts[parts.size() - 2], (Call{"blend", 1, 255, 0, 0, 0}));
  EXPECT_EQ(parts[parts.size() - 1], (Call{"part", x, y - 64, 0, 56, 100 + sprite.DrawnCell}));
  // A tile number beyond the flag table is no bush.
  CurrentMap.Data.Layers[0][1][1] = 90;
  EXPECT_FALSE(CharacterInBush(Event(0)));
  CurrentMap.TileFlags.clear();
  EXPECT_FALSE(CharacterInBush(Event(0)));
}

// Drawn after a highlighted sprite (whose second pass leaves additive
// blending), a character's shadow takes the character's own blend: its
// opacity, a third of it in a bush.
TEST_F(CharacterSpriteTest, TheShadowIsDrawnInTheCharactersOwnBlend) {
  AddLoaded("hero.png", 100, 24, 288, 256);
  AddLoaded("shadow.png", 300, 24, 288, 256);
  CurrentGameSettings.SettingBytes[5] = 1;
  CurrentMap.MapNumber = 1;
  CurrentMap.Data.Info.Width = CurrentMap.Data.Info.Height = 4;
  CurrentMap.Data.ResizeLayers(4, 4, MAP_EMPTY_TILE);
  CurrentMap.TileFlags.assign(64, 0);
  CurrentMap.TileFlags[37] = TILE_BUSH;
  // The blend expected when the shadow is drawn. Full opacity outside a bush uses mode 0, anything
  // else mode 1 with the reduced value. The bush divides by 3: 255 becomes 85 and 120 becomes 40.
  const struct {
    const char* name;
    int16_t opacity;
    bool bush;
    Call blend;
  } cases[] = {{"plain", 255, false, {"blend", 0, 255, 0, 0, 0}},
               {"fading", 120, false, {"blend", 1, 120, 0, 0, 0}},
               {"in a bush", 255, true, {"blend", 1, 85, 0, 0, 0}},
               {"fading in a bush", 120, true, {"blend", 1, 40, 0, 0, 0}}};
  for (const auto& c : cases) {
    CurrentMap.Data.Layers[0][1][1] = c.bush ? 5 : MAP_EMPTY_TILE;  // tile index 37 under the feet
    // New events for each case, so that no opacity or flash counter from the previous one is
    // carried over.
    CurrentMap.Events.clear();
    CurrentMap.Events.resize(2);
    Event(0).graphicName = Event(1).graphicName = "hero.png";
    Event(0).flashColour = 0xC8C8C8;  // +100 on every channel
    Event(0).flashCounter = 5;
    Event(0).flashDuration = 10;
    Event(1).opacity = c.opacity;
    Event(1).cellX = 2;
    Event(1).cellY = 1;
    Event(1).preciseX = Event(1).TargetX();
    Event(1).preciseY = Event(1).TargetY();
    // Event 0 flashes and is updated first, so its additive second pass is the blend in force when
    // the sprite of event 1 begins.
    CharacterSprite flashing(0), drawn(1);
    drawn.Update();         // its images settled
    // Has to come after the first Update, which settles the shadow. No shadow file is named here,
    // so loading would leave -1; entry 1 is shadow.png, registered second.
    drawn.ShadowEntry = 1;  // a shadow of 48 x 64 cells
    drawn.ShadowHalfCellWidth = 24;
    drawn.ShadowCellHeight = 64;
    Calls.clear();
    flashing.Update();
    drawn.Update();
    ASSERT_EQ(CharacterInBush(Event(1)), c.bush) << c.name;
    // Blending stays set until it is changed, so the last blend before the first stretched call is
    // the one the shadow was drawn with.
    std::vector<Call> before;  // the calls up to the shadow
    for (const Call& call : Calls) {
      if (call.what == "stretched") break;  // the cells are drawn plainly, the shadow stretched
      if (call.what == "blend") before.push_back(call);
    }
    ASSERT_FALSE(before.empty()) << c.name;
    // Without a stretched call the loop would run to the end and collect every blend. Fewer than
    // all of them means that it stopped at a shadow.
    ASSERT_LT(before.size(), CallsOf("blend").size()) << c.name << ": no shadow drawn";
    EXPECT_EQ(before.back(), c.blend) << c.name;
  }
}

TEST_F(CharacterSpriteTest, TheCharacterYShiftMovesTheCellAndItsShadowAfterCulling) {
  AddLoaded("hero.png", 100, 24, 288, 256);
  AddLoaded("shadow.png", 300, 24, 288, 256);
  CurrentGameSettings.SettingBytes[5] = 1;
  // Gives the value table its entries before Values[49] is written below. TearDown replaces the
  // whole screen state, so the shift ends with this test.
  SystemValueTableReset(ScreenState.SystemValues);
  Event(0).graphicName = "hero.png";
  Event(0).eightDirGraphic = 1;
  CharacterSprite sprite(0);
  sprite.Update();
  sprite.ShadowEntry = 1;  // a shadow of 48 x 64 cells
  sprite.ShadowHalfCellWidth = 24;
  sprite.ShadowCellHeight = 64;
  // A shift that would take the character off the screen still draws it:
  // the shift comes after the culling.
  for (int32_t shift : {0, 12, -30, 1000}) {
    ScreenState.SystemValues.Values[49] = shift;
    Calls.clear();
    sprite.Update();
    const std::vector<Call> cells = CallsOf("at"), shadows = CallsOf("stretched");
    ASSERT_EQ(cells.size(), 1u) << shift;
    ASSERT_EQ(shadows.size(), 1u) << shift;
    // ScreenY and ScreenZ stay free of the shift; it is added only to the coordinates drawn. Field
    // b is the top of the cell, 64 rows above the foot line, and field d is the lower edge of the
    // shadow.
    EXPECT_EQ(cells[0].b, sprite.ScreenY - 64 + shift) << shift;
    EXPECT_EQ(shadows[0].d, sprite.ScreenZ + shift) << shift;  // the shadow's foot line
  }
}

TEST_F(CharacterSpriteTest, EachCharacterSwitchesTheMaskWhileTheMaskScreenIsInUse) {
  AddLoaded("hero.png", 100, 24, 288, 256);
  Event(0).graphicName = "hero.png";
  struct Case {
    int32_t layer;
    uint8_t maskLayer;
    std::vector<Call> expected;
  };
  // With no mask layer there is no call at all, even for a character that asks for the mask. With
  // one, a character without the mask still makes its call with 0, since the switch holds from one
  // character to the next.
  const Case cases[] = {{0, 1, {}}, {1, 0, {{"mask", 0, 0, 0, 0, 0}}}, {1, 1, {{"mask", 1, 0, 0, 0, 0}}}};
  for (const Case& c : cases) {
    MaskScreen.layerCreated = c.layer;
    Event(0).maskLayer = c.maskLayer;
    CharacterSprite sprite(0);
    Calls.clear();
    sprite.Update();
    EXPECT_EQ(CallsOf("mask"), c.expected) << "layer " << c.layer << " mask " << int(c.maskLayer);
    ASSERT_FALSE(Calls.empty());
    if (!c.expected.empty()) {
      EXPECT_EQ(Calls.front().what, "mask");  // before anything is drawn
    }
  }
}

}  // namespace

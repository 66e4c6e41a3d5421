// Command 124: one value of the game world (a property of a character, of a
// map position, of a picture or of the running game) combined into a number
// variable with an assignment operator.
#include <algorithm>
#include <array>

#include "Source/Library/Main/VrSound.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/Database.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/DatabaseCommands.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/VariableOperation.h"
#include "engine/map/MapRenderer.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/map/MapUnits.h"
#include "engine/presentation/Pictures.h"
#include "engine/presentation/SoundManager.h"
#include "platform/kernel/Kernel.h"
#include "platform/psapi/Psapi.h"

// One-shot switch for ReportOutsideMap: the first position outside the map sets it to 0, and no
// code below sets it back to 1.
uint8_t OutOfMapReportArmed = 1;

namespace {

constexpr int32_t kResultClamp = 999999;
constexpr int32_t kFirstOrdinaryVariable = 2000000;
// These are the values of bits 12 to 15 of the command's flag word; ReadWorld relies on the range
// 1 to 4 having been checked before it is called.
constexpr int kKindCharacter = 1, kKindMapPosition = 2, kKindGame = 3, kKindPicture = 4;
constexpr int32_t kMiB = 1024 * 1024;

// Saturates instead of wrapping, so doubling a huge coordinate gives INT32_MAX and not a negative
// cell: 1500000000 * 2 becomes 2147483647.
int32_t ToInt32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// a mod m as the engine takes it (the sign of a); no map yet (m = 0) gives -1.
int32_t ModOrMinusOne(int64_t a, int64_t m) { return m == 0 ? -1 : static_cast<int32_t>(a % m); }

const GameSettings& Settings() { return CurrentGameSettings; }
bool OldTileNumbers() { return Settings().EditorVersion < 230 || Settings().TextEncodingMode == 0; }

// ------------------------------------------------------------ characters

bool IsFollower(const Game_Character& c) {
  // Membership is decided by address, so the reference must be to the element inside Player.party
  // itself; a copy of a follower is not recognised.
  return &c >= &Player.party[0] && &c < &Player.party[0] + PLAYER_FOLLOWER_COUNT;
}
const Game_Event* AsEvent(const Game_Character& c) { return dynamic_cast<const Game_Event*>(&c); }

// The active page of a map event, or none (always none for the party).
const EventPage* ActivePage(const Game_Character& c) {
  const Game_Event* event = AsEvent(c);
  return event && event->activePage >= 0 ? &event->page : nullptr;
}

bool HasRoute(const Game_Character& c) { return !c.route.Commands.empty(); }

bool NearScreen(const Game_Character& c) {
  // Screen positions are first reduced by the map's size in pixels. The remainder keeps its sign,
  // so a character just left of the screen stays at a small negative x. The margin is one chip on
  // the left, right and top and two chips below. With a 640 wide screen, scale 2 and chip 16, x
  // counts from -15 to 335. The scale is held at 1 or more to avoid a division by zero.
  const int64_t chip = ChipSize, scale = std::max(DisplayScale, 1);
  const int64_t spanX = int64_t{CurrentMap.GetWidth()} * chip, spanY = int64_t{CurrentMap.GetHeight()} * chip;
  const int64_t x = spanX > 0 ? c.ScreenX(false) % spanX : c.ScreenX(false);
  const int64_t y = spanY > 0 ? c.ScreenY(false) % spanY : c.ScreenY(false);
  return x > -chip && x < ScreenWidth / scale + chip && y > -chip && y < ScreenHeight / scale + 2 * chip;
}

// The meaning of the pattern depends on the graphic layout. Layout 1 counts from 1 and reports 0
// for a character that is not animating; layout 2 shifts by a settings byte, but just while
// animating; an unknown layout gives 0.
int32_t AnimationFrames(const Game_Character& c) {
  const bool animates = c.walkAnimation || c.stepAnimation || c.moving;
  const int32_t frames = c.pattern;
  switch (c.graphicLayout) {
    case 0: return frames;
    case 1: return animates ? frames + 1 : 0;
    case 2: return animates ? frames + Settings().SettingBytes[7] : frames;
    default: return 0;
  }
}

// The player and the followers are told apart by address before the event cast, and their fixed
// negative numbers cannot collide with non-negative event numbers.
int32_t OwnNumber(const Game_Character& c) {
  if (&c == &Player) return -3;
  if (IsFollower(c)) return -2;
  const Game_Event* event = AsEvent(c);
  return event ? event->mapEvent.Id : c.characterId;
}

int32_t PageValue(const Game_Character& c, int property) {
  // ActivePage gives none both for the party and for an event without an active page, so the event
  // cast below is what separates the two: the party reads 0 for all these properties.
  const EventPage* page = ActivePage(c);
  if (!AsEvent(c)) return 0;
  switch (property) {
    case 12: return page ? AsEvent(c)->activePage + 1 : 0;
    // Before editor version 230 the value is read from the event's page record even when no page
    // is active; from 230 on that case gives -1.
    case 13: return page || Settings().EditorVersion < 230 ? AsEvent(c)->page.ExtraValue : -1;
    default: {
      // Property 14 reads byte 1 and property 15 byte 2; a page with fewer than three extra bytes
      // gives 0 for both.
      const size_t byte = property == 14 ? 1 : 2;
      return page && page->ExtraBytes.size() >= 3 ? page->ExtraBytes[byte] : 0;
    }
  }
}

int32_t RouteValue(const Game_Character& c, int property) {
  // Without a route even the pixel offsets of properties 21 and 22 read as 0, whatever the
  // character holds.
  if (!HasRoute(c)) return 0;
  const bool running = c.routeIndex >= 0;
  switch (property) {
    case 18: return running ? 1 : 0;
    case 19: return running ? 1 : 4;
    case 20: {
      // A negative index means the route is not running; it is raised to 0 here so that the
      // conversion to size_t does not produce a huge number.
      const size_t at = static_cast<size_t>(std::max<int>(c.routeIndex, 0));
      return running && at < c.route.Commands.size() ? c.route.Commands[at].Code : 0;
    }
    case 21: return c.pixelOffsetX;
    default: return c.pixelOffsetY;
  }
}

int32_t CharacterProperty(const Game_Character* c, int property) {
  if (!c) return -1;
  const int64_t w = CurrentMap.GetWidth(), h = CurrentMap.GetHeight();
  // True just for a map event without an active page; the party has no pages and must not be
  // silenced by it.
  const bool noPage = AsEvent(*c) && !ActivePage(*c);
  switch (property) {
    // cellX counts half cells, hence the division. One map width is added so that a position up to
    // one width left of the map wraps to a positive cell: with width 20, cellX -2 gives (-1 + 20)
    // % 20 = 19, and cellX 45 gives (22 + 20) % 20 = 2.
    case 0: return ModOrMinusOne(c->cellX / 2 + w, w);
    case 1: return ModOrMinusOne(c->cellY / 2 + h, h);
    case 2: return ModOrMinusOne(int64_t{c->cellX} + 2 * w, 2 * w);
    case 3: return ModOrMinusOne(int64_t{c->cellY} + 2 * h, 2 * h);
    case 4: return c->altitude;
    case 5: return c->direction;
    case 6: return c->ScreenX(false);
    case 7: return c->ScreenY(false);
    case 8: return c->attributeBytes.empty() ? -1 : c->attributeBytes[0];
    case 9: return CurrentMap.GetTileTag(c->cellX, c->cellY);
    case 10: return OwnNumber(*c);
    case 11: return NearScreen(*c) ? 1 : 0;
    case 12:
    case 13:
    case 14:
    case 15: return PageValue(*c, property);
    case 16: return noPage ? 0 : AnimationFrames(*c);
    case 17:
      if (noPage) return 0;
      // A follower also counts as moving through movingBefore or pixelMoveActive; for the player
      // and for events just the moving flag decides.
      return (c->moving || (IsFollower(*c) && (c->movingBefore || c->pixelMoveActive))) ? 1 : 0;
    case 18:
    case 19:
    case 20:
    case 21:
    case 22: return RouteValue(*c, property);
    default: return 0;
  }
}

// ------------------------------------------------------------ map positions

struct Position {
  // x and y keep the unit of the command, half cells when half is set and whole cells otherwise,
  // while hx and hy are the same point in half cells: whole cell 7 has x 7 and hx 14. Map look-ups
  // take hx and hy, limits and event comparisons take x and y.
  int32_t x, y;    // as given
  int32_t hx, hy;  // half cells
  bool half;
};

// Tile numbers outside the tag table, negative ones included, have tag 0, so callers may pass
// whatever TileAt returns.
int32_t TagOfTile(int32_t tile) {
  return tile >= 0 && static_cast<size_t>(tile) < CurrentMap.TileTags.size() ? CurrentMap.TileTags[tile] : 0;
}

// Old games number their tiles without the sixteen autotiles 16 to 31.
int32_t AdjustedTile(int32_t tile) {
  if (!OldTileNumbers()) return tile;
  if (tile >= 16 && tile <= 31) return -1;
  return tile >= 32 ? tile - 16 : tile;
}

bool IsAutotile(int32_t tile) { return tile >= 1 && tile <= 31; }

int32_t TileTag(const Position& p) {
  // For half-cell positions up to editor version 202 the topmost layer with a nonzero tag wins; a
  // tag of 0 lets the layer below show through.
  if (p.half && Settings().EditorVersion <= 202) {
    for (int layer = 2; layer >= 0; --layer)
      if (const int32_t tag = TagOfTile(CurrentMap.TileAt(p.hx, p.hy, layer))) return tag;
    return 0;
  }
  return CurrentMap.GetTileTag(p.hx, p.hy);
}

int32_t LayerTag(const Position& p, int layer) {
  if (p.half) return TagOfTile(CurrentMap.TileAt(p.hx, p.hy, layer));
  // A whole cell covers two by two half cells, and its tag is the larger one of the two lower half
  // cells. Cell (3, 4) starts at half cell (6, 8), so (7, 9) and (6, 9) are read.
  const int32_t below = ToInt32(int64_t{p.hy} + 1);
  return std::max(TagOfTile(CurrentMap.TileAt(ToInt32(int64_t{p.hx} + 1), below, layer)),
                  TagOfTile(CurrentMap.TileAt(p.hx, below, layer)));
}

int32_t FirstEventAt(const Position& p) {
  // The first match in list order is returned, not the lowest number. In whole cells the halving
  // makes an event at cellX 6 or 7 match x 3.
  for (const Game_Event& event : CurrentMap.Events) {
    if (event.erased) continue;
    const bool here = p.half ? event.cellX == p.x && event.cellY == p.y : event.cellX / 2 == p.x && event.cellY / 2 == p.y;
    if (here) return event.mapEvent.Id;
  }
  return -1;
}

bool Blocked(const Position& p) {
  if (p.half) return !CurrentMap.IsCellPassable(p.hx, p.hy);
  // The settings byte picks the rule for whole cells: 0 tests the position itself, 1 also needs
  // the half cell above it to be passable, and any other value reports the cell as blocked.
  const uint8_t mode = Settings().SettingBytes[9];
  const bool here = CurrentMap.IsMovePassable(p.hx, p.hy, 0, 0);
  if (mode == 0) return !here;
  if (mode == 1) return !(here && CurrentMap.IsMovePassable(p.hx, ToInt32(int64_t{p.hy} - 1), 0, 0));
  return true;
}

int32_t TopTile(const Position& p) {
  // Layers 2 and 1 count when they hold a tile above 0; layer 0 is returned as it is, so the
  // result can still be 0 or lower.
  for (int layer = 2; layer > 0; --layer)
    if (const int32_t tile = CurrentMap.TileAt(p.hx, p.hy, layer); tile > 0) return tile;
  return CurrentMap.TileAt(p.hx, p.hy, 0);
}

const MapRenderer& TileRenderer() {
  static const MapRenderer none{};
  return SceneMapRenderer ? *SceneMapRenderer : none;
}

int32_t AutotilePart(const Position& p, int part) {
  // Looks for the topmost autotile among layers 2 and 1 and falls back to the tile of layer 0. The
  // layer is kept with the tile because the renderer needs both.
  int layer = 0;
  int32_t tile = CurrentMap.TileAt(p.hx, p.hy, 0);
  for (int l = 2; l > 0; --l) {
    const int32_t t = CurrentMap.TileAt(p.hx, p.hy, l);
    if (IsAutotile(t)) {
      layer = l;
      tile = t;
      break;
    }
  }
  if (!IsAutotile(tile)) return -1;
  const int32_t value = MapRendererGetTilePart(TileRenderer(), part, tile, p.hx, p.hy, layer, p.half);
  // Part 5, reached through property 16, is a tile number and so goes through the old numbering;
  // the other parts are passed on unchanged.
  return part == 5 ? AdjustedTile(value) : value;
}

int32_t MovementFlags(const Position& p, int layer) {
  const int32_t tile = CurrentMap.TileAt(p.hx, p.hy, layer);
  // Tile 0 and tiles outside the flag table have no flags and give -1, which differs from 0, a
  // tile with none of the five bits set.
  if (tile <= 0 || static_cast<size_t>(tile) >= CurrentMap.TileFlags.size()) return -1;
  const uint32_t w = static_cast<uint32_t>(CurrentMap.TileFlags[tile]);
  // Gathers bits 4, 8, 9, 6 and 7 of the tile's flags, in that order, into bits 0 to 4 of the
  // result. Flags 0x110 give 1 + 2 = 3, and flags 0x40 give 8.
  return static_cast<int32_t>(((w >> 4) & 1) | ((w >> 8) & 1) << 1 | ((w >> 9) & 1) << 2 | ((w >> 6) & 1) << 3 |
                              ((w >> 7) & 1) << 4);
}

int32_t MapPositionProperty(const Position& p, int property) {
  switch (property) {
    case 0: return TileTag(p);
    case 1: return FirstEventAt(p);
    case 2: return Blocked(p) ? 1 : 0;
    // IsEventAtCell takes whole cells, so a half-cell position is halved first; it is not asked
    // when the terrain already blocks.
    case 3: return Blocked(p) || IsEventAtCell(p.half ? p.x / 2 : p.x, p.half ? p.y / 2 : p.y) ? 1 : 0;
    case 4: return AdjustedTile(TopTile(p));
    case 5:
    case 6:
    case 7: return AdjustedTile(CurrentMap.TileAt(p.hx, p.hy, property - 5));
    case 8:
    case 9:
    case 10: return LayerTag(p, property - 8);
    case 17:
    case 18:
    case 19: return MovementFlags(p, property - 17);
    default: return property >= 11 && property <= 16 ? AutotilePart(p, property - 11) : 0;
  }
}

// A position outside the map is reported once in test play (editor 230
// and later); the property is read all the same.
void ReportOutsideMap(const Position& p) {
  // The limits are in the unit of the position: a map 20 cells wide allows x 0 to 19, or 0 to 39
  // in half cells.
  const int64_t unit = p.half ? 2 : 1;
  const int64_t limitX = CurrentMap.GetWidth() * unit, limitY = CurrentMap.GetHeight() * unit;
  if (p.x >= 0 && p.y >= 0 && p.x < limitX && p.y < limitY) return;
  if (OutOfMapReportArmed && TestPlay && Settings().EditorVersion >= 230)
    ReportInterpreterError(
        CatalogueText(u"【変数操作+】ﾃｽﾄﾌﾟﾚｲ専用ｴﾗｰ：指定した「位置」は画面外です (動作は可、このｴﾗｰは1度だけ表示されます)"),
        CatalogueFormat(u"指定した位置 X %d Y %d  （マップ限界 X %d  Y %d）", p.x, p.y, static_cast<int>(limitX),
                        static_cast<int>(limitY)),
        FormatErrorLocation());
  // Reached by every outside position, reported or not, so one that occurs outside test play also
  // uses up the single report.
  OutOfMapReportArmed = 0;
}

int32_t MapPosition(EventInterpreter& interp, const EventCommand& command, int32_t flags) {
  Position p{};
  p.x = EventInterpreterGetValue(interp, command.Argument(3));
  p.y = EventInterpreterGetValue(interp, command.Argument(4));
  // Bit 5 of the flags selects half cells and bits 16 to 23 the property. Flags 0x112020 are kind
  // 2, half cells and property 17, the movement flags of layer 0.
  p.half = (flags & 0x20) != 0;
  p.hx = p.half ? p.x : ToInt32(int64_t{p.x} * 2);
  p.hy = p.half ? p.y : ToInt32(int64_t{p.y} * 2);
  ReportOutsideMap(p);
  const int property = (flags >> 16) & 0xFF;
  return property < 20 ? MapPositionProperty(p, property) : 0;
}

// ------------------------------------------------------------ the game

int32_t PlayingNumber(int32_t number, int32_t listType) {
  // A number past the end of the list gives -1; negative numbers pass through unchanged.
  return number < GetDatabaseEntryCount(SystemDatabase, listType) ? number : -1;
}

int32_t MusicHandle(int kind) { return SoundManager.Music[kind].Current; }

int32_t PlayPosition(int kind) {
  // The MIDI player has no part in kind 1, so the check is limited to kind 0. Otherwise handle 0
  // means nothing is loaded, and 0 is returned without asking the sound library.
  if (kind == 0 && SoundManager.CurrentIsMidi) return MidiBgmPlaySample();
  const int32_t handle = MusicHandle(kind);
  return handle == 0 ? 0 : ToInt32(ViRer::GetSoundHandlePlaySample(handle));
}

int32_t PlayLength(int kind) {
  if (kind == 0 && SoundManager.CurrentIsMidi) return MidiBgmTotalTime();
  const int32_t handle = MusicHandle(kind);
  return handle == 0 ? 0 : ToInt32(ViRer::GetSoundHandlePlayTime(handle));
}

int32_t MouseButton(int button) {
  // The pressed state is tested before the held state, so a button for which both are set reads 2.
  if (InputState.MouseButtonPressed[button]) return 2;
  return InputState.MouseButton[button] ? 1 : 0;
}

// The map event whose cell holds the cursor (the lower half of the cell);
// the lowest number of several.
int32_t EventUnderMouse() {
  const int64_t chip = ChipSize;
  // The mouse position plus a quarter of the scroll value is wrapped into the map in pixels, and
  // event cells are turned into pixels to match. With chip 32 an event at cellX 6, cellY 8 is hit
  // for x 96 to 127 and y 144 to 159.
  const int64_t x = WrapIndex(int64_t{InputState.MouseX} + CurrentMap.ScrollX / 4, CurrentMap.GetWidth() * chip);
  const int64_t y = WrapIndex(int64_t{InputState.MouseY} + CurrentMap.ScrollY / 4, CurrentMap.GetHeight() * chip);
  int32_t found = -1;
  for (const Game_Event& event : CurrentMap.Events) {
    const int64_t left = int64_t{event.cellX / 2} * chip, top = int64_t{event.cellY / 2} * chip;
    const bool inside = x >= left && x < left + chip && y >= top + chip / 2 && y < top + chip;
    if (inside && (found < 0 || event.mapEvent.Id < found)) found = event.mapEvent.Id;
  }
  return found;
}

// The call the main interpreter runs deepest, or none while it is idle.
const EventInterpreter* DeepestMainCall() {
  if (MainInterpreter.commands == nullptr) return nullptr;
  // Follows the first child as long as it has commands. The result points into the live call
  // chain, so use it at once and do not keep it across a call that starts or ends.
  const EventInterpreter* at = &MainInterpreter;
  while (!at->children.empty() && at->children[0].commands != nullptr) at = &at->children[0];
  return at;
}

int32_t DeepestEvent(bool counter) {
  const EventInterpreter* call = DeepestMainCall();
  if (!call) return -1;
  if (counter) return call->commonEvent >= 0 || call->mapEvent >= 0 ? call->pc : -1;
  // Common events are set apart from map events by an offset: common event 12 gives 500012, map
  // event 12 gives 12.
  return call->commonEvent >= 0 ? 500000 + call->commonEvent : call->mapEvent;
}

int32_t WorkingSetMiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<int32_t>(counters.WorkingSetSize / kMiB);
}

int32_t AvailableMemoryMiB() {
  MEMORYSTATUSEX status{};
  // GlobalMemoryStatusEx fails unless dwLength holds the structure's size before the call.
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return ToInt32(static_cast<int64_t>(status.ullAvailPhys / kMiB));
}

int32_t LanguageNumber() {
  static constexpr std::array<int32_t, 11> kLanguages = {1, 1, 6, 5, 4, 2, 3, 0, 0, 0, 5};
  // The hundreds of the settings byte are dropped, so 102 selects entry 2 and gives 6; remainders
  // past the table give 0.
  const size_t at = Settings().SettingBytes[17] % 100;
  return at < kLanguages.size() ? kLanguages[at] : 0;
}

int32_t GameProperty(EventInterpreter& interp, int property) {
  switch (property) {
    // A transfer that has been ordered but not carried out already counts: its target map is
    // reported instead of the current one.
    case 0: return CurrentMap.PendingTransfer ? CurrentMap.TransferMap : CurrentMap.MapNumber;
    case 1: return PlayingNumber(ScreenState.BgmNumber, 1);
    case 2: return PlayingNumber(ScreenState.BgsNumber, 2);
    case 3:
    case 4: return PlayPosition(property - 3);
    case 5:
    case 6: return PlayLength(property - 5);
    case 7:
    case 8:
    case 9: return MouseButton(property - 7);
    case 10: return InputState.MouseWheel;
    case 13: return EventUnderMouse();
    // Properties 14 and 17 describe the interpreter running this command, while 18 and 19 describe
    // the deepest call of the main interpreter, which may be a different one.
    case 14: return interp.mapEvent;
    case 15: return CurrentMap.GetWidth();
    case 16: return CurrentMap.GetHeight();
    case 17: return interp.commonEvent;
    case 18: return DeepestEvent(false);
    case 19: return DeepestEvent(true);
    case 20: return InputState.MouseX;
    case 21: return InputState.MouseY;
    case 22: return WorkingSetMiB();
    case 23: return AvailableMemoryMiB();
    case 24: return LanguageNumber();
    case 25: return CurrentMap.Data.Info.TileSetNumber;
    case 26: return CurrentMap.EventCount();
    default: return 0;  // 11 and 12 are kept at 0
  }
}

int32_t PictureProperty(EventInterpreter& interp, const EventCommand& command) {
  // The property is taken literally from the command, while the picture number may be a variable.
  const int32_t property = command.Argument(4);
  if (Picture* picture = FindPicture(EventInterpreterGetValue(interp, command.Argument(3))))
    return GetPictureValue(*picture, property);
  // For a picture that does not exist, property 9 answers 0 and the others -1.
  return property == 9 ? 0 : -1;
}

int32_t ReadWorld(EventInterpreter& interp, const EventCommand& command, int32_t flags, int kind) {
  switch (kind) {
    case kKindCharacter:
      return CharacterProperty(EventInterpreterGetCharacter(interp, command.Argument(3)), command.Argument(4));
    case kKindMapPosition: return MapPosition(interp, command, flags);
    case kKindGame: return GameProperty(interp, command.Argument(3));
    default: return PictureProperty(interp, command);
  }
}

}  // namespace

// Unpacks the flag word, reads one value through ReadWorld and combines it with the target by way
// of AssignInteger. A kind outside 1 to 4 or an operator above 8 leaves the target untouched, and
// the event continues either way.
CommandResult CommandVariableOperationPlus(EventInterpreter& interp) {
  const EventCommand& command = *interp.currentCommand;
  const int32_t flags = command.Argument(2);
  const int kind = (flags >> 12) & 15;
  if (kind < kKindCharacter || kind > kKindPicture) return COMMAND_CONTINUE;
  int32_t target = command.Argument(1);
  // With bit 4 the target is indirect: the value of the named variable is itself the target. Small
  // numbers mean ordinary variables, so a value of 25 writes to 2000025.
  if (flags & 0x10) {
    target = EventInterpreterGetValue(interp, target);
    if (target < 1000000) target = kFirstOrdinaryVariable + target;
  }
  // The read comes before the operator check, so an outside position is still reported when the
  // operator is then refused.
  const int32_t r = ReadWorld(interp, command, flags, kind);
  const int code = (flags >> 8) & 15;
  if (code > 8) return COMMAND_CONTINUE;
  // Operators 0 and 8 do not fetch the target's old value and pass 0 instead.
  const int32_t v = code >= 1 && code <= 7 ? EventInterpreterGetValue(interp, target) : 0;
  int32_t out = 0;
  AssignInteger(v, r, 0, 0, code, out);
  // Bit 0 limits the combined result, not the value read, to the range -999999 to 999999.
  if (flags & 1) out = std::clamp(out, -kResultClamp, kResultClamp);
  EventInterpreterSetValue(interp, target, out);
  return COMMAND_CONTINUE;
}

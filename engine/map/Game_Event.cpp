/*
 * Runs a map event's pages, movement and start requests. Refresh picks the highest page whose
 * conditions hold and, if that is another page than before, copies its look, route, trigger and
 * commands into the event. Update is the frame: erase, base movement, the page's own movement,
 * touch tests, wrapping on a looping map, and last the parallel interpreter. Starting an ordinary
 * event means just raising startFlag, which the touch tests do only while the main interpreter is
 * idle. The random and approaching moves hand EventStep to the base class so that their steps test
 * for touch as well.
 */
#include "engine/map/Game_Event.h"

#include <algorithm>
#include <cstdlib>

#include "engine/data/GameSettings.h"
#include "engine/map/MapEventServices.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/map/MapUnits.h"
#include "engine/map/MoveRouteRun.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/Random.h"

namespace {

// Route option bits of a page.
constexpr uint8_t kOptionStepAnimation = 0x01;
constexpr uint8_t kOptionWalkAnimation = 0x02;
constexpr uint8_t kOptionDirectionFix = 0x04;
constexpr uint8_t kOptionPassThrough = 0x08;
constexpr uint8_t kOptionDrawAbove = 0x10;
constexpr uint8_t kOptionTall = 0x20;
constexpr uint8_t kOptionHalfHigher = 0x40;
constexpr uint8_t kOptionHalfLeft = 0x80;

int32_t Divisor() { return std::max(FrameDivisor, 1); }
bool AutonomousMovementRuns() { return MainInterpreterIdle() || ScreenState.KeepMoving; }

// The highest page whose conditions hold, or -1.
int32_t HoldingPage(const MapEvent& event) {
  for (int32_t p = static_cast<int32_t>(event.Pages.size()) - 1; p >= 0; --p)
    if (CheckEventPageConditions(event.Pages[static_cast<size_t>(p)], event.Id)) return p;
  return -1;
}

// Whether the player stands within the area around (x, y).
bool PlayerWithin(int64_t x, int64_t y, int64_t width, int64_t height, bool tallEvent) {
  // With both sizes 0 and an event at (10, 6), a player who is not tall must be on row 6 and
  // columns 9 to 11. A tall player widens the rows to 5 to 7, or to 5 and 6 if the event is tall
  // too.
  const int64_t t = Player.tallCollision ? 1 : 0, below = tallEvent ? 0 : t;
  return Player.cellY >= y - height - t && Player.cellY <= y + height + below && Player.cellX >= x - width - 1 &&
         Player.cellX <= x + width + 1;
}

// Brings a cell that glided off a looping axis back by whole map sizes.
void WrapAxis(int32_t& cell, int32_t& precise, int32_t cells) {
  if (cells < 1) return;
  // Cell and precise position move by the same distance, so a glide under way goes on unbroken.
  // With 40 cells and a ChipSize of 16, cell -1 at precise -20 becomes cell 39 at 1260, still 12
  // units from its stand.
  const int64_t stand = int64_t{cell} * ChipSize * 2;
  const bool offLow = cell < 0 && precise >= stand, offHigh = cell >= cells && precise <= stand;
  if (!offLow && !offHigh) return;
  const int64_t wrapped = ((int64_t{cell} % cells) + cells) % cells;
  precise = static_cast<int32_t>(int64_t{precise} + (wrapped - cell) * ChipSize * 2);
  cell = static_cast<int32_t>(wrapped);
}

}  // namespace

bool MainInterpreterIdle() { return MainInterpreter.commands == nullptr; }

Game_Event::~Game_Event() {
  for (std::unique_ptr<EventInterpreter>& interp : parallelInterpreter)
    if (interp) EventInterpreterDestroy(*interp);
}

Game_Event::Game_Event(int32_t mapIdValue, const MapEvent& event) : Game_Event(mapIdValue, event, CurrentMap) {}

Game_Event::Game_Event(int32_t mapIdValue, const MapEvent& event, const MapState& map)
    : mapId(mapIdValue), mapEvent(event) {
  characterId = event.Id;
  erased = 0;
  startFlag = 0;
  // Refresh returns early when no page holds, as activePage starts at -1 too, so the value set
  // here is then the one that stays.
  passThrough = 1;
  ClampCharacterIntoMap(*this, event.X, event.Y, 0, map);
  const int32_t holding = HoldingPage(mapEvent);
  // Without a holding page the first page still decides the half-chip shift. An event.X of 5 gives
  // cell 9, and the precise position is set to match so that no glide follows.
  const size_t first = holding >= 0 ? static_cast<size_t>(holding) : 0;
  if (first < mapEvent.Pages.size()) {
    const uint8_t options = mapEvent.Pages[first].Route.Options[4];
    if (options & kOptionHalfHigher) cellY = 2 * event.Y - 1, preciseY = TargetY();
    if (options & kOptionHalfLeft) cellX = 2 * event.X - 1, preciseX = TargetX();
  }
  Refresh();
}

int32_t Game_Event::TriggerWidth() const {
  return activePage >= 0 && page.ExtraBytes.size() >= 3 ? page.ExtraBytes[1] : 0;
}
int32_t Game_Event::TriggerHeight() const {
  return activePage >= 0 && page.ExtraBytes.size() >= 3 ? page.ExtraBytes[2] : 0;
}

void Game_Event::Refresh() {
  const int32_t chosen = erased ? -1 : HoldingPage(mapEvent);
  // An unchanged page leaves everything alone, above all a running parallel interpreter, a raised
  // startFlag and the progress of the route.
  if (chosen == activePage) return;
  startFlag = 0;
  parallelInterpreter.clear();
  if (chosen < 0) {
    activePage = -1;
    tileGraphic = -1;
    SetGraphicName("");
    SetOverlayChip("", 1);
    passThrough = 1;
    moveType = 0;
    triggerKind = 0;
    commands.clear();
    return;
  }
  page = mapEvent.Pages[static_cast<size_t>(chosen)];
  activePage = chosen;
  tileGraphic = page.TileGraphic;
  const uint8_t* route = page.Route.Options;
  if (!CurrentMap.ScrollSetup) {  // a reload of the game data keeps the appearance
    SetGraphicName(page.GraphicName);
    walkAnimation = (route[4] & kOptionWalkAnimation) ? 1 : 0;
    stepAnimation = (route[4] & kOptionStepAnimation) ? 1 : 0;
    opacity = page.Opacity;
    blendKind = page.BlendKind;
    moveType = route[0];
    moveSpeed = route[2];
    moveFrequency = route[3];
    animSpeed = route[1];
  }
  // The comparison is with the direction of the last applied page, not the present one. An event
  // that turned to 4 keeps facing 4 if both pages say 2, while a page that says 8 turns it.
  // Patterns work the same way below.
  if (page.Direction != pageDirection) {
    direction = pageDirection = page.Direction;
    directionBeforeEvent = 0;
  }
  if (page.Pattern != standingPattern) pattern = standingPattern = page.Pattern;
  // A forced route in progress is not cut short: the new page's route waits in savedRoute from its
  // start.
  if (routeActive) {
    savedRoute = page.Route;
    savedRouteIndex = 0;
  } else {
    this->route = page.Route;
    routeIndex = 0;
  }
  eraseCounter = eraseDuration = -1;
  tallCollision = (route[4] & kOptionTall) ? 1 : 0;
  directionFix = (route[4] & kOptionDirectionFix) ? 1 : 0;
  passThrough = (route[4] & kOptionPassThrough) ? 1 : 0;
  drawAbove = (route[4] & kOptionDrawAbove) ? 1 : 0;
  triggerKind = page.TriggerKind;
  commands = page.Commands;
  attributeBytes = page.ExtraBytes;
  stepSize = CurrentGameSettings.SettingBytes[8] == 1 ? 2 : 1;
  if (triggerKind == EVENT_TRIGGER_PARALLEL) {
    parallelInterpreter.push_back(std::make_unique<EventInterpreter>());
    EventInterpreterInit(*parallelInterpreter.back());
    EventInterpreterReset(*parallelInterpreter.back());
  }
  const bool startable = !commands.empty() && !Erasing();
  if (triggerKind == EVENT_TRIGGER_EVENT_TOUCH && MainInterpreterIdle() && jumpCounter <= 0 && startable &&
      PlayerWithin(cellX, cellY, TriggerWidth(), TriggerHeight(), tallCollision) && CanBeOverlapped())
    startFlag = 1;
  if (triggerKind == EVENT_TRIGGER_AUTO && startable) startFlag = 1;
}

// EventTouchAt demands false and EventOverlapCheck true, so an event that blocks the way starts by
// touch and one that can be walked on by overlap.
bool Game_Event::CanBeOverlapped() const {
  const bool overlappable = (graphicName.empty() && tileGraphic == -1) || passThrough;
  return overlappable && CurrentMap.IsMovePassable(cellX, cellY, 0, CurrentGameSettings.SettingBytes[8] + 1);
}

void Game_Event::EventTouchAt(int32_t x, int32_t y) {
  if (!MainInterpreterIdle() || triggerKind != EVENT_TRIGGER_EVENT_TOUCH) return;
  const int64_t t = Player.tallCollision ? 1 : 0;
  const int64_t h = TriggerHeight(), w = TriggerWidth();
  const bool within = Player.cellY >= y - h - t && Player.cellY <= y + h + t && Player.cellX >= x - w - 1 &&
                      Player.cellX <= int64_t{x} + w + 1;
  if (within && jumpCounter <= 0 && !CanBeOverlapped() && !commands.empty() && !Erasing()) startFlag = 1;
}

void Game_Event::EventOverlapCheck() {
  const bool startable = !commands.empty() && !Erasing();
  if (triggerKind == EVENT_TRIGGER_AUTO) {
    if (startable) startFlag = 1;
    return;
  }
  if (triggerKind != EVENT_TRIGGER_EVENT_TOUCH || !MainInterpreterIdle()) return;
  if (PlayerWithin(cellX, cellY, TriggerWidth(), TriggerHeight(), tallCollision) && jumpCounter <= 0 &&
      CanBeOverlapped() && startable)
    startFlag = 1;
}

bool Game_Event::StepInDirection(int32_t dir, bool turnFirst) {
  // The touch test looks at the cell the step aims for, so it runs before the step: direction 6
  // with stepSize 2 from (10, 4) tests (12, 4).
  if (!IsPassable(cellX, cellY, dir) || TriggerHeight() != 0)
    EventTouchAt(static_cast<int32_t>(cellX + int64_t{DirectionDx(dir)} * stepSize),
                 static_cast<int32_t>(cellY + int64_t{DirectionDy(dir)} * stepSize));
  return Game_Character::StepInDirection(dir, turnFirst);
}

namespace {
bool EventStep(Game_Character& c, int32_t dir, bool turnFirst) {
  return static_cast<Game_Event&>(c).StepInDirection(dir, turnFirst);
}
}  // namespace

void Game_Event::MoveRandom() { MoveRandomBy(&EventStep); }
void Game_Event::MoveTowardPlayer() { MoveTowardPlayerBy(&EventStep); }

void Game_Event::StepForward() {
  if (direction >= 1 && direction <= 9 && direction != 5) StepInDirection(direction, false);
}

void Game_Event::Update() {
  const int32_t t = Divisor();
  if (Erasing() && !erased) {
    // The counter is tested before it falls, so the event goes one Update after the counter
    // reached 0 or below. Until then opacity sinks evenly: from 255 with duration and counter 10,
    // one unit less gives 255 * 9 / 10 = 229.
    if (eraseCounter <= 0) {
      erased = 1;
      Refresh();
    }
    eraseCounter -= t;
    if (eraseDuration != -1)
      opacity = static_cast<int16_t>(int64_t{eraseStartOpacity} * eraseCounter / std::max(eraseDuration, 1));
  }
  Game_Character::Update();
  // The wait grows with the square of moveFrequency: at 3 the event moves once stopCounter is
  // above 180.
  if (AutonomousMovementRuns() && int64_t{moveFrequency} * moveFrequency * 20 < stopCounter) {
    const auto roll = [] { return static_cast<uint32_t>(RandomNext(0, 0)) % 6; };
    if (moveType == 1) {
      ExecuteEventMoveRoute(*this);
    } else if (moveType == 2) {
      const uint32_t r = roll();
      if (r <= 3)
        MoveRandom();
      else if (r == 4)
        StepForward();
      else
        stopCounter = 0;
    } else if (moveType == 3) {
      // On a looping axis the shorter way round counts: with 40 cells a difference of 35 becomes
      // 5. A player more than 19 cells away in all is ignored and the event wanders.
      const int64_t w2 = std::max(2 * CurrentMap.GetWidth(), 1), h2 = std::max(2 * CurrentMap.GetHeight(), 1);
      int64_t dx = std::llabs(int64_t{cellX} - Player.cellX), dy = std::llabs(int64_t{cellY} - Player.cellY);
      if (CurrentMap.LoopX) dx = std::min(dx % w2, w2 - dx % w2);
      if (CurrentMap.LoopY) dy = std::min(dy % h2, h2 - dy % h2);
      if (dx + dy > 19) {
        MoveRandom();
      } else {
        const uint32_t r = roll();
        if (r <= 3)
          MoveTowardPlayer();
        else if (r == 4)
          MoveRandom();
        else
          StepForward();
      }
    }
  }
  if (pixelMoveX != 0 && pixelMoveY != 0) {
    const int32_t x = pixelMoveX > 0 ? cellX + 1 : cellX - 1 + (pixelOffsetX >= 1 ? 1 : 0);
    const int32_t y = pixelMoveY > 0 ? cellY + 1 : cellY - 1 + (pixelOffsetY >= 1 ? 1 : 0);
    EventTouchAt(x, y);
  }
  if (CurrentMap.LoopX) WrapAxis(cellX, preciseX, 2 * CurrentMap.GetWidth());
  if (CurrentMap.LoopY) WrapAxis(cellY, preciseY, 2 * CurrentMap.GetHeight());
  EventOverlapCheck();
  if (!parallelInterpreter.empty() && !Erasing()) {
    EventInterpreter& interp = *parallelInterpreter.front();
    // A null commands pointer means the last run has ended, so the commands start over for as long
    // as the page stays. The interpreter is handed the address of this event's list.
    if (interp.commands == nullptr) EventInterpreterStart(interp, mapEvent.Id, -1, &commands);
    // The run may set another map up; this event then lives on retired
    // until the frame ends, and is touched no more here.
    const uint32_t generation = CurrentMap.EventGeneration;
    EventInterpreterRun(interp);
    if (generation != CurrentMap.EventGeneration) return;
  }
  // These belong to one frame; left set, they would repeat the touch test in the next.
  pixelMoveActive = pixelCellChanged = 0;
  pixelMoveX = pixelMoveY = 0;
  pixelDeltaX = pixelDeltaY = 0;
}

/*
 * Checks how an event is found in the current map's list by its number, and how a page's
 * conditions are judged for a given event. The list is a global that the test fills directly,
 * while the pages are built by hand and passed in.
 */
#include "engine/map/MapEventServices.h"

#include <gtest/gtest.h>

#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapStateServices.h"

namespace {

MapEvent EventNumbered(int32_t id) {
  MapEvent event;
  event.Id = id;
  return event;
}

TEST(MapEventServices, FindsEventsByNumberNotByPosition) {
  CurrentMapEvents = {EventNumbered(0), EventNumbered(3), EventNumbered(7)};
  EXPECT_EQ(FindMapEventIndex(0), 0);
  EXPECT_EQ(FindMapEventIndex(3), 1);
  EXPECT_EQ(FindMapEventIndex(7), 2);
  EXPECT_EQ(FindMapEventIndex(2), -1);
  EXPECT_EQ(FindMapEventIndex(-1), -1);
  CurrentMapEvents.clear();
  EXPECT_EQ(FindMapEventIndex(0), -1);
}

// Fills slot 2 and leaves the other slots unused, so a check that looked only at the first slot
// would be caught.
EventPage PageWith(uint8_t flags, int32_t id, int32_t value) {
  EventPage page;
  page.ConditionFlags[2] = flags;
  page.ConditionVariableIds[2] = id;
  page.ConditionValues[2] = value;
  return page;
}

// The variable stands on the left: {1, 6, 5} asks 6 > 5. Operator 7 wants all bits of the value
// present: 7 & 5 = 5 holds, 6 & 5 = 4 does not. 0x13 counts as 3, equality.
TEST(MapEventServices, ComparesEachUsedCondition) {
  // Literal IDs below 1000000 read as themselves.
  struct Case {
    uint8_t flags;
    int32_t x, y;
    bool holds;
  } cases[] = {
      {0, 1, 5, true},                       // unused
      {1, 6, 5, true},  {1, 5, 5, false},    // >
      {2, 5, 5, true},  {2, 4, 5, false},    // >=
      {3, 5, 5, true},  {3, 6, 5, false},    // =
      {4, 5, 5, true},  {4, 6, 5, false},    // <=
      {5, 4, 5, true},  {5, 5, 5, false},    // <
      {6, 4, 5, true},  {6, 5, 5, false},    // not equal
      {7, 7, 5, true},  {7, 6, 5, false},    // all bits
      {8, 5, 5, false}, {0x13, 5, 5, true},  // no such operator; high bits ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.flags) << " " << c.x << " " << c.y);
    EXPECT_EQ(CheckEventPageConditions(PageWith(c.flags, c.x, c.y), 0), c.holds);
  }
}

TEST(MapEventServices, EveryConditionMustHold) {
  EventPage page = PageWith(3, 5, 5);
  page.ConditionFlags[0] = 1;
  page.ConditionVariableIds[0] = 2;
  page.ConditionValues[0] = 1;
  EXPECT_TRUE(CheckEventPageConditions(page, 0));
  // Slot 0 goes from 2 > 1 to 2 > 2 while slot 2 still holds, so one failing slot fails the page.
  page.ConditionValues[0] = 2;
  EXPECT_FALSE(CheckEventPageConditions(page, 0));
}

TEST(MapEventServices, OwnSelfVariablesAreThoseOfTheGivenEvent) {
  VariableStoreInit(Variables);
  CurrentMap.MapNumber = 2;
  SetVariableById(Variables, 1000000 + 4 * 10 + 3, 9);  // event 4, slot 3
  // ID 1100003 means slot 3 of the event asked about: 1000043 for event 4, but 1000053, which was
  // not set, for event 5.
  const EventPage own = PageWith(3, 1100003, 9);
  EXPECT_TRUE(CheckEventPageConditions(own, 4));
  EXPECT_FALSE(CheckEventPageConditions(own, 5));
  // Another event's self variable is read as it is named.
  EXPECT_TRUE(CheckEventPageConditions(PageWith(3, 1000043, 9), 5));
  VariableStoreClear(Variables);
}

}  // namespace

/*
 * Builds parallel event slots by hand, passes them to CheckCommonEventTrigger and looks at which
 * interpreters remain in Running. The fixture first fills the globals that decide this: the common
 * event list, the variable store and the current map number. A slot carries just an event index
 * and its running interpreters, so repeated calls on one slot show starting, keeping and dropping.
 */
#include "engine/interpreter/CommonEventTrigger.h"

#include <gtest/gtest.h>

#include "engine/data/CommonEvent.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapStateServices.h"

namespace {

// Event 1 parallel always, event 2 parallel while map self variable
// 1000005 (map 1, event 0, slot 5) is >= 3 (operator 1), event 3 auto-start.
class CommonEventTriggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CommonEvents = MakeDefaultCommonEventList();
    CommonEvents.resize(4);
    for (int32_t i = 0; i < 4; ++i) CommonEvents[i].Number = i;
    CommonEvents[1].StartCondition = 3;
    // The lower hex digit 2 makes the event conditional, the upper digit 1 is its comparison
    // operator.
    CommonEvents[2].StartCondition = 0x12;
    CommonEvents[2].ConditionVariableId = 1000005;
    CommonEvents[2].ConditionValue = 3;
    CommonEvents[3].StartCondition = 1;
    VariableStoreInit(Variables);
    CurrentMap.MapNumber = 1;
  }
  void TearDown() override { VariableStoreClear(Variables); }
};

TEST_F(CommonEventTriggerTest, AlwaysParallelStartsOnceOnItsOwnEvent) {
  ParallelCommonEventSlot slot{1, {}};
  CheckCommonEventTrigger(slot);
  ASSERT_EQ(slot.Running.size(), 1u);
  EventInterpreter* first = slot.Running[0].get();
  EXPECT_EQ(first->commonEvent, 1);
  EXPECT_EQ(first->mapEvent, -1);
  EXPECT_EQ(first->commands, &CommonEvents[1].Commands);
  CheckCommonEventTrigger(slot);
  ASSERT_EQ(slot.Running.size(), 1u);
  EXPECT_EQ(slot.Running[0].get(), first);  // the running one is kept
}

TEST_F(CommonEventTriggerTest, ConditionalParallelFollowsItsVariable) {
  ParallelCommonEventSlot slot{2, {}};
  CheckCommonEventTrigger(slot);
  EXPECT_TRUE(slot.Running.empty());
  SetVariableById(Variables, 1000005, 3);
  CheckCommonEventTrigger(slot);
  ASSERT_EQ(slot.Running.size(), 1u);
  EXPECT_EQ(slot.Running[0]->commonEvent, 2);
  SetVariableById(Variables, 1000005, 2);
  CheckCommonEventTrigger(slot);
  EXPECT_TRUE(slot.Running.empty());
}

// Index 0 keeps the default start condition, 3 is auto-start, 4 is one past the four events and -1
// lies before them.
TEST_F(CommonEventTriggerTest, OtherKindsAndBadIndexesStartNothing) {
  for (int32_t index : {0, 3, 4, -1}) {
    ParallelCommonEventSlot slot{index, {}};
    CheckCommonEventTrigger(slot);
    EXPECT_TRUE(slot.Running.empty()) << index;
  }
}

}  // namespace

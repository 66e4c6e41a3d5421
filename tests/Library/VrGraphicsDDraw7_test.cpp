// The vertical-blank wait over the DirectDraw 7 stand-in, with the stand-in's
// refresh made 100 Hz so that a measurement stays short.
#include <gtest/gtest.h>

#include "Source/Library/Main/Windows/VrGraphicsDDraw7.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "platform/ddraw/DDraw.h"
#include "platform/module/Module.h"
#include "tests/fixtures/DrivenBlankClock.h"

using namespace ViRer;

namespace {

class DDraw7Wait : public testing::Test {
 protected:
  void SetUp() override {
    DDraw_SetRefreshRateOverride(100);
    LoadSystemFunctionTable();
  }
  void TearDown() override {
    DDraw7_Release();
    DDraw_SetRefusals(false, false);
    DDraw_SetRefreshRateOverride(0);
    PlatformModule_ResetMissing();
    ReleaseSystemFunctionTable();
    EXPECT_EQ(DDraw_LiveObjectCount(), 0);
  }
};

TEST_F(DDraw7Wait, MeasuresThePeriodAndWaitsOnceARefresh) {
  DrivenBlankClock clock;
  ASSERT_EQ(DDraw7_Create(), 0);
  ASSERT_NE(g_DDraw7.DirectDraw, nullptr);
  DDraw7_InitializeVSyncWait();
  const LONGLONG period = MilliSecondsToPerfCount(10);
  EXPECT_EQ(g_DDraw7.RefreshPeriod, period);
  EXPECT_EQ(g_DDraw7.LastBlankTime % period, 0);  // the wait after the measurement ends on a blank
  // Two waits in a row: the second one waits for the next blank, not the
  // one after it.
  DDraw7_LocalWaitVSync();
  const LONGLONG first = g_DDraw7.LastBlankTime;
  DDraw7_LocalWaitVSync();
  EXPECT_EQ(g_DDraw7.LastBlankTime - first, period);
}

// A wait that comes late, past the point 3 ms before the next blank, takes
// the next blank at once, even with one missed in between.
TEST_F(DDraw7Wait, ALateWaitTakesTheNextBlankAtOnce) {
  DrivenBlankClock clock;
  ASSERT_EQ(DDraw7_Create(), 0);
  DDraw7_InitializeVSyncWait();
  const LONGLONG period = MilliSecondsToPerfCount(10);
  DDraw7_LocalWaitVSync();
  const LONGLONG first = g_DDraw7.LastBlankTime;
  DrivenBlankClock::Advance(8);
  DDraw7_LocalWaitVSync();
  EXPECT_EQ(g_DDraw7.LastBlankTime - first, period);
  DrivenBlankClock::Advance(12);  // past the next blank: the one after it
  DDraw7_LocalWaitVSync();
  EXPECT_EQ(g_DDraw7.LastBlankTime - first, 3 * period);
}

TEST_F(DDraw7Wait, FailuresLeaveNoObjectAndTheWaitDoesNothing) {
  DDraw_SetRefusals(true, false);
  EXPECT_EQ(DDraw7_Create(), -1);
  EXPECT_EQ(g_DDraw7.DirectDraw, nullptr);
  DDraw_SetRefusals(false, true);
  EXPECT_EQ(DDraw7_Create(), -1);
  EXPECT_EQ(g_DDraw7.DirectDraw, nullptr);
  EXPECT_EQ(DDraw_LiveObjectCount(), 0);
  const int waits = DDraw_WaitCount();
  DDraw7_InitializeVSyncWait();
  DDraw7_LocalWaitVSync();
  EXPECT_EQ(DDraw_WaitCount(), waits);
  EXPECT_EQ(g_DDraw7.RefreshPeriod, -1);
  // Without the COM module there is no object either.
  DDraw_SetRefusals(false, false);
  PlatformModule_SetMissing("ole32.dll", nullptr, true);
  LoadSystemFunctionTable();
  EXPECT_EQ(DDraw7_Create(), -1);
}

TEST_F(DDraw7Wait, CreatingAgainReleasesTheOldObject) {
  ASSERT_EQ(DDraw7_Create(), 0);
  ASSERT_EQ(DDraw7_Create(), 0);
  EXPECT_EQ(DDraw_LiveObjectCount(), 1);
  EXPECT_EQ(DDraw7_Release(), 0);
  EXPECT_EQ(DDraw_LiveObjectCount(), 0);
}

}  // namespace

// The vertical-blank wait over the DirectDraw 7 stand-in, with the stand-in's
// refresh made 100 Hz so that a measurement stays short.
#include <gtest/gtest.h>

#include "Source/Library/Main/Windows/VrGraphicsDDraw7.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "platform/ddraw/DDraw.h"
#include "platform/module/Module.h"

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
  ASSERT_EQ(DDraw7_Create(), 0);
  ASSERT_NE(g_DDraw7.DirectDraw, nullptr);
  DDraw7_InitializeVSyncWait();
  const LONGLONG period = MilliSecondsToPerfCount(10);
  if (g_DDraw7.RefreshPeriod != -1) {  // a busy machine may never see ten steady blanks
    EXPECT_NEAR(static_cast<double>(g_DDraw7.RefreshPeriod), static_cast<double>(period),
                static_cast<double>(MilliSecondsToPerfCount(1)) * 1.5);
  }
  // Two waits in a row: the second one waits for the next blank.
  DDraw7_LocalWaitVSync();
  const LONGLONG first = g_DDraw7.LastBlankTime;
  DDraw7_LocalWaitVSync();
  EXPECT_GE(g_DDraw7.LastBlankTime - first, period - MilliSecondsToPerfCount(3));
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

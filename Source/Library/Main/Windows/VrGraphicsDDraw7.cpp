/*
 * Keeps one DirectDraw 7 object in g_DDraw7, used just to wait for the start of a vertical blank.
 * DDraw7_Create makes it, DDraw7_InitializeVSyncWait then times blanks to find the refresh period,
 * and DDraw7_LocalWaitVSync uses that period to sleep through most of a frame before blocking in
 * DirectDraw. Without the object neither of them waits. Time and sleep both pass through Now and
 * SleepMs, so a replaced clock governs measurement and wait alike.
 */
#include "Source/Library/Main/Windows/VrGraphicsDDraw7.h"

#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/ddraw/DDraw.h"

namespace ViRer {

DDRAW7_VSYNC_STATE g_DDraw7 = {nullptr, -1, 0};

namespace {

constexpr DWORD kCreateContext = 0x17;
constexpr int kMeasureBlanks = 60;
constexpr int kSteadyRun = 10;

const VSYNC_WAIT_CLOCK* g_Clock = nullptr;

LONGLONG Now() { return g_Clock ? g_Clock->Now() : GetSysPerformanceCounterValue(); }

void SleepMs(DWORD ms) {
  if (g_Clock)
    g_Clock->Sleep(ms);
  else
    g_WinAPI.SleepFunc ? g_WinAPI.SleepFunc(ms) : Sleep(ms);
}

void WaitForBlank() {
  g_DDraw7.DirectDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
  g_DDraw7.LastBlankTime = Now();
}

}  // namespace

int DDraw7_Create() {
  EnsureSystemFunctionTable();
  DDraw7_Release();
  WriteLogUTF16LE(u"DirectDraw オブジェクトの取得を行います....  ");
  void* object = nullptr;
  if (!g_WinAPI.CoCreateInstanceFunc ||
      FAILED(g_WinAPI.CoCreateInstanceFunc(CLSID_DirectDraw7, nullptr, kCreateContext, IID_IDirectDraw7, &object))) {
    WriteLogWithErrorCodeUTF16LE(0x1020001, u"オブジェクトの取得に失敗しました\n");
    return -1;
  }
  g_DDraw7.DirectDraw = static_cast<IDirectDraw7*>(object);
  WriteLogUTF16LE(u"成功\n");
  WriteLogUTF16LE(u"引き続き初期化処理... ");
  // An object made through CoCreateInstance must be initialized before its other methods work;
  // null selects the active display driver.
  if (FAILED(g_DDraw7.DirectDraw->Initialize(nullptr))) {
    WriteLogWithErrorCodeUTF16LE(0x1020002, u"DirectDrawオブジェクトの初期化に失敗しました\n");
    DDraw7_Release();
    return -1;
  }
  WriteLogUTF16LE(u"初期化に成功しました\n");
  // The window start-up of this system never asks to preserve the floating
  // point state, so DDSCL_FPUPRESERVE is never added.
  g_DDraw7.DirectDraw->SetCooperativeLevel(GetLibraryMainWindow(), DDSCL_NORMAL);
  return 0;
}

void DDraw7_InitializeVSyncWait() {
  g_DDraw7.RefreshPeriod = -1;
  if (g_DDraw7.DirectDraw) {
    const LONGLONG tolerance = MilliSecondsToPerfCount(1);
    WaitForBlank();
    LONGLONG previousTime = g_DDraw7.LastBlankTime, previousInterval = 0, sum = 0;
    int run = 0;
    for (int i = 0; i < kMeasureBlanks && run < kSteadyRun; ++i) {
      WaitForBlank();
      const LONGLONG interval = g_DDraw7.LastBlankTime - previousTime;
      const LONGLONG change = interval - previousInterval;
      // Ten intervals in a row must each lie within 1 ms of the one before. The first is compared
      // with 0 and so normally fails: at 60 Hz, 16.7 ms against 0 restarts the run.
      if (change > -tolerance && change < tolerance) {
        sum += interval;
        ++run;
      } else {
        sum = 0;
        run = 0;
      }
      previousTime = g_DDraw7.LastBlankTime;
      previousInterval = interval;
      if (run == kSteadyRun) g_DDraw7.RefreshPeriod = static_cast<LONGLONG>(static_cast<ULONGLONG>(sum) / run);
      SleepMs(5);
    }
  }
  DDraw7_LocalWaitVSync();
}

void DDraw7_LocalWaitVSync() {
  if (!g_DDraw7.DirectDraw) return;
  EnsureSystemFunctionTable();
  // At 60 Hz this is 16.7 - 3 = 13.7 ms after the last blank; the rest is left to the blocking
  // wait, as a sleep may overrun.
  const LONGLONG threshold =
      g_DDraw7.RefreshPeriod < 0 ? MilliSecondsToPerfCount(4) : g_DDraw7.RefreshPeriod - MilliSecondsToPerfCount(3);
  if (Now() - g_DDraw7.LastBlankTime >= threshold) {
    WaitForBlank();
    SleepMs(0);
    return;
  }
  SleepMs(0);
  while (Now() - g_DDraw7.LastBlankTime < threshold) SleepMs(1);
  WaitForBlank();
}

// Only the pointer is kept, so the clock must outlive its use.
void SetVSyncWaitClock(const VSYNC_WAIT_CLOCK* clock) { g_Clock = clock; }

int DDraw7_Release() {
  if (g_DDraw7.DirectDraw) g_DDraw7.DirectDraw->Release();
  g_DDraw7.DirectDraw = nullptr;
  return 0;
}

}  // namespace ViRer

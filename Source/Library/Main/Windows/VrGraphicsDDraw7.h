// The vertical-blank wait of the software flip and the Direct3D 9 present:
// a DirectDraw 7 object made only for it, the refresh period measured once,
// and a wait that sleeps until shortly before the next expected blank.
#pragma once

#include "platform/base/WinTypes.h"

struct IDirectDraw7;

namespace ViRer {

struct DDRAW7_VSYNC_STATE {
  IDirectDraw7* DirectDraw;
  LONGLONG RefreshPeriod;  // performance-counter units, -1 until measured
  LONGLONG LastBlankTime;  // just after the last wait
};
extern DDRAW7_VSYNC_STATE g_DDraw7;

// Makes (again) the object on the main window: 0, or -1 logged.
int DDraw7_Create();
// Measures the refresh period from up to 60 blanks, then waits for one.
void DDraw7_InitializeVSyncWait();
// Waits for the next vertical blank, sleeping until 3 ms before it.
void DDraw7_LocalWaitVSync();
int DDraw7_Release();

// The clock the measurement and the wait read, in performance-counter units,
// and the sleep they take; a test drives both through this (null: the
// performance counter and the system's Sleep).
struct VSYNC_WAIT_CLOCK {
  LONGLONG (*Now)();
  void (*Sleep)(DWORD milliSeconds);
};
void SetVSyncWaitClock(const VSYNC_WAIT_CLOCK* clock);

}  // namespace ViRer

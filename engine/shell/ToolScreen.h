// What the modal inspectors of test play share: the steps their waits run
// on, the darkened screen they draw over, the gauge of how far the listing
// has come and the count of passes a button stays held.
#pragma once

// The steps an inspector's wait runs on (the library's by default; a test
// gives a script of its own).
struct InspectorWaitSteps {
  int (*Pump)();  // not 0 once the window closed
  void (*Poll)();
  int (*Sleep)(int milliSeconds);
  int (*Flip)();
};
extern InspectorWaitSteps InspectorSteps;

// The length of one pass of a wait.
inline constexpr int INSPECTOR_PASS_MS = 16;

// The start of a pass: the window messages pumped and the input polled;
// false, with nothing polled, once the window closed.
bool BeginInspectorPass();

// Black at alpha 190 over the whole screen; blending off after.
void DarkenInspectorScreen();

// The gauge: a frame in (225, 225, 255) and inside it the share listed in
// (125, 125, 255), both at alpha 190; blending off after.
void DrawInspectorGauge(int left, int top, int right, int bottom, int fillLeft, int fillTop, int fillRight,
                        int fillBottom);

// The passes a button has been held: counted while it is down, 0 once it
// is let go.
struct HoldCounter {
  int passes = 0;
  // True when the count exceeds the limit.
  bool Count(bool down, int limit) {
    passes = down ? passes + 1 : 0;
    return passes > limit;
  }
};

/*
 * Supplies the parts from which the modal inspectors build their own loops: a replaceable table of
 * wait steps, and drawing through LibraryCalls. The drawing helpers set the blending themselves
 * and put it back to 0, 255, so they can be called between texts.
 */
#include "engine/shell/ToolScreen.h"

#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "engine/base/LibraryCalls.h"

namespace {

constexpr int kScreenAlpha = 190;

void PollInputState() { PollInput(InputState); }
int SleepMs(int ms) { return LibraryCalls.WaitMilliSeconds(ms); }

}  // namespace

InspectorWaitSteps InspectorSteps = {&ViRer::PumpWindowMessages, &PollInputState, &SleepMs, &ViRer::FlipDrawScreen};

// The pump comes first, so a closed window ends the pass before the input state is touched.
bool BeginInspectorPass() {
  if (InspectorSteps.Pump() != 0) return false;
  InspectorSteps.Poll();
  return true;
}

void DarkenInspectorScreen() {
  LibraryCalls.SetDrawBlending(1, kScreenAlpha);
  LibraryCalls.DrawRectangle(0, 0, ScreenWidth, ScreenHeight, LibraryCalls.MakeScreenColor(0, 0, 0), 1);
  LibraryCalls.SetDrawBlending(0, 255);
}

void DrawInspectorGauge(int left, int top, int right, int bottom, int fillLeft, int fillTop, int fillRight,
                        int fillBottom) {
  LibraryCalls.SetDrawBlending(1, kScreenAlpha);
  // The last argument 0 draws the outline only; the share below is filled with 1.
  LibraryCalls.DrawRectangle(left, top, right, bottom, LibraryCalls.MakeScreenColor(225, 225, 255), 0);
  LibraryCalls.DrawRectangle(fillLeft, fillTop, fillRight, fillBottom, LibraryCalls.MakeScreenColor(125, 125, 255), 1);
  LibraryCalls.SetDrawBlending(0, 255);
}

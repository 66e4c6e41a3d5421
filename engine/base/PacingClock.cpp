#include "engine/base/PacingClock.h"

#include "VrSystemWin.h"
#include "VrWindow.h"

namespace {

int LibraryNowMs() { return ViRer::GetTimeMilliSeconds(); }
int64_t LibraryNowUs() { return ViRer::GetTimeMicroSeconds(); }

}  // namespace

PacingClock FramePacingClock = {LibraryNowMs, LibraryNowUs, ViRer::WaitMilliSeconds, ViRer::PumpWindowMessages};

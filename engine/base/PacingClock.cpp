/*
 * Fills the frame pacing's clock with the library's time, wait, message pump and sleep functions.
 */
#include "engine/base/PacingClock.h"

#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace {

int LibraryNowMs() { return ViRer::GetTimeMilliSeconds(); }
int64_t LibraryNowUs() { return ViRer::GetTimeMicroSeconds(); }
void LibrarySleepUs(int64_t microSeconds) { ViRer::Thread_SleepMicroSeconds(microSeconds); }

}  // namespace

// The entries are positional. NowMs and Pump share one signature, so swapping them would still
// compile.
PacingClock FramePacingClock = {LibraryNowMs, LibraryNowUs, ViRer::WaitMilliSeconds, ViRer::PumpWindowMessages,
                                 LibrarySleepUs};

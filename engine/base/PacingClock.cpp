#include "engine/base/PacingClock.h"

#include "VrSystemWin.h"
#include "VrWindow.h"

namespace {

int LibraryNowMs() { return ViRer::GetTimeMilliSeconds(); }
int64_t LibraryNowUs() { return ViRer::GetTimeMicroSeconds(); }
void LibrarySleepUs(int64_t microSeconds) { ViRer::Thread_SleepMicroSeconds(microSeconds); }

}  // namespace

PacingClock FramePacingClock = {LibraryNowMs, LibraryNowUs, ViRer::WaitMilliSeconds, ViRer::PumpWindowMessages,
                                 LibrarySleepUs};

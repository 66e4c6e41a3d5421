// The steps of the library's start and end, and start and end functions
// they call.
#pragma once

#include <cstddef>

namespace ViRer {

struct LibraryStep {
  const char* name;
  int (*start)();
  int (*end)();
  int failureEndsStart;  // 1: a negative start result makes the library start fail
  int started;           // set when the start ran, cleared by the end
};

// In start order; the end order lists the step names (VrSystemWin_Init.cpp).
extern LibraryStep g_LibraryStartSteps[];
extern const std::size_t g_LibraryStartStepCount;
extern const char* const g_LibraryEndOrder[];
extern const std::size_t g_LibraryEndOrderCount;

int InitializeBaseImageModule();
int TerminateBaseImageModule();
int EnumerateDisplays();
int StartSoundConvert();
int EndSoundConvert();
int StartSoundSystem();
int EndSoundSystem();
int DeleteLibraryBgmHandle();
int InitializeMovieHandleManage();
int TerminateMovieHandleManage();
int CheckScreenSize();
int InitializeGraphicsSystem();
int TerminateGraphicsSystem();

}  // namespace ViRer

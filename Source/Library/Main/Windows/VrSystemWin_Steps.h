// The steps of the library's start and end.  The start and end functions
// of the modules not built yet are declared here; VrSystemWin_Steps.cpp
// gives each an empty body (remove its line there, and here, when the module
// defines the function itself).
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
int InitializeGraphicsSystem();
int TerminateGraphicsSystem();
int MDL_StartModule();
int MDL_EndModule();

}  // namespace ViRer

// The steps of the library's start and end.  Each module's start and end
// function is declared here; VrSystemWin_Steps.cpp gives an empty body for
// each module not built yet (remove its line there when the module defines
// the function itself).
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

int RegisterSoftImageHandleType();
int TerminateSoftImageHandleType();
int DeleteAllSoftImages();
int InitializeBaseImageModule();
int TerminateBaseImageModule();
int EnumerateDisplays();
int InputSystem_Initialize();
int InputSystem_Terminate();
int StartSoundConvert();
int EndSoundConvert();
int StartSoundSystem();
int EndSoundSystem();
int DeleteLibraryBgmHandle();
int InitializeMovieHandleManage();
int TerminateMovieHandleManage();
int InitializeGraphicsSystem();
int TerminateGraphicsSystem();
int InitializeKeyInputBuffer();
int TerminateKeyInputBuffer();
int SetupInitialDrawTargets();
int MDL_StartModule();
int MDL_EndModule();
int Live2D_Initialize();
int Live2D_Terminate();

}  // namespace ViRer

#if __has_include("VrWindow.h")
#include "VrWindow.h"
#else
#define VR_SYSTEM_WINDOW_STEPS_STUBBED 1
namespace ViRer {
int Window_CreateMainWindow();
void Window_DestroyMainWindow();
}  // namespace ViRer
#endif

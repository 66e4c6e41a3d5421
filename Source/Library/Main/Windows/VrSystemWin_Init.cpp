// Start and end of the library, and the settings made before start.
#include <cstring>

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrInputString.h"
#include "Source/Library/Main/VrLive2DCubism4.h"
#include "Source/Library/Main/VrModel.h"
#include "Source/Library/Main/Windows/VrInputWin.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMath.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/VrGraphics_SoftImage.h"
#include "Source/Library/Main/Windows/VrSystemWin_Steps.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

// Starts and ends the library by walking two tables of named steps. LibraryInitBody runs
// g_LibraryStartSteps from top to bottom and marks the steps it passes; LibraryTerminate walks
// g_LibraryEndOrder, finds each step by name and ends only marked ones, so it serves a full end as
// well as a start that broke off halfway. LibraryInit and LibraryEnd wrap these two in the
// library-wide lock. The setters refuse a change once the started mark is set.
LibraryState g_LibraryState;

namespace {

int StartSystemFunctionTable() { return EnsureSystemFunctionTable(); }
int EndSystemFunctionTable() {
  ReleaseSystemFunctionTable();
  return 0;
}
// Gives 0 with the log turned off too, so the step is marked and LibraryLog_End is called at the
// end either way.
int StartLogFile() {
  if (g_LibraryState.logEnabledSetting) LibraryLog_Start(nullptr);
  return 0;
}
// Gives a function whose result is not needed the int() form that the step table asks for.
template <auto Function>
int VoidStep() {
  Function();
  return 0;
}
int EndSoftImages() {
  DeleteAllSoftImages();
  return TerminateSoftImageHandleType();
}
int EndSound() {
  DeleteLibraryBgmHandle();
  return EndSoundSystem();
}
int SetStartedMark() {
  g_LibraryState.started = 1;
  return 0;
}
int ClearStartedMark() {
  g_LibraryState.started = 0;
  return 0;
}

// Names must match exactly. LibraryTerminate silently passes over a name that gives null here, so
// a step has to be renamed in both tables.
LibraryStep* FindStep(const char* name) {
  for (std::size_t i = 0; i < g_LibraryStartStepCount; ++i)
    if (std::strcmp(g_LibraryStartSteps[i].name, name) == 0) return &g_LibraryStartSteps[i];
  return nullptr;
}

}  // namespace

// The row order is the start order. StartedMark stands before LogOverlay, Model and Live2D, so
// IsLibraryStarted already gives 1 while those three start.
LibraryStep g_LibraryStartSteps[] = {
    {"SystemFunctionTable", StartSystemFunctionTable, EndSystemFunctionTable, 1, 0},
    {"LogFile", StartLogFile, LibraryLog_End, 0, 0},
    {"SystemInfo", WriteSystemInfoToLog, nullptr, 0, 0},
    {"SinTable", VoidStep<BuildSinTable>, nullptr, 0, 0},
    {"ASyncLoad", InitializeASyncLoad, TerminateASyncLoad, 1, 0},
    {"File", InitializeFileSystem, TerminateFileSystem, 1, 0},
    {"SoftImage", RegisterSoftImageHandleType, EndSoftImages, 1, 0},
    {"BaseImage", InitializeBaseImageModule, TerminateBaseImageModule, 1, 0},
    {"Displays", EnumerateDisplays, nullptr, 0, 0},
    {"ScreenSize", CheckScreenSize, nullptr, 1, 0},
    {"MainWindow", Window_CreateMainWindow, VoidStep<Window_DestroyMainWindow>, 1, 0},
    {"Input", InputSystem_Initialize, InputSystem_Terminate, 1, 0},
    {"SoundConvert", StartSoundConvert, EndSoundConvert, 0, 0},
    {"Sound", StartSoundSystem, EndSound, 1, 0},
    {"Movie", InitializeMovieHandleManage, TerminateMovieHandleManage, 1, 0},
    {"Graphics", InitializeGraphicsSystem, TerminateGraphicsSystem, 1, 0},
    {"KeyInput", InitializeKeyInputBuffer, TerminateKeyInputBuffer, 1, 0},
    {"StartedMark", SetStartedMark, ClearStartedMark, 1, 0},
    {"LogOverlay", LogOverlay_Start, LogOverlay_End, 0, 0},
    {"Model", MDL_StartModule, MDL_EndModule, 1, 0},
    {"Live2D", Live2D_Initialize, Live2D_Terminate, 0, 0},
};
const std::size_t g_LibraryStartStepCount = sizeof(g_LibraryStartSteps) / sizeof(g_LibraryStartSteps[0]);

// Not the plain reverse of the start: LogOverlay, for one, starts after Graphics and also ends
// after it. A step left out of this list would never be ended.
const char* const g_LibraryEndOrder[] = {
    "StartedMark", "Live2D",    "KeyInput",   "Movie",      "Sound",    "SoundConvert", "Model",
    "Graphics",    "LogOverlay", "Input",      "MainWindow", "ScreenSize", "Displays", "BaseImage",    "SoftImage",
    "File",        "ASyncLoad",  "SinTable",   "SystemInfo", "LogFile",  "SystemFunctionTable",
};
const std::size_t g_LibraryEndOrderCount = sizeof(g_LibraryEndOrder) / sizeof(g_LibraryEndOrder[0]);

int LibraryInitBody() {
  g_LibraryState.starting = 1;
  g_LibraryState.mainThreadId = GetCurrentThreadId();
  for (std::size_t i = 0; i < g_LibraryStartStepCount; ++i) {
    LibraryStep& step = g_LibraryStartSteps[i];
    const int result = step.start();
    if (result < 0 && step.failureEndsStart) {
      // Logged before LibraryTerminate, whose LogFile step ends the log. The failed step has no
      // mark yet, so its own end is not called: when Input fails, MainWindow and the marked steps
      // before it are ended, but InputSystem_Terminate does not run.
      WriteLogFmtA("Library start failed at step %s", step.name);
      LibraryTerminate();
      g_LibraryState.starting = 0;
      return -1;
    }
    // A step with failureEndsStart 0 is marked even after a negative result, so its end function
    // can run after a failed start.
    step.started = 1;
  }
  g_LibraryState.starting = 0;
  return 0;
}

int LibraryTerminate() {
  g_LibraryState.ending = 1;
  for (std::size_t i = 0; i < g_LibraryEndOrderCount; ++i) {
    LibraryStep* step = FindStep(g_LibraryEndOrder[i]);
    if (step == nullptr || !step->started) continue;
    // Cleared before the end function runs, so a LibraryTerminate called from inside it would not
    // end the step twice.
    step->started = 0;
    if (step->end != nullptr) step->end();
  }
  g_LibraryState.started = 0;
  g_LibraryState.ending = 0;
  return 0;
}

int LibraryInit() {
  LibraryLock_Enter();
  const int result = g_LibraryState.started ? 0 : LibraryInitBody();
  LibraryLock_Leave();
  return result;
}

int LibraryEnd() {
  LibraryLock_Enter();
  LibraryTerminate();
  LibraryLock_Leave();
  LibraryLock_Release();
  return 0;
}

int IsLibraryStarted() { return g_LibraryState.started; }

int SetLibraryLogEnabled(int flag) {
  if (g_LibraryState.started) return -1;
  g_LibraryState.logEnabledSetting = flag != 0 ? 1 : 0;
  LibraryLog_HoldEarlyLines(g_LibraryState.logEnabledSetting);
  return 0;
}

int EnableDirectInput(int flag) {
  if (g_LibraryState.started) return -1;
  g_LibraryState.directInputSetting = flag != 0 ? 1 : 0;
  return 0;
}

int GetDirectInputSetting() { return g_LibraryState.directInputSetting; }

}  // namespace ViRer

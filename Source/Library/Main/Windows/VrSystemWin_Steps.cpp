// Empty start and end steps of the modules that are not built yet.
#include "VrSystemWin_Steps.h"

namespace ViRer {

int RegisterSoftImageHandleType() { return 0; }
int TerminateSoftImageHandleType() { return 0; }
int DeleteAllSoftImages() { return 0; }
int InitializeBaseImageModule() { return 0; }
int TerminateBaseImageModule() { return 0; }
int EnumerateDisplays() { return 0; }
int InputSystem_Initialize() { return 0; }
int InputSystem_Terminate() { return 0; }
int StartSoundConvert() { return 0; }
int EndSoundConvert() { return 0; }
int StartSoundSystem() { return 0; }
int EndSoundSystem() { return 0; }
int DeleteLibraryBgmHandle() { return 0; }
int InitializeMovieHandleManage() { return 0; }
int TerminateMovieHandleManage() { return 0; }
int InitializeGraphicsSystem() { return 0; }
int TerminateGraphicsSystem() { return 0; }
int SetupInitialDrawTargets() { return 0; }
int MDL_StartModule() { return 0; }
int MDL_EndModule() { return 0; }
int Live2D_Initialize() { return 0; }
int Live2D_Terminate() { return 0; }

#ifdef VR_SYSTEM_WINDOW_STEPS_STUBBED
int Window_CreateMainWindow() { return 0; }
void Window_DestroyMainWindow() {}
#endif

}  // namespace ViRer

// The orderly end of the program.
#include <cstdlib>

#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrSound.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/VrGraphics_SoftImage.h"
#include "Source/Library/Main/Windows/VrSystemWin_Steps.h"
#include "engine/base/LibraryCalls.h"
#include "engine/data/NetServices.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/shell/DebugWindow.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/GameIni.h"
#include "engine/shell/MainRoutine.h"
#include "engine/presentation/MidiPlayer.h"
#include "platform/gdi/FontResource.h"
#include "platform/kernel/Kernel.h"

// Windows removes a font only when the flags match those it was added with, here FR_PRIVATE.
void RemoveGameFonts() {
  for (const std::u16string& name : AddedFontList) RemoveFontResourceExW(name.c_str(), FR_PRIVATE, nullptr);
}

// The window and the net request are ended before resources are freed. Graphics, fonts and sounds
// are released while the library is still running, so LibraryEnd has to stay last.
void ShutdownSteps() {
  if (DebugWindowShown) CloseDebugWindow();
  AbortNetRequest();
  for (const std::string& path : PreloadedArchiveList) ViRer::ReleasePreloadedArchive(path.c_str());
  LibraryCalls.DeleteMaskLayer();
  ViRer::DeleteAllGraphHandles(0);
  ViRer::DeleteAllSoftImages();
  ViRer::DeleteAllFontHandles();
  LibraryCalls.DeleteAllSoundHandles();
  if (MidiAvailable == 1) MidiPlayerClearList();
  WriteGameIni(0, CurrentFrameSkipMode);
  Sleep(100);
  if (!ExeFolder.empty()) SetCurrentDirectoryA(ExeFolder.c_str());
  RemoveGameFonts();
  ViRer::LibraryEnd();
}

// Does not return. std::exit runs atexit handlers and static destructors but not the destructors
// of locals on the stack, so cleanup that must happen belongs in ShutdownSteps.
void ShutdownRoutine() {
  ShutdownSteps();
  std::exit(0);
}

/*
 * Reloads the images and rebuilds the buffers used for drawing through one shared sequence; its
 * two entry points differ just in the flag handed to the graphic and picture restores.
 */
#include "engine/presentation/TestPlayReloads.h"

#include "engine/base/EngineGlobals.h"
#include "engine/base/TextUtil.h"
#include "engine/data/GraphicList.h"
#include "engine/map/MapState.h"
#include "engine/presentation/ChoiceWindow.h"
#include "engine/presentation/IconList.h"
#include "engine/presentation/MessageWindow.h"
#include "engine/presentation/Pictures.h"
#include "engine/presentation/ScreenTransition.h"
#include "platform/kernel/Kernel.h"

namespace {

constexpr int32_t kReloadTransitionImage = -2;

void RebuildScreenResources(int restore) {
  // Done before the loads, because relative file names resolve against the process's current
  // folder.
  SetCurrentDirectoryW(Utf8ToWide(ExeFolder));
  LoadWindowImages();
  LoadMessageWaitCursor();
  RestoreLoadedGraphics(restore);
  LoadIconList();
  RestorePictureGraphics(restore);
  CreateScreenBuffers();
  LoadTransitionImage(kReloadTransitionImage, 0, 0);
  // Set last, once the graphics it relies on are back.
  CurrentMap.MapChanged = 1;
}

}  // namespace

void ReloadScreenResources() { RebuildScreenResources(1); }

void GraphicsRestoreHandler() { RebuildScreenResources(0); }

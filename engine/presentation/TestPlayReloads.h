// Rebuilding what the screen draws from: after a change of screen mode
// (ReloadScreenResources) or after the graphics device was rebuilt
// (GraphicsRestoreHandler, registered with the library).  The data reloads
// of test play are engine/shell/TestPlayReloads.h.
#pragma once

// The executable's folder made current, the window skins and cursors, every
// graphic loaded from a file, the icons, the pictures and masks, the two
// screen work images and the transition image made again; the map renderer
// takes its tileset images again on the next frame.
void ReloadScreenResources();
// The same steps after the device was rebuilt: the graphs keep their
// handles and get their pixels back.
void GraphicsRestoreHandler();

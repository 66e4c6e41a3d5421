// Reloads of the test-play tools.
#pragma once

// Rebuilds what the screen draws from after the device's screen resources
// were replaced (leaving full screen): the map renderer's graphics, the
// pictures and the window skins.
void ReloadScreenResources();

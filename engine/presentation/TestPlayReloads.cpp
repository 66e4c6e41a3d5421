// Least form until the test-play reloads exist: nothing holds screen
// resources of its own yet, so there is nothing to rebuild.
#include "engine/presentation/TestPlayReloads.h"

#include "engine/presentation/Pictures.h"

void ReloadScreenResources() { RestorePictureGraphics(1); }

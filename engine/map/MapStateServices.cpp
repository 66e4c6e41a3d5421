// The character sprites' reload flag.
#include "engine/map/MapStateServices.h"

int32_t CharacterGraphicsChanged = 0;

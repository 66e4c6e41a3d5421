// The least forms of the map renderer: it draws nothing and keeps no sprites.
// They are weak, so the renderer's own definitions take their place.
#include "engine/map/MapStateServices.h"

#define MAP_LEAST_FORM __attribute__((weak))

int32_t CharacterGraphicsChanged = 0;

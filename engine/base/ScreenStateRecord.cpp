/*
 * Holds the single shared screen state, which starts with its record's default values.
 */
#include "engine/base/ScreenStateRecord.h"

ScreenStateRecord ScreenState;

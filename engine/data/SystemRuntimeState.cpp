/*
 * Defines the single shared runtime state, starting from its member defaults.
 */
#include "engine/data/SystemRuntimeState.h"

SystemRuntimeState SystemRuntime;

// The least form of the download poll (weak, so the module's own
// definition takes its place) and the list of loaded graphs.
#include "engine/data/DataServices.h"

#define DATA_LEAST_FORM __attribute__((weak))

std::vector<int32_t> LoadedGraphicList;

DATA_LEAST_FORM void PollNetRequest() {}

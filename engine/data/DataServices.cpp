// The least forms of the download service (weak, so the module's own
// definitions take their place) and the list of loaded graphs.
#include "engine/data/DataServices.h"

#define DATA_LEAST_FORM __attribute__((weak))

std::vector<int32_t> LoadedGraphicList;

DATA_LEAST_FORM void PollNetRequest() {}

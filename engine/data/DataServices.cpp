// The list of loaded graphs.
#include "engine/data/DataServices.h"

std::vector<int32_t> LoadedGraphicList;

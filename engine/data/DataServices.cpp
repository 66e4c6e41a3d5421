// The least forms of the download service and of the graph list (weak, so
// the modules' own definitions take their place).
#include "engine/data/DataServices.h"

#define DATA_LEAST_FORM __attribute__((weak))

std::vector<int32_t> LoadedGraphicList;

DATA_LEAST_FORM void PollNetRequest() {}
DATA_LEAST_FORM void AbortNetRequest() {}
DATA_LEAST_FORM void DeleteGraphicList(std::vector<int32_t>& list) { list.clear(); }

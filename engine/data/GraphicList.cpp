#include "engine/data/GraphicList.h"

void DeleteGraphicList(std::vector<int32_t>& list) { list.clear(); }

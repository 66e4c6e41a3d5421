/*
 * Defines the global event list, which starts with one terminated event instead of empty, and the
 * name map, which starts empty.
 */
#include "engine/data/CommonEvent.h"

std::vector<CommonEvent> MakeDefaultCommonEventList() {
  std::vector<CommonEvent> list(1);
  TerminateCommandList(list[0].Commands);
  return list;
}

std::vector<CommonEvent> CommonEvents = MakeDefaultCommonEventList();
std::map<std::string, int32_t> CommonEventNameMap;

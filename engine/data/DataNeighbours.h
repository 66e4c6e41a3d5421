// What the data layer's services use of the floors above them.  Each entry
// starts neutral; the start-up's list of services (InstallEngineServices)
// sets it.
#pragma once

#include <cstdint>
#include <string>

struct DataNeighbourTable {
  // The location text of a runtime error report (FormatErrorLocation);
  // empty by default.
  std::string (*FormatErrorLocation)();
  // Writes a variable by its variable ID (SetVariableById on the game's
  // variables); does nothing by default.
  void (*SetVariable)(int32_t id, int32_t value);
};
extern DataNeighbourTable DataNeighbours;

#include "engine/map/MapCommands.h"

void InstallMapCommandHandlers() {
  CommandHandlers.Transfer = &CommandTransfer;
  CommandHandlers.ScrollScreen = &CommandScrollScreen;
}

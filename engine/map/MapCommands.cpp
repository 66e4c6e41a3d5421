/*
 * Points the slots of the shared CommandHandlers table at the map's command functions, so code
 * calling through the table needs no direct reference to them; running it again stores the same
 * pointers.
 */
#include "engine/map/MapCommands.h"

void InstallMapCommandHandlers() {
  CommandHandlers.Transfer = &CommandTransfer;
  CommandHandlers.ScrollScreen = &CommandScrollScreen;
  CommandHandlers.RouteDuringBlock = &CommandRouteDuringBlock;
  CommandHandlers.RouteDuringBlockOff = &CommandRouteDuringBlockOff;
  CommandHandlers.TileSetting = &CommandTileSetting;
  CommandHandlers.TileSetChange = &CommandTileSetChange;
  CommandHandlers.ScreenShake = &CommandScreenShake;
  CommandHandlers.SetMapTile = &CommandSetMapTile;
  CommandHandlers.PartyOperation = &CommandPartyOperation;
  CommandHandlers.Effect = &CommandEffect;
}

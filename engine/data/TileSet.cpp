/*
 * Holds the global tileset list and copies tilesets, skipping self-assignment.
 */
#include "engine/data/TileSet.h"

TileSetList TileSets;

void TileSet::Assign(const TileSet& tileSet) {
  if (this != &tileSet) *this = tileSet;
}

TileSetList::TileSetList() : Sets(1) {}

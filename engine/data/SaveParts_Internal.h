// The default hooks of the changeable database's part.
#pragma once

#include <cstdint>
#include <string>

#include "engine/data/SaveParts.h"

bool SaveChangeableDatabasePart(SaveStream& stream, const GameSnapshot& snapshot);
bool LoadChangeableDatabasePart(SaveStream& stream, GameSnapshot* snapshot);

// Cells of the snapshot's changeable database addressed by variable IDs
// 1100000000 + type x 1000000 + entry x 100 + field; other IDs give 0 or an
// empty text and store nothing.
int32_t GetSnapshotDatabaseVariable(GameSnapshot& snapshot, int32_t id);
std::string GetSnapshotDatabaseString(GameSnapshot& snapshot, int32_t id);
void SetSnapshotDatabaseVariable(GameSnapshot& snapshot, int32_t id, int32_t value);
void SetSnapshotDatabaseString(GameSnapshot& snapshot, int32_t id, const std::string& value);

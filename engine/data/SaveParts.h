// The parts of the game state that a save file holds, and the hooks through
// which the save system writes and reads each of them.
//
// The save system knows the parts only through these hooks: the module that
// owns a part of the game state sets its entries (and, when it keeps a record
// of its own in a snapshot, the member of `GameSnapshot`), and the save
// system stays as it is. A part without an owner yet is held in a snapshot as
// the bytes it was saved as, so that a save read into the cache and written
// back keeps it unchanged.
//
// The changeable database's part: int32 type count, then per type int32
// entry count and per entry int32 number count, the numbers, int32 text count
// and the texts (int32 length with the zero, then the bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/Database.h"

struct SaveStream;

// A part of the game state kept as its saved bytes.
struct SavedPartBytes {
  std::vector<uint8_t> bytes;
};

// The copy of the game state that the save system writes from, and that its
// cache of save files holds. The owners of the parts keep them in the current
// form (the format and the UTF-8 texts of the saves this runtime writes),
// whatever format the save was read from.
struct GameSnapshot {
  SavedPartBytes mapState;
  SavedPartBytes screenState;
  SavedPartBytes variableStore;
  SavedPartBytes player;
  SavedPartBytes pictures;
  Database changeableDatabase{DATABASE_CHANGEABLE};
  SavedPartBytes replayRecorder;
};

// The parts of a save, in the order of the file.
enum SavePartIndex : int {
  SAVE_PART_MAP_STATE = 0,
  SAVE_PART_SCREEN_STATE,
  SAVE_PART_VARIABLE_STORE,
  SAVE_PART_PLAYER,
  SAVE_PART_PICTURES,
  SAVE_PART_CHANGEABLE_DATABASE,
  SAVE_PART_REPLAY_RECORDER,
  SAVE_PART_COUNT
};

struct SavePartHook {
  // Writes the snapshot's part at the stream position, in both passes.
  bool (*save)(SaveStream& stream, const GameSnapshot& snapshot);
  // Reads the part into the snapshot, or into the running game when snapshot
  // is null. The stream's size is the end of the part; false (or the overrun
  // flag) marks the save as damaged.
  bool (*load)(SaveStream& stream, GameSnapshot* snapshot);
};

struct SaveHooks {
  SavePartHook parts[SAVE_PART_COUNT];
  // Copies the running game into the snapshot.
  void (*captureRunningGame)(GameSnapshot& snapshot);
  // Makes the snapshot the state of a game that was never saved.
  void (*makeEmptySnapshot)(GameSnapshot& snapshot);
  // Run before the parts are read into the running game, and after.
  void (*beforeApply)();
  void (*afterApply)();
  // Restarts the game playing back the input record of the snapshot; false
  // when the snapshot holds none.
  bool (*startReplay)(const GameSnapshot& snapshot);
  // The variable of a variable ID in the snapshot.
  int32_t (*getVariable)(GameSnapshot& snapshot, int32_t id);
  std::string (*getStringVariable)(GameSnapshot& snapshot, int32_t id);
  void (*setVariable)(GameSnapshot& snapshot, int32_t id, int32_t value);
  void (*setStringVariable)(GameSnapshot& snapshot, int32_t id, const std::string& value);
  // The running game's name, written into the header of its saves (UTF-8).
  std::string (*gameName)();
};

// The hooks in use; entries may be replaced.
SaveHooks& GetSaveHooks();
// The hooks as this file builds them.
SaveHooks DefaultSaveHooks();

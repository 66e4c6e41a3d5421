// Save files: writing the running game, loading a save into the running game
// or into the cache of save files, and the variables of saves.
//
// A save file is a header followed by the parts of the game state in the
// order of `SavePartIndex`, each framed by its byte size (docs/formats.md,
// "Save files"). It is written to a temporary file that then takes the place
// of the old save, so a failed write leaves the old save as it was. A damaged
// save is renamed with ".broken" added, one of another game or of a newer
// format with ".anotherGame" added; both are reported.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/data/SaveParts.h"
#include "platform/base/WinTypes.h"

// Fixed header bytes, before the game name.
inline constexpr size_t SAVE_HEADER_SIZE = 16;

struct SaveSystem {
  // The snapshot of the running game that a save is written from.
  GameSnapshot snapshot;
  // Saves read so far, by file name, and the names found missing.
  std::map<std::string, GameSnapshot> cache;
  std::set<std::string> missing;
};

extern SaveSystem GlobalSaveSystem;

// The file name of a save: for a slot other than 0 the text, the slot in at
// least two digits and ".sav" (a negative slot unpadded: "-1"); for slot 0 the
// text itself.
std::string MakeSaveFileName(int32_t slot, const std::string& text);

// The bytes of a save file holding the snapshot.
std::vector<uint8_t> BuildSaveFile(const GameSnapshot& snapshot);

// Writes the running game to the save of slot and text; with refreshCache the
// cache entry of that file becomes the state just saved. Failures are
// reported; false then.
bool SaveGame(int32_t slot, bool refreshCache, const std::string& text);

// Loads the save of slot and text: with apply into the running game, with
// replay by restarting the game on its input record, with neither into the
// cache (at once when cached already; false at once when known missing).
bool LoadGame(int32_t slot, bool apply, bool replay, const std::string& text);

int32_t GetSaveFileVariable(int32_t slot, int32_t id, const std::string& text);
std::string GetSaveFileStringVariable(int32_t slot, int32_t id, const std::string& text);
// Change the variable in the cached save (a save that does not exist starts
// from an empty game state) and write the file again.
void SetSaveFileVariable(int32_t slot, int32_t id, int32_t value, const std::string& text);
void SetSaveFileStringVariable(int32_t slot, int32_t id, const std::string& value, const std::string& text);

// Removes the temporary files of saves that a kill or a full disk left in
// the game folder's tree; called once at start.
void RemoveStaleSaveTemporaries(const std::string& gameFolder);

// Writes of save files go through this function (WriteOnlyFileWrite by
// default), so that a test can make one fail.
extern int (*SaveFileWriteFunction)(HANDLE file, const void* data, DWORD size, DWORD* written);

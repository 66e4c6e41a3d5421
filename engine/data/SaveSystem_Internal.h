// Pieces of the save system shared by its files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/SaveSystem.h"

struct SaveStream;

enum class SaveReadResult {
  Read,
  Missing,
  Damaged,
  NewerFormat,
  OtherGame,
  // The save holds no data of the changeable database.
  NoDatabase,
};

// FNV-1a over the bytes: the check value of a save's body.
uint32_t SaveChecksum(const uint8_t* data, size_t size);
// Checks the fixed header of the save in the stream and reads the game name
// after it; sets the stream's format number and UTF-8 flag.
SaveReadResult CheckSaveHeader(SaveStream& stream, std::string& gameName);
// Reads every part after the game name into the target (null: the running game).
SaveReadResult ReadSaveParts(SaveStream& stream, GameSnapshot* target);

// The bytes of the file: Read, Missing (also for a name that leaves the game
// folder), or Damaged when it cannot be read whole.
SaveReadResult ReadSaveFileBytes(const std::string& fileName, std::vector<uint8_t>& bytes);
// Writes the bytes to a temporary file that then replaces the save; reports
// its own failures.
bool WriteSaveFileBytes(const std::string& fileName, const std::vector<uint8_t>& bytes);
// Renames the file with the suffix added, replacing an older file of that name.
void RenameSaveFileAside(const std::string& fileName, const char* suffix);

// Reports a save error: the caption of save errors, the message and a detail.
void ReportSaveError(const std::string& message, const std::string& detail);
// The catalogue text of the key with one "%s" filled in.
std::string FormatSaveMessage(const char16_t* key, const std::string& value);

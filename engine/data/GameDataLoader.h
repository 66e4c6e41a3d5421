// Loaders of a game's data files: the basic settings, common events (and
// common-event import files), the three databases, tilesets and maps.
//
// Each loader reads the whole file through the file layer (plain folders or
// data archives), checks and unscrambles its header, and reads it with a
// bounded cursor; a missing or damaged file is shown in a message box and
// leaves the target as it was.  Paths are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/data/GameSettings.h"
#include "engine/data/MapData.h"
#include "engine/data/TileSet.h"

inline constexpr int32_t COMMON_EVENT_IMPORT_MAGIC = 0x030C386C;
inline constexpr int32_t COMMON_EVENT_IMPORT_MAGIC_UTF8 = 0x030C386D;

// Start-up's look for the game data (mode -1 first, 0 for a plain folder):
// the provisional archive key text, empty for this runtime's archives.
std::string FindGameDataSource(int mode, std::string_view archiveExtension);

// 0 when no valid file can be read (after a message box when errorBox is 1),
// 1 on success.
int LoadGameSettings(GameSettings& settings, const std::string& path, int errorBox, std::string_view keyText);
bool LoadCommonEvents(std::vector<CommonEvent>& list, const std::string& path, std::string_view keyText = {});
// Reads an import file into CommonEvents from firstSlot on, growing the list
// to at least currentCount; the number of events read, or -1.
int32_t ImportCommonEvents(const std::string& fileName, int32_t firstSlot, int32_t currentCount);
// Loads the system and user databases (and with flag 1 the changeable one)
// from "BasicData" of the data folder and links the three.
bool LoadAllDatabases(int flag, const std::string& dataFolder = "Data/", std::string_view keyText = {});
// Loads stem + ".project" and stem + ".dat".
bool LoadDatabaseFiles(Database& db, const std::string& stem, std::string_view keyText = {});
bool LoadTileSets(TileSetList& list, const std::string& path, std::string_view keyText = {});
bool LoadMap(MapData& map, const std::string& path, int showBoxes, std::string_view keyText = {});

// The parsers behind the loaders, over a whole file's bytes (restored in
// place when scrambled); false for a damaged file, the target unchanged.
bool ParseGameSettings(std::vector<uint8_t>& bytes, GameSettings& settings, std::string_view keyText);
bool ParseCommonEvents(std::vector<uint8_t>& bytes, std::vector<CommonEvent>& list, std::string_view keyText);
bool ParseCommonEventImport(const std::vector<uint8_t>& bytes, std::vector<CommonEvent>& events);
bool ParseDatabase(std::vector<uint8_t>& projectBytes, std::vector<uint8_t>& dataBytes, Database& db,
                   std::string_view keyText);
bool ParseTileSets(std::vector<uint8_t>& bytes, TileSetList& list, std::string_view keyText);
bool ParseMap(std::vector<uint8_t>& bytes, MapData& map, std::string_view keyText);

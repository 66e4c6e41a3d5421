// The variable store: every kind of storage that one integer variable ID
// addresses, the test that tells number IDs from string IDs, the resolver of
// fixed cell addresses for compiled common events, and reading and writing
// by ID.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Database;
struct SaveStream;
struct SystemValueTable;

inline constexpr int32_t VARIABLE_SET_COUNT = 10;
inline constexpr int32_t COMMON_SELF_SLOT_COUNT = 100;
inline constexpr int32_t COMMON_SELF_STRING_COUNT = 5;
inline constexpr const char* ERROR_TEXT = "<<ERROR>>";

struct VariableStore {
  SystemValueTable* SystemValues = nullptr;
  // The map of the running event, for one access; -1 the current map.
  int32_t CallerMapNumber = -1;
  std::vector<std::vector<std::vector<int32_t>>> MapSelf;  // map, event, slot
  std::vector<std::vector<int32_t>> Sets;                  // 0 ordinary, 1-9 spare
  std::vector<std::string> Strings;
  std::vector<std::vector<int32_t>> CommonSelf;             // 100 per common event
  std::vector<std::vector<std::string>> CommonSelfStrings;  // 5 per common event
};

// The live store.
extern VariableStore Variables;

void VariableStoreInit(VariableStore& store);
void VariableStoreClear(VariableStore& store);
void VariableStoreDestroy(VariableStore& store);

bool IsNumericVariableId(int32_t id);
// The fixed address of a number cell, or none (common event c runs the code).
int32_t* VariableStoreResolveCached(VariableStore& store, int32_t id, int32_t c);

// Reading and writing by ID; override replaces the live changeable database.
int32_t GetVariableById(VariableStore& store, int32_t id, Database* override = nullptr);
void SetVariableById(VariableStore& store, int32_t id, int32_t value, Database* override = nullptr);
std::string GetStringVariableById(VariableStore& store, int32_t id, Database* override = nullptr);
void SetStringVariableById(VariableStore& store, int32_t id, Database* override, const std::string& text);
// The data layer's services write the game's variables through SetVariableById.
void InstallVariableAccess();

// The store and the random seed as one part of a save.
bool VariableStoreSave(const VariableStore& store, SaveStream& stream);
bool VariableStoreLoad(VariableStore& store, SaveStream& stream, bool restoreSeed);
// Puts the store's part into the save system's hooks (done at start; a
// second call changes nothing).
void InstallVariableStoreSaveHooks();

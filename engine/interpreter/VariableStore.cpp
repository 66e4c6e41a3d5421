#include "engine/interpreter/VariableStore.h"

#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/base/ScreenStateRecord.h"

VariableStore Variables;

namespace {

constexpr int32_t kFirstVariableSetType = 14;
constexpr int32_t kTypesForVariableSets = 16;

bool IsCommonStringSlot(int32_t slot) { return slot >= 5 && slot <= 9; }

// The database of a cell ID and the ID's type, or none.
const Database* DatabaseOfId(int32_t id, int32_t& type) {
  if (id >= 1000000000 && id < 1100000000) {
    type = (id % 1000000000) / 1000000;
    return &UserDatabase;
  }
  if (id >= 1100000000 && id < 1200000000) {
    type = (id % 1100000000) / 1000000;
    return &ChangeableDatabase;
  }
  if (id >= 1300000000 && id < 1400000000) {
    type = (id % 1300000000) / 1000000;
    return &SystemDatabase;
  }
  return nullptr;
}

bool IsNumericDatabaseCell(const Database& db, int32_t type, int32_t field) {
  if (type < 0 || static_cast<size_t>(type) >= db.Types.size()) return false;
  const std::vector<int32_t>& codes = db.Types[type].FieldCodes;
  if (static_cast<size_t>(field) >= codes.size()) return false;
  return codes[field] >= DATABASE_NUMBER_FIELD && codes[field] < DATABASE_NUMBER_FIELD + 1000;
}

}  // namespace

void VariableStoreInit(VariableStore& store) {
  VariableStoreDestroy(store);
  store.SystemValues = &ScreenState.SystemValues;
  VariableStoreClear(store);
}

void VariableStoreClear(VariableStore& store) {
  store.CallerMapNumber = -1;
  store.MapSelf.clear();
  store.Sets.clear();
  store.Strings.clear();
  store.CommonSelf.assign(CommonEvents.size(), std::vector<int32_t>(COMMON_SELF_SLOT_COUNT, 0));
  store.CommonSelfStrings.assign(CommonEvents.size(), std::vector<std::string>(COMMON_SELF_STRING_COUNT));
  store.Sets.resize(VARIABLE_SET_COUNT);
  if (SystemDatabase.Types.size() < static_cast<size_t>(kTypesForVariableSets)) return;
  for (int32_t set = 0; set < VARIABLE_SET_COUNT; ++set) {
    const int32_t count = GetDatabaseEntryCount(SystemDatabase, kFirstVariableSetType + set);
    store.Sets[set].assign(count > 0 ? count : 0, 0);
  }
}

void VariableStoreDestroy(VariableStore& store) {
  store.CommonSelfStrings.clear();
  store.CommonSelf.clear();
  store.Strings.clear();
  store.Sets.clear();
  store.MapSelf.clear();
}

bool IsNumericVariableId(int32_t id) {
  if (id >= 1600005 && id <= 1600009) return false;
  if (id >= 3000000 && id < 4000000) return false;
  if (id >= 15000000 && id < 16000000) return !IsCommonStringSlot(id % 100);
  if (id >= 9100000 && id < 9200000) return id % 10 != 9;
  if (id >= 9900000 && id < 10000000) return false;
  int32_t type = 0;
  if (const Database* db = DatabaseOfId(id, type)) return IsNumericDatabaseCell(*db, type, id % 100);
  return true;
}

int32_t* VariableStoreResolveCached(VariableStore& store, int32_t id, int32_t c) {
  if (id > 16000000) {
    int32_t type = 0;
    const Database* db = DatabaseOfId(id, type);
    if (!db) return nullptr;
    return GetDatabaseIntPtr(const_cast<Database&>(*db), type, (id % 1000000) / 100, id % 100);
  }
  if (id >= 2000000 && id < 3000000) {
    const size_t set = (id - 2000000) / 100000, index = id % 100000;
    if (set < store.Sets.size() && index < store.Sets[set].size()) return &store.Sets[set][index];
  }
  if (c < 0 || (id >= 1600005 && id <= 1600009)) return nullptr;
  if (id >= 1600000 && id < 1600100) {
    const size_t slot = id % 100;
    if (static_cast<size_t>(c) < store.CommonSelf.size() && slot < store.CommonSelf[c].size())
      return &store.CommonSelf[c][slot];
    return nullptr;
  }
  if (id >= 15000000 && id < 16000000 && !IsCommonStringSlot(id % 100)) {
    const size_t event = (id % 1000000) / 100, slot = id % 100;
    if (event < store.CommonSelf.size() && slot < store.CommonSelf[event].size()) return &store.CommonSelf[event][slot];
  }
  return nullptr;
}

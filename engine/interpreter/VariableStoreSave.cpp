// The variable store and the random seed as one part of a save file, and
// the save system's hooks for the store's part and its variables.
#include "engine/data/CommonEvent.h"
#include "engine/data/GameSettings.h"
#include "engine/data/SaveParts.h"
#include "engine/data/SaveStream.h"
#include "engine/base/TextUtil.h"
#include "engine/interpreter/CommonEventPrescan.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/presentation/TextCodes.h"
#include "engine/base/Random.h"

namespace {

constexpr int16_t kFirstText32Format = 111;
constexpr int16_t kFirstThreeByteCodeFormat = 125;
constexpr uint32_t kSetCountLimit = 10000;
constexpr int32_t kCommonListLimit = 10000;

void WriteText(SaveStream& stream, const std::string& text) { stream.WriteText32(text); }

bool ReadText(SaveStream& stream, std::string& text) {
  if (stream.formatNumber >= kFirstText32Format ? !stream.ReadText32(text) : !stream.ReadText16(text)) return false;
  if (!stream.utf8) text = CodePageToUtf8KeepBlocks(text);
  if (stream.formatNumber < kFirstThreeByteCodeFormat) text = UpgradeEncodedTextCodes(text);
  return true;
}

bool ReadValues(SaveStream& stream, std::vector<int32_t>& values, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (!stream.ReadInt32(values[i])) return false;
  return true;
}

bool LoadMapSelf(VariableStore& store, SaveStream& stream) {
  int32_t maps = 0;
  if (!stream.ReadCount(maps, 4)) return false;
  store.MapSelf.assign(maps, {});
  for (auto& events : store.MapSelf) {
    int32_t count = 0;
    if (!stream.ReadCount(count, 1)) return false;
    events.assign(count, {});
    for (auto& slots : events) {
      uint8_t slotCount = 0;
      if (!stream.ReadUInt8(slotCount)) return false;
      slots.assign(slotCount, 0);
      if (!ReadValues(stream, slots, slotCount)) return false;
    }
  }
  return true;
}

bool LoadSets(VariableStore& store, SaveStream& stream) {
  int32_t sets = 0;
  if (!stream.ReadInt32(sets) || static_cast<uint32_t>(sets) >= kSetCountLimit) return false;
  store.Sets.resize(sets);
  for (auto& set : store.Sets) {
    int32_t count = 0;
    if (!stream.ReadCount(count, 4)) return false;
    if (set.size() < static_cast<size_t>(count)) set.resize(count, 0);
    if (!ReadValues(stream, set, count)) return false;
    std::fill(set.begin() + count, set.end(), 0);
  }
  return true;
}

bool LoadStrings(VariableStore& store, SaveStream& stream) {
  int32_t count = 0;
  if (!stream.ReadCount(count, 2)) return false;
  if (store.Strings.size() < static_cast<size_t>(count)) store.Strings.resize(count);
  for (int32_t i = 0; i < count; ++i)
    if (!ReadText(stream, store.Strings[i])) return false;
  for (size_t i = count; i < store.Strings.size(); ++i) store.Strings[i].clear();
  return true;
}

// A list of per-common-event lists; entries from the saved count on (up to
// the loaded common events) get `fresh` empty slots.
template <typename Item, typename ReadItem>
bool LoadCommonLists(std::vector<std::vector<Item>>& lists, SaveStream& stream, size_t fresh, ReadItem readItem) {
  int32_t count = 0;
  if (!stream.ReadInt32(count) || count < 0 || count > kCommonListLimit) return false;
  if (static_cast<size_t>(count) < CommonEvents.size()) {
    lists.resize(CommonEvents.size());
    for (size_t i = count; i < lists.size(); ++i) lists[i].assign(fresh, Item{});
  } else {
    lists.resize(count);
  }
  for (int32_t i = 0; i < count; ++i) {
    uint8_t slots = 0;
    if (!stream.ReadUInt8(slots)) return false;
    lists[i].resize(slots);
    for (Item& item : lists[i])
      if (!readItem(stream, item)) return false;
  }
  return true;
}

// Items 2 to 6 of the part, after the seed.
bool LoadStoreBody(VariableStore& store, SaveStream& stream) {
  const auto readNumber = [](SaveStream& s, int32_t& value) { return s.ReadInt32(value); };
  return LoadMapSelf(store, stream) && LoadSets(store, stream) && LoadStrings(store, stream) &&
         LoadCommonLists(store.CommonSelf, stream, COMMON_SELF_SLOT_COUNT, readNumber) &&
         LoadCommonLists(store.CommonSelfStrings, stream, COMMON_SELF_STRING_COUNT, ReadText);
}

void SaveStoreBody(const VariableStore& store, int32_t seed, SaveStream& stream) {
  stream.WriteInt32(seed);
  stream.WriteInt32(static_cast<int32_t>(store.MapSelf.size()));
  for (const auto& events : store.MapSelf) {
    stream.WriteInt32(static_cast<int32_t>(events.size()));
    for (const auto& slots : events) {
      stream.WriteUInt8(static_cast<uint8_t>(slots.size()));
      for (int32_t value : slots) stream.WriteInt32(value);
    }
  }
  stream.WriteInt32(static_cast<int32_t>(store.Sets.size()));
  for (const auto& set : store.Sets) {
    stream.WriteInt32(static_cast<int32_t>(set.size()));
    for (int32_t value : set) stream.WriteInt32(value);
  }
  stream.WriteInt32(static_cast<int32_t>(store.Strings.size()));
  for (const std::string& text : store.Strings) WriteText(stream, text);
  stream.WriteInt32(static_cast<int32_t>(store.CommonSelf.size()));
  for (const auto& slots : store.CommonSelf) {
    stream.WriteUInt8(static_cast<uint8_t>(slots.size()));
    for (int32_t value : slots) stream.WriteInt32(value);
  }
  stream.WriteInt32(static_cast<int32_t>(store.CommonSelfStrings.size()));
  for (const auto& strings : store.CommonSelfStrings) {
    stream.WriteUInt8(static_cast<uint8_t>(strings.size()));
    for (const std::string& text : strings) WriteText(stream, text);
  }
}

// A snapshot holds its store as the part's bytes in the current format
// (format number and UTF-8 mark of the saves this runtime writes), with the
// seed the save was made with.
std::vector<uint8_t> EncodeStore(const VariableStore& store, int32_t seed) {
  return EncodeSavePart([&](SaveStream& s) { SaveStoreBody(store, seed, s); });
}

// Reads the part from a stream that carries the format number and mark of
// the save it came from into a fresh store.
bool DecodeStore(VariableStore& store, int32_t& seed, SaveStream& stream) {
  VariableStoreInit(store);
  seed = 0;
  return stream.ReadInt32(seed) && LoadStoreBody(store, stream);
}

bool DecodeSnapshotStore(const GameSnapshot& snapshot, VariableStore& store, int32_t& seed) {
  if (snapshot.variableStore.bytes.empty()) {
    VariableStoreInit(store);
    seed = RandomNext(1, 0);
    return true;
  }
  SaveStream stream;
  stream.BeginRead(snapshot.variableStore.bytes);
  return DecodeStore(store, seed, stream);
}

// Into a snapshot the part is read whole (a damaged one refuses the save
// before anything is applied) and kept in the current format.
bool LoadStorePart(SaveStream& stream, GameSnapshot* snapshot) {
  if (snapshot) {
    VariableStore store;
    int32_t seed = 0;
    if (!DecodeStore(store, seed, stream)) return false;
    snapshot->variableStore.bytes = EncodeStore(store, seed);
    return true;
  }
  const bool loaded = VariableStoreLoad(Variables, stream, true);
  PrescanCommonEvents(Variables);  // the store's lists may have been resized
  return loaded;
}

void (*ChainedCapture)(GameSnapshot&) = nullptr;
void (*ChainedEmpty)(GameSnapshot&) = nullptr;

void CaptureStore(GameSnapshot& snapshot) {
  ChainedCapture(snapshot);
  snapshot.variableStore.bytes = EncodeStore(Variables, RandomNext(1, 0));
}

void EmptyStore(GameSnapshot& snapshot) {
  ChainedEmpty(snapshot);
  VariableStore fresh;
  VariableStoreInit(fresh);
  snapshot.variableStore.bytes = EncodeStore(fresh, RandomNext(1, 0));
}

int32_t SnapshotVariable(GameSnapshot& snapshot, int32_t id) {
  VariableStore store;
  int32_t seed = 0;
  DecodeSnapshotStore(snapshot, store, seed);
  return GetVariableById(store, id, &snapshot.changeableDatabase);
}

std::string SnapshotString(GameSnapshot& snapshot, int32_t id) {
  VariableStore store;
  int32_t seed = 0;
  DecodeSnapshotStore(snapshot, store, seed);
  return GetStringVariableById(store, id, &snapshot.changeableDatabase);
}

void SetSnapshotVariable(GameSnapshot& snapshot, int32_t id, int32_t value) {
  VariableStore store;
  int32_t seed = 0;
  DecodeSnapshotStore(snapshot, store, seed);
  SetVariableById(store, id, value, &snapshot.changeableDatabase);
  snapshot.variableStore.bytes = EncodeStore(store, seed);
}

void SetSnapshotString(GameSnapshot& snapshot, int32_t id, const std::string& text) {
  VariableStore store;
  int32_t seed = 0;
  DecodeSnapshotStore(snapshot, store, seed);
  SetStringVariableById(store, id, &snapshot.changeableDatabase, text);
  snapshot.variableStore.bytes = EncodeStore(store, seed);
}

bool SaveStorePart(SaveStream& stream, const GameSnapshot& snapshot) {
  stream.WriteBytes(snapshot.variableStore.bytes.data(), snapshot.variableStore.bytes.size());
  return true;
}

}  // namespace

bool VariableStoreSave(const VariableStore& store, SaveStream& stream) {
  SaveStoreBody(store, RandomNext(1, 0), stream);
  return true;
}

bool VariableStoreLoad(VariableStore& store, SaveStream& stream, bool restoreSeed) {
  int32_t seed = 0;
  if (!stream.ReadInt32(seed)) return false;
  if (restoreSeed) RandomNext(2, seed);
  return LoadStoreBody(store, stream);
}

void InstallVariableStoreSaveHooks() {
  SaveHooks& hooks = GetSaveHooks();
  if (hooks.parts[SAVE_PART_VARIABLE_STORE].load == &LoadStorePart) return;
  ChainedCapture = hooks.captureRunningGame;
  ChainedEmpty = hooks.makeEmptySnapshot;
  hooks.parts[SAVE_PART_VARIABLE_STORE] = {&SaveStorePart, &LoadStorePart};
  hooks.captureRunningGame = &CaptureStore;
  hooks.makeEmptySnapshot = &EmptyStore;
  hooks.getVariable = &SnapshotVariable;
  hooks.getStringVariable = &SnapshotString;
  hooks.setVariable = &SetSnapshotVariable;
  hooks.setStringVariable = &SetSnapshotString;
}

// The variable store and the random seed as one part of a save file, and
// the save system's hooks for the store's part and its variables.
#include "engine/data/CommonEvent.h"
#include "engine/data/GameSettings.h"
#include "engine/data/SaveParts.h"
#include "engine/data/SaveStream.h"
#include "engine/data/TextUtil.h"
#include "engine/interpreter/CommonEventPrescan.h"
#include "engine/interpreter/InterpreterNeighbours.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/presentation/PresentationServices.h"
#include "engine/shell/Random.h"

namespace {

constexpr int16_t kFirstText32Format = 111;
constexpr int16_t kFirstThreeByteCodeFormat = 125;
constexpr uint32_t kSetCountLimit = 10000;
constexpr int32_t kCommonListLimit = 10000;

void WriteText(SaveStream& stream, const std::string& text) { stream.WriteText32(text); }

bool ReadText(SaveStream& stream, std::string& text) {
  if (stream.formatNumber >= kFirstText32Format ? !stream.ReadText32(text) : !stream.ReadText16(text)) return false;
  if (!stream.utf8) text = CodePageToUtf8KeepBlocks(text);
  if (stream.formatNumber < kFirstThreeByteCodeFormat) text = InterpreterNeighbours.UpgradeEncodedTextCodes(text);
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

// The running game's store in a snapshot's bytes, and back.
std::vector<uint8_t> EncodeStore(const VariableStore& store) {
  SaveStream stream;
  stream.BeginMeasure();
  VariableStoreSave(store, stream);
  stream.BeginWrite(stream.position);
  VariableStoreSave(store, stream);
  return stream.buffer;
}

bool DecodeStore(VariableStore& store, const std::vector<uint8_t>& bytes) {
  VariableStoreInit(store);
  if (bytes.empty()) return true;
  SaveStream stream;
  stream.BeginRead(bytes);
  return VariableStoreLoad(store, stream, false);
}

bool LoadStorePart(SaveStream& stream, GameSnapshot* snapshot) {
  if (snapshot) {
    const uint8_t* start = stream.buffer.data() + stream.position;
    snapshot->variableStore.bytes.assign(start, start + stream.Remaining());
    stream.position = stream.size;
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
  snapshot.variableStore.bytes = EncodeStore(Variables);
}

void EmptyStore(GameSnapshot& snapshot) {
  ChainedEmpty(snapshot);
  VariableStore fresh;
  VariableStoreInit(fresh);
  snapshot.variableStore.bytes = EncodeStore(fresh);
}

int32_t SnapshotVariable(GameSnapshot& snapshot, int32_t id) {
  VariableStore store;
  DecodeStore(store, snapshot.variableStore.bytes);
  return GetVariableById(store, id, &snapshot.changeableDatabase);
}

std::string SnapshotString(GameSnapshot& snapshot, int32_t id) {
  VariableStore store;
  DecodeStore(store, snapshot.variableStore.bytes);
  return GetStringVariableById(store, id, &snapshot.changeableDatabase);
}

void SetSnapshotVariable(GameSnapshot& snapshot, int32_t id, int32_t value) {
  VariableStore store;
  DecodeStore(store, snapshot.variableStore.bytes);
  SetVariableById(store, id, value, &snapshot.changeableDatabase);
  snapshot.variableStore.bytes = EncodeStore(store);
}

void SetSnapshotString(GameSnapshot& snapshot, int32_t id, const std::string& text) {
  VariableStore store;
  DecodeStore(store, snapshot.variableStore.bytes);
  SetStringVariableById(store, id, &snapshot.changeableDatabase, text);
  snapshot.variableStore.bytes = EncodeStore(store);
}

bool SaveStorePart(SaveStream& stream, const GameSnapshot& snapshot) {
  stream.WriteBytes(snapshot.variableStore.bytes.data(), snapshot.variableStore.bytes.size());
  return true;
}

}  // namespace

bool VariableStoreSave(const VariableStore& store, SaveStream& stream) {
  stream.WriteInt32(RandomNext(1, 0));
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
  return true;
}

bool VariableStoreLoad(VariableStore& store, SaveStream& stream, bool restoreSeed) {
  int32_t seed = 0;
  if (!stream.ReadInt32(seed)) return false;
  if (restoreSeed) RandomNext(2, seed);
  const auto readNumber = [](SaveStream& s, int32_t& value) { return s.ReadInt32(value); };
  return LoadMapSelf(store, stream) && LoadSets(store, stream) && LoadStrings(store, stream) &&
         LoadCommonLists(store.CommonSelf, stream, COMMON_SELF_SLOT_COUNT, readNumber) &&
         LoadCommonLists(store.CommonSelfStrings, stream, COMMON_SELF_STRING_COUNT, ReadText);
}

void InstallVariableStoreSaveHooks() {
  SaveHooks& hooks = GetSaveHooks();
  if (hooks.captureRunningGame == &CaptureStore) return;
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

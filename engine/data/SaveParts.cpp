#include "engine/data/SaveParts.h"

#include "engine/data/GameSettings.h"
#include "engine/data/SaveParts_Internal.h"
#include "engine/data/SaveStream.h"

namespace {

// A part kept as bytes: written as it was read.
template <SavedPartBytes GameSnapshot::*Part>
bool SaveBytesPart(SaveStream& stream, const GameSnapshot& snapshot) {
  const std::vector<uint8_t>& bytes = (snapshot.*Part).bytes;
  stream.WriteBytes(bytes.data(), bytes.size());
  return true;
}

// Takes the whole part into the snapshot; the running game has no record of
// it to read into, so the bytes are passed over.
template <SavedPartBytes GameSnapshot::*Part>
bool LoadBytesPart(SaveStream& stream, GameSnapshot* snapshot) {
  const size_t bytes = stream.Remaining();
  if (snapshot != nullptr) {
    const uint8_t* start = stream.buffer.data() + stream.position;
    (snapshot->*Part).bytes.assign(start, start + bytes);
  }
  stream.position += bytes;
  return true;
}

template <SavedPartBytes GameSnapshot::*Part>
constexpr SavePartHook BytesPartHook() {
  return {&SaveBytesPart<Part>, &LoadBytesPart<Part>};
}

// The parts kept as bytes start empty; the changeable database is the
// running game's.
void CaptureChangeableDatabase(GameSnapshot& snapshot) {
  snapshot = GameSnapshot{};
  snapshot.changeableDatabase = ChangeableDatabase;
}

void DoNothing() {}
bool StartNoReplay(const GameSnapshot&) { return false; }
// The game is known by its title.
std::string GameTitle() { return CurrentGameSettings.Text(0); }

}  // namespace

SaveHooks DefaultSaveHooks() {
  SaveHooks hooks{};
  hooks.parts[SAVE_PART_MAP_STATE] = BytesPartHook<&GameSnapshot::mapState>();
  hooks.parts[SAVE_PART_SCREEN_STATE] = BytesPartHook<&GameSnapshot::screenState>();
  hooks.parts[SAVE_PART_VARIABLE_STORE] = BytesPartHook<&GameSnapshot::variableStore>();
  hooks.parts[SAVE_PART_PLAYER] = BytesPartHook<&GameSnapshot::player>();
  hooks.parts[SAVE_PART_PICTURES] = BytesPartHook<&GameSnapshot::pictures>();
  hooks.parts[SAVE_PART_CHANGEABLE_DATABASE] = {&SaveChangeableDatabasePart, &LoadChangeableDatabasePart};
  hooks.parts[SAVE_PART_REPLAY_RECORDER] = BytesPartHook<&GameSnapshot::replayRecorder>();
  hooks.captureRunningGame = CaptureChangeableDatabase;
  hooks.makeEmptySnapshot = CaptureChangeableDatabase;
  hooks.beforeApply = DoNothing;
  hooks.afterApply = DoNothing;
  hooks.startReplay = StartNoReplay;
  hooks.getVariable = GetSnapshotDatabaseVariable;
  hooks.getStringVariable = GetSnapshotDatabaseString;
  hooks.setVariable = SetSnapshotDatabaseVariable;
  hooks.setStringVariable = SetSnapshotDatabaseString;
  hooks.gameName = GameTitle;
  return hooks;
}

SaveHooks& GetSaveHooks() {
  static SaveHooks hooks = DefaultSaveHooks();
  return hooks;
}

#include "engine/map/MapState.h"

#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/base/FileUtil.h"
#include "engine/data/GameDataLoader.h"
#include "engine/map/MapEventServices.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/map/ScrollLayer.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/base/EngineGlobals.h"
#include "engine/presentation/SoundManager.h"

namespace {

constexpr int32_t kNoMap = -1;
constexpr int kMapListType = 0;
constexpr int32_t kFieldFileName = 0;
constexpr int32_t kFieldLoopMode = 3;
constexpr int32_t kKeepSound = -2;
constexpr int32_t kSoundByText = -3;
constexpr int32_t kSoundRequestDone = -10;

// Loads the map file that the map list names for the map; false when there
// is none or it cannot be read (after the loader's boxes when asked for).
bool LoadMapFile(int32_t mapNumber, MapData& data, int showBoxes = 1) {
  if (mapNumber < 0 || mapNumber >= GetDatabaseEntryCount(SystemDatabase, kMapListType) ||
      MapListFieldCount() <= kFieldFileName)
    return false;
  const std::string name = GetDatabaseString(SystemDatabase, kMapListType, mapNumber, kFieldFileName);
  if (name.empty() || !IsSafeRelativePath(name, 0)) return false;
  return LoadMap(data, AbsoluteDataFolder + name, showBoxes, StartupKeyText);
}

// The map list's number field of the map, or def when the list has no such
// field.
int32_t MapField(int32_t mapNumber, int32_t field, int32_t def) {
  if (field >= MapListFieldCount()) return def;
  return GetDatabaseInt(SystemDatabase, kMapListType, mapNumber, field);
}

// The map volumes the last sound texts gave, kept for later maps.
int32_t MapVolume[2] = {100, 100};

constexpr int kMusic = 0;

// A request by file text that answered "done" plays nothing more: always
// for the music, for the background sound only while its current number is
// the one of a request by file text.
bool FileRequestIsDone(int kind, int32_t answer) {
  if (answer != kSoundRequestDone) return false;
  return kind == kMusic || ScreenState.BgsNumber == kSoundByText;
}

void PlayMapSoundOfKind(int32_t mapNumber, int kind) {
  const int32_t number = MapField(mapNumber, 1 + kind, kKeepSound);
  const int32_t textField = 5 + kind;
  if (number == kSoundByText && textField < MapListFieldCount()) {
    const std::string text = GetDatabaseString(SystemDatabase, kMapListType, mapNumber, textField);
    const int32_t answer = PlaySoundByFileName(kind, 5, 0, 100, 100, 0, text);
    if (!FileRequestIsDone(kind, answer)) PlayGameSound(kind, answer, 5, 0, -1);
    MapVolume[kind] = SystemRuntime.LastFileSoundVolume;
  } else if (number >= -1) {
    PlayGameSound(kind, number, 5, 0, -1);
  }
  ChangeSoundVolume(kind, MapVolume[kind]);
}

// Destroys each slot's running interpreter, then the slots.
void ReleaseSlots(std::vector<ParallelCommonEventSlot>& slots) {
  for (ParallelCommonEventSlot& slot : slots)
    for (std::unique_ptr<EventInterpreter>& interp : slot.Running) EventInterpreterDestroy(*interp);
  slots.clear();
}

}  // namespace

MapState CurrentMap;

int32_t MapListFieldCount() { return GetDatabaseFieldCount(SystemDatabase, kMapListType); }

// A new record (a scratch one too) leaves the running game's refresh
// request alone.
MapState::MapState() { ResetRecord(); }

bool MapState::AutotileOffsetMode() const { return ScreenState.ScrollMode == 1; }

void MapState::Clear() {
  ResetRecord();
  EventRefreshRequest = 0;
}

void MapState::ResetRecord() {
  MapNumber = kNoMap;
  ScrollX = ScrollY = 0;
  for (int32_t& word : ViewEffect) word = 0;
  ViewEffect[VIEW_TARGET_ZOOM] = ViewEffect[VIEW_START_ZOOM] = ViewEffect[VIEW_CURRENT_ZOOM] = 100;
  AnimationCounter = 0;
  for (int32_t& word : Shake) word = 0;
  Events.clear();
  ReleaseSlots(ParallelCommonEvents);
  Reserved.clear();
}

void MapState::Setup(int32_t mapNumber) {
  if (!SetupFromMapFile(mapNumber, 1)) {
    SystemRuntime.Scene = -1;
    return;
  }
  EventRefreshRequest = 0;
  CurrentMapEvents = Data.Events;
  // The slots outlive map changes.
  if (ParallelCommonEvents.empty()) BuildParallelCommonEvents();
  ApplyMapPanorama(mapNumber);
}

bool MapState::SetupFromMapFile(int32_t mapNumber, int showBoxes) {
  MapNumber = mapNumber;
  if (!LoadMapFile(mapNumber, Data, showBoxes)) return false;
  const int32_t tileset = Data.Info.TileSetNumber;
  // A tileset number the list does not hold gives a tileset without tiles.
  if (tileset >= 0 && static_cast<size_t>(tileset) < TileSets.Sets.size())
    Tileset.Assign(TileSets.Sets[static_cast<size_t>(tileset)]);
  else
    Tileset.Assign(TileSet{});
  for (int i = 0; i < TILESET_IMAGE_COUNT; ++i) TileSetFileNames[i] = Tileset.ImageNames[i];
  TileFlags = Tileset.Flags;
  TileSetFlags = TileFlags;
  TileTags = Tileset.Tags;
  ScrollX = ScrollY = 0;
  RetireEvents();
  Events.reserve(Data.Events.size());
  for (const MapEvent& event : Data.Events) {
    MapEvent copy;
    copy.CopyFrom(event);
    Events.emplace_back(mapNumber, copy, *this);
  }
  ScrollDirectionX = ScrollDirectionY = 0;
  ScrollDistanceX = ScrollDistanceY = 0;
  ScrollStepX = ScrollStepY = 4;
  const int32_t loop = MapField(mapNumber, kFieldLoopMode, 0);
  LoopX = loop == 1 || loop == 3;
  LoopY = loop == 2 || loop == 3;
  EventNameIndex.clear();
  for (const MapEvent& event : Data.Events) EventNameIndex[event.Name] = event.Id;
  MapChanged = 1;
  return true;
}

void MapState::BuildParallelCommonEvents() {
  ReleaseSlots(ParallelCommonEvents);
  for (size_t i = 0; i < CommonEvents.size(); ++i) {
    const int kind = CommonEvents[i].StartKind();
    if (kind != 2 && kind != 3) continue;
    ParallelCommonEventSlot slot;
    slot.CommonEventIndex = static_cast<int32_t>(i);
    CheckCommonEventTrigger(slot);
    ParallelCommonEvents.push_back(std::move(slot));
  }
}

void MapState::RetireEvents() {
  RetiredEvents.insert(RetiredEvents.end(), std::make_move_iterator(Events.begin()),
                       std::make_move_iterator(Events.end()));
  Events.clear();
  ++EventGeneration;
}

void MapState::LoadMapData(int32_t mapNumber) {
  MapNumber = mapNumber;
  MapData loaded;
  if (!LoadMapFile(mapNumber, loaded)) {
    SystemRuntime.Scene = -1;
    return;
  }
  // The map may have been resized since the save: the size follows the layers.
  for (int layer = 0; layer < MAP_LAYER_COUNT; ++layer) Data.Layers[layer] = std::move(loaded.Layers[layer]);
  Data.Info.Width = loaded.Info.Width;
  Data.Info.Height = loaded.Info.Height;
  ReloadMapData = 0;
}

void MapState::PlayMapSound() {
  PlayMapSoundOfKind(MapNumber, 0);
  PlayMapSoundOfKind(MapNumber, 1);
}

void MapState::RefreshEvents() {
  for (Game_Event& event : Events) event.Refresh();
  for (ParallelCommonEventSlot& slot : ParallelCommonEvents) CheckCommonEventTrigger(slot);
  EventRefreshRequest = 0;
}

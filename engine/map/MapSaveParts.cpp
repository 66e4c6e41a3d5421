// The map state's and the player's parts of a save, and the save system's
// hooks for them.
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/SaveParts.h"
#include "engine/data/SaveStream.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/base/EngineGlobals.h"

namespace {

constexpr int16_t kFormatFlagWords = 100;
constexpr int16_t kFormatSize = 105;
constexpr int16_t kFormatViewEffect = 114;
constexpr int16_t kFormatFifteenAutotiles = 115;
constexpr int16_t kFormatPlainTilesAt32 = 138;
constexpr int16_t kFormatTrail = 138;
constexpr int32_t kNoTiles = -1;
constexpr int kTileSavingSwitch = 127;
// The least bytes a character's part takes: its fixed fields and two empty
// routes.
constexpr size_t kCharacterPartBytes = 64;

int AutotileNamesOfFormat(int16_t format) {
  return format >= kFormatPlainTilesAt32 ? 31 : format >= kFormatFifteenAutotiles ? 15 : 7;
}

// The layers hold the map's size: otherwise the tiles come from the map file.
bool LayersHoldTheMap(const MapData& data) {
  for (const MapLayer& layer : data.Layers) {
    if (layer.size() != static_cast<size_t>(data.Info.Width)) return false;
    for (const std::vector<int32_t>& column : layer)
      if (column.size() != static_cast<size_t>(data.Info.Height)) return false;
  }
  return data.Info.Width > 0;
}

bool Refuse(SaveStream& stream) {
  stream.overrun = true;
  return false;
}

bool ReadLayers(SaveStream& stream, MapData& data, bool& tilesAbsent) {
  int32_t width = 0, height = 0;
  if (!stream.ReadInt32(width) || !stream.ReadInt32(height)) return false;
  if (width < 1 || height < 1) return Refuse(stream);
  data.Info.Width = width;
  data.Info.Height = height;
  for (MapLayer& layer : data.Layers) layer.clear();
  int32_t first = 0;
  if (!stream.PeekInt32(first)) return false;
  if (first == kNoTiles) {
    // The layers come back from the map file: nothing is sized by the saved
    // size until then.
    stream.ReadInt32(first);
    tilesAbsent = true;
    return true;
  }
  tilesAbsent = false;
  const uint64_t cells = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (cells * MAP_LAYER_COUNT * sizeof(int32_t) > stream.Remaining()) return Refuse(stream);
  data.ResizeLayers(width, height, 0);
  for (MapLayer& layer : data.Layers)
    for (std::vector<int32_t>& column : layer)
      for (int32_t& tile : column) stream.ReadInt32(tile);
  return !stream.overrun;
}

// The part as MapState::Save writes it; tiles are written when asked for
// and the layers hold the map, else the single -1.
void WriteMapPart(const MapState& map, SaveStream& stream, bool withTiles) {
  stream.WriteInt32(map.MapNumber);
  stream.WriteInt32(map.ScrollX);
  stream.WriteInt32(map.ScrollY);
  stream.WriteInt32(map.GetWidth());
  stream.WriteInt32(map.GetHeight());
  if (!withTiles || !LayersHoldTheMap(map.Data)) {
    stream.WriteInt32(kNoTiles);
  } else {
    for (const MapLayer& layer : map.Data.Layers)
      for (const std::vector<int32_t>& column : layer)
        for (int32_t tile : column) stream.WriteInt32(tile);
  }
  for (const std::string& name : map.TileSetFileNames) stream.WriteText32(name);
  stream.WriteInt32(static_cast<int32_t>(map.TileFlags.size()));
  for (int32_t flag : map.TileFlags) stream.WriteInt32(flag);
  stream.WriteInt32(map.EventCount());
  for (const Game_Event& event : map.Events) event.Save(stream);
  for (int32_t word : map.ViewEffect) stream.WriteInt32(word);
  stream.WriteInt32(0);  // the reserved list is never filled
}

void ReportFewerEvents() {
  ReportRuntimeError(
      GetMessageTextUtf8(u"【警告】エディットにより、これから表示しようとしているマップのイベント数が、セーブ時より少な"
                         u"くなっています！"),
      GetMessageTextUtf8(u"安全のため、この後、マップを再移動するなどして、マップの再読み込みを行ってください。"),
      GetMessageTextUtf8(u"このままイベントを起動させると、IDズレや強制終了エラーが発生する可能性があります"));
}

}  // namespace

void MapState::Save(SaveStream& stream) const { WriteMapPart(*this, stream, GetSystemValue(kTileSavingSwitch) != 1); }

bool MapState::Load(SaveStream& stream, bool setUp) {
  const int16_t format = stream.formatNumber;
  int32_t mapNumber = 0;
  if (!stream.ReadInt32(mapNumber)) return false;
  if (setUp && mapNumber >= 0) Setup(mapNumber);
  MapNumber = mapNumber;
  if (!stream.ReadInt32(ScrollX) || !stream.ReadInt32(ScrollY)) return false;
  if (format >= kFormatSize) {
    bool tilesAbsent = false;
    if (!ReadLayers(stream, Data, tilesAbsent)) return false;
    ReloadMapData = tilesAbsent ? 1 : 0;
  }
  const int names = 1 + AutotileNamesOfFormat(format);
  for (int i = 0; i < names; ++i)
    if (!stream.ReadTextUtf8(TileSetFileNames[i])) return false;
  int32_t flags = 0;
  if (!stream.ReadCount(flags, format >= kFormatFlagWords ? sizeof(int32_t) : 1)) return false;
  TileFlags.resize(static_cast<size_t>(flags), 0);
  for (int32_t& flag : TileFlags) {
    if (format >= kFormatFlagWords) {
      if (!stream.ReadInt32(flag)) return false;
    } else {
      uint8_t low = 0;
      if (!stream.ReadUInt8(low)) return false;
      flag = static_cast<int32_t>((static_cast<uint32_t>(flag) & ~0xFFu) | low);
    }
  }
  if (format < kFormatPlainTilesAt32 && TileFlags.size() > 16) TileFlags.insert(TileFlags.begin() + 16, 16, 0);
  int32_t events = 0;
  if (!stream.ReadCount(events, kCharacterPartBytes)) return false;
  if (Events.size() < static_cast<size_t>(events)) {
    Events.resize(static_cast<size_t>(events));
    if (setUp) ReportFewerEvents();
  } else if (!setUp) {
    Events.resize(static_cast<size_t>(events));  // a snapshot holds the saved events only
  }
  for (int32_t i = 0; i < events; ++i) {
    Events[static_cast<size_t>(i)].Load(stream);
    if (stream.overrun) return false;
  }
  if (format >= kFormatViewEffect)
    for (int32_t& word : ViewEffect)
      if (!stream.ReadInt32(word)) return false;
  int32_t reserved = 0;
  if (!stream.ReadCount(reserved, sizeof(int32_t))) return false;
  Reserved.assign(static_cast<size_t>(reserved), 0);
  for (int32_t& value : Reserved)
    if (!stream.ReadInt32(value)) return false;
  if (format < kFormatFifteenAutotiles) {
    const int32_t tileset = Data.Info.TileSetNumber;
    if (tileset >= 0 && static_cast<size_t>(tileset) < TileSets.Sets.size()) {
      Tileset.Assign(TileSets.Sets[static_cast<size_t>(tileset)]);
      TileFlags = Tileset.Flags;
    }
  }
  return true;
}

void Game_Player::Save(SaveStream& stream) const {
  Game_Character::Save(stream);
  stream.WriteInt32(PLAYER_FOLLOWER_COUNT);
  for (const Game_Character& member : party) member.Save(stream);
  stream.WriteUInt8(partyMirror);
  stream.WriteUInt8(steppedThisFrame);
  stream.WriteInt32(static_cast<int32_t>(stepHistory.size()));
  for (int32_t step : stepHistory) stream.WriteInt32(step);
  const size_t pairs = std::min(trailX.size(), trailY.size());
  stream.WriteInt32(static_cast<int32_t>(pairs));
  for (size_t i = 0; i < pairs; ++i) {
    stream.WriteInt32(trailX[i]);
    stream.WriteInt32(trailY[i]);
  }
}

bool Game_Player::Load(SaveStream& stream) {
  // A damaged character part leaves the overrun flag set and reading goes on.
  Game_Character::Load(stream);
  int32_t members = 0;
  if (!stream.ReadInt32(members)) return false;
  if (members < 0 || members > PLAYER_FOLLOWER_COUNT) return Refuse(stream);  // the party has five places
  for (int32_t i = 0; i < members; ++i) party[i].Load(stream);
  if (!stream.ReadUInt8(partyMirror) || !stream.ReadUInt8(steppedThisFrame)) return false;
  int32_t steps = 0;
  if (!stream.ReadCount(steps, sizeof(int32_t))) return false;
  stepHistory.assign(static_cast<size_t>(steps), 0);
  for (int32_t& step : stepHistory)
    if (!stream.ReadInt32(step)) return false;
  if (stream.formatNumber < kFormatTrail) return true;
  int32_t pairs = 0;
  if (!stream.ReadCount(pairs, 2 * sizeof(int32_t))) return false;
  trailX.assign(static_cast<size_t>(pairs), 0);
  trailY.assign(static_cast<size_t>(pairs), 0);
  for (int32_t i = 0; i < pairs; ++i)
    if (!stream.ReadInt32(trailX[static_cast<size_t>(i)]) || !stream.ReadInt32(trailY[static_cast<size_t>(i)]))
      return false;
  return true;
}

namespace {

// Reads the part once into scratch records, so that a damaged part is
// refused before the running game is touched.
template <typename Reader>
bool PartReads(const SaveStream& stream, Reader read) {
  SaveStream probe = stream;
  return read(probe) && !probe.overrun;
}

// A snapshot keeps the map part in the current form (the format and the
// UTF-8 texts of the saves this runtime writes). What an older format lacks
// is filled as a load into the running game fills it: the part is read over
// a set-up of its saved map made on a scratch record, so the size, the tiles
// and the later tileset names are the map file's, and the rows a character
// part lacks are those of the event as set up. A map file that cannot be
// read leaves the record's defaults. Tiles saved as absent stay absent.
bool LoadMapPart(SaveStream& stream, GameSnapshot* snapshot) {
  if (snapshot) {
    MapState scratch;
    int32_t mapNumber = -1;
    if (stream.formatNumber < SAVE_FORMAT_NUMBER && stream.PeekInt32(mapNumber) && mapNumber >= 0)
      scratch.SetupFromMapFile(mapNumber, 0);
    if (!scratch.Load(stream, false) || stream.overrun) return false;
    snapshot->mapState.bytes = EncodeSavePart([&](SaveStream& s) { WriteMapPart(scratch, s, true); });
    return true;
  }
  if (!PartReads(stream, [](SaveStream& probe) { return MapState{}.Load(probe, false); })) {
    stream.overrun = true;
    return false;
  }
  const bool loaded = CurrentMap.Load(stream, true);
  EventRefreshRequest = 1;
  return loaded;
}

// The player part of a snapshot in the current form: read over a copy of
// the running player, whose fields an older format lacks stay as a load into
// the running game leaves them.
bool LoadPlayerPart(SaveStream& stream, GameSnapshot* snapshot) {
  if (snapshot) {
    Game_Player scratch = Player;
    if (!scratch.Load(stream) || stream.overrun) return false;
    snapshot->player.bytes = EncodeSavePart([&](SaveStream& s) { scratch.Save(s); });
    return true;
  }
  if (!PartReads(stream, [](SaveStream& probe) { return Game_Player{}.Load(probe); })) {
    stream.overrun = true;
    return false;
  }
  return Player.Load(stream);
}

bool SaveMapPart(SaveStream& stream, const GameSnapshot& snapshot) {
  stream.WriteBytes(snapshot.mapState.bytes.data(), snapshot.mapState.bytes.size());
  return true;
}

bool SavePlayerPart(SaveStream& stream, const GameSnapshot& snapshot) {
  stream.WriteBytes(snapshot.player.bytes.data(), snapshot.player.bytes.size());
  return true;
}

void (*ChainedCapture)(GameSnapshot&) = nullptr;
void (*ChainedEmpty)(GameSnapshot&) = nullptr;

void CaptureMapAndPlayer(GameSnapshot& snapshot) {
  ChainedCapture(snapshot);
  snapshot.mapState.bytes = EncodeSavePart([](SaveStream& s) { CurrentMap.Save(s); });
  snapshot.player.bytes = EncodeSavePart([](SaveStream& s) { Player.Save(s); });
}

void EmptyMapAndPlayer(GameSnapshot& snapshot) {
  ChainedEmpty(snapshot);
  snapshot.mapState.bytes = EncodeSavePart([](SaveStream& s) { MapState{}.Save(s); });
  snapshot.player.bytes = EncodeSavePart([](SaveStream& s) { Game_Player{}.Save(s); });
}

}  // namespace

void InstallMapSaveHooks() {
  SaveHooks& hooks = GetSaveHooks();
  if (hooks.parts[SAVE_PART_MAP_STATE].load == &LoadMapPart) return;
  ChainedCapture = hooks.captureRunningGame;
  ChainedEmpty = hooks.makeEmptySnapshot;
  hooks.parts[SAVE_PART_MAP_STATE] = {&SaveMapPart, &LoadMapPart};
  hooks.parts[SAVE_PART_PLAYER] = {&SavePlayerPart, &LoadPlayerPart};
  hooks.captureRunningGame = &CaptureMapAndPlayer;
  hooks.makeEmptySnapshot = &EmptyMapAndPlayer;
}

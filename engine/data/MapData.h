// A loaded map: its information, three tile layers and its events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/EventCommand.h"
#include "engine/data/MoveRoute.h"

inline constexpr int MAP_LAYER_COUNT = 3;
// Fills the layers of a new map, and those of a loaded one until its tiles are read.
inline constexpr int32_t MAP_EMPTY_TILE = 100000;
inline constexpr int EVENT_PAGE_CONDITION_COUNT = 4;

struct MapInfo {
  std::string Name;
  int32_t TileSetNumber = 0;
  int32_t Width = 20;
  int32_t Height = 15;
  // Set by ParseMap to the size of Events; code that adds or removes events must update it too.
  int32_t EventCount = 0;
  bool operator==(const MapInfo&) const = default;
};

struct EventPage {
  int32_t TileGraphic = -1;  // -1 none
  std::string GraphicName;
  // Made from GraphicName when a page is read, so a change to one needs a change to the other.
  std::u16string WideGraphicName;
  uint8_t Direction = 0;
  uint8_t Pattern = 0;
  uint8_t Opacity = 255;
  uint8_t BlendKind = 0;
  uint8_t TriggerKind = 0;
  uint8_t ConditionFlags[EVENT_PAGE_CONDITION_COUNT] = {};
  int32_t ConditionVariableIds[EVENT_PAGE_CONDITION_COUNT] = {};
  int32_t ConditionValues[EVENT_PAGE_CONDITION_COUNT] = {};
  MoveRoute Route;
  int32_t ExtraValue = 0;
  std::vector<EventCommand> Commands;
  // 0 shadow number, 1 trigger width, 2 trigger height.
  std::vector<uint8_t> ExtraBytes;
  bool operator==(const EventPage&) const = default;
};

struct MapEvent {
  int32_t Id = 0;
  std::string Name;
  std::u16string WideName;
  int32_t X = 0;
  int32_t Y = 0;
  // ReadMapEvent sets this to the size of Pages; the two must be kept equal.
  int32_t PageCount = 0;
  std::vector<uint8_t> Bytes;
  std::vector<EventPage> Pages;

  void CopyFrom(const MapEvent& event);
  bool operator==(const MapEvent&) const = default;
};

// layer[x][y]
using MapLayer = std::vector<std::vector<int32_t>>;

struct MapData {
  MapInfo Info;
  MapLayer Layers[MAP_LAYER_COUNT];
  std::vector<MapEvent> Events;  // in order of id

  // Uses the default size in Info, giving three layers of 20 by 15 empty tiles.
  MapData();
  // Every layer becomes width by height tiles of value.
  void ResizeLayers(int32_t width, int32_t height, int32_t value);
  // Compares derived fields as well, such as the wide names and counts, so a stale one makes equal
  // maps differ.
  bool operator==(const MapData&) const = default;
};

/*
 * Keeps a map's layers and the size in its Info in step: resizing sets both and overwrites every
 * tile.
 */
#include "engine/data/MapData.h"

void MapEvent::CopyFrom(const MapEvent& event) {
  if (this != &event) *this = event;
}

MapData::MapData() { ResizeLayers(Info.Width, Info.Height, MAP_EMPTY_TILE); }

void MapData::ResizeLayers(int32_t width, int32_t height, int32_t value) {
  Info.Width = width;
  Info.Height = height;
  for (MapLayer& layer : Layers) {
    layer.assign(static_cast<size_t>(width), std::vector<int32_t>(static_cast<size_t>(height), value));
  }
}

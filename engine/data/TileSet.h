// Tilesets: the base tile image, the autotile images, tags and flags per tile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int TILESET_IMAGE_COUNT = 32;  // 0 the base image, 1 to 31 autotiles

struct TileSet {
  std::string Name;
  std::string ImageNames[TILESET_IMAGE_COUNT];
  std::u16string WideName;
  std::u16string WideImageNames[TILESET_IMAGE_COUNT];
  std::vector<uint8_t> Tags;   // one per tile index
  std::vector<int32_t> Flags;  // one per tile index

  void Assign(const TileSet& tileSet);
  bool operator==(const TileSet&) const = default;
};

struct TileSetList {
  std::vector<TileSet> Sets;
  // Starts with one default tileset.
  TileSetList();
};

// The current game's tilesets.
extern TileSetList TileSets;

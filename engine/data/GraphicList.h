// Lists of graph handles that the engine loaded and releases together, the
// named graphics loaded for the current game cut into cells, and the system
// graphics (window skins, cursors) loaded with their parts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Deletes every graph handle of the list and empties it.  Deleting the
// engine's LoadedGraphicList forgets the names of LoadedGraphics as well.
void DeleteGraphicList(std::vector<int32_t>& list);

// The graphics loaded by name: per entry the handle of the whole image and
// then the handles of its cells in row order (cell n at position n), and the
// entry of each file name.  Every handle is also in LoadedGraphicList.
struct LoadedGraphicEntries {
  std::vector<std::vector<int32_t>> Entries;
  std::map<std::string, int32_t> NameIndex;
};
extern LoadedGraphicEntries LoadedGraphics;

// After the screen was rebuilt: every graphic of LoadedGraphics gets its
// pixels from its file again, into the graphs it has (its cells show the
// whole image's pixels), so every handle stays valid.  The restore flag (1
// after a change of screen mode, 0 after the device was rebuilt) changes
// nothing for graphics with files; a file that can no longer be read leaves
// its graph as it is.
void RestoreLoadedGraphics(int restore);

// Loads the image through the file layer unless it is loaded already and
// registers it under its name, cut into cells: bySize 1 cells of a by b
// pixels, bySize 0 a columns by b rows (1 by 1 keeps it whole as its one
// cell); false when the file cannot be loaded or cut so, or once the player
// has asked the game to end (the window's messages are looked at first).
bool LoadGraphicFile(const std::string& fileName, int32_t a, int32_t b, int32_t bySize);

// Loads DataFolder + fileName and returns the graph handle of the whole
// image; parts (when given) receives the whole image followed by its across
// by down parts row by row.  -1 when it fails, after the report unless quiet
// or the game is ending.
int32_t LoadSystemGraphic(const std::string& fileName, int32_t across, int32_t down, std::vector<int32_t>* parts,
                          bool quiet);

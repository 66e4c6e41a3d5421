// The mask screen: one screen-sized mask layer into which mask images are
// drawn (AND or OR) or which is filled whole, with the history of every
// operation since the last reset so that the mask can be drawn again after
// the device was lost.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct MaskScreenRecord {
  int32_t layerCreated = 0;
  std::map<std::string, int32_t> maskImages;  // -1 for a file that failed to load
  // An image operation holds x, y and the transfer mode; a reset -9999, -1
  // and the fill value.
  std::vector<std::array<int32_t, 3>> history;
  std::vector<std::string> historyNames;
  int32_t recording = 1;
};
extern MaskScreenRecord MaskScreen;

// op 1 records an image operation (a x, b y, c mode); op -1 starts the
// history anew with a reset of fill value c.
void RecordMaskOperation(int32_t op, int32_t a, int32_t b, int32_t c, const std::string& name);
// Deletes the mask images and clears the layer.
void ResetMaskScreen();
// Draws the mask image of the file at (x, y): mode 0 AND, 1 OR; placement 1
// centres it on the point.
void SetMaskImage(int32_t x, int32_t y, int32_t mode, int32_t placement, const std::string& name);
// Fills the whole layer (0 everything shows, 1 nothing), creating it first.
void FillMaskScreen(int32_t fill);
// Makes layer and images again and replays the history.
void RebuildMaskScreen();

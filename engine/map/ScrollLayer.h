// The panorama behind the map and the fog over it: images that repeat over
// the screen, drift at their own speed and follow a fraction of the map
// scroll.  Their settings live in the screen state (the system values and the
// file texts); each record here holds the loaded image and the scroll place.
#pragma once

#include <cstdint>

struct ScrollLayerState {
  int32_t LoadedNumber = -1;  // the setting number the image was loaded for
  int32_t ImageEntry = -1;    // loaded-graphics list entry, -1 none
  int32_t Width = 2, Height = 2;
  int64_t DriftX = 0, DriftY = 0;    // eighths of a pixel
  int32_t OffsetX = 0, OffsetY = 0;  // 0 .. width x 8 - 1, 0 .. height x 8 - 1
};

// The system values of the settings.
inline constexpr int PANORAMA_NUMBER_VALUE = 66;  // then x speed, y speed
inline constexpr int FOG_NUMBER_VALUE = 61;       // then x speed, y speed, blend, opacity
inline constexpr int32_t SCROLL_LAYER_PARALLAX_LIMIT = 999;

void LoadPanoramaByNumber(ScrollLayerState& panorama);
void LoadFogByNumber(ScrollLayerState& fog);
void LoadPanoramaByFile(ScrollLayerState& panorama);
void LoadFogByFile(ScrollLayerState& fog);
void UpdatePanoramaScroll(ScrollLayerState& panorama);
void UpdateFogScroll(ScrollLayerState& fog);
void DrawPanorama(ScrollLayerState& panorama);
void DrawFog(ScrollLayerState& fog);
// The panorama the map list gives the map entered: a number, or a file text
// of a file name and the x speed, y speed and parallax on the lines below.
void ApplyMapPanorama(int32_t mapNumber);

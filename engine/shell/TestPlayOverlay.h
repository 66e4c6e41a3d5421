// The overlay drawn at the end of each game frame: the drawn-frame counter,
// the main window's title (help texts and frame-rate read-outs), the hint
// after a change of window magnification, the replay clock and, in test
// play with the information display on, the debug panel.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int OVERLAY_SAMPLES = 5;

// What the overlay keeps between frames.
struct TestPlayOverlayState {
  int32_t DrawnFrames = 0;       // drawn frames of the current second
  int32_t DrawnFps = 0;          // drawn frames of the last full second
  int32_t SecondStartMs = 0;
  bool Started = false;          // the second's stamp is taken on the first call
  double LastScaleRate = 1.0;
  int32_t HintDeadlineMs = 0;
  bool HintActive = false;
  int32_t HintSecondsShown = -1;
  // The title inputs last shown; ShownMode is kTitleRebuild when the title
  // is to be built anew.
  bool PlainShown = false;
  int32_t ShownMode = -1000;
  int32_t ShownDrawnFps = -1, ShownInternalFps = -1, ShownSkipMode = -1;
  int32_t StepSamples[OVERLAY_SAMPLES] = {};
  int32_t StepSampleCursor = 0;
};
extern TestPlayOverlayState TestPlayOverlay;

// The last five frame times in microseconds (update and draw), kept by the
// frame update, newest at RecentFrameCursor - 1.
extern int64_t RecentFrameTimesUs[OVERLAY_SAMPLES];
extern int32_t RecentFrameCursor;
void NoteFrameTime(int64_t microSeconds);

// The inputs of the test-play frame-rate title.
struct FrameRateTitleInputs {
  int32_t DrawnFps = 0;
  int64_t FrameTimeUs = 0;
  int32_t SkipMode = 0;
  int32_t InternalFps = 0;
  int32_t MouseX = 0, MouseY = 0;  // already divided by the screen scale
  int32_t Sprites = 0;
  int32_t MaxSteps = 0;
  int64_t MaxFrameTimeUs = 0;
};

// "%I64d.%I64d" of a time in microseconds as milliseconds with one decimal,
// then "ms" and the bar of marks.
std::string FrameTimeBar(int64_t microSeconds);
std::string FrameRateTitle(const FrameRateTitleInputs& in);
// The title outside test play: the frame rates and the frame-rate mode.
std::string FrameRateModeTitle(int32_t drawnFps, int32_t internalFps, int32_t skipMode);
// The plain title: the game's titles and the help of the keys.
std::string PlainTitle();
std::string MagnificationHintTitle(int32_t seconds);
// "hh:mm:ss" of a replay frame count at 60 frames a second.
std::string ReplayClockText(int32_t frames);

// A text the catalogue may not carry: its own key when it is missing.
std::string CatalogueTextOrKey(const char16_t* key);

// The overlay's text drawing (the library's default font; a test notes it).
extern int (*OverlayDrawText)(int x, int y, const char* text, unsigned color, unsigned edgeColor);

void DrawDebugOverlay(float drawRate);
// The default font of the panel and the inspectors: "Meiryo" through the
// catalogue, size 11, type 2, thickness 5.
void SetDebugPanelFont();
// The translucent panel of debug data.
void DrawDebugPanel();

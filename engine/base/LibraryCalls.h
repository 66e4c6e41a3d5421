// The media library calls that tests record or stand in for: the screen's
// drawing and window calls, the picture image cache's files, graphs, movies
// and masks, the text renderer's font calls, the sound manager's sounds and
// the map renderer's tile draws.  Every module makes these calls through this
// one table, whose entries are the library's functions; the other library
// calls are made directly.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

struct LibraryCallTable {
  // Draw states and targets.
  int (*SetDrawBrightnessRGB)(int red, int green, int blue);
  int (*SetDrawBlending)(int mode, int parameter);
  int (*SetDrawTarget)(int target);
  int (*GetDrawTargetHandle)();
  int (*SetDrawSamplingMode)(int mode);
  int (*GetDrawAreaRect)(RECT* rect);
  int (*SetDrawArea)(int left, int top, int right, int bottom);
  int (*ClearDrawTargetTransparent)();
  unsigned int (*MakeScreenColor)(int red, int green, int blue);

  // Graphs.
  int (*CreateRenderTargetGraph)(int width, int height, int alpha);
  int (*CreateBlankImageGraph)(int width, int height, int alpha);
  int (*LoadGraphFromFile)(const char* path, int flag);
  int (*ReloadGraphFromFile)(const char* path, int graph, int mirror);
  int (*CreateGraphFromMemoryImage)(const void* data, int size);
  int (*CreateSubGraphFromGraph)(int x, int y, int width, int height, int source);
  int (*LoadBlendImageGraph)(const char* path);
  int (*GetGraphHandleSize)(int graph, int* width, int* height);
  // Graphs alive in the library, cells included.
  int (*GetGraphHandleCount)();
  int (*ReleaseGraphHandle)(int graph);
  int (*CopyDrawTargetToGraph)(int x1, int y1, int x2, int y2, int graph);
  // Whether the device composes an offscreen graph with alpha with the same
  // pixels as the draws it holds (1) or not (0).
  int (*LayerCacheUsable)();
  // Graph filter `id` on the graph in place, with up to five values (1 blur:
  // width, strength; 5 the colour filter: mode and three values).
  int (*ApplyGraphFilter)(int graph, int id, int a, int b, int c, int d, int e);

  // Soft images.
  int (*CreateXRGB8SoftImage)(int width, int height);
  int (*DeleteSoftImageHandle)(int softImage);
  int (*CaptureDrawTargetToSoftImage)(int left, int top, int right, int bottom, int softImage);
  // A graph of a soft image the caller keeps (the captures, made anew after
  // a device reset): the library holds no second copy of its pixels.
  int (*CreateGraphFromKeptSoftImage)(int softImage);

  // Graph draws.
  int (*DrawGraphAt)(int x, int y, int graph, int trans);
  int (*DrawGraphPart)(int x, int y, int srcX, int srcY, int width, int height, int graph, int trans, int turnX,
                       int turnY);
  int (*DrawGraphStretched)(int x1, int y1, int x2, int y2, int graph, int trans);
  int (*DrawGraphStretchedF)(float x1, float y1, float x2, float y2, int graph, int trans);
  int (*DrawGraphRotatedF)(float x, float y, double scale, double angle, int graph, int trans, int turnX, int turnY);
  // A graph turned about its top left corner (the text renderer's icons).
  int (*DrawGraphRotated)(float x, float y, double scaleX, double scaleY, double angle, int graph, int trans);
  int (*DrawGraphRotatedFastAroundPoint)(float x, float y, float cx, float cy, float scaleX, float scaleY, float angle,
                                         int graph, int trans, int turnX, int turnY);
  int (*DrawGraphToQuadF)(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int graph,
                          int trans);
  int (*DrawGraphPartRotated)(int x1, int y1, int x2, int y2, int offsetX, int offsetY, double scale, double angle,
                              int graph, int trans);
  int (*DrawGraphWithBlendGraph)(int x, int y, int graph, int trans, int blendGraph, int border, int range);

  // Shapes.
  int (*DrawRectangle)(int left, int top, int right, int bottom, unsigned int color, int fill);
  int (*DrawLineSegment)(int x1, int y1, int x2, int y2, unsigned color, int thickness);
  int (*DrawEllipse)(int x, int y, int radiusX, int radiusY, unsigned color, int fill, int thickness);
  int (*DrawTriangle2D)(int x1, int y1, int x2, int y2, int x3, int y3, unsigned color, int fill);

  // Masks.
  int (*SetMaskLayerActive)(int flag);
  int (*CreateMaskLayer)();
  int (*DeleteMaskLayer)();
  int (*FillMaskLayer)(int flag);
  int (*LoadMaskImage)(const char* path);
  int (*DrawMaskImage)(int x, int y, int mask, int mode);
  int (*GetMaskImageSize)(int* width, int* height, int mask);
  int (*DeleteAllMaskImages)();
  int (*ReleaseMaskImage)(int mask);

  // Movies.
  int (*PlayGraphMovie)(int graph, int playType, int flag);
  int (*SetGraphMovieVolume)(int volume, int graph);
  int (*SeekGraphMovie)(int graph, int time);
  int (*PauseGraphMovie)(int graph, int flag);
  int (*SetGraphMoviePlaySpeed)(int graph, double rate);
  int (*TellGraphMovie)(int graph);
  int (*GetGraphMovieState)(int graph);
  int (*GetGraphMovieTotalFrames)(int graph);
  // The movie's frame time in microseconds.
  int64_t (*GetGraphMovieFrameTime)(int graph);

  // Files.
  int (*OpenFileHandle)(const char* path);
  int (*ReadFileHandle)(void* buffer, int size, int fileHandle);
  int64_t (*GetFileSizeByName)(const char* path);
  int (*CloseFileHandle)(int fileHandle);

  // Text with font handles.
  int (*DrawString)(int x, int y, const char* text, unsigned color, int handle, unsigned edgeColor);
  int (*DrawScaledString)(float x, float y, double scaleX, double scaleY, const char* text, unsigned color, int handle,
                          unsigned edgeColor);
  int (*DrawRotatedString)(int x, int y, double scaleX, double scaleY, double angle, unsigned color, int handle,
                           unsigned edgeColor, const char* text);
  int (*StringWidth)(const char* text, int length, int handle);
  // 1 when the handle is usable for drawing (valid and its glyph texture kept).
  int (*FontUsable)(int handle);

  // Sounds.
  int (*LoadSoundHandleFromMemImage)(const void* image, int size, int bufferNum, int shareHandle);
  int (*DuplicateSoundHandle)(int handle, int bufferNum);
  int (*DeleteSoundHandle)(int handle);
  int (*DeleteAllSoundHandles)();
  int (*SetSoundLoadFormatFlag)(int flag);
  int (*SetSoundLoadDataType)(int type);
  int (*PlaySoundHandle)(int handle, int playType, int topFlag);
  int (*StopSoundHandle)(int handle);
  int (*IsSoundHandlePlaying)(int handle);
  int (*SetSoundHandleVolume)(int volume, int handle);  // 0..255
  int (*SetSoundHandleFrequency)(int frequency, int handle);
  int (*GetSoundHandleFrequency)(int handle);
  int (*SetSoundHandlePlayTime)(int64_t ms, int handle);
  int (*SetSoundHandleLoopTime)(int64_t ms, int handle);
  int (*SetSoundHandleLoopSample)(int64_t sample, int handle);
  int (*SetSoundHandleLoopStartSample)(int64_t sample, int handle);
  int (*WaitMilliSeconds)(int ms);

  // The window: the mouse cursor shown or hidden, the cursor clipped to a
  // rectangle of the screen or freed (null), the main window's client origin
  // on the screen and its magnification.
  int (*SetMouseCursorVisible)(int visible);
  BOOL (*ClipCursor)(const RECT* rect);
  POINT (*ClientOrigin)();
  double (*WindowScaleRate)();
};

// The table the modules call through; it starts as the library's table.
extern LibraryCallTable LibraryCalls;
// The library's own entries, to start or restore the table with.
const LibraryCallTable& LibraryFunctions();

// The library's sound play types: once in the background, or looping.
inline constexpr int SOUND_PLAY_BACK = 1;
inline constexpr int SOUND_PLAY_LOOP = 3;

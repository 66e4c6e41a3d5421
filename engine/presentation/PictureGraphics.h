// The media library calls of the picture image cache and the filters.  They
// go through this table, whose entries are the library's functions, so that
// a test can stand in for files and graphs and record what is released.
#pragma once

#include <cstdint>

struct PictureGraphicsTable {
  int (*OpenFileHandle)(const char* path);
  int (*ReadFileHandle)(void* buffer, int size, int fileHandle);
  int64_t (*GetFileSizeByName)(const char* path);
  int (*CloseFileHandle)(int fileHandle);
  int (*LoadGraphFromFile)(const char* path, int flag);
  int (*ReloadGraphFromFile)(const char* path, int graph, int mirror);
  int (*CreateGraphFromMemoryImage)(const void* data, int size);
  int (*CreateSubGraphFromGraph)(int x, int y, int width, int height, int source);
  int (*GetGraphHandleSize)(int graph, int* width, int* height);
  int (*ReleaseGraphHandle)(int graph);
  int (*PlayGraphMovie)(int graph, int playType, int flag);
  int (*SetGraphMovieVolume)(int volume, int graph);
  int (*SeekGraphMovie)(int graph, int time);
  int (*PauseGraphMovie)(int graph, int flag);
  int (*SetGraphMoviePlaySpeed)(int graph, double rate);
  int (*TellGraphMovie)(int graph);
  int (*GetGraphMovieState)(int graph);
  int (*GetGraphMovieTotalFrames)(int graph);
  // The movie's frame time in microseconds.
  int (*GetGraphMovieFrameTime)(int graph);
  // Graphs alive in the library, cells included.
  int (*GetGraphHandleCount)();
  int (*GetDrawTargetHandle)();
  int (*DrawGraphStretched)(int x1, int y1, int x2, int y2, int graph, int trans);
  int (*DrawGraphStretchedF)(float x1, float y1, float x2, float y2, int graph, int trans);
  int (*DrawGraphRotatedF)(float x, float y, double scale, double angle, int graph, int trans, int turnX, int turnY);
  int (*DrawGraphRotatedFastAroundPoint)(float x, float y, float cx, float cy, float scaleX, float scaleY, float angle,
                                         int graph, int trans, int turnX, int turnY);
  int (*DrawGraphToQuadF)(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int graph,
                          int trans);
  int (*DrawGraphPartRotated)(int x1, int y1, int x2, int y2, int offsetX, int offsetY, double scale, double angle,
                              int graph, int trans);
  int (*DrawLineSegment)(int x1, int y1, int x2, int y2, unsigned color, int thickness);
  int (*DrawEllipse)(int x, int y, int radiusX, int radiusY, unsigned color, int fill, int thickness);
  int (*DrawTriangle2D)(int x1, int y1, int x2, int y2, int x3, int y3, unsigned color, int fill);
  int (*SetDrawSamplingMode)(int mode);
  int (*SetMaskLayerActive)(int flag);
  int (*CreateMaskLayer)();
  int (*DeleteMaskLayer)();
  int (*FillMaskLayer)(int flag);
  int (*LoadMaskImage)(const char* path);
  int (*DrawMaskImage)(int x, int y, int mask, int mode);
  int (*GetMaskImageSize)(int* width, int* height, int mask);
  int (*DeleteAllMaskImages)();
  int (*ReleaseMaskImage)(int mask);
  // Graph filter `id` on the graph in place, with up to five values.
  int (*ApplyGraphFilter)(int graph, int id, int a, int b, int c, int d, int e);
};
extern PictureGraphicsTable PictureGraphics;

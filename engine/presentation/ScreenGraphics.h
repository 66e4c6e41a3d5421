// The graphics and window calls of the screen state, the screen effects and
// the transitions.  They go through this table, whose entries are the media
// library's functions, so that a test can record what the screen draws.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

struct ScreenGraphicsTable {
  int (*SetDrawBrightnessRGB)(int red, int green, int blue);
  int (*SetDrawBlending)(int mode, int parameter);
  int (*SetDrawTarget)(int target);
  int (*DrawRectangle)(int left, int top, int right, int bottom, unsigned int color, int fill);
  unsigned int (*MakeScreenColor)(int red, int green, int blue);
  int (*DrawGraphAt)(int x, int y, int graph, int trans);
  int (*DrawGraphWithBlendGraph)(int x, int y, int graph, int trans, int blendGraph, int border, int range);
  int (*CopyDrawTargetToGraph)(int x1, int y1, int x2, int y2, int graph);
  int (*CreateRenderTargetGraph)(int width, int height, int alpha);
  int (*CreateBlankImageGraph)(int width, int height, int alpha);
  int (*ReleaseGraphHandle)(int graph);
  int (*LoadBlendImageGraph)(const char* path);
  int (*CreateXRGB8SoftImage)(int width, int height);
  int (*DeleteSoftImageHandle)(int softImage);
  int (*CaptureDrawTargetToSoftImage)(int left, int top, int right, int bottom, int softImage);
  int (*CreateGraphFromSoftImageHandle)(int softImage);
  // Graph filter `id` on the graph in place (1 blur: width, strength; 5 the
  // colour filter: mode and three values).
  int (*ApplyGraphFilter)(int graph, int id, int a, int b, int c, int d);
  int (*SetMouseCursorVisible)(int visible);
  // The cursor clipped to a rectangle of the screen, or freed (null).
  BOOL (*ClipCursor)(const RECT* rect);
  // The main window's client origin on the screen and its magnification.
  POINT (*ClientOrigin)();
  double (*WindowScaleRate)();
};
extern ScreenGraphicsTable ScreenGraphics;

// The graph filters of the image module are not built yet: this stands for
// them, applies nothing and answers -1.
int ApplyGraphFilterLeastForm(int graph, int id, int a, int b, int c, int d);

// The graphics calls the game shell makes: settings before the screen is made,
// the draw target, flip, the draw state, boxes and default-font strings, and
// the release of every graph, font and mask at the end.  The bodies beside
// this header are the least forms (weak, so the graphics module's own
// definitions take their place): a screen that draws nothing.
#pragma once

#include "VrBaseImage.h"  // MakeScreenColor
#include "platform/base/WinTypes.h"

namespace ViRer {

int SetHardwareRenderingWanted(int flag);
int SetGraphCreateOptionA(int flag);
int SetGraphCreateOptionB(int flag);
int SetGraphLoadOptionC(int flag);
int SetScreenModeParams(int width, int height, int colorDepth, int refreshRate);
int SetFullScreenScaling(int mode, int sampling);
int SelectDisplayIndex(int index);
int GetDisplayCount();
int SelectDirect3DVersion(int version);
int AllowDirect3D11(int flag);
int RegisterGraphRestoreHandler(void (*handler)());

int FlipDrawScreen();
int SetDrawTarget(int target);
int ClearDrawTarget(const RECT* rect);
int ClearWholeDrawTarget();
int SetDrawBlending(int mode, int parameter);
int SetDrawBrightnessRGB(int red, int green, int blue);
int SetDrawSamplingMode(int mode);
// right and bottom exclusive
int DrawRectangle(int left, int top, int right, int bottom, unsigned int color, int fill);

int SetDefaultFontName(const char* faceName, int charSet);
int SetDefaultFontSize(int size);
int SetDefaultFontType(int type);
int SetDefaultFontThickness(int thickness);
int DrawStringDefaultFont(int x, int y, const char* text, unsigned int color);
// Width in pixels of the first length bytes of a UTF-8 text.
int GetStringWidthDefaultFont(const char* text, int length);

int DeleteAllGraphHandles(int flag);
int DeleteAllFontHandles();
int CreateMaskLayer();
int SetMaskLayerActive(int flag);
int DeleteMaskLayer();

}  // namespace ViRer

// The graphics calls the game shell makes: settings before the screen is made,
// the draw target, flip, the draw state and boxes, and the release of every
// graph and mask at the end (the font calls are the font module's, VrFont.h).
#pragma once

#include "Source/Library/Main/VrBaseImage.h"  // MakeScreenColor
#include "Source/Library/Main/VrFont.h"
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

int DeleteAllGraphHandles(int flag);
int CreateMaskLayer();
int SetMaskLayerActive(int flag);
int DeleteMaskLayer();

}  // namespace ViRer

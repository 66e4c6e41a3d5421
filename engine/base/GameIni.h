// "Game.ini" in the executable's folder: the player's local settings, read
// once at start and written whole at start and at the end.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

extern int SoftModeFlag;    // 1 software rendering
extern int WindowModeFlag;  // 1 window, 0 full screen
extern int SEandBGM;        // 0 none, 1 sound effects, 2 music, 3 both
extern int FrameSkip;       // frame-skip mode 0, 1 or 2
extern std::string Proxy;
extern std::string ProxyPort;
extern int ScreenShotFlag;
extern int F12_Reset;
extern int Display_Number;
extern int Old_DirectX_Use;
extern int ClipBoard_Use;
extern int MainText_to_ClipBoard;

// Reads the file (at most 5000 bytes): the five out-values, and the other
// keys into their globals; an absent key takes its default.
void ReadGameIni(int& start, int& softModeFlag, int& windowModeFlag, int& seAndBgm, int& frameSkip);
// The same over a text already read.
void ParseGameIniText(std::string_view text, int& start, int& softModeFlag, int& windowModeFlag, int& seAndBgm,
                      int& frameSkip);
// The file's text with every line ended by CR LF.
std::string FormatGameIniText(int start, int frameSkip);
// Replaces the file whole (through a temporary file beside it); a file that
// cannot be written is reported in a box and the old one stays as it was.
void WriteGameIni(int start, int frameSkip);
// The file's bytes are written through this function (WriteOnlyFileWrite by
// default), so that a test can make the write fail.
extern int (*GameIniWriteFunction)(HANDLE file, const void* data, DWORD size, DWORD* written);

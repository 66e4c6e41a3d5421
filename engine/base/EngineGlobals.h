// The engine's process-wide values: the command line's choices, the folders,
// the archive key, the screen values, the lists released at the end, and the
// tables of locale and language names by the game's text encoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

extern int TestPlay;                    // 1 with "Test_Of_Main" on the command line
extern std::string DataFolder;          // relative to the executable's folder, ends in "/"
extern std::string ExeFolder;           // UTF-8, ends in "/"
extern std::string AbsoluteDataFolder;  // ExeFolder + DataFolder
extern std::string ArchiveExtension;    // with its leading dot
extern std::string StartupKeyText;      // the archive key text, at most 63 characters
extern std::string CommandLine;
extern HINSTANCE ProcessInstance;
extern std::string SettingsLanguageText;  // the language text of the basic settings

extern int ChipSize;      // 16, 32, 40 or 48
extern int DisplayScale;  // 1 or 2
extern int ScreenWidth;   // pixels, scale included
extern int ScreenHeight;
extern int ColorDepth;         // 16 or 32
extern int DesktopColorDepth;  // bits per pixel of the desktop at start
extern int FrameDivisor;       // 60 / frame-rate setting
extern int MidiAvailable;
extern int PositionErrorStopFlag;
extern int CurrentFrameSkipMode;  // 0, 1 or 2
extern int FramesPerSecond;       // frames of the last two 500-ms buckets
extern int WindowMaximizedFlag;   // the main window is maximized
extern int TestPlayOverlayMode;   // -10 outside test play
extern int MapSamplingMode;
extern HWND MainWindowHandle;
extern RECT StartMonitorRect;

extern std::vector<std::u16string> AddedFontList;
extern std::vector<std::string> PreloadedArchiveList;

struct StartPositionRecord {
  int32_t Map = 0, X = 0, Y = 0;  // X and Y in half cells
};
extern StartPositionRecord StartPosition;

inline constexpr int TEXT_ENCODING_COUNT = 7;
extern const char* const LocaleNameByEncoding[TEXT_ENCODING_COUNT];
extern const char16_t* const JapaneseLanguageNameByEncoding[TEXT_ENCODING_COUNT];
extern const char16_t* const EnglishLanguageNameByEncoding[TEXT_ENCODING_COUNT];
extern const char16_t* const EncodingNameByEncoding[TEXT_ENCODING_COUNT];

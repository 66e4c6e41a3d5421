// The program's start-up: the command line, the settings made before the
// media library starts, the game data folder and its archive key, the basic
// settings, the screen size, the "Game.ini" crash guard, the library start,
// the archives preloaded, the MIDI library and the databases; then the loop
// of scenes.  Also the end of the program and the loading gauge.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/WinTypes.h"

inline constexpr int COMMAND_LINE_MAX_TOKENS = 50;
inline constexpr int COMMAND_LINE_TOKEN_MAX = 255;
inline constexpr int COMMAND_LINE_SCAN_POSITIONS = 40;

// Whitespace-separated tokens: at most 50, each cut to 255 characters.
std::vector<std::string> SplitCommandLine(std::string_view line);
// "Test_Of_Main" sets testPlay; "-f" takes the next token as the data
// folder (with "/" appended), and that token uses up a position.  At most 40
// positions (0 to 39), stopping at an empty token.
void ScanCommandLine(const std::vector<std::string>& tokens, int& testPlay, std::string& dataFolder);

struct ScreenSizeChoice {
  int Width, Height;  // the screen, scale included
  int Scale;
};
// A 320x240 game is doubled; with snap set the nearest of the standard sizes.
ScreenSizeChoice ChooseScreenSize(int width, int height, int snapToStandard);
// 60 / the frame-rate setting (read signed, below 1 counts as 1).
int FrameDivisorOfSetting(uint8_t frameRateSetting);
// 16 for a desktop of 16 bits per pixel, otherwise 32.
int ColorDepthOfDesktop(int desktopDepth);
// A desktop of 24 bits per pixel cannot show a window: window mode is
// turned off, and true says the notice is due.
bool ForceFullScreenOnDesktopDepth(int desktopDepth, int& windowModeFlag);
// 0 for the language name "Japanese", otherwise 1.
int LanguageOfLocaleName(std::u16string_view englishLanguageName);
// The folder of a module path, ending in "/", every backslash from character
// index 4 on turned into "/".
std::string FolderOfModulePath(std::string path);

struct GameScene;

// Fills every neighbour table and hook of the engine, in the order their
// chains need; the start-up runs it once, before anything else.  A second
// call installs the same again.
void InstallEngineServices();

// -1 after a start-up failure shown in a box; otherwise 0 when the scene
// loop ended.
int MainRoutine(HINSTANCE instance, const char* commandLine);
// Every start step before the scene loop, ending with the scene set up;
// false after a start-up failure shown in a box.
bool MainRoutineSetUp(HINSTANCE instance, const char* commandLine, GameScene& scene);
// The path of the program file, whose folder is the game folder (the
// module's own path; an in-process test gives a path in its game folder).
extern std::string (*ProgramPathSource)();

// The "*.ttf" and then the "*.ttc" files of the executable's folder and of
// the data folder added for the process; AddedFontList holds their names
// relative to the executable's folder.  The current folder ends as the
// executable's folder.
void AddGameFonts();
// Removes the fonts of AddedFontList; the current folder must be the
// executable's folder.
void RemoveGameFonts();

// Ends the program in order and exits the process with code 0.
[[noreturn]] void ShutdownRoutine();
// Every step of the end but the exit.
void ShutdownSteps();

// Step -1: the game's title; 0 to 4: the progress squares.
void DrawLoadingGauge(int step);
std::string LoadingGaugeTitle(int step);

// A start-up line of the library log (test play).
void LogStartupLine(const char16_t* text);

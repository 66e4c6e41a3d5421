/*
 * Gives the process-wide values their storage and the state they have until other code sets them.
 * Static initializers in other source files should not count on the strings and lists here, as the
 * order between files is not fixed.
 */
#include "engine/base/EngineGlobals.h"

int TestPlay = 0;
std::string DataFolder = "Data/";
// While this is empty, CutExeFolder returns its texts uncut.
std::string ExeFolder;
// Holds a separate copy, so a change to either folder above does not carry over by itself.
std::string AbsoluteDataFolder;
std::string ArchiveExtension = ".zark";
std::string StartupKeyText;
std::string CommandLine;
HINSTANCE ProcessInstance = nullptr;
std::string SettingsLanguageText;

int ChipSize = 32;
int DisplayScale = 1;
int ScreenWidth = 640;
int ScreenHeight = 480;
int ColorDepth = 32;
int DesktopColorDepth = 32;
int FrameDivisor = 1;
int MidiAvailable = 0;
int PositionErrorStopFlag = 0;
int CurrentFrameSkipMode = 0;
int FramesPerSecond = 0;
int WindowMaximizedFlag = 0;
int TestPlayOverlayMode = -10;
int MapSamplingMode = 0;
HWND MainWindowHandle = nullptr;
RECT StartMonitorRect = {0, 0, 0, 0};

std::vector<std::u16string> AddedFontList;
std::vector<std::string> PreloadedArchiveList;
StartPositionRecord StartPosition;

// The four tables share one index, and entries 0 and 1 are alike in each. A new encoding needs an
// entry in all of them.
const char* const LocaleNameByEncoding[TEXT_ENCODING_COUNT] = {
    "jpn_jpn.932", "jpn_jpn.932", "KOR_KOR.949", "cht_hkg.950", "chs_chn.936", "ENU_USA.1252", "DEU_DEU.1252"};
const char16_t* const JapaneseLanguageNameByEncoding[TEXT_ENCODING_COUNT] = {
    u"日本語", u"日本語", u"韓国語/ハングル文字", u"中国語/繁体字", u"中国語/簡体字", u"英語", u"西欧文字"};
const char16_t* const EnglishLanguageNameByEncoding[TEXT_ENCODING_COUNT] = {
    u"Japanese", u"Japanese", u"Korean (Hangul)", u"Chinese (Traditional)", u"Chinese (Simplified)",
    u"English",  u"European"};
const char16_t* const EncodingNameByEncoding[TEXT_ENCODING_COUNT] = {u"SJIS",   u"SJIS",   u"UHC",    u"BIG5",
                                                                     u"GB2312", u"CP1252", u"ISO8859"};

/*
 * Brings the engine from process entry to a scene that is ready to run. MainRoutineSetUp calls the
 * steps in a fixed order, and each leaves its results in engine globals that later steps read: the
 * command line gives the data folder, the folder gives the archive version, the version gives the
 * key text, and the key opens the settings that decide the screen. Library options are set before
 * LibraryInit, while fonts, preloading and databases come after it. A start mark in the ini file
 * is written before the risky part and cleared after it, so the next run can tell that this one
 * broke off.
 */
#include "engine/base/LibraryCalls.h"
#include "engine/shell/MainRoutine.h"

#include "engine/shell/ArchiveKeyTexts.h"

// sizeof counts the closing zero, hence one more than the text's length.
static_assert(sizeof(kArchiveKeyTextV10) == 31, "the format-10 archive key text has 30 characters");
static_assert(sizeof(kArchiveKeyTextV11) == 41, "the format-11 archive key text has 40 characters");

#include <algorithm>
#include <cstdlib>

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrSound.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/Database.h"
#include "engine/data/GameDataLoader.h"
#include "engine/data/NetServices.h"
#include "engine/data/Random_Save.h"
#include "engine/data/SaveSystem.h"
#include "engine/base/TextUtil.h"
#include "engine/interpreter/ErrorLocation.h"
#include "engine/interpreter/CommandSpecial.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapState.h"
#include "engine/presentation/CommandSound.h"
#include "engine/presentation/Pictures.h"
#include "engine/shell/ArchiveVersionProbe.h"
#include "engine/shell/DebugWindow.h"
#include "engine/shell/ErrorReport.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/GameIni.h"
#include "engine/shell/GameScene.h"
#include "engine/presentation/MidiLibrary.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/presentation/ScreenState.h"
#include "engine/presentation/TextCodes.h"
#include "platform/gdi/FontResource.h"
#include "platform/kernel/Kernel.h"
#include "platform/module/Module.h"
#include "platform/user/User.h"

namespace {

struct StandardSize {
  int width, height;
};
constexpr StandardSize kStandardSizes[] = {{320, 240}, {640, 480},  {800, 600},  {848, 480},  {854, 480}, {960, 720},
                                           {960, 540}, {1024, 768}, {1024, 576}, {1280, 960}, {1280, 720}};

// 128 MiB; a file of exactly this size is already too large to preload.
constexpr int64_t kPreloadSizeLimit = 134217728;
// 3000 MiB, the ceiling on the preload budget however much memory is free.
constexpr uint64_t kPreloadBudgetCap = 3145728000ull;
constexpr int kMonitorListMax = 32;
constexpr int kNarrowCodeUtf8 = 65001;
constexpr int kDefaultDesktopDepth = 32;
constexpr const char* kFontPatterns[] = {"*.ttf", "*.ttc"};

// The arguments fill the %s places of the looked-up text in order. Callers write "return
// ShowErrorBox(...), false", so the comma operator makes false the result after the box closes.
void ShowErrorBox(const char16_t* key, const std::string& a = {}, const std::string& b = {}) {
  const std::string text = FormatText(GetMessageTextUtf8(key), a.c_str(), b.c_str());
  MessageBoxA(nullptr, text.c_str(), "Error!", MB_OK);
}

// The folder is joined directly to the pattern, so it must end in a separator. The result holds
// bare file names in the order the system finds them, and is empty when nothing matches.
std::vector<std::string> ListFiles(const std::string& folder, const char* pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(Utf8ToWide(folder + pattern), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.emplace_back(WideToUtf8(data.cFileName));
  while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

// Step 1.
void ReadCommandLine(const char* commandLine) {
  CommandLine = commandLine ? commandLine : "";
  // The scan writes only what it finds, so TestPlay and DataFolder keep their earlier values when
  // the options are absent.
  ScanCommandLine(SplitCommandLine(CommandLine), TestPlay, DataFolder);
}

// The bits per pixel of the primary display's current mode.
int ReadDesktopColorDepth() {
  DEVMODEW mode{};
  // The system call needs the structure's size filled in beforehand. A failed query or a depth of
  // 0 falls back to 32 bits.
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) || mode.dmBitsPerPel == 0)
    return kDefaultDesktopDepth;
  return static_cast<int>(mode.dmBitsPerPel);
}

// Step 2.
void SetUpLibraryBeforeStart() {
  ViRer::SetLibraryLogEnabled(TestPlay);
  ViRer::SelectNarrowCharCode(kNarrowCodeUtf8);
  // This value stands when the locale query below fails.
  UiLanguage = 1;
  WCHAR name[128] = {};
  if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SENGLANGUAGE, name, 128) > 0)
    UiLanguage = LanguageOfLocaleName(name);
  DesktopColorDepth = ReadDesktopColorDepth();
  if (TestPlay) LogStartupLine(u"Main 初期化開始\n");
  ViRer::EnableDirectInput(1);
  ViRer::SetWindowIconResource(100);
  ViRer::SetHardwareRenderingWanted(1);
}

// The buffer starts zeroed, so a failed query gives an empty path, which FolderOfModulePath turns
// into "./".
std::string ReadProgramPath() {
  char path[MAX_PATH * 4] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  return path;
}

// Step 3.
void SetUpFolders() {
  // The order matters: the data folder is built on ExeFolder, and the current folder is then set
  // to it so that relative paths start from the game folder.
  ExeFolder = FolderOfModulePath(ProgramPathSource());
  AbsoluteDataFolder = ExeFolder + DataFolder;
  SetCurrentDirectoryA(ExeFolder.c_str());
  // The marker file counts only in test play; its presence is enough, as its content is not read.
  if (TestPlay && GetFileAttributesA((ExeFolder + "Game_PosErrorStop.txt").c_str()) != INVALID_FILE_ATTRIBUTES)
    PositionErrorStopFlag = 1;
  ViRer::SetUseArchiveFlag(1);
  RemoveNetDownloadFolder(ExeFolder);
  RemoveStaleSaveTemporaries(ExeFolder);
}

// Step 4, a plain folder: the version of the per-folder archives; false
// after a box.
bool ProbeFolderArchives(int& version, std::string& probePath) {
  FindGameDataSource(0, ArchiveExtension);
  // Two records are kept: the last archive with a usable version, for comparing, and the last file
  // listed whatever its result, for the answer.
  std::string remembered;
  int rememberedVersion = 0;
  std::string last;
  int lastResult = 0;
  for (const std::string& name : ListFiles(AbsoluteDataFolder, "*.zark")) {
    const int result = ProbeArchiveVersion((AbsoluteDataFolder + name).c_str());
    last = name;
    lastResult = result;
    if (result == -2) continue;
    if (result == -3)
      return ShowErrorBox(
                 u"以下の暗号化データは、現在の Player.exe "
                 u"では\r\n動作させられない未知のバージョンのため読み込めません。\r\n起動を中断します。\r\n\r\n %s",
                 name),
             false;
    if (result == 9)
      return ShowErrorBox(
                 u"以下の暗号化データは、古すぎるフォーマットのため\r\n読み込むことができませんでした。\r\n起動を中断し"
                 u"ます。\r\n\r\n %s",
                 name),
             false;
    // Only versions 10 to 1999 take part in the comparison; other results left at this point are
    // passed over.
    if (result < 10 || result > 1999) continue;
    // All usable archives must share one version, since a single key text serves them all. A 10
    // followed by an 11 stops the start and names both files.
    if (!remembered.empty() && rememberedVersion != result)
      return ShowErrorBox(
                 u"以下の2つの暗号化データの種類が異なります。\r\n暗号化のバージョンが統一されていなければデータを読み"
                 u"込むことはできません。\r\n起動を中断します。\r\n\r\n %s\r\n\r\n %s",
                 remembered, name),
             false;
    remembered = name;
    rememberedVersion = result;
  }
  // The last file listed decides, even one passed over above: a final -2 goes back to the caller,
  // which then shows its own box. With no archive at all the version stays 0 and the caller picks
  // no key of its own.
  if (!last.empty()) {
    version = lastResult;
    probePath = DataFolder + last;
  }
  SetCurrentDirectoryA(ExeFolder.c_str());
  return true;
}

// Step 4: false after a box.
bool FindDataAndKey() {
  // This text stays in use unless the version found below is 10 or 11.
  StartupKeyText = FindGameDataSource(-1, ArchiveExtension);
  // The last character of DataFolder is cut off and the extension put in its place, so "Data/"
  // becomes "Data" plus the extension. DataFolder must therefore not be empty.
  std::string probePath = ExeFolder + DataFolder.substr(0, DataFolder.size() - 1) + ArchiveExtension;
  int version = ProbeArchiveVersion(probePath.c_str());
  if (version == -1)
    return ShowErrorBox(u"以下のゲームデータのフォルダが見つかりませんでした、起動を中止します。\r\n\r\n %s",
                        AbsoluteDataFolder),
           false;
  if (version == -3)
    return ShowErrorBox(u"以下のゲームデータの読み込みに失敗しました。起動を中止します。\r\n\r\n %s", probePath), false;
  // Version 0 leads to the probe of the separate archives, which may replace both version and
  // probePath; the tests below then judge the new values.
  if (version == 0 && !ProbeFolderArchives(version, probePath)) return false;
  if (version == 10)
    StartupKeyText = kArchiveKeyTextV10;
  else if (version == 11)
    StartupKeyText = kArchiveKeyTextV11;
  else if (version == -2 || version == 9)
    return ShowErrorBox(
               u"以下のゲームデータが古すぎるバージョンで読み込めないか、\r\nゲームデータと認識できませんでした。起動を"
               u"中止します。\r\n\r\n %s",
               probePath),
           false;
  // The first character of the extension is dropped, so ArchiveExtension must not be empty.
  ViRer::SetArchiveFileExtension(ArchiveExtension.substr(1).c_str());
  ViRer::SetArchiveKeyText(StartupKeyText.c_str());
  ViRer::SetArchivePriorityFlag(0);
  return true;
}

// Steps 5 and 6.
void ApplyBasicSettings() {
  // Needs the key text chosen by FindDataAndKey; everything below reads the settings loaded here.
  LoadGameSettings(CurrentGameSettings, AbsoluteDataFolder + "BasicData/Game.dat", 1, StartupKeyText);
  uint8_t* bytes = CurrentGameSettings.SettingBytes;
  ViRer::SetGraphCreateOptionA(0);
  // Games of editor version 210 or lower get curve 1, later ones curve 0.
  ViRer::SetSoundVolumeCurve(CurrentGameSettings.EditorVersion <= 210 ? 1 : 0);
  ViRer::SetAlwaysRunFlag(1);
  MidiAvailable = 1;
  // Bytes 15 and 16 are raised to at least 4; larger values stay.
  bytes[15] = std::max<uint8_t>(bytes[15], 4);
  bytes[16] = std::max<uint8_t>(bytes[16], 4);
  if (TestPlay) LogStartupLine(u"ゲーム基本情報ファイル読み込み完了\n");
  ColorDepth = ColorDepthOfDesktop(DesktopColorDepth);
  // Any other value leaves ChipSize as it was.
  if (bytes[0] == 48 || bytes[0] == 40 || bytes[0] == 32 || bytes[0] == 16) ChipSize = bytes[0];
  const ScreenSizeChoice size =
      ChooseScreenSize(CurrentGameSettings.ScreenWidth, CurrentGameSettings.ScreenHeight, bytes[21]);
  // These already include the scale: a 320x240 game yields 640, 480 and 2, so code that wants
  // unscaled sizes divides by DisplayScale.
  ScreenWidth = size.Width;
  ScreenHeight = size.Height;
  DisplayScale = size.Scale;
  for (int i = 22; i <= 31; ++i) bytes[i] = 1;
  ViRer::SetScreenModeParams(ScreenWidth, ScreenHeight, ColorDepth, 60);
  ViRer::SetWindowResizeOptions(1, 1);
  ViRer::SetFullScreenScaling(bytes[18] == 1 ? 0 : 1, 0);
  FrameDivisor = FrameDivisorOfSetting(bytes[4]);
  ScreenStateReset(ScreenState);
}

// Returning TRUE keeps the enumeration going; monitors beyond the 32nd are passed over rather than
// ending it.
BOOL CALLBACK CollectMonitorRect(HMONITOR, HDC, RECT* rect, LPARAM data) {
  auto* list = reinterpret_cast<std::vector<RECT>*>(data);
  if (rect && list->size() < kMonitorListMax) list->push_back(*rect);
  return TRUE;
}

// Finds the monitor nearest the cursor and stores its rectangle if the list holds one with the
// same four edges. With no match, or when the query fails, StartMonitorRect is left unchanged.
void RecordStartMonitor() {
  std::vector<RECT> monitors;
  EnumDisplayMonitors(nullptr, nullptr, CollectMonitorRect, reinterpret_cast<LPARAM>(&monitors));
  POINT cursor{};
  GetCursorPos(&cursor);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info)) return;
  for (const RECT& r : monitors) {
    const RECT& m = info.rcMonitor;
    if (r.left == m.left && r.top == m.top && r.right == m.right && r.bottom == m.bottom) {
      StartMonitorRect = r;
      return;
    }
  }
}

// Steps 8 and 9.
void ChooseScreenMode(int start) {
  // The call also clears WindowModeFlag, so it has to precede the ChangeWindowMode call that reads
  // the flag.
  if (ForceFullScreenOnDesktopDepth(DesktopColorDepth, WindowModeFlag))
    MessageBoxA(nullptr,
                GetMessageTextUtf8(u"24ビットカラーの画面モードでは、\r\nウィンドウモードでの起動ができません。\r\n強制"
                                   u"的に全画面で起動します。"),
                GetMessageTextUtf8(u"画面モード調整"), MB_OK);
  ViRer::GetDisplayCount();
  // Display_Number counts from 1 and the library from 0. Zero or less passes -1 and records the
  // monitor under the cursor instead.
  if (Display_Number > 0) {
    ViRer::SelectDisplayIndex(Display_Number - 1);
  } else {
    ViRer::SelectDisplayIndex(-1);
    RecordStartMonitor();
  }
  ViRer::ChangeWindowMode(WindowModeFlag == 1);
  if (Old_DirectX_Use == 1) ViRer::SelectDirect3DVersion(1);
  // A start mark still at 1 means that the previous run never reached the call that clears it.
  const bool crashed = start == 1;
  if (crashed) {
    WindowModeFlag = 1;
    ViRer::ChangeWindowMode(1);
    MessageBoxA(
        nullptr,
        GetMessageTextUtf8(u"前回の起動失敗を検知しました。\r\nこのあと起動に失敗した場合は、【ゲームを閉じた後】、以下"
                           u"のどちらかをお試しください。\r\n\r\n-"
                           u"「Config」を起動し「グラフィック表示モード」を「ソフトウェアモード」にする。\r\n\r\n- "
                           u"または「Game.ini」を開き「SoftModeFlag」の行を「SoftModeFlag=1」に書き替える。"),
        GetMessageTextUtf8(u"起動中です、初期化処理を行っています"), MB_OK);
  }
  // After a broken start, software mode is switched on without asking, as if SoftModeFlag had been
  // 1 in the ini file. The flag is set before the ini file is written.
  if (crashed || SoftModeFlag == 1) {
    SoftModeFlag = 1;
    WriteGameIni(1, 0);
    ViRer::SetHardwareRenderingWanted(0);
    ViRer::AllowDirect3D11(0);
    ViRer::SetGraphCreateOptionB(0);
  } else {
    // The start mark is set on both branches, so a crash from here until MainRoutineSetUp clears
    // it is noticed next time.
    WriteGameIni(1, 0);
  }
  ViRer::SetWindowStyleNumber(7);
  DrawLoadingGauge(-1);
  ViRer::SetWindowScaleRate(1.0, -1.0);
}

// True means that the file was within the limits, not that it was preloaded; only a library result
// of 0 puts it in PreloadedArchiveList. The budget must be larger than the file, not just equal. A
// missing or empty file is refused by the size test.
bool PreloadOne(const std::string& path, uint64_t budget, bool spendBudget, uint64_t& spent) {
  const LONGLONG size = LibraryCalls.GetFileSizeByName(path.c_str());
  if (size <= 0 || size >= kPreloadSizeLimit || budget <= static_cast<uint64_t>(size)) return false;
  if (spendBudget) spent += static_cast<uint64_t>(size);
  if (ViRer::PreloadArchiveFile(path.c_str(), 0) == 0) PreloadedArchiveList.push_back(path);
  return true;
}

// Step 13.
void PreloadArchives() {
  PreloadedArchiveList.clear();
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof memory;
  GlobalMemoryStatusEx(&memory);
  // 60 percent of the free physical memory, up to the cap: 2 GiB free gives about 1.29 billion
  // bytes, while 8 GiB would give 5.15 billion and is cut to 3,145,728,000.
  uint64_t budget = std::min<uint64_t>(static_cast<uint64_t>(memory.ullAvailPhys * 0.6), kPreloadBudgetCap);
  std::string single = DataFolder;
  std::string archive;
  // Each "/" is replaced by the extension, so "Data/" becomes the name of the single archive that
  // stands for the whole folder.
  for (char c : single) archive += c == '/' ? ArchiveExtension : std::string(1, c);
  uint64_t spent = 0;
  // When the single archive exists, the per-folder archives are not looked at, even if it is too
  // large to preload.
  if (GetFileAttributesA((ExeFolder + archive).c_str()) != INVALID_FILE_ATTRIBUTES) {
    PreloadOne(ExeFolder + archive, budget, false, spent);
    return;
  }
  for (const std::string& name : ListFiles(AbsoluteDataFolder, "*.zark")) {
    // The subtraction cannot wrap below zero, because spent grows only by sizes smaller than what
    // was left. A file that does not fit is skipped and smaller ones after it still get their
    // chance.
    PreloadOne(ExeFolder + DataFolder + name, budget - spent, true, spent);
    ViRer::PumpWindowMessages();
  }
  SetCurrentDirectoryA(ExeFolder.c_str());
}

// The font files of one folder, each listed as the prefix and its name.
void AddFontsOfFolder(const std::string& folder, const std::string& listPrefix) {
  // AddFontResourceExW is given the bare file name, so the folder has to be the current one. It
  // stays current on return, and the caller has to set it back.
  SetCurrentDirectoryA(folder.c_str());
  for (const char* pattern : kFontPatterns) {
    for (const std::string& name : ListFiles(folder, pattern)) {
      // FR_PRIVATE keeps the font to this process.
      AddFontResourceExW(Utf8ToWide(name), FR_PRIVATE, nullptr);
      // The prefix makes the listed name relative to the executable's folder, unlike the bare name
      // used for adding.
      AddedFontList.emplace_back(Utf8ToWide(listPrefix + name));
    }
  }
}

void DeleteErrorLog() { DeleteFileA((ExeFolder + "Game_ErrorLog.txt").c_str()); }

}  // namespace

// Quotes have no special meaning, so a path with a space in it becomes two tokens.
std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> tokens;
  std::size_t at = 0;
  while (tokens.size() < COMMAND_LINE_MAX_TOKENS) {
    at = line.find_first_not_of(" \t\r\n", at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t\r\n", at), line.size());
    tokens.emplace_back(line.substr(at, std::min<std::size_t>(end - at, COMMAND_LINE_TOKEN_MAX)));
    // Moving on to the real end of the token drops what was cut: of 300 characters, 255 are kept
    // and the other 45 do not form a new token.
    at = end;
  }
  return tokens;
}

void ScanCommandLine(const std::vector<std::string>& tokens, int& testPlay, std::string& dataFolder) {
  const std::size_t limit = std::min<std::size_t>(tokens.size(), COMMAND_LINE_SCAN_POSITIONS);
  for (std::size_t i = 0; i < limit && !tokens[i].empty(); ++i) {
    if (tokens[i] == "Test_Of_Main") {
      testPlay = 1;
    } else if (tokens[i] == "-f" && i + 1 < tokens.size()) {
      // The check above uses the full token count, so "-f" at position 39 can still take the token
      // at 40. A "-f" with nothing after it is ignored, and with several the last one wins.
      dataFolder = tokens[++i] + "/";
    }
  }
}

// Distance is the difference in width plus that in height, and the earlier entry wins a tie. With
// snapping, 1000x600 becomes 1024x576 (24 + 24 = 48) rather than 960x540 (40 + 60 = 100).
ScreenSizeChoice ChooseScreenSize(int width, int height, int snapToStandard) {
  if (snapToStandard >= 1) {
    StandardSize best = kStandardSizes[0];
    int bestDistance = -1;
    for (const StandardSize& size : kStandardSizes) {
      const int distance = std::abs(size.width - width) + std::abs(size.height - height);
      if (bestDistance < 0 || distance < bestDistance) {
        best = size;
        bestDistance = distance;
      }
    }
    width = best.width;
    height = best.height;
  }
  // Tested after snapping, so a size snapped to 320x240 is doubled as well.
  const int scale = width == 320 && height == 240 ? 2 : 1;
  return {width * scale, height * scale, scale};
}

int FrameDivisorOfSetting(uint8_t frameRateSetting) {
  // A byte of 200 reads as -56 and so counts as 1, giving 60; a byte of 30 gives 2.
  const int rate = static_cast<int8_t>(frameRateSetting);
  return 60 / (rate < 1 ? 1 : rate);
}

int ColorDepthOfDesktop(int desktopDepth) { return desktopDepth == 16 ? 16 : 32; }

bool ForceFullScreenOnDesktopDepth(int desktopDepth, int& windowModeFlag) {
  if (desktopDepth != 24 || windowModeFlag != 1) return false;
  windowModeFlag = 0;
  return true;
}

int LanguageOfLocaleName(std::u16string_view englishLanguageName) { return englishLanguageName == u"Japanese" ? 0 : 1; }

std::string FolderOfModulePath(std::string path) {
  // Starting at index 4 leaves a leading "\\?\" prefix intact. In "C:\Game\Player.exe" the
  // backslash at index 2 stays and the one at 7 changes, which gives "C:\Game/".
  for (std::size_t i = 4; i < path.size(); ++i)
    if (path[i] == '\\') path[i] = '/';
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

void AddGameFonts() {
  AddedFontList.clear();
  AddFontsOfFolder(ExeFolder, "");
  AddFontsOfFolder(AbsoluteDataFolder, DataFolder);
  // Undoes the folder changes made by both calls above, which later relative paths depend on.
  SetCurrentDirectoryA(ExeFolder.c_str());
}

void LogStartupLine(const char16_t* text) { ViRer::WriteLogUTF16LE(text); }

std::string (*ProgramPathSource)() = &ReadProgramPath;

void InstallEngineServices() {
  // The panel of the runtime error report.
  InstallErrorReportPanel();
  // What the data layer reaches of the interpreter.
  InstallErrorLocation();
  InstallVariableAccess();
  // The parts of a save, each chained before the ones already in.
  InstallReplaySaveHooks();
  InstallVariableStoreSaveHooks();
  InstallMapSaveHooks();
  InstallScreenStateSaveHooks();
  InstallPictureSaveHooks();
  // The sound's step before a load, and the restart's steps.
  InstallSoundServices();
  // The lambda reads ProgramPathSource when it is called, so a source put in after this
  // installation is still used.
  InstallRestartSteps(&CloseDebugWindow, [] { return ProgramPathSource(); });
}

bool MainRoutineSetUp(HINSTANCE instance, const char* commandLine, GameScene& scene) {
  ProcessInstance = instance;
  InstallEngineServices();
  ReadCommandLine(commandLine);
  SetUpLibraryBeforeStart();
  SetUpFolders();
  // A failure here returns before the start mark is written, so missing game data does not count
  // as a crash at the next start.
  if (!FindDataAndKey()) return false;
  ApplyBasicSettings();
  int start = 0;
  // Has to run before ChooseScreenMode, which acts on the start mark and the mode flags read here
  // and then writes the ini file again.
  ReadGameIni(start, SoftModeFlag, WindowModeFlag, SEandBGM, FrameSkip);
  ChooseScreenMode(start);
  // The library options set by the steps above are in place before this call.
  if (ViRer::LibraryInit() == -1) {
    MessageBoxA(nullptr,
                GetMessageTextUtf8(u"起動に失敗しました。\r\nすでにPlayer."
                                   u"exeが実行されている可能性があります。\r\n\r\n※タスクバー上にもGameを確認できない場"
                                   u"合は、\r\n　Ctrl+Alt+Delの「タスクマネージャ」からGameプロセスを切ってください。"),
                GetMessageTextUtf8(u"エラー"), MB_OK);
    // This failure has been reported to the player, so the mark is cleared and the next start does
    // not switch to software mode.
    WriteGameIni(0, 0);
    return false;
  }
  DrawLoadingGauge(0);
  // Eleven waits of 16 ms, about 176 ms in all.
  for (int i = 0; i < 11; ++i) LibraryCalls.WaitMilliSeconds(16);
  AddGameFonts();
  PreloadArchives();
  MainWindowHandle = ViRer::GetLibraryMainWindow();
  ViRer::SetWindowProcHook(EngineWindowHook);
  ViRer::SetGraphLoadOptionC(0);
  // Whatever an earlier run left in the error log is gone before this run's scenes start.
  DeleteErrorLog();
  DrawLoadingGauge(1);
  OpenDebugWindowsOfCommandLine(instance, CommandLine.c_str(), WindowModeFlag);
  StartMidiLibrary(ExeFolder, CurrentGameSettings.SettingBytes);
  // The library, fonts, preloading and MIDI have all been passed by now, so the start mark is
  // cleared. A database that cannot be loaded below is therefore not taken for a crash.
  WriteGameIni(0, 0);
  // The loader has reported a database it cannot read, saying that the game
  // shuts down.
  if (!LoadAllDatabases(0, AbsoluteDataFolder, StartupKeyText)) return false;
  // The index is built from the loaded databases, so it follows the load.
  RebuildDatabaseNameIndex();
  GameSceneSetUp(scene);
  return true;
}

int MainRoutine(HINSTANCE instance, const char* commandLine) {
  // The scene lives on this stack frame for the whole run; RunSceneLoop receives it by reference,
  // and only after a complete set-up.
  GameScene scene;
  if (!MainRoutineSetUp(instance, commandLine, scene)) return -1;
  RunSceneLoop(scene);
  return 0;
}

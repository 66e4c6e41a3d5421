#include "engine/base/GameIni.h"

#include <cstdlib>
#include <vector>

#include "Source/Library/Main/Windows/VrFileWin.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/FileUtil.h"
#include "engine/base/TextUtil.h"
#include "engine/base/EngineGlobals.h"
#include "platform/kernel/Kernel.h"
#include "platform/user/User.h"

int SoftModeFlag = 0;
int WindowModeFlag = 1;
int SEandBGM = 3;
int FrameSkip = 0;
std::string Proxy;
std::string ProxyPort;
int ScreenShotFlag = 1;
int F12_Reset = 1;
int Display_Number = 0;
int Old_DirectX_Use = 0;
int ClipBoard_Use = 1;
int MainText_to_ClipBoard = 0;

int (*GameIniWriteFunction)(HANDLE file, const void* data, DWORD size, DWORD* written) = ViRer::WriteOnlyFileWrite;

namespace {

constexpr std::size_t kGameIniReadLimit = 5000;
constexpr std::size_t kToLineEnd = std::string_view::npos;

std::string GameIniPath() { return ExeFolder + "Game.ini"; }

// The value after "key=", at most `count` characters (kToLineEnd: up to the
// line break); false when the key is absent.
bool FindValue(std::string_view text, std::string_view key, std::size_t count, std::string& value) {
  const std::string pattern = std::string(key) + "=";
  const std::size_t at = text.find(pattern);
  if (at == std::string_view::npos) return false;
  std::string_view rest = text.substr(at + pattern.size());
  if (count == kToLineEnd) count = rest.find_first_of("\r\n");
  value = std::string(rest.substr(0, count));
  return true;
}

int NumberValue(std::string_view text, std::string_view key, std::size_t count, int absent) {
  std::string value;
  if (!FindValue(text, key, count, value)) return absent;
  return static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
}

std::string TextValue(std::string_view text, std::string_view key) {
  std::string value;
  FindValue(text, key, kToLineEnd, value);
  return value;
}

}  // namespace

void ParseGameIniText(std::string_view raw, int& start, int& softModeFlag, int& windowModeFlag, int& seAndBgm,
                      int& frameSkip) {
  std::string text;
  for (char c : raw.substr(0, kGameIniReadLimit))
    if (c != ' ') text += c;
  start = NumberValue(text, "Start", kToLineEnd, 0);
  softModeFlag = NumberValue(text, "SoftModeFlag", 1, 0);
  windowModeFlag = NumberValue(text, "WindowModeFlag", 2, 1);
  seAndBgm = NumberValue(text, "SEandBGM", 1, 3);
  frameSkip = NumberValue(text, "FrameSkip", 1, 0);
  Proxy = TextValue(text, "Proxy");
  ProxyPort = TextValue(text, "ProxyPort");
  ScreenShotFlag = NumberValue(text, "ScreenShotFlag", 1, 1);
  F12_Reset = NumberValue(text, "F12_Reset", 1, 1);
  Display_Number = NumberValue(text, "Display_Number", 1, 0);
  Old_DirectX_Use = NumberValue(text, "Old_DirectX_Use", 1, 0);
  ClipBoard_Use = NumberValue(text, "ClipBoard_Use", 1, 1);
  MainText_to_ClipBoard = NumberValue(text, "MainText_to_ClipBoard", 1, 0);
}

void ReadGameIni(int& start, int& softModeFlag, int& windowModeFlag, int& seAndBgm, int& frameSkip) {
  std::vector<uint8_t> bytes;
  // Only the start of the file is read, however large it is. A file that
  // cannot be read is taken as a missing one: every key then has its
  // default, and the first write at start replaces the file.
  if (ReadDataFileStart(GameIniPath(), kGameIniReadLimit, bytes) != 1) bytes.clear();
  ParseGameIniText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), start, softModeFlag,
                   windowModeFlag, seAndBgm, frameSkip);
}

std::string FormatGameIniText(int start, int frameSkip) {
  const std::string lines = FormatText(
      GetMessageTextUtf8(u"Start=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # 0:SE･BGMなし 1:SEのみ "
                         u"2:BGMのみ 3:SE+BGMあり\nFrameSkip=%d\nProxy=%s\nProxyPort=%s\nScreenShotFlag=%d\n"
                         u"F12_Reset=%d\nDisplay_Number=%d\nOld_DirectX_Use=%d\nClipBoard_Use=%d\n"
                         u"MainText_to_ClipBoard=%d\n"),
      start, SoftModeFlag, WindowModeFlag, SEandBGM, frameSkip, Proxy.c_str(), ProxyPort.c_str(), ScreenShotFlag,
      F12_Reset, Display_Number, Old_DirectX_Use, ClipBoard_Use, MainText_to_ClipBoard);
  std::string text;
  for (char c : lines) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

void WriteGameIni(int start, int frameSkip) {
  const std::string text = FormatGameIniText(start, frameSkip);
  const std::string path = GameIniPath();
  // The file is replaced whole or not at all; a link in its place is
  // replaced, never written through, and a folder leading out of the game
  // folder is refused.
  const DWORD error =
      IsInsideGameFolder(path)
          ? ReplaceFileWhole(path, std::vector<uint8_t>(text.begin(), text.end()), GameIniWriteFunction)
          : ERROR_ACCESS_DENIED;
  if (error == ERROR_SUCCESS) return;
  // The box says what happened: a full disk, or else a refused write.
  const char16_t* message = error == ERROR_DISK_FULL
                                ? u"Game.iniに書き込めませんでした。\r\nディスクの空き容量が足りません。"
                                : u"Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。";
  MessageBoxA(nullptr, GetMessageTextUtf8(message), GetMessageTextUtf8(u"書き込みエラー"), MB_OK);
}

/*
 * Reads and writes the numbered system values, in which plain storage, live engine state and
 * actions share one index. A table built at compile time gives each number a rule; GetSystemValue
 * and ApplySystemVariableWrite look it up and either handle the stored number themselves or pass
 * it to ReadSpecial and WriteSpecial. Stored numbers live in ScreenState.SystemValues, while many
 * special ones come from the map, the window, the input or the library. String values skip the
 * table and use two switches. SystemValueTableReset derives defaults from screen width, display
 * scale, tile size and data version, so these have to be set before it runs.
 */
#include "engine/interpreter/SystemValues.h"

#include <algorithm>
#include <array>
#include <ctime>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrInputWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/base/LibraryCalls.h"
#include "engine/data/DataServices.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/ErrorLocation.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/presentation/SoundManager.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/map/MapStateServices.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/GameIni.h"
#include "engine/base/InputPoll.h"
#include "engine/presentation/TestPlayReloads.h"
#include "platform/kernel/Kernel.h"
#include "platform/user/User.h"

namespace {

// How a system value reads and writes.
enum class Rule : uint8_t {
  Unused,      // reads -1, ignores writes
  UnusedZero,  // reads 0, ignores writes
  Stored,      // reads back what was written
  Kept,        // kept by its own module: reads the stored value, ignores writes
  Clamped,     // stored after clamping to its bounds
  Low16,       // the low 16 bits, sign-extended
  Low8,        // the low 8 bits, sign-extended
  Special,     // its own rule below
};

// A number that MakeRules does not list keeps the default Special and ends up in ReadSpecial and
// WriteSpecial. The bounds matter only for Clamped.
struct ValueRule {
  Rule rule = Rule::Special;
  int32_t low = 0, high = 0;
};

// The largest 32-bit value, used as an upper bound that does not limit anything.
constexpr int32_t kAny = 2147483647;

// Runs at compile time, so an index outside the table stops the build. If a number is listed
// twice, the later assignment wins.
constexpr std::array<ValueRule, SYSTEM_VALUE_COUNT> MakeRules() {
  std::array<ValueRule, SYSTEM_VALUE_COUNT> rules{};
  for (int k : {34, 38, 58, 86, 92, 93, 94, 99, 103, 106, 107, 109, 124, 126, 128, 133, 136, 139, 140, 141, 142})
    rules[k].rule = Rule::Unused;
  for (int k : {113, 114, 143}) rules[k].rule = Rule::UnusedZero;
  for (int k : {0,  7,  8,  9,  10, 11, 17, 18, 19, 21, 25, 29, 59, 60, 61,  62,  63, 64,
                65, 66, 67, 68, 73, 87, 88, 89, 90, 91, 95, 96, 97, 98, 100, 101, 102})
    rules[k].rule = Rule::Stored;
  // 20: no part of the engine says what the choice window keeps there; it
  // reads back what was stored.
  for (int k : {20, 24, 32, 39, 43, 44, 45, 46, 47, 49, 50, 51, 121}) rules[k].rule = Rule::Kept;
  // A write of 40000 to one of these is stored as -25536.
  for (int k : {5, 6, 36, 37, 40, 41}) rules[k].rule = Rule::Low16;
  // A write of 200 is stored as -56.
  rules[14].rule = Rule::Low8;
  const struct {
    int k;
    int32_t low, high;
  } clamps[] = {{15, 1, kAny},   {16, 1, kAny},        {22, 0, 3},           {23, 0, kAny}, {42, 0, 3},
                {120, 0, 2},     {122, 0, 1},          {123, 0, 1},          {127, 0, 1},   {129, 0, 10000},
                {130, 0, 10000}, {131, -99999, 99999}, {132, -99999, 99999}, {134, 0, 1},   {135, 0, 1}};
  for (const auto& c : clamps) rules[c.k] = {Rule::Clamped, c.low, c.high};
  return rules;
}

constexpr std::array<ValueRule, SYSTEM_VALUE_COUNT> kRules = MakeRules();

int32_t ClockValue(int k) {
  const int32_t* values = ScreenState.SystemValues.Values;
  // Value 83 shifts the clock by seconds, so 3600 reads one hour ahead. The shift is applied
  // before the split into fields, which lets it carry into the hour, day and year.
  const std::time_t now = std::time(nullptr) + values[83];
  std::tm parts{};
  // 1 selects UTC; any other value selects local time.
  if (values[75] == 1)
    gmtime_r(&now, &parts);
  else
    localtime_r(&now, &parts);
  switch (k) {
    case 76: return parts.tm_isdst > 0 ? 1 : 0;
    // std::tm counts years from 1900 and months from 0, hence the two corrections.
    case 77: return parts.tm_year + 1900;
    case 78: return parts.tm_mon + 1;
    case 79: return parts.tm_mday;
    case 80: return parts.tm_hour;
    case 81: return parts.tm_min;
    default: return parts.tm_sec;
  }
}

// Sizes other than these three read as -1.
int32_t ScreenSizeCode() {
  const int w = CurrentGameSettings.ScreenWidth, h = CurrentGameSettings.ScreenHeight;
  if (w == 320 && h == 240) return 0;
  if (w == 640 && h == 480) return 1;
  if (w == 800 && h == 600) return 2;
  return -1;
}

int32_t PadCodeOfBits(int32_t bits) {
  // Code 301 stands for bit 16 and each next code for the next bit, so 64 gives 303. Only a single
  // set bit matches; a combination or 0 gives 0.
  for (int32_t code = 301, bit = 16; code <= 315; ++code, bit <<= 1)
    if (bits == bit) return code;
  return 0;
}

// The view scroll in pixels on one axis: within one map length, and below
// the bound (cells - margin) x tile size a looping map shows from the far side.
int32_t ScrollReadOut(int32_t quarterPixels, int32_t cells, double margin) {
  // With 32-pixel tiles, 40 cells and a margin of 10, the length is 1280 and the bound 960. A
  // stored 4000 is 1000 pixels, which lies above the bound and reads as 1000 - 1280 = -280.
  const int64_t length = int64_t{cells} * ChipSize;
  int64_t pixels = quarterPixels / 4;
  // A map without cells has no length to wrap by, and the remainder below would divide by zero.
  if (length <= 0) return static_cast<int32_t>(pixels);
  // Adding the length before the second remainder turns a negative scroll into the range 0 to
  // length - 1.
  pixels = (pixels % length + length) % length;
  if (pixels > (cells - margin) * ChipSize) pixels -= length;
  return static_cast<int32_t>(pixels);
}

int32_t ClampScroll(int32_t value, int64_t low, int64_t high) {
  // On a map smaller than the view, high falls below low, which std::clamp does not allow. Raising
  // high to low pins the scroll to low.
  return static_cast<int32_t>(std::clamp<int64_t>(value, low, std::max(low, high)));
}

// The view moved to a pixel scroll, kept within the map.
void WriteScrollX(int32_t value) {
  const int64_t tile = ChipSize, w = CurrentMap.GetWidth();
  // A plain map keeps 20 tiles in view: 30 cells of 32 pixels allow 0 to 320. A looping map may
  // scroll about half a view past either edge, here from -319 to 640.
  const int32_t x =
      CurrentMap.LoopX ? ClampScroll(value, 1 - 10 * tile, (w - 10) * tile) : ClampScroll(value, 0, (w - 20) * tile);
  // The map keeps its scroll in quarter pixels, which ScrollReadOut divides by 4 again. The
  // unsigned product avoids signed overflow.
  CurrentMap.ScrollX = static_cast<int32_t>(static_cast<uint32_t>(x) * 4u);
}

void WriteScrollY(int32_t value) {
  const int64_t tile = ChipSize, h = CurrentMap.GetHeight();
  // Half of a view 15 tiles high, 240 pixels with 32-pixel tiles.
  const int64_t halfScreen = static_cast<int64_t>(7.5 * tile);
  const int32_t y = CurrentMap.LoopY ? ClampScroll(value, -halfScreen - 1, static_cast<int64_t>((h - 7.5) * tile + 1))
                                     : ClampScroll(value, 0, (h - 15) * tile + 1);
  CurrentMap.ScrollY = static_cast<int32_t>(static_cast<uint32_t>(y) * 4u);
}

// Window magnification in percent and window mode (2 full screen, 1 maximised,
// 0 normal), read from and applied to the main window.
double PreviousWindowScale = 1.0;

// The small addition makes up for rates just below their decimal value: 1.15 times 100 could
// otherwise be cut to 114.
int32_t ReadWindowMagnification() { return static_cast<int32_t>((LibraryCalls.WindowScaleRate() + 0.001) * 100.0); }

int32_t ReadWindowMode() {
  // Full screen is tested first, because the maximised flag can still be set from before the
  // switch.
  if (WindowModeFlag == 0) return 2;
  return WindowMaximizedFlag != 0 ? 1 : 0;
}

// The largest magnification in percent whose window fits the desktop.
int64_t LargestFittingPercent() {
  int width = 0, height = 0;
  ViRer::GetEffectiveScreenSize(&width, &height);
  // An axis of size 0 sets no limit. For an 800 by 600 screen on a 1920 by 1080 desktop, the width
  // allows 240 and the height 180, so the result is 180.
  int64_t percent = INT32_MAX;
  if (width > 0) percent = std::min<int64_t>(percent, int64_t{GetSystemMetrics(SM_CXSCREEN)} * 100 / width);
  if (height > 0) percent = std::min<int64_t>(percent, int64_t{GetSystemMetrics(SM_CYSCREEN)} * 100 / height);
  return percent;
}

void WriteWindowMagnification(int32_t value) {
  // A maximised window is restored before its scale changes.
  if (WindowMaximizedFlag != 0) ShowWindow(ViRer::GetLibraryMainWindow(), SW_RESTORE);
  // The floor of 25 is applied first, so the desktop limit wins if the two conflict.
  const int64_t percent = std::min<int64_t>(std::max(value, 25), LargestFittingPercent());
  ViRer::SetWindowScaleRate(percent / 100.0, percent / 100.0);
}

void WriteWindowMode(int32_t mode) {
  // An unknown mode is ignored, not clamped.
  if (mode < 0 || mode > 2) return;
  const int32_t current = ReadWindowMode();
  if (mode == current) return;
  // The scale is saved only on leaving normal mode. Going from maximised to full screen keeps the
  // earlier one, and the return to normal mode applies it.
  if (current == 0) {
    PreviousWindowScale = LibraryCalls.WindowScaleRate();
  }
  const HWND window = ViRer::GetLibraryMainWindow();
  if (mode == 2) {
    WindowModeFlag = 0;
    ViRer::ChangeWindowMode(0);
  } else {
    // Full screen has to be left before the window can be maximised or rescaled, so 2 to 1 and 2
    // to 0 both pass through here.
    if (current == 2) {
      WindowModeFlag = 1;
      ViRer::ChangeWindowMode(1);
      ReloadScreenResources();
    }
    if (mode == 1) {
      ShowWindow(window, SW_MAXIMIZE);
      WindowMaximizedFlag = 1;
    } else {
      // The flag survives a spell in full screen, so a window that was maximised before it is
      // restored here as well.
      if (WindowMaximizedFlag != 0) ShowWindow(window, SW_RESTORE);
      WindowMaximizedFlag = 0;
      ViRer::SetWindowScaleRate(PreviousWindowScale, PreviousWindowScale);
    }
  }
  LibraryCalls.SetDrawTarget(-2);
  LibraryCalls.SetMouseCursorVisible(-1);
}

int32_t ReadSpecial(int k) {
  const int32_t* values = ScreenState.SystemValues.Values;
  // Guards the divisions for values 116 and 117 against a scale of 0.
  const int scale = DisplayScale > 0 ? DisplayScale : 1;
  switch (k) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 26:
    case 27:
    case 48:
    case 71:
    case 72:
    case 125: return values[k];
    case 33: return CurrentFrameSkipMode;
    case 74: return ScreenState.CursorVisible;
    case 137: return ReadWindowMagnification();
    case 138: return ReadWindowMode();
    case 12: return SystemRuntime.MessageShown;
    case 13: return values[13] != 0 ? 1 : 0;
    case 28: return ScreenState.FrameCounter;
    // Capped on reading. A write to 30 goes to FrameStampWrite instead, so it does not show up in
    // this slot directly.
    case 30: return std::min<int32_t>(1999, values[30]);
    case 31: return FramesPerSecond;
    case 35: return Player.UpdateMovingFlag() ? 1 : 0;  // kept in the player's moving flag too
    case 52:
    case 53:
    case 54: return ScreenState.KeyConfigKeyboard[k - 52];
    case 55:
    case 56: return GetConfiguredPadCode(k - 55, 0, &ScreenState);
    case 57: return PadCodeOfBits(ScreenState.KeyConfigPad[2]);
    case 69: return SystemRuntime.MouseClipped;  // the cursor lock of F9 is available
    case 70: return SystemRuntime.MouseClipped && SystemRuntime.MouseClipOption;
    case 75:
    case 83: return values[k];
    case 84: return ScreenSizeCode();
    case 85: return ViRer::IsHardwareRenderingUsed() ? 0 : 1;
    case 104: return ScrollReadOut(CurrentMap.ScrollX, CurrentMap.GetWidth(), 10.0);
    case 105: return ScrollReadOut(CurrentMap.ScrollY, CurrentMap.GetHeight(), 7.5);
    case 108: return FrameStepCounter;
    case 110:
      // 0 means not yet stamped: the first read stores the current tick count, and later reads
      // return that same stamp.
      if (ScreenState.SystemValues.Values[110] == 0)
        ScreenState.SystemValues.Values[110] = static_cast<int32_t>(GetTickCount());
      return ScreenState.SystemValues.Values[110];
    case 111: return ViRer::IsMainWindowActive() ? 1 : 0;
    case 112: return TestPlay;
    case 115: return 308;
    case 116: return ScreenWidth / scale;
    case 117: return ScreenHeight / scale;
    case 118: return static_cast<int8_t>(CurrentGameSettings.SystemValue118Setting);
    case 119: return scale;
    // 76 to 82 are the clock fields; the remaining special numbers read as stored.
    default: return k >= 76 && k <= 82 ? ClockValue(k) : values[k];
  }
}

// Key slots 52 to 54: a code 100 to 355 swaps with the slot that holds it.
void WriteKeyConfig(int slot, int32_t code) {
  if (code == 0 || code < 100 || code > 355) {
    // The rejected code leaves the slot unchanged in every mode; only the message depends on test
    // play.
    if (TestPlay) ReportAtLocation(CatalogueText(u"ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました"));
    return;
  }
  int32_t* keys = ScreenState.KeyConfigKeyboard;
  // The other slot has to take the old key before it is overwritten. With slots 100, 101, 102,
  // writing 101 to slot 0 gives 101, 100, 102, so no key is lost or doubled.
  for (int other = 0; other < 3; ++other)
    if (other != slot && keys[other] == code) keys[other] = keys[slot];
  keys[slot] = code;
}

int32_t MessageDefault(int k) {
  const int32_t tile = ChipSize;
  // With 32-pixel tiles the first three are 16, 304 and 320.
  switch (k) {
    case 1: return tile / 2;
    case 2: return static_cast<int32_t>(tile * 9.5);
    case 3: return tile * 10;
    default: return 170 / (DisplayScale > 0 ? DisplayScale : 1);
  }
}

// The mouse moved to a game-pixel position on one axis (0 X, 1 Y), the
// other kept.
void MoveMouseOnAxis(int axis, int32_t value) {
  const int scale = DisplayScale > 0 ? DisplayScale : 1;
  // The requested position is recorded in game pixels, and value 71 or 72 reads it back. The
  // library gets it multiplied by the display scale, so 100 at scale 2 moves the mouse to 200.
  ScreenState.SystemValues.Values[71 + axis] = value;
  const int32_t x = axis == 0 ? value : InputState.MouseX, y = axis == 1 ? value : InputState.MouseY;
  ViRer::SetMousePosition(static_cast<int>(int64_t{x} * scale), static_cast<int>(int64_t{y} * scale));
}

// The sound settings take effect on the playing sounds: volumes 95 and 97,
// master volumes 100 and 101, speeds 96 and 98.
void ApplySoundSetting(int k) {
  const int32_t* values = ScreenState.SystemValues.Values;
  // Called after each write to a Stored number, so most land in the default. It reads the value
  // from the table and depends on the store having come first.
  switch (k) {
    case 95:
    // Maps 95 to channel 0 and 97 to channel 1; the last argument tells a master volume from a
    // plain one.
    case 97: ChangeSoundVolume((k - 95) / 2, values[k], false); return;
    case 100:
    case 101: ChangeSoundVolume(k - 100, values[k], true); return;
    case 96: SetSoundSpeed(0, values[96]); return;
    case 98: SetSoundSpeed(1, values[98]); return;
    default: return;
  }
}

void WriteSpecial(int k, int32_t value) {
  int32_t* values = ScreenState.SystemValues.Values;
  switch (k) {
    case 1:
    case 2:
    case 3:
    // -1 asks for the default, which is worked out now and stored as a plain number.
    case 4: values[k] = value == -1 ? MessageDefault(k) : value; return;
    case 26:
    case 27:
      // With data before version 230 the write is dropped and the -999 from the reset stays in
      // force.
      if (CurrentGameSettings.EditorVersion >= 230) values[k] = value;
      return;
    case 28: ScreenState.FrameCounter = value; return;
    case 30: ScreenState.SystemValues.FrameStampWrite = value; return;
    case 33: {
      const int32_t mode = std::clamp(value, 0, 2);
      CurrentFrameSkipMode = mode;
      // The draw rate halves with each mode: 1, 0.5 and 0.25.
      ScreenState.DrawRate = mode == 0 ? 1.0f : mode == 1 ? 0.5f : 0.25f;
      return;
    }
    case 48:
      // An action, not a setting: only -1 does something, and nothing is stored.
      if (value == -1) AbortNetRequest();
      return;
    case 52:
    case 53:
    case 54: WriteKeyConfig(k - 52, value); return;
    case 55:
    case 56:
    case 57: ApplyKeyConfig(value, k - 55, 0, &ScreenState); return;
    case 71:
    case 72: MoveMouseOnAxis(k - 71, value); return;
    case 74:
      ScreenState.CursorVisible = value != 0;
      LibraryCalls.SetMouseCursorVisible(value != 0 ? 1 : 0);
      return;
    case 75:
    case 83: values[87] = value; return;
    case 104: WriteScrollX(value); return;
    case 105: WriteScrollY(value); return;
    // Writing 0 restarts the stamp at once, without waiting for the next read.
    case 110: values[110] = value == 0 ? static_cast<int32_t>(GetTickCount()) : value; return;
    case 125: {
      const int32_t setting = std::clamp(value, 1, 10);
      // Compared after clamping, so writing 20 while the value is already 10 leaves the font cache
      // alone.
      if (setting != values[125]) ClearFontCache();
      values[125] = setting;
      return;
    }
    case 137: WriteWindowMagnification(value); return;
    case 138: WriteWindowMode(value); return;
    default: return;  // read-outs: writes are ignored
  }
}

}  // namespace

void SystemValueTableReset(SystemValueTable& table) {
  // Clears the numbers and the texts, so whatever gets no default below starts at zero or empty.
  // The function fills the table it is given and does not touch ScreenState.
  table = SystemValueTable{};
  int32_t* v = table.Values;
  const int scale = DisplayScale > 0 ? DisplayScale : 1;
  // The width in game pixels: a 1280 screen at scale 2 counts as 640 and gets font size 22.
  const int width = ScreenWidth / scale;
  const double tile = ChipSize;
  for (int k : {1, 2, 3, 4, 17, 18, 19, 25, 61, 66}) v[k] = -1;
  v[8] = width < 640 ? 12 : width < 800 ? 22 : 28;  // the default font size
  v[23] = width < 640 ? 5 : 10;                     // the ruby size
  v[5] = static_cast<int16_t>(ChipSize * 10);       // the wait cursor
  // Cut down to whole pixels: 4.3 tiles of 32 pixels are 137.6 and give 137.
  v[6] = static_cast<int16_t>(static_cast<int32_t>(tile * 4.3));
  v[40] = static_cast<int16_t>(static_cast<int32_t>(tile * 4.7));
  v[41] = static_cast<int16_t>(static_cast<int32_t>(tile * 12.5));
  v[9] = 120;       // message speed
  v[10] = 1;        // message delay
  v[11] = 1000000;  // default text speed
  v[14] = 1;        // choice skin fades in
  v[15] = 16;       // key repeat: first, then every
  v[16] = 5;
  v[37] = 2;  // party member spacing
  v[42] = 1;
  v[65] = 255;  // fog opacity
  for (int k : {100, 101, 102, 129, 130}) v[k] = 100;
  v[125] = 5;  // font thickness
  v[134] = v[135] = 1;
  // The choice window's paddings: the older layout before data version 230.
  v[26] = v[27] = CurrentGameSettings.EditorVersion < 230 ? -999 : 14 / scale;
}

int32_t GetSystemValue(int k) {
  // Numbers outside the table read as -1, like the unused ones inside it.
  if (k < 0 || k >= SYSTEM_VALUE_COUNT) return -1;
  const int32_t stored = ScreenState.SystemValues.Values[k];
  switch (kRules[k].rule) {
    case Rule::Unused: return -1;
    case Rule::UnusedZero: return 0;
    case Rule::Low16: return static_cast<int16_t>(stored);
    case Rule::Low8: return static_cast<int8_t>(stored);
    case Rule::Special: return ReadSpecial(k);
    // Stored, Kept and Clamped values were settled when they were written and need no work here.
    default: return stored;
  }
}

void ApplySystemVariableWrite(int k, int32_t value) {
  if (k < 0 || k >= SYSTEM_VALUE_COUNT) return;
  int32_t& stored = ScreenState.SystemValues.Values[k];
  const ValueRule& rule = kRules[k];
  switch (rule.rule) {
    case Rule::Stored:
      // The store has to come before ApplySoundSetting, which takes the new value from the table.
      stored = value;
      ApplySoundSetting(k);
      return;
    // For 129, with bounds 0 to 10000, a write of 20000 stores 10000.
    case Rule::Clamped: stored = std::clamp(value, rule.low, rule.high); return;
    case Rule::Low16: stored = static_cast<int16_t>(value); return;
    case Rule::Low8: stored = static_cast<int8_t>(value); return;
    case Rule::Special: WriteSpecial(k, value); return;
    // The Unused rules and Kept end here: the write has no effect and gives no message.
    default: return;
  }
}

std::string GetStringSystemValue(int k) {
  switch (k) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
      std::string name;
      // 1 to 3 and 4 to 6 name the same three inputs with a different last argument; 5 asks for
      // input 1 with 0.
      GetInputCodeName(name, (k - 1) % 3, k <= 3 ? 1 : 0);
      return name;
    }
    case 10: return Player.graphicName;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return Player.party[k - 11].graphicName;
    case 30:
    case 31: return ScreenState.TextGroup[k - 30];
    case 20: return Proxy;
    case 21: return ProxyPort;
    case 25:
    case 26:
    case 27:
    case 54: return ScreenState.SystemValues.StringValues[k];
    // Built on each read from the interpreter that is running; no slot stores it, and writes to 55
    // are ignored.
    case 55: return FormatEventCallTrace(CurrentInterpreter, false);
    case 33: return ScreenState.BgmFileName;
    case 34: return ScreenState.BgsFileName;
    case 52: return DataFolder;
    default: return k >= 40 && k <= 49 ? ScreenState.SystemValues.StringValues[k] : std::string();
  }
}

namespace {

// Encoded backslashes become "/", then doubled slashes single ones.
std::string CleanGraphicName(std::string text) {
  // The length is given so that the string holds exactly the three marker bytes.
  const std::string encoded("\x01\x02\x01", 3);
  for (size_t at; (at = text.find(encoded)) != std::string::npos;) text.replace(at, 3, "/");
  // Each search starts again from the front, so a run of slashes shrinks to one: "a///b" becomes
  // "a//b", then "a/b". Every replacement shortens the text, which ends the loop.
  for (size_t at; (at = text.find("//")) != std::string::npos;) text.replace(at, 2, "/");
  return text;
}

}  // namespace

void SetStringSystemValue(int k, const std::string& text) {
  switch (k) {
    case 10: Player.SetGraphicName(CleanGraphicName(text)); return;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: Player.party[k - 11].SetGraphicName(CleanGraphicName(text)); return;
    case 30:
    case 31:
      // Storing the name is only half the work: 30 also raises the panorama's change flag and 31
      // the fog's.
      ScreenState.TextGroup[k - 30] = text;
      (k == 30 ? CurrentMap.PanoramaChanged : CurrentMap.FogChanged) = 1;
      return;
    case 20: Proxy = text; return;
    case 21: ProxyPort = text; return;
    case 25:
    case 26:
    case 27:
    case 54: ScreenState.SystemValues.StringValues[k] = text; return;
    default:
      if (k >= 40 && k <= 49) ScreenState.SystemValues.StringValues[k] = text;  // the choice window's texts
      return;
  }
}

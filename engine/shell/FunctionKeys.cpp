// The keys that belong to the runtime.  In test play: the debug window (F3),
// the picture inspector (F7), the variable inspector (F9) and the data
// reload (F11 alone).
#include "engine/base/LibraryCalls.h"
#include "engine/shell/FunctionKeys.h"

#include <cstdio>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrInputWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/data/DataServices.h"
#include "engine/data/GameSettings.h"
#include "engine/data/GraphicList.h"
#include "engine/data/NetServices.h"
#include "engine/presentation/Pictures.h"
#include "engine/shell/DebugWindow.h"
#include "engine/base/EngineGlobals.h"
#include "engine/shell/GameFrameLoop.h"
#include "engine/shell/PictureInspector.h"
#include "engine/base/GameIni.h"
#include "engine/base/InputPoll.h"
#include "engine/shell/TestPlayReloads.h"
#include "engine/shell/VariableInspector.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/presentation/IconList.h"
#include "engine/presentation/ScreenTransition.h"
#include "engine/presentation/ScreenState.h"
#include "platform/kernel/Kernel.h"
#include "platform/user/User.h"

int F12ResetFlag = 0;
// Set to 1 by a Windows key press and cleared once ReturnToFullScreen has rebuilt the screen.
int FullScreenRestorePending = 0;
// A pointer, so that the wait after a screenshot can be replaced; it is called without a null
// test.
int (*ScreenshotNoticeWait)() = &ViRer::WaitAnyKey;

namespace {

constexpr int kWindowIcon = 100;
constexpr int kFramedStyle = 7;
constexpr int kBorderlessStyle = 2;
constexpr int kOverlayOff = -10;
constexpr int kPngLevel = 6;
constexpr int kNoticeFontSize = 12;
constexpr int kNoticeAlpha = 180;

void SetScale(double rate) { ViRer::SetWindowScaleRate(rate, -1.0); }

// A rate equal to the current one changes nothing, so the slightly larger
// one comes first.
void SetFramedScale(double rate) {
  ViRer::SetWindowStyleNumber(kFramedStyle);
  // For a rate of 2.0 the library gets 2.001 and then 2.0, so the second call differs from the
  // current rate even when the window was at 2.0 before.
  SetScale(rate + 0.001);
  ViRer::SetWindowStyleNumber(kFramedStyle);
  SetScale(rate);
}

// Sets the flag directly as well as through the window hook, so code that follows can rely on it
// at once. Any command other than SW_MAXIMIZE clears it.
void ShowMainWindow(int command) {
  ShowWindow(ViRer::GetLibraryMainWindow(), command);
  WindowMaximizedFlag = command == SW_MAXIMIZE ? 1 : 0;
}

void KeepWindowTopOnScreen() {
  int x = 0, y = 0;
  ViRer::GetMainWindowPosition(&x, &y);
  // A negative top would put the title bar above the screen, where the mouse cannot reach it.
  if (y < 0) ViRer::SetMainWindowPosition(x, 0);
}

double CurrentScale() {
  double x = 1.0, y = 1.0;
  ViRer::GetWindowScaleRate(&x, &y);
  return x;
}

// 1x, 2x, ... while the next size fits the desktop, then maximised, then 1x.
void CycleWindowSize() {
  if (WindowModeFlag == 0) {
    SetScale(1.0);
    KeepWindowTopOnScreen();
  } else {
    // The small addition keeps a rate just below a whole number from being cut down: 1.995 gives
    // 2, not 1.
    const int m = static_cast<int>(CurrentScale() + 0.01);
    // The next size needs slightly more room than its own pixels: from 1x, a screen 640 wide asks
    // for 640 * 2.01, so at least 1287 pixels.
    const bool nextFits = GetSystemMetrics(SM_CXFULLSCREEN) >= ScreenWidth * (m + 1.01) &&
                          GetSystemMetrics(SM_CYFULLSCREEN) >= ScreenHeight * (m + 1.01);
    // Tested before the fit, so a maximised window goes back to 1x even where a larger size would
    // fit.
    if (WindowMaximizedFlag) {
      ShowMainWindow(SW_RESTORE);
      SetFramedScale(1.0);
    } else if (nextFits) {
      ShowMainWindow(SW_RESTORE);
      SetFramedScale(m + 1.0);
    } else {
      // The frame is removed before maximising, so that the window is maximised in its frameless
      // style.
      ViRer::SetWindowStyleNumber(kBorderlessStyle);
      ShowMainWindow(SW_MAXIMIZE);
    }
    ViRer::SetWindowIconResource(kWindowIcon);
    KeepWindowTopOnScreen();
    LibraryCalls.SetMouseCursorVisible(ScreenState.CursorVisible);
  }
  ClipMouseToWindow(SystemRuntime, -1);
}

// The mode runs 0, 1, 2 and back to 0. FrameSkip and the draw rate are derived from it and have to
// change together with it.
void CycleFrameSkipMode() {
  CurrentFrameSkipMode = (CurrentFrameSkipMode + 1) % 3;
  FrameSkip = CurrentFrameSkipMode;
  ScreenState.DrawRate = DrawRateOfFrameSkipMode(CurrentFrameSkipMode);
}

void ToggleMouseClip() {
  if (!SystemRuntime.MouseClipped) return;
  // Turns option 0 into 1 and 1 into 0.
  ClipMouseToWindow(SystemRuntime, 1 - SystemRuntime.MouseClipOption);
  TestPlayOverlayMode = kOverlayOff;
}

// Full screen becomes a 1x window; a maximised window 1x; a window is
// maximised without its frame.
void ToggleFullScreen() {
  if (WindowModeFlag == 0 || WindowMaximizedFlag) {
    if (WindowModeFlag == 0) {
      ViRer::ChangeWindowMode(1);
      // The draw target is chosen before the resources are reloaded, so the reload runs with it in
      // place.
      LibraryCalls.SetDrawTarget(-2);
      ReloadScreenResources();
      LibraryCalls.SetMouseCursorVisible(ScreenState.CursorVisible);
    } else {
      ShowMainWindow(SW_RESTORE);
    }
    SetFramedScale(1.0);
    WindowModeFlag = 1;
    ViRer::SetWindowIconResource(kWindowIcon);
    return;
  }
  ViRer::SetWindowStyleNumber(kBorderlessStyle);
  ShowMainWindow(SW_MAXIMIZE);
  WindowModeFlag = 1;
}

void FillScreen(unsigned int color) { LibraryCalls.DrawRectangle(0, 0, ScreenWidth, ScreenHeight, color, 1); }

void ToggleDebugWindow() {
  // OpenDebugWindow expects this check from its caller. The dialog's close box clears the flag
  // too, so the key then opens a new window.
  if (DebugWindowShown == 0) {
    OpenDebugWindow(ProcessInstance);
  } else {
    CloseDebugWindow();
  }
}

struct NoticeLine {
  int y;
  const char16_t* text;
};

// The lines stand 18 pixels apart; the wider steps of 27 and 45 set the last two off from the
// list.
constexpr NoticeLine kReloadNotice[] = {
    {150,
     u"【注意】テストプレイ時はShiftを押しながらF11で全画面化になります（【非テストプレイ時】ならF11だけで全画面化です！）"},
    {168, u"・マップファイル"},
    {186, u"・タイルセット設定"},
    {204, u"・ユーザデータベース・システムデータベース"},
    {222, u"・コモンイベント"},
    {249, u"以上のファイルを最新版に更新しています。"},
    {294, u"※可変データベースは更新されませんのでご注意下さい。"},
};
constexpr int kNoticeTextX = 50;
constexpr int kReloadNoticeFontSize = 10;

// The notice of what is reloaded stays on the screen while the files load.
void ReloadTestPlayData() {
  // Black at 180 of 255 dims the picture under the notice instead of hiding it.
  LibraryCalls.SetDrawBlending(1, kNoticeAlpha);
  FillScreen(LibraryCalls.MakeScreenColor(0, 0, 0));
  LibraryCalls.SetDrawBlending(0, 255);
  ViRer::SetDefaultFontSize(kReloadNoticeFontSize);
  const unsigned int color = LibraryCalls.MakeScreenColor(200, 200, 255);
  for (const NoticeLine& line : kReloadNotice)
    ViRer::DrawStringDefaultFont(kNoticeTextX, line.y, GetMessageTextUtf8(line.text), color, 0);
  ViRer::FlipDrawScreen();
  ReloadEventData();
  // Set after the load, because ReportsShown answers false from here on, and errors met while the
  // files are read could not be shown otherwise.
  SystemRuntime.ResetPending = 1;
  SystemRuntime.ScreenClearRequest = 1;
  ViRer::SetDefaultFontSize(GetSystemValue(8));
}

void ResetToNewGame() {
  F12ResetFlag = 1;
  // Blending left over from the last drawing would let the old picture show through the black.
  LibraryCalls.SetDrawBlending(0, 255);
  FillScreen(LibraryCalls.MakeScreenColor(0, 0, 0));
  // The black screen is shown before the graphics, fonts and pictures are released, so it covers
  // the time this takes.
  ViRer::FlipDrawScreen();
  AbortNetRequest();
  DeleteGraphicList(LoadedGraphicList);
  ClearFontCache();
  ClearPictureList(GamePictures, true);
  LoadIconList();
  SystemRuntime.Scene = 0;
  SystemRuntime.ResetPending = 1;
}

// A Windows key leaves the full screen; the picture is rebuilt from the
// next frame in which the window is active again.
void ReturnToFullScreen() {
  // This test comes before the key is looked at, so a press only marks the restore, and the
  // rebuild happens in a later call at the earliest.
  if (FullScreenRestorePending == 1 && InputState.WasActive[0] && WindowModeFlag == 0) {
    SetScale(1.0);
    ReloadScreenResources();
    LibraryCalls.SetMouseCursorVisible(ScreenState.CursorVisible);
    FullScreenRestorePending = 0;
  }
  if (InputState.WinKeyPressed) FullScreenRestorePending = 1;
}

bool ScreenshotRequested() {
  // Needs an active window, the screenshot flag and the game's own setting; without one of them no
  // key is looked at.
  if (!InputState.WasActive[0] || ScreenShotFlag == 0 || CurrentGameSettings.SettingBytes[27] == 0) return false;
  for (uint8_t held : InputState.ScreenshotKey)
    if (held) return true;
  constexpr int kPrintScreenKey = 183;
  // The top bit tells that the key is down at this moment. The key also has to be enabled in the
  // input state.
  return (GetAsyncKeyState(VK_SNAPSHOT) & 0x8000) != 0 && InputState.KeyEnabled[kPrintScreenKey];
}

void DrawCentred(int y, const char* text) {
  const int width = ViRer::GetStringWidthDefaultFont(text, static_cast<int>(std::char_traits<char>::length(text)), 0);
  // A text 200 wide on a screen of 640 starts at 220. One wider than the screen gets a negative
  // start and loses the same amount at both ends.
  ViRer::DrawStringDefaultFont((ScreenWidth - width) / 2, y, text, LibraryCalls.MakeScreenColor(255, 255, 255), 0);
}

void DrawScreenshotNotice(const std::string& fileName) {
  const int scale = DisplayScale > 0 ? DisplayScale : 1;
  // Positions are worked out in unscaled units and multiplied afterwards, so the panel's edges
  // fall on multiples of the scale. A screen 480 high at scale 2 gives a view of 240, and the
  // panel runs from 96 * 2 = 192 to 144 * 2 = 288.
  const int viewWidth = ScreenWidth / scale, viewHeight = ScreenHeight / scale;
  // Moves both text lines up, by 10 at scale 1 and by 20 at scale 2, for 16 pixel chips only.
  const int shift = ChipSize == 16 && scale == 1 ? -10 : ChipSize == 16 && scale == 2 ? -20 : 0;
  ViRer::SetDefaultFontSize(kNoticeFontSize);
  LibraryCalls.SetDrawBlending(1, kNoticeAlpha);
  LibraryCalls.DrawRectangle(0, static_cast<int>(0.4 * viewHeight) * scale, viewWidth * scale,
                       static_cast<int>(0.6 * viewHeight) * scale, LibraryCalls.MakeScreenColor(0, 90, 0), 1);
  LibraryCalls.SetDrawBlending(0, 255);
  DrawCentred(static_cast<int>(viewHeight / 2.1) * scale + shift,
              GetMessageTextUtf8(u"スクリーンショットを撮影しました"));
  DrawCentred(static_cast<int>(viewHeight / 1.9) * scale + shift, fileName.c_str());
  ViRer::SetDefaultFontSize(GetSystemValue(8));
}

void TakeScreenshot() {
  ViRer::SetMainWindowTitle(GetMessageTextUtf8(u"スクリーンショット撮影中です、しばらくお待ち下さい"));
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const std::string name = ScreenshotFileName(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  const int graph = LibraryCalls.CreateRenderTargetGraph(ScreenWidth, ScreenHeight, 0);
  // The screen is copied before the notice is drawn, so the saved picture does not contain it.
  LibraryCalls.CopyDrawTargetToGraph(0, 0, ScreenWidth, ScreenHeight, graph);
  ViRer::SaveDrawableGraphAsPng(graph, 0, 0, ScreenWidth, ScreenHeight, name.c_str(), kPngLevel);
  // The graph serves this one picture, and without the release each screenshot would leave one
  // behind.
  LibraryCalls.ReleaseGraphHandle(graph);
  DrawScreenshotNotice(name);
  ViRer::FlipDrawScreen();
  ScreenshotNoticeWait();
  TestPlayOverlayMode = kOverlayOff;
}

}  // namespace

// Month and day share one group, and all parts but the year have two digits: year 1, month 2, day
// 3 at 4:05:06 gives "ScreenShot_1_0203_04_05_06.png". Two calls within the same second give the
// same name.
std::string ScreenshotFileName(int year, int month, int day, int hour, int minute, int second) {
  char name[96];
  std::snprintf(name, sizeof name, "ScreenShot_%d_%02d%02d_%02d_%02d_%02d.png", year, month, day, hour, minute, second);
  return name;
}

// Takes the key states of the last poll, so PollInput has to run before it. The tests do not
// exclude each other, and several keys pressed together are handled in the order below. The error
// report calls it too while it waits.
void HandleSystemKeys() {
  const uint8_t* bytes = CurrentGameSettings.SettingBytes;
  const uint8_t* pressed = InputState.FunctionKeyPressed;
  if (pressed[3] && TestPlay) ToggleDebugWindow();
  if (pressed[4] && bytes[22] != 0) CycleWindowSize();
  if (pressed[5] && bytes[23] != 0) CycleFrameSkipMode();
  if (pressed[8] && bytes[24] != 0) TestPlayOverlayMode = (TestPlayOverlayMode + 1) % 2;
  if (pressed[7] && TestPlay) ShowPictureInspector();
  if (pressed[9]) {
    // The key does two things: the clip is toggled in any play, and the inspector follows in test
    // play.
    ToggleMouseClip();
    if (TestPlay) ShowVariableInspector(0);
  }
  // In test play F11 alone reloads the data, so full screen needs Shift there and ignores the
  // game's setting; Shift keeps the two apart.
  const bool fullScreenKey = TestPlay ? pressed[11] && InputState.Shift : pressed[11] && bytes[25] != 0;
  if (fullScreenKey) ToggleFullScreen();
  if (TestPlay && pressed[11] && !InputState.Shift) ReloadTestPlayData();
  if (pressed[12] && F12_Reset != 0 && bytes[26] != 0) ResetToNewGame();
  // Runs on every call, since it waits for the window to become active again and not for a
  // function key.
  ReturnToFullScreen();
  if (ScreenshotRequested()) TakeScreenshot();
}

/*
 * Shows a runtime error as a panel over the screen, copies it to the debug text and blocks until
 * it is confirmed or the window closes. InstallErrorReportPanel hands the functions to the report
 * through ErrorReportNeighbours, so it has to run before a report can use them. The wait polls
 * messages and input itself, since no frame runs in the meantime.
 */
#include "engine/base/LibraryCalls.h"
#include "engine/shell/ErrorReport.h"

#include "engine/shell/DebugWindow.h"

#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/GameSettings.h"
#include "engine/base/TextUtil.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/base/EngineGlobals.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/shell/GameFrameLoop.h"
#include "engine/base/InputPoll.h"
#include "engine/interpreter/SystemValues.h"

namespace {

constexpr int32_t kQuitStepCount = 5000000;
constexpr int kDecideHoldPolls = 10;
constexpr int kPanelTop = 192, kPanelBottom = 288;
constexpr int kPanelTextX = 10;
constexpr int kSecondLineOffset = 10;
constexpr unsigned kWhite = 0xFFFFFF;

// False once QuitGame has set the scene to -1, and also while a reset is pending.
bool ReportsShown() { return !SystemRuntime.ResetPending && SystemRuntime.Scene > 0; }

bool GameClosing() { return ViRer::GetQuitRequestFlag() || SystemRuntime.Scene == -1; }

void QuitGame() {
  FrameStepCounter = kQuitStepCount;
  SystemRuntime.Scene = -1;
}

// The width is measured for the whole text only; a line is split once at most, and the halves are
// not measured again.
void DrawPanelLine(const std::string& text, int y, bool mayBreak) {
  const int width = ViRer::GetStringWidthDefaultFont(text.c_str(), static_cast<int>(text.size()), 0);
  if (!mayBreak || width < ScreenWidth) {
    ViRer::DrawStringDefaultFont(kPanelTextX, y, text.c_str(), kWhite, 0);
    return;
  }
  const std::size_t cut = SplitPointOfLongLine(text);
  ViRer::DrawStringDefaultFont(kPanelTextX, y, text.substr(0, cut).c_str(), kWhite, 0);
  ViRer::DrawStringDefaultFont(kPanelTextX, y + kSecondLineOffset, text.substr(cut).c_str(), kWhite, 0);
}

void DrawPanel(const std::string& t1, const std::string& t2, const std::string& t3) {
  ViRer::SetDefaultFontName(GetMessageTextUtf8(u"Meiryo"), -1);
  ViRer::SetDefaultFontSize(11);
  ViRer::SetDefaultFontType(2);
  ViRer::SetDefaultFontThickness(5);
  // A display scale of 0 or less counts as 1, which keeps the division below valid. The width is
  // rounded down to a multiple of the scale: 650 at scale 4 gives 648.
  const int scale = DisplayScale > 0 ? DisplayScale : 1;
  const int width = ScreenWidth / scale * scale;
  LibraryCalls.SetDrawBlending(1, 240);
  LibraryCalls.DrawRectangle(0, kPanelTop, width, kPanelBottom, LibraryCalls.MakeScreenColor(0, 50, 0), 1);
  LibraryCalls.SetDrawBlending(0, 255);
  LibraryCalls.SetDrawBrightnessRGB(255, 255, 255);
  DrawPanelLine(t1, 200, true);
  DrawPanelLine(t2, 234, true);
  DrawPanelLine(t3, 260, false);
  ViRer::FlipDrawScreen();
}

std::string TextInLocale(const std::string& text) {
  const std::string& locale = CurrentGameSettings.TextEncodingLocale;
  return locale.empty() ? text : std::string(Utf8ToCodePage(text, locale));
}

void AppendDebugText(const std::string& t1, const std::string& t2, const std::string& t3) {
  // The debug text takes the locale's encoding, which the debug window converts back, while the
  // system string below gets the text unconverted.
  DebugText += TextInLocale(t1) + "\r\n" + TextInLocale(t2) + "\r\n" + TextInLocale(t3);
  SetStringSystemValue(54, t1 + "\n" + t2 + "\n" + t3);
  // For map event 3, no common event and position 12 the suffix becomes " -->[MapEv3/12行]"; an
  // index of -1 leaves its part out.
  std::string suffix = " -->[";
  if (CurrentEventLocation.mapEvent != -1) suffix += FormatText("MapEv%d/", CurrentEventLocation.mapEvent);
  if (CurrentEventLocation.commonEvent != -1)
    suffix += FormatText(GetMessageTextUtf8(u"ｺﾓﾝ%d/"), CurrentEventLocation.commonEvent);
  suffix += FormatText(GetMessageTextUtf8(u"%d行]"), CurrentEventLocation.pc);
  DebugText += suffix + "\r\n";
  DebugTextChanged = 1;
  // Refreshed here because the caller blocks next, and the window would otherwise not show the
  // report during the wait.
  UpdateDebugWindow();
}

bool PumpTwiceClosing() {
  if (ViRer::PumpWindowMessages() != 0) return true;
  return ViRer::PumpWindowMessages() != 0;
}

// Waits until the report is confirmed; false when the window is closing.
bool WaitForConfirmation() {
  if (PumpTwiceClosing()) return false;
  int held = 0;
  for (;;) {
    LibraryCalls.WaitMilliSeconds(16);
    if (PumpTwiceClosing()) return false;
    PollInput(InputState);
    // Both keys are acted on at once and also confirm the report, whatever HandleSystemKeys did
    // with them.
    if (InputState.FunctionKeyPressed[11] || InputState.FunctionKeyPressed[12]) {
      HandleSystemKeys();
      return true;
    }
    if (InputState.ButtonPressed[BUTTON_DECIDE]) return true;
    // A key that was already down gives no new press, so holding it confirms as well: the eleventh
    // poll in a row passes the limit, after at least 176 milliseconds. Letting go starts the count
    // anew.
    held = InputState.Button[BUTTON_DECIDE] ? held + 1 : 0;
    if (held > kDecideHoldPolls) return true;
  }
}

// The panel, the debug text, the wait; the font size back afterwards.
bool ShowReport(const std::string& t1, const std::string& t2, const std::string& t3) {
  DrawPanel(t1, t2, t3);
  AppendDebugText(t1, t2, t3);
  if (!WaitForConfirmation()) return false;
  // DrawPanel set the size to 11; system value 8 holds the game's own.
  ViRer::SetDefaultFontSize(GetSystemValue(8));
  return true;
}

}  // namespace

// Bytes of the form 10xxxxxx continue a UTF-8 character and are stepped over backwards. Three
// characters of three bytes each give 9 / 2 = 4, which moves back to 3. An empty text gives 0
// without reading a byte.
std::size_t SplitPointOfLongLine(std::string_view text) {
  std::size_t cut = text.size() / 2;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

void InstallErrorReportPanel() {
  ErrorReportNeighbours.ReportsShown = &ReportsShown;
  ErrorReportNeighbours.GameClosing = &GameClosing;
  ErrorReportNeighbours.QuitGame = &QuitGame;
  ErrorReportNeighbours.ShowReport = &ShowReport;
}

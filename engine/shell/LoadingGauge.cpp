// The main window's title: progress squares during start-up and each new
// game, then the game's title.
#include <string>

#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/GameSettings.h"
#include "engine/base/TextUtil.h"
#include "engine/shell/MainRoutine.h"

// Only the empty squares are bounded by this count; LoadingGaugeTitle adds a filled one for each
// step even past it.
inline constexpr int LOADING_GAUGE_STEPS = 4;

// Step 1 gives one filled square and three empty ones, and step 4 gives four filled. A negative
// step skips the gauge and builds the title from settings texts 0 and 8, so the settings must be
// loaded by then.
std::string LoadingGaugeTitle(int step) {
  if (step < 0) {
    const std::string title = ReplaceAll(GetMessageTextUtf8(u"<TITLE><TITLE_PLUS> 　　　　 F4:画面変更 / F8:情報変更"),
                                         "<TITLE>", CurrentGameSettings.Text(0));
    return ReplaceAll(title, "<TITLE_PLUS>", CurrentGameSettings.Text(8));
  }
  std::string gauge;
  for (int i = 0; i < step; ++i) gauge += GetMessageTextUtf8(u"■ ");
  for (int i = step; i < LOADING_GAUGE_STEPS; ++i) gauge += GetMessageTextUtf8(u"□ ");
  const std::string text = std::string(GetMessageTextUtf8(u"起動中です、初期化処理を行っています")) + " <GUAGE>";
  return ReplaceAll(text, "<GUAGE>", gauge);
}

void DrawLoadingGauge(int step) {
  ViRer::SetMainWindowTitle(LoadingGaugeTitle(step).c_str());
  // The messages are pumped because start-up has not reached a loop of its own yet.
  if (step >= 0) ViRer::PumpWindowMessages();
}

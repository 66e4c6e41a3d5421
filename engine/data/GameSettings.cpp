/*
 * Holds the settings shared by the whole engine and fills them with defaults. The map and tileset
 * loaders take their text locale from this shared object, so its locale must be right before they
 * run.
 */
#include "engine/data/GameSettings.h"

#include "engine/base/TextUtil.h"
#include "engine/catalogue/MessageCatalogue.h"

GameSettings CurrentGameSettings = [] {
  GameSettings settings;
  settings.SetDefaults();
  return settings;
}();

void GameSettings::SetDefaults() {
  static const uint8_t kBytes[GAME_SETTING_BYTE_COUNT] = {16, 4, 4, 0, 60, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 4, 4, 1,
                                                          0,  1, 0, 0, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
  for (int i = 0; i < GAME_SETTING_BYTE_COUNT; ++i) SettingBytes[i] = kBytes[i];
  EditorVersion = 0;
  ScreenWidth = 640;
  ScreenHeight = 480;
  TileSize = 16;
  // The lists are rebuilt at full size first, which drops old entries and makes the indexed writes
  // below valid.
  Texts.assign(GAME_SETTING_TEXT_COUNT, std::string());
  Texts[0] = GetMessageTextUtf8(u"新規ゲーム名");
  Shorts.assign(GAME_SETTING_SHORT_COUNT, 0);
  // Speed k gets the value k, so Shorts[5] is 5; entries 0 and 16 to 19 stay 0.
  for (int k = 1; k <= 14; ++k) Shorts[k] = static_cast<int16_t>(k);
  Shorts[15] = 10000;
  TextEncodingLocale = "jpn_jpn.932";
  TextEncodingMode = -1;
  Utf8Flag = 0;
  FontTypeSetting = 0;
  SystemValue118Setting = 0;
  EditorBuildNumber = 0;
}

const std::string& GameSettings::Text(int index) const {
  // Static, so the reference returned for a bad index stays valid after the call.
  static const std::string kEmpty;
  return index >= 0 && index < static_cast<int>(Texts.size()) ? Texts[index] : kEmpty;
}

int16_t GameSettings::Short(int index) const {
  return index >= 0 && index < static_cast<int>(Shorts.size()) ? Shorts[index] : 0;
}

const char* CodePageToUtf8KeepBlocks(std::string_view text) {
  return CodePageToUtf8KeepBlocks(text, CurrentGameSettings.TextEncodingLocale);
}

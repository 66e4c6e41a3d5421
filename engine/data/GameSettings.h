// The basic settings of a game, read from "BasicData/Game.dat".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int GAME_SETTING_BYTE_COUNT = 35;
inline constexpr int GAME_SETTING_TEXT_COUNT = 10;
inline constexpr int GAME_SETTING_SHORT_COUNT = 20;

struct GameSettings {
  // Byte 0 chip size, 1 diagonal facings (8), 2 directions of automatic moves,
  // 3 MIDI wanted, 4 frame rate (signed), 5 shadows, 6 MIDI device argument,
  // 7 animation patterns, 8 full-tile steps, 9 tall collision, 10 letter
  // pitch (signed), 11 message and 12 choice line spacing, 14 font mode,
  // 15 and 16 at least 4, 17 font language, 18 sampling and scaling, 19 always
  // run, 20 language fallback, 21 snap to a standard size, 22 to 31 the
  // runtime's own keys, 34 cyclic animation.
  uint8_t SettingBytes[GAME_SETTING_BYTE_COUNT] = {};
  int16_t EditorVersion = 0;
  int16_t ScreenWidth = 640;
  int16_t ScreenHeight = 480;
  int32_t TileSize = 16;
  // Text 0 the title, 3 to 6 the face names of the text face slots, 8 the
  // addition to the window title.
  std::vector<std::string> Texts;
  // Short 1 to 14 move speeds, 15 the data version (10000 when not set).
  std::vector<int16_t> Shorts;
  std::string TextEncodingLocale;  // names the code page of the game's texts
  int32_t TextEncodingMode = -1;   // 0: texts are in that code page
  int32_t Utf8Flag = 0;            // 1 when "Game.dat" is stored in UTF-8
  uint8_t FontTypeSetting = 0;
  uint8_t SystemValue118Setting = 0;
  int32_t EditorBuildNumber = 0;

  void SetDefaults();
  bool operator==(const GameSettings&) const = default;
  // The text or the short at index, empty or 0 when there is none.
  const std::string& Text(int index) const;
  int16_t Short(int index) const;
};

// The game's basic settings.
extern GameSettings CurrentGameSettings;

// CodePageToUtf8KeepBlocks in the game's text-encoding setting.
const char* CodePageToUtf8KeepBlocks(std::string_view text);

/*
 * Checks how key settings, stick angles and raw key states become the input the game reads. Tests
 * of settings work on a local ScreenStateRecord or the global ScreenState, and the others fill the
 * global InputState by hand, then call a scan or PollInput. Two number forms recur: a keyboard
 * code is the key's index plus 100, and a pad button is stored as a bit, 16 shifted by the button
 * number less one. The fixture resets the shared globals before each test, as state would
 * otherwise carry over.
 */
#include "engine/base/InputPoll.h"

#include <gtest/gtest.h>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/EngineGlobals.h"

namespace {

class InputTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = UiLanguage;
    // Names and messages depend on the language, and the expected texts are the ones for 0.
    UiLanguage = 0;
    ResetInputGlobals();
    ScreenState = ScreenStateRecord{};
  }
  void TearDown() override { UiLanguage = saved_; }
  int32_t saved_ = 1;
};

TEST_F(InputTest, KeyConfigSwapsInsteadOfSharing) {
  ScreenStateRecord r;
  r.KeyConfigKeyboard[0] = 144;
  r.KeyConfigKeyboard[1] = 145;
  r.KeyConfigKeyboard[2] = 146;
  // The arguments are code, slot, and 1 for keyboard or 0 for pad. Slot 1 already holds 145, so it
  // receives slot 0's old 144 and no key serves two slots.
  ApplyKeyConfig(145, 0, 1, &r);
  EXPECT_EQ(r.KeyConfigKeyboard[0], 145);
  EXPECT_EQ(r.KeyConfigKeyboard[1], 144);
  EXPECT_EQ(r.KeyConfigKeyboard[2], 146);
  // 309 is button 9, hence 16 << 8, and it reads back as 309.
  ApplyKeyConfig(309, 2, 0, &r);  // accepted although the message says 301 to 308
  EXPECT_EQ(r.KeyConfigPad[2], 16 << 8);
  EXPECT_EQ(GetConfiguredPadCode(2, 0, &r), 309);
  ApplyKeyConfig(302, 2, 0, &r);  // button 2 held by cancel: the two swap
  EXPECT_EQ(r.KeyConfigPad[1], 16 << 8);
  EXPECT_EQ(GetConfiguredPadCode(1, 0, &r), 309);
  // 318 is stored as 1024, which is 16 << 6, so it reads back as 307 and not as 318. 320 gives
  // 4194304, or 16 << 18, and that has no code to read back.
  ApplyKeyConfig(318, 0, 0, &r);
  EXPECT_EQ(r.KeyConfigPad[0], 1024);
  EXPECT_EQ(GetConfiguredPadCode(0, 0, &r), 307);
  ApplyKeyConfig(320, 0, 0, &r);
  EXPECT_EQ(r.KeyConfigPad[0], 4194304);
  EXPECT_EQ(GetConfiguredPadCode(0, 0, &r), 0);  // outside buttons 1 to 15
}

TEST_F(InputTest, KeyConfigRefusesOutOfRangeCodes) {
  ScreenStateRecord r;
  const ScreenStateRecord before = r;
  const int reports = LastRuntimeError.Count;
  // Keyboard codes run from 100 to 355, both included. 145 is fine for a key but refused for the
  // pad. The pad codes come last, so the remembered text is the pad's message.
  for (int32_t code : {0, 99, 356}) ApplyKeyConfig(code, 0, 1, &r);
  for (int32_t code : {300, 321, 145}) ApplyKeyConfig(code, 0, 0, &r);
  EXPECT_EQ(LastRuntimeError.Count, reports + 6);
  EXPECT_EQ(LastRuntimeError.Text1, "ERROR:キー設定(パッド)で範囲外(301～308外)の値を与えました");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.KeyConfigKeyboard[i], before.KeyConfigKeyboard[i]);
    EXPECT_EQ(r.KeyConfigPad[i], before.KeyConfigPad[i]);
  }
  ApplyKeyConfig(100, 1, 1, &r);
  ApplyKeyConfig(355, 2, 1, &r);
  EXPECT_EQ(r.KeyConfigKeyboard[1], 100);
  EXPECT_EQ(r.KeyConfigKeyboard[2], 355);
}

TEST_F(InputTest, PovDiagonalsAlternate) {
  // Each row is angle, previous direction, result. A diagonal gives whichever neighbour was not
  // used last, so 4500 after 0 is 9000. The centre (-1) and an odd angle such as 12345 keep the
  // previous direction.
  const int32_t cases[][3] = {
      {0, -1, 0},           {9000, 0, 9000},      {4500, 0, 9000},       {4500, 9000, 0},
      {13500, 18000, 9000}, {13500, 9000, 18000}, {22500, 18000, 27000}, {22500, 27000, 18000},
      {31500, 0, 27000},    {31500, 27000, 0},    {-1, 9000, 9000},      {12345, 18000, 18000},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolvePovDirection(c[0], c[1]), c[2]) << c[0] << " after " << c[1];
  int32_t previous = 0;
  std::vector<int32_t> seen;
  // Each result is fed back as the next previous value, so a held diagonal switches direction
  // every frame.
  for (int frame = 0; frame < 4; ++frame) seen.push_back(previous = ResolvePovDirection(4500, previous));
  EXPECT_EQ(seen, (std::vector<int32_t>{9000, 0, 9000, 0}));
}

// Angles are in hundredths of a degree. A diagonal counts for both of its neighbours, and 36000 is
// still up while 36001 is nothing.
TEST_F(InputTest, PovRangesIncludeTheirBounds) {
  struct Case {
    int32_t pov;
    bool up, down, left, right;
  } cases[] = {
      {0, true, false, false, false},     {4500, true, false, false, true},  {9000, false, false, false, true},
      {13500, false, true, false, true},  {22500, false, true, true, false}, {31500, true, false, true, false},
      {36000, true, false, false, false}, {-1, false, false, false, false},  {36001, false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PovInDirection(c.pov, DIR_UP), c.up) << c.pov;
    EXPECT_EQ(PovInDirection(c.pov, DIR_DOWN), c.down) << c.pov;
    EXPECT_EQ(PovInDirection(c.pov, DIR_LEFT), c.left) << c.pov;
    EXPECT_EQ(PovInDirection(c.pov, DIR_RIGHT), c.right) << c.pov;
  }
}

TEST_F(InputTest, KeyNameTable) {
  const std::pair<int, const char*> cases[] = {
      {1, "ESC"},    {11, "0"},         {13, "???"},  {29, "左Ctrl"}, {39, ";"},  {43, "\\"},         {125, "\\"},
      {57, "SPACE"}, {68, "F10"},       {84, "???"},  {87, "F11"},    {146, ":"}, {156, "Num Enter"}, {184, "右Alt"},
      {200, "↑"},    {209, "PageDown"}, {211, "DEL"}, {255, "???"},   {0, "???"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(GetKeyName(code), name) << code;
  // The language is looked up at each call, so the switch takes effect at once.
  UiLanguage = 1;
  EXPECT_EQ(GetKeyName(29), "Left Ctrl");
}

TEST_F(InputTest, InputCodeNames) {
  std::string text = "x";
  ScreenState.KeyConfigKeyboard[0] = 128;
  GetInputCodeName(text, 0, 1);
  EXPECT_EQ(text, "Enter");
  ScreenState.KeyConfigPad[1] = 16 << 2;
  GetInputCodeName(text, 1, 0);
  EXPECT_EQ(text, "ボタン3");
  // There are three slots, 0 to 2; a slot beyond them empties the text instead of leaving the old
  // name.
  GetInputCodeName(text, 3, 1);
  EXPECT_EQ(text, "");
}

TEST_F(InputTest, PressedKeyScanSkipsTheReservedKeys) {
  int32_t last = 0;
  // These keys are held but passed over by the open scan. Key 28 is still found below when its
  // code, 128, is asked for by name.
  for (int key : {1, 14, 28, 42, 54, 57, 58, 112}) InputState.Keys[key] = 1;
  EXPECT_EQ(GetPressedKeyCode(0, 0, last, 0), 0);
  InputState.Keys[147] = 1;  // beyond the scan
  EXPECT_EQ(GetPressedKeyCode(0, 0, last, 0), 0);
  EXPECT_EQ(GetPressedKeyCode(0, 0, last, 128), 128);  // a wanted key is tested directly
  EXPECT_EQ(GetPressedKeyCode(0, 0, last, 129), 0);
  InputState.Keys[30] = 1;
  InputState.Keys[44] = 1;
  EXPECT_EQ(GetPressedKeyCode(0, 0, last, 0), 130);  // the first in code order
}

TEST_F(InputTest, PressedKeyScanWithEdge) {
  int32_t last = 0;
  InputState.Keys[30] = 1;
  InputState.PrevKeys[30] = 1;  // held since the previous frame
  EXPECT_EQ(GetPressedKeyCode(0, 1, last, 0), 0);
  InputState.PrevKeys[30] = 0;
  EXPECT_EQ(GetPressedKeyCode(0, 1, last, 0), 130);
  EXPECT_EQ(last, 0);
  // With the first argument set, the key is noted in last as its bare index 30, not as the
  // returned code 130.
  EXPECT_EQ(GetPressedKeyCode(1, 0, last, 0), 130);
  EXPECT_EQ(last, 30);
  last = 30;
  EXPECT_EQ(GetPressedKeyCode(0, 1, last, 0), 0);  // the same key as last
  // The refusal also clears last.
  EXPECT_EQ(last, 0);
}

TEST_F(InputTest, MousePositionClampedAndScaledAndOverridesCleared) {
  const int savedScale = DisplayScale;
  struct Case {
    // The position is limited to 640 by 480 first and divided by the scale afterwards: at scale 2,
    // 700 becomes 640 and then 320, and 481 becomes 480 and then 240.
    int scale, x, y, gameX, gameY;
  } cases[] = {{1, 700, 100, 640, 100}, {2, 700, 100, 320, 50}, {2, -5, 481, 0, 240}};
  for (const Case& c : cases) {
    DisplayScale = c.scale;
    InputState.MouseOverrideX = c.x;
    InputState.MouseOverrideY = c.y;
    PollInput(InputState);
    EXPECT_EQ(InputState.MouseX, c.gameX) << c.x;
    EXPECT_EQ(InputState.MouseY, c.gameY) << c.y;
    // A poll uses the override up, so each row has to set it again.
    EXPECT_EQ(InputState.MouseOverrideX, INPUT_MOUSE_NO_OVERRIDE);
  }
  DisplayScale = savedScale;
}

TEST_F(InputTest, ForcedButtonsLastOneFrame) {
  InputState.ForcedButton[BUTTON_CANCEL] = 1;
  InputState.ForcedDirection[DIR_LEFT] = 1;
  // The poll takes over the forced flags and clears them, which is why the second poll finds
  // nothing held.
  PollInput(InputState);
  EXPECT_EQ(InputState.Button[BUTTON_CANCEL], 1);
  EXPECT_EQ(InputState.ButtonPressed[BUTTON_CANCEL], 1);
  EXPECT_EQ(InputState.GameButton[BUTTON_CANCEL], 1);
  EXPECT_EQ(InputState.Direction[DIR_LEFT], 1);
  PollInput(InputState);
  EXPECT_EQ(InputState.Button[BUTTON_CANCEL], 0);
  EXPECT_EQ(InputState.Direction[DIR_LEFT], 0);
}

TEST_F(InputTest, InputByteOfFrame) {
  InputState.Direction[DIR_UP] = 1;
  InputState.Direction[DIR_RIGHT] = 1;
  InputState.Button[BUTTON_DECIDE] = 1;
  InputState.Button[BUTTON_FOURTH] = 1;
  // Two directions and two buttons, one bit each, add up to 0x99.
  EXPECT_EQ(InputByteOfFrame(InputState), 0x01 | 0x08 | 0x10 | 0x80);
}

}  // namespace

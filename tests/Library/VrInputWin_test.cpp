/*
 * Checks the input layer in three settings: mouse coordinate conversion as plain arithmetic, pads,
 * wheel and keys against SDL virtual joysticks and pushed events, and mouse position, touch and
 * cursor against a real main window. A pad test attaches its virtual joystick, sets buttons and
 * axes, publishes them with SDL_JoystickUpdate and then reads them through the library's calls,
 * which number pads from 1. InputSystem_Initialize must have run before a pad can be read. The
 * fixture brings SDL up before each pad test and takes module, joysticks and SDL down after it.
 */
#include "Source/Library/Main/Windows/VrInputWin.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/module/Module.h"
#include "platform/user/User.h"
#include "platform/user/UserSDL.h"

using namespace ViRer;

namespace {

TEST(InputMousePosition, ScaledByTheMagnificationAndClampedToTheClientArea) {
  const RECT client{0, 0, 640, 480};  // a 320 x 240 screen shown at 2
  // A screen position and the client pixel expected for it. 319 doubles to 638 and stays; 320
  // doubles to 640 and is held at 639, because the right edge of a RECT lies just outside it.
  // Negative input is held at 0.
  struct Case {
    int x, y;
    LONG cx, cy;
  } cases[] = {
      {100, 50, 200, 100},  {0, 0, 0, 0},      {319, 239, 638, 478},
      {320, 240, 639, 479}, {500, -5, 639, 0}, {-3, 300, 0, 479},
  };
  for (const Case& c : cases) {
    const POINT p = MousePositionToClient(c.x, c.y, 2.0, 2.0, client);
    EXPECT_EQ(p.x, c.cx) << c.x;
    EXPECT_EQ(p.y, c.cy) << c.y;
  }
  // Unequal factors show that each axis uses its own: 100 * 1.5 = 150 and 100 * 3.0 = 300.
  const POINT wide = MousePositionToClient(100, 100, 1.5, 3.0, client);
  EXPECT_EQ(wide.x, 150);
  EXPECT_EQ(wide.y, 300);
}

TEST(InputMousePosition, ClientPixelsBackToScreenPixels) {
  // The way back rounds down, not toward zero: 639 / 2 = 319.5 gives 319, -1 / 2 gives -1 and -3 /
  // 2 gives -2. Rounding toward zero would turn client pixel -1, left of the window, into screen
  // column 0.
  struct Case {
    LONG cx, cy;
    int x, y;
  } cases[] = {{200, 100, 100, 50}, {639, 479, 319, 239}, {1, 1, 0, 0}, {-1, -1, -1, -1}, {-3, -4, -2, -2}};
  for (const Case& c : cases) {
    int x = 0, y = 0;
    ClientToMousePosition(POINT{c.cx, c.cy}, 2.0, 2.0, &x, &y);
    EXPECT_EQ(x, c.x) << c.cx;
    EXPECT_EQ(y, c.y) << c.cy;
  }
}

class InputPads : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0); }
  // The module ends while SDL is still up. Joysticks are detached from the highest index down,
  // since removing one shifts those after it. Marks for missing libraries are cleared so that they
  // do not reach the next test.
  void TearDown() override {
    InputSystem_Terminate();
    PlatformModule_ResetMissing();
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) SDL_JoystickDetachVirtual(i);
    SDL_Quit();
  }
  // The standard controller layout of SDL's virtual pads: a:b0 b:b1 ...
  // dpup:b11 dpdown:b12 dpleft:b13 dpright:b14; sticks a0-a3, triggers a4/a5.
  static SDL_Joystick* Attach(SDL_JoystickType type, int axes, int buttons, int hats) {
    // SDL returns a negative index when it cannot attach; the null pointer then stops the test at
    // its ASSERT_NE. An opened joystick belongs to the test, which closes it.
    const int index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
    return index >= 0 ? SDL_JoystickOpen(index) : nullptr;
  }
};

TEST_F(InputPads, XInputPadGivesBitsTriggersAndState) {
  SDL_Joystick* js = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
  ASSERT_NE(js, nullptr);
  ASSERT_EQ(InputSystem_Initialize(), 0);
  ASSERT_EQ(GetJoypadNum(), 1);
  SetPadDeadZone(1, 0.0);
  GetPadButtonBits(1);                        // the pad's first read, at rest
  SDL_JoystickSetVirtualButton(js, 0, 1);     // A: button 1
  SDL_JoystickSetVirtualButton(js, 14, 1);    // d-pad right
  SDL_JoystickSetVirtualAxis(js, 1, -32768);  // left stick up
  SDL_JoystickSetVirtualAxis(js, 4, 32767);   // left trigger in
  // The virtual setters only store values; this call makes them the joystick's state.
  SDL_JoystickUpdate();

  // The direction bits merge two sources: RIGHT comes from the d-pad button, UP from the stick.
  EXPECT_EQ(GetPadButtonBits(1), PAD_INPUT_BUTTON1 | PAD_INPUT_RIGHT | PAD_INPUT_UP);
  PadExtendedState ext{};
  ASSERT_EQ(GetPadExtendedState(1, &ext), 0);
  EXPECT_EQ(ext.LeftTrigger, 255);
  EXPECT_EQ(ext.RightTrigger, 0);
  JoypadDirectInputState state{};
  ASSERT_EQ(GetJoypadDirectInputState(1, &state), 0);
  EXPECT_EQ(state.Y, -1000);
  EXPECT_EQ(state.X, 0);
  // A POV is in hundredths of a degree clockwise from up, so 9000 is right; -1 means centred or
  // absent.
  EXPECT_EQ(state.POV[0], 9000);
  EXPECT_EQ(state.POV[1], -1);
  EXPECT_EQ(state.Buttons[0], 128);
  SDL_JoystickClose(js);
}

TEST_F(InputPads, DirectInputPadHasNoTriggersAndHonoursItsDeadZone) {
  SDL_Joystick* js = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 20, 1);
  ASSERT_NE(js, nullptr);
  ASSERT_EQ(InputSystem_Initialize(), 0);
  ASSERT_EQ(GetJoypadNum(), 1);
  SDL_JoystickSetVirtualAxis(js, 0, 16384);
  SDL_JoystickSetVirtualHat(js, 0, SDL_HAT_LEFTUP);
  SDL_JoystickSetVirtualButton(js, 18, 1);  // button 19
  SDL_JoystickUpdate();
  PadExtendedState ext;
  EXPECT_EQ(GetPadExtendedState(1, &ext), -1);
  // The stick stands half to the right, yet no RIGHT bit is expected: both directions come from
  // the hat. 4194304 is bit 22, the bit of button 19.
  EXPECT_EQ(GetPadButtonBits(1), PAD_INPUT_LEFT | PAD_INPUT_UP | 4194304);

  // What lies beyond the dead zone is stretched over the full range: half travel with zone 0.25
  // gives (0.5 - 0.25) / 0.75 = 0.333, read as 333. A zone of 7.0 acts as a full one and -1.0 as
  // none, and both calls still return 0.
  struct Case {
    double zone;
    int x;
  } cases[] = {{0.0, 500}, {0.5, 0}, {0.25, 333}, {7.0, 0}, {-1.0, 500}};
  for (const Case& c : cases) {
    ASSERT_EQ(SetPadDeadZone(1, c.zone), 0);
    JoypadDirectInputState state;
    ASSERT_EQ(GetJoypadDirectInputState(1, &state), 0);
    EXPECT_EQ(state.X, c.x) << c.zone;
    EXPECT_EQ(state.POV[0], 31500);
  }
  EXPECT_EQ(SetPadDeadZone(0, 0.1), -1);
  EXPECT_EQ(SetPadDeadZone(MAX_PAD_NUM + 1, 0.1), -1);
  SDL_JoystickClose(js);
}

TEST_F(InputPads, XInputPadsComeFirstAndTheLibrariesAreTriedInTurn) {
  // The plain joystick is attached first, so SDL lists the controller second; reading the
  // controller as pad 1 shows the reordering.
  SDL_Joystick* plain = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
  SDL_Joystick* pad = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
  PlatformModule_SetMissing("xinput1_4.dll", nullptr, true);
  ASSERT_EQ(InputSystem_Initialize(), 0);
  ASSERT_EQ(GetJoypadNum(), 2);
  PadExtendedState ext;
  EXPECT_EQ(GetPadExtendedState(1, &ext), 0);   // through xinput1_3
  EXPECT_EQ(GetPadExtendedState(2, &ext), -1);  // the plain joystick
  InputSystem_Terminate();

  // Without any XInput library the controller is a DirectInput pad.
  PlatformModule_SetMissing("xinput1_3.dll", nullptr, true);
  // The marks add up: xinput1_4 is still missing from above, so now all three names fail.
  PlatformModule_SetMissing("xinput9_1_0.dll", nullptr, true);
  ASSERT_EQ(InputSystem_Initialize(), 0);
  ASSERT_EQ(GetJoypadNum(), 2);
  EXPECT_EQ(GetPadExtendedState(1, &ext), -1);
  EXPECT_EQ(GetPadExtendedState(2, &ext), -1);
  SDL_JoystickClose(plain);
  SDL_JoystickClose(pad);
}

TEST_F(InputPads, MissingPadsReadCentredAndHotPlugIsSeen) {
  ASSERT_EQ(InputSystem_Initialize(), 0);
  // Left without values, so the -1 and 0 checked below must have been written by the failing call.
  JoypadDirectInputState state;
  EXPECT_EQ(GetJoypadDirectInputState(1, &state), -1);
  EXPECT_EQ(state.POV[0], -1);
  EXPECT_EQ(state.X, 0);
  EXPECT_EQ(GetPadButtonBits(1), 0);
  EXPECT_EQ(GetJoypadNum(), 0);
  SDL_Joystick* js = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 1);
  EXPECT_EQ(GetJoypadNum(), 1);
  EXPECT_EQ(GetJoypadDirectInputState(1, &state), 0);
  SDL_JoystickClose(js);
  SDL_JoystickDetachVirtual(0);
  EXPECT_EQ(GetJoypadNum(), 0);
}

TEST_F(InputPads, WheelNotchesSinceTheLastClearingCall) {
  ASSERT_EQ(InputSystem_Initialize(), 0);
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 1;
  // SDL copies the event into its queue, so one variable can be changed and pushed again. The sum
  // is 1 + 1 - 3 = -1.
  SDL_PushEvent(&e);
  SDL_PushEvent(&e);
  e.wheel.y = -3;
  SDL_PushEvent(&e);
  EXPECT_EQ(GetMouseWheelDelta(0), -1);  // looks only
  EXPECT_EQ(GetMouseWheelDelta(1), -1);
  EXPECT_EQ(GetMouseWheelDelta(1), 0);
}

TEST_F(InputPads, KeyStatesNeedTheModuleAndATable) {
  char keys[256];
  // A marker that shows the failing call still clears the table.
  keys[5] = 7;
  EXPECT_EQ(ReadAllKeyStates(keys), -1);
  EXPECT_EQ(keys[5], 0);
  ASSERT_EQ(InputSystem_Initialize(), 0);
  EXPECT_EQ(ReadAllKeyStates(keys), 0);
  EXPECT_EQ(ReadAllKeyStates(static_cast<char*>(nullptr)), -1);
}

}  // namespace

namespace {

TEST(InputMainWindow, SetMousePositionAtMagnificationTwoReadsBack) {
  ASSERT_EQ(Window_CreateMainWindow(), 0);
  ASSERT_EQ(SetWindowScaleRate(2.0, 2.0), 0);
  RECT client{};
  ASSERT_TRUE(GetClientRect(GetLibraryMainWindow(), &client));
  const int width = client.right / 2;
  ASSERT_EQ(SetMousePosition(100, 50), 0);
  int x = -1, y = -1;
  ASSERT_EQ(GetMousePosition(&x, &y), 0);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(GetLibraryMainWindow(), &p);
  EXPECT_EQ(p.x, 200);
  EXPECT_EQ(p.y, 100);
  ASSERT_EQ(SetMousePosition(width + 40, -7), 0);
  ASSERT_EQ(GetMousePosition(&x, &y), 0);
  EXPECT_EQ(x, width - 1);  // the last client pixel, 2 * width - 1, halved
  EXPECT_EQ(y, 0);

  // Touch points come in the same pixels.
  ASSERT_EQ(InputSystem_Initialize(), 0);
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = -9;
  // SDL gives touch positions as fractions of the window. 0.5 of the client width, halved by the
  // magnification, is width / 2; 0.25 of the height, halved, is bottom / 8.
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  e.tfinger.windowID = SDL_GetWindowID(User_GetSDLWindow(GetLibraryMainWindow()));
  SDL_PushEvent(&e);
  ASSERT_EQ(GetTouchPointCount(), 1);
  int id = 0;
  ASSERT_EQ(GetTouchPoint(0, &x, &y, &id, nullptr, nullptr), 0);
  EXPECT_EQ(x, width / 2);
  EXPECT_EQ(y, client.bottom / 8);
  EXPECT_EQ(id, -9);
  EXPECT_EQ(GetTouchPoint(1, &x, &y, nullptr, nullptr, nullptr), -1);
  e.type = SDL_FINGERUP;
  SDL_PushEvent(&e);
  EXPECT_EQ(GetTouchPointCount(), 0);
  InputSystem_Terminate();
  Window_DestroyMainWindow();
}

// The display count of the cursor, left as it was.
int CursorCount() {
  // ShowCursor returns the count after its change, so one less is the count before it; the second
  // call takes the change back.
  const int count = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  return count;
}

TEST(InputCursor, StoredSettingIsAppliedAgainOnRequest) {
  ASSERT_EQ(SetMouseCursorVisible(0), 0);
  EXPECT_EQ(GetMouseCursorVisible(), 0);
  EXPECT_EQ(CursorCount(), -1);
  ShowCursor(TRUE);  // something else shows it
  ShowCursor(TRUE);
  // The two calls above raised the count from -1 to 1. An argument of -1 applies the stored
  // setting again and must bring the count all the way back to -1, not just one step down.
  ASSERT_EQ(SetMouseCursorVisible(-1), 0);
  EXPECT_EQ(GetMouseCursorVisible(), 0);
  EXPECT_EQ(CursorCount(), -1);
  ASSERT_EQ(SetMouseCursorVisible(1), 0);
  EXPECT_EQ(GetMouseCursorVisible(), 1);
  EXPECT_EQ(CursorCount(), 0);
}

}  // namespace

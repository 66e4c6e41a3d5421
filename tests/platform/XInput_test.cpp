/*
 * Drives the XInput functions with SDL virtual joysticks, so no hardware is needed. Each test
 * attaches a pad, sets its buttons and axes through SDL, and compares what XInputGetState reports.
 * Values set on a virtual pad show only after SDL_JoystickUpdate, so that call stands between
 * setting and reading.
 */
#include "platform/xinput/XInput.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

class XInputPads : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
  void TearDown() override {
    // Detaches from the highest index down, because removing a device moves those after it to
    // lower indexes.
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) SDL_JoystickDetachVirtual(i);
    SDL_Quit();
  }
  // A virtual pad with the standard controller layout: a:b0 b:b1 x:b2 y:b3
  // back:b4 guide:b5 start:b6 ... dpup:b11 dpdown:b12 dpleft:b13
  // dpright:b14, left stick a0/a1, right stick a2/a3, triggers a4/a5.
  SDL_Joystick* AttachController() {
    // Six axes, fifteen buttons and one hat. If attaching fails, opening the negative index gives
    // null. The caller closes the returned joystick.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    EXPECT_GE(index, 0);
    return SDL_JoystickOpen(index);
  }
};

TEST_F(XInputPads, ReadsButtonsSticksAndTriggers) {
  SDL_Joystick* js = AttachController();
  ASSERT_NE(js, nullptr);
  XINPUT_STATE state{};
  ASSERT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);  // opens the pad at rest
  EXPECT_EQ(state.Gamepad.wButtons, 0);
  SDL_JoystickSetVirtualButton(js, 0, 1);   // A
  SDL_JoystickSetVirtualButton(js, 6, 1);   // start
  SDL_JoystickSetVirtualButton(js, 14, 1);  // d-pad right
  SDL_JoystickSetVirtualAxis(js, 0, -32768);
  SDL_JoystickSetVirtualAxis(js, 1, -32768);  // stick pushed up: SDL negative
  SDL_JoystickSetVirtualAxis(js, 3, 12000);
  SDL_JoystickSetVirtualAxis(js, 4, 32767);   // left trigger fully in
  SDL_JoystickSetVirtualAxis(js, 5, -32768);  // right trigger released
  SDL_JoystickUpdate();
  ASSERT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
  EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_DPAD_RIGHT);
  EXPECT_EQ(state.Gamepad.sThumbLX, -32768);
  // XInput counts up as positive, so the axis is negated. The negative of -32768 does not fit 16
  // bits and ends at 32767; 12000 simply becomes -12000.
  EXPECT_EQ(state.Gamepad.sThumbLY, 32767);
  EXPECT_EQ(state.Gamepad.sThumbRY, -12000);
  EXPECT_EQ(state.Gamepad.bLeftTrigger, 255);
  EXPECT_EQ(state.Gamepad.bRightTrigger, 0);

  const DWORD packet = state.dwPacketNumber;
  ASSERT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
  // The packet number stands still while nothing changes, so callers can use it to skip equal
  // states.
  EXPECT_EQ(state.dwPacketNumber, packet);
  SDL_JoystickSetVirtualAxis(js, 5, 0);  // half way: SDL reads 16384 of 32767
  SDL_JoystickUpdate();
  ASSERT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
  EXPECT_NE(state.dwPacketNumber, packet);
  // 16384 * 255 / 32767 is 127 in whole numbers.
  EXPECT_EQ(state.Gamepad.bRightTrigger, 16384 * 255 / 32767);
  SDL_JoystickClose(js);
}

TEST_F(XInputPads, UserIndexesSkipPlainJoysticksAndMissingPadsFail) {
  // Takes SDL index 0, so the pad gets SDL index 1 but must still be user 0.
  ASSERT_GE(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0), 0);
  SDL_Joystick* js = AttachController();
  XINPUT_STATE state{};
  EXPECT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
  EXPECT_EQ(XInputGetState(1, &state), ERROR_DEVICE_NOT_CONNECTED);
  // Users run from 0 to 3: index 1 is valid but has no pad, while 4 is an invalid argument.
  EXPECT_EQ(XInputGetState(4, &state), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(XInputGetState(0, nullptr), ERROR_INVALID_PARAMETER);
  XINPUT_CAPABILITIES caps{};
  EXPECT_EQ(XInputGetCapabilities(0, XINPUT_FLAG_GAMEPAD, &caps), ERROR_SUCCESS);
  EXPECT_EQ(caps.Type, XINPUT_DEVTYPE_GAMEPAD);

  SDL_JoystickClose(js);
  SDL_JoystickDetachVirtual(1);
  EXPECT_EQ(XInputGetState(0, &state), ERROR_DEVICE_NOT_CONNECTED);
}

TEST_F(XInputPads, DisabledPadsReadNeutral) {
  SDL_Joystick* js = AttachController();
  SDL_JoystickSetVirtualButton(js, 0, 1);
  SDL_JoystickUpdate();
  XInputEnable(FALSE);
  XINPUT_STATE state{};
  EXPECT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
  EXPECT_EQ(state.Gamepad.wButtons, 0);
  // The button was never released, so it shows again without a new press. This also leaves input
  // enabled for later tests.
  XInputEnable(TRUE);
  EXPECT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
  EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_A);
  SDL_JoystickClose(js);
}

}  // namespace

#include "engine/shell/DebugWindow.h"
#include "engine/base/EngineGlobals.h"

#include <gtest/gtest.h>

#include "platform/user/User.h"

namespace {

TEST(EngineWindowHookTest, FollowsTheMaximisedState) {
  const struct {
    UINT message;
    WPARAM wParam;
    int before, after;
  } cases[] = {
      {WM_SYSCOMMAND, SC_MAXIMIZE, 0, 1},
      {WM_SYSCOMMAND, SC_MAXIMIZE | 0x2, 0, 1},  // the low four bits are the
                                                 // system's
      {WM_SYSCOMMAND, SC_RESTORE, 1, 0},
      {WM_SYSCOMMAND, SC_MINIMIZE, 1, 1},
      {WM_SYSCOMMAND, SC_CLOSE, 0, 0},
      {WM_SIZE, SIZE_MAXIMIZED, 0, 1},
      {WM_SIZE, SIZE_RESTORED, 1, 0},
      {WM_SIZE, SIZE_MINIMIZED, 1, 1},
      {WM_KEYDOWN, SIZE_MAXIMIZED, 0, 0},
  };
  for (const auto& c : cases) {
    WindowMaximizedFlag = c.before;
    EXPECT_EQ(EngineWindowHook(nullptr, c.message, c.wParam, 0), 0);
    EXPECT_EQ(WindowMaximizedFlag, c.after) << std::hex << c.message << " " << c.wParam;
  }
  WindowMaximizedFlag = 0;
}

}  // namespace

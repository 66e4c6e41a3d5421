#include "platform/base/WinTypes.h"

#include <gtest/gtest.h>

// Records that cross into files and the message queue keep their 32-bit widths.
TEST(WinTypes, DataWidthsMatchThe32BitProgram) {
  EXPECT_EQ(sizeof(WCHAR), 2u);
  EXPECT_EQ(sizeof(LONG), 4u);
  EXPECT_EQ(sizeof(DWORD), 4u);
  EXPECT_EQ(sizeof(RECT), 16u);
  EXPECT_EQ(sizeof(LARGE_INTEGER), 8u);
  EXPECT_EQ(sizeof(GUID), 16u);
  EXPECT_EQ(sizeof(LPARAM), sizeof(void*));
}

TEST(WinTypes, WordHelpers) {
  EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
  EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
  EXPECT_EQ(MAKELONG(0x5678, 0x1234), 0x12345678u);
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
}

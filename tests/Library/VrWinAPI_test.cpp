/*
 * Checks the table of system entry points and the wrappers that call through it. A test marks a
 * module or one entry as missing, reloads the table so that its slots are filled under that mark,
 * then looks at the slots or at what a wrapper returns. The table and the marks outlast a test, so
 * the fixture clears both before and after each one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "platform/module/Module.h"

using namespace ViRer;

namespace {

class SystemFunctionTable : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformModule_ResetMissing();
    ReleaseSystemFunctionTable();
  }
  void TearDown() override {
    PlatformModule_ResetMissing();
    ReleaseSystemFunctionTable();
  }
  // A failed ASSERT_EQ leaves only this helper, and the calling test goes on.
  static void Reload() {
    ReleaseSystemFunctionTable();
    ASSERT_EQ(LoadSystemFunctionTable(), 0);
  }
  // The process id keeps parallel runs apart, while repeated calls in one process give the same
  // path, so a deleted file can be made again under the name already held.
  static std::filesystem::path MakeFile() {
    const auto path = std::filesystem::temp_directory_path() / ("vrwinapi_" + std::to_string(getpid()) + ".bin");
    std::ofstream(path) << "x";
    return path;
  }
};

TEST_F(SystemFunctionTable, LoadsPresentEntriesAndSetsTheFlag) {
  EXPECT_EQ(g_WinAPI.loaded, 0);
  EXPECT_EQ(EnsureSystemFunctionTable(), 0);
  EXPECT_EQ(g_WinAPI.loaded, 1);
  EXPECT_NE(g_WinAPI.timeGetTimeFunc, nullptr);
  EXPECT_NE(g_WinAPI.SleepFunc, nullptr);
  EXPECT_NE(g_WinAPI.DeleteFileWFunc, nullptr);
  EXPECT_NE(g_WinAPI.DeleteFileAFunc, nullptr);
}

TEST_F(SystemFunctionTable, MissingModuleOrEntryLeavesOnlyThatSlotNull) {
  // A null entry marks the whole module.
  const struct {
    const char* module;
    const char* entry;
  } cases[] = {{"winmm.dll", nullptr}, {"winmm.dll", "timeGetTime"}};
  for (const auto& c : cases) {
    PlatformModule_SetMissing(c.module, c.entry, true);
    Reload();
    EXPECT_EQ(g_WinAPI.timeGetTimeFunc, nullptr) << c.module;
    EXPECT_NE(g_WinAPI.SleepFunc, nullptr);
    // Otherwise the second case would still run without the whole module and say nothing about the
    // single entry.
    PlatformModule_ResetMissing();
  }
  PlatformModule_SetMissing("kernel32.dll", "DeleteFileW", true);
  Reload();
  EXPECT_EQ(g_WinAPI.DeleteFileWFunc, nullptr);
  EXPECT_NE(g_WinAPI.DeleteFileAFunc, nullptr);
}

TEST_F(SystemFunctionTable, DeleteFileFallsBackToTheNarrowEntryThenFails) {
  const auto path = MakeFile();
  const std::u16string wide = path.u16string();
  PlatformModule_SetMissing("kernel32.dll", "DeleteFileW", true);
  Reload();
  EXPECT_TRUE(WinAPI_DeleteFileW(wide.c_str()));
  EXPECT_FALSE(std::filesystem::exists(path));

  MakeFile();
  // The mark on DeleteFileW is still set, so now neither entry is there and the file must stay.
  PlatformModule_SetMissing("kernel32.dll", "DeleteFileA", true);
  Reload();
  EXPECT_FALSE(WinAPI_DeleteFileW(wide.c_str()));
  EXPECT_TRUE(std::filesystem::exists(path));
  std::filesystem::remove(path);
}

TEST_F(SystemFunctionTable, FontWrappersFailWithoutTheirEntries) {
  PlatformModule_SetMissing("gdi32.dll", nullptr, true);
  PlatformModule_SetMissing("usp10.dll", nullptr, true);
  Reload();
  EXPECT_EQ(g_WinAPI.useWideFunctions, 0);
  EXPECT_EQ(WinAPI_CreateFontW(16, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0, u"Face"), nullptr);
  // Failure here is WINAPI_GDI_ERROR, not the null, false or 0 of the other wrappers.
  EXPECT_EQ(WinAPI_GetGlyphOutlineW(nullptr, u'A', 6, nullptr, 0, nullptr, nullptr), WINAPI_GDI_ERROR);
  SIZE size{};
  EXPECT_FALSE(WinAPI_GetTextExtentPoint32W(nullptr, u"ab", 2, &size));
  EXPECT_FALSE(WinAPI_TextOutW(nullptr, 0, 0, u"ab", 2));
  EXPECT_FALSE(WinAPI_GetTextMetricsW(nullptr, nullptr));
  EXPECT_EQ(WinAPI_GetCharacterPlacementW(nullptr, u"ab", 2, 0, nullptr, 0), 0u);
  EXPECT_EQ(WinAPI_EnumFontFamiliesExW(nullptr, nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(g_WinAPI.ScriptItemizeFunc, nullptr);
}

}  // namespace

#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <iterator>

#include "platform/kernel/Kernel.h"

namespace {

class ModuleRegistry : public ::testing::Test {
 protected:
  void TearDown() override { PlatformModule_ResetMissing(); }
};

TEST_F(ModuleRegistry, NamesMatchWithoutCaseExtensionOrPath) {
  HMODULE plain = LoadLibraryW(u"kernel32.dll");
  ASSERT_NE(plain, nullptr);
  for (const char16_t* name :
       {u"KERNEL32.DLL", u"Kernel32", u"C:\\Windows\\System32\\kernel32.dll", u"/usr/lib/KERNEL32.dll"}) {
    EXPECT_EQ(LoadLibraryW(name), plain);
    FreeLibrary(plain);
  }
  EXPECT_EQ(LoadLibraryA("kernel32"), plain);
  EXPECT_EQ(LoadLibraryExW(u"kernel32", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), plain);
  EXPECT_NE(LoadLibraryW(u"winmm.dll"), plain);
}

TEST_F(ModuleRegistry, PresentEntryCallsThrough) {
  HMODULE kernel = LoadLibraryW(u"kernel32.dll");
  using Increment = LONG(WINAPI*)(volatile LONG*);
  auto increment = PlatformModule_As<Increment>(GetProcAddress(kernel, "InterlockedIncrement"));
  ASSERT_NE(increment, nullptr);
  volatile LONG value = 41;
  EXPECT_EQ(increment(&value), 42);

  HMODULE winmm = LoadLibraryW(u"WINMM");
  using Time = DWORD(WINAPI*)();
  auto time = PlatformModule_As<Time>(GetProcAddress(winmm, "timeGetTime"));
  ASSERT_NE(time, nullptr);
  const DWORD now = timeGetTime();
  EXPECT_LE(time() - now, 1000u);
  EXPECT_TRUE(FreeLibrary(winmm));
}

TEST_F(ModuleRegistry, UnknownModuleAndEntryFail) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"NoSuchModule.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryW(u""), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);

  HMODULE kernel = LoadLibraryW(u"kernel32.dll");
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(kernel, "NoSuchEntry"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  // Entry names are exact.
  EXPECT_EQ(GetProcAddress(kernel, "createfilew"), nullptr);
  // An ordinal is never found.
  EXPECT_EQ(GetProcAddress(kernel, reinterpret_cast<LPCSTR>(std::uintptr_t{5})), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(std::uintptr_t{0x1000}), "CreateFileW"), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(ModuleRegistry, MissingModuleDrivesTheFallback) {
  PlatformModule_SetMissing("WINMM", nullptr, true);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"winmm.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_NE(LoadLibraryW(u"kernel32.dll"), nullptr);
  PlatformModule_SetMissing("winmm.dll", nullptr, false);
  EXPECT_NE(LoadLibraryW(u"winmm.dll"), nullptr);
}

TEST_F(ModuleRegistry, MissingEntryLeavesTheOthers) {
  HMODULE kernel = LoadLibraryW(u"kernel32.dll");
  PlatformModule_SetMissing("kernel32.dll", "GetTickCount64", true);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(kernel, "GetTickCount64"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_NE(GetProcAddress(kernel, "GetTickCount"), nullptr);
  PlatformModule_ResetMissing();
  EXPECT_EQ(GetProcAddress(kernel, "GetTickCount64"), PlatformModule_Proc(&GetTickCount64));
}

TEST_F(ModuleRegistry, ModuleHandlesOfLoadedModules) {
  EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
  EXPECT_NE(GetModuleHandleW(u"kernel32"), nullptr);  // every process has it
  HMODULE d = LoadLibraryW(u"winmm.dll");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetModuleHandleW(u"Winmm.dll"), d);
  while (FreeLibrary(d) && GetModuleHandleW(u"winmm.dll")) {
  }
  SetLastError(0);
  EXPECT_EQ(GetModuleHandleW(u"winmm.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // The program's own module has a file name; others do not.
  WCHAR path[MAX_PATH];
  EXPECT_GT(GetModuleFileNameW(GetModuleHandleW(nullptr), path, MAX_PATH), 0u);
  EXPECT_EQ(GetModuleFileNameW(d, path, MAX_PATH), 0u);
}

int WINAPI FakeAnswer() { return 42; }

const PlatformModuleExport* FakeOutsideExports(std::size_t* count) {
  static const PlatformModuleExport exports[] = {
      {"FakeOutside.dll", "Answer", PlatformModule_Proc(&FakeAnswer)},
      {"FakeOutside.dll", "Other", PlatformModule_Proc(&FakeAnswer)},
  };
  *count = std::size(exports);
  return exports;
}

TEST_F(ModuleRegistry, AddedProviderIsAModuleUntilRemoved) {
  EXPECT_EQ(LoadLibraryW(u"FakeOutside.dll"), nullptr);
  PlatformModule_AddProvider(&FakeOutsideExports);
  HMODULE fake = LoadLibraryW(u"fakeoutside");
  ASSERT_NE(fake, nullptr);
  auto answer = PlatformModule_As<int(WINAPI*)()>(GetProcAddress(fake, "Answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  PlatformModule_SetMissing("FakeOutside.dll", "Other", true);
  EXPECT_EQ(GetProcAddress(fake, "Other"), nullptr);
  EXPECT_TRUE(FreeLibrary(fake));
  PlatformModule_RemoveProvider(&FakeOutsideExports);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"FakeOutside.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // The bootstrap table's modules stay.
  EXPECT_NE(LoadLibraryW(u"kernel32.dll"), nullptr);
}

}  // namespace

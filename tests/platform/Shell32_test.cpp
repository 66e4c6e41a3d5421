#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/shell32/Shell32.h"
#include "tests/fixtures/SoundFiles.h"

namespace {

std::vector<ShellExecuteCall> Calls;
bool Record(const ShellExecuteCall& call) {
  Calls.push_back(call);
  return true;
}

TEST(Shell32, CommandLinesSplitAsTheProgramSplitsThem) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"Test_Of_Main  -f data", {"Test_Of_Main", "-f", "data"}},
      {"\"my game\" x", {"my game", "x"}},
      {"a\\\"b \"\"", {"a\"b", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Shell32_SplitCommandLine(c.line), c.words) << c.line;
}

TEST(Shell32, ProgramsAndDocumentsAreToldApart) {
  ScratchFolder scratch;
  const std::string program = scratch.Path("Game"), document = scratch.Path("DebugLog.txt");
  std::ofstream(program) << "#!/bin/sh\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  std::ofstream(document) << "log";
  Calls.clear();
  Shell32_SetExecuteRecorder(Record);
  EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, program.c_str(), "-f \"a b\"", nullptr, 1)), 32);
  EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, document.c_str(), nullptr, nullptr, 1)), 32);
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, "", nullptr, nullptr, 1)), 2);
  Shell32_SetExecuteRecorder(nullptr);
  ASSERT_EQ(Calls.size(), 2u);
  EXPECT_FALSE(Calls[0].Document);
  EXPECT_EQ(Calls[0].Arguments, (std::vector<std::string>{"-f", "a b"}));
  EXPECT_TRUE(Calls[1].Document);
  EXPECT_EQ(Calls[1].File, document);
}

TEST(Shell32, AProgramRunsWithItsArgumentsAndNoShell) {
  ScratchFolder scratch;
  const std::string program = scratch.Path("write-args"), out = scratch.Path("args.txt");
  std::ofstream(program) << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << out << "'\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  const std::u16string wide(program.begin(), program.end());
  EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, nullptr, wide.c_str(), u"one \"two three\" ;rm", nullptr, 1)), 32);
  // The program runs on by itself: its file is read until it holds the
  // whole line, however late the program gets to write it.
  const std::string want = "one|two three|;rm|";
  std::string text;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (text != want && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(text, want);
}

}  // namespace

// The process status stand-in: the working set of the own process only.
#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/Kernel.h"
#include "platform/psapi/Psapi.h"

namespace {

SIZE_T WorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  EXPECT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters));
  EXPECT_EQ(counters.cb, sizeof counters);
  return counters.WorkingSetSize;
}

TEST(Psapi, TheWorkingSetGrowsWithTouchedMemory) {
  const SIZE_T before = WorkingSet();
  EXPECT_GT(before, 0u);
  std::vector<char> block(64u << 20, 1);  // 64 MiB, every page written
  const SIZE_T after = WorkingSet();
  EXPECT_GE(after, before + (48u << 20)) << static_cast<int>(block[block.size() / 2]);
}

TEST(Psapi, RefusesAShortRecordAndOtherProcesses) {
  PROCESS_MEMORY_COUNTERS counters{};
  EXPECT_FALSE(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters - 1));
  EXPECT_FALSE(GetProcessMemoryInfo(GetCurrentProcess(), nullptr, sizeof counters));
  EXPECT_FALSE(GetProcessMemoryInfo(reinterpret_cast<HANDLE>(0x1234), &counters, sizeof counters));
}

}  // namespace

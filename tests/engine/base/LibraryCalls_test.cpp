// The library call table: it starts as the library's own entries, the graph
// filter entry stands in for filters not built yet, and the tests' recorder
// gives back the table as it found it.
#include "engine/base/LibraryCalls.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/fixtures/LibraryCallRecorder.h"

namespace {

bool SameEntries(const LibraryCallTable& a, const LibraryCallTable& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(LibraryCalls, StartAsTheLibraryFunctionsWithTheFilterStandIn) {
  EXPECT_TRUE(SameEntries(LibraryCalls, LibraryFunctions()));
  EXPECT_EQ(LibraryCalls.ApplyGraphFilter, &ApplyGraphFilterLeastForm);
  EXPECT_EQ(LibraryCalls.ApplyGraphFilter(1, 5, 0, 0, 0, 0, 0), -1);
}

TEST(LibraryCalls, ARecorderGivesBackTheTableItFoundAndNotesScreenCalls) {
  {
    LibraryCallRecorder outer;
    LibraryCalls.SetDrawTarget = [](int) { return 7; };
    {
      LibraryCallRecorder inner{LibraryCallRecorder::kNoteScreenCalls};
      LibraryCalls.SetDrawBlending(1, 63);
      LibraryCalls.SetDrawTarget(-2);
      EXPECT_EQ(g_NotedCalls, (std::vector<std::string>{"Blend(1,63)", "Target(-2)"}));
      EXPECT_EQ(LibraryCallRecorder::Calls("Tar"), std::vector<std::string>{"Target(-2)"});
    }
    EXPECT_EQ(LibraryCalls.SetDrawTarget(-2), 7);
    EXPECT_EQ(LibraryCalls.SetDrawBlending, LibraryFunctions().SetDrawBlending);
  }
  EXPECT_TRUE(SameEntries(LibraryCalls, LibraryFunctions()));
}

}  // namespace

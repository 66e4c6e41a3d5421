// A played fixture game changes the entry lists of its changeable database
// with its own event commands: one type grows, another is cut, and the
// whole-type reset brings each back to the count it was loaded with.  A read
// past a type's fields names the changeable database in its report.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/ErrorReportHook.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/interpreter/VariableStore.h"
#include "tests/fixtures/PlayedGame.h"

namespace {

constexpr int kDecideKey = 44;  // SDL_SCANCODE_SPACE: held, the report goes on

// Type 0 is loaded with one entry, type 1 with five.  Once at the start:
// four entries inserted into type 0, three removed from type 1, both counts
// read into v1 and v2; both types reset as a whole (entry -2), their counts
// read into v3 and v4; then a read of type 0's field 5 (it has one) into
// string 1.
const char* const kEvents = R"(
database changeable
type "grow"
field "n" number
entry "a" 7
type "cut"
field "n" number
entry "a" 1
entry "b" 2
entry "c" 3
entry "d" 4
entry "e" 5
common 0 "database"
condition 0x21 2000000 0
cmd 0 121 2000000 1 0 0
cmd 0 252 0 1 0 0 4
cmd 0 252 1 2 0 4096 3
cmd 0 250 0 -1 0 4096 2000001
cmd 0 250 1 -1 0 4096 2000002
cmd 0 250 0 -2 0 0 0
cmd 0 250 1 -2 0 0 0
cmd 0 250 0 -1 0 4096 2000003
cmd 0 250 1 -1 0 4096 2000004
cmd 0 250 0 0 5 4096 3000001
cmd 0 121 2000007 1 0 0
cmd 0 0
map "MapData/A.mps" "A"
size 40 30 0
fill 0 0
)";

TEST(DatabaseCommandsGame, WholeTypeResetsGiveBackTheLoadedCountsAndReportsNameTheChangeableDatabase) {
  PlayedGame game;
  std::string error;
  ASSERT_TRUE(game.Compile(PlayedGameBase({"MapData/A.mps"}, 0, 2, 3) + kEvents, GameFixtureOptions{}, &error))
      << error;
  ASSERT_TRUE(game.Start());
  const int32_t language = UiLanguage;
  UiLanguage = 0;  // the reports in Japanese
  game.Press(kDecideKey);
  ASSERT_TRUE(game.StepUntil(30, [] { return GetVariableById(Variables, 2000007) == 1; }));
  game.Release(kDecideKey);
  EXPECT_EQ(GetVariableById(Variables, 2000001), 5);
  EXPECT_EQ(GetVariableById(Variables, 2000002), 2);
  EXPECT_EQ(GetVariableById(Variables, 2000003), 1);
  EXPECT_EQ(GetVariableById(Variables, 2000004), 5);
  ASSERT_EQ(LastRuntimeError.Count, 1);
  const std::string report = LastRuntimeError.Text1 + LastRuntimeError.Text2 + LastRuntimeError.Text3;
  EXPECT_NE(report.find("【可変DB】"), std::string::npos) << report;
  EXPECT_EQ(report.find("ユーザDB"), std::string::npos) << report;
  game.Stop();
  UiLanguage = language;
}

}  // namespace

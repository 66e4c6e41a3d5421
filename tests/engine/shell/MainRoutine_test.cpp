/*
 * Checks the start-up helpers, mostly by running tables of inputs against expected results. The
 * command line goes through two steps, a split into tokens and then a scan that updates the
 * test-play flag and data folder it is handed. The size, divisor, path, locale and desktop depth
 * helpers are checked through their arguments and results alone. The font, title and service tests
 * work on engine globals instead, and the font test also moves the working directory, so their
 * set-up and clean-up order matters.
 */
#include "engine/shell/MainRoutine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/GameSettings.h"
#include "engine/base/EngineGlobals.h"
#include "engine/data/SaveParts.h"
#include "platform/gdi/FontResource.h"
#include "platform/kernel/Kernel.h"

namespace {

struct ScanCase {
  const char* line;
  int testPlay;
  const char* dataFolder;
};

TEST(MainRoutineTest, CommandLineTokenScan) {
  std::string fortyBefore;
  // 39 tokens fill positions 0 to 38, so the first token of each tail below lands on position 39,
  // the last one examined. With "y Test_Of_Main" the flag falls on position 40 and is ignored.
  for (int i = 0; i < 39; ++i) fortyBefore += "x ";
  const ScanCase cases[] = {
      {"", 0, "Data/"},
      {"-f Games/One Test_Of_Main", 1, "Games/One/"},
      {"Test_Of_Main -f Other", 1, "Other/"},
      {"-f", 0, "Data/"},                       // no folder after it
      {"Use_Debug_Window -f A -f B", 0, "B/"},  // the later one wins
  };
  for (const ScanCase& c : cases) {
    // Both values start at their defaults because the scan changes them only when it finds a
    // matching token; a lone "-f" leaves "Data/" in place. A folder that is taken gets a closing
    // slash.
    int testPlay = 0;
    std::string folder = "Data/";
    ScanCommandLine(SplitCommandLine(c.line), testPlay, folder);
    EXPECT_EQ(testPlay, c.testPlay) << c.line;
    EXPECT_EQ(folder, c.dataFolder) << c.line;
  }
  // Positions 0 to 39 are examined, position 40 is not; a "-f" at position
  // 39 still takes the token after it.
  for (const auto& [tail, testPlay, folder] :
       {std::tuple{"Test_Of_Main", 1, "Data/"}, std::tuple{"y Test_Of_Main", 0, "Data/"},
        std::tuple{"-f Late", 0, "Late/"}, std::tuple{"y -f Late", 0, "Data/"},
        std::tuple{"-f Test_Of_Main", 0, "Test_Of_Main/"}}) {
    int play = 0;
    std::string data = "Data/";
    ScanCommandLine(SplitCommandLine(fortyBefore + tail), play, data);
    EXPECT_EQ(play, testPlay) << tail;
    EXPECT_EQ(data, folder) << tail;
  }
}

TEST(MainRoutineTest, CommandLineSplitLimits) {
  std::string many;
  for (int i = 0; i < 60; ++i) many += "t ";
  // At most 50 tokens are kept, and each is cut to 255 characters. Runs of spaces and tabs count
  // as one separator, so no empty tokens appear.
  EXPECT_EQ(SplitCommandLine(many).size(), 50u);
  EXPECT_EQ(SplitCommandLine(std::string(300, 'a')).at(0).size(), 255u);
  EXPECT_EQ(SplitCommandLine("  a \t b  "), (std::vector<std::string>{"a", "b"}));
}

TEST(MainRoutineTest, ScreenSizeRules) {
  // With snap set, the listed size with the smallest sum of width and height differences wins:
  // 800x450 to 848x480 is 48 + 30 = 78. A 320x240 result is then shown as 640x480 at scale 2, with
  // or without snapping.
  struct Case {
    int width, height, snap;
    ScreenSizeChoice expected;
  } cases[] = {
      {320, 240, 0, {640, 480, 2}},    {640, 480, 0, {640, 480, 1}},
      {800, 450, 1, {848, 480, 1}},                                   // 78 beats 854x480 (84) and 800x600 (150)
      {800, 450, 0, {800, 450, 1}},    {330, 250, 1, {640, 480, 2}},  // snapped to 320x240, then doubled
      {851, 480, 1, {848, 480, 1}},                                   // 3 against 3: the first listed wins
      {2000, 2000, 1, {1280, 960, 1}},
  };
  for (const Case& c : cases) {
    const ScreenSizeChoice got = ChooseScreenSize(c.width, c.height, c.snap);
    EXPECT_EQ(got.Width, c.expected.Width) << c.width << "x" << c.height;
    EXPECT_EQ(got.Height, c.expected.Height) << c.width << "x" << c.height;
    EXPECT_EQ(got.Scale, c.expected.Scale) << c.width << "x" << c.height;
  }
}

TEST(MainRoutineTest, FrameDivisor) {
  const std::pair<uint8_t, int> cases[] = {{60, 1}, {30, 2},    {20, 3},    {0, 60},
                                           {1, 60}, {0xFF, 60}, {0x80, 60}, {100, 0}};
  // The divisor is 60 divided by the setting in whole numbers, so 100 gives 0. The bytes 0, 0x80
  // and 0xFF give 60, the same as a setting of 1, where plain division of 255 would give 0.
  for (const auto& [setting, divisor] : cases) EXPECT_EQ(FrameDivisorOfSetting(setting), divisor) << int(setting);
}

TEST(MainRoutineTest, FoldersAndLanguage) {
  EXPECT_EQ(FolderOfModulePath("/games/one/Game"), "/games/one/");
  EXPECT_EQ(FolderOfModulePath("C:\\a\\b\\Game.exe"), "C:\\a/b/");  // the first four stay
  // The match is exact and case-sensitive: "japanese" gets 1, just as "English" does.
  EXPECT_EQ(LanguageOfLocaleName(u"Japanese"), 0);
  EXPECT_EQ(LanguageOfLocaleName(u"English"), 1);
  EXPECT_EQ(LanguageOfLocaleName(u"japanese"), 1);
}

TEST(MainRoutineTest, DesktopColorDepth) {
  // The screen depth: 16 only on a 16-bit desktop.  A 24-bit desktop turns
  // window mode off and asks for the notice; full screen stays as it is.
  const struct {
    int desktop, windowMode, depth, windowModeAfter;
    bool notice;
  } cases[] = {
      {16, 1, 16, 1, false}, {24, 1, 32, 0, true},  {24, 0, 32, 0, false},
      {24, 2, 32, 2, false}, {32, 1, 32, 1, false}, {8, 1, 32, 1, false},
  };
  for (const auto& c : cases) {
    // The call takes the mode by reference and may clear it, so each case works on a copy and the
    // table keeps its input for the messages.
    int windowMode = c.windowMode;
    EXPECT_EQ(ColorDepthOfDesktop(c.desktop), c.depth) << c.desktop;
    EXPECT_EQ(ForceFullScreenOnDesktopDepth(c.desktop, windowMode), c.notice) << c.desktop << " " << c.windowMode;
    EXPECT_EQ(windowMode, c.windowModeAfter) << c.desktop << " " << c.windowMode;
  }
}

TEST(MainRoutineTest, GameFontsAddedAndRemoved) {
  namespace fs = std::filesystem;
  const fs::path start = fs::current_path();
  const fs::path exe = start / "fonts-exe";
  fs::create_directories(exe / "Data");
  // Writes exactly four bytes, so each text passed needs at least that many. "true" and "OTTO" are
  // the opening tags of font files, and "text" is not. The temporary stream closes at the end of
  // the statement, so the file is complete before fonts are added.
  const auto write = [](const fs::path& path, const char* bytes) {
    std::ofstream(path, std::ios::binary).write(bytes, 4);
  };
  for (const char* name : {"b.ttf", "c.ttf", "a.ttc", "Data/d.ttf"}) write(exe / name, "true");
  write(exe / "bad.ttf", "text");  // listed, though not a font
  write(exe / "e.otf", "OTTO");    // not a pattern of the two
  ExeFolder = exe.string() + "/";
  DataFolder = "Data/";
  AbsoluteDataFolder = ExeFolder + DataFolder;
  AddGameFonts();
  // The list runs by pattern, first the .ttf and then the .ttc names of the game folder, and then
  // the data folder, which is why "a.ttc" follows "c.ttf".
  EXPECT_EQ(AddedFontList, (std::vector<std::u16string>{u"b.ttf", u"bad.ttf", u"c.ttf", u"a.ttc", u"Data/d.ttf"}));
  // Adding fonts leaves the game folder as the working directory, hence the saved start path that
  // is restored below.
  EXPECT_EQ(fs::current_path(), exe);
  std::vector<std::string> added;
  // The platform's own list holds only the files it accepted, so "bad.ttf" is missing here
  // although the engine's list names it.
  for (const AddedFontFile& file : GdiFont_AddedFiles()) {
    added.push_back(fs::path(file.path).lexically_relative(exe).string());
    EXPECT_EQ(file.flags, FR_PRIVATE);
  }
  EXPECT_EQ(added, (std::vector<std::string>{"b.ttf", "c.ttf", "a.ttc", "Data/d.ttf"}));
  RemoveGameFonts();
  EXPECT_TRUE(GdiFont_AddedFiles().empty());
  fs::current_path(start);
  ExeFolder.clear();
  AbsoluteDataFolder.clear();
  AddedFontList.clear();
}

TEST(MainRoutineTest, LoadingGaugeTitles) {
  const int32_t saved = UiLanguage;
  UiLanguage = 0;
  // A step from 0 to 4 fills that many of the four squares.
  EXPECT_EQ(LoadingGaugeTitle(0), "起動中です、初期化処理を行っています □ □ □ □ ");
  EXPECT_EQ(LoadingGaugeTitle(3), "起動中です、初期化処理を行っています ■ ■ ■ □ ");
  EXPECT_EQ(LoadingGaugeTitle(4), "起動中です、初期化処理を行っています ■ ■ ■ ■ ");
  CurrentGameSettings.SetDefaults();
  // Ten empty texts make slots 0 and 8 valid to assign.
  CurrentGameSettings.Texts.assign(10, "");
  CurrentGameSettings.Texts[0] = "Quest<TITLE_PLUS>";
  CurrentGameSettings.Texts[8] = " v2";
  // Step -1 gives the game's title instead of the gauge. Text 8 shows twice: once in place of
  // <TITLE_PLUS> and once appended after text 0.
  EXPECT_EQ(LoadingGaugeTitle(-1), "Quest v2 v2 　　　　 F4:画面変更 / F8:情報変更");
  UiLanguage = saved;
}

// The test program installed the services once, as the start-up does; a
// second round leaves every hook as it was, so no part is chained twice and
// taking a snapshot of the running game ends.
TEST(MainRoutineTest, EngineServicesInstallOnce) {
  // This must be a copy, while the one after the call can be a reference: two references would
  // compare the same hooks with themselves.
  const SaveHooks before = GetSaveHooks();
  InstallEngineServices();
  const SaveHooks& after = GetSaveHooks();
  for (int part = 0; part < SAVE_PART_COUNT; ++part) {
    EXPECT_EQ(after.parts[part].save, before.parts[part].save) << part;
    EXPECT_EQ(after.parts[part].load, before.parts[part].load) << part;
  }
  EXPECT_EQ(after.captureRunningGame, before.captureRunningGame);
  EXPECT_EQ(after.makeEmptySnapshot, before.makeEmptySnapshot);
  EXPECT_EQ(after.startReplay, before.startReplay);
  EXPECT_EQ(after.getVariable, before.getVariable);
  GameSnapshot snapshot;
  // Calls the capture through the hook itself, so the filled variable and picture parts show that
  // the installed chain really runs.
  after.captureRunningGame(snapshot);
  EXPECT_FALSE(snapshot.variableStore.bytes.empty());
  EXPECT_FALSE(snapshot.pictures.bytes.empty());
}

}  // namespace

// The special command: chip images, copies, folders and screenshots inside a
// sandbox game folder, and the restart's steps (recorded, and once for real
// in a child process that starts a helper program).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/base/EngineGlobals.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/FileUtil.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/NetServices.h"
#include "engine/interpreter/CommandSpecial.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapState.h"
#include "platform/gdi/FontResource.h"
#include "platform/shell32/Shell32.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/LocalHttpServer.h"
#include "tests/fixtures/ReportCapture.h"
#include "tests/fixtures/SandboxGameFolder.h"
#include "tests/fixtures/VariableStoreGame.h"

namespace {

// These go into argument 1 of the command and select the operation. Codes in the gaps, such as 15
// and 19, do nothing.
constexpr int32_t RESTART = 14, CREATE_FOLDER = 16, SCREENSHOT = 17, COPY = 18, CHIP_IMAGE = 20;
const std::u16string kOutside = u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";

// The link /proc/self/exe leads to the running program, so this works on Linux. Tests put a file
// of this name into the sandbox to show that the game's own program is protected by its name.
std::string ProgramFileName() { return std::filesystem::read_symlink("/proc/self/exe").filename().string(); }

// Reports and effects are read from the globals and the sandbox afterwards, as the interpreter is
// gone when this returns.
CommandResult RunSpecial(int32_t subCode, const std::string& text) {
  EventCommand command;
  command.Arguments = {10001, subCode};
  command.Texts = {text};
  EventInterpreter interp;
  interp.currentCommand = &command;
  return CommandSpecial(interp);
}

class SpecialCommand : public ::testing::Test {
 protected:
  // The chip table and MapChanged are globals that the operations write, so they are cleared here
  // and again in TearDown. DataFolder is made relative so that it falls inside the sandbox.
  void SetUp() override {
    MakeVariableStoreGame(100);
    ClearDataReports();
    ReportInterpreterError = &RecordReport;
    savedData_ = DataFolder;
    DataFolder = "Data/";
    ScreenState.ChipImageTable = ChipImageList{};
    CurrentMap.MapChanged = 0;
  }
  void TearDown() override {
    VariableStoreDestroy(Variables);
    DataFolder = savedData_;
    ScreenState.ChipImageTable = ChipImageList{};
    CurrentMap.MapChanged = 0;
  }
  // As a member, the sandbox is there before SetUp runs and is removed after TearDown.
  SandboxGameFolder game;
  std::string savedData_;
};

// One setting text with the table entry it should fill, or -1 when it should be turned down. A
// refused number or path is silent; reported is for texts that are not in the name=>values form.
struct ChipCase {
  std::string parameter;
  int32_t entry;  // -1: the table stays as it was
  std::string file = "";
  int32_t offsetX = 0, offsetY = 0, frames = 0, time = 0;
  bool reported = false;
};

TEST_F(SpecialCommand, ChipImageSettingsFillTheTable) {
  // The form is name=>number,x,y/frames,time, stored at entry number + 1, so 40 fills entry 41.
  // Offsets left out take the number itself: "tree=>40" gives 40 and 40. Frames and time left out
  // or below 1 become 1. The number 100031 is still taken, while 0 and 100032 are refused. "RESET
  // " with its trailing space is not the reset word and is reported.
  const ChipCase cases[] = {
      {"tree=>40,0,-16/4,10", 41, "tree", 0, -16, 4, 10},
      {"tree=>40,0,-16", 41, "tree", 0, -16, 1, 1},
      {"tree=>40", 41, "tree", 40, 40, 1, 1},
      {"rock=>7,3,4/0,-2", 8, "rock", 3, 4, 1, 1},
      {"last=>100031,1,2/3,4", 100032, "last", 1, 2, 3, 4},
      {"=>5,1,1", 6, "", 1, 1, 1, 1},
      {"tree=>0", -1},
      {"tree=>-3", -1},
      {"tree=>abc", -1},
      {"tree=>100032", -1},
      {"tree=>2000000000", -1},
      {"../up=>40", -1},
      {"/abs=>40", -1},
      {"C:x=>40", -1},
      {"tree", -1, "", 0, 0, 0, 0, true},
      {"RESET ", -1, "", 0, 0, 0, 0, true},
  };
  for (const ChipCase& c : cases) {
    SCOPED_TRACE(c.parameter);
    // The lists do not shrink when a lower entry is set, so without a fresh table the size check
    // below would see the length of an earlier row.
    ScreenState.ChipImageTable = ChipImageList{};
    CurrentMap.MapChanged = 0;
    ClearDataReports();
    EXPECT_EQ(RunSpecial(CHIP_IMAGE, c.parameter), COMMAND_DONE);
    const ChipImageList& table = ScreenState.ChipImageTable;
    EXPECT_EQ(LastRuntimeError.Count, c.reported ? 1 : 0);
    if (c.reported) {
      EXPECT_EQ(LastRuntimeError.Text1.substr(0, 1), "[");
    }
    if (c.entry < 0) {
      EXPECT_TRUE(table.Files.empty());
      EXPECT_EQ(CurrentMap.MapChanged, 0);
      // Without this, an entry of -1 would be cast to size_t and index far beyond the empty lists.
      continue;
    }
    // All five lists grow together to entry + 1, because one index is used for all of them.
    const size_t size = static_cast<size_t>(c.entry) + 1;
    for (size_t listSize : {table.Files.size(), table.OffsetX.size(), table.OffsetY.size(), table.FrameCounts.size(),
                            table.FrameTimes.size()})
      EXPECT_EQ(listSize, size);
    const size_t e = static_cast<size_t>(c.entry);
    EXPECT_EQ(table.Files[e], c.file);
    EXPECT_EQ(table.OffsetX[e], c.offsetX);
    EXPECT_EQ(table.OffsetY[e], c.offsetY);
    EXPECT_EQ(table.FrameCounts[e], c.frames);
    EXPECT_EQ(table.FrameTimes[e], c.time);
    EXPECT_EQ(CurrentMap.MapChanged, 1);
  }
}

TEST_F(SpecialCommand, ResetEmptiesTheTableAndOtherCodesChangeNothing) {
  RunSpecial(CHIP_IMAGE, "tree=>40");
  RunSpecial(CHIP_IMAGE, "rock=>3");  // a lower entry keeps the lists as long
  // Number 40 filled entry 41, which makes 42 elements; number 3 then went into entry 4 without
  // changing the length.
  EXPECT_EQ(ScreenState.ChipImageTable.Files.size(), 42u);
  EXPECT_EQ(ScreenState.ChipImageTable.Files[4], "rock");
  for (int32_t code : {15, 19, 0, 21, -1}) RunSpecial(code, "tree=>9");
  EXPECT_EQ(ScreenState.ChipImageTable.Files.size(), 42u);
  // Cleared because the settings above had raised it. The check after the reset shows that RESET
  // empties the table without marking the map as changed.
  CurrentMap.MapChanged = 0;
  RunSpecial(CHIP_IMAGE, "RESET");
  EXPECT_TRUE(ScreenState.ChipImageTable.Files.empty());
  EXPECT_TRUE(ScreenState.ChipImageTable.FrameTimes.empty());
  EXPECT_EQ(CurrentMap.MapChanged, 0);
  EXPECT_EQ(LastRuntimeError.Count, 0);
}

TEST_F(SpecialCommand, CopiesReplaceTheDestinationOnlyWhenTheyCan) {
  game.Write("a.txt", "source a");
  game.Write("x", "source x");
  std::filesystem::create_directory(game.Dir() + "/folder");
  // Opening a pipe for reading blocks until someone writes to it, so a copy that did not look at
  // the file type first would hang on this one.
  ASSERT_EQ(mkfifo((game.Dir() + "/pipe").c_str(), 0600), 0);
  game.Write(ProgramFileName(), "program");
  game.Write("Data/BasicData/Game.dat", "settings");
  // The text is split at the first ">>", so "x>>y>>z" copies x to a file named "y>>z". A source
  // that is missing or is not a plain file leaves the destination alone without a report, and so
  // does a destination folder that does not exist. The names out and outfile look as if they were
  // inside the game folder but are refused as leading out of it.
  const struct {
    std::string parameter, destination, expected;
    std::u16string report;  // catalogue key; u"-" the copy error
  } cases[] = {
      {"a.txt>>b.txt", "b.txt", "source a", u""},
      {"x>>y>>z", "y>>z", "source x", u""},
      {"a.txt>>sub/c.txt", "sub/c.txt", "<none>", u""},  // the folder is not made
      {"missing.txt>>b.txt", "b.txt", "old b", u""},
      {"folder>>b.txt", "b.txt", "old b", u""},
      {"pipe>>b.txt", "b.txt", "old b", u""},
      {"a.txt", "b.txt", "old b", u"-"},
      {"a.txt>>../b.txt", "b.txt", "old b", kOutside},
      {"a.txt>>out/b.txt", "b.txt", "old b", kOutside},
      {"outfile>>b.txt", "b.txt", "old b", kOutside},
      {"/etc/hostname>>b.txt", "b.txt", "old b", kOutside},
      {"a.txt>>" + ProgramFileName(), ProgramFileName(), "program", kOutside},
      {"a.txt>>Data/BasicData/Game.dat", "Data/BasicData/Game.dat", "settings", kOutside},
  };
  // Taken before the first copy and compared after the last, so a change made by any row shows up.
  const std::vector<std::string> outside = game.OutsideSnapshot();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter);
    // Successful rows overwrite b.txt, so it is put back to a known content that a refused copy
    // must leave as it is.
    game.Write("b.txt", "old b");
    ClearDataReports();
    EXPECT_EQ(RunSpecial(COPY, c.parameter), COMMAND_DONE);
    EXPECT_EQ(game.Read(c.destination), c.expected);
    // The temporary name beside the destination must be gone after a refused copy as well as after
    // a successful one.
    EXPECT_FALSE(game.Exists(c.destination + ".tmp"));
    EXPECT_EQ(LastRuntimeError.Count, c.report.empty() ? 0 : 1);
    if (c.report == u"-") {
      EXPECT_EQ(LastRuntimeError.Text1, "[Copy Error] Not found \">>\"");
    }
    // Longer than one character means a catalogue key and not the "-" mark, so the expected text
    // is looked up.
    if (c.report.size() > 1) {
      EXPECT_EQ(LastRuntimeError.Text1, GetMessageTextUtf8(c.report));
    }
  }
  EXPECT_EQ(game.OutsideSnapshot(), outside);
}

TEST_F(SpecialCommand, FoldersAreMadeOneLevelInsideTheGameFolder) {
  const std::vector<std::string> outside = game.OutsideSnapshot();
  // Making "saves" a second time is no error, and "saves/inner" works because its parent exists by
  // then, so the order of the rows matters. "a/b" fails silently because a is missing, whereas
  // names that lead outside are reported.
  const struct {
    std::string name;
    bool made;
    bool reported;
  } cases[] = {
      {"saves", true, false},  {"saves", true, false},      {"saves/inner", true, false},
      {"a/b", false, false},   {"../up", false, true},      {"/abs", false, true},
      {"out/made", false, true}, {"C:x", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDataReports();
    EXPECT_EQ(RunSpecial(CREATE_FOLDER, c.name), COMMAND_DONE);
    // Appended to the game folder, "/abs" and "../up" would point at some other place than the one
    // asked for, so they are skipped here; "../up" is checked after the loop.
    if (c.name[0] != '/' && c.name[0] != '.') {
      EXPECT_EQ(std::filesystem::is_directory(game.Dir() + "/" + c.name), c.made);
    }
    EXPECT_EQ(LastRuntimeError.Count, c.reported ? 1 : 0);
  }
  EXPECT_FALSE(std::filesystem::exists(game.Dir() + "/../up"));
  EXPECT_EQ(game.OutsideSnapshot(), outside);
}

// The names that lead out of the game folder or at the files the game runs
// from, through every operation here that takes a name.
TEST_F(SpecialCommand, HostileNamesReachNothingOutside) {
  game.Write("a.txt", "source a");
  game.Write(ProgramFileName(), "program");
  game.Write("Data/BasicData/x.dat", "data");
  const std::vector<std::string> outside = game.OutsideSnapshot();
  // Each name is used as copy source, copy destination, parent of a new folder and chip image
  // file. The last two lie inside the game folder but belong to the running game, so their
  // contents are compared at the end.
  const std::string names[] = {"..",         "../secret.txt", "/a/b", game.OutsideFile(), "C:x", "out/secret.txt",
                               "out/folder", "outfile",       "out",  ProgramFileName(),  "Data/BasicData/x.dat"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    RunSpecial(COPY, name + ">>copy.txt");
    // copy.txt stays from one round to the next, so this looks for the secret text and not for a
    // missing file.
    EXPECT_EQ(game.Read("copy.txt").find(SandboxGameFolder::OUTSIDE_SECRET), std::string::npos);
    RunSpecial(COPY, "a.txt>>" + name);
    RunSpecial(CREATE_FOLDER, name + "/made");
    RunSpecial(CHIP_IMAGE, name + "=>5");
    const std::vector<std::string>& files = ScreenState.ChipImageTable.Files;
    // "=>5" fills entry 6, so the list needs more than 6 elements before that entry may be read.
    const bool stored = files.size() > 6 && files[6] == name;
    // A chip image name is judged by its form alone, so a name that passes the path check is
    // stored, whatever it leads to.
    EXPECT_EQ(stored, IsSafeRelativePath(name, 1));
    ScreenState.ChipImageTable = ChipImageList{};
  }
  EXPECT_EQ(game.OutsideSnapshot(), outside);
  EXPECT_EQ(game.Read(ProgramFileName()), "program");
  EXPECT_EQ(game.Read("Data/BasicData/x.dat"), "data");
}

// ---------------------------------------------------------------- screenshots

class SpecialScreenshot : public GraphicsDeviceTest {
 protected:
  // The base class is set up first and torn down last, with the screen size changed and restored
  // in between. 64 by 48 keeps the captured image small.
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ReportInterpreterError = &RecordReport;
    ClearDataReports();
    savedWidth_ = ScreenWidth;
    savedHeight_ = ScreenHeight;
    ScreenWidth = 64;
    ScreenHeight = 48;
  }
  void TearDown() override {
    ScreenWidth = savedWidth_;
    ScreenHeight = savedHeight_;
    GraphicsDeviceTest::TearDown();
  }
  SandboxGameFolder game;
  int savedWidth_ = 0, savedHeight_ = 0;
};

TEST_F(SpecialScreenshot, AJpegOfTheScreenReplacesTheFileInsideTheGameFolder) {
  // An existing file shows that a screenshot replaces what was there.
  game.Write("shot.jpg", "old");
  game.Write(ProgramFileName(), "program");
  EXPECT_EQ(RunSpecial(SCREENSHOT, "shot.jpg"), COMMAND_DONE);
  const std::string jpeg = game.Read("shot.jpg");
  ASSERT_GE(jpeg.size(), 4u);
  // FF D8 is the marker that begins a JPEG file.
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
  EXPECT_FALSE(game.Exists("shot.jpg.tmp"));
  const std::vector<std::string> outside = game.OutsideSnapshot();
  // The first name climbs out, the second goes through out, and the third would replace the
  // program. Each gives one report.
  for (const std::string& name : {std::string("../shot.jpg"), std::string("out/shot.jpg"), ProgramFileName()}) {
    SCOPED_TRACE(name);
    ClearDataReports();
    RunSpecial(SCREENSHOT, name);
    EXPECT_EQ(LastRuntimeError.Count, 1);
  }
  EXPECT_EQ(game.Read(ProgramFileName()), "program");
  EXPECT_EQ(game.OutsideSnapshot(), outside);
}

// ---------------------------------------------------------------- restart

std::vector<std::string> RecordedSteps;
// Starts as true, so the later check for false passes only if RecordEnd ran and found no request
// running.
bool DownloadRunningAtEnd = true;

void RecordClose() { RecordedSteps.push_back("close debug window"); }
// Notes the request's state at the moment the library ends, which shows that the abort came
// earlier.
void RecordEnd() {
  RecordedSteps.push_back("end library");
  DownloadRunningAtEnd = NetRequestRunning;
}
// The private flag is written into the step, so a removal with other flags would fail the
// comparison.
BOOL RecordRemoveFont(const char16_t* name, DWORD flags, void*) {
  RecordedSteps.push_back("remove font " + std::string(WideToUtf8(name)) + (flags == FR_PRIVATE ? " private" : ""));
  return TRUE;
}
// ExeFolder is read when the restart asks for the path, not when the test installs this function.
std::string HelperPath() { return ExeFolder + "helper.sh"; }
void RecordExit(int code) { RecordedSteps.push_back("exit " + std::to_string(code)); }
// Writes the arguments in brackets, so that a space inside one can be told from the gap between
// two. The working folder at the moment of the start is recorded as a step of its own.
bool RecordSpawn(const ShellExecuteCall& call) {
  std::string line = "start " + call.File + " in '" + call.Folder + "' with";
  for (const std::string& argument : call.Arguments) line += " [" + argument + "]";
  RecordedSteps.push_back(line);
  RecordedSteps.push_back("current folder " + std::filesystem::current_path().string() + "/");
  return true;
}

class SpecialRestart : public SpecialCommand {
 protected:
  // The quoted argument contains a space and so tests the splitting of the command line. Game.ini
  // begins with Start=1 so that the restart's change to 0 can be seen.
  void SetUp() override {
    SpecialCommand::SetUp();
    savedSteps_ = RestartSteps;
    savedFonts_ = AddedFontList;
    savedLine_ = CommandLine;
    AddedFontList = {u"b.ttf", u"Data/a.ttc"};
    CommandLine = "Test_Of_Main -f \"My Data/\"";
    game.Write("Game.ini", "Start=1\n");
  }
  // The recorder and the step table are global; left in place, they would catch the program starts
  // and exits of later tests.
  void TearDown() override {
    RestartSteps = savedSteps_;
    AddedFontList = savedFonts_;
    CommandLine = savedLine_;
    Shell32_SetExecuteRecorder(nullptr);
    DebugWindowShown = 0;
    SpecialCommand::TearDown();
  }
  RestartStepTable savedSteps_;
  std::vector<std::u16string> savedFonts_;
  std::string savedLine_;
};

TEST_F(SpecialRestart, StepsRunInOrderAfterTheDownloadIsAborted) {
  // The server stops after 16 of 4096 bytes, so the request cannot finish by itself and is still
  // running when the restart begins.
  LocalHttpServer server([](const HttpRequestSeen&) {
    HttpResponsePlan plan;
    plan.Body = std::string(4096, 'x');
    plan.StopAfterBytes = 16;  // the rest never comes
    return plan;
  });
  ASSERT_TRUE(StartNetRequest(server.Url("/slow.bin"), "slow.bin", 0, 2000001, nullptr, false, "", 1));
  RecordedSteps.clear();
  RestartSteps = {&RecordClose, &RecordEnd, &RecordRemoveFont, &HelperPath, &RecordExit};
  Shell32_SetExecuteRecorder(&RecordSpawn);
  DebugWindowShown = 1;
  // Moves away from the game folder, so the recorded "current folder" step proves that the restart
  // went back there before it started the program.
  std::filesystem::current_path("/");
  EXPECT_EQ(RunSpecial(RESTART, ""), COMMAND_DONE);  // the recorded exit returns
  // The exact order is compared: the window and the library close first, then the fonts go, then
  // the new process starts, and the exit is last. The quotes are gone and "My Data/" is still one
  // argument.
  const std::vector<std::string> expected = {
      "close debug window",
      "end library",
      "remove font b.ttf private",
      "remove font Data/a.ttc private",
      "start " + HelperPath() + " in '' with [Test_Of_Main] [-f] [My Data/]",
      "current folder " + ExeFolder,
      "exit 0",
  };
  EXPECT_EQ(RecordedSteps, expected);
  EXPECT_FALSE(DownloadRunningAtEnd);
  // An aborted download counts as failed and leaves no partial file behind.
  EXPECT_EQ(ScreenState.SystemValues.Values[NET_VALUE_STATE], NET_STATUS_FAILED);
  EXPECT_FALSE(game.Exists("slow.bin"));
  // The file was written with a bare \n, so the \r shows that the restart rewrote the line with
  // its own line ending.
  EXPECT_EQ(game.Read("Game.ini").substr(0, 8), "Start=0\r");
}

// The real restart in a child process: it starts the helper, which writes
// its arguments, and exits with 0.
TEST_F(SpecialRestart, TheNewProcessGetsTheCommandLine) {
  // The helper writes its arguments one to a line into args.tmp and then renames it, so the
  // waiting loop cannot find args.txt half written.
  game.Write("helper.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
                          "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
  // Without the execute permission the script could not be started as a program.
  std::filesystem::permissions(game.Dir() + "/helper.sh", std::filesystem::perms::owner_all);
  // The block runs in a child process, where the exit is real. The changes to RestartSteps stay in
  // that child, while the files it writes can be read here.
  EXPECT_EXIT(
      {
        RestartSteps.ProgramPath = &HelperPath;
        RestartSteps.EndLibrary = [] {};  // the library is not started in this test
        RunSpecial(RESTART, "");
      },
      ::testing::ExitedWithCode(0), "");
  // The helper is a process of its own and may finish after the child has exited, so its file is
  // awaited for up to 10 seconds.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!game.Exists("args.txt") && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(game.Read("args.txt"), "Test_Of_Main\n-f\nMy Data/\n");
  EXPECT_EQ(game.Read("Game.ini").substr(0, 8), "Start=0\r");
}

}  // namespace

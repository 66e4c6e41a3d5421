/*
 * Checks the path rules and file writes of the engine against real files in temporary folders. The
 * first tests need only strings; the fixture then gives each test an empty folder and makes it the
 * game folder through the global ExeFolder, which is cleared afterwards. The last test builds a
 * game folder beside an outside folder, puts one link between them and runs start-up, saving and
 * loading. It compares snapshots of the outside folder taken before and after, so a write through
 * the link shows up as a difference.
 */
#include "engine/base/FileUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <map>
#include <unistd.h>

#include "engine/data/GameSettings.h"
#include "engine/data/NetServices.h"
#include "engine/data/SaveSystem.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/GameIni.h"
#include "tests/fixtures/SoundFiles.h"

namespace {

TEST(FileUtilTest, IsSafeRelativePathRefusesHostilePaths) {
  struct Case {
    std::string path;
    bool safe;
  };
  // The row with the zero byte passes its length of 3, since a plain literal would end at "a" and
  // test a harmless name. The empty path counts as safe.
  const Case cases[] = {
      {"save/a.txt", true},
      {"a.b/c.txt", true},
      {"", true},
      {"/etc/passwd", false},
      {"\\x", false},
      {"~/x", false},
      {"a/../b", false},
      {"..", false},
      {"a\\..\\b", false},
      {"a//b", false},
      {"a\\\\b", false},
      {"C:x", false},
      {"%APPDATA%/x", false},
      {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeRelativePath(c.path, 1), c.safe) << c.path;
}

// The ending counts in any letter case but must match whole and follow a dot: "mp4" alone, a
// trailing space and ".mpeg" are all refused.
TEST(FileUtilTest, IsMovieFileName) {
  for (const char* name : {"a.avi", "b.MP4", "c.Mpg", "x/y.ogv"}) EXPECT_TRUE(IsMovieFileName(name));
  for (const char* name : {"a.png", "mp4", "a.mp4 ", "a.mpeg"}) EXPECT_FALSE(IsMovieFileName(name));
}

class FileUtilFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, so tests of this fixture do not work in each
    // other's files.
    base = std::filesystem::temp_directory_path() /
           ("fileutil_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    ExeFolder = base.string() + "/";  // the game folder that writes stay in
  }
  void TearDown() override {
    ExeFolder.clear();
    std::filesystem::remove_all(base);
  }
  std::filesystem::path base;
};

TEST_F(FileUtilFolderTest, CreateFolderPathStaysBelowBase) {
  auto before = std::filesystem::current_path();
  // Backslashes separate folders as slashes do, the ".." is dropped rather than followed and the
  // doubled slash adds nothing, which leaves a/b/c. The last part is taken as a file name, and no
  // folder is made for it.
  ASSERT_TRUE(CreateFolderPath("a\\..\\b//c/file.txt", base.string()));
  EXPECT_TRUE(std::filesystem::is_directory(base / "a"));
  EXPECT_TRUE(std::filesystem::is_directory(base / "a/b/c"));
  EXPECT_FALSE(std::filesystem::exists(base / "a/b/c/file.txt"));
  EXPECT_FALSE(std::filesystem::exists(base / "b"));
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(FileUtilFolderTest, WriteTextFileAndAppendToErrorLog) {
  std::string file = (base / "out.txt").string();
  ASSERT_TRUE(WriteTextFile("first", file));
  // The second text is shorter on purpose: a write that did not cut the old file would leave
  // "abrst".
  ASSERT_TRUE(WriteTextFile("ab", file));
  std::string log = (base / "log.txt").string();
  ASSERT_TRUE(WriteErrorLog(log, "one\n"));
  ASSERT_TRUE(WriteErrorLog(log, "two\n"));
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  EXPECT_EQ(read(file), "ab");
  EXPECT_EQ(read(log), "one\ntwo\n");
  // The writer does not create missing folders; CreateFolderPath is the one that does.
  EXPECT_FALSE(WriteTextFile("x", (base / "missing/x.txt").string()));
}

// The files the game runs from, named as a write would name them (absolute
// here, in the game folder of the test): the program file and the data
// files of "BasicData", their letters in any case.
TEST_F(FileUtilFolderTest, TheGamesOwnFilesAreProtectedAndNeverWrittenAsText) {
  // The fixture restores only ExeFolder, so this test puts DataFolder back itself at its end.
  const std::string savedData = DataFolder;
  DataFolder = "Data/";
  // The running program here is the test binary, so its name is asked of the system instead of
  // being written into the table.
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  std::filesystem::create_directories(base / "Data/BasicData");
  const struct {
    std::string name;
    bool isProtected;
  } cases[] = {
      {program, true},
      {"Data/BasicData/Game.dat", true},
      {"Data/basicdata/SysDataBase.PROJECT", true},
      {"Data/BasicData/TileSetData.dat", true},
      {"Data/BasicData/notes.txt", false},
      {"Data/Game.dat", false},
      {"Save/" + program, false},
      {program + ".txt", false},
  };
  for (const auto& c : cases) {
    const std::string path = (base / c.name).string();
    EXPECT_EQ(IsProtectedGameFile(path), c.isProtected) << c.name;
    testing::internal::CaptureStderr();  // the failure box
    // An unprotected name is still not written when its folder is missing: "Save/" does not exist
    // here, so that row fails for this reason alone. The lookup comes before the write so that the
    // expectation rests on the folders as they were.
    const bool folderThere = std::filesystem::is_directory(std::filesystem::path(path).parent_path());
    EXPECT_EQ(WriteTextFile("text", path), !c.isProtected && folderThere) << c.name;
    testing::internal::GetCapturedStderr();
  }
  // A packed game has no "BasicData" on disk: its data files are known by
  // their names, relative or absolute.
  std::filesystem::remove_all(base / "Data");
  EXPECT_TRUE(IsProtectedGameFile((base / "Data/BasicData/CDataBase.dat").string()));
  // The leading "./", the backslash and the letter case are all evened out before the names are
  // compared. The next check shows that a data file's name counts directly in "BasicData" and not
  // in a folder below it.
  EXPECT_TRUE(IsProtectedGameFile((base / "./data\\BASICDATA/Game.dat").string()));
  EXPECT_FALSE(IsProtectedGameFile((base / "Data/BasicData/Sub/Game.dat").string()));
  DataFolder = savedData;
}

TEST_F(FileUtilFolderTest, AFileWhereAFolderOfThePathGoesIsFound) {
  std::ofstream(base / "Save") << "x";
  std::filesystem::create_directories(base / "Folder");
  EXPECT_TRUE(IsFileInFolderPlace((base / "Save/SaveData01.sav").string()));
  // A file in place of any folder further up is found, not just one in place of the direct parent.
  EXPECT_TRUE(IsFileInFolderPlace((base / "Save/deeper/SaveData01.sav").string()));
  EXPECT_FALSE(IsFileInFolderPlace((base / "Folder/SaveData01.sav").string()));
  EXPECT_FALSE(IsFileInFolderPlace((base / "New/SaveData01.sav").string()));
  // The last part of the path is the file itself, so a file standing there is no obstacle.
  EXPECT_FALSE(IsFileInFolderPlace((base / "Save").string()));
}

namespace fs = std::filesystem;

// Every file below a folder with its bytes (links as their targets' names).
std::map<std::string, std::string> TreeOf(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    // Links are tested first because is_regular_file follows them and would record the target's
    // bytes instead of the link.
    if (entry.is_symlink()) {
      tree[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      const Bytes bytes = ReadFileBytes(entry.path().string());
      tree[name] = std::string(bytes.begin(), bytes.end());
    } else {
      tree[name] = "/";
    }
  }
  return tree;
}

// What start-up, a save and a load write in a game folder where one name is
// a link to a place outside it: nothing outside changes.
TEST(FileUtilGameFolderTest, LinksOutOfTheGameFolderAreNeverWrittenThrough) {
  struct LinkCase {
    const char* name;    // in the game folder
    const char* target;  // in the outside folder
  };
  const LinkCase cases[] = {
      {"Game.ini", "file.txt"},
      {"Save", "folder"},
      {"Save/SaveData01.sav", "file.txt"},
      {"Save/SaveData01.sav.tmp", "file.txt"},
      {"Data/BasicData/Game.dat", "file.txt"},
      {"Game_ErrorLog.txt", "file.txt"},
      {"_NetDownloadData", "folder"},
  };
  const std::string previous = fs::current_path().string();
  CurrentGameSettings.Texts = {"Linked game"};
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    const fs::path game = fs::path(scratch.Dir()) / "game", outside = fs::path(scratch.Dir()) / "outside";
    fs::create_directories(outside / "folder");
    WriteFileBytes((outside / "file.txt").string(), {'o', 'u', 't'});
    // The linked "Save" folder already holds a file with the save's name, so a load that followed
    // the link would find something there.
    WriteFileBytes((outside / "folder/SaveData01.sav").string(), {'V', 'R', 'S', 'V'});
    // For a nested name this makes real folders above the link; for a plain name it makes the game
    // folder itself.
    fs::create_directories((game / c.name).parent_path());
    fs::create_symlink(outside / c.target, game / c.name);
    const auto before = TreeOf(outside);
    // The saves are named relative to the current folder, so the process has to stand in the game
    // folder.
    ASSERT_EQ(chdir(game.c_str()), 0);
    ExeFolder = game.string() + "/";
    GlobalSaveSystem = SaveSystem{};

    RemoveNetDownloadFolder(ExeFolder);  // start-up
    RemoveStaleSaveTemporaries(ExeFolder);
    // Written twice: once over whatever stands at the name, a link in the first row, and once over
    // what the first write left.
    WriteGameIni(1, 0);
    WriteGameIni(0, 0);
    WriteErrorLog(ExeFolder + "Game_ErrorLog.txt", "report\r\n");
    const bool saved = SaveGame(1, false, "Save/SaveData");
    const bool loaded = LoadGame(1, true, false, "Save/SaveData");
    EXPECT_EQ(saved, loaded);
    EXPECT_EQ(TreeOf(outside), before);
    // Only a linked "Save" folder stops the save. With a link at the save's own name or its
    // temporary name the save succeeds and the outside file keeps its bytes. Since the load must
    // agree with the save, it fails for the linked folder too.
    EXPECT_EQ(saved, std::string(c.name) != "Save");
    if (std::string(c.name) == "Game.ini") {
      EXPECT_FALSE(fs::is_symlink(game / "Game.ini"));  // replaced, not written through
    }
    // Leaves the game folder before scratch goes out of scope at the end of the row.
    ASSERT_EQ(chdir(previous.c_str()), 0);
  }
  ExeFolder.clear();
}

}  // namespace

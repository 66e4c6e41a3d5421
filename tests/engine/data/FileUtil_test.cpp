/*
 * Checks the path rules, the movie name test and the file writers. The first two groups work on
 * strings alone; the rest use a temporary folder that is emptied before each test and removed
 * after it, so nothing from an earlier run can make a check pass.
 */
#include "engine/data/FileUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(FileUtilTest, IsSafeRelativePathRefusesHostilePaths) {
  struct Case { std::string path; bool safe; };
  // The refused forms are a leading slash, backslash or tilde, a ".." part or a doubled separator
  // with either kind of slash, a colon, a percent sign and an embedded NUL. A dot inside a name is
  // fine, and so is the empty path. The NUL case needs the explicit length 3, or the string would
  // end after "a".
  const Case cases[] = {
      {"save/a.txt", true},   {"a.b/c.txt", true},  {"", true},
      {"/etc/passwd", false}, {"\\x", false},        {"~/x", false},
      {"a/../b", false},      {"..", false},         {"a\\..\\b", false},
      {"a//b", false},        {"a\\\\b", false},     {"C:x", false},
      {"%APPDATA%/x", false}, {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeRelativePath(c.path, 1), c.safe) << c.path;
}

TEST(FileUtilTest, IsMovieFileName) {
  for (const char* name : {"a.avi", "b.MP4", "c.Mpg", "x/y.ogv"}) EXPECT_TRUE(IsMovieFileName(name));
  // The extension needs its dot and must end the name exactly, so a trailing space fails. Letter
  // case does not matter.
  for (const char* name : {"a.png", "mp4", "a.mp4 ", "a.mpeg"}) EXPECT_FALSE(IsMovieFileName(name));
}

class FileUtilFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base = std::filesystem::temp_directory_path() /
           ("fileutil_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
  }
  void TearDown() override { std::filesystem::remove_all(base); }
  std::filesystem::path base;
};

TEST_F(FileUtilFolderTest, CreateFolderPathStaysBelowBase) {
  auto before = std::filesystem::current_path();
  // The ".." part is dropped, not followed, which makes the result a/b/c; following it would have
  // created b next to a. The last part counts as a file name and is not created.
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
  // The second text is shorter than the first on purpose: writing over the start without
  // truncating would leave "abrst".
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
  // The writer does not create missing folders.
  EXPECT_FALSE(WriteTextFile("x", (base / "missing/x.txt").string()));
}

}  // namespace

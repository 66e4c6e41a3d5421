/*
 * Checks RemoveNetDownloadFolder against real folders on disk, with a game folder and an outside
 * folder side by side under one scratch root. Symbolic links lead from the cache to the outside
 * folder, so a removal that followed them would delete keep.txt, and the tests look for that file
 * afterwards.
 */
#include "engine/data/NetServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class NetServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test process runs in a scratch folder of its own.
    root = fs::current_path() / "net";
    // Clears what an interrupted earlier run may have left, so each test starts from empty
    // folders.
    fs::remove_all(root);
    fs::create_directories(root / "game");
    fs::create_directories(root / "outside");
    game = (root / "game").string() + "/";
  }
  void TearDown() override { fs::remove_all(root); }
  static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }
  fs::path root;
  std::string game;
};

TEST_F(NetServicesTest, RemovesTheCacheTreeAndNothingBesideIt) {
  const fs::path cache = fs::path(game) / NET_DOWNLOAD_FOLDER;
  fs::create_directories(cache / "a" / "b");
  Touch(cache / "top.bin");
  Touch(cache / "a" / "b" / "deep.bin");
  Touch(fs::path(game) / "Game.ini");
  Touch(root / "outside" / "keep.txt");
  // Links inside the cache lead outside it: they go, their targets stay.
  fs::create_directory_symlink(root / "outside", cache / "a" / "linkToFolder");
  fs::create_symlink(root / "outside" / "keep.txt", cache / "linkToFile");
  EXPECT_TRUE(RemoveNetDownloadFolder(game));
  // symlink_status looks at the path itself without following a link, so a leftover link would
  // still count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(cache)));
  EXPECT_TRUE(fs::exists(fs::path(game) / "Game.ini"));
  EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt"));
}

TEST_F(NetServicesTest, TheCacheFolderItselfALinkIsRemovedAsALink) {
  fs::create_directory_symlink(root / "outside", fs::path(game) / NET_DOWNLOAD_FOLDER);
  Touch(root / "outside" / "keep.txt");
  EXPECT_TRUE(RemoveNetDownloadFolder(game));
  EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(game) / NET_DOWNLOAD_FOLDER)));
  EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt"));
}

TEST_F(NetServicesTest, NoCacheAndNoGameFolder) {
  // A missing cache counts as success, while an empty game folder name is refused.
  EXPECT_TRUE(RemoveNetDownloadFolder(game));
  EXPECT_FALSE(RemoveNetDownloadFolder(""));
}

}  // namespace

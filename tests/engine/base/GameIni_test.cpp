#include "engine/base/GameIni.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/EngineGlobals.h"
#include "tests/fixtures/SoundFiles.h"
#include "Source/Library/Main/Windows/VrFileWin.h"
#include "platform/kernel/Kernel.h"

namespace {

struct Five {
  int start = -9, soft = -9, window = -9, sound = -9, skip = -9;
};

Five Parse(const std::string& text) {
  Five f;
  ParseGameIniText(text, f.start, f.soft, f.window, f.sound, f.skip);
  return f;
}

TEST(GameIniTest, EmptyTextGivesDefaults) {
  const Five f = Parse("");
  EXPECT_EQ(f.start, 0);
  EXPECT_EQ(f.soft, 0);
  EXPECT_EQ(f.window, 1);
  EXPECT_EQ(f.sound, 3);
  EXPECT_EQ(f.skip, 0);
  EXPECT_EQ(Proxy, "");
  EXPECT_EQ(ScreenShotFlag, 1);
  EXPECT_EQ(F12_Reset, 1);
  EXPECT_EQ(ClipBoard_Use, 1);
  EXPECT_EQ(MainText_to_ClipBoard, 0);
}

TEST(GameIniTest, CraftedValues) {
  const Five f = Parse(
      "Start = 12x\r\nSoftModeFlag=12\r\nWindowModeFlag = 10\r\nSEandBGM=2  # comment\r\n"
      "Proxy= my proxy.example \r\nProxyPort=8080\r\nF12_Reset=0\r\nDisplay_Number=2\r\n");
  EXPECT_EQ(f.start, 12);   // only the leading number counts
  EXPECT_EQ(f.soft, 1);     // one character read
  EXPECT_EQ(f.window, 10);  // two characters read
  EXPECT_EQ(f.sound, 2);
  EXPECT_EQ(f.skip, 0);                 // absent
  EXPECT_EQ(Proxy, "myproxy.example");  // spaces removed, CR not kept
  EXPECT_EQ(ProxyPort, "8080");
  EXPECT_EQ(F12_Reset, 0);
  EXPECT_EQ(Display_Number, 2);
  EXPECT_EQ(Parse("WindowModeFlag=0\r\n").window, 0);
  EXPECT_EQ(Parse("WindowModeFlag=1\r\n").window, 1);  // the CR is not a digit
  EXPECT_EQ(Parse("WindowModeFlag=").window, 0);       // present but empty
  EXPECT_EQ(Parse("SoftModeFlag=").soft, 0);
}

TEST(GameIniTest, ReadLimitOf5000Bytes) {
  std::string text(4990, '#');
  text += "\nFrameSkip=2\n";
  EXPECT_EQ(Parse(text).skip, 0);
  EXPECT_EQ(Parse("FrameSkip=2\n" + std::string(6000, '#')).skip, 2);
}

// A file far larger than any settings file (sparse, beyond the data-file
// limit) is read at its start only: its keys count, nothing more is read.
TEST(GameIniTest, AHugeFileIsReadAtItsStartOnly) {
  ScratchFolder folder;
  ExeFolder = folder.Dir() + "/";
  const std::string head = "FrameSkip=2\r\nWindowModeFlag=0\r\n";
  WriteFileBytes(folder.Path("Game.ini"), Bytes(head.begin(), head.end()));
  std::filesystem::resize_file(folder.Path("Game.ini"), (std::uintmax_t{1} << 30) + 4096);
  Five f;
  ReadGameIni(f.start, f.soft, f.window, f.sound, f.skip);
  EXPECT_EQ(f.skip, 2);
  EXPECT_EQ(f.window, 0);
  ExeFolder.clear();
}

TEST(GameIniTest, WrittenFileByteForByteAndReadBack) {
  const int32_t savedLanguage = UiLanguage;
  UiLanguage = 0;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("gameini_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  ExeFolder = dir.string() + "/";
  Parse("");
  SoftModeFlag = 1;
  WindowModeFlag = 0;
  Proxy = "p.example";
  WriteGameIni(1, 2);
  std::ifstream in(dir / "Game.ini", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(),
            "Start=1\r\nSoftModeFlag=1\r\nWindowModeFlag=0\r\n"
            "SEandBGM=3  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\r\nFrameSkip=2\r\n"
            "Proxy=p.example\r\nProxyPort=\r\nScreenShotFlag=1\r\nF12_Reset=1\r\nDisplay_Number=0\r\n"
            "Old_DirectX_Use=0\r\nClipBoard_Use=1\r\nMainText_to_ClipBoard=0\r\n");
  Five f;
  Proxy = "changed";
  ReadGameIni(f.start, f.soft, f.window, f.sound, f.skip);
  EXPECT_EQ(f.start, 1);
  EXPECT_EQ(f.soft, 1);
  EXPECT_EQ(f.window, 0);
  EXPECT_EQ(f.sound, 3);
  EXPECT_EQ(f.skip, 2);
  EXPECT_EQ(Proxy, "p.example");
  std::filesystem::remove_all(dir);
  UiLanguage = savedLanguage;
}

// A write that fails midway (a full disk) or a rename the folder refuses:
// the box shows, the old file (here a folder in its place) stays whole and
// no temporary file is left.
TEST(GameIniTest, AWriteOrRenameThatFailsShowsTheBoxAndKeepsTheOldFile) {
  const int32_t savedLanguage = UiLanguage;
  UiLanguage = 0;
  ScratchFolder folder;
  ExeFolder = folder.Dir() + "/";
  const std::string old = "Start=0\r\nWindowModeFlag=0\r\n";
  WriteFileBytes(folder.Path("Game.ini"), Bytes(old.begin(), old.end()));
  const std::string box = GetMessageTextUtf8(u"Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。");
  const std::string fullBox = GetMessageTextUtf8(u"Game.iniに書き込めませんでした。\r\nディスクの空き容量が足りません。");
  const auto halfWrite = [](HANDLE file, const void* data, DWORD size, DWORD* written) {
    WriteFile(file, data, size / 2, written, nullptr);
    SetLastError(ERROR_DISK_FULL);
    return -1;
  };
  GameIniWriteFunction = halfWrite;
  testing::internal::CaptureStderr();
  WriteGameIni(1, 0);
  // A full disk is said to be one, not taken for missing access rights.
  const std::string fullShown = testing::internal::GetCapturedStderr();
  EXPECT_NE(fullShown.find(fullBox), std::string::npos);
  EXPECT_EQ(fullShown.find(box), std::string::npos);
  GameIniWriteFunction = ViRer::WriteOnlyFileWrite;
  const Bytes kept = ReadFileBytes(folder.Path("Game.ini"));
  EXPECT_EQ(std::string(kept.begin(), kept.end()), old);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("Game.ini.tmp")));

  std::filesystem::remove(folder.Path("Game.ini"));
  std::filesystem::create_directories(folder.Path("Game.ini/inside"));  // no file can take its name
  testing::internal::CaptureStderr();
  WriteGameIni(1, 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(box), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path("Game.ini/inside")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("Game.ini.tmp")));
  ExeFolder.clear();
  UiLanguage = savedLanguage;
}

}  // namespace

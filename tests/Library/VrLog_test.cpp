/*
 * Tests the library log by writing through its calls and comparing the whole file with the exact
 * text expected. The fixture opens a log in the temporary folder before each test; Contents ends
 * that log, checks the byte-order mark and returns the rest as UTF-16, so it comes after the last
 * write. The tab count is kept by the log functions outside the file, so TearDown winds it back to
 * 0 for the next test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrLog.h"

using namespace ViRer;

namespace {

class LibraryLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time off each other's file.
    path_ = std::filesystem::temp_directory_path() / ("vrlog_" + std::to_string(getpid()) + ".txt");
    const std::u16string wide = path_.u16string();
    ASSERT_EQ(LibraryLog_Start(wide.c_str()), 0);
  }
  void TearDown() override {
    LibraryLog_End();
    while (GetLogTabCount() > 0) DecLogTabCount();
    std::filesystem::remove(path_);
  }
  // The file's bytes after the byte-order mark, read as UTF-16LE.
  std::u16string Contents() {
    // Ending the log first puts everything written into the file; later writes need a new
    // LibraryLog_Start.
    LibraryLog_End();
    std::ifstream file(path_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    EXPECT_EQ(bytes.size() % 2, 0u);
    std::u16string text;
    // The low byte comes first. Going through unsigned char keeps a byte such as 0xFD from being
    // sign-extended over the high half.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      text +=
          static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
  }
  std::filesystem::path path_;
};

TEST_F(LibraryLog, PlainTextIsWrittenAsItIsWithCrLfLineEnds) {
  EXPECT_EQ(WriteLogUTF16LE(u"初期化.... "), 0);
  EXPECT_EQ(WriteLogUTF16LE(u"成功\n"), 0);
  EXPECT_EQ(WriteLogW(u"wide"), 0);
  EXPECT_EQ(Contents(), u"初期化.... 成功\r\nwide");
}

TEST_F(LibraryLog, NestedStepsAreIndentedAtLineStarts) {
  WriteLogUTF16LE(u"start\n");
  EXPECT_EQ(IncLogTabCount(), 1);
  WriteLogUTF16LE(u"a\nb.... ");
  EXPECT_EQ(IncLogTabCount(), 2);
  // The count is 2 by now, yet "ok" gets no tabs because it continues the line begun with "b....
  // ". The empty line made by the second line end of "c\n\n" gets none either.
  WriteLogUTF16LE(u"ok\n");
  WriteLogUTF16LE(u"c\n\n");
  EXPECT_EQ(DecLogTabCount(), 1);
  EXPECT_EQ(DecLogTabCount(), 0);
  EXPECT_EQ(DecLogTabCount(), 0) << "never below 0";
  WriteLogUTF16LE(u"end\n");
  EXPECT_EQ(Contents(), u"start\r\n\ta\r\n\tb.... ok\r\n\t\tc\r\n\r\nend\r\n");
}

TEST_F(LibraryLog, ShiftJisTextIsConverted) {
  // 日本語 and a half-width katakana ｱ in code page 932.
  EXPECT_EQ(WriteLogA("\x93\xfa\x96\x7b\x8c\xea\xb1"), 0);
  EXPECT_EQ(WriteLogFmtA("%d\x8c\xc2", 3), 0);  // 3個
  // WriteLogA adds no line end, so the 3個 follows directly; the formatted call ends the line
  // itself.
  EXPECT_EQ(Contents(), u"日本語ｱ3個\r\n");
}

TEST_F(LibraryLog, FormattedFormsEndTheirLineOnce) {
  WriteLogFmtUTF16LE(u"%d:%s", 12, u"abc");
  WriteLogFmtW(u"%08x\n", 0xBEEFu);
  // 2.25 lies exactly between 2.2 and 2.3 and has an exact binary form, so it is rounded to the
  // even digit, 2.2.
  WriteLogFmtUTF16LE(u"%.1f", 2.25);
  EXPECT_EQ(Contents(), u"12:abc\r\n0000beef\r\n2.2\r\n");
}

TEST_F(LibraryLog, FormattedTextIsCutAtItsLimit) {
  const std::u16string longText(5000, u'x');
  WriteLogFmtUTF16LE(u"%s", longText.c_str());
  WriteLogFmtW(u"%s", longText.c_str());
  const std::u16string text = Contents();
  const std::size_t first = text.find(u"\r\n");
  ASSERT_NE(first, std::u16string::npos);
  EXPECT_LT(first, static_cast<std::size_t>(LOG_FORMAT_UTF16LE_MAX));
  EXPECT_GT(first, static_cast<std::size_t>(LOG_FORMAT_UTF16LE_MAX) - 8);
  // The length of the second line, counted from just after the first CR LF. It passes the UTF16LE
  // limit but stays below the W one, so each form has its own limit.
  const std::size_t second = text.find(u"\r\n", first + 2) - (first + 2);
  EXPECT_LT(second, static_cast<std::size_t>(LOG_FORMAT_W_MAX));
  EXPECT_GT(second, static_cast<std::size_t>(LOG_FORMAT_UTF16LE_MAX));
}

TEST_F(LibraryLog, ErrorCodeFollowsTheText) {
  WriteLogWithErrorCodeUTF16LE(0x1020001, u"オブジェクトの取得に失敗しました\n");
  // The code goes before the line end, and the line is ended even when the text has no line end of
  // its own. -1 is shown as its 32 bits, FFFFFFFF.
  WriteLogWithErrorCodeUTF16LE(-1, u"x");
  EXPECT_EQ(Contents(), u"オブジェクトの取得に失敗しました ErrorCode:0x01020001\r\nx ErrorCode:0xFFFFFFFF\r\n");
}

TEST_F(LibraryLog, NothingIsWrittenOnceEnded) {
  WriteLogUTF16LE(u"kept\n");
  LibraryLog_End();
  EXPECT_EQ(IsLibraryLogActive(), 0);
  // Writing with no log open counts as success, so callers need not check first.
  EXPECT_EQ(WriteLogUTF16LE(u"lost\n"), 0);
  EXPECT_EQ(WriteLogFmtA("%d", 1), 0);
  EXPECT_EQ(Contents(), u"kept\r\n");
}

// A log asked for keeps what is written before it opens, the formatted
// forms too, and writes it first, indented as written; one not asked for
// keeps nothing.
TEST_F(LibraryLog, LinesWrittenBeforeAnAskedForLogOpensAreWrittenFirst) {
  // The fixture has already opened a log; it is closed so that the next lines are written with
  // none open.
  LibraryLog_End();
  for (const int asked : {1, 0}) {
    SCOPED_TRACE(asked);
    LibraryLog_HoldEarlyLines(asked);
    WriteLogUTF16LE(u"first\n");
    IncLogTabCount();
    WriteLogFmtUTF16LE(u"field : %d", 2);
    DecLogTabCount();
    const std::u16string wide = path_.u16string();
    ASSERT_EQ(LibraryLog_Start(wide.c_str()), 0);
    WriteLogUTF16LE(u"after\n");
    // The second pass holds only its own line, so starting a log replaces the file of the pass
    // before.
    EXPECT_EQ(Contents(), asked ? u"first\r\n\tfield : 2\r\nafter\r\n" : u"after\r\n");
  }
  // Held only until the log opened: a later gap keeps nothing.
  WriteLogUTF16LE(u"gone\n");
  const std::u16string wide = path_.u16string();
  ASSERT_EQ(LibraryLog_Start(wide.c_str()), 0);
  EXPECT_EQ(Contents(), u"");
}

TEST(LibraryLogErrors, NullTextAndUnwritablePath) {
  // Null text fails even with no log open, where real text would return 0.
  EXPECT_EQ(WriteLogUTF16LE(nullptr), -1);
  EXPECT_EQ(LibraryLog_Start(u"/nonexistent-folder/for/log/Log.txt"), -1);
  EXPECT_EQ(IsLibraryLogActive(), 0);
  EXPECT_EQ(IsLogOverlayEnabled(), 0);
  EXPECT_EQ(DrawLogOverlay(), 0);
}

}  // namespace

namespace {

TEST(LibraryLogFile, ALinkInThePlaceOfTheLogIsReplacedNotWrittenThrough) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vrlog_link_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path outside = folder / "outside.txt", log = folder / "Log.txt";
  { std::ofstream(outside) << "keep"; }
  std::filesystem::create_symlink(outside, log);
  ASSERT_EQ(LibraryLog_Start(log.u16string().c_str()), 0);
  WriteLogA("line");
  LibraryLog_End();
  std::ifstream kept(outside);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(log));
  // The byte-order mark alone takes 2 bytes, so more means the line went into the new file.
  EXPECT_GT(std::filesystem::file_size(log), 2u);
  std::filesystem::remove_all(folder);
}

}  // namespace

// The library log of a played test play: the start-up lines written before
// the log opens lead it, and the sound output's fields stand one a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/EngineGlobals.h"
#include "tests/fixtures/PlayedGame.h"

namespace {

// The log's lines (UTF-16LE after its byte-order mark, CR LF ends), the
// leading tabs of the indentation dropped.
std::vector<std::u16string> LogLines(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::u16string> lines(1);
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const auto unit =
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (unit == u'\n') {
      lines.emplace_back();
    } else if (unit != u'\r' && !(unit == u'\t' && lines.back().empty())) {
      lines.back() += unit;
    }
  }
  return lines;
}

TEST(TestPlayLogGame, StartUpLinesLeadTheLogAndEachSoundFieldHasItsLine) {
  PlayedGame game;
  std::string error;
  ASSERT_TRUE(game.Compile(PlayedOneMapGame(), GameFixtureOptions{}, &error)) << error;
  ASSERT_TRUE(game.Start("Test_Of_Main"));
  ASSERT_TRUE(game.Step(2));
  game.Stop();
  TestPlay = 0;
  const std::vector<std::u16string> lines = LogLines(game.Folder() / "Log.txt");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], u"Main 初期化開始");
  EXPECT_EQ(lines[1], u"ゲーム基本情報ファイル読み込み完了");

  const std::vector<std::u16string> fields = {u"チャンネル数",       u"量子化ビット深度", u"有効ビット深度",
                                              u"サンプリングレート", u"データ形式",       u"動作モード"};
  for (const std::u16string& field : fields) {
    int starting = 0, holding = 0;
    for (const std::u16string& line : lines) {
      starting += line.rfind(field, 0) == 0;
      holding += line.find(field) != std::u16string::npos;
    }
    EXPECT_EQ(starting, 1) << "lines starting with field " << &field - fields.data();
    EXPECT_EQ(holding, 1) << "lines holding field " << &field - fields.data();
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"WASAPI の初期化は正常に終了しました"), lines.end());
}

}  // namespace

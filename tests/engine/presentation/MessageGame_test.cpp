// A fixture game shows a message, which a key closes, then a choice, which
// keys move and decide; the branch taken sets a variable that the game saves.
// The frames read back show the message's characters where and in the colour
// the text renderer drew them, and the choice window in its skin's colour.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "engine/base/LibraryCalls.h"
#include "engine/data/SaveSystem.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/presentation/TextRenderer.h"
#include "engine/base/EngineGlobals.h"
#include "engine/shell/GameScene.h"
#include "engine/base/ErrorReportHook.h"
#include "tests/fixtures/PlayedGame.h"
#include "tests/fixtures/PngFixtures.h"
#include "tests/fixtures/LibraryCallRecorder.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kSkinRed = 20, kSkinGreen = 60, kSkinBlue = 160;

// Once at the start: the message "Hello there", v1 := 1 when it has closed,
// a choice of two; the first sets v2 := 10, the second v2 := 20; then the
// game saves to slot 1.
const char* const kTalk = R"(
common 0 "talk"
condition 0x21 2000000 0
cmd 0 121 2000000 1 0 0
cmd 0 101 "Hello there"
cmd 0 121 2000001 1 0 0
cmd 0 102 2 "Red" "Blue"
cmd 0 402 2
cmd 1 121 2000002 10 0 0
cmd 0 402 3
cmd 1 121 2000002 20 0 0
cmd 0 499
cmd 0 220 0 1
cmd 0 0
map "MapData/A.mps" "A"
size 40 30 0
fill 0 0
)";

// One character the text renderer drew: where, what and in which colour.
struct DrawnGlyph {
  int X, Y, Width;
  std::string Text;
  unsigned Colour;
};
std::vector<DrawnGlyph> g_Drawn;

int RecordingDrawString(int x, int y, const char* text, unsigned colour, int handle, unsigned edge) {
  const int width = LibraryFunctions().StringWidth(text, static_cast<int>(std::string(text).size()), handle);
  g_Drawn.push_back({x, y, width, text, colour});
  return LibraryFunctions().DrawString(x, y, text, colour, handle, edge);
}

std::vector<int> ColourOf(unsigned code) {
  return {static_cast<int>((code >> 16) & 0xFF), static_cast<int>((code >> 8) & 0xFF), static_cast<int>(code & 0xFF)};
}

// A fully covered pixel of a glyph: its colour, give or take the few levels
// the glyph's coverage falls short of full.
bool NearColour(const std::vector<int>& pixel, const std::vector<int>& colour) {
  int distance = 0;
  for (size_t i = 0; i < 3; ++i) distance += std::abs(pixel[i] - colour[i]);
  return distance <= 12;
}

// The frame of the next pass, with the characters drawn in it.
ScreenImage NextFrame(PlayedGame& game, std::vector<DrawnGlyph>& drawn) {
  g_Drawn.clear();
  EXPECT_TRUE(game.Step());
  drawn = g_Drawn;
  return game.ReadScreen();
}

class MessageGame : public ::testing::Test {
 protected:
  void SetUp() override { LibraryCalls.DrawString = &RecordingDrawString; }
  LibraryCallRecorder calls_;
};

TEST_F(MessageGame, AMessageAndAChoiceAreShownAnsweredAndTheBranchSaved) {
  ASSERT_EQ(ViRer::MakeScreenColor(1, 2, 3) & 0xFFFFFFu, 0x010203u);
  PlayedGame game;
  std::string error;
  ASSERT_TRUE(game.Compile(PlayedGameBase({"MapData/A.mps"}, 0, 2, 3, "System/Skin.png") + kTalk, GameFixtureOptions{},
                           &error, {{"System/Skin.png", SolidPng(48, 48, kSkinRed, kSkinGreen, kSkinBlue)}}))
      << error;
  ASSERT_TRUE(game.Start());
  MessageWindowRecord& message = game.Scene().MessageWindow;
  ChoiceWindowRecord& choice = game.Scene().ChoiceWindow;
  ASSERT_TRUE(game.StepUntil(120, [&] { return message.Active && message.CursorVisible; }));
  std::vector<DrawnGlyph> messageGlyphs, choiceGlyphs, none;
  const ScreenImage shown = NextFrame(game, messageGlyphs);
  EXPECT_EQ(GetVariableById(Variables, 2000001), 0);  // the event waits for the message

  ASSERT_TRUE(game.Tap(SDL_SCANCODE_RETURN));
  ASSERT_TRUE(game.StepUntil(60, [&] { return choice.Active != 0; }));
  EXPECT_EQ(GetVariableById(Variables, 2000001), 1);
  ASSERT_TRUE(game.Step(10));
  const ScreenImage asked = NextFrame(game, choiceGlyphs);
  const int left = choice.X, top = choice.Y, right = choice.X + choice.Width, bottom = choice.Y + choice.Height;

  ASSERT_TRUE(game.Tap(SDL_SCANCODE_DOWN));
  ASSERT_TRUE(game.Tap(SDL_SCANCODE_RETURN));
  ASSERT_TRUE(game.StepUntil(30, [&] { return fs::exists(game.Folder() / "Save" / "SaveData01.sav"); }));
  ASSERT_TRUE(game.Step(2));
  const ScreenImage plain = NextFrame(game, none);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(GetVariableById(Variables, 2000002), 20);
  VariableStoreInit(Variables);
  EXPECT_EQ(GetSaveFileVariable(1, 2000002, "Save/SaveData"), 20);

  // The message: every character of the text, each showing its colour inside
  // its box, and nothing changed outside the boxes.
  std::string text;
  for (const DrawnGlyph& g : messageGlyphs) text += g.Text;
  EXPECT_EQ(text, "Hello there");
  ASSERT_FALSE(shown.Empty());
  ASSERT_FALSE(plain.Empty());
  const int size = message.Text.FontSize;
  auto inBox = [&](const DrawnGlyph& g, int x, int y) {
    return x >= g.X - 2 && x < g.X + g.Width + 2 && y >= g.Y - 2 && y < g.Y + size + 4;
  };
  for (const DrawnGlyph& g : messageGlyphs) {
    EXPECT_EQ(ColourOf(g.Colour), (std::vector<int>{255, 255, 224}));
    if (g.Text == " ") continue;
    int coloured = 0;
    for (int y = g.Y; y < g.Y + size; ++y)
      for (int x = g.X; x < g.X + g.Width; ++x) coloured += NearColour(shown.At(x, y), ColourOf(g.Colour)) ? 1 : 0;
    EXPECT_GE(coloured, 4) << g.Text << " at " << g.X << "," << g.Y;
  }
  int changedOutside = 0, changedInside = 0;
  for (int y = 0; y < shown.Height; ++y) {
    for (int x = 0; x < shown.Width; ++x) {
      if (shown.At(x, y) == plain.At(x, y)) continue;
      bool inside = false;
      for (const DrawnGlyph& g : messageGlyphs) inside = inside || inBox(g, x, y);
      (inside ? changedInside : changedOutside) += 1;
    }
  }
  EXPECT_EQ(changedOutside, 0);
  EXPECT_GT(changedInside, 50);

  // The choice window: its rectangle shows the plain skin away from the
  // text, which the frames before and after do not.
  ASSERT_GT(right - left, 16);
  ASSERT_GT(bottom - top, 16);
  const std::vector<int> skin = {kSkinRed, kSkinGreen, kSkinBlue};
  int skinned = 0, area = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x, ++area) skinned += asked.At(x, y) == skin ? 1 : 0;
  EXPECT_GT(skinned, area / 2);
  EXPECT_NE(shown.At((left + right) / 2, top + 2), skin);
  EXPECT_NE(plain.At((left + right) / 2, top + 2), skin);
  std::string choices;
  for (const DrawnGlyph& g : choiceGlyphs) choices += g.Text;
  EXPECT_EQ(choices, "RedBlue");
  EXPECT_EQ(LastRuntimeError.Count, 0) << LastRuntimeError.Text1;
}

}  // namespace

/*
 * Runs the text renderer with its drawing calls replaced by recorders, so the tests check the
 * order, position, scale and colour of draws rather than pixels. The fixture loads one small font
 * of known widths and puts it in the cache for every size, which turns expected coordinates into
 * plain sums of tens and twenties. Show lays a text out, sets how far it has been typed and draws
 * it; the assertions then read the recorded list. That list, the call table and the engine
 * settings are globals, so SetUp puts them back before each fixture test.
 */
#include "engine/presentation/TextRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/LibraryCalls.h"
#include "tests/fixtures/FontDataWriter.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/LibraryCallRecorder.h"

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrFont_Internal.h"
#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SaveStream.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/presentation/ScreenState.h"

namespace {

// One recorded draw. Positions are doubles so that integer and float calls compare alike, and
// calls that take no scale store 1.0. For a picture, Text holds the graph handle in decimal and
// Colour is 0.
struct DrawnCall {
  std::string Kind, Text;
  double X, Y, ScaleX;
  unsigned Colour;
};
std::vector<DrawnCall> Drawn;
// What Usable answers. It outlives a test, so one that clears it relies on SetUp to set it again.
bool FontIsUsable = true;

int RecordString(int x, int y, const char* text, unsigned color, int, unsigned) {
  Drawn.push_back({"string", text, double(x), double(y), 1.0, color});
  return 0;
}
int RecordScaled(float x, float y, double sx, double, const char* text, unsigned color, int, unsigned) {
  Drawn.push_back({"scaled", text, x, y, sx, color});
  return 0;
}
int RecordRotated(int x, int y, double sx, double, double, unsigned color, int, unsigned, const char* text) {
  Drawn.push_back({"rotated", text, double(x), double(y), sx, color});
  return 0;
}
int RecordStretched(int x1, int y1, int, int, int graph, int) {
  Drawn.push_back({"graph", std::to_string(graph), double(x1), double(y1), 1.0, 0});
  return 0;
}
int RecordRotatedGraph(float x, float y, double sx, double, double, int graph, int) {
  Drawn.push_back({"graph", std::to_string(graph), x, y, sx, 0});
  return 0;
}
int NoSampling(int) { return 0; }
int Usable(int) { return FontIsUsable ? 1 : 0; }

// Internal codes as expansion writes them.
std::string Code(uint8_t kind) { return std::string{1, 2, char(kind)}; }
// Splits the value into three six-bit digits, highest first, each raised by 14. The digit bytes
// thus lie in 14 to 77 for values below 2^18 and can't be mistaken for a line break or the code
// mark 1. Value 1 gives 14, 14, 15.
std::string Code3(uint8_t kind, int value) {
  return std::string{
      1, 6, char(kind), char(14 + (value >> 12)), char(14 + ((value >> 6) & 63)), char(14 + (value & 63)), 1};
}
// Uses the digits of Code3 but has no closing 1, so the text that follows starts right after the
// third digit.
std::string Icon(int n) {
  return std::string{1, 5, 22, char(14 + (n >> 12)), char(14 + ((n >> 6) & 63)), char(14 + (n & 63))};
}
const std::string kWide = "\xE3\x81\x82";  // three bytes, twenty pixels wide

// A renderer over a font data image: "A", "B" and " " ten pixels wide, the
// wide character twenty.  Every cache table points at it for every size.
class TextRendererTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ViRer::SelectNarrowCharCode(65001);
    LibraryCalls.DrawString = &RecordString;
    LibraryCalls.DrawScaledString = &RecordScaled;
    LibraryCalls.DrawRotatedString = &RecordRotated;
    LibraryCalls.DrawGraphStretched = &RecordStretched;
    LibraryCalls.DrawGraphRotated = &RecordRotatedGraph;
    LibraryCalls.SetDrawSamplingMode = &NoSampling;
    LibraryCalls.FontUsable = &Usable;
    Drawn.clear();
    FontIsUsable = true;
    ClearDataReports();
    CurrentGameSettings = GameSettings{};
    CurrentGameSettings.EditorVersion = 250;
    ScreenState = ScreenStateRecord{};
    ScreenState.SystemValues.Values[8] = 16;
    ScreenState.SystemValues.Values[125] = 5;
    ScreenState.SystemValues.Values[11] = 1000000;
    ScreenState.SystemValues.Values[23] = 8;  // the ruby size
    ChipSize = 16, DisplayScale = 1, ScreenWidth = 640, ScreenHeight = 480, FrameDivisor = 1;
    FontHandleCache = FontHandleCacheRecord{};
    FontDataSpec layout;
    // The last number is the width the tests count with, so "AB" is 10 + 10 wide. 0x3042 is the
    // code point of kWide.
    layout.glyphs = {SolidBitGlyph('A', 8, 12, 10), SolidBitGlyph('B', 8, 12, 10), SolidBitGlyph(' ', 1, 1, 10),
                     SolidBitGlyph(0x3042, 16, 12, 20)};
    const std::vector<uint8_t> image = WriteFontData(layout);
    ViRer::FONT_CREATE_PARAMS params;
    ViRer::CaptureFontCreateParams(&params);
    font = ViRer::CreateFontFromFontDataCore(&params, image.data(), image.size(), 0, -1, 0);
    ASSERT_GT(font, 0);
    for (auto& table : FontHandleCache.HandleTables) table.assign(200, font);
    TextRendererConstruct(r);
    r.PaletteStale = 0;
    // Entry i is 0x100 + i, so a recorded colour tells its palette index: 0x10D is entry 13.
    for (int i = 0; i < 14; ++i) r.Palette.push_back(0x100u + i);
  }
  void TearDown() override {
    ViRer::DeleteAllFontHandles();
    // Emptied after the fonts are deleted, so no table goes on holding a dead handle.
    FontHandleCache = FontHandleCacheRecord{};
    GraphicsDeviceTest::TearDown();
  }
  // The first pass has to come before Progress is set, because meeting a new text puts the
  // progress back to 0. Drawn is cleared between the passes so that it holds only what the second
  // one drew.
  void Show(const std::string& text, double progress) {
    r.Text = text;
    RenderText(r, false, 0.0, 1.0, 1.0);
    r.Progress = progress;
    Drawn.clear();
    RenderText(r, true, 0.0, 1.0, 1.0);
  }
  // Joins the draws in call order, with "#" for a picture, so one string shows both what was drawn
  // and in which sequence.
  std::string DrawnText() const {
    std::string s;
    for (const DrawnCall& c : Drawn) s += c.Kind == "graph" ? "#" : c.Text;
    return s;
  }
  LibraryCallRecorder calls_;
  TextRenderer r;
  int font = -1;
};

// The second line is 20 + 10 + 10 = 40 wide and sets the overall width. The empty third line
// reports top 0 yet still takes its 16 of height, so the fourth starts at 48 and the total is 64.
TEST_F(TextRendererTest, MeasuresLinesWithTheFontsWidths) {
  r.Text = "AB\n" + kWide + " A\n\nB";
  int32_t w = 0, h = 0;
  EXPECT_EQ(MeasureText(r, &w, &h), 4);
  EXPECT_EQ(r.LineWidths, (std::vector<int32_t>{20, 40, 0, 10}));
  EXPECT_EQ(r.LineTops, (std::vector<int32_t>{0, 16, 0, 48}));
  EXPECT_EQ(r.LineHeights, (std::vector<int32_t>{16, 16, 16, 16}));
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 64);
  // An empty text keeps the previous lines.
  r.Text.clear();
  EXPECT_EQ(MeasureText(r, &w, &h), 4);
  EXPECT_EQ(w, 40);
}

// "A" takes one step and the three-byte character two, so it is absent at 2 and appears at 3. The
// colour code and icon together take three: the icon already shows at 4, but "B" has to wait until
// 7.
TEST_F(TextRendererTest, CostsDecideWhatIsShown) {
  FontHandleCache.IconHandles = {7};
  FontHandleCache.IconWidths = {24};
  FontHandleCache.IconHeights = {24};
  const std::string text = "A" + kWide + Code3(2, 1) + Icon(0) + "B";
  const struct {
    double progress;
    const char* shown;
  } cases[] = {{0, ""},
               {1, "A"},
               {2, "A"},
               {3, "A\xE3\x81\x82"},
               {4, "A\xE3\x81\x82#"},
               {6, "A\xE3\x81\x82#"},
               {7, "A\xE3\x81\x82#B"}};
  for (const auto& c : cases) {
    Show(text, c.progress);
    EXPECT_EQ(DrawnText(), c.shown) << c.progress;
  }
  // The colour code changed the colour of what follows.
  EXPECT_EQ(Drawn.front().Colour, 0x100u);
  EXPECT_EQ(Drawn.back().Colour, 0x101u);
  // The same text keeps the progress, another restarts it.
  r.Text = text;
  RenderText(r, false, 0.0, 1.0, 1.0);
  EXPECT_EQ(r.Progress, 7.0);
  r.Text = "B";
  RenderText(r, false, 0.0, 1.0, 1.0);
  EXPECT_EQ(r.Progress, 0.0);
}

// The first line is 40 wide and the second 20, which leaves 20 to share out: none, half or all of
// it goes before the second line. Each character is a draw of its own, so index 4 is that line's
// first "A".
TEST_F(TextRendererTest, AlignmentOffsetsFollowTheWidestLine) {
  const struct {
    uint8_t kind;
    double x;
  } cases[] = {{19, 0}, {20, 10}, {21, 20}};
  for (const auto& c : cases) {
    Show(Code(c.kind) + "ABAB\nAB", 100);
    ASSERT_EQ(Drawn.size(), 6u);
    EXPECT_EQ(Drawn[4].X, c.x) << int(c.kind);
    EXPECT_EQ(Drawn[4].Y, 16);
  }
}

// A wait code ends the pass even though the progress of 100 would cover the whole text, so "B"
// stays undrawn until the wait is over.
TEST_F(TextRendererTest, TimedWaitKeyWaitAndSpeedCap) {
  FrameDivisor = 2;
  Show("A" + Code(14) + "B", 100);
  EXPECT_EQ(DrawnText(), "A");
  EXPECT_EQ(r.WaitFrames, 16);
  // Passing the code again after the wait does not restart it.
  r.WaitFrames = 0;
  Drawn.clear();
  RenderText(r, true, 0.0, 1.0, 1.0);
  EXPECT_EQ(DrawnText(), "AB");
  EXPECT_EQ(r.WaitFrames, 0);

  Show("A" + Code(15) + "B", 100);
  EXPECT_EQ(DrawnText(), "A");
  EXPECT_EQ(r.KeyWait, 1);
  // In choice mode the key wait code is passed over, and both letters appear in one pass.
  r.ChoiceMode = 1;
  Show("B" + Code(15) + "A", 100);
  EXPECT_EQ(DrawnText(), "BA");
  EXPECT_EQ(r.KeyWait, 0);

  // A speed code at byte 2 caps the speed at 3 x 30 / 2 before typing.
  r.Speed = 240.0;
  r.Text = "AB" + Code3(12, 0);
  RenderText(r, false, 0.0, 1.0, 1.0);
  EXPECT_EQ(r.Speed, 45.0);
}

// A ruby no wider than its base is spread over equal slots, one draw per character: "A" over 20
// starts at (20 - 10) / 2 = 5. A wider one is a single draw centred on the base: "AAA" is 30 wide,
// so it starts at 10 - 15 = -5, left of the text.
TEST_F(TextRendererTest, RubyIsCentredOrSpreadInColourThirteen) {
  const std::string narrow = Code(9) + "AB,A]";
  Show(narrow, 100);
  ASSERT_EQ(DrawnText(), "ABA");
  EXPECT_EQ(Drawn[2].X, 5);  // one slot of twenty, a character of ten
  EXPECT_EQ(Drawn[2].Colour, 0x10Du);
  EXPECT_EQ(Drawn[2].Y, 16 - 8 - 16);
  Show(Code(9) + "AB,BA]", 100);
  EXPECT_EQ(DrawnText(), "ABBA");  // two slots of ten
  EXPECT_EQ(Drawn[3].X, 10);
  Show(Code(9) + "AB,AAA]A", 100);
  ASSERT_EQ(DrawnText(), "ABAAAA");
  EXPECT_EQ(Drawn[2].X, 10 - 15);      // one piece, centred
  EXPECT_EQ(Drawn[3].Colour, 0x100u);  // the text colour returns
  EXPECT_EQ(Drawn[3].X, 20);
  Show(Code(9) + "AB,]", 100);  // an empty ruby draws none
  EXPECT_EQ(DrawnText(), "AB");
}

// The ruby's top is the line's bottom less half its font size in units
// (two per pixel) and the base font size: a ruby size of n lifts it by n.
TEST_F(TextRendererTest, TheRubySizeIsSystemValue23AsEventsAndSavesLeaveIt) {
  const auto rubyTop = [this] {
    Show(Code(9) + "AB,A]", 100);
    EXPECT_EQ(DrawnText(), "ABA");
    // The fallback keeps Drawn[2] from being read when fewer draws were made, and no expected top
    // equals it.
    return Drawn.size() == 3 ? Drawn[2].Y : -1000.0;
  };
  ApplySystemVariableWrite(23, 12);  // an event's write
  EXPECT_EQ(rubyTop(), 16 - 12 - 16);
  ApplySystemVariableWrite(23, -4);  // clamped to 0
  EXPECT_EQ(rubyTop(), 16 - 0 - 16);

  ScreenState.SystemValues.Values[23] = 6;
  // The measuring pass comes first because its final position is what BeginWrite is given. The
  // value is then changed to 8, so a top computed from 6 can only come from the stream.
  SaveStream stream;
  stream.BeginMeasure();
  WriteScreenStateToSave(ScreenState, stream);
  stream.BeginWrite(stream.position);
  WriteScreenStateToSave(ScreenState, stream);
  ScreenState.SystemValues.Values[23] = 8;
  SaveStream reader;
  reader.BeginRead(stream.buffer);
  ASSERT_TRUE(ReadScreenStateFromSave(ScreenState, reader));
  EXPECT_EQ(rubyTop(), 16 - 6 - 16);
}

TEST_F(TextRendererTest, FontScale200HalvesTheGlyphAndDoublesTheScale) {
  FontHandleCache.FontScale = 200;
  Show("AB", 100);
  ASSERT_EQ(Drawn.size(), 2u);
  EXPECT_EQ(Drawn[0].Kind, "scaled");
  EXPECT_EQ(Drawn[0].ScaleX, 2.0);
  EXPECT_EQ(Drawn[1].X, 20);  // ten glyph pixels, drawn twice as large
  EXPECT_EQ(r.UnitFactor, 1);
  EXPECT_EQ(r.LineWidths[0], 40);
}

// The texts break off after the mark byte, inside the digits of a value, and in a ruby with
// neither comma nor bracket. Their lengths are passed explicitly, and reading must not run past
// them. With the font unusable, repeated passes still leave the error count at 1.
TEST_F(TextRendererTest, CutCodesEndThePassAndFailuresReportOnce) {
  for (const std::string& text :
       {std::string("A\x01", 2), std::string("A\x01\x06\x0c\x0e", 5), std::string("A\x01\x02\x09XY", 6)}) {
    Show(text, 100);
    EXPECT_EQ(DrawnText().substr(0, 1), "A");
    EXPECT_LE(r.ReadPosition, int32_t(text.size()));
  }
  FontIsUsable = false;
  Show("AB", 100);
  RenderText(r, true, 0.0, 1.0, 1.0);
  EXPECT_TRUE(Drawn.empty());
  EXPECT_EQ(LastRuntimeError.Count, 1);
}

// A refused name draws nothing but is still paid for, one step per byte and one for the bracket.
// "C:\x.png" has 8 bytes, so "A" is missing at 9 and appears at 10; the empty name needs 2.
TEST_F(TextRendererTest, ImageNamesOutsideTheGameAreRefusedAndCostTheirLength) {
  for (const char* name : {"../up.png", "/etc/x.png", "a/../../b.png", "C:\\x.png", ""}) {
    const std::string text = Code(23) + name + "]A";
    const double cost = double(std::string(name).size()) + 2;  // the name, "]" and "A"
    Show(text, cost - 1);
    EXPECT_EQ(DrawnText(), "") << name;
    Show(text, cost);
    EXPECT_EQ(DrawnText(), "A") << name;
  }
}

// The upper limit halves with the display scale: 300 becomes 128 at scale 1, and 90 becomes 64 at
// scale 2. The result for small sizes also depends on the version, as 5 becomes 7 under 210.
// DisplayScale is global, hence the reset at the end.
TEST(TextRendererSizes, NormalizeFontSizeByVersionAndScale) {
  const struct {
    int version, scale, n, want;
  } cases[] = {{250, 1, 2, 4}, {250, 1, 300, 128}, {210, 1, 5, 7},  {210, 1, 200, 128},
               {250, 2, 1, 2}, {250, 2, 90, 64},   {210, 2, 90, 64}};
  for (const auto& c : cases) {
    CurrentGameSettings.EditorVersion = c.version;
    DisplayScale = c.scale;
    EXPECT_EQ(NormalizeFontSize(c.n), c.want) << c.version << " " << c.scale << " " << c.n;
  }
  DisplayScale = 1;
}

}  // namespace

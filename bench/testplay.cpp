// The test-play tools beside the text work underneath them.
// vs_freetype_lines: UpdateDebugWindow with a 2000-byte debug text (40
// lines of Japanese and ASCII) and the repaint it causes, drawn into the
// window's surface, against the same lines drawn straight with FreeType
// into a buffer (FT_Load_Char and a bitmap copy per glyph).  Both kinds of
// work alternate in one loop; the ratio is taken of the medians.
// vs_plain_strings: a frame of the debug panel (20 running parallel common
// events, 100 loaded file names) drawn by DrawDebugOverlay, against the same
// strings drawn with one DrawStringToFontHandle each at the same places, on a
// font handle of the panel font's face, size and type.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <string>
#include <vector>

#include "bench/FrameTiming.h"
#include "bench/SpriteFrames.h"
#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/base/EngineGlobals.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/GraphicList.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/map/MapState.h"
#include "engine/presentation/Pictures.h"
#include "engine/presentation/SoundManager.h"
#include "engine/shell/TestPlayOverlay.h"
#include "engine/base/TextUtil.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/shell/DebugWindow.h"
#include "platform/user/User.h"

namespace {

// DebugLines builds this many lines and RefreshLines draws the same ones with FreeType, so both
// sides work on equal text.
constexpr int kLines = 40;
constexpr std::size_t kTextBytes = 2000;
constexpr int kPixelSize = 11;

// 40 lines of UTF-8 text, 2000 bytes with their CR LF ends.
std::string DebugLines() {
  std::string text;
  for (int i = 0; i < kLines; ++i) {
    std::string line = "[" + std::to_string(i) + "] 変数 v" + std::to_string(i) + " = ";
    while (line.size() + 2 < kTextBytes / kLines) line += (line.size() % 3 == 0) ? "値" : "x";
    // 48 is a multiple of 3, so the filling stops exactly there and this cut never splits a UTF-8
    // character. A line length not divisible by 3 could end in half a character.
    line.resize(kTextBytes / kLines - 2, ' ');
    text += line + "\r\n";
  }
  return text;
}

// Asks fontconfig for the file of the best match for a Japanese sans-serif font. An empty result
// means no match or a match without a file name.
std::string MatchedFontFile() {
  FcInit();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* name = nullptr;
  // The name points into the match pattern, so it is copied into the string before the pattern is
  // destroyed.
  if (match && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch) file = reinterpret_cast<char*>(name);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

// The lines drawn glyph by glyph into a buffer of the window's text width.
void DrawWithFreeType(FT_Face face, const std::vector<std::u16string>& lines, std::vector<unsigned char>& buffer,
                      int width, int lineHeight) {
  // The buffer holds one byte per pixel, row after row, so its height follows from its size. The
  // width must be above 0.
  const int height = static_cast<int>(buffer.size()) / width;
  for (std::size_t row = 0; row < lines.size(); ++row) {
    int pen = 0;
    for (char16_t code : lines[row]) {
      // A character that fails to load is left out and does not move the pen.
      if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot slot = face->glyph;
      // bitmap_top counts upwards from the baseline, which lies 11 pixels below the top of the
      // row. In row 2 with a line height of 13, a glyph with bitmap_top 9 starts at 26 + 11 - 9 =
      // 28.
      const int top = static_cast<int>(row) * lineHeight + kPixelSize - slot->bitmap_top;
      for (unsigned y = 0; y < slot->bitmap.rows; ++y)
        for (unsigned x = 0; x < slot->bitmap.width; ++x) {
          const int px = pen + slot->bitmap_left + static_cast<int>(x), py = top + static_cast<int>(y);
          // Clips at each pixel, because bitmap_left can be negative and long lines run past the
          // right edge.
          if (px < 0 || py < 0 || px >= width || py >= height) continue;
          // Rows of the glyph bitmap are pitch bytes apart, which can be more than its width.
          // Values from 128 up set the pixel and lower ones leave it, so the result has no grey
          // levels.
          if (slot->bitmap.buffer[y * static_cast<unsigned>(slot->bitmap.pitch) + x] >= 128)
            buffer[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)] = 1;
        }
      // The advance is in 1/64 pixel: 704 >> 6 moves the pen by 11.
      pen += static_cast<int>(slot->advance.x >> 6);
    }
  }
}

// Sets up the font, the debug window and the split lines first, so that the loop times only the
// refresh and the FreeType drawing.
void RefreshLines(benchmark::State& state) {
  const std::string file = MatchedFontFile();
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // The order matters: each step runs only when the one before it has succeeded, and the face
  // needs the library.
  if (file.empty() || FT_Init_FreeType(&library) != 0 || FT_New_Face(library, file.c_str(), 0, &face) != 0) {
    state.SkipWithError("no Japanese font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, kPixelSize);
  OpenDebugWindow(nullptr);
  HWND dialog = DebugWindowHandle();
  if (!dialog) {
    state.SkipWithError("no debug window");
    return;
  }
  const std::string text = DebugLines();
  std::vector<std::u16string> lines;
  // Each line ends in CR LF, so the search always finds an end. The position goes 0, 50, 100 and
  // stops at 2000, the size of the text.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(Utf8ToWide(text.substr(at, end - at)));
    at = end + 2;
  }
  RECT client{0, 0, 0, 0};
  GetClientRect(dialog, &client);
  std::vector<unsigned char> buffer(static_cast<std::size_t>(client.right) * static_cast<std::size_t>(client.bottom));
  std::vector<double> ours, freetype;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    DebugText = text;
    DebugTextChanged = 1;
    UpdateDebugWindow();
    // UpdateWindow has a pending paint handled at once instead of leaving it to the message loop,
    // so the repaint falls inside the measured time.
    UpdateWindow(dialog);
    ours.push_back(bench::Seconds(start));
    start = std::chrono::steady_clock::now();
    // Clearing the buffer is timed as part of the FreeType side; without it the pixels of the last
    // pass would remain.
    std::fill(buffer.begin(), buffer.end(), 0);
    DrawWithFreeType(face, lines, buffer, static_cast<int>(client.right), kPixelSize + 2);
    // Keeps the compiler from dropping drawing whose result is never read.
    benchmark::DoNotOptimize(buffer.data());
    freetype.push_back(bench::Seconds(start));
  }
  const double a = bench::Median(ours), b = bench::Median(freetype);
  state.counters["refresh_ms"] = a * 1000;
  state.counters["freetype_lines_ms"] = b * 1000;
  // Above 1 the window refresh is the slower side: 4 ms against 2 ms gives 2. A zero median gives
  // 0 instead of a division by zero.
  state.counters["vs_freetype_lines"] = b > 0 ? a / b : 0;
  CloseDebugWindow();
  // The face goes before its library, since FT_Done_FreeType also destroys the faces still open in
  // it.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(RefreshLines)->Unit(benchmark::kMillisecond)->MinTime(1.0);

struct PlacedText {
  int x, y;
  std::string text;
  unsigned color;
};
// Filled by NotePlaced in one untimed overlay draw, then replayed by the plain side of DebugPanel.
std::vector<PlacedText> g_Placed;

// Stands in for OverlayDrawText and records instead of drawing. The text is copied, so an entry
// does not depend on the caller's buffer; the last argument is dropped.
int NotePlaced(int x, int y, const char* text, unsigned color, unsigned) {
  g_Placed.push_back({x, y, text, color});
  return 0;
}

// Fills the lists the panel shows: 20 running events and 34 + 33 + 33 = 100 names. The
// interpreters keep a pointer to the given commands, which must therefore outlive every draw of
// the overlay.
void FillPanelData(std::vector<EventCommand>& commands) {
  CurrentMap.ParallelCommonEvents.clear();
  for (int i = 0; i < 20; ++i) {
    ParallelCommonEventSlot& slot = CurrentMap.ParallelCommonEvents.emplace_back();
    slot.CommonEventIndex = i;
    EventInterpreter& interp = *slot.Running.emplace_back(std::make_unique<EventInterpreter>());
    interp.commonEvent = i;
    interp.commands = &commands;
    interp.pc = i;
  }
  for (int i = 0; i < 34; ++i) PictureImageCache.cachedNames.push_back("Picture/picture" + std::to_string(i) + ".png");
  for (int i = 0; i < 33; ++i) SoundManager.HandleByPath["Data/SE/sound" + std::to_string(i) + ".ogg"] = i + 1;
  for (int i = 0; i < 33; ++i) LoadedGraphics.NameIndex["CharaChip/sprite" + std::to_string(i) + ".png"] = i;
}

// Draws the overlay once to collect its strings, then times the overlay and those strings in turn,
// each on freshly cleared targets.
void DebugPanel(benchmark::State& state) {
  ViRer::Graphics_ResetSettings();
  ViRer::ChangeWindowMode(1);
  if (ViRer::Window_CreateMainWindow() != 0 || ViRer::InitializeGraphicsSystem() != 0) {
    state.SkipWithError("no graphics device");
    return;
  }
  // 65001 is the code page number of UTF-8, the encoding of the narrow strings passed to the
  // drawing calls.
  ViRer::SelectNarrowCharCode(65001);
  UiLanguage = 0;
  ScreenWidth = 640;
  ScreenHeight = 480;
  TestPlay = 1;
  std::vector<EventCommand> commands(1);
  FillPanelData(commands);
  // The strings of one frame and their places.
  TestPlayOverlayMode = 1;
  // The draw function is swapped for a single frame and put back before the loop. Left in place,
  // the recorder would make the timed overlay collect strings instead of drawing them.
  int (*draw)(int, int, const char*, unsigned, unsigned) = OverlayDrawText;
  OverlayDrawText = &NotePlaced;
  DrawDebugOverlay(1.0f);
  OverlayDrawText = draw;
  // Made once before the loop, so creating the font is not part of any sample.
  const int font = ViRer::CreateFontToHandle(GetMessageTextUtf8(u"Meiryo"), 11, 5, 2, -1, 0, 0, -1);
  std::vector<double> panel, plain;
  for (auto _ : state) {
    ViRer::Graphics_D3D11_ClearDrawTargets();
    auto start = std::chrono::steady_clock::now();
    DrawDebugOverlay(1.0f);
    // The wait comes before the clock is read and so counts in the sample; the plain side waits in
    // the same way.
    WaitForFrame();
    panel.push_back(Seconds(start));
    ViRer::Graphics_D3D11_ClearDrawTargets();
    start = std::chrono::steady_clock::now();
    for (const PlacedText& t : g_Placed) ViRer::DrawStringToFontHandle(t.x, t.y, t.text.c_str(), t.color, font, 0, 0);
    WaitForFrame();
    plain.push_back(Seconds(start));
  }
  EndPlainStringsBench(state, panel, plain);
}
BENCHMARK(DebugPanel)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

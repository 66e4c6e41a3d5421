// Strings through the font module beside the work underneath them.
// vs_prerendered_quads: a warm 40-character Japanese line drawn 1000 times a
// frame, against DrawGraphPart of the same cache cells at the same places.
// vs_platform_glyphs: the first draw of 2000 distinct characters in lines of
// 250 (font creation included), against asking the platform for the same
// glyph bitmaps alone.  Both kinds of work alternate in one loop; the ratios
// are taken of the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/FrameTiming.h"
#include "Source/Library/Main/VrFont_Internal.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GDI.h"

namespace {

// 2000 characters in lines of 250 make eight draw calls for each first-draw pass.
constexpr int kLineLength = 40, kLinesPerFrame = 1000, kDistinct = 2000, kDistinctLine = 250;

bool StartGraphics() {
  ViRer::Graphics_ResetSettings();
  ViRer::ChangeWindowMode(1);
  return ViRer::Window_CreateMainWindow() == 0 && ViRer::InitializeGraphicsSystem() == 0;
}

void StopGraphics() {
  ViRer::TerminateGraphicsSystem();
  ViRer::Window_DestroyMainWindow();
}

// Kanji and kana from U+4E00 and U+3041 on.
std::u16string Japanese(int count, int from) {
  // Every fifth character is kana, the rest kanji: with from 0, index 3 gives U+4E03 and index 4
  // gives U+3045. The kana offset wraps at 80, while the kanji offset keeps growing with the
  // index.
  std::u16string text;
  for (int i = 0; i < count; ++i) text += char16_t(i % 5 == 4 ? 0x3041 + (from + i) % 80 : 0x4E00 + from + i);
  return text;
}

void WarmLine(benchmark::State& state) {
  if (!StartGraphics()) {
    state.SkipWithError("no graphics device");
    return;
  }
  const int font = ViRer::CreateFontToHandle("ＭＳ ゴシック", 16, 6, ViRer::VR_FONTTYPE_NORMAL, 1, 0, 0, -1);
  ViRer::FONT_HANDLE_RECORD* record = ViRer::GetFontHandleRecord(font);
  const std::u16string line = Japanese(kLineLength, 0);
  // This untimed draw makes the line warm, so the loop below does not charge glyph creation to the
  // text side.
  ViRer::DrawWideStringToFontHandle(0, 0, line.c_str(), -1, 0xFFFFFF, font, 0, 0);
  // The cells of the line, and where each glyph lands.
  struct Cell {
    int x, y, sx, sy, w, h;
  };
  std::vector<Cell> cells;
  int pen = 0;
  // The same cell size serves as column and row pitch, and the glyph starts one pixel inside its
  // cell: with a size of 18, column 2 begins at x = 2 * 18 + 1 = 37.
  const int cell = record->Metrics.MaxWidth;
  for (char16_t c : line) {
    // Looking the glyphs up here, outside the timed loop, leaves only the drawing calls on the
    // quad side.
    const ViRer::FONT_GLYPH_SLOT* g = ViRer::FindOrCacheGlyph(record, c, 0, nullptr, nullptr, nullptr, 1, 0);
    cells.push_back(
        {pen + g->XOffset, g->YOffset, g->CellColumn * cell + 1, g->CellRow * cell + 1, g->Width, g->Height});
    // The pen moves by the advance, not the bitmap width; XOffset shifts only the glyph being
    // placed.
    pen += g->Advance;
  }
  std::vector<double> text, quads;
  for (auto _ : state) {
    // Each side clears the targets before its clock starts, so the clear calls stay outside both
    // timed spans.
    ViRer::Graphics_D3D11_ClearDrawTargets();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kLinesPerFrame; ++i)
      ViRer::DrawWideStringToFontHandle(0, i % 460, line.c_str(), -1, 0xFFFFFF, font, 0, 0);
    // The wait lies inside the timed span on both sides, so its cost is in both medians.
    WaitForFrame();
    text.push_back(Seconds(start));
    ViRer::Graphics_D3D11_ClearDrawTargets();
    start = std::chrono::steady_clock::now();
    // Full brightness matches the white 0xFFFFFF that the text side passes as its colour.
    ViRer::SetDrawBrightnessRGB(255, 255, 255);
    for (int i = 0; i < kLinesPerFrame; ++i)
      for (const Cell& c : cells)
        ViRer::DrawGraphPart(c.x, i % 460 + c.y, c.sx, c.sy, c.w, c.h, record->CacheGraph, 1, 0, 0);
    WaitForFrame();
    quads.push_back(Seconds(start));
  }
  const double a = Median(text), b = Median(quads);
  state.counters["text_frame_ms"] = a * 1000;
  state.counters["quads_frame_ms"] = b * 1000;
  state.counters["vs_prerendered_quads"] = b > 0 ? a / b : 0;
  StopGraphics();
}
BENCHMARK(WarmLine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void FirstDraw(benchmark::State& state) {
  if (!StartGraphics()) {
    state.SkipWithError("no graphics device");
    return;
  }
  // This is set before the loop creates its fonts, with room asked for all the characters one pass
  // draws; the setting is global and goes back to 0 at the end.
  ViRer::SetFontCacheCharCount(kDistinct);
  const std::u16string all = Japanese(kDistinct, 0);
  HFONT platform = CreateFontW(16, 0, 0, 0, 600, 0, 0, 0, 128, 0, 0, 3, 1, u"ＭＳ ゴシック");
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, platform);
  std::vector<unsigned char> buffer(1 << 16);
  std::vector<double> library, glyphs;
  for (auto _ : state) {
    ViRer::Graphics_D3D11_ClearDrawTargets();
    auto start = std::chrono::steady_clock::now();
    // A new font in each iteration, deleted after the clock is read, puts creation in the measured
    // time and deletion outside it.
    const int font = ViRer::CreateFontToHandle("ＭＳ ゴシック", 16, 6, ViRer::VR_FONTTYPE_NORMAL, 1, 0, 0, -1);
    for (int at = 0; at < kDistinct; at += kDistinctLine)
      ViRer::DrawWideStringToFontHandle(0, at / 10, all.c_str() + at, kDistinctLine, 0xFFFFFF, font, 0, 0);
    WaitForFrame();
    library.push_back(Seconds(start));
    ViRer::DeleteFontToHandle(font);
    start = std::chrono::steady_clock::now();
    // MAT2 holds fixed-point values with the fraction first, so {0, 1} is 1.0 and the glyphs are
    // not transformed.
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    for (char16_t c : all) {
      GLYPHMETRICS gm{};
      // With no buffer the call returns the byte count needed; the second call then fetches the
      // bitmap. A failed query, or a glyph above 65,536 bytes, is not fetched.
      const DWORD size = GetGlyphOutlineW(dc, c, GGO_BITMAP, &gm, 0, nullptr, &identity);
      if (size != GDI_ERROR && size <= buffer.size())
        GetGlyphOutlineW(dc, c, GGO_BITMAP, &gm, size, buffer.data(), &identity);
    }
    glyphs.push_back(Seconds(start));
  }
  const double a = Median(library), b = Median(glyphs);
  state.counters["library_ms"] = a * 1000;
  state.counters["platform_glyphs_ms"] = b * 1000;
  state.counters["vs_platform_glyphs"] = b > 0 ? a / b : 0;
  // The font must be deselected before it is deleted, so the DC gets its earlier object back
  // first.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(platform);
  ViRer::SetFontCacheCharCount(0);
  StopGraphics();
}
BENCHMARK(FirstDraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

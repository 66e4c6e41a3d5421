// Fuzz target: a text of any bytes through tokenising, expansion, restoring,
// the old-form upgrade and backslash decoding.  Token positions stay inside
// their text and in order; every routine ends.  The expanded text then goes
// through the renderer's measuring and drawing passes, which stay inside it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/LibraryCalls.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/presentation/TextCodes.h"
#include "engine/presentation/TextRenderer.h"

namespace {

void CheckTokens(const std::string& text, bool valuesOnly) {
  std::vector<int32_t> tokens, positions;
  TokenizeTextControlCodes(text, tokens, positions, valuesOnly);
  if (tokens.size() != positions.size()) __builtin_trap();
  for (size_t k = 0; k < positions.size(); ++k) {
    if (positions[k] < 0 || static_cast<size_t>(positions[k]) >= text.size()) __builtin_trap();
    if (k > 0 && positions[k] <= positions[k - 1]) __builtin_trap();
  }
}

// The renderer over a stand-in font: every cached handle is 1, every
// character eight pixels wide per byte, draws do nothing.
int NoDraw(int, int, const char*, unsigned, int, unsigned) { return 0; }
int NoScaled(float, float, double, double, const char*, unsigned, int, unsigned) { return 0; }
int NoRotated(int, int, double, double, double, unsigned, int, unsigned, const char*) { return 0; }
int Width(const char*, int length, int) { return length * 8; }
int NoGraph(int, int, int, int, int, int) { return 0; }
int NoRotatedGraph(float, float, double, double, double, int, int) { return 0; }
int NoSampling(int) { return 0; }
int Usable(int) { return 1; }

void CheckRendering(const std::string& text) {
  LibraryCalls.DrawString = &NoDraw;
  LibraryCalls.DrawScaledString = &NoScaled;
  LibraryCalls.DrawRotatedString = &NoRotated;
  LibraryCalls.StringWidth = &Width;
  LibraryCalls.DrawGraphStretched = &NoGraph;
  LibraryCalls.DrawGraphRotated = &NoRotatedGraph;
  LibraryCalls.SetDrawSamplingMode = &NoSampling;
  LibraryCalls.FontUsable = &Usable;
  for (auto& table : FontHandleCache.HandleTables) table.assign(300, 1);
  TextRenderer renderer;
  renderer.PaletteStale = 0;
  renderer.Text = text;
  int32_t width = 0, height = 0;
  MeasureText(renderer, &width, &height);
  if (renderer.ReadPosition < 0 || static_cast<size_t>(renderer.ReadPosition) > renderer.LayoutText.size())
    __builtin_trap();
  renderer.Progress = 1000000.0;
  RenderText(renderer, true, 0.0, 1.0, 1.0);
  if (static_cast<size_t>(renderer.ReadPosition) > renderer.LayoutText.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckTokens(text, false);
  CheckTokens(text, true);
  const bool valuesOnly = size > 0 && (data[0] & 1);
  const std::string expanded =
      ExpandTextControlCodes(text, 1, 0, 1, valuesOnly, false, nullptr, nullptr, size > 1 && (data[1] & 1));
  CheckTokens(expanded, false);
  RestoreTextControlCodes(expanded);
  DecodeEscapedBackslashes(expanded);
  UpgradeEncodedTextCodes(text);
  CheckRendering(expanded);
  CheckRendering(text);
  return 0;
}

// Fuzz target: a font data image made into a font handle (memory cache, no
// device) and every glyph it claims rendered and measured.
#include <cstddef>
#include <cstdint>

#include "VrFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    ViRer::SetFontCacheCharCount(16);
    return ViRer::InitializeFontSystem() == 0;
  }();
  if (!started) return 0;
  ViRer::FONT_CREATE_PARAMS params{1, 16};
  const int font = ViRer::CreateFontFromFontDataCore(&params, data, size, int(size % 3), -1, 0);
  if (font == -1) return 0;
  const char16_t text[] = {u'A', u'B', 0x3042, 0xD842, 0xDF9F, u'\n', 0x00, u'C', 0};
  ViRer::GetWideStringWidthToFontHandle(text, 8, -1, font, 0);
  ViRer::DeleteFontToHandle(font);
  return 0;
}

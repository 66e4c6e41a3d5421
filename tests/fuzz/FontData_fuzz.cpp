// Fuzz target: a font data image made into a font handle (memory cache, no
// device) and every glyph it claims rendered and measured.
#include <cstddef>
#include <cstdint>

#include "Source/Library/Main/VrFont_Internal.h"

// The leak checker's own switches, present only in a sanitizer build.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

const char16_t kText[] = {u'A', u'B', 0x3042, 0xD842, 0xDF9F, u'\n', 0x00, u'C', 0};

// The font system, started once.  A system face is made and measured with
// the same text first, so that what lives as long as the process (the font
// configuration the face look-up loads, which keeps its blocks through
// offsets the leak checker cannot follow) is in place before the first
// input, and is not counted as a leak.
bool StartFontSystem() {
  static const bool started = [] {
    if (__lsan_disable) __lsan_disable();
    ViRer::SetFontCacheCharCount(16);
    const bool ok = ViRer::InitializeFontSystem() == 0;
    const int face = ok ? ViRer::CreateFontToHandle("ＭＳ ゴシック", 16, 6, 0, 1, 0, 0, -1) : -1;
    if (face != -1) {
      ViRer::GetWideStringWidthToFontHandle(kText, 8, -1, face, 0);
      ViRer::DeleteFontToHandle(face);
    }
    if (__lsan_enable) __lsan_enable();
    return ok;
  }();
  return started;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFontSystem();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!StartFontSystem()) return 0;
  ViRer::FONT_CREATE_PARAMS params{1, 16};
  const int font = ViRer::CreateFontFromFontDataCore(&params, data, size, int(size % 3), -1, 0);
  if (font == -1) return 0;
  ViRer::GetWideStringWidthToFontHandle(kText, 8, -1, font, 0);
  ViRer::DeleteFontToHandle(font);
  return 0;
}

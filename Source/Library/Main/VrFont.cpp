// The font module's start and end.
#include "VrFont.h"

namespace ViRer {

namespace {

int g_FontStarted = 0;

int TerminateFontHandleRecord(HandleHeader* header) {
  auto* font = reinterpret_cast<FONT_HANDLE_RECORD*>(header);
  if (font->DeletedFlag) *font->DeletedFlag = 1;
  return 0;
}

}  // namespace

int InitializeFontSystem() {
  if (g_FontStarted) return -1;
  if (RegisterHandleType(FONT_HANDLE_TYPE, sizeof(FONT_HANDLE_RECORD), FONT_HANDLE_MAX, nullptr,
                         &TerminateFontHandleRecord, nullptr, u"Font") != 0)
    return -1;
  g_FontStarted = 1;
  return 0;
}

int TerminateFontSystem() {
  if (!g_FontStarted) return -1;
  UnregisterHandleType(FONT_HANDLE_TYPE);
  g_FontStarted = 0;
  return 0;
}

int IsFontSystemStarted() { return g_FontStarted; }

}  // namespace ViRer

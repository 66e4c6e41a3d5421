// Text shaping over HarfBuzz with the FreeType face of the selected font.
#include "platform/usp10/Usp10.h"

#include <hb-ft.h>
#include <hb.h>

#include <iterator>

#include "platform/gdi/GDI_FontInternal.h"
#include "platform/module/Module.h"

HRESULT WINAPI ScriptItemize(const WCHAR* text, int length, int maxItems, const SCRIPT_CONTROL*, const SCRIPT_STATE*,
                             SCRIPT_ITEM* items, int* itemCount) {
  // Two entries are needed even for one item, because the closing item is written as well;
  // itemCount leaves it out.
  if (!text || length <= 0 || maxItems < 2 || !items || !itemCount) return E_INVALIDARG;
  items[0] = SCRIPT_ITEM{0, {}};
  // The closing item lets a caller take an item's length as the next iCharPos minus its own.
  items[1] = SCRIPT_ITEM{length, {}};
  *itemCount = 1;
  return S_OK;
}

HRESULT WINAPI ScriptShape(HDC dc, void**, const WCHAR* text, int length, int maxGlyphs, SCRIPT_ANALYSIS*, WORD* glyphs,
                           WORD* clusters, SCRIPT_VISATTR* attributes, int* glyphCount) {
  GdiFont* font = Gdi_ContextFont(dc);
  if (!font || !text || length <= 0 || !glyphs || !glyphCount) return E_INVALIDARG;
  // This font holds its own reference to the FreeType face, given back by hb_font_destroy below.
  hb_font_t* shaper = hb_ft_font_create_referenced(font->main->face);
  hb_buffer_t* buffer = hb_buffer_create();
  // Added as UTF-16, so the cluster values that come back are indexes into text.
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text), length, 0, length);
  // Direction, script and language are guessed from the characters; the caller's analysis is not
  // consulted.
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(shaper, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  HRESULT result = S_OK;
  // Nothing is written when the glyphs do not fit, not even the count, so a caller has to retry
  // with larger arrays.
  if (int(count) > maxGlyphs) {
    result = E_OUTOFMEMORY;
  } else {
    for (unsigned i = 0; i < count; ++i) {
      // After shaping, codepoint holds a glyph index of the font, no longer a character.
      glyphs[i] = WORD(info[i].codepoint);
      if (attributes) attributes[i] = SCRIPT_VISATTR{};
    }
    if (clusters)
      for (int c = 0; c < length; ++c) {
        WORD first = 0;
        for (unsigned i = 0; i < count; ++i)
          if (int(info[i].cluster) <= c) first = WORD(i);
        clusters[c] = first;
      }
    *glyphCount = int(count);
  }
  hb_buffer_destroy(buffer);
  hb_font_destroy(shaper);
  return result;
}

const PlatformModuleExport* Usp10_ModuleExports(std::size_t* count) {
  static const PlatformModuleExport kExports[] = {
      {"usp10.dll", "ScriptItemize", PlatformModule_Proc(&ScriptItemize)},
      {"usp10.dll", "ScriptShape", PlatformModule_Proc(&ScriptShape)},
  };
  *count = std::size(kExports);
  // The table is static, so the caller must not free it.
  return kExports;
}

// The part of Uniscribe that the font system uses: one item for the whole
// text and the glyphs of a run shaped with HarfBuzz over the font selected
// into the device context (variation sequences included).
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"

struct SCRIPT_CONTROL {
  DWORD flags;
};
struct SCRIPT_STATE {
  WORD flags;
};
struct SCRIPT_ANALYSIS {
  WORD flags;
  SCRIPT_STATE s;
};
struct SCRIPT_ITEM {
  int iCharPos;
  SCRIPT_ANALYSIS a;
};
struct SCRIPT_VISATTR {
  WORD flags;
};

inline constexpr HRESULT USP_E_SCRIPT_NOT_IN_FONT = static_cast<HRESULT>(0x80040200u);

// One item from 0 and the closing item at the length; E_INVALIDARG for no
// text or room for fewer than 2 items.
HRESULT WINAPI ScriptItemize(const WCHAR* text, int length, int maxItems, const SCRIPT_CONTROL* control,
                             const SCRIPT_STATE* state, SCRIPT_ITEM* items, int* itemCount);
// The glyph indexes of the run in the context's font, the first glyph of
// each character's cluster in clusters; E_OUTOFMEMORY when more than
// maxGlyphs glyphs result.  The cache is not used.
HRESULT WINAPI ScriptShape(HDC dc, void** cache, const WCHAR* text, int length, int maxGlyphs,
                           SCRIPT_ANALYSIS* analysis, WORD* glyphs, WORD* clusters, SCRIPT_VISATTR* attributes,
                           int* glyphCount);

struct PlatformModuleExport;
const PlatformModuleExport* Usp10_ModuleExports(std::size_t* count);

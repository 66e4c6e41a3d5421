// The objects behind font handles: a FreeType face sized from the font's
// description, with the Japanese gothic face beside it for the characters
// the face lacks.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Font.h"

inline constexpr DWORD kGdiFontMagic = 0x544E4647;  // "GFNT"

// One opened face at one size.
struct GdiFace {
  FT_Face face = nullptr;
  double em = 0;  // pixels per em
  bool syntheticBold = false;
  bool syntheticOblique = false;
  ~GdiFace();
};

struct GdiFont {
  DWORD magic = kGdiFontMagic;
  LOGFONTW request{};  // as asked; the face name is never replaced
  std::unique_ptr<GdiFace> main;
  std::unique_ptr<GdiFace> fallback;  // null when the main face is the fallback face
  TEXTMETRICW metrics{};
  std::vector<KERNINGPAIR> kerning;  // read on first request
  bool kerningRead = false;
};

GdiFont* Gdi_Font(HGDIOBJ object);
// The font of the context (its own default font before one is selected).
GdiFont* Gdi_ContextFont(HDC dc);
// Swaps the context's font; the one it replaces.
HGDIOBJ Gdi_SelectFont(HDC dc, GdiFont* font);
void Gdi_DeleteFont(GdiFont* font);
int Gdi_FontObjectInfo(GdiFont* font, int size, void* buffer);

// The face holding the character (the main face, else the fallback face,
// else the main face's missing glyph) and the glyph index in it.
struct GdiGlyphRef {
  GdiFace* face;
  FT_UInt index;
};
GdiGlyphRef Gdi_FindGlyph(GdiFont* font, FT_ULong code);
// Loads the glyph into the face's slot, with the synthetic bold and oblique
// forms applied, rendered as one bit (mono) or 256 levels; false on failure.
bool Gdi_LoadGlyph(const GdiGlyphRef& glyph, bool mono);
// The advance of a loaded glyph in whole pixels.
int Gdi_GlyphAdvance(const GdiGlyphRef& glyph);

// ---- face resolution (GDI_FontMatch.cpp)
FT_Library Gdi_FreeType();
struct GdiFaceFile {
  std::string path;
  int index = 0;
  bool bold = false;    // the file's own weight is bold
  bool italic = false;  // the file's own slant is italic or oblique
};
// The file for a face name (aliases first, then fontconfig's families)
// and character set; the Japanese gothic default for unknown faces of the
// default and Shift-JIS sets and for an empty name; empty when none.
GdiFaceFile Gdi_ResolveFace(const std::u16string& face, int charSet, int weight, bool italic);
// The family names known for a character set (fontconfig's families of its
// language, and every alias whose target is installed), without repeats.
std::vector<std::u16string> Gdi_ListFamilies(int charSet);
// 1 when the name is an installed family or an alias whose target is.
bool Gdi_IsFamilyInstalled(const std::u16string& face, int charSet);
// Decodes UTF-16 into code points (a lone surrogate stands for itself).
std::vector<char32_t> Gdi_CodePoints(const WCHAR* text, int length);

// Face names to font files: the alias table of the faces that games and the
// library name, then fontconfig's own families, with the files that
// AddFontResourceExW added as application fonts.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/gdi/FontResource.h"
#include "platform/gdi/GDI_FontInternal.h"

namespace {

// Slots left out of targets are null, and InstalledTarget skips them. FindAlias takes the first
// entry whose name matches.
struct FaceAlias {
  const char* name;        // UTF-8, compared without case
  const char* targets[3];  // families tried in turn
};

// The family Gdi_ResolveFace turns to when a name is empty or leads to nothing installed.
constexpr const char* kJapaneseGothic = "IPAGothic";

// Fixed faces go to the fixed IPA faces, proportional ones to the P faces.
const FaceAlias kAliases[] = {
    {"ＭＳ ゴシック", {"IPAGothic"}},
    {"MS Gothic", {"IPAGothic"}},
    {"ＭＳ Ｐゴシック", {"IPAPGothic"}},
    {"MS PGothic", {"IPAPGothic"}},
    {"MS UI Gothic", {"IPAPGothic"}},
    // The dialog face of the system's Japanese form.
    {"MS Shell Dlg", {"IPAPGothic"}},
    {"ＭＳ 明朝", {"IPAMincho"}},
    {"MS Mincho", {"IPAMincho"}},
    {"ＭＳ Ｐ明朝", {"IPAPMincho"}},
    {"MS PMincho", {"IPAPMincho"}},
    {"Meiryo", {"IPAPGothic"}},
    {"メイリオ", {"IPAPGothic"}},
    {"Meiryo UI", {"IPAPGothic"}},
    {"Yu Gothic", {"IPAPGothic"}},
    {"游ゴシック", {"IPAPGothic"}},
    {"Yu Gothic UI", {"IPAPGothic"}},
    {"Yu Mincho", {"IPAPMincho"}},
    {"游明朝", {"IPAPMincho"}},
    {"HGｺﾞｼｯｸM", {"IPAGothic"}},
    {"HG丸ｺﾞｼｯｸM-PRO", {"IPAPGothic"}},
    {"Malgun Gothic", {"Noto Sans CJK KR"}},
    {"맑은 고딕", {"Noto Sans CJK KR"}},
    {"Gulim", {"Noto Sans CJK KR"}},
    {"굴림", {"Noto Sans CJK KR"}},
    {"Dotum", {"Noto Sans CJK KR"}},
    {"Batang", {"Noto Serif CJK KR"}},
    {"SimSun", {"Noto Serif CJK SC"}},
    {"宋体", {"Noto Serif CJK SC"}},
    {"SimSun-ExtB", {"Noto Serif CJK SC"}},
    {"NSimSun", {"Noto Serif CJK SC"}},
    {"SimHei", {"Noto Sans CJK SC"}},
    {"Microsoft YaHei", {"Noto Sans CJK SC"}},
    {"MingLiU", {"Noto Serif CJK TC"}},
    {"PMingLiU", {"Noto Serif CJK TC"}},
    {"Microsoft JhengHei", {"Noto Sans CJK TC"}},
    {"Arial", {"Liberation Sans", "DejaVu Sans"}},
    {"Helvetica", {"Liberation Sans", "DejaVu Sans"}},
    {"Segoe UI", {"Liberation Sans", "DejaVu Sans"}},
    {"Tahoma", {"Liberation Sans", "DejaVu Sans"}},
    {"Verdana", {"DejaVu Sans", "Liberation Sans"}},
    {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
    {"Times New Roman", {"Liberation Serif", "DejaVu Serif"}},
    {"Georgia", {"Liberation Serif", "DejaVu Serif"}},
    {"Courier New", {"Liberation Mono", "DejaVu Sans Mono"}},
    {"Consolas", {"Liberation Mono", "DejaVu Sans Mono"}},
};

// fontconfig's language of a Windows character set; null for every language.
const char* LanguageOf(int charSet) {
  // Any set not named here, DEFAULT_CHARSET included, gives null, which leaves font lists
  // unfiltered.
  switch (charSet) {
    case SHIFTJIS_CHARSET: return "ja";
    case HANGUL_CHARSET: return "ko";
    case GB2312_CHARSET: return "zh-cn";
    case CHINESEBIG5_CHARSET: return "zh-tw";
    case ANSI_CHARSET: return "en";
    default: return nullptr;
  }
}

// Code points take one to four bytes, split at 0x80, 0x800 and 0x10000. U+660E falls in the
// three-byte range and becomes E6 98 8E. A lone surrogate, passed through by Gdi_CodePoints, is
// written as three bytes as well.
std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char32_t c : Gdi_CodePoints(text.data(), static_cast<int>(text.size()))) {
    if (c < 0x80)
      out += char(c);
    else if (c < 0x800)
      out += char(0xC0 | c >> 6), out += char(0x80 | (c & 63));
    else if (c < 0x10000)
      out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 63)), out += char(0x80 | (c & 63));
    else
      out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 63)), out += char(0x80 | (c >> 6 & 63)),
          out += char(0x80 | (c & 63));
  }
  return out;
}

std::u16string Utf16(const char* text) {
  std::u16string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    char32_t c = *p;
    // The lead byte tells how many continuation bytes follow, and the mask on the next line strips
    // its length bits.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    c &= extra == 3 ? 7 : extra == 2 ? 15 : extra == 1 ? 31 : 127;
    ++p;
    // Stops at the first byte that is not a continuation, so a sequence cut short by the
    // terminating zero doesn't carry the pointer past it.
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) c = c << 6 | (*p & 63);
    // Above the BMP the value is split into two surrogates: U+1F600 gives 0xD83D and 0xDE00. The
    // low half needs no subtraction, since 0x10000 has its low ten bits clear.
    if (c >= 0x10000)
      out += char16_t(0xD800 + ((c - 0x10000) >> 10)), out += char16_t(0xDC00 + (c & 0x3FF));
    else
      out += char16_t(c);
  }
  return out;
}

// Case is ignored, so "ms gothic" finds "MS Gothic", but full-width and half-width spellings stay
// different names; the alias table lists both.
bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The lock guards the other two fields. appFiles is the list last handed to fontconfig, which
// Config compares with the current one.
struct FontConfigState {
  std::mutex lock;
  FcConfig* config = nullptr;
  std::vector<std::string> appFiles;
};
FontConfigState& State() {
  // Never deleted, so it can still be used while other static objects are being destroyed at exit.
  static FontConfigState* state = new FontConfigState;
  return *state;
}

// The configuration with the added files as application fonts (rebuilt when
// the list changed).  Called with the lock held.
FcConfig* Config() {
  FontConfigState& s = State();
  // A failed load leaves the pointer null, so the next call tries again. The state owns the
  // configuration; callers must not destroy it.
  if (!s.config) s.config = FcInitLoadConfigAndFonts();
  std::vector<std::string> files;
  for (const AddedFontFile& file : GdiFont_AddedFiles()) files.push_back(file.path);
  if (s.config && files != s.appFiles) {
    // Adding only accumulates, so the application fonts are cleared first; otherwise files removed
    // from the list would stay available. The system's fonts are not touched by this.
    FcConfigAppFontClear(s.config);
    for (const std::string& file : files)
      FcConfigAppFontAddFile(s.config, reinterpret_cast<const FcChar8*>(file.c_str()));
    s.appFiles = files;
  }
  return s.config;
}

// The fonts of the family (any of its names), of the language when given.
FcFontSet* ListFamily(FcConfig* config, const char* family, const char* language) {
  // With neither family nor language the pattern is empty and matches every font. The caller must
  // destroy the returned set.
  FcPattern* pattern = FcPatternCreate();
  if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcLangSet* languages = nullptr;
  if (language) {
    languages = FcLangSetCreate();
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language));
    FcPatternAddLangSet(pattern, FC_LANG, languages);
  }
  // The fonts returned carry only the properties named here. Anything BestOfFamily or
  // Gdi_ListFamilies reads has to be in this list.
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_OUTLINE, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  FcObjectSetDestroy(objects);
  // The pattern holds its own copy of the language set, so this one is released separately.
  if (languages) FcLangSetDestroy(languages);
  FcPatternDestroy(pattern);
  return set;
}

// The file of the family closest to the weight and slant; empty when the
// family has no font.
GdiFaceFile BestOfFamily(FcConfig* config, const char* family, int weight, bool italic) {
  GdiFaceFile best;
  FcFontSet* set = ListFamily(config, family, nullptr);
  if (!set) return best;
  // Below every possible score, so the first font with a file is always taken.
  int bestScore = -1;
  const bool wantBold = weight >= 600;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    // These values stand when a font lacks the property, so a font that says nothing counts as
    // regular, upright and of normal width.
    int index = 0, fcWeight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
    FcBool outline = FcTrue;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &fcWeight);
    FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
    FcPatternGetInteger(set->fonts[i], FC_WIDTH, 0, &width);
    FcPatternGetBool(set->fonts[i], FC_OUTLINE, 0, &outline);
    const bool bold = fcWeight >= FC_WEIGHT_DEMIBOLD, slanted = slant != FC_SLANT_ROMAN;
    // Each point value exceeds the sum of those after it, so an earlier criterion can't be
    // outvoted: outline, boldness, slant, width, then regular weight. For a bold upright request,
    // an outline bold of normal width scores 16 + 8 + 4 + 2 = 30, and the regular one 16 + 4 + 2 +
    // 1 = 23.
    const int score = (outline ? 16 : 0) + (bold == wantBold ? 8 : 0) + (slanted == italic ? 4 : 0) +
                      (width == FC_WIDTH_NORMAL ? 2 : 0) +
                      (fcWeight == FC_WEIGHT_REGULAR || fcWeight == FC_WEIGHT_BOOK ? 1 : 0);
    // On equal scores the font listed first stays.
    if (score > bestScore) {
      bestScore = score;
      // The path points into the font set, so it is copied into the result before the set is
      // destroyed. The style flags tell OpenFace which styles it still has to synthesize.
      best = {reinterpret_cast<const char*>(file), index, bold, slanted};
    }
  }
  FcFontSetDestroy(set);
  return best;
}

bool FamilyInstalled(FcConfig* config, const char* family, const char* language) {
  FcFontSet* set = ListFamily(config, family, language);
  // A family that isn't there may come back as an empty set, not only as null.
  const bool found = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  return found;
}

const FaceAlias* FindAlias(const std::string& name) {
  for (const FaceAlias& alias : kAliases)
    if (SameName(name, alias.name)) return &alias;
  return nullptr;
}

// A leading @ asks Windows for the vertical form of a face; the file is looked up under the plain
// name.
std::string WithoutVerticalMark(const std::u16string& face) {
  return Utf8(!face.empty() && face[0] == u'@' ? face.substr(1) : face);
}

// The first installed target of the alias, of the language when given.
const char* InstalledTarget(FcConfig* config, const FaceAlias& alias, const char* language) {
  for (const char* target : alias.targets)
    if (target && FamilyInstalled(config, target, language)) return target;
  return nullptr;
}

}  // namespace

FT_Library Gdi_FreeType() {
  // One library serves all faces and is set up on the first call. A failure is remembered as null,
  // and OpenFace then opens nothing.
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) made = nullptr;
    return made;
  }();
  return library;
}

std::vector<char32_t> Gdi_CodePoints(const WCHAR* text, int length) {
  std::vector<char32_t> out;
  for (int i = 0; text && i < length; ++i) {
    const char32_t unit = text[i];
    // Only a high surrogate directly followed by a low one, both within length, is joined: 0xD83D
    // 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. Null text gives an empty list.
    if ((unit & 0xFC00) == 0xD800 && i + 1 < length && (text[i + 1] & 0xFC00) == 0xDC00) {
      out.push_back(0x10000 + ((unit & 0x3FF) << 10) + (text[i + 1] & 0x3FF));
      ++i;
    } else {
      out.push_back(unit);
    }
  }
  return out;
}

GdiFaceFile Gdi_ResolveFace(const std::u16string& face, int charSet, int weight, bool italic) {
  FontConfigState& s = State();
  // Held to the end, because Config may change the font list. The mutex is not recursive, so the
  // helpers called from here must not call the public functions that take it.
  std::lock_guard<std::mutex> hold(s.lock);
  FcConfig* config = Config();
  if (!config) return {};
  const std::string name = WithoutVerticalMark(face);
  if (!name.empty()) {
    // An alias is resolved through its targets alone. If none is installed, the name is not tried
    // as a family of its own and the defaults below apply.
    if (const FaceAlias* alias = FindAlias(name)) {
      if (const char* target = InstalledTarget(config, *alias, nullptr))
        return BestOfFamily(config, target, weight, italic);
    } else if (FamilyInstalled(config, name.c_str(), nullptr)) {
      return BestOfFamily(config, name.c_str(), weight, italic);
    }
  }
  GdiFaceFile file = BestOfFamily(config, kJapaneseGothic, weight, italic);
  // Other character sets skip the gothic default, so that a Korean or Chinese request can get a
  // substitute in its own language.
  const bool japaneseDefault = name.empty() || charSet == DEFAULT_CHARSET || charSet == SHIFTJIS_CHARSET;
  if (japaneseDefault && !file.path.empty()) return file;
  // Any other unknown face: fontconfig's own substitute for the name.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  // The language steers the choice among substitutes but doesn't exclude the other fonts.
  if (const char* language = LanguageOf(charSet))
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
  // FcFontMatch expects both substitutions to have been applied to its pattern: first the
  // configured rules, then the defaults for what is still unset.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (match) {
    FcChar8* path = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      file = {reinterpret_cast<const char*>(path), index, false, false};
    }
    FcPatternDestroy(match);
  }
  // When no match was found, this still holds the gothic face from above, or an empty path if that
  // isn't installed either.
  return file;
}

std::vector<std::u16string> Gdi_ListFamilies(int charSet) {
  FontConfigState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  std::vector<std::u16string> names;
  FcConfig* config = Config();
  if (!config) return names;
  const char* language = LanguageOf(charSet);
  auto add = [&names](const std::u16string& name) {
    // The comparison is exact, and names keep the order in which they were first seen.
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  if (FcFontSet* set = ListFamily(config, nullptr, language)) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      // A font may carry several family names, often in different languages; each is listed until
      // the index runs out.
      for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
        add(Utf16(reinterpret_cast<const char*>(family)));
    }
    FcFontSetDestroy(set);
  }
  // Aliases are offered beside the real families, so a program that looks for a Windows face by
  // name finds it in the list.
  for (const FaceAlias& alias : kAliases)
    if (InstalledTarget(config, alias, language)) add(Utf16(alias.name));
  return names;
}

bool Gdi_IsFamilyInstalled(const std::u16string& face, int charSet) {
  FontConfigState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  FcConfig* config = Config();
  if (!config || face.empty()) return false;
  const std::string name = Utf8(face);
  const char* language = LanguageOf(charSet);
  // A name in the alias table is judged by its targets only, the same rule Gdi_ResolveFace
  // follows.
  if (const FaceAlias* alias = FindAlias(name)) return InstalledTarget(config, *alias, language) != nullptr;
  return FamilyInstalled(config, name.c_str(), language);
}

std::string GdiFont_ResolvedFile(const char16_t* faceName, int charSet) {
  // Asks for the regular upright file. A null name counts as empty and leads to the gothic
  // default; the path is empty when no font is found.
  return Gdi_ResolveFace(faceName ? faceName : u"", charSet, 400, false).path;
}

// The Direct3D 9 format table: for every texture, render-target and depth
// kind of the front end the first format the device takes, chosen once per
// device; and the colour descriptions of the Direct3D formats.
#include <iterator>

#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"

namespace ViRer {

namespace {

// One kind's candidates in order; no candidates and a copy source copy
// another kind.
struct FormatKind {
  int kind;
  const char16_t* label;  // null: no log line
  // Slots left out of an initializer become zero, which is D3DFMT_UNKNOWN, and Passes refuses that
  // value. Short lists therefore need no count or end mark.
  D3DFORMAT candidates[4];
  // Nonzero makes the whole set-up report failure when no candidate passes; zero only logs the
  // message and leaves the kind unknown.
  int required;
  const char16_t* missing;  // the message when none passes
  int fallbackKind;         // -1: store 0
};

#define F(x) D3DFMT_##x
// The row order matters: kind 7 falls back on the table entry of kind 6, so 6 must be chosen
// before it. Within a row the preferred format stands first. The 16-bit alpha kinds turn to 32-bit
// A8R8G8B8 when their own format is refused, and the 32-bit ones turn to 16-bit formats.
const FormatKind kColorKinds[] = {
    {6,
     u"16bit カラーフォーマット",
     {F(R5G6B5), F(X1R5G5B5)},
     1,
     u"使用できる 16bit カラーフォーマットが見つかりませんでした\n",
     -1},
    {7, u"32bit カラーフォーマット", {F(X8R8G8B8)}, 0, nullptr, 6},
    {8,
     u"アルファ付き 16bit カラーフォーマット",
     {F(A4R4G4B4), F(A8R8G8B8)},
     1,
     u"使用できるアルファ付き 16bit カラーフォーマットが見つかりませんでした\n",
     -1},
    {9,
     u"アルファ付き 32bit カラーフォーマット",
     {F(A8R8G8B8), F(A4R4G4B4)},
     1,
     u"使用できるアルファ付き 32bit カラーフォーマットが見つかりませんでした\n",
     -1},
    {10,
     u"アルファテスト用 16bit カラーフォーマット",
     {F(A1R5G5B5), F(A8R8G8B8), F(A4R4G4B4)},
     1,
     u"使用できるアルファテスト用 16bit カラーフォーマットが見つかりませんでした\n",
     -1},
    {11,
     u"アルファテスト用 32bit カラーフォーマット",
     {F(A8R8G8B8), F(A1R5G5B5), F(A4R4G4B4)},
     1,
     u"使用できるアルファテスト用 32bit カラーフォーマットが見つかりませんでした\n",
     -1},
};

// None of these kinds is required, so a device without them still sets up. Later candidates may
// carry more channels than the kind asks for: the one-channel 16-bit float goes from R16F through
// G16R16F to four-channel formats. Code that fills such a texture must go by the format chosen,
// not by the kind.
const FormatKind kWideKinds[] = {
    {24,
     u"ABGR 整数 16 ビット型カラーフォーマット",
     {F(A16B16G16R16)},
     0,
     u"使用できるABGR整数16ビット型カラーフォーマットがありませんでした\n",
     -1},
    {25,
     u"ABGR 浮動小数点 16 ビット型カラーフォーマット",
     {F(A16B16G16R16F)},
     0,
     u"使用できるABGR浮動小数点16ビット型カラーフォーマットがありませんでした\n",
     -1},
    {26,
     u"ABGR 浮動小数点 32 ビット型カラーフォーマット",
     {F(A32B32G32R32F), F(A16B16G16R16F)},
     0,
     u"使用できるABGR浮動小数点32ビット型カラーフォーマットがありませんでした\n",
     -1},
    {27,
     u"１チャンネル整数 8 ビット型カラーフォーマット",
     {F(A8R8G8B8)},
     0,
     u"使用できる１チャンネル整数8ビット型カラーフォーマットがありませんでした\n",
     -1},
    {28,
     u"１チャンネル整数 16 ビット型カラーフォーマット",
     {F(G16R16), F(A16B16G16R16)},
     0,
     u"使用できる１チャンネル整数16ビット型カラーフォーマットがありませんでした\n",
     -1},
    {29,
     u"１チャンネル浮動小数点 16 ビット型カラーフォーマット",
     {F(R16F), F(G16R16F), F(A16B16G16R16F), F(A32B32G32R32F)},
     0,
     u"使用できる１チャンネル浮動小数点16ビット型カラーフォーマットがありませんでした\n",
     -1},
    {30,
     u"１チャンネル浮動小数点 32 ビット型カラーフォーマット",
     {F(R32F), F(G32R32F), F(A32B32G32R32F), F(A16B16G16R16F)},
     0,
     u"使用できる１チャンネル浮動小数点32ビット型カラーフォーマットがありませんでした\n",
     -1},
    {31,
     u"２チャンネル整数 8 ビット型カラーフォーマット",
     {F(A8R8G8B8)},
     0,
     u"使用できる２チャンネル整数8ビット型カラーフォーマットがありませんでした\n",
     -1},
    {32,
     u"２チャンネル整数 16 ビット型カラーフォーマット",
     {F(G16R16), F(A16B16G16R16)},
     0,
     u"使用できる２チャンネル整数16ビット型カラーフォーマットがありませんでした\n",
     -1},
    {33,
     u"２チャンネル浮動小数点 16 ビット型カラーフォーマット",
     {F(G16R16F), F(A16B16G16R16F), F(A32B32G32R32F)},
     0,
     u"使用できる２チャンネル浮動小数点16ビット型カラーフォーマットがありませんでした\n",
     -1},
    {34,
     u"２チャンネル浮動小数点 32 ビット型カラーフォーマット",
     {F(G32R32F), F(A32B32G32R32F), F(A16B16G16R16F)},
     0,
     u"使用できる２チャンネル浮動小数点32ビット型カラーフォーマットがありませんでした\n",
     -1},
};

// Kind 35 puts the screen's own 16-bit format first (filled in at run time).
const FormatKind kTargetKinds[] = {
    {36,
     u"描画用 32bit カラーフォーマット",
     {F(X8R8G8B8), F(R5G6B5), F(X1R5G5B5)},
     0,
     u"使用できる描画用 32bit カラーフォーマットがありませんでした\n",
     -1},
    {37,
     u"描画用アルファ付き 32bit カラーフォーマット",
     {F(A8R8G8B8), F(A4R4G4B4)},
     0,
     u"使用できる描画用アルファ付き 32bit カラーフォーマットがありませんでした\n",
     -1},
    {38,
     u"描画用 ABGR 整数 16 ビット型カラーフォーマット",
     {F(A16B16G16R16)},
     0,
     u"使用できる描画用ABGR整数16ビット型カラーフォーマットがありませんでした\n",
     -1},
    {39,
     u"描画用 ABGR 浮動小数点 16 ビット型カラーフォーマット",
     {F(A16B16G16R16F)},
     0,
     u"使用できる描画用ABGR浮動小数点16ビット型カラーフォーマットがありませんでした\n",
     -1},
    {40,
     u"描画用 ABGR 浮動小数点 32 ビット型カラーフォーマット",
     {F(A32B32G32R32F), F(A16B16G16R16F)},
     0,
     u"使用できる描画用ABGR浮動小数点32ビット型カラーフォーマットがありませんでした\n",
     -1},
    {41,
     u"描画用１チャンネル整数 8 ビット型カラーフォーマット",
     {F(L8), F(A8L8), F(A8R8G8B8)},
     0,
     u"使用できる描画用１チャンネル整数8ビット型カラーフォーマットがありませんでした\n",
     -1},
    {42,
     u"描画用１チャンネル整数 16 ビット型カラーフォーマット",
     {F(L16), F(G16R16), F(A16B16G16R16)},
     0,
     u"使用できる描画用１チャンネル整数16ビット型カラーフォーマットがありませんでした\n",
     -1},
    {43,
     u"描画用１チャンネル浮動小数点 16 ビット型カラーフォーマット",
     {F(R16F), F(G16R16F), F(A16B16G16R16F), F(A32B32G32R32F)},
     0,
     u"使用できる描画用１チャンネル浮動小数点16ビット型カラーフォーマットがありませんでした\n",
     -1},
    {44,
     u"描画用１チャンネル浮動小数点 32 ビット型カラーフォーマット",
     {F(R32F), F(G32R32F), F(A32B32G32R32F), F(A16B16G16R16F)},
     0,
     u"使用できる描画用１チャンネル浮動小数点32ビット型カラーフォーマットがありませんでした\n",
     -1},
    {45,
     u"描画用２チャンネル整数 8 ビット型カラーフォーマット",
     {F(A8L8), F(A8R8G8B8)},
     0,
     u"使用できる描画用２チャンネル整数8ビット型カラーフォーマットがありませんでした\n",
     -1},
    {46,
     u"描画用２チャンネル整数 16 ビット型カラーフォーマット",
     {F(G16R16), F(A16B16G16R16)},
     0,
     u"使用できる描画用２チャンネル整数16ビット型カラーフォーマットがありませんでした\n",
     -1},
    {47,
     u"描画用２チャンネル浮動小数点 16 ビット型カラーフォーマット",
     {F(G16R16F), F(A16B16G16R16F), F(A32B32G32R32F)},
     0,
     u"使用できる描画用２チャンネル浮動小数点16ビット型カラーフォーマットがありませんでした\n",
     -1},
    {48,
     u"描画用２チャンネル浮動小数点 32 ビット型カラーフォーマット",
     {F(G32R32F), F(A32B32G32R32F), F(A16B16G16R16F)},
     0,
     u"使用できる描画用２チャンネル浮動小数点32ビット型カラーフォーマットがありませんでした\n",
     -1},
};

struct FormatName {
  D3DFORMAT format;
  const char* name;
};
// Serves the log lines only. A format that becomes a candidate above needs a row here as well, or
// its log line shows an empty name.
const FormatName kNames[] = {
    {F(R8G8B8), "D3DFMT_R8G8B8"},
    {F(A8R8G8B8), "D3DFMT_A8R8G8B8"},
    {F(X8R8G8B8), "D3DFMT_X8R8G8B8"},
    {F(R5G6B5), "D3DFMT_R5G6B5"},
    {F(X1R5G5B5), "D3DFMT_X1R5G5B5"},
    {F(A1R5G5B5), "D3DFMT_A1R5G5B5"},
    {F(A4R4G4B4), "D3DFMT_A4R4G4B4"},
    {F(A16B16G16R16), "D3DFMT_A16B16G16R16"},
    {F(G16R16), "D3DFMT_G16R16"},
    {F(L8), "D3DFMT_L8"},
    {F(A8L8), "D3DFMT_A8L8"},
    {F(L16), "D3DFMT_L16"},
    {F(R16F), "D3DFMT_R16F"},
    {F(G16R16F), "D3DFMT_G16R16F"},
    {F(A16B16G16R16F), "D3DFMT_A16B16G16R16F"},
    {F(R32F), "D3DFMT_R32F"},
    {F(G32R32F), "D3DFMT_G32R32F"},
    {F(A32B32G32R32F), "D3DFMT_A32B32G32R32F"},
    {F(D16), "D3DFMT_D16"},
    {F(D24X8), "D3DFMT_D24X8"},
    {F(D32), "D3DFMT_D32"},
    {F(DXT1), "D3DFMT_DXT1"},
    {F(DXT2), "D3DFMT_DXT2"},
    {F(DXT3), "D3DFMT_DXT3"},
    {F(DXT4), "D3DFMT_DXT4"},
    {F(DXT5), "D3DFMT_DXT5"},
};

// Hands out a reference, so the same call reads and writes an entry. The index is not checked;
// this code uses kinds 0 to 53.
D3DFORMAT& Table(int kind) { return GD3D9.FormatTable[kind]; }

// The usage decides the question put to the device: 0 for a plain texture, D3DUSAGE_RENDERTARGET
// for a drawable one, D3DUSAGE_QUERY_VERTEXTEXTURE for reading in a vertex shader. The answer
// depends on the screen format, which must be set beforehand. Empty candidate slots are turned
// away without asking the device.
bool Passes(DWORD usage, D3DFORMAT format) {
  return format != D3DFMT_UNKNOWN && D3D9_CheckDeviceFormat(D3D9_AdapterIndex(), D3DDEVTYPE_HAL, GD3D9.ScreenFormat,
                                                            usage, D3DRTYPE_TEXTURE, format) == D3D_OK;
}

bool DepthPasses(D3DFORMAT format) {
  return D3D9_CheckDepthFormat(D3D9_AdapterIndex(), D3DDEVTYPE_HAL, GD3D9.ScreenFormat, GD3D9.ScreenFormat, format) ==
         0;
}

void LogChosen(const char16_t* label, D3DFORMAT format) {
  // The label becomes part of the format string, so it must not contain a percent sign. %hs takes
  // the narrow name inside the wide text. The temporary string lives until the call has returned.
  WriteLogFmtUTF16LE((std::u16string(label) + u"は %hs です").c_str(), Graphics_D3D9_FormatName(format));
}

// 0, or -1 for a required kind without a format.
int ChooseKind(const FormatKind& k, DWORD usage) {
  D3DFORMAT chosen = D3DFMT_UNKNOWN;
  // The first candidate that passes wins. If the device refuses A4R4G4B4 but takes A8R8G8B8, kind
  // 8 becomes A8R8G8B8.
  for (D3DFORMAT candidate : k.candidates)
    if (Passes(usage, candidate)) {
      chosen = candidate;
      break;
    }
  // This copies whatever the source kind holds at this moment, so that kind must already have been
  // chosen.
  if (chosen == D3DFMT_UNKNOWN && k.fallbackKind >= 0) chosen = Table(k.fallbackKind);
  // Stored even when nothing was found, so that a format from an earlier set-up does not linger in
  // the entry.
  Table(k.kind) = chosen;
  if (chosen == D3DFMT_UNKNOWN) {
    WriteLogUTF16LE(k.missing);
    return k.required ? -1 : 0;
  }
  LogChosen(k.label, chosen);
  return 0;
}

void ChooseDepthKinds() {
  // D16 is taken for kind 51 without asking the device, and it is also the last resort of kind 52.
  Table(51) = D3DFMT_D16;
  WriteLogFmtUTF16LE(u"16bit Zバッファフォーマットは %hs です", "D3DFMT_D16");
  // Kind 52 prefers D24X8 to D32, while kind 53 below tries D32 first. A device that takes both
  // gets D24X8 and D32; one that takes only D24X8 of the two gets it for both kinds.
  Table(52) = DepthPasses(D3DFMT_D24X8) ? D3DFMT_D24X8 : DepthPasses(D3DFMT_D32) ? D3DFMT_D32 : D3DFMT_D16;
  WriteLogFmtUTF16LE(u"24bit Zバッファフォーマットは %hs です", Graphics_D3D9_FormatName(Table(52)));
  for (D3DFORMAT candidate : {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16})
    if (DepthPasses(candidate)) {
      Table(53) = candidate;
      break;
    }
  WriteLogFmtUTF16LE(u"32bit Zバッファフォーマットは %hs です", Graphics_D3D9_FormatName(Table(53)));
}

void ChooseCompressedKinds() {
  static const char16_t* const kLabels[] = {
      u"ＤＸＴ１テクスチャフォーマットは%s", u"ＤＸＴ２テクスチャフォーマットは%s",
      u"ＤＸＴ３テクスチャフォーマットは%s", u"ＤＸＴ４テクスチャフォーマットは%s",
      u"ＤＸＴ５テクスチャフォーマットは%s"};
  static const char16_t* const kPassed[] = {u"D3DFMT_DXT1 です", u"D3DFMT_DXT2 です", u"D3DFMT_DXT3 です",
                                            u"D3DFMT_DXT4 です", u"D3DFMT_DXT5 です"};
  const D3DFORMAT dxt[] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};
  // Kinds 12 to 16 stand for DXT1 to DXT5, and the labels, messages and formats are matched by the
  // same index.
  for (int i = 0; i < 5; ++i) {
    const bool passes = Passes(0, dxt[i]);
    // A refused format is replaced by an uncompressed one: DXT1 by the alpha-test kind 10, the
    // others by the alpha kind 9. Both entries must be filled already, so the colour kinds are
    // chosen before this runs.
    Table(12 + i) = passes ? dxt[i] : Table(i == 0 ? 10 : 9);
    WriteLogFmtUTF16LE(kLabels[i], passes ? kPassed[i] : u"使えません");
  }
  Table(17) = Table(18) = Table(9);
  for (int kind = 19; kind <= 23; ++kind) Table(kind) = D3DFMT_UNKNOWN;
}

// Only writes to the log; no table entry depends on the answers. It has its own list because these
// lines show the names without the D3DFMT_ prefix.
void LogVertexTextureFetch() {
  const FormatName formats[] = {{F(A8R8G8B8), "A8R8G8B8"},
                                {F(X8R8G8B8), "X8R8G8B8"},
                                {F(R5G6B5), "R5G6B5"},
                                {F(A1R5G5B5), "A1R5G5B5"},
                                {F(X1R5G5B5), "X1R5G5B5"}};
  for (const FormatName& f : formats)
    WriteLogFmtUTF16LE(Passes(D3DUSAGE_QUERY_VERTEXTEXTURE, f.format)
                           ? u"%hs カラーフォーマットは頂点テクスチャフェッチに使用できます\n"
                           : u"%hs カラーフォーマットは頂点テクスチャフェッチに使用できません\n",
                       f.name);
}

}  // namespace
#undef F

const char* Graphics_D3D9_FormatName(D3DFORMAT format) {
  for (const FormatName& n : kNames)
    if (n.format == format) return n.name;
  // An unlisted format gives an empty string instead of null, so callers can pass the result
  // straight to %hs.
  return "";
}

// Returns -1 when a required colour kind has no format, else 0. The order of the steps counts,
// since later ones copy entries that earlier ones filled.
int Graphics_D3D9_SetupFormatTable() {
  int result = 0;
  ChooseDepthKinds();
  // A failure is remembered but does not end the loop, so the remaining kinds still get their
  // formats and log lines.
  for (const FormatKind& k : kColorKinds)
    if (ChooseKind(k, 0) != 0) result = -1;
  const int base = g_GraphicsScreen.ColorBits == 16 ? 6 : 7;
  // Kinds 0 to 5 are filled in equal pairs from the kinds of the screen's depth. At 16 bits the
  // pairs copy kinds 6, 8 and 10; at any other depth they copy 7, 9 and 11.
  for (int pair = 0; pair < 3; ++pair) Table(2 * pair) = Table(2 * pair + 1) = Table(base + 2 * pair);
  ChooseCompressedKinds();
  for (const FormatKind& k : kWideKinds) ChooseKind(k, 0);
  // Any screen format other than R5G6B5 puts X1R5G5B5 first. An X8R8G8B8 screen thus tries
  // X1R5G5B5, then R5G6B5, then X8R8G8B8.
  const bool screen565 = GD3D9.ScreenFormat == D3DFMT_R5G6B5;
  const FormatKind target16{
      35,
      u"描画用 16bit カラーフォーマット",
      {screen565 ? D3DFMT_R5G6B5 : D3DFMT_X1R5G5B5, screen565 ? D3DFMT_X1R5G5B5 : D3DFMT_R5G6B5, D3DFMT_X8R8G8B8},
      0,
      u"使用できる描画用 16bit カラーフォーマットがありませんでした\n",
      -1};
  ChooseKind(target16, D3DUSAGE_RENDERTARGET);
  // The results can be ignored here, because no target kind is required and ChooseKind then
  // returns 0.
  for (const FormatKind& k : kTargetKinds) ChooseKind(k, D3DUSAGE_RENDERTARGET);
  const bool bits32 = g_GraphicsScreen.ColorBits == 32;
  // Kinds 49 and 50 follow the screen depth: 36 and 11 at 32 bits, otherwise 35 and 10. Kinds 35
  // and 36 must have been chosen by now.
  Table(49) = Table(bits32 ? 36 : 35);
  Table(50) = Table(bits32 ? 11 : 10);
  LogVertexTextureFetch();
  return result;
}

// The list is built on the first call and kept, so the returned pointer stays valid and belongs to
// this function. Formats without a row, such as the DXT and depth formats, give null, which the
// caller has to expect.
const COLOR_FORMAT* Graphics_D3D9_GetD3DFormatColorData(D3DFORMAT format) {
  struct Entry {
    D3DFORMAT format;
    COLOR_FORMAT color;
  };
  // Exactly 14 mask rows and 12 channel rows fill the 26 places. A new row in either table needs a
  // larger array, as the fill loops do not check the bound.
  static Entry entries[26];
  static bool made = false;
  if (!made) {
    struct Masks {
      D3DFORMAT format;
      // The size of the whole pixel, unused bits included: X1R5G5B5 counts 16 although its masks
      // cover 15.
      int bits;
      DWORD r, g, b, a;
    };
    static const Masks kMasks[] = {
        {D3DFMT_R8G8B8, 24, 0xFF0000, 0xFF00, 0xFF, 0},
        {D3DFMT_A8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {D3DFMT_X8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0},
        {D3DFMT_R5G6B5, 16, 0xF800, 0x7E0, 0x1F, 0},
        {D3DFMT_X1R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0},
        {D3DFMT_A1R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
        {D3DFMT_A4R4G4B4, 16, 0xF00, 0xF0, 0xF, 0xF000},
        {D3DFMT_R3G3B2, 8, 0xE0, 0x1C, 0x3, 0},
        {D3DFMT_A8R3G3B2, 16, 0xE0, 0x1C, 0x3, 0xFF00},
        {D3DFMT_X4R4G4B4, 16, 0xF00, 0xF0, 0xF, 0},
        {D3DFMT_A2B10G10R10, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},
        {D3DFMT_A8B8G8R8, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
        {D3DFMT_X8B8G8R8, 32, 0xFF, 0xFF00, 0xFF0000, 0},
        {D3DFMT_A2R10G10B10, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
    };
    struct Channels {
      D3DFORMAT format;
      int count, bits, isFloat;
    };
    static const Channels kChannels[] = {
        {D3DFMT_G16R16, 2, 16, 0}, {D3DFMT_A16B16G16R16, 4, 16, 0}, {D3DFMT_L8, 1, 8, 0},
        {D3DFMT_A8L8, 2, 8, 0},    {D3DFMT_V8U8, 2, 8, 0},          {D3DFMT_L16, 1, 16, 0},
        {D3DFMT_R16F, 1, 16, 1},   {D3DFMT_G16R16F, 2, 16, 1},      {D3DFMT_A16B16G16R16F, 4, 16, 1},
        {D3DFMT_R32F, 1, 32, 1},   {D3DFMT_G32R32F, 2, 32, 1},      {D3DFMT_A32B32G32R32F, 4, 32, 1},
    };
    int n = 0;
    for (const Masks& m : kMasks) {
      entries[n].format = m.format;
      // The index moves on inside this call, so the format has to be stored in the line before it.
      MakeColorFormat(&entries[n++].color, m.bits, m.r, m.g, m.b, m.a);
    }
    for (const Channels& c : kChannels) {
      entries[n].format = c.format;
      // These formats pass zero for the pixel size and masks and are described by channel count,
      // bits per channel and a float mark instead: A8L8 is two channels of 8 bits, R32F one float
      // channel of 32.
      MakeColorFormat(&entries[n++].color, 0, 0, 0, 0, 0, c.count, c.bits, c.isFloat);
    }
    made = true;
  }
  for (const Entry& e : entries)
    if (e.format == format) return &e.color;
  return nullptr;
}

}  // namespace ViRer

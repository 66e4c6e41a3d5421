// The DXGI format chosen for each kind of image the front end asks for, the
// depth formats, and the names the log uses.
#include <string>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/VrLog.h"

namespace ViRer {

namespace {

// What a format must support: use as a 2D texture, use as a texture or a render target, or both
// uses at once.
enum FormatTest { TEST_TEXTURE, TEST_TEX_OR_RT, TEST_TEX_AND_RT };

struct FormatName {
  DXGI_FORMAT format;
  const char16_t* name;
};

// Searched from the top by D3D11_FormatName; a format not listed, such as the typeless depth ones,
// is logged as DXGI_FORMAT_UNKNOWN.
const FormatName kFormatNames[] = {
    {DXGI_FORMAT_R32G32B32A32_FLOAT, u"DXGI_FORMAT_R32G32B32A32_FLOAT"},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, u"DXGI_FORMAT_R16G16B16A16_FLOAT"},
    {DXGI_FORMAT_R16G16B16A16_UNORM, u"DXGI_FORMAT_R16G16B16A16_UNORM"},
    {DXGI_FORMAT_R32G32_FLOAT, u"DXGI_FORMAT_R32G32_FLOAT"},
    {DXGI_FORMAT_R8G8B8A8_UNORM, u"DXGI_FORMAT_R8G8B8A8_UNORM"},
    {DXGI_FORMAT_R16G16_FLOAT, u"DXGI_FORMAT_R16G16_FLOAT"},
    {DXGI_FORMAT_R16G16_UNORM, u"DXGI_FORMAT_R16G16_UNORM"},
    {DXGI_FORMAT_D32_FLOAT, u"DXGI_FORMAT_D32_FLOAT"},
    {DXGI_FORMAT_R32_FLOAT, u"DXGI_FORMAT_R32_FLOAT"},
    {DXGI_FORMAT_D24_UNORM_S8_UINT, u"DXGI_FORMAT_D24_UNORM_S8_UINT"},
    {DXGI_FORMAT_R8G8_UNORM, u"DXGI_FORMAT_R8G8_UNORM"},
    {DXGI_FORMAT_R16_FLOAT, u"DXGI_FORMAT_R16_FLOAT"},
    {DXGI_FORMAT_D16_UNORM, u"DXGI_FORMAT_D16_UNORM"},
    {DXGI_FORMAT_R16_UNORM, u"DXGI_FORMAT_R16_UNORM"},
    {DXGI_FORMAT_R8_UNORM, u"DXGI_FORMAT_R8_UNORM"},
    {DXGI_FORMAT_BC1_UNORM, u"DXGI_FORMAT_BC1_UNORM"},
    {DXGI_FORMAT_BC2_UNORM, u"DXGI_FORMAT_BC2_UNORM"},
    {DXGI_FORMAT_BC3_UNORM, u"DXGI_FORMAT_BC3_UNORM"},
    {DXGI_FORMAT_B5G6R5_UNORM, u"DXGI_FORMAT_B5G6R5_UNORM"},
    {DXGI_FORMAT_B5G5R5A1_UNORM, u"DXGI_FORMAT_B5G5R5A1_UNORM"},
    {DXGI_FORMAT_B8G8R8A8_UNORM, u"DXGI_FORMAT_B8G8R8A8_UNORM"},
    {DXGI_FORMAT_B8G8R8X8_UNORM, u"DXGI_FORMAT_B8G8R8X8_UNORM"},
    {DXGI_FORMAT_BC7_UNORM, u"DXGI_FORMAT_BC7_UNORM"},
    {DXGI_FORMAT_BC7_UNORM_SRGB, u"DXGI_FORMAT_BC7_UNORM_SRGB"},
    {DXGI_FORMAT_B4G4R4A4_UNORM, u"DXGI_FORMAT_B4G4R4A4_UNORM"},
};

// One entry of the format table: the candidates tried in order and what is
// stored when none is taken (a format, or the entry `fallbackEntry`).
struct FormatEntry {
  int entry;
  FormatTest test;
  // Ends at the first NONE or after four. An empty list takes the fallback without asking the
  // device.
  DXGI_FORMAT candidates[4];
  DXGI_FORMAT fallback;
  // Read from the table while this entry is being set up, so the entry it names must already be
  // filled.
  int fallbackEntry;        // -1: use `fallback`
  const char16_t* text;     // formatted with the name; null: no log
  const char16_t* missing;  // fixed text when nothing was taken (entries 24 to 48), or the block texts' kind
  bool block;               // block formats: "%s" is " NAME です" or "使えません"
};

// DXGI_FORMAT_UNKNOWN is 0, so candidates left out of an initializer become NONE and end the list.
constexpr DXGI_FORMAT NONE = DXGI_FORMAT_UNKNOWN;
constexpr DXGI_FORMAT RGBA8 = DXGI_FORMAT_R8G8B8A8_UNORM;

// The order matters: 7 falls back on 6, 12 on 10, and 13 to 18 on 9, each of which stands earlier
// in the list.
const FormatEntry kEntries[] = {
    {6,
     TEST_TEXTURE,
     {DXGI_FORMAT_B5G6R5_UNORM, DXGI_FORMAT_B5G5R5A1_UNORM},
     RGBA8,
     -1,
     u"16bit カラーフォーマットは %s です",
     nullptr,
     false},
    {7, TEST_TEXTURE, {DXGI_FORMAT_B8G8R8X8_UNORM}, NONE, 6, u"32bit カラーフォーマットは %s です", nullptr, false},
    {8,
     TEST_TEXTURE,
     {DXGI_FORMAT_B4G4R4A4_UNORM},
     RGBA8,
     -1,
     u"アルファ付き 16bit カラーフォーマットは %s です",
     nullptr,
     false},
    {9, TEST_TEXTURE, {}, RGBA8, -1, u"アルファ付き 32bit カラーフォーマットは %s です", nullptr, false},
    {10,
     TEST_TEXTURE,
     {DXGI_FORMAT_B5G5R5A1_UNORM},
     RGBA8,
     -1,
     u"アルファテスト用 16bit カラーフォーマットは %s です",
     nullptr,
     false},
    {11, TEST_TEXTURE, {}, RGBA8, -1, u"アルファテスト用 32bit カラーフォーマットは %s です", nullptr, false},
    {12, TEST_TEXTURE, {DXGI_FORMAT_BC1_UNORM}, NONE, 10, u"ＤＸＴ１テクスチャフォーマットは%s", nullptr, true},
    {13, TEST_TEXTURE, {}, NONE, 9, nullptr, u"ＤＸＴ２テクスチャフォーマットは使えません\n", false},
    {14, TEST_TEXTURE, {DXGI_FORMAT_BC2_UNORM}, NONE, 9, u"ＤＸＴ３テクスチャフォーマットは%s", nullptr, true},
    {15, TEST_TEXTURE, {}, NONE, 9, nullptr, u"ＤＸＴ４テクスチャフォーマットは使えません\n", false},
    {16, TEST_TEXTURE, {DXGI_FORMAT_BC3_UNORM}, NONE, 9, u"ＤＸＴ５テクスチャフォーマットは%s", nullptr, true},
    {17, TEST_TEXTURE, {DXGI_FORMAT_BC7_UNORM}, NONE, 9, u"BC7_UNORM テクスチャフォーマットは%s", nullptr, true},
    {18,
     TEST_TEXTURE,
     {DXGI_FORMAT_BC7_UNORM_SRGB},
     NONE,
     9,
     u"BC7_UNORM_SRGB テクスチャフォーマットは%s",
     nullptr,
     true},
};

// The kinds of entries 24 to 34 (their texts, and with "描画用" those of 38
// to 48) and their candidates.
struct ChannelKind {
  const char16_t* kind;  // the part between "使用できる" and "がありませんでした"
  // Later candidates may have more channels or another depth than the kind asks for, as when one
  // 8-bit channel ends up in RGBA8.
  DXGI_FORMAT candidates[4];
};
// The position in this list is the table entry less 24, and Graphics_D3D11_ChannelTextureFormat
// counts on it: 0 to 2 have four channels, 3 to 6 one, 7 to 10 two. Moving a row means changing
// that arithmetic as well.
const ChannelKind kChannelKinds[] = {
    {u" ABGR 整数 16 ビット型カラーフォーマット", {DXGI_FORMAT_R16G16B16A16_UNORM}},
    {u"ABGR 浮動小数点 16 ビット型カラーフォーマット", {DXGI_FORMAT_R16G16B16A16_FLOAT}},
    {u"ABGR 浮動小数点 32 ビット型カラーフォーマット",
     {DXGI_FORMAT_R32G32B32A32_FLOAT, DXGI_FORMAT_R16G16B16A16_FLOAT}},
    {u"１チャンネル整数 8 ビット型カラーフォーマット", {DXGI_FORMAT_R8_UNORM, DXGI_FORMAT_R8G8_UNORM, RGBA8}},
    {u"１チャンネル整数 16 ビット型カラーフォーマット",
     {DXGI_FORMAT_R16_UNORM, DXGI_FORMAT_R16G16_UNORM, DXGI_FORMAT_R16G16B16A16_UNORM}},
    {u"１チャンネル浮動小数点 16 ビット型カラーフォーマット",
     {DXGI_FORMAT_R16_FLOAT, DXGI_FORMAT_R16G16_FLOAT, DXGI_FORMAT_R16G16B16A16_FLOAT, DXGI_FORMAT_R32G32B32A32_FLOAT}},
    {u"１チャンネル浮動小数点 32 ビット型カラーフォーマット",
     {DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32G32_FLOAT, DXGI_FORMAT_R32G32B32A32_FLOAT, DXGI_FORMAT_R16G16B16A16_FLOAT}},
    {u"２チャンネル整数 8 ビット型カラーフォーマット", {DXGI_FORMAT_R8G8_UNORM, RGBA8}},
    {u"２チャンネル整数 16 ビット型カラーフォーマット", {DXGI_FORMAT_R16G16_UNORM, DXGI_FORMAT_R16G16B16A16_UNORM}},
    {u"２チャンネル浮動小数点 16 ビット型カラーフォーマット",
     {DXGI_FORMAT_R16G16_FLOAT, DXGI_FORMAT_R16G16B16A16_FLOAT, DXGI_FORMAT_R32G32B32A32_FLOAT}},
    {u"２チャンネル浮動小数点 32 ビット型カラーフォーマット",
     {DXGI_FORMAT_R32G32_FLOAT, DXGI_FORMAT_R32G32B32A32_FLOAT, DXGI_FORMAT_R16G16B16A16_FLOAT}},
};

// Unlike FormatEntry there is no substitute: when no candidate passes, the entry stays NONE and
// `missing` is logged.
struct DrawableEntry {
  int entry;
  DXGI_FORMAT candidates[4];
  const char16_t* text;
  const char16_t* missing;
};
const DrawableEntry kDrawableEntries[] = {
    {35,
     {DXGI_FORMAT_B5G6R5_UNORM, DXGI_FORMAT_B8G8R8X8_UNORM, RGBA8},
     u"描画用 16bit カラーフォーマットは %s です",
     u"使用できる 16bit 描画可能カラーフォーマットが見つかりませんでした\n"},
    {36,
     {DXGI_FORMAT_B8G8R8X8_UNORM, RGBA8},
     u"描画用 32bit カラーフォーマットは %s です",
     u"使用できる 32bit 描画可能カラーフォーマットが見つかりませんでした\n"},
    {37,
     {RGBA8},
     u"描画用アルファ付き 32bit カラーフォーマットは %s です",
     u"使用できるアルファ付き 32bit 描画可能カラーフォーマットが見つかりませんでした\n"},
};

bool Passes(DXGI_FORMAT format, FormatTest test) {
  UINT support = 0;
  // A failed query counts as no support, so the next candidate is tried.
  if (D3D11Dev_CheckFormatSupport(format, &support) != S_OK) return false;
  bool texture = (support & D3D11_FORMAT_SUPPORT_TEXTURE2D) != 0;
  bool target = (support & D3D11_FORMAT_SUPPORT_RENDER_TARGET) != 0;
  switch (test) {
    case TEST_TEXTURE: return texture;
    case TEST_TEX_OR_RT: return texture || target;
    default: return texture && target;
  }
}

DXGI_FORMAT FirstPassing(const DXGI_FORMAT* candidates, FormatTest test) {
  // The index is tested before the candidate is read, so a full list of four needs no closing
  // NONE.
  for (int i = 0; i < 4 && candidates[i] != NONE; ++i)
    if (Passes(candidates[i], test)) return candidates[i];
  return NONE;
}

void LogFormat(const char16_t* text, DXGI_FORMAT format) { WriteLogFmtW(text, D3D11_FormatName(format)); }

// A kind's text "...フォーマットは %s です" from the part between the fixed words.
void LogChannelEntry(const char16_t* prefix, const ChannelKind& kind, DXGI_FORMAT format) {
  // The joined text becomes part of a format string further down, so a kind's text must not
  // contain a percent sign.
  std::u16string text = std::u16string(prefix) + kind.kind;
  if (format == NONE) {
    WriteLogUTF16LE((u"使用できる" + text + u"がありませんでした\n").c_str());
    return;
  }
  // " ABGR ..." keeps its leading blank only after "描画用".
  std::u16string shown = (prefix[0] == 0 && text[0] == u' ') ? text.substr(1) : text;
  WriteLogFmtW((shown + u"は %s です").c_str(), D3D11_FormatName(format));
}

void SetupDepthFormats() {
  const DXGI_FORMAT d16[3] = {DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_R16_UNORM, DXGI_FORMAT_D16_UNORM};
  // The three formats are those of the texture, of the view that reads it, and of the
  // depth-stencil view. The typeless texture lets the other two interpret the same memory in their
  // own way.
  const DXGI_FORMAT d24[3] = {DXGI_FORMAT_R24G8_TYPELESS, DXGI_FORMAT_R24_UNORM_X8_TYPELESS,
                              DXGI_FORMAT_D24_UNORM_S8_UINT};
  const DXGI_FORMAT d32[3] = {DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_D32_FLOAT};
  auto store = [](int slot, const DXGI_FORMAT* formats) {
    GD3D11.DepthTextureFormat[slot] = formats[0];
    GD3D11.DepthViewFormat[slot] = formats[1];
    GD3D11.DepthStencilFormat[slot] = formats[2];
  };
  // Asks about use as a depth-stencil target and nothing else; a failed query counts as no.
  auto depthCapable = [](DXGI_FORMAT format) {
    UINT support = 0;
    return D3D11Dev_CheckFormatSupport(format, &support) == S_OK && (support & D3D11_FORMAT_SUPPORT_DEPTH_STENCIL);
  };
  store(0, d16);
  WriteLogFmtW(u"16bit Zバッファフォーマットは %s です", u"DXGI_FORMAT_D16_UNORM");
  // Slot 1 drops to the 16-bit set when D24 is not supported. The log line reads the stored format
  // back, so it names what is really in use.
  store(1, depthCapable(DXGI_FORMAT_D24_UNORM_S8_UINT) ? d24 : d16);
  WriteLogFmtW(u"24bit Zバッファフォーマットは %s です", D3D11_FormatName(GD3D11.DepthStencilFormat[1]));
  // Slot 2 tries 32 bits, then 24, then 16.
  if (depthCapable(DXGI_FORMAT_D32_FLOAT))
    store(2, d32);
  else
    store(2, depthCapable(DXGI_FORMAT_D24_UNORM_S8_UINT) ? d24 : d16);
  WriteLogFmtW(u"32bit Zバッファフォーマットは %s です", D3D11_FormatName(GD3D11.DepthStencilFormat[2]));
}

void SetupListedEntry(const FormatEntry& entry) {
  DXGI_FORMAT chosen = FirstPassing(entry.candidates, entry.test);
  // Remembered before the fallback replaces `chosen`: a block format that failed must be logged as
  // unusable even though its entry now holds a substitute. Without BC1, entry 12 gets the format
  // of entry 10 and the log says 使えません.
  bool taken = chosen != NONE;
  if (!taken) chosen = entry.fallbackEntry >= 0 ? GD3D11.FormatTable[entry.fallbackEntry] : entry.fallback;
  GD3D11.FormatTable[entry.entry] = chosen;
  // Tested first and without regard to `taken`. In kEntries it is set for 13 and 15, whose
  // candidate lists are empty, so the text is right each time.
  if (entry.missing) {
    WriteLogUTF16LE(entry.missing);
  } else if (entry.block) {
    std::u16string shown = taken ? std::u16string(u" ") + D3D11_FormatName(chosen) + u" です" : u"使えません";
    WriteLogFmtW(entry.text, shown.c_str());
  } else if (entry.text) {
    LogFormat(entry.text, chosen);
  }
}

// The colour-format records of the formats textures are made in.
struct ColorFormatRecord {
  DXGI_FORMAT format;
  COLOR_FORMAT color;
};
// Exactly as many records as BuildColorFormats adds, 17 through AddColorFormat and 3 through
// AddBlockFormat. One more format needs a larger array.
ColorFormatRecord g_ColorFormats[20];
// 0 also means not built yet, which Graphics_D3D11_GetColorFormatOfDXGIFormat relies on.
int g_ColorFormatCount = 0;

// Takes one of two descriptions: a pixel size with channel masks, or zeros there and a channel
// count, bits per channel and a float flag.
void AddColorFormat(DXGI_FORMAT format, int bits, DWORD red, DWORD green, DWORD blue, DWORD alpha, int channels = 0,
                    int channelBits = 0, int isFloat = 0) {
  ColorFormatRecord& record = g_ColorFormats[g_ColorFormatCount++];
  record.format = format;
  MakeColorFormat(&record.color, bits, red, green, blue, alpha, channels, channelBits, isFloat);
}

void AddBlockFormat(DXGI_FORMAT format, int kind) {
  ColorFormatRecord& record = g_ColorFormats[g_ColorFormatCount++];
  record.format = format;
  // Cleared as a whole because just the kind is set for a block format; no masks or channel sizes
  // from before may remain.
  record.color = COLOR_FORMAT{};
  record.color.kind = BYTE(kind);
}

void BuildColorFormats() {
  // Starting again from 0 makes a second call rewrite the same records instead of running past the
  // array.
  g_ColorFormatCount = 0;
  // The masks apply to the pixel read as a little-endian number, so red, the first byte in memory,
  // is 0xFF here and 0xFF0000 in the BGRA formats.
  AddColorFormat(RGBA8, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
  AddColorFormat(DXGI_FORMAT_B8G8R8A8_UNORM, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  // The fourth byte carries no alpha, hence the mask 0.
  AddColorFormat(DXGI_FORMAT_B8G8R8X8_UNORM, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  AddColorFormat(DXGI_FORMAT_B5G6R5_UNORM, 16, 0xF800, 0x7E0, 0x1F, 0);
  AddColorFormat(DXGI_FORMAT_B5G5R5A1_UNORM, 16, 0x7C00, 0x3E0, 0x1F, 0x8000);
  AddColorFormat(DXGI_FORMAT_B4G4R4A4_UNORM, 16, 0xF00, 0xF0, 0xF, 0xF000);
  // From here to the block formats the channels are described by count, width and type: four of 16
  // bits, integer.
  AddColorFormat(DXGI_FORMAT_R16G16B16A16_UNORM, 0, 0, 0, 0, 0, 4, 16, 0);
  AddColorFormat(DXGI_FORMAT_R16G16B16A16_FLOAT, 0, 0, 0, 0, 0, 4, 16, 1);
  AddColorFormat(DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, 0, 0, 0, 4, 32, 1);
  AddColorFormat(DXGI_FORMAT_R8_UNORM, 0, 0, 0, 0, 0, 1, 8, 0);
  AddColorFormat(DXGI_FORMAT_R16_UNORM, 0, 0, 0, 0, 0, 1, 16, 0);
  AddColorFormat(DXGI_FORMAT_R16_FLOAT, 0, 0, 0, 0, 0, 1, 16, 1);
  AddColorFormat(DXGI_FORMAT_R32_FLOAT, 0, 0, 0, 0, 0, 1, 32, 1);
  AddColorFormat(DXGI_FORMAT_R8G8_UNORM, 0, 0, 0, 0, 0, 2, 8, 0);
  AddColorFormat(DXGI_FORMAT_R16G16_UNORM, 0, 0, 0, 0, 0, 2, 16, 0);
  AddColorFormat(DXGI_FORMAT_R16G16_FLOAT, 0, 0, 0, 0, 0, 2, 16, 1);
  AddColorFormat(DXGI_FORMAT_R32G32_FLOAT, 0, 0, 0, 0, 0, 2, 32, 1);
  AddBlockFormat(DXGI_FORMAT_BC1_UNORM, 1);
  AddBlockFormat(DXGI_FORMAT_BC2_UNORM, 3);
  AddBlockFormat(DXGI_FORMAT_BC3_UNORM, 5);
}

}  // namespace

// Builds the records on first use, so it works before the format table is set up. The pointer
// leads into the static array and must not be freed; an unlisted format, BC7 among them, gives
// null.
const COLOR_FORMAT* Graphics_D3D11_GetColorFormatOfDXGIFormat(DXGI_FORMAT format) {
  if (g_ColorFormatCount == 0) BuildColorFormats();
  for (int i = 0; i < g_ColorFormatCount; ++i)
    if (g_ColorFormats[i].format == format) return &g_ColorFormats[i].color;
  return nullptr;
}

// The result is never null, so it can go straight into a "%s" of the log texts.
const char16_t* D3D11_FormatName(DXGI_FORMAT format) {
  for (const FormatName& name : kFormatNames)
    if (name.format == format) return name.name;
  return u"DXGI_FORMAT_UNKNOWN";
}

DXGI_FORMAT Graphics_D3D11_ChannelTextureFormat(int channels, int bits, int isFloat, int drawable) {
  // Kinds 0 8-bit integer, 1 16-bit integer, 2 16-bit float, 3 32-bit float;
  // entries 24 to 34 follow kChannelKinds, the drawable ones 14 entries on.
  int kind = -1;
  // Other combinations, such as 8-bit float or 32-bit integer, keep -1 and give NONE.
  if (bits == 8 && !isFloat)
    kind = 0;
  else if (bits == 16)
    kind = isFloat ? 2 : 1;
  else if (bits == 32 && isFloat)
    kind = 3;
  if (kind < 0) return NONE;
  // The entry that kind 0 would have for this channel count. One channel covers 27 to 30, two
  // cover 31 to 34.
  int first = 0;
  switch (channels) {
    case 1: first = 27; break;
    case 2: first = 31; break;
    case 4:
      // Four 8-bit channels have no entry in the table and get a fixed format, drawable or not.
      // Without that kind, 16-bit integer has to land on 24, which is why `first` is 23.
      if (kind == 0) return DXGI_FORMAT_B8G8R8A8_UNORM;
      first = 23;
      break;
    default: return NONE;
  }
  // Two channels, 16-bit float, drawable: 31 + 2 + 14 = 47, which is row 9 of kChannelKinds
  // counted from 38. The result is NONE when the set-up found no passing candidate.
  return GD3D11.FormatTable[first + kind + (drawable ? 14 : 0)];
}

int Graphics_D3D11_SetupFormatTable() {
  GD3D11.ScreenFormat = RGBA8;
  WriteLogFmtW(u"画面のフォーマットは %s です", D3D11_FormatName(RGBA8));
  SetupDepthFormats();
  // Entries that no step below fills, such as 19 to 23, stay NONE.
  for (int i = 0; i < D3D11_FORMAT_TABLE_SIZE; ++i) GD3D11.FormatTable[i] = NONE;
  // Not probed on the device; the fallbacks of the later entries rest on fixed formats like this
  // one.
  for (int i = 0; i <= 5; ++i) GD3D11.FormatTable[i] = RGBA8;
  for (const FormatEntry& entry : kEntries) SetupListedEntry(entry);
  // 11 is the number of rows in kChannelKinds; this loop and the one for the drawable entries must
  // change with it.
  for (int i = 0; i < 11; ++i) {
    GD3D11.FormatTable[24 + i] = FirstPassing(kChannelKinds[i].candidates, TEST_TEXTURE);
    LogChannelEntry(u"", kChannelKinds[i], GD3D11.FormatTable[24 + i]);
  }
  for (const DrawableEntry& entry : kDrawableEntries) {
    // Support as a texture or as a render target is enough here, whereas entries 38 to 48 demand
    // both.
    GD3D11.FormatTable[entry.entry] = FirstPassing(entry.candidates, TEST_TEX_OR_RT);
    if (GD3D11.FormatTable[entry.entry] == NONE)
      WriteLogUTF16LE(entry.missing);
    else
      LogFormat(entry.text, GD3D11.FormatTable[entry.entry]);
  }
  for (int i = 0; i < 11; ++i) {
    // The same candidates under the stricter test, so a drawable entry can hold a wider format
    // than its counterpart 14 places earlier.
    GD3D11.FormatTable[38 + i] = FirstPassing(kChannelKinds[i].candidates, TEST_TEX_AND_RT);
    LogChannelEntry(u"描画用", kChannelKinds[i], GD3D11.FormatTable[38 + i]);
  }
  // Copies an entry, so it has to follow the loop that fills 35 and 36. The colour depth is read
  // now; a later change has no effect until the table is set up again.
  GD3D11.FormatTable[49] = g_GraphicsScreen.ColorBits == 32 ? GD3D11.FormatTable[36] : GD3D11.FormatTable[35];
  GD3D11.FormatTable[50] = DXGI_FORMAT_R8_UNORM;
  // Refills the records even if an earlier lookup built them. The result is 0 even when some
  // entries stayed NONE, so users of the table must expect that value.
  BuildColorFormats();
  return 0;
}

}  // namespace ViRer

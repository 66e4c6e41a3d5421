// The 49 prepared texture colour formats and the choice of one of them for a
// format description.
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

namespace ViRer {

namespace {

// Indexes run from 0 to 48. GetTextureColorFormatByIndex checks this range, so an index added to
// SelectTextureColorFormatIndex needs this count raised too.
constexpr int kFormatCount = 49;
// The distance from a plain channel form to its drawable twin: 24 to 38, 27 to 41, 31 to 45.
constexpr int kDrawableOffset = 14;  // one- and two-channel drawable forms

// A one-channel or two-channel format: kind 0 8-bit, 1 16-bit integer,
// 2 16-bit float, 3 32-bit float.
int ChannelFormat(int base, const GRAPH_FORMAT_INFO& info, int wideLimit) {
  const int bits = info.ChannelBits ? info.ChannelBits : info.ColorBits;
  // With ChannelBits given the limit is per channel; without it the limit is for the whole pixel.
  // A two-channel float format with only ColorBits 32 has limit 64, so 32 is below it and the
  // index is 31 + 2 + 0 = 33, or 47 when drawable.
  const int limit = info.ChannelBits ? (info.FloatChannels ? 32 : 16) : wideLimit * (info.FloatChannels ? 2 : 1);
  const int index = base + (info.FloatChannels ? 2 : 0) + (bits < limit ? 0 : 1);
  return info.Drawable ? index + kDrawableOffset : index;
}

// The float and wide-channel choice shared by drawable and plain formats:
// floatSmall / floatSmall + 1 for floats, wide for channels above 8 bits;
// -1 when neither applies.
int WideFormat(const GRAPH_FORMAT_INFO& info, int floatSmall, int wide) {
  if (info.FloatChannels) {
    // 128 is four channels of 32 bits, used when only the pixel's total is known.
    const bool small = info.ChannelBits ? info.ChannelBits < 32 : info.ColorBits < 128;
    return small ? floatSmall : floatSmall + 1;
  }
  // Only ChannelBits can ask for the wide integer form; a large ColorBits alone gives -1.
  return info.ChannelBits > 8 ? wide : -1;
}

// The colour masks are those of 32-bit ARGB, while the depth is set afterwards to the packed size:
// 4 bits a pixel for kind 1, 8 for the others.
void MakeBlockFormat(COLOR_FORMAT* format, int kind) {
  MakeColorFormat(format, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  format->kind = BYTE(kind);
  format->bitDepth = BYTE(kind == 1 ? 4 : 8);
}

// 24..26 and 38..40: four channels; 27..30 and 41..44: one; 31..34 and
// 45..48: two (8-bit, 16-bit, 16-bit float, 32-bit float).
void MakeChannelFormats(COLOR_FORMAT* formats, int first, int channels, bool withByte) {
  const int bits[4] = {8, 16, 16, 32}, floats[4] = {0, 0, 1, 1};
  // Without the 8-bit form the rest move up one slot, so from 24 on come 16-bit, 16-bit float and
  // 32-bit float, the order WideFormat counts on.
  for (int i = withByte ? 0 : 1, n = 0; i < 4; ++i, ++n)
    MakeColorFormat(&formats[first + n], channels * bits[i], 0, 0, 0, 0, channels, bits[i], floats[i]);
}

const COLOR_FORMAT* FormatTable() {
  static COLOR_FORMAT formats[kFormatCount];
  static bool made = false;
  if (made) return formats;
  MakeColorFormat(&formats[6], 16, 0xF800, 0x07E0, 0x001F, 0);
  MakeColorFormat(&formats[7], 32, 0xFF0000, 0xFF00, 0xFF, 0);
  MakeColorFormat(&formats[8], 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
  MakeColorFormat(&formats[9], 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  MakeColorFormat(&formats[10], 16, 0x7C00, 0x03E0, 0x001F, 0x8000);
  formats[11] = formats[9];
  // Kinds 1 to 11 land on 12 to 22, the same sum that SelectTextureColorFormatIndex returns.
  for (int kind = 1; kind <= 11; ++kind) MakeBlockFormat(&formats[11 + kind], kind);
  for (int drawable = 0; drawable < 2; ++drawable) {
    const int shift = drawable ? kDrawableOffset : 0;
    MakeChannelFormats(formats, 24 + shift, 4, false);
    MakeChannelFormats(formats, 27 + shift, 1, true);
    MakeChannelFormats(formats, 31 + shift, 2, true);
  }
  // The drawable colour forms repeat the plain entries, so they must be copied after those are
  // made.
  formats[35] = formats[6];
  formats[36] = formats[7];
  formats[37] = formats[9];
  made = true;
  return formats;
}

}  // namespace

// The order of the tests decides: compression wins over the channel count, that over the palette
// depths, and those over Drawable.
int SelectTextureColorFormatIndex(const GRAPH_FORMAT_INFO* info) {
  const GRAPH_FORMAT_INFO& f = *info;
  if (f.CompressionKind >= 1 && f.CompressionKind <= 11) return 11 + f.CompressionKind;
  if (f.ChannelCount == 1) return ChannelFormat(27, f, 16);
  if (f.ChannelCount == 2) return ChannelFormat(31, f, 32);
  if (f.ColorBits == 4 || f.ColorBits == 8) {
    const int palette = f.ColorBits == 4 ? 0 : 1;
    // Alpha wins when both flags are set. An 8-bit format with a transparent colour gives 1 + 4 =
    // 5.
    return palette + (f.AlphaChannel ? 2 : f.UseTransColor ? 4 : 0);
  }
  if (f.Drawable) {
    const int wide = WideFormat(f, 39, 38);
    if (wide >= 0) return wide;
    // A drawable format with transparency takes the 32-bit form even when ColorBits is 16.
    if (f.AlphaChannel == 1 || f.UseTransColor == 1) return 37;
    return f.ColorBits == 16 ? 35 : 36;
  }
  const int wide = WideFormat(f, 25, 24);
  if (wide >= 0) return wide;
  // For example, 32 bits with alpha is 7 + 2 = 9, and 16 bits with a transparent colour is 6 + 4 =
  // 10, the form with one alpha bit.
  return (f.ColorBits == 16 ? 6 : 7) + (f.AlphaChannel ? 2 : f.UseTransColor ? 4 : 0);
}

const COLOR_FORMAT* GetTextureColorFormatByIndex(int index) {
  if (index < 0 || index >= kFormatCount) return nullptr;
  return &FormatTable()[index];
}

const COLOR_FORMAT* GetTextureColorFormat(int alphaChannel, int alphaTest, int bits32, int drawable) {
  // The members not set below stay zero, so the compression, channel and float choices are passed
  // over and the result is one of 6 to 11 or 35 to 37.
  GRAPH_FORMAT_INFO info{};
  info.AlphaChannel = BYTE(alphaChannel);
  info.UseTransColor = BYTE(alphaTest);
  info.ColorBits = BYTE(bits32 ? 32 : 16);
  info.Drawable = BYTE(drawable);
  return GetTextureColorFormatByIndex(SelectTextureColorFormatIndex(&info));
}

}  // namespace ViRer

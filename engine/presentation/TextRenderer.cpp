// The text renderer's layout pass: pass state, the character loop, line
// breaks, glyphs, the layout codes, icons and ruby.
#include "engine/presentation/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "engine/base/LibraryCalls.h"
#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/FileUtil.h"
#include "engine/data/GameSettings.h"
#include "engine/data/GraphicList.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/presentation/TextCodes.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/GameIni.h"

namespace {

// Large enough that the typing limit in CostCheck lets text of any ordinary length through in one
// pass.
constexpr double kShowAllProgress = 1000000.0;
constexpr int kPaletteType = 12;
constexpr int kRubyColour = 13;
// These four are slots in ScreenState.SystemValues.Values, not sizes or speeds; the values found
// there can change while the game runs.
constexpr int kDefaultFontSizeValue = 8;
constexpr int kRubySizeValue = 23;
constexpr int kDefaultSpeedValue = 11;
constexpr int kFontThicknessValue = 125;

// Layout rules differ by the version the game data was made with; the tests against 202, 220 and
// 230 below keep older games' text where their authors placed it.
int32_t DataVersion() { return CurrentGameSettings.EditorVersion; }
int32_t Scale() { return DisplayScale == 2 ? 2 : 1; }
int32_t FontScale() { return FontHandleCache.FontScale == 200 ? 200 : 100; }
// Twice the number of layout pixels per font-size unit, hence the many (U * size) / 2 terms. At
// FontScale 200 text is laid out at half size and RenderText doubles the drawing scale to make up
// for it.
int32_t Unit() { return FontScale() == 200 ? Scale() : 2 * Scale(); }
int32_t Baseline() {
  if (DataVersion() <= 202) return FontScale() == 200 ? 1 : 2;
  return Unit();
}
int32_t SystemValue(int k) { return ScreenState.SystemValues.Values[k]; }

// The bytes of the character at pos, at least 1 and never past the end.
int32_t CharBytes(const std::string& text, int32_t pos) {
  // The lower bound of 1 guarantees that the reading loops advance even on a malformed byte; the
  // upper bound keeps a multi-byte character cut off at the end inside the string.
  const int n = ViRer::CharCode_GetCharBytes(FontHandleCache.TextCodePage, text.c_str() + pos);
  return std::clamp(n, 1, std::max(1, static_cast<int32_t>(text.size()) - pos));
}

// Reports are made once per key (face and size, or text) and then skipped.
// The set is bounded: past 256 keys it starts again.
bool FirstReport(const std::string& key) {
  static std::set<std::string> reported;
  // A known key never triggers the clearing, so a repeated error stays quiet even when the set is
  // full.
  if (reported.size() >= 256 && !reported.count(key)) reported.clear();
  return reported.insert(key).second;
}

// The state of one pass.
struct Pass {
  // Whatever must outlive the pass (line metrics, progress, waits) is written to R; the other
  // members last for one RenderText call.
  TextRenderer& R;
  bool Draw;
  double Angle, ScaleX, ScaleY;
  int32_t LetterSpacing = 0, AntiAlias = 0, Pitch = 0;
  // Kept apart from Spacing because 0 and negative numbers are valid overrides.
  bool SpacingOverride = false;
  int32_t Spacing = 0;
  bool Instant = false;
  int32_t U = 1, B = 1, Alignment = 0, GlyphCount = 0, IconPercent = 100, LineStartX = 0, Shadow = 0;
  // Tallest font size or picture height so far on the current line. Smaller items are lowered to
  // its bottom edge, and LineBreak uses it to move down.
  int32_t LineMaximum = 0, Thickness = 5;
  // Set when a code is cut off by the end of the text, which stops Run.
  bool Ended = false;

  const std::string& T() const { return R.LayoutText; }
  int32_t Length() const { return static_cast<int32_t>(R.LayoutText.size()); }
  // No bounds check, so callers compare with Length() first. The unsigned result keeps bytes above
  // 127 from turning negative in comparisons and digit arithmetic.
  uint8_t At(int32_t i) const { return static_cast<uint8_t>(R.LayoutText[static_cast<size_t>(i)]); }

  int32_t CharBytesAt(int32_t pos) const { return CharBytes(R.LayoutText, pos); }

  // The decoded digits of an internal code's argument.
  int32_t Digits(int32_t pos, int32_t count) const {
    // Base-64 digits, highest first, each stored with 14 added: bytes 15 and 16 give 1 * 64 + 2 =
    // 66. A count of 0 gives 0.
    int32_t v = 0;
    for (int32_t i = 0; i < count; ++i) v = v * 64 + ((At(pos + i) - 14) & 63);
    return v;
  }

  int32_t Handle() const {
    // The cached size is in layout pixels, so U is applied here. Both calls must be given the same
    // face, size, edge and smoothing, or the lookup would ask for a different font from the one
    // just requested.
    const int32_t size = (U * R.FontSize) / 2;
    GetCachedFontHandle(R.Face, size, Thickness, R.EdgeWidth, AntiAlias);
    return CachedFontHandle(R.Face, size, R.EdgeWidth, AntiAlias);
  }

  int32_t AlignmentOffset() const {
    // Uses the extents stored by a measuring pass, so aligned text has to be measured before it is
    // drawn. With a widest line of 200 and this one 120, Alignment 1 (centre) shifts by 40 and 2
    // (right) by 80. An unmeasured line counts as 0 wide.
    const size_t line = static_cast<size_t>(R.Line);
    const int32_t extent = line < R.LineExtents.size() ? R.LineExtents[line] : 0;
    return static_cast<int32_t>((R.WidestExtent - extent) * Alignment * ScaleX * 0.5);
  }

  bool Culled(int32_t size, int32_t vertical, int32_t a) const {
    // The bounds test below assumes upright text, so rotated text is drawn without it.
    if (Angle != 0.0) return false;
    const int32_t s = Scale(), t = ChipSize;
    const float y = static_cast<float>(static_cast<int>(vertical * ScaleY)) + R.OriginY;
    const float x = a + R.OriginX + static_cast<float>(static_cast<int>(R.CursorX * ScaleX));
    // Generous margins let partly visible items through: size 20 with ChipSize 32 at scale 1 gives
    // 20 + 64 = 84 pixels. Culling skips only the drawing; callers still advance the cursor.
    const int32_t marginY = (static_cast<int>(size * ScaleY) + 2 * t) * s;
    const int32_t marginX = (static_cast<int>(size * ScaleX) + 2 * t) * s;
    return !(y < (ScreenHeight / s) * s && y > -marginY && x > -marginX && x < (ScreenWidth / s) * s);
  }

  // Must run before Run: it rewinds the read position and sets U and B, on which the size
  // arithmetic depends.
  void Start();
  void Run();
  void LineBreak();
  void Glyph(const std::string& ch);
  void DrawGlyph(const std::string& ch, int32_t handle, int32_t x, int32_t y, unsigned colour);
  void Code(int32_t codeStart);
  void Picture(int32_t graph, int32_t w, int32_t h, bool nearest);
  void Ruby();
  void Image(bool nearest);
  bool CostCheck();
};

void RebuildPalette(TextRenderer& r) {
  r.Palette.clear();
  // Without the colour type the palette stays empty, and GetPaletteColour then answers black for
  // every index.
  if (SystemDatabase.Types.size() < kPaletteType + 1) return;
  for (const DatabaseEntry& e : SystemDatabase.Types[kPaletteType].Entries) {
    // Missing numbers and negative ones both become 0.
    auto field = [&](size_t i) { return i < e.Numbers.size() ? std::max(e.Numbers[i], 0) : 0; };
    r.Palette.push_back(LibraryCalls.MakeScreenColor(field(0), field(1), field(2)));
  }
}

// Runs when the text changes. It drops the old metrics, so alignment offsets mean nothing until
// the next measuring pass has filled them again.
void NewLayout(TextRenderer& r) {
  r.PreviousText = r.Text;
  r.LineWidths.clear(), r.LineTops.clear(), r.LineHeights.clear(), r.LineExtents.clear();
  r.WidestLine = r.WidestExtent = 0;
  if (r.ShowAtOnce) {
    r.Progress = kShowAllProgress;
  } else {
    r.Progress = r.PreviousProgress = 0.0;
  }
  r.LayoutText = r.Text;
  // Wait positions are byte offsets into the text; left over from the previous text they would
  // stop the new one at the wrong place.
  r.WaitPosition = r.WaitFrames = r.KeyWaitPosition = r.CodeBytes = 0;
  r.KeyWait = r.CloseWhenTyped = 0;
  // Mark, length byte and kind of a speed code. Length 6 covers itself, the kind, three digits and
  // the closing mark.
  const char speedCode[] = {1, 6, 12};
  const size_t p = r.LayoutText.find(std::string(speedCode, 3));
  if (p != std::string::npos) {
    const double divisor = std::max(FrameDivisor, 1);
    // Caps the speed so that one AdvanceTextTyping step cannot run past the first speed code
    // before it takes effect. With the code at byte 4 and FrameDivisor 2 the cap is 5 * 30 / 2 =
    // 75, and a step then adds 2 * 75 / 30 = 5 bytes.
    r.Speed = std::max(1.0, std::min(r.Speed, (static_cast<double>(p) + 1) * 30 / divisor));
  }
}

void Pass::Start() {
  // Each pass reads the text again from its first byte, so every setting that codes can change
  // returns to its default here. Line metrics, progress and waits are deliberately left alone.
  R.ReadPosition = 0;
  R.Colour = R.Face = R.EdgeWidth = 0;
  Thickness = SystemValue(kFontThicknessValue);
  R.FontSize = NormalizeFontSize(SystemValue(kDefaultFontSizeValue));
  // An index of -1 lies outside the palette, so edge and shadow are black until a code picks a
  // colour.
  R.EdgeColour = R.ShadowColour = -1;
  GetCachedFontHandle(0, R.FontSize, Thickness, 0, -1);
  R.CursorX = R.CursorY = R.Line = 0;
  AntiAlias = FontHandleCache.DefaultHalf;
  // Read as signed: a byte of 255 means -1, which widens the text instead of tightening it.
  Pitch = static_cast<int8_t>(CurrentGameSettings.SettingBytes[10]);
  R.CodeBytes = 0;
  U = Unit();
  B = Baseline();
  // RecordLineMetrics works without a Pass and needs the unit to convert pixels back to font
  // units.
  R.UnitFactor = U;
  Shadow = ScreenState.TextShadowOffset;
}

bool Pass::CostCheck() {
  // Measuring ignores typing progress.
  if (!Draw) return true;
  if (Instant) {
    // Drags progress along with the reading, so typing resumes from here, not from further back,
    // once the instant stretch ends.
    R.Progress = std::max(R.Progress, static_cast<double>(R.ReadPosition - R.CodeBytes));
    return true;
  }
  // CodeBytes holds the bytes that cost no typing time. With Progress 2.7 and CodeBytes 6 the pass
  // may read up to byte 8.
  return R.ReadPosition <= static_cast<int64_t>(R.Progress) + R.CodeBytes;
}

void Pass::Run() {
  while (!Ended && R.ReadPosition < Length()) {
    // The wait code sets WaitPosition one past its own end, so this stops exactly before the
    // character that follows the code.
    if (R.WaitFrames > 0 && R.ReadPosition >= R.WaitPosition - 1) return;
    const int32_t pos = R.ReadPosition;
    const int32_t n = CharBytesAt(pos);
    R.ReadPosition += n;
    // A character costs at most two bytes of progress; the third and fourth bytes of longer ones
    // are free.
    R.CodeBytes += std::max(n - 2, 0);
    if (!CostCheck()) return;
    // KeyWaitPosition is the end of the key-wait code and ReadPosition already includes the next
    // character, so text up to the code is shown and nothing after it.
    if (R.KeyWait && R.KeyWaitPosition < R.ReadPosition) return;
    const uint8_t first = At(pos);
    if (first == 1) {
      Code(pos);
    } else if (first == 10) {
      // Byte 13 falls through all the branches and is skipped, so a CR LF pair breaks the line
      // once.
      LineBreak();
    } else if (first != 13) {
      Glyph(R.LayoutText.substr(static_cast<size_t>(pos), static_cast<size_t>(n)));
    }
  }
}

void Pass::LineBreak() {
  R.CursorX = LineStartX;
  // Up to version 202, line breaks before the first glyph do not move the text down.
  if (DataVersion() > 202 || GlyphCount != 0) {
    // A line whose maximum is still 0, for instance after a vertical position code, takes the
    // height of the current font.
    if (!R.ChoiceMode && LineMaximum == 0 && DataVersion() > 202) LineMaximum = R.FontSize;
    R.CursorY += (U * LineMaximum) / 2;
  }
  const size_t line = static_cast<size_t>(R.Line);
  if (R.ChoiceMode && R.LineHeights.size() <= line) R.LineHeights.resize(line + 1, 0);
  // Spacing is added only below lines with a recorded height.
  if (line < R.LineHeights.size() && R.LineHeights[line] != 0) {
    const int32_t t = std::min(ChipSize, 32);
    const int32_t base = CurrentGameSettings.SettingBytes[R.ChoiceMode ? 12 : 11];
    // The two forms truncate at different points, so they cannot be merged without shifting text:
    // for spacing 5, U 4 and a chip size of 16 the override gives 10 * 16 / 32 = 5, the setting 2
    // * 4 / 2 = 4.
    R.CursorY += SpacingOverride ? (((U * Spacing) / 2) * t) / 32 : (((base * t) / 32) * U) / 2;
  }
  LineMaximum = 0;
  R.Line += 1;
  // Choices leave the maximum at 0, so the glyphs of the next line alone decide its height.
  if (R.ChoiceMode) return;
  LineMaximum = R.FontSize;
  const size_t next = static_cast<size_t>(R.Line);
  if (R.LineHeights.size() <= next) R.LineHeights.resize(next + 1, 0);
  // Gives even an empty line a height, so that the next break adds spacing for it. Only measuring
  // writes it; a drawing pass must not disturb the measured value.
  if (!Draw) R.LineHeights[next] = (U * R.FontSize) / 2;
}

void Pass::DrawGlyph(const std::string& ch, int32_t handle, int32_t x, int32_t y, unsigned colour) {
  const unsigned edge = GetPaletteColour(R, R.EdgeColour);
  const unsigned shadow = GetPaletteColour(R, R.ShadowColour);
  const int32_t a = AlignmentOffset();
  // Paints the string once, moved by s pixels on both axes; it serves for the shadow and then for
  // the text itself.
  auto one = [&](int32_t s, unsigned c, unsigned e) {
    if (Angle == 0.0 && ScaleX == 1.0 && ScaleY == 1.0) {
      return LibraryCalls.DrawString(static_cast<int>(a + R.OriginX + x + s), static_cast<int>(y + R.OriginY + s),
                                     ch.c_str(), c, handle, e);
    }
    if (Angle == 0.0) {
      return LibraryCalls.DrawScaledString(static_cast<float>(a + R.OriginX + x * ScaleX + s),
                                           static_cast<float>(y * ScaleY + R.OriginY + s), ScaleX, ScaleY, ch.c_str(),
                                           c, handle, e);
    }
    // Rotates the scaled offset about the text's origin: at a quarter turn an offset of (10, 0)
    // becomes (0, 10). The shadow distance is added after the rotation, so the shadow falls to the
    // lower right at any angle.
    const double dx = a + x * ScaleX, dy = y * ScaleY;
    const double px = R.OriginX + std::cos(Angle) * dx - std::sin(Angle) * dy;
    const double py = R.OriginY + std::sin(Angle) * dx + std::cos(Angle) * dy;
    return LibraryCalls.DrawRotatedString(static_cast<int>(px + s), static_cast<int>(py + s), ScaleX, ScaleY, Angle, c,
                                          handle, e, ch.c_str());
  };
  int result = 0;
  // Drawn first, so that the text covers it.
  if (Shadow != 0) result = one(Shadow, shadow, shadow);
  if (one(0, colour, edge) == -1 || result == -1) {
    if (FirstReport("draw\x01" + R.LayoutText)) ReportRuntimeError(ch, R.LayoutText, "Can't Draw Message.");
  }
}

void Pass::Glyph(const std::string& ch) {
  const int32_t n = static_cast<int32_t>(ch.size());
  LineMaximum = std::max(LineMaximum, R.FontSize);
  const int32_t handle = Handle();
  GlyphCount += 1;
  if (Draw) {
    // Lowers a smaller glyph to the bottom of the line: maximum 32, size 24 and B 2 give 8. Only
    // heights met earlier on the line count.
    const int32_t y0 = ((LineMaximum - R.FontSize) * B) / 2;
    if (!Culled(R.FontSize, LineMaximum - R.FontSize + R.CursorY, AlignmentOffset())) {
      if (!SoftModeFlag && !LibraryCalls.FontUsable(handle)) {
        char key[64];
        std::snprintf(key, sizeof key, "cache\x01%d\x01%d", R.Face, R.FontSize);
        if (FirstReport(key)) {
          char text[512];
          std::snprintf(
              text, sizeof text,
              "次の文字がキャッシュできませんでした。サイズを小さくしてください =>　文字「%s」 フォントサイズ %d",
              ch.c_str(), R.FontSize);
          ReportRuntimeError(text, "", "");
        }
        return;
      }
      DrawGlyph(ch, handle, R.CursorX, y0 + R.CursorY, GetPaletteColour(R, R.Colour));
    }
  }
  // Positive Pitch and LetterSpacing pull characters together. With U 2 and Pitch 2 a one-byte
  // character loses 1 pixel and a longer one 2. An edged space gets 2 pixels more.
  R.CursorX += LibraryCalls.StringWidth(ch.c_str(), n, handle) - (U * std::min(n, 2) * Pitch) / 4 -
               (U * LetterSpacing) / 2 + (R.EdgeWidth != 0 && ch == " " ? 2 : 0);
  if (!Draw) {
    RecordLineMetrics(R, LineMaximum);
    // Holds one height per choice, at least one; shrinking also drops entries beyond the last
    // choice.
    if (R.ChoiceMode) R.LineHeights.resize(static_cast<size_t>(std::max(SystemRuntime.ChoiceCount, 1)), 0);
  }
}

void Pass::Picture(int32_t graph, int32_t w, int32_t h, bool nearest) {
  // Sampling is a library-wide drawing state. It is put back in the last line, so an early return
  // added between the two would leave it changed for later drawing.
  if (nearest && Draw) LibraryCalls.SetDrawSamplingMode(0);
  LineMaximum = std::max(LineMaximum, h);
  const int32_t a = AlignmentOffset();
  if (Draw && !Culled(std::max(w, h), LineMaximum - h + R.CursorY, a)) {
    const int32_t s = Scale();
    if (Angle != 0.0) {
      // Same rotation about the origin as in DrawGlyph, applied to the picture's offset.
      const double dx = a + R.CursorX * ScaleX, dy = (LineMaximum - h + R.CursorY) * ScaleY;
      LibraryCalls.DrawGraphRotated(static_cast<float>(R.OriginX + std::cos(Angle) * dx - std::sin(Angle) * dy),
                                    static_cast<float>(R.OriginY + std::sin(Angle) * dx + std::cos(Angle) * dy),
                                    s * ScaleX * IconPercent / 100, s * ScaleY * IconPercent / 100, Angle, graph, 1);
    } else if (FontScale() == 200) {
      LibraryCalls.DrawGraphStretched(
          static_cast<int>(R.CursorX * ScaleX + a + R.OriginX),
          static_cast<int>((((LineMaximum - (2 * h) / B) * B) / 2 + R.CursorY) * ScaleY + R.OriginY),
          static_cast<int>(((w * B) / s + R.CursorX) * ScaleX + a + R.OriginX),
          static_cast<int>(((B * LineMaximum) / 2 + R.CursorY) * ScaleY + R.OriginY), graph, 1);
    } else {
      LibraryCalls.DrawGraphStretched(
          static_cast<int>(a + R.OriginX + static_cast<int>(R.CursorX * ScaleX)),
          static_cast<int>(static_cast<int>((LineMaximum - h + R.CursorY) * ScaleY) + R.OriginY),
          static_cast<int>(a + R.OriginX + static_cast<int>(((U * w) / 2 + R.CursorX) * ScaleX)),
          static_cast<int>(static_cast<int>((((U - 2) * h) / 2 + R.CursorY + LineMaximum) * ScaleY) + R.OriginY), graph,
          1);
    }
  }
  // Makes the advance below equal the picture's layout width at either display scale: for w 24,
  // scale 1 gives 48 * 1 / 2 and scale 2 gives 24 * 2 / 2, both 24.
  if (FontScale() == 200) w = (2 / Scale()) * w;
  GlyphCount += 1;
  R.CursorX += (U * w) / 2 - (U * LetterSpacing) / 2;
  if (!Draw) RecordLineMetrics(R, LineMaximum);
  if (nearest && Draw) LibraryCalls.SetDrawSamplingMode(R.NearestSampling == 1 ? 0 : MapSamplingMode);
}

// An image name may only name a file inside the game's folder.
bool SafeImageName(const std::string& name) {
  // Refuses rooted paths and anything with a colon, which covers drive letters.
  if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = name.find_first_of("/\\", start);
    // Compares whole path parts, so "a/../b" is refused while a name like "a..b" passes.
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

void Pass::Image(bool nearest) {
  // The name runs to the "]", not for the code's length byte. The scan goes by whole characters
  // because in code pages such as Shift-JIS the second byte of a character can equal "]".
  const int32_t start = R.ReadPosition;
  while (R.ReadPosition < Length() && At(R.ReadPosition) != ']') R.ReadPosition += CharBytesAt(R.ReadPosition);
  // Expansion may have put internal codes into the name; a file lookup needs the printable form.
  const std::string name = RestoreTextControlCodes(
      R.LayoutText.substr(static_cast<size_t>(start), static_cast<size_t>(R.ReadPosition - start)));
  if (R.ReadPosition < Length()) R.ReadPosition += 1;
  // The name has already been consumed, so a refused or missing image simply leaves no picture and
  // the text continues behind the bracket. The two checks must stay ahead of the load.
  if (!SafeImageName(name) || !IsGameFileReadAllowed(name) || !LoadGraphicFile(name, 1, 1, 0)) return;
  const auto found = LoadedGraphics.NameIndex.find(name);
  if (found == LoadedGraphics.NameIndex.end()) return;
  const std::vector<int32_t>& entry = LoadedGraphics.Entries[static_cast<size_t>(found->second)];
  if (entry.empty() || entry[0] <= 0) return;
  int w = 0, h = 0;
  LibraryCalls.GetGraphHandleSize(entry[0], &w, &h);
  Picture(entry[0], (w * IconPercent) / 100, (h * IconPercent) / 100, nearest);
}

void Pass::Ruby() {
  // Argument layout is base text, a comma, the small text, then "]". Code returns right after this
  // call, so the header bytes are counted here.
  R.CodeBytes += 3;
  if (DataVersion() >= 230) R.CodeBytes += 3;
  const int32_t savedColour = R.Colour, savedSize = R.FontSize;
  const int32_t baseStart = R.CursorX, baseRead = R.ReadPosition;
  while (R.ReadPosition < Length() && At(R.ReadPosition) != ',') {
    const int32_t pos = R.ReadPosition;
    const int32_t n = CharBytesAt(pos);
    // From version 230 the base text is typed out character by character; older data shows it
    // whole as soon as the code is reached.
    if (Draw && DataVersion() >= 230 && !Instant && pos + n > static_cast<int64_t>(R.Progress) + R.CodeBytes) break;
    R.ReadPosition += n;
    Glyph(R.LayoutText.substr(static_cast<size_t>(pos), static_cast<size_t>(n)));
  }
  while (R.ReadPosition < Length() && At(R.ReadPosition) != ',') R.ReadPosition += CharBytesAt(R.ReadPosition);
  const int32_t baseBytes = R.ReadPosition - baseRead;
  if (R.ReadPosition < Length()) R.ReadPosition += 1;
  const int32_t rubyStart = R.ReadPosition;
  while (R.ReadPosition < Length() && At(R.ReadPosition) != ']') R.ReadPosition += CharBytesAt(R.ReadPosition);
  const std::string ruby =
      R.LayoutText.substr(static_cast<size_t>(rubyStart), static_cast<size_t>(R.ReadPosition - rubyStart));
  if (R.ReadPosition < Length()) R.ReadPosition += 1;
  // Handle() takes its size from R.FontSize, so this has to be set first; the saved size returns
  // at the end.
  R.FontSize = ScreenState.SystemValues.Values[kRubySizeValue];
  const int32_t handle = Handle();
  const int32_t wr = LibraryCalls.StringWidth(ruby.c_str(), static_cast<int>(ruby.size()), handle);
  const int32_t baseWidth = R.CursorX - baseStart;
  if (Draw && !ruby.empty()) {
    const int32_t top = R.CursorY + LineMaximum - (U * R.FontSize) / 2 - savedSize;
    const unsigned colour = GetPaletteColour(R, kRubyColour);
    // Small text wider than its base is drawn in one piece, centred over it: base from 100 to 140
    // and width 60 start at 120 - 30 = 90.
    if (wr > baseWidth) {
      DrawGlyph(ruby, handle, (R.CursorX + baseStart) / 2 - wr / 2, top, colour);
    } else {
      // Otherwise each character is centred in an equal share of the base width: three characters
      // 10 wide over a base of 60 land at 5, 25 and 45 from its start.
      std::vector<std::pair<int32_t, int32_t>> chars;
      for (int32_t i = 0; i < static_cast<int32_t>(ruby.size());) {
        const int32_t n = CharBytes(ruby, i);
        chars.emplace_back(i, n);
        i += n;
      }
      const int32_t count = static_cast<int32_t>(chars.size());
      for (int32_t k = 0; k < count; ++k) {
        const std::string ch = ruby.substr(static_cast<size_t>(chars[k].first), static_cast<size_t>(chars[k].second));
        const int32_t wk = LibraryCalls.StringWidth(ch.c_str(), chars[k].second, handle);
        const int32_t x =
            static_cast<int32_t>(static_cast<double>(k) / count * baseWidth) + baseStart + (baseWidth / count - wk) / 2;
        DrawGlyph(ch, handle, x, top, colour);
      }
    }
  }
  if (DataVersion() < 230) {
    // Progress is raised here because the whole base was drawn at once, ahead of the typing limit.
    if (Draw) R.Progress = std::max(R.Progress, static_cast<double>(R.ReadPosition - baseBytes));
    R.CodeBytes -= baseBytes;
  } else {
    R.CodeBytes += static_cast<int32_t>(ruby.size()) + 1;
  }
  R.Colour = savedColour, R.FontSize = savedSize;
  GlyphCount += 1;
  if (!Draw) RecordLineMetrics(R, LineMaximum);
}

void Pass::Code(int32_t codeStart) {
  // The header: the mark, the length byte (counting itself and the value
  // bytes) and the kind.  A code cut off by the text's end ends the pass.
  if (codeStart + 3 > Length()) {
    Ended = true;
    return;
  }
  // Replaces the one-byte step that Run took over the mark.
  R.ReadPosition = codeStart + 3;
  const int32_t length = At(codeStart + 1);
  const uint8_t kind = At(codeStart + 2);
  // Handled before the header is added to CodeBytes, as Ruby counts its own bytes and would
  // otherwise have them counted twice.
  if (kind == 9) {
    Ruby();
    return;
  }
  R.CodeBytes += 3;
  if (kind == 23 || kind == 34) {
    Image(kind == 34);
    return;
  }
  // The length includes itself and the kind, hence the 2. A closing mark is part of the arguments,
  // so it is skipped with them and never read as the start of another code.
  const int32_t args = std::max(length - 2, 0);
  if (R.ReadPosition + args > Length()) {
    Ended = true;
    return;
  }
  const int32_t at = R.ReadPosition;
  // Skipped before the switch, so the wait cases below can use ReadPosition as the end of their
  // code.
  R.ReadPosition += args;
  const bool icon = kind == 22 || kind == 31;
  // An icon's argument bytes stay chargeable, so the text after it waits a moment, as after typed
  // characters.
  if (!icon) R.CodeBytes += args;
  auto digits = [&](int32_t count) { return Digits(at, std::min(count, args)); };
  // Offsets are stored with 5000 added to allow negative ones: 4990 is -10, or -5 at FontScale
  // 200.
  auto shift = [&](int32_t count) { return ((digits(count) - 5000) * 100) / FontScale(); };
  auto moved = [&] {
    // In old data a cursor move counts as a glyph, so that the next line break moves down.
    if (DataVersion() <= 202) GlyphCount += 1;
    if (!Draw) RecordLineMetrics(R, LineMaximum);
  };
  switch (kind) {
    case 1: Glyph("\\"); break;
    case 2: R.Colour = std::min(digits(3), std::max(static_cast<int32_t>(R.Palette.size()) - 1, 0)); break;
    case 3: R.FontSize = NormalizeFontSize(digits(2)), LineMaximum = std::max(LineMaximum, R.FontSize); break;
    // Sets the height outright, so unlike a font size it can also lower the line's maximum.
    case 4: LineMaximum = digits(2); break;
    case 5: R.EdgeWidth = 1; break;
    case 6: R.EdgeWidth = 0; break;
    // Stored with 120 added: byte 118 is -2, which spreads the letters because Glyph subtracts it.
    case 7: LetterSpacing = args > 0 ? At(at) - 120 : 0; break;
    case 11: Instant = false; break;
    case 12:
      if (Draw) {
        const int32_t v = digits(3);
        // Both 0 and 65535 return to the default speed from the system values.
        R.Speed = (v == 0 || v == 65535) ? SystemValue(kDefaultSpeedValue) : std::max(v, 1);
        GlyphCount += 1;
      }
      break;
    case 14:
      // Each frame's pass meets this code again; the position test arms the wait only once.
      if (Draw && R.WaitPosition < R.ReadPosition) R.WaitPosition = R.ReadPosition + 1, R.WaitFrames = 16;
      break;
    case 15:
      // As with the timed wait, the stored position keeps a key wait that was already answered
      // from starting again.
      if (Draw && !R.ChoiceMode && R.KeyWaitPosition < R.ReadPosition)
        R.KeyWaitPosition = R.ReadPosition, R.KeyWait = 1;
      break;
    case 16:
      if (Draw) R.CloseWhenTyped = 1;
      break;
    case 17: R.Face = std::clamp(digits(1), 0, FONT_FACE_SLOTS - 1); break;
    case 18: SpacingOverride = true, Spacing = digits(2) - 1000; break;
    case 19:
    case 20:
    case 21: Alignment = kind - 19; break;
    case 22:
    case 31: {
      const int32_t n = digits(3);
      const std::vector<int32_t>& handles = FontHandleCache.IconHandles;
      // An unknown or unloaded icon number draws nothing and takes no width.
      if (n > 9999 || n >= static_cast<int32_t>(handles.size()) || handles[static_cast<size_t>(n)] < 1) break;
      const size_t i = static_cast<size_t>(n);
      const int32_t w = i < FontHandleCache.IconWidths.size() ? FontHandleCache.IconWidths[i] : 0;
      const int32_t h = i < FontHandleCache.IconHeights.size() ? FontHandleCache.IconHeights[i] : 0;
      Picture(handles[i], (w * IconPercent) / 100, (h * IconPercent) / 100, kind == 31);
      break;
    }
    case 24: R.CursorX += shift(2), moved(); break;
    case 25: R.CursorY += shift(2), moved(); break;
    case 26: AntiAlias = 1; break;
    case 27: AntiAlias = 0; break;
    case 29: R.CursorX = shift(2), moved(); break;
    case 30:
      R.CursorY = shift(2);
      // Text at the new position starts a height of its own instead of being lowered to the old
      // line's maximum.
      if (DataVersion() >= 220) LineMaximum = 0;
      moved();
      break;
    case 32: Instant = true; break;
    // Stored one higher than the palette index; 0 becomes -1, the black fallback.
    case 33: R.EdgeColour = digits(3) - 1; break;
    case 35: R.EdgeWidth = std::min(digits(2), 9); break;
    case 36: R.ShadowColour = digits(3) - 1; break;
    case 37: IconPercent = digits(3); break;
    case 38: LineStartX = shift(2); break;
    case 39:
      R.FontSize = NormalizeFontSize(R.FontSize + digits(2) - 5000);
      LineMaximum = std::max(LineMaximum, R.FontSize);
      break;
    // Shows a shadow of at least one pixel even where the general setting is 0.
    case 40: Shadow = std::max(ScreenState.TextShadowOffset, 1); break;
    case 41: Shadow = 0; break;
    default: break;
  }
}

}  // namespace

void TextRendererConstruct(TextRenderer& renderer) {
  renderer = TextRenderer{};
  // These defaults belong to the library, so constructing a renderer affects fonts beyond this
  // object.
  ViRer::SetDefaultFontType(34);
  ViRer::SetDefaultFontThickness(5);
}

void TextRendererDestroy(TextRenderer& renderer) { renderer = TextRenderer{}; }

void RenderText(TextRenderer& renderer, bool draw, double angle, double scaleX, double scaleY) {
  if (renderer.Text.empty()) return;
  // Unchanged text keeps its metrics and typing progress from call to call.
  if (renderer.Text != renderer.PreviousText || renderer.LayoutText.empty()) NewLayout(renderer);
  if (DataVersion() < 230) angle = 0.0;
  const int32_t factor = FontScale() / 100;
  scaleX *= factor, scaleY *= factor;
  if (renderer.PaletteStale) {
    renderer.PaletteStale = 0;
    // Forgets the cached handles along with the palette; this must precede the pass, which looks
    // fonts up.
    for (int t = 0; t < 4; ++t) FontHandleCache.HandleTables[t].assign(80, 0);
    RebuildPalette(renderer);
  }
  Pass pass{renderer, draw, angle, scaleX, scaleY};
  pass.Start();
  pass.Run();
}

int32_t MeasureText(TextRenderer& renderer, int32_t* width, int32_t* height) {
  RenderText(renderer, false, 0.0, 1.0, 1.0);
  int32_t w = 0, h = 0;
  const size_t lines = renderer.LineWidths.size();
  for (size_t i = 0; i < lines; ++i) {
    w = std::max(w, renderer.LineWidths[i]);
    const int32_t top = i < renderer.LineTops.size() ? renderer.LineTops[i] : 0;
    const int32_t lh = i < renderer.LineHeights.size() ? renderer.LineHeights[i] : 0;
    // Tops are absolute, so the height is the lowest bottom edge, not a sum of lines.
    h = std::max(h, top + lh);
  }
  if (width) *width = w;
  if (height) *height = h;
  return static_cast<int32_t>(lines);
}

uint32_t GetPaletteColour(const TextRenderer& renderer, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= renderer.Palette.size()) return LibraryCalls.MakeScreenColor(0, 0, 0);
  return renderer.Palette[static_cast<size_t>(index)];
}

int32_t NormalizeFontSize(int32_t n) {
  const bool current = DataVersion() >= 220;
  // Too small a size is raised to 4 from version 220 and to 7 before it. At display scale 2 the
  // floor is 2 and the ceiling 64.
  if (Scale() == 1) {
    int32_t m = current ? n : std::min(n, 128);
    m = std::max(m, current ? 4 : 7);
    return std::min(m, 128);
  }
  int32_t m = current ? n : std::min(n, 80);
  m = std::max(m, 2);
  return std::min(m, 128 / Scale());
}

void RecordLineMetrics(TextRenderer& r, int32_t height) {
  const size_t line = static_cast<size_t>(std::max(r.Line, 0));
  for (std::vector<int32_t>* v : {&r.LineWidths, &r.LineTops, &r.LineHeights, &r.LineExtents}) {
    if (v->size() <= line) v->resize(line + 1, 0);
  }
  const int32_t u = std::max(r.UnitFactor, 1);
  // Back to font-size units: a cursor at 90 with U 4 is a width of 45.
  const int32_t width = r.CursorX * 2 / u;
  // Width only grows, since codes can move the cursor back; top and height below take the latest
  // call's values.
  if (width > r.LineWidths[line]) {
    r.LineWidths[line] = width;
    r.LineExtents[line] = r.CursorX;
    r.WidestLine = std::max(r.WidestLine, width);
    r.WidestExtent = std::max(r.WidestExtent, r.CursorX);
  }
  r.LineTops[line] = r.CursorY * 2 / u;
  r.LineHeights[line] = height;
}

void DrawTextAt(TextRenderer& renderer, const std::string& text, float x, float y, double angle, double scaleX,
                double scaleY) {
  // Set before the measuring pass, because NewLayout reads it to choose between full progress and
  // typing from 0.
  renderer.ShowAtOnce = 1;
  renderer.OriginX = x, renderer.OriginY = y;
  if (renderer.Text != text || renderer.LayoutText.empty()) {
    renderer.Text = text;
    // Measured once per text, so the drawing pass has the extents it needs for alignment.
    RenderText(renderer, false, 0.0, 1.0, 1.0);
  }
  RenderText(renderer, true, angle, scaleX, scaleY);
}

void AdvanceTextTyping(TextRenderer& t) {
  constexpr double kProgressLimit = 50000000.0;
  t.PreviousProgress = t.Progress;
  // Speed 30 with FrameDivisor 2 adds 2 bytes per call. The cap keeps progress within integer
  // range for the casts in the pass.
  if (!t.KeyWait && t.WaitFrames < 1) t.Progress = std::min(t.Progress + FrameDivisor * t.Speed / 30, kProgressLimit);
  // Counted down after the progress step, so the call that ends a wait does not yet type anything.
  if (t.WaitFrames > 0) t.WaitFrames -= FrameDivisor;
}

/*
 * Keeps the window title up to date once per drawn frame and, in test play, covers the screen with
 * a panel of running events and loaded resources. DrawDebugOverlay drives it: it counts the frame,
 * lets the magnification hint take over the title, closes the one-second count, then rebuilds the
 * title when its mode or values call for it. NoteFrameTime feeds the frame times that the title
 * reports, and TestPlayOverlay remembers what was last shown so that unchanged titles are not set
 * again. The text builders only format what they are given or read from settings and flags.
 */
#include "engine/shell/TestPlayOverlay.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "engine/base/LibraryCalls.h"
#include "engine/base/PacingClock.h"
#include "engine/base/Random.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/TextUtil.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/GameSettings.h"
#include "engine/data/GraphicList.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/map/MapState.h"
#include "engine/presentation/Pictures.h"
#include "engine/presentation/SoundManager.h"

TestPlayOverlayState TestPlayOverlay;
int64_t RecentFrameTimesUs[OVERLAY_SAMPLES] = {};
int32_t RecentFrameCursor = 0;
// Overlay and inspector text both go through this pointer, so replacing it redirects all of that
// text.
int (*OverlayDrawText)(int x, int y, const char* text, unsigned color, unsigned edgeColor) =
    &ViRer::DrawStringDefaultFont;

// The cursor points at the slot to write next, so the newest time is one behind it and the oldest
// is overwritten.
void NoteFrameTime(int64_t microSeconds) {
  RecentFrameTimesUs[RecentFrameCursor] = microSeconds;
  RecentFrameCursor = (RecentFrameCursor + 1) % OVERLAY_SAMPLES;
}

namespace {

// Matches no mode that RebuildTitle shows, so a comparison with it fails and a new title is made.
constexpr int32_t kTitleRebuild = -1000;
constexpr int32_t kHintMs = 3500;
constexpr int32_t kSecondMs = 1000;
constexpr int32_t kFramesPerHour = 216000;
constexpr int32_t kFramesPerMinute = 3600;
constexpr int32_t kFramesPerSecond = 60;
constexpr int kSkipModeValue = 33;
// Reached at 55 ms: ten marks below 10 ms, five from 12 to 24 and six from 30 to 55. Longer times
// show the same bar.
constexpr int kBarMarksMax = 21;
constexpr int kPanelAlpha = 180;
constexpr int kPanelFontSize = 11;
constexpr int kPanelFontType = 2;
constexpr int kPanelFontThickness = 5;
constexpr int kLineHeight = 12;
constexpr int kItemWidth = 60;
constexpr int kItemLineHeight = 16;
constexpr int kSectionGap = 15;

// A catalogue text whose 64-bit conversions the C library reads.
std::string CatalogueFormat(const char16_t* key) { return ReplaceAll(GetMessageTextUtf8(key), "%I64d", "%lld"); }

std::string CursorLockState() { return SystemRuntime.MouseClipOption ? "ON" : "OFF"; }

// Both fields are needed: clearing PlainShown reopens the plain title branch, and the changed
// ShownMode defeats the comparison for the frame rate title.
void MarkTitleForRebuild() {
  TestPlayOverlay.PlainShown = false;
  TestPlayOverlay.ShownMode = kTitleRebuild;
}

int32_t NowMs() { return FramePacingClock.NowMs(); }

// False while the hint holds the title and the rest of the frame's overlay.
bool UpdateMagnificationHint(int32_t now) {
  TestPlayOverlayState& s = TestPlayOverlay;
  const double rate = LibraryCalls.WindowScaleRate();
  // Each change of the rate starts the 3500 ms afresh. Going back to 1.0 also sets the hint
  // active, but the test below then ends it at once and has the normal title rebuilt.
  if (rate != s.LastScaleRate) {
    s.LastScaleRate = rate;
    s.HintDeadlineMs = now + kHintMs;
    s.HintActive = true;
  }
  if (!s.HintActive) return true;
  // A switch of the title mode also ends the hint, since the new mode then differs from the one
  // shown.
  if (now < s.HintDeadlineMs && rate != 1.0 && TestPlayOverlayMode == s.ShownMode) {
    // Whole seconds rounded down: 3500 ms left shows 3 and 900 ms left shows 0. The title is set
    // only when this number changes.
    const int32_t seconds = (s.HintDeadlineMs - now) / kSecondMs;
    if (seconds != s.HintSecondsShown) {
      ViRer::SetMainWindowTitle(MagnificationHintTitle(seconds).c_str());
      s.HintSecondsShown = seconds;
    }
    // In the last second, with 0 shown, the rest of the overlay already runs again.
    return seconds < 1;
  }
  s.HintActive = false;
  s.HintSecondsShown = -1;
  MarkTitleForRebuild();
  return true;
}

void CountSecond(int32_t now) {
  TestPlayOverlayState& s = TestPlayOverlay;
  // The count covers the time since the last reset, which is at least a second, and the next
  // period starts at now, not at an exact multiple of 1000.
  if (now - s.SecondStartMs < kSecondMs) return;
  s.DrawnFps = s.DrawnFrames;
  ScreenState.SystemValues.Values[32] = s.DrawnFps;  // system value 32 reads it
  s.DrawnFrames = 0;
  s.SecondStartMs = now;
}

void DrawReplayClock() {
  if (!ReplayPlaying) return;
  OverlayDrawText(530, 460, ReplayClockText(ReplayRecorder.PlayedFrames).c_str(),
                               LibraryCalls.MakeScreenColor(235, 235, 255), 0);
}

int32_t MaxSampledSteps() {
  return *std::max_element(TestPlayOverlay.StepSamples, TestPlayOverlay.StepSamples + OVERLAY_SAMPLES);
}

FrameRateTitleInputs CurrentFrameRateInputs() {
  FrameRateTitleInputs in;
  in.DrawnFps = TestPlayOverlay.DrawnFps;
  // Adding OVERLAY_SAMPLES before subtracting 1 keeps the index from going negative when the
  // cursor is 0.
  in.FrameTimeUs = RecentFrameTimesUs[(RecentFrameCursor + OVERLAY_SAMPLES - 1) % OVERLAY_SAMPLES];
  in.SkipMode = GetSystemValue(kSkipModeValue);
  in.InternalFps = FramesPerSecond;
  // Divides the window scale out, so the title shows the mouse in unscaled game pixels.
  const int scale = DisplayScale >= 2 ? DisplayScale : 1;
  in.MouseX = InputState.MouseX / scale;
  in.MouseY = InputState.MouseY / scale;
  in.Sprites = LibraryCalls.GetGraphHandleCount();
  in.MaxSteps = MaxSampledSteps();
  in.MaxFrameTimeUs = *std::max_element(RecentFrameTimesUs, RecentFrameTimesUs + OVERLAY_SAMPLES);
  return in;
}

// The title of the frame, or nothing when it stays.
std::optional<std::string> RebuildTitle() {
  TestPlayOverlayState& s = TestPlayOverlay;
  const int32_t mode = TestPlayOverlayMode;
  // Mode -10 is a request to show the plain title even if it is already up; it is turned into 0
  // here, so it acts once.
  if ((mode == 0 && !s.PlainShown) || mode == -10) {
    TestPlayOverlayMode = 0;
    s.PlainShown = true;
    s.ShownMode = 0;
    return PlainTitle();
  }
  // Mode -11 asks for the frame rate title in the same way and becomes 1. Other modes leave the
  // title as it is.
  if (mode != 1 && mode != -11) return std::nullopt;
  TestPlayOverlayMode = 1;
  if (TestPlay) {
    // In test play the title is renewed only when the frames of the current second reach a
    // multiple of OVERLAY_SAMPLES, so a request may wait a few frames.
    if (s.DrawnFrames % OVERLAY_SAMPLES != 0) return std::nullopt;
    // Stored before the inputs are gathered, so the maximum includes this frame. One sample is
    // taken per title, so the maximum spans the last OVERLAY_SAMPLES titles.
    s.StepSamples[s.StepSampleCursor] = FrameStepCounter;
    s.StepSampleCursor = (s.StepSampleCursor + 1) % OVERLAY_SAMPLES;
    s.PlainShown = false;
    s.ShownMode = 1;
    return FrameRateTitle(CurrentFrameRateInputs());
  }
  const int32_t skip = GetSystemValue(kSkipModeValue);
  // The comparison uses the mode as requested, so -11 differs from the stored 1 and forces a new
  // title.
  if (s.ShownMode == mode && s.ShownDrawnFps == s.DrawnFps && s.ShownInternalFps == FramesPerSecond &&
      s.ShownSkipMode == skip)
    return std::nullopt;
  s.ShownMode = 1;
  s.ShownDrawnFps = s.DrawnFps;
  s.ShownInternalFps = FramesPerSecond;
  s.ShownSkipMode = skip;
  s.PlainShown = false;
  return FrameRateModeTitle(s.DrawnFps, FramesPerSecond, skip);
}

void DrawPanelText(int x, int y, const std::string& text, int red, int green, int blue) {
  OverlayDrawText(x, y, text.c_str(), LibraryCalls.MakeScreenColor(red, green, blue), 0);
}
void DrawHeading(int y, const char16_t* key) { DrawPanelText(0, y, GetMessageTextUtf8(key), 255, 120, 120); }
void DrawWhite(int x, int y, const std::string& text) { DrawPanelText(x, y, text, 255, 255, 255); }

int32_t LoadedSoundCount() {
  int32_t count = 0;
  // Slots with handle 0 are left out, so this counts held handles, not table entries.
  for (const auto& table : SoundManager.SlotHandles)
    for (const auto& [slot, handle] : table) count += handle != 0;
  return count;
}

// One member of a call chain: the map event or the common event, and its line.
std::string ChainMember(const EventInterpreter& interp) {
  // A common event number takes precedence; the map event number is used only when it is -1.
  const bool common = interp.commonEvent != -1;
  const int32_t number = common ? interp.commonEvent : interp.mapEvent;
  return FormatText(GetMessageTextUtf8(u"<%s%s%s%s %d行>"), "", common ? GetMessageTextUtf8(u" ｺﾓﾝ") : "",
                    std::to_string(number).c_str(), "", interp.pc);
}

// The chain from the interpreter along its first children.
std::string ChainText(const EventInterpreter& top) {
  std::string text;
  // Only the first child of each level is followed, down to one without children, for example "<5
  // 12行> -> < ｺﾓﾝ7 3行>".
  for (const EventInterpreter* at = &top; at; at = at->children.empty() ? nullptr : &at->children[0])
    text += (at == &top ? "" : " -> ") + ChainMember(*at);
  return text;
}

int DrawParallelCommons(int y) {
  DrawHeading(y, u"[実行中並列コモン]");
  int x = 0;
  y += kLineHeight;
  for (const ParallelCommonEventSlot& slot : CurrentMap.ParallelCommonEvents) {
    if (slot.Running.empty()) continue;
    // A 640 pixel screen fits ten items of 60 to a line. The test x > 0 keeps a line from staying
    // empty when the screen is narrower than one item.
    if (x + kItemWidth > ScreenWidth && x > 0) {
      x = 0;
      y += kItemLineHeight;
    }
    DrawWhite(x, y, FormatText("%d(%d),", slot.CommonEventIndex, slot.Running.front()->pc));
    x += kItemWidth;
  }
  return y + kSectionGap;
}

int DrawRunningChains(int y) {
  DrawHeading(y, u"[実行中イベント]");
  y += kLineHeight;
  // Captures y by reference, so each chain drawn moves the next one down; an interpreter without
  // commands takes no line.
  auto drawChain = [&y](const EventInterpreter& interp) {
    if (interp.commands == nullptr) return;
    DrawWhite(0, y, ChainText(interp));
    y += kLineHeight;
  };
  drawChain(MainInterpreter);
  for (size_t i = 0; i < CurrentMap.Events.size(); ++i)
    if (const EventInterpreter* running = CurrentMap.EventInterpreterOf(static_cast<int32_t>(i))) drawChain(*running);
  for (const ParallelCommonEventSlot& slot : CurrentMap.ParallelCommonEvents)
    if (!slot.Running.empty()) drawChain(*slot.Running.front());
  return y;
}

template <typename Names>
int DrawNameList(int y, const char16_t* heading, const Names& names) {
  DrawHeading(y, heading);
  y += kLineHeight;
  for (const std::string& name : names) {
    DrawWhite(0, y, name);
    y += kLineHeight;
  }
  return y;
}

template <typename Map>
std::vector<std::string> KeysOf(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

}  // namespace

// Falls back to the key itself when the catalogue answers with its error text, so a missing entry
// still reads sensibly.
std::string CatalogueTextOrKey(const char16_t* key) {
  const std::string text = GetMessageTextUtf8(key);
  return text == "<ERROR STRING>" ? std::string(WideToUtf8(key)) : text;
}

// 12345 microseconds give "12.3ms", ten "|" for 0 to 9 and one "■" for 12. Counting starts at 0,
// so even a time below 1 ms has one mark.
std::string FrameTimeBar(int64_t microSeconds) {
  const long long ms = microSeconds / 1000;
  std::string text = FormatText("%lld.%lldms", ms, static_cast<long long>(microSeconds % 1000 / 100));
  int marks = 0;
  for (long long i = 0; i <= ms && marks < kBarMarksMax; ++i) {
    const char* mark = nullptr;
    if (i < 10)
      mark = "|";
    else if (i <= 25 && i % 3 == 0)
      mark = GetMessageTextUtf8(u"■");
    else if (i >= 26 && i % 5 == 0)
      mark = GetMessageTextUtf8(u"★");
    if (mark == nullptr) continue;
    text += mark;
    ++marks;
  }
  return text;
}

std::string FrameRateTitle(const FrameRateTitleInputs& in) {
  static const char* const kSkipNames[] = {"NoSkip", "Skipx2", "Skipx3"};
  // Clamping keeps an out-of-range skip mode from reading past the three names.
  const char* skip = kSkipNames[std::clamp(in.SkipMode, 0, 2)];
  // Arguments are matched to the catalogue text by position, so its conversions must keep this
  // order and these types. Steps appear in thousands: 12345 becomes 12.3k.
  return FormatText(CatalogueFormat(u"FPS[描画%d=%I64d.%I64dms<%s>/内部%d]ﾏｳｽX%d Y%d/ｽﾌﾟﾗｲﾄ%d枚 [(%d.%dk)Ev処理]=%s").c_str(),
                    in.DrawnFps, static_cast<long long>(in.FrameTimeUs / 1000),
                    static_cast<long long>(in.FrameTimeUs % 1000 / 100), skip, in.InternalFps, in.MouseX, in.MouseY,
                    in.Sprites, in.MaxSteps / 1000, in.MaxSteps % 1000 / 100, FrameTimeBar(in.MaxFrameTimeUs).c_str());
}

std::string FrameRateModeTitle(int32_t drawnFps, int32_t internalFps, int32_t skipMode) {
  static const char16_t* const kModeNames[] = {u"高スペック用/なめらか", u"中スペック用/ノーマル",
                                               u"低スペック用/ガクガク"};
  const std::string name = CatalogueTextOrKey(kModeNames[std::clamp(skipMode, 0, 2)]);
  // MouseClipped decides whether the lock is mentioned at all, while the ON or OFF after it comes
  // from MouseClipOption.
  if (SystemRuntime.MouseClipped)
    return FormatText(GetMessageTextUtf8(u"[描画FPS%d/内部FPS%d] [%s(F5で変更)]　 F8:情報変更 / F9:カーソルロック[%s]"),
                      drawnFps, internalFps, name.c_str(), CursorLockState().c_str());
  return FormatText(GetMessageTextUtf8(u"[描画FPS%d/内部FPS%d] [%s(F5で変更)]　 F8:情報変更"), drawnFps,
                    internalFps, name.c_str());
}

std::string PlainTitle() {
  const std::string& title = CurrentGameSettings.Text(0);
  const std::string& second = CurrentGameSettings.Text(8);
  if (SystemRuntime.MouseClipped)
    return FormatText(GetMessageTextUtf8(u"%s%s 　　　　 F4:画面変更 / F8:情報変更 / F9:カーソルロック[%s]"),
                      title.c_str(), second.c_str(), CursorLockState().c_str());
  return FormatText(GetMessageTextUtf8(u"%s%s 　　　　 F4:画面変更 / F8:情報変更"), title.c_str(), second.c_str());
}

std::string MagnificationHintTitle(int32_t seconds) {
  return FormatText(
      GetMessageTextUtf8(
          u"画面が停止した場合は「F4:元サイズ」か「F11：全画面化」を押してプレイを続けてください。[消去まで %d 秒]"),
      seconds);
}

// Counts at 60 frames a second and drops the rest: 219661 frames are 216000 + 3600 + 61, giving
// 01:01:01.
std::string ReplayClockText(int32_t frames) {
  return FormatText("%.2i:%.2i:%.2i", frames / kFramesPerHour, frames % kFramesPerHour / kFramesPerMinute,
                    frames % kFramesPerMinute / kFramesPerSecond);
}

// Changes the library's default font, which stays in force for later default-font text until
// something sets it again.
void SetDebugPanelFont() {
  ViRer::SetDefaultFontName(GetMessageTextUtf8(u"Meiryo"), -1);
  ViRer::SetDefaultFontSize(kPanelFontSize);
  ViRer::SetDefaultFontType(kPanelFontType);
  ViRer::SetDefaultFontThickness(kPanelFontThickness);
}

void DrawDebugPanel() {
  LibraryCalls.SetDrawBrightnessRGB(255, 255, 255);
  LibraryCalls.SetDrawBlending(1, kPanelAlpha);
  LibraryCalls.DrawRectangle(0, 0, ScreenWidth, ScreenHeight, LibraryCalls.MakeScreenColor(0, 0, 0), 1);
  // Reset before the text, which would otherwise be drawn through the panel's blending.
  LibraryCalls.SetDrawBlending(0, 255);
  SetDebugPanelFont();
  DrawWhite(0, 0,
            FormatText(GetMessageTextUtf8(u"[デバッグデータ]　　[ピクチャ %d(画像数%d)] ｽﾌﾟﾗｲﾄ数 %d / [音声数 %d]"),
                       static_cast<int>(GamePictures.pictures.size()),
                       static_cast<int>(PictureImageCache.cachedNames.size()), LibraryCalls.GetGraphHandleCount(),
                       LoadedSoundCount()));
  // Each section returns the y where the next may start, so the sections have to be drawn in this
  // order.
  int y = DrawParallelCommons(22);
  y = DrawRunningChains(y);
  y = DrawNameList(y, u"[読込ピクチャ]", PictureImageCache.cachedNames);
  std::vector<std::string> sounds = KeysOf(SoundManager.HandleByPath);
  // The range-based for keeps the temporary vector alive for the whole loop, so its names can be
  // moved out.
  for (std::string& name : KeysOf(SoundManager.EffectHandleByPath)) sounds.push_back(std::move(name));
  y = DrawNameList(y, u"[読込サウンド]", sounds);
  DrawNameList(y, u"[読込スプライト]", KeysOf(LoadedGraphics.NameIndex));
}

void DrawDebugOverlay(float) {
  TestPlayOverlayState& s = TestPlayOverlay;
  const int32_t now = NowMs();
  if (!s.Started) {
    s.Started = true;
    s.SecondStartMs = now;
  }
  // Counted before the hint can return early, so frames drawn under the hint are included.
  ++s.DrawnFrames;
  if (!UpdateMagnificationHint(now)) return;
  CountSecond(now);
  DrawReplayClock();
  if (const std::optional<std::string> title = RebuildTitle()) ViRer::SetMainWindowTitle(title->c_str());
  // Comes after RebuildTitle, which may just have turned -11 into 1, so the panel appears in that
  // same frame.
  if (TestPlay && TestPlayOverlayMode == 1) DrawDebugPanel();
}

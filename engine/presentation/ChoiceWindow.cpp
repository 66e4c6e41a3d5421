// The choice window's steps: the skin and cursor images, the layout of a
// pending choice, the keys and the mouse, the drawing and the answer.
#include "engine/presentation/ChoiceWindow.h"

#include <algorithm>
#include <cstdlib>

#include "Source/Library/Main/VrGraphics.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/data/GraphicList.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/base/LibraryCalls.h"
#include "engine/presentation/SoundManager.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/GameIni.h"
#include "engine/base/InputPoll.h"
#include "engine/base/DirectionRepeat.h"

// While this is null the functions outside the namespace return at once, except ClearChoiceWindow,
// which still resets the runtime state and releases a waiting event with answer 0.
ChoiceWindowRecord* SceneChoiceWindow = nullptr;

namespace {

// System database type 10, the window images: entry 1 the skin, entry 2 the
// cursor; field 0 the file, field 1 the cursor's vertical divisions.
constexpr int kWindowImageType = 10;
constexpr int kWindowFileField = 0, kWindowFramesField = 1;
// Answers that are not positions in the list. ClearChoiceWindow adds 2 to them as to any answer,
// so 98 reaches the branch table as 100.
constexpr int32_t kFirstExtraAnswer = 98, kSecondExtraAnswer = 99, kForcedEndAnswer = 100;

int32_t Value(int k) { return ScreenState.SystemValues.Values[k]; }
int32_t ChoiceX() { return Value(3); }
int32_t ChoiceY() { return Value(4); }
int32_t InitialCursor() { return Value(7); }
int32_t MessageDelay() { return Value(10); }
int32_t SkinMode() { return Value(14); }
int32_t DecisionSound() { return Value(17); }
int32_t CursorSound() { return Value(18); }
int32_t CancelSound() { return Value(19); }
int32_t HorizontalPadding() { return Value(26); }
int32_t VerticalPadding() { return Value(27); }
int32_t MouseOperation() { return Value(73); }
int32_t CursorBlend() { return Value(22); }
// Any display scale other than 2 counts as 1 here.
int32_t Scale() { return DisplayScale == 2 ? 2 : 1; }
int32_t DataVersion() { return CurrentGameSettings.EditorVersion; }
// In the old layout Width and Height include 26 pixels for the frame; in the new one they are the
// text's size and the paddings are added when placing and drawing.
bool OldLayout() { return DataVersion() < 230; }
// At least one choice, so that the wrap-arounds never divide by zero.
int32_t Choices() { return std::max(SystemRuntime.ChoiceCount, 1); }
// The size class of the tile size: 3 for 48, 2 for 40, 1 for 32, else 0.
int32_t SizeClass() { return ChipSize == 48 ? 3 : ChipSize == 40 ? 2 : ChipSize == 32 ? 1 : 0; }

int32_t LineTop(const TextRenderer& t, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < t.LineTops.size() ? t.LineTops[i] : 0;
}
// 0 for an index without a line, which SkipDisabled treats like a disabled choice.
int32_t LineHeight(const TextRenderer& t, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < t.LineHeights.size() ? t.LineHeights[i] : 0;
}
int32_t LineCount(const TextRenderer& t) { return static_cast<int32_t>(t.LineHeights.size()); }

// From selected in steps of step (wrapping), at most choices steps, the
// first choice with a line: disabled choices have none.
void SkipDisabled(ChoiceWindowRecord& w, int32_t step) {
  // The second + n keeps a step up from 0 in range: with 3 choices, (-1 % 3 + 3) % 3 = 2. If no
  // choice has a line, n steps lead back to the start and the loop ends.
  const int32_t n = Choices();
  for (int32_t i = 0; i < n && LineHeight(w.Renderer, w.Selected) == 0; ++i)
    w.Selected = ((w.Selected + step) % n + n) % n;
}

void Move(ChoiceWindowRecord& w, int32_t step) {
  const int32_t n = Choices();
  w.Selected = ((w.Selected + step) % n + n) % n;
  SkipDisabled(w, step);
  PlaySystemSoundEffect(CursorSound());
}

// Selected has to be stored before ClearChoiceWindow, which reads it to fill the waiting event's
// branch table.
void Answer(int32_t selected, int32_t sound) {
  if (SceneChoiceWindow) SceneChoiceWindow->Selected = selected;
  ClearChoiceWindow();
  PlaySystemSoundEffect(sound);
}

// Needs the size SetupChoiceWindow measured. ChoiceX is the window's centre and ChoiceY its top,
// unless -1 asks for the default: with tile size 32 the centre is 320, so a width of 200 gives X =
// 220. X and Y are logical pixels, the renderer's origin is scaled.
void Place(ChoiceWindowRecord& w) {
  const int32_t t = ChipSize, s = Scale();
  w.X = (ChoiceX() == -1 ? t * 10 : ChoiceX()) - w.Width / 2;
  w.Y = ChoiceY() == -1 ? 170 / s - w.Height / 2 : ChoiceY();
  if (OldLayout()) {
    w.Renderer.OriginX = static_cast<float>(((t * 4) / 10 + 2 + w.X) * s);
    w.Renderer.OriginY = static_cast<float>(((t * 4) / 10 + 2 + w.Y) * s);
  } else {
    w.Renderer.OriginX = static_cast<float>(w.X * s);
    w.Renderer.OriginY = static_cast<float>((VerticalPadding() + w.Y) * s);
  }
}

void Start(ChoiceWindowRecord& w) {
  SystemRuntimeState& rt = SystemRuntime;
  w.Active = 1;
  rt.WindowBusy = 1;
  w.Shown = 1;
  // Set before SetupChoiceWindow, which puts the message delay in its place for choices shown with
  // a message.
  w.Delay = 4;
  SetupChoiceWindow();
  // SetupChoiceWindow clears Active again when the text yields no line; the choice is then already
  // answered and nothing is left to place.
  if (!w.Active) return;
  if (SkinMode() == 0) {
    w.SkinShown = 0;
    w.SkinAlpha = 0;
  } else if (SkinMode() == 1) {
    w.SkinShown = 1;
  }
  Place(w);
}

// The mouse over a choice selects it; the first match wins.
void PointChoice(ChoiceWindowRecord& w) {
  // With tile size 32, q is 12 and m 14, so a window at X 100 with width 200 takes the mouse from
  // 110 to 301. A disabled choice has height 0 and can't match, as both vertical limits are
  // exclusive.
  const int32_t q = (ChipSize * 4) / 10, m = ChipSize == 16 ? -9 : 14;
  const int32_t mx = InputState.MouseX, my = InputState.MouseY;
  for (int32_t i = 0; i < std::min(Choices(), LineCount(w.Renderer)); ++i) {
    const int32_t top = w.Y + q + LineTop(w.Renderer, i) + 1;
    if (mx > w.X - 3 + q && mx < w.X + w.Width + m - q && my > top && my < top + LineHeight(w.Renderer, i)) {
      w.Selected = i;
      return;
    }
  }
}

// The keys in their order; the first that answers ends them.
void TakeInput(ChoiceWindowRecord& w) {
  const InputStateRecord& in = InputState;
  const SystemRuntimeState& rt = SystemRuntime;
  const uint8_t* pressed = in.GameButtonPressed;
  // Up and down step on a new press and then at the key auto-repeat's pace.
  UpdateDirectionHold();
  if (in.Direction[DIR_UP] && DirectionPressedOrRepeated(DIR_UP)) Move(w, -1);
  if (in.Direction[DIR_DOWN] && DirectionPressedOrRepeated(DIR_DOWN)) Move(w, 1);
  if (pressed[BUTTON_DECIDE]) return Answer(w.Selected, DecisionSound());
  if (pressed[BUTTON_CANCEL] && rt.ChoiceCancelValue != -1) return Answer(rt.ChoiceCancelValue, CancelSound());
  if (pressed[BUTTON_SUB] && (rt.ChoiceOptions & 1)) return Answer(kFirstExtraAnswer, CancelSound());
  if (pressed[BUTTON_FOURTH] && (rt.ChoiceOptions & 2)) return Answer(kSecondExtraAnswer, CancelSound());
  if (MouseOperation() != 1) return;
  // Runs at each call while the mouse is enabled, so a pointer resting on a choice overrides the
  // keys. Off the lines it changes nothing, and a left click then answers with the choice already
  // selected.
  PointChoice(w);
  if (in.MouseButtonPressed[0]) return Answer(w.Selected, DecisionSound());
  if (in.MouseButtonPressed[1] && rt.ChoiceCancelValue != -1) Answer(rt.ChoiceCancelValue, CancelSound());
}

// A nine-part frame over (left, top)-(right, bottom) in logical pixels:
// corners cw by ch, edges and centre stretched between them.
void DrawNineParts(const std::vector<int32_t>& parts, size_t first, int32_t cw, int32_t ch, int32_t left, int32_t top,
                   int32_t right, int32_t bottom) {
  // Parts first to first + 8 are the cells row by row; an incomplete set draws nothing.
  if (first + 9 > parts.size()) return;
  const int32_t s = Scale();
  // With left 10, right 110 and cw 8 the columns meet at 10, 18, 102 and 110: the corners keep
  // their width and the middle takes the rest.
  const int32_t xs[4] = {left, left + cw, right - cw, right};
  const int32_t ys[4] = {top, top + ch, bottom - ch, bottom};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      LibraryCalls.DrawGraphStretched(xs[col] * s, ys[row] * s, xs[col + 1] * s, ys[row + 1] * s,
                                      parts[first + static_cast<size_t>(row * 3 + col)], 1);
    }
  }
}

void DrawSkin(const ChoiceWindowRecord& w) {
  if (w.SkinAlpha == 0 || !w.SkinLoaded) return;
  LibraryCalls.SetDrawBlending(w.SkinAlpha == 255 ? 0 : 1, w.SkinAlpha);
  const int32_t u = SizeClass();
  int32_t left, top = w.Y, right, bottom;
  if (!OldLayout()) {
    left = w.X - HorizontalPadding();
    right = w.X + HorizontalPadding() + w.Width;
    bottom = w.Y + 2 * VerticalPadding() + w.Height;
  } else {
    left = u == 0 ? w.X - 1 : w.X;
    // The corrections add up as the size class falls: classes 3, 2, 1 and 0 move the right edge by
    // 16, 13, 3 and -8, and the bottom by 12, 2, 2 and -10.
    right = w.X + w.Width + 16 - 3 * (u < 3) - 10 * (u < 2) - 11 * (u == 0);
    bottom = w.Y + w.Height + 12 - 10 * (u < 3) - 12 * (u == 0);
    if (u == 2 && (DataVersion() == 228 || DataVersion() == 229)) bottom += 6;
  }
  DrawNineParts(w.SkinParts, 1, w.SkinCellWidth, w.SkinCellHeight, left, top, right, bottom);
}

void DrawCursor(const ChoiceWindowRecord& w) {
  // With a skin, the cursor waits until the skin has faded in fully.
  if (!(w.SkinShown == 0 || w.SkinAlpha == 255) || w.Selected < 0 || !w.CursorLoaded) return;
  // Parts under a pixel high would draw nothing sound.
  if (w.CursorCellHeight < 1 || w.Selected >= LineCount(w.Renderer)) return;
  LibraryCalls.SetDrawBlending(CursorBlend() + 1, w.BlinkValue);
  const int32_t frames = std::max(w.CursorFrames, 1);
  // Each frame lasts 5 updates: with 4 frames the counter runs from 0 to 19 and f from 0 to 3. The
  // limit covers a counter left over from an image with more frames.
  const int32_t f = std::min(w.CursorCounter / 5, frames - 1);
  const TextRenderer& t = w.Renderer;
  const int32_t lineTop = LineTop(t, w.Selected), lineHeight = LineHeight(t, w.Selected);
  int32_t left, top, right, bottom;
  if (!OldLayout()) {
    const int32_t h = std::min(HorizontalPadding(), 4) / Scale(), d = 3 / Scale();
    left = w.X - h;
    top = w.Y - d + lineTop + VerticalPadding();
    right = w.X + h + w.Width;
    bottom = w.Y + lineTop + lineHeight + d + VerticalPadding();
  } else {
    const int32_t u = SizeClass(), q = (ChipSize * 4) / 10, r = (ChipSize * 2) / 10;
    // For tile size 32 (u 1, q 12, r 6) the left edge is X + 6 + 12 - 13 + 5 = X + 10 and the
    // right edge X + Width - 12 + 21 - 18 = X + Width - 9.
    left = w.X + r + q - 13 + 5 * (u == 0) + 5 * (u < 3);
    right = w.X + w.Width - q + 21 - 12 * (u == 0) - 10 * (u < 2) - 8 * (u < 3);
    top = w.Y + lineTop + q + (u == 0);
    bottom = w.Y + lineTop + q + lineHeight + 3;
  }
  // Part 0 is not a cell, so frame f starts at 9 * f + 1.
  DrawNineParts(w.CursorParts, static_cast<size_t>(9 * f + 1), w.CursorCellWidth, w.CursorCellHeight, left, top, right,
                bottom);
}

void ReleaseAll(std::vector<int32_t>& parts) {
  for (int32_t g : parts)
    if (g != -1) LibraryCalls.ReleaseGraphHandle(g);
  parts.clear();
}

}  // namespace

void FreeWindowImages() {
  if (!SceneChoiceWindow) return;
  ChoiceWindowRecord& w = *SceneChoiceWindow;
  // The whole cursor image may also be part 0 of the list; it is released here only if ReleaseAll
  // won't do so below.
  if (w.CursorLoaded && w.CursorGraph != -1 && (w.CursorParts.empty() || w.CursorParts[0] != w.CursorGraph))
    LibraryCalls.ReleaseGraphHandle(w.CursorGraph);
  w.CursorGraph = -1;
  ReleaseAll(w.SkinParts);
  ReleaseAll(w.CursorParts);
  w.SkinLoaded = w.CursorLoaded = 0;
}

void LoadWindowImages() {
  if (!SceneChoiceWindow) return;
  // Releases the earlier images first, since their handles are overwritten below.
  FreeWindowImages();
  ChoiceWindowRecord& w = *SceneChoiceWindow;
  const std::string skin = GetDatabaseString(SystemDatabase, kWindowImageType, 1, kWindowFileField);
  const std::string cursor = GetDatabaseString(SystemDatabase, kWindowImageType, 2, kWindowFileField);
  const int32_t frames = GetDatabaseInt(SystemDatabase, kWindowImageType, 2, kWindowFramesField);
  w.CursorFrames = frames >= 1 ? frames : 1;

  w.SkinCellWidth = w.SkinCellHeight = 0;
  w.SkinLoaded = LoadSystemGraphic(skin, 3, 3, &w.SkinParts, false) != -1 && !w.SkinParts.empty();
  if (w.SkinLoaded) {
    int32_t width = 0, height = 0;
    // Part 0 is measured as the whole image, three cells wide and three high; the cells follow
    // from index 1.
    LibraryCalls.GetGraphHandleSize(w.SkinParts[0], &width, &height);
    w.SkinCellWidth = width / 3, w.SkinCellHeight = height / 3;
  }

  w.CursorCellWidth = w.CursorCellHeight = 0;
  // Cursor frames lie below one another, three rows each. In 64 bits, so that a huge frame count
  // is refused below instead of overflowing.
  const int64_t down = 3 * static_cast<int64_t>(w.CursorFrames);
  w.CursorGraph =
      down > INT32_MAX ? -1 : LoadSystemGraphic(cursor, 3, static_cast<int32_t>(down), &w.CursorParts, false);
  w.CursorLoaded = w.CursorGraph != -1;
  if (!w.CursorLoaded) return;
  int32_t width = 0, height = 0;
  LibraryCalls.GetGraphHandleSize(w.CursorGraph, &width, &height);
  w.CursorCellWidth = width / 3;
  // An image 48 high with 4 frames gives 48 / 12 = 4. With 20 frames 48 / 60 gives 0, which is
  // reported here and makes DrawCursor draw nothing.
  w.CursorCellHeight = static_cast<int32_t>(height / down);
  if (w.CursorCellHeight == 0)
    ReportRuntimeError(
        GetMessageTextUtf8(u"選択肢カーソル指定の「縦分割数」が[画像サイズ/3]を超えています！"),
        GetMessageTextUtf8(u"「縦分割数」を減らしてください。一部環境でゲームが強制終了する可能性があります。"),
        GetMessageTextUtf8(u"システムデータベース タイプ10「ウィンドウ画像」、データ2の"));
}

void SetupChoiceWindow() {
  if (!SceneChoiceWindow) return;
  ChoiceWindowRecord& w = *SceneChoiceWindow;
  SystemRuntimeState& rt = SystemRuntime;
  w.Selected = std::max(std::min(InitialCursor(), Choices() - 1), 0);
  // The initial cursor counts for one choice; the next starts at the top unless it is set again.
  ScreenState.SystemValues.Values[7] = 0;
  if (rt.ChoicesWithMessage) w.Delay = MessageDelay();
  TextRenderer& t = w.Renderer;
  t.ChoiceMode = 1;
  t.PreviousText.clear();
  t.Text = rt.ChoiceText;
  const uint8_t atOnce = t.ShowAtOnce;
  // Raised for this layout pass alone; the lines it yields are measured below, and the caller's
  // setting is put back after it.
  t.ShowAtOnce = 1;
  RenderText(t, false, 0.0, 1.0, 1.0);
  t.ShowAtOnce = atOnce;
  if (LineCount(t) == 0) {
    // With no line to choose from, the cancel value becomes the answer without any input.
    // ClearChoiceWindow reads it from Selected, so it is set first.
    w.Selected = rt.ChoiceCancelValue;
    ClearChoiceWindow();
    rt.ChoiceAnswer = w.Selected;
    return;
  }
  // Only possible after the layout, since a disabled choice is known by its missing line height.
  SkipDisabled(w, 1);
  w.Width = -1;
  for (int32_t width : t.LineWidths) w.Width = std::max(w.Width, width);
  const int32_t last = LineCount(t) - 1;
  w.Height = LineTop(t, last) + LineHeight(t, last);
  if (OldLayout()) w.Width += 26, w.Height += 26;
}

// Runs one step of the window: a pending text starts it, later calls wait for the delay and the
// typing, then take input until an answer clears it. ChoiceAnswer is -1 while no choice is open
// and otherwise follows the selected line even before a decision.
void UpdateChoiceWindow() {
  if (!SceneChoiceWindow) return;
  ChoiceWindowRecord& w = *SceneChoiceWindow;
  SystemRuntimeState& rt = SystemRuntime;
  w.BlinkCounter = (w.BlinkCounter + 3) % 140;
  // Swings between 185 and 255: counter 0 gives 255, 70 gives 185.
  w.BlinkValue = std::abs(w.BlinkCounter - 70) + 185;
  w.CursorCounter = (w.CursorCounter + 1) % (std::max(w.CursorFrames, 1) * 5);
  // Choices belonging to a message wait until it is typed; choices without one wait while
  // MessageTyped is set.
  if ((rt.ChoicesWithMessage != 0) != (rt.MessageTyped != 0)) {
    rt.ChoiceAnswer = -1;
    return;
  }
  if (w.Delay > 0) {
    w.Delay -= w.SkinAlpha == 255 ? 3 : 1;
    return;
  }
  AdvanceTextTyping(w.Renderer);
  // Fades in over four updates (64, 128, 192, 255) and out by 60 an update.
  w.SkinAlpha = w.Shown && w.SkinShown ? std::min(w.SkinAlpha + 64, 255) : std::max(w.SkinAlpha - 60, 0);
  if (!w.Active) {
    if (rt.ChoiceText.empty()) {
      if (w.Shown) w.Shown = 0, rt.WindowBusy = 0;
      rt.ChoiceAnswer = -1;
      return;
    }
    // Returns after starting, so no key is read in the update that opens the window.
    Start(w);
    return;
  }
  const TextRenderer& t = w.Renderer;
  // No input or close request is taken until the text has been typed to its end.
  if (static_cast<int64_t>(t.Progress) + t.CodeBytes < static_cast<int64_t>(t.LayoutText.size())) return;
  if (rt.ChoiceCloseRequest) {
    // With bit 4 a forced close answers 100; without it, the choice selected at that moment
    // counts.
    if (rt.ChoiceOptions & 4) w.Selected = kForcedEndAnswer;
    ClearChoiceWindow();
    return;
  }
  // An answer given now is the current answer of this frame too.
  TakeInput(w);
  rt.ChoiceAnswer = w.Selected;
}

void DrawChoiceWindow() {
  if (!SceneChoiceWindow) return;
  const ChoiceWindowRecord& w = *SceneChoiceWindow;
  if (!w.Shown) return;
  DrawSkin(w);
  DrawCursor(w);
  // The skin and the cursor leave their own blend modes set; the text needs the plain one.
  LibraryCalls.SetDrawBlending(0, 255);
  if (w.Delay < 1) RenderText(SceneChoiceWindow->Renderer, true, 0.0, 1.0, 1.0);
}

void ClearChoiceWindow() {
  SystemRuntimeState& rt = SystemRuntime;
  int32_t selected = 0;
  if (SceneChoiceWindow) {
    ChoiceWindowRecord& w = *SceneChoiceWindow;
    w.Renderer.Text.clear();
    w.Active = 0;
    w.Shown = 0;
    w.SkinAlpha = 0;
    selected = w.Selected;
  }
  const int32_t slot = rt.ChoiceBranchIndent;
  // -1 means that no event waits for a branch. This also makes a second call harmless to the
  // table, as the slot is reset below.
  if (slot != -1 && rt.ChoiceWaiter) {
    // Choice 0 is stored as 2, choice 1 as 3.
    rt.ChoiceWaiter->branchTable[std::clamp<int32_t>(slot, 0, BRANCH_TABLE_SIZE - 1)] = selected + 2;
    rt.ChoiceWaiter->messageWait = 0;
  }
  // UpdateChoiceWindow starts a choice whenever this text is not empty, so leaving it would open
  // the window again.
  rt.ChoiceText.clear();
  rt.ChoiceBranchIndent = -1;
  rt.ChoiceWaiter = nullptr;
  rt.WindowBusy = 0;
  rt.ChoiceCloseRequest = 0;
  rt.ChoiceFollowsDone = rt.ChoicesWithMessage != 0;
}

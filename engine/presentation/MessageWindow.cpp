// The message window's steps: the wait cursor, typing, waits, closing and
// the hand-back to the waiting event.
#include "engine/presentation/MessageWindow.h"

#include <algorithm>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "engine/data/Database.h"
#include "engine/data/GraphicList.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/base/LibraryCalls.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/GameIni.h"
#include "engine/base/InputPoll.h"

namespace {

// System database type 10, the window images: entry 0 is the wait cursor,
// field 0 its file and field 1 its vertical divisions (animation frames).
constexpr int kCursorType = 10;
constexpr int kCursorFileField = 0, kCursorFramesField = 1;

int32_t Value(int k) { return ScreenState.SystemValues.Values[k]; }
int32_t MessageX() { return Value(1); }
int32_t MessageY() { return Value(2); }
// Only the low 16 bits count, read as signed, so a stored 65535 places the cursor at -1.
int32_t CursorX() { return static_cast<int16_t>(Value(5)); }
int32_t CursorYOffset() { return static_cast<int16_t>(Value(6)); }
int32_t MessageSpeed() { return Value(9); }
int32_t MessageDelay() { return Value(10); }
int32_t Scale() { return DisplayScale == 2 ? 2 : 1; }

// A position of -1 selects a default taken from the screen size, which therefore is not scaled: on
// 640 x 480 that is x 16 and y 304. Other values are multiplied by the display scale.
void Place(MessageWindowRecord& w) {
  w.Text.OriginX = static_cast<float>(MessageX() == -1 ? ScreenWidth / 40 : MessageX() * Scale());
  w.Top = MessageY() == -1 ? static_cast<int32_t>(ScreenHeight * 9.5 / 15) : MessageY() * Scale();
  w.Text.OriginY = static_cast<float>(w.Top);
  w.Placed = 1;
}

// One update of an active message. The tests run in order: an outside close request, a key wait
// inside the text, text still being typed, and last the finished text, which a key, its own
// closing flag or the end of its choices removes.
void Shown(MessageWindowRecord& w) {
  SystemRuntimeState& rt = SystemRuntime;
  TextRenderer& t = w.Text;
  // A close request is left standing while choices belong to the message.
  if (!rt.ChoicesWithMessage && rt.MessageCloseRequest) {
    ClearMessageWindow();
    return;
  }
  if (t.KeyWait) {
    w.CursorVisible = 1;
    // The key ends only the wait. Returning here keeps the same press from also closing the
    // message in this update.
    if (TextSkipInput()) t.KeyWait = 0;
    return;
  }
  // Text remains to be typed; the 64-bit sum cannot overflow.
  if (static_cast<int64_t>(t.Progress) + t.CodeBytes < static_cast<int64_t>(t.LayoutText.size())) return;
  rt.MessageTyped = 1;
  w.CursorVisible = 1;
  // With choices the message ignores keys and shows no cursor; it stays until ChoiceFollowsDone is
  // set.
  if (rt.ChoicesWithMessage) {
    w.CursorVisible = 0;
    if (rt.ChoiceFollowsDone) ClearMessageWindow();
    return;
  }
  if (TextSkipInput()) {
    ClearMessageWindow();
  } else if (t.CloseWhenTyped) {
    ClearMessageWindow();
  }
}

}  // namespace

bool TextSkipInput() {
  return InputState.GameButtonPressed[BUTTON_DECIDE] || InputState.GameButtonPressed[BUTTON_CANCEL] ||
         (ScreenState.SystemValues.Values[73] == 1 && InputState.MouseButtonPressed[0]);
}

// While this is null the loading, update and draw calls return at once, but ClearMessageWindow
// still resets the runtime state and releases the waiting event.
MessageWindowRecord* SceneMessageWindow = nullptr;

void LoadMessageWaitCursor() {
  if (!SceneMessageWindow) return;
  MessageWindowRecord& w = *SceneMessageWindow;
  // The old image has to be released before its handle is overwritten below.
  if (w.CursorGraph != -1) LibraryCalls.ReleaseGraphHandle(w.CursorGraph);
  w.CursorGraph = -1;
  w.Active = w.CursorVisible = 0;
  w.Placed = w.Top = w.Delay = 0;
  const std::string file = GetDatabaseString(SystemDatabase, kCursorType, 0, kCursorFileField);
  const int32_t frames = GetDatabaseInt(SystemDatabase, kCursorType, 0, kCursorFramesField);
  // At least one frame, whatever the database holds, since the count is used as a divisor.
  w.CursorFrames = frames >= 1 ? frames : 1;
  w.CursorGraph = file.empty() ? -1 : LoadSystemGraphic(file, 1, 1, nullptr, false);
  w.CursorLoaded = w.CursorGraph != -1;
  w.Text.PaletteStale = 1;
  w.CursorWidth = w.CursorHeight = 0;
  if (w.CursorLoaded) LibraryCalls.GetGraphHandleSize(w.CursorGraph, &w.CursorWidth, &w.CursorHeight);
  w.CursorCounter = 0;
}

void UpdateMessageWindow() {
  if (!SceneMessageWindow) return;
  MessageWindowRecord& w = *SceneMessageWindow;
  SystemRuntimeState& rt = SystemRuntime;
  // Both flags are set anew on each update. MessageShown reflects the state before this update, so
  // a message taken up below counts as shown from the next one.
  rt.MessageTyped = 0;
  rt.MessageShown = w.Active ? 1 : 0;
  // Each frame lasts five updates: with 4 frames the counter runs from 0 to 19, and 12 means frame
  // 2.
  w.CursorCounter = (w.CursorCounter + 1) % (std::max(w.CursorFrames, 1) * 5);
  // During the delay neither typing nor closing goes on. The update that reaches 0 only places the
  // window, and typing advances from the next one.
  if (w.Delay >= 1) {
    w.Delay -= 1;
    if (w.Delay == 0) Place(w);
    return;
  }
  AdvanceTextTyping(w.Text);
  if (w.Active) {
    Shown(w);
    return;
  }
  if (rt.MessageText.empty()) {
    // Runs once after a message has gone, as Placed is then 0.
    if (w.Placed) w.Placed = 0, rt.WindowBusy = 0;
    return;
  }
  w.Active = 1;
  rt.WindowBusy = 1;
  w.Text.Speed = MessageSpeed();
  w.Text.PreviousText.clear();
  w.Text.Text = rt.MessageText;
  w.Delay = MessageDelay();
  RenderText(w.Text, false, 0.0, 1.0, 1.0);
  // With a delay the window is placed again when it runs out, reading the position values afresh.
  Place(w);
}

int32_t MessageCursorTop() {
  if (MessageY() == -1) return static_cast<int32_t>(ScreenHeight * 14.2 / 15);
  // The top is held between 0 and 14.5/15 of the screen height: at height 480, y 400 with offset
  // 80 is cut to 464. The default for -1 is 454 there.
  return std::max(std::min(static_cast<int32_t>(ScreenHeight * 14.5 / 15), MessageY() + CursorYOffset()), 0);
}

void DrawMessageWindow() {
  if (!SceneMessageWindow) return;
  MessageWindowRecord& w = *SceneMessageWindow;
  if (w.CursorLoaded && w.CursorVisible && w.CursorGraph != -1) {
    LibraryCalls.SetDrawBlending(SoftModeFlag ? 1 : 0, SoftModeFlag ? 254 : 255);
    // The frames lie one below the other: an image 96 high with 4 frames gives 24 each, and frame
    // 2 starts at 48.
    const int32_t fh = w.CursorHeight / std::max(w.CursorFrames, 1);
    const int32_t srcY = (w.CursorCounter / 5) * fh;
    const int32_t cx = CursorX() - w.CursorWidth / 2;
    const int32_t top = MessageCursorTop();
    if (Scale() == 1) {
      LibraryCalls.DrawGraphPart(cx, top, 0, srcY, w.CursorWidth, fh, w.CursorGraph, 1, 0, 0);
    } else {
      // The default top already comes from the screen height, so only a given position is scaled.
      const int32_t y = MessageY() == -1 ? top : top * Scale();
      // The right edge uses the width less its half, so an odd width stays whole: 33 splits into
      // 16 and 17.
      ViRer::DrawGraphPartStretchedF(static_cast<float>(cx * Scale()), static_cast<float>(y),
                                     static_cast<float>((w.CursorWidth - w.CursorWidth / 2 + CursorX()) * Scale()),
                                     static_cast<float>(y + fh * Scale()), 0, srcY, w.CursorWidth, fh, w.CursorGraph,
                                     1);
    }
  }
  if (w.Delay < 1) {
    LibraryCalls.SetDrawBlending(0, 255);
    RenderText(w.Text, true, 0.0, 1.0, 1.0);
  }
}

void ClearMessageWindow() {
  SystemRuntimeState& rt = SystemRuntime;
  if (SceneMessageWindow) {
    MessageWindowRecord& w = *SceneMessageWindow;
    w.CursorVisible = 0;
    w.Text.Text.clear();
    w.Active = 0;
  }
  // The event must be released before the link kind and the waiter are reset, because this test
  // depends on both.
  if (rt.MessageLinkKind == 1 && rt.MessageWaiter) rt.MessageWaiter->messageWait = 0;
  rt.MessageCloseRequest = 0;
  rt.MessageText.clear();
  rt.MessageLinkKind = -1;
  rt.MessageWaiter = nullptr;
  rt.WindowBusy = 0;
  rt.ChoicesWithMessage = 0;
  rt.ChoiceFollowsDone = 0;
}

void MessageWindowDestroy(MessageWindowRecord& window) {
  if (window.CursorGraph != -1) LibraryCalls.ReleaseGraphHandle(window.CursorGraph);
  // The -1 keeps a second call from releasing the image again.
  window.CursorGraph = -1;
  TextRendererDestroy(window.Text);
}

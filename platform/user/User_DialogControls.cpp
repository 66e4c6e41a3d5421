// Modeless dialogs from the program's dialog templates, and the controls
// they hold: a read-only multi-line edit control with both scroll bars, a
// sunken static text and a push button.  The dialog is a window of its own
// (an SDL window drawn through its surface with the GDI stand-in's text);
// its controls are windows without an SDL window, drawn by the dialog.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/Font.h"
#include "platform/gdi/GDI.h"
#include "platform/user/User_Internal.h"

namespace {

// Creates a dialog from a built-in template and then does its painting, scrolling and clicking
// itself. State lives in two maps keyed by window handle, one for dialogs and one for controls.
// Creation measures the font, turns dialog units into pixels, stores the state and then runs the
// dialog procedure with WM_INITDIALOG. Later messages go to that procedure first and to the
// defaults here if it declines them. Controls change their own state and ask the dialog for a
// repaint, which draws them all. The procedure may destroy the dialog during a call, so references
// to its state must not be used afterwards without a new lookup.
enum class ControlKind { Edit, Static, Button };

struct DialogItem {
  ControlKind kind;
  int id;
  // CreateDialogParamW adds WS_CHILD and WS_VISIBLE to this.
  DWORD style;
  int x, y, cx, cy;  // dialog units
  const char16_t* text;
};

struct DialogTemplate {
  WORD resource;
  DWORD style;
  int cx, cy;  // dialog units
  const char16_t* caption;
  const char16_t* faceName;
  int pointSize;
  std::vector<DialogItem> items;
};

// The program's one dialog: the debug text window.
const DialogTemplate& DebugTextTemplate() {
  // Built on the first call and kept for the rest of the program, so the pointers FindTemplate
  // returns stay valid.
  static const DialogTemplate kTemplate{
      103,
      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
      132,
      295,
      u"デバッグウィンドウ",
      u"MS Shell Dlg",
      8,
      {{ControlKind::Edit, 1001, ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_HSCROLL | WS_VSCROLL,
        0, 0, 132, 270, u""},
       {ControlKind::Static, 1003, SS_SUNKEN, 0, 273, 94, 17, u" F3:デバッグウィンドウ切換"},
       {ControlKind::Button, 1005, BS_PUSHBUTTON, 94, 274, 37, 18, u"ログ保存"}}};
  return kTemplate;
}

const DialogTemplate* FindTemplate(LPCWSTR name) {
  // A name can be a string pointer or a number packed into a pointer; only the number form can
  // match a template.
  if (!IS_INTRESOURCE(name)) return nullptr;
  const WORD resource = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
  return resource == DebugTextTemplate().resource ? &DebugTextTemplate() : nullptr;
}

constexpr COLORREF kFaceColor = 0xF0F0F0;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kShadow = 0xA0A0A0;
constexpr COLORREF kDarkShadow = 0x696969;
constexpr COLORREF kThumbColor = 0xCDCDCD;
constexpr COLORREF kBlack = 0x000000;
// In pixels; keeps the thumb visible however long the text is.
constexpr int kMinimumThumb = 8;

// Text and scroll state of an edit control. SplitLines fills lines, so there is at least one, and
// ClampEditScroll bounds the two offsets after scrolling. While redraw is false, PaintDialog draws
// nothing of the whole dialog.
struct EditState {
  std::vector<std::u16string> lines;
  int firstLine = 0;
  int scrollX = 0;  // pixels
  int widest = 0;   // pixels of the longest line
  bool redraw = true;
};

// One control's state, held in g_controls. The scroll fields of edit matter only for the Edit
// kind, and pressed becomes true only for a button.
struct ControlState {
  ControlKind kind;
  RECT rect;  // client pixels of the dialog
  std::u16string text;
  EditState edit;
  bool pressed = false;
};

// One dialog's state, held in g_dialogs. It owns the font, which WM_NCDESTROY deletes. The
// controls stay in template order, which decides searches and painting, and advances caches
// character widths that are valid for this font alone.
struct DialogState {
  DLGPROC proc;
  HWND owner;
  HFONT font;
  int lineHeight;
  int charWidth;
  std::vector<HWND> controls;
  std::map<char16_t, int> advances;
};

// Map entries keep their address when others are added, so references into both maps hold until
// the entry itself is erased.
std::map<HWND, DialogState> g_dialogs;
std::map<HWND, ControlState> g_controls;
ATOM g_dialogClass = 0;

ControlState* FindControl(HWND window) {
  auto it = g_controls.find(window);
  return it == g_controls.end() ? nullptr : &it->second;
}

DialogState* FindDialog(HWND window) {
  auto it = g_dialogs.find(window);
  return it == g_dialogs.end() ? nullptr : &it->second;
}

// The one value serves as the width of the vertical bar and the height of the horizontal one.
int ScrollBarSize() { return GetSystemMetrics(SM_CXVSCROLL); }

// The text area of an edit control: its rectangle without the scroll bars.
RECT EditTextArea(const ControlState& c) {
  return RECT{c.rect.left, c.rect.top, c.rect.right - ScrollBarSize(), c.rect.bottom - ScrollBarSize()};
}

int VisibleLines(const ControlState& c, const DialogState& d) {
  const RECT area = EditTextArea(c);
  // Counts whole lines only: 200 pixels at 12 per line give 16. The result is at least 1, so a
  // page key always moves, and a line height of 0 cannot cause a division by zero.
  return std::max(1, static_cast<int>((area.bottom - area.top) / std::max(1, d.lineHeight)));
}

// The width of a line as the sum of its characters' advances, each measured
// once for the dialog's face.
int LineWidth(const std::u16string& line, DialogState& d) {
  int width = 0;
  for (char16_t ch : line) {
    auto it = d.advances.find(ch);
    // The device context is needed only for a character not met before, so a long text costs one
    // measurement per distinct character.
    if (it == d.advances.end()) {
      HDC dc = CreateCompatibleDC(nullptr);
      SelectObject(dc, d.font);
      SIZE size{0, 0};
      GetTextExtentPoint32W(dc, &ch, 1, &size);
      DeleteDC(dc);
      it = d.advances.emplace(ch, static_cast<int>(size.cx)).first;
    }
    width += it->second;
  }
  return width;
}

// The result becomes the edit control's widest, which sets how far it can scroll sideways.
int MeasureLongestLine(const std::vector<std::u16string>& lines, DialogState& d) {
  int widest = 0;
  for (const std::u16string& line : lines) widest = std::max(widest, LineWidth(line, d));
  return widest;
}

// Brings both offsets back into range after a change. With 100 lines and 16 visible, firstLine
// ends between 0 and 84; with a widest line of 500 pixels in a 200-pixel area, scrollX ends
// between 0 and 300. Text that fits gives 0 for both.
void ClampEditScroll(ControlState& c, const DialogState& d) {
  const int lastFirst = std::max(0, static_cast<int>(c.edit.lines.size()) - VisibleLines(c, d));
  c.edit.firstLine = std::clamp(c.edit.firstLine, 0, lastFirst);
  const RECT area = EditTextArea(c);
  const int room = std::max(0, c.edit.widest - static_cast<int>(area.right - area.left));
  c.edit.scrollX = std::clamp(c.edit.scrollX, 0, room);
}

// Breaks at each line feed and drops one carriage return before it. Empty text gives one empty
// line, and "a\r\nb\n" gives "a", "b" and an empty last line. A carriage return without a line
// feed after it stays in the text.
std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> lines(1);
  for (char16_t ch : text) {
    if (ch == u'\n') {
      if (!lines.back().empty() && lines.back().back() == u'\r') lines.back().pop_back();
      lines.emplace_back();
    } else {
      lines.back() += ch;
    }
  }
  return lines;
}

// Searches the control lists, so a control is found only once CreateDialogParamW has added it to
// its dialog; before that the result is null.
HWND DialogOf(HWND control) {
  for (const auto& [dialog, state] : g_dialogs)
    if (std::find(state.controls.begin(), state.controls.end(), control) != state.controls.end()) return dialog;
  return nullptr;
}

void RequestPaint(HWND control) {
  // The controls are drawn by the dialog, so any change to one invalidates the dialog's whole
  // client area.
  if (HWND dialog = DialogOf(control)) InvalidateRect(dialog, nullptr, FALSE);
}

// ---------------------------------------------------------------- painting

void Fill(HDC dc, const RECT& rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// Draws a one-pixel border. The bottom and right edges come last and so take the two shared
// corners. A dark first colour with a light second one looks sunken, and the reverse looks raised.
void Frame(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

void DrawText(HDC dc, int x, int y, const std::u16string& text) {
  if (!text.empty()) TextOutW(dc, x, y, text.data(), static_cast<int>(text.size()));
}

// The characters of a line that reach into the area, drawn from x: those
// wholly left of it or starting right of it are left out.
void DrawVisiblePart(HDC dc, const std::u16string& line, int x, int y, const RECT& area, DialogState& d) {
  std::size_t first = 0;
  while (first < line.size()) {
    const int advance = LineWidth(line.substr(first, 1), d);
    // Skipping a character moves x along with it, so the rest keep their places. With the area at
    // 0, x at -15 and advances of 6, two characters are skipped and the third is drawn from -3.
    if (x + advance > area.left) break;
    x += advance;
    ++first;
  }
  std::size_t end = first;
  // A character that straddles the right edge is included; PaintEdit later covers the part that
  // sticks out.
  for (int pen = x; end < line.size() && pen < area.right; ++end) pen += LineWidth(line.substr(end, 1), d);
  DrawText(dc, x, y, line.substr(first, end - first));
}

// A scroll bar's track and thumb: `position` of `range` with `page` shown.
void DrawScrollBar(HDC dc, RECT track, bool vertical, int position, int range, int page) {
  Fill(dc, track, kFaceColor);
  const int length = vertical ? track.bottom - track.top : track.right - track.left;
  // The range is what lies beyond one page, so range plus page is the whole content. On a
  // 200-pixel track, 100 lines with 16 shown give range 84 and a thumb of 32; position 42 puts it
  // at 168 * 42 / 84 = 84.
  const int total = std::max(range + page, 1);
  // The upper bound is raised to the minimum as well, because std::clamp needs ordered bounds even
  // on a track shorter than the smallest thumb.
  const int thumb = std::clamp(length * page / total, kMinimumThumb, std::max(length, kMinimumThumb));
  // At the full range the thumb ends exactly at the end of the track. A range of 0 means
  // everything fits, and the test avoids dividing by it.
  const int offset = range > 0 ? (length - thumb) * position / range : 0;
  RECT t = track;
  if (vertical) {
    t.top += offset, t.bottom = t.top + thumb;
    t.left += 2, t.right -= 2;
  } else {
    t.left += offset, t.right = t.left + thumb;
    t.top += 2, t.bottom -= 2;
  }
  Fill(dc, t, kThumbColor);
}

void PaintEdit(HDC dc, ControlState& c, DialogState& d) {
  const RECT area = EditTextArea(c);
  Fill(dc, c.rect, kWhite);
  SetTextColor(dc, kBlack);
  // One more than the whole lines, so that a line cut off by the bottom edge is drawn too.
  const int shown = VisibleLines(c, d) + 1;
  for (int i = 0; i < shown; ++i) {
    const std::size_t line = static_cast<std::size_t>(c.edit.firstLine + i);
    if (line >= c.edit.lines.size()) break;
    // The extra pixel keeps unscrolled text clear of the frame's left edge.
    DrawVisiblePart(dc, c.edit.lines[line], static_cast<int>(area.left) + 1 - c.edit.scrollX,
                    static_cast<int>(area.top) + i * d.lineHeight, area, d);
  }
  // The bars are drawn over what ran past the text area.
  const int lines = static_cast<int>(c.edit.lines.size());
  DrawScrollBar(dc, RECT{area.right, c.rect.top, c.rect.right, area.bottom}, true, c.edit.firstLine,
                std::max(0, lines - VisibleLines(c, d)), VisibleLines(c, d));
  const int width = static_cast<int>(area.right - area.left);
  DrawScrollBar(dc, RECT{c.rect.left, area.bottom, area.right, c.rect.bottom}, false, c.edit.scrollX,
                std::max(0, c.edit.widest - width), width);
  // The corner where the two bars meet belongs to neither track.
  Fill(dc, RECT{area.right, area.bottom, c.rect.right, c.rect.bottom}, kFaceColor);
  // The frame goes last because the text and the bars reach into its pixels.
  Frame(dc, c.rect, kShadow, kWhite);
}

void PaintStatic(HDC dc, const ControlState& c, const DialogState& d) {
  Fill(dc, c.rect, kFaceColor);
  Frame(dc, c.rect, kShadow, kWhite);
  SetTextColor(dc, kBlack);
  // Adding top and bottom, taking off the line height and halving centres the line vertically.
  DrawText(dc, static_cast<int>(c.rect.left) + 2, static_cast<int>(c.rect.top + c.rect.bottom - d.lineHeight) / 2,
           c.text);
}

void PaintButton(HDC dc, const ControlState& c, const DialogState& d) {
  Fill(dc, c.rect, kFaceColor);
  // Swapping the edge colours makes the button look pushed in; pressed is set by the mouse
  // handling in DefaultDialogMessage.
  if (c.pressed)
    Frame(dc, c.rect, kDarkShadow, kWhite);
  else
    Frame(dc, c.rect, kWhite, kDarkShadow);
  SIZE size{0, 0};
  if (!c.text.empty()) GetTextExtentPoint32W(dc, c.text.data(), static_cast<int>(c.text.size()), &size);
  SetTextColor(dc, kBlack);
  DrawText(dc, static_cast<int>(c.rect.left + c.rect.right - size.cx) / 2,
           static_cast<int>(c.rect.top + c.rect.bottom - d.lineHeight) / 2, c.text);
}

// The dialog's face where no control paints.
void FillAround(HDC dc, const RECT& client, const DialogState& d) {
  // Relies on the edit control sitting in the client area's top left corner, as the template
  // places it: only the strips to its right and below it are filled. Without an edit control both
  // values stay at the corner, and the second fill covers the whole client area.
  LONG bottom = client.top, right = client.left;
  for (HWND control : d.controls)
    if (const ControlState* c = FindControl(control); c && c->kind == ControlKind::Edit)
      bottom = c->rect.bottom, right = c->rect.right;
  Fill(dc, RECT{right, client.top, client.right, bottom}, kFaceColor);
  Fill(dc, RECT{client.left, bottom, client.right, client.bottom}, kFaceColor);
}

void PaintDialog(HWND dialog) {
  DialogState* d = FindDialog(dialog);
  if (!d) return;
  // An edit control with redraw off holds back the whole dialog. The WM_PAINT handler still
  // validates the window, so the repaint comes from the request made when WM_SETREDRAW turns
  // drawing on again.
  for (HWND control : d->controls)
    if (ControlState* c = FindControl(control); c && c->kind == ControlKind::Edit && !c->edit.redraw) return;
  HDC dc = GetDC(dialog);
  if (!dc) return;
  RECT client{0, 0, 0, 0};
  GetClientRect(dialog, &client);
  FillAround(dc, client, *d);
  // Line height and character widths were measured with this font, so the text must be drawn with
  // it to match the layout.
  SelectObject(dc, d->font);
  SetBkMode(dc, TRANSPARENT);
  for (HWND control : d->controls) {
    ControlState* c = FindControl(control);
    if (!c) continue;
    switch (c->kind) {
      case ControlKind::Edit: PaintEdit(dc, *c, *d); break;
      case ControlKind::Static: PaintStatic(dc, *c, *d); break;
      case ControlKind::Button: PaintButton(dc, *c, *d); break;
    }
  }
  ReleaseDC(dialog, dc);
}

// ---------------------------------------------------------------- controls

LRESULT EditMessage(HWND window, ControlState& c, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = DialogOf(window);
  DialogState* d = FindDialog(dialog);
  // A control that is not in any dialog's list has no font to measure with, so its message is
  // dropped.
  if (!d) return 0;
  switch (message) {
    case WM_SETTEXT:
      c.text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
      c.edit.lines = SplitLines(c.text);
      c.edit.widest = MeasureLongestLine(c.edit.lines, *d);
      // New text starts at the top left; a caller that wants to show the end must scroll there
      // afterwards.
      c.edit.firstLine = 0;
      c.edit.scrollX = 0;
      if (c.edit.redraw) RequestPaint(window);
      return TRUE;
    case WM_SETREDRAW:
      c.edit.redraw = wParam != 0;
      if (c.edit.redraw) RequestPaint(window);
      return 0;
    case EM_LINESCROLL:
      // The horizontal amount is a signed count of characters, turned into pixels: 2 columns at a
      // charWidth of 6 move 12. The cast through INT_PTR recovers negative counts from the
      // unsigned parameter.
      c.edit.scrollX += static_cast<int>(static_cast<INT_PTR>(wParam)) * d->charWidth;
      c.edit.firstLine += static_cast<int>(lParam);
      // Must follow both additions and precede painting, since PaintEdit uses firstLine as an
      // unsigned index, where a negative value would show no lines.
      ClampEditScroll(c, *d);
      if (c.edit.redraw) RequestPaint(window);
      return TRUE;
    case EM_GETFIRSTVISIBLELINE: return c.edit.firstLine;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(c.edit.lines.size());
    default: return 0;
  }
}

LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ControlState* c = FindControl(window);
  // Covers a message that comes while the window has no entry in g_controls, before the state is
  // stored or after it is erased.
  if (!c) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(c->text.size());
    case WM_GETTEXT: {
      // A size of 0 must stop here, as wParam - 1 would wrap to a huge count.
      if (wParam == 0 || !lParam) return 0;
      // The size includes the terminator: with room for 5, a text of 10 characters is cut to 4,
      // and 4 is returned.
      const std::size_t n = std::min<std::size_t>(c->text.size(), wParam - 1);
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      c->text.copy(out, n);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    default: break;
  }
  if (c->kind == ControlKind::Edit) return EditMessage(window, *c, message, wParam, lParam);
  if (message == WM_SETTEXT) {
    c->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
    RequestPaint(window);
    return TRUE;
  }
  return 0;
}

// ---------------------------------------------------------------- dialog

HWND ControlAt(const DialogState& d, int x, int y) {
  for (HWND control : d.controls) {
    const ControlState* c = FindControl(control);
    // Left and top edges count as inside, right and bottom as outside, so controls that share an
    // edge never both match.
    if (c && x >= c->rect.left && x < c->rect.right && y >= c->rect.top && y < c->rect.bottom) return control;
  }
  return nullptr;
}

// Sends the dialog a WM_COMMAND with the button's id in the low word and BN_CLICKED in the high
// word. The dialog procedure may destroy the dialog in response, so callers must not touch its
// state after this returns.
void ClickButton(HWND dialog, HWND button) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<int>(GetWindowLongPtrW(button, GWLP_ID)), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

HWND FirstControlOf(const DialogState& d, ControlKind kind) {
  for (HWND control : d.controls)
    if (const ControlState* c = FindControl(control); c && c->kind == kind) return control;
  return nullptr;
}

// The keys a dialog takes for itself: the edit control's scrolling, and
// Enter or Space for the push button.
void DialogKey(HWND dialog, DialogState& d, WPARAM key) {
  if (key == VK_RETURN || key == VK_SPACE) {
    if (HWND button = FirstControlOf(d, ControlKind::Button)) ClickButton(dialog, button);
    return;
  }
  HWND edit = FirstControlOf(d, ControlKind::Edit);
  ControlState* c = edit ? FindControl(edit) : nullptr;
  if (!c) return;
  const int page = VisibleLines(*c, d);
  int columns = 0, lines = 0;
  switch (key) {
    case VK_UP: lines = -1; break;
    case VK_DOWN: lines = 1; break;
    case VK_PRIOR: lines = -page; break;
    case VK_NEXT: lines = page; break;
    // Home and End ask for a far larger move than usual and leave it to ClampEditScroll to stop at
    // the first or last page.
    case VK_HOME: lines = -0xFFFF; break;
    case VK_END: lines = 0xFFFF; break;
    case VK_LEFT: columns = -1; break;
    case VK_RIGHT: columns = 1; break;
    default: return;
  }
  // Widening the signed count before the unsigned cast keeps -1 intact for EditMessage to convert
  // back.
  SendMessageW(edit, EM_LINESCROLL, static_cast<WPARAM>(static_cast<INT_PTR>(columns)), lines);
}

// What follows the dialog procedure when it leaves a message to the system.
LRESULT DefaultDialogMessage(HWND dialog, DialogState& d, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintDialog(dialog);
      // Marks the area as painted even when PaintDialog drew nothing.
      ValidateRect(dialog, nullptr);
      return 0;
    case WM_CLOSE: return 0;  // a modeless dialog closes only when its procedure destroys it
    case WM_KEYDOWN: DialogKey(dialog, d, wParam); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      HWND control = ControlAt(d, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      ControlState* c = control ? FindControl(control) : nullptr;
      // Read before the loop clears every button. A release counts as a click only if the same
      // button took the press, so letting go elsewhere cancels it.
      const bool wasPressed = c && c->pressed;
      for (HWND each : d.controls)
        if (ControlState* other = FindControl(each)) other->pressed = false;
      if (c && c->kind == ControlKind::Button) {
        c->pressed = message == WM_LBUTTONDOWN;
        InvalidateRect(dialog, nullptr, FALSE);
        // Comes last because the click may destroy the dialog and with it d and c.
        if (message == WM_LBUTTONUP && wasPressed) ClickButton(dialog, control);
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      HWND edit = FirstControlOf(d, ControlKind::Edit);
      const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      // Turning the wheel forward gives a positive delta and must move towards the top, hence the
      // minus sign: a delta of 240 is 2 notches, or -6 lines.
      if (edit) SendMessageW(edit, EM_LINESCROLL, 0, -3 * notches);
      return 0;
    }
    case WM_NCDESTROY:
      for (HWND control : d.controls) DestroyWindow(control);
      DeleteObject(d.font);
      // Must be the last step, since d refers to the entry erased here.
      g_dialogs.erase(dialog);
      return 0;
    default: return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

LRESULT CALLBACK DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState* d = FindDialog(dialog);
  // Handles messages that arrive before CreateDialogParamW has stored the state or after
  // WM_NCDESTROY has erased it.
  if (!d) return DefWindowProcW(dialog, message, wParam, lParam);
  // A nonzero result means the procedure dealt with the message. WM_NCDESTROY is kept from it so
  // that the cleanup below runs whatever it would answer.
  if (d->proc && message != WM_NCDESTROY && d->proc(dialog, message, wParam, lParam) != 0) return 0;
  // The procedure may have destroyed the dialog.
  d = FindDialog(dialog);
  if (!d) return 0;
  return DefaultDialogMessage(dialog, *d, message, wParam, lParam);
}

bool RegisterDialogClass() {
  // The class is registered once for all dialogs; after a failure the atom is still 0 and the next
  // call tries again.
  if (g_dialogClass != 0) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &DialogWindowProc;
  wc.lpszClassName = u"#32770";
  g_dialogClass = RegisterClassExW(&wc);
  return g_dialogClass != 0;
}

// Dialog base units of the template's face: the mean width of the Latin
// letters and the line height.
void MeasureFace(HFONT font, int* baseX, int* baseY) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, font);
  const std::u16string letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{0, 0};
  // The 52 letters' total width is divided by 26 and then halved with rounding: 312 pixels give
  // 12, then 13 / 2 = 6.
  GetTextExtentPoint32W(dc, letters.data(), static_cast<int>(letters.size()), &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  DeleteDC(dc);
  *baseX = std::max(1, static_cast<int>((size.cx / 26 + 1) / 2));
  *baseY = std::max(1, static_cast<int>(metrics.tmHeight));
}

// Horizontal units are a quarter of baseX and vertical ones an eighth of baseY. Edges are
// converted rather than sizes, so neighbours still touch after rounding: with baseX 6, an item
// ending at 94 and one starting there both land on pixel 141.
RECT PixelsOf(int x, int y, int cx, int cy, int baseX, int baseY) {
  return RECT{x * baseX / 4, y * baseY / 8, (x + cx) * baseX / 4, (y + cy) * baseY / 8};
}

}  // namespace

// Returns null if the template is unknown, if the class, font or window cannot be made, or if the
// procedure destroys the dialog during WM_INITDIALOG. The font height is negative to mean
// character height without internal leading; 8 points give (768 + 36) / 72 = 11 pixels.
HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  const DialogTemplate* t = FindTemplate(templateName);
  if (!t || !RegisterDialogClass()) return nullptr;
  // 96 pixels per inch: a point is 4/3 pixels.
  HFONT font = CreateFontW(-(t->pointSize * 96 + 36) / 72, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                           t->faceName);
  if (!font) return nullptr;
  int baseX = 0, baseY = 0;
  MeasureFace(font, &baseX, &baseY);
  const RECT client = PixelsOf(0, 0, t->cx, t->cy, baseX, baseY);
  RECT frame = client;
  // The template's size is that of the client area, so the frame for its style is added around it.
  AdjustWindowRectEx(&frame, t->style, FALSE, 0);
  HWND dialog = CreateWindowExW(0, MAKEINTATOM(g_dialogClass), t->caption, t->style, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance, nullptr);
  if (!dialog) {
    // No dialog state owns the font yet, so it has to be released here.
    DeleteObject(font);
    return nullptr;
  }
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Stored before the controls are made, so that the dialog can be found from its handle from here
  // on.
  DialogState& d = g_dialogs[dialog];
  d = DialogState{proc, owner, font, baseY, baseX, {}, {}};
  for (const DialogItem& item : t->items) {
    const RECT rect = PixelsOf(item.x, item.y, item.cx, item.cy, baseX, baseY);
    HWND control = User_CreateChildWindow(dialog, &ControlProc, item.id, item.style | WS_CHILD | WS_VISIBLE);
    // A control that cannot be created is left out, and GetDlgItem then returns null for its id.
    if (!control) continue;
    ControlState& c = g_controls[control];
    c = ControlState{item.kind, rect, item.text, {}, false};
    c.edit.lines = SplitLines(c.text);
    d.controls.push_back(control);
  }
  // Runs once all controls are listed, so the procedure can already reach them by id. Its result
  // is ignored, and d may be dangling afterwards.
  if (proc) proc(dialog, WM_INITDIALOG, 0, param);
  if (!IsWindow(dialog)) return nullptr;
  InvalidateRect(dialog, nullptr, FALSE);
  return dialog;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  DialogState* d = FindDialog(dialog);
  if (!d) return nullptr;
  for (HWND control : d->controls)
    if (GetWindowLongPtrW(control, GWLP_ID) == id) return control;
  return nullptr;
}

// An id with no control gives 0, which a caller cannot tell from a control's own answer of 0.
LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

int WINAPI GetScrollPos(HWND window, int bar) {
  ControlState* c = FindControl(window);
  if (!c || c->kind != ControlKind::Edit) return 0;
  // The units differ: pixels for the horizontal bar, a line index for the vertical one.
  return bar == SB_HORZ ? c->edit.scrollX : bar == SB_VERT ? c->edit.firstLine : 0;
}

// Drops the state of a destroyed control; a handle with no entry is left alone.
void User_ControlDestroyed(HWND window) { g_controls.erase(window); }

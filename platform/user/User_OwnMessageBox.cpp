// The stand-in's own message box, for displays where the platform's box
// cannot be shown: a window of its own, drawn through its surface with the
// GDI stand-in's text, answered by the mouse and the keyboard.
#include <algorithm>

#include "platform/gdi/Font.h"
#include "platform/gdi/GDI.h"
#include "platform/user/UserMessageBox.h"
#include "platform/user/User_Internal.h"

namespace {

// Builds a modal message box out of an SDL window. The layout is worked out once into a
// UserOwnMessageBox, then painted whole into the window's surface whenever a redraw is due, while
// a loop passes events to a hit test and a key handler until one yields a button index. That index
// is turned into the caller's id only at the end. Layout and painting make their font through the
// same helper, so measured widths fit the drawn text. The focused index is the part of the box
// that changes: the keys move it and the next drawing shows it.
constexpr int kMargin = 16, kButtonWidth = 88, kButtonHeight = 28, kButtonGap = 8, kFontHeight = 16;
// A COLORREF keeps red in the low byte, so 0xD77800 is red 0x00, green 0x78, blue 0xD7: a blue,
// not an orange.
constexpr COLORREF kFace = 0xF0F0F0, kButtonFace = 0xE1E1E1, kButtonFrame = 0xADADAD, kFocusFrame = 0xD77800,
                   kTextColour = 0x000000;

constexpr int kNormalWeight = 400;

// The negative height asks for the character height without internal leading. The caller owns the
// font and must delete it.
HFONT MakeBoxFont() {
  return CreateFontW(-kFontHeight, 0, 0, 0, kNormalWeight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS UI Gothic");
}

// The result has at least one line, even for empty text. "a\r\nb" gives two lines, and "a\n" gives
// "a" and an empty one.
std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    if (text[i] == u'\n' || text[i] == u'\r')
      lines.emplace_back();
    else
      lines.back() += text[i];
  }
  return lines;
}

// A memory context measuring text in the box's font.
struct Measure {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = MakeBoxFont();
  HGDIOBJ previous = nullptr;
  Measure() {
    if (dc && font) previous = SelectObject(dc, font);
  }
  // A font must not be deleted while a context has it selected, so the old object goes back first.
  ~Measure() {
    if (previous) SelectObject(dc, previous);
    if (font) DeleteObject(font);
    if (dc) DeleteDC(dc);
  }
  int Width(const std::u16string& text) const {
    SIZE size{0, 0};
    if (dc && !text.empty()) GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  }
};

UserOwnMessageBox LayOut(const std::string& caption, const std::string& text, const std::vector<int>& ids,
                         const std::vector<std::string>& labels, int focused, int* width, int* height) {
  UserOwnMessageBox box;
  box.caption = caption;
  box.lines = SplitLines(User_ToUtf16(text.c_str()));
  box.buttonIds = ids;
  box.buttonLabels = labels;
  box.focused = focused;
  const Measure measure;
  int textWidth = 0;
  for (const std::u16string& line : box.lines) textWidth = std::max(textWidth, measure.Width(line));
  const int lineHeight = kFontHeight + 4, count = static_cast<int>(ids.size());
  const int buttonsWidth = count * kButtonWidth + (count - 1) * kButtonGap;
  *width = std::max(textWidth, buttonsWidth) + 2 * kMargin;
  int y = kMargin;
  for (std::size_t i = 0; i < box.lines.size(); ++i, y += lineHeight)
    box.lineRects.push_back(RECT{kMargin, y, kMargin + measure.Width(box.lines[i]), y + lineHeight});
  y += kMargin;
  int x = (*width - buttonsWidth) / 2;
  for (int i = 0; i < count; ++i, x += kButtonWidth + kButtonGap)
    box.buttonRects.push_back(RECT{x, y, x + kButtonWidth, y + kButtonHeight});
  *height = y + kButtonHeight + kMargin;
  return box;
}

void Paint(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Each ring is inset by its number, so a thicker frame grows inwards and never leaves the
// rectangle.
void Outline(HDC dc, const RECT& r, COLORREF colour, int thickness) {
  for (int t = 0; t < thickness; ++t) {
    Paint(dc, RECT{r.left + t, r.top + t, r.right - t, r.top + t + 1}, colour);
    Paint(dc, RECT{r.left + t, r.bottom - t - 1, r.right - t, r.bottom - t}, colour);
    Paint(dc, RECT{r.left + t, r.top + t, r.left + t + 1, r.bottom - t}, colour);
    Paint(dc, RECT{r.right - t - 1, r.top + t, r.right - t, r.bottom - t}, colour);
  }
}

void Draw(SDL_Window* window, const UserOwnMessageBox& box) {
  // Asked for anew at each drawing, since SDL may replace a window's surface when the window
  // changes.
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || SDL_LockSurface(surface) != 0) return;
  const SDL_PixelFormat* f = surface->format;
  const DWORD masks[3] = {f->Rmask, f->Gmask, f->Bmask};
  // The storage size counts, not the colour depth: a 15-bit format lies in two bytes, so 16 is
  // passed.
  HDC dc = Gdi_CreateSurfaceContext(surface->pixels, surface->w, surface->h, surface->pitch,
                                    f->BitsPerPixel == 24 ? 24 : f->BytesPerPixel * 8, masks);
  if (dc) {
    Paint(dc, RECT{0, 0, surface->w, surface->h}, kFace);
    HFONT font = MakeBoxFont();
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kTextColour);
    for (std::size_t i = 0; i < box.lines.size(); ++i)
      if (!box.lines[i].empty())
        TextOutW(dc, box.lineRects[i].left, box.lineRects[i].top + 2, box.lines[i].data(),
                 static_cast<int>(box.lines[i].size()));
    for (std::size_t i = 0; i < box.buttonRects.size(); ++i) {
      const RECT& r = box.buttonRects[i];
      Paint(dc, r, kButtonFace);
      const bool focused = static_cast<int>(i) == box.focused;
      Outline(dc, r, focused ? kFocusFrame : kButtonFrame, focused ? 2 : 1);
      const std::u16string label = User_ToUtf16(box.buttonLabels[i].c_str());
      SIZE size{0, 0};
      GetTextExtentPoint32W(dc, label.data(), static_cast<int>(label.size()), &size);
      // Centres the label: in a button from 16 to 104, a label 40 wide starts at (120 - 40) / 2 =
      // 40.
      TextOutW(dc, static_cast<int>(r.left + r.right - size.cx) / 2, static_cast<int>(r.top + r.bottom - size.cy) / 2,
               label.data(), static_cast<int>(label.size()));
    }
    if (previous) SelectObject(dc, previous);
    if (font) DeleteObject(font);
    DeleteDC(dc);
  }
  // The context draws straight into the locked pixels, so it is ended before the unlock, and the
  // unlock comes before SDL shows the surface.
  SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window);
}

// Right and bottom edges lie outside, as in any RECT, and a point in the gap between buttons gives
// -1.
int ButtonAt(const UserOwnMessageBox& box, int x, int y) {
  for (std::size_t i = 0; i < box.buttonRects.size(); ++i) {
    const RECT& r = box.buttonRects[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

// The button an event presses (-1: none), the focus moved by the keys.
// Keys answer the box whichever window has the keyboard; clicks count in the
// box's own window.
int PressedBy(const SDL_Event& e, Uint32 boxWindow, UserOwnMessageBox& box, int escapeIndex, bool* redraw) {
  const int count = static_cast<int>(box.buttonIds.size());
  if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && e.button.windowID == boxWindow)
    return ButtonAt(box, e.button.x, e.button.y);
  if (e.type != SDL_KEYDOWN) return -1;
  switch (e.key.keysym.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_SPACE: return box.focused;
    // An escapeIndex of -1 reads as no button pressed, so the key then does nothing.
    case SDL_SCANCODE_ESCAPE: return escapeIndex;
    // Adding count first keeps the remainder from going negative: from 0 of 3 buttons, (0 + 3 - 1)
    // % 3 = 2, the last one.
    case SDL_SCANCODE_LEFT: box.focused = (box.focused + count - 1) % count; break;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_TAB: box.focused = (box.focused + 1) % count; break;
    default: return -1;
  }
  *redraw = true;
  return -1;
}

}  // namespace

// Blocks until the box is answered and returns an entry of ids, or 0 when the lists are empty or
// differ in length. defaultIndex must be a valid index, as it answers wherever no button was
// pressed; escapeIndex may be negative.
int User_ShowOwnMessageBox(const std::string& caption, const std::string& text, const std::vector<int>& ids,
                           const std::vector<std::string>& labels, int defaultIndex, int escapeIndex) {
  if (ids.empty() || ids.size() != labels.size()) return 0;
  int width = 0, height = 0;
  UserOwnMessageBox box = LayOut(caption, text, ids, labels, defaultIndex, &width, &height);
  SDL_Window* window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                        height, SDL_WINDOW_ALWAYS_ON_TOP);
  if (!window) return ids[static_cast<std::size_t>(defaultIndex)];
  SDL_RaiseWindow(window);
  const UserMessageBoxSteps* steps = User_MessageBoxSteps();
  bool redraw = true;
  int pressed = -1;
  bool quit = false;
  while (pressed < 0 && !quit) {
    // SIGINT or SIGTERM: the default button answers, and the request stays
    // for the program's own loop.
    if (User_TerminationPending()) break;
    if (redraw) {
      Draw(window, box);
      if (steps && steps->ownBoxDrawn) steps->ownBoxDrawn(window, box, steps->context);
      redraw = false;
    }
    SDL_Event e;
    // The timeout brings the loop back to its termination check even when no event arrives.
    if (!SDL_WaitEventTimeout(&e, 100)) continue;
    if (e.type == SDL_QUIT) {
      quit = true;
      // quit is already set, so the loop ends before it could read its own pushed event again.
      SDL_PushEvent(&e);  // for the program's own loop
    } else if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(window)) {
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) pressed = escapeIndex >= 0 ? escapeIndex : defaultIndex;
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) redraw = true;
    } else {
      pressed = PressedBy(e, SDL_GetWindowID(window), box, escapeIndex, &redraw);
    }
  }
  SDL_DestroyWindow(window);
  return ids[static_cast<std::size_t>(pressed >= 0 ? pressed : defaultIndex)];
}

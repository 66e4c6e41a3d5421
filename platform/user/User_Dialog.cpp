// Message boxes and the modeless-dialog hand-off of the message loop.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/user/UserMessageBox.h"
#include "platform/user/User_Internal.h"

namespace {

struct BoxButton {
  int id;
  const char* label;
};

std::vector<BoxButton> ButtonsOf(UINT type) {
  switch (type & 0xF) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
  }
}

// The default button's index: MB_DEFBUTTON2/3 when the box has that many.
std::size_t DefaultIndex(UINT type, std::size_t count) {
  std::size_t index = (type >> 8) & 0xF;
  return index < count ? index : 0;
}

bool DisplayShowsWindows() {
  if (!User_EnsureSDL()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

Uint32 IconFlags(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

const UserMessageBoxSteps kPlatformSteps{SDL_ShowMessageBox, DisplayShowsWindows, nullptr, nullptr};
const UserMessageBoxSteps* g_steps = &kPlatformSteps;

// The button Escape presses: Cancel, or the only one; -1 for none.
int EscapeIndex(const std::vector<BoxButton>& buttons) {
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].id == IDCANCEL) return static_cast<int>(i);
  return buttons.size() == 1 ? 0 : -1;
}

// The platform's box; where it fails, the stand-in's own; where no one sees
// a window, the text goes to the error output and the default button answers.
// SDL's box under X11 draws with the X server's core fonts, which a bare
// server (an Xvfb without the font packages) does not have, and its other
// way, the zenity program, is not always installed.
int ShowBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  std::vector<BoxButton> buttons = ButtonsOf(type);
  std::size_t def = DefaultIndex(type, buttons.size());
  const int escape = EscapeIndex(buttons);
  if (!g_steps->displayShowsWindows()) {
    std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return buttons[def].id;
  }
  std::vector<SDL_MessageBoxButtonData> data;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    Uint32 flags = i == def ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
    if (static_cast<int>(i) == escape) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back(SDL_MessageBoxButtonData{flags, buttons[i].id, buttons[i].label});
  }
  SDL_MessageBoxData box{IconFlags(type), User_GetSDLWindow(owner),      caption.c_str(),
                         text.c_str(),    static_cast<int>(data.size()), data.data(),
                         nullptr};
  int pressed = 0;
  if (g_steps->showPlatformBox(&box, &pressed) == 0 && pressed > 0) return pressed;
  std::vector<int> ids;
  std::vector<std::string> labels;
  for (const BoxButton& b : buttons) ids.push_back(b.id), labels.emplace_back(b.label);
  return User_ShowOwnMessageBox(caption, text, ids, labels, static_cast<int>(def), escape);
}

}  // namespace

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return ShowBox(owner, User_ToUtf8(text), User_ToUtf8(caption ? caption : u"Error"), type);
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return ShowBox(owner, text ? text : "", caption ? caption : "Error", type);
}

void User_SetMessageBoxSteps(const UserMessageBoxSteps* steps) { g_steps = steps ? steps : &kPlatformSteps; }

const UserMessageBoxSteps* User_MessageBoxSteps() { return g_steps; }

BOOL WINAPI IsDialogMessageW(HWND dialog, MSG* msg) {
  if (!dialog || !msg || msg->hwnd != dialog || !User_FindWindow(dialog)) return FALSE;
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

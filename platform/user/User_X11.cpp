// Windows under X11 that another client destroyed: each is closed as its
// close button would close it, and the X errors that later requests on it
// raise (SDL's, the GL driver's, its own destruction) are taken as the window
// being gone instead of ending the process.
#include <algorithm>
#include <vector>

#include "platform/user/User_Internal.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

bool g_watching = false;
XErrorHandler g_previousHandler = nullptr;
// The X windows of ours that another client destroyed, and those of them
// already closed; kept for the errors their requests raise later.
std::vector<unsigned long> g_gone;
std::vector<unsigned long> g_closed;

bool Contains(const std::vector<unsigned long>& list, unsigned long id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

struct Search {
  unsigned long x11;
  HWND found;
};

HWND WindowOfX11(unsigned long x11) {
  Search search{x11, nullptr};
  User_ForEachWindow(
      [](UserWindow* w, void* context) {
        auto* s = static_cast<Search*>(context);
        if (!s->found && w->x11 == s->x11) s->found = w->handle;
      },
      &search);
  return search.found;
}

void NoteGone(unsigned long x11) {
  if (!Contains(g_gone, x11)) g_gone.push_back(x11);
}

// An error about a window of ours: a window that is gone makes requests on
// it fail (BadWindow, BadDrawable, or an extension's own code), and nothing
// else about it could have ended the game on another platform.
int OnXError(Display* display, XErrorEvent* error) {
  const unsigned long id = error->resourceid;
  if (Contains(g_gone, id)) return 0;
  if (WindowOfX11(id)) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) NoteGone(id);
    return 0;
  }
  return g_previousHandler ? g_previousHandler(display, error) : 0;
}

}  // namespace

void User_WatchX11Windows() {
  if (g_watching) return;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || SDL_strcmp(driver, "x11") != 0) return;
  g_watching = true;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  g_previousHandler = XSetErrorHandler(OnXError);
}

void User_StopWatchingX11Windows() {
  if (!g_watching) return;
  g_watching = false;
  SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
  XSetErrorHandler(g_previousHandler);
  g_previousHandler = nullptr;
  g_gone.clear();
  g_closed.clear();
}

void User_NoteX11Window(UserWindow* w) {
  w->x11 = 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (w->sdl && SDL_GetWindowWMInfo(w->sdl, &info) && info.subsystem == SDL_SYSWM_X11) w->x11 = info.info.x11.window;
}

void User_TranslateX11Event(const SDL_SysWMmsg* message) {
  if (!message || message->subsystem != SDL_SYSWM_X11) return;
  const XEvent& e = message->msg.x11.event;
  if (e.type == DestroyNotify && WindowOfX11(e.xdestroywindow.window)) NoteGone(e.xdestroywindow.window);
}

void User_CloseGoneX11Windows() {
  for (std::size_t i = 0; i < g_gone.size(); ++i) {
    const unsigned long x11 = g_gone[i];
    if (Contains(g_closed, x11)) continue;
    g_closed.push_back(x11);
    if (HWND window = WindowOfX11(x11)) SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
}

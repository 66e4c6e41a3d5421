// Timers: due timers become WM_TIMER messages when the queue is read, so
// they run on the thread that reads the queue.  A timer has at most one
// WM_TIMER waiting, as the system coalesces them.
#include <algorithm>
#include <vector>

#include "platform/user/User_Internal.h"

namespace {

// Keeps timers in a list keyed by window and id, and posts a message for those whose time has
// come. Nothing fires by itself: User_PostDueTimers has to be called, and
// User_MillisecondsToNextTimer tells how long a wait may last before that is worth doing.
constexpr UINT kMinimumElapse = 10;

struct UserTimer {
  HWND window;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  Uint64 due;
};

std::vector<UserTimer> g_timers;
UINT_PTR g_nextThreadTimer = 1;

auto FindTimer(HWND window, UINT_PTR id) {
  return std::find_if(g_timers.begin(), g_timers.end(),
                      [&](const UserTimer& t) { return t.window == window && t.id == id; });
}

}  // namespace

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (window && !User_FindWindow(window)) return 0;
  if (!window) {
    // Without a window, an id counts only if it names a live timer, which is then replaced;
    // otherwise a free one is chosen.
    if (id == 0 || FindTimer(nullptr, id) == g_timers.end()) {
      while (FindTimer(nullptr, g_nextThreadTimer) != g_timers.end()) ++g_nextThreadTimer;
      id = g_nextThreadTimer++;
    }
  }
  elapse = std::max(elapse, kMinimumElapse);
  UserTimer timer{window, id, elapse, proc, SDL_GetTicks64() + elapse};
  auto it = FindTimer(window, id);
  if (it != g_timers.end())
    *it = timer;
  else
    g_timers.push_back(timer);
  return id ? id : 1;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  auto it = FindTimer(window, id);
  if (it == g_timers.end()) return FALSE;
  g_timers.erase(it);
  User_RemoveTimerMessage(window, id);
  return TRUE;
}

void User_PostDueTimers() {
  Uint64 now = SDL_GetTicks64();
  for (UserTimer& t : g_timers) {
    if (now < t.due) continue;
    // Counted from now, so missed ticks are not made up: with elapse 10 and due 100, a call at 135
    // posts once and sets 145.
    t.due = now + t.elapse;
    if (!User_HasTimerMessage(t.window, t.id))
      User_PostWithTime(t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc));
  }
}

Uint32 User_MillisecondsToNextTimer(Uint32 limit) {
  Uint64 now = SDL_GetTicks64();
  Uint32 wait = limit;
  for (const UserTimer& t : g_timers) {
    // An overdue timer gives 0 rather than an unsigned wrap to a huge wait.
    Uint64 left = t.due > now ? t.due - now : 0;
    if (left < wait) wait = static_cast<Uint32>(left);
  }
  return wait;
}

void User_KillWindowTimers(HWND window) {
  std::erase_if(g_timers, [window](const UserTimer& t) { return t.window == window; });
}

void User_ResetTimers() {
  g_timers.clear();
  g_nextThreadTimer = 1;
}

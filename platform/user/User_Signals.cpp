// SIGINT and SIGTERM: the stand-in takes them from SDL, which would only
// queue its quit event for the next pump, so that work running for long
// without reading messages can see a termination request at once.  The
// message queue turns the request into SDL's quit when it next reads SDL's
// events, and every window is then closed as by its close button.
#include <csignal>

#include "platform/user/User.h"
#include "platform/user/User_Internal.h"
#include "platform/user/UserSDL.h"

namespace {

volatile std::sig_atomic_t g_terminationRequested = 0;

void OnTerminationSignal(int) { g_terminationRequested = 1; }

// Only a signal left at its default: one the parent ignores (as a plain
// background job ignores SIGINT), or one the program handles itself, stays.
void TakeSignal(int signal) {
  struct sigaction current = {};
  if (sigaction(signal, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void User_TakeTerminationSignals() {
  if (SDL_WasInit(SDL_INIT_EVENTS) != 0) return;  // SDL's own handlers, if any, stay
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  TakeSignal(SIGINT);
  TakeSignal(SIGTERM);
}

bool User_TakeTerminationRequest() {
  if (g_terminationRequested == 0) return false;
  g_terminationRequested = 0;
  return true;
}

bool User_TerminationPending() { return g_terminationRequested != 0; }

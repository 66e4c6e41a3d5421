// The steps of a message box: the platform's box (SDL's), and where that
// fails on a display that shows windows, the stand-in's own box, drawn
// through a window surface with the GDI stand-in's text.  A test puts its
// own steps in place to make the platform's box fail and to see and answer
// the stand-in's box.
#pragma once

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

// What the stand-in's own box shows, in its window's pixels.
struct UserOwnMessageBox {
  std::string caption;
  std::vector<std::u16string> lines;  // the text, one entry a line
  std::vector<RECT> lineRects;        // where each line's text is drawn
  std::vector<int> buttonIds;         // IDOK, IDCANCEL, ...
  std::vector<std::string> buttonLabels;
  std::vector<RECT> buttonRects;
  int focused = 0;  // the button Enter presses
};

struct UserMessageBoxSteps {
  // The platform's box: 0 with the pressed button's id, else it failed.
  int (*showPlatformBox)(const SDL_MessageBoxData* box, int* pressed);
  // Whether a window on this display is seen by anyone (not so under the
  // offscreen and dummy drivers, where a box takes its default button).
  bool (*displayShowsWindows)();
  // After the own box was drawn into its window (null: nothing).
  void (*ownBoxDrawn)(SDL_Window* window, const UserOwnMessageBox& box, void* context);
  void* context;
};

// Puts the steps in place (null: the platform's own again); the steps in use.
void User_SetMessageBoxSteps(const UserMessageBoxSteps* steps);
const UserMessageBoxSteps* User_MessageBoxSteps();

// The stand-in's own box: shown until a button is pressed (by a click, or
// Enter or Space on the focused one, or Escape on the cancelling one, moved
// with the arrows and Tab); the pressed button's id, or the default one's
// when the box cannot be shown or the program is told to quit.
int User_ShowOwnMessageBox(const std::string& caption, const std::string& text, const std::vector<int>& ids,
                           const std::vector<std::string>& labels, int defaultIndex, int escapeIndex);

// The keys that belong to the runtime rather than to the game: window size
// and full screen, frame-skip mode, the overlay, the mouse clip, the reset
// and screenshots (HandleSystemKeys, once a frame after the frame update).
#pragma once

#include <string>

// Set by the reset key, for events to read.
extern int F12ResetFlag;
// Set by a Windows key; the full-screen picture is rebuilt when the window
// is active again.
extern int FullScreenRestorePending;
// The wait for any key after the screenshot notice (a test may replace it).
extern int (*ScreenshotNoticeWait)();

// The screenshot's file name for a local time.
std::string ScreenshotFileName(int year, int month, int day, int hour, int minute, int second);

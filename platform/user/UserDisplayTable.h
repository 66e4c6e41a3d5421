// The displays behind the monitor and display-mode calls: SDL's, or a table
// that a test puts in their place.  Display i has the monitor handle i + 1
// and the device name "\\.\DISPLAYi+1" in both cases.
#pragma once

#include <functional>
#include <vector>

#include "platform/base/WinTypes.h"

struct UserDisplayMode {
  int width, height, bits, refresh;
};

struct UserDisplay {
  RECT bounds;  // desktop coordinates
  RECT work;
  bool primary;
  // What a device context of the display reads: HORZRES, VERTRES,
  // DESKTOPHORZRES and DESKTOPVERTRES (0 where a driver reports nothing).
  int horzRes, vertRes, desktopHorzRes, desktopVertRes;
  int dpiX, dpiY;
  UserDisplayMode current;  // the mode in use; the first one is the desktop's
  std::vector<UserDisplayMode> modes;
};

struct UserDisplayTable {
  std::vector<UserDisplay> displays;
  // Runs when EnumDisplayMonitors starts, with the number of earlier calls;
  // it may change the table (a monitor plugged in between two passes).
  std::function<void(int call)> beforeMonitorEnumeration;
  int monitorEnumerations = 0;
  // The modes ChangeDisplaySettingsA accepted, in order (a null mode adds
  // the desktop mode it put back).
  std::vector<UserDisplayMode> changes;
  // Set for each display by User_SetDisplayTable: the mode of the desktop.
  std::vector<UserDisplayMode> desktopModes;
};

// Puts the table in place of SDL's displays (null: SDL's again).  The table
// stays the caller's and must outlive its use.
void User_SetDisplayTable(UserDisplayTable* table);

// What GetDeviceCaps reads of a display's device context.
struct UserDisplayCaps {
  int horzRes, vertRes, desktopHorzRes, desktopVertRes, bitsPixel, planes, refresh;
};
// The caps of the display with the device name; false when there is none.
bool User_GetDisplayCaps(LPCWSTR deviceName, UserDisplayCaps* caps);

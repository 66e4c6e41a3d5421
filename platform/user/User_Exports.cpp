// The window system's entries for the module registry.
#include <iterator>

#include "platform/module/Module.h"
#include "platform/user/User.h"

// Lists the window functions offered to the module registry in one constant table, each entry
// pairing a library name and a function name with the function's address. The macro takes the text
// and the address from the same identifier, so the two cannot disagree. User_ModuleExports is the
// only way to the table from outside and reports its length along with it.
#define USER32(name) \
  { "user32.dll", #name, PlatformModule_Proc(&name) }

namespace {

// A new function needs only a line here, since the length is computed from the array.
// GetDpiForMonitor is written out in full because it belongs to a different library than the macro
// names.
const PlatformModuleExport kUser32[] = {
    USER32(RegisterClassExW),
    USER32(UnregisterClassW),
    USER32(CreateWindowExW),
    USER32(DestroyWindow),
    USER32(IsWindow),
    USER32(DefWindowProcW),
    USER32(CallWindowProcW),
    USER32(SetWindowLongPtrW),
    USER32(GetWindowLongPtrW),
    USER32(SetWindowLongW),
    USER32(GetWindowLongW),
    USER32(PeekMessageW),
    USER32(GetMessageW),
    USER32(TranslateMessage),
    USER32(DispatchMessageW),
    USER32(PostMessageW),
    USER32(PostThreadMessageW),
    USER32(SendMessageW),
    USER32(PostQuitMessage),
    USER32(WaitMessage),
    USER32(GetKeyState),
    USER32(GetAsyncKeyState),
    USER32(SetTimer),
    USER32(KillTimer),
    USER32(MessageBoxW),
    USER32(MessageBoxA),
    USER32(IsDialogMessageW),
    USER32(CreateDialogParamW),
    USER32(GetDlgItem),
    USER32(SendDlgItemMessageW),
    USER32(GetScrollPos),
    USER32(OpenClipboard),
    USER32(CloseClipboard),
    USER32(EmptyClipboard),
    USER32(GetClipboardData),
    USER32(SetClipboardData),
    USER32(IsClipboardFormatAvailable),
    USER32(ShowCursor),
    USER32(SetCursor),
    USER32(LoadCursorW),
    USER32(LoadIconW),
    USER32(ClipCursor),
    USER32(GetClipCursor),
    USER32(GetCursorPos),
    USER32(SetCursorPos),
    USER32(ScreenToClient),
    USER32(ClientToScreen),
    USER32(EnumDisplayMonitors),
    USER32(MonitorFromWindow),
    USER32(MonitorFromPoint),
    USER32(MonitorFromRect),
    USER32(GetMonitorInfoW),
    USER32(GetMonitorInfoA),
    USER32(EnumDisplaySettingsW),
    USER32(EnumDisplayDevicesW),
    USER32(ChangeDisplaySettingsA),
    {"shcore.dll", "GetDpiForMonitor", PlatformModule_Proc(&GetDpiForMonitor)},
    USER32(GetSystemMetrics),
    USER32(GetDesktopWindow),
    USER32(SetWindowPos),
    USER32(MoveWindow),
    USER32(GetWindowRect),
    USER32(GetClientRect),
    USER32(AdjustWindowRect),
    USER32(AdjustWindowRectEx),
    USER32(SetWindowTextW),
    USER32(GetWindowTextW),
    USER32(ShowWindow),
    USER32(UpdateWindow),
    USER32(IsIconic),
    USER32(IsZoomed),
    USER32(IsWindowVisible),
    USER32(SetForegroundWindow),
    USER32(GetForegroundWindow),
    USER32(GetActiveWindow),
    USER32(SetFocus),
    USER32(InvalidateRect),
    USER32(ValidateRect),
    USER32(BeginPaint),
    USER32(EndPaint),
    USER32(GetDC),
    USER32(ReleaseDC),
};

}  // namespace

// The count is written without a test, so it must not be null. The table has static storage:
// callers must not free it and may keep the pointer.
const PlatformModuleExport* User_ModuleExports(std::size_t* count) {
  *count = std::size(kUser32);
  return kUser32;
}

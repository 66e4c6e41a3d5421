#include "platform/winmm/Mci.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_Lock;
std::map<MCIDEVICEID, MciDeviceState> g_Devices;
MCIDEVICEID g_NextId = 1;

MCIERROR Open(DWORD_PTR params) {
  auto* p = reinterpret_cast<MCI_OPEN_PARMSW*>(params);
  if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  p->wDeviceID = g_NextId++;
  g_Devices[p->wDeviceID] = MciDeviceState{true, false, 0, 0, nullptr};
  return 0;
}

}  // namespace

MCIERROR WINAPI mciSendCommandW(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR params) {
  std::lock_guard<std::mutex> guard(g_Lock);
  if (message == MCI_OPEN) return Open(params);
  auto it = g_Devices.find(device);
  if (it == g_Devices.end()) return MCIERR_INVALID_DEVICE_ID;
  MciDeviceState& d = it->second;
  switch (message) {
    case MCI_PLAY: {
      const auto* p = reinterpret_cast<const MCI_PLAY_PARMS*>(params);
      if ((flags & (MCI_FROM | MCI_NOTIFY)) && p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
      if (flags & MCI_FROM) d.from = p->dwFrom;
      d.notifyWindow = (flags & MCI_NOTIFY) ? reinterpret_cast<HWND>(p->dwCallback) : nullptr;
      d.playing = true;
      ++d.plays;
      return 0;
    }
    case MCI_STOP: d.playing = false; return 0;
    case MCI_CLOSE: g_Devices.erase(it); return 0;
    default: return MCIERR_UNRECOGNIZED_COMMAND;
  }
}

MciDeviceState Mci_GetDeviceState(MCIDEVICEID device) {
  std::lock_guard<std::mutex> guard(g_Lock);
  auto it = g_Devices.find(device);
  return it == g_Devices.end() ? MciDeviceState{} : it->second;
}

HWND Mci_EndPlay(MCIDEVICEID device) {
  std::lock_guard<std::mutex> guard(g_Lock);
  auto it = g_Devices.find(device);
  if (it == g_Devices.end() || !it->second.playing) return nullptr;
  it->second.playing = false;
  HWND window = it->second.notifyWindow;
  it->second.notifyWindow = nullptr;
  return window;
}

// IUnknown's interface id and the registry of refused interfaces.
#include "platform/dxcommon/Unknown.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<IID> g_RefusedInterfaces;

}  // namespace

// The first of the stand-ins' interface ids; DXGI's follow it.
const IID IID_IUnknown = {0x6a3d0000u, 0x0d61, 0x4d61, {0x90, 0, 0, 0, 0, 0, 0, 0}};

void PlatformCOM_SetInterfaceRefused(REFIID iid, bool refused) {
  auto found = std::find(g_RefusedInterfaces.begin(), g_RefusedInterfaces.end(), iid);
  if (refused && found == g_RefusedInterfaces.end()) g_RefusedInterfaces.push_back(iid);
  if (!refused && found != g_RefusedInterfaces.end()) g_RefusedInterfaces.erase(found);
}
void PlatformCOM_ResetRefusedInterfaces() { g_RefusedInterfaces.clear(); }
bool PlatformCOM_IsInterfaceRefused(REFIID iid) {
  return std::find(g_RefusedInterfaces.begin(), g_RefusedInterfaces.end(), iid) != g_RefusedInterfaces.end();
}

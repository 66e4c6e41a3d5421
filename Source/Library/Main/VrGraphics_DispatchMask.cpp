// The mask dispatchers: the mask surfaces of the device's back end.  The
// Direct3D 9 back end has no device in this build, and without a device
// there is nothing to do.
#include "VrGraphics.h"
#include "VrGraphicsD3D11.h"
#include "VrGraphics_DispatchKind.h"
#include "VrMask.h"

namespace ViRer {

namespace {

template <class D3D11Call>
int Dispatch(D3D11Call&& d3d11) { return OnDevice(d3d11); }

}  // namespace

int Graphics_Dispatch_MaskCreateSurfaces(int width, int height) {
  return Dispatch([&] { return Graphics_D3D11_MaskCreateSurfaces(width, height); });
}
int Graphics_Dispatch_MaskReleaseForResize() { return Dispatch([] { return Graphics_D3D11_MaskReleaseForResize(); }); }
int Graphics_Dispatch_MaskRestoreContents(int oldWidth, int oldHeight) {
  return Dispatch([&] { return Graphics_D3D11_MaskRestoreContents(oldWidth, oldHeight); });
}
int Graphics_Dispatch_MaskReleaseSurfaces() { return Dispatch([] { return Graphics_D3D11_MaskReleaseSurfaces(); }); }
int Graphics_Dispatch_MaskFillImage(int flag) { return Dispatch([&] { return Graphics_D3D11_MaskFillImage(flag); }); }
int Graphics_Dispatch_MaskUpdateImageRect(const RECT& rect) {
  return Dispatch([&] { return Graphics_D3D11_MaskUpdateImageRect(rect); });
}
int Graphics_Dispatch_MaskSetActive() { return Dispatch([] { return Graphics_D3D11_MaskSetActive(); }); }
int Graphics_Dispatch_MaskBegin(const RECT& rect) { return Dispatch([&] { return Graphics_D3D11_MaskBegin(rect); }); }
int Graphics_Dispatch_MaskApply(const RECT& rect) { return Dispatch([&] { return Graphics_D3D11_MaskApply(rect); }); }

}  // namespace ViRer

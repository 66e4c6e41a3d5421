// The mask dispatchers: the mask surfaces of the device's back end, or the
// software renderer's work image.
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_DispatchKind.h"
#include "Source/Library/Main/VrMask_Internal.h"

namespace ViRer {

// Passes each step of the mask's life to the back end of the current device kind: making and
// releasing its surfaces, carrying it through a resize, filling or updating it, and beginning and
// applying it over a rectangle. The functions share no state of their own and enforce no order.
// Because each one looks the kind up again, a sequence such as begin and apply stays with one back
// end only while the kind does not change.
int Graphics_Dispatch_MaskCreateSurfaces(int width, int height) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_MaskCreateSurfaces(width, height);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_MaskCreateSurfaces(width, height);
    default: return Graphics_Soft_MaskCreateSurfaces(width, height);
  }
}

int Graphics_Dispatch_MaskReleaseForResize() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_MaskReleaseForResize();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_MaskReleaseForResize();
    default: return Graphics_Soft_MaskReleaseForResize();
  }
}

// The caller supplies the size from before the resize, since no earlier size is kept here.
int Graphics_Dispatch_MaskRestoreContents(int oldWidth, int oldHeight) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_MaskRestoreContents(oldWidth, oldHeight);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_MaskRestoreContents(oldWidth, oldHeight);
    default: return Graphics_Soft_MaskRestoreContents(oldWidth, oldHeight);
  }
}

int Graphics_Dispatch_MaskReleaseSurfaces() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_MaskReleaseSurfaces();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_MaskReleaseSurfaces();
    default: return Graphics_Soft_MaskReleaseSurfaces();
  }
}

// flag is forwarded without being reduced to 0 or 1, so a back end sees the caller's exact value.
int Graphics_Dispatch_MaskFillImage(int flag) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_MaskFillImage(flag);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_MaskFillImage(flag);
    default: return Graphics_Soft_MaskFillImage(flag);
  }
}

// The rectangle goes on by reference and unclipped; an empty or oversized one reaches the back end
// as given.
int Graphics_Dispatch_MaskUpdateImageRect(const RECT& rect) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_MaskUpdateImageRect(rect);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_MaskUpdateImageRect(rect);
    default: return Graphics_Soft_MaskUpdateImageRect(rect);
  }
}

int Graphics_Dispatch_MaskSetActive() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_MaskSetActive();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_MaskSetActive();
    default: return Graphics_Soft_MaskSetActive();
  }
}

int Graphics_Dispatch_MaskBegin(const RECT& rect) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_MaskBegin(rect);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_MaskBegin(rect);
    default: return Graphics_Soft_MaskBegin(rect);
  }
}

// Receives its own rectangle instead of reusing the one given to begin, so the caller is
// responsible for the two matching.
int Graphics_Dispatch_MaskApply(const RECT& rect) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_MaskApply(rect);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_MaskApply(rect);
    default: return Graphics_Soft_MaskApply(rect);
  }
}

}  // namespace ViRer

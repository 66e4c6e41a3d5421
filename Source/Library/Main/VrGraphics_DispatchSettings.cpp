// The settings that steer the choice of the device kind at start, and the
// GDI drawing over a Direct3D 9 device.
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"

namespace ViRer {

int AllowDirect3D11(int flag) {
  if (g_GraphicsSystem.Started) return -1;
  g_GraphicsSystem.Direct3D11NotAllowed = flag == 0;
  return 0;
}

// 0 software, 1 Direct3D 9, 2 Direct3D 9 with the Ex device, 3 Direct3D 11
// when it can be made.
int SelectDirect3DVersion(int version) {
  if (g_GraphicsSystem.Started || version < 0 || version > 3) return -1;
  switch (version) {
    case 0:
      g_GraphicsSystem.SoftwareWanted = 1;
      g_GraphicsSystem.Direct3D11NotAllowed = 1;
      return 0;
    case 1:
    case 2: SetHardwareRenderingWanted(1); return Graphics_D3D9_SelectExDevice(version == 2);
    default:
      SetHardwareRenderingWanted(1);
      g_GraphicsSystem.Direct3D11NotAllowed = 0;
      return 0;
  }
}

int AllowDirect3D9Ex(int flag) {
  if (g_GraphicsSystem.Started) return -1;
  g_GraphicsSystem.SoftwareWanted = flag == 0;
  return flag == 0 ? SelectDirect3DVersion(1) : 0;
}

// The back end of the moment sets its dialog-box mode; only a Direct3D 9
// device that exists has one.
int SetAllowGDIDrawing(int flag) {
  g_GraphicsSystem.GDIDrawingAllowed = flag;
  Graphics_Dispatch_SetGDIDialogMode(0);
  if (flag) Graphics_Dispatch_SetGDIDialogMode(1);
  return 0;
}

int IsGDIDrawingAllowed() { return g_GraphicsSystem.GDIDrawingAllowed; }

void* GetDirectDraw7Object() { return Graphics_Soft_GetDirectDraw7Object(); }

}  // namespace ViRer

// The Direct3D 11 forms of the model module's render state and teardown.
#include "Source/Library/Main/Windows/VrModelD3D11.h"

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"

namespace ViRer {

int MDL_D3D11_SetupDrawState(MDL_INSTANCE_RECORD* model) {
  static constexpr MDL_DEVICE_STATE_SETTERS kSetters{
      Graphics_D3D11_State_SetDepthEnable, Graphics_D3D11_State_SetDepthWriteEnable, Graphics_D3D11_State_SetDepthFunc,
      Graphics_D3D11_State_SetDepthBias,   nullptr,                                  Graphics_D3D11_State_SetMaxAnisotropy,
      Graphics_D3D11_State_SetFillMode};
  MDL_BeginDrawStateCommon();
  MDL_ApplyInstanceDrawState(kSetters, model);
  // The next ordinary draw prepares its own state again: 3 matches no
  // texture-filter mode, -1 no alpha-test mode.
  GD3D11.State.DrawMode = 3;
  g_D3D11DrawSettings.Settings.AlphaTestMode = -1;
  g_D3D11DrawSettings.Settings.AlphaTestRef = 0;
  g_DrawState.Changed = 1;
  GD3D11.State.PrepareNeeded = 1;
  Graphics_D3D11_State_SetMulAlphaColor(model->MulAlphaColour);
  return 0;
}

int MDL_D3D11_EndDrawState() { return Graphics_D3D11_State_SetWorldMatrix(&g_DrawState.Transform.WorldF); }

int MDL_D3D11_TerminateTriangleListDevice(MDL_TRIANGLE_LIST_BASE_RECORD* list) {
  FreeTrackedMemory(list->WorkBlock);
  list->WorkBlock = nullptr;
  return 0;
}

}  // namespace ViRer

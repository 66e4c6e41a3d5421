// The Direct3D 9 forms of the model module's render state and teardown.
#include "Source/Library/Main/Windows/VrModelD3D9.h"

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMask_Internal.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Constants.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"

namespace ViRer {

// Prepares the device for a model draw through the shared model state code, handing it a table of
// Direct3D 9 setters, and separately frees a list's memory blocks. The shader-constant mask and
// any masked drawing come first, then the scene is begun and the instance's state applied. Cached
// front-end values are spoiled afterwards, so the next ordinary draw cannot mistake the model's
// state for its own.
int MDL_D3D9_SetupDrawState(MDL_INSTANCE_RECORD* model) {
  static constexpr MDL_DEVICE_STATE_SETTERS kSetters{
      Graphics_D3D9_State_SetZEnable,   Graphics_D3D9_State_SetZWriteEnable, Graphics_D3D9_State_SetZFunc,
      Graphics_D3D9_State_SetDepthBias, Graphics_D3D9_State_SetShadeMode,    Graphics_D3D9_State_SetMaxAnisotropy,
      Graphics_D3D9_State_SetFillMode};
  Graphics_D3D9_ShaderConstant_ApplyUseMask(&GD3D9.Constants, 5);
  if (IsMaskDrawActive()) {
    BeginMaskedDraw(g_DrawState.DrawArea);
    MarkMaskedDrawPendingEnd();
  }
  MDL_BeginDrawStateCommon();
  Graphics_D3D9_BeginScene();
  MDL_ApplyInstanceDrawState(kSetters, model);
  // The next ordinary draw prepares its own state again: 3 matches no
  // texture-filter mode, -1 no alpha-test mode.
  GD3D9.State.SamplingMode = 3;
  GD3D9.Draw.AlphaTestMode = -1;
  GD3D9.Draw.AlphaTestRef = 0;
  GD3D9.State.SettingsChanged = 1;
  // One four-float constant: the multiply-alpha flag as 1 or 0, then the additive colour's three
  // channels.
  const float constants[4] = {model->MulAlphaColour ? 1.0f : 0.0f, g_DrawState.AddColorF[0], g_DrawState.AddColorF[1],
                              g_DrawState.AddColorF[2]};
  Graphics_D3D9_ShaderConstant_SetValues(&GD3D9.Constants, D3D9_CONSTANT_PS_FLOAT, 0, 22, constants, 1, 1);
  return 0;
}

// Both pointers are cleared after freeing, so a repeated call does not free a block twice.
int MDL_D3D9_TerminateTriangleListDevice(MDL_TRIANGLE_LIST_BASE_RECORD* list) {
  FreeTrackedMemory(list->SystemVertices);
  list->SystemVertices = nullptr;
  FreeTrackedMemory(list->WorkBlock);
  list->WorkBlock = nullptr;
  return 0;
}

}  // namespace ViRer

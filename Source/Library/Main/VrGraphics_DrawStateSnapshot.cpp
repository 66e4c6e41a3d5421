// A copy of the draw settings that a library routine takes before it draws
// with settings of its own, and puts back afterwards.
#include "Source/Library/Main/VrGraphics_Internal.h"

#include "Source/Library/Main/VrGraphics_ShellServices.h"

namespace ViRer {

namespace {

// The kind with its own value, then near and far, then the aspect scale,
// the projection rebuilt after each.
void RestoreProjectionSettings(const DRAW_SETTINGS_SNAPSHOT& snapshot) {
  GRAPHICS_PROJECTION_SETTINGS& projection = g_DrawState.Projection;
  // A user matrix goes through its setter. The other kinds are written to the record directly with
  // the one value that belongs to them: the size for kind 1, the field of view otherwise.
  if (snapshot.ProjectionKind == 2) {
    SetUserProjectionMatrixD(&snapshot.UserProjection);
  } else {
    projection.Kind = snapshot.ProjectionKind;
    if (snapshot.ProjectionKind == 1)
      projection.OrthoSize = snapshot.OrthoSize;
    else
      projection.FieldOfView = snapshot.FieldOfView;
    RebuildProjection();
  }
  projection.Near = snapshot.Near;
  projection.Far = snapshot.Far;
  RebuildProjection();
  projection.AspectScale = snapshot.AspectScale;
  RebuildProjection();
}

}  // namespace

// Brightness, additive colour, alpha test, fog and the blend graph are not part of the copy, so a
// routine that changes them has to put them back itself. A null pointer gives -1.
int SaveDrawSettings(DRAW_SETTINGS_SNAPSHOT* snapshot) {
  if (!snapshot) return -1;
  *snapshot = DRAW_SETTINGS_SNAPSHOT{};
  // Before the start there is no active renderer to ask, so the wish is recorded instead.
  snapshot->Hardware = g_GraphicsSystem.Started ? g_GraphicsSystem.HardwareActive : !g_GraphicsSystem.SoftwareWanted;
  for (int i = 0; i < 4; ++i) snapshot->Background[i] = g_GraphicsScreen.BackgroundColor[i];
  snapshot->BlendMode = g_DrawState.BlendMode;
  snapshot->BlendParam = g_DrawState.BlendParam;
  snapshot->SamplingMode = g_DrawState.SamplingMode;
  // Held in the positive sense, as SetVSyncWait expects it: VSyncOff of 1 is saved as 0, and
  // passing 0 back sets VSyncOff to 1 again.
  snapshot->VSyncWanted = !g_GraphCreateOptions.VSyncOff;
  // Slot 0 alone is saved; further render targets are left to the caller.
  snapshot->DrawTarget = g_DrawState.Targets[0].Target;
  const GRAPHICS_TRANSFORM_STATE& transform = g_DrawState.Transform;
  snapshot->View = transform.View;
  snapshot->Projection = transform.Projection;
  snapshot->Viewport = CurrentViewportMatrixD();
  snapshot->World = transform.World;
  const GRAPHICS_PROJECTION_SETTINGS& projection = g_DrawState.Projection;
  snapshot->ProjectionKind = projection.Kind;
  snapshot->FieldOfView = projection.FieldOfView;
  snapshot->OrthoSize = projection.OrthoSize;
  snapshot->Near = projection.Near;
  snapshot->Far = projection.Far;
  snapshot->AspectScale = projection.AspectScale;
  snapshot->UserProjection = projection.User;
  snapshot->DrawArea = g_DrawState.DrawArea;
  for (int stage = 0; stage < 16; ++stage) {
    snapshot->TextureAddress[0][stage] = g_DrawState.TextureAddressU[stage];
    snapshot->TextureAddress[1][stage] = g_DrawState.TextureAddressV[stage];
    snapshot->TextureAddress[2][stage] = g_DrawState.TextureAddressW[stage];
  }
  snapshot->MaxAnisotropy = g_DrawState.MaxAnisotropy;
  snapshot->CullMode = g_DrawState.CullMode;
  return 0;
}

// The setters skip values that already match, so restoring an unchanged blend or sampling mode
// costs little. Their results are not checked: once the pointer is not null, the call returns 0.
int RestoreDrawSettings(const DRAW_SETTINGS_SNAPSHOT* snapshot) {
  if (!snapshot) return -1;
  for (int i = 0; i < 4; ++i) g_GraphicsScreen.BackgroundColor[i] = snapshot->Background[i];
  g_DrawState.BackgroundSet = 1;
  SetDrawBlending(snapshot->BlendMode, snapshot->BlendParam);
  SetDrawSamplingMode(snapshot->SamplingMode);
  // After the start SetVSyncWait would refuse with -1, and the renderer choice is settled as well,
  // so both are put back only before it.
  if (!g_GraphicsSystem.Started) SetVSyncWait(snapshot->VSyncWanted);
  SetDrawTarget(snapshot->DrawTarget);
  if (!g_GraphicsSystem.Started) g_GraphicsSystem.SoftwareWanted = !snapshot->Hardware;
  const RECT& area = snapshot->DrawArea;
  // Area and matrices follow the target switch, so the saved values have the last word over
  // whatever that switch sets.
  ApplyDrawArea(int(area.left), int(area.top), int(area.right), int(area.bottom));
  SetWorldMatrixD(&snapshot->World);
  SetViewMatrixD(&snapshot->View);
  RestoreProjectionSettings(*snapshot);
  SetViewportMatrixD(&snapshot->Viewport);
  // The third address mode of each stage stays as it is.
  for (int stage = 0; stage < 16; ++stage)
    SetStageTextureAddressModes(snapshot->TextureAddress[0][stage], snapshot->TextureAddress[1][stage], stage);
  // Cull mode is written straight to the record, so Changed is marked here, and only for a real
  // difference. Anisotropy below is handled the same way but is also sent to the back end.
  if (g_DrawState.CullMode != snapshot->CullMode) {
    g_DrawState.CullMode = snapshot->CullMode;
    g_DrawState.Changed = 1;
  }
  if (g_DrawState.MaxAnisotropy != snapshot->MaxAnisotropy) {
    g_DrawState.MaxAnisotropy = snapshot->MaxAnisotropy;
    g_DrawState.Changed = 1;
    Graphics_Dispatch_SetMaxAnisotropy(snapshot->MaxAnisotropy);
  }
  return 0;
}

}  // namespace ViRer

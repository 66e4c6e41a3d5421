// The draw target (slot 0 of the render-target table) and the draw area
// with its viewport matrices.
#include <utility>

#include "Source/Library/Main/VrGraphics_Internal.h"

#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_Soft.h"
#include "Source/Library/Main/VrMask_Internal.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// These targets have no graph record to look up: SetDrawTarget skips the drawable test for them
// and hands the back end a null graph.
bool IsScreenTarget(int target) {
  return target == -16 || target == DRAW_TARGET_FRONT || target == -3 || target == DRAW_TARGET_BACK;
}

// A row vector times m turns clip coordinates into target pixels. For the area 0, 0, 640, 480 the
// scales are 320 and -240 and the centre is 320, 240, so clip x -1 gives 0, x 1 gives 640 and y 1
// gives row 0. The inverse divides by width and height, so the area must not be empty;
// ApplyDrawArea returns before this call when it is.
void BuildViewport(const RECT& area) {
  const double width = area.right - area.left, height = area.bottom - area.top;
  // The halving is done in integers: a width of 641 from left 0 puts the centre at 320, while the
  // scale below is 320.5.
  const double centerX = (area.right - area.left) / 2 + area.left, centerY = (area.bottom - area.top) / 2 + area.top;
  double(&m)[4][4] = g_DrawState.Viewport;
  double(&inv)[4][4] = g_DrawState.ViewportInverse;
  m[0][0] = width / 2, m[0][1] = 0, m[0][2] = 0, m[0][3] = 0;
  m[1][0] = 0, m[1][1] = -height / 2, m[1][2] = 0, m[1][3] = 0;
  m[2][0] = 0, m[2][1] = 0, m[2][2] = 1, m[2][3] = 0;
  m[3][0] = centerX, m[3][1] = centerY, m[3][2] = 0, m[3][3] = 1;
  inv[0][0] = 2 / width, inv[0][1] = 0, inv[0][2] = 0, inv[0][3] = 0;
  inv[1][0] = 0, inv[1][1] = -2 / height, inv[1][2] = 0, inv[1][3] = 0;
  inv[2][0] = 0, inv[2][1] = 0, inv[2][2] = 1, inv[2][3] = 0;
  // The centre's shift in clip units: at a width of 640, pixel 640 gives 640 * 2 / 640 - 320 * 2 /
  // 640 = 1.
  inv[3][0] = -centerX * 2 / width, inv[3][1] = centerY * 2 / height, inv[3][2] = 0, inv[3][3] = 1;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      g_DrawState.ViewportF[r][c] = float(m[r][c]);
      g_DrawState.ViewportInverseF[r][c] = float(inv[r][c]);
    }
}

// The size of the current draw target at its mip level; -1 when unknown.
int CurrentTargetSize(int* width, int* height) {
  const RENDER_TARGET_SLOT& slot = g_DrawState.Targets[0];
  if (slot.Target == DRAW_TARGET_FRONT || slot.Target == DRAW_TARGET_BACK) return GetEffectiveScreenSize(width, height);
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(slot.Target, 1);
  if (!graph) return -1;
  return ComputeMipLevelSize(graph->Width, graph->Height, slot.MipLevel, width, height);
}

}  // namespace

int SetDrawTarget(int target) {
  if (!g_GraphicsSystem.Started) return -1;
  WaitWhileWindowInactive();
  GRAPH_HANDLE_RECORD* graph = nullptr;
  if (!IsScreenTarget(target)) {
    graph = GetGraphRecord(target, 0);
    if (!graph || !graph->Source || !graph->Source->Format.Drawable) return -1;
    if (Graphics_Dispatch_CheckDrawTarget(target) != 0) return -1;
  }
  RENDER_TARGET_SLOT& slot = g_DrawState.Targets[0];
  if (slot.Target == DRAW_TARGET_FRONT) Graphics_Dispatch_PresentFrontScreen();
  // Masking is off while the target changes; the layer grows to cover it.
  const int maskLayer = IsMaskLayerCreated(), maskWanted = IsMaskLayerActive();
  if (maskLayer) {
    SetMaskLayerActive(0);
    int width = 0, height = 0;
    GetGraphHandleSize(target, &width, &height);
    CreateMaskLayerBuffers(1, width, height);
  }
  // A copy, because slot is a reference and is overwritten below, while the back end still needs
  // the old surface and level.
  const RENDER_TARGET_SLOT previous = slot;
  GRAPH_HANDLE_RECORD* previousGraph = GetGraphRecord(previous.Target, 1);
  slot = RENDER_TARGET_SLOT{target, 0, 0};
  // The size has to be stored before ResetTargetCamera, which takes the new draw area, camera
  // position and projection from it.
  GetGraphHandleSize(target, &g_DrawState.TargetWidth, &g_DrawState.TargetHeight);
  Graphics_Dispatch_ResolveDrawTarget();
  Graphics_Dispatch_SetRenderTarget(target, previous.SurfaceIndex, previous.MipLevel, graph, previousGraph);
  // Changing the target therefore also replaces the caller's draw area, world matrix, camera and
  // projection settings.
  ResetTargetCamera(previous.Target);
  if (maskLayer) SetMaskLayerActive(maskWanted);
  Graphics_Dispatch_AfterSetDrawTarget(target);
  return 0;
}

void StoreDrawAreaRect(const RECT& area) {
  g_DrawState.DrawArea = area;
  g_DrawState.DrawAreaF[0] = float(area.left);
  g_DrawState.DrawAreaF[1] = float(area.top);
  g_DrawState.DrawAreaF[2] = float(area.right);
  g_DrawState.DrawAreaF[3] = float(area.bottom);
}

int ApplyDrawArea(int left, int top, int right, int bottom) {
  // Draws still waiting were made for the old area, so they go out before it changes.
  FlushPendingDrawBatches();
  EndPendingMaskedDraw();
  // Kept as it was asked for, before the edges are ordered and clipped to the target.
  g_DrawState.RequestedDrawArea = RECT{left, top, right, bottom};
  int width = 0, height = 0;
  if (CurrentTargetSize(&width, &height) != 0) return -1;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  RECT area{left, top, right, bottom};
  const RECT whole{0, 0, width, height};
  ClipRectToRect(&area, &whole);
  StoreDrawAreaRect(area);
  MemImg_SetDrawArea(&area);
  g_DrawState.DrawAreaEmpty = area.right == area.left || area.bottom == area.top;
  // The viewport matrices stay as they were, since an empty area would divide by zero. The flag
  // must be set by now: the recomputation clears the frustum because of it.
  if (g_DrawState.DrawAreaEmpty) {
    MarkDrawAreaTransformsStale();
    return 0;
  }
  BuildViewport(area);
  // Comes after BuildViewport because it recomputes the products at once from the new viewport.
  MarkDrawAreaTransformsStale();
  Graphics_Dispatch_SetDrawArea(int(area.left), int(area.top), int(area.right), int(area.bottom));
  return 0;
}

int SetShaderRenderTarget(int slot, int graph, int surface, int mip) {
  if (slot < 0 || slot >= g_GraphicsSystem.RenderTargetCount || slot >= RENDER_TARGET_MAX) return -1;
  if (slot == 0 && surface == 0 && mip == 0) return SetDrawTarget(graph);
  // The other slots and levels are the device's.
  if (!Graphics_Dispatch_IsDeviceReady()) return -1;
  // The graph leaving the slot is resolved before the slot names another.
  Graphics_Dispatch_ResolveDrawTarget();
  const RENDER_TARGET_SLOT previous = g_DrawState.Targets[slot];
  g_DrawState.Targets[slot] = RENDER_TARGET_SLOT{graph, surface, mip};
  if (slot == 0) {
    GetGraphHandleSize(graph, &g_DrawState.TargetWidth, &g_DrawState.TargetHeight);
    // The full size stored just above is narrowed to that of the mip level.
    ComputeMipLevelSize(g_DrawState.TargetWidth, g_DrawState.TargetHeight, mip, &g_DrawState.TargetWidth,
                        &g_DrawState.TargetHeight);
  }
  if (Graphics_Dispatch_SetShaderRenderTarget(slot, graph, surface, mip) != 0) return -1;
  if (slot == 0) ResetTargetCamera(previous.Target);
  return 0;
}

// The camera is put in front of the target's centre, looking along +z at the plane z = 0. The draw
// area comes first, and the projection is rebuilt after each group of settings; the last rebuild
// holds them all.
int ResetTargetCamera(int) {
  const int width = g_DrawState.TargetWidth, height = g_DrawState.TargetHeight;
  ApplyDrawArea(0, 0, width, height);
  GRAPHICS_PROJECTION_SETTINGS& projection = g_DrawState.Projection;
  projection.AspectScale = 1.0;
  RebuildProjection();
  MATRIX_D world;
  CreateIdentityMatrixD(&world);
  SetWorldMatrixD(&world);
  const double centreX = width * 0.5, centreY = height * 0.5;
  g_DrawState.Camera.CentreX = centreX;
  g_DrawState.Camera.CentreY = centreY;
  // The distance at which a 60-degree view spans the target's height.
  const float distance = float((height / 2) / 0.57735026);
  const VECTOR_D position{centreX, centreY, -distance}, target{centreX, centreY, -distance + 1}, up{0, 1, 0};
  SetCameraLookAtD(&position, &target, &up);
  projection.Kind = 0;
  projection.FieldOfView = 1.0471975803375244;
  RebuildProjection();
  projection.Near = distance * 0.1;
  RebuildProjection();
  projection.Far = distance + 20000;
  RebuildProjection();
  return 0;
}

int ApplyDrawTargetDepthBuffer() { return Graphics_Dispatch_ApplyDepthBuffer(); }

}  // namespace ViRer

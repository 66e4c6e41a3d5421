// The draw state record and its setters: each returns at once when nothing
// changes, stores the clamped values, marks the record changed and forwards
// the change to the device when hardware drawing is active.
#include <algorithm>

#include "Source/Library/Main/VrGraphics_Internal.h"

#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

// Shared by the setters below and read by the draw routines. The diffuse colour call takes no
// arguments, so a setter has to store its new values here before it sends, or the back end would
// be told of a change that the record does not show yet.
GRAPHICS_DRAW_STATE g_DrawState;
GRAPH_CREATE_OPTIONS g_GraphCreateOptions{0, 1, 0, 0, 0, 1, 0, 0};

namespace {

int Clamp255(int value) { return std::clamp(value, 0, 255); }

// The buffered vertices drawn out, then a pending batched model draw.
void Flush() {
  Graphics_Dispatch_FlushVertices(0);
  MDL_FlushDrawBatch();
}

// The bright colour to the device, or to the software renderer.
void SendBright() { Graphics_Dispatch_SetDiffuseColor(); }

// The blend mode and parameter reach the software renderer in every mode;
// the device takes them with its diffuse colour.
void SendBlending() {
  MemImg_SetDrawBlendMode(g_DrawState.BlendMode, g_DrawState.BlendParam);
  Graphics_Dispatch_SetDiffuseColor();
}

bool BrightIsWhite() {
  return g_DrawState.Bright[0] == 255 && g_DrawState.Bright[1] == 255 && g_DrawState.Bright[2] == 255;
}

// The bytes lie in the order blue, green, red, so red is index 2. Callers pass red first and must
// have brought the values into 0 to 255, because the cast to BYTE would wrap 256 to 0.
void StoreBright(int red, int green, int blue) {
  g_DrawState.Bright[0] = BYTE(blue);
  g_DrawState.Bright[1] = BYTE(green);
  g_DrawState.Bright[2] = BYTE(red);
}

// One half of the subtraction emulation: inverts the rectangle with a
// white fill in mode 3, then leaves the blend mode at `nextMode`.
void InvertRect(int left, int top, int right, int bottom, int nextMode) {
  // Brightness and parameter are saved because the fill needs white and 255. Inverting twice turns
  // an addition made in between into a subtraction: 200 inverts to 55, adding 30 gives 85, and
  // inverting that gives 170, which is 200 - 30.
  const BYTE bright[3] = {g_DrawState.Bright[0], g_DrawState.Bright[1], g_DrawState.Bright[2]};
  const int parameter = g_DrawState.BlendParam;
  StoreBright(255, 255, 255);
  SendBright();
  // Skipped when mode 3 with 255 is already set. The record is written directly here, so Changed
  // has to be marked by hand, as SetDrawBlending does for a new mode.
  if (g_DrawState.BlendMode != 3 || g_DrawState.BlendParam != 255) {
    WaitWhileWindowInactive();
    if (g_DrawState.BlendMode != 3) g_DrawState.Changed = 1;
    g_DrawState.BlendMode = 3;
    g_DrawState.BlendParam = 255;
    SendBlending();
  }
  // Straight to the back end: the front end's box would bracket itself again.
  Graphics_Dispatch_RenderFillBox(left, top, right, bottom, 0xFFFFFF);
  if (bright[0] != 255 || bright[1] != 255 || bright[2] != 255) {
    StoreBright(bright[2], bright[1], bright[0]);
    SendBright();
  }
  // The saved parameter goes back with the new mode: a caller at parameter 128 has 255 during the
  // fill and 128 again afterwards.
  SetDrawBlending(nextMode, parameter);
}

}  // namespace

// What the reset has to carry over or compare is read out first, since the whole record is then
// replaced. The old brightness and additive colour tell whether the back end still holds values
// that differ from the defaults.
int ResetDrawStateDefaults() {
  const RECT requested = g_DrawState.RequestedDrawArea;
  const bool wasWhite = BrightIsWhite();
  const int add[3] = {g_DrawState.AddColor[0], g_DrawState.AddColor[1], g_DrawState.AddColor[2]};
  g_DrawState = GRAPHICS_DRAW_STATE{};
  // The requested draw area outlives the reset; the other members take their initial value or one
  // set below.
  g_DrawState.RequestedDrawArea = requested;
  ResetTransformDefaults();
  g_DrawState.Depth2D[2] = g_DrawState.Depth3D[2] = 4;
  g_DrawState.FillMode = 3;
  for (int i = 0; i < 16; ++i)
    g_DrawState.TextureAddressU[i] = g_DrawState.TextureAddressV[i] = g_DrawState.TextureAddressW[i] = 3;
  g_DrawState.FogMode = 3;
  g_DrawState.FogColor = -1;
  g_DrawState.FogEnd = 1500.0f;
  g_DrawState.Depth2DZ = 0.2f;
  g_DrawState.MaxAnisotropy = 1;
  g_DrawState.BlendGraph = -1;
  g_DrawState.AlphaTestMode = -1;
  StoreBright(255, 255, 255);
  g_DrawState.Changed = 1;
  g_DrawState.DepthGraph = NO_DEPTH_GRAPH;
  g_DrawState.Targets[0].Target = DRAW_TARGET_BACK;
  g_GraphCreateOptions.UseTransColor = 1;
  g_GraphCreateOptions.NewGraphColorBits = 0;
  // A brightness that was white before the reset is white after it too, so nothing is sent in that
  // case.
  if (!wasWhite) SendBright();
  MemImg_SetDrawBlendMode(g_DrawState.BlendMode, g_DrawState.BlendParam);
  // The record already holds zeros here, so SetDrawAdditiveColor would see no change and return.
  // The zeros therefore go to the back end directly.
  if (add[0] || add[1] || add[2]) Graphics_Dispatch_SetAddColor(0, 0, 0);
  Flush();
  Graphics_Dispatch_SetFogMode(g_DrawState.FogMode);
  Graphics_Dispatch_SetFogColor(g_DrawState.FogColor);
  Graphics_Dispatch_SetFogStartEnd(g_DrawState.FogStart, g_DrawState.FogEnd);
  SetDrawTarget(DRAW_TARGET_FRONT);
  return 0;
}

int SetDrawBlending(int mode, int parameter) {
  if (mode == g_DrawState.BlendMode && parameter == g_DrawState.BlendParam) return 0;
  WaitWhileWindowInactive();
  parameter = Clamp255(parameter);
  // A new parameter under the same mode does not mark the record changed; it reaches the back ends
  // through SendBlending alone.
  if (mode != g_DrawState.BlendMode) g_DrawState.Changed = 1;
  g_DrawState.BlendMode = mode;
  g_DrawState.BlendParam = parameter;
  SendBlending();
  return 0;
}

int SetDrawBrightnessRGB(int red, int green, int blue) {
  // Clamping comes before the comparison, so a request for 300 while 255 is stored counts as no
  // change and sends nothing.
  red = Clamp255(red);
  green = Clamp255(green);
  blue = Clamp255(blue);
  if (g_DrawState.Bright[2] == red && g_DrawState.Bright[1] == green && g_DrawState.Bright[0] == blue) return 0;
  StoreBright(red, green, blue);
  SendBright();
  return 0;
}

int SetAlphaTestForDraw(int mode, int reference) {
  if (mode == g_DrawState.AlphaTestMode && reference == g_DrawState.AlphaTestRef) return 0;
  WaitWhileWindowInactive();
  g_DrawState.AlphaTestMode = mode;
  g_DrawState.AlphaTestRef = Clamp255(reference);
  g_DrawState.Changed = 1;
  // The alpha test has no call of its own here; the diffuse colour is sent again after the new
  // mode and reference are stored.
  SendBright();
  return 0;
}

int SetDrawSamplingMode(int mode) {
  if (mode == g_DrawState.SamplingMode) return 0;
  g_DrawState.SamplingMode = mode;
  g_DrawState.Changed = 1;
  Graphics_Dispatch_SetDrawMode(mode);
  return 0;
}

int SetFogEnableFlag(int flag) {
  if (flag == g_DrawState.FogEnable) return 0;
  // Vertices already buffered were queued under the old fog flag, so they are drawn out before it
  // changes.
  Flush();
  g_DrawState.FogEnable = flag;
  g_DrawState.Changed = 1;
  Graphics_Dispatch_SetFogEnable(flag);
  return 0;
}

// Nothing is sent to the back end from here: the flag is stored and Changed is marked, after the
// buffered draws have gone out under the old setting.
int SetUseDepthBuffer(int flag) {
  if (flag == g_DrawState.Depth3D[0]) return 0;
  Flush();
  g_DrawState.Depth3D[0] = flag;
  g_DrawState.Changed = 1;
  return 0;
}

int SetDrawAdditiveColor(int red, int green, int blue) {
  int* add = g_DrawState.AddColor;
  if (add[0] == red && add[1] == green && add[2] == blue) return 0;
  const int values[3] = {red, green, blue};
  for (int i = 0; i < 3; ++i) {
    add[i] = values[i];
    g_DrawState.AddColorF[i] = float(values[i]) / 255.0f;
  }
  Graphics_Dispatch_SetAddColor(red, green, blue);
  return 0;
}

int SetStageTextureAddressModes(int modeU, int modeV, int stage) {
  // A stage above 15 is ignored and still returns 0. A negative stage means all 16, so -1 gives
  // the range 0 to 15 while 4 gives 4 to 4.
  if (stage > 15) return 0;
  const int first = stage < 0 ? 0 : stage, last = stage < 0 ? 15 : stage;
  bool same = true;
  for (int i = first; i <= last; ++i)
    same = same && g_DrawState.TextureAddressU[i] == modeU && g_DrawState.TextureAddressV[i] == modeV;
  if (same) return 0;
  Flush();
  for (int i = first; i <= last; ++i) {
    g_DrawState.TextureAddressU[i] = modeU;
    g_DrawState.TextureAddressV[i] = modeV;
  }
  g_DrawState.Changed = 1;
  // The stage is passed on as the caller gave it, so a negative one reaches the back end as
  // negative.
  Graphics_Dispatch_SetTextureAddressMode(modeU, modeV, stage);
  return 0;
}

// The handle is validated before anything is stored.
int SelectBlendGraph(int handle, int kind, int parameter1, int parameter2) {
  if (kind < 0 || kind > 2) return -1;
  GRAPH_HANDLE_RECORD* graph = nullptr;
  if (handle > 0) {
    graph = GetGraphRecord(handle, 0);
    if (!graph) return -1;
  }
  // A handle of 0 or below deselects the blend graph and is stored as -1, the value the reset uses
  // too.
  g_DrawState.BlendGraph = graph ? handle : -1;
  WaitWhileWindowInactive();
  // Border and range stay 0 unless a graph is selected. Kind 0 passes a border without storing it,
  // kind 1 stores and passes both, and kind 2 passes zeros.
  int border = 0, range = 0;
  if (graph && kind == 0) border = Clamp255(parameter1);
  if (graph && kind == 1) {
    border = g_DrawState.BlendGraphBorder = Clamp255(parameter1);
    range = g_DrawState.BlendGraphRange = Clamp255(parameter2);
  }
  Graphics_Dispatch_SetBlendGraph(graph, kind, border, range);
  return 0;
}

int SelectBlendGraphWithBorder(int handle, int border, int range) { return SelectBlendGraph(handle, 1, border, range); }

int SetDrawTransparentColor(int red, int green, int blue) {
  // A colour depth of 0 counts as 16. At 8 bits the colour is left as it was and the call still
  // reports success.
  const int bits = g_GraphicsScreen.ColorBits ? g_GraphicsScreen.ColorBits : 16;
  if (bits == 8) return 0;
  // Each part keeps its low byte, so 255, 0, 255 packs to 0xFF00FF, and 256 becomes 0 instead of
  // being clamped to 255.
  g_GraphCreateOptions.TransColor = DWORD((red & 255) << 16 | (green & 255) << 8 | (blue & 255));
  return 0;
}

int SetHardwareRenderingWanted(int flag) {
  // The choice can be made until the graphics system has started; after that the call fails with
  // -1 and changes nothing.
  if (g_GraphicsSystem.Started) return -1;
  g_GraphicsSystem.SoftwareWanted = flag == 0;
  return 0;
}

int SetVSyncWait(int flag) {
  if (g_GraphicsSystem.Started) return -1;
  // The same wish is kept in two places with opposite sense, so both have to be written together.
  g_GraphCreateOptions.VSyncOff = flag == 0;
  g_GraphicsScreen.VSync = flag != 0;
  return 0;
}

int SetGraphCreateOptionA(int flag) {
  g_GraphCreateOptions.UseAlphaImageFile = flag;
  return 0;
}

int SetGraphCreateOptionB(int flag) {
  g_GraphCreateOptions.NoPaletteTexture = flag == 0;
  return 0;
}

int SetGraphLoadOptionC(int flag) {
  g_GraphCreateOptions.DecoderOption = flag == 0;
  return 0;
}

int SetLibraryGraphFlag(int flag) {
  g_GraphCreateOptions.LibraryInternal = flag == 0;
  return 0;
}

int FlushPendingDrawBatches() {
  Flush();
  return 0;
}

int BeginSubtractiveBlendEmulation(int left, int top, int right, int bottom) {
  // Leaves mode 5 for the draw that follows, which has to come before the matching end call with
  // the same rectangle.
  InvertRect(left, top, right, bottom, 5);
  return 0;
}

int EndSubtractiveBlendEmulation(int left, int top, int right, int bottom) {
  // The blend mode ends at 3 whatever it was before the begin call, as that earlier mode is not
  // saved.
  InvertRect(left, top, right, bottom, 3);
  return 0;
}

}  // namespace ViRer

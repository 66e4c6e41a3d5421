// The dispatch layer: the settings that choose the device kind, the
// dispatchers without a device, and the image operations on Direct3D 11.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_DispatchImage.h"
#include "Source/Library/Main/VrGraphics_DispatchShape.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrMask_Internal.h"
#include "Source/Library/Main/VrGraphics_Soft.h"
#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/VrHandle.h"
#include "platform/ddraw/DDraw.h"

using namespace ViRer;

namespace {

// Holds the three start-up flags as one value, so a test can compare them together or keep them to
// show that nothing changed. The member order is also the order of the braced values in the test
// tables: {0, 1, 0} means that only Direct3D 11 is not allowed.
struct DeviceChoice {
  int software, d3d11NotAllowed, exNotAllowed;
  bool operator==(const DeviceChoice&) const = default;
};
// Lets a failed EXPECT_EQ print the flags readably, for example "1,1,0" for the choice expected of
// version 0. It sits in the same namespace as DeviceChoice so that the test framework finds it by
// argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const DeviceChoice& c) {
  return out << c.software << "," << c.d3d11NotAllowed << "," << c.exNotAllowed;
}
// Returns copies of the global flags as they are at the moment of the call, so a choice kept
// earlier does not follow later changes.
DeviceChoice CurrentChoice() {
  return {g_GraphicsSystem.SoftwareWanted, g_GraphicsSystem.Direct3D11NotAllowed,
          g_GraphicsSystem.Direct3D9ExNotAllowed};
}

// Versions 0 to 3 are accepted and each one settles all three flags. Version 0 asks for software,
// 1 rules out both Direct3D 11 and 9Ex, 2 rules out only Direct3D 11, and 3 rules out nothing.
TEST(VrGraphicsDispatchSettings, SelectDirect3DVersionSetsTheChoiceBeforeStart) {
  const struct {
    int version;
    DeviceChoice expected;
  } cases[] = {{0, {1, 1, 0}}, {1, {0, 1, 1}}, {2, {0, 1, 0}}, {3, {0, 0, 0}}};
  for (const auto& c : cases) {
    // Each case begins from the defaults, so a flag set by the version before it cannot make this
    // one pass.
    Graphics_ResetSettings();
    g_GraphicsSystem.SoftwareWanted = 1;  // what version 1 to 3 must undo
    // Version 3 has to clear this flag again; starting it at 1 shows that the call writes the flag
    // and does not merely leave a default of 0 alone.
    g_GraphicsSystem.Direct3D11NotAllowed = 1;
    EXPECT_EQ(0, SelectDirect3DVersion(c.version)) << c.version;
    EXPECT_EQ(c.expected, CurrentChoice()) << c.version;
  }
  Graphics_ResetSettings();
  // The values just outside the range on each side, 4 and -1, must answer -1 and leave all three
  // flags as they were, so the choice is kept before the calls and compared after both.
  const DeviceChoice before = CurrentChoice();
  EXPECT_EQ(-1, SelectDirect3DVersion(4));
  EXPECT_EQ(-1, SelectDirect3DVersion(-1));
  EXPECT_EQ(before, CurrentChoice());
}

TEST(VrGraphicsDispatchSettings, SettingsAreRefusedOnceStarted) {
  Graphics_ResetSettings();
  // Only the flag is raised; no window or device is made. That is enough for the setters to treat
  // the library as running and answer -1 without touching the choice.
  g_GraphicsSystem.Started = 1;
  const DeviceChoice before = CurrentChoice();
  EXPECT_EQ(-1, SelectDirect3DVersion(0));
  EXPECT_EQ(-1, AllowDirect3D11(0));
  EXPECT_EQ(-1, AllowDirect3D9Ex(0));
  EXPECT_EQ(before, CurrentChoice());
  EXPECT_EQ(0, SetAllowGDIDrawing(1));  // at any time
  EXPECT_EQ(1, IsGDIDrawingAllowed());
  // The reset also withdraws the GDI permission granted above, so the setting does not carry over
  // into the next test.
  Graphics_ResetSettings();
  EXPECT_EQ(0, IsGDIDrawingAllowed());
}

TEST(VrGraphicsDispatchSettings, WithoutADeviceTheDispatchersDoNothing) {
  Graphics_ResetSettings();
  // The kind is set by hand after the reset, because the reset state names Direct3D 11 as the
  // kind, not none.
  g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_NONE;
  // The null graph is harmless here: with no device kind the dispatcher answers 0. A running
  // Direct3D 11 device gives other answers, such as 2 for a graph that cannot be drawn to.
  EXPECT_EQ(0, Graphics_Dispatch_FillImage(nullptr, 1, 2, 3, 4));
  EXPECT_EQ(0, Graphics_Dispatch_GetPixelColor(0, 0));
  EXPECT_EQ(0, Graphics_Dispatch_SetMaxAnisotropy(8));
  EXPECT_EQ(0, Graphics_Dispatch_ApplyShadowMaps());
  EXPECT_EQ(0, Graphics_Dispatch_ApplyShadowMapParams());
  EXPECT_EQ(0, Graphics_Dispatch_ReleaseShader(nullptr));
  EXPECT_EQ(0, Graphics_Dispatch_ReleaseShadowMap(nullptr));
  EXPECT_EQ(0, Graphics_Dispatch_ReleaseConstantBuffer(nullptr));
  EXPECT_EQ(0, Graphics_Dispatch_IsDeviceReady());
  // This one returns a pointer, so its answer for "no device" is null and not 0 or -1.
  EXPECT_EQ(nullptr, GetDirectDraw7Object());
  Graphics_ResetSettings();
}

// Every dispatcher without a device (software rendering) and on the
// Direct3D 9 kind, whose back end has no device in this build: the answer of
// the dispatch layer, and nothing drawn or changed.
TEST(VrGraphicsDispatchSettings, EveryDispatcherGivesItsAnswerWithoutADevice) {
  // Zeroed arguments shared by the calls in the table. The lambdas capture them by reference, so
  // they have to be declared before the table and live as long as it does.
  MATRIX matrix{};
  LIGHT_PARAM light{};
  MATERIAL_PARAM material{};
  RECT rect{0, 0, 4, 4};
  BASEIMAGE image{};
  const float corners[4][2] = {};
  VERTEX2D vertex{};
  GRAPH_QUAD_LIST quads{};
  // Handed to GetCompressedTextureFormat for both of its output pointers. It stays 0 unless that
  // call writes an answer, which is checked after each round.
  int out = 0;
  // One row for each dispatcher: the name for the failure message, the expected answer, and the
  // call itself. The call is kept as a function so that it runs only when invoked, after the
  // device kind has been set, and can run again for the next kind.
  struct Case {
    const char* name;
    int answer;
    std::function<int()> call;
    // The Direct3D 9 back end's own answer where it is built and differs.
    std::optional<int> d3d9Answer = std::nullopt;
  };
  // Rows with no fourth value expect the same answer on both kinds: ResetDrawStates is -1 on each.
  // A trailing -1 applies to Direct3D 9 alone: RenderLine is 0 without a device and -1 there. The
  // rows run from top to bottom, with Terminate third, and the settings are reset once for each
  // kind, not for each row, so a call that changed global state would be felt by the rows after
  // it.
  const Case cases[] = {
      {"InitializeSecondStage", 0, [&] { return Graphics_Dispatch_InitializeSecondStage(); }},
      {"InitializeDeviceStates", 0, [&] { return Graphics_Dispatch_InitializeDeviceStates(); }},
      {"Terminate", 0, [&] { return Graphics_Dispatch_Terminate(); }},
      {"FlushVertices", 0, [&] { return Graphics_Dispatch_FlushVertices(0); }, -1},
      {"ResetDrawStates", -1, [&] { return Graphics_Dispatch_ResetDrawStates(); }},
      {"IsDeviceReady", 0, [&] { return Graphics_Dispatch_IsDeviceReady(); }},
      {"ReleaseDeviceObjects", 0, [&] { return Graphics_Dispatch_ReleaseDeviceObjects(); }},
      {"CheckDeviceLost", 0, [&] { return Graphics_Dispatch_CheckDeviceLost(); }},
      {"SetFullscreenState", 0, [&] { return Graphics_Dispatch_SetFullscreenState(1); }},
      {"GetShaderModelLevel", 0, [&] { return Graphics_Dispatch_GetShaderModelLevel(); }},
      {"ReadTextureLevel", -1, [&] { return Graphics_Dispatch_ReadTextureLevel(nullptr, 0, 0, &image); }},
      {"CreateImageTextures", 0, [&] { return Graphics_Dispatch_CreateImageTextures(nullptr, 0); }, -1},
      {"ReleaseImageTextures", 0, [&] { return Graphics_Dispatch_ReleaseImageTextures(nullptr); }},
      {"TransferImageToTexture", 0,
       [&] { return Graphics_Dispatch_TransferImageToTexture(&rect, 0, 0, nullptr, &image, nullptr); }, -1},
      {"ClearDrawTarget", 0, [&] { return Graphics_Dispatch_ClearDrawTarget(&rect); }},
      {"ResolveDrawTarget", 0, [&] { return Graphics_Dispatch_ResolveDrawTarget(); }, -1},
      {"SetRenderTarget", 0, [&] { return Graphics_Dispatch_SetRenderTarget(-2, 0, 0, nullptr, nullptr); }, -1},
      {"CopyDrawTargetRect", 0, [&] { return Graphics_Dispatch_CopyDrawTargetRect(-2, &rect, 0, 0, 1); }, -1},
      {"AfterSetDrawTarget", 0, [&] { return Graphics_Dispatch_AfterSetDrawTarget(-2); }},
      {"PresentFrontScreen", 0, [&] { return Graphics_Dispatch_PresentFrontScreen(); }, -1},
      {"SetShaderRenderTarget", 0, [&] { return Graphics_Dispatch_SetShaderRenderTarget(1, -1, 0, 0); }, -1},
      {"ApplyDepthBuffer", 0, [&] { return Graphics_Dispatch_ApplyDepthBuffer(); }, -1},
      {"SetDrawArea", 0, [&] { return Graphics_Dispatch_SetDrawArea(0, 0, 4, 4); }, -1},
      {"SetDrawMode", 0, [&] { return Graphics_Dispatch_SetDrawMode(1); }, -1},
      {"SetDiffuseColor", 0, [&] { return Graphics_Dispatch_SetDiffuseColor(); }},
      {"SetAddColor", 0, [&] { return Graphics_Dispatch_SetAddColor(1, 2, 3); }},
      {"SetTextureAddressMode", 0, [&] { return Graphics_Dispatch_SetTextureAddressMode(1, 1, 0); }},
      {"SetFogEnable", 0, [&] { return Graphics_Dispatch_SetFogEnable(1); }},
      {"SetFogMode", 0, [&] { return Graphics_Dispatch_SetFogMode(1); }},
      {"SetFogColor", 0, [&] { return Graphics_Dispatch_SetFogColor(0x102030); }},
      {"SetFogStartEnd", 0, [&] { return Graphics_Dispatch_SetFogStartEnd(0.0f, 1.0f); }},
      {"SetLightEnable", 0, [&] { return Graphics_Dispatch_SetLightEnable(0, 1); }},
      {"SetLightState", 0, [&] { return Graphics_Dispatch_SetLightState(0, &light); }},
      {"SetLighting", 0, [&] { return Graphics_Dispatch_SetLighting(1); }},
      {"SetMaterial", 0, [&] { return Graphics_Dispatch_SetMaterial(&material); }},
      {"SetTextureTransform", 0, [&] { return Graphics_Dispatch_SetTextureTransform(1, &matrix, -1); }},
      {"SetViewMatrix", 0, [&] { return Graphics_Dispatch_SetViewMatrix(&matrix); }},
      {"SetWorldMatrix", 0, [&] { return Graphics_Dispatch_SetWorldMatrix(&matrix); }},
      {"SetProjectionMatrix", 0, [&] { return Graphics_Dispatch_SetProjectionMatrix(&matrix); }},
      {"SetViewMatrixDirect", 0, [&] { return Graphics_Dispatch_SetViewMatrixDirect(&matrix); }},
      {"SetWorldMatrixDirect", 0, [&] { return Graphics_Dispatch_SetWorldMatrixDirect(&matrix); }},
      {"SetBlendGraph", 0, [&] { return Graphics_Dispatch_SetBlendGraph(nullptr, 0, 0, 0); }, -1},
      {"UnbindStreams", 0, [&] { return Graphics_Dispatch_UnbindStreams(); }, -1},
      {"SetMaxAnisotropy", 0, [&] { return Graphics_Dispatch_SetMaxAnisotropy(8); }},
      {"ApplyShadowMaps", 0, [&] { return Graphics_Dispatch_ApplyShadowMaps(); }},
      {"ApplyShadowMapParams", 0, [&] { return Graphics_Dispatch_ApplyShadowMapParams(); }},
      {"RefreshShaderSelection", 0, [&] { return Graphics_Dispatch_RefreshShaderSelection(); }},
      {"MarkShadowMapsDirty", 0, [&] { return Graphics_Dispatch_MarkShadowMapsDirty(); }},
      {"FillImage", 0, [&] { return Graphics_Dispatch_FillImage(nullptr, 1, 2, 3, 4); }, -1},
      {"GetPixelColor", 0, [&] { return Graphics_Dispatch_GetPixelColor(0, 0); }, -1},
      {"CheckShaderRenderTarget", 0, [&] { return Graphics_Dispatch_CheckShaderRenderTarget(0, nullptr); }, -1},
      {"CreateShaderRenderSurface", 0, [&] { return Graphics_Dispatch_CreateShaderRenderSurface(nullptr, nullptr); }},
      {"SetGDIDialogMode", 0, [&] { return Graphics_Dispatch_SetGDIDialogMode(1); }},
      {"TrimSystemMemoryPools", 0, [&] { return Graphics_Dispatch_TrimSystemMemoryPools(); }},
      {"ReleaseSysMemPools", 0, [&] { return Graphics_Dispatch_ReleaseSysMemPools(); }},
      {"EnsureSubBackBuffer", 0, [&] { return Graphics_Dispatch_EnsureSubBackBuffer(); }},
      {"CreateShader", 0, [&] { return Graphics_Dispatch_CreateShader(1, 0, nullptr, 0, 0, 0); }, -1},
      {"ReleaseShader", 0, [&] { return Graphics_Dispatch_ReleaseShader(nullptr); }},
      {"ReleaseConstantBuffer", 0, [&] { return Graphics_Dispatch_ReleaseConstantBuffer(nullptr); }},
      {"ReleaseShadowMap", 0, [&] { return Graphics_Dispatch_ReleaseShadowMap(nullptr); }},
      {"SetVertexBufferData", 0, [&] { return Graphics_Dispatch_SetVertexBufferData(nullptr, 0, nullptr, 0); }},
      {"SetIndexBufferData", 0, [&] { return Graphics_Dispatch_SetIndexBufferData(nullptr, 0, nullptr, 0); }},
      {"ReleaseIndexBuffer", 0, [&] { return Graphics_Dispatch_ReleaseIndexBuffer(nullptr); }},
      {"RenderImage", 0, [&] { return Graphics_Dispatch_RenderImage(0, 0, 0, 0, nullptr, nullptr, 0, 1); }, -1},
      {"RenderImageScaled", 0,
       [&] { return Graphics_Dispatch_RenderImageScaled(0, 0, 4, 4, 0, 0, 4, 4, nullptr, nullptr, 0, 1); }, -1},
      {"RenderImageRotated", 0,
       [&] { return Graphics_Dispatch_RenderImageRotated(0, 0, 0, 0, 1, 0, nullptr, nullptr, 0, 0, 0, 1); }, -1},
      {"RenderImageRotatedFast", 0,
       [&] { return Graphics_Dispatch_RenderImageRotatedFast(0, 0, 0, 0, 1, 0, nullptr, nullptr, 0, 0, 0, 0); }, -1},
      {"RenderImageQuad", 0,
       [&] { return Graphics_Dispatch_RenderImageQuad(0, 0, 4, 0, 0, 4, 4, 4, nullptr, nullptr, 0, 0); }, -1},
      {"RenderImageVertices", 0, [&] { return Graphics_Dispatch_RenderImageVertices(&quads, nullptr, nullptr); }, -1},
      {"GetCompressedTextureFormat", 0,
       [&] { return Graphics_Dispatch_GetCompressedTextureFormat(nullptr, 1, &out, -1, &out); }},
      {"LockDrawTarget", 0, [&] { return Graphics_Dispatch_LockDrawTarget(&rect, &image, nullptr, 0, 0, 0); }, -1},
      {"UnlockDrawTarget", 0, [&] { return Graphics_Dispatch_UnlockDrawTarget(); }},
      {"RenderLine", 0, [&] { return Graphics_Dispatch_RenderLine(0, 0, 4, 4, 0xFFFFFF); }, -1},
      {"RenderQuadrangle", 0, [&] { return Graphics_Dispatch_RenderQuadrangle(corners, 0xFFFFFF, 1); }, -1},
      {"RenderFillBox", 0, [&] { return Graphics_Dispatch_RenderFillBox(0, 0, 4, 4, 0xFFFFFF); }, -1},
      {"RenderBoxOutline", 0, [&] { return Graphics_Dispatch_RenderBoxOutline(0, 0, 4, 4, 0xFFFFFF); }, -1},
      {"RenderTriangle", 0, [&] { return Graphics_Dispatch_RenderTriangle(0, 0, 4, 0, 0, 4, 0xFFFFFF, 1); }, -1},
      {"RenderCircle", 0, [&] { return Graphics_Dispatch_RenderCircle(4, 4, 2, 0xFFFFFF, 1, 0, 0); }, -1},
      {"RenderCircleThick", 0, [&] { return Graphics_Dispatch_RenderCircleThick(4, 4, 2, 0xFFFFFF, 2); }, -1},
      {"RenderOval", 0, [&] { return Graphics_Dispatch_RenderOval(4, 4, 2, 3, 0xFFFFFF, 1, 0, 0); }, -1},
      {"RenderOvalThick", 0, [&] { return Graphics_Dispatch_RenderOvalThick(4, 4, 2, 3, 0xFFFFFF, 2); }, -1},
      {"RenderPrimitiveList", 0,
       [&] { return Graphics_Dispatch_RenderPrimitiveList(&vertex, 1, 1, nullptr, 0, 0, 0, 0, 0); }, -1},
      {"MaskCreateSurfaces", 0, [&] { return Graphics_Dispatch_MaskCreateSurfaces(4, 4); }, -1},
      {"MaskReleaseForResize", 0, [&] { return Graphics_Dispatch_MaskReleaseForResize(); }},
      {"MaskRestoreContents", 0, [&] { return Graphics_Dispatch_MaskRestoreContents(4, 4); }, -1},
      {"MaskReleaseSurfaces", 0, [&] { return Graphics_Dispatch_MaskReleaseSurfaces(); }},
      {"MaskFillImage", 0, [&] { return Graphics_Dispatch_MaskFillImage(1); }},
      {"MaskUpdateImageRect", 0, [&] { return Graphics_Dispatch_MaskUpdateImageRect(rect); }, -1},
      {"MaskSetActive", 0, [&] { return Graphics_Dispatch_MaskSetActive(); }, -1},
      {"MaskBegin", 0, [&] { return Graphics_Dispatch_MaskBegin(rect); }, -1},
      {"MaskApply", 0, [&] { return Graphics_Dispatch_MaskApply(rect); }, -1},
  };
  for (int kind : {GRAPHICS_DEVICE_NONE, GRAPHICS_DEVICE_D3D9}) {
    Graphics_ResetSettings();
    // Set after the reset, which would otherwise put the kind back to its default.
    g_GraphicsSystem.DeviceKind = kind;
    for (const Case& each : cases) {
      // Takes the Direct3D 9 answer if the row has one and falls back to the common answer.
      // FlushVertices thus expects 0 on the first round and -1 on the second, while SetLighting
      // expects 0 on both.
      const int answer = kind == GRAPHICS_DEVICE_D3D9 ? each.d3d9Answer.value_or(each.answer) : each.answer;
      // A failed expectation does not stop the loop, so one run reports every row that differs,
      // with its name and kind.
      EXPECT_EQ(answer, each.call()) << each.name << " on kind " << kind;
    }
    EXPECT_EQ(0, out) << "kind " << kind;  // no compressed format answered
  }
  Graphics_ResetSettings();
}

// What sets the device kinds apart for the front end, asked of each kind's
// back end: Direct3D 11 needs no half-pixel offset, owns full screen,
// changes the screen mode in place and composes through an alpha target;
// Direct3D 9 and the software renderer take the offset from the capability
// flag and do none of the rest.
TEST(VrGraphicsDispatchSettings, TheDeviceKindsDifferInTheirCapabilityAnswers) {
  // The four capability answers of one back end, in the order in which they are asked below. It
  // has no stream operator, so the check uses EXPECT_TRUE and names the kind and flag in its
  // message.
  struct Answers {
    int noHalfPixel, ownsFullscreen, inPlace, composes;
    bool operator==(const Answers&) const = default;
  };
  // Each kind is tried with the flag at 0 and at 1. Direct3D 11 must give {1, 1, 1, 1} both times,
  // so it ignores the flag; for the other two only the first answer follows it, from {0, 0, 0, 0}
  // to {1, 0, 0, 0}.
  const struct {
    int kind, noHalfPixelFlag;
    Answers expected;
  } cases[] = {
      {GRAPHICS_DEVICE_D3D11, 0, {1, 1, 1, 1}}, {GRAPHICS_DEVICE_D3D11, 1, {1, 1, 1, 1}},
      {GRAPHICS_DEVICE_D3D9, 0, {0, 0, 0, 0}},  {GRAPHICS_DEVICE_D3D9, 1, {1, 0, 0, 0}},
      {GRAPHICS_DEVICE_NONE, 0, {0, 0, 0, 0}},  {GRAPHICS_DEVICE_NONE, 1, {1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Graphics_ResetSettings();
    g_GraphicsSystem.DeviceKind = c.kind;
    g_GraphicsSystem.NoHalfPixelOffset = c.noHalfPixelFlag;
    // The calls must stay in the member order of Answers, since the values are matched by position
    // only.
    const Answers got{Graphics_Dispatch_NeedsNoHalfPixelOffset(), Graphics_Dispatch_OwnsFullscreenState(),
                      Graphics_Dispatch_ChangesScreenModeInPlace(), Graphics_Dispatch_CanComposeThroughAlphaTarget()};
    EXPECT_TRUE(got == c.expected) << "kind " << c.kind << " flag " << c.noHalfPixelFlag;
    // The front end's own question has to agree with the dispatcher's answer, for it is asked by
    // name elsewhere than through the dispatch layer.
    EXPECT_EQ(c.expected.noHalfPixel, NeedsNoHalfPixelOffset()) << "kind " << c.kind;
  }
  Graphics_ResetSettings();
}

// Graphs are made and drawn as textures only while a device back end is set
// up; before start the kind is Direct3D 11 without its device, and the
// software renderer never has textures, whatever the flag says.
TEST(VrGraphicsDispatchSettings, GraphsAreTexturesOnlyWhileADeviceIsSetUp) {
  // The expected answer is 1 only where the set-up flag is 1 and the kind is a device. The last
  // row, no device with the flag at 1, shows that the flag alone is not enough.
  const struct {
    int kind, deviceSetUp, textures;
  } cases[] = {
      {GRAPHICS_DEVICE_D3D11, 0, 0}, {GRAPHICS_DEVICE_D3D11, 1, 1}, {GRAPHICS_DEVICE_D3D9, 0, 0},
      {GRAPHICS_DEVICE_D3D9, 1, 1},  {GRAPHICS_DEVICE_NONE, 0, 0},  {GRAPHICS_DEVICE_NONE, 1, 0},
  };
  for (const auto& c : cases) {
    Graphics_ResetSettings();
    g_GraphicsSystem.DeviceKind = c.kind;
    // Only the flag is changed; no device is created, so the answer has to come from the kind and
    // this flag.
    g_GraphicsSystem.HardwareActive = c.deviceSetUp;
    EXPECT_EQ(c.textures, Graphics_Dispatch_DrawsWithTextures()) << "kind " << c.kind << " set up " << c.deviceSetUp;
  }
  Graphics_ResetSettings();
}

// Only the software renderer makes the screen's memory images at start.
TEST(VrGraphicsDispatchSettings, OnlySoftwareMakesTheScreenImages) {
  for (int kind : {GRAPHICS_DEVICE_D3D11, GRAPHICS_DEVICE_D3D9, GRAPHICS_DEVICE_NONE}) {
    Graphics_ResetSettings();
    // The same size and colour depth are given for each kind, after the reset, so that the kind is
    // the only thing that differs between the rounds.
    SetScreenSizeValues(16, 8);
    g_GraphicsScreen.ColorBits = 32;
    g_GraphicsSystem.DeviceKind = kind;
    // The answer is 0 for each kind, also where there is nothing to make. Success therefore does
    // not tell whether images exist; the two checks below do.
    EXPECT_EQ(0, Graphics_Dispatch_CreateScreenImages()) << "kind " << kind;
    const int made = kind == GRAPHICS_DEVICE_NONE ? 1 : 0;
    EXPECT_EQ(made, g_SoftwareScreen.ScreenMade) << "kind " << kind;
    EXPECT_EQ(made, MemImg_IsValid(&g_SoftwareScreen.Screen)) << "kind " << kind;
    // Called for each kind, including those that made no images, and before the next round's
    // reset.
    ReleaseSoftwareScreenImages();
  }
  Graphics_ResetSettings();
}

// A source held in a memory image is made and let go by the software
// renderer under every device kind: it follows the back end that made it,
// not the kind of the moment.
TEST(VrGraphicsDispatchSettings, AMemoryImageSourceStaysTheSoftwareRenderers) {
  for (int kind : {GRAPHICS_DEVICE_D3D11, GRAPHICS_DEVICE_D3D9, GRAPHICS_DEVICE_NONE}) {
    Graphics_ResetSettings();
    g_GraphicsSystem.DeviceKind = kind;
    GRAPH_IMAGE_SOURCE source{};
    // Marks the source as the software renderer's own, while DeviceKind goes through all three
    // kinds. Creation and release must both go by this field: on the Direct3D 11 round the result
    // still has to be a memory image.
    source.BackEnd = GRAPHICS_DEVICE_NONE;
    source.Width = 8, source.Height = 4;
    source.Format.ColorBits = 32;
    // Fatal on failure, because the checks below read the memory image that this call fills in.
    ASSERT_EQ(0, Graphics_Dispatch_CreateImageSource(&source, 0)) << "kind " << kind;
    EXPECT_EQ(1, MemImg_IsValid(&source.Memory)) << "kind " << kind;
    EXPECT_EQ(8, source.Memory.width) << "kind " << kind;
    // Pretends that the image is in use as the blend graph. Releasing the source must then clear
    // this global pointer; otherwise it would go on pointing into a local variable that ends with
    // this round of the loop.
    g_SoftwareScreen.BlendGraphImage = &source.Memory;
    EXPECT_EQ(0, Graphics_Dispatch_ReleaseImageSource(&source)) << "kind " << kind;
    EXPECT_EQ(nullptr, g_SoftwareScreen.BlendGraphImage) << "kind " << kind;
    EXPECT_EQ(0, MemImg_IsValid(&source.Memory)) << "kind " << kind;
  }
  Graphics_ResetSettings();
}

// A graph's source records the back end that made it: the device's
// textures while a device draws, else the software renderer's memory image,
// of which each graph has a view.
TEST(VrGraphicsDispatchSettings, AGraphRecordsTheBackEndThatMadeItsSource) {
  // With hardware wanted, the source belongs to Direct3D 11, has textures, and the graph holds no
  // memory view. With software, all three are the other way round.
  const struct {
    int hardware, backEnd, textures, view;
  } cases[] = {{1, GRAPHICS_DEVICE_D3D11, 1, 0}, {0, GRAPHICS_DEVICE_NONE, 0, 1}};
  // Fixes the refresh rate for both starts. It is put back to 0 at the end, since the override
  // would otherwise reach tests that run later.
  DDraw_SetRefreshRateOverride(100);
  for (const auto& c : cases) {
    Graphics_ResetSettings();
    // Replaces the window hooks with a default set, so that none installed earlier takes part in
    // making this window.
    g_WindowServiceHooks = WindowServiceHooks{};
    ChangeWindowMode(1);
    // The renderer is chosen before the start, and the window is made before
    // InitializeGraphicsSystem is called.
    ASSERT_EQ(0, SetHardwareRenderingWanted(c.hardware));
    ASSERT_EQ(0, Window_CreateMainWindow());
    // A plain branch and not an ASSERT, which would leave the test at once and skip the shutdown,
    // the window's destruction and the restoring of the refresh rate.
    if (InitializeGraphicsSystem() == 0) {
      const int graph = CreateBlankImageGraph(8, 4, 0);
      const GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
      EXPECT_TRUE(record && record->Source) << "hardware " << c.hardware;
      // The expectation above only records a failure and carries on, so this second test keeps a
      // null record or source from being read.
      if (record && record->Source) {
        EXPECT_EQ(c.backEnd, record->Source->BackEnd) << "hardware " << c.hardware;
        EXPECT_EQ(c.textures, record->Source->Format.Textures) << "hardware " << c.hardware;
        EXPECT_EQ(c.view, MemImg_IsValid(&record->SoftImage)) << "hardware " << c.hardware;
      }
      // The graph is freed while the graphics system is still running, before the shutdown below.
      EXPECT_EQ(0, FreeHandle(graph));
    } else {
      ADD_FAILURE() << "no start with hardware " << c.hardware;
    }
    // Runs after a failed start too, so the next round begins without a window or system left
    // over. The graphics system goes first and the window it was started with after it.
    TerminateGraphicsSystem();
    Window_DestroyMainWindow();
  }
  DDraw_SetRefreshRateOverride(0);
  Graphics_ResetSettings();
}

// Adds nothing to the shared device fixture; it gives these tests a suite name of their own.
// Unlike the tests above, they draw and read back real pixels.
class VrGraphicsDispatchTest : public GraphicsDeviceTest {};

// Two graphs of the same size, one made as a render target and one plain, show that the fill
// depends on how the graph was made.
TEST_F(VrGraphicsDispatchTest, FillImageClearsADrawableGraphAndRefusesAPlainOne) {
  const int drawable = CreateRenderTargetGraph(8, 8, 0);
  const int plain = CreateBlankImageGraph(8, 8, 0);
  ASSERT_NE(-1, drawable);
  ASSERT_NE(-1, plain);
  // The refusal is 2, distinct from both 0 for a completed fill and the -1 used for failure
  // elsewhere.
  EXPECT_EQ(2, Graphics_Dispatch_FillImage(GetGraphRecord(plain, 0), 10, 20, 30, 255));
  ASSERT_EQ(0, Graphics_Dispatch_FillImage(GetGraphRecord(drawable, 0), 10, 200, 30, 255));
  // GetPixelColor takes only coordinates and reads the current draw target, so the filled graph
  // has to be selected before its pixels can be checked.
  ASSERT_EQ(0, SetDrawTarget(drawable));
  // The colour comes back packed as alpha, red, green, blue: 255, 10, 200 and 30 are FF, 0A, C8
  // and 1E. The cast is needed because the value does not fit a positive int while the function
  // returns int.
  EXPECT_EQ(int(0xFF0AC81Eu), Graphics_Dispatch_GetPixelColor(3, 5));
  // The columns run from 0 to 7, so x = 8 is the first one outside. The graph is filled with a
  // single colour other than this value, so -1 can only mean that the position was refused.
  EXPECT_EQ(-1, Graphics_Dispatch_GetPixelColor(8, 0));
}

TEST_F(VrGraphicsDispatchTest, TheAdditiveColourIsAddedToDrawnPixelsAndClamped) {
  // Each channel is added on its own: red 100 + 30 = 130 (82), green 50 + 60 = 110 (6E), blue 120
  // + 200 = 320, which is held at 255 (FF) and neither wraps round nor spills into green. Alpha
  // stays FF.
  ASSERT_EQ(0, SetDrawAdditiveColor(30, 60, 200));
  ASSERT_EQ(0, DrawRectangle(0, 0, 16, 16, MakeScreenColor(100, 50, 120), 1));
  EXPECT_EQ(int(0xFF826EFFu), Graphics_Dispatch_GetPixelColor(4, 4));
  // Adding zero turns the effect off. The same rectangle drawn again must give the plain colour,
  // 100, 50, 120 as 64, 32, 78, which also shows that the earlier addition does not linger in the
  // drawing state.
  ASSERT_EQ(0, SetDrawAdditiveColor(0, 0, 0));
  ASSERT_EQ(0, DrawRectangle(0, 0, 16, 16, MakeScreenColor(100, 50, 120), 1));
  EXPECT_EQ(int(0xFF643278u), Graphics_Dispatch_GetPixelColor(4, 4));
}

}  // namespace

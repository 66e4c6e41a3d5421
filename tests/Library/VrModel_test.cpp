// The model module: start and end, the two handle types and their ends, the
// shared graphs, draw-state refresh and semi-transparency, and the draw
// driver through a recording mesh-draw step.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"
#include "tests/fixtures/D3D9GraphicsStart.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ModelWriter.h"
#include "tests/fixtures/SoftwareScreenFixture.h"

using namespace ViRer;

namespace {

// Reads the type's slot in the handle manager table directly, so a test can see whether a type is
// registered without allocating a handle. The index is not range-checked, so pass one of the
// handle type constants.
bool TypeRegistered(int type) { return HandleTypeManagerTable[type].InitializeFlag != 0; }

// Plain TEST with no fixture, so nothing here starts graphics. MDL_StartModule still returns 0
// while registering nothing, which means its return value alone does not show that the module is
// usable; the type table does.
TEST(ModelModuleWithoutDevice, StaysUnstartedAndRefusesItsEntries) {
  // Precondition rather than a result: with hardware active, the start below would register the
  // handle types and the rest of the test would check the wrong case.
  ASSERT_EQ(0, g_GraphicsSystem.HardwareActive);
  EXPECT_EQ(0, MDL_StartModule());
  EXPECT_FALSE(TypeRegistered(MODEL_BASE_HANDLE_TYPE));
  EXPECT_FALSE(TypeRegistered(MODEL_HANDLE_TYPE));
  // The refusals differ. Setup and the semi-transparency query report -1, while terminate, flush
  // and end count having nothing to do as success and return 0.
  EXPECT_EQ(-1, MDL_SetupAllVertexBuffers(0));
  EXPECT_EQ(0, MDL_TerminateAllVertexBuffers());
  EXPECT_EQ(-1, MDL_GetMeshSemiTransState(0, 0));
  EXPECT_EQ(0, MDL_FlushDrawBatch());
  EXPECT_EQ(0, MDL_EndModule());
}

class ModelModuleInSoftwareMode : public SoftwareScreenTest {};

TEST_F(ModelModuleInSoftwareMode, StartingTwiceRegistersNoTypeAndEndDoesNothing) {
  // A fatal assertion inside a helper only returns from that helper; the wrapper makes it stop
  // this test as well.
  ASSERT_NO_FATAL_FAILURE(StartSoftwareScreen(64, 48, 32));
  // The second pass shows that a repeated start in software mode neither fails nor registers the
  // types late.
  for (int start = 0; start < 2; ++start) {
    EXPECT_EQ(0, MDL_StartModule());
    EXPECT_FALSE(TypeRegistered(MODEL_BASE_HANDLE_TYPE));
    EXPECT_FALSE(TypeRegistered(MODEL_HANDLE_TYPE));
  }
  EXPECT_EQ(-1, AllocateHandle(MODEL_BASE_HANDLE_TYPE, 0, -1));
  EXPECT_EQ(-1, MDL_SetupAllVertexBuffers(0));
  EXPECT_EQ(0, MDL_EndModule());
}

// What the recording mesh-draw step saw, in draw order.
std::vector<MDL_MESH_RECORD*> g_Drawn;
// Takes the place of the real mesh-draw step and notes the order of calls. The recorded pointers
// point into the instance's Meshes array, so they mean something only while that instance lives,
// and a test that draws twice clears the list in between. Returning 0 reports success to the draw
// driver.
int RecordDrawMesh(MDL_MESH_RECORD* mesh, int list) {
  EXPECT_EQ(-1, list);
  g_Drawn.push_back(mesh);
  return 0;
}

class ModelTest : public GraphicsDeviceTest {
 protected:
  // The device must come up first, because a module started without one registers no handle types.
  // The recorder goes in after the start, so meshes reach the list and not the real draw step.
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ASSERT_EQ(0, MDL_StartModule());
    g_Drawn.clear();
    g_MDLDrawSteps.DrawMesh = RecordDrawMesh;
  }
  void TearDown() override {
    // The step table is global. Without this reset the recorder would stay installed for whichever
    // test runs next.
    g_MDLDrawSteps = MDL_DEFAULT_DRAW_STEPS;
    // The module ends while the device still exists; the base fixture's TearDown comes after it
    // for that reason.
    MDL_EndModule();
    GraphicsDeviceTest::TearDown();
  }
  // One top-level frame with a mesh per material index given.
  static ModelBaseDesc FlatModel(const std::vector<int>& materials, int materialCount) {
    ModelBaseDesc desc;
    // Materials get their default description, so a test alters just the fields it cares about.
    // Each index in the materials argument has to be below materialCount.
    desc.Materials.assign(size_t(materialCount), ModelMaterialDesc{});
    ModelFrameDesc frame;
    // Mesh n takes the n-th entry, so {2, 0, 2, 1} gives mesh 0 material 2 and mesh 1 material 0.
    // The expected draw orders below rely on this numbering.
    for (int m : materials) frame.Meshes.push_back(ModelMeshDesc{m});
    desc.Frames.push_back(frame);
    return desc;
  }
  static std::vector<int> DrawnIndices(const MDL_INSTANCE_RECORD* model) {
    std::vector<int> out;
    // Subtracting the array start turns each pointer back into a mesh index. This is valid only if
    // the recorded meshes belong to the model passed in.
    for (MDL_MESH_RECORD* mesh : g_Drawn) out.push_back(int(mesh - model->Meshes));
    return out;
  }
};

TEST_F(ModelTest, StartRegistersBothTypesOnceAndEndUnregistersThem) {
  EXPECT_TRUE(TypeRegistered(MODEL_BASE_HANDLE_TYPE));
  EXPECT_TRUE(TypeRegistered(MODEL_HANDLE_TYPE));
  const int base = WriteModelBase(FlatModel({0}, 1));
  ASSERT_GE(base, 0);
  EXPECT_EQ(0, MDL_StartModule());  // a second start changes nothing
  // The base written before the second start is still found, so a repeated start does not throw
  // away live handles.
  EXPECT_NE(nullptr, MDL_GetBaseRecord(base));
  EXPECT_EQ(0, MDL_SetupAllVertexBuffers(0));
  EXPECT_EQ(0, MDL_EndModule());
  EXPECT_FALSE(TypeRegistered(MODEL_BASE_HANDLE_TYPE));
  EXPECT_FALSE(TypeRegistered(MODEL_HANDLE_TYPE));
  EXPECT_EQ(nullptr, MDL_GetBaseRecord(base));
}

TEST_F(ModelTest, BaseOutlivesItsHandleWhileInstancesLive) {
  const int base = WriteModelBase(FlatModel({0}, 1));
  const int first = WriteModelInstance(base), second = WriteModelInstance(base);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  MDL_BASE_RECORD* record = MDL_GetBaseRecord(base);
  // One reference belongs to the base's own handle and one to each of the two instances: 1 + 2 =
  // 3.
  EXPECT_EQ(3, record->RefCount);
  EXPECT_EQ(2, record->InstanceCount);
  // Freeing the handle gives up one reference, 3 to 2. The record stays, and the same handle
  // number still finds it, because the instances need it.
  EXPECT_EQ(0, FreeHandle(base));
  ASSERT_EQ(record, MDL_GetBaseRecord(base));
  EXPECT_EQ(2, record->RefCount);
  EXPECT_EQ(0, FreeHandle(first));
  ASSERT_EQ(record, MDL_GetBaseRecord(base));
  EXPECT_EQ(1, record->InstanceCount);
  // With the first instance unlinked, the second is both head and tail of the base's instance
  // list.
  EXPECT_EQ(MDL_GetInstanceRecord(second), record->FirstInstance);
  EXPECT_EQ(record->FirstInstance, record->LastInstance);
  // The last instance holds the last reference, so freeing it releases the base too and the lookup
  // turns null.
  EXPECT_EQ(0, FreeHandle(second));
  EXPECT_EQ(nullptr, MDL_GetBaseRecord(base));
}

// The grey level of each pixel of row 3 of a graph.
std::vector<int> GreyRow(int graph) {
  BASEIMAGE image{};
  // Right and bottom are exclusive, so this covers 256 pixels of the single row 3.
  const RECT rect{0, 3, 256, 4};
  // A failed read gives an empty row, which cannot equal the 256 expected entries, so the caller's
  // comparison fails.
  if (Graphics_D3D11_ReadTargetPixels(graph, &rect, &image) != 0) return {};
  std::vector<int> row;
  for (int x = 0; x < 256; ++x) {
    int r, g, b, a;
    // The y is 0 and not 3 because the image holds just the rectangle that was read.
    GetBaseImagePixel(&image, x, 0, &r, &g, &b, &a);
    // A pixel whose channels differ becomes -1, a value outside 0 to 255 that matches no expected
    // grey.
    row.push_back(r == g && g == b ? r : -1);
  }
  FreeBaseImage(&image);
  return row;
}

TEST_F(ModelTest, RampGraphsHoldTheirGreysAndComeBackAfterAllGraphsGo) {
  // Only -1 and -2 of the keys tried here name a ramp; the neighbours on both sides, 0 and -3, are
  // refused.
  for (int key : {0, 1, -3}) EXPECT_EQ(-1, MDL_GetToonRampGraph(key)) << key;
  const int toon = MDL_GetToonRampGraph(-1), grey = MDL_GetToonRampGraph(-2);
  ASSERT_GE(toon, 0);
  ASSERT_GE(grey, 0);
  // Asking again returns the same handle, so the ramp is built once and shared between users.
  EXPECT_EQ(toon, MDL_GetToonRampGraph(-1));
  EXPECT_EQ(grey, MDL_GetToonRampGraph(-2));
  std::vector<int> toonExpected, greyExpected;
  for (int x = 0; x < 256; ++x) {
    // Integer division makes four flat steps of 64 pixels: 0, 85, 170 and 255. Pixel 63 is still 0
    // and pixel 64 is already 85.
    toonExpected.push_back(0x55 * (x / 64));
    greyExpected.push_back(x);
  }
  EXPECT_EQ(toonExpected, GreyRow(toon));
  EXPECT_EQ(greyExpected, GreyRow(grey));
  // Deleting the graphs must also reset the module's stored handles to -1. Otherwise the next
  // request would return a handle whose graph is gone instead of building a new ramp.
  DeleteAllGraphHandles(0);
  EXPECT_EQ(-1, g_MDL.ToonRampGraph);
  EXPECT_EQ(-1, g_MDL.GreyRampGraph);
  const int again = MDL_GetToonRampGraph(-1);
  EXPECT_GE(again, 0);
  EXPECT_EQ(toonExpected, GreyRow(again));
}

TEST_F(ModelTest, FlatTexturesAreWhiteAndBlack) {
  ASSERT_EQ(0, MDL_CreateFlatTextureGraphs());
  for (auto [graph, level] : {std::pair{g_MDL.WhiteTextureGraph, 255}, std::pair{g_MDL.BlackTextureGraph, 0}}) {
    BASEIMAGE image{};
    const RECT rect{0, 0, 8, 8};
    ASSERT_EQ(0, Graphics_D3D11_ReadTargetPixels(graph, &rect, &image));
    int r, g, b, a;
    // Samples the far corner of the 8 by 8 rectangle that was read.
    GetBaseImagePixel(&image, 7, 7, &r, &g, &b, &a);
    EXPECT_EQ(level, r);
    EXPECT_EQ(level, g);
    EXPECT_EQ(level, b);
    FreeBaseImage(&image);
  }
}

// One case of the semi-transparency table. The braces of Material give, in order, diffuse alpha,
// blend mode, blend parameter and texture index, with -1 for no texture. Expected is 1 for
// semi-transparent and 0 for opaque.
struct SemiTransRow {
  const char* Name;
  int BlendOverride;
  float Opacity;
  ModelMaterialDesc Material;
  int VertexDiffuse, VertexAlpha;
  int TextureTransparent;  // -1 no texture
  int Expected;
};

TEST_F(ModelTest, SemiTransparencyFollowsBlendAlphaOpacityAndTexture) {
  // The first row is the opaque baseline, and the later ones show what tips it or leaves it
  // opaque. In the row with diffuse alpha 0.5 and vertex colours without alpha the answer is 0,
  // since the material's alpha is not consulted once vertex colours replace it. The last two rows
  // differ only in the texture's flag.
  const SemiTransRow cases[] = {
      {"material blend 1 at 255", -1, 1.0f, {}, 0, 0, -1, 0},
      {"override -1 takes material blend 2", -1, 1.0f, {1.0f, 2, 255, -1}, 0, 0, -1, 1},
      {"override 2 over an opaque material", 2, 1.0f, {}, 0, 0, -1, 1},
      {"blend parameter 254", -1, 1.0f, {1.0f, 1, 254, -1}, 0, 0, -1, 1},
      {"opacity 0.999", -1, 0.999f, {}, 0, 0, -1, 1},
      {"diffuse alpha 0.5", -1, 1.0f, {0.5f, 1, 255, -1}, 0, 0, -1, 1},
      {"vertex colours with alpha", -1, 1.0f, {}, 1, 1, -1, 1},
      {"vertex colours override a material alpha", -1, 1.0f, {0.5f, 1, 255, -1}, 1, 0, -1, 0},
      {"transparent texture", -1, 1.0f, {1.0f, 1, 255, 0}, 0, 0, 1, 1},
      {"opaque texture", -1, 1.0f, {1.0f, 1, 255, 0}, 0, 0, 0, 0},
  };
  for (const SemiTransRow& c : cases) {
    ModelBaseDesc desc;
    desc.Materials = {c.Material};
    // With -1 the texture list stays empty, matching a material whose texture index is -1.
    // Otherwise one texture is added, which the material reaches through index 0.
    if (c.TextureTransparent >= 0) desc.TextureTransparent = {c.TextureTransparent};
    ModelFrameDesc frame;
    ModelMeshDesc mesh;
    mesh.UseVertexDiffuse = c.VertexDiffuse;
    mesh.VertexAlphaPresent = c.VertexAlpha;
    frame.Meshes = {mesh};
    desc.Frames = {frame};
    const int model = WriteModelInstance(WriteModelBase(desc));
    MDL_INSTANCE_RECORD* record = MDL_GetInstanceRecord(model);
    ASSERT_NE(nullptr, record) << c.Name;
    // Override and opacity are set on the instance's mesh, not in the shared base. An override of
    // -1 hands the choice back to the material.
    record->Meshes[0].BlendMode = c.BlendOverride;
    record->Meshes[0].Opacity = c.Opacity;
    EXPECT_EQ(c.Expected, MDL_GetMeshSemiTransState(model, 0)) << c.Name;
    // The model has a single mesh, so 1 is the first index out of range.
    EXPECT_EQ(-1, MDL_GetMeshSemiTransState(model, 1)) << c.Name;
    FreeHandle(model);
  }
  EXPECT_EQ(-1, MDL_GetMeshSemiTransState(-1, 0));
}

TEST_F(ModelTest, RefreshBelowTheRootLeavesTheStartFramesSiblings) {
  ModelBaseDesc desc;
  desc.Frames.resize(4);
  desc.Frames[1].Parent = 0;   // A under the root
  desc.Frames[2].Parent = -1;  // a second top-level frame: the root's sibling
  desc.Frames[3].Parent = 1;   // A's child
  const int model = WriteModelInstance(WriteModelBase(desc));
  MDL_INSTANCE_RECORD* record = MDL_GetInstanceRecord(model);
  ASSERT_EQ(&record->Frames[2], record->Frames[0].NextSibling);
  // Started at the root, the refresh also clears the changed state of frame 2, the other top-level
  // frame.
  MDL_RefreshDrawState(&record->Frames[0], nullptr);
  EXPECT_FALSE(MDL_IsChanged(record->Frames[0].DrawChange));
  EXPECT_FALSE(MDL_IsChanged(record->Frames[2].DrawChange));
  record->Frames[1].Opacity = 0.5f;
  record->Frames[2].Opacity = 0.25f;
  // Writing Opacity does not mark anything by itself. Frame 1 is marked here and frame 2
  // deliberately is not, although its opacity changed too.
  MDL_SetChangeBits(record->Frames[1].DrawChange);
  EXPECT_TRUE(MDL_IsChanged(record->Frames[3].DrawChange));  // a node's bits cover its subtree
  EXPECT_FALSE(MDL_IsChanged(record->Frames[2].DrawChange));
  // Starting at frame 3 also brings its changed ancestor, frame 1, up to date, and frame 3
  // inherits the 0.5. Frame 2 keeps the 1.0 of the earlier refresh instead of taking its new 0.25.
  MDL_RefreshDrawState(&record->Frames[3], nullptr);
  EXPECT_EQ(0.5f, record->Frames[1].DrawOpacity);
  EXPECT_EQ(0.5f, record->Frames[3].DrawOpacity);
  EXPECT_EQ(1.0f, record->Frames[2].DrawOpacity);
  EXPECT_FALSE(MDL_IsChanged(record->Frames[0].DrawChange));
  EXPECT_FALSE(MDL_IsChanged(record->Frames[1].DrawChange));
}

TEST_F(ModelTest, ColourScalesMultiplyDownTheTree) {
  ModelBaseDesc desc;
  desc.Frames.resize(2);
  desc.Frames[1].Parent = 0;
  desc.Frames[1].Meshes = {ModelMeshDesc{}};
  const int model = WriteModelInstance(WriteModelBase(desc));
  MDL_INSTANCE_RECORD* record = MDL_GetInstanceRecord(model);
  record->ColourScaleSet = 1;
  for (float& v : record->ColourScale) v = 0.5f;
  record->Frames[1].ColourScaleSet = 1;
  for (float& v : record->Frames[1].ColourScale) v = 0.5f;
  record->OpacityScale = 0.5f;
  MDL_RefreshDrawState(&record->Frames[1], nullptr);
  // Frame 0 has no scale of its own, yet the model's scale makes it active there with 0.5. Frame 1
  // multiplies in its own: 0.5 * 0.5 = 0.25, which its mesh takes over unchanged.
  EXPECT_EQ(1, record->Frames[0].DrawColourScaleActive);
  EXPECT_EQ(0.5f, record->Frames[0].DrawColourScale[3]);
  EXPECT_EQ(0.25f, record->Frames[1].DrawColourScale[3]);
  EXPECT_EQ(0.25f, record->Meshes[0].DrawColourScale[3]);
  // Opacity travels separately from the colour scale, so the mesh gets the model's 0.5 and not
  // 0.25.
  EXPECT_EQ(0.5f, record->Meshes[0].DrawOpacity);
  EXPECT_EQ(1, MDL_GetMeshSemiTransState(model, 0));
}

TEST_F(ModelTest, AFrameTree2000DeepRefreshesWhole) {
  const int model = WriteModelInstance(WriteModelBase(DeepFrameTree(2000)));
  MDL_INSTANCE_RECORD* record = MDL_GetInstanceRecord(model);
  ASSERT_NE(nullptr, record);
  record->OpacityScale = 0.5f;
  // No refresh is called beforehand; rendering brings the draw state up to date itself.
  ASSERT_EQ(0, MDL_RenderModel(record));
  const MDL_BASE_RECORD* base = record->Base;
  EXPECT_EQ(size_t(base->MeshCount), g_Drawn.size());
  // The model's scale is applied once and then inherited, so the deepest frame has 0.5 as well,
  // not 0.5 multiplied per level. ASSERT stops at the first wrong frame instead of reporting
  // thousands.
  for (int f = 0; f < base->FrameCount; ++f) ASSERT_EQ(0.5f, record->Frames[f].DrawOpacity) << f;
  for (int m = 0; m < base->MeshCount; ++m) ASSERT_EQ(1, record->Meshes[m].DrawVisible) << m;
}

TEST_F(ModelTest, SortByMaterialDrawsAscendingWithEqualIndicesInFrameOrder) {
  ModelBaseDesc desc = FlatModel({2, 0, 2, 1}, 3);
  desc.SortByMaterial = 1;
  const int model = WriteModelInstance(WriteModelBase(desc));
  MDL_INSTANCE_RECORD* record = MDL_GetInstanceRecord(model);
  ASSERT_EQ(0, MDL_RenderModel(record));
  // Material 0 is mesh 1, material 1 is mesh 3, and material 2 is meshes 0 and 2, which must keep
  // their frame order.
  EXPECT_EQ((std::vector<int>{1, 3, 0, 2}), DrawnIndices(record));
}

TEST_F(ModelTest, OpaqueMeshesComeFirstAndLateSemiTransparentOnesLast) {
  ModelBaseDesc desc = FlatModel({1, 0, 1, 0, 1}, 2);
  desc.Materials[1].BlendMode = 2;  // semi-transparent
  desc.Frames[0].Meshes[0].DrawSemiLate = 1;
  const int model = WriteModelInstance(WriteModelBase(desc));
  MDL_INSTANCE_RECORD* record = MDL_GetInstanceRecord(model);
  ASSERT_EQ(0, MDL_RenderModel(record));
  // Meshes 1 and 3 use the opaque material 0 and go first. Of the semi-transparent meshes 0, 2 and
  // 4, mesh 0 is marked late and so follows 2 and 4.
  EXPECT_EQ((std::vector<int>{1, 3, 2, 4, 0}), DrawnIndices(record));
  // With the sort by material the semi-transparency no longer separates.
  g_Drawn.clear();
  // The flag lives in the base, so it would affect other instances of the same base too. Meshes 1
  // and 3 now lead because their material index is 0, and the late mark on mesh 0 has no effect.
  record->Base->SortByMaterial = 1;
  ASSERT_EQ(0, MDL_RenderModel(record));
  EXPECT_EQ((std::vector<int>{1, 3, 0, 2, 4}), DrawnIndices(record));
}

TEST_F(ModelTest, AnInvisibleRootHidesVisibleChildren) {
  ModelBaseDesc desc;
  desc.Frames.resize(2);
  desc.Frames[0].Meshes = {ModelMeshDesc{}};
  desc.Frames[1].Parent = 0;
  desc.Frames[1].Meshes = {ModelMeshDesc{}};
  const int model = WriteModelInstance(WriteModelBase(desc));
  MDL_INSTANCE_RECORD* record = MDL_GetInstanceRecord(model);
  record->Frames[0].Visible = 0;
  record->CopyCount = 5;
  ASSERT_EQ(0, MDL_RenderModel(record));
  EXPECT_TRUE(g_Drawn.empty());
  // The copy count is used up by the render call even when nothing was drawn, so it cannot carry
  // over into the next one.
  EXPECT_EQ(0, record->CopyCount);
  record->Frames[0].Visible = 1;
  // The render above already refreshed the draw state, so the new visibility has to be marked as
  // changed to be picked up.
  MDL_SetChangeBits(record->Frames[0].DrawChange);
  record->CopyCount = 2;
  ASSERT_EQ(0, MDL_RenderModel(record));
  // Two meshes give two calls although CopyCount was 2: the driver does not repeat the mesh-draw
  // step per copy.
  EXPECT_EQ(2u, g_Drawn.size());
  EXPECT_EQ(0, record->CopyCount);
}

TEST_F(ModelTest, FramesOutsideTheFrustumAreCulledUnlessMarkedOrInstanced) {
  ModelBaseDesc desc;
  desc.Frames.resize(3);
  for (ModelFrameDesc& frame : desc.Frames) {
    frame.Meshes = {ModelMeshDesc{}};
    frame.NoCulling = 0;
    // Puts each box ten million units out, far outside the view. A float can still tell whole
    // numbers apart at that size, so the box keeps its edge length of 1.
    for (int i = 0; i < 3; ++i) frame.BoxMin[i] = 1e7f, frame.BoxMax[i] = 1e7f + 1;
  }
  desc.Frames[1].Parent = desc.Frames[2].Parent = 0;
  desc.Frames[2].NoCulling = 1;
  const int model = WriteModelInstance(WriteModelBase(desc));
  MDL_INSTANCE_RECORD* record = MDL_GetInstanceRecord(model);
  // Frame 1's box is moved back onto the middle of the screen.
  record->Frames[1].WorldMatrix[0][3] = 320.0f - 1e7f;
  // Column 3 holds the translation. The box's 1e7 plus 240 - 1e7 lands at y = 240, and in the same
  // way x becomes 320 and z becomes 0.
  record->Frames[1].WorldMatrix[1][3] = 240.0f - 1e7f;
  record->Frames[1].WorldMatrix[2][3] = -1e7f;
  ASSERT_EQ(0, MDL_RenderModel(record));
  // Frame 0 is culled, but its child frame 1 is still drawn. Culling is judged frame by frame,
  // unlike invisibility, which hides the subtree.
  EXPECT_EQ((std::vector<int>{1, 2}), DrawnIndices(record));
  g_Drawn.clear();
  // Instanced drawing skips the frustum test, so frame 0's mesh appears as well.
  record->Base->InstancedDraw = 1;
  ASSERT_EQ(0, MDL_RenderModel(record));
  EXPECT_EQ((std::vector<int>{0, 1, 2}), DrawnIndices(record));
}

TEST_F(ModelTest, AChangedStateDrawsOutThePendingModelFirst) {
  const int model = WriteModelInstance(WriteModelBase(FlatModel({0, 0}, 1)));
  EXPECT_EQ(0, MDL_FlushDrawBatch());
  EXPECT_TRUE(g_Drawn.empty());
  // Makes the model pending by hand, as the starting point for the flush.
  g_MDLPendingDraw = MDL_GetInstanceRecord(model);
  // Picks a fill mode that differs from the current one, so the setter really changes state.
  // Setting the same value would not test a change.
  const int fill = GD3D11.State.RasterizerDesc.FillMode == 2 ? 3 : 2;
  ASSERT_EQ(0, Graphics_D3D11_State_SetFillMode(fill));
  EXPECT_EQ(nullptr, g_MDLPendingDraw);
  EXPECT_EQ(2u, g_Drawn.size());
  // A pass over the buffers draws a pending model too.
  g_Drawn.clear();
  g_MDLPendingDraw = MDL_GetInstanceRecord(model);
  EXPECT_EQ(0, MDL_TerminateAllVertexBuffers());
  EXPECT_EQ(nullptr, g_MDLPendingDraw);
  EXPECT_EQ(2u, g_Drawn.size());
}

TEST_F(ModelTest, DrawRestoresTheAdditiveColourAndMarksTheNextDrawToPrepare) {
  const int model = WriteModelInstance(WriteModelBase(FlatModel({0}, 1)));
  SetDrawAdditiveColor(10, 20, 30);
  // Cleared beforehand so that the 1 checked below must come from the render call.
  g_DrawState.Changed = 0;
  ASSERT_EQ(0, MDL_RenderModel(MDL_GetInstanceRecord(model)));
  int r, g, b;
  GetDrawAdditiveColor(&r, &g, &b);
  EXPECT_EQ((std::vector<int>{10, 20, 30}), (std::vector<int>{r, g, b}));
  EXPECT_EQ(1, g_DrawState.Changed);
  // The model draw leaves the world transform marked as not sent, so the next draw has to send it
  // again.
  EXPECT_EQ(0, g_DrawState.Transform.WorldSent);
}

TEST_F(ModelTest, DetachAndFreeOperationsCheckTheirIndices) {
  const int model = WriteModelInstance(WriteModelBase(FlatModel({0}, 1)));
  MDL_INSTANCE_RECORD* record = MDL_GetInstanceRecord(model);
  // This model has had no animation attached, so even slot 0 is out of range.
  EXPECT_EQ(-1, MDL_DetachAnimSlot(model, 0));
  // The second argument is a mesh index, and 1 is past the single mesh. For cached blocks -1
  // instead means the model's own blocks, as the successful call below shows; the chained variant
  // refuses -1.
  EXPECT_EQ(-1, MDL_FreeCachedBlock(model, 1, 0, 0, -1));
  EXPECT_EQ(-1, MDL_FreeChainedBlock(model, -1, 1));
  EXPECT_EQ(-1, MDL_FreeCachedBlock(-1, -1, 0, 0, -1));
  record->Cached[3] = AllocTrackedMemory(8, "test", __LINE__);
  record->CachedValid[3] = 1;
  // The pair 1, 1 selects entry 3 of the model's cached blocks. Both the pointer and its valid
  // flag must be cleared, or the flag would vouch for a freed block.
  EXPECT_EQ(0, MDL_FreeCachedBlock(model, -1, 1, 1, -1));
  EXPECT_EQ(nullptr, record->Cached[3]);
  EXPECT_EQ(0, record->CachedValid[3]);
  // A chained block with a chain of two behind its record.
  auto* link2 = static_cast<void**>(AllocTrackedMemoryZero(4 * sizeof(void*), "test", __LINE__));
  auto* link1 = static_cast<void**>(AllocTrackedMemoryZero(4 * sizeof(void*), "test", __LINE__));
  // Entry 3 of a link points to the next one. The memory is zeroed, so link2's own entry 3 is null
  // and ends the chain.
  link1[3] = link2;
  auto* chained = static_cast<MDL_CHAINED_BLOCK*>(
      AllocTrackedMemoryZero(sizeof(MDL_CHAINED_BLOCK) + 4 * sizeof(void*), "test", __LINE__));
  // The record array sits directly behind the struct in the same allocation, so it goes away with
  // the block. The two links are separate allocations.
  chained->Record = reinterpret_cast<void**>(chained + 1);
  chained->Record[3] = link1;
  record->Meshes[0].ChainedBlock = chained;
  EXPECT_EQ(0, MDL_FreeChainedBlock(model, 0, 0));
  EXPECT_EQ(nullptr, record->Meshes[0].ChainedBlock);
}

TEST_F(ModelTest, DetachingAnAnimationResetsTheDrivenFrames) {
  ModelBaseDesc desc;
  desc.Frames.resize(2);
  desc.Frames[1].Parent = 0;
  const int model = WriteModelInstance(WriteModelBase(desc));
  MDL_INSTANCE_RECORD* record = MDL_GetInstanceRecord(model);
  // The flag is set in the base's frame, while the effect of the detach shows up in the instance's
  // frame.
  record->Base->Frames[1].HasDefaultPose = 1;
  record->AnimSlotCount = 1;
  record->AttachedAnimCount = 1;
  record->AnimSlots = static_cast<MDL_ANIM_ATTACH_RECORD*>(
      AllocTrackedMemoryZero(sizeof(MDL_ANIM_ATTACH_RECORD), "test", __LINE__));
  auto* animation = static_cast<MDL_ANIM_BLOCK*>(
      AllocTrackedMemoryZero(sizeof(MDL_ANIM_BLOCK) + sizeof(MDL_FRAME_RECORD*), "test", __LINE__));
  animation->EntryCount = 1;
  // The pointer array follows the block in one allocation, with room for exactly one entry to
  // match EntryCount.
  animation->EntryFrames = reinterpret_cast<MDL_FRAME_RECORD**>(animation + 1);
  animation->EntryFrames[0] = &record->Frames[1];
  record->AnimSlots[0].Used = 1;
  record->AnimSlots[0].Animation = animation;
  // Set to valid so that the detach can be seen to invalidate it.
  record->MatricesValid = 1;
  EXPECT_EQ(0, MDL_DetachAnimSlot(model, 0));
  EXPECT_EQ(0, record->AnimSlots[0].Used);
  EXPECT_EQ(0, record->AttachedAnimCount);
  EXPECT_EQ(1, record->MatrixRefresh);
  // Frame 1 is driven by the animation and has a default pose, so it falls back to that pose.
  // Frame 0 is not among the entries and stays untouched.
  EXPECT_EQ(1, record->Frames[1].UseDefaultPose);
  EXPECT_EQ(0, record->Frames[0].UseDefaultPose);
  EXPECT_EQ(0, record->MatricesValid);
  EXPECT_EQ(0, MDL_DetachAnimSlot(model, 0));  // an empty slot is still valid
}

// The Direct3D 9 counterpart of the fixture above. It has no SetUp, so a test calls Start, starts
// the module and installs the recorder itself, in that order; TearDown undoes these for it.
class ModelD3D9Test : public D3D9GraphicsStartTest {
 protected:
  void TearDown() override {
    g_MDLDrawSteps = MDL_DEFAULT_DRAW_STEPS;
    MDL_EndModule();
    D3D9GraphicsStartTest::TearDown();
  }
};

TEST_F(ModelD3D9Test, DrawSetsTheModelStateAndTheMulAlphaConstant) {
  Start();
  ASSERT_EQ(0, MDL_StartModule());
  g_Drawn.clear();
  g_MDLDrawSteps.DrawMesh = RecordDrawMesh;
  ModelBaseDesc desc;
  desc.Frames.resize(1);
  desc.Frames[0].Meshes = {ModelMeshDesc{}};
  const int model = WriteModelInstance(WriteModelBase(desc));
  MDL_INSTANCE_RECORD* record = MDL_GetInstanceRecord(model);
  record->MulAlphaColour = 1;
  record->Wireframe = 1;
  record->DepthEnable = 1;
  record->DepthFunc = 4;
  SetDrawAdditiveColor(51, 102, 153);
  ASSERT_EQ(0, MDL_RenderModel(record));
  EXPECT_EQ(1u, g_Drawn.size());
  // Wireframe 1 on the model arrives as fill mode 2, while the depth settings checked next arrive
  // with the values the record holds.
  EXPECT_EQ(2, GD3D9.State.FillMode);
  EXPECT_EQ(1, GD3D9.State.ZEnable);
  EXPECT_EQ(4, GD3D9.State.ZFunc);
  EXPECT_EQ(2, GD3D9.State.ShadeMode);
  EXPECT_EQ(3, GD3D9.State.SamplingMode);
  EXPECT_EQ(-1, GD3D9.Draw.AlphaTestMode);
  EXPECT_EQ(1, GD3D9.State.SettingsChanged);
  EXPECT_EQ(5, GD3D9.Constants.UseMask);
  float values[4];
  // A float constant register is four floats, 16 bytes, so register 22 starts at byte 352.
  std::memcpy(values, GD3D9.Constants.Sets[D3D9_CONSTANT_PS_FLOAT][0].Values + 22 * 16, sizeof(values));
  EXPECT_EQ(1.0f, values[0]);
  // The additive colour follows the leading 1.0, scaled from 0..255 to 0..1: 51, 102 and 153
  // become 0.2, 0.4 and 0.6.
  EXPECT_EQ(51 / 255.0f, values[1]);
  EXPECT_EQ(102 / 255.0f, values[2]);
  EXPECT_EQ(153 / 255.0f, values[3]);
  EXPECT_EQ(1, GD3D9.Constants.Used[D3D9_CONSTANT_PS_FLOAT][0][22]);
}

}  // namespace

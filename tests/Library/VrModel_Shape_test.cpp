// The part of the shape refresh both devices share, through a recording
// list-writing step: which frames are reset, blended and written, and the
// shape work arrays against base positions plus rate x offsets worked out
// here from the list records the positions were made from.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Source/Library/Main/VrModel_Internal.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ModelWriter.h"

using namespace ViRer;

namespace {

std::vector<const MDL_TRIANGLE_LIST_BASE_RECORD*> g_Written;

void RecordWrite(const MDL_BASE_RECORD*, const MDL_MESH_RECORD&, const MDL_TRIANGLE_LIST_BASE_RECORD& list,
                 MDL_TRIANGLE_LIST_RECORD&) {
  g_Written.push_back(&list);
}

MDL_SHAPE_VERTEX Offset(int target, float dx, float dy, float dz, float nx = 0, float ny = 0, float nz = 0) {
  return MDL_SHAPE_VERTEX{target, {dx, dy, dz}, {nx, ny, nz}};
}

// Two frames, each with one shape mesh of one rigid list of four vertices;
// frame 0 has two shapes, frame 1 one.
ModelBaseDesc TwoShapedFrames() {
  ModelBaseDesc desc;
  for (int f = 0; f < 2; ++f) {
    ModelFrameDesc frame;
    ModelMeshDesc mesh;
    mesh.HasShape = 1;
    mesh.Lists = {ModelList(0, 4, 6)};
    frame.Meshes = {mesh};
    desc.Frames.push_back(frame);
  }
  desc.Shapes = {
      {0, 0, {Offset(0, 1, 2, 3, 0.5f, 0, 0), Offset(2, -4, 0.25f, 8)}},
      {0, 0, {Offset(2, 0.125f, -1, 2, 0, 0, -1), Offset(3, 6, 6, 6)}},
      {1, 1, {Offset(1, 3, 3, 3)}},
  };
  return desc;
}

class ModelShapeTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ASSERT_EQ(0, MDL_StartModule());
    g_Written.clear();
  }
  void TearDown() override {
    MDL_EndModule();
    GraphicsDeviceTest::TearDown();
  }
  void Write(const ModelBaseDesc& desc) {
    desc_ = desc;
    base_ = WriteModelBase(desc);
    ASSERT_GE(base_, 0);
    handle_ = WriteModelInstance(base_);
    ASSERT_GE(handle_, 0);
    model_ = MDL_GetInstanceRecord(handle_);
  }
  // Mesh vertex m of instance mesh `mesh` before any shape: the position of
  // the list vertex that names it, the normal its normal index names.
  void Unshaped(int mesh, int m, float out[6]) const {
    const MDL_MESH_BASE_RECORD& base = model_->Base->Meshes[mesh];
    const MDL_TRIANGLE_LIST_BASE_RECORD& list = base.TriangleLists[0];
    for (int v = 0; v < list.VertexCount; ++v) {
      if (list.MeshVertexIndices[v] != m) continue;
      MDL_VERTEX_SOURCE source;
      MDL_LoadVertexRecord(list, v, &source);
      std::memcpy(out, source.Position, 12);
    }
    const auto* vertex =
        reinterpret_cast<const MDL_MESH_VERTEX*>(base.Vertices + ptrdiff_t(m) * MDL_MeshVertexStride(base.UVSetCount));
    std::memcpy(out + 3, base.Frame->Normals[vertex->NormalIndex].Normal, 12);
  }
  // The work array of a mesh as the Part's sums make it: base values, then
  // each applied shape's rate x offsets in shape order.
  std::vector<float> Expected(int mesh, const std::vector<float>& rates) const {
    const int count = model_->Base->Meshes[mesh].VertexCount;
    std::vector<float> out(size_t(count) * 6);
    for (int m = 0; m < count; ++m) Unshaped(mesh, m, &out[size_t(m) * 6]);
    for (size_t s = 0; s < desc_.Shapes.size(); ++s) {
      if (desc_.Shapes[s].Mesh != mesh || rates[s] < 1e-7f) continue;
      for (const MDL_SHAPE_VERTEX& v : desc_.Shapes[s].Vertices) {
        if (v.TargetVertex < 0 || v.TargetVertex >= count) continue;
        for (int c = 0; c < 3; ++c) {
          out[size_t(v.TargetVertex) * 6 + c] += rates[s] * v.Position[c];
          out[size_t(v.TargetVertex) * 6 + 3 + c] += rates[s] * v.Normal[c];
        }
      }
    }
    return out;
  }
  std::vector<float> Actual(int mesh) const {
    const float* at = model_->Meshes[mesh].ShapeVertices;
    return std::vector<float>(at, at + size_t(model_->Base->Meshes[mesh].VertexCount) * 6);
  }
  void SetRates(const std::vector<float>& rates) {
    model_->Frames[0].ShapeStates[0].Rate = rates[0];
    model_->Frames[0].ShapeStates[1].Rate = rates[1];
    model_->Frames[1].ShapeStates[0].Rate = rates[2];
  }
  ModelBaseDesc desc_;
  int base_ = -1, handle_ = -1;
  MDL_INSTANCE_RECORD* model_ = nullptr;
};

TEST_F(ModelShapeTest, RatesAtAndAboveTheLimitAreAddedOthersSkipped) {
  ASSERT_NO_FATAL_FAILURE(Write(TwoShapedFrames()));
  struct Case {
    const char* name;
    std::vector<float> rates;  // shapes 0 and 1 of frame 0, shape 0 of frame 1
  } cases[] = {
      {"rate 0.5", {0.5f, 0.0f, 0.5f}},
      {"rate 1e-7 is applied", {1e-7f, 0.0f, 1e-7f}},
      {"just below 1e-7", {0.99e-7f, 0.0f, 0.0f}},
      {"negative", {-0.5f, 0.0f, -1.0f}},
      {"two shapes on one vertex", {0.5f, 0.25f, 2.0f}},
      {"rate 1 then 0", {1.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRates(c.rates);
    model_->ShapeChanged = model_->Frames[0].ShapeChanged = model_->Frames[1].ShapeChanged = 1;
    g_Written.clear();
    ASSERT_EQ(0, MDL_RefreshShapeVertexWith(handle_, RecordWrite));
    EXPECT_EQ(0, model_->ShapeChanged);
    EXPECT_EQ(0, model_->Frames[0].ShapeChanged);
    EXPECT_EQ(0, model_->Frames[1].ShapeChanged);
    // Each refresh starts again from the base: earlier rates leave nothing.
    EXPECT_EQ(Expected(0, {c.rates[0], c.rates[1], 0.0f}), Actual(0));
    EXPECT_EQ(Expected(1, {0.0f, 0.0f, c.rates[2]}), Actual(1));
    ASSERT_EQ(2u, g_Written.size());
    EXPECT_EQ(&model_->Base->TriangleLists[0], g_Written[0]);
    EXPECT_EQ(&model_->Base->TriangleLists[1], g_Written[1]);
  }
}

TEST_F(ModelShapeTest, UnchangedInstancesAndFramesAreLeftAlone) {
  ASSERT_NO_FATAL_FAILURE(Write(TwoShapedFrames()));
  SetRates({0.5f, 0.0f, 0.5f});
  ASSERT_EQ(0, MDL_RefreshShapeVertexWith(handle_, RecordWrite));
  const std::vector<float> frame1 = Actual(1);
  // The instance is not marked: nothing is reset, blended or written.
  SetRates({1.0f, 1.0f, 1.0f});
  model_->Frames[0].ShapeChanged = 1;
  g_Written.clear();
  ASSERT_EQ(0, MDL_RefreshShapeVertexWith(handle_, RecordWrite));
  EXPECT_TRUE(g_Written.empty());
  EXPECT_EQ(1, model_->Frames[0].ShapeChanged);
  EXPECT_EQ(Expected(0, {0.5f, 0.0f, 0.0f}), Actual(0));
  // Now the instance is marked but frame 1 is not: only frame 0 moves.
  model_->ShapeChanged = 1;
  ASSERT_EQ(0, MDL_RefreshShapeVertexWith(handle_, RecordWrite));
  EXPECT_EQ(Expected(0, {1.0f, 1.0f, 0.0f}), Actual(0));
  EXPECT_EQ(frame1, Actual(1));
  ASSERT_EQ(1u, g_Written.size());
  EXPECT_EQ(&model_->Base->TriangleLists[0], g_Written[0]);
}

TEST_F(ModelShapeTest, DisabledShapesLeaveTheBaseValuesAndStillWrite) {
  ASSERT_NO_FATAL_FAILURE(Write(TwoShapedFrames()));
  SetRates({0.5f, 0.5f, 0.5f});
  model_->ShapeDisabled = 1;
  ASSERT_EQ(0, MDL_RefreshShapeVertexWith(handle_, RecordWrite));
  EXPECT_EQ(Expected(0, {0.0f, 0.0f, 0.0f}), Actual(0));
  EXPECT_EQ(Expected(1, {0.0f, 0.0f, 0.0f}), Actual(1));
  EXPECT_EQ(2u, g_Written.size());
}

TEST_F(ModelShapeTest, KindZeroAddsTheLinkedAnimationsRates) {
  ASSERT_NO_FATAL_FAILURE(Write(TwoShapedFrames()));
  const float rates[2] = {0.4f, 0.8f};
  const MDL_ANIM_FRAME_DATA data{2, rates};
  MDL_ANIM_ATTACH_RECORD slots[3] = {};
  slots[1].ShapeRatesOff = 1;
  // Frame-major: frame 0's three slots, then frame 1's.
  MDL_ANIM_FRAME_LINK links[6] = {};
  links[0] = MDL_ANIM_FRAME_LINK{1, 0.5f, &data};
  links[1] = MDL_ANIM_FRAME_LINK{1, 1.0f, &data};  // its slot keeps its shape rates out
  links[2] = MDL_ANIM_FRAME_LINK{0, 1.0f, &data};  // not used
  links[3] = MDL_ANIM_FRAME_LINK{1, 0.25f, &data};
  model_->AnimSlots = slots;
  model_->AnimSlotCount = 3;
  model_->AnimFrameLinks = links;
  model_->Frames[0].ShapeStates[0] = MDL_SHAPE_STATE{model_->Frames[0].ShapeStates[0].Shape, 0, 0.1f};
  model_->Frames[0].ShapeStates[1] = MDL_SHAPE_STATE{model_->Frames[0].ShapeStates[1].Shape, 1, 0.3f};
  model_->Frames[1].ShapeStates[0] = MDL_SHAPE_STATE{model_->Frames[1].ShapeStates[0].Shape, 2, 0.9f};
  EXPECT_EQ(0.1f + 0.4f * 0.5f, MDL_ShapeRate(model_, 0, 0));
  EXPECT_EQ(0.3f, MDL_ShapeRate(model_, 0, 1));  // kind 1: the rate alone
  EXPECT_GT(0.0f, MDL_ShapeRate(model_, 1, 0));   // kind 2 is skipped
  ASSERT_EQ(0, MDL_RefreshShapeVertexWith(handle_, RecordWrite));
  EXPECT_EQ(Expected(0, {0.1f + 0.4f * 0.5f, 0.3f, 0.0f}), Actual(0));
  EXPECT_EQ(Expected(1, {0.0f, 0.0f, 0.0f}), Actual(1));
  model_->AnimSlots = nullptr;
  model_->AnimSlotCount = 0;
  model_->AnimFrameLinks = nullptr;
}

TEST_F(ModelShapeTest, ShapeVerticesAndMeshesOutsideTheirArraysArePassedOver) {
  ModelBaseDesc desc = TwoShapedFrames();
  desc.Shapes[0].Vertices.push_back(Offset(4, 100, 100, 100));  // the mesh has four vertices
  desc.Shapes[0].Vertices.push_back(Offset(-1, 100, 100, 100));
  desc.Shapes[2].Mesh = 7;
  ASSERT_NO_FATAL_FAILURE(Write(desc));
  SetRates({0.5f, 0.0f, 0.5f});
  ASSERT_EQ(0, MDL_RefreshShapeVertexWith(handle_, RecordWrite));
  EXPECT_EQ(Expected(0, {0.5f, 0.0f, 0.0f}), Actual(0));
  EXPECT_EQ(Expected(1, {0.0f, 0.0f, 0.0f}), Actual(1));
}

TEST_F(ModelShapeTest, AnInvalidHandleIsRefused) {
  ASSERT_NO_FATAL_FAILURE(Write(TwoShapedFrames()));
  EXPECT_EQ(-1, MDL_RefreshShapeVertexWith(base_, RecordWrite));
  EXPECT_EQ(-1, MDL_RefreshShapeVertexWith(-1, RecordWrite));
  EXPECT_TRUE(g_Written.empty());
}

// Without a Direct3D device kind the dispatcher refreshes nothing.
TEST(ModelShapeWithoutDevice, TheDispatcherDoesNothing) {
  const int kind = g_GraphicsSystem.DeviceKind;
  g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_NONE;
  EXPECT_EQ(0, MDL_RefreshShapeVertex(-1));
  g_GraphicsSystem.DeviceKind = kind;
  EXPECT_EQ(-1, MDL_RefreshShapeVertex(-1));  // the Direct3D 11 line refuses the handle
}

}  // namespace

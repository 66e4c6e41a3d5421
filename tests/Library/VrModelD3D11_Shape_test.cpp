// The Direct3D 11 half of the shape refresh, read back through the
// stand-in: an instance's own vertex buffers hold the reference packer's
// bytes with each position moved by rate x its shape offset, and type-3
// lists' shape positions hold the moved positions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrModelD3D11.h"
#include "tests/fixtures/D3D11BufferReadBack.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ModelBufferReference.h"
#include "tests/fixtures/ModelWriter.h"

using namespace ViRer;

namespace {

// A shape offset for every vertex of a mesh of `count` vertices.
std::vector<MDL_SHAPE_VERTEX> EveryVertex(int count, float scale) {
  std::vector<MDL_SHAPE_VERTEX> out;
  for (int m = 0; m < count; ++m)
    out.push_back(MDL_SHAPE_VERTEX{m, {scale * 0.25f * float(m), -scale * 0.5f, scale * float(1 + m)}, {0, 0, 1}});
  return out;
}

// Mesh 0: lists of every vertex type; mesh 1 (normal-mapped, so with
// tangents): one rigid list.  One shape moves every vertex of each.
ModelBaseDesc ShapedLayouts() {
  ModelBaseDesc desc;
  desc.Materials.resize(2);
  desc.Materials[1].NormalMap = 1;
  ModelFrameDesc frame;
  ModelMeshDesc all;
  all.HasShape = 1;
  all.UVSetCount = 2;
  all.Lists = {ModelList(0, 4, 6), ModelList(1, 3, 3), ModelList(2, 3, 3), ModelList(3, 3, 3)};
  ModelMeshDesc bumped;
  bumped.HasShape = 1;
  bumped.Material = 1;
  bumped.Lists = {ModelList(0, 5, 6)};
  frame.Meshes = {all, bumped};
  desc.Frames = {frame};
  desc.Shapes = {{0, 0, EveryVertex(13, 1.0f)}, {0, 1, EveryVertex(5, -2.0f)}};
  return desc;
}

// The shape-applied position of list vertex v: the reference bytes'
// position plus rate x the offset of the mesh vertex it names.
void MovedPosition(const std::vector<uint8_t>& reference, int stride, const ModelShapeDesc& shape,
                   const MDL_TRIANGLE_LIST_BASE_RECORD& list, int v, float rate, float out[3]) {
  std::memcpy(out, reference.data() + size_t(v) * size_t(stride), 12);
  const MDL_SHAPE_VERTEX& offset = shape.Vertices[list.MeshVertexIndices[v]];
  for (int c = 0; c < 3; ++c) out[c] += rate * offset.Position[c];
}

class ModelD3D11ShapeTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ASSERT_EQ(0, MDL_StartModule());
  }
  void TearDown() override {
    MDL_EndModule();
    GraphicsDeviceTest::TearDown();
  }
};

TEST_F(ModelD3D11ShapeTest, OwnBuffersAndTypeThreePositionsHoldTheMovedVertices) {
  const ModelBaseDesc desc = ShapedLayouts();
  const int base = WriteModelBase(desc);
  const int handle = WriteModelInstance(base);
  ASSERT_GE(handle, 0);
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(base, 0));
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(handle);
  ASSERT_EQ(1, model->ShapeChanged);
  for (float rate : {0.5f, 1e-7f}) {
    SCOPED_TRACE(rate);
    model->Frames[0].ShapeStates[0].Rate = rate;
    model->Frames[0].ShapeStates[1].Rate = rate;
    model->ShapeChanged = model->Frames[0].ShapeChanged = 1;
    ASSERT_EQ(0, MDL_D3D11_RefreshShapeVertex(handle));
    for (int i = 0; i < model->Base->TriangleListCount; ++i) {
      SCOPED_TRACE(i);
      const MDL_TRIANGLE_LIST_BASE_RECORD& list = model->Base->TriangleLists[i];
      const MDL_TRIANGLE_LIST_RECORD& own = model->TriangleLists[i];
      const ModelShapeDesc& shape = desc.Shapes[i < 4 ? 0 : 1];
      const int stride = ReferenceStride(ModelDevice::D3D11, *model->Base, list);
      std::vector<uint8_t> expected = ReferenceListVertices(ModelDevice::D3D11, *model->Base, list);
      ASSERT_EQ(size_t(list.VertexCount) * size_t(stride), expected.size());
      for (int v = 0; v < list.VertexCount; ++v) {
        float moved[3];
        MovedPosition(expected, stride, shape, list, v, rate, moved);
        std::memcpy(expected.data() + size_t(v) * size_t(stride), moved, 12);
      }
      if (list.VertexType == 3) {
        ASSERT_NE(nullptr, own.ShapePositions);
        ASSERT_EQ(nullptr, own.ShapeBuffer);
        const auto* positions = static_cast<const float*>(own.ShapePositions);
        for (int v = 0; v < list.VertexCount; ++v)
          for (int c = 0; c < 3; ++c) {
            float value;
            std::memcpy(&value, expected.data() + size_t(v) * size_t(stride) + 4 * c, 4);
            EXPECT_EQ(value, positions[3 * v + c]) << v << "," << c;
          }
        continue;
      }
      ASSERT_NE(nullptr, own.ShapeBuffer);
      EXPECT_EQ(expected, ReadD3D11Buffer(static_cast<ID3D11Buffer*>(own.ShapeBuffer)));
    }
  }
}

TEST_F(ModelD3D11ShapeTest, AnUnchangedInstanceKeepsItsBuffers) {
  const ModelBaseDesc desc = ShapedLayouts();
  const int base = WriteModelBase(desc);
  const int handle = WriteModelInstance(base);
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(base, 0));
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(handle);
  model->Frames[0].ShapeStates[0].Rate = 0.5f;
  ASSERT_EQ(0, MDL_D3D11_RefreshShapeVertex(handle));
  auto* buffer = static_cast<ID3D11Buffer*>(model->TriangleLists[0].ShapeBuffer);
  const std::vector<uint8_t> before = ReadD3D11Buffer(buffer);
  model->Frames[0].ShapeStates[0].Rate = 1.0f;
  ASSERT_EQ(0, MDL_D3D11_RefreshShapeVertex(handle));  // nothing marked changed
  EXPECT_EQ(before, ReadD3D11Buffer(buffer));
  EXPECT_EQ(-1, MDL_D3D11_RefreshShapeVertex(base));
}

}  // namespace

// The Direct3D 11 half of the shape refresh, read back through the
// stand-in: an instance's own vertex buffers hold the reference packer's
// bytes with each position moved by rate x its shape offset, and type-3
// lists' shape positions hold the moved positions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/VrModel_Skinning.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrModelD3D11.h"
#include "tests/fixtures/D3D11BufferReadBack.h"
#include "tests/fixtures/GoldenPictures.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ModelDeviceFixture.h"
#include "tests/fixtures/ModelBufferReference.h"
#include "tests/fixtures/ModelWriter.h"
#include "tests/fixtures/ShapedModels.h"

using namespace ViRer;

namespace {

// The shape-applied position of list vertex v: the reference bytes'
// position plus rate x the offset of the mesh vertex it names.
void MovedPosition(const std::vector<uint8_t>& reference, int stride, const ModelShapeDesc& shape,
                   const MDL_TRIANGLE_LIST_BASE_RECORD& list, int v, float rate, float out[3]) {
  std::memcpy(out, reference.data() + size_t(v) * size_t(stride), 12);
  const MDL_SHAPE_VERTEX& offset = shape.Vertices[list.MeshVertexIndices[v]];
  for (int c = 0; c < 3; ++c) out[c] += rate * offset.Position[c];
}

class ModelD3D11ShapeTest : public ModelDeviceTest {};

TEST_F(ModelD3D11ShapeTest, OwnBuffersAndTypeThreePositionsHoldTheMovedVertices) {
  const ModelBaseDesc desc = ShapedLayouts(2, 1);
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
  const ModelBaseDesc desc = ShapedLayouts(2, 1);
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

// Buffers released and made again (as around a device reset) mark the
// instance, and the next refresh writes the new buffer as the old one was.
TEST_F(ModelD3D11ShapeTest, RebuiltBuffersAreWrittenAgain) {
  const int base = WriteModelBase(ShapedLayouts(2, 1));
  const int handle = WriteModelInstance(base);
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(base, 0));
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(handle);
  model->Frames[0].ShapeStates[0].Rate = 0.5f;
  ASSERT_EQ(0, MDL_RefreshShapeVertex(handle));
  const std::vector<uint8_t> before = ReadD3D11Buffer(static_cast<ID3D11Buffer*>(model->TriangleLists[1].ShapeBuffer));
  ASSERT_EQ(0, MDL_TerminateAllVertexBuffers());
  EXPECT_EQ(nullptr, model->TriangleLists[1].ShapeBuffer);
  ASSERT_EQ(0, MDL_SetupAllVertexBuffers(0));
  EXPECT_EQ(1, model->ShapeChanged);
  EXPECT_EQ(1, model->Frames[0].ShapeChanged);
  ASSERT_EQ(0, MDL_RefreshShapeVertex(handle));
  EXPECT_EQ(before, ReadD3D11Buffer(static_cast<ID3D11Buffer*>(model->TriangleLists[1].ShapeBuffer)));
}

// Barycentric weights of (x, y) in the screen triangle; all at least
// `margin` (in pixels from each edge) counts as inside, any below -margin
// as outside, else on the edge (0).
struct ScreenTriangle {
  double x[3], y[3];
  int Classify(double px, double py, double margin) const {
    const double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    int state = 1;
    for (int e = 0; e < 3; ++e) {
      const int a = (e + 1) % 3, b = (e + 2) % 3;
      const double edge = std::hypot(x[b] - x[a], y[b] - y[a]);
      const double height = ((x[b] - x[a]) * (py - y[a]) - (px - x[a]) * (y[b] - y[a])) / area * std::abs(area) / edge;
      if (height < -margin) return -1;
      if (height < margin) state = 0;
    }
    return state;
  }
};

ScreenTriangle Project(const float corners[3][3]) {
  ScreenTriangle t{};
  for (int v = 0; v < 3; ++v) ScreenPositionOf(corners[v][0], corners[v][1], corners[v][2], &t.x[v], &t.y[v]);
  return t;
}

// A white triangle whose apex a shape lifts by 60 at rate 0.5, drawn
// through the model driver: the lit pixels are those of the projection of
// the lifted corners, and the lifted part is drawn.
TEST_F(ModelD3D11ShapeTest, TheDriverDrawsTheShapeMovedTriangle) {
  const int base = WriteModelBase(OneShapedList(3, 3));
  const int handle = WriteModelInstance(base);
  ASSERT_GE(handle, 0);
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(handle);
  MDL_BASE_RECORD* record = model->Base;
  MDL_TRIANGLE_LIST_BASE_RECORD& list = record->TriangleLists[0];
  MDL_MESH_BASE_RECORD& meshBase = record->Meshes[0];
  const float corners[3][3] = {{-60.0f, -40.0f, 0.0f}, {70.0f, -20.0f, 0.0f}, {-10.0f, 0.0f, 0.0f}};
  for (int v = 0; v < 3; ++v) {
    const float normal[3] = {0, 0, -1}, offset[3] = {0.0f, v == 2 ? 60.0f : 0.0f, 0.0f};
    PlaceShapedVertex(record, v, corners[v], normal, offset);
    auto* vertex = const_cast<MDL_MESH_VERTEX*>(MDL_MeshVertexOf(list, v));
    std::memset(vertex->Diffuse, 255, 4);
    std::memset(vertex->Specular, 0, 4);
    const_cast<uint16_t*>(list.Indices)[v] = uint16_t(v);
  }
  meshBase.UseVertexDiffuse = 1;
  meshBase.CullMode = 0;
  model->Meshes[0].Material->BlendMode = 0;
  model->Frames[0].ShapeStates[0].Rate = 0.5f;
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(base, 0));
  ASSERT_NE(nullptr, model->TriangleLists[0].ShapeBuffer);
  const VECTOR eye{0.0f, 0.0f, -220.0f}, target{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
  ASSERT_EQ(0, SetCameraLookAt(&eye, &target, &up));
  ClearDrawTarget(nullptr);
  Graphics_D3D11_State_SetLighting(0);
  ASSERT_EQ(0, MDL_RenderModel(model));
  EXPECT_EQ(0, model->ShapeChanged);
  const int w = g_GraphicsScreen.Width, h = g_GraphicsScreen.Height;
  const std::vector<Rgba> picture = ReadScreenPicture(w, h);
  ASSERT_EQ(size_t(w) * size_t(h), picture.size());
  float lifted[3][3];
  std::memcpy(lifted, corners, sizeof lifted);
  lifted[2][1] += 0.5f * 60.0f;
  const ScreenTriangle moved = Project(lifted), unmoved = Project(corners);
  int wrong = 0, liftedPart = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int in = moved.Classify(x + 0.5, y + 0.5, 1.0);
      if (in == 0) continue;
      const Rgba& c = picture[size_t(y) * size_t(w) + size_t(x)];
      const bool lit = c[0] + c[1] + c[2] > 24;  // the background is black
      wrong += (in == 1) != lit ? 1 : 0;
      liftedPart += in == 1 && lit && unmoved.Classify(x + 0.5, y + 0.5, 1.0) == -1 ? 1 : 0;
    }
  EXPECT_EQ(0, wrong);
  EXPECT_GT(liftedPart, 300);
}

}  // namespace

// The Direct3D 9 half of the shape refresh, read back through the
// stand-in's locks: an instance's own vertex buffers hold the reference
// packer's bytes with each position moved by rate x its shape offset, and
// every list (those without a buffer too: type 3, skinned lists without
// programmable shaders) has the positions of its source copy moved in its
// own layout, every other byte left as the source has it; the fixed form
// draws the moved copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/VrModel_Skinning.h"
#include "Source/Library/Main/Windows/VrModelD3D9.h"
#include "tests/fixtures/D3D9GraphicsStart.h"
#include "tests/fixtures/ModelDeviceFixture.h"
#include "tests/fixtures/ModelBufferReference.h"
#include "tests/fixtures/ModelWriter.h"
#include "tests/fixtures/ShapedModels.h"

using namespace ViRer;

namespace {

std::vector<uint8_t> ReadBuffer(IDirect3DVertexBuffer9* buffer) {
  D3DVERTEXBUFFER_DESC desc{};
  buffer->GetDesc(&desc);
  void* data = nullptr;
  if (buffer->Lock(0, 0, &data, D3DLOCK_READONLY) != D3D_OK) return {};
  std::vector<uint8_t> out(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + desc.Size);
  buffer->Unlock();
  return out;
}

// Where a list's source records keep their position.
int SourcePositionOffset(int type) { return type == 1 ? 16 : type == 2 ? 48 : 0; }

class ModelD3D9ShapeTest : public ModelD3D9DeviceTest {
 protected:
  // Builds the buffers (with or without programmable shaders), refreshes
  // the shapes at `rate` and checks every list.
  void RefreshAndCheck(int shadersUsable, float rate) {
    const ModelBaseDesc desc = ShapedLayouts(1, 2);
    const int base = WriteModelBase(desc);
    const int handle = WriteModelInstance(base);
    ASSERT_GE(handle, 0);
    g_GraphicsSystem.ShadersUsable = shadersUsable;
    ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(base, 0));
    MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(handle);
    model->Frames[0].ShapeStates[0].Rate = rate;
    model->Frames[0].ShapeStates[1].Rate = rate;
    ASSERT_EQ(1, model->ShapeChanged);
    ASSERT_EQ(0, MDL_D3D9_RefreshShapeVertex(handle));
    for (int i = 0; i < model->Base->TriangleListCount; ++i) {
      SCOPED_TRACE(i);
      const MDL_TRIANGLE_LIST_BASE_RECORD& list = model->Base->TriangleLists[i];
      const MDL_TRIANGLE_LIST_RECORD& own = model->TriangleLists[i];
      const ModelShapeDesc& shape = desc.Shapes[i < 4 ? 0 : 1];
      // Without programmable shaders only the FVF layout (rigid, no
      // tangents) has buffers.
      const bool fvfLayout = list.VertexType == 0 && list.Mesh->Material->NormalMap == 0;
      const bool ownBuffer = list.VertexType <= 2 && (shadersUsable || fvfLayout);
      ASSERT_EQ(ownBuffer, own.ShapeBuffer != nullptr);
      // The source records, positions moved: what the copy must hold.
      const BYTE* source = MDL_AlignVertexStart(list.VertexData.Block);
      const int size = list.VertexSize, at = SourcePositionOffset(list.VertexType);
      std::vector<uint8_t> copy(source, source + size_t(list.VertexCount) * size_t(size));
      for (int v = 0; v < list.VertexCount; ++v) {
        float* position = reinterpret_cast<float*>(copy.data() + size_t(v) * size_t(size) + size_t(at));
        for (int c = 0; c < 3; ++c) position[c] += rate * shape.Vertices[list.MeshVertexIndices[v]].Position[c];
      }
      ASSERT_NE(nullptr, own.ShapePositions);
      const BYTE* held = MDL_AlignVertexStart(own.ShapePositions);
      EXPECT_EQ(copy, std::vector<uint8_t>(held, held + copy.size()));
      if (!ownBuffer) continue;
      const int stride = ReferenceStride(ModelDevice::D3D9, *model->Base, list);
      std::vector<uint8_t> expected = ReferenceListVertices(ModelDevice::D3D9, *model->Base, list);
      ASSERT_EQ(size_t(list.VertexCount) * size_t(stride), expected.size());
      for (int v = 0; v < list.VertexCount; ++v)
        std::memcpy(expected.data() + size_t(v) * size_t(stride), copy.data() + size_t(v) * size_t(size) + size_t(at), 12);
      EXPECT_EQ(expected, ReadBuffer(static_cast<IDirect3DVertexBuffer9*>(own.ShapeBuffer)));
    }
  }
};

TEST_F(ModelD3D9ShapeTest, OwnBuffersHoldTheMovedVerticesAndTypeThreeItsCopy) {
  RefreshAndCheck(1, 0.5f);
}

TEST_F(ModelD3D9ShapeTest, WithoutShadersSkinnedListsMoveTheirSourceCopies) {
  RefreshAndCheck(0, 0.5f);
}

// A lit square round the screen centre whose upper edge (in world y) a
// shape lifts by 8 at rate 0.5, drawn through the model driver in the fixed
// form: the band between the old and the new edge is lit, beyond it stays
// black, the other edge stays where it was.
TEST_F(ModelD3D9ShapeTest, TheDriverDrawsTheShapeMovedSquare) {
  constexpr float kX = 32, kY = 24, kHalf = 10, kLift = 16;
  const int base = WriteModelBase(OneShapedList(4, 6));
  MDL_BASE_RECORD* record = MDL_GetBaseRecord(base);
  ASSERT_NE(nullptr, record);
  static const uint16_t kSquare[6] = {0, 1, 2, 0, 2, 3};
  record->TriangleLists[0].Indices = kSquare;
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (int v = 0; v < 4; ++v) {
    const float position[3] = {kX + kHalf * corners[v][0], kY + kHalf * corners[v][1], 0}, normal[3] = {0, 0, -1};
    const float offset[3] = {0, corners[v][1] > 0 ? kLift : 0.0f, 0};
    PlaceShapedVertex(record, v, position, normal, offset);
  }
  record->Meshes[0].UseVertexDiffuse = 0;
  const int handle = WriteModelInstance(base);  // its source copy has the square
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(handle);
  ASSERT_NE(nullptr, model);
  model->Frames[0].ShapeStates[0].Rate = 0.5f;
  // The list has its own buffer, but the fixed form draws from the copy.
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(base, 0));
  ASSERT_NE(nullptr, model->TriangleLists[0].ShapeBuffer);
  SetDrawTarget(DRAW_TARGET_BACK);
  DrawFilledBox(0, 0, kWidth, kHeight, 0x000000);
  ASSERT_EQ(0, MDL_RenderModel(model));
  EXPECT_EQ(0, model->ShapeChanged);
  auto screenY = [](float y) {
    double sx, sy;
    ScreenPositionOf(kX, y, 0, &sx, &sy);
    return sy;
  };
  const double fixedEdge = screenY(kY - kHalf), oldEdge = screenY(kY + kHalf),
               newEdge = screenY(kY + kHalf + 0.5f * kLift);
  ASSERT_GT(std::abs(newEdge - oldEdge), 4.0);
  const double away = newEdge > oldEdge ? 1.0 : -1.0;  // screen direction of the lift
  double centreX, centreY;
  ScreenPositionOf(kX, kY, 0, &centreX, &centreY);
  const int x = int(centreX);
  EXPECT_NE(0xFF000000u, unsigned(GetDrawTargetPixel(x, int((oldEdge + newEdge) / 2))));
  EXPECT_EQ(0xFF000000u, unsigned(GetDrawTargetPixel(x, int(newEdge + 2 * away))));
  EXPECT_NE(0xFF000000u, unsigned(GetDrawTargetPixel(x, int(fixedEdge + 2 * away))));
  EXPECT_EQ(0xFF000000u, unsigned(GetDrawTargetPixel(x, int(fixedEdge - 2 * away))));
}

TEST_F(ModelD3D9ShapeTest, AnInvalidHandleIsRefused) {
  const int base = WriteModelBase(ShapedLayouts(1, 2));
  EXPECT_EQ(-1, MDL_D3D9_RefreshShapeVertex(base));
  EXPECT_EQ(-1, MDL_D3D9_RefreshShapeVertex(-1));
  EXPECT_EQ(-1, MDL_RefreshShapeVertex(base));  // the dispatcher's Direct3D 9 line
}

}  // namespace

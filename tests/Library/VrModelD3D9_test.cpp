// The Direct3D 9 model vertex buffers, read back through locks and
// compared with the reference packer of the layout table.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"
#include "Source/Library/Main/Windows/VrModelD3D9.h"
#include "tests/fixtures/D3D9GraphicsStart.h"
#include "tests/fixtures/ModelDeviceFixture.h"
#include "tests/fixtures/ModelBufferReference.h"
#include "tests/fixtures/ModelWriter.h"

using namespace ViRer;

namespace {

// DevicePart is cast straight to this struct, so its fields must keep the order and types of the
// block the Direct3D 9 code stores there.
struct D3D9Part {
  DWORD FVF;
  IDirect3DVertexBuffer9* VertexBuffer;
  IDirect3DIndexBuffer9* IndexBuffer;
};
const D3D9Part& PartOf(const MDL_SHARED_BUFFER* record) { return *static_cast<const D3D9Part*>(record->DevicePart); }

// Locking with offset 0 and size 0 maps the whole buffer, so bytes must not exceed the buffer's
// real size. A failed lock gives an empty vector.
template <class Buffer>
std::vector<uint8_t> ReadBuffer(Buffer* buffer, UINT bytes) {
  void* data = nullptr;
  if (buffer->Lock(0, 0, &data, D3DLOCK_READONLY) != D3D_OK) return {};
  std::vector<uint8_t> out(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + bytes);
  buffer->Unlock();
  return out;
}

// Six meshes of four lists: list index = 4 * (3 * material + uv) + type. List 12, for example, is
// the rigid list of the first normal-mapped mesh.
ModelBaseDesc Layouts(int instanced) {
  ModelBaseDesc desc;
  desc.InstancedDraw = instanced;
  desc.Materials.resize(2);
  desc.Materials[1].NormalMap = 1;
  ModelFrameDesc frame;
  for (int material = 0; material < 2; ++material)
    for (int uv = 0; uv < 3; ++uv) {
      ModelMeshDesc mesh;
      mesh.Material = material;
      mesh.UVSetCount = uv;
      // The arguments are vertex type, vertices, indices, outline indices and copies per draw.
      mesh.Lists = {ModelList(0, 5, 6, 3, 3), ModelList(1, 4, 6, 0, 2), ModelList(2, 6, 9, 3, 2), ModelList(3, 3, 3)};
      frame.Meshes.push_back(mesh);
    }
  desc.Frames = {frame};
  return desc;
}

class ModelD3D9BufferTest : public ModelD3D9DeviceTest {
 protected:
  // Lists may share one buffer, so each is compared only over its own slice, found from BaseVertex
  // and StartIndex. A failing ASSERT leaves this helper alone: the remaining lists go unchecked,
  // but the calling test runs on.
  static void ExpectListsMatchReference(const MDL_BASE_RECORD* base) {
    for (int i = 0; i < base->TriangleListCount; ++i) {
      const MDL_TRIANGLE_LIST_BASE_RECORD& list = base->TriangleLists[i];
      // Type 3 lists get no device buffer, and going on here keeps the null record from being
      // dereferenced.
      if (list.VertexType == 3) {
        EXPECT_EQ(nullptr, list.SharedBuffer) << i;
        continue;
      }
      ASSERT_NE(nullptr, list.SharedBuffer) << i;
      const MDL_SHARED_BUFFER* record = list.SharedBuffer;
      const int stride = record->VertexStride;
      EXPECT_EQ(ReferenceStride(ModelDevice::D3D9, *base, list), stride) << i;
      const std::vector<uint8_t> vertices =
          ReadBuffer(PartOf(record).VertexBuffer, UINT(record->VertexCount * stride));
      const std::vector<uint8_t> expected = ReferenceListVertices(ModelDevice::D3D9, *base, list);
      // BaseVertex counts vertices, not bytes: with a stride of 32, base vertex 5 starts at byte
      // 160.
      const ptrdiff_t at = ptrdiff_t(list.BaseVertex) * stride;
      // Must come before the slice below, whose iterators would otherwise run past the end of a
      // short or empty read.
      ASSERT_LE(size_t(at) + expected.size(), vertices.size()) << i;
      EXPECT_EQ(expected, std::vector<uint8_t>(vertices.begin() + at, vertices.begin() + at + ptrdiff_t(expected.size())))
          << "list " << i;
      const std::vector<uint8_t> indexBytes = ReadBuffer(PartOf(record).IndexBuffer, UINT(record->IndexCount * 2));
      std::vector<uint16_t> indices(indexBytes.size() / 2);
      std::memcpy(indices.data(), indexBytes.data(), indexBytes.size());
      const std::vector<uint16_t> expectedIndices = ReferenceListIndices(*base, list);
      EXPECT_EQ(expectedIndices,
                std::vector<uint16_t>(indices.begin() + list.StartIndex,
                                      indices.begin() + list.StartIndex + ptrdiff_t(expectedIndices.size())))
          << "list " << i;
    }
  }
};

TEST_F(ModelD3D9BufferTest, EveryLayoutHoldsTheReferenceBytes) {
  for (int instanced : {0, 1}) {
    const int handle = WriteModelBase(Layouts(instanced));
    ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(handle, 0));
    ExpectListsMatchReference(MDL_GetBaseRecord(handle));
  }
}

TEST_F(ModelD3D9BufferTest, TheRigidLayoutAloneHasAnFvfCode) {
  const int handle = WriteModelBase(Layouts(0));
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(handle, 0));
  const MDL_BASE_RECORD* base = MDL_GetBaseRecord(handle);
  // Mesh 0 has no UV set, mesh 1 one set (stored as two), mesh 2 two.
  const MDL_SHARED_BUFFER* none = base->TriangleLists[0].SharedBuffer;
  EXPECT_EQ(32, none->VertexStride);
  // XYZ 0x002, normal 0x010, diffuse 0x040 and specular 0x080 make 0xd2; their sizes 12 + 12 + 4 +
  // 4 give the stride of 32.
  EXPECT_EQ(0xd2u, PartOf(none).FVF);
  const MDL_SHARED_BUFFER* one = base->TriangleLists[4].SharedBuffer;
  EXPECT_EQ(64, one->VertexStride);
  // 0x200 declares two texture coordinate sets, and the value 2 at bits 16 and 18 makes each four
  // floats wide: 32 + 2 * 16 = 64 bytes.
  EXPECT_EQ(0xd2u | 0x200u | (2u << 16) | (2u << 18), PartOf(one).FVF);
  EXPECT_EQ(one, base->TriangleLists[8].SharedBuffer);  // two sets: the same slot
  EXPECT_EQ(0u, PartOf(base->TriangleLists[1].SharedBuffer).FVF);
  EXPECT_EQ(0u, PartOf(base->TriangleLists[12].SharedBuffer).FVF);  // tangents
}

TEST_F(ModelD3D9BufferTest, WithoutProgrammableShadersOnlyRigidListsGetBuffers) {
  const int handle = WriteModelBase(Layouts(0));
  g_GraphicsSystem.ShadersUsable = 0;
  const int built = MDL_BuildBaseVertexBuffers(handle, 0);
  // Put back before the first ASSERT, which would return from the test and leave the global at 0
  // for later tests.
  g_GraphicsSystem.ShadersUsable = 1;
  ASSERT_EQ(0, built);
  const MDL_BASE_RECORD* base = MDL_GetBaseRecord(handle);
  for (int i = 0; i < base->TriangleListCount; ++i) {
    const MDL_TRIANGLE_LIST_BASE_RECORD& list = base->TriangleLists[i];
    // Only lists 0, 4 and 8 of the 24 pass both conditions; lists 12, 16 and 20 are of type 0 too
    // but have the normal map.
    const bool rigid = list.VertexType == 0 && list.Mesh->Material->NormalMap == 0;
    EXPECT_EQ(rigid, list.SharedBuffer != nullptr) << i;
  }
}

TEST_F(ModelD3D9BufferTest, WithoutShaderModel2NothingIsBuilt) {
  const int handle = WriteModelBase(Layouts(0));
  const int model2 = GD3D9.ShaderModel2, vertex20 = GD3D9.VertexShader20;
  GD3D9.ShaderModel2 = GD3D9.VertexShader20 = 0;
  // The build still returns 0 here, so only the record's flag and count show that nothing was
  // made. EXPECT rather than ASSERT lets the restoring line below run on failure.
  EXPECT_EQ(0, MDL_BuildBaseVertexBuffers(handle, 0));
  GD3D9.ShaderModel2 = model2, GD3D9.VertexShader20 = vertex20;
  EXPECT_EQ(0, MDL_GetBaseRecord(handle)->SharedBuffersSetUp);
  EXPECT_EQ(0, MDL_GetBaseRecord(handle)->SharedBufferCount);
}

TEST_F(ModelD3D9BufferTest, ARestoreReleasesAndRebuildsEqualBuffers) {
  const int handle = WriteModelBase(Layouts(1));
  ASSERT_EQ(0, MDL_SetupAllVertexBuffers(0));
  MDL_BASE_RECORD* base = MDL_GetBaseRecord(handle);
  const MDL_SHARED_BUFFER* record = base->TriangleLists[1].SharedBuffer;
  // Copied out now because the reset releases this buffer.
  const std::vector<uint8_t> before =
      ReadBuffer(PartOf(record).VertexBuffer, UINT(record->VertexCount * record->VertexStride));
  // The device is released and made again; the base stays.
  ASSERT_EQ(0, ResetGraphicsDevice());
  ASSERT_EQ(base, MDL_GetBaseRecord(handle));
  // No build call is made after the reset, so the flag shows that the reset itself set the buffers
  // up again.
  ASSERT_EQ(1, base->SharedBuffersSetUp);
  // Fetched again, as the record pointer from before the reset may no longer be valid.
  record = base->TriangleLists[1].SharedBuffer;
  EXPECT_EQ(before, ReadBuffer(PartOf(record).VertexBuffer, UINT(record->VertexCount * record->VertexStride)));
  ExpectListsMatchReference(base);
}

TEST_F(ModelD3D9BufferTest, ShapeMeshesGetDynamicBuffersOfTheSharedStride) {
  ModelBaseDesc desc;
  ModelFrameDesc frame;
  frame.ShapeCount = 1;
  ModelMeshDesc shaped;
  shaped.Lists = {ModelList(0, 4, 6), ModelList(1, 3, 3)};
  shaped.HasShape = 1;
  frame.Meshes = {shaped};
  desc.Frames = {frame};
  const int handle = WriteModelBase(desc);
  const int model = WriteModelInstance(handle);
  MDL_INSTANCE_RECORD* record = MDL_GetInstanceRecord(model);
  // The size check below takes its stride from SharedBuffer, which this build fills in.
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(handle, 0));
  for (int i = 0; i < 2; ++i) {
    auto* buffer = static_cast<IDirect3DVertexBuffer9*>(record->TriangleLists[i].ShapeBuffer);
    ASSERT_NE(nullptr, buffer) << i;
    D3DVERTEXBUFFER_DESC bufferDesc{};
    buffer->GetDesc(&bufferDesc);
    // Dynamic (0x200) plus write-only (0x008), so the test examines the description and reads no
    // vertices back.
    EXPECT_EQ(0x208u, bufferDesc.Usage);
    // A shape buffer holds its own list's vertices only, whereas the shared buffer may hold those
    // of several lists.
    EXPECT_EQ(UINT(record->Base->TriangleLists[i].VertexCount * record->Base->TriangleLists[i].SharedBuffer->VertexStride),
              bufferDesc.Size);
  }
  // Releasing must also clear the instance's pointer, or a later draw could use a freed buffer.
  EXPECT_EQ(0, MDL_ReleaseInstanceShapeBuffers(model));
  EXPECT_EQ(nullptr, record->TriangleLists[0].ShapeBuffer);
}

}  // namespace

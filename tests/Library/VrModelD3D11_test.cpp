// The Direct3D 11 model vertex buffers, read back from the device and
// compared with the reference packer of the layout table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrModelD3D11.h"
#include "tests/fixtures/D3D11BufferReadBack.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ModelDeviceFixture.h"
#include "tests/fixtures/ModelBufferReference.h"
#include "tests/fixtures/ModelWriter.h"

using namespace ViRer;

namespace {

// Writes small model bases, has the model code pack their lists into shared vertex and index
// buffers, and checks both the records and the device bytes. Lists are grouped into chains by kind
// and tangent flag. Each list reaches its own slice through SharedBuffer, BaseVertex and
// StartIndex, and PartOf leads from that record to the two device buffers. The order is the same
// throughout: fill a description, write the base, write any instance, build, then inspect. Later
// tests cover the limits, repeated builds, release, a screen mode change and the per-instance
// shape buffers.
struct D3D11Part {
  ID3D11Buffer* VertexBuffer;
  ID3D11Buffer* IndexBuffer;
};
// The cast from DevicePart is unchecked by the compiler, so D3D11Part must keep the two pointers
// in the order the device code stores them. The record must not be null, which is why callers test
// list.SharedBuffer first when a list may have none.
const D3D11Part& PartOf(const MDL_SHARED_BUFFER* record) { return *static_cast<const D3D11Part*>(record->DevicePart); }

class ModelD3D11BufferTest : public ModelDeviceTest {
 protected:
  // Every list's vertex and index bytes as the device holds them, against
  // the reference.
  static void ExpectListsMatchReference(const MDL_BASE_RECORD* base) {
    // A failing ASSERT here returns from this helper only: the remaining lists are skipped, but
    // the calling test carries on after the call.
    for (int i = 0; i < base->TriangleListCount; ++i) {
      const MDL_TRIANGLE_LIST_BASE_RECORD& list = base->TriangleLists[i];
      ASSERT_NE(nullptr, list.SharedBuffer) << i;
      const int stride = list.SharedBuffer->VertexStride;
      EXPECT_EQ(ReferenceStride(ModelDevice::D3D11, *base, list), stride) << i;
      const std::vector<uint8_t> vertices = ReadD3D11Buffer(PartOf(list.SharedBuffer).VertexBuffer);
      const std::vector<uint8_t> expected = ReferenceListVertices(ModelDevice::D3D11, *base, list);
      // The bound has to hold before the slice below is taken, since iterators past the end would
      // be undefined. The buffer may be larger than this slice because other lists can share it.
      ASSERT_LE(size_t(list.BaseVertex) * stride + expected.size(), vertices.size()) << i;
      EXPECT_EQ(expected, std::vector<uint8_t>(vertices.begin() + ptrdiff_t(list.BaseVertex) * stride,
                                               vertices.begin() + ptrdiff_t(list.BaseVertex) * stride +
                                                   ptrdiff_t(expected.size())))
          << "list " << i;
      const std::vector<uint8_t> indexBytes = ReadD3D11Buffer(PartOf(list.SharedBuffer).IndexBuffer);
      // Indices are 16 bits wide, so the byte count is halved. Copying into a typed vector avoids
      // reading the bytes through a mismatched pointer.
      std::vector<uint16_t> indices(indexBytes.size() / 2);
      std::memcpy(indices.data(), indexBytes.data(), indices.size() * 2);
      const std::vector<uint16_t> expectedIndices = ReferenceListIndices(*base, list);
      // CopiesPerDraw counts only when the base draws instanced; otherwise the list is stored
      // once, whatever that field holds.
      const int copies = base->InstancedDraw ? list.CopiesPerDraw : 1;
      ASSERT_LE(size_t(list.StartIndex) + expectedIndices.size(), indices.size()) << i;
      EXPECT_EQ(expectedIndices, std::vector<uint16_t>(indices.begin() + list.StartIndex,
                                                       indices.begin() + list.StartIndex +
                                                           ptrdiff_t(expectedIndices.size())))
          << "list " << i;
      // The outline indices start right behind all copies of the list's own indices. With 6
      // indices and 3 copies, that is StartIndex + 18.
      EXPECT_EQ(list.StartIndex + list.IndexCount * copies, list.OutlineStartIndex) << i;
    }
  }
};

ModelMeshDesc Mesh(int material, int uvSets, std::vector<ModelListDesc> lists) {
  ModelMeshDesc mesh;
  mesh.Material = material;
  mesh.UVSetCount = uvSets;
  mesh.Lists = std::move(lists);
  return mesh;
}

// Every vertex type, with and without tangents, with 0, 1 and 2 UV sets.
ModelBaseDesc EveryLayout() {
  ModelBaseDesc desc;
  desc.Materials.resize(2);
  // Only the second material has a normal map, so the material number in the loop below doubles as
  // the tangent flag. The result is 2 x 3 meshes of four lists, 24 lists in all.
  desc.Materials[1].NormalMap = 1;
  ModelFrameDesc frame;
  for (int material = 0; material < 2; ++material)
    for (int uv = 0; uv < 3; ++uv)
      frame.Meshes.push_back(
          Mesh(material, uv, {ModelList(0, 5, 6, 3), ModelList(1, 4, 6), ModelList(2, 6, 9, 3), ModelList(3, 3, 3)}));
  desc.Frames = {frame};
  return desc;
}

TEST_F(ModelD3D11BufferTest, EveryLayoutHoldsTheReferenceBytes) {
  const int handle = WriteModelBase(EveryLayout());
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(handle, 0));
  const MDL_BASE_RECORD* base = MDL_GetBaseRecord(handle);
  EXPECT_EQ(1, base->SharedBuffersSetUp);
  // Rigid and type-3 lists share the rigid chain of their tangent flag.
  EXPECT_EQ(6, base->SharedBufferCount);
  // One record in each of the six chains accounts for the whole count of 6, so lists with 0, 1 and
  // 2 UV sets all end up under the last subscript 2.
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(1, base->ChainCount[k][t][2]) << k << t;
  ExpectListsMatchReference(base);
  EXPECT_EQ(nullptr, base->ChainFirst[0][0][2]->VertexData);  // the copies go after the upload
}

TEST_F(ModelD3D11BufferTest, InstancedCopiesCarryTheirBonesAndOffsetIndices) {
  ModelBaseDesc desc;
  desc.InstancedDraw = 1;
  ModelFrameDesc frame;
  // The last argument is the number of copies: three for the rigid list, two for each of the
  // others, so every vertex type goes through the copying path.
  frame.Meshes = {Mesh(0, 1, {ModelList(0, 4, 6, 3, 3), ModelList(1, 3, 3, 0, 2), ModelList(2, 3, 6, 3, 2), ModelList(3, 3, 3, 0, 2)})};
  desc.Frames = {frame};
  const int handle = WriteModelBase(desc);
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(handle, 0));
  const MDL_BASE_RECORD* base = MDL_GetBaseRecord(handle);
  ExpectListsMatchReference(base);
  // The rigid list's three copies: bone bytes 0, 3 and 6, weights 1, 0, 0, 0.
  const MDL_TRIANGLE_LIST_BASE_RECORD& rigid = base->TriangleLists[0];
  const std::vector<uint8_t> vertices = ReadD3D11Buffer(PartOf(rigid.SharedBuffer).VertexBuffer);
  const int stride = rigid.SharedBuffer->VertexStride;
  // The offsets used below depend on this stride: bone bytes at 64 to 67, then four float weights
  // at 68 to 83.
  ASSERT_EQ(84, stride);
  for (int c = 0; c < 3; ++c) {
    // Copies lie back to back, a full vertex set apart. With 4 vertices of 84 bytes, copy 1 starts
    // 336 bytes after copy 0.
    const uint8_t* v = vertices.data() + (rigid.BaseVertex + c * rigid.VertexCount) * stride;
    EXPECT_EQ((std::vector<uint8_t>{uint8_t(3 * c), 0, 0, 0}), std::vector<uint8_t>(v + 64, v + 68));
    float weights[4];
    std::memcpy(weights, v + 68, 16);
    EXPECT_EQ((std::vector<float>{1, 0, 0, 0}), std::vector<float>(weights, weights + 4));
  }
  // Copy 2 of the indices: the originals plus 2V.
  const std::vector<uint8_t> indexBytes = ReadD3D11Buffer(PartOf(rigid.SharedBuffer).IndexBuffer);
  for (int i = 0; i < rigid.IndexCount; ++i) {
    uint16_t index;
    // Two whole copies of 6 indices are skipped, then the sum is doubled to get bytes. With V = 4,
    // a source index of 1 must read back as 9.
    std::memcpy(&index, indexBytes.data() + 2 * (rigid.StartIndex + 2 * rigid.IndexCount + i), 2);
    EXPECT_EQ(rigid.Indices[i] + 2 * rigid.VertexCount, index);
  }
}

TEST_F(ModelD3D11BufferTest, AListReachingALimitOpensANewRecordAndNoRecordStaysEmpty) {
  ModelBaseDesc desc;
  ModelFrameDesc frame;
  // Alone at the vertex limit as the first list of its chain; then two that
  // together would reach it; then a list without indices at a chain's end.
  frame.Meshes = {Mesh(0, 1, {ModelList(0, MDL_SHARED_VERTEX_LIMIT, 3), ModelList(0, 200000, 3), ModelList(0, 200000, 3)}),
                  Mesh(0, 1, {ModelList(1, 3, 3), ModelList(1, 3, 0)})};
  desc.Frames = {frame};
  const int handle = WriteModelBase(desc);
  MDL_BASE_RECORD* base = MDL_GetBaseRecord(handle);
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(handle, 0));
  // Each of the three rigid lists gets its own record: the first fills one alone, and the two of
  // 200000 vertices may not share. The skinned chain adds one more, giving 4.
  EXPECT_EQ(3, base->ChainCount[0][0][2]);
  EXPECT_EQ(1, base->ChainCount[1][0][2]);
  EXPECT_EQ(4, base->SharedBufferCount);
  const MDL_TRIANGLE_LIST_BASE_RECORD* lists = base->TriangleLists;
  EXPECT_EQ(base->ChainFirst[0][0][2], lists[0].SharedBuffer);
  EXPECT_NE(lists[0].SharedBuffer, lists[1].SharedBuffer);
  EXPECT_NE(lists[1].SharedBuffer, lists[2].SharedBuffer);
  // A list that opens a new record starts again at vertex 0.
  EXPECT_EQ(0, lists[2].BaseVertex);
  // A single list as large as the limit is still accepted whole, and no empty record is left in
  // front of it at the head of the chain.
  EXPECT_EQ(MDL_SHARED_VERTEX_LIMIT, lists[0].SharedBuffer->VertexCount);
  // The list without indices shares the record of the one before it.
  EXPECT_EQ(lists[3].SharedBuffer, lists[4].SharedBuffer);
  // Even without indices, the list takes its place behind the 3 vertices of lists[3].
  EXPECT_EQ(3, lists[4].BaseVertex);
  for (const MDL_SHARED_BUFFER* r = base->ChainFirst[0][0][2]; r; r = r->Next) EXPECT_GT(r->IndexCount, 0);
}

TEST_F(ModelD3D11BufferTest, AChainWithOnlyAnEmptyListKeepsNoRecord) {
  ModelBaseDesc desc;
  ModelFrameDesc frame;
  frame.Meshes = {Mesh(0, 1, {ModelList(2, 3, 0)})};
  desc.Frames = {frame};
  const int handle = WriteModelBase(desc);
  // The build still succeeds when nothing can be drawn; the list is simply left with a null
  // SharedBuffer, which users of the list must expect.
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(handle, 0));
  const MDL_BASE_RECORD* base = MDL_GetBaseRecord(handle);
  EXPECT_EQ(0, base->SharedBufferCount);
  EXPECT_EQ(0, base->ChainCount[2][0][2]);
  EXPECT_EQ(nullptr, base->TriangleLists[0].SharedBuffer);
}

// A skinned list naming more bones than the 54 draw matrices gets no
// buffer and is never drawn; the lists beside it build as before.
TEST_F(ModelD3D11BufferTest, AListOverTheBoneTableGetsNoBuffer) {
  // 54 bones is the last count that fits and 55 the first that does not, for types 1 and 2 alike.
  // Type 3 is not held to the limit, so 60 still builds.
  const struct {
    int type, bones;
    bool built;
  } cases[] = {{1, 54, true}, {1, 55, false}, {2, 55, false}, {3, 60, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.bones));
    ModelListDesc over = ModelList(c.type, 3, 3);
    over.BoneCount = c.bones;
    ModelBaseDesc desc;
    ModelFrameDesc frame;
    frame.Meshes = {Mesh(0, 1, {ModelList(0, 3, 3), over})};
    desc.Frames = {frame};
    const int handle = WriteModelBase(desc);
    ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(handle, 0));
    const MDL_BASE_RECORD* base = MDL_GetBaseRecord(handle);
    EXPECT_NE(nullptr, base->TriangleLists[0].SharedBuffer);
    EXPECT_EQ(c.built, base->TriangleLists[1].SharedBuffer != nullptr);
  }
}

TEST_F(ModelD3D11BufferTest, BuildsOnceReleasesWhatWasBuiltAndRefusesBadHandles) {
  ModelBaseDesc empty;
  // One frame without meshes: the base counts as set up although it owns no records.
  empty.Frames.resize(1);
  const int none = WriteModelBase(empty);
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(none, 0));
  EXPECT_EQ(1, MDL_GetBaseRecord(none)->SharedBuffersSetUp);
  EXPECT_EQ(0, MDL_GetBaseRecord(none)->SharedBufferCount);

  const int handle = WriteModelBase(EveryLayout());
  MDL_BASE_RECORD* base = MDL_GetBaseRecord(handle);
  EXPECT_EQ(0, MDL_ReleaseBaseVertexBuffers(handle));  // never built
  // Taken just before the build so that the later counts are differences. Six records with a
  // vertex and an index buffer each make the 12.
  const int buffers = GD3D11.Counts.Buffer;
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(handle, 0));
  EXPECT_EQ(buffers + 12, GD3D11.Counts.Buffer);
  MDL_SHARED_BUFFER* first = base->ChainFirst[0][0][2];
  // A second build must succeed without doing anything: the same first record stays in place and
  // no device buffer is added.
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(handle, 0));
  EXPECT_EQ(first, base->ChainFirst[0][0][2]);
  EXPECT_EQ(buffers + 12, GD3D11.Counts.Buffer);
  ASSERT_EQ(0, MDL_ReleaseBaseVertexBuffers(handle));
  EXPECT_EQ(buffers, GD3D11.Counts.Buffer);
  EXPECT_EQ(0, base->SharedBuffersSetUp);
  EXPECT_EQ(nullptr, base->TriangleLists[0].SharedBuffer);
  EXPECT_EQ(-1, MDL_BuildBaseVertexBuffers(-1, 0));
  // The base record itself outlives the release, so handle stays usable; handle + 1 was never
  // given out.
  EXPECT_EQ(-1, MDL_ReleaseBaseVertexBuffers(handle + 1));
}

TEST_F(ModelD3D11BufferTest, AScreenModeChangeReleasesAndRebuildsEqualBuffers) {
  const int handle = WriteModelBase(EveryLayout());
  ASSERT_EQ(0, MDL_SetupAllVertexBuffers(0));
  MDL_BASE_RECORD* base = MDL_GetBaseRecord(handle);
  // The bytes are copied out up front, because the mode change releases the buffers they came
  // from.
  std::vector<std::vector<uint8_t>> before;
  for (int i = 0; i < base->TriangleListCount; ++i)
    before.push_back(ReadD3D11Buffer(PartOf(base->TriangleLists[i].SharedBuffer).VertexBuffer));
  ASSERT_EQ(0, ChangeGraphicsScreenMode(-1, -1, -1, 1, -1, 0));
  // The base record must stay at the same address, otherwise the pointer read below would be
  // stale. The shared buffers are looked up again through it.
  ASSERT_EQ(base, MDL_GetBaseRecord(handle));
  ASSERT_EQ(1, base->SharedBuffersSetUp);
  for (int i = 0; i < base->TriangleListCount; ++i)
    EXPECT_EQ(before[size_t(i)], ReadD3D11Buffer(PartOf(base->TriangleLists[i].SharedBuffer).VertexBuffer)) << i;
  ExpectListsMatchReference(base);
}

TEST_F(ModelD3D11BufferTest, ShapeMeshesGetTheirOwnBuffersAndPositions) {
  ModelBaseDesc desc;
  ModelFrameDesc frame;
  frame.ShapeCount = 1;
  ModelMeshDesc shaped = Mesh(0, 1, {ModelList(0, 4, 6), ModelList(3, 5, 3)});
  shaped.HasShape = 1;
  frame.Meshes = {shaped, Mesh(0, 1, {ModelList(1, 3, 3)})};
  desc.Frames = {frame};
  const int handle = WriteModelBase(desc);
  // The instance exists before the build, so building the base must also create the shape storage
  // of instances already made from it.
  const int model = WriteModelInstance(handle);
  MDL_INSTANCE_RECORD* record = MDL_GetInstanceRecord(model);
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(handle, 0));
  EXPECT_NE(nullptr, record->TriangleLists[0].ShapeBuffer);
  EXPECT_EQ(nullptr, record->TriangleLists[0].ShapePositions);
  EXPECT_EQ(nullptr, record->TriangleLists[1].ShapeBuffer);
  EXPECT_NE(nullptr, record->TriangleLists[1].ShapePositions);
  // List 2 belongs to the mesh without a shape, so it keeps drawing from the shared buffer alone.
  EXPECT_EQ(nullptr, record->TriangleLists[2].ShapeBuffer);
  // New shape buffers are marked changed on both the instance and the frame, so that the next
  // refresh fills them.
  EXPECT_EQ(1, record->ShapeChanged);
  EXPECT_EQ(1, record->Frames[0].ShapeChanged);
  D3D11_BUFFER_DESC bufferDesc{};
  static_cast<ID3D11Buffer*>(record->TriangleLists[0].ShapeBuffer)->GetDesc(&bufferDesc);
  // The instance's buffer holds just this list: 4 vertices of 64 bytes, 256 bytes.
  EXPECT_EQ(4u * 64u, bufferDesc.ByteWidth);
  // Releasing the base also clears the shape storage of its instances, leaving null pointers
  // rather than dangling ones.
  ASSERT_EQ(0, MDL_ReleaseBaseVertexBuffers(handle));
  EXPECT_EQ(nullptr, record->TriangleLists[0].ShapeBuffer);
  EXPECT_EQ(nullptr, record->TriangleLists[1].ShapePositions);
  EXPECT_EQ(-1, MDL_BuildInstanceShapeBuffers(-1, 0));
}

}  // namespace

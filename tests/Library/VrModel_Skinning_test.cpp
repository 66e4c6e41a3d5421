// The processor skinning of model triangle lists against a plain weighted
// sum written here from the vertices' own bones and weights (bit-exact in
// float), over the four source layouts; the axis-scale test, the matrices
// of copy draws, and the outline width on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrModel_Skinning.h"
#include "tests/fixtures/BackTarget3D.h"

using namespace ViRer;

namespace {

using Matrix = std::vector<float>;  // 12 floats, three rows of four

// Bone matrices with rotations, scales and translations that round.
std::vector<Matrix> TestBones() {
  std::vector<Matrix> bones;
  for (int b = 0; b < 6; ++b) {
    // Bone b turns by 0.3 + 0.45b radians and scales by 1 + 0.1b. The fourth value of each row is
    // the translation, so bone 0 moves by (-2, 0, 7/3). No two bones are alike, so blending the
    // wrong one changes the result.
    const float a = 0.3f + 0.45f * b, c = std::cos(a), s = std::sin(a), k = 1.0f + 0.1f * b;
    bones.push_back(
        {k * c, -k * s, 0.1f * b, 1.5f * b - 2.0f, k * s, k * c, 0.2f, 0.25f * b, -0.05f * b, 0.3f, k, 7.0f / (b + 3)});
  }
  return bones;
}

// Bones and Weights run in parallel, and Weights must be at least as long as Bones, because the
// reference reads both with one index. Both may be shorter than a layout's slots or empty, as for
// a rigid vertex.
struct Vertex {
  float Position[3], Normal[3];
  std::vector<int> Bones;
  std::vector<float> Weights;
};

// ---- the reference: the weighted sum of the bones that exist, in order
struct BoneSource {
  std::vector<const float*> Matrices;
  // An index that fails this test drops out of the blend; the weights of the remaining bones are
  // not scaled up to make good the loss.
  bool Has(int index) const { return index >= 0 && index < static_cast<int>(Matrices.size()); }
};

// Only type 3 looks at `pairs`. Types 1 and 2 use as many entries as the vertex lists.
Matrix RefMatrix(const Vertex& v, const BoneSource& bones, int type, int pairs) {
  int used = static_cast<int>(v.Bones.size());
  if (type == 3) {
    if (used > pairs) used = pairs;
    // The search starts at the second entry, so a -1 in the first is merely a missing bone and
    // ends nothing. Setting `used` also ends the loop: bones {4, -1, 5, 1} leave used = 1 and only
    // bone 4 counts.
    for (int k = 1; k < used; ++k)
      if (v.Bones[k] == -1) used = k;
  }
  Matrix m(12, 0.0f);
  // The shortcut needs the first bone to exist. With bones {200, 0, 1, 2} and weights {1, 0.25,
  // 0.5, 0.25}, index 200 is outside the table, so the sum below runs over the other three.
  if (used > 0 && bones.Has(v.Bones[0]) && v.Weights[0] == 1.0f)
    return Matrix(bones.Matrices[v.Bones[0]], bones.Matrices[v.Bones[0]] + 12);
  bool first = true;
  for (int k = 0; k < used; ++k) {
    // A weight of 0 must skip its bone rather than multiply by it, since 0 times an infinite
    // matrix entry is NaN. The first entry is exempt and is multiplied even with weight 0.
    if ((k > 0 && v.Weights[k] == 0.0f) || !bones.Has(v.Bones[k])) continue;
    const float* b = bones.Matrices[v.Bones[k]];
    // The first bone found is assigned, not added to the zeros: +0 plus a product of -0 gives +0,
    // which has other bits. The bones are added in list order for the same reason, as float sums
    // depend on their order.
    for (int i = 0; i < 12; ++i) m[i] = first ? v.Weights[k] * b[i] : m[i] + v.Weights[k] * b[i];
    first = false;
  }
  return m;
}

// With w = 1 the translation column is added, as positions need; with w = 0 normals are turned and
// scaled but not moved. `out` must not overlap `in`, which is read again for each row.
void RefApply(const Matrix& m, const float in[3], float w, float out[3]) {
  for (int r = 0; r < 3; ++r)
    out[r] = m[4 * r] * in[0] + m[4 * r + 1] * in[1] + m[4 * r + 2] * in[2] + m[4 * r + 3] * w;
}

// ---- the source layouts, written from the layout table
void Put(std::vector<uint8_t>& bytes, size_t at, const void* value, size_t size) {
  std::memcpy(bytes.data() + at, value, size);
}

std::vector<uint8_t> WriteVertices(const std::vector<Vertex>& vertices, int type, int stride) {
  // The filler is not zero, so a read from a gap between the fields does not pass for an empty
  // weight or index.
  std::vector<uint8_t> bytes(vertices.size() * stride, 0xCD);
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vertex& v = vertices[i];
    const size_t at = i * stride;
    // Types 1 and 2 begin with their weights, so the position comes later: at 16 after four
    // floats, or at 48 in type 2, behind eight weights and the normal. The other types start with
    // the position and have the normal at 16.
    const int position = type == 1 ? 16 : type == 2 ? 48 : 0, normal = type == 1 || type == 2 ? 32 : 16;
    Put(bytes, at + position, v.Position, 12);
    Put(bytes, at + normal, v.Normal, 12);
    if (type == 1 || type == 2) {
      // Type 1 has four slots and type 2 eight. Slots the vertex does not fill get weight 0 and
      // index 0, so they must add nothing.
      for (int k = 0; k < 4 * type; ++k) {
        const float w = k < static_cast<int>(v.Weights.size()) ? v.Weights[k] : 0.0f;
        Put(bytes, at + 4 * k, &w, 4);
        // The index bytes fill the four bytes left after a 12-byte vector: slots 0 to 3 at 44,
        // slots 4 to 7 at 60. Slot 5 thus goes to byte 61. An index is cut to eight bits here, so
        // only 0 to 255 survive unchanged.
        bytes[at + (k < 4 ? 44 + k : 60 + k - 4)] =
            static_cast<uint8_t>(k < static_cast<int>(v.Bones.size()) ? v.Bones[k] : 0);
      }
    } else if (type == 3) {
      // Only the pairs that the stride holds.
      for (size_t k = 0; k < v.Bones.size() && 40 + 8 * k <= static_cast<size_t>(stride); ++k) {
        // Pair k ends at byte 40 + 8k, so a stride of 48 takes two pairs and one of 64 takes four.
        // The index is a signed 32-bit value, which lets -1 and -5 reach the skinning intact.
        const int32_t index = v.Bones[k];
        Put(bytes, at + 32 + 8 * k, &index, 4);
        Put(bytes, at + 36 + 8 * k, &v.Weights[k], 4);
      }
    }
  }
  return bytes;
}

// A block whose data starts 4 bytes past a 16-byte boundary, so that the
// skinning must round its start up.  Past the data lie pairs of bone 2 with
// weight 0.5, which a read past the last vertex would take up.
struct Unaligned {
  std::vector<uint8_t> Storage;
  // Points into Storage, so this object has to outlive every use of the pointer, and a copy would
  // still point into the first object's memory.
  void* Block;
  // The data begins 16 to 31 bytes into the storage, so of the 64 extra bytes at least 33 remain
  // behind it: room for four or more of the trailing pairs.
  explicit Unaligned(const std::vector<uint8_t>& bytes) : Storage(bytes.size() + 64) {
    uint8_t* base = Storage.data();
    const uintptr_t at = reinterpret_cast<uintptr_t>(base);
    // The added 16 bytes make room for Block in front of the data. If the storage is itself
    // aligned, the data starts at byte 16 and Block at byte 4, which rounds up to 16 again.
    uint8_t* aligned = base + (16 - at % 16) % 16 + 16;
    Block = aligned - 12;
    std::memcpy(aligned, bytes.data(), bytes.size());
    const int32_t index = 2;
    const float weight = 0.5f;
    for (uint8_t* pair = aligned + bytes.size(); pair + 8 <= base + Storage.size(); pair += 8) {
      std::memcpy(pair, &index, 4);
      std::memcpy(pair + 4, &weight, 4);
    }
  }
};

// Comparing bits is stricter than comparing floats: it tells +0 from -0 and lets no rounding
// difference through.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// The bone indices of types 1 and 2 count within the list's four-bone table, those of type 3
// within the frame's six matrices. MaxWeights and VertexSize shape the expected result only for
// type 3; the other types have a fixed stride.
struct SkinCase {
  const char* Name;
  int Type;
  std::vector<Vertex> Vertices;
  int MaxWeights = 4;
  int VertexSize = 0;  // type 3
  bool HasShape = false;
};

const float kInf = std::numeric_limits<float>::infinity();

std::vector<SkinCase> SkinCases() {
  const float p[3] = {0.7f, -1.3f, 2.1f}, n[3] = {0.3f, 0.9f, -0.1f};
  // `shift` moves the position and the normal, so the second vertex of a case differs from the
  // first and a wrong source or output stride shows up.
  auto V = [&](std::vector<int> bones, std::vector<float> weights, float shift = 0) {
    Vertex v{{p[0] + shift, p[1] - shift, p[2] + 2 * shift}, {n[0], n[1] + shift, n[2]}, bones, weights};
    return v;
  };
  return {
      {"four weights", 1, {V({0, 1, 2, 1}, {0.5f, 0.3f, 0.15f, 0.05f}), V({2, 0, 0, 0}, {0.7f, 0.3f, 0, 0}, 1)}},
      {"first weight exactly 1 uses one bone", 1, {V({1, 3, 0, 3}, {1.0f, 0.4f, 0.3f, 0.2f})}},
      {"weights of 0 leave their bone out", 1, {V({0, 3, 1, 3}, {0.6f, 0, 0.4f, 0})}},
      {"byte index outside the 54 entries skipped", 1, {V({0, 60, 1, 255}, {0.5f, 0.25f, 0.25f, 0.1f})}},
      {"byte index past the list's bones skipped", 1, {V({0, 4, 5, 1}, {0.5f, 0.25f, 0.125f, 0.125f})}},
      {"first bone outside the table", 1, {V({200, 0, 1, 2}, {1.0f, 0.25f, 0.5f, 0.25f})}},
      {"eight weights", 2, {V({0, 1, 2, 0, 1, 2, 0, 1}, {0.2f, 0.15f, 0.15f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, 0.5f)}},
      {"eight weights, index 54 skipped",
       2,
       {V({2, 1, 0, 1, 54, 2, 0, 1}, {0.2f, 0.15f, 0.15f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f})}},
      {"type 3 pairs", 3, {V({0, 4, 3}, {0.5f, 0.3f, 0.2f}), V({4, 2, 1, 0}, {0.1f, 0.2f, 0.3f, 0.4f}, 2)}, 4, 64},
      {"type 3 second index -1 stops", 3, {V({4, -1, 5, 1}, {0.5f, 0.5f, 0.5f, 0.5f})}, 4, 64},
      {"type 3 first weight exactly 1", 3, {V({3, 5, 2}, {1.0f, 0.5f, 0.5f})}, 3, 64},
      {"type 3 index outside BoneMatrices skipped", 3, {V({2, 6, -5, 1}, {0.5f, 0.2f, 0.2f, 0.1f})}, 4, 64},
      {"type 3 MaxWeights bounds the pairs", 3, {V({0, 1, 5, 3}, {0.4f, 0.3f, 0.2f, 0.1f})}, 2, 64},
      {"type 3 pairs bounded by the vertex size", 3, {V({0, 1, 5}, {0.4f, 0.3f, 0.2f})}, 8, 48},
      {"four weights from the shape copy", 1, {V({0, 1, 0, 0}, {0.5f, 0.5f, 0, 0})}, 4, 0, true},
  };
}

// Each case is written to bytes, skinned by the library and compared bit for bit with RefMatrix
// and RefApply, which work from the vertex structs and never read those bytes.
TEST(ModelSkinning, SkinsEveryLayoutAsTheWeightedSum) {
  const std::vector<Matrix> matrices = TestBones();
  // The frame holds six bone matrices; the one at 5 is infinite, so a weight
  // of 0 that reached it would make the result not finite.
  std::vector<Matrix> frameMatrices = matrices;
  frameMatrices[5] = Matrix(12, kInf);
  std::vector<float*> framePointers;
  for (Matrix& m : frameMatrices) framePointers.push_back(m.data());
  MDL_FRAME_BASE_RECORD frameBase{};
  frameBase.BoneMatrixCount = static_cast<int>(framePointers.size());
  MDL_FRAME_RECORD frame{};
  frame.Base = &frameBase;
  frame.BoneMatrices = framePointers.data();
  // Types 1 and 2 reach the frame's matrices through a four-bone table,
  // whose entry 3 is the infinite one.
  const int boneIndices[4] = {2, 0, 4, 5};
  for (const SkinCase& c : SkinCases()) {
    SCOPED_TRACE(c.Name);
    MDL_TRIANGLE_LIST_BASE_RECORD list{};
    list.VertexType = static_cast<uint16_t>(c.Type);
    list.VertexCount = static_cast<int>(c.Vertices.size());
    list.MaxWeights = c.MaxWeights;
    list.BoneCount = 4;
    list.BoneIndices = boneIndices;
    const int stride = c.Type == 1 ? 48 : c.Type == 2 ? 64 : c.VertexSize;
    list.VertexSize = static_cast<uint16_t>(stride);
    // The reference gets its matrices without the library's bone table. For types 1 and 2, entry 0
    // is frame matrix 2, so weights {0.6, 0, 0.4, 0} on bones {0, 3, 1, 3} give 0.6 of matrix 2
    // plus 0.4 of matrix 0.
    BoneSource bones;
    if (c.Type == 3) {
      for (float* m : framePointers) bones.Matrices.push_back(m);
    } else {
      for (int k : boneIndices) bones.Matrices.push_back(framePointers[k]);
    }
    // The shape copy holds the same records with positions moved.
    std::vector<Vertex> shaped = c.Vertices;
    // A shift of 10 is far beyond rounding, so taking vertices from the wrong copy cannot go
    // unnoticed.
    for (Vertex& v : shaped) v.Position[0] += 10.0f;
    Unaligned source(WriteVertices(c.Vertices, c.Type, stride)), shape(WriteVertices(shaped, c.Type, stride));
    list.VertexData.Block = source.Block;
    MDL_MESH_BASE_RECORD meshBase{};
    meshBase.HasShape = c.HasShape;
    MDL_TRIANGLE_LIST_RECORD record{};
    // The shape copy is attached in every case, also where HasShape is 0. Those cases therefore
    // also check that the copy is ignored unless the mesh has a shape.
    record.ShapePositions = shape.Block;

    const float* table[MDL_MAX_DRAW_MATRICES];
    const MDL_SKIN_LAYOUT layout = MDL_SkinLayout(&list);
    ASSERT_EQ(stride, layout.Stride);
    // Only the first 24 bytes of each output vertex are compared, position then normal. The wider
    // stride checks that the output advances by the given step and not by what was written.
    const int outStride = 44;
    std::vector<uint8_t> out(outStride * c.Vertices.size(), 0);
    // The null pointer and 0 stand where separate positions and their stride would go; without
    // them the positions come from the vertex records.
    MDL_SKIN_JOB job{MDL_SkinSourceVertices(&meshBase, &list, &record),
                     layout,
                     list.VertexCount,
                     c.Type == 3 ? MDL_FrameBoneSet(&frame) : MDL_BuildBoneTable(&frame, &list, table),
                     nullptr,
                     0,
                     out.data(),
                     outStride};
    MDL_SkinVertices(job);

    // The smaller of the two limits holds: MaxWeights 8 with a vertex size of 48 leaves (48 - 32)
    // / 8 = 2 pairs. The 8 for other types has no effect on the reference.
    const int pairs = c.Type == 3 ? std::min(c.MaxWeights, (c.VertexSize - 32) / 8) : 8;
    for (size_t i = 0; i < c.Vertices.size(); ++i) {
      const Vertex& v = c.HasShape ? shaped[i] : c.Vertices[i];
      const Matrix m = RefMatrix(v, bones, c.Type, pairs);
      float position[3], normal[3], got[6];
      RefApply(m, v.Position, 1.0f, position);
      RefApply(m, v.Normal, 0.0f, normal);
      std::memcpy(got, out.data() + i * outStride, sizeof got);
      for (int r = 0; r < 3; ++r) {
        // Equal bits alone would accept a NaN or infinity that both sides produced, so finiteness
        // is checked on its own.
        EXPECT_TRUE(std::isfinite(got[r])) << "vertex " << i;
        EXPECT_EQ(Bits(position[r]), Bits(got[r])) << "vertex " << i << " position " << r;
        EXPECT_EQ(Bits(normal[r]), Bits(got[3 + r])) << "vertex " << i << " normal " << r;
      }
    }
  }
}

TEST(ModelSkinning, SeparatePositionsReplaceTheRecordsPositions) {
  // Positions of three floats a vertex (a type-3 list's shape positions)
  // come in place of the records' own; the normals stay the records'.
  const std::vector<Matrix> matrices = TestBones();
  const float* set[6];
  for (int b = 0; b < 6; ++b) set[b] = matrices[b].data();
  const std::vector<Vertex> vertices = {{{1, 2, 3}, {0.5f, 0.25f, 1}, {0, 2}, {0.75f, 0.25f}},
                                        {{4, 5, 6}, {1, 0, 0.5f}, {3, 1}, {0.5f, 0.5f}}};
  const std::vector<float> positions = {-1.5f, 0.25f, 8, 3, -7, 0.125f};
  MDL_TRIANGLE_LIST_BASE_RECORD list{};
  list.VertexType = 3;
  list.VertexSize = 48;
  list.MaxWeights = 2;
  const std::vector<uint8_t> records = WriteVertices(vertices, 3, 48);
  std::vector<uint8_t> out(2 * 24);
  // Three strides differ here: 48 bytes for the records, 12 for the positions and 24 for the
  // packed output. Vertex 0 must come out as (-1.5, 0.25, 8) under 0.75 of bone 0 plus 0.25 of
  // bone 2, not as its record's (1, 2, 3).
  MDL_SkinVertices(MDL_SKIN_JOB{records.data(), MDL_SkinLayout(&list), 2, MDL_BONE_SET{set, 6},
                                reinterpret_cast<const uint8_t*>(positions.data()), 12, out.data(), 24});
  BoneSource bones;
  bones.Matrices.assign(set, set + 6);
  for (int i = 0; i < 2; ++i) {
    const Matrix m = RefMatrix(vertices[i], bones, 3, 2);
    float want[6], got[6];
    RefApply(m, &positions[3 * i], 1.0f, want);
    RefApply(m, vertices[i].Normal, 0.0f, want + 3);
    std::memcpy(got, out.data() + 24 * i, sizeof got);
    for (int r = 0; r < 6; ++r) EXPECT_EQ(Bits(want[r]), Bits(got[r])) << i << " " << r;
  }
}

TEST(ModelSkinning, FirstWeightOneIgnoresTheOtherBonesAndTypeThreeStopsAtMinusOne) {
  const std::vector<Matrix> bones = TestBones();
  const float* set[6];
  for (int b = 0; b < 6; ++b) set[b] = bones[b].data();
  MDL_TRIANGLE_LIST_BASE_RECORD list{};
  list.VertexType = 3;
  list.VertexSize = 64;
  list.MaxWeights = 4;
  const MDL_SKIN_LAYOUT layout = MDL_SkinLayout(&list);
  // The first vertex has usable bones and weights behind its -1, and the second has three more
  // behind its weight of 1, so reading on in either would change the matrix.
  const std::vector<uint8_t> bytes = WriteVertices({{{0, 0, 0}, {0, 0, 0}, {1, -1, 2, 3}, {0.25f, 0.5f, 0.5f, 0.5f}},
                                                    {{0, 0, 0}, {0, 0, 0}, {4, 2, 3, 0}, {1.0f, 0.5f, 0.5f, 0.5f}}},
                                                   3, 64);
  float m[12];
  MDL_BlendVertexMatrix(bytes.data(), layout, MDL_BONE_SET{set, 6}, m);
  // The lone weight of 0.25 is kept as it is: the result is a quarter of bone 1, not bone 1 scaled
  // back to full weight.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Bits(0.25f * bones[1][i]), Bits(m[i])) << i;
  MDL_BlendVertexMatrix(bytes.data() + 64, layout, MDL_BONE_SET{set, 6}, m);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Bits(bones[4][i]), Bits(m[i])) << i;
  // No bone left: all zero, so the vertex goes to the origin.
  MDL_BlendVertexMatrix(bytes.data(), layout, MDL_BONE_SET{set, 1}, m);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(0.0f, m[i]) << i;
}

TEST(ModelSkinning, LayoutsOfTheFourTypes) {
  struct Case {
    int Type, VertexSize, MaxWeights;
    MDL_SKIN_LAYOUT Want;
  };
  // Types 0, 1 and 2 get their stride from the type even though VertexSize is 0. For type 3 the
  // pair count is the smaller of MaxWeights and the room after byte 32, but not below 0: size 72
  // holds (72 - 32) / 8 = 5 pairs, size 56 three, size 20 none. An unknown type gives an all-zero
  // layout.
  const Case cases[] = {
      {0, 0, 0, {32, 0, 16, 0, {0, 0}, {0, 0}, 0, 0}},     {1, 0, 4, {48, 16, 32, 4, {0, 0}, {44, 0}, 0, 0}},
      {2, 0, 8, {64, 48, 32, 8, {0, 16}, {44, 60}, 0, 0}}, {3, 72, 5, {72, 0, 16, 0, {0, 0}, {0, 0}, 32, 5}},
      {3, 56, 5, {56, 0, 16, 0, {0, 0}, {0, 0}, 32, 3}},   {3, 20, 5, {20, 0, 16, 0, {0, 0}, {0, 0}, 32, 0}},
      {3, 64, -2, {64, 0, 16, 0, {0, 0}, {0, 0}, 32, 0}},  {4, 48, 4, {0, 0, 0, 0, {0, 0}, {0, 0}, 0, 0}},
  };
  for (const Case& c : cases) {
    MDL_TRIANGLE_LIST_BASE_RECORD list{};
    list.VertexType = static_cast<uint16_t>(c.Type);
    list.VertexSize = static_cast<uint16_t>(c.VertexSize);
    list.MaxWeights = c.MaxWeights;
    const MDL_SKIN_LAYOUT got = MDL_SkinLayout(&list);
    SCOPED_TRACE(testing::Message() << "type " << c.Type << " size " << c.VertexSize);
    EXPECT_EQ(c.Want.Stride, got.Stride);
    EXPECT_EQ(c.Want.Position, got.Position);
    EXPECT_EQ(c.Want.Normal, got.Normal);
    EXPECT_EQ(c.Want.WeightCount, got.WeightCount);
    EXPECT_EQ(c.Want.Weights[0], got.Weights[0]);
    EXPECT_EQ(c.Want.Weights[1], got.Weights[1]);
    EXPECT_EQ(c.Want.Indices[0], got.Indices[0]);
    EXPECT_EQ(c.Want.Indices[1], got.Indices[1]);
    EXPECT_EQ(c.Want.PairStart, got.PairStart);
    EXPECT_EQ(c.Want.PairCount, got.PairCount);
  }
}

TEST(ModelSkinning, BoneTableHoldsTheListsBonesInFiftyFourEntries) {
  std::vector<Matrix> matrices(60, Matrix(12, 0.0f));
  std::vector<float*> pointers;
  for (Matrix& m : matrices) pointers.push_back(m.data());
  MDL_FRAME_RECORD frame{};
  frame.BoneMatrices = pointers.data();
  std::vector<int> indices(60);
  // The indices run backwards, so entry k must be matrix 59 - k; a table that ignored BoneIndices
  // would hold matrix k instead.
  for (int k = 0; k < 60; ++k) indices[k] = 59 - k;
  MDL_TRIANGLE_LIST_BASE_RECORD list{};
  list.BoneIndices = indices.data();
  // The table starts uninitialised and is reused for each count, so the null entries expected past
  // the list's bones have to be written by the call itself.
  const float* table[MDL_MAX_DRAW_MATRICES];
  for (int count : {0, 3, 54, 60}) {
    list.BoneCount = count;
    const MDL_BONE_SET set = MDL_BuildBoneTable(&frame, &list, table);
    EXPECT_EQ(std::min(count, 54), set.Count);
    for (int k = 0; k < MDL_MAX_DRAW_MATRICES; ++k)
      EXPECT_EQ(k < count ? pointers[59 - k] : nullptr, set.Matrices[k]) << count << " " << k;
  }
}

TEST(ModelSkinning, RigidShapeCopyGivesItsPositions) {
  const std::vector<uint8_t> bytes =
      WriteVertices({{{1, 2, 3}, {0, 1, 0}, {}, {}}, {{-4, 5.5f, 6}, {1, 0, 0}, {}, {}}}, 0, 32);
  // Ten floats a vertex match the output stride of 40 bytes, so the second position belongs at
  // float 10. The -1 marks whatever the copy leaves untouched.
  std::vector<float> out(2 * 10, -1.0f);
  MDL_CopyShapePositions(bytes.data(), 2, reinterpret_cast<uint8_t*>(out.data()), 40);
  const float want[2][3] = {{1, 2, 3}, {-4, 5.5f, 6}};
  for (int i = 0; i < 2; ++i)
    for (int r = 0; r < 3; ++r) EXPECT_EQ(want[i][r], out[10 * i + r]);
  EXPECT_EQ(-1.0f, out[3]);  // the normal stays
}

TEST(ModelSkinning, AxisScaleFlag) {
  struct Case {
    float X, Y, Z;  // axis lengths
    int Want;
  };
  // The limit lies between 0.0004 and 0.0006 away from length 1, upwards and downwards, and a
  // single axis beyond it sets the flag.
  const Case cases[] = {{1, 1, 1, 0},       {1.0004f, 1, 1, 0}, {1, 0.9996f, 1, 0}, {1, 1, 1.0006f, 1},
                        {1, 0.9994f, 1, 1}, {2, 1, 1, 1},       {1, 1, 0.5f, 1}};
  for (const Case& c : cases) {
    // A rotation of 0.6 about z with the axis lengths as column scales.
    const float co = std::cos(0.6f), si = std::sin(0.6f);
    // Each axis is a column, so its length is taken down the rows. The translation 5, -7, 9 is
    // there to show that it plays no part.
    const float m[12] = {co * c.X, -si * c.Y, 0, 5, si * c.X, co * c.Y, 0, -7, 0, 0, c.Z, 9};
    EXPECT_EQ(c.Want, MDL_HasAxisScale(m)) << c.X << " " << c.Y << " " << c.Z;
  }
}

TEST(ModelSkinning, CopyMatricesPerCopyAndPerBone) {
  // Copies of three matrices each; the instance's matrix array has three.
  std::vector<float> copyMatrices(4 * 3 * 12);
  // Each float holds its own index, so a copied matrix tells where it came from: matrix 5 starts
  // with 60.
  for (size_t i = 0; i < copyMatrices.size(); ++i) copyMatrices[i] = static_cast<float>(i);
  std::vector<float> matrixArray(3 * 12, 0.0f);
  float outside[12] = {};
  // A bone's place within a copy follows from where its pointer lies in MatrixArray. The order is
  // mixed on purpose, and `outside` belongs to no place in it.
  float* boneMatrices[4] = {&matrixArray[2 * 12], &matrixArray[0], outside, &matrixArray[12]};
  MDL_BASE_RECORD base{};
  base.CopyMatrixStride = 3;
  base.CopyFrameOffset = 1;
  MDL_FRAME_RECORD frames[2]{};
  MDL_INSTANCE_RECORD model{};
  model.Base = &base;
  model.Frames = frames;
  model.MatrixArray = matrixArray.data();
  frames[1].BoneMatrices = boneMatrices;
  const int boneIndices[3] = {0, 1, 2};
  MDL_TRIANGLE_LIST_BASE_RECORD list{};
  list.BoneCount = 3;
  list.BoneIndices = boneIndices;
  // `place` counts matrices from the start of copyMatrices, across copies; -1 means the slot must
  // be all zero.
  auto Check = [&](const std::vector<float>& dest, int slot, int place) {
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(place < 0 ? 0.0f : copyMatrices[place * 12 + i], dest[slot * 12 + i]) << slot << " " << i;
  };
  // Rigid: frame 1 plus the offset 1 is matrix 2 of each copy.
  list.VertexType = 0;
  std::vector<float> dest(54 * 12, -1.0f);
  // The source starts at the second copy, so the two results are matrices 3 + 2 = 5 and 6 + 2 = 8,
  // one for each copy.
  ASSERT_EQ(2, MDL_WriteCopyMatrices(&model, &frames[1], &list, copyMatrices.data() + 3 * 12, 2, dest.data(), 54));
  Check(dest, 0, 3 + 2);
  Check(dest, 1, 6 + 2);
  // Skinned: bones 0, 1, 2 are matrices 2, 0 and one outside the array.
  list.VertexType = 1;
  ASSERT_EQ(6, MDL_WriteCopyMatrices(&model, &frames[1], &list, copyMatrices.data(), 2, dest.data(), 54));
  // Slots go copy by copy, and by bone within a copy. The bone outside the array still takes its
  // slot, filled with zeros, so later bones keep their numbers.
  const int want[6] = {2, 0, -1, 3 + 2, 3 + 0, -1};
  for (int slot = 0; slot < 6; ++slot) Check(dest, slot, want[slot]);
  // The destination holds what it can.
  std::vector<float> small(4 * 12, -1.0f);
  // Three copies of three bones would need nine slots. The return value is the number written,
  // here four, which ends in the middle of the second copy.
  EXPECT_EQ(4, MDL_WriteCopyMatrices(&model, &frames[1], &list, copyMatrices.data(), 3, small.data(), 4));
  EXPECT_EQ(0, MDL_WriteCopyMatrices(&model, &frames[1], &list, copyMatrices.data(), 0, small.data(), 4));
}

// ---- the outline

TEST(ModelOutline, PassRunsForToonMaterialsWithAWidth) {
  struct Case {
    int NoOutline, Type;
    float Width, DotWidth;
    bool Want;
  };
  // The pass needs type 1 or 2, NoOutline at 0 and one of the two widths large enough: a dot width
  // of 2 does with a width of 0. A value of 1e-6 in both is still too small, while 2e-6 in one is
  // enough.
  const Case cases[] = {{0, 1, 0.01f, 0, true},  {0, 2, 0, 2.0f, true},       {0, 0, 0.01f, 1, false},
                        {1, 1, 0.01f, 1, false}, {0, 1, 1e-6f, 1e-6f, false}, {0, 1, 2e-6f, 0, true},
                        {0, 3, 0.01f, 1, false}};
  for (const Case& c : cases) {
    MDL_MATERIAL_BASE_RECORD materialBase{c.Type};
    MDL_MATERIAL_RECORD material{};
    material.Base = &materialBase;
    material.OutlineWidth = c.Width;
    material.OutlineDotWidth = c.DotWidth;
    MDL_INSTANCE_RECORD model{};
    model.NoOutline = c.NoOutline;
    EXPECT_EQ(c.Want, MDL_OutlinePassRuns(&model, &material)) << c.NoOutline << " " << c.Type << " " << c.Width;
  }
}

TEST(ModelOutline, WidthFromTheProjectedDistance) {
  struct Case {
    float Width, DotWidth;
    double Distance, Want;
  };
  // Holding the float 0.01f in a double keeps its rounding error, so the expected products start
  // from the same number the function is given.
  const double w = 0.01f;
  // Where the step covers less than the dot width, the width grows by their ratio: 3 dots over 0.5
  // give six times 0.01. Distances near or at 0 give a factor of 1e7, where 2 / 5e-9 would be 4e8
  // and 2 / 0 infinite.
  const Case cases[] = {
      {0.01f, 0, 0.005, w * 1.125 / 0.005},      // 225 times: taken as 1.125 dots
      {0.01f, 5e-8f, 0.005, w * 1.125 / 0.005},  // below 1e-7 too
      {0.01f, 3, 0.5, w * 3 / 0.5},
      {0.01f, 0, 1.125, w},  // dot width equal to the distance: unchanged
      {0.01f, 0, 4, w},
      {0.01f, 2, 5e-9, w * 1e7},
      {0.01f, 2, 0, w * 1e7},
  };
  for (const Case& c : cases) {
    const float got = MDL_OutlineWidthFromDistance(c.Width, c.DotWidth, c.Distance);
    EXPECT_EQ(static_cast<float>(c.Want), got) << c.DotWidth << " " << c.Distance;
  }
  EXPECT_FLOAT_EQ(225.0f * 0.01f, MDL_OutlineWidthFromDistance(0.01f, 0, 0.005));
}

class ModelOutlineScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, ResetToBackTarget3D(640, 480)); }
  void TearDown() override { Graphics_ResetSettings(); }
  // An ASSERT that fails in here leaves only this helper; the calling test is marked as failed but
  // runs on.
  static void LookAt(VECTOR_D eye, VECTOR_D at) {
    const VECTOR_D up{0, 1, 0};
    ASSERT_EQ(0, SetCameraLookAtD(&eye, &at, &up));
  }
  // The screen distance of a step of `width` along the camera's right axis
  // (up x forward, as a left-handed camera has it) from the point.
  static double StepOnScreen(VECTOR_D from, VECTOR_D eye, VECTOR_D at, double width) {
    const double fx = at.x - eye.x, fy = at.y - eye.y, fz = at.z - eye.z;
    // The height difference drops out of the cross product, so tilting the camera does not change
    // the axis. Eye and target must differ in x or z, or the length below is 0. Looking along +x
    // gives the axis (0, 0, -1).
    double rx = fz, rz = -fx;  // (0, 1, 0) x forward
    const double length = std::sqrt(rx * rx + rz * rz);
    rx /= length;
    rz /= length;
    (void)fy;
    const VECTOR_D to{from.x + width * rx, from.y, from.z + width * rz};
    // Projects through the camera currently set, so LookAt must come first with the same eye and
    // target. A step along the right axis shows on screen as a change in x, and the sign is
    // dropped.
    return std::fabs(ProjectWorldPosition(from).x - ProjectWorldPosition(to).x);
  }
};

TEST_F(ModelOutlineScreenTest, MeasuresAlongTheCameraHorizontalAxis) {
  MDL_MATERIAL_BASE_RECORD toon{1};
  MDL_MATERIAL_RECORD material{};
  material.Base = &toon;
  MDL_FRAME_RECORD frame{};
  frame.WorldMatrix[0][0] = frame.WorldMatrix[1][1] = frame.WorldMatrix[2][2] = 1;
  // The last column places the frame at (3, 4, 5), the same point as `origin`, which StepOnScreen
  // measures from. The two must stay equal for the distances to match.
  frame.WorldMatrix[0][3] = 3;
  frame.WorldMatrix[1][3] = 4;
  frame.WorldMatrix[2][3] = 5;
  const VECTOR_D origin{3, 4, 5};
  struct Case {
    VECTOR_D Eye;
    float Width, DotWidth;
  };
  const Case cases[] = {
      {{3, 4, -100}, 2.0f, 0},   // wide enough: unchanged
      {{3, 4, -100}, 0.01f, 0},  // widened
      {{90, 4, 40}, 0.05f, 3},   // camera turned: its right axis is not x
      {{90, 4, 40}, 0.005f, 3},  // and widened
      {{-50, 4, 5}, 0.002f, 0},  // looking along +x: the step is along z
  };
  for (const Case& c : cases) {
    LookAt(c.Eye, origin);
    material.OutlineWidth = c.Width;
    material.OutlineDotWidth = c.DotWidth;
    const double distance = StepOnScreen(origin, c.Eye, origin, c.Width);
    // Guards the comparison below: with a step that projects to almost nothing, the expected width
    // would come from the fixed factor for tiny distances and say nothing about the axis.
    ASSERT_GT(distance, 1e-6);
    EXPECT_EQ(MDL_OutlineWidthFromDistance(c.Width, c.DotWidth, distance), MDL_OutlineScreenWidth(&frame, &material))
        << c.Eye.x << " " << c.Eye.z;
  }
}

TEST_F(ModelOutlineScreenTest, HundredthProjectingToHalfAHundredthPixelIsScaledBy225) {
  MDL_MATERIAL_BASE_RECORD toon{1};
  MDL_MATERIAL_RECORD material{};
  material.Base = &toon;
  material.OutlineWidth = 0.01f;
  // The zeroed world matrix puts the frame's translation at the origin, where the step is
  // measured.
  MDL_FRAME_RECORD frame{};
  const VECTOR_D origin{0, 0, 0};
  // Perspective: the step shrinks as 1 / distance; put the camera where
  // 0.01 covers 0.005 pixels.
  g_DrawState.Projection.Kind = 0;
  // Kind was assigned directly, so the projection is rebuilt before anything is measured through
  // it.
  RebuildProjection();
  LookAt({0, 0, -100}, origin);
  const double near = StepOnScreen(origin, {0, 0, -100}, origin, 0.01);
  // If the step covered 0.05 pixels from 100 away, the camera would have to move to 100 * 0.05 /
  // 0.005 = 1000.
  const double far = 100 * near / 0.005;
  LookAt({0, 0, -far}, origin);
  EXPECT_NEAR(0.005, StepOnScreen(origin, {0, 0, -far}, origin, 0.01), 1e-6);
  // The dot width is 0 and so counts as 1.125 dots: 1.125 / 0.005 = 225, which makes the width
  // 2.25. The tolerance is there because the camera distance meets 0.005 pixels only
  // approximately.
  EXPECT_NEAR(0.01 * 225, MDL_OutlineScreenWidth(&frame, &material), 1e-3);
}

}  // namespace

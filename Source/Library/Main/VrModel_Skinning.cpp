// The processor skinning of model triangle lists, the 3x4 matrix rule, the
// matrices of copy draws and the outline width.
#include "Source/Library/Main/VrModel_Skinning.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"

namespace ViRer {

namespace {

// Skins vertices on the processor by blending the bones of each vertex into one 3x4 matrix and
// applying it to position and normal. MDL_SkinLayout describes the vertex record,
// MDL_BuildBoneTable or MDL_FrameBoneSet supplies the bones, and MDL_SkinVertices runs the loop
// that suits the layout. A matrix is 12 floats, row by row, with the translation at the end of
// each row. Other functions here gather matrices for copy draws and widen outlines that would be
// too thin on screen.
constexpr int kMatrixFloats = 12;

float ReadFloat(const BYTE* at) {
  float value;
  // Copied bytewise, so the address needs no alignment and no aliasing rule is broken.
  std::memcpy(&value, at, sizeof value);
  return value;
}

int32_t ReadInt(const BYTE* at) {
  int32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

const float* BoneAt(const MDL_BONE_SET& bones, int64_t index) {
  // An index out of range gives null, which the blends treat as a bone left out.
  return index >= 0 && index < bones.Count ? bones.Matrices[index] : nullptr;
}

void CopyMatrix(float out[12], const float* bone) { std::memcpy(out, bone, kMatrixFloats * sizeof(float)); }

void ScaleMatrix(float out[12], float weight, const float* bone) {
  for (int i = 0; i < kMatrixFloats; ++i) out[i] = weight * bone[i];
}

void AddScaledMatrix(float out[12], float weight, const float* bone) {
  for (int i = 0; i < kMatrixFloats; ++i) out[i] = out[i] + weight * bone[i];
}

// The weighted sum of the bones a vertex names, pair by pair: the first
// pair kept sets the sum, the later ones add to it.  Reader gives pair k's
// bone (null when left out) and weight, and whether pair k ends the list.
template <typename Reader>
[[gnu::always_inline]] inline void BlendPairs(const Reader& read, int count, float out[12]) {
  int k = 0;
  float w = 0;
  const float* m = nullptr;
  if (count > 0) {
    m = read.First(w);
    // A first weight of exactly 1 takes the bone as it is and does not read the remaining pairs.
    if (m && w == 1.0f) return CopyMatrix(out, m);
    k = 1;
  }
  // When the first pair has no bone, the search goes on to the first later pair that has one, and
  // that pair sets the sum.
  for (; !m && k < count; ++k)
    if (read.Further(k, w, m)) break;
  // With no usable bone the matrix is all zero, so the vertex lands on the origin.
  if (!m) {
    std::memset(out, 0, kMatrixFloats * sizeof(float));
    return;
  }
  // Weights are used as given and not normalised: 0.75 and 0.25 on bones with x translations 4 and
  // 8 give 3 + 2 = 5, but weights adding to 0.5 would halve the whole matrix.
  ScaleMatrix(out, w, m);
  for (; k < count; ++k) {
    if (read.Further(k, w, m)) break;
    if (m) AddScaledMatrix(out, w, m);
  }
}

// Types 1 and 2: float weights, byte bone indices in groups of four.
struct ByteIndexedPairs {
  const BYTE* Vertex;
  const MDL_SKIN_LAYOUT& Layout;
  const MDL_BONE_SET& Bones;
  const float* First(float& w) const {
    w = ReadFloat(Vertex + Layout.Weights[0]);
    return BoneAt(Bones, Vertex[Layout.Indices[0]]);
  }
  bool Further(int k, float& w, const float*& m) const {
    // Pair 5 is the second entry of the second group: its weight is at Weights[1] + 4 and its bone
    // byte at Indices[1] + 1.
    w = ReadFloat(Vertex + Layout.Weights[k / 4] + 4 * (k % 4));
    // A further pair of weight 0 is left out without looking up its bone.
    m = w == 0.0f ? nullptr : BoneAt(Bones, Vertex[Layout.Indices[k / 4] + k % 4]);
    // These types have a fixed number of pairs and no end mark.
    return false;
  }
};

// Type 3: (index, weight) pairs; a further index of -1 ends them.
struct IndexWeightPairs {
  const BYTE* Pairs;
  const MDL_BONE_SET& Bones;
  const float* First(float& w) const {
    w = ReadFloat(Pairs + 4);
    // An index of -1 does not end the list here; it only gives no bone, and the later pairs are
    // still looked at.
    return BoneAt(Bones, ReadInt(Pairs));
  }
  bool Further(int k, float& w, const float*& m) const {
    const int32_t index = ReadInt(Pairs + 8 * k);
    if (index == -1) return true;
    w = ReadFloat(Pairs + 8 * k + 4);
    m = w == 0.0f ? nullptr : BoneAt(Bones, index);
    return false;
  }
};

// The three ways a layout keeps its weights.
struct RigidBlend {
  static void Blend(const BYTE*, const MDL_SKIN_LAYOUT&, const MDL_BONE_SET& bones, float out[12]) {
    // Every vertex follows bone 0 of the set, so the vertex record is not read.
    if (const float* m0 = BoneAt(bones, 0)) return CopyMatrix(out, m0);
    std::memset(out, 0, kMatrixFloats * sizeof(float));
  }
};
struct ByteIndexedBlend {
  [[gnu::always_inline]] static void Blend(const BYTE* vertex, const MDL_SKIN_LAYOUT& layout, const MDL_BONE_SET& bones,
                                           float out[12]) {
    BlendPairs(ByteIndexedPairs{vertex, layout, bones}, layout.WeightCount, out);
  }
};
struct PairedBlend {
  [[gnu::always_inline]] static void Blend(const BYTE* vertex, const MDL_SKIN_LAYOUT& layout, const MDL_BONE_SET& bones,
                                           float out[12]) {
    BlendPairs(IndexWeightPairs{vertex + layout.PairStart, bones}, layout.PairCount, out);
  }
};

// r = m[r][0]*x + m[r][1]*y + m[r][2]*z (+ m[r][3] for a point), read and
// written a float at a time.
[[gnu::always_inline]] inline void Apply34(const float m[12], const BYTE* in, bool point, BYTE* out) {
  // All three inputs are read before the first write, so input and output may be the same address.
  const float x = ReadFloat(in), y = ReadFloat(in + 4), z = ReadFloat(in + 8);
#pragma GCC unroll 3
  for (int r = 0; r < 3; ++r) {
    const float* row = m + 4 * r;
    const float sum = row[0] * x + row[1] * y + row[2] * z;
    // A direction leaves out the translation, so moving a bone does not change its normals.
    const float value = point ? sum + row[3] : sum;
    std::memcpy(out + 4 * r, &value, sizeof value);
  }
}

// The job's fields are taken into locals: the output is written as bytes,
// which could otherwise alias them and make every vertex read them again.
template <typename Kind>
void SkinLoop(const MDL_SKIN_JOB& job) {
  const MDL_SKIN_LAYOUT layout = job.Layout;
  const MDL_BONE_SET bones = job.Bones;
  const BYTE* const source = job.Source;
  BYTE* const outStart = job.Out;
  const size_t stride = layout.Stride, outStride = job.OutStride;
  const int count = job.VertexCount;
  // A job can bring positions of its own, with their own stride; weights, bone indices and normals
  // still come from the source records.
  const BYTE* positions = job.Positions ? job.Positions : source + layout.Position;
  const size_t positionStride = job.Positions ? job.PositionStride : layout.Stride;
  for (int i = 0; i < count; ++i) {
    const BYTE* vertex = source + i * stride;
    float m[kMatrixFloats];
    Kind::Blend(vertex, layout, bones, m);
    BYTE* target = outStart + i * outStride;
    Apply34(m, positions + i * positionStride, true, target);
    // The normal goes right behind the 12 bytes of the position, so each output vertex takes 24
    // bytes. It is not normalised, so a scaled bone changes its length.
    Apply34(m, vertex + layout.Normal, false, target + 12);
  }
}

}  // namespace

// The fixed layouts of types 0 to 2: stride, position, normal, weight
// count, weight offsets, bone-index offsets.
constexpr MDL_SKIN_LAYOUT kFixedLayouts[3] = {
    {32, 0, 16, 0, {0, 0}, {0, 0}, 0, 0},
    {48, 16, 32, 4, {0, 0}, {44, 0}, 0, 0},
    {64, 48, 32, 8, {0, 16}, {44, 60}, 0, 0},
};

MDL_SKIN_LAYOUT MDL_SkinLayout(const MDL_TRIANGLE_LIST_BASE_RECORD* list) {
  MDL_SKIN_LAYOUT layout{};
  switch (list->VertexType) {
    case 0:
    case 1:
    case 2: layout = kFixedLayouts[list->VertexType]; break;
    case 3: {
      layout.Stride = list->VertexSize;
      layout.Position = 0;
      layout.Normal = 16;
      layout.PairStart = 32;
      // Each pair takes 8 bytes after the first 32, so a 56-byte record holds 3 pairs. A
      // MaxWeights of 4 is then cut to 3, which keeps the blend from reading into the next vertex.
      const int held = list->VertexSize > 32 ? (list->VertexSize - 32) / 8 : 0;
      layout.PairCount = list->MaxWeights < held ? list->MaxWeights : held;
      if (layout.PairCount < 0) layout.PairCount = 0;
      break;
    }
    // An unknown type keeps the zeroed layout, with no weights and a stride of 0.
    default: break;
  }
  return layout;
}

MDL_BONE_SET MDL_BuildBoneTable(const MDL_FRAME_RECORD* frame, const MDL_TRIANGLE_LIST_BASE_RECORD* list,
                                const float* table[MDL_MAX_DRAW_MATRICES]) {
  int count = list->BoneCount < MDL_MAX_DRAW_MATRICES ? list->BoneCount : MDL_MAX_DRAW_MATRICES;
  if (count < 0) count = 0;
  // Vertices name bones by their place in the list, and BoneIndices turns that place into one of
  // the frame's matrices.
  for (int k = 0; k < count; ++k) table[k] = frame->BoneMatrices[list->BoneIndices[k]];
  for (int k = count; k < MDL_MAX_DRAW_MATRICES; ++k) table[k] = nullptr;
  // The set points into the caller's table and does not copy it, so the table must live as long as
  // the set is used.
  return MDL_BONE_SET{table, count};
}

MDL_BONE_SET MDL_FrameBoneSet(const MDL_FRAME_RECORD* frame) {
  // Here indices refer straight to the frame's bones. A frame without matrices gets a count of 0,
  // so no lookup touches the null array.
  return MDL_BONE_SET{frame->BoneMatrices, frame->BoneMatrices ? frame->Base->BoneMatrixCount : 0};
}

const BYTE* MDL_AlignVertexStart(const void* data) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(data);
  // The outer remainder turns a step of 16 into 0 for an aligned address; an address 4 past a
  // boundary moves on by 12.
  return static_cast<const BYTE*>(data) + ((16 - at % 16) % 16);
}

const BYTE* MDL_SkinSourceVertices(const MDL_MESH_BASE_RECORD* meshBase, const MDL_TRIANGLE_LIST_BASE_RECORD* list,
                                   const MDL_TRIANGLE_LIST_RECORD* record) {
  // A mesh with shapes is skinned from the instance's own vertices and not the base's, so record
  // must be given for it.
  const void* data = meshBase->HasShape ? record->ShapePositions : list->VertexData.Block;
  return data ? MDL_AlignVertexStart(data) : nullptr;
}

void MDL_BlendVertexMatrix(const BYTE* vertex, const MDL_SKIN_LAYOUT& layout, const MDL_BONE_SET& bones,
                           float out[12]) {
  // PairStart is tested first: it is nonzero only for type 3, whose WeightCount stays 0 and would
  // otherwise pass for rigid.
  if (layout.PairStart != 0) {
    PairedBlend::Blend(vertex, layout, bones, out);
  } else if (layout.WeightCount != 0) {
    ByteIndexedBlend::Blend(vertex, layout, bones, out);
  } else {
    RigidBlend::Blend(vertex, layout, bones, out);
  }
}

void MDL_TransformPoint34(const float m[12], const float in[3], float out[3]) {
  Apply34(m, reinterpret_cast<const BYTE*>(in), true, reinterpret_cast<BYTE*>(out));
}

void MDL_TransformDirection34(const float m[12], const float in[3], float out[3]) {
  Apply34(m, reinterpret_cast<const BYTE*>(in), false, reinterpret_cast<BYTE*>(out));
}

void MDL_SkinVertices(const MDL_SKIN_JOB& job) {
  // The kind is chosen once per job, so the loop itself does not branch on the layout for each
  // vertex.
  if (job.Layout.PairStart != 0) {
    SkinLoop<PairedBlend>(job);
  } else if (job.Layout.WeightCount != 0) {
    SkinLoop<ByteIndexedBlend>(job);
  } else {
    SkinLoop<RigidBlend>(job);
  }
}

// Source records are 32 bytes apart and only the leading position is taken; the other bytes of
// each output vertex stay untouched.
void MDL_CopyShapePositions(const BYTE* source, int count, BYTE* out, int outStride) {
  for (int i = 0; i < count; ++i)
    std::memcpy(out + static_cast<size_t>(i) * outStride, source + static_cast<size_t>(i) * 32, 3 * sizeof(float));
}

int MDL_HasAxisScale(const float m[12]) {
  for (int c = 0; c < 3; ++c) {
    const float x = m[c], y = m[4 + c], z = m[8 + c];
    // The squared length of a column is the scale of that axis squared: a scale of 1.01 gives
    // 1.0201 and counts as scaled, while rounding error within 0.001 does not.
    const float squared = x * x + y * y + z * z;
    if (squared < 0.999f || squared > 1.001f) return 1;
  }
  return 0;
}

int MDL_WriteCopyMatrices(const MDL_INSTANCE_RECORD* model, const MDL_FRAME_RECORD* frame,
                          const MDL_TRIANGLE_LIST_BASE_RECORD* list, const float* source, int copies, float* dest,
                          int capacity) {
  const MDL_BASE_RECORD* base = model->Base;
  const int stride = base->CopyMatrixStride;
  const bool rigid = list->VertexType == 0;
  const int perCopy = rigid ? 1 : list->BoneCount;
  const int64_t frameMatrix = static_cast<int64_t>(frame - model->Frames) + base->CopyFrameOffset;
  int written = 0;
  for (int copy = 0; copy < copies; ++copy) {
    const float* block = source + static_cast<int64_t>(copy) * stride * kMatrixFloats;
    // The capacity can end the work inside a copy: 4 copies of 3 bones with room for 10 write
    // three whole copies and one matrix of the fourth. The return value is the number written.
    for (int k = 0; k < perCopy && written < capacity; ++k, ++written) {
      // A bone's place is its distance from MatrixArray in matrices: 36 floats on is place 3. This
      // holds only for bone pointers into that array.
      const int64_t place =
          rigid ? frameMatrix : (frame->BoneMatrices[list->BoneIndices[k]] - model->MatrixArray) / kMatrixFloats;
      float* to = dest + static_cast<int64_t>(written) * kMatrixFloats;
      if (place >= 0 && place < stride) {
        std::memcpy(to, block + place * kMatrixFloats, kMatrixFloats * sizeof(float));
      } else {
        // A matrix outside the copy's block becomes zero but still takes its slot, so the ones
        // after it keep their places.
        std::memset(to, 0, kMatrixFloats * sizeof(float));
      }
    }
  }
  return written;
}

bool MDL_OutlinePassRuns(const MDL_INSTANCE_RECORD* model, const MDL_MATERIAL_RECORD* material) {
  if (model->NoOutline != 0) return false;
  const int type = material->Base->Type;
  if (type != 1 && type != 2) return false;
  return material->OutlineWidth > 1e-6f || material->OutlineDotWidth > 1e-6f;
}

float MDL_OutlineWidthFromDistance(float outlineWidth, float dotWidth, double distance) {
  // The dot width is the least width wanted on screen, with 1.125 used when none is set. An
  // outline of width 0.5 that measures 0.5 on screen with a dot width of 2 grows to 0.5 * 2 / 0.5
  // = 2.
  const double dot = dotWidth < 1e-7f ? 1.125 : dotWidth;
  if (dot <= distance) return outlineWidth;
  // A distance close to 0 would make the division blow up, so a fixed factor is used instead.
  if (distance < 1e-8) return static_cast<float>(outlineWidth * 1e7);
  return static_cast<float>(outlineWidth * dot / distance);
}

float MDL_OutlineScreenWidth(const MDL_FRAME_RECORD* frame, const MDL_MATERIAL_RECORD* material) {
  const MATRIX_D& view = g_DrawState.Transform.View;
  const double width = material->OutlineWidth;
  const VECTOR_D origin{frame->WorldMatrix[0][3], frame->WorldMatrix[1][3], frame->WorldMatrix[2][3]};
  // The view's first column is the camera's horizontal axis in world space.
  const VECTOR_D aside{origin.x + width * view.m[0][0], origin.y + width * view.m[1][0],
                       origin.z + width * view.m[2][0]};
  // The outline's size on screen is the horizontal gap between the frame's origin and a point one
  // outline width aside. It is measured once at the origin, so the whole frame shares one width
  // whatever the depth of its vertices.
  const double distance = std::fabs(ProjectWorldPosition(origin).x - ProjectWorldPosition(aside).x);
  return MDL_OutlineWidthFromDistance(material->OutlineWidth, material->OutlineDotWidth, distance);
}

}  // namespace ViRer

// The processor skinning of model triangle lists, the 3x4 matrix rule, the
// matrices of copy draws and the outline width.
#include "Source/Library/Main/VrModel_Skinning.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"

namespace ViRer {

namespace {

constexpr int kMatrixFloats = 12;

float ReadFloat(const BYTE* at) {
  float value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

int32_t ReadInt(const BYTE* at) {
  int32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

void WriteFloats3(BYTE* at, const float value[3]) { std::memcpy(at, value, 3 * sizeof(float)); }

void ReadFloats3(const BYTE* at, float value[3]) { std::memcpy(value, at, 3 * sizeof(float)); }

const float* BoneAt(const MDL_BONE_SET& bones, int64_t index) {
  return index >= 0 && index < bones.Count ? bones.Matrices[index] : nullptr;
}

// The weighted sum of the bones a vertex names, pair by pair; the first
// pair kept sets the sum, the later ones add to it.
struct BlendSum {
  float* M;
  bool Any = false;
  void Add(float weight, const float* bone) {
    if (!Any) {
      for (int i = 0; i < kMatrixFloats; ++i) M[i] = weight * bone[i];
      Any = true;
      return;
    }
    for (int i = 0; i < kMatrixFloats; ++i) M[i] = M[i] + weight * bone[i];
  }
  void Finish() {
    if (!Any) std::memset(M, 0, kMatrixFloats * sizeof(float));
  }
};

// Types 1 and 2: the first weight and bone, then the further ones.
void BlendByteIndexed(const BYTE* vertex, const MDL_SKIN_LAYOUT& layout, const MDL_BONE_SET& bones, float out[12]) {
  const float w0 = ReadFloat(vertex + layout.Weights[0]);
  const float* m0 = BoneAt(bones, vertex[layout.Indices[0]]);
  if (m0 && w0 == 1.0f) {
    std::memcpy(out, m0, kMatrixFloats * sizeof(float));
    return;
  }
  BlendSum sum{out};
  if (m0) sum.Add(w0, m0);
  for (int k = 1; k < layout.WeightCount; ++k) {
    const float w = ReadFloat(vertex + layout.Weights[k / 4] + 4 * (k % 4));
    if (w == 0.0f) continue;
    const float* m = BoneAt(bones, vertex[layout.Indices[k / 4] + k % 4]);
    if (m) sum.Add(w, m);
  }
  sum.Finish();
}

// Type 3: (index, weight) pairs; a further index of -1 ends them.
void BlendPaired(const BYTE* vertex, const MDL_SKIN_LAYOUT& layout, const MDL_BONE_SET& bones, float out[12]) {
  BlendSum sum{out};
  const BYTE* pair = vertex + layout.PairStart;
  if (layout.PairCount > 0) {
    const float w0 = ReadFloat(pair + 4);
    const float* m0 = BoneAt(bones, ReadInt(pair));
    if (m0 && w0 == 1.0f) {
      std::memcpy(out, m0, kMatrixFloats * sizeof(float));
      return;
    }
    if (m0) sum.Add(w0, m0);
  }
  for (int k = 1; k < layout.PairCount; ++k) {
    pair += 8;
    const int32_t index = ReadInt(pair);
    if (index == -1) break;
    const float w = ReadFloat(pair + 4);
    if (w == 0.0f) continue;
    const float* m = BoneAt(bones, index);
    if (m) sum.Add(w, m);
  }
  sum.Finish();
}

}  // namespace

MDL_SKIN_LAYOUT MDL_SkinLayout(const MDL_TRIANGLE_LIST_BASE_RECORD* list) {
  MDL_SKIN_LAYOUT layout{};
  switch (list->VertexType) {
    case 0:
      layout.Stride = 32;
      layout.Position = 0;
      layout.Normal = 16;
      break;
    case 1:
      layout.Stride = 48;
      layout.Position = 16;
      layout.Normal = 32;
      layout.WeightCount = 4;
      layout.Weights[0] = 0;
      layout.Indices[0] = 44;
      break;
    case 2:
      layout.Stride = 64;
      layout.Position = 48;
      layout.Normal = 32;
      layout.WeightCount = 8;
      layout.Weights[0] = 0;
      layout.Weights[1] = 16;
      layout.Indices[0] = 44;
      layout.Indices[1] = 60;
      break;
    case 3: {
      layout.Stride = list->VertexSize;
      layout.Position = 0;
      layout.Normal = 16;
      layout.PairStart = 32;
      const int held = list->VertexSize > 32 ? (list->VertexSize - 32) / 8 : 0;
      layout.PairCount = list->MaxWeights < held ? list->MaxWeights : held;
      if (layout.PairCount < 0) layout.PairCount = 0;
      break;
    }
    default: break;
  }
  return layout;
}

MDL_BONE_SET MDL_BuildBoneTable(const MDL_FRAME_RECORD* frame, const MDL_TRIANGLE_LIST_BASE_RECORD* list,
                                const float* table[MDL_MAX_DRAW_MATRICES]) {
  int count = list->BoneCount < MDL_MAX_DRAW_MATRICES ? list->BoneCount : MDL_MAX_DRAW_MATRICES;
  if (count < 0) count = 0;
  for (int k = 0; k < count; ++k) table[k] = frame->BoneMatrices[list->BoneIndices[k]];
  for (int k = count; k < MDL_MAX_DRAW_MATRICES; ++k) table[k] = nullptr;
  return MDL_BONE_SET{table, count};
}

MDL_BONE_SET MDL_FrameBoneSet(const MDL_FRAME_RECORD* frame) {
  return MDL_BONE_SET{frame->BoneMatrices, frame->BoneMatrices ? frame->Base->BoneMatrixCount : 0};
}

const BYTE* MDL_AlignVertexStart(const void* data) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(data);
  return static_cast<const BYTE*>(data) + ((16 - at % 16) % 16);
}

const BYTE* MDL_SkinSourceVertices(const MDL_MESH_BASE_RECORD* meshBase, const MDL_TRIANGLE_LIST_BASE_RECORD* list,
                                   const MDL_TRIANGLE_LIST_RECORD* record) {
  const void* data = meshBase->HasShape ? record->ShapePositions : list->VertexData.Block;
  return data ? MDL_AlignVertexStart(data) : nullptr;
}

void MDL_BlendVertexMatrix(const BYTE* vertex, const MDL_SKIN_LAYOUT& layout, const MDL_BONE_SET& bones,
                           float out[12]) {
  if (layout.PairStart != 0) {
    BlendPaired(vertex, layout, bones, out);
  } else if (layout.WeightCount != 0) {
    BlendByteIndexed(vertex, layout, bones, out);
  } else {
    const float* m0 = BoneAt(bones, 0);
    if (m0) {
      std::memcpy(out, m0, kMatrixFloats * sizeof(float));
    } else {
      std::memset(out, 0, kMatrixFloats * sizeof(float));
    }
  }
}

void MDL_TransformPoint34(const float m[12], const float in[3], float out[3]) {
  for (int r = 0; r < 3; ++r) {
    const float* row = m + 4 * r;
    out[r] = row[0] * in[0] + row[1] * in[1] + row[2] * in[2] + row[3];
  }
}

void MDL_TransformDirection34(const float m[12], const float in[3], float out[3]) {
  for (int r = 0; r < 3; ++r) {
    const float* row = m + 4 * r;
    out[r] = row[0] * in[0] + row[1] * in[1] + row[2] * in[2];
  }
}

void MDL_SkinVertices(const MDL_SKIN_JOB& job) {
  const MDL_SKIN_LAYOUT& layout = job.Layout;
  const BYTE* positions = job.Positions ? job.Positions : job.Source + layout.Position;
  const int positionStride = job.Positions ? job.PositionStride : layout.Stride;
  for (int i = 0; i < job.VertexCount; ++i) {
    const BYTE* vertex = job.Source + static_cast<size_t>(i) * layout.Stride;
    float m[kMatrixFloats], in[3], out[3];
    MDL_BlendVertexMatrix(vertex, layout, job.Bones, m);
    BYTE* target = job.Out + static_cast<size_t>(i) * job.OutStride;
    ReadFloats3(positions + static_cast<size_t>(i) * positionStride, in);
    MDL_TransformPoint34(m, in, out);
    WriteFloats3(target, out);
    ReadFloats3(vertex + layout.Normal, in);
    MDL_TransformDirection34(m, in, out);
    WriteFloats3(target + 12, out);
  }
}

void MDL_CopyShapePositions(const BYTE* source, int count, BYTE* out, int outStride) {
  for (int i = 0; i < count; ++i)
    std::memcpy(out + static_cast<size_t>(i) * outStride, source + static_cast<size_t>(i) * 32, 3 * sizeof(float));
}

int MDL_HasAxisScale(const float m[12]) {
  for (int c = 0; c < 3; ++c) {
    const float x = m[c], y = m[4 + c], z = m[8 + c];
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
    for (int k = 0; k < perCopy && written < capacity; ++k, ++written) {
      const int64_t place =
          rigid ? frameMatrix : (frame->BoneMatrices[list->BoneIndices[k]] - model->MatrixArray) / kMatrixFloats;
      float* to = dest + static_cast<int64_t>(written) * kMatrixFloats;
      if (place >= 0 && place < stride) {
        std::memcpy(to, block + place * kMatrixFloats, kMatrixFloats * sizeof(float));
      } else {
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
  const double dot = dotWidth < 1e-7f ? 1.125 : dotWidth;
  if (dot <= distance) return outlineWidth;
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
  const double distance = std::fabs(ProjectWorldPosition(origin).x - ProjectWorldPosition(aside).x);
  return MDL_OutlineWidthFromDistance(material->OutlineWidth, material->OutlineDotWidth, distance);
}

}  // namespace ViRer

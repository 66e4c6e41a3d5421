// The processor skinning of a 100,000-vertex type-3 list with four weights
// a vertex, beside a plain loop of the same weighted 3x4 products over
// packed arrays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrModel_Skinning.h"
#include "bench/BestTime.h"

namespace {

// Builds one set of weighted vertices in two layouts, runs a skinning loop over each and reports
// the ratio of their times. The interleaved records reach MDL_SkinVertices through a job, and the
// packed arrays go to PlainSkinning. Both read the same bone matrices and write to the same output
// buffer, so positions, normals, weights and bone indices have to be filled alike before the
// timing starts.
constexpr int kVertices = 100000;
constexpr int kWeights = 4;
constexpr int kBones = 32;
// Position and normal take a 16-byte slot each, and every weight adds 8 bytes, a bone index and
// then its weight: 32 + 8 * 4 = 64 bytes.
constexpr int kVertexSize = 32 + 8 * kWeights;
constexpr int kOutStride = 48;

struct Packed {
  std::vector<float> Positions, Normals, Weights;
  std::vector<int32_t> Indices;
};

// The same weighted sum and products, written over packed arrays.
__attribute__((noinline)) void PlainSkinning(const Packed& in, const float* const* bones, float* out) {
  for (int i = 0; i < kVertices; ++i) {
    const float* w = &in.Weights[kWeights * i];
    const int32_t* b = &in.Indices[kWeights * i];
    float m[12];
    // The first bone assigns instead of adding, so m needs no clearing and the next loop starts at
    // k = 1.
    for (int e = 0; e < 12; ++e) m[e] = w[0] * bones[b[0]][e];
    for (int k = 1; k < kWeights; ++k)
      for (int e = 0; e < 12; ++e) m[e] = m[e] + w[k] * bones[b[k]][e];
    const float* p = &in.Positions[3 * i];
    const float* n = &in.Normals[3 * i];
    // The stride is in bytes and out counts floats, so vertex 2 starts at float 2 * 12 = 24. Six
    // of the twelve floats are written.
    float* o = out + i * (kOutStride / 4);
    for (int r = 0; r < 3; ++r) {
      o[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
      // The normal is a direction, so the translation m[4 * r + 3] is left out; the result is not
      // brought back to unit length.
      o[3 + r] = m[4 * r] * n[0] + m[4 * r + 1] * n[1] + m[4 * r + 2] * n[2];
    }
  }
}

void ProcessorSkinning(benchmark::State& state) {
  std::vector<std::vector<float>> matrices(kBones, std::vector<float>(12));
  std::vector<const float*> bones;
  for (int b = 0; b < kBones; ++b) {
    for (int e = 0; e < 12; ++e) matrices[b][e] = 0.01f * (b + 1) * (e + 1);
    // The pointers stay valid because matrices is not resized after this loop.
    bones.push_back(matrices[b].data());
  }
  Packed packed;
  // The 16 spare bytes leave room to move the first record up to an aligned address.
  std::vector<uint8_t> storage(kVertices * kVertexSize + 16);
  uint8_t* records = const_cast<uint8_t*>(ViRer::MDL_AlignVertexStart(storage.data()));
  for (int i = 0; i < kVertices; ++i) {
    uint8_t* v = records + i * kVertexSize;
    const float position[3] = {0.001f * i, 1.0f, -0.5f}, normal[3] = {0, 1, 0.002f * (i % 100)};
    std::memcpy(v, position, 12);
    std::memcpy(v + 16, normal, 12);
    packed.Positions.insert(packed.Positions.end(), position, position + 3);
    packed.Normals.insert(packed.Normals.end(), normal, normal + 3);
    const float weights[kWeights] = {0.4f, 0.3f, 0.2f, 0.1f};
    for (int k = 0; k < kWeights; ++k) {
      // The four indices of a vertex differ, as their offsets 0, 5, 10 and 15 stay below 32:
      // vertex 10 uses bones 6, 11, 16 and 21.
      const int32_t index = (i * 7 + k * 5) % kBones;
      std::memcpy(v + 32 + 8 * k, &index, 4);
      std::memcpy(v + 36 + 8 * k, &weights[k], 4);
      packed.Indices.push_back(index);
      packed.Weights.push_back(weights[k]);
    }
  }
  ViRer::MDL_TRIANGLE_LIST_BASE_RECORD list{};
  list.VertexType = 3;
  list.VertexSize = kVertexSize;
  list.MaxWeights = kWeights;
  std::vector<float> out(kVertices * kOutStride / 4);
  const ViRer::MDL_SKIN_JOB job{
      records, ViRer::MDL_SkinLayout(&list),           kVertices, ViRer::MDL_BONE_SET{bones.data(), kBones}, nullptr,
      0,       reinterpret_cast<uint8_t*>(out.data()), kOutStride};
  double ratio = 0;
  for (auto _ : state) {
    const double skinning = bench::BestTime(
        [&] {
          ViRer::MDL_SkinVertices(job);
          benchmark::DoNotOptimize(out.data());
        },
        9);
    const double plain = bench::BestTime(
        [&] {
          PlainSkinning(packed, bones.data(), out.data());
          benchmark::DoNotOptimize(out.data());
        },
        9);
    ratio = skinning / plain;
  }
  state.counters["vs_plain_skinning"] = ratio;
}
BENCHMARK(ProcessorSkinning)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

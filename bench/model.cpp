// The cost the model draw batch adds to the Direct3D 11 state cache: a
// cached setter called with the value it holds and an empty batch, beside
// the same cache test written plainly here without the batch test; and the
// build of a skinned base's shared buffers beside a plain interleaving loop
// of the same bytes with the same buffer creation and upload.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Source/Library/Main/VrModel_Internal.h"
#include "tests/fixtures/ModelWriter.h"

#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "bench/BestTime.h"

namespace {

constexpr int kCalls = 10000000;

// The cache test of the fill-mode setter, and the store of a change.
__attribute__((noinline)) int PlainSetFillMode(int mode) {
  ViRer::D3D11_STATE_CACHE& cache = ViRer::GD3D11.State;
  if (!ViRer::GD3D11.Device) return -1;
  if (cache.RasterizerDesc.FillMode == mode && !cache.ForceRefresh) return 0;
  cache.RasterizerDesc.FillMode = mode;
  cache.RasterizerDirty = 1;
  cache.PrepareNeeded = 1;
  return 0;
}

bool StartDevice(benchmark::State& state) {
  ViRer::Graphics_ResetSettings();
  ViRer::ChangeWindowMode(1);
  ViRer::SetScreenModeParams(640, 480, 32, 60);
  if (ViRer::Window_CreateMainWindow() != 0 || ViRer::InitializeGraphicsSystem() != 0) {
    state.SkipWithError("no Direct3D 11 device");
    return false;
  }
  return true;
}

void StopDevice() {
  ViRer::TerminateGraphicsSystem();
  ViRer::Window_DestroyMainWindow();
}

void SetterWithoutFlush(benchmark::State& state) {
  if (!StartDevice(state)) return;
  const int mode = ViRer::GD3D11.State.RasterizerDesc.FillMode;
  double ratio = 0;
  for (auto _ : state) {
    const double setter = bench::BestTime(
        [mode] {
          for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(ViRer::Graphics_D3D11_State_SetFillMode(mode));
        },
        7);
    const double plain = bench::BestTime(
        [mode] {
          for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(PlainSetFillMode(mode));
        },
        7);
    ratio = setter / plain;
  }
  state.counters["vs_setter_without_flush"] = ratio;
  StopDevice();
}
BENCHMARK(SetterWithoutFlush)->Iterations(1)->Unit(benchmark::kMillisecond);

ID3D11Buffer* UploadBuffer(const void* data, UINT bytes, UINT bind) {
  const D3D11_BUFFER_DESC desc{bytes, D3D11_USAGE_DEFAULT, bind, 0, 0, 0};
  ID3D11Buffer* buffer = nullptr;
  if (ViRer::D3D11Dev_CreateBuffer_ASync(&desc, nullptr, &buffer, 0) < 0) return nullptr;
  const D3D11_BOX box{0, 0, 0, bytes, 1, 1};
  ViRer::D3D11Ctx_UpdateSubresource_ASync(buffer, 0, &box, data, 0, 0, 0);
  return buffer;
}

// The skinned layout (84 bytes) written straight from the records.
void PlainPack(const ViRer::MDL_TRIANGLE_LIST_BASE_RECORD& list) {
  const ViRer::MDL_MESH_BASE_RECORD& mesh = *list.Mesh;
  std::vector<BYTE> vertices(size_t(list.VertexCount) * 84);
  BYTE* out = vertices.data();
  const auto* records = static_cast<const BYTE*>(list.VertexData.Block);
  for (int v = 0; v < list.VertexCount; ++v, out += 84) {
    const BYTE* r = records + ptrdiff_t(v) * 48;
    const BYTE* m = mesh.Vertices + ptrdiff_t(list.MeshVertexIndices[v]) * ViRer::MDL_MeshVertexStride(mesh.UVSetCount);
    int normal;
    std::memcpy(&normal, m, 4);
    std::memcpy(out, r + 16, 12);
    std::memcpy(out + 12, mesh.Frame->Normals[normal].Normal, 12);
    const BYTE colours[8] = {m[6], m[5], m[4], m[7], m[10], m[9], m[8], m[11]};
    std::memcpy(out + 24, colours, 8);
    float uv[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    std::memcpy(uv, m + 12, 8);
    std::memcpy(uv + 4, m + 12, 8);
    std::memcpy(out + 32, uv, 32);
    for (int b = 0; b < 4; ++b) out[64 + b] = BYTE(r[44 + b] * 3);
    std::memcpy(out + 68, r, 16);
  }
  std::vector<uint16_t> indices(list.Indices, list.Indices + list.IndexCount);
  ID3D11Buffer* vb = UploadBuffer(vertices.data(), UINT(vertices.size()), D3D11_BIND_VERTEX_BUFFER);
  ID3D11Buffer* ib = UploadBuffer(indices.data(), UINT(indices.size() * 2), D3D11_BIND_INDEX_BUFFER);
  if (vb) ViRer::D3D11Buffer_Release(vb);
  if (ib) ViRer::D3D11Buffer_Release(ib);
}

void BuildVsPlainPack(benchmark::State& state) {
  if (!StartDevice(state)) return;
  ViRer::MDL_StartModule();
  ModelBaseDesc desc;
  ModelFrameDesc frame;
  ModelMeshDesc mesh;
  ModelListDesc list;
  list.VertexType = 1;
  list.VertexCount = 100000;
  list.IndexCount = 60000;
  mesh.Lists = {list};
  frame.Meshes = {mesh};
  desc.Frames = {frame};
  const int base = WriteModelBase(desc);
  const ViRer::MDL_TRIANGLE_LIST_BASE_RECORD& lists = ViRer::MDL_GetBaseRecord(base)->TriangleLists[0];
  double ratio = 0;
  for (auto _ : state) {
    const double build = bench::BestTime(
        [base] {
          ViRer::MDL_BuildBaseVertexBuffers(base, 0);
          ViRer::MDL_ReleaseBaseVertexBuffers(base);
        },
        7);
    const double plain = bench::BestTime([&lists] { PlainPack(lists); }, 7);
    ratio = build / plain;
  }
  state.counters["vs_plain_pack"] = ratio;
  ViRer::MDL_EndModule();
  StopDevice();
}
BENCHMARK(BuildVsPlainPack)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

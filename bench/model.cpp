// The cost the model draw batch adds to the Direct3D 11 state cache: a
// cached setter called with the value it holds and an empty batch, beside
// the same cache test written plainly here without the batch test; the
// build of a skinned base's shared buffers beside a plain interleaving loop
// of the same bytes with the same buffer creation and upload; and a few
// hundred lit boxes drawn through MDL_RenderModel beside the same indexed
// draws issued straight to the device with the state set once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/VrModel_Skinning.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "tests/fixtures/ModelWriter.h"

#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "bench/BestTime.h"

namespace {

constexpr int kCalls = 10000000;

// The cache test of the fill-mode setter, and the store of a change.
__attribute__((noinline)) int PlainSetFillMode(int mode) {
  // Kept out of line so that the loop pays for a real call here and the compiler cannot fold the
  // test away.
  ViRer::D3D11_STATE_CACHE& cache = ViRer::GD3D11.State;
  if (!ViRer::GD3D11.Device) return -1;
  // The benchmark passes the mode already held, so calls end here unless a refresh is forced. The
  // store below keeps the test from being a bare comparison.
  if (cache.RasterizerDesc.FillMode == mode && !cache.ForceRefresh) return 0;
  cache.RasterizerDesc.FillMode = mode;
  cache.RasterizerDirty = 1;
  cache.PrepareNeeded = 1;
  return 0;
}

// On false the state already carries the error and the caller returns at once, without StopDevice.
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
  // Reading the mode from the cache makes both setters take their no-change path, and the device
  // state stays as it was.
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
// One iteration is enough because each timed run inside it already makes ten million calls.
BENCHMARK(SetterWithoutFlush)->Iterations(1)->Unit(benchmark::kMillisecond);

// Returns null if the creation fails; otherwise the caller owns the buffer and must release it. A
// buffer's update box counts bytes from left to right and is one unit high and deep, hence 0 to
// bytes by 1 by 1.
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
  // The 84 bytes are position 12, normal 12, two colours 8, texture coordinates 32, four index
  // bytes 4 and the record's leading 16 bytes, at offsets 0, 12, 24, 32, 64 and 68.
  std::vector<BYTE> vertices(size_t(list.VertexCount) * 84);
  BYTE* out = vertices.data();
  const auto* records = static_cast<const BYTE*>(list.VertexData.Block);
  for (int v = 0; v < list.VertexCount; ++v, out += 84) {
    const BYTE* r = records + ptrdiff_t(v) * 48;
    // Colours, normal index and texture coordinates live in the mesh vertex, reached through the
    // list's index table. Its stride depends on the number of UV sets, so it can't be a constant
    // like the 48 of the list record.
    const BYTE* m = mesh.Vertices + ptrdiff_t(list.MeshVertexIndices[v]) * ViRer::MDL_MeshVertexStride(mesh.UVSetCount);
    int normal;
    std::memcpy(&normal, m, 4);
    std::memcpy(out, r + 16, 12);
    std::memcpy(out + 12, mesh.Frame->Normals[normal].Normal, 12);
    // Swaps the first and third byte of each colour and keeps the fourth: bytes 1 2 3 4 are
    // written as 3 2 1 4.
    const BYTE colours[8] = {m[6], m[5], m[4], m[7], m[10], m[9], m[8], m[11]};
    std::memcpy(out + 24, colours, 8);
    // The one coordinate pair read from the mesh goes into both halves, and the last two floats of
    // each half keep their 1, 1.
    float uv[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    std::memcpy(uv, m + 12, 8);
    std::memcpy(uv + 4, m + 12, 8);
    std::memcpy(out + 32, uv, 32);
    // The stored indices are tripled, so 5 becomes 15; the result fits its byte for indices up to
    // 85.
    for (int b = 0; b < 4; ++b) out[64 + b] = BYTE(r[44 + b] * 3);
    std::memcpy(out + 68, r, 16);
  }
  std::vector<uint16_t> indices(list.Indices, list.Indices + list.IndexCount);
  // Both buffers are created, filled and released within the call, to match the build and release
  // pair timed on the other side.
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
  // The vertices come to 8.4 MB in the 84-byte layout against 120 kB of indices, so vertex packing
  // dominates the comparison.
  list.VertexCount = 100000;
  list.IndexCount = 60000;
  mesh.Lists = {list};
  frame.Meshes = {mesh};
  desc.Frames = {frame};
  const int base = WriteModelBase(desc);
  // The plain loop reads the very records the module builds from, so the base has to stay alive
  // until the timing is over.
  const ViRer::MDL_TRIANGLE_LIST_BASE_RECORD& lists = ViRer::MDL_GetBaseRecord(base)->TriangleLists[0];
  double ratio = 0;
  for (auto _ : state) {
    // The release belongs to the timed run: each repetition then starts without buffers and does
    // the whole build again.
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

// ---- a few hundred lit boxes

constexpr int kBoxes = 300;
// Boxes are 12 units wide and the grid step is 16, which leaves a gap of 4 between neighbours.
constexpr float kBoxHalf = 6.0f;

// One rigid list of a box of 24 vertices (four a face, each with the
// face's normal) and 36 indices, white.
int WriteBoxBase() {
  ModelBaseDesc desc;
  ModelFrameDesc frame;
  ModelMeshDesc mesh;
  mesh.Lists = {ModelList(0, 24, 36)};
  frame.Meshes = {mesh};
  frame.NormalCount = 6;
  desc.Frames = {frame};
  const int base = WriteModelBase(desc);
  // A missing record gives -1, the same result as a failed buffer build, so the caller has one
  // case to test.
  ViRer::MDL_BASE_RECORD* record = ViRer::MDL_GetBaseRecord(base);
  if (!record) return -1;
  ViRer::MDL_TRIANGLE_LIST_BASE_RECORD& list = record->TriangleLists[0];
  // The record exposes its arrays as const; they are filled in place here, before any buffer is
  // built from them. Vertices begin at the aligned start of the block, which need not be the
  // block's own address.
  auto* vertices = const_cast<BYTE*>(ViRer::MDL_AlignVertexStart(list.VertexData.Block));
  auto* normals = const_cast<ViRer::MDL_NORMAL_ENTRY*>(list.Mesh->Frame->Normals);
  auto* meshIndices = const_cast<uint16_t*>(list.MeshVertexIndices);
  auto* indices = const_cast<uint16_t*>(list.Indices);
  const int meshStride = ViRer::MDL_MeshVertexStride(list.Mesh->UVSetCount);
  for (int face = 0; face < 6; ++face) {
    // Faces go in pairs along x, y and z, the even one on the positive side. Face 3 has axis 1 and
    // sign -1, with u = 2 and v = 0 spanning its plane.
    const int axis = face / 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
    const float sign = face % 2 ? -1.0f : 1.0f;
    normals[face] = ViRer::MDL_NORMAL_ENTRY{};
    normals[face].Normal[axis] = sign;
    for (int corner = 0; corner < 4; ++corner) {
      const int at = 4 * face + corner;
      float position[3];
      position[axis] = sign * kBoxHalf;
      // Multiplying by the sign mirrors the corner order on negative faces. Without it their
      // triangles would wind the other way as seen from outside the box.
      position[u] = (corner == 1 || corner == 2 ? kBoxHalf : -kBoxHalf) * sign;
      position[v] = corner >= 2 ? kBoxHalf : -kBoxHalf;
      std::memcpy(vertices + 32 * at, position, 12);
      std::memcpy(vertices + 32 * at + 16, normals[face].Normal, 12);
      // No mesh vertex is shared between corners, so the table maps each list vertex to itself.
      meshIndices[at] = uint16_t(at);
      auto* m = reinterpret_cast<ViRer::MDL_MESH_VERTEX*>(const_cast<BYTE*>(list.Mesh->Vertices) + at * meshStride);
      m->NormalIndex = face;
      std::memset(m->Diffuse, 255, 4);
    }
    // Two triangles share the diagonal from corner 0 to corner 2; face 2 gets 8, 9, 10 and 8, 10,
    // 11.
    const int quad[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) indices[6 * face + i] = uint16_t(4 * face + quad[i]);
  }
  // The build has to come last, after positions, normals and indices are in the records.
  return ViRer::MDL_BuildBaseVertexBuffers(base, 0) == 0 ? base : -1;
}

// Instances on a grid over the screen, each its own world matrix.
std::vector<ViRer::MDL_INSTANCE_RECORD*> WriteBoxes(int base) {
  std::vector<ViRer::MDL_INSTANCE_RECORD*> boxes;
  for (int i = 0; i < kBoxes; ++i) {
    ViRer::MDL_INSTANCE_RECORD* model = ViRer::MDL_GetInstanceRecord(WriteModelInstance(base));
    // A failed instance ends the loop early, and the caller notices the short list by its size.
    if (!model) break;
    // Twenty boxes a row, with the translation in the fourth column: box 45 is column 5 of row 2
    // and lands on x = 168 + 80 = 248, y = 128 + 32 = 160.
    const float world[3][4] = {{1, 0, 0, 168.0f + 16.0f * float(i % 20)}, {0, 1, 0, 128.0f + 16.0f * float(i / 20)},
                               {0, 0, 1, 0}};
    std::memcpy(model->Frames[0].WorldMatrix, world, sizeof world);
    model->Meshes[0].Material->Ambient[0] = model->Meshes[0].Material->Ambient[1] = 0.5f;
    boxes.push_back(model);
  }
  return boxes;
}

// The box's indexed draw with its world matrix in the vertex constants,
// through the state the first box's model draw left bound.
void PlainBoxDraws(const std::vector<ViRer::MDL_INSTANCE_RECORD*>& boxes) {
  // This call both draws box 0 and sets up the state, so the loop starts at 1 and the number of
  // draws equals that of the model form. The list must not be empty.
  ViRer::MDL_RenderModel(boxes[0]);
  const ViRer::MDL_TRIANGLE_LIST_BASE_RECORD& list = boxes[0]->Base->TriangleLists[0];
  for (size_t i = 1; i < boxes.size(); ++i) {
    const float* world = &boxes[i]->Frames[0].WorldMatrix[0][0];
    // The 3 x 4 matrix is written row by row into words 44 to 55 of the vertex constants.
    for (int w = 0; w < 12; ++w) ViRer::D3D11_WriteConstantWord(ViRer::CB_VERTEX_BASE, 44 + w, world[w]);
    // The commit has to stand between the constant writes and the draw, so that each box is drawn
    // with its own matrix.
    ViRer::Graphics_D3D11_State_Commit();
    ViRer::D3D11Ctx_DrawIndexed(list.IndexCount, UINT(list.StartIndex), list.BaseVertex);
  }
}

// Before timing anything, the boxes are drawn once in each form and one pixel is compared, so the
// ratio is reported only if that check passes. Both forms then run over the same instances and the
// same target.
void ModelDrawVsPlainDraw(benchmark::State& state) {
  if (!StartDevice(state)) return;
  ViRer::MDL_StartModule();
  ViRer::SetDrawTarget(ViRer::DRAW_TARGET_BACK);
  const int base = WriteBoxBase();
  // A failed base becomes an empty list, so the size test below catches it along with a short list
  // of instances.
  const std::vector<ViRer::MDL_INSTANCE_RECORD*> boxes = base < 0 ? std::vector<ViRer::MDL_INSTANCE_RECORD*>{}
                                                                 : WriteBoxes(base);
  if (boxes.size() != size_t(kBoxes)) {
    state.SkipWithError("no boxes");
    ViRer::MDL_EndModule();
    StopDevice();
    return;
  }
  // Both forms leave the same boxes on the screen.
  const float* last = &boxes.back()->Frames[0].WorldMatrix[0][0];
  // Elements 3, 7 and 11 of the flat matrix are its translation, the centre of the last box. That
  // box is the last one drawn, so finding it suggests the loop ran to its end.
  const ViRer::VECTOR_D onScreen = ViRer::ProjectWorldPosition(ViRer::VECTOR_D{last[3], last[7], last[11]});
  const int lastX = int(onScreen.x), lastY = int(onScreen.y);
  ViRer::ClearDrawTarget(nullptr);
  for (ViRer::MDL_INSTANCE_RECORD* box : boxes) ViRer::MDL_RenderModel(box);
  const int drawn = ViRer::GetDrawTargetPixel(lastX, lastY);
  ViRer::ClearDrawTarget(nullptr);
  PlainBoxDraws(boxes);
  // The corner pixel serves as background. A match with it means the model form left nothing at
  // the last box, and the second test catches plain draws that give another colour there.
  if (drawn == ViRer::GetDrawTargetPixel(0, 0) || drawn != ViRer::GetDrawTargetPixel(lastX, lastY)) {
    state.SkipWithError("the plain draws leave other pixels");
    ViRer::MDL_EndModule();
    StopDevice();
    return;
  }
  // Each run ends by reading a pixel back, which waits for the device.
  double ratio = 0;
  for (auto _ : state) {
    const double model = bench::BestTime(
        [&boxes] {
          // Neither timed form clears the target, so a run is just the 300 draws and one read.
          for (ViRer::MDL_INSTANCE_RECORD* box : boxes) ViRer::MDL_RenderModel(box);
          benchmark::DoNotOptimize(ViRer::GetDrawTargetPixel(8, 8));
        },
        7);
    const double plain = bench::BestTime(
        [&boxes] {
          PlainBoxDraws(boxes);
          benchmark::DoNotOptimize(ViRer::GetDrawTargetPixel(8, 8));
        },
        7);
    ratio = model / plain;
  }
  state.counters["vs_plain_draw"] = ratio;
  // The model module is closed while the device still exists, on this path as on the error paths
  // above.
  ViRer::MDL_EndModule();
  StopDevice();
}
BENCHMARK(ModelDrawVsPlainDraw)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

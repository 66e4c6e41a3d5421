// The shape (morph) refresh both device halves share: the shape work
// arrays of an instance's meshes reset to the base positions and normals
// and moved by the frames' shapes at their rates.
#include <cstring>

#include "Source/Library/Main/VrModel_Internal.h"

namespace ViRer {

namespace {

// Morphs the meshes that have shapes, in a work array of positions and normals per mesh.
// MDL_RefreshShapeVertexWith resets the arrays of the changed frames, adds each shape at the rate
// MDL_ShapeRate gives, and passes the triangle lists to the device's write step. The ShapeChanged
// flags of model and frame decide what is redone and are cleared on the way, so an unchanged model
// costs one test. MDL_ShapePositionOf reads the result back for a single list vertex.
constexpr int kShapeFloats = 6;  // position and normal of one mesh vertex

float* ShapeEntry(const MDL_MESH_RECORD& mesh, int vertex) {
  // Null stands for both a mesh without a work array and a vertex out of range, so callers need
  // one test. Vertex 2 starts at float 12.
  if (!mesh.ShapeVertices || vertex < 0 || vertex >= mesh.Base->VertexCount) return nullptr;
  return mesh.ShapeVertices + size_t(vertex) * kShapeFloats;
}

// Position and normal of each mesh vertex from the base frame.
void ResetShapeVertices(const MDL_MESH_RECORD& mesh) {
  const MDL_MESH_BASE_RECORD& base = *mesh.Base;
  const MDL_FRAME_BASE_RECORD& frame = *base.Frame;
  if (!mesh.ShapeVertices || !base.PositionIndices || !frame.Positions) return;
  const int stride = MDL_MeshVertexStride(base.UVSetCount);
  for (int m = 0; m < base.VertexCount; ++m) {
    float* entry = ShapeEntry(mesh, m);
    const int position = base.PositionIndices[m];
    if (position >= 0 && position < frame.PositionCount)
      std::memcpy(entry, frame.Positions + ptrdiff_t(position) * frame.PositionStride, 12);
    // The size of a mesh vertex depends on its number of UV sets, so the step is taken in bytes
    // and not by indexing MDL_MESH_VERTEX.
    const auto* vertex = reinterpret_cast<const MDL_MESH_VERTEX*>(base.Vertices + ptrdiff_t(m) * stride);
    std::memcpy(entry + 3, frame.Normals[vertex->NormalIndex].Normal, 12);
  }
}

void ApplyShape(const MDL_INSTANCE_RECORD* model, const MDL_SHAPE_BASE_RECORD& shape, float rate) {
  for (int i = 0; i < shape.MeshCount; ++i) {
    const MDL_SHAPE_MESH& target = shape.Meshes[i];
    if (target.Mesh < 0 || target.Mesh >= model->Base->MeshCount) continue;
    const MDL_MESH_RECORD& mesh = model->Meshes[target.Mesh];
    for (int v = 0; v < target.VertexCount; ++v) {
      const MDL_SHAPE_VERTEX& offset = target.Vertices[v];
      float* entry = ShapeEntry(mesh, offset.TargetVertex);
      if (!entry) continue;
      for (int c = 0; c < 3; ++c) {
        // Shapes add up on the reset values: base x 1.0 with offsets 2.0 at rate 0.5 and 4.0 at
        // rate 0.25 ends at 3.0. Normals are summed the same way and not brought back to unit
        // length here.
        entry[c] += rate * offset.Position[c];
        entry[3 + c] += rate * offset.Normal[c];
      }
    }
  }
}

void BlendFrameShapes(const MDL_INSTANCE_RECORD* model, int f) {
  const MDL_FRAME_RECORD& frame = model->Frames[f];
  // With shapes disabled nothing is added, but the caller still writes the lists, so the buffers
  // receive the plain base vertices.
  if (model->ShapeDisabled || !frame.ShapeStates) return;
  for (int s = 0; s < frame.Base->ShapeCount; ++s) {
    const float rate = MDL_ShapeRate(model, f, s);
    if (rate < MDL_SHAPE_RATE_MIN || !frame.ShapeStates[s].Shape) continue;
    ApplyShape(model, *frame.ShapeStates[s].Shape, rate);
  }
}

void WriteFrameLists(const MDL_BASE_RECORD* base, const MDL_FRAME_RECORD& frame, MDL_SHAPE_LIST_WRITE write) {
  for (int m = 0; m < frame.Base->MeshCount; ++m) {
    const MDL_MESH_RECORD& mesh = frame.Meshes[m];
    if (!mesh.Base->HasShape || !mesh.ListRecords) continue;
    for (int l = 0; l < mesh.Base->TriangleListCount; ++l)
      write(base, mesh, mesh.Base->TriangleLists[l], mesh.ListRecords[l]);
  }
}

}  // namespace

float MDL_ShapeRate(const MDL_INSTANCE_RECORD* model, int frame, int shape) {
  const MDL_SHAPE_STATE& state = model->Frames[frame].ShapeStates[shape];
  // Kind 1 uses its own rate alone. Kind 0 adds the animations to it: a rate of 0.1 with slots
  // giving 0.5 at blend 0.5 and 1.0 at blend 0.2 makes 0.55. The sum is not clamped.
  if (state.Kind == 1) return state.Rate;
  if (state.Kind != 0) return -1.0f;
  float rate = state.Rate;
  for (int slot = 0; model->AnimFrameLinks && slot < model->AnimSlotCount; ++slot) {
    // One row per frame and one column per slot: with 4 slots, frame 2 and slot 1 read entry 9.
    const MDL_ANIM_FRAME_LINK& link = model->AnimFrameLinks[frame * model->AnimSlotCount + slot];
    if (!link.Used || !link.Data || (model->AnimSlots && model->AnimSlots[slot].ShapeRatesOff)) continue;
    if (shape < link.Data->ShapeRateCount) rate += link.Data->ShapeRates[shape] * link.BlendRate;
  }
  return rate;
}

void MDL_ShapePositionOf(const MDL_MESH_RECORD& mesh, const MDL_TRIANGLE_LIST_BASE_RECORD& list, int vertex,
                         float out[3]) {
  // A vertex without a work entry falls back to the unmorphed position in the list's own vertex
  // record.
  if (const float* entry = ShapeEntry(mesh, list.MeshVertexIndices[vertex])) {
    std::memcpy(out, entry, 12);
    return;
  }
  MDL_VERTEX_SOURCE source;
  MDL_LoadVertexRecord(list, vertex, &source);
  std::memcpy(out, source.Position, 12);
}

int MDL_RefreshShapeVertexWith(int modelHandle, MDL_SHAPE_LIST_WRITE write) {
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(modelHandle);
  if (model == nullptr || model->Base == nullptr) return -1;
  if (!model->ShapeChanged) return 0;
  model->ShapeChanged = 0;
  const MDL_BASE_RECORD* base = model->Base;
  // All resets come before any blending, because a shape names its meshes by model-wide index and
  // may move one held by another frame; a later reset would wipe that out. This loop also reads
  // the frame flags that the next one clears.
  for (int m = 0; m < base->MeshCount; ++m) {
    const MDL_MESH_RECORD& mesh = model->Meshes[m];
    if (mesh.Base->HasShape && mesh.Frame->ShapeChanged) ResetShapeVertices(mesh);
  }
  for (int f = 0; f < base->FrameCount; ++f) {
    MDL_FRAME_RECORD& frame = model->Frames[f];
    if (frame.Base->ShapeCount == 0 || !frame.ShapeChanged) continue;
    frame.ShapeChanged = 0;
    BlendFrameShapes(model, f);
    WriteFrameLists(base, frame, write);
  }
  return 0;
}

}  // namespace ViRer

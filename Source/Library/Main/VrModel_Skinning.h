// The processor side of a model mesh draw that both device forms share: the
// weighted-sum skinning of triangle-list vertices by their bone matrices,
// the 3x4 matrix rule, the matrices of a copy draw and the on-screen width
// of a toon outline.
//
// A bone or copy matrix is 12 floats, three rows of four: output coordinate
// r = m[r][0]*x + m[r][1]*y + m[r][2]*z + m[r][3].
#pragma once

#include "Source/Library/Main/VrModel.h"

namespace ViRer {

// Matrices one draw carries, and entries of a list's processor bone table.
inline constexpr int MDL_MAX_DRAW_MATRICES = 54;

// Where a source vertex keeps what the skinning reads.  Types 1 and 2 keep
// WeightCount (4 or 8) float weights and byte bone indices in groups of
// four; type 3 keeps PairCount (32-bit index, float weight) pairs from
// PairStart; type 0 (a shape copy) keeps no weights.  Stride 0: a type that
// is not skinned on the processor.
struct MDL_SKIN_LAYOUT {
  int Stride;
  int Position, Normal;
  int WeightCount;
  int Weights[2], Indices[2];
  int PairStart, PairCount;
};
// The source layout of a list; type 3's pairs are bounded by MaxWeights and
// by what VertexSize holds.
MDL_SKIN_LAYOUT MDL_SkinLayout(const MDL_TRIANGLE_LIST_BASE_RECORD* list);

// The matrices a vertex's bone indices select; an index outside 0 .. Count
// - 1, or an entry that is null, selects none.
struct MDL_BONE_SET {
  const float* const* Matrices;
  int Count;
};
// A list's bone table (types 1 and 2): entry k is the frame's BoneMatrices
// entry BoneIndices[k], for k below BoneCount and the table's 54 entries.
MDL_BONE_SET MDL_BuildBoneTable(const MDL_FRAME_RECORD* frame, const MDL_TRIANGLE_LIST_BASE_RECORD* list,
                                const float* table[MDL_MAX_DRAW_MATRICES]);
// The frame's BoneMatrices, which type 3's indices select directly.
MDL_BONE_SET MDL_FrameBoneSet(const MDL_FRAME_RECORD* frame);

// The first 16-byte boundary at or after data.
const BYTE* MDL_AlignVertexStart(const void* data);
// A list's source vertices: the instance's shape-applied copy when the mesh
// base HasShape, else the list's VertexData; null when absent.
const BYTE* MDL_SkinSourceVertices(const MDL_MESH_BASE_RECORD* meshBase, const MDL_TRIANGLE_LIST_BASE_RECORD* list,
                                   const MDL_TRIANGLE_LIST_RECORD* record);

// One vertex's matrix: its first bone's alone when the first weight is
// exactly 1.0, else the weighted sum of its bones, weights of exactly 0 and
// bones the set does not hold left out (all zero when none is left).
void MDL_BlendVertexMatrix(const BYTE* vertex, const MDL_SKIN_LAYOUT& layout, const MDL_BONE_SET& bones, float out[12]);

void MDL_TransformPoint34(const float m[12], const float in[3], float out[3]);
// The 3x3 part alone: a direction, not normalised.
void MDL_TransformDirection34(const float m[12], const float in[3], float out[3]);

// Skins count vertices of the source into out (position at 0, normal at
// 12 of each stride-long entry).  Positions, when not null, replace the
// source's (three floats each, positionStride apart).
struct MDL_SKIN_JOB {
  const BYTE* Source;
  MDL_SKIN_LAYOUT Layout;
  int VertexCount;
  MDL_BONE_SET Bones;
  const BYTE* Positions;
  int PositionStride;
  BYTE* Out;
  int OutStride;
};
void MDL_SkinVertices(const MDL_SKIN_JOB& job);
// The positions of a rigid list's shape copy (32-byte entries) into out.
void MDL_CopyShapePositions(const BYTE* source, int count, BYTE* out, int outStride);

// 1 when an axis vector of the matrix's 3x3 part has a squared length below
// 0.999 or above 1.001.
int MDL_HasAxisScale(const float m[12]);

// The matrices of the next copies of an InstancedDraw base into dest (at
// most capacity matrices), source being the first of these copies' matrix
// blocks, CopyMatrixStride matrices each: per copy the one matrix of the
// frame (its index plus the base's CopyFrameOffset) for a rigid list, or
// for each of the list's bones the matrix at that bone matrix's place in
// the instance's MatrixArray (a place outside the block gives zeros).
// Returns the matrices written.
int MDL_WriteCopyMatrices(const MDL_INSTANCE_RECORD* model, const MDL_FRAME_RECORD* frame,
                          const MDL_TRIANGLE_LIST_BASE_RECORD* list, const float* source, int copies, float* dest,
                          int capacity);

// The outline pass runs for toon materials of an instance that draws
// outlines, with a width or dot width above 1e-6.
bool MDL_OutlinePassRuns(const MDL_INSTANCE_RECORD* model, const MDL_MATERIAL_RECORD* material);
// The outline width from the screen distance that OutlineWidth projects to:
// widened to the dot width (1.125 when below 1e-7) when it projects
// smaller.
float MDL_OutlineWidthFromDistance(float outlineWidth, float dotWidth, double distance);
// The outline width of a frame's mesh: OutlineWidth along the camera's
// horizontal axis from the frame's origin, measured on screen.
float MDL_OutlineScreenWidth(const MDL_FRAME_RECORD* frame, const MDL_MATERIAL_RECORD* material);

}  // namespace ViRer

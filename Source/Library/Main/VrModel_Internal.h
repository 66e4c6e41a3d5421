// What the model module's own files share: the module state and the steps
// of a model draw.
#pragma once

#include "Source/Library/Main/VrModel.h"

namespace ViRer {

// The steps that MDL_RenderModel runs per mesh and per draw; a test puts its
// own recorder in a step and puts the default back.
struct MDL_DRAW_STEPS {
  int (*DrawMesh)(MDL_MESH_RECORD* mesh, int triangleList);
  int (*RefreshShapeVertex)(int modelHandle);
};
extern MDL_DRAW_STEPS g_MDLDrawSteps;
inline constexpr MDL_DRAW_STEPS MDL_DEFAULT_DRAW_STEPS{MDL_DrawMesh, MDL_RefreshShapeVertex};

struct MDL_MODULE_STATE {
  BYTE Started;
  MDL_MESH_RECORD** SortBuffer;  // 3 x SortCapacity entries
  int SortCapacity;
  int D3D9WorldIsIdentity;
  int SavedAddColor[3];
  int UseUserShader;
  int DrawMode;  // 0 normal, 1 depth only
  int ToonRampGraph;
  int GreyRampGraph;
  int WhiteTextureGraph;
  int BlackTextureGraph;
};
extern MDL_MODULE_STATE g_MDL;

// The Direct3D 9 mesh draw (the fixed form: every list from system-memory
// vertices); triangleList -1 draws every list.
int MDL_D3D9_DrawMesh(MDL_MESH_RECORD* mesh, int triangleList);

// The material index of a mesh: its base material's place in the base.
int MDL_MaterialIndex(const MDL_BASE_RECORD* base, const MDL_MESH_RECORD* mesh);

// Steps both device forms of the draw state take: the batches drawn out,
// the lights sent and the processor-skinning world mark cleared; and the
// pending 3D matrices sent, then marked unsent so that the next ordinary
// 3D draw sends its world matrix again.
void MDL_BeginDrawStateCommon();
void MDL_ApplyDrawMatrices();

// A device's setters of the instance's depth, shade, anisotropy and fill
// state (ShadeMode null where the device has none to set).
struct MDL_DEVICE_STATE_SETTERS {
  int (*DepthEnable)(int);
  int (*DepthWrite)(int);
  int (*DepthFunc)(int);
  int (*DepthBias)(int);
  int (*ShadeMode)(int);
  int (*MaxAnisotropy)(int value, int sampler);
  int (*FillMode)(int);
};
// The instance's depth state (and Gouraud shading), the fog switch, the
// anisotropy of samplers 0 to 2, solid or wireframe fill, and the matrices.
void MDL_ApplyInstanceDrawState(const MDL_DEVICE_STATE_SETTERS& setters, const MDL_INSTANCE_RECORD* model);

// ---- Shared vertex buffers --------------------------------------------------
// A list's layout: skin kind (0 rigid, 1 four weights, 2 eight), tangent
// flag and texture slot.
struct MDL_LAYOUT_KEY {
  int Skin, Tangent, Slot;
};
// What one vertex record of a list holds (rigid records: weight 1 on bone 0).
struct MDL_VERTEX_SOURCE {
  float Position[3];
  float Weights[8];
  BYTE Bones[8];
};
// The device's steps of a build.  LayoutKey is false for a list that gets
// no shared buffer; CreateRecord makes a record's buffers (0; -1 aborts
// the build); FinishRecord uploads or unlocks; ReleaseRecord frees what a
// record holds.
struct MDL_BUFFER_DEVICE {
  int DevicePartSize;
  bool (*LayoutKey)(const MDL_BASE_RECORD* base, const MDL_TRIANGLE_LIST_BASE_RECORD* list, MDL_LAYOUT_KEY* key);
  int (*CreateRecord)(MDL_SHARED_BUFFER* record, const MDL_LAYOUT_KEY& key, int async);
  bool (*HasBuffers)(const MDL_SHARED_BUFFER* record);
  void (*FillList)(const MDL_BASE_RECORD* base, const MDL_TRIANGLE_LIST_BASE_RECORD& list);
  void (*FinishRecord)(MDL_SHARED_BUFFER* record, int async);
  void (*ReleaseRecord)(MDL_SHARED_BUFFER* record, int async);
};
int MDL_BuildBaseBuffersWith(const MDL_BUFFER_DEVICE& device, int baseHandle, int async);
int MDL_ReleaseBaseBuffersWith(const MDL_BUFFER_DEVICE& device, int baseHandle);
// Vertex `vertex` of a list's vertex data (the array aligned up to 16 bytes).
int MDL_LoadVertexRecord(const MDL_TRIANGLE_LIST_BASE_RECORD& list, int vertex, MDL_VERTEX_SOURCE* out);
// The mesh vertex that list vertex `vertex` names.
const MDL_MESH_VERTEX* MDL_MeshVertexOf(const MDL_TRIANGLE_LIST_BASE_RECORD& list, int vertex);
// The list's indices and outline indices at their places, every copy of an
// instanced draw behind the previous one, offset by the copy's vertices.
void MDL_CopyListIndices(const MDL_BASE_RECORD* base, const MDL_TRIANGLE_LIST_BASE_RECORD& list);

// Runs `make` for every triangle list of the instance's shape meshes (in
// frames with shapes): 1 when it made an array or buffer, which marks the
// instance's and the frame's shapes changed, 0 when it made none, -1 to
// stop with -1.  0 when every list was passed.
using MDL_SHAPE_BUFFER_STEP = int (*)(const MDL_TRIANGLE_LIST_BASE_RECORD& list, MDL_TRIANGLE_LIST_RECORD& own,
                                      int async, const void* context);
int MDL_MakeShapeBuffers(MDL_INSTANCE_RECORD* model, MDL_SHAPE_BUFFER_STEP make, int async, const void* context);

// ---- Shape refresh -------------------------------------------------------------
// Below this rate a shape is left out of a refresh.
inline constexpr float MDL_SHAPE_RATE_MIN = 1e-7f;
// A device's writing of one triangle list of a refreshed shape mesh, from
// the mesh's ShapeVertices.
using MDL_SHAPE_LIST_WRITE = void (*)(const MDL_BASE_RECORD* base, const MDL_MESH_RECORD& mesh,
                                      const MDL_TRIANGLE_LIST_BASE_RECORD& list, MDL_TRIANGLE_LIST_RECORD& own);
// What both device halves of the shape refresh share: -1 for a handle that
// names no live instance; 0 at once when its shapes did not change (their
// changed mark is cleared otherwise).  The ShapeVertices of every shape mesh
// in a changed frame are reloaded from the base frame's positions and
// normals, then every changed frame with shapes (its mark cleared) adds
// rate x offsets of each of its shapes whose rate is not below 1e-7 (none
// while ShapeDisabled), and `write` runs for each triangle list of its
// shape meshes.  Shape vertices and meshes outside their arrays are passed
// over.
int MDL_RefreshShapeVertexWith(int modelHandle, MDL_SHAPE_LIST_WRITE write);
// The rate of shape `shape` of instance frame `frame`: kind 0 its rate plus,
// for every attach slot linked to the frame and not keeping its shape rates
// out, the slot's rate of the shape times the link's blend rate; kind 1 its
// rate; a negative value for any other kind (which is skipped).
float MDL_ShapeRate(const MDL_INSTANCE_RECORD* model, int frame, int shape);
// The shape-applied position of list vertex `vertex` (its own record's
// position when the mesh vertex it names lies outside ShapeVertices).
void MDL_ShapePositionOf(const MDL_MESH_RECORD& mesh, const MDL_TRIANGLE_LIST_BASE_RECORD& list, int vertex,
                         float out[3]);

// Record-level forms of the detach and free operations, for the instance
// end, which runs while its handle is being deleted.
int MDL_DetachAnimSlotOf(MDL_INSTANCE_RECORD* model, int slot);
void MDL_FreeCachedBlockAt(BYTE* valid, void** cached, int index);
void MDL_FreeChainedBlockAt(MDL_CHAINED_BLOCK** slot);

}  // namespace ViRer

// The model module: model bases (handle type 13) hold the shared data of a
// model, model instances (handle type 14) are drawn from one base with
// their own matrices, colour scales and settings.  This header holds the
// records every model file reads and what callers may use.
#pragma once

#include <cstdint>

#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrUseCLib_Physics.h"

namespace ViRer {

inline constexpr int MODEL_BASE_HANDLE_TYPE = 13;
inline constexpr int MODEL_HANDLE_TYPE = 14;
inline constexpr int MODEL_HANDLE_MAX = 0x8000;

struct MDL_INSTANCE_RECORD;
struct MDL_BASE_RECORD;
struct MDL_FRAME_RECORD;
struct MDL_MESH_RECORD;
struct MDL_SHARED_BUFFER;

// The change descriptor of a frame or mesh.  A node's bits cover itself and
// its whole subtree.  Masks (null when every bit lies in the first word)
// covers MaskWordCount words from the node's flag word on; FirstMask is the
// node's mask in that first word.
struct MDL_CHANGE_INFO {
  const DWORD* Masks;
  int MaskWordCount;
  DWORD FirstMask;
};

// A node's change descriptor and the instance flag word its first bits lie in.
struct MDL_CHANGE_PAIR {
  const MDL_CHANGE_INFO* Info;
  DWORD* Word;
};

// An owned block and whether it is set.
struct MDL_OWNED_BLOCK {
  void* Block;
  int Owned;
};

// The start of a chained block: it names a record whose fourth word starts
// a chain of further blocks, each linked to the next by its fourth word.
// The chain and the block are freed together.
struct MDL_CHAINED_BLOCK {
  void** Record;
};

struct MDL_MATERIAL_BASE_RECORD {
  int Type;  // 0 normal, 1 toon, 2 toon of the second kind
  int NormalMap;  // non-zero: the material has a normal map
  int NormalMapLayerCount;
  int NormalMapTexture;
  int SphereMapTexture;  // texture index of the sphere map, negative: none
  float OutlineWidth;    // the width the fixed form's outline positions are made with
};

// One entry of a base frame's normal array (36 bytes).
struct MDL_NORMAL_ENTRY {
  float Normal[3], Tangent[3], Binormal[3];
};
static_assert(sizeof(MDL_NORMAL_ENTRY) == 36);

// A mesh vertex: its normal-array index and colours (blue, green, red,
// alpha), followed by the mesh's UV sets, two floats each.
struct MDL_MESH_VERTEX {
  int NormalIndex;
  BYTE Diffuse[4];
  BYTE Specular[4];
};
inline int MDL_MeshVertexStride(int uvSetCount) { return int(sizeof(MDL_MESH_VERTEX)) + 8 * uvSetCount; }

// One vertex buffer and one 16-bit index buffer holding the triangle lists
// of one base that share a vertex layout; the device part follows the
// record in the same block.
struct MDL_SHARED_BUFFER {
  int VertexCount;
  int IndexCount;
  void* VertexData;  // during the build: the copy (Direct3D 11) or the locked buffer (Direct3D 9)
  void* IndexData;
  int VertexStride;
  void* DevicePart;
  MDL_SHARED_BUFFER* Next;
  MDL_SHARED_BUFFER* Prev;
};
inline constexpr int MDL_SKIN_KINDS = 3, MDL_TANGENT_KINDS = 2, MDL_TEXTURE_SLOTS = 9;
// A record's counts may not reach these: a list that would brings a new record.
inline constexpr int MDL_SHARED_VERTEX_LIMIT = 0x60000, MDL_SHARED_INDEX_LIMIT = 0xC0000;

struct MDL_MATERIAL_RECORD {
  MDL_MATERIAL_BASE_RECORD* Base;
  float Diffuse[4], Ambient[4], Specular[4], Emissive[4];
  float Power;
  int DiffuseLayerCount;
  int DiffuseTexture;  // texture index of the first diffuse layer
  float OutlineWidth, OutlineDotWidth;
  float OutlineColour[4];
  int BlendMode, BlendParam;
  // What the mesh drawing reads besides: the material type parameters, the
  // second diffuse layer, the specular map, the toon gradations (negative
  // texture: a default gradation), the sphere map's mode, the alpha test
  // (comparison in the device numbering, reference 0-255) and the additive
  // colour.
  float TypeParams[4];
  int SecondLayerTexture, SecondLayerBlend;
  int SpecularMapSet, SpecularMapTexture;
  int ToonDiffuseTexture, ToonDiffuseBlend;
  int ToonSpecularTexture, ToonSpecularBlend;
  int SphereMapMode;
  int AlphaTest, AlphaTestFunc, AlphaTestRef;
  int AddColour[3];
};

struct MDL_TEXTURE_BASE_RECORD {
  MDL_OWNED_BLOCK ImagePairs[3][2];
  int PairSet[3];
  void* FurtherBlocks[2];
  int Transparent;
  int ReplacementSet;
  int ReplacementGraph;
  int ReplacementTransparent;
  int Graph;
  BYTE GraphFallback;
};

struct MDL_TEXTURE_RECORD {
  MDL_TEXTURE_BASE_RECORD* Base;
  void* ImageBlocks[6];
  int OwnTransparent;
  int OwnGraphSet;
  int OwnGraph;
  BYTE OwnGraphFallback;
  int OverrideSet;
  int OverrideGraph;
  int OverrideTransparent;
  // Sampling: address modes, the front end's filter-table index, UV scale.
  int AddressU, AddressV;
  int FilterMode;
  float UVScale[2];
};

struct MDL_MESH_BASE_RECORD;

struct MDL_TRIANGLE_LIST_BASE_RECORD {
  MDL_MESH_BASE_RECORD* Mesh;
  const uint16_t* MeshVertexIndices;  // the mesh vertex of each list vertex
  uint16_t VertexType;  // 0 rigid, 1 up to 4 weights, 2 up to 8, 3 any (blended on the processor)
  uint16_t VertexSize;
  uint16_t SystemVertexSize;
  int VertexCount;
  int MaxWeights;
  int BoneCount;
  const int* BoneIndices;
  // Direct3D 9: the system-memory vertex copy; Direct3D 11 reads its first
  // byte as the Processed mark of a type-3 list.
  void* SystemVertices;
  void* WorkBlock;
  MDL_OWNED_BLOCK VertexData;
  uint16_t IndexCount;
  const uint16_t* Indices;
  uint16_t OutlineIndexCount;
  const uint16_t* OutlineIndices;
  int CopiesPerDraw;
  MDL_SHARED_BUFFER* SharedBuffer;
  int BaseVertex, StartIndex, OutlineStartIndex;
  MDL_OWNED_BLOCK FurtherBlocks[2];
};

struct MDL_TRIANGLE_LIST_RECORD {
  MDL_MESH_RECORD* Mesh;  // the instance mesh that owns it
  void* ShapeBuffer;      // the list's own vertex buffer, null when none
  void* ShapePositions;
};

struct MDL_FRAME_BASE_RECORD;

struct MDL_MESH_BASE_RECORD {
  MDL_FRAME_BASE_RECORD* Frame;
  MDL_MATERIAL_BASE_RECORD* Material;
  const BYTE* Vertices;  // MDL_MESH_VERTEX records, MDL_MeshVertexStride(UVSetCount) apart
  int UseVertexDiffuse;
  int UseVertexSpecular;
  int VertexAlphaPresent;
  int TriangleListCount;
  MDL_TRIANGLE_LIST_BASE_RECORD* TriangleLists;
  BYTE CullMode;
  BYTE HasShape;
  BYTE DrawSemiLate;
  int UVSetCount;
  MDL_OWNED_BLOCK DataBlock;
  // The mesh's vertex count and, per mesh vertex, its index in the frame's
  // positions (what a shape refresh starts from).
  int VertexCount;
  const int* PositionIndices;
};

struct MDL_FRAME_BASE_RECORD {
  float BoxMin[3], BoxMax[3];
  int NoCulling;
  int MeshCount;
  MDL_OWNED_BLOCK DataBlock;
  int BoneMatrixCount;
  int HasDefaultPose;
  int ShapeCount;
  const MDL_NORMAL_ENTRY* Normals;
  // The frame's positions: PositionCount entries of three floats,
  // PositionStride bytes apart.
  int PositionCount;
  const BYTE* Positions;
  int PositionStride;
};

// A shape vertex: the mesh vertex it moves and its offsets at rate 1.
struct MDL_SHAPE_VERTEX {
  int TargetVertex;
  float Position[3];
  float Normal[3];
};
// The vertices one shape moves in one mesh (its index in the base's meshes).
struct MDL_SHAPE_MESH {
  int Mesh;
  int VertexCount;
  const MDL_SHAPE_VERTEX* Vertices;
};

struct MDL_SHAPE_BASE_RECORD {
  MDL_OWNED_BLOCK DataBlock;
  int MeshCount;
  const MDL_SHAPE_MESH* Meshes;
};

// An instance frame's state of one of its shapes: the base shape, its kind
// (0 its rate plus the attached animations' rates, 1 its rate alone) and
// its rate.
struct MDL_SHAPE_STATE {
  const MDL_SHAPE_BASE_RECORD* Shape;
  int Kind;
  float Rate;
};

struct MDL_AUX_RECORD {
  int Used;
  void* Blocks[2];
};

struct MDL_FRAME_RECORD {
  MDL_INSTANCE_RECORD* Model;
  MDL_FRAME_BASE_RECORD* Base;
  MDL_FRAME_RECORD* Parent;
  MDL_FRAME_RECORD* FirstChild;
  MDL_FRAME_RECORD* NextSibling;
  MDL_CHANGE_PAIR MatrixChange;
  float WorldMatrix[3][4];
  BYTE WorldMatrix4x4Valid;
  float WorldMatrix4x4[4][4];
  float** BoneMatrices;
  BYTE CachedValid[4];
  void* Cached[4];
  MDL_CHAINED_BLOCK* ChainedBlock;
  MDL_MESH_RECORD* Meshes;
  BYTE UseDefaultPose;
  MDL_CHANGE_PAIR DrawChange;
  BYTE Visible;
  BYTE ColourScaleSet;
  float ColourScale[16];
  float Opacity;
  BYTE DrawVisible;
  BYTE DrawColourScaleActive;
  float DrawColourScale[16];
  float DrawOpacity;
  BYTE DerivedValid;
  BYTE ShapeChanged;
  MDL_SHAPE_STATE* ShapeStates;  // one per shape of the base frame
  int TexCoordMatrixSet;
  float TexCoordMatrix[4][4];
};

struct MDL_MESH_RECORD {
  MDL_FRAME_RECORD* Frame;
  MDL_MESH_BASE_RECORD* Base;
  MDL_MATERIAL_RECORD* Material;
  MDL_CHANGE_PAIR DrawChange;
  BYTE Visible;
  BYTE ColourScaleSet;
  float ColourScale[16];
  float Opacity;
  BYTE DrawVisible;
  BYTE DrawColourScaleActive;
  float DrawColourScale[16];  // the fourth float is the effective diffuse alpha scale
  float DrawOpacity;
  BYTE SemiTransValid;
  BYTE SemiTrans;
  MDL_TRIANGLE_LIST_RECORD* ListRecords;
  int BlendMode, BlendParam;  // -1: the material's
  BYTE CachedValid[2];
  void* Cached[2];
  MDL_CHAINED_BLOCK* ChainedBlock;
  float* ShapeVertices;
};

struct MDL_ANIM_ATTACH_RECORD {
  BYTE Used;
  BYTE ShapeRatesOff;  // the slot's second flag: its shape rates are left out of a shape refresh
  void* Animation;  // owned; see MDL_ANIM_BLOCK
};

// What an attached animation holds for one frame as far as a shape refresh
// reads it: a rate for each shape of the frame.
struct MDL_ANIM_FRAME_DATA {
  int ShapeRateCount;
  const float* ShapeRates;
};

// The head of an animation block: the frames its entries drive.
struct MDL_ANIM_BLOCK {
  int EntryCount;
  MDL_FRAME_RECORD** EntryFrames;  // null entries drive no frame
};

struct MDL_ANIM_FRAME_LINK {
  BYTE Used;
  float BlendRate;
  const MDL_ANIM_FRAME_DATA* Data;
};

struct MDL_BASE_RECORD {
  HandleHeader Header;
  void* DataBlock;
  int InstanceCount;
  MDL_INSTANCE_RECORD* FirstInstance;
  MDL_INSTANCE_RECORD* LastInstance;
  int InstancedDraw;
  int CopyMatrixStride;
  int SortByMaterial;
  int RefCount;
  int FrameCount;
  MDL_FRAME_BASE_RECORD* Frames;
  int MaterialCount;
  MDL_MATERIAL_BASE_RECORD* Materials;
  int TextureCount;
  MDL_TEXTURE_BASE_RECORD* Textures;
  int TexturesOwned;
  int MeshCount;
  MDL_MESH_BASE_RECORD* Meshes;
  int CopyFrameOffset;
  int ShapeCount;
  MDL_SHAPE_BASE_RECORD* Shapes;
  int HasPhysics;
  int TriangleListCount;
  MDL_TRIANGLE_LIST_BASE_RECORD* TriangleLists;
  void* VertexBlock;
  void* VertexStreams[8];
  int AuxCount;
  MDL_AUX_RECORD* AuxRecords;
  void* ExtraBlocks;  // each block's third word links to the next
  // The shared vertex and index buffers of the triangle lists.
  int SharedBufferCount;
  int SharedBuffersSetUp;
  // By skin kind, tangent flag and texture slot.
  int ChainCount[MDL_SKIN_KINDS][MDL_TANGENT_KINDS][MDL_TEXTURE_SLOTS];
  MDL_SHARED_BUFFER* ChainFirst[MDL_SKIN_KINDS][MDL_TANGENT_KINDS][MDL_TEXTURE_SLOTS];
  MDL_SHARED_BUFFER* ChainLast[MDL_SKIN_KINDS][MDL_TANGENT_KINDS][MDL_TEXTURE_SLOTS];
};

struct MDL_INSTANCE_RECORD {
  HandleHeader Header;
  void* DataBlock;
  MDL_INSTANCE_RECORD* NextInstance;
  MDL_INSTANCE_RECORD* PrevInstance;
  int BaseHandle;
  MDL_BASE_RECORD* Base;
  DWORD* ChangeFlags;
  int ChangeFlagsSize;  // bytes
  BYTE MatricesValid;
  MDL_FRAME_RECORD* Frames;
  float* MatrixArray;
  int CopyCount;
  float* CopyMatrices;
  BYTE MatrixRefresh;
  MDL_MESH_RECORD* Meshes;
  MDL_TRIANGLE_LIST_RECORD* TriangleLists;  // one per triangle list of the base
  MDL_TEXTURE_RECORD* Textures;
  int TexturesOwned;
  BYTE CachedValid[4];
  void* Cached[4];
  MDL_CHAINED_BLOCK* ChainedBlock;
  int AttachedAnimCount;
  int AnimSlotCount;
  MDL_ANIM_ATTACH_RECORD* AnimSlots;
  MDL_ANIM_FRAME_LINK* AnimFrameLinks;  // frame-major: frame * AnimSlotCount + slot
  BYTE AnimChanged;
  BYTE Visible;
  BYTE ColourScaleSet;
  float ColourScale[16];
  float OpacityScale;
  BYTE MulAlphaColour;
  int NoBodyDraw;
  int NoOutline;
  int DepthEnable, DepthWrite, DepthFunc, DepthBias;
  BYTE Wireframe;
  int MaxAnisotropy;
  BYTE ShapeChanged;
  BYTE ShapeDisabled;
  MODEL_PHYSICS_RECORD Physics;
};

// ---- Module start and end -----------------------------------------------
int MDL_StartModule();
int MDL_EndModule();
int MDL_DeleteAllModels();
int MDL_DeleteAllModelBases();

// ---- Handles ---------------------------------------------------------------
// The record of a valid handle of the started module (a pending load is
// completed first), or null.
MDL_BASE_RECORD* MDL_GetBaseRecord(int handle);
MDL_INSTANCE_RECORD* MDL_GetInstanceRecord(int handle);
int MDL_TerminateModelBase(HandleHeader* record);
int MDL_TerminateModel(HandleHeader* record);
int MDL_TerminateInstancePhysics(MDL_INSTANCE_RECORD* model);

// ---- Shared graphs -----------------------------------------------------------
// Key -1 the four-step toon ramp, -2 the grey ramp; -1 for other keys.
int MDL_GetToonRampGraph(int key);
int MDL_CreateFlatTextureGraphs();

// ---- Draw state ----------------------------------------------------------------
void MDL_SetChangeBits(const MDL_CHANGE_PAIR& pair);
void MDL_ClearChangeBits(const MDL_CHANGE_PAIR& pair);
bool MDL_IsChanged(const MDL_CHANGE_PAIR& pair);
int MDL_RefreshDrawState(MDL_FRAME_RECORD* frame, MDL_MESH_RECORD* mesh);
int MDL_GetMeshSemiTransState(int modelHandle, int meshIndex);

// ---- Detach and free ---------------------------------------------------------
int MDL_DetachAnimSlot(int modelHandle, int slot);
int MDL_FreeCachedBlock(int modelHandle, int frame, int firstFlag, int secondFlag, int mesh);
int MDL_FreeChainedBlock(int modelHandle, int frame, int mesh);

// ---- Drawing -------------------------------------------------------------------
// The pending model draw, null when empty; state setters test it inline.
extern MDL_INSTANCE_RECORD* g_MDLPendingDraw;
int MDL_FlushDrawBatch();
inline int MDL_FlushDrawBatchIfPending() { return g_MDLPendingDraw ? MDL_FlushDrawBatch() : 0; }
int MDL_RenderModel(MDL_INSTANCE_RECORD* model);
int MDL_SetupDrawState(MDL_INSTANCE_RECORD* model);
int MDL_EndDrawState();
int MDL_SetupAllVertexBuffers(int async);
int MDL_TerminateAllVertexBuffers();

// ---- Device-kind operations ----------------------------------------------------
// Draws the triangle lists of a mesh (-1: all of them).
int MDL_DrawMesh(MDL_MESH_RECORD* mesh, int triangleList);
int MDL_RefreshShapeVertex(int modelHandle);
int MDL_BuildBaseVertexBuffers(int baseHandle, int async);
int MDL_BuildInstanceShapeBuffers(int modelHandle, int async);
int MDL_ReleaseBaseVertexBuffers(int baseHandle);
int MDL_ReleaseInstanceShapeBuffers(int modelHandle);
int MDL_TerminateBaseDevice(MDL_BASE_RECORD* base);
int MDL_TerminateTriangleListDevice(MDL_TRIANGLE_LIST_BASE_RECORD* list);
int MDL_TerminateDevice();

}  // namespace ViRer

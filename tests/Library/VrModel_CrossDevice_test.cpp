// Model scenes drawn through the real stand-ins on every device form and
// read back: an unlit white triangle, a lit rigid box (also with a specular
// highlight, half transparent and with vertex colours), a two-bone arm bent
// 45 degrees with four and with eight weights, the same arm as a type-3
// list, toon boxes of both types with their outlines, three copies of an
// instanced base and a box whose shape lifts its top at rate 0.5.  The
// forms are Direct3D 11 and Direct3D 9 in the shader and in the fixed
// form; the shader form is checked to have drawn with its model shaders.
// Each picture's silhouette is checked against the scene's
// triangles projected here from the camera matrices (the skinned and copied
// positions worked out by a plain weighted sum), its faces' colours against
// a plain directional-light model where that model holds (the toon boxes:
// their outline rings against the outline colour), and every form's
// colours against the first form's within the scene's tolerance.  A failing
// scene leaves its pictures as PNG files in the test's scratch folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/VrModel_Skinning.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_ModelShader.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/d3d9/D3D9.h"
#include "tests/fixtures/ModelWriter.h"
#include "tests/fixtures/TargetPictures.h"

using namespace ViRer;

namespace {

constexpr int kWidth = 128, kHeight = 96;

// ---- device forms

// A device and the form its model meshes take there.
struct DeviceForm {
  const char* Name;
  int Direct3D9;  // 0: Direct3D 11
  // Direct3D 9: the shader versions the stand-in reports; below 2.0 the
  // model meshes take the fixed form.
  DWORD VertexShaderVersion, PixelShaderVersion;
  // Direct3D 9: the meshes are drawn with the model shaders.
  bool ShaderForm;
};

// The first form is the one the others are compared with.
const std::vector<DeviceForm>& DeviceForms() {
  static const std::vector<DeviceForm> forms = {
      {"direct3d11", 0, 0, 0, false},
      {"direct3d9_fixed", 1, D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1), false},
      {"direct3d9_shader", 1, D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), true},
  };
  return forms;
}

// ---- scenes

using Matrix34 = std::array<float, 12>;  // three rows of four

Matrix34 Identity34() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}; }

// A rotation by `angle` about the z axis through (cx, cy), then a move by (dx, dy, dz).
Matrix34 RotateZ(double angle, float cx, float cy, float dx = 0, float dy = 0, float dz = 0) {
  const float c = float(std::cos(angle)), s = float(std::sin(angle));
  return {c, -s, 0, cx - c * cx + s * cy + dx, s, c, 0, cy - s * cx - c * cy + dy, 0, 0, 1, dz};
}

Matrix34 RotateY(double angle, float dx, float dy, float dz) {
  const float c = float(std::cos(angle)), s = float(std::sin(angle));
  return {c, 0, s, dx, 0, 1, 0, dy, -s, 0, c, dz};
}

Matrix34 Scaled(const Matrix34& m, float scale) {
  Matrix34 out = m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[size_t(4 * r + c)] *= scale;
  return out;
}

struct Vec3 {
  double x, y, z;
};

struct SceneVertex {
  float Position[3];
  float Normal[3];
  // Bone and weight pairs; unused pairs keep weight 0 (type 3: bone -1 ends them).
  int Bones[8];
  float Weights[8];
};

struct Scene {
  const char* Name = "";
  // The largest channel difference a pixel may show against the first form.
  int Tolerance = 0;
  int VertexType = 0;
  int PairCount = 4;  // type 3
  std::vector<SceneVertex> Vertices;
  std::vector<uint16_t> Indices;
  std::vector<uint16_t> OutlineIndices;  // toon scenes only
  Matrix34 World = Identity34();
  std::vector<Matrix34> Bones;   // the frame's bone matrices
  std::vector<Matrix34> Copies;  // an InstancedDraw base: one matrix per copy
  int CopiesPerDraw = 1;
  float Diffuse[4] = {0.9f, 0.7f, 0.5f, 1.0f};
  float Ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  // A specular highlight of this power (0: none).
  float Power = 0;
  float Alpha = 1.0f;  // the material's diffuse alpha, drawn with BlendMode
  int BlendMode = 0;
  // Vertex colours of their own in place of the material diffuse.
  bool VertexColours = false;
  // The plain light model gives the colours of the faces (not with a
  // highlight, blending or vertex colours).
  bool PlainColours = true;
  // Toon: a material of ToonType with an outline of this width and colour,
  // and with Gradation not negative an own four-step diffuse gradation of
  // that blend type.
  int ToonType = 1;
  int Gradation = -1;
  // With Gradation: a smooth sphere map in this mode (1 added, 2 multiplied).
  int SphereMode = 0;
  float OutlineWidth = 0;
  float OutlineColour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  // The frame is culled by the camera's frustum through its box.
  bool Culled = false;
  // Lighting off: the white vertex colours are drawn as they are.
  bool Unlit = false;
  // The default light is turned off for the draw.
  bool NoLight = false;
  // Where the toon gradation steps, either picture may show the colour of
  // a pixel this near in the other.
  int NeighbourSlack = 0;
  // The Direct3D 9 shader form draws the scene.  Where it does not, the
  // shader-capable device draws it in the fixed form: type-3 lists are
  // skinned on the processor whatever the device, and with lighting off
  // the model shaders (which always light) leave lit materials to it.
  bool ShaderForm = true;
  // A shape of the mesh: each vertex's offset at rate 1, drawn at ShapeRate.
  std::vector<std::array<float, 3>> ShapeOffsets;
  float ShapeRate = 0;
};

Scene NewScene(const char* name, int tolerance) {
  Scene scene;
  scene.Name = name;
  scene.Tolerance = tolerance;
  return scene;
}

// A box of half-size h round the origin: four vertices a face with its
// normal, each face's triangles wound the same way seen from outside.
void AddBox(Scene& scene, float h) {
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int axis = 0; axis < 3; ++axis)
    for (int sign : {1, -1}) {
      // (axis, u, v) in cyclic order: u x v points along the axis.
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const uint16_t first = uint16_t(scene.Vertices.size());
      for (const auto& corner : corners) {
        SceneVertex vertex{};
        vertex.Position[axis] = float(sign) * h;
        vertex.Position[u] = corner[0] * h * float(sign);
        vertex.Position[v] = corner[1] * h;
        vertex.Normal[axis] = float(sign);
        vertex.Weights[0] = 1.0f;
        scene.Vertices.push_back(vertex);
      }
      for (int i : {0, 1, 2, 0, 2, 3}) scene.Indices.push_back(uint16_t(first + i));
    }
}

// A box of eight corners whose normals point out along the diagonals, as a
// toon mesh with an outline.
void AddRoundedBox(Scene& scene, float h) {
  for (int c = 0; c < 8; ++c) {
    SceneVertex vertex{};
    for (int a = 0; a < 3; ++a) {
      vertex.Position[a] = (c >> a & 1) ? h : -h;
      vertex.Normal[a] = ((c >> a & 1) ? 1.0f : -1.0f) / std::sqrt(3.0f);
    }
    vertex.Weights[0] = 1.0f;
    scene.Vertices.push_back(vertex);
  }
  // Corner bits x = 1, y = 2, z = 4; each face as two triangles.
  static const int kQuads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : kQuads) {
    for (int i : {0, 1, 2, 0, 2, 3}) scene.Indices.push_back(uint16_t(q[i]));
    // The outline shell is drawn from behind: the other winding.
    for (int i : {0, 1, 2, 0, 2, 3}) scene.OutlineIndices.push_back(uint16_t(q[i]));
  }
}

// An arm of two segments along x from -40 to 40, 16 high, facing the
// camera: the left column on bone 0, the elbow shared, the right column on
// bone 1 (bent 45 degrees about the elbow).  With eight weights each
// vertex's share is split over both groups of four.
void AddArm(Scene& scene, int weights) {
  const float xs[3] = {-40, 0, 40};
  for (int column = 0; column < 3; ++column)
    for (float y : {-8.0f, 8.0f}) {
      SceneVertex vertex{};
      vertex.Position[0] = xs[column];
      vertex.Position[1] = y;
      vertex.Normal[2] = -1.0f;
      // (bone, share) of the column; eight weights put half of each share
      // in the second group of four.
      const std::vector<std::pair<int, float>> shares =
          column == 0 ? std::vector<std::pair<int, float>>{{0, 1.0f}}
          : column == 1 ? std::vector<std::pair<int, float>>{{0, 0.5f}, {1, 0.5f}}
                        : std::vector<std::pair<int, float>>{{1, 1.0f}};
      for (size_t k = 0; k < shares.size(); ++k) {
        const int groups = weights == 8 ? 2 : 1;
        for (int group = 0; group < groups; ++group) {
          vertex.Bones[4 * group + int(k)] = shares[k].first;
          vertex.Weights[4 * group + int(k)] = shares[k].second / float(groups);
        }
      }
      scene.Vertices.push_back(vertex);
    }
  for (int i : {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3}) scene.Indices.push_back(uint16_t(i));
  scene.Bones = {RotateZ(0, 0, 0, -10, -10, 0), RotateZ(M_PI / 4, 0, 0, -10, -10, 0)};
}

// A box turned 35 degrees about y: its front and left faces show.
Scene TurnedBox(const char* name) {
  Scene box = NewScene(name, 3);
  AddBox(box, 25);
  box.World = RotateY(35 * M_PI / 180, 5, 0, 20);
  return box;
}

const std::vector<Scene>& Scenes() {
  static const std::vector<Scene> scenes = [] {
    std::vector<Scene> all;
    {
      Scene triangle = NewScene("unlit white triangle", 0);
      triangle.Unlit = true;
      triangle.ShaderForm = false;
      const float corners[3][2] = {{-40, -30}, {45, -15}, {-5, 35}};
      for (const auto& corner : corners) {
        SceneVertex vertex{};
        vertex.Position[0] = corner[0], vertex.Position[1] = corner[1];
        vertex.Normal[2] = -1.0f;
        vertex.Weights[0] = 1.0f;
        triangle.Vertices.push_back(vertex);
      }
      triangle.Indices = {0, 1, 2};
      all.push_back(triangle);
      // No light enabled either: the vertex index names no light as with
      // lighting on and no lights, yet the triangle stays unlit.
      triangle.Name = "unlit white triangle with no light enabled";
      triangle.NoLight = true;
      all.push_back(triangle);
    }
    {
      Scene box = TurnedBox("lit rigid box");
      box.Culled = true;
      all.push_back(box);
      Scene shiny = TurnedBox("lit rigid box with a highlight");
      shiny.Power = 8.0f;
      shiny.PlainColours = false;
      all.push_back(shiny);
    }
    for (int weights : {4, 8}) {
      Scene arm = NewScene(weights == 4 ? "arm bent 45 degrees, four weights" : "arm bent 45 degrees, eight weights", 3);
      arm.VertexType = weights == 4 ? 1 : 2;
      AddArm(arm, weights);
      all.push_back(arm);
    }
    {
      // Type 3 on the processor on every form: the first weight exactly
      // 1.0 takes its bone alone, an index of -1 ends the pairs, an index
      // past the frame's bones is skipped with its weight.
      Scene arm = NewScene("arm as a type-3 list", 3);
      arm.VertexType = 3;
      arm.ShaderForm = false;
      AddArm(arm, 4);
      for (SceneVertex& v : arm.Vertices) {
        for (int k = 1; k < 4; ++k)
          if (v.Weights[k] == 0.0f) v.Bones[k] = -1;
        if (v.Weights[0] == 1.0f) v.Bones[1] = 1 - v.Bones[0], v.Weights[1] = 0.75f;
      }
      arm.Vertices[2].Bones[2] = 9, arm.Vertices[2].Weights[2] = 0.5f;  // the elbow: past the table
      arm.Vertices[3].Bones[2] = -1, arm.Vertices[3].Bones[3] = 0, arm.Vertices[3].Weights[3] = 0.5f;
      all.push_back(arm);
    }
    {
      Scene toon = NewScene("toon box with its outline", 4);
      AddRoundedBox(toon, 22);
      toon.World = RotateY(20 * M_PI / 180, 0, 0, 0);
      toon.OutlineWidth = 12.0f;
      toon.NeighbourSlack = 1;
      all.push_back(toon);
    }
    {
      // Toon type 2 with its own gradation multiplied in.
      Scene toon = all.back();
      toon.Name = "toon type 2 with its own gradation";
      toon.ToonType = 2;
      toon.Gradation = 2;
      all.push_back(toon);
      // The sphere map added saturates as the texture stage does.
      toon.Name = "toon type 2 with a sphere map added";
      toon.SphereMode = 1;
      all.push_back(toon);
      // The fixed form works the sphere coordinates out at the vertices,
      // Direct3D 11 from each pixel's normal: they part by up to 12.
      toon.Name = "toon type 2 with a sphere map multiplied";
      toon.SphereMode = 2;
      toon.Tolerance = 12;
      all.push_back(toon);
    }
    {
      Scene half = TurnedBox("half transparent box");
      half.Alpha = 0.5f;
      half.BlendMode = 1;
      half.PlainColours = false;
      all.push_back(half);
      Scene coloured = TurnedBox("box of vertex colours");
      coloured.VertexColours = true;
      coloured.PlainColours = false;
      all.push_back(coloured);
    }
    {
      // Three copies of a box, each moved and scaled by its own matrix; two
      // copies a draw.
      Scene copies = NewScene("three instanced copies", 3);
      AddBox(copies, 10);
      copies.Copies = {Scaled(RotateY(0.3, -40, 0, 0), 1.0f), Scaled(RotateY(0.6, 0, 10, 0), 1.2f),
                       Scaled(RotateY(0.9, 40, -5, 10), 0.8f)};
      copies.CopiesPerDraw = 2;
      all.push_back(copies);
    }
    {
      // A shape lifts the top face by 16 at rate 1: by 8 at rate 0.5, the
      // side faces stretched with their normals kept.
      Scene shaped = TurnedBox("box with its top lifted by a shape at rate 0.5");
      for (const SceneVertex& v : shaped.Vertices)
        shaped.ShapeOffsets.push_back({0.0f, v.Position[1] > 0 ? 16.0f : 0.0f, 0.0f});
      shaped.ShapeRate = 0.5f;
      all.push_back(shaped);
    }
    return all;
  }();
  return scenes;
}

// ---- writing a scene as a model

ModelBaseDesc DescOf(const Scene& scene) {
  ModelBaseDesc desc;
  if (scene.Gradation >= 0) desc.TextureTransparent = {0, 0};
  ModelListDesc list = ModelList(scene.VertexType, int(scene.Vertices.size()), int(scene.Indices.size()),
                                 int(scene.OutlineIndices.size()), scene.CopiesPerDraw);
  list.BoneCount = int(scene.Bones.size());
  list.VertexSize = uint16_t(32 + 8 * scene.PairCount);
  ModelMeshDesc mesh;
  mesh.Lists = {list};
  if (!scene.ShapeOffsets.empty()) {
    mesh.HasShape = 1;
    ModelShapeDesc shape;
    for (size_t v = 0; v < scene.ShapeOffsets.size(); ++v) {
      const std::array<float, 3>& d = scene.ShapeOffsets[v];
      shape.Vertices.push_back(MDL_SHAPE_VERTEX{int(v), {d[0], d[1], d[2]}, {0, 0, 0}});
    }
    desc.Shapes = {shape};
  }
  ModelFrameDesc frame;
  frame.Meshes = {mesh};
  frame.NormalCount = int(scene.Vertices.size());
  frame.NoCulling = scene.Culled ? 0 : 1;
  desc.Frames = {frame};
  desc.InstancedDraw = scene.Copies.empty() ? 0 : 1;
  return desc;
}

// The scene's vertices into the list's source records, its mesh vertices
// (white or the scene's vertex colours, one UV set), the frame's normals
// and, for a shape, the frame positions the shape moves.
void WriteVertices(const Scene& scene, MDL_TRIANGLE_LIST_BASE_RECORD& list) {
  const MDL_SKIN_LAYOUT layout = MDL_SkinLayout(&list);
  BYTE* records = const_cast<BYTE*>(MDL_AlignVertexStart(list.VertexData.Block));
  MDL_MESH_BASE_RECORD& mesh = *list.Mesh;
  auto* normals = const_cast<MDL_NORMAL_ENTRY*>(mesh.Frame->Normals);
  auto* meshIndices = const_cast<uint16_t*>(list.MeshVertexIndices);
  const int meshStride = MDL_MeshVertexStride(mesh.UVSetCount);
  for (size_t v = 0; v < scene.Vertices.size(); ++v) {
    const SceneVertex& in = scene.Vertices[v];
    BYTE* record = records + v * size_t(layout.Stride);
    std::memcpy(record + layout.Position, in.Position, 12);
    std::memcpy(record + layout.Normal, in.Normal, 12);
    for (int k = 0; k < layout.WeightCount; ++k) {
      std::memcpy(record + layout.Weights[k / 4] + 4 * (k % 4), &in.Weights[k], 4);
      record[layout.Indices[k / 4] + k % 4] = BYTE(in.Bones[k]);
    }
    for (int k = 0; k < layout.PairCount; ++k) {
      const int32_t bone = in.Bones[k];
      std::memcpy(record + layout.PairStart + 8 * k, &bone, 4);
      std::memcpy(record + layout.PairStart + 8 * k + 4, &in.Weights[k], 4);
    }
    meshIndices[v] = uint16_t(v);
    auto* vertex = reinterpret_cast<MDL_MESH_VERTEX*>(const_cast<BYTE*>(mesh.Vertices) + v * size_t(meshStride));
    vertex->NormalIndex = int(v);
    std::memset(vertex->Diffuse, 255, 4);
    if (scene.VertexColours) vertex->Diffuse[0] = BYTE(60 * (v % 4)), vertex->Diffuse[1] = BYTE(250 - 8 * v);
    std::memset(vertex->Specular, 0, 4);
    auto* uv = reinterpret_cast<float*>(vertex + 1);
    uv[0] = uv[1] = 0.5f;
    std::memcpy(normals[v].Normal, in.Normal, 12);
    if (mesh.HasShape) {
      auto* positions = reinterpret_cast<float*>(const_cast<BYTE*>(mesh.Frame->Positions));
      std::memcpy(positions + 3 * size_t(mesh.PositionIndices[v]), in.Position, 12);
    }
  }
  std::copy(scene.Indices.begin(), scene.Indices.end(), const_cast<uint16_t*>(list.Indices));
  std::copy(scene.OutlineIndices.begin(), scene.OutlineIndices.end(), const_cast<uint16_t*>(list.OutlineIndices));
}

// What a drawn scene needs to outlive its draw.
struct SceneModel {
  MDL_INSTANCE_RECORD* Model = nullptr;
  std::vector<Matrix34> Bones, Copies;
  std::vector<float*> BoneTable;
  std::vector<int> BoneIndices;
};

// Bluish grey rising across 64 texels: in four steps, or smoothly.
int MakeGradationGraph(bool steps) {
  BASEIMAGE image{};
  if (MakeXRGB8BaseImage(64, 4, &image) != 0) return -1;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 64; ++x) {
      const int grey = steps ? 80 + 58 * (x / 16) : 80 + (174 * x) / 63;
      SetBaseImagePixel(&image, x, y, grey, grey, 255, 255);
    }
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  FreeBaseImage(&image);
  return graph;
}

// The scene's material colours, blend, highlight and toon settings.
void WriteMaterial(const Scene& scene, MDL_INSTANCE_RECORD* model, MDL_MATERIAL_RECORD& material) {
  std::memcpy(material.Diffuse, scene.Diffuse, sizeof material.Diffuse);
  std::memcpy(material.Ambient, scene.Ambient, sizeof material.Ambient);
  material.BlendMode = scene.BlendMode;
  material.Diffuse[3] = scene.Alpha;
  if (scene.Power > 0) {
    for (int c = 0; c < 3; ++c) material.Specular[c] = 0.6f;
    material.Specular[3] = 1.0f;
    material.Power = scene.Power;
  }
  if (scene.OutlineWidth > 0) {
    material.Base->Type = scene.ToonType;
    if (scene.Gradation >= 0) {
      model->Base->Textures[0].Graph = MakeGradationGraph(true);
      model->Textures[0].AddressU = model->Textures[0].AddressV = 3;
      material.ToonDiffuseTexture = 0;
      material.ToonDiffuseBlend = scene.Gradation;
      if (scene.SphereMode) {
        model->Base->Textures[1].Graph = MakeGradationGraph(false);
        model->Textures[1].AddressU = model->Textures[1].AddressV = 3;
        material.Base->SphereMapTexture = 1;
        material.SphereMapMode = scene.SphereMode;
      }
    }
    material.OutlineWidth = scene.OutlineWidth;
    material.Base->OutlineWidth = scene.OutlineWidth;
    std::memcpy(material.OutlineColour, scene.OutlineColour, sizeof material.OutlineColour);
  }
}

bool WriteScene(const Scene& scene, SceneModel& out) {
  // The vertices go in before the instance is made: it copies a shape
  // list's source vertices.
  const int base = WriteModelBase(DescOf(scene));
  MDL_BASE_RECORD* baseRecord = MDL_GetBaseRecord(base);
  if (!baseRecord) return false;
  MDL_TRIANGLE_LIST_BASE_RECORD& list = baseRecord->TriangleLists[0];
  if (list.VertexType == 3) list.MaxWeights = scene.PairCount;
  WriteVertices(scene, list);
  const int handle = WriteModelInstance(base);
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(handle);
  if (!model) return false;
  MDL_FRAME_RECORD& frame = model->Frames[0];
  if (!scene.ShapeOffsets.empty()) frame.ShapeStates[0].Rate = scene.ShapeRate;
  std::memcpy(frame.WorldMatrix, scene.World.data(), sizeof frame.WorldMatrix);
  frame.WorldMatrix4x4Valid = 0;
  MDL_FRAME_BASE_RECORD* frameBase = frame.Base;
  for (int a = 0; a < 3; ++a) frameBase->BoxMin[a] = -30, frameBase->BoxMax[a] = 30;
  out.Bones = scene.Bones;
  for (Matrix34& bone : out.Bones) out.BoneTable.push_back(bone.data());
  for (size_t b = 0; b < out.Bones.size(); ++b) out.BoneIndices.push_back(int(b));
  frame.BoneMatrices = out.BoneTable.empty() ? nullptr : out.BoneTable.data();
  frameBase->BoneMatrixCount = int(out.Bones.size());
  list.BoneIndices = out.BoneIndices.empty() ? nullptr : out.BoneIndices.data();
  MDL_MESH_RECORD& mesh = model->Meshes[0];
  WriteMaterial(scene, model, *mesh.Material);
  mesh.Base->CullMode = 0;
  mesh.Base->UseVertexDiffuse = scene.Unlit || scene.VertexColours ? 1 : 0;
  model->DepthEnable = model->DepthWrite = 1;
  model->DepthFunc = 4;  // less or equal
  out.Copies = scene.Copies;
  if (!out.Copies.empty()) {
    model->Base->CopyMatrixStride = 1;
    model->Base->CopyFrameOffset = 0;
  }
  out.Model = model;
  return MDL_BuildBaseVertexBuffers(base, 0) == 0;
}

// ---- the reference: positions and their projection

using Matrix34D = std::array<double, 12>;

// A vertex's matrix by the plain rule: the copy's or the frame's matrix for
// a rigid list; for a skinned one its first bone's alone when its first
// weight is exactly 1.0, else the weighted sum of its bones (type 3 up to a
// bone of -1; bones outside the table and weights of 0 left out).
Matrix34D VertexMatrix(const Scene& scene, const SceneVertex& v, int copy) {
  Matrix34D m{};
  auto add = [&m](const Matrix34& bone, double weight) {
    for (size_t i = 0; i < 12; ++i) m[i] += weight * double(bone[i]);
  };
  if (!scene.Copies.empty()) {
    add(scene.Copies[size_t(copy)], 1);
  } else if (scene.VertexType == 0) {
    add(scene.World, 1);
  } else if (v.Weights[0] == 1.0f) {
    add(scene.Bones[size_t(v.Bones[0])], 1);
  } else {
    const int pairs = scene.VertexType == 1 ? 4 : scene.VertexType == 2 ? 8 : scene.PairCount;
    for (int k = 0; k < pairs; ++k) {
      if (scene.VertexType == 3 && v.Bones[k] == -1) break;
      if (v.Weights[k] == 0.0f || v.Bones[k] < 0 || v.Bones[k] >= int(scene.Bones.size())) continue;
      add(scene.Bones[size_t(v.Bones[k])], v.Weights[k]);
    }
  }
  return m;
}

Vec3 Apply(const Matrix34D& m, const double p[3], double w) {
  double out[3];
  for (size_t r = 0; r < 3; ++r) out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3] * w;
  return Vec3{out[0], out[1], out[2]};
}

double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Normalised(const Vec3& v) {
  const double length = std::sqrt(Dot(v, v));
  return length > 0 ? Vec3{v.x / length, v.y / length, v.z / length} : v;
}

// A world point through view, projection and viewport, multiplied out here.
void Project(const Vec3& p, double* sx, double* sy) {
  const GRAPHICS_TRANSFORM_STATE& t = g_DrawState.Transform;
  const double v[4] = {p.x, p.y, p.z, 1};
  double w[4], u[4];
  auto times = [](const double in[4], const double (*m)[4], double out[4]) {
    for (int j = 0; j < 4; ++j) out[j] = in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j] + in[3] * m[3][j];
  };
  times(v, t.View.m, w);
  times(w, t.Projection.m, u);
  times(u, g_DrawState.Viewport, w);
  *sx = w[0] / w[3];
  *sy = w[1] / w[3];
}

// One directional light with the material's colours, no global ambient:
// colour = ambient x light ambient + diffuse x light diffuse x the facing.
struct Lighting {
  Vec3 TowardLight;
  float Diffuse[3], Ambient[3];
};

Lighting DefaultLighting() {
  const LIGHT_HANDLE_RECORD* light = GetLightRecord(g_LightSystem.DefaultLight);
  Lighting out{};
  if (!light) return out;
  out.TowardLight = Normalised(Vec3{-light->Direction[0], -light->Direction[1], -light->Direction[2]});
  for (int c = 0; c < 3; ++c) out.Diffuse[c] = light->Diffuse[c], out.Ambient[c] = light->Ambient[c];
  return out;
}

int LitColour(const Scene& scene, const Lighting& lighting, const Vec3& normal) {
  if (scene.Unlit) return 0xFFFFFF;
  const double facing = std::max(0.0, Dot(normal, lighting.TowardLight));
  int rgb = 0;
  for (int c = 0; c < 3; ++c) {
    const double value = scene.Ambient[c] * lighting.Ambient[c] + scene.Diffuse[c] * lighting.Diffuse[c] * facing;
    rgb = rgb << 8 | int(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
  }
  return rgb;
}

struct ScreenTriangle {
  double x[3], y[3];
  bool Front;  // facing the camera
  int Colour;  // what the plain light model makes of it, -1 where it has no answer
};

constexpr float kEye[3] = {0.0f, 0.0f, -150.0f};

// The scene's triangles on screen, each copy's, the vertices pushed out
// along their normals by `push`.
std::vector<ScreenTriangle> ProjectScene(const Scene& scene, const std::vector<uint16_t>& indices, double push,
                                         const Lighting& lighting) {
  std::vector<ScreenTriangle> out;
  const int copies = scene.Copies.empty() ? 1 : int(scene.Copies.size());
  for (int c = 0; c < copies; ++c)
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      ScreenTriangle t{};
      Vec3 first{}, normal{};
      for (int k = 0; k < 3; ++k) {
        const SceneVertex& v = scene.Vertices[indices[i + k]];
        const Matrix34D m = VertexMatrix(scene, v, c);
        double p[3], n[3];
        for (int a = 0; a < 3; ++a) p[a] = double(v.Position[a]) + push * double(v.Normal[a]), n[a] = v.Normal[a];
        if (!scene.ShapeOffsets.empty())
          for (int a = 0; a < 3; ++a) p[a] += double(scene.ShapeRate) * double(scene.ShapeOffsets[indices[i + k]][size_t(a)]);
        const Vec3 world = Apply(m, p, 1);
        Project(world, &t.x[k], &t.y[k]);
        if (k == 0) first = world, normal = Normalised(Apply(m, n, 0));
      }
      t.Front = Dot(normal, Vec3{kEye[0] - first.x, kEye[1] - first.y, kEye[2] - first.z}) > 0;
      t.Colour = scene.OutlineWidth > 0 || !scene.PlainColours ? -1 : LitColour(scene, lighting, normal);
      out.push_back(t);
    }
  return out;
}

// How far inside the triangle a point lies (negative: outside), in pixels;
// a triangle seen edge-on holds no point.
double Inside(const ScreenTriangle& t, double x, double y) {
  const double area = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.y[1] - t.y[0]) * (t.x[2] - t.x[0]);
  if (std::fabs(area) < 1e-6) return -1e9;
  double nearest = 1e9;
  for (int e = 0; e < 3; ++e) {
    const int a = e, b = (e + 1) % 3;
    const double ex = t.x[b] - t.x[a], ey = t.y[b] - t.y[a];
    const double d = (ex * (y - t.y[a]) - ey * (x - t.x[a])) / std::sqrt(ex * ex + ey * ey);
    nearest = std::min(nearest, area > 0 ? d : -d);
  }
  return nearest;
}

double InsideAny(const std::vector<ScreenTriangle>& triangles, double x, double y) {
  double best = -1e9;
  for (const ScreenTriangle& t : triangles) best = std::max(best, Inside(t, x, y));
  return best;
}

// The distance from a point to the nearest triangle edge.
double NearestEdge(const std::vector<ScreenTriangle>& triangles, double x, double y) {
  double best = 1e9;
  for (const ScreenTriangle& t : triangles)
    for (int e = 0; e < 3; ++e) {
      const double ax = t.x[e], ay = t.y[e], bx = t.x[(e + 1) % 3], by = t.y[(e + 1) % 3];
      const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
      const double s = length > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(x - ax - s * dx, y - ay - s * dy));
    }
  return best;
}

// ---- drawing on a device form

using Picture = TargetPicture;

int Channel(int rgb, int shift) { return rgb >> shift & 255; }

int ChannelDistance(int a, int b) {
  int worst = 0;
  for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(Channel(a, shift) - Channel(b, shift)));
  return worst;
}

// What the screen is painted with before a scene: no model colour comes near it.
constexpr int kBackground = 0x203C70;

bool IsBackground(int rgb) { return ChannelDistance(rgb, kBackground) <= 6; }

// The model vertex shaders made by a Direct3D 9 draw: each is made on its
// first bind, so none were bound where none were made.
struct ModelShadersMade {
  int Body = 0, Outline = 0;
};

class ModelCrossDeviceTest : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("model_cross_device");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    Graphics_ResetSettings();
    D3D9_ResetTestHooks();
    EndScratchFolder(folder_, HasFailure());
  }

  // Starts the graphics on the form's device, draws the scene's model as
  // the camera sees it and reads the back screen; the projected triangles
  // of the body and of the outline shell come out beside it, and on
  // Direct3D 9 how many body and outline model shaders the draw made.
  static Picture Render(const DeviceForm& form, const Scene& scene, std::vector<ScreenTriangle>* body,
                        std::vector<ScreenTriangle>* shell, ModelShadersMade* made) {
    Picture picture;
    ResetPictureDeviceSettings();
    if (form.Direct3D9) {
      SelectDirect3DVersion(1);
      D3D9_SetCapabilities(form.VertexShaderVersion, form.PixelShaderVersion, true);
    }
    SetScreenModeParams(kWidth, kHeight, 32, 60);
    if (Window_CreateMainWindow() != 0) return picture;
    const int device = form.Direct3D9 ? GRAPHICS_DEVICE_D3D9 : GRAPHICS_DEVICE_D3D11;
    SceneModel written;
    if (InitializeGraphicsSystem() == 0 && g_GraphicsSystem.DeviceKind == device && MDL_StartModule() == 0) {
      SetDrawTarget(DRAW_TARGET_BACK);
      const VECTOR eye{kEye[0], kEye[1], kEye[2]}, target{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
      SetCameraLookAt(&eye, &target, &up);
      ClearDrawTarget(nullptr);
      DrawFilledBox(0, 0, kWidth, kHeight, kBackground);
      SetLightingEnable(scene.Unlit ? 0 : 1);
      if (scene.NoLight) SetLightHandleEnable(g_LightSystem.DefaultLight, 0);
      if (WriteScene(scene, written)) {
        MDL_INSTANCE_RECORD* model = written.Model;
        model->CopyCount = int(written.Copies.size());
        model->CopyMatrices = written.Copies.empty() ? nullptr : written.Copies[0].data();
        MDL_RenderModel(model);
        made->Body = Graphics_D3D9_ModelShader_MadeCount(D3D9_MODEL_VS_BODY, D3D9_MODEL_VS_OUTLINE);
        made->Outline = Graphics_D3D9_ModelShader_MadeCount(D3D9_MODEL_VS_OUTLINE, D3D9_MODEL_PS_LIT);
        model->CopyMatrices = nullptr;
        model->Frames[0].BoneMatrices = nullptr;
        model->Base->TriangleLists[0].BoneIndices = nullptr;
      }
      if (scene.NoLight) SetLightHandleEnable(g_LightSystem.DefaultLight, 1);
      const Lighting lighting = DefaultLighting();
      *body = ProjectScene(scene, scene.Indices, 0, lighting);
      *shell = ProjectScene(scene, scene.Indices, scene.OutlineWidth, lighting);
      picture = ReadDrawTargetPicture(kWidth, kHeight);
      MDL_EndModule();
    }
    TerminateGraphicsSystem();
    Window_DestroyMainWindow();
    return picture;
  }

  // Pixels more than a pixel inside the reference silhouette are drawn,
  // those more than a pixel outside it are not; returns the misses.
  static int SilhouetteMisses(const Picture& picture, const std::vector<ScreenTriangle>& inner,
                              const std::vector<ScreenTriangle>& outer, std::string* first) {
    int misses = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool drawn = !IsBackground(picture.At(x, y));
        const bool miss = (InsideAny(inner, x + 0.5, y + 0.5) > 1.0 && !drawn) ||
                          (InsideAny(outer, x + 0.5, y + 0.5) < -1.0 && drawn);
        if (miss && misses++ == 0) {
          char text[96];
          std::snprintf(text, sizeof text, " first at %d,%d: %06X", x, y, unsigned(picture.At(x, y)));
          *first = text;
        }
      }
    return misses;
  }

  // Pixels away from every edge of the reference triangles differ by at
  // most the tolerance; returns the ones that differ more.
  static int ColourMisses(const Picture& first, const Picture& second, const std::vector<ScreenTriangle>& edges,
                          const Scene& scene, std::string* where) {
    int misses = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (NearestEdge(edges, x + 0.5, y + 0.5) < 1.5) continue;
        int distance = ChannelDistance(first.At(x, y), second.At(x, y));
        const int reach = scene.NeighbourSlack;
        for (int dy = -reach; dy <= reach; ++dy)
          for (int dx = -reach; dx <= reach; ++dx) {
            const int nx = std::clamp(x + dx, 0, kWidth - 1), ny = std::clamp(y + dy, 0, kHeight - 1);
            distance = std::min({distance, ChannelDistance(first.At(x, y), second.At(nx, ny)),
                                 ChannelDistance(first.At(nx, ny), second.At(x, y))});
          }
        if (distance <= scene.Tolerance) continue;
        if (misses++ == 0) {
          char text[96];
          std::snprintf(text, sizeof text, " first at %d,%d: %06X against %06X", x, y, unsigned(second.At(x, y)),
                        unsigned(first.At(x, y)));
          *where = text;
        }
      }
    return misses;
  }

  // Pixels well inside a face that faces the camera show the reference
  // lighting's colour of that face; returns the ones that do not.
  static int ReferenceColourMisses(const Picture& picture, const std::vector<ScreenTriangle>& body,
                                   std::string* where) {
    int misses = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        double best = 1.5;
        int expected = -1;
        for (const ScreenTriangle& t : body) {
          const double inside = t.Front && t.Colour >= 0 ? Inside(t, x + 0.5, y + 0.5) : -1e9;
          if (inside > best) best = inside, expected = t.Colour;
        }
        if (expected < 0 || ChannelDistance(picture.At(x, y), expected) <= kReferenceTolerance) continue;
        if (misses++ == 0) {
          char text[96];
          std::snprintf(text, sizeof text, " first at %d,%d: %06X, the reference %06X", x, y,
                        unsigned(picture.At(x, y)), unsigned(expected));
          *where = text;
        }
      }
    return misses;
  }

  // A toon outline: the ring between the body's silhouette and the pushed
  // out shell's shows the outline colour, the body inside it does not.
  static int OutlineMisses(const Picture& picture, const Scene& scene, const std::vector<ScreenTriangle>& body,
                           const std::vector<ScreenTriangle>& shell, int* ring, std::string* where) {
    int outlineColour = 0;
    for (int c = 0; c < 3; ++c) outlineColour = outlineColour << 8 | int(scene.OutlineColour[c] * 255.0f);
    int misses = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const double inBody = InsideAny(body, x + 0.5, y + 0.5);
        const bool inRing = inBody < -1.5 && InsideAny(shell, x + 0.5, y + 0.5) > 1.5;
        const bool outline = ChannelDistance(picture.At(x, y), outlineColour) <= kReferenceTolerance;
        *ring += inRing ? 1 : 0;
        if ((inRing && !outline) || (inBody > 1.5 && outline)) {
          if (misses++ == 0) {
            char text[96];
            std::snprintf(text, sizeof text, " first at %d,%d: %06X", x, y, unsigned(picture.At(x, y)));
            *where = text;
          }
        }
      }
    return misses;
  }

  static constexpr int kReferenceTolerance = 2;
  std::string folder_;
};

TEST_P(ModelCrossDeviceTest, EveryFormDrawsTheSceneAlike) {
  const Scene& scene = Scenes()[GetParam()];
  const std::vector<DeviceForm>& forms = DeviceForms();
  const std::string stem = "scene" + std::to_string(GetParam()) + "_";
  std::vector<Picture> pictures;
  std::vector<ScreenTriangle> body, shell;
  for (const DeviceForm& form : forms) {
    SCOPED_TRACE(form.Name);
    ModelShadersMade made;
    pictures.push_back(Render(form, scene, &body, &shell, &made));
    const Picture& picture = pictures.back();
    ASSERT_EQ(size_t(kWidth) * kHeight, picture.rgb.size()) << "no picture";
    // The shader form binds model shaders for the body and the outline;
    // the fixed form, and the scenes the shader form leaves to it, bind none.
    if (form.ShaderForm && scene.ShaderForm) {
      EXPECT_GT(made.Body, 0) << "the body was not drawn with the model shaders";
      if (scene.OutlineWidth > 0) EXPECT_GT(made.Outline, 0) << "the outline was not drawn with the model shaders";
    } else {
      EXPECT_EQ(0, made.Body + made.Outline) << "model shaders were bound";
    }
    std::string first;
    EXPECT_EQ(0, SilhouetteMisses(picture, body, shell, &first)) << first;
    if (scene.OutlineWidth > 0) {
      int ring = 0;
      EXPECT_EQ(0, OutlineMisses(picture, scene, body, shell, &ring, &first)) << "outline" << first;
      EXPECT_GT(ring, 100) << "the outline ring is too thin to judge";
    } else {
      EXPECT_EQ(0, ReferenceColourMisses(picture, body, &first)) << "colours" << first;
    }
    if (HasFailure()) WritePicturePng(folder_, stem + form.Name, picture);
  }
  std::vector<ScreenTriangle> edges = body;
  edges.insert(edges.end(), shell.begin(), shell.end());
  for (size_t f = 1; f < forms.size(); ++f) {
    SCOPED_TRACE(forms[f].Name);
    std::string where;
    const int misses = ColourMisses(pictures[0], pictures[f], edges, scene, &where);
    EXPECT_EQ(0, misses) << "pixels differ from " << forms[0].Name << where;
    if (misses) {
      WritePicturePng(folder_, stem + forms[0].Name, pictures[0]);
      WritePicturePng(folder_, stem + forms[f].Name, pictures[f]);
    }
  }
}

std::string SceneName(const ::testing::TestParamInfo<size_t>& info) {
  std::string name;
  for (const char* c = Scenes()[info.param].Name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, ModelCrossDeviceTest, ::testing::Range(size_t(0), Scenes().size()), SceneName);

}  // namespace

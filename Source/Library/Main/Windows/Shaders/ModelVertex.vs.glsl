// The model vertex shaders.  Every program forms the same outputs; they
// differ in what they light and how they place the vertex.
// SHADE 0: drawing into a shadow map, VARIANT = block.
// SHADE 1: no lighting (and material types 3 to 8), VARIANT = fog mode + 4 x block.
// SHADE 2: per-pixel lighting and depth-only drawing, VARIANT = fog mode + 4 x block.
// SHADE 3: per-vertex lighting, VARIANT = three-light combination
//          + 20 x fog mode + 80 x block.
// SHADE 4: toon outline, VARIANT = fog mode + 4 x block.
// SHADE 5: toon outline while drawing into a shadow map, VARIANT = block.
// The block is bump flag + 2 x skinning kind (0 rigid, 1 four weights,
// 2 eight weights).  The outline pushes each vertex out along its normal by
// the outline width in ModelParam.x.  The lit programs (SHADE 2 and 3) come
// twice, numbered alike: SHADOW 1 (shadow maps in use) adds each map's
// light clip position and, per-vertex, the first three lights' shadowed
// terms apart, for the pixel shader's shadow test.
#include "Common.glsl"
#include "Lighting.glsl"
#include "Vertex3D.glsl"
#include "ModelLighting.glsl"

#if SHADE == 3
#define MODEL_BLOCK (VARIANT / 80)
#define FOG_MODE ((VARIANT / 20) % 4)
#elif SHADE == 0 || SHADE == 5
#define MODEL_BLOCK VARIANT
#define FOG_MODE 0
#else
#define MODEL_BLOCK (VARIANT / 4)
#define FOG_MODE (VARIANT % 4)
#endif
#define BUMP (MODEL_BLOCK % 2)
#define SKINNING (MODEL_BLOCK / 2)
#include "ModelVaryings.glsl"

layout(std140, binding = 3) uniform VertexModel {
  vec4 BoneRows[162];  // 54 bones, three rows each
};

layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec3 inNormal;
layout(location = 3) in vec4 inColor0;
layout(location = 4) in vec4 inColor1;
layout(location = 5) in vec4 inTexCoord0;
layout(location = 6) in vec4 inTexCoord1;
#if BUMP == 1
layout(location = 13) in vec3 inTangent;
layout(location = 14) in vec3 inBinormal;
#endif
#if SKINNING >= 1
layout(location = 7) in uvec4 inBlendIndices0;
layout(location = 9) in vec4 inBlendWeight0;
#endif
#if SKINNING >= 2
layout(location = 8) in uvec4 inBlendIndices1;
layout(location = 10) in vec4 inBlendWeight1;
#endif

// The weighted sum of the bone matrices a vertex names.  An index is the
// bone's first row (the bone number times 3); one past the table adds
// nothing, with its weight.
struct Skin {
  vec4 Rows[3];
};

void AddBone(inout Skin skin, uint row, float weight) {
  if (row > 159u) return;
  for (int r = 0; r < 3; ++r) skin.Rows[r] += BoneRows[row + uint(r)] * weight;
}

Skin VertexSkin() {
#if SKINNING == 0
  return Skin(vec4[3](vec4(1.0, 0.0, 0.0, 0.0), vec4(0.0, 1.0, 0.0, 0.0), vec4(0.0, 0.0, 1.0, 0.0)));
#else
  Skin skin = Skin(vec4[3](vec4(0.0), vec4(0.0), vec4(0.0)));
  for (int i = 0; i < 4; ++i) AddBone(skin, inBlendIndices0[i], inBlendWeight0[i]);
#if SKINNING == 2
  for (int i = 0; i < 4; ++i) AddBone(skin, inBlendIndices1[i], inBlendWeight1[i]);
#endif
  return skin;
#endif
}

// A direction from the model into view space, not normalised.
vec3 ToView(Skin skin, vec3 direction) {
  return ByRows(View, vec4(ByRows(World, vec4(ByRows(skin.Rows, vec4(direction, 0.0)), 0.0)), 0.0));
}

void main() {
  Skin skin = VertexSkin();
  vec3 local = ByRows(skin.Rows, vec4(inPosition, 1.0));
#if SHADE == 4 || SHADE == 5
  local += ByRows(skin.Rows, vec4(inNormal, 0.0)) * ModelParam.x;
#endif
  vec4 world = vec4(ByRows(World, vec4(local, 1.0)), 1.0);
  vec3 view = ByRows(View, world);
  vec3 normal = normalize(ToView(skin, inNormal));
  gl_Position = vec4(view, 1.0) * Projection;
  vec4 uv = vec4(inTexCoord0.xy, 1.0, 0.0);
  vTexCoord0 = vec2(dot(uv, TextureTransform[0]), dot(uv, TextureTransform[1]));
  vTexCoord1 = inTexCoord1.xy;
  vViewPosition = vec4(view, FogFactorOf(FOG_MODE, view.z));
  vViewNormal = vec4(normal, gl_Position.z / gl_Position.w);
#if SHADOW == 1
  for (int k = 0; k < 3; ++k) vShadowPosition[k] = ShadowPositionOf(k, world, true);
#endif
#if BUMP == 1
  vViewTangent = ToView(skin, inTangent);
  vViewBinormal = ToView(skin, inBinormal);
#endif
  // The material colours, from the vertex when the switches say so; an
  // unlit vertex keeps its own colour, an outline takes the material's.
  vColor0 = VertexSwitch.x != 0.0 ? inColor0 : Common.MaterialDiffuse;
  vColor1 = (VertexSwitch.y != 0.0 ? inColor1 : Common.MaterialSpecular) * VertexSwitch.z;
#if SHADE == 1
  vColor0 = inColor0;
#elif SHADE == 4 || SHADE == 5
  vColor0 = Common.MaterialDiffuse;
  vColor1 = vec4(0.0);
#endif
  ModelSums sums = NoLight();
#if SHADE == 3
  int types[6];
  CombinationTypes(VARIANT % 20, 3, 4, types);
  for (int i = 0; i < 3; ++i) {
    ModelSums light = NoLight();
    AddLight(light, i, types[i], view, normal);
    AddReached(sums, light, 1.0);
#if SHADOW == 1
    vLightDiffuse[i] = vec4(light.Diffuse, light.Intensity);
    vLightSpecular[i] = light.Specular;
#endif
  }
#endif
  vAmbient = vec4(Common.AmbientEmissive.rgb + sums.Ambient, sums.Intensity);
  vDiffuseSum = sums.Diffuse;
  vSpecularSum = sums.Specular;
  vRawDiffuse = sums.RawDiffuse;
  vRawAmbient = sums.RawAmbient;
}

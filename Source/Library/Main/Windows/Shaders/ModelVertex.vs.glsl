// The model vertex shader of a block of bump flag and skinning kind
// (MODEL_BLOCK = bump + 2 x skinning): rigid, four-weight or eight-weight
// skinning by the matrices of the vertex model buffer.
#include "Common.glsl"

const int BUMP = MODEL_BLOCK % 2;
const int SKINNING = MODEL_BLOCK / 2;

layout(std140, binding = 3) uniform VertexModel {
  vec4 BoneRows[162];  // 54 bones, three rows each
};

layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec3 inNormal;
layout(location = 3) in vec4 inColor0;
layout(location = 4) in vec4 inColor1;
layout(location = 5) in vec4 inTexCoord0;
layout(location = 6) in vec4 inTexCoord1;
#if MODEL_BLOCK % 2 == 1
layout(location = 13) in vec3 inTangent;
layout(location = 14) in vec3 inBinormal;
#endif
#if MODEL_BLOCK >= 2
layout(location = 7) in uvec4 inBlendIndices0;
layout(location = 9) in vec4 inBlendWeight0;
#endif
#if MODEL_BLOCK >= 4
layout(location = 8) in uvec4 inBlendIndices1;
layout(location = 10) in vec4 inBlendWeight1;
#endif

layout(location = 0) out vec4 vColor0;
layout(location = 1) out vec4 vColor1;
layout(location = 2) out vec2 vTexCoord0;
layout(location = 3) out vec2 vTexCoord1;

vec3 Bone(uint bone, vec4 position) {
  uint row = min(bone, 53u) * 3u;
  return vec3(dot(position, BoneRows[row]), dot(position, BoneRows[row + 1u]), dot(position, BoneRows[row + 2u]));
}

void main() {
  vec4 position = vec4(inPosition, 1.0);
#if MODEL_BLOCK >= 2
  vec3 skinned = vec3(0.0);
  for (int i = 0; i < 4; ++i) skinned += Bone(inBlendIndices0[i], position) * inBlendWeight0[i];
#if MODEL_BLOCK >= 4
  for (int i = 0; i < 4; ++i) skinned += Bone(inBlendIndices1[i], position) * inBlendWeight1[i];
#endif
  position = vec4(skinned, 1.0);
#endif
  vec4 world = vec4(dot(position, World[0]), dot(position, World[1]), dot(position, World[2]), 1.0);
  vec4 view = vec4(dot(world, View[0]), dot(world, View[1]), dot(world, View[2]), 1.0);
  gl_Position = view * Projection;
  vColor0 = inColor0;
  vColor1 = inColor1;
  vTexCoord0 = inTexCoord0.xy;
  vTexCoord1 = inTexCoord1.xy;
}

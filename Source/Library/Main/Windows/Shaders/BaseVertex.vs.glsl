// The standard vertex shaders of the seven vertex records (KIND 0 to 6).
#include "Common.glsl"

#if KIND <= 2
layout(location = 0) in vec4 inPosition;
#else
layout(location = 0) in vec3 inPosition;
#endif
#if KIND == 6
layout(location = 1) in vec4 inPosition1;
#endif
#if KIND >= 5
layout(location = 2) in vec3 inNormal;
#endif
layout(location = 3) in vec4 inColor0;
#if KIND == 2 || KIND >= 5
layout(location = 4) in vec4 inColor1;
#endif
#if KIND == 1 || KIND == 2 || KIND >= 4
layout(location = 5) in vec2 inTexCoord0;
#endif
#if KIND == 2 || KIND >= 5
layout(location = 6) in vec2 inTexCoord1;
#endif
#if KIND == 6
layout(location = 13) in vec3 inTangent;
layout(location = 14) in vec3 inBinormal;
#endif

layout(location = 0) out vec4 vColor0;
layout(location = 1) out vec4 vColor1;
layout(location = 2) out vec2 vTexCoord0;
layout(location = 3) out vec2 vTexCoord1;

void main() {
#if KIND <= 2
  gl_Position = vec4(inPosition.xy, inPosition.z, 1.0) * AntiViewport;
#else
  vec4 position = vec4(inPosition, 1.0);
  vec4 world = vec4(dot(position, World[0]), dot(position, World[1]), dot(position, World[2]), 1.0);
  vec4 view = vec4(dot(world, View[0]), dot(world, View[1]), dot(world, View[2]), 1.0);
  gl_Position = view * Projection;
#endif
  vColor0 = inColor0;
#if KIND == 2 || KIND >= 5
  vColor1 = inColor1;
  vTexCoord1 = inTexCoord1;
#else
  vColor1 = vec4(0.0);
  vTexCoord1 = vec2(0.0);
#endif
#if KIND == 1 || KIND == 2 || KIND >= 4
  vTexCoord0 = inTexCoord0;
#else
  vTexCoord0 = vec2(0.0);
#endif
}

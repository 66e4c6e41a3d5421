// The vertex shaders of the standard 3D draw (VERTEX3D records).
// LIGHTING 0: no lighting, VARIANT = fog mode.
// LIGHTING 1: per-vertex lighting, VARIANT = three-light combination
//             + 20 x fog mode + 80 x shadow maps in use.
// LIGHTING 2: per-pixel lighting, VARIANT = fog mode + 4 x shadow maps in use.
// LIGHTING 3: drawing into a shadow map.
#include "Common.glsl"
#include "Lighting.glsl"
#include "Std3DVaryings.glsl"
#include "Vertex3D.glsl"

layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec3 inNormal;
layout(location = 3) in vec4 inColor0;
layout(location = 4) in vec4 inColor1;
layout(location = 5) in vec2 inTexCoord0;
layout(location = 6) in vec2 inTexCoord1;

#if LIGHTING == 1
const int FOG = (VARIANT / 20) % 4;
const int SHADOW = VARIANT / 80;
#elif LIGHTING == 2
const int FOG = VARIANT % 4;
const int SHADOW = VARIANT / 4;
#elif LIGHTING == 0
const int FOG = VARIANT;
const int SHADOW = 0;
#else
const int FOG = 0;
const int SHADOW = 0;
#endif

void main() {
  vec4 world = vec4(ByRows(World, vec4(inPosition, 1.0)), 1.0);
  vec3 view = ByRows(View, world);
  vec3 normal = normalize(ByRows(View, vec4(ByRows(World, vec4(inNormal, 0.0)), 0.0)));
  gl_Position = vec4(view, 1.0) * Projection;
  vec4 uv = vec4(inTexCoord0, 1.0, 0.0);
  vTexCoord0 = vec2(dot(uv, TextureTransform[0]), dot(uv, TextureTransform[1]));
  vTexCoord1 = inTexCoord1;
  vViewPosition = vec4(view, FogFactorOf(FOG, view.z));
  vViewNormal = vec4(normal, gl_Position.z / gl_Position.w);
  for (int k = 0; k < 3; ++k) vShadowPosition[k] = ShadowPositionOf(k, world, SHADOW != 0);
  // The material colours, from the vertex when the switches say so.
  vec4 diffuse = VertexSwitch.x != 0.0 ? inColor0 : Common.MaterialDiffuse;
  vec4 specular = (VertexSwitch.y != 0.0 ? inColor1 : Common.MaterialSpecular) * VertexSwitch.z;
#if LIGHTING == 1
  int types[6];
  CombinationTypes(VARIANT % 20, 3, 4, types);
  vec3 ambient = Common.AmbientEmissive.rgb;
  for (int i = 0; i < 3; ++i) {
    vec3 d, s, a;
    LightAt(i, types[i], view, normal, d, s, a);
    ambient += a;
    vLightDiffuse[i] = d * diffuse.rgb;
    vLightSpecular[i] = s * specular.rgb;
  }
  vColor0 = vec4(ambient, diffuse.a);
  vColor1 = specular;
#elif LIGHTING == 2
  vColor0 = diffuse;
  vColor1 = specular;
#else
  vColor0 = inColor0;
  vColor1 = vec4(0.0);
#endif
}

// The Direct3D 9 model pixel shaders (D3D9 defined), one code per VARIANT;
// each combines its texture stages as the fixed form's stage cascade of the
// same material does.
// MATERIAL 0, lit: VARIANT = specular + 2 x specular map + 4 x second layer
//   (0 none, else the layer-2 blend type + 1).
// MATERIAL 1, toon type 1: VARIANT = specular + 2 x specular map + 4 x
//   diffuse gradation blend type 2 + 8 x specular gradation blend type 1.
// MATERIAL 2, toon type 2: VARIANT = specular + 2 x specular map + 4 x
//   sphere map (0 none, 1 multiplied (mode 2), 2 added (mode 1)).
// MATERIAL 3, unlit (material types 3 to 8): VARIANT = specular + 2 x second
//   layer + 10 x (type - 3).
#define PIXEL_STAGE 1
#include "D3D9ModelVaryings.glsl"

uniform vec4 D3D9PixelFloat[224];
// Registers: 5 the factor colour (blue, green, red, alpha), 8 the fog
// colour, 22 the additive colour (0, r, g, b).
#define P D3D9PixelFloat

layout(binding = 0) uniform sampler2D Stage0;  // first diffuse layer
layout(binding = 2) uniform sampler2D Stage2;  // specular map
layout(binding = 3) uniform sampler2D Stage3;  // toon diffuse gradation
layout(binding = 4) uniform sampler2D Stage4;  // toon specular gradation
layout(binding = 5) uniform sampler2D Stage5;  // sphere map
layout(binding = 7) uniform sampler2D Stage7;  // second diffuse layer

layout(location = 0) out vec4 outColor;

const int SPECULAR = VARIANT % 2;
#if MATERIAL == 3
const int SPECULAR_MAP = 0;
const int LAYER = (VARIANT / 2) % 5;
#else
const int SPECULAR_MAP = (VARIANT / 2) % 2;
const int LAYER = MATERIAL == 0 ? VARIANT / 4 : 0;
#endif
const int DIFFUSE_BLEND2 = MATERIAL == 1 ? (VARIANT / 4) % 2 : 0;
const int SPECULAR_BLEND1 = MATERIAL == 1 ? VARIANT / 8 : 0;
const int SPHERE = MATERIAL == 2 ? VARIANT / 4 : 0;

vec4 Clamped(vec3 colour, float alpha) { return clamp(vec4(colour, alpha), 0.0, 1.0); }
// Blend by the texel's alpha: the texel over the current colour.
vec3 OverByAlpha(vec4 texel, vec3 current) { return mix(current, texel.rgb, texel.a); }

vec4 SecondLayer(vec4 current) {
  if (LAYER == 0) return current;
  vec4 texel = texture(Stage7, vTexCoord1);
  if (LAYER == 2) return Clamped(texel.rgb + current.rgb, current.a);
  if (LAYER == 3) return Clamped(texel.rgb * current.rgb, current.a);
  if (LAYER == 4) return Clamped(texel.rgb * current.rgb * 2.0, current.a);
  return Clamped(OverByAlpha(texel, current.rgb), current.a);
}

vec4 Toon1(vec4 current) {
  vec4 gradation = texture(Stage3, vToonCoord.yy);
  vec3 diffuse = DIFFUSE_BLEND2 != 0 ? gradation.rgb * current.rgb : OverByAlpha(gradation, current.rgb);
  vec4 temp = Clamped(diffuse, current.a);
  vec4 shine = Clamped(texture(Stage4, vToonCoord.zz).rgb * vToon1Specular.rgb, current.a);
  vec3 colour = SPECULAR_BLEND1 != 0 ? temp.rgb + shine.rgb : mix(shine.rgb, temp.rgb, shine.a);
  return Clamped(colour, temp.a);
}

vec4 Toon2(vec4 current) {
  if (SPHERE != 0) {
    vec3 sphere = texture(Stage5, vSphereCoord).rgb;
    current = Clamped(SPHERE == 2 ? sphere + current.rgb : sphere * current.rgb, current.a);
  }
  // The pixel index names no diffuse gradation blend for toon type 2: the
  // gradation multiplies, as the fixed form's stage does for blend type 2
  // and the Direct3D 11 program does.
  current = Clamped(texture(Stage3, vToonCoord.xx).rgb * current.rgb, current.a);
  return Clamped(vToon2Specular.rgb + current.rgb, current.a);
}

void main() {
#if MATERIAL == 1
  vec4 diffuse = vToon1Diffuse;
#elif MATERIAL == 2
  vec4 diffuse = vToon2Diffuse;
#elif MATERIAL == 3
  vec4 diffuse = vUnlit0;
#else
  vec4 diffuse = vColor0;
#endif
  vec4 texel = texture(Stage0, vTexCoord0);
  vec4 current = Clamped(texel.rgb * diffuse.rgb, texel.a * diffuse.a);
#if MATERIAL == 1
  current = Toon1(current);
#elif MATERIAL == 2
  current = Toon2(current);
#else
  current = SecondLayer(current);
#endif
  // The factor stage: its alpha scales the current one.
  current.a = clamp(current.a * P[5].w, 0.0, 1.0);
  if (SPECULAR != 0 && MATERIAL != 1 && MATERIAL != 2) {
    vec3 specular = MATERIAL == 3 ? vUnlit1.rgb : vColor1.rgb;
    if (SPECULAR_MAP != 0) specular *= texture(Stage2, vTexCoord0).rgb;
    current.rgb = clamp(current.rgb + specular, 0.0, 1.0);
  }
  current.rgb = clamp(current.rgb + P[22].yzw, 0.0, 1.0);
  current.rgb = mix(P[8].rgb, current.rgb, vFog);
  outColor = current;
}

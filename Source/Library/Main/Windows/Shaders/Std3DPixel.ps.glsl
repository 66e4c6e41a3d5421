// The pixel shaders of the standard 3D draw.
// LIGHTING 0: no lighting, VARIANT = alpha test + 2 x shader kind.
// LIGHTING 1: per-vertex lighting, VARIANT = alpha test + 2 x shader kind
//             + 14 x three-light class combination + 140 x shadow maps in use.
// LIGHTING 2: per-pixel lighting, VARIANT = alpha test + 2 x shader kind
//             + 14 x six-light combination + 1176 x shadow maps in use.
// LIGHTING 3: drawing into a shadow map, VARIANT = alpha test.
#define PIXEL_STAGE 1
#include "PixelCommon.glsl"
#include "Lighting.glsl"
#include "Std3DVaryings.glsl"

// Shadow map k: depth bias, a spare value, and whether each of the first
// three lights uses it.  An empty slot has bias 1, so nothing is shadowed.
struct ShadowSlot {
  vec4 BiasAndFlags;  // bias, spare, light 0 flag, light 1 flag
  vec4 Light2Flag;
};
layout(std140, binding = 16) uniform PixelOther { ShadowSlot Shadow[3]; };

layout(binding = 0) uniform sampler2D ImageTexture;
layout(binding = 8) uniform sampler2D ShadowMap0;
layout(binding = 9) uniform sampler2D ShadowMap1;
layout(binding = 10) uniform sampler2D ShadowMap2;
layout(location = 0) out vec4 outColor;

const int ALPHA_TEST = VARIANT % 2;
const int KIND = (VARIANT / 2) % 7;
#if LIGHTING == 1
const int COMBINATION = (VARIANT / 14) % 10;
const int SHADOW = VARIANT / 140;
#elif LIGHTING == 2
const int COMBINATION = (VARIANT / 14) % 84;
const int SHADOW = VARIANT / 1176;
#else
const int COMBINATION = 0;
const int SHADOW = 0;
#endif

float StoredDepth(int k, vec2 at) {
  if (k == 0) return texture(ShadowMap0, at).r;
  if (k == 1) return texture(ShadowMap1, at).r;
  return texture(ShadowMap2, at).r;
}

// 1 where light j (0 to 2) reaches the pixel, 0 where a shadow map it uses
// has something nearer to the light.
float LightReach(int j) {
  if (SHADOW == 0 || j > 2) return 1.0;
  float reach = 1.0;
  for (int k = 0; k < 3; ++k) {
    float uses = j == 2 ? Shadow[k].Light2Flag.x : Shadow[k].BiasAndFlags[2 + j];
    if (uses == 0.0) continue;
    vec3 at = vShadowPosition[k].xyz / vShadowPosition[k].w;
    vec2 uv = vec2(at.x * 0.5 + 0.5, 0.5 - at.y * 0.5);
    if (at.z - Shadow[k].BiasAndFlags.x > StoredDepth(k, uv)) reach = 0.0;
  }
  return reach;
}

void main() {
#if LIGHTING == 3
  float alpha = texture(ImageTexture, vTexCoord0).a * vColor0.a;
  if (ALPHA_TEST != 0 && !AlphaTestPasses(alpha)) discard;
  outColor = vec4(vec3(vViewNormal.w), 1.0);
#else
  vec4 color = vColor0;
  vec3 specular = vec3(0.0);
#if LIGHTING == 1
  int classes[6];
  CombinationTypes(COMBINATION, 3, 3, classes);
  for (int j = 0; j < 3; ++j) {
    if (classes[j] == 0) continue;
    float reach = LightReach(j);
    color.rgb += vLightDiffuse[j] * reach;
    specular += vLightSpecular[j] * reach;
  }
#elif LIGHTING == 2
  int types[6];
  CombinationTypes(COMBINATION, 6, 4, types);
  vec3 normal = normalize(vViewNormal.xyz);
  color.rgb = Common.AmbientEmissive.rgb;
  for (int i = 0; i < 6; ++i) {
    vec3 d, s, a;
    LightAt(i, types[i], vViewPosition.xyz, normal, d, s, a);
    float reach = LightReach(i);
    color.rgb += a + d * vColor0.rgb * reach;
    specular += s * vColor1.rgb * reach;
  }
#endif
  vec4 texel = texture(ImageTexture, vTexCoord0);
  if (IgnoreTextureAlpha != 0.0) texel.a = 1.0;
  color = clamp(color, 0.0, 1.0) * texel;
  color.rgb = mix(Common.FogColor.rgb, clamp(color.rgb + specular, 0.0, 1.0), vViewPosition.w);
  outColor = FinishColor(color, KIND, ALPHA_TEST);
#endif
}

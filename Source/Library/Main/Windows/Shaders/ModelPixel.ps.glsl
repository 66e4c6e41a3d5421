// The model pixel shaders.
// SHADE 0: depth drawing (depth-only and into a shadow map), VARIANT = alpha test.
// SHADE 1: no lighting, VARIANT = alpha test + 2 x rest.
// SHADE 2: per-pixel lighting, VARIANT = alpha test + 2 x (lights in use - 1)
//          + 12 x rest.
// SHADE 3: per-vertex lighting, VARIANT = alpha test + 2 x three-light class
//          combination + 20 x rest.
// MATERIAL 0 (normal) rest = bump + 2 x second-layer kind when lit, the
// second-layer kind alone when not; MATERIAL 1 (toon type 1) rest = bump
// + 2 x (specular gradation adds + 2 x diffuse gradation multiplies) when
// lit, the diffuse gradation flag alone when not; MATERIAL 2 (toon type 2)
// rest = sphere-map kind (0 none, 1 multiply, 2 add).
// The second-layer kind is 0 for one layer, else the second layer's blend
// type + 1 (type 1 adds, 2 multiplies, 3 multiplies twice, others blend by
// the layer's alpha).  What the toon programs compute follows the
// processor toon lighting of the fixed-function form.  The lit programs
// (SHADE 2 and 3) come twice, numbered alike: SHADOW 1 (shadow maps in use)
// takes from each of the first three lights in use only what reaches the
// pixel past the shadow maps it uses (its diffuse, specular and toon
// intensity; ambient light stays).
#define PIXEL_STAGE 1
#include "PixelCommon.glsl"
#include "Lighting.glsl"
#include "ModelLighting.glsl"

#ifndef MATERIAL
#define MATERIAL 0
#endif
#if SHADE == 2
#define INNER 6
#elif SHADE == 3
#define INNER 10
#else
#define INNER 1
#endif
#define REST (VARIANT / (2 * INNER))
#if SHADE >= 2 && MATERIAL != 2
#define BUMP (REST % 2)
#define FLAGS (REST / 2)
#else
#define BUMP 0
#define FLAGS REST
#endif
#include "ModelVaryings.glsl"
#if SHADOW == 1
#include "ShadowReach.glsl"
#else
float LightReach(int j) { return 1.0; }
#endif

layout(binding = 0) uniform sampler2D ImageTexture;
layout(binding = 1) uniform sampler2D NormalMap;
layout(binding = 2) uniform sampler2D SpecularMap;
layout(binding = 3) uniform sampler2D ToonDiffuseGradation;
layout(binding = 4) uniform sampler2D ToonSpecularGradation;
layout(binding = 5) uniform sampler2D SphereMap;
layout(binding = 7) uniform sampler2D SecondLayer;
layout(location = 0) out vec4 outColor;

const int ALPHA_TEST = VARIANT % 2;
const int LIGHTS = (VARIANT / 2) % INNER + 1;  // per-pixel lighting: lights in use
const int SECOND_LAYER = MATERIAL == 0 ? FLAGS : 0;
const int SPECULAR_ADDS = MATERIAL == 1 && SHADE >= 2 ? FLAGS % 2 : 0;
const int DIFFUSE_MULTIPLIES = MATERIAL == 1 ? (SHADE >= 2 ? FLAGS / 2 : FLAGS) : 0;
const int SPHERE = MATERIAL == 2 ? FLAGS : 0;

float MaxChannel(vec3 c) { return max(c.r, max(c.g, c.b)); }

// Each channel over the largest one; white for black and for greys.
vec3 ColourToMaxBrightness(vec3 c) {
  float top = MaxChannel(c);
  if (c.r + c.g + c.b < 1e-5 || top - min(c.r, min(c.g, c.b)) < 1e-5) return vec3(1.0);
  return c / top;
}

vec3 ViewNormal() {
  vec3 normal = normalize(vViewNormal.xyz);
#if BUMP == 1 && SHADE == 2
  vec3 m = texture(NormalMap, vTexCoord0).xyz * 2.0 - 1.0;
  normal = normalize(m.x * vViewTangent + m.y * vViewBinormal + m.z * normal);
#endif
  return normal;
}

// The light sums at this pixel: per-pixel lighting lights the first lights
// in use of the six slots, per-vertex lighting takes the vertex's sums (with
// shadow maps in use, its first three lights' shadowed terms one by one).
ModelSums PixelSums(vec3 normal) {
  ModelSums sums = NoLight();
#if SHADE == 2
  int lit = 0;
  for (int i = 0; i < 6 && lit < LIGHTS; ++i) {
    int type = Common.Lights[i].Type;
    if (type == 0) continue;
    ModelSums light = NoLight();
    AddLight(light, i, type, vViewPosition.xyz, normal);
    AddReached(sums, light, LightReach(lit));
    ++lit;
  }
#elif SHADE == 3
  sums = ModelSums(vAmbient.rgb - Common.AmbientEmissive.rgb, vDiffuseSum, vSpecularSum, vRawDiffuse, vRawAmbient,
                   vAmbient.w);
#if SHADOW == 1
  sums.Diffuse = sums.Specular = vec3(0.0);
  sums.Intensity = 0.0;
  for (int j = 0; j < 3; ++j) {
    float reach = LightReach(j);
    sums.Diffuse += vLightDiffuse[j].rgb * reach;
    sums.Specular += vLightSpecular[j] * reach;
    sums.Intensity += vLightDiffuse[j].w * reach;
  }
#endif
#endif
  return sums;
}

vec3 SecondLayerOver(vec3 current) {
  if (SECOND_LAYER == 0) return current;
  vec4 layer = texture(SecondLayer, vTexCoord1);
  if (SECOND_LAYER == 2) return layer.rgb + current;
  if (SECOND_LAYER == 3) return layer.rgb * current;
  if (SECOND_LAYER == 4) return 2.0 * layer.rgb * current;
  return mix(current, layer.rgb, layer.a);
}

// Colour (before fog) and specular of each material kind.
void Shade(ModelSums sums, vec3 normal, vec4 texel, out vec4 color, out vec3 specular) {
  vec3 specularMap = texture(SpecularMap, vTexCoord0).rgb;
#if MATERIAL == 1
  color = vec4(vColor0.rgb * ColourToMaxBrightness(sums.Diffuse), vColor0.a) * texel;
  float level = MaxChannel(Common.AmbientEmissive.rgb + sums.Ambient + sums.Diffuse);
  vec4 gradation = texture(ToonDiffuseGradation, vec2(level));
  color.rgb = DIFFUSE_MULTIPLIES != 0 ? color.rgb * gradation.rgb : mix(color.rgb, gradation.rgb, gradation.a);
  vec4 highlight = texture(ToonSpecularGradation, vec2(MaxChannel(sums.Specular)));
  vec3 shine = highlight.rgb * vColor1.rgb * ColourToMaxBrightness(sums.Specular) * specularMap;
  color.rgb = SPECULAR_ADDS != 0 ? color.rgb + shine : mix(color.rgb, shine, highlight.a * vColor1.a);
  specular = vec3(0.0);
#elif MATERIAL == 2
  vec3 diffuse = clamp(vColor0.rgb * sums.RawDiffuse + Common.AmbientEmissive.rgb + sums.RawAmbient, 0.0, 1.0);
  color = vec4(diffuse, vColor0.a) * texel;
  if (SPHERE != 0) {
    vec3 sphere = texture(SphereMap, vec2(0.5 + 0.5 * normal.x, 0.5 - 0.5 * normal.y)).rgb;
    color.rgb = SPHERE == 2 ? min(sphere + color.rgb, 1.0) : sphere * color.rgb;
  }
  color.rgb *= texture(ToonDiffuseGradation, vec2(sums.Intensity)).rgb;
  specular = vColor1.rgb * clamp(sums.Specular, 0.0, 1.0) * specularMap;
#else
#if SHADE >= 2
  color = vec4(Common.AmbientEmissive.rgb + sums.Ambient + sums.Diffuse * vColor0.rgb, vColor0.a);
#else
  color = vColor0;
#endif
  color = clamp(color, 0.0, 1.0) * texel;
  color.rgb = SecondLayerOver(color.rgb);
  specular = sums.Specular * vColor1.rgb * specularMap;
#endif
}

void main() {
  vec4 texel = texture(ImageTexture, vTexCoord0);
#if SHADE == 0
  if (ALPHA_TEST != 0 && !AlphaTestPasses(texel.a * vColor0.a)) discard;
  outColor = vec4(vec3(vViewNormal.w), 1.0);
#else
  if (IgnoreTextureAlpha != 0.0) texel.a = 1.0;
  vec3 normal = ViewNormal();
  vec4 color;
  vec3 specular;
  Shade(PixelSums(normal), normal, texel, color, specular);
  color.rgb = mix(Common.FogColor.rgb, clamp(color.rgb + specular, 0.0, 1.0), vViewPosition.w);
  outColor = FinishColor(color, 0, ALPHA_TEST);
#endif
}

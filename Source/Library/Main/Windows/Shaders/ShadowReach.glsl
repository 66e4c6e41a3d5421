// The shadow-map test of the lit 3D pixel shaders.  The including source
// defines SHADOW (1 when shadow maps are in use) and hands in
// vShadowPosition[3], each map's light clip position of the pixel.
//
// Shadow map k: depth bias, a spare value, and whether each of the first
// three lights uses it.  An empty slot has bias 1, so nothing is shadowed.
struct ShadowSlot {
  vec4 BiasAndFlags;  // bias, spare, light 0 flag, light 1 flag
  vec4 Light2Flag;
};
layout(std140, binding = 16) uniform PixelOther { ShadowSlot Shadow[3]; };

layout(binding = 8) uniform sampler2D ShadowMap0;
layout(binding = 9) uniform sampler2D ShadowMap1;
layout(binding = 10) uniform sampler2D ShadowMap2;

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

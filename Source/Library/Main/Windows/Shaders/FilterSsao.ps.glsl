// Screen-space ambient occlusion in three passes.  PASS 0: occlusion from
// the depth texture (slot 1) with the kernel (c10..c73), the noise (slot
// 2), the projection (c2..c5) and its inverse (c6..c9); c0 = radius,
// bias, intensity, power.  PASS 1: the occlusion blurred 3 x 3.  PASS 2:
// the colour texture (slot 1) darkened towards c0.rgb by the occlusion,
// weighted by c1.x.
#include "Filter.glsl"

#if PASS == 0
vec3 ViewPosition(vec2 uv) {
  float depth = texture(Second, uv).r;
  vec4 clip = vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0);
  mat4 inverse = mat4(c[6], c[7], c[8], c[9]);
  vec4 view = inverse * clip;
  return view.xyz / max(view.w, 1e-6);
}
#endif

void main() {
#if PASS == 0
  vec2 uv = vTexCoord1;
  vec3 origin = ViewPosition(uv);
  vec3 noise = normalize(texture(Third, uv * c[1].zw / 4.0).xyz * 2.0 - 1.0 + vec3(0.0, 0.0, 1e-3));
  mat4 projection = mat4(c[2], c[3], c[4], c[5]);
  float radius = max(c[0].x, 1e-3), occlusion = 0.0;
  for (int i = 0; i < 64; ++i) {
    vec3 sampleAt = origin + reflect(c[10 + i].xyz, noise) * radius;
    vec4 offset = projection * vec4(sampleAt, 1.0);
    vec2 at = vec2(offset.x / offset.w * 0.5 + 0.5, 0.5 - offset.y / offset.w * 0.5);
    float sceneZ = ViewPosition(at).z;
    float range = smoothstep(0.0, 1.0, radius / max(abs(origin.z - sceneZ), 1e-4));
    occlusion += (sceneZ <= sampleAt.z - c[0].y ? 1.0 : 0.0) * range;
  }
  float ao = pow(clamp(1.0 - occlusion / 64.0 * c[0].z, 0.0, 1.0), max(c[0].w, 1e-3));
  outColor = vec4(ao, ao, ao, 1.0);
#elif PASS == 1
  ivec2 p = SourcePixel();
  float sum = 0.0;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) sum += texelFetch(Source, clamp(p + ivec2(i, j), ivec2(0), textureSize(Source, 0) - 1), 0).r;
  float ao = sum / 9.0;
  outColor = vec4(ao, ao, ao, 1.0);
#else
  float ao = texture(Source, vTexCoord0).r;
  vec4 colour = texture(Second, vTexCoord1);
  vec3 shaded = mix(colour.rgb, colour.rgb * c[0].rgb, (1.0 - ao) * c[1].x);
  outColor = vec4(shaded, colour.a);
#endif
}

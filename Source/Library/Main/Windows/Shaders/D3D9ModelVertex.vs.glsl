// The Direct3D 9 model vertex shaders (D3D9 defined), one code per VARIANT.
// OUTLINE 0, the body: VARIANT = three-light combination (20) + 20 x
//   specular + 40 x fog mode + 160 x bump + 320 x skin kind (0 rigid, 1 four
//   weights, 2 eight weights).
// OUTLINE 1, the toon outline: VARIANT = fog mode + 4 x skin kind.
// The body is lit as the fixed pipeline lights a vertex and, for the toon
// pixel shaders, as the processor toon lighting of the fixed form lights it;
// the pixel shader of the material takes the colours it needs.
#include "D3D9ModelVaryings.glsl"

uniform vec4 D3D9VertexFloat[256];
// Registers: 1 global ambient x material ambient + emissive, 2-5 the
// projection's rows, 6-9 the view's rows, 10 fog (end / (end - start),
// -1 / (end - start), density), 11 material diffuse, 12 material specular,
// 13 x power, 14 + 7i light i (view position, view direction, diffuse,
// specular, ambient x material ambient, (range squared, falloff, attenuation
// 0, 1), (attenuation 2, cos(phi / 2), 1 / (cos(theta / 2) - cos(phi / 2)))),
// 42 outline width, 43 diffuse and specular from the vertex, 88-89 the
// texture transform's first two columns, from 94 the world matrix or the
// bone matrices, three rows each (a bone index is its first register - 94).
#define C D3D9VertexFloat
const int WORLD = 94;

#if OUTLINE
const int LIGHT_SET = 0, SPECULAR = 0, BUMP = 0;
const int FOG = VARIANT % 4;
const int SKIN = VARIANT / 4;
#else
const int LIGHT_SET = VARIANT % 20;
const int SPECULAR = (VARIANT / 20) % 2;
const int FOG = (VARIANT / 40) % 4;
const int BUMP = (VARIANT / 160) % 2;
const int SKIN = VARIANT / 320;
#endif

layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec3 inNormal;
layout(location = 3) in vec4 inColor0;
layout(location = 4) in vec4 inColor1;
layout(location = 5) in vec4 inTexCoord0;
layout(location = 6) in vec4 inTexCoord1;
// Where the stand-in puts the bone indices and weights of a declaration.
layout(location = 1) in vec4 inBlendIndices0;
layout(location = 11) in vec4 inBlendIndices1;
layout(location = 15) in vec4 inBlendWeight0;
layout(location = 12) in vec4 inBlendWeight1;

// The light types (0 none, 1 point, 2 spot, 3 directional) of slots 0 to
// 2 in a three-light combination: the non-rising triples counted with the
// first slot outermost.
ivec3 LightTypes(int number) {
  int n = 0;
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b <= a; ++b)
      for (int c = 0; c <= b; ++c) {
        if (n == number) return ivec3(a, b, c);
        ++n;
      }
  return ivec3(0);
}

// A matrix held as three rows of four registers from `first`.
vec3 ByRows(int first, vec4 v) { return vec3(dot(C[first], v), dot(C[first + 1], v), dot(C[first + 2], v)); }
mat3 Rows3(int first) { return transpose(mat3(C[first].xyz, C[first + 1].xyz, C[first + 2].xyz)); }

// The blended rows of a skinned vertex: the first bone alone when its
// weight is exactly 1, else the weighted sum, weights of exactly 0 and
// bones past the register file left out.
void AddBone(float weight, float index, inout vec4 rows[3]) {
  int at = WORLD + int(index);
  if (weight == 0.0 || at + 2 > 255) return;
  for (int r = 0; r < 3; ++r) rows[r] += weight * C[at + r];
}
void SkinRows(out vec4 rows[3]) {
  rows[0] = rows[1] = rows[2] = vec4(0.0);
  int first = WORLD + int(inBlendIndices0.x);
  if (inBlendWeight0.x == 1.0 && first + 2 <= 255) {
    for (int r = 0; r < 3; ++r) rows[r] = C[first + r];
    return;
  }
  for (int k = 0; k < 4; ++k) AddBone(inBlendWeight0[k], inBlendIndices0[k], rows);
  if (SKIN == 2)
    for (int k = 0; k < 4; ++k) AddBone(inBlendWeight1[k], inBlendIndices1[k], rows);
}

// The model-space (rigid) or world-space (skinned) position and normal, the
// normal as the processor skinning leaves it (not normalised).
void SourceVertex(out vec3 position, out vec3 normal) {
  if (SKIN == 0) {
    position = inPosition;
    normal = inNormal;
    return;
  }
  vec4 rows[3];
  SkinRows(rows);
  vec4 p = vec4(inPosition, 1.0);
  position = vec3(dot(rows[0], p), dot(rows[1], p), dot(rows[2], p));
  normal = vec3(dot(rows[0].xyz, inNormal), dot(rows[1].xyz, inNormal), dot(rows[2].xyz, inNormal));
}

float FogFactor(float z) {
  if (FOG == 1) return clamp(exp(-C[10].z * z), 0.0, 1.0);
  if (FOG == 2) return clamp(exp(-(C[10].z * z) * (C[10].z * z)), 0.0, 1.0);
  if (FOG == 3) return clamp(C[10].x + z * C[10].y, 0.0, 1.0);
  return 1.0;
}

// ---- the fixed pipeline's lighting, in view space ----

void FixedLighting(ivec3 types, vec3 position, vec3 normal, out vec4 diffuseOut, out vec4 specularOut) {
  vec3 ambient = vec3(0.0), diffuse = vec3(0.0), specular = vec3(0.0);
  for (int i = 0; i < 3; ++i) {
    int type = types[i], b = 14 + 7 * i;
    if (type == 0) continue;
    vec3 direction = normalize(C[b + 1].xyz);
    vec3 toLight = -direction;
    float scale = 1.0;
    if (type != 3) {
      vec3 d = C[b].xyz - position;
      float distance = length(d);
      if (distance * distance > C[b + 5].x) continue;
      toLight = distance > 0.0 ? d / distance : vec3(0.0);
      float denominator = C[b + 5].z + C[b + 5].w * distance + C[b + 6].x * distance * distance;
      scale = denominator > 0.0 ? 1.0 / denominator : 1.0;
      if (type == 2) {
        float rho = dot(direction, -toLight);
        if (rho <= C[b + 6].y) continue;
        float cone = (rho - C[b + 6].y) * C[b + 6].z;
        if (cone < 1.0) scale *= pow(cone, C[b + 5].y);
      }
    }
    ambient += scale * C[b + 4].rgb;
    float facing = dot(normal, toLight);
    if (facing <= 0.0) continue;
    diffuse += scale * facing * C[b + 2].rgb;
    if (SPECULAR != 0) {
      float highlight = dot(normal, normalize(normalize(-position) + toLight));
      if (highlight > 0.0) specular += scale * pow(highlight, C[13].x) * C[b + 3].rgb;
    }
  }
  vec4 cd = C[43].x != 0.0 ? inColor0 : C[11];
  vec4 cs = C[43].y != 0.0 ? inColor1 : C[12];
  diffuseOut = clamp(vec4(C[1].rgb + ambient + cd.rgb * diffuse, cd.a), 0.0, 1.0);
  specularOut = clamp(vec4(cs.rgb * specular, 0.0), 0.0, 1.0);
}

// ---- the processor toon lighting, in view space ----

// x to the power p as the processor's pow has it: a negative base keeps its
// sign through odd whole powers and gives nothing otherwise.
float ProcessorPow(float x, float p) {
  if (x >= 0.0) return pow(x, p);
  if (p != floor(p)) return 0.0;
  float magnitude = pow(-x, p);
  return mod(p, 2.0) == 1.0 ? -magnitude : magnitude;
}

vec3 MaxBrightness(vec3 c) {
  if (c.r + c.g + c.b < 1e-5) return vec3(1.0);
  float high = max(c.r, max(c.g, c.b)), low = min(c.r, min(c.g, c.b));
  if (high - low < 1e-5) return vec3(1.0);
  return vec3(1.0) - (vec3(high) - c) / high;
}

// Colour bytes of the material or the vertex, as the processor takes them.
vec4 MaterialBytes(vec4 material) { return clamp(floor(material * 255.0), 0.0, 255.0); }
vec4 VertexBytes(vec4 colour) { return floor(colour * 255.0 + 0.5); }

void ToonLighting(ivec3 types, vec3 position, vec3 normal) {
  float intensity = 0.0;
  vec3 diffuseSum = vec3(0.0), ambientSum = vec3(0.0), lightColour = vec3(0.0), colour = vec3(0.0);
  vec3 specular = vec3(0.0);
  for (int i = 0; i < 3; ++i) {
    int type = types[i], b = 14 + 7 * i;
    if (type == 0) continue;
    vec3 direction = normalize(C[b + 1].xyz);
    vec3 toLight = -direction;
    float a = 1.0, s = 1.0;
    if (type != 3) {
      vec3 offset = position - C[b].xyz;
      float d = length(offset);
      vec3 fromLight = d > 0.0 ? offset / d : offset;
      toLight = -fromLight;
      a = 1.0 / (C[b + 5].z + C[b + 5].w * d + C[b + 6].x * d * d);
      if (type == 2) s = clamp((dot(direction, fromLight) - C[b + 6].y) * C[b + 6].z, 0.0, 1.0);
    }
    float k = max(0.0, dot(normal, toLight));
    intensity += k * a * s;
    diffuseSum += C[b + 2].rgb;
    ambientSum += C[b + 4].rgb;
    lightColour += C[b + 2].rgb * (k * a * s);
    colour += (C[b + 2].rgb * k + C[b + 4].rgb) * (a * s);
    float term = ProcessorPow(dot(normal, normalize(normalize(-position) + toLight)), C[13].x);
    specular += C[b + 3].rgb * (term > 0.0 ? term * a * s : 0.0);
  }
  vec4 diffuseBytes = C[43].x != 0.0 ? VertexBytes(inColor0) : MaterialBytes(C[11]);
  vec4 specularBytes = C[43].y != 0.0 ? VertexBytes(inColor1) : MaterialBytes(C[12]);
  const float kByteLimit = 254.9999;
  vec3 lit = diffuseBytes.rgb * diffuseSum + (C[1].rgb + ambientSum) * 255.0;
  vToon2Diffuse = vec4(floor(clamp(lit, 0.0, kByteLimit)), diffuseBytes.a) / 255.0;
  vec3 shine = min(vec3(255.0), specularBytes.rgb * clamp(specular, 0.0, kByteLimit));
  vToon2Specular = vec4(floor(shine), specularBytes.a) / 255.0;
  vToon1Diffuse = vec4(floor(diffuseBytes.rgb * MaxBrightness(lightColour)), diffuseBytes.a) / 255.0;
  vToon1Specular = vec4(floor(specularBytes.rgb * MaxBrightness(specular)), specularBytes.a) / 255.0;
  vec3 gradation = C[1].rgb + colour;
  vToonCoord = vec4(intensity, max(gradation.r, max(gradation.g, gradation.b)),
                    max(specular.r, max(specular.g, specular.b)), 0.0);
  vSphereCoord = vec2(0.5 + 0.5 * normal.x, 0.5 - 0.5 * normal.y);
}

void main() {
  vec3 position, normal;
  SourceVertex(position, normal);
#if OUTLINE
  position += normal * C[42].x;
#endif
  vec4 world = vec4(SKIN == 0 ? ByRows(WORLD, vec4(position, 1.0)) : position, 1.0);
  vec4 view = vec4(ByRows(6, world), 1.0);
  gl_Position = vec4(dot(C[2], view), dot(C[3], view), dot(C[4], view), dot(C[5], view));
  mat3 viewRows = Rows3(6);
  vec3 worldNormal = SKIN == 0 ? transpose(inverse(Rows3(WORLD))) * normal : normal;
  vec3 viewNormal = transpose(inverse(viewRows)) * worldNormal;
  viewNormal = dot(viewNormal, viewNormal) > 0.0 ? normalize(viewNormal) : viewNormal;
  vec4 uv = vec4(inTexCoord0.xy, 1.0, 0.0);
  vTexCoord0 = vec2(dot(uv, C[88]), dot(uv, C[89]));
  vTexCoord1 = inTexCoord1.xy;
  vFog = FogFactor(view.z);
  vUnlit0 = inColor0;
  vUnlit1 = inColor1;
#if OUTLINE
  // The outline colour is the material's diffuse colour as colour bytes.
  vColor0 = vec4(floor(C[11].rgb * 255.0) / 255.0, 1.0);
  vColor1 = vec4(0.0);
  vToon1Diffuse = vToon1Specular = vToon2Diffuse = vToon2Specular = vToonCoord = vec4(0.0);
  vSphereCoord = vec2(0.0);
#else
  ivec3 types = LightTypes(LIGHT_SET);
  FixedLighting(types, view.xyz, viewNormal, vColor0, vColor1);
  ToonLighting(types, view.xyz, viewNormal);
#endif
}

// The fixed pipeline's vertex stage: positions through the world, view and
// projection transforms, normals through the inverse transpose of world x
// view, and the vertex colours lit as the lighting states, the lights, the
// material and the global ambient colour say (Direct3D 9's lighting model,
// in view space).  Without lighting the vertex colours pass through.
#include <cmath>

#include "platform/d3d9/D3D9_Internal.h"

namespace {

// Render states read here that the media library never sends.
constexpr DWORD kColorVertex = 141, kLocalViewer = 142, kNormalizeNormals = 143;
constexpr DWORD kAmbientMaterialSource = 147, kEmissiveMaterialSource = 148;

constexpr unsigned kTexCoordSets = 8;
// These numbers are both GLSL input locations and bit positions in the `locations` mask, so a
// vertex with a normal has bit 2 set. The shader text writes the normal's location as a literal 2,
// so the two must change together.
constexpr GLuint kNormal = 2, kColor0 = 3, kTexCoord0 = 5;

// The register layout: world x view (rows), projection (rows), the
// material's diffuse, ambient, specular and emissive colours and its power,
// the global ambient colour, the switches, the material sources, then
// D3D9_FIXED_LIGHT_REGISTERS per enabled light.
constexpr int kWorldView = 0, kProjection = 4, kMaterial = 8, kPower = 12, kGlobalAmbient = 13, kSwitches = 14,
              kSources = 15, kLightCount = 16;

// Writes a whole register at once, with no bounds check: the index must stay below
// D3D9_FIXED_REGISTERS.
void Put(float (*registers)[4], int index, float x, float y, float z, float w) {
  registers[index][0] = x, registers[index][1] = y, registers[index][2] = z, registers[index][3] = w;
}
void Put(float (*registers)[4], int index, const D3DCOLORVALUE& c) { Put(registers, index, c.r, c.g, c.b, c.a); }

// Vectors are rows here, so the product applies `a` first and `b` second. The sum accumulates into
// `out`, which therefore has to start at zero.
D3DMATRIX Product(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) out.m[r][c] += a.m[r][k] * b.m[k][c];
  return out;
}

// v x m, with w the fourth component of v.
D3DVECTOR Transform(const D3DVECTOR& v, const D3DMATRIX& m, float w) {
  // With w = 1 the translation row is added, with w = 0 it drops out. For an identity matrix with
  // translation (5, 0, 0), the vector (1, 0, 0) becomes (6, 0, 0) as a position and stays (1, 0,
  // 0) as a direction.
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + w * m.m[3][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + w * m.m[3][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + w * m.m[3][2]};
}

D3DVECTOR Normalised(const D3DVECTOR& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector comes back unchanged, since dividing by its length would put NaNs into the
  // registers.
  return length > 0 ? D3DVECTOR{v.x / length, v.y / length, v.z / length} : v;
}

// Fills the eight registers from `base` on. Lights are given in world space, so they go through
// the view matrix alone, not world x view; the shader can then compare them directly with its
// view-space position and normal.
void PutLight(float (*registers)[4], int base, const D3DLIGHT9& light, const D3DMATRIX& view) {
  const D3DVECTOR position = Transform(light.Position, view, 1.0f);
  const D3DVECTOR direction = Normalised(Transform(light.Direction, view, 0.0f));
  // The shader tests this number: 3 is a directional light, which skips distance and cone, and 2
  // is a spot light, which adds the cone.
  Put(registers, base, float(light.Type), light.Range, light.Falloff, 0.0f);
  Put(registers, base + 1, position.x, position.y, position.z, 1.0f);
  Put(registers, base + 2, direction.x, direction.y, direction.z, 0.0f);
  Put(registers, base + 3, light.Diffuse);
  Put(registers, base + 4, light.Specular);
  Put(registers, base + 5, light.Ambient);
  Put(registers, base + 6, light.Attenuation0, light.Attenuation1, light.Attenuation2, 0.0f);
  // The shader compares cosines of half angles with a dot product, which saves an arc cosine per
  // vertex. A smaller angle has a larger cosine, so the inner cone (theta) is the upper bound and
  // the outer one (phi) the lower.
  Put(registers, base + 7, std::cos(light.Theta / 2), std::cos(light.Phi / 2), 0.0f, 0.0f);
}

// The text addresses registers by literal numbers, which must agree with the layout constants
// above. Attenuation (1, 0, 0.25) at distance 2 gives a denominator of 2 and a scale of 0.5. In a
// spot light with cosines 0.9 and 0.5, a rho of 0.7 gives 0.5 raised to the falloff. Equal cosines
// never divide by zero, because a rho not above the outer one has already left the loop. Ambient
// is added before the facing test, so a light behind the surface still contributes it.
const char* const kLightingBody = R"(
// The material colour a source names: the material's own, or a vertex
// colour the vertex has while vertex colours are on.
vec4 MaterialColour(float source, vec4 material, vec4 colour0, vec4 colour1) {
  if (D3D9Fixed[14].y == 0.0) return material;
  if (source == 1.0 && HAS_COLOR0) return colour0;
  if (source == 2.0 && HAS_COLOR1) return colour1;
  return material;
}

void Light(vec3 position, vec3 normal, vec4 colour0, vec4 colour1, out vec4 diffuseOut, out vec4 specularOut) {
  vec3 ambient = vec3(0.0), diffuse = vec3(0.0), specular = vec3(0.0);
  int count = int(D3D9Fixed[16].x);
  for (int i = 0; i < count; ++i) {
    int b = 17 + 8 * i;
    vec4 kind = D3D9Fixed[b];
    vec3 toLight = -D3D9Fixed[b + 2].xyz;
    float scale = 1.0;
    if (kind.x != 3.0) {
      vec3 d = D3D9Fixed[b + 1].xyz - position;
      float distance = length(d);
      if (distance > kind.y) continue;
      toLight = distance > 0.0 ? d / distance : vec3(0.0);
      vec4 a = D3D9Fixed[b + 6];
      float denominator = a.x + a.y * distance + a.z * distance * distance;
      scale = denominator > 0.0 ? 1.0 / denominator : 1.0;
      if (kind.x == 2.0) {
        vec2 cone = D3D9Fixed[b + 7].xy;  // cos(theta / 2), cos(phi / 2)
        float rho = dot(D3D9Fixed[b + 2].xyz, -toLight);
        if (rho <= cone.y) continue;
        if (rho <= cone.x) scale *= pow((rho - cone.y) / (cone.x - cone.y), kind.z);
      }
    }
    ambient += scale * D3D9Fixed[b + 5].rgb;
    float facing = dot(normal, toLight);
    if (facing <= 0.0) continue;
    diffuse += scale * facing * D3D9Fixed[b + 3].rgb;
    if (D3D9Fixed[14].z != 0.0) {
      vec3 toViewer = D3D9Fixed[14].w != 0.0 ? normalize(-position) : vec3(0.0, 0.0, -1.0);
      float highlight = dot(normal, normalize(toViewer + toLight));
      if (highlight > 0.0) specular += scale * pow(highlight, D3D9Fixed[12].x) * D3D9Fixed[b + 4].rgb;
    }
  }
  vec4 sources = D3D9Fixed[15];
  vec4 cd = MaterialColour(sources.x, D3D9Fixed[8], colour0, colour1);
  vec4 ca = MaterialColour(sources.y, D3D9Fixed[9], colour0, colour1);
  vec4 cs = MaterialColour(sources.z, D3D9Fixed[10], colour0, colour1);
  vec4 ce = MaterialColour(sources.w, D3D9Fixed[11], colour0, colour1);
  diffuseOut = clamp(vec4(ce.rgb + ca.rgb * (D3D9Fixed[13].rgb + ambient) + cd.rgb * diffuse, cd.a), 0.0, 1.0);
  specularOut = clamp(vec4(cs.rgb * specular, 0.0), 0.0, 1.0);
}
)";

}  // namespace

// Fills the array the generated shader reads as D3D9Fixed. The caller provides
// D3D9_FIXED_REGISTERS rows, 17 + 8 * 8 = 81 of them.
void D3D9_FixedFunctionRegisters(const D3D9DeviceState& state, float (*registers)[4]) {
  for (int i = 0; i < D3D9_FIXED_REGISTERS; ++i) Put(registers, i, 0, 0, 0, 0);
  // The view matrix is kept apart from the product because PutLight needs it alone.
  const D3DMATRIX view = state.Transform(D3DTS_VIEW);
  const D3DMATRIX worldView = Product(state.Transform(D3DTS_WORLD), view);
  const D3DMATRIX projection = state.Transform(D3DTS_PROJECTION);
  for (int r = 0; r < 4; ++r) {
    // Each matrix row becomes one register, and the shader passes the registers to mat4 as
    // columns. That transposition makes its matrix x vector the same as Direct3D's vector x
    // matrix.
    Put(registers, kWorldView + r, worldView.m[r][0], worldView.m[r][1], worldView.m[r][2], worldView.m[r][3]);
    Put(registers, kProjection + r, projection.m[r][0], projection.m[r][1], projection.m[r][2], projection.m[r][3]);
  }
  const D3DMATERIAL9& material = state.material;
  // Diffuse, ambient, specular and emissive take registers 8 to 11 in the same order as the
  // components of the sources register, which pairs each colour with its source.
  Put(registers, kMaterial, material.Diffuse);
  Put(registers, kMaterial + 1, material.Ambient);
  Put(registers, kMaterial + 2, material.Specular);
  Put(registers, kMaterial + 3, material.Emissive);
  Put(registers, kPower, material.Power, 0, 0, 0);
  const DWORD* rs = state.renderStates;
  const DWORD ambient = rs[D3DRS_AMBIENT];
  // A D3DCOLOR holds alpha in its top byte, then red, green and blue. 0xFF336699 becomes (0.2,
  // 0.4, 0.6, 1.0).
  Put(registers, kGlobalAmbient, float((ambient >> 16) & 0xFF) / 255.0f, float((ambient >> 8) & 0xFF) / 255.0f,
      float(ambient & 0xFF) / 255.0f, float(ambient >> 24) / 255.0f);
  auto on = [rs](DWORD kind) { return rs[kind] ? 1.0f : 0.0f; };
  // The shader reads these by component: x normalises normals, y lets vertex colours replace
  // material ones, z turns on specular and w takes the viewer direction from the vertex position.
  Put(registers, kSwitches, on(kNormalizeNormals), on(kColorVertex), on(D3DRS_SPECULARENABLE), on(kLocalViewer));
  // The sources are small integers, which floats hold exactly, so the shader can test them with
  // ==.
  Put(registers, kSources, float(rs[D3DRS_DIFFUSEMATERIALSOURCE]), float(rs[kAmbientMaterialSource]),
      float(rs[D3DRS_SPECULARMATERIALSOURCE]), float(rs[kEmissiveMaterialSource]));
  // The first enabled lights by index, as many as the device lights at once.
  int count = 0;
  // The map iterates in rising index order. With light 0 off and lights 3 and 7 on, light 3 goes
  // to register 17 and light 7 to register 25.
  for (const auto& [index, slot] : state.lights) {
    // Stopping here keeps the last light block within the array, whose final row is register 80.
    if (count == D3D9_FIXED_LIGHTS) break;
    if (!slot.enabled) continue;
    PutLight(registers, kLightCount + 1 + count * D3D9_FIXED_LIGHT_REGISTERS, slot.light, view);
    ++count;
  }
  // Written last, once the loop has settled how many blocks are filled; the shader reads no block
  // beyond this count.
  Put(registers, kLightCount, float(count), 0, 0, 0);
}

// Inputs and outputs as the stand-in's pre-transformed stage has them;
// the fourth position component reads 1.
std::string D3D9_FixedVertexSource(unsigned locations, bool flat, bool lighting) {
  const char* interpolation = flat ? "flat " : "";
  const bool normal = (locations & (1u << kNormal)) != 0;
  const bool colour[2] = {(locations & (1u << kColor0)) != 0, (locations & (1u << (kColor0 + 1))) != 0};
  // The version directive has to come first in GLSL. The array size comes from the same constant
  // as the register fill, so the two cannot drift apart.
  std::string text = "#version 450 core\nuniform vec4 D3D9Fixed[" + std::to_string(D3D9_FIXED_REGISTERS) +
                     "];\nlayout(location = 0) in vec4 inPosition;\n";
  if (normal) text += "layout(location = 2) in vec3 inNormal;\n";
  for (unsigned c = 0; c < 2; ++c) {
    const std::string n = std::to_string(c);
    if (colour[c]) text += "layout(location = " + std::to_string(kColor0 + c) + ") in vec4 inColor" + n + ";\n";
    // Both colour outputs are declared whether or not the vertex has the inputs, so the outputs
    // don't depend on the vertex layout.
    text += "layout(location = " + n + ") " + interpolation + "out vec4 vColor" + n + ";\n";
    // Turns the presence of a colour into a compile-time constant, which MaterialColour uses to
    // fall back to the material.
    text += std::string("const bool HAS_COLOR") + n + " = " + (colour[c] ? "true" : "false") + ";\n";
  }
  for (unsigned set = 0; set < kTexCoordSets; ++set) {
    const std::string n = std::to_string(set);
    // Outputs have their own numbering: set 0 leaves at location 2 but enters at location 5.
    text += "layout(location = " + std::to_string(2 + set) + ") out vec2 vTexCoord" + n + ";\n";
    if (locations & (1u << (kTexCoord0 + set)))
      text += "layout(location = " + std::to_string(kTexCoord0 + set) + ") in vec4 inTexCoord" + n + ";\n";
  }
  // The lighting text uses D3D9Fixed and the HAS_COLOR constants and is called from main, so it
  // has to sit between them.
  if (lighting) text += kLightingBody;
  text +=
      "void main() {\n"
      "  mat4 worldView = mat4(D3D9Fixed[0], D3D9Fixed[1], D3D9Fixed[2], D3D9Fixed[3]);\n"
      "  mat4 projection = mat4(D3D9Fixed[4], D3D9Fixed[5], D3D9Fixed[6], D3D9Fixed[7]);\n"
      "  vec4 position = worldView * vec4(inPosition.xyz, 1.0);\n"
      "  gl_Position = projection * position;\n";
  // A missing first colour reads as white and a missing second one as zero, so an unlit vertex
  // without colours gets white diffuse and no specular.
  text += std::string("  vec4 colour0 = ") + (colour[0] ? "inColor0" : "vec4(1.0)") + ";\n";
  text += std::string("  vec4 colour1 = ") + (colour[1] ? "inColor1" : "vec4(0.0)") + ";\n";
  if (lighting) {
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling.
    // Normalising happens if the state asks for it and the length is not zero. A vertex without a
    // normal gets a zero one, whose facing is 0, so lights add ambient but no diffuse or specular.
    text += normal ? "  vec3 normal = transpose(inverse(mat3(worldView))) * inNormal;\n"
                     "  if (D3D9Fixed[14].x != 0.0 && dot(normal, normal) > 0.0) normal = normalize(normal);\n"
                   : "  vec3 normal = vec3(0.0);\n";
    // Light writes the two colour outputs itself through its out parameters.
    text += "  Light(position.xyz, normal, colour0, colour1, vColor0, vColor1);\n";
  } else {
    text += "  vColor0 = colour0;\n  vColor1 = colour1;\n";
  }
  for (unsigned set = 0; set < kTexCoordSets; ++set) {
    const std::string n = std::to_string(set);
    // Two components are passed on; a set the vertex lacks reads as (0, 0).
    text += "  vTexCoord" + n + " = " +
            ((locations & (1u << (kTexCoord0 + set))) ? "inTexCoord" + n + ".xy" : std::string("vec2(0.0)")) + ";\n";
  }
  return text + "}\n";
}

// The processor lighting of toon materials in the fixed form: the lit
// colours and the gradation coordinates written into the system-memory
// vertices of a triangle list, from the vertex-shader constants and the
// light array the back end keeps.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"
#include "Source/Library/Main/Windows/VrModelD3D9.h"

namespace ViRer {

// Scales a colour so that its largest channel is 1 while the ratios stay. The expressions reduce
// to mid / max and min / max: (0.4, 0.2, 0.1) has range 0.3 and gives (1, 0.5, 0.25).
void ColourToMaxBrightness(float red, float green, float blue, float* outRed, float* outGreen, float* outBlue) {
  float in[3] = {red, green, blue};
  float* out[3] = {outRed, outGreen, outBlue};
  // Black has no hue to keep and would divide by a maximum near zero, so it becomes white.
  if (red + green + blue < 1e-5f) {
    *outRed = *outGreen = *outBlue = 1.0f;
    return;
  }
  int order[3] = {0, 1, 2};  // largest, middle, smallest
  // The stable sort keeps equal channels in red, green, blue order. A middle channel equal to the
  // largest also comes out as 1.
  std::stable_sort(order, order + 3, [&](int a, int b) { return in[a] > in[b]; });
  const float max = in[order[0]], mid = in[order[1]], min = in[order[2]];
  const float range = max - min;
  // Grey also becomes white. Without this return, the middle channel's formula would divide by a
  // range of zero.
  if (range < 1e-5f) {
    *outRed = *outGreen = *outBlue = 1.0f;
    return;
  }
  *out[order[0]] = 1.0f;
  *out[order[1]] = 1.0f - (1.0f - (mid - min) / range) * range / max;
  *out[order[2]] = 1.0f - range / max;
}

namespace {

struct Vec3 {
  float x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
// A zero vector is returned as it is, which avoids a division by zero. Later dot products with it
// are then zero.
Vec3 Normalised(Vec3 a) {
  const float length = Length(a);
  return length > 0.0f ? a * (1.0f / length) : a;
}
// Row-vector transforms of a 4x4 matrix: as a point and as a direction.
Vec3 AsPoint(const float m[4][4], Vec3 v) {
  return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0],
          v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1],
          v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + m[3][2]};
}
Vec3 AsDirection(const float m[4][4], Vec3 v) {
  return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
          v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

// A vertex-shader float register of the back end's effective constants.
const float* Register(int index) {
  // Each register takes 16 bytes, four floats, so register 11 starts at byte 176 of the value
  // block.
  const auto& set = GD3D9.Constants.Effective[D3D9_CONSTANT_VS_FLOAT];
  return reinterpret_cast<const float*>(set.Values + 16 * index);
}
Vec3 RegisterRGB(int index) {
  const float* r = Register(index);
  return {r[0], r[1], r[2]};
}

// Truncates instead of rounding, then clamps: 0.5 gives 127.5 and is stored as 127.
int ColourByte(float value) {
  const int byte = int(value * 255.0f);
  return byte < 0 ? 0 : byte > 255 ? 255 : byte;
}
float Limit(float value, float high) { return value < 0.0f ? 0.0f : value > high ? high : value; }
// Conversion to a byte truncates, so a value held at this limit is stored as 254.
constexpr float kByteLimit = 254.9999f;

// What one light adds, from its register block and its light record.
struct ToonLight {
  int Type;
  Vec3 Position, Direction;  // Direction: unit, from the light
  Vec3 Diffuse, Specular, Ambient;
  float Attenuation[3];
  // Cosines fall as angles grow, so the wider outer cone has the smaller cosine.
  float OuterCos, InnerCos;
};

ToonLight LoadLight(int slot) {
  const D3DLIGHT9& record = GD3D9.State.Lights[slot];
  // Each light owns seven registers from 14 on: slot 0 uses 14 to 20 and slot 1 starts at 21. The
  // attenuation terms straddle two of them, the last two floats of base + 5 and the first of base
  // + 6.
  const int base = 14 + 7 * slot;
  ToonLight light{};
  light.Type = record.Type;
  light.Position = {record.Position.x, record.Position.y, record.Position.z};
  light.Direction = Normalised({record.Direction.x, record.Direction.y, record.Direction.z});
  light.Diffuse = RegisterRGB(base + 2);
  light.Specular = RegisterRGB(base + 3);
  light.Ambient = RegisterRGB(base + 4);
  light.Attenuation[0] = Register(base + 5)[2];
  light.Attenuation[1] = Register(base + 5)[3];
  light.Attenuation[2] = Register(base + 6)[0];
  // Phi and Theta are full cone angles, while the spot test measures from the axis, so both are
  // halved.
  light.OuterCos = std::cos(record.Phi * 0.5f);
  light.InnerCos = std::cos(record.Theta * 0.5f);
  return light;
}

// The spot factor of the cosine c between the light's direction and the
// direction to the vertex.
float SpotFactor(const ToonLight& light, float c) {
  // Between the cones the factor rises linearly with the cosine. With an outer cosine of 0.5 and
  // an inner one of 0.9, c = 0.7 gives 0.2 / 0.4 = 0.5.
  if (c < light.OuterCos) return 0.0f;
  if (c > light.InnerCos) return 1.0f;
  float divisor = light.InnerCos - light.OuterCos;
  if (std::fabs(divisor) < 1e-7f) divisor = 1e-7f;
  return (c - light.OuterCos) / divisor;
}

// The two material types accumulate differently. Type 2 keeps the shading apart in Intensity,
// while type 1 weights the colours themselves. Specular serves both.
struct ToonSums {
  float Intensity = 0.0f;
  Vec3 Diffuse{}, Ambient{};  // type 2
  Vec3 LightColour{}, Colour{};  // type 1
  Vec3 Specular{};
};

// Diffuse terms use p and n in world space, where the light record lives. The highlight uses viewP
// and viewN in view space, so the two pairs must describe the same vertex.
void AddLight(const ToonLight& light, int type, Vec3 p, Vec3 n, Vec3 viewP, Vec3 viewN, float power,
              const float view[4][4], ToonSums* sums) {
  Vec3 toLight;
  float a = 1.0f, s = 1.0f;
  if (light.Type == D3DLIGHT_DIRECTIONAL) {
    toLight = light.Direction * -1.0f;
  } else {
    const Vec3 offset = p - light.Position;
    const float d = Length(offset);
    const Vec3 fromLight = d > 0.0f ? offset * (1.0f / d) : offset;
    toLight = fromLight * -1.0f;
    // Attenuation terms of 1, 0.1 and 0 at distance 10 give 1 / (1 + 1) = 0.5. A directional light
    // skips this and keeps a and s at 1.
    a = 1.0f / (light.Attenuation[0] + light.Attenuation[1] * d + light.Attenuation[2] * d * d);
    if (light.Type == D3DLIGHT_SPOT) s = SpotFactor(light, Dot(light.Direction, fromLight));
  }
  const float k = std::max(0.0f, Dot(n, toLight));
  if (type == 2) {
    sums->Intensity += k * a * s;
    // For type 2 the light colours are added whole, whatever the angle or distance. Only Intensity
    // carries those, and it ends up as the gradation coordinate.
    sums->Diffuse = sums->Diffuse + light.Diffuse;
    sums->Ambient = sums->Ambient + light.Ambient;
  } else {
    sums->LightColour = sums->LightColour + light.Diffuse * (k * a * s);
    // The ambient part is reduced by distance and cone but not by the surface angle, so it also
    // reaches vertices facing away from the light.
    sums->Colour = sums->Colour + (light.Diffuse * k + light.Ambient) * (a * s);
  }
  // The camera is the origin of view space, so the negated position points from the vertex to the
  // eye. The light direction is brought into the same space before the half vector is formed.
  const Vec3 eye = Normalised(viewP * -1.0f);
  const Vec3 half = Normalised(eye + AsDirection(view, toLight));
  float term = std::pow(Dot(viewN, half), power);
  term = term > 0.0f ? term * a * s : 0.0f;  // a negative or undefined power lights nothing
  sums->Specular = sums->Specular + light.Specular * term;
}

float LargestChannel(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

void WriteGradation(BYTE* vertex, int entry, float u, float v) {
  // Entries start at byte 32 and are 16 bytes apart, so entry 1 is at 48 and entry 2 at 64. Entry
  // 0 keeps the mesh's own first coordinates.
  float* uv = reinterpret_cast<float*>(vertex + 32 + 16 * entry);
  uv[0] = u;
  uv[1] = v;
}

}  // namespace

// The cap keeps the count within the fixed light array in MDL_D3D9_ToonLighting.
int MDL_D3D9_ToonLightCount() { return std::min(g_LightSystem.DeviceCount, MDL_D3D9_TOON_LIGHT_MAX); }

// Needs the vertices from MDL_D3D9_SetupSystemVertices and does nothing without them. It writes
// only colours and gradation coordinates. Colours start from the mesh vertices or the material,
// not from earlier output, so repeated calls do not accumulate.
void MDL_D3D9_ToonLighting(MDL_TRIANGLE_LIST_BASE_RECORD* list, int normalise, const float (*world)[4]) {
  const MDL_MESH_BASE_RECORD* mesh = list->Mesh;
  const MDL_MATERIAL_BASE_RECORD* material = mesh->Material;
  const int type = material->Type;
  if (!list->SystemVertices || (type != 1 && type != 2)) return;
  const Vec3 globalAmbient = RegisterRGB(1);
  int diffuseBytes[4], specularBytes[4];
  // The material colours are the same for the whole list, so registers 11 and 12 are turned into
  // bytes once, before the vertex loop.
  for (int c = 0; c < 4; ++c) {
    diffuseBytes[c] = ColourByte(Register(11)[c]);
    specularBytes[c] = ColourByte(Register(12)[c]);
  }
  const float power = Register(13)[0];
  ToonLight lights[MDL_D3D9_TOON_LIGHT_MAX];
  const int lightCount = MDL_D3D9_ToonLightCount();
  for (int i = 0; i < lightCount; ++i) lights[i] = LoadLight(i);
  const auto& view = GD3D9.ViewMatrix.m;
  BYTE* vertex = static_cast<BYTE*>(list->SystemVertices);
  for (int v = 0; v < list->VertexCount; ++v, vertex += list->SystemVertexSize) {
    float* position = reinterpret_cast<float*>(vertex);
    Vec3 p{position[0], position[1], position[2]};
    Vec3 n{position[3], position[4], position[5]};
    // The transform changes only the local copies. The stored position and normal stay as they
    // were, so a later call can use another matrix.
    if (world) {
      p = AsPoint(world, p);
      n = Normalised(AsDirection(world, n));
    }
    if (normalise) n = Normalised(n);
    const Vec3 viewP = AsPoint(view, p), viewN = AsDirection(view, n);
    ToonSums sums;
    for (int i = 0; i < lightCount; ++i) AddLight(lights[i], type, p, n, viewP, viewN, power, view, &sums);
    const MDL_MESH_VERTEX* source = MDL_MeshVertexOf(*list, v);
    // Colour bytes in blue, green, red, alpha order; sums in red, green, blue.
    BYTE materialDiffuse[4], materialSpecular[4];
    for (int c = 0; c < 3; ++c) {
      materialDiffuse[2 - c] = BYTE(diffuseBytes[c]);
      materialSpecular[2 - c] = BYTE(specularBytes[c]);
    }
    materialDiffuse[3] = BYTE(diffuseBytes[3]);
    materialSpecular[3] = BYTE(specularBytes[3]);
    // Vertex colours need both the mesh flag and a source vertex. Otherwise the material's bytes
    // stand in, already in the same channel order.
    const BYTE* diffuseFrom = mesh->UseVertexDiffuse && source ? source->Diffuse : materialDiffuse;
    const BYTE* specularFrom = mesh->UseVertexSpecular && source ? source->Specular : materialSpecular;
    BYTE* diffuseOut = vertex + 24;
    BYTE* specularOut = vertex + 28;
    const float diffuseSum[3] = {sums.Diffuse.x, sums.Diffuse.y, sums.Diffuse.z};
    const float ambient[3] = {globalAmbient.x + sums.Ambient.x, globalAmbient.y + sums.Ambient.y,
                              globalAmbient.z + sums.Ambient.z};
    const float specularSum[3] = {sums.Specular.x, sums.Specular.y, sums.Specular.z};
    if (type == 2) {
      for (int c = 0; c < 3; ++c) {
        const int at = 2 - c;
        // A byte of 200 with a light sum of 0.5 and ambient 0.1 gives 100 + 25.5 = 125.5, stored
        // as 125.
        diffuseOut[at] = BYTE(Limit(diffuseFrom[at] * diffuseSum[c] + ambient[c] * 255.0f, kByteLimit));
        // The limited sum times a byte can pass 255: the byte holds 255 then.
        specularOut[at] = BYTE(std::min(255.0f, specularFrom[at] * Limit(specularSum[c], kByteLimit)));
      }
      WriteGradation(vertex, 1, sums.Intensity, sums.Intensity);
      if (material->SphereMapTexture >= 0) {
        // Maps the view-space normal from -1..1 to 0..1 with v flipped, so a normal facing
        // straight along the view axis samples the centre at (0.5, 0.5).
        WriteGradation(vertex, 2, 0.5f + 0.5f * viewN.x, 0.5f - 0.5f * viewN.y);
      }
    } else {
      float lit[3], shine[3];
      // The light colours give only hue here. Their strength goes into the gradation coordinates
      // below, so dim light does not darken the colour a second time.
      ColourToMaxBrightness(sums.LightColour.x, sums.LightColour.y, sums.LightColour.z, &lit[0], &lit[1], &lit[2]);
      ColourToMaxBrightness(specularSum[0], specularSum[1], specularSum[2], &shine[0], &shine[1], &shine[2]);
      for (int c = 0; c < 3; ++c) {
        const int at = 2 - c;
        diffuseOut[at] = BYTE(diffuseFrom[at] * lit[c]);
        specularOut[at] = BYTE(specularFrom[at] * shine[c]);
      }
      // The strongest channel stands for the brightness: a total of (0.2, 0.5, 0.3) gives the
      // coordinate 0.5. It is not clamped here.
      const float gradation = LargestChannel(globalAmbient + sums.Colour);
      WriteGradation(vertex, 1, gradation, gradation);
      const float shineGradation = LargestChannel(sums.Specular);
      WriteGradation(vertex, 2, shineGradation, shineGradation);
    }
    // Alpha is copied unlit, so lighting does not alter transparency.
    diffuseOut[3] = diffuseFrom[3];
    specularOut[3] = specularFrom[3];
  }
}

}  // namespace ViRer

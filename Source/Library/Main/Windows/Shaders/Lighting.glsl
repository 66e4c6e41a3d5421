// The lights, material and fog of the standard 3D draw (vertex slot 0 and
// pixel slot 0), the light-combination numberings and the lighting sums.
struct LightBlock {
  int Type;             // 0 off, 1 point, 2 spot, 3 directional
  vec3 Position;        // view space
  float RangeSquared;
  vec3 Direction;       // view space
  float Falloff;
  vec3 Diffuse;
  float CosHalfPhi;
  vec3 Specular;
  float SpotScale;      // 1 / (cos(theta / 2) - cos(phi / 2))
  vec4 Ambient;         // light ambient x material ambient
  vec3 Attenuation;
  float Unused27;
};
#ifdef PIXEL_STAGE
layout(std140, binding = 14) uniform CommonPixel {
#else
layout(std140, binding = 0) uniform CommonVertex {
#endif
  LightBlock Lights[6];
  vec4 MaterialDiffuse;
  vec4 MaterialSpecular;
  vec4 AmbientEmissive;  // global ambient x material ambient + emissive
  float MaterialPower;
  float MaterialExtra0;
  float MaterialExtra1;
  float MaterialExtra2;
  vec4 FogParam;         // end / (end - start), -1 / (end - start), density, e
  vec4 FogColor;
} Common;  // named, so the two stages' blocks keep apart

// The light types of a combination number: the non-rising sequences of
// `length` values below `levels`, counted in nested-loop order with the
// first value outermost; a class level 2 stands for type 3.
void CombinationTypes(int number, int length, int levels, out int types[6]) {
  int values[6] = int[6](0, 0, 0, 0, 0, 0);
  for (int n = 0; n < number; ++n) {
    int k = length - 1;
    while (k > 0 && values[k] == values[k - 1]) --k;
    if (k == 0 && values[0] == levels - 1) break;
    ++values[k];
    for (int j = k + 1; j < length; ++j) values[j] = 0;
  }
  for (int i = 0; i < 6; ++i) types[i] = (levels == 3 && values[i] == 2) ? 3 : values[i];
}

// The direction from a view-space point to light i and the light's
// attenuation and spot scale there; false when the point lies out of range.
bool LightToward(int i, int type, vec3 position, out vec3 toLight, out float scale) {
  LightBlock light = Common.Lights[i];
  scale = 1.0;
  if (type == 3) {
    toLight = -normalize(light.Direction);
    return true;
  }
  vec3 offset = light.Position - position;
  float distanceSquared = dot(offset, offset);
  toLight = vec3(0.0);
  if (distanceSquared > light.RangeSquared) return false;
  float distance = sqrt(distanceSquared);
  toLight = offset / max(distance, 1e-6);
  scale = 1.0 / max(dot(light.Attenuation, vec3(1.0, distance, distanceSquared)), 1e-6);
  if (type == 2) {
    float rho = dot(-toLight, normalize(light.Direction));
    float cone = clamp((rho - light.CosHalfPhi) * light.SpotScale, 0.0, 1.0);
    scale *= light.Falloff == 1.0 ? cone : pow(cone, light.Falloff);
  }
  return true;
}

// The specular highlight of light i seen from the eye at the origin.
vec3 LightHighlight(int i, vec3 toLight, vec3 position, vec3 normal, float scale) {
  vec3 halfway = normalize(toLight + normalize(-position));
  return Common.Lights[i].Specular * pow(max(dot(normal, halfway), 0.0), Common.MaterialPower) * scale;
}

// One light's diffuse and specular at a view-space point (classes 1 and 2
// treat a point light and a spot light alike as the spot formula allows).
void LightAt(int i, int type, vec3 position, vec3 normal, out vec3 diffuse, out vec3 specular, out vec3 ambient) {
  diffuse = vec3(0.0);
  specular = vec3(0.0);
  ambient = vec3(0.0);
  if (type == 0) return;
  vec3 toLight;
  float scale;
  if (!LightToward(i, type, position, toLight, scale)) return;
  ambient = Common.Lights[i].Ambient.rgb * scale;
  float facing = dot(normal, toLight);
  if (facing <= 0.0) return;
  diffuse = Common.Lights[i].Diffuse * facing * scale;
  specular = LightHighlight(i, toLight, position, normal, scale);
}

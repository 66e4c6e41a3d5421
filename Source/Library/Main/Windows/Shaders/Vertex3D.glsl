// What the 3D vertex shaders share: the shadow and texture transforms, the
// product by a matrix held as three rows, and the fog factor.
layout(std140, binding = 2) uniform VertexOther {
  mat4 ShadowMatrix[3];
  vec4 TextureTransform[2];  // first two columns of the transform
};

vec3 ByRows(vec4 rows[3], vec4 v) { return vec3(dot(v, rows[0]), dot(v, rows[1]), dot(v, rows[2])); }

// A world position in the light clip space of shadow map k, or a point
// no map reaches when shadow maps are not in use.
vec4 ShadowPositionOf(int k, vec4 world, bool inUse) { return inUse ? world * ShadowMatrix[k] : vec4(0.0, 0.0, 0.0, 1.0); }

// The fog factor (1 no fog, 0 all fog colour) of fog modes 1 exp, 2 exp2
// and 3 linear at view depth z.
float FogFactorOf(int fog, float z) {
  if (fog == 1) return clamp(exp(-Common.FogParam.z * z), 0.0, 1.0);
  if (fog == 2) return clamp(exp(-(Common.FogParam.z * z) * (Common.FogParam.z * z)), 0.0, 1.0);
  if (fog == 3) return clamp(Common.FogParam.x + z * Common.FogParam.y, 0.0, 1.0);
  return 1.0;
}

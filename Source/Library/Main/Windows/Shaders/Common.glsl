// Constant buffers: vertex slot n is binding n, pixel slot n is binding 14 + n.
// Matrices are stored one column after another, so v * M is Direct3D's
// row-vector product.
layout(std140, binding = 1) uniform VertexBase {
  mat4 AntiViewport;  // pixel position to clip space
  mat4 Projection;
  vec4 View[3];       // first three columns of the view matrix
  vec4 World[3];      // first three columns of the world matrix
  vec4 ModelParam;
  vec4 VertexSwitch;  // diffuse from vertex, specular from vertex, specular enable
};
layout(std140, binding = 15) uniform PixelBase {
  vec4 FactorColor;
  float MulAlphaColor;
  float AlphaTestRef;
  float Unused6;
  float Unused7;
  int AlphaTestFunc;  // Direct3D comparison numbering
  int PixelSwitch;
  int Unused10;
  int Unused11;
  vec3 IgnoreColor;
  float IgnoreTextureAlpha;
  vec4 AddColor;
};

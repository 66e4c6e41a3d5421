// Direct3D 9 (D3D9 defined): the constants are the register files, vertex
// c2 to c5 the projection (columns), pixel c5 the texture factor and c22
// the add colour; the alpha test is the device's own.
#ifdef D3D9
uniform vec4 D3D9VertexFloat[256];
uniform vec4 D3D9PixelFloat[224];
#define AntiViewport mat4(D3D9VertexFloat[2], D3D9VertexFloat[3], D3D9VertexFloat[4], D3D9VertexFloat[5])
#define FactorColor D3D9PixelFloat[5]
#define AddColor D3D9PixelFloat[22]
#define MulAlphaColor 0.0
#define AlphaTestRef (-1.0)
#define AlphaTestFunc 8
#else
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
#endif

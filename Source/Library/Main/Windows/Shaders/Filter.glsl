// What every filter pixel shader shares: the pass source at slot 0, a
// second and third texture at slots 1 and 2, the filter constants (pixel
// slot 3) read as float4 registers c0, c1, ..., and the byte arithmetic
// the software filters define: colours are read as the bytes 0..255 the
// texture holds and written as bytes again, so both paths agree.
layout(binding = 0) uniform sampler2D Source;
layout(binding = 1) uniform sampler2D Second;
layout(binding = 2) uniform sampler2D Third;
#ifdef D3D9
// Direct3D 9: the registers are the pixel-shader float constants, and the
// texture coordinates follow the two vertex colours.
uniform vec4 D3D9PixelFloat[224];
#define c D3D9PixelFloat
#define FILTER_TEXCOORD_LOCATION 2
#else
layout(std140, binding = 17) uniform FilterConstants { vec4 c[80]; };
#define FILTER_TEXCOORD_LOCATION 0
#endif
#ifndef CALLER_VERTICES
layout(location = FILTER_TEXCOORD_LOCATION) in vec2 vTexCoord0;
layout(location = FILTER_TEXCOORD_LOCATION + 1) in vec2 vTexCoord1;
#endif
layout(location = 0) out vec4 outColor;

#ifndef PREMULTIPLIED
#define PREMULTIPLIED 0
#endif

vec3 Unpremultiplied(vec4 color) { return color.a > 0.0 ? color.rgb / color.a : vec3(0.0); }

ivec4 Bytes(vec4 v) { return ivec4(round(clamp(v, 0.0, 1.0) * 255.0)); }
ivec4 SourceBytes(ivec2 p) { return Bytes(texelFetch(Source, p, 0)); }
ivec4 SecondBytes(ivec2 p) { return Bytes(texelFetch(Second, p, 0)); }
void WriteBytes(ivec4 v) { outColor = vec4(v & 255) / 255.0; }

#ifndef CALLER_VERTICES
// The source texel this output pixel reads 1:1.
ivec2 SourcePixel() { return ivec2(floor(vTexCoord0 * vec2(textureSize(Source, 0)))); }
#endif

int Pm(int v, int a) { return (v * a) / 255; }
int Upm(int v, int a) { return a == 0 ? 0 : min(255, (255 * v) / a); }
// Colours through the premultiplied-alpha tables when PREMULTIPLIED is set.
ivec4 ReadColor(ivec4 p) { return PREMULTIPLIED != 0 ? ivec4(Upm(p.r, p.a), Upm(p.g, p.a), Upm(p.b, p.a), p.a) : p; }
ivec4 StoreColor(ivec4 v) {
  v &= 255;
  return PREMULTIPLIED != 0 ? ivec4(Pm(v.r, v.a), Pm(v.g, v.a), Pm(v.b, v.a), v.a) : v;
}
// Brightness in units of 1/4096: the luminance weights in fixed point.
int Brightness(ivec3 rgb) {
  ivec3 w = ivec3(vec3(0.299, 0.587, 0.114) * 4096.0);
  return w.r * rgb.r + w.g * rgb.g + w.b * rgb.b;
}
// A colour of four floats 0..1 as bytes, each clamp(trunc(value x 255)).
ivec4 ColorBytes(vec4 v) { return clamp(ivec4(clamp(v * 255.0, -1.0, 256.0)), 0, 255); }
